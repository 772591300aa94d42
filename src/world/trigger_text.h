#pragma once
// The instruction language of trigger zones, as text only: how a zone's text is
// cut into lines and words and how arguments are read. No game state here, so
// the map compiler and the fuzzers read texts the way the game does.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Lines at carriage returns; from the second line on the line feed after the
// return is dropped. Stops before the first empty line.
std::vector<std::string> SplitTriggerLines(std::string_view text);
// Words at spaces, each trimmed of spaces and control characters; empty ones dropped.
std::vector<std::string> SplitWords(std::string_view line);
// A quoted text argument: the raw line from the last letter of the instruction
// word on, less its first and last character, the opening quote and the
// backslashes that make a quote literal.
std::string TriggerTextArgument(std::string_view line, std::string_view instruction);
// "(c:r)": one delimiter on each side, column and row. Nothing when not two numbers.
struct CellArgument {
  int column = 0, row = 0;
};
std::optional<CellArgument> ParseCellArgument(std::string_view word);
// A decimal integer (optional sign) that fits 32 bits.
std::optional<int> ParseInteger(std::string_view word);
// "1"/"0", "true"/"false" in any case, or any integer (non-zero is true).
std::optional<bool> ParseSwitch(std::string_view word);

// What an instruction needs: how many words in all (the instruction counts) and
// which argument kinds the checker can test.
enum class TriggerArgs { None, Text, Number, Cell, CellNumber, CellSwitch, CellOptional };
struct TriggerInstruction {
  std::string_view name;
  TriggerArgs args;
  int words;  // the instruction and its arguments
};
// Nothing when `lower_name` is no instruction.
const TriggerInstruction* FindTriggerInstruction(std::string_view lower_name);

// Problems the game would report or stumble on, one "line N: what" each (N from 1).
std::vector<std::string> CheckTriggerText(std::string_view text);

// The instructions that end a mission and lead on: "goto", "gototra",
// "goto_minigame2", "end_game", "exit_to_menu" (`lower_name` in lower case).
bool IsExitInstruction(std::string_view lower_name);
// The text holds a line whose instruction is one of them.
bool TriggerTextLeavesMap(std::string_view text);

// Texts a player reads name keys, items and creatures through tokens, filled
// when shown: "{key:set_bomb}" is the reader's binding (or pad button),
// "{key2:...}" player 2's, "{item:dist_bomb}" an item by its bonus choice name,
// "{monster:hunter}" a creature (the map checker reads which ones a tip teaches).
// The actions a key token names:
enum class KeyAction { Walk, GoLeft, GoRight, GoUp, GoDown, SetBomb, Detonate, Inventory };
struct KeyActionName {
  std::string_view name;
  KeyAction action;
};
inline constexpr KeyActionName kKeyActionNames[] = {
    {"walk", KeyAction::Walk},         {"go_left", KeyAction::GoLeft},      {"go_right", KeyAction::GoRight},
    {"go_up", KeyAction::GoUp},        {"go_down", KeyAction::GoDown},      {"set_bomb", KeyAction::SetBomb},
    {"detonate", KeyAction::Detonate}, {"inventory", KeyAction::Inventory},
};
// The creatures a tip may name, in the monster kind table's order: the token's
// name, then what the player reads.
struct MonsterTokenName {
  std::string_view token, shown;
};
inline constexpr MonsterTokenName kMonsterTokens[] = {
    {"wanderer", "wanderer"},
    {"shooting_robot", "shooting robot"},
    {"saliva_spitter", "saliva spitter"},
    {"fire_ray_hunter", "fire-ray hunter"},
    {"hunter", "hunter"},
    {"broodling", "broodling"},
    {"tough_hunter", "tough hunter"},
    {"ember_spitter", "ember spitter"},
    {"brood_mother", "brood mother"},
    {"mine_layer", "mine-layer"},
    {"flame_caster", "flame caster"},
    {"crawler", "crawler"},
    {"bomber", "bomber"},
    {"spitting_boss", "spitting mound"},
    {"giant", "giant"},
};
struct TextToken {
  int player = 0;  // 1 or 2 for a key token, 0 otherwise
  KeyAction action = KeyAction::SetBomb;
  int bonus = -1;    // the bonus choice an item token names
  int monster = -1;  // the kMonsterTokens index a monster token names
};
// "key:set_bomb" (without the braces); nothing when it names no key or item.
std::optional<TextToken> ParseTextToken(std::string_view inside);
// What a player calls an item ("remote bomb"); empty for choices that lay nothing.
std::string_view ItemName(int bonus);
// Unknown tokens and unclosed braces in a text a player reads, one "what" each.
std::vector<std::string> TextTokenProblems(std::string_view text);
// Every token replaced by `fill` (unknown ones are left as written).
template <class F>
std::string FillTextTokens(std::string_view text, F fill) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const size_t open = text.find('{', i), close = open == std::string_view::npos ? open : text.find('}', open);
    if (close == std::string_view::npos) break;
    out.append(text.substr(i, open - i));
    const std::optional<TextToken> t = ParseTextToken(text.substr(open + 1, close - open - 1));
    out += t ? std::string(fill(*t)) : std::string(text.substr(open, close - open + 1));
    i = close + 1;
  }
  out.append(text.substr(std::min(i, text.size())));
  return out;
}
// Bonus choices a text's item tokens name, in order.
std::vector<int> ItemTokens(std::string_view text);
// kMonsterTokens indices a text's monster tokens name, in order.
std::vector<int> MonsterTokens(std::string_view text);
