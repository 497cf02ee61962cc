#pragma once
// Shared by the receiver fuzzers: arbitrary bytes fed to one receiver on a memory port whose
// time-outs pass at once, the reply written to a scratch directory removed at exit.
#include "link/CommKit.h"
#include "link/transfer/MemoryPort.h"
#include "platform/Clock.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzzsupport {

inline const std::string &ReplyTarget() {
  static const std::string path = [] {
    char pattern[] = "/tmp/fuzz_receiver.XXXXXX";
    const char *dir = mkdtemp(pattern);
    static const std::string made = dir ? dir : "";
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

inline void ReceiveFrom(int transferMethod, const std::uint8_t *data, std::size_t size) {
  platform::ManualClock clock;
  hostlink::MemoryPort port;
  port.Feed(data, size);
  hostlink::ReceiveFile(port, transferMethod, ReplyTarget(), hostlink::TransferCallbacks{},
                        hostlink::TransferOptions{});
}

} // namespace fuzzsupport
