// qrb-track: tracking from the command line. Asks the host about many numbers over the
// user's line, or several lines at once, in batches of twenty, exactly as the tracking
// windows do, and writes one row per number to standard output.
#include "app/linkprofile/ProfileForLink.h"
#include "history/HistoryKeeper.h"
#include "inquiries/NumberLines.h"
#include "link/CHostLink.h"
#include "link/KitPorts.h"
#include "link/LinkCodes.h"
#include "platform/CommandLine.h"
#include "platform/CoreDumps.h"
#include "platform/EventPump.h"
#include "platform/MessageBox.h"
#include "platform/PdfFile.h"
#include "platform/TextFile.h"
#include "profile/ProfileStore.h"
#include "profile/SessionLock.h"
#include "responses/PodLetter.h"
#include "responses/PodRequest.h"
#include "responses/ReplyLayout.h"
#include "responses/ResponseFile.h"
#include "responses/SavedBatch.h"
#include "responses/Signature.h"
#include "responses/SignatureImage.h"
#include "track/LineThread.h"
#include "track/LinkWorker.h"
#include "track/MainThreadHistory.h"
#include "track/TrackInput.h"
#include "track/TrackOutput.h"
#include "track/TrackProgress.h"
#include "track/TrackScheduler.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <unistd.h>

namespace {

// Exit codes (sysexits where one fits).
constexpr int kExitAllAnswered = 0;
// Also covers numbers the host answered with not found or an error; given only when every number
// asked got an answer.
constexpr int kExitSomeRefused = 1;
// Given when at least one number stays unanswered without an interruption, even when some of the
// lines held.
constexpr int kExitLineFailed = 2;
constexpr int kExitUsage = 64;
// Also returned when the user's lock cannot be taken at all.
constexpr int kExitSignedInElsewhere = 75;
// 128 plus 2, the number of SIGINT, as a shell reports it; SIGTERM leads to the same code.
constexpr int kExitInterrupted = 130;

// Set by the signal handler and read by the main thread and by the interrupt tests given to the
// workers, hence atomic. Nothing resets it, so an interruption holds for the rest of the run.
std::atomic<bool> interrupted{false};

// The name of the line whose thread this is, when a run has several ("COM2"); its
// messages start with it.
thread_local QString lineTag;

// Does nothing but set the flag, because a handler may break into any code, where allocation and
// stdio calls are not allowed; the run notices the flag at its next check.
extern "C" void OnSignal(int) {
  interrupted.store(true);
}

void Say(const QString &text) {
  // On a terminal the message first clears the progress bar's line; the bar comes back.
  static const bool terminal = isatty(STDERR_FILENO) == 1;
  // The whole message is built first and written in one call, so messages of several threads do
  // not mix inside a line.
  const QByteArray bytes =
      (terminal ? "\r\033[K" : "") + ("qrb-track: " + text.toLocal8Bit() + '\n');
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
  std::fflush(stderr);
}

// What the windows show in message boxes goes to standard error with the same text.
class StderrBoxes : public platform::MessageBoxResponder {
public:
  // Puts the box's caption and text on one line and answers Ok at once, as there is no button to
  // press. The default caption is left out: a text of "a", a line break and "b" becomes "a b",
  // with "COM2: " before it in the thread of that line.
  platform::Answer Respond(const platform::MessageRequest &request, QObject *) override {
    // A cancel the user asked for with Ctrl+C needs no box of its own.
    if (!interrupted.load()) {
      QString text = request.text;
      text.replace(QLatin1Char('\n'), QLatin1Char(' '));
      const QString shown =
          request.caption.isEmpty() || request.caption == QLatin1String(platform::kDefaultCaption)
              ? text.simplified()
              : request.caption + QStringLiteral(": ") + text.simplified();
      Say(lineTag.isEmpty() ? shown : lineTag + QStringLiteral(": ") + shown);
    }
    return platform::Answer::Ok;
  }
};

void WriteOut(const QByteArray &bytes) {
  if (!bytes.isEmpty())
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
}

// The users of the installation: DAT sub-folders with a profile record.
QStringList InstallationUsers() {
  QStringList users;
  // DAT is a relative path, so main must have changed to the installation directory before this is
  // called.
  const QDir dat(QStringLiteral("DAT"));
  for (const QString &name : dat.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
    if (profile::IsValidUserId(name) && QFileInfo::exists(dat.filePath(name) + "/sys.dat"))
      users << name;
  return users;
}

// Keeps ASCII letters and digits only, so the result holds no path separator or dot: "12-34/5"
// becomes "12345".
QString SafeFileName(const QByteArray &number) {
  QString name;
  for (char c : number)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
      name += QLatin1Char(c);
  return name;
}

// --demo: the demo installation and host of the demo script, with this program run there.
int RunDemo(const QStringList &arguments) {
  const QString script = QStringLiteral(QRB_SOURCE_DIR "/scripts/run-demo.sh");
  if (!QFileInfo::exists(script)) {
    Say(QStringLiteral("--demo needs the source tree's scripts/run-demo.sh (%1 is missing)")
            .arg(script));
    return kExitUsage;
  }
  // Drops the program's name and --demo, so that the arguments passed on do not start another
  // demo.
  QStringList rest;
  for (const QString &argument : arguments.mid(1))
    if (argument != QLatin1String("--demo"))
      rest << argument;
  // The script uses the programs of this build and builds nothing.
  const QString build = QFileInfo(QCoreApplication::applicationDirPath()).absolutePath();
  // build is the parent of the program's own folder: for a program in /b/track it is /b. The
  // script inherits the variable through execvp.
  qputenv("QRB_DEMO_BUILD", QFile::encodeName(build));
  std::vector<QByteArray> words{"bash", QFile::encodeName(script), "--track"};
  for (const QString &argument : rest)
    words.push_back(argument.toLocal8Bit());
  // argv points into the bytes of words, so words must not change from here on; execvp needs the
  // closing null pointer.
  std::vector<char *> argv;
  for (QByteArray &word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  // Output still in the buffer would be lost when execvp replaces the process.
  std::fflush(stdout);
  execvp("bash", argv.data());
  // Reached only when execvp fails, since on success it does not return.
  Say(QStringLiteral("cannot start bash for the demo"));
  return kExitUsage;
}

} // namespace

// Works in stages whose order matters: options are checked, the installation directory is entered,
// the user's lock is taken, and all numbers are read before the first one is asked. The lines then
// work in threads of their own while this thread schedules batches, serves the history and writes
// rows. Letters, the saved batch and the exit code follow once the scheduler is done. Usage errors
// return before any row is written.
int main(int argc, char **argv) {
  // Before anything is read: the log-on password must never end up in a core file.
  platform::KeepMemoryOutOfCoreDumps();
  platform::CommandLine commandLine(
      "qrb-track",
      QStringLiteral("Asks the carrier's host about many numbers at once, in batches of twenty "
                     "over the user's line (or the lines of --lines, shared), and writes one "
                     "row per number (number, status, date, time, place, signed by) to "
                     "standard output.\n\n"
                     "Numbers come as arguments, from --input FILE, or from standard input: "
                     "one a line, or CSV/TSV rows whose first valid field is the number.\n\n"
                     "Exit codes: 0 every number answered; 1 some numbers not found, refused "
                     "by the host or invalid; 2 the line failed; 64 usage; 75 the user is "
                     "signed in elsewhere; 130 interrupted (what arrived is written)."));
  QCommandLineParser &parser = commandLine.Parser();
  parser.addPositionalArgument(QStringLiteral("numbers"),
                               QStringLiteral("Numbers to ask about (else --input or stdin)."),
                               QStringLiteral("[numbers...]"));
  commandLine.AllowPositionalArguments();
  const QCommandLineOption installationOption(
      QStringLiteral("installation"),
      QStringLiteral("The installation directory (default: the current directory)."),
      QStringLiteral("DIR"));
  const QCommandLineOption userOption(
      QStringLiteral("user"),
      QStringLiteral("The user ID (default: the installation's only user)."), QStringLiteral("ID"));
  const QCommandLineOption inputOption(QStringLiteral("input"),
                                       QStringLiteral("Read the numbers from FILE (- for stdin)."),
                                       QStringLiteral("FILE"));
  const QCommandLineOption confirmOption(
      QStringLiteral("confirm"), QStringLiteral("Delivery confirmation (control numbers)."));
  const QCommandLineOption referenceOption(QStringLiteral("reference"),
                                           QStringLiteral("Reference numbers (needs --shipper)."));
  const QCommandLineOption shipperOption(QStringLiteral("shipper"),
                                         QStringLiteral("The shipper number of --reference."),
                                         QStringLiteral("N"));
  const QCommandLineOption formatOption(
      QStringLiteral("format"), QStringLiteral("csv (default) or json (one object a line)."),
      QStringLiteral("FORMAT"), QStringLiteral("csv"));
  const QCommandLineOption withTextOption(QStringLiteral("with-text"),
                                          QStringLiteral("Add the reply's text to every row."));
  const QCommandLineOption saveBatchOption(
      QStringLiteral("save-batch"),
      QStringLiteral("Keep the run as a saved batch (.qrb) the program can open."),
      QStringLiteral("FILE"));
  const QCommandLineOption signaturesOption(
      QStringLiteral("signatures"),
      QStringLiteral("Write each signature as DIR/<number>.png (the whole bitmap)."),
      QStringLiteral("DIR"));
  const QCommandLineOption lettersOption(
      QStringLiteral("letters"),
      QStringLiteral("Write a proof-of-delivery letter for every delivered number into one PDF."),
      QStringLiteral("FILE"));
  const QCommandLineOption linesOption(
      QStringLiteral("lines"),
      QStringLiteral("The lines to use at once (COM1 .. COM4 as mapped in Ports..., "
                     "comma-separated); default: the user's line."),
      QStringLiteral("LIST"));
  const QCommandLineOption skipDeliveredOption(
      QStringLiteral("skip-delivered"),
      QStringLiteral("Answer numbers the tracking history knows as delivered from it, without "
                     "asking the host; adds the column source (host or history)."));
  const QCommandLineOption quietOption(QStringLiteral("quiet"),
                                       QStringLiteral("No progress bar on standard error."));
  const QCommandLineOption demoOption(
      QStringLiteral("demo"),
      QStringLiteral("Run against the built-in host simulator with a demo installation."));
  parser.addOptions({installationOption, userOption, inputOption, confirmOption, referenceOption,
                     shipperOption, formatOption, withTextOption, saveBatchOption, signaturesOption,
                     lettersOption, linesOption, skipDeliveredOption, quietOption, demoOption});
  // Parsed before the application object exists, because the options decide which kind is made; a
  // status ends the program here.
  if (const std::optional<int> status = commandLine.Process(argc, argv, kExitUsage))
    return *status;
  // PDF letters need fonts, which need a display platform: the offscreen one is enough.
  std::unique_ptr<QCoreApplication> app;
  if (parser.isSet(lettersOption) || parser.isSet(signaturesOption)) {
    // Must be set before QGuiApplication is constructed, which picks its platform then; a value
    // the user chose is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
      qputenv("QT_QPA_PLATFORM", "offscreen");
    app = std::make_unique<QGuiApplication>(argc, argv);
  } else {
    app = std::make_unique<QCoreApplication>(argc, argv);
  }
  QCoreApplication::setApplicationName(QStringLiteral("qrb-track"));
  QCoreApplication::setApplicationVersion(platform::ProgramVersion());
  if (parser.isSet(demoOption))
    return RunDemo(QCoreApplication::arguments());

  // --- the run's kind
  if (parser.isSet(confirmOption) && parser.isSet(referenceOption)) {
    return commandLine.Refuse(QStringLiteral("--confirm and --reference cannot be used together"),
                              kExitUsage);
  }
  // kind decides how the input is checked and type what the host is asked; an option that changes
  // one must change the other.
  track::NumberKind kind = track::NumberKind::Tracking;
  qint16 type = kTrackingInquiry;
  QByteArray shipper;
  if (parser.isSet(confirmOption)) {
    kind = track::NumberKind::Control;
    type = kControlInquiry;
  } else if (parser.isSet(referenceOption)) {
    kind = track::NumberKind::Reference;
    type = kReferenceInquiry;
    if (!IsShipperNumberLongEnough(parser.value(shipperOption))) {
      return commandLine.Refuse(QString::fromLatin1(kShortShipperMessage).trimmed() +
                                    QStringLiteral(" (--reference needs --shipper N)"),
                                kExitUsage);
    }
    shipper = ReducedShipperNumber(parser.value(shipperOption));
  } else if (parser.isSet(shipperOption)) {
    return commandLine.Refuse(QStringLiteral("--shipper belongs to --reference"), kExitUsage);
  }
  const QString format = parser.value(formatOption).toLower();
  if (format != QLatin1String("csv") && format != QLatin1String("json")) {
    return commandLine.Refuse(
        QStringLiteral("--format is csv or json, not %1").arg(parser.value(formatOption)),
        kExitUsage);
  }
  const track::OutputFormat outputFormat =
      format == QLatin1String("json") ? track::OutputFormat::Json : track::OutputFormat::Csv;
  const bool withText = parser.isSet(withTextOption);
  const bool skipDelivered = parser.isSet(skipDeliveredOption);
  // Shared by the header and every row, which keeps the CSV columns aligned.
  const track::Columns columns{skipDelivered, withText};
  if (parser.isSet(inputOption) && !parser.positionalArguments().isEmpty()) {
    return commandLine.Refuse(
        QStringLiteral("numbers come either as arguments or from --input, not both"), kExitUsage);
  }
  // The lines by port number (1 is COM1); none: the user's own line.
  QList<int> linePorts;
  for (const QString &line :
       parser.value(linesOption).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    // Trimmed and upper-cased before the checks, so "com1, COM1" is caught as one line named
    // twice.
    const QString name = line.trimmed().toUpper();
    if (name.isEmpty())
      continue;
    // The length is tested first, because name[3] exists only in a name of four characters. For
    // COM3 the port below is '3' - '0', which is 3.
    if (name.size() != 4 || !name.startsWith(QLatin1String("COM")) || name[3] < QLatin1Char('1') ||
        name[3] > QLatin1Char('4')) {
      return commandLine.Refuse(QStringLiteral("--lines names COM1 to COM4, not \"%1\"").arg(line),
                                kExitUsage);
    }
    const int port = name[3].unicode() - '0';
    if (linePorts.contains(port))
      return commandLine.Refuse(QStringLiteral("--lines names %1 twice").arg(name), kExitUsage);
    linePorts << port;
  }
  // A value such as "," leaves no name; without this test the run would quietly take the user's
  // own line.
  if (parser.isSet(linesOption) && linePorts.isEmpty())
    return commandLine.Refuse(QStringLiteral("--lines names no line"), kExitUsage);

  // --- installation and user
  if (parser.isSet(installationOption) && !QDir::setCurrent(parser.value(installationOption))) {
    return commandLine.Refuse(
        QStringLiteral("no installation directory %1").arg(parser.value(installationOption)),
        kExitUsage);
  }
  const QStringList users = InstallationUsers();
  // An ID given by hand is upper-cased and may match a folder's name in any case; without one, the
  // installation must have exactly one user.
  QString user = parser.value(userOption).toUpper();
  if (user.isEmpty()) {
    if (users.size() != 1) {
      return commandLine.Refuse(
          users.isEmpty()
              ? QStringLiteral("%1 has no user; run qrb-install or name one with --user")
                    .arg(QDir::currentPath())
              : QStringLiteral("%1 has several users (%2): name one with --user")
                    .arg(QDir::currentPath(), users.join(QStringLiteral(", "))),
          kExitUsage);
    }
    user = users.first();
  } else if (!users.contains(user, Qt::CaseInsensitive)) {
    return commandLine.Refuse(QStringLiteral("%1 has no user %2").arg(QDir::currentPath(), user),
                              kExitUsage);
  }
  // The lock is taken before the run makes its folders under the user's own. Both ways of failing
  // return the same exit code, with different messages.
  switch (profile::SignedInLock().Acquire(user)) {
  case profile::SessionLockResult::Held:
    break;
  case profile::SessionLockResult::SignedInElsewhere:
    Say(profile::SignedInElsewhereText(user).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    return kExitSignedInElsewhere;
  case profile::SessionLockResult::NotPossible:
    Say(QStringLiteral("the lock of user %1 cannot be taken in %2").arg(user, QDir::currentPath()));
    return kExitSignedInElsewhere;
  }
  profile::SetCurrentUserId(user);
  QDir().mkpath(QStringLiteral("DAT/%1/TMP").arg(user));
  // Each line is the user's communications settings with its own port, which the system
  // profile must map to a device or a network serial server of its own.
  QStringList lineTargets;
  for (const int port : linePorts) {
    const QString target = hostlink::LookUpPortTarget(port);
    if (target.isEmpty()) {
      return commandLine.Refuse(
          QStringLiteral("--lines: COM%1 is not set up. %2")
              .arg(port)
              .arg(QString::fromStdString(hostlink::PortNotInstalledHint(port))),
          kExitUsage);
    }
    // lineTargets grows in step with linePorts, so the position found names the earlier port: with
    // ports 1 and 3 on one device, same is 0 and the message names COM1 and COM3.
    if (const qsizetype same = lineTargets.indexOf(target); same >= 0) {
      return commandLine.Refuse(QStringLiteral("--lines: COM%1 and COM%2 are both %3")
                                    .arg(linePorts[same])
                                    .arg(port)
                                    .arg(target),
                                kExitUsage);
    }
    lineTargets << target;
  }

  // --- the numbers
  QList<track::InputNumber> inputs;
  int refused = 0;
  // Called for each argument or line that gave a number or a refusal. A refusal is told at once
  // and kept in inputs too, so that its row comes out at its own place.
  const auto take = [&](const track::InputNumber &input) {
    if (!input.refusal.isEmpty()) {
      ++refused;
      Say(QStringLiteral("line %1: \"%2\": %3")
              .arg(input.line)
              .arg(QString::fromLatin1(input.shown), input.refusal));
    }
    inputs << input;
  };
  if (!parser.positionalArguments().isEmpty()) {
    int position = 0;
    for (const QString &argument : parser.positionalArguments()) {
      track::InputNumber input = track::TakeInputNumber(argument.toLocal8Bit(), kind);
      input.line = ++position;
      if (input.number.isEmpty() && input.refusal.isEmpty())
        continue;
      take(input);
    }
  } else {
    const QString path = parser.value(inputOption);
    QFile file;
    // Without --input the path is empty and stdin is read, as with "-". The comma expression names
    // the file first and yields the result of open.
    const bool opened = path.isEmpty() || path == QLatin1String("-")
                            ? file.open(stdin, QIODevice::ReadOnly)
                            : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened) {
      return commandLine.Refuse(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()),
                                kExitUsage);
    }
    QString error;
    // A failure part-way ends the run before any number is asked, even though take already has the
    // earlier lines.
    if (!track::ReadInputNumbers(file, kind, take, &error)) {
      return commandLine.Refuse(
          QStringLiteral("reading %1 stopped: %2").arg(path.isEmpty() ? "stdin" : path, error),
          kExitUsage);
    }
  }
  // An Ask's index is its position in inputs, so refused inputs leave gaps: a number, a refusal
  // and a number give the indexes 0 and 2.
  QList<track::Ask> asks;
  for (int i = 0; i < inputs.size(); ++i)
    if (!inputs[i].number.isEmpty())
      asks << track::Ask{i, inputs[i].number};
  // Only a run with no input at all stops here; one whose inputs were all refused goes on to write
  // their rows.
  if (inputs.isEmpty()) {
    return commandLine.Refuse(
        QStringLiteral("You Must Enter At Least One %1").arg(track::NumberKindText(kind)),
        kExitUsage);
  }
  const QString saveBatchPath = parser.value(saveBatchOption);
  // Checked before the host is asked, against the number of asks, since each may bring one record.
  if (!saveBatchPath.isEmpty() && asks.size() > responses::kMaxSavedRecords) {
    return commandLine.Refuse(
        QStringLiteral("a saved batch holds at most %1 replies; this run has %2 numbers")
            .arg(responses::kMaxSavedRecords)
            .arg(asks.size()),
        kExitUsage);
  }
  const QString signatureDir = parser.value(signaturesOption);
  if (!signatureDir.isEmpty() && !QDir().mkpath(signatureDir)) {
    return commandLine.Refuse(QStringLiteral("cannot make the folder %1").arg(signatureDir),
                              kExitUsage);
  }

  // --- the run
  // Every reply is kept in the tracking history; one that fails is told once, and the run
  // goes on without it.
  history::HistoryKeeper keeper([](const QString &text) { Say(text); });
  keeper.Open(QDir::currentPath());
  if (skipDelivered && keeper.Store() == nullptr)
    Say(QStringLiteral("--skip-delivered has no history to answer from: every number is asked"));
  // The lines use the history from their threads; it is written and read in this one.
  std::optional<track::MainThreadHistory> history;
  if (inquiries::ReplyHistory *installed = inquiries::InstalledReplyHistory()) {
    // Made in this thread, so its mailbox belongs here. history is declared after keeper and
    // before lineThreads, so it is destroyed after the threads that call it and before keeper.
    history.emplace(*installed);
    inquiries::SetReplyHistory(&*history);
  }
  StderrBoxes boxes;
  platform::SetMessageBoxResponder(&boxes);
  // Set up only now: until here Ctrl+C ends the program the usual way, for example while it waits
  // for numbers on stdin. sa_flags is zero, without SA_RESTART, so a signal can also break off a
  // blocking system call.
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);

  app::InstallProfileForLink();
  // One line is the user's, with the user's files. Several lines each have their reply
  // files in a private folder of their own, so no batch's records land in another's file.
  const bool severalLines = linePorts.size() > 1;
  std::optional<QTemporaryDir> lineFolders;
  if (severalLines) {
    // QTemporaryDir puts random characters in place of XXXXXX and removes the folder when
    // lineFolders is destroyed, which is after lineThreads.
    lineFolders.emplace(profile::UserScratchPath(QStringLiteral("lines-XXXXXX")));
    if (!lineFolders->isValid()) {
      Say(QStringLiteral("no private folder for the lines in %1: %2")
              .arg(profile::UserScratchPath(), lineFolders->errorString()));
      return kExitUsage;
    }
  }
  if (linePorts.isEmpty())
    linePorts << 0; // the port of the user's communications settings
  std::vector<std::unique_ptr<app::ProfileForLine>> lineProfiles;
  std::vector<std::unique_ptr<track::LineThread>> lineThreads;
  std::vector<track::LineWorker *> workers;
  for (const int port : linePorts) {
    // For port 0 this is COM0, which is not shown: with one line the tag is empty and there is no
    // folder.
    const QString name = QStringLiteral("COM%1").arg(port);
    QString folder;
    QString responseFile;
    if (lineFolders) {
      QDir(lineFolders->path()).mkdir(name);
      // The same folder in two notations: one with backslashes under TMP for the profile, and a
      // path of this system for the response file.
      folder = profile::UserSystemPath(
          QStringLiteral("TMP\\%1\\%2").arg(QFileInfo(lineFolders->path()).fileName(), name));
      responseFile = lineFolders->filePath(name + QStringLiteral("/PTSRESP.TXT"));
    }
    lineProfiles.push_back(std::make_unique<app::ProfileForLine>(port, folder));
    // The profile is on the heap, so this pointer stays valid when lineProfiles grows;
    // lineProfiles is declared before lineThreads and outlives the threads.
    const app::ProfileForLine *lineProfile = lineProfiles.back().get();
    const QString tag = severalLines ? name : QString();
    // Captures by value, because the function may run after this pass of the loop has ended, when
    // port, name and tag are gone.
    lineThreads.push_back(std::make_unique<track::LineThread>([=](hostlink::Line &line) {
      line.SetProfile(lineProfile);
      // Each thread has its own lineTag, so it must be set in the line's thread, from within this
      // function.
      lineTag = tag;
      auto worker = std::make_unique<track::LinkWorker>(type, 0, shipper, line, responseFile);
      // The scheduler checks the flag only before it hands out a batch; this gives the worker
      // itself a way to see it.
      worker->SetInterruptTest([] { return interrupted.load(); });
      worker->SetAnswerDeliveredFromHistory(skipDelivered);
      return worker;
    }));
    workers.push_back(lineThreads.back().get());
  }
  track::TrackProgress progress(static_cast<int>(asks.size()),
                                !parser.isSet(quietOption) && isatty(STDERR_FILENO) == 1);

  const responses::ReplyKind replyKind = responses::ReplyKindOfInquiry(type);
  WriteOut(track::HeaderLine(outputFormat, columns));
  int nextInput = 0;
  int notAnswered = 0;
  int notFound = 0;
  QByteArray savedRecords;
  int savedCount = 0;
  QList<QByteArray> delivered;
  const auto emitRow = [&](const track::TrackRow &row) {
    WriteOut(track::RowLine(outputFormat, row, columns));
  };
  // Writes the rows of refused inputs that stand before index. With inputs 0 and 3 asked and 1 and
  // 2 refused, the answer to 3 first writes 1 and 2. This needs the answers in input order, as the
  // scheduler gives them.
  const auto emitRefusedBefore = [&](int index) {
    for (; nextInput < index; ++nextInput)
      if (inputs[nextInput].number.isEmpty())
        emitRow(track::RowOfRefusal(inputs[nextInput]));
  };
  track::TrackScheduler scheduler(asks, [&](const track::Answer &answer) {
    emitRefusedBefore(answer.index);
    nextInput = answer.index + 1;
    const track::TrackRow row = track::RowOfAnswer(replyKind, answer, withText);
    emitRow(row);
    // Flushed for each row, so a reader of a pipe sees it at once and an early end loses no
    // finished row.
    std::fflush(stdout);
    if (!answer.answered) {
      ++notAnswered;
    } else {
      if (row.parcel == responses::ParcelStatus::NotFound ||
          row.parcel == responses::ParcelStatus::HostError)
        ++notFound;
      if (row.parcel == responses::ParcelStatus::Delivered)
        delivered << answer.number;
      if (!saveBatchPath.isEmpty()) {
        savedRecords += responses::ReplyEntry(answer.number, answer.body);
        ++savedCount;
      }
      // The row holds no signature, so the reply is laid out for it here; a bitmap that cannot be
      // written is reported and the run goes on.
      if (!signatureDir.isEmpty()) {
        const responses::ReplyDisplay display =
            responses::LayoutReply(replyKind, answer.number, answer.body);
        if (display.signatureSection)
          if (const auto image = responses::DecodeSignatureSection(*display.signatureSection)) {
            const QString path =
                QDir(signatureDir).filePath(SafeFileName(answer.number) + QStringLiteral(".png"));
            if (!responses::SaveImagePng(responses::SignatureBitmap(*image), path))
              Say(QStringLiteral("the signature of %1 could not be written to %2")
                      .arg(QString::fromLatin1(answer.number), path));
          }
      }
    }
    // Also counts numbers that got no answer, so the bar reaches its total.
    progress.Step();
  });
  // Outcomes come back from the lines' threads as events of this one.
  scheduler.Run(
      workers, [] { platform::WaitForEvents(100); }, [] { return interrupted.load(); });
  // Writes the refused inputs that stand after the last number asked, which no answer brings out.
  emitRefusedBefore(static_cast<int>(inputs.size()));
  std::fflush(stdout);
  progress.Finish();

  // --- letters for the delivered numbers, one PDF
  const QString lettersPath = parser.value(lettersOption);
  if (!lettersPath.isEmpty() && !interrupted.load()) {
    const profile::UserProfile customer;
    responses::LetterInputs letterInputs;
    // A pointer is kept here, so customer must outlive job and is declared before it.
    letterInputs.customer = &customer;
    letterInputs.today = QDate::currentDate();
    letterInputs.letterhead = responses::LetterheadBitmap();
    responses::PodLetterJob job(
        letterInputs, [lettersPath] { return std::make_unique<platform::PdfFile>(lettersPath); },
        nullptr);
    QStringList failed;
    const QByteArray userShipper = customer.ShipperNumber().toLatin1();
    // The letters' requests go over the first line that did not fail.
    track::LineThread *letterLine = lineThreads.front().get();
    // When every line has failed the first one stays chosen, and the requests are still tried over
    // it.
    for (const auto &lineThread : lineThreads)
      if (lineThread->FailureCode() == 0) {
        letterLine = lineThread.get();
        break;
      }
    for (const QByteArray &number : delivered) {
      if (interrupted.load())
        break;
      std::optional<QByteArray> reply;
      // reply is filled through a reference and read right after, so this counts on Run returning
      // only when the function is done.
      letterLine->Run([&](track::LinkWorker &worker) {
        reply = responses::RequestPodReply(worker, userShipper, number, nullptr);
      });
      // Without a reply the job is not touched; a reply that does not end in a printed letter also
      // puts the number on the list.
      if (!reply || job.Add(*reply) != responses::LetterOutcome::Printed)
        failed << QString::fromLatin1(number);
    }
    // After an interruption the job is not finished here and nothing is said about letters.
    if (!interrupted.load()) {
      if (!job.Finish())
        Say(QStringLiteral("the letters could not be written to %1").arg(lettersPath));
      else if (job.Letters() == 0)
        Say(QStringLiteral("no letter was written: no delivered number could be printed"));
      if (!failed.isEmpty())
        Say(QStringLiteral("no letter for: %1").arg(failed.join(QStringLiteral(", "))));
    }
  }

  // Done after an interruption too, so the replies that arrived are kept. With no reply nothing is
  // written; with 70 replies to 100 numbers the file is written and the user is told of both
  // counts.
  if (!saveBatchPath.isEmpty()) {
    if (savedCount == 0) {
      Say(QStringLiteral("no reply arrived: %1 was not written").arg(saveBatchPath));
    } else if (!responses::WriteSavedBatch(saveBatchPath,
                                           responses::SavedBatch{type, savedRecords})) {
      Say(QStringLiteral("the batch could not be saved to %1").arg(saveBatchPath));
    } else if (savedCount < asks.size()) {
      Say(QStringLiteral("%1 keeps the %2 replies that arrived, of %3 numbers")
              .arg(saveBatchPath)
              .arg(savedCount)
              .arg(asks.size()));
    }
  }

  // What ended each line that failed, named by its port when there are several.
  QStringList failures;
  // Each line is finished before its failure is read, and only after the letters, which still use
  // a line. The index i also fits linePorts, since one thread was made per port; a failed second
  // line can read "COM2: ... (code 7)".
  for (size_t i = 0; i < lineThreads.size(); ++i) {
    track::LineThread &lineThread = *lineThreads[i];
    lineThread.Finish();
    if (lineThread.FailureCode() != 0)
      failures << QStringLiteral("%1%2 (code %3)")
                      .arg(severalLines ? QStringLiteral("COM%1: ").arg(linePorts[i]) : QString(),
                           lineThread.FailureText())
                      .arg(lineThread.FailureCode());
  }
  // Tested first, so an interrupted run ends with 130 even when lines failed or numbers were
  // refused. With 100 asked and 30 unanswered it reports 70 of 100.
  if (interrupted.load()) {
    Say(QStringLiteral("interrupted: %1 of %2 numbers answered")
            .arg(asks.size() - notAnswered)
            .arg(asks.size()));
    return kExitInterrupted;
  }
  // The count decides, not the lines' failures: numbers of a failed line that another line
  // answered do not count here. The text with code 0 covers unanswered numbers when no line
  // reports a failure.
  if (notAnswered > 0) {
    Say(QStringLiteral("the %1 failed: %2; %3 of %4 numbers not answered")
            .arg(severalLines ? QStringLiteral("lines") : QStringLiteral("line"),
                 failures.isEmpty() ? QStringLiteral("no reply (code 0)")
                                    : failures.join(QStringLiteral("; ")))
            .arg(notAnswered)
            .arg(asks.size()));
    return kExitLineFailed;
  }
  // Every number was answered, over the lines that held.
  if (!failures.isEmpty())
    Say(QStringLiteral("%1; the other lines answered %2 numbers")
            .arg(failures.join(QStringLiteral("; ")),
                 failures.size() > 1 ? QStringLiteral("their") : QStringLiteral("its")));
  // Reached only when every number asked was answered; a refused input, or a reply of not found or
  // host error, still gives 1.
  return refused > 0 || notFound > 0 ? kExitSomeRefused : kExitAllAnswered;
}
