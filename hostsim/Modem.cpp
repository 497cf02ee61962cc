/*
 * Plays a modem that takes AT commands, dials by a plan and then passes data both ways. ClientData
 * routes bytes by mode: to the command parser, to abort a dial, or through the noise to
 * OnlineData. StartDial arms a timer, DialFinished brings the call up and HangUp takes it down.
 * Results and line data share one paced queue, so a step that must follow earlier bytes is queued
 * with them as a callback. mode_ and connected_ are separate: after an escape the modem takes
 * commands while the call stays up.
 */
#include "hostsim/Modem.h"

#include "hostsim/Logger.h"
#include "hostsim/TimeScale.h"

#include <algorithm>

namespace hostsim {

namespace {

// Result codes of a Hayes modem, numeric form and words.
enum ResultCode {
  kOk = 0,
  kConnect = 1,
  kRing = 2,
  kNoCarrier = 3,
  kError = 4,
  // 5 is left out here because Result uses it for CONNECT at 1200 bits per second.
  kNoDialTone = 6,
  kBusy = 7,
  kNoAnswer = 8,
};

const char *ResultWord(int code) {
  switch (code) {
  case kOk:
    return "OK";
  case kConnect:
    return "CONNECT";
  case kRing:
    return "RING";
  case kNoCarrier:
    return "NO CARRIER";
  case kError:
    return "ERROR";
  case kNoDialTone:
    return "NO DIALTONE";
  case kBusy:
    return "BUSY";
  case kNoAnswer:
    return "NO ANSWER";
  default:
    return "ERROR";
  }
}

// Between the pluses of an escape at most the guard time may pass; under a
// small time scale that would be shorter than the network's own jitter (a
// client with Nagle's algorithm on spaces single bytes 40 ms apart), so the
// gap allowed never drops below this.
constexpr qint64 kEscapeGapFloorMs = 100;

} // namespace

// Each session seeds its own generator with the common seed plus its number, so the same traffic
// meets the same noise in the next run while sessions differ from each other. With seed 1, session
// 3 starts from 4.
Modem::Modem(int session, const SimOptions &options, SharedLine &shared, QObject *parent)
    : QObject(parent), session_(session), options_(options), shared_(shared),
      noise_(options.noiseSeed + static_cast<unsigned>(session)) {
  paced_.output = [this](const QByteArray &bytes) {
    if (output)
      output(bytes);
  };
  paced_.progressed = [this] {
    if (lineProgressed)
      lineProgressed();
  };
  dialTimer_.setSingleShot(true);
  connect(&dialTimer_, &QTimer::timeout, this, [this] { DialFinished(pendingOutcome_); });
  escapeTimer_.setSingleShot(true);
  connect(&escapeTimer_, &QTimer::timeout, this, &Modem::EscapeGuardPassed);
  stored_ = settings_;
  // OnlineData calls restart to measure the gap before a byte, which needs a timer that is already
  // running.
  lastInput_.start();
  // A leased line is up from the start, yet the modem still begins in command mode and goes on
  // line when the client sends CALL.
  if (options_.leasedLine) {
    connected_ = true;
    carrier_ = true;
  }
}

void Modem::Log(const QString &text) const {
  Logger::Line(session_, text);
}

void Modem::Shutdown() {
  dialTimer_.stop();
  escapeTimer_.stop();
  paced_.Clear();
}

void Modem::PurgeOutput() {
  paced_.Purge();
}

qsizetype Modem::QueuedBytes() const {
  return paced_.QueuedBytes();
}

void Modem::HangUp(const QString &why) {
  HangUp(why, true);
}

void Modem::HangUpWhenSent(const QString &why) {
  // The empty send is a marker behind the bytes already queued. The call may have ended by the
  // time it is reached, so connected_ is tested again to avoid a second NO CARRIER.
  paced_.Send({}, 0, [this, why] {
    if (connected_)
      HangUp(why, true);
  });
}

// Factory values, also what AT&F brings back. Registers 2 (escape character), 3 (line end), 4
// (line feed), 5 (backspace) and 12 (guard time) steer this modem; the others are just kept for
// the S command to read and set.
Modem::ModemSettings::ModemSettings() {
  s.fill(0);
  s[2] = '+';
  s[3] = '\r';
  s[4] = '\n';
  s[5] = 8;
  s[6] = 2;
  s[7] = 50;
  s[8] = 2;
  s[9] = 6;
  s[10] = 14;
  s[11] = 95;
  s[12] = 50;
}

// Under &C0 the client sees the carrier on whatever the line does; under &C1 it sees the real
// state.
bool Modem::CarrierDetect() const {
  return settings_.dcdMode == 0 || carrier_;
}

void Modem::SetLineSpeed(int bitsPerSecond) {
  if (bitsPerSecond > 0)
    lineSpeed_ = bitsPerSecond;
}

// 0 means no pacing. Otherwise a byte costs ten bits on the line, so 2400 bits per second give 240
// bytes per second, and a time scale of 0.5 doubles that to 480. Before a call the client's own
// line speed counts, during one the connect speed.
double Modem::LineBytesPerSecond() const {
  if (!options_.pace)
    return 0;
  const int speed = connected_ ? connectSpeed_ : lineSpeed_;
  return speed / 10.0 / TimeScale();
}

void Modem::SendModem(const QByteArray &bytes) {
  if (options_.silentModem)
    return;
  paced_.Send(bytes, LineBytesPerSecond());
}

// Queues the far end's bytes and decides at once whether a line fault falls inside them.
// lineBytesSent_ therefore counts bytes handed to the queue, which can be ahead of what has really
// gone out.
void Modem::SendLine(const QByteArray &bytes, double bytesPerSecond) {
  if (!connected_ || lineGone_ || bytes.isEmpty())
    return;
  QByteArray data = bytes;
  if (options_.noiseRate > 0) {
    // A byte that is hit gets exactly one of its eight bits flipped, so its length on the line and
    // the byte counts below stay the same.
    std::uniform_real_distribution<double> chance(0, 1);
    std::uniform_int_distribution<int> bit(0, 7);
    for (char &c : data)
      if (chance(noise_) < options_.noiseRate)
        c = static_cast<char>(c ^ (1 << bit(noise_)));
  }
  const double rate = bytesPerSecond > 0 ? bytesPerSecond : LineBytesPerSecond();
  // A carrier loss ends a dialled call only; a vanishing line ends any.
  const long carrierRoom = options_.leasedLine
                               ? -1
                               : RoomBeforeLineEnd(options_.dropCarrierAfter,
                                                   options_.dropCarrierTimes, shared_.carrierDrops);
  const long vanishRoom =
      RoomBeforeLineEnd(options_.vanishAfter, options_.vanishTimes, shared_.lineVanishes);
  // The fault that comes first wins, and at the same byte the vanishing line beats the carrier
  // loss. A room of -1 means that fault is not due.
  const bool vanishFirst = vanishRoom >= 0 && (carrierRoom < 0 || vanishRoom <= carrierRoom);
  const long room = vanishFirst ? vanishRoom : carrierRoom;
  // With a fault after 1000 bytes and 900 already counted, the room is 100: of a block of 150 the
  // first 100 are sent and 50 are dropped. A block of exactly 100 also triggers the fault, right
  // after its last byte.
  if (room >= 0 && data.size() >= room) {
    data.truncate(room);
    lineBytesSent_ += room;
    paced_.Send(data, rate, [this, vanishFirst] {
      // The call may have ended while these bytes were waiting, and several blocks can be queued
      // with a fault attached. The test lets the first one act, so one connection counts once in
      // the shared totals.
      if (!connected_ || lineGone_)
        return;
      if (vanishFirst) {
        lineGone_ = true;
        ++shared_.lineVanishes;
        Log(QStringLiteral("line vanished after %1 bytes").arg(lineBytesSent_));
        if (lineVanished)
          lineVanished();
        return;
      }
      ++shared_.carrierDrops;
      HangUp(QStringLiteral("carrier lost after %1 bytes").arg(lineBytesSent_), true);
    });
    return;
  }
  lineBytesSent_ += data.size();
  paced_.Send(data, rate);
}

// happened comes from the shared counters, so times limits the fault over the modems that share
// them; a negative times sets no limit. The result is never below 0 for a fault that is due, even
// when the count has already passed the mark.
long Modem::RoomBeforeLineEnd(long after, int times, int happened) const {
  if (after < 0 || (times >= 0 && happened >= times))
    return -1;
  return std::max(0L, after - lineBytesSent_);
}

// Compares what the client sees before and after, not carrier_ itself, so under &C0 no change is
// reported.
void Modem::SetCarrier(bool on) {
  const bool before = CarrierDetect();
  carrier_ = on;
  if (before != CarrierDetect() && carrierChanged)
    carrierChanged(CarrierDetect());
}

void Modem::SetDtr(bool on) {
  if (dtr_ == on)
    return;
  dtr_ = on;
  Log(on ? QStringLiteral("DTR on") : QStringLiteral("DTR off"));
  // Under &D0 the modem ignores DTR. Any other setting ends a dial or a dialled call when DTR
  // drops.
  if (on || settings_.dtrMode == 0)
    return;
  if (mode_ == Mode::Dialling) {
    dialTimer_.stop();
    mode_ = Mode::Command;
    Result(kNoCarrier);
  }
  // A leased line cannot be hung up from this side: it stays connected and the modem merely leaves
  // the on-line mode.
  if (connected_ && !options_.leasedLine)
    HangUp(QStringLiteral("DTR dropped"), true);
  else if (mode_ == Mode::Online)
    mode_ = Mode::Command;
  // &D3 also resets the modem to the stored profile. This comes last, so the NO CARRIER above
  // still follows the settings in force during the call.
  if (settings_.dtrMode == 3)
    settings_ = stored_;
  commandLine_.clear();
}

void Modem::ClientData(const QByteArray &bytes) {
  if (bytes.isEmpty())
    return;
  // A silent modem drops the input before it is parsed, echoed or taken as a dial abort. The timer
  // still restarts, as it does for other input.
  if (options_.silentModem && mode_ != Mode::Online) {
    lastInput_.restart();
    return;
  }
  switch (mode_) {
  case Mode::Command:
    for (char c : bytes)
      CommandByte(c);
    lastInput_.restart();
    break;
  case Mode::Dialling:
    // Any key aborts a dial in progress.
    dialTimer_.stop();
    mode_ = Mode::Command;
    Log(QStringLiteral("dial aborted by input"));
    Result(kNoCarrier);
    lastInput_.restart();
    break;
  case Mode::Online:
    // The noise comes before the escape check, so a flipped bit can break an escape just as it
    // damages data.
    OnlineData(NoisyInput(bytes));
    break;
  }
}

QByteArray Modem::NoisyInput(const QByteArray &bytes) {
  if (options_.noiseInRate <= 0)
    return bytes;
  QByteArray data = bytes;
  std::uniform_real_distribution<double> chance(0, 1);
  std::uniform_int_distribution<int> bit(0, 7);
  for (char &c : data)
    if (chance(noise_) < options_.noiseInRate)
      c = static_cast<char>(c ^ (1 << bit(noise_)));
  return data;
}

void Modem::CommandByte(char c) {
  // Read again for each byte, because a command may just have changed S3 or S5.
  const auto cr = static_cast<char>(settings_.s[3]);
  const auto bs = static_cast<char>(settings_.s[5]);
  if (settings_.echo)
    SendModem(QByteArray(1, c));
  if (c == cr) {
    // The buffer is emptied before the command runs, so whatever the command sets off finds a
    // fresh line.
    const QByteArray line = commandLine_;
    commandLine_.clear();
    ExecuteCommandLine(line);
    return;
  }
  if (c == bs || c == 127) {
    commandLine_.chop(1);
    return;
  }
  if (c == '\n' || c == 0)
    return;
  commandLine_.append(c);
  // "A/" repeats the last command at once.
  if (commandLine_.size() == 2 && (commandLine_[0] == 'A' || commandLine_[0] == 'a') &&
      commandLine_[1] == '/') {
    commandLine_.clear();
    ExecuteCommandLine(lastCommand_);
    return;
  }
  // An endless line without a line end keeps its last 255 bytes and loses the oldest ones.
  if (commandLine_.size() > 255)
    commandLine_.remove(0, commandLine_.size() - 255);
}

// The X level decides which results the client may see: BUSY needs level 3 or 4 and NO DIALTONE
// level 2 or 4, otherwise both turn into NO CARRIER. Levels above 0 add the speed to CONNECT.
// Under Q1 nothing is sent or logged.
void Modem::Result(int code) {
  if (settings_.quiet)
    return;
  int shown = code;
  if (code == kBusy &&
      (settings_.resultLevel == 0 || settings_.resultLevel == 1 || settings_.resultLevel == 2))
    shown = kNoCarrier;
  if (code == kNoDialTone && (settings_.resultLevel < 2 || settings_.resultLevel == 3))
    shown = kNoCarrier;
  const auto cr = static_cast<char>(settings_.s[3]);
  const auto lf = static_cast<char>(settings_.s[4]);
  QByteArray text;
  if (settings_.verbose) {
    QByteArray word = ResultWord(shown);
    if (shown == kConnect && settings_.resultLevel > 0)
      word += ' ' + QByteArray::number(connectSpeed_);
    text = QByteArray() + cr + lf + word + cr + lf;
  } else {
    int number = shown;
    // Numeric results show the speed as a code of its own: a connection at 9600 answers 12. A
    // speed missing from this list falls back to the plain 1.
    if (shown == kConnect && settings_.resultLevel > 0) {
      switch (connectSpeed_) {
      case 1200:
        number = 5;
        break;
      case 2400:
        number = 10;
        break;
      case 4800:
        number = 11;
        break;
      case 9600:
        number = 12;
        break;
      case 14400:
        number = 13;
        break;
      default:
        break;
      }
    }
    text = QByteArray::number(number) + cr;
  }
  Log(QStringLiteral("modem says %1").arg(QString::fromLatin1(ResultWord(shown))));
  SendModem(text);
}

void Modem::ExecuteCommandLine(const QByteArray &raw) {
  // raw can be lastCommand_ itself when A/ repeats a command, so the work is done on a copy and
  // lastCommand_ can be assigned below.
  QByteArray line = raw.trimmed();
  if (line.isEmpty())
    return;
  // A modem waits for its attention characters: whatever comes before them
  // (leftover pluses of an escape, line noise) is not part of the command.
  const qsizetype attention = line.toUpper().indexOf("AT");
  if (attention > 0)
    line.remove(0, attention);
  if (line.size() < 2 || (line.left(2).toUpper() != "AT")) {
    if (options_.leasedLine && line.toUpper() == "CALL") {
      Log(QStringLiteral("call request on the leased line"));
      mode_ = Mode::Online;
      if (callStarted)
        callStarted(Call::Leased);
      return;
    }
    Log(QStringLiteral("modem ignores %1").arg(Logger::Printable(line)));
    return;
  }
  lastCommand_ = line;
  Log(QStringLiteral("modem command %1").arg(Logger::Printable(line)));
  const QByteArray body = line.mid(2);
  if (body.size() > 40) {
    Result(kError);
    return;
  }
  qsizetype i = 0;
  // Returns the fallback when no digit follows, which makes ATE the same as ATE0. Reading stops
  // once the value reaches 1000, so it cannot overflow: 12345 gives 1234 and leaves the 5 for the
  // command loop, and 1234 is already beyond every limit tested here.
  auto readNumber = [&](int fallback) {
    if (i >= body.size() || body[i] < '0' || body[i] > '9')
      return fallback;
    int value = 0;
    while (i < body.size() && body[i] >= '0' && body[i] <= '9' && value < 1000)
      value = value * 10 + (body[i++] - '0');
    return value;
  };
  // Commands take effect one by one from left to right, and an error stops the line without
  // undoing the earlier ones: ATE0J turns the echo off and then answers ERROR. One OK at the end
  // covers the whole line.
  while (i < body.size()) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(body[i++])));
    if (c == ' ')
      continue;
    int n = 0;
    switch (c) {
    case 'D': {
      if (connected_) {
        Result(kError);
        return;
      }
      // The rest of the line is the number. There is no OK here, since the result line comes when
      // the dial ends.
      StartDial(body.mid(i));
      return;
    }
    case 'A':
      readNumber(0);
      Result(kNoCarrier);
      return;
    case 'O':
      readNumber(0);
      if (!connected_) {
        Result(kNoCarrier);
        return;
      }
      GoOnline(true);
      return;
    case 'E':
      n = readNumber(0);
      if (n > 1)
        return Result(kError);
      settings_.echo = n == 1;
      break;
    case 'V':
      n = readNumber(0);
      if (n > 1)
        return Result(kError);
      settings_.verbose = n == 1;
      break;
    case 'Q':
      n = readNumber(0);
      if (n > 1)
        return Result(kError);
      settings_.quiet = n == 1;
      break;
    case 'X':
      n = readNumber(0);
      if (n > 4)
        return Result(kError);
      settings_.resultLevel = n;
      break;
    case 'L':
    case 'M':
      if (readNumber(0) > 3)
        return Result(kError);
      break;
    case 'B':
    case 'N':
    case 'W':
    case 'P':
    case 'T':
      if (readNumber(0) > 2)
        return Result(kError);
      break;
    case 'Y':
      if (readNumber(0) > 1)
        return Result(kError);
      break;
    case 'H':
      n = readNumber(0);
      if (n > 1)
        return Result(kError);
      // No NO CARRIER here, because the OK at the end of the line is the answer.
      if (n == 0 && connected_ && !options_.leasedLine)
        HangUp(QStringLiteral("ATH"), false);
      break;
    case 'Z':
      if (readNumber(0) > 1)
        return Result(kError);
      if (connected_ && !options_.leasedLine)
        HangUp(QStringLiteral("ATZ"), false);
      settings_ = stored_;
      break;
    case 'I': {
      n = readNumber(0);
      if (n > 9)
        return Result(kError);
      const QByteArray info = n == 0 ? QByteArray("14400") : QByteArray("HOST SIMULATOR MODEM 1.0");
      SendModem("\r\n" + info + "\r\n");
      break;
    }
    case 'S': {
      const int reg = readNumber(-1);
      // The register must exist and be followed by ? or =. ATS7? answers 050 with the factory
      // value, and values from 0 to 255 can be set.
      if (reg < 0 || reg >= static_cast<int>(settings_.s.size()) || i >= body.size())
        return Result(kError);
      if (body[i] == '?') {
        ++i;
        SendModem(QStringLiteral("\r\n%1\r\n")
                      .arg(settings_.s[static_cast<std::size_t>(reg)], 3, 10, QLatin1Char('0'))
                      .toLatin1());
      } else if (body[i] == '=') {
        ++i;
        const int value = readNumber(-1);
        if (value < 0 || value > 255)
          return Result(kError);
        settings_.s[static_cast<std::size_t>(reg)] = value;
      } else {
        return Result(kError);
      }
      break;
    }
    case '&': {
      if (i >= body.size())
        return Result(kError);
      const char a = static_cast<char>(std::toupper(static_cast<unsigned char>(body[i++])));
      n = readNumber(0);
      switch (a) {
      case 'C':
        if (n > 1)
          return Result(kError);
        settings_.dcdMode = n;
        // Switching between &C0 and &C1 can change what the client sees although the line did not
        // move, so the visible state is passed on again.
        if (carrierChanged)
          carrierChanged(CarrierDetect());
        break;
      case 'D':
        if (n > 3)
          return Result(kError);
        settings_.dtrMode = n;
        break;
      case 'F':
        if (n > 0)
          return Result(kError);
        settings_ = ModemSettings();
        break;
      case 'W':
        if (n > 1)
          return Result(kError);
        stored_ = settings_;
        break;
      case 'K':
      case 'Q':
        if (n > 6)
          return Result(kError);
        break;
      case 'S':
      case 'G':
      case 'J':
      case 'R':
      case 'Y':
        if (n > 2)
          return Result(kError);
        break;
      case 'V':
        SendModem("\r\nACTIVE PROFILE: E" + QByteArray::number(settings_.echo) + " V" +
                  QByteArray::number(settings_.verbose) + " &C" +
                  QByteArray::number(settings_.dcdMode) + " &D" +
                  QByteArray::number(settings_.dtrMode) + "\r\n");
        break;
      default:
        return Result(kError);
      }
      break;
    }
    case '\\':
    case '%': {
      if (i >= body.size())
        return Result(kError);
      const char a = static_cast<char>(std::toupper(static_cast<unsigned char>(body[i++])));
      const bool known = c == '\\' ? (a == 'N' || a == 'Q' || a == 'V') : (a == 'C' || a == 'E');
      if (!known || readNumber(0) > 7)
        return Result(kError);
      break;
    }
    default:
      return Result(kError);
    }
  }
  Result(kOk);
}

// Works out the outcome before the wait starts: the dial plan first, then the call counts, then
// the missing dial tone, each overriding the one before. A number without digits ends in NO
// CARRIER unless there is no dial tone.
void Modem::StartDial(const QByteArray &dialString) {
  std::string number;
  for (char c : dialString) {
    if (c == ';')
      break;
    number.push_back(c);
  }
  const std::string digits = DialDigits(number);
  const int call = shared_.callsPlaced++;
  DialOutcome outcome = options_.unknownNumber;
  std::size_t best = 0;
  // The longest key that matches the end of the number wins. With keys 34 and 1234, dialling
  // 9,1234 gives the digits 91234 and takes the outcome of 1234.
  for (const auto &[key, value] : options_.dialPlan)
    if (key.size() > best && digits.size() >= key.size() &&
        digits.compare(digits.size() - key.size(), key.size(), key) == 0) {
      best = key.size();
      outcome = value;
    }
  // call counts from 0 over the modems that share the line. With busyFirst 2 and noAnswerFirst 1,
  // the first two calls are busy, the third gets no carrier and the fourth follows the plan.
  if (call < options_.busyFirst)
    outcome = DialOutcome::Busy;
  else if (call < options_.busyFirst + options_.noAnswerFirst)
    outcome = DialOutcome::NoCarrier;
  if (options_.noDialTone)
    outcome = DialOutcome::NoDialTone;
  if (digits.empty() && outcome != DialOutcome::NoDialTone)
    outcome = DialOutcome::NoCarrier;
  Log(QStringLiteral("dialling %1 (call %2)").arg(QString::fromStdString(digits)).arg(call + 1));
  mode_ = Mode::Dialling;
  pendingOutcome_ = outcome;
  double delay = options_.dialDelayMs;
  // With a dial delay of 2000 ms, BUSY comes after 1500, NO CARRIER after 4000 and NO DIALTONE
  // after 1000, before scaling.
  switch (outcome) {
  case DialOutcome::Busy:
    delay *= 0.75;
    break;
  case DialOutcome::NoCarrier:
    delay *= 2;
    break;
  case DialOutcome::NoDialTone:
    delay *= 0.5;
    break;
  case DialOutcome::Error:
    delay = 0;
    break;
  case DialOutcome::Silent:
    Log(QStringLiteral("dial goes unanswered, the modem stays silent"));
    // The timer is not started, so the modem stays in dialling mode until the client sends a byte
    // or drops DTR.
    return;
  default:
    break;
  }
  dialTimer_.start(ScaledMs(delay));
}

void Modem::DialFinished(DialOutcome outcome) {
  if (mode_ != Mode::Dialling)
    return;
  mode_ = Mode::Command;
  switch (outcome) {
  case DialOutcome::Busy:
    return Result(kBusy);
  case DialOutcome::NoCarrier:
    return Result(kNoCarrier);
  case DialOutcome::NoDialTone:
    return Result(kNoDialTone);
  case DialOutcome::Error:
    return Result(kError);
  case DialOutcome::Silent:
    return;
  case DialOutcome::Host:
  case DialOutcome::Network:
    break;
  }
  connectSpeed_ = options_.connectSpeed > 0 ? options_.connectSpeed : lineSpeed_;
  connected_ = true;
  lineBytesSent_ = 0;
  // The queued marker raises the carrier after earlier output and ahead of the CONNECT line that
  // GoOnline queues next. callStarted runs last, so the far end's first bytes line up behind
  // CONNECT.
  paced_.Send({}, 0, [this] { SetCarrier(true); });
  GoOnline(true);
  if (callStarted)
    callStarted(outcome == DialOutcome::Host ? Call::Host : Call::Network);
}

void Modem::GoOnline(bool reportConnect) {
  mode_ = Mode::Online;
  plusCount_ = 0;
  if (reportConnect)
    Result(kConnect);
  lastInput_.restart();
}

// callEnded runs while connected_ is still true; only then is the state cleared. Clearing it
// before Result makes a paced NO CARRIER go out at the client's line speed rather than the connect
// speed.
void Modem::HangUp(const QString &why, bool sayNoCarrier) {
  Log(QStringLiteral("hang up: %1").arg(why));
  if (callEnded)
    callEnded();
  connected_ = false;
  mode_ = Mode::Command;
  escapeTimer_.stop();
  plusCount_ = 0;
  SetCarrier(false);
  if (sayNoCarrier)
    Result(kNoCarrier);
}

// Finds the escape: a pause of at least the guard time, three escape characters close together,
// then another pause. The guard is S12 times 20 ms, so the factory value 50 gives 1000 ms before
// scaling.
void Modem::OnlineData(const QByteArray &bytes) {
  const qint64 gapBefore = lastInput_.restart();
  const auto escape = static_cast<char>(settings_.s[2]);
  const qint64 guard = ScaledMs(settings_.s[12] * 20.0);
  // A value above 127 in S2 turns the escape off.
  bool escapeValid = settings_.s[2] <= 127;
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    // Only the first byte of a chunk has a measurable gap; the others arrived with it and count as
    // 0. So +++ in one chunk after a pause is an escape, while x+++ is not, unless the guard is 0.
    const qint64 gap = i == 0 ? gapBefore : 0;
    if (escapeValid && bytes[i] == escape) {
      if (plusCount_ == 0)
        plusCount_ = gap >= guard ? 1 : 0;
      else if (plusCount_ < 3 && gap < std::max<qint64>(guard, kEscapeGapFloorMs))
        ++plusCount_;
      else
        plusCount_ = 0;
    } else {
      plusCount_ = 0;
    }
  }
  // Any further input, a fourth plus included, stops the timer, so the closing pause has to be
  // complete.
  if (plusCount_ == 3)
    escapeTimer_.start(static_cast<int>(guard));
  else
    escapeTimer_.stop();
  // The escape characters also go to the far end, since they may turn out to be plain data.
  if (received)
    received(bytes);
}

// Moves to command mode without touching connected_, so ATO can return to the call and ATH can end
// it.
void Modem::EscapeGuardPassed() {
  if (mode_ != Mode::Online || plusCount_ != 3)
    return;
  plusCount_ = 0;
  Log(QStringLiteral("escape sequence: command mode, still connected"));
  mode_ = Mode::Command;
  commandLine_.clear();
  Result(kOk);
}

} // namespace hostsim
