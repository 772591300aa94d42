#pragma once
// The hunters' shared decision procedure and the numbers each member brings.
// Private to monsters/: it needs the whole game context.
#include <array>

#include "game/game.h"

// What one decision knows about the monster's surroundings.
struct Senses {
  int d1 = 999, d2 = 999;           // Manhattan distance to each player, 999 when absent
  std::array<bool, 4> blocked{};    // by Direction: Up, Down, Right, Left
  std::array<bool, 4> dangerous{};  // outside the grid or in a bomb's cross
  bool own_danger = false;
  bool own_bomb = false;
  bool cornered() const {
    for (int k = 0; k < 4; ++k)
      if (!blocked[k] && !dangerous[k]) return false;
    return true;
  }
};

// An attack animation: patterns 0..last at a delay per difficulty, one long
// hold at `hold_pattern`, the action when `frame` becomes `action_pattern`.
struct HunterAttack {
  int last_pattern = 0;
  std::array<int, 3> delay{};  // Normal, Hard, Nightmare
  int hold_pattern = -1;
  int hold_ticks = 0;
  int action_pattern = -1;
  int sound_pattern = -1;
  void (*action)(Game&, Monster&) = nullptr;
  void (*sound)(Game&, Monster&) = nullptr;
};

// How a member takes rule 1 (its own cell in a bomb's cross).
enum class DangerRule : uint8_t {
  Flee,          // always flee
  MostlyWander,  // Normal 3 in 4 and Hard 1 in 2 walk at random instead
};

struct HunterTraits {
  MonsterKind kind;
  int sprite_x, sprite_y;  // sprite drawn this far left of and above the screen corner
  int last_walk_pattern;
  std::array<int, 3> walk_delay;   // ticks per pattern, Normal, Hard, Nightmare
  std::array<int, 3> chase_range;  // cells; -1 never hunts
  int step_limit;
  int flee_radius;
  int turn_hold;  // ticks without deciding after a random turn
  DangerRule danger_rule;
  bool bold_first;                 // hunts before looking at danger (bold Hunter)
  bool danger_only_at_base_speed;  // the path step cares for danger only at full speed
  bool never_idle;                 // keeps animating while it stands
  bool tinted;                     // drawn in its tint with effect 5
  int frost_shift;                 // the frost overlay this far left and up of the sprite
  // Death and hits.
  ParticleKind corpse;
  int blood_kind;  // -1: none; 8 scattered around (x, y)
  int frost_dx, frost_dy;
  bool hit_flash;  // every counted hit flashes and scatters soot
  int drop_draw;   // the random(one_in) value that drops
  // Between rules 2 and 3: starts the member's attack; true when it did.
  bool (*start_attack)(Game&, Monster&, const Senses&);
  HunterAttack attack;
  // Once per tick while not frozen, before anything else (leaving worms).
  void (*each_tick)(Game&, Monster&);
};

extern const HunterTraits kSalivaSpitterTraits;
extern const HunterTraits kEmberSpitterTraits;
extern const HunterTraits kFireRayHunterTraits;
extern const HunterTraits kHunterTraits;
extern const HunterTraits kBroodlingTraits;
extern const HunterTraits kToughHunterTraits;
extern const HunterTraits kMineLayerTraits;
extern const HunterTraits kFlameCasterTraits;

// The traits of a hunting kind (its operations row holds them), else nullptr.
const HunterTraits* HunterTraitsOf(MonsterKind kind);

int DifficultyIndex(const Game& g);
// A player's cell by the centre of its box.
int PlayerColumn(const Player& p);
int PlayerRow(const Player& p);
// Starts the attack animation facing the monster's direction.
void StartAttack(Monster& m);
void SetMonsterRects(Monster& m);
// Plays sound `id` placed at the monster, its offset from player 1 over `unit`.
void PlaySoundFrom(Game& g, const Monster& m, int id, double unit);
// The two spitters' shared attack: started on a clear line, the spit at pattern 8.
bool SpitsAtAPlayer(Game& g, Monster& m, const Senses& s);
void Spit(Game& g, Monster& m);
// One tick of a hunter after the shared skeleton's first steps.
void HunterStep(Game& g, Monster& m, const HunterTraits& t);
// The fire-ray hunter's mood before each decision.
void UpdateFearModel(Game& g, Monster& m, const Senses& s);
// The fire-ray hunter's rule 1 and its hunting test.
bool FearFlees(const Monster& m, const Senses& s);
bool FearHunts(const Monster& m, int distance, int player);

// The steps above for walkers that decide by rules of their own (the bomber's stages).
Senses SenseAround(const Game& g, const Monster& m);
Direction PathStepToTarget(Game& g, Monster& m, const HunterTraits& t);
Direction FleeFromDanger(Game& g, Monster& m, const HunterTraits& t);
Direction RandomFreeStep(Game& g, Monster& m, const HunterTraits& t, const Senses& s);
void CentreInOwnCell(Monster& m);
void WalkAndAnimate(Game& g, Monster& m, const HunterTraits& t);
