// The tracer form driven as a user drives it: keys typed into its fields, Tab, Page Down,
// Enter and Escape, with message boxes answered by script and today set by the clock.
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/MessageBox.h"
#include "platform/ui/DialogTemplate.h"
#include "tests/support/ModalDriver.h"
#include "tests/tracer/TracerFixture.h"
#include "tracer/ui/CTracerDlg.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace tracer;
using platform::ui::Control;
using platform::ui::ControlText;

// Drives the form without a host. The clock is fixed so that the date rules give the same result
// on any day, boxes are answered by script, and help requests are collected instead of opening a
// window.
class TracerFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(tree_.IsValid());
    ASSERT_TRUE(tracertest::InstallUser(tree_));
    clock_.SetDate(QDate(2026, 6, 17)); // a Wednesday
    // Only the help service is supplied. Its lambda holds this, so the earlier services must be
    // restored before the fixture is destroyed.
    previousDesktop_ =
        platform::SetDesktopServices({{}, {}, [this](const platform::HelpRequest &r) {
                                        helpContexts_.append(r.context);
                                        return true;
                                      }});
    form_ = std::make_unique<CTracerDlg>();
    form_->show();
    QApplication::setActiveWindow(form_.get());
    QApplication::processEvents();
  }
  // The form goes first, while the services it was opened with are still in place.
  void TearDown() override {
    form_.reset();
    platform::SetDesktopServices(previousDesktop_);
    profile::SetCurrentUserId(QString());
  }

  QLineEdit *Edit(int id) const { return platform::ui::ControlAs<QLineEdit>(form_.get(), id); }
  // Controls are named "c" plus their id, so "c1850" gives 1850. Without a focused widget, or with
  // another kind of name, the result is 0.
  int FocusedId() const {
    QWidget *focus = QApplication::focusWidget();
    return focus != nullptr && focus->objectName().startsWith(u'c')
               ? focus->objectName().mid(1).toInt()
               : 0;
  }
  // Replaces a field's text as the user would: select all, then type.
  void Type(int id, const QString &text) {
    // Moving the focus comes first, so the form sees the previous field being left. Deleting is a
    // separate case because typing an empty string sends no key and would keep the old text.
    QLineEdit *edit = Edit(id);
    ASSERT_NE(edit, nullptr) << id;
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty())
      QTest::keyClick(edit, Qt::Key_Delete);
    else
      QTest::keyClicks(edit, text);
  }

  QComboBox *List(int id) const { return platform::ui::ControlAs<QComboBox>(form_.get(), id); }
  // Chooses item index of a list with the Down key, from the item above it.
  void Choose(int list, int index) {
    // Setting the index by code only prepares the step; the Down key makes the choice as a user
    // would. Stepping back first also makes choosing the current item again a real change. When
    // the item has a detail dialog, this returns after that dialog has closed.
    QComboBox *combo = List(list);
    ASSERT_NE(combo, nullptr);
    combo->setFocus();
    combo->setCurrentIndex(index - 1);
    QTest::keyClick(combo, Qt::Key_Down);
  }

  testsupport::TempTree tree_;
  platform::ManualClock clock_;
  platform::ScriptedMessageBoxes boxes_;
  platform::DesktopServices previousDesktop_;
  QList<unsigned long> helpContexts_;
  std::unique_ptr<CTracerDlg> form_;
};

// The contact comes from the profile, so a form holding nothing else still counts as blank, both
// for Send and for Cancel.
TEST_F(TracerFormTest, OpensWithTheContactAndCallsItBlank) {
  EXPECT_EQ(form_->windowTitle(), "Request For Information - On-line Tracer Entry");
  EXPECT_EQ(ControlText(form_.get(), kShipperNumber), tracertest::kShipperOnFile);
  EXPECT_EQ(ControlText(form_.get(), kContactCity), "NEW YORK");
  EXPECT_EQ(ControlText(form_.get(), CTracerDlg::kStatusLine), "Modem Off-Line");
  EXPECT_EQ(form_->VerticalBar()->maximum(), 740);
  EXPECT_FALSE(form_->HorizontalBar()->isVisible());
  EXPECT_GE(form_->minimumWidth(), 600);
  EXPECT_GE(form_->minimumHeight(), 240);

  Edit(kContactZip)->setFocus();
  QTest::keyClick(Edit(kContactZip), Qt::Key_Return); // Enter is Send before any Send
  EXPECT_EQ(boxes_.Texts(), QStringList{"Cannot Send A Blank Request"});
  EXPECT_EQ(boxes_.Shown().first().caption, "ERROR");
  EXPECT_EQ(FocusedId(), kShipperNumber);

  // Cancel on a blank request closes without a question.
  boxes_.Clear();
  // Button 1 is Cancel on this form, whereas in the detail dialogs 1 accepts and 2 cancels.
  QTest::mouseClick(platform::ui::ControlAs<QPushButton>(form_.get(), 1), Qt::LeftButton);
  EXPECT_TRUE(boxes_.Shown().isEmpty());
  EXPECT_FALSE(form_->isVisible());
}

// Each case spoils one field of a form that would otherwise pass, so the message and the focus
// point to that rule alone.
TEST_F(TracerFormTest, SendReportsTheFirstFailingRuleAndFocusesIt) {
  struct Case {
    int field;
    const char *typed;
    const char *message;
  };
  // Two blanks do not meet a minimum of two letters or digits. "555-1212" has 8 of the 10
  // characters needed, "123" has 3 of 5 and "AB" 2 of 3. Rules worded "when using this field" let
  // an empty field pass.
  const Case cases[] = {
      {kShipperNumber, "",
       "ERROR A MINIMUM OF 6 NUMBERS AND/OR LETTERS ARE REQUIRED FOR THIS FIELD"},
      {kContactCompany, "  ",
       "ERROR A MINIMUM OF 2 NUMBERS AND/OR LETTERS ARE REQUIRED FOR THIS FIELD"},
      {kContactTelephone, "555-1212",
       "ERROR A MINIMUM OF 10 CHARACTERS ARE REQUIRED WHEN USING THIS FIELD"},
      {kReturnZip, "123",
       "ERROR A MINIMUM OF 5 NUMBERS AND/OR LETTERS ARE REQUIRED WHEN USING THIS FIELD"},
      {kConsigneeCity, "", "ERROR A MINIMUM OF 2 LETTERS ARE REQUIRED FOR THIS FIELD"},
      {kInvoice, "", "ERROR A MINIMUM OF 1 NUMBERS AND/OR LETTERS ARE REQUIRED FOR THIS FIELD"},
      {kShipmentValue, "", "ERROR A MINIMUM OF 1 NUMBERS ARE REQUIRED FOR THIS FIELD"},
      {kMerchandise, "AB",
       "ERROR A MINIMUM OF 3 NUMBERS AND/OR LETTERS ARE REQUIRED FOR THIS FIELD"},
      {kOtherInformation, "X",
       "ERROR A MINIMUM OF 2 NUMBERS AND/OR LETTERS ARE REQUIRED WHEN USING THIS FIELD"},
  };
  const QDate pickup(2026, 6, 15);
  for (const Case &c : cases) {
    // Fills again in every round, which restores required fields that the previous round emptied,
    // but not the pre-filled contact.
    tracertest::FillPassingForm(*form_, pickup);
    Type(c.field, QString::fromLatin1(c.typed));
    boxes_.Clear();
    QTest::mouseClick(platform::ui::ControlAs<QPushButton>(form_.get(), 2110), Qt::LeftButton);
    EXPECT_EQ(boxes_.Texts(), QStringList{QString::fromLatin1(c.message)}) << c.field;
    EXPECT_EQ(FocusedId(), c.field) << c.field;
    // Undoes the spoiled value for the next round. Shipper number and company need real text
    // because FillPassingForm leaves the contact alone; optional fields pass when empty, and the
    // other required ones are filled again.
    Type(c.field, c.field == kShipperNumber    ? tracertest::kShipperOnFile
                  : c.field == kContactCompany ? "ACME"
                                               : "");
  }

  // The date comes after every rule: a future pickup date goes back to the month.
  tracertest::FillPassingForm(*form_, QDate(2026, 6, 18));
  boxes_.Clear();
  QTest::mouseClick(platform::ui::ControlAs<QPushButton>(form_.get(), 2110), Qt::LeftButton);
  // 18 June is one day after the fixture's date of 17 June 2026.
  EXPECT_EQ(boxes_.Texts(), QStringList{"Future Dates Are Not Allowed"});
  EXPECT_EQ(FocusedId(), kPickupMonth);
}

// A paste never splits a character, and characters the record cannot hold (it is Latin-1
// text) are left out with a word, in a two-character box and a number box alike.
TEST_F(TracerFormTest, PastesKeepWholeCharactersTheRecordCanHold) {
  // One character to the user but two QChars in a QString, so it would just fill the two-character
  // state box, and a cut at a fixed length could split it.
  const QString emoji = QString::fromUtf8("\xf0\x9f\x98\x80");
  struct Case {
    int field;
    QString pasted;
    QString kept;
    bool refused;
  };
  // Refused characters are taken out before the length is applied: N, emoji, Y gives NY. The three
  // umlauts are all Latin-1, so they are put in capitals and cut to two without a message. The
  // euro sign is not Latin-1; without it and the emoji exactly ten digits remain.
  const Case cases[] = {
      {kContactState, emoji, QString(), true},
      {kContactState, QStringLiteral("N") + emoji + QStringLiteral("Y"), QStringLiteral("NY"),
       true},
      {kContactState, QStringLiteral("A") + emoji, QStringLiteral("A"), true},
      {kContactState, QString::fromUtf8("\xc3\xa4\xc3\xb6\xc3\xbc"),
       QString::fromUtf8("\xc3\x84\xc3\x96"), false}, // Latin-1 fits, cut to two
      {kShipperNumber, QStringLiteral("123") + emoji + QStringLiteral("4567\u20ac890"),
       QStringLiteral("1234567890"), true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.pasted.toStdString());
    // Empties the box so that the result comes from the paste alone.
    Type(c.field, QString());
    boxes_.Clear();
    QApplication::clipboard()->setText(c.pasted);
    Edit(c.field)->setFocus();
    QTest::keyClick(Edit(c.field), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Edit(c.field)->text(), c.kept);
    EXPECT_FALSE(Edit(c.field)->text().contains(QChar::ReplacementCharacter));
    // An assertion, since the text is indexed next. One paste gives at most one message, even with
    // two different characters refused.
    ASSERT_EQ(boxes_.Texts().size(), c.refused ? 1 : 0);
    if (c.refused) {
      EXPECT_TRUE(boxes_.Texts()[0].contains(QStringLiteral("Latin-1")))
          << boxes_.Texts()[0].toStdString();
    }
  }
}

TEST_F(TracerFormTest, TypingLimitsMoveOnAndCut) {
  // Eight characters do not fill the box, so the focus stays; the next two make ten and move it
  // on.
  Type(kShipperNumber, "12345678");
  EXPECT_EQ(FocusedId(), kShipperNumber);
  QTest::keyClicks(Edit(kShipperNumber), "90");
  EXPECT_EQ(FocusedId(), kContactAttention); // the tenth character moves on
  Edit(kShipperNumber)->setFocus();
  Edit(kShipperNumber)->selectAll();
  // Twelve letters, of which the first ten, A to J, are kept.
  QApplication::clipboard()->setText("ABCDEFGHIJKL");
  QTest::keyClick(Edit(kShipperNumber), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Edit(kShipperNumber)->text(), "ABCDEFGHIJ"); // a paste is cut to ten

  // Date parts: month to day to year to the pickup record number.
  Type(kPickupMonth, "06");
  // The second digit moves the focus, so each following part is typed into a field that already
  // has it.
  EXPECT_EQ(FocusedId(), kPickupDay);
  QTest::keyClicks(Edit(kPickupDay), "15");
  EXPECT_EQ(FocusedId(), kPickupYear);
  QTest::keyClicks(Edit(kPickupYear), "26");
  EXPECT_EQ(FocusedId(), kPickupRecord);

  // Weights: above 150 keeps the focus with a message; 150 moves on.
  boxes_.Clear();
  Type(kWeight1, "151");
  // This box, shown while typing, ends with an exclamation mark; the one shown at Cancel does not.
  // The tests tell the two apart by it.
  EXPECT_EQ(boxes_.Texts(), QStringList{"WEIGHT CANNOT EXCEED 150 POUNDS!"});
  EXPECT_EQ(FocusedId(), kWeight1);
  Type(kWeight2, "150");
  EXPECT_EQ(FocusedId(), kWeight3);

  // The consignee state refuses a third character.
  Type(kConsigneeState, "NEB");
  EXPECT_EQ(Edit(kConsigneeState)->text(), "NE");

  // The fax number keeps at most ten letters, digits and blanks.
  QTest::mouseClick(platform::ui::ControlAs<QPushButton>(form_.get(), 660), Qt::LeftButton);
  EXPECT_TRUE(Edit(kFaxNumber)->isVisible());
  EXPECT_EQ(FocusedId(), kFaxNumber);
  QTest::keyClicks(Edit(kFaxNumber), "(404) 555-12129");
  // Brackets and the hyphen are free, and the blank counts. The final 2 and 9 would be the
  // eleventh and twelfth counted characters, so they are refused.
  EXPECT_EQ(Edit(kFaxNumber)->text(), "(404) 555-121"); // "404 555121" is ten
  // A paste is held to the same ten, however long it is.
  Edit(kFaxNumber)->selectAll();
  QTest::keyClick(Edit(kFaxNumber), Qt::Key_Delete);
  // 22 digits, cut to the first ten.
  QApplication::clipboard()->setText("4045551212999888777666");
  QTest::keyClick(Edit(kFaxNumber), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Edit(kFaxNumber)->text(), "4045551212");
  form_->ReadControls();
  EXPECT_EQ(form_->Request().Field(kFaxNumber), "4045551212");
}

TEST_F(TracerFormTest, LeavingFieldsCopiesSameAndChecksTheDate) {
  // The word SAME in the attention field is replaced, on leaving it, by the contact's attention,
  // and the other return fields are filled from the contact with it.
  Type(kReturnAttention, "SAME");
  QTest::keyClick(Edit(kReturnAttention), Qt::Key_Tab);
  // Lets any work the form put off at the change of focus run before the fields are read.
  QApplication::processEvents();
  EXPECT_EQ(Edit(kReturnAttention)->text(), "JANE DOE");
  EXPECT_EQ(Edit(kReturnTelephone)->text(), "(404) 555-1212");
  EXPECT_EQ(Edit(kReturnCompany)->text(), "ACME LAMPS");
  EXPECT_EQ(Edit(kReturnCity)->text(), "NEW YORK");
  EXPECT_EQ(Edit(kReturnZip)->text(), "10001");

  // Leaving the year, here by its second digit, with a date 13 months back (no tracking
  // number: 12 months allowed).
  Type(kPickupMonth, "5");
  // A single digit does not fill the box and so does not move the focus; Type goes to the next
  // field itself.
  Type(kPickupDay, "5");
  boxes_.Clear();
  Type(kPickupYear, "25");
  QApplication::processEvents();
  // 5 May 2025 against 17 June 2026 is over the 12 months. The message comes as soon as the second
  // digit of the year moves the focus away.
  EXPECT_EQ(boxes_.Texts(), QStringList{"Dates Older than 12 months are not allowed"});
  EXPECT_EQ(FocusedId(), kPickupMonth);

  // The year 2000 on: a date last month passes and the focus goes on.
  Type(kPickupMonth, "5");
  Type(kPickupDay, "5");
  boxes_.Clear();
  // 5 May 2026 is within the limit, so the focus goes on to the pickup record, from where Tab is
  // pressed.
  Type(kPickupYear, "26");
  QTest::keyClick(Edit(kPickupRecord), Qt::Key_Tab);
  QApplication::processEvents();
  EXPECT_EQ(FocusedId(), kReference);
  EXPECT_TRUE(boxes_.Shown().isEmpty()) << qPrintable(boxes_.Texts().join("; "));

  // Leaving the other information goes to Send, at the bottom of the form.
  Type(kOtherInformation, "NOTE");
  QTest::keyClick(Edit(kOtherInformation), Qt::Key_Tab);
  QApplication::processEvents();
  EXPECT_EQ(FocusedId(), CTracerDlg::kSendButton);
  EXPECT_EQ(form_->VerticalBar()->value(), 740);
}

TEST_F(TracerFormTest, ScrollingInPagesAndLinesFollowsTheFocus) {
  QScrollBar *bar = form_->VerticalBar();
  // One page is the height of the visible part, so the expected positions are worked out from it
  // rather than fixed.
  const int page = form_->Viewport()->height();
  ASSERT_GT(page, 0);
  Edit(kShipperNumber)->setFocus();
  int expected = 0;
  for (int i = 0; i < 10; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    // A page that would pass 740 is not taken at all, not even in part. With a page of 300 the
    // positions would be 300, 600 and then 600 again, since 900 is too far.
    if (expected + page <= 740)
      expected += page;
    EXPECT_EQ(bar->value(), expected) << i;
  }
  EXPECT_LT(bar->value() + page, 740 + page);
  EXPECT_GT(bar->value() + page, 740); // one more page would have passed 740
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp);
  // Going up is limited at the top instead: a step larger than the distance left ends at 0.
  EXPECT_EQ(bar->value(), std::max(0, expected - page));

  // The focus brings its field into view line by line.
  bar->setValue(0);
  Edit(kMerchandise)->setFocus();
  QApplication::processEvents();
  QWidget *merchandise = Edit(kMerchandise);
  // Translated into the viewport's coordinates, so that it can be compared with the visible area.
  const QRect inView(merchandise->mapTo(form_->Viewport(), QPoint(0, 0)), merchandise->size());
  EXPECT_LE(inView.bottom(), form_->Viewport()->rect().bottom());
  // Following the focus moves in steps of 20 from the 0 set above, so the position stays a
  // multiple of 20.
  EXPECT_EQ(bar->value() % 20, 0);
  const int down = bar->value();
  Edit(kShipperNumber)->setFocus();
  QApplication::processEvents();
  EXPECT_LT(bar->value(), down);

  // Line steps stop at the ends; a page to the right goes to 280.
  bar->triggerAction(QAbstractSlider::SliderToMaximum);
  // A line step at the maximum must leave the bar there.
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(bar->value(), 740);
  QScrollBar *across = form_->HorizontalBar();
  // The range is set by hand because the form is wide enough at its opening size to need no
  // horizontal bar.
  across->setRange(0, 560);
  across->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(across->value(), 280);
  across->triggerAction(QAbstractSlider::SliderPageStepSub);
  EXPECT_EQ(across->value(), 0);
  EXPECT_EQ(across->maximum(), 0); // at the left end the bar goes away
}

// Cancel runs the same rules as Send but without their messages: the eight-character telephone
// number brings up no box of its own, only the erase question.
TEST_F(TracerFormTest, CancelAsksBeforeErasingAFilledForm) {
  tracertest::FillPassingForm(*form_, QDate(2026, 6, 15));
  Type(kContactTelephone, "555-1212");
  boxes_.Queue(platform::Answer::Cancel);
  QTest::mouseClick(platform::ui::ControlAs<QPushButton>(form_.get(), 1), Qt::LeftButton);
  EXPECT_EQ(boxes_.Texts(), QStringList{"Request Will Be Erased"});
  EXPECT_EQ(boxes_.Shown().first().caption, "WARNING");
  EXPECT_TRUE(form_->isVisible());
  // Refusing to erase leaves the user at the field that failed its rule.
  EXPECT_EQ(FocusedId(), kContactTelephone);

  // A weight over 150 is reported even by this silent check.
  Type(kContactTelephone, "");
  Type(kWeight3, "200");
  boxes_.Clear();
  // Answers are used in the order in which the boxes appear, so the weight box's answer is queued
  // before the erase question's.
  boxes_.Queue(platform::Answer::Ok); // the weight box
  boxes_.Queue(platform::Answer::Ok); // erase
  QTest::mouseClick(platform::ui::ControlAs<QPushButton>(form_.get(), 1), Qt::LeftButton);
  EXPECT_EQ(boxes_.Texts(),
            QStringList({"WEIGHT CANNOT EXCEED 150 POUNDS", "Request Will Be Erased"}));
  EXPECT_FALSE(form_->isVisible());
}

TEST_F(TracerFormTest, ClearAsksThenEmptiesEverything) {
  tracertest::FillPassingForm(*form_, QDate(2026, 6, 15));
  // Set directly in the request, since it normally comes from the service dialog; Clear has to
  // empty it along with the fields.
  form_->Request().trackingNumber = "1Z4A7E2W0312345677";
  // Opens the fax number so that the test can see Clear hide it again.
  QTest::mouseClick(platform::ui::ControlAs<QPushButton>(form_.get(), 660), Qt::LeftButton);
  boxes_.Queue(platform::Answer::Cancel);
  QTest::mouseClick(platform::ui::ControlAs<QPushButton>(form_.get(), 190), Qt::LeftButton);
  EXPECT_EQ(boxes_.Texts(), QStringList{"This Request Will Now Be Erased,\n Select OK to Erase"});
  EXPECT_EQ(Edit(kMerchandise)->text(), "TABLE LAMPS");

  // With no answer queued the question counts as OK, and the form is erased this time.
  QTest::mouseClick(platform::ui::ControlAs<QPushButton>(form_.get(), 190), Qt::LeftButton);
  EXPECT_TRUE(Edit(kShipperNumber)->text().isEmpty()); // the contact too
  EXPECT_TRUE(Edit(kMerchandise)->text().isEmpty());
  EXPECT_TRUE(form_->Request().trackingNumber.isEmpty());
  EXPECT_FALSE(Edit(kFaxNumber)->isVisible());
  EXPECT_EQ(FocusedId(), kShipperNumber);
}

TEST_F(TracerFormTest, EscapeClosesAtOnceAndF1OpensTheFormsTopic) {
  QTest::keyClick(Edit(kContactAttention), Qt::Key_F1);
  // A help context is 0x20000 plus the dialog's number, 1850 for the form itself and 1630 for the
  // denial dialog.
  EXPECT_EQ(helpContexts_, QList<unsigned long>{0x20000 + 1850});
  tracertest::FillPassingForm(*form_, QDate(2026, 6, 15));
  Type(kContactTelephone, "555");
  // Unlike the Cancel button, Escape asks nothing, even with a filled form and a telephone number
  // that is too short.
  QTest::keyClick(Edit(kContactTelephone), Qt::Key_Escape);
  EXPECT_TRUE(boxes_.Shown().isEmpty());
  EXPECT_FALSE(form_->isVisible());
}

// ---- detail dialogs, opened by list choices --------------------------------------------

using testsupport::ModalDriver;

// Adds to what the control holds, where Type replaces it: "2" typed after "555-121" gives
// "555-1212". A list is typed into through its line edit, so it has to be an editable one.
void TypeInto(QDialog *dialog, int id, const QString &text) {
  QWidget *control = Control(dialog, id);
  ASSERT_NE(control, nullptr) << id;
  if (auto *combo = qobject_cast<QComboBox *>(control))
    control = combo->lineEdit();
  control->setFocus();
  QTest::keyClick(control, Qt::Key_End); // after what the box holds
  QTest::keyClicks(control, text);
}

// In the detail dialogs 1 is OK and 2 is Cancel.
void Press(QDialog *dialog, int button) {
  QTest::mouseClick(platform::ui::ControlAs<QPushButton>(dialog, button), Qt::LeftButton);
}

TEST_F(TracerFormTest, DenialOfSignatureChecksAndStoresItsDate) {
  // Moves today to 1994 so that the year 94 typed below lies in the recent past.
  clock_.SetDate(QDate(1994, 6, 1));
  ModalDriver driver;
  // The steps are handed over before the choice is made: they run while Choose is still waiting
  // for the dialog to close.
  driver.Then("d1630", [this](QDialog *d) {
    QTest::keyClick(d, Qt::Key_F1);
    TypeInto(d, 460, "john smith");
    TypeInto(d, 470, "555-121");
    Press(d, 1);
    // "555-121" is seven characters long but holds only six digits and is refused; one more digit
    // makes it pass.
    EXPECT_EQ(boxes_.Texts().value(0),
              "THE TELEPHONE NUMBER OF THE PERSON DENYING THE SIGNATURE IS "
              "REQUIRED, AND MUST BE AT LEAST 7 CHARACTERS");
    EXPECT_TRUE(d->isVisible());
    // The refused OK left the dialog open with its contents, so only the missing digit is added.
    TypeInto(d, 470, "2");
    TypeInto(d, 450, "2");
    TypeInto(d, 440, "3");
    TypeInto(d, 480, "94");
    Press(d, 1);
  });
  Choose(CTracerDlg::kResponseList, kDenialOfSignature);
  ASSERT_FALSE(driver.TimedOut()) << qPrintable(boxes_.Texts().join("; "));
  // Just the telephone message: the second OK raised no box.
  EXPECT_EQ(boxes_.Shown().size(), 1);
  EXPECT_EQ(form_->Request().denialName, "JOHN SMITH");
  EXPECT_EQ(form_->Request().denialPhone, "555-1212");
  // Box 450 gives the first part and 440 the second, and single digits get a leading zero: 2, 3
  // and 94 become 02/03/94.
  EXPECT_EQ(form_->Request().denialDate, "02/03/94");
  EXPECT_EQ(List(CTracerDlg::kResponseList)->currentIndex(), kDenialOfSignature);
  EXPECT_TRUE(helpContexts_.contains(0x20000 + 1630));

  // Opened again it shows what it stored; Cancel keeps it but sets the list back.
  QStringList shown;
  driver.Then("d1630", [&shown](QDialog *d) {
    for (int id : {460, 470, 450, 440, 480})
      shown << ControlText(d, id);
    Press(d, 2);
  });
  Choose(CTracerDlg::kResponseList, kDenialOfSignature);
  EXPECT_EQ(shown, QStringList({"JOHN SMITH", "555-1212", "02", "03", "94"}));
  EXPECT_EQ(List(CTracerDlg::kResponseList)->currentIndex(), kStandardProof);
  EXPECT_EQ(form_->Request().denialDate, "02/03/94");
}

TEST_F(TracerFormTest, SecondRequestNeedsADateAndCancelForgetsIt) {
  ModalDriver driver;
  driver.Then("d1650", [this](QDialog *d) {
    // OK with an empty date reports the month first and keeps the dialog open.
    Press(d, 1);
    EXPECT_EQ(boxes_.Texts(), QStringList{" INVALID MONTH "});
    EXPECT_TRUE(d->isVisible());
    TypeInto(d, 1240, "05");
    EXPECT_EQ(QApplication::focusWidget(), Control(d, 1230)); // two characters move on
    QTest::keyClicks(QApplication::focusWidget(), "05");
    QTest::keyClicks(QApplication::focusWidget(), "26");
    EXPECT_EQ(QApplication::focusWidget(), Control(d, 1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  });
  Choose(CTracerDlg::kInquiryList, kSecondRequest);
  ASSERT_FALSE(driver.TimedOut());
  // This date is stored with hyphens, unlike the slashes of the denial and release dates.
  EXPECT_EQ(form_->Request().previousRequestDate, "05-05-26");
  EXPECT_EQ(List(CTracerDlg::kInquiryList)->currentIndex(), kSecondRequest);

  driver.Then("d1650", [](QDialog *d) {
    EXPECT_EQ(ControlText(d, 1250), "26");
    // Escape works as Cancel here. It erases the stored date and sets the list back, whereas the
    // denial dialog keeps its data on Cancel.
    QTest::keyClick(d, Qt::Key_Escape);
  });
  Choose(CTracerDlg::kInquiryList, kSecondRequest);
  EXPECT_TRUE(form_->Request().previousRequestDate.isEmpty());
  EXPECT_EQ(List(CTracerDlg::kInquiryList)->currentIndex(), kStandardRequest);
}

TEST_F(TracerFormTest, DriverReleaseKeepsATypedPlaceAsTyped) {
  ModalDriver driver;
  driver.Then("d1640", [](QDialog *d) {
    // The place keeps its small letters, while names typed in the denial dialog are stored in
    // capitals.
    TypeInto(d, 710, "Dock 4");
    TypeInto(d, 570, "4045550000");
    TypeInto(d, 590, "2");
    TypeInto(d, 580, "3");
    TypeInto(d, 600, "26");
    Press(d, 1);
  });
  Choose(CTracerDlg::kResponseList, kDriverRelease);
  ASSERT_FALSE(driver.TimedOut());
  EXPECT_EQ(form_->Request().releasePlace, "Dock 4");
  EXPECT_EQ(form_->Request().releaseDate, "02/03/26");

  QStringList shown;
  // The stored date is split into its boxes again, now with the leading zeros.
  driver.Then("d1640", [&shown](QDialog *d) {
    for (int id : {710, 590, 580, 600})
      shown << ControlText(d, id);
    Press(d, 2);
  });
  Choose(CTracerDlg::kResponseList, kDriverRelease);
  EXPECT_EQ(shown, QStringList({"Dock 4", "02", "03", "26"}));
  EXPECT_EQ(List(CTracerDlg::kResponseList)->currentIndex(), kStandardProof);
}

// One dialog serves several response types; the type chosen decides its caption and which list of
// five numbers it fills.
TEST_F(TracerFormTest, PackageIdNumbersFillTheStoreOfTheirResponseType) {
  ModalDriver driver;
  QString caption;
  driver.Then("d1730", [&caption](QDialog *d) {
    caption = d->windowTitle();
    // The five boxes are numbered in tens, so 860 is entry 0, 880 entry 2 and 900 entry 4.
    TypeInto(d, 860, "ct1");
    TypeInto(d, 900, "ct5");
    Press(d, 2); // Cancel stores too
  });
  Choose(CTracerDlg::kResponseList, kCallTagNumbers);
  ASSERT_FALSE(driver.TimedOut());
  EXPECT_EQ(caption, "Call Tag Numbers");
  EXPECT_EQ(form_->Request().callTags[0], "CT1");
  EXPECT_EQ(form_->Request().callTags[4], "CT5");
  EXPECT_TRUE(form_->Request().packageIds[0].isEmpty());
  // Cancel keeps the numbers typed but still sets the response type back.
  EXPECT_EQ(List(CTracerDlg::kResponseList)->currentIndex(), kStandardProof);

  driver.Then("d1730", [&caption](QDialog *d) {
    caption = d->windowTitle();
    // The call tags just stored must not show up under another response type.
    EXPECT_TRUE(ControlText(d, 860).isEmpty());
    Press(d, 1);
  });
  Choose(CTracerDlg::kResponseList, kImageOfPackageIds);
  EXPECT_EQ(caption, "Image of Package ID Numbers");
}

// Cancel stores the details in the request but leaves the merchandise text alone; OK also adds the
// description to that text.
TEST_F(TracerFormTest, DamageInspectionAddsItsDescriptionOnceAndOnlyOnOk) {
  platform::ui::SetControlText(form_.get(), kMerchandise, "TABLE LAMPS");
  ModalDriver driver;
  const auto fill = [](QDialog *d) {
    TypeInto(d, 530, "ann lee");
    // Of the 15 digits the first 14 are kept.
    TypeInto(d, 540, "404555000012345"); // the fifteenth character is refused
    TypeInto(d, 520, "9-5");
    TypeInto(d, 510, "crushed box");
  };
  driver.Then("d1610", [&fill](QDialog *d) {
    fill(d);
    Press(d, 2);
  });
  Choose(CTracerDlg::kResponseList, kDamageInspection);
  ASSERT_FALSE(driver.TimedOut());
  EXPECT_EQ(ControlText(form_.get(), kMerchandise), "TABLE LAMPS");
  EXPECT_EQ(form_->Request().damagePhone, "40455500001234");
  EXPECT_EQ(form_->Request().damageDescription, "CRUSHED BOX");

  // The dialog opens with the stored description both times. The first OK adds a blank and CRUSHED
  // BOX; the second must find it there and not add it again.
  for (int i = 0; i < 2; ++i) {
    driver.Then("d1610", [](QDialog *d) { Press(d, 1); });
    Choose(CTracerDlg::kResponseList, kDamageInspection);
  }
  EXPECT_EQ(ControlText(form_.get(), kMerchandise), "TABLE LAMPS CRUSHED BOX");
  EXPECT_EQ(List(CTracerDlg::kResponseList)->currentIndex(), kDamageInspection);
}

TEST_F(TracerFormTest, ServiceTypeTakesOnlyAValidNumberAndCancelKeepsTheService) {
  ModalDriver driver;
  bool sendDisabled = false;
  driver.Then("d1780", [this, &sendDisabled](QDialog *d) {
    // Read from inside the dialog, because Send is enabled again by the time Choose returns.
    sendDisabled = !Control(form_.get(), CTracerDlg::kSendButton)->isEnabled();
    // Differs from the accepted number below only in its last digit, 8 instead of 7. Hyphens are
    // dropped and letters put in capitals.
    TypeInto(d, 1210, "1z4a7e2w-0312345678");
    Press(d, 170); // Track refuses a wrong check digit and sends nothing
    Press(d, 1);   // so does OK
    // One message for Track and one for OK; neither closes the dialog.
    EXPECT_EQ(boxes_.Texts(), QStringList({"Invalid Tracking Number", "Invalid Tracking Number"}));
    EXPECT_TRUE(d->isVisible());
    QLineEdit *box = platform::ui::ControlAs<QLineEdit>(d, 1210);
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, "1z4a7e2w-0312345677");
    Press(d, 1);
  });
  Choose(CTracerDlg::kServiceList, kAirService);
  ASSERT_FALSE(driver.TimedOut());
  EXPECT_TRUE(sendDisabled);
  EXPECT_TRUE(Control(form_.get(), CTracerDlg::kSendButton)->isEnabled());
  EXPECT_EQ(form_->Request().trackingNumber, "1Z4A7E2W0312345677");
  EXPECT_EQ(form_->Request().service, kAirService);

  driver.Then("d1780", [](QDialog *d) {
    EXPECT_EQ(ControlText(d, 1210), "1Z4A7E2W0312345677");
    // Makes the number invalid; Cancel neither checks nor stores it, so the earlier number stays
    // while the newly chosen service is kept.
    TypeInto(d, 1210, "X");
    Press(d, 2);
  });
  Choose(CTracerDlg::kServiceList, kThreeDayService);
  EXPECT_EQ(form_->Request().trackingNumber, "1Z4A7E2W0312345677");
  EXPECT_EQ(List(CTracerDlg::kServiceList)->currentIndex(), kThreeDayService);
}

TEST_F(TracerFormTest, TextsTooLongForTheRecordAreRefusedAtSend) {
  tracertest::FillPassingForm(*form_, QDate(2026, 6, 15));
  Type(kPackagesReceived, "2");
  // The message gives the excess for the joined text, so with the same packages count, 7 fewer
  // characters here would fit.
  Type(kOtherInformation, QString(100, 'X'));
  boxes_.Clear();
  QTest::mouseClick(platform::ui::ControlAs<QPushButton>(form_.get(), CTracerDlg::kSendButton),
                    Qt::LeftButton);
  EXPECT_EQ(boxes_.Texts(),
            QStringList{"ERROR OTHER INFORMATION, WITH THE FAX NUMBER, PACKAGES RECEIVED AND "
                        "CONSIGNEE TELEPHONE, IS 7 CHARACTERS TOO LONG"});
  EXPECT_EQ(FocusedId(), kOtherInformation);
  // The length check comes before anything is marked as being sent, so there is nothing to undo.
  EXPECT_EQ(form_->Request().busy, 0);
  EXPECT_TRUE(Control(form_.get(), CTracerDlg::kSendButton)->isEnabled()); // nothing was sent

  // Package IDs whose joined text passes 63 characters: the dialog opens again to shorten them.
  Type(kOtherInformation, "");
  // Reads the typed fields into the request first; otherwise WriteControls below would put the
  // request's older values back over them.
  form_->ReadControls();
  // Three times 20 is 60 characters, and joining them brings the text to 64, one more than the 63
  // allowed.
  form_->Request().packageIds = {QString(20, 'A'), QString(20, 'B'), QString(20, 'C'), "", ""};
  form_->Request().response = kPackageIdNumbers;
  form_->WriteControls();
  ModalDriver driver;
  // Prepared before the click because Send itself opens this dialog after its message.
  driver.Then("d1730", [](QDialog *d) {
    QLineEdit *box = platform::ui::ControlAs<QLineEdit>(d, 880);
    box->setFocus();
    // Box 880 is the third number. Removing one C brings the joined text down to exactly 63.
    QTest::keyClick(box, Qt::Key_Backspace);
    Press(d, 1);
  });
  boxes_.Clear();
  QTest::mouseClick(platform::ui::ControlAs<QPushButton>(form_.get(), CTracerDlg::kSendButton),
                    Qt::LeftButton);
  EXPECT_EQ(boxes_.Texts(),
            QStringList{"ERROR THE RESPONSE TYPE DETAILS ARE 1 CHARACTERS TOO LONG"});
  // The dialog was opened once only.
  EXPECT_EQ(driver.Seen(), QStringList{"d1730"});
  EXPECT_EQ(form_->Request().packageIds[2], QString(19, 'C'));
}

} // namespace
