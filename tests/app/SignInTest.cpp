/*
 * Drives the sign-in dialog and the program's start and close against a scratch directory tree,
 * then checks the bytes left on disk, the message boxes shown and the ID held in the sign-in lock.
 * A test sets up user records, queues the answers that modal windows will need, runs the dialog or
 * the program, and compares afterwards. Answers and dialog steps must be queued first, because the
 * modal call does not return until the dialog is left. The current user ID, the cancelled flag and
 * the sign-in lock are reached through free functions, so they outlive a dialog or program object.
 */
#include "AppFixture.h"
#include "app/CQrbApp.h"
#include "app/CloseSequence.h"
#include "profile/SessionLock.h"
#include "profile/ui/CUserIdDlg.h"
#include "profile/ui/UserCreation.h"
#include "tests/support/UnreadableFile.h"

#include <QDir>
#include <QDirIterator>

#include <optional>

#include <csignal>

namespace {

using profile::ui::CUserIdDlg;

// Joins the default of each field in enum order, each ended by CR LF, so an added field is covered
// once kCommFieldCount grows.
QByteArray DefaultLogFile() {
  QByteArray file;
  for (int i = 0; i < profile::kCommFieldCount; ++i)
    file += profile::CommFieldDefault(static_cast<profile::CommField>(i)) + "\r\n";
  return file;
}

// Starts with two users, because a single user directory is taken without asking for a sign-in.
class SignInTest : public AppFixture {
protected:
  void SetUp() override {
    AppFixture::SetUp();
    MakeUser("NAAA111", "111111");
    MakeUser("NBBB222", "222222");
  }
  void TearDown() override {
    // A test that signed in leaves this shared lock held, so it is released before the base class
    // tears down the tree.
    profile::SignedInLock().Release();
    AppFixture::TearDown();
  }
  // Runs the dialog; step types and presses, then the dialog is left by Cancel if still open.
  int RunSignIn(const std::function<void(QDialog *)> &step) {
    // A fresh dialog for each run, since its constructor is what counts the user directories and
    // may pick the current ID.
    CUserIdDlg dialog;
    return RunDialog(dialog, step);
  }
};

TEST_F(SignInTest, NewIdIsAddedWithItsDirectoriesAndSettingsThenSignedIn) {
  // Declared and filled before RunSignIn, because the settings window opens inside the click on
  // Ok, while that call is still running.
  testsupport::ModalDriver settings; // Communications Settings opens for the new user
  settings.Then("d1660", [](QDialog *dialog) {
    EXPECT_EQ(dialog->objectName(), "d1660");
    // The scratch directory has to exist by the time the settings window appears, not just after
    // sign-in ends.
    EXPECT_TRUE(QFileInfo(QDir::current().filePath("DAT/NNEW123/TMP")).isDir());
    Click(dialog, 1);
  });
  // Control 1520 is the ID box, 750 the shipper number and button 1 Ok. The ID is upper-cased to
  // NNEW123, and "12-34 56" loses its dash and space to become 123456.
  const int result = RunSignIn([&](QDialog *dialog) {
    Type(dialog, 1520, "nnew123");
    Type(dialog, 750, "12-34 56");
    Click(dialog, 1);
  });
  ASSERT_EQ(result, QDialog::Accepted);
  // An assertion rather than an expectation, because the lines below index the first box.
  ASSERT_EQ(boxes.Shown().size(), 1);
  EXPECT_EQ(boxes.Shown()[0].text, Text(profile::ui::kUnknownUserIdText));
  EXPECT_EQ(boxes.Shown()[0].caption, "Unknown Userid");
  EXPECT_EQ(boxes.Shown()[0].buttons, platform::Buttons::OkCancel);
  EXPECT_EQ(boxes.Shown()[0].icon, platform::Icon::Question);
  EXPECT_EQ(settings.Seen(), QStringList{"d1660"});

  EXPECT_EQ(profile::CurrentUserId(), "NNEW123");
  // Checks the raw record by offset, so a changed layout fails here even if reader and writer
  // change together.
  const QByteArray record = tree.ReadFile("DAT/NNEW123/sys.dat");
  ASSERT_EQ(record.size(), 248);
  // The length is given because the text would otherwise end at its zero byte. The flag 1 is
  // stored low byte first.
  EXPECT_EQ(record.mid(0, 2), QByteArray("\x01\x00", 2));
  EXPECT_EQ(record.mid(17, 15), QByteArray("NNEW123").leftJustified(15, '\0'));
  // For a new user this second field is filled with the ID as well.
  EXPECT_EQ(record.mid(32, 21), QByteArray("NNEW123").leftJustified(21, '\0'));
  // Eleven bytes hold the longest accepted number, ten characters, and a closing zero.
  EXPECT_EQ(record.mid(73, 11), QByteArray("123456").leftJustified(11, '\0'));
  EXPECT_EQ(ReadSystemFile("DAT\\NNEW123\\log.fil"), DefaultLogFile());
}

// Types seven digits where six are stored, so the record shows that the typed number replaces the
// old one.
TEST_F(SignInTest, ExistingIdSignsInAndItsLogFileGetsDefaults) {
  ASSERT_EQ(RunSignIn([](QDialog *dialog) {
              Type(dialog, 1520, "nbbb222");
              Type(dialog, 750, "2222222");
              Click(dialog, 1);
            }),
            QDialog::Accepted);
  EXPECT_TRUE(boxes.Shown().isEmpty());
  EXPECT_EQ(Record("NBBB222").InUse(), 1);
  EXPECT_EQ(Record("NBBB222").UserId(), "NBBB222");
  EXPECT_EQ(Record("NBBB222").ShipperNumber(), "2222222");
  EXPECT_EQ(ReadSystemFile("DAT\\NBBB222\\log.fil"), DefaultLogFile());
}

// One row of input and outcome. A null message means sign-in succeeds and stored is compared;
// otherwise focus names the control that must have the keyboard, and stored stays null.
struct RuleCase {
  const char *id;
  const char *shipper;
  const char *message; // null: signed in
  int focus;
  const char *stored; // the shipper number stored when signed in
};

// GoogleTest finds this by argument lookup and uses it in failure output, instead of dumping the
// struct's bytes.
void PrintTo(const RuleCase &rule, std::ostream *out) {
  *out << '"' << rule.id << "\" \"" << rule.shipper << '"';
}

class SignInRuleTest : public SignInTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(SignInRuleTest, UserIdAndShipperRules) {
  const RuleCase rule = GetParam();
  // The row for N123456 needs a known user; without this record the unknown-ID question would
  // appear and the check for no boxes would fail.
  MakeUser("N123456");
  bool focusRight = true;
  const int result = RunSignIn([&](QDialog *dialog) {
    Type(dialog, 1520, QString::fromLatin1(rule.id));
    Type(dialog, 750, QString::fromLatin1(rule.shipper));
    Click(dialog, 1);
    // Focus is read inside the step, while the refused dialog is still open; after RunSignIn it
    // has been closed.
    if (rule.message != nullptr)
      focusRight = FocusIn(dialog, rule.focus);
  });
  if (rule.message == nullptr) {
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(boxes.Shown().isEmpty());
    // The record is looked up under the upper-case ID, so the row typed as naaa111 reads NAAA111.
    EXPECT_EQ(Record(QString::fromLatin1(rule.id).toUpper()).ShipperNumber(), rule.stored);
    return;
  }
  EXPECT_EQ(result, QDialog::Rejected); // the dialog stayed open
  EXPECT_EQ(boxes.Texts(), QStringList{Text(rule.message)});
  EXPECT_EQ(boxes.Shown().value(0).caption, "Velantra");
  EXPECT_TRUE(focusRight);
  EXPECT_EQ(Record("NAAA111").InUse(), 0);
}

const char *kBadId = profile::ui::kBadUserIdText;
const char *kShort = profile::ui::kShipperTooShortText;
const char *kLong = profile::ui::kShipperTooLongText;

// The refused IDs are one character short, start with X, contain a dash, or climb out of the
// directory with dots and backslashes. Shipper numbers are measured after punctuation is dropped:
// AB-CD-E has seven characters typed but counts as five, below the minimum of six, while eleven
// exceeds the maximum of ten.
INSTANTIATE_TEST_SUITE_P(
    Inputs, SignInRuleTest,
    ::testing::Values(RuleCase{"naaa111", "12-34 56", nullptr, 0, "123456"},
                      RuleCase{"N123456", "123456", nullptr, 0, "123456"},
                      RuleCase{"NAAA111", "1234567890", nullptr, 0, "1234567890"},
                      RuleCase{"N12345", "123456", kBadId, 1520, nullptr},
                      RuleCase{"X1234567", "123456", kBadId, 1520, nullptr},
                      RuleCase{"N12-456", "123456", kBadId, 1520, nullptr},
                      RuleCase{"N..\\..\\X", "123456", kBadId, 1520, nullptr},
                      RuleCase{"NAAA111", "12345", kShort, 750, nullptr},
                      RuleCase{"NAAA111", "AB-CD-E", kShort, 750, nullptr},
                      RuleCase{"NAAA111", "12345678901", kLong, 750, nullptr}),
    [](const ::testing::TestParamInfo<RuleCase> &info) {
      // Test names may hold only letters, digits and underscores, so both texts are stripped
      // first. The leading index keeps names distinct when stripped texts coincide: row 6 becomes
      // 6_NX_123456.
      QString id = QString::fromLatin1(info.param.id);
      QString shipper = QString::fromLatin1(info.param.shipper);
      profile::KeepAlnum(id);
      profile::KeepAlnum(shipper);
      return QStringLiteral("%1_%2_%3").arg(info.index).arg(id, shipper).toStdString();
    });

TEST_F(SignInTest, InUseWarningCancelKeepsTheDialogOkSignsIn) {
  // Rewrites the record from SetUp with the in-use flag set to 1.
  MakeUser("NAAA111", "111111", 1);
  boxes.Queue(platform::Answer::Cancel);
  bool focusRight = false;
  bool stayedOpen = false;
  RunSignIn([&](QDialog *dialog) {
    // Nothing is typed: the dialog opens on NAAA111, the first ID in the sorted list, with its
    // shipper number filled in.
    Click(dialog, 1);
    stayedOpen = dialog->isVisible();
    focusRight = FocusIn(dialog, 1520);
  });
  EXPECT_TRUE(stayedOpen);
  EXPECT_TRUE(focusRight);
  ASSERT_EQ(boxes.Shown().size(), 1);
  EXPECT_EQ(boxes.Shown()[0].text, Text(profile::ui::kInUseText));
  EXPECT_EQ(boxes.Shown()[0].caption, "MESSAGE");
  EXPECT_EQ(boxes.Shown()[0].icon, platform::Icon::Warning);
  EXPECT_EQ(boxes.Shown()[0].buttons, platform::Buttons::OkCancel);

  // Forgets the first run's box so that the list below holds the second run's alone. The queued
  // Cancel has been used up.
  boxes.Clear();
  EXPECT_EQ(RunSignIn([](QDialog *dialog) { Click(dialog, 1); }),
            QDialog::Accepted); // Ok by default
  EXPECT_EQ(boxes.Texts(), QStringList{Text(profile::ui::kInUseText)});
  EXPECT_EQ(Record("NAAA111").InUse(), 1);
  EXPECT_EQ(Record("NAAA111").UserId(), "NAAA111");
}

// The directory must not exist after a refusal, which shows that the question comes before
// anything is created.
TEST_F(SignInTest, DecliningToAddLeavesEverythingAsItWas) {
  boxes.Queue(platform::Answer::Cancel);
  bool stayedOpen = false;
  RunSignIn([&](QDialog *dialog) {
    Type(dialog, 1520, "NZZZ999");
    Type(dialog, 750, "123456");
    Click(dialog, 1);
    stayedOpen = dialog->isVisible();
  });
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(boxes.Texts(), QStringList{Text(profile::ui::kUnknownUserIdText)});
  EXPECT_FALSE(QFileInfo::exists(tree.Path("DAT/NZZZ999")));
}

TEST_F(SignInTest, ChoosingAndLeavingTheIdBoxFollowTheProfile) {
  RunSignIn([](QDialog *dialog) {
    auto *box = dialog->findChild<QComboBox *>("c1520");
    EXPECT_EQ(box->count(), 2);
    box->setCurrentIndex(1);
    // Qt sends activated only for a user's choice, not for setCurrentIndex, so the signal is
    // emitted by hand.
    emit box->activated(1);
    EXPECT_EQ(profile::CurrentUserId(), "NBBB222");
    EXPECT_EQ(dialog->findChild<QLineEdit *>("c750")->text(), "222222");
    // Typed and left: upper-cased, made current, its (empty) shipper leaves the box alone.
    Type(dialog, 1520, "nccc333");
    // The event is sent straight to the edit field, which runs the leaving code without depending
    // on real window focus.
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box->lineEdit(), &leave);
    EXPECT_EQ(box->currentText(), "NCCC333");
    EXPECT_EQ(profile::CurrentUserId(), "NCCC333");
    EXPECT_EQ(dialog->findChild<QLineEdit *>("c750")->text(), "222222");
  });
  EXPECT_EQ(profile::CurrentUserId(), "NCCC333"); // the last ID shown, even after Exit
}

TEST_F(SignInTest, ConstructionCountsUsersAndTakesTheOnlyOne) {
  {
    // With two users the constructor only counts; it makes neither of them current.
    CUserIdDlg dialog;
    EXPECT_EQ(dialog.UserDirectoryCount(), 2);
    EXPECT_EQ(profile::CurrentUserId(), QString());
  }
  // Leaves one real user beside a directory with an extension and a plain file. Neither may be
  // counted, or the count would be 2 and NAAA111 would not be chosen.
  QDir(tree.Path("DAT/NBBB222")).removeRecursively();
  ASSERT_TRUE(tree.MakeDir("DAT/NOTDIR.EXT"));
  ASSERT_TRUE(tree.WriteFile("DAT/NFILE01", "not a directory"));
  CUserIdDlg dialog;
  EXPECT_EQ(dialog.UserDirectoryCount(), 1);
  EXPECT_EQ(profile::CurrentUserId(), "NAAA111");
  EXPECT_EQ(dialog.ShipperNumberText(), "111111");
}

// Another copy signed in with the chosen ID: said at once, no override as for a flag that a
// crash may have left, the dialog stays open and nothing of that ID changes.
TEST_F(SignInTest, AnIdSignedInByAnotherCopyIsRefusedAndLeftAlone) {
  // The flag is 1 as well, yet only the signed-in-elsewhere text may appear: the lock decides
  // before the in-use warning is reached.
  MakeUser("NAAA111", "111111", 1, "NAAA111");
  // A second lock object in the same process stands in for the other copy.
  profile::SessionLock otherCopy;
  ASSERT_EQ(otherCopy.Acquire("NAAA111"), profile::SessionLockResult::Held);
  const QByteArray record = tree.ReadFile("DAT/NAAA111/sys.dat");
  bool stayedOpen = false;
  bool focusRight = false;
  const int result = RunSignIn([&](QDialog *dialog) {
    Type(dialog, 1520, "naaa111");
    Type(dialog, 750, "999999");
    Click(dialog, 1);
    stayedOpen = dialog->isVisible();
    focusRight = FocusIn(dialog, 1520);
    // The same dialog must still be usable after the refusal, so the step goes on to sign in with
    // the other ID.
    Type(dialog, 1520, "NBBB222");
    Click(dialog, 1);
  });
  EXPECT_TRUE(stayedOpen);
  EXPECT_TRUE(focusRight);
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_EQ(boxes.Texts(), QStringList{profile::SignedInElsewhereText("NAAA111")});
  EXPECT_EQ(tree.ReadFile("DAT/NAAA111/sys.dat"), record);
  // A sign-in fills the log file with defaults, so its absence shows that the refusal came
  // earlier.
  EXPECT_FALSE(QFileInfo::exists(tree.Path("DAT/NAAA111/log.fil")));
  EXPECT_EQ(profile::SignedInLock().UserId(), "NBBB222");
  EXPECT_EQ(Record("NBBB222").InUse(), 1);
}

// Every file under the tree with its bytes.
QMap<QString, QByteArray> FilesUnder(const QString &root) {
  // Keyed by path and therefore sorted, so two snapshots compare equal whatever order the
  // directory is read in.
  QMap<QString, QByteArray> files;
  // Hidden files are included, as the names of partial saves begin with a dot. Directories are not
  // recorded.
  QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile file(it.next());
    // A file that cannot be opened is still entered, with a marker for its bytes, so its
    // disappearance would show.
    files.insert(file.fileName(), file.open(QIODevice::ReadOnly) ? file.readAll() : "?");
  }
  return files;
}

// With one user directory no sign-in is asked; a second copy for that user says so and
// ends, and neither its start nor its close touches the first copy's files.
TEST_F(SignInTest, ASecondCopyForTheOnlyUserSaysSoAndTouchesNothing) {
  QDir(tree.Path("DAT/NBBB222")).removeRecursively();
  MakeUser("NAAA111", "111111", 0, "NAAA111");
  // Scratch files are what a normal close deletes, so this one would reveal a close sequence run
  // for the wrong copy.
  ASSERT_TRUE(tree.WriteFile("DAT/NAAA111/TMP/PTSRESP.TXT", "the first copy's replies"));
  profile::SessionLock firstCopy;
  ASSERT_EQ(firstCopy.Acquire("NAAA111"), profile::SessionLockResult::Held);
  // Taken after the lock is acquired, so whatever the lock may leave on disk is in both snapshots.
  const auto before = FilesUnder(tree.Path("DAT"));

  bool closed = false;
  {
    app::CQrbApp program;
    QObject::connect(&program, &app::CQrbApp::MainWindowClosed, [&] { closed = true; });
    program.SetExitHangUp({});
    ASSERT_TRUE(program.InitInstance());
    // InitInstance succeeds even for a second copy; the window closes later, from the event loop,
    // which this wait keeps running.
    QTRY_VERIFY_WITH_TIMEOUT(closed, 5000);
    EXPECT_EQ(program.ExitStatus(), app::kSecondCopyExitStatus);
    EXPECT_NE(app::kSecondCopyExitStatus, 0);
  }
  EXPECT_EQ(boxes.Texts(), QStringList{profile::SignedInElsewhereText("NAAA111")});
  EXPECT_EQ(boxes.Shown().value(0).icon, platform::Icon::Warning);
  EXPECT_FALSE(profile::SignedInLock().IsHeld());
  EXPECT_EQ(FilesUnder(tree.Path("DAT")), before);

  // Once the first copy has ended, the next start is signed in as usual.
  firstCopy.Release();
  // The flag belongs to the process, so it is cleared to give the next start the state a new
  // process would have.
  profile::SetSignInCancelled(false);
  boxes.Clear();
  app::CQrbApp program;
  ASSERT_TRUE(program.InitInstance());
  EXPECT_TRUE(boxes.Shown().isEmpty());
  EXPECT_FALSE(profile::SignInCancelled());
  EXPECT_EQ(profile::SignedInLock().UserId(), "NAAA111");
  EXPECT_EQ(program.ExitStatus(), 0);
}

// SIGTERM (a session ending, kill) and SIGHUP (the terminal gone) end the program as Exit
// does: the line is hung up, the user's scratch files deleted and the main window closed.
TEST_F(SignInTest, TerminationSignalsEndTheProgramAsExitDoes) {
  // One user is left, so that no sign-in dialog holds up InitInstance.
  QDir(tree.Path("DAT/NBBB222")).removeRecursively();
  MakeUser("NAAA111", "111111", 0, "NAAA111");
  for (int signalNumber : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signalNumber);
    bool closed = false;
    int hangUps = 0;
    // Written again on each pass, because the close in the pass before deleted it.
    ASSERT_TRUE(tree.WriteFile("DAT/NAAA111/TMP/PTSRESP.TXT", "replies"));
    app::CQrbApp program;
    QObject::connect(&program, &app::CQrbApp::MainWindowClosed, [&] { closed = true; });
    program.SetExitHangUp([&] { ++hangUps; });
    ASSERT_TRUE(program.InitInstance());
    ASSERT_EQ(profile::SignedInLock().UserId(), "NAAA111");
    // The program must have replaced the default action of both signals by now, since that action
    // would end the test process.
    ASSERT_EQ(::raise(signalNumber), 0);
    QTRY_VERIFY_WITH_TIMEOUT(closed, 5000);
    // Exactly one hang-up: the signal and the window's close must not each cause one.
    EXPECT_EQ(hangUps, 1);
    EXPECT_FALSE(QFileInfo::exists(tree.Path("DAT/NAAA111/TMP/PTSRESP.TXT")))
        << "the close sequence deletes the user's scratch files";
    EXPECT_EQ(program.ExitStatus(), 0);
  }
}

// What saves that were killed part-way left is removed at start, in every user directory,
// its scratch directory and the log-on file's directory; a save still running keeps its.
TEST_F(SignInTest, StartRemovesWhatInterruptedSavesLeft) {
  // The names follow one pattern: a dot, the target file's name, ".save-" and eight characters.
  const QStringList left{"DAT/NAAA111/.sys.dat.save-k1ll3d00", "DAT/NBBB222/.log.fil.save-0a1b2c3d",
                         "DAT/NBBB222/TMP/.PTSRESP.TXT.save-zz99zz99",
                         "private/.network-logon.save-abcdefgh"};
  for (const QString &file : left)
    ASSERT_TRUE(tree.WriteFile(file, "partial"));
  ASSERT_TRUE(tree.WriteFile("DAT/NAAA111/.sys.dat.save-runn1ng0", "partial"));
  // The file kept has the same kind of name as the others; only the held lock marks its save as
  // still running.
  platform::ExclusiveFileLock runningSave;
  ASSERT_EQ(runningSave.Acquire(tree.Path("DAT/NAAA111/.sys.dat.save-runn1ng0")),
            platform::ExclusiveFileLock::Result::Held);
  testsupport::ModalDriver driver;
  // Two users make the sign-in dialog appear, and leaving it by button 2 shows that the removal
  // does not depend on signing in.
  driver.Then("d1800", [](QDialog *dialog) { Click(dialog, 2); });
  app::CQrbApp program;
  program.SetExitHangUp({});
  ASSERT_TRUE(program.InitInstance());
  for (const QString &file : left)
    EXPECT_FALSE(QFileInfo::exists(tree.Path(file))) << file.toStdString();
  EXPECT_TRUE(QFileInfo::exists(tree.Path("DAT/NAAA111/.sys.dat.save-runn1ng0")));
}

// A record that could not be read, or is damaged, is not written back at close (it would
// become the empty record with InUse 0) and is said once; a sound one is released.
TEST_F(SignInTest, CloseWritesBackOnlyARecordItCouldRead) {
  // Builds a sound 248-byte record: flag at 0, ID at 17, shipper number at 73, address at 174.
  // Each replacement is as long as what it replaces, so the size and later offsets hold.
  QByteArray stored(248, '\0');
  stored[0] = 1;
  stored.replace(17, 7, "NAAA111");
  stored.replace(73, 6, "111111");
  stored.replace(174, 16, "410 WATER STREET");
  QByteArray damaged = stored;
  // Same size as the sound record, but with control characters in the shipper number, so the
  // content alone is what is wrong.
  damaged.replace(73, 6, "11\x01\x02\x03\x04");
  profile::SetCurrentUserId("NAAA111");
  for (const bool unreadable : {true, false}) {
    SCOPED_TRACE(unreadable ? "unreadable" : "damaged");
    // The unreadable pass uses the sound bytes, so the only possible cause of refusal is the
    // failed read.
    const QByteArray &bytes = unreadable ? stored : damaged;
    ASSERT_TRUE(tree.WriteFile("DAT/NAAA111/sys.dat", bytes));
    ASSERT_TRUE(tree.WriteFile("DAT/NAAA111/TMP/PTSRESP.TXT", "reply"));
    boxes.Clear();
    {
      // Its scope ends before the file is read back, as the comparison needs a readable file
      // again.
      std::optional<testsupport::UnreadableFile> blocked;
      if (unreadable) {
        blocked.emplace(tree.Path("DAT/NAAA111/sys.dat"));
        // Without this check a file that stayed readable would be released normally, and the pass
        // would test something else.
        ASSERT_TRUE(blocked->IsActive());
      }
      app::ReleaseUserAtClose();
    }
    EXPECT_EQ(tree.ReadFile("DAT/NAAA111/sys.dat"), bytes);
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_TRUE(boxes.Shown()[0].text.contains(tree.Path("DAT/NAAA111/sys.dat")));
  }
  ASSERT_TRUE(tree.WriteFile("DAT/NAAA111/sys.dat", stored));
  // The counterpart: the flag drops from 1 to 0 while the address survives, so the record was
  // changed in place and not replaced by an empty one.
  app::ReleaseUserAtClose();
  EXPECT_EQ(Record("NAAA111").InUse(), 0);
  EXPECT_EQ(Record("NAAA111").Text(profile::ProfileField::Address), "410 WATER STREET");
  EXPECT_FALSE(QFileInfo::exists(tree.Path("DAT/NAAA111/TMP/PTSRESP.TXT")));
}

// A record of the wrong size is damaged: said once, and left as it is at close.
TEST_F(SignInTest, CloseLeavesARecordOfTheWrongSizeAsItWas) {
  // Long enough to hold the flag and the ID, so the length, 100 instead of 248, is what gives the
  // damage away.
  QByteArray shortRecord(100, '\0');
  shortRecord[0] = 1;
  shortRecord.replace(17, 7, "NAAA111");
  profile::SetCurrentUserId("NAAA111");
  ASSERT_TRUE(tree.WriteFile("DAT/NAAA111/sys.dat", shortRecord));
  ASSERT_TRUE(tree.WriteFile("DAT/NAAA111/TMP/PTSRESP.TXT", "reply"));
  app::ReleaseUserAtClose();
  EXPECT_EQ(tree.ReadFile("DAT/NAAA111/sys.dat"), shortRecord);
  ASSERT_EQ(boxes.Shown().size(), 1);
  EXPECT_TRUE(boxes.Shown()[0].text.contains(tree.Path("DAT/NAAA111/sys.dat")));
  EXPECT_TRUE(boxes.Shown()[0].text.contains(QStringLiteral("100 bytes")));
}

} // namespace

namespace {

// Makes no users, so the tree has no DAT directory and a test can put a plain file under that
// name.
class SignInFailureTest : public AppFixture {};

TEST_F(SignInFailureTest, DirectoriesThatCannotBeMadeAreReportedAndNothingIsSigned) {
  ASSERT_TRUE(tree.WriteFile("DAT", "a file where the DAT directory belongs"));
  CUserIdDlg dialog;
  bool stayedOpen = false;
  RunDialog(dialog, [&](QDialog *shown) {
    Type(shown, 1520, "NNEW123");
    Type(shown, 750, "123456");
    Click(shown, 1);
    stayedOpen = shown->isVisible();
  });
  EXPECT_TRUE(stayedOpen);
  // The order matters: the question is answered Ok by default, and only then does creating the
  // directories fail.
  EXPECT_EQ(boxes.Texts(), (QStringList{Text(profile::ui::kUnknownUserIdText),
                                        Text(profile::ui::kCannotCreateText)}));
  EXPECT_EQ(tree.ReadFile("DAT"), "a file where the DAT directory belongs");
}

TEST_F(SignInFailureTest, F1OpensTheTopicOfTheDialog) {
  CUserIdDlg dialog;
  RunDialog(dialog, [](QDialog *shown) {
    QApplication::setActiveWindow(shown);
    QTest::keyClick(shown, Qt::Key_F1);
  });
  // The topic is the dialog's number added to a fixed offset, 131072 + 1800 = 132872, and it is
  // requested once.
  EXPECT_EQ(helpRequests, QList<unsigned long>{0x20000 + 1800});
}

} // namespace
