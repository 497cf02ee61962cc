/*
 * Builds outgoing hex headers, reads the size out of a file-information block, and decodes what
 * the line delivers into checked headers and data blocks. ReadHeader searches the stream for a
 * header start and hands over to the reader for its format. An accepted header leaves its CRC
 * width in crc32_, which ReadSubpacket relies on, so a sub-packet must be read after the header
 * that announces it. Binary headers and sub-packets share DecodeEscape, which turns an escape into
 * a byte or an out-of-range code. Decoder results are negative for line trouble, zero for good,
 * positive for a bad frame or a cancel.
 */
#include "link/transfer/ZmodemCodec.h"

#include "link/transfer/Crc.h"

#include <cstring>

namespace hostlink::transfer::zmodem {

namespace {

constexpr int kCharTimeoutMs = 5000; // inside a sub-packet
constexpr int kGarbageQuietMs = 1000;
// These three codes lie above 0xFF, so they cannot collide with a decoded byte. kCancelCode
// contains the kEndFlag bit (0x300 & 0x100 is not zero), so it must be tested before that flag.
constexpr int kEndFlag = 0x100; // GetDecoded: a sub-packet end
constexpr int kBadEscape = 0x200;
constexpr int kCancelCode = 0x300;
constexpr std::uint8_t kCan = 0x18;

constexpr bool IsFlowControl(int c) {
  return c == 0x11 || c == 0x13 || c == 0x91 || c == 0x93;
}

constexpr std::array<bool, 256> MakeSpecial() {
  std::array<bool, 256> special{};
  special[kZdle] = true;
  special[0x11] = special[0x13] = special[0x91] = special[0x93] = true;
  return special;
}
// ReadSubpacket stops its bulk copy at these bytes and drops those that are not ZDLE, so a byte
// added here without handling there would vanish from the data.
constexpr auto kSpecial = MakeSpecial();

int HexValue(int c) {
  // Drops the top bit, so 0xB5 reads as '5'. Callers rule out negative read results first, since
  // the mask would hide them.
  c &= 0x7F;
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

void AppendHex(std::string &out, std::uint8_t byte) {
  static const char digits[] = "0123456789abcdef";
  out += digits[byte >> 4];
  out += digits[byte & 0x0F];
}

} // namespace

std::string EncodeHexHeader(FrameType type, std::uint32_t value) {
  // The value goes out low byte first but the CRC high byte first: ZRPOS with 0x1234 gives the
  // digits 0934120000 before the CRC.
  std::uint8_t raw[5] = {static_cast<std::uint8_t>(type), static_cast<std::uint8_t>(value),
                         static_cast<std::uint8_t>(value >> 8),
                         static_cast<std::uint8_t>(value >> 16),
                         static_cast<std::uint8_t>(value >> 24)};
  const std::uint16_t crc = Crc16(raw, sizeof raw);
  // The literal is split because \x18B would be read as a single hex escape.
  std::string out = "**\x18"
                    "B";
  for (std::uint8_t b : raw)
    AppendHex(out, b);
  AppendHex(out, static_cast<std::uint8_t>(crc >> 8));
  AppendHex(out, static_cast<std::uint8_t>(crc));
  out += '\r';
  // A line feed with its top bit set; ReadHexHeader masks that bit when it skips line ends.
  out += static_cast<char>(0x8A);
  if (type != FrameType::ZACK && type != FrameType::ZFIN)
    out += static_cast<char>(0x11);
  return out;
}

std::int64_t ParseFileSize(const std::uint8_t *info, std::size_t length) {
  const auto *nameEnd = static_cast<const std::uint8_t *>(std::memchr(info, 0, length));
  if (!nameEnd)
    return -1;
  std::int64_t size = 0;
  bool digits = false;
  for (const std::uint8_t *p = nameEnd + 1; p < info + length && *p >= '0' && *p <= '9'; ++p) {
    // Checked before multiplying: at the limit of 2^50 the next step gives about 1.1e16, well
    // inside 64 bits.
    if (size > (std::int64_t{1} << 50))
      return -1;
    size = size * 10 + (*p - '0');
    digits = true;
  }
  return digits ? size : -1;
}

// Expects the ZDLE to be consumed already. Returns a data byte, kEndFlag with the end byte in the
// low eight bits (0x168 for 'h'), kBadEscape, kCancelCode or a negative read result.
int Decoder::DecodeEscape(int timeoutMs) {
  int cans = 1; // the ZDLE itself is a CAN
  for (;;) {
    const int c = line_.Get(timeoutMs);
    if (c < 0)
      return c;
    switch (c) {
    case kCan:
      // Four more CANs after the ZDLE make five. Once a second CAN has come, the escape can no
      // longer stand for data or an end, hence the cans == 1 tests below.
      if (++cans >= 5)
        return kCancelCode;
      continue;
    case kZcrce:
    case kZcrcg:
    case kZcrcq:
    case kZcrcw:
      return cans == 1 ? kEndFlag | c : kBadEscape;
    case 'l':
      return cans == 1 ? 0x7F : kBadEscape;
    case 'm':
      return cans == 1 ? 0xFF : kBadEscape;
    default:
      if (IsFlowControl(c))
        continue;
      // Escaped bytes arrive with bit 6 flipped: 0x58 passes the test and becomes 0x18, 0xD1
      // becomes 0x91.
      if (cans == 1 && (c & 0x60) == 0x40)
        return c ^ 0x40;
      return kBadEscape;
    }
  }
}

int Decoder::GetDecoded(int timeoutMs) {
  for (;;) {
    const int c = line_.Get(timeoutMs);
    if (c < 0)
      return c;
    if (c == kZdle)
      return DecodeEscape(timeoutMs);
    if (!IsFlowControl(c))
      return c;
  }
}

int Decoder::ReadDecodedBytes(std::uint8_t *out, int count, int timeoutMs) {
  for (int i = 0; i < count; ++i) {
    const int c = GetDecoded(timeoutMs);
    if (c < 0)
      return c;
    if (c == kCancelCode)
      return kCancelledBySender;
    if (c > 0xFF) // a frame end where data belongs
      return kBadFrame;
    out[i] = static_cast<std::uint8_t>(c);
  }
  return kGood;
}

int Decoder::ReadBinaryHeader(Header &header, bool crc32, int timeoutMs) {
  std::uint8_t raw[9];
  // One type byte and four value bytes, then four or two bytes of CRC.
  if (const int r = ReadDecodedBytes(raw, crc32 ? 9 : 7, timeoutMs))
    return r;
  if (crc32) {
    const std::uint32_t crc = ~Crc32(raw, 5, 0xFFFFFFFFu);
    const std::uint32_t sent = std::uint32_t(raw[5]) | std::uint32_t(raw[6]) << 8 |
                               std::uint32_t(raw[7]) << 16 | std::uint32_t(raw[8]) << 24;
    if (crc != sent)
      return kBadFrame;
  } else if (Crc16(raw, 5) != ((raw[5] << 8) | raw[6])) {
    return kBadFrame;
  }
  // A matching CRC does not prove that the type is known, so the range is checked before the cast.
  if (raw[0] > static_cast<std::uint8_t>(FrameType::ZSTDERR))
    return kBadFrame;
  header.type = static_cast<FrameType>(raw[0]);
  header.value = std::uint32_t(raw[1]) | std::uint32_t(raw[2]) << 8 | std::uint32_t(raw[3]) << 16 |
                 std::uint32_t(raw[4]) << 24;
  // Set only once the header has passed its checks, so a damaged header leaves the previous mode
  // in force.
  crc32_ = crc32;
  return kGood;
}

int Decoder::ReadHexHeader(Header &header, int timeoutMs) {
  std::uint8_t raw[7];
  // The digits are read raw, without ZDLE decoding, two per byte: '0' and '9' give 9, which is
  // ZRPOS.
  for (std::uint8_t &byte : raw) {
    const int high = line_.Get(timeoutMs);
    if (high < 0)
      return high;
    const int low = line_.Get(timeoutMs);
    if (low < 0)
      return low;
    const int h = HexValue(high);
    const int l = HexValue(low);
    if (h < 0 || l < 0)
      return kBadFrame;
    byte = static_cast<std::uint8_t>(h << 4 | l);
  }
  if (Crc16(raw, 5) != ((raw[5] << 8) | raw[6]))
    return kBadFrame;
  if (raw[0] > static_cast<std::uint8_t>(FrameType::ZSTDERR))
    return kBadFrame;
  header.type = static_cast<FrameType>(raw[0]);
  header.value = std::uint32_t(raw[1]) | std::uint32_t(raw[2]) << 8 | std::uint32_t(raw[3]) << 16 |
                 std::uint32_t(raw[4]) << 24;
  crc32_ = false;
  // The CR LF after a hex header would otherwise be taken for sub-packet data.
  for (int i = 0; i < 2; ++i) {
    const int c = line_.Get(timeoutMs);
    // The header has already passed its checks, so silence or a line error here does not spoil it.
    if (c < 0)
      break;
    if ((c & 0x7F) != '\r' && (c & 0x7F) != '\n') {
      line_.Unget();
      break;
    }
  }
  return kGood;
}

int Decoder::ReadHeader(Header &header, int timeoutMs) {
  int garbage = 0;
  int cans = 0;
  for (;;) {
    // After garbage, silence means the frame went wrong: report it without the full wait.
    int c = line_.Get(garbage > 0 ? kGarbageQuietMs : timeoutMs);
    if (c == kTimedOut && garbage > 0)
      return kBadFrame;
    if (c < 0)
      return c;
    if (c == kCan) {
      if (++cans >= 5)
        return kCancelledBySender;
    } else {
      // Only an unbroken run of CANs cancels.
      cans = 0;
    }
    if (c != kZpad) {
      // The CR LF and XON that follow a hex header are not garbage.
      if ((c & 0x7F) == '\r' || (c & 0x7F) == '\n' || IsFlowControl(c))
        continue;
      if (++garbage > kMaxGarbage)
        return kBadFrame;
      continue;
    }
    do {
      c = line_.Get(timeoutMs);
      if (c < 0)
        return c;
    } while (c == kZpad && ++garbage <= kMaxGarbage);
    if (c != kZdle)
      continue;
    const int format = line_.Get(timeoutMs);
    if (format < 0)
      return format;
    switch (format) {
    case 'A':
      return ReadBinaryHeader(header, false, timeoutMs);
    case 'C':
      return ReadBinaryHeader(header, true, timeoutMs);
    case 'B':
      return ReadHexHeader(header, timeoutMs);
    // A CAN in place of the format byte is the second in a row after the ZDLE, so the count
    // resumes at 2 and three more cancel.
    default:
      // 'D' (run-length) and the variable-length kinds are never asked for.
      if (format == kCan)
        cans = 2;
      break;
    }
  }
}

// Copies plain runs straight out of the line's buffer and slows down only at special bytes. length
// stays 0 unless the CRC matches, but dest may be overwritten and end set even on failure, so look
// at the result first.
int Decoder::ReadSubpacket(std::uint8_t *dest, std::size_t maxLength, std::size_t &length,
                           int &end) {
  std::size_t n = 0;
  length = 0;
  for (;;) {
    auto buffered = line_.Buffered();
    if (buffered.empty()) {
      const int r = line_.Fill(kCharTimeoutMs);
      if (r < 0)
        return r;
      continue;
    }
    std::size_t run = 0;
    while (run < buffered.size() && !kSpecial[buffered[run]])
      ++run;
    // Must precede the copy: with 8190 bytes held, a run of 5 would pass the end of an 8192-byte
    // buffer.
    if (n + run > maxLength) {
      line_.Consume(run);
      return kBadFrame;
    }
    std::memcpy(dest + n, buffered.data(), run);
    n += run;
    line_.Consume(run);
    if (run == buffered.size())
      continue;
    const std::uint8_t special = buffered[run];
    line_.Consume(1);
    if (special != kZdle)
      continue; // XON or XOFF from the line's flow control
    const int c = DecodeEscape(kCharTimeoutMs);
    if (c < 0)
      return c;
    if (c == kCancelCode)
      return kCancelledBySender;
    // Without this test 0x200 would fall through and be stored as a zero byte.
    if (c == kBadEscape)
      return kBadFrame;
    if (c & kEndFlag) {
      end = c & 0xFF;
      break;
    }
    // Escaped bytes bypass the run check above, so they need their own test for room.
    if (n >= maxLength)
      return kBadFrame;
    dest[n++] = static_cast<std::uint8_t>(c);
  }

  std::uint8_t sent[4];
  // The CRC bytes may be escaped like data, so they go through the same decoding.
  if (const int r = ReadDecodedBytes(sent, crc32_ ? 4 : 2, kCharTimeoutMs))
    return r;
  const std::uint8_t endByte = static_cast<std::uint8_t>(end);
  if (crc32_) {
    // The end byte counts towards the CRC but not towards length, so a damaged end marker fails
    // the check as well.
    const std::uint32_t crc = ~Crc32(&endByte, 1, Crc32(dest, n, 0xFFFFFFFFu));
    const std::uint32_t got = std::uint32_t(sent[0]) | std::uint32_t(sent[1]) << 8 |
                              std::uint32_t(sent[2]) << 16 | std::uint32_t(sent[3]) << 24;
    if (crc != got)
      return kBadFrame;
  } else {
    const std::uint16_t crc = Crc16Byte(endByte, Crc16(dest, n));
    if (crc != ((sent[0] << 8) | sent[1]))
      return kBadFrame;
  }
  length = n;
  return kGood;
}

} // namespace hostlink::transfer::zmodem
