/*
 * Carries the game's messages over ENet behind the Transport interface. The two factories start
 * the library, open an ENet host and hand it to a transport that owns it; the joining side also
 * waits for its connection first. From then on callers know peers only by number, and Poll turns
 * ENet's events into NetEvents, one per call. Packets that are sent wait in ENet until Poll or
 * Flush services the host.
 */
#include <enet/enet.h>

#include <cstring>
#include <map>
#include <mutex>

#include "net/transport.h"

namespace {

constexpr int kChannels = 2;  // 0 reliable, 1 unreliable
// A peer that says nothing for this long is gone.
constexpr enet_uint32 kPeerTimeoutMs = 3000;

// The library is started once per process; a failure is remembered and not tried again.
bool InitEnet() {
  static std::once_flag once;
  static bool ok = false;
  std::call_once(once, [] { ok = enet_initialize() == 0; });
  return ok;
}

class EnetTransport final : public Transport {
 public:
  explicit EnetTransport(ENetHost* host) : host_(host) {}
  // The peers live inside the host, so they must be told goodbye before it is destroyed.
  ~EnetTransport() override {
    for (auto& [id, peer] : peers_) enet_peer_disconnect_now(peer, 0);
    enet_host_flush(host_);
    enet_host_destroy(host_);
  }
  // Numbers start at 1 and only go up, which leaves 0 free to mean nobody. The number also sits in
  // peer->data, where Poll reads it back from an event.
  void Add(ENetPeer* peer) {
    const PeerId id = next_id_++;
    peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
    enet_peer_timeout(peer, 0, kPeerTimeoutMs, kPeerTimeoutMs);
    peers_[id] = peer;
  }
  void Send(PeerId id, std::span<const uint8_t> data, bool reliable) override {
    const auto it = peers_.find(id);
    if (it == peers_.end()) return;
    // ENet copies the bytes, so the caller's buffer may go at once. Separate channels keep
    // unreliable packets from waiting behind a lost reliable one.
    ENetPacket* p = enet_packet_create(data.data(), data.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    // ENet owns the packet only after a successful send; otherwise it must be freed here.
    if (p != nullptr && enet_peer_send(it->second, reliable ? 0 : 1, p) != 0) enet_packet_destroy(p);
  }
  bool Poll(NetEvent& out) override {
    ENetEvent ev;
    // A timeout of 0 means it does not wait; nothing pending and an error both end the loop.
    while (enet_host_service(host_, &ev, 0) > 0) {
      switch (ev.type) {
        case ENET_EVENT_TYPE_CONNECT:
          Add(ev.peer);
          out = {NetEventKind::Connected, IdOf(ev.peer), {}};
          return true;
        case ENET_EVENT_TYPE_RECEIVE:
          // The payload is copied out before the packet is freed.
          out = {NetEventKind::Received, IdOf(ev.peer), {ev.packet->data, ev.packet->data + ev.packet->dataLength}};
          enet_packet_destroy(ev.packet);
          return true;
        case ENET_EVENT_TYPE_DISCONNECT: {
          const PeerId id = IdOf(ev.peer);
          peers_.erase(id);
          out = {NetEventKind::Disconnected, id, {}};
          return true;
        }
        default: break;
      }
    }
    return false;
  }
  // Cutting a peer off this way raises no event here, so the entry is erased by hand. Packets
  // still queued are lost unless Flush ran before.
  void Disconnect(PeerId id) override {
    const auto it = peers_.find(id);
    if (it == peers_.end()) return;
    enet_peer_disconnect_now(it->second, 0);
    peers_.erase(it);
  }
  void Flush() override { enet_host_flush(host_); }
  int PeerCount() const override { return static_cast<int>(peers_.size()); }
  LinkStats Stats() const override {
    return {host_->totalSentData, host_->totalReceivedData, host_->totalSentPackets, host_->totalReceivedPackets};
  }

 private:
  static PeerId IdOf(const ENetPeer* p) { return static_cast<PeerId>(reinterpret_cast<uintptr_t>(p->data)); }
  ENetHost* host_;
  std::map<PeerId, ENetPeer*> peers_;
  PeerId next_id_ = 1;
};

}  // namespace

// Gathers the build traits that can change floating-point results. Clang also defines __GNUC__, so
// it has to be tested first.
std::string BuildIdentifier() {
  std::string id;
#if defined(__clang__)
  id = "clang ";
#elif defined(__GNUC__)
  id = "gcc ";
#endif
#ifdef __VERSION__
  id += __VERSION__;
#endif
#if defined(__x86_64__)
  id += " x86_64";
#elif defined(__aarch64__)
  id += " aarch64";
#endif
#ifdef __OPTIMIZE__
  id += " opt";
#endif
#ifdef __FAST_MATH__
  id += " fastmath";
#endif
#ifdef __FMA__
  id += " fma";
#endif
#ifdef __AVX__
  id += " avx";
#endif
  return id.substr(0, 64);
}

std::unique_ptr<Transport> MakeEnetHost(uint16_t port, int peers, std::string& why) {
  if (!InitEnet()) {
    why = "ENet did not start";
    return nullptr;
  }
  ENetAddress address{};
  address.host = ENET_HOST_ANY;
  address.port = port;
  ENetHost* host = enet_host_create(&address, static_cast<size_t>(peers), kChannels, 0, 0);
  if (host == nullptr) {
    why = "cannot open UDP port " + std::to_string(port) + " (in use?)";
    return nullptr;
  }
  return std::make_unique<EnetTransport>(host);
}

// Blocks for up to timeout_ms; on failure it returns null with the reason in `why`.
std::unique_ptr<Transport> MakeEnetClient(const std::string& address, uint16_t port, uint32_t timeout_ms,
                                          std::string& why) {
  if (!InitEnet()) {
    why = "ENet did not start";
    return nullptr;
  }
  ENetAddress to{};
  if (enet_address_set_host(&to, address.c_str()) != 0) {
    why = "unknown host address";
    return nullptr;
  }
  to.port = port;
  ENetHost* host = enet_host_create(nullptr, 1, kChannels, 0, 0);
  if (host == nullptr) {
    why = "cannot open a UDP socket";
    return nullptr;
  }
  // Wrapped before connecting, so that each later return also destroys the host.
  auto t = std::make_unique<EnetTransport>(host);
  ENetPeer* peer = enet_host_connect(host, &to, kChannels, 0);
  ENetEvent ev;
  if (peer == nullptr || enet_host_service(host, &ev, timeout_ms) <= 0 || ev.type != ENET_EVENT_TYPE_CONNECT) {
    // This peer was not added to the transport, whose destructor would therefore miss it.
    if (peer != nullptr) enet_peer_reset(peer);
    why = "no answer from the host";
    return nullptr;
  }
  t->Add(peer);  // the host is peer 1
  return t;
}
