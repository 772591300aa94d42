/*
 * Reads recipe parameters out of their text form, falling back to a default when one is absent,
 * and gathers the recipe groups into one table by name.
 */
#include "recipes.h"

#include <string>

namespace art {

double Ctx::Num(const char* key, double def) const {
  if (!params) return def;
  auto it = params->find(key);
  return it == params->end() ? def : std::stod(it->second);
}

std::string Ctx::Str(const char* key, const std::string& def) const {
  if (!params) return def;
  auto it = params->find(key);
  return it == params->end() ? def : it->second;
}

Rgb Ctx::Col(const char* key, Rgb def) const {
  if (!params) return def;
  auto it = params->find(key);
  return it == params->end() ? def : Hex(it->second);
}

const RecipeMap& AllRecipes() {
  // Built on the first call and shared by later ones; a new group of recipes must be added here.
  static const RecipeMap map = [] {
    RecipeMap m;
    RegisterUiRecipes(m);
    RegisterArenaRecipes(m);
    RegisterItemRecipes(m);
    RegisterPlayerRecipes(m);
    RegisterFxRecipes(m);
    RegisterMonsterRecipes(m);
    RegisterInterludeRecipes(m);
    return m;
  }();
  return map;
}

}  // namespace art
