// Pasting from a spreadsheet or a mail into the number boxes, through the clipboard and the
// paste key as the user does it.
#include "inquiries/ui/CShipTrackDlg.h"
#include "inquiries/ui/CTimeInTransitDlg.h"
#include "inquiries/ui/CTrackNumbersDlg.h"
#include "link/Line.h"
#include "platform/MessageBox.h"
#include "platform/ui/DialogTemplate.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Every test pastes through the real clipboard and key press, then compares the box's text with
// the messages recorded in boxes_.
class NumberPasteTest : public ::testing::Test {
protected:
  void SetUp() override { ResetLinkState(); }
  // The clipboard belongs to the whole application, so what one test pasted must not be there for
  // the next.
  void TearDown() override { QGuiApplication::clipboard()->clear(); }

  template <class Dialog, class... Args> std::unique_ptr<Dialog> Open(Args &&...args) {
    auto dlg = std::make_unique<Dialog>(std::forward<Args>(args)...);
    dlg->show();
    QApplication::setActiveWindow(dlg.get());
    return dlg;
  }
  // Sets the focus before the key press, and sends Ctrl+V instead of calling paste(), so the
  // dialog's own handling of the key is covered too.
  static void Paste(QWidget *box, const QString &text) {
    QGuiApplication::clipboard()->setText(text);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
  }

  // Records message boxes so that no modal window halts the test. The list grows through a test,
  // which is why the expected sizes count up 1, 2, 3.
  platform::ScriptedMessageBoxes boxes_;
};

TEST_F(NumberPasteTest, PackageTrackingTakesOneNumberPerPastedRow) {
  auto dlg = Open<CTrackNumbersDlg>(QStringLiteral("Package Tracking"), false);
  auto *box = platform::ui::ControlAs<QPlainTextEdit>(dlg.get(), CTrackNumbersDlg::kNumberBox);
  ASSERT_NE(box, nullptr);
  box->setFocus();
  QTest::keyClicks(box, "b2046135788"); // typed text stays as typed (upper case)
  // The paste goes in at the cursor, so without this line break its first number would join the
  // typed one.
  QTest::keyClick(box, Qt::Key_Return);

  // Three columns from a spreadsheet, with a header row and a row whose number fails.
  Paste(box, QStringLiteral("Order\tTracking\tCustomer\r\n"
                            "40117\t1Z4A7E2W0312345677\tHarbor Line\r\n"
                            "40118\t1z9x0r5v0318877662\tCascade, Outfitters\r\n"
                            "40119\t1Z9X0R5V0318877663\tNobody\r\n"));
  // The header has no field that passes, and 1Z9X0R5V0318877663 fails its check digit. That leaves
  // two numbers from two of the four lines; the final line break does not count as a fifth.
  EXPECT_EQ(box->toPlainText(),
            QStringLiteral("B2046135788\n1Z4A7E2W0312345677\n1Z9X0R5V0318877662"));
  ASSERT_EQ(boxes_.Shown().size(), 1);
  EXPECT_EQ(boxes_.Shown()[0].text,
            QStringLiteral("2 numbers were taken from 2 of 4 pasted lines."));
  EXPECT_EQ(dlg->Text(), box->toPlainText()) << "the dialog's text follows the box";

  // One quoted CSV line from a mail: its quotes go, the comma inside them does not split.
  QTest::keyClick(box, Qt::Key_Return);
  Paste(box, QStringLiteral("\"Harbor Line, Inc.\",\"A1234567895\",\"12/18/26\""));
  EXPECT_EQ(box->toPlainText(),
            QStringLiteral("B2046135788\n1Z4A7E2W0312345677\n1Z9X0R5V0318877662\nA1234567895"));
  ASSERT_EQ(boxes_.Shown().size(), 2);
  EXPECT_EQ(boxes_.Shown()[1].text, QStringLiteral("1 number was taken from 1 of 1 pasted lines."));

  // A line of numbers only, from a mail: every number goes in, one per line.
  QTest::keyClick(box, Qt::Key_Return);
  // The comma at the end leaves an empty field, which does not stop the line from counting as
  // numbers only. All three go in, though they come from one line.
  Paste(box, QStringLiteral("1Z4A7E2W0312345677, 1z9x0r5v0318877662,A1234567895,\r\n"));
  EXPECT_EQ(box->toPlainText(),
            QStringLiteral("B2046135788\n1Z4A7E2W0312345677\n1Z9X0R5V0318877662\nA1234567895\n"
                           "1Z4A7E2W0312345677\n1Z9X0R5V0318877662\nA1234567895"));
  ASSERT_EQ(boxes_.Shown().size(), 3);
  EXPECT_EQ(boxes_.Shown()[2].text,
            QStringLiteral("3 numbers were taken from 1 of 1 pasted lines."));
}

TEST_F(NumberPasteTest, PlainPastesGoInUnchangedWithoutAWord) {
  auto dlg = Open<CTrackNumbersDlg>(QStringLiteral("Package Tracking"), false);
  auto *box = platform::ui::ControlAs<QPlainTextEdit>(dlg.get(), CTrackNumbersDlg::kNumberBox);
  // There is no tab, comma or semicolon here, so nothing is split or checked: even "not a number"
  // goes in, changed only to upper case.
  Paste(box, QStringLiteral("1z4a7e2w0312345677\nnot a number"));
  EXPECT_EQ(box->toPlainText(), QStringLiteral("1Z4A7E2W0312345677\nNOT A NUMBER"));
  EXPECT_TRUE(boxes_.Shown().isEmpty());
}

TEST_F(NumberPasteTest, SingleLineKeyBoxTakesTheFirstNumber) {
  auto dlg = Open<CShipTrackDlg>();
  auto *key = platform::ui::ControlAs<QLineEdit>(dlg.get(), CShipTrackDlg::kKeyBox);
  ASSERT_NE(key, nullptr);
  // Both lines hold a valid number, but the box has room for one. The first wins, and the message
  // counts one line of two as used.
  Paste(key, QStringLiteral("40117;1Z4A7E2W0312345677;Harbor Line\n40118;A1234567895;Cascade\n"));
  EXPECT_EQ(key->text(), QStringLiteral("1Z4A7E2W0312345677"));
  ASSERT_EQ(boxes_.Shown().size(), 1);
  EXPECT_EQ(boxes_.Shown()[0].text, QStringLiteral("1 number was taken from 1 of 2 pasted lines."));
  key->clear();
  Paste(key, QStringLiteral("1z4a7e2w0312345677"));
  EXPECT_EQ(key->text(), QStringLiteral("1Z4A7E2W0312345677"));
  // Still one box: a paste without separators is taken without a message.
  EXPECT_EQ(boxes_.Shown().size(), 1);

  // The context menu's Paste follows the same rule.
  key->clear();
  QGuiApplication::clipboard()->setText(QStringLiteral("x,A1234567895,y"));
  QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5),
                              key->mapToGlobal(QPoint(5, 5)));
  // The event is sent directly to the box, which then opens its menu as a child widget. The Paste
  // action is looked up there by its text.
  QApplication::sendEvent(key, &menuEvent);
  QAction *paste = nullptr;
  // Only a visible menu counts. The text is compared by its start because Qt may append the
  // shortcut after the name.
  for (QMenu *menu : key->findChildren<QMenu *>())
    for (QAction *action : menu->actions())
      if (menu->isVisible() && action->text().startsWith(QStringLiteral("&Paste")))
        paste = action;
  ASSERT_NE(paste, nullptr);
  paste->trigger();
  EXPECT_EQ(key->text(), QStringLiteral("A1234567895"));
  EXPECT_EQ(boxes_.Shown().size(), 2);
  // Triggering the action from code does not close the popup, so it is closed here before the
  // dialog goes away.
  if (QWidget *menu = QApplication::activePopupWidget())
    menu->close();
}

// Characters the request cannot carry (it is Latin-1 text) are left out with a word.
TEST_F(NumberPasteTest, CharactersBeyondLatin1AreLeftOut) {
  auto dlg = Open<CTrackNumbersDlg>(QStringLiteral("Package Tracking"), false);
  auto *box = platform::ui::ControlAs<QPlainTextEdit>(dlg.get(), CTrackNumbersDlg::kNumberBox);
  ASSERT_NE(box, nullptr);
  // The emoji lies outside Latin-1 and is dropped, while the accented u is inside it and stays, in
  // upper case. The blanks on both sides of the emoji remain, hence the two spaces after NOT.
  Paste(box, QString::fromUtf8("1z4a7e2w0312345677\nnot \xf0\x9f\x98\x80 a n\xc3\xbamber"));
  EXPECT_EQ(box->toPlainText(), QString::fromUtf8("1Z4A7E2W0312345677\nNOT  A N\xc3\x9aMBER"));
  ASSERT_EQ(boxes_.Texts().size(), 1);
  EXPECT_TRUE(boxes_.Texts()[0].contains(QStringLiteral("Latin-1")));
  auto sdlg = Open<CShipTrackDlg>();
  auto *key = platform::ui::ControlAs<QLineEdit>(sdlg.get(), CShipTrackDlg::kKeyBox);
  ASSERT_NE(key, nullptr);
  Paste(key, QString::fromUtf8("1Z4A7E2W03\xf0\x9f\x98\x80"));
  EXPECT_FALSE(key->text().contains(QChar::ReplacementCharacter));
  // The emoji takes two UTF-16 units, of which 0xD83D is the first. Neither half may be left
  // behind, nor a replacement character.
  EXPECT_FALSE(key->text().contains(QChar(0xD83D)));
}

TEST_F(NumberPasteTest, TimeInTransitTakesTheFieldOfTheChosenKind) {
  auto dlg = Open<CTimeInTransitDlg>();
  auto *origin = platform::ui::ControlAs<QLineEdit>(dlg.get(), CTimeInTransitDlg::kOriginBox);
  ASSERT_NE(origin, nullptr);
  // 10001 is no tracking number, so the field is chosen here by what the origin box accepts: the
  // city before it and the state after it are passed over.
  Paste(origin, QStringLiteral("New York;10001;NY"));
  EXPECT_EQ(origin->text(), QStringLiteral("10001"));
  EXPECT_EQ(boxes_.Texts(), QStringList{"1 number was taken from 1 of 1 pasted lines."});
}

} // namespace
