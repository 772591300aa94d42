// libFuzzer target: the map pack reader, then the map source reader, the
// compiler and the checker an import runs on what it read. Any input must be
// refused with a reason or pass; nothing may crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "editor/map_pack.h"
#include "fuzz_game.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzGame* fuzz = new FuzzGame("pack", {"textures", "scripts"});  // lives for the whole process
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  MapPack pack;
  std::string why;
  if (!ReadPack(bytes, pack, why)) {
    if (why.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  if (WritePack(pack) != bytes) std::abort();  // what it read is what was there
  if (!CheckPack(fuzz->g.roots, pack, why) && why.empty()) std::abort();
  return 0;
}
