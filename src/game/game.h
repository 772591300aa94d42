#pragma once
// The one game context: every record of a running game, owned here, so a test
// can build a fresh game and the headless runner can drive a real one.
#include <memory>
#include <string>

#include "arsenal/bomb_unit.h"
#include "arsenal/excrements.h"
#include "arsenal/explosion_lines.h"
#include "arsenal/inventory.h"
#include "arsenal/players.h"
#include "arsenal/worms.h"
#include "audio/music_player.h"
#include "audio/sound.h"
#include "bots/bot_state.h"
#include "editor/editor.h"
#include "effects/particle_engine.h"
#include "engine/device.h"
#include "engine/frame_timer.h"
#include "engine/input.h"
#include "engine/platform.h"
#include "frontend/console.h"
#include "frontend/esc_menu.h"
#include "frontend/main_menu.h"
#include "frontend/options_screen.h"
#include "frontend/select_map.h"
#include "interludes/canyon_minigame.h"
#include "interludes/final_scene.h"
#include "interludes/spaceship_minigame.h"
#include "monsters/attack_objects.h"
#include "monsters/game_classes.h"
#include "monsters/monster_store.h"
#include "monsters/pool_monsters.h"
#include "monsters/survival_emitter.h"
#include "progression/gamedata_save_load.h"
#include "progression/internet_scores.h"
#include "progression/medals.h"
#include "progression/profile_map_system.h"
#include "progression/scores_system.h"
#include "resources/image_loading.h"
#include "shell/game_state.h"
#include "shell/geometry.h"
#include "shell/log.h"
#include "shell/paths.h"
#include "shell/random.h"
#include "shell/replay_state.h"
#include "shell/settings.h"
#include "versus/versus_match.h"
#include "versus_screens/versus_screens.h"
#include "world/arena_layer.h"
#include "world/dialog_script.h"
#include "world/map_engine.h"
#include "world/map_save_load.h"
#include "world/mission.h"
#include "world/path_search.h"
#include "world/scenery.h"
#include "world/trigger_system.h"

// Everything a mission owns: unloading one resets this member whole (UnloadMission).
struct Mission {
  MapGrid map;
  PlayersState players;
  BombPool bombs;
  BlastPool blasts;
  PathSearch path;  // the shared search buffers
  DialogState dialog;
  TipState tips;
  std::unique_ptr<CParticleEngine> particles;
  ParticleShared fx;  // spawn values, rain shower, boss_lock: outlive each engine
  bool shadow_switch = false;
  DroppingPool droppings;
  WormPool worms;
  MonsterStores monsters;  // the list kinds; the two pools live with their families
  SpawnerList spawners;
  MonsterPools pools;      // Wanderer and ShootingRobot
  MonsterAttacks attacks;  // spit, flame jets, ray beams and mines, each in its own list
  ScoreState score;
  MissionCounters counters;
};

struct Game {
  Game(EngineDevice& dev, Platform& plat) : device(dev), platform(plat) {}
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  EngineDevice& device;
  Platform& platform;
  PathRoots roots;
  std::string log_path = "log.txt";
  // Set by the headless runner instead of reading data\current_profile.
  std::string profile_override;

  InputReader input;
  FrameTimer timer;
  GameState state;
  InputModeState input_mode;
  Random rng{1};     // decides play
  Random fx_rng{2};  // looks only: never changes what happens

  std::unique_ptr<TLog> log;
  Settings settings;  // every setting, the console's switches included
  KeyBindings keys;
  Images images;
  ArenaLayer arena_layer;  // the mission frame's ground and walls, drawn once

  ConsoleState console;
  // Where the floors below the console report errors.
  ConsoleReport console_report{*this};
  ErrorReport* errors = &console_report;
  MainMenuState main_menu;
  EscMenuState esc_menu;
  OptionsScreenState options;
  std::unique_ptr<TFormSelectMap> select_map;

  ResultsPanel results;
  BestTable best_table;  // the table the results panel shows
  MedalPanel medal_panel;
  ProgressRecord progress;
  OnlineScores online;

  Mission mission;  // what the mission being played owns
  // The map last read and player 1 as first entered: a restart puts them
  // back, and the scores name the map after an unload, so they live outside it.
  MissionLoadState mission_load;
  VersusMatch versus;            // seats, rules and standing of a versus match: outlive each round
  BotsState bots;                // the computer pilots' plans
  EditorState editor;            // the map editor's session: the map, its undo list, the panel
  VersusScreens versus_screens;  // the setup screen, the round intro and the scoreboard

  SoundState sound;
  MusicPlayer music;

  // The story's interludes.
  SpaceshipMinigame minigame1;
  CanyonMinigame minigame2;
  FinalSceneState final_scene;

  // Shell lifecycle.
  bool ready = false;
  bool terminate = false;  // a fatal start-up failure asked the program to end
  bool active = true;
  int64_t ticks_run = 0;
  int64_t frames_drawn = 0;
  // Set after the first main-menu frame is presented (for start-up timing).
  bool first_menu_frame = false;
  // A short note over the frame ("Screenshot saved: ..."), shown until the clock passes `note_until_ms`.
  std::string note;
  uint64_t note_until_ms = 0;
  // Recording a mission's input, or playing one back in the headless runner.
  ReplayState replay;

  // Resolves a Windows-style game path ("data\maps\...") to a real file path.
  std::string Path(const std::string& game_path) const { return ResolvePath(roots, game_path); }
};
