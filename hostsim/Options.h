#pragma once
// Everything the simulator can be told on its command line or in a scenario
// file (a JSON object whose keys are the long option names).

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <string>

namespace hostsim {

enum class DialOutcome { Host, Network, Busy, NoCarrier, NoDialTone, Error, Silent };
enum class NetworkGreeting { Terminal, At, Blank };

struct SimOptions {
  // Transport.
  QString listenAddress = QStringLiteral("127.0.0.1");
  int port = 0;
  bool rfc2217 = true;
  bool pty = false;
  QString ptyLink;  // a symbolic link made to the pseudo-terminal
  QString portFile; // the chosen port written here

  // Data and host.
  QString dataPath;
  QString hostWord = QStringLiteral("ZORERI");
  QString networkUser = QStringLiteral("QRBDEMO1");
  QString networkPassword = QStringLiteral("VL2026");
  char accessMethodAnswer = 'P';
  int transferProtocol = 1; // 0 Kermit, 1 XMODEM, 2 XMODEM-1K, 3 YMODEM, 4 ZMODEM
  bool otherByteOrder = false;
  bool centerDown = false;
  bool leasedLine = false;
  bool telnetStorm = false;    // the RFC 2217 server sends IAC DO requests without end
  bool carrierLineOff = false; // the RFC 2217 server always reports the carrier off
  NetworkGreeting greeting = NetworkGreeting::Terminal;
  bool networkEcho = false; // the PAD echoes commands even after SET 2:0

  // Modem.
  std::map<std::string, DialOutcome> dialPlan; // digits -> outcome
  DialOutcome unknownNumber = DialOutcome::Host;
  int connectSpeed = 0; // 0: the line speed the client set
  int dialDelayMs = 2000;
  bool silentModem = false;
  bool noDialTone = false;
  int busyFirst = 0;
  int noAnswerFirst = 0;

  // Line.
  bool pace = false;
  double noiseRate = 0;
  double noiseInRate = 0; // the same for what the client sends
  unsigned noiseSeed = 1;
  long dropCarrierAfter = -1;
  int dropCarrierTimes = 1; // -1: on every connection
  long vanishAfter = -1;    // the line itself goes (connection or device closed)
  int vanishTimes = 1;      // -1: on every connection

  // Host faults, each for the first N replies (-1: every reply).
  int damageHeader = 0;
  int damageBody = 0;
  int wrongSequence = 0;
  int repeatSequence = 0;
  int zeroSequence = 0;
  int hostError = 0;
  QString hostErrorText = QStringLiteral("HOST SYSTEM ERROR - PLEASE TRY AGAIN LATER");
  int emptyReply = 0;
  long truncateReply = -1;
  bool truncateFill = false;  // the cut-off body bytes go as NULs, the check value never
  bool truncateClose = false; // the call ends right after a cut reply
  int duplicateReply = 0;     // these replies are sent twice under one sequence number
  int replyDelayMs = 0;
  int slowReplyBps = 0;
  int lateReply = 0;             // these replies come after the client's reply time-out
  int lateReplyDelayMs = 130000; // beyond the client's 120-second wait

  bool listData = false; // print the demo numbers and exit

  // Log.
  QString logPath;
  bool verbose = false;
  double timeScale = 0; // 0: from QRB_TIME_SCALE
};

// Parses the arguments (argv[0] first). Returns the options, or nothing with
// *message set (the help text for --help, with *exitCode 0; an error with 2).
std::optional<SimOptions> ParseOptions(const QStringList &arguments, QString *message,
                                       int *exitCode);

// The dial outcome named by text ("host", "network", "busy", "no-carrier",
// "no-dialtone", "error", "silent").
std::optional<DialOutcome> DialOutcomeFromText(const QString &text);

// Only digits, *, # and A..D of a dialled number count.
std::string DialDigits(const std::string &number);

} // namespace hostsim
