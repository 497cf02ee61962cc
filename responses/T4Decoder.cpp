#include "responses/T4Decoder.h"

#include <array>
#include <bit>
#include <cstring>

namespace responses {

namespace {

struct Code {
  const char *bits; // the code word, first bit first
  std::int16_t run;
};

// T.4 Table 2 and Table 3: white codes.
constexpr Code kWhiteCodes[] = {
    {"00110101", 0},     {"000111", 1},       {"0111", 2},         {"1000", 3},
    {"1011", 4},         {"1100", 5},         {"1110", 6},         {"1111", 7},
    {"10011", 8},        {"10100", 9},        {"00111", 10},       {"01000", 11},
    {"001000", 12},      {"000011", 13},      {"110100", 14},      {"110101", 15},
    {"101010", 16},      {"101011", 17},      {"0100111", 18},     {"0001100", 19},
    {"0001000", 20},     {"0010111", 21},     {"0000011", 22},     {"0000100", 23},
    {"0101000", 24},     {"0101011", 25},     {"0010011", 26},     {"0100100", 27},
    {"0011000", 28},     {"00000010", 29},    {"00000011", 30},    {"00011010", 31},
    {"00011011", 32},    {"00010010", 33},    {"00010011", 34},    {"00010100", 35},
    {"00010101", 36},    {"00010110", 37},    {"00010111", 38},    {"00101000", 39},
    {"00101001", 40},    {"00101010", 41},    {"00101011", 42},    {"00101100", 43},
    {"00101101", 44},    {"00000100", 45},    {"00000101", 46},    {"00001010", 47},
    {"00001011", 48},    {"01010010", 49},    {"01010011", 50},    {"01010100", 51},
    {"01010101", 52},    {"00100100", 53},    {"00100101", 54},    {"01011000", 55},
    {"01011001", 56},    {"01011010", 57},    {"01011011", 58},    {"01001010", 59},
    {"01001011", 60},    {"00110010", 61},    {"00110011", 62},    {"00110100", 63},
    {"11011", 64},       {"10010", 128},      {"010111", 192},     {"0110111", 256},
    {"00110110", 320},   {"00110111", 384},   {"01100100", 448},   {"01100101", 512},
    {"01101000", 576},   {"01100111", 640},   {"011001100", 704},  {"011001101", 768},
    {"011010010", 832},  {"011010011", 896},  {"011010100", 960},  {"011010101", 1024},
    {"011010110", 1088}, {"011010111", 1152}, {"011011000", 1216}, {"011011001", 1280},
    {"011011010", 1344}, {"011011011", 1408}, {"010011000", 1472}, {"010011001", 1536},
    {"010011010", 1600}, {"011000", 1664},    {"010011011", 1728},
};

// T.4 Table 2 and Table 3: black codes.
constexpr Code kBlackCodes[] = {
    {"0000110111", 0},
    {"010", 1},
    {"11", 2},
    {"10", 3},
    {"011", 4},
    {"0011", 5},
    {"0010", 6},
    {"00011", 7},
    {"000101", 8},
    {"000100", 9},
    {"0000100", 10},
    {"0000101", 11},
    {"0000111", 12},
    {"00000100", 13},
    {"00000111", 14},
    {"000011000", 15},
    {"0000010111", 16},
    {"0000011000", 17},
    {"0000001000", 18},
    {"00001100111", 19},
    {"00001101000", 20},
    {"00001101100", 21},
    {"00000110111", 22},
    {"00000101000", 23},
    {"00000010111", 24},
    {"00000011000", 25},
    {"000011001010", 26},
    {"000011001011", 27},
    {"000011001100", 28},
    {"000011001101", 29},
    {"000001101000", 30},
    {"000001101001", 31},
    {"000001101010", 32},
    {"000001101011", 33},
    {"000011010010", 34},
    {"000011010011", 35},
    {"000011010100", 36},
    {"000011010101", 37},
    {"000011010110", 38},
    {"000011010111", 39},
    {"000001101100", 40},
    {"000001101101", 41},
    {"000011011010", 42},
    {"000011011011", 43},
    {"000001010100", 44},
    {"000001010101", 45},
    {"000001010110", 46},
    {"000001010111", 47},
    {"000001100100", 48},
    {"000001100101", 49},
    {"000001010010", 50},
    {"000001010011", 51},
    {"000000100100", 52},
    {"000000110111", 53},
    {"000000111000", 54},
    {"000000100111", 55},
    {"000000101000", 56},
    {"000001011000", 57},
    {"000001011001", 58},
    {"000000101011", 59},
    {"000000101100", 60},
    {"000001011010", 61},
    {"000001100110", 62},
    {"000001100111", 63},
    {"0000001111", 64},
    {"000011001000", 128},
    {"000011001001", 192},
    {"000001011011", 256},
    {"000000110011", 320},
    {"000000110100", 384},
    {"000000110101", 448},
    {"0000001101100", 512},
    {"0000001101101", 576},
    {"0000001001010", 640},
    {"0000001001011", 704},
    {"0000001001100", 768},
    {"0000001001101", 832},
    {"0000001110010", 896},
    {"0000001110011", 960},
    {"0000001110100", 1024},
    {"0000001110101", 1088},
    {"0000001110110", 1152},
    {"0000001110111", 1216},
    {"0000001010010", 1280},
    {"0000001010011", 1344},
    {"0000001010100", 1408},
    {"0000001010101", 1472},
    {"0000001011010", 1536},
    {"0000001011011", 1600},
    {"0000001100100", 1664},
    {"0000001100101", 1728},
};

// A table entry: bits used by the code (0: no code) and its run.
struct Entry {
  std::uint8_t bits = 0;
  std::int16_t run = 0;
};

constexpr int Length(const char *bits) {
  int n = 0;
  while (bits[n] != '\0')
    ++n;
  return n;
}

constexpr unsigned Value(const char *bits, int from, int count) {
  unsigned v = 0;
  for (int i = 0; i < count; ++i)
    v = v << 1 | static_cast<unsigned>(bits[from + i] == '1');
  return v;
}

// Fills every index of a width-bit table whose leading bits are the code (after skip bits).
template <std::size_t N>
constexpr void Insert(std::array<Entry, N> &table, int width, const Code &code, int skip) {
  const int length = Length(code.bits) - skip;
  const unsigned prefix = Value(code.bits, skip, length);
  const int free = width - length;
  for (unsigned tail = 0; tail < (1u << free); ++tail)
    table[prefix << free | tail] = Entry{static_cast<std::uint8_t>(length + skip), code.run};
}

// White codes by their first 12 bits (the longest is 9).
constexpr std::array<Entry, 4096> MakeWhiteTable() {
  std::array<Entry, 4096> table{};
  for (const Code &code : kWhiteCodes)
    Insert(table, 12, code, 0);
  return table;
}

// Black codes whose first four bits are not all zero (runs 1 to 9), by their first 8 bits.
constexpr std::array<Entry, 256> MakeBlackShortTable() {
  std::array<Entry, 256> table{};
  for (const Code &code : kBlackCodes)
    if (Value(code.bits, 0, Length(code.bits) < 4 ? Length(code.bits) : 4) != 0)
      Insert(table, 8, code, 0);
  return table;
}

// Black codes that begin with four zero bits, by the 12 bits after them (the longest is 13).
constexpr std::array<Entry, 4096> MakeBlackLongTable() {
  std::array<Entry, 4096> table{};
  for (const Code &code : kBlackCodes)
    if (Length(code.bits) >= 4 && Value(code.bits, 0, 4) == 0)
      Insert(table, 12, code, 4);
  return table;
}

constexpr std::array<Entry, 4096> kWhite = MakeWhiteTable();
constexpr std::array<Entry, 256> kBlackShort = MakeBlackShortTable();
constexpr std::array<Entry, 4096> kBlackLong = MakeBlackLongTable();

constexpr int kEndOfLinesToFinish = 6;
// Runs that start farther right than this are never visible; x stops growing there.
constexpr std::int64_t kMaxX = 1 << 24;

// Reads bits from the most significant down; peeks past the end see zeros.
class BitReader {
public:
  explicit BitReader(std::span<const std::uint8_t> bytes)
      : bytes_(bytes), totalBits_(static_cast<std::int64_t>(bytes.size()) * 8) {}

  bool Passed() const { return pos_ >= totalBits_; }
  bool Overran() const { return pos_ > totalBits_; }

  // The next `count` (at most 16) bits, first bit highest.
  unsigned Peek(int count) const {
    const std::size_t byte = static_cast<std::size_t>(pos_ >> 3);
    std::uint32_t window = 0;
    if (byte + 3 <= bytes_.size()) {
      window = static_cast<std::uint32_t>(bytes_[byte]) << 16 |
               static_cast<std::uint32_t>(bytes_[byte + 1]) << 8 | bytes_[byte + 2];
    } else {
      for (std::size_t i = 0; i < 3; ++i)
        window = window << 8 | (byte + i < bytes_.size() ? bytes_[byte + i] : 0u);
    }
    window <<= (pos_ & 7);
    return (window >> (24 - count)) & ((1u << count) - 1);
  }

  void Skip(int count) { pos_ += count; }

  // Skips zero bits and the one bit that ends them; false when the data ends first.
  bool SkipEndOfLine() {
    for (;;) {
      const unsigned window = Peek(16);
      if (window != 0) {
        pos_ += std::countl_zero(window) - 16 + 1;
        return !Overran();
      }
      pos_ += 16;
      if (Passed())
        return false;
    }
  }

private:
  std::span<const std::uint8_t> bytes_;
  std::int64_t totalBits_;
  std::int64_t pos_ = 0;
};

} // namespace

T4Drawing DecodeT4(std::span<const std::uint8_t> bytes) {
  T4Drawing drawing;
  drawing.runs.reserve(bytes.size() / 2);
  BitReader reader(bytes);

  std::int64_t x = 0;
  std::int32_t y = 0;
  bool draw = true;
  bool white = true;
  int endOfLines = 0;

  while (!reader.Passed()) {
    unsigned bits = 0;
    Entry entry;
    bool endOfLine = false;
    if (white) {
      bits = reader.Peek(12);
      if ((bits >> 4) == 0)
        endOfLine = true;
      else
        entry = kWhite[bits];
    } else {
      bits = reader.Peek(8);
      if ((bits >> 4) != 0) {
        entry = kBlackShort[bits];
      } else {
        bits = reader.Peek(16);
        if (((bits >> 8) & 0x0F) == 0)
          endOfLine = true;
        else
          entry = kBlackLong[bits & 0x0FFF];
      }
    }

    if (endOfLine) {
      // Eight zero bits start an end of line: eleven zeros and a one, or more zeros before
      // the one where the line was padded with fill bits.
      if (!reader.SkipEndOfLine())
        break;
      if (++endOfLines == kEndOfLinesToFinish) {
        drawing.outcome = T4Outcome::Complete;
        return drawing;
      }
      x = 0;
      if (draw) {
        draw = false;
      } else {
        draw = true;
        ++y;
      }
      white = true;
      continue;
    }

    if (entry.bits == 0) {
      drawing.outcome = T4Outcome::DecodingError;
      return drawing;
    }
    reader.Skip(entry.bits);
    if (reader.Overran())
      break;
    endOfLines = 0;
    if (draw) {
      if (!white && entry.run > 0 && x < kMaxX)
        drawing.runs.push_back(T4Run{static_cast<std::int32_t>(x), y, entry.run});
      x += entry.run;
    }
    if (entry.run <= 63)
      white = !white;
  }
  drawing.outcome = T4Outcome::Truncated;
  return drawing;
}

} // namespace responses
