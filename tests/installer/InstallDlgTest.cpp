/*
 * Tests take the installation dialog from typed values to the files on disk, in a directory tree
 * where c and d stand for the drives. Enter starts the checks; if they pass, a second, modal
 * dialog shows the shipper information, and then the program, tables, user record, settings and
 * menu entry are written. The modal dialog holds up the code that opens it, so the driver must be
 * given its answer before Enter is pressed. Free space, message texts and wait cursor turns sit in
 * the fixture and carry over from one pass of a loop to the next unless the test resets them.
 */
#include "qrb/BuildSettings.h"
#include "tests/installer/InstallerFixture.h"
#include "tests/support/QtPrint.h"

namespace {

using installer::kCtlDirectory;
using installer::kCtlDrive;
using installer::kCtlPort;
using installer::kCtlPrefix;
using installer::kCtlShipper;
using installer::kCtlSpeed;
using installer::kCtlUserId;

using InstallDlgTest = InstallerFixture;

// Answers the shipper dialog with OK on whatever it shows.
void AcceptShipperDialog(testsupport::ModalDriver &driver,
                         installer::ShipperValues *shown = nullptr) {
  // The boxes are read before the click on OK, while the dialog still exists. The pointer is
  // captured, not the values, so the caller's ShipperValues must live until the dialog has been
  // answered.
  driver.Then("d110", [shown](QDialog *dialog) {
    if (shown != nullptr)
      for (std::size_t i = 0; i < installer::ui::kShipperBoxes.size(); ++i)
        (*shown)[i] = platform::ui::ControlText(dialog, installer::ui::kShipperBoxes[i].id);
    Click(dialog, 1);
  });
}

TEST_F(InstallDlgTest, OpensWithItsDefaultsAndLimits) {
  auto dialog = OpenDialog();
  EXPECT_EQ(dialog->windowTitle(), "Velantra Installation - Enter The Following Information");
  EXPECT_EQ(BoxText(dialog.get(), kCtlDrive), "C");
  EXPECT_EQ(BoxText(dialog.get(), kCtlDirectory), "\\QRBWIN");
  EXPECT_EQ(BoxText(dialog.get(), kCtlPort), "COM 1");
  EXPECT_EQ(BoxText(dialog.get(), kCtlSpeed), "2400");
  auto *speed = platform::ui::ControlAs<QComboBox>(dialog.get(), kCtlSpeed);
  ASSERT_NE(speed, nullptr);
  QStringList speeds;
  for (int i = 0; i < speed->count(); ++i)
    speeds << speed->itemText(i);
  EXPECT_EQ(speeds, QStringList({"1200", "2400", "9600", "14400"}));
  EXPECT_EQ(platform::ui::ControlAs<QComboBox>(dialog.get(), kCtlPort)->count(), 4);
  EXPECT_TRUE(FocusIn(dialog.get(), kCtlUserId));

  Keys(dialog.get(), kCtlUserId, "n1234567890"); // 7 at most, upper case
  EXPECT_EQ(BoxText(dialog.get(), kCtlUserId), "N123456");
  // Thirteen characters are typed and the first ten stay, in upper case.
  Keys(dialog.get(), kCtlShipper, "ab12345678xyz");
  EXPECT_EQ(BoxText(dialog.get(), kCtlShipper), "AB12345678");
  Keys(dialog.get(), kCtlPrefix, "9w");
  EXPECT_EQ(BoxText(dialog.get(), kCtlPrefix), "9W");
}

// Each check of OK: its message, its caption and the box that gets the focus; nothing is
// written while any of them refuses.
TEST_F(InstallDlgTest, EveryCheckOfOkShowsItsMessageAndFocusesItsBox) {
  const QString velantra = "VELANTRA";
  // A row spoils one value and leaves the others good, so its message can come from one check
  // alone. The ID "N..\..\" has 7 characters and begins with N, so it passes both simple rules; it
  // must still be refused, because the ID becomes a directory name below DAT. The 999,999 bytes
  // are one short of the million that the next test accepts.
  const struct {
    const char *name;
    const char *userId, *shipper, *drive, *directory, *prefix;
    quint64 free;
    QString text, caption;
    int focus; // 0: the focus stays in the prefix box, where Enter was pressed
  } cases[] = {
      {"short ID", "N12345", "123456", "C", "\\QRBWIN", "", 50'000'000,
       " The User ID Must Be  At Least 7 Characters", velantra, kCtlUserId},
      {"ID not beginning with N", "X123456", "123456", "C", "\\QRBWIN", "", 50'000'000,
       " A USERID must begin with the letter 'N' and contain at least 7 characters.", velantra,
       kCtlUserId},
      {"ID naming a path outside DAT", "N..\\..\\", "123456", "C", "\\QRBWIN", "", 50'000'000,
       " A USERID must begin with the letter 'N' and contain at least 7 characters.", velantra,
       kCtlUserId},
      {"short shipper number", "N123456", "12345", "C", "\\QRBWIN", "", 50'000'000,
       "A Shipper Number Must Be  At Least 6 Characters", velantra, kCtlShipper},
      {"no drive", "N123456", "123456", "", "\\QRBWIN", "", 50'000'000,
       "The Destination Drive Is Required", velantra, kCtlDrive},
      {"diskette A, even mapped", "N123456", "123456", "A", "\\QRBWIN", "", 50'000'000,
       "VELANTRA CANNOT BE INSTALLED ON A DISKETTE", velantra, kCtlDrive},
      {"diskette B", "N123456", "123456", "B", "\\QRBWIN", "", 50'000'000,
       "VELANTRA CANNOT BE INSTALLED ON A DISKETTE", velantra, kCtlDrive},
      {"no directory", "N123456", "123456", "C", "", "", 50'000'000,
       "The Destination Directory Is Required", velantra, kCtlDirectory},
      {"prefix too long for the numbers", "N123456", "123456", "C", "\\QRBWIN", "1234567890123",
       50'000'000, "The Dialing Prefix And Phone Number Can Not Exceed 24 Characters", velantra,
       kCtlPrefix},
      {"unknown drive", "N123456", "123456", "Q", "\\QRBWIN", "", 50'000'000,
       "Destination Drive Does Not Exist", velantra, kCtlDrive},
      {"999,999 bytes free", "N123456", "123456", "C", "\\QRBWIN", "", 999'999,
       "1Mb of Disk Space is Required To Install Velantra\r\nCURRENT SPACE ON DRIVE \"C\" is "
       "999999",
       "INSTALL ABORTED", 0},
      {"nothing free on drive D", "N123456", "123456", "D", "\\QRBWIN", "", 0,
       "1Mb of Disk Space is Required To Install Velantra\r\nCURRENT SPACE ON DRIVE \"D\" is 0",
       "INSTALL ABORTED", 0},
  };
  for (const auto &c : cases) {
    freeBytes = c.free;
    boxes.Clear();
    auto dialog = OpenDialog();
    Keys(dialog.get(), kCtlUserId, c.userId);
    Keys(dialog.get(), kCtlShipper, c.shipper);
    Keys(dialog.get(), kCtlDrive, c.drive);
    Keys(dialog.get(), kCtlDirectory, c.directory);
    Keys(dialog.get(), kCtlPrefix, c.prefix);
    // Enter is pressed from the prefix box in each pass, so a focus found elsewhere was moved
    // there by the failed check. The two disk space rows name no box and must leave it where it
    // was.
    platform::ui::FocusControl(dialog.get(), kCtlPrefix);
    PressEnter(dialog.get(), kCtlPrefix);
    ASSERT_EQ(boxes.Shown().size(), 1) << c.name << ": " << boxes.Texts().join(" | ").toStdString();
    EXPECT_EQ(boxes.Shown()[0].text, c.text) << c.name;
    EXPECT_EQ(boxes.Shown()[0].caption, c.caption) << c.name;
    EXPECT_TRUE(FocusIn(dialog.get(), c.focus != 0 ? c.focus : kCtlPrefix)) << c.name;
    EXPECT_TRUE(dialog->isVisible()) << c.name << ": the dialog stays open";
    EXPECT_FALSE(QFileInfo::exists(tree.Path("c/QRBWIN"))) << c.name;
    // With no directory given, DAT would land directly below the drive, so that place is checked
    // as well as the usual one.
    EXPECT_FALSE(QFileInfo::exists(tree.Path("c/DAT"))) << c.name;
  }
  // Free space must be asked for the directory that stands for drive C, not for the test's own
  // working directory. On an empty list value(0) gives a default value, so a query that was not
  // made fails the comparison instead of crashing.
  EXPECT_EQ(queriedPaths.value(0), tree.Path("c")); // the drive's own directory
}

// The count is 64 bits wide: 4,295,467,296 bytes are not taken for 500,000.
TEST_F(InstallDlgTest, AMillionBytesFreeIsEnough) {
  // The IDs differ because both passes install into the same tree: with one ID the second pass
  // would find the first one's TMP directory and prove nothing.
  const struct {
    quint64 free;
    const char *userId;
  } cases[] = {{1'000'000, "NMILLON"}, {4'295'467'296, "NBEYOND"}};
  for (const auto &c : cases) {
    freeBytes = c.free;
    boxes.Clear();
    testsupport::ModalDriver driver;
    // The answer is lined up before Enter, since PressEnter does not come back until the modal
    // dialog has been closed.
    AcceptShipperDialog(driver);
    auto dialog = OpenDialog();
    Keys(dialog.get(), kCtlUserId, c.userId);
    // The seventh character of the ID has already moved the focus to the shipper box, so these
    // keys go to whichever box has it.
    QTest::keyClicks(dialog->focusWidget(), "123456");
    PressEnter(dialog.get(), kCtlShipper);
    // The shipper dialog is accepted with its boxes unfilled, so the warning comes first and the
    // success message second.
    EXPECT_EQ(boxes.Texts().value(0),
              "Not All Shipper Information Has Been Entered,\r\n  -Select OK "
              "to Complete The Installation Without the\r\n Shipper "
              "Information,\r\n  -Select CANCEL to Return to the Shipper "
              "Information\r\n Screen.");
    EXPECT_EQ(boxes.Texts().value(1), "The Velantra Installation Has Completed Successfully");
    EXPECT_TRUE(QFileInfo(tree.Path(QStringLiteral("c/QRBWIN/DAT/%1/TMP").arg(c.userId))).isDir());
  }
}

// The typing rules: 7 characters of an ID read its installation and move on; 10 of a shipper
// number move on; a drive keeps one letter and moves on.
TEST_F(InstallDlgTest, TypingReadsAnExistingInstallationAndMovesOn) {
  profile::UserProfile record(profile::UserProfile::NoLoad{});
  record.SetUserId("NOLD001");
  record.SetShipperNumber("A1B2C3");
  // In the settings text the port counts from 0, so the 2 stands for COM 3. The two phone lines
  // carry different prefixes, 8 and 9, to show which of them fills the prefix box; both are
  // stripped from the phone numbers.
  MakeInstallation("NOLD001", record,
                   "8,18005550001\r\n9,18005550002\r\nP\r\nHOSTX\r\n2\r\nATZ\r\n9600\r\n4\r\n");
  auto dialog = OpenDialog();
  // Six characters must neither read anything nor move the focus; the wait cursor count shows that
  // the one read comes with the seventh. The lower case typed here still finds NOLD001.
  QTest::keyClicks(dialog->focusWidget(), "nold00");
  EXPECT_TRUE(FocusIn(dialog.get(), kCtlUserId));
  EXPECT_EQ(waitCursorTurns, 0);
  QTest::keyClicks(dialog->focusWidget(), "1");
  EXPECT_EQ(waitCursorTurns, 1);
  EXPECT_TRUE(FocusIn(dialog.get(), kCtlShipper));
  EXPECT_EQ(BoxText(dialog.get(), kCtlShipper), "A1B2C3");
  EXPECT_EQ(BoxText(dialog.get(), kCtlPort), "COM 3");
  EXPECT_EQ(BoxText(dialog.get(), kCtlSpeed), "9600");
  EXPECT_EQ(BoxText(dialog.get(), kCtlPrefix), "9"); // from line 2
  EXPECT_EQ(dialog->Session().Settings().PrimaryPhone(), "18005550001");
  EXPECT_EQ(dialog->Session().Settings().SecondaryPhone(), "18005550002");

  // The shipper box's text is selected on arrival, so typing replaces it.
  QTest::keyClicks(dialog->focusWidget(), "1234567890");
  EXPECT_EQ(BoxText(dialog.get(), kCtlShipper), "1234567890");
  EXPECT_TRUE(FocusIn(dialog.get(), kCtlDrive));
  QTest::keyClicks(dialog->focusWidget(), "d");
  EXPECT_EQ(BoxText(dialog.get(), kCtlDrive), "D");
  EXPECT_TRUE(FocusIn(dialog.get(), kCtlDirectory));
  platform::ui::FocusControl(dialog.get(), kCtlDrive);
  // End drops any selection and puts the cursor behind the D, so the x arrives as a second letter.
  // It is not taken, yet the focus moves on just as it does after a first letter.
  QTest::keyClick(dialog->focusWidget(), Qt::Key_End);
  QTest::keyClicks(dialog->focusWidget(), "x");
  EXPECT_EQ(BoxText(dialog.get(), kCtlDrive), "D"); // the first letter only
  EXPECT_TRUE(FocusIn(dialog.get(), kCtlDirectory));

  // A new ID of 7 reads nothing, but still moves on; Tab moves as usual.
  platform::ui::FocusControl(dialog.get(), kCtlUserId);
  // The shipper number typed earlier must survive, which shows that an ID without an installation
  // leaves the other boxes alone.
  QTest::keyClicks(dialog->focusWidget(), "NNEW001");
  EXPECT_TRUE(FocusIn(dialog.get(), kCtlShipper));
  EXPECT_EQ(BoxText(dialog.get(), kCtlShipper), "1234567890");
  QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
  EXPECT_TRUE(FocusIn(dialog.get(), kCtlDrive));
}

TEST_F(InstallDlgTest, ReinstallationKeepsTheUsersSettings) {
  profile::UserProfile record(profile::UserProfile::NoLoad{});
  // A new installation stores 0 here, as the next test shows, so a 1 in the stored record must
  // have come from the old one.
  record.SetInUse(1);
  record.SetUserId("NOLD001");
  record.SetShipperNumber("A1B2C3");
  const installer::ShipperValues info{"A1B2C3",    "PAT SMITH",   "5551234567", "ACME PARTS",
                                      "1 MAIN ST", "SPRINGFIELD", "IL",         "62701"};
  // Entry 0 is the shipper number, which SetShipperNumber has already stored, so the loop starts
  // at 1.
  for (std::size_t i = 1; i < info.size(); ++i)
    record.SetText(installer::kShipperFields[i], info[i]);
  // The first phone line has no prefix and the second has "9,". The prefix is read from the second
  // line and goes back onto both, so the first line changes in the file checked below while the
  // other lines stay as they were.
  MakeInstallation("NOLD001", record,
                   "18005550001\r\n9,18005550002\r\nP\r\nHOSTX\r\n3\r\nATZ\r\n14400\r\n4\r\n");
  // Old contents are put in place so that the checks at the end can tell a replaced file from one
  // that was skipped.
  ASSERT_TRUE(tree.WriteFile("c/QRBWIN/qrb", "old program"));
  ASSERT_TRUE(tree.WriteFile("c/QRBWIN/qrb.hlp", "old help"));

  // This is declared before the driver and the dialog, because the driver's action writes into it
  // while the installation runs.
  installer::ShipperValues shown;
  testsupport::ModalDriver driver;
  AcceptShipperDialog(driver, &shown);
  auto dialog = OpenDialog();
  QTest::keyClicks(dialog->focusWidget(), "NOLD001");
  PressEnter(dialog.get(), kCtlShipper);
  EXPECT_EQ(shown, info);
  // A single message means that the warning about missing shipper information did not appear: the
  // old record filled the boxes.
  EXPECT_EQ(boxes.Texts(), QStringList({"The Velantra Installation Has Completed Successfully"}));

  const profile::UserProfile stored = Stored("c/QRBWIN/DAT/NOLD001/sys.dat");
  EXPECT_EQ(stored.InUse(), 1);
  EXPECT_EQ(stored.Text(profile::ProfileField::FormatTag), "QRB1");
  EXPECT_EQ(stored.Text(profile::ProfileField::ProductTag), "QRBVELA");
  EXPECT_EQ(stored.Text(profile::ProfileField::UserIdCopy), "NOLD001");
  for (std::size_t i = 0; i < info.size(); ++i)
    EXPECT_EQ(stored.Text(installer::kShipperFields[i]), info[i]) << i;
  EXPECT_EQ(tree.ReadFile("c/QRBWIN/DAT/NOLD001/log.fil"),
            "9,18005550001\r\n9,18005550002\r\nP\r\nHOSTX\r\n3\r\nATZ\r\n14400\r\n4\r\n");
  EXPECT_EQ(tree.ReadFile("c/QRBWIN/qrb"), tree.ReadFile("medium/qrb"));
  EXPECT_EQ(tree.ReadFile("c/QRBWIN/qrb.hlp"), "help topics");
  EXPECT_FALSE(QFileInfo::exists(tree.Path("c/QRBWIN/qrb.bin")));
}

TEST_F(InstallDlgTest, ANewInstallationWritesEveryFileAndTheMenuEntry) {
  testsupport::ModalDriver driver;
  driver.Then("d110", [](QDialog *dialog) {
    // Entry 0 stays empty and is skipped by the loop, because the shipper number is typed in the
    // first dialog. The rest is typed in lower case; the city is checked further down as
    // SPRINGFIELD.
    const char *typed[] = {"",          "pat smith",   "5551234567", "acme",
                           "1 main st", "springfield", "il",         "62701"};
    for (std::size_t i = 1; i < installer::ui::kShipperBoxes.size(); ++i)
      Type(dialog, installer::ui::kShipperBoxes[i].id, typed[i]);
    Click(dialog, 1);
  });
  auto dialog = OpenDialog();
  Keys(dialog.get(), kCtlUserId, "NFIRST1");
  Keys(dialog.get(), kCtlShipper, "99887766");
  Keys(dialog.get(), kCtlDrive, "D");
  // The leading backslash makes the path start at the drive's root. The lower case and the
  // trailing backslash must both disappear: the files are expected in d/APPS/VELANTRA.
  Keys(dialog.get(), kCtlDirectory, "\\apps\\velantra\\");
  // Tab into the lists and choose with the arrow keys.
  QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
  ASSERT_TRUE(FocusIn(dialog.get(), kCtlPort));
  for (int i = 0; i < 5; ++i) // past the end stays at COM 4
    QTest::keyClick(dialog->focusWidget(), Qt::Key_Down);
  QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
  ASSERT_TRUE(FocusIn(dialog.get(), kCtlSpeed));
  // The list opens at 2400, so one step down gives 9600.
  QTest::keyClick(dialog->focusWidget(), Qt::Key_Down);
  EXPECT_EQ(BoxText(dialog.get(), kCtlPort), "COM 4");
  EXPECT_EQ(BoxText(dialog.get(), kCtlSpeed), "9600");
  QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
  ASSERT_TRUE(FocusIn(dialog.get(), kCtlPrefix));
  // The prefix is typed with its comma here, while the reinstallation above has a bare 9 in the
  // box. The file holds "9," in both cases, so the comma is added when it is missing and not
  // doubled when it is there.
  QTest::keyClicks(dialog->focusWidget(), "9,");
  PressEnter(dialog.get(), kCtlPrefix);
  // This stops the test on any other message, since the file checks that follow would only repeat
  // the same failure.
  ASSERT_EQ(boxes.Texts(), QStringList({"The Velantra Installation Has Completed Successfully"}));
  EXPECT_EQ(dialog->result(), QDialog::Accepted);

  const QString home = tree.Path("d/APPS/VELANTRA");
  EXPECT_TRUE(QFileInfo(home + "/DAT/NFIRST1/TMP").isDir());
  EXPECT_TRUE(QFileInfo(home + "/qrb").isExecutable());
  EXPECT_EQ(tree.ReadFile("d/APPS/VELANTRA/DAT/SERVCODE.TBL"), "service codes\r\n");
  EXPECT_EQ(tree.ReadFile("d/APPS/VELANTRA/DAT/TIPSDR.TBL"), "tips\r\n");
  const profile::UserProfile stored = Stored("d/APPS/VELANTRA/DAT/NFIRST1/sys.dat");
  EXPECT_EQ(stored.InUse(), 0);
  EXPECT_EQ(stored.UserId(), "NFIRST1");
  EXPECT_EQ(stored.ShipperNumber(), "99887766");
  EXPECT_EQ(stored.Text(profile::ProfileField::City), "SPRINGFIELD");
  // Both phone lines get the prefix. The choices made with the arrow keys come back as 3 for COM
  // 4, counted from 0, and as 9600.
  EXPECT_EQ(tree.ReadFile("d/APPS/VELANTRA/DAT/NFIRST1/log.fil"),
            QByteArray("9," QRB_DEFAULT_PRIMARY_NUMBER "\r\n9," QRB_INSTALLER_SECONDARY_NUMBER
                       "\r\nS\r\nZORERI\r\n3\r\nATE0V1L0Y1&D2&C1\r\n9600\r\n1\r\n"));

  const QString item = tree.Path("data/applications/velantra-qrb-velantra-velantra.desktop");
  const QByteArray entry =
      tree.ReadFile("data/applications/velantra-qrb-velantra-velantra.desktop");
  EXPECT_TRUE(entry.contains("Name=Velantra\n"));
  EXPECT_TRUE(entry.contains(("Path=" + home + "\n").toUtf8()));
  // The program's path is quoted in Exec, so that a blank in the directory would not split the
  // command, while Path and Icon take the path as it is.
  EXPECT_TRUE(entry.contains(("Exec=\"" + home + "/qrb\"\n").toUtf8()));
  EXPECT_TRUE(entry.contains(("Icon=" + home + "/velantra.svg\n").toUtf8()));
  EXPECT_TRUE(QFileInfo(home + "/velantra.svg").size() > 0);
  EXPECT_TRUE(tree.ReadFile("data/desktop-directories/velantra-qrb-velantra.directory")
                  .contains("Name=QRB - Velantra\n"));
  // What follows needs an outside program, so the checks that need none come before it.
  QRB_REQUIRE_PEER("desktop-file-validate");
  QProcess validate;
  validate.start(testsupport::FindPeer("desktop-file-validate"), {item});
  ASSERT_TRUE(validate.waitForFinished(30000));
  // The output is read for the message only if the exit code is wrong. After a good exit it is
  // still there for the next check, which wants it empty.
  EXPECT_EQ(validate.exitCode(), 0) << validate.readAll().toStdString();
  EXPECT_TRUE(validate.readAll().isEmpty());
}

TEST_F(InstallDlgTest, ARelativeDirectoryIsMadeBelowTheDrivesCurrentDirectory) {
  ASSERT_TRUE(tree.MakeDir("c/work"));
  // This changes the directory of the whole test process, and the installer has to resolve a path
  // without a leading backslash against it: "qrbrel" becomes c/work/QRBREL, not c/QRBREL.
  ASSERT_TRUE(QDir::setCurrent(tree.Path("c/work")));
  testsupport::ModalDriver driver;
  AcceptShipperDialog(driver);
  boxes.Queue(platform::Answer::Ok); // the shipper warning
  auto dialog = OpenDialog();
  Keys(dialog.get(), kCtlUserId, "NREL001");
  Keys(dialog.get(), kCtlShipper, "123456");
  Keys(dialog.get(), kCtlDirectory, "qrbrel");
  PressEnter(dialog.get(), kCtlDirectory);
  EXPECT_EQ(boxes.Texts().value(1), "The Velantra Installation Has Completed Successfully");
  // The success message alone would not show where the files went, so the place itself is checked.
  EXPECT_TRUE(QFileInfo(tree.Path("c/work/QRBREL/DAT/NREL001/TMP")).isDir());
  EXPECT_EQ(QDir::currentPath(), tree.Path("c/work")); // the current directory is kept
}

TEST_F(InstallDlgTest, CancelEndsWithoutWritingAnything) {
  auto dialog = OpenDialog();
  Keys(dialog.get(), kCtlUserId, "NCANCEL");
  Keys(dialog.get(), kCtlShipper, "123456");
  Click(dialog.get(), 2);
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  // No message may appear: Cancel neither runs the checks of OK nor asks for confirmation.
  EXPECT_TRUE(boxes.Shown().isEmpty());
  // The seventh character of the ID has already looked for an installation by now, so this also
  // shows that looking creates no directories. The data directory would hold the menu entry.
  EXPECT_TRUE(QDir(tree.Path("c")).isEmpty());
  EXPECT_FALSE(QFileInfo::exists(tree.Path("data")));
}

} // namespace
