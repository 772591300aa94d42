/*
 * Drives the players through keys, pads and the mouse, and checks walking, bomb laying, kicking,
 * path search, drawing and the loss of lives. Most tests place a player on a cell, set the fields
 * that matter, hold an input and advance the game by ticks; some call the movement, damage or path
 * functions directly. Cells are 48 pixels wide, so a player standing on column c has x = 48 * c.
 * Input is read while a tick runs, so a held key acts only once Tick is called.
 */
#include "arena_fixture.h"

#include "app/game_window.h"
#include "world/trigger_system.h"

namespace {

class PlayerTest : public ArenaTest {};

}  // namespace

TEST_F(PlayerTest, BombLimitZeroLaysNothing) {
  Place(1, 4, 4);
  Hold(scan::kSpace);
  Tick(100);
  EXPECT_EQ(LiveBombs(), 0);
  // The key is still down from before, so the bomb comes without a new press.
  P(1).bomb_limit = 1;
  Tick();
  EXPECT_EQ(LiveBombs(), 1);
  EXPECT_TRUE(Cell(4, 4).has_bomb);
  // The limit holds while the key stays down.
  Tick(60);
  EXPECT_EQ(LiveBombs(), 1);
}

TEST_F(PlayerTest, NewestHeldDirectionWinsAndReleaseFallsBack) {
  Place(1, 8, 6);
  Hold(scan::kLeft);
  Tick();
  const double x1 = P(1).x, y1 = P(1).y;
  EXPECT_LT(x1, 48.0 * 8);
  Hold(scan::kUp);  // pressed while left is still held
  Tick();
  // The newer key replaces the older one and does not add to it: x stays exactly where it was,
  // with no diagonal step.
  EXPECT_EQ(P(1).x, x1);
  EXPECT_LT(P(1).y, y1);
  EXPECT_EQ(P(1).sprite, kFaceUp);
  Release(scan::kUp);  // back to left without a new press
  Tick();
  EXPECT_LT(P(1).x, x1);
  EXPECT_EQ(P(1).sprite, kFaceLeft);
}

TEST_F(PlayerTest, EachPlayersPadWalksItAndLaysAndDetonatesBombs) {
  Place(1, 8, 6);
  Place(2, 4, 4);
  P(1).bomb_limit = P(2).bomb_limit = 1;
  // AttachPad returns the number of the player the pad was given to, in order of attachment. The
  // ids 40 and 41 show that pad ids need not match player numbers.
  ASSERT_EQ(g.input.AttachPad(40), 1);
  ASSERT_EQ(g.input.AttachPad(41), 2);
  const double x1 = P(1).x, y2 = P(2).y;
  g.input.SetPadAxis(40, PadAxis::LeftX, -30000);  // player 1's stick, left
  Tick(5);
  EXPECT_LT(P(1).x, x1);
  EXPECT_EQ(P(1).sprite, kFaceLeft);
  EXPECT_EQ(P(2).y, y2);                         // the other player stands
  g.input.SetPadAxis(40, PadAxis::LeftX, 3000);  // back inside the dead zone
  const double rest = P(1).x;
  Tick(3);
  EXPECT_EQ(P(1).x, rest);

  g.input.SetPadButton(41, PadButton::DpadDown, true);
  Tick(3);
  EXPECT_GT(P(2).y, y2);
  g.input.SetPadButton(41, PadButton::DpadDown, false);

  g.input.SetPadButton(40, PadButton::A, true);  // A lays by default
  Tick();
  g.input.SetPadButton(40, PadButton::A, false);
  // Only player 1's pad pressed the button, so player 2 laid nothing although the limit would
  // allow it.
  EXPECT_EQ(LiveBombs(), 1);

  // Rebound: the right shoulder lays player 2's bomb, A no longer does.
  g.keys.pads[1].push_bomb = static_cast<int>(PadButton::RightShoulder);
  // The binding list counts from zero, so entry 1 belongs to player 2, while P() counts from one.
  g.input.SetPadButton(41, PadButton::A, true);
  Tick();
  g.input.SetPadButton(41, PadButton::A, false);
  EXPECT_EQ(LiveBombs(), 1);
  g.input.SetPadButton(41, PadButton::RightShoulder, true);
  Tick();
  EXPECT_EQ(LiveBombs(), 2);
}

TEST_F(PlayerTest, MoveStepUsesSpeedSlowAndHaste) {
  struct Case {
    float speed, slow;
    int haste;
    double step;
  };
  // The step is speed minus slowness, plus 0.8 while haste runs: 1.8 - 1.0 = 0.8, 1.8 + 0.8 = 2.6,
  // and 3.0 - 1.0 + 0.8 = 2.8.
  for (const Case c :
       {Case{1.8f, 0, 0, 1.8}, Case{1.8f, 1.0f, 0, 0.8}, Case{1.8f, 0, 50, 2.6}, Case{3.0f, 1.0f, 50, 2.8}}) {
    Place(1, 8, 6);
    P(1).speed = c.speed;
    P(1).slow_factor = c.slow;
    P(1).haste_timer = c.haste;
    MovePlayer(g, 1, kFaceRight);
    // Speeds are floats and positions doubles, so the step is compared with a small tolerance.
    EXPECT_NEAR(P(1).x - 48.0 * 8, c.step, 1e-5);
    EXPECT_TRUE(P(1).moving);
  }
}

TEST_F(PlayerTest, WalkingIntoAWallCornerSlidesOnePixelPerTick) {
  Wall(5, 6);
  Place(1, 6, 6);
  // At y = 278 the player overlaps row 6 and row 5, and only the row 6 cell to the left is a wall.
  P(1).y = 48.0 * 6 - 10;  // a little above the wall's row
  Hold(scan::kLeft);
  Tick();
  EXPECT_EQ(P(1).x, 48.0 * 6);
  EXPECT_EQ(P(1).y, 48.0 * 6 - 11);
  Tick();
  EXPECT_EQ(P(1).y, 48.0 * 6 - 12);
  // Row 5 begins at 240, 36 pixels up from 276. At one pixel a tick, 60 ticks cover the slide and
  // leave some for walking left.
  Tick(60);
  // Round the corner and on along the row above.
  EXPECT_EQ(P(1).y, 48.0 * 5);
  EXPECT_LT(P(1).x, 48.0 * 6);
}

TEST_F(PlayerTest, CornerSlideInEveryFacing) {
  // A lone wall at (8, 6); the player pushes into it a little off its middle.
  struct Case {
    const char* name;
    int column, row;
    double dx, dy;  // offset from the cell's corner
    int key;
    double slide_x, slide_y;  // the one-pixel slide expected
  };
  const Case cases[] = {
      {"left, from above", 9, 6, 0, -10, scan::kLeft, 0, -1},
      {"right, from below", 7, 6, 0, 10, scan::kRight, 0, 1},
      {"up, from the right", 8, 7, 10, 0, scan::kUp, 1, 0},
      {"down, from the left", 8, 5, -10, 0, scan::kDown, -1, 0},
  };
  for (const Case& c : cases) {
    // Clears the wall, player and keys of the previous case, so each facing starts alike.
    SetUp();
    Wall(8, 6);
    Place(1, c.column, c.row);
    P(1).x += c.dx;
    P(1).y += c.dy;
    // Taken after the offset is applied, so the checks below see only the movement of the tick.
    const double x0 = P(1).x, y0 = P(1).y;
    Hold(c.key);
    Tick();
    Release(c.key);
    Tick();  // let go: no further step
    EXPECT_EQ(P(1).x - x0, c.slide_x) << c.name;
    EXPECT_EQ(P(1).y - y0, c.slide_y) << c.name;
  }
}

TEST_F(PlayerTest, NoSlideWhenTheCornerIsClosed) {
  Wall(5, 6);
  // The one difference from the sliding test: with row 5 walled as well there is no opening to
  // slide toward, so the player must not creep along the wall.
  Wall(5, 5);
  Place(1, 6, 6);
  P(1).y = 48.0 * 6 - 10;
  Hold(scan::kLeft);
  Tick(10);
  EXPECT_EQ(P(1).x, 48.0 * 6);
  EXPECT_EQ(P(1).y, 48.0 * 6 - 10);
}

TEST_F(PlayerTest, KickSendsTheBombSlidingWhenAllowed) {
  Place(1, 4, 6);
  P(1).bomb_limit = 1;
  P(1).can_push = true;
  ASSERT_NE(LayBomb(g, 1, 1, 0xffffffff, 0, false, 6, 6), kNoSlot);
  Hold(scan::kRight);
  int k = 0;
  // The bomb is two columns away, so it takes several ticks to reach. The limit of 60 keeps a kick
  // that never happens from hanging the test.
  while (SlidingBombs() == 0 && k < 60) {
    Tick();
    ++k;
  }
  ASSERT_EQ(SlidingBombs(), 1);
  EXPECT_EQ(FirstSliding()->heading, 2);
  EXPECT_EQ(SlidingOwner(*FirstSliding()), 1);
  // A sliding bomb has left its cell but still counts as its owner's, so kicking doesn't free a
  // place under the bomb limit.
  EXPECT_FALSE(Cell(6, 6).has_bomb);
  EXPECT_EQ(CountBombs(g, 1), 1);
}

TEST_F(PlayerTest, NoKickWithoutThePushBonus) {
  Place(1, 4, 6);
  ASSERT_NE(LayBomb(g, 1, 1, 0xffffffff, 0, false, 6, 6), kNoSlot);
  Hold(scan::kRight);
  Tick(60);
  EXPECT_EQ(SlidingBombs(), 0);
  EXPECT_TRUE(Cell(6, 6).has_bomb);
  EXPECT_LE(P(1).x, 48.0 * 5 + 8);  // stopped at the bomb's inset square
}

TEST_F(PlayerTest, LineOfBombsWhileTheLineTimerRuns) {
  Place(1, 3, 6);
  P(1).bomb_limit = 4;
  P(1).line_timer = 1000;
  // The line runs the way the player faces, and no direction key is held here to set that.
  P(1).sprite = kFaceRight;
  Hold(scan::kSpace);
  Tick();
  Release(scan::kSpace);
  ASSERT_EQ(LiveBombs(), 1);
  const int look = g.mission.players.look_column[1];
  Tick(20);  // the cooldown runs out
  Hold(scan::kSpace);
  Tick();
  Release(scan::kSpace);
  // With one bomb down and a limit of 4, the second press lays the three that are left, in the
  // cells beyond the looked-at column.
  EXPECT_EQ(LiveBombs(), 4);
  for (int c = look + 1; c <= look + 3; ++c) EXPECT_TRUE(Cell(c, 6).has_bomb) << c;
}

TEST_F(PlayerTest, ProtectedFor200TicksAfterALifeOnlyPlayerOne) {
  Place(1, 3, 3);
  Place(2, 9, 9);
  for (int i = 1; i <= 2; ++i) {
    P(i).lives = 2;
    // Damage and its outcome are separate calls: the life is checked only after HurtPlayer has
    // been followed by PlayerHit.
    HurtPlayer(g, i, 3);
    PlayerHit(g, i);
    EXPECT_EQ(P(i).lives, 1);
  }
  EXPECT_EQ(P(1).invulnerable, 200);
  EXPECT_EQ(P(2).invulnerable, 0);
}

TEST_F(PlayerTest, SurvivalLifeLossTakesOneStepOfEachUpgrade) {
  g.state.mode = GameMode::Survival;
  g.state.difficulty = Difficulty::Nightmare;
  Place(1, 3, 3);
  // One life is left to spend, so the player loses upgrades. With none, as in the death test at
  // the end, the same two calls end the mission.
  P(1).lives = 1;
  P(1).bomb_limit = 3;
  P(1).bomb_power = 2;
  P(1).speed = 2.1f;
  P(1).can_push = true;
  HurtPlayer(g, 1, 3);
  PlayerHit(g, 1);
  // Each upgrade falls by a single step: the limit from 3 to 2 and the speed by 0.15, from 2.1 to
  // 1.95.
  EXPECT_EQ(P(1).bomb_limit, 2);
  EXPECT_EQ(P(1).bomb_power, 2);  // not above 2: kept
  EXPECT_NEAR(P(1).speed, 1.95f, 1e-5);
  EXPECT_FALSE(P(1).can_push);
}

TEST_F(PlayerTest, MouseClickWalksPlayerOneToTheCell) {
  Place(1, 3, 6);
  // Aims at the middle of cell (7, 6). The arena is drawn 8 pixels left and 12 up from its own
  // coordinates, and 24 is half a cell, which gives the pointer (352, 300).
  g.state.mouse_x = 48 * 7 - 8 + 24;
  g.state.mouse_y = 48 * 6 - 12 + 24;
  FormMouseDown(g, 0);
  FormMouseUp(g, 0);
  // The walk is set up by the click itself, before a tick has run.
  EXPECT_TRUE(g.mission.players.mouse_walk);
  Tick(200);
  EXPECT_NEAR(P(1).x, 48.0 * 7, 2.0);
  EXPECT_NEAR(P(1).y, 48.0 * 6, 2.0);
  // A key move hands control back to the keyboard.
  Hold(scan::kUp);
  Tick();
  EXPECT_FALSE(g.mission.players.mouse_walk);
  EXPECT_FALSE(g.input_mode.mouse_mode);
}

TEST_F(PlayerTest, MouseClickOnOwnCellLaysABombAndRightButtonDetonates) {
  Place(1, 5, 5);
  P(1).bomb_limit = 1;
  P(1).remote_stock = 1;
  g.state.mouse_x = 48 * 5 - 8 + 24;
  g.state.mouse_y = 48 * 5 - 12 + 24;
  FormMouseDown(g, 0);
  // The button must still be down when the tick runs, so the release comes after it.
  Tick();
  FormMouseUp(g, 0);
  ASSERT_TRUE(Cell(5, 5).has_bomb);
  EXPECT_TRUE(g.mission.bombs.slots[Cell(5, 5).bomb_slot].remote);
  // Laying the bomb as a remote one used up the single remote in stock.
  EXPECT_EQ(P(1).remote_stock, 0);
  Tick(300);
  EXPECT_TRUE(Cell(5, 5).has_bomb);  // remote: waits
  // Button 1 is the right one; it sets off the waiting bomb within one tick.
  FormMouseDown(g, 1);
  Tick();
  FormMouseUp(g, 1);
  EXPECT_FALSE(Cell(5, 5).has_bomb);
  EXPECT_GT(CountBlasts(g), 0);
}

TEST_F(PlayerTest, PlayerPathSearchLimitsAndKickableBombs) {
  // A corridor along row 6 from column 2.
  for (int c = 1; c <= 15; ++c) {
    Wall(c, 5);
    Wall(c, 7);
  }
  Place(1, 2, 6);
  // With a limit of 10, a path of 8 steps is found but one of 9 is not, so the reach ends short of
  // the limit itself.
  EXPECT_TRUE(FindPathPlayer(g, 2, 6, 10, 6, 10));  // 8 steps
  EXPECT_EQ(g.mission.path.path_length, 8);
  EXPECT_EQ(g.mission.path.first_direction, kFaceRight);
  EXPECT_FALSE(FindPathPlayer(g, 2, 6, 11, 6, 10));  // 9 steps
  EXPECT_FALSE(FindPathPlayer(g, 2, 6, 2, 6, 10));
  // A failed search also clears the earlier result, so the 8 steps found before must not linger.
  EXPECT_EQ(g.mission.path.path_length, 0);
  EXPECT_EQ(g.mission.path.first_direction, kNoDirection);
  EXPECT_FALSE(FindPathPlayer(g, 2, 6, 2, 5, 10));  // a wall is never reached
  // A solid bomb blocks unless player 1 can kick.
  LayBomb(g, 1, 1, 0xffffffff, 0, false, 5, 6);
  Cell(5, 6).solid = true;
  EXPECT_FALSE(FindPathPlayer(g, 2, 6, 8, 6, 10));
  P(1).can_push = true;
  EXPECT_TRUE(FindPathPlayer(g, 2, 6, 8, 6, 10));
}

TEST_F(PlayerTest, EqualPathsPreferTheBacktrackOrder) {
  Place(1, 4, 4);
  // Open floor: two steps to (5, 5); the backtrack leaves the target toward column - 1 first.
  ASSERT_TRUE(FindPathPlayer(g, 4, 4, 5, 5, 10));
  EXPECT_EQ(g.mission.path.path_length, 2);
  // The middle cell is (4, 5), directly left of the target, so the walk starts downward. The other
  // equally short way would pass through (5, 4) and start to the right.
  EXPECT_EQ(g.mission.path.path_columns[1], 4);
  EXPECT_EQ(g.mission.path.path_rows[1], 5);
  EXPECT_EQ(g.mission.path.first_direction, kFaceDown);
}

TEST_F(PlayerTest, BadBindingsAndStartsKeepTheGameRunning) {
  // Scan codes run from 0 to 255, so 999, -4 and 256 are out of range and must be stored as 0.
  g.keys.p1 = PlayerKeys{0, 999, -4, 256, 0, 0, 0};
  Wall(4, 4);
  Place(1, 4, 4);  // a start inside a wall
  EXPECT_TRUE(P(1).present);
  EXPECT_EQ(P(1).key_left, 0);
  EXPECT_EQ(P(1).key_right, 0);
  EXPECT_EQ(P(1).key_up, 0);
  EXPECT_EQ(P(1).key_down, 0);
  // Holds down each scan code at once; walled in, the player must still not move.
  for (int sc = 0; sc < 256; ++sc) Hold(sc);
  Tick(50);
  EXPECT_EQ(P(1).x, 48.0 * 4);
  EXPECT_EQ(P(1).y, 48.0 * 4);
  PlacePlayer(g, 2, 40, -3);  // outside the arena: refused
  EXPECT_FALSE(P(2).present);
  // Pointer positions beyond the window are clamped; clicks there are harmless.
  FormMouseMove(g, -100, 5000);
  EXPECT_EQ(g.state.mouse_x, 0);
  EXPECT_EQ(g.state.mouse_y, 600);
  FormMouseDown(g, 0);
  FormMouseDown(g, 1);
  // A button number that is neither left nor right.
  FormMouseDown(g, 7);
  Tick(20);
  FormMouseMove(g, 9000, -9000);
  FormMouseDown(g, 0);
  Tick(20);
  EXPECT_TRUE(P(1).present);
}

TEST(PlayerLook, PlayerTwoWearsItsOwnColours) {
  std::vector<RecordingBackend::Quad> quads;
  EngineDevice device{std::make_unique<RecordingBackend>()};
  NullPlatform platform;
  Game g{device, platform};
  device.Initialize();
  // The cast holds because the device was built with a RecordingBackend above. From here on the
  // drawn quads are collected in the local list.
  static_cast<RecordingBackend&>(device.backend()).quads = &quads;
  const std::vector<uint32_t> px(256 * 320, 0xffffffffu);
  for (SpriteImage* s :
       {&g.images.player_go_down, &g.images.player2_go_down, &g.images.player_go_left, &g.images.player2_go_left})
    device.UploadSprite(*s, 256, 320, px.data(), 48, 64, 256, 256, 5);
  Player& one = g.mission.players.p[1];
  Player& two = g.mission.players.p[2];
  one.present = two.present = true;
  one.x = 100;
  two.x = 300;
  for (const uint8_t facing : {kFaceDown, kFaceLeft}) {
    one.sprite = two.sprite = facing;
    // Without clearing, the second facing would find four quads instead of two.
    quads.clear();
    DrawPlayers(g);
    // An ASSERT, because the lines below index the list. Player 1 is drawn first, so quad 0 is
    // his.
    ASSERT_EQ(quads.size(), 2u);
    const bool down = facing == kFaceDown;
    EXPECT_EQ(quads[0].texture, (down ? g.images.player_go_down : g.images.player_go_left).texture);
    EXPECT_EQ(quads[1].texture, (down ? g.images.player2_go_down : g.images.player2_go_left).texture);
  }
}

TEST_F(PlayerTest, PlayerOnesDeathGetsABeatBeforeTheFailedPanel) {
  g.state.mode = GameMode::Survival;
  g.mission_load.current_map = "data\\maps\\survival\\s.map";
  g.state.map_file = g.mission_load.current_map;
  Place(1, 3, 3);
  // No spare life, so this hit is final.
  P(1).lives = 0;
  g.mission.counters.ElapsedSeconds = 7;
  g.mission.counters.MonsterPoints = 10;
  HurtPlayer(g, 1, 3);
  PlayerHit(g, 1);
  // The result is recorded at the fall; the panel waits.
  EXPECT_FALSE(P(1).present);
  EXPECT_FALSE(g.results.open);
  EXPECT_TRUE(g.results.failed);
  EXPECT_TRUE(PilotFallen(g));
  EXPECT_EQ(g.best_table[0].seconds, 7);
  // A trigger that would win the mission does nothing meanwhile.
  RunTrigger(g, "exit_to_menu", 1, -1);
  EXPECT_TRUE(g.results.failed);
  EXPECT_FALSE(g.results.open);
  // One tick short of the full beat the panel must still be closed; the single tick further down
  // opens it, which fixes the length exactly.
  Tick(kDeathBeatTicks - 1);
  EXPECT_FALSE(g.results.open);
  EXPECT_EQ(g.results.alpha, 0);
  EXPECT_EQ(g.mission.counters.ElapsedSeconds, 7);  // the clock stopped with the result
  Tick();
  EXPECT_TRUE(g.results.open);
  // The fallen state covers only the wait and ends when the panel opens.
  EXPECT_FALSE(PilotFallen(g));
  Tick(3);
  EXPECT_GT(g.results.alpha, 0);  // and it fades in
  EXPECT_TRUE(g.results.failed);
}
