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

// White terminating and make-up codes of T.4, 4.1.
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

// Black terminating and make-up codes of T.4, 4.1.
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

// What the next bits are: a code (its length and run), the start of an end of line (eight
// zero bits), or no code at all.
enum class Kind : std::uint8_t { None, Code, EndOfLine };
struct Entry {
  std::int16_t run = 0;
  std::uint8_t bits = 0;
  Kind kind = Kind::None;
};

constexpr int Length(const char *bits) {
  int n = 0;
  while (bits[n] != '\0')
    ++n;
  return n;
}

constexpr unsigned Value(const char *bits, int count) {
  unsigned v = 0;
  for (int i = 0; i < count; ++i)
    v = v << 1 | static_cast<unsigned>(bits[i] == '1');
  return v;
}

// One lookup decides: every index whose leading bits are a code holds that code; indices that
// start with eight zeros start an end of line.
template <std::size_t N, std::size_t M>
constexpr std::array<Entry, N> MakeTable(const Code (&codes)[M], int width) {
  std::array<Entry, N> table{};
  for (const Code &code : codes) {
    const int length = Length(code.bits);
    const int free = width - length;
    const unsigned prefix = Value(code.bits, length);
    for (unsigned tail = 0; tail < (1u << free); ++tail)
      table[prefix << free | tail] = Entry{code.run, static_cast<std::uint8_t>(length), Kind::Code};
  }
  for (unsigned tail = 0; tail < (1u << (width - 8)); ++tail)
    table[tail] = Entry{0, 8, Kind::EndOfLine};
  return table;
}

constexpr int kWhiteBits = 12; // the longest white code has 9 bits
constexpr int kBlackBits = 13; // the longest black code has 13 bits
constexpr std::array<Entry, 1u << kWhiteBits> kWhite =
    MakeTable<1u << kWhiteBits>(kWhiteCodes, kWhiteBits);
constexpr std::array<Entry, 1u << kBlackBits> kBlack =
    MakeTable<1u << kBlackBits>(kBlackCodes, kBlackBits);

constexpr int kEndOfLinesToFinish = 6;
// Runs that start farther right than this are never visible; x stops growing there.
constexpr std::int64_t kMaxX = 1 << 24;

// Reads bits from the most significant down, through a 64-bit window that is refilled a
// word at a time; past the end of the data the window fills with zeros.
class BitReader {
public:
  explicit BitReader(std::span<const std::uint8_t> bytes)
      : data_(bytes.data()), size_(bytes.size()),
        totalBits_(static_cast<std::int64_t>(bytes.size()) * 8) {
    Refill();
  }

  bool Passed() const { return consumed_ >= totalBits_; }
  bool Overran() const { return consumed_ > totalBits_; }

  // The next `count` (1 to 16) bits, first bit highest.
  unsigned Peek(int count) {
    if (available_ < 16)
      Refill();
    return static_cast<unsigned>(window_ >> (64 - count));
  }

  void Skip(int count) {
    window_ <<= count;
    available_ -= count;
    consumed_ += count;
  }

  // Takes an end of line that starts with eight zero bits: twelve bits when the one bit
  // comes within them; after eleven zeros or more (fill bits), up to and with the one bit.
  // False when the data ends first.
  bool SkipEndOfLine() {
    const unsigned first = Peek(16);
    if (first != 0 && std::countl_zero(first) - 16 < 11) {
      Skip(12);
      return !Overran();
    }
    for (;;) {
      const unsigned bits = Peek(16);
      if (bits != 0) {
        Skip(std::countl_zero(bits) - 16 + 1);
        return !Overran();
      }
      Skip(16);
      if (Passed())
        return false;
    }
  }

private:
  void Refill() {
    if (next_ + 8 <= size_) {
      std::uint64_t word;
      std::memcpy(&word, data_ + next_, 8);
      if constexpr (std::endian::native == std::endian::little)
        word = __builtin_bswap64(word);
      // Bits of a byte only partly taken are set again, in the same place, next time.
      window_ |= word >> available_;
      const int bytes = (63 - available_) >> 3;
      next_ += static_cast<std::size_t>(bytes);
      available_ += bytes * 8;
      return;
    }
    while (available_ <= 56 && next_ < size_) {
      window_ |= static_cast<std::uint64_t>(data_[next_++]) << (56 - available_);
      available_ += 8;
    }
    if (next_ >= size_)
      available_ = 64; // only zeros follow, and the window already holds them
  }

  const std::uint8_t *data_;
  std::size_t size_;
  std::size_t next_ = 0;
  std::uint64_t window_ = 0;
  int available_ = 0; // bits of window_ that hold data (or the zeros after it)
  std::int64_t totalBits_;
  std::int64_t consumed_ = 0;
};

} // namespace

T4Drawing DecodeT4(std::span<const std::uint8_t> bytes, T4Lines lines) {
  T4Drawing drawing;
  drawing.runs.reserve(bytes.size());
  BitReader reader(bytes);

  std::int64_t x = 0;
  std::int32_t y = 0;
  bool draw = true;
  bool white = true;
  int endOfLines = 0;

  while (!reader.Passed()) {
    // Separate lookups per colour: the alternation is easy to predict, an index is not.
    const Entry entry = white ? kWhite[reader.Peek(kWhiteBits)] : kBlack[reader.Peek(kBlackBits)];
    if (entry.kind == Kind::Code) {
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
      continue;
    }
    if (entry.kind == Kind::None) {
      drawing.outcome = T4Outcome::DecodingError;
      return drawing;
    }
    // An end of line: eight zeros start twelve bits, or more zeros before the one where the
    // line was padded with fill bits.
    if (!reader.SkipEndOfLine())
      break;
    if (++endOfLines == kEndOfLinesToFinish) {
      drawing.outcome = T4Outcome::Complete;
      return drawing;
    }
    x = 0;
    if (lines == T4Lines::Every) {
      ++y;
    } else if (draw) {
      draw = false;
    } else {
      draw = true;
      ++y;
    }
    white = true;
  }
  drawing.outcome = T4Outcome::Truncated;
  return drawing;
}

} // namespace responses
