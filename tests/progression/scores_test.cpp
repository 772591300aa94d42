/*
 * Follows points from a kill to the best table. AwardPoints multiplies an award by the popups
 * still alive and adds it to a pending pile, CountUpStep moves that pile into the score, and
 * OpenResultsPanel records the finished mission in a scrambled file per map and difficulty. The
 * later tests cover the results panel, the ranks that certain maps give and the medal panel. Steps
 * are driven by hand, one call per tick, so the expected values are exact tick counts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "formats/crypt_lib.h"
#include "progression/medals.h"
#include "progression/scores_system.h"
#include "test_support.h"

namespace {

// A story mission under way: player 1 alive, a particle engine for the popups.
struct ScoringGame : TestGame {
  // Awards need player 1 present and a mode that scores, and the best file needs its folder, so
  // all of this is in place before a test body runs.
  explicit ScoringGame(GameMode mode = GameMode::Story) {
    g.state.mode = mode;
    g.state.profile_name = "Pilot";
    g.state.screen = GameScreen::Mission;
    g.state.map_file = "data\\maps\\single\\Map_005.map";
    g.mission.players.p[1].present = true;
    g.mission.particles = std::make_unique<CParticleEngine>();
    std::filesystem::create_directories(dir.path() + "/data/maps/single");
  }
  // Searches from the back for the newest popup. One must exist, since the iterator is
  // dereferenced without a check, so call this only after an award that counted.
  const Particle& LastPopup() const {
    const auto& list = g.mission.particles->list();
    const auto it =
        std::find_if(list.rbegin(), list.rend(), [](const Particle& p) { return p.kind == ParticleKind::ScorePopup; });
    return *it;
  }
  // Reads the file of the map now in the game state and undoes the scrambling, so that tests can
  // compare plain text.
  std::string BestFileText(int difficulty = 0) {
    std::string raw;
    ReadWholeFile(g.Path(BestFilePath(g.state.map_file, difficulty)), raw);
    std::vector<uint8_t> bytes(raw.begin(), raw.end());
    UnscrambleBytes(bytes, scramble_keys::kBestScores);
    return std::string(bytes.begin(), bytes.end());
  }
  void WriteBestFile(const std::string& text) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    ScrambleBytes(bytes, scramble_keys::kBestScores);
    // The name is fixed to map 5 at difficulty 0, which matches the map_file set in the
    // constructor and the default of BestFileText.
    dir.Write("data/maps/single/Map_005.best.0", std::string(bytes.begin(), bytes.end()));
  }
  // A result of `total` monster points in `seconds`, recorded as a won mission.
  void Finish(int32_t total, int64_t seconds) {
    // Counters from an earlier call are wiped, so that each result consists of just these two
    // values.
    g.mission.counters = MissionCounters{};
    g.mission.counters.MonsterPoints = total;
    g.mission.counters.ElapsedSeconds = seconds;
    OpenResultsPanel(g, false, true, {});
  }
};

// Builds the expected text with the same BestTableText, the rows not given staying empty. More
// rows than the table holds would write past its end.
std::string Rows(std::initializer_list<TInternetScoresCell> rows) {
  BestTable t{};
  std::copy(rows.begin(), rows.end(), t.begin());
  return BestTableText(t);
}

}  // namespace

TEST(Scores, QuickKillsMultiplyAndColourTheirPopups) {
  ScoringGame t;
  struct Step {
    int32_t points;
    Colour colour;
  };
  // Each kill lands while the earlier popups still float.
  const Step steps[] = {{10, 0xfeffffff}, {10, 0xfeffffff},  {40, 0xfe00ff00},
                        {90, 0xfeff0000}, {160, 0xfe0000ff}, {160, 0xfeffffff}};
  int32_t pending = 0;
  for (const Step& s : steps) {
    AwardPoints(t.g, 10, PointsFor::Kill, 100, 100);
    pending += s.points;
    // The popup carries the multiplied points in its life field, not the 10 that were passed in.
    EXPECT_EQ(t.LastPopup().life, s.points);
    EXPECT_EQ(t.LastPopup().colour, s.colour) << s.points;
  }
  EXPECT_EQ(t.g.mission.score.PendingPoints, pending);
  EXPECT_EQ(t.g.mission.score.PopupSum, pending);
  EXPECT_EQ(t.g.mission.counters.MonsterPoints, pending);

  // A bonus is multiplied by the live kill popups, but its own popup never counts.
  AwardPoints(t.g, 5, PointsFor::Bonus, 0, 0);
  // Six kill popups are afloat, so the factor is at its limit of 16 and 5 points become 80.
  EXPECT_EQ(t.g.mission.counters.BonusPoints, 5 * 16);
  // Wall popups count among themselves only.
  AwardPoints(t.g, kWallPoints, PointsFor::Wall, 0, 0);
  AwardPoints(t.g, kWallPoints, PointsFor::Wall, 0, 0);
  // The first wall award finds no wall popup and the second finds one, and both cases give a
  // factor of 1. Had the kill popups counted, the factor would have been 16.
  EXPECT_EQ(t.g.mission.counters.WallPoints, 5 + 5);
  // Six kills and two walls: the bonus popup is in neither count.
  EXPECT_EQ(t.g.mission.particles->CountMonsterPopups(false), 6);
  EXPECT_EQ(t.g.mission.particles->CountMonsterPopups(true), 2);
}

TEST(Scores, PopupsExpireAndTheComboEnds) {
  ScoringGame t;
  AwardPoints(t.g, 10, PointsFor::Kill, 0, 0);
  // Enough updates for the popup to run out, so the second kill starts a new chain and pays 10
  // again, 20 in all.
  for (int i = 0; i < 84; ++i) t.g.mission.particles->UpdateParticles(t.g);
  EXPECT_EQ(t.g.mission.particles->CountMonsterPopups(false), 0);
  AwardPoints(t.g, 10, PointsFor::Kill, 0, 0);
  EXPECT_EQ(t.g.mission.counters.MonsterPoints, 20);
}

TEST(Scores, AwardsCountOnlyInStoryAndSurvivalWhilePlayerOneLives) {
  struct Case {
    GameMode mode;
    bool alive;
    int32_t want;
  };
  for (const Case& c :
       {Case{GameMode::Story, true, 10}, Case{GameMode::Survival, true, 10}, Case{GameMode::Training, true, 0},
        Case{GameMode::NoMap, true, 0}, Case{GameMode::Story, false, 0}}) {
    ScoringGame t(c.mode);
    t.g.mission.players.p[1].present = c.alive;
    AwardPoints(t.g, 10, PointsFor::Kill, 0, 0);
    EXPECT_EQ(t.g.mission.score.PendingPoints, c.want) << static_cast<int>(c.mode);
    // An award that does not count leaves no popup either, so it cannot raise the factor of a
    // later one.
    EXPECT_EQ(t.g.mission.particles->live_count(), c.want != 0 ? 1 : 0);
  }
}

TEST(Scores, CountUpSpeedFollowsThePile) {
  struct Case {
    int32_t pending;
    int32_t moved;
    int32_t delay;
  };
  // round(2.5) and round(0.5) go to the even neighbour.
  for (const Case& c : {Case{1500, 6, 0}, Case{250, 1, 2}, Case{50, 1, 4}, Case{1, 1, 4}}) {
    ScoringGame t;
    t.g.mission.score.PendingPoints = c.pending;
    t.g.mission.score.PopupSum = c.pending;
    CountUpStep(t.g);
    EXPECT_EQ(t.g.mission.score.Score, c.moved) << c.pending;
    EXPECT_EQ(t.g.mission.score.PendingPoints, c.pending - c.moved) << c.pending;
    EXPECT_EQ(t.g.mission.score.CountDelay, c.delay) << c.pending;
    EXPECT_EQ(t.g.mission.score.PopupSum, c.pending == 1 ? 0 : c.pending) << "the +N goes when the pile is empty";
  }
  ScoringGame t;
  // While a delay is running, a step only lowers it, here from 3 to 2, and no points move. The
  // flush ignores the delay and moves all 300 at once.
  t.g.mission.score.PendingPoints = 300;
  t.g.mission.score.CountDelay = 3;
  CountUpStep(t.g);
  EXPECT_EQ(t.g.mission.score.CountDelay, 2);
  EXPECT_EQ(t.g.mission.score.Score, 0);
  FlushPendingScore(t.g);
  EXPECT_EQ(t.g.mission.score.Score, 300);
  EXPECT_EQ(t.g.mission.score.PendingPoints, 0);
  EXPECT_EQ(t.g.mission.score.CountDelay, 0);
}

TEST(Scores, ClockSecondsAreSeventyOneTicksAndStopBehindThePanel) {
  ScoringGame t;
  // 60 * 71 is 4260 ticks for a minute. One tick short of that still shows 59 seconds.
  for (int i = 0; i < 60 * 71 - 1; ++i) MissionClockStep(t.g);
  EXPECT_EQ(FormatClock(ElapsedSeconds(t.g)), "00:59");
  MissionClockStep(t.g);
  EXPECT_EQ(FormatClock(ElapsedSeconds(t.g)), "01:00");
  t.g.results.open = true;
  // 200 ticks would be more than two seconds, enough to show if the clock were still running.
  for (int i = 0; i < 200; ++i) MissionClockStep(t.g);
  EXPECT_EQ(ElapsedSeconds(t.g), 60);
}

TEST(BestTable, PathNamesMapAndDifficulty) {
  // The .map extension gives way to .best and the difficulty number, while the folder is kept, so
  // the table lies beside its map.
  EXPECT_EQ(BestFilePath("data\\maps\\single\\Map_005.map", 1), "data\\maps\\single\\Map_005.best.1");
  EXPECT_EQ(BestFilePath("data\\maps\\x.map", 2), "data\\maps\\x.best.2");
  EXPECT_STREQ(DifficultyName(2), "nightmare");
  // A number outside the known difficulties gets a printable word, not a null pointer.
  EXPECT_STREQ(DifficultyName(7), "unknown");
}

TEST(BestTable, RowsRankByScoreThenTime) {
  BestTable table{};
  table[0] = {"ann", 500, 90};
  table[1] = {"bob", 300, 60};
  struct Case {
    const char* what;
    TInternetScoresCell row;
    int at;  // -1: not in the table
  };
  const Case cases[] = {
      {"better score", {"new", 600, 999}, 0},
      {"tie, faster", {"new", 500, 80}, 0},
      {"tie, same time goes above", {"new", 500, 90}, 0},
      {"tie, slower", {"new", 500, 91}, 1},
      {"first empty row", {"new", 100, 10}, 2},
  };
  for (const Case& c : cases) {
    // Each case works on its own copy, because a successful insert shifts the rows.
    BestTable t = table;
    ASSERT_TRUE(InsertBestRow(t, c.row)) << c.what;
    EXPECT_EQ(t[static_cast<size_t>(c.at)].name, "new") << c.what;
    // The row that stood at the insert position must have moved down one: ann with 500 below
    // position 0, bob with 300 below 1, an empty row below 2.
    EXPECT_EQ(t[static_cast<size_t>(c.at) + 1].score, c.at == 0 ? 500 : (c.at == 1 ? 300 : 0)) << c.what;
  }
  BestTable full{};
  for (int i = 0; i < kBestRows; ++i) full[static_cast<size_t>(i)] = {"x", 1000 - i, 5};
  EXPECT_FALSE(InsertBestRow(full, {"new", 10, 5}));
  // Row 5 holds 1000 - 5 = 995 with the same time, and a full tie goes above. The old 995
  // therefore moves to row 6 and 994 from row 6 to row 7.
  EXPECT_TRUE(InsertBestRow(full, {"new", 995, 5}));
  EXPECT_EQ(full[5].name, "new");
  EXPECT_EQ(full[7].score, 994);  // the last row dropped out
}

TEST(BestTable, FirstResultCreatesTheScrambledFile) {
  ScoringGame t;
  t.Finish(120, 75);
  EXPECT_EQ(t.BestFileText(), Rows({{"Pilot", 120, 75}}));
  // The table in memory is filled along with the file, ready for the panel to show.
  EXPECT_EQ(t.g.best_table[0].score, 120);
  // On disk it is never plain text.
  std::string raw;
  ReadWholeFile(t.g.Path("data\\maps\\single\\Map_005.best.0"), raw);
  EXPECT_EQ(raw.find("Pilot"), std::string::npos);
  // A better result goes above it, a worse one below, and the other difficulty has its own file.
  t.Finish(200, 80);
  t.Finish(50, 10);
  EXPECT_EQ(t.BestFileText(), Rows({{"Pilot", 200, 80}, {"Pilot", 120, 75}, {"Pilot", 50, 10}}));
  // Hard is number 1 in the file name, so this result starts a table of its own even though 10
  // points would rank last in the other one.
  t.g.state.chosen_difficulty = Difficulty::Hard;
  t.Finish(10, 1);
  EXPECT_EQ(t.BestFileText(1), Rows({{"Pilot", 10, 1}}));
  // A file that does not exist yet is a normal start and must not be reported as damaged.
  EXPECT_TRUE(t.g.console.output.empty());
}

TEST(BestTable, DamagedFileIsReportedOnceAndReplacedWhole) {
  struct Case {
    const char* what;
    std::string text;
    int kept;  // rows read before the damage
  };
  const std::string two = Rows({{"ann", 500, 90}, {"bob", 300, 60}});
  // Rows take three lines each: name, score, seconds. The truncated text stops right after bob's
  // name, so only ann survives. A bad row does not take a good one below it along, as the last
  // case shows with y and its 700 points.
  const Case cases[] = {
      {"truncated", two.substr(0, two.find("bob") + 5), 1},
      {"not a number", "ann\r\n5x0\r\n90\r\n", 0},
      {"garbage", std::string("\x01\x02\xff\n\n\n", 6), 0},
      {"negative score", "ann\r\n-5\r\n90\r\n", 0},
      {"too many lines", two + "extra\r\n", 2},
      {"damaged row above a good one", "x\r\n-5\r\n1\r\ny\r\n700\r\n1\r\n", 1},
  };
  for (const Case& c : cases) {
    ScoringGame t;
    t.WriteBestFile(c.text);
    t.Finish(100, 30);
    ASSERT_EQ(t.g.console.output.size(), 1u) << c.what;
    EXPECT_NE(t.g.console.output[0].find("damaged"), std::string::npos) << c.what;
    BestTable parsed{};
    // The rewritten file must parse without complaint, which shows that the damaged text was
    // replaced and not added to.
    EXPECT_TRUE(ParseBestTable(t.BestFileText(), parsed)) << c.what << ": the file is whole again";
    int named = 0;
    // Empty rows have a score of 0, so this counts real results: those kept from the damaged file
    // plus the 100 just recorded.
    for (const auto& row : parsed) named += row.score != 0 ? 1 : 0;
    EXPECT_EQ(named, c.kept + 1) << c.what;
    const BestTable& shown = t.g.best_table;  // ranked, whatever order the damage left
    for (size_t i = 1; i < shown.size(); ++i) EXPECT_GE(shown[i - 1].score, shown[i].score) << c.what << " row " << i;
    t.Finish(90, 30);
    EXPECT_EQ(t.g.console.output.size(), 1u) << c.what << ": said once";
  }
}

TEST(ResultsPanel, FadesInFreezesAndLeadsOn) {
  ScoringGame t;
  // The map played and the map to come are set apart here, so a result filed under the wrong one
  // would show up as Map_006.best.0.
  t.g.mission_load.current_map = "data\\maps\\single\\Map_005.map";
  t.g.state.map_file = "data\\maps\\single\\Map_006.map";
  OpenResultsPanel(t.g, false, true, "data\\maps\\single\\Map_006.map");
  t.g.results.open = true;
  for (int i = 0; i < 40; ++i) ResultsPanelStep(t.g);
  EXPECT_EQ(t.g.results.alpha, 240);
  EXPECT_EQ(t.g.results.open_ticks, 40);
  // The next mission: a click inside its button starts the switch.
  t.g.state.mouse_x = 500;
  t.g.state.mouse_y = 495;
  ResultsPanelClick(t.g);
  EXPECT_TRUE(t.g.state.transition_active);
  EXPECT_EQ(t.g.state.transition_target, TransitionTarget::ToMission);
  EXPECT_TRUE(t.g.results.closing);
  EXPECT_TRUE(IsMissionUnlocked(t.g, "data\\maps\\single\\Map_006.map")) << "the finished map is marked";
  // The result went to the best table of the map played, not of the next one.
  EXPECT_TRUE(FileExists(t.g.Path("data\\maps\\single\\Map_005.best.0")));
  EXPECT_FALSE(FileExists(t.g.Path("data\\maps\\single\\Map_006.best.0")));
  // The click only marked the panel as closing. It is these steps that fade it out and finally
  // clear the open flag.
  for (int i = 0; i < 40; ++i) ResultsPanelStep(t.g);
  EXPECT_FALSE(t.g.results.open);
}

TEST(ResultsPanel, MinigameNextWritesNoBestFileOfItsName) {
  ScoringGame t;
  // This name is no map path. The result still has to reach the table in memory while nothing is
  // written for it.
  t.g.state.map_file = "__minigame2";
  t.Finish(100, 20);
  EXPECT_EQ(t.g.best_table[0].score, 100);
  // Searches the whole test folder, because a file made from such a name could land outside the
  // maps folder.
  for (const auto& e : std::filesystem::recursive_directory_iterator(t.dir.path()))
    EXPECT_EQ(e.path().filename().string().find(".best."), std::string::npos) << e.path();
}

TEST(ResultsPanel, NextMissionIsDeadAfterAFailureOrOnTheLastMap) {
  struct Case {
    bool failed;
    const char* next;
  };
  for (const Case& c : {Case{true, "data\\maps\\single\\Map_006.map"}, Case{false, ""}}) {
    ScoringGame t;
    OpenResultsPanel(t.g, c.failed, true, c.next);
    t.g.results.open = true;
    t.g.state.mouse_x = 500;
    t.g.state.mouse_y = 495;
    ResultsPanelClick(t.g);
    // The keyboard is tried as well as the click. The key has to be polled before the step, which
    // works on the polled state.
    t.g.input.SetKey(28, true);
    t.g.input.PollInput();
    ResultsPanelStep(t.g);
    EXPECT_FALSE(t.g.state.transition_active) << c.failed;
  }
}

TEST(Ranks, MapsRaiseTheRankDirectlyAndOnlyUpward) {
  struct Case {
    const char* map;
    int before;
    int after;
  };
  // Ranks may be skipped: map 12 takes rank 1 straight to 3 and map 39 takes 0 to 8. Playing map 5
  // at rank 3 changes nothing, since it is only worth 2. Map names match without case.
  const Case cases[] = {
      {"Map_012.map", 1, 3}, {"Map_005.map", 3, 3}, {"map_005.map", 0, 2}, {"Map_039.map", 0, 8}, {"Map_002.map", 2, 2},
  };
  for (const Case& c : cases) {
    ScoringGame t;
    t.g.progress.set_rank_level(static_cast<uint8_t>(c.before));
    EXPECT_EQ(RaiseRank(t.g, c.map), c.after != c.before) << c.map;
    EXPECT_EQ(t.g.progress.rank_level(), c.after) << c.map;
    // The progress is saved either way, and the panel opened next shows the award only on a change.
    ProgressRecord saved;
    std::string raw;
    ASSERT_TRUE(ReadWholeFile(t.g.Path(ProgressFilePath("Pilot")), raw)) << c.map;
    // The rank is the first byte of the progress file, read as unsigned.
    EXPECT_EQ(static_cast<int>(static_cast<uint8_t>(raw[0])), c.after) << c.map;
    OpenResultsPanel(t.g, false, true, "data\\maps\\single\\Map_006.map");
    EXPECT_EQ(t.g.results.award_phase, c.after != c.before) << c.map;
    EXPECT_EQ(t.g.results.award_rank, c.after != c.before ? c.after : 0) << c.map;
  }
  EXPECT_STREQ(RankName(3), "Lieutenant");
  EXPECT_STREQ(LevelCaption(8), "Level 39");
  // Beyond the last rank the text is empty but not null, since EXPECT_STREQ tells the two apart.
  EXPECT_STREQ(AwardLine(9), "");
}

TEST(Ranks, MedalPanelOpensOnTheButtonAndStaysOverTheMedals) {
  ScoringGame t;
  t.g.progress.set_rank_level(3);
  MedalPanel& m = t.g.medal_panel;
  t.g.state.mouse_x = 40;
  t.g.state.mouse_y = 450;  // the rank button
  // The panel has to be brought up by the button first. Only then can the mouse move on to the
  // medals and keep it open.
  for (int i = 0; i < 50; ++i) MedalPanelStep(t.g);
  EXPECT_EQ(m.panel_alpha, 160);
  EXPECT_EQ(m.content_alpha, 200);
  t.g.state.mouse_x = MedalSlotRect(1).left + 10;
  t.g.state.mouse_y = MedalSlotRect(1).top + 10;  // over the second medal, inside the row
  MedalPanelStep(t.g);
  EXPECT_EQ(m.content_alpha, 201);
  // Slots count from 0 and ranks from 1, so slot 1 shows the caption of rank 2.
  EXPECT_EQ(m.caption, 2);
  // At rank 3 only slots 0 to 2 are earned, so slot 5 falls back to the caption of the profile's
  // own rank.
  t.g.state.mouse_x = MedalSlotRect(5).left + 10;  // an unearned slot: the caption stays the profile's
  MedalPanelStep(t.g);
  EXPECT_EQ(m.caption, 3);
  t.g.state.mouse_x = 700;
  t.g.state.mouse_y = 100;
  MedalPanelStep(t.g);
  EXPECT_EQ(m.panel_alpha, 160 - 6);  // twice as fast away from both
}

TEST(Ranks, MedalSlotsSitSideBySideInsideThePanel) {
  for (int i = 0; i < kMaxRank; ++i) {
    const Rect r = MedalSlotRect(i);
    EXPECT_GE(r.left, kMedalRowRect.left) << i;
    EXPECT_LE(r.right, kMedalRowRect.right) << i;
    EXPECT_GE(r.top, kMedalRowRect.top) << i;
    EXPECT_LE(r.bottom, kMedalRowRect.bottom) << i;
    if (i > 0) {
      // Strictly less, so neighbouring slots share no edge and a mouse position cannot belong to
      // two medals.
      EXPECT_LT(MedalSlotRect(i - 1).right, r.left) << i;
    }
  }
}
