#include "monsters/survival_emitter.h"

// Filled in when this subsystem lands; the frame loop already calls it.
void UpdateSpawners(Game&) {}
void PlaceSpawner(Game&, int, int, int, int) {}
