#include "installer/Backdrop.h"
#include "installer/Destination.h"
#include "installer/ui/CCopyDlg.h"
#include "installer/ui/CInstallApp.h"
#include "qrb/BuildSettings.h"
#include "tests/installer/InstallerFixture.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/LinkedPath.h"
#include "tests/support/QtPrint.h"

#include <QPainter>

namespace {

using installer::kCtlShipper;
using installer::kCtlUserId;

using InstallStepsTest = InstallerFixture;

// Each failing write, delete, copy or rename ends the installation with "Install Failed"
// and the file concerned, never with the completion message.
TEST_F(InstallStepsTest, AFailingStepReportsInstallFailedWithItsFile) {
  const QString home = tree.Path("c/QRBWIN");
  // Most obstacles are a directory with something in it under the name of a file: it can be
  // neither opened for writing nor removed as a file, whatever rights the user running the test
  // has.
  const struct {
    const char *name;
    std::function<void()> arrange;
    QString file;
  } cases[] = {
      {"sys.dat cannot be written",
       [&] { ASSERT_TRUE(tree.MakeDir("c/QRBWIN/DAT/NFAIL01/sys.dat/x")); },
       home + "/DAT/NFAIL01/sys.dat"},
      {"log.fil cannot be written",
       [&] { ASSERT_TRUE(tree.MakeDir("c/QRBWIN/DAT/NFAIL01/log.fil/x")); },
       home + "/DAT/NFAIL01/log.fil"},
      {"the old program cannot be removed", [&] { ASSERT_TRUE(tree.MakeDir("c/QRBWIN/qrb/x")); },
       home + "/qrb"},
      {"the old help file cannot be removed",
       [&] { ASSERT_TRUE(tree.MakeDir("c/QRBWIN/qrb.hlp/x")); }, home + "/qrb.hlp"},
      {"a table is missing from the medium",
       [&] { ASSERT_TRUE(QFile::remove(tree.Path("medium/TIPSDR.TBL"))); },
       tree.Path("medium/TIPSDR.TBL")},
      {"the menu cannot be written",
       [&] { ASSERT_TRUE(tree.WriteFile("data", "a file where the menu directory goes")); },
       tree.Path("config/menus/applications-merged/velantra-qrb-velantra.menu")},
  };
  // The cases share one tree, so each starts from an empty drive C and a medium written anew;
  // without WriteMedium the table removed by one case would still be missing in the next.
  for (const auto &c : cases) {
    ASSERT_TRUE(QDir(tree.Path("c")).removeRecursively());
    ASSERT_TRUE(tree.MakeDir("c"));
    // The menu case leaves data as a plain file, an installation may leave it as a directory. Each
    // of the two calls removes one kind and does nothing to the other.
    QFile::remove(tree.Path("data"));
    QDir(tree.Path("data")).removeRecursively();
    QDir(tree.Path("config")).removeRecursively();
    WriteMedium();
    c.arrange();
    boxes.Clear();
    testsupport::ModalDriver driver(3000);
    driver.Then("d110", [](QDialog *dialog) { dialog->reject(); });
    auto dialog = OpenDialog();
    Keys(dialog.get(), kCtlUserId, "NFAIL01");
    // The digits go to whatever box has the focus after the user ID is typed, while Enter goes to
    // the shipper box by its id. The test therefore relies on the focus having reached the shipper
    // box by itself.
    QTest::keyClicks(dialog->focusWidget(), "123456");
    PressEnter(dialog.get(), kCtlShipper);
    // A sys.dat that is a directory cannot be read either: the profile store says so first.
    QStringList texts = boxes.Texts();
    // Dropped only when exactly two boxes came and the first names the same file, so an unexpected
    // extra message still fails the comparison below.
    if (texts.size() == 2 && texts.first().startsWith("The user profile " + c.file))
      texts.removeFirst();
    EXPECT_EQ(texts, QStringList({"Install Failed\r\n" + c.file})) << c.name;
    // The index comes from the untrimmed list, so this is the last box shown. With no box at all
    // it is -1, for which value() gives an empty entry instead of reading outside the list.
    EXPECT_EQ(boxes.Shown().value(boxes.Texts().size() - 1).caption, "VELANTRA") << c.name;
    EXPECT_EQ(dialog->result(), QDialog::Rejected) << c.name;
    EXPECT_FALSE(dialog->isVisible()) << c.name;
  }
}

TEST_F(InstallStepsTest, AWriteFailingHalfWayKeepsTheOldProgram) {
  // The program is 65536 bytes and must be written before the limit of 20000 bytes a file applies,
  // else the medium itself would be cut short. The profile still fits below the limit, so the
  // program copy is the first step to fail.
  WriteMedium(64 * 1024);
  ASSERT_TRUE(tree.WriteFile("c/QRBWIN/qrb", "the program installed before"));
  auto dialog = OpenDialog();
  Keys(dialog.get(), kCtlUserId, "NHALF01");
  QTest::keyClicks(dialog->focusWidget(), "123456");
  {
    // The limit lasts for this block only; the checks after it run without it.
    testsupport::FileSizeLimit limit(20000);
    ASSERT_TRUE(limit.IsActive());
    PressEnter(dialog.get(), kCtlShipper);
  }
  // The message names qrb.bin, the file the new program is written to first. The old qrb is not
  // touched until that copy is whole, which is why it survives here.
  EXPECT_EQ(boxes.Texts(), QStringList({"Install Failed\r\n" + tree.Path("c/QRBWIN/qrb.bin")}));
  EXPECT_EQ(tree.ReadFile("c/QRBWIN/qrb"), "the program installed before");
  EXPECT_FALSE(QFileInfo::exists(tree.Path("c/QRBWIN/qrb.bin"))); // the partial copy is gone
  EXPECT_EQ(Stored("c/QRBWIN/DAT/NHALF01/sys.dat").UserId(), "NHALF01");
}

TEST_F(InstallStepsTest, CopyDialogAddsAMarkEverySoManyBlocks) {
  // The counts fit blocks of 128 bytes. 12800 bytes are 100 blocks, 100 / 80 + 1 = 2, so a mark
  // comes every second block: 50. 1'000'000 bytes are 7813 blocks, 7813 / 80 + 1 = 98, and 7813 /
  // 98 gives 79. The divisor is always more than an eightieth of the blocks, so the marks stay
  // below 80.
  const struct {
    qint64 size;
    int marks; // blocks read / (blocks counted / 80 + 1)
  } cases[] = {
      {0, 0}, {1, 1}, {128, 1}, {1000, 8}, {12800, 50}, {30720, 60}, {1'000'000, 79},
  };
  for (const auto &c : cases) {
    ASSERT_TRUE(tree.WriteFile("medium/file", QByteArray(c.size, 'x')));
    installer::ui::CCopyDlg copy;
    EXPECT_EQ(copy.windowTitle(), "Copying Please Wait...");
    const installer::CopyResult result =
        copy.Copy("file", tree.Path("medium/file"), tree.Path("c/file"));
    EXPECT_TRUE(result.ok) << c.size;
    EXPECT_EQ(copy.windowTitle(), "Copying File: file");
    EXPECT_EQ(copy.ProgressText(), QString(c.marks, installer::kProgressMark)) << c.size;
    EXPECT_EQ(tree.ReadFile("c/file"), QByteArray(c.size, 'x'));
    EXPECT_FALSE(copy.isVisible());
  }
  // A failed copy names the side at fault: the source when it is missing, the target when its
  // directory does not exist. The second call can reuse medium/file because the last case above
  // left it there.
  installer::ui::CCopyDlg copy;
  EXPECT_EQ(copy.Copy("none", tree.Path("medium/none"), tree.Path("c/none")).file,
            tree.Path("medium/none"));
  EXPECT_EQ(copy.Copy("file", tree.Path("medium/file"), tree.Path("nodir/file")).file,
            tree.Path("nodir/file"));
}

TEST_F(InstallStepsTest, ACopyReplacesALinkAndNeverWritesItsTarget) {
  const testsupport::LinkedPath linked(tree, QStringLiteral("c/QRBWIN/qrb.hlp"));
  ASSERT_TRUE(linked.IsPlaced());
  ASSERT_TRUE(tree.WriteFile("medium/file", QByteArray(1000, 'x')));
  installer::ui::CCopyDlg copy;
  EXPECT_TRUE(copy.Copy("file", tree.Path("medium/file"), linked.Path()).ok);
  EXPECT_TRUE(linked.TargetUntouched());
  EXPECT_TRUE(linked.ReplacedByFile());
  EXPECT_EQ(tree.ReadFile("c/QRBWIN/qrb.hlp"), QByteArray(1000, 'x'));
}

TEST_F(InstallStepsTest, ShipperDialogWarnsOfEmptyBoxesBothWays) {
  const installer::ShipperValues opening{"123456", "PAT", "555", "", "1 MAIN", "X", "IL", "1"};
  {
    installer::ui::CInstallShipperDlg dialog(opening);
    EXPECT_EQ(dialog.windowTitle(), "ENTER SHIPPER INFORMATION");
    // Answers are taken in the order queued, so they must be in place before the dialog runs: the
    // first OK click meets Cancel, the second meets Ok.
    boxes.Queue(platform::Answer::Cancel);
    boxes.Queue(platform::Answer::Ok);
    const int result = RunDialog(dialog, [&](QDialog *shown) {
      Type(shown, 183, "acme"); // Company filled: the warning no longer applies ...
      Type(shown, 170, "");     // ... but Telephone emptied
      Click(shown, 1);
      EXPECT_TRUE(shown->isVisible()); // Cancel on the warning returns to the dialog
      Click(shown, 1);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    ASSERT_EQ(boxes.Shown().size(), 2);
    EXPECT_EQ(boxes.Shown()[0].caption, "WARNING");
    EXPECT_EQ(boxes.Shown()[0].buttons, platform::Buttons::OkCancel);
    // The emptied Telephone is stored as empty once the warning is accepted, and the company typed
    // as acme is stored in capitals.
    const installer::ShipperValues stored{"123456", "PAT", "", "ACME", "1 MAIN", "X", "IL", "1"};
    EXPECT_EQ(dialog.Values(), stored);
  }
  boxes.Clear();
  {
    installer::ui::CInstallShipperDlg dialog(opening);
    RunDialog(dialog, [&](QDialog *shown) {
      Type(shown, 169, "someone else");
      Click(shown, 2);
    });
    EXPECT_EQ(dialog.Values(), opening); // Cancel stores what was shown at opening
    // The opening values have an empty company, yet leaving by Cancel asks nothing: the warning
    // belongs to OK alone.
    EXPECT_TRUE(boxes.Shown().isEmpty());
  }
  {
    const installer::ShipperValues full{"123456", "PAT", "555", "ACME", "1 MAIN", "X", "IL", "1"};
    installer::ui::CInstallShipperDlg dialog(full);
    RunDialog(dialog, [&](QDialog *shown) {
      Type(shown, 173, "illinois"); // two letters at most
      Click(shown, 1);
    });
    EXPECT_EQ(dialog.Values()[6], "IL");
    EXPECT_TRUE(boxes.Shown().isEmpty()); // all filled: no warning
  }
}

TEST_F(InstallStepsTest, ASecondCopyIsRefused) {
  const QString lockPath = tree.Path("install.lock");
  {
    // The first lock is held by this same process, so the refusal must work between two holders
    // inside one process too, not just between two programs.
    installer::InstanceLock first(lockPath);
    ASSERT_TRUE(first.Acquire());
    installer::ui::CInstallApp second(tree.Path("medium"), lockPath);
    EXPECT_EQ(second.Run(), 1);
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_EQ(boxes.Shown()[0].text, "You may not run two copies of Velantra install for windows");
    EXPECT_EQ(boxes.Shown()[0].caption, "INSTALL Windows Application");
    // The refused program ends with 1 and leaves no window on the screen, neither the backdrop nor
    // the dialog.
    for (QWidget *window : QApplication::topLevelWidgets())
      EXPECT_FALSE(window->isVisible()) << window->objectName().toStdString();
  }
  // A copy that has ended, however it ended, leaves nothing that refuses the next one.
  installer::InstanceLock next(lockPath);
  EXPECT_TRUE(next.Acquire());
}

TEST_F(InstallStepsTest, TheProgramRunsTheDialogOverItsBackdrop) {
  bool sawBackdrop = false;
  testsupport::ModalDriver driver;
  // Run returns only after the dialog has closed, so the look at the backdrop has to be scheduled
  // beforehand. If the dialog never came, sawBackdrop would stay false and fail the test.
  driver.Then("d104", [&](QDialog *dialog) {
    QWidget *backdrop = dialog->parentWidget();
    sawBackdrop = backdrop != nullptr && backdrop->isVisible() &&
                  backdrop->objectName() == "installBackdrop" &&
                  backdrop->geometry() == QRect(0, 0, 640, 480);
    Click(dialog, 2);
  });
  installer::ui::CInstallApp program(tree.Path("medium"), tree.Path("install.lock"));
  EXPECT_EQ(program.Run(), 0);
  EXPECT_TRUE(sawBackdrop);
}

TEST(Backdrop, SixtyFourBlueBandsThenBlackWithTheBitmapsOred) {
  QImage bands(640, 480, QImage::Format_RGB32);
  {
    QPainter painter(&bands);
    installer::PaintBands(painter, bands.rect());
  }
  // 480 / 64 = 7 pixels a band; the 32 rows below band 63 are black.
  for (int band : {0, 1, 32, 63})
    for (int y : {band * 7, band * 7 + 6})
      EXPECT_EQ(bands.pixelColor(300, y), QColor(0, 0, 255 - 4 * band)) << band << " " << y;
  EXPECT_EQ(bands.pixelColor(300, 448), QColor(Qt::black));
  EXPECT_EQ(bands.pixelColor(639, 479), QColor(Qt::black));

  // The bare bands serve as the reference: any sampled pixel that differs in the finished backdrop
  // must come from a bitmap. Every second pixel in both directions is enough and keeps the loop to
  // 76800 samples.
  const QImage backdrop = installer::RenderBackdrop(QSize(640, 480));
  int changed = 0, changedBottomRight = 0;
  for (int y = 0; y < 480; y += 2)
    for (int x = 0; x < 640; x += 2) {
      const QRgb under = bands.pixel(x, y), over = backdrop.pixel(x, y);
      ASSERT_EQ(over | under, over) << x << "," << y; // an OR only adds bits
      if (over != under) {
        ++changed;
        // The comparison adds 0 or 1. It counts the changes in the last 160 by 120 pixels, of
        // which 80 by 60 are sampled.
        changedBottomRight += x >= 480 && y >= 360;
      }
    }
  EXPECT_GT(changed, 1000);           // bitmap 115 shows
  EXPECT_GT(changedBottomRight, 300); // bitmap 116 sits in the corner
}

// Where a typed directory lies: below the drive's root with a leading backslash, else below
// the drive's current directory (the process's, when it lies inside the drive).
TEST_F(InstallStepsTest, DestinationFollowsTheDriveAndItsCurrentDirectory) {
  ASSERT_TRUE(tree.MakeDir("c/Work/Existing"));
  // This makes Work the current directory of drive C, while D has none of its own and falls back
  // to its root.
  ASSERT_TRUE(QDir::setCurrent(tree.Path("c/Work")));
  // The third case starts in Work/Existing; the four steps up lead to Work, to the root, and then
  // twice nowhere, so TOP lands directly below drive C. Q is not among the mapped drives and gives
  // an empty path.
  const struct {
    QChar drive;
    const char *typed;
    QString path;
  } cases[] = {
      {'C', "\\QRBWIN", tree.Path("c/QRBWIN")},
      {'c', "QRBWIN", tree.Path("c/Work/QRBWIN")},
      {'C', "EXISTING\\..\\..\\..\\..\\TOP", tree.Path("c/TOP")}, // never above the root
      {'C', "\\WORK\\EXISTING", tree.Path("c/Work/Existing")},    // any case matches
      {'D', "REL", tree.Path("d/REL")}, // the current directory is not on D
      {'D', "\\", tree.Path("d")},
      {'Q', "\\X", QString()},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(installer::DestinationPath(c.drive, c.typed), c.path) << c.typed;
    // DestinationPath only works the path out. Creating the directories is left to
    // MakeDestinationPath below.
    EXPECT_FALSE(QFileInfo::exists(tree.Path("c/QRBWIN")));
  }
  EXPECT_EQ(installer::MakeDestinationPath('C', "a\\b", "DAT/N1/TMP"),
            tree.Path("c/Work/a/b/DAT/N1/TMP"));
  EXPECT_TRUE(QFileInfo(tree.Path("c/Work/a/b/DAT/N1/TMP")).isDir());
  ASSERT_TRUE(tree.WriteFile("c/blocked", "a file"));
  EXPECT_TRUE(installer::MakeDestinationPath('C', "\\blocked\\x").isEmpty());
}

// Lines 1 and 2 lose their prefix when read and get the prefix box's when written.
TEST_F(InstallStepsTest, DialingPrefixRuleForLinesOneAndTwo) {
  const struct {
    const char *line1, *line2;
    const char *prefixRead, *bare1, *bare2;
    const char *prefixTyped, *written1, *written2;
  } cases[] = {
      {"9,18005550001", "9,18005550002", "9", "18005550001", "18005550002", "9", "9,18005550001",
       "9,18005550002"},
      {"18005550001", "18005550002", "", "18005550001", "18005550002", "", "18005550001",
       "18005550002"}, // no comma: no prefix
      {"8,18005550001", "18005550002", "", "18005550001", "18005550002", "9,", "9,18005550001",
       "9,18005550002"}, // a prefix with its own comma gets none added
      {"1,2,3", "7,,4", "7", "2,3", ",4", "", "2,3", ",4"},
  };
  for (const auto &c : cases) {
    profile::UserProfile record(profile::UserProfile::NoLoad{});
    record.SetUserId("NPREFIX");
    MakeInstallation("NPREFIX", record,
                     QByteArray(c.line1) + "\r\n" + c.line2 +
                         "\r\nS\r\nH\r\n0\r\nAT\r\n2400\r\n1\r\n");
    installer::InstallSession session(tree.Path("medium"));
    // ReadExisting must come first: it puts the bare numbers into the session's settings, from
    // which SaveUserFiles writes them back with the typed prefix.
    const installer::ExistingInstallation existing =
        session.ReadExisting("C", "\\QRBWIN", "NPREFIX");
    ASSERT_TRUE(existing.found);
    EXPECT_EQ(existing.prefix, c.prefixRead) << c.line2;
    EXPECT_EQ(session.Settings().PrimaryPhone(), c.bare1) << c.line1;
    EXPECT_EQ(session.Settings().SecondaryPhone(), c.bare2) << c.line2;

    installer::Entries entries{"NPREFIX", "123456", "C", "\\QRBWIN", c.prefixTyped, 0, 1};
    ASSERT_FALSE(session.Check(entries).has_value());
    ASSERT_TRUE(session.MakeDirectories(entries));
    ASSERT_FALSE(session.SaveUserFiles(entries).has_value());
    // Splitting at the line feed leaves the carriage return on each line, hence the "\r" in the
    // expected values.
    const QList<QByteArray> lines = tree.ReadFile("c/QRBWIN/DAT/NPREFIX/log.fil").split('\n');
    EXPECT_EQ(lines.value(0), QByteArray(c.written1) + "\r") << c.prefixTyped;
    EXPECT_EQ(lines.value(1), QByteArray(c.written2) + "\r") << c.prefixTyped;
  }
}

// The longest prefix that fits: prefix, comma and the 11-digit numbers in 24 characters.
TEST_F(InstallStepsTest, APrefixThatWouldNotFitItsLineIsRefused) {
  // Nothing is read from an installation here, so the prefix is measured against the numbers a new
  // session starts with.
  installer::InstallSession session(tree.Path("medium"));
  installer::Entries entries{"NPREFIX", "123456", "C", "\\QRBWIN", "123456789012", 0, 1};
  EXPECT_FALSE(session.Check(entries).has_value());
  // 13 characters, a comma and 11 digits make 25, one too many. The same 12 digits with a comma of
  // their own need none added and pass below.
  entries.prefix = "1234567890123";
  const auto refusal = session.Check(entries);
  ASSERT_TRUE(refusal.has_value());
  EXPECT_EQ(refusal->focus, installer::kCtlPrefix);
  entries.prefix = "123456789012,"; // its own comma: still 24
  EXPECT_FALSE(session.Check(entries).has_value());
}

// A log.fil with empty lines still gets the port, speed and prefix chosen; its empty lines
// take the installer's own, and what it held stays.
TEST_F(InstallStepsTest, AnEmptyLineIsFilledAndTheChosenSettingsAreWritten) {
  const struct {
    const char *name;
    QByteArray stored;
    QByteArray written;
  } cases[] = {
      {"five lines missing", "1\r\n2\r\nS\r\n",
       "9,1\r\n9,2\r\nS\r\nZORERI\r\n3\r\nATE0V1L0Y1&D2&C1\r\n9600\r\n1\r\n"},
      {"one empty line in the middle", "1\r\n2\r\nP\r\n\r\n0\r\nATZ\r\n1200\r\n4\r\n",
       "9,1\r\n9,2\r\nP\r\nZORERI\r\n3\r\nATZ\r\n9600\r\n4\r\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    profile::UserProfile record(profile::UserProfile::NoLoad{});
    record.SetUserId("NSHORT1");
    MakeInstallation("NSHORT1", record, c.stored);
    installer::InstallSession session(tree.Path("medium"));
    ASSERT_TRUE(session.ReadExisting("C", "\\QRBWIN", "NSHORT1").found);
    installer::Entries entries{"NSHORT1", "123456", "C", "\\QRBWIN", "9", 3, 2};
    ASSERT_TRUE(session.MakeDirectories(entries));
    EXPECT_FALSE(session.SaveUserFiles(entries).has_value());
    EXPECT_EQ(tree.ReadFile("c/QRBWIN/DAT/NSHORT1/log.fil"), c.written);
    EXPECT_EQ(Stored("c/QRBWIN/DAT/NSHORT1/sys.dat").ShipperNumber(), "123456");
  }
}

TEST_F(InstallStepsTest, WithoutLogFilTheInstallersLinesStay) {
  profile::UserProfile record(profile::UserProfile::NoLoad{});
  record.SetUserId("NNOLOG1");
  record.SetShipperNumber("654321");
  // A null array, unlike an empty one, makes the fixture write no log.fil at all.
  MakeInstallation("NNOLOG1", record, QByteArray());
  installer::InstallSession session(tree.Path("medium"));
  const installer::ExistingInstallation existing = session.ReadExisting("C", "\\QRBWIN", "NNOLOG1");
  EXPECT_TRUE(existing.found);
  EXPECT_EQ(existing.shipperNumber, "654321");
  EXPECT_FALSE(existing.portIndex.has_value());
  EXPECT_FALSE(existing.speedIndex.has_value());
  // The last two values are the chosen port and speed. With no log.fil to read them from, they
  // alone decide the lines "2" and "14400" in the file written below.
  installer::Entries entries{"NNOLOG1", "654321", "C", "\\QRBWIN", "", 2, 3};
  ASSERT_TRUE(session.MakeDirectories(entries));
  EXPECT_FALSE(session.SaveUserFiles(entries).has_value());
  EXPECT_EQ(tree.ReadFile("c/QRBWIN/DAT/NNOLOG1/log.fil"),
            QByteArray(QRB_DEFAULT_PRIMARY_NUMBER
                       "\r\n" QRB_INSTALLER_SECONDARY_NUMBER
                       "\r\nS\r\nZORERI\r\n2\r\nATE0V1L0Y1&D2&C1\r\n14400\r\n1\r\n"));
}

} // namespace
