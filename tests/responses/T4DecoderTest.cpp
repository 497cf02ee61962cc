/*
 * Tests the T.4 decoder in three ways: with short bit strings whose runs are worked out by hand,
 * with random bytes, and with images that libtiff's tools have compressed. The last way follows
 * the whole path of a signature: bitmap, PBM, TIFF, the strip's data, the encoded section, its
 * decoding, and then the runs and the full bitmap, which are compared with the start. Bit order
 * matters throughout: the host's bytes have the lowest bit first, the decoder reads the highest
 * first, and decoding the section turns them round.
 */
#include "responses/T4Decoder.h"

#include "responses/Signature.h"
#include "responses/SignatureImage.h"
#include "tests/support/PeerPrograms.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace responses {
namespace {

// Packs a string of '0' and '1' (blanks ignored) into bytes, first bit highest.
std::vector<std::uint8_t> Bits(const std::string &text) {
  // "0111 10" becomes 0x78. The last byte is filled up with zeros, so the decoder can meet up to
  // seven bits that are not in the text.
  std::vector<std::uint8_t> bytes;
  int count = 0;
  for (char c : text) {
    if (c != '0' && c != '1')
      continue;
    if (count % 8 == 0)
      bytes.push_back(0);
    if (c == '1')
      bytes.back() |= static_cast<std::uint8_t>(0x80 >> (count % 8));
    ++count;
  }
  return bytes;
}

// The blank at the end keeps codes apart for the reader and is skipped by Bits.
const std::string kEol = "000000000001 ";
// Six in a row close an image; fewer are line ends, and those without runs between them still
// count as lines.
std::string Eols(int n) {
  std::string text;
  for (int i = 0; i < n; ++i)
    text += kEol;
  return text;
}

struct DecodeCase {
  const char *name;
  std::string bits;
  // Runs decoded before an error or the end of the data are kept, so the cases that fail expect
  // runs as well.
  T4Outcome outcome;
  // Black runs as x, y and length. A black make-up code gives a run of its own: 64 + 10 from x = 5
  // is expected as {5, 0, 64} and {69, 0, 10}. A code of length 0 gives none.
  std::vector<T4Run> runs;
  T4Lines lines = T4Lines::EverySecond;
};

class T4Decode : public ::testing::TestWithParam<DecodeCase> {};

// The mode comes from the case, so despite the name the test also covers drawing every line. Data
// before any end-of-line code is drawn at row 0 in either mode.
TEST_P(T4Decode, DrawsEverySecondLine) {
  const DecodeCase &c = GetParam();
  const std::vector<std::uint8_t> bytes = Bits(c.bits);
  const T4Drawing drawing = DecodeT4(bytes, c.lines);
  EXPECT_EQ(drawing.outcome, c.outcome);
  EXPECT_EQ(drawing.runs, c.runs);
}

// White 2 = 0111, white 1 = 000111, white 5 = 1100, white 64 = 11011, white 0 = 00110101;
// black 3 = 10, black 2 = 11, black 1728 = 0000001100101, black 0 = 0000110111,
// black 64 = 0000001111, black 10 = 0000100.
INSTANTIATE_TEST_SUITE_P(
    Cases, T4Decode,
    ::testing::Values(
        DecodeCase{"LineZeroSkippedLineOneDrawn",
                   kEol + "0111 10 " + kEol + "0111 10 000111 " + Eols(6),
                   T4Outcome::Complete,
                   {{2, 1, 3}}},
        DecodeCase{"FourLinesGiveTwoDrawn",
                   kEol + "0111 10 " + kEol + "0111 10 " + kEol + "1100 11 " + kEol + "1100 11 " +
                       Eols(6),
                   T4Outcome::Complete,
                   {{2, 1, 3}, {5, 2, 2}}},
        DecodeCase{"EveryLineDrawsEachScanLineAtItsOwnRow",
                   kEol + "0111 10 " + kEol + "1100 11 " + kEol + "0111 10 000111 " + Eols(6),
                   T4Outcome::Complete,
                   {{2, 0, 3}, {5, 1, 2}, {2, 2, 3}},
                   T4Lines::Every},
        DecodeCase{"WithoutLeadingEolLineZeroIsDrawn",
                   "0111 10 " + Eols(6),
                   T4Outcome::Complete,
                   {{2, 0, 3}}},
        DecodeCase{"MakeUpCodesAddUp",
                   kEol + kEol + "11011 00110101 0000001100101 0000110111 0111 10 " + Eols(6),
                   T4Outcome::Complete,
                   {{64, 1, 1728}, {64 + 1728 + 2, 1, 3}}},
        DecodeCase{"BlackMakeUpFollowedByTerminating",
                   "1100 0000001111 0000100 " + Eols(6),
                   T4Outcome::Complete,
                   {{5, 0, 64}, {69, 0, 10}}},
        DecodeCase{"RunsResetTheEndOfLineCount",
                   Eols(5) + "0111 10 " + Eols(5) + "1100 11 " + Eols(6),
                   T4Outcome::Complete,
                   {{5, 5, 2}}},
        DecodeCase{"FillBitsBeforeEndOfLine",
                   kEol + "0111 10 0000000 " + kEol + "0111 10 000111 000 " + kEol + "0000" +
                       Eols(5),
                   T4Outcome::Complete,
                   {{2, 1, 3}}},
        // Eight to ten zeros and a one: an end of line of exactly twelve bits.
        DecodeCase{"EightZerosStartATwelveBitEndOfLine",
                   kEol + "0111 10 000000001011 1100 11 " + Eols(6),
                   T4Outcome::Complete,
                   {{5, 1, 2}}},
        DecodeCase{"TenZerosStartATwelveBitEndOfLine",
                   kEol + "0111 10 000000000011 1100 11 " + Eols(6),
                   T4Outcome::Complete,
                   {{5, 1, 2}}},
        DecodeCase{"BlackEndOfLineTakesTwelveBits",
                   kEol + "0111 10 0111 000000000100 1100 11 " + Eols(6),
                   T4Outcome::Complete,
                   {{5, 1, 2}}},
        DecodeCase{"ExtendedMakeUpIsAnError",
                   "0111 10 000000011100 0111 10" + Eols(6),
                   T4Outcome::DecodingError,
                   {{2, 0, 3}}},
        DecodeCase{
            "NoSixthEolIsTruncated", "0111 10 " + Eols(5), T4Outcome::Truncated, {{2, 0, 3}}},
        DecodeCase{
            "CodeRunningPastTheEndIsTruncated", "0111 10 0011", T4Outcome::Truncated, {{2, 0, 3}}},
        DecodeCase{"Empty", "", T4Outcome::Truncated, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(T4Decode, GarbageNeverRunsAway) {
  // The fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 random(7);
  std::vector<std::uint8_t> bytes(6144);
  for (int round = 0; round < 200; ++round) {
    for (auto &b : bytes)
      b = static_cast<std::uint8_t>(random());
    const T4Drawing drawing = DecodeT4(bytes);
    // The shortest black codes have two bits, so 6144 bytes can hold at most 24576 runs. More
    // would mean that the decoder produces runs without consuming data.
    EXPECT_LE(drawing.runs.size(), bytes.size() * 8 / 2);
    for (const T4Run &run : drawing.runs) {
      ASSERT_GT(run.length, 0);
      ASSERT_GE(run.x, 0);
      ASSERT_GE(run.y, 0);
    }
  }
}

// ---- against libtiff's encoder -----------------------------------------------------------

struct Bitmap {
  int width = 0;
  int height = 0;
  // True is black. Rows have the full width, which the comparisons rely on when they index them.
  std::vector<std::vector<bool>> black; // [row][column]
};

struct Fixture {
  const char *name;
  int width;
  int height; // 0: lines of run lengths from..to, on the drawn lines only
  // Used when height is 0; the height then follows from the number of rows the runs fill.
  int from = 0, to = 0;
};

// Runs of every length from..to in both colours on the odd (drawn) lines; white between.
Bitmap RunLengths(int width, int from, int to) {
  Bitmap image{width, 0, {}};
  const std::vector<bool> white(std::size_t(width), false);
  std::vector<bool> row;
  bool colour = false;
  auto flush = [&] {
    row.resize(std::size_t(width), false);
    image.black.push_back(white);
    image.black.push_back(row);
    row.clear();
  };
  // Each length comes twice with the colour changed in between, once white and once black. A run
  // that reaches the right edge goes on in the next filled row: from 501 at width 1728, the runs
  // 501, 501 and 502 leave 224 pixels for the fourth, and its other 278 start the next row.
  for (int length = from; length <= to; ++length)
    for (int twice = 0; twice < 2; ++twice, colour = !colour)
      for (int i = 0; i < length; ++i) {
        row.push_back(colour);
        if (int(row.size()) == width)
          flush();
      }
  // If the last run ended exactly at the edge, the row is already stored and another flush would
  // add two blank lines.
  if (!row.empty())
    flush();
  image.height = int(image.black.size());
  return image;
}

// Whole black and white lines, short and long runs, and noise.
Bitmap TestPattern(const Fixture &fixture) {
  if (fixture.height == 0)
    return RunLengths(fixture.width, fixture.from, fixture.to);
  const int width = fixture.width;
  const int height = fixture.height;
  Bitmap image{width, height, {}};
  // A fixed seed keeps the noise, and with it the compressed size, the same on every run.
  std::mt19937 random(1234);
  // Goes on counting from line to line, so later lines get other lengths than the first.
  int run = 0;
  for (int y = 0; y < height; ++y) {
    std::vector<bool> row(static_cast<std::size_t>(width), false);
    if (y % 7 == 5) {
      std::fill(row.begin(), row.end(), true); // a whole black line
    } else if (y % 7 == 3) {
      // About one pixel in three is black, which gives many very short runs.
      for (int x = 0; x < width; ++x)
        row[static_cast<std::size_t>(x)] = random() % 3 == 0;
    } else if (y % 7 != 6) {
      // Even lines start with black. A T.4 line begins with a white run, so these need a white
      // code of length 0 first.
      bool colour = y % 2 == 0;
      for (int x = 0; x < width;) {
        const int length = 1 + (run++ * 37) % (y % 7 == 1 ? 1800 : 70);
        for (int i = 0; i < length && x < width; ++i, ++x)
          row[static_cast<std::size_t>(x)] = colour;
        colour = !colour;
      }
    }
    image.black.push_back(std::move(row));
  }
  return image;
}

QByteArray ToPbm(const Bitmap &image) {
  // Binary PBM: 1 is black, the leftmost pixel is the highest bit, and each row starts on a new
  // byte. At width 13 a row takes two bytes, and the last three bits stay 0.
  QByteArray pbm = QByteArray("P4\n") + QByteArray::number(image.width) + ' ' +
                   QByteArray::number(image.height) + '\n';
  for (const auto &row : image.black) {
    for (int x = 0; x < image.width; x += 8) {
      unsigned char byte = 0;
      for (int i = 0; i < 8; ++i)
        if (x + i < image.width && row[static_cast<std::size_t>(x + i)])
          byte |= static_cast<unsigned char>(0x80 >> i);
      pbm += static_cast<char>(byte);
    }
  }
  return pbm;
}

// The data of the one strip of a little-endian classic TIFF file.
std::optional<QByteArray> SingleStrip(const QByteArray &tiff) {
  // Reads outside the file give 0, so a damaged directory cannot lead past the end of the data.
  auto byte = [&](qsizetype at) -> quint32 {
    return at >= 0 && at < tiff.size() ? static_cast<unsigned char>(tiff[at]) : 0u;
  };
  auto u16 = [&](qsizetype at) { return byte(at) | byte(at + 1) << 8; };
  auto u32 = [&](qsizetype at) { return u16(at) | u16(at + 2) << 16; };
  if (tiff.size() < 8 || !tiff.startsWith("II"))
    return std::nullopt;
  // The header holds the offset of the directory at byte 4. The directory is a 16-bit count
  // followed by entries of 12 bytes: tag, type, number of values, and the value itself at byte 8.
  const quint32 ifd = u32(4);
  if (ifd + 2 > quint32(tiff.size()))
    return std::nullopt;
  quint32 offset = 0, count = 0;
  for (quint32 i = 0; i < u16(ifd); ++i) {
    const qsizetype entry = ifd + 2 + i * 12;
    const quint32 tag = u16(entry);
    const quint32 type = u16(entry + 2);
    // Type 3 is a 16-bit value that fills just the first half of its field; the others are read as
    // 32 bits.
    const quint32 value = type == 3 ? u16(entry + 8) : u32(entry + 8);
    // 273 is the strip's offset and 279 its byte count. They stand in the entry itself only while
    // there is one strip; with more, the field would point to a table.
    if (tag == 273)
      offset = value;
    if (tag == 279)
      count = value;
  }
  if (count == 0 || offset + count > quint32(tiff.size()))
    return std::nullopt;
  return tiff.mid(offset, count);
}

bool RunPeer(const QString &program, const QStringList &arguments) {
  QProcess process;
  process.start(testsupport::FindPeer(program), arguments);
  // False if the program cannot be started, takes longer than 30 seconds, crashes or returns an
  // error.
  return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
         process.exitCode() == 0;
}

// Six end-of-line codes, in the host's bit order; libtiff ends its strips without them.
QByteArray ReturnToControl() {
  QByteArray rtc;
  // Six codes of twelve bits are 72 bits, exactly nine bytes, so no filler is added. Zero bits
  // left at the end of the strip merely lengthen the zeros before the first code, which the
  // decoder accepts as fill.
  for (std::uint8_t byte : Bits(Eols(6)))
    rtc += static_cast<char>(ReverseBits(byte));
  return rtc;
}

class T4AgainstLibtiff : public ::testing::TestWithParam<Fixture> {};

TEST_P(T4AgainstLibtiff, DrawsEveryOddLineAndDecodesTheOriginal) {
  QRB_REQUIRE_PEER("ppm2tiff");
  QRB_REQUIRE_PEER("tiffcp");
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const Bitmap original = TestPattern(GetParam());
  const int width = original.width;
  const int height = original.height;
  // The steps hand files on through the temporary directory, and the PBM is closed first so that
  // the next program finds all of it.
  QFile pbm(dir.filePath("in.pbm"));
  ASSERT_TRUE(pbm.open(QIODevice::WriteOnly));
  pbm.write(ToPbm(original));
  pbm.close();
  ASSERT_TRUE(RunPeer("ppm2tiff", {"-c", "none", dir.filePath("in.pbm"), dir.filePath("raw.tif")}));
  // Least significant bit first, as the host sends it; one strip for the whole image.
  ASSERT_TRUE(RunPeer("tiffcp", {"-c", "g3:1d", "-f", "lsb2msb", "-r", "100000",
                                 dir.filePath("raw.tif"), dir.filePath("g3.tif")}));
  QFile g3(dir.filePath("g3.tif"));
  ASSERT_TRUE(g3.open(QIODevice::ReadOnly));
  const std::optional<QByteArray> strip = SingleStrip(g3.readAll());
  ASSERT_TRUE(strip);

  // The end codes are added before encoding, since without them the outcome would be Truncated.
  const QByteArray section = EncodeSignatureSection(*strip + ReturnToControl());
  // Data beyond this limit is cut, and the closing "$" would go with it; the image would then not
  // decode at all.
  ASSERT_LE(section.size(), kMaxSignatureSection);
  const std::optional<QByteArray> image = DecodeSignatureSection(section);
  ASSERT_TRUE(image);
  // The span refers to the bytes of image, which has to stay alive and unchanged while decoding.
  const T4Drawing drawing = DecodeT4(std::span(
      reinterpret_cast<const std::uint8_t *>(image->constData()), std::size_t(image->size())));
  EXPECT_EQ(drawing.outcome, T4Outcome::Complete);

  // Drawn line y shows original line 2y - 1; line 0 is never drawn.
  std::vector<std::vector<bool>> drawn((height + 1) / 2 + 1,
                                       std::vector<bool>(std::size_t(width), false));
  // The bounds are checked before the runs are used as indexes, and these checks are fatal so that
  // a bad run cannot write outside the rows.
  for (const T4Run &run : drawing.runs) {
    ASSERT_GE(run.y, 1);
    ASSERT_LT(std::size_t(run.y), drawn.size());
    ASSERT_LE(run.x + run.length, width);
    for (int x = run.x; x < run.x + run.length; ++x) {
      // A long black run arrives as several runs, one for each code. They have to meet without
      // overlapping.
      ASSERT_FALSE(drawn[std::size_t(run.y)][std::size_t(x)]) << "pixel drawn twice";
      drawn[std::size_t(run.y)][std::size_t(x)] = true;
    }
  }
  int compared = 0;
  for (int y = 1; 2 * y - 1 < height; ++y, ++compared)
    for (int x = 0; x < width; ++x)
      ASSERT_EQ(drawn[std::size_t(y)][std::size_t(x)],
                original.black[std::size_t(2 * y - 1)][std::size_t(x)])
          << "line " << 2 * y - 1 << " column " << x;
  // Makes sure that the loop really covered every odd line: 60 for height 121.
  EXPECT_EQ(compared, height / 2);

  // The whole bitmap is the original: every scan line, as wide as the lines.
  const QImage bitmap = SignatureBitmap(*image);
  ASSERT_EQ(bitmap.size(), QSize(width, height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      ASSERT_EQ(bitmap.pixelIndex(x, y) == 1, bool(original.black[std::size_t(y)][std::size_t(x)]))
          << "line " << y << " column " << x;
}

// Odd heights check the last line that has no drawn partner, and width 13 checks rows that end
// within a byte. The Runs fixtures together cover lengths 1 to 1728 without a gap, the last being
// as long as a whole line.
INSTANTIATE_TEST_SUITE_P(Images, T4AgainstLibtiff,
                         ::testing::Values(Fixture{"Mixed1728", 1728, 64},
                                           Fixture{"Mixed400", 400, 121}, Fixture{"Tiny", 13, 9},
                                           Fixture{"Runs1To500", 1728, 0, 1, 500},
                                           Fixture{"Runs501To800", 1728, 0, 501, 800},
                                           Fixture{"Runs801To1100", 1728, 0, 801, 1100},
                                           Fixture{"Runs1101To1400", 1728, 0, 1101, 1400},
                                           Fixture{"Runs1401To1600", 1728, 0, 1401, 1600},
                                           Fixture{"Runs1601To1728", 1728, 0, 1601, 1728}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace responses
