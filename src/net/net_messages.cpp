/*
 * Turns the messages of the variant into bytes and back. Encode writes a type byte and then the
 * fields; Decode reads them in the same order, so the two must change together. A value out of
 * range marks the reader failed, and one check at the end of Decode decides whether the message is
 * given or dropped. Hands travel as runs of equal ticks in both Inputs and Ticks, and Welcome and
 * Start share the setup helpers.
 */
#include "net/net_messages.h"

#include <type_traits>

#include "net/net_bytes.h"

namespace {

constexpr uint8_t kCommandBits = 0x3f;  // four ways, bomb, detonate
constexpr uint8_t kSeatBits = (1 << kNetSeats) - 1;
constexpr size_t kArenaBytes = 40;
constexpr size_t kVersionBytes = 32;

// A seat's commands as runs of equal ticks: the count, then (length, held, pressed).
void PutColumn(ByteWriter& w, const std::vector<SeatCmd>& cmds, bool with_count) {
  // Inputs writes a count for each seat's run; Ticks passes false, since its four columns share
  // the row count written once before them.
  if (with_count) w.U16(static_cast<uint16_t>(cmds.size()));
  for (size_t i = 0; i < cmds.size();) {
    // The length must fit one byte, so long runs are split: 600 equal ticks become runs of 255,
    // 255 and 90, nine bytes in all.
    size_t n = 1;
    while (i + n < cmds.size() && n < 255 && cmds[i + n] == cmds[i]) ++n;
    w.U8(static_cast<uint8_t>(n));
    w.U8(cmds[i].held);
    w.U8(cmds[i].pressed);
    i += n;
  }
}

// On failure `count` still holds the number read, so a caller must look at the result or at the
// reader before trusting it.
bool Count(ByteReader& r, size_t& count) {
  count = r.U16();
  if (count > kNetMaxTicksPerMessage) r.Fail();
  return r.ok();
}

// Expands runs until `count` ticks are there. With a reader that has already failed it gives an
// empty column; after a bad run it gives the ticks gathered so far, and the caller relies on the
// failed reader to reject them.
std::vector<SeatCmd> GetColumn(ByteReader& r, size_t count) {
  std::vector<SeatCmd> out;
  out.reserve(count);
  while (r.ok() && out.size() < count) {
    const size_t n = r.U8();
    // Braces evaluate left to right, so held is read before pressed, as PutColumn wrote them;
    // parentheses would not promise that order.
    SeatCmd c{r.U8(), r.U8()};
    // Runs must end exactly at `count`: with 10 ticks wanted and 8 held, a run of 3 fails. A zero
    // length, which a read past the end also gives, fails too.
    if (n == 0 || out.size() + n > count || (c.held & ~kCommandBits) || (c.pressed & ~kCommandBits)) {
      r.Fail();
      break;
    }
    out.insert(out.end(), n, c);
  }
  return out;
}

void PutSetup(ByteWriter& w, const MatchSetupMsg& s) {
  w.Str(s.arena);
  w.U64(s.arena_hash);
  w.U64(s.seed);
  w.U8(s.rounds);
  w.U16(s.round_seconds);
  w.U16(s.items);
  w.U8(s.drop_skill);
  w.U32(s.tick_limit);
  for (const NetSeat& seat : s.seats) {
    w.U8(static_cast<uint8_t>(seat.kind));
    w.U8(seat.skill);
    w.Str(seat.name);
    w.U32(seat.colour);
  }
}

// Reads in PutSetup's order. Reading goes on after a failure, because failed reads only give zeros
// and empty strings, and Decode then drops the whole message.
MatchSetupMsg GetSetup(ByteReader& r) {
  MatchSetupMsg s;
  s.arena = r.Str(kArenaBytes);
  s.arena_hash = r.U64();
  s.seed = r.U64();
  s.rounds = r.U8();
  s.round_seconds = r.U16();
  s.items = r.U16();
  s.drop_skill = r.U8();
  s.tick_limit = r.U32();
  if (s.rounds < 1 || s.rounds > 9 || s.round_seconds < 10 || s.round_seconds > 600 || s.drop_skill > 2) r.Fail();
  for (NetSeat& seat : s.seats) {
    const uint8_t kind = r.U8();
    seat.skill = r.U8();
    seat.name = r.Str(kNetNameBytes);
    seat.colour = r.U32();
    // Tested as a plain number, so a kind beyond Remote fails the message before the setup can
    // reach a caller.
    if (kind > static_cast<uint8_t>(NetSeatKind::Remote) || seat.skill > 2) r.Fail();
    seat.kind = static_cast<NetSeatKind>(kind);
  }
  return s;
}

// Joins one lambda per message type into a single visitor, so std::visit picks by type; a variant
// alternative without a matching lambda does not compile.
template <class... F>
struct Overload : F... {
  using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

}  // namespace

const char* RefuseText(RefuseReason reason) {
  switch (reason) {
    case RefuseReason::Protocol: return "the host speaks another network protocol";
    case RefuseReason::Version: return "the host runs another version of the game";
    case RefuseReason::Build: return "the host's game was built another way (its floating point may differ)";
    case RefuseReason::Arena: return "your copy of the arena differs from the host's";
    case RefuseReason::Full: return "the match has no free seat";
    case RefuseReason::Started: return "the match has already started";
  }
  // Reached only by a value outside the enum; Decode lets none through, but a cast elsewhere could
  // make one.
  return "the host refused";
}

std::vector<uint8_t> Encode(const NetMessage& m) {
  ByteWriter w;
  // The type byte is the variant's index plus one, so the order of NetMessage must match MsgType:
  // HelloMsg at index 0 gives 1, PongMsg at index 12 gives 13.
  w.U8(static_cast<uint8_t>(m.index() + 1));
  std::visit(Overload{
                 [&](const HelloMsg& h) {
                   w.U32(h.magic);
                   w.U16(h.protocol);
                   w.Str(h.version);
                   w.Str(h.build);
                   w.U8(static_cast<uint8_t>(h.seat_names.size()));
                   for (const std::string& n : h.seat_names) w.Str(n);
                 },
                 [&](const RefuseMsg& x) { w.U8(static_cast<uint8_t>(x.reason)); },
                 [&](const WelcomeMsg& x) {
                   w.U16(x.protocol);
                   w.U8(x.your_seats);
                   PutSetup(w, x.setup);
                 },
                 [&](const ReadyMsg& x) { w.U64(x.arena_hash); },
                 [&](const StartMsg& x) { PutSetup(w, x.setup); },
                 [&](const InputsMsg& x) {
                   w.U32(x.have);
                   w.U8(static_cast<uint8_t>(x.runs.size()));
                   for (const SeatRun& run : x.runs) {
                     w.U8(run.seat);
                     w.U32(run.first);
                     PutColumn(w, run.cmds, true);
                   }
                 },
                 [&](const TicksMsg& x) {
                   w.U32(x.first);
                   w.U16(static_cast<uint16_t>(x.rows.size()));
                   uint8_t takeovers = 0;
                   for (const TickRow& row : x.rows) takeovers += row.takeover != 0 ? 1 : 0;
                   w.U8(takeovers);
                   // Takeovers go as a list of row index and seat mask, so a row without one costs
                   // no bytes; the index counts from x.first.
                   for (size_t k = 0; k < x.rows.size(); ++k)
                     if (x.rows[k].takeover != 0) {
                       w.U16(static_cast<uint16_t>(k));
                       w.U8(x.rows[k].takeover);
                     }
                   // Seat by seat: each seat's hands change seldom, so the runs stay few.
                   for (int s = 0; s < kNetSeats; ++s) {
                     std::vector<SeatCmd> column;
                     column.reserve(x.rows.size());
                     for (const TickRow& row : x.rows) column.push_back(row.seat[static_cast<size_t>(s)]);
                     PutColumn(w, column, false);
                   }
                 },
                 [&](const ChecksumMsg& x) {
                   w.U32(x.tick);
                   w.U64(x.sum);
                 },
                 [&](const DesyncMsg& x) { w.U32(x.tick); },
                 [&](const SeatDroppedMsg& x) { w.U8(x.seat); },
                 [&](const EndMsg& x) { w.U8(static_cast<uint8_t>(x.reason)); },
                 [&](const PingMsg& x) { w.U32(x.ms); },
                 [&](const PongMsg& x) { w.U32(x.ms); },
             },
             m);
  // bytes() gives a reference, so without the move the whole buffer would be copied.
  return std::move(w.bytes());
}

std::optional<NetMessage> Decode(std::span<const uint8_t> bytes) {
  ByteReader r(bytes);
  // Empty input gives type 0, which no message has, so it ends in the default case.
  const uint8_t type = r.U8();
  NetMessage m;
  switch (static_cast<MsgType>(type)) {
    case MsgType::Hello: {
      HelloMsg h;
      h.magic = r.U32();
      h.protocol = r.U16();
      h.version = r.Str(kVersionBytes);
      h.build = r.Str(kNetTextBytes);
      const uint8_t n = r.U8();
      if (n < 1 || n > kNetSeats || h.magic != kNetMagic) r.Fail();
      // Stops at the first failed read, so a name count larger than the data adds no further
      // names.
      for (uint8_t i = 0; i < n && r.ok(); ++i) h.seat_names.push_back(r.Str(kNetNameBytes));
      m = std::move(h);
      break;
    }
    case MsgType::Refuse: {
      const uint8_t why = r.U8();
      // Reasons start at 1, so the 0 of a failed read is refused as well.
      if (why < 1 || why > static_cast<uint8_t>(RefuseReason::Started)) r.Fail();
      m = RefuseMsg{static_cast<RefuseReason>(why)};
      break;
    }
    case MsgType::Welcome: {
      WelcomeMsg x;
      x.protocol = r.U16();
      x.your_seats = r.U8();
      if (x.your_seats == 0 || (x.your_seats & ~kSeatBits)) r.Fail();
      x.setup = GetSetup(r);
      m = std::move(x);
      break;
    }
    case MsgType::Ready: m = ReadyMsg{r.U64()}; break;
    case MsgType::Start: m = StartMsg{GetSetup(r)}; break;
    case MsgType::Inputs: {
      InputsMsg x;
      x.have = r.U32();
      const uint8_t n = r.U8();
      if (n > kNetSeats) r.Fail();
      for (uint8_t i = 0; i < n && r.ok(); ++i) {
        SeatRun run;
        run.seat = r.U8();
        run.first = r.U32();
        size_t count = 0;
        // A seat out of range skips Count, so count stays 0 and the column comes back empty.
        if (run.seat >= kNetSeats || !Count(r, count)) r.Fail();
        run.cmds = GetColumn(r, count);
        x.runs.push_back(std::move(run));
      }
      m = std::move(x);
      break;
    }
    case MsgType::Ticks: {
      TicksMsg x;
      x.first = r.U32();
      size_t count = 0;
      // m is still a default Hello here, but Count has failed the reader, so the check at the end
      // returns nothing.
      if (!Count(r, count)) break;
      x.rows.resize(count);
      const uint8_t takeovers = r.U8();
      for (uint8_t i = 0; i < takeovers && r.ok(); ++i) {
        const uint16_t k = r.U16();
        const uint8_t mask = r.U8();
        // The row index must be checked before it is used on x.rows; an empty mask is refused
        // because Encode writes only rows that have one.
        if (k >= count || mask == 0 || (mask & ~kSeatBits)) {
          r.Fail();
          break;
        }
        x.rows[k].takeover = mask;
      }
      for (size_t s = 0; s < kNetSeats && r.ok(); ++s) {
        const std::vector<SeatCmd> column = GetColumn(r, count);
        if (column.size() != count) r.Fail();
        for (size_t k = 0; k < column.size(); ++k) x.rows[k].seat[s] = column[k];
      }
      m = std::move(x);
      break;
    }
    case MsgType::Checksum: {
      ChecksumMsg x;
      x.tick = r.U32();
      x.sum = r.U64();
      m = x;
      break;
    }
    case MsgType::Desync: m = DesyncMsg{r.U32()}; break;
    case MsgType::SeatDropped: {
      const uint8_t seat = r.U8();
      if (seat >= kNetSeats) r.Fail();
      m = SeatDroppedMsg{seat};
      break;
    }
    case MsgType::End: {
      const uint8_t why = r.U8();
      if (why < 1 || why > static_cast<uint8_t>(EndReason::Finished)) r.Fail();
      m = EndMsg{static_cast<EndReason>(why)};
      break;
    }
    case MsgType::Ping: m = PingMsg{r.U32()}; break;
    case MsgType::Pong: m = PongMsg{r.U32()}; break;
    default: return std::nullopt;
  }
  // Also refuses bytes left over after the last field, so a valid message with one byte appended
  // is dropped.
  if (!r.done()) return std::nullopt;
  return m;
}
