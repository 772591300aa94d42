// SpittingBoss: a 4 x 4 boss rooted to its corner cell. It rests, then now and then
// sprays a fan of ten spits downward; its death opens the map's banner.
#include <algorithm>

#include "monsters/kind_ops.h"

namespace {

constexpr int kLastPattern = 11;
constexpr int kCalmDelay = 8, kSpitDelay = 3;
constexpr int kSpitPattern = 9;
constexpr int kSpriteOffset = 32;
constexpr int kFanSpits = 10;
constexpr int kSpitVariant = 3;

void SprayFan(Game& g, const Monster& m) {
  PlaySoundFrom(g, m, static_cast<int>(g.fx_rng.random(2) == 0 ? SoundId::BugSpit1 : SoundId::BugSpit2), 30);
  // From left through straight down to down-right.
  for (int i = 0; i < kFanSpits; ++i) LaunchSpit(g, 175 + 15 * i, kSpitVariant, m.y + 95, m.x + 13);
}

}  // namespace

void SpawnSpittingBoss(Game& g, int column, int row) {
  Monster m = NewListMonster(g, MonsterKind::SpittingBoss, column, row);
  m.speed = 0;
  m.mode = HunterMode::Walking;  // calm
  m.freeze_pattern = static_cast<uint8_t>(g.fx_rng.random(2));
  g.mission.monsters.list(MonsterKind::SpittingBoss).push_back(m);
}

void UpdateSpittingBoss(Game& g, Monster& m) {
  if (m.hit_cooldown > 0) --m.hit_cooldown;
  if (g.state.freeze_timer != 0) {
    if (g.state.freeze_timer >= 1000)
      for (int k = 0; k < 4; ++k) SpawnParticle(g, ParticleKind::Smoke, m.x + 68, m.y + 66);
    return;
  }
  m.column = static_cast<int16_t>(CellOf(m.x));
  m.row = static_cast<int16_t>(CellOf(m.y));
  SetMonsterRects(m);
  if (m.frame_delay > 0) {
    --m.frame_delay;
    return;
  }
  const bool spitting = m.mode == HunterMode::Attacking;
  ++m.frame;
  if (spitting && m.frame == kSpitPattern) SprayFan(g, m);
  if (m.frame > kLastPattern) {
    m.frame = 0;
    if (spitting)
      m.mode = HunterMode::Walking;
    else if (g.rng.random(3) == 1)
      m.mode = HunterMode::Attacking;
  }
  // The delay of the animation just played, so the other one's first pattern shows that long.
  m.frame_delay = static_cast<uint16_t>(spitting ? kSpitDelay : kCalmDelay);
}

void DrawSpittingBosses(Game& g) {
  for (const Monster& m : g.mission.monsters.list(MonsterKind::SpittingBoss)) {
    const KindSheet sheet = m.mode == HunterMode::Attacking ? KindSheet::Fire : KindSheet::Calm;
    const float px = static_cast<float>(RoundHalfEven(m.x) - kArenaOffsetX - kSpriteOffset);
    const float py = static_cast<float>(RoundHalfEven(m.y) - kArenaOffsetY - kSpriteOffset);
    g.device.DrawSprite(g.images.kind(MonsterKind::SpittingBoss)[sheet], px, py, m.frame, 4);
    DrawFrost(g, m, px + 18, py + 22);
  }
}

void HitSpittingBossesByBlast(Game& g, const Rect& hit_rect, bool by_player) {
  std::vector<Monster>& list = g.mission.monsters.list(MonsterKind::SpittingBoss);
  for (size_t i = list.size(); i-- > 0;) {
    Monster& m = list[i];
    if (!RectsTouch(m.hit_rect, hit_rect)) continue;
    const BlastHit hit = TakeBlastHit(g, m);  // a frozen boss shatters
    if (hit.shattered) ScatterAround(g, ParticleKind::FrostChunk, 18, m.x + 40, m.y + 40, 50);
    if (hit.counted) ScatterAround(g, ParticleKind::SlimeStain, 8, m.x + 20, m.y + 20, 30);
    if (m.health > 0) continue;
    const Monster dead = m;
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    SpawnParticle(g, ParticleKind::SpittingBossCorpse, dead.x + 64, dead.y + 64);
    if (by_player) AwardPoints(g, FindMonsterKind(MonsterKind::SpittingBoss)->score, PointsFor::Kill, dead.x, dead.y);
    ScatterAround(g, ParticleKind::SlimeStain, 15, dead.x + 20, dead.y + 20, 50);
    ScatterAround(g, ParticleKind::Flame, 18, dead.x + 45, dead.y + 65, 80);
    // Whoever's bomb it was, the map hears of the death.
    StartBossDeathTrigger(g);
  }
}
