#include "interludes/final_scene.h"

// Filled in when this subsystem lands; the frame loop already calls it.
void StartFinalScene(Game&) {}
void FinalSceneStep(Game&) {}
void DrawFinalScene(Game&) {}
