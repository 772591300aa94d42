#pragma once
#include <cstdint>
#include <fstream>
#include <string>

struct Game;

// One line each time the screen, the map or the results panel changes, so a
// script can follow a long run step by step: what is played, the rank in
// memory and as saved on disk, whether the story map's predecessor is marked
// completed on disk, and where the panel leads.
class Trace {
 public:
  explicit Trace(const std::string& path) : out_(path, std::ios::trunc) {}
  bool ok() const { return static_cast<bool>(out_); }
  void Step(Game& g, int64_t tick);

 private:
  std::ofstream out_;
  std::string last_;
};
