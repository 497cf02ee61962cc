/*
 * Runs the port and the modem's text dialogue from reset to hang-up, as the base of the frame
 * layer. OpenPort loads the settings, opens the port and resets the modem; HangUp takes the line
 * down and closes the port. WaitFor, WaitForOneOf and ReceiveBytes draw on NextChar, which repeats
 * a turn, a line test, a read and an idle pause; ReadModemLine has a similar loop of its own.
 * Port, link state and settings live in line_, which outlasts a single call, while cancel_ ends a
 * wait early.
 */
#include "link/CharChannel.h"

#include "link/IdleHangUp.h"
#include "link/KitPorts.h"
#include "link/Line.h"
#include "link/LinkDetail.h"
#include "link/LinkProfile.h"
#include "link/PortProbe.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/EventPump.h"
#include "platform/MessageBox.h"
#include "platform/TextFile.h"

#include <cctype>
#include <cstring>

namespace hostlink {

namespace {

constexpr int kIdleWaitMs = 5; // one idle turn blocks this long on port input

// The waits pass c already cut to seven bits, which keeps it in the range the ctype calls accept.
// Pattern bytes 1 to 5 are classes, so those control characters cannot be matched literally.
bool PatternMatches(char pattern, int c) {
  switch (pattern) {
  case 1:
    return std::isalpha(c) != 0;
  case 2:
    return std::isdigit(c) != 0;
  case 3:
    return std::isxdigit(c) != 0;
  case 4:
    return std::isalnum(c) != 0;
  case 5:
    return true;
  default:
    return static_cast<unsigned char>(pattern) == c;
  }
}

// Advances a pattern position by one received character; true when the pattern is complete.
// A mismatch restarts the pattern without comparing that character again.
bool AdvancePattern(const char *pattern, std::size_t length, std::size_t &position, int c) {
  if (PatternMatches(pattern[position], c)) {
    // On completion position equals length, one past the last pattern byte, so a finished pattern
    // must not be advanced again. Both wait loops return at that point.
    if (++position == length)
      return true;
  } else {
    position = 0;
  }
  return false;
}

QByteArray CutTo(const QByteArray &text, int width) {
  return text.left(width);
}

QByteArray PrintableForTrace(const char *text) {
  return QByteArray(text ? text : "");
}

} // namespace

bool CharChannel::ShowLinkError(int code, QObject *parent) {
  if (code <= 0)
    return true;
  // The message comes before the hang-up, whose DTR pauses alone last 9 seconds on an open port.
  ShowErrorBox(code, ErrorText(code), parent);
  if (KeepsLink(code))
    return true;
  HangUp();
  return false;
}

int CharChannel::WaitTurn(qint64 deadlineSeconds) {
  ReportStatus(line_.record.state, QString());
  if (cancel_ == 1)
    return LinkCode::Cancelled;
  PumpOneMessage();
  // The test is "greater than" on whole seconds, so a wait is never cut short: a 5 second wait
  // begun at second 100 has deadline 105 and ends when the clock reads 106.
  if (platform::Seconds() > deadlineSeconds)
    return LinkCode::Timeout;
  return 0;
}

void CharChannel::IdleForInput() {
  if (CommPort *port = line_.Port()) {
    port->WaitForInput(kIdleWaitMs);
  } else {
    detail::EventsLetThrough waiting;
    platform::WaitForEvents(kIdleWaitMs);
  }
}

int CharChannel::NextChar(qint64 deadlineSeconds, int *c) {
  for (;;) {
    if (const int r = WaitTurn(deadlineSeconds))
      return r;
    // A dropped line is noticed on every turn, not only when a character comes; a device
    // that went away ends any wait.
    if ((line_.record.state >= LinkStates::Online && LineLost()) || PortGone())
      return LinkCode::LineDisconnected;
    *c = ReadChar();
    if (*c >= 0)
      return 0;
    IdleForInput();
  }
}

// ---------------------------------------------------------------- port and modem

int CharChannel::ReadSettings() {
  // Lines map to fields by position, each cut to its width: a third line "12" leaves accessMethod
  // "1". Missing trailing lines leave their fields as they were, which after OpenPort's Clear
  // means empty, but the first two lines are required.
  const QString path = line_.Profile().CommSettingsPath();
  const auto lines =
      path.isEmpty() ? std::nullopt : platform::ReadTextLines(path, static_cast<qsizetype>(8));
  if (!lines)
    return LinkCode::ProfileCorrupt;
  LinkCommSettings &s = line_.record.settings;
  QByteArray *fields[8] = {&s.primaryPhone, &s.secondaryPhone, &s.accessMethod, &s.hostName,
                           &s.portIndex,    &s.modemInit,      &s.speed,        &s.transferMethod};
  constexpr int widths[8] = {39, 39, 1, 39, 4, 23, 9, 10};
  int read = 0;
  for (const QByteArray &line : *lines) {
    // A blank line fails the whole read, though the fields before it are already stored.
    if (line.isEmpty())
      return LinkCode::ProfileCorrupt;
    *fields[read] = CutTo(line.left(79), widths[read]);
    ++read;
  }
  // A port number set in the profile overrides the file. The stored index counts from zero, so
  // port 3 is kept as "2" and OpenPort adds the one back.
  if (const int port = line_.Profile().PortNumber(); port > 0)
    s.portIndex = QByteArray::number(port - 1);
  return read < 2 ? LinkCode::ProfileCorrupt : LinkCode::Success;
}

int CharChannel::OpenPort() {
  // A cancel left over from an earlier operation would otherwise end the first wait at once.
  cancel_ = 0;
  if (line_.record.state >= LinkStates::Online)
    return LinkCode::Success;
  line_.record.state = LinkStates::InitializingModem;
  ReportStatus(line_.record.state, QStringLiteral("Initializing Modem"));

  // The old port is released before the new one is opened, since both may be the same device.
  line_.ClosePort();
  line_.record.settings.Clear();

  if (ReadSettings() != LinkCode::Success)
    return LinkCode::ProfileCorrupt;

  // FrameChannel::BuildHeader copies both values into the request headers, so they must be set
  // before a request is built.
  const QByteArray userId = line_.Profile().UserId().toLatin1();
  line_.record.userId16 = frame::PadUserId16(userId.toStdString());
  line_.record.userIdCheck = frame::UserIdCheck(userId.toStdString());

  ReportStatus(line_.record.state, QStringLiteral("Opening The Com Port..."));
  const long portIndex = detail::LeadingNumber(line_.record.settings.portIndex);
  // An index outside 0 to 999 leaves target empty and ends in the same error as a port that is not
  // found.
  const QString target = portIndex >= 0 && portIndex < 1000
                             ? hostlink::LookUpPortTarget(static_cast<int>(portIndex) + 1)
                             : QString();
  if (target.isEmpty()) {
    SetErrorDetail(
        LinkCode::PortNotInstalled,
        QString::fromStdString(hostlink::PortNotInstalledHint(static_cast<int>(portIndex) + 1)));
    return LinkCode::PortNotInstalled;
  }

  std::unique_ptr<CommPort> port =
      OpenLinkPort(target, detail::LeadingNumber(line_.record.settings.speed));
  // A failed open can come back as null or as a port with a negative status; only the latter can
  // name its reason. Either way line_ never gets the failed port.
  if (!port || port->Status() < 0) {
    std::string reason = port ? port->ErrorText() : std::string();
    if (reason.empty())
      reason = target.toStdString() + ": cannot open";
    SetHostErrorText("Error opening com port: " + QByteArray::fromStdString(reason) + "\n");
    return LinkCode::HostError;
  }
  line_.SetPort(std::move(port));

  // The reset starts with 8.5 s of silence on the line: say so first.
  ReportStatus(line_.record.state, QStringLiteral("Resetting..."));
  platform::WaitCursor cursor;
  line_.Port()->SetDtr(false);
  // Delay does not look at cancel_, so a cancel during the reset is noticed only in the wait after
  // ATZ.
  Delay(8000);
  line_.Port()->SetDtr(true);
  Delay(500);

  // The long limit applies to both tries, so a silent modem takes over four minutes to be
  // reported.
  int r = WaitFor("ATZ\r", "OK", 125);
  if (r != LinkCode::Success && r != LinkCode::Cancelled)
    r = WaitFor("ATZ\r", "OK", 125);
  // Nothing on the port answers: dialling and asking again cannot help.
  if (r != LinkCode::Success && r != LinkCode::Cancelled) {
    Trace("\r\nInit Complete");
    SetErrorDetail(
        LinkCode::NoModemResponse,
        hostlink::NoModemAnswerText(QStringLiteral("COM%1 (%2)").arg(portIndex + 1).arg(target)));
    return LinkCode::NoModemResponse;
  }

  if (r != LinkCode::Cancelled) {
    ReportStatus(line_.record.state, QStringLiteral("Initializing..."));
    const QByteArray init = line_.record.settings.modemInit + "\r";
    Delay(500);
    r = WaitFor(init.constData(), "OK", 5);
    // A modem that refuses the init string still dials with its defaults.
    if (r != LinkCode::Success && r != LinkCode::Cancelled)
      static_cast<void>(WaitFor(init.constData(), "OK", 5));
    Delay(1000);
  }
  Trace("\r\nInit Complete");
  return r == LinkCode::Cancelled ? LinkCode::Cancelled : LinkCode::Success;
}

bool CharChannel::SendText(const QByteArray &bytes) {
  feed_.Sent(bytes);
  return WriteToPort(bytes);
}

bool CharChannel::WriteToPort(const QByteArray &bytes) {
  // Only the trace gets the masked copy; the port is sent the bytes unchanged.
  if (TraceWanted())
    Trace("\r\nWRITE-S [" + hostlink::MaskSecret(bytes, secret_) + "]");
  CommPort *port = line_.Port();
  if (!port)
    return false;
  return port->WriteBlock(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                          static_cast<std::size_t>(bytes.size()), 4000) == 0;
}

void CharChannel::SendChar(char c) {
  const int code = static_cast<unsigned char>(c);
  Trace("\r\nWRITE-C [" + QByteArray(1, c) + "] [" + QByteArray::number(code) + "]");
  if (hostlink::LineWatched())
    feed_.Sent(QByteArray(1, c));
  if (CommPort *port = line_.Port())
    port->WriteChar(static_cast<std::uint8_t>(code), 500);
}

int CharChannel::ReadChar() {
  CommPort *port = line_.Port();
  if (!port)
    return -1;
  const int c = port->ReadChar();
  if (c < 0 || c > 255)
    return -1;
  TraceRead(c);
  // During ReceiveBytes the line monitor is skipped here, because the frame layer reports those
  // bytes itself.
  if (!framedRead_)
    feed_.Received(static_cast<char>(c));
  return c;
}

bool CharChannel::LineLost() const {
  return line_.Lost();
}

bool CharChannel::PortGone() const {
  return line_.PortGone();
}

int CharChannel::SendFailure() const {
  // Cancel is tested first, so a user's cancel is not reported as a line fault when the port is
  // gone as well.
  if (cancel_ == 1)
    return LinkCode::Cancelled;
  return PortGone() ? LinkCode::LineDisconnected : LinkCode::TransmissionError;
}

void CharChannel::Delay(int ms) {
  detail::EventsLetThrough waiting;
  platform::Delay(ms);
}

int CharChannel::WaitFor(const char *send, const char *expected, int seconds) {
  // The text goes out before the first cancel test, so a command is written even when cancel_ is
  // already set.
  if (send && *send && !SendText(QByteArray(send)))
    return SendFailure();
  if (!expected)
    return 0;
  const qint64 deadline = platform::Seconds() + seconds;
  const std::size_t length = std::strlen(expected);
  if (length == 0)
    return 1;
  std::size_t position = 0;
  for (;;) {
    int c = 0;
    if (const int r = NextChar(deadline, &c)) {
      if (r == LinkCode::Timeout) {
        Trace("\r\nTimeOut Waiting For [" + PrintableForTrace(expected) + "]");
        feed_.Note(QStringLiteral("Time-out waiting for ") + hostlink::PrintableLine(expected));
      }
      return r;
    }
    // Only the low seven bits are compared, so a set parity bit does no harm: 0xCF counts as 0x4F,
    // the letter O.
    if (AdvancePattern(expected, length, position, c & 0x7F)) {
      Trace("\r\nFound [" + PrintableForTrace(expected) + "]");
      return 0;
    }
  }
}

int CharChannel::WaitForEither(const char *send, const char *first, const char *second,
                               int seconds) {
  return WaitForOneOf(send, first, second, nullptr, seconds);
}

// Matches come back as negative numbers so that they cannot be confused with the positive link
// codes for cancel, time-out or a lost line.
int CharChannel::WaitForOneOf(const char *send, const char *first, const char *second,
                              const char *third, int seconds) {
  if (send && *send && !SendText(QByteArray(send)))
    return SendFailure();
  if (!first || !second)
    return 0;
  const qint64 deadline = platform::Seconds() + seconds;
  const std::size_t firstLength = std::strlen(first);
  const std::size_t secondLength = std::strlen(second);
  if (firstLength == 0)
    return -1;
  if (secondLength == 0)
    return -2;
  const std::size_t thirdLength = third ? std::strlen(third) : 0;
  std::size_t firstPosition = 0;
  std::size_t secondPosition = 0;
  std::size_t thirdPosition = 0;
  for (;;) {
    int c = 0;
    if (const int r = NextChar(deadline, &c)) {
      if (r == LinkCode::Timeout) {
        Trace("\r\nTimeOut Waiting For [" + PrintableForTrace(first) + "][" +
              PrintableForTrace(second) + "]");
        feed_.Note(QStringLiteral("Time-out waiting for %1 or %2")
                       .arg(hostlink::PrintableLine(first), hostlink::PrintableLine(second)));
      }
      return r;
    }
    // Both patterns are advanced before either result is tested, so each sees every character. If
    // both complete on the same one, the first wins.
    const bool firstDone = AdvancePattern(first, firstLength, firstPosition, c & 0x7F);
    const bool secondDone = AdvancePattern(second, secondLength, secondPosition, c & 0x7F);
    if (firstDone) {
      Trace("\r\nFound [" + PrintableForTrace(first) + "]");
      return -1;
    }
    if (secondDone) {
      Trace("\r\nFound [" + PrintableForTrace(second) + "]");
      return -2;
    }
    // A null or empty third text has length 0 and is never compared, which is how WaitForEither
    // shares this loop.
    if (thirdLength > 0 && AdvancePattern(third, thirdLength, thirdPosition, c & 0x7F)) {
      Trace("\r\nFound [" + PrintableForTrace(third) + "]");
      return -3;
    }
  }
}

int CharChannel::ReadModemLine(QByteArray &line, int seconds) {
  constexpr int kMaxLine = 79;
  line.clear();
  const qint64 deadline = platform::Seconds() + seconds;
  for (;;) {
    if (const int r = WaitTurn(deadline))
      return r;
    // Unlike NextChar, this loop does not test for a lost carrier; only a port that is gone ends
    // the wait.
    if (PortGone())
      return LinkCode::LineDisconnected;
    const int c = ReadChar();
    if (c < 0) {
      IdleForInput();
      continue;
    }
    const char ch = static_cast<char>(c & 0x7F);
    // The closing CR always finds room: callers cut the line at it.
    if (ch == '\r') {
      line.append(ch);
      return 1;
    }
    // Stops at 78 characters to leave room for the CR. The rest of a longer line is still read but
    // dropped, so the next call starts on a new line.
    if (line.size() < kMaxLine - 1)
      line.append(ch);
  }
}

// Spaces and punctuation vanish from the line, so word must be upper-case letters and digits only:
// "NO CARRIER" becomes "NOCARRIER", where "CARRIER" is found at 2.
int CharChannel::LineContains(const QByteArray &line, const char *word) {
  constexpr int kMaxClean = 39;
  QByteArray clean;
  for (const char ch : line) {
    if (clean.size() >= kMaxClean)
      break;
    const int c = static_cast<unsigned char>(ch);
    if (std::isalnum(c))
      clean.append(static_cast<char>(std::toupper(c)));
  }
  const std::size_t wordLength = std::strlen(word);
  for (qsizetype i = 0; i < clean.size(); ++i)
    if (std::strncmp(clean.constData() + i, word, wordLength) == 0)
      return static_cast<int>(i);
  return -1;
}

int CharChannel::ReceiveBytes(std::uint8_t *destination, int count, int seconds, int *received) {
  int got = 0;
  if (received)
    *received = 0;
  // Frame bytes: the line monitor shows them as frames, not as modem lines.
  const bool framedBefore = framedRead_;
  framedRead_ = true;
  // Puts the flag back on every return path, including a time-out or a lost line halfway through.
  struct Restore {
    bool &flag;
    bool value;
    ~Restore() { flag = value; }
  } restore{framedRead_, framedBefore};
  // One deadline covers all count bytes; it does not start again with each byte.
  const qint64 deadline = platform::Seconds() + seconds;
  while (got < count) {
    int c = 0;
    if (const int r = NextChar(deadline, &c))
      return r;
    destination[got++] = static_cast<std::uint8_t>(c);
    // Updated per byte so that a caller can use a partial read after a failure, as ReadErrorText
    // does.
    if (received)
      *received = got;
  }
  return 0;
}

void CharChannel::HangUp() {
  // A cancel is often what leads here; left set, it would end the waits for the modem's answers
  // below.
  cancel_ = 0;
  feed_.Note(QStringLiteral("Hang up"));
  // A device or connection that is gone has no modem left to hang up.
  if (CommPort *gone = line_.Port(); gone && !gone->IsOpen())
    line_.ClosePort();
  if (CommPort *port = line_.Port()) {
    line_.record.state = LinkStates::Disconnecting;
    ReportStatus(LinkStates::Disconnecting, QStringLiteral("Disconnecting..."));
    platform::WaitCursor cursor;
    port->SetDtr(false);
    Delay(8000);
    port->SetDtr(true);
    Delay(1000);
    // Whatever is still waiting (an unread reply) must not answer for the modem.
    port->DrainInput();
    // Carrier still up means that dropping DTR did not end the call. The "+++" escape, tried up to
    // four times, returns the modem to command mode so that it will take ATH.
    if (port->Carrier()) {
      for (int pass = 0; pass < 4; ++pass) {
        for (int i = 0; i < 3; ++i) {
          SendChar('+');
          Delay(500);
        }
        if (WaitFor(nullptr, "OK", 5) == 0 || cancel_ == 1)
          break;
      }
    }
    ReportStatus(line_.record.state, QStringLiteral("Hanging Up..."));
    // The hang-up goes on whatever the modem answers: the port is closed at its end.
    if (WaitFor("ATH\r", "OK", 5) != 0)
      static_cast<void>(WaitFor("ATH\r", "OK", 5));
    ReportStatus(line_.record.state, QStringLiteral("Resetting..."));
    if (WaitFor("ATZ\r", "OK", 5) != 0)
      static_cast<void>(WaitFor("ATZ\r", "OK", 5));
    line_.ClosePort();
  }
  line_.record.state = LinkStates::Offline;
  feed_.Note(QStringLiteral("Off line"));
  ReportStatus(LinkStates::Offline, QStringLiteral("Modem Off-Line"));
  // A cancel raised during the hang-up must not carry over into the next operation.
  cancel_ = 0;
}

bool CharChannel::HangUpIfOnline() {
  // Waits let window events through, so this command can arrive in the middle of an operation;
  // Busy keeps the port from being closed under it.
  if (Busy() || line_.record.state < LinkStates::Online)
    return false;
  HangUp();
  return true;
}

// Works on the line alone, with no link object: it reports no status, tests no cancel, reads no
// modem answers, and leaves the port open and the state as it was.
void CharChannel::ExitHangUp(Line &line) {
  CommPort *port = line.Port();
  // On line means 4 or more: a reply read from a file leaves 7.
  if (line.record.state < LinkStates::Online || !port || !port->IsOpen())
    return;
  platform::WaitCursor cursor;
  hostlink::LineFeed().Note(QStringLiteral("Hang up at exit"));
  port->SetDtr(false);
  Delay(8000);
  port->SetDtr(true);
  // A modem's NO CARRIER in what waits there tells a line without a carrier wire that the
  // modem hung up on DTR.
  port->DrainInput();
  if (port->Carrier()) {
    // Five rounds of "+++" with pauses of 500, 400, 300, 200 and 100 ms after each character; no
    // answer is read to end them sooner.
    for (int pause = 500; pause >= 100; pause -= 100) {
      for (int i = 0; i < 3; ++i) {
        port->WriteChar('+', 500);
        Delay(pause);
      }
      Delay(500);
    }
  }
  if (port->Carrier()) {
    // Ending -1 adds CR LF here, while the ATZ below carries its own CR and passes 0 for none.
    port->WriteText("ATH", -1);
    Delay(500);
  }
  Delay(250);
  port->WriteText("ATZ\r", 0);
}

} // namespace hostlink
