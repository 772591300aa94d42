#pragma once
// The four ways across the cell grid, one numbering for the whole game.
// The numbers are what the records hold and the state checksum counts;
// 4 is never used.
#include <array>
#include <cstddef>
#include <cstdint>

enum class Direction : uint8_t { Up = 0, Down = 1, Right = 2, Left = 3, None = 5 };

// The four in the order of their numbers (an index into the tables below).
inline constexpr std::array<Direction, 4> kDirections = {Direction::Up, Direction::Down, Direction::Right,
                                                         Direction::Left};
// The four clockwise from left: the order the path search tries neighbours,
// a bomb's blast lines run and the pilots' and robot's picture sheets lie.
inline constexpr std::array<Direction, 4> kClockwiseFromLeft = {Direction::Left, Direction::Up, Direction::Right,
                                                                Direction::Down};

constexpr bool IsStep(Direction d) { return static_cast<uint8_t>(d) <= 3; }
constexpr int DirectionIndex(Direction d) { return static_cast<int>(d); }

// The cell one step away: column and row change by Direction.
inline constexpr int kStepColumn[4] = {0, 0, 1, -1};
inline constexpr int kStepRow[4] = {-1, 1, 0, 0};
constexpr int StepColumn(Direction d) { return IsStep(d) ? kStepColumn[DirectionIndex(d)] : 0; }
constexpr int StepRow(Direction d) { return IsStep(d) ? kStepRow[DirectionIndex(d)] : 0; }

constexpr Direction Opposite(Direction d) {
  switch (d) {
    case Direction::Up: return Direction::Down;
    case Direction::Down: return Direction::Up;
    case Direction::Right: return Direction::Left;
    case Direction::Left: return Direction::Right;
    default: return Direction::None;
  }
}

// A number a particle or a record keeps in a plain integer, back as a Direction.
constexpr Direction DirectionFromNumber(int n) {
  return n >= 0 && n <= 3 ? static_cast<Direction>(n) : Direction::None;
}

// The position in kClockwiseFromLeft (0 left, 1 up, 2 right, 3 down), the
// sheet index of a picture laid out that way; 5 for None.
constexpr int ClockwiseIndex(Direction d) {
  switch (d) {
    case Direction::Left: return 0;
    case Direction::Up: return 1;
    case Direction::Right: return 2;
    case Direction::Down: return 3;
    default: return 5;
  }
}
constexpr Direction FromClockwiseIndex(int i) {
  return i >= 0 && i <= 3 ? kClockwiseFromLeft[static_cast<std::size_t>(i)] : Direction::None;
}
