/*
 * Drives the map list against a small folder tree on disk and checks what it shows, starts and
 * refuses. SetUp writes the tree before RefreshLists reads it; the tests then steer with key
 * states, each passed on by PollInput before the form ticks. Results are read from the form, and
 * from g.state, where a started map shows as an active transition. The completion record of the
 * first story map decides whether the second is offered.
 */
#include <gtest/gtest.h>

#include "engine/scancodes.h"
#include "frontend/select_map.h"
#include "test_support.h"
#include "world/map_fixture.h"

namespace {

// A small maps folder: two story maps (the second locked until the first is
// completed), a training map, a damaged one, the "default" folder and an empty folder.
struct SelectMapTest : ::testing::Test {
  TestGame t;
  // Refers into t, so t must stay declared above it: members are initialised in declaration order.
  Game& g = t.g;
  TFormSelectMap form;

  void SetUp() override {
    g.state.profile_name = "Pilot";
    WriteMap(t.dir, "data/maps/single/Map_001.map", RingMap(1));
    WriteMap(t.dir, "data/maps/single/Map_002.map", RingMap(1));
    WriteMap(t.dir, "data/maps/training/training_lvl_01.map", RingMap(2));
    t.dir.Write("data/maps/training/broken.map", "not a map at all");
    t.dir.Write("data/maps/training/notes.txt", "skipped");
    t.dir.Write("data/maps/default/x.map", "");
    std::filesystem::create_directories(t.dir.path() + "/data/maps/empty");
    form.RefreshLists(g);
  }
  // Home goes to the top, then Down is held until the name matches, for at most 20 rows. A held
  // key repeats every nine ticks, so one tick plus the eight that follow moves exactly one row per
  // pass; more ticks would skip rows.
  void Select(const std::string& name) {
    g.input.SetKey(scan::kHome, true);
    g.input.PollInput();
    form.Tick(g);
    g.input.SetKey(scan::kHome, false);
    g.input.PollInput();
    for (int k = 0; k < 8; ++k) form.Tick(g);
    for (int i = 0; i < 20 && form.SelectedName() != name; ++i) {
      g.input.SetKey(scan::kDown, true);
      g.input.PollInput();
      form.Tick(g);
      for (int k = 0; k < 8; ++k) form.Tick(g);
    }
    g.input.SetKey(scan::kDown, false);
    g.input.PollInput();
    // A fatal assertion leaves only this helper; the calling test runs on with the wrong row
    // selected.
    ASSERT_EQ(form.SelectedName(), name);
  }
  void Enter() {
    g.input.SetKey(scan::kEnter, true);
    g.input.PollInput();
    form.Tick(g);
    g.input.SetKey(scan::kEnter, false);
    g.input.PollInput();
    for (int k = 0; k < 16; ++k) form.Tick(g);
  }
};

}  // namespace

TEST_F(SelectMapTest, RootListsFoldersOnlyWithoutDefaultOrParent) {
  EXPECT_EQ(form.folders(), (std::vector<std::string>{"empty", "single", "training"}));
  EXPECT_TRUE(form.files().empty());
  EXPECT_FALSE(form.map_selected());
}

TEST_F(SelectMapTest, StoryFolderShowsOnlyUnlockedMissions) {
  Select("single");
  // The folder opens with ".." selected, so a second Enter leaves it without a Select.
  Enter();
  EXPECT_EQ(form.current_folder(), "data\\maps\\single\\");
  EXPECT_EQ(form.folders(), (std::vector<std::string>{".."}));
  EXPECT_EQ(form.files(), (std::vector<std::string>{"Map_001.map"}));
  // Leaving again selects the folder we came from.
  Enter();
  EXPECT_EQ(form.current_folder(), "data\\maps\\");
  EXPECT_EQ(form.SelectedName(), "single");
  // Once map 1 is completed, map 2 is listed.
  MarkMapCompleted(g, "data\\maps\\single\\Map_001.map");
  // The selection is still on "single", and entering the folder again rebuilds its list with the
  // new record.
  Enter();
  EXPECT_EQ(form.files(), (std::vector<std::string>{"Map_001.map", "Map_002.map"}));
}

TEST_F(SelectMapTest, StaleListRefusesALockedMissionAndStartsAnOpenOne) {
  MarkMapCompleted(g, "data\\maps\\single\\Map_001.map");
  Select("single");
  Enter();
  // Map 2 must be selected while its record still exists; the refusal then has to come from a
  // check made at the start, not from the list.
  Select("Map_002.map");
  // The completion record goes away behind the list's back.
  std::filesystem::remove(g.Path(CarryOverPath("data\\maps\\single\\Map_001.map", "Pilot")));
  Enter();
  EXPECT_FALSE(g.state.transition_active);
  ASSERT_FALSE(g.console.output.empty());
  EXPECT_NE(g.console.output.back().find("not completed previous one"), std::string::npos);
  Select("Map_001.map");
  // Cleared so that the flag tested below can come only from the next Enter.
  g.state.transition_active = false;
  Enter();
  EXPECT_TRUE(g.state.transition_active);
  EXPECT_EQ(g.state.map_file, "data\\maps\\single\\Map_001.map");
}

TEST_F(SelectMapTest, DamagedMapIsMarkedAndDoesNotStart) {
  Select("training");
  Enter();
  EXPECT_EQ(form.files(), (std::vector<std::string>{"broken.map", "training_lvl_01.map"}));
  EXPECT_TRUE(form.IsDamaged("broken.map"));
  EXPECT_FALSE(form.IsDamaged("training_lvl_01.map"));
  Select("broken.map");
  Enter();
  EXPECT_FALSE(g.state.transition_active);
  // The menu's "Show score" on it says the map is damaged and opens no table.
  g.state.mouse_x = 700;
  g.state.mouse_y = (kShowScoreButton.top + kShowScoreButton.bottom) / 2;
  // True means that the click was taken, not that a table opened: the damaged map gives true as
  // well.
  EXPECT_TRUE(form.ShowScoreClick(g));
  EXPECT_FALSE(g.results.open);
  EXPECT_EQ(t.platform.messages.size(), 1u);
  Select("training_lvl_01.map");
  EXPECT_TRUE(form.ShowScoreClick(g));
  EXPECT_TRUE(g.results.open);
  EXPECT_EQ(g.state.mode, GameMode::NoMap);
}

TEST_F(SelectMapTest, EmptyFolderShowsParentAndCanBeLeft) {
  Select("empty");
  Enter();
  EXPECT_EQ(form.folders(), (std::vector<std::string>{".."}));
  Enter();
  EXPECT_EQ(form.current_folder(), "data\\maps\\");
}

TEST_F(SelectMapTest, HeldKeyRepeatsEveryNineTicksAndTheWheelAtOnce) {
  g.input.SetKey(scan::kDown, true);
  g.input.PollInput();
  std::vector<int> moves;
  int last = form.selection();
  for (int tick = 0; tick < 18; ++tick) {
    form.Tick(g);
    if (form.selection() != last) moves.push_back(tick);
    last = form.selection();
  }
  // Ticks 0 to 17 hold two moves; the third would fall on tick 18.
  EXPECT_EQ(moves, (std::vector<int>{0, 9}));
  g.input.SetKey(scan::kDown, false);
  g.input.PollInput();
  for (int k = 0; k < 9; ++k) form.Tick(g);
  g.state.wheel_up = true;
  form.Tick(g);
  EXPECT_EQ(form.selection(), 2);
  // The tick uses up the wheel flag, so one notch does not scroll again on the next tick.
  EXPECT_FALSE(g.state.wheel_up);
}
