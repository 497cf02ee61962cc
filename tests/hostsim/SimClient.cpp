/*
 * Runs the simulator as a child process and talks to it through a TCP socket that carries telnet
 * with serial-port commands. Outgoing data is escaped in Send, while port settings go straight to
 * the socket as sub-negotiations. Incoming bytes pass through Pump into Decode, which strips the
 * telnet layer, updates the carrier state and appends plain data to input_. The waiting and
 * reading methods all take from that one buffer, so what one leaves unread the next one sees. The
 * modem, log-on and frame steps are built on them and block until answered or timed out.
 */
#include "tests/hostsim/SimClient.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace hostsimtest {

namespace {

// Typed as char so that they compare equal to QByteArray elements even where char is signed and
// 255 is held as -1.
constexpr char kIac = char(255);
constexpr char kSb = char(250);
constexpr char kSe = char(240);

// Created on first use and removed with its logs when the test program exits.
QTemporaryDir &LogDir() {
  static QTemporaryDir dir;
  return dir;
}

// Builds IAC SB 44 command value IAC SE, where 44 is the RFC 2217 option. A 255 in the value is
// doubled so it can't be read as the end. DTR on, for example, is 255 250 44 5 8 255 240.
QByteArray ComPort(quint8 command, const QByteArray &value) {
  QByteArray out;
  out += kIac;
  out += kSb;
  out += char(44);
  out += char(command);
  for (char c : value) {
    out += c;
    if (c == kIac)
      out += c;
  }
  out += kIac;
  out += kSe;
  return out;
}

} // namespace

QString SimulatorPath() {
  return QStringLiteral(QRB_HOSTSIM_PATH);
}

// Port 0 asks for any free port, so tests can run side by side; SimProcess::Port() gives the real
// one. A time scale passed by the caller is kept.
QStringList FastOptions(QStringList more) {
  const QString scale = qEnvironmentVariable("QRB_TIME_SCALE", QStringLiteral("0.01"));
  more << QStringLiteral("--port") << QStringLiteral("0") << QStringLiteral("--verbose");
  if (!more.contains(QStringLiteral("--time-scale")))
    more << QStringLiteral("--time-scale") << scale;
  return more;
}

SimProcess::SimProcess(QStringList arguments) {
  static int counter = 0;
  // The counter gives each simulator its own log, so one test never reads another's output.
  logPath_ = LogDir().filePath(QStringLiteral("sim-%1.log").arg(++counter));
  // Must come before Start: QProcess applies a redirection only when the process is launched.
  sim_.Process().setStandardErrorFile(logPath_);
  sim_.Start(arguments, 15000);
}

SimProcess::~SimProcess() {
  // Stopped by a signal first, so that the sanitizers report into the log.
  QProcess &process = sim_.Process();
  if (process.state() != QProcess::NotRunning) {
    process.terminate();
    if (!process.waitForFinished(10000))
      sim_.Stop();
  }
  // Under the sanitizers the simulator reports into its log: make that a failure.
  const QString log = Log();
  // EXPECT and not ASSERT, because a fatal assertion returns from the function and can't be used
  // in a destructor.
  for (const char *marker : {"AddressSanitizer", "LeakSanitizer", "runtime error:"})
    EXPECT_FALSE(log.contains(QLatin1String(marker))) << log.right(4000).toStdString();
}

// Reads the file anew on each call, so a later call sees more; a file that can't be opened gives
// an empty string.
QString SimProcess::Log() const {
  QFile file(logPath_);
  if (file.open(QIODevice::ReadOnly))
    return QString::fromUtf8(file.readAll());
  return {};
}

// A failed connection is not reported here; it shows in Connected() and in waits that return
// false.
SimClient::SimClient(quint16 port) {
  socket_.connectToHost(QStringLiteral("127.0.0.1"), port);
  socket_.waitForConnected(5000);
  socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
  // As the workstation's port does: carrier reports only, and DTR on.
  SetModemStateMask(0x88);
  SetDtr(true);
}

bool SimClient::Connected() const {
  return socket_.state() == QAbstractSocket::ConnectedState;
}

// A data byte of 255 is doubled, or the server would take it for a telnet command. Callers pass
// plain bytes and must not escape them first.
void SimClient::Send(const QByteArray &bytes) {
  QByteArray escaped;
  escaped.reserve(bytes.size());
  for (char c : bytes) {
    escaped += c;
    if (c == kIac)
      escaped += c;
  }
  socket_.write(escaped);
  socket_.flush();
}

void SimClient::SetDtr(bool on) {
  socket_.write(ComPort(5, QByteArray(1, on ? char(8) : char(9))));
  socket_.flush();
}

// The speed goes as four bytes, highest first: 2400 is 0x0960 and is sent as 0, 0, 9, 96.
void SimClient::SetBaudRate(quint32 bps) {
  QByteArray v(4, '\0');
  v[0] = char(bps >> 24);
  v[1] = char(bps >> 16);
  v[2] = char(bps >> 8);
  v[3] = char(bps);
  socket_.write(ComPort(1, v));
  socket_.flush();
}

void SimClient::SetModemStateMask(quint8 mask) {
  socket_.write(ComPort(11, QByteArray(1, char(mask))));
  socket_.flush();
}

// Takes the content between IAC SB and IAC SE, already unescaped. Only modem-state reports (107)
// count, and bit 0x80 of their value is the carrier; anything else is ignored.
void SimClient::SubNegotiation(const QByteArray &sb) {
  if (sb.size() >= 3 && quint8(sb[0]) == 44 && quint8(sb[1]) == 107) {
    carrier_ = (quint8(sb[2]) & 0x80) != 0;
    ++modemStateReports_;
  }
}

void SimClient::Decode(const QByteArray &raw) {
  // A telnet sequence may be split between two reads, so the unfinished tail of the last one goes
  // in front. If a read ends in a single 255 and the next begins with 255, the two together give
  // one data byte.
  QByteArray b = telnetRest_ + raw;
  telnetRest_.clear();
  qsizetype i = 0;
  while (i < b.size()) {
    if (b[i] != kIac) {
      input_ += b[i++];
      continue;
    }
    if (i + 1 >= b.size())
      break;
    const quint8 verb = quint8(b[i + 1]);
    if (verb == 255) {
      input_ += kIac;
      i += 2;
    } else if (verb == 250) {
      // Find IAC SE, skipping doubled IACs inside.
      qsizetype j = i + 2;
      QByteArray sb;
      bool done = false;
      while (j + 1 < b.size()) {
        if (b[j] == kIac && b[j + 1] == kSe) {
          done = true;
          break;
        }
        // Doubled bytes are consumed as a pair, so in 255 255 240 the second 255 is not mistaken
        // for the start of IAC SE.
        if (b[j] == kIac && b[j + 1] == kIac) {
          sb += kIac;
          j += 2;
          continue;
        }
        sb += b[j++];
      }
      // The end has not arrived: i still points at the opening IAC, so the whole sub-negotiation
      // is kept and scanned again after the next read.
      if (!done)
        break;
      SubNegotiation(sb);
      i = j + 2;
    } else if (verb >= 251) {
      // WILL, WONT, DO and DONT (251 to 254) carry an option byte. They are dropped without an
      // answer.
      if (i + 2 >= b.size())
        break;
      i += 3;
    } else {
      i += 2;
    }
  }
  telnetRest_ = b.mid(i);
}

// Bytes already in the socket are decoded without waiting, even after the peer has closed. Only
// when nothing arrives does the result tell whether the line is still up.
bool SimClient::Pump(int ms) {
  if (socket_.bytesAvailable() == 0 && !socket_.waitForReadyRead(ms))
    return Connected();
  Decode(socket_.readAll());
  return true;
}

bool SimClient::WaitFor(const QByteArray &text, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  for (;;) {
    // Searched before the time and connection checks, so text that came with the last read still
    // counts after a hang-up.
    const qsizetype at = input_.indexOf(text);
    if (at >= 0) {
      input_.remove(0, at + text.size());
      return true;
    }
    if (deadline.hasExpired() || !Connected())
      return false;
    // Short slices of 1 to 50 ms keep the wait close to its deadline.
    Pump(static_cast<int>(std::max<qint64>(1, std::min<qint64>(50, deadline.remainingTime()))));
  }
}

QByteArray SimClient::ReadFor(int ms) {
  QDeadlineTimer deadline(ms);
  while (!deadline.hasExpired() && Connected())
    Pump(static_cast<int>(std::max<qint64>(1, std::min<qint64>(20, deadline.remainingTime()))));
  Pump(0);
  // Includes input left over from before the call, which makes this a way to drain the buffer.
  QByteArray out = input_;
  input_.clear();
  return out;
}

QByteArray SimClient::ReadBytes(int count, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (input_.size() < count && !deadline.hasExpired() && Connected())
    Pump(static_cast<int>(std::max<qint64>(1, std::min<qint64>(50, deadline.remainingTime()))));
  const QByteArray out = input_.left(count);
  input_.remove(0, out.size());
  return out;
}

bool SimClient::WaitForCarrier(bool on, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  // The carrier changes only while Pump decodes a report, so the loop has to keep reading; data
  // that arrives meanwhile stays in input_.
  while (carrier_ != on && !deadline.hasExpired() && Connected())
    Pump(20);
  return carrier_ == on;
}

void SimClient::Close() {
  socket_.disconnectFromHost();
  if (socket_.state() != QAbstractSocket::UnconnectedState)
    socket_.waitForDisconnected(2000);
}

// Earlier input is not cleared, so a left-over text, or the echo of the command itself, can
// satisfy the wait. Choose an expected text that neither contains.
bool SimClient::Command(const QByteArray &command, const QByteArray &expect, int timeoutMs) {
  Send(command + "\r");
  return WaitFor(expect, timeoutMs);
}

bool SimClient::DialAndLogOnP(const QByteArray &number, const QByteArray &init) {
  return Command("ATZ", "OK") && Command(init, "OK") && Command("ATDT " + number, "CONNECT") &&
         WaitFor("-on: ") && Command("ZORERI", "DOZ READY\r\n");
}

bool SimClient::ReachNetworkCommandState(const QByteArray &init) {
  if (!(Command("ATZ", "OK") && Command(init, "OK") && Command("ATDT 18005553434", "CONNECT 2400")))
    return false;
  Send("@D\r");
  ReadFor(50);
  // Send returns nothing, so the comma expression supplies the true that keeps the chain going.
  // The answers to both SET lines are not awaited and stay in the input.
  return Command("", "TERMINAL=") && Command("D1", "(AAA,LLL)=") && Command("413,709", "@") &&
         (Send("SET 1:0,2:0,3:0,4:5,6:0,7:0,9:0,12:0,13:0,0:0,57:0,63:0\r"), true) &&
         (Send("SET 19:0,21:0\r"), true);
}

bool SimClient::DialAndLogOnS(const QByteArray &user, const QByteArray &password,
                              const QByteArray &init) {
  return ReachNetworkCommandState(init) &&
         Command("C ZORERI," + user + "," + password, "DOZ READY\r\n");
}

// Uses the current sendSeq without advancing it, so a frame built twice carries the same sequence
// number.
QByteArray SimClient::Frame(std::uint16_t type, const QByteArray &body) const {
  hostlink::frame::Header h;
  h.sequence = sendSeq;
  h.type = type;
  h.dialAttempts = 1;
  h.accessMethod = accessMethod;
  h.userId = hostlink::frame::PadUserId16(userId);
  h.userIdCheck = hostlink::frame::UserIdCheck(userId);
  const auto bytes =
      hostlink::frame::EncodeFrame(h, std::string_view(body.constData(), size_t(body.size())),
                                   hostlink::frame::ByteOrder::LowFirst);
  return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

SimClient::Reply SimClient::ReadReply(int timeoutMs) {
  Reply r;
  const QByteArray head = ReadBytes(42, timeoutMs);
  if (head.size() < 42)
    return r;
  r.headerOk = hostlink::frame::DecodeHeader(
      reinterpret_cast<const std::uint8_t *>(head.constData()), r.header, &r.order);
  // Without a usable body length there is nothing more to read: the reply is complete, but bodyOk
  // stays false.
  if (r.header.bodyLength == 0 || r.header.bodyLength > hostlink::frame::kMaxBody) {
    r.complete = true;
    return r;
  }
  // The two extra bytes are the check value. A body length of 100 reads 102 bytes, checks them
  // together and keeps 100 in body.
  const QByteArray rest = ReadBytes(r.header.bodyLength + 2, timeoutMs);
  if (rest.size() < r.header.bodyLength + 2) {
    r.body = rest;
    return r;
  }
  r.complete = true;
  r.body = rest.left(r.header.bodyLength);
  r.bodyOk = hostlink::frame::BodyCheckOk(reinterpret_cast<const std::uint8_t *>(rest.constData()),
                                          r.header.bodyLength);
  return r;
}

SimClient::Reply SimClient::Exchange(std::uint16_t type, const QByteArray &body, int timeoutMs) {
  // Drops leftovers so that the 42 header bytes are counted from the start of this reply.
  input_.clear();
  Send(Frame(type, body));
  Reply r = ReadReply(timeoutMs);
  // The sequence moves on only after a complete reply with a good header and status 0. A caller
  // that reads a late reply through ReadReply must advance sendSeq itself.
  if (r.complete && r.headerOk && r.header.status == 0)
    ++sendSeq;
  return r;
}

QByteArray SimClient::RequestBody(const QByteArray &code, const QByteArray &record) {
  return code.leftJustified(10, ' ') + record;
}

SimClient::Reply SimClient::Request(const QByteArray &code, const QByteArray &record,
                                    int timeoutMs) {
  return Exchange(hostlink::frame::kTypeRequest, RequestBody(code, record), timeoutMs);
}

// Fixed-width fields, each text preceded by its two-digit length. "A1234567895" with the default
// shipper gives PT22, 06, the shipper filled to 10, 00, ten blanks, T, 11 and the number filled to
// 40: 71 characters.
QByteArray TrackingRecord(const QByteArray &tracking, const QByteArray &shipper) {
  return "PT22" + QByteArray::number(shipper.size()).rightJustified(2, '0') +
         shipper.leftJustified(10, ' ') + "00" + QByteArray(10, ' ') + "T" +
         QByteArray::number(tracking.size()).rightJustified(2, '0') +
         tracking.leftJustified(40, ' ');
}

} // namespace hostsimtest

namespace hostsimtest {

int RunReceiver(SimClient &client, const QString &program, const QStringList &arguments,
                const QString &workingDirectory, int timeoutMs, QByteArray *stderrText) {
  QProcess p;
  p.setWorkingDirectory(workingDirectory);
  p.start(program, arguments);
  if (!p.waitForStarted(5000))
    return -1;
  QDeadlineTimer deadline(timeoutMs);
  auto feed = [&] {
    if (!client.Pending().isEmpty()) {
      p.write(client.Pending());
      client.Pending().clear();
    }
  };
  // Hands over what the client had already received before the program started.
  feed();
  while (p.state() == QProcess::Running && !deadline.hasExpired()) {
    client.Pump(2);
    feed();
    // Besides waiting for output, this lets QProcess notice the exit, as no event loop runs here.
    p.waitForReadyRead(2);
    const QByteArray out = p.readAllStandardOutput();
    if (!out.isEmpty())
      client.Send(out);
    if (stderrText)
      *stderrText += p.readAllStandardError();
  }
  if (p.state() == QProcess::Running) {
    p.kill();
    p.waitForFinished(2000);
    return -1;
  }
  // Output written just before the exit is still buffered and has to reach the line too.
  const QByteArray out = p.readAllStandardOutput();
  if (!out.isEmpty())
    client.Send(out);
  if (stderrText)
    *stderrText += p.readAllStandardError();
  // A crash gives -1, the same as a time-out or a failed start.
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace hostsimtest
