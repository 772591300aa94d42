#include "versus/random_arena.h"

#include <algorithm>

#include "shell/random.h"
#include "versus/versus_match.h"

namespace {

constexpr uint8_t kCrateCode = 4;  // the map format's breakable wall
constexpr int kLastColumn = kMapColumns - 1, kLastRow = kMapRows - 1;

// The cells a corner start keeps open (mirrored to each corner): the start,
// two cells along each wall and the cell round the first pillar, so a bomb
// laid on the start leaves a way out of its cross.
constexpr int kOpen[][2] = {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {1, 3}, {3, 2}, {2, 3}};

bool KeptOpen(int c, int r) {
  const int mc = std::min(c, kLastColumn - c), mr = std::min(r, kLastRow - r);
  for (const auto& k : kOpen)
    if (k[0] == mc && k[1] == mr) return true;
  return false;
}

}  // namespace

void LayRandomArena(MapFileData& frame, uint32_t seed, int attempt) {
  Random rng((static_cast<uint64_t>(seed) << 8) ^ static_cast<uint64_t>(attempt) ^ 0x5a17a7e5ull);
  // What the frame offers: its pillar, and the items one of its crates holds.
  FileCell pillar{}, crate{};
  BonusPermission items{};
  for (int c = 1; c < kLastColumn; ++c)
    for (int r = 1; r < kLastRow; ++r) {
      const FileCell& f = frame.cell(c, r);
      if (f.solid && f.has_tile && pillar.solid == 0) pillar = f;
      if (f.object_code == kCrateCode && crate.object_code == 0) crate = f;
      if (frame.bonus_at(c, r).lay != 0 && items.lay == 0) items = frame.bonus_at(c, r);
    }
  if (pillar.solid == 0) pillar = frame.cell(0, 0);
  crate.object_code = kCrateCode;
  // Draw the top-left quarter (middle row and column included), mirror it out.
  const int half_c = kLastColumn / 2, half_r = kLastRow / 2;
  const int crate_share = 45 + rng.random(30);  // per cent of the open floor
  for (int c = 1; c <= half_c; ++c)
    for (int r = 1; r <= half_r; ++r) {
      FileCell f{};
      BonusPermission b{};
      const bool grid = c % 2 == 0 && r % 2 == 0;
      if (grid && rng.random(6) != 0) {
        f = pillar;  // most of the pillar grid stands; a few gaps open new ways
      } else if (!KeptOpen(c, r) && rng.random(100) < crate_share) {
        f = crate;
        if (items.lay != 0 && rng.random(3) == 0) b = items;
      }
      f.object_code = f.object_code == kCrateCode ? kCrateCode : 0;
      for (const int cc : {c, kLastColumn - c})
        for (const int rr : {r, kLastRow - r}) {
          frame.cell(cc, rr) = f;
          frame.bonus_at(cc, rr) = b;
        }
    }
  frame.has_bonus = true;
  frame.starts = {{1, 1}, {kLastColumn - 1, 1}, {1, kLastRow - 1}, {kLastColumn - 1, kLastRow - 1}};
  frame.header.title = "Random";
}
