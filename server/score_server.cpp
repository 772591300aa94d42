/*
 * Answers the game's score requests and serves the board's web pages over HTTP. Start builds the
 * routes with Install and gives the FrontDoor a callback; a request it has read whole goes through
 * RequestProcessor::Serve to the HTTP library, whose handlers call a ScoreServer method and turn
 * its Reply into the response. Submissions pass the write limiter and ReadClaim first:
 * SubmitRecord stores a plain record, while SubmitReplay queues one with its replay and returns a
 * ticket that CheckTicket looks up later. Records, queue and verdicts live in the ScoreStore; the
 * config and the two rate limiters are shared between requests.
 */
#include "score_server.h"

#include <httplib.h>

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "leaderboard.h"
#include "progression/online_protocol.h"

namespace {

// The whole text has to be a number in range: "+5", " 5" and "" fail. "12x" fails too but leaves
// 12 in `out`, so callers must go by the result. Twenty characters are enough for the longest
// int64_t, sign included.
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
// The number of remembered addresses above which RateLimiter::Allow sweeps out expired windows.
constexpr size_t kMaxAddresses = 100'000;

}  // namespace

// Answers requests that the front door has read whole: the HTTP library parses
// and routes them from memory and writes the reply to the socket.
class RequestProcessor : public httplib::Server {
 public:
  // Returns true when the connection can carry another request. Only the bytes the library
  // consumed are erased, so the start of a following request stays in the buffer; the erase has to
  // come after process_request, because the stream reads from that buffer.
  bool Serve(FrontDoorRequest& request, std::chrono::milliseconds write_timeout) {
    BufferedStream stream(request, write_timeout);
    bool closed = false;
    const bool answered = process_request(stream, request.last, closed, nullptr);
    request.bytes.erase(0, stream.consumed());
    return answered && !closed && !request.last && !stream.write_failed();
  }

 private:
  class BufferedStream final : public httplib::Stream {
   public:
    BufferedStream(const FrontDoorRequest& request, std::chrono::milliseconds write_timeout)
        : request_(request), write_deadline_(std::chrono::steady_clock::now() + write_timeout) {}
    bool is_readable() const override { return at_ < request_.bytes.size(); }
    bool is_writable() const override { return !write_failed_; }
    ssize_t read(char* ptr, size_t size) override {
      // at_ never passes the end, so the subtraction cannot wrap. With nothing left, read returns
      // 0, which the library sees as the end of the input.
      const size_t n = std::min(size, request_.bytes.size() - at_);
      std::memcpy(ptr, request_.bytes.data() + at_, n);
      at_ += n;
      return static_cast<ssize_t>(n);
    }
    ssize_t write(const char* ptr, size_t size) override {
      size_t sent = 0;
      while (sent < size && !write_failed_) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error here instead of a SIGPIPE that could end the server.
        const ssize_t n = send(request_.fd, ptr + sent, size - sent, MSG_NOSIGNAL);
        if (n > 0) {
          sent += static_cast<size_t>(n);
          continue;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(write_deadline_ - std::chrono::steady_clock::now());
        pollfd p{request_.fd, POLLOUT, 0};
        if (n < 0 && errno == EINTR) continue;
        // A reader that does not read gets the same deadline for the whole reply.
        write_failed_ = !(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) || left.count() <= 0 ||
                        poll(&p, 1, static_cast<int>(left.count())) <= 0;
      }
      // A failure is lasting: later writes on this stream send nothing, and Serve then reports the
      // connection as finished.
      return write_failed_ ? -1 : static_cast<ssize_t>(size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
      ip = request_.peer_ip;
      port = request_.peer_port;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
      ip.clear();
      port = 0;
    }
    socket_t socket() const override { return request_.fd; }
    size_t consumed() const { return at_; }
    bool write_failed() const { return write_failed_; }

   private:
    const FrontDoorRequest& request_;
    // Set once when the stream is built, before the handler runs, so time spent in the handler
    // counts against it as well.
    std::chrono::steady_clock::time_point write_deadline_;
    size_t at_ = 0;
    bool write_failed_ = false;
  };
};

// Counts per address in fixed windows of one minute that start with the first request. With a
// limit of 3, requests at 0, 1 and 2 s pass, one at 3 s is refused, and one at 60 s opens a new
// window. Refused requests neither add to the count nor extend the window. A limit of zero or less
// turns the check off.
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

// The limiters read the member config_, not the parameter it was moved from, so config_ has to be
// declared before them in the class.
ScoreServer::ScoreServer(ScoreStore& store, ServerConfig config, ServerLog log)
    : store_(store),
      config_(std::move(config)),
      log_(std::move(log)),
      reads_(config_.reads_per_minute),
      writes_(config_.writes_per_minute) {}

// Stops the front door while the members its callback uses still exist.
ScoreServer::~ScoreServer() { Stop(); }

Reply ScoreServer::Refuse(const std::string& address, const std::string& why) {
  // The log names the address and the reason, never the token that came with it.
  if (log_) log_("refused from " + address + ": " + why);
  // The status stays 200, so a client learns of the refusal only from the text.
  return {200, "Record refused: " + why + ".\r\n"};
}

Reply ScoreServer::GetRecords(const std::string& address, const QueryGetter& query) {
  if (!reads_.Allow(address)) return {429, "Too many requests; try again in a minute.\r\n"};
  std::string map, diff_text, unverified;
  int difficulty = -1;
  if (!query("map", map) || !query("diff", diff_text) || !ReadNumber(diff_text, difficulty))
    return {400, "Missing map or diff.\r\n"};
  // Has to come before ValidMap, which accepts lower-case letters only.
  map = online::LowerAscii(map);
  if (!ValidMap(map) || difficulty < 0 || difficulty > 2) return {400, "Unknown map or difficulty.\r\n"};
  std::string body;
  // Verified records by default; "unverified=1" asks for the plain ones.
  const bool verified = !(query("unverified", unverified) && unverified == "1");
  // Three lines per record and no header: "Ann", "500" and "61" for 500 points in 61 seconds. A
  // table without records gives an empty body with status 200.
  for (const ScoreRow& row : store_.Top(map, difficulty, kTableRows, verified))
    body += row.name + "\r\n" + std::to_string(row.score) + "\r\n" + std::to_string(row.seconds) + "\r\n";
  return {200, body};
}

// Checks and fills a record for both SubmitRecord and SubmitReplay. A non-empty return is the
// reason for refusal; an empty one means the record is usable, unless `skip` is set. On a refusal
// `r` may be partly filled and must not be stored.
std::string ScoreServer::ReadClaim(const QueryGetter& query, ScoreRecord& r, bool& skip) {
  skip = false;
  std::string map, score_text, token, time_text, name, diff_text, single, check_text;
  int32_t check = 0;
  if (!query("map", map) || !query("scores", score_text) || !query("text", token) || !query("time", time_text) ||
      !query("name", name) || !query("diff", diff_text) || !query("megaformula", check_text))
    return "a field is missing";
  if (token != config_.token) return "wrong client token";
  if (!ReadNumber(score_text, r.score) || !ReadNumber(time_text, r.seconds) || !ReadNumber(diff_text, r.difficulty) ||
      !ReadNumber(check_text, check))
    return "a number cannot be read";
  if (check != online::CheckValue(r.score, config_.check_factor, config_.check_addend)) return "wrong check value";
  r.map = online::LowerAscii(map);
  // An empty map list lets every well-formed name through here; SubmitReplay still needs a known
  // map, since it compares hashes.
  if (!ValidMap(r.map) || r.difficulty < 0 || r.difficulty > 2 ||
      (!config_.maps.empty() && !config_.maps.contains(r.map)))
    return "unknown map or difficulty";
  // The game sends its best table's empty rows too: nothing to keep, nothing wrong.
  if (r.score == 0) {
    // Has to come before the range checks, which would refuse an empty row with 0 seconds as
    // impossible.
    skip = true;
    return {};
  }
  // The test for seconds below 1 stands before the division, so the divisor is never zero.
  if (r.score < 0 || r.score > config_.max_score || r.seconds < 1 || r.seconds > config_.max_seconds ||
      r.score / r.seconds > config_.max_points_per_second)
    return "impossible score or time";
  r.name = online::SpacesToUnderscores(online::CleanOnlineName(name));
  // The length limit applies to the name as sent, the test for emptiness to what cleaning left of
  // it.
  if (r.name.empty() || name.size() > 64) return "bad name";
  r.story = query("single", single) && single == "1";
  return {};
}

Reply ScoreServer::SubmitRecord(const std::string& address, const QueryGetter& query) {
  // Taken before the claim is read, so refused and skipped submissions use up the allowance too.
  if (!writes_.Allow(address)) {
    if (log_) log_("rate limit for " + address);
    return {429, "Too many records; try again in a minute.\r\n"};
  }
  ScoreRecord r;
  bool skip = false;
  if (const std::string why = ReadClaim(query, r, skip); !why.empty()) return Refuse(address, why);
  if (skip) return {200, "Empty row skipped.\r\n"};
  // The same record came with its replay just before: it is being checked, not kept twice.
  if (store_.HasCheckFor(r)) return {200, "Accepted for checking.\r\n"};
  // Placed after HasCheckFor, so a record whose replay is already queued is not refused for
  // lacking one.
  if (!config_.accept_unverified) return Refuse(address, "a record needs its replay");
  if (!store_.Submit(r)) return {200, "Record kept; your best here is not beaten.\r\n"};
  return {200, "Record accepted, thank you!\r\n"};
}

// Runs the cheap checks and leaves playing the replay for later: claim, size, head, build, then
// map name, map hash and mode. Only a replay that passes them all is queued, and the reply carries
// its ticket. Its refusals begin with kRefusedWord, unlike those of SubmitRecord.
Reply ScoreServer::SubmitReplay(const std::string& address, const QueryGetter& query, const std::string& body) {
  if (!writes_.Allow(address)) {
    if (log_) log_("rate limit for " + address);
    return {429, "Too many records; try again in a minute.\r\n"};
  }
  const auto refuse = [&](const std::string& why) {
    if (log_) log_("refused from " + address + ": " + why);
    return Reply{200, std::string(online::kRefusedWord) + ": " + why + ".\r\n"};
  };
  ScoreRecord r;
  bool skip = false;
  if (const std::string why = ReadClaim(query, r, skip); !why.empty()) return refuse(why);
  if (skip) return {200, "Empty row skipped.\r\n"};
  if (body.empty() || body.size() > online::kMaxSentReplayBytes) return refuse("no replay, or one too long");
  std::string text, why;
  ReplayHead head;
  // Both sizes are bounded: the packed body above, and the unpacked text by the limit passed to
  // Inflate, as a small body can unpack to a very large text.
  if (!online::Inflate(body, online::kMaxReplayTextBytes, text) || !ReadReplayHead(text, head, why))
    return refuse("the replay cannot be read");
  // A build that cannot be replayed here exactly is never judged by this one.
  if (head.version != config_.game_version || head.build != config_.game_build) {
    if (log_)
      log_("unverified from " + address + ": update the game (a replay of Ferrodune " + head.version + ", " +
           head.build + ")");
    // The claim has passed ReadClaim but not its replay, so it is kept as a plain record, and only
    // where the server takes those.
    if (config_.accept_unverified) store_.Submit(r);
    return {200, std::string(online::kUnverifiedWord) + ": update the game.\r\n"};
  }
  if (head.map != r.map) return refuse("the replay is of another map");
  const auto known = config_.maps.find(r.map);
  if (known == config_.maps.end() || known->second.hash != head.map_hash)
    return refuse("the replay's map is not the shipped one");
  if (known->second.story != r.story) return refuse("the replay is of another mode");
  // The body is queued still packed, as it arrived. The callback comes after Enqueue, so whoever
  // it wakes can already find the entry.
  const int64_t ticket = store_.Enqueue(r, address, body);
  if (on_queued_) on_queued_();
  return {200, std::string(online::kCheckingWord) + ": ticket " + std::to_string(ticket) + ".\r\n"};
}

Reply ScoreServer::CheckTicket(const std::string& address, const QueryGetter& query) {
  if (!reads_.Allow(address)) return {429, "Too many requests; try again in a minute.\r\n"};
  std::string text;
  int64_t ticket = 0;
  if (!query("ticket", text) || !ReadNumber(text, ticket) || ticket <= 0) return {400, "Missing ticket.\r\n"};
  const CheckState state = store_.StateOf(ticket);
  switch (state.status) {
    // A waiting check and a running one get the same answer as SubmitReplay gave, so the client
    // can simply ask again with the same ticket.
    case CheckStatus::Queued:
    case CheckStatus::Taken:
      return {200, std::string(online::kCheckingWord) + ": ticket " + std::to_string(ticket) + ".\r\n"};
    case CheckStatus::Verified:
      return {200, std::string(online::kVerifiedWord) + ": place " + std::to_string(state.place) + ".\r\n"};
    case CheckStatus::Refused: return {200, std::string(online::kRefusedWord) + ": " + state.reason + ".\r\n"};
    default: return {404, "Unknown ticket.\r\n"};
  }
}

// Falls back instead of refusing: no map means the first known one, an unreadable or out-of-range
// difficulty means 0, and a long name is cut to 64 bytes. A malformed map name gives a page
// without rows.
Reply ScoreServer::Board(const std::string& address, const QueryGetter& query) {
  if (!reads_.Allow(address)) return {429, "Too many requests; try again in a minute.\r\n"};
  BoardQuery q;
  for (const auto& [name, map] : config_.maps) q.maps.push_back(name);
  std::string diff_text;
  if (!query("map", q.map) || q.map.empty()) q.map = q.maps.empty() ? std::string("map_001") : q.maps.front();
  q.map = online::LowerAscii(q.map);
  if (query("diff", diff_text) && (!ReadNumber(diff_text, q.difficulty) || q.difficulty < 0 || q.difficulty > 2))
    q.difficulty = 0;
  query("name", q.name);
  if (q.name.size() > 64) q.name.resize(64);
  std::vector<BoardRow> rows;
  if (ValidMap(q.map)) rows = store_.Board(q.map, q.difficulty, q.name, 100);
  return {200, BoardPage(q, rows)};
}

Reply ScoreServer::ReplayDownload(const std::string& address, const QueryGetter& query) {
  if (!reads_.Allow(address)) return {429, "Too many requests; try again in a minute.\r\n"};
  std::string text, packed, replay;
  int64_t id = 0;
  // The checks run left to right and stop at the first failure; a bad id, an unverified replay and
  // one that does not unpack all give the same 404.
  if (!query("id", text) || !ReadNumber(text, id) || !store_.VerifiedReplay(id, packed) ||
      !online::Inflate(packed, online::kMaxReplayTextBytes, replay))
    return {404, "No such replay.\r\n"};
  return {200, replay};
}

void ScoreServer::Install() {
  http_ = std::make_unique<RequestProcessor>();
  RequestProcessor& s = *http_;
  s.set_payload_max_length(online::kMaxSentReplayBytes);
  const auto address = [this](const httplib::Request& req) {
    if (config_.trust_forwarded_for && req.has_header("X-Forwarded-For")) {
      // The proxy appends the address it saw last.
      const std::string chain = req.get_header_value("X-Forwarded-For");
      // Takes the text after the last comma without its leading spaces, so "a, b" gives "b";
      // earlier entries may have been written by the client itself. This address is what the rate
      // limiters count by.
      const size_t comma = chain.rfind(',');
      std::string last = comma == std::string::npos ? chain : chain.substr(comma + 1);
      last.erase(0, last.find_first_not_of(' '));
      return last;
    }
    return req.remote_addr;
  };
  // Wraps a member function as a library handler. The returned lambda holds copies of `address`
  // and `fn`, because Install's locals are gone when requests arrive; `query` may borrow `req`, as
  // it is used only during the call. A StoreError becomes a 503 here, so the methods need not
  // catch it.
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
  s.Get("/check.php", handle(&ScoreServer::CheckTicket));
  // Registered without `handle`, since SubmitReplay also needs the request body.
  s.Post("/replay.php", [this, address](const httplib::Request& req, httplib::Response& res) {
    const QueryGetter query = [&req](const char* key, std::string& value) {
      if (!req.has_param(key)) return false;
      value = req.get_param_value(key);
      return true;
    };
    Reply reply;
    try {
      reply = SubmitReplay(address(req), query, req.body);
    } catch (const StoreError& e) {
      if (log_) log_(std::string("store error: ") + e.what());
      reply = {503, "The score store is not available; try again later.\r\n"};
    }
    res.status = reply.status;
    res.set_content(reply.body, "text/plain; charset=utf-8");
  });
  // Runs the plain handler first, then replaces its text/plain type and adds headers. Replies
  // other than 200 return early and stay plain text, without the attachment name.
  const auto page = [this, handle](Reply (ScoreServer::*fn)(const std::string&, const QueryGetter&), const char* type,
                                   bool attachment) {
    return [this, inner = handle(fn), type, attachment](const httplib::Request& req, httplib::Response& res) {
      inner(req, res);
      if (res.status != 200) return;
      if (attachment)
        res.set_header("Content-Disposition", "attachment; filename=\"ferrodune-" +
                                                  std::to_string(std::atoll(req.get_param_value("id").c_str())) +
                                                  ".replay\"");
      // Blocks everything but stylesheets and form targets on this server; a script or image added
      // to the board page would not load until this line allows it.
      res.set_header("Content-Security-Policy", "default-src 'none'; style-src 'self'; form-action 'self'");
      res.set_header("X-Content-Type-Options", "nosniff");
      const std::string body = res.body;
      res.set_content(body, type);
    };
  };
  s.Get("/board", page(&ScoreServer::Board, "text/html; charset=utf-8", false));
  s.Get("/", page(&ScoreServer::Board, "text/html; charset=utf-8", false));
  s.Get("/replay", page(&ScoreServer::ReplayDownload, "application/octet-stream", true));
  s.Get("/style.css", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(kBoardStylesheet, "text/css; charset=utf-8");
  });
}

int ScoreServer::Start(const std::string& host, int port) {
  // Has to come first, as the callback given to the FrontDoor uses http_.
  Install();
  FrontDoorConfig door;
  door.workers = std::max(1, config_.threads);
  door.request_deadline = config_.request_deadline;
  // Leaves 8 KiB for the request line and headers on top of the largest replay body.
  door.max_request_bytes = 8192 + online::kMaxSentReplayBytes;  // a replay travels in a POST body
  front_ = std::make_unique<FrontDoor>(door, [this, write_timeout = door.write_timeout](FrontDoorRequest& request) {
    return http_->Serve(request, write_timeout);
  });
  const int bound = front_->Start(host, port);
  if (bound < 0) {
    // Copied before reset destroys the object that holds the text. With front_ empty, a later Stop
    // does nothing.
    start_error_ = front_->error();
    front_.reset();
  }
  return bound;
}

// front_ is kept, so an explicit Stop followed by the destructor calls FrontDoor::Stop twice.
void ScoreServer::Stop() {
  if (front_) front_->Stop();
}
