/*
 * Turns the end state of a headless run into one line of space-separated key=value fields, and
 * compares such lines. SummaryLine only appends, so the order of its calls is the order of the
 * fields. WithoutTimings and FirstDifference split a line again with Fields, so a value must not
 * contain whitespace or it would count as two fields.
 */
#include "app/headless/summary.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <vector>

#include "app/state_checksum.h"
#include "game/game.h"
#include "monsters/blast_hits.h"
#include "versus/versus_rules.h"

namespace {

std::vector<std::string> Fields(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> fields;
  for (std::string f; in >> f;) fields.push_back(f);
  return fields;
}

}  // namespace

std::string SummaryLine(Game& g, int64_t ticks, double total_us, double max_us, double startup_ms) {
  std::string out;
  char buf[256];
  // snprintf returns the length it wanted, not what fitted, and a negative number on error. The
  // clamp appends at most 255 characters of the 256-byte buffer and nothing on error.
  auto add = [&](int n) { out.append(buf, static_cast<size_t>(std::max(0, std::min<int>(n, sizeof buf - 1)))); };
  add(std::snprintf(
      buf, sizeof buf, "ticks=%lld frames=%lld screen=%s mean_tick_us=%.1f max_tick_us=%.1f startup_ms=%.1f",
      static_cast<long long>(ticks), static_cast<long long>(g.frames_drawn), GameScreenName(g.state.screen),
      ticks > 0 ? total_us / static_cast<double>(ticks) : 0.0, max_us, startup_ms));
  // The generator's state: two runs that drew the same numbers end equal.
  add(std::snprintf(buf, sizeof buf, " rng=%016llx", static_cast<unsigned long long>(g.rng.state())));
  // The players (present,column,row,health,lives), live bombs and burning blast cells.
  for (int i = 1; i <= 2; ++i) {
    // Adding half a 48-pixel cell before the integer division picks the nearest cell: x=71 gives
    // 95/48=1, x=72 gives 96/48=2.
    const Player& p = g.mission.players.p[i];
    add(std::snprintf(buf, sizeof buf, " p%d=%d,%d,%d,%d,%d", i, p.present ? 1 : 0, (RoundHalfEven(p.x) + 24) / 48,
                      (RoundHalfEven(p.y) + 24) / 48, p.health, p.lives));
  }
  add(std::snprintf(buf, sizeof buf, " bombs=%d blasts=%d", CountLiveBombs(g), CountBlasts(g)));
  add(std::snprintf(buf, sizeof buf, " monsters=%d", CountLiveMonsters(g)));
  add(std::snprintf(buf, sizeof buf, " particles=%d", g.mission.particles ? g.mission.particles->live_count() : 0));
  // The score the mission shows and the results panel: closed, won or failed.
  add(std::snprintf(buf, sizeof buf, " score=%d panel=%s", ShownScore(g),
                    !g.results.open ? "closed" : (g.results.failed ? "failed" : "won")));
  // Runs without a versus match get no extra fields here.
  if (g.versus.active()) out += " " + VersusSummary(g);
  add(std::snprintf(buf, sizeof buf, " state=%016llx", static_cast<unsigned long long>(StateChecksum(g))));
  return out;
}

std::string WithoutTimings(const std::string& line) {
  std::string out;
  for (const std::string& f : Fields(line)) {
    if (f.starts_with("mean_tick_us=") || f.starts_with("max_tick_us=") || f.starts_with("startup_ms=")) continue;
    if (!out.empty()) out += ' ';
    out += f;
  }
  return out;
}

std::string FirstDifference(const std::string& expect, const std::string& actual) {
  const std::vector<std::string> e = Fields(expect), a = Fields(actual);
  for (size_t i = 0; i < std::max(e.size(), a.size()); ++i) {
    const std::string want = i < e.size() ? e[i] : "<none>", got = i < a.size() ? a[i] : "<none>";
    if (want != got) return "expected '" + want + "', got '" + got + "'";
  }
  return "";
}
