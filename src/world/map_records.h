#pragma once
// The records of a ".map" file as they are stored, field by field. Plain data
// without engine types, shared by the game's reader and the map compiler.
#include <array>
#include <cstdint>
#include <string>

#include "shell/pilots.h"

inline constexpr int kMapColumns = 17;
inline constexpr int kMapRows = 13;
// The file keeps one spare column and one spare row that never reach the arena.
inline constexpr int kFileColumns = 18;
inline constexpr int kFileRows = 14;
inline constexpr int kBonusChoices = 21;

// Text field limits (String[n]: one length byte, then n characters).
inline constexpr int kMapTitleLength = 30;
inline constexpr int kMapFileNameLength = 30;
inline constexpr int kTextureNameLength = 60;
inline constexpr int kScriptNameLength = 60;
inline constexpr int kTriggerTextLength = 255;
inline constexpr int kSoundNameLength = 255;

// Record sizes on disk.
inline constexpr int kMapHeaderSize = 129;
inline constexpr int kFileCellSize = 6;
inline constexpr int kWallsPayloadSize = kMapHeaderSize + kFileColumns * kFileRows * kFileCellSize;  // 1641
inline constexpr int kBonusEntrySize = 1 + kBonusChoices;                                            // 22
inline constexpr int kBonusPayloadSize = kFileColumns * kFileRows * kBonusEntrySize;                 // 5544
inline constexpr int kSceneryItemSize = 253;
inline constexpr int kTextureRecordSize = 73;
inline constexpr int kScriptZoneSize = 148;
inline constexpr int kWaypointSize = 32;
inline constexpr int kTriggerZoneSize = 281;
inline constexpr int kSoundPointSize = 280;
inline constexpr int kDevelPayloadSize = 40;
inline constexpr int kWaypointLinks = 10;
inline constexpr int kVersusStartSize = 2;
inline constexpr uint8_t kVersusMapKind = 4;  // the header's kind of a versus arena

// One grid position as the map file describes it.
struct FileCell {
  uint8_t has_tile = 0;
  uint8_t pattern = 0;
  uint8_t reserved = 0;
  uint8_t visible = 0;
  uint8_t solid = 0;
  uint8_t object_code = 0;  // what StartMap places here
  friend bool operator==(const FileCell&, const FileCell&) = default;
};

// Byte 0 lays a bonus at map start; the rest allow each bonus choice 0..20.
struct BonusPermission {
  uint8_t lay = 0;
  std::array<uint8_t, kBonusChoices> allowed{};
  friend bool operator==(const BonusPermission&, const BonusPermission&) = default;
};

// The 129-byte header at the start of the walls section.
struct MapHeader {
  uint16_t reserved = 0;
  uint8_t kind = 0;  // GameMode: 1 Story, 2 Training, 3 Survival, 4 Versus, 0 none
  std::string title = "unknown";
  std::string title2;  // kept, never shown
  std::string background;
  std::string tile_set;
  uint8_t rain_allowed = 0;
  uint8_t fog_allowed = 0;
  friend bool operator==(const MapHeader&, const MapHeader&) = default;
};

// Where pilot n (the n-th record) begins a versus round. Only versus arenas
// carry them; the other maps keep their starts in the object codes.
struct VersusStart {
  uint8_t column = 0;
  uint8_t row = 0;
  friend bool operator==(const VersusStart&, const VersusStart&) = default;
};

// The 40-byte devel section.
struct DevelBlock {
  std::array<uint8_t, kDevelPayloadSize> bytes{};
  uint8_t online_allowed() const { return bytes[0]; }
  uint8_t pathfinder() const { return bytes[2]; }
  friend bool operator==(const DevelBlock&, const DevelBlock&) = default;
};

struct TextureRecord {
  std::string name;
  uint32_t runtime = 0;  // holds the loaded image in memory; ignored on reading
  uint16_t texture_width = 0, texture_height = 0;
  uint16_t pattern_width = 0, pattern_height = 0;
  friend bool operator==(const TextureRecord&, const TextureRecord&) = default;
};

// Drives one animated value of a scenery item from the clock.
struct AnimChannel {
  uint8_t enable = 0;
  uint8_t mode = 0;  // 0 rate, 1 cosine, 2 |sine|, 3 tangent, 4 parallax
  uint16_t reserved = 0;
  int32_t period = 0;
  int32_t base = 0;
  int32_t amplitude = 0;
  friend bool operator==(const AnimChannel&, const AnimChannel&) = default;
};

struct SceneryCorner {
  float x = 0, y = 0;  // world pixels
  uint32_t colour = 0;
  friend bool operator==(const SceneryCorner&, const SceneryCorner&) = default;
};

// A decoration; its per-tick state lives in the record and starts as stored.
struct SceneryItem {
  uint16_t texture = 0;
  uint8_t layer = 0;
  uint8_t angle = 0;
  uint16_t zoom = 256;
  uint32_t rgb = 0xffffff;
  uint32_t alpha = 255;
  uint32_t effect = 4;
  int16_t x = 0, dx = 0, y = 0, dy = 0;
  uint8_t pattern = 0;
  uint8_t frame_anim = 0;
  uint8_t frame_count = 0;
  uint8_t frame_delay = 0;
  uint8_t frame_counter = 0;
  uint8_t cycle = 0;
  uint8_t cycle_index = 0;
  uint16_t cycle_steps = 0;
  uint8_t cycle_step = 0;
  uint8_t cycle_count = 0;
  uint16_t reserved1 = 0;
  std::array<uint32_t, 10> cycle_colours{};
  AnimChannel alpha_channel, zoom_channel, angle_channel, dx_channel, dy_channel, src_x_channel, src_y_channel;
  int32_t src_x = 0, src_y = 0;
  uint8_t flip = 0;
  uint8_t mirror = 0;
  uint8_t reserved2 = 0;
  uint8_t free_quad = 0;
  std::array<SceneryCorner, 4> corners{};
  uint8_t repeat_x = 0;
  uint8_t repeat_y = 0;
  friend bool operator==(const SceneryItem&, const SceneryItem&) = default;
};

// Opens a dialog script when player 1 walks in.
struct ScriptZone {
  uint8_t active = 0;
  uint8_t reserved = 0;
  int32_t x = 0, y = 0, width = 0, height = 0;  // world pixels
  std::string script;                           // file in the scripts folder
  std::string start_block;                      // lower case
  uint32_t rearm_delay = 0;                     // 0: one-shot
  uint32_t rearm_countdown = 0;
  friend bool operator==(const ScriptZone&, const ScriptZone&) = default;
};

// A node of the monsters' walking graph.
struct Waypoint {
  int32_t reserved = 0;
  int32_t x = 0, y = 0;  // world pixels
  std::array<int16_t, kWaypointLinks> links{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  friend bool operator==(const Waypoint&, const Waypoint&) = default;
};

// Runs its instruction text when a player steps in.
struct TriggerZone {
  uint8_t active = 0;
  int32_t x = 0, y = 0, width = 0, height = 0;  // world pixels
  uint32_t rearm_delay = 0;                     // 0: one-shot
  uint32_t rearm_countdown = 0;
  std::string text;
  friend bool operator==(const TriggerZone&, const TriggerZone&) = default;
};

// A looping placed sound, as stored.
struct SoundPointRecord {
  int32_t x = 0, y = 0;  // world pixels
  std::string sound;     // file in the sound folder
  int32_t distance_scale = 1;
  int32_t reserved = 0;
  uint32_t runtime_sample = 0;   // ignored on reading
  uint32_t runtime_channel = 0;  // ignored on reading
  friend bool operator==(const SoundPointRecord&, const SoundPointRecord&) = default;
};
