#pragma once
// docs/campaign.md: one line per story map, read from the map sources.
#include <string>
#include <vector>

#include "map_source.h"

struct OverviewMap {
  std::string file;  // "Map_004.map"
  MapFileData data;
  CampaignNotes notes;
};

// The whole document, maps in file-name order; only story maps are listed.
std::string CampaignOverview(std::vector<OverviewMap> maps);
