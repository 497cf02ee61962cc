#include "hostsim/Session.h"

#include "hostsim/Logger.h"
#include "hostsim/TimeScale.h"

#include <algorithm>
#include <cstring>

namespace hostsim {

namespace {

// Result codes of a Hayes modem, numeric form and words.
enum ResultCode {
  kOk = 0,
  kConnect = 1,
  kRing = 2,
  kNoCarrier = 3,
  kError = 4,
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

constexpr char kHostPrompt[] = "\r\n\r\nQRB CUSTOMER INFORMATION SYSTEM\r\nPlease log-on: ";
constexpr char kTerminalPrompt[] = "\r\nTERMINAL=";
constexpr char kAreaCodePrompt[] = "\r\nYOUR AREA CODE AND LOCAL EXCHANGE (AAA,LLL)=";
constexpr char kBlankField[] = "\r\nBLANK FIELD";
constexpr char kPadPrompt[] = "\r\n@";
constexpr char kReady[] = "\r\nDOZ READY\r\n";
constexpr int kPartialFrameMs = 10000;
// However small the time scale, a frame's bytes get this long to arrive.
constexpr int kPartialFrameFloorMs = 250;
// Between the pluses of an escape at most the guard time may pass; under a
// small time scale that would be shorter than the network's own jitter (a
// client with Nagle's algorithm on spaces single bytes 40 ms apart), so the
// gap allowed never drops below this.
constexpr qint64 kEscapeGapFloorMs = 100;

bool IsMark(const char *p) {
  static const char low[4] = {0x04, 0x03, 0x02, 0x01};
  static const char high[4] = {0x01, 0x02, 0x03, 0x04};
  return std::memcmp(p, low, 4) == 0 || std::memcmp(p, high, 4) == 0;
}

} // namespace

Session::ModemSettings::ModemSettings() {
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

Session::Session(int id, const SimOptions &options, const HostData &data, SharedLine &shared,
                 QObject *parent)
    : QObject(parent), id_(id), options_(options), data_(data), shared_(shared),
      noise_(options.noiseSeed + static_cast<unsigned>(id)), relay_(id, options) {
  paced_.output = [this](const QByteArray &bytes) {
    if (output)
      output(bytes);
  };
  paced_.progressed = [this] { relay_.LineProgressed(); };
  relay_.send = [this](const QByteArray &bytes) { SendLine(bytes); };
  relay_.queuedBytes = [this] { return paced_.QueuedBytes(); };
  relay_.finished = [this] { TransferEnded(); };
  dialTimer_.setSingleShot(true);
  connect(&dialTimer_, &QTimer::timeout, this, [this] { DialFinished(pendingOutcome_); });
  escapeTimer_.setSingleShot(true);
  connect(&escapeTimer_, &QTimer::timeout, this, &Session::EscapeGuardPassed);
  partialFrameTimer_.setSingleShot(true);
  connect(&partialFrameTimer_, &QTimer::timeout, this, [this] {
    Log(QStringLiteral("incomplete frame dropped after waiting: %1 bytes")
            .arg(frameBuffer_.size()));
    frameBuffer_.clear();
  });
  stored_ = settings_;
  lastInput_.start();
  if (options_.leasedLine) {
    connected_ = true;
    carrier_ = true;
  }
}

Session::~Session() {
  Shutdown();
}

void Session::Log(const QString &text) const {
  Logger::Line(id_, text);
}

bool Session::CarrierDetect() const {
  return settings_.dcdMode == 0 || carrier_;
}

void Session::SetLineSpeed(int bitsPerSecond) {
  if (bitsPerSecond > 0)
    lineSpeed_ = bitsPerSecond;
}

void Session::Shutdown() {
  relay_.Shutdown();
  dialTimer_.stop();
  escapeTimer_.stop();
  partialFrameTimer_.stop();
  paced_.Clear();
}

// ---------------------------------------------------------------- output

double Session::LineBytesPerSecond() const {
  if (!options_.pace)
    return 0;
  const int speed = connected_ ? connectSpeed_ : lineSpeed_;
  return speed / 10.0 / TimeScale();
}

void Session::PurgeOutput() {
  paced_.Purge();
}

void Session::SendModem(const QByteArray &bytes) {
  if (options_.silentModem)
    return;
  paced_.Send(bytes, LineBytesPerSecond());
}

void Session::SendLine(const QByteArray &bytes, double bytesPerSecond) {
  if (!connected_ || lineGone_ || bytes.isEmpty())
    return;
  QByteArray data = bytes;
  if (options_.noiseRate > 0) {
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
  const bool vanishFirst = vanishRoom >= 0 && (carrierRoom < 0 || vanishRoom <= carrierRoom);
  const long room = vanishFirst ? vanishRoom : carrierRoom;
  if (room >= 0 && data.size() >= room) {
    data.truncate(room);
    lineBytesSent_ += room;
    paced_.Send(data, rate, [this, vanishFirst] {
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

long Session::RoomBeforeLineEnd(long after, int times, int happened) const {
  if (after < 0 || (times >= 0 && happened >= times))
    return -1;
  return std::max(0L, after - lineBytesSent_);
}

// ---------------------------------------------------------------- modem

void Session::SetCarrier(bool on) {
  const bool before = CarrierDetect();
  carrier_ = on;
  if (before != CarrierDetect() && carrierChanged)
    carrierChanged(CarrierDetect());
}

void Session::SetDtr(bool on) {
  if (dtr_ == on)
    return;
  dtr_ = on;
  Log(on ? QStringLiteral("DTR on") : QStringLiteral("DTR off"));
  if (on || settings_.dtrMode == 0)
    return;
  if (mode_ == Mode::Dialling) {
    dialTimer_.stop();
    mode_ = Mode::Command;
    Result(kNoCarrier);
  }
  if (connected_ && !options_.leasedLine)
    HangUp(QStringLiteral("DTR dropped"), true);
  else if (mode_ == Mode::Online)
    mode_ = Mode::Command;
  if (settings_.dtrMode == 3)
    settings_ = stored_;
  commandLine_.clear();
}

void Session::ClientData(const QByteArray &bytes) {
  if (bytes.isEmpty())
    return;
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
    OnlineData(NoisyInput(bytes));
    break;
  }
}

QByteArray Session::NoisyInput(const QByteArray &bytes) {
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

void Session::CommandByte(char c) {
  const auto cr = static_cast<char>(settings_.s[3]);
  const auto bs = static_cast<char>(settings_.s[5]);
  if (settings_.echo)
    SendModem(QByteArray(1, c));
  if (c == cr) {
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
  if (commandLine_.size() > 255)
    commandLine_.remove(0, commandLine_.size() - 255);
}

void Session::Result(int code) {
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

void Session::ExecuteCommandLine(const QByteArray &raw) {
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
      stage_ = Stage::None;
      SendLine(kReady);
      EnterHostFrames();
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
  auto readNumber = [&](int fallback) {
    if (i >= body.size() || body[i] < '0' || body[i] > '9')
      return fallback;
    int value = 0;
    while (i < body.size() && body[i] >= '0' && body[i] <= '9' && value < 1000)
      value = value * 10 + (body[i++] - '0');
    return value;
  };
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

void Session::StartDial(const QByteArray &dialString) {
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
  for (const auto &[key, value] : options_.dialPlan)
    if (key.size() > best && digits.size() >= key.size() &&
        digits.compare(digits.size() - key.size(), key.size(), key) == 0) {
      best = key.size();
      outcome = value;
    }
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
    return;
  default:
    break;
  }
  dialTimer_.start(ScaledMs(delay));
}

void Session::DialFinished(DialOutcome outcome) {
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
  paced_.Send({}, 0, [this] { SetCarrier(true); });
  GoOnline(true);
  if (outcome == DialOutcome::Host)
    StartHostLogOn();
  else
    StartNetwork();
}

void Session::GoOnline(bool reportConnect) {
  mode_ = Mode::Online;
  plusCount_ = 0;
  if (reportConnect)
    Result(kConnect);
  lastInput_.restart();
}

void Session::HangUp(const QString &why, bool sayNoCarrier) {
  Log(QStringLiteral("hang up: %1").arg(why));
  StopTransfer(QStringLiteral("line dropped"));
  connected_ = false;
  mode_ = Mode::Command;
  stage_ = Stage::None;
  frameBuffer_.clear();
  lineBuffer_.clear();
  partialFrameTimer_.stop();
  escapeTimer_.stop();
  plusCount_ = 0;
  replyPending_ = false;
  padParameters_.clear();
  SetCarrier(false);
  if (sayNoCarrier)
    Result(kNoCarrier);
}

void Session::OnlineData(const QByteArray &bytes) {
  const qint64 gapBefore = lastInput_.restart();
  const auto escape = static_cast<char>(settings_.s[2]);
  const qint64 guard = ScaledMs(settings_.s[12] * 20.0);
  bool escapeValid = settings_.s[2] <= 127;
  for (qsizetype i = 0; i < bytes.size(); ++i) {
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
  if (plusCount_ == 3)
    escapeTimer_.start(static_cast<int>(guard));
  else
    escapeTimer_.stop();
  LineInput(bytes);
}

void Session::EscapeGuardPassed() {
  if (mode_ != Mode::Online || plusCount_ != 3)
    return;
  plusCount_ = 0;
  Log(QStringLiteral("escape sequence: command mode, still connected"));
  mode_ = Mode::Command;
  commandLine_.clear();
  Result(kOk);
}

// ---------------------------------------------------------------- log-on

void Session::StartHostLogOn() {
  stage_ = Stage::HostPrompt;
  logOnFailures_ = 0;
  lineBuffer_.clear();
  padParameters_.clear();
  Log(QStringLiteral("host log-on: prompting"));
  QTimer::singleShot(ScaledMs(500), this, [this] {
    if (connected_ && stage_ == Stage::HostPrompt)
      SendLine(kHostPrompt);
  });
}

void Session::StartNetwork() {
  stage_ = Stage::NetAutobaud;
  lineBuffer_.clear();
  padParameters_.clear();
  padParameters_[1] = 1; // DLE escapes to the PAD until the terminal sets 1:0
  padParameters_[2] = 1; // the PAD echoes until the terminal sets 2:0
  Log(QStringLiteral("packet network: waiting for the terminal's speed detection"));
}

void Session::LineInput(const QByteArray &bytes) {
  switch (stage_) {
  case Stage::HostFrames:
    if (padParameters_.count(1) && padParameters_[1] == 1) {
      const qsizetype dle = bytes.indexOf('\x10');
      if (dle >= 0) {
        FrameInput(bytes.left(dle));
        Log(QStringLiteral("DLE in the data: the PAD takes it as its escape"));
        stage_ = Stage::NetPad;
        lineBuffer_.clear();
        SendLine(kPadPrompt);
        LineInput(bytes.mid(dle + 1));
        return;
      }
    }
    if (padParameters_.count(2) && padParameters_[2] == 1)
      SendLine(bytes);
    FrameInput(bytes);
    return;
  case Stage::Transfer:
    TransferInput(bytes);
    return;
  case Stage::None:
    return;
  default:
    break;
  }
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (stage_ == Stage::NetPad && (padParameters_[2] == 1 || options_.networkEcho))
      SendLine(QByteArray(1, c));
    if (c == '\r') {
      const QByteArray line = lineBuffer_;
      lineBuffer_.clear();
      LogOnLine(line);
      if (stage_ == Stage::HostFrames || stage_ == Stage::Transfer || stage_ == Stage::None) {
        LineInput(bytes.mid(i + 1));
        return;
      }
    } else if (c == '\n' || c == 0) {
      continue;
    } else if (c == 8 || c == 127) {
      lineBuffer_.chop(1);
    } else if (lineBuffer_.size() < 200) {
      lineBuffer_.append(c);
    }
  }
}

void Session::LogOnLine(const QByteArray &raw) {
  QByteArray line = raw.trimmed();
  switch (stage_) {
  case Stage::HostPrompt: {
    Log(QStringLiteral("host log-on: host word %1").arg(Logger::Printable(line)));
    if (line.toUpper() == options_.hostWord.toUpper().toLatin1()) {
      Log(QStringLiteral("host log-on: accepted"));
      SendLine(kReady);
      EnterHostFrames();
      return;
    }
    if (++logOnFailures_ >= 3) {
      SendLineText("\r\nLOG-ON REFUSED\r\n");
      paced_.Send({}, 0, [this] {
        if (connected_)
          HangUp(QStringLiteral("three wrong host words"), true);
      });
      return;
    }
    SendLineText("\r\nINVALID HOST NAME");
    SendLine(kHostPrompt);
    return;
  }
  case Stage::NetAutobaud:
    Log(QStringLiteral("packet network: speed detected (%1)").arg(Logger::Printable(line)));
    SendLineText("\r\n");
    stage_ = Stage::NetWaitTerminal;
    return;
  case Stage::NetWaitTerminal:
    if (options_.greeting == NetworkGreeting::Blank) {
      Log(QStringLiteral("packet network: BLANK FIELD, then the area code question"));
      SendLine(QByteArray(kBlankField) + kAreaCodePrompt);
      stage_ = Stage::NetAreaCode;
    } else {
      Log(QStringLiteral("packet network: terminal identification prompt"));
      SendLine(kTerminalPrompt);
      stage_ = Stage::NetTerminal;
    }
    return;
  case Stage::NetTerminal:
    if (line.isEmpty()) {
      SendLine(QByteArray(kBlankField) + kTerminalPrompt);
      return;
    }
    Log(QStringLiteral("packet network: terminal %1").arg(Logger::Printable(line)));
    if (options_.greeting == NetworkGreeting::At) {
      SendLine(QByteArray("\r\n") + kPadPrompt);
      stage_ = Stage::NetPad;
    } else {
      SendLine(QByteArray("\r\n") + kAreaCodePrompt);
      stage_ = Stage::NetAreaCode;
    }
    return;
  case Stage::NetAreaCode: {
    if (line.isEmpty()) {
      SendLine(QByteArray(kBlankField) + kAreaCodePrompt);
      return;
    }
    const QList<QByteArray> parts = line.split(',');
    bool ok = parts.size() == 2;
    for (const QByteArray &p : parts) {
      const QByteArray t = p.trimmed();
      ok = ok && t.size() == 3 &&
           std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    }
    Log(QStringLiteral("packet network: area code %1 %2")
            .arg(Logger::Printable(line),
                 ok ? QStringLiteral("accepted") : QStringLiteral("refused")));
    if (!ok) {
      SendLine(QByteArray("\r\nINVALID ENTRY") + kAreaCodePrompt);
      return;
    }
    SendLine(QByteArray("\r\n\r\nQRBNET ") + parts[0].trimmed() + ' ' + parts[1].trimmed() +
             " PORT " + QByteArray::number(10 + id_ % 80) + "\r\n" + kPadPrompt);
    stage_ = Stage::NetPad;
    return;
  }
  case Stage::NetPad:
    PadCommand(line);
    return;
  default:
    return;
  }
}

void Session::PadCommand(const QByteArray &line) {
  const QByteArray upper = line.toUpper();
  if (upper.isEmpty()) {
    SendLine(kPadPrompt);
    return;
  }
  if (upper.startsWith("SET")) {
    // X.28 SET: parameter:value pairs separated by commas.
    const QByteArray list = upper.mid(3).trimmed();
    bool ok = !list.isEmpty();
    std::map<int, int> parsed;
    for (const QByteArray &pair : list.split(',')) {
      const QList<QByteArray> pv = pair.trimmed().split(':');
      bool okP = false, okV = false;
      const int param = pv.size() == 2 ? pv[0].toInt(&okP) : 0;
      const int value = pv.size() == 2 ? pv[1].toInt(&okV) : 0;
      if (!okP || !okV || param < 0 || param > 127 || value < 0 || value > 255) {
        ok = false;
        break;
      }
      parsed[param] = value;
    }
    Log(QStringLiteral("PAD %1 %2")
            .arg(Logger::Printable(line), ok ? QStringLiteral("set") : QStringLiteral("refused")));
    if (!ok) {
      SendLine(QByteArray("\r\nERR") + kPadPrompt);
      return;
    }
    for (const auto &[p, v] : parsed)
      padParameters_[p] = v;
    SendLine(kPadPrompt);
    return;
  }
  if (upper.startsWith("C ") || upper == "C") {
    const QList<QByteArray> fields = line.mid(1).trimmed().split(',');
    const QByteArray host = fields.value(0).trimmed();
    const QByteArray user = fields.value(1).trimmed();
    const QByteArray password = fields.value(2).trimmed();
    Log(QStringLiteral("PAD connect: host %1, user %2, password %3")
            .arg(Logger::Printable(host), Logger::Printable(user),
                 QString(password.size(), QLatin1Char('*'))));
    if (host.isEmpty() || user.isEmpty() || password.isEmpty()) {
      SendLine(QByteArray(kBlankField) + kPadPrompt);
      return;
    }
    if (host.toUpper() != options_.hostWord.toUpper().toLatin1()) {
      Log(QStringLiteral("PAD connect refused: no such host"));
      SendLine(QByteArray("\r\nCLR NP") + kPadPrompt);
      return;
    }
    if (user != options_.networkUser.toLatin1() ||
        password != options_.networkPassword.toLatin1()) {
      Log(QStringLiteral("PAD connect refused: network user or password wrong"));
      SendLine(QByteArray("\r\nCLR NA") + kPadPrompt);
      return;
    }
    Log(QStringLiteral("PAD connect: host reached"));
    SendLine("\r\n" + host.toUpper() + " CONNECTED\r\n" + kReady);
    EnterHostFrames();
    return;
  }
  if (upper == "STAT") {
    SendLine(QByteArray("\r\nFREE") + kPadPrompt);
    return;
  }
  if (upper == "PAR?") {
    QByteArray text = "\r\nPAR";
    for (const auto &[p, v] : padParameters_)
      text += ' ' + QByteArray::number(p) + ':' + QByteArray::number(v);
    SendLine(text + kPadPrompt);
    return;
  }
  if (upper == "HANGUP" || upper == "BYE") {
    HangUp(QStringLiteral("PAD hang-up command"), true);
    return;
  }
  Log(QStringLiteral("PAD refuses %1").arg(Logger::Printable(line)));
  SendLine(QByteArray("\r\nERR") + kPadPrompt);
}

void Session::EnterHostFrames() {
  stage_ = Stage::HostFrames;
  frameBuffer_.clear();
  discardBytes_ = 0;
  expectedSequence_ = 1;
  replySequence_ = 0;
  replyPending_ = false;
  Log(QStringLiteral("host ready for frames"));
}

// ---------------------------------------------------------------- frames

void Session::FrameInput(const QByteArray &bytes) {
  if (bytes.isEmpty())
    return;
  frameBuffer_.append(bytes);
  if (frameBuffer_.size() > 64 * 1024)
    frameBuffer_.remove(0, frameBuffer_.size() - 64 * 1024);
  if (!replyPending_)
    ProcessFrames();
}

void Session::ProcessFrames() {
  using namespace frame;
  while (!replyPending_ && stage_ == Stage::HostFrames) {
    if (discardBytes_ > 0) {
      const qsizetype n = std::min<qsizetype>(discardBytes_, frameBuffer_.size());
      frameBuffer_.remove(0, n);
      discardBytes_ -= n;
      if (discardBytes_ > 0)
        return;
    }
    // Resynchronise on the byte-order mark; anything before it is line garbage.
    const qsizetype size = frameBuffer_.size();
    qsizetype start = 0;
    while (start + 4 <= size && !IsMark(frameBuffer_.constData() + start))
      ++start;
    const qsizetype garbage = start + 4 <= size ? start : std::max<qsizetype>(0, size - 3);
    if (garbage > 0) {
      Log(QStringLiteral("ignored %1 bytes outside frames: %2")
              .arg(garbage)
              .arg(Logger::Printable(frameBuffer_.left(garbage), 40)));
      frameBuffer_.remove(0, garbage);
    }
    if (frameBuffer_.size() < 4)
      return;
    if (frameBuffer_.size() < static_cast<qsizetype>(kHeaderSize)) {
      if (!frameBuffer_.isEmpty())
        partialFrameTimer_.start(std::max(ScaledMs(kPartialFrameMs), kPartialFrameFloorMs));
      return;
    }
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(frameBuffer_.constData());
    Header h;
    ByteOrder order;
    if (!DecodeHeader(bytes, h, &order)) {
      Log(QStringLiteral("frame header check value wrong: ignored"));
      frameBuffer_.remove(0, 4);
      continue;
    }
    if (h.bodyLength > kMaxBody) {
      Log(QStringLiteral("frame announces %1 body bytes, above %2: refused")
              .arg(h.bodyLength)
              .arg(kMaxBody));
      frameBuffer_.remove(0, static_cast<qsizetype>(kHeaderSize));
      discardBytes_ = h.bodyLength + static_cast<long>(kCheckSize);
      SendHostError(h, QStringLiteral("MESSAGE TOO LONG - %1 BYTES").arg(h.bodyLength));
      continue;
    }
    const qsizetype total =
        static_cast<qsizetype>(kHeaderSize) + (h.bodyLength ? h.bodyLength + kCheckSize : 0);
    if (frameBuffer_.size() < total) {
      partialFrameTimer_.start(std::max(ScaledMs(kPartialFrameMs), kPartialFrameFloorMs));
      return;
    }
    partialFrameTimer_.stop();
    QByteArray body;
    if (h.bodyLength) {
      if (!BodyCheckOk(bytes + kHeaderSize, h.bodyLength)) {
        Log(QStringLiteral("frame seq %1: body check value wrong: ignored").arg(h.sequence));
        frameBuffer_.remove(0, total);
        continue;
      }
      body = frameBuffer_.mid(static_cast<qsizetype>(kHeaderSize), h.bodyLength);
    }
    frameBuffer_.remove(0, total);
    HandleFrame(h, order, body);
  }
}

bool Session::FaultApplies(int count) const {
  return count < 0 || requestsAnswered_ < count;
}

void Session::HandleFrame(const frame::Header &h, frame::ByteOrder order, const QByteArray &body) {
  using namespace frame;
  const std::string user(h.userId.begin(), h.userId.end());
  Log(QStringLiteral("frame in: seq %1 type %2 length %3 dial attempts %4 method %5 user '%6' "
                     "order %7 body %8")
          .arg(h.sequence)
          .arg(h.type)
          .arg(h.bodyLength)
          .arg(h.dialAttempts)
          .arg(h.accessMethod >= 32 && h.accessMethod < 127 ? QString(QLatin1Char(h.accessMethod))
                                                            : QStringLiteral("?"))
          .arg(Logger::Printable(QByteArray(user.data(), 16), 16))
          .arg(order == ByteOrder::LowFirst ? QStringLiteral("low first")
                                            : QStringLiteral("high first"))
          .arg(Logger::Printable(body, 90)));
  const auto check = UserIdCheck(std::string_view(user).substr(0, 8));
  if (check != h.userIdCheck || user.find_first_not_of(' ') == std::string::npos) {
    Log(QStringLiteral("user ID check wrong"));
    SendHostError(h, QStringLiteral("INVALID USER ID"));
    return;
  }
  bool repeat = false;
  if (h.sequence == expectedSequence_ || h.sequence == 0) {
    expectedSequence_ = static_cast<std::uint16_t>(h.sequence + 1);
  } else if (h.sequence == static_cast<std::uint16_t>(expectedSequence_ - 1)) {
    repeat = true;
  } else {
    Log(QStringLiteral("sequence %1 out of order (expected %2)")
            .arg(h.sequence)
            .arg(expectedSequence_));
    SendHostError(h, QStringLiteral("MESSAGE OUT OF SEQUENCE"));
    return;
  }
  // A repeat answers again under the number the client may have missed.
  const std::uint16_t sequence = repeat && replySequence_ != 0
                                     ? replySequence_
                                     : static_cast<std::uint16_t>(replySequence_ + 1);
  replySequence_ = sequence;
  if (h.type == kTypeAccessMethod) {
    std::string answer(2, '\0');
    WriteWord(reinterpret_cast<std::uint8_t *>(answer.data()), 1,
              options_.otherByteOrder ? ByteOrder::HighFirst : ByteOrder::LowFirst);
    answer.push_back(options_.accessMethodAnswer);
    Log(QStringLiteral("access method request: answering %1")
            .arg(QLatin1Char(options_.accessMethodAnswer)));
    SendReply(h, sequence, {0, answer}, false);
    return;
  }
  if (h.type != kTypeRequest) {
    SendReply(h, sequence, {kStatusErrorText, "INVALID MESSAGE TYPE"}, false);
    return;
  }
  HostAnswer answer =
      data_.Answer(std::string_view(body.constData(), static_cast<std::size_t>(body.size())));
  if (FaultApplies(options_.hostError)) {
    answer = {kStatusErrorText, options_.hostErrorText.toStdString()};
  } else if (FaultApplies(options_.emptyReply)) {
    answer.body.clear();
  }
  SendReply(h, sequence, answer, true);
}

void Session::SendHostError(const frame::Header &request, const QString &text) {
  replySequence_ = static_cast<std::uint16_t>(replySequence_ + 1);
  SendReply(request, replySequence_, {frame::kStatusErrorText, text.toStdString()}, false);
}

void Session::SendReply(const frame::Header &request, std::uint16_t sequence,
                        const HostAnswer &answer, bool isRequest) {
  using namespace frame;
  Header h;
  h.sequence = sequence;
  h.type = request.type;
  h.dialAttempts = request.dialAttempts;
  h.accessMethod = request.accessMethod;
  h.status = answer.status;
  h.userId = request.userId;
  h.userIdCheck = request.userIdCheck;
  const ByteOrder order = options_.otherByteOrder ? ByteOrder::HighFirst : ByteOrder::LowFirst;
  const bool faulty = isRequest;
  // Counted before this reply is: the first N replies come late.
  const bool late = faulty && FaultApplies(options_.lateReply);
  if (faulty && FaultApplies(options_.wrongSequence))
    h.sequence = static_cast<std::uint16_t>(sequence + 7);
  else if (faulty && FaultApplies(options_.repeatSequence))
    h.sequence = static_cast<std::uint16_t>(sequence - 1);
  else if (faulty && FaultApplies(options_.zeroSequence))
    h.sequence = 0;
  const bool longReply = answer.body.size() > kMaxBody;
  QByteArray bytes;
  if (longReply) {
    h.bodyLength = static_cast<std::uint16_t>(std::min<std::size_t>(answer.body.size(), 0xFFFF));
    bytes.resize(static_cast<qsizetype>(kHeaderSize));
    EncodeHeader(h, order, reinterpret_cast<std::uint8_t *>(bytes.data()));
  } else {
    const auto frameBytes = EncodeFrame(h, answer.body, order);
    bytes = QByteArray(reinterpret_cast<const char *>(frameBytes.data()),
                       static_cast<qsizetype>(frameBytes.size()));
  }
  if (faulty && FaultApplies(options_.damageHeader))
    bytes[static_cast<qsizetype>(kOffHeaderCheck)] ^= 0x5A;
  if (faulty && !longReply && !answer.body.empty() && FaultApplies(options_.damageBody))
    bytes[bytes.size() - 1] ^= 0x5A;
  if (faulty && !longReply && options_.truncateReply >= 0 &&
      bytes.size() > static_cast<qsizetype>(kHeaderSize) + options_.truncateReply)
    bytes.truncate(static_cast<qsizetype>(kHeaderSize) + options_.truncateReply);
  if (isRequest)
    ++requestsAnswered_;
  Log(QStringLiteral("frame out: seq %1 type %2 status %3 length %4%5 body %6")
          .arg(h.sequence)
          .arg(h.type)
          .arg(h.status)
          .arg(answer.body.size())
          .arg(longReply ? QStringLiteral(" (by %1)")
                               .arg(TransferRelay::ProtocolName(options_.transferProtocol))
                         : QString())
          .arg(Logger::Printable(QByteArray::fromStdString(answer.body.substr(0, 90)), 90)));
  const std::string body = answer.body;
  auto send = [this, bytes, longReply, body](bool resume) {
    replyPending_ = false;
    if (!connected_ || stage_ != Stage::HostFrames)
      return;
    const double rate = options_.slowReplyBps > 0 ? options_.slowReplyBps / 10.0 / TimeScale() : 0;
    SendLine(bytes, rate);
    if (longReply)
      StartTransfer(body);
    else if (resume)
      ProcessFrames();
  };
  const int delayMs = options_.replyDelayMs + (late ? options_.lateReplyDelayMs : 0);
  if (late)
    Log(QStringLiteral("answering seq %1 late, after %2 ms").arg(h.sequence).arg(delayMs));
  if (isRequest && delayMs > 0) {
    replyPending_ = true;
    QTimer::singleShot(ScaledMs(delayMs), this, [send] { send(true); });
  } else {
    send(false);
  }
}

// ---------------------------------------------------------------- transfer

void Session::StartTransfer(const std::string &body) {
  stage_ = Stage::Transfer;
  transferScan_.clear();
  relay_.Start(body);
}

void Session::TransferInput(const QByteArray &bytes) {
  // A frame from the client means its receiver is done, whatever the sender thinks.
  transferScan_.append(bytes);
  for (qsizetype i = 0; i + static_cast<qsizetype>(frame::kHeaderSize) <= transferScan_.size();
       ++i) {
    const char *p = transferScan_.constData() + i;
    if (IsMark(p) &&
        frame::Crc16(reinterpret_cast<const std::uint8_t *>(p), frame::kHeaderSize) == 0) {
      const QByteArray rest = transferScan_.mid(i);
      StopTransfer(QStringLiteral("client sent a frame"));
      FrameInput(rest);
      return;
    }
  }
  if (transferScan_.size() > 128)
    transferScan_.remove(0, transferScan_.size() - 64);
  relay_.Receive(bytes);
}

void Session::StopTransfer(const QString &why) {
  relay_.Stop(why);
}

void Session::TransferEnded() {
  if (stage_ == Stage::Transfer) {
    stage_ = Stage::HostFrames;
    frameBuffer_.clear();
    replyPending_ = false;
  }
}

} // namespace hostsim
