/*
 * Builds link frames from headers and bodies and reads them back, so a change of layout shows up
 * against hand-computed bytes or as a failed round trip. EncodeFrame puts out the header, the body
 * and the body's check in that order. DecodeHeader finds the byte order from the mark and verifies
 * the header, while BodyCheckOk verifies the body separately.
 */
#include "link/frame/Frame.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace hostlink::frame;

TEST(Crc16, CheckValueOfTheStandardString) {
  const char *text = "123456789";
  EXPECT_EQ(Crc16(reinterpret_cast<const std::uint8_t *>(text), std::strlen(text)), 0x31C3);
}

TEST(Frame, WithoutBodyIsFortyTwoBytesAndHasNoBodyCheck) {
  Header h;
  h.sequence = 1;
  h.type = kTypeAccessMethod;
  EXPECT_EQ(EncodeFrame(h, "", ByteOrder::LowFirst).size(), 42u);
  EXPECT_EQ(EncodeFrame(h, "PT22      X", ByteOrder::LowFirst).size(), 42u + 11 + 2);
  // One byte over the limit gives an empty result, not a shortened body, so a caller has to test
  // for an empty frame.
  EXPECT_TRUE(EncodeFrame(h, std::string(kMaxBody + 1, 'x'), ByteOrder::LowFirst).empty());
}

// Hand-computed bytes of a request from user "N1" with sequence 3, body "AB".
TEST(Frame, KnownFrameBytesRoundTrip) {
  Header h;
  h.sequence = 3;
  h.type = kTypeRequest;
  h.dialAttempts = 2;
  h.accessMethod = 'S';
  h.userId = PadUserId16("N1");
  h.userIdCheck = UserIdCheck("N1");
  const auto bytes = EncodeFrame(h, "AB", ByteOrder::LowFirst);
  ASSERT_EQ(bytes.size(), 46u);
  const std::uint8_t expectedStart[] = {0x04, 0x03, 0x02, 0x01, 0x03, 0x00, 0x01, 0x00, 0x02, 0x00,
                                        0x02, 0x00, 'S',  0x00, 0x00, 0x00, 'N',  '1',  ' ',  ' '};
  EXPECT_EQ(0, std::memcmp(bytes.data(), expectedStart, sizeof expectedStart));
  // 'N' + 1, '1' + 4, then spaces shifted by 7, 10, ... within the printable range.
  const char expectedCheck[8] = {'O', '5', '\'', '*', '-', '0', '3', '6'};
  EXPECT_EQ(0, std::memcmp(bytes.data() + kOffUserIdCheck, expectedCheck, 8));
  // Running the CRC over the header with its own stored check included comes to zero.
  EXPECT_EQ(Crc16(bytes.data(), kHeaderSize), 0);
  EXPECT_TRUE(BodyCheckOk(bytes.data() + kHeaderSize, 2));

  Header back;
  ByteOrder order;
  ASSERT_TRUE(DecodeHeader(bytes.data(), back, &order));
  EXPECT_EQ(order, ByteOrder::LowFirst);
  EXPECT_EQ(back.sequence, 3);
  EXPECT_EQ(back.bodyLength, 2);
  EXPECT_EQ(back.accessMethod, 'S');
  EXPECT_EQ(back.userIdCheck, h.userIdCheck);
}

TEST(Frame, OtherByteOrderIsDetectedFromTheMark) {
  Header h;
  h.bodyLength = 0x10;
  std::uint8_t bytes[kHeaderSize];
  EncodeHeader(h, ByteOrder::HighFirst, bytes);
  EXPECT_EQ(bytes[0], 0x01);
  // Length 16 is stored as 00 10 here; read in the other order it would be 4096.
  EXPECT_EQ(bytes[kOffLength], 0x00);
  EXPECT_EQ(bytes[kOffLength + 1], 0x10);
  Header back;
  EXPECT_TRUE(DecodeHeader(bytes, back));
  EXPECT_EQ(back.bodyLength, 16);
}

TEST(Frame, DamagedHeaderOrBodyFailsItsCheck) {
  Header h;
  auto bytes = EncodeFrame(h, "HELLO", ByteOrder::LowFirst);
  auto damaged = bytes;
  // Byte 5 belongs to the sequence, past the four-byte mark, so the byte order is still recognised
  // and the header's check has to reject it.
  damaged[5] ^= 0x40;
  Header back;
  EXPECT_FALSE(DecodeHeader(damaged.data(), back));
  damaged = bytes;
  damaged[kHeaderSize + 1] ^= 0x01;
  EXPECT_FALSE(BodyCheckOk(damaged.data() + kHeaderSize, 5));
}
