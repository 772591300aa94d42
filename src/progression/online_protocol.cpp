/*
 * Builds the addresses of the score server's requests, packs and unpacks replays, and turns a
 * table reply into rows, keeping no state between calls. A record's texts are cleaned, get
 * underscores for spaces and are percent-encoded before SendRecordUrl joins them, and
 * SendReplayUrl reuses that query for another page. On the way back SplitLines cuts the reply and
 * ParseTableReply hands each row to the caller's callback.
 */
#include "progression/online_protocol.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>

namespace online {

std::string SpacesToUnderscores(std::string text) {
  std::replace(text.begin(), text.end(), ' ', '_');
  return text;
}

namespace {

// Bytes taken by the UTF-8 letter at `at`: 1..4 for a well-formed one, 0 when
// the byte starts none (a stray continuation, an overlong form, a surrogate,
// a code point past U+10FFFF or a sequence cut short).
size_t Utf8LetterLength(const std::string& text, size_t at) {
  // Plain char may be signed, and then bytes from 0x80 up would compare as negative numbers.
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  size_t length = 0;
  unsigned char low = 0x80, high = 0xbf;  // allowed range of the second byte
  // 0xc0 and 0xc1 are left out because they could only start overlong forms of ASCII. "ë" is C3
  // AB: the lead gives length 2, and AB lies within 80..BF.
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    if (lead == 0xe0) low = 0xa0;   // overlong
    if (lead == 0xed) high = 0x9f;  // surrogates
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    if (lead == 0xf0) low = 0x90;   // overlong
    if (lead == 0xf4) high = 0x8f;  // past U+10FFFF
  } else {
    return 0;
  }
  // Must come before the reads below; the caller keeps `at` inside the text, so the subtraction
  // cannot wrap.
  if (text.size() - at < length) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (size_t i = 2; i < length; ++i)
    if (byte(at + i) < 0x80 || byte(at + i) > 0xbf) return 0;
  return length;
}

bool KeptInName(char c) {
  return c == ' ' || c == '!' || c == '-' || c == ':' || c == '[' || c == ']' || c == '_' || (c >= '0' && c <= '9') ||
         (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::string CleanOnlineName(const std::string& name) {
  // Letter by letter: "Zoë" is three letters and gives one blank for the "ë".
  // A byte that starts no letter counts as one letter of its own.
  std::string out;
  size_t at = 0;
  // Each pass adds exactly one character, so the size of `out` counts letters, not input bytes.
  while (at < name.size() && out.size() < kMaxOnlineName) {
    const size_t length = Utf8LetterLength(name, at);
    out += length == 1 && KeptInName(name[at]) ? name[at] : ' ';
    // A malformed byte still moves on by one, or the loop would never end.
    at += length == 0 ? 1 : length;
  }
  return out;
}

// Unsigned because signed overflow is undefined in C++. Score 2000000000, factor 3 and addend 5
// make 6000000005, which wraps to 1705032709.
int32_t CheckValue(int32_t score, int32_t factor, int32_t addend) {
  // Wraps like the 32-bit arithmetic both sides use.
  const uint32_t v = static_cast<uint32_t>(score) * static_cast<uint32_t>(factor) + static_cast<uint32_t>(addend);
  return static_cast<int32_t>(v);
}

std::string EncodeQueryValue(const std::string& value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : value) {
    // Unsigned so that the shift below gives an index of 0..15: byte 0xEB becomes "%EB".
    const unsigned char u = static_cast<unsigned char>(c);
    const bool plain = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || c == '-' ||
                       c == '.' || c == '_' || c == '~';
    if (plain) {
      out += c;
    } else {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out;
}

std::string LowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string FetchTableUrl(const std::string& base_url, const std::string& map, int difficulty) {
  const std::string url = base_url + "get_records.php?map=" + EncodeQueryValue(SpacesToUnderscores(map)) +
                          "&diff=" + std::to_string(difficulty);
  // The encoded map holds no spaces by now, so the underscores here can only touch base_url.
  // Lower-casing also turns escapes such as %2B into %2b, which mean the same.
  return LowerAscii(SpacesToUnderscores(url));
}

std::string SendRecordUrl(const std::string& base_url, const std::string& token, int32_t factor, int32_t addend,
                          const RecordFields& r) {
  const std::string name = CleanOnlineName(r.name);
  // The name joins after the lower-casing, so it keeps its case.
  std::string url = LowerAscii(base_url + "scores.php?map=" + EncodeQueryValue(SpacesToUnderscores(r.map)) +
                               "&scores=" + std::to_string(r.score) + "&text=" + EncodeQueryValue(token) +
                               "&time=" + std::to_string(r.seconds));
  // Cleaning keeps some characters that still need an escape: "A b!" goes out as "A_b%21".
  url += "&name=" + EncodeQueryValue(SpacesToUnderscores(name)) + "&diff=" + std::to_string(r.difficulty);
  url = SpacesToUnderscores(url);
  if (r.story) url += "&single=1";
  url += "&megaformula=" + std::to_string(CheckValue(r.score, factor, addend));
  return url;
}

std::string SendReplayUrl(const std::string& base_url, const std::string& token, int32_t factor, int32_t addend,
                          const RecordFields& record) {
  std::string url = SendRecordUrl(base_url, token, factor, addend, record);
  // Used only for its length: lower-casing and underscores never change a text's length, so the
  // cut falls right after the "?". The page name must stay the same as in SendRecordUrl.
  const std::string page = LowerAscii(base_url) + "scores.php?";
  return LowerAscii(base_url) + "replay.php?" + url.substr(page.size());
}

std::string CheckTicketUrl(const std::string& base_url, int64_t ticket) {
  return LowerAscii(base_url) + "check.php?ticket=" + std::to_string(ticket);
}

std::string Deflate(const std::string& bytes) {
  // The worst-case size, so compress2 cannot run out of room; it then overwrites `size` with the
  // length really used.
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                static_cast<uLong>(bytes.size()), Z_BEST_COMPRESSION) != Z_OK)
    return {};
  out.resize(size);
  return out;
}

bool Inflate(const std::string& packed, size_t limit, std::string& out) {
  out.clear();
  z_stream z{};
  // The zeroed stream makes zlib use its own allocator.
  if (inflateInit(&z) != Z_OK) return false;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  z.avail_in = static_cast<uInt>(packed.size());
  char buf[16384];
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = sizeof buf;
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    out.append(buf, sizeof buf - z.avail_out);
    // A small body that inflates without end is refused as soon as it passes the limit.
    if (out.size() > limit) rc = Z_MEM_ERROR;
    // A full buffer may mean more output is waiting even with the input used up, so only a partly
    // filled one proves the stream was cut.
    if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0) rc = Z_BUF_ERROR;  // cut short
  }
  // Bytes left after the stream's end fail too, and a failure leaves `out` empty.
  const bool whole = rc == Z_STREAM_END && z.avail_in == 0;
  inflateEnd(&z);
  if (!whole) out.clear();
  return whole;
}

uint64_t MapFileHash(const std::string& bytes) {
  uint64_t h = 0xcbf29ce484222325ULL;
  for (const char c : bytes) {
    // The cast stops sign extension from flipping the upper bits of the hash.
    h ^= static_cast<uint8_t>(c);
    h *= 0x100000001b3ULL;
  }
  return h;
}

// Blank lines in the middle are kept, since rows are found by position: "a\r\n\nb" gives "a", ""
// and "b".
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(pos, end - pos));
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++end;
    pos = end + 1;
  }
  return lines;
}

namespace {

template <typename T>
bool ReadDecimal(const std::string& text, T& out) {
  // from_chars takes a minus but no plus, so one leading plus is skipped here.
  const char* begin = text.data() + (!text.empty() && text[0] == '+' ? 1 : 0);
  const char* end = text.data() + text.size();
  if (begin == end) return false;
  const auto [ptr, ec] = std::from_chars(begin, end, out);
  // The whole line must be used: "12x" fails, as does a number too large for T.
  return ec == std::errc() && ptr == end;
}

}  // namespace

bool ParseTableReply(const std::string& reply, const std::function<void(size_t, TableRow)>& row) {
  const std::vector<std::string> lines = SplitLines(reply);
  for (size_t i = 0; i < kTableRows; ++i) {
    const size_t at = 3 * i;
    TableRow r;
    if (at < lines.size()) {
      // The count is tested first, which keeps both reads inside `lines`.
      if (at + 2 >= lines.size() || !ReadDecimal(lines[at + 1], r.score) || !ReadDecimal(lines[at + 2], r.seconds))
        return false;
      r.name = CleanOnlineName(lines[at]);
    }
    row(i, std::move(r));
  }
  return true;
}

}  // namespace online
