#include "interludes/canyon_minigame.h"

// Filled in when this subsystem lands; the frame loop already calls it.
void StartMinigame2(Game&) {}
void Minigame2Step(Game&) {}
void DrawMinigame2(Game&) {}
