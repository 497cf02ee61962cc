// Decodes hostile T.4 data: every run stays inside the image's reach and nothing outside the
// input is read (the sanitizers watch the reads).
#include "responses/T4Decoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  // An exact-size copy, so any read past the end is caught.
  const std::vector<std::uint8_t> bytes(data, data + size);
  const std::int64_t bits = static_cast<std::int64_t>(size) * 8;
  // Both the screen's every second line and the whole bitmap's every line.
  for (const responses::T4Lines lines :
       {responses::T4Lines::EverySecond, responses::T4Lines::Every}) {
    const responses::T4Drawing drawing = responses::DecodeT4(bytes, lines);
    if (static_cast<std::int64_t>(drawing.runs.size()) > bits / 2)
      std::abort();
    std::int32_t lastY = 0;
    for (const responses::T4Run &run : drawing.runs) {
      if (run.length <= 0 || run.length > 1728 || run.x < 0 || run.y < lastY || run.y > bits / 12)
        std::abort();
      if (lines == responses::T4Lines::Every && (run.y >= drawing.height || run.x >= drawing.width))
        std::abort();
      lastY = run.y;
    }
  }
  return 0;
}
