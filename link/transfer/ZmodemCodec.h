#pragma once
// ZMODEM framing: headers (hex, binary with CRC-16, binary with CRC-32), ZDLE escaping and
// data sub-packets with their CRC. The decoder reads from a TransferLine; every length is
// bounded, so no input can make it write past its buffers or scan without end.
#include "link/transfer/TransferLine.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace hostlink::transfer::zmodem {

enum class FrameType : std::uint8_t {
  ZRQINIT = 0,
  ZRINIT = 1,
  ZSINIT = 2,
  ZACK = 3,
  ZFILE = 4,
  ZSKIP = 5,
  ZNAK = 6,
  ZABORT = 7,
  ZFIN = 8,
  ZRPOS = 9,
  ZDATA = 10,
  ZEOF = 11,
  ZFERR = 12,
  ZCRC = 13,
  ZCHALLENGE = 14,
  ZCOMPL = 15,
  ZCAN = 16,
  ZFREECNT = 17,
  ZCOMMAND = 18,
  ZSTDERR = 19,
};

constexpr std::uint8_t kZpad = '*';
constexpr std::uint8_t kZdle = 0x18;
constexpr int kZcrce = 'h'; // end of frame, header follows
constexpr int kZcrcg = 'i'; // more data follows, no answer
constexpr int kZcrcq = 'j'; // more data follows, answer with ZACK
constexpr int kZcrcw = 'k'; // end of frame, answer with ZACK

// ZRINIT capabilities: full duplex, receiving while writing to disk, CRC-32.
constexpr std::uint32_t kCanFullDuplex = 0x01;
constexpr std::uint32_t kCanOverlapIo = 0x02;
constexpr std::uint32_t kCanCrc32 = 0x20;
constexpr std::uint32_t kReceiverFlags = kCanFullDuplex | kCanOverlapIo | kCanCrc32;

constexpr std::size_t kMaxSubpacket = 8192; // the largest sub-packet senders use
constexpr std::size_t kMaxAttention = 32;   // ZSINIT's attention string
// Bytes that are no header start, read before the search gives up once.
constexpr int kMaxGarbage = 256 * 1024;

// Results of ReadHeader and ReadSubpacket besides TransferLine's negative read results.
constexpr int kGood = 0;
constexpr int kBadFrame = 1;          // damaged, over-long or not a frame
constexpr int kCancelledBySender = 2; // five CANs

// Eight CANs, then backspaces to erase them from a terminal that shows them.
inline constexpr std::array<std::uint8_t, 18> kCancelSequence = {
    0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8};

struct Header {
  FrameType type = FrameType::ZRQINIT;
  // ZP0..ZP3 as a little-endian number: a position, or the flags with ZF0 in the top byte.
  std::uint32_t value = 0;
};

// A hex header as receivers send it: "**", ZDLE, 'B', hex digits, CR LF, and XON except
// after ZACK and ZFIN.
std::string EncodeHexHeader(FrameType type, std::uint32_t value);

// The file size from a ZFILE sub-packet ("name NUL size ..."), or -1 when absent.
std::int64_t ParseFileSize(const std::uint8_t *info, std::size_t length);

class Decoder {
public:
  explicit Decoder(TransferLine &line) : line_(line) {}
  // Finds and checks the next header, each byte within timeoutMs.
  int ReadHeader(Header &header, int timeoutMs);
  // Reads one data sub-packet (CRC as the last header chose) into dest, at most maxLength
  // bytes; end gets the sub-packet end (kZcrce .. kZcrcw).
  int ReadSubpacket(std::uint8_t *dest, std::size_t maxLength, std::size_t &length, int &end);
  bool Crc32Mode() const { return crc32_; }

private:
  int GetDecoded(int timeoutMs);
  // Exactly count plain bytes; kGood, or the code that stopped them.
  int ReadDecodedBytes(std::uint8_t *out, int count, int timeoutMs);
  int DecodeEscape(int timeoutMs);
  int ReadBinaryHeader(Header &header, bool crc32, int timeoutMs);
  int ReadHexHeader(Header &header, int timeoutMs);

  TransferLine &line_;
  bool crc32_ = false;
};

} // namespace hostlink::transfer::zmodem
