#include "world/map_file.h"

#include <algorithm>
#include <cstring>

namespace {

// Little-endian reads over a span; every read is bounds-checked by the caller
// having checked the record size first, and reads past the end give zeros.
class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> bytes) : b_(bytes) {}
  size_t pos() const { return pos_; }
  size_t left() const { return pos_ < b_.size() ? b_.size() - pos_ : 0; }
  void skip(size_t n) { pos_ += std::min(n, left()); }
  uint8_t u8() { return pos_ < b_.size() ? b_[pos_++] : (pos_++, uint8_t{0}); }
  uint16_t u16() {
    const uint16_t lo = u8();
    return static_cast<uint16_t>(lo | (u8() << 8));
  }
  int16_t i16() { return static_cast<int16_t>(u16()); }
  uint32_t u32() {
    const uint32_t lo = u16();
    return lo | (static_cast<uint32_t>(u16()) << 16);
  }
  int32_t i32() { return static_cast<int32_t>(u32()); }
  float f32() {
    const uint32_t v = u32();
    float f;
    std::memcpy(&f, &v, 4);
    return f;
  }
  // String[n]: a length byte and n character bytes; an overlong length is cut to n.
  std::string str(int n) {
    const int len = std::min<int>(u8(), n);
    std::string s;
    for (int i = 0; i < n; ++i) {
      const char ch = static_cast<char>(u8());
      if (i < len) s.push_back(ch);
    }
    return s;
  }

 private:
  std::span<const uint8_t> b_;
  size_t pos_ = 0;
};

class ByteWriter {
 public:
  std::vector<uint8_t> out;
  void u8(uint8_t v) { out.push_back(v); }
  void u16(uint16_t v) {
    u8(static_cast<uint8_t>(v));
    u8(static_cast<uint8_t>(v >> 8));
  }
  void i16(int16_t v) { u16(static_cast<uint16_t>(v)); }
  void u32(uint32_t v) {
    u16(static_cast<uint16_t>(v));
    u16(static_cast<uint16_t>(v >> 16));
  }
  void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
  void f32(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    u32(v);
  }
  void str(const std::string& s, int n) {
    const int len = std::min<int>(static_cast<int>(s.size()), n);
    u8(static_cast<uint8_t>(len));
    for (int i = 0; i < n; ++i) u8(i < len ? static_cast<uint8_t>(s[static_cast<size_t>(i)]) : 0);
  }
  void bytes(const char* tag, size_t n) {
    for (size_t i = 0; i < n; ++i) u8(static_cast<uint8_t>(tag[i]));
  }
};

MapHeader ReadHeader(ByteReader& r) {
  MapHeader h;
  h.reserved = r.u16();
  h.kind = r.u8();
  h.title = r.str(kMapTitleLength);
  h.title2 = r.str(kMapTitleLength);
  h.background = r.str(kMapFileNameLength);
  h.tile_set = r.str(kMapFileNameLength);
  h.rain_allowed = r.u8();
  h.fog_allowed = r.u8();
  return h;
}

void WriteHeader(ByteWriter& w, const MapHeader& h) {
  w.u16(h.reserved);
  w.u8(h.kind);
  w.str(h.title, kMapTitleLength);
  w.str(h.title2, kMapTitleLength);
  w.str(h.background, kMapFileNameLength);
  w.str(h.tile_set, kMapFileNameLength);
  w.u8(h.rain_allowed);
  w.u8(h.fog_allowed);
}

FileCell ReadFileCell(ByteReader& r) {
  FileCell c;
  c.has_tile = r.u8();
  c.pattern = r.u8();
  c.reserved = r.u8();
  c.visible = r.u8();
  c.solid = r.u8();
  c.object_code = r.u8();
  return c;
}

void WriteFileCell(ByteWriter& w, const FileCell& c) {
  w.u8(c.has_tile);
  w.u8(c.pattern);
  w.u8(c.reserved);
  w.u8(c.visible);
  w.u8(c.solid);
  w.u8(c.object_code);
}

TextureRecord ReadTexture(ByteReader& r) {
  TextureRecord t;
  t.name = r.str(kTextureNameLength);
  t.runtime = r.u32();
  t.texture_width = r.u16();
  t.texture_height = r.u16();
  t.pattern_width = r.u16();
  t.pattern_height = r.u16();
  return t;
}

void WriteTexture(ByteWriter& w, const TextureRecord& t) {
  w.str(t.name, kTextureNameLength);
  w.u32(t.runtime);
  w.u16(t.texture_width);
  w.u16(t.texture_height);
  w.u16(t.pattern_width);
  w.u16(t.pattern_height);
}

AnimChannel ReadChannel(ByteReader& r) {
  AnimChannel a;
  a.enable = r.u8();
  a.mode = r.u8();
  a.reserved = r.u16();
  a.period = r.i32();
  a.base = r.i32();
  a.amplitude = r.i32();
  return a;
}

void WriteChannel(ByteWriter& w, const AnimChannel& a) {
  w.u8(a.enable);
  w.u8(a.mode);
  w.u16(a.reserved);
  w.i32(a.period);
  w.i32(a.base);
  w.i32(a.amplitude);
}

SceneryItem ReadScenery(ByteReader& r) {
  SceneryItem s;
  s.texture = r.u16();
  s.layer = r.u8();
  s.angle = r.u8();
  s.zoom = r.u16();
  s.rgb = r.u32();
  s.alpha = r.u32();
  s.effect = r.u32();
  s.x = r.i16();
  s.dx = r.i16();
  s.y = r.i16();
  s.dy = r.i16();
  s.pattern = r.u8();
  s.frame_anim = r.u8();
  s.frame_count = r.u8();
  s.frame_delay = r.u8();
  s.frame_counter = r.u8();
  s.cycle = r.u8();
  s.cycle_index = r.u8();
  s.cycle_steps = r.u16();
  s.cycle_step = r.u8();
  s.cycle_count = r.u8();
  s.reserved1 = r.u16();
  for (uint32_t& c : s.cycle_colours) c = r.u32();
  for (AnimChannel* a : {&s.alpha_channel, &s.zoom_channel, &s.angle_channel, &s.dx_channel, &s.dy_channel,
                         &s.src_x_channel, &s.src_y_channel})
    *a = ReadChannel(r);
  s.src_x = r.i32();
  s.src_y = r.i32();
  s.flip = r.u8();
  s.mirror = r.u8();
  s.reserved2 = r.u8();
  s.free_quad = r.u8();
  for (SceneryCorner& c : s.corners) {
    c.x = r.f32();
    c.y = r.f32();
    c.colour = r.u32();
  }
  s.repeat_x = r.u8();
  s.repeat_y = r.u8();
  return s;
}

void WriteScenery(ByteWriter& w, const SceneryItem& s) {
  w.u16(s.texture);
  w.u8(s.layer);
  w.u8(s.angle);
  w.u16(s.zoom);
  w.u32(s.rgb);
  w.u32(s.alpha);
  w.u32(s.effect);
  w.i16(s.x);
  w.i16(s.dx);
  w.i16(s.y);
  w.i16(s.dy);
  w.u8(s.pattern);
  w.u8(s.frame_anim);
  w.u8(s.frame_count);
  w.u8(s.frame_delay);
  w.u8(s.frame_counter);
  w.u8(s.cycle);
  w.u8(s.cycle_index);
  w.u16(s.cycle_steps);
  w.u8(s.cycle_step);
  w.u8(s.cycle_count);
  w.u16(s.reserved1);
  for (uint32_t c : s.cycle_colours) w.u32(c);
  for (const AnimChannel* a : {&s.alpha_channel, &s.zoom_channel, &s.angle_channel, &s.dx_channel, &s.dy_channel,
                               &s.src_x_channel, &s.src_y_channel})
    WriteChannel(w, *a);
  w.i32(s.src_x);
  w.i32(s.src_y);
  w.u8(s.flip);
  w.u8(s.mirror);
  w.u8(s.reserved2);
  w.u8(s.free_quad);
  for (const SceneryCorner& c : s.corners) {
    w.f32(c.x);
    w.f32(c.y);
    w.u32(c.colour);
  }
  w.u8(s.repeat_x);
  w.u8(s.repeat_y);
}

ScriptZone ReadScriptZone(ByteReader& r) {
  ScriptZone z;
  z.active = r.u8();
  z.reserved = r.u8();
  z.x = r.i32();
  z.y = r.i32();
  z.width = r.i32();
  z.height = r.i32();
  z.script = r.str(kScriptNameLength);
  z.start_block = r.str(kScriptNameLength);
  z.rearm_delay = r.u32();
  z.rearm_countdown = r.u32();
  return z;
}

void WriteScriptZone(ByteWriter& w, const ScriptZone& z) {
  w.u8(z.active);
  w.u8(z.reserved);
  w.i32(z.x);
  w.i32(z.y);
  w.i32(z.width);
  w.i32(z.height);
  w.str(z.script, kScriptNameLength);
  w.str(z.start_block, kScriptNameLength);
  w.u32(z.rearm_delay);
  w.u32(z.rearm_countdown);
}

Waypoint ReadWaypoint(ByteReader& r) {
  Waypoint p;
  p.reserved = r.i32();
  p.x = r.i32();
  p.y = r.i32();
  for (int16_t& l : p.links) l = r.i16();
  return p;
}

void WriteWaypoint(ByteWriter& w, const Waypoint& p) {
  w.i32(p.reserved);
  w.i32(p.x);
  w.i32(p.y);
  for (int16_t l : p.links) w.i16(l);
}

TriggerZone ReadTrigger(ByteReader& r) {
  TriggerZone t;
  t.active = r.u8();
  t.x = r.i32();
  t.y = r.i32();
  t.width = r.i32();
  t.height = r.i32();
  t.rearm_delay = r.u32();
  t.rearm_countdown = r.u32();
  t.text = r.str(kTriggerTextLength);
  return t;
}

void WriteTrigger(ByteWriter& w, const TriggerZone& t) {
  w.u8(t.active);
  w.i32(t.x);
  w.i32(t.y);
  w.i32(t.width);
  w.i32(t.height);
  w.u32(t.rearm_delay);
  w.u32(t.rearm_countdown);
  w.str(t.text, kTriggerTextLength);
}

SoundPointRecord ReadSound(ByteReader& r) {
  SoundPointRecord s;
  s.x = r.i32();
  s.y = r.i32();
  s.sound = r.str(kSoundNameLength);
  s.distance_scale = r.i32();
  s.reserved = r.i32();
  s.runtime_sample = r.u32();
  s.runtime_channel = r.u32();
  return s;
}

void WriteSound(ByteWriter& w, const SoundPointRecord& s) {
  w.i32(s.x);
  w.i32(s.y);
  w.str(s.sound, kSoundNameLength);
  w.i32(s.distance_scale);
  w.i32(s.reserved);
  w.u32(s.runtime_sample);
  w.u32(s.runtime_channel);
}

// Reads `count` records of `size` bytes each when they fit; false (damage) otherwise.
template <typename T, typename ReadFn>
bool ReadList(ByteReader& r, unsigned count, size_t size, std::vector<T>& list, ReadFn read) {
  if (static_cast<size_t>(count) * size > r.left()) return false;
  for (unsigned i = 0; i < count; ++i) {
    const size_t start = r.pos();
    list.push_back(read(r));
    r.skip(start + size - r.pos());  // keeps the stride even if a reader took less
  }
  return true;
}

std::string TagText(const uint8_t* tag) {
  std::string s;
  for (int i = 0; i < 6 && tag[i] != 0; ++i) s.push_back(static_cast<char>(tag[i]));
  return s;
}

std::string Printable(const std::string& s) {
  std::string out;
  for (char ch : s) out.push_back(ch >= 32 && ch < 127 ? ch : '?');
  return out;
}

void BeginSection(ByteWriter& w, const char* tag, uint16_t count, int32_t length) {
  char padded[6] = {};
  std::strncpy(padded, tag, 5);
  w.bytes(padded, 6);
  w.u16(count);
  w.i32(length);
}

template <typename T, typename WriteFn>
void WriteList(ByteWriter& w, const char* tag, const std::vector<T>& list, int size, WriteFn write) {
  if (list.empty()) return;
  // The count field holds at most 65535 records; a bigger list is cut there.
  const size_t n = std::min<size_t>(list.size(), 65535);
  BeginSection(w, tag, static_cast<uint16_t>(n), static_cast<int32_t>(n * static_cast<size_t>(size)));
  for (size_t i = 0; i < n; ++i) write(w, list[i]);
}

}  // namespace

bool HasMapMagic(std::span<const uint8_t> bytes) {
  if (bytes.size() < static_cast<size_t>(kMapMagicSize)) return false;
  std::string magic;
  for (size_t i = 0; i < 12 && bytes[i] != 0; ++i) magic.push_back(static_cast<char>(bytes[i]));
  return magic == kMapMagic;
}

MapDecodeStatus DecodeMapFile(std::span<const uint8_t> bytes, MapFileData& out, const MapHeaderCheck& check) {
  MapDecodeStatus st;
  if (!HasMapMagic(bytes)) {
    st.result = MapDecodeResult::BadMagic;
    return st;
  }
  ByteReader r(bytes);
  r.skip(kMapMagicSize);
  auto damaged = [&](const std::string& what) {
    st.result = MapDecodeResult::Damaged;
    st.error = what;
    return st;
  };
  while (r.left() > 0) {
    const size_t at = r.pos();
    if (r.left() < static_cast<size_t>(kSectionHeaderSize))
      return damaged("map file ends inside a section header at byte " + std::to_string(at));
    uint8_t tag_bytes[6];
    for (uint8_t& b : tag_bytes) b = r.u8();
    const std::string tag = TagText(tag_bytes);
    const unsigned count = r.u16();
    const int32_t length = r.i32();
    auto overrun = [&]() {
      return damaged("map section '" + Printable(tag) + "' at byte " + std::to_string(at) +
                     " runs past the end of the file");
    };
    if (tag == "walls") {
      if (r.left() < static_cast<size_t>(kWallsPayloadSize)) return overrun();
      const MapHeader header = ReadHeader(r);
      if (check && !check(header)) {
        st.result = MapDecodeResult::Stopped;
        return st;
      }
      out.has_walls = true;
      out.header = header;
      for (FileCell& c : out.cells) c = ReadFileCell(r);
    } else if (tag == "scenr") {
      if (!ReadList(r, count, kSceneryItemSize, out.scenery, ReadScenery)) return overrun();
    } else if (tag == "textu") {
      if (!ReadList(r, count, kTextureRecordSize, out.textures, ReadTexture)) return overrun();
    } else if (tag == "scrip") {
      if (!ReadList(r, count, kScriptZoneSize, out.script_zones, ReadScriptZone)) return overrun();
    } else if (tag == "waypo") {
      if (!ReadList(r, count, kWaypointSize, out.waypoints, ReadWaypoint)) return overrun();
    } else if (tag == "bonus") {
      if (r.left() < static_cast<size_t>(kBonusPayloadSize)) return overrun();
      out.has_bonus = true;
      for (BonusPermission& b : out.bonus) {
        b.lay = r.u8();
        for (uint8_t& a : b.allowed) a = r.u8();
      }
    } else if (tag == "trigg") {
      if (!ReadList(r, count, kTriggerZoneSize, out.triggers, ReadTrigger)) return overrun();
    } else if (tag == "sound") {
      if (!ReadList(r, count, kSoundPointSize, out.sound_points, ReadSound)) return overrun();
    } else if (tag == "devel") {
      if (r.left() < static_cast<size_t>(kDevelPayloadSize)) return overrun();
      out.has_devel = true;
      for (uint8_t& b : out.devel.bytes) b = r.u8();
    } else {
      if (length < 0)
        return damaged("map section '" + Printable(tag) + "' at byte " + std::to_string(at) +
                       " has a negative length");
      if (static_cast<size_t>(length) > r.left()) return overrun();
      r.skip(static_cast<size_t>(length));
      ++out.unknown_sections;
    }
  }
  return st;
}

std::vector<uint8_t> EncodeMapFile(const MapFileData& d) {
  ByteWriter w;
  w.bytes(kMapMagic, 12);
  w.u8(0);
  BeginSection(w, "walls", 1, kWallsPayloadSize);
  WriteHeader(w, d.header);
  for (const FileCell& c : d.cells) WriteFileCell(w, c);
  if (d.has_bonus) {
    BeginSection(w, "bonus", 1, kBonusPayloadSize);
    for (const BonusPermission& b : d.bonus) {
      w.u8(b.lay);
      for (uint8_t a : b.allowed) w.u8(a);
    }
  }
  WriteList(w, "textu", d.textures, kTextureRecordSize, WriteTexture);
  WriteList(w, "scenr", d.scenery, kSceneryItemSize, WriteScenery);
  WriteList(w, "scrip", d.script_zones, kScriptZoneSize, WriteScriptZone);
  WriteList(w, "waypo", d.waypoints, kWaypointSize, WriteWaypoint);
  WriteList(w, "trigg", d.triggers, kTriggerZoneSize, WriteTrigger);
  WriteList(w, "sound", d.sound_points, kSoundPointSize, WriteSound);
  if (d.has_devel) {
    BeginSection(w, "devel", 1, kDevelPayloadSize);
    for (uint8_t b : d.devel.bytes) w.u8(b);
  }
  return std::move(w.out);
}
