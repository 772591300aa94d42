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
