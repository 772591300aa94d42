#pragma once
struct Game;

struct OnlineScores {
  bool connecting = false;
};
