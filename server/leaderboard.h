#pragma once
// The leaderboard page: verified records of one map and difficulty, a search by
// name, each record's replay to download. Plain HTML and one stylesheet; no script.
#include <string>
#include <vector>

#include "score_store.h"

// & < > " ' as entities: any text from a player or a query goes through this.
std::string HtmlEscape(const std::string& text);

struct BoardQuery {
  std::vector<std::string> maps;  // the maps to choose from
  std::string map;
  int difficulty = 0;
  std::string name;  // the search, as typed
};
std::string BoardPage(const BoardQuery& q, const std::vector<BoardRow>& rows);
extern const char* const kBoardStylesheet;
