#pragma once
#include <string>

struct Game;

void MedalPanelStep(Game& g);
void DrawMedalPanel(Game& g);
// `name` is the file name of the story map just finished; true when the rank rose.
bool RaiseRank(Game& g, const std::string& name);
