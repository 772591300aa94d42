#pragma once
// The monster kinds by what they are, and one row per kind with the numbers
// every family shares. The kind's number is its identity in maps, image slots
// and the data folders.
#include <array>
#include <cstdint>

#include "shell/direction.h"

struct Game;

enum class MonsterKind : uint8_t {
  Wanderer = 1,           // slow random walker that leaves droppings and worms
  ShootingRobot = 2,      // hunts player 1, fires along its line of sight
  SalivaSpitter = 3,      // hunter whose spit slows
  FireRayHunter = 4,      // hunts by fear and aggression, fires a ray along its line
  Hunter = 5,             // plain hunter, cautious or bold
  Broodling = 6,          // born of the brood mother, leaves worms
  ToughHunter = 7,        // takes three hits
  EmberSpitter = 8,       // hunter whose spit burns and slows
  BroodMother = 9,        // 2 x 2, wanders and gives birth to broodlings
  MineLayer = 10,         // patrols and flees, lays mines
  FlameCaster = 11,       // flame jet at close range
  SegmentedCrawler = 12,  // a head with a trailing body, harmless to touch
  Bomber = 13,            // lays bombs; a blast turns it into a scorched crawler
  SpittingBoss = 15,      // 4 x 4, stationary, fans of spit
  RevivingGiant = 16,     // 3 x 3, rises again unless its remains are bombed
};

inline constexpr int kNoDrop = -1;

// Where a kind's live monsters are kept: a fixed pool of 201 slots, or a list
// (EmberSpitter shares SalivaSpitter's list, the two Hunter variants share one).
enum class MonsterStoreKind : uint8_t { Pool, List };

struct MonsterKindInfo {
  MonsterKind kind;
  const char* folder;           // its folder under data\graph
  int map_code;                 // object code of the map's cell records
  int map_code_bold;            // Hunter only: the bold variant's code, else 0
  std::array<int, 3> health;    // Normal, Hard, Nightmare
  std::array<double, 3> speed;  // pixels per tick, Normal, Hard, Nightmare (0: does not walk)
  double bold_nightmare_speed;  // Hunter only: the bold variant on Nightmare
  int score;                    // Bomber: its second stage's (the first scores 0)
  int drop_class;               // Survival drop class, or kNoDrop
  int drop_one_in;              // chance 1 in this; 1 = always
  int hit_inset;                // pixels off the footprint on every side
  int footprint;                // draw rectangle side in pixels
  MonsterStoreKind store;
  double base_speed;  // what Nightmare uses and a named broodling keeps
  int name_one_in;    // a spawn is a named individual 1 in this; 0 never
};

// clang-format off
inline constexpr std::array<MonsterKindInfo, 15> kMonsterKindTable = {{
  {MonsterKind::Wanderer,         "enemy1",  5,  0,  {1, 1, 1},   {0.6, 0.6, 0.6},                   0, 10,   0, 5, 12, 48,  MonsterStoreKind::Pool, 0.6, 2000},
  {MonsterKind::ShootingRobot,    "enemy2",  6,  0,  {1, 1, 1},   {0.8 / 1.5, 0.8 / 1.3, 0.8},       0, 30,   1, 2, 10, 48,  MonsterStoreKind::Pool, 0.8, 0},
  {MonsterKind::SalivaSpitter,    "enemy3",  7,  0,  {1, 1, 1},   {0.8 / 2, 0.8 / 1.5, 0.8},         0, 25,   0, 2, 12, 48,  MonsterStoreKind::List, 0.8, 0},
  {MonsterKind::FireRayHunter,    "enemy4",  8,  0,  {1, 1, 1},   {1.5 / 2.5, 1.5 / 2, 1.5},         0, 40,   2, 1, 14, 48,  MonsterStoreKind::List, 1.5, 0},
  {MonsterKind::Hunter,           "enemy5",  9,  10, {1, 1, 1},   {0.75, 1.25, 1.5},               2.0, 25,   1, 1, 11, 48,  MonsterStoreKind::List, 1.5, 0},
  {MonsterKind::Broodling,        "enemy6",  12, 0,  {1, 1, 1},   {1.0 / 2, 1.0 / 1.5, 1.0},         0, 30,   kNoDrop, 0, 8, 48,  MonsterStoreKind::List, 1.0, 6000},
  {MonsterKind::ToughHunter,      "enemy7",  11, 0,  {3, 3, 3},   {1.0 / 2, 1.0 / 1.5, 1.0},         0, 50,   2, 1, 3, 48,   MonsterStoreKind::List, 1.0, 0},
  {MonsterKind::EmberSpitter,     "enemy8",  13, 0,  {1, 1, 1},   {0.8 / 2, 0.8 / 1.5, 0.8},         0, 30,   0, 2, 12, 48,  MonsterStoreKind::List, 0.8, 0},
  {MonsterKind::BroodMother,      "enemy9",  14, 0,  {7, 9, 11},  {0.5, 0.5, 0.5},                   0, 500,  kNoDrop, 0, 8, 96,  MonsterStoreKind::List, 0.5, 0},
  {MonsterKind::MineLayer,        "enemy10", 15, 0,  {1, 1, 1},   {1.0 / 1.5, 1.0 / 1.25, 1.0},      0, 50,   1, 2, 5, 48,   MonsterStoreKind::List, 1.0, 6000},
  {MonsterKind::FlameCaster,      "enemy11", 16, 0,  {1, 1, 1},   {0.8 / 1.5, 0.8 / 1.25, 0.8},      0, 60,   1, 2, 12, 48,  MonsterStoreKind::List, 0.8, 0},
  {MonsterKind::SegmentedCrawler, "enemy12", 17, 0,  {1, 1, 1},   {1.5, 1.5, 1.5},                   0, 400,  kNoDrop, 0, 12, 48, MonsterStoreKind::List, 1.5, 0},
  {MonsterKind::Bomber,           "enemy13", 19, 0,  {1, 1, 1},   {1.0, 1.0, 1.0},                   0, 100,  2, 2, 12, 48,  MonsterStoreKind::List, 1.0, 0},
  {MonsterKind::SpittingBoss,     "enemy15", 24, 0,  {5, 7, 9},   {0, 0, 0},                         0, 1000, kNoDrop, 0, 8, 192, MonsterStoreKind::List, 0, 0},
  {MonsterKind::RevivingGiant,    "enemy16", 26, 0,  {3, 3, 3},   {1.0, 1.0, 1.0},                   0, 0,    kNoDrop, 0, 22, 144, MonsterStoreKind::List, 1.0, 0},
}};
// clang-format on

constexpr const MonsterKindInfo* FindMonsterKind(MonsterKind kind) {
  for (const MonsterKindInfo& r : kMonsterKindTable)
    if (r.kind == kind) return &r;
  return nullptr;
}
// The kind a map object code places, or nullptr.
constexpr const MonsterKindInfo* MonsterKindOfMapCode(int code) {
  for (const MonsterKindInfo& r : kMonsterKindTable)
    if (r.map_code == code || (r.map_code_bold != 0 && r.map_code_bold == code)) return &r;
  return nullptr;
}

// The per-tick update of one monster family; Bomber has two stages.
void UpdateMonsterKind(Game& g, MonsterKind kind, int stage = 0);
void DrawMonsterKind(Game& g, MonsterKind kind, int stage = 0);
void DrawNameLabels(Game& g, MonsterKind kind);
// The attacks hunters start; each leaves the monster as an object of its own.
// A spitter's spit (variant 1 or 2) flies `direction`; the boss's flies at
// `degrees` anticlockwise from right.
void LaunchSpit(Game& g, Direction direction, int variant, double y, double x);
void LaunchBossSpit(Game& g, int degrees, double y, double x);
void CastFlame(Game& g, Direction direction, double y, double x);
void AddRayEffect(Game& g, int column, int row, int length, Direction direction);
void LayMine(Game& g, Direction direction, int column, int row, double y, double x);
void UpdateMines(Game& g);
void DrawMines(Game& g);
void UpdateRayEffects(Game& g);
void DrawRayEffects(Game& g);
void UpdateSpits(Game& g);
void DrawSpits(Game& g);
void UpdateFlames(Game& g);
void DrawFlames(Game& g);
void CreateRayEffectList(Game& g);
