// Feeds arbitrary bytes to the ZMODEM receiver (headers, ZDLE escapes, sub-packets) on
// a memory port whose time-outs pass at once.
#include "link/CommKit.h"
#include "link/transfer/MemoryPort.h"
#include "platform/Clock.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
const std::string &Target() {
  static const std::string path = [] {
    char pattern[] = "/tmp/fuzz_zmodem.XXXXXX";
    const char *dir = mkdtemp(pattern);
    static const std::string made = dir ? dir : "";
    // The last reply and the directory go when the fuzzer ends.
    std::atexit([] {
      if (!made.empty()) {
        std::remove((made + "/nspmsg").c_str());
        std::remove(made.c_str());
      }
    });
    return std::string(dir ? dir : "/tmp") + "/nspmsg";
  }();
  return path;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  platform::ManualClock clock;
  kit::MemoryPort port;
  port.Feed(data, size);
  kit::ReceiveFile(port, 4, Target(), kit::TransferCallbacks{}, kit::TransferOptions{});
  return 0;
}
