#include "recipes.h"

namespace art {
void RegisterUiRecipes(RecipeMap&) {}
}  // namespace art
