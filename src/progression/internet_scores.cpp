#include "progression/internet_scores.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>

#include "game/game.h"
#include "progression/online_protocol.h"

// The requests of one button press, run in order off the game thread.
struct OnlineBatch {
  std::vector<OnlineRequest> requests;
  std::vector<HttpReply> replies;
  std::atomic<bool> done{false};
  std::atomic<bool> cancel{false};
  std::thread worker;

  ~OnlineBatch() {
    cancel = true;
    if (worker.joinable()) worker.join();
  }
};

OnlineScores::OnlineScores() = default;
OnlineScores::~OnlineScores() = default;

namespace {

// A table is 24 short lines; a reply much longer is not one.
constexpr size_t kMaxReplyBytes = 64 * 1024;
constexpr size_t kMaxShownLine = 200;

void RunBatch(OnlineBatch& batch, HttpClient* http, int timeout_ms) {
  bool unreachable = false;
  for (const OnlineRequest& r : batch.requests) {
    HttpReply reply;
    // After a server that did not answer at all, the rest of the batch would only wait as long again.
    if (http == nullptr || unreachable || batch.cancel) {
      reply.error = http == nullptr ? "offline" : "skipped: the server did not answer";
    } else {
      HttpRequest request;
      request.url = r.url;
      request.post_body = r.replay;
      request.connect_timeout_ms = timeout_ms;
      request.total_timeout_ms = timeout_ms;
      request.max_reply_bytes = kMaxReplyBytes;
      request.cancel = &batch.cancel;
      reply = http->Get(request);
      unreachable = !reply.ok && reply.status == 0;
    }
    batch.replies.push_back(std::move(reply));
  }
  batch.done = true;
}

// The panel keeps its local table and says so in one line; why it failed goes
// to the log, where a player who asks for help can find it.
void ConnectFailure(Game& g, const char* what, const std::string& detail) {
  ConsoleError(g, std::string("Unable to connect to game server to ") + what + "!", true);
  if (g.log) {
    g.log->LogLine(std::string("Online scores: could not ") + what + ": " + detail);
    g.log->LogLine(
        "Online scores: possible reasons: a firewall blocks Ferrodune, no internet connection, "
        "or a fault on the server. Try again later.");
  }
  g.results.online_message = std::string("No connection to the score server: could not ") + what + ".";
}

// What the server says is shown as text: no control codes, no colour markup, bounded.
std::string Printable(std::string text, size_t limit) {
  if (text.size() > limit) text.resize(limit);
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
  return text;
}

void ShowLine(Game& g, const std::string& said) {
  g.results.online_message = said.size() > 60 ? said.substr(0, 57) + "..." : said;
}

// The answers of replay.php and check.php: a ticket to poll, or the end of the check.
void ApplyCheckReply(Game& g, const OnlineRequest& request, const HttpReply& reply) {
  OnlineScores& o = g.online;
  if (!reply.ok) {
    if (!request.check) ConnectFailure(g, "send the replay", reply.error);
    if (g.log) g.log->LogLine("Online scores: the check of a record did not answer: " + reply.error);
    return;  // a poll that failed is tried again while polls are left
  }
  const std::vector<std::string> lines = online::SplitLines(reply.body);
  const std::string said = Printable(lines.empty() ? std::string() : lines[0], kMaxShownLine);
  if (said.starts_with(online::kCheckingWord)) {
    if (!request.check) {
      int64_t ticket = 0;
      const size_t digits = said.find_first_of("0123456789");
      if (digits != std::string::npos) ticket = std::strtoll(said.c_str() + digits, nullptr, 10);
      if (ticket <= 0) return;
      o.ticket = ticket;
      o.polls_left = kCheckPolls;
      o.poll_wait = kCheckPollTicks;
      ConsolePrint(g, said);
    }
    g.results.online_message = "Checking\x85";  // the font is Windows-1252: 0x85 is the ellipsis
    g.results.online_sent = true;
    return;
  }
  o.ticket = 0;
  o.polls_left = 0;
  ConsolePrint(g, said);
  ShowLine(g, said);
  g.results.online_sent = true;
  // The verified record now stands in the server's table: show it.
  if (said.starts_with(online::kVerifiedWord) && !o.ticket_map.empty()) FetchOnlineTable(g, o.ticket_map);
}

void ApplyReply(Game& g, const OnlineRequest& request, const HttpReply& reply) {
  if (!request.replay.empty() || request.check) {
    ApplyCheckReply(g, request, reply);
    return;
  }
  if (!reply.ok) {
    ConnectFailure(g, request.fetch ? "get records" : "send records", reply.error);
    return;
  }
  if (request.fetch) {
    if (!ParseOnlineTable(reply.body, g.best_table)) {
      ConsoleError(g, "Bad scores file. Try again later or mail " + g.settings.online.support_email + ".", true);
      g.results.online_message = "The score server sent a table we cannot read.";
    }
    return;
  }
  const std::vector<std::string> lines = online::SplitLines(reply.body);
  const std::string said = Printable(lines.empty() ? std::string() : lines[0], kMaxShownLine);
  ConsolePrint(g, said);
  g.results.online_sent = true;
  // While the server checks the replay, or after it judged it, the panel says
  // that, not what the plain record got.
  const std::string& shown = g.results.online_message;
  if (g.online.ticket == 0 && !shown.starts_with(online::kRefusedWord) && !shown.starts_with(online::kUnverifiedWord))
    ShowLine(g, said);
}

bool Allowed(const Game& g, const OnlineMap& map) {
  if (map.offered()) return true;
  if (g.log) g.log->LogLine("Online scores: " + map.name + " does not take online scores");
  return false;
}

}  // namespace

std::string OnlineMapName(const std::string& map_file) {
  const size_t slash = map_file.find_last_of("\\/");
  std::string name = slash == std::string::npos ? map_file : map_file.substr(slash + 1);
  if (name.size() >= 4) name.resize(name.size() - 4);
  return name;
}

OnlineMap MissionOnlineMap(const Game& g) {
  return OnlineMap{OnlineMapName(g.mission_load.current_map), g.state.mode, g.mission.map.online_allowed};
}

void FetchOnlineTable(Game& g, const std::string& map) {
  g.online.queued.push_back(
      {true, online::FetchTableUrl(g.settings.online.base_url, map, static_cast<int>(g.state.chosen_difficulty))});
  g.online.connecting = true;
}

void SendOnlineRecord(Game& g, const OnlineMap& map, int32_t score, const std::string& name, int64_t seconds) {
  g.results.online_sent = false;
  const OnlineSettings& o = g.settings.online;
  online::RecordFields record{
      map.name, score, name, seconds, static_cast<int>(g.state.chosen_difficulty), map.mode == GameMode::Story};
  g.online.queued.push_back(
      {false, online::SendRecordUrl(o.base_url, o.client_token, o.check_factor, o.check_addend, record)});
  g.online.connecting = true;
}

// The mission's replay, when the recording holds this whole mission: it goes
// first, so the server knows the record that follows is being checked.
void SendReplayOnline(Game& g, const OnlineMap& map) {
  const ReplayState& r = g.replay;
  // Only the panel that ends the recorded mission: the menu's score view shows older results.
  if (g.state.screen != GameScreen::Mission || r.finished.empty() || !r.finished_at_end ||
      r.finished_map != g.mission_load.current_map)
    return;
  const std::string packed = online::Deflate(r.finished);
  if (packed.empty() || packed.size() > online::kMaxSentReplayBytes) {
    if (g.log) g.log->LogLine("Online scores: the replay is too long to send; the record goes unverified");
    return;
  }
  const OnlineSettings& o = g.settings.online;
  online::RecordFields record{map.name,
                              g.mission.counters.Total(),
                              g.state.profile_name,
                              g.mission.counters.ElapsedSeconds,
                              static_cast<int>(g.state.chosen_difficulty),
                              map.mode == GameMode::Story};
  OnlineRequest request;
  request.url = online::SendReplayUrl(o.base_url, o.client_token, o.check_factor, o.check_addend, record);
  request.replay = packed;
  g.online.queued.push_back(std::move(request));
  g.online.ticket_map = map.name;
  g.online.connecting = true;
}

bool SendResultOnline(Game& g, const OnlineMap& map) {
  if (!Allowed(g, map)) return false;
  g.results.online_message.clear();
  g.online.ticket = 0;
  g.online.polls_left = 0;
  SendReplayOnline(g, map);
  SendOnlineRecord(g, map, g.mission.counters.Total(), g.state.profile_name, g.mission.counters.ElapsedSeconds);
  FetchOnlineTable(g, map.name);
  return true;
}

bool SendBestTableOnline(Game& g, const OnlineMap& map) {
  if (!Allowed(g, map)) return false;
  const BestTable rows = g.best_table;
  for (const TInternetScoresCell& row : rows) SendOnlineRecord(g, map, row.score, row.name, row.seconds);
  return true;
}

void OnlineScoresStep(Game& g) {
  OnlineScores& o = g.online;
  if (o.running && o.running->done) {
    const std::unique_ptr<OnlineBatch> batch = std::move(o.running);
    if (batch->worker.joinable()) batch->worker.join();
    for (size_t i = 0; i < batch->requests.size(); ++i) ApplyReply(g, batch->requests[i], batch->replies[i]);
  }
  // One poll at a time, between the other requests, while a record is being checked.
  if (o.ticket != 0 && !o.running && o.queued.empty() && --o.poll_wait <= 0) {
    if (o.polls_left-- <= 0) {
      o.ticket = 0;
      g.results.online_message = "Still being checked: see the server's table later.";
    } else {
      OnlineRequest poll;
      poll.url = online::CheckTicketUrl(g.settings.online.base_url, o.ticket);
      poll.check = true;
      o.queued.push_back(std::move(poll));
      o.poll_wait = kCheckPollTicks;
    }
  }
  if (!o.running && !o.queued.empty()) {
    o.running = std::make_unique<OnlineBatch>();
    OnlineBatch& batch = *o.running;
    batch.requests = std::move(o.queued);
    o.queued.clear();
    const int timeout = g.settings.online.timeout_ms;
    if (o.run_inline || !o.http) {
      RunBatch(batch, o.http.get(), timeout);
    } else {
      // The worker keeps the client alive even if the game swaps it meanwhile.
      batch.worker = std::thread([&batch, http = o.http, timeout] { RunBatch(batch, http.get(), timeout); });
    }
  }
  o.connecting = o.running != nullptr || !o.queued.empty();
}

bool ParseOnlineTable(const std::string& reply, BestTable& table) {
  return online::ParseTableReply(reply, [&table](size_t i, online::TableRow r) {
    table[i] = {std::move(r.name), r.score, r.seconds};
  });
}
