#include "AppFixture.h"
#include "app/CMainFrame.h"
#include "app/CQrbApp.h"
#include "link/CHostLink.h"
#include "link/Line.h"
#include "profile/ui/CCommSettingsDlg.h"
#include "profile/ui/CUserIdDlg.h"
#include "tests/support/ScriptedPort.h"

#include <QDirIterator>
#include <QLabel>
#include <QToolBar>

namespace {

class StartupTest : public AppFixture {
protected:
  // Every file under the tree with its bytes.
  QMap<QString, QByteArray> Snapshot() {
    QMap<QString, QByteArray> files;
    // Directories are listed as well; they cannot be opened as files and so appear as <dir>. A
    // directory that is made or removed therefore changes the snapshot even if it is empty.
    QDirIterator it(tree.Path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      QFile file(path);
      files.insert(path, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<dir>"));
    }
    return files;
  }
  bool closed = false;
};

// The opening place, frame included: 640 x 480 at the top-left corner, or as much wider as
// every toolbar button needs beside the frame.
QRect OpeningFrame(const app::CMainFrame *frame) {
  const int sides = frame->frameGeometry().width() - frame->width();
  return QRect(0, 0, std::max(640, frame->ToolBar()->sizeHint().width() + sides), 480);
}

TEST_F(StartupTest, NoUserStartsWithoutSignInAndNoCurrentUser) {
  app::CQrbApp program;
  testsupport::ModalDriver driver(2000);
  driver.Then("", [](QDialog *dialog) { dialog->reject(); });
  ASSERT_TRUE(program.InitInstance());
  EXPECT_EQ(driver.Seen(), QStringList());
  EXPECT_EQ(profile::CurrentUserId(), QString());
  EXPECT_EQ(clock.DelayedMs(), 4000); // the start-up panel's wait
  EXPECT_EQ(program.MainFrame()->windowTitle(), QStringLiteral("Velantra For Windows 1.0"));
  EXPECT_EQ(program.MainFrame()->pos(), QPoint(0, 0));
  EXPECT_EQ(program.MainFrame()->frameGeometry(), OpeningFrame(program.MainFrame()));
  EXPECT_FALSE(profile::SignInCancelled());
}

TEST_F(StartupTest, OneUserBecomesCurrentWithoutSignIn) {
  MakeUser("NONLY01", "123456");
  app::CQrbApp program;
  testsupport::ModalDriver driver(2000);
  driver.Then("", [](QDialog *dialog) { dialog->reject(); });
  ASSERT_TRUE(program.InitInstance());
  EXPECT_EQ(driver.Seen(), QStringList());
  EXPECT_EQ(profile::CurrentUserId(), QStringLiteral("NONLY01"));
  EXPECT_EQ(Record("NONLY01").InUse(), 0); // neither set nor tested without the dialog
  EXPECT_EQ(program.MainFrame()->UserPane()->text(), QStringLiteral("NONLY01"));
  EXPECT_TRUE(program.MainFrame()->UserPane()->isVisible());
}

// The main window opens where it was closed last time, unless that place is off every
// screen now.
TEST_F(StartupTest, TheMainWindowOpensWhereItWasLeft) {
  const struct {
    QRect left;
    bool reachable;
  } cases[] = {
      {QRect(150, 90, 600, 440), true},
      {QRect(9000, 9000, 600, 440), false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.left.x());
    QRect leftFrame;
    {
      app::CQrbApp program;
      program.SetExitHangUp({});
      ASSERT_TRUE(program.InitInstance());
      program.MainFrame()->setGeometry(c.left);
      leftFrame = program.MainFrame()->frameGeometry();
      program.MainFrame()->close();
    }
    app::CQrbApp program;
    program.SetExitHangUp({});
    ASSERT_TRUE(program.InitInstance());
    EXPECT_EQ(program.MainFrame()->frameGeometry(),
              c.reachable ? leftFrame : OpeningFrame(program.MainFrame()));
    program.MainFrame()->close();
  }
}

TEST_F(StartupTest, SeveralUsersAskAndSignIn) {
  // Made in reverse order, so that NAAA111 on top shows the list is sorted and does not follow
  // creation.
  MakeUser("NBBB222", "222222");
  MakeUser("NAAA111", "111111");
  app::CQrbApp program;
  testsupport::ModalDriver driver;
  driver.Then("d1800", [](QDialog *dialog) {
    // Opens on the first of the sorted list with its shipper number.
    EXPECT_EQ(dialog->findChild<QComboBox *>("c1520")->currentText(), "NAAA111");
    EXPECT_EQ(dialog->findChild<QLineEdit *>("c750")->text(), "111111");
    EXPECT_EQ(profile::CurrentUserId(), "NAAA111");
    Click(dialog, 1);
  });
  ASSERT_TRUE(program.InitInstance());
  EXPECT_EQ(driver.Seen(), QStringList{"d1800"});
  EXPECT_EQ(profile::CurrentUserId(), QStringLiteral("NAAA111"));
  // Signing in through the dialog sets the flag, whereas the start with a single user leaves it at
  // 0.
  EXPECT_EQ(Record("NAAA111").InUse(), 1);
  EXPECT_FALSE(profile::SignInCancelled());
}

TEST_F(StartupTest, ExitVelantraClosesWithoutTouchingAnyFile) {
  // With the flag set and a reply in TMP, a close that released this user would show in the
  // snapshot: the flag would be cleared and the reply deleted.
  MakeUser("NAAA111", "111111", 1, "NAAA111");
  MakeUser("NBBB222", "222222");
  ASSERT_TRUE(tree.WriteFile("DAT/NAAA111/TMP/PTSRESP.TXT", "reply"));
  const auto before = Snapshot();
  app::CQrbApp program;
  QObject::connect(&program, &app::CQrbApp::MainWindowClosed, [this] { closed = true; });
  program.SetExitHangUp({});
  testsupport::ModalDriver driver;
  driver.Then("d1800", [](QDialog *dialog) { Click(dialog, 2); });
  ASSERT_TRUE(program.InitInstance());
  EXPECT_TRUE(profile::SignInCancelled());
  QTRY_VERIFY_WITH_TIMEOUT(closed, 5000); // the posted close request
  EXPECT_EQ(Snapshot(), before);
}

// Exit with the line still up: the wait cursor and a status text while the modem is hung
// up, which takes 9 to 15 s at real timing.
TEST_F(StartupTest, ExitSaysItHangsUpWhileItDoes) {
  testsupport::ScriptedLine line;
  app::CQrbApp program;
  ASSERT_TRUE(program.InitInstance());
  ResetLinkState();
  SetLinkPort(line.MakePort());
  ApplicationLinkState().state = LinkStates::Online;
  QString shownText;
  bool cursorShown = false;
  line.OnWrite([&](testsupport::ScriptedLine &, const QByteArray &) {
    shownText = program.MainFrame()->MessagePane()->text();
    cursorShown = platform::WaitCursorShown();
  });
  program.MainFrame()->close();
  EXPECT_EQ(shownText, QString::fromLatin1(app::kHangingUpText));
  EXPECT_TRUE(cursorShown);
  EXPECT_FALSE(line.Written().isEmpty()); // it did hang up
  ResetLinkState();
}

TEST_F(StartupTest, CloseReleasesTheIdAndEmptiesTheScratchDirectoryOfTheRecord) {
  // The record names another ID: its TMP is the one emptied, as the record says.
  MakeUser("NAAA111", "111111", 1, "NBBB222");
  MakeUser("NBBB222");
  ASSERT_TRUE(tree.WriteFile("DAT/NAAA111/TMP/PTSRESP.TXT", "mine"));
  ASSERT_TRUE(tree.WriteFile("DAT/NBBB222/TMP/PTSRESP.TXT", "reply"));
  ASSERT_TRUE(tree.WriteFile("DAT/NBBB222/TMP/nspmsg", "long reply"));
  // A hidden file must go like the others, while the subdirectory stays, which is why SUB alone is
  // left at the end.
  ASSERT_TRUE(tree.WriteFile("DAT/NBBB222/TMP/.hidden", "x"));
  ASSERT_TRUE(tree.MakeDir("DAT/NBBB222/TMP/SUB"));
  int hangUps = 0;
  // The frame is used without CQrbApp, so no start-up or sign-in takes place and the current user
  // is set by hand.
  app::CMainFrame frame;
  frame.SetExitHangUp([&] {
    ++hangUps;
    EXPECT_EQ(Record("NAAA111").InUse(), 1); // the hang-up comes first
  });
  QObject::connect(&frame, &app::CMainFrame::Closed, [this] { closed = true; });
  profile::SetCurrentUserId("NAAA111");
  frame.show();
  frame.close();
  // No event loop is run: Closed has arrived by the time close() returns, unlike the posted
  // request after a cancelled sign-in.
  EXPECT_TRUE(closed);
  EXPECT_EQ(hangUps, 1);
  // The flag is cleared in the current user's record, NAAA111, while the directory to empty comes
  // from the ID stored in that record, NBBB222.
  EXPECT_EQ(Record("NAAA111").InUse(), 0);
  EXPECT_TRUE(QFileInfo::exists(tree.Path("DAT/NAAA111/TMP/PTSRESP.TXT")));
  EXPECT_EQ(QDir(tree.Path("DAT/NBBB222/TMP"))
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"SUB"});
}

} // namespace
