/*
 * Packs one own map into a single text-framed file and unpacks it again. The bytes hold a magic
 * line, a name line, an author line and then two length-prefixed blocks, the map's source and its
 * compiled form. ExportPack reads both files, runs CheckPack and writes what WritePack builds;
 * ImportPack goes the other way, through ReadPack and the same CheckPack, before it puts anything
 * among the own maps. Failures come back as false with a sentence in `why`.
 */
#include "editor/map_pack.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "editor/editor.h"
#include "formats/file_io.h"
#include "mapsource/map_source.h"
#include "world/map_save_load.h"

namespace {

constexpr std::string_view kPackMagic = "ferrodune map pack 1";

// Bytes from 128 up pass, so UTF-8 text is accepted. Without the cast they would be negative where
// char is signed, and would fail the test against 32.
bool PrintableLine(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 32 && u != 127;
  });
}

// Reads "KEY VALUE\n" or "KEY: VALUE\n" from `at`; false at the end or without a new line.
bool Line(std::string_view bytes, size_t& at, std::string_view& line) {
  const size_t end = bytes.find('\n', at);
  // The limit is 200 characters before the new line, which must be present even on the last line.
  // On failure `at` stays where it was.
  if (end == std::string_view::npos || end - at > 200) return false;
  line = bytes.substr(at, end - at);
  at = end + 1;
  return true;
}

// "KEY N" then N bytes and a new line.
bool Block(std::string_view bytes, size_t& at, std::string_view key, size_t max, std::string_view& out,
           std::string& why) {
  std::string_view line;
  if (!Line(bytes, at, line) || !line.starts_with(key) || line.size() <= key.size() || line[key.size()] != ' ') {
    why = "the pack has no " + std::string(key) + " where it should";
    return false;
  }
  const std::string_view digits = line.substr(key.size() + 1);
  size_t n = 0;
  // from_chars takes no sign or leading space for an unsigned type, and the `end` test refuses
  // trailing characters such as "12x". A number too big for size_t also lands in this error.
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty()) {
    why = "the pack's " + std::string(key) + " size is not a number";
    return false;
  }
  // Must come before the length test below: with n bounded, n + 1 there cannot wrap round to 0.
  if (n > max) {
    why = "the pack's " + std::string(key) + " is larger than any map's";
    return false;
  }
  // `at` never passes the end, so the subtraction is sound. For "source 5\nhello\n" `at` is 9 and
  // the size 15: 6 bytes remain, 6 are needed, byte 14 is the new line, and `at` moves on to 15.
  if (bytes.size() - at < n + 1 || bytes[at + n] != '\n') {
    why = "the pack is cut short";
    return false;
  }
  out = bytes.substr(at, n);
  at += n + 1;
  return true;
}

std::string OwnFile(const PathRoots& roots, const std::string& name, const char* extension) {
  return ResolvePath(roots, OwnMapGamePath(name, extension));
}

}  // namespace

// Checks nothing itself: a new line inside the name or author would break the framing, so callers
// validate both first. The source may hold new lines freely because its length is written ahead of
// it.
std::string WritePack(const MapPack& p) {
  std::string out(kPackMagic);
  out += "\nname: " + p.name + "\nauthor: " + p.author + "\n";
  out += "source " + std::to_string(p.source.size()) + "\n" + p.source + "\n";
  out += "map " + std::to_string(p.map.size()) + "\n" + std::string(p.map.begin(), p.map.end()) + "\n";
  return out;
}

// Fields must come in exactly the order WritePack emits them. `out` is assigned only after every
// check has passed, so a refused pack leaves it untouched.
bool ReadPack(std::string_view bytes, MapPack& out, std::string& why) {
  if (bytes.size() > kMaxPackBytes) {
    why = "the file is larger than any map pack";
    return false;
  }
  size_t at = 0;
  std::string_view line;
  if (!Line(bytes, at, line) || line != kPackMagic) {
    why = "not a map pack";
    return false;
  }
  MapPack p;
  if (!Line(bytes, at, line) || !line.starts_with("name: ")) {
    why = "the pack has no name line";
    return false;
  }
  p.name = std::string(line.substr(6));
  // ImportPack builds file paths from this name, so it has to be checked before it leaves here.
  if (!IsOwnMapName(p.name)) {
    why = "the pack's name is not 1 to 24 letters, digits, '_' or '-'";
    return false;
  }
  if (!Line(bytes, at, line) || !line.starts_with("author: ")) {
    why = "the pack has no author line";
    return false;
  }
  p.author = std::string(line.substr(8));
  if (p.author.size() > kPackAuthorLength || !PrintableLine(p.author)) {
    why = "the pack's author line is too long or holds control characters";
    return false;
  }
  std::string_view source, map;
  if (!Block(bytes, at, "source", kMaxPackSourceBytes, source, why)) return false;
  if (!Block(bytes, at, "map", kMaxMapFileBytes, map, why)) return false;
  if (at != bytes.size()) {
    why = "the pack goes on after its map";
    return false;
  }
  p.source = std::string(source);
  p.map.assign(map.begin(), map.end());
  out = std::move(p);
  return true;
}

// Compiles the pack's source afresh and demands the same bytes as the packed map, so the two
// halves cannot disagree. Editor findings marked as warnings are let through; the first other one
// refuses the pack.
bool CheckPack(const PathRoots& roots, const MapPack& pack, std::string& why) {
  EditorState e;
  const std::string file = pack.name + ".toml";
  MapFileData d;
  try {
    d = ParseMapSource(pack.source, file);
  } catch (const MapSourceError& err) {
    why = err.what();
    return false;
  }
  std::string source;
  std::vector<uint8_t> bytes;
  if (!CompileEditorMap(d, source, bytes, why)) return false;
  if (bytes != pack.map) {
    why = "its map is not what its source compiles to";
    return false;
  }
  for (const MapFinding& f : EditorFindings(roots, d))
    if (!f.warning) {
      why = FormatFinding(pack.name, f);
      return false;
    }
  return true;
}

// Prefers the user folder, then the program folder, then the current directory.
std::string PacksFolder(const PathRoots& roots) {
  return (roots.user_dir.empty() ? (roots.program_dir.empty() ? std::string(".") : roots.program_dir)
                                 : roots.user_dir) +
         "/packs";
}

std::vector<std::string> ListPacks(const PathRoots& roots) {
  std::vector<std::string> out;
  std::error_code ec;
  // With the error code, a folder that cannot be opened gives an empty list instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(PacksFolder(roots), ec))
    if (entry.path().extension() == kPackExtension && entry.is_regular_file(ec)) out.push_back(entry.path().string());
  // Directory iteration has no specified order.
  std::sort(out.begin(), out.end());
  return out;
}

bool ExportPack(const PathRoots& roots, const std::string& name, const std::string& author, std::string& where,
                std::string& why) {
  if (!IsOwnMapName(name)) {
    why = "no own map is called '" + name + "'";
    return false;
  }
  if (author.size() > kPackAuthorLength || !PrintableLine(author)) {
    why = "the author line is too long or holds control characters";
    return false;
  }
  MapPack p;
  p.name = name;
  p.author = author;
  if (ReadRegularFile(OwnFile(roots, name, ".toml"), kMaxPackSourceBytes, p.source) != FileReadStatus::Ok ||
      ReadRegularFile(OwnFile(roots, name, ".map"), kMaxMapFileBytes, p.map) != FileReadStatus::Ok) {
    why = "cannot read own map " + name;
    return false;
  }
  // An own map whose .map file no longer matches its edited .toml is refused here, before anything
  // is written.
  if (!CheckPack(roots, p, why)) return false;
  std::error_code ec;
  // The error code is not examined; a folder that could not be made shows up as a failed write
  // below.
  std::filesystem::create_directories(PacksFolder(roots), ec);
  where = PacksFolder(roots) + "/" + name + kPackExtension;
  if (!WriteWholeFile(where, WritePack(p))) {
    why = "cannot write " + where;
    return false;
  }
  return true;
}

bool ImportPack(const PathRoots& roots, const std::string& pack_path, std::string& name, std::string& why) {
  std::string bytes;
  const FileReadStatus st = ReadRegularFile(pack_path, kMaxPackBytes, bytes);
  if (st != FileReadStatus::Ok) {
    why = st == FileReadStatus::TooLarge ? "the file is larger than any map pack" : "cannot read the file";
    return false;
  }
  MapPack p;
  if (!ReadPack(bytes, p, why) || !CheckPack(roots, p, why)) return false;
  const std::string source_path = OwnFile(roots, p.name, ".toml"), map_path = OwnFile(roots, p.name, ".map");
  // Either file alone is enough to refuse, so an import does not replace a map that has only its
  // source or only its compiled form.
  if (FileExists(source_path) || FileExists(map_path)) {
    why = "My maps already hold a map called " + p.name;
    return false;
  }
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(map_path).parent_path(), ec);
  if (!WriteWholeFile(source_path, p.source)) {
    why = "cannot write into My maps";
    return false;
  }
  if (!WriteWholeFile(map_path, std::string(p.map.begin(), p.map.end()))) {
    std::filesystem::remove(source_path, ec);  // nothing half landed
    why = "cannot write into My maps";
    return false;
  }
  name = p.name;
  return true;
}
