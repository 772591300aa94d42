#include "progression/internet_scores.h"
#include "shell/game.h"

// Filled in when this subsystem lands; the frame loop already calls it.
