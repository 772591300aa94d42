#pragma once
struct Game;

void MedalPanelStep(Game& g);
void DrawMedalPanel(Game& g);
