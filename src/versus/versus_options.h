#pragma once
// The headless runner's versus options, read here so the runner only hands them over.
#include <functional>
#include <string>

#include "versus/versus_match.h"
#include "versus/versus_rules.h"

struct VersusArgs {
  bool wanted = false;  // --versus was given
  VersusSetup setup = DefaultVersusSetup();
  std::string pilot_bot;  // --pilot-bot SKILL: a bot plays player 1
};

// "bot:hard,bot:easy,keys1,closed": up to four seats, the rest closed. False on a
// word it does not know, naming it in `why`.
bool ParseSeats(const std::string& list, VersusSetup& setup, std::string& why);
bool ParseSkill(const std::string& word, BotSkill& skill);
const char* SkillName(BotSkill skill);

// Takes --versus ARENA, --seats LIST, --rounds N, --round-time SECONDS, --items on|off,
// --arena-seed N (the "random" arena's layout) or --pilot-bot SKILL with its value from `next`. False when `arg` is
// none of them; true with `why` set when its value is bad.
bool TakeVersusOption(const std::string& arg, const std::function<bool(std::string&)>& next, VersusArgs& out,
                      std::string& why);
