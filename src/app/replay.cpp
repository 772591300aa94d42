/*
 * Records one mission's input as text lines, and puts the recorded starting values back for a
 * playback. The values are listed once, in PinsBeforeLoad and PinsAfterLoad, and the same lists
 * run with PinOut to write or PinIn to read, so both directions stay in step. The mission switch
 * calls ReplayMissionLoading before the map is read and ReplayMissionLoaded after it;
 * ReplayTickDone then counts ticks until the mission ends or a stop is asked for, and
 * FinishRecording assembles the text. ParseReplay checks such a text in full before a playback
 * uses it. All of them share the state in `g.replay`.
 */
#include "app/replay.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <span>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <type_traits>
#include <vector>

#include "app/state_checksum.h"
#include "engine/null_backend.h"
#include "engine/null_platform.h"
#include "formats/file_io.h"
#include "game/game.h"
#include "progression/online_protocol.h"
#include "shell/version.h"

namespace {

constexpr int64_t kTickMs = 12;  // the clock the headless runner assumes between ticks

// Two lowercase digits a byte, so text holding spaces or line breaks still fits in one word of a
// pin line: "a b" becomes "612062". The cast to unsigned keeps bytes above 127 from being shifted
// as negative numbers.
std::string Hex(const std::string& bytes) {
  static const char* const kDigits = "0123456789abcdef";
  std::string out;
  for (const char c : bytes) {
    out += kDigits[(static_cast<uint8_t>(c) >> 4) & 15];
    out += kDigits[static_cast<uint8_t>(c) & 15];
  }
  return out;
}

// The inverse of Hex. An odd length fails, and empty text gives an empty string. The end pointer
// is checked because from_chars would accept "4g" as 4 and stop there. On failure `out` may hold
// the bytes read so far.
bool Unhex(const std::string& text, std::string& out) {
  if (text.size() % 2 != 0) return false;
  out.clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    unsigned v = 0;
    const auto r = std::from_chars(text.data() + i, text.data() + i + 2, v, 16);
    if (r.ec != std::errc() || r.ptr != text.data() + i + 2) return false;
    out += static_cast<char>(v);
  }
  return true;
}

// The whole text must be the number: "12x", a leading space or an empty string fails. `out` may
// already be changed when trailing characters cause the failure, so callers go by the result.
template <typename T>
bool ParseNumber(const std::string& text, T& out, int base = 10) {
  const auto r = std::from_chars(text.data(), text.data() + text.size(), out, base);
  return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

std::string Hex64(uint64_t v) {
  char buf[20];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

// Writes each pinned value as text for the file.
struct PinOut {
  // The caller's list, appended to in place; the recording passes the replay header here.
  std::vector<std::string>& lines;
  // The type of `v` picks the text form, and PinIn must branch the same way. A new form added to
  // one of them needs its counterpart in the other.
  template <typename T>
  void operator()(const char* name, T& v) {
    std::string text;
    if constexpr (std::is_same_v<T, std::string>) {
      text = Hex(v);
    } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
      char buf[40];
      std::snprintf(buf, sizeof buf, "%a", static_cast<double>(v));  // exact, both ways
      text = buf;
    } else if constexpr (std::is_enum_v<T>) {
      text = std::to_string(static_cast<int64_t>(v));
    } else if constexpr (std::is_same_v<T, bool>) {
      text = v ? "1" : "0";
    } else if constexpr (std::is_integral_v<T>) {
      // An unsigned 64-bit value too large for int64_t comes out negative here, and the cast back
      // in PinIn restores it.
      text = std::to_string(static_cast<int64_t>(v));
    } else {
      // What is left are byte containers with data() and size(). The element count serves as the
      // byte count, so the elements must be one byte wide.
      text = Hex(std::string(reinterpret_cast<const char*>(v.data()), v.size()));
    }
    lines.push_back(std::string("pin ") + name + " " + text);
  }
};

// Sets each pinned value from the file; a value that does not read leaves the
// game's own and marks the file damaged.
struct PinIn {
  const std::map<std::string, std::string>& pins;
  // Stays empty while every pin reads; otherwise it holds the name of the last one that failed,
  // for the caller's message.
  std::string& bad;
  template <typename T>
  void operator()(const char* name, T& v) {
    const auto it = pins.find(name);
    if (it == pins.end()) {
      // A missing pin counts as damaged, so each name in the lists is required. Adding one to them
      // makes replays written without it unreadable.
      bad = name;
      return;
    }
    const std::string& text = it->second;
    bool ok = true;
    if constexpr (std::is_same_v<T, std::string>) {
      ok = Unhex(text, v);
    } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
      char* end = nullptr;
      const double d = std::strtod(text.c_str(), &end);
      // strtod must have stopped at the end of the text. Empty text is tested for separately,
      // since there it stops at the end without reading a number.
      ok = end != nullptr && *end == '\0' && !text.empty();
      if (ok) v = static_cast<T>(d);
    } else if constexpr (std::is_enum_v<T> || std::is_same_v<T, bool> || std::is_integral_v<T>) {
      int64_t n = 0;
      ok = ParseNumber(text, n);
      if (ok) v = static_cast<T>(n);
    } else {
      std::string raw;
      // The container keeps its size, so hex of any other length is refused rather than copied
      // past the end or only in part.
      ok = Unhex(text, raw) && raw.size() == v.size();
      if (ok) std::copy(raw.begin(), raw.end(), v.begin());
    }
    if (!ok) bad = name;
  }
};

// Read while the map loads: difficulty, the switches that change what a
// mission spawns, the progress that unlocks story maps, the carry-over's mode.
template <typename Pin>
void PinsBeforeLoad(Game& g, Pin&& pin) {
  GameState& s = g.state;
  pin("difficulty", s.difficulty), pin("chosen_difficulty", s.chosen_difficulty);
  pin("previous_mode", s.previous_mode);
  for (const SettingRow& row : kSettingRows) {
    // Only rows marked as pinned go into the file; the row's own name becomes the pin's name, so
    // renaming a pinned setting also changes the replay format.
    if (!row.pinned) continue;
    if (row.type == SettingType::Bool)
      pin(row.name, g.settings.*row.flag);
    else
      pin(row.name, g.settings.*row.number);
  }
  pin("progress", g.progress.bytes);
}

// `p` is the prefix of the pin names, so "key1" gives "key1_left" and so on. The joined names are
// temporaries that live just until the call returns, so a pin type must not keep the pointer.
void PinPlayerKeys(PlayerKeys& k, const std::string& p, auto& pin) {
  pin((p + "_left").c_str(), k.go_left), pin((p + "_right").c_str(), k.go_right);
  pin((p + "_up").c_str(), k.go_up), pin((p + "_down").c_str(), k.go_down);
  pin((p + "_bomb").c_str(), k.push_bomb), pin((p + "_detonate").c_str(), k.dist_bomb);
  pin((p + "_inventory").c_str(), k.inventory);
}

// Set after the map loaded: the cycles and counters the game carries from
// before the mission, the players' carried values and key copies, the pointer,
// and what the menus showed (the checksum sees them).
template <typename Pin>
void PinsAfterLoad(Game& g, Pin&& pin) {
  GameState& s = g.state;
  pin("ticks_run", g.ticks_run), pin("frames_drawn", g.frames_drawn);
  pin("cycle60", s.cycle60), pin("tick_parity", s.tick_parity), pin("smoothed_fps", s.smoothed_fps);
  pin("rare_slide", s.rare_slide), pin("rare_rising", s.rare_rising);
  pin("pulse_colour", s.pulse_colour), pin("pulse_rising", s.pulse_rising);
  pin("arrow_hint", s.arrow_hint), pin("space_hint", s.space_hint), pin("leaving_screen", s.leaving_screen);
  pin("mouse_x", s.mouse_x), pin("mouse_y", s.mouse_y), pin("paused", s.paused);
  pin("profile_name", s.profile_name);
  // A console still sliding shut holds the ticks back.
  pin("console_open", g.console.open), pin("console_visible", g.console.visible);
  pin("console_height", g.console.height), pin("console_input", g.console.input);
  pin("mouse_mode", g.input_mode.mouse_mode), pin("icon_alpha", g.input_mode.icon_alpha);
  pin("move_counter", g.input_mode.move_counter);
  // Players are counted from 1, so the pins are named "p1_..." and "p2_...", while the pads below
  // are indexed from 0 but named from 1.
  for (int i = 1; i <= 2; ++i) {
    Player& p = g.mission.players.p[i];
    const std::string n = "p" + std::to_string(i);
    pin((n + "_bomb_limit").c_str(), p.bomb_limit), pin((n + "_bomb_power").c_str(), p.bomb_power);
    pin((n + "_speed").c_str(), p.speed), pin((n + "_health").c_str(), p.health);
    pin((n + "_remote_stock").c_str(), p.remote_stock), pin((n + "_lives").c_str(), p.lives);
  }
  PinPlayerKeys(g.keys.p1, "key1", pin);
  PinPlayerKeys(g.keys.p2, "key2", pin);
  for (int i = 0; i < 2; ++i) {
    const std::string n = "pad" + std::to_string(i + 1);
    pin((n + "_bomb").c_str(), g.keys.pads[static_cast<size_t>(i)].push_bomb);
    pin((n + "_detonate").c_str(), g.keys.pads[static_cast<size_t>(i)].dist_bomb);
  }
  pin("score", g.mission.score.Score), pin("pending_points", g.mission.score.PendingPoints),
      pin("popup_sum", g.mission.score.PopupSum);
  pin("medal_panel_alpha", g.medal_panel.panel_alpha), pin("medal_content_alpha", g.medal_panel.content_alpha);
  pin("medal_selected", g.medal_panel.selected), pin("medal_caption", g.medal_panel.caption);
  pin("esc_selected", g.esc_menu.selected);
  for (size_t i = 0; i < g.best_table.size(); ++i) {
    const std::string n = "best" + std::to_string(i);
    pin((n + "_name").c_str(), g.best_table[i].name), pin((n + "_score").c_str(), g.best_table[i].score);
    pin((n + "_seconds").c_str(), g.best_table[i].seconds);
  }
}

// The select-map window's view and the keyboard as the last poll left it.
void PinMenusOut(Game& g, std::vector<std::string>& lines) {
  // The pin is written only when the window exists, and PinMenusIn accepts a file without it. The
  // folder is in hex so that its spaces do not split the five fields.
  if (g.select_map) {
    const TFormSelectMap& m = *g.select_map;
    lines.push_back("pin select_map " + Hex(m.current_folder()) + " " + std::to_string(m.top_index()) + " " +
                    std::to_string(m.selection()) + " " + std::to_string(m.cooldown()) + " " +
                    std::to_string(m.thumb_y()));
  }
  // Lists only keys with flags set, as "scan:flags" pairs: scan 30 with flags 1 and scan 57 with
  // flags 3 give "30:1,57:3". A lone "-" means no key.
  std::string held;
  for (int scan = 1; scan < 256; ++scan)
    if (const int flags = g.input.KeyFlags(scan); flags != 0)
      held += (held.empty() ? "" : ",") + std::to_string(scan) + ":" + std::to_string(flags);
  lines.push_back("pin keyboard " + (held.empty() ? std::string("-") : held));
}

bool PinMenusIn(Game& g, const std::map<std::string, std::string>& pins) {
  if (const auto it = pins.find("select_map"); it != pins.end()) {
    std::istringstream in(it->second);
    std::string folder_hex, folder;
    int top = 0, selection = 0, cooldown = 0, thumb_y = 0;
    if (!(in >> folder_hex >> top >> selection >> cooldown >> thumb_y) || !Unhex(folder_hex, folder)) return false;
    // Without a select-map window the fields are still parsed, so damage is found, but there is no
    // view to restore.
    if (g.select_map && !g.select_map->RestoreView(g, folder, top, selection, cooldown, thumb_y)) return false;
  }
  const auto it = pins.find("keyboard");
  if (it == pins.end()) return false;
  // Every key is cleared first, because the pin names only those with flags; any other key held at
  // this moment would leak into the playback.
  for (int scan = 1; scan < 256; ++scan) g.input.SetKeyFlags(scan, 0);
  if (it->second == "-") return true;
  std::istringstream in(it->second);
  std::string item;
  while (std::getline(in, item, ',')) {
    const size_t colon = item.find(':');
    int scan = 0, flags = 0;
    if (colon == std::string::npos || !ParseNumber(item.substr(0, colon), scan) ||
        !ParseNumber(item.substr(colon + 1), flags) || scan < 1 || scan > 255)
      return false;
    g.input.SetKeyFlags(scan, flags);
  }
  return true;
}

// The user folder comes first, then the program folder, then the current directory when both are
// empty.
std::string ReplayFolder(const Game& g) {
  const std::string& base = g.roots.user_dir.empty() ? g.roots.program_dir : g.roots.user_dir;
  return (base.empty() ? std::string(".") : base) + "/replays";
}

std::string StampName() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "ferrodune-%Y%m%d-%H%M%S", &local);
  return stamp;
}

// A generator as "STATE INCREMENT" in hex, and back.
std::string GeneratorText(const Random& rng) { return Hex64(rng.state()) + " " + Hex64(rng.increment()); }

// Both numbers are parsed before Restore is called, so a damaged text leaves the generator as it
// was.
bool RestoreGenerator(const std::string& text, Random& rng) {
  const size_t space = text.find(' ');
  uint64_t state = 0, increment = 0;
  if (space == std::string::npos || !ParseNumber(text.substr(0, space), state, 16) ||
      !ParseNumber(text.substr(space + 1), increment, 16))
    return false;
  rng.Restore(state, increment);
  return true;
}

// Continues the header that ReplayMissionLoading began, so it must run after that and once the map
// has loaded. Clearing `armed` makes one request record one mission.
void StartRecording(Game& g) {
  ReplayState& r = g.replay;
  r.armed = false;
  r.stop_requested = false;
  r.recording = true;
  r.tick = 0;
  r.lines.clear();
  PinsAfterLoad(g, PinOut{r.header});
  PinMenusOut(g, r.header);
  if (r.to_file) ConsolePrint(g, "Recording this mission; \"stoprecord\" ends it");
}

// `at_end`: the mission's end closed it, so the run it holds is a whole mission.
void FinishRecording(Game& g, bool at_end) {
  // Closes the recording and builds the text: the header, the tick count, the last checksum, then
  // the input lines. The text stays in `finished` even when no file is asked for. The old result
  // is cleared first, so a recording without a single completed tick leaves none behind.
  ReplayState& r = g.replay;
  r.recording = false;
  r.stop_requested = false;
  r.finished.clear();
  r.finished_map.clear();
  r.finished_at_end = false;
  if (r.tick == 0) {
    if (r.to_file) ConsolePrint(g, "Nothing recorded: the mission ended at once");
    return;
  }
  std::string text = std::string(kReplayFirstLine) +
                     ": one mission's input, recorded by the game. Play it back with\n"
                     "# ferrodune-headless --replay FILE.\n";
  for (const std::string& line : r.header) text += line + "\n";
  text += "ticks: " + std::to_string(r.tick) + "\n";
  text += "state: " + Hex64(r.last_state) + "\n";
  // Events noted after the last completed tick carry the number of a tick that was never counted.
  // With 500 ticks recorded, lines for ticks 0 to 499 are kept and those for 500 are dropped.
  for (const auto& [tick, line] : r.lines)
    if (tick < r.tick) text += std::to_string(tick) + " " + line + "\n";
  r.lines.clear();
  r.finished = text;
  r.finished_map = g.mission_load.current_map;
  r.finished_at_end = at_end;
  // The result is in memory by now, so a failed save below loses the file but not the replay.
  if (!r.to_file) return;
  const std::string folder = ReplayFolder(g);
  const std::string path = folder + "/" + (r.name.empty() ? StampName() : r.name) + ".replay";
  try {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    WriteFileAtomic(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  } catch (const std::exception& e) {
    ConsoleError(g, "Replay not saved: " + std::string(e.what()));
    return;
  }
  // A chosen name serves for one saved file, and the next falls back to the time stamp. After a
  // failed save the name is kept.
  r.name.clear();
  ConsolePrint(g, "Replay saved to " + path + " (" + std::to_string(r.tick) + " ticks)");
}

}  // namespace

uint64_t MapFileHash(const std::string& bytes) { return online::MapFileHash(bytes); }

// Works in three stages: each line by its key, then whether the needed keys were all there, then
// whether every pin reads. On failure `why` holds the reason and `out` may be partly filled, so it
// must not be used.
bool ParseReplay(const std::string& text, ReplayFile& out, std::string& why) {
  out = ReplayFile{};
  if (text.rfind(kReplayFirstLine, 0) != 0) {
    why = "not a replay (it must start with \"" + std::string(kReplayFirstLine) + "\")";
    return false;
  }
  std::istringstream in(text);
  std::string line;
  int line_no = 0;
  bool have_state = false, have_hash = false;
  while (std::getline(in, line)) {
    ++line_no;
    // Lines that begin with a digit are input and are not examined here; header lines begin with a
    // key, so a key must never start with a digit.
    const bool tick_line = !line.empty() && line[0] >= '0' && line[0] <= '9';
    // A blank stands in for each header line, so a line number in the input matches the one in the
    // replay file.
    out.input += (tick_line ? line : std::string()) + "\n";  // an empty line keeps the numbers the same
    if (tick_line || line.empty() || line[0] == '#') continue;
    auto bad = [&] {
      why = "line " + std::to_string(line_no) + " is damaged";
      return false;
    };
    const size_t space = line.find(' ');
    if (space == std::string::npos) return bad();
    const std::string key = line.substr(0, space), value = line.substr(space + 1);
    if (key == "version:") {
      out.version = value;
      // Checked first, so an old file says why before anything else fails.
      if (out.version != kGameVersion) {
        why = "recorded by Ferrodune " + out.version + ", and this is " + kGameVersion +
              ": a replay plays only in the version that recorded it";
        return false;
      }
    } else if (key == "build:") {
      if (value != kGameBuild) {
        why = "recorded by another build of Ferrodune (" + value + "), and this is " + kGameBuild +
              ": a replay plays exactly only on the build that recorded it";
        return false;
      }
    } else if (key == "map:") {
      out.map = value;
    } else if (key == "map_hash:") {
      if (!ParseNumber(value, out.map_hash, 16)) return bad();
      have_hash = true;
    } else if (key == "profile:") {
      out.profile = value;
    } else if (key == "ticks:") {
      if (!ParseNumber(value, out.ticks) || out.ticks < 1) return bad();
    } else if (key == "state:") {
      if (!ParseNumber(value, out.state, 16)) return bad();
      have_state = true;
    } else if (key == "pin") {
      const size_t at = value.find(' ');
      if (at == std::string::npos || at == 0) return bad();
      // Splits at the first space only, so a value may hold spaces, as the generators and the
      // select-map pin do. If a name comes twice, the later line wins.
      out.pins[value.substr(0, at)] = value.substr(at + 1);
    } else {
      return bad();
    }
  }
  if (out.version.empty()) {
    why = "it names no version";
    return false;
  }
  // The start of the random numbers comes either as both generators' states or as one seed; a file
  // with just one generator needs the seed.
  const bool generators = out.pins.count("rng") && out.pins.count("fx_rng");
  if (out.map.empty() || !have_hash || out.ticks < 1 || !have_state || (!out.pins.count("seed") && !generators)) {
    why = "it is incomplete (map, map_hash, ticks, state and the seed are needed)";
    return false;
  }
  // The pins must all read: try them on a scratch game.
  std::string bad_pin;
  Random scratch_rng;
  uint64_t seed = 0;
  if (generators) {
    if (!RestoreGenerator(out.pins["rng"], scratch_rng)) bad_pin = "rng";
    if (!RestoreGenerator(out.pins["fx_rng"], scratch_rng)) bad_pin = "fx_rng";
  } else if (!ParseNumber(out.pins["seed"], seed)) {
    bad_pin = "seed";
  }
  // The scratch game runs on a null backend and a null platform, and the pins are set on it, so
  // testing a file leaves the caller's game alone.
  EngineDevice device(MakeNullBackend());
  NullPlatform platform;
  Game scratch(device, platform);
  PinsBeforeLoad(scratch, PinIn{out.pins, bad_pin});
  PinsAfterLoad(scratch, PinIn{out.pins, bad_pin});
  if (!PinMenusIn(scratch, out.pins)) bad_pin = "select_map or keyboard";
  if (!bad_pin.empty()) {
    why = "the pinned value " + bad_pin + " is damaged";
    return false;
  }
  return true;
}

void ReplayMissionLoading(Game& g) {
  // Handles playback first: until a mission has loaded, it restores the pins and the generators
  // and returns. Otherwise it decides whether this mission is recorded and writes the first part
  // of the header. It has to run before the map is read, since the load uses these values.
  ReplayState& r = g.replay;
  // A recording still open when another mission loads is closed as a partial one, before its state
  // is reused.
  if (r.recording) FinishRecording(g, false);
  if (!r.playing) {
    // A mission that is not recorded (a restart) must not send the last one's replay as its own.
    r.finished.clear();
    r.finished_map.clear();
    r.finished_at_end = false;
  }
  if (r.playing && !r.play_started) {
    std::string bad;
    PinsBeforeLoad(g, PinIn{r.pins, bad});
    if (r.pins.count("rng")) {
      if (!RestoreGenerator(r.pins["rng"], g.rng) || !RestoreGenerator(r.pins["fx_rng"], g.fx_rng)) bad = "rng";
    } else {
      uint64_t seed = 0;
      ParseNumber(r.pins["seed"], seed);
      g.rng.Seed(seed);
      // The second generator's seed is derived from the first, so the file needs to name only one.
      // The recording branch below uses the same constant, and the two must stay equal or playback
      // diverges.
      g.fx_rng.Seed(seed ^ 0x9e3779b97f4a7c15ULL);
    }
    if (!bad.empty()) throw std::runtime_error("replay: the pinned value " + bad + " is damaged");
    return;
  }
  // Past its first mission a playback leaves everything alone. Otherwise one of four things asks
  // for a recording: an armed request, the setting, `always` or `save`.
  if (r.playing || (!r.armed && !g.settings.record_replays && !r.always && !r.save)) return;
  // A restart or the next story mission keeps leftovers of the last one that
  // the runner, starting from the menu, cannot have: wait for a start from the menu.
  if (g.state.leaving_screen != GameScreen::MainMenu) {
    if (r.armed) ConsolePrint(g, "Not recorded: a recording starts with a mission started from the main menu");
    return;
  }
  const bool reseed = r.armed || g.settings.record_replays;
  // An armed request or the setting reseeds and writes a file; `save` writes a file without
  // reseeding; `always` alone does neither and leaves the replay in memory.
  r.to_file = reseed || r.save;
  // Set whichever way the recording was asked for, as it is what makes ReplayMissionLoaded start
  // it. `reseed` is worked out above because it needs the value from before.
  r.armed = true;
  r.header.clear();
  r.header.push_back(std::string("version: ") + kGameVersion);
  r.header.push_back(std::string("build: ") + kGameBuild);
  r.header.push_back("map: " + g.state.map_file);
  std::string bytes;
  // The hash is taken over the file's bytes as they are on disk, before any decoding.
  ReadRegularFile(g.Path(g.state.map_file), kReplayMaxBytes, bytes);
  r.header.push_back("map_hash: " + Hex64(MapFileHash(bytes)));
  r.header.push_back("profile: " + g.state.profile_name);
  if (reseed) {
    // A fresh seed from the game's own generator, so the file names it.
    const uint64_t seed = (static_cast<uint64_t>(g.rng.NextU32()) << 32) | g.rng.NextU32();
    g.rng.Seed(seed);
    g.fx_rng.Seed(seed ^ 0x9e3779b97f4a7c15ULL);
    r.header.push_back("pin seed " + std::to_string(seed));
  } else {
    // Recorded for the online scores only: the mission plays exactly as unrecorded.
    r.header.push_back("pin rng " + GeneratorText(g.rng));
    r.header.push_back("pin fx_rng " + GeneratorText(g.fx_rng));
  }
  // Goes last, so the header holds the values as they stand right before the map is read.
  PinsBeforeLoad(g, PinOut{r.header});
}

void ReplayMissionLoaded(Game& g) {
  // The second half of either job. A playback applies the values that loading the map would
  // overwrite, and `play_started` makes that happen once. A damaged pin throws, as going on would
  // play a different mission.
  ReplayState& r = g.replay;
  if (r.playing && !r.play_started) {
    r.play_started = true;
    std::string bad;
    PinsAfterLoad(g, PinIn{r.pins, bad});
    // Comes after the pins, which have just replaced the key bindings.
    RefreshPlayerKeys(g);
    if (!PinMenusIn(g, r.pins)) bad = "select_map or keyboard";
    if (!bad.empty()) throw std::runtime_error("replay: the pinned value " + bad + " is damaged");
    return;
  }
  if (r.armed) StartRecording(g);
}

void ReplayNoteEvent(Game& g, const std::string& event) {
  ReplayState& r = g.replay;
  // Tagged with the number of completed ticks, which is also the number of the tick in progress:
  // before the first tick is done, events get 0.
  if (r.recording) r.lines.emplace_back(r.tick, event);
}

void ReplayFrameDrawn(Game& g) { ReplayNoteEvent(g, "frame"); }

void ReplayTickDone(Game& g) {
  // Runs after each tick. The ending is tested before anything is counted, so the tick that ends
  // the mission is left out of both the tick count and the checksum.
  ReplayState& r = g.replay;
  if (!r.recording) return;
  const GameState& s = g.state;
  // The mission ends here: what follows reads files the end has just written.
  if (s.screen != GameScreen::Mission || g.results.open || (s.transition_active && !s.fading_in)) {
    FinishRecording(g, true);
    return;
  }
  // The clock is written only when it leaves the assumed step: after 1000, a tick at 1012 adds no
  // line, while one at 1015 adds "clock 1015". The first tick always writes it, which gives the
  // playback its starting time.
  if (r.tick == 0 || s.now_ms != r.last_clock + kTickMs)
    r.lines.emplace_back(r.tick, "clock " + std::to_string(s.now_ms));
  r.last_clock = s.now_ms;
  // Taken on every tick, because any of them may turn out to be the last, and the file holds the
  // checksum after the last one.
  r.last_state = StateChecksum(g);
  ++r.tick;
  // Tested after the count, so the tick in which the stop was asked for is still part of the
  // replay.
  if (r.stop_requested) FinishRecording(g, false);
}

void ReplayFinish(Game& g) {
  if (g.replay.recording) FinishRecording(g, false);
}

// Unlike FinishRecording it builds no text and writes no file, and no finished replay is left to
// use. Without a recording it does nothing.
void ReplayAbandon(Game& g, const std::string& why) {
  ReplayState& r = g.replay;
  if (!r.recording) return;
  r.recording = false;
  r.lines.clear();
  r.finished.clear();
  if (r.to_file) ConsoleError(g, "Recording dropped: " + why);
}

void ReplayBeginPlayback(Game& g, const ReplayFile& f) {
  ReplayState& r = g.replay;
  // Starts from a blank state, which drops any armed request or open recording. Only the pins are
  // taken over here; the tick lines in `f.input` are not.
  r = ReplayState{};
  r.playing = true;
  r.pins = f.pins;
}
