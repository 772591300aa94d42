#pragma once
// Lockstep over a Transport. Every peer sends its seats' hands for tick t + d
// (d: its input delay) to the host; the host forwards each tick's complete set
// to all; a peer plays tick t only once it holds the set for t, so a late
// packet stalls a peer and never makes it guess. Inputs and ticks travel
// unreliably and are repeated from the last tick the other side holds, so a
// lost packet costs a few milliseconds, not a retransmission time-out.
#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "net/net_messages.h"
#include "net/transport.h"

inline constexpr uint32_t kChecksumEvery = 80;  // ticks between state comparisons

struct SessionConfig {
  double tick_ms = 12.5;        // one game tick of wall time
  uint32_t send_every_ms = 25;  // how often inputs and ticks go out
  uint32_t ping_every_ms = 250;
  int max_delay = 400;      // ticks
  int flood_packets = 400;  // a peer sending more in one second is disconnected
  int bad_limit = 50;       // hostile packets from one peer before it is disconnected
};

enum class SessionEnd : uint8_t { None, Desync, HostLost, Refused, Finished };

struct SessionCounters {
  uint64_t bad_packets = 0;         // malformed, wrong seat, wrong tick: dropped
  uint64_t peers_disconnected = 0;  // for flooding or hostile packets
};

// What both roles share: the complete ticks held, the verdict, the messages for the player.
class LockstepBase {
 public:
  uint32_t complete() const { return static_cast<uint32_t>(rows_.size()); }
  const TickRow& row(uint32_t tick) const { return rows_[tick]; }
  const std::vector<TickRow>& rows() const { return rows_; }
  SessionEnd end() const { return end_; }
  uint32_t desync_tick() const { return desync_tick_; }
  const MatchSetupMsg& setup() const { return setup_; }
  const SessionCounters& counters() const { return counters_; }
  // Lines for the player (a seat lost, a bot taking over), oldest first; clears them.
  std::vector<std::string> TakeNotices();

 protected:
  std::vector<TickRow> rows_;
  MatchSetupMsg setup_;
  SessionEnd end_ = SessionEnd::None;
  uint32_t desync_tick_ = 0;
  SessionCounters counters_;
  std::vector<std::string> notices_;
};

class LockstepHost : public LockstepBase {
 public:
  // Remote seats of `setup` wait for joiners, except those in `local_seats` (bit i: seat
  // i + 1), whose hands the host gives through Produce.
  LockstepHost(Transport& link, const MatchSetupMsg& setup, uint8_t local_seats, std::string version, std::string build,
               const SessionConfig& config);
  void Pump(uint32_t now_ms);
  // Every remote seat has a joiner who is ready.
  bool AllReady() const;
  void Start(uint32_t now_ms);
  bool started() const { return started_; }
  void Produce(int seat, uint32_t up_to_tick, SeatCmd cmd);
  uint8_t local_seats() const { return local_; }
  // Ticks may be completed up to `ticks` (the host's own tick plus the most delay):
  // with every remote seat gone, nothing else would stop it.
  void Allow(uint32_t ticks) { allowed_ = std::max(allowed_, ticks); }
  // This peer's state checksum after `tick` ticks.
  void Checksum(uint32_t tick, uint64_t sum);
  // Every joiner holds the ticks up to `tick` (or has gone).
  bool AllHave(uint32_t tick) const;
  // The match is over (or stopped): tells the joiners, who then leave.
  void Close(EndReason reason);
  int joiners() const { return static_cast<int>(peers_.size()); }

 private:
  struct Peer {
    uint8_t seats = 0;
    bool ready = false;
    uint32_t have = 0;
    int bad = 0;
    uint32_t window_start = 0;
    int window_packets = 0;
    uint32_t last_send = 0;
  };
  void OnMessage(PeerId id, Peer& p, const NetMessage& m, uint32_t now_ms);
  void Bad(PeerId id, Peer& p);
  void Drop(PeerId id, bool kick);
  void Finalize();
  void Broadcast(const NetMessage& m, bool reliable);
  void CompareChecksums(uint32_t tick);

  Transport& link_;
  uint8_t local_;
  std::string version_, build_;
  SessionConfig config_;
  bool started_ = false, closed_ = false;
  std::map<PeerId, Peer> peers_;
  std::array<PeerId, kNetSeats> owner_{};
  std::array<std::vector<SeatCmd>, kNetSeats> in_;
  uint8_t dropped_ = 0;  // seats a bot plays now
  uint8_t pending_takeover_ = 0;
  uint32_t allowed_ = 0;
  std::map<uint32_t, uint64_t> mine_;
  std::map<uint32_t, std::map<PeerId, uint64_t>> theirs_;
};

class LockstepClient : public LockstepBase {
 public:
  LockstepClient(Transport& link, std::vector<std::string> seat_names, std::string version, std::string build,
                 const SessionConfig& config);
  void Pump(uint32_t now_ms);
  // The host's Welcome came: the seats it gave and the setup to check.
  bool welcomed() const { return welcomed_; }
  uint8_t my_seats() const { return my_seats_; }
  const MatchSetupMsg& offered() const { return offered_; }
  void Ready(uint64_t arena_hash);
  bool started() const { return started_; }
  RefuseReason refused() const { return refused_; }
  // Hands of one of my seats for every tick up to `up_to_tick`.
  void Produce(int seat, uint32_t up_to_tick, SeatCmd cmd);
  void Checksum(uint32_t tick, uint64_t sum);
  // The input delay in ticks the measured round trip asks for.
  int delay() const { return delay_; }
  double rtt_ms() const { return srtt_; }
  // The host said the match is over.
  bool host_finished() const { return host_finished_; }
  void Leave();

 private:
  void OnMessage(const NetMessage& m, uint32_t now_ms);
  void SendInputs();

  Transport& link_;
  SessionConfig config_;
  bool welcomed_ = false, started_ = false, host_finished_ = false;
  uint8_t my_seats_ = 0;
  MatchSetupMsg offered_;
  RefuseReason refused_ = RefuseReason::Protocol;
  std::array<std::vector<SeatCmd>, kNetSeats> out_;
  uint32_t last_send_ = 0, last_ping_ = 0;
  bool pinged_ = false;
  double srtt_ = 0, rttvar_ = 0;
  bool rtt_known_ = false;
  int delay_ = 1;
};
