#pragma once
// A recipe draws one pattern of a sheet. The generator clips and translates
// cairo to the pattern's cell, so a recipe draws in (0, 0)-(w, h).
#include <cairo.h>

#include <map>
#include <string>

#include "canvas.h"

namespace art {

struct Ctx {
  cairo_t* cr;
  int w, h;           // pattern size
  int frame, frames;  // this pattern and how many the sheet has
  Rng rng;            // seeded from the file name and the frame
  uint32_t seed;      // per file, for noise that must agree across frames
  const std::map<std::string, std::string>* params;

  double Num(const char* key, double def) const;
  std::string Str(const char* key, const std::string& def) const;
  Rgb Col(const char* key, Rgb def) const;
  double Phase() const { return frames > 0 ? static_cast<double>(frame) / frames : 0.0; }
};

using Recipe = void (*)(Ctx&);
using RecipeMap = std::map<std::string, Recipe>;

void RegisterUiRecipes(RecipeMap& m);
void RegisterArenaRecipes(RecipeMap& m);
void RegisterItemRecipes(RecipeMap& m);
void RegisterPlayerRecipes(RecipeMap& m);
void RegisterFxRecipes(RecipeMap& m);
void RegisterMonsterRecipes(RecipeMap& m);
void RegisterInterludeRecipes(RecipeMap& m);

const RecipeMap& AllRecipes();

// The pilot at sprite scale (48x64 box), for pictures that show him bigger.
void DrawPilotFigure(Ctx& c, const std::string& facing, double phase);

}  // namespace art
