#pragma once
#include "engine/display_scale.h"

// How the picture sits in the window: the platform sets the filter, the
// backend places the picture at each present and leaves the place here for
// the platform's pointer mapping.
struct Presentation {
  ScaleFilter filter = ScaleFilter::Smooth;
  Viewport viewport;         // as last presented
  int out_w = 0, out_h = 0;  // output pixels of that present; 0 before the first
};
