#pragma once
// Decoder for the signature image: ITU-T Recommendation T.4, section 4.1, "One-dimensional
// coding scheme" (Modified Huffman): its terminating codes (runs 0 to 63) and make-up codes
// (64 to 1728) for white and black, the end-of-line code, fill bits and the return to
// control (six end-of-line codes). The extended make-up codes (1792 and above) are not used.
//
// How the image is drawn: every second scan line only, one pixel per run pixel. A draw flag
// starts set; each end of line resets x and toggles the flag, and moves down one line each
// time the flag comes back on. So with data that starts with an end of line (as T.4 data
// does), scan lines 1, 3, 5, ... are drawn at y = 1, 2, 3, ... and line 0 is never drawn.
// Six end-of-line codes in a row complete the image. Eight zero bits where a code should
// start begin an end of line; fill (more zero bits before its final one bit) is skipped, so
// a padded line still ends once.
//
// The input bytes are read from the most significant bit down. Bits past the end read as
// zero only for lookup; a code that would need them ends the decoding as truncated.
// Nothing outside the input is ever read.
#include <cstdint>
#include <span>
#include <vector>

namespace responses {

// One black run to draw: length pixels from (x, y) to (x + length - 1, y).
struct T4Run {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t length = 0;
  bool operator==(const T4Run &) const = default;
};

enum class T4Outcome {
  Complete,      // six end-of-line codes in a row were read
  DecodingError, // a bit pattern that is no code of the expected colour
  Truncated,     // the bytes ran out before the image was complete
};

struct T4Drawing {
  std::vector<T4Run> runs; // in drawing order; what was drawn before a failure stays
  T4Outcome outcome = T4Outcome::Truncated;
};

// Which scan lines are drawn: every second one as described above (the signature), or
// every one, scan line k at y = k + 1 (the full image, to compare with other decoders).
enum class T4Lines { EverySecond, Every };

// Decodes a whole image. Pure: no state outside the call.
T4Drawing DecodeT4(std::span<const std::uint8_t> msbFirstBytes,
                   T4Lines lines = T4Lines::EverySecond);

} // namespace responses
