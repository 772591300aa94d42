// libFuzzer target: the BMP, PNG and JPEG readers; the first byte picks one.
#include <cstddef>
#include <cstdint>

#include "formats/bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const char* const kExts[] = {"bmp", "png", "jpg"};
  TBitmapExAJPG bmp;
  try {
    bmp.LoadFromMemory(data + 1, size - 1, kExts[data[0] % 3]);
  } catch (const FormatError&) {
  }
  return 0;
}
