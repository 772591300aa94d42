#pragma once
struct Game;

void UpdateBombs(Game& g);
void DrawBombs(Game& g);
