// Which image slot each particle picture is. Slots live for the whole run, so
// resolving at draw time is cheap and a particle never holds a pointer.
#include "effects/particle_engine.h"
#include "game/game.h"

namespace {

const SpriteImage& Sheet(const Game& g, MonsterKind kind, KindSheet sheet) { return g.images.kind(kind)[sheet]; }

}  // namespace

const SpriteImage& FxSprite(const Game& g, FxImage image) {
  static const SpriteImage kEmpty;
  const Images& im = g.images;
  using K = MonsterKind;
  using S = KindSheet;
  switch (image) {
    case FxImage::None: return kEmpty;
    case FxImage::Explosion: return im.explosion;
    case FxImage::Rain: return im.rain;
    case FxImage::Fog: return im.fog;
    case FxImage::BloodBox: return im.blood_box;
    case FxImage::GibsBox: return im.gibs_box;
    case FxImage::RockChunk1: return im.chunck_01;
    case FxImage::RockChunk2: return im.chunck_02;
    case FxImage::MetalShard: return im.chunck_03;
    case FxImage::FreezeChunk: return im.freeze_chunck;
    case FxImage::Light: return im.light;
    case FxImage::Smoke: return im.smoke;
    case FxImage::Flame: return im.flame;
    case FxImage::Shipes: return im.shipes;
    case FxImage::Ray1: return im.ray_01;
    case FxImage::Ray3: return im.ray_03;
    case FxImage::Gate1: return im.gate_01;
    case FxImage::Gate2: return im.gate_02;
    case FxImage::BombChunk1: return im.bomb_chunck_01;
    case FxImage::BombChunk2: return im.bomb_chunck_02;
    case FxImage::BombChunk3: return im.bomb_chunck_03;
    case FxImage::BombChunk4: return im.bomb_chunck_04;
    case FxImage::RobotFire: return Sheet(g, K::ShootingRobot, S::Fire);
    case FxImage::BomberChunk1: return Sheet(g, K::Bomber, S::Chunk1);
    case FxImage::BomberChunk2: return Sheet(g, K::Bomber, S::Chunk2);
    case FxImage::BomberChunk3: return Sheet(g, K::Bomber, S::Chunk3);
    case FxImage::Saliva: {
      // Whichever spitting kind loaded the drop picture.
      for (K k : {K::SalivaSpitter, K::SpittingBoss})
        if (Sheet(g, k, S::SalivaDrop).loaded) return Sheet(g, k, S::SalivaDrop);
      return Sheet(g, K::SalivaSpitter, S::SalivaDrop);
    }
    case FxImage::EmberSmall: {
      for (K k : {K::EmberSpitter, K::SpittingBoss})
        if (Sheet(g, k, S::Ember).loaded) return Sheet(g, k, S::Ember);
      return Sheet(g, K::EmberSpitter, S::Ember);
    }
    case FxImage::SpittingBossDeath: return Sheet(g, K::SpittingBoss, S::Death);
    case FxImage::GiantGlow: return Sheet(g, K::RevivingGiant, S::Glow);
    case FxImage::GiantRemains: return Sheet(g, K::RevivingGiant, S::DeathMainpart);
    case FxImage::GiantLegs: return Sheet(g, K::RevivingGiant, S::DeathPartLegs);
    case FxImage::GiantParts: return Sheet(g, K::RevivingGiant, S::DeathParts);
    case FxImage::GiantChunks: return Sheet(g, K::RevivingGiant, S::AfterdeathChunks);
    case FxImage::GiantExplosion: return Sheet(g, K::RevivingGiant, S::Explode);
    case FxImage::WandererDead: return Sheet(g, K::Wanderer, S::Dead);
    case FxImage::RobotDead: return Sheet(g, K::ShootingRobot, S::Dead);
    case FxImage::SalivaSpitterDead: return Sheet(g, K::SalivaSpitter, S::Dead);
    case FxImage::FireRayHunterDead: return Sheet(g, K::FireRayHunter, S::Dead);
    case FxImage::HunterDead: return Sheet(g, K::Hunter, S::Dead);
    case FxImage::BroodlingDead: return Sheet(g, K::Broodling, S::Dead);
    case FxImage::ToughHunterDead: return Sheet(g, K::ToughHunter, S::Dead);
    case FxImage::EmberSpitterDead: return Sheet(g, K::EmberSpitter, S::Dead);
    case FxImage::BroodMotherDead: return Sheet(g, K::BroodMother, S::Dead);
    case FxImage::MineLayerDead: return Sheet(g, K::MineLayer, S::Dead);
    case FxImage::FlameCasterDead: return Sheet(g, K::FlameCaster, S::Dead);
    case FxImage::BomberDead: return Sheet(g, K::Bomber, S::Dead);
    case FxImage::GiantDead: return Sheet(g, K::RevivingGiant, S::CompletelyDead);
    case FxImage::FirePlus: return im.fire_plus;
    case FxImage::HealthPlus: return im.health_plus;
    case FxImage::BombPlus: return im.bomb_plus;
    case FxImage::SpeedPlus: return im.speed_plus;
    case FxImage::DistBomb: return im.dist_bomb;
    case FxImage::Freeze: return im.freeze;
    case FxImage::PushBomb: return im.push_bomb;
    case FxImage::LivePlus: return im.live_plus;
    case FxImage::Scores50: return im.scores_50;
    case FxImage::Scores100: return im.scores_100;
    case FxImage::Scores200: return im.scores_200;
    case FxImage::StopBomb: return im.stop_bomb;
    case FxImage::BonusTicks: return im.bonus_ticks;
    case FxImage::Lemon: return im.lemon;
    case FxImage::Bomb: return im.bomb;
    case FxImage::Bomb2: return im.bomb2;
    case FxImage::BomberBomb: return Sheet(g, K::Bomber, S::Bomb);
    case FxImage::Count: break;
  }
  return kEmpty;
}
