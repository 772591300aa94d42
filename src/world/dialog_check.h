#pragma once
// The data build's test of a dialog script: what the interpreter would stumble
// on, found before the game ships. No game state here.
#include <string>
#include <string_view>
#include <vector>

struct ScriptProblem {
  size_t line = 0;  // from 1, as an editor counts
  std::string what;
};

// Unknown statements, blocks never closed or nested, stray "}", bad variable
// names and conditions, jumps ("quit x", "cmd goto x") to blocks the file lacks.
std::vector<ScriptProblem> CheckDialogScript(std::string_view text);
// Comment lines ("//" first) become empty lines, so line numbers stay those of the source.
std::string StripScriptComments(std::string_view text);
