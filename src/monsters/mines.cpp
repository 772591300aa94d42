// The mines MineLayer lays where it stands: one per cell, set off by a player
// stepping on one or by a blast reaching it.
#include "monsters/kind_ops.h"

namespace {

// Where the mine lies against the layer, by the layer's facing.
constexpr float kLieX[4] = {0, 0, 21, -21};  // Up, Down, Right, Left
// Both tables are indexed by the direction number, so a layer at (100, 100) facing Right puts the
// mine's corner at (121, 104).
constexpr float kLieY[4] = {-9, 27, 4, 6};

// The mine keeps the layer's position, and the facing offset is added wherever the mine's own
// place is needed. The picture is 48 pixels square; an inset of 14 on each side leaves a 20 pixel
// square that sets it off.
void SetRects(Mine& m) {
  const int k = m.direction & 3;
  const int sx = RoundHalfEven(m.x + kLieX[k]) - kArenaOffsetX, sy = RoundHalfEven(m.y + kLieY[k]) - kArenaOffsetY;
  m.draw_rect = {sx, sy, sx + 48, sy + 48};
  m.hit_rect = {sx + 14, sy + 14, sx + 34, sy + 34};
}

// Callers erase the mine first and pass a copy. Clearing the mark lets MaybeLaysAMine choose this
// cell again.
void GoOff(Game& g, const Mine& m) {
  if (InGrid(m.column, m.row)) g.mission.map.cell(m.column, m.row).object_mark = false;
  const int k = m.direction & 3;
  const double x = m.x + kLieX[k], y = m.y + kLieY[k];
  ScatterAround(g, ParticleKind::ExplosionFlash, 3, x + 20, y + 20, 8);
  const Player& p1 = g.mission.players.p[1];
  PlaySoundAt(g, SoundId::Explosion, (x - p1.x) / 40, (y - p1.y) / 40);
}

}  // namespace

// Sets the cell's mark but does not test it; MaybeLaysAMine does that before the attack starts.
void LayMine(Game& g, int direction, int column, int row, double y, double x) {
  if (!InGrid(column, row)) return;
  Mine m;
  // A layer standing still lays the mine in front of its feet.
  m.direction = direction >= 0 && direction <= 3 ? direction : static_cast<int>(Direction::Down);
  m.column = static_cast<uint8_t>(column);
  m.row = static_cast<uint8_t>(row);
  m.x = static_cast<float>(x);
  m.y = static_cast<float>(y);
  SetRects(m);
  g.mission.map.cell(column, row).object_mark = true;
  const int k = m.direction & 3;
  for (int i = 0; i < 4; ++i) SpawnParticle(g, ParticleKind::Smoke, m.x + kLieX[k] + 20, m.y + kLieY[k] + 18);
  g.mission.attacks.mines.push_back(m);
}

void UpdateMines(Game& g) {
  std::vector<Mine>& list = g.mission.attacks.mines;
  // Walking backwards keeps the indexes still to be visited valid after an erase.
  for (size_t i = list.size(); i-- > 0;) {
    Mine& m = list[i];
    SetRects(m);
    bool off = false;
    // The loop stops at the first player touched, so one mine hurts one player, and player 1 is
    // tried first.
    for (int p = 1; p <= 2 && !off; ++p) {
      Player& pl = g.mission.players.p[p];
      if (!pl.present || !CornerInside(m.hit_rect, pl.core_rect)) continue;
      HurtPlayer(g, p, 1);
      PlayerHit(g, p);
      off = true;
    }
    if (!off) continue;
    // The reference m points into the list, so the record is copied out before erase shifts its
    // neighbours.
    const Mine gone = m;
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    GoOff(g, gone);
  }
}

void HitMinesByBlast(Game& g, const Rect& hit_rect) {
  std::vector<Mine>& list = g.mission.attacks.mines;
  for (size_t i = list.size(); i-- > 0;) {
    if (!RectsTouch(list[i].hit_rect, hit_rect)) continue;
    const Mine gone = list[i];
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    GoOff(g, gone);
  }
}

void DrawMines(Game& g) {
  EngineDevice& d = g.device;
  const SpriteImage& img = g.images.kind(MonsterKind::MineLayer)[KindSheet::Mine];
  for (const Mine& m : g.mission.attacks.mines) {
    const float sx = static_cast<float>(m.draw_rect.left), sy = static_cast<float>(m.draw_rect.top);
    // The faint copy, 3 pixels right and down, goes first so that the mine is drawn over it.
    d.DrawSpriteColored(img, sx - 24 + 3, sy - 24 + 3, m.direction, 0x50FFFFFF, 37);
    d.DrawSprite(img, sx - 24, sy - 24, m.direction, 4);
  }
}
