// The operations row of every kind, and what the kinds share: the list
// update, the common record, the frost overlay, the death drop, the scatter
// and the blast-hit step.
#include "monsters/kind_ops.h"

#include <algorithm>

#include "monsters/boss_query.h"

namespace {

using K = MonsterKind;

// Walks from the back and checks the index again before each step, because an earlier step may
// have shortened the list. Entries appended during the pass wait for the next one: starting with
// three, it visits 2, 1 and 0, and a new entry at 3 gets no tick. Sorting happens before the walk,
// so indices don't shift under it.
template <typename Step>
void UpdateList(Game& g, std::vector<Monster>& list, Step step) {
  if (list.empty()) return;
  if (g.state.cycle60 == 0) SortMonsterList(list);
  // A step may append (a new stage, a risen giant): index, never hold a reference across it.
  for (size_t i = list.size(); i-- > 0;) {
    if (i >= list.size()) continue;
    step(g, list[i]);
  }
}

// Stage 1 belongs to the bomber alone; the other kinds have one stage.
void UpdateWandererKind(Game& g, MonsterKind, int stage) {
  if (stage == 0) UpdateWanderers(g);
}
void DrawWandererKind(Game& g, MonsterKind, int stage) {
  if (stage == 0) DrawWanderers(g);
}
void UpdateRobotKind(Game& g, MonsterKind, int stage) {
  if (stage == 0) UpdateRobots(g);
}
void DrawRobotKind(Game& g, MonsterKind, int stage) {
  if (stage == 0) DrawRobots(g);
}

// One function serves all hunting kinds, so the kind is passed on to select the list.
void UpdateHunterKind(Game& g, MonsterKind kind, int stage) {
  if (stage == 0) UpdateHunters(g, kind);
}
void DrawHunterKind(Game& g, MonsterKind kind, int stage) {
  if (stage == 0) DrawHunters(g, kind);
}

void UpdateBroodMotherKind(Game& g, MonsterKind, int stage) {
  if (stage == 0) UpdateBroodMothers(g);
}
void DrawBroodMotherKind(Game& g, MonsterKind, int stage) {
  if (stage == 0) DrawBroodMothers(g);
}
// The row's signature carries the kind; a function written for a single kind has no use for it, so
// the wrapper drops it.
void HitBroodMotherKind(Game& g, MonsterKind, const Rect& r, bool by_player) {
  HitBroodMothersByBlast(g, r, by_player);
}

void UpdateCrawlerKind(Game& g, MonsterKind, int stage) {
  if (stage == 0) UpdateCrawlers(g);
}
void DrawCrawlerKind(Game& g, MonsterKind, int stage) {
  if (stage == 0) DrawCrawlers(g);
}
void HitCrawlerKind(Game& g, MonsterKind, const Rect& r, bool by_player) { HitCrawlersByBlast(g, r, by_player); }

void SpawnBomberKind(Game& g, MonsterKind, int column, int row, int) { SpawnBomber(g, column, row); }
// The two stages live in separate lists, so each call ticks one of them and the caller has to ask
// for both.
void UpdateBomberKind(Game& g, MonsterKind, int stage) {
  if (stage == 0)
    UpdateList(g, g.mission.monsters.list(K::Bomber), UpdateBomber);
  else
    UpdateList(g, g.mission.monsters.scorched(), [](Game& gg, Monster& m) { UpdateScorchedBomber(gg, m); });
}
void DrawBomberKind(Game& g, MonsterKind, int stage) { DrawBombers(g, stage); }
void HitBomberKind(Game& g, MonsterKind, const Rect& r, bool by_player) { HitBombersByBlast(g, r, by_player); }

void SpawnSpittingBossKind(Game& g, MonsterKind, int column, int row, int) { SpawnSpittingBoss(g, column, row); }
// Ignores the stage, unlike the wrappers that test it: a second call in the same tick would tick
// the boss twice. The giant's wrapper works the same way.
void UpdateSpittingBossKind(Game& g, MonsterKind, int) {
  UpdateList(g, g.mission.monsters.list(K::SpittingBoss), UpdateSpittingBoss);
}
void DrawSpittingBossKind(Game& g, MonsterKind, int) { DrawSpittingBosses(g); }
void HitSpittingBossKind(Game& g, MonsterKind, const Rect& r, bool by_player) {
  HitSpittingBossesByBlast(g, r, by_player);
}

void SpawnGiantKind(Game& g, MonsterKind, int column, int row, int) { SpawnGiant(g, column, row); }
void UpdateGiantKind(Game& g, MonsterKind, int) {
  UpdateList(g, g.mission.monsters.list(K::RevivingGiant), UpdateGiant);
}
void DrawGiantKind(Game& g, MonsterKind, int) { DrawGiants(g); }
// Whoever's bomb it was, a giant's death scores nothing: its remains do.
void HitGiantKind(Game& g, MonsterKind, const Rect& r, bool) { HitGiantsByBlast(g, r); }

// Hunting kinds differ only in their traits, so their rows are built alike. The picture pair has
// two places, and a kind without young fills both with itself.
constexpr MonsterKindOps Hunting(MonsterKind kind, const HunterTraits* traits) {
  return {kind, SpawnWalker, UpdateHunterKind, DrawHunterKind, HitHuntersByBlast, traits, {kind, kind}};
}

// In the order of kMonsterKindTable.
// clang-format off
constexpr std::array<MonsterKindOps, 15> kMonsterKindOps = {{
  {K::Wanderer,         nullptr,               UpdateWandererKind,     DrawWandererKind,     nullptr,             nullptr, {K::Wanderer, K::Wanderer}},
  {K::ShootingRobot,    nullptr,               UpdateRobotKind,        DrawRobotKind,        nullptr,             nullptr, {K::ShootingRobot, K::ShootingRobot}},
  Hunting(K::SalivaSpitter, &kSalivaSpitterTraits),
  Hunting(K::FireRayHunter, &kFireRayHunterTraits),
  Hunting(K::Hunter, &kHunterTraits),
  Hunting(K::Broodling, &kBroodlingTraits),
  Hunting(K::ToughHunter, &kToughHunterTraits),
  Hunting(K::EmberSpitter, &kEmberSpitterTraits),
  {K::BroodMother,      SpawnWalker,           UpdateBroodMotherKind,  DrawBroodMotherKind,  HitBroodMotherKind,  nullptr, {K::BroodMother, K::Broodling}},
  Hunting(K::MineLayer, &kMineLayerTraits),
  Hunting(K::FlameCaster, &kFlameCasterTraits),
  {K::SegmentedCrawler, SpawnWalker,           UpdateCrawlerKind,      DrawCrawlerKind,      HitCrawlerKind,      nullptr, {K::SegmentedCrawler, K::SegmentedCrawler}},
  {K::Bomber,           SpawnBomberKind,       UpdateBomberKind,       DrawBomberKind,       HitBomberKind,       nullptr, {K::Bomber, K::Bomber}},
  {K::SpittingBoss,     SpawnSpittingBossKind, UpdateSpittingBossKind, DrawSpittingBossKind, HitSpittingBossKind, nullptr, {K::SpittingBoss, K::SpittingBoss}},
  {K::RevivingGiant,    SpawnGiantKind,        UpdateGiantKind,        DrawGiantKind,        HitGiantKind,        nullptr, {K::RevivingGiant, K::RevivingGiant}},
}};
// clang-format on
static_assert(EveryKindHasItsOps(kMonsterKindTable, kMonsterKindOps),
              "every row of kMonsterKindTable needs its operations row in kMonsterKindOps, in the same order");

// Maps a kind's value to its row position, worked out at compile time. Values without a row keep
// 0, which is the Wanderer's row, so a lookup with one gives no error. A kind valued 17 or more
// needs a larger array.
constexpr std::array<uint8_t, 17> kOpsIndex = [] {
  std::array<uint8_t, 17> index{};
  for (size_t i = 0; i < kMonsterKindOps.size(); ++i)
    index[static_cast<size_t>(kMonsterKindOps[i].kind)] = static_cast<uint8_t>(i);
  return index;
}();

}  // namespace

// The kind's value isn't range-checked, so it must be below 17.
const MonsterKindOps& OpsOf(MonsterKind kind) { return kMonsterKindOps[kOpsIndex[static_cast<size_t>(kind)]]; }

const HunterTraits* HunterTraitsOf(MonsterKind kind) { return OpsOf(kind).traits; }

// Most rows name one kind twice, so LoadKindImages is called again for the same kind; the brood
// mother's row also brings in the broodling's pictures.
void LoadMonsterPictures(Game& g, MonsterKind kind) {
  for (const MonsterKind shown : OpsOf(kind).pictures) LoadKindImages(g, shown);
}

// Goes by the list alone, so a boss counts as alive until its entry is removed.
bool SpittingBossAlive(const Game& g) { return !g.mission.monsters.list(MonsterKind::SpittingBoss).empty(); }

// The kind must have a row in the table, as the lookup result is used without a test. Target and
// last cell both start as the spawn cell, so the monster has nowhere to go yet and its first
// centre test doesn't snap it. The record is only returned; putting it in a list is up to the
// caller.
Monster NewListMonster(Game& g, MonsterKind kind, int column, int row) {
  const MonsterKindInfo& info = *FindMonsterKind(kind);
  Monster m;
  m.kind = kind;
  m.x = static_cast<float>(CellWorldX(column));
  m.y = static_cast<float>(CellWorldY(row));
  m.column = static_cast<int16_t>(column);
  m.row = static_cast<int16_t>(row);
  m.last_column = column;
  m.last_row = row;
  m.health = static_cast<int8_t>(info.health[static_cast<size_t>(DifficultyIndex(g))]);
  m.speed = static_cast<float>(info.speed[static_cast<size_t>(DifficultyIndex(g))]);
  m.base_speed = static_cast<float>(info.base_speed);
  m.target_column = static_cast<uint8_t>(column);
  m.target_row = static_cast<uint8_t>(row);
  m.image = MonsterSheet::GoRight;
  SetMonsterRects(m);
  return m;
}

void DrawFrost(Game& g, const Monster& m, float px, float py) {
  // A timer of 300 draws in the pulse colour, one of 100 in white at alpha 100.
  const int ft = g.state.freeze_timer;
  if (ft == 0) return;
  // The frost fades out over the freeze's last 255 ticks.
  const Colour c = ft > 254 ? g.state.pulse_colour : WithAlpha(0xFFFFFFFF, ft);
  g.device.DrawSpriteColored(g.images.freeze_effect, px, py, m.freeze_pattern, c, 7);
  // This second copy has a fixed colour, so it doesn't fade with the timer.
  g.device.DrawSpriteColored(g.images.freeze_effect, px + 4, py + 4, m.freeze_pattern, 0x45FFFFFF, 37);
}

void DropOnDeath(Game& g, const Monster& m) {
  const MonsterKindInfo& info = *FindMonsterKind(m.kind);
  // A drop_one_in of 5 drops when the draw from 0 to 4 gives 1; at 1 or less the draw is skipped
  // and the item is certain. Modes other than Survival and Story drop nothing.
  if (g.state.mode == GameMode::Survival) {
    if (info.drop_class != kNoDrop && (info.drop_one_in <= 1 || g.rng.random(info.drop_one_in) == 1))
      DropBonusOfClass(g, m.column, m.row, info.drop_class);
  } else if (g.state.mode == GameMode::Story) {
    DropScoreItem(g, m.column, m.row);
  }
}

// The difference of two draws centres the scatter on the point: a spread of 10 gives offsets from
// -9 to 9, small ones more often. Using fx_rng keeps the particle count from disturbing the
// sequence of g.rng that decides play.
void ScatterAround(Game& g, ParticleKind kind, int count, double x, double y, int spread) {
  for (int i = 0; i < count; ++i)  // looks only
    SpawnParticle(g, kind, x + g.fx_rng.random(spread) - g.fx_rng.random(spread),
                  y + g.fx_rng.random(spread) - g.fx_rng.random(spread));
}

// The two tests are independent, so a first hit during a freeze takes both: health 20 falls to 9
// and both flags are set. On the next touching tick the cooldown blocks the single life, but the
// frost takes ten more. Death isn't handled here; the caller has to look at the health.
BlastHit TakeBlastHit(const Game& g, Monster& m, FrostHit frost) {
  BlastHit hit;
  if (frost == FrostHit::Shatters && g.state.freeze_timer != 0) {
    m.health = static_cast<int8_t>(m.health - 10);
    hit.shattered = true;
  }
  if (m.hit_cooldown == 0) {
    m.health = static_cast<int8_t>(m.health - 1);
    m.hit_cooldown = 50;
    hit.counted = true;
  }
  return hit;
}
