/*
 * Advances the game by one logic tick and draws one frame, with IdlePass driving both from the
 * frame timer. A tick first does the work common to all screens, such as fades, input, console and
 * pause, then hands over to the step of the current screen; in a mission that is MissionTick,
 * which moves the world in a fixed order. A frame draws the current screen, then the panels, the
 * console and the fade on top. Both share the state held in Game. An exception that escapes either
 * one ends the pass and leads back to the main menu through HandleException.
 */
#include "app/frame_loop.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "app/replay.h"
#include "app/screenshot.h"
#include "bots/bot_pilot.h"
#include "editor/editor_screen.h"
#include "engine/gamepad.h"
#include "engine/scancodes.h"
#include "engine/screen_size.h"
#include "game/game.h"
#include "shell/palette.h"
#include "versus/versus_rules.h"

namespace {

// False when the tick ended early (behind the results panel or in a dialog).
bool MissionTick(Game& g) {
  GameState& s = g.state;
  InputModeState& im = g.input_mode;
  // Moves 5 a tick, so a full change from 0 to 255 takes 51 ticks. DrawMissionFrame fades the
  // mouse icon in with this value and the keys icon with 255 minus it, and the mission pointer
  // takes it as its own alpha.
  im.icon_alpha = im.mouse_mode ? std::min(255, im.icon_alpha + 5) : std::max(0, im.icon_alpha - 5);

  ResultsPanelStep(g);
  if (g.results.alpha > 96) return false;  // frozen behind the results panel
  const bool versus = s.mode == GameMode::Versus;
  if (versus && RoundIntroStep(g)) return true;  // the pilots wait for the round's intro
  if (versus && VersusHolds(g)) {
    VersusTick(g);  // the arena stands still between rounds
    ScoreboardTick(g);
    return true;
  }
  if (s.arrow_hint > 0) --s.arrow_hint;
  if (s.space_hint > 0) --s.space_hint;
  if (g.mission.dialog.open) {
    UpdateAmbientSounds(g);
    if (!BotAnswersDialog(g)) UpdateDialog(g);  // a bot reads on with the first answer
    return false;
  }
  MissionClockStep(g);
  UpdateCellRects(g);
  UpdateMines(g);
  UpdateScenery(g);
  UpdateDroppings(g);
  UpdateWorms(g);
  UpdateBombs(g);
  UpdateScriptZones(g);
  UpdateBots(g);  // a bot's hands reach its pilot like keys do
  // Fed before UpdatePlayers, like the bots, so that it can count in this same tick instead of the
  // next.
  if (versus) FeedRemoteSeats(g);
  UpdatePlayers(g);
  UpdateAmbientSounds(g);

  // The kinds move in this order, and a throw from one skips those after it until the next tick.
  // The crawler further down is updated outside this guard, so an exception from it travels up to
  // IdlePass.
  try {
    using K = MonsterKind;
    UpdateMonsterKind(g, K::Hunter);
    UpdateMonsterKind(g, K::Wanderer);
    UpdateMonsterKind(g, K::SalivaSpitter);  // with EmberSpitter
    UpdateMonsterKind(g, K::ShootingRobot);
    UpdateMonsterKind(g, K::MineLayer);
    UpdateMonsterKind(g, K::FireRayHunter);
    UpdateMonsterKind(g, K::Broodling);
    UpdateMonsterKind(g, K::ToughHunter);
    UpdateMonsterKind(g, K::BroodMother);
    UpdateMonsterKind(g, K::FlameCaster);
    UpdateMonsterKind(g, K::Bomber, 0);
    UpdateMonsterKind(g, K::Bomber, 1);
    UpdateMonsterKind(g, K::SpittingBoss);
    UpdateMonsterKind(g, K::RevivingGiant);
  } catch (const std::exception&) {
    // A monster fault costs that tick's monster step and nothing more.
  }

  if (s.freeze_timer > 0) --s.freeze_timer;
  // Only the alpha of the pulse colour changes, one step a tick: up to 246, down to 160, and up
  // again. One way takes 86 ticks.
  int pa = ColourAlpha(s.pulse_colour);
  if (s.pulse_rising) {
    ++pa;
    if (pa >= 246) s.pulse_rising = false;
  } else {
    --pa;
    if (pa <= 160) s.pulse_rising = true;
  }
  s.pulse_colour = WithAlpha(s.pulse_colour, pa);

  UpdateMonsterKind(g, MonsterKind::SegmentedCrawler);
  UpdateRayEffects(g);
  UpdateSpits(g);
  UpdateFlames(g);
  UpdateBlasts(g);
  if (g.mission.particles) g.mission.particles->UpdateParticles(g);
  UpdateTriggers(g);
  if (InventoryPanelOpen(g)) InventoryStep(g);
  CountUpStep(g);
  UpdateSpawners(g);
  if (versus) VersusTick(g);  // after everything that can take a pilot out this tick
  // Counted on every other tick only, so a title timer of 255 lasts about 510 ticks.
  if (s.tick_parity && s.title_timer > 0) --s.title_timer;
  return true;
}

}  // namespace

void AsphyreTimer1Process(Game& g) {
  GameState& s = g.state;
  ++g.ticks_run;
  // A running average that moves one hundredth of the way to the measured rate each tick: from 50
  // with a rate of 60 it goes to 50.1. The floor of 5 keeps code that reads it away from zero.
  s.smoothed_fps -= (s.smoothed_fps - g.timer.frame_rate()) / 100.0;
  if (s.smoothed_fps < 5) s.smoothed_fps = 5;

  // The award phase cannot be clicked away in its first 200 ticks. The button flag is dropped with
  // it, so the press that ended the phase is not taken for another one while it is still held.
  if (g.results.open && g.results.award_phase && g.results.open_ticks > 200 && s.left_down) {
    g.results.award_phase = false;
    s.left_down = false;
  }
  s.tick_parity = !s.tick_parity;
  s.cycle60 = (s.cycle60 + 1) % 60;
  // Slides down to 480 and back to 600 by one a tick. The mission frame draws the picture no
  // higher than 510, so it stands still there for the roughly 60 ticks the value spends below
  // that.
  if (s.rare_rising) {
    if (--s.rare_slide <= 480) s.rare_rising = false;
  } else if (s.rare_slide < 600) {
    ++s.rare_slide;
  }
  StepTransition(g);
  g.device.SetSmoothFiltering(true);
  s.now_ms = static_cast<int64_t>(g.platform.TickCountMs());
  // Polled once a tick, ahead of the console, the pause menu and the key checks below, so they all
  // see the same key state.
  g.input.PollInput();
  OnlineScoresStep(g);  // a finished request lands here, between ticks
  ConsoleStep(g);

  // The early returns from here on skip the reset of left_clicked at the end, so a click made
  // meanwhile stays pending until a tick runs through.
  if (g.console.visible) return;
  if (s.screen == GameScreen::Mission && EditorEscapeFromMission(g)) return;
  if (EscMenuTick(g)) return;
  if (g.input.WasKeyPressed(scan::kPause)) {
    s.paused = !s.paused;
    // A stored x of -1 means the mouse did not move during the pause. FormMouseMove stores clamped
    // positions, which are never negative, so the two cannot be confused.
    if (!s.paused && s.paused_mouse_x >= 0) {
      // The pointer catches up with where the player moved it meanwhile.
      s.mouse_x = s.paused_mouse_x;
      s.mouse_y = s.paused_mouse_y;
    }
    s.paused_mouse_x = s.paused_mouse_y = -1;
  }
  if (s.paused) return;
  if (g.input.WasKeyPressed(scan::kF2)) ConsoleRun(g, "restart");

  switch (s.screen) {
    case GameScreen::MainMenu:
      s.game_ending = false;
      if (g.input.WasKeyPressed(scan::kEscape)) {
        if (g.results.open)
          g.results.closing = true;
        else
          ConsoleRun(g, "quit");
      }
      // The menu below does nothing until the results panel has faded out completely, not merely
      // been told to close.
      ResultsPanelStep(g);
      if (g.results.alpha != 0) return;
      MedalPanelStep(g);
      // The keys press the menu's buttons where a click would: no panel, no fade.
      if (!g.results.open && !s.transition_active) MainMenuKeys(g);
      if (g.select_map) {
        g.select_map->Tick(g, g.main_menu.focus == MenuFocus::MapWindow);
        // Window events raise the wheel and double-click flags and nothing lowers them on its own.
        // Clearing them once the map window has had its tick makes one turn of the wheel count
        // once.
        s.wheel_up = s.wheel_down = false;
      }
      s.double_click = false;
      break;
    case GameScreen::Mission:
      // An early end keeps a pending click for the next tick.
      if (!MissionTick(g)) return;
      break;
    case GameScreen::Minigame1: Minigame1Step(g); break;
    case GameScreen::Minigame2: Minigame2Step(g); break;
    case GameScreen::Options: OptionsTick(g); break;
    case GameScreen::FinalScene: FinalSceneStep(g); break;
    case GameScreen::Credits: break;
    case GameScreen::Editor: EditorTick(g); break;
    case GameScreen::VersusSetup: VersusSetupTick(g); break;
  }
  s.left_clicked = false;
}

namespace {

void DrawMissionPointer(Game& g) {
  const GameState& s = g.state;
  const int ia = g.input_mode.icon_alpha;
  // Cells are 48 pixels wide and the grid starts at (-8, -12). A pointer at (100, 100) gives
  // column 108 / 48 = 2 and row 112 / 48 = 2, and the centre of that cell is (112, 108).
  const int c = (s.mouse_x + 8) / 48, r = (s.mouse_y + 12) / 48;
  if (!MapCellSolid(g, c, r)) {
    const float cx = static_cast<float>(48 * c - 8 + 24), cy = static_cast<float>(48 * r - 12 + 24);
    // Three circles one pixel apart make a soft ring whose middle is the strongest: at full icon
    // alpha they get 48, 96 and 48. The max keeps the alpha from going negative while the icon
    // fades.
    g.device.DrawCircle(cx, cy, 15, MakeColour(255, 0, 0, std::max(ia - 207, 0)), 4);
    g.device.DrawCircle(cx, cy, 16, MakeColour(255, 0, 0, std::max(ia - 159, 0)), 4);
    g.device.DrawCircle(cx, cy, 17, MakeColour(255, 0, 0, std::max(ia - 207, 0)), 4);
  }
  g.device.DrawSpriteColored(g.images.cursors, static_cast<float>(s.mouse_x), static_cast<float>(s.mouse_y), 0,
                             WithAlpha(0xffffffff, ia), 5);
}

// The key pictures say what player 1 has bound: the bomb cap carries the key's
// name, and the arrow caps are relabelled once walking leaves the arrow keys.
void DrawKeyHints(Game& g) {
  GameState& s = g.state;
  EngineDevice& d = g.device;
  const PlayerKeys& k = g.keys.p1;
  const bool pad = g.input.PadConnected(1);
  // Centres the text in a box, taking the text to be 14 pixels high. For the bomb cap, 33 high at
  // y 381, the text starts at 381 + 9 = 390.
  auto label = [&](const std::string& text, int x, int y, int w, int h, int alpha) {
    const float tx = static_cast<float>(x + (w - d.TextWidth(5, text)) / 2);
    d.TextOut(5, text, tx, static_cast<float>(y + (h - 14) / 2), WithAlpha(0xffffd98c, alpha), 5);
  };
  if (s.arrow_hint > 0) {
    // The timer doubles as the fade: the hint is fully opaque while more than 255 ticks remain,
    // then loses one step of alpha a tick.
    const int a = std::min(s.arrow_hint, 255);
    d.DrawSpriteColored(g.images.arrow_hint, 10, 330, 0, WithAlpha(0xffffffff, a), 5);
    const bool arrows =
        k.go_up == scan::kUp && k.go_left == scan::kLeft && k.go_down == scan::kDown && k.go_right == scan::kRight;
    // With a pad connected the arrow picture stays as drawn, since the names of keys would not
    // help there.
    if (!pad && !arrows) {
      struct Cap {
        int x, y, scan;
      };
      // Offsets inside the hint picture, whose corner is at (10, 330). For each cap a plate first
      // covers the printed arrow, for the upper one from x 60 to 88, and the key's name goes on
      // top.
      const Cap caps[] = {{45, 1, k.go_up}, {2, 43, k.go_left}, {45, 43, k.go_down}, {88, 43, k.go_right}};
      for (const Cap& c : caps) {
        d.FillRect({10 + c.x + 5, 330 + c.y + 4, 10 + c.x + 33, 330 + c.y + 30}, WithAlpha(0x3c3c40, a), 5);
        label(KeyName(c.scan), 10 + c.x, 330 + c.y, 38, 34, a);
      }
    }
  }
  if (s.space_hint > 0) {
    const int a = std::min(s.space_hint, 255);
    d.DrawSpriteColored(g.images.space_hint, 10, 380, 0, WithAlpha(0xffffffff, a), 5);
    label(pad ? PadButtonLabel(g.keys.pads[0].push_bomb) : KeyName(k.push_bomb), 12, 381, 196, 33, a);
  }
}

void DrawParticleKinds(Game& g, DrawSlot slot) {
  if (g.mission.particles) g.mission.particles->DrawInSlot(g, slot);
}

// What lies on the floor under the walls, in three groups: the arena layer
// draws the static parts between them.
void DrawFloorThings(Game& g) {
  DrawParticleKinds(g, DrawSlot::Stains);
  DrawDroppings(g);
  DrawParticleKinds(g, DrawSlot::Corpses);
  DrawWorms(g);
  DrawParticleKinds(g, DrawSlot::Traps);
}
void DrawLowDebris(Game& g) {
  DrawParticleKinds(g, DrawSlot::Debris);
  DrawMines(g);
}
void DrawUnderWalls(Game& g) {
  if (g.settings.gfx_shadows) {
    g.mission.shadow_switch = true;
    if (g.mission.particles) g.mission.particles->DrawShadows(g);
  }
  DrawParticleKinds(g, DrawSlot::UnderWalls);
}

// Past this many cells with floor things redrawn, drawing the arena whole costs less.
constexpr int kMaxRedrawnCells = kMapColumns * kMapRows * 3 / 5;

// The arena up to its walls from the cached layer: the walls picture, then in
// the cells the floor things touch the ground put back and every layer above
// it drawn again in its order, clipped to those cells. False when there is no
// layer or too much moves; the caller then draws the arena whole.
bool DrawArenaFromLayer(Game& g) {
  if (!PrepareArenaLayer(g)) return false;
  EngineDevice& d = g.device;
  EngineDevice::TouchGrid& grid = g.arena_layer.touched;
  grid.origin_x = CellScreenX(0);
  grid.origin_y = CellScreenY(0);
  grid.cell = kCellSize;
  grid.columns = kMapColumns;
  grid.rows = kMapRows;
  // One mark per cell, stored column by column: cell (c, r) is at c * kMapRows + r, and the loop
  // below must read it back the same way.
  grid.marks.assign(static_cast<size_t>(kMapColumns * kMapRows), 0);
  // The counting pass runs DrawUnderWalls, which can raise this flag. It is put back so that the
  // drawing proper starts from the same state.
  const bool shadow_switch = g.mission.shadow_switch;
  // First pass over the floor things, to mark the cells they touch; the same three calls run again
  // below for the picture. Both passes must draw the same things in the same places, or something
  // would show over a wall that is not redrawn.
  d.BeginTouchCount(&grid);
  DrawFloorThings(g);
  DrawLowDebris(g);
  DrawUnderWalls(g);
  d.EndTouchCount();
  g.mission.shadow_switch = shadow_switch;
  struct CellAt {
    int c, r;
  };
  std::vector<CellAt> cells;
  for (int c = 0; c < kMapColumns; ++c)
    for (int r = 0; r < kMapRows; ++r)
      if (grid.marks[static_cast<size_t>(c * kMapRows + r)] != 0) cells.push_back({c, r});
  // The last way out, and it has to stay ahead of the first real draw, as the caller starts again
  // from the background. With 100 cells the limit would be 60, so 61 touched cells mean a whole
  // redraw.
  if (static_cast<int>(cells.size()) > kMaxRedrawnCells) return false;
  // Asked once for the map, so that one without scenery on this layer is spared a round over the
  // cells.
  const bool wall_scenery = std::any_of(g.mission.map.scenery.begin(), g.mission.map.scenery.end(),
                                        [](const SceneryItem& it) { return it.layer == kWallSceneryLayer; });
  // The clip is reset after each round because the floor things drawn between rounds must not be
  // cut to the last cell.
  auto each_cell = [&](void (*draw)(Game&, int, int)) {
    for (const CellAt& at : cells) draw(g, at.c, at.r);
    d.ResetClipRect();
  };
  d.DrawSprite(g.arena_layer.walls, 0, 0, 0, 0);
  // The order from here matches the one in DrawMissionFrame: ground, floor things, wall scenery,
  // debris, wall shadows, things under the walls, walls. A change there has to be made here too,
  // or the picture would differ between frames that use the layer and frames that do not.
  each_cell(DrawCellGround);
  DrawFloorThings(g);
  if (wall_scenery) each_cell(DrawCellWallScenery);
  DrawLowDebris(g);
  if (g.settings.gfx_shadows) each_cell(DrawCellWallShadows);
  DrawUnderWalls(g);
  each_cell(DrawCellWall);
  return true;
}

// Paints the mission from the floor up in ten layers. Within a layer the scenery comes first and
// the moving things of that layer after it, so a later call covers an earlier one.
void DrawMissionFrame(Game& g) {
  GameState& s = g.state;
  EngineDevice& d = g.device;
  const bool versus = s.mode == GameMode::Versus;
  const bool from_layer = DrawArenaFromLayer(g);
  if (!from_layer) DrawMapBackground(g);
  // When the cached layer served, everything up to and including the walls is on the screen
  // already, and the loop starts just above the wall scenery.
  for (int layer = from_layer ? kWallSceneryLayer + 1 : 0; layer < 10; ++layer) {
    DrawSceneryLayer(g, layer);
    switch (layer) {
      case 3: DrawFloorThings(g); break;
      case 4:
        DrawLowDebris(g);
        if (g.settings.gfx_shadows) {
          DrawWallShadows(g);
          DrawDestWallShadows(g);
        }
        DrawUnderWalls(g);
        DrawWalls(g);
        break;
      case 5: {
        using K = MonsterKind;
        DrawParticleKinds(g, DrawSlot::Smoke);
        DrawFloorItems(g);
        DrawDestWalls(g);
        // DrawUnderWalls may have raised this for the shadow pass; it has to be down again before
        // the objects themselves are drawn.
        g.mission.shadow_switch = false;
        DrawParticleKinds(g, DrawSlot::FloorObjects);
        DrawBombs(g);
        DrawParticleKinds(g, DrawSlot::Kicked);
        // The order decides who covers whom: the players come after the monsters, and rays, spits,
        // flames and blasts after the players. The two calls for Bomber stand on different sides
        // of the AmongMonsters slot, so 0 ends up above those particles and 1 below.
        for (K k : {K::Wanderer, K::Hunter, K::SalivaSpitter, K::FlameCaster, K::Broodling}) DrawMonsterKind(g, k);
        DrawMonsterKind(g, K::Bomber, 1);
        for (K k : {K::BroodMother, K::SegmentedCrawler, K::ShootingRobot, K::MineLayer, K::FireRayHunter,
                    K::ToughHunter, K::SpittingBoss})
          DrawMonsterKind(g, k);
        DrawParticleKinds(g, DrawSlot::AmongMonsters);
        DrawMonsterKind(g, K::Bomber, 0);
        DrawMonsterKind(g, K::RevivingGiant);
        DrawPlayers(g);
        DrawRayEffects(g);
        DrawParticleKinds(g, DrawSlot::Drops);
        DrawSpits(g);
        DrawFlames(g);
        DrawBlasts(g);
        break;
      }
      case 7: {
        DrawParticleKinds(g, DrawSlot::Sky);
        DrawNameLabels(g, MonsterKind::Wanderer);
        DrawNameLabels(g, MonsterKind::Broodling);
        DrawNameLabels(g, MonsterKind::MineLayer);
        DrawParticleKinds(g, DrawSlot::AboveLabels);
        if (versus) {
          // Plates on the outer wall and the round's clock; no score, lives or key pictures.
          DrawVersusHud(g);
          break;
        }
        DrawStatus(g);
        if (InventoryPanelOpen(g)) DrawInventoryPanel(g);
        d.DrawSprite(g.images.rare, 320, static_cast<float>(std::max(s.rare_slide, 510)), 0, 4);
        DrawParticleKinds(g, DrawSlot::Popups);
        DrawScoreDisplay(g);
        DrawParticleKinds(g, DrawSlot::Marks);
        if (g.online.connecting) {
          d.DrawSprite(g.images.connect, 310, 55, 0, 0);
          d.TextOutOutlined(3, "Connecting...", 335, 50, 0xff20ff9f, 0);
        }
        {
          // On its own dark plate, so the clock reads apart from the wall blocks under it.
          const std::string clock = FormatClock(ElapsedSeconds(g));
          // At least 48 wide, so the plate does not shrink under a short text. At that width it
          // runs from x 360 to 426, with the text starting at 368.
          const int w = std::max(d.TextWidth(3, clock), 48);
          d.DrawBox({392 - w / 2 - 8, 5, 392 + w / 2 + 10, 29}, palette::kTextPlate, palette::kTextPlateBorder, 4);
          d.TextOutGradient(3, clock, static_cast<float>(392 - w / 2), 8, palette::kHudTop, palette::kHudBottom, 15, 4);
        }
        DrawKeyHints(g);
        break;
      }
      default: break;
    }
  }
  if (s.mode != GameMode::Training && !versus) {
    const int ia = g.input_mode.icon_alpha;
    if (g.input_mode.mouse_mode)
      d.DrawSpriteColored(g.images.ico_mouse, 15, 545, 0, WithAlpha(0xffffffff, ia), 5);
    else
      d.DrawSpriteColored(g.images.ico_keys, 10, 555, 0, WithAlpha(0xffffffff, 255 - ia), 5);
  }
  if (g.mission.dialog.open) {
    DrawDialog(g);
    d.DrawSprite(g.images.cursors, static_cast<float>(s.mouse_x), static_cast<float>(s.mouse_y), 0, 4);
  } else if (!versus) {
    DrawMissionPointer(g);
  } else if (g.versus.phase == VersusPhase::MatchOver) {
    DrawCursor(g);  // for the scoreboard's buttons; in play the pointer steers nobody
  }
  if (s.title_timer > 0 && !versus) {
    const Font* f3 = d.GetFont(3);
    // Half the width of an M stands in for the average letter, with 8 as the fallback when the
    // font is missing. A title of 10 letters at 12 pixels starts at 330 - 60 = 270.
    const int char_w = f3 != nullptr ? std::max(1, d.TextWidth(3, "M") / 2) : 8;
    const int a = std::min(s.title_timer, 255);
    const float x = static_cast<float>(330 - static_cast<int>(g.mission.map.title.size()) * char_w / 2);
    // A dark band and a shadow keep the title readable on ice and sand.
    d.FillRect({0, 262, kScreenWidth, 296}, WithAlpha(0, a * 2 / 3), 4);
    d.TextOut(3, g.mission.map.title, x + 2, 272, WithAlpha(0, a), 4);
    d.TextOutGradient(3, g.mission.map.title, x, 270, WithAlpha(0x20ff20, a), WithAlpha(0xf0a0f0, a), 15, 4);
  }
}

}  // namespace

void AsphyreTimer1Render(Game& g) {
  GameState& s = g.state;
  EngineDevice& d = g.device;
  ++g.frames_drawn;
  const Rect all{0, 0, kScreenWidth, kScreenHeight};
  // The options and credits screens sit on the menu picture under the fade's overlay.
  auto draw_menu_backdrop = [&] {
    // The scene is begun in here, so the cases that use this backdrop do not begin one themselves.
    d.BeginScene();
    d.DrawSprite(g.images.menu_background, 0, 0, 0, 0);
    d.FillRectGradient(all, s.overlay_colour, s.overlay_colour, s.overlay_colour, s.overlay_colour, 4);
  };
  switch (s.screen) {
    case GameScreen::MainMenu:
      d.BeginScene();
      DrawMainMenu(g);
      break;
    case GameScreen::Mission:
      d.BeginScene();
      d.Clear(0xff000000);
      DrawMissionFrame(g);
      break;
    case GameScreen::Minigame1:
      d.Clear(0xff000000);
      d.BeginScene();
      DrawMinigame1(g);
      break;
    case GameScreen::Minigame2:
      d.BeginScene();
      DrawMinigame2(g);
      break;
    case GameScreen::Options:
      draw_menu_backdrop();
      DrawBackButton(g);
      DrawOptionsScreen(g);
      DrawCursor(g);
      break;
    case GameScreen::Credits:
      draw_menu_backdrop();
      DrawCredits(g);
      break;
    case GameScreen::VersusSetup:
      draw_menu_backdrop();
      DrawVersusSetup(g);
      break;
    case GameScreen::FinalScene:
      d.Clear(0xffffffff);
      d.BeginScene();
      DrawFinalScene(g);
      break;
    case GameScreen::Editor:
      d.BeginScene();
      DrawEditor(g);
      break;
  }
  // From here on the same things are drawn over every screen, each above the one before. The
  // overlay colour comes after all of them, so a fade covers panels and console as well.
  DrawPausedCaption(g);
  DrawTavikPicture(g);
  DrawResultsPanel(g);
  if (g.results.open) DrawParticleKinds(g, DrawSlot::ResultsPanel);
  DrawEscMenu(g);
  DrawNote(g);
  if (g.console.visible) ConsoleDraw(g);
  d.DrawSprite(g.images.console_tab, 0, static_cast<float>(g.console.height), 0, 4);
  d.FillRectGradient(all, s.overlay_colour, s.overlay_colour, s.overlay_colour, s.overlay_colour, 4);
  // Drawn after the overlay, so the text stays readable when the fade has covered the rest. It
  // appears only for targets that load something, and not when leaving the options, credits or
  // versus setup screens.
  if (s.loading_frame) {
    const TransitionTarget t = s.transition_target;
    const bool loads = t == TransitionTarget::ToMission || t == TransitionTarget::ToMinigame1 ||
                       t == TransitionTarget::ToMinigame2 || t == TransitionTarget::ToFinalScene;
    if (loads && s.screen != GameScreen::Options && s.screen != GameScreen::Credits &&
        s.screen != GameScreen::VersusSetup)
      d.TextOut(0, "Loading. Please wait...", 10, 10, 0xff00ff00, 0);
  }
  d.EndScene();
  d.Present();
  // Set only after a menu frame has been presented with no fade running, so a menu that is still
  // fading in does not count.
  if (s.screen == GameScreen::MainMenu && !s.transition_active) g.first_menu_frame = true;
}

// Besides reporting, this cancels a running fade and clears its overlay. Otherwise the transition
// could go on to its old target, or leave the menu covered.
void HandleException(Game& g, const std::string& message) {
  ConsoleError(g, message, true);
  OpenConsole(g);
  g.state.transition_active = false;
  g.state.fading_in = false;
  g.state.overlay_colour = 0;
  g.state.screen = GameScreen::MainMenu;
}

int IdlePass(Game& g, int64_t now_us) {
  // The timer is advanced even while the game is inactive; the ticks it reports are then dropped.
  const int ticks = g.timer.Advance(now_us);
  if (!g.active) return 0;
  // One guard spans the frame and the whole backlog: a throw while drawing skips all ticks of this
  // pass, and a throw in the second of four ticks drops the last two. The replay is abandoned
  // before HandleException changes the screen.
  try {
    if (g.timer.rendering) {
      AsphyreTimer1Render(g);
      ReplayFrameDrawn(g);
    }
    if (g.timer.processing)
      for (int i = 0; i < ticks; ++i) {
        AsphyreTimer1Process(g);
        ReplayTickDone(g);
      }
  } catch (const std::exception& e) {
    ReplayAbandon(g, e.what());
    HandleException(g, e.what());
  }
  return g.timer.processing ? ticks : 0;
}
