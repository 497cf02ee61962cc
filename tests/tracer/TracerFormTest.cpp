// The tracer form driven as a user drives it: keys typed into its fields, Tab, Page Down,
// Enter and Escape, with message boxes answered by script and today set by the clock.
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/MessageBox.h"
#include "platform/ui/DialogTemplate.h"
#include "tests/tracer/TracerFixture.h"
#include "tracer/ui/CTracerDlg.h"

#include <QApplication>
#include <QClipboard>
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

class TracerFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(tree_.IsValid());
    ASSERT_TRUE(tracertest::InstallUser(tree_));
    clock_.SetDate(QDate(2026, 6, 17)); // a Wednesday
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
  void TearDown() override {
    form_.reset();
    platform::SetDesktopServices(previousDesktop_);
    profile::SetCurrentUserId(QString());
  }

  QLineEdit *Edit(int id) const { return platform::ui::ControlAs<QLineEdit>(form_.get(), id); }
  int FocusedId() const {
    QWidget *focus = QApplication::focusWidget();
    return focus != nullptr && focus->objectName().startsWith(u'c')
               ? focus->objectName().mid(1).toInt()
               : 0;
  }
  // Replaces a field's text as the user would: select all, then type.
  void Type(int id, const QString &text) {
    QLineEdit *edit = Edit(id);
    ASSERT_NE(edit, nullptr) << id;
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty())
      QTest::keyClick(edit, Qt::Key_Delete);
    else
      QTest::keyClicks(edit, text);
  }

  testsupport::TempTree tree_;
  platform::ManualClock clock_;
  platform::ScriptedMessageBoxes boxes_;
  platform::DesktopServices previousDesktop_;
  QList<unsigned long> helpContexts_;
  std::unique_ptr<CTracerDlg> form_;
};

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
  QTest::mouseClick(platform::ui::ControlAs<QPushButton>(form_.get(), 1), Qt::LeftButton);
  EXPECT_TRUE(boxes_.Shown().isEmpty());
  EXPECT_FALSE(form_->isVisible());
}

TEST_F(TracerFormTest, SendReportsTheFirstFailingRuleAndFocusesIt) {
  struct Case {
    int field;
    const char *typed;
    const char *message;
  };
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
    tracertest::FillPassingForm(*form_, pickup);
    Type(c.field, QString::fromLatin1(c.typed));
    boxes_.Clear();
    QTest::mouseClick(platform::ui::ControlAs<QPushButton>(form_.get(), 2110), Qt::LeftButton);
    EXPECT_EQ(boxes_.Texts(), QStringList{QString::fromLatin1(c.message)}) << c.field;
    EXPECT_EQ(FocusedId(), c.field) << c.field;
    Type(c.field, c.field == kShipperNumber    ? tracertest::kShipperOnFile
                  : c.field == kContactCompany ? "ACME"
                                               : "");
  }

  // The date comes after every rule: a future pickup date goes back to the month.
  tracertest::FillPassingForm(*form_, QDate(2026, 6, 18));
  boxes_.Clear();
  QTest::mouseClick(platform::ui::ControlAs<QPushButton>(form_.get(), 2110), Qt::LeftButton);
  EXPECT_EQ(boxes_.Texts(), QStringList{"Future Dates Are Not Allowed"});
  EXPECT_EQ(FocusedId(), kPickupMonth);
}

TEST_F(TracerFormTest, TypingLimitsMoveOnAndCut) {
  Type(kShipperNumber, "12345678");
  EXPECT_EQ(FocusedId(), kShipperNumber);
  QTest::keyClicks(Edit(kShipperNumber), "90");
  EXPECT_EQ(FocusedId(), kContactAttention); // the tenth character moves on
  Edit(kShipperNumber)->setFocus();
  Edit(kShipperNumber)->selectAll();
  QApplication::clipboard()->setText("ABCDEFGHIJKL");
  QTest::keyClick(Edit(kShipperNumber), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Edit(kShipperNumber)->text(), "ABCDEFGHIJ"); // a paste is cut to ten

  // Date parts: month to day to year to the pickup record number.
  Type(kPickupMonth, "06");
  EXPECT_EQ(FocusedId(), kPickupDay);
  QTest::keyClicks(Edit(kPickupDay), "15");
  EXPECT_EQ(FocusedId(), kPickupYear);
  QTest::keyClicks(Edit(kPickupYear), "26");
  EXPECT_EQ(FocusedId(), kPickupRecord);

  // Weights: above 150 keeps the focus with a message; 150 moves on.
  boxes_.Clear();
  Type(kWeight1, "151");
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
  EXPECT_EQ(Edit(kFaxNumber)->text(), "(404) 555-121"); // "404 555121" is ten
}

TEST_F(TracerFormTest, LeavingFieldsCopiesSameAndChecksTheDate) {
  Type(kReturnAttention, "SAME");
  QTest::keyClick(Edit(kReturnAttention), Qt::Key_Tab);
  QApplication::processEvents();
  EXPECT_EQ(Edit(kReturnAttention)->text(), "JANE DOE");
  EXPECT_EQ(Edit(kReturnTelephone)->text(), "(404) 555-1212");
  EXPECT_EQ(Edit(kReturnCompany)->text(), "ACME LAMPS");
  EXPECT_EQ(Edit(kReturnCity)->text(), "NEW YORK");
  EXPECT_EQ(Edit(kReturnZip)->text(), "10001");

  // Leaving the year, here by its second digit, with a date 13 months back (no tracking
  // number: 12 months allowed).
  Type(kPickupMonth, "5");
  Type(kPickupDay, "5");
  boxes_.Clear();
  Type(kPickupYear, "25");
  QApplication::processEvents();
  EXPECT_EQ(boxes_.Texts(), QStringList{"Dates Older than 12 months are not allowed"});
  EXPECT_EQ(FocusedId(), kPickupMonth);

  // The year 2000 on: a date last month passes and the focus goes on.
  Type(kPickupMonth, "5");
  Type(kPickupDay, "5");
  boxes_.Clear();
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
  const int page = form_->Viewport()->height();
  ASSERT_GT(page, 0);
  Edit(kShipperNumber)->setFocus();
  int expected = 0;
  for (int i = 0; i < 10; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    if (expected + page <= 740)
      expected += page;
    EXPECT_EQ(bar->value(), expected) << i;
  }
  EXPECT_LT(bar->value() + page, 740 + page);
  EXPECT_GT(bar->value() + page, 740); // one more page would have passed 740
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp);
  EXPECT_EQ(bar->value(), std::max(0, expected - page));

  // The focus brings its field into view line by line.
  bar->setValue(0);
  Edit(kMerchandise)->setFocus();
  QApplication::processEvents();
  QWidget *merchandise = Edit(kMerchandise);
  const QRect inView(merchandise->mapTo(form_->Viewport(), QPoint(0, 0)), merchandise->size());
  EXPECT_LE(inView.bottom(), form_->Viewport()->rect().bottom());
  EXPECT_EQ(bar->value() % 20, 0);
  const int down = bar->value();
  Edit(kShipperNumber)->setFocus();
  QApplication::processEvents();
  EXPECT_LT(bar->value(), down);

  // Line steps stop at the ends; a page to the right goes to 280.
  bar->triggerAction(QAbstractSlider::SliderToMaximum);
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(bar->value(), 740);
  QScrollBar *across = form_->HorizontalBar();
  across->setRange(0, 560);
  across->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(across->value(), 280);
  across->triggerAction(QAbstractSlider::SliderPageStepSub);
  EXPECT_EQ(across->value(), 0);
  EXPECT_EQ(across->maximum(), 0); // at the left end the bar goes away
}

TEST_F(TracerFormTest, CancelAsksOnlyWhenAFieldFails) {
  tracertest::FillPassingForm(*form_, QDate(2026, 6, 15));
  Type(kContactTelephone, "555-1212");
  boxes_.Queue(platform::Answer::Cancel);
  QTest::mouseClick(platform::ui::ControlAs<QPushButton>(form_.get(), 1), Qt::LeftButton);
  EXPECT_EQ(boxes_.Texts(), QStringList{"Request Will Be Erased"});
  EXPECT_EQ(boxes_.Shown().first().caption, "WARNING");
  EXPECT_TRUE(form_->isVisible());
  EXPECT_EQ(FocusedId(), kContactTelephone);

  // A weight over 150 is reported even by this silent check.
  Type(kContactTelephone, "");
  Type(kWeight3, "200");
  boxes_.Clear();
  boxes_.Queue(platform::Answer::Ok); // the weight box
  boxes_.Queue(platform::Answer::Ok); // erase
  QTest::mouseClick(platform::ui::ControlAs<QPushButton>(form_.get(), 1), Qt::LeftButton);
  EXPECT_EQ(boxes_.Texts(),
            QStringList({"WEIGHT CANNOT EXCEED 150 POUNDS", "Request Will Be Erased"}));
  EXPECT_FALSE(form_->isVisible());
}

TEST_F(TracerFormTest, ClearAsksThenEmptiesEverything) {
  tracertest::FillPassingForm(*form_, QDate(2026, 6, 15));
  form_->Request().trackingNumber = "1Z4A7E2W0312345677";
  QTest::mouseClick(platform::ui::ControlAs<QPushButton>(form_.get(), 660), Qt::LeftButton);
  boxes_.Queue(platform::Answer::Cancel);
  QTest::mouseClick(platform::ui::ControlAs<QPushButton>(form_.get(), 190), Qt::LeftButton);
  EXPECT_EQ(boxes_.Texts(), QStringList{"This Request Will Now Be Erased,\n Select OK to Erase"});
  EXPECT_EQ(Edit(kMerchandise)->text(), "TABLE LAMPS");

  QTest::mouseClick(platform::ui::ControlAs<QPushButton>(form_.get(), 190), Qt::LeftButton);
  EXPECT_TRUE(Edit(kShipperNumber)->text().isEmpty()); // the contact too
  EXPECT_TRUE(Edit(kMerchandise)->text().isEmpty());
  EXPECT_TRUE(form_->Request().trackingNumber.isEmpty());
  EXPECT_FALSE(Edit(kFaxNumber)->isVisible());
  EXPECT_EQ(FocusedId(), kShipperNumber);
}

TEST_F(TracerFormTest, EscapeClosesAtOnceAndF1OpensTheFormsTopic) {
  QTest::keyClick(Edit(kContactAttention), Qt::Key_F1);
  EXPECT_EQ(helpContexts_, QList<unsigned long>{0x20000 + 1850});
  tracertest::FillPassingForm(*form_, QDate(2026, 6, 15));
  Type(kContactTelephone, "555");
  QTest::keyClick(Edit(kContactTelephone), Qt::Key_Escape);
  EXPECT_TRUE(boxes_.Shown().isEmpty());
  EXPECT_FALSE(form_->isVisible());
}

} // namespace
