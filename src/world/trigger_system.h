#pragma once
struct Game;

void UpdateTriggers(Game& g);
