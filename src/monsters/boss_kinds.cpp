// The store handling the bomber, the giant and the boss share with every list
// kind, and the hand-over from the framework.
#include "monsters/boss_kinds.h"

#include <algorithm>

#include "monsters/boss_query.h"

namespace {

// Drawn top to bottom; a row's monsters right to left.
void SortForDrawing(std::vector<Monster>& list) {
  // Positions are compared as rounded pixels, so tiny fractional differences don't reorder a row:
  // y 95.8 and 96.2 both become 96, and x then decides.
  std::sort(list.begin(), list.end(), [](const Monster& a, const Monster& b) {
    const int ay = RoundHalfEven(a.y), by = RoundHalfEven(b.y);
    if (ay != by) return ay < by;
    return RoundHalfEven(a.x) > RoundHalfEven(b.x);
  });
}

// Walks the list from back to front, so a step may erase its own entry: the entries that shift
// down have already had their turn. Whatever a step appends lands behind the index and waits for
// the next pass.
template <typename Step>
void UpdateList(Game& g, std::vector<Monster>& list, Step step) {
  if (list.empty()) return;
  // Sorting comes before the walk because reordering during it could step one monster twice and
  // miss another.
  if (g.state.cycle60 == 0) SortForDrawing(list);
  // A step may append (a new stage, a risen giant): index, never hold a reference across it.
  for (size_t i = list.size(); i-- > 0;) {
    // Guards against a step that removes several entries. If five shrink to two at index 4,
    // indices 3 and 2 are skipped and the walk resumes at 1.
    if (i >= list.size()) continue;
    step(g, list[i]);
  }
}

}  // namespace

// Goes by the list alone, not by health, so a boss counts until its record is erased.
bool SpittingBossAlive(const Game& g) { return !g.monsters.list(MonsterKind::SpittingBoss).empty(); }

void SpawnBossKind(Game& g, MonsterKind kind, int column, int row) {
  // Checked once here for the three spawners, before any of them sees the cell.
  if (!InGrid(column, row)) {
    ConsoleError(g, "A monster outside the arena was not placed");
    return;
  }
  switch (kind) {
    case MonsterKind::Bomber: SpawnBomber(g, column, row); break;
    case MonsterKind::SpittingBoss: SpawnSpittingBoss(g, column, row); break;
    case MonsterKind::RevivingGiant: SpawnGiant(g, column, row); break;
    default: break;
  }
}

// Only the bomber reads the stage: 0 walks its ordinary list, and any other value walks the
// separate scorched list.
void UpdateBossKind(Game& g, MonsterKind kind, int stage) {
  switch (kind) {
    case MonsterKind::Bomber:
      if (stage == 0)
        UpdateList(g, g.monsters.list(kind), UpdateBomber);
      else
        UpdateList(g, g.monsters.scorched(), [](Game& gg, Monster& m) { UpdateScorchedBomber(gg, m); });
      break;
    case MonsterKind::SpittingBoss: UpdateList(g, g.monsters.list(kind), UpdateSpittingBoss); break;
    case MonsterKind::RevivingGiant: UpdateList(g, g.monsters.list(kind), UpdateGiant); break;
    default: break;
  }
}

void DrawBossKind(Game& g, MonsterKind kind, int stage) {
  switch (kind) {
    case MonsterKind::Bomber: DrawBombers(g, stage); break;
    case MonsterKind::SpittingBoss: DrawSpittingBosses(g); break;
    case MonsterKind::RevivingGiant: DrawGiants(g); break;
    default: break;
  }
}

void HitBossKind(Game& g, MonsterKind kind, const Rect& hit_rect, bool by_player) {
  switch (kind) {
    case MonsterKind::Bomber: HitBombersByBlast(g, hit_rect, by_player); break;
    case MonsterKind::SpittingBoss: HitSpittingBossesByBlast(g, hit_rect, by_player); break;
    // The giant's handler isn't told who caused the blast, unlike the other two.
    case MonsterKind::RevivingGiant: HitGiantsByBlast(g, hit_rect); break;
    default: break;
  }
}

// Returns a filled record by value and puts it in no list; storing it is left to the caller.
Monster NewListMonster(Game& g, MonsterKind kind, int column, int row) {
  LoadKindImages(g, kind);
  // The lookup gives nullptr for a kind without a table row, so the kind passed in must have one.
  const MonsterKindInfo& info = *FindMonsterKind(kind);
  Monster m;
  m.kind = kind;
  m.x = static_cast<float>(CellWorldX(column));
  m.y = static_cast<float>(CellWorldY(row));
  m.column = static_cast<int16_t>(column);
  m.row = static_cast<int16_t>(row);
  m.last_column = column;
  m.last_row = row;
  // The difficulty index picks from Normal, Hard and Nightmare, in that order: a spitting boss
  // gets 5, 7 or 9.
  m.health = static_cast<int8_t>(info.health[static_cast<size_t>(DifficultyIndex(g))]);
  m.speed = static_cast<float>(info.speed[static_cast<size_t>(DifficultyIndex(g))]);
  m.base_speed = static_cast<float>(info.base_speed);
  // The target starts as the monster's own cell, so a new monster has nowhere to go yet.
  m.target_column = static_cast<uint8_t>(column);
  m.target_row = static_cast<uint8_t>(row);
  m.image = MonsterSheet::GoRight;
  // Comes last, once kind and position are set.
  SetMonsterRects(m);
  return m;
}

void DrawFrost(Game& g, const Monster& m, float px, float py) {
  const int ft = g.state.freeze_timer;
  if (ft == 0) return;
  // The frost fades out over the freeze's last 255 ticks.
  const Colour c = ft > 254 ? g.state.pulse_colour : WithAlpha(0xFFFFFFFF, ft);
  g.device.DrawSpriteColored(g.images.freeze_effect, px, py, m.freeze_pattern, c, 7);
  // The second layer, shifted by 4 pixels, keeps its fixed alpha of 0x45 while the first one
  // fades.
  g.device.DrawSpriteColored(g.images.freeze_effect, px + 4, py + 4, m.freeze_pattern, 0x45FFFFFF, 37);
}

void DropOnDeath(Game& g, const Monster& m) {
  const MonsterKindInfo& info = *FindMonsterKind(m.kind);
  if (g.state.mode == GameMode::Survival) {
    // kNoDrop and certain drops are settled before the roll, so neither uses up a number from
    // g.rng.
    if (info.drop_class != kNoDrop && (info.drop_one_in <= 1 || g.rng.random(info.drop_one_in) == 1))
      DropBonusOfClass(g, m.column, m.row, info.drop_class);
  } else if (g.state.mode == GameMode::Story) {
    DropScoreItem(g, m.column, m.row);
  }
}

void ScatterAround(Game& g, ParticleKind kind, int count, double x, double y, int spread) {
  // Draws come from fx_rng, so the particle count never shifts the g.rng sequence that decides
  // drops. Subtracting one draw from another centres the scatter on (x, y).
  for (int i = 0; i < count; ++i)  // looks only
    SpawnParticle(g, kind, x + g.fx_rng.random(spread) - g.fx_rng.random(spread),
                  y + g.fx_rng.random(spread) - g.fx_rng.random(spread));
}
