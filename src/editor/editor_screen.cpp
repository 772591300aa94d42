/*
 * Turns mouse and keys into calls on the editor's operations and draws the result. Each tick
 * EditorTick handles keys first, then the panel or the arena under the pointer, then the release
 * of a drag, and last refreshes the checker's findings if something changed. Typed characters come
 * in separately through EditorKeyPress and go to the box that has the focus. Drawing and clicking
 * take their rectangles and palette lists from the same helpers, so what is shown is what a click
 * hits. The session lives in g.editor and survives leaving the screen for a test mission.
 */
#include "editor/editor_screen.h"

#include <algorithm>
#include <filesystem>

#include "editor/map_pack.h"
#include "engine/scancodes.h"
#include "frontend/main_menu.h"
#include "frontend/screen_requests.h"
#include "game/game.h"
#include "mapsource/kind_names.h"
#include "mapsource/map_source.h"
#include "monsters/game_classes.h"
#include "resources/image_loading.h"
#include "shell/palette.h"
#include "versus/versus_rules.h"
#include "world/map_fields.h"

namespace {

constexpr int kFont = 6;
// Cell (0,0) starts off the screen, at (-8,-12), so 40 x 36 pixels of it can be seen.
constexpr int kArenaLeft = -8, kArenaTop = -12;  // the arena as a mission shows it
constexpr Rect kPanel{604, 0, 800, 600};
constexpr int kTabTop = 22, kTabHeight = 18, kTabWidth = 48;
// Twenty slots of 48 pixels fill 66 to 306; the hovered entry's name goes at 306 and the findings
// start at 332.
constexpr int kEntriesTop = 66, kEntrySize = 48, kEntryColumns = 4, kEntryRows = 5;
constexpr Rect kTextBox{608, 90, 796, 270};
// Lines begin 16 pixels below the heading: 348 + 15 * 14 = 558, just above the status line's 562.
constexpr int kFindingsTop = 332, kFindingLine = 14, kFindingLines = 15;
// Fourteen rows end at 70 + 14 * 18 = 322. A fifteenth would run into the findings heading at 332.
constexpr int kHeaderRowTop = 70, kHeaderRow = 18;
constexpr int kStatusTop = 562;
// Named because both the key table and the typing exception in Keys need it.
constexpr int kPlayScan = 63;  // F5

constexpr Colour kWhite = 0xffffffff;
constexpr Colour kRed = 0xff3030ff;
constexpr Colour kYellow = 0xff30e0ff;
constexpr Colour kGreen = 0xff60ff60;
constexpr Colour kGridLine = 0x40ffffff;

constexpr const char* kPageNames[kPalettePages] = {"Tiles", "Objects", "Items", "Crates", "Starts", "Zones", "Map"};
constexpr const char* kTileSets[] = {"tiles_sand.tga", "tiles_rock.tga", "tiles_base.tga", "tiles_ice.tga"};
constexpr const char* kBackgrounds[] = {"bg_sand.jpg", "bg_rock.jpg", "bg_base.jpg", "bg_ice.jpg"};

// Object codes that are no monster: survival spawners and effects.
struct OtherObject {
  uint8_t code;
  const char* label;
};
constexpr OtherObject kOtherObjects[] = {
    {18, "spawner"},   {25, "brood spawner"}, {27, "heavy spawner"},
    {20, "effect 52"}, {22, "effect 54"},     {23, "effect 55"},
};

// Words of `text` in lines of at most `width` characters; a longer word is cut.
std::vector<std::string> Wrap(const std::string& text, size_t width) {
  std::vector<std::string> lines;
  std::string line;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find_first_of(" _", at);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.size() + 1 + word.size() <= width) {
      line += " " + word;
      continue;
    }
    if (!line.empty()) lines.push_back(line);
    // Only full pieces are pushed; the rest of the word starts the next line, so a following short
    // word can still join it.
    for (; word.size() > width; word = word.substr(width)) lines.push_back(word.substr(0, width));
    line = word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

bool Hover(const Game& g, const Rect& r) { return PointInRect({g.state.mouse_x, g.state.mouse_y}, r); }

std::string ItemName(int choice) {
  // kNoBonusChoice is -1 and so reads as "nothing".
  if (choice < 0 || choice >= kBonusChoices) return "nothing";
  return kBonusChoiceNames[static_cast<size_t>(choice)];
}

// Every bonus choice that lays something.
std::vector<int> Items() {
  std::vector<int> out;
  // The numbers kept are positions in the full choice table, not in the returned list, so they can
  // go straight into a brush.
  for (int i = 0; i < kBonusChoices; ++i)
    if (*kBonusChoiceNames[static_cast<size_t>(i)] != 0) out.push_back(i);
  return out;
}

// The monster table is asked first, then the other objects, then the two crate sheets. A code none
// of them knows still gets a label with its number, so an opened map with odd codes can be shown.
// A monster with a second map code gets a suffix that tells the two apart.
std::string ObjectLabel(uint8_t code) {
  if (const MonsterKindInfo* k = MonsterKindOfMapCode(code)) {
    std::string name = KindName(k->kind);
    if (k->map_code_bold != 0) name += code == k->map_code_bold ? " (bold)" : " (cautious)";
    return name;
  }
  for (const OtherObject& o : kOtherObjects)
    if (o.code == code) return o.label;
  if (code == kCrateObject) return "crate";
  if (code == kHeapObject) return "heap";
  return "object " + std::to_string(code);
}

// Four tabs fit in a row, so seven pages take two rows. Page 5 is row 1, column 1: left 604 + 2 +
// 48 = 654, top 22 + 20 = 42.
Rect TabRect(int page) {
  const int row = page / 4, col = page % 4;
  const int left = kPanel.left + 2 + col * kTabWidth, top = kTabTop + row * (kTabHeight + 2);
  return {left, top, left + kTabWidth - 2, top + kTabHeight};
}

// The slot counts from the first visible entry, not from the start of the list. Slot 6 is column
// 2, row 1: left 702, top 114, with a box of 44 x 44 and 4 pixels between boxes.
Rect EntryRect(int slot) {
  const int left = kPanel.left + 2 + (slot % kEntryColumns) * kEntrySize;
  const int top = kEntriesTop + (slot / kEntryColumns) * kEntrySize;
  return {left, top, left + kEntrySize - 4, top + kEntrySize - 4};
}

// Cell (2,1) starts at 88, 36. ArenaCellAt does the reverse, so the two must keep the same origin
// and cell size.
Rect CellRect(int column, int row) {
  const int left = kArenaLeft + 48 * column, top = kArenaTop + 48 * row;
  return {left, top, left + 48, top + 48};
}

Rect HeaderRow(int i) {
  const int top = kHeaderRowTop + i * kHeaderRow;
  return {kPanel.left + 4, top, kPanel.right - 4, top + kHeaderRow - 2};
}

// The header page's rows, top to bottom.
enum class HeaderRowKind : uint8_t {
  Name,
  Title,
  Kind,
  TileSet,
  Background,
  Rain,
  Fog,
  Online,
  Save,
  Open,
  New,
  Play,
  Export,
  Import
};
// Position on the page follows this order. Drawing and clicking both index this table, so a row
// can be moved here alone.
constexpr HeaderRowKind kHeaderRows[] = {
    HeaderRowKind::Name, HeaderRowKind::Title, HeaderRowKind::Kind,   HeaderRowKind::TileSet, HeaderRowKind::Background,
    HeaderRowKind::Rain, HeaderRowKind::Fog,   HeaderRowKind::Online, HeaderRowKind::Save,    HeaderRowKind::Open,
    HeaderRowKind::New,  HeaderRowKind::Play,  HeaderRowKind::Export, HeaderRowKind::Import};

// Maps the player may open: own ones, then the shipped ones by folder.
std::vector<std::string> OpenableMaps(Game& g) {
  std::vector<std::string> out;
  // The "own:" mark tells OpenChosen to read the map by name from its source; the other entries
  // are game paths that are opened as copies.
  for (const std::string& name : ListOwnMaps(g.roots)) out.push_back("own:" + name);
  for (const char* folder : {"single", "training", "survival", "versus"}) {
    std::error_code ec;
    std::vector<std::string> names;
    // A folder that is missing adds nothing, because the error code form does not throw when it
    // cannot be opened. Names are sorted per folder since the directory order is not defined.
    for (const auto& entry : std::filesystem::directory_iterator(g.Path(std::string("data\\maps\\") + folder), ec)) {
      const std::string file = entry.path().filename().string();
      if (file.size() > 4 && file.substr(file.size() - 4) == ".map") names.push_back(file);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) out.push_back(std::string("data\\maps\\") + folder + "\\" + n);
  }
  return out;
}

// Runs on every draw but loads only when the header names another picture than the one last tried,
// which also covers Undo and newly opened maps. The old sprite is freed before the new one is
// loaded into the same place.
void LoadPictures(Game& g) {
  EditorState& e = g.editor;
  std::string error;
  if (e.tiles_loaded != e.map.header.tile_set) {
    g.device.FreeSprite(e.tiles);
    // The name may come from an opened map file, so it is checked before it becomes part of a
    // path. A refused name leaves the sprite freed and nothing loaded.
    if (IsSafeDataName(e.map.header.tile_set))
      LoadPictureFile(g.device, e.tiles, g.Path("data\\textures\\" + e.map.header.tile_set), 48, 48, 512, 512, 5, 0,
                      error);
    // Noted even when loading failed, so a missing picture is not tried again on each frame.
    e.tiles_loaded = e.map.header.tile_set;
  }
  if (e.background_loaded != e.map.header.background) {
    g.device.FreeSprite(e.background);
    if (IsSafeDataName(e.map.header.background))
      LoadPictureFile(g.device, e.background, g.Path("data\\textures\\" + e.map.header.background), 800, 600, 1024,
                      1024, 5, 0, error);
    e.background_loaded = e.map.header.background;
  }
}

bool CtrlHeld(const Game& g) { return g.input.IsKeyDown(scan::kLeftCtrl) || g.input.IsKeyDown(scan::kRightCtrl); }

// Compiles a copy of the map as it stands, saved or not, and writes it to the arena file kept for
// playing from the editor. The own map's files, name and unsaved mark are not touched.
void PlayFromEditor(Game& g) {
  EditorState& e = g.editor;
  MapFileData play = e.map;
  // Any map plays as Training; a versus arena as a round with bots.
  if (play.header.kind != kVersusMapKind) play.header.kind = 2;
  std::string source, why;
  std::vector<uint8_t> bytes;
  if (!CompileEditorMap(play, source, bytes, why)) {
    e.message = "Cannot play: " + why;
    return;
  }
  const std::string game_path = VersusArenaPath(kEditorPlayArena);
  const std::string real = g.Path(game_path);
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(real).parent_path(), ec);
  if (!WriteWholeFile(real, std::string(bytes.begin(), bytes.end()))) {
    e.message = "Cannot play: the map cannot be written";
    return;
  }
  // Tells EditorEscapeFromMission that Escape leads back here. It is taken back if the match is
  // refused, or Escape in a later mission would still come to the editor.
  e.playing = true;
  if (play.header.kind == kVersusMapKind) {
    VersusSetup setup = DefaultVersusSetup();
    setup.arena = kEditorPlayArena;
    if (StartVersusMatch(g, setup, why)) return;
    e.playing = false;
    e.message = "Cannot play: " + why;
    return;
  }
  // Maps other than versus start as a mission from the same written file; the screen changes
  // through the requested transition, not here.
  g.state.map_file = game_path;
  RequestTransition(g, TransitionTarget::ToMission);
}

void Save(Game& g) {
  EditorState& e = g.editor;
  // Saves under the name typed on the Map page, not the name the map was opened with, so changing
  // the draft saves under a new name. A refusal is told in e.message; the lists are refreshed
  // either way.
  SaveEditorMap(g.roots, e, e.name_draft);
  if (g.select_map) g.select_map->RefreshLists(g);
}

void OpenChosen(Game& g) {
  EditorState& e = g.editor;
  const std::vector<std::string> maps = OpenableMaps(g);
  if (maps.empty()) return;
  // The counter only grows and the list can shrink between clicks, so it is wrapped at each use:
  // choice 7 among 5 maps is entry 2.
  const std::string& m = maps[static_cast<size_t>(e.open_choice) % maps.size()];
  const bool ok = m.starts_with("own:") ? OpenOwnMap(g.roots, e, m.substr(4)) : OpenMapCopy(g.roots, e, m);
  // A copy has an empty name, so the draft is emptied and the player must type one before saving.
  // After a failure both the map and the draft stay.
  if (ok) e.name_draft = e.name;
}

void ClickHeaderRow(Game& g, HeaderRowKind row, bool right) {
  EditorState& e = g.editor;
  const MapHeader& h = e.map.header;
  // Finds the current value and steps one on, or one back with the right button, where adding n -
  // 1 avoids a negative remainder: from 0 of 4 it goes to 3. A value not in the list counts as
  // entry 0.
  auto cycle = [&](auto& list, const std::string& now) {
    const int n = static_cast<int>(std::size(list));
    int at = 0;
    for (int i = 0; i < n; ++i)
      if (now == list[i]) at = i;
    return std::string(list[(at + (right ? n - 1 : 1)) % n]);
  };
  switch (row) {
    case HeaderRowKind::Name: e.focus = EditorFocus::Name; break;
    case HeaderRowKind::Title: e.focus = EditorFocus::Title; break;
    case HeaderRowKind::Kind: {
      const int n = static_cast<int>(kMapKindNames.size());
      // Goes through SetHeader so that the starts move between the list and the object codes when
      // versus is entered or left.
      SetHeader(e, HeaderField::Kind, kMapKindNames[static_cast<size_t>((h.kind + (right ? n - 1 : 1)) % n)]);
      break;
    }
    case HeaderRowKind::TileSet: SetHeader(e, HeaderField::TileSet, cycle(kTileSets, h.tile_set)); break;
    case HeaderRowKind::Background: SetHeader(e, HeaderField::Background, cycle(kBackgrounds, h.background)); break;
    case HeaderRowKind::Rain: SetHeader(e, HeaderField::Rain, h.rain_allowed ? "0" : "1"); break;
    case HeaderRowKind::Fog: SetHeader(e, HeaderField::Fog, h.fog_allowed ? "0" : "1"); break;
    case HeaderRowKind::Online: SetHeader(e, HeaderField::Online, e.map.devel.online_allowed() ? "0" : "1"); break;
    case HeaderRowKind::Save: Save(g); break;
    case HeaderRowKind::Open:
      // The right button, or a click on the last stretch of the row past x = 760 where the ">"
      // invites it, steps to the next map; elsewhere the map is opened.
      if (right || g.state.mouse_x > kPanel.right - 40) {
        ++e.open_choice;
      } else {
        OpenChosen(g);
      }
      break;
    case HeaderRowKind::New:
      NewEditorMap(e);
      // The old name would otherwise stay in the draft, and saving the new map would write over
      // the old one.
      e.name_draft.clear();
      break;
    case HeaderRowKind::Play: PlayFromEditor(g); break;
    case HeaderRowKind::Export: {
      std::string where, why;
      // ExportPack gets only the map's name, not the map in the editor, so changes not yet saved
      // could not reach the pack.
      if (e.name.empty() || e.dirty)
        e.message = "Save the map before you export it";
      else if (ExportPack(g.roots, e.name, g.state.profile_name, where, why))
        e.message = "Exported to " + where;
      else
        e.message = "Not exported: " + why;
      break;
    }
    case HeaderRowKind::Import: {
      // The list is read again at the click, so a pack added while the editor is open can be
      // chosen. As with Open, the counter is wrapped by the list's length.
      const std::vector<std::string> packs = ListPacks(g.roots);
      if (right || g.state.mouse_x > kPanel.right - 40) {
        ++e.import_choice;
      } else if (!packs.empty()) {
        std::string name, why;
        if (ImportPack(g.roots, packs[static_cast<size_t>(e.import_choice) % packs.size()], name, why)) {
          e.message = "Imported " + name + " into My maps";
          // An import adds to the own maps but does not open the map; the one being edited stays,
          // and the map selection list is told.
          if (g.select_map) g.select_map->RefreshLists(g);
        } else {
          e.message = "Refused: " + why;
        }
      }
      break;
    }
  }
}

std::string HeaderRowText(Game& g, HeaderRowKind row) {
  const EditorState& e = g.editor;
  const MapHeader& h = e.map.header;
  auto onoff = [](int v) { return v ? std::string("on") : std::string("off"); };
  switch (row) {
    case HeaderRowKind::Name: return "Name: " + e.name_draft + (e.focus == EditorFocus::Name ? "_" : "");
    case HeaderRowKind::Title: return "Title: " + h.title + (e.focus == EditorFocus::Title ? "_" : "");
    // A kind above 4 shows as entry 4 instead of reading past the names.
    case HeaderRowKind::Kind: return std::string("Kind: ") + kMapKindNames[std::min<size_t>(h.kind, 4)];
    case HeaderRowKind::TileSet: return "Tile set: " + h.tile_set;
    case HeaderRowKind::Background: return "Background: " + h.background;
    case HeaderRowKind::Rain: return "Rain: " + onoff(h.rain_allowed);
    case HeaderRowKind::Fog: return "Fog: " + onoff(h.fog_allowed);
    case HeaderRowKind::Online: return "Online scores: " + onoff(e.map.devel.online_allowed());
    case HeaderRowKind::Save: return "[ Save ]";
    case HeaderRowKind::Open: {
      // Read from disk each time the row is drawn, so the row follows saves and imports at once.
      // OpenChosen wraps the same counter over the same list, which keeps the name shown and the
      // map opened together.
      const std::vector<std::string> maps = OpenableMaps(g);
      if (maps.empty()) return "[ Open ] -";
      std::string m = maps[static_cast<size_t>(e.open_choice) % maps.size()];
      // A game path starts with "data\maps\", 10 characters, so the search from there finds the
      // backslash after the folder and leaves just the file name: "data\maps\versus\a.map" shows
      // as "a.map".
      if (m.starts_with("own:"))
        m = "My maps: " + m.substr(4);
      else
        m = m.substr(m.find('\\', 10) + 1);
      return "[ Open ] " + m + "  >";
    }
    case HeaderRowKind::New: return "[ New map ]";
    case HeaderRowKind::Play: return "[ Play ]";
    case HeaderRowKind::Export: return "[ Export pack ]";
    case HeaderRowKind::Import: {
      const std::vector<std::string> packs = ListPacks(g.roots);
      if (packs.empty()) return "[ Import ] no packs";
      const std::string p = packs[static_cast<size_t>(e.import_choice) % packs.size()];
      // A name without a slash is shown whole, since npos + 1 wraps round to 0.
      return "[ Import ] " + p.substr(p.find_last_of('/') + 1) + "  >";
    }
  }
  return {};
}

// Called on every tick with the pointer over the arena, even with no button down. The pressed
// flags are true for one tick and start things; the held flags stay true and carry a drag on.
void ApplyTool(Game& g, int column, int row, bool left_pressed, bool right_pressed, bool left_held, bool right_held) {
  EditorState& e = g.editor;
  // The Zones page takes over the mouse whatever tool is chosen, so the brush cannot paint while
  // triggers are edited.
  if (e.page == PalettePage::Zones || e.tool == EditorTool::Zone) {
    if (left_pressed) {
      const int at = TriggerAt(e.map, column, row);
      // A click on a zone selects it for typing. Ctrl skips that, which is how a new zone can be
      // started on top of an old one. The anchor only marks the corner; ReleaseTool makes the
      // zone.
      if (at >= 0 && !CtrlHeld(g)) {
        SelectTrigger(e, at);
        e.focus = EditorFocus::TriggerText;
        e.page = PalettePage::Zones;
      } else {
        e.anchor_column = column;
        e.anchor_row = row;
      }
    }
    if (right_pressed) RemoveTrigger(e, TriggerAt(e.map, column, row));
    e.cursor_column = column;
    e.cursor_row = row;
    return;
  }
  switch (e.tool) {
    case EditorTool::Paint:
    case EditorTool::Erase: {
      // Either the Erase tool with the left button or the Paint tool with the right one. With both
      // buttons held on the Paint tool, erasing wins.
      const bool erase = e.tool == EditorTool::Erase ? left_held : right_held;
      const bool paint = e.tool == EditorTool::Paint && left_held;
      // Returns before the cursor is moved, so with these tools the selected cell stays put while
      // the pointer merely passes over.
      if (!erase && !paint) return;
      // One undo step for the whole drag. EditorTick clears `stroke` when both buttons are up, and
      // the next press then begins a new step.
      if (!e.stroke) {
        BeginChange(e);
        e.stroke = true;
        e.stroke_column = column;
        e.stroke_row = row;
      }
      // The pointer jumps between ticks: every cell on the way takes the brush.
      const int steps = std::max(std::abs(column - e.stroke_column), std::abs(row - e.stroke_row));
      // Steps count the longer axis, so no cell is skipped along it. From (2,3) to (6,5) there are
      // 4 steps through (3,3), (4,4), (5,4) and (6,5); i = 0 paints the last tick's cell again,
      // which changes nothing.
      for (int i = 0; i <= steps; ++i) {
        // With the pointer still, steps is 0 and the loop runs once; the test avoids a division by
        // zero.
        const int c = e.stroke_column + (steps == 0 ? 0 : (column - e.stroke_column) * i / steps);
        const int r = e.stroke_row + (steps == 0 ? 0 : (row - e.stroke_row) * i / steps);
        if (erase)
          EraseCell(e, c, r);
        else
          PaintCell(e, c, r);
      }
      e.stroke_column = column;
      e.stroke_row = row;
      break;
    }
    case EditorTool::Rectangle:
      // The left button only marks a corner; the cells are painted in ReleaseTool, so the drag can
      // still be given up outside the arena.
      if (left_pressed) {
        e.anchor_column = column;
        e.anchor_row = row;
      }
      // The right button erases the cell under the pointer on each tick, all within one undo step.
      if (right_held) {
        if (!e.stroke) {
          BeginChange(e);
          e.stroke = true;
        }
        EraseCell(e, column, row);
      }
      break;
    case EditorTool::Pick:
      if (left_pressed) Pick(g.editor, column, row);
      break;
    case EditorTool::Zone: break;
  }
  // Here the cursor follows the pointer, and DrawArena uses it as the moving corner of the
  // rectangle being dragged.
  e.cursor_column = column;
  e.cursor_row = row;
}

// The end of a drag: a rectangle or a zone lands.
void ReleaseTool(Game& g, int column, int row) {
  EditorState& e = g.editor;
  // No anchor means no rectangle or zone was begun, as after a paint stroke or a click that
  // selected a trigger.
  if (e.anchor_column < 0) return;
  const int c0 = e.anchor_column, r0 = e.anchor_row;
  // Cleared before the release point is looked at, so letting go off the arena, passed in as
  // column -1, cancels the drag.
  e.anchor_column = e.anchor_row = -1;
  if (column < 0) return;
  if (e.page == PalettePage::Zones || e.tool == EditorTool::Zone) {
    AddTrigger(e, c0, r0, column, row);
    // A new zone is selected by AddTrigger, so its instructions can be typed at once.
    e.focus = EditorFocus::TriggerText;
    e.page = PalettePage::Zones;
  } else if (e.tool == EditorTool::Rectangle) {
    PaintRectangle(e, c0, r0, column, row);
  }
}

// Tries the tabs first, then the open page, then the findings, and the brush choice returns as
// soon as it has a hit.
void PanelClick(Game& g, bool right) {
  EditorState& e = g.editor;
  for (int p = 0; p < kPalettePages; ++p)
    if (Hover(g, TabRect(p))) {
      e.page = static_cast<PalettePage>(p);
      // The scroll belongs to the page being left and might lie past the end of a shorter list.
      e.scroll = 0;
      return;
    }
  if (e.page == PalettePage::Map) {
    for (size_t i = 0; i < std::size(kHeaderRows); ++i)
      if (Hover(g, HeaderRow(static_cast<int>(i)))) ClickHeaderRow(g, kHeaderRows[i], right);
    return;
  }
  if (e.page == PalettePage::Zones) {
    // Without a selected trigger the box has nothing to write to, so it does not take the focus.
    if (Hover(g, kTextBox) && e.trigger >= 0) e.focus = EditorFocus::TriggerText;
  } else {
    const std::vector<PaletteEntry> entries = PaletteEntries(e.page);
    for (int slot = 0; slot < kEntryColumns * kEntryRows; ++slot) {
      // Scrolling moves by whole rows of four: scrolled 2 rows, slot 5 is entry 13. DrawPanel must
      // count the same way.
      const size_t i = static_cast<size_t>(e.scroll * kEntryColumns + slot);
      if (i < entries.size() && Hover(g, EntryRect(slot))) {
        e.brush = entries[i].brush;
        // Pick and Zone make no use of a chosen brush, so the tool goes back to Paint. Erase and
        // Rectangle stay, since both work with the brush.
        if (e.tool == EditorTool::Pick || e.tool == EditorTool::Zone) e.tool = EditorTool::Paint;
        return;
      }
    }
  }
  for (int i = 0; i < kFindingLines; ++i) {
    // The same 16 pixel offset and line height as the text in DrawPanel; if one changes, so must
    // the other.
    const Rect line{kPanel.left + 4, kFindingsTop + 16 + i * kFindingLine, kPanel.right - 4,
                    kFindingsTop + 16 + (i + 1) * kFindingLine};
    if (static_cast<size_t>(i) < e.findings.size() && Hover(g, line)) {
      const MapFinding& f = e.findings[static_cast<size_t>(i)];
      e.selected_finding = i;
      e.message = f.what;  // the whole text, on the status line
      // Findings about the map as a whole have a negative column; the selected cell then stays
      // where it was.
      if (f.column >= 0) {
        e.cursor_column = f.column;
        e.cursor_row = f.row;
      }
    }
  }
}

void Keys(Game& g) {
  EditorState& e = g.editor;
  InputReader& in = g.input;
  // Taken once at the start and kept although the focus may change below. Tab closes a text box
  // and is also the panel's key; because `typing` is still true, the same press does not hide the
  // panel too.
  const bool typing = e.focus != EditorFocus::Arena;
  if (typing) {
    std::string* text = e.focus == EditorFocus::TriggerText ? &e.trigger_text
                        : e.focus == EditorFocus::Name      ? &e.name_draft
                                                            : &e.title_draft;
    bool changed = false;
    // Backspace and Enter are handled here as keys. EditorKeyPress drops characters below 32, so
    // they are not taken twice.
    if (in.WasKeyPressed(scan::kBackspace) && !text->empty()) {
      text->pop_back();
      changed = true;
    }
    if (in.WasKeyPressed(scan::kEnter)) {
      // In trigger text Enter starts a new line; in the one-line boxes it ends the typing.
      if (e.focus == EditorFocus::TriggerText) {
        *text += '\n';
        changed = true;
      } else {
        e.focus = EditorFocus::Arena;
      }
    }
    if (in.WasKeyPressed(scan::kEscape) || in.WasKeyPressed(scan::kTab)) e.focus = EditorFocus::Arena;
    // The draft was altered directly through `text`, so it is handed back to be checked and stored
    // in the map. The name draft needs nothing here, since it is read when saving.
    if (changed && text == &e.trigger_text) SetTriggerText(e, e.trigger_text);
    if (changed && text == &e.title_draft) SetHeader(e, HeaderField::Title, e.title_draft);
  } else if (in.WasKeyPressed(scan::kEscape)) {
    // Escape leaves the editor only when no box has the focus. The map and its undo list stay in
    // g.editor for the next visit.
    e.stroke = false;
    RequestTransition(g, TransitionTarget::ToMainMenu);
    return;
  }
  const bool ctrl = CtrlHeld(g);
  for (const EditorKeyRow& k : EditorKeys()) {
    // Ctrl must match exactly: Z alone does not undo, and Ctrl+B does not choose the Paint tool.
    if (!in.WasKeyPressed(k.scan) || k.ctrl != ctrl) continue;
    // While a text box has the keys, only the keys that type nothing act.
    if (typing && !k.ctrl && k.scan != kPlayScan) continue;
    switch (k.key) {
      case EditorKey::Paint: e.tool = EditorTool::Paint; break;
      case EditorKey::Erase: e.tool = EditorTool::Erase; break;
      case EditorKey::Rectangle: e.tool = EditorTool::Rectangle; break;
      case EditorKey::Pick: e.tool = EditorTool::Pick; break;
      case EditorKey::Zone:
        e.tool = EditorTool::Zone;
        e.page = PalettePage::Zones;
        break;
      case EditorKey::Undo: Undo(e); break;
      case EditorKey::Redo: Redo(e); break;
      case EditorKey::Save: Save(g); break;
      case EditorKey::Play: PlayFromEditor(g); break;
      case EditorKey::Panel: e.panel_hidden = !e.panel_hidden; break;
      case EditorKey::Grid: e.grid_hidden = !e.grid_hidden; break;
      case EditorKey::Count: break;
    }
  }
}

// Boxes are 44 pixels wide, so 48 pixel tiles are drawn at 40/48 to leave a margin of 2. Pictures
// not loaded are skipped and the words still show.
void DrawEntry(Game& g, const PaletteEntry& entry, const Rect& r, bool chosen) {
  EngineDevice& d = g.device;
  const EditorState& e = g.editor;
  d.DrawBox(r, 0xff202020, chosen ? kYellow : 0xff505050, 4);
  const EditorBrush& b = entry.brush;
  const float x = static_cast<float>(r.left), y = static_cast<float>(r.top);
  switch (b.layer) {
    case EditorLayer::Tile:
      if (b.tile.has_tile && e.tiles.loaded)
        d.DrawSpriteScaledColored(e.tiles, x + 2, y + 2, b.tile.pattern, 40.0f / 48.0f,
                                  b.tile.visible ? kWhite : 0x60ffffff, 4);
      if (!b.tile.solid) d.TextOut(kFont, "floor", x + 3, y + 28, kGreen, 0);
      if (!b.tile.has_tile) d.TextOut(kFont, "solid", x + 3, y + 14, kWhite, 0);
      break;
    case EditorLayer::Crate: {
      const SpriteImage& sheet = b.object == kHeapObject ? g.images.wall_02 : g.images.wall_01;
      if (sheet.loaded) d.DrawSpriteScaled(sheet, x + 2, y + 2, 0, 40.0f / 48.0f, 4);
      d.TextOutOutlined(kFont, entry.label.substr(0, 7), x + 2, y + 28, kWhite, 0);
      break;
    }
    default: {
      // A word a line, as much of it as the box holds; the whole name shows under the palette.
      const std::vector<std::string> words = Wrap(entry.label, 6);
      // Centres up to three lines of 14 pixels round the box's middle at 22: one word starts at y
      // + 15, three start at y + 1.
      float ty = y + 22 - 7 * static_cast<float>(std::min<size_t>(words.size(), 3));
      for (size_t i = 0; i < words.size() && i < 3; ++i, ty += 14) d.TextOut(kFont, words[i], x + 3, ty, kWhite, 0);
      break;
    }
  }
}

// What a cell holds, drawn over its tile.
void DrawCellThings(Game& g, int c, int r) {
  EngineDevice& d = g.device;
  const MapFileData& m = g.editor.map;
  const FileCell& f = m.cell(c, r);
  const Rect cell = CellRect(c, r);
  const float x = static_cast<float>(cell.left), y = static_cast<float>(cell.top);
  if (f.has_tile && f.visible && g.editor.tiles.loaded) d.DrawSprite(g.editor.tiles, x, y, f.pattern, 4);
  if (f.has_tile && !f.visible) d.DrawBox(cell, 0x30ffffff, 0x80ffffff, 4);
  if (!f.has_tile && f.solid) d.FillRect(cell, 0x80000000, 4);
  const uint8_t o = f.object_code;
  if (o == kCrateObject || o == kHeapObject) {
    const SpriteImage& sheet = o == kHeapObject ? g.images.wall_02 : g.images.wall_01;
    // Without the wall picture a plain box stands in, so the crate can still be seen and erased.
    if (sheet.loaded)
      d.DrawSprite(sheet, x, y, 0, 4);
    else
      d.DrawBox({cell.left + 4, cell.top + 4, cell.right - 4, cell.bottom - 4}, 0xff2060a0, 0xff103050, 4);
  } else if (o == 1 || o == 2) {
    d.DrawCircle(x + 24, y + 24, 16, 0xc0ff8040, 4);
    d.TextOutAligned(kFont, "P" + std::to_string(o), cell, 3, 3, kWhite, 0);
  } else if (o != 0) {
    d.DrawCircle(x + 24, y + 24, 18, 0xc02020c0, 4);
    // An object without a symbol is marked with "?" so that it does not vanish from the view.
    const char sym = ObjectSymbol(o);
    d.TextOutAligned(kFont, std::string(1, sym ? sym : '?'), cell, 3, 3, kWhite, 0);
  }
  const BonusPermission& b = m.bonus_at(c, r);
  // Stops at the first allowed choice, the same one ChoiceOf would pick, so one label shows even
  // if the cell allows several.
  for (int i = 0; i < kBonusChoices; ++i)
    if (b.allowed[static_cast<size_t>(i)] && b.lay) {
      d.DrawBox({cell.left + 26, cell.top + 28, cell.right - 2, cell.bottom - 2}, 0xc000a0ff, kWhite, 4);
      d.TextOut(kFont, ItemName(i).substr(0, 3), x + 27, y + 30, 0xff000000, 0);
      break;
    }
}

// Later layers cover earlier ones: background, cells, versus starts, grid, zones, findings, the
// drag's box and last the selected cell.
void DrawArena(Game& g) {
  EngineDevice& d = g.device;
  const EditorState& e = g.editor;
  if (e.background.loaded)
    d.DrawSprite(e.background, 0, 0, 0, 0);
  else
    d.Clear(0xff203040);
  for (int c = 0; c < kMapColumns; ++c)
    for (int r = 0; r < kMapRows; ++r) DrawCellThings(g, c, r);
  // Versus starts come from the map's list and are numbered by position; starts held as object
  // codes were drawn with their cells.
  for (size_t i = 0; i < e.map.starts.size(); ++i) {
    const Rect cell = CellRect(e.map.starts[i].column, e.map.starts[i].row);
    d.DrawCircle(static_cast<float>(cell.left + 24), static_cast<float>(cell.top + 24), 16, 0xc0ff8040, 4);
    d.TextOutAligned(kFont, "P" + std::to_string(i + 1), cell, 3, 3, kWhite, 0);
  }
  if (!e.grid_hidden) {
    // Runs to kMapColumns inclusive, because the last column needs a closing line on its far side.
    for (int c = 0; c <= kMapColumns; ++c) {
      const float x = static_cast<float>(kArenaLeft + 48 * c);
      d.DrawLine(x, 0, x, 600, kGridLine, kGridLine, 4);
    }
    for (int r = 0; r <= kMapRows; ++r) {
      const float y = static_cast<float>(kArenaTop + 48 * r);
      d.DrawLine(0, y, 800, y, kGridLine, kGridLine, 4);
    }
  }
  for (size_t i = 0; i < e.map.triggers.size(); ++i) {
    const TriggerZone& t = e.map.triggers[i];
    // Zones are stored in arena pixels, so they need only the arena's offset, not a change into
    // cells.
    const Rect z{kArenaLeft + t.x, kArenaTop + t.y, kArenaLeft + t.x + t.width, kArenaTop + t.y + t.height};
    const bool chosen = static_cast<int>(i) == e.trigger;
    d.DrawBox(z, chosen ? 0x4030e0ff : 0x2030e0ff, chosen ? kYellow : 0xa030e0ff, 4);
    d.TextOut(kFont, "T" + std::to_string(i + 1), static_cast<float>(z.left + 3), static_cast<float>(z.top + 2),
              kYellow, 0);
  }
  for (size_t i = 0; i < e.findings.size(); ++i) {
    const MapFinding& f = e.findings[i];
    // A finding for the whole map, or one that points outside it, has no cell to mark; it is still
    // listed in the panel.
    if (f.column < 0 || f.column >= kMapColumns || f.row < 0 || f.row >= kMapRows) continue;
    const Rect cell = CellRect(f.column, f.row);
    const bool chosen = static_cast<int>(i) == e.selected_finding;
    d.DrawBox(cell, chosen ? 0x600000ff : 0x300000ff, kRed, 4);
    d.TextOut(kFont, "!", static_cast<float>(cell.right - 9), static_cast<float>(cell.top + 2), kRed, 0);
  }
  if (e.anchor_column >= 0 && e.cursor_column >= 0) {
    // Takes the smaller and the larger of each coordinate, so the box is right whichever way the
    // drag goes, and covers the same cells the release will use.
    const Rect a = CellRect(std::min(e.anchor_column, e.cursor_column), std::min(e.anchor_row, e.cursor_row));
    const Rect b = CellRect(std::max(e.anchor_column, e.cursor_column), std::max(e.anchor_row, e.cursor_row));
    d.DrawBox({a.left, a.top, b.right, b.bottom}, 0x30ffffff, kWhite, 4);
  }
  if (e.cursor_column >= 0) d.DrawBox(CellRect(e.cursor_column, e.cursor_row), 0, kYellow, 4);
}

void DrawPanel(Game& g) {
  EngineDevice& d = g.device;
  const EditorState& e = g.editor;
  d.DrawBox(kPanel, 0xe0101010, 0xff588890, 4);
  const float left = static_cast<float>(kPanel.left + 6);
  // The star marks changes not yet saved.
  d.TextOut(kFont, "Editor: " + (e.name.empty() ? std::string("(not saved)") : e.name) + (e.dirty ? " *" : ""), left, 4,
            palette::kLabel, 0);
  for (int p = 0; p < kPalettePages; ++p) {
    const bool on = static_cast<int>(e.page) == p;
    d.DrawBox(TabRect(p), on ? 0xff406080 : 0xff202830, on ? kYellow : 0xff505050, 4);
    d.TextOutAligned(kFont, kPageNames[p], TabRect(p), 3, 3, kWhite, 0);
  }
  if (e.page == PalettePage::Map) {
    for (size_t i = 0; i < std::size(kHeaderRows); ++i) {
      const Rect row = HeaderRow(static_cast<int>(i));
      d.DrawBox(row, Hover(g, row) ? 0xff304050 : 0xff181818, 0xff404040, 4);
      d.TextOut(kFont, HeaderRowText(g, kHeaderRows[i]), static_cast<float>(row.left + 4),
                static_cast<float>(row.top + 1), kWhite, 0);
    }
  } else if (e.page == PalettePage::Zones) {
    d.TextOut(kFont,
              e.trigger < 0 ? std::string("Drag on the arena to draw a zone")
                            : "Trigger " + std::to_string(e.trigger + 1) + " of " +
                                  std::to_string(e.map.triggers.size()) + ": its instructions",
              left, 70, kWhite, 0);
    d.DrawBox(kTextBox, 0xff080808, e.focus == EditorFocus::TriggerText ? kYellow : 0xff505050, 4);
    float y = static_cast<float>(kTextBox.top + 3);
    std::string line;
    const std::string shown = e.trigger_text + (e.focus == EditorFocus::TriggerText ? "_" : "");
    // Goes one past the last character so that the final line, which has no line break after it,
    // is drawn as well.
    for (size_t i = 0; i <= shown.size(); ++i) {
      if (i == shown.size() || shown[i] == '\n') {
        d.TextOut(kFont, line, static_cast<float>(kTextBox.left + 4), y, kWhite, 0);
        y += 14;
        line.clear();
      } else {
        line += shown[i];
      }
    }
    y = static_cast<float>(kTextBox.bottom + 4);
    if (e.trigger >= 0 && e.trigger_problems.empty()) d.TextOut(kFont, "Instructions read well", left, y, kGreen, 0);
    for (const std::string& p : e.trigger_problems)
      for (const std::string& line : Wrap(p, 27)) {
        // The problems start at y = 274, so four lines fit, at 274, 288, 302 and 316. The break
        // leaves only the inner loop, but y stays past the limit and later problems draw nothing.
        if (y > kFindingsTop - 16) break;
        d.TextOut(kFont, line, left, y, kRed, 0);
        y += 14;
      }
  } else {
    const std::vector<PaletteEntry> entries = PaletteEntries(e.page);
    for (int slot = 0; slot < kEntryColumns * kEntryRows; ++slot) {
      const size_t i = static_cast<size_t>(e.scroll * kEntryColumns + slot);
      if (i >= entries.size()) break;
      // The whole brush is compared, not just its layer, so a crate is marked only when its hidden
      // bonus matches too.
      DrawEntry(g, entries[i], EntryRect(slot), entries[i].brush == e.brush);
      if (Hover(g, EntryRect(slot)))
        d.TextOut(kFont, entries[i].label, left, static_cast<float>(kEntriesTop + kEntryRows * kEntrySize), kYellow, 0);
    }
  }
  d.TextOut(kFont, "Checker: " + std::to_string(e.findings.size()) + " finding(s)", left, kFindingsTop,
            e.findings.empty() ? kGreen : kRed, 0);
  for (int i = 0; i < kFindingLines && static_cast<size_t>(i) < e.findings.size(); ++i) {
    const MapFinding& f = e.findings[static_cast<size_t>(i)];
    const std::string where = f.column >= 0 ? std::to_string(f.column) + "," + std::to_string(f.row) + " " : "";
    // Cut to 27 characters for the panel's width; a click puts the full text on the status line.
    d.TextOut(kFont, (where + f.what).substr(0, 27), left, static_cast<float>(kFindingsTop + 16 + i * kFindingLine),
              i == e.selected_finding ? kYellow : 0xffc0c0ff, 0);
  }
}

void DrawStatusLine(Game& g) {
  EngineDevice& d = g.device;
  const EditorState& e = g.editor;
  // Indexed by EditorTool's values, so the order must follow that enum.
  constexpr const char* kToolNames[] = {"paint", "erase", "rectangle", "pick", "zone"};
  std::string status = "Cell ";
  int c = -1, r = -1;
  if (ArenaCellAt(g.state.mouse_x, g.state.mouse_y, c, r))
    status += std::to_string(c) + "," + std::to_string(r);
  else
    status += "-";
  status += "  Tool: " + std::string(kToolNames[static_cast<int>(e.tool)]);
  // Ends at the panel's left edge. EditorTick ignores the arena from this height down while the
  // panel is shown.
  d.FillRect({0, kStatusTop, kPanel.left, 600}, 0xc0000000, 4);
  d.TextOut(kFont, status + "   " + e.message, 6, 565, kWhite, 0);
  d.TextOut(kFont, EditorKeyHelp(), 6, 581, 0xffa0a0a0, 0);
}

}  // namespace

// Builds the list anew at each call, for drawing and for clicks alike, so both see the same order.
// `b` is reused from entry to entry; each loop sets just the fields its layer needs.
std::vector<PaletteEntry> PaletteEntries(PalettePage page) {
  std::vector<PaletteEntry> out;
  auto add = [&](EditorBrush b, std::string label) { out.push_back({b, std::move(label)}); };
  EditorBrush b;
  switch (page) {
    case PalettePage::Tiles:
      b.layer = EditorLayer::Tile;
      for (int p = 0; p < 40; ++p) {
        // Patterns 20 to 29 are laid without the solid flag and labelled "floor"; the other thirty
        // block the way.
        const bool floor = p >= 20 && p <= 29;  // decorations players walk over
        b.tile = FileCell{1, static_cast<uint8_t>(p), 0, 1, static_cast<uint8_t>(floor ? 0 : 1), 0};
        add(b, (floor ? "floor " : "wall ") + std::to_string(p));
      }
      // Two solid cells that show nothing in play: the first has a tile that is not visible, the
      // second no tile at all. With the forty patterns that makes 42 entries.
      b.tile = FileCell{1, 0, 0, 0, 1, 0};
      add(b, "invisible wall");
      b.tile = FileCell{0, 0, 0, 0, 1, 0};
      add(b, "solid, no tile");
      break;
    case PalettePage::Objects:
      b.layer = EditorLayer::Object;
      for (const MonsterKindInfo& k : kMonsterKindTable) {
        b.object = static_cast<uint8_t>(k.map_code);
        add(b, ObjectLabel(b.object));
        // A monster with a second map code gets two entries, one for each code; zero means it has
        // none.
        if (k.map_code_bold != 0) {
          b.object = static_cast<uint8_t>(k.map_code_bold);
          add(b, ObjectLabel(b.object));
        }
      }
      for (const OtherObject& o : kOtherObjects) {
        b.object = o.code;
        add(b, o.label);
      }
      break;
    case PalettePage::Items:
      b.layer = EditorLayer::Bonus;
      for (int i : Items()) {
        b.bonus = i;
        add(b, ItemName(i));
      }
      break;
    case PalettePage::Crates:
      b.layer = EditorLayer::Crate;
      for (const uint8_t sheet : {kCrateObject, kHeapObject}) {
        b.object = sheet;
        // Each sheet begins with a crate that hides nothing, followed by one entry for each item.
        b.bonus = kNoBonusChoice;
        add(b, ObjectLabel(sheet));
        for (int i : Items()) {
          b.bonus = i;
          add(b, ObjectLabel(sheet) + " + " + ItemName(i));
        }
      }
      break;
    case PalettePage::Starts:
      b.layer = EditorLayer::Start;
      // All starts are offered on any map, but PlaceStart ignores pilots past the second outside
      // versus arenas.
      for (int p = 0; p < kMaxPilots; ++p) {
        b.start = p;
        add(b, "start " + std::to_string(p + 1));
      }
      break;
    // These pages draw their own contents and have no brushes, so their list is empty.
    case PalettePage::Zones:
    case PalettePage::Map: break;
  }
  return out;
}

// One table serves both the key handling and the help line, so a key changed here changes in both.
// It is built on the first call and the same object is returned after that.
const std::vector<EditorKeyRow>& EditorKeys() {
  // Scan codes: B 48, E 18, R 19, I 23, T 20, Z 44, Y 21, S 31, F5 63, Tab 15, G 34.
  static const std::vector<EditorKeyRow> rows = {
      {EditorKey::Paint, 48, false, "paint"},      {EditorKey::Erase, 18, false, "erase"},
      {EditorKey::Rectangle, 19, false, "rect"},   {EditorKey::Pick, 23, false, "pick"},
      {EditorKey::Zone, 20, false, "zone"},        {EditorKey::Undo, 44, true, "undo"},
      {EditorKey::Redo, 21, true, "redo"},         {EditorKey::Save, 31, true, "save"},
      {EditorKey::Play, kPlayScan, false, "play"}, {EditorKey::Panel, scan::kTab, false, "panel"},
      {EditorKey::Grid, 34, false, "grid"},
  };
  return rows;
}

std::string EditorKeyHelp() {
  std::string out;
  for (const EditorKeyRow& k : EditorKeys())
    out += (out.empty() ? "" : "  ") + std::string(k.ctrl ? "Ctrl+" : "") + KeyName(k.scan) + " " + k.what;
  return out;
}

// Column and row are written even when the answer is false, so check the result before using them.
// The mouse at (100,50) gives 108 / 48 = 2 and 62 / 48 = 1.
bool ArenaCellAt(int x, int y, int& column, int& row) {
  column = (x - kArenaLeft) / 48;
  row = (y - kArenaTop) / 48;
  // Integer division rounds towards zero, so a point a little left of the arena would still give
  // column 0; x and y are therefore tested themselves.
  return x >= 0 && y >= 0 && column >= 0 && column < kMapColumns && row >= 0 && row < kMapRows;
}

// Makes a new map on the first visit only. Later visits, such as the return from a test mission,
// keep the map and its undo list but drop a half-finished drag and the playing mark.
void EnterEditor(Game& g) {
  EditorState& e = g.editor;
  if (!e.started) {
    NewEditorMap(e);
    e.started = true;
  }
  e.playing = false;
  e.stroke = false;
  e.anchor_column = e.anchor_row = -1;
  e.title_draft = e.map.header.title;
  ClearMouseButtons(g);
}

void EditorTick(Game& g) {
  EditorState& e = g.editor;
  GameState& s = g.state;
  Keys(g);
  // A key may have changed the screen, by starting a match for instance; the mouse must then not
  // act on the editor any more.
  if (s.screen != GameScreen::Editor) return;
  // A press or release is a difference from the last tick, which is why both buttons are stored at
  // the end of this function.
  const bool left_pressed = s.left_down && !e.left_was_down, right_pressed = s.right_down && !e.right_was_down;
  const bool left_released = !s.left_down && e.left_was_down;
  const bool over_panel = !e.panel_hidden && Hover(g, kPanel);
  int column = -1, row = -1;
  // The status line covers most of the bottom row; it goes with the panel.
  const bool over_status = !e.panel_hidden && s.mouse_y >= kStatusTop;
  // Over the panel or status line ArenaCellAt is not called, and column and row stay at -1.
  const bool on_arena = !over_panel && !over_status && ArenaCellAt(s.mouse_x, s.mouse_y, column, row);
  if (s.wheel_up || s.wheel_down) {
    if (over_panel) e.scroll = std::max(0, e.scroll + (s.wheel_down ? 1 : -1));
    // The wheel is used up here even when it turned outside the panel, so it cannot scroll the
    // palette later.
    s.wheel_up = s.wheel_down = false;
  }
  if (over_panel && (left_pressed || right_pressed)) {
    // Done before PanelClick, which may give the focus to another box. A click inside the text box
    // while typing in it keeps the focus.
    if (e.focus != EditorFocus::TriggerText || !Hover(g, kTextBox)) e.focus = EditorFocus::Arena;
    PanelClick(g, right_pressed);
  } else if (on_arena) {
    if (left_pressed || right_pressed) e.focus = EditorFocus::Arena;
    ApplyTool(g, column, row, left_pressed, right_pressed, s.left_down, s.right_down);
  }
  // Comes after ApplyTool, so the cursor is already on the final cell. Off the arena the column is
  // -1 and the drag is cancelled.
  if (left_released) ReleaseTool(g, on_arena ? column : -1, row);
  if (!s.left_down && !s.right_down) e.stroke = false;
  e.left_was_down = s.left_down;
  e.right_was_down = s.right_down;
  // Keeps the draft equal to the map's title while it is not being typed, so Undo, New and Open
  // show up in it.
  if (e.focus != EditorFocus::Title) e.title_draft = e.map.header.title;
  // Last in the tick, so the checker runs once for all changes made in it, however many cells a
  // stroke covered.
  if (e.findings_stale) {
    RefreshFindings(g.roots, e);
    if (e.selected_finding >= static_cast<int>(e.findings.size())) e.selected_finding = -1;
  }
}

// Pictures come first because the arena and the palette both draw from them; the mouse cursor
// comes last so that nothing covers it.
void DrawEditor(Game& g) {
  LoadPictures(g);
  DrawArena(g);
  if (!g.editor.panel_hidden) {
    DrawPanel(g);
    DrawStatusLine(g);
  }
  DrawCursor(g);
}

void EditorKeyPress(Game& g, char c) {
  EditorState& e = g.editor;
  // Control characters are dropped, since Keys deals with Backspace and Enter. The cast keeps
  // characters above 127 from counting as negative and being dropped with them.
  if (e.focus == EditorFocus::Arena || static_cast<unsigned char>(c) < 32 || c == 127) return;
  switch (e.focus) {
    case EditorFocus::TriggerText: SetTriggerText(e, e.trigger_text + c); break;
    case EditorFocus::Name:
      // IsOwnMapName on a single character tells whether that character may stand in a name; the
      // length limit is tested apart. Others are silently ignored.
      if (e.name_draft.size() < kEditorNameLength && IsOwnMapName(std::string(1, c))) e.name_draft += c;
      break;
    case EditorFocus::Title:
      if (e.title_draft.size() < static_cast<size_t>(kMapTitleLength)) e.title_draft += c;
      // The title goes into the map with each character, so each accepted one is an undo step of
      // its own, unlike trigger text.
      SetHeader(e, HeaderField::Title, e.title_draft);
      break;
    case EditorFocus::Arena: break;
  }
}

// Returns true when it has requested the way back to the editor. It does nothing in missions
// started elsewhere or while a transition is running, so a second press cannot request it twice.
bool EditorEscapeFromMission(Game& g) {
  if (!g.editor.playing || g.state.transition_active || !g.input.WasKeyPressed(scan::kEscape)) return false;
  RequestTransition(g, TransitionTarget::ToEditor);
  return true;
}
