#include "inquiries/NumberLines.h"
#include "inquiries/TrackingNumber.h"
#include "inquiries/ui/CTrackNumbersDlg.h"
#include "link/KitPorts.h"
#include "link/Line.h"
#include "link/ui/CLinkStateButton.h"
#include "platform/MessageBox.h"
#include "platform/ui/DialogTemplate.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using platform::ui::Control;
using platform::ui::ControlAs;
using platform::ui::ControlText;

// A dialog on screen with boxes answered, and a port opener that counts every attempt to
// reach the host, which rejected input must never make.
class TrackNumbersDlgTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetLinkState();
    previousOpener_ = SetPortOpener([this](const QString &target, long speed) {
      ++portOpens_;
      return hostlink::OpenPortTarget(target, speed);
    });
  }
  void TearDown() override {
    SetPortOpener(previousOpener_);
    ResetLinkState();
  }

  // Qt gives the keyboard focus to a widget of the active window, so the dialog is activated as
  // well as shown; the key and focus tests depend on that. The caller owns the dialog.
  std::unique_ptr<CTrackNumbersDlg> Open(bool controlNumbers) {
    auto dlg = std::make_unique<CTrackNumbersDlg>(
        controlNumbers ? "Delivery Confirmation" : "Package Tracking", controlNumbers);
    dlg->show();
    QApplication::setActiveWindow(dlg.get());
    return dlg;
  }
  static QPlainTextEdit *Box(CTrackNumbersDlg *dlg) {
    return ControlAs<QPlainTextEdit>(dlg, CTrackNumbersDlg::kNumberBox);
  }
  // selectedText() puts a paragraph separator, not '\n', between lines, so a match with a plain
  // line also proves that the selection stays within that line.
  static QString Selected(CTrackNumbersDlg *dlg) { return Box(dlg)->textCursor().selectedText(); }

  platform::ScriptedMessageBoxes boxes_;
  PortOpener previousOpener_;
  int portOpens_ = 0;
};

TEST_F(TrackNumbersDlgTest, BothVariantsShowTheirTitleLabelAndStatus) {
  // boxX is the left edge in dialog units, which scale with the font. The 10 or 9 is therefore
  // converted to pixels with the dialog's own font before it is compared.
  const struct {
    bool controlNumbers;
    const char *dialogName;
    const char *title;
    const char *label;
    int boxX;
  } cases[] = {
      {false, "d1670", "Package Tracking", "Enter Up To 20 Tracking Numbers:", 10},
      {true, "d1851", "Delivery Confirmation", "Enter Up To 20 Control Numbers:", 9},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.title);
    auto dlg = Open(c.controlNumbers);
    EXPECT_EQ(dlg->objectName(), c.dialogName);
    EXPECT_EQ(dlg->windowTitle(), c.title);
    EXPECT_EQ(ControlText(dlg.get(), -1), c.label);
    EXPECT_EQ(ControlText(dlg.get(), 2080), "&Track");
    EXPECT_EQ(ControlText(dlg.get(), 2), "Cancel");
    EXPECT_EQ(ControlText(dlg.get(), 2020), "Modem Off-Line");
    ASSERT_NE(Box(dlg.get()), nullptr);
    EXPECT_EQ(Box(dlg.get())->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // Track must not be the default button: Enter belongs to the box, where it starts the next
    // number.
    EXPECT_FALSE(ControlAs<QPushButton>(dlg.get(), 2080)->isDefault());
    ASSERT_NE(dlg->Picture(), nullptr);
    EXPECT_EQ(dlg->Picture()->Control(), Control(dlg.get(), 200));
    // Both boxes share one layout but for the box's left edge.
    const int unitX = platform::ui::DialogUnitsToPixelsX(dlg->font(), c.boxX);
    EXPECT_EQ(Box(dlg.get())->x(), unitX);
  }
}

TEST_F(TrackNumbersDlgTest, TypingIsUpperCaseAndEnterBreaksTheLine) {
  auto dlg = Open(false);
  QPlainTextEdit *box = Box(dlg.get());
  box->setFocus();
  QTest::keyClicks(box, "a1234567895");
  QTest::keyClick(box, Qt::Key_Return);
  QTest::keyClicks(box, "xy123456ab76543219");
  EXPECT_EQ(box->toPlainText(), "A1234567895\nXY123456AB76543219");
  EXPECT_EQ(dlg->Text(), box->toPlainText());
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_TRUE(boxes_.Shown().isEmpty());
  EXPECT_EQ(portOpens_, 0);
}

// A 21-character number of wide letters and digits, made valid by its last digit.
QString LongNumber(int serial) {
  // The stem has 3 + 6 + 2 + 9 = 20 characters and the check digit makes 21. Serial 20 gives
  // 314740 and 550000020, so both fields still fill their width and no padding blank gets in. If
  // no digit fits, the empty result fails the length check made on the batch's twenty numbers.
  const QString stem = QString("1ZW%1MW%2").arg(314000 + 37 * serial, 6).arg(550000000 + serial, 9);
  for (char check = '0'; check <= '9'; ++check)
    if (IsValidTrackingNumber(QStringView(stem + QLatin1Char(check))))
      return stem + QLatin1Char(check);
  return {};
}

// Twenty of the longest numbers, each on its line, fit in the box and go to the batch's
// twenty slots. What is typed beyond them stays in the box, and Track refuses it by name.
TEST_F(TrackNumbersDlgTest, TwentyLongNumbersFitTheBoxAndTypingBeyondIsKeptAndRefused) {
  for (bool controlNumbers : {false, true}) {
    SCOPED_TRACE(controlNumbers ? "control numbers" : "tracking numbers");
    boxes_.Clear();
    portOpens_ = 0;
    SetPortOpener([this](const QString &, long) {
      ++portOpens_;
      return std::unique_ptr<hostlink::CommPort>();
    });
    auto dlg = Open(controlNumbers);
    QPlainTextEdit *box = Box(dlg.get());
    EXPECT_EQ(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(box->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    box->setFocus();
    QStringList numbers;
    for (int i = 0; i < kMaxBatchNumbers; ++i) {
      numbers << LongNumber(i);
      ASSERT_EQ(numbers.back().size(), 21);
      if (i > 0)
        QTest::keyClick(box, Qt::Key_Return);
      QTest::keyClicks(box, numbers.back().toLower());
    }
    const std::string typed = numbers.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(box->toPlainText().toStdString(), typed);
    EXPECT_EQ(box->verticalScrollBar()->value(), 0);

    dlg->Track();
    for (int i = 0; i < kMaxBatchNumbers; ++i)
      EXPECT_EQ(dlg->Batch().Number(i), numbers[i].toLatin1()) << i;
    ASSERT_FALSE(boxes_.Shown().isEmpty());
    EXPECT_FALSE(boxes_.Shown()[0].text.contains("Invalid")) << qPrintable(boxes_.Shown()[0].text);

    // The failed batch left the text with its final line break: the box is full, and what
    // is typed now goes on a line of its own instead of being dropped or glued on.
    ASSERT_EQ(box->toPlainText().toStdString(), typed + "\n");
    box->setFocus();
    QTextCursor cursor = box->textCursor();
    cursor.movePosition(QTextCursor::End);
    box->setTextCursor(cursor);
    const QString extra = LongNumber(kMaxBatchNumbers);
    QTest::keyClicks(box, extra);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(box->toPlainText().toStdString(), typed + "\n" + extra.toStdString() + "\n");

    boxes_.Clear();
    const int opensBefore = portOpens_;
    QTest::mouseClick(ControlAs<QPushButton>(dlg.get(), 2080), Qt::LeftButton);
    ASSERT_EQ(boxes_.Shown().size(), 1);
    EXPECT_EQ(boxes_.Shown()[0].text,
              QString("Up To 20 %1s Can Be Sent At Once").arg(dlg->NumberKind()));
    EXPECT_EQ(Selected(dlg.get()), extra);
    EXPECT_EQ(portOpens_, opensBefore);
  }
}

TEST_F(TrackNumbersDlgTest, RejectedTextNamesAndHighlightsTheLineAndNeverReachesTheHost) {
  QString twentyOne;
  for (int i = 0; i < 21; ++i)
    twentyOne += "A1234567895\n";
  const struct {
    const char *name;
    bool controlNumbers;
    QString text;
    QString message;
    QString selected;
    int rule;
  } cases[] = {
      {"blank line between numbers", false, "A1234567895\n   \nXY123456AB76543219",
       "Tracking Number 2 is Invalid\nIt holds no letters or digits.", "   ", 1},
      {"bad check digit", false, "A1234567894\n",
       "Tracking Number 1 is Invalid\nIts check digit does not match the other characters: look "
       "for a mistyped one.",
       "A1234567894", 0},
      {"blank control number", true, "C6218402150\n \n",
       "Control Number 2 is Invalid\nIt holds no letters or digits.", " ", 1},
      {"control number without check digit", true, "C6218402150\n40215\n",
       "Control Number 2 is Invalid\nIt has 5 letters and digits; a number has 11, 18 or 21.",
       "40215", 1},
      {"control number, wrong check digit", true, "C6218402151\n",
       "Control Number 1 is Invalid\nIts check digit does not match the other characters: look "
       "for a mistyped one.",
       "C6218402151", 0},
      {"control number, letter for the check digit", true, "C621840215X\n",
       "Control Number 1 is Invalid\nIts last character is the letter X, where the check digit "
       "belongs.",
       "C621840215X", 0},
      {"empty box", false, "", "You Must Enter At Least One Tracking Number", "", 0},
      {"twenty-one numbers", false, twentyOne + "\n",
       "Up To 20 Tracking Numbers Can Be Sent At Once", "A1234567895", 20},
      {"line over 80 characters", false, QString(75, ' ') + "A1234567895",
       "Tracking Number 1 is Longer Than 80 Characters", QString(75, ' ') + "A1234567895", 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    boxes_.Clear();
    auto dlg = Open(c.controlNumbers);
    Box(dlg.get())->setPlainText(c.text);
    QTest::mouseClick(ControlAs<QPushButton>(dlg.get(), 2080), Qt::LeftButton);
    ASSERT_EQ(boxes_.Shown().size(), 1);
    EXPECT_EQ(boxes_.Shown()[0].text, c.message);
    EXPECT_EQ(boxes_.Shown()[0].caption, "Velantra");
    EXPECT_EQ(Selected(dlg.get()), c.selected);
    EXPECT_EQ(dlg->HighlightRule(), c.rule);
    // The text got its final line break and is otherwise left for correction.
    EXPECT_TRUE(Box(dlg.get())->toPlainText().endsWith('\n'));
    EXPECT_TRUE(Box(dlg.get())->toPlainText().startsWith(c.text));
    EXPECT_FALSE(dlg->Busy());
    EXPECT_TRUE(dlg->isVisible());
  }
  EXPECT_EQ(portOpens_, 0);
}

TEST_F(TrackNumbersDlgTest, FocusHighlightsTheLastLineOrTheFailedOne) {
  auto dlg = Open(false);
  QPlainTextEdit *box = Box(dlg.get());
  box->setPlainText("A1234567895\nXY123456AB76543219");
  // The focus goes to Cancel first, so that setFocus() on the box brings a real focus change, the
  // event that makes the highlight.
  platform::ui::FocusControl(dlg.get(), 2);
  box->setFocus();
  EXPECT_EQ(Selected(dlg.get()), "XY123456AB76543219");

  box->setPlainText("A1234567895\nA1234567894\nXY123456AB76543219\n");
  // Track fails on the second line and the dialog remembers it: coming back to the box selects
  // that line, not the last one as before.
  dlg->Track();
  platform::ui::FocusControl(dlg.get(), 2);
  box->setFocus();
  EXPECT_EQ(Selected(dlg.get()), "A1234567894");
}

TEST_F(TrackNumbersDlgTest, CancelClosesTheIdleDialog) {
  auto dlg = Open(true);
  QTest::mouseClick(ControlAs<QPushButton>(dlg.get(), 2), Qt::LeftButton);
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_EQ(dlg->result(), QDialog::Rejected);
}

} // namespace
