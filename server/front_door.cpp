/*
 * Accepts TCP connections, gathers bytes until a whole HTTP request is there, and only then queues
 * it for a pool of worker threads, so slow senders wait on the front thread instead of holding a
 * worker. The front thread alone owns the epoll set's client entries and the map of waiting
 * connections. Workers call serve_ and put connections worth keeping on returned_, then wake the
 * front thread through an eventfd. mutex_ guards the two queues and stopping_ while threads run. A
 * client socket has one holder at a time, and whoever ends it goes through Close so that open_
 * stays right.
 */
#include "front_door.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <unordered_map>

namespace {

using Clock = std::chrono::steady_clock;

// TooBig means the limit is already passed or, going by Content-Length, is sure to be.
enum class Arrival { Partial, Whole, TooBig };

// Whether the buffer starts with a whole request: the head up to its empty
// line, and as many body bytes as Content-Length says.
Arrival Check(const std::string& bytes, size_t max_bytes) {
  const size_t end = bytes.find("\r\n\r\n");
  if (end == std::string::npos) return bytes.size() > max_bytes ? Arrival::TooBig : Arrival::Partial;
  size_t body = 0;
  size_t line = bytes.find("\r\n");
  // Each pass moves from one line's CRLF to the next and stops at the one that begins the empty
  // line. In "GET / HTTP/1.1\r\nHost: a\r\n\r\n" the first CRLF is at 14 and end is 23, so one
  // header is looked at.
  while (line < end) {
    const size_t start = line + 2;
    line = bytes.find("\r\n", start);
    static constexpr char kLength[] = "content-length:";
    // sizeof counts the closing NUL, hence the - 1. The length test comes first so that a match
    // cannot run past the line.
    if (line - start < sizeof kLength - 1 || strncasecmp(bytes.c_str() + start, kLength, sizeof kLength - 1) != 0)
      continue;
    body = 0;
    for (size_t i = start + sizeof kLength - 1; i < line; ++i) {
      const char c = bytes[i];
      if (c >= '0' && c <= '9') {
        body = body * 10 + static_cast<size_t>(c - '0');
        // Checking after each digit keeps body from overflowing: with a limit of 1000, "99999"
        // stops at its fourth digit.
        if (body > max_bytes) return Arrival::TooBig;
      } else if (c != ' ' && c != '\t') {
        return Arrival::Whole;  // not a number: the HTTP layer answers 400
      }
    }
  }
  // The 4 is the "\r\n\r\n" itself: with end at 23 and a body of 5, the request is 32 bytes. More
  // bytes than that still count as Whole, since they may belong to the next request.
  const size_t whole = end + 4 + body;
  if (whole > max_bytes) return Arrival::TooBig;
  return bytes.size() >= whole ? Arrival::Whole : Arrival::Partial;
}

// Runs on the front thread, so it must not block, and MSG_NOSIGNAL keeps a peer that has gone from
// raising SIGPIPE. The result does not matter because the callers close the socket next.
void SendAndForget(int fd, const char* text) {
  const ssize_t ignored = send(fd, text, std::strlen(text), MSG_NOSIGNAL | MSG_DONTWAIT);
  (void)ignored;
}

// For an address family other than IPv4 or IPv6 the text is empty and port keeps its value.
std::string PeerIp(const sockaddr_storage& a, int& port) {
  char text[INET6_ADDRSTRLEN] = "";
  if (a.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(a);
    inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
    port = ntohs(v4.sin_port);
  } else if (a.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(a);
    inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    port = ntohs(v6.sin6_port);
  }
  return text;
}

}  // namespace

struct FrontDoor::Connection {
  int fd = -1;
  std::string peer_ip;
  int peer_port = 0;
  std::string bytes;
  int served = 0;
  Clock::time_point deadline;
};

FrontDoor::FrontDoor(FrontDoorConfig config, Serve serve) : config_(config), serve_(std::move(serve)) {}

FrontDoor::~FrontDoor() { Stop(); }

// Returns the port really bound, which matters when port is 0 and the system picks one, or -1 with
// the reason in error_.
int FrontDoor::Start(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (const int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0) {
    error_ = "cannot find the address " + host + ": " + gai_strerror(rc);
    return -1;
  }
  int bind_errno = 0;
  for (const addrinfo* a = found; a != nullptr && listener_ < 0; a = a->ai_next) {
    const int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) continue;
    // Lets a restart bind over connections still closing. No SO_REUSEPORT: a
    // second server on the same port must fail, not split the records.
    const int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (bind(fd, a->ai_addr, a->ai_addrlen) != 0 || listen(fd, config_.backlog) != 0) {
      // Saved before close, which may overwrite errno.
      bind_errno = errno;
      close(fd);
      continue;
    }
    listener_ = fd;
  }
  freeaddrinfo(found);
  if (listener_ < 0) {
    const std::string where = host + ":" + service;
    if (bind_errno == EADDRINUSE)
      error_ = "cannot listen on " + where + ": the port is already in use (is another server running there?)";
    else if (bind_errno == EACCES)
      error_ = "cannot listen on " + where + ": no permission (ports below 1024 need privileges)";
    else if (bind_errno == EADDRNOTAVAIL)
      error_ = "cannot listen on " + where + ": " + host + " is not an address of this machine";
    else
      error_ = "cannot listen on " + where + ": " + std::strerror(bind_errno);
    return -1;
  }
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  getsockname(listener_, reinterpret_cast<sockaddr*>(&bound), &length);
  int bound_port = 0;
  PeerIp(bound, bound_port);

  epoll_ = epoll_create1(EPOLL_CLOEXEC);
  wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  for (const int fd : {listener_, wake_}) {
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.fd = fd;
    epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &e);
  }
  // Cleared before any thread starts, so no lock is needed and a Start after a Stop does not end
  // at once.
  stopping_ = false;
  for (int i = 0; i < std::max(1, config_.workers); ++i) workers_.emplace_back([this] { WorkerLoop(); });
  front_ = std::thread([this] { AcceptLoop(); });
  return bound_port;
}

// The order matters: flag, wake, join, and only then close what the threads were using. A repeated
// call, such as the destructor's, finds nothing left to do.
void FrontDoor::Stop() {
  {
    // Without the lock, a worker that has just found stopping_ false but is not yet asleep could
    // miss the notification and never wake.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_ready_.notify_all();
  // The front thread looks at stopping_ only when wake_ is readable, so without this write the
  // join would hang.
  if (wake_ >= 0) {
    const uint64_t one = 1;
    const ssize_t ignored = write(wake_, &one, sizeof one);
    (void)ignored;
  }
  if (front_.joinable()) front_.join();
  for (std::thread& t : workers_) t.join();
  workers_.clear();
  // Requests still queued are closed without a reply. All threads have ended, so the queues need
  // no lock here.
  for (const FrontDoorRequest& r : work_) Close(r.fd);
  for (const FrontDoorRequest& r : returned_) Close(r.fd);
  work_.clear();
  returned_.clear();
  for (int* fd : {&listener_, &epoll_, &wake_}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

// Balances the ++open_ made on accept; a plain close on a client would leave its place taken for
// good.
void FrontDoor::Close(int fd) {
  close(fd);
  --open_;
}

// Takes the socket out of epoll so that only the worker reads it. A pipelined connection is not
// registered at that point, and the failed removal does no harm. The contents of c are moved out,
// so the caller must discard it.
void FrontDoor::Hand(Connection& c) {
  epoll_ctl(epoll_, EPOLL_CTL_DEL, c.fd, nullptr);
  FrontDoorRequest r{c.fd, std::move(c.peer_ip), c.peer_port, std::move(c.bytes), false, c.served};
  // With a limit of 3, the third request arrives with served at 2 and is marked last.
  r.last = r.served + 1 >= config_.requests_per_connection;
  {
    std::lock_guard lock(mutex_);
    work_.push_back(std::move(r));
  }
  work_ready_.notify_one();
}

void FrontDoor::AcceptLoop() {
  std::unordered_map<int, Connection> waiting;
  const auto watch = [&](Connection&& c) {
    // Set once per wait and not extended by new bytes, so a client that trickles its request still
    // runs out of time.
    c.deadline = Clock::now() + config_.request_deadline;
    epoll_event e{};
    e.events = EPOLLIN | EPOLLRDHUP;
    e.data.fd = c.fd;
    epoll_ctl(epoll_, EPOLL_CTL_ADD, c.fd, &e);
    const int fd = c.fd;
    waiting.insert_or_assign(fd, std::move(c));
  };
  const auto drop = [&](int fd) {
    epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
    waiting.erase(fd);
    Close(fd);
  };
  // Out of descriptors: leave new connections in the backlog for a moment
  // rather than spin on a listener that stays readable.
  Clock::time_point accept_paused_until{};
  bool accepting = true;
  Clock::time_point next_sweep = Clock::now();
  epoll_event events[64];
  for (;;) {
    // The 50 ms timeout lets the deadline sweep and the accept pause run even when no socket has
    // news.
    const int n = epoll_wait(epoll_, events, 64, 50);
    const Clock::time_point now = Clock::now();
    for (int i = 0; i < n; ++i) {
      const int fd = events[i].data.fd;
      if (fd == wake_) {
        uint64_t count = 0;
        // Reading resets the counter, and several wakes may merge into one, so the whole returned_
        // list is taken below. Anything pushed after the swap writes to wake_ again.
        const ssize_t ignored = read(wake_, &count, sizeof count);
        (void)ignored;
        std::deque<FrontDoorRequest> back;
        {
          std::lock_guard lock(mutex_);
          if (stopping_) {
            for (auto& [open_fd, c] : waiting) Close(open_fd);
            return;
          }
          // Swapped out so the work happens after unlocking: Hand locks mutex_ itself and would
          // deadlock under this lock.
          back.swap(returned_);
        }
        for (FrontDoorRequest& r : back) {
          Connection c{r.fd, std::move(r.peer_ip), r.peer_port, std::move(r.bytes), r.served, {}};
          if (Check(c.bytes, config_.max_request_bytes) == Arrival::Whole)
            Hand(c);  // pipelined: the next request is already here
          else
            watch(std::move(c));
        }
      } else if (fd == listener_) {
        for (;;) {
          sockaddr_storage peer{};
          socklen_t length = sizeof peer;
          const int client =
              accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
          if (client < 0) {
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
              epoll_ctl(epoll_, EPOLL_CTL_DEL, listener_, nullptr);
              accepting = false;
              accept_paused_until = now + std::chrono::milliseconds(100);
            }
            break;
          }
          // Counted before the test, so Close balances a refusal too. With a limit of 100, the
          // 101st is turned away.
          ++open_;
          if (open_ > config_.max_connections) {
            SendAndForget(client, "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            Close(client);
            continue;
          }
          const int yes = 1;
          setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
          Connection c;
          c.fd = client;
          c.peer_ip = PeerIp(peer, c.peer_port);
          watch(std::move(c));
        }
      } else {
        const auto it = waiting.find(fd);
        if (it == waiting.end()) continue;
        Connection& c = it->second;
        bool closed = false;
        char chunk[4096];
        // The size is tested before each read, so the buffer can pass the limit by at most one
        // chunk of 4096 bytes.
        while (c.bytes.size() <= config_.max_request_bytes) {
          const ssize_t got = recv(fd, chunk, sizeof chunk, 0);
          if (got > 0) {
            c.bytes.append(chunk, static_cast<size_t>(got));
          } else {
            closed = got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
            break;
          }
        }
        const Arrival arrival = Check(c.bytes, config_.max_request_bytes);
        if (arrival == Arrival::Whole) {
          // A client that sent its request and half-closed still gets the reply.
          Hand(c);
          // Only the map entry goes; drop would close a socket the worker now holds.
          waiting.erase(it);
        } else if (arrival == Arrival::TooBig) {
          SendAndForget(fd, "HTTP/1.1 413 Payload Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
          drop(fd);
        } else if (closed) {
          drop(fd);
        }
      }
    }
    if (!accepting && now >= accept_paused_until) {
      epoll_event e{};
      e.events = EPOLLIN;
      e.data.fd = listener_;
      epoll_ctl(epoll_, EPOLL_CTL_ADD, listener_, &e);
      accepting = true;
    }
    if (now >= next_sweep) {
      next_sweep = now + std::chrono::milliseconds(50);
      // Collected first because drop erases from waiting, which would invalidate the iterator of
      // the loop over it.
      std::vector<int> late;
      for (const auto& [fd, c] : waiting)
        if (now >= c.deadline) late.push_back(fd);
      for (const int fd : late) {
        // A connection that sent part of a request hears why; an idle kept-alive one just closes.
        if (!waiting[fd].bytes.empty())
          SendAndForget(fd, "HTTP/1.1 408 Request Timeout\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        drop(fd);
      }
    }
  }
}

void FrontDoor::WorkerLoop() {
  for (;;) {
    FrontDoorRequest r;
    {
      std::unique_lock lock(mutex_);
      work_ready_.wait(lock, [this] { return stopping_ || !work_.empty(); });
      // Stopping wins over queued work; Stop closes what is left.
      if (stopping_) return;
      r = std::move(work_.front());
      work_.pop_front();
    }
    bool keep = false;
    try {
      // Called without the lock, so workers serve in parallel. An exception counts as "do not
      // keep", and the thread lives on.
      keep = serve_(r);
    } catch (...) {
      keep = false;
    }
    if (!keep) {
      Close(r.fd);
      continue;
    }
    ++r.served;
    {
      std::lock_guard lock(mutex_);
      // The front thread may already have gone, so the socket is closed here; the next pass then
      // ends the worker.
      if (stopping_) {
        Close(r.fd);
        continue;
      }
      returned_.push_back(std::move(r));
    }
    // Written after the push, so the front thread finds the connection when it wakes.
    const uint64_t one = 1;
    const ssize_t ignored = write(wake_, &one, sizeof one);
    (void)ignored;
  }
}
