// libFuzzer target: the font archive reader.
#include <cstddef>
#include <cstdint>

#include "formats/font_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    ReadFontArchive(data, size);
  } catch (const FormatError&) {
  }
  return 0;
}
