#pragma once
// The delivery signature as the host sends it: a bitmap coded by the
// one-dimensional Modified Huffman scheme of ITU-T T.4 (Group 3 facsimile), the
// bits of each byte filled from the least significant bit, then written in the
// reply alphabet (Base64 with "-" for "/") inside a "$" section of the reply.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hostsim {

struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels; // row by row, 1 = black

  Bitmap() = default;
  Bitmap(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, 0) {}
  bool Black(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x] != 0; }
  void Set(int x, int y) {
    if (x >= 0 && y >= 0 && x < width && y < height)
      pixels[static_cast<std::size_t>(y) * width + x] = 1;
  }
};

// Largest line width the encoder takes: the make-up codes stop at 1728.
constexpr int kMaxFaxWidth = 1728 + 63;

// T.4 one-dimensional coding: an end-of-line code before every scan line, each
// line a white run first and alternating colours, no fill bits, and six
// end-of-line codes after the last line. Bits are packed from the least
// significant bit of each byte; the last byte is filled with zero bits. An
// empty vector for a bitmap that is empty or wider than kMaxFaxWidth.
std::vector<std::uint8_t> EncodeModifiedHuffman(const Bitmap &bitmap);

// The reply alphabet: four characters for every three bytes, "A".."Z" "a".."z"
// "0".."9" "+" "-". The bytes are padded with zero bytes to a multiple of three
// (the padding follows the end of the image, where readers stop). With
// zeroAsColon, the value 0 is written ":" instead of "A", as older hosts did.
std::string EncodeReplyAlphabet(const std::vector<std::uint8_t> &bytes, bool zeroAsColon = false);

// "$" + six header characters + ";" + encoded data + "$". The header is cut or
// filled with "0" to six characters, and never holds "$" or ";".
std::string SignatureSection(std::string_view header, const std::vector<std::uint8_t> &faxData,
                             bool zeroAsColon = false);

// A handwriting-like signature of the given name: pen strokes with slant, loops
// and a closing flourish, shaped from the name's letters so that each name
// signs differently. Always the same drawing for the same name and size.
Bitmap DrawSignature(std::string_view name, int width = 400, int height = 120);

} // namespace hostsim
