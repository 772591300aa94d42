// The arena drawn from its cached layer must be the arena drawn whole, pixel
// for pixel: every tile set, with floor things against the walls, rain, fog,
// shadows on and off, and a breakable wall going through its frames and away.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/frame_loop.h"
#include "engine/null_platform.h"
#include "engine/raster/raster_backend.h"
#include "engine/screen_size.h"
#include "game/game.h"
#include "resources/image_loading.h"

namespace {

// A mission scene built by hand instead of from a map file, with the means to render it both ways
// and compare. When the backend or the graph folder is missing, ok stays false and the images and
// map are not set up, so check it before using anything else.
struct ArenaFixture {
  explicit ArenaFixture(const std::string& mood) : device(MakeRasterBackend()), g(device, platform) {
    ok = device.Initialize() && std::filesystem::exists(std::string(FERRODUNE_TEST_DATA) + "/graph");
    if (!ok) return;
    g.roots.program_dir = std::filesystem::path(FERRODUNE_TEST_DATA).parent_path().string();
    g.roots.data_dir = FERRODUNE_TEST_DATA;
    CreateImageSlots(g);
    LoadFonts(g);
    LoadMissionImages(g);
    LoadBonusImages(g);
    LoadWeatherImages(g);
    LoadBombImages(g);
    g.mission.particles = std::make_unique<CParticleEngine>();
    g.state.screen = GameScreen::Mission;
    g.state.mode = GameMode::Training;
    for (int c = 0; c < kMapColumns; ++c)
      for (int r = 0; r < kMapRows; ++r) {
        FileCell& f = g.mission.map.file_cell(c, r);
        f = FileCell{};
        // The border is a solid ring, and pillars stand where column and row are both even.
        const bool ring = c == 0 || r == 0 || c == kMapColumns - 1 || r == kMapRows - 1;
        if (ring || (c % 2 == 0 && r % 2 == 0)) f.has_tile = f.solid = f.visible = 1;
        // Inner cells get patterns 2 to 4: cell (6, 6) has 2 + 12 % 3 = 2, so the later step that
        // sets 5 is a visible change of value.
        f.pattern = static_cast<uint8_t>(ring ? 1 : 2 + (c + r) % 3);
        BuildCell(g, c, r);
      }
    // Columns 3, 6, 9 and 12 of row 5, an odd row and so free of pillars. The last argument
    // alternates 2, 1, 2, 1.
    for (int c = 3; c < 14; c += 3) AddDestructibleWall(g, c, 5, 1 + c % 2);
    g.mission.map.tile_set_name = "data\\textures\\tiles_" + mood + ".tga";
    std::string error;
    LoadSprite(g.device, g.mission.map.background, g.Path("data\\textures\\bg_" + mood + ".jpg"), 800, 600, 1024, 1024,
               5, 0, error);
    LoadSprite(g.device, g.mission.map.tile_set, g.Path(g.mission.map.tile_set_name), 48, 48, 512, 512, 5, 0, error);
    g.settings.gfx_shadows = true;
    g.settings.gfx_rain = g.settings.gfx_fog = true;
    g.mission.map.rain_allowed = g.mission.map.fog_allowed = true;
  }

  // Things on the floor pressed against walls and pillars, debris, rain and a fog bank.
  void Scatter() {
    using K = ParticleKind;
    const struct {
      K kind;
      double x, y;
    } things[] = {
        {K::BloodStain, 100, 100}, {K::SlimeStain, 140, 190}, {K::SootStain, 470, 230},     {K::WandererCorpse, 60, 60},
        {K::WallRubble, 150, 250}, {K::Gibs, 290, 330},       {K::CrateSplinter, 430, 250}, {K::RainDrop, 200, 150},
        {K::RainDrop, 620, 400},   {K::FogBank, 300, 200},    {K::BombShrapnel, 510, 300},
    };
    // Needs the particle engine the constructor creates, so it must not run on a fixture that is
    // not ok.
    for (const auto& t : things) g.mission.particles->Spawn(g, t.kind, t.x, t.y);
  }

  // The frame drawn one way and read back.
  std::vector<uint32_t> Frame(bool from_layer) {
    // Marking the layer unsupported makes the renderer draw the arena whole. No logic tick runs
    // between the two frames, so both show the same game state.
    g.arena_layer.unsupported = !from_layer;
    AsphyreTimer1Render(g);
    std::vector<uint32_t> pixels;
    device.backend().ReadPixels(pixels);
    return pixels;
  }

  // The first pixel where the two ways differ, or -1.
  int FirstDifference() {
    const std::vector<uint32_t> whole = Frame(false);
    const std::vector<uint32_t> layered = Frame(true);
    // Frames that are empty or differ in size count as a difference at pixel 0; otherwise a failed
    // read-back would pass with nothing compared.
    if (whole.size() != layered.size() || whole.empty()) return 0;
    for (size_t i = 0; i < whole.size(); ++i)
      if (whole[i] != layered[i]) return static_cast<int>(i);
    return -1;
  }

  // Members are built in this order, and g is constructed from device and platform, so both must
  // stay above it. Destruction runs in reverse, so g goes first.
  EngineDevice device;
  NullPlatform platform;
  Game g;
  bool ok = false;
};

// Pixels lie row by row, so index kScreenWidth + 3 is (3, 1).
std::string At(int i) { return "(" + std::to_string(i % kScreenWidth) + ", " + std::to_string(i / kScreenWidth) + ")"; }

class ArenaLayerLooks : public testing::TestWithParam<const char*> {};

// One fixture serves all steps, so their changes add up: the wall that cracks is the one later
// destroyed, and the last comparisons run with shadows off.
TEST_P(ArenaLayerLooks, SameAsTheArenaDrawnWhole) {
  ArenaFixture f(GetParam());
  if (!f.ok) GTEST_SKIP() << "no data folder";
  struct Step {
    const char* what;
    void (*change)(ArenaFixture&);
  };
  const Step steps[] = {
      {"bare arena", [](ArenaFixture&) {}},
      {"floor things, rain and fog", [](ArenaFixture& a) { a.Scatter(); }},
      {"a wall cracks", [](ArenaFixture& a) { a.g.mission.map.dest_walls[1].frame = 2; }},
      {"the wall is gone", [](ArenaFixture& a) { DestroyWall(a.g, 1, false); }},
      {"a pillar turns invisible", [](ArenaFixture& a) { a.g.mission.map.cell(4, 4).visible = false; }},
      {"a cell changes pattern", [](ArenaFixture& a) { a.g.mission.map.cell(6, 6).pattern = 5; }},
      {"shadows off", [](ArenaFixture& a) { a.g.settings.gfx_shadows = false; }},
      {"particles move on",
       [](ArenaFixture& a) {
         // Particles are advanced directly, without a full logic tick, so nothing else in the
         // mission moves.
         for (int i = 0; i < 30; ++i) a.g.mission.particles->UpdateParticles(a.g);
       }},
  };
  for (const Step& s : steps) {
    s.change(f);
    // Twice: once while the layer is redrawn, once drawn from it.
    for (int pass = 0; pass < 2; ++pass) {
      const int i = f.FirstDifference();
      // EXPECT rather than ASSERT, so the remaining steps still run after a mismatch, though they
      // inherit the changes made so far.
      EXPECT_EQ(i, -1) << s.what << ", pass " << pass << ": first difference at " << At(i);
    }
  }
}

// Each value fills in the names of a tile sheet and a background picture, tiles_sand.tga and
// bg_sand.jpg for the first.
INSTANTIATE_TEST_SUITE_P(TileSets, ArenaLayerLooks, testing::Values("sand", "ice", "rock", "base"));

}  // namespace
