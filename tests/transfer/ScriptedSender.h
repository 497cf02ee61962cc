#pragma once
// Hand-built sender traffic for the scripted receiver tests: XMODEM blocks, ZMODEM
// frames and Kermit packets, good or deliberately damaged.
#include <cstdint>
#include <string>
#include <vector>

namespace transfertest {

using Bytes = std::vector<std::uint8_t>;

Bytes XmodemBlock(int number, const Bytes &data, bool crc = true);
// YMODEM block 0: name NUL size (or name NUL alone when size < 0).
Bytes YmodemHeader(const std::string &name, long long size);

// ZMODEM, as a sender writes it: binary headers with CRC-32, ZDLE-escaped sub-packets.
Bytes ZmodemBinaryHeader(int type, std::uint32_t value);
Bytes ZmodemSubpacket(const Bytes &data, char end, bool damage = false);
Bytes ZmodemFileInfo(const std::string &name, long long size);

// A Kermit packet with block check 1, 2 or 3; data is sent as given (already prefixed).
Bytes KermitPacket(int seq, char type, const std::string &data, int blockCheck = 1);

Bytes Concat(std::initializer_list<Bytes> parts);
Bytes FromText(const std::string &text);

} // namespace transfertest
