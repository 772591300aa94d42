// sfxgen RECIPE.sfx OUT.(wav|ogg): renders one sound effect from its recipe.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "synth.h"

// Exits with 2 for a wrong argument count and 1 when reading, parsing or writing fails.
// ParseRecipe and WriteSound put the reason in error. A bad recipe returns before Render, so an
// existing output file stays as it was.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: sfxgen RECIPE.sfx OUT.wav|OUT.ogg\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "sfxgen: cannot read %s\n", argv[1]);
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  sfx::Recipe recipe;
  std::string error;
  if (!sfx::ParseRecipe(text.str(), recipe, error)) {
    std::fprintf(stderr, "sfxgen: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  if (!sfx::WriteSound(argv[2], sfx::Render(recipe), recipe.rate, error)) {
    std::fprintf(stderr, "sfxgen: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
