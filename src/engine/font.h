#pragma once
#include "formats/font_metrics.h"

// A font slot: metrics and glyph atlas uploaded to the device.
struct Font {
  FontMetrics metrics;
  int texture = 0;
  int atlas_width = 0, atlas_height = 0;
  bool present = false;
};
