#pragma once
// Kermit packets: MARK LEN SEQ TYPE DATA CHECK, with long packets (LEN blank, two length
// characters and a header check), the three block checks, and the prefixing of data
// (control prefix, 8th-bit prefix, repeat counts). Every length is checked before use.
#include "link/transfer/TransferLine.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace hostlink::transfer::kermit {

constexpr std::uint8_t kMark = 0x01;
constexpr std::size_t kMaxShortLength = 94;
// Data and check of a long packet: two length characters give at most 95 * 95 - 1, but
// some senders count past it and write 95 as DEL, so we take that too.
constexpr std::size_t kMaxLongLength = 95 * 95 + 94;
// The longest packet we ask for, with room for senders that count the check separately.
constexpr int kAskedLongLength = 9000;

constexpr std::uint8_t ToChar(int x) {
  return static_cast<std::uint8_t>(x + 32);
}
constexpr int UnChar(int c) {
  return c - 32;
}
constexpr std::uint8_t Ctl(int c) {
  return static_cast<std::uint8_t>(c ^ 64);
}

// Results of PacketReader::Read besides TransferLine's negative read results.
constexpr int kGood = 0;
constexpr int kBadPacket = 1;

struct Packet {
  int seq = 0;
  char type = 0;
  std::vector<std::uint8_t> data;
};

// What each side asks for in its Send-Init; the agreed set is what both can do.
struct Parameters {
  int maxLength = 80;     // short packets
  int timeoutSeconds = 5; // what the other side should wait for us
  int padCount = 0;
  std::uint8_t padChar = 0;
  std::uint8_t eol = '\r';
  std::uint8_t controlPrefix = '#';
  std::uint8_t eighthBitPrefix = 0; // 0: none
  int blockCheck = 1;
  std::uint8_t repeatPrefix = 0; // 0: none
  bool longPackets = false;
  bool attributes = false;
  int longMaxLength = 500;
  bool streaming = false;
};

// The sender's Send-Init data, with the defaults for fields it leaves out.
struct SenderInit {
  Parameters params;
  std::uint8_t eighthBitField = 'N'; // 'Y', 'N' or the prefix it wants
  std::uint8_t repeatField = ' ';
  int blockCheckField = 1;
};
SenderInit ParseSendInit(const std::vector<std::uint8_t> &data);

// Our answer to a Send-Init, and the parameters both sides then use.
struct Agreement {
  std::vector<std::uint8_t> ackData;
  Parameters agreed; // what the sender's packets will use
};
Agreement Negotiate(const SenderInit &sender, bool allowStreaming);

// The block check of type 1, 2 or 3 over bytes, as printable characters.
std::string BlockCheck(int type, const std::uint8_t *data, std::size_t count);

// A short packet ready to send: padding, MARK, LEN, SEQ, TYPE, data, check, EOL.
std::vector<std::uint8_t> EncodePacket(int seq, char type, const std::uint8_t *data,
                                       std::size_t count, int blockCheck, const Parameters &to);

// Undoes the prefixing of a D packet's data into out; false when the data is malformed.
bool DecodeData(const std::vector<std::uint8_t> &data, const Parameters &p,
                std::vector<std::uint8_t> &out);

// The exact length from an attribute packet ('1' field), or -1.
std::int64_t AttributeLength(const std::vector<std::uint8_t> &data);

class PacketReader {
public:
  explicit PacketReader(TransferLine &line) : line_(line) {}
  // The next packet whose check is good (S and I packets always use check 1).
  int Read(Packet &packet, int blockCheck, int timeoutMs);

private:
  int ReadBody(Packet &packet, int blockCheck);
  TransferLine &line_;
  std::vector<std::uint8_t> raw_;
};

} // namespace hostlink::transfer::kermit
