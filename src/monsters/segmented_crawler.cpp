// SegmentedCrawler: a hunting head that never turns back on itself, and a body of 20
// segments laid along the head's recent path. Only the head can be hit, and
// one blast there kills the whole creature. Its touch does not hurt.
#include <algorithm>
#include <cmath>

#include "monsters/grid_steps.h"
#include "monsters/kind_ops.h"

namespace {

// The head chooses a direction on cell centres, by a path search to the nearer player, and moves
// between them in a straight line. Each tick it travels, its position and angle join the end of a
// trail, and the segments are placed at fixed distances along that trail, so the body repeats the
// head's path without any steering of its own. The drawn angle turns gradually towards a target
// and has no effect on movement. Updating also sorts the list now and then, which sets the drawing
// order, and a blast that touches a head removes the whole entry.
constexpr int kHuntRange = 255;
constexpr int kStepLimit = 20;

float FacingAngle(Direction d) {
  switch (d) {
    case Direction::Up: return 180;
    case Direction::Right: return 270;
    case Direction::Left: return 90;
    default: return 0;
  }
}

// The head swings to one side instead of reversing, in the order of preference
// for each reversal; the straight way back is the last resort.
Direction Swing(Direction old_dir, Direction new_dir, const std::array<bool, 4>& blocked) {
  // Moving up with a path that leads down, it tries right, then left, and only then down. If all
  // three are blocked the result is None and the head stands.
  Direction order[3];
  if (old_dir == Direction::Up || old_dir == Direction::Down)
    order[0] = Direction::Right, order[1] = Direction::Left;
  else
    order[0] = Direction::Up, order[1] = Direction::Down;
  order[2] = new_dir;
  for (Direction d : order)
    if (!blocked[static_cast<size_t>(d)]) return d;
  return Direction::None;
}

bool Opposite(Direction a, Direction b) {
  const int x = static_cast<int>(a), y = static_cast<int>(b);
  // Directions come in pairs, up and down as 0 and 1, right and left as 2 and 3, so halving gives
  // the same number for both of a pair. This relies on the order of the enum.
  return a != Direction::None && b != Direction::None && x != y && x / 2 == y / 2;
}

void TurnHead(Crawler& c) {
  const float a = c.angle, t = c.target_angle;
  float next = a;
  // Facing down is both 0 and 360. From 270 the angle climbs 15 steps to 360, and the next step
  // gives 366, which becomes 0. Without this case it would turn the long way, down through 180.
  if (t == 0 && a >= 270)
    next = a + 6;  // up through 360
  else if (t == 270 && a == 0)
    next = a - 6;  // down through 360
  else if (a < t)
    next = std::min(a + 6, t);
  else if (a > t)
    next = std::max(a - 6, t);
  next = std::round(next);
  if (next > 360) next = 0;
  if (next < 0) next = 360;
  c.angle = next;
}

void AdvanceTrail(Crawler& c) {
  // The oldest point drops off the front and the newest goes in at the back.
  std::copy(c.trail.begin() + 1, c.trail.end(), c.trail.begin());
  c.trail.back() = {c.head.x, c.head.y, c.angle};
  for (int i = 0; i < kCrawlerSegments; ++i) {
    // Segment 0 takes the oldest point it can, index 1, and is the tail; segment 19 takes index
    // 286 and follows the head. Neighbours are 15 recorded ticks apart, so the trail must hold at
    // least 287 points.
    const CrawlerTrailPoint& p = c.trail[static_cast<size_t>(1 + 15 * i)];
    CrawlerSegment& s = c.segments[static_cast<size_t>(i)];
    s.x = p.x, s.y = p.y, s.angle = p.angle;
  }
}

void Decide(Game& g, Crawler& c, const std::array<bool, 4>& blocked) {
  Monster& h = c.head;
  const Player& p1 = g.mission.players.p[1];
  const Player& p2 = g.mission.players.p[2];
  // An absent player counts as 999, beyond the hunt range, so with nobody present the function
  // returns below. On equal distances player 1 is chosen.
  const int d1 = p1.present ? Manhattan(h.column, h.row, PlayerColumn(p1), PlayerRow(p1)) : 999;
  const int d2 = p2.present ? Manhattan(h.column, h.row, PlayerColumn(p2), PlayerRow(p2)) : 999;
  const int who = d2 < d1 ? 2 : 1;
  const int dist = who == 2 ? d2 : d1;
  // Without a player in reach the head keeps its direction.
  if (dist > kHuntRange) return;
  const Player& p = g.mission.players.p[who];
  h.target_column = static_cast<uint8_t>(std::clamp(PlayerColumn(p), 0, kMapColumns - 1));
  h.target_row = static_cast<uint8_t>(std::clamp(PlayerRow(p), 0, kMapRows - 1));
  // The switch is shared by the path searches, so it is set before the call instead of relying on
  // what the last one left.
  g.mission.path.danger_switch = false;
  Direction d = FindPathMonster(g, h.column, h.row, h.target_column, h.target_row, false, kStepLimit)
                    ? FromSearchCode(g.mission.path.first_direction)
                    : Direction::None;
  // After a stop the old direction is None and nothing counts as a reversal, so the head may then
  // leave the way it came.
  if (Opposite(h.direction, d)) {
    d = Swing(h.direction, d, blocked);  // keeps its old facing for this cell
  } else if (d != Direction::None) {
    c.target_angle = FacingAngle(d);
  }
  // A failed search stores None here, which makes UpdateOne stand the head still. It stays centred
  // and searches again on the next tick.
  h.direction = d;
  if (d != Direction::None) h.mode = HunterMode::Walking;
}

void UpdateOne(Game& g, Crawler& c) {
  Monster& h = c.head;
  // Recorded before the move, so the trail holds where the head was. A standing head adds nothing;
  // otherwise its points would pile up and draw the body in under it.
  if (g.mission.players.p[1].present && h.direction != Direction::None) AdvanceTrail(c);
  h.column = static_cast<int16_t>(CellOf(h.x));
  h.row = static_cast<int16_t>(CellOf(h.y));
  SetMonsterRects(h);
  std::array<bool, 4> blocked{};
  for (int k = 0; k < 4; ++k) {
    const int nc = h.column + kDc[k], nr = h.row + kDr[k];
    if (!InGrid(nc, nr)) {
      blocked[static_cast<size_t>(k)] = true;
      continue;
    }
    const MapCell& cell = g.mission.map.cell(nc, nr);
    blocked[static_cast<size_t>(k)] = cell.solid || cell.has_bomb || cell.blast;
  }
  TurnHead(c);
  const bool centred = RoundHalfEven(h.x) % 48 == 0 && RoundHalfEven(h.y) % 48 == 0;
  if (centred && h.mode != HunterMode::Attacking) Decide(g, c, blocked);
  if (h.direction == Direction::None) h.mode = HunterMode::Standing;
  if (h.mode == HunterMode::Walking) {
    const int k = static_cast<int>(h.direction);
    h.x += static_cast<float>(kDc[k]) * h.speed;
    h.y += static_cast<float>(kDr[k]) * h.speed;
    SetMonsterRects(h);
  }
  // A standing crawler stops rippling as well, since the segment patterns advance below together
  // with the head's.
  if (h.direction == Direction::None) return;
  if (h.frame_delay > 0) {
    --h.frame_delay;
    return;
  }
  h.frame = static_cast<uint16_t>(h.frame >= 15 ? 0 : h.frame + 1);
  h.frame_delay = 0;  // the head's delay: a new pattern every tick
  for (CrawlerSegment& s : c.segments) s.pattern = s.pattern >= 15 ? 0 : s.pattern + 1;
}

// The engine counts 256 units to a full turn: 90 degrees is 64 and 270 is 192.
int EngineAngle(float degrees) { return RoundHalfEven(degrees / 360.0 * 256.0); }

}  // namespace

void AddCrawler(Game& g, const Monster& head) {
  Crawler c;
  c.head = head;
  c.head.direction = Direction::None;
  for (CrawlerSegment& s : c.segments) s = {head.x, head.y, 0, 0};
  // The trail starts filled with the spawn point, so the body lies folded under the head and
  // unrolls as it travels. The tail starts moving 285 recorded ticks after segment 19.
  for (CrawlerTrailPoint& p : c.trail) p = {head.x, head.y, 0};
  g.mission.monsters.crawlers.push_back(c);
}

void UpdateCrawlers(Game& g) {
  std::vector<Crawler>& list = g.mission.monsters.crawlers;
  if (list.empty()) return;
  // Sorted from top to bottom, so that lower crawlers are drawn later and stand in front; on the
  // same height the one further right comes first.
  if (g.state.cycle60 == 0)
    std::sort(list.begin(), list.end(), [](const Crawler& a, const Crawler& b) {
      const int ay = RoundHalfEven(a.head.y), by = RoundHalfEven(b.head.y);
      if (ay != by) return ay < by;
      return RoundHalfEven(a.head.x) > RoundHalfEven(b.head.x);
    });
  for (size_t i = list.size(); i-- > 0;) {
    Crawler& c = list[i];
    if (c.head.hit_cooldown > 0) --c.head.hit_cooldown;
    if (g.state.freeze_timer != 0) {
      if (g.state.freeze_timer >= 1000)
        for (int k = 0; k < 4; ++k) SpawnParticle(g, ParticleKind::Smoke, c.head.x + 20, c.head.y + 18);
      continue;
    }
    UpdateOne(g, c);
  }
}

void DrawCrawlers(Game& g) {
  EngineDevice& d = g.device;
  const KindImages& set = g.images.kind(MonsterKind::SegmentedCrawler);
  const SpriteImage& body = set[KindSheet::Body];
  const SpriteImage& head = set[KindSheet::Head];
  const bool shadows = g.settings.gfx_shadows;
  auto centre = [](float x, float y, float& cx, float& cy) {
    cx = static_cast<float>(RoundHalfEven(x) - kArenaOffsetX + 24);
    cy = static_cast<float>(RoundHalfEven(y) - kArenaOffsetY + 24);
  };
  for (const Crawler& c : g.mission.monsters.crawlers) {
    float cx = 0, cy = 0;
    centre(c.head.x, c.head.y, cx, cy);
    const int head_angle = EngineAngle(c.angle);
    if (g.settings.gfx_smooth_animation)
      d.DrawSpriteRotatedColored(head, cx, cy, head_angle, 1.0f, c.head.frame == 0 ? 15 : c.head.frame - 1, 0x50FFFFFF,
                                 5);
    for (int i = 0; i < kCrawlerSegments; ++i) {
      const CrawlerSegment& s = c.segments[static_cast<size_t>(i)];
      float sx = 0, sy = 0;
      centre(s.x, s.y, sx, sy);
      // Neighbouring segments show different patterns so the body ripples.
      int pattern = static_cast<int>(s.pattern) + 2 * i;
      while (pattern > 15) pattern -= 15;
      const int a = EngineAngle(s.angle);
      if (shadows) d.DrawSpriteRotatedColored(body, sx + 4, sy + 4, a, 1.0f, pattern, 0x45FFFFFF, 37);
      d.DrawSpriteRotated(body, sx, sy, a, 1.0f, pattern, 4);
    }
    // The head comes after the segments so that it lies on top of the body.
    if (shadows) d.DrawSpriteRotatedColored(head, cx + 4, cy + 4, head_angle, 1.0f, c.head.frame, 0x45FFFFFF, 37);
    d.DrawSpriteRotated(head, cx, cy, head_angle, 1.0f, c.head.frame, 4);
  }
}

void HitCrawlersByBlast(Game& g, const Rect& hit_rect, bool by_player) {
  std::vector<Crawler>& list = g.mission.monsters.crawlers;
  for (size_t i = list.size(); i-- > 0;) {
    // Neither health nor the hit cooldown is consulted, so the first touch is enough.
    if (!RectsTouch(list[i].head.hit_rect, hit_rect)) continue;
    // Copied before the erase, since the stains and the points still need its position.
    const Monster head = list[i].head;
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    ScatterAround(g, ParticleKind::SlimeStain, 8, head.x, head.y, 30);
    if (by_player)
      AwardPoints(g, FindMonsterKind(MonsterKind::SegmentedCrawler)->score, PointsFor::Kill, head.x, head.y);
  }
}
