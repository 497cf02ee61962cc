// Arbitrary bytes for the XMODEM, XMODEM-1K and YMODEM receiver; the first byte picks which.
#include "fuzz/ReceiverFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size == 0)
    return 0;
  fuzzsupport::ReceiveFrom(1 + data[0] % 3, data + 1, size - 1);
  return 0;
}
