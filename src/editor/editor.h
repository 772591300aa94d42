#pragma once
// The map editor's record and the operations on it. Everything here works on
// the map's records alone, so a test drives it without a window; the screen
// (editor_screen.h) turns mouse and keys into these calls.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/sprite.h"
#include "mapsource/map_check.h"
#include "shell/paths.h"
#include "world/map_file.h"

enum class EditorTool : uint8_t { Paint = 0, Erase = 1, Rectangle = 2, Pick = 3, Zone = 4 };

// What the brush lays: a tile, an object (monster, spawner, scenery effect), a
// bonus, a breakable wall with the bonus it hides, or a pilot's start.
enum class EditorLayer : uint8_t { Tile = 0, Object = 1, Bonus = 2, Crate = 3, Start = 4 };

inline constexpr uint8_t kCrateObject = 4;       // breakable wall, sheet 1
inline constexpr uint8_t kHeapObject = 21;       // breakable wall, sheet 2
inline constexpr int kNoBonusChoice = -1;        // a crate that hides nothing
inline constexpr size_t kEditorNameLength = 24;  // own map names, without ".map"

struct EditorBrush {
  EditorLayer layer = EditorLayer::Tile;
  FileCell tile{1, 0, 0, 1, 1, 0};  // a visible, solid wall block, pattern 0
  uint8_t object = kCrateObject;
  int bonus = 0;  // a bonus choice, or kNoBonusChoice
  int start = 0;  // pilot 0..3
  friend bool operator==(const EditorBrush&, const EditorBrush&) = default;
};

// The header fields the editor sets.
enum class HeaderField : uint8_t { Title = 0, Kind = 1, TileSet = 2, Background = 3, Rain = 4, Fog = 5, Online = 6 };

// The side panel's pages.
enum class PalettePage : uint8_t { Tiles = 0, Objects = 1, Items = 2, Crates = 3, Starts = 4, Zones = 5, Map = 6 };
inline constexpr int kPalettePages = 7;
// Where typed characters go.
enum class EditorFocus : uint8_t { Arena = 0, TriggerText = 1, Name = 2, Title = 3 };

struct EditorState {
  MapFileData map;
  std::string name;  // the own map's name (file stem in the own maps folder); empty until saved or named
  std::vector<MapFileData> undo, redo;  // whole maps, without limit in a session
  EditorTool tool = EditorTool::Paint;
  EditorBrush brush;
  int cursor_column = -1, cursor_row = -1;  // the selected cell
  bool stroke = false;                      // a drag that is one step of the undo list
  int stroke_column = -1, stroke_row = -1;  // where the drag was last tick
  int anchor_column = -1, anchor_row = -1;  // where a rectangle or zone drag began
  int trigger = -1;                         // the trigger being edited
  std::string trigger_text;                 // its instructions as typed, plain new lines
  std::vector<std::string> trigger_problems;
  int typing = -1;                   // the trigger whose typing is the last undo step
  std::vector<MapFinding> findings;  // the checker's, refreshed after each change
  bool findings_stale = true;
  bool dirty = false;   // changed since the last save or open
  std::string message;  // the last save, open or refusal, for the status line

  // The screen's side of the session.
  bool started = false;  // a map is open (the first visit makes a new one)
  bool playing = false;  // a mission started from the editor: Escape comes back
  PalettePage page = PalettePage::Tiles;
  int scroll = 0;  // palette rows scrolled away
  EditorFocus focus = EditorFocus::Arena;
  std::string name_draft, title_draft;
  int open_choice = 0;    // the map the Open row offers
  int import_choice = 0;  // the pack the Import row offers
  bool panel_hidden = false, grid_hidden = false;
  int selected_finding = -1;
  bool left_was_down = false, right_was_down = false;
  SpriteImage tiles, background;  // the header's pictures, as last loaded
  std::string tiles_loaded, background_loaded;
};

// A fresh training arena, empty, on the sand tile set.
MapFileData EmptyEditorMap();
void NewEditorMap(EditorState& e);

// Remembers the map for undo; every change starts here.
void BeginChange(EditorState& e);
bool Undo(EditorState& e);
bool Redo(EditorState& e);

// The brush on one cell (no undo step of its own: a stroke or a rectangle takes one).
void PaintCell(EditorState& e, int column, int row);
// Takes away what the brush's layer holds on the cell.
void EraseCell(EditorState& e, int column, int row);
// One undo step each.
void Paint(EditorState& e, int column, int row);
void Erase(EditorState& e, int column, int row);
void PaintRectangle(EditorState& e, int c0, int r0, int c1, int r1);
// The brush takes what lies on the cell (the top-most thing: start, object, bonus, tile).
void Pick(EditorState& e, int column, int row);

// A new trigger zone over the cells (corners in any order); returns its index and selects it.
int AddTrigger(EditorState& e, int c0, int r0, int c1, int r1);
void RemoveTrigger(EditorState& e, int index);
void SelectTrigger(EditorState& e, int index);
// The trigger under the cell (the last one drawn), or -1.
int TriggerAt(const MapFileData& d, int column, int row);
// The selected trigger's text as typed: checked at once; the map keeps it while it fits.
void SetTriggerText(EditorState& e, const std::string& text);

// Header edits; false with `e.message` when the value is refused.
bool SetHeader(EditorState& e, HeaderField field, const std::string& value);

// A name the own maps folder takes: 1..24 letters, digits, '_' or '-'.
bool IsOwnMapName(const std::string& name);
// "data\maps\own\NAME.map" (or ".toml"): where own maps live in the data folder.
std::string OwnMapGamePath(const std::string& name, const char* extension = ".map");
// The own maps, sorted by name.
std::vector<std::string> ListOwnMaps(const PathRoots& roots);

// The map's source and its compiled bytes (scrambled, as the game reads them),
// both through the map source reader: the bytes are what mapc makes of the
// source. False with `why` when the reader refuses the source.
bool CompileEditorMap(const MapFileData& d, std::string& source, std::vector<uint8_t>& bytes, std::string& why);

// Writes NAME.toml and NAME.map into the own maps folder, each whole.
bool SaveEditorMap(const PathRoots& roots, EditorState& e, const std::string& name);
// Reads an own map (its source; the compiled map must agree with it).
bool OpenOwnMap(const PathRoots& roots, EditorState& e, const std::string& name);
// Opens any map of the data folder by its game path as a copy (unnamed until saved).
bool OpenMapCopy(const PathRoots& roots, EditorState& e, const std::string& game_path);

// The checker's findings for the map, and the trigger texts' problems.
std::vector<MapFinding> EditorFindings(const PathRoots& roots, const MapFileData& d);
void RefreshFindings(const PathRoots& roots, EditorState& e);
