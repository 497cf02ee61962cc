/*
 * Computes three kinds of CRC from tables built at compile time. Crc16 and Crc32 take eight bytes
 * per round, one table for each byte, and finish the remainder bytewise; CrcKermit goes bytewise
 * throughout. Feeding each result into the next call gives the same value as one call over all the
 * data.
 */
#include "link/transfer/Crc.h"

namespace hostlink::transfer {

namespace {

// Eight tables for slicing-by-8: ZMODEM streams at tens of megabytes per second.
constexpr std::array<std::array<std::uint32_t, 256>, 8> MakeCrc32Tables() {
  std::array<std::array<std::uint32_t, 256>, 8> tables{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t crc = i;
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    tables[0][i] = crc;
  }
  // Table t extends table t - 1 by one more zero byte. It looks up arbitrary entries of table 0,
  // so that table must be complete before this loop starts.
  for (std::uint32_t i = 0; i < 256; ++i)
    for (int t = 1; t < 8; ++t)
      tables[t][i] = (tables[t - 1][i] >> 8) ^ tables[0][tables[t - 1][i] & 0xFF];
  return tables;
}

constexpr std::array<std::uint16_t, 256> MakeKermitTable() {
  std::array<std::uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    // Reflected form: the lowest bit is tested and the value moves right. Entry 1 ends as 0x1189.
    unsigned crc = i;
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 1) ? (crc >> 1) ^ 0x8408 : crc >> 1;
    table[i] = static_cast<std::uint16_t>(crc);
  }
  return table;
}

// Slicing-by-8 for CRC-16 as well: table t holds a byte's value followed by t zero bytes.
constexpr std::array<std::array<std::uint16_t, 256>, 8> MakeCrc16Tables() {
  std::array<std::array<std::uint16_t, 256>, 8> tables{};
  tables[0] = detail::kCrc16Table;
  // The cast drops what the shift pushes above 16 bits: tables[1][1] is 0x2100 ^ tables[0][0x10] =
  // 0x2100 ^ 0x1231 = 0x3331.
  for (unsigned i = 0; i < 256; ++i)
    for (int t = 1; t < 8; ++t)
      tables[t][i] =
          static_cast<std::uint16_t>((tables[t - 1][i] << 8) ^ tables[0][tables[t - 1][i] >> 8]);
  return tables;
}

constexpr auto kCrc16Tables = MakeCrc16Tables();
constexpr auto kCrc32Tables = MakeCrc32Tables();
constexpr auto kKermitTable = MakeKermitTable();

} // namespace

std::uint16_t Crc16(const std::uint8_t *data, std::size_t count, std::uint16_t crc) {
  const auto &t = kCrc16Tables;
  while (count >= 8) {
    // The old CRC is 16 bits wide, so it mixes into the first two bytes only. data[0] has seven
    // bytes after it and takes t[7]; data[7] has none and takes t[0].
    crc = static_cast<std::uint16_t>(t[7][data[0] ^ (crc >> 8)] ^ t[6][data[1] ^ (crc & 0xFF)] ^
                                     t[5][data[2]] ^ t[4][data[3]] ^ t[3][data[4]] ^ t[2][data[5]] ^
                                     t[1][data[6]] ^ t[0][data[7]]);
    data += 8;
    count -= 8;
  }
  while (count--)
    crc = Crc16Byte(*data++, crc);
  return crc;
}

std::uint32_t Crc32(const std::uint8_t *data, std::size_t count, std::uint32_t crc) {
  const auto &t = kCrc32Tables;
  while (count >= 8) {
    // Here the old CRC spans four bytes, joined low byte first to suit the reflected form.
    // Building the word from single bytes needs no alignment. With 20 bytes, two rounds take 16
    // and the loop below the last 4.
    const std::uint32_t low = crc ^ (std::uint32_t(data[0]) | std::uint32_t(data[1]) << 8 |
                                     std::uint32_t(data[2]) << 16 | std::uint32_t(data[3]) << 24);
    crc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
          t[3][data[4]] ^ t[2][data[5]] ^ t[1][data[6]] ^ t[0][data[7]];
    data += 8;
    count -= 8;
  }
  while (count--)
    crc = (crc >> 8) ^ t[0][(crc ^ *data++) & 0xFF];
  return crc;
}

std::uint16_t CrcKermit(const std::uint8_t *data, std::size_t count, std::uint16_t crc) {
  for (std::size_t i = 0; i < count; ++i)
    crc = static_cast<std::uint16_t>((crc >> 8) ^ kKermitTable[(crc ^ data[i]) & 0xFF]);
  return crc;
}

} // namespace hostlink::transfer
