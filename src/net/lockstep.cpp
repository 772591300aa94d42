/*
 * Keeps several machines on the same match by exchanging inputs rather than game state. The host
 * gathers each remote seat's commands by tick, closes a row once no live seat is missing from it,
 * and sends the rows out; joiners play from those rows. Inputs and rows travel unreliably and are
 * repeated until the other side's count shows they arrived, while the handshake, checksums and
 * verdicts go reliably. A joiner passes through Hello, Welcome, Ready and Start in that order, and
 * messages out of turn count as bad packets. Both sides move only when Pump is called with the
 * current time.
 */
#include "net/lockstep.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kFloodWindowMs = 1000;

// Seat 0 is the lowest bit: mask 5 holds seats 0 and 2.
bool Has(uint8_t mask, size_t seat) { return (mask >> seat & 1) != 0; }

template <class T>
const T* As(const NetMessage& m) {
  return std::get_if<T>(&m);
}

void SendTo(Transport& link, PeerId peer, const NetMessage& m, bool reliable) {
  const std::vector<uint8_t> bytes = Encode(m);
  link.Send(peer, bytes, reliable);
}

std::string SeatName(const MatchSetupMsg& s, size_t seat) {
  const std::string& n = s.seats[seat].name;
  return n.empty() ? "Pilot " + std::to_string(seat + 1) : n;
}

// When the delay grows the same hands fill several ticks; a press happens once.
void FillTo(std::vector<SeatCmd>& column, uint32_t up_to_tick, SeatCmd cmd) {
  // A column's index is the tick, and up_to_tick is included. With 5 entries and up_to_tick 7,
  // ticks 5, 6 and 7 are filled and only tick 5 keeps the press. A tick already filled stays as it
  // is, and the command is dropped.
  while (column.size() <= up_to_tick) {
    column.push_back(cmd);
    cmd.pressed = 0;
  }
}

}  // namespace

// Swapping empties the store, so a notice is handed out once.
std::vector<std::string> LockstepBase::TakeNotices() {
  std::vector<std::string> out;
  out.swap(notices_);
  return out;
}

// ----- the host -----

LockstepHost::LockstepHost(Transport& link, const MatchSetupMsg& setup, uint8_t local_seats, std::string version,
                           std::string build, const SessionConfig& config)
    : link_(link), local_(local_seats), version_(std::move(version)), build_(std::move(build)), config_(config) {
  setup_ = setup;
}

// An owner of 0 marks a free seat, which also holds the start back. With no remote seats to wait
// for, this is true.
bool LockstepHost::AllReady() const {
  for (size_t s = 0; s < kNetSeats; ++s) {
    if (setup_.seats[s].kind != NetSeatKind::Remote || Has(local_, s)) continue;
    const auto it = peers_.find(owner_[s]);
    if (owner_[s] == 0 || it == peers_.end() || !it->second.ready) return false;
  }
  return true;
}

// Does not ask AllReady itself; the caller must. The setup goes out again because names may have
// changed since an earlier joiner's Welcome.
void LockstepHost::Start(uint32_t now_ms) {
  started_ = true;
  for (auto& [id, p] : peers_) {
    SendTo(link_, id, StartMsg{setup_}, true);
    p.last_send = now_ms;
  }
  link_.Flush();
}

// The host's own command may be the last one a row was waiting for, hence the Finalize.
void LockstepHost::Produce(int seat, uint32_t up_to_tick, SeatCmd cmd) {
  FillTo(in_[static_cast<size_t>(seat)], up_to_tick, cmd);
  Finalize();
}

// Either side's sum may arrive first, so both paths store theirs and then compare.
void LockstepHost::Checksum(uint32_t tick, uint64_t sum) {
  mine_[tick] = sum;
  CompareChecksums(tick);
}

// `have` counts rows, so a value of 10 means ticks 0 to 9 arrived. Peers that are not ready do not
// hold this back.
bool LockstepHost::AllHave(uint32_t tick) const {
  return std::all_of(peers_.begin(), peers_.end(),
                     [&](const auto& kv) { return !kv.second.ready || kv.second.have >= tick; });
}

void LockstepHost::Close(EndReason reason) {
  // The joiners leave on their own once the verdict reaches them: cutting them off
  // here could drop it on the way.
  Broadcast(EndMsg{reason}, true);
  link_.Flush();
  closed_ = true;
}

void LockstepHost::Broadcast(const NetMessage& m, bool reliable) {
  const std::vector<uint8_t> bytes = Encode(m);
  for (const auto& [id, p] : peers_)
    if (p.ready) link_.Send(id, bytes, reliable);
}

// The limit itself is still allowed: with bad_limit 3 the fourth bad packet drops the peer. `p`
// may be gone afterwards, so callers must return without touching it.
void LockstepHost::Bad(PeerId id, Peer& p) {
  ++counters_.bad_packets;
  if (++p.bad > config_.bad_limit) Drop(id, true);
}

// `kick` is for a link that is still up; after a Disconnected event there is nothing left to cut.
// The seats are copied before the erase, and the erase comes before the broadcasts so that they
// skip the leaver.
void LockstepHost::Drop(PeerId id, bool kick) {
  const auto it = peers_.find(id);
  if (it == peers_.end()) return;
  const uint8_t seats = it->second.seats;
  peers_.erase(it);
  if (kick) {
    ++counters_.peers_disconnected;
    link_.Disconnect(id);
  }
  for (size_t s = 0; s < kNetSeats; ++s) {
    if (!Has(seats, s)) continue;
    owner_[s] = 0;
    if (!started_ || closed_) continue;  // before the start the seat is simply free again
    dropped_ |= static_cast<uint8_t>(1 << s);
    pending_takeover_ |= static_cast<uint8_t>(1 << s);
    const std::string line = SeatName(setup_, s) + " left the match: a bot takes the seat";
    notices_.push_back(line);
    Broadcast(SeatDroppedMsg{static_cast<uint8_t>(s)}, true);
  }
  // The seat just dropped may have been the only one holding up the next rows.
  Finalize();
}

// Closes rows strictly in tick order, stopping at the first missing command or at allowed_. If one
// seat has sent 12 ticks and another 10, rows 0 to 9 close. A dropped seat is not waited for and
// keeps the row's default command.
void LockstepHost::Finalize() {
  if (!started_) return;
  while (rows_.size() < allowed_) {
    const size_t t = rows_.size();
    TickRow row;
    for (size_t s = 0; s < kNetSeats; ++s) {
      if (setup_.seats[s].kind != NetSeatKind::Remote || Has(dropped_, s)) continue;
      if (in_[s].size() <= t) return;
      row.seat[s] = in_[s][t];
    }
    // The takeover travels inside the first row closed after the drop, so all machines hand the
    // seat to a bot on the same tick.
    row.takeover = pending_takeover_;
    pending_takeover_ = 0;
    rows_.push_back(row);
  }
}

// Does nothing until both sums for the tick are there, nor once the session has ended; the first
// mismatch ends it.
void LockstepHost::CompareChecksums(uint32_t tick) {
  const auto mine = mine_.find(tick);
  const auto theirs = theirs_.find(tick);
  if (mine == mine_.end() || theirs == theirs_.end() || end_ != SessionEnd::None) return;
  for (const auto& [id, sum] : theirs->second)
    if (sum != mine->second) {
      end_ = SessionEnd::Desync;
      desync_tick_ = tick;
      Broadcast(DesyncMsg{tick}, true);
      link_.Flush();
      return;
    }
}

void LockstepHost::Pump(uint32_t now_ms) {
  NetEvent ev;
  while (link_.Poll(ev)) {
    switch (ev.kind) {
      case NetEventKind::Connected: peers_[ev.peer].window_start = now_ms; break;
      case NetEventKind::Disconnected: Drop(ev.peer, false); break;
      case NetEventKind::Received: {
        const auto it = peers_.find(ev.peer);
        if (it == peers_.end()) break;
        Peer& p = it->second;
        // Unsigned subtraction stays right when the millisecond clock wraps.
        if (now_ms - p.window_start >= kFloodWindowMs) {
          p.window_start = now_ms;
          p.window_packets = 0;
        }
        // Counted before decoding, so a flood costs little. Drop erases the peer, so `p` must not
        // be used after it.
        if (++p.window_packets > config_.flood_packets) {
          Drop(ev.peer, true);
          break;
        }
        const std::optional<NetMessage> m = Decode(ev.data);
        if (!m) {
          Bad(ev.peer, p);
          break;
        }
        OnMessage(ev.peer, p, *m, now_ms);
        break;
      }
    }
  }
  Finalize();
  if (!started_ || closed_) return;
  for (auto& [id, p] : peers_) {
    if (!p.ready || now_ms - p.last_send < config_.send_every_ms || p.have >= rows_.size()) continue;
    p.last_send = now_ms;
    TicksMsg t;
    // Starts at the first row the peer has not confirmed, and sending does not advance `have`.
    // With have 10 and 14 rows, rows 10 to 13 go out each time until an InputsMsg raises the
    // count, which makes up for lost packets.
    t.first = p.have;
    const size_t last = std::min(rows_.size(), static_cast<size_t>(p.have) + kNetMaxTicksPerMessage);
    t.rows.assign(rows_.begin() + p.have, rows_.begin() + static_cast<std::ptrdiff_t>(last));
    SendTo(link_, id, t, false);
  }
  link_.Flush();
}

void LockstepHost::OnMessage(PeerId id, Peer& p, const NetMessage& m, uint32_t now_ms) {
  (void)now_ms;
  if (const auto* h = As<HelloMsg>(m)) {
    // Seats are already assigned, so a second Hello would claim more.
    if (p.seats != 0) return Bad(id, p);
    RefuseReason why{};
    bool refuse = true;
    std::vector<size_t> free;
    for (size_t s = 0; s < kNetSeats; ++s)
      if (setup_.seats[s].kind == NetSeatKind::Remote && !Has(local_, s) && owner_[s] == 0) free.push_back(s);
    // The first test that fails names the reason; nothing has been assigned yet, so a refusal has
    // no seats to give back.
    if (h->protocol != kNetProtocol)
      why = RefuseReason::Protocol;
    else if (h->version != version_)
      why = RefuseReason::Version;
    else if (h->build != build_)
      why = RefuseReason::Build;
    else if (started_)
      why = RefuseReason::Started;
    else if (free.size() < h->seat_names.size())
      why = RefuseReason::Full;
    else
      refuse = false;
    if (refuse) {
      SendTo(link_, id, RefuseMsg{why}, true);
      // Drop cuts the link at once, and without this flush the refusal could be lost with it.
      link_.Flush();
      Drop(id, true);
      return;
    }
    // Free seats are given lowest first. With seats 1 and 3 free, two names take both and make the
    // mask 2 + 8 = 10. An empty name keeps the one in the setup.
    for (size_t k = 0; k < h->seat_names.size(); ++k) {
      const size_t s = free[k];
      owner_[s] = id;
      p.seats |= static_cast<uint8_t>(1 << s);
      if (!h->seat_names[k].empty()) setup_.seats[s].name = h->seat_names[k];
    }
    SendTo(link_, id, WelcomeMsg{kNetProtocol, p.seats, setup_}, true);
    return;
  }
  if (const auto* r = As<ReadyMsg>(m)) {
    if (p.seats == 0 || p.ready) return Bad(id, p);
    // A different arena would make the simulations part even with equal inputs.
    if (r->arena_hash != setup_.arena_hash) {
      SendTo(link_, id, RefuseMsg{RefuseReason::Arena}, true);
      link_.Flush();
      Drop(id, true);
      return;
    }
    p.ready = true;
    return;
  }
  if (const auto* in = As<InputsMsg>(m)) {
    // A peer cannot have received more rows than were closed.
    if (!started_ || !p.ready || in->have > rows_.size()) return Bad(id, p);
    // Unreliable packets can be overtaken, so an older count must not lower this one.
    p.have = std::max(p.have, in->have);
    for (const SeatRun& run : in->runs) {
      if (!Has(p.seats, run.seat)) return Bad(id, p);
      auto& column = in_[run.seat];
      // Ticks far beyond what is complete are no honest peer's.
      if (run.first > column.size() || run.first + run.cmds.size() > rows_.size() + 2 * kNetMaxTicksPerMessage)
        return Bad(id, p);
      // Skips what is already stored, so the first command for a tick stands. With 12 stored and a
      // run of 5 from tick 10, k starts at 2 and adds ticks 12 to 14. The check above rules out a
      // gap and keeps the subtraction from going below zero.
      for (size_t k = column.size() - run.first; k < run.cmds.size(); ++k) column.push_back(run.cmds[k]);
    }
    return;
  }
  if (const auto* c = As<ChecksumMsg>(m)) {
    if (!p.ready || c->tick % kChecksumEvery != 0 || c->tick > rows_.size()) return Bad(id, p);
    theirs_[c->tick][id] = c->sum;
    CompareChecksums(c->tick);
    return;
  }
  if (const auto* ping = As<PingMsg>(m)) {
    // The sender's own time is echoed, so the two clocks need not agree.
    SendTo(link_, id, PongMsg{ping->ms}, false);
    return;
  }
  Bad(id, p);  // a message only the host sends
}

// ----- a joiner -----

LockstepClient::LockstepClient(Transport& link, std::vector<std::string> seat_names, std::string version,
                               std::string build, const SessionConfig& config)
    : link_(link), config_(config) {
  HelloMsg h;
  h.version = std::move(version);
  h.build = std::move(build);
  h.seat_names = std::move(seat_names);
  // On a joiner's link the host is peer 1, so the link must be connected already.
  SendTo(link_, 1, h, true);
  link_.Flush();
}

void LockstepClient::Ready(uint64_t arena_hash) {
  SendTo(link_, 1, ReadyMsg{arena_hash}, true);
  link_.Flush();
}

// Only queues the command; Pump sends it.
void LockstepClient::Produce(int seat, uint32_t up_to_tick, SeatCmd cmd) {
  FillTo(out_[static_cast<size_t>(seat)], up_to_tick, cmd);
}

void LockstepClient::Checksum(uint32_t tick, uint64_t sum) { SendTo(link_, 1, ChecksumMsg{tick, sum}, true); }

// Last inputs go out first, and the flush must precede the disconnect, which discards whatever is
// still queued.
void LockstepClient::Leave() {
  SendInputs();
  link_.Flush();
  link_.Disconnect(1);
  link_.Flush();
}

// A closed row proves that the host had this joiner's inputs for it, so only ticks from
// rows_.size() on are repeated: with 20 rows and 26 commands, ticks 20 to 25. The message goes out
// even without runs, since `have` confirms the rows received. complete() must equal rows_.size(),
// because it labels commands cut from that index.
void LockstepClient::SendInputs() {
  InputsMsg in;
  in.have = complete();
  for (size_t s = 0; s < kNetSeats; ++s) {
    if (!Has(my_seats_, s) || out_[s].size() <= rows_.size()) continue;
    SeatRun run;
    run.seat = static_cast<uint8_t>(s);
    run.first = complete();
    const size_t last = std::min(out_[s].size(), rows_.size() + kNetMaxTicksPerMessage);
    run.cmds.assign(out_[s].begin() + static_cast<std::ptrdiff_t>(rows_.size()),
                    out_[s].begin() + static_cast<std::ptrdiff_t>(last));
    in.runs.push_back(std::move(run));
  }
  SendTo(link_, 1, in, false);
}

void LockstepClient::Pump(uint32_t now_ms) {
  NetEvent ev;
  while (end_ == SessionEnd::None && link_.Poll(ev)) {
    if (ev.kind == NetEventKind::Disconnected) {
      // After a finished match the host's leaving is expected and not a loss.
      if (!host_finished_) end_ = SessionEnd::HostLost;
      break;
    }
    if (ev.kind != NetEventKind::Received) continue;
    const std::optional<NetMessage> m = Decode(ev.data);
    if (!m) {
      ++counters_.bad_packets;
      // Bad packets from the host are counted but do not end the session.
      continue;
    }
    OnMessage(*m, now_ms);
  }
  if (!started_ || end_ != SessionEnd::None) return;
  if (now_ms - last_send_ >= config_.send_every_ms) {
    last_send_ = now_ms;
    SendInputs();
  }
  if (!pinged_ || now_ms - last_ping_ >= config_.ping_every_ms) {
    pinged_ = true;
    last_ping_ = now_ms;
    SendTo(link_, 1, PingMsg{now_ms}, false);
  }
  link_.Flush();
}

void LockstepClient::OnMessage(const NetMessage& m, uint32_t now_ms) {
  if (const auto* r = As<RefuseMsg>(m)) {
    refused_ = r->reason;
    end_ = SessionEnd::Refused;
  } else if (const auto* w = As<WelcomeMsg>(m)) {
    if (welcomed_ || w->protocol != kNetProtocol) return void(++counters_.bad_packets);
    welcomed_ = true;
    my_seats_ = w->your_seats;
    offered_ = w->setup;
  } else if (const auto* s = As<StartMsg>(m)) {
    if (!welcomed_ || started_) return void(++counters_.bad_packets);
    started_ = true;
    setup_ = s->setup;
  } else if (const auto* t = As<TicksMsg>(m)) {
    // A message starting past the end would leave a hole in the rows; an overlap is normal and is
    // skipped below.
    if (!started_ || t->first > rows_.size()) return void(++counters_.bad_packets);
    for (size_t k = rows_.size() - t->first; k < t->rows.size(); ++k) rows_.push_back(t->rows[k]);
  } else if (const auto* p = As<PongMsg>(m)) {
    if (p->ms > now_ms) return void(++counters_.bad_packets);
    const double sample = static_cast<double>(now_ms - p->ms);
    // With no average yet, the first sample stands as the average and half of it as the spread.
    if (!rtt_known_) {
      srtt_ = sample;
      rttvar_ = sample / 2;
      rtt_known_ = true;
    } else {
      // The spread is measured against the old average, so it must be updated first. With average
      // 80, spread 40 and a sample of 120, the spread stays 30 + 10 = 40 and the average becomes
      // 70 + 15 = 85.
      rttvar_ = 0.75 * rttvar_ + 0.25 * std::abs(srtt_ - sample);
      srtt_ = 0.875 * srtt_ + 0.125 * sample;
    }
    // Inputs go two ways through the host (to it, then on to the others) and wait
    // for the next send: the delay covers a round trip, its spread and that wait.
    const double ms = srtt_ + 2 * rttvar_ + config_.send_every_ms;
    // For an average of 85, a spread of 40, 15 ms between sends and 20 ms ticks, ms is 180, which
    // is 9 ticks, plus 1 gives a delay of 10 before the clamp.
    delay_ = std::clamp(1 + static_cast<int>(std::ceil(ms / config_.tick_ms)), 1, config_.max_delay);
  } else if (const auto* d = As<DesyncMsg>(m)) {
    end_ = SessionEnd::Desync;
    desync_tick_ = d->tick;
  } else if (const auto* drop = As<SeatDroppedMsg>(m)) {
    // This is only the text for the player; the takeover itself arrives in a row.
    notices_.push_back(SeatName(setup_, drop->seat) + " left the match: a bot takes the seat");
  } else if (const auto* e = As<EndMsg>(m)) {
    // A finished match leaves end_ unset, so the rows still on their way are taken in.
    if (e->reason == EndReason::Finished)
      host_finished_ = true;
    else
      end_ = SessionEnd::HostLost;
  } else {
    ++counters_.bad_packets;
  }
}
