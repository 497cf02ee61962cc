#pragma once
// Check values of the transfer protocols, table driven. Each takes the previous value so
// that a packet can be checked in pieces.
#include <array>
#include <cstddef>
#include <cstdint>

namespace hostlink::transfer {

// CRC-16 of XMODEM, YMODEM and ZMODEM headers: poly 0x1021, init 0, not reflected.
std::uint16_t Crc16(const std::uint8_t *data, std::size_t count, std::uint16_t crc = 0);
inline std::uint16_t Crc16Byte(std::uint8_t byte, std::uint16_t crc);

// CRC-32 of ZMODEM (the Ethernet one, reflected); pass and get the uncomplemented value:
// start at 0xFFFFFFFF and complement at the end.
std::uint32_t Crc32(const std::uint8_t *data, std::size_t count, std::uint32_t crc);

// Kermit's block check 3: CRC-CCITT reflected (poly 0x8408), init 0.
std::uint16_t CrcKermit(const std::uint8_t *data, std::size_t count, std::uint16_t crc = 0);

namespace detail {
constexpr std::array<std::uint16_t, 256> MakeCrc16Table() {
  std::array<std::uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned crc = i << 8;
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
    table[i] = static_cast<std::uint16_t>(crc);
  }
  return table;
}
inline constexpr auto kCrc16Table = MakeCrc16Table();
} // namespace detail

inline std::uint16_t Crc16Byte(std::uint8_t byte, std::uint16_t crc) {
  return static_cast<std::uint16_t>((crc << 8) ^ detail::kCrc16Table[((crc >> 8) ^ byte) & 0xFF]);
}

} // namespace hostlink::transfer
