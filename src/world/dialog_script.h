#pragma once
struct Game;

struct DialogState {
  bool open = false;
};

void UpdateScriptZones(Game& g);
void UpdateDialog(Game& g);
void DrawDialog(Game& g);
