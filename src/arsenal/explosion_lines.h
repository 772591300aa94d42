#pragma once
struct Game;

void UpdateBlasts(Game& g);
void DrawBlasts(Game& g);
