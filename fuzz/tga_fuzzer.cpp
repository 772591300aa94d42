// libFuzzer target: the TGA reader.
#include <cstddef>
#include <cstdint>

#include "formats/bitmap.h"

// Only FormatError counts as a refusal; any other exception escapes and ends the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBitmapExAJPG bmp;
  try {
    bmp.LoadFromMemory(data, size, "tga");
  } catch (const FormatError&) {
  }
  return 0;
}
