#pragma once
// What the campaign asks of its maps as a whole: the figures of each map (the
// kinds it holds, what it introduces, its threat, what it offers, how far the
// way out lies) and the order in which the player meets the creatures.
#include <set>
#include <string>
#include <vector>

#include "map_check.h"
#include "map_source.h"
#include "monsters/game_classes.h"

// One line of the per-kind table the threat figure reads. One home for every
// number the figures and the reach rule use.
struct KindWeight {
  MonsterKind kind;
  double danger;             // how hard one is to beat, beside its health and speed
  int search;                // steps its path search looks for the pilot (0: wanders anywhere it can walk)
  MonsterKind brings;        // a kind it gives birth to as it lives (itself when none)
  double births_per_minute;  // on Normal
  bool breaks_walls;         // lays bombs of its own
};
const KindWeight& WeightOf(MonsterKind kind);

// A monster the map places, by its grid cell.
struct PlacedMonster {
  int column = 0, row = 0;
  MonsterKind kind = MonsterKind::Wanderer;
};
std::vector<PlacedMonster> PlacedMonsters(const MapFileData& d);
// Every kind the map brings into play: placed, and born of those placed.
std::set<MonsterKind> KindsInPlay(const MapFileData& d);

// A map's figures, from its source alone.
struct MapFigures {
  double threat = 0;    // sum over monsters of danger x health x (speed + 0.5), plus a minute of births
  int bombs = 0;        // cells laying an extra bomb
  int power = 0;        // cells laying fire
  int exit_steps = -1;  // shortest walk from player 1's start to the way out, every breakable wall blasted; -1 none
};
MapFigures FigureMap(const MapFileData& d, const MapCheckOptions& o);

struct CampaignMap {
  std::string name;  // "Map_004"
  MapFileData data;
  CampaignNotes notes;
  MapFigures figures;
  std::set<MonsterKind> kinds;
  std::vector<MonsterKind> introduces;  // kinds met here for the first time, in the kind table's order
  // Measured by play: a hard bot as player 1 over seeded runs (runs 0: not measured).
  int played_runs = 0, played_won = 0;
  int played_median_ticks = -1;  // of the runs it won
};

// Fills `introduces` of each story map, in the order given (the playing order),
// and returns the campaign's findings, each with the map it belongs to.
std::vector<std::pair<std::string, MapFinding>> CheckCampaign(std::vector<CampaignMap>& maps, const MapCheckOptions& o);
