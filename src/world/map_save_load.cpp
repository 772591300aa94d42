/*
 * Turns a scrambled map file into a running arena. The bytes are read up to a size cap,
 * unscrambled in memory and decoded into a temporary MapFileData; only a decode that ends well is
 * trimmed to the arena's limits and copied into g.mission.map, after which the images load and
 * StartMap runs. ReadMapFile does the disk half and hands over to ReadMapBytes, which also takes
 * bytes that are already unscrambled. The header, online and intact queries decode into locals and
 * leave g.mission.map alone.
 */
#include "world/map_save_load.h"

#include <algorithm>
#include <vector>

#include "formats/crypt_lib.h"
#include "formats/file_io.h"
#include "game/game.h"
#include "progression/profile_map_system.h"
#include "world/map_file.h"
#include "world/map_online_info.h"

namespace {

constexpr const char* kTexturesFolder = "data\\textures\\";
constexpr const char* kDefaultTexture = "default.bmp";

// The size test comes first because the subtraction would wrap for a string shorter than the tail.
// The match is case-sensitive: "ROCK.TGA" does not end with ".tga".
bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A name from the map file names a file in `folder`; names that would leave
// the data folder count as missing.
bool DataFileExists(Game& g, const std::string& folder, const std::string& name) {
  // The name test short-circuits, so a refused name never reaches the file system.
  return IsSafeDataName(name) && FileExists(g.Path(folder + name));
}

std::string Printable(const std::string& s) {
  std::string out;
  // The cast keeps bytes from 128 up: where char is signed they would compare as negative and turn
  // into '?'. Only control bytes and DEL are replaced.
  for (char ch : s) out.push_back(static_cast<unsigned char>(ch) >= 32 && ch != 127 ? ch : '?');
  return out;
}

void ShowMissing(Game& g, const std::string& name) {
  g.platform.ShowMessageBox("Ferrodune", "Couldn't find '" + std::string(kTexturesFolder) + Printable(name) + "'",
                            true);
}

// A tile set or background named by the header: loaded when present, a message when missing.
void LoadMapImage(Game& g, SpriteImage& image, const std::string& name, int pw, int ph, int tw, int th, int format) {
  // The sprite is renewed before the name is checked, so an empty or missing name leaves a fresh
  // image instead of the previous map's picture.
  g.device.FreeSprite(image);
  g.device.CreateSprite(image);
  if (name.empty()) return;
  if (!DataFileExists(g, kTexturesFolder, name)) {
    ShowMissing(g, name);
    return;
  }
  std::string error;
  // A picture that fails to decode costs only a console line; the map goes on loading.
  if (LoadSpriteFile(g, image, g.Path(kTexturesFolder + name), pw, ph, tw, th, format, error) != 0)
    ConsoleError(g, "Could not load " + std::string(kTexturesFolder) + name + ": " + error);
}

// Empties the arena, the file grids and the header, so nothing of an earlier map survives.
void ResetMap(Game& g) {
  // ApplyMapData writes the header fields, grids and devel flags only when the file has their
  // section. A field added to one of these must be reset here too, or a map without that section
  // inherits the old value.
  ClearMap(g);
  MapGrid& m = g.mission.map;
  m.file_cells.fill(FileCell{});
  m.bonus.fill(BonusPermission{});
  m.title = "unknown";
  m.title2.clear();
  m.background_name.clear();
  m.tile_set_name.clear();
  m.kind = GameMode::NoMap;
  m.rain_allowed = m.fog_allowed = m.online_allowed = false;
  m.pathfinder = 0;
  m.starts.clear();
}

// Relies on the GameMode numbers matching the stored kinds. Kinds 0 to 4 cast directly; a 7
// becomes NoMap instead of an enum value no code expects.
GameMode ModeOfKind(uint8_t kind) { return kind <= kVersusMapKind ? static_cast<GameMode>(kind) : GameMode::NoMap; }

// Keeps the first `limit` records of a list; the console names what was cut.
template <class T>
void CutList(Game& g, const std::string& map_file, const char* what, std::vector<T>& list, size_t limit) {
  if (list.size() <= limit) return;
  ConsoleError(g, "Map " + map_file + ": " + std::to_string(list.size()) + " " + what + ", only the first " +
                      std::to_string(limit) + " are used");
  list.resize(limit);
}

// A map holds no more than its arena can use; damaged or hostile files with more
// would stall the start or every frame.
void CutToArena(Game& g, const std::string& map_file, MapFileData& d) {
  CutList(g, map_file, "textures", d.textures, kMaxMapTextures);
  CutList(g, map_file, "scenery items", d.scenery, kMaxMapListSize);
  CutList(g, map_file, "script zones", d.script_zones, kMaxMapListSize);
  CutList(g, map_file, "trigger zones", d.triggers, kMaxMapListSize);
  CutList(g, map_file, "sound points", d.sound_points, kMaxMapListSize);
  // Links are positions in this list, so the count before the cut is needed to tell which ones
  // pointed into the removed tail. With ten waypoints too many, links to the last ten become -1,
  // the value of an unused link. Cutting from the end keeps the other positions valid.
  if (d.waypoints.size() > kMaxMapListSize) {
    const size_t n = d.waypoints.size();
    CutList(g, map_file, "waypoints", d.waypoints, kMaxMapListSize);
    // Links into the cut part lead nowhere now.
    for (Waypoint& w : d.waypoints)
      for (int16_t& l : w.links)
        if (l >= static_cast<int>(kMaxMapListSize) && static_cast<size_t>(l) < n) l = -1;
  }
  int repeats_cut = 0;
  for (SceneryItem& it : d.scenery) {
    // An item repeating 40 x 5 becomes 17 x 5 and counts once; items within both limits are left
    // as they are. One summary line follows, however many items were cut.
    if (it.repeat_x <= kMapColumns && it.repeat_y <= kMapRows) continue;
    it.repeat_x = static_cast<uint8_t>(std::min<int>(it.repeat_x, kMapColumns));
    it.repeat_y = static_cast<uint8_t>(std::min<int>(it.repeat_y, kMapRows));
    ++repeats_cut;
  }
  if (repeats_cut > 0)
    ConsoleError(g, "Map " + map_file + ": " + std::to_string(repeats_cut) +
                        " scenery items repeat their picture beyond the arena, cut to 17 x 13");
}

// Expects a map fresh from ResetMap and lists already trimmed by CutToArena: textures, zones,
// triggers and sounds are appended, so old entries would otherwise stay in front of the new ones.
void ApplyMapData(Game& g, const MapFileData& d) {
  MapGrid& m = g.mission.map;
  if (d.has_walls) {
    m.title = d.header.title;
    m.title2 = d.header.title2;
    m.background_name = d.header.background;
    m.tile_set_name = d.header.tile_set;
    m.kind = ModeOfKind(d.header.kind);
    m.rain_allowed = d.header.rain_allowed != 0;
    m.fog_allowed = d.header.fog_allowed != 0;
    // The file's spare column and row stop here.
    for (int c = 0; c < kMapColumns; ++c)
      for (int r = 0; r < kMapRows; ++r) m.file_cell(c, r) = d.cell(c, r);
  }
  if (d.has_bonus) m.bonus = d.bonus;
  // The minimum keeps the end iterator inside the list when there are fewer starts than pilots;
  // starts beyond kMaxPilots are dropped. Order matters, as the n-th record belongs to pilot n.
  m.starts.assign(d.starts.begin(),
                  d.starts.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(d.starts.size(), kMaxPilots)));
  if (d.has_devel) {
    m.online_allowed = d.devel.online_allowed() != 0;
    m.pathfinder = d.devel.pathfinder();
  }
  for (const TextureRecord& rec : d.textures) {
    MapTexture t;
    // Assigns only the stored part of the texture; the image is filled in by LoadMapTexture on the
    // next line.
    static_cast<TextureRecord&>(t) = rec;
    LoadMapTexture(g, t);
    m.textures.push_back(std::move(t));
  }
  m.scenery = d.scenery;
  for (ScriptZone z : d.script_zones) {
    // A countdown saved in the file is dropped, so the zone begins the map without a wait left
    // over. Triggers get the same below.
    z.rearm_countdown = 0;
    if (!IsSafeDataName(z.script)) z.script.clear();  // an outside path is a missing script
    m.script_zones.push_back(std::move(z));
  }
  m.waypoints = d.waypoints;
  for (TriggerZone t : d.triggers) {
    t.rearm_countdown = 0;
    m.triggers.push_back(std::move(t));
  }
  for (const SoundPointRecord& rec : d.sound_points) {
    SoundPoint p;
    static_cast<SoundPointRecord&>(p) = rec;
    if (!IsSafeDataName(p.sound)) p.sound.clear();  // an outside path is a missing sound
    // The sample is loaded from the sound folder by the audio layer when the mission starts.
    m.sound_points.push_back(std::move(p));
  }
}

}  // namespace

// Takes a full path, already passed through g.Path. Returns 0 on success; a missing file gives -5
// with `error` set and leaves the image's name unchanged.
int LoadSpriteFile(Game& g, SpriteImage& image, const std::string& real_path, int pattern_w, int pattern_h,
                   int texture_w, int texture_h, int format, std::string& error) {
  if (!FileExists(real_path)) {
    error = "file not found";
    return -5;
  }
  const int res =
      LoadPictureFile(g.device, image, real_path, pattern_w, pattern_h, texture_w, texture_h, format, 0, error);
  image.name = real_path;
  return res;
}

// Tries the recorded name, then for a .tga its .ajpg namesake, then default.bmp. With "rock.tga"
// absent and "rock.ajpg" present, only the local file name changes and the record's sizes still
// apply.
void LoadMapTexture(Game& g, MapTexture& t) {
  g.device.CreateSprite(t.image);
  std::string file = t.name;
  if (!DataFileExists(g, kTexturesFolder, file)) {
    bool replaced = true;
    if (EndsWith(file, ".tga")) {
      const std::string ajpg = file.substr(0, file.size() - 4) + ".ajpg";
      if (DataFileExists(g, kTexturesFolder, ajpg)) {
        file = ajpg;
        replaced = false;
      }
    }
    if (replaced) {
      // The record's own name changes as well, so the format test below sees a .bmp and picks 1.
      // The sizes described the absent picture and are replaced with it.
      t.name = file = kDefaultTexture;
      t.texture_width = t.texture_height = t.pattern_width = t.pattern_height = 128;
    }
  }
  // A .tga record keeps format 5 even when its .ajpg namesake is what loads.
  const int format = EndsWith(t.name, ".tga") ? 5 : 1;
  std::string error;
  LoadSpriteFile(g, t.image, g.Path(kTexturesFolder + file), t.pattern_width, t.pattern_height, t.texture_width,
                 t.texture_height, format, error);
}

// Gives a map without texture records one entry to draw with. Failure here ends the game, since
// there is nothing further to fall back on.
void AddDefaultTexture(Game& g) {
  MapTexture t;
  t.name = kDefaultTexture;
  t.texture_width = t.texture_height = t.pattern_width = t.pattern_height = 128;
  g.device.CreateSprite(t.image);
  std::string error;
  if (LoadSpriteFile(g, t.image, g.Path(std::string(kTexturesFolder) + kDefaultTexture), 128, 128, 128, 128, 1,
                     error) != 0) {
    g.platform.ShowMessageBox("Ferrodune", "Error loading default texture (default.bmp) : " + error, true);
    g.terminate = true;
    g.platform.RequestQuit();
  }
  g.mission.map.textures.push_back(std::move(t));
}

bool ReadMapFile(Game& g, const std::string& map_file) {
  const std::string real = g.Path(map_file);
  std::string raw;
  const FileReadStatus read = FileExists(real) ? ReadRegularFile(real, kMaxMapFileBytes, raw) : FileReadStatus::Missing;
  if (read == FileReadStatus::TooLarge)
    ConsoleError(g, "Damaged map " + map_file + ": more bytes than any map can use", true);
  // Failures up to this point leave the current map as it was, because nothing has been reset yet.
  if (read != FileReadStatus::Ok) return false;
  std::vector<uint8_t> bytes(raw.begin(), raw.end());
  UnscrambleBytes(bytes, scramble_keys::kMap);
  return ReadMapBytes(g, bytes, map_file);
}

// The callback copies the header and stops the decode, so a Stopped result is the normal outcome
// and `found` carries the answer. Without a walls header the result is false and `header` stays
// untouched. Damage later in the file goes unnoticed.
bool ReadMapHeader(Game& g, const std::string& map_file, MapHeader& header) {
  std::string raw;
  if (ReadRegularFile(g.Path(map_file), kMaxMapFileBytes, raw) != FileReadStatus::Ok) return false;
  std::vector<uint8_t> bytes(raw.begin(), raw.end());
  UnscrambleBytes(bytes, scramble_keys::kMap);
  MapFileData data;
  bool found = false;
  DecodeMapFile(bytes, data, [&](const MapHeader& h) {
    header = h;
    found = true;
    return false;  // the header is all we need
  });
  return found;
}

// Decodes the whole file, since the kind and the online flag sit in different sections. The
// outputs are written only on success; a map without walls reports kind 0, one without a devel
// section reports offline.
bool ReadMapOnlineInfo(Game& g, const std::string& map_file, uint8_t& kind, bool& online_allowed) {
  std::string raw;
  if (ReadRegularFile(g.Path(map_file), kMaxMapFileBytes, raw) != FileReadStatus::Ok) return false;
  std::vector<uint8_t> bytes(raw.begin(), raw.end());
  UnscrambleBytes(bytes, scramble_keys::kMap);
  MapFileData data;
  if (!HasMapMagic(bytes) || DecodeMapFile(bytes, data).result != MapDecodeResult::Ok) return false;
  kind = data.has_walls ? data.header.kind : 0;
  online_allowed = data.has_devel && data.devel.online_allowed() != 0;
  return true;
}

// Checks the structure only: the decoded data is thrown away, and textures or sounds it names are
// not looked up.
bool MapFileIntact(Game& g, const std::string& map_file) {
  std::string raw;
  if (ReadRegularFile(g.Path(map_file), kMaxMapFileBytes, raw) != FileReadStatus::Ok) return false;
  std::vector<uint8_t> bytes(raw.begin(), raw.end());
  UnscrambleBytes(bytes, scramble_keys::kMap);
  if (!HasMapMagic(bytes)) return false;
  MapFileData data;
  return DecodeMapFile(bytes, data).result == MapDecodeResult::Ok;
}

// Expects unscrambled bytes. `map_file` is not opened here; it serves the unlock check, the
// messages and current_map.
bool ReadMapBytes(Game& g, std::span<const uint8_t> bytes, const std::string& map_file) {
  if (!HasMapMagic(bytes)) {
    g.platform.ShowMessageBox("Ferrodune", "Invalid or damaged map", true);
    return false;
  }
  if (bytes.size() > kMaxMapFileBytes) {
    ConsoleError(
        g, "Damaged map " + map_file + ": " + std::to_string(bytes.size()) + " bytes, more than any map can use", true);
    return false;
  }
  // From here the previous map is gone. The checks above return with it still in place, while
  // later failures leave an empty arena.
  ResetMap(g);

  MapFileData data;
  const MapDecodeStatus st = DecodeMapFile(bytes, data, [&](const MapHeader& h) {
    g.state.previous_mode = g.state.mode;
    g.state.mode = ModeOfKind(h.kind);
    // Checked inside the header callback so that a locked story map is refused before its cells
    // are decoded.
    if (g.state.mode == GameMode::Story && !IsMissionUnlocked(g, map_file)) {
      ConsoleError(g, "You cannot play this map because you have not completed previous one.", true);
      OpenConsole(g);
      return false;
    }
    return true;
  });
  // Kept apart from damage because the callback has already told the player why.
  if (st.result == MapDecodeResult::Stopped) {
    ResetMap(g);
    return false;
  }
  if (st.result != MapDecodeResult::Ok) {
    ConsoleError(g, "Damaged map " + map_file + ": " + st.error, true);
    ResetMap(g);
    return false;
  }

  // The order matters: lists are cut before they are copied, the image names exist in the map only
  // after ApplyMapData, and StartMap needs the filled grid.
  CutToArena(g, map_file, data);
  ApplyMapData(g, data);
  LoadMapImage(g, g.mission.map.tile_set, g.mission.map.tile_set_name, 48, 48, 512, 512, 5);
  LoadMapImage(g, g.mission.map.background, g.mission.map.background_name, 800, 600, 1024, 1024, 1);
  StartMap(g);
  if (data.textures.empty()) AddDefaultTexture(g);
  g.mission_load.current_map = map_file;
  return true;
}
