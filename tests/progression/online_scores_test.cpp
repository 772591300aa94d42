/*
 * Tests the online score exchange from its text formats up to the results panel. Name cleaning,
 * address building and table parsing are called directly with fixed inputs. The later tests set up
 * a finished mission whose HTTP client is scripted: a send or a panel click queues requests,
 * OnlineScoresStep runs them and lands the answers, and the checks then read the game's online
 * state, results, best table and console. Requests normally run inline so that a few steps settle
 * them; one test moves them to another thread to see the panel wait.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>

#include "progression/internet_scores.h"
#include "progression/online_protocol.h"
#include "shell/log.h"
#include "shell/paths.h"
#include "test_support.h"

namespace {

// Answers every GET with what `answer` says and keeps the addresses asked for.
class ScriptedHttp : public HttpClient {
 public:
  std::function<HttpReply(const std::string&)> answer = [](const std::string&) { return HttpReply{true, 200, "OK"}; };
  // In the order of asking. There is no lock, and with `run_inline` off Get is called away from
  // the game thread, so read this once no request is running.
  std::vector<std::string> urls;
  HttpReply Get(const HttpRequest& request) override {
    urls.push_back(request.url);
    return answer(request.url);
  }
};

// A won story mission on a map that takes online scores, its panel open.
struct OnlineGame : TestGame {
  std::shared_ptr<ScriptedHttp> http = std::make_shared<ScriptedHttp>();
  explicit OnlineGame(GameMode mode = GameMode::Story, bool allowed = true) {
    g.online.http = http;
    // With this set a request finishes inside a step, so Settle can use a fixed number of steps
    // and no test has to sleep.
    g.online.run_inline = true;
    g.settings.online.base_url = "http://scores.test/";
    g.state.mode = mode;
    g.state.screen = GameScreen::Mission;
    g.state.profile_name = "Dr. Who?";
    g.state.chosen_difficulty = Difficulty::Hard;
    // The addresses carry just "map_001" of this: folder and extension go, and the rest is put in
    // lower case.
    g.mission_load.current_map = "data\\maps\\single\\Map_001.map";
    g.mission.map.online_allowed = allowed;
    // The score sent is the sum of the three counters: 1000 + 200 + 34 = 1234.
    g.mission.counters.MonsterPoints = 1000;
    g.mission.counters.WallPoints = 200;
    g.mission.counters.BonusPoints = 34;
    g.mission.counters.ElapsedSeconds = 95;
  }
  // Runs the queued requests and lands their answers, as two ticks would.
  void Settle() {
    for (int i = 0; i < 3; ++i) OnlineScoresStep(g);
  }
  bool ConsoleHas(const std::string& text) const {
    for (const std::string& line : g.console.output)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
};

// Three lines to a row: name, score, seconds. Row 3 reads pilot3, 997, 63, so each row can be told
// from its values.
std::string TableReply(int rows) {
  std::string text;
  for (int i = 0; i < rows; ++i)
    text += "pilot" + std::to_string(i) + "\r\n" + std::to_string(1000 - i) + "\r\n" + std::to_string(60 + i) + "\r\n";
  return text;
}

}  // namespace

TEST(OnlineNames, CleanCutsAndBlanksWhatTheServerDoesNotTake) {
  // A letter the server does not take becomes one blank and is not removed, so the length in
  // letters stays the same up to the cut at 19.
  struct Case {
    std::string in, out;
  } cases[] = {
      {"Dr. Who?", "Dr  Who "},
      {"abcdefghijklmnopqrstuvwxy", "abcdefghijklmnopqrs"},  // 25 characters cut to 19
      {"[Ace]_-:!9", "[Ace]_-:!9"},
      {"a#$FF0000FFb^&c", "a  FF0000FFb  c"},  // no colour or line markup survives
      {std::string("\x01z\x7f", 3), " z "},
      {"", ""},
      // One blank per letter, however many bytes it takes.
      {"Zo\u00eb \u00dcnal", "Zo   nal"},
      {"\u65e5\u672c", "  "},
      {"a\U0001F600b", "a b"},
      // The cut counts letters and never splits one: 18 ASCII letters, then "é" and more.
      {"abcdefghijklmnopqr\u00e9xyz", "abcdefghijklmnopqr "},
      {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"
       "\u00e9\u00e9Z",
       std::string(19, ' ')},
      // Invalid UTF-8: each byte that starts no letter is one letter of its own.
      {std::string("a\xc3", 2), "a "},                 // cut short at the end
      {std::string("\xc3z", 2), " z"},                 // lead byte without its tail
      {std::string("\xc0\xaf!", 3), "  !"},            // overlong "/"
      {std::string("\xed\xa0\x80x", 4), "   x"},       // a surrogate
      {std::string("\xf4\x90\x80\x80y", 5), "    y"},  // past U+10FFFF
      {std::string("\x80\xbf\xfe\xff", 4), "    "},    // stray and never-valid bytes
      {std::string(30, '\xe2'), std::string(19, ' ')},
  };
  for (const Case& c : cases) EXPECT_EQ(online::CleanOnlineName(c.in), c.out) << c.in;
  EXPECT_EQ(online::SpacesToUnderscores(" a b "), "_a_b_");
  online::RecordFields r{"Map_001", 10, "Zo\u00eb \u00dcnal", 5, 0, false};
  // The name is cleaned first and its blanks become underscores after that: one each for the two
  // accented letters and the space between them gives three in a row.
  EXPECT_NE(online::SendRecordUrl("http://s/", "t", 7, 1913, r).find("&name=Zo___nal&"), std::string::npos);
}

TEST(OnlineUrls, LowerCaseAllButTheNameAndAddTheCheckValue) {
  EXPECT_EQ(online::FetchTableUrl("HTTP://Scores.Test/", "Map 001", 2),
            "http://scores.test/get_records.php?map=map_001&diff=2");
  online::RecordFields r{"Map_001", 1234, "Dr. Who?", 95, 1, true};
  // The check value is 1234 * 7 + 1913 = 10551. The name keeps its capitals while host, map and
  // token are put in lower case.
  EXPECT_EQ(online::SendRecordUrl("http://Scores.Test/", "K7Q2m9x4t1zb", 7, 1913, r),
            "http://scores.test/scores.php?map=map_001&scores=1234&text=k7q2m9x4t1zb&time=95&name=Dr__Who_&diff=1"
            "&single=1&megaformula=10551");
  // A record that is not from story mode drops the "single" parameter altogether. An unescaped &
  // in the map would start a new parameter and a # would end the query, so both are
  // percent-encoded.
  r.story = false;
  r.name = "[X]";
  r.map = "odd&map#";
  EXPECT_EQ(online::SendRecordUrl("http://s/", "t", 7, 1913, r),
            "http://s/scores.php?map=odd%26map%23&scores=1234&text=t&time=95&name=%5BX%5D&diff=1&megaformula=10551");
  // 32-bit wrap, as both sides compute it.
  EXPECT_EQ(online::CheckValue(INT32_MAX, 7, 1913), static_cast<int32_t>(0x7fffffffu * 7u + 1913u));
}

TEST(OnlineTable, ReplyFillsRowsAndEmptiesTheRest) {
  BestTable table{};
  // Old values in all eight rows show the difference between a row that was emptied and one that
  // was never touched.
  for (auto& row : table) row = {"old", 5, 5};
  ASSERT_TRUE(ParseOnlineTable(TableReply(4), table));  // 12 lines
  EXPECT_EQ(table[0].name, "pilot0");
  EXPECT_EQ(table[3].score, 997);
  EXPECT_EQ(table[3].seconds, 63);
  for (int i = 4; i < 8; ++i) EXPECT_EQ(table[static_cast<size_t>(i)].name, "") << i;
  EXPECT_EQ(table[7].score, 0);

  // Mixes \n and \r in one reply and leaves the last line open; the final 4 must still be read as
  // the seconds of row 1.
  ASSERT_TRUE(ParseOnlineTable("a\n1\n2\nb\r3\r4", table));  // any line end, no final one
  EXPECT_EQ(table[1].name, "b");
  EXPECT_EQ(table[1].seconds, 4);
}

TEST(OnlineTable, BadRowStopsWithEarlierRowsFilledAndLaterOnesKept) {
  struct Case {
    const char* reply;
    int filled;  // rows read before the bad one
  } cases[] = {
      {"a\n1\n2\nb\nx\n3\n", 1},      // a score that is no number
      {"a\n1\n2\nb\n3\n", 1},         // a row without its seconds
      {"a\n99999999999\n2\n", 0},     // past 32 bits
      {"a\n1\n2\nb\n3\n4 \nc\n", 1},  // trailing space
  };
  for (const Case& c : cases) {
    BestTable table{};
    for (auto& row : table) row = {"old", 5, 5};
    EXPECT_FALSE(ParseOnlineTable(c.reply, table)) << c.reply;
    // Checks both sides at once: rows before the bad one have new names, the bad row and those
    // after it keep "old". The bad row's own name must not be written even though it was read
    // before the fault was met.
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(table[static_cast<size_t>(i)].name == "old", i >= c.filled) << c.reply << " row " << i;
  }
}

TEST(OnlineScores, ResultIsSentThenTheServerTableShown) {
  OnlineGame t;
  // One function serves both requests and tells them apart by the script name in the address.
  t.http->answer = [](const std::string& url) {
    return url.find("get_records") != std::string::npos ? HttpReply{true, 200, TableReply(4)}
                                                        : HttpReply{true, 200, "Record accepted\r\nmore"};
  };
  ASSERT_TRUE(SendResultOnline(t.g, MissionOnlineMap(t.g)));
  // The state is set as soon as the request is queued, before a step has run it.
  EXPECT_TRUE(t.g.online.connecting);
  t.Settle();
  ASSERT_EQ(t.http->urls.size(), 2u);
  EXPECT_EQ(t.http->urls[0],
            "http://scores.test/scores.php?map=map_001&scores=1234&text=k7q2m9x4t1zb&time=95&name=Dr__Who_&diff=1"
            "&single=1&megaformula=10551");
  EXPECT_EQ(t.http->urls[1], "http://scores.test/get_records.php?map=map_001&diff=1");
  EXPECT_FALSE(t.g.online.connecting);
  EXPECT_TRUE(t.g.results.online_sent);
  EXPECT_EQ(t.g.console.output.front(), "Record accepted");  // only the first line
  // The table parsed from the reply replaces the local one: four rows come from the server, and
  // row 4 onwards is emptied.
  EXPECT_EQ(t.g.best_table[3].name, "pilot3");
  EXPECT_EQ(t.g.best_table[4].score, 0);
}

TEST(OnlineScores, OnlyStoryAndSurvivalMapsThatAllowItSend) {
  struct Case {
    GameMode mode;
    bool allowed, sends;
  } cases[] = {
      {GameMode::Story, true, true},  {GameMode::Survival, true, true}, {GameMode::Training, true, false},
      {GameMode::NoMap, true, false}, {GameMode::Story, false, false},
  };
  for (const Case& c : cases) {
    OnlineGame t(c.mode, c.allowed);
    EXPECT_EQ(SendResultOnline(t.g, MissionOnlineMap(t.g)), c.sends);
    // Also run for the cases that must not send, so that a request queued by mistake would show in
    // `urls`.
    t.Settle();
    EXPECT_EQ(t.http->urls.size(), c.sends ? 2u : 0u);
    // A survival result is sent too, but without the "single" mark that story results carry.
    if (c.sends) {
      EXPECT_EQ(t.http->urls[0].find("&single=1") != std::string::npos, c.mode == GameMode::Story);
    }
  }
}

TEST(OnlineScores, FailuresShowInThePanelLeaveTheConsoleShutAndKeepTheTable) {
  struct Case {
    HttpReply send, fetch;
    bool sent;
    const char* error;
    const char* shown;
  } cases[] = {
      {{false, 0, "", "timeout"},
       {false, 0, "", "timeout"},
       false,
       "Unable to connect to game server to send records!",
       "No connection to the score server: could not get records."},
      {{true, 200, "ok"},
       {false, 500, "", "HTTP status 500"},
       true,
       "Unable to connect to game server to get records!",
       "No connection to the score server: could not get records."},
      {{true, 200, "ok"},
       {true, 200, "a\nx\n1\n"},
       true,
       "Bad scores file. Try again later or mail scores@ferrodune.org.",
       "The score server sent a table we cannot read."},
  };
  for (const Case& c : cases) {
    OnlineGame t;
    // A local entry that has to outlast each failure, including a reply that arrives but cannot be
    // parsed.
    t.g.best_table[0] = {"mine", 50, 9};
    t.http->answer = [&](const std::string& url) {
      return url.find("get_records") != std::string::npos ? c.fetch : c.send;
    };
    SendResultOnline(t.g, MissionOnlineMap(t.g));
    t.Settle();
    // `online_sent` follows the send alone. In the last two cases the record got through and the
    // flag stays true although the table did not come.
    EXPECT_EQ(t.g.results.online_sent, c.sent) << c.error;
    EXPECT_TRUE(t.ConsoleHas(c.error)) << c.error;
    EXPECT_FALSE(t.g.console.open) << c.error;  // the panel stays in sight
    EXPECT_EQ(t.g.results.online_message, c.shown) << c.error;
    EXPECT_EQ(t.g.best_table[0].name, "mine") << c.error;
  }
  // A server that did not answer is not asked again within the same press.
  OnlineGame t;
  t.g.log = std::make_unique<TLog>(t.g.log_path);
  t.http->answer = [](const std::string&) { return HttpReply{false, 0, "", "connect timeout"}; };
  // Two actions are queued before any step. The first fetch fails to connect, and the requests
  // behind it are dropped, which leaves a single address asked for.
  SendBestTableOnline(t.g, MissionOnlineMap(t.g));
  SendResultOnline(t.g, MissionOnlineMap(t.g));
  t.Settle();
  EXPECT_EQ(t.http->urls.size(), 1u);
  // The reasons are in the log, not over the panel.
  EXPECT_FALSE(t.ConsoleHas("#$A00000FFPossibly reasons:"));
  std::string log;
  ASSERT_TRUE(ReadWholeFile(t.g.log_path, log));
  EXPECT_NE(log.find("connect timeout"), std::string::npos);
  EXPECT_NE(log.find("a firewall blocks Ferrodune"), std::string::npos);
}

TEST(OnlineScores, PanelWaitsForARequestOffTheGameThread) {
  OnlineGame t;
  // Requests now run on another thread, so the scripted answer below can block without blocking
  // the test.
  t.g.online.run_inline = false;
  std::mutex m;
  std::condition_variable cv;
  bool release = false;
  t.http->answer = [&](const std::string&) {
    std::unique_lock lock(m);
    // The predicate covers both a spurious wake-up and a release that came before the wait began.
    cv.wait(lock, [&] { return release; });
    return HttpReply{true, 200, TableReply(1)};
  };
  OpenResultsPanel(t.g, false, false, {});
  t.g.results.open = true;
  ASSERT_TRUE(t.g.results.online_offered);
  t.g.state.mouse_x = 440, t.g.state.mouse_y = 265;  // on the online button
  ResultsPanelClick(t.g);
  for (int i = 0; i < 5; ++i) OnlineScoresStep(t.g);
  // Five steps have returned while the answer is still held back, so a step does not wait for the
  // request. EXPECT is used until the release, because leaving the test early would strand the
  // blocked request.
  EXPECT_TRUE(t.g.online.connecting);
  t.g.state.mouse_x = 200, t.g.state.mouse_y = 490;  // "Exit to menu" waits too
  ResultsPanelClick(t.g);
  EXPECT_FALSE(t.g.state.transition_active);
  {
    std::lock_guard lock(m);
    // Changed under the mutex the waiter holds while it tests the flag, so the notification cannot
    // slip in between that test and the wait.
    release = true;
  }
  cv.notify_all();
  // Gives the other thread about two seconds, 1000 tries of 2 ms, and then lets the checks below
  // fail.
  for (int i = 0; i < 1000 && t.g.online.connecting; ++i) {
    OnlineScoresStep(t.g);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_FALSE(t.g.online.connecting);
  EXPECT_EQ(t.g.best_table[0].name, "pilot0");
  EXPECT_TRUE(t.g.results.online_sent);
  t.g.state.mouse_x = 440, t.g.state.mouse_y = 265;
  ResultsPanelClick(t.g);  // dimmed: sent once per result
  EXPECT_TRUE(t.g.online.queued.empty());
  // Resetting the counters for a new mission clears the flag, so the next result can be sent
  // again.
  ResetMissionCounters(t.g);
  EXPECT_FALSE(t.g.results.online_sent);
}

TEST(OnlineScores, SettingsHaveDefaultsAndAFileMayMoveThem) {
  IniFile ini;
  const OnlineSettings defaults = ReadOnlineSettings(ini);
  EXPECT_EQ(defaults.base_url, OnlineSettings{}.base_url);
  EXPECT_EQ(defaults.client_token.size(), 12u);
  // Three keys are given and the rest left out: `check_addend` keeps its default, and the timeout
  // of 1 ms is raised to 500.
  ini.Parse("[online]\nbase_url=http://127.0.0.1:8080/scores\ncheck_factor=3\ntimeout_ms=1\n");
  const OnlineSettings o = ReadOnlineSettings(ini);
  EXPECT_EQ(o.base_url, "http://127.0.0.1:8080/scores/");  // the folder, so script names can follow
  EXPECT_EQ(o.check_factor, 3);
  EXPECT_EQ(o.check_addend, defaults.check_addend);
  EXPECT_EQ(o.timeout_ms, 500);
}
