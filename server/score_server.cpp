#include "score_server.h"

#include <httplib.h>

#include <charconv>

#include "progression/online_protocol.h"

namespace {

template <typename T>
bool ReadNumber(const std::string& text, T& out) {
  if (text.empty() || text.size() > 20) return false;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && ptr == text.data() + text.size();
}

// Map names are file names: letters, digits, "_", "-" and ".", as the game lower-cases them.
bool ValidMap(const std::string& map) {
  if (map.empty() || map.size() > 64) return false;
  for (const char c : map) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
    if (!ok) return false;
  }
  return map.find("..") == std::string::npos;
}

constexpr int kTableRows = 8;
constexpr size_t kMaxAddresses = 100'000;

}  // namespace

bool RateLimiter::Allow(const std::string& address, Clock::time_point now) {
  if (per_minute_ <= 0) return true;
  std::lock_guard lock(mutex_);
  if (windows_.size() > kMaxAddresses)
    std::erase_if(windows_, [&](const auto& w) { return now - w.second.start >= std::chrono::minutes(1); });
  Window& w = windows_[address];
  if (w.count == 0 || now - w.start >= std::chrono::minutes(1)) {
    w.start = now;
    w.count = 0;
  }
  if (w.count >= per_minute_) return false;
  ++w.count;
  return true;
}

ScoreServer::ScoreServer(ScoreStore& store, ServerConfig config, ServerLog log)
    : store_(store),
      config_(std::move(config)),
      log_(std::move(log)),
      reads_(config_.reads_per_minute),
      writes_(config_.writes_per_minute) {}

ScoreServer::~ScoreServer() { Stop(); }

Reply ScoreServer::Refuse(const std::string& address, const std::string& why) {
  // The log names the address and the reason, never the token that came with it.
  if (log_) log_("refused from " + address + ": " + why);
  return {200, "Record refused: " + why + ".\r\n"};
}

Reply ScoreServer::GetRecords(const std::string& address, const QueryGetter& query) {
  if (!reads_.Allow(address)) return {429, "Too many requests; try again in a minute.\r\n"};
  std::string map, diff_text;
  int difficulty = -1;
  if (!query("map", map) || !query("diff", diff_text) || !ReadNumber(diff_text, difficulty))
    return {400, "Missing map or diff.\r\n"};
  map = online::LowerAscii(map);
  if (!ValidMap(map) || difficulty < 0 || difficulty > 2) return {400, "Unknown map or difficulty.\r\n"};
  std::string body;
  for (const ScoreRow& row : store_.Top(map, difficulty, kTableRows))
    body += row.name + "\r\n" + std::to_string(row.score) + "\r\n" + std::to_string(row.seconds) + "\r\n";
  return {200, body};
}

Reply ScoreServer::SubmitRecord(const std::string& address, const QueryGetter& query) {
  if (!writes_.Allow(address)) {
    if (log_) log_("rate limit for " + address);
    return {429, "Too many records; try again in a minute.\r\n"};
  }
  std::string map, score_text, token, time_text, name, diff_text, single, check_text;
  ScoreRecord r;
  int32_t check = 0;
  if (!query("map", map) || !query("scores", score_text) || !query("text", token) || !query("time", time_text) ||
      !query("name", name) || !query("diff", diff_text) || !query("megaformula", check_text))
    return Refuse(address, "a field is missing");
  if (token != config_.token) return Refuse(address, "wrong client token");
  if (!ReadNumber(score_text, r.score) || !ReadNumber(time_text, r.seconds) || !ReadNumber(diff_text, r.difficulty) ||
      !ReadNumber(check_text, check))
    return Refuse(address, "a number cannot be read");
  if (check != online::CheckValue(r.score, config_.check_factor, config_.check_addend))
    return Refuse(address, "wrong check value");
  r.map = online::LowerAscii(map);
  if (!ValidMap(r.map) || r.difficulty < 0 || r.difficulty > 2) return Refuse(address, "unknown map or difficulty");
  // The game sends its best table's empty rows too: nothing to keep, nothing wrong.
  if (r.score == 0) return {200, "Empty row skipped.\r\n"};
  if (r.score < 0 || r.score > config_.max_score || r.seconds < 1 || r.seconds > config_.max_seconds ||
      r.score / r.seconds > config_.max_points_per_second)
    return Refuse(address, "impossible score or time");
  r.name = online::SpacesToUnderscores(online::CleanOnlineName(name));
  if (r.name.empty() || name.size() > 64) return Refuse(address, "bad name");
  r.story = query("single", single) && single == "1";
  if (!store_.Submit(r)) return {200, "Record kept; your best here is not beaten.\r\n"};
  return {200, "Record accepted, thank you!\r\n"};
}

void ScoreServer::Install() {
  http_ = std::make_unique<httplib::Server>();
  httplib::Server& s = *http_;
  const int threads = std::max(2, config_.threads);
  s.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
  s.set_read_timeout(5, 0);
  s.set_write_timeout(5, 0);
  s.set_keep_alive_timeout(5);
  s.set_payload_max_length(4096);
  s.set_tcp_nodelay(true);  // small replies: waiting to fill a packet only adds latency
  const auto address = [this](const httplib::Request& req) {
    if (config_.trust_forwarded_for && req.has_header("X-Forwarded-For")) {
      // The proxy appends the address it saw last.
      const std::string chain = req.get_header_value("X-Forwarded-For");
      const size_t comma = chain.rfind(',');
      std::string last = comma == std::string::npos ? chain : chain.substr(comma + 1);
      last.erase(0, last.find_first_not_of(' '));
      return last;
    }
    return req.remote_addr;
  };
  const auto handle = [this, address](Reply (ScoreServer::*fn)(const std::string&, const QueryGetter&)) {
    return [this, address, fn](const httplib::Request& req, httplib::Response& res) {
      const QueryGetter query = [&req](const char* key, std::string& value) {
        if (!req.has_param(key)) return false;
        value = req.get_param_value(key);
        return true;
      };
      Reply reply;
      try {
        reply = (this->*fn)(address(req), query);
      } catch (const StoreError& e) {
        if (log_) log_(std::string("store error: ") + e.what());
        reply = {503, "The score store is not available; try again later.\r\n"};
      }
      res.status = reply.status;
      res.set_content(reply.body, "text/plain; charset=utf-8");
    };
  };
  s.Get("/get_records.php", handle(&ScoreServer::GetRecords));
  s.Get("/scores.php", handle(&ScoreServer::SubmitRecord));
}

int ScoreServer::Start(const std::string& host, int port) {
  Install();
  const int bound = port == 0 ? http_->bind_to_any_port(host) : (http_->bind_to_port(host, port) ? port : -1);
  if (bound < 0) return -1;
  thread_ = std::thread([this] { http_->listen_after_bind(); });
  while (!http_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return bound;
}

bool ScoreServer::Listen(const std::string& host, int port) {
  Install();
  return http_->listen(host, port);
}

void ScoreServer::Stop() {
  if (http_) http_->stop();
  if (thread_.joinable()) thread_.join();
}
