/*
 * Drives the settings dialogs the way a user does, by typing, clicking and pressing keys in
 * controls found by number, then checks the user files, the message boxes and the current user ID.
 * RunDialog takes a callback that acts on the dialog while it is shown; when the callback leaves
 * the dialog open, the result is Rejected. A ModalDriver must be set up beforehand for a further
 * dialog that opens from inside the first. Message boxes take their answers from a queue, and with
 * nothing queued the question is accepted.
 */
#include "AppFixture.h"
#include "profile/NetworkCredentials.h"
#include "profile/SessionLock.h"
#include "profile/ui/CCommSettingsDlg.h"
#include "profile/ui/CNetworkLogonDlg.h"
#include "profile/ui/CShipperInfoDlg.h"
#include "profile/ui/CSystemSettingsDlg.h"
#include "profile/ui/UserCreation.h"

#include <QAbstractItemView>
#include <QDir>

namespace {

using profile::ui::CCommSettingsDlg;
using profile::ui::CSystemSettingsDlg;

// Starts with two users on disk: NAAA111 with shipper number 111111 and its in-use flag set, and
// NBBB222 with 222222 and no flag. NAAA111 is current, so the dialog opens on it and NBBB222 is
// the second entry in its list.
class SystemSettingsTest : public AppFixture {
protected:
  void SetUp() override {
    AppFixture::SetUp();
    MakeUser("NAAA111", "111111", 1, "NAAA111");
    MakeUser("NBBB222", "222222");
    profile::SetCurrentUserId("NAAA111");
  }
  void TearDown() override {
    // The signed-in lock belongs to the whole program and not to the fixture, so a lock taken by
    // one test would still be held in the next if it were not released here.
    profile::SignedInLock().Release();
    AppFixture::TearDown();
  }
};

// Ways a user moves from the opening ID to another before pressing OK. Each makes the
// other ID current at once, as the list and leaving the box do.
enum class MoveTo { ListByKey, ListByMouse, TypedThenTab, TypedThenClick };

// Expects a dialog that opened on NAAA111 with NBBB222 next in the list. A failed ASSERT here
// returns from this helper alone; the calling callback goes on, with the failure recorded.
void ChooseSecondUser(QDialog *shown, MoveTo how) {
  auto *box = shown->findChild<QComboBox *>("c1520");
  QWidget *shipper = shown->findChild<QWidget *>("c1380");
  QApplication::setActiveWindow(shown);
  // Focus changes and key presses go astray in a window that is not active, and the ID box reacts
  // to losing the focus, so the window must be active first.
  ASSERT_TRUE(QTest::qWaitForWindowActive(shown));
  box->lineEdit()->setFocus(Qt::OtherFocusReason);
  switch (how) {
  case MoveTo::ListByKey:
    QTest::keyClick(box->lineEdit(), Qt::Key_Down);
    break;
  case MoveTo::ListByMouse: {
    box->showPopup();
    QAbstractItemView *list = box->view();
    // The popup is a window of its own. Its rows can be located and clicked reliably once it is on
    // the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    const QRect item = list->visualRect(list->model()->index(1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    break;
  }
  case MoveTo::TypedThenTab:
    Type(shown, 1520, "nbbb222");
    QTest::keyClick(box->lineEdit(), Qt::Key_Tab);
    break;
  case MoveTo::TypedThenClick:
    Type(shown, 1520, "nbbb222");
    // Clicking into the shipper number box takes the focus out of the ID box, which is what makes
    // the typed ID current.
    QTest::mouseClick(shipper, Qt::LeftButton);
    break;
  }
  // The switch has to be complete before OK is pressed, including the upper-casing of a typed
  // nbbb222. The focus stays in the ID box after a choice from the list and is in the shipper
  // number box after the two typed ways.
  EXPECT_EQ(box->currentText(), "NBBB222");
  EXPECT_EQ(profile::CurrentUserId(), "NBBB222");
  EXPECT_TRUE(FocusIn(static_cast<QDialog *>(shown),
                      how == MoveTo::ListByKey || how == MoveTo::ListByMouse ? 1520 : 1380));
}

// However the other ID became current, OK leaves the opening ID: its flag is cleared, and
// the other ID's flag (another copy's claim) is warned about and left as it was.
TEST_F(SystemSettingsTest, OkClearsTheOpeningIdsFlagHoweverTheOtherIdWasChosen) {
  // The previous round left NBBB222 current and cleared NAAA111's flag, so each round writes both
  // users again, sets the opening ID back and empties the recorded messages. No answer is queued,
  // which lets the in-use warning pass.
  for (const MoveTo how :
       {MoveTo::ListByKey, MoveTo::ListByMouse, MoveTo::TypedThenTab, MoveTo::TypedThenClick}) {
    SCOPED_TRACE(static_cast<int>(how));
    MakeUser("NAAA111", "111111", 1, "NAAA111");
    MakeUser("NBBB222", "222222", 1, "NBBB222");
    profile::SetCurrentUserId("NAAA111");
    boxes.Clear();
    CSystemSettingsDlg dialog;
    const int result = RunDialog(dialog, [&](QDialog *shown) {
      ChooseSecondUser(shown, how);
      // Return goes to whichever box the chosen way left focused, so OK is reached from the ID box
      // in two rounds and from the shipper number box in the other two.
      QTest::keyClick(shown->focusWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(boxes.Texts(), QStringList{Text(profile::ui::kSwitchInUseText)});
    EXPECT_EQ(profile::CurrentUserId(), "NBBB222");
    EXPECT_EQ(Record("NAAA111").InUse(), 0);
    EXPECT_EQ(Record("NBBB222").InUse(), 1);
    // NBBB222 keeps its own 222222. If the shipper number box had not followed the ID, the 111111
    // of the opening user would have been saved here.
    EXPECT_EQ(Record("NBBB222").ShipperNumber(), "222222");
  }
}

// Cancel on the warning, or Cancel of the dialog, leaves both flags as they were.
TEST_F(SystemSettingsTest, CancelAfterChoosingFromTheListChangesNoFlag) {
  // NBBB222 needs its flag set, or OK would switch without a warning and the queued Cancel would
  // go unused.
  MakeUser("NBBB222", "222222", 1, "NBBB222");
  boxes.Queue(platform::Answer::Cancel);
  CSystemSettingsDlg dialog;
  RunDialog(dialog, [&](QDialog *shown) {
    ChooseSecondUser(shown, MoveTo::ListByKey);
    Click(shown, 1);
    // The cancelled warning leaves the dialog open with the focus back on the ID. The callback
    // ends there, so the dialog itself is then cancelled too, and NAAA111 becomes current again.
    EXPECT_TRUE(FocusIn(shown, 1520));
  });
  EXPECT_EQ(boxes.Texts(), QStringList{Text(profile::ui::kSwitchInUseText)});
  EXPECT_EQ(profile::CurrentUserId(), "NAAA111");
  EXPECT_EQ(Record("NAAA111").InUse(), 1);
  EXPECT_EQ(Record("NBBB222").InUse(), 1);
}

// An ID that another copy is signed in with cannot be switched to; the lock of the ID that
// was switched to is this copy's afterwards.
TEST_F(SystemSettingsTest, AnIdSignedInByAnotherCopyIsRefused) {
  ASSERT_EQ(profile::SignedInLock().Acquire("NAAA111"), profile::SessionLockResult::Held);
  // A second lock object in the same process stands in for the other running copy, since a lock on
  // an ID can be held by one object at a time.
  profile::SessionLock otherCopy;
  ASSERT_EQ(otherCopy.Acquire("NBBB222"), profile::SessionLockResult::Held);
  // Both records are kept as raw bytes, so the comparison after the refusal would show a change in
  // any field and not just in the flags.
  const QByteArray opening = tree.ReadFile("DAT/NAAA111/sys.dat");
  const QByteArray other = tree.ReadFile("DAT/NBBB222/sys.dat");
  CSystemSettingsDlg dialog;
  bool stayedOpen = false;
  RunDialog(dialog, [&](QDialog *shown) {
    ChooseSecondUser(shown, MoveTo::TypedThenTab);
    Click(shown, 1);
    stayedOpen = shown->isVisible();
    EXPECT_TRUE(FocusIn(shown, 1520));
  });
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(boxes.Texts(), QStringList{profile::SignedInElsewhereText("NBBB222")});
  EXPECT_EQ(tree.ReadFile("DAT/NAAA111/sys.dat"), opening);
  EXPECT_EQ(tree.ReadFile("DAT/NBBB222/sys.dat"), other);
  EXPECT_EQ(profile::SignedInLock().UserId(), "NAAA111");

  // Once the other copy lets go, the same switch goes through. The lock moves with it: NBBB222 is
  // held afterwards, and the last line proves NAAA111 was released by letting the other object
  // take it.
  otherCopy.Release();
  CSystemSettingsDlg again;
  EXPECT_EQ(RunDialog(again,
                      [&](QDialog *shown) {
                        ChooseSecondUser(shown, MoveTo::ListByKey);
                        Click(shown, 1);
                      }),
            QDialog::Accepted);
  EXPECT_EQ(profile::SignedInLock().UserId(), "NBBB222");
  EXPECT_EQ(otherCopy.Acquire("NAAA111"), profile::SessionLockResult::Held); // let go
}

// Takes both new values in one OK. The typed nbbb222 names the existing user in upper case, and
// 654-321 is stored without its hyphen as 654321. The new user's flag stays 0, so this dialog
// clears the flag of the ID it leaves but does not set one on the ID it enters.
TEST_F(SystemSettingsTest, SwitchingClearsTheOldFlagAndReplacesTheNewShipperNumber) {
  CSystemSettingsDlg dialog;
  const int result = RunDialog(dialog, [](QDialog *shown) {
    EXPECT_EQ(BoxText(shown, 1520), "NAAA111");
    EXPECT_EQ(BoxText(shown, 1380), "111111");
    Type(shown, 1520, "nbbb222");
    Type(shown, 1380, "654-321");
    Click(shown, 1);
  });
  ASSERT_EQ(result, QDialog::Accepted);
  EXPECT_TRUE(boxes.Shown().isEmpty());
  EXPECT_EQ(profile::CurrentUserId(), "NBBB222");
  EXPECT_EQ(Record("NAAA111").InUse(), 0);
  EXPECT_EQ(Record("NBBB222").ShipperNumber(), "654321");
  EXPECT_EQ(Record("NBBB222").InUse(), 0);
}

// The single queued Cancel answers the first warning and the second click finds the queue empty,
// which accepts it. The same text is therefore expected twice. NAAA111's flag is read between the
// clicks to show that it is cleared after the warning is accepted, not before it is shown.
TEST_F(SystemSettingsTest, SwitchingToAnIdInUseWarnsAndLeavesItsFlag) {
  MakeUser("NBBB222", "222222", 1);
  boxes.Queue(platform::Answer::Cancel);
  CSystemSettingsDlg dialog;
  bool focusRight = false;
  RunDialog(dialog, [&](QDialog *shown) {
    Type(shown, 1520, "NBBB222");
    Click(shown, 1);
    focusRight = FocusIn(shown, 1520);
    EXPECT_EQ(Record("NAAA111").InUse(), 1); // nothing changed yet
    Click(shown, 1);                         // OK on the warning this time
  });
  EXPECT_TRUE(focusRight);
  EXPECT_EQ(boxes.Texts(), QStringList(2, Text(profile::ui::kSwitchInUseText)));
  EXPECT_EQ(boxes.Shown()[0].caption, "MESSAGE");
  EXPECT_EQ(profile::CurrentUserId(), "NBBB222");
  EXPECT_EQ(Record("NBBB222").InUse(), 1);
  EXPECT_EQ(Record("NAAA111").InUse(), 0);
}

// Gives the IDs in list order. A dialog without the ID box gives an empty list, because the loop
// condition tests the pointer before each use.
QStringList ListedIds(const QDialog &dialog) {
  QStringList ids;
  auto *box = dialog.findChild<QComboBox *>("c1520");
  for (int i = 0; box && i < box->count(); ++i)
    ids.append(box->itemText(i));
  return ids;
}

// Return inside an editable combo box is handled by the box as well as by the dialog's default
// button. Here it has to act as OK, and the list must still hold each ID once.
TEST_F(SystemSettingsTest, EnterAfterATypedIdIsOkAndClearsTheOpeningIdsFlag) {
  CSystemSettingsDlg dialog;
  const int result = RunDialog(dialog, [](QDialog *shown) {
    Type(shown, 1520, "NBBB222");
    QTest::keyClick(shown->findChild<QComboBox *>("c1520")->lineEdit(), Qt::Key_Return);
  });
  ASSERT_EQ(result, QDialog::Accepted);
  EXPECT_EQ(ListedIds(dialog), (QStringList{"NAAA111", "NBBB222"}));
  EXPECT_EQ(profile::CurrentUserId(), "NBBB222");
  EXPECT_EQ(Record("NAAA111").InUse(), 0);
  EXPECT_EQ(Record("NBBB222").InUse(), 0);
}

// An editable Qt combo box adds typed text to its own list on Return unless told otherwise. That
// would list NCCC333 although its creation was declined, so the list is read while the dialog is
// still open, along with the check that no directory appeared.
TEST_F(SystemSettingsTest, EnterAfterANewIdLeavesTheListAndTheCurrentUser) {
  boxes.Queue(platform::Answer::Cancel); // declines making the new ID
  CSystemSettingsDlg dialog;
  QStringList listed;
  RunDialog(dialog, [&](QDialog *shown) {
    Type(shown, 1520, "NCCC333");
    QTest::keyClick(shown->findChild<QComboBox *>("c1520")->lineEdit(), Qt::Key_Return);
    listed = ListedIds(*shown);
  });
  EXPECT_EQ(boxes.Texts(), QStringList{Text(profile::ui::kUnknownUserIdText)});
  EXPECT_EQ(listed, (QStringList{"NAAA111", "NBBB222"}));
  EXPECT_EQ(profile::CurrentUserId(), "NAAA111");
  EXPECT_FALSE(QFileInfo::exists(tree.Path("DAT/NCCC333")));
}

// The current user NCUR333 has no shipper number, so the dialog does not open on it. It opens on
// the first entry instead, and N0FIRST comes first because the digit 0 sorts before the letters.
// OK then makes that ID current and gives it the typed number.
TEST_F(SystemSettingsTest, WithoutShipperNumberItOpensOnTheFirstListedId) {
  MakeUser("N0FIRST");
  MakeUser("NCUR333");
  profile::SetCurrentUserId("NCUR333");
  CSystemSettingsDlg dialog;
  RunDialog(dialog, [](QDialog *shown) {
    EXPECT_EQ(BoxText(shown, 1520), "N0FIRST");
    EXPECT_EQ(BoxText(shown, 1380), "");
    Type(shown, 1380, "777777");
    Click(shown, 1);
  });
  EXPECT_EQ(profile::CurrentUserId(), "N0FIRST");
  EXPECT_EQ(Record("N0FIRST").ShipperNumber(), "777777");
}

// Upper-casing replaces the text while it is being typed, which could throw the cursor to another
// place; after five characters it must still stand at 5. Of the nine characters in n12345678 the
// first seven are kept, giving N123456.
TEST_F(SystemSettingsTest, IdBoxUpperCasesWhileTypingAndTakesSevenCharacters) {
  CSystemSettingsDlg dialog;
  RunDialog(dialog, [](QDialog *shown) {
    auto *edit = shown->findChild<QComboBox *>("c1520")->lineEdit();
    Type(shown, 1520, "nab12");
    EXPECT_EQ(edit->text(), "NAB12");
    EXPECT_EQ(edit->cursorPosition(), 5);
    Type(shown, 1520, "n12345678");
    EXPECT_EQ(edit->text(), "N123456");
  });
}

TEST_F(SystemSettingsTest, NewIdIsAddedAndHoldsOnlyItsShipperNumber) {
  CSystemSettingsDlg dialog;
  testsupport::ModalDriver settings;
  // The d1660 dialog opens while OK of the first dialog is still being handled, so its answer has
  // to be registered before RunDialog starts.
  settings.Then("d1660", [](QDialog *shown) { Click(shown, 1); });
  const int result = RunDialog(dialog, [](QDialog *shown) {
    Type(shown, 1520, "N765432");
    Type(shown, 1380, "765432");
    Click(shown, 1);
  });
  ASSERT_EQ(result, QDialog::Accepted);
  EXPECT_EQ(boxes.Texts(), QStringList{Text(profile::ui::kUnknownUserIdText)});
  EXPECT_EQ(settings.Seen(), QStringList{"d1660"});
  EXPECT_TRUE(QFileInfo(tree.Path("DAT/N765432/TMP")).isDir());
  // The new record is 248 bytes, zero except for the six digits at offsets 73 to 78. An in-use
  // flag, or anything carried over from NAAA111's record, would make the comparison fail.
  QByteArray expected(248, '\0');
  expected.replace(73, 6, "765432");
  EXPECT_EQ(tree.ReadFile("DAT/N765432/sys.dat"), expected);
  EXPECT_EQ(profile::CurrentUserId(), "N765432");
}

// The Cancel answers the question about making the unknown ID. Nothing may exist on disk for
// N765432 after that, and closing the dialog without OK has to put NAAA111 back as the current
// user with its flag untouched.
TEST_F(SystemSettingsTest, DecliningANewIdStaysOpenAndCancelRestoresTheOpeningId) {
  boxes.Queue(platform::Answer::Cancel);
  CSystemSettingsDlg dialog;
  bool stayedOpen = false;
  const int result = RunDialog(dialog, [&](QDialog *shown) {
    Type(shown, 1520, "N765432");
    Type(shown, 1380, "765432");
    Click(shown, 1);
    stayedOpen = shown->isVisible();
  });
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(result, QDialog::Rejected);
  EXPECT_FALSE(QFileInfo::exists(tree.Path("DAT/N765432")));
  EXPECT_EQ(profile::CurrentUserId(), "NAAA111");
  EXPECT_EQ(Record("NAAA111").InUse(), 1); // still signed in with it
}

// Each row gives an ID, a shipper number, the one message expected and the box to correct. N1234
// is too short for an ID and NBB-222 has a hyphen in it. The number 1234 is short even as typed
// and sends the focus to the ID box, whereas AB-CD-E has seven characters typed but five without
// hyphens and sends it to the number box.
TEST_F(SystemSettingsTest, ShipperNumberChecksAndWhereTheFocusGoes) {
  struct Case {
    const char *id;
    const char *shipper;
    const char *message;
    int focus;
  } cases[] = {
      {"N1234", "123456", profile::ui::kBadUserIdText, 1520},
      {"NBB-222", "123456", profile::ui::kBadUserIdText, 1520},
      {"NBBB222", "1234", profile::ui::kShortShipperText, 1520},
      {"NBBB222", "AB-CD-E", profile::ui::kShipperTooShortText, 1380},
      {"NBBB222", "12345678901", profile::ui::kShipperTooLongText, 1380},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.shipper);
    boxes.Clear();
    profile::SetCurrentUserId("NAAA111");
    CSystemSettingsDlg dialog;
    bool focusRight = false;
    RunDialog(dialog, [&](QDialog *shown) {
      Type(shown, 1520, QString::fromLatin1(c.id));
      Type(shown, 1380, QString::fromLatin1(c.shipper));
      Click(shown, 1);
      focusRight = FocusIn(shown, c.focus);
    });
    EXPECT_EQ(boxes.Texts(), QStringList{Text(c.message)});
    EXPECT_TRUE(focusRight);
    // Three rows name NBBB222 with a bad number, so its stored 222222 shows that a refused OK
    // saves nothing.
    EXPECT_EQ(Record("NBBB222").ShipperNumber(), "222222");
  }
}

// Follows a number through two dialogs. Button 180 opens the information dialog for the ID and
// number as typed, and the number entered there comes back to the first dialog's box. The fields
// are upper-cased and cut to size: nyc becomes NY, and twelve zip digits become nine.
TEST_F(SystemSettingsTest, ShipperInfoEditsTheTypedIdsResponseInformation) {
  CSystemSettingsDlg dialog;
  testsupport::ModalDriver info;
  info.Then("d1620", [](QDialog *shown) {
    EXPECT_EQ(shown->objectName(), "d1620");
    EXPECT_EQ(shown->windowTitle(), "ENTER DEFAULT RESPONSE INFORMATION");
    EXPECT_EQ(BoxText(shown, 1270), "98-7654"); // the typed number, not the stored one
    EXPECT_EQ(profile::CurrentUserId(), "NBBB222");
    Type(shown, 1270, "9876543");
    Type(shown, 1300, "pat smith");
    Type(shown, 1340, "nyc");
    Type(shown, 1360, "123456789012");
    Click(shown, 1);
  });
  RunDialog(dialog, [](QDialog *shown) {
    Type(shown, 1520, "NBBB222");
    Type(shown, 1380, "98-7654");
    Click(shown, 180);
    EXPECT_EQ(BoxText(shown, 1380), "9876543");
    EXPECT_EQ(BoxText(shown, 1520), "NBBB222");
  });
  EXPECT_EQ(info.Seen(), QStringList{"d1620"});
  // The first dialog was left without OK, so the current user goes back to NAAA111. What was
  // accepted in the inner dialog stays saved in NBBB222's record.
  EXPECT_EQ(profile::CurrentUserId(), "NAAA111");
  const profile::UserProfile record = Record("NBBB222");
  EXPECT_EQ(record.ShipperNumber(), "9876543");
  EXPECT_EQ(record.Text(profile::ProfileField::Attention), "PAT SMITH");
  EXPECT_EQ(record.Text(profile::ProfileField::State), "NY");
  EXPECT_EQ(record.Text(profile::ProfileField::Zip), "123456789");
}

// A length limit on a Qt line edit also cuts text that the program sets. With a plain limit of 7,
// opening this dialog would turn NLONGUSER1234 into NLONGUS, and OK would then act on a different
// user.
TEST_F(SystemSettingsTest, LongIdsAndNumbersSetByTheProgramAreKeptWhole) {
  // The boxes limit typing to 7 and 14; an installed ID and telephone number may be longer.
  MakeUser("NLONGUSER1234", "444444", 1);
  MakeUser("NBBB222", "222222");
  profile::SetCurrentUserId("NBBB222");
  {
    // The record is saved while NBBB222 is current, which makes it that user's. The number has 16
    // characters, two over the typing limit, and its small x is expected back as a capital.
    profile::UserProfile record;
    record.SetText(profile::ProfileField::Telephone, "1-800-555-1212x9");
    ASSERT_TRUE(record.Save());
  }
  profile::SetCurrentUserId("NLONGUSER1234");
  CSystemSettingsDlg dialog;
  testsupport::ModalDriver info;
  info.Then("d1620", [](QDialog *shown) {
    EXPECT_EQ(BoxText(shown, 1350), "1-800-555-1212X9");
    Click(shown, 1);
  });
  const int result = RunDialog(dialog, [](QDialog *shown) {
    EXPECT_EQ(BoxText(shown, 1520), "NLONGUSER1234");
    // The list is in order NAAA111, NBBB222, NLONGUSER1234, hence 1 and 2. Going away and coming
    // back ends on the opening ID, whose own in-use flag must not raise the warning.
    shown->findChild<QComboBox *>("c1520")->setCurrentIndex(1); // NBBB222
    Click(shown, 180);
    shown->findChild<QComboBox *>("c1520")->setCurrentIndex(2); // NLONGUSER1234
    EXPECT_EQ(BoxText(shown, 1520), "NLONGUSER1234");
    Click(shown, 1);
  });
  ASSERT_EQ(result, QDialog::Accepted);
  EXPECT_TRUE(boxes.Shown().isEmpty());
  EXPECT_EQ(info.Seen(), QStringList{"d1620"});
  EXPECT_EQ(profile::CurrentUserId(), "NLONGUSER1234");
  EXPECT_EQ(Record("NLONGUSER1234").ShipperNumber(), "444444");
  EXPECT_EQ(Record("NBBB222").Text(profile::ProfileField::Telephone), "1-800-555-1212X9");
  // NLONGUS is what the first seven characters would give, so a directory of that name would mean
  // the ID had been cut somewhere on the way.
  EXPECT_FALSE(QFileInfo::exists(tree.Path("DAT/NLONGUS")));
}

// The number is checked before the information dialog opens. No answer for d1620 is set up, since
// the eleven characters must be refused with a message and the focus put back on the number.
TEST_F(SystemSettingsTest, ShipperInfoRefusesAShipperNumberOutOfRange) {
  CSystemSettingsDlg dialog;
  bool focusRight = false;
  RunDialog(dialog, [&](QDialog *shown) {
    Type(shown, 1380, "12345678901");
    Click(shown, 180);
    focusRight = FocusIn(shown, 1380);
  });
  EXPECT_EQ(boxes.Texts(), QStringList{Text(profile::ui::kShipperRequiredText)});
  EXPECT_TRUE(focusRight);
}

// Makes no user, unlike the other fixtures here, so the dialog starts with an empty list and no
// opening ID.
class FirstUserTest : public AppFixture {};

TEST_F(FirstUserTest, WithoutAnyUserSystemSettingsAddsTheFirstOne) {
  CSystemSettingsDlg dialog;
  testsupport::ModalDriver settings;
  settings.Then("d1660", [](QDialog *shown) { Click(shown, 1); });
  const int result = RunDialog(dialog, [](QDialog *shown) {
    EXPECT_EQ(shown->findChild<QComboBox *>("c1520")->count(), 0);
    EXPECT_EQ(BoxText(shown, 1520), "");
    Type(shown, 1520, "nfirst1");
    Type(shown, 1380, "123456");
    Click(shown, 1);
  });
  ASSERT_EQ(result, QDialog::Accepted);
  EXPECT_EQ(profile::CurrentUserId(), "NFIRST1");
  EXPECT_EQ(Record("NFIRST1").ShipperNumber(), "123456");
  // The first user must come out complete, with a communication settings file as well as a record,
  // and must be the one directory listed.
  EXPECT_FALSE(ReadSystemFile("DAT\\NFIRST1\\log.fil").isEmpty());
  EXPECT_EQ(profile::UserDirectories(), QStringList{"NFIRST1"});
}

// One signed-in user without a log.fil. Tests that need stored settings write the file themselves
// before the dialog is built.
class CommSettingsTest : public AppFixture {
protected:
  void SetUp() override {
    AppFixture::SetUp();
    MakeUser("NAAA111");
    profile::SetCurrentUserId("NAAA111");
  }
};

TEST_F(CommSettingsTest, EmptyFileOpensWithDefaultsAndOkWritesAllEightLines) {
  ASSERT_TRUE(tree.WriteFile("DAT/NAAA111/log.fil", ""));
  CCommSettingsDlg dialog;
  const int result = RunDialog(dialog, [](QDialog *shown) {
    EXPECT_EQ(BoxText(shown, 930),
              QString::fromLatin1(profile::CommFieldDefault(profile::CommField::PrimaryPhone)));
    EXPECT_EQ(BoxText(shown, 1220),
              QString::fromLatin1(profile::CommFieldDefault(profile::CommField::SecondaryPhone)));
    EXPECT_EQ(BoxText(shown, 220), "COM 1");
    EXPECT_EQ(BoxText(shown, 150), "2400");
    EXPECT_EQ(BoxText(shown, 670), "RUZodoV");
    EXPECT_FALSE(shown->findChild<QWidget *>("c670")->isEnabled());
    EXPECT_EQ(BoxText(shown, 770), "ATE0V1L0Y1&D2&C1");
    EXPECT_FALSE(shown->findChild<QWidget *>("c198")->isVisible());
    Click(shown, 1);
  });
  ASSERT_EQ(result, QDialog::Accepted);
  // The file has one line for each field, in the order of the enumeration, each ended by CR LF.
  // Reordering the enumeration would therefore change the file format.
  QByteArray expected;
  for (int i = 0; i < profile::kCommFieldCount; ++i)
    expected += profile::CommFieldDefault(static_cast<profile::CommField>(i)) + "\r\n";
  EXPECT_EQ(tree.ReadFile("DAT/NAAA111/log.fil"), expected);
}

// The fifth line holds the port counted from 0, so a stored 2 is shown as COM 3 and choosing index
// 3 writes 3. The speed is written as its text, 14400 for index 3. The four lines that are not
// edited have to come back exactly as they were read.
TEST_F(CommSettingsTest, ChosenValuesAreWrittenAndStoredOnesShown) {
  ASSERT_TRUE(tree.WriteFile("DAT/NAAA111/log.fil",
                             "9,5551111\r\n5552222\r\nP\r\nHOSTX\r\n2\r\nATZ\r\n9600\r\n4\r\n"));
  CCommSettingsDlg dialog;
  RunDialog(dialog, [](QDialog *shown) {
    EXPECT_EQ(BoxText(shown, 930), "9,5551111");
    EXPECT_EQ(BoxText(shown, 220), "COM 3");
    EXPECT_EQ(BoxText(shown, 150), "9600");
    EXPECT_EQ(BoxText(shown, 670), "ZMODEM");
    EXPECT_EQ(BoxText(shown, 770), "ATZ");
    shown->findChild<QComboBox *>("c220")->setCurrentIndex(3);
    shown->findChild<QComboBox *>("c150")->setCurrentIndex(3);
    Type(shown, 770, "AT&F1234567890123456789012345");
    // The typed text has 29 characters and is cut at 24, which leaves AT&F and twenty digits. The
    // telephone number is cut from 24 to 20 in the same way.
    EXPECT_EQ(BoxText(shown, 770).size(), 24);
    Type(shown, 930, "123456789012345678901234");
    EXPECT_EQ(BoxText(shown, 930).size(), 20);
    Click(shown, 1);
  });
  EXPECT_EQ(tree.ReadFile("DAT/NAAA111/log.fil"),
            "12345678901234567890\r\n5552222\r\nP\r\nHOSTX\r\n3\r\nAT&F12345678901234567890\r\n"
            "14400\r\n4\r\n");
}

// The limit of 20 is meant for typing. Pressing OK without touching the boxes must not shorten
// numbers that were already in the file, as the dropped digits could not be recovered.
TEST_F(CommSettingsTest, StoredNumbersLongerThanTheTypingLimitAreSavedWhole) {
  const QByteArray primary = "9,1-800-555-1212,,,1234"; // 23 characters, the box takes 20
  const QByteArray secondary = "1-800-555-3434,,,,,,,,9";
  ASSERT_TRUE(
      tree.WriteFile("DAT/NAAA111/log.fil",
                     primary + "\r\n" + secondary + "\r\nP\r\nHOSTX\r\n2\r\nATZ\r\n9600\r\n4\r\n"));
  CCommSettingsDlg dialog;
  RunDialog(dialog, [&](QDialog *shown) {
    EXPECT_EQ(BoxText(shown, 930), QString::fromLatin1(primary));
    EXPECT_EQ(BoxText(shown, 1220), QString::fromLatin1(secondary));
    Click(shown, 1);
  });
  EXPECT_TRUE(
      tree.ReadFile("DAT/NAAA111/log.fil").startsWith(primary + "\r\n" + secondary + "\r\n"));
}

// Nothing is written, and the dialog stays open saying why, with the empty box focused.
TEST_F(CommSettingsTest, EmptyTelephoneNumberWritesNothing) {
  const QByteArray stored = "1\r\n2\r\nS\r\nZORERI\r\n0\r\nATZ\r\n2400\r\n1\r\n";
  const struct {
    int box;
    const char *message;
  } cases[] = {
      {930, profile::ui::kEmptyPrimaryPhoneText},
      {1220, profile::ui::kEmptySecondaryPhoneText},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.box);
    ASSERT_TRUE(tree.WriteFile("DAT/NAAA111/log.fil", stored));
    boxes.Clear();
    CCommSettingsDlg dialog;
    const int result = RunDialog(dialog, [&](QDialog *shown) {
      // Another field is changed first. This shows that the refusal keeps the whole file from
      // being written, not just the empty number, and that the other edit survives in its box.
      Type(shown, 770, "ATZ5");
      Type(shown, c.box, "");
      QTest::keyClick(shown->focusWidget(), Qt::Key_Return);
      EXPECT_TRUE(shown->isVisible());
      EXPECT_EQ(boxes.Texts(), QStringList{c.message});
      EXPECT_TRUE(FocusIn(shown, c.box));
      EXPECT_EQ(BoxText(shown, 770), "ATZ5"); // what was typed is still there
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(tree.ReadFile("DAT/NAAA111/log.fil"), stored);
  }
}

TEST_F(CommSettingsTest, HiddenSwitchTogglesDebugForAListedPortOnly) {
  // Lists two ports, so COM 1 and COM 2 can be looked up while COM 3 is missing. The text after
  // the equals sign is what the message reports as the port's settings.
  ASSERT_TRUE(tree.WriteSystemProfile("[ports]\nCOM1=/dev/ttyS9\nCOM2=rfc2217://127.0.0.1:7000\n"));
  CCommSettingsDlg dialog;
  RunDialog(dialog, [](QDialog *shown) {
    // Qt delivers a shortcut such as Alt+D to the active window, so the dialog is made active
    // before the key is sent.
    QApplication::setActiveWindow(shown);
    QTest::keyClick(shown, Qt::Key_D, Qt::AltModifier); // the key reaches the hidden button
    EXPECT_TRUE(profile::DebugMode());
    static_cast<CCommSettingsDlg *>(shown)->OnDebugSwitch();
    EXPECT_FALSE(profile::DebugMode());
    // Port and speed are taken from the boxes as they stand, without OK: COM 2 with index 2 is
    // reported at 9600. The mode goes on, off and on again over the first three calls, and the
    // fourth, for COM 3, gives a message and leaves it on.
    shown->findChild<QComboBox *>("c220")->setCurrentIndex(1);
    shown->findChild<QComboBox *>("c150")->setCurrentIndex(2);
    static_cast<CCommSettingsDlg *>(shown)->OnDebugSwitch();
    shown->findChild<QComboBox *>("c220")->setCurrentIndex(2);
    static_cast<CCommSettingsDlg *>(shown)->OnDebugSwitch();
    EXPECT_TRUE(profile::DebugMode()); // unchanged for a port that is not installed
  });
  EXPECT_EQ(boxes.Texts(),
            (QStringList{"Debug Is ENABLED\r\nWindows Port Settings Are: /dev/ttyS9\r\nVelantra "
                         "Port Settings Are: 2400,n,8,1,x",
                         "Debug Is DISABLED\r\nWindows Port Settings Are: /dev/ttyS9\r\nVelantra "
                         "Port Settings Are: 2400,n,8,1,x",
                         "Debug Is ENABLED\r\nWindows Port Settings Are: "
                         "rfc2217://127.0.0.1:7000\r\nVelantra Port Settings Are: 9600,n,8,1,x",
                         "The Selected Port Is Not Installed"}));
  EXPECT_FALSE(QFileInfo::exists(tree.Path("DAT/NAAA111/log.fil"))); // never stored
}

TEST_F(CommSettingsTest, NetworkLogonStoresUserAndKeepsThePasswordHidden) {
  CCommSettingsDlg dialog;
  testsupport::ModalDriver logon;
  // Two answers registered under the same name are used in turn, one for each opening. In the
  // first, OK without a password is refused and the dialog stays, so the second click can succeed
  // once the password is typed.
  logon.Then("d1665", [](QDialog *shown) {
    auto *password = shown->findChild<QLineEdit *>("c1667");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    Type(shown, 1666, "QRBUSER");
    Click(shown, 1); // no password yet: refused
    Type(shown, 1667, "SECRET");
    Click(shown, 1);
  });
  logon.Then("d1665", [](QDialog *shown) {
    EXPECT_EQ(BoxText(shown, 1666), "QRBUSER");
    EXPECT_EQ(BoxText(shown, 1667), ""); // the stored password is never shown
    Type(shown, 1666, "OTHER");
    Click(shown, 1); // an empty box keeps the stored password
  });
  RunDialog(dialog, [](QDialog *shown) {
    Click(shown, profile::ui::kCtlNetworkLogon);
    Click(shown, profile::ui::kCtlNetworkLogon);
  });
  EXPECT_EQ(logon.Seen(), (QStringList{"d1665", "d1665"}));
  EXPECT_EQ(boxes.Texts(), QStringList{Text(profile::ui::kBadNetworkPasswordText)});
  // The second opening changed the user and left the password box empty, so the stored pair is the
  // new OTHER with the earlier SECRET. The one message recorded belongs to the first opening,
  // where there was no stored password to keep.
  const profile::CredentialsResult stored = profile::LoadNetworkCredentials();
  ASSERT_EQ(stored.status, profile::CredentialsStatus::Ok);
  EXPECT_EQ(stored.credentials.user, "OTHER");
  EXPECT_EQ(stored.credentials.password, "SECRET");
}

} // namespace
