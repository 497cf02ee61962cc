/*
 * Turns message frames into bytes and back, using the fixed offsets of the header. EncodeFrame
 * sets the body length, lets EncodeHeader fill and seal the header, then appends the body with a
 * check value of its own. A receiver runs DecodeHeader first, because the decoded bodyLength tells
 * how many bytes BodyCheckOk must cover. No state is kept between calls.
 */
#include "link/frame/Frame.h"

#include <algorithm>

namespace hostlink::frame {

namespace {

// High byte first whatever the frame's word order: only then does the CRC over data plus check
// value come to 0, which DecodeHeader and BodyCheckOk test.
void WriteCheck(std::uint8_t *p, std::uint16_t crc) {
  p[0] = static_cast<std::uint8_t>(crc >> 8);
  p[1] = static_cast<std::uint8_t>(crc & 0xFF);
}

} // namespace

std::uint16_t ReadWord(const std::uint8_t *p, ByteOrder order) {
  return order == ByteOrder::LowFirst ? static_cast<std::uint16_t>(p[0] | (p[1] << 8))
                                      : static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

void WriteWord(std::uint8_t *p, std::uint16_t value, ByteOrder order) {
  const auto lo = static_cast<std::uint8_t>(value & 0xFF);
  const auto hi = static_cast<std::uint8_t>(value >> 8);
  p[0] = order == ByteOrder::LowFirst ? lo : hi;
  p[1] = order == ByteOrder::LowFirst ? hi : lo;
}

ByteOrder DetectOrder(const std::uint8_t *header) {
  // Bytes 04 03 02 01 assemble to 0x01020304, so LowFirst; 01 02 03 04 give 0x04030201, so
  // HighFirst. Shifting makes this independent of the machine's own byte order.
  const std::uint32_t lowFirst =
      static_cast<std::uint32_t>(header[0]) | (static_cast<std::uint32_t>(header[1]) << 8) |
      (static_cast<std::uint32_t>(header[2]) << 16) | (static_cast<std::uint32_t>(header[3]) << 24);
  return lowFirst == 0x01020304u ? ByteOrder::LowFirst : ByteOrder::HighFirst;
}

void EncodeHeader(const Header &h, ByteOrder order, std::uint8_t *out) {
  std::fill(out, out + kHeaderSize, std::uint8_t{0});
  const std::uint8_t markLow[4] = {0x04, 0x03, 0x02, 0x01};
  for (int i = 0; i < 4; ++i)
    out[kOffMark + i] = order == ByteOrder::LowFirst ? markLow[i] : markLow[3 - i];
  WriteWord(out + kOffSequence, h.sequence, order);
  WriteWord(out + kOffType, h.type, order);
  WriteWord(out + kOffLength, h.bodyLength, order);
  WriteWord(out + kOffDialAttempts, h.dialAttempts, order);
  out[kOffAccessMethod] = static_cast<std::uint8_t>(h.accessMethod);
  out[kOffReserved] = h.reserved;
  WriteWord(out + kOffStatus, h.status, order);
  std::copy(h.userId.begin(), h.userId.end(), out + kOffUserId);
  std::copy(h.userIdCheck.begin(), h.userIdCheck.end(), out + kOffUserIdCheck);
  // Must stay last: it covers the 40 bytes before it, so a field written later would break the
  // check.
  WriteCheck(out + kOffHeaderCheck, Crc16(out, kOffHeaderCheck));
}

bool DecodeHeader(const std::uint8_t *in, Header &h, ByteOrder *orderOut) {
  const ByteOrder order = DetectOrder(in);
  if (orderOut)
    *orderOut = order;
  h.sequence = ReadWord(in + kOffSequence, order);
  h.type = ReadWord(in + kOffType, order);
  h.bodyLength = ReadWord(in + kOffLength, order);
  h.dialAttempts = ReadWord(in + kOffDialAttempts, order);
  h.accessMethod = static_cast<char>(in[kOffAccessMethod]);
  h.reserved = in[kOffReserved];
  h.status = ReadWord(in + kOffStatus, order);
  std::copy(in + kOffUserId, in + kOffUserId + 16, h.userId.begin());
  std::copy(in + kOffUserIdCheck, in + kOffUserIdCheck + 8, h.userIdCheck.begin());
  return Crc16(in, kHeaderSize) == 0;
}

std::vector<std::uint8_t> EncodeFrame(Header h, std::string_view body, ByteOrder order) {
  if (body.size() > kMaxBody)
    return {};
  h.bodyLength = static_cast<std::uint16_t>(body.size());
  // An empty body gets no check value: the frame is then 42 bytes, while a 10-byte body gives 42 +
  // 10 + 2 = 54.
  std::vector<std::uint8_t> out(kHeaderSize + (body.empty() ? 0 : body.size() + kCheckSize));
  EncodeHeader(h, order, out.data());
  if (!body.empty()) {
    std::copy(body.begin(), body.end(), out.begin() + kHeaderSize);
    WriteCheck(out.data() + kHeaderSize + body.size(),
               Crc16(out.data() + kHeaderSize, body.size()));
  }
  return out;
}

// Reads two bytes beyond bodyLength. Not for an empty body, which EncodeFrame sends without check
// bytes.
bool BodyCheckOk(const std::uint8_t *bodyAndCheck, std::size_t bodyLength) {
  return Crc16(bodyAndCheck, bodyLength + kCheckSize) == 0;
}

std::array<char, 16> PadUserId16(std::string_view userId) {
  std::array<char, 16> out;
  out.fill(' ');
  std::copy_n(userId.begin(), std::min(userId.size(), out.size()), out.begin());
  return out;
}

std::array<char, 8> UserIdCheck(std::string_view userId) {
  std::array<char, 8> out;
  out.fill(' ');
  std::copy_n(userId.begin(), std::min(userId.size(), out.size()), out.begin());
  // Printable characters rotate within the 95 printable ASCII codes by 3i + 1.
  for (std::size_t i = 0; i < out.size(); ++i) {
    // 'A' (65) at position 0 becomes 32 + (33 + 1) % 95 = 66, 'B'; '~' (126) at position 7 wraps
    // to 32 + (94 + 22) % 95 = 53, '5'. Padding spaces rotate too. The unsigned cast keeps bytes
    // above 127 out of the range, so they pass unchanged.
    const int c = static_cast<unsigned char>(out[i]);
    if (c >= 32 && c <= 126)
      out[i] = static_cast<char>(32 + (c - 32 + 3 * static_cast<int>(i) + 1) % 95);
  }
  return out;
}

} // namespace hostlink::frame
