/*
 * Walks a dialog script line by line without running it and collects what is wrong with it.
 * CheckDialogScript tracks the open block and its open ifs, tests the words of each statement, and
 * notes block names and jump targets on the way; jumps are compared with the names only after the
 * last line, since a block may be defined below the jump to it. The statement, operation and
 * comparison lists mirror what the interpreter in dialog_script.cpp accepts, so a change there
 * needs one here.
 */
#include "world/dialog_check.h"

#include <algorithm>
#include <array>
#include <map>

#include "shell/paths.h"
#include "world/trigger_text.h"

namespace {

constexpr std::array<std::string_view, 14> kStatements{"text", "text+", "text#", "textclear",    "var",  "cmd", "set",
                                                       "mod",  "unset", "die",   "@heal_player", "quit", "if",  "}"};
constexpr std::array<std::string_view, 7> kModOps{"=", ":=", "let", "add", "sub", "mul", "div"};
constexpr std::array<std::string_view, 8> kCompare{"==", "=", "!=", "<>", ">", ">=", "<", "<="};

bool IsVariable(const std::string& w) { return !w.empty() && (w[0] == '$' || w[0] == '#'); }

template <typename List>
bool In(const List& list, std::string_view w) {
  return std::find(list.begin(), list.end(), w) != list.end();
}

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  // A final newline adds no empty line: "a\n" is one line, "a\n\n" two. A missing one makes find
  // return npos, which min turns into the end of the text.
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    std::string line(text.substr(start, end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

}  // namespace

std::string StripScriptComments(std::string_view text) {
  std::string out;
  for (const std::string& line : Lines(text)) {
    const std::vector<std::string> w = SplitWords(line);
    if (w.empty() || w[0].rfind("//", 0) != 0) out += line;
    // Written for dropped lines too, which keeps the numbering. Every line ends in a plain newline
    // afterwards, whatever it had before.
    out += '\n';
  }
  return out;
}

std::vector<ScriptProblem> CheckDialogScript(std::string_view text) {
  std::vector<ScriptProblem> problems;
  std::map<std::string, size_t> blocks;                 // name -> line
  std::vector<std::pair<std::string, size_t>> targets;  // block names jumped to, with their line
  const std::vector<std::string> lines = Lines(text);
  bool in_block = false;
  size_t block_line = 0;
  std::vector<size_t> open_ifs;
  for (size_t i = 0; i < lines.size(); ++i) {
    const size_t n = i + 1;
    auto problem = [&](const std::string& what) { problems.push_back({n, what}); };
    const std::vector<std::string> w = SplitWords(lines[i]);
    if (w.empty() || w[0].rfind("//", 0) == 0) continue;
    if (LowerAscii(w[0]) == "block") {
      if (in_block) problem("block inside block of line " + std::to_string(block_line) + " (a '}' is missing)");
      if (w.size() < 2) {
        problem("block without a name");
      } else if (!blocks.emplace(LowerAscii(w[1]), n).second) {
        problem("block '" + w[1] + "' is defined twice");
      }
      in_block = true;
      block_line = n;
      // Ifs left open by an unclosed block are forgotten, so the missing brace is reported once
      // and does not upset the brace count of the new block.
      open_ifs.clear();
      continue;
    }
    if (!in_block) {
      problem("'" + w[0] + "' outside a block");
      continue;
    }
    const std::string& s = w[0];
    // Unlike "block", statements are matched in exact case, as the interpreter does: "Text" is
    // unknown.
    if (!In(kStatements, s)) {
      problem("unknown statement '" + s + "'");
      continue;
    }
    if (s == "text" || s == "text+" || s == "text#" || s == "var")
      for (const std::string& p : TextTokenProblems(lines[i])) problem(p);
    if (s == "}") {
      // A brace closes the innermost if first, and the block only when none is open. After two
      // ifs, the third "}" ends the block.
      if (open_ifs.empty())
        in_block = false;
      else
        open_ifs.pop_back();
    } else if (s == "if") {
      // Pushed before the condition is judged, so a bad condition does not make its closing brace
      // end the block.
      open_ifs.push_back(n);
      const bool healing = w.size() == 2 && w[1] == "#player_need_healing";
      const bool isset = w.size() == 3 && (w[1] == "isset" || w[1] == "!isset");
      const bool single = w.size() == 2 && IsVariable(w[1]);
      const bool compare = w.size() == 4 && IsVariable(w[1]) && In(kCompare, w[2]);
      if (!(healing || single || compare || (isset && IsVariable(w[2])))) problem("condition not understood");
    } else if (s == "set" || s == "unset") {
      if (w.size() < 2 || !IsVariable(w[1])) problem("'" + s + "' needs a $variable");
    } else if (s == "mod") {
      if (w.size() != 4 || !IsVariable(w[1]) || !In(kModOps, w[2]))
        problem("'mod' needs $variable, an operation, a value");
    } else if (s == "quit" && w.size() > 1) {
      targets.emplace_back(w[1], n);
    } else if (s == "cmd" && w.size() > 2) {
      // The command word and its target are lower-cased just as RunDialog does it when the answer
      // is chosen. A "quit" without a name has no target to check.
      const std::string c = LowerAscii(w[1]);
      if (c == "goto" || c == "quit") targets.emplace_back(LowerAscii(w[2]), n);
    }
  }
  if (in_block) problems.push_back({block_line, "block never closed with '}'"});
  for (size_t open : open_ifs) problems.push_back({open, "'if' never closed with '}'"});
  for (const auto& [name, line] : targets)
    if (!blocks.contains(name)) problems.push_back({line, "no block '" + name + "' in this script"});
  // The problems found after the loop were appended at the end; sorting moves them to their lines,
  // and a stable sort keeps the order of those sharing a line.
  std::stable_sort(problems.begin(), problems.end(), [](const auto& a, const auto& b) { return a.line < b.line; });
  return problems;
}
