#pragma once
struct Game;

void UpdatePlayers(Game& g);
void DrawPlayers(Game& g);
void DrawStatus(Game& g);
