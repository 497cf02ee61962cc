// qrb-track as a user runs it: the program against a private simulator, its output read
// by real CSV and JSON parsers, its exit codes, an interrupt in the middle, a line lost in
// the middle, the per-user lock, the letters PDF, a terminal for the progress bar, and two
// lines (a simulator each) sharing the numbers.
#include "history/HistoryStore.h"
#include "profile/SessionLock.h"
#include "responses/SavedBatch.h"
#include "tests/inquiries/HostSimInstallation.h"
#include "tests/support/CoreFiles.h"
#include "tests/support/HostSimChild.h"
#include "tests/support/QtPrint.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

namespace {

using inquirytest::HostSimInstallation;

// exitCode stays -1 unless the program exits normally, so a crash matches none of the codes the
// tests expect.
struct TrackRun {
  int exitCode = -1;
  QByteArray out;
  QByteArray err;
};

// Runs the program to its end and collects both streams. It uses EXPECT and not ASSERT because a
// function that returns a value cannot hold an ASSERT, so after a failure it still returns
// whatever was gathered.
TrackRun RunTrack(const QStringList &arguments, const QByteArray &input = {}) {
  QProcess process;
  process.start(QStringLiteral(QRB_TRACK_PATH), arguments);
  EXPECT_TRUE(process.waitForStarted(10000));
  if (!input.isEmpty())
    process.write(input);
  // Done even without input: a program reading numbers from standard input needs the end of the
  // stream to stop waiting. QProcess closes the channel only after the pending bytes are written.
  process.closeWriteChannel();
  EXPECT_TRUE(process.waitForFinished(60000)) << "qrb-track did not finish";
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          process.readAllStandardOutput(), process.readAllStandardError()};
}

// The rows as python3's csv or json module reads them, as one JSON array of objects.
QJsonArray ParsedByPython(const QByteArray &output, bool json) {
  // DictReader takes the first row as the keys, so the header is not counted among the rows and
  // each value is found by its column name.
  const char *csvReader = "import csv,io,json,sys\n"
                          "rows=list(csv.DictReader(io.StringIO(sys.stdin.read(),newline='')))\n"
                          "print(json.dumps(rows))\n";
  // One JSON object a line. Splitting on the newline alone, and not with splitlines(), leaves
  // other separators inside a string untouched, and the test for an empty piece drops the one
  // after the last newline.
  const char *jsonReader =
      "import json,sys\n"
      "print(json.dumps([json.loads(l) for l in sys.stdin.read().split('\\n') if l]))\n";
  QProcess python;
  python.start(QStringLiteral("python3"), {QStringLiteral("-c"), json ? jsonReader : csvReader});
  EXPECT_TRUE(python.waitForStarted(10000)) << "python3 is needed";
  python.write(output);
  python.closeWriteChannel();
  EXPECT_TRUE(python.waitForFinished(20000));
  // A row Python cannot parse ends it with an exception and a code other than 0, so malformed
  // output fails here with Python's own message.
  EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();
  return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

// A missing column or a value that is not a string gives an empty string, so the list stays as
// long as the rows and the comparison shows where the gap is.
QStringList Column(const QJsonArray &rows, const QString &name) {
  QStringList values;
  for (const QJsonValue &row : rows)
    values << row.toObject().value(name).toString();
  return values;
}

// How often the simulator's log shows an inquiry about number.
qsizetype TimesAsked(const QString &log, const QString &number) {
  // Counts log lines, not occurrences: a frame that holds the number twice is still one inquiry.
  qsizetype times = 0;
  for (const QString &line : log.split(QLatin1Char('\n')))
    if (line.contains(QLatin1String("frame in:")) && line.contains(number))
      ++times;
  return times;
}

// How many inquiries about any of numbers the simulator's log shows.
qsizetype InquiriesIn(const QString &log, const QStringList &numbers) {
  // The numbers must differ from each other, since one listed twice would have its inquiries
  // counted twice.
  qsizetype inquiries = 0;
  for (const QString &number : numbers)
    inquiries += TimesAsked(log, number);
  return inquiries;
}

// A file that does not exist yet reads as empty, which the callers count as no inquiries. Latin-1
// gives one character for each byte, so the size of an earlier reading marks where the new part of
// a log begins.
QString ReadText(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

// GoogleTest builds a new fixture for each test, so each has an installation of its own. Start()
// comes first in a test that uses site_, as the paths and port mappings lie in that site's
// directory. An ASSERT that fails inside these helpers leaves only the helper, not the test.
class TrackProgram : public ::testing::Test {
protected:
  void Start(const QStringList &simulatorArguments = {}) {
    ASSERT_TRUE(site_.Start(simulatorArguments)) << site_.Error().toStdString();
  }
  QString Path(const QString &name) const { return site_.Directory() + "/" + name; }
  // Maps COM<port> in the site's system profile to target.
  void MapPort(int port, const QString &target) {
    // Appended, so the new line joins the section that ends the file. The file is closed when the
    // function returns, before a program started afterwards reads it.
    QFile ini(Path("system.ini"));
    ASSERT_TRUE(ini.open(QIODevice::Append));
    ini.write(QStringLiteral("COM%1=%2\r\n").arg(port).arg(target).toLatin1());
  }
  // A second simulator, logging to second.log, as COM2.
  void StartSecondLine(const QStringList &simulatorArguments = {}) {
    // Port 0 asks for whichever port is free, so the target is known only once the simulator runs;
    // that is why the mapping follows. If the start fails, COM2 stays unmapped.
    ASSERT_TRUE(second_.Start(QStringList{"--port", "0", "--log", Path("second.log")} +
                              simulatorArguments));
    MapPort(2, second_.Target());
  }
  // Declared before second_ and so destroyed after it, because the second simulator logs into this
  // site's directory.
  HostSimInstallation site_;
  testsupport::HostSimChild second_;
};

// Rows in input order, with the summary's fields, read back by both parsers; the reply's
// text (several lines, commas) survives the quoting.
TEST_F(TrackProgram, RowsReadByRealParsers) {
  Start();
  // One number for each outcome: delivered, refused before any call, in transit and unknown to the
  // host.
  const QStringList numbers{"1Z4A7E2W0312345677", "BAD-NUMBER", "1Z9X0R5V0318877662",
                            "1Z999AA10123456784"};
  for (const bool json : {false, true}) {
    SCOPED_TRACE(json ? "json" : "csv");
    QStringList arguments{"--with-text"};
    if (json)
      arguments << "--format"
                << "json";
    const TrackRun run = RunTrack(arguments + numbers);
    EXPECT_EQ(run.exitCode, 1) << "an invalid and an unknown number";
    // The line is the number's place among the arguments. Without its hyphen BAD-NUMBER has 9
    // characters, which is the count the message gives.
    EXPECT_TRUE(run.err.contains("line 2: \"BAD-NUMBER\": Tracking Number is Invalid: It has 9 "
                                 "letters and digits"))
        << run.err.constData();
    const QJsonArray rows = ParsedByPython(run.out, json);
    ASSERT_EQ(rows.size(), 4) << run.out.constData();
    // The refused number keeps its row and its place, spelled as it was typed, hyphen included.
    EXPECT_EQ(Column(rows, "number"), (QStringList{"1Z4A7E2W0312345677", "BAD-NUMBER",
                                                   "1Z9X0R5V0318877662", "1Z999AA10123456784"}));
    EXPECT_EQ(Column(rows, "status"),
              (QStringList{"Delivered", "Invalid", "In transit", "Not found"}));
    const QJsonObject first = rows[0].toObject();
    EXPECT_EQ(first.value("signed_by").toString(), "J WALKER");
    EXPECT_EQ(first.value("place").toString(), "ATLANTA, GA, US");
    EXPECT_EQ(first.value("date").toString(), "12/18/26");
    EXPECT_TRUE(first.value("text").toString().contains("\n12/18/26  10:42  ATLANTA, GA, US"));
  }
}

// Numbers from standard input as a spreadsheet export, and the other kinds of inquiry.
TEST_F(TrackProgram, InputKindsAndTheSavedBatch) {
  Start();
  const QString saved = Path("run.qrb");
  // With neither numbers nor --input among the arguments, the program reads standard input. The
  // header and the blank line give no number and no complaint, so two rows come out and the exit
  // code is 0.
  const TrackRun fromStdin =
      RunTrack({"--save-batch", saved},
               "\"Order\",\"Tracking\"\r\n\"PO 1, A\",1z4a7e2w0312345677\r\n\r\nX,A1234567895\r\n");
  EXPECT_EQ(fromStdin.exitCode, 0) << fromStdin.err.constData();
  EXPECT_EQ(Column(ParsedByPython(fromStdin.out, false), "status"),
            (QStringList{"Delivered", "Delivered"}));
  const responses::SavedBatchResult batch = responses::ReadSavedBatch(saved);
  ASSERT_TRUE(batch.batch) << responses::SavedBatchErrorText(batch.error).toStdString();
  // The saved file holds one record for each of the two replies.
  EXPECT_EQ(responses::CountWellFormedRecords(batch.batch->responseBytes), 2);

  // The second number gets an error from the host and not an Invalid row, and that alone turns the
  // exit code to 1 although the first was answered.
  const TrackRun confirm = RunTrack({"--confirm", "C6218402150", "C6218880018"});
  EXPECT_EQ(confirm.exitCode, 1) << confirm.err.constData();
  EXPECT_EQ(Column(ParsedByPython(confirm.out, false), "status"),
            (QStringList{"Delivered", "Host error"}));
  const TrackRun reference = RunTrack({"--reference", "--shipper", "4X2Y87", "PO44721"});
  EXPECT_EQ(reference.exitCode, 0) << reference.err.constData();
  // The row shows the reference with the 3S prefix added, not as it was typed.
  EXPECT_EQ(Column(ParsedByPython(reference.out, false), "number"), QStringList{"3SPO44721"});
}

// Each case must be turned down before anything is written: the code is 64, the usage error of
// sysexits.h, the reason is on standard error, and standard output stays empty, without even a CSV
// header.
TEST_F(TrackProgram, UsageAndTheLineFailing) {
  struct Case {
    const char *name;
    QStringList arguments;
    int exitCode;
    const char *message;
  } cases[] = {
      {"unknown format", {"--format", "xml", "A1234567895"}, 64, "--format is csv or json"},
      {"reference without shipper", {"--reference", "PO1"}, 64, "Shipper Number"},
      {"no user of that name", {"--user", "NOBODY1", "A1234567895"}, 64, "has no user NOBODY1"},
      {"nothing to ask", {"--input", "/dev/null"}, 64, "You Must Enter At Least One"},
      {"too many for a saved batch", {}, 64, "at most 999"},
      {"a line the Ports dialog left unmapped",
       {"--lines", "COM1,COM3", "A1234567895"},
       64,
       "COM3 is not set up. Choose a device for COM3 in Communications Settings, Ports..."},
      {"a line named twice", {"--lines", "COM1,com1", "A1234567895"}, 64, "names COM1 twice"},
      {"two lines on one device",
       {"--lines", "COM1,COM2", "A1234567895"},
       64,
       "COM1 and COM2 are both rfc2217://127.0.0.1:"},
      {"no line named", {"--lines", ",", "A1234567895"}, 64, "--lines names no line"},
      {"no such line", {"--lines", "COM1,LPT1", "A1234567895"}, 64, "COM1 to COM4"},
  };
  Start();
  // COM2 gets the very target COM1 has, which sets up the case of two lines on one device. COM3
  // stays unmapped for the case that names it.
  MapPort(2, site_.SimulatorTarget());
  for (Case &c : cases) {
    SCOPED_TRACE(c.name);
    QByteArray input;
    // An empty argument list marks the saved batch case. Its path lies in the site's directory,
    // which is known only after Start(), while the table is filled before it. The 1000 numbers are
    // one more than the 999 allowed.
    if (c.arguments.isEmpty()) {
      c.arguments = {"--save-batch", Path("big.qrb")};
      for (int i = 0; i < 1000; ++i)
        input += "A1234567895\n";
    }
    const TrackRun run = RunTrack(c.arguments, input);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_TRUE(run.err.contains(c.message)) << run.err.constData();
    EXPECT_TRUE(run.out.isEmpty());
  }
  // The count is checked before the file is made, so a refused run leaves no empty batch behind.
  EXPECT_FALSE(QFile::exists(Path("big.qrb")));
  // Port names are taken in either case. The two runs also show that sharing a device is refused
  // only between lines of the same run, since COM2 alone works on COM1's target.
  EXPECT_EQ(RunTrack({"--lines", "com1", "A1234567895"}).exitCode, 0) << "the user's own line";
  EXPECT_EQ(RunTrack({"--lines", "COM2", "A1234567895"}).exitCode, 0) << "another port alone";
}

TEST_F(TrackProgram, ALineThatNeverConnectsGivesTheLinksTextAndCode) {
  Start({"--no-dialtone"});
  const TrackRun run = RunTrack({"A1234567895", "1Z4A7E2W0312345677"});
  // Code 2 stands for a failed line, apart from the 1 given for numbers without a good answer. The
  // rows are still written, one for each number, so the output matches the input in length.
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_TRUE(run.err.contains("the line failed: ")) << run.err.constData();
  EXPECT_TRUE(run.err.contains("(code ")) << run.err.constData();
  EXPECT_EQ(Column(ParsedByPython(run.out, false), "status"),
            (QStringList{"Not answered", "Not answered"}));
}

TEST_F(TrackProgram, TheUserSignedInElsewhere) {
  Start();
  // The test process itself plays the other copy by holding the lock of the user the program signs
  // in as.
  profile::SessionLock other;
  ASSERT_EQ(other.Acquire(inquirytest::kUserId), profile::SessionLockResult::Held);
  const TrackRun run = RunTrack({"A1234567895"});
  // 75 is the temporary failure of sysexits.h: the same command may work later, as the run after
  // Release() shows.
  EXPECT_EQ(run.exitCode, 75);
  EXPECT_TRUE(run.err.contains("is signed in by another copy")) << run.err.constData();
  EXPECT_TRUE(run.out.isEmpty());
  other.Release();
  // The same command succeeds once the lock is released, so it was the lock that stopped the first
  // run and not the setup.
  EXPECT_EQ(RunTrack({"A1234567895"}).exitCode, 0);
}

// Ctrl+C (and a line lost for good) in the middle: what arrived is written, every other
// number is a row of its own, the saved batch is whole and says how many it kept.
TEST_F(TrackProgram, InterruptedOrLineLostInTheMiddle) {
  struct Case {
    const char *name;
    int signal; // 0: the host goes away instead
    int exitCode;
  } cases[] = {{"Ctrl+C", SIGINT, 130}, {"SIGTERM", SIGTERM, 130}, {"line lost", 0, 2}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has a site of its own, because the last one stops its simulator; the fixture's
    // site_ is never started here.
    HostSimInstallation site;
    ASSERT_TRUE(site.Start({"--reply-delay", "3000"})) << site.Error().toStdString();
    const QString saved = site.Directory() + "/part.qrb";
    QByteArray input;
    // Both numbers are delivered ones, so a row that does not say Delivered can only be one the
    // run did not get to.
    for (int i = 0; i < 60; ++i)
      input += i % 2 ? "A1234567895\n" : "1Z4A7E2W0312345677\n";
    QProcess process;
    process.start(QStringLiteral(QRB_TRACK_PATH), {"--save-batch", saved});
    ASSERT_TRUE(process.waitForStarted(10000));
    process.write(input);
    process.closeWriteChannel();
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    // Five line ends are the header and four whole rows, hence the minimum of 4 answered below.
    // Seeing them while the program still runs also shows that rows are written as replies arrive,
    // not at the end.
    while (out.count('\n') < 5 && clock.elapsed() < 30000) {
      process.waitForReadyRead(100);
      out += process.readAllStandardOutput();
    }
    ASSERT_GE(out.count('\n'), 5) << "no rows arrived";
    // QProcess can send SIGTERM and SIGKILL but not SIGINT, so the signal goes straight to the
    // process. A signal of 0 would be a mere check that the process exists, so it is free to mark
    // the lost line.
    if (c.signal != 0)
      ::kill(static_cast<pid_t>(process.processId()), c.signal);
    else
      site.StopSimulator();
    ASSERT_TRUE(process.waitForFinished(60000));
    // Added to what the loop has already taken out of QProcess; this reading alone would lack the
    // header and the first rows.
    out += process.readAllStandardOutput();
    const QByteArray err = process.readAllStandardError();
    // 130 is the shell's 128 + 2 for SIGINT. SIGTERM is expected to give the same code, not 143,
    // because the program ends by itself after writing its rows.
    EXPECT_EQ(process.exitCode(), c.exitCode) << err.constData();
    const QStringList status = Column(ParsedByPython(out, false), "status");
    ASSERT_EQ(status.size(), 60) << out.constData();
    const int answered = static_cast<int>(status.count("Delivered"));
    EXPECT_GE(answered, 4);
    EXPECT_LT(answered, 60);
    EXPECT_EQ(status.count("Not answered"), 60 - answered);
    // Together with the counts this rules out gaps: with 7 answered, rows 0 to 6 are the delivered
    // ones and the other 53 follow.
    for (int i = 0; i < answered; ++i)
      EXPECT_EQ(status[i], "Delivered") << "answered rows come first, in order";
    const responses::SavedBatchResult batch = responses::ReadSavedBatch(saved);
    ASSERT_TRUE(batch.batch) << responses::SavedBatchErrorText(batch.error).toStdString();
    // The rows and the saved batch must agree: a reply shown as a row is in the file, and the file
    // holds no more than that.
    EXPECT_EQ(responses::CountWellFormedRecords(batch.batch->responseBytes), answered);
    EXPECT_TRUE(err.contains(QByteArray::number(answered))) << err.constData();
  }
}

// Killed by SIGABRT with core files allowed, while it waits for its numbers (the log-on's
// password may be in its memory by then), it leaves no core file behind.
TEST_F(TrackProgram, AnAbortLeavesNoCore) {
  Start();
  QProcess process;
  // With a relative core pattern a core file lands in the working directory, so the child runs in
  // the directory searched at the end.
  process.setWorkingDirectory(site_.Directory());
  testsupport::AllowCoreFiles(process);
  process.start(QStringLiteral(QRB_TRACK_PATH), {"--input", "-"});
  ASSERT_TRUE(process.waitForStarted(10000));
  // The write channel is left open on purpose: at the end of its input the program would stop
  // waiting for numbers and go on to the call.
  process.write("1Z4A7E2W0312345677\n");
  QThread::msleep(500);
  ASSERT_EQ(process.state(), QProcess::Running) << process.readAllStandardError().constData();
  EXPECT_TRUE(testsupport::AbortChild(process));
  EXPECT_TRUE(testsupport::CoreFilesIn(site_.Directory()).isEmpty());
}

// Two lines, a simulator each, share the numbers: both carry inquiries, every number is
// asked once, the rows keep the input's order and each row has its own number's reply
// (three kinds of reply in turn, so a record in the wrong batch's file shows), and the
// lines' private folders are gone afterwards.
TEST_F(TrackProgram, TwoLinesShareTheNumbersInInputOrder) {
  Start({"--reply-delay", "500"});
  StartSecondLine({"--reply-delay", "500"});
  const QStringList kinds{"1Z4A7E2W0312345677", "1Z9X0R5V0318877662", "1Z999AA10123456784"};
  const QStringList kindStatus{"Delivered", "In transit", "Not found"};
  QStringList numbers;
  QStringList expected;
  QByteArray input;
  // Each kind comes 30 times, and the repeats are not merged: all 90 lines are asked and each has
  // a row. As neighbours differ in status, a reply put one row off changes the status column.
  for (int i = 0; i < 90; ++i) {
    numbers << kinds[i % 3];
    expected << kindStatus[i % 3];
    input += kinds[i % 3].toLatin1() + '\n';
  }
  for (const bool json : {false, true}) {
    SCOPED_TRACE(json ? "json" : "csv");
    QStringList arguments{"--lines", "COM1,COM2", "--input", "-"};
    if (json)
      arguments << "--format"
                << "json";
    // Both logs keep growing over the two passes, so each pass counts only what was added since
    // these readings.
    const QString firstBefore = site_.SimulatorLog();
    const QString secondBefore = ReadText(Path("second.log"));
    const TrackRun run = RunTrack(arguments, input);
    // The third kind is unknown to the host, so 1 is the right code for a run in which both lines
    // worked.
    EXPECT_EQ(run.exitCode, 1) << "numbers not found: " << run.err.constData();
    const QJsonArray rows = ParsedByPython(run.out, json);
    EXPECT_EQ(Column(rows, "number"), numbers);
    EXPECT_EQ(Column(rows, "status"), expected);
    const qsizetype first =
        InquiriesIn(site_.SimulatorLog(), kinds) - InquiriesIn(firstBefore, kinds);
    const qsizetype second =
        InquiriesIn(ReadText(Path("second.log")), kinds) - InquiriesIn(secondBefore, kinds);
    EXPECT_GE(first, 20) << "COM1 took no batch";
    EXPECT_GE(second, 20) << "COM2 took no batch";
    // The split between the lines may vary, say 50 and 40, but the sum may not: more than 90 means
    // a number asked twice, fewer means one left out.
    EXPECT_EQ(first + second, 90) << "every number asked once";
    EXPECT_EQ(QDir(Path("DAT/NTEST/TMP")).entryList({"lines-*"}, QDir::AllEntries), QStringList());
  }
}

// Ctrl+C over two lines hangs up both and writes what arrived; one of two lines lost in
// the middle of its batch leaves its numbers to the other, and nothing answered is lost.
TEST_F(TrackProgram, TwoLinesInterruptedOrOneLostInTheMiddle) {
  struct Case {
    const char *name;
    int signal; // 0: COM2's host goes away instead
    int exitCode;
  } cases[] = {{"Ctrl+C", SIGINT, 130}, {"COM2 lost", 0, 0}};
  // One pair of simulators serves both cases, so the case that stops COM2's for good has to be the
  // last.
  Start({"--reply-delay", "3000"});
  StartSecondLine({"--reply-delay", "3000"});
  const QStringList kinds{"1Z4A7E2W0312345677", "A1234567895"};
  QByteArray input;
  for (int i = 0; i < 100; ++i)
    input += kinds[i % 2].toLatin1() + '\n';
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The signal's number keeps the files apart: 2.qrb for SIGINT and 0.qrb for the lost line.
    const QString saved = Path(QStringLiteral("%1.qrb").arg(c.signal));
    const QString firstBefore = site_.SimulatorLog();
    const QString secondBefore = ReadText(Path("second.log"));
    // Reads the log anew on each call, so the loop below sees COM2's inquiries as they are logged.
    const auto secondAsked = [&] {
      return InquiriesIn(ReadText(Path("second.log")), kinds) - InquiriesIn(secondBefore, kinds);
    };
    QProcess process;
    process.start(QStringLiteral(QRB_TRACK_PATH), {"--lines", "COM1,COM2", "--save-batch", saved});
    ASSERT_TRUE(process.waitForStarted(10000));
    process.write(input);
    process.closeWriteChannel();
    QElapsedTimer clock;
    clock.start();
    // The wait on the process is also what lets QProcess send the input and collect the output; a
    // plain sleep would leave the numbers unsent. Three inquiries on COM2 show that it is in the
    // middle of its work.
    while (secondAsked() < 3 && clock.elapsed() < 30000)
      process.waitForFinished(20);
    ASSERT_EQ(process.state(), QProcess::Running) << "finished before COM2 was busy";
    if (c.signal != 0)
      ::kill(static_cast<pid_t>(process.processId()), c.signal);
    else
      second_.Stop();
    ASSERT_TRUE(process.waitForFinished(60000));
    const QByteArray out = process.readAllStandardOutput();
    const QByteArray err = process.readAllStandardError();
    EXPECT_EQ(process.exitCode(), c.exitCode) << err.constData();
    const QStringList status = Column(ParsedByPython(out, false), "status");
    ASSERT_EQ(status.size(), 100) << out.constData();
    const int answered = static_cast<int>(status.count("Delivered"));
    // Only the counts are checked, not that answered rows come first: the two lines work on
    // different stretches of the input, so an interrupt can leave unanswered rows between answered
    // ones.
    EXPECT_EQ(status.count("Not answered"), 100 - answered);
    const responses::SavedBatchResult batch = responses::ReadSavedBatch(saved);
    ASSERT_TRUE(batch.batch) << responses::SavedBatchErrorText(batch.error).toStdString();
    EXPECT_EQ(responses::CountWellFormedRecords(batch.batch->responseBytes), answered);
    if (c.signal != 0) {
      EXPECT_LT(answered, 100);
      // Standard error must give the same count as the rows and the saved batch, for instance "12
      // of 100".
      EXPECT_TRUE(err.contains(QByteArray::number(answered) + " of 100")) << err.constData();
      // Each line was hung up, not just dropped.
      EXPECT_TRUE(site_.SimulatorLog().mid(firstBefore.size()).contains("hang up: "));
      EXPECT_TRUE(ReadText(Path("second.log")).mid(secondBefore.size()).contains("hang up: "));
    } else {
      // COM1 also answers what COM2 left undone, so the run ends with 0 and the lost line shows
      // only on standard error.
      EXPECT_EQ(answered, 100) << out.constData();
      // A small count shows that COM2 really dropped out early and that the complete result is
      // COM1's work.
      EXPECT_LT(secondAsked(), 20) << "COM2 was lost inside its first batch";
      EXPECT_TRUE(err.contains("COM2: ")) << err.constData();
      EXPECT_TRUE(err.contains("the other lines answered its numbers")) << err.constData();
    }
  }
}

// One PDF with a letter for every delivered number (read back by pdftotext), and every
// signature as the whole bitmap with its resolution.
TEST_F(TrackProgram, LettersAndSignatures) {
  Start();
  const QString pdf = Path("letters.pdf");
  const QString signatures = Path("signatures");
  // Three of the four numbers are delivered. The one in transit gets no letter, yet it does not
  // change the exit code.
  const TrackRun run = RunTrack({"--letters", pdf, "--signatures", signatures, "1Z4A7E2W0312345677",
                                 "1Z9X0R5V0318877662", "A1234567895", "1ZE18V3A0355501237"});
  EXPECT_EQ(run.exitCode, 0) << run.err.constData();
  QProcess pdftotext;
  pdftotext.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
  ASSERT_TRUE(pdftotext.waitForFinished(20000)) << "pdftotext (poppler-utils) is needed";
  const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
  EXPECT_EQ(text.count("Dear Customer,"), 3);
  EXPECT_EQ(text.count("Tracking Number"), 3);
  for (const char *number : {"1Z4A7E2W0312345677", "A1234567895", "1ZE18V3A0355501237"})
    EXPECT_TRUE(text.contains(number)) << number;
  EXPECT_FALSE(text.contains("1Z9X0R5V0318877662")) << "not delivered: no letter";
  // The third delivered number has a letter but no image, so a signature file is not made for
  // every delivery. entryList sorts by name, which fixes the order compared here.
  EXPECT_EQ(QDir(signatures).entryList(QDir::Files),
            (QStringList{"1Z4A7E2W0312345677.png", "A1234567895.png"}));
  const QImage signature(signatures + "/1Z4A7E2W0312345677.png");
  EXPECT_EQ(signature.size(), QSize(400, 120));
  // QImage keeps the resolution as whole dots per metre, and an inch is 0.0254 m. 196 dots per
  // inch are 7716.5 per metre, kept as 7717, which comes back as 196.01; hence the rounding.
  EXPECT_EQ(qRound(signature.dotsPerMeterY() * 0.0254), 196);
}

// Every reply goes into the tracking history; with --skip-delivered a number it knows as
// delivered is answered from it without a call, and the others are still asked.
TEST_F(TrackProgram, RepliesAreKeptAndDeliveredNumbersAnsweredFromTheHistory) {
  Start();
  const QString delivered = "1Z4A7E2W0312345677";
  const QString inTransit = "1Z9X0R5V0318877662";
  const TrackRun first = RunTrack({delivered, inTransit});
  ASSERT_EQ(first.exitCode, 0) << first.err.constData();
  // A history that opens and takes the replies adds nothing to standard error.
  EXPECT_TRUE(first.err.isEmpty()) << first.err.constData();
  QString error;
  std::unique_ptr<history::HistoryStore> store =
      history::OpenFromSettings(site_.Directory(), &error);
  ASSERT_NE(store, nullptr) << error.toStdString();
  const std::optional<QList<history::HistoryEntry>> kept = store->Search({});
  ASSERT_TRUE(kept);
  ASSERT_EQ(kept->size(), 2);
  // Search() gives the newest entry first, so the number asked first is at index 1.
  EXPECT_EQ(kept->at(1).number, delivered.toLatin1());
  EXPECT_EQ(kept->at(1).status, "Delivered");
  EXPECT_EQ(kept->at(1).userId, inquirytest::kUserId);
  EXPECT_EQ(kept->at(0).status, "In transit");
  const QString logBefore = site_.SimulatorLog();
  EXPECT_EQ(TimesAsked(logBefore, delivered), 1) << logBefore.toStdString();

  // The history is filled by the run above, so each pass finds the delivered number there and has
  // only the other to ask.
  for (const bool json : {false, true}) {
    SCOPED_TRACE(json ? "json" : "csv");
    QStringList arguments{"--skip-delivered", "--with-text", delivered, inTransit};
    if (json)
      arguments << "--format"
                << "json";
    const TrackRun second = RunTrack(arguments);
    ASSERT_EQ(second.exitCode, 0) << second.err.constData();
    const QJsonArray rows = ParsedByPython(second.out, json);
    ASSERT_EQ(rows.size(), 2) << second.out.constData();
    EXPECT_EQ(Column(rows, "status"), (QStringList{"Delivered", "In transit"}));
    // The source column tells a remembered reply from a fresh one, and the remembered row still
    // has its signature name and full text.
    EXPECT_EQ(Column(rows, "source"), (QStringList{"history", "host"}));
    EXPECT_EQ(rows[0].toObject().value("signed_by").toString(), "J WALKER");
    EXPECT_TRUE(rows[0].toObject().value("text").toString().contains("ATLANTA, GA, US"));
  }
  const QString logAfter = site_.SimulatorLog();
  EXPECT_EQ(TimesAsked(logAfter, delivered), 1) << "asked again: " << logAfter.toStdString();
  // Once in the first run and once in each of the two passes; the delivered number stays at its
  // single inquiry.
  EXPECT_EQ(TimesAsked(logAfter, inTransit), 3) << logAfter.toStdString();
  const std::optional<QList<history::HistoryEntry>> after = store->Search({});
  ASSERT_TRUE(after);
  // The first run kept 2 entries and each pass added 1 for the number in transit. An answer taken
  // from the history is not stored again.
  EXPECT_EQ(after->size(), 4) << "only the replies of the host are kept again";

  // Nothing left to ask: the host is never dialled, and the saved batch has the reply.
  const QString saved = Path("remembered.qrb");
  const TrackRun onlyDelivered = RunTrack({"--skip-delivered", "--save-batch", saved, delivered});
  EXPECT_EQ(onlyDelivered.exitCode, 0) << onlyDelivered.err.constData();
  EXPECT_EQ(site_.SimulatorLog(), logAfter);
  const responses::SavedBatchResult batch = responses::ReadSavedBatch(saved);
  ASSERT_TRUE(batch.batch) << responses::SavedBatchErrorText(batch.error).toStdString();
  // The record comes from the history, so a saved batch is complete even when no call was made.
  EXPECT_EQ(responses::CountWellFormedRecords(batch.batch->responseBytes), 1);
}

// A history that cannot be opened is told once on standard error; tracking goes on.
TEST_F(TrackProgram, AHistoryThatFailsIsToldOnceAndTrackingGoesOn) {
  Start();
  ASSERT_TRUE(QDir().mkpath(Path("history.db"))) << "a folder where the file should be";
  for (const bool skip : {false, true}) {
    SCOPED_TRACE(skip ? "--skip-delivered" : "plain");
    QStringList arguments{"1Z4A7E2W0312345677", "A1234567895"};
    if (skip)
      arguments << "--skip-delivered";
    const TrackRun run = RunTrack(arguments);
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_EQ(Column(ParsedByPython(run.out, false), "status"),
              (QStringList{"Delivered", "Delivered"}));
    EXPECT_EQ(run.err.count("without a history"), 1) << run.err.constData();
    // Compared with skip so that both sides are checked: the remark must appear with
    // --skip-delivered, where the missing history changes what is asked, and must be absent
    // without it.
    EXPECT_EQ(run.err.contains("every number is asked"), skip) << run.err.constData();
  }
}

// The bar is drawn on a terminal (a pseudo-terminal here) and never into a pipe.
TEST_F(TrackProgram, ProgressOnlyOnATerminal) {
  Start();
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  QProcess process;
  // Runs in the child after QProcess has set up its pipes and just before the program starts, so
  // standard error becomes the terminal while standard output stays a pipe.
  process.setChildProcessModifier([slave] { ::dup2(slave, STDERR_FILENO); });
  // The terminal is read only after the child has ended, so all that the bar draws has to fit the
  // terminal's own buffer; two numbers keep it short.
  process.start(QStringLiteral(QRB_TRACK_PATH), {"A1234567895", "1Z4A7E2W0312345677"});
  ASSERT_TRUE(process.waitForFinished(60000));
  ::close(slave);
  EXPECT_EQ(process.exitCode(), 0);
  QByteArray terminal;
  ::fcntl(master, F_SETFL, O_NONBLOCK);
  char buffer[4096];
  // Once what was written has been read, read() returns -1, either because no slave end is open or
  // because the descriptor does not block, and the loop ends.
  for (ssize_t got; (got = ::read(master, buffer, sizeof buffer)) > 0;)
    terminal.append(buffer, got);
  ::close(master);
  EXPECT_TRUE(terminal.contains("] 2/2")) << terminal.constData();
  EXPECT_TRUE(terminal.contains("replies/min")) << terminal.constData();

  const TrackRun piped = RunTrack({"A1234567895"});
  EXPECT_FALSE(piped.err.contains("replies/min")) << piped.err.constData();
  // Stricter than the check before it: a run that goes well writes nothing at all to a piped
  // standard error.
  EXPECT_TRUE(piped.err.isEmpty()) << piped.err.constData();
}

} // namespace
