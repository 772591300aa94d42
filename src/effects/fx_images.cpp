// Which image slot each particle picture is. Slots live for the whole run, so
// resolving at draw time is cheap and a particle never holds a pointer.
#include "effects/particle_engine.h"
#include "game/game.h"

namespace {

// Hands on a reference to the slot itself, so what a caller sees follows whatever is loaded into
// it later.
const SpriteImage& Sheet(const Game& g, MonsterKind kind, KindSheet sheet) { return g.images.kind(kind)[sheet]; }

}  // namespace

// Maps a picture name to its slot on each call. General pictures come straight from Images, those
// tied to a monster from that kind's sheets. The result is a reference and is never null, but the
// slot behind it may not be loaded.
const SpriteImage& FxSprite(const Game& g, FxImage image) {
  // Static because it is returned by reference; a plain local would be gone by the time the caller
  // drew it.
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
    case FxImage::Chunck1: return im.chunck_01;
    case FxImage::Chunck2: return im.chunck_02;
    case FxImage::Chunck3: return im.chunck_03;
    case FxImage::FreezeChunck: return im.freeze_chunck;
    case FxImage::Light: return im.light;
    case FxImage::Smoke: return im.smoke;
    case FxImage::Flame: return im.flame;
    case FxImage::Shipes: return im.shipes;
    case FxImage::Ray1: return im.ray_01;
    case FxImage::Ray3: return im.ray_03;
    case FxImage::Gate1: return im.gate_01;
    case FxImage::Gate2: return im.gate_02;
    case FxImage::BombChunck1: return im.bomb_chunck_01;
    case FxImage::BombChunck2: return im.bomb_chunck_02;
    case FxImage::BombChunck3: return im.bomb_chunck_03;
    case FxImage::BombChunck4: return im.bomb_chunck_04;
    case FxImage::Enemy2Fire: return Sheet(g, K::Enemy2, S::Fire);
    case FxImage::Enemy13Chunck1: return Sheet(g, K::Enemy13, S::Chunk1);
    case FxImage::Enemy13Chunck2: return Sheet(g, K::Enemy13, S::Chunk2);
    case FxImage::Enemy13Chunck3: return Sheet(g, K::Enemy13, S::Chunk3);
    // Enemy3 is asked before Enemy15, so its picture wins when both are loaded.
    case FxImage::Saliva: {
      // Whichever spitting kind loaded the drop picture.
      for (K k : {K::Enemy3, K::Enemy15})
        if (Sheet(g, k, S::SalivaDrop).loaded) return Sheet(g, k, S::SalivaDrop);
      // With neither loaded, the caller still gets a valid reference, to a slot whose loaded flag
      // is false.
      return Sheet(g, K::Enemy3, S::SalivaDrop);
    }
    case FxImage::EmberSmall: {
      // Same search as for saliva, with Enemy8 ahead of Enemy15 and as the fallback.
      for (K k : {K::Enemy8, K::Enemy15})
        if (Sheet(g, k, S::Ember).loaded) return Sheet(g, k, S::Ember);
      return Sheet(g, K::Enemy8, S::Ember);
    }
    // Enemy15 keeps its death picture under the Death sheet, not Dead like the numbered corpses
    // below.
    case FxImage::Enemy15Death: return Sheet(g, K::Enemy15, S::Death);
    case FxImage::Enemy16Glow: return Sheet(g, K::Enemy16, S::Glow);
    case FxImage::DeathMainpart: return Sheet(g, K::Enemy16, S::DeathMainpart);
    case FxImage::DeathPartLegs: return Sheet(g, K::Enemy16, S::DeathPartLegs);
    case FxImage::DeathParts: return Sheet(g, K::Enemy16, S::DeathParts);
    case FxImage::AfterdeathChunks: return Sheet(g, K::Enemy16, S::AfterdeathChunks);
    case FxImage::Enemy16Explode: return Sheet(g, K::Enemy16, S::Explode);
    case FxImage::Dead1: return Sheet(g, K::Enemy1, S::Dead);
    case FxImage::Dead2: return Sheet(g, K::Enemy2, S::Dead);
    case FxImage::Dead3: return Sheet(g, K::Enemy3, S::Dead);
    case FxImage::Dead4: return Sheet(g, K::Enemy4, S::Dead);
    case FxImage::Dead5: return Sheet(g, K::Enemy5, S::Dead);
    case FxImage::Dead6: return Sheet(g, K::Enemy6, S::Dead);
    case FxImage::Dead7: return Sheet(g, K::Enemy7, S::Dead);
    case FxImage::Dead8: return Sheet(g, K::Enemy8, S::Dead);
    case FxImage::Dead9: return Sheet(g, K::Enemy9, S::Dead);
    case FxImage::Dead10: return Sheet(g, K::Enemy10, S::Dead);
    case FxImage::Dead11: return Sheet(g, K::Enemy11, S::Dead);
    case FxImage::Dead13: return Sheet(g, K::Enemy13, S::Dead);
    // The exception among the numbered corpses: this one uses the CompletelyDead sheet, so it
    // cannot be folded into a rule that maps each number to Dead.
    case FxImage::Dead16: return Sheet(g, K::Enemy16, S::CompletelyDead);
    // Some of these item pictures have a second use: the lost-bonus marker in DrawCombat shows
    // FirePlus, BombPlus, SpeedPlus and PushBomb as its icons.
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
    // Unlike the two bombs above, this one lives in a monster's sheets and depends on that kind
    // being loaded.
    case FxImage::Enemy13Bomb: return Sheet(g, K::Enemy13, S::Bomb);
    // Count is no picture. Naming it here lets the switch do without a default, so a compiler that
    // checks enum switches can point out a picture added without a slot.
    case FxImage::Count: break;
  }
  // Reached by Count and by a number cast to FxImage that matches no case; both get the empty
  // picture.
  return kEmpty;
}
