// libFuzzer target: the AJPG container. The input is the unscrambled file;
// scrambling it first lets the fuzzer work on the header and streams directly.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/bitmap.h"
#include "formats/crypt_lib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  ScrambleBytes(bytes, scramble_keys::kAjpg);
  TBitmapExAJPG bmp;
  try {
    LoadAjpgFromMemory(std::move(bytes), scramble_keys::kAjpg, bmp, "fuzz.ajpg");
  } catch (const FormatError&) {
  }
  return 0;
}
