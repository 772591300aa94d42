// artgen: draws every picture listed in assets/art/manifest.toml and writes it
// into the data folder in the format and scrambling the game reads.
//   artgen --manifest M --out DATA [--shard i --shards n] [--stamp FILE]
//   artgen --manifest M --preview DIR      contact sheets with pattern grids
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "formats/bitmap.h"
#include "formats/crypt_lib.h"
#include "manifest.h"
#include "preview.h"
#include "recipes.h"

namespace fs = std::filesystem;
using namespace art;

namespace {

// Draws all patterns of one entry into a single sheet. The caller owns the returned surface and
// must destroy it. The recipe is looked up before anything is allocated, so an unknown name throws
// without leaking a surface.
cairo_surface_t* Render(const ArtEntry& e) {
  const RecipeMap& recipes = AllRecipes();
  auto it = recipes.find(e.recipe);
  if (it == recipes.end()) throw std::runtime_error(e.file + ": unknown recipe '" + e.recipe + "'");
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, e.FileWidth(), e.FileHeight());
  cairo_t* cr = cairo_create(s);
  // One seed is shared by the whole sheet, while each pattern below gets its own Rng salted with i
  // + 1. A pattern's random stream therefore does not depend on how many draws the earlier ones
  // made, and no salt equals the 0 used here.
  const uint32_t seed = static_cast<uint32_t>(Fnv1a(e.file));
  const int cols = e.Columns();
  for (int i = 0; i < e.count; ++i) {
    cairo_save(cr);
    // Patterns run left to right, then down: with 4 columns of 64 by 32 cells, pattern 6 starts at
    // (128, 32). The recipe then draws as if its cell began at the origin.
    cairo_translate(cr, (i % cols) * e.pattern_w, (i / cols) * e.pattern_h);
    cairo_rectangle(cr, 0, 0, e.pattern_w, e.pattern_h);
    // Keeps a recipe from painting into neighbouring cells. The restore after the call undoes both
    // this clip and the translation.
    cairo_clip(cr);
    Ctx ctx{cr,   e.pattern_w, e.pattern_h, i, e.count, Rng(Fnv1a(e.file, static_cast<uint64_t>(i) + 1)),
            seed, &e.params};
    it->second(ctx);
    cairo_restore(cr);
  }
  cairo_destroy(cr);
  cairo_surface_flush(s);
  return s;
}

TBitmapExAJPG ToBitmap(cairo_surface_t* s) {
  TBitmapExAJPG bmp;
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  const int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  bmp.Resize(w, h, 0);
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + y * stride);
    for (int x = 0; x < w; ++x) {
      uint32_t p = row[x];
      uint32_t a = p >> 24;
      uint32_t r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
      // Rounded division recovers straight colour: red stored as 64 under alpha 128 becomes (64 *
      // 255 + 64) / 128 = 128. Alpha 0 must be skipped to avoid dividing by zero, and alpha 255
      // needs no change.
      if (a != 0 && a != 255) {  // cairo stores premultiplied colour
        r = std::min<uint32_t>(255, (r * 255 + a / 2) / a);
        g = std::min<uint32_t>(255, (g * 255 + a / 2) / a);
        b = std::min<uint32_t>(255, (b * 255 + a / 2) / a);
      }
      bmp.At(x, y) = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  return bmp;
}

// Soft edges fade out through alpha 1 and 2, a change of under one percent
// that no one sees but that every renderer pays for. Made fully clear, they
// let the game skip them with the rest of a sprite's clear margin.
void ClearFaintEdges(TBitmapExAJPG& bmp) {
  constexpr uint32_t kFaintest = 2;
  // Only the alpha byte is cleared; the colour bits stay until BleedColour replaces them.
  for (uint32_t& p : bmp.pixels)
    if ((p >> 24) != 0 && (p >> 24) <= kFaintest) p &= 0x00ffffffu;
}

// Transparent pixels take the colour of their nearest drawn neighbours, so
// bilinear filtering and JPEG blocks never pull a dark fringe into an edge.
void BleedColour(TBitmapExAJPG& bmp, int passes) {
  const int w = bmp.width, h = bmp.height;
  std::vector<uint8_t> known(static_cast<size_t>(w) * h);
  // Marks pixels that have a usable colour. It starts as "not fully clear" and grows with each
  // pass, so filled pixels feed their neighbours in the next one.
  for (size_t i = 0; i < known.size(); ++i) known[i] = (bmp.pixels[i] >> 24) != 0;
  std::vector<uint32_t> next;
  std::vector<uint8_t> next_known;
  for (int pass = 0; pass < passes; ++pass) {
    // Results go to copies while reads come from the old state. Writing in place would let colour
    // run along the scan direction; this way it grows by exactly one ring of pixels per pass.
    next = bmp.pixels;
    next_known = known;
    bool changed = false;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const size_t i = static_cast<size_t>(y) * w + x;
        if (known[i]) continue;
        uint32_t r = 0, g = 0, b = 0, n = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            const size_t j = static_cast<size_t>(ny) * w + nx;
            if (!known[j]) continue;
            const uint32_t p = bmp.pixels[j];
            r += (p >> 16) & 255;
            g += (p >> 8) & 255;
            b += p & 255;
            ++n;
          }
        if (n == 0) continue;
        next[i] = ((r / n) << 16) | ((g / n) << 8) | (b / n);  // alpha stays 0
        next_known[i] = 1;
        changed = true;
      }
    bmp.pixels.swap(next);
    known.swap(next_known);
    // A pass that filled nothing means later passes would fill nothing either, as when no clear
    // pixels are left or the picture is wholly clear.
    if (!changed) break;
  }
}

// Writes beside the target and renames at the end, so a write that throws leaves an earlier file
// at path untouched. The folder must already exist.
void WriteWhole(const fs::path& path, const std::vector<uint8_t>& bytes) {
  fs::path tmp = path;
  tmp += ".tmp";
  {
    // The enclosing block ends the stream's life, which flushes and closes the file before it is
    // renamed.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + tmp.string());
  }
  fs::rename(tmp, path);
}

void Emit(const ArtEntry& e, cairo_surface_t* s, const fs::path& out_dir) {
  fs::path path = out_dir / e.file;
  // Entry names may include subfolders, which have to exist before any of the writers below opens
  // its temporary file.
  fs::create_directories(path.parent_path());
  TBitmapExAJPG bmp = ToBitmap(s);
  const std::string ext = e.Extension();
  if (ext == ".ajpg" || ext == ".tga" || ext == ".png") {
    // The order matters: pixels cleared here count as colourless in BleedColour and so receive
    // their neighbours' colour. Swapped, they would keep their own faint-edge colour.
    ClearFaintEdges(bmp);
    BleedColour(bmp, 4);
  }
  if (ext == ".ajpg") {
    fs::path tmp = path;
    tmp += ".tmp";
    SaveAjpgImage(tmp.string(), bmp, scramble_keys::kAjpg);
    fs::rename(tmp, path);
    // AJPG takes its key in the save call and finishes here, without passing the shared scramble
    // step at the end.
    return;
  }
  std::vector<uint8_t> bytes;
  if (ext == ".tga") {
    bytes = EncodeTga(bmp);
  } else if (ext == ".jpg" || ext == ".jpeg") {
    bytes = EncodeJpeg(bmp, 92);
  } else if (ext == ".png") {
    bytes = EncodePng(bmp);
  } else {  // BMP through the bitmap's own writer
    // Any extension not matched above lands here and is written with 24 bits per pixel, so alpha
    // is not kept.
    bmp.bits = 24;
    fs::path tmp = path;
    tmp += ".tmp.bmp";
    bmp.SaveToFile(tmp.string());
    fs::rename(tmp, path);
    return;
  }
  // Scrambling works on the finished encoded bytes, so it has to come last. Only TGA, JPEG and PNG
  // get this far; the setting has no effect on the other formats.
  if (e.scramble != Scramble::None) ScrambleBytes(bytes, ScrambleKey(e.scramble));
  WriteWhole(path, bytes);
}

// Greedy split by pixel count so the shards take about the same time.
std::vector<int> ShardOf(const std::vector<ArtEntry>& entries, int shards) {
  // Holds entry indices, sorted largest first and then each given to the least loaded shard. Costs
  // 9, 7, 5, 4 over two shards go to 0, 1, 1, 0, for loads of 13 and 12.
  std::vector<int> order(entries.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  auto cost = [&](int i) { return static_cast<long>(entries[i].FileWidth()) * entries[i].FileHeight(); };
  // Stable sorting, with ties in load going to the lowest shard, makes the split repeatable.
  // Separate processes given the same manifest and shard count must agree on it, or pictures would
  // be drawn twice or not at all.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return cost(a) > cost(b); });
  std::vector<long> load(shards, 0);
  std::vector<int> shard(entries.size(), 0);
  for (int i : order) {
    int best = static_cast<int>(std::min_element(load.begin(), load.end()) - load.begin());
    shard[i] = best;
    load[best] += cost(i);
  }
  return shard;
}

int Run(int argc, char** argv) {
  std::string manifest_path, out_dir, preview_dir, stamp, only;
  int shard = 0, shards = 1;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Advances the loop index past the value, so it is not then parsed as an option itself.
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) throw std::runtime_error("missing value after " + a);
      return argv[++i];
    };
    if (a == "--manifest")
      manifest_path = next();
    else if (a == "--out")
      out_dir = next();
    else if (a == "--preview")
      preview_dir = next();
    else if (a == "--stamp")
      stamp = next();
    else if (a == "--only")
      only = next();
    else if (a == "--shard")
      shard = std::stoi(next());
    else if (a == "--shards")
      shards = std::stoi(next());
    else
      throw std::runtime_error("unknown argument " + a);
  }
  if (manifest_path.empty() || (out_dir.empty() && preview_dir.empty()))
    throw std::runtime_error("usage: artgen --manifest FILE (--out DIR | --preview DIR)");
  Manifest m = LoadManifest(manifest_path);
  // At least one shard is required, because ShardOf picks the minimum of a list that must not be
  // empty. The split covers the full manifest before --only filters it, so the filter never moves
  // an entry to another shard.
  std::vector<int> shard_of = ShardOf(m.entries, std::max(1, shards));
  std::map<std::string, cairo_surface_t*> rendered;
  for (size_t i = 0; i < m.entries.size(); ++i) {
    const ArtEntry& e = m.entries[i];
    if (!only.empty() && e.file.find(only) == std::string::npos) continue;
    // Shard numbers count from 0. Preview ignores them, since WriteScenes needs the rendered
    // pictures together in one process.
    if (preview_dir.empty() && shard_of[i] != shard) continue;
    // Preview reports an entry with no recipe and carries on; in a plain output run, Render throws
    // for it and the whole run stops.
    if (!preview_dir.empty() && !AllRecipes().count(e.recipe)) {
      std::cerr << "artgen: skipping " << e.file << " (no recipe '" << e.recipe << "')\n";
      continue;
    }
    cairo_surface_t* s = Render(e);
    if (!out_dir.empty()) Emit(e, s, out_dir);
    if (!preview_dir.empty()) {
      WriteContactSheet(e, s, preview_dir);
      // In preview mode the map takes over the surface, which has to live until WriteScenes has
      // used it; otherwise it is freed at once to keep memory low.
      rendered[e.file] = s;
    } else {
      cairo_surface_destroy(s);
    }
  }
  if (!preview_dir.empty()) {
    WriteScenes(m, rendered, preview_dir);
    for (auto& [name, s] : rendered) cairo_surface_destroy(s);
  }
  // Written last, because an exception anywhere above skips it and so leaves no fresh stamp after
  // a failed run.
  if (!stamp.empty()) WriteWhole(stamp, {'o', 'k', '\n'});
  return 0;
}

}  // namespace

// Turns exceptions from parsing, loading, drawing or writing into one line on stderr and exit code
// 1, so a calling build can see the failure.
int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& ex) {
    std::cerr << "artgen: " << ex.what() << "\n";
    return 1;
  }
}
