#pragma once
// What each bot keeps between ticks: when it next looks at the arena and where
// it is going. Plain data in the game context; bot_pilot.h drives it.
#include <array>
#include <cstdint>
#include <utility>

#include "shell/pilots.h"

enum class BotIntent : uint8_t { Idle = 0, Flee = 1, Fetch = 2, Hunt = 3, Dig = 4, Wander = 5 };

struct BotMind {
  bool on = false;
  uint8_t skill = 1;  // BotSkill
  int think_in = 0;   // ticks until the next look at the arena
  BotIntent intent = BotIntent::Idle;
  int8_t goal_column = -1, goal_row = -1;  // where the plan leads
  int8_t next_column = -1, next_row = -1;  // the cell the pilot walks into now
  bool lay_bomb = false;                   // lay on the goal cell once it is reached
  bool detonate = false;                   // clear of its own remote bombs: set them off
  uint8_t held = 0;                        // the command the bot holds between looks
};

inline constexpr int kBotPathCells = 24;

struct BotsState {
  std::array<BotMind, kMaxPilots + 1> mind{};  // by pilot 1..4
  // Each bot's planned walk, cell by cell, and how far along it is.
  std::array<std::array<std::pair<int8_t, int8_t>, kBotPathCells>, kMaxPilots + 1> path{};
  std::array<int, kMaxPilots + 1> path_length{};
  std::array<int, kMaxPilots + 1> path_step{};
};
