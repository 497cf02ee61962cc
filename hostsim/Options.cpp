/*
 * Turns the command line, and a JSON scenario file if one is named, into a checked SimOptions. A
 * table of option names feeds the Qt parser; the scenario's entries become ordinary arguments put
 * in front of the user's own, so one parser and one set of checks serve both. The values then go
 * into the struct field by field, and an option that is absent leaves the struct's default. The
 * first bad value found ends the work with a message. Two small helpers bring dial outcomes and
 * numbers to the form in which the dial plan holds them.
 */
#include "hostsim/Options.h"

#include "platform/CommandLine.h"
#include "qrb/BuildSettings.h"

#include <QCommandLineParser>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace hostsim {

namespace {

// Read as Latin-1 when the parser is built, so the text has to stay within that character set. The
// literals join with nothing between them, so each line but the last carries its own newline.
const char kDescription[] =
    "The carrier host as the client meets it: a Hayes modem, the packet network's\n"
    "terminal log-on and the host with its framed messages, serving a demo data set.\n"
    "It listens for RFC 2217 clients on the given address and port (port 0 picks a\n"
    "free one; the line \"RFC2217 <address>:<port>\" on standard output names it),\n"
    "or offers a pseudo-terminal (--pty; the line \"PTY <path>\" names it).\n"
    "Each client gets its own modem. Delays follow QRB_TIME_SCALE (or --time-scale).\n"
    "A client's bytes pass through four layers, each with its own faults: the\n"
    "modem (AT commands, dialling, DTR, carrier; noise, carrier loss, a line that\n"
    "vanishes), the packet network for calls that reach it (terminal dialogue, X.28\n"
    "commands, the connect command and its echo), the host (log-on, frames, the\n"
    "reply faults) and the transfer relay (the real senders for long replies).\n"
    "Counts N of the host faults apply to the first N replies to requests (record\n"
    "codes PT22, DC31, ...); -1 means every reply.\n"
    "A scenario file is a JSON object whose keys are long option names, for example\n"
    "{\"busy-first\": 2, \"noise\": 0.001}; options on the command line win.";

// A row with a null valueName is registered as a switch, which is tested with isSet; any other row
// takes a value, and valueName is only its label in the help.
struct OptionText {
  const char *name;
  const char *valueName; // nullptr for a switch
  const char *help;
};

// ParseOptions looks options up by these names as plain strings. A name changed here but not there
// makes Qt warn about an undefined option and report it as not set. The defaults quoted in the
// help are text only: the 2000 of dial-delay, for example, is really set in SimOptions, so the two
// have to change together.
const OptionText kOptionTexts[] = {
    {"listen", "address", "Address to listen on (default 127.0.0.1)."},
    {"port", "port", "RFC 2217 port; 0 picks a free one (default 0)."},
    {"port-file", "file", "Also write the chosen port number to this file."},
    {"pty", nullptr, "Serve one modem on a pseudo-terminal instead of RFC 2217."},
    {"pty-link", "path", "Make a symbolic link with this name to the pseudo-terminal."},
    {"both", nullptr, "Serve RFC 2217 and a pseudo-terminal together."},
    {"data", "file", "Demo data set (JSON); default: the one that comes with the program."},
    {"host-word", "word", "Host word of the direct log-on and the connect command (ZORERI)."},
    {"network-user", "user", "Packet network user the connect command must name (QRBDEMO1)."},
    {"network-password", "password",
     "Packet network password (VL2026); also from QRB_HOSTSIM_NETWORK_PASSWORD."},
    {"network-password-file", "file", "Read the packet network password from this file."},
    {"access-method", "letter", "Letter the host answers access-method requests with (P)."},
    {"transfer", "protocol",
     "Protocol for replies above 4000 bytes: kermit, xmodem, xmodem-1k, ymodem, zmodem, "
     "or its number 0..4 as the client's setting counts them (default xmodem = 1)."},
    {"other-byte-order", nullptr, "Send frames high byte first (mark 01 02 03 04)."},
    {"center-down", nullptr, "Answer tracer requests with 33333... (centre down)."},
    {"leased-line", nullptr,
     "The line is already up: carrier on, and a CALL line reaches the host (access method L)."},
    {"greeting", "kind",
     "Packet network dialogue: terminal (TERMINAL=, area code question, @), at (@ right "
     "after the terminal type) or blank (BLANK FIELD, then the area code question)."},
    {"network-echo", nullptr,
     "The packet network echoes what the terminal types in command state even after "
     "SET 2:0, the connect command and its password included."},
    {"dial", "number=outcome",
     "What dialling a number gives: host, network, busy, no-carrier, no-dialtone, error or "
     "silent. Repeatable. Numbers match on their trailing digits."},
    {"unknown-number", "outcome", "Outcome for numbers not in the dial plan (host)."},
    {"connect-speed", "bps", "Speed in the CONNECT line (default: the client's line speed)."},
    {"dial-delay", "ms", "Time from ATD to the result line (2000)."},
    {"silent-modem", nullptr, "The modem never answers: no echo, no result lines."},
    {"no-dialtone", nullptr, "Every dial gives NO DIALTONE."},
    {"busy-first", "K", "The first K calls get BUSY."},
    {"no-answer-first", "K", "The first K calls (after any busy ones) get NO CARRIER."},
    {"telnet-storm", nullptr,
     "After the RFC 2217 greeting, send IAC DO option requests without end (a telnet option "
     "storm), at full speed, never reading what the client answers."},
    {"carrier-line-off", nullptr,
     "The RFC 2217 server reports the carrier off at all times, as an adapter without a "
     "carrier-detect line does; the modem's own result lines still come."},
    {"pace", nullptr, "Send at the connected line speed (bits per second / 10 bytes a second)."},
    {"noise", "rate", "Chance per byte sent on line that one bit of it is flipped."},
    {"noise-in", "rate", "The same chance for bytes the client sends while on line."},
    {"noise-seed", "n", "Seed of the noise generator (1)."},
    {"drop-carrier-after", "bytes", "Drop the carrier after sending this many bytes on line."},
    {"drop-carrier-times", "K",
     "How many connections lose their carrier that way (1; -1 for every one)."},
    {"vanish-after", "bytes",
     "The line disappears after sending this many bytes on line: the RFC 2217 connection "
     "is closed, or the pseudo-terminal goes away."},
    {"vanish-times", "K", "How many connections disappear that way (1; -1 for every one)."},
    {"damage-header", "N", "Damage the header check value of the first N replies."},
    {"damage-body", "N", "Damage the body check value of the first N replies."},
    {"wrong-sequence", "N", "Give the first N replies a wrong sequence number."},
    {"repeat-sequence", "N", "Give the first N replies the previous sequence number."},
    {"zero-sequence", "N", "Give the first N replies sequence number 0."},
    {"host-error", "N", "Answer the first N requests with status 999 and the error text."},
    {"host-error-text", "text", "Error text of --host-error."},
    {"empty-reply", "N", "Answer the first N requests with an empty body."},
    {"truncate-reply", "bytes", "Send only this many body bytes of each reply, then stop."},
    {"truncate-fill", nullptr,
     "With --truncate-reply: send the cut-off body bytes as NULs and leave out the check "
     "value."},
    {"truncate-close", nullptr,
     "With --truncate-reply: the modem hangs up (NO CARRIER) right after the cut reply."},
    {"duplicate-reply", "N",
     "Send each of the first N replies twice under the same sequence number: the copy goes "
     "just ahead of the next reply."},
    {"reply-delay", "ms", "Wait this long before each reply."},
    {"slow-reply", "bps", "Send reply frames at this many bits per second."},
    {"late-reply", "N",
     "Answer the first N requests late, after --late-reply-delay: past the client's wait."},
    {"late-reply-delay", "ms", "How late --late-reply answers come (130000)."},
    {"log", "file", "Log every exchange to this file (\"-\" for standard error)."},
    {"verbose", nullptr, "Log every exchange to standard error."},
    {"time-scale", "factor", "Scale every delay (default QRB_TIME_SCALE, else 1)."},
    {"scenario", "file", "Read options from a JSON scenario file."},
    {"list-data", nullptr, "Print the numbers of the data set and what they answer, then exit."},
};

// A scenario file as option arguments, placed before the command line's own.
bool ScenarioArguments(const QString &path, QStringList *out, QString *message) {
  // Nothing is appended to *out until the file has been read and found to hold an object, so a
  // false return leaves the list as it was and sets *message.
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    *message = QStringLiteral("cannot read scenario %1: %2").arg(path, file.errorString());
    return false;
  }
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
  // Broken JSON gives a null document, so this one test catches syntax errors as well as valid
  // JSON with something else, such as an array, at the top.
  if (!doc.isObject()) {
    *message =
        QStringLiteral("scenario %1 is not a JSON object: %2").arg(path, error.errorString());
    return false;
  }
  const QJsonObject o = doc.object();
  // Keys are not checked here. An unknown key becomes an option that the table lacks, and dealing
  // with it is left to the command-line parser.
  for (auto it = o.begin(); it != o.end(); ++it) {
    const QString option = QStringLiteral("--") + it.key();
    // One JSON value gives at most one argument: true gives the bare switch, false gives nothing,
    // a number or a string gives --name=value. A false is therefore the same as leaving the key
    // out.
    auto add = [&](const QJsonValue &v) {
      if (v.isBool()) {
        if (v.toBool())
          out->append(option);
      } else if (v.isDouble()) {
        // Twelve significant digits keep large whole numbers out of exponent form. With Qt's
        // default of six, 1000000 would become 1e+06, which toInt refuses when a count is read;
        // here it stays 1000000, and 0.001 stays 0.001.
        out->append(option + QLatin1Char('=') + QString::number(v.toDouble(), 'g', 12));
      } else {
        out->append(option + QLatin1Char('=') + v.toString());
      }
    };
    // An array repeats its option once for each element, which is how a file gives several dial
    // entries: "dial": ["555=busy", "556=host"] becomes --dial=555=busy and --dial=556=host.
    if (it.value().isArray())
      for (const QJsonValue &v : it.value().toArray())
        add(v);
    else
      add(it.value());
  }
  return true;
}

// Reads a fault count. An absent or empty option gives 0, so no reply is affected; -1 stands for
// every reply. Anything lower, or not a whole number, clears *ok. It is never set to true here, so
// a caller can read many counts and test once at the end.
int Count(const QCommandLineParser &p, const char *name, bool *ok) {
  const QString text = p.value(QLatin1String(name));
  if (text.isEmpty())
    return 0;
  bool good = false;
  const int value = text.toInt(&good);
  if (!good || value < -1)
    *ok = false;
  return value;
}

} // namespace

// Case and surrounding blanks do not matter, and no-answer is taken as a second name for
// no-carrier. Any other text gives nullopt, which ParseOptions turns into an error.
std::optional<DialOutcome> DialOutcomeFromText(const QString &text) {
  const QString t = text.trimmed().toLower();
  if (t == QLatin1String("host"))
    return DialOutcome::Host;
  if (t == QLatin1String("network"))
    return DialOutcome::Network;
  if (t == QLatin1String("busy"))
    return DialOutcome::Busy;
  if (t == QLatin1String("no-carrier") || t == QLatin1String("no-answer"))
    return DialOutcome::NoCarrier;
  if (t == QLatin1String("no-dialtone"))
    return DialOutcome::NoDialTone;
  if (t == QLatin1String("error"))
    return DialOutcome::Error;
  if (t == QLatin1String("silent"))
    return DialOutcome::Silent;
  return std::nullopt;
}

// Reduces a number as people write it to the form used as a dial plan key: 9,555-0100 becomes
// 95550100. Only capital A to D are kept; lower-case letters are dropped like punctuation. The
// result can be empty, so a caller that needs a number has to test for that.
std::string DialDigits(const std::string &number) {
  std::string out;
  for (char c : number)
    if ((c >= '0' && c <= '9') || c == '*' || c == '#' || (c >= 'A' && c <= 'D'))
      out.push_back(c);
  return out;
}

// Works in three stages: merge the scenario, parse, then check and copy. *exitCode starts at 2 so
// that the error returns can leave it alone, and becomes 0 only just before the finished options
// are returned. An answer from the parser brings its own status.
std::optional<SimOptions> ParseOptions(const QStringList &arguments, QString *message,
                                       int *exitCode) {
  *exitCode = 2;
  // A separate copy, because the loop walks the original list while the scenario's arguments go
  // into this one. A scenario key inside a scenario file is therefore not followed.
  QStringList args = arguments;
  // A scenario's options go first so that the command line overrides them.
  for (int i = 1; i < arguments.size(); ++i) {
    // The option is looked for by hand because the file has to be read before the real parse. Both
    // the two-argument form and the form with an equals sign count; 11 is the length of
    // --scenario= with its dashes.
    QString path;
    if (arguments[i] == QLatin1String("--scenario") && i + 1 < arguments.size())
      path = arguments[i + 1];
    else if (arguments[i].startsWith(QLatin1String("--scenario=")))
      path = arguments[i].mid(11);
    if (path.isEmpty())
      continue;
    QStringList extra;
    if (!ScenarioArguments(path, &extra, message))
      return std::nullopt;
    // Inserted from index 1, behind the program name and in the order of the list: prog --pace
    // with two extras becomes prog, extra 0, extra 1, --pace. Qt's value() returns the last
    // occurrence of an option, so the user's own value, coming later, wins.
    for (int k = 0; k < extra.size(); ++k)
      args.insert(1 + k, extra[k]);
    // Only the first scenario with a path is read. Its option stays in args, so the table has to
    // go on listing it.
    break;
  }

  platform::CommandLine line("qrb-hostsim", QString::fromLatin1(kDescription));
  QCommandLineParser &p = line.Parser();
  // Lets -pty mean --pty; by default Qt would read it as the three short options p, t and y.
  p.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  for (const OptionText &s : kOptionTexts) {
    if (s.valueName)
      p.addOption(QCommandLineOption(QString::fromLatin1(s.name), QString::fromLatin1(s.help),
                                     QString::fromLatin1(s.valueName)));
    else
      p.addOption(QCommandLineOption(QString::fromLatin1(s.name), QString::fromLatin1(s.help)));
  }
  // An answer means there is something to print instead of running, such as the help text, and it
  // carries the exit status that goes with it.
  if (const std::optional<platform::CommandLine::Answer> answer = line.Parse(args)) {
    *message = answer->text.trimmed();
    *exitCode = answer->status;
    return std::nullopt;
  }

  SimOptions o;
  bool ok = true;
  // Lets each failed check below be a single return statement; *exitCode still holds 2 here.
  auto fail = [&](const QString &text) {
    *message = text;
    return std::nullopt;
  };
  // The built-in numbers go in first and pass through DialDigits just as the --dial entries do, so
  // a --dial for the same digits replaces the outcome set here. If two built-in numbers share
  // their digits, the later line wins.
  o.dialPlan[DialDigits(QRB_DEFAULT_PRIMARY_NUMBER)] = DialOutcome::Host;
  o.dialPlan[DialDigits(QRB_DEFAULT_SECONDARY_NUMBER)] = DialOutcome::Network;
  o.dialPlan[DialDigits(QRB_INSTALLER_SECONDARY_NUMBER)] = DialOutcome::Network;

  if (p.isSet(QStringLiteral("listen")))
    o.listenAddress = p.value(QStringLiteral("listen"));
  if (p.isSet(QStringLiteral("port"))) {
    // The range matters because HostSimulator::Start casts this to 16 bits: 65536 would become 0
    // there and pick a free port instead of failing.
    o.port = p.value(QStringLiteral("port")).toInt(&ok);
    if (!ok || o.port < 0 || o.port > 65535)
      return fail(QStringLiteral("--port wants a number from 0 to 65535"));
  }
  o.portFile = p.value(QStringLiteral("port-file"));
  // With neither switch only RFC 2217 is served, with --pty only the pseudo-terminal, and with
  // --both the two together, whether or not --pty is given too. At least one transport is thus on.
  o.pty = p.isSet(QStringLiteral("pty")) || p.isSet(QStringLiteral("both"));
  o.rfc2217 = !p.isSet(QStringLiteral("pty")) || p.isSet(QStringLiteral("both"));
  o.ptyLink = p.value(QStringLiteral("pty-link"));
  o.dataPath = p.value(QStringLiteral("data"));
  if (p.isSet(QStringLiteral("host-word")))
    o.hostWord = p.value(QStringLiteral("host-word"));
  if (p.isSet(QStringLiteral("network-user")))
    o.networkUser = p.value(QStringLiteral("network-user"));
  // The sources of the password are applied from weakest to strongest: built-in default,
  // environment, password file, then the option itself. A password option that comes from a
  // scenario counts as the option, so it beats the environment and the file too.
  if (qEnvironmentVariableIsSet("QRB_HOSTSIM_NETWORK_PASSWORD"))
    o.networkPassword = qEnvironmentVariable("QRB_HOSTSIM_NETWORK_PASSWORD");
  if (p.isSet(QStringLiteral("network-password-file"))) {
    QFile file(p.value(QStringLiteral("network-password-file")));
    if (!file.open(QIODevice::ReadOnly))
      return fail(QStringLiteral("cannot read the password file: ") + file.errorString());
    // Only the first line counts; trimming removes its line end and any blanks around the
    // password.
    o.networkPassword = QString::fromLatin1(file.readLine()).trimmed();
  }
  if (p.isSet(QStringLiteral("network-password")))
    o.networkPassword = p.value(QStringLiteral("network-password"));
  if (p.isSet(QStringLiteral("access-method"))) {
    const QString letter = p.value(QStringLiteral("access-method"));
    // An empty value fails the size test before letter[0] is read, and a character up to 126 keeps
    // its value in the cast to char below.
    if (letter.size() != 1 || letter[0].unicode() > 126)
      return fail(QStringLiteral("--access-method wants one letter"));
    o.accessMethodAnswer = static_cast<char>(letter[0].unicode());
  }
  if (p.isSet(QStringLiteral("transfer"))) {
    const QString t = p.value(QStringLiteral("transfer")).toLower();
    // The position in this list is the protocol number stored in SimOptions, so the order must not
    // change: ymodem is at index 3.
    const QStringList names = {QStringLiteral("kermit"), QStringLiteral("xmodem"),
                               QStringLiteral("xmodem-1k"), QStringLiteral("ymodem"),
                               QStringLiteral("zmodem")};
    o.transferProtocol = static_cast<int>(names.indexOf(t));
    // indexOf gives -1 for a text that is no name, and the text is then tried as a number: 2
    // selects XMODEM-1K, while 7 or abc is refused.
    if (o.transferProtocol < 0) {
      o.transferProtocol = t.toInt(&ok);
      if (!ok || o.transferProtocol < 0 || o.transferProtocol > 4)
        return fail(QStringLiteral("--transfer wants kermit, xmodem, xmodem-1k, ymodem, zmodem "
                                   "or 0..4"));
    }
  }
  o.otherByteOrder = p.isSet(QStringLiteral("other-byte-order"));
  o.centerDown = p.isSet(QStringLiteral("center-down"));
  o.leasedLine = p.isSet(QStringLiteral("leased-line"));
  o.networkEcho = p.isSet(QStringLiteral("network-echo"));
  if (p.isSet(QStringLiteral("greeting"))) {
    const QString g = p.value(QStringLiteral("greeting")).toLower();
    if (g == QLatin1String("terminal"))
      o.greeting = NetworkGreeting::Terminal;
    else if (g == QLatin1String("at"))
      o.greeting = NetworkGreeting::At;
    else if (g == QLatin1String("blank"))
      o.greeting = NetworkGreeting::Blank;
    else
      return fail(QStringLiteral("--greeting wants terminal, at or blank"));
  }
  for (const QString &entry : p.values(QStringLiteral("dial"))) {
    // Splits at the first equals sign. eq is -1 when there is none and 0 when the number is
    // missing; both give no outcome and are refused below. So is a number part without a dial
    // digit, as in abc=busy, because its digits come out empty. A repeated number keeps its last
    // outcome.
    const qsizetype eq = entry.indexOf(QLatin1Char('='));
    const auto outcome = eq > 0 ? DialOutcomeFromText(entry.mid(eq + 1)) : std::nullopt;
    const std::string digits = DialDigits(entry.left(eq).toStdString());
    if (!outcome || digits.empty())
      return fail(QStringLiteral("--dial wants number=outcome, not ") + entry);
    o.dialPlan[digits] = *outcome;
  }
  if (p.isSet(QStringLiteral("unknown-number"))) {
    const auto outcome = DialOutcomeFromText(p.value(QStringLiteral("unknown-number")));
    if (!outcome)
      return fail(QStringLiteral("--unknown-number wants an outcome"));
    o.unknownNumber = *outcome;
  }
  // Reads one numeric option into a field of whatever arithmetic type it has. An absent option
  // counts as success and keeps the default. The text is read as a double and then cast, so
  // integer fields lose the fraction: 2400.7 gives 2400.
  auto number = [&](const char *name, auto &target, double low) {
    if (!p.isSet(QLatin1String(name)))
      return true;
    bool good = false;
    const double value = p.value(QLatin1String(name)).toDouble(&good);
    if (!good || value < low)
      return false;
    target = static_cast<std::remove_reference_t<decltype(target)>>(value);
    return true;
  };
  // A limit of -1 goes with the options where -1 means every connection. Fields whose default is
  // -1 but whose limit is 0, such as vanishAfter, get that default only when the option is left
  // out. The chain stops at the first failure, and one message serves for all of them.
  if (!number("connect-speed", o.connectSpeed, 0) || !number("dial-delay", o.dialDelayMs, 0) ||
      !number("busy-first", o.busyFirst, 0) || !number("no-answer-first", o.noAnswerFirst, 0) ||
      !number("noise", o.noiseRate, 0) || !number("noise-in", o.noiseInRate, 0) ||
      !number("noise-seed", o.noiseSeed, 0) ||
      !number("drop-carrier-after", o.dropCarrierAfter, 0) ||
      !number("drop-carrier-times", o.dropCarrierTimes, -1) ||
      !number("vanish-after", o.vanishAfter, 0) || !number("vanish-times", o.vanishTimes, -1) ||
      !number("late-reply-delay", o.lateReplyDelayMs, 0) ||
      !number("truncate-reply", o.truncateReply, 0) || !number("reply-delay", o.replyDelayMs, 0) ||
      !number("slow-reply", o.slowReplyBps, 0) || !number("time-scale", o.timeScale, 0))
    return fail(QStringLiteral("a numeric option has a value that is not a number or too small"));
  // The lambda tests only the lower bound, so the upper end of both probabilities is checked here.
  if (o.noiseRate > 1 || o.noiseInRate > 1)
    return fail(QStringLiteral("--noise wants a rate from 0 to 1"));
  o.silentModem = p.isSet(QStringLiteral("silent-modem"));
  o.noDialTone = p.isSet(QStringLiteral("no-dialtone"));
  o.pace = p.isSet(QStringLiteral("pace"));
  o.truncateFill = p.isSet(QStringLiteral("truncate-fill"));
  o.truncateClose = p.isSet(QStringLiteral("truncate-close"));
  o.telnetStorm = p.isSet(QStringLiteral("telnet-storm"));
  o.carrierLineOff = p.isSet(QStringLiteral("carrier-line-off"));
  // Count only ever clears ok, so it has to be true before the first call; the one test after the
  // last count then covers them all.
  ok = true;
  o.damageHeader = Count(p, "damage-header", &ok);
  o.damageBody = Count(p, "damage-body", &ok);
  o.wrongSequence = Count(p, "wrong-sequence", &ok);
  o.repeatSequence = Count(p, "repeat-sequence", &ok);
  o.zeroSequence = Count(p, "zero-sequence", &ok);
  o.hostError = Count(p, "host-error", &ok);
  o.emptyReply = Count(p, "empty-reply", &ok);
  o.lateReply = Count(p, "late-reply", &ok);
  o.duplicateReply = Count(p, "duplicate-reply", &ok);
  if (!ok)
    return fail(QStringLiteral("fault counts want a number, or -1 for every reply"));
  if (p.isSet(QStringLiteral("host-error-text")))
    o.hostErrorText = p.value(QStringLiteral("host-error-text"));
  o.listData = p.isSet(QStringLiteral("list-data"));
  o.logPath = p.value(QStringLiteral("log"));
  o.verbose = p.isSet(QStringLiteral("verbose"));
  *exitCode = 0;
  return o;
}

} // namespace hostsim
