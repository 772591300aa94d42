/*
 * Simulates a network in memory. Endpoints hold no state of their own: Send goes through Post,
 * which picks an arrival time and puts the packet in the receiver's inbox, and Poll takes out what
 * is due through Take. Nothing arrives later than now until the caller moves the clock with
 * Advance. Links are kept per direction, so each side can learn of a disconnect at its own time.
 */
#include "net/sim_link.h"

#include <algorithm>
#include <tuple>

// Keeps a reference to the network, which must outlive its endpoints.
class SimEndpoint final : public Transport {
 public:
  SimEndpoint(SimNetwork& net, int node) : net_(net), node_(node) {}
  void Send(PeerId peer, std::span<const uint8_t> data, bool reliable) override {
    const int to = net_.NodeOf(node_, peer);
    // Looking up an unknown pair adds it as false, so a peer that never joined counts as not
    // linked.
    if (!net_.linked_[{node_, to}] || net_.dead_[node_]) return;
    net_.stats_[node_].bytes_sent += data.size();
    ++net_.stats_[node_].packets_sent;
    // Counted as sent before Post may lose it, as a real sender cannot tell.
    net_.Post(node_, to, NetEventKind::Received, {data.begin(), data.end()}, reliable);
  }
  bool Poll(NetEvent& out) override {
    SimNetwork::Packet p;
    if (net_.dead_[node_] || !net_.Take(node_, p)) return false;
    if (p.kind == NetEventKind::Received) {
      // Packets still under way when this side hung up are discarded; each call removes one, so
      // the recursion ends.
      if (!net_.linked_[{node_, p.from}]) return Poll(out);
      net_.stats_[node_].bytes_received += p.data.size();
      ++net_.stats_[node_].packets_received;
    }
    if (p.kind == NetEventKind::Disconnected) net_.linked_[{node_, p.from}] = false;
    out = {p.kind, net_.PeerOf(node_, p.from), std::move(p.data)};
    return true;
  }
  void Disconnect(PeerId peer) override {
    const int to = net_.NodeOf(node_, peer);
    if (!net_.linked_[{node_, to}]) return;
    net_.linked_[{node_, to}] = false;
    net_.Post(node_, to, NetEventKind::Disconnected, {}, true);
  }
  LinkStats Stats() const override { return net_.stats_[node_]; }
  int PeerCount() const override {
    int n = 0;
    for (const auto& [ends, up] : net_.linked_) n += ends.first == node_ && up ? 1 : 0;
    return n;
  }

 private:
  SimNetwork& net_;
  int node_;
};

std::unique_ptr<Transport> SimNetwork::MakeHost() { return std::make_unique<SimEndpoint>(*this, 0); }

std::unique_ptr<Transport> SimNetwork::MakeClient() {
  const int node = ++clients_;
  linked_[{node, 0}] = linked_[{0, node}] = true;
  Post(node, 0, NetEventKind::Connected, {}, true);
  return std::make_unique<SimEndpoint>(*this, node);
}

void SimNetwork::Kill(int node) {
  dead_[node] = true;
  inbox_[node].clear();
  // The host notices only when the time-out runs out.
  Packet p;
  p.at = now_ + params_.drop_after_ms;
  p.order = order_++;
  p.from = node;
  p.kind = NetEventKind::Disconnected;
  inbox_[0].push_back(p);
}

void SimNetwork::Post(int from, int to, NetEventKind kind, std::vector<uint8_t> data, bool reliable) {
  auto delay = [&] {
    return params_.latency_ms + (params_.jitter_ms > 0
                                     ? static_cast<uint32_t>(rng_.random(static_cast<int32_t>(params_.jitter_ms) + 1))
                                     : 0);
  };
  Packet p;
  p.from = from;
  p.kind = kind;
  if (reliable) {
    // Arrives once, in order: never before the last reliable one on this way.
    uint32_t& last = last_reliable_[{from, to}];
    // With a last arrival at 130, a packet sent at 100 with delay 20 also gets 130, and the order
    // number keeps it second.
    p.at = std::max(now_ + delay(), last);
    last = p.at;
    p.order = order_++;
    p.data = std::move(data);
    inbox_[to].push_back(std::move(p));
    return;
  }
  if (rng_.real() < params_.loss) return;
  p.at = now_ + delay();
  if (rng_.real() < params_.reorder)
    p.at += static_cast<uint32_t>(rng_.random(3 * static_cast<int32_t>(params_.jitter_ms) + 2));
  p.order = order_++;
  p.data = std::move(data);
  // The twin is copied before the data is moved away and never arrives ahead of the original.
  if (rng_.real() < params_.duplicate) {
    Packet twin = p;
    twin.at += static_cast<uint32_t>(rng_.random(static_cast<int32_t>(params_.jitter_ms) + 2));
    twin.order = order_++;
    inbox_[to].push_back(std::move(twin));
  }
  inbox_[to].push_back(std::move(p));
}

// The inbox is unsorted, so this scans for the earliest packet that is due; equal times go by
// order of posting.
bool SimNetwork::Take(int node, Packet& out) {
  auto& box = inbox_[node];
  auto best = box.end();
  for (auto it = box.begin(); it != box.end(); ++it)
    if (it->at <= now_ && (best == box.end() || std::tie(it->at, it->order) < std::tie(best->at, best->order)))
      best = it;
  if (best == box.end()) return false;
  out = std::move(*best);
  box.erase(best);
  return true;
}
