// The installation medium as `cmake --install` lays it out, used the way a customer does:
// install from it into a private home, then start the installed program through the menu
// entry with a real desktop launcher, and check that it runs in the installation directory.
#include "tests/installer/InstallerFixture.h"
#include "tests/support/QtPrint.h"

#include <QElapsedTimer>
#include <QResource>
#include <QThread>

#include <csignal>

namespace {

using InstalledTreeTest = InstallerFixture;

bool RunTool(const QString &program, const QStringList &arguments, QString *output) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  const bool finished = process.waitForFinished(120000);
  *output = QString::fromUtf8(process.readAll());
  if (!finished) {
    process.kill();
    process.waitForFinished();
  }
  return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString ValueOf(const QByteArray &entry, const QByteArray &key) {
  for (const QByteArray &line : entry.split('\n'))
    if (line.startsWith(key + '='))
      return QString::fromUtf8(line.mid(key.size() + 1));
  return QString();
}

// The process whose program is exactly that file: the one the launcher started.
qint64 FindProcessOf(const QString &program) {
  const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
  for (const QString &entry : entries) {
    bool numeric = false;
    const qint64 pid = entry.toLongLong(&numeric);
    if (numeric && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == program)
      return pid;
  }
  return 0;
}

TEST_F(InstalledTreeTest, InstallsFromTheMediumAndStartsFromTheMenuEntry) {
  const QString prefix = tree.Path("prefix");
  QString output;
  ASSERT_TRUE(RunTool(QStringLiteral("cmake"),
                      {"--install", QRB_BINARY_DIR, "--prefix", prefix, "--component", "velantra"},
                      &output))
      << output.toStdString();

  // The medium: the installer with the program, its help and the letter tables beside it.
  const QString medium = prefix + "/lib/velantra";
  for (const char *program : {"qrb-install", "qrb"})
    EXPECT_TRUE(QFileInfo(medium + '/' + program).isExecutable()) << program;
  EXPECT_EQ(QFileInfo(prefix + "/bin/qrb-install").symLinkTarget(), medium + "/qrb-install");
  EXPECT_TRUE(QResource::registerResource(medium + "/qrb.hlp", "/installed"));
  EXPECT_TRUE(QFileInfo::exists(":/installed/help/index.html"));
  QResource::unregisterResource(medium + "/qrb.hlp", "/installed");
  const QStringList tables =
      QDir(QStringLiteral(QRB_SOURCE_DIR "/resources")).entryList({"*.TBL"}, QDir::Files);
  EXPECT_EQ(QDir(medium).entryList({"*.TBL"}, QDir::Files), tables);
  for (const char *table : installer::kTableFiles) // stand-ins until the tables exist
    if (!QFileInfo::exists(medium + '/' + table)) {
      ASSERT_TRUE(tree.WriteFile(QStringLiteral("prefix/lib/velantra/") + table, "stand-in\r\n"));
    }

  // The installer's own menu entry names the installed installer.
  const QString installerEntry = prefix + "/share/applications/velantra-install.desktop";
  EXPECT_EQ(ValueOf(tree.ReadFile("prefix/share/applications/velantra-install.desktop"), "Exec"),
            '"' + medium + "/qrb-install\"");
  EXPECT_TRUE(
      QFileInfo::exists(prefix + "/share/icons/hicolor/scalable/apps/velantra-install.svg"));

  // Install into a private home (drive C), as a user would.
  testsupport::ModalDriver driver;
  driver.Then("d110", [](QDialog *dialog) { Click(dialog, 1); });
  {
    installer::ui::CInstallDlg dialog(medium);
    dialog.show();
    Keys(&dialog, installer::kCtlUserId, "NHOME01");
    QTest::keyClicks(dialog.focusWidget(), "123456");
    PressEnter(&dialog, installer::kCtlShipper);
    ASSERT_EQ(boxes.Texts().value(1), "The Velantra Installation Has Completed Successfully")
        << boxes.Texts().join(" | ").toStdString();
  }
  const QString home = tree.Path("c/QRBWIN");
  const QString item = tree.Path("data/applications/velantra-qrb-velantra-velantra.desktop");

  QRB_REQUIRE_PEER("desktop-file-validate");
  for (const QString &entry : {installerEntry, item}) {
    EXPECT_TRUE(RunTool(testsupport::FindPeer("desktop-file-validate"), {entry}, &output))
        << entry.toStdString() << ": " << output.toStdString();
    EXPECT_TRUE(output.isEmpty()) << output.toStdString();
  }

  // Start the installed program from its menu entry with a real launcher.
  QRB_REQUIRE_PEER("gio");
  qputenv("QRB_TIME_SCALE", "0.01");
  // The program outlives the launcher: its output goes to a file, never to a pipe that closes.
  QProcess launcher;
  launcher.setProcessChannelMode(QProcess::MergedChannels);
  launcher.setStandardOutputFile(tree.Path("launched.log"));
  launcher.start(testsupport::FindPeer("gio"), {"launch", item});
  const bool launched = launcher.waitForFinished(30000) && launcher.exitCode() == 0;
  qunsetenv("QRB_TIME_SCALE");
  ASSERT_TRUE(launched) << tree.ReadFile("launched.log").toStdString();
  qint64 pid = 0;
  QElapsedTimer waited;
  waited.start();
  while ((pid = FindProcessOf(home + "/qrb")) == 0 && waited.elapsed() < 10000)
    QThread::msleep(50);
  ASSERT_NE(pid, 0) << "the installed program did not start";
  EXPECT_EQ(QFileInfo(QStringLiteral("/proc/%1/cwd").arg(pid)).symLinkTarget(), home);
  QThread::msleep(1500); // past the start-up panel: still running, not crashed
  EXPECT_EQ(FindProcessOf(home + "/qrb"), pid) << tree.ReadFile("launched.log").toStdString();
  ::kill(static_cast<pid_t>(pid), SIGTERM);
  waited.restart();
  while (FindProcessOf(home + "/qrb") == pid && waited.elapsed() < 10000)
    QThread::msleep(50);
}

} // namespace
