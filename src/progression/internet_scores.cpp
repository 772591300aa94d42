#include "progression/internet_scores.h"

// Filled in when this subsystem lands; the frame loop already calls it.
