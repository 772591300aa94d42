#pragma once
struct Game;

void UpdateWorms(Game& g);
void DrawWorms(Game& g);
