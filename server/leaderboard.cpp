/*
 * Renders the leaderboard as one HTML string. BoardPage builds the option lists and the table from
 * the query and the rows, then Put swaps each mark in a copy of kPage for its value. Markup made
 * here goes in as it is, while map names, player names and the search text pass through HtmlEscape
 * on the way. Rows are numbered in the order they arrive, so ranking is the caller's work.
 */
#include "leaderboard.h"

#include <ctime>

namespace {

// {{NAME}} marks where a value goes; every value is escaped before it does.
constexpr const char* kPage = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Ferrodune verified records: {{MAP}}, {{DIFFICULTY}}</title>
<link rel="stylesheet" href="style.css">
</head>
<body>
<header><h1>Ferrodune verified records</h1>
<p>Every record here was checked by playing its replay to the end. Play one back with <code>ferrodune-headless --replay FILE</code>.</p>
</header>
<form method="get" action="board">
<label>Map <select name="map">{{MAP_OPTIONS}}</select></label>
<label>Difficulty <select name="diff">{{DIFF_OPTIONS}}</select></label>
<label>Name <input type="search" name="name" value="{{NAME}}" maxlength="19"></label>
<button type="submit">Show</button>
</form>
<main>
<h2>{{MAP}} &middot; {{DIFFICULTY}}</h2>
{{TABLE}}
</main>
</body>
</html>
)";

// Indexed by the difficulty number. The loop and the range check in BoardPage count on exactly
// three entries.
constexpr const char* kDifficulties[] = {"Normal", "Hard", "Nightmare"};

void Put(std::string& page, const std::string& mark, const std::string& value) {
  // The closing braces belong to the key, so MAP does not match the start of {{MAP_OPTIONS}}.
  const std::string key = "{{" + mark + "}}";
  // The search goes on behind the inserted value, so a value that contains its own mark cannot
  // loop forever.
  for (size_t at = page.find(key); at != std::string::npos; at = page.find(key, at + value.size()))
    page.replace(at, key.size(), value);
}

// Minutes are not folded into hours: 125 becomes 2:05 and 3725 becomes 62:05.
std::string Clock(int64_t seconds) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld:%02lld", static_cast<long long>(seconds / 60),
                static_cast<long long>(seconds % 60));
  return buf;
}

std::string Date(int64_t unix_seconds) {
  const std::time_t t = static_cast<std::time_t>(unix_seconds);
  std::tm utc{};
  // gmtime_r fills the caller's struct, so threads rendering pages at once share no buffer. The
  // day is the UTC day.
  gmtime_r(&t, &utc);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &utc);
  return buf;
}

}  // namespace

// One pass over the input, so the ampersand of a new entity is not escaped again. Quotes are
// covered because the search text lands inside a quoted attribute.
std::string HtmlEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string BoardPage(const BoardQuery& q, const std::vector<BoardRow>& rows) {
  std::string page = kPage;
  std::string maps, diffs, table;
  // These options have no value attribute, so the form sends the map name itself; the difficulty
  // options send their number.
  for (const std::string& m : q.maps)
    maps += "<option" + std::string(m == q.map ? " selected" : "") + ">" + HtmlEscape(m) + "</option>";
  for (int d = 0; d < 3; ++d)
    diffs += "<option value=\"" + std::to_string(d) + "\"" + (d == q.difficulty ? " selected" : "") + ">" +
             kDifficulties[d] + "</option>";
  if (rows.empty()) {
    table = "<p class=\"empty\">No verified records here yet.</p>";
  } else {
    table =
        "<table>\n<thead><tr><th>#</th><th>Name</th><th class=\"n\">Score</th><th "
        "class=\"n\">Time</th><th>Date</th><th>Replay</th></tr>"
        "</thead>\n<tbody>\n";
    // Equal scores still get different places, as the counter moves with each row.
    int place = 0;
    for (const BoardRow& r : rows) {
      const std::string id = std::to_string(r.check_id);
      table += "<tr><td>" + std::to_string(++place) + "</td><td>" + HtmlEscape(r.name) + "</td><td class=\"n\">" +
               std::to_string(r.score) + "</td><td class=\"n\">" + Clock(r.seconds) + "</td><td>" + Date(r.date) +
               "</td><td><a href=\"replay?id=" + id + "\" download=\"ferrodune-" + id +
               ".replay\">replay</a></td></tr>\n";
    }
    table += "</tbody>\n</table>";
  }
  // A difficulty outside 0 to 2 is headed Normal, which keeps the index inside the array.
  const std::string difficulty = kDifficulties[q.difficulty >= 0 && q.difficulty < 3 ? q.difficulty : 0];
  Put(page, "MAP_OPTIONS", maps);
  Put(page, "DIFF_OPTIONS", diffs);
  Put(page, "TABLE", table);
  Put(page, "MAP", HtmlEscape(q.map));
  Put(page, "DIFFICULTY", difficulty);
  Put(page, "NAME", HtmlEscape(q.name));
  return page;
}

// A const at namespace scope is local to its file by default; the extern declaration in the header
// is what lets other files link to it.
const char* const kBoardStylesheet =
    R"(body { margin: 0; background: #1d1410; color: #f3e6d8; font: 16px/1.4 sans-serif; }
header { background: #7a2e12; padding: 1em 2em; }
header h1 { margin: 0; font-size: 1.6em; }
header p { margin: .3em 0 0; color: #f6cfb2; }
form { display: flex; flex-wrap: wrap; gap: 1em; padding: 1em 2em; background: #2b1d16; }
label { display: flex; flex-direction: column; font-size: .85em; color: #d9b89c; }
select, input, button { font-size: 1rem; padding: .3em .5em; border: 1px solid #8a5a3c; background: #1d1410; color: #f3e6d8; }
button { align-self: flex-end; background: #c2561e; border-color: #c2561e; cursor: pointer; }
main { padding: 0 2em 2em; }
table { border-collapse: collapse; min-width: 60%; }
th, td { padding: .35em .9em; border-bottom: 1px solid #4a3226; text-align: left; }
th { color: #d9b89c; font-weight: normal; }
td.n { text-align: right; font-variant-numeric: tabular-nums; }
tbody tr:nth-child(odd) { background: #261a14; }
a { color: #ffb27a; }
.empty { color: #d9b89c; }
code { color: #ffd9b8; }
)";
