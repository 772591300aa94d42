#include "recipes.h"

namespace art {
void RegisterItemRecipes(RecipeMap&) {}
}  // namespace art
