#include "recipes.h"

namespace art {
void RegisterArenaRecipes(RecipeMap&) {}
}  // namespace art
