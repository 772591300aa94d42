/*
 * Answers whether points and rectangles meet, and adds a distance and a clock text. The corner
 * tests are built on the point tests, and RectsTouch chains them after a cheap rejection.
 * Rectangles are expected with left <= right and top <= bottom.
 */
#include "shell/geometry.h"

#include <cmath>
#include <cstdio>

bool PointInRect(Point p, const Rect& r) { return r.left < p.x && p.x < r.right && r.top < p.y && p.y < r.bottom; }

bool PointInRectIncl(Point p, const Rect& r) {
  return r.left <= p.x && p.x <= r.right && r.top <= p.y && p.y <= r.bottom;
}

bool RectInside(const Rect& a, const Rect& b) {
  return a.left >= b.left && a.right <= b.right && a.top >= b.top && a.bottom <= b.bottom;
}

bool CornerInside(const Rect& a, const Rect& b) {
  return PointInRect({a.left, a.top}, b) || PointInRect({a.right, a.top}, b) || PointInRect({a.left, a.bottom}, b) ||
         PointInRect({a.right, a.bottom}, b);
}

bool CornerInsideIncl(const Rect& a, const Rect& b) {
  return PointInRectIncl({a.left, a.top}, b) || PointInRectIncl({a.right, a.top}, b) ||
         PointInRectIncl({a.left, a.bottom}, b) || PointInRectIncl({a.right, a.bottom}, b);
}

// Two bars that cross like a plus, 0..10 by 4..6 and 4..6 by 0..10, give false: neither has a
// corner in the other.
bool RectsTouch(const Rect& a, const Rect& b) {
  // Every case below needs the closed rectangles to meet: most pairs (a blast
  // cell against far monsters) end here.
  if (a.right < b.left || b.right < a.left || a.bottom < b.top || b.bottom < a.top) return false;
  if (a == b) return true;
  if (RectInside(a, b) || RectInside(b, a)) return true;
  if (CornerInside(a, b)) return true;
  // The corner test is strict, so 0..10 and 5..15 with equal tops and bottoms have no corner
  // inside; this line finds them.
  if (a.top == b.top && ((b.left < a.right && a.right < b.right) || (b.left < a.left && a.left < b.right))) return true;
  if (a.left == b.left && ((b.top < a.top && a.top < b.bottom) || (b.top < a.bottom && a.bottom < b.bottom)))
    return true;
  return CornerInside(b, a);
}

double Distance(Point p, Point q) {
  // Widened before subtracting, so far-apart coordinates cannot overflow int.
  const double dx = static_cast<double>(p.x) - q.x, dy = static_cast<double>(p.y) - q.y;
  return std::sqrt(dx * dx + dy * dy);
}

std::string FormatClock(int seconds) {
  if (seconds < 0) seconds = 0;
  char buf[32];
  // 3599 gives "59:59", 3600 gives "01:00:00".
  if (seconds >= 3600)
    std::snprintf(buf, sizeof buf, "%.2d:%.2d:%.2d", seconds / 3600, (seconds / 60) % 60, seconds % 60);
  else
    std::snprintf(buf, sizeof buf, "%.2d:%.2d", seconds / 60, seconds % 60);
  return buf;
}
