#pragma once
// The signature section of a reply and its text encoding.
//
//   "$" | six header characters (not interpreted) | ";" | data | "$" | rest (ignored)
//
// The data is Base64 (RFC 4648) with "-" in place of "/" and ":" also standing for 0;
// four characters give three bytes. The characters are read in one of two modes: a "$"
// starts copy mode (a character stands for its own code), a ";" value mode (a character
// stands for its alphabet value); both marks keep their own codes. The bytes are T.4 Modified
// Huffman data whose bits run from the least significant to the most significant; decoding reverses
// every byte so that the T.4 reader takes the bits of each byte from the most significant down.
#include <QByteArray>

#include <optional>

namespace responses {

// Longest signature section taken, its opening "$" included; the rest is cut.
inline constexpr int kMaxSignatureSection = 8191;
// Position of the first data character, counted from the opening "$".
inline constexpr int kSignatureDataStart = 8;

// The value of one character of the reply alphabet; characters outside it count as 0.
int SignatureCharValue(char c);

// The T.4 image of a section, each byte already bit-reversed (most significant bit first);
// nothing when the section has no closing "$" after its data or no data before it.
std::optional<QByteArray> DecodeSignatureSection(const QByteArray &section);

// The section that carries the given bytes (as the host holds them, least significant bit
// first), with header as its six header characters (blank-filled or cut). Used by the tests
// and the host simulator.
QByteArray EncodeSignatureSection(const QByteArray &hostBytes, const QByteArray &header = "SIGIMG");

// Reverses the bit order of one byte.
inline unsigned char ReverseBits(unsigned char b) {
  b = static_cast<unsigned char>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = static_cast<unsigned char>((b & 0xCC) >> 2 | (b & 0x33) << 2);
  b = static_cast<unsigned char>((b & 0xAA) >> 1 | (b & 0x55) << 1);
  return b;
}

} // namespace responses
