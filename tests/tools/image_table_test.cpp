// The resource loader's image tables and the art table artgen draws from must
// agree on every picture: file, pattern and texture size, scrambling and format.
// Nothing else ties them, so a sheet redrawn at a new size fails here, not on screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "manifest.h"
#include "resources/image_loading.h"

namespace {

struct LoaderRow {
  std::string table;
  ImageSpec spec;
};

std::vector<LoaderRow> LoaderRows() {
  struct Table {
    const char* name;
    std::span<const SlotSpec> rows;
  };
  const Table tables[] = {
      {"start-up", StartupImageTable()},       {"system", SystemImageTable()},        {"mission", MissionImageTable()},
      {"minigame 1", Minigame1ImageTable()},   {"minigame 2", Minigame2ImageTable()}, {"bonus", BonusImageTable()},
      {"player", PlayerImageTable()},          {"weather", WeatherImageTable()},      {"bomb", BombImageTable()},
      {"final scene", FinalSceneImageTable()},
  };
  std::vector<LoaderRow> out;
  for (const Table& t : tables)
    for (const SlotSpec& row : t.rows) out.push_back({t.name, row.spec});
  for (int kind = 1; kind < kMonsterKindSlots; ++kind)
    for (const KindSheetSpec& row : KindImageTable(static_cast<MonsterKind>(kind)))
      out.push_back({"monster kind " + std::to_string(kind), row.spec});
  return out;
}

// "data\graph\menu\arrkey.ajpg" as the art table names it: "graph/menu/arrkey.ajpg".
std::string ArtName(const std::string& game_path) {
  std::string s = game_path.rfind("data\\", 0) == 0 ? game_path.substr(5) : game_path;
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

bool IsAjpg(const std::string& file) { return file.size() > 5 && file.substr(file.size() - 5) == ".ajpg"; }

// The first disagreement between a loader row and the art entry of its file, or "".
std::string Mismatch(const LoaderRow& row, const art::ArtEntry& e) {
  const ImageSpec& s = row.spec;
  std::ostringstream o;
  o << row.table << " loads " << s.file << " ";
  if (s.pattern_w != e.pattern_w || s.pattern_h != e.pattern_h)
    o << "with pattern " << s.pattern_w << "x" << s.pattern_h << ", the art table draws " << e.pattern_w << "x"
      << e.pattern_h;
  else if (s.texture_w != e.texture_w || s.texture_h != e.texture_h)
    o << "in texture " << s.texture_w << "x" << s.texture_h << ", the art table says " << e.texture_w << "x"
      << e.texture_h;
  // AJPG files carry their own scrambling; the loader's key is unused for them.
  else if (!IsAjpg(e.file) && s.key != art::ScrambleKey(e.scramble))
    o << "with scramble key " << s.key << ", the art table scrambles with " << art::ScrambleKey(e.scramble);
  else if (IsAjpg(e.file) && e.scramble != art::Scramble::None)
    o << "as AJPG, which the art table scrambles once more";
  else if (s.format != e.format)
    o << "as format " << s.format << ", the art table says " << e.format;
  else
    return "";
  return o.str();
}

// Pictures the art table draws that the loader's tables do not name: map
// textures (named by the maps) and the console's snapshot (read by the console).
bool LoadedElsewhere(const std::string& file) { return file.rfind("textures/", 0) == 0 || file == "system/font.jpg"; }

std::string FirstMismatch(const art::Manifest& m, const std::vector<LoaderRow>& rows) {
  for (const art::ArtEntry& e : m.entries) {
    bool loaded = false;
    for (const LoaderRow& row : rows) {
      if (ArtName(row.spec.file) != e.file) continue;
      loaded = true;
      if (std::string why = Mismatch(row, e); !why.empty()) return why;
    }
    if (!loaded && !LoadedElsewhere(e.file)) return e.file + " is drawn but no image table loads it";
  }
  return "";
}

}  // namespace

TEST(ImageTables, AgreeWithTheArtTable) {
  const art::Manifest m = art::LoadManifest(FERRODUNE_ART_MANIFEST);
  const std::vector<LoaderRow> rows = LoaderRows();
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(FirstMismatch(m, rows), "");

  // The check itself notices a change on either side.
  art::Manifest changed = m;
  auto smoke = std::find_if(changed.entries.begin(), changed.entries.end(),
                            [](const art::ArtEntry& e) { return e.file == "graph/other/smoke.tga"; });
  ASSERT_NE(smoke, changed.entries.end());
  smoke->format = 7;
  EXPECT_NE(FirstMismatch(changed, rows).find("format"), std::string::npos);
  changed = m;
  changed.entries.push_back(m.entries.front());
  changed.entries.back().file = "graph/other/new_sheet.tga";
  EXPECT_NE(FirstMismatch(changed, rows).find("no image table loads it"), std::string::npos);
}

// Every sheet a monster kind loads must be drawn: a kind whose sheet is missing
// walks the arena invisible, with only a console line to say why.
TEST(ImageTables, EveryMonsterSheetIsDrawn) {
  const art::Manifest m = art::LoadManifest(FERRODUNE_ART_MANIFEST);
  for (const MonsterKindInfo& info : kMonsterKindTable) {
    const std::span<const KindSheetSpec> sheets = KindImageTable(info.kind);
    EXPECT_FALSE(sheets.empty()) << info.folder;
    for (const KindSheetSpec& row : sheets) {
      const std::string name = ArtName(row.spec.file);
      EXPECT_TRUE(
          std::any_of(m.entries.begin(), m.entries.end(), [&](const art::ArtEntry& e) { return e.file == name; }))
          << info.folder << " loads " << name << ", which no art entry draws";
    }
  }
}
