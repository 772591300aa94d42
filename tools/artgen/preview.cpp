/*
 * Renders PNG previews from finished sheets: a contact sheet that shows one file enlarged with its
 * pattern grid, and mock scenes that place patterns from many sheets together. The scenes draw
 * through Blit and BlitShadow, which look a sheet and its manifest entry up by the same file name
 * and draw nothing when either is absent, so a partial set of sheets still gives a picture. Within
 * a scene, call order is depth order. WriteContactSheet creates its output folder, while
 * WriteScenes expects the folder to exist. The sheets are borrowed from the caller.
 */
#include "preview.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "canvas.h"

namespace fs = std::filesystem;

namespace art {

namespace {

// Turns the path into one file name by replacing slashes, so graph/bomb.tga is written as
// graph_bomb.tga.png. The old extension stays in, which keeps two sheets that differ by extension
// alone apart.
std::string FlatName(const std::string& file) {
  std::string n = file;
  std::replace(n.begin(), n.end(), '/', '_');
  return n;
}

void Checker(cairo_t* cr, double w, double h, double cell) {
  for (int y = 0; y * cell < h; ++y)
    for (int x = 0; x * cell < w; ++x) {
      double v = ((x + y) % 2) ? 0.30 : 0.36;
      cairo_set_source_rgb(cr, v, v, v + 0.02);
      cairo_rectangle(cr, x * cell, y * cell, cell, cell);
      cairo_fill(cr);
    }
}

}  // namespace

void WriteContactSheet(const ArtEntry& e, cairo_surface_t* s, const std::string& dir) {
  fs::create_directories(dir);
  // Sheets grown into tall strips are enlarged less, so they stay a sensible length.
  const int longest = std::max(e.FileWidth(), e.FileHeight() / 4);
  // A 48x384 strip counts as max(48, 96) = 96 and is enlarged 3 times; a 512 wide sheet stays at
  // its own size.
  const double scale = longest <= 64 ? 4 : longest <= 128 ? 3 : longest <= 256 ? 2 : 1;
  const int w = static_cast<int>(e.FileWidth() * scale), h = static_cast<int>(e.FileHeight() * scale);
  // At least 400 wide to give the label room on small sheets, with an 18 pixel band on top for it.
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(w, 400), h + 18);
  cairo_t* cr = cairo_create(out);
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.12);
  cairo_paint(cr);
  cairo_save(cr);
  cairo_translate(cr, 0, 18);
  Checker(cr, w, h, 8);
  cairo_save(cr);
  // Only the sheet is drawn under this scale; the grid after the restore multiplies by scale
  // itself, so its lines stay one pixel thick.
  cairo_scale(cr, scale, scale);
  cairo_set_source_surface(cr, s, 0, 0);
  // The filter belongs to the current source pattern, so it has to follow
  // cairo_set_source_surface. Nearest keeps enlarged pixels sharp.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
  cairo_restore(cr);
  const int cols = e.Columns();
  cairo_set_line_width(cr, 1);
  for (int i = 0; i < e.Capacity(); ++i) {
    double x = (i % cols) * e.pattern_w * scale, y = (i / cols) * e.pattern_h * scale;
    // Cyan frames mark patterns in use, magenta ones mark cells beyond count that the sheet has
    // room for. With 10 patterns in 12 cells, the last two are magenta.
    cairo_set_source_rgba(cr, i < e.count ? 0.2 : 0.9, i < e.count ? 0.9 : 0.2, 0.9, 0.8);
    // The half pixel inset puts the one pixel line on pixel centres and inside its own cell, so
    // neighbouring frames do not overlap.
    cairo_rectangle(cr, x + 0.5, y + 0.5, e.pattern_w * scale - 1, e.pattern_h * scale - 1);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 11);
  cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
  cairo_move_to(cr, 3, 13);
  std::string label = e.file + "  " + std::to_string(e.pattern_w) + "x" + std::to_string(e.pattern_h) + " / " +
                      std::to_string(e.texture_w) + "x" + std::to_string(e.texture_h) + "  x" + std::to_string(e.count);
  if (e.FileHeight() != e.texture_h)
    label += "  file " + std::to_string(e.FileWidth()) + "x" + std::to_string(e.FileHeight());
  cairo_show_text(cr, label.c_str());
  cairo_destroy(cr);
  cairo_surface_write_to_png(out, (fs::path(dir) / (FlatName(e.file) + ".png")).c_str());
  cairo_surface_destroy(out);
}

}  // namespace art

namespace art {

namespace {

cairo_surface_t* Sheet(const std::map<std::string, cairo_surface_t*>& sheets, const std::string& name) {
  auto it = sheets.find(name);
  return it == sheets.end() ? nullptr : it->second;
}

const ArtEntry* Entry(const Manifest& m, const std::string& name) {
  for (const ArtEntry& e : m.entries)
    if (e.file == name) return &e;
  return nullptr;
}

// Draws pattern `index` of a sheet at (x, y), optionally scaled about its centre and
// tinted (multiplied) by a colour the way the engine's tinting effects do.
void Blit(cairo_t* cr, const Manifest& m, const std::map<std::string, cairo_surface_t*>& sheets,
          const std::string& name, int index, double x, double y, double alpha = 1.0, double scale = 1.0,
          bool additive = false, Rgb tint = Rgb{1, 1, 1}) {
  cairo_surface_t* s = Sheet(sheets, name);
  const ArtEntry* e = Entry(m, name);
  if (!s || !e) return;
  const int cols = e->Columns();
  // Reading order to pixels: index 5 on 4 columns is column 1, row 1. An index outside the sheet
  // reads beyond the surface, which cairo treats as transparent.
  const double sx = (index % cols) * e->pattern_w, sy = (index / cols) * e->pattern_h;
  // The pattern is copied into a surface of its own, so the tint below can rewrite pixels without
  // touching the shared sheet, and neighbouring patterns cannot bleed in when scaled.
  cairo_surface_t* cell = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, e->pattern_w, e->pattern_h);
  cairo_t* cc = cairo_create(cell);
  cairo_set_source_surface(cc, s, -sx, -sy);
  cairo_paint(cc);
  cairo_destroy(cc);
  // cairo requires a flush before pixels are accessed directly and a mark_dirty after they are
  // changed.
  cairo_surface_flush(cell);
  unsigned char* data = cairo_image_surface_get_data(cell);
  const int stride = cairo_image_surface_get_stride(cell);
  for (int j = 0; j < e->pattern_h; ++j) {
    uint32_t* row = reinterpret_cast<uint32_t*>(data + j * stride);
    for (int i = 0; i < e->pattern_w; ++i) {
      const uint32_t px = row[i];
      // ARGB32 colours are premultiplied by alpha. A tint of at most 1 keeps each channel no
      // larger than alpha; a larger factor could spill into the neighbouring channel's bits.
      const uint32_t r = static_cast<uint32_t>(((px >> 16) & 255) * tint.r);
      const uint32_t g = static_cast<uint32_t>(((px >> 8) & 255) * tint.g);
      const uint32_t b = static_cast<uint32_t>((px & 255) * tint.b);
      row[i] = (px & 0xFF000000u) | (r << 16) | (g << 8) | b;
    }
  }
  cairo_surface_mark_dirty(cell);
  cairo_save(cr);
  // Moving to the pattern's centre, scaling, then moving back keeps the centre fixed: 128 pixels
  // at scale 0.5 drawn at x = 100 cover 132 to 196.
  cairo_translate(cr, x + e->pattern_w / 2.0, y + e->pattern_h / 2.0);
  cairo_scale(cr, scale, scale);
  cairo_translate(cr, -e->pattern_w / 2.0, -e->pattern_h / 2.0);
  cairo_set_source_surface(cr, cell, 0, 0);
  // The operator is part of the state dropped by cairo_restore, so additive drawing ends with this
  // call.
  if (additive) cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
  cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
  cairo_surface_destroy(cell);
}

// Darkened copy of a tile for the wall shadow pass (offset 3, as the game draws it).
void BlitShadow(cairo_t* cr, const Manifest& m, const std::map<std::string, cairo_surface_t*>& sheets,
                const std::string& name, int index, double x, double y) {
  cairo_surface_t* s = Sheet(sheets, name);
  const ArtEntry* e = Entry(m, name);
  if (!s || !e) return;
  const int cols = e->Columns();
  const double sx = (index % cols) * e->pattern_w, sy = (index / cols) * e->pattern_h;
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rectangle(cr, 0, 0, e->pattern_w, e->pattern_h);
  cairo_clip(cr);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.32);
  // The sheet serves as a mask, so only its alpha shapes the shadow; the clip above keeps
  // neighbouring patterns of the sheet out.
  cairo_mask_surface(cr, s, -sx, -sy);
  cairo_restore(cr);
}

}  // namespace

void WriteScenes(const Manifest& m, const std::map<std::string, cairo_surface_t*>& sheets, const std::string& dir) {
  const char* moods[] = {"sand", "rock", "base", "ice"};
  for (int k = 0; k < 4; ++k) {
    const std::string mood = moods[k];
    const std::string bg = "textures/bg_" + mood + ".jpg", tiles = "textures/tiles_" + mood + ".tga";
    // A mood needs both its floor and its tiles; other sheets may be absent, and Blit leaves them
    // out.
    if (!Sheet(sheets, bg) || !Sheet(sheets, tiles)) continue;
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 800, 600);
    cairo_t* cr = cairo_create(out);
    Blit(cr, m, sheets, bg, 0, 0, 0);
    // Cells are 48 pixels, shifted by 8 and 12 so that 17 by 13 of them (816x624) overhang the
    // 800x600 picture equally on opposite sides.
    auto sx = [](int c) { return 48.0 * c - 8; };
    auto sy = [](int r) { return 48.0 * r - 12; };
    // a small test arena: ring of solid tiles, pillars, destructible walls
    std::vector<std::pair<int, int>> solid;
    for (int c = 0; c < 17; ++c)
      for (int r = 0; r < 13; ++r) {
        bool ring = c == 0 || r == 0 || c == 16 || r == 12;
        bool pillar = c % 2 == 0 && r % 2 == 0;
        if (ring || pillar) solid.push_back({c, r});
      }
    const int wall_kind = k % 2;
    std::vector<std::pair<int, int>> crates = {{3, 1},  {5, 3}, {7, 5}, {9, 1},  {11, 3},
                                               {13, 7}, {3, 9}, {9, 9}, {14, 9}, {6, 11}};
    // floor decorations
    int deco = 0;
    for (auto [c, r] : std::vector<std::pair<int, int>>{{5, 7}, {11, 5}, {7, 9}, {13, 3}, {1, 11}})
      Blit(cr, m, sheets, tiles, 20 + (deco++ * 3) % 10, sx(c), sy(r));
    auto tile_of = [&](int idx, int c, int r) {
      bool ring = c == 0 || r == 0 || c == 16 || r == 12;
      // Ring cells cycle through patterns 0 to 3 and pillars through 10 to 13; ring cells such as
      // (0, 3), where (c + r) % 7 is 3, take pattern 30.
      int pattern = ring ? (idx % 4) : 10 + (idx % 4);
      if (ring && (c + r) % 7 == 3) pattern = 30;
      return pattern;
    };
    // Shadows for all tiles and crates are laid before any of them is drawn, so no shadow darkens
    // a neighbour. s_idx and later n count the same list from 0, which gives each tile and its
    // shadow the same pattern.
    int s_idx = 0;
    for (auto [c, r] : solid) BlitShadow(cr, m, sheets, tiles, tile_of(s_idx++, c, r), sx(c) + 3, sy(r) + 3);
    for (auto [c, r] : crates)
      BlitShadow(cr, m, sheets, wall_kind ? "graph/walls/wall_02.tga" : "graph/walls/wall_01.tga", 0, sx(c) + 3,
                 sy(r) + 3);
    int n = 0;
    for (auto [c, r] : solid) {
      Blit(cr, m, sheets, tiles, tile_of(n, c, r), sx(c), sy(r));
      ++n;
    }
    n = 0;
    for (auto [c, r] : crates)
      Blit(cr, m, sheets, wall_kind ? "graph/walls/wall_02.tga" : "graph/walls/wall_01.tga", n++ % 4, sx(c), sy(r));
    // items with their glow
    const char* items[] = {"graph/bonus/fire_plus.ajpg",   "graph/bonus/bomb_plus.ajpg", "graph/bonus/speed_plus.ajpg",
                           "graph/bonus/health_plus.ajpg", "graph/bonus/freeze.ajpg",    "graph/bonus/lemon.ajpg"};
    const std::pair<int, int> item_cells[] = {{1, 3}, {3, 5}, {5, 5}, {9, 3}, {11, 7}, {13, 5}};
    for (int i = 0; i < 6; ++i) {
      const ArtEntry* e = Entry(m, items[i]);
      if (!e) continue;
      // Centres the item in its cell whatever its pattern size: a 64 wide pattern starts 8 pixels
      // left of the cell.
      double x = sx(item_cells[i].first) + 24 - e->pattern_w / 2.0,
             y = sy(item_cells[i].second) + 24 - e->pattern_h / 2.0;
      Blit(cr, m, sheets, "graph/other/light.tga", 0, sx(item_cells[i].first) - 8, sy(item_cells[i].second) - 8, 0.5,
           1.6, true);
      Blit(cr, m, sheets, items[i], (i * 5) % e->count, x, y);
    }
    // bombs in their fuse stages
    for (int b = 0; b < 6; ++b) Blit(cr, m, sheets, "graph/bomb.tga", b, sx(1 + 2 * (b % 3) + 2), sy(b < 3 ? 7 : 11));
    Blit(cr, m, sheets, "graph/bomb.tga", 6, sx(15), sy(3));
    Blit(cr, m, sheets, "graph/bomb2.ajpg", 1, sx(15), sy(5));
    // a blast cross
    for (auto [c, r] : std::vector<std::pair<int, int>>{{9, 7}, {9, 6}, {9, 8}, {8, 7}, {10, 7}, {11, 7}}) {
      double cx = sx(c) + 24, cy = sy(r) + 24;
      // as the blast draws it: a faint wide layer, then three in 0xFFB0B0FF, added
      const Rgb blast{1.0, 0.69, 0.69};
      // Subtracting 64 centres a 128 pixel pattern on the cell, and Blit scales about that centre,
      // so the four layers stay concentric.
      Blit(cr, m, sheets, "graph/explosion.tga", 0, cx - 64, cy - 64, 0.02, 1.7, true, Rgb{1.0, 0.73, 0.73});
      Blit(cr, m, sheets, "graph/explosion.tga", 0, cx - 64, cy - 64, 1.0, 0.7, true, blast);
      Blit(cr, m, sheets, "graph/explosion.tga", 0, cx - 64, cy - 64, 1.0, 0.6, true, blast);
      Blit(cr, m, sheets, "graph/explosion.tga", 0, cx - 64, cy - 64, 1.0, 0.4, true, blast);
    }
    // players: each facing at a different frame
    const char* facings[] = {"down", "up", "left", "right"};
    // Columns come out as 1, 3, 11 and 13, on rows 1 and 9 in turn. The 16 pixels lift a 64 high
    // pattern so that its foot meets the lower edge of the 48 pixel cell.
    for (int p = 0; p < 4; ++p)
      Blit(cr, m, sheets, std::string("graph/player/go_") + facings[p] + ".tga", p * 4, sx(1 + 2 * p + (p > 1 ? 6 : 0)),
           sy(p % 2 ? 9 : 1) - 16);
    // gates and spikes
    Blit(cr, m, sheets, "graph/objects/gate_01.tga", k * 3, sx(15), sy(9) - 10);
    Blit(cr, m, sheets, "graph/objects/gate_02.tga", 11 - k * 3, sx(15), sy(11));
    Blit(cr, m, sheets, "graph/other/shipes.tga", 3 + k * 2, sx(13), sy(11));
    // status display
    Blit(cr, m, sheets, "graph/menu/player_gui.ajpg", 3 - (k % 3), 640, 465);
    Blit(cr, m, sheets, "graph/bonus/live_plus.ajpg", 0, 668 - 24, 586 - 24, 1.0, 1.3, true);
    Blit(cr, m, sheets, "graph/menu/ico_mouse.tga", 0, 15, 545);
    Blit(cr, m, sheets, "graph/menu/arrkey.ajpg", 0, 10, 330);
    Blit(cr, m, sheets, "graph/menu/spacekey.ajpg", 0, 10, 380);
    Blit(cr, m, sheets, "graph/rare/rare2.ajpg", 0, 320, 510);
    Blit(cr, m, sheets, "graph/other/flame.tga", k, sx(7) - 40, sy(3) - 50, 1.0, 0.3, true);
    cairo_destroy(cr);
    cairo_surface_write_to_png(out, (fs::path(dir) / ("scene_" + mood + ".png")).c_str());
    cairo_surface_destroy(out);
  }
  // every monster where the game draws it (its sprite offset from the footprint), beside the pilot
  for (const std::string mood : {"sand", "rock"}) {
    if (!Sheet(sheets, "textures/bg_" + mood + ".jpg") || !Sheet(sheets, "graph/enemy1/go_down.ajpg")) continue;
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 800, 600);
    cairo_t* cr = cairo_create(out);
    Blit(cr, m, sheets, "textures/bg_" + mood + ".jpg", 0, 0, 0);
    for (int c = 0; c < 17; ++c)
      for (int r = 0; r < 13; ++r)
        if (c == 0 || r == 0 || c == 16 || r == 12)
          Blit(cr, m, sheets, "textures/tiles_" + mood + ".tga", (c + r) % 4, 48.0 * c - 8, 48.0 * r - 12);
    struct Placed {
      const char* file;
      // ox and oy are subtracted from the cell's corner. An entry at column 2, row 4 with offsets
      // 24, 24 is drawn at x = 88 - 24 = 64, y = 180 - 24 = 156.
      int pattern, c, r, ox, oy;
    };
    // clang-format off
    const Placed placed[] = {
      {"graph/enemy1/go_down.ajpg", 3, 2, 2, 0, 0},        {"graph/enemy2/go_left.ajpg", 5, 4, 2, 8, 16},
      {"graph/enemy2/fire.ajpg", 0, 3, 2, 8, 16},          {"graph/enemy3/go_right.ajpg", 2, 6, 2, 8, 8},
      {"graph/enemy3/saliva.ajpg", 0, 8, 2, -16, -16},     {"graph/enemy8/fire_down.ajpg", 8, 9, 2, 8, 8},
      {"graph/enemy4/go_up.ajpg", 7, 11, 2, 8, 20},        {"graph/enemy5/go_down.ajpg", 4, 13, 2, 0, 0},
      {"graph/enemy6/go_left.ajpg", 1, 15, 2, 8, 8},       {"graph/enemy7/go_down.ajpg", 2, 2, 4, 24, 24},
      {"graph/enemy10/mine.ajpg", 1, 4, 5, 24, 24},        {"graph/enemy10/go_down.ajpg", 6, 4, 4, 24, 24},
      {"graph/enemy11/fire_right.ajpg", 10, 7, 4, 24, 24}, {"graph/enemy13/go_down.ajpg", 4, 10, 4, 3, 24},
      {"graph/enemy13/bomb.tga", 2, 11, 4, 0, 0},          {"graph/enemy13/sc_right.ajpg", 3, 13, 4, 21, 21},
      {"graph/enemy9/go_right.ajpg", 5, 1, 6, 16, 16},     {"graph/enemy16/go_down.ajpg", 2, 13, 6, 16, 16},
      {"graph/enemy15/calm.ajpg", 0, 8, 6, 32, 32},        {"graph/enemy1/dead_1.ajpg", 0, 1, 10, 0, 0},
      {"graph/enemy2/dead_1.ajpg", 0, 2, 10, 8, 8},        {"graph/enemy3/dead_1.ajpg", 0, 3, 10, 8, 8},
      {"graph/enemy8/dead_1.ajpg", 0, 4, 10, 8, 8},        {"graph/enemy4/dead_1.ajpg", 0, 5, 10, 8, 8},
      {"graph/enemy5/dead_1.ajpg", 0, 6, 10, 0, 0},        {"graph/enemy6/dead_1.ajpg", 0, 7, 10, 8, 8},
      {"graph/enemy7/dead_1.ajpg", 0, 8, 10, 24, 24},      {"graph/enemy10/dead_1.ajpg", 0, 9, 10, 24, 24},
      {"graph/enemy11/dead_1.ajpg", 0, 10, 10, 24, 24},    {"graph/enemy13/dead.ajpg", 0, 11, 10, 21, 21},
      {"graph/enemy9/dead_1.ajpg", 0, 12, 10, 40, 40},     {"graph/enemy16/completely_dead.ajpg", 0, 14, 10, 72, 72},
    };
    // clang-format on
    auto sx = [](int c) { return 48.0 * c - 8; };
    auto sy = [](int r) { return 48.0 * r - 12; };
    for (const Placed& p : placed) Blit(cr, m, sheets, p.file, p.pattern, sx(p.c) - p.ox, sy(p.r) - p.oy);
    // the crawler: body plates trailing its head along a bend, every plate on its own pattern
    for (int i = 0; i < 8; ++i)
      Blit(cr, m, sheets, "graph/enemy12/body.ajpg", (2 * i) % 16, sx(5) - 8 - 13 * (7 - i), sy(7) - 8);
    // The head comes last to lie over the front plate. Plates run from x = 133 to 224 in steps of
    // 13, and the head sits at 232.
    Blit(cr, m, sheets, "graph/enemy12/head.ajpg", 0, sx(5) - 8 + 8, sy(7) - 8);
    Blit(cr, m, sheets, "graph/player/go_right.tga", 0, sx(6), sy(4) - 16);
    Blit(cr, m, sheets, "graph/player/go_down.tga", 0, sx(15), sy(8) - 16);
    cairo_destroy(cr);
    cairo_surface_write_to_png(out, (fs::path(dir) / ("scene_monsters_" + mood + ".png")).c_str());
    cairo_surface_destroy(out);
  }
  // the main menu with its parts where the game puts them
  if (cairo_surface_t* menu = Sheet(sheets, "graph/menu/main.jpg")) {
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 800, 600);
    cairo_t* cr = cairo_create(out);
    cairo_set_source_surface(cr, menu, 0, 0);
    cairo_paint(cr);
    const int tops[] = {277, 324, 371, 418, 465, 512};
    // The third button uses pattern 1, the other five pattern 0.
    for (int i = 0; i < 6; ++i)
      Blit(cr, m, sheets, "graph/menu/menu_button.ajpg", i == 2 ? 1 : 0, 600 - 8, tops[i] - 24);
    Blit(cr, m, sheets, "graph/menu/gui/main_part.tga", 0, 560 - 18, 50 - 55);
    Blit(cr, m, sheets, "graph/menu/gui/scroll_up.tga", 0, 560 + 185, 50 - 17);
    Blit(cr, m, sheets, "graph/menu/gui/scroll_down.tga", 0, 560 + 185, 50 + 136);
    Blit(cr, m, sheets, "graph/menu/gui/scroll_center.tga", 0, 560 + 185, 50 + 30);
    for (int i = 0; i < 3; ++i) Blit(cr, m, sheets, "system/gui2/folder.tga", 0, 568, 53 + 15 * i);
    Blit(cr, m, sheets, "graph/menu/medails.ajpg", 10, 0, 390);
    Blit(cr, m, sheets, "system/cursors.tga", 0, 420, 300);
    cairo_destroy(cr);
    cairo_surface_write_to_png(out, (fs::path(dir) / "scene_menu.png").c_str());
    cairo_surface_destroy(out);
  }
}

}  // namespace art
