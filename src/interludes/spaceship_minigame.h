#pragma once
struct Game;

void StartMinigame1(Game& g);
void Minigame1Step(Game& g);
void DrawMinigame1(Game& g);
