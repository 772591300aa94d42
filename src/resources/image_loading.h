#pragma once
// Image slots of every group, the tables saying which file fills which slot,
// and the load/free operations of each group. Slots live from start-up to
// shut-down; a group's load fills them, its free empties them again.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "engine/device.h"
#include "engine/sprite.h"
#include "monsters/game_classes.h"

struct Game;

// The sheets a monster kind may have; each kind uses a few of them.
// clang-format off
enum class KindSheet : uint8_t {
  GoUp, GoDown, GoLeft, GoRight,          // walk
  FireUp, FireDown, FireLeft, FireRight,  // attack
  Dead,                                   // dead_1 (enemy13: dead)
  Mine,                                   // enemy10
  Body, Head,                             // enemy12
  ScUp, ScDown, ScLeft, ScRight,          // enemy13, second stage
  Chunk1, Chunk2, Chunk3,                 // enemy13
  Bomb,                                   // enemy13\bomb.tga
  Calm, Fire, Death,                      // enemy15
  Glow, AfterdeathChunks, DeathParts, DeathPartLegs, CompletelyDead, Explode, DeathMainpart,  // enemy16
  Saliva,                                 // enemy3\saliva.ajpg
  SalivaDrop,                             // other\saliva.tga
  Ember,                                  // other\ember_small.tga
  Count
};
// clang-format on
inline constexpr int kKindSheetCount = static_cast<int>(KindSheet::Count);
inline constexpr int kMonsterKindSlots = 17;  // indexed by kind number, 1..16

struct KindImages {
  bool loaded = false;
  std::array<SpriteImage, kKindSheetCount> sheets;
  SpriteImage& operator[](KindSheet s) { return sheets[static_cast<size_t>(s)]; }
  const SpriteImage& operator[](KindSheet s) const { return sheets[static_cast<size_t>(s)]; }
};

struct Images {
  // Start-up group.
  SpriteImage arrow_hint, space_hint, medal_sheet;
  // System and menu group.
  SpriteImage menu_background, cursors, console_bg, console_tab;
  SpriteImage gui_header, gui_border, gui_scroll, gui_scrollbar, gui_folder;
  SpriteImage medal_gold, medal_silver, medal_bronze, connect;
  SpriteImage menu_scroll_down, menu_scroll_up, menu_scroll_center, menu_main_part, menu_button;
  // Mission group. The medal icons, connect and the input icons are shared with other groups.
  SpriteImage ico_keys, ico_mouse, rare;
  // data\graph\walls\wall_01.tga and wall_02.tga: the two destructible wall sheets, 4 frames each.
  SpriteImage wall_01, wall_02;
  SpriteImage explosion, player_gui;
  SpriteImage excrements, worm, blood_box, gibs_box, chunck_01, chunck_02, chunck_03;
  SpriteImage light, inventory, gate_01, gate_02, smoke, flame, shipes, ray_01, ray_02, ray_03;
  // Player set (player placement) and bomb set (first bomb).
  SpriteImage player_go_up, player_go_down, player_go_left, player_go_right;
  SpriteImage player2_go_up, player2_go_down, player2_go_left, player2_go_right;
  SpriteImage wall_01_ice;  // the ice mood's breakable heaps
  SpriteImage bomb, bomb2, bomb_chunck_01, bomb_chunck_02, bomb_chunck_03, bomb_chunck_04;
  // Bonus set; some of these the status display also shows.
  SpriteImage live_plus, lemon, freeze, bonus_ticks, stop_bomb, push_bomb;
  SpriteImage fire_plus, health_plus, bomb_plus, speed_plus, dist_bomb, scores_50, scores_100, scores_200;
  SpriteImage freeze_effect, freeze_chunck;  // data\graph\other\freeze.ajpg and freeze_chunck.ajpg
  // Weather set.
  SpriteImage rain, fog;
  // Minigame 1 group (with ico_keys, ico_mouse, explosion, ray_02 and smoke).
  SpriteImage mg1_space_bmp, mg1_space, mg1_asteroid, mg1_chunks, mg1_mars, mg1_ship_hud, mg1_ship;
  // Minigame 2 group (with ico_keys, ico_mouse, explosion and smoke).
  SpriteImage mg2_ground_jpg, mg2_ground, mg2_player, mg2_stones, mg2_chunks;
  // Final scene (with ray_02).
  SpriteImage final_stars, final_mars, final_planet, final_blur, final_ship, final_asteroids;
  // data\system\font.jpg: the picture of the hidden console command "tavik" (mission group).
  SpriteImage font;

  std::array<KindImages, kMonsterKindSlots> kinds;
  bool bonus_loaded = false, player_loaded = false, weather_loaded = false, bomb_loaded = false;
  // Files read so far (every load attempt), so a test can see that a set is read only once.
  int64_t files_read = 0;

  KindImages& kind(MonsterKind k) { return kinds[static_cast<size_t>(k)]; }
  const KindImages& kind(MonsterKind k) const { return kinds[static_cast<size_t>(k)]; }
};

// One row of the resource tables: a file, how it is cut and how it is stored.
struct ImageSpec {
  const char* file;  // game path, "data\graph\..."
  int pattern_w, pattern_h;
  int texture_w, texture_h;
  uint16_t key;  // scramble key of the stored file; 0: stored plain
  int format;    // 5 (32-bit alpha), 7 (16-bit, 4-bit alpha), 1 (16-bit, no alpha)
};
struct SlotSpec {
  SpriteImage Images::*slot;
  ImageSpec spec;
};
struct KindSheetSpec {
  KindSheet sheet;
  ImageSpec spec;
};

// The tables, in load order.
std::span<const SlotSpec> StartupImageTable();
std::span<const SlotSpec> SystemImageTable();
std::span<const SlotSpec> MissionImageTable();  // the bomb set is loaded between gate_02 and smoke
std::span<const SlotSpec> Minigame1ImageTable();
std::span<const SlotSpec> Minigame2ImageTable();
std::span<const SlotSpec> BonusImageTable();
std::span<const SlotSpec> PlayerImageTable();
std::span<const SlotSpec> WeatherImageTable();
std::span<const SlotSpec> BombImageTable();
std::span<const SlotSpec> FinalSceneImageTable();
std::span<const KindSheetSpec> KindImageTable(MonsterKind kind);
// Kinds marked for survival maps, loaded with the mission group there.
std::span<const MonsterKind> SurvivalKinds();

// The engine's loaders. `real_path` is a resolved file path. Plain images load
// by extension (tga, jpg, jpeg, png, else bmp); a non-zero `key` means the file
// is stored scrambled and is unscrambled in memory (the file stays as it is).
// Zero on success, else an error code with `error` saying why.
int LoadSprite(EngineDevice& device, SpriteImage& image, const std::string& real_path, int pattern_w, int pattern_h,
               int texture_w, int texture_h, int format, uint16_t key, std::string& error);
// AJPG containers; every failure gives -5.
int LoadAjpgSprite(EngineDevice& device, SpriteImage& image, const std::string& real_path, int pattern_w, int pattern_h,
                   int texture_w, int texture_h, int format, std::string& error);

// Either loader by the file's extension (".ajpg" through the AJPG loader); a
// failure leaves the image empty.
int LoadPictureFile(EngineDevice& device, SpriteImage& image, const std::string& real_path, int pattern_w,
                    int pattern_h, int texture_w, int texture_h, int format, uint16_t key, std::string& error);

// Fills one slot from its table row (".ajpg" files through the AJPG loader).
// A failure prints "Error loading graphics: " and the error to the console and
// the log and leaves the slot empty. Returns the load result.
int LoadImageSlot(Game& g, SpriteImage& slot, const ImageSpec& spec);

void CreateImageSlots(Game& g);
void LoadStartupImages(Game& g);
// Fatal on failure: shows "Loading font error: " and asks the program to end. False then.
// Font slot of the big display face, for a word that fills the screen ("GO!").
inline constexpr int kBigDisplayFont = 7;
bool LoadFonts(Game& g);
void LoadSystemImages(Game& g);
// Skipped while the same map restarts (GameState::restart_same_map).
void LoadMissionImages(Game& g);
void LoadMinigame1Images(Game& g);
void LoadMinigame2Images(Game& g);
void LoadFinalSceneImages(Game& g);
// The sets below load once and stay until FreeMissionImages.
void LoadKindImages(Game& g, MonsterKind kind);
void LoadBonusImages(Game& g);
void LoadWeatherImages(Game& g);
void LoadPlayerImages(Game& g);
void LoadBombImages(Game& g);
// Skipped during the screen switch of a restart of the same map.
void FreeMissionImages(Game& g);
void FreeMinigame1Images(Game& g);
void FreeMinigame2Images(Game& g);
void FreeSystemImages(Game& g);
void FreeFonts(Game& g);
