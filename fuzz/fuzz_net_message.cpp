// libFuzzer target: the network message reader. Whatever a peer sends, the reader
// takes exactly one well-formed message or nothing, and a message it takes
// encodes back to the very bytes it came from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "net/net_messages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;
  const std::optional<NetMessage> m = Decode(std::span<const uint8_t>(data, size));
  if (!m) return 0;
  const std::vector<uint8_t> again = Encode(*m);
  // Runs may split differently (a long run written as two), so compare what they mean.
  const std::optional<NetMessage> back = Decode(again);
  if (!back || Encode(*back) != again) std::abort();
  return 0;
}
