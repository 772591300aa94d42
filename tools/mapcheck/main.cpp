// mapcheck: the data build's test of every map (tools/mapcheck/map_check.h)
// and of the story as a whole (campaign.h).
//   mapcheck [--strict-chain] [--data DIR] [--stamp FILE] [--warn-rule RULE]... MAP...
//   mapcheck --overview OUT.md [--plot OUT.png] [--played FILE] [--data DIR] SOURCE.toml...
// --played reads the figures a bot measured by play (scripts/bot_campaign.sh).
// A MAP is a source (.toml) or a compiled map (.map); only sources name their
// guards. Every problem prints as "map:cell: rule: what"; any that is not a
// warning makes the exit status 1. The story maps among them (in file-name
// order) are checked as one campaign. --data names the data folder the maps'
// files are looked up in (without it no file or dialog is read); --stamp is
// written once every map has passed.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "campaign.h"
#include "formats/crypt_lib.h"
#include "map_check.h"
#include "map_source.h"
#include "overview.h"
#include "shell/paths.h"

namespace {

bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return !in.bad();
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A source or a compiled map; false with a message on stderr.
bool LoadMap(const std::string& path, MapFileData& d, CampaignNotes* notes) {
  std::string raw;
  if (!ReadFile(path, raw)) {
    std::fprintf(stderr, "mapcheck: cannot read %s\n", path.c_str());
    return false;
  }
  if (EndsWith(path, ".toml")) {
    try {
      d = ParseMapSource(raw, path, notes);
    } catch (const MapSourceError& e) {
      std::fprintf(stderr, "mapcheck: %s\n", e.what());
      return false;
    }
    return true;
  }
  std::vector<uint8_t> bytes(raw.begin(), raw.end());
  UnscrambleBytes(bytes, scramble_keys::kMap);
  const MapDecodeStatus st = DecodeMapFile(bytes, d);
  if (st.result != MapDecodeResult::Ok) {
    std::fprintf(stderr, "mapcheck: %s: not a readable map (%s)\n", path.c_str(), st.error.c_str());
    return false;
  }
  return true;
}

// Whole or not at all, as every file we write.
bool WriteFile(const std::string& path, const std::string& text) { return WriteWholeFile(path, text); }

std::string MapName(const std::string& path) {
  const std::string base = BaseName(path);
  return base.substr(0, base.rfind('.'));
}

// The story maps among `paths`, in playing order, with their figures; false when one does not load.
bool LoadCampaign(const std::vector<std::string>& paths, const MapCheckOptions& o, std::vector<CampaignMap>& maps,
                  std::vector<std::pair<std::string, MapFinding>>* findings) {
  for (const std::string& path : paths) {
    CampaignMap m;
    if (!LoadMap(path, m.data, &m.notes)) return false;
    if (m.data.header.kind != 1) continue;
    m.name = MapName(path);
    maps.push_back(std::move(m));
  }
  std::sort(maps.begin(), maps.end(), [](const CampaignMap& a, const CampaignMap& b) { return a.name < b.name; });
  auto found = CheckCampaign(maps, o);
  if (findings != nullptr) *findings = std::move(found);
  return true;
}

// "MAP RUNS WON MEDIAN_TICKS" lines (# comments) into the maps they name.
bool ReadPlayed(const std::string& path, std::vector<CampaignMap>& maps) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string name;
    int runs = 0, won = 0, median = -1;
    if (!(words >> name >> runs >> won >> median)) return false;
    for (CampaignMap& m : maps)
      if (m.name == name) {
        m.played_runs = runs;
        m.played_won = won;
        m.played_median_ticks = median;
      }
  }
  return true;
}

int Overview(const std::string& out, const std::string& plot, const std::string& played, const MapCheckOptions& o,
             const std::vector<std::string>& sources) {
  std::vector<CampaignMap> maps;
  if (!LoadCampaign(sources, o, maps, nullptr)) return 1;
  if (!played.empty() && !ReadPlayed(played, maps)) {
    std::fprintf(stderr, "mapcheck: cannot read %s\n", played.c_str());
    return 1;
  }
  const std::string plot_name = plot.empty() ? "" : BaseName(plot);
  if (!WriteFile(out, CampaignOverview(maps, plot_name))) {
    std::fprintf(stderr, "mapcheck: cannot write %s\n", out.c_str());
    return 1;
  }
  if (!plot.empty() && !PlotCampaign(maps, plot)) {
    std::fprintf(stderr, "mapcheck: cannot write %s\n", plot.c_str());
    return 1;
  }
  return 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: mapcheck [--strict-chain] [--data DIR] [--stamp FILE] [--warn-rule RULE]... MAP...\n"
               "       mapcheck --overview OUT.md [--plot OUT.png] [--played FILE] [--data DIR] SOURCE.toml...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  MapCheckOptions o;
  std::string data, stamp, overview, plot, played;
  std::vector<std::string> warn_rules;  // rules reported as warnings while the maps catch up
  std::vector<std::string> maps;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool has_value = i + 1 < args.size();
    if (a == "--strict-chain")
      o.strict_chain = true;
    else if (a == "--data" && has_value)
      data = args[++i];
    else if (a == "--stamp" && has_value)
      stamp = args[++i];
    else if (a == "--overview" && has_value)
      overview = args[++i];
    else if (a == "--plot" && has_value)
      plot = args[++i];
    else if (a == "--played" && has_value)
      played = args[++i];
    else if (a == "--warn-rule" && has_value)
      warn_rules.push_back(args[++i]);
    else if (a.starts_with("--"))
      return Usage();
    else
      maps.push_back(a);
  }
  if (maps.empty()) return Usage();

  PathRoots roots;
  if (!data.empty()) {
    roots.data_dir = data;
    roots.program_dir = data + "/..";
    // Names from map files stay inside the data folder, as the game keeps them.
    o.exists = [&roots](const std::string& game_path) {
      return IsSafeDataName(game_path) && FileExists(ResolvePath(roots, game_path));
    };
    o.read_script = [&roots](const std::string& game_path, std::string& text) {
      return IsSafeDataName(game_path) && ReadFile(ResolvePath(roots, game_path), text);
    };
  }
  if (!overview.empty()) return Overview(overview, plot, played, o, maps);

  int failed = 0;
  for (const std::string& path : maps) {
    MapFileData d;
    CampaignNotes notes;
    if (!LoadMap(path, d, &notes)) {
      ++failed;
      continue;
    }
    const std::string name = MapName(path);
    bool bad = false;
    o.guards = notes.guards;
    o.carries_bombs = d.header.kind == 1 && LowerAscii(name) != "map_001";
    for (MapFinding f : CheckMap(d, o)) {
      f.warning = f.warning || std::find(warn_rules.begin(), warn_rules.end(), f.rule) != warn_rules.end();
      std::fprintf(stderr, "%s%s\n", f.warning ? "warning: " : "", FormatFinding(name, f).c_str());
      bad = bad || !f.warning;
    }
    failed += bad ? 1 : 0;
  }
  // The story as one campaign: the order in which the player meets the creatures.
  std::vector<CampaignMap> story;
  std::vector<std::pair<std::string, MapFinding>> findings;
  if (!LoadCampaign(maps, o, story, &findings)) ++failed;
  std::string last;
  for (auto& [name, f] : findings) {
    f.warning = std::find(warn_rules.begin(), warn_rules.end(), f.rule) != warn_rules.end();
    std::fprintf(stderr, "%s%s\n", f.warning ? "warning: " : "", FormatFinding(name, f).c_str());
    if (f.warning) continue;
    failed += name != last ? 1 : 0;
    last = name;
  }
  if (failed > 0) {
    std::fprintf(stderr, "mapcheck: %d of %zu map(s) failed\n", failed, maps.size());
    return 1;
  }
  if (!stamp.empty() && !WriteFile(stamp, std::to_string(maps.size()) + " maps passed\n")) {
    std::fprintf(stderr, "mapcheck: cannot write %s\n", stamp.c_str());
    return 1;
  }
  return 0;
}
