// Map start on the worst map the reader accepts: every cell places something,
// every list is full, the largest texture sheet is named as often as a map may,
// and the rest of the biggest accepted file is more records of one list (the
// argument picks which). Read from the data folder beside the binary (build the
// `data` target first), on the null device. The target is under 150 ms.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/device.h"
#include "engine/null_backend.h"
#include "engine/null_platform.h"
#include "game/game.h"
#include "world/map_file.h"
#include "world/map_save_load.h"

namespace {

enum Filler { kTriggers, kWaypoints, kTextures, kScenery };

Waypoint LinkedWaypoint(int i, int n) {
  Waypoint w;
  w.x = 48 * (i % kMapColumns) + 24;
  w.y = 48 * (i / kMapColumns % kMapRows) + 24;
  for (int k = 0; k < kWaypointLinks; ++k) w.links[static_cast<size_t>(k)] = static_cast<int16_t>((i + k + 1) % n);
  return w;
}

SceneryItem BusyScenery(int i) {
  SceneryItem it;
  it.texture = static_cast<uint16_t>(i % 32);
  it.layer = static_cast<uint8_t>(i % 10);
  it.x = static_cast<int16_t>(i * 3);
  it.y = static_cast<int16_t>(i * 2);
  it.repeat_x = 255;  // cut to the arena by the reader
  it.repeat_y = 255;
  it.frame_anim = 1;
  it.frame_count = 4;
  it.cycle = 1;
  it.cycle_count = 10;
  it.cycle_steps = 8;
  for (AnimChannel* ch : {&it.alpha_channel, &it.zoom_channel, &it.angle_channel, &it.dx_channel}) {
    ch->enable = 1;
    ch->mode = 1;
    ch->period = 700;
    ch->amplitude = 40;
    ch->base = 200;
  }
  return it;
}

TriggerZone LongTrigger(int i) {
  TriggerZone t;
  t.active = 1;
  t.x = 48 * (i % kMapColumns);
  t.y = 48 * (i / kMapColumns % kMapRows);
  t.width = t.height = 48;
  t.text = std::string(kTriggerTextLength, 'x');
  return t;
}

TextureRecord BigTexture() {
  TextureRecord t;
  t.name = "tiles_base.tga";
  t.texture_width = t.texture_height = 512;
  t.pattern_width = t.pattern_height = 48;
  return t;
}

// Sections of one list appended to `bytes` until the file reaches `limit`.
void AppendFiller(std::vector<uint8_t>& bytes, Filler filler, size_t limit) {
  constexpr size_t kHead = kMapMagicSize + kSectionHeaderSize + kWallsPayloadSize;
  while (true) {
    MapFileData more;
    size_t record = 0;
    switch (filler) {
      case kTriggers: record = kTriggerZoneSize; break;
      case kWaypoints: record = kWaypointSize; break;
      case kTextures: record = kTextureRecordSize; break;
      case kScenery: record = kSceneryItemSize; break;
    }
    const size_t room = limit - bytes.size();
    if (room < kSectionHeaderSize + record) return;
    const size_t n = std::min<size_t>((room - kSectionHeaderSize) / record, 65535);
    for (size_t i = 0; i < n; ++i) {
      const int k = static_cast<int>(i);
      switch (filler) {
        case kTriggers: more.triggers.push_back(LongTrigger(k)); break;
        case kWaypoints: more.waypoints.push_back(Waypoint{}); break;  // unlinked: all pruned
        case kTextures: more.textures.push_back(BigTexture()); break;
        case kScenery: more.scenery.push_back(BusyScenery(k)); break;
      }
    }
    const std::vector<uint8_t> encoded = EncodeMapFile(more);
    bytes.insert(bytes.end(), encoded.begin() + static_cast<std::ptrdiff_t>(kHead), encoded.end());
  }
}

std::vector<uint8_t> WorstMap(Filler filler) {
  MapFileData d;
  d.has_walls = true;
  d.header.kind = 2;  // training: no unlock check, both players
  d.header.title = "worst";
  d.header.tile_set = "tiles_base.tga";
  d.header.background = "bg_base.jpg";
  d.header.rain_allowed = d.header.fog_allowed = 1;
  // Every cell places something: both players, then every monster, spawner and effect code.
  int code = 4;
  for (int c = 0; c < kMapColumns; ++c)
    for (int r = 0; r < kMapRows; ++r) {
      FileCell& cell = d.cell(c, r);
      cell.has_tile = cell.visible = 1;
      cell.object_code = static_cast<uint8_t>(code);
      code = code == 27 ? 4 : code + 1;
    }
  d.cell(0, 0).object_code = 1;
  d.cell(16, 12).object_code = 2;
  d.has_bonus = true;
  for (BonusPermission& b : d.bonus) {
    b.lay = 1;
    b.allowed.fill(1);
  }
  const int n = static_cast<int>(kMaxMapListSize);
  for (size_t i = 0; i < kMaxMapTextures; ++i) d.textures.push_back(BigTexture());
  for (int i = 0; i < n; ++i) {
    d.scenery.push_back(BusyScenery(i));
    d.waypoints.push_back(LinkedWaypoint(i, n));
    d.triggers.push_back(LongTrigger(i));
    ScriptZone z;
    z.active = 1;
    z.script = "missing.txt";
    d.script_zones.push_back(z);
    SoundPointRecord s;
    s.sound = "missing.wav";
    d.sound_points.push_back(s);
  }
  std::vector<uint8_t> bytes = EncodeMapFile(d);
  AppendFiller(bytes, filler, kMaxMapFileBytes);
  return bytes;
}

}  // namespace

static void BM_StartWorstMap(benchmark::State& state) {
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  if (!std::filesystem::exists(program / "data" / "textures" / "tiles_base.tga")) {
    state.SkipWithError("no data folder beside the binary; build the data target");
    return;
  }
  EngineDevice dev(MakeNullBackend());
  dev.Initialize();
  NullPlatform plat;
  Game g(dev, plat);
  g.roots.program_dir = program.string();
  g.roots.data_dir = (program / "data").string();
  g.log_path = "/dev/null";
  g.state.profile_name = "bench";
  const std::vector<uint8_t> bytes = WorstMap(static_cast<Filler>(state.range(0)));
  for (auto _ : state) {
    if (!ReadMapBytes(g, bytes, "data\\maps\\training\\worst.map")) {
      state.SkipWithError("the reader refused the map");
      return;
    }
  }
  state.counters["file_kb"] = static_cast<double>(bytes.size()) / 1024.0;
  state.counters["waypoints"] = static_cast<double>(g.mission.map.waypoints.size());
  state.counters["scenery"] = static_cast<double>(g.mission.map.scenery.size());
}
// 0 long trigger texts, 1 unlinked waypoints, 2 texture records, 3 scenery items.
BENCHMARK(BM_StartWorstMap)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
