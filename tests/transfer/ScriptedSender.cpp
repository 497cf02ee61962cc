/*
 * Builds byte sequences in memory; nothing here does I/O. The XMODEM, ZMODEM and Kermit builders
 * each return one finished frame, and Concat joins frames into a longer script. The YMODEM header
 * is an XMODEM block numbered 0, and the ZMODEM file information is an ordinary sub-packet. ZMODEM
 * check values are computed over the plain bytes and escaped only as they are appended.
 */
#include "tests/transfer/ScriptedSender.h"

#include "link/transfer/Crc.h"

namespace transfertest {

using hostlink::transfer::Crc16;
using hostlink::transfer::Crc32;

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes &p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes FromText(const std::string &text) {
  return Bytes(text.begin(), text.end());
}

Bytes XmodemBlock(int number, const Bytes &data, bool crc) {
  // The data is not padded, so the caller passes full blocks of 128 or 1024 bytes. The number
  // wraps at 256: 257 is sent as 0x01 with complement 0xFE.
  Bytes block = {static_cast<std::uint8_t>(data.size() == 1024 ? 0x02 : 0x01),
                 static_cast<std::uint8_t>(number),
                 static_cast<std::uint8_t>(255 - (number & 0xFF))};
  block.insert(block.end(), data.begin(), data.end());
  if (crc) {
    const std::uint16_t c = Crc16(data.data(), data.size());
    block.push_back(static_cast<std::uint8_t>(c >> 8));
    block.push_back(static_cast<std::uint8_t>(c));
  } else {
    std::uint8_t sum = 0;
    for (std::uint8_t b : data)
      sum = static_cast<std::uint8_t>(sum + b);
    block.push_back(sum);
  }
  return block;
}

Bytes YmodemHeader(const std::string &name, long long size) {
  // The zero fill pads the block; name, NUL and size text together must fit in these 128 bytes.
  Bytes data(128, 0);
  std::string text = name;
  text += '\0';
  if (size >= 0)
    text += std::to_string(size) + " 0 100644";
  std::copy(text.begin(), text.end(), data.begin());
  return XmodemBlock(0, data);
}

namespace {
void AppendEscaped(Bytes &out, std::uint8_t b) {
  switch (b) {
  case 0x18:
  case 0x10:
  case 0x90:
  case 0x11:
  case 0x91:
  case 0x13:
  case 0x93:
    // The escaped form is 0x18 and then the byte with bit 6 flipped, so 0x11 becomes 0x18 0x51.
    out.push_back(0x18);
    out.push_back(static_cast<std::uint8_t>(b ^ 0x40));
    break;
  default:
    out.push_back(b);
  }
}

void AppendCrc32(Bytes &out, std::uint32_t crc) {
  // Least significant byte first, the reverse of the XMODEM CRC.
  for (int i = 0; i < 4; ++i)
    AppendEscaped(out, static_cast<std::uint8_t>(crc >> (8 * i)));
}
} // namespace

Bytes ZmodemBinaryHeader(int type, std::uint32_t value) {
  const std::uint8_t raw[5] = {static_cast<std::uint8_t>(type), static_cast<std::uint8_t>(value),
                               static_cast<std::uint8_t>(value >> 8),
                               static_cast<std::uint8_t>(value >> 16),
                               static_cast<std::uint8_t>(value >> 24)};
  Bytes out = {'*', 0x18, 'C'};
  for (std::uint8_t b : raw)
    AppendEscaped(out, b);
  AppendCrc32(out, ~Crc32(raw, 5, 0xFFFFFFFFu));
  return out;
}

Bytes ZmodemSubpacket(const Bytes &data, char end, bool damage) {
  Bytes out;
  for (std::uint8_t b : data)
    AppendEscaped(out, b);
  out.push_back(0x18);
  // The end character goes out unescaped, since 0x18 followed by it is what marks the end of the
  // data.
  out.push_back(static_cast<std::uint8_t>(end));
  const std::uint8_t endByte = static_cast<std::uint8_t>(end);
  // The CRC covers the data and then the end character: the first result seeds the second call,
  // and the inversion happens once, at the end.
  std::uint32_t crc = ~Crc32(&endByte, 1, Crc32(data.data(), data.size(), 0xFFFFFFFFu));
  // Flipping one CRC bit before escaping keeps the framing intact, so only the check fails.
  if (damage)
    crc ^= 0x00010000;
  AppendCrc32(out, crc);
  return out;
}

Bytes ZmodemFileInfo(const std::string &name, long long size) {
  std::string text = name;
  text += '\0';
  if (size >= 0)
    text += std::to_string(size) + " 0 100644 0 1 " + std::to_string(size);
  text += '\0';
  return ZmodemSubpacket(FromText(text), 'k');
}

Bytes KermitPacket(int seq, char type, const std::string &data, int blockCheck) {
  const int checkLength = blockCheck == 2 ? 2 : blockCheck == 3 ? 3 : 1;
  Bytes p;
  p.reserve(data.size() + 8);
  p.push_back(0x01);
  // The length counts everything after itself except the final CR: sequence, type, data and check.
  // Empty data with one check character gives 35, '#'.
  p.push_back(
      static_cast<std::uint8_t>(32 + data.size() + 2 + static_cast<std::size_t>(checkLength)));
  p.push_back(static_cast<std::uint8_t>(32 + seq));
  p.push_back(static_cast<std::uint8_t>(type));
  for (char c : data)
    p.push_back(static_cast<std::uint8_t>(c));
  const std::uint8_t *body = p.data() + 1;
  const std::size_t n = p.size() - 1;
  if (blockCheck == 3) {
    const std::uint16_t crc = hostlink::transfer::CrcKermit(body, n);
    // The 16 bits are split 4, 6 and 6, each made printable by adding 32: 0x1234 gives 33, 40 and
    // 84.
    p.push_back(static_cast<std::uint8_t>(32 + ((crc >> 12) & 0x0F)));
    p.push_back(static_cast<std::uint8_t>(32 + ((crc >> 6) & 0x3F)));
    p.push_back(static_cast<std::uint8_t>(32 + (crc & 0x3F)));
  } else {
    unsigned sum = 0;
    for (std::size_t i = 0; i < n; ++i)
      sum += body[i];
    if (blockCheck == 2) {
      p.push_back(static_cast<std::uint8_t>(32 + ((sum >> 6) & 0x3F)));
      p.push_back(static_cast<std::uint8_t>(32 + (sum & 0x3F)));
    } else {
      // Bits 6 and 7 of the sum are folded into the low six. For sequence 0, type 'Y' and no data,
      // the sum is 35 + 32 + 89 = 156; adding 2 and masking leaves 30, sent as 62, '>'.
      p.push_back(static_cast<std::uint8_t>(32 + ((sum + ((sum & 0300) >> 6)) & 0x3F)));
    }
  }
  p.push_back('\r');
  return p;
}

} // namespace transfertest
