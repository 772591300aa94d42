// mapc: compiles readable map sources (assets/maps/*.toml, docs/map_source.md)
// into scrambled ".map" files, and decompiles ".map" files back into sources.
//   mapc compile SOURCE.toml OUT.map [--plain]   (--plain: not scrambled, for fuzz seeds)
//   mapc decompile IN.map OUT.toml
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formats/crypt_lib.h"
#include "mapsource/map_source.h"

namespace {

// Binary mode keeps the bytes as they are, which compiled maps need. An empty file counts as read
// and gives an empty string.
bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return !in.bad();
}

// Whole or not at all: a temporary file renamed over the target.
bool WriteFile(const std::string& path, const std::string& bytes) {
  const std::string tmp = path + ".tmp";
  {
    // The inner block closes this stream before the rename below, so the file is complete and no
    // longer open when it takes the target's name.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) return false;
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

int Compile(const std::string& src, const std::string& out, bool plain) {
  std::string text;
  if (!ReadFile(src, text)) {
    std::fprintf(stderr, "mapc: cannot read %s\n", src.c_str());
    return 1;
  }
  try {
    // The path goes in as the source name, so a MapSourceError caught below already says which
    // file is at fault.
    const MapFileData d = ParseMapSource(text, src);
    std::vector<uint8_t> bytes = EncodeMapFile(d);
    if (!plain) ScrambleBytes(bytes, scramble_keys::kMap);
    if (!WriteFile(out, std::string(bytes.begin(), bytes.end()))) {
      std::fprintf(stderr, "mapc: cannot write %s\n", out.c_str());
      return 1;
    }
  } catch (const MapSourceError& e) {
    std::fprintf(stderr, "mapc: %s\n", e.what());
    return 1;
  }
  return 0;
}

int Decompile(const std::string& in, const std::string& out) {
  std::string raw;
  if (!ReadFile(in, raw)) {
    std::fprintf(stderr, "mapc: cannot read %s\n", in.c_str());
    return 1;
  }
  std::vector<uint8_t> bytes(raw.begin(), raw.end());
  UnscrambleBytes(bytes, scramble_keys::kMap);
  MapFileData d;
  // A wrong magic gets its own message below; other failures print the text the decoder left in
  // st.error.
  const MapDecodeStatus st = DecodeMapFile(bytes, d);
  if (st.result == MapDecodeResult::BadMagic) {
    std::fprintf(stderr, "mapc: %s is not a map file\n", in.c_str());
    return 1;
  }
  if (st.result != MapDecodeResult::Ok) {
    std::fprintf(stderr, "mapc: %s: %s\n", in.c_str(), st.error.c_str());
    return 1;
  }
  // Parts the source format cannot hold are listed on stderr as warnings. The output is still
  // written and the exit code stays 0.
  std::vector<std::string> dropped;
  const std::string text = WriteMapSource(d, &dropped);
  for (const std::string& what : dropped) std::fprintf(stderr, "mapc: %s: left out: %s\n", in.c_str(), what.c_str());
  if (d.unknown_sections > 0)
    std::fprintf(stderr, "mapc: %s: left out: %d unknown section(s)\n", in.c_str(), d.unknown_sections);
  if (!WriteFile(out, text)) {
    std::fprintf(stderr, "mapc: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The program name is left out, so args[0] is the command. Argument counts must match exactly,
  // and --plain is accepted just as the last argument. Exit code 2 means wrong usage, 1 a failed
  // conversion.
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "compile") return Compile(args[1], args[2], false);
  if (args.size() == 4 && args[0] == "compile" && args[3] == "--plain") return Compile(args[1], args[2], true);
  if (args.size() == 3 && args[0] == "decompile") return Decompile(args[1], args[2]);
  std::fprintf(stderr,
               "usage: mapc compile SOURCE.toml OUT.map [--plain]\n"
               "       mapc decompile IN.map OUT.toml\n");
  return 2;
}
