#pragma once
struct Game;

void UpdateSpawners(Game& g);
