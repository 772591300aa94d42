/*
 * Runs the versus setup screen: it loads the profile's last setup, lets keys, pads and pointer
 * edit it, and saves it on the way out or into a match. EnterVersusSetup fills
 * g.versus_screens.setup, and the tick, character and draw functions then share that state. The
 * tick turns input into a focus and a step, and Change applies the step to that field. FocusOrder
 * and SetupFieldRect serve both input and drawing, so what is lit is what a click or key acts on.
 * Start and Leave are the two ways out, and both save first.
 */
#include <algorithm>
#include <cstdio>
#include <sstream>

#include "engine/scancodes.h"
#include "frontend/main_menu.h"
#include "frontend/screen_requests.h"
#include "game/game.h"
#include "shell/palette.h"
#include "versus/versus_options.h"
#include "versus/versus_rules.h"
#include "versus_screens/versus_screens.h"
#include "world/trigger_text.h"

namespace {

// clang-format off
constexpr ArenaChoice kArenas[] = {
    {"crossroads", "Crossroads", "steel"},  {"steel_yard", "Steel Yard", "steel"},
    {"dune_grid", "Dune Grid", "sand"},     {"open_sands", "Open Sands", "sand"},
    {"ice_field", "Ice Field", "ice"},      {"frost_rings", "Frost Rings", "ice"},
    {"rock_maze", "Rock Maze", "rock"},     {"basalt_rings", "Basalt Rings", "rock"},
    {"random", "Random", "any"},
};
// clang-format on
// The seeded arena is drawn afresh for each match started here.
constexpr bool kRandomArenaPlayable = true;

// Round times offered, in seconds; then sudden death.
constexpr int kRoundTimes[] = {30, 45, 60, 75, 90, 120, 150, 180, 240, 300, 420, 600};

// The panel ends at y 532 so that the Back and Start buttons, both with their top at 540, stay
// clear below it.
constexpr Rect kPanel{30, 16, 770, 532};
constexpr Rect kBackButton{0, 540, 180, 570};
constexpr int kTitleFont = 4;
constexpr int kLabelFont = 3;
constexpr int kTextFont = 6;
constexpr Colour kValue = 0xffe8f0e8;
constexpr Colour kLit = 0xff40c8ff;  // amber: the field the keys or the pointer are on
// Grey marks what is not in play: closed seats, items switched off and the arrows of unlit fields.
constexpr Colour kOff = 0xff808080;
constexpr Colour kFieldFill = 0xff202420, kFieldLitFill = 0xff303830;

// Seat rows start at 100, 134, 168 and 202. The last one ends at 228, above the arena field at
// 252, so a larger step or height has to move the fields below as well.
constexpr int kSeatTop = 100, kSeatStep = 34, kFieldHeight = 26;
constexpr int kItemColumns = 4, kItemTop = 380, kItemStep = 24;

// The bonus choices that lay something, in their own order.
std::vector<int> OfferableItems() {
  // The values are bonus choice numbers, not positions: choices without a name are skipped, so the
  // list can have gaps. The numbers index setup.items directly, while ItemRect looks up the
  // position for the layout.
  std::vector<int> out;
  for (int i = 0; i < kBonusChoices; ++i)
    if (!ItemName(i).empty()) out.push_back(i);
  return out;
}

// The one list behind key walking and pointer hits. Start has to stay last, since MoveFocus falls
// back to the last entry. Items that are not offered never get in, so the focus cannot land on
// them.
std::vector<SetupFocus> FocusOrder() {
  std::vector<SetupFocus> out;
  for (int s = 0; s < kMaxPilots; ++s)
    for (SetupField f : {SetupField::SeatKind, SetupField::SeatName, SetupField::SeatColour}) out.push_back({f, s});
  out.push_back({SetupField::Arena, 0});
  out.push_back({SetupField::Rounds, 0});
  out.push_back({SetupField::RoundTime, 0});
  for (int item : OfferableItems()) out.push_back({SetupField::Item, item});
  out.push_back({SetupField::Start, 0});
  return out;
}

// The palette is the default setup's seat colours in seat order, built once on first use. A
// colour's position here is what the profile stores (plus one), so reordering the default colours
// changes what saved profiles show.
const std::array<Colour, kMaxPilots>& SeatColours() {
  static const std::array<Colour, kMaxPilots> colours = [] {
    std::array<Colour, kMaxPilots> c{};
    const VersusSetup d = DefaultVersusSetup();
    for (size_t i = 0; i < c.size(); ++i) c[i] = d.seats[i].colour;
    return c;
  }();
  return colours;
}

// Gives -1 for a colour outside the palette. SetColour copes with that by wrapping, and
// WriteVersusSetup then writes 0, which the reader turns down as out of range.
int ColourIndex(Colour c) {
  const auto& all = SeatColours();
  const auto it = std::find(all.begin(), all.end(), c);
  return it == all.end() ? -1 : static_cast<int>(it - all.begin());
}

// Only keyboards and pads are devices. Two closed seats or two bots never clash, so any number of
// seats can be either. Pads clash only when their numbers match.
bool SameDevice(const VersusSeat& a, const VersusSeat& b) {
  if (a.kind != b.kind) return false;
  return a.kind == SeatKind::Keyboard1 || a.kind == SeatKind::Keyboard2 || (a.kind == SeatKind::Pad && a.pad == b.pad);
}

// The arena list index of the setup's arena, or -1.
int ArenaIndex(const std::string& name) {
  // Searches the offered list rather than kArenas, so an arena that is withheld counts as unknown.
  // ReadVersusSetup then keeps the default, and Change starts from the first arena.
  const std::vector<ArenaChoice> arenas = OfferedArenas();
  for (size_t i = 0; i < arenas.size(); ++i)
    if (name == arenas[i].name) return static_cast<int>(i);
  return -1;
}

// "dune_grid" becomes "Dune Grid (sand)". A name not in the table is shown as it stands.
std::string ArenaTitle(const std::string& name) {
  for (const ArenaChoice& a : kArenas)
    if (name == a.name) return std::string(a.title) + " (" + a.ground + ")";
  return name;
}

// Minutes and two-digit seconds: 75 gives "1:15" and 30 gives "0:30".
std::string TimeText(int seconds) {
  char out[16];
  std::snprintf(out, sizeof out, "%d:%02d", seconds / 60, seconds % 60);
  return out;
}

int SeatTop(int seat) { return kSeatTop + kSeatStep * seat; }

// Fills the grid row by row by position in the offered list. Position 5 is column 1, row 1: left
// 50 + 180 = 230, top 380 + 24 = 404, and the box is 170 wide and 22 high. The 10 pixel gap
// between columns belongs to no item.
Rect ItemRect(int item) {
  const std::vector<int> items = OfferableItems();
  const auto at = static_cast<int>(std::find(items.begin(), items.end(), item) - items.begin());
  const int col = at % kItemColumns, row = at / kItemColumns;
  return {50 + 180 * col, kItemTop + kItemStep * row, 50 + 180 * col + 170, kItemTop + kItemStep * row + 22};
}

bool Hover(const Game& g, const Rect& r) { return PointInRect({g.state.mouse_x, g.state.mouse_y}, r); }

// The field the keys chose, or while they chose none the one under the pointer.
bool Lit(const Game& g, const SetupFocus& f) {
  // Only one source lights a field at a time. Without the keyed flag, a pointer resting on one
  // field would light it beside the one the keys chose.
  const VersusSetupScreen& s = g.versus_screens.setup;
  return s.keyed ? s.focus == f : Hover(g, f.field == SetupField::Start ? kSetupStartButton : SetupFieldRect(f));
}

// Without a profile there is nowhere to save, and the setup lasts only in memory. The file is
// loaded before it is written because it also holds settings this screen does not touch, such as
// the match record. A failed save is reported on the console and does not stop the caller.
void SaveSetup(Game& g) {
  if (g.state.profile_name.empty()) return;
  IniFile ini(g.Path(ProfileSettingsPath(g.state.profile_name)));
  ini.Load();
  WriteVersusSetup(ini, g.versus_screens.setup.setup);
  if (!ini.Save()) ConsoleError(g, "Could not write " + ProfileSettingsPath(g.state.profile_name));
}

// Takes an index one step out of range at either end: with four colours, -1 wraps to 3 and 4 wraps
// to 0. Taking a worn colour is a swap: if seat 0 wears colour 0 and steps on to colour 1, the
// seat wearing 1 gets 0. me.colour must therefore be overwritten last, while the loop still needs
// the old value.
void SetColour(VersusSetup& setup, int seat, int colour_index) {
  const auto& all = SeatColours();
  const Colour wanted = all[static_cast<size_t>((colour_index + kMaxPilots) % kMaxPilots)];
  VersusSeat& me = setup.seats[static_cast<size_t>(seat)];
  // Colours stay one per seat: the seat that wore it takes ours.
  for (VersusSeat& other : setup.seats)
    if (&other != &me && other.colour == wanted) other.colour = me.colour;
  me.colour = wanted;
}

// The single place where a field's value changes, for clicks, keys and pads alike. Step is 1 or
// -1; names and items ignore it. Clearing the problem first removes a refusal that may no longer
// hold.
void Change(Game& g, const SetupFocus& f, int step) {
  VersusSetupScreen& s = g.versus_screens.setup;
  VersusSetup& setup = s.setup;
  s.problem.clear();
  switch (f.field) {
    case SetupField::SeatKind: setup.seats[static_cast<size_t>(f.index)] = NextSeatKind(g, setup, f.index, step); break;
    // Only opens the edit. The letters arrive through VersusSetupChar and the tick closes it. Both
    // find the seat through s.focus, so the caller must have set the focus to this field.
    case SetupField::SeatName:
      s.editing_name = true;
      s.name_untouched = true;
      break;
    case SetupField::SeatColour:
      SetColour(setup, f.index, ColourIndex(setup.seats[static_cast<size_t>(f.index)].colour) + step);
      break;
    case SetupField::Arena: {
      const std::vector<ArenaChoice> arenas = OfferedArenas();
      const int n = static_cast<int>(arenas.size());
      // An unknown arena counts as the first one. Adding n before the remainder keeps a step back
      // from the first from going negative, so it wraps to the last.
      const int at = std::max(0, ArenaIndex(setup.arena));
      setup.arena = arenas[static_cast<size_t>((at + step + n) % n)].name;
      break;
    }
    case SetupField::Rounds:
      // Adding kMaxRoundsToWin keeps the left side of the remainder from going negative: one step
      // back from the minimum gives kMaxRoundsToWin - 1, plus 1, which is the maximum.
      setup.rounds_to_win = (setup.rounds_to_win - kMinRoundsToWin + step + kMaxRoundsToWin) % kMaxRoundsToWin + 1;
      break;
    case SetupField::RoundTime: {
      // The profile may hold a time that is not in the list, so the search takes the first offered
      // time that is not shorter, or the last one. 100 seconds counts as 120: a step on gives 150,
      // a step back gives 90.
      const int n = static_cast<int>(std::size(kRoundTimes));
      int at = 0;
      while (at + 1 < n && kRoundTimes[at] < setup.round_seconds) ++at;
      setup.round_seconds = kRoundTimes[(at + step + n) % n];
      break;
    }
    case SetupField::Item:
      setup.items[static_cast<size_t>(f.index)] = !setup.items[static_cast<size_t>(f.index)];
      break;
    case SetupField::Start: break;
  }
}

// On refusal the screen stays up with the reason in s.problem, and the setup is already saved by
// then. The random arena's seed is drawn after the save and is not among the values written to the
// profile.
void Start(Game& g) {
  VersusSetupScreen& s = g.versus_screens.setup;
  s.editing_name = false;
  SaveSetup(g);
  // A new layout each time, from the game's own generator.
  if (s.setup.arena == "random") s.setup.arena_seed = static_cast<uint32_t>(1 + g.rng.random(1000000));
  std::string why;
  if (!StartVersusMatch(g, s.setup, why)) s.problem = "Cannot start: " + why;
}

void Leave(Game& g) {
  g.versus_screens.setup.editing_name = false;
  SaveSetup(g);
  RequestTransition(g, TransitionTarget::ToMainMenu);
}

// A pad plugged in while the screen is up sits down in the first closed seat.
void SeatNewPads(Game& g) {
  VersusSetupScreen& s = g.versus_screens.setup;
  // Acts only on the change from unplugged to plugged. A pad that finds no closed seat is still
  // marked as seen, so closing a seat later does not pull it in; it has to be plugged in again or
  // chosen by hand.
  for (int pad = 1; pad <= kMaxPilots; ++pad) {
    const bool now = g.input.PadConnected(pad);
    bool& seen = s.pads_seen[static_cast<size_t>(pad - 1)];
    if (now && !seen) {
      // A pad that already has a seat, for instance one restored from the profile, must not take a
      // second one.
      const bool seated = std::any_of(s.setup.seats.begin(), s.setup.seats.end(), [&](const VersusSeat& seat) {
        return seat.kind == SeatKind::Pad && seat.pad == pad;
      });
      for (VersusSeat& seat : s.setup.seats)
        if (!seated && seat.kind == SeatKind::Closed) {
          seat.kind = SeatKind::Pad;
          seat.pad = static_cast<uint8_t>(pad);
          break;
        }
    }
    // Recording an unplugged pad as unseen is what lets it count as new when it comes back.
    seen = now;
  }
}

bool AnyPadPressed(const Game& g, PadButton b) {
  for (int pad = 1; pad <= kMaxPads; ++pad)
    if (g.input.PadPressed(pad, b)) return true;
  return false;
}

// Wraps at both ends: one step on from Start reaches the first seat's kind, and one step back from
// there reaches Start. A focus missing from the list is treated as Start.
void MoveFocus(VersusSetupScreen& s, int step) {
  const std::vector<SetupFocus> order = FocusOrder();
  const int n = static_cast<int>(order.size());
  int at = static_cast<int>(std::find(order.begin(), order.end(), s.focus) - order.begin());
  if (at >= n) at = n - 1;
  s.focus = order[static_cast<size_t>((at + step + n) % n)];
}

// The box goes first, since the arrows and the text are drawn over it. Arrows are for fields that
// step through values; names and items go without.
void DrawField(Game& g, const Rect& r, const std::string& text, bool lit, bool arrows, Colour colour = kValue) {
  EngineDevice& d = g.device;
  d.DrawBox(r, lit ? kFieldLitFill : kFieldFill, lit ? kLit : palette::kTextPlateBorder, 4);
  if (arrows) {
    d.TextOut(kTextFont, "<", static_cast<float>(r.left + 6), static_cast<float>(r.top + 5), lit ? kLit : kOff, 0);
    d.TextOut(kTextFont, ">", static_cast<float>(r.right - 14), static_cast<float>(r.top + 5), lit ? kLit : kOff, 0);
  }
  d.TextOutAligned(kTextFont, text, r, 3, 3, colour, 0);
}

void Label(Game& g, const std::string& text, int x, int y) {
  g.device.TextOut(kLabelFont, text, static_cast<float>(x), static_cast<float>(y), palette::kLabel, 0);
}

void DrawStartButton(Game& g) {
  const Rect& r = kSetupStartButton;
  const bool lit = Lit(g, {SetupField::Start, 0});
  g.device.DrawSprite(g.images.menu_button, static_cast<float>(r.left - 8), static_cast<float>(r.top - 24), lit ? 1 : 0,
                      4);
  g.device.TextOut(kLabelFont, "Start", static_cast<float>(r.left + 62), static_cast<float>(r.top - 3), 0xff559977, 0);
}

std::string RecordLine(const VersusRecord& r) {
  if (r.matches == 0) return "No match played yet on this profile.";
  std::ostringstream out;
  out << "This profile: " << r.matches << (r.matches == 1 ? " match, " : " matches, ") << r.won_by_players
      << " won at the keys and pads, " << r.won_by_bots << " by bots; " << r.kills << " kills, " << r.self_kills
      << " self-kills, " << r.items << " items taken.";
  return out.str();
}

}  // namespace

// The table's order is also the order Change steps through.
std::vector<ArenaChoice> OfferedArenas() {
  std::vector<ArenaChoice> out;
  for (const ArenaChoice& a : kArenas)
    if (std::string(a.name) != "random" || kRandomArenaPlayable) out.push_back(a);
  return out;
}

// These words go into the profile and are read back by ParseSeats, so changing one makes saved
// setups unreadable. Wording meant for the player belongs in SeatLabel.
std::string SeatWord(const VersusSeat& seat) {
  switch (seat.kind) {
    case SeatKind::Closed: return "closed";
    case SeatKind::Keyboard1: return "keys1";
    case SeatKind::Keyboard2: return "keys2";
    case SeatKind::Pad: return "pad" + std::to_string(seat.pad);
    case SeatKind::Bot: return std::string("bot:") + SkillName(seat.skill);
  }
  return "closed";
}

std::string SeatLabel(const VersusSeat& seat) {
  switch (seat.kind) {
    case SeatKind::Closed: return "closed";
    case SeatKind::Keyboard1: return "keyboard 1";
    case SeatKind::Keyboard2: return "keyboard 2";
    case SeatKind::Pad: return "pad " + std::to_string(seat.pad);
    case SeatKind::Bot: return std::string("bot (") + SkillName(seat.skill) + ")";
  }
  return "closed";
}

// Builds the list of kinds open to this seat, finds the present one and steps from it with
// wrap-around. If another seat holds keyboard 1, a closed seat steps on to keyboard 2 and back to
// the hard bot. Closed and the three bots are never filtered out, so the list is never empty and
// the remainder is well defined.
VersusSeat NextSeatKind(const Game& g, const VersusSetup& setup, int seat, int step) {
  const VersusSeat& now = setup.seats[static_cast<size_t>(seat)];
  // Every kind in the order offered; a device another seat holds is left out.
  std::vector<VersusSeat> kinds;
  auto add = [&](SeatKind kind, int pad, BotSkill skill) {
    // Starting from a copy of the seat carries its name and colour through a change of kind.
    VersusSeat s = now;
    s.kind = kind;
    s.pad = static_cast<uint8_t>(pad);
    s.skill = skill;
    for (size_t i = 0; i < setup.seats.size(); ++i)
      if (static_cast<int>(i) != seat && SameDevice(setup.seats[i], s)) return;
    kinds.push_back(s);
  };
  add(SeatKind::Closed, 0, now.skill);
  add(SeatKind::Keyboard1, 0, now.skill);
  add(SeatKind::Keyboard2, 0, now.skill);
  // The seat's own pad stays listed even while unplugged; otherwise the search below would not
  // find the present kind and would step from closed.
  for (int pad = 1; pad <= kMaxPads; ++pad)
    if (g.input.PadConnected(pad) || (now.kind == SeatKind::Pad && now.pad == pad)) add(SeatKind::Pad, pad, now.skill);
  for (BotSkill skill : {BotSkill::Easy, BotSkill::Normal, BotSkill::Hard}) add(SeatKind::Bot, 0, skill);
  const int n = static_cast<int>(kinds.size());
  int at = 0;
  for (int i = 0; i < n; ++i) {
    const VersusSeat& k = kinds[static_cast<size_t>(i)];
    // Bots must match on skill too, since each skill is its own entry. For other kinds the skill
    // is only carried along.
    if (k.kind == now.kind && k.pad == (now.kind == SeatKind::Pad ? now.pad : 0) &&
        (k.kind != SeatKind::Bot || k.skill == now.skill))
      at = i;
  }
  VersusSeat out = kinds[static_cast<size_t>((at + step + n) % n)];
  if (out.kind != SeatKind::Pad) out.pad = 0;
  return out;
}

// Other characters are dropped, not replaced, and the length limit applies before the edges are
// trimmed: "  Ann " gives "Ann". Only spaces, or nothing printable, gives an empty string, for
// which callers put in the default name.
std::string CleanSeatName(const std::string& name) {
  std::string out;
  for (char c : name) {
    if (out.size() >= kSeatNameLength) break;
    if (c >= 32 && c < 127) out += c;
  }
  // Spaces only at the edges would draw an empty plate.
  const size_t first = out.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

VersusSetup ReadVersusSetup(const IniFile& ini) {
  const VersusSetup defaults = DefaultVersusSetup();
  VersusSetup s = defaults;
  std::string why;
  // Parsed into a separate copy, so a list that fails halfway leaves the defaults in s whole. A
  // list with every seat closed is turned down too.
  VersusSetup seats = defaults;
  if (ParseSeats(ini.ReadString("versus", "seats", ""), seats, why) && why.empty() &&
      std::count_if(seats.seats.begin(), seats.seats.end(),
                    [](const VersusSeat& seat) { return seat.kind != SeatKind::Closed; }) >= 1)
    for (size_t i = 0; i < s.seats.size(); ++i) {
      s.seats[i].kind = seats.seats[i].kind;
      s.seats[i].pad = seats.seats[i].pad;
      s.seats[i].skill = seats.seats[i].skill;
    }
  // A device held by two seats (a hand edit) leaves the later one closed.
  for (size_t i = 0; i < s.seats.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      if (SameDevice(s.seats[i], s.seats[j])) s.seats[i].kind = SeatKind::Closed;
  // Colours are accepted all together or not at all, because a partial fallback could give two
  // seats the same one. If the file holds only seat1_colour = 2, seat 2 defaults to 2 as well,
  // which is already worn, so all seats return to their default colours.
  std::array<bool, kMaxPilots> worn{};
  bool colours_ok = true;
  for (size_t i = 0; i < s.seats.size(); ++i) {
    const std::string key = "seat" + std::to_string(i + 1);
    const std::string name = CleanSeatName(ini.ReadString("versus", key + "_name", defaults.seats[i].name));
    s.seats[i].name = name.empty() ? defaults.seats[i].name : name;
    const int c = ini.ReadInteger("versus", key + "_colour", static_cast<int>(i) + 1) - 1;
    if (c < 0 || c >= kMaxPilots || worn[static_cast<size_t>(c)]) {
      colours_ok = false;
    } else {
      worn[static_cast<size_t>(c)] = true;
      s.seats[i].colour = SeatColours()[static_cast<size_t>(c)];
    }
  }
  if (!colours_ok)
    for (size_t i = 0; i < s.seats.size(); ++i) s.seats[i].colour = defaults.seats[i].colour;
  const std::string arena = ini.ReadString("versus", "arena", defaults.arena);
  if (ArenaIndex(arena) >= 0) s.arena = arena;
  s.rounds_to_win =
      std::clamp(ini.ReadInteger("versus", "rounds_to_win", defaults.rounds_to_win), kMinRoundsToWin, kMaxRoundsToWin);
  // Only the range is enforced here. A time between the offered ones is kept until the player
  // steps the field.
  s.round_seconds = std::clamp(ini.ReadInteger("versus", "round_seconds", defaults.round_seconds), kMinRoundSeconds,
                               kMaxRoundSeconds);
  // One digit per bonus choice, in order. A string of another length or with other characters is
  // ignored whole, so the default items stand.
  const std::string items = ini.ReadString("versus", "items", "");
  if (items.size() == s.items.size() && items.find_first_not_of("01") == std::string::npos)
    for (size_t i = 0; i < s.items.size(); ++i) s.items[i] = items[i] == '1';
  return s;
}

// Must mirror ReadVersusSetup key for key. Seats become one comma-separated list such as
// "keys1,pad3,closed,closed", and colours are stored counting from 1.
void WriteVersusSetup(IniFile& ini, const VersusSetup& setup) {
  std::string seats, items;
  for (const VersusSeat& seat : setup.seats) seats += (seats.empty() ? "" : ",") + SeatWord(seat);
  ini.WriteString("versus", "seats", seats);
  for (size_t i = 0; i < setup.seats.size(); ++i) {
    const std::string key = "seat" + std::to_string(i + 1);
    ini.WriteString("versus", key + "_name", CleanSeatName(setup.seats[i].name));
    ini.WriteInteger("versus", key + "_colour", ColourIndex(setup.seats[i].colour) + 1);
  }
  ini.WriteString("versus", "arena", setup.arena);
  ini.WriteInteger("versus", "rounds_to_win", setup.rounds_to_win);
  ini.WriteInteger("versus", "round_seconds", setup.round_seconds);
  for (bool on : setup.items) items += on ? '1' : '0';
  ini.WriteString("versus", "items", items);
}

// For seat fields the index picks the row, and for items it is the bonus choice number. The other
// fields have fixed places and ignore it.
Rect SetupFieldRect(const SetupFocus& f) {
  const int y = SeatTop(f.index);
  switch (f.field) {
    case SetupField::SeatKind: return {110, y, 330, y + kFieldHeight};
    case SetupField::SeatName: return {350, y, 570, y + kFieldHeight};
    case SetupField::SeatColour: return {590, y, 700, y + kFieldHeight};
    case SetupField::Arena: return {250, 252, 520, 252 + kFieldHeight};
    case SetupField::Rounds: return {250, 286, 400, 286 + kFieldHeight};
    case SetupField::RoundTime: return {250, 320, 400, 320 + kFieldHeight};
    case SetupField::Item: return ItemRect(f.index);
    case SetupField::Start: return kSetupStartButton;
  }
  return {};
}

void EnterVersusSetup(Game& g) {
  VersusSetupScreen& s = g.versus_screens.setup;
  IniFile ini(g.Path(ProfileSettingsPath(g.state.profile_name)));
  ini.Load();
  s.setup = ReadVersusSetup(ini);
  s.record = ReadVersusRecord(ini);
  s.focus = {SetupField::Start, 0};
  s.keyed = false;
  s.editing_name = false;
  s.problem.clear();
  // Forgetting the pads makes each one plugged in now count as new, so SeatNewPads can offer it a
  // closed seat. That has to follow ReadVersusSetup, which decides which seats are closed.
  s.pads_seen.fill(false);
  // A seat's pad that is gone is offered again once it is back; until then the seat stays as set.
  SeatNewPads(g);
}

// Edits the seat's name in place; trimming and the empty-name fallback wait until the tick ends
// the edit. The open console keeps its typing to itself.
void VersusSetupChar(Game& g, char c) {
  VersusSetupScreen& s = g.versus_screens.setup;
  if (!s.editing_name || g.console.open || s.focus.field != SetupField::SeatName) return;
  std::string& name = s.setup.seats[static_cast<size_t>(s.focus.index)].name;
  const bool first = s.name_untouched;
  s.name_untouched = false;
  // Backspace as the first key keeps the old name and removes its last letter. A letter as the
  // first key clears the name before it is added.
  if (c == '\b') {
    if (!name.empty()) name.pop_back();
  } else if (c >= 32 && c < 127) {
    if (first) name.clear();
    if (name.size() < kSeatNameLength) name += c;
  }
}

// Handles at most one action per tick, in a fixed order: ending a name edit, then a click, then
// Back, then moving, changing and accepting. The early returns keep one press from doing two
// things.
void VersusSetupTick(Game& g) {
  VersusSetupScreen& s = g.versus_screens.setup;
  GameState& st = g.state;
  SeatNewPads(g);
  if (st.transition_active) return;
  // Compared with last tick's position, so a pointer lying still does not take the light away from
  // the keys.
  if (st.mouse_x != s.pointer.x || st.mouse_y != s.pointer.y) s.keyed = false;
  s.pointer = {st.mouse_x, st.mouse_y};
  const InputReader& in = g.input;
  if (s.editing_name) {
    VersusSeat& seat = s.setup.seats[static_cast<size_t>(s.focus.index)];
    const bool done = in.WasKeyPressed(scan::kEnter) || in.WasKeyPressed(scan::kEscape) ||
                      in.WasKeyPressed(scan::kUp) || in.WasKeyPressed(scan::kDown) || st.left_clicked;
    // While a name is being edited nothing below runs, so arrows and pad buttons cannot change
    // other fields and the focus stays on the seat being named.
    if (!done) return;
    s.editing_name = false;
    seat.name = CleanSeatName(seat.name);
    if (seat.name.empty()) seat.name = DefaultVersusSetup().seats[static_cast<size_t>(s.focus.index)].name;
    // Enter would otherwise open the edit again and Escape would leave the screen. A click goes
    // on, so clicking another field both keeps the name and acts on that field.
    if (!st.left_clicked) return;  // the key that ended the name does nothing more
  }
  if (st.left_clicked) {
    if (Hover(g, kBackButton)) return Leave(g);
    if (Hover(g, kSetupStartButton)) return Start(g);
    for (const SetupFocus& f : FocusOrder()) {
      const Rect r = SetupFieldRect(f);
      if (!Hover(g, r)) continue;
      // Set before Change, which leaves the name edit to find its seat through the focus.
      s.focus = f;
      // The left arrow's end steps back; anywhere else steps on.
      Change(g, f, st.mouse_x < r.left + 24 && f.field != SetupField::Item ? -1 : 1);
      return;
    }
    return;
  }
  if (in.MenuPressed(MenuAction::Back)) return Leave(g);
  const bool down =
      in.WasKeyPressed(scan::kDown) || in.WasKeyPressed(scan::kTab) || AnyPadPressed(g, PadButton::DpadDown);
  const bool up = in.WasKeyPressed(scan::kUp) || AnyPadPressed(g, PadButton::DpadUp);
  const bool left = in.WasKeyPressed(scan::kLeft) || AnyPadPressed(g, PadButton::DpadLeft);
  const bool right = in.WasKeyPressed(scan::kRight) || AnyPadPressed(g, PadButton::DpadRight);
  if (up || down || left || right || in.MenuPressed(MenuAction::Accept)) {
    // The keys start from the field the pointer lights.
    if (!s.keyed)
      for (const SetupFocus& f : FocusOrder())
        if (Hover(g, SetupFieldRect(f))) s.focus = f;
    // Set only after the search above, which depends on the pointer still being in charge. If the
    // pointer is on no field, the keys carry on from the last focus.
    s.keyed = true;
  }
  // Moving wins over changing when both are pressed in the same tick, and down wins over up.
  if (up || down) return MoveFocus(s, down ? 1 : -1);
  // Left and right are kept from names and Start, where a step has no meaning; only Accept or a
  // click opens a name or starts the match.
  if ((left || right) && s.focus.field != SetupField::SeatName && s.focus.field != SetupField::Start)
    return Change(g, s.focus, right ? 1 : -1);
  if (in.MenuPressed(MenuAction::Accept)) {
    if (s.focus.field == SetupField::Start) return Start(g);
    Change(g, s.focus, 1);
  }
}

void DrawVersusSetup(Game& g) {
  EngineDevice& d = g.device;
  const VersusSetupScreen& s = g.versus_screens.setup;
  const VersusSetup& setup = s.setup;
  DrawBackButton(g);
  d.DrawBox(kPanel, 0xf4000000, 0xff588890, 4);
  d.TextOut(kTitleFont, "Versus", 50, 22, 0xff7fff7f, 0);
  Label(g, "Seat", 50, 76);
  Label(g, "Who plays", 110, 76);
  Label(g, "Name", 350, 76);
  Label(g, "Colour", 590, 76);
  for (int i = 0; i < kMaxPilots; ++i) {
    const VersusSeat& seat = setup.seats[static_cast<size_t>(i)];
    const bool open = seat.kind != SeatKind::Closed;
    Label(g, std::to_string(i + 1), 62, SeatTop(i) + 3);
    DrawField(g, SetupFieldRect({SetupField::SeatKind, i}), SeatLabel(seat), Lit(g, {SetupField::SeatKind, i}), true,
              open ? kValue : kOff);
    const bool editing = s.editing_name && s.focus == SetupFocus{SetupField::SeatName, i};
    // The caret shows for 15 counts of cycle60 and hides for 15. A space stands in while it is
    // hidden, so the text keeps the same number of characters.
    const bool blink = editing && (g.state.cycle60 / 15) % 2 == 0;
    DrawField(g, SetupFieldRect({SetupField::SeatName, i}),
              seat.name + (blink     ? "_"
                           : editing ? " "
                                     : ""),
              editing || Lit(g, {SetupField::SeatName, i}), false, open ? kValue : kOff);
    const Rect c = SetupFieldRect({SetupField::SeatColour, i});
    DrawField(g, c, "", Lit(g, {SetupField::SeatColour, i}), true);
    // The swatch is drawn over the empty field and inset 26 pixels at each side, from x 616 to
    // 674, which leaves the arrows visible.
    d.FillRect({c.left + 26, c.top + 5, c.right - 26, c.bottom - 5}, seat.colour, 0);
  }
  Label(g, "Arena", 50, SetupFieldRect({SetupField::Arena, 0}).top + 3);
  DrawField(g, SetupFieldRect({SetupField::Arena, 0}), ArenaTitle(setup.arena), Lit(g, {SetupField::Arena, 0}), true);
  Label(g, "Rounds to win", 50, SetupFieldRect({SetupField::Rounds, 0}).top + 3);
  DrawField(g, SetupFieldRect({SetupField::Rounds, 0}), std::to_string(setup.rounds_to_win),
            Lit(g, {SetupField::Rounds, 0}), true);
  Label(g, "Round time", 50, SetupFieldRect({SetupField::RoundTime, 0}).top + 3);
  DrawField(g, SetupFieldRect({SetupField::RoundTime, 0}), TimeText(setup.round_seconds),
            Lit(g, {SetupField::RoundTime, 0}), true);
  d.TextOut(kTextFont, "then sudden death", 412, static_cast<float>(SetupFieldRect({SetupField::RoundTime, 0}).top + 5),
            palette::kLabel, 0);
  Label(g, "Items on offer", 50, kItemTop - 24);
  for (int item : OfferableItems()) {
    const bool on = setup.items[static_cast<size_t>(item)];
    DrawField(g, SetupFieldRect({SetupField::Item, item}),
              std::string(on ? "[x] " : "[ ] ") + std::string(ItemName(item)), Lit(g, {SetupField::Item, item}), false,
              on ? kValue : kOff);
  }
  const std::string help = s.editing_name
                               ? "Type the name; " + KeyName(scan::kEnter) + " keeps it"
                               : KeyName(scan::kUp) + "/" + KeyName(scan::kDown) + " choose, " + KeyName(scan::kLeft) +
                                     "/" + KeyName(scan::kRight) + " change, " + KeyName(scan::kEnter) +
                                     " or A picks, " + KeyName(scan::kEscape) + " or B goes back";
  d.TextOut(kTextFont, help, 50, 486, palette::kLabel, 0);
  // The refusal and the record share one line; the record comes back once Change clears the
  // problem.
  if (!s.problem.empty())
    d.TextOut(kTextFont, s.problem, 50, 506, palette::kNotice, 0);
  else
    d.TextOut(kTextFont, RecordLine(s.record), 50, 506, palette::kLabel, 0);
  DrawStartButton(g);
  // Drawn last so that the pointer lies on top of everything else.
  DrawCursor(g);
}
