#pragma once
// Hit and contact tests with the game's exact edge rules, and the clock text.
#include <string>

#include "engine/rect.h"

struct Point {
  int x = 0, y = 0;
};

bool PointInRect(Point p, const Rect& r);       // strict on all four sides
bool PointInRectIncl(Point p, const Rect& r);   // edges included
bool RectInside(const Rect& a, const Rect& b);  // a within b, edges included
bool CornerInside(const Rect& a, const Rect& b);
bool CornerInsideIncl(const Rect& a, const Rect& b);
// Not a full overlap test: equal, nested, a corner inside, or sharing a top or left edge.
bool RectsTouch(const Rect& a, const Rect& b);
double Distance(Point p, Point q);
// "mm:ss", or "hh:mm:ss" from one hour on.
std::string FormatClock(int seconds);
