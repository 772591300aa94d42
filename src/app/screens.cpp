#include "app/screens.h"
#include "app/random_arena_load.h"

#include <memory>

#include "app/frame_loop.h"
#include "app/replay.h"
#include "editor/editor_screen.h"
#include "game/game.h"
#include "versus/versus_rules.h"

GameScreen ScreenForTarget(TransitionTarget t) {
  switch (t) {
    case TransitionTarget::ToMainMenu: return GameScreen::MainMenu;
    case TransitionTarget::ToMission: return GameScreen::Mission;
    case TransitionTarget::ToMinigame1: return GameScreen::Minigame1;
    case TransitionTarget::ToOptions: return GameScreen::Options;
    case TransitionTarget::ToMinigame2: return GameScreen::Minigame2;
    case TransitionTarget::ToCredits: return GameScreen::Credits;
    case TransitionTarget::ToFinalScene: return GameScreen::FinalScene;
    case TransitionTarget::ToEditor: return GameScreen::Editor;
    case TransitionTarget::ToVersusSetup: return GameScreen::VersusSetup;
  }
  return GameScreen::MainMenu;
}

namespace {

// Everything the mission owns starts over in one step, but for what outlives it.
void ResetMission(Game& g) {
  Mission& m = g.mission;
  Mission fresh;
  fresh.players.default_health = m.players.default_health;  // a console setting, kept across maps
  fresh.dialog.variables = std::move(m.dialog.variables);   // the story's: they outlive the map
  // Left over from the last mission as they always were: the menus' checksum
  // still reads them, so resetting them would move every replay that unloads.
  fresh.map.title = std::move(m.map.title);
  fresh.map.kind = m.map.kind;
  fresh.dialog.block = std::move(m.dialog.block);
  fresh.dialog.input_time = m.dialog.input_time;
  fresh.fx = m.fx;
  fresh.particles = std::make_unique<CParticleEngine>();
  m = std::move(fresh);
}

}  // namespace

void UnloadMission(Game& g) {
  FreeMinigame1Images(g);
  FreeMinigame2Images(g);
  FreeMissionImages(g);
  StopAmbientSounds(g);  // the map's loops end with its lists
  ClearMap(g);           // the device's copies of the map's pictures go with it
  FreeArenaLayer(g);     // two screen-sized pictures the menus do not need
  ResetMission(g);
  LoadSystemImages(g);
  g.state.previous_mode = GameMode::NoMap;
  g.state.mode = GameMode::NoMap;
  OpenResultsPanel(g, false, false, {});
}

namespace {

void NewParticleEngine(Game& g) { g.mission.particles = std::make_unique<CParticleEngine>(); }

// A mission that cannot start: straight back to the menu, no fade-in, with the
// console open on the reason.
void AbandonMission(Game& g) {
  g.state.restart_same_map = false;
  g.state.start_as_from_menu = false;
  OpenConsole(g);
  g.state.transition_active = false;
  g.state.fading_in = false;
  g.state.overlay_colour = 0;
  g.state.screen = GameScreen::MainMenu;
  UnloadMission(g);
}

// The ToMission branch of the switch. False when the mission could not start.
void EnterMission(Game& g, GameScreen leaving) {
  GameState& s = g.state;
  const bool as_from_menu = s.start_as_from_menu;
  s.start_as_from_menu = false;
  // The editor plays its map as the menu starts one; the versus setup screen plays the menu's music too.
  const bool from_menu =
      leaving == GameScreen::MainMenu || leaving == GameScreen::Editor || leaving == GameScreen::VersusSetup;
  if (from_menu) ToggleMenuMusic(g);
  if (!from_menu && leaving != GameScreen::Mission && leaving != GameScreen::Minigame1 &&
      leaving != GameScreen::Minigame2) {
    s.screen = GameScreen::Mission;
    return;
  }
  if (as_from_menu && leaving == GameScreen::Mission) UnloadMission(g);
  ReadKeyBindings(g.Path(kKeyBindingsPath), g.keys);
  NewParticleEngine(g);
  const bool random_arena = WantsRandomArena(g);  // drawn, not read from a file
  if (!random_arena && (s.map_file.empty() || !FileExists(g.Path(s.map_file)))) {
    ConsoleError(g, "Could't load map " + s.map_file, true);
    AbandonMission(g);
    return;
  }
  s.screen = GameScreen::Mission;
  ReplayMissionLoading(g);
  // The reader's map clear takes the players off the arena; their values stay
  // for the carry-over into the next story mission.
  if (!(random_arena ? LoadRandomArena(g) : ReadMapFile(g, s.map_file))) {
    // A refused map (damaged, or a story mission still locked) leaves an empty
    // arena: back to the menu, with the reason in the console.
    AbandonMission(g);
    return;
  }
  if (s.mode == GameMode::Versus) {
    StartVersusRound(g);
    BeginRoundIntro(g);
  } else
    EndVersusMatch(g);
  LoadMissionImages(g);  // skipped on a restart, which keeps the mission's images
  s.restart_same_map = false;
  ClearMouseButtons(g);
  StartAmbientSounds(g);
  if (s.mode != GameMode::Survival) {
    if (g.mission.map.title == "Oasis")
      PlayFirstTheme(g);
    else
      PlayMissionTheme(g);
  }
  OpenResultsPanel(g, false, false, {});
  CreateRayEffectList(g);
  ReplayMissionLoaded(g);
}

// The menu music pauses when a minigame starts from the menu; the minigame is
// (re)started only when coming from the screens that may start it.
void EnterMinigame(Game& g, GameScreen leaving, bool starts, void (*load)(Game&), void (*start)(Game&)) {
  if (leaving == GameScreen::MainMenu) ToggleMenuMusic(g);
  if (!starts) return;
  NewParticleEngine(g);
  load(g);
  start(g);
  ClearMouseButtons(g);
}

void SwitchScreen(Game& g) {
  GameState& s = g.state;
  const GameScreen leaving = s.screen;
  s.leaving_screen = leaving;
  ResetMissionCounters(g);
  s.difficulty = s.chosen_difficulty;
  s.overlay_colour = 0xff000000;
  s.loading_frame = true;
  AsphyreTimer1Render(g);
  s.loading_frame = false;
  CloseConsole(g);
  FreeMinigame1Images(g);
  FreeMissionImages(g);

  const bool from_game = leaving == GameScreen::Mission || leaving == GameScreen::Minigame1 ||
                         leaving == GameScreen::Minigame2 || leaving == GameScreen::FinalScene;
  switch (s.transition_target) {
    case TransitionTarget::ToMainMenu:
      if (g.select_map) g.select_map->RefreshLists(g);
      if (leaving == GameScreen::Options || leaving == GameScreen::Credits || leaving == GameScreen::VersusSetup) {
        WriteKeyBindings(g.Path(kKeyBindingsPath), g.keys);
        ClearMouseButtons(g);
      }
      if (leaving != GameScreen::MainMenu) UnloadMission(g);
      EndVersusMatch(g);
      g.editor.playing = false;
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
      EnterMinigame(
          g, leaving,
          leaving == GameScreen::MainMenu || leaving == GameScreen::Minigame2 || leaving == GameScreen::Mission,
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
    case TransitionTarget::ToEditor:
      // Back from a map played from the editor: the mission ends, the session stays.
      if (leaving == GameScreen::Mission) UnloadMission(g);
      EndVersusMatch(g);
      if (from_game) ToggleMenuMusic(g);
      EnterEditor(g);
      s.screen = GameScreen::Editor;
      break;
    case TransitionTarget::ToVersusSetup:
      // From the menu, or from a match's scoreboard: the arena goes, the menu's music comes back.
      if (leaving != GameScreen::MainMenu && leaving != GameScreen::VersusSetup) UnloadMission(g);
      EndVersusMatch(g);
      if (from_game) ToggleMenuMusic(g);
      ClearMouseButtons(g);
      EnterVersusSetup(g);
      s.screen = GameScreen::VersusSetup;
      break;
  }
  s.fading_in = true;
  s.transition_active = true;
  s.overlay_colour = WithAlpha(s.overlay_colour, 252);
}

}  // namespace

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
