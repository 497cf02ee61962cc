/*
 * Splits a client's byte stream into plain data, option negotiation and COM-PORT sub-negotiations,
 * and builds the escaped bytes for the other direction. Feed runs a state machine over the input
 * and hands results out through the data, comPort and reply callbacks. Its state lives in the
 * codec, so a command may be split between two calls. Greeting should go out first, because it
 * records the options already offered and so keeps Negotiate from answering them again.
 */
#include "hostsim/Telnet.h"

namespace hostsim {

using namespace telnet;

namespace {

// COM-PORT is missing here but allowed in HeMay: the client may announce it, while a client asking
// the server to perform it gets WONT.
bool WeSupport(std::uint8_t option) {
  return option == kBinary || option == kSuppressGoAhead;
}
bool HeMay(std::uint8_t option) {
  return option == kBinary || option == kSuppressGoAhead || option == kComPort;
}

QByteArray Verb(std::uint8_t verb, std::uint8_t option) {
  QByteArray out;
  out.append(static_cast<char>(kIac));
  out.append(static_cast<char>(verb));
  out.append(static_cast<char>(option));
  return out;
}

} // namespace

QByteArray TelnetServerCodec::Greeting() {
  // Marked as on before the client agrees, so its confirming DO changes nothing and draws no
  // answer.
  weWill_[kBinary] = weWill_[kSuppressGoAhead] = true;
  return Verb(kWill, kBinary) + Verb(kDo, kBinary) + Verb(kWill, kSuppressGoAhead) +
         Verb(kDo, kSuppressGoAhead) + Verb(kDo, kComPort);
}

// Doubles each 0xFF so the receiver doesn't take it for a command: 01 FF 02 becomes 01 FF FF 02.
QByteArray TelnetServerCodec::EscapeData(const QByteArray &bytes) {
  if (!bytes.contains(static_cast<char>(kIac)))
    return bytes;
  QByteArray out;
  out.reserve(bytes.size() + 8);
  for (char c : bytes) {
    out.append(c);
    if (static_cast<std::uint8_t>(c) == kIac)
      out.append(c);
  }
  return out;
}

// Frames a value for the client; only the value is escaped. Command 101 with value 00 00 09 60
// gives FF FA 2C 65 00 00 09 60 FF F0.
QByteArray TelnetServerCodec::SubNegotiation(std::uint8_t command, const QByteArray &value) {
  QByteArray out;
  out.append(static_cast<char>(kIac));
  out.append(static_cast<char>(kSb));
  out.append(static_cast<char>(kComPort));
  out.append(static_cast<char>(command));
  out.append(EscapeData(value));
  out.append(static_cast<char>(kIac));
  out.append(static_cast<char>(kSe));
  return out;
}

// Accepted options are answered only when their state changes, which keeps two ends from
// confirming each other forever. Unsupported ones are refused each time they are asked for.
void TelnetServerCodec::Negotiate(std::uint8_t verb, std::uint8_t option) {
  QByteArray answer;
  switch (verb) {
  case kDo:
    if (WeSupport(option) && !weWill_[option]) {
      weWill_[option] = true;
      answer = Verb(kWill, option);
    } else if (!WeSupport(option)) {
      answer = Verb(kWont, option);
    }
    break;
  case kDont:
    if (weWill_[option]) {
      weWill_[option] = false;
      answer = Verb(kWont, option);
    }
    break;
  case kWill:
    if (HeMay(option) && !heWill_[option]) {
      heWill_[option] = true;
      // The greeting already asked for these; only answer options not asked.
      if (option != kBinary && option != kSuppressGoAhead && option != kComPort)
        answer = Verb(kDo, option);
    } else if (!HeMay(option)) {
      answer = Verb(kDont, option);
    }
    break;
  case kWont:
    heWill_[option] = false;
    break;
  default:
    break;
  }
  if (!answer.isEmpty() && reply)
    reply(answer);
}

void TelnetServerCodec::Feed(const QByteArray &bytes) {
  QByteArray plain;
  plain.reserve(bytes.size());
  auto flush = [&] {
    if (!plain.isEmpty() && data)
      data(plain);
    plain.clear();
  };
  for (char ch : bytes) {
    const auto c = static_cast<std::uint8_t>(ch);
    switch (state_) {
    case State::Data:
      if (c == kIac)
        state_ = State::Iac;
      else
        plain.append(ch);
      break;
    case State::Iac:
      if (c == kIac) {
        plain.append(ch);
        state_ = State::Data;
      } else if (c == kWill || c == kWont || c == kDo || c == kDont) {
        verb_ = c;
        state_ = State::Option;
      } else if (c == kSb) {
        sub_.clear();
        state_ = State::Sub;
      } else {
        state_ = State::Data; // NOP, AYT and the like carry nothing for us
      }
      break;
    case State::Option:
      // Data that came before the command is delivered first, so the callbacks fire in stream
      // order.
      flush();
      Negotiate(verb_, c);
      state_ = State::Data;
      break;
    case State::Sub:
      // Bytes past 512 are dropped, so an endless sub-negotiation can't grow the buffer, but the
      // scan for its end goes on.
      if (c == kIac)
        state_ = State::SubIac;
      else if (sub_.size() < 512)
        sub_.append(ch);
      break;
    case State::SubIac:
      if (c == kIac) {
        if (sub_.size() < 512)
          sub_.append(ch);
        state_ = State::Sub;
      } else if (c == kSe) {
        flush();
        // Two bytes are the least that can be dispatched, the option and the command; the value
        // after them may be empty.
        if (sub_.size() >= 2 && static_cast<std::uint8_t>(sub_[0]) == kComPort && comPort)
          comPort(static_cast<std::uint8_t>(sub_[1]), sub_.mid(2));
        sub_.clear();
        state_ = State::Data;
      } else {
        sub_.clear(); // a broken sub-negotiation: drop it
        state_ = State::Data;
      }
      break;
    }
  }
  // Hands over the data at the end of this chunk at once; an unfinished command waits in the state
  // for the next call.
  flush();
}

} // namespace hostsim
