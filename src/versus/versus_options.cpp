/*
 * Turns the command-line words for a versus match into a VersusArgs, one option per call.
 * TakeVersusOption recognises the option, fetches its value through `next` and has ParseSeats,
 * ParseSkill or ParseInt check it. A bad value is reported through `why` and not through the
 * return value. Fields are written as the options arrive, so a setup may be partly changed by the
 * time `why` is set.
 */
#include "versus/versus_options.h"

#include <array>
#include <cstdlib>
#include <sstream>

namespace {

// Indexed by the values of BotSkill; ParseSkill casts the index straight back, so the order must
// follow the enum.
constexpr std::array<const char*, 3> kSkillNames{"easy", "normal", "hard"};

bool ParseInt(const std::string& s, int lo, int hi, int& out) {
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  // The whole word must be a number: "12x" stops at 'x' and is refused. A number too long for a
  // long comes back from strtol as its largest or smallest value, which the range check refuses.
  // `out` keeps its old value on failure.
  if (s.empty() || *end != 0 || v < lo || v > hi) return false;
  out = static_cast<int>(v);
  return true;
}

bool ParseSeat(const std::string& word, VersusSeat& seat) {
  if (word == "closed") {
    seat.kind = SeatKind::Closed;
  } else if (word == "keys1") {
    seat.kind = SeatKind::Keyboard1;
  } else if (word == "keys2") {
    seat.kind = SeatKind::Keyboard2;
  } else if (word.size() == 4 && word.rfind("pad", 0) == 0 && word[3] >= '1' && word[3] < '1' + kMaxPilots) {
    seat.kind = SeatKind::Pad;
    seat.pad = static_cast<uint8_t>(word[3] - '0');
  } else if (word == "remote") {
    seat.kind = SeatKind::Remote;
  } else if (word == "bot") {
    seat.kind = SeatKind::Bot;
    // Set outright, since the seat may still hold a skill from an earlier list.
    seat.skill = BotSkill::Normal;
  } else if (word.rfind("bot:", 0) == 0 && ParseSkill(word.substr(4), seat.skill)) {
    seat.kind = SeatKind::Bot;
  } else {
    return false;
  }
  return true;
}

}  // namespace

bool ParseSkill(const std::string& word, BotSkill& skill) {
  for (size_t i = 0; i < kSkillNames.size(); ++i)
    if (word == kSkillNames[i]) {
      skill = static_cast<BotSkill>(i);
      return true;
    }
  return false;
}

const char* SkillName(BotSkill skill) {
  const auto i = static_cast<size_t>(skill);
  return i < kSkillNames.size() ? kSkillNames[i] : "normal";
}

bool ParseSeats(const std::string& list, VersusSetup& setup, std::string& why) {
  std::istringstream in(list);
  std::string word;
  size_t n = 0;
  // Only the kinds are reset, so names and colours survive. An empty list gives no words and
  // leaves every seat closed.
  for (VersusSeat& seat : setup.seats) seat.kind = SeatKind::Closed;
  // A trailing comma adds no word, but two commas in a row give an empty one, which ParseSeat
  // refuses.
  while (std::getline(in, word, ',')) {
    if (n >= setup.seats.size()) {
      why = "at most " + std::to_string(kMaxPilots) + " seats";
      return false;
    }
    if (!ParseSeat(word, setup.seats[n])) {
      why = "unknown seat '" + word + "' (keys1, keys2, pad1..pad4, bot:easy|normal|hard, remote, closed)";
      return false;
    }
    ++n;
  }
  return true;
}

bool TakeVersusOption(const std::string& arg, const std::function<bool(std::string&)>& next, VersusArgs& out,
                      std::string& why) {
  static const std::array<const char*, 7> kOptions{"--versus", "--seats",     "--rounds",    "--round-time",
                                                   "--items",  "--pilot-bot", "--arena-seed"};
  bool known = false;
  for (const char* o : kOptions) known = known || arg == o;
  // Decided before `next` is called, so an option meant for another reader does not lose its
  // value.
  if (!known) return false;
  std::string v;
  if (!next(v)) {
    why = arg + " needs a value";
    return true;
  }
  if (arg == "--versus") {
    out.wanted = true;
    out.setup.arena = v;
    if (VersusArenaPath(v).empty()) why = "'" + v + "' is not an arena name";
  } else if (arg == "--seats") {
    ParseSeats(v, out.setup, why);
  } else if (arg == "--rounds") {
    if (!ParseInt(v, kMinRoundsToWin, kMaxRoundsToWin, out.setup.rounds_to_win)) why = "--rounds takes 1..9";
  } else if (arg == "--round-time") {
    if (!ParseInt(v, kMinRoundSeconds, kMaxRoundSeconds, out.setup.round_seconds))
      why = "--round-time takes " + std::to_string(kMinRoundSeconds) + ".." + std::to_string(kMaxRoundSeconds);
  } else if (arg == "--arena-seed") {
    int seed = 0;
    if (!ParseInt(v, 0, 1 << 30, seed)) why = "--arena-seed takes 0..1073741824";
    out.setup.arena_seed = static_cast<uint32_t>(seed);
  } else if (arg == "--items") {
    if (v != "on" && v != "off") why = "--items takes on or off";
    out.setup.items.fill(v == "on");
  } else {
    // The skill is parsed just to check the word; the text itself is kept. As this is the last
    // branch, a name added to kOptions without a branch of its own would land here.
    BotSkill skill{};
    if (!ParseSkill(v, skill)) why = "--pilot-bot takes easy, normal or hard";
    out.pilot_bot = v;
  }
  return true;
}
