#pragma once
// The host message frame: a 42-byte header, an optional body of at most 4000
// bytes, and CRC-16/XMODEM check values written high byte first. 16-bit words
// are in the sender's byte order; the byte-order mark (0x01020304 in that order)
// tells the receiver which. Shared by the client and the host simulator.

#include "link/transfer/Crc.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hostlink::frame {

constexpr std::size_t kHeaderSize = 42;
constexpr std::size_t kMaxBody = 4000;
constexpr std::size_t kCheckSize = 2;
constexpr std::size_t kBufferSize = kHeaderSize + kMaxBody + kCheckSize; // 4044

// Header offsets.
constexpr std::size_t kOffMark = 0;
constexpr std::size_t kOffSequence = 4;
constexpr std::size_t kOffType = 6;
constexpr std::size_t kOffLength = 8;
constexpr std::size_t kOffDialAttempts = 10;
constexpr std::size_t kOffAccessMethod = 12;
constexpr std::size_t kOffReserved = 13;
constexpr std::size_t kOffStatus = 14;
constexpr std::size_t kOffUserId = 16;
constexpr std::size_t kOffUserIdCheck = 32;
constexpr std::size_t kOffHeaderCheck = 40;

constexpr std::uint16_t kTypeRequest = 1;
constexpr std::uint16_t kTypeAccessMethod = 5;
constexpr std::uint16_t kStatusErrorText = 999;

enum class ByteOrder { LowFirst, HighFirst };

// CRC-16/XMODEM (poly 0x1021, init 0, no reflection), the transfer protocols' own; pass the
// previous value to continue over several pieces.
using transfer::Crc16;

struct Header {
  std::uint16_t sequence = 0;
  std::uint16_t type = 0;
  std::uint16_t bodyLength = 0;
  std::uint16_t dialAttempts = 0;
  char accessMethod = 0;
  std::uint8_t reserved = 0;
  std::uint16_t status = 0;
  std::array<char, 16> userId{};
  std::array<char, 8> userIdCheck{};
};

std::uint16_t ReadWord(const std::uint8_t *p, ByteOrder order);
void WriteWord(std::uint8_t *p, std::uint16_t value, ByteOrder order);

// The order the mark at the start of a header was written in. A mark that is
// neither order is treated as the other order, as the client does.
ByteOrder DetectOrder(const std::uint8_t *header);

// Writes 42 header bytes, including the header check value.
void EncodeHeader(const Header &h, ByteOrder order, std::uint8_t *out);
// Reads a header in the order its mark gives. Returns false when the header
// check value is wrong (the fields are still decoded).
bool DecodeHeader(const std::uint8_t *in, Header &h, ByteOrder *orderOut = nullptr);

// A whole frame: header (bodyLength taken from body.size()), body, body check.
// Bodies above kMaxBody are not framed: returns an empty vector.
std::vector<std::uint8_t> EncodeFrame(Header h, std::string_view body, ByteOrder order);

// True when the CRC over body plus its two check bytes is 0.
bool BodyCheckOk(const std::uint8_t *bodyAndCheck, std::size_t bodyLength);

// The user ID filled with spaces to 16 (longer IDs are cut).
std::array<char, 16> PadUserId16(std::string_view userId);
// The first 8 characters of the user ID, filled with spaces, each shifted by an
// amount that depends on its position. The host checks it the same way.
std::array<char, 8> UserIdCheck(std::string_view userId);

} // namespace hostlink::frame
