#pragma once
// Result codes of the host link. Every link operation returns one; it indexes the
// table of messages that ShowLinkError shows. Codes 0, 9 and 10 keep the connection;
// every other code shown ends it.

#include <array>
#include <cstdint>

namespace LinkCode {
constexpr int Success = 0;
constexpr int PortNotInstalled = 6;
constexpr int PortAlreadyOpen = 9;
constexpr int InputQueueEmpty = 10;
constexpr int ProfileCorrupt = 20;
constexpr int TransmissionError = 21;
constexpr int NoDialTone = 25;
constexpr int ModemError = 27;
constexpr int NoModemResponse = 28; // nothing on the port answered the reset
constexpr int Cancelled = 30;
constexpr int HostError = 31; // text set per link object
constexpr int UnableToConnect = 32;
constexpr int Timeout = 33;
constexpr int TransferFailed = 34;
constexpr int HeaderCheckFailed = 35;
constexpr int BodyCheckFailed = 36;
constexpr int FileTransferFailed = 37;
constexpr int NoRfiInformation = 38;
constexpr int BadSequence = 39;
constexpr int LineDisconnected = 40;
constexpr int ReplyFileFailed = 41;
constexpr int Count = 42;

// Internal to dialling: busy, no answer, or no decisive modem line. Never returned
// by DialAndLogOn.
constexpr int DialRetry = 901;
} // namespace LinkCode

// One entry of the message table.
struct LinkErrorEntry {
  std::int32_t keepLink = 0; // nonzero: the error does not end the connection
  std::int32_t reserved = 0;
  char text[81] = {}; // at most 80 characters
};

using LinkErrorTable = std::array<LinkErrorEntry, LinkCode::Count>;

// The table as every link object starts with it (entry 31 empty).
const LinkErrorTable &DefaultLinkErrorText();
