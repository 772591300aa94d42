/*
 * Runs the program's main loop. IdlePass asks the timer how many ticks are due, draws one frame
 * and then runs those ticks. A tick first advances the screen fade, then polls input, and steps
 * the current screen unless the console, the escape menu or pause stops it. A change of screen
 * goes through RequestTransition: StepTransition darkens the overlay and, once it is full, calls
 * SwitchScreen, which frees and loads resources, sets the new screen and starts the fade-in.
 * Transition flags, overlay colour and screen in GameState tie these steps together, and a mission
 * that cannot start or an exception resets them and lands in the main menu with the console open.
 */
#include "shell/core.h"

#include <algorithm>
#include <exception>

#include "engine/scancodes.h"
#include "shell/game.h"

// The switch has no default label, so a compiler that warns about unhandled enumerators can point
// out a new screen without a name. The return below it only serves values outside the enum.
const char* GameScreenName(GameScreen s) {
  switch (s) {
    case GameScreen::MainMenu: return "MainMenu";
    case GameScreen::Mission: return "Mission";
    case GameScreen::Minigame1: return "Minigame1";
    case GameScreen::Minigame2: return "Minigame2";
    case GameScreen::Options: return "Options";
    case GameScreen::Credits: return "Credits";
    case GameScreen::FinalScene: return "FinalScene";
  }
  return "Unknown";
}

// Maps a fade's target to the screen it ends on; a value outside the enum falls back to the main
// menu.
GameScreen ScreenForTarget(TransitionTarget t) {
  switch (t) {
    case TransitionTarget::ToMainMenu: return GameScreen::MainMenu;
    case TransitionTarget::ToMission: return GameScreen::Mission;
    case TransitionTarget::ToMinigame1: return GameScreen::Minigame1;
    case TransitionTarget::ToOptions: return GameScreen::Options;
    case TransitionTarget::ToMinigame2: return GameScreen::Minigame2;
    case TransitionTarget::ToCredits: return GameScreen::Credits;
    case TransitionTarget::ToFinalScene: return GameScreen::FinalScene;
  }
  return GameScreen::MainMenu;
}

// Drops every pending press, click and wheel step, so that input meant for the old screen does not
// act on the new one.
void ClearMouseButtons(Game& g) {
  GameState& s = g.state;
  s.middle_down = s.double_click = s.left_down = s.left_clicked = s.right_down = s.wheel_down = s.wheel_up = false;
}

// Only records the wish and starts the fade-out; the screen changes later, from StepTransition.
// While a transition runs, its fade-in included, further requests are dropped, so the first target
// wins. The overlay must start at 0, because StepTransition waits for its alpha to hit exactly 252
// in steps of 12.
void RequestTransition(Game& g, TransitionTarget target) {
  GameState& s = g.state;
  if (s.transition_active) return;
  s.transition_active = true;
  s.fading_in = false;
  s.overlay_colour = 0;
  s.transition_target = target;
  g.results.closing = true;
}

// The system images load after the frees because the groups share slots such as the medal icons
// and connect: freeing the mission group empties them and this load fills them again. Clearing the
// arsenal and the score means nothing carries over into the next mission.
void UnloadMission(Game& g) {
  FreeMinigame1Images(g);
  FreeMinigame2Images(g);
  FreeMissionImages(g);
  ClearMap(g);
  ClearArsenal(g);
  ResetScore(g);
  LoadSystemImages(g);
  g.state.previous_mode = GameMode::NoMap;
  g.state.mode = GameMode::NoMap;
  OpenResultsPanel(g, false, false, {});
}

namespace {

// Replacing the pointer destroys the old engine, so effects of the previous game do not run on in
// the new one. The pointer is tested for null where the engine is stepped or drawn.
void NewParticleEngine(Game& g) { g.particles = std::make_unique<CParticleEngine>(); }

// A mission that cannot start: straight back to the menu, no fade-in, with the
// console open on the reason.
void AbandonMission(Game& g) {
  // Must be cleared before UnloadMission below, since freeing the mission images is skipped during
  // a restart of the same map.
  g.state.restart_same_map = false;
  g.state.start_as_from_menu = false;
  OpenConsole(g);
  // Ending the transition here also tells SwitchScreen that the mission did not start; it tests
  // this flag after EnterMission and leaves without a fade-in.
  g.state.transition_active = false;
  g.state.fading_in = false;
  g.state.overlay_colour = 0;
  g.state.screen = GameScreen::MainMenu;
  UnloadMission(g);
}

// The ToMission branch of the switch. False when the mission could not start.
void EnterMission(Game& g, GameScreen leaving) {
  GameState& s = g.state;
  // Taken into a local and cleared at once, so the request counts for one entry only, whichever
  // way this function returns.
  const bool as_from_menu = s.start_as_from_menu;
  s.start_as_from_menu = false;
  if (leaving == GameScreen::MainMenu) ToggleMenuMusic(g);
  // Coming from the options, the credits or the final scene, only the screen changes: the map is
  // not read again and the particle engine stays.
  if (leaving != GameScreen::MainMenu && leaving != GameScreen::Mission && leaving != GameScreen::Minigame1 &&
      leaving != GameScreen::Minigame2) {
    s.screen = GameScreen::Mission;
    return;
  }
  // A mission started from within a mission normally keeps the players' values; this request wants
  // a fresh start, so everything is unloaded first, as it would be on the way through the menu.
  if (as_from_menu && leaving == GameScreen::Mission) UnloadMission(g);
  ReadKeyBindings(g.Path(kKeyBindingsPath), g.keys);
  NewParticleEngine(g);
  if (s.map_file.empty() || !FileExists(g.Path(s.map_file))) {
    ConsoleError(g, "Could't load map " + s.map_file, true);
    AbandonMission(g);
    return;
  }
  s.screen = GameScreen::Mission;
  // The reader's map clear takes the players off the arena; their values stay
  // for the carry-over into the next story mission.
  if (!ReadMapFile(g, s.map_file)) {
    // A refused map (damaged, or a story mission still locked) leaves an empty
    // arena: back to the menu, with the reason in the console.
    AbandonMission(g);
    return;
  }
  LoadMissionImages(g);  // skipped on a restart, which keeps the mission's images
  // Cleared only after LoadMissionImages, which reads it. Left set, it would make the next,
  // different map skip its images too.
  s.restart_same_map = false;
  ClearMouseButtons(g);
  StartAmbientSounds(g);
  // Survival maps get no theme from here; of the others, the map titled "Oasis" has its own.
  if (s.mode != GameMode::Survival) {
    if (g.map.title == "Oasis")
      PlayFirstTheme(g);
    else
      PlayMissionTheme(g);
  }
  OpenResultsPanel(g, false, false, {});
  CreateRayEffectList(g);
}

// The menu music pauses when a minigame starts from the menu; the minigame is
// (re)started only when coming from the screens that may start it.
void EnterMinigame(Game& g, GameScreen leaving, bool starts, void (*load)(Game&), void (*start)(Game&)) {
  // The call toggles, so it must stay paired: once when the menu gives way to a mission or
  // minigame, once in SwitchScreen when a game screen returns to the menu. Options and credits do
  // not touch it.
  if (leaving == GameScreen::MainMenu) ToggleMenuMusic(g);
  if (!starts) return;
  NewParticleEngine(g);
  load(g);
  start(g);
  ClearMouseButtons(g);
}

// Runs within one tick, at the darkest point of the fade. The screen being left is saved first,
// because the branches below overwrite the current screen yet still choose by where the player
// came from.
void SwitchScreen(Game& g) {
  GameState& s = g.state;
  const GameScreen leaving = s.screen;
  s.leaving_screen = leaving;
  ResetMissionCounters(g);
  // A newly chosen difficulty takes effect here, at the change of screen, and not in the middle of
  // a game.
  s.difficulty = s.chosen_difficulty;
  // Draws one black frame by hand before the slow work, as no other frame can appear until this
  // function returns. The current screen is still the old one at this point, and the loading flag
  // makes the renderer add its message.
  s.overlay_colour = 0xff000000;
  s.loading_frame = true;
  AsphyreTimer1Render(g);
  s.loading_frame = false;
  // Closed before the branches run, so that a console opened by AbandonMission stays open with its
  // reason.
  CloseConsole(g);
  FreeMinigame1Images(g);
  FreeMissionImages(g);

  const bool from_game = leaving == GameScreen::Mission || leaving == GameScreen::Minigame1 ||
                         leaving == GameScreen::Minigame2 || leaving == GameScreen::FinalScene;
  switch (s.transition_target) {
    case TransitionTarget::ToMainMenu:
      if (g.select_map) g.select_map->RefreshLists(g);
      if (leaving == GameScreen::Options || leaving == GameScreen::Credits) {
        // Bindings changed on the options screen are saved on the way back to the menu;
        // EnterMission reads them from the same file.
        WriteKeyBindings(g.Path(kKeyBindingsPath), g.keys);
        ClearMouseButtons(g);
      }
      if (leaving != GameScreen::MainMenu) UnloadMission(g);
      if (from_game) ToggleMenuMusic(g);
      s.screen = GameScreen::MainMenu;
      break;
    case TransitionTarget::ToMission:
      EnterMission(g, leaving);
      if (!s.transition_active) return;  // the map was missing or refused: no fade-in
      break;
    case TransitionTarget::ToMinigame1:
      EnterMinigame(g, leaving, leaving == GameScreen::MainMenu || leaving == GameScreen::Minigame1,
                    LoadMinigame1Images, StartMinigame1);
      s.screen = GameScreen::Minigame1;
      break;
    case TransitionTarget::ToOptions:
      if (leaving == GameScreen::MainMenu) ClearMouseButtons(g);
      s.screen = GameScreen::Options;
      break;
    case TransitionTarget::ToMinigame2:
      EnterMinigame(g, leaving,
                    leaving == GameScreen::MainMenu || leaving == GameScreen::Minigame2 ||
                        leaving == GameScreen::Mission,
                    LoadMinigame2Images, StartMinigame2);
      s.screen = GameScreen::Minigame2;
      break;
    case TransitionTarget::ToCredits:
      if (leaving == GameScreen::MainMenu) ClearMouseButtons(g);
      s.screen = GameScreen::Credits;
      break;
    case TransitionTarget::ToFinalScene:
      StartFinalScene(g);
      s.screen = GameScreen::FinalScene;
      break;
  }
  s.fading_in = true;
  s.transition_active = true;
  // The fade-in starts from 252 and falls by 12 a tick: 252, 240 and so on to 0, which takes 21
  // ticks.
  s.overlay_colour = WithAlpha(s.overlay_colour, 252);
}

}  // namespace

// The fade-out climbs 12, 24 and so on, reaching 252 on the 21st tick, where the switch happens
// once. The test is for equality, so a different step or start value must still land on 252.
// During the ending the fade-in falls by 1 instead of 12 and lasts 252 ticks.
void StepTransition(Game& g) {
  GameState& s = g.state;
  if (!s.transition_active) return;
  int alpha = ColourAlpha(s.overlay_colour);
  if (s.fading_in) {
    alpha -= s.game_ending ? 1 : 12;
    if (alpha <= 0) {
      alpha = 0;
      s.transition_active = false;
    }
    s.overlay_colour = WithAlpha(s.overlay_colour, alpha);
    return;
  }
  alpha += 12;
  s.overlay_colour = WithAlpha(s.overlay_colour, alpha);
  if (alpha != 252) return;
  SwitchScreen(g);
}

namespace {

// False when the tick ended early (behind the results panel or in a dialog).
bool MissionTick(Game& g) {
  GameState& s = g.state;
  InputModeState& im = g.input_mode;
  // Moves by 5 a tick and stays within 0 to 255, so a full change between mouse and keyboard
  // display takes 51 ticks. It runs before the early returns and therefore goes on behind the
  // panel or a dialog.
  im.icon_alpha = im.mouse_mode ? std::min(255, im.icon_alpha + 5) : std::max(0, im.icon_alpha - 5);

  ResultsPanelStep(g);
  if (g.results.alpha > 96) return false;  // frozen behind the results panel
  if (s.arrow_hint > 0) --s.arrow_hint;
  if (s.space_hint > 0) --s.space_hint;
  // An open dialog halts the clock, players, monsters and bombs; only the ambient sounds and the
  // dialog itself go on.
  if (g.dialog.open) {
    UpdateAmbientSounds(g);
    UpdateDialog(g);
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
  UpdatePlayers(g);
  UpdateAmbientSounds(g);

  // The kinds share one try block, so a throw also skips the kinds listed after the failing one
  // until the next tick.
  try {
    using K = MonsterKind;
    UpdateMonsterKind(g, K::Enemy5);
    UpdateMonsterKind(g, K::Enemy1);
    UpdateMonsterKind(g, K::Enemy3);  // with Enemy8
    UpdateMonsterKind(g, K::Enemy2);
    UpdateMonsterKind(g, K::Enemy10);
    UpdateMonsterKind(g, K::Enemy4);
    UpdateMonsterKind(g, K::Enemy6);
    UpdateMonsterKind(g, K::Enemy7);
    UpdateMonsterKind(g, K::Enemy9);
    UpdateMonsterKind(g, K::Enemy11);
    UpdateMonsterKind(g, K::Enemy13, 0);
    UpdateMonsterKind(g, K::Enemy13, 1);
    UpdateMonsterKind(g, K::Enemy15);
    UpdateMonsterKind(g, K::Enemy16);
  } catch (const std::exception&) {
    // A monster fault costs that tick's monster step and nothing more.
  }

  if (s.freeze_timer > 0) --s.freeze_timer;
  // The alpha swings between 160 and 246, one step a tick: 86 ticks up and 86 down. The direction
  // flag flips at each end.
  int pa = ColourAlpha(s.pulse_colour);
  if (s.pulse_rising) {
    ++pa;
    if (pa >= 246) s.pulse_rising = false;
  } else {
    --pa;
    if (pa <= 160) s.pulse_rising = true;
  }
  s.pulse_colour = WithAlpha(s.pulse_colour, pa);

  // Steps outside the try block above, so an exception from this kind is not swallowed here but
  // travels up to IdlePass.
  UpdateMonsterKind(g, MonsterKind::Enemy12);
  UpdateRayEffects(g);
  UpdateSpits(g);
  UpdateFlames(g);
  UpdateBlasts(g);
  if (g.particles) g.particles->UpdateParticles(g);
  UpdateTriggers(g);
  if (InventoryPanelOpen(g)) InventoryStep(g);
  CountUpStep(g);
  UpdateSpawners(g);
  // Counts down on every second tick, as the parity flips each tick. The title is drawn with this
  // value capped at 255 as its alpha, so its fade takes the last 510 mission ticks.
  if (s.tick_parity && s.title_timer > 0) --s.title_timer;
  return true;
}

}  // namespace

void AsphyreTimer1Process(Game& g) {
  GameState& s = g.state;
  ++g.ticks_run;
  // Closes a hundredth of the gap each tick: at 60 with a measured rate of 100 it becomes 60.4.
  // The next line keeps it from going below 5.
  s.smoothed_fps -= (s.smoothed_fps - g.timer.frame_rate()) / 100.0;
  if (s.smoothed_fps < 5) s.smoothed_fps = 5;

  // A press ends the award phase only after more than 200 ticks, and is then used up so that it
  // does nothing else.
  if (g.results.open && g.results.award_phase && g.results.open_ticks > 200 && s.left_down) {
    g.results.award_phase = false;
    s.left_down = false;
  }
  s.tick_parity = !s.tick_parity;
  s.cycle60 = (s.cycle60 + 1) % 60;
  // The value falls to 480 and then returns to 600. The mission frame draws the picture no higher
  // than 510, so it rests there while the value goes from 510 to 480 and back, about 60 ticks.
  if (s.rare_rising) {
    if (--s.rare_slide <= 480) s.rare_rising = false;
  } else if (s.rare_slide < 600) {
    ++s.rare_slide;
  }
  // Comes before the console, escape menu and pause checks, so a fade finishes even while the game
  // stands still. It may change the screen, and the switch below then already steps the new one.
  StepTransition(g);
  g.device.SetSmoothFiltering(true);
  s.now_ms = static_cast<int64_t>(g.platform.TickCountMs());
  g.input.PollInput();
  ConsoleStep(g);

  if (g.console.visible) return;
  if (EscMenuTick(g)) return;
  if (g.input.WasKeyPressed(scan::kPause)) s.paused = !s.paused;
  if (s.paused) return;
  if (g.input.WasKeyPressed(scan::kF2)) ConsoleRun(g, "restart");

  switch (s.screen) {
    case GameScreen::MainMenu:
      // Restores the normal fade speed as soon as the menu gets its first full tick.
      s.game_ending = false;
      // Escape closes an open results panel first; with none open it quits.
      if (g.input.WasKeyPressed(scan::kEscape)) {
        if (g.results.open)
          g.results.closing = true;
        else
          ConsoleRun(g, "quit");
      }
      ResultsPanelStep(g);
      if (g.results.alpha != 0) return;
      MedalPanelStep(g);
      if (g.select_map) {
        g.select_map->Tick(g);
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
  }
  // Reached only when the screen had its full step. Ticks that returned earlier, for example while
  // paused, leave the click pending.
  s.left_clicked = false;
}

namespace {

// Marks the map cell under the mouse, unless it is solid, and draws the cursor. Everything fades
// with the input icon's alpha, so it is gone in keyboard mode.
void DrawMissionPointer(Game& g) {
  const GameState& s = g.state;
  const int ia = g.input_mode.icon_alpha;
  // Cells are 48 pixels wide and the grid starts at -8, -12. A mouse at 100, 100 gives column 108
  // / 48 = 2 and row 112 / 48 = 2, whose centre is 112, 108.
  const int c = (s.mouse_x + 8) / 48, r = (s.mouse_y + 12) / 48;
  if (!MapCellSolid(g, c, r)) {
    const float cx = static_cast<float>(48 * c - 8 + 24), cy = static_cast<float>(48 * r - 12 + 24);
    // Three neighbouring rings make one soft line: at full icon alpha the outer two get 48 and the
    // middle one 96. They vanish well before the cursor does.
    g.device.DrawCircle(cx, cy, 15, MakeColour(255, 0, 0, std::max(ia - 207, 0)), 4);
    g.device.DrawCircle(cx, cy, 16, MakeColour(255, 0, 0, std::max(ia - 159, 0)), 4);
    g.device.DrawCircle(cx, cy, 17, MakeColour(255, 0, 0, std::max(ia - 207, 0)), 4);
  }
  g.device.DrawSpriteColored(g.images.cursors, static_cast<float>(s.mouse_x), static_cast<float>(s.mouse_y), 0,
                             WithAlpha(0xffffffff, ia), 5);
}

void DrawParticleKinds(Game& g, std::initializer_list<int> kinds) {
  if (!g.particles) return;
  for (int k : kinds) g.particles->DrawParticles(g, k);
}

// Draws back to front, so the order of calls decides what covers what. Each of the ten layers
// begins with its scenery; layers 3, 4, 5 and 7 then add game objects, and the input icon, dialog,
// pointer and title come on top of all layers.
void DrawMissionFrame(Game& g) {
  GameState& s = g.state;
  EngineDevice& d = g.device;
  DrawMapBackground(g);
  for (int layer = 0; layer < 10; ++layer) {
    DrawSceneryLayer(g, layer);
    switch (layer) {
      case 3:
        DrawParticleKinds(g, {5, 6, 13});
        DrawDroppings(g);
        DrawParticleKinds(g, {7, 8, 25, 32, 26, 27, 28, 29, 35, 33, 62, 71});
        DrawWorms(g);
        DrawParticleKinds(g, {52});
        break;
      case 4:
        DrawParticleKinds(g, {10, 53, 14, 42});
        DrawMines(g);
        // With shadows on, particle kinds 54 and 55 are drawn twice: here with the shadow switch
        // set and before the walls, and again in layer 5 once the switch is cleared.
        if (g.console.gfx_shadows == 1) {
          DrawWallShadows(g);
          DrawDestWallShadows(g);
          g.shadow_switch = true;
          DrawParticleKinds(g, {54, 55});
        }
        DrawParticleKinds(g, {34, 46});
        DrawWalls(g);
        break;
      case 5: {
        using K = MonsterKind;
        DrawParticleKinds(g, {24, 66});
        DrawFloorItems(g);
        DrawDestWalls(g);
        g.shadow_switch = false;
        DrawParticleKinds(g, {54, 55, 9, 17, 18, 31, 40, 41, 43, 45, 48, 49, 50, 51, 60, 67, 72, 73, 70, 76});
        DrawBombs(g);
        DrawParticleKinds(g, {44});
        // Monsters come before the players, who are therefore drawn over them, while rays, spits,
        // flames and blasts cover both. Enemy13 has two passes, one among the other kinds and one
        // above nearly all of them.
        for (K k : {K::Enemy1, K::Enemy5, K::Enemy3, K::Enemy11, K::Enemy6}) DrawMonsterKind(g, k);
        DrawMonsterKind(g, K::Enemy13, 1);
        for (K k : {K::Enemy9, K::Enemy12, K::Enemy2, K::Enemy10, K::Enemy4, K::Enemy7, K::Enemy15})
          DrawMonsterKind(g, k);
        DrawParticleKinds(g, {68});
        DrawMonsterKind(g, K::Enemy13, 0);
        DrawMonsterKind(g, K::Enemy16);
        DrawPlayers(g);
        DrawRayEffects(g);
        DrawParticleKinds(g, {36, 37, 38, 39});
        DrawSpits(g);
        DrawFlames(g);
        DrawBlasts(g);
        break;
      }
      case 7: {
        DrawParticleKinds(g, {3, 11, 1});
        DrawNameLabels(g, MonsterKind::Enemy1);
        DrawNameLabels(g, MonsterKind::Enemy6);
        DrawNameLabels(g, MonsterKind::Enemy10);
        DrawParticleKinds(g, {23, 56, 61, 63, 64, 69, 74, 75, 2});
        DrawStatus(g);
        if (InventoryPanelOpen(g)) DrawInventoryPanel(g);
        d.DrawSprite(g.images.rare, 320, static_cast<float>(std::max(s.rare_slide, 510)), 0, 4);
        DrawParticleKinds(g, {30, 59});
        DrawScoreDisplay(g);
        DrawParticleKinds(g, {47, 65});
        if (g.online.connecting) {
          d.DrawSprite(g.images.connect, 310, 55, 0, 0);
          d.TextOut(3, "Connecting...", 335, 50, 0xff20ff9f, 0);
        }
        d.TextOutGradient(3, FormatClock(ElapsedSeconds(g)), 363, 8, 0xff00ff00, 0xff6060f0, 15, 4);
        // The hint counters serve as alpha capped at 255: the hints stay solid while the counter
        // is higher and fade over its last 255 ticks.
        d.DrawSpriteColored(g.images.arrow_hint, 10, 330, 0, WithAlpha(0xffffffff, std::min(s.arrow_hint, 255)), 5);
        d.DrawSpriteColored(g.images.space_hint, 10, 380, 0, WithAlpha(0xffffffff, std::min(s.space_hint, 255)), 5);
        break;
      }
      default: break;
    }
  }
  if (s.mode != GameMode::Training) {
    const int ia = g.input_mode.icon_alpha;
    // Just one icon shows at a time. Both alphas start near 0 right after a full change of mode,
    // so the new icon fades in while the old one disappears at once.
    if (g.input_mode.mouse_mode)
      d.DrawSpriteColored(g.images.ico_mouse, 15, 545, 0, WithAlpha(0xffffffff, ia), 5);
    else
      d.DrawSpriteColored(g.images.ico_keys, 10, 555, 0, WithAlpha(0xffffffff, 255 - ia), 5);
  }
  if (g.dialog.open) {
    DrawDialog(g);
    d.DrawSprite(g.images.cursors, static_cast<float>(s.mouse_x), static_cast<float>(s.mouse_y), 0, 4);
  } else {
    DrawMissionPointer(g);
  }
  if (s.title_timer > 0) {
    const Font* f3 = d.GetFont(3);
    const int char_w = f3 != nullptr ? std::max(1, d.TextWidth(3, "M") / 2) : 8;
    const int a = std::min(s.title_timer, 255);
    // Centres the title on x 330 by character count, not by measured width: "Oasis" at 8 pixels a
    // character starts at 330 - 5 * 8 / 2 = 310.
    const float x = static_cast<float>(330 - static_cast<int>(g.map.title.size()) * char_w / 2);
    d.TextOutGradient(3, g.map.title, x, 270, WithAlpha(0x20ff20, a), WithAlpha(0xf0a0f0, a), 15, 4);
  }
}

}  // namespace

void AsphyreTimer1Render(Game& g) {
  GameState& s = g.state;
  EngineDevice& d = g.device;
  ++g.frames_drawn;
  const Rect all{0, 0, kScreenWidth, kScreenHeight};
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
      d.BeginScene();
      d.DrawSprite(g.images.menu_background, 0, 0, 0, 0);
      // The overlay goes over the background here and over the whole frame further down, so during
      // a fade the background is darker than the controls.
      d.FillRectGradient(all, s.overlay_colour, s.overlay_colour, s.overlay_colour, s.overlay_colour, 4);
      DrawBackButton(g);
      DrawOptionsScreen(g);
      DrawCursor(g);
      break;
    case GameScreen::Credits:
      d.BeginScene();
      d.DrawSprite(g.images.menu_background, 0, 0, 0, 0);
      d.FillRectGradient(all, s.overlay_colour, s.overlay_colour, s.overlay_colour, s.overlay_colour, 4);
      DrawCredits(g);
      break;
    case GameScreen::FinalScene:
      d.Clear(0xffffffff);
      d.BeginScene();
      DrawFinalScene(g);
      break;
  }
  if (s.paused) d.TextOut(0, "Paused", 5, 580, 0xff00ff00, 0);
  DrawTavikPicture(g);
  DrawResultsPanel(g);
  if (g.results.open && g.particles) {
    g.particles->DrawParticles(g, 77);
    g.particles->DrawParticles(g, 78);
  }
  DrawEscMenu(g);
  if (g.console.visible) ConsoleDraw(g);
  d.DrawSprite(g.images.console_tab, 0, static_cast<float>(g.console.height), 0, 4);
  // Drawn after the panels, menu and console, so a fade covers them all.
  d.FillRectGradient(all, s.overlay_colour, s.overlay_colour, s.overlay_colour, s.overlay_colour, 4);
  // Must follow the overlay, which is opaque in this frame and would hide the text. Leaving the
  // options or credits shows no message.
  if (s.loading_frame) {
    const TransitionTarget t = s.transition_target;
    const bool loads = t == TransitionTarget::ToMission || t == TransitionTarget::ToMinigame1 ||
                       t == TransitionTarget::ToMinigame2 || t == TransitionTarget::ToFinalScene;
    if (loads && s.screen != GameScreen::Options && s.screen != GameScreen::Credits)
      d.TextOut(0, "Loading. Please wait...", 10, 10, 0xff00ff00, 0);
  }
  d.EndScene();
  d.Present();
  if (s.screen == GameScreen::MainMenu && !s.transition_active) g.first_menu_frame = true;
}

// Ends any transition as well, since the exception may come from the middle of SwitchScreen, where
// the overlay is fully black and would otherwise stay over the menu.
void HandleException(Game& g, const std::string& message) {
  ConsoleError(g, message, true);
  OpenConsole(g);
  g.state.transition_active = false;
  g.state.fading_in = false;
  g.state.overlay_colour = 0;
  g.state.screen = GameScreen::MainMenu;
}

// The timer advances even while the program is inactive, and the ticks it reports then are
// dropped. Drawing comes first, so a frame shows the state left by the previous pass. An exception
// skips the rest of the pass, yet the result is still the number of ticks due: if the second of 3
// throws, the third does not run and 3 is returned.
int IdlePass(Game& g, int64_t now_us) {
  const int ticks = g.timer.Advance(now_us);
  if (!g.active) return 0;
  try {
    if (g.timer.rendering) AsphyreTimer1Render(g);
    if (g.timer.processing)
      for (int i = 0; i < ticks; ++i) AsphyreTimer1Process(g);
  } catch (const std::exception& e) {
    HandleException(g, e.what());
  }
  return g.timer.processing ? ticks : 0;
}
