#pragma once
// ferrodune-scores' front door: one thread accepts connections and reads each
// request whole before any worker sees it. A client that trickles its bytes
// holds only a socket, never a worker, and is cut off at the request deadline
// however often it sends a byte.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct FrontDoorConfig {
  int workers = 32;
  // The accept thread empties the queue as fast as connections come, so it only
  // holds a burst: the 200 players at once that the README promises, and more.
  int backlog = 1024;
  // Headers and body, counted from the connection (or its previous reply).
  std::chrono::milliseconds request_deadline{4000};
  std::chrono::milliseconds write_timeout{5000};
  size_t max_request_bytes = 8192;
  // Below select()'s limit of 1024 descriptors, which the HTTP library checks.
  size_t max_connections = 768;
  int requests_per_connection = 100;
};

// One whole request, as the worker gets it.
struct FrontDoorRequest {
  int fd = -1;
  std::string peer_ip;
  int peer_port = 0;
  std::string bytes;  // the request and anything pipelined after it; the worker leaves the rest here
  bool last = false;  // the connection closes after this reply
  int served = 0;     // replies sent on this connection before
};

class FrontDoor {
 public:
  // Answers one request on the worker thread; true keeps the connection open.
  using Serve = std::function<bool(FrontDoorRequest& request)>;

  FrontDoor(FrontDoorConfig config, Serve serve);
  ~FrontDoor();
  FrontDoor(const FrontDoor&) = delete;
  FrontDoor& operator=(const FrontDoor&) = delete;

  // Binds host:port (0 picks a free port) without sharing it with another
  // process, and starts serving. Returns the port, or -1 with error() saying why.
  int Start(const std::string& host, int port);
  void Stop();
  const std::string& error() const { return error_; }

 private:
  struct Connection;
  void AcceptLoop();
  void WorkerLoop();
  void Hand(Connection& c);
  void Close(int fd);

  FrontDoorConfig config_;
  Serve serve_;
  std::string error_;
  int listener_ = -1, epoll_ = -1, wake_ = -1;
  std::thread front_;
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::deque<FrontDoorRequest> work_;      // complete requests, for the workers
  std::deque<FrontDoorRequest> returned_;  // kept-alive connections, back to the front
  bool stopping_ = false;
  std::atomic<size_t> open_{0};  // connections, waiting or being answered
};
