#pragma once
// Little-endian bytes for network messages, written and read field by field so
// the layout on the wire never depends on a compiler's struct layout.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class ByteWriter {
 public:
  void U8(uint8_t v) { out_.push_back(v); }
  void U16(uint16_t v) { Put(v, 2); }
  void U32(uint32_t v) { Put(v, 4); }
  void U64(uint64_t v) { Put(v, 8); }
  // Length byte, then the bytes (cut to 255).
  void Str(const std::string& s);
  std::vector<uint8_t>& bytes() { return out_; }

 private:
  void Put(uint64_t v, int n) {
    for (int i = 0; i < n; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  std::vector<uint8_t> out_;
};

// Every read past the end or of a bad string marks the reader failed and gives 0;
// a message is taken only when the reader ends ok and at the last byte.
class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> in) : in_(in) {}
  uint8_t U8() { return static_cast<uint8_t>(Get(1)); }
  uint16_t U16() { return static_cast<uint16_t>(Get(2)); }
  uint32_t U32() { return static_cast<uint32_t>(Get(4)); }
  uint64_t U64() { return Get(8); }
  // A string of printable ASCII of at most `max` bytes; anything else fails the read.
  std::string Str(size_t max);
  void Fail() { ok_ = false; }
  bool ok() const { return ok_; }
  bool done() const { return ok_ && at_ == in_.size(); }

 private:
  uint64_t Get(int n);
  std::span<const uint8_t> in_;
  size_t at_ = 0;
  bool ok_ = true;
};
