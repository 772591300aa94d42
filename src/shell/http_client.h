#pragma once
// A thin HTTP GET interface, so the online scores can run on libcurl in the game,
// against loopback servers in tests, and never at all in replays.
#include <atomic>
#include <memory>
#include <string>

struct HttpRequest {
  std::string url;
  int connect_timeout_ms = 3000;
  int total_timeout_ms = 5000;
  // A reply longer than this is cut off and counts as a failure.
  size_t max_reply_bytes = 64 * 1024;
  // Not empty: a POST with this body, of this type.
  std::string post_body;
  std::string content_type = "application/octet-stream";
  // Set from another thread to give up at once (the game is closing).
  const std::atomic<bool>* cancel = nullptr;
};

struct HttpReply {
  bool ok = false;  // connected and the server answered 2xx
  int status = 0;   // 0 when no answer came
  std::string body;
  std::string error;  // why it failed, for the log; never holds the URL
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // Blocks for at most the request's total time-out. Safe to call from any one thread.
  virtual HttpReply Get(const HttpRequest& request) = 0;
};

// libcurl; https checks the server's certificate.
std::unique_ptr<HttpClient> MakeCurlHttpClient();
// Fails every request at once without touching the network: replays and tests.
std::unique_ptr<HttpClient> MakeOfflineHttpClient();
