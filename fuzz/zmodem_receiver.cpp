// Arbitrary bytes for the ZMODEM receiver: headers, ZDLE escapes, sub-packets.
#include "fuzz/ReceiverFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  fuzzsupport::ReceiveFrom(4, data, size);
  return 0;
}
