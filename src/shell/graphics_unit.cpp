#include "shell/graphics_unit.h"

#include "shell/game.h"

// The resource tables land with the image formats; until then every slot stays empty.
void CreateImageSlots(Game& g) { g.images = Images{}; }
void LoadStartupImages(Game&) {}
bool LoadFonts(Game&) { return true; }
void LoadSystemImages(Game&) {}
void LoadMissionImages(Game&) {}
void LoadMinigame1Images(Game&) {}
void LoadMinigame2Images(Game&) {}
void FreeMissionImages(Game&) {}
void FreeMinigame1Images(Game&) {}
void FreeMinigame2Images(Game&) {}
void FreeSystemImages(Game&) {}
void FreeFonts(Game&) {}
