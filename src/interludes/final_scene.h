#pragma once
struct Game;

void StartFinalScene(Game& g);
void FinalSceneStep(Game& g);
void DrawFinalScene(Game& g);
