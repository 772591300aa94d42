#pragma once
struct Game;

void StartMinigame2(Game& g);
void Minigame2Step(Game& g);
void DrawMinigame2(Game& g);
