#pragma once
// What the game and ferrodune-scores agree on: the names sent, the check value
// and the two request addresses. Pure functions, shared with the server.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace online {

// Every space becomes "_"; nothing else changes.
std::string SpacesToUnderscores(std::string text);
// The first 19 letters (UTF-8 code points), each one outside space ! - 0-9 : A-Z a-z [ ] _
// made one space. A byte that is not valid UTF-8 counts as a letter. The result is ASCII.
std::string CleanOnlineName(const std::string& name);
inline constexpr size_t kMaxOnlineName = 19;
// The check value the server recomputes: score x factor + addend, in 32 bits.
int32_t CheckValue(int32_t score, int32_t factor, int32_t addend);
// Query values are percent-encoded outside letters, digits and - . _ ~.
std::string EncodeQueryValue(const std::string& value);
std::string LowerAscii(std::string text);

// base_url + "get_records.php?map=...&diff=...", all in lower case.
std::string FetchTableUrl(const std::string& base_url, const std::string& map, int difficulty);

struct RecordFields {
  std::string map;  // file name without folder and ".map"
  int32_t score = 0;
  std::string name;  // the profile name, cleaned here
  int64_t seconds = 0;
  int difficulty = 0;
  bool story = false;  // Story records are kept apart from Survival ones
};
// base_url + "scores.php?..." with the token and the check value; the name keeps its case.
std::string SendRecordUrl(const std::string& base_url, const std::string& token, int32_t factor, int32_t addend,
                          const RecordFields& record);

// The same record as a query beside the replay that proves it: base_url +
// "replay.php?..." with the rules' fields, sent as a POST whose body is the
// replay, compressed.
std::string SendReplayUrl(const std::string& base_url, const std::string& token, int32_t factor, int32_t addend,
                          const RecordFields& record);
// base_url + "check.php?ticket=N": where a record sent with its replay stands.
std::string CheckTicketUrl(const std::string& base_url, int64_t ticket);
// A replay travels compressed and may hold at most this many bytes that way,
// and this many once inflated (an hour of play is about 4 MB of text).
inline constexpr size_t kMaxSentReplayBytes = 1u << 20;
inline constexpr size_t kMaxReplayTextBytes = 32u << 20;
// zlib's deflate, and its inverse; Inflate fails on damage or past `limit` bytes.
std::string Deflate(const std::string& bytes);
bool Inflate(const std::string& packed, size_t limit, std::string& out);
// FNV-1a of a map file's bytes: a replay names the map it was recorded on by it.
uint64_t MapFileHash(const std::string& bytes);
// The answers of replay.php and check.php start with one of these words; a
// ticket follows "Checking", a place follows "Verified", a reason the others.
inline constexpr const char* kCheckingWord = "Checking";
inline constexpr const char* kVerifiedWord = "Verified";
inline constexpr const char* kRefusedWord = "Refused";
inline constexpr const char* kUnverifiedWord = "Unverified";

// Text lines, split at CR LF, LF or CR; a last line end adds no empty line.
std::vector<std::string> SplitLines(const std::string& text);

struct TableRow {
  std::string name;
  int32_t score = 0;
  int64_t seconds = 0;
};
inline constexpr size_t kTableRows = 8;
// Reads a get_records reply: row i from lines 3i..3i+2, an empty row where the
// reply has no line 3i. Hands each row to `row` in order and stops at the first
// row whose numbers cannot be read (or whose lines are missing): false then.
// Names are cleaned like the ones sent, so a server cannot slip markup in.
bool ParseTableReply(const std::string& reply, const std::function<void(size_t, TableRow)>& row);

}  // namespace online
