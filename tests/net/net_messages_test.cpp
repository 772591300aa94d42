// The message layout: every message survives a round trip, the type byte is
// the documented one, and bytes that are not exactly one good message are refused.
#include <gtest/gtest.h>

#include <vector>

#include "net/net_messages.h"

namespace {

// The hash and the seed both have their top bit set, so a field cut to 32 bits or mangled by sign
// extension would not survive the round trip. Seat 3 is left at its defaults.
MatchSetupMsg FourSeats() {
  MatchSetupMsg s;
  s.arena = "crossroads";
  s.arena_hash = 0x807dd38541fb7bcbULL;
  s.seed = 0xfedcba9876543210ULL;
  s.rounds = 3;
  s.round_seconds = 90;
  s.items = 0x0f0f;
  s.drop_skill = 2;
  s.tick_limit = 60000;
  s.seats[0] = {NetSeatKind::Bot, 2, "Pilot 1", 0xffffffff};
  s.seats[1] = {NetSeatKind::Remote, 1, "Zed", 0xffff7070};
  s.seats[2] = {NetSeatKind::Remote, 0, "", 0xff70a8ff};
  return s;
}

// Seats 1 and 2 get different commands, so mixing up two seats shows: Row(3) gives seat 1 a held
// value of 3 and seat 2 a value of 2. Seats 0 and 3 keep their defaults.
TickRow Row(uint8_t held, uint8_t takeover = 0) {
  TickRow r;
  r.seat[1] = {held, 0};
  r.seat[2] = {static_cast<uint8_t>(held ^ 1), static_cast<uint8_t>(held & 0x10)};
  r.takeover = takeover;
  return r;
}

struct RoundTrip {
  const char* what;
  NetMessage message;
  MsgType type;
};

TEST(NetMessages, EveryMessageSurvivesARoundTripWithItsTypeByte) {
  TicksMsg ticks{1000, {}};
  // The held value changes every 7 ticks and cycles through 0 to 3, which gives many short runs.
  // Tick 150 alone carries takeover mask 4, a single odd row amid the others.
  for (int t = 0; t < 300; ++t) ticks.rows.push_back(Row(static_cast<uint8_t>(t / 7 % 4), t == 150 ? 4 : 0));
  // 300 equal commands are more than one byte can count, so the encoder must handle a steady
  // stretch longer than 255.
  InputsMsg inputs{42, {{1, 40, std::vector<SeatCmd>(300, SeatCmd{3, 0})}, {2, 41, {{16, 16}, {0, 0}}}}};
  const std::vector<RoundTrip> cases = {
      {"hello", HelloMsg{kNetMagic, kNetProtocol, "1.2.0", "gcc 12 x86_64 opt", {"Ann", ""}}, MsgType::Hello},
      {"refuse", RefuseMsg{RefuseReason::Arena}, MsgType::Refuse},
      {"welcome", WelcomeMsg{kNetProtocol, 0b0110, FourSeats()}, MsgType::Welcome},
      {"ready", ReadyMsg{0x8000000000000001ULL}, MsgType::Ready},
      {"start", StartMsg{FourSeats()}, MsgType::Start},
      {"inputs", inputs, MsgType::Inputs},
      {"ticks", ticks, MsgType::Ticks},
      {"checksum", ChecksumMsg{160, 0xdeadbeefcafef00dULL}, MsgType::Checksum},
      {"desync", DesyncMsg{240}, MsgType::Desync},
      {"dropped", SeatDroppedMsg{3}, MsgType::SeatDropped},
      {"end", EndMsg{EndReason::Finished}, MsgType::End},
      {"ping", PingMsg{123456}, MsgType::Ping},
      {"pong", PongMsg{123456}, MsgType::Pong},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> bytes = Encode(c.message);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes[0], static_cast<uint8_t>(c.type));
    const std::optional<NetMessage> back = Decode(bytes);
    ASSERT_TRUE(back.has_value());
    // Equal again once encoded: every field came back.
    EXPECT_EQ(Encode(*back), bytes);
  }
}

// Comparing with literal bytes catches what a round trip cannot: a change made to Encode and
// Decode alike. The 13 bytes are 1 for the type, 4 for the tick (80 is 0x50) and 8 for the sum.
TEST(NetMessages, FixedLayoutOfAChecksum) {
  // Type, then the tick and the sum little-endian: what another build must read.
  const std::vector<uint8_t> want = {8, 0x50, 0, 0, 0, 0x0d, 0xf0, 0xfe, 0xca, 0xef, 0xbe, 0xad, 0xde};
  EXPECT_EQ(Encode(ChecksumMsg{80, 0xdeadbeefcafef00dULL}), want);
}

TEST(NetMessages, ASteadySeatCostsAFewBytesPerMessage) {
  // Written out row by row, 200 ticks of four seats would take at least 800 bytes.
  TicksMsg t{0, std::vector<TickRow>(200, Row(1))};
  // Four seats of one run each, whatever the number of ticks.
  EXPECT_LT(Encode(t).size(), 24u);
}

// Takes the bytes by value, so the good message stays intact for the next case. at() throws on an
// offset past the end, so a stale offset fails the test instead of writing outside the buffer.
std::vector<uint8_t> With(std::vector<uint8_t> b, size_t at, uint8_t v) {
  b.at(at) = v;
  return b;
}

TEST(NetMessages, BytesThatAreNotOneGoodMessageAreRefused) {
  const std::vector<uint8_t> checksum = Encode(ChecksumMsg{80, 1});
  const std::vector<uint8_t> dropped = Encode(SeatDroppedMsg{1});
  // Two equal commands make one run of two. From `inputs_run` on, the bytes are a two-byte tick
  // count, the run's length and the held bits, so raising the count to 3 asks for more ticks than
  // the run holds.
  const std::vector<uint8_t> inputs = Encode(InputsMsg{0, {{0, 0, {{1, 0}, {1, 0}}}}});
  const std::vector<uint8_t> hello = Encode(HelloMsg{kNetMagic, kNetProtocol, "1.2.0", "b", {"Ann"}});
  std::vector<uint8_t> trailing = checksum;
  trailing.push_back(0);
  std::vector<uint8_t> bell_name = hello;
  bell_name[bell_name.size() - 2] = 7;          // 'n' of "Ann" -> a control character
  const size_t inputs_run = 1 + 4 + 1 + 1 + 4;  // type, have, blocks, seat, first; then the count
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"unknown type", {200, 1, 2, 3}},
      {"type zero", {0}},
      {"cut short", {checksum.begin(), checksum.end() - 1}},
      {"a byte too many", trailing},
      {"seat out of range", With(dropped, 1, kNetSeats)},
      {"inputs for seat 5", With(inputs, 6, 4)},
      {"more ticks than runs hold", With(inputs, inputs_run, 3)},
      {"a run of zero ticks", With(inputs, inputs_run + 2, 0)},
      {"command bits no pilot has", With(inputs, inputs_run + 3, 0x80)},
      {"a count past the limit", With(With(inputs, inputs_run, 0xff), inputs_run + 1, 0xff)},
      {"a name with a control character", bell_name},
      {"hello without the magic", With(hello, 1, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(Decode(c.bytes).has_value());
  }
}

}  // namespace
