#pragma once
// What the lockstep needs of a network: reliable, ordered messages for the
// handshake and verdicts, unreliable ones for inputs and ticks (those carry their
// own repeats). ENet is the real one; tests use an in-process simulated link.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

using PeerId = uint32_t;

enum class NetEventKind : uint8_t { Connected, Received, Disconnected };

struct NetEvent {
  NetEventKind kind = NetEventKind::Received;
  PeerId peer = 0;
  std::vector<uint8_t> data;
};

struct LinkStats {
  uint64_t bytes_sent = 0;
  uint64_t bytes_received = 0;
  uint64_t packets_sent = 0;
  uint64_t packets_received = 0;
};

class Transport {
 public:
  virtual ~Transport() = default;
  virtual void Send(PeerId peer, std::span<const uint8_t> data, bool reliable) = 0;
  // The next event, without waiting; false when there is none.
  virtual bool Poll(NetEvent& out) = 0;
  virtual void Disconnect(PeerId peer) = 0;
  // Pushes out what Send queued.
  virtual void Flush() {}
  virtual LinkStats Stats() const = 0;
  // Peers still connected.
  virtual int PeerCount() const = 0;
};

// The build, as far as it can change floating point results: two builds that
// differ here may not agree tick for tick.
std::string BuildIdentifier();

// ENet over UDP. A host listens on `port` for up to `peers` joiners; a client
// connects to `address`:`port`, waiting up to `timeout_ms`. Null with `why` on failure.
std::unique_ptr<Transport> MakeEnetHost(uint16_t port, int peers, std::string& why);
std::unique_ptr<Transport> MakeEnetClient(const std::string& address, uint16_t port, uint32_t timeout_ms,
                                          std::string& why);
