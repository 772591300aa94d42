#pragma once
// docs/campaign.md and its curve: one line per story map, from the map sources
// and the figures the campaign check derives from them.
#include <string>
#include <vector>

#include "mapsource/campaign.h"

// The whole document, maps in playing order; `plot` names the curve picture
// beside it (empty: none).
std::string CampaignOverview(const std::vector<CampaignMap>& maps, const std::string& plot);
// The threat of each map as a PNG: chapter bands, introductions marked.
bool PlotCampaign(const std::vector<CampaignMap>& maps, const std::string& path);
