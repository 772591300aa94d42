/*
 * Declares the scenery update and layer drawing hooks, whose bodies are empty.
 */
#pragma once
struct Game;

void UpdateScenery(Game& g);
void DrawSceneryLayer(Game& g, int layer);
