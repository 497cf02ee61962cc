// The installer run from the installed package: the menu entry runs the packaged program in
// the user's installation directory, which receives only the user's files, so that an
// upgrade of the package reaches every user. Entries hide once their program is gone, and
// --remove takes a user's entries away while keeping the installation.
#include "installer/InstallSession.h"
#include "platform/DesktopShell.h"
#include "tests/installer/InstallerFixture.h"

namespace {

using installer::kCtlShipper;
using installer::kCtlUserId;

class SystemInstallTest : public InstallerFixture {
protected:
  // Installs NSYS001 on drive C through the dialog; the shipper dialog is cancelled.
  void Install() {
    testsupport::ModalDriver driver(3000);
    driver.Then("d110", [](QDialog *dialog) { dialog->reject(); });
    auto dialog = OpenDialog();
    Keys(dialog.get(), kCtlUserId, "NSYS001");
    QTest::keyClicks(dialog->focusWidget(), "123456");
    PressEnter(dialog.get(), kCtlShipper);
    ASSERT_EQ(boxes.Texts(), QStringList({"The Velantra Installation Has Completed Successfully"}));
  }
  QString Entry(const char *key) const {
    const QByteArray entry =
        tree.ReadFile("data/applications/velantra-qrb-velantra-velantra.desktop");
    for (const QByteArray &line : entry.split('\n'))
      if (line.startsWith(QByteArray(key) + '='))
        return QString::fromUtf8(line.mid(qsizetype(qstrlen(key)) + 1));
    return QStringLiteral("<none>");
  }
};

TEST_F(SystemInstallTest, EntryRunsTheMediumsProgramOrItsCopy) {
  const QString home = tree.Path("c/QRBWIN");
  const QString medium = tree.Path("medium");
  struct Case {
    const char *what;
    bool packaged;
    QString program; // what the entry runs
    QString icon;
    QStringList copied;    // files that the installation directory receives
    QStringList notCopied; // and those it does not
  };
  const QStringList programFiles{"qrb", "qrb.hlp", "DAT/SERVCODE.TBL", "DAT/TIPSDR.TBL"};
  const Case cases[] = {
      {"a medium that is no system install",
       false,
       home + "/qrb",
       home + "/velantra.svg",
       programFiles + QStringList{"velantra.svg"},
       {}},
      {"the installed package",
       true,
       medium + "/qrb",
       "velantra",
       {},
       programFiles + QStringList{"velantra.svg", "qrb.bin"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(QDir(tree.Path("c")).removeRecursively());
    ASSERT_TRUE(tree.MakeDir("c"));
    boxes.Clear();
    QFile::remove(tree.Path("medium/") + installer::kPackagedMarkerFile);
    if (c.packaged) {
      ASSERT_TRUE(tree.WriteFile(QStringLiteral("medium/") + installer::kPackagedMarkerFile,
                                 "installed by the package\n"));
    }
    Install();
    for (const QString &file : QStringList{"DAT/NSYS001/sys.dat", "DAT/NSYS001/log.fil"} + c.copied)
      EXPECT_TRUE(QFileInfo::exists(home + '/' + file)) << file.toStdString();
    for (const QString &file : c.notCopied)
      EXPECT_FALSE(QFileInfo::exists(home + '/' + file)) << file.toStdString();
    EXPECT_EQ(Entry("Exec"), '"' + c.program + '"');
    EXPECT_EQ(Entry("TryExec"), c.program);
    EXPECT_EQ(Entry("Path"), home);
    EXPECT_EQ(Entry("Icon"), c.icon);
    EXPECT_EQ(Entry("StartupWMClass"), "Velantra");
  }
}

TEST_F(SystemInstallTest, RemoveTakesTheEntriesAwayAndKeepsTheInstallation) {
  Install();
  const QStringList menuFiles{
      platform::ProgramItemFile("QRB - Velantra", "Velantra"),
      platform::ProgramGroupMenuFile("QRB - Velantra"),
      platform::ProgramGroupDirectoryFile("QRB - Velantra"),
  };
  for (const QString &file : menuFiles)
    ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();

  const installer::Removal removal = installer::RemoveMenuEntries();
  EXPECT_TRUE(removal.ok);
  EXPECT_EQ(removal.installations, QStringList({tree.Path("c/QRBWIN")}));
  for (const QString &file : menuFiles)
    EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
  EXPECT_TRUE(QFileInfo::exists(tree.Path("c/QRBWIN/DAT/NSYS001/sys.dat")));

  // Nothing left to remove is no failure.
  const installer::Removal again = installer::RemoveMenuEntries();
  EXPECT_TRUE(again.ok);
  EXPECT_TRUE(again.installations.isEmpty());
}

} // namespace
