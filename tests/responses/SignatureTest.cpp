#include "responses/Signature.h"

#include <gtest/gtest.h>

namespace responses {
namespace {

TEST(SignatureAlphabet, ValuesFollowBase64WithDashForSlash) {
  const QByteArray alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-";
  for (int v = 0; v < 64; ++v)
    EXPECT_EQ(SignatureCharValue(alphabet[v]), v) << alphabet[v];
  for (char c : {':', '/', '=', '$', ';', ' ', '\0', '\xff'})
    EXPECT_EQ(SignatureCharValue(c), 0) << int(c);
}

TEST(SignatureSection, DecodesFromTheEighthCharacterAndReversesBits) {
  // "AQID" is 01 02 03 in Base64; reversed they read 80 40 C0.
  const auto image = DecodeSignatureSection("$HEADER;AQID$rest ignored");
  ASSERT_TRUE(image);
  EXPECT_EQ(*image, QByteArray("\x80\x40\xC0", 3));
}

TEST(SignatureSection, DashAndColonStandForSixtyThreeAndZero) {
  // "-" is 63 and ":" is 0: bytes FC 0F C0, reversed 3F F0 03.
  const auto image = DecodeSignatureSection("$HEADER;-:-:$");
  ASSERT_TRUE(image);
  EXPECT_EQ(*image, QByteArray("\x3F\xF0\x03", 3));
}

TEST(SignatureSection, ShortLastBlockIsFilledWithZeros) {
  // Two characters give one whole byte (01); the rest of the block is zero.
  const auto image = DecodeSignatureSection("$HEADER;AQ$");
  ASSERT_TRUE(image);
  EXPECT_EQ(*image, QByteArray("\x80\x00\x00", 3));
}

TEST(SignatureSection, NoImageWithoutDataOrClosingDollar) {
  for (const char *section : {"$HEADER;AQID", "$HEADER;$", "$HEA$ER;AQID", "$", ""})
    EXPECT_FALSE(DecodeSignatureSection(section)) << section;
}

TEST(SignatureSection, DollarAndSemicolonSwitchBetweenCopyAndValueMode) {
  const struct {
    const char *section;
    QByteArray image;
  } cases[] = {
      // ";" starts value mode: the data after it reads as alphabet values.
      {"$HEADER;AQID$", QByteArray("\x80\x40\xC0", 3)},
      // A ";" inside the data is kept as its own code (59), not taken as a value.
      {"$HEADER;A;ID$", QByteArray("\xC0\x4D\xC0", 3)},
      {"$HEADER;AQ;;$", QByteArray("\x80\x70\xDF", 3)},
      // Without a ";" the "$" leaves copy mode on: the data keeps its character codes.
      {"$HEADERXAQID$", QByteArray("\xA0\x48\x22", 3)},
      // An earlier ";" in the header starts value mode there already.
      {"$HE;DERXAQID$", QByteArray("\x80\x40\xC0", 3)},
  };
  for (const auto &c : cases) {
    const auto image = DecodeSignatureSection(c.section);
    ASSERT_TRUE(image) << c.section;
    EXPECT_EQ(*image, c.image) << c.section;
  }
}

TEST(SignatureSection, OutsideCharactersCountAsZero) {
  EXPECT_EQ(DecodeSignatureSection("$HEADER;A#I*$"), DecodeSignatureSection("$HEADER;AAIA$"));
}

TEST(SignatureSection, DataBeyondTheLimitIsCut) {
  QByteArray section = "$HEADER;" + QByteArray(kMaxSignatureSection, 'A') + "$";
  EXPECT_FALSE(DecodeSignatureSection(section)); // the closing "$" lies beyond the cut
  section = "$HEADER;" + QByteArray(kMaxSignatureSection - 9, 'A') + "$";
  EXPECT_TRUE(DecodeSignatureSection(section));
}

TEST(SignatureSection, EncodingRoundTrips) {
  QByteArray host;
  for (int i = 0; i < 256; ++i)
    host += static_cast<char>(i);
  const QByteArray section = EncodeSignatureSection(host);
  EXPECT_TRUE(section.startsWith("$SIGIMG;"));
  EXPECT_TRUE(section.endsWith('$'));
  const auto image = DecodeSignatureSection(section);
  ASSERT_TRUE(image);
  ASSERT_GE(image->size(), host.size());
  for (int i = 0; i < host.size(); ++i)
    EXPECT_EQ(static_cast<unsigned char>((*image)[i]),
              ReverseBits(static_cast<unsigned char>(host[i])));
}

} // namespace
} // namespace responses
