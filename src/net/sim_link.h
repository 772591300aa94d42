#pragma once
// An in-process network for tests: a host endpoint and client endpoints whose
// packets take a seeded latency and jitter, and whose unreliable packets are
// also lost, duplicated and reordered; reliable ones arrive once and in order,
// as ENet promises. Time is the caller's: Advance moves it on.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "net/transport.h"
#include "shell/random.h"

struct SimLinkParams {
  uint32_t latency_ms = 0;  // one way
  uint32_t jitter_ms = 0;   // added, uniform 0..jitter
  double loss = 0;          // unreliable packets only
  double duplicate = 0;
  double reorder = 0;             // held back by up to 3x the jitter more
  uint32_t drop_after_ms = 1000;  // a silent peer counts as gone after this
};

class SimNetwork {
 public:
  SimNetwork(const SimLinkParams& params, uint64_t seed) : params_(params), rng_(seed) {}
  // Node 0 is the host; each client is a new node, which the host sees as peer N
  // and which sees the host as peer 1.
  std::unique_ptr<Transport> MakeHost();
  std::unique_ptr<Transport> MakeClient();
  // The client node `n` stops answering, as a killed process does.
  void Kill(int node);
  void Advance(uint32_t ms) { now_ += ms; }
  uint32_t now() const { return now_; }

 private:
  friend class SimEndpoint;
  struct Packet {
    uint32_t at = 0;
    uint64_t order = 0;
    int from = 0;
    NetEventKind kind = NetEventKind::Received;
    std::vector<uint8_t> data;
  };
  void Post(int from, int to, NetEventKind kind, std::vector<uint8_t> data, bool reliable);
  bool Take(int node, Packet& out);
  PeerId PeerOf(int node, int other) const { return node == 0 ? static_cast<PeerId>(other) : 1; }
  int NodeOf(int node, PeerId peer) const { return node == 0 ? static_cast<int>(peer) : 0; }

  SimLinkParams params_;
  Random rng_;
  uint32_t now_ = 0;
  uint64_t order_ = 0;
  int clients_ = 0;
  std::map<int, std::vector<Packet>> inbox_;  // by receiving node
  std::map<std::pair<int, int>, uint32_t> last_reliable_;
  std::map<int, bool> dead_;
  std::map<std::pair<int, int>, bool> linked_;
  std::map<int, LinkStats> stats_;
};
