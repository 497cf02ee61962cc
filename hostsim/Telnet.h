#pragma once
// The server side of a Telnet connection carrying RFC 2217 (COM-PORT-OPTION):
// separates the data from option negotiation and sub-negotiations, and
// escapes outgoing data. Pure byte handling, no I/O. It stays apart from the client's
// decoder (link/Rfc2217Port.cpp) on purpose: the simulator is an independent peer, so a
// fault in one side's reading of the protocol is not hidden by the same fault in the other.

#include <QByteArray>

#include <array>
#include <cstdint>
#include <functional>

namespace hostsim {

namespace telnet {
constexpr std::uint8_t kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251, kSb = 250,
                       kSe = 240;
constexpr std::uint8_t kBinary = 0, kSuppressGoAhead = 3, kComPort = 44;
// COM-PORT-OPTION commands, client to server; the server answers with +100.
constexpr std::uint8_t kSignature = 0, kSetBaudRate = 1, kSetDataSize = 2, kSetParity = 3,
                       kSetStopSize = 4, kSetControl = 5, kNotifyLineState = 6,
                       kNotifyModemState = 7, kFlowSuspend = 8, kFlowResume = 9,
                       kSetLineStateMask = 10, kSetModemStateMask = 11, kPurgeData = 12;
constexpr std::uint8_t kServerOffset = 100;
// Modem state bits.
constexpr std::uint8_t kCarrierDetect = 0x80, kDataSetReady = 0x20, kClearToSend = 0x10,
                       kCarrierDelta = 0x08;
} // namespace telnet

class TelnetServerCodec {
public:
  // Data bytes from the client, already unescaped.
  std::function<void(const QByteArray &)> data;
  // A COM-PORT-OPTION sub-negotiation: command and value bytes.
  std::function<void(std::uint8_t command, const QByteArray &value)> comPort;
  // Bytes to send back (negotiation answers).
  std::function<void(const QByteArray &)> reply;

  // The options the server offers when a client connects.
  QByteArray Greeting();
  void Feed(const QByteArray &bytes);
  static QByteArray EscapeData(const QByteArray &bytes);
  static QByteArray SubNegotiation(std::uint8_t command, const QByteArray &value);

private:
  enum class State { Data, Iac, Option, Sub, SubIac };
  void Negotiate(std::uint8_t verb, std::uint8_t option);

  State state_ = State::Data;
  std::uint8_t verb_ = 0;
  QByteArray sub_;
  std::array<bool, 256> weWill_{};
  std::array<bool, 256> heWill_{};
};

} // namespace hostsim
