/*
 * Plays the network side of a call as a state machine driven by the client's bytes. Start arms it,
 * Receive collects typed lines, and DialogueLine answers each one and picks the next stage until
 * the PAD command state is reached. A successful connect command switches to the host stage, where
 * PassToHost forwards raw bytes and a DLE can bring the call back to commands. The owner must set
 * the callbacks it needs, and Reset makes further input be ignored until the next Start.
 */
#include "hostsim/PacketNetwork.h"

#include "hostsim/Logger.h"

#include <QList>

#include <algorithm>

namespace hostsim {

namespace {

constexpr char kTerminalPrompt[] = "\r\nTERMINAL=";
constexpr char kAreaCodePrompt[] = "\r\nYOUR AREA CODE AND LOCAL EXCHANGE (AAA,LLL)=";
constexpr char kBlankField[] = "\r\nBLANK FIELD";
constexpr char kPadPrompt[] = "\r\n@";
constexpr char kDle = 0x10;

} // namespace

PacketNetwork::PacketNetwork(int session, const SimOptions &options)
    : session_(session), options_(options) {}

void PacketNetwork::Log(const QString &text) const {
  Logger::Line(session_, text);
}

void PacketNetwork::Send(const QByteArray &bytes) {
  if (send)
    send(bytes);
}

// A parameter that was never set matches no value, so asking for 0 is not the same as asking for
// "not 1".
bool PacketNetwork::Parameter(int number, int value) const {
  const auto it = padParameters_.find(number);
  return it != padParameters_.end() && it->second == value;
}

void PacketNetwork::Start() {
  stage_ = Stage::Autobaud;
  typed_.Clear();
  padParameters_.clear();
  padParameters_[1] = 1; // DLE escapes to the PAD until the terminal sets 1:0
  padParameters_[2] = 1; // the PAD echoes until the terminal sets 2:0
  Log(QStringLiteral("packet network: waiting for the terminal's speed detection"));
}

void PacketNetwork::Reset() {
  stage_ = Stage::None;
  typed_.Clear();
  padParameters_.clear();
}

void PacketNetwork::Receive(const QByteArray &bytes) {
  if (stage_ == Stage::None)
    return;
  if (stage_ == Stage::Host) {
    PassToHost(bytes);
    return;
  }
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    // Echoed before the line is assembled, so the terminal sees each character ahead of the answer
    // to its line. The earlier dialogue stages do not echo here.
    if (stage_ == Stage::Command && (Parameter(2, 1) || options_.networkEcho))
      Send(QByteArray(1, c));
    QByteArray line;
    if (!typed_.Take(c, &line))
      continue;
    DialogueLine(line.trimmed());
    // The line may have connected to the host, or a callback may have called Reset. The rest of
    // the buffer then belongs to the new stage: bytes behind a connect command go up to the host,
    // and after a Reset they are dropped.
    if (stage_ == Stage::Host || stage_ == Stage::None) {
      Receive(bytes.mid(i + 1));
      return;
    }
  }
}

void PacketNetwork::PassToHost(const QByteArray &bytes) {
  // A file transfer may carry the DLE value as ordinary data, so both the escape check and the
  // echo are skipped while one runs.
  const bool untouched = hostTransferring && hostTransferring();
  if (!untouched && Parameter(1, 1)) {
    const qsizetype dle = bytes.indexOf(kDle);
    if (dle >= 0) {
      // For the bytes AB, DLE, STAT, the host gets AB, the DLE itself is swallowed, and STAT
      // starts a fresh command line. The stage changes before hostLeft is called, so that callback
      // already finds the call in command state.
      if (toHost)
        toHost(bytes.left(dle));
      Log(QStringLiteral("DLE in the data: the PAD takes it as its escape"));
      stage_ = Stage::Command;
      typed_.Clear();
      if (hostLeft)
        hostLeft();
      Send(kPadPrompt);
      Receive(bytes.mid(dle + 1));
      return;
    }
  }
  if (!untouched && Parameter(2, 1))
    Send(bytes);
  if (toHost)
    toHost(bytes);
}

// Handles one trimmed line according to the stage. The first two stages accept whatever the line
// holds, even nothing; the later prompts repeat themselves on an empty or refused line and keep
// their stage.
void PacketNetwork::DialogueLine(const QByteArray &line) {
  switch (stage_) {
  case Stage::Autobaud:
    Log(QStringLiteral("packet network: speed detected (%1)").arg(Logger::Printable(line)));
    Send("\r\n");
    stage_ = Stage::WaitTerminal;
    return;
  case Stage::WaitTerminal:
    if (options_.greeting == NetworkGreeting::Blank) {
      Log(QStringLiteral("packet network: BLANK FIELD, then the area code question"));
      Send(QByteArray(kBlankField) + kAreaCodePrompt);
      stage_ = Stage::AreaCode;
    } else {
      Log(QStringLiteral("packet network: terminal identification prompt"));
      Send(kTerminalPrompt);
      stage_ = Stage::Terminal;
    }
    return;
  case Stage::Terminal:
    if (line.isEmpty()) {
      Send(QByteArray(kBlankField) + kTerminalPrompt);
      return;
    }
    Log(QStringLiteral("packet network: terminal %1").arg(Logger::Printable(line)));
    if (options_.greeting == NetworkGreeting::At) {
      Send(QByteArray("\r\n") + kPadPrompt);
      stage_ = Stage::Command;
    } else {
      Send(QByteArray("\r\n") + kAreaCodePrompt);
      stage_ = Stage::AreaCode;
    }
    return;
  case Stage::AreaCode: {
    if (line.isEmpty()) {
      Send(QByteArray(kBlankField) + kAreaCodePrompt);
      return;
    }
    // Exactly two fields of three digits pass, with blanks around each allowed: "212, 555" is
    // accepted, while "212555" and "212,55" are refused.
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
      Send(QByteArray("\r\nINVALID ENTRY") + kAreaCodePrompt);
      return;
    }
    // The port number is derived from the session: session 85 gives 10 + 5 = 15, and non-negative
    // sessions stay within 10 to 89.
    Send(QByteArray("\r\n\r\nQRBNET ") + parts[0].trimmed() + ' ' + parts[1].trimmed() + " PORT " +
         QByteArray::number(10 + session_ % 80) + "\r\n" + kPadPrompt);
    stage_ = Stage::Command;
    return;
  }
  case Stage::Command:
    PadCommand(line);
    return;
  default:
    return;
  }
}

void PacketNetwork::PadCommand(const QByteArray &line) {
  const QByteArray upper = line.toUpper();
  if (upper.isEmpty()) {
    Send(kPadPrompt);
    return;
  }
  if (upper.startsWith("SET")) {
    // X.28 SET: parameter:value pairs separated by commas.
    const QByteArray list = upper.mid(3).trimmed();
    bool ok = !list.isEmpty();
    // Pairs are collected here first, so one bad pair leaves the parameters as they were: "SET
    // 2:0,1:999" changes nothing. If a number is repeated, its last value wins.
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
      Send(QByteArray("\r\nERR") + kPadPrompt);
      return;
    }
    for (const auto &[p, v] : parsed)
      padParameters_[p] = v;
    Send(kPadPrompt);
    return;
  }
  if (upper.startsWith("C ") || upper == "C") {
    // Split from the line as typed, not from the upper-case copy, because the user and password
    // are compared with their case intact. A missing field comes back empty and gets the BLANK
    // FIELD answer; fields after the third are ignored.
    const QList<QByteArray> fields = line.mid(1).trimmed().split(',');
    const QByteArray host = fields.value(0).trimmed();
    const QByteArray user = fields.value(1).trimmed();
    const QByteArray password = fields.value(2).trimmed();
    Log(QStringLiteral("PAD connect: host %1, user %2, password %3")
            .arg(Logger::Printable(host), Logger::Printable(user),
                 QString(password.size(), QLatin1Char('*'))));
    if (host.isEmpty() || user.isEmpty() || password.isEmpty()) {
      Send(QByteArray(kBlankField) + kPadPrompt);
      return;
    }
    if (host.toUpper() != options_.hostWord.toUpper().toLatin1()) {
      Log(QStringLiteral("PAD connect refused: no such host"));
      Send(QByteArray("\r\nCLR NP") + kPadPrompt);
      return;
    }
    if (user != options_.networkUser.toLatin1() ||
        password != options_.networkPassword.toLatin1()) {
      Log(QStringLiteral("PAD connect refused: network user or password wrong"));
      Send(QByteArray("\r\nCLR NA") + kPadPrompt);
      return;
    }
    Log(QStringLiteral("PAD connect: host reached"));
    // The CONNECTED line is sent and the stage set before hostReached runs, so whatever the host
    // says first follows that line, and input arriving from then on is passed up.
    Send("\r\n" + host.toUpper() + " CONNECTED\r\n");
    stage_ = Stage::Host;
    if (hostReached)
      hostReached();
    return;
  }
  if (upper == "STAT") {
    Send(QByteArray("\r\nFREE") + kPadPrompt);
    return;
  }
  if (upper == "PAR?") {
    QByteArray text = "\r\nPAR";
    for (const auto &[p, v] : padParameters_)
      text += ' ' + QByteArray::number(p) + ':' + QByteArray::number(v);
    Send(text + kPadPrompt);
    return;
  }
  if (upper == "HANGUP" || upper == "BYE") {
    // The stage is not changed here; ending the call is left to the callback's owner, through
    // Reset.
    if (hangUp)
      hangUp(QStringLiteral("PAD hang-up command"));
    return;
  }
  Log(QStringLiteral("PAD refuses %1").arg(Logger::Printable(line)));
  Send(QByteArray("\r\nERR") + kPadPrompt);
}

} // namespace hostsim
