#pragma once
struct Game;

void UpdateDroppings(Game& g);
void DrawDroppings(Game& g);
