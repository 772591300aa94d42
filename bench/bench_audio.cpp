// The cost of a placed effect on the game thread, through OpenAL Soft with its
// mixer running (the "wave" backend into /dev/null stands in for a sound card),
// and through the null output (our bookkeeping alone).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "audio/openal_output.h"
#include "engine/null_backend.h"
#include "engine/null_platform.h"
#include "game/game.h"

namespace {

void SilentOpenAl() {
  static const bool done = [] {
    const std::filesystem::path conf = std::filesystem::temp_directory_path() / "ferrodune-bench-alsoft.conf";
    std::ofstream(conf) << "[general]\ndrivers = wave\n[wave]\nfile = /dev/null\n";
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
    return true;
  }();
  (void)done;
}

void PlaceEffects(benchmark::State& state, AudioOutputFactory open) {
  EngineDevice dev(MakeNullBackend());
  dev.Initialize();
  NullPlatform plat;
  Game g(dev, plat);
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  g.roots.program_dir = program.string();
  g.roots.data_dir = (program / "data").string();
  g.settings.enable_sound = true;
  g.settings.enable_music = false;
  g.sound.open_output = open;
  InitSound(g);
  if (g.sound.output == nullptr || g.sound.samples[0] == 0) {
    state.SkipWithError("no output or no sounds (build the data target)");
    return;
  }
  // A busy arena: explosions over their cap, shots, spits and mutters in turn.
  constexpr SoundId kIds[] = {SoundId::Explosion, SoundId::Laser,    SoundId::BugSpit1,
                              SoundId::Explosion, SoundId::LaserHit, SoundId::RobotMutter2};
  size_t i = 0;
  for (auto _ : state) {
    PlaySoundAt(g, kIds[i % std::size(kIds)], static_cast<double>(i % 9) - 4, static_cast<double>(i % 5) - 2);
    ++i;
  }
  FreeSound(g);
}

}  // namespace

static void BM_PlaySoundAt(benchmark::State& state) {
  SilentOpenAl();
  PlaceEffects(state, OpenOpenAlOutput);
}
BENCHMARK(BM_PlaySoundAt);

static void BM_PlaySoundAtNullOutput(benchmark::State& state) { PlaceEffects(state, nullptr); }
BENCHMARK(BM_PlaySoundAtNullOutput);
