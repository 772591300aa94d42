#pragma once
// Build-tree previews for judging the art by eye: one contact sheet per file
// with its pattern grid, and mock arena scenes assembled from the sheets.
#include <cairo.h>

#include <map>
#include <string>

#include "manifest.h"

namespace art {

void WriteContactSheet(const ArtEntry& e, cairo_surface_t* s, const std::string& dir);
void WriteScenes(const Manifest& m, const std::map<std::string, cairo_surface_t*>& sheets, const std::string& dir);

}  // namespace art
