/*
 * Offers online sending from the main menu's results panel and carries it out on a click. Both
 * steps read the map's kind and permission through ReadOnlineMap.
 */
#include "app/menu_online.h"

#include "game/game.h"
#include "world/map_online_info.h"

OnlineMap ReadOnlineMap(Game& g, const std::string& map_file) {
  OnlineMap map{OnlineMapName(map_file), GameMode::NoMap, false};
  uint8_t kind = 0;
  if (!ReadMapOnlineInfo(g, map_file, kind, map.allowed)) return map;
  // Kinds above 3 keep the NoMap mode set at the start.
  if (kind <= 3) map.mode = static_cast<GameMode>(kind);
  return map;
}

void OfferMenuOnlineScores(Game& g) {
  if (g.results.open) g.results.online_offered = ReadOnlineMap(g, g.state.map_file).offered();
}

bool MenuOnlineScoreClick(Game& g) {
  const ResultsPanel& r = g.results;
  if (g.state.screen != GameScreen::MainMenu || !r.open || r.closing || !r.online_offered || r.online_sent ||
      g.online.connecting || !PointInRect({g.state.mouse_x, g.state.mouse_y}, r.online_menu_button))
    return false;
  // The map's kind and online flag, read again as the button is pressed.
  const OnlineMap map = ReadOnlineMap(g, g.state.map_file);
  // Reached only while no connection is running and nothing was sent from this panel.
  SendBestTableOnline(g, map);
  SendResultOnline(g, map);
  return true;
}
