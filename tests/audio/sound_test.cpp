// Effects as the game plays them: which sample, where, how loud, and nothing
// at all with sound switched off.
#include <gtest/gtest.h>

#include <cmath>

#include "arsenal/arena_fixture.h"
#include "audio/spy_output.h"
#include "effects/particle_engine.h"

namespace {

class SoundTest : public ArenaTest {
 protected:
  void SetUp() override {
    ArenaTest::SetUp();
    SpyOutput::opened = 0;
    SpyOutput::last = nullptr;
    g.sound.open_output = SpyOutput::Open;
    g.settings.enable_sound = true;
    g.settings.enable_music = false;
    g.settings.sound_volume = 75;
  }
  SampleHandle Sample(SoundId id) const { return g.sound.samples[static_cast<size_t>(id)]; }
};

TEST_F(SoundTest, TableLoadsInOrderFromTheSoundFolder) {
  InitSound(g);
  ASSERT_NE(SpyOutput::last, nullptr);
  const auto& loaded = SpyOutput::last->loaded;
  ASSERT_EQ(loaded.size(), kSoundTable.size());
  EXPECT_EQ(loaded[0], g.roots.data_dir + "/sound/expl.wav");
  EXPECT_EQ(loaded[21], g.roots.data_dir + "/sound/medails2.ogg");
}

TEST_F(SoundTest, PlacedEffectsSitAtTheCallersOffsetAtTheEffectVolume) {
  InitSound(g);
  SpyOutput& spy = *SpyOutput::last;
  // A bomb four cells right of and one below player 1: 192 and 48 pixels, 40 to a unit.
  Place(1, 3, 3);
  const int slot = LayBomb(g, 1, 1, 0xffffffff, 0, false, 7, 4);
  ASSERT_NE(slot, kNoSlot);
  ExplodeBomb(g, slot);
  const SpyOutput::Channel* boom = spy.Newest(Sample(SoundId::Explosion));
  ASSERT_NE(boom, nullptr);
  EXPECT_FLOAT_EQ(boom->x, 4.8f);
  EXPECT_FLOAT_EQ(boom->y, 1.2f);
  EXPECT_EQ(boom->z, 0.0f);
  EXPECT_EQ(boom->volume, 75);
  EXPECT_EQ(boom->state, ChannelState::Playing);
  EXPECT_GT(spy.apply3d, 0);
  // The lay sound is flat: it never moves from the listener.
  const SpyOutput::Channel* lay = spy.Newest(Sample(SoundId::PushBomb));
  ASSERT_NE(lay, nullptr);
  EXPECT_EQ(lay->x, 0.0f);
  // A fire ray 160 pixels to the right, 80 to a unit.
  PlaySoundAt(g, SoundId::FireRayStart, 160 / kFireRayUnit, 0);
  EXPECT_FLOAT_EQ(spy.Newest(Sample(SoundId::FireRayStart))->x, 2.0f);
}

// The robot's shot is heard where it strikes, like the other combat sounds.
TEST_F(SoundTest, ARobotShotHittingAWallIsPlacedWhereItHits) {
  InitSound(g);
  SpyOutput& spy = *SpyOutput::last;
  Place(1, 12, 6);
  const int index = SpawnParticle(g, ParticleKind::RobotFireShot, 48.0 * 4, 48.0 * 6);
  ASSERT_GE(index, 0);
  g.mission.particles->list()[static_cast<size_t>(index)].pattern = 0;  // flying left, into the outer wall
  for (int i = 0; i < 200 && spy.Newest(Sample(SoundId::LaserHit)) == nullptr; ++i)
    g.mission.particles->UpdateParticles(g);
  const SpyOutput::Channel* hit = spy.Newest(Sample(SoundId::LaserHit));
  ASSERT_NE(hit, nullptr);
  // About eleven cells left of player 1, 40 pixels to a unit.
  EXPECT_LT(hit->x, -11.0f);
  EXPECT_GT(hit->x, -15.0f);
  EXPECT_LT(std::abs(hit->y), 1.0f);
}

TEST_F(SoundTest, IdsOutsideTheTableAreIgnored) {
  InitSound(g);
  const size_t before = SpyOutput::last->channels.size();
  for (int id : {-1, kSoundCount, 1000}) {
    PlaySound(g, id);
    PlaySoundAt(g, id, 1, 1);
  }
  EXPECT_EQ(SpyOutput::last->channels.size(), before);
}

TEST_F(SoundTest, WithSoundOffNothingOpensOrLoads) {
  g.settings.enable_sound = false;
  InitSound(g);
  g.mission.map.sound_points.push_back({});
  g.mission.map.sound_points.back().sound = "wind.wav";
  t.dir.Write("data/sound/wind.wav", "x");
  StartAmbientSounds(g);
  PlaySound(g, SoundId::Explosion);
  PlaySoundAt(g, SoundId::Laser, 2, 0);
  UpdateAmbientSounds(g);
  StopAmbientSounds(g);
  FreeSound(g);
  EXPECT_EQ(SpyOutput::opened, 0);
  for (SampleHandle s : g.sound.samples) EXPECT_EQ(s, 0u);
}

TEST_F(SoundTest, MapLoopsFollowPlayerOneAndTheEffectVolume) {
  InitSound(g);
  SpyOutput& spy = *SpyOutput::last;
  Place(1, 2, 2);
  SoundPoint point;
  point.x = static_cast<int32_t>(g.mission.players.p[1].x) + 160;  // 160 pixels right...
  point.y = static_cast<int32_t>(g.mission.players.p[1].y);
  point.sound = "wind.wav";
  point.distance_scale = 2;  // ...at 16 pixels to a unit
  g.mission.map.sound_points.push_back(point);
  StartAmbientSounds(g);
  const SpyOutput::Channel* loop = spy.Newest(spy.loaded.size());
  ASSERT_NE(loop, nullptr);
  EXPECT_EQ(spy.loaded.back(), g.roots.data_dir + "/sound/wind.wav");
  EXPECT_TRUE(loop->looping);
  EXPECT_EQ(loop->state, ChannelState::Playing);
  EXPECT_FLOAT_EQ(loop->x, 10.0f);
  // The player walks 32 pixels towards it and turns the effects down: the
  // running loop follows both at once.
  g.mission.players.p[1].x += 32;
  g.settings.sound_volume = 20;
  UpdateAmbientSounds(g);
  EXPECT_FLOAT_EQ(loop->x, 8.0f);
  EXPECT_EQ(loop->volume, 20);
  // Leaving the map ends the loop.
  StopAmbientSounds(g);
  EXPECT_EQ(loop->state, ChannelState::Stopped);
}

}  // namespace
