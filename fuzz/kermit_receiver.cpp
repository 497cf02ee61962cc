// Arbitrary bytes for the Kermit receiver: packets, long packets, block checks, prefixes.
#include "fuzz/ReceiverFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  fuzzsupport::ReceiveFrom(0, data, size);
  return 0;
}
