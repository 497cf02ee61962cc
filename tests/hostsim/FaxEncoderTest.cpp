// The signature coder: T.4 Modified Huffman data that libtiff decodes to the
// same pixels, and a reply section that decodes by the workstation's own rules.

#include "hostsim/FaxEncoder.h"
#include "tests/support/PeerPrograms.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <map>
#include <optional>

using namespace hostsim;

namespace {

// ---- the reply alphabet and bit order, as the workstation reads them

int AlphabetValue(char c) {
  // Capitals give 0 to 25, small letters 26 to 51 and digits 52 to 61, the same order as Base64.
  // The last two values are plus and minus.
  if (c >= 'A' && c <= 'Z')
    return c - 'A';
  if (c >= 'a' && c <= 'z')
    return c - 'a' + 26;
  if (c >= '0' && c <= '9')
    return c - '0' + 52;
  if (c == '+')
    return 62;
  if (c == '-')
    return 63;
  // A second spelling of zero beside the letter A, used when the encoder is asked for colons.
  if (c == ':')
    return 0;
  // Tells the caller that the character is outside the alphabet, which makes the whole section
  // invalid.
  return -1;
}

// Collects the section from "$" and decodes it in place from position 8, then
// reverses every byte: the image bytes, or nothing without a closing "$".
std::optional<std::vector<std::uint8_t>> DecodeSection(const std::string &section) {
  // Holds one entry for each character of the section, so positions in the text and in this list
  // stay the same.
  std::vector<int> values(section.size());
  bool valueMode = false;
  int dollars = 0;
  std::size_t lastData = 0;
  for (std::size_t i = 0; i < section.size(); ++i) {
    const char c = section[i];
    if (c == '$') {
      valueMode = false;
      values[i] = c;
      // The second dollar sign closes the section, and whatever follows it in the reply is not
      // looked at.
      if (++dollars == 2)
        break;
    } else if (c == ';') {
      // Characters up to here are the name and are kept as they are. From here on they stand for
      // six-bit values.
      valueMode = true;
      values[i] = c;
    } else if (valueMode) {
      values[i] = AlphabetValue(c);
      if (values[i] < 0)
        return std::nullopt;
      lastData = i;
    } else {
      values[i] = c;
    }
  }
  // The header, such as $IMG001; takes the positions 0 to 7, so a last data position below 8 means
  // that there is no image data.
  if (dollars < 2 || lastData < 8)
    return std::nullopt;
  std::vector<std::uint8_t> bytes;
  // The encoder fills its output up to whole groups of four, which keeps i + 3 inside the data.
  for (std::size_t i = 8; i <= lastData; i += 4) {
    const int a = values[i], b = values[i + 1], c = values[i + 2], d = values[i + 3];
    // Four six-bit values make three bytes. TWFu gives 19, 22, 5 and 46: 19 * 4 + 1 = 77, 6 * 16 +
    // 1 = 97 and 1 * 64 + 46 = 110, the letters M, a and n.
    bytes.push_back(static_cast<std::uint8_t>(a * 4 + b / 16));
    bytes.push_back(static_cast<std::uint8_t>((b % 16) * 16 + c / 4));
    bytes.push_back(static_cast<std::uint8_t>((c % 4) * 64 + d));
  }
  // Mirrors the bits in each byte, so 0x01 becomes 0x80. The reply carries the first pixel code in
  // the lowest bit, while the reader below starts at the highest.
  for (auto &byte : bytes) {
    std::uint8_t r = 0;
    for (int bit = 0; bit < 8; ++bit)
      if (byte & (1 << bit))
        r = static_cast<std::uint8_t>(r | (0x80 >> bit));
    byte = r;
  }
  return bytes;
}

// ---- a T.4 one-dimensional reader that follows the workstation's steps

// Code word to run length: terminating codes 0..63, make-up codes 64, 128, ... 1728.
std::map<std::string, int> CodeMap(const char *const (&terminating)[64],
                                   const char *const (&makeUp)[27]) {
  std::map<std::string, int> m;
  for (int i = 0; i < 64; ++i)
    m[terminating[i]] = i;
  for (int i = 0; i < 27; ++i)
    m[makeUp[i]] = 64 * (i + 1);
  return m;
}

// Built on first use and kept. No code word is the beginning of another, so a reader may take the
// first one that fits.
const std::map<std::string, int> &WhiteCodes() {
  static const std::map<std::string, int> codes = [] {
    const char *terminating[64] = {
        "00110101", "000111",   "0111",     "1000",     "1011",     "1100",     "1110",
        "1111",     "10011",    "10100",    "00111",    "01000",    "001000",   "000011",
        "110100",   "110101",   "101010",   "101011",   "0100111",  "0001100",  "0001000",
        "0010111",  "0000011",  "0000100",  "0101000",  "0101011",  "0010011",  "0100100",
        "0011000",  "00000010", "00000011", "00011010", "00011011", "00010010", "00010011",
        "00010100", "00010101", "00010110", "00010111", "00101000", "00101001", "00101010",
        "00101011", "00101100", "00101101", "00000100", "00000101", "00001010", "00001011",
        "01010010", "01010011", "01010100", "01010101", "00100100", "00100101", "01011000",
        "01011001", "01011010", "01011011", "01001010", "01001011", "00110010", "00110011",
        "00110100"};
    const char *makeUp[27] = {
        "11011",     "10010",     "010111",    "0110111",   "00110110",  "00110111",  "01100100",
        "01100101",  "01101000",  "01100111",  "011001100", "011001101", "011010010", "011010011",
        "011010100", "011010101", "011010110", "011010111", "011011000", "011011001", "011011010",
        "011011011", "010011000", "010011001", "010011010", "011000",    "010011011"};
    return CodeMap(terminating, makeUp);
  }();
  return codes;
}

// Kept apart from the white codes because the same bits can mean different lengths: 0111 is a
// white run of 2, while 11 is the black one.
const std::map<std::string, int> &BlackCodes() {
  static const std::map<std::string, int> codes = [] {
    const char *terminating[64] = {
        "0000110111",   "010",          "11",           "10",           "011",
        "0011",         "0010",         "00011",        "000101",       "000100",
        "0000100",      "0000101",      "0000111",      "00000100",     "00000111",
        "000011000",    "0000010111",   "0000011000",   "0000001000",   "00001100111",
        "00001101000",  "00001101100",  "00000110111",  "00000101000",  "00000010111",
        "00000011000",  "000011001010", "000011001011", "000011001100", "000011001101",
        "000001101000", "000001101001", "000001101010", "000001101011", "000011010010",
        "000011010011", "000011010100", "000011010101", "000011010110", "000011010111",
        "000001101100", "000001101101", "000011011010", "000011011011", "000001010100",
        "000001010101", "000001010110", "000001010111", "000001100100", "000001100101",
        "000001010010", "000001010011", "000000100100", "000000110111", "000000111000",
        "000000100111", "000000101000", "000001011000", "000001011001", "000000101011",
        "000000101100", "000001011010", "000001100110", "000001100111"};
    const char *makeUp[27] = {"0000001111",    "000011001000",  "000011001001",  "000001011011",
                              "000000110011",  "000000110100",  "000000110101",  "0000001101100",
                              "0000001101101", "0000001001010", "0000001001011", "0000001001100",
                              "0000001001101", "0000001110010", "0000001110011", "0000001110100",
                              "0000001110101", "0000001110110", "0000001110111", "0000001010010",
                              "0000001010011", "0000001010100", "0000001010101", "0000001011010",
                              "0000001011011", "0000001100100", "0000001100101"};
    return CodeMap(terminating, makeUp);
  }();
  return codes;
}

struct Decoded {
  bool complete = false;               // six end-of-line codes were met
  std::vector<std::vector<int>> lines; // the runs of each scan line, white first
};

// Bits most significant first; the white code reads twelve bits and an end of
// line is two zero nibbles; the black code reads eight or sixteen bits.
Decoded DecodeLikeTheWorkstation(const std::vector<std::uint8_t> &bytes) {
  Decoded out;
  std::size_t bit = 0;
  const std::size_t total = bytes.size() * 8;
  // Positions past the end read as zero, so the tests for an end of line need no bounds check of
  // their own.
  auto peek = [&](std::size_t at) {
    return at < total && (bytes[at / 8] & (0x80 >> (at % 8))) ? '1' : '0';
  };
  auto nibbleIsZero = [&](std::size_t at) {
    return peek(at) == '0' && peek(at + 1) == '0' && peek(at + 2) == '0' && peek(at + 3) == '0';
  };
  // Adds one bit at a time until the word is in the table. It moves the position on only when a
  // word is found, and gives up after 13 bits, the length of the longest code.
  auto match = [&](const std::map<std::string, int> &codes, int *run) {
    std::string word;
    for (int n = 0; n < 13 && bit + word.size() < total; ++n) {
      word.push_back(peek(bit + word.size()));
      const auto it = codes.find(word);
      if (it != codes.end()) {
        bit += word.size();
        *run = it->second;
        return true;
      }
    }
    return false;
  };
  // Counts end-of-line codes that directly follow each other. A run in between sets it back to
  // zero.
  int eols = 0;
  bool white = true;
  bool continuing = false;
  std::vector<int> *line = nullptr;
  while (bit < total) {
    // Eight zero bits start an end of line in either colour: 0000 0000 0001.
    if (nibbleIsZero(bit) && nibbleIsZero(bit + 4)) {
      // Steps over the whole twelve-bit code after looking at its first eight bits.
      bit += 12;
      // Six in a row end the image. The first five have each opened a line that stayed empty, so
      // those lines are taken off again before the result is returned.
      if (++eols == 6) {
        out.complete = true;
        while (!out.lines.empty() && out.lines.back().empty())
          out.lines.pop_back();
        return out;
      }
      out.lines.emplace_back();
      line = &out.lines.back();
      // Each scan line starts with white, whatever colour the line before ended in.
      white = true;
      continuing = false;
      continue;
    }
    int run = 0;
    // Data before the first end of line, or bits that fit no code, end the reading with complete
    // still false.
    if (!line || !match(white ? WhiteCodes() : BlackCodes(), &run))
      return out;
    eols = 0;
    // A make-up run adds to the terminating run of the same colour after it.
    if (!continuing)
      line->push_back(0);
    // A run of 100 arrives as the make-up code 64 and the terminating code 36. The first opens an
    // entry and keeps the colour, the second is added to it and changes the colour. A run of
    // exactly 64 is followed by a terminating code of 0.
    line->back() += run;
    continuing = run >= 64;
    if (!continuing)
      white = !white;
  }
  return out;
}

// Describes the source image in the same form as the decoder's result, so the two can be compared
// directly.
std::vector<std::vector<int>> RunsOf(const Bitmap &b) {
  std::vector<std::vector<int>> lines;
  for (int y = 0; y < b.height; ++y) {
    std::vector<int> runs;
    // A line that begins with a black pixel gets a first run of 0, because the code has white
    // first.
    bool black = false;
    int x = 0;
    while (x < b.width) {
      int n = 0;
      while (x + n < b.width && b.Black(x + n, y) == black)
        ++n;
      runs.push_back(n);
      x += n;
      black = !black;
    }
    lines.push_back(runs);
  }
  return lines;
}

// Every run length of both colours, 0 to 1791.
Bitmap EveryRunLength() {
  constexpr int width = kMaxFaxWidth;
  Bitmap b(width, width / 2 + 1 + 896);
  int y = 0;
  // Row i has i white pixels, then i black ones, and white for the rest: row 3 has the runs 3, 3
  // and width - 6. Row 0 is all white.
  for (int i = 0; i <= width / 2; ++i, ++y)
    for (int x = i; x < 2 * i; ++x)
      b.Set(x, y);
  // The longer black runs start at the left edge, so these rows begin with a white run of 0. The
  // smaller of j and the width keeps x inside the bitmap.
  for (int j = 896; j < 896 + 896 && y < b.height; ++j, ++y)
    for (int x = 0; x < std::min(j, width); ++x)
      b.Set(x, y);
  return b;
}

// ---- libtiff as the independent decoder

void Put16(QDataStream &s, quint16 tag, quint16 type, quint32 count, quint32 value) {
  s << tag << type << count;
  // A directory entry is 12 bytes with four for the value. A single 16-bit value goes into the
  // first two of them, and the other two are filled with zero.
  if (type == 3 && count == 1)
    s << quint16(value) << quint16(0);
  else
    s << value;
}

QByteArray WrapInTiff(const Bitmap &b, const std::vector<std::uint8_t> &data) {
  QByteArray out;
  QDataStream s(&out, QIODevice::WriteOnly);
  s.setByteOrder(QDataStream::LittleEndian);
  const quint16 entries = 11;
  const quint32 ifd = 8;
  // The file header takes 8 bytes, the entry count 2, the eleven entries 132 and the link to a
  // next directory 4, so the data begins at byte 146. Adding an entry means raising the count as
  // well.
  const quint32 dataAt = ifd + 2 + entries * 12 + 4;
  s.writeRawData("II", 2);
  s << quint16(42) << ifd << entries;
  // TIFF wants the entries in ascending order of their tags.
  Put16(s, 256, 3, 1, quint32(b.width));
  Put16(s, 257, 3, 1, quint32(b.height));
  Put16(s, 258, 3, 1, 1);
  Put16(s, 259, 3, 1, 3); // CCITT T.4
  Put16(s, 262, 3, 1, 0); // white is zero
  Put16(s, 266, 3, 1, 2); // bits filled from the least significant bit
  Put16(s, 273, 4, 1, dataAt);
  Put16(s, 277, 3, 1, 1);
  // The strip has as many rows as the image, so one offset and one byte count describe all the
  // data.
  Put16(s, 278, 3, 1, quint32(b.height));
  Put16(s, 279, 4, 1, quint32(data.size()));
  Put16(s, 292, 4, 1, 0); // one-dimensional, no fill bits
  // A zero link says that no further directory follows.
  s << quint32(0);
  s.writeRawData(reinterpret_cast<const char *>(data.data()), int(data.size()));
  return out;
}

// The pixels libtiff decodes from the file, via tiffinfo -d.
std::optional<Bitmap> DecodeWithLibtiff(const QString &path, int width, int height,
                                        QString *messages) {
  QProcess p;
  p.start(testsupport::FindPeer("tiffinfo"), {QStringLiteral("-d"), path});
  if (!p.waitForFinished(60000))
    return std::nullopt;
  *messages = QString::fromLocal8Bit(p.readAllStandardError());
  const QString text = QString::fromLocal8Bit(p.readAllStandardOutput());
  const qsizetype strip = text.indexOf(QStringLiteral("Strip 0:"));
  if (strip < 0)
    return std::nullopt;
  std::vector<std::uint8_t> bytes;
  // The dump is a list of two-digit hexadecimal bytes. The first word of another form ends it.
  for (const QString &token :
       text.mid(strip + 8).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
    bool ok = false;
    const uint v = token.toUInt(&ok, 16);
    if (!ok || token.size() != 2)
      break;
    bytes.push_back(static_cast<std::uint8_t>(v));
  }
  // Each row starts on a new byte, so a width of 400 takes 50 bytes and a width of 401 takes 51.
  const int rowBytes = (width + 7) / 8;
  // Fewer bytes than the image needs count as a failure, which also keeps the loop below inside
  // the list.
  if (bytes.size() < static_cast<std::size_t>(rowBytes) * height)
    return std::nullopt;
  Bitmap out(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (bytes[static_cast<std::size_t>(y) * rowBytes + x / 8] & (0x80 >> (x % 8)))
        out.Set(x, y);
  return out;
}

// The parameter selects the image: 0 is a drawn signature, 1 the pattern with the run lengths.
class FaxAgainstLibtiff : public ::testing::TestWithParam<int> {};

TEST_P(FaxAgainstLibtiff, DecodesToTheSamePixels) {
  QRB_REQUIRE_PEER("tiffinfo");
  const Bitmap image =
      GetParam() == 0 ? DrawSignature("MARGARET OKONKWO", 400, 120) : EveryRunLength();
  const auto data = EncodeModifiedHuffman(image);
  ASSERT_FALSE(data.empty());
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("sig.tif"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(WrapInTiff(image, data));
  file.close();
  QString messages;
  const auto decoded = DecodeWithLibtiff(path, image.width, image.height, &messages);
  ASSERT_TRUE(decoded.has_value()) << messages.toStdString();
  // libtiff can report a bad row and still deliver pixels, so its messages are checked as well as
  // the image.
  EXPECT_FALSE(messages.contains(QStringLiteral("Fax3"))) << messages.toStdString();
  EXPECT_TRUE(decoded->pixels == image.pixels);
}

INSTANTIATE_TEST_SUITE_P(Images, FaxAgainstLibtiff, ::testing::Values(0, 1));

TEST(FaxEncoder, SectionDecodesByTheWorkstationRules) {
  for (const bool colon : {false, true}) {
    const Bitmap image = DrawSignature("J WALKER", 400, 120);
    const std::string section = SignatureSection("IMG001", EncodeModifiedHuffman(image), colon);
    ASSERT_EQ(section.substr(0, 8), "$IMG001;");
    ASSERT_EQ(section.back(), '$');
    // The usual Base64 slash and equals sign must not appear, nor the vertical bar.
    EXPECT_EQ(section.find_first_of("|/=", 0), std::string::npos);
    // With colons no letter A may be left, and without them at least one must occur. The name
    // IMG001 has no A that could upset this.
    EXPECT_EQ(section.find('A') == std::string::npos, colon);
    EXPECT_LE(section.size(), 8191u);
    // The added text shows that decoding stops at the closing dollar sign, as it must when the
    // section sits inside a longer reply.
    const auto bytes = DecodeSection(section + "rest of the reply");
    ASSERT_TRUE(bytes.has_value());
    const Decoded d = DecodeLikeTheWorkstation(*bytes);
    EXPECT_TRUE(d.complete);
    EXPECT_EQ(d.lines, RunsOf(image));
  }
}

TEST(FaxEncoder, EveryRunLengthDecodesByTheWorkstationRules) {
  const Bitmap image = EveryRunLength();
  const std::string section = SignatureSection("IMG001", EncodeModifiedHuffman(image));
  const auto bytes = DecodeSection(section);
  ASSERT_TRUE(bytes.has_value());
  const Decoded d = DecodeLikeTheWorkstation(*bytes);
  EXPECT_TRUE(d.complete);
  EXPECT_EQ(d.lines, RunsOf(image));
}

TEST(FaxEncoder, RefusesWhatT4CannotCarryAndCleansTheHeader) {
  EXPECT_TRUE(EncodeModifiedHuffman(Bitmap()).empty());
  EXPECT_TRUE(EncodeModifiedHuffman(Bitmap(kMaxFaxWidth + 1, 2)).empty());
  // The dollar sign and the semicolon mark the parts of a section, so they are taken out of the
  // name. What remains is filled with zeros to six characters, which keeps the data at position 8.
  EXPECT_EQ(SignatureSection("A$;", {}), "$A00000;$");
  // Three bytes become four characters; short tails are filled with zero bytes.
  EXPECT_EQ(EncodeReplyAlphabet({0xFB, 0xFF, 0xBF}), "+-+-");
  // Three bytes give TWFu. The fourth is zero and is joined by two zero bytes to make the group
  // AAAA.
  EXPECT_EQ(EncodeReplyAlphabet({'M', 'a', 'n', 0}), "TWFuAAAA");
  EXPECT_EQ(EncodeReplyAlphabet({0}, true), "::::");
}

TEST(FaxEncoder, SignaturesDifferByNameAndStayTheSame) {
  const Bitmap a = DrawSignature("J WALKER");
  EXPECT_TRUE(a.pixels == DrawSignature("J WALKER").pixels);
  EXPECT_FALSE(a.pixels == DrawSignature("R DELACROIX").pixels);
  // Pixels are stored one to an element with 1 for black, so counting the ones gives the inked
  // area.
  const auto black = std::count(a.pixels.begin(), a.pixels.end(), 1);
  EXPECT_GT(black, 500); // strokes, not a speck
  EXPECT_LT(black, static_cast<long>(a.pixels.size() / 4));
}

} // namespace
