// What every list kind shares: spawning, the per-store update and draw, the
// blast hit with its death effects, touch, occupancy and the name labels.
#include <algorithm>
#include <string>

#include "monsters/blast_hits.h"
#include "monsters/kind_ops.h"
#include "monsters/monster_spawns.h"

// Sheet() casts one enum straight to the other, so their numbers must agree. The last sheet of the
// walking four and of the firing four are pinned here.
static_assert(static_cast<int>(MonsterSheet::GoRight) == static_cast<int>(KindSheet::GoRight));
static_assert(static_cast<int>(MonsterSheet::FireRight) == static_cast<int>(KindSheet::FireRight));

namespace {

constexpr Colour kFrostShadow = 0x45FFFFFF;

// The named individuals a spawn may turn out to be.
struct NamedIndividual {
  // The key NamedOf searches by; the first matching row wins.
  MonsterKind kind;
  const char* name;
  // An empty label is skipped by DrawNameLabels, which then writes the name alone.
  const char* label;
  // SpawnWalker copies this into the monster, and DrawOne uses it only for kinds whose traits say
  // tinted.
  Colour tint;
  // Pixel offsets from the monster's corner on the arena; the box height is fixed at 20 in
  // DrawNameLabels.
  int box_w, box_dx, box_dy, name_dx, name_dy, label_dx, label_dy;
};
// clang-format off
constexpr NamedIndividual kNamed[] = {
  {MonsterKind::Wanderer,  "Mr. Varmulet", "Extra slow", 0xFFFF0000, 128, -43, -35, -38, -33, -15, -12},
  {MonsterKind::Broodling, " Mr. Ondrik",  "Extra fast", 0xFF000060, 128, -43, -40, -38, -38, -15, -17},
  {MonsterKind::MineLayer, "Pelvor",       "",           0xFF006000, 65,  -9,  -40, -4,  -38, -15, -17},
};
// clang-format on

const NamedIndividual* NamedOf(MonsterKind k) {
  for (const NamedIndividual& n : kNamed)
    if (n.kind == k) return &n;
  // SpawnWalker uses the result unchecked, so a kind it spawns with name_one_in above 0 needs a
  // row in kNamed.
  return nullptr;
}

// Crawlers live in their own vector rather than in the store's lists.
bool TouchesByBody(MonsterKind k) { return k != MonsterKind::SegmentedCrawler; }
bool HoldsItsCell(MonsterKind k) {
  return k != MonsterKind::BroodMother && k != MonsterKind::SegmentedCrawler && k != MonsterKind::SpittingBoss &&
         k != MonsterKind::RevivingGiant;
}

// HitHuntersByBlast calls this before it counts the hit, so a frozen monster sheds ice even when
// it survives.
void FrostBurst(Game& g, const Monster& m, const HunterTraits& t) {
  if (g.state.freeze_timer != 0) ScatterAround(g, ParticleKind::FrostChunk, 8, m.x + t.frost_dx, m.y + t.frost_dy, 30);
}

// Corpse, blood, score and drop of a monster that dies now.
void Die(Game& g, const Monster& m, const HunterTraits& t, bool by_player) {
  // The lookup is not checked for null, so the kind must have a row in the kind table.
  const MonsterKindInfo& info = *FindMonsterKind(m.kind);
  SpawnParticle(g, t.corpse, m.x, m.y);
  if (t.hit_flash) ScatterAround(g, ParticleKind::SootStain, 8, m.x, m.y, 30);
  if (t.blood_kind >= 0) ScatterAround(g, static_cast<ParticleKind>(t.blood_kind), 8, m.x, m.y, 30);
  if (by_player) AwardPoints(g, info.score, PointsFor::Kill, m.x, m.y);
  const int c = m.column, r = m.row;
  switch (g.state.mode) {
    case GameMode::Survival:
      // A drop_one_in of 1 or less short-circuits: the bonus always drops and no number is drawn
      // from g.rng.
      if (info.drop_class != kNoDrop && (info.drop_one_in <= 1 || g.rng.random(info.drop_one_in) == t.drop_draw))
        DropBonusOfClass(g, c, r, info.drop_class);
      break;
    case GameMode::Story: DropScoreItem(g, c, r); break;
    default: break;
  }
}

// A sprite sheet of the monster's kind (EmberSpitter has its own set in SalivaSpitter's list).
const SpriteImage& Sheet(const Game& g, const Monster& m, MonsterSheet s) {
  return g.images.kind(m.kind)[static_cast<KindSheet>(s)];
}

// Layers go from back to front: the faint previous frame, the monster, then the frost and its
// shifted copy.
void DrawOne(Game& g, const Monster& m, const HunterTraits& t) {
  EngineDevice& d = g.device;
  const SpriteImage& img = Sheet(g, m, m.image);
  const float px = static_cast<float>(RoundHalfEven(m.x) - kArenaOffsetX - t.sprite_x);
  const float py = static_cast<float>(RoundHalfEven(m.y) - kArenaOffsetY - t.sprite_y);
  if (g.settings.gfx_smooth_animation) {
    const int last = m.mode == HunterMode::Attacking ? t.attack.last_pattern : t.last_walk_pattern;
    // Frame 0 wraps to the last pattern of the running animation: for MineLayer that is 14 while
    // attacking and 20 otherwise.
    const int prev = m.frame == 0 ? last : m.frame - 1;
    d.DrawSpriteColored(img, px, py, prev, 0x50FFFFFF, 5);
  }
  if (t.tinted)
    d.DrawSpriteColored(img, px, py, m.frame, m.tint, 5);
  else
    d.DrawSprite(img, px, py, m.frame, 4);
  const int ft = g.state.freeze_timer;
  if (ft != 0) {
    // The frost fades out over the freeze's last 255 ticks.
    const Colour c = ft > 254 ? g.state.pulse_colour : WithAlpha(0xFFFFFFFF, ft);
    // The multiplication comes before the integer division, so a shift of 18 gives 14 vertically;
    // dividing first would give 0.
    const float fx = px - static_cast<float>(t.frost_shift), fy = py - static_cast<float>(t.frost_shift * 14 / 18);
    d.DrawSpriteColored(g.images.freeze_effect, fx, fy, m.freeze_pattern, c, 7);
    d.DrawSpriteColored(g.images.freeze_effect, fx + 4, fy + 4, m.freeze_pattern, kFrostShadow, 37);
  }
}

}  // namespace

// Call this after x or y changes, since hits and touches test the stored rectangles. With a
// footprint of 48 and an inset of 4, the hit square is 40 pixels wide.
void SetMonsterRects(Monster& m) {
  const MonsterKindInfo& info = *FindMonsterKind(m.kind);
  const int sx = RoundHalfEven(m.x) - kArenaOffsetX, sy = RoundHalfEven(m.y) - kArenaOffsetY;
  m.draw_rect = {sx, sy, sx + info.footprint, sy + info.footprint};
  const int in = info.hit_inset;
  m.hit_rect = {sx + in, sy + in, sx + info.footprint - in, sy + info.footprint - in};
}

void SpawnMonster(Game& g, MonsterKind kind, int column, int row, int variant) {
  const MonsterKindOps& ops = OpsOf(kind);
  // This test comes before the grid check, so a kind without a spawn function returns silently
  // whatever the cell.
  if (ops.spawn == nullptr) return;  // the pools arrive by their own spawn
  if (!InGrid(column, row)) {
    ConsoleError(g, "A monster outside the arena was not placed");
    return;
  }
  ops.spawn(g, kind, column, row, variant);
}

// The cell must lie in the grid, because the map is read at once; SpawnMonster checks that first.
void SpawnWalker(Game& g, MonsterKind kind, int column, int row, int variant) {
  // It stays, boxed in where it stands; the map's maker should hear of it.
  if (g.mission.map.cell(column, row).solid)
    ConsoleError(g, "A monster placed in a wall at column " + std::to_string(column) + ", row " + std::to_string(row));
  const MonsterKindInfo& info = *FindMonsterKind(kind);
  const int di = DifficultyIndex(g);
  Monster m;
  m.kind = kind;
  m.x = static_cast<float>(CellWorldX(column));
  m.y = static_cast<float>(CellWorldY(row));
  // The last and target cells both start as the spawn cell, so the monster begins with no journey
  // under way.
  m.last_column = column;
  m.last_row = row;
  m.column = static_cast<int16_t>(column);
  m.row = static_cast<int16_t>(row);
  m.health = static_cast<int8_t>(info.health[static_cast<size_t>(di)]);
  m.speed = static_cast<float>(info.speed[static_cast<size_t>(di)]);
  m.base_speed = static_cast<float>(info.base_speed);
  if (kind == MonsterKind::Hunter) {
    // The map and the spawner say 1 cautious and 2 bold.
    m.variant = static_cast<uint8_t>(variant == 2 ? kHunterVariantBold : kHunterVariantCautious);
    if (m.variant == kHunterVariantBold) {
      m.base_speed = static_cast<float>(info.bold_nightmare_speed);
      // On the other difficulties a bold hunter keeps the table's speed, and only its base_speed
      // differs.
      if (di == 2) m.speed = m.base_speed;
    }
  } else if (kind == MonsterKind::SalivaSpitter || kind == MonsterKind::EmberSpitter) {
    m.variant = static_cast<uint8_t>(kind == MonsterKind::SalivaSpitter ? 1 : 2);
  }
  m.target_column = static_cast<uint8_t>(column);
  m.target_row = static_cast<uint8_t>(row);
  m.image = MonsterSheet::GoRight;
  // Drawing from fx_rng leaves the sequence of g.rng, which decides play, undisturbed.
  m.freeze_pattern = static_cast<uint8_t>(g.fx_rng.random(4));  // looks only
  // A kind with name_one_in of 0 is never named here and uses up no draw.
  if (info.name_one_in > 0 && g.rng.random(info.name_one_in) == 0) {
    m.named = true;
    m.tint = NamedOf(kind)->tint;
    if (kind == MonsterKind::Broodling) m.speed = m.base_speed;  // extra fast on every difficulty
  }
  // The record is copied into its list next, so the rectangles must be set by now for a blast to
  // find it before its first update.
  SetMonsterRects(m);
  if (kind == MonsterKind::SegmentedCrawler)
    AddCrawler(g, m);
  else
    g.mission.monsters.list(kind).push_back(m);
}

void SortMonsterList(std::vector<Monster>& list) {
  // Drawn top to bottom; a row's monsters right to left.
  std::sort(list.begin(), list.end(), [](const Monster& a, const Monster& b) {
    // Comparing rounded positions puts monsters less than a pixel apart in the same row. Sorting
    // moves the records, so no reference into the list may be held across it.
    const int ay = RoundHalfEven(a.y), by = RoundHalfEven(b.y);
    if (ay != by) return ay < by;
    return RoundHalfEven(a.x) > RoundHalfEven(b.x);
  });
}

void UpdateMonsterKind(Game& g, MonsterKind kind, int stage) { OpsOf(kind).update(g, kind, stage); }

void DrawMonsterKind(Game& g, MonsterKind kind, int stage) { OpsOf(kind).draw(g, kind, stage); }

void HitByBlast(Game& g, MonsterKind kind, const Rect& hit_rect, bool by_player) {
  const MonsterKindOps& ops = OpsOf(kind);
  // A kind without a hit function is left untouched by the blast here.
  if (ops.hit != nullptr) ops.hit(g, kind, hit_rect, by_player);
}

// A freeze stops movement, decisions and animation by skipping HunterStep; the timers inside the
// record other than hit_cooldown wait with them.
void UpdateHunters(Game& g, MonsterKind kind) {
  std::vector<Monster>& list = g.mission.monsters.list(kind);
  if (list.empty()) return;
  // Sorted only when cycle60 is 0, and before the loop takes references into the list.
  if (g.state.cycle60 == 0) SortMonsterList(list);
  for (size_t i = list.size(); i-- > 0;) {
    Monster& m = list[i];
    // This runs before the freeze check, so the cooldown also counts down on a frozen monster.
    if (m.hit_cooldown > 0) --m.hit_cooldown;
    if (g.state.freeze_timer != 0) {
      if (g.state.freeze_timer >= 1000)
        for (int k = 0; k < 4; ++k) SpawnParticle(g, ParticleKind::Smoke, m.x + 20, m.y + 18);
      continue;
    }
    // Cell and rectangles are brought up to date first, so HunterStep starts from the present
    // position.
    m.column = static_cast<int16_t>(CellOf(m.x));
    m.row = static_cast<int16_t>(CellOf(m.y));
    SetMonsterRects(m);
    // The traits follow the record's kind, not the argument, because SalivaSpitter's list also
    // holds EmberSpitter.
    HunterStep(g, m, *HunterTraitsOf(m.kind));
  }
}

void DrawHunters(Game& g, MonsterKind kind) {
  for (const Monster& m : g.mission.monsters.list(kind)) DrawOne(g, m, *HunterTraitsOf(m.kind));
}

void DrawNameLabels(Game& g, MonsterKind kind) {
  const NamedIndividual* n = NamedOf(kind);
  if (n == nullptr) return;
  EngineDevice& d = g.device;
  std::vector<std::pair<double, double>> named;
  if (kind == MonsterKind::Wanderer) {
    // Wanderers sit in pool slots, where a freed slot keeps its old data, so active is tested
    // along with named.
    for (const WandererSlot& s : g.mission.pools.wanderers.slots)
      if (s.active && s.named) named.emplace_back(s.x, s.y);
  } else {
    for (const Monster& m : g.mission.monsters.list(kind))
      if (m.named) named.emplace_back(m.x, m.y);
  }
  for (const auto& [x, y] : named) {
    const int sx = RoundHalfEven(x) - kArenaOffsetX, sy = RoundHalfEven(y) - kArenaOffsetY;
    d.DrawBox({sx + n->box_dx, sy + n->box_dy, sx + n->box_dx + n->box_w, sy + n->box_dy + 20}, 0xFF00002E, 0xFF00002E,
              4);
    d.TextOut(4, n->name, static_cast<float>(sx + n->name_dx), static_cast<float>(sy + n->name_dy), 0xFF588890, 0);
    if (n->label[0] != '\0')
      d.TextOut(4, n->label, static_cast<float>(sx + n->label_dx), static_cast<float>(sy + n->label_dy), 0xFF588890, 0);
  }
}

void HitHuntersByBlast(Game& g, MonsterKind kind, const Rect& hit_rect, bool by_player) {
  std::vector<Monster>& list = g.mission.monsters.list(kind);
  // Backwards, so that erasing a dead monster does not make the loop skip the next one.
  for (size_t i = list.size(); i-- > 0;) {
    Monster& m = list[i];
    if (!RectsTouch(m.hit_rect, hit_rect)) continue;
    const HunterTraits& t = *HunterTraitsOf(m.kind);
    const MonsterKindInfo& info = *FindMonsterKind(m.kind);
    FrostBurst(g, m, t);
    // A kind with at most 1 health in both the first and third entries skips TakeBlastHit and dies
    // at the first touch.
    if (info.health[0] > 1 || info.health[2] > 1) {
      if (TakeBlastHit(g, m).counted && t.hit_flash) {
        SpawnParticle(g, ParticleKind::ExplosionFlash, m.x + 24, m.y + 24);
        ScatterAround(g, ParticleKind::SootStain, 8, m.x, m.y, 30);
      }
      if (m.health > 0) continue;
    }
    // The copy outlives the erase, which would leave m referring to another record or to none; Die
    // needs the position and kind.
    const Monster dead = m;
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    Die(g, dead, t, by_player);
  }
}

int CountMonstersTouching(const Game& g, const Rect& r) {
  int n = 0;
  for (const MonsterKindInfo& info : kMonsterKindTable) {
    // EmberSpitter shares SalivaSpitter's list, so visiting it as well would count those monsters
    // twice.
    if (!TouchesByBody(info.kind) || info.kind == MonsterKind::EmberSpitter) continue;
    for (const Monster& m : g.mission.monsters.list(info.kind)) n += RectsTouch(m.hit_rect, r) ? 1 : 0;
  }
  // The scorched slot belongs to no kind, so the loop over the kind table does not reach it.
  for (const Monster& m : g.mission.monsters.scorched()) n += RectsTouch(m.hit_rect, r) ? 1 : 0;
  return n + CountPoolMonstersTouching(g, r);
}

// Sets occupied marks and clears none. Positions come from the stored column and row, which
// UpdateHunters refreshes, while the pools work theirs out in MarkPoolCells.
void MarkOccupiedCells(Game& g) {
  for (const MonsterKindInfo& info : kMonsterKindTable) {
    if (!HoldsItsCell(info.kind) || info.kind == MonsterKind::EmberSpitter) continue;
    for (const Monster& m : g.mission.monsters.list(info.kind))
      if (InGrid(m.column, m.row)) g.mission.map.cell(m.column, m.row).occupied = true;
  }
  for (const Monster& m : g.mission.monsters.scorched())
    if (InGrid(m.column, m.row)) g.mission.map.cell(m.column, m.row).occupied = true;
  MarkPoolCells(g);
}

// Clearing a pool only frees its slots and leaves the evict index where it was. Replacing attacks
// also removes the mines already laid.
void ClearMonsters(Game& g) {
  for (auto& list : g.mission.monsters.lists) list.clear();
  g.mission.monsters.crawlers.clear();
  g.mission.pools.wanderers.Clear();
  g.mission.pools.robots.Clear();
  g.mission.attacks = MonsterAttacks{};
}

int CountLiveMonsters(const Game& g) {
  int n = 0;
  // Going through the lists rather than the kinds counts the shared spitter list once and takes in
  // the scorched slot.
  for (const auto& list : g.mission.monsters.lists) n += static_cast<int>(list.size());
  n += static_cast<int>(g.mission.monsters.crawlers.size());
  n += g.mission.pools.wanderers.CountActive() + g.mission.pools.robots.CountActive();
  return n;
}
