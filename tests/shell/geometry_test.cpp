/*
 * Pins down how the rectangle helpers treat borders, and how distances and clock texts come out.
 * The strict and inclusive tests must stay distinct, since the same point gets different answers
 * from them.
 */
#include <gtest/gtest.h>

#include "shell/geometry.h"

TEST(Geometry, PointTestsDifferAtTheEdges) {
  const Rect r{0, 0, 48, 48};
  EXPECT_FALSE(PointInRect({0, 10}, r));
  EXPECT_TRUE(PointInRectIncl({0, 10}, r));
  EXPECT_TRUE(PointInRect({1, 47}, r));
  EXPECT_FALSE(PointInRect({48, 47}, r));
  EXPECT_TRUE(PointInRectIncl({48, 48}, r));
}

TEST(Geometry, RectsTouchCases) {
  struct Case {
    const char* name;
    Rect a, b;
    bool touch;
  };
  // Overlap alone is not enough: the plus sign shares the area from 10 to 20 both ways, yet
  // neither rectangle has a corner in the other, so it counts as apart.
  const Case cases[] = {
      {"identical", {0, 0, 48, 48}, {0, 0, 48, 48}, true},
      {"plus sign", {10, 0, 20, 30}, {0, 10, 30, 20}, false},
      {"nested", {10, 10, 20, 20}, {0, 0, 48, 48}, true},
      {"corner inside", {40, 40, 60, 60}, {0, 0, 48, 48}, true},
      {"corner on the border only", {48, 48, 60, 60}, {0, 0, 48, 48}, false},
      {"shared top, right end inside", {-10, 0, 20, 30}, {0, 0, 48, 48}, true},
      {"shared left, bottom inside", {0, -10, 30, 20}, {0, 0, 48, 48}, true},
      {"apart", {100, 100, 120, 120}, {0, 0, 48, 48}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(RectsTouch(c.a, c.b), c.touch) << c.name;
  EXPECT_TRUE(CornerInsideIncl({48, 48, 60, 60}, {0, 0, 48, 48}));
  EXPECT_FALSE(CornerInside({48, 48, 60, 60}, {0, 0, 48, 48}));
}

TEST(Geometry, DistanceAndClock) {
  EXPECT_DOUBLE_EQ(Distance({0, 0}, {3, 4}), 5.0);
  // Hours show only from 3600 seconds on; 36061 is 10 hours, 1 minute and 1 second.
  const std::pair<int, const char*> clocks[] = {{0, "00:00"},    {59, "00:59"},      {61, "01:01"},
                                                {3599, "59:59"}, {3600, "01:00:00"}, {36000 + 61, "10:01:01"}};
  for (auto [secs, text] : clocks) EXPECT_EQ(FormatClock(secs), text) << secs;
}
