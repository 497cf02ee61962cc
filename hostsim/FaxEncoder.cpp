/*
 * Turns a name into the signature section of a reply. DrawSignature makes the bitmap,
 * EncodeModifiedHuffman codes it as a T.4 bit stream, and SignatureSection wraps such a stream,
 * written out by EncodeReplyAlphabet. Inside the coder each scan line is split into runs of one
 * colour, PutRun looks up the codes for a run, and BitWriter packs them into bytes. The public
 * functions share no state and are joined only by the values they take and return.
 */
#include "hostsim/FaxEncoder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace hostsim {

namespace {

// The code is right-aligned in bits, and length counts its leading zeros too: {0x07, 6} is 000111
// while {0x07, 4} is 0111.
struct Code {
  std::uint16_t bits;
  std::uint8_t length;
};

// T.4 Table 1 (terminating codes 0..63) and Table 2 (make-up codes 64..1728).
constexpr Code kWhiteTerminating[64] = {
    {0x35, 8}, {0x07, 6}, {0x07, 4}, {0x08, 4}, {0x0B, 4}, {0x0C, 4}, {0x0E, 4}, {0x0F, 4},
    {0x13, 5}, {0x14, 5}, {0x07, 5}, {0x08, 5}, {0x08, 6}, {0x03, 6}, {0x34, 6}, {0x35, 6},
    {0x2A, 6}, {0x2B, 6}, {0x27, 7}, {0x0C, 7}, {0x08, 7}, {0x17, 7}, {0x03, 7}, {0x04, 7},
    {0x28, 7}, {0x2B, 7}, {0x13, 7}, {0x24, 7}, {0x18, 7}, {0x02, 8}, {0x03, 8}, {0x1A, 8},
    {0x1B, 8}, {0x12, 8}, {0x13, 8}, {0x14, 8}, {0x15, 8}, {0x16, 8}, {0x17, 8}, {0x28, 8},
    {0x29, 8}, {0x2A, 8}, {0x2B, 8}, {0x2C, 8}, {0x2D, 8}, {0x04, 8}, {0x05, 8}, {0x0A, 8},
    {0x0B, 8}, {0x52, 8}, {0x53, 8}, {0x54, 8}, {0x55, 8}, {0x24, 8}, {0x25, 8}, {0x58, 8},
    {0x59, 8}, {0x5A, 8}, {0x5B, 8}, {0x4A, 8}, {0x4B, 8}, {0x32, 8}, {0x33, 8}, {0x34, 8},
};

// Entry i stands for (i + 1) * 64 pixels, so entry 0 is 64 and entry 26 is 1728.
constexpr Code kWhiteMakeUp[27] = {
    {0x1B, 5}, {0x12, 5}, {0x17, 6}, {0x37, 7}, {0x36, 8}, {0x37, 8}, {0x64, 8},
    {0x65, 8}, {0x68, 8}, {0x67, 8}, {0xCC, 9}, {0xCD, 9}, {0xD2, 9}, {0xD3, 9},
    {0xD4, 9}, {0xD5, 9}, {0xD6, 9}, {0xD7, 9}, {0xD8, 9}, {0xD9, 9}, {0xDA, 9},
    {0xDB, 9}, {0x98, 9}, {0x99, 9}, {0x9A, 9}, {0x18, 6}, {0x9B, 9},
};

// Indexed directly by the run length, 0 to 63.
constexpr Code kBlackTerminating[64] = {
    {0x37, 10}, {0x02, 3},  {0x03, 2},  {0x02, 2},  {0x03, 3},  {0x03, 4},  {0x02, 4},  {0x03, 5},
    {0x05, 6},  {0x04, 6},  {0x04, 7},  {0x05, 7},  {0x07, 7},  {0x04, 8},  {0x07, 8},  {0x18, 9},
    {0x17, 10}, {0x18, 10}, {0x08, 10}, {0x67, 11}, {0x68, 11}, {0x6C, 11}, {0x37, 11}, {0x28, 11},
    {0x17, 11}, {0x18, 11}, {0xCA, 12}, {0xCB, 12}, {0xCC, 12}, {0xCD, 12}, {0x68, 12}, {0x69, 12},
    {0x6A, 12}, {0x6B, 12}, {0xD2, 12}, {0xD3, 12}, {0xD4, 12}, {0xD5, 12}, {0xD6, 12}, {0xD7, 12},
    {0x6C, 12}, {0x6D, 12}, {0xDA, 12}, {0xDB, 12}, {0x54, 12}, {0x55, 12}, {0x56, 12}, {0x57, 12},
    {0x64, 12}, {0x65, 12}, {0x52, 12}, {0x53, 12}, {0x24, 12}, {0x37, 12}, {0x38, 12}, {0x27, 12},
    {0x28, 12}, {0x58, 12}, {0x59, 12}, {0x2B, 12}, {0x2C, 12}, {0x5A, 12}, {0x66, 12}, {0x67, 12},
};

constexpr Code kBlackMakeUp[27] = {
    {0x0F, 10}, {0xC8, 12}, {0xC9, 12}, {0x5B, 12}, {0x33, 12}, {0x34, 12}, {0x35, 12},
    {0x6C, 13}, {0x6D, 13}, {0x4A, 13}, {0x4B, 13}, {0x4C, 13}, {0x4D, 13}, {0x72, 13},
    {0x73, 13}, {0x74, 13}, {0x75, 13}, {0x76, 13}, {0x77, 13}, {0x52, 13}, {0x53, 13},
    {0x54, 13}, {0x55, 13}, {0x5A, 13}, {0x5B, 13}, {0x64, 13}, {0x65, 13},
};

// Eleven zeros and then a one.
constexpr Code kEndOfLine = {0x001, 12};

class BitWriter {
public:
  // Sends the code's highest bit first, but fills each byte from its lowest bit up. An end-of-line
  // code put into an empty writer gives a full byte 0x00, then 0x08 with four bits filled.
  void Put(Code code) {
    for (int i = code.length - 1; i >= 0; --i) {
      if ((code.bits >> i) & 1)
        current_ |= static_cast<std::uint8_t>(1u << filled_);
      if (++filled_ == 8) {
        bytes_.push_back(current_);
        current_ = 0;
        filled_ = 0;
      }
    }
  }
  // A part-filled byte goes out with its unused high bits zero. The bytes are moved out, so call
  // this once, after the last Put.
  std::vector<std::uint8_t> Finish() {
    if (filled_ > 0)
      bytes_.push_back(current_);
    filled_ = 0;
    current_ = 0;
    return std::move(bytes_);
  }

private:
  std::vector<std::uint8_t> bytes_;
  std::uint8_t current_ = 0;
  int filled_ = 0;
};

// A run of 64 or more takes a make-up code and then a terminating code, even if nothing remains:
// 200 is 192 plus 8, and 128 is 128 plus 0. The run must not exceed 1791 (1728 + 63), or the
// remainder would index past the terminating table.
void PutRun(BitWriter &out, int run, bool black) {
  const Code *terminating = black ? kBlackTerminating : kWhiteTerminating;
  const Code *makeUp = black ? kBlackMakeUp : kWhiteMakeUp;
  if (run >= 64) {
    const int index = std::min(run / 64, 27) - 1;
    out.Put(makeUp[index]);
    run -= (index + 1) * 64;
  }
  out.Put(terminating[run]);
}

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-";

} // namespace

std::vector<std::uint8_t> EncodeModifiedHuffman(const Bitmap &bitmap) {
  // The width limit is what keeps every run within PutRun's range.
  if (bitmap.width <= 0 || bitmap.height <= 0 || bitmap.width > kMaxFaxWidth)
    return {};
  BitWriter out;
  for (int y = 0; y < bitmap.height; ++y) {
    out.Put(kEndOfLine);
    // A reader expects white first, so a line that starts with a black pixel gets a white run of
    // 0. Only this first run can be empty; the later ones cover at least one pixel, so the loop
    // moves on.
    bool black = false;
    int x = 0;
    while (x < bitmap.width) {
      int run = 0;
      while (x + run < bitmap.width && bitmap.Black(x + run, y) == black)
        ++run;
      PutRun(out, run, black);
      x += run;
      black = !black;
    }
  }
  for (int i = 0; i < 6; ++i)
    out.Put(kEndOfLine);
  return out.Finish();
}

std::string EncodeReplyAlphabet(const std::vector<std::uint8_t> &bytes, bool zeroAsColon) {
  std::string out;
  // Rounds up to whole groups of three: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  auto put = [&](unsigned value) {
    out.push_back(value == 0 && zeroAsColon ? ':' : kAlphabet[value & 63]);
  };
  // Missing bytes of the last group count as zero and no "=" is written: 0x00 0x08 becomes "AAgA",
  // or "::g:" with zeroAsColon.
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const unsigned b1 = bytes[i];
    const unsigned b2 = i + 1 < bytes.size() ? bytes[i + 1] : 0;
    const unsigned b3 = i + 2 < bytes.size() ? bytes[i + 2] : 0;
    put(b1 >> 2);
    put(((b1 & 3) << 4) | (b2 >> 4));
    put(((b2 & 15) << 2) | (b3 >> 6));
    put(b3 & 63);
  }
  return out;
}

std::string SignatureSection(std::string_view header, const std::vector<std::uint8_t> &faxData,
                             bool zeroAsColon) {
  std::string head(header.substr(0, std::min<std::size_t>(header.size(), 6)));
  // Characters that would end the header or the section early are replaced before the fill, so
  // "AB;1" becomes "AB01" and then "AB0100".
  for (char &c : head)
    if (c == '$' || c == ';' || c == '|' || static_cast<unsigned char>(c) < 32 ||
        static_cast<unsigned char>(c) > 126)
      c = '0';
  head.resize(6, '0');
  return "$" + head + ";" + EncodeReplyAlphabet(faxData, zeroAsColon) + "$";
}

Bitmap DrawSignature(std::string_view name, int width, int height) {
  Bitmap image(width, height);
  if (width <= 0 || height <= 0)
    return image;
  // A pen moving along a prolate cycloid makes the loops of joined handwriting;
  // each letter sets the height and width of its loop.
  const double baseline = height * 0.62;
  const double slant = 0.35;
  const double penRadius = std::max(1.2, height / 60.0);
  std::string letters;
  // Leading spaces are dropped and repeated ones joined, so a name of spaces alone leaves nothing
  // and is drawn as "X".
  for (char c : name)
    if (c != ' ' || (!letters.empty() && letters.back() != ' '))
      letters.push_back(c);
  if (letters.empty())
    letters = "X";
  // Long names are squeezed to fit: at width 400, 14 letters keep the full 22 pixels each and 20
  // letters get 16.
  const double advance = std::min(22.0, (width * 0.8) / static_cast<double>(letters.size()));
  // Presses a round pen at a point; Set ignores the pixels that fall outside the image.
  auto stamp = [&](double px, double py) {
    const int r = static_cast<int>(std::ceil(penRadius));
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx)
        if (dx * dx + dy * dy <= penRadius * penRadius + 0.5)
          image.Set(static_cast<int>(std::lround(px)) + dx, static_cast<int>(std::lround(py)) + dy);
  };
  double x = width * 0.08;
  double lastX = x, lastY = baseline;
  bool penDown = false;
  for (std::size_t i = 0; i < letters.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(letters[i]);
    if (c == ' ') {
      x += advance * 0.8;
      penDown = false;
      continue;
    }
    const bool capital = i == 0 || letters[i - 1] == ' ';
    const double tall = capital ? 0.50 : 0.22 + 0.05 * (c % 5);
    // y grows downwards, so this depth pulls the second half of the stroke below the baseline.
    const double deep = (c % 7 == 3) ? 0.22 : 0.0;
    const double loop = 0.9 + 0.25 * ((c >> 2) % 4);
    const int steps = 60;
    for (int s = 0; s <= steps; ++s) {
      const double t = 2 * std::numbers::pi * s / steps;
      // The rise is zero at both ends, so a letter starts and ends on the baseline and joins the
      // next one.
      const double rise = std::sin(t / 2) * tall * height;
      const double dip = deep > 0 && t > std::numbers::pi ? std::sin(t) * -deep * height : 0;
      const double y = baseline - rise * (0.6 + 0.4 * std::cos(t * loop)) + dip;
      const double px = x + advance * s / steps - loop * 6.0 * std::sin(t) + slant * (baseline - y);
      if (penDown) {
        // n is larger than the distance, so stamps lie less than a pixel apart and the line has no
        // gaps.
        const int n = static_cast<int>(std::hypot(px - lastX, y - lastY)) + 1;
        for (int k = 1; k <= n; ++k)
          stamp(lastX + (px - lastX) * k / n, lastY + (y - lastY) * k / n);
      }
      lastX = px;
      lastY = y;
      penDown = true;
    }
    x += advance;
  }
  // The closing flourish: a long shallow stroke back under the name.
  const double endX = x;
  for (int s = 0; s <= 200; ++s) {
    const double u = s / 200.0;
    const double px = endX - (endX - width * 0.06) * u;
    const double py = baseline + height * 0.18 + std::sin(u * std::numbers::pi) * height * 0.1 -
                      u * height * 0.05;
    stamp(px, py);
  }
  return image;
}

} // namespace hostsim
