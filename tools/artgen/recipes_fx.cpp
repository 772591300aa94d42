#include "recipes.h"

namespace art {
void RegisterFxRecipes(RecipeMap&) {}
}  // namespace art
