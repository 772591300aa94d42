/*
 * Draws the versus display over the arena and works the scoreboard that ends a match.
 * BeginRoundIntro arms a countdown that RoundIntroStep runs down; DrawVersusHud shows the intro
 * while it lasts, and otherwise the panel that suits the match phase. In MatchOver, ScoreboardTick
 * first adds the result to the profile's lasting record, once, then turns mouse, keyboard or pad
 * input into a rematch or a change of screen. Drawing and input share the button rectangles and
 * the choice state in g.versus_screens.match.
 */
#include <algorithm>
#include <cstdio>

#include "engine/scancodes.h"
#include "frontend/screen_requests.h"
#include "game/game.h"
#include "shell/palette.h"
#include "versus/versus_rules.h"
#include "versus_screens/versus_screens.h"

namespace {

constexpr int kBigFont = 4;
constexpr int kLabelFont = 3;
constexpr int kTextFont = 6;
constexpr Colour kWinPip = 0xff40c8ff;  // amber
constexpr Colour kEmptyPip = 0x60ffffff;
constexpr Colour kHealthPip = 0xff5050ff;
constexpr Colour kOutText = 0xff909090;
constexpr Colour kSuddenDeath = 0xff5060ff;
// Title and buttons take their height from this box, but the horizontal positions of the table and
// buttons are fixed numbers, so moving it sideways means moving those too.
constexpr Rect kScoreboard{140, 110, 660, 470};

// Pilots count from 1 and seats from 0. kNoWinner is 0 and would index before the first seat, so
// callers must rule it out first.
const VersusSeat& SeatOf(const Game& g, int pilot) { return g.versus.setup.seats[static_cast<size_t>(pilot - 1)]; }
bool Seated(const Game& g, int pilot) { return SeatOf(g, pilot).kind != SeatKind::Closed; }
const PilotTally& TallyOf(const Game& g, int pilot) { return g.versus.tally[static_cast<size_t>(pilot)]; }
// True for the seats played with this machine's own keyboard or pads; AddMatchToRecord takes its
// kills, deaths and items from these alone.
bool AtTheControls(const VersusSeat& seat) {
  return seat.kind == SeatKind::Keyboard1 || seat.kind == SeatKind::Keyboard2 || seat.kind == SeatKind::Pad;
}

bool Hover(const Game& g, const Rect& r) { return PointInRect({g.state.mouse_x, g.state.mouse_y}, r); }

// Pilot i's corner (0 top left, 1 top right, 2 bottom left, 3 bottom right): where it
// starts when the arena's starts take four corners, else by seat.
int Corner(const Game& g, int pilot) {
  const auto& starts = g.mission.map.starts;
  std::array<bool, 4> taken{};
  std::array<int, kMaxPilots + 1> corner{};
  bool distinct = starts.size() >= static_cast<size_t>(kMaxPilots);
  for (int i = 1; distinct && i <= kMaxPilots; ++i) {
    const VersusStart& at = starts[static_cast<size_t>(i - 1)];
    // The right half adds 1 and the lower half adds 2. On a 17 x 13 arena a start at column 15,
    // row 11 gives 1 + 2 = 3, the bottom right.
    const int c = (at.column < kMapColumns / 2 ? 0 : 1) + (at.row < kMapRows / 2 ? 0 : 2);
    // One corner taken twice ends the loop and sends every pilot back to the order of seats, so no
    // two plates can land on each other.
    distinct = !taken[static_cast<size_t>(c)];
    taken[static_cast<size_t>(c)] = true;
    corner[static_cast<size_t>(i)] = c;
  }
  return distinct ? corner[static_cast<size_t>(pilot)] : pilot - 1;
}

void DrawIcon(Game& g, const SpriteImage& img, float x, float y, float size) {
  // Also guards the division below. The scale brings the image to `size` pixels high: 18 for a
  // pattern 36 high is 0.5.
  if (img.pattern_height <= 0) return;
  g.device.DrawSpriteScaled(img, x, y, 0, size / static_cast<float>(img.pattern_height), 4);
}

// Draws `of` squares with a one pixel gap, the first `wins` of them lit.
void DrawWinPips(Game& g, int x, int y, int wins, int of, int size) {
  for (int k = 0; k < of; ++k) {
    const Rect r{x + (size + 1) * k, y, x + (size + 1) * k + size, y + size};
    g.device.FillRect(r, k < wins ? kWinPip : kEmptyPip, 4);
  }
}

void DrawPlate(Game& g, int pilot) {
  EngineDevice& d = g.device;
  const VersusSeat& seat = SeatOf(g, pilot);
  const Player& p = g.mission.players.p[pilot];
  // Taken from the match's own flags, which stay as the last tick left them while the arena stands
  // still, so the plate agrees with the tally.
  const bool standing = g.versus.alive[static_cast<size_t>(pilot)];
  const Rect r = PilotPlateRect(Corner(g, pilot));
  d.DrawBox(r, palette::kTextPlate, standing ? seat.colour : palette::kTextPlateBorder, 4);
  d.FillRect({r.left + 6, r.top + 6, r.left + 22, r.top + 22}, seat.colour, 0);
  const Colour text = standing ? 0xffffffff : kOutText;
  d.TextOut(kTextFont, seat.name, static_cast<float>(r.left + 28), static_cast<float>(r.top + 6), text, 0);
  int x = r.left + 122;
  if (standing) {
    // Five pips at most: the fifth ends at x + 38, just short of the bomb icon at x + 42. More
    // health than that is not shown.
    for (int k = 0; k < std::min(p.health, 5); ++k)
      d.FillRect({x + 8 * k, r.top + 9, x + 8 * k + 6, r.top + 19}, kHealthPip, 0);
    DrawIcon(g, g.images.bomb_plus, static_cast<float>(x + 42), static_cast<float>(r.top + 5), 18);
    d.TextOut(kTextFont, std::to_string(p.bomb_limit), static_cast<float>(x + 62), static_cast<float>(r.top + 6), text,
              0);
    DrawIcon(g, g.images.fire_plus, static_cast<float>(x + 78), static_cast<float>(r.top + 5), 18);
    d.TextOut(kTextFont, std::to_string(p.bomb_power), static_cast<float>(x + 98), static_cast<float>(r.top + 6), text,
              0);
  } else {
    d.TextOut(kTextFont, "out", static_cast<float>(x), static_cast<float>(r.top + 6), kOutText, 0);
  }
  const int of = g.versus.setup.rounds_to_win;
  // Laid out from the right edge, seven pixels a pip. At the limit of nine rounds the row starts
  // 231 pixels into the 300 pixel plate, to the right of the fire count at 220.
  DrawWinPips(g, r.right - 6 - 7 * of, r.top + 11, TallyOf(g, pilot).wins, of, 6);
}

// Time left in the round, or the sudden death's warning once it runs out.
void DrawRoundClock(Game& g) {
  EngineDevice& d = g.device;
  const VersusMatch& m = g.versus;
  // Reaches 0 on the tick at which the first ring shuts, so the warning appears together with it.
  const int left = m.setup.round_seconds * kVersusTicksPerSecond - m.round_ticks;
  // Only while playing: a round that ended in sudden death shows a clock at zero during the beat
  // instead of the warning.
  const bool sudden = left <= 0 && m.phase == VersusPhase::Playing;
  // Rounded up to whole seconds: 7200 ticks show as 90 seconds, 81 as 2 and a single tick as 1, so
  // zero is not shown while time remains.
  const std::string text =
      sudden ? "Sudden death" : FormatClock((std::max(left, 0) + kVersusTicksPerSecond - 1) / kVersusTicksPerSecond);
  // The small face for the warning: the plate must stay between the two top pilot plates.
  const int font = sudden ? kTextFont : kLabelFont;
  // Measured in the font chosen above, because the box is sized from it: ten pixels of margin on
  // either side, centred on x = 400.
  const int w = d.TextWidth(font, text);
  d.DrawBox({400 - w / 2 - 10, 5, 400 + w / 2 + 10, 30}, palette::kTextPlate,
            sudden ? kSuddenDeath : palette::kTextPlateBorder, 4);
  d.TextOut(font, text, static_cast<float>(400 - w / 2), sudden ? 10 : 8, sudden ? kSuddenDeath : 0xff7fff7f, 4);
}

void DrawBand(Game& g, int top, int bottom) {
  g.device.FillRect({0, top, 800, bottom}, 0xd0000000, 4);
  g.device.DrawLine(0, static_cast<float>(top), 800, static_cast<float>(top), palette::kTextPlateBorder,
                    palette::kTextPlateBorder, 4);
  g.device.DrawLine(0, static_cast<float>(bottom), 800, static_cast<float>(bottom), palette::kTextPlateBorder,
                    palette::kTextPlateBorder, 4);
}

void Centred(Game& g, int font, const std::string& text, int y, Colour c) {
  const int w = g.device.TextWidth(font, text);
  g.device.TextOut(font, text, static_cast<float>(400 - w / 2), static_cast<float>(y), c, 0);
}

void DrawIntro(Game& g) {
  const VersusMatch& m = g.versus;
  int seated = 0;
  for (int i = 1; i <= kMaxPilots; ++i) seated += Seated(g, i);
  // The band grows by 28 pixels a pilot, 14 each way, to match the row step below. Two pilots give
  // 222 to 378, with rows at 306 and 334. Change one of these numbers and the other must follow.
  const int top = 300 - 50 - 14 * seated, bottom = 300 + 50 + 14 * seated;
  DrawBand(g, top, bottom);
  Centred(g, kBigFont, "Round " + std::to_string(m.round), top + 12, 0xff7fff7f);
  Centred(g, kTextFont, "First to " + std::to_string(m.setup.rounds_to_win) + " wins", top + 56, palette::kLabel);
  int y = top + 84;
  for (int i = 1; i <= kMaxPilots; ++i) {
    if (!Seated(g, i)) continue;
    const VersusSeat& seat = SeatOf(g, i);
    g.device.FillRect({290, y + 2, 304, y + 16}, seat.colour, 0);
    g.device.TextOut(kLabelFont, seat.name, 312, static_cast<float>(y), 0xffffffff, 0);
    DrawWinPips(g, 460, y + 4, TallyOf(g, i).wins, m.setup.rounds_to_win, 8);
    y += 28;
  }
}

void DrawRoundEnd(Game& g) {
  const VersusMatch& m = g.versus;
  DrawBand(g, 250, 340);
  // A draw has to be sorted out before SeatOf, which cannot take kNoWinner.
  const std::string title = m.round_winner == kNoWinner
                                ? "Round " + std::to_string(m.round) + ": a draw"
                                : SeatOf(g, m.round_winner).name + " wins round " + std::to_string(m.round);
  Centred(g, kBigFont, title, 262, m.round_winner == kNoWinner ? palette::kNotice : 0xff7fff7f);
  // The round just ended is already in these wins, since EndRound adds it before it changes the
  // phase. The line reads like "Pilot 1: 2    Pilot 2: 1".
  std::string standing;
  for (int i = 1; i <= kMaxPilots; ++i)
    if (Seated(g, i))
      standing += (standing.empty() ? "" : "    ") + SeatOf(g, i).name + ": " + std::to_string(TallyOf(g, i).wins);
  Centred(g, kTextFont, standing, 310, palette::kLabel);
}

const char* ChoiceLabel(ScoreboardChoice c) {
  switch (c) {
    case ScoreboardChoice::Rematch: return "Rematch";
    case ScoreboardChoice::Setup: return "Setup";
    case ScoreboardChoice::Exit: return "Exit";
  }
  return "";
}

// In button order. ScoreboardTick steps through the choices by arithmetic on the enum values and
// ScoreboardButtonRect places them by value, so these must run from 0 without gaps, in this order.
constexpr ScoreboardChoice kChoices[] = {ScoreboardChoice::Rematch, ScoreboardChoice::Setup, ScoreboardChoice::Exit};

bool ChoiceLit(const Game& g, ScoreboardChoice c) {
  // One highlight at a time: the stored choice once keys or a pad have been used, else the button
  // under the pointer.
  const MatchScreens& ms = g.versus_screens.match;
  return ms.keyed ? ms.choice == c : Hover(g, ScoreboardButtonRect(c));
}

void DrawScoreboard(Game& g) {
  EngineDevice& d = g.device;
  const VersusMatch& m = g.versus;
  d.DrawBox(kScoreboard, 0xf4000000, 0xff588890, 4);
  const std::string title =
      m.match_winner == kNoWinner ? "The match is over" : SeatOf(g, m.match_winner).name + " wins the match!";
  Centred(g, kBigFont, title, kScoreboard.top + 14, m.match_winner == kNoWinner ? palette::kNotice : 0xff7fff7f);
  // The centre of each column. The headings here and the values in each row must keep the same
  // order and number, as both loops run over this array's length.
  constexpr int kColumns[] = {330, 410, 490, 580};
  constexpr const char* kHeads[] = {"Wins", "Kills", "Self-kills", "Items"};
  const int head_y = kScoreboard.top + 74;
  d.TextOut(kLabelFont, "Pilot", 180, static_cast<float>(head_y), palette::kLabel, 0);
  for (size_t k = 0; k < std::size(kColumns); ++k) {
    const int w = d.TextWidth(kLabelFont, kHeads[k]);
    d.TextOut(kLabelFont, kHeads[k], static_cast<float>(kColumns[k] - w / 2), static_cast<float>(head_y),
              palette::kLabel, 0);
  }
  // Rows are 30 pixels apart and start at y = 216, so four pilots end at 336, well above the
  // buttons at 414.
  int y = head_y + 32;
  for (int i = 1; i <= kMaxPilots; ++i) {
    if (!Seated(g, i)) continue;
    const VersusSeat& seat = SeatOf(g, i);
    const PilotTally& t = TallyOf(g, i);
    d.FillRect({160, y + 2, 174, y + 16}, seat.colour, 0);
    d.TextOut(kLabelFont, seat.name, 180, static_cast<float>(y), i == m.match_winner ? kWinPip : 0xffffffff, 0);
    const int values[] = {t.wins, t.kills, t.self_kills, t.items};
    for (size_t k = 0; k < std::size(kColumns); ++k) {
      const std::string v = std::to_string(values[k]);
      const int w = d.TextWidth(kLabelFont, v);
      d.TextOut(kLabelFont, v, static_cast<float>(kColumns[k] - w / 2), static_cast<float>(y), 0xffffffff, 0);
    }
    y += 30;
  }
  for (ScoreboardChoice c : kChoices) {
    const Rect r = ScoreboardButtonRect(c);
    const bool lit = ChoiceLit(g, c);
    d.DrawBox(r, lit ? 0xff303830 : 0xff202420, lit ? kWinPip : palette::kTextPlateBorder, 4);
    d.TextOutAligned(kLabelFont, ChoiceLabel(c), r, 3, 3, lit ? kWinPip : 0xffe8f0e8, 0);
  }
}

void RecordMatch(Game& g) {
  MatchScreens& ms = g.versus_screens.match;
  // ScoreboardTick calls this on every tick of MatchOver, so the flag is what keeps one match from
  // being added again and again. Without a profile there is nowhere to write.
  if (ms.recorded || g.state.profile_name.empty()) return;
  // Set before the write, so a failed save is reported once and not tried again on each tick.
  ms.recorded = true;
  IniFile ini(g.Path(ProfileSettingsPath(g.state.profile_name)));
  ini.Load();
  // The old totals are read, raised by this match and written back; skipping the read would start
  // the record over from zero.
  VersusRecord record = ReadVersusRecord(ini);
  AddMatchToRecord(g.versus, record);
  WriteVersusRecord(ini, record);
  if (!ini.Save()) ConsoleError(g, "Could not write " + ProfileSettingsPath(g.state.profile_name));
}

void Pick(Game& g, ScoreboardChoice c) {
  switch (c) {
    case ScoreboardChoice::Rematch: {
      // A copy: the match record the setup lives in starts afresh.
      const VersusSetup setup = g.versus.setup;
      std::string why;
      // On success the phase leaves MatchOver at once, which stops the scoreboard from ticking and
      // drawing while the arena loads.
      if (!StartVersusMatch(g, setup, why)) ConsoleError(g, "Rematch: " + why);
      return;
    }
    case ScoreboardChoice::Setup: RequestTransition(g, TransitionTarget::ToVersusSetup); return;
    case ScoreboardChoice::Exit: RequestTransition(g, TransitionTarget::ToMainMenu); return;
  }
}

}  // namespace

Rect PilotPlateRect(int corner) {
  // The outer wall ring: 36 pixels above the first free row and below the last.
  constexpr Rect kCorners[] = {{44, 4, 344, 32}, {456, 4, 756, 32}, {44, 568, 344, 596}, {456, 568, 756, 596}};
  // Numbered as Corner gives them; any other number is clamped to the nearest plate.
  return kCorners[std::clamp(corner, 0, 3)];
}

VersusRecord ReadVersusRecord(const IniFile& ini) {
  VersusRecord r;
  // A missing key counts as 0 and a negative value is raised to 0, so the totals start from
  // sensible numbers.
  auto read = [&](const char* key) { return std::max(0, ini.ReadInteger("versus_record", key, 0)); };
  r.matches = read("matches");
  r.won_by_players = read("won_by_players");
  r.won_by_bots = read("won_by_bots");
  r.kills = read("kills");
  r.self_kills = read("self_kills");
  r.deaths = read("deaths");
  r.items = read("items");
  return r;
}

// Section and key names must match those in ReadVersusRecord, or a total would read back as 0.
void WriteVersusRecord(IniFile& ini, const VersusRecord& r) {
  ini.WriteInteger("versus_record", "matches", r.matches);
  ini.WriteInteger("versus_record", "won_by_players", r.won_by_players);
  ini.WriteInteger("versus_record", "won_by_bots", r.won_by_bots);
  ini.WriteInteger("versus_record", "kills", r.kills);
  ini.WriteInteger("versus_record", "self_kills", r.self_kills);
  ini.WriteInteger("versus_record", "deaths", r.deaths);
  ini.WriteInteger("versus_record", "items", r.items);
}

// Adds without checking whether this match was added before; RecordMatch sees to that. A match
// without a winner still counts as played.
void AddMatchToRecord(const VersusMatch& m, VersusRecord& r) {
  ++r.matches;
  if (m.match_winner != kNoWinner) {
    const bool person = AtTheControls(m.setup.seats[static_cast<size_t>(m.match_winner - 1)]);
    ++(person ? r.won_by_players : r.won_by_bots);
  }
  // Several people at one machine share the record: pilots with 3 and 2 kills add 5 together. What
  // the bots did is left out.
  for (int i = 1; i <= kMaxPilots; ++i) {
    if (!AtTheControls(m.setup.seats[static_cast<size_t>(i - 1)])) continue;
    const PilotTally& t = m.tally[static_cast<size_t>(i)];
    r.kills += t.kills;
    r.self_kills += t.self_kills;
    r.deaths += t.deaths;
    r.items += t.items;
  }
}

void BeginRoundIntro(Game& g) {
  MatchScreens& ms = g.versus_screens.match;
  ms.intro_ticks = kRoundIntroTicks;
  // Round 1 means a new match, so the scoreboard's state is cleared. If `recorded` stayed set, a
  // rematch would not reach the record.
  if (g.versus.round <= 1) {
    ms.recorded = false;
    ms.choice = ScoreboardChoice::Rematch;
    ms.keyed = false;
  }
}

// Tells whether the intro still held this tick. A count of n gives true n times and then false,
// until BeginRoundIntro arms it again.
bool RoundIntroStep(Game& g) {
  int& t = g.versus_screens.match.intro_ticks;
  if (t <= 0) return false;
  --t;
  return true;
}

Rect ScoreboardButtonRect(ScoreboardChoice c) {
  const int k = static_cast<int>(c);
  // Buttons 140 wide, 150 apart: 180 to 320, 330 to 470 and 480 to 620, which leaves 40 pixels
  // free at either side of the box. The same rectangles serve for drawing and for the mouse.
  return {180 + 150 * k, kScoreboard.bottom - 56, 180 + 150 * k + 140, kScoreboard.bottom - 22};
}

void ScoreboardTick(Game& g) {
  if (g.versus.phase != VersusPhase::MatchOver) return;
  // Before the transition check below, so the result is recorded even if a change of screen is
  // already under way.
  RecordMatch(g);
  MatchScreens& ms = g.versus_screens.match;
  GameState& s = g.state;
  // Once a screen change has begun, further input is ignored so that a second choice cannot be
  // made on top of the first.
  if (s.transition_active) return;
  // Moving the mouse hands the highlight back to it; a pointer at rest leaves the keyed choice
  // alone.
  if (s.mouse_x != ms.pointer.x || s.mouse_y != ms.pointer.y) ms.keyed = false;
  ms.pointer = {s.mouse_x, s.mouse_y};
  // A click ends the tick whether or not it hit a button, so a key pressed in the same tick is
  // ignored.
  if (s.left_clicked) {
    for (ScoreboardChoice c : kChoices)
      if (Hover(g, ScoreboardButtonRect(c))) return Pick(g, c);
    return;
  }
  const InputReader& in = g.input;
  // Any pad may steer the scoreboard, whichever seat it played.
  auto pad = [&](PadButton b) {
    for (int p = 1; p <= kMaxPads; ++p)
      if (in.PadPressed(p, b)) return true;
    return false;
  };
  const bool left = in.WasKeyPressed(scan::kLeft) || in.WasKeyPressed(scan::kUp) || pad(PadButton::DpadLeft) ||
                    pad(PadButton::DpadUp);
  const bool right = in.WasKeyPressed(scan::kRight) || in.WasKeyPressed(scan::kDown) || in.WasKeyPressed(scan::kTab) ||
                     pad(PadButton::DpadRight) || pad(PadButton::DpadDown);
  if (left || right) {
    // The first press after using the mouse takes over the button under the pointer, if there is
    // one, and just lights it; from the second press on the choice moves.
    if (!ms.keyed)
      for (ScoreboardChoice c : kChoices)
        if (Hover(g, ScoreboardButtonRect(c))) ms.choice = c;
    const int n = static_cast<int>(std::size(kChoices));
    // Adding n - 1 steps back without going below zero: from Rematch, left gives (0 + 2) % 3 = 2,
    // Exit. If both directions are pressed, right wins.
    ms.choice =
        ms.keyed ? static_cast<ScoreboardChoice>((static_cast<int>(ms.choice) + (right ? 1 : n - 1)) % n) : ms.choice;
    ms.keyed = true;
    return;
  }
  if (in.MenuPressed(MenuAction::Accept)) {
    // Accept takes the hovered button too. With nothing hovered it falls back on the stored
    // choice, which is Rematch at the start of a match.
    if (!ms.keyed)
      for (ScoreboardChoice c : kChoices)
        if (Hover(g, ScoreboardButtonRect(c))) ms.choice = c;
    Pick(g, ms.choice);
  }
}

void DrawVersusHud(Game& g) {
  const VersusMatch& m = g.versus;
  if (!m.active()) return;
  for (int i = 1; i <= kMaxPilots; ++i)
    if (Seated(g, i)) DrawPlate(g, i);
  DrawRoundClock(g);
  // The intro comes before the phase tests, so it shows while the round already counts as Playing.
  // Plates and clock are drawn first and the panel goes on top.
  if (g.versus_screens.match.intro_ticks > 0)
    DrawIntro(g);
  else if (m.phase == VersusPhase::RoundOver)
    DrawRoundEnd(g);
  else if (m.phase == VersusPhase::MatchOver)
    DrawScoreboard(g);
}
