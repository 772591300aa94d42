#pragma once
struct Game;

void LoadProgress(Game& g);
