/*
 * Packs strings and integers into little-endian bytes and reads them back; a failed read is
 * remembered, so a caller can read a whole message and test the reader once at the end.
 */
#include "net/net_bytes.h"

#include <algorithm>

void ByteWriter::Str(const std::string& s) {
  const size_t n = std::min<size_t>(s.size(), 255);
  U8(static_cast<uint8_t>(n));
  out_.insert(out_.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
}

uint64_t ByteReader::Get(int n) {
  // at_ never passes the end, so the subtraction cannot wrap; a failed read leaves at_ where it
  // was.
  if (!ok_ || in_.size() - at_ < static_cast<size_t>(n)) {
    ok_ = false;
    return 0;
  }
  uint64_t v = 0;
  for (int i = 0; i < n; ++i) v |= static_cast<uint64_t>(in_[at_ + static_cast<size_t>(i)]) << (8 * i);
  at_ += static_cast<size_t>(n);
  return v;
}

std::string ByteReader::Str(size_t max) {
  const size_t n = U8();
  if (!ok_ || n > max || in_.size() - at_ < n) {
    ok_ = false;
    return {};
  }
  std::string s(in_.begin() + static_cast<std::ptrdiff_t>(at_), in_.begin() + static_cast<std::ptrdiff_t>(at_ + n));
  at_ += n;
  if (!std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c < 0x7f; })) {
    ok_ = false;
    return {};
  }
  return s;
}
