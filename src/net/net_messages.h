#pragma once
// What peers of a networked match say to each other. Each message is a type
// byte and its fields in a fixed little-endian layout (net_bytes.h); the
// protocol number in Hello and Welcome changes whenever a layout does.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

inline constexpr uint32_t kNetMagic = 0x314E4446;  // "FDN1"
inline constexpr uint16_t kNetProtocol = 1;
inline constexpr int kNetSeats = 4;
inline constexpr size_t kNetNameBytes = 16;
inline constexpr size_t kNetTextBytes = 64;
// No message carries more ticks than this; a longer run is hostile.
inline constexpr int kNetMaxTicksPerMessage = 1024;

enum class MsgType : uint8_t {
  Hello = 1,
  Refuse = 2,
  Welcome = 3,
  Ready = 4,
  Start = 5,
  Inputs = 6,
  Ticks = 7,
  Checksum = 8,
  Desync = 9,
  SeatDropped = 10,
  End = 11,
  Ping = 12,
  Pong = 13,
};

// Why a join was refused; the text a player reads is ours, never the peer's.
enum class RefuseReason : uint8_t {
  Protocol = 1,
  Version = 2,
  Build = 3,
  Arena = 4,
  Full = 5,
  Started = 6,
};
const char* RefuseText(RefuseReason reason);

enum class EndReason : uint8_t { HostQuit = 1, Finished = 2 };

// A seat's hands for one tick: the same bits as a pilot's command.
struct SeatCmd {
  uint8_t held = 0;
  uint8_t pressed = 0;
  bool operator==(const SeatCmd&) const = default;
};

// The seats as every peer's game sees them: bots the host seats run on every
// peer; remote seats play what the network brings.
enum class NetSeatKind : uint8_t { Closed = 0, Bot = 1, Remote = 2 };
struct NetSeat {
  NetSeatKind kind = NetSeatKind::Closed;
  uint8_t skill = 1;  // BotSkill of a bot seat
  std::string name;
  uint32_t colour = 0xffffffff;
  bool operator==(const NetSeat&) const = default;
};

struct MatchSetupMsg {
  std::string arena;
  uint64_t arena_hash = 0;
  uint64_t seed = 1;
  uint8_t rounds = 3;
  uint16_t round_seconds = 90;
  uint16_t items = 0xffff;  // bit k: bonus choice k on offer
  uint8_t drop_skill = 1;   // the bot that takes a dropped peer's seat
  uint32_t tick_limit = 0;  // the match stops here if nobody has won
  std::array<NetSeat, kNetSeats> seats{};
  bool operator==(const MatchSetupMsg&) const = default;
};

struct HelloMsg {
  uint32_t magic = kNetMagic;
  uint16_t protocol = kNetProtocol;
  std::string version;
  std::string build;
  std::vector<std::string> seat_names;  // one per seat asked for, 1..4
};
struct RefuseMsg {
  RefuseReason reason = RefuseReason::Protocol;
};
struct WelcomeMsg {
  uint16_t protocol = kNetProtocol;
  uint8_t your_seats = 0;  // bit i: seat i + 1 is the joiner's
  MatchSetupMsg setup;
};
struct ReadyMsg {
  uint64_t arena_hash = 0;  // of the joiner's own copy of the arena
};
// The setup as it stands when the match starts: every peer plays exactly this.
struct StartMsg {
  MatchSetupMsg setup;
};
// A peer's hands for its seats from tick `first` on, and how many complete
// ticks it holds (`have`).
struct SeatRun {
  uint8_t seat = 0;  // 0..3
  uint32_t first = 0;
  std::vector<SeatCmd> cmds;
};
struct InputsMsg {
  uint32_t have = 0;
  std::vector<SeatRun> runs;
};
// The complete ticks from `first` on, every seat; `takeover` bit i: from this tick a
// bot plays seat i + 1.
struct TickRow {
  std::array<SeatCmd, kNetSeats> seat{};
  uint8_t takeover = 0;
  bool operator==(const TickRow&) const = default;
};
struct TicksMsg {
  uint32_t first = 0;
  std::vector<TickRow> rows;
};
struct ChecksumMsg {
  uint32_t tick = 0;
  uint64_t sum = 0;
};
struct DesyncMsg {
  uint32_t tick = 0;
};
struct SeatDroppedMsg {
  uint8_t seat = 0;
};
struct EndMsg {
  EndReason reason = EndReason::HostQuit;
};
struct PingMsg {
  uint32_t ms = 0;
};
struct PongMsg {
  uint32_t ms = 0;
};

using NetMessage = std::variant<HelloMsg, RefuseMsg, WelcomeMsg, ReadyMsg, StartMsg, InputsMsg, TicksMsg, ChecksumMsg,
                                DesyncMsg, SeatDroppedMsg, EndMsg, PingMsg, PongMsg>;

std::vector<uint8_t> Encode(const NetMessage& m);
// Nothing for bytes that are not exactly one well-formed message.
std::optional<NetMessage> Decode(std::span<const uint8_t> bytes);
