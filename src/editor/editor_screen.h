#pragma once
// The editor's screen: the arena at full size under a side panel (palette,
// trigger text, header, the checker's findings), driven by mouse and keys.
#include <string>
#include <vector>

#include "editor/editor.h"

struct Game;

// One thing the palette offers: the brush it sets.
struct PaletteEntry {
  EditorBrush brush;
  std::string label;
};
std::vector<PaletteEntry> PaletteEntries(PalettePage page);

// The editor's own keys (not among the players' bindings); the help line names
// them from this table.
enum class EditorKey : uint8_t { Paint, Erase, Rectangle, Pick, Zone, Undo, Redo, Save, Play, Panel, Grid, Count };
struct EditorKeyRow {
  EditorKey key;
  int scan;
  bool ctrl;
  const char* what;
};
const std::vector<EditorKeyRow>& EditorKeys();
// "B paint  E erase ...": the help line.
std::string EditorKeyHelp();

// The cell under a screen point of the arena, false outside it.
bool ArenaCellAt(int x, int y, int& column, int& row);

// The main menu's "Editor": the session goes on where it was left (a new map the first time).
void EnterEditor(Game& g);
void EditorTick(Game& g);
void DrawEditor(Game& g);
// A typed character, for the text boxes.
void EditorKeyPress(Game& g, char c);
// A mission started from the editor: Escape goes back to it. True when it did.
bool EditorEscapeFromMission(Game& g);
// Where the map being played from the editor is written.
inline constexpr const char* kEditorPlayArena = "own_play/current";
