/*
 * Converts between the bytes of a map file and MapFileData. Both directions walk the same
 * VisitFields lists: BinaryIn fills a record's fields through ByteReader, and BinaryOut sends them
 * through ByteWriter, so the stored order is defined once. DecodeMapFile checks the magic and then
 * handles tagged sections in whatever order they come, while EncodeMapFile writes them in a fixed
 * order. The record size constants must match what VisitFields consumes, because they guard the
 * bounds and set the stride in lists.
 */
#include "world/map_file.h"

#include <algorithm>
#include <concepts>
#include <cstring>

#include "world/map_fields.h"

namespace {

// Little-endian reads over a span; every read is bounds-checked by the caller
// having checked the record size first, and reads past the end give zeros.
class ByteReader {
 public:
  // Keeps a view, not a copy, so the bytes must outlive the reader.
  explicit ByteReader(std::span<const uint8_t> bytes) : b_(bytes) {}
  size_t pos() const { return pos_; }
  // The position can move past the end, so the comparison comes first; a bare subtraction would
  // wrap to a huge count.
  size_t left() const { return pos_ < b_.size() ? b_.size() - pos_ : 0; }
  void skip(size_t n) { pos_ += std::min(n, left()); }
  // Past the end the position still advances, so pos() counts the bytes asked for, not just those
  // present.
  uint8_t u8() { return pos_ < b_.size() ? b_[pos_++] : (pos_++, uint8_t{0}); }
  uint16_t u16() {
    // Read in its own statement because the operands of | have no fixed order of evaluation. Bytes
    // 34 12 (hex) give 0x1234.
    const uint16_t lo = u8();
    return static_cast<uint16_t>(lo | (u8() << 8));
  }
  uint32_t u32() {
    const uint32_t lo = u16();
    return lo | (static_cast<uint32_t>(u16()) << 16);
  }
  int32_t i32() { return static_cast<int32_t>(u32()); }
  float f32() {
    const uint32_t v = u32();
    float f;
    // Copies the bit pattern; a cast would convert the integer's value instead.
    std::memcpy(&f, &v, 4);
    return f;
  }
  // String[n]: a length byte and n character bytes; an overlong length is cut to n.
  std::string str(int n) {
    const int len = std::min<int>(u8(), n);
    std::string s;
    // Consumes all n bytes even for a short text, so the field keeps its fixed width: with n = 8
    // and length 3, nine bytes are read and three characters kept.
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

// The counterpart of ByteReader: appends low byte first to a growing buffer.
class ByteWriter {
 public:
  std::vector<uint8_t> out;
  void u8(uint8_t v) { out.push_back(v); }
  void u16(uint16_t v) {
    u8(static_cast<uint8_t>(v));
    u8(static_cast<uint8_t>(v >> 8));
  }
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
    // Pads with zeros to the full width, so "abc" with n = 5 is stored as 03 61 62 63 00 00 in
    // hex. A longer text loses its tail.
    for (int i = 0; i < n; ++i) u8(i < len ? static_cast<uint8_t>(s[static_cast<size_t>(i)]) : 0);
  }
  void bytes(const char* tag, size_t n) {
    for (size_t i = 0; i < n; ++i) u8(static_cast<uint8_t>(tag[i]));
  }
};

// Reads a record's fields in the order VisitFields lists them.
class BinaryIn {
 public:
  explicit BinaryIn(ByteReader& r) : r_(r) {}
  template <std::integral T>
  void Int(const Field&, T& v) {
    // The member's own size decides how many bytes are taken, so changing a record member's type
    // changes the file format. Signed members receive the bit pattern: FFFF in an int16_t becomes
    // -1.
    if constexpr (sizeof(T) == 1)
      v = static_cast<T>(r_.u8());
    else if constexpr (sizeof(T) == 2)
      v = static_cast<T>(r_.u16());
    else
      v = static_cast<T>(r_.u32());
  }
  void Float(const Field&, float& v) { v = r_.f32(); }
  void Text(const Field&, std::string& v, int length) { v = r_.str(length); }
  template <std::integral T, size_t N>
  void Array(const Field& f, std::array<T, N>& a) {
    for (T& e : a) Int(f, e);
  }
  template <std::integral T>
  void Pair(const Field& f, T& a, T& b) {
    // Two statements, so that a is read before b.
    Int(f, a);
    Int(f, b);
  }
  void Zone(const Field& f, int32_t& x, int32_t& y, int32_t& w, int32_t& h) {
    for (int32_t* v : {&x, &y, &w, &h}) Int(f, *v);
  }
  template <class R>
  void Record(const Field&, R& rec) {
    VisitFields(*this, rec);
  }
  template <class R, size_t N>
  void Records(const Field&, std::array<R, N>& recs) {
    for (R& rec : recs) VisitFields(*this, rec);
  }

 private:
  ByteReader& r_;
};

// Mirrors BinaryIn call for call, with the same widths and order; a change to one needs the same
// change in the other, or written maps will not read back.
class BinaryOut {
 public:
  explicit BinaryOut(ByteWriter& w) : w_(w) {}
  template <std::integral T>
  void Int(const Field&, const T& v) {
    if constexpr (sizeof(T) == 1)
      w_.u8(static_cast<uint8_t>(v));
    else if constexpr (sizeof(T) == 2)
      w_.u16(static_cast<uint16_t>(v));
    else
      w_.u32(static_cast<uint32_t>(v));
  }
  void Float(const Field&, const float& v) { w_.f32(v); }
  void Text(const Field&, const std::string& v, int length) { w_.str(v, length); }
  template <std::integral T, size_t N>
  void Array(const Field& f, const std::array<T, N>& a) {
    for (const T& e : a) Int(f, e);
  }
  template <std::integral T>
  void Pair(const Field& f, const T& a, const T& b) {
    Int(f, a);
    Int(f, b);
  }
  void Zone(const Field& f, const int32_t& x, const int32_t& y, const int32_t& w, const int32_t& h) {
    for (const int32_t* v : {&x, &y, &w, &h}) Int(f, *v);
  }
  template <class R>
  void Record(const Field&, const R& rec) {
    VisitFields(*this, rec);
  }
  template <class R, size_t N>
  void Records(const Field&, const std::array<R, N>& recs) {
    for (const R& rec : recs) VisitFields(*this, rec);
  }

 private:
  ByteWriter& w_;
};

// Callers compare the record size with left() beforehand; otherwise fields beyond the end would
// silently come back as zeros.
template <class R>
R ReadRecord(ByteReader& r) {
  R rec;
  BinaryIn in(r);
  VisitFields(in, rec);
  return rec;
}

template <class R>
void WriteRecord(ByteWriter& w, const R& rec) {
  BinaryOut out(w);
  VisitFields(out, rec);
}

// Reads `count` records of `size` bytes each when they fit; false (damage) otherwise.
template <typename T, typename ReadFn>
bool ReadList(ByteReader& r, unsigned count, size_t size, std::vector<T>& list, ReadFn read) {
  // Checked before anything is appended, so a section that does not fit adds no records. Widening
  // count first keeps the product out of 32-bit arithmetic where size_t is larger.
  if (static_cast<size_t>(count) * size > r.left()) return false;
  for (unsigned i = 0; i < count; ++i) {
    const size_t start = r.pos();
    // Appends, so a second section with the same tag extends the list instead of replacing it.
    list.push_back(read(r));
    // The reader must not take more than `size` bytes: the unsigned difference would wrap and the
    // skip would run to the end of the data.
    r.skip(start + size - r.pos());  // keeps the stride even if a reader took less
  }
  return true;
}

// Stops at the first zero or after six bytes, so a tag that fills the field needs no terminator.
std::string TagText(const uint8_t* tag) {
  std::string s;
  for (int i = 0; i < 6 && tag[i] != 0; ++i) s.push_back(static_cast<char>(tag[i]));
  return s;
}

std::string Printable(const std::string& s) {
  std::string out;
  // Tags come straight from the file and go into error messages. Bytes from 128 up become '?'
  // whether char is signed or not: they are either negative or above 126.
  for (char ch : s) out.push_back(ch >= 32 && ch < 127 ? ch : '?');
  return out;
}

void BeginSection(ByteWriter& w, const char* tag, uint16_t count, int32_t length) {
  char padded[6] = {};
  // Copies at most five characters into a zeroed buffer, so the sixth byte stays zero.
  std::strncpy(padded, tag, 5);
  w.bytes(padded, 6);
  w.u16(count);
  w.i32(length);
}

template <typename T, typename WriteFn>
void WriteList(ByteWriter& w, const char* tag, const std::vector<T>& list, int size, WriteFn write) {
  // An empty list leaves no section at all, and decoding then yields an empty list again.
  if (list.empty()) return;
  // The count field holds at most 65535 records; a bigger list is cut there.
  const size_t n = std::min<size_t>(list.size(), 65535);
  // The length covers the records without this header: 3 records of 20 bytes give 60. At the full
  // 65535 records it fits an int32 for sizes up to 32768.
  BeginSection(w, tag, static_cast<uint16_t>(n), static_cast<int32_t>(n * static_cast<size_t>(size)));
  for (size_t i = 0; i < n; ++i) write(w, list[i]);
}

}  // namespace

bool HasMapMagic(std::span<const uint8_t> bytes) {
  // The size test guards the indexing below, which looks at up to 12 bytes.
  if (bytes.size() < static_cast<size_t>(kMapMagicSize)) return false;
  std::string magic;
  for (size_t i = 0; i < 12 && bytes[i] != 0; ++i) magic.push_back(static_cast<char>(bytes[i]));
  return magic == kMapMagic;
}

// Expects `out` to start empty, since list sections append to it. After damage, `out` keeps what
// earlier sections delivered, so the status must be checked before it is used.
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
    // Known sections ignore this length and rely on the fixed record sizes, with the count for
    // lists; only unknown tags are skipped by it.
    const int32_t length = r.i32();
    auto overrun = [&]() {
      return damaged("map section '" + Printable(tag) + "' at byte " + std::to_string(at) +
                     " runs past the end of the file");
    };
    if (tag == "walls") {
      if (r.left() < static_cast<size_t>(kWallsPayloadSize)) return overrun();
      const MapHeader header = ReadRecord<MapHeader>(r);
      // Runs before the cells are read and before this section touches `out`, so a caller can stop
      // on the header alone. An empty check accepts any header.
      if (check && !check(header)) {
        st.result = MapDecodeResult::Stopped;
        return st;
      }
      out.has_walls = true;
      out.header = header;
      for (FileCell& c : out.cells) c = ReadRecord<FileCell>(r);
    } else if (tag == "scenr") {
      if (!ReadList(r, count, kSceneryItemSize, out.scenery, ReadRecord<SceneryItem>)) return overrun();
    } else if (tag == "textu") {
      if (!ReadList(r, count, kTextureRecordSize, out.textures, ReadRecord<TextureRecord>)) return overrun();
    } else if (tag == "scrip") {
      if (!ReadList(r, count, kScriptZoneSize, out.script_zones, ReadRecord<ScriptZone>)) return overrun();
    } else if (tag == "waypo") {
      if (!ReadList(r, count, kWaypointSize, out.waypoints, ReadRecord<Waypoint>)) return overrun();
    } else if (tag == "bonus") {
      if (r.left() < static_cast<size_t>(kBonusPayloadSize)) return overrun();
      out.has_bonus = true;
      for (BonusPermission& b : out.bonus) b = ReadRecord<BonusPermission>(r);
    } else if (tag == "trigg") {
      if (!ReadList(r, count, kTriggerZoneSize, out.triggers, ReadRecord<TriggerZone>)) return overrun();
    } else if (tag == "sound") {
      if (!ReadList(r, count, kSoundPointSize, out.sound_points, ReadRecord<SoundPointRecord>)) return overrun();
    } else if (tag == "start") {
      if (!ReadList(r, count, kVersusStartSize, out.starts, ReadRecord<VersusStart>)) return overrun();
    } else if (tag == "devel") {
      if (r.left() < static_cast<size_t>(kDevelPayloadSize)) return overrun();
      out.has_devel = true;
      out.devel = ReadRecord<DevelBlock>(r);
    } else {
      // Tested before the cast below, where -1 would turn into a huge size and be reported as an
      // overrun.
      if (length < 0)
        return damaged("map section '" + Printable(tag) + "' at byte " + std::to_string(at) + " has a negative length");
      if (static_cast<size_t>(length) > r.left()) return overrun();
      r.skip(static_cast<size_t>(length));
      // Only the number of unknown sections is kept, so decoding and encoding again drops their
      // contents.
      ++out.unknown_sections;
    }
  }
  return st;
}

std::vector<uint8_t> EncodeMapFile(const MapFileData& d) {
  ByteWriter w;
  w.bytes(kMapMagic, 12);
  // The zero that ends the magic, making 13 bytes ahead of the first section.
  w.u8(0);
  // Walls are written unconditionally, without looking at has_walls, whereas bonus and devel
  // depend on their flags.
  BeginSection(w, "walls", 1, kWallsPayloadSize);
  WriteRecord(w, d.header);
  for (const FileCell& c : d.cells) WriteRecord(w, c);
  if (d.has_bonus) {
    BeginSection(w, "bonus", 1, kBonusPayloadSize);
    for (const BonusPermission& b : d.bonus) WriteRecord(w, b);
  }
  WriteList(w, "textu", d.textures, kTextureRecordSize, WriteRecord<TextureRecord>);
  WriteList(w, "scenr", d.scenery, kSceneryItemSize, WriteRecord<SceneryItem>);
  WriteList(w, "scrip", d.script_zones, kScriptZoneSize, WriteRecord<ScriptZone>);
  WriteList(w, "waypo", d.waypoints, kWaypointSize, WriteRecord<Waypoint>);
  WriteList(w, "trigg", d.triggers, kTriggerZoneSize, WriteRecord<TriggerZone>);
  WriteList(w, "sound", d.sound_points, kSoundPointSize, WriteRecord<SoundPointRecord>);
  WriteList(w, "start", d.starts, kVersusStartSize, WriteRecord<VersusStart>);
  if (d.has_devel) {
    BeginSection(w, "devel", 1, kDevelPayloadSize);
    WriteRecord(w, d.devel);
  }
  // A member of a local object is not moved implicitly on return, so without std::move the whole
  // buffer would be copied.
  return std::move(w.out);
}
