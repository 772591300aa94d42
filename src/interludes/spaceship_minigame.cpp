#include "interludes/spaceship_minigame.h"

// Filled in when this subsystem lands; the frame loop already calls it.
void StartMinigame1(Game&) {}
void Minigame1Step(Game&) {}
void DrawMinigame1(Game&) {}
