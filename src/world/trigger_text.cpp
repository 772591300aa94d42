/*
 * Reads the instruction language of trigger texts and checks it without running it. A text is cut
 * into lines and a line into words; the first word, in lower case, is looked up in a constant
 * table that gives the word count and argument kind to test. The same splitting serves the check
 * for instructions that leave the map. The rest reads brace tokens in player texts, where one
 * parser decides for both the problem list and the token lists which tokens are known. No state is
 * kept between calls, and malformed input gives an empty result or a message.
 */
#include "world/trigger_text.h"

#include <array>
#include <charconv>
#include <cstdint>

#include "shell/paths.h"
#include "world/map_fields.h"

namespace {

// clang-format off
constexpr std::array<TriggerInstruction, 18> kInstructions{{
  {"goto",            TriggerArgs::Text,         2},
  {"gototra",         TriggerArgs::Text,         2},
  {"goto_minigame2",  TriggerArgs::None,         1},
  {"set_tip_delay",   TriggerArgs::Number,       2},
  {"dec_fire_bonus",  TriggerArgs::Number,       2},
  {"dec_bomb_bonus",  TriggerArgs::Number,       2},
  {"show_tip",        TriggerArgs::Text,         2},
  {"set_tip_caption", TriggerArgs::Text,         2},
  {"deletewall",      TriggerArgs::CellOptional, 2},
  {"pattern",         TriggerArgs::CellNumber,   3},
  {"visible",         TriggerArgs::CellSwitch,   3},
  {"solid",           TriggerArgs::CellSwitch,   3},
  {"show_banner",     TriggerArgs::Cell,         2},
  {"die",             TriggerArgs::None,         1},
  {"exit_to_menu",    TriggerArgs::None,         1},
  {"end_game",        TriggerArgs::None,         1},
  {"show_arrows",     TriggerArgs::None,         1},
  {"show_space",      TriggerArgs::None,         1},
}};
// clang-format on

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

// Lines after the first lose their first character, whatever it is, unless it is all they have. So
// "a\r\n\r\nb" gives "a", "\n" and "b": the blank line stays as a line without words and later
// line numbers still match the text. Two returns in a row leave a truly empty line, which ends the
// split and drops the rest.
std::vector<std::string> SplitTriggerLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // start may equal the size: after a closing return the line is then empty and the loop breaks.
  while (start <= text.size()) {
    const size_t end = std::min(text.find('\r', start), text.size());
    std::string line(text.substr(start, end - start));
    if (!lines.empty() && line.size() > 1) line.erase(0, 1);
    if (line.empty()) break;
    lines.push_back(std::move(line));
    if (end == text.size()) break;
    start = end + 1;
  }
  return lines;
}

// A tab between two words does not part them, but a tab or line feed at either end is trimmed.
// Indentation gives empty pieces that are dropped, so words[0] is still the instruction.
std::vector<std::string> SplitWords(std::string_view line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    // On the last word find gives npos; min turns it into the size, so i ends one past it and the
    // loop stops.
    const size_t end = std::min(line.find(' ', i), line.size());
    std::string_view w = line.substr(i, end - i);
    while (!w.empty() && IsBlank(w.front())) w.remove_prefix(1);
    while (!w.empty() && IsBlank(w.back())) w.remove_suffix(1);
    if (!w.empty()) words.emplace_back(w);
    i = end + 1;
  }
  return words;
}

// For "show_tip 'Hi'" raw starts as "p 'Hi'", loses both end characters to become " 'Hi", then the
// space and the opening quote, leaving "Hi". The search is case-sensitive, so pass the instruction
// as the line spells it, not its lower-case form.
std::string TriggerTextArgument(std::string_view line, std::string_view instruction) {
  const size_t at = line.find(instruction);
  // An empty instruction would be found at 0, and the - 1 below would then wrap around to a huge
  // offset.
  if (at == std::string_view::npos || instruction.empty()) return {};
  std::string_view raw = line.substr(at + instruction.size() - 1);
  if (raw.size() < 2) return {};
  // The last character goes whatever it is: without quotes, "goto abc" yields "ab".
  raw = raw.substr(1, raw.size() - 2);
  while (!raw.empty() && raw.front() == ' ') raw.remove_prefix(1);
  if (!raw.empty() && raw.front() == '\'') raw.remove_prefix(1);
  std::string out;
  for (size_t i = 0; i < raw.size(); ++i) {
    // A backslash before a quote yields the quote; any other backslash is dropped and the
    // character after it is read as usual.
    if (raw[i] == '\\') {
      if (i + 1 < raw.size() && raw[i + 1] == '\'') out += raw[++i];
      continue;
    }
    out += raw[i];
  }
  return out;
}

// from_chars takes a minus sign but not a plus, so a leading plus is removed first.
std::optional<int> ParseInteger(std::string_view word) {
  if (!word.empty() && word.front() == '+') word.remove_prefix(1);
  if (word.empty()) return std::nullopt;
  int value = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  // Both tests are needed: ec catches overflow and words without digits, while the end check
  // refuses "12a", which would otherwise read as 12.
  if (ec != std::errc{} || end != word.data() + word.size()) return std::nullopt;
  return value;
}

std::optional<bool> ParseSwitch(std::string_view word) {
  const std::string lower = LowerAscii(std::string(word));
  if (lower == "true") return true;
  if (lower == "false") return false;
  if (const auto n = ParseInteger(word)) return *n != 0;
  return std::nullopt;
}

// "(7:3)" becomes "7:3", then column 7 and row 3. The outer characters are not compared with
// brackets, and the numbers are not checked against the map's size.
std::optional<CellArgument> ParseCellArgument(std::string_view word) {
  if (word.size() < 2) return std::nullopt;
  const std::string_view inner = word.substr(1, word.size() - 2);
  const size_t colon = inner.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const auto c = ParseInteger(inner.substr(0, colon));
  const auto r = ParseInteger(inner.substr(colon + 1));
  if (!c || !r) return std::nullopt;
  return CellArgument{*c, *r};
}

// The match is exact, so callers lower the case first. The pointer leads into the constant table
// and stays valid for the whole run.
const TriggerInstruction* FindTriggerInstruction(std::string_view lower_name) {
  for (const TriggerInstruction& i : kInstructions)
    if (i.name == lower_name) return &i;
  return nullptr;
}

// Lines without words are skipped but still counted. Surplus words are not reported, and one line
// can give several problems, such as a bad cell and a bad number.
std::vector<std::string> CheckTriggerText(std::string_view text) {
  std::vector<std::string> problems;
  const std::vector<std::string> lines = SplitTriggerLines(text);
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::vector<std::string> words = SplitWords(lines[n]);
    if (words.empty()) continue;
    auto problem = [&](const std::string& what) { problems.push_back("line " + std::to_string(n + 1) + ": " + what); };
    const std::string name = LowerAscii(words[0]);
    const TriggerInstruction* ins = FindTriggerInstruction(name);
    if (ins == nullptr) {
      problem("unknown instruction '" + words[0] + "'");
      continue;
    }
    // Leaving here on too few words is what makes words[1] and words[2] valid in the switch below.
    if (static_cast<int>(words.size()) < ins->words) {
      problem("'" + words[0] + "' needs " + std::to_string(ins->words - 1) + " argument(s)");
      continue;
    }
    switch (ins->args) {
      case TriggerArgs::Number:
        if (!ParseInteger(words[1])) problem("'" + words[1] + "' is not a number");
        break;
      case TriggerArgs::Cell:
      case TriggerArgs::CellOptional:
      case TriggerArgs::CellNumber:
      case TriggerArgs::CellSwitch:
        if (!ParseCellArgument(words[1])) problem("'" + words[1] + "' is not a cell like (7:3)");
        if (ins->args == TriggerArgs::CellNumber && !ParseInteger(words[2]))
          problem("'" + words[2] + "' is not a number");
        if (ins->args == TriggerArgs::CellSwitch && !ParseSwitch(words[2])) problem("'" + words[2] + "' is not 0 or 1");
        break;
      case TriggerArgs::Text: {
        // words[0] keeps the spelling of the line, which the search inside needs; the comparisons
        // below use the lower-case name.
        const std::string arg = TriggerTextArgument(lines[n], words[0]);
        if (name == "show_tip" || name == "set_tip_caption")
          for (const std::string& p : TextTokenProblems(arg)) problem(p);
        if ((name == "goto" || name == "gototra") && !IsSafeDataName(arg))
          problem("map name '" + arg + "' leaves the maps folder");
        break;
      }
      case TriggerArgs::None: break;
    }
  }
  return problems;
}

bool IsExitInstruction(std::string_view lower_name) {
  return lower_name == "goto" || lower_name == "gototra" || lower_name == "goto_minigame2" ||
         lower_name == "end_game" || lower_name == "exit_to_menu";
}

// Looks at first words alone, so a tip that mentions goto in its text does not count. Arguments
// are not checked.
bool TriggerTextLeavesMap(std::string_view text) {
  for (const std::string& line : SplitTriggerLines(text)) {
    const std::vector<std::string> words = SplitWords(line);
    if (!words.empty() && IsExitInstruction(LowerAscii(words[0]))) return true;
  }
  return false;
}

namespace {

// clang-format off
constexpr std::array<std::string_view, kBonusChoices> kItemNames{
    "extra bomb", "remote bomb", "fire", "",      "health pack", "extra life", "speed boots",
    "kick boot",  "freeze",      "50 points", "100 points", "200 points", "stop bonus", "clock",
    "lemon",      "",            "",          "",          "",           "",           ""};
// clang-format on

}  // namespace

// Splits at the first colon and compares case-sensitively. The fields of other kinds keep their
// defaults, so callers tell tokens apart by a non-zero player, or a bonus or monster of 0 or more.
std::optional<TextToken> ParseTextToken(std::string_view inside) {
  const size_t colon = inside.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view kind = inside.substr(0, colon), name = inside.substr(colon + 1);
  TextToken t;
  if (kind == "key" || kind == "key2") {
    t.player = kind == "key" ? 1 : 2;
    for (const KeyActionName& k : kKeyActionNames)
      if (k.name == name) {
        t.action = k.action;
        return t;
      }
    return std::nullopt;
  }
  if (kind == "monster") {
    for (size_t i = 0; i < std::size(kMonsterTokens); ++i)
      if (kMonsterTokens[i].token == name) {
        t.monster = static_cast<int>(i);
        return t;
      }
    return std::nullopt;
  }
  if (kind != "item" || name.empty()) return std::nullopt;
  // The two name tables run in parallel: the index found in one must mean the same choice in the
  // other. A choice with an empty player name is refused.
  for (size_t i = 0; i < kBonusChoices; ++i)
    if (name == kBonusChoiceNames[i] && !kItemNames[i].empty()) {
      t.bonus = static_cast<int>(i);
      return t;
    }
  return std::nullopt;
}

// Out-of-range values, including the -1 of a token that names no item, give the same empty name as
// a choice without one.
std::string_view ItemName(int bonus) {
  return bonus >= 0 && bonus < kBonusChoices ? kItemNames[static_cast<size_t>(bonus)] : std::string_view{};
}

std::vector<std::string> TextTokenProblems(std::string_view text) {
  std::vector<std::string> problems;
  // The search resumes just after the opening brace, not after the closing one, so a brace nested
  // inside a token is examined too.
  for (size_t i = text.find('{'); i != std::string_view::npos; i = text.find('{', i + 1)) {
    const size_t close = text.find('}', i);
    // With no closing brace after this one, a later opening brace cannot have one either, so one
    // message ends the scan.
    if (close == std::string_view::npos) {
      problems.push_back("'{' without its '}'");
      break;
    }
    const std::string_view inside = text.substr(i + 1, close - i - 1);
    if (!ParseTextToken(inside)) problems.push_back("unknown token '{" + std::string(inside) + "}'");
  }
  return problems;
}

namespace {

// pick returns a token's field, and a negative value means the token is of another kind and is
// skipped. Repeated tokens are listed again. pick runs twice per accepted token, so it should have
// no side effects.
template <class F>
std::vector<int> TokensOf(std::string_view text, F pick) {
  std::vector<int> out;
  for (size_t i = text.find('{'); i != std::string_view::npos; i = text.find('{', i + 1)) {
    const size_t close = text.find('}', i);
    if (close == std::string_view::npos) break;
    if (const auto t = ParseTextToken(text.substr(i + 1, close - i - 1)); t && pick(*t) >= 0) out.push_back(pick(*t));
  }
  return out;
}

}  // namespace

// Key and monster tokens leave bonus at -1 and so drop out.
std::vector<int> ItemTokens(std::string_view text) {
  return TokensOf(text, [](const TextToken& t) { return t.bonus; });
}

// Key and item tokens leave monster at -1 and so drop out.
std::vector<int> MonsterTokens(std::string_view text) {
  return TokensOf(text, [](const TextToken& t) { return t.monster; });
}
