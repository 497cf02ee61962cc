#pragma once
// A line to the host: its port, the modem's state, the sequence numbers, the dial
// attempts, the access method in use and the link's copy of the communications settings.
// The application owns one and hands it to the links that talk to the host; any number
// of lines can run side by side in the one thread, or each in a thread of its own; a line
// may read a profile of its own (its port, its files).

#include "link/CommKit.h"
#include "link/LinkProfile.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace LinkStates {
constexpr std::int16_t Offline = 0;
constexpr std::int16_t Disconnecting = 1;
constexpr std::int16_t InitializingModem = 2;
constexpr std::int16_t Dialing = 3;
constexpr std::int16_t Online = 4;
constexpr std::int16_t ProcessingResponses = 7;
// Passed with the progress texts of a file transfer only; never stored.
constexpr std::int16_t Transferring = 8;
} // namespace LinkStates

// The link's copy of the user's communications file, each value cut to its width.
struct LinkCommSettings {
  QByteArray primaryPhone;   // 39
  QByteArray secondaryPhone; // 39
  QByteArray accessMethod;   // 1: P, S or L
  QByteArray hostName;       // 39
  QByteArray portIndex;      // 4: 0 is COM1
  QByteArray modemInit;      // 23, without its CR
  QByteArray speed;          // 9: bits per second
  QByteArray transferMethod; // 10: 0 Kermit, 1 XMODEM, 2 XMODEM-1K, 3 YMODEM, 4 ZMODEM

  void Clear() { *this = LinkCommSettings(); }
};

struct LinkStateRecord {
  std::int16_t state = LinkStates::Offline; // on line when 4 or more
  std::uint16_t sendSeq = 0;
  std::uint16_t recvSeq = 0;
  std::array<char, 16> userId16{};
  std::array<char, 8> userIdCheck{};
  std::uint16_t dialAttempts = 0;
  char activeAccessMethod = 'S';
  LinkCommSettings settings;
  // Requests sent again after their answer did not come in time: the host may still answer
  // each of them. While it owes answers, a copy of the answer already taken (its sequence
  // number again) or an answer of another message type is read and discarded. Both are
  // cleared when a connection is made.
  std::uint16_t lateAnswers = 0;
  bool answered = false;                 // an answer was taken on this connection
  std::uint16_t lastAnswerSeq = 0;       // its sequence number
  std::uint16_t lastAnsweredSendSeq = 0; // the sequence number of the request it answered
  std::uint16_t lastAnswerCheck = 0;     // its header check value
};

namespace hostlink {

class Line {
public:
  Line() = default;
  ~Line();
  Line(const Line &) = delete;
  Line &operator=(const Line &) = delete;

  LinkStateRecord record;

  // The open port, or null.
  CommPort *Port() const { return port_.get(); }
  // Makes port this line's, closing and dropping the one before.
  void SetPort(std::unique_ptr<CommPort> port);
  void ClosePort();
  // The record at its start values and the port dropped.
  void Reset();
  // The state, with any on-line value written back and returned as 4.
  int ModemState();
  // True when the line is not up: off line, no port, a failed port or no carrier.
  bool Lost() const;
  // True when the port's device went away (its status turned to a failure).
  bool PortGone() const;

  // The profile the links on this line read: the one set here, else the installed one.
  const LinkProfile &Profile() const { return profile_ ? *profile_ : CurrentLinkProfile(); }
  // Not owned; null goes back to the installed profile.
  void SetProfile(const LinkProfile *profile) { profile_ = profile; }

private:
  std::unique_ptr<CommPort> port_;
  const LinkProfile *profile_ = nullptr;
};

// The application's line: the one installed by SetApplicationLine, else one that lives as
// long as the program (programs and tests that install none).
Line &ApplicationLine();
// Installs the line the application owns; null goes back to the program's own.
void SetApplicationLine(Line *line);

} // namespace hostlink

// Shorthands for the application's line.
inline LinkStateRecord &ApplicationLinkState() {
  return hostlink::ApplicationLine().record;
}
hostlink::CommPort *LinkPort();
void SetLinkPort(std::unique_ptr<hostlink::CommPort> port);
void CloseLinkPort();

// Opens a port for a system-profile entry ("/dev/ttyUSB0" or "rfc2217://host:port").
// Always returns a port; its Status() is negative when opening failed.
using PortOpener =
    std::function<std::unique_ptr<hostlink::CommPort>(const QString &target, long speed)>;
// Replaces the opener (tests install scripted ports); an empty one restores the kit's.
// Returns the previous opener.
PortOpener SetPortOpener(PortOpener opener);
std::unique_ptr<hostlink::CommPort> OpenLinkPort(const QString &target, long speed);

// Resets the application line's record to its start values and drops its port (tests).
void ResetLinkState();
