#pragma once
// Every record of a ".map" file, field by field in file order: the field's key
// in a map source, its stored type (the member's own type, or String[n] for a
// text) and its limits. The game's binary reader and writer and mapc's source
// reader and writer all walk these lists, so a field is named in one place.
//
// A visitor offers one call per kind of field:
//   Int(field, integer)          stored as the member's type, little-endian
//   Float(field, float)          32-bit IEEE
//   Text(field, string, n)       String[n]: a length byte and n characters
//   Array(field, array)          integers one after another
//   Pair(field, a, b)            two integers, one [a, b] in a source
//   Zone(field, x, y, w, h)      four int32, `rect` or `cells` in a source
//   Record(field, record)        a nested record, an inline table in a source
//   Records(field, array)        nested records one after another
// Each VisitFields takes the record const or not, for writing or reading.
#include <array>
#include <concepts>
#include <cstdint>
#include <span>
#include <type_traits>

#include "world/map_records.h"

// How a field shows in a map source; the stored layout needs none of it.
struct Field {
  enum Style : uint16_t {
    kBool = 1 << 0,      // true / false
    kHex = 1 << 1,       // 0x%08X
    kAlways = 1 << 2,    // written even at its default
    kSpare = 1 << 3,     // spare bytes: written after everything else
    kMain = 1 << 4,      // a bare value stands for the record with only this field set
    kRequired = 1 << 5,  // a source must give it (a text: not empty)
    kNonZero = 1 << 6,
    // Instruction text, one of `text` (a new line stored as CR LF) and `raw_text` (the bytes as stored).
    kLines = 1 << 7,
  };

  const char* key = nullptr;   // nullptr: not in a source
  const char* lost = nullptr;  // not in a source: what a decompile reports when it holds anything
  int64_t lo = 0, hi = -1;     // limits in a source; hi < lo: the stored type's range
  bool has_absent = false;     // a left-out key means `absent`, not the record's default
  int64_t absent = 0;
  int64_t fill = 0;                    // Array: the value of elements a source leaves out
  std::span<const char* const> names;  // Int: its values by name; Array: flags named by index
  uint16_t style = 0;

  constexpr Field With(uint16_t s) const {
    Field f = *this;
    f.style = static_cast<uint16_t>(f.style | s);
    return f;
  }
  constexpr Field Bool() const { return With(kBool); }
  constexpr Field Hex() const { return With(kHex); }
  constexpr Field Always() const { return With(kAlways); }
  constexpr Field Spare() const { return With(kSpare); }
  constexpr Field Main() const { return With(kMain | kAlways); }
  constexpr Field Required() const { return With(kRequired | kAlways); }
  constexpr Field NonZero() const { return With(kNonZero); }
  constexpr Field Lines() const { return With(kLines); }
  constexpr Field Range(int64_t l, int64_t h) const {
    Field f = *this;
    f.lo = l;
    f.hi = h;
    return f;
  }
  constexpr Field Absent(int64_t v) const {
    Field f = *this;
    f.has_absent = true;
    f.absent = v;
    return f;
  }
  constexpr Field Fill(int64_t v) const {
    Field f = *this;
    f.fill = v;
    return f;
  }
  constexpr Field Names(std::span<const char* const> n) const {
    Field f = *this;
    f.names = n;
    return f;
  }
  constexpr bool Has(uint16_t s) const { return (style & s) != 0; }
};

constexpr Field Key(const char* key) {
  Field f;
  f.key = key;
  return f;
}
// Stored, but a source cannot say it; `lost` names it when a decompile drops a value.
constexpr Field Hidden(const char* lost) {
  Field f;
  f.lost = lost;
  return f;
}
// Stored, and set in a source some other way than by a key of its own.
constexpr Field Elsewhere() { return Field{}; }

inline constexpr std::array<const char*, 5> kMapKindNames{"none", "story", "training", "survival", "versus"};
// Bonus choices by index; the unnamed ones lay nothing.
// clang-format off
inline constexpr std::array<const char*, kBonusChoices> kBonusChoiceNames{
    "bomb_plus", "dist_bomb",  "fire_plus",  "",          "health_plus", "live_plus",   "speed_plus",
    "push_bomb", "freeze",     "50_scores",  "100_scores", "200_scores", "stop_bomb",   "bonus_ticks",
    "lemon",     "",           "",           "",          "",            "",            ""};
// clang-format on

template <class R, class T>
concept RecordOf = std::same_as<std::remove_const_t<R>, T>;

template <class V, RecordOf<FileCell> R>
void VisitFields(V& v, R& c) {
  v.Int(Key("tile").Bool().Absent(1), c.has_tile);
  v.Int(Key("pattern").Main(), c.pattern);
  v.Int(Key("reserved").Spare(), c.reserved);
  v.Int(Key("visible").Bool().Absent(1), c.visible);
  v.Int(Key("solid").Bool().Absent(1), c.solid);
  v.Int(Elsewhere(), c.object_code);  // the object letter of the grid
}

template <class V, RecordOf<BonusPermission> R>
void VisitFields(V& v, R& b) {
  v.Int(Key("lay").Absent(1), b.lay);
  v.Array(Key("allowed").Main().Names(kBonusChoiceNames), b.allowed);
}

template <class V, RecordOf<MapHeader> R>
void VisitFields(V& v, R& h) {
  v.Int(Hidden("reserved header bytes"), h.reserved);
  v.Int(Key("kind").Names(kMapKindNames).Always(), h.kind);
  v.Text(Key("title").Always(), h.title, kMapTitleLength);
  v.Text(Key("subtitle"), h.title2, kMapTitleLength);
  v.Text(Key("background").Always(), h.background, kMapFileNameLength);
  v.Text(Key("tile_set").Always(), h.tile_set, kMapFileNameLength);
  v.Int(Key("rain").Bool().Always(), h.rain_allowed);
  v.Int(Key("fog").Bool().Always(), h.fog_allowed);
}

template <class V, RecordOf<VersusStart> R>
void VisitFields(V& v, R& s) {
  v.Pair(Key("cell").Range(0, 16).Required(), s.column, s.row);
}

template <class V, RecordOf<DevelBlock> R>
void VisitFields(V& v, R& d) {
  v.Int(Key("online_scores").Bool().Always(), d.bytes[0]);
  v.Int(Hidden("reserved devel bytes"), d.bytes[1]);
  v.Int(Key("pathfinder").Always(), d.bytes[2]);
  for (size_t i = 3; i < d.bytes.size(); ++i) v.Int(Hidden("reserved devel bytes"), d.bytes[i]);
}

template <class V, RecordOf<TextureRecord> R>
void VisitFields(V& v, R& t) {
  v.Text(Key("name").Required(), t.name, kTextureNameLength);
  v.Int(Hidden("texture run-time handle"), t.runtime);
  v.Pair(Key("texture").Range(1, 65535).Required(), t.texture_width, t.texture_height);
  v.Pair(Key("pattern").Range(1, 65535).Required(), t.pattern_width, t.pattern_height);
}

template <class V, RecordOf<AnimChannel> R>
void VisitFields(V& v, R& a) {
  v.Int(Key("enable").Absent(1).Always(), a.enable);
  v.Int(Key("mode").Always(), a.mode);
  v.Int(Key("reserved").Spare(), a.reserved);
  v.Int(Key("period").Always(), a.period);
  v.Int(Key("base").Always(), a.base);
  v.Int(Key("amplitude").Always(), a.amplitude);
}

template <class V, RecordOf<SceneryCorner> R>
void VisitFields(V& v, R& c) {
  v.Float(Key("x").Always(), c.x);
  v.Float(Key("y").Always(), c.y);
  v.Int(Key("colour").Hex().Always(), c.colour);
}

template <class V, RecordOf<SceneryItem> R>
void VisitFields(V& v, R& s) {
  v.Int(Key("texture").Always(), s.texture);
  v.Int(Key("layer").Always(), s.layer);
  v.Int(Key("angle"), s.angle);
  v.Int(Key("zoom"), s.zoom);
  v.Int(Key("rgb").Hex(), s.rgb);
  v.Int(Key("alpha").Hex(), s.alpha);
  v.Int(Key("effect").Hex(), s.effect);
  v.Int(Key("x").Always(), s.x);
  v.Int(Key("dx"), s.dx);
  v.Int(Key("y").Always(), s.y);
  v.Int(Key("dy"), s.dy);
  v.Int(Key("pattern"), s.pattern);
  v.Int(Key("frame_anim"), s.frame_anim);
  v.Int(Key("frame_count"), s.frame_count);
  v.Int(Key("frame_delay"), s.frame_delay);
  v.Int(Key("frame_counter"), s.frame_counter);
  v.Int(Key("cycle"), s.cycle);
  v.Int(Key("cycle_index"), s.cycle_index);
  v.Int(Key("cycle_steps"), s.cycle_steps);
  v.Int(Key("cycle_step"), s.cycle_step);
  v.Int(Key("cycle_count"), s.cycle_count);
  v.Int(Key("reserved1"), s.reserved1);
  v.Array(Key("cycle_colours").Hex(), s.cycle_colours);
  v.Record(Key("alpha_anim"), s.alpha_channel);
  v.Record(Key("zoom_anim"), s.zoom_channel);
  v.Record(Key("angle_anim"), s.angle_channel);
  v.Record(Key("dx_anim"), s.dx_channel);
  v.Record(Key("dy_anim"), s.dy_channel);
  v.Record(Key("src_x_anim"), s.src_x_channel);
  v.Record(Key("src_y_anim"), s.src_y_channel);
  v.Int(Key("src_x"), s.src_x);
  v.Int(Key("src_y"), s.src_y);
  v.Int(Key("flip"), s.flip);
  v.Int(Key("mirror"), s.mirror);
  v.Int(Key("reserved2"), s.reserved2);
  v.Int(Key("free_quad"), s.free_quad);
  v.Records(Key("corners"), s.corners);
  v.Int(Key("repeat_x"), s.repeat_x);
  v.Int(Key("repeat_y"), s.repeat_y);
}

template <class V, RecordOf<ScriptZone> R>
void VisitFields(V& v, R& z) {
  v.Int(Key("active").Bool().Absent(1), z.active);
  v.Int(Key("reserved").Spare(), z.reserved);
  v.Zone(Key("rect").Required(), z.x, z.y, z.width, z.height);
  v.Text(Key("script").Always(), z.script, kScriptNameLength);
  v.Text(Key("start_block").Always(), z.start_block, kScriptNameLength);
  v.Int(Key("rearm_delay"), z.rearm_delay);
  v.Int(Key("rearm_countdown"), z.rearm_countdown);
}

template <class V, RecordOf<Waypoint> R>
void VisitFields(V& v, R& p) {
  v.Int(Key("reserved").Spare(), p.reserved);
  v.Int(Key("x").Always(), p.x);
  v.Int(Key("y").Always(), p.y);
  v.Array(Key("links").Range(-1, 32767).Fill(-1).Always(), p.links);
}

template <class V, RecordOf<TriggerZone> R>
void VisitFields(V& v, R& t) {
  v.Int(Key("active").Bool().Absent(1), t.active);
  v.Zone(Key("rect").Required(), t.x, t.y, t.width, t.height);
  v.Int(Key("rearm_delay"), t.rearm_delay);
  v.Int(Key("rearm_countdown"), t.rearm_countdown);
  v.Text(Key("text").Lines().Always(), t.text, kTriggerTextLength);
}

template <class V, RecordOf<SoundPointRecord> R>
void VisitFields(V& v, R& s) {
  v.Int(Key("x").Always(), s.x);
  v.Int(Key("y").Always(), s.y);
  v.Text(Key("sound").Always(), s.sound, kSoundNameLength);
  v.Int(Key("distance_scale").NonZero(), s.distance_scale);
  v.Int(Key("reserved").Spare(), s.reserved);
  v.Int(Hidden("sound run-time handles"), s.runtime_sample);
  v.Int(Hidden("sound run-time handles"), s.runtime_channel);
}
