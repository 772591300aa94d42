#pragma once
// Starting a mission from the map just read: building the cells, placing what
// the cells name, and carrying player 1 from one story mission to the next.
#include <cstdint>
#include <string>

#include "arsenal/players.h"

struct Game;

struct MissionLoadState {
  std::string current_map;  // the map being played, set after a successful read
  // Player 1 and the score counters as they were when the mission was first
  // entered; a restart puts them back.
  bool has_snapshot = false;
  Player snapshot_player;
  int32_t snapshot_score = 0, snapshot_pending = 0, snapshot_popup = 0;
};

// Builds the arena from the file grid and places players, monsters, spawners,
// walls and bonuses. Called by ReadMapFile after the last section.
void StartMap(Game& g);
// Writes section "player" of the carry-over file of g.state.map_file from player 1
// and the score counters.
void SaveCarryOver(Game& g);
// Reads section "player" of the carry-over file of g.state.map_file into player 1
// and the score counters. False when there is no such file.
bool LoadCarryOver(Game& g);
