/*
 * Carries requests to a host over a modem line and hands the replies back, from opening the port
 * to hanging up. NSPsend builds the request body and Exchange sends it, opening the port first
 * when the line is down; SendFrame dials and logs on if needed, sends the frame and reads the
 * header of the answer. ReadReply then fetches the body in pieces and has the request sent again
 * when the reply was lost or damaged. LinkState carries the line state and sequence numbers
 * between these steps, and the header in the receive buffer tells how much of a reply is owed, so
 * it must stay there until the reply is read or drained. The waits let window events run, so other
 * code may enter while a call is under way.
 */
#include "link/HostLink.h"

#include "link/IdleHangUp.h"
#include "link/KitPorts.h"
#include "link/PortProbe.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/EventPump.h"
#include "platform/Logging.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/SystemProfile.h"
#include "platform/TextFile.h"
#include "profile/NetworkCredentials.h"
#include "profile/ProfileStore.h"

#include <QFile>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kIdleWaitMs = 5; // one idle turn blocks this long on port input
constexpr std::size_t kBodyCapacity = frame::kBufferSize - frame::kHeaderSize; // body + check
constexpr int kMaxErrorText = 80;
constexpr std::uint16_t kMaxLineBody = frame::kMaxBody;
constexpr int kAttempts = 4; // of a request, NSPsend's and any asked again by ReadReply

// Opens Network Log-on for the error box; one for the program.
CHostLink::NetworkLogOnOpener networkLogOnOpener;

// Last byte count reported by a transfer's progress; one for the program.
long lastProgressCount = 0;

// Link waits under way that let window events through; one count for the program.
int waitsLettingEventsThrough = 0;

// Raises the count for as long as the object lives, so nested waits add up and Busy stays true
// until the outermost one ends. A copy would lower the count without having raised it, which is
// why copying is deleted.
struct EventsLetThrough {
  EventsLetThrough() { ++waitsLettingEventsThrough; }
  ~EventsLetThrough() { --waitsLettingEventsThrough; }
  EventsLetThrough(const EventsLetThrough &) = delete;
  EventsLetThrough &operator=(const EventsLetThrough &) = delete;
};

QString Latin1(const QByteArray &bytes) {
  return QString::fromLatin1(bytes);
}

// C's atoi: leading blanks, a sign, then digits; 0 when there are none.
long LeadingNumber(const QByteArray &text) {
  return std::atol(text.constData());
}

// The bytes 1 to 5 in a pattern stand for classes: a letter, a digit, a hex digit, a letter or
// digit, and any character. Other bytes match themselves. The character must be in the range the C
// character tests accept; callers pass it masked to seven bits.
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
  // The position must be below the length here, so callers turn away empty patterns before they
  // start reading.
  if (PatternMatches(pattern[position], c)) {
    if (++position == length)
      return true;
  } else {
    // With the pattern "OK", the input "xOK" moves the position 0, 1, 2 and completes it, while
    // "OxK" goes 1, 0, 0.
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

CHostLink::CHostLink(QObject *owner) : owner_(owner), errorText_(DefaultLinkErrorText()) {
  // Built from the current user as it is now; empty (nothing opens) for an unsafe ID.
  replyFilePath_ = profile::UserSystemPath(QStringLiteral("tmp\\nspmsg"));
  // The link works the same without a trace file: an empty path or a failed open leaves trace_
  // null, and WriteTrace tests for that.
  if (profile::DebugMode()) {
    const QString path = profile::UserNativePath(QStringLiteral("TRACE.TXT"));
    if (!path.isEmpty()) {
      // A new file, its owner's only from the first byte: an old trace (or a link put in
      // its place) is replaced, never written through.
      QFile::remove(path);
      auto file = std::make_unique<QFile>(path);
      if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered,
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        trace_ = std::move(file);
    }
  }
}

// Characters still held back as a possible password echo are written masked, so the end of the
// trace does not lose them.
CHostLink::~CHostLink() {
  FlushHeldReads();
}

// ---------------------------------------------------------------- status and errors

int CHostLink::GetModemState() {
  // Reading the state also changes it: one above Online, such as the 7 a reply read from a file
  // leaves, is written back as Online.
  if (LinkState.state >= LinkStates::Online)
    LinkState.state = LinkStates::Online;
  return LinkState.state;
}

bool CHostLink::KeepsLink(int code) {
  // Zero and negative values are not errors, so the link stays. A code past the table has no entry
  // to ask and counts as one that loses the link.
  if (code <= 0)
    return true;
  if (code >= LinkCode::Count)
    return false;
  return DefaultLinkErrorText()[static_cast<std::size_t>(code)].keepLink != 0;
}

QString CHostLink::ErrorText(int code) const {
  if (code < 0 || code >= LinkCode::Count)
    return QString();
  const QString text = QString::fromLatin1(errorText_[static_cast<std::size_t>(code)].text);
  // The detail is added only for the code it was set with, so one left from another error does not
  // show up under this text.
  if (code == detailCode_ && !detail_.isEmpty())
    return text + QLatin1Char('\n') + detail_;
  return text;
}

void CHostLink::SetErrorDetail(int code, const QString &detail) {
  detailCode_ = code;
  detail_ = detail;
}

void CHostLink::SetHostErrorText(const QByteArray &text) {
  // A detail belongs to the host text it was set with, so a new text drops it. Callers must
  // therefore set the text first and the detail after it; the other order would lose the detail.
  if (detailCode_ == LinkCode::HostError)
    SetErrorDetail(0, QString());
  LinkErrorEntry &entry = errorText_[LinkCode::HostError];
  // The whole entry is cleared first, or the tail of a longer earlier text would show behind a
  // shorter new one.
  std::memset(entry.text, 0, sizeof entry.text);
  const QByteArray cut = text.left(kMaxErrorText);
  std::memcpy(entry.text, cut.constData(), static_cast<std::size_t>(cut.size()));
}

// Hands back the opener that was set before, so a caller can put it back later.
CHostLink::NetworkLogOnOpener CHostLink::SetNetworkLogOnOpener(NetworkLogOnOpener opener) {
  std::swap(networkLogOnOpener, opener);
  return opener;
}

bool CHostLink::CallsForNetworkLogOn(int code) const {
  // HostError also covers the host's own error texts and a port that would not open; the cause
  // tells the cases that Network Log-on can cure from those.
  return code == LinkCode::HostError &&
         (cause_ == LinkCause::NetworkLogOnNotSetUp || cause_ == LinkCause::NetworkLogOnRefused);
}

void CHostLink::ShowErrorBox(int code, const QString &text, QObject *parent) {
  if (!CallsForNetworkLogOn(code) || !networkLogOnOpener) {
    platform::ShowMessage(text, QStringLiteral("ERROR"), platform::Buttons::Ok,
                          platform::Icon::Error, parent);
    return;
  }
  const platform::Answer answer =
      platform::ShowMessageWithAction(text, QStringLiteral("ERROR"), platform::Icon::Error, parent,
                                      QStringLiteral("&Network Log-on..."));
  if (answer == platform::Answer::Action)
    networkLogOnOpener(parent);
}

// True means the caller may go on using the link. For a code that does not keep it, the box is
// shown first and the hang-up, with its pauses of several seconds, comes after.
bool CHostLink::ShowLinkError(int code, QObject *parent) {
  if (code <= 0)
    return true;
  ShowErrorBox(code, ErrorText(code), parent);
  if (KeepsLink(code))
    return true;
  HangUp();
  return false;
}

void CHostLink::PumpOneMessage() {
  // Marks the wait, so a handler that runs inside this pump finds Busy true and HangUpIfOnline
  // refuses to take the port away from the waiting code.
  EventsLetThrough waiting;
  platform::PumpOneMessage(owner_.data());
}

bool CHostLink::Busy() {
  return waitsLettingEventsThrough > 0;
}

namespace {

// Standard error gets one line per entry (each begins with CR LF and a capital letter),
// control characters written as escapes.
void LogTraceEntries(const QByteArray &entries) {
  QString line;
  // An empty line is skipped, so the CR LF that opens the first entry does not log a blank one.
  const auto emitLine = [&line] {
    if (!line.isEmpty())
      qCDebug(platform::LinkLog).noquote() << line;
    line.clear();
  };
  for (qsizetype i = 0; i < entries.size(); ++i) {
    const char c = entries[i];
    // An entry starts at CR LF followed by a capital letter. A received CR inside "READ-C [...]"
    // is followed by "]", so it stays within its line and is written as \r. The bound on i keeps
    // both look-ahead reads inside the array.
    if (c == '\r' && i + 2 < entries.size() && entries[i + 1] == '\n' && entries[i + 2] >= 'A' &&
        entries[i + 2] <= 'Z') {
      emitLine();
      // Skips the LF; the loop's own step has already been spent on the CR.
      ++i;
      continue;
    }
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\r')
      line += QLatin1String("\\r");
    else if (c == '\n')
      line += QLatin1String("\\n");
    else if (byte < 0x20 || byte >= 0x7F)
      line += QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
    else
      line += QLatin1Char(c);
  }
  emitLine();
}

} // namespace

bool CHostLink::TraceWanted() const {
  return trace_ != nullptr || platform::LinkLog().isDebugEnabled();
}

void CHostLink::WriteTrace(const QByteArray &entries) {
  if (trace_) {
    trace_->write(entries);
    trace_->flush();
  }
  if (platform::LinkLog().isDebugEnabled())
    LogTraceEntries(entries);
}

void CHostLink::Trace(const QByteArray &entry) {
  if (!TraceWanted())
    return;
  // Held characters arrived before this entry, so they go out first to keep the trace in order of
  // time.
  FlushHeldReads();
  WriteTrace(entry);
}

namespace {

QByteArray ReadEntry(char c) {
  return "\r\nREAD-C [" + QByteArray(1, c) + "] [" +
         QByteArray::number(static_cast<unsigned char>(c)) + "]";
}

// 42 is the character code of '*', so a masked entry has the same shape as a real one and gives
// away nothing but the number of characters.
QByteArray MaskedReadEntries(qsizetype count) {
  QByteArray entries;
  for (qsizetype i = 0; i < count; ++i)
    entries += "\r\nREAD-C [*] [42]";
  return entries;
}

} // namespace

void CHostLink::TraceRead(int c) {
  if (!TraceWanted())
    return;
  QByteArray entries;
  // With no password set there is nothing to hide and each character is written at once. Otherwise
  // characters are held back while together they could still be the start of the password's echo.
  if (secret_.isEmpty()) {
    entries = ReadEntry(static_cast<char>(c));
  } else {
    heldReads_.append(static_cast<char>(c));
    // Gives up characters from the front until the rest is again a start of the password. With a
    // password of "AAB" and the input "AAAB", the third A makes "AAA", which is no start, so one A
    // is written and "AA" stays held; the B then completes "AAB" and those three are masked.
    while (!heldReads_.isEmpty() && !secret_.startsWith(heldReads_)) {
      entries += ReadEntry(heldReads_.at(0));
      heldReads_.remove(0, 1);
    }
    if (heldReads_ == secret_) {
      entries += MaskedReadEntries(heldReads_.size());
      heldReads_.clear();
    }
  }
  if (entries.isEmpty())
    return;
  WriteTrace(entries);
}

void CHostLink::FlushHeldReads() {
  if (!TraceWanted() || heldReads_.isEmpty())
    return;
  // Cut short by another entry: the start of the password is still not shown.
  WriteTrace(MaskedReadEntries(heldReads_.size()));
  heldReads_.clear();
}

// One turn of a wait: 0 means go on waiting. The cancel flag is tested before the events are
// pumped, so a cancel that arrives during the pump takes effect on the next turn.
int CHostLink::WaitTurn(qint64 deadlineSeconds) {
  ReportStatus(LinkState.state, QString());
  if (cancel_ == 1)
    return LinkCode::Cancelled;
  PumpOneMessage();
  // The wait ends once the clock has passed the deadline, not when it reaches it: a 5 second wait
  // begun at second 100 has its deadline at 105 and times out at 106.
  if (platform::Seconds() > deadlineSeconds)
    return LinkCode::Timeout;
  return 0;
}

void CHostLink::IdleForInput() {
  // Blocks briefly on the port so that the waiting loops do not spin. Without a port it waits for
  // window events instead, and since handlers can run there, that wait is marked for Busy.
  if (kit::CommPort *port = LinkPort()) {
    port->WaitForInput(kIdleWaitMs);
  } else {
    EventsLetThrough waiting;
    platform::WaitForEvents(kIdleWaitMs);
  }
}

// Waits for one character, 0 to 255. Cancel, deadline and line are tested before the port is read,
// so once the line is lost, characters still waiting in the port are not returned. While dialling,
// with the state below Online, a missing carrier is not taken as a loss.
int CHostLink::NextChar(qint64 deadlineSeconds, int *c) {
  for (;;) {
    if (const int r = WaitTurn(deadlineSeconds))
      return r;
    // A dropped line is noticed on every turn, not only when a character comes; a device
    // that went away ends any wait.
    if ((LinkState.state >= LinkStates::Online && LineLost()) || PortGone())
      return LinkCode::LineDisconnected;
    *c = ReadChar();
    if (*c >= 0)
      return 0;
    IdleForInput();
  }
}

// ---------------------------------------------------------------- port and modem

int CHostLink::ReadSettings() {
  const QString path = profile::UserNativePath(QStringLiteral("LOG.FIL"));
  // The limit of eight lines matches the eight fields below; the loop counts on it and has no
  // bound of its own.
  const auto lines =
      path.isEmpty() ? std::nullopt : platform::ReadTextLines(path, static_cast<qsizetype>(8));
  if (!lines)
    return LinkCode::ProfileCorrupt;
  LinkCommSettings &s = LinkState.settings;
  QByteArray *fields[8] = {&s.primaryPhone, &s.secondaryPhone, &s.accessMethod, &s.hostName,
                           &s.portIndex,    &s.modemInit,      &s.speed,        &s.transferMethod};
  // Each value is cut to the width of its field. The access method has width 1, so a line
  // "PRIMARY" leaves just "P", the letter that the dialling code compares.
  constexpr int widths[8] = {39, 39, 1, 39, 4, 23, 9, 10};
  int read = 0;
  for (const QByteArray &line : *lines) {
    if (line.isEmpty())
      return LinkCode::ProfileCorrupt;
    *fields[read] = CutTo(line.left(79), widths[read]);
    ++read;
  }
  // The two telephone numbers are the least a file must hold. Fields without a line keep the empty
  // values they were cleared to and read as 0 where a number is wanted.
  return read < 2 ? LinkCode::ProfileCorrupt : LinkCode::Success;
}

int CHostLink::OpenPort() {
  // An old cancel must not end the new opening. It is cleared even when the line is already up and
  // the call returns with the port and settings untouched.
  cancel_ = 0;
  if (LinkState.state >= LinkStates::Online)
    return LinkCode::Success;
  LinkState.state = LinkStates::InitializingModem;
  ReportStatus(LinkState.state, QStringLiteral("Initializing Modem"));

  // The old port is let go before a new one is opened, since both may be the same device.
  CloseLinkPort();
  LinkState.settings.Clear();
  // A cleared header has length 0, so DrainReply does not wait on the new port for the rest of a
  // reply from the old one.
  receiveBuffer_.fill(0);

  if (ReadSettings() != LinkCode::Success)
    return LinkCode::ProfileCorrupt;

  // BuildHeader copies both values into the frames. They are worked out here, when the port is
  // opened, and not again for each request.
  const QByteArray userId = profile::CurrentUserId().toLatin1();
  LinkState.userId16 = frame::PadUserId16(userId.toStdString());
  LinkState.userIdCheck = frame::UserIdCheck(userId.toStdString());

  ReportStatus(LinkState.state, QStringLiteral("Opening The Com Port..."));
  const long portIndex = LeadingNumber(LinkState.settings.portIndex);
  // The setting counts from 0 and port numbers from 1, so "0" and an empty setting both mean COM1.
  // Outside 0 to 999 nothing is looked up, and the empty target ends as a port that is not
  // installed.
  const QString target = portIndex >= 0 && portIndex < 1000
                             ? kit::LookUpPortTarget(static_cast<int>(portIndex) + 1)
                             : QString();
  if (target.isEmpty()) {
    SetErrorDetail(LinkCode::PortNotInstalled, QString::fromStdString(kit::PortNotInstalledHint(
                                                   static_cast<int>(portIndex) + 1)));
    return LinkCode::PortNotInstalled;
  }

  std::unique_ptr<kit::CommPort> port =
      OpenLinkPort(target, LeadingNumber(LinkState.settings.speed));
  if (!port || port->Status() < 0) {
    std::string reason = port ? port->ErrorText() : std::string();
    if (reason.empty())
      reason = target.toStdString() + ": cannot open";
    SetHostErrorText("Error opening com port: " + QByteArray::fromStdString(reason) + "\n");
    return LinkCode::HostError;
  }
  SetLinkPort(std::move(port));

  // The reset starts with 8.5 s of silence on the line: say so first.
  ReportStatus(LinkState.state, QStringLiteral("Resetting..."));
  platform::WaitCursor cursor;
  // Dropping DTR asks the modem to hang up whatever call it still holds. It needs time low to
  // notice and a moment after the rise before it takes commands.
  LinkPort()->SetDtr(false);
  Delay(8000);
  LinkPort()->SetDtr(true);
  Delay(500);

  // A failure other than a cancel gets a second try, so a silent modem can hold the user for a
  // little over four minutes before the error is given.
  int r = WaitFor("ATZ\r", "OK", 125);
  if (r != LinkCode::Success && r != LinkCode::Cancelled)
    r = WaitFor("ATZ\r", "OK", 125);
  // Nothing on the port answers: dialling and asking again cannot help.
  if (r != LinkCode::Success && r != LinkCode::Cancelled) {
    Trace("\r\nInit Complete");
    SetErrorDetail(
        LinkCode::NoModemResponse,
        kit::NoModemAnswerText(QStringLiteral("COM%1 (%2)").arg(portIndex + 1).arg(target)));
    return LinkCode::NoModemResponse;
  }

  if (r != LinkCode::Cancelled) {
    ReportStatus(LinkState.state, QStringLiteral("Initializing..."));
    const QByteArray init = LinkState.settings.modemInit + "\r";
    Delay(500);
    r = WaitFor(init.constData(), "OK", 5);
    // A modem that does not acknowledge its init string does not stop the opening: the result of
    // the second try is not kept, and of the failures here only a cancel during the first one is
    // passed on.
    if (r != LinkCode::Success && r != LinkCode::Cancelled)
      WaitFor(init.constData(), "OK", 5);
    Delay(1000);
  }
  Trace("\r\nInit Complete");
  return r == LinkCode::Cancelled ? LinkCode::Cancelled : LinkCode::Success;
}

// For modem text, which the line monitor shows as such. SendFrame calls WriteToPort directly
// because it has already reported its bytes as a frame.
bool CHostLink::SendText(const QByteArray &bytes) {
  feed_.Sent(bytes);
  return WriteToPort(bytes);
}

bool CHostLink::WriteToPort(const QByteArray &bytes) {
  // The password is masked before the text reaches the trace. Testing first saves building the
  // entry when nobody reads it.
  if (TraceWanted())
    Trace("\r\nWRITE-S [" + hostlink::MaskSecret(bytes, secret_) + "]");
  kit::CommPort *port = LinkPort();
  if (!port)
    return false;
  return port->WriteBlock(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                          static_cast<std::size_t>(bytes.size()), 4000) == 0;
}

void CHostLink::SendChar(char c) {
  const int code = static_cast<unsigned char>(c);
  Trace("\r\nWRITE-C [" + QByteArray(1, c) + "] [" + QByteArray::number(code) + "]");
  if (hostlink::LineWatched())
    feed_.Sent(QByteArray(1, c));
  if (kit::CommPort *port = LinkPort())
    port->WriteChar(static_cast<std::uint8_t>(code), 500);
}

// Returns -1 both when nothing is waiting and when there is no port, so callers that wait must
// test the line themselves to tell the two apart.
int CHostLink::ReadChar() {
  kit::CommPort *port = LinkPort();
  if (!port)
    return -1;
  const int c = port->ReadChar();
  if (c < 0 || c > 255)
    return -1;
  TraceRead(c);
  // ReceiveBytes sets the flag while it reads a frame; those bytes are reported later as a header
  // or body.
  if (!framedRead_)
    feed_.Received(static_cast<char>(c));
  return c;
}

// A state below Online counts as lost too. Callers that need to know of a line that was up and
// dropped test the state as well, as SendFrame does.
bool CHostLink::LineLost() {
  if (LinkState.state < LinkStates::Online)
    return true;
  kit::CommPort *port = LinkPort();
  return !port || port->Status() < 0 || !port->Carrier();
}

// Narrower than LineLost: it takes a port object whose device reports failure. Having no port at
// all gives false, and the carrier plays no part.
bool CHostLink::PortGone() {
  const kit::CommPort *port = LinkPort();
  return port && port->Status() < 0;
}

int CHostLink::SendFailure() const {
  // A cancel can be what made the write fail, so it is reported ahead of the state of the port.
  if (cancel_ == 1)
    return LinkCode::Cancelled;
  return PortGone() ? LinkCode::LineDisconnected : LinkCode::TransmissionError;
}

void CHostLink::Delay(int ms) {
  // Handlers can run during the pause, so callers must expect the line or the cancel flag to have
  // changed when it returns.
  EventsLetThrough waiting;
  platform::Delay(ms);
}

void CHostLink::NoteLineQuiet() {
  quietSinceMs_ = platform::TickMs();
}

void CHostLink::PauseBeforeFrame(int ms) {
  // Quiet time already gone by is taken off. For a pause of 250 ms after 100 ms of quiet it waits
  // 150; after 300 ms it does not wait. A mark below 0 means none was set, and the pause is whole.
  const qint64 quietMs = quietSinceMs_ < 0 ? 0 : platform::TickMs() - quietSinceMs_;
  // The mark is used up here, so the next frame pauses in full unless the line is marked quiet
  // again.
  quietSinceMs_ = -1;
  if (ms > quietMs)
    Delay(static_cast<int>(ms - quietMs));
}

// Sends a text, if there is one, and reads until the expected pattern has come. 0 means found, or
// nothing to expect; an empty pattern returns 1 at once after sending; other results are link
// codes. A null text to send just listens.
int CHostLink::WaitFor(const char *send, const char *expected, int seconds) {
  if (send && *send && !SendText(QByteArray(send)))
    return SendFailure();
  if (!expected)
    return 0;
  // One deadline covers the whole wait, so a line that keeps sending other text does not prolong
  // it.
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
    // The top bit is dropped before the comparison, so text sent with a parity bit matches as
    // well.
    if (AdvancePattern(expected, length, position, c & 0x7F)) {
      Trace("\r\nFound [" + PrintableForTrace(expected) + "]");
      return 0;
    }
  }
}

int CHostLink::WaitForEither(const char *send, const char *first, const char *second, int seconds) {
  return WaitForOneOf(send, first, second, nullptr, seconds);
}

// Negative results tell which pattern came (-1, -2 or -3), so they cannot be mistaken for the
// positive link codes. 0 means that the first or second pattern was null and nothing was awaited.
// The third may be null and is then left out.
int CHostLink::WaitForOneOf(const char *send, const char *first, const char *second,
                            const char *third, int seconds) {
  if (send && *send && !SendText(QByteArray(send)))
    return SendFailure();
  if (!first || !second)
    return 0;
  const qint64 deadline = platform::Seconds() + seconds;
  const std::size_t firstLength = std::strlen(first);
  const std::size_t secondLength = std::strlen(second);
  // An empty first pattern counts as found at once. LogOnS uses this for commands whose answer it
  // does not wait for.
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
    // Both patterns take the character before either result is looked at, so neither misses one.
    // When both complete on the same character, the first wins.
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
    if (thirdLength > 0 && AdvancePattern(third, thirdLength, thirdPosition, c & 0x7F)) {
      Trace("\r\nFound [" + PrintableForTrace(third) + "]");
      return -3;
    }
  }
}

// Collects one line up to its CR and returns 1; other results are link codes. Text without a CR
// stays incomplete until the deadline and then gives a time-out.
int CHostLink::ReadModemLine(QByteArray &line, int seconds) {
  constexpr int kMaxLine = 79;
  line.clear();
  const qint64 deadline = platform::Seconds() + seconds;
  for (;;) {
    if (const int r = WaitTurn(deadline))
      return r;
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
    // Keeps 78 characters, which with the CR makes 79; the rest of a longer line is read and
    // dropped. An LF is kept, so the LF after one line's CR begins the next line.
    if (line.size() < kMaxLine - 1)
      line.append(ch);
  }
}

// Compares letters and digits only, in capitals: "NO CARRIER\r" becomes "NOCARRIER". The word must
// therefore be given in capitals without blanks. The result is a position in the cleaned text, not
// in the line, and -1 means not found; only the first 39 cleaned characters are searched.
int CHostLink::LineContains(const QByteArray &line, const char *word) {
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

// The number received is kept up to date after every byte, so after a time-out or a lost line the
// caller still knows how much of the destination is filled.
int CHostLink::ReceiveBytes(std::uint8_t *destination, int count, int seconds, int *received) {
  int got = 0;
  if (received)
    *received = 0;
  // Frame bytes: the line monitor shows them as frames, not as modem lines.
  const bool framedBefore = framedRead_;
  framedRead_ = true;
  // Puts the flag back on every way out, the early returns included. Left set, it would keep modem
  // text out of the line monitor.
  struct Restore {
    bool &flag;
    bool value;
    ~Restore() { flag = value; }
  } restore{framedRead_, framedBefore};
  // The seconds are for the whole count, not for each byte.
  const qint64 deadline = platform::Seconds() + seconds;
  while (got < count) {
    int c = 0;
    if (const int r = NextChar(deadline, &c))
      return r;
    destination[got++] = static_cast<std::uint8_t>(c);
    if (received)
      *received = got;
  }
  return 0;
}

// ---------------------------------------------------------------- frames

QString CHostLink::ReplyFileNativePath() const {
  return replyFilePath_.isEmpty() ? QString() : platform::ResolvePath(replyFilePath_);
}

// Reading low byte first is right for either kind of host, because ReceiveHeader has already
// swapped the words of a header that came in the other order.
std::uint16_t CHostLink::ReceivedWord(std::size_t offset) const {
  return frame::ReadWord(receiveBuffer_.data() + offset, frame::ByteOrder::LowFirst);
}

// Taken from the header in the receive buffer, so clearing that buffer makes it 0.
int CHostLink::ReplyLength() const {
  return ReceivedWord(frame::kOffLength);
}

// Fills the fields known beforehand. The length comes from SetRequestBody; the dial attempts,
// access method and check values are left to SendFrame, which knows them only once the line is up.
void CHostLink::BuildHeader(std::uint16_t type) {
  std::uint8_t *h = sendBuffer_.data();
  const std::uint8_t mark[4] = {0x04, 0x03, 0x02, 0x01};
  std::copy(mark, mark + 4, h + frame::kOffMark);
  frame::WriteWord(h + frame::kOffType, type, frame::ByteOrder::LowFirst);
  frame::WriteWord(h + frame::kOffSequence, LinkState.sendSeq, frame::ByteOrder::LowFirst);
  h[frame::kOffReserved] = 0;
  frame::WriteWord(h + frame::kOffStatus, 0, frame::ByteOrder::LowFirst);
  std::copy(LinkState.userId16.begin(), LinkState.userId16.end(), h + frame::kOffUserId);
  std::copy(LinkState.userIdCheck.begin(), LinkState.userIdCheck.end(), h + frame::kOffUserIdCheck);
}

// The length word counts the body alone, without the check value that SendFrame puts behind it. A
// longer body is cut without a report to the caller.
void CHostLink::SetRequestBody(const QByteArray &body) {
  const auto length = static_cast<std::uint16_t>(std::min<qsizetype>(body.size(), kMaxLineBody));
  frame::WriteWord(sendBuffer_.data() + frame::kOffLength, length, frame::ByteOrder::LowFirst);
  std::copy(body.constData(), body.constData() + length, sendBuffer_.data() + frame::kHeaderSize);
}

int CHostLink::SendControlMessage() {
  return SendFrame(true);
}

int CHostLink::SendRequest() {
  return SendFrame(false);
}

// Sends the frame in the send buffer, dialling first when the line is down. A control frame's
// answer is read whole here; for a request only the header is read, unless the reply comes as a
// file, and ReadReply fetches the body later.
int CHostLink::SendFrame(bool control) {
  if (control)
    ReportStatus(LinkState.state, QStringLiteral("Receiving Message From QRB"));
  else if (verbose_)
    ReportStatus(LinkState.state, QStringLiteral("Sending Request To QRB"));

  // A line that dropped while on line is put off line, so that the next test dials again.
  if (LineLost() && LinkState.state >= LinkStates::Online)
    LinkState.state = LinkStates::Offline;
  if (LinkState.state < LinkStates::Online) {
    // The log-on's own access-method request found the line gone: dialling again from in
    // here would start the log-on over and over. The request that dialled tries again.
    if (inLogOn_)
      return LinkCode::LineDisconnected;
    quietSinceMs_ = -1; // the line was busy dialling
    if (const int r = DialAndLogOn())
      return r;
  }

  std::uint8_t *h = sendBuffer_.data();
  frame::WriteWord(h + frame::kOffDialAttempts, LinkState.dialAttempts, frame::ByteOrder::LowFirst);
  // Written again although BuildHeader has set it: dialling just above starts the numbers over at
  // 1.
  frame::WriteWord(h + frame::kOffSequence, LinkState.sendSeq, frame::ByteOrder::LowFirst);
  h[frame::kOffAccessMethod] = static_cast<std::uint8_t>(LinkState.activeAccessMethod);
  // The header's check value covers all bytes before it, so it must come after the last change to
  // them. It is stored high byte first, unlike the other words, which lets a receiver run the CRC
  // over header and check together and expect 0, as ReceiveHeader does.
  const std::uint16_t crc = frame::Crc16(h, frame::kOffHeaderCheck);
  h[frame::kOffHeaderCheck] = static_cast<std::uint8_t>(crc >> 8);
  h[frame::kOffHeaderCheck + 1] = static_cast<std::uint8_t>(crc & 0xFF);
  const std::size_t bodyLength = std::min<std::size_t>(
      frame::ReadWord(h + frame::kOffLength, frame::ByteOrder::LowFirst), frame::kMaxBody);
  std::size_t frameSize = frame::kHeaderSize;
  // A frame without a body carries no body check value either; it is the header alone. The
  // receiving side counts on the same rule and reads nothing after a length of 0.
  if (bodyLength > 0) {
    const std::uint16_t bodyCrc = frame::Crc16(h + frame::kHeaderSize, bodyLength);
    h[frame::kHeaderSize + bodyLength] = static_cast<std::uint8_t>(bodyCrc >> 8);
    h[frame::kHeaderSize + bodyLength + 1] = static_cast<std::uint8_t>(bodyCrc & 0xFF);
    frameSize += bodyLength + frame::kCheckSize;
  }

  const long speed = LeadingNumber(LinkState.settings.speed);
  // The division is in whole numbers: 1200 gives 8 * 250 = 2000 ms, 2400 gives 1000, 9600 gives
  // 250, and speeds above 9600 give 0. An unset speed gives no pause.
  PauseBeforeFrame(speed > 0 ? static_cast<int>(9600 / speed) * 250 : 0);

  // Bytes left from an earlier answer, such as an unread check value, would otherwise be taken for
  // the start of the next header.
  if (kit::CommPort *port = LinkPort())
    port->DrainInput();
  // The line may have dropped during the pause, so it is tested again right before sending.
  if (LineLost() && LinkState.state >= LinkStates::Online)
    return LinkCode::LineDisconnected;

  if (control && verbose_)
    ReportStatus(LinkState.state, QStringLiteral("Sending Request To QRB"));
  feed_.Frame(hostlink::LineDirection::Sent, h, frameSize);
  WriteToPort(QByteArray(reinterpret_cast<const char *>(h), static_cast<qsizetype>(frameSize)));
  if (cancel_ == 1)
    return LinkCode::Cancelled;

  int r;
  if (control) {
    if (verbose_)
      ReportStatus(LinkState.state, QStringLiteral("Waiting For Acknowledgement"));
    r = ReceiveMessage();
    // The first body word of an answer in the other byte order is swapped too.
    if (r == 0 && receivedOrder_ != frame::ByteOrder::LowFirst && ReplyLength() >= 2)
      std::swap(receiveBuffer_[frame::kHeaderSize], receiveBuffer_[frame::kHeaderSize + 1]);
  } else {
    r = ReceiveReplyHeader();
  }
  if (r != 0)
    return r;
  if (ReceivedWord(frame::kOffStatus) == frame::kStatusErrorText) {
    ReadErrorText();
    return LinkCode::HostError;
  }
  // The number moves on only after a good answer, so a request that failed goes out again under
  // the same one. ReceiveMessage has already counted a control answer, so the receive number is
  // raised here for requests alone.
  ++LinkState.sendSeq;
  if (!control)
    ++LinkState.recvSeq;
  return 0;
}

// Reads and checks a header; the words are brought to this client's byte order in place.
// Late answers to requests sent again are read whole and dropped on the way.
int CHostLink::ReceiveHeader() {
  for (;;) {
    if (const int r =
            ReceiveBytes(receiveBuffer_.data(), static_cast<int>(frame::kHeaderSize), 120)) {
      // The request goes again; the host may still answer this one as well.
      if (r == LinkCode::Timeout && LinkState.lateAnswers < 0xFFFF)
        ++LinkState.lateAnswers;
      return r;
    }
    // The CRC over a header with its own check value at the end comes to 0 when nothing was
    // damaged. It has to run on the bytes as they came, before the swap below.
    if (frame::Crc16(receiveBuffer_.data(), frame::kHeaderSize) != 0)
      return LinkCode::HeaderCheckFailed;
    receivedOrder_ = frame::DetectOrder(receiveBuffer_.data());
    if (receivedOrder_ != frame::ByteOrder::LowFirst) {
      // These are the words read later through ReceivedWord. The check value is not among them, as
      // it is read high byte first in both cases.
      for (std::size_t offset :
           {frame::kOffSequence, frame::kOffType, frame::kOffLength, frame::kOffStatus})
        std::swap(receiveBuffer_[offset], receiveBuffer_[offset + 1]);
    }
    feed_.Frame(hostlink::LineDirection::Received, receiveBuffer_.data(), frame::kHeaderSize);
    const bool late = IsLateAnswer();
    if (late || IsCopyOfTakenAnswer()) {
      feed_.Note(late ? QStringLiteral("A late answer to a request sent again: dropped")
                      : QStringLiteral("A second copy of an answer already taken: dropped"));
      if (late)
        --LinkState.lateAnswers;
      // The body has to be taken off the line even though it is not wanted, or its bytes would be
      // read as the next header.
      if (const int r = DiscardBody())
        return r;
      continue;
    }
    const std::uint16_t sequence = ReceivedWord(frame::kOffSequence);
    const std::uint16_t expected = LinkState.recvSeq;
    // With 5 expected, 5, 4 and 0 are accepted. The cast keeps this true at the wrap: with 0
    // expected, the number before it is 65535, not -1.
    if (sequence != expected && sequence != static_cast<std::uint16_t>(expected - 1) &&
        sequence != 0)
      return LinkCode::BadSequence;
    // Remembered so that the next header can be known as a late answer or a second copy of this
    // one.
    LinkState.answered = true;
    LinkState.lastAnswerSeq = sequence;
    LinkState.lastAnsweredSendSeq = SentSequence();
    LinkState.lastAnswerCheck = ReceivedHeaderCheck();
    return 0;
  }
}

bool CHostLink::IsLateAnswer() const {
  // Unless a header wait has timed out on this call, the host owes nothing extra and no answer can
  // be late.
  if (LinkState.lateAnswers == 0)
    return false;
  const std::uint16_t sentType =
      frame::ReadWord(sendBuffer_.data() + frame::kOffType, frame::ByteOrder::LowFirst);
  // An answer of another type than the request now in the send buffer must belong to an earlier
  // one.
  if (ReceivedWord(frame::kOffType) != sentType)
    return true;
  // A host that numbers nothing (0) cannot be told apart by number.
  const std::uint16_t sequence = ReceivedWord(frame::kOffSequence);
  return LinkState.answered && sequence != 0 && sequence == LinkState.lastAnswerSeq;
}

std::uint16_t CHostLink::SentSequence() const {
  return frame::ReadWord(sendBuffer_.data() + frame::kOffSequence, frame::ByteOrder::LowFirst);
}

// The check value is stored high byte first, whatever the order of the other words.
std::uint16_t CHostLink::ReceivedHeaderCheck() const {
  return static_cast<std::uint16_t>(receiveBuffer_[frame::kOffHeaderCheck] << 8 |
                                    receiveBuffer_[frame::kOffHeaderCheck + 1]);
}

bool CHostLink::IsCopyOfTakenAnswer() const {
  // A copy repeats the whole header: the same number alone may be a host that numbers
  // one below.
  const std::uint16_t sequence = ReceivedWord(frame::kOffSequence);
  if (!LinkState.answered || sequence == 0 || sequence != LinkState.lastAnswerSeq ||
      ReceivedHeaderCheck() != LinkState.lastAnswerCheck)
    return false;
  // A request sent again under the number already answered (after an empty reply) is
  // answered under that number again: that repeat is the one asked for.
  return SentSequence() != LinkState.lastAnsweredSendSeq;
}

int CHostLink::DiscardBody() {
  // The bytes land in the receive buffer or the reply file, where the awaited answer overwrites
  // them. A body above the line limit comes as a file transfer, so that transfer has to be run to
  // clear the line.
  const int length = ReceivedWord(frame::kOffLength);
  if (length == 0)
    return 0;
  if (length > static_cast<int>(frame::kMaxBody))
    return ReceiveReplyFile();
  return ReceiveBytes(receiveBuffer_.data() + frame::kHeaderSize,
                      length + static_cast<int>(frame::kCheckSize), 120);
}

// Reads an answer completely, with its body and check value. The receive number is raised for an
// empty answer too, but not when any part failed, so that a repeat is still the one expected.
int CHostLink::ReceiveMessage() {
  if (const int r = ReceiveHeader())
    return r;
  const std::uint16_t length = ReceivedWord(frame::kOffLength);
  if (length == 0) {
    ++LinkState.recvSeq;
    return 0;
  }
  if (LineLost())
    return LinkCode::LineDisconnected;
  if (length > frame::kMaxBody) {
    if (const int r = ReceiveReplyFile())
      return r;
  } else {
    if (const int r = ReceiveBytes(receiveBuffer_.data() + frame::kHeaderSize,
                                   length + static_cast<int>(frame::kCheckSize), 120))
      return r;
    // Marks the body as already read, so ReadErrorText takes it from the buffer and does not wait
    // for it on the line.
    receivedCount_ = length;
    feed_.FrameBody(hostlink::LineDirection::Received, receiveBuffer_.data() + frame::kHeaderSize,
                    length);
    if (!frame::BodyCheckOk(receiveBuffer_.data() + frame::kHeaderSize, length))
      return LinkCode::BodyCheckFailed;
  }
  ++LinkState.recvSeq;
  return 0;
}

int CHostLink::ReceiveReplyHeader() {
  // The positions and flags belong to one reply. A damage mark left from the last one would make
  // ReadReply refuse this one.
  readPosition_ = 0;
  receivedCount_ = 0;
  bodyChecked_ = false;
  bodyDamaged_ = false;
  LinkState.state = LinkStates::ProcessingResponses;
  ReportStatus(LinkStates::ProcessingResponses, QStringLiteral("Receiving Responses From QRB"));
  if (const int r = ReceiveHeader())
    return r;
  // A reply too long for the line format follows as a file transfer at once, so it is fetched here
  // and ReadReply later reads it from the file.
  if (ReceivedWord(frame::kOffLength) > frame::kMaxBody)
    return ReceiveReplyFile();
  return 0;
}

void CHostLink::ReadErrorText() {
  const int length = ReceivedWord(frame::kOffLength);
  QByteArray text;
  if (length > static_cast<int>(frame::kMaxBody)) {
    // The body came as a file.
    QFile file(ReplyFileNativePath());
    if (file.open(QIODevice::ReadOnly))
      text = file.read(kMaxErrorText);
  } else {
    // After a control answer the whole text is already in the buffer; after a bare request header
    // nothing is, and up to 10 seconds are spent fetching it. Whatever has come by then is used. A
    // check value left behind is dropped by SendFrame's drain.
    const int have = std::clamp(receivedCount_, 0, length);
    int got = 0;
    if (have < length)
      ReceiveBytes(receiveBuffer_.data() + frame::kHeaderSize + have, length - have, 10, &got);
    receivedCount_ = have + got;
    feed_.FrameBody(hostlink::LineDirection::Received, receiveBuffer_.data() + frame::kHeaderSize,
                    static_cast<std::size_t>(receivedCount_));
    text = QByteArray(reinterpret_cast<const char *>(receiveBuffer_.data() + frame::kHeaderSize),
                      receivedCount_);
  }
  // The host text may end at a zero byte before the announced length; what follows is not part of
  // it.
  const qsizetype zero = text.indexOf('\0');
  if (zero >= 0)
    text.truncate(zero);
  SetHostErrorText(text.left(kMaxErrorText));
}

// ---------------------------------------------------------------- dialling and log-on

int CHostLink::DialAndLogOn() {
  // Marks the log-on for as long as this call runs and puts the old value back on every return.
  // SendFrame reads it so that the access-method request made from here cannot dial again.
  struct LogOnMark {
    bool &flag;
    bool before;
    explicit LogOnMark(bool &f) : flag(f), before(f) { flag = true; }
    ~LogOnMark() { flag = before; }
  } mark(inLogOn_);
  // Each round costs one and each failed call one more. When no call gets through, the budget runs
  // 5, 4, 3, 2, 1, 0: four calls, and then the link gives up.
  int budget = 5;
  QString dialFailure; // the first call that was busy or not answered
  const char configured =
      LinkState.settings.accessMethod.isEmpty() ? '\0' : LinkState.settings.accessMethod.at(0);
  char method = configured;
  for (;;) {
    if (budget <= 0)
      return LinkCode::UnableToConnect;
    if (cancel_ == 1)
      return LinkCode::Cancelled;
    --budget;
    // A local line has no number to dial: a CR is sent and the log-on follows directly.
    if (configured == 'L') {
      ReportStatus(LinkState.state, QStringLiteral("Calling QRB"));
      SendText("\r");
    } else {
      if (verbose_)
        ReportStatus(LinkState.state, QStringLiteral("Dialing QRB"));
      while (budget > 0) {
        if (cancel_ == 1)
          return LinkCode::Cancelled;
        // A packet-network call without the network's log-on can only be refused.
        if (method == 'S') {
          if (const int r = CheckNetworkLogOn()) {
            // After a failed call the user must hear of it first: the fall-back is second.
            if (!dialFailure.isEmpty()) {
              // Taken now, because the next call overwrites the text it is read from.
              const QString reason = ErrorText(LinkCode::HostError);
              SetHostErrorText(dialFailure.toLatin1() + ".");
              SetErrorDetail(LinkCode::HostError,
                             QStringLiteral("The packet network could not be tried instead: ") +
                                 reason);
            }
            return r;
          }
        }
        const QByteArray &number =
            method == 'P' ? LinkState.settings.primaryPhone : LinkState.settings.secondaryPhone;
        const int r = DialNumber(number);
        if (r == 0)
          break;
        if (r != LinkCode::DialRetry)
          return r;
        if (dialFailure.isEmpty())
          dialFailure = lastDialBusy_ ? QStringLiteral("The %1 number was busy")
                                            .arg(method == 'P' ? QStringLiteral("primary")
                                                               : QStringLiteral("secondary"))
                                      : QStringLiteral("No answer at %1").arg(Latin1(number));
        // The other number is tried next. The log-on must fit the number that answered, so the
        // method changes together with it and stays changed for later rounds.
        method = method == 'P' ? 'S' : 'P';
        --budget;
      }
    }
    // The last calls may have used up the budget without a connection; the steps below need a line
    // that is up.
    if (budget <= 0)
      return LinkCode::UnableToConnect;

    Delay(1000);
    // A carrier-detect line that stayed off through CONNECT is a line without that wire,
    // not a call that dropped: trying again ends the same way.
    if (configured != 'L' && !carrierSeenAtConnect_) {
      kit::CommPort *port = LinkPort();
      if (port && port->IsOpen() && !port->Carrier()) {
        const long portNumber = LeadingNumber(LinkState.settings.portIndex) + 1;
        cause_ = LinkCause::NoCarrierLine;
        SetHostErrorText("The modem said CONNECT, but the port's carrier-detect line stayed off.");
        SetErrorDetail(LinkCode::HostError,
                       QStringLiteral("For a line without that wire set COM%1.ignore-carrier=1 in "
                                      "[ports] of %2.")
                           .arg(portNumber)
                           .arg(platform::SystemProfilePath()));
        return LinkCode::HostError;
      }
    }
    LinkState.activeAccessMethod = method;
    // A new call starts both numberings at 1 and owes nothing from the old one, so what was
    // remembered about earlier answers is dropped too.
    LinkState.sendSeq = 1;
    LinkState.recvSeq = 1;
    LinkState.lateAnswers = 0;
    LinkState.answered = false;
    LinkState.lastAnsweredSendSeq = 0;
    // A connection on the first call leaves a budget of 4 and gives 1; one failed call before it
    // leaves 3 and gives 2.
    LinkState.dialAttempts = static_cast<std::uint16_t>(5 - budget);
    LinkState.state = LinkStates::Online;
    ReportStatus(LinkStates::Online, QString());

    int r;
    switch (method) {
    case 'S':
      r = LogOnS();
      break;
    case 'P':
      r = LogOnP();
      break;
    case 'L':
      r = LocalCall();
      break;
    default:
      r = LinkCode::ProfileCorrupt;
      break;
    }
    // A log-on that timed out spends another round of the budget. Other failures go back to the
    // caller.
    if (r == LinkCode::Timeout && (method == 'S' || method == 'P'))
      continue;
    return r == 0 ? RequestAccessMethod() : r;
  }
}

// Returns 0 once the modem reports CONNECT, DialRetry when the other number is worth trying, and
// other codes when dialling should stop.
int CHostLink::DialNumber(const QByteArray &number) {
  LinkState.state = LinkStates::Dialing;
  ReportStatus(LinkStates::Dialing, QStringLiteral("DIALING: %1").arg(Latin1(number)));
  Trace("\r\nAbout To Send The Dial");
  if (kit::CommPort *port = LinkPort()) {
    port->FlushOutput();
    // A result line left from before (NO CARRIER after BUSY) must not answer this dial.
    port->DrainInput();
  }
  if (!SendText("ATDT " + number + "\r"))
    return SendFailure();

  const qint64 deadline = platform::Seconds() + 120;
  QByteArray line;
  lastDialBusy_ = false;
  for (;;) {
    ReportStatus(LinkState.state, QString());
    if (cancel_ == 1)
      return LinkCode::Cancelled;
    PumpOneMessage();
    if (platform::Seconds() > deadline)
      return LinkCode::DialRetry;
    // Two limits meet here. A modem that sends no whole line ends this read with a time-out, which
    // stops the dialling; one that keeps sending lines without a result runs into the deadline
    // above and gets DialRetry.
    const int r = ReadModemLine(line, 120);
    if (r != 1)
      return r;
    if (cancel_ == 1)
      return LinkCode::Cancelled;
    // Checked in this order: the first word found decides.
    struct Failure {
      const char *word;
      const char *status;
      int code;
    };
    // The words are written as LineContains cleans the text, without blanks. A line that holds
    // none of them, such as the echo of the dial command, is passed over and the next one is read.
    static constexpr Failure kFailures[] = {
        {"BUSY", "Busy...", LinkCode::DialRetry},
        {"NOCARRIER", "No Answer", LinkCode::DialRetry},
        {"NODIALTONE", "No Dial Tone...", LinkCode::NoDialTone},
        {"ERROR", "Modem Error...", LinkCode::ModemError},
    };
    for (const Failure &failure : kFailures) {
      if (LineContains(line, failure.word) >= 0) {
        // Compares the pointers, not the texts, so the BUSY entry must stay first in the table.
        lastDialBusy_ = failure.status == kFailures[0].status;
        ReportStatus(LinkState.state, QString::fromLatin1(failure.status));
        return failure.code;
      }
    }
    if (LineContains(line, "CONNECT") >= 0) {
      qsizetype end = line.indexOf('\r');
      if (end < 0)
        end = line.indexOf('\n');
      if (end >= 0)
        line.truncate(end);
      LinkState.state = LinkStates::Online;
      // Remembered for DialAndLogOn, which uses it to tell a line without a carrier wire from a
      // call that dropped.
      carrierSeenAtConnect_ = LinkPort() && LinkPort()->Carrier();
      // Starts the status at the word itself, leaving out an LF before it. LineContains ignores
      // case and this search does not, so the word may be missing here.
      const qsizetype word = line.indexOf("CONNECT");
      ReportStatus(LinkState.state,
                   word >= 0 ? Latin1(line.mid(word)) : QStringLiteral("Connected"));
      return 0;
    }
  }
}

int CHostLink::LogOnP() {
  ReportStatus(LinkState.state, QStringLiteral("Connecting Via Access Method (P)"));
  struct Step {
    QByteArray send;
    const char *expected;
    const char *status;
  };
  // The first step sends nothing and waits for the host's prompt; the second answers it with the
  // host name and waits until the host is ready.
  const Step steps[] = {
      {QByteArray(), "-on: ", "Logging In To QRB."},
      {LinkState.settings.hostName + "\r", "DOZ READY", "Logging In To QRB.."},
  };
  for (const Step &step : steps) {
    if (LineLost())
      return LinkCode::LineDisconnected;
    Delay(1500);
    ReportStatus(LinkState.state, QString::fromLatin1(step.status));
    if (const int r =
            WaitFor(step.send.isEmpty() ? nullptr : step.send.constData(), step.expected, 90))
      return r;
  }
  return 0;
}

int CHostLink::LogOnS() {
  if (verbose_)
    ReportStatus(LinkState.state, QStringLiteral("Connecting Via Access Method (S)"));
  QString user;
  QString password;
  if (const int r = CheckNetworkLogOn(&user, &password))
    return r;
  Delay(2000);
  if (LeadingNumber(LinkState.settings.speed) == 1200) {
    SendChar('\r');
    SendChar('\r');
  } else {
    SendText("@D\r");
  }
  // Set before the connect command is sent, so that both the command and its echo are masked in
  // the trace and the line monitor.
  secret_ = password.toLatin1();
  feed_.SetSecret(secret_);
  const QByteArray connect = "C ZORERI," + user.toLatin1() + "," + secret_ + "\r";
  struct Step {
    QByteArray send;
    const char *first;
    const char *second;
    const char *status;
  };
  // Each row holds a text to send and the two answers to look for. The rows with empty answers do
  // not wait, because WaitForOneOf takes an empty pattern as found.
  const Step steps[] = {
      {"\r", "TERMINAL=", "BLANK FIELD", "Logging On To The Network."},
      {"D1\r", "YOUR AREA CODE AND LOCAL EXCHANGE (AAA,LLL)=", "@", "Logging On To The Network.."},
      {"413,709\r", "@", "BLANK FIELD", "Logging On To The Network..."},
      {"SET 1:0,2:0,3:0,4:5,6:0,7:0,9:0,12:0,13:0,0:0,57:0,63:0\r", "", "",
       "Logging On To The Network...."},
      {"SET 19:0,21:0\r", "", "", "Logging In To QRB."},
      {connect, "DOZ READY", "BLANK FIELD", "Logging In To QRB.."},
  };
  constexpr int kSteps = static_cast<int>(sizeof steps / sizeof steps[0]);
  for (int step = 0; step < kSteps;) {
    Delay(2000);
    if (LineLost())
      return LinkCode::LineDisconnected;
    ReportStatus(LinkState.state, QString::fromLatin1(steps[step].status));
    // The connect command: the network may clear the call, refusing the user or password.
    const bool connecting = step == kSteps - 1;
    const int r = WaitForOneOf(steps[step].send.constData(), steps[step].first, steps[step].second,
                               connecting ? "CLR NA" : nullptr, 90);
    if (r > 0)
      return r;
    if (r == -3) {
      cause_ = LinkCause::NetworkLogOnRefused;
      SetHostErrorText("The packet network refused the user or password (CLR NA).");
      SetErrorDetail(LinkCode::HostError,
                     QStringLiteral("Check them in Communications Settings, Network Log-on."));
      return LinkCode::HostError;
    }
    // The first answer leads to the next row and the second skips one. An "@" after "D1" at row 1
    // leads to row 3, past the area code, which was not asked for.
    step += r == -2 ? 2 : 1;
  }
  ReportStatus(LinkState.state, QStringLiteral("Logging In To QRB.."));
  return 0;
}

// Called without arguments it only checks that a log-on is there, before a call is spent on it;
// LogOnS calls it to fetch the values. On failure it leaves the text for the error box.
int CHostLink::CheckNetworkLogOn(QString *user, QString *password) {
  const profile::CredentialsResult logon = profile::LoadNetworkCredentials();
  // The cause lets ShowErrorBox offer to open Network Log-on.
  if (logon.status != profile::CredentialsStatus::Ok)
    cause_ = LinkCause::NetworkLogOnNotSetUp;
  switch (logon.status) {
  case profile::CredentialsStatus::Ok:
    if (user)
      *user = logon.credentials.user;
    if (password)
      *password = logon.credentials.password;
    return 0;
  case profile::CredentialsStatus::TooOpen:
    SetHostErrorText("Network log-on file is readable by others: make it private (chmod 600)");
    break;
  case profile::CredentialsStatus::Missing:
    SetHostErrorText(
        "Packet network log-on not set up: see Communications Settings, Network Log-on");
    break;
  default:
    SetHostErrorText(
        "Network log-on unreadable: enter it in Communications Settings, Network Log-on");
    break;
  }
  return LinkCode::HostError;
}

int CHostLink::LocalCall() {
  // The result is not used: whether the host is there shows in the access-method request that
  // follows.
  WaitFor("CALL\r", "xyzzy", 30);
  return 0;
}

// Asks the host which access method to use from now on. It is the last step of a log-on and goes
// through SendFrame a second time, inside the call that is still waiting to send its own frame.
int CHostLink::RequestAccessMethod() {
  ReportStatus(LinkState.state, QStringLiteral("Requesting Access Method"));
  verbose_ = 1;
  DrainReply();
  readPosition_ = 0;
  receivedCount_ = 0;
  // The frame that made SendFrame dial is still waiting in this buffer. It is put back at the end
  // so that SendFrame can go on with it.
  const auto savedSend = sendBuffer_;
  sendBuffer_.fill(0);
  receiveBuffer_.fill(0);

  BuildHeader(frame::kTypeAccessMethod);
  SetRequestBody(QByteArray());
  int r = SendControlMessage();
  if (r == 0) {
    if (ReceivedWord(frame::kOffStatus) != 0) {
      ReadErrorText();
      r = LinkCode::HostError;
    } else {
      receivedCount_ = ReplyLength();
    }
  }
  if (r == 0) {
    std::copy_n(receiveBuffer_.data() + frame::kHeaderSize, accessAnswer_.size(),
                accessAnswer_.begin());
    const char letter = static_cast<char>(accessAnswer_[2]);
    // The third body byte is the method letter. It is looked at only when the answer is long
    // enough to hold it, and letters other than P and S leave the settings alone. The call under
    // way keeps its own method.
    if (ReplyLength() >= 3 && (letter == 'P' || letter == 'S'))
      profile::MergeCommSettingsFile(QString(QChar::fromLatin1(letter)));
  }
  // The header of this answer must not be taken for the one of the request still to be sent.
  receiveBuffer_.fill(0);
  sendBuffer_ = savedSend;
  cancel_ = 0;
  return r;
}

// ---------------------------------------------------------------- request exchange

int CHostLink::NSPsend(const QByteArray &recordCode, const QByteArray &requestText, int *hostStatus,
                       int *replyLength) {
  cancel_ = 0;
  cause_ = LinkCause::None;
  hostlink::LineIdleTimer().NoteRequest();
  Trace("\r\nIn NSPsend");
  // The body starts with a code of exactly ten characters, cut or filled with blanks: "ABC" gets
  // seven. The text is cut so that both fit into one frame. The body is kept for ReadReply, which
  // may have to send it again.
  requestBody_ = recordCode.left(10).leftJustified(10, ' ');
  requestBody_ += requestText.left(static_cast<qsizetype>(frame::kMaxBody) - 10);
  // Counts for the whole life of this request: the tries made here and those ReadReply adds later
  // share one limit of four.
  attemptsUsed_ = 0;
  const int r = Exchange(hostStatus, replyLength);
  // Noted a second time because the exchange itself, with dialling, may have taken minutes.
  hostlink::LineIdleTimer().NoteRequest();
  cancel_ = 0;
  return r;
}

int CHostLink::Exchange(int *hostStatus, int *replyLength) {
  int r = 0;
  int status = 0;
  while (attemptsUsed_ < kAttempts) {
    ++attemptsUsed_;
    if (LinkState.state < LinkStates::Online || LineLost()) {
      // A line lost while on line is prepared afresh, from a new port: the old one may
      // have gone with the line.
      LinkState.state = LinkStates::Offline;
      // Every failure to open ends the loop: the remaining tries are for requests that went wrong
      // on an open port.
      r = OpenPort();
      if (r != 0) {
        LinkState.state = LinkStates::Offline;
        ReportStatus(LinkStates::Offline, QStringLiteral("Modem Off-Line"));
        break;
      }
    }
    Trace("\r\nAbout To Send The Request");
    ReportStatus(LinkState.state, QStringLiteral("Sending Interactive Request"));
    // Must come before the buffers are cleared, since the old header tells how many bytes are
    // still to come. The counters are reset after it for the same reason.
    DrainReply();
    readPosition_ = 0;
    receivedCount_ = 0;
    status = 0;
    sendBuffer_.fill(0);
    receiveBuffer_.fill(0);

    BuildHeader(frame::kTypeRequest);
    SetRequestBody(requestBody_);

    r = SendRequest();
    if (r == 0) {
      status = ReceivedWord(frame::kOffStatus);
      if (status == 0) {
        if (replyLength)
          *replyLength = ReplyLength();
        // Takes back the step SendFrame made, so after an empty reply the next request goes out
        // under the same number. IsCopyOfTakenAnswer allows for this.
        if (ReplyLength() == 0)
          --LinkState.sendSeq;
        LinkState.state = LinkStates::ProcessingResponses;
        ReportStatus(LinkStates::ProcessingResponses, QStringLiteral(" Processing Responses "));
      } else {
        ReadErrorText();
        r = LinkCode::HostError;
      }
    }
    // Success and the codes up to HostError are final. Higher codes send the request again while
    // tries are left, and the last result is returned.
    if (r <= LinkCode::HostError)
      break;
  }
  if (hostStatus)
    *hostStatus = status;
  return r;
}

int CHostLink::AskAgain() {
  // The cut or damaged reply is dropped whole: none of it is handed out.
  readPosition_ = 0;
  receivedCount_ = 0;
  receiveBuffer_.fill(0);
  int status = 0;
  int length = 0;
  const int r = Exchange(&status, &length);
  cancel_ = 0;
  return r;
}

int CHostLink::ReadReply(char *destination, int count, int *delivered, bool *endOfReply,
                         bool useWait, int seconds) {
  for (;;) {
    const int r = ReadReplyOnce(destination, count, delivered, endOfReply, useWait, seconds);
    // These three can be cured by asking again. Other codes, a cancel among them, go straight back
    // to the caller.
    const bool lostOrDamaged =
        r == LinkCode::BodyCheckFailed || r == LinkCode::LineDisconnected || r == LinkCode::Timeout;
    if (!lostOrDamaged || attemptsUsed_ >= kAttempts || requestBody_.isEmpty())
      return r;
    if (const int again = AskAgain())
      return again;
  }
}

int CHostLink::ReadReplyOnce(char *destination, int count, int *delivered, bool *endOfReply,
                             bool useWait, int seconds) {
  ReportStatus(LinkState.state, QString());
  if (cancel_ == 1)
    return LinkCode::Cancelled;
  if (delivered)
    *delivered = 0;
  if (endOfReply)
    *endOfReply = false;
  if (count <= 0)
    count = 0;
  const int length = ReplyLength();

  if (length > static_cast<int>(frame::kMaxBody)) {
    // For a reply in a file both counters hold the bytes handed out so far, so reaching the
    // announced length means the end.
    if (receivedCount_ >= length) {
      if (endOfReply)
        *endOfReply = true;
      return 0;
    }
    QFile file(ReplyFileNativePath());
    if (!file.open(QIODevice::ReadOnly))
      return LinkCode::ReplyFileFailed;
    // The file is opened anew on each call and read on from the last position. Its bytes are
    // handed out as they are, without the replacing done below for a reply from the line.
    const qint64 got = file.seek(readPosition_) ? file.read(destination, count) : 0;
    const int n = got > 0 ? static_cast<int>(got) : 0;
    if (delivered)
      *delivered = n;
    readPosition_ += n;
    receivedCount_ = readPosition_;
    // A file shorter than announced is all there is: its end is the reply's end.
    if (n == 0 && count > 0 && file.atEnd() && endOfReply) {
      *endOfReply = true;
      receivedCount_ = length;
    }
    return 0;
  }

  // The end is reported by the call after the one that delivered the last bytes, with nothing
  // delivered. An empty reply reports it on the first call.
  if (readPosition_ >= length) {
    if (endOfReply)
      *endOfReply = true;
    LinkState.state = LinkStates::Online;
    return 0;
  }

  // Never wait for more than the reply still owes.
  const int wanted = std::min(count, length - receivedCount_);
  if (wanted > 0) {
    int got = 0;
    const int waitSeconds = useWait ? seconds : 5;
    const int r = ReceiveBytes(receiveBuffer_.data() + frame::kHeaderSize + receivedCount_, wanted,
                               waitSeconds, &got);
    // Bytes that came before a time-out are counted, so the next call goes on behind them.
    receivedCount_ += got;
    // A lost line ends the wait at once, and a whole wait without a byte while bytes are
    // still owed means the reply was cut: what arrived is never handed out as the reply.
    if (r == LinkCode::LineDisconnected || r == LinkCode::Cancelled ||
        (r == LinkCode::Timeout && got == 0))
      return r;
  }

  // The whole body is there: its check value decides whether it may be handed out.
  if (receivedCount_ == length && !bodyChecked_) {
    int got = 0;
    const int r = ReceiveBytes(receiveBuffer_.data() + frame::kHeaderSize + length,
                               static_cast<int>(frame::kCheckSize), useWait ? seconds : 5, &got);
    // Without its check value a body is not known to be whole.
    if (r != 0)
      return r;
    // The check value is on the line once. Without this mark the next call would wait for a second
    // one.
    bodyChecked_ = true;
    feed_.FrameBody(hostlink::LineDirection::Received, receiveBuffer_.data() + frame::kHeaderSize,
                    static_cast<std::size_t>(length));
    if (!frame::BodyCheckOk(receiveBuffer_.data() + frame::kHeaderSize,
                            static_cast<std::size_t>(length)))
      bodyDamaged_ = true;
    else if (got == static_cast<int>(frame::kCheckSize))
      NoteLineQuiet(); // the whole reply is in: the next frame's pause starts now
  }
  // The mark stays until the next reply header is read, so further calls for the same reply fail
  // as well.
  if (bodyDamaged_)
    return LinkCode::BodyCheckFailed;

  if (receivedCount_ == 0 || readPosition_ >= receivedCount_)
    return 0;
  const int available = receivedCount_ - readPosition_;
  int n;
  // Hands out a full piece, or the shorter last one. With a count of 100, 60 bytes waiting and
  // more still owed, nothing is delivered and the caller asks again; with 50 left of a body that
  // is complete, those 50 are delivered.
  if (available >= count)
    n = count;
  else if (receivedCount_ < length)
    return 0;
  else
    n = available;

  const std::uint8_t *source = receiveBuffer_.data() + frame::kHeaderSize + readPosition_;
  bool stopped = false;
  for (int i = 0; i < n; ++i) {
    // From the first zero byte on, the rest of this piece becomes blanks, as do characters outside
    // 0x20 to 0x7E. The length stays the same: "AB", a zero and "C" come out as "AB" and two
    // blanks.
    if (source[i] == 0)
      stopped = true;
    const int c = stopped ? 0 : source[i];
    destination[i] = (c >= 0x20 && c <= 0x7E) ? static_cast<char>(c) : ' ';
  }
  readPosition_ += n;
  if (delivered)
    *delivered = n;
  return 0;
}

// Takes the unread rest of a reply off the line, so it does not run into the next answer. It
// relies on the old header and count, so it must run before either is reset.
void CHostLink::DrainReply() {
  const int length = ReplyLength();
  // A reply that came as a file has nothing left on the line.
  if (length > static_cast<int>(frame::kMaxBody) || receivedCount_ >= length)
    return;
  ReportStatus(LinkState.state, QStringLiteral("Cleaning Up Receive Buffer"));
  // The bound keeps a wrong length from writing past the receive buffer.
  const int missing = std::min(length, static_cast<int>(kBodyCapacity)) - receivedCount_;
  if (missing > 0)
    ReceiveBytes(receiveBuffer_.data() + frame::kHeaderSize + receivedCount_, missing, 10);
  quietSinceMs_ = -1; // the rest of that reply was still coming: the pause starts again
}

int CHostLink::ReceiveReplyFile() {
  const int method = static_cast<int>(LeadingNumber(LinkState.settings.transferMethod));
  const QString target = ReplyFileNativePath();
  // A file left from an earlier reply must never be read as this one.
  QFile::remove(target);
  kit::CommPort *port = LinkPort();
  if (method < 0 || method > 4 || !port)
    return 0;

  kit::TransferCallbacks callbacks;
  callbacks.message = [this](const std::string &message) {
    ReportStatus(LinkStates::Transferring, QString::fromStdString(message));
  };
  callbacks.progress = [this](kit::ProtocolNumber protocol, kit::Direction direction,
                              long byteCount) {
    const long count = byteCount < 0 ? 0 : byteCount;
    // Progress is reported only when the count has changed, so repeated calls do not flood the
    // status line.
    if (count <= 0 || count == lastProgressCount)
      return;
    lastProgressCount = count;
    ReportStatus(LinkStates::Transferring,
                 QStringLiteral("%1: %2 Byte Count ->%3")
                     .arg(QString::fromLatin1(kit::ProtocolName(protocol)),
                          direction == kit::Direction::Send ? QStringLiteral("Send")
                                                            : QStringLiteral("Receive"))
                     .arg(count));
  };
  // Pumping during the transfer keeps the windows alive and lets a cancel come in, which the next
  // callback passes on to the protocol.
  callbacks.idle = [this] { PumpOneMessage(); };
  callbacks.abortRequested = [this] { return cancel_ == 1; };
  std::string storageReason;
  // Filled when the file could not be written; after the transfer this tells a storage failure
  // from one on the line.
  callbacks.storageFailed = [&storageReason](const std::string &reason) { storageReason = reason; };
  const int options[] = {1006, 1007, 27, 0};
  kit::TransferOptions transferOptions = kit::TransferOptions::FromList(options);
  transferOptions.announcedLength = ReceivedWord(frame::kOffLength);
  feed_.Note(QStringLiteral("Receiving the reply as a file, protocol %1").arg(method));
  const int r = kit::ReceiveFile(*port, method, target.toStdString(), callbacks, transferOptions);
  feed_.Note(r < 0 ? QStringLiteral("File transfer failed")
                   : QStringLiteral("File transfer ended"));
  // The line did its part; asking again would fill the same disk.
  if (r < 0 && !storageReason.empty()) {
    cause_ = LinkCause::ReplyNotSaved;
    SetHostErrorText("The reply could not be saved in .\\" + replyFilePath_.toLatin1() + ":");
    SetErrorDetail(LinkCode::HostError, QString::fromStdString(storageReason));
    return LinkCode::HostError;
  }
  return r < 0 ? LinkCode::TransferFailed : 0;
}

void CHostLink::HangUp() {
  cancel_ = 0;
  feed_.Note(QStringLiteral("Hang up"));
  // A device or connection that is gone has no modem left to hang up.
  if (kit::CommPort *gone = LinkPort(); gone && !gone->IsOpen())
    CloseLinkPort();
  if (kit::CommPort *port = LinkPort()) {
    // Tries the gentle way first, DTR, and then goes on to commands. The modem is told to hang up
    // and reset whether or not DTR worked.
    LinkState.state = LinkStates::Disconnecting;
    ReportStatus(LinkStates::Disconnecting, QStringLiteral("Disconnecting..."));
    platform::WaitCursor cursor;
    port->SetDtr(false);
    Delay(8000);
    port->SetDtr(true);
    Delay(1000);
    // Whatever is still waiting (an unread reply) must not answer for the modem.
    port->DrainInput();
    // Carrier still on means the modem did not react to DTR. It is in data mode then, and "+++"
    // has to bring it to command mode before ATH can be understood.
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
    ReportStatus(LinkState.state, QStringLiteral("Hanging Up..."));
    if (WaitFor("ATH\r", "OK", 5) != 0)
      WaitFor("ATH\r", "OK", 5);
    ReportStatus(LinkState.state, QStringLiteral("Resetting..."));
    if (WaitFor("ATZ\r", "OK", 5) != 0)
      WaitFor("ATZ\r", "OK", 5);
    CloseLinkPort();
  }
  // Set whatever the modem answered, and also when there was no port: from here on the next
  // request opens the port afresh.
  LinkState.state = LinkStates::Offline;
  feed_.Note(QStringLiteral("Off line"));
  ReportStatus(LinkStates::Offline, QStringLiteral("Modem Off-Line"));
  cancel_ = 0;
}

bool CHostLink::HangUpIfOnline() {
  // Busy means that this call came from an event handler inside a link wait. Hanging up there
  // would close the port under the code that is still waiting on it.
  if (Busy() || LinkState.state < LinkStates::Online)
    return false;
  HangUp();
  return true;
}

// A shorter hang-up for the end of the program: it sends its commands without waiting for an OK,
// reports no status, and leaves both the port and the state as they are.
void CHostLink::ExitHangUp() {
  kit::CommPort *port = LinkPort();
  // On line means 4 or more: a reply read from a file leaves 7.
  if (LinkState.state < LinkStates::Online || !port || !port->IsOpen())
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
    // Five rounds of "+++", with gaps of 500, 400, 300, 200 and 100 ms between the characters and
    // half a second of silence after each round.
    for (int pause = 500; pause >= 100; pause -= 100) {
      for (int i = 0; i < 3; ++i) {
        port->WriteChar('+', 500);
        Delay(pause);
      }
      Delay(500);
    }
  }
  // Tested again, since the rounds above may have ended the call; ATH is needed only if the
  // carrier is still on.
  if (port->Carrier()) {
    port->WriteText("ATH", -1);
    Delay(500);
  }
  Delay(250);
  port->WriteText("ATZ\r", 0);
}
