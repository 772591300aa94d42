#pragma once
// Sound effects: the table of samples loaded at start-up, flat and placed
// playback around player 1, and the map's looping sound points.
#include <array>
#include <memory>
#include <vector>

#include "audio/audio_output.h"

struct Game;

// Values are the ids callers pass to PlaySound and PlaySoundAt.
enum class SoundId : int {
  Explosion = 0,
  Laser = 1,
  LaserHit = 2,
  Error = 3,
  PushBomb = 4,
  RobotMutter1 = 5,
  RobotMutter2 = 6,
  RobotMutter3 = 7,
  BonusPickUp = 8,
  BonusPickUp2 = 9,
  SpeedBonus = 10,
  LemonBonus = 11,
  StoneCrash = 12,
  AsteroidCrash = 13,
  ShipEngine = 14,
  BugSpit1 = 15,
  BugSpit2 = 16,
  FireRayStart = 17,
  FireRayEnd = 18,
  MinigameLoop = 19,
  Medal = 20,
  NewRank = 21,
};
inline constexpr int kSoundCount = 22;

struct SoundTableRow {
  SoundId id;
  const char* file;  // in the sound folder
  bool looping;      // loops are flat; the others are loaded for placing
  int max_playbacks;
};

// clang-format off
inline constexpr std::array<SoundTableRow, kSoundCount> kSoundTable{{
    {SoundId::Explosion,     "expl.wav",             false, 5},
    {SoundId::Laser,         "laser.wav",            false, 10},
    {SoundId::LaserHit,      "lashit.wav",           false, 10},
    {SoundId::Error,         "error.wav",            false, 10},
    {SoundId::PushBomb,      "pushbomb.wav",         false, 10},
    {SoundId::RobotMutter1,  "robot_misk_1.wav",     false, 10},
    {SoundId::RobotMutter2,  "robot_misk_2.wav",     false, 10},
    {SoundId::RobotMutter3,  "robot_misk_3.wav",     false, 10},
    {SoundId::BonusPickUp,   "BonusPickUp.ogg",      false, 10},
    {SoundId::BonusPickUp2,  "BonusPickUp2.ogg",     false, 10},
    {SoundId::SpeedBonus,    "SpeedBonus.ogg",       false, 10},
    {SoundId::LemonBonus,    "LemonBonus.ogg",       false, 10},
    {SoundId::StoneCrash,    "AsteroidCrash1.ogg",   false, 10},
    {SoundId::AsteroidCrash, "AsteroidCrash2.ogg",   false, 10},
    {SoundId::ShipEngine,    "SpaceShipEngine.ogg",  true,  10},
    {SoundId::BugSpit1,      "BugSplit_1.wav",       false, 10},
    {SoundId::BugSpit2,      "BugSplit_2.wav",       false, 10},
    {SoundId::FireRayStart,  "Creo_preFire.wav",     false, 10},
    {SoundId::FireRayEnd,    "Creo_postFire.wav",    false, 10},
    {SoundId::MinigameLoop,  "Minigame.ogg",         true,  10},
    {SoundId::Medal,         "medails.ogg",          false, 3},
    {SoundId::NewRank,       "medails2.ogg",         false, 3},
}};
// clang-format on

// World pixels per unit of the 3-D space, by what makes the sound.
inline constexpr double kExplosionUnit = 40;
inline constexpr double kLaserUnit = 30;
inline constexpr double kLaserHitUnit = 40;
inline constexpr double kRobotUnit = 30;
inline constexpr double kSpitUnit = 30;
inline constexpr double kFireRayUnit = 80;

struct SoundState {
  // Opens the output when sound or music starts; the game binary sets the
  // real device, everything else (tests, headless runs) gets the null one.
  AudioOutputFactory open_output = nullptr;
  std::unique_ptr<AudioOutput> output;  // null: no device, every call silent
  bool opened = false;                  // the open was tried (once per run)
  std::array<SampleHandle, kSoundCount> samples{};
  std::vector<SampleHandle> ambient_samples;  // the current map's sound points
};

void InitSound(Game& g);
void FreeSound(Game& g);
// Loops of the map's sound points, placed around player 1; Stop ends them
// when the map's lists are cleared.
void StartAmbientSounds(Game& g);
void UpdateAmbientSounds(Game& g);
void StopAmbientSounds(Game& g);
void PlaySound(Game& g, int id);
// dx, dy: the source's offset from player 1 divided by the caller's unit size.
void PlaySoundAt(Game& g, int id, double dx, double dy);
inline void PlaySound(Game& g, SoundId id) { PlaySound(g, static_cast<int>(id)); }
inline void PlaySoundAt(Game& g, SoundId id, double dx, double dy) { PlaySoundAt(g, static_cast<int>(id), dx, dy); }
// Stops every playing sound at once (paused music stays paused).
void SilenceAll(Game& g);
// What the player is told, once, when no output opens.
inline constexpr const char* kNoAudioDeviceText = "No audio device found: the game plays without sound and music.";
// The output, opened on first use when sound or music is enabled; null when none.
AudioOutput* OpenAudio(Game& g);
