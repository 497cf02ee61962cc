/*
 * Builds one dialog from a constexpr table of control specs and checks the resulting Qt widgets:
 * object names, pixel geometry, styles, typing limits, upper-casing, radio groups and the accept
 * and reject buttons. The fixture runs BuildDialog afresh before each of its tests, so a change
 * one test makes to a control cannot reach the next. Controls are then looked up by number and
 * driven with simulated keys and clicks, or through the text and check helpers. The line-edit
 * limit test builds its own smaller dialog, and the font test needs no dialog.
 */
#include "platform/ui/DialogTemplate.h"
#include "tests/support/QtPrint.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <array>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using platform::ui::ControlKind;
using platform::ui::ControlSpec;
using platform::ui::DialogSpec;
namespace pu = platform::ui;

// Columns are number, kind, text, x, y, width and height in dialog units, then style flags and
// typing limit. Row order carries meaning: a label names the control in the row after it, so 1520
// must stay directly before 1521 and 750 before 751. Likewise kGroup on 801 opens the radio group
// that 802 joins. The tests refer to these numbers and limits directly, so a changed row usually
// needs a changed expectation. The array size must follow the row count, since a size that is too
// large would add zeroed rows.
constexpr std::array<ControlSpec, 15> kControls{{
    {1520, ControlKind::Static, "&Userid:", 8, 10, 40, 8},
    {1521, ControlKind::Edit, "", 50, 8, 60, 12, pu::kUpperCase, 7},
    {750, ControlKind::Static, "&Shipper Number:", 8, 26, 40, 8},
    {751, ControlKind::Edit, "", 50, 24, 60, 12, 0, 10},
    {752, ControlKind::Edit, "", 50, 40, 60, 40, pu::kMultiline | pu::kUpperCase | pu::kWantReturn,
     10},
    {753, ControlKind::Edit, "", 8, 40, 40, 40, pu::kMultiline}, // small, no limit
    {800, ControlKind::GroupBox, "Method", 120, 4, 70, 40},
    {801, ControlKind::RadioButton, "&P", 126, 14, 30, 10, pu::kGroup},
    {802, ControlKind::RadioButton, "&S", 126, 26, 30, 10},
    {803, ControlKind::CheckBox, "Debug", 126, 50, 50, 10, pu::kHidden},
    {804, ControlKind::ComboBox, "", 126, 64, 60, 60, pu::kSorted},
    {805, ControlKind::BlackLine, "", 8, 84, 180, 1},
    {900, ControlKind::Custom, "", 8, 88, 20, 20},
    {1, ControlKind::PushButton, "OK", 60, 100, 40, 14, pu::kDefault},
    {2, ControlKind::PushButton, "Cancel", 110, 100, 40, 14, pu::kDisabled},
}};
// The size of 200 by 120 is in dialog units too; the geometry test converts it to pixels with the
// dialog's own font.
constexpr DialogSpec kDialog{1800, "Enter User ID", 200, 120, kControls};

class DialogTemplateTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The callback supplies the widget for controls the builder has no kind of its own for. It
    // notes each number it is asked for, which lets a test prove that standard kinds do not come
    // through here.
    built = pu::BuildDialog(&dialog, kDialog, [this](const ControlSpec &spec, QWidget *parent) {
      factoryIds.push_back(spec.id);
      return new QFrame(parent);
    });
  }
  QDialog dialog;
  // Starts false and is asserted in the first test, so a failed build is reported there as such
  // rather than as a string of missing controls.
  bool built = false;
  std::vector<int> factoryIds;
};

// The lookup goes through the "c" plus number object name, for example "c1521", while the dialog
// itself uses "d" plus its number.
TEST_F(DialogTemplateTest, EveryControlIsNamedByItsNumber) {
  ASSERT_TRUE(built);
  EXPECT_EQ(dialog.objectName(), "d1800");
  EXPECT_EQ(dialog.windowTitle(), "Enter User ID");
  for (const ControlSpec &spec : kControls) {
    QWidget *control = pu::Control(&dialog, spec.id);
    ASSERT_NE(control, nullptr) << spec.id;
    EXPECT_EQ(control->objectName(), QString("c%1").arg(spec.id));
  }
  // ControlAs yields null when the widget has another type, so these lines pin the Qt class chosen
  // for each kind.
  EXPECT_NE(pu::ControlAs<QLineEdit>(&dialog, 1521), nullptr);
  EXPECT_NE(pu::ControlAs<QPlainTextEdit>(&dialog, 752), nullptr);
  EXPECT_NE(pu::ControlAs<QGroupBox>(&dialog, 800), nullptr);
  EXPECT_NE(pu::ControlAs<QRadioButton>(&dialog, 801), nullptr);
  EXPECT_NE(pu::ControlAs<QCheckBox>(&dialog, 803), nullptr);
  EXPECT_NE(pu::ControlAs<QComboBox>(&dialog, 804), nullptr);
  EXPECT_NE(pu::ControlAs<QFrame>(&dialog, 900), nullptr);
  EXPECT_EQ(factoryIds, std::vector<int>({900}));
  // An unknown number gives null instead of some other control.
  EXPECT_EQ(pu::Control(&dialog, 4711), nullptr);
}

// Expected pixels are recomputed from the running font, so the test holds on machines with
// different fonts. Horizontal units are quarters of the average character width and vertical units
// are eighths of the font height.
TEST_F(DialogTemplateTest, PositionsAreDialogUnitsOfTheDialogFont) {
  // The average character width stays a fraction, so sizes follow the font smoothly.
  const double average =
      QFontMetricsF(dialog.font())
          .horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") /
      52;
  // The height is a whole number, and adding 4 before dividing by 8 rounds to the nearest pixel.
  // With a height of 13, 12 units give (156 + 4) / 8 = 20 and 8 units give 108 / 8 = 13.
  const int height = QFontMetrics(dialog.font()).height();
  // With an average width of 6.5, 50 units give 81.25 and so 81 pixels, and 200 units give 325.
  // Rounding the average first would shift wide controls by many pixels: 7 would turn 200 units
  // into 350.
  const auto x = [average](int units) {
    return static_cast<int>(std::lround(units * average / 4));
  };
  EXPECT_EQ(dialog.width(), x(200));
  EXPECT_EQ(dialog.height(), (120 * height + 4) / 8);
  const QRect edit = pu::Control(&dialog, 1521)->geometry();
  EXPECT_EQ(edit.x(), x(50));
  EXPECT_EQ(edit.y(), (8 * height + 4) / 8);
  EXPECT_EQ(edit.width(), x(60));
  EXPECT_EQ(edit.height(), (12 * height + 4) / 8);
  // A black line stays one pixel thick. Scaled like other controls at a font height of 13, its
  // single unit would become (13 + 4) / 8 = 2.
  EXPECT_EQ(pu::Control(&dialog, 805)->height(), 1);
}

TEST_F(DialogTemplateTest, StylesAreApplied) {
  EXPECT_TRUE(pu::ControlAs<QPushButton>(&dialog, 1)->isDefault());
  EXPECT_FALSE(pu::Control(&dialog, 2)->isEnabled());
  // The dialog is not shown here, so isVisible would be false for its other controls too; isHidden
  // is true just for a widget that was hidden explicitly.
  EXPECT_TRUE(pu::Control(&dialog, 803)->isHidden());
  auto *limited = pu::ControlAs<QLineEdit>(&dialog, 751);
  QTest::keyClicks(limited, "123456789012");
  EXPECT_EQ(limited->text(), "1234567890"); // typing limit 10
  // The colours are fixed to black on white, independent of the desktop theme.
  EXPECT_EQ(dialog.palette().color(QPalette::Window), QColor(Qt::white));
  EXPECT_EQ(dialog.palette().color(QPalette::WindowText), QColor(Qt::black));
  // A disabled button must not read as an enabled one.
  const QWidget *disabled = pu::Control(&dialog, 2);
  EXPECT_NE(disabled->palette().color(QPalette::Disabled, QPalette::ButtonText), QColor(Qt::black));
}

// The label's "&" marks a mnemonic and is dropped from the accessible name, while the buddy link
// lets that mnemonic move the focus to the edit.
TEST_F(DialogTemplateTest, LabelsNameTheFollowingControl) {
  EXPECT_EQ(pu::Control(&dialog, 1521)->accessibleName(), "Userid:");
  EXPECT_EQ(pu::Control(&dialog, 751)->accessibleName(), "Shipper Number:");
  EXPECT_EQ(pu::ControlAs<QLabel>(&dialog, 1520)->buddy(), pu::Control(&dialog, 1521));
}

TEST_F(DialogTemplateTest, UpperCaseWhileTypingKeepsTheCaretAtTheEnd) {
  dialog.show();
  auto *edit = pu::ControlAs<QLineEdit>(&dialog, 1521);
  edit->setFocus();
  // Nine characters go in and seven stay. Rewriting the text in upper case could move the caret,
  // and later letters would then land in the wrong place, so both text and caret are checked.
  QTest::keyClicks(edit, "nabc12345");
  EXPECT_EQ(edit->text(), "NABC123"); // typing limit 7
  EXPECT_EQ(edit->cursorPosition(), 7);
  auto *plain = pu::ControlAs<QLineEdit>(&dialog, 751);
  QTest::keyClicks(plain, "ab-12");
  EXPECT_EQ(plain->text(), "ab-12"); // no upper-case style
}

// The typing limit of a line edit and of a combo box's edit binds the user, not the program.
TEST(DialogLineEdits, LimitBindsTypingAndPastingOnly) {
  // Three variants of the same limit of 7: an upper-casing line edit, an upper-casing combo with
  // an edit part, and a plain line edit that shows the limit does not depend on upper-casing.
  static constexpr ControlSpec kLimited[] = {
      {10, ControlKind::Edit, "", 4, 4, 80, 12, pu::kUpperCase, 7},
      {11, ControlKind::ComboEdit, "", 4, 20, 80, 60, pu::kUpperCase | pu::kSorted, 7},
      {12, ControlKind::Edit, "", 4, 36, 80, 12, 0, 7},
  };
  static constexpr DialogSpec kSpec{1801, "Limits", 100, 60, kLimited};
  for (const int id : {10, 11, 12}) {
    SCOPED_TRACE(id);
    // Control 12 is the row without kUpperCase, so its expected text keeps the case typed.
    const bool upper = id != 12;
    // A new dialog per pass keeps text and focus of one control from affecting the next.
    QDialog dialog;
    ASSERT_TRUE(pu::BuildDialog(&dialog, kSpec));
    dialog.show();
    QWidget *control = pu::Control(&dialog, id);
    auto *combo = qobject_cast<QComboBox *>(control);
    // A combo's typing happens in its inner line edit, so the remaining steps can treat the three
    // controls alike. lineEdit() is null for a combo that is not editable, hence the assertion
    // below.
    QLineEdit *edit = combo ? combo->lineEdit() : qobject_cast<QLineEdit *>(control);
    ASSERT_NE(edit, nullptr);
    edit->setFocus();

    // Text the program sets stays whole, however long.
    ASSERT_TRUE(pu::SetControlText(&dialog, id, "abcdefghijklmn"));
    EXPECT_EQ(pu::ControlText(&dialog, id), upper ? "ABCDEFGHIJKLMN" : "abcdefghijklmn");
    // Setting text on the widget itself must also bypass the limit. QLineEdit's own maxLength
    // would cut these 14 characters to 7, so it cannot be what enforces the limit.
    edit->setText("N1234567890123");
    EXPECT_EQ(edit->text(), "N1234567890123");
    if (combo) {
      combo->addItem("NLONGUSERID123");
      combo->setCurrentIndex(combo->findText("NLONGUSERID123"));
      EXPECT_EQ(combo->currentText(), "NLONGUSERID123");
      // Puts back the text the other passes have at this point, because choosing the item replaced
      // it.
      edit->setText("N1234567890123");
    }

    // Typing past the limit is refused; deleting from the long text still works.
    edit->end(false);
    QTest::keyClicks(edit, "x");
    EXPECT_EQ(edit->text(), "N1234567890123");
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), "N123456789012");
    // Delete now removes the "1" after the "N". The text goes from 13 to 12 characters, still
    // above 7, so an edit that shortens must be let through even when its result is over the
    // limit.
    edit->setCursorPosition(1);
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->text(), "N23456789012");

    // New typing stops at the limit, upper-cased with the caret at its end.
    edit->selectAll();
    // The first key replaces the selected 12 characters, which brings the text under the limit;
    // the letters after the seventh are refused.
    QTest::keyClicks(edit, "abcdefghij");
    EXPECT_EQ(edit->text(), upper ? "ABCDEFG" : "abcdefg");
    EXPECT_EQ(edit->cursorPosition(), 7);

    // A paste keeps what fits.
    QApplication::clipboard()->setText("12345");
    edit->clear();
    QTest::keyClicks(edit, "ab");
    // Two typed characters plus five pasted ones fill the limit of 7 exactly.
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), upper ? "AB12345" : "ab12345");
    // With no room left the second paste changes nothing, and the caret stays at the end.
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), upper ? "AB12345" : "ab12345");
    EXPECT_EQ(edit->cursorPosition(), 7);
  }
}

TEST_F(DialogTemplateTest, MultiLineEditKeepsLimitAndUpperCase) {
  dialog.show();
  auto *edit = pu::ControlAs<QPlainTextEdit>(&dialog, 752);
  edit->setFocus();
  QTest::keyClicks(edit, "abcd");
  // Return makes a line break here because 752 carries kWantReturn.
  QTest::keyClick(edit, Qt::Key_Return);
  QTest::keyClicks(edit, "efghij");
  // Limit 10 with the line break counted as CR LF: "ABCD" + 2 + "EFGH".
  EXPECT_EQ(edit->toPlainText(), "ABCD\nEFGH");
  // The caret counts the break as one position, 4 + 1 + 4 = 9, although the limit counts it as
  // two.
  EXPECT_EQ(edit->textCursor().position(), 9);
}

TEST_F(DialogTemplateTest, MultiLineEditStopsTypingWhenFull) {
  dialog.show();
  auto *edit = pu::ControlAs<QPlainTextEdit>(&dialog, 753);
  edit->setFocus();
  // Box 753 has no limit of its own and is 40 by 40 units, so 400 wide letters are far more than
  // it can show. The exact number that fits depends on the font, hence the loose bounds below.
  const QString many(400, QLatin1Char('w'));
  QTest::keyClicks(edit, many);
  const QString typed = edit->toPlainText();
  EXPECT_GT(typed.size(), 5);
  EXPECT_LT(typed.size(), many.size()); // a box without auto-scroll holds what it shows
  QTest::keyClicks(edit, "zz");
  EXPECT_EQ(edit->toPlainText(), typed);
  // Program-set text is not bound by the box's size.
  EXPECT_TRUE(pu::SetControlText(&dialog, 753, many));
  EXPECT_EQ(pu::ControlText(&dialog, 753), many);
}

TEST_F(DialogTemplateTest, EnterInABoxWithoutWantReturnPressesTheDefaultButton) {
  // The start value -1 differs from both Accepted (1) and Rejected (0), so a dialog that never
  // finished cannot pass.
  int result = -1;
  QObject::connect(&dialog, &QDialog::finished, [&](int r) { result = r; });
  dialog.show();
  auto *edit = pu::ControlAs<QPlainTextEdit>(&dialog, 753);
  edit->setFocus();
  QTest::keyClicks(edit, "ab");
  QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier); // Ctrl+Enter: a line break
  EXPECT_EQ(edit->toPlainText(), "ab\n");
  // Box 753 lacks kWantReturn, so a plain Return goes to the default button, number 1, and must
  // leave the text untouched.
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_EQ(edit->toPlainText(), "ab\n");
}

TEST_F(DialogTemplateTest, RadioButtonsAreExclusiveInTheirGroup) {
  // Neither call clears a button itself: 801 loses its mark because 802 belongs to the same group.
  pu::SetControlChecked(&dialog, 801, true);
  pu::SetControlChecked(&dialog, 802, true);
  EXPECT_FALSE(pu::IsControlChecked(&dialog, 801));
  EXPECT_TRUE(pu::IsControlChecked(&dialog, 802));
}

TEST_F(DialogTemplateTest, ButtonsOneAndTwoAcceptAndReject) {
  // An extra click handler must not take the place of the button's built-in reject.
  QObject::connect(pu::ControlAs<QPushButton>(&dialog, 2), &QPushButton::clicked, [] {});
  // The template creates button 2 disabled, and click() does nothing on a disabled button.
  pu::EnableControl(&dialog, 2, true);
  int result = -1;
  QObject::connect(&dialog, &QDialog::finished, [&](int r) { result = r; });
  dialog.show();
  pu::ControlAs<QPushButton>(&dialog, 1)->click();
  EXPECT_EQ(result, QDialog::Accepted);
  // Accepting hid the dialog, so it is shown again before the second button is tried.
  dialog.show();
  pu::ControlAs<QPushButton>(&dialog, 2)->click();
  EXPECT_EQ(result, QDialog::Rejected);
}

TEST_F(DialogTemplateTest, TextAccessWorksForEveryKind) {
  EXPECT_TRUE(pu::SetControlText(&dialog, 1521, "nabc"));
  EXPECT_EQ(pu::ControlText(&dialog, 1521), "NABC");
  EXPECT_TRUE(pu::SetControlText(&dialog, 752, "line1\nline2"));
  EXPECT_EQ(pu::ControlText(&dialog, 752), "LINE1\nLINE2");
  // The label's text comes back with its "&", unlike the accessible name.
  EXPECT_EQ(pu::ControlText(&dialog, 1520), "&Userid:");
  EXPECT_TRUE(pu::SetControlText(&dialog, 1, "Track"));
  EXPECT_EQ(pu::ControlText(&dialog, 1), "Track");
  EXPECT_EQ(pu::ControlText(&dialog, 800), "Method");
  auto *combo = pu::ControlAs<QComboBox>(&dialog, 804);
  // Items arrive as COM2, COM1, COM0, and the later single addItem must be sorted in as well.
  combo->addItems({"COM2", "COM1"});
  combo->addItem("COM0");
  ASSERT_EQ(combo->count(), 3);
  EXPECT_EQ(combo->itemText(0), "COM0"); // a sorted list keeps its order
  EXPECT_EQ(combo->itemText(2), "COM2");
  EXPECT_TRUE(pu::SetControlText(&dialog, 804, "COM2"));
  EXPECT_EQ(pu::ControlText(&dialog, 804), "COM2");
  // An unknown number is reported by false on writing and by empty text on reading.
  EXPECT_FALSE(pu::SetControlText(&dialog, 4711, "x"));
  EXPECT_EQ(pu::ControlText(&dialog, 4711), "");
  // Lowers the template's limit of 10 at run time, and typing obeys the new value at once.
  pu::SetControlLimit(&dialog, 751, 3);
  auto *limited = pu::ControlAs<QLineEdit>(&dialog, 751);
  QTest::keyClicks(limited, "12345");
  EXPECT_EQ(limited->text(), "123");
}

TEST(DialogFonts, MapToTheInstalledFamilies) {
  const QFont mono = pu::MapFont("Courier New", 8);
  EXPECT_EQ(mono.family(), "Liberation Mono");
  EXPECT_EQ(mono.pointSize(), 8);
  // QFontInfo describes the font actually matched, so this fails if a proportional substitute is
  // used on the machine.
  EXPECT_TRUE(QFontInfo(mono).fixedPitch());
  const QFont sans = pu::MapFont("MS Sans Serif", 8);
  EXPECT_EQ(sans.pointSize(), 8);
  // No particular family is demanded for the proportional font.
  EXPECT_FALSE(sans.family().isEmpty());
}

} // namespace
