// A seeded UDP relay for the network tests: stands between joiners and a host
// on loopback and gives every datagram a latency, a jitter and a chance to be
// lost, drawn from the game's generator so a run can be repeated.
//   ferrodune-udp-relay LISTEN_PORT HOST_PORT LATENCY_MS JITTER_MS LOSS SEED SECONDS
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <queue>
#include <vector>

#include "shell/random.h"

namespace {

using Clock = std::chrono::steady_clock;

// A packet waiting for its time. `socket` is the one it will be sent from, which decides the
// source port the receiver sees.
struct Datagram {
  Clock::time_point at;
  uint64_t order;
  int socket;
  sockaddr_in to;
  std::vector<uint8_t> bytes;
  // With std::greater this turns the priority queue into one with the earliest time on top.
  // Packets due at the same instant leave in the order they were taken in.
  bool operator>(const Datagram& o) const { return at != o.at ? at > o.at : order > o.order; }
};

sockaddr_in Loopback(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

// Port 0 lets the system pick a free one, as the sockets towards the host need. A failure ends the
// whole program with status 2.
int Socket(int port) {
  const int s = socket(AF_INET, SOCK_DGRAM, 0);
  const sockaddr_in a = Loopback(port);
  if (s < 0 || bind(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
    std::perror("relay socket");
    std::exit(2);
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 8) {
    std::fprintf(stderr, "usage: %s LISTEN_PORT HOST_PORT LATENCY_MS JITTER_MS LOSS SEED SECONDS\n", argv[0]);
    return 2;
  }
  const int listen_port = std::atoi(argv[1]), host_port = std::atoi(argv[2]);
  const int latency = std::atoi(argv[3]), jitter = std::atoi(argv[4]);
  const double loss = std::atof(argv[5]);
  Random rng(std::strtoull(argv[6], nullptr, 10));
  const auto end = Clock::now() + std::chrono::seconds(std::atoi(argv[7]));

  const int front = Socket(listen_port);
  const sockaddr_in host = Loopback(host_port);
  // One socket per joiner gives each its own source port, so the host can tell them apart. The key
  // is the port in network byte order, used for lookup alone.
  std::map<uint32_t, int> upstream;  // a joiner's port -> its own socket towards the host
  std::map<int, sockaddr_in> joiner_of;
  std::priority_queue<Datagram, std::vector<Datagram>, std::greater<>> due;
  uint64_t order = 0, passed = 0, lost = 0;

  // A lost datagram takes one draw, a kept one takes a second if there is jitter. Changing the
  // number or order of draws changes what a given seed produces.
  auto schedule = [&](int socket, const sockaddr_in& to, std::vector<uint8_t> bytes) {
    if (rng.real() < loss) {
      ++lost;
      return;
    }
    const int delay = latency + (jitter > 0 ? rng.random(jitter + 1) : 0);
    due.push({Clock::now() + std::chrono::milliseconds(delay), order++, socket, to, std::move(bytes)});
  };

  // Larger than any UDP payload, so no datagram is cut short.
  std::vector<uint8_t> buf(65536);
  while (Clock::now() < end) {
    // Rebuilt each turn, because a new joiner adds a socket while the loop below runs; that socket
    // is polled from the next turn on.
    std::vector<pollfd> fds{{front, POLLIN, 0}};
    for (const auto& [port, s] : upstream) fds.push_back({s, POLLIN, 0});
    // The 1 ms timeout keeps queued datagrams close to their due time and lets the end time be
    // noticed when nothing arrives.
    poll(fds.data(), fds.size(), 1);
    for (const pollfd& f : fds) {
      if ((f.revents & POLLIN) == 0) continue;
      sockaddr_in from{};
      socklen_t len = sizeof from;
      const ssize_t n = recvfrom(f.fd, buf.data(), buf.size(), 0, reinterpret_cast<sockaddr*>(&from), &len);
      if (n < 0) continue;
      std::vector<uint8_t> bytes(buf.begin(), buf.begin() + n);
      if (f.fd == front) {
        // operator[] creates a missing entry as 0, which here means that the joiner has no socket
        // yet.
        int& up = upstream[from.sin_port];
        if (up == 0) {
          up = Socket(0);
          joiner_of[up] = from;
        }
        schedule(up, host, std::move(bytes));
      } else {
        schedule(front, joiner_of[f.fd], std::move(bytes));
      }
    }
    while (!due.empty() && due.top().at <= Clock::now()) {
      // `d` refers into the queue, so pop() has to come after its last use.
      const Datagram& d = due.top();
      sendto(d.socket, d.bytes.data(), d.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&d.to), sizeof d.to);
      ++passed;
      due.pop();
    }
  }
  // Datagrams still queued when the time is up appear in neither number.
  std::fprintf(stderr, "relay: passed=%llu lost=%llu\n", static_cast<unsigned long long>(passed),
               static_cast<unsigned long long>(lost));
  for (const auto& [port, s] : upstream) close(s);
  close(front);
  return 0;
}
