// An RFC 2217 network serial server: DTR by SET-CONTROL, carrier by NOTIFY-MODEMSTATE.
#include "link/SocketPort.h"

#include <bitset>

namespace hostlink::detail {

namespace {

namespace telnet {
constexpr std::uint8_t IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;
constexpr std::uint8_t BINARY = 0, SGA = 3, COM_PORT = 44;
} // namespace telnet

namespace com {
// Client to server; the server answers with the number plus 100.
constexpr std::uint8_t SET_BAUDRATE = 1, SET_DATASIZE = 2, SET_PARITY = 3, SET_STOPSIZE = 4,
                       SET_CONTROL = 5, NOTIFY_MODEMSTATE = 7, SET_MODEMSTATE_MASK = 11;
constexpr std::uint8_t kServerOffset = 100;
constexpr std::uint8_t CONTROL_NO_FLOW = 1, CONTROL_HARDWARE_FLOW = 3, CONTROL_DTR_ON = 8,
                       CONTROL_DTR_OFF = 9, CONTROL_RTS_ON = 11, CONTROL_RTS_OFF = 12;
constexpr std::uint8_t PARITY_NONE = 1, STOP_ONE = 1;
constexpr std::uint8_t MODEM_CARRIER = 0x80, MODEM_CARRIER_DELTA = 0x08;
} // namespace com

class Rfc2217Port : public SocketPort {
public:
  Rfc2217Port(const QString &target, const QString &host, quint16 port, long speed,
              const PortSettings &settings)
      : SocketPort(target, settings) {
    if (!Connect(host, port))
      return;
    using namespace telnet;
    const std::uint8_t hello[] = {IAC,    WILL, COM_PORT, IAC, WILL, BINARY, IAC, DO,
                                  BINARY, IAC,  WILL,     SGA, IAC,  DO,     SGA};
    Send(QByteArray(reinterpret_cast<const char *>(hello), sizeof hello));
    if (speed > 0)
      SendBaud(speed);
    Command(com::SET_DATASIZE, 8);
    Command(com::SET_PARITY, com::PARITY_NONE);
    Command(com::SET_STOPSIZE, com::STOP_ONE);
    Command(com::SET_CONTROL,
            settings.hardwareFlow ? com::CONTROL_HARDWARE_FLOW : com::CONTROL_NO_FLOW);
    Command(com::SET_MODEMSTATE_MASK, com::MODEM_CARRIER | com::MODEM_CARRIER_DELTA);
    Command(com::SET_CONTROL, com::CONTROL_DTR_ON);
    Command(com::SET_CONTROL, com::CONTROL_RTS_ON);
    if (WaitWritten(socket_, 4000) != 0) {
      Fail("the network serial server does not take data");
      return;
    }
    // The speed is in effect once the server confirms it; a server that never answers
    // is still used.
    if (speed > 0)
      WaitForAnswer(com::SET_BAUDRATE, 2000);
  }
  ~Rfc2217Port() override { Close(); }

  int SetSpeed(long bitsPerSecond) override {
    if (!Connected())
      return kFailed;
    SendBaud(bitsPerSecond);
    return WaitWritten(socket_, 4000);
  }
  void SetDtr(bool on) override {
    if (!Connected())
      return;
    Command(com::SET_CONTROL, on ? com::CONTROL_DTR_ON : com::CONTROL_DTR_OFF);
    WaitWritten(socket_, 500);
  }

private:
  QByteArray Encode(const std::uint8_t *data, std::size_t count) const override {
    QByteArray out;
    out.reserve(static_cast<qsizetype>(count) + 8);
    for (std::size_t i = 0; i < count; ++i) {
      out.append(static_cast<char>(data[i]));
      if (data[i] == telnet::IAC)
        out.append(static_cast<char>(telnet::IAC));
    }
    return out;
  }
  bool LineCarrier() const override { return carrier_; }
  void BeforeClose() override {
    Command(com::SET_CONTROL, com::CONTROL_DTR_OFF);
    Command(com::SET_CONTROL, com::CONTROL_RTS_OFF);
  }

  void Send(const QByteArray &bytes) { socket_.write(bytes); }

  // One COM-PORT-OPTION sub-negotiation; 0xFF in its data is doubled.
  void Command(std::uint8_t command, const QByteArray &data) {
    using namespace telnet;
    QByteArray out;
    out.append(static_cast<char>(IAC)).append(static_cast<char>(SB));
    out.append(static_cast<char>(COM_PORT)).append(static_cast<char>(command));
    for (const char c : data) {
      out.append(c);
      if (static_cast<std::uint8_t>(c) == IAC)
        out.append(c);
    }
    out.append(static_cast<char>(IAC)).append(static_cast<char>(SE));
    Send(out);
  }
  void Command(std::uint8_t command, int value) {
    Command(command, QByteArray(1, static_cast<char>(value)));
  }

  void SendBaud(long speed) {
    const auto value = static_cast<std::uint32_t>(speed);
    QByteArray data;
    for (int shift = 24; shift >= 0; shift -= 8)
      data.append(static_cast<char>((value >> shift) & 0xFF));
    Command(com::SET_BAUDRATE, data);
  }

  void WaitForAnswer(std::uint8_t command, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    answered_.reset(command);
    while (Connected()) {
      Pull();
      if (answered_.test(command))
        break;
      const qint64 left = deadline.remainingTime();
      if (left <= 0 || !socket_.waitForReadyRead(static_cast<int>(left)))
        break;
    }
  }

  void Decode(std::uint8_t b) override {
    using namespace telnet;
    switch (state_) {
    case State::Data:
      if (b == IAC)
        state_ = State::Iac;
      else
        input_.push_back(b);
      break;
    case State::Iac:
      if (b == IAC) {
        input_.push_back(b);
        state_ = State::Data;
      } else if (b == WILL || b == WONT || b == DO || b == DONT) {
        verb_ = b;
        state_ = State::Option;
      } else if (b == SB) {
        sub_.clear();
        state_ = State::Sub;
      } else {
        state_ = State::Data; // NOP, GA and the like
      }
      break;
    case State::Option:
      Negotiate(verb_, b);
      state_ = State::Data;
      break;
    case State::Sub:
      if (b == IAC)
        state_ = State::SubIac;
      else if (sub_.size() < 64)
        sub_.push_back(b);
      break;
    case State::SubIac:
      if (b == SE) {
        SubNegotiation();
        state_ = State::Data;
      } else {
        if (sub_.size() < 64)
          sub_.push_back(b); // a doubled IAC, or a stray byte
        state_ = State::Sub;
      }
      break;
    }
  }

  void Negotiate(std::uint8_t verb, std::uint8_t option) {
    using namespace telnet;
    const bool ours = option == BINARY || option == SGA || option == COM_PORT;
    // Options we asked for are agreed already; everything else stays off on both sides.
    if (ours)
      return;
    // An option stays off, so it is refused once per request: a request repeated before the
    // server took note of the refusal (its own DONT or WONT) gets no second answer, and
    // answers never pile up behind a server that does not read them.
    if (verb == DONT) {
      refusedDo_.reset(option);
      return;
    }
    if (verb == WONT) {
      refusedWill_.reset(option);
      return;
    }
    std::bitset<256> &refused = verb == DO ? refusedDo_ : refusedWill_;
    if (refused.test(option) || socket_.bytesToWrite() > kNegotiationBacklog)
      return;
    refused.set(option);
    const std::uint8_t reply[] = {IAC, verb == DO ? WONT : DONT, option};
    Send(QByteArray(reinterpret_cast<const char *>(reply), 3));
  }

  void SubNegotiation() {
    if (sub_.size() < 2 || sub_[0] != telnet::COM_PORT)
      return;
    const std::uint8_t command = sub_[1];
    if (command > com::kServerOffset)
      answered_.set(command - com::kServerOffset);
    if (command == com::NOTIFY_MODEMSTATE + com::kServerOffset && sub_.size() >= 3)
      carrier_ = (sub_[2] & com::MODEM_CARRIER) != 0;
  }

  enum class State { Data, Iac, Option, Sub, SubIac };

  State state_ = State::Data;
  std::uint8_t verb_ = 0;
  std::vector<std::uint8_t> sub_;
  std::bitset<128> answered_;    // commands the server has confirmed
  std::bitset<256> refusedDo_;   // options the server asked us to use, refused
  std::bitset<256> refusedWill_; // options the server offered, refused
  // Until the server says otherwise the line counts as up, as a device without modem
  // lines does.
  bool carrier_ = true;
};

} // namespace

std::unique_ptr<CommPort> MakeRfc2217Port(const QString &target, const QString &host, quint16 port,
                                          long speed, const PortSettings &settings) {
  return std::make_unique<Rfc2217Port>(target, host, port, speed, settings);
}

} // namespace hostlink::detail
