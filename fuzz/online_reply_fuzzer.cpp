// libFuzzer target: the online score table reply, as any server may send it.
// Rows come in order, never more than eight, and no name carries markup or
// control codes, however the reply is built.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "progression/online_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string reply(reinterpret_cast<const char*>(data), size);
  size_t next = 0;
  const bool whole = online::ParseTableReply(reply, [&](size_t i, const online::TableRow& row) {
    if (i != next++ || i >= online::kTableRows) std::abort();
    if (row.name.size() > online::kMaxOnlineName) std::abort();
    for (const char c : row.name)
      if (c == '#' || c == '^' || c == '$' || static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126)
        std::abort();
  });
  if (whole && next != online::kTableRows) std::abort();
  return 0;
}
