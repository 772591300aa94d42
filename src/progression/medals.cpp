#include "progression/medals.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "game/game.h"
#include "shell/palette.h"

namespace {

struct RankRow {
  const char* name;
  const char* map;  // completing it earns the rank; none for the first
  const char* caption;
  const char* award_line;
};

// clang-format off
constexpr std::array<RankRow, kMaxRank + 1> kRanks{{
    {"Private",    "",            "No progress", "Private"},
    {"Corporal",   "Map_001.map", "Level 1",     "Wonder what's next?"},
    {"Sergeant",   "Map_005.map", "Level 5",     "Keep it up! It's not^&that hard, is it?"},
    {"Lieutenant", "Map_012.map", "Level 12",    "He-he, you could beat^&them even without bombs!^&With your bare hands!"},
    {"Captain",    "Map_021.map", "Level 21",    "A regular larva would be^&stronger than this^&monster!"},
    {"Major",      "Map_025.map", "Level 25",    "Robots are just pitiful^&pieces of iron!"},
    {"Colonel",    "Map_030.map", "Level 30",    "Great job!"},
    {"Brigadier",  "Map_035.map", "Level 35",    "It's almost over, just^&a little more!"},
    {"General",    "Map_039.map", "Level 39",    "Fantastic! Now you can^&easily take Top in^&Survival."},
}};
// clang-format on

// Sound ids of the medal panel and of a new rank.
constexpr int kMedalHoverSound = 20;
constexpr int kNewRankSound = 21;

constexpr Rect kRankButton{0, 390, 96, 554};
constexpr Rect kMedalRow = kMedalRowRect;
constexpr Rect kCaptionBox{70, 250, 205, 295};

// The eight slots side by side inside the medal row: the sheet's 96 x 164
// patterns drawn at 0.7 with a small gap.
constexpr float kSlotScale = 0.7f;
constexpr int kSlotWidth = 67, kSlotHeight = 115, kSlotStep = 71, kSlotTop = 310;
constexpr int kSlotLeft = kMedalRow.left + (kMedalRow.right - kMedalRow.left - (7 * kSlotStep + kSlotWidth)) / 2;

Rect SlotRect(int i) {
  const int x = kSlotLeft + kSlotStep * i;
  return {x, kSlotTop, x + kSlotWidth, kSlotTop + kSlotHeight};
}

const RankRow* Row(int level) {
  return level >= 0 && level <= kMaxRank ? &kRanks[static_cast<size_t>(level)] : nullptr;
}

// One fade step: up by 4 while `inside`, else down by 3.
void Fade(MedalPanel& m, bool inside) {
  m.panel_alpha = std::clamp(m.panel_alpha + (inside ? 4 : -3), 0, 160);
  m.content_alpha = std::clamp(m.content_alpha + (inside ? 4 : -3), 0, 255);
}

int Rank(const Game& g) { return std::min<int>(g.progress.rank_level(), kMaxRank); }

}  // namespace

const char* RankName(int level) { return Row(level) ? Row(level)->name : ""; }
const char* LevelCaption(int level) { return Row(level) ? Row(level)->caption : ""; }
const char* AwardLine(int level) { return Row(level) ? Row(level)->award_line : ""; }

int RankOfMap(const std::string& name) {
  // The Story button and the canyon run load maps by lower-case names; a saved
  // game resumed at a rank map must still earn its rank.
  const auto same = [](const std::string& a, const char* b) {
    return std::equal(a.begin(), a.end(), b, b + std::char_traits<char>::length(b), [](char x, char y) {
      return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
  };
  for (int level = 1; level <= kMaxRank; ++level)
    if (same(name, kRanks[static_cast<size_t>(level)].map)) return level;
  return -1;
}

bool RaiseRank(Game& g, const std::string& name) {
  const int old = g.progress.rank_level();
  const int earned = RankOfMap(name);
  if (earned > old) g.progress.set_rank_level(static_cast<uint8_t>(earned));
  SaveProgress(g);
  const bool raised = g.progress.rank_level() != old;
  // The results panel opened next shows the award.
  g.results.pending_award = raised ? g.progress.rank_level() : 0;
  if (raised) PlaySound(g, kNewRankSound);
  return raised;
}

void MedalPanelStep(Game& g) {
  MedalPanel& m = g.medal_panel;
  const Point mouse{g.state.mouse_x, g.state.mouse_y};
  // An earned medal under the pointer takes the caption, with a click of sound when it changes.
  const int rank = Rank(g);
  m.caption = rank;
  for (int i = 0; i < rank; ++i) {
    if (!PointInRect(mouse, SlotRect(i))) continue;
    if (m.selected != i + 1) {
      m.selected = i + 1;
      PlaySound(g, kMedalHoverSound);
    }
    m.caption = i + 1;
  }
  if (m.caption == rank) m.selected = rank;
  const bool on_button = PointInRect(mouse, kRankButton);
  Fade(m, on_button);
  if (m.panel_alpha == 0 || on_button) return;
  // Moving from the button onto the medals keeps the panel open.
  Fade(m, PointInRect(mouse, kMedalRow));
}

Rect MedalSlotRect(int i) { return SlotRect(i); }

void DrawMedalPanel(Game& g) {
  EngineDevice& d = g.device;
  const MedalPanel& m = g.medal_panel;
  const int rank = Rank(g);
  const SpriteImage& sheet = g.images.medal_sheet;
  // On its own plate: the ground under the corner is bright sand.
  const int name_w = std::max(d.TextWidth(6, "Your Rank:"), d.TextWidth(6, RankName(rank)));
  d.DrawBox({84, 496, 96 + name_w, 542}, palette::kTextPlate, palette::kTextPlateBorder, 4);
  d.TextOut(6, "Your Rank:", 90, 500, palette::kLabel, 0);
  d.TextOut(6, RankName(rank), 90, 523, palette::kRank, 0);
  if (rank > 0) {
    d.DrawSpriteColored(sheet, 2, 392, 7 + rank, 0x20ffffff, 37);
    d.DrawSpriteColored(sheet, 4, 394, 7 + rank, 0x20ffffff, 37);
    d.DrawSpriteColored(sheet, 0, 390, 7 + rank, 0xffffffff, 5);
  } else {
    d.DrawSpriteColored(sheet, 0, 390, 0, 0xa0ffffff, 5);
  }
  // The panel's fill is more opaque than its fade so the captions read on any ground.
  const Colour fill = WithAlpha(0x161616, std::min(255, m.panel_alpha * 3 / 2));
  const Colour border = WithAlpha(0x559977, m.panel_alpha);
  d.DrawBox(kMedalRow, fill, border, 4);
  d.DrawBox(kCaptionBox, fill, border, 4);
  if (m.panel_alpha == 0 && m.content_alpha == 0) return;

  const int c = m.caption;
  const int ca = m.content_alpha;
  d.TextOut(6, std::string(LevelCaption(c)) + ":", 76, 254, WithAlpha(palette::kLabel, ca), 0);
  d.TextOut(6, RankName(c), 76, 273, WithAlpha(palette::kRank, ca), 0);
  d.TextOut(6, g.state.profile_name + "'s Awards", 250, 280, WithAlpha(palette::kLabel, ca), 0);
  const Colour shadow = std::min<Colour>(0x20ffffff, WithAlpha(0xffffff, ca));
  for (int j = 0; j < kMaxRank; ++j) {
    const Rect slot = SlotRect(j);
    const float x = static_cast<float>(slot.left), y = static_cast<float>(slot.top);
    if (j < rank) {
      d.DrawSpriteScaledColored(sheet, x + 2, y + 2, 8 + j, kSlotScale, shadow, 37);
      d.DrawSpriteScaledColored(sheet, x + 3, y + 3, 8 + j, kSlotScale, shadow, 37);
      const float lift = j + 1 == c ? 2.0f : 0.0f;
      d.DrawSpriteScaledColored(sheet, x - lift, y - lift, 8 + j, kSlotScale, WithAlpha(0xffffff, ca), 5);
    } else {
      d.DrawSpriteScaledColored(sheet, x, y, j, kSlotScale,
                                std::min<Colour>(0x90ffffff, WithAlpha(0xffffff, m.panel_alpha)), 7);
    }
  }
}
