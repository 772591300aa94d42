// Texts a player must read against what lies behind them: the colours the
// screens draw in, over their plates, with the plate over the brightest ground.
#include <gtest/gtest.h>

#include "engine/contrast.h"
#include "shell/palette.h"

namespace {

constexpr Colour kWhiteGround = 0xffffffff;
constexpr Colour kBlack = 0xff000000;

struct Pair {
  const char* text_name;
  Colour text;
  Colour behind;  // opaque
};

}  // namespace

TEST(Readability, ContrastOfTheSameAndOfOpposites) {
  EXPECT_NEAR(ContrastRatio(kWhiteGround, kBlack), 21.0, 0.01);
  EXPECT_NEAR(ContrastRatio(0xff336699, 0xff336699), 1.0, 1e-9);
  EXPECT_EQ(Over(0x80000000, kWhiteGround), 0xff7f7f7fu);
}

TEST(Readability, EveryTextKeepsFourAndAHalfToOneOverItsPlate) {
  const Colour plate_on_white = Over(palette::kTextPlate, kWhiteGround);
  const Colour results_panel_on_white = Over(0xf0202020, kWhiteGround);  // the panel at its full fade
  const Pair pairs[] = {
      {"score top", palette::kHudTop, plate_on_white},
      {"score bottom", palette::kHudBottom, plate_on_white},
      {"points pending", palette::kHudPending, plate_on_white},
      {"rank caption", palette::kLabel, plate_on_white},
      {"rank name", palette::kRank, plate_on_white},
      {"notes on the plate", palette::kNotice, plate_on_white},
      {"notes in the results panel", palette::kNotice, results_panel_on_white},
      {"main folders", palette::kMapFolder, palette::kListWell},
      {"other entries", palette::kMapEntry, palette::kListWell},
      {"damaged maps", palette::kMapDamaged, palette::kListWell},
      // A dark rim makes black the ground right at the glyph's edge.
      {"rimmed welcome line", palette::kLabel, kBlack},
      {"rimmed combo count", 0xff0000ff, kBlack},
  };
  for (const Pair& p : pairs) EXPECT_GE(ContrastRatio(p.text, p.behind), kReadableContrast) << p.text_name;
}
