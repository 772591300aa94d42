#include "recipes.h"

#include <toml++/toml.h>

namespace art {

double Ctx::Num(const char* key, double def) const {
  if (!params) return def;
  if (auto v = (*params)[key].value<double>()) return *v;
  return def;
}

std::string Ctx::Str(const char* key, const std::string& def) const {
  if (!params) return def;
  return (*params)[key].value_or<std::string>(std::string(def));
}

Rgb Ctx::Col(const char* key, Rgb def) const {
  if (!params) return def;
  if (auto v = (*params)[key].value<std::string>()) return Hex(*v);
  return def;
}

const RecipeMap& AllRecipes() {
  static const RecipeMap map = [] {
    RecipeMap m;
    RegisterUiRecipes(m);
    RegisterArenaRecipes(m);
    RegisterItemRecipes(m);
    RegisterPlayerRecipes(m);
    RegisterFxRecipes(m);
    return m;
  }();
  return map;
}

}  // namespace art
