#pragma once
// A private machine for the installer: drives C and D (and a diskette A) mapped into a
// temporary tree, a medium directory with the files to copy, the menu files kept inside the
// tree, a free-space query that answers what the test says, and scripted message boxes.
#include "installer/InstallSession.h"
#include "installer/InstallTexts.h"
#include "installer/ui/CInstallDlg.h"
#include "installer/ui/CInstallShipperDlg.h"
#include "platform/SystemInfo.h"
#include "platform/ui/DialogTemplate.h"
#include "tests/app/AppFixture.h"
#include "tests/support/PeerPrograms.h"
#include "tests/support/ScopedEnv.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

class InstallerFixture : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(tree.IsValid());
    for (const char *dir : {"c", "d", "a", "medium"})
      ASSERT_TRUE(tree.MakeDir(dir));
    ASSERT_TRUE(tree.WriteSystemProfile(QStringLiteral("[drives]\nA=%1\nC=%2\nD=%3\n")
                                            .arg(tree.Path("a"), tree.Path("c"), tree.Path("d"))
                                            .toUtf8()));
    WriteMedium();
    previousQuery = platform::SetFreeDiskQuery([this](const QString &path) {
      queriedPaths.append(path);
      return std::optional<quint64>(freeBytes);
    });
    platform::DesktopServices services;
    services.setWaitCursor = [this](bool on) { waitCursorTurns += on ? 1 : 0; };
    previousServices = platform::SetDesktopServices(services);
  }
  void TearDown() override {
    platform::SetDesktopServices(previousServices);
    platform::SetFreeDiskQuery(previousQuery);
  }

  // The medium: a program of programSize bytes, the help file and both tables.
  void WriteMedium(int programSize = 3000) {
    QByteArray program = "#!/bin/sh\nexit 0\n";
    program += QByteArray(programSize - program.size(), '#');
    ASSERT_TRUE(tree.WriteFile("medium/qrb", program));
    ASSERT_TRUE(
        QFile::setPermissions(tree.Path("medium/qrb"), QFile::permissions(tree.Path("medium/qrb")) |
                                                           QFile::ExeOwner | QFile::ExeGroup));
    ASSERT_TRUE(tree.WriteFile("medium/qrb.hlp", "help topics"));
    ASSERT_TRUE(tree.WriteFile("medium/SERVCODE.TBL", "service codes\r\n"));
    ASSERT_TRUE(tree.WriteFile("medium/TIPSDR.TBL", "tips\r\n"));
  }

  // An existing installation of id below drive C's QRBWIN.
  void MakeInstallation(const QString &id, const profile::UserProfile &record,
                        const QByteArray &logFil) {
    ASSERT_TRUE(tree.MakeDir(QStringLiteral("c/QRBWIN/DAT/%1/TMP").arg(id)));
    ASSERT_TRUE(record.SaveTo(tree.Path(QStringLiteral("c/QRBWIN/DAT/%1/sys.dat").arg(id))));
    if (!logFil.isNull()) {
      ASSERT_TRUE(tree.WriteFile(QStringLiteral("c/QRBWIN/DAT/%1/log.fil").arg(id), logFil));
    }
  }

  profile::UserProfile Stored(const QString &relative) const {
    profile::UserProfile record(profile::UserProfile::NoLoad{});
    record.LoadFrom(tree.Path(relative));
    return record;
  }

  // A dialog shown (not run) with its medium, its user-ID box focused.
  std::unique_ptr<installer::ui::CInstallDlg> OpenDialog() {
    auto dialog = std::make_unique<installer::ui::CInstallDlg>(tree.Path("medium"));
    dialog->show();
    return dialog;
  }

  // Types into a box of the dialog as a user does: keys into the box, after clearing it.
  static void Keys(QWidget *dialog, int id, const QString &text) { Type(dialog, id, text); }

  // Presses Enter in a box, which the dialog takes as its default button, OK.
  static void PressEnter(QWidget *dialog, int id) {
    QWidget *box = platform::ui::Control(dialog, id);
    ASSERT_NE(box, nullptr);
    QTest::keyClick(box, Qt::Key_Return);
  }

  testsupport::TempTree tree;
  platform::ScriptedMessageBoxes boxes;
  quint64 freeBytes = 50'000'000;
  QStringList queriedPaths;
  int waitCursorTurns = 0;
  testsupport::ScopedEnv dataHome{"XDG_DATA_HOME", tree.Path("data").toUtf8()};
  testsupport::ScopedEnv configHome{"XDG_CONFIG_HOME", tree.Path("config").toUtf8()};
  platform::FreeDiskQuery previousQuery;
  platform::DesktopServices previousServices;
};
