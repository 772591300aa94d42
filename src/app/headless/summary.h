#pragma once
// The line a headless run ends with: `key=value` fields, the last the whole
// state's checksum. Replay cases compare it without its timing fields.
#include <cstdint>
#include <string>

struct Game;

std::string SummaryLine(Game& g, int64_t ticks, double total_us, double max_us, double startup_ms);
// The line without the fields that time the run (they differ from run to run).
std::string WithoutTimings(const std::string& line);
// "" when the lines are the same, else the first field that differs:
// "expected 'a=1', got 'a=2'" (a missing field reads <none>).
std::string FirstDifference(const std::string& expect, const std::string& actual);
