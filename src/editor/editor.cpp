/*
 * Holds the operations that change, check, open and save the map being edited, all on an
 * EditorState the caller owns. An edit first calls BeginChange, which stores a copy of the whole
 * map for Undo, then alters the map and ends in Touched, which marks it unsaved and its findings
 * out of date. PaintCell and EraseCell leave the BeginChange to their caller, so a drag or a
 * rectangle is one step. Saving writes the map as source text, reads that text back and encodes
 * the result, and opening an own map trusts the source over the compiled bytes.
 */
#include "editor/editor.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "formats/crypt_lib.h"
#include "formats/file_io.h"
#include "mapsource/map_source.h"
#include "world/map_fields.h"
#include "world/map_save_load.h"
#include "world/trigger_text.h"

namespace {

// Kind codes are positions in kMapKindNames; SetHeader stores the index it finds there.
constexpr uint8_t kStoryKind = 1;
constexpr uint8_t kTrainingKind = 2;
// 1 MiB, or 1048576 bytes: the cap for reading a map source and for the scripts the checker asks
// for.
constexpr size_t kMaxSourceBytes = 1u << 20;

bool Inside(int column, int row) { return column >= 0 && column < kMapColumns && row >= 0 && row < kMapRows; }

// A choice outside the table, kNoBonusChoice included, gives a default permission, the same value
// EraseCell writes to clear a cell.
BonusPermission OneBonus(int choice) {
  BonusPermission b;
  if (choice < 0 || choice >= kBonusChoices) return b;
  b.lay = 1;
  b.allowed[static_cast<size_t>(choice)] = 1;
  return b;
}

// The single choice a permission lays, or kNoBonusChoice.
int ChoiceOf(const BonusPermission& b) {
  // The lowest allowed index wins, so a permission with several choices is reduced to its first
  // one when Pick copies it into the brush.
  for (int i = 0; i < kBonusChoices; ++i)
    if (b.allowed[static_cast<size_t>(i)] != 0) return i;
  return kNoBonusChoice;
}

bool IsPilotObject(uint8_t code) { return code == 1 || code == 2; }

// Versus arenas keep their starts in a list; the other maps in the object codes 1 and 2.
void PlaceStart(MapFileData& d, int pilot, int column, int row) {
  // The kind decides where a start is stored, so the header must already hold the right kind when
  // this runs.
  if (d.header.kind == kVersusMapKind) {
    const VersusStart s{static_cast<uint8_t>(column), static_cast<uint8_t>(row)};
    // The cell leaves the list first, so two pilots never share one. A pilot number past the end
    // is appended rather than leaving a gap: pilot 3 on an empty list becomes entry 0.
    std::erase(d.starts, s);
    if (pilot < static_cast<int>(d.starts.size()))
      d.starts[static_cast<size_t>(pilot)] = s;
    else if (d.starts.size() < static_cast<size_t>(kMaxPilots))
      d.starts.push_back(s);
    return;
  }
  if (pilot > 1) return;  // only two pilots start on the other maps
  // Pilot 0 is stored as code 1 and pilot 1 as code 2. The old cell with that code is cleared
  // first, so placing a start moves it.
  const uint8_t code = static_cast<uint8_t>(pilot + 1);
  for (int c = 0; c < kMapColumns; ++c)
    for (int r = 0; r < kMapRows; ++r)
      if (d.cell(c, r).object_code == code) d.cell(c, r).object_code = 0;
  d.cell(column, row).object_code = code;
}

void Touched(EditorState& e) {
  e.findings_stale = true;
  e.dirty = true;
}

// Cells of a trigger zone, inclusive.
void ZoneCells(const TriggerZone& t, int& c0, int& r0, int& c1, int& r1) {
  // Turns pixels back into cells, undoing AddTrigger's sums: x 96 and width 144 give c0 = 2 and c1
  // = 240 / 48 - 1 = 4, three columns.
  c0 = t.x / 48;
  r0 = t.y / 48;
  c1 = (t.x + t.width) / 48 - 1;
  r1 = (t.y + t.height) / 48 - 1;
}

// Refills the text box from the selected trigger. Undo, Redo and removal can leave the index past
// the end of the list; it then becomes -1 and the draft is emptied, so callers run this after the
// list has changed.
void LoadTriggerDraft(EditorState& e) {
  e.trigger_problems.clear();
  if (e.trigger < 0 || e.trigger >= static_cast<int>(e.map.triggers.size())) {
    e.trigger = -1;
    e.trigger_text.clear();
    return;
  }
  e.trigger_text = FromMapLines(e.map.triggers[static_cast<size_t>(e.trigger)].text);
  e.trigger_problems = CheckTriggerText(e.map.triggers[static_cast<size_t>(e.trigger)].text);
}

// Both undo lists are emptied so that Undo cannot step back into a map opened earlier. The trigger
// selection and the typing mark go too, because they are indexes into the old map's triggers.
void Opened(EditorState& e, MapFileData d, std::string name) {
  e.map = std::move(d);
  e.name = std::move(name);
  e.undo.clear();
  e.redo.clear();
  e.trigger = -1;
  e.trigger_text.clear();
  e.trigger_problems.clear();
  e.stroke = false;
  e.typing = -1;
  e.findings_stale = true;
  e.dirty = false;
}

// Takes the bytes by value because they are unscrambled in place before decoding. On failure `why`
// holds the reason and `d` must not be used.
bool DecodeScrambled(std::vector<uint8_t> bytes, MapFileData& d, std::string& why) {
  UnscrambleBytes(bytes, scramble_keys::kMap);
  const MapDecodeStatus st = DecodeMapFile(bytes, d);
  if (st.result == MapDecodeResult::BadMagic) {
    why = "not a map file";
    return false;
  }
  if (st.result != MapDecodeResult::Ok) {
    why = "the map is damaged (" + st.error + ")";
    return false;
  }
  return true;
}

std::string RealPath(const PathRoots& roots, const std::string& game_path) { return ResolvePath(roots, game_path); }

}  // namespace

MapFileData EmptyEditorMap() {
  MapFileData d;
  d.has_walls = true;
  d.has_bonus = true;
  d.has_devel = true;
  d.header.kind = kTrainingKind;
  d.header.title = "My arena";
  d.header.tile_set = "tiles_sand.tga";
  d.header.background = "bg_sand.jpg";
  return d;
}

// Replaces the current map outright; the undo lists are emptied with it, so the step cannot be
// undone.
void NewEditorMap(EditorState& e) {
  Opened(e, EmptyEditorMap(), "");
  e.message = "New map";
}

// Must run before the first alteration, since it copies the map as it stands. Redo is cleared
// because its maps follow from a state that the new change leaves behind, and resetting `typing`
// makes later typing start a step of its own.
void BeginChange(EditorState& e) {
  e.typing = -1;
  e.undo.push_back(e.map);
  e.redo.clear();
}

// The current map moves to the redo list before the last stored one takes its place, so each state
// sits in one spot at a time. The map counts as unsaved afterwards, even if it now equals the
// saved one.
bool Undo(EditorState& e) {
  if (e.undo.empty()) return false;
  e.typing = -1;
  e.redo.push_back(std::move(e.map));
  e.map = std::move(e.undo.back());
  e.undo.pop_back();
  LoadTriggerDraft(e);
  Touched(e);
  return true;
}

// Pushes onto the undo list itself; BeginChange would clear the redo list it is about to read.
bool Redo(EditorState& e) {
  if (e.redo.empty()) return false;
  e.typing = -1;
  e.undo.push_back(std::move(e.map));
  e.map = std::move(e.redo.back());
  e.redo.pop_back();
  LoadTriggerDraft(e);
  Touched(e);
  return true;
}

// Takes no undo step, so the caller must have called BeginChange. A cell outside the map is
// ignored.
void PaintCell(EditorState& e, int column, int row) {
  if (!Inside(column, row)) return;
  MapFileData& d = e.map;
  FileCell& f = d.cell(column, row);
  const EditorBrush& b = e.brush;
  switch (b.layer) {
    case EditorLayer::Tile: {
      // The object code is part of the cell record, so it is put back after the tile overwrites
      // the whole record.
      const uint8_t object = f.object_code;
      f = b.tile;
      f.object_code = object;
      break;
    }
    case EditorLayer::Object:
      // Outside versus maps codes 1 and 2 are the pilots' starts, and painting a monster over one
      // would lose it. The brush passes over such a cell.
      if (IsPilotObject(f.object_code) && d.header.kind != kVersusMapKind && !IsPilotObject(b.object)) break;
      f.object_code = b.object;
      break;
    case EditorLayer::Bonus: d.bonus_at(column, row) = OneBonus(b.bonus); break;
    case EditorLayer::Crate:
      // A breakable wall stands on a cell without a tile: it makes the cell solid itself.
      f = FileCell{};
      f.object_code = b.object;
      d.bonus_at(column, row) = OneBonus(b.bonus);
      break;
    case EditorLayer::Start: PlaceStart(d, b.start, column, row); break;
  }
  e.cursor_column = column;
  e.cursor_row = row;
  Touched(e);
}

// The brush's layer picks what goes: with a tile brush the object stays, with an object brush the
// tile stays. Like PaintCell it relies on the caller for the undo step.
void EraseCell(EditorState& e, int column, int row) {
  if (!Inside(column, row)) return;
  MapFileData& d = e.map;
  FileCell& f = d.cell(column, row);
  switch (e.brush.layer) {
    case EditorLayer::Tile: {
      const uint8_t object = f.object_code;
      f = FileCell{};
      f.object_code = object;
      break;
    }
    case EditorLayer::Object: f.object_code = 0; break;
    case EditorLayer::Bonus: d.bonus_at(column, row) = BonusPermission{}; break;
    case EditorLayer::Crate:
      // Another object on the cell, such as a monster, survives a crate brush; the bonus is
      // cleared either way.
      if (f.object_code == kCrateObject || f.object_code == kHeapObject) f.object_code = 0;
      d.bonus_at(column, row) = BonusPermission{};
      break;
    case EditorLayer::Start:
      // Both homes of a start are cleared, the versus list and the object code, whatever the map's
      // kind.
      std::erase(d.starts, VersusStart{static_cast<uint8_t>(column), static_cast<uint8_t>(row)});
      if (IsPilotObject(f.object_code)) f.object_code = 0;
      break;
  }
  e.cursor_column = column;
  e.cursor_row = row;
  Touched(e);
}

void Paint(EditorState& e, int column, int row) {
  // Checked before BeginChange, or a click outside the map would leave an undo step that changes
  // nothing.
  if (!Inside(column, row)) return;
  BeginChange(e);
  PaintCell(e, column, row);
}

void Erase(EditorState& e, int column, int row) {
  if (!Inside(column, row)) return;
  BeginChange(e);
  EraseCell(e, column, row);
}

// Corners are inclusive and may come in any order: (3,2) and (1,4) cover 3 x 3 = 9 cells. If
// either lies outside the map nothing is painted.
void PaintRectangle(EditorState& e, int c0, int r0, int c1, int r1) {
  if (!Inside(c0, r0) || !Inside(c1, r1)) return;
  BeginChange(e);
  for (int c = std::min(c0, c1); c <= std::max(c0, c1); ++c)
    for (int r = std::min(r0, r1); r <= std::max(r0, r1); ++r) PaintCell(e, c, r);
}

// Tests from the top-most thing down and stops at the first match. An empty cell leaves the brush
// as it was, and the map is not changed, so no undo step is taken.
void Pick(EditorState& e, int column, int row) {
  if (!Inside(column, row)) return;
  const MapFileData& d = e.map;
  const FileCell& f = d.cell(column, row);
  const BonusPermission& bonus = d.bonus_at(column, row);
  EditorBrush& b = e.brush;
  const auto start =
      std::find(d.starts.begin(), d.starts.end(), VersusStart{static_cast<uint8_t>(column), static_cast<uint8_t>(row)});
  if (start != d.starts.end()) {
    b.layer = EditorLayer::Start;
    b.start = static_cast<int>(start - d.starts.begin());
  } else if (IsPilotObject(f.object_code) && d.header.kind != kVersusMapKind) {
    b.layer = EditorLayer::Start;
    // Reverses PlaceStart: object code 2 is pilot 1.
    b.start = f.object_code - 1;
  } else if (f.object_code == kCrateObject || f.object_code == kHeapObject) {
    b.layer = EditorLayer::Crate;
    b.object = f.object_code;
    b.bonus = ChoiceOf(bonus);
  } else if (f.object_code != 0) {
    b.layer = EditorLayer::Object;
    b.object = f.object_code;
  } else if (ChoiceOf(bonus) != kNoBonusChoice) {
    b.layer = EditorLayer::Bonus;
    b.bonus = ChoiceOf(bonus);
  } else if (f.has_tile != 0 || f.solid != 0) {
    b.layer = EditorLayer::Tile;
    b.tile = f;
    b.tile.object_code = 0;
  }
  e.cursor_column = column;
  e.cursor_row = row;
}

// Zones are kept in pixels, 48 to a cell. Cells (4,2) to (2,5) give x = 96, y = 96, width = 48 * 3
// = 144 and height = 48 * 4 = 192. Returns -1 and changes nothing if a corner lies outside the
// map.
int AddTrigger(EditorState& e, int c0, int r0, int c1, int r1) {
  if (!Inside(c0, r0) || !Inside(c1, r1)) return -1;
  BeginChange(e);
  TriggerZone t;
  t.active = 1;
  t.x = 48 * std::min(c0, c1);
  t.y = 48 * std::min(r0, r1);
  t.width = 48 * (std::abs(c1 - c0) + 1);
  t.height = 48 * (std::abs(r1 - r0) + 1);
  e.map.triggers.push_back(t);
  e.trigger = static_cast<int>(e.map.triggers.size()) - 1;
  LoadTriggerDraft(e);
  Touched(e);
  return e.trigger;
}

void RemoveTrigger(EditorState& e, int index) {
  // An index out of range is ignored, so the -1 from TriggerAt can be passed straight in.
  if (index < 0 || index >= static_cast<int>(e.map.triggers.size())) return;
  BeginChange(e);
  e.map.triggers.erase(e.map.triggers.begin() + index);
  // Triggers after the removed one move down by one, so an old selection could point at another
  // trigger; it is dropped instead.
  e.trigger = -1;
  LoadTriggerDraft(e);
  Touched(e);
}

// Any index may be passed; a bad one ends as -1, no selection. `typing` is left alone, so coming
// back to a trigger with no change in between goes on with the same undo step.
void SelectTrigger(EditorState& e, int index) {
  e.trigger = index;
  LoadTriggerDraft(e);
}

int TriggerAt(const MapFileData& d, int column, int row) {
  // Runs from the newest to the oldest, so where zones overlap the one drawn on top is found.
  for (int i = static_cast<int>(d.triggers.size()) - 1; i >= 0; --i) {
    int c0, r0, c1, r1;
    ZoneCells(d.triggers[static_cast<size_t>(i)], c0, r0, c1, r1);
    if (column >= c0 && column <= c1 && row >= r0 && row <= r1) return i;
  }
  return -1;
}

// The draft takes the text as typed even when the map cannot, so the box keeps showing what was
// entered. The length is measured after conversion to the map's line breaks.
void SetTriggerText(EditorState& e, const std::string& text) {
  if (e.trigger < 0 || e.trigger >= static_cast<int>(e.map.triggers.size())) return;
  e.trigger_text = text;
  const std::string stored = ToMapLines(text);
  e.trigger_problems = CheckTriggerText(stored);
  if (stored.size() > static_cast<size_t>(kTriggerTextLength)) {
    e.trigger_problems.insert(
        e.trigger_problems.begin(),
        "the text is longer than " + std::to_string(kTriggerTextLength) + " characters (each line break counts two)");
    return;  // the map keeps the last text that fits
  }
  std::string& kept = e.map.triggers[static_cast<size_t>(e.trigger)].text;
  // Left before BeginChange, so text that comes out the same adds no undo step.
  if (kept == stored) return;
  // Typing into one trigger is one undo step until another change comes between.
  if (e.typing != e.trigger) {
    BeginChange(e);
    // Set after BeginChange, which resets it to -1. `kept` stays valid across that call because
    // the map is copied onto the undo list, not moved.
    e.typing = e.trigger;
  }
  kept = stored;
  Touched(e);
}

// Works on copies of the header and the devel block, so a refused value leaves the map and the
// undo list untouched.
bool SetHeader(EditorState& e, HeaderField field, const std::string& value) {
  MapHeader h = e.map.header;
  DevelBlock devel = e.map.devel;
  // Any value other than "1", "true" or "on" switches the flag off; flags are never refused.
  auto flag = [&](uint8_t& v) { v = (value == "1" || value == "true" || value == "on") ? 1 : 0; };
  switch (field) {
    case HeaderField::Title:
      if (value.size() > static_cast<size_t>(kMapTitleLength)) {
        e.message = "The title is longer than " + std::to_string(kMapTitleLength) + " characters";
        return false;
      }
      h.title = value;
      break;
    case HeaderField::Kind: {
      const auto it =
          std::find_if(kMapKindNames.begin(), kMapKindNames.end(), [&](const char* n) { return value == n; });
      if (it == kMapKindNames.end()) {
        e.message = "No kind of map is called '" + value + "'";
        return false;
      }
      h.kind = static_cast<uint8_t>(it - kMapKindNames.begin());
      break;
    }
    case HeaderField::TileSet:
    case HeaderField::Background:
      // The name is later joined to the textures folder's path, so its length and form are checked
      // here. Whether the picture exists is not.
      if (value.size() > static_cast<size_t>(kMapFileNameLength) || !IsSafeDataName(value)) {
        e.message = "'" + value + "' is no picture of the textures folder";
        return false;
      }
      (field == HeaderField::TileSet ? h.tile_set : h.background) = value;
      break;
    case HeaderField::Rain: flag(h.rain_allowed); break;
    case HeaderField::Fog: flag(h.fog_allowed); break;
    case HeaderField::Online: flag(devel.bytes[0]); break;
  }
  // Setting a field to what it already holds succeeds without an undo step.
  if (h == e.map.header && devel == e.map.devel) return true;
  BeginChange(e);
  // Read before the header is replaced. The new header must be in place before the starts move,
  // since PlaceStart chooses where to store them by its kind.
  const bool was_versus = e.map.header.kind == kVersusMapKind;
  e.map.header = h;
  e.map.devel = devel;
  // Starts move between the object codes and the versus list with the kind.
  if (was_versus != (h.kind == kVersusMapKind)) {
    if (was_versus) {
      // Copied, then the list is cleared. Only the first two starts find a place in the object
      // codes; a third and fourth are dropped and come back only through Undo.
      const std::vector<VersusStart> starts = e.map.starts;
      e.map.starts.clear();
      for (size_t i = 0; i < starts.size() && i < 2; ++i)
        PlaceStart(e.map, static_cast<int>(i), starts[i].column, starts[i].row);
    } else {
      // Pilot 0 is moved first so that its start is appended to the list ahead of pilot 1's.
      for (int pilot = 0; pilot < 2; ++pilot)
        for (int c = 0; c < kMapColumns; ++c)
          for (int r = 0; r < kMapRows; ++r)
            if (e.map.cell(c, r).object_code == pilot + 1) {
              e.map.cell(c, r).object_code = 0;
              PlaceStart(e.map, pilot, c, r);
            }
    }
  }
  Touched(e);
  return true;
}

// With no dots, slashes or backslashes allowed, a name stays one file stem inside the own maps
// folder. The screen also calls this with a single character to filter typing.
bool IsOwnMapName(const std::string& name) {
  if (name.empty() || name.size() > kEditorNameLength) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

std::string OwnMapGamePath(const std::string& name, const char* extension) {
  return "data\\maps\\own\\" + name + extension;
}

std::vector<std::string> ListOwnMaps(const PathRoots& roots) {
  std::vector<std::string> out;
  std::error_code ec;
  const std::filesystem::path folder = RealPath(roots, "data\\maps\\own");
  // With the error code a missing folder gives an empty list instead of an exception. Files whose
  // names OpenOwnMap would refuse are left out below.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string file = entry.path().filename().string();
    if (file.size() <= 4 || file.substr(file.size() - 4) != ".map") continue;
    const std::string name = file.substr(0, file.size() - 4);
    if (IsOwnMapName(name) && entry.is_regular_file(ec)) out.push_back(name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

bool CompileEditorMap(const MapFileData& d, std::string& source, std::vector<uint8_t>& bytes, std::string& why) {
  try {
    source = WriteMapSource(d);
    // The bytes are encoded from the map read back out of the source, not from `d`, so source and
    // bytes cannot tell different stories. `source` may already be filled when this fails.
    const MapFileData read = ParseMapSource(source, "map");
    bytes = EncodeMapFile(read);
  } catch (const MapSourceError& err) {
    why = err.what();
    return false;
  }
  ScrambleBytes(bytes, scramble_keys::kMap);
  return true;
}

// The map is compiled before anything touches the disk, so a map the reader refuses leaves earlier
// files as they were. Name and unsaved mark change only after both writes succeed.
bool SaveEditorMap(const PathRoots& roots, EditorState& e, const std::string& name) {
  if (!IsOwnMapName(name)) {
    e.message = "A map's name is 1 to 24 letters, digits, '_' or '-'";
    return false;
  }
  std::string source, why;
  std::vector<uint8_t> bytes;
  if (!CompileEditorMap(e.map, source, bytes, why)) {
    e.message = "Not saved: " + why;
    return false;
  }
  const std::string map_path = RealPath(roots, OwnMapGamePath(name));
  const std::string source_path = RealPath(roots, OwnMapGamePath(name, ".toml"));
  std::error_code ec;
  // The error is not looked at here; a folder that could not be made shows up as a failed write
  // just below.
  std::filesystem::create_directories(std::filesystem::path(map_path).parent_path(), ec);
  // The source first: a map file always has the source it came from beside it.
  if (!WriteWholeFile(source_path, source) || !WriteWholeFile(map_path, std::string(bytes.begin(), bytes.end()))) {
    e.message = "Not saved: cannot write into " + std::filesystem::path(map_path).parent_path().string();
    return false;
  }
  e.name = name;
  e.dirty = false;
  e.message = "Saved " + name;
  return true;
}

// The source decides what is opened. A missing, damaged or differing compiled map does not stop
// it; the map is marked unsaved instead.
bool OpenOwnMap(const PathRoots& roots, EditorState& e, const std::string& name) {
  if (!IsOwnMapName(name)) {
    e.message = "No own map is called '" + name + "'";
    return false;
  }
  std::string source;
  if (ReadRegularFile(RealPath(roots, OwnMapGamePath(name, ".toml")), kMaxSourceBytes, source) != FileReadStatus::Ok) {
    e.message = "Cannot read the source of " + name;
    return false;
  }
  MapFileData d;
  try {
    d = ParseMapSource(source, name + ".toml");
  } catch (const MapSourceError& err) {
    e.message = std::string("Not opened: ") + err.what();
    return false;
  }
  // The compiled map must be the source's; one out of step is rewritten on the next save.
  std::vector<uint8_t> compiled;
  MapFileData from_map;
  std::string why;
  const bool agrees =
      ReadRegularFile(RealPath(roots, OwnMapGamePath(name)), kMaxMapFileBytes, compiled) == FileReadStatus::Ok &&
      DecodeScrambled(std::move(compiled), from_map, why) && from_map == d;
  // The comparison above needs `d` before it is moved away here, and Opened clears `dirty`, so the
  // mark is set after it.
  Opened(e, std::move(d), name);
  e.message = agrees ? "Opened " + name : "Opened " + name + " (its compiled map was out of date: save to renew it)";
  e.dirty = !agrees;
  return true;
}

bool OpenMapCopy(const PathRoots& roots, EditorState& e, const std::string& game_path) {
  if (!IsSafeDataName(game_path)) {
    e.message = "Not opened: the map lies outside the data folder";
    return false;
  }
  std::vector<uint8_t> bytes;
  if (ReadRegularFile(RealPath(roots, game_path), kMaxMapFileBytes, bytes) != FileReadStatus::Ok) {
    e.message = "Cannot read " + game_path;
    return false;
  }
  MapFileData d;
  std::string why;
  if (!DecodeScrambled(std::move(bytes), d, why)) {
    e.message = "Not opened: " + why;
    return false;
  }
  // The empty name marks the map as a copy; saving goes to the own maps folder under a name the
  // player gives.
  Opened(e, std::move(d), "");
  e.message = "Opened a copy of " + game_path;
  return true;
}

std::vector<MapFinding> EditorFindings(const PathRoots& roots, const MapFileData& d) {
  MapCheckOptions o;
  o.exists = [&roots](const std::string& game_path) {
    return IsSafeDataName(game_path) && FileExists(ResolvePath(roots, game_path));
  };
  o.read_script = [&roots](const std::string& game_path, std::string& text) {
    return IsSafeDataName(game_path) &&
           ReadRegularFile(ResolvePath(roots, game_path), kMaxSourceBytes, text) == FileReadStatus::Ok;
  };
  // A later story map is entered with the bombs of the one before.
  o.carries_bombs = d.header.kind == kStoryKind;
  std::vector<MapFinding> out;
  // Trigger text problems come ahead of the checker's findings. The number in the text counts from
  // 1, like the T1, T2 labels on the arena.
  for (size_t i = 0; i < d.triggers.size(); ++i)
    for (const std::string& problem : CheckTriggerText(d.triggers[i].text))
      out.push_back({d.triggers[i].x / 48, d.triggers[i].y / 48, "trigger-text",
                     "trigger " + std::to_string(i + 1) + ", " + problem, false});
  const std::vector<MapFinding> found = CheckMap(d, o);
  out.insert(out.end(), found.begin(), found.end());
  return out;
}

// Clears the mark that Touched sets; the screen calls this once per tick at most, after all edits.
void RefreshFindings(const PathRoots& roots, EditorState& e) {
  e.findings = EditorFindings(roots, e.map);
  e.findings_stale = false;
}
