// Reference Number Tracking: the shipper box from the profile, the checks with their
// messages, highlight and focus, what goes beyond twenty lines or a box's limit, and whole
// batches against qrb-hostsim.
#include "hostsim/HostData.h"
#include "inquiries/ui/CRefTrackDlg.h"
#include "inquiries/ui/CTrackNumbersDlg.h"
#include "link/KitPorts.h"
#include "link/Line.h"
#include "link/ui/CLinkStateButton.h"
#include "platform/Desktop.h"
#include "platform/MessageBox.h"
#include "platform/ui/DialogTemplate.h"
#include "tests/inquiries/EntryDialogDriving.h"
#include "tests/inquiries/HostSimInstallation.h"
#include "tests/support/QtPrint.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using inquirytest::Focused;
using inquirytest::HostSimInstallation;
using inquirytest::PasteInto;
using inquirytest::Poller;
using inquirytest::TypeHere;
using platform::ui::Control;
using platform::ui::ControlAs;
using platform::ui::ControlText;
using R = CRefTrackDlg;

// Shared helpers for driving the window by keys and clicks. The recorded boxes, port openings and
// help contexts come from the base fixture.
class RefTrackDlgTest : public inquirytest::EntryDialogTest {
protected:
  static std::unique_ptr<R> Open() { return OpenShown<R>(); }
  static QPlainTextEdit *Box(QWidget *dlg, int id = R::kReferenceBox) {
    return ControlAs<QPlainTextEdit>(dlg, id);
  }
  // Qt returns a line break inside a selection as a paragraph separator and not as \n, so this
  // suits the selections within one line that the tests expect.
  static QString Selected(QWidget *dlg, int id = R::kReferenceBox) {
    return Box(dlg, id)->textCursor().selectedText();
  }
  // Types the shipper number over what the box holds, then the lines into the box.
  static void Fill(R *dlg, const QString &shipper, const QString &lines) {
    auto *shipperBox = ControlAs<QLineEdit>(dlg, R::kShipperBox);
    shipperBox->setFocus();
    shipperBox->selectAll();
    QTest::keyClick(shipperBox, Qt::Key_Delete);
    TypeHere(shipper);
    QTest::keyClick(Focused(), Qt::Key_Tab, Qt::ShiftModifier); // back to the reference box
    TypeHere(lines);
  }
  // When a batch is sent, the click returns only after it has ended. Whatever has to act during
  // the batch must be set up before this call.
  static void ClickTrack(QWidget *dlg) {
    QTest::mouseClick(Control(dlg, R::kTrackButton), Qt::LeftButton);
  }
};

TEST_F(RefTrackDlgTest, OpensWithItsLabelsAndTheFocusInTheReferenceBox) {
  auto dlg = Open();
  EXPECT_EQ(dlg->objectName(), "d1680");
  EXPECT_EQ(dlg->windowTitle(), "Reference Number Tracking");
  EXPECT_EQ(ControlText(dlg.get(), R::kTrackButton), "&Track ");
  EXPECT_EQ(ControlText(dlg.get(), R::kStatusLine), "Modem Off-Line");
  EXPECT_EQ(Focused(), Box(dlg.get()));
  EXPECT_EQ(dlg->Picture()->Control(), Control(dlg.get(), R::kPicture));
  // The fixed labels share the object name c-1, so they are found together and compared as a list,
  // in the order of the window's children.
  const QList<QLabel *> labels = dlg->findChildren<QLabel *>("c-1");
  QStringList texts;
  for (QLabel *label : labels)
    texts << label->text();
  EXPECT_EQ(texts, (QStringList{"Enter Up To 20 Reference Numbers:", "Shipper Number :"}));
  QTest::keyClick(Focused(), Qt::Key_F1);
  // The help context is the dialog number from the object name, 1680, added to 0x20000.
  EXPECT_EQ(helpContexts_, QList<unsigned long>{0x20000 + 1680});
}

// Blanks do not count towards the shipper number: "12 345" has six characters but only five
// digits, and is refused. "12 3-456" passes, so that row gets as far as its bad reference.
TEST_F(RefTrackDlgTest, RefusedInputIsNamedHighlightedAndNeverSent) {
  QString twentyOneLines;
  for (int i = 1; i <= 21; ++i)
    twentyOneLines += QString("REF%1\n").arg(i);
  const struct {
    const char *name;
    QString shipper;
    QString lines;
    QString message;
    // The control that must have the focus after the message. The selected text is compared only
    // when this is the reference box.
    int focus;
    QString selected;
  } cases[] = {
      {"shipper number of five digits and a blank", "12 345", "ABC",
       " A Shipper Number Must be At Least 6 Characters", R::kShipperBox, ""},
      {"bare prefix on line 2", "12 3-456", "ABC\n3s", "Reference Number 2 Is Invalid",
       R::kReferenceBox, "3S"},
      {"39 characters would not fit the slot with its prefix", "123456", "A\n\n" + QString(39, 'R'),
       "Reference Number 3 Is Invalid", R::kReferenceBox, QString(39, 'R')},
      {"no reference", "123456", "\n  \n", "You Must Enter At Least\nOne Reference Number",
       R::kReferenceBox, ""},
      {"twenty-one typed lines", "123456", twentyOneLines,
       "Up To 20 Reference Numbers Can Be Sent At Once", R::kReferenceBox, "REF21"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    boxes_.Clear();
    auto dlg = Open();
    Fill(dlg.get(), c.shipper, c.lines);
    ClickTrack(dlg.get());
    ASSERT_EQ(boxes_.Shown().size(), 1) << qPrintable(boxes_.Texts().join("; "));
    EXPECT_EQ(boxes_.Shown()[0].text, c.message);
    EXPECT_EQ(boxes_.Shown()[0].caption, "ERROR");
    EXPECT_EQ(Focused(), Control(dlg.get(), c.focus));
    if (c.focus == R::kReferenceBox) {
      EXPECT_EQ(Selected(dlg.get()), c.selected);
    }
    // Everything typed is still there, with the final line break added.
    EXPECT_TRUE(Box(dlg.get())->toPlainText().startsWith(c.lines.toUpper()));
    EXPECT_TRUE(Box(dlg.get())->toPlainText().endsWith('\n'));
    EXPECT_FALSE(dlg->Busy());
  }
  // Every refusal came before the link was touched: no row opened a port.
  EXPECT_EQ(portOpens_, 0);
}

// Pasted text is taken whole: more than twenty numbers are refused by name, with the first
// one too many highlighted, in Package Tracking and Reference Number Tracking alike.
TEST_F(RefTrackDlgTest, PastingTwentyFiveNumbersKeepsThemAllAndTrackRefusesTheExcess) {
  // The two numbers alternate, so index 20, the first one too many, is again a 1Z number.
  QStringList numbers;
  for (int i = 0; i < 25; ++i)
    numbers << (i % 2 == 0 ? "1Z4A7E2W0312345677" : "A1234567895");
  // Both dialogs go through the same steps. The open function returns the common base class, and
  // the box and button ids differ by row.
  const struct {
    const char *name;
    std::function<std::unique_ptr<QDialog>()> open;
    int box;
    int track;
    const char *message;
    const char *caption;
  } dialogs[] = {
      {"package tracking",
       [] { return std::make_unique<CTrackNumbersDlg>("Package Tracking", false); },
       CTrackNumbersDlg::kNumberBox, CTrackNumbersDlg::kTrackButton,
       "Up To 20 Tracking Numbers Can Be Sent At Once", "Velantra"},
      {"reference numbers", [] { return std::make_unique<CRefTrackDlg>(); }, R::kReferenceBox,
       R::kTrackButton, "Up To 20 Reference Numbers Can Be Sent At Once", "ERROR"},
  };
  for (const auto &d : dialogs) {
    SCOPED_TRACE(d.name);
    boxes_.Clear();
    std::unique_ptr<QDialog> dlg = d.open();
    dlg->show();
    QApplication::setActiveWindow(dlg.get());
    // A valid shipper number, so that the excess of numbers is what Reference Number Tracking
    // refuses.
    platform::ui::SetControlText(dlg.get(), R::kShipperBox, "123456");
    QPlainTextEdit *box = Box(dlg.get(), d.box);
    box->setFocus();
    PasteInto(box, numbers.join("\n").toLower());
    EXPECT_EQ(box->toPlainText(), numbers.join("\n"));
    // Typing goes on after the paste, on a line of its own.
    QTest::keyClick(box, Qt::Key_Return);
    TypeHere("B2046135788");
    EXPECT_EQ(box->toPlainText(), numbers.join("\n") + "\nB2046135788");

    QTest::mouseClick(Control(dlg.get(), d.track), Qt::LeftButton);
    ASSERT_EQ(boxes_.Shown().size(), 1);
    EXPECT_EQ(boxes_.Shown()[0].text, d.message);
    EXPECT_EQ(boxes_.Shown()[0].caption, d.caption);
    EXPECT_EQ(Focused(), box);
    EXPECT_EQ(Selected(dlg.get(), d.box), numbers[20]);
    // The same number stands on many lines, so the selected text alone does not tell which one is
    // marked. Block 20, counted from 0, is the twenty-first line.
    EXPECT_EQ(box->textCursor().blockNumber(), 20);
  }
  EXPECT_EQ(portOpens_, 0);
}

TEST_F(RefTrackDlgTest, ShipperBoxSaysSoWhenItCutsAPaste) {
  auto dlg = Open();
  auto *shipper = ControlAs<QLineEdit>(dlg.get(), R::kShipperBox);
  shipper->setFocus();
  // Twelve characters, of which ten fit. The hyphen takes up a place, so the box ends at 001.
  PasteInto(shipper, "4x2y87-00123");
  EXPECT_EQ(boxes_.Texts(), QStringList{"Enter No More Than 10 Characters"});
  EXPECT_EQ(shipper->text(), "4X2Y87-001");
}

// Adds the paging of replies for tests that run a batch against the simulator.
class RefTrackHostTest : public RefTrackDlgTest {
protected:
  // Once the batch is complete, records every reply with Next, then presses OK.
  std::unique_ptr<Poller> PageAndClose(R &dlg, QList<QStringList> &shown) {
    // Shared because the callback runs after this function has returned and still needs the clock.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    return std::make_unique<Poller>([&dlg, &shown, clock] {
      CResponseDlg *response = dlg.Batch().ResponseWindow();
      // Gives up after 30 seconds by cancelling the batch, so that a stuck one ends as a failed
      // check and not as a test that hangs.
      if (clock->elapsed() > 30000) {
        dlg.Batch().RequestCancel();
        return true;
      }
      if (response == nullptr || ControlText(response, 950) != "Inquiries Completed")
        return false;
      // Each page is read before Next is pressed, and Next is not pressed on the last page: two
      // replies mean one click.
      for (int i = 0; i < response->Total(); ++i) {
        shown << response->Lines();
        if (i + 1 < response->Total())
          ControlAs<QPushButton>(response, 970)->click();
      }
      ControlAs<QPushButton>(response, 2)->click();
      return true;
    });
  }
};

TEST_F(RefTrackHostTest, TracksReferencesUnderTheTypedShipperNumber) {
  HostSimInstallation install;
  ASSERT_TRUE(install.Start()) << qPrintable(install.Error());
  // The expected replies are computed from the default host data, so the test does not repeat
  // their full text.
  auto data = hostsim::HostData::Load(hostsim::HostData::DefaultPath(), nullptr);
  ASSERT_TRUE(data.has_value());

  auto dlg = Open();
  EXPECT_EQ(ControlText(dlg.get(), R::kShipperBox), inquirytest::kShipperNumber);
  // po44721 gets the prefix 3S, while "3S RMA5531" has it already and only loses its blank. The
  // empty line between them makes no inquiry.
  Fill(dlg.get(), "4x-2y87", "po44721\n\n3S RMA5531");
  QList<QStringList> shown;
  auto pager = PageAndClose(*dlg, shown);
  ClickTrack(dlg.get());

  EXPECT_TRUE(boxes_.Shown().isEmpty()) << qPrintable(boxes_.Texts().join("; "));
  // For each inquiry the response file holds the reference sent, a line break, the reply and a
  // closing bar. The shipper number is looked up without its hyphen, although the box goes on
  // showing it.
  QByteArray expected;
  for (const QByteArray reference : {"3SPO44721", "3SRMA5531"})
    expected += reference + "\r\n" +
                QByteArray::fromStdString(data->ReferenceReply("4X2Y87", reference.data())) + "|";
  EXPECT_EQ(install.ResponseFile(), expected);
  ASSERT_EQ(shown.size(), 2);
  // The first reference names two packages.
  EXPECT_TRUE(shown[0].join('\n').contains("1Z4A7E2W0312345677"));
  EXPECT_TRUE(shown[0].join('\n').contains("1Z9X0R5V0318877662"));
  EXPECT_TRUE(shown[1].join('\n').contains("VLA004512GR0001234561"));

  // A tracked text is emptied; the shipper number stays for the next batch.
  EXPECT_EQ(Box(dlg.get())->toPlainText(), "");
  EXPECT_EQ(ControlText(dlg.get(), R::kShipperBox), "4X-2Y87");
  EXPECT_FALSE(dlg->Busy());
  for (int id :
       {int(R::kReferenceBox), int(R::kShipperBox), int(R::kTrackButton), int(R::kCancelButton)})
    EXPECT_TRUE(Control(dlg.get(), id)->isEnabled()) << id;
  EXPECT_EQ(ControlText(dlg.get(), R::kStatusLine), "Modem On-Line");
  // The focus may return only after further events have run, so this waits up to two seconds for
  // it.
  EXPECT_TRUE(inquirytest::PumpUntil([&] { return dlg->focusWidget() == Box(dlg.get()); }, 2000));
}

// Each row starts its own installation, so one failure cannot affect the next. The cancel row
// presses Escape during the batch; in the others the simulator's arguments bring the failure
// about.
TEST_F(RefTrackHostTest, AHostErrorOrCancelLeavesTheTextAndTheWindowUsable) {
  for (const auto &c : inquirytest::kBatchFailures) {
    SCOPED_TRACE(c.name);
    HostSimInstallation install;
    ASSERT_TRUE(install.Start(c.simulatorArguments)) << qPrintable(install.Error());
    boxes_.Clear();
    auto dlg = Open();
    Fill(dlg.get(), "4X2Y87", "PO44721");
    bool cancelWasDefault = false;
    Poller canceller([&] {
      // Rows without a cancel return true at once, which ends the poller. A cancel row returns
      // false and is asked again until responses are being processed.
      if (!c.cancel || ApplicationLinkState().state != LinkStates::ProcessingResponses)
        return !c.cancel;
      // Read during the batch, when Cancel is the default button. Afterwards it must not be, which
      // is checked below.
      cancelWasDefault = ControlAs<QPushButton>(dlg.get(), R::kCancelButton)->isDefault();
      QTest::keyClick(dlg.get(), Qt::Key_Escape);
      return true;
    });
    ClickTrack(dlg.get());

    ASSERT_EQ(boxes_.Texts().size(), 1);
    // The box also names the inquiry that got no reply.
    EXPECT_TRUE(boxes_.Texts()[0].startsWith(QString(c.message) + "\n\nNo reply was stored for "))
        << qPrintable(boxes_.Texts()[0]);
    // For a cancel row this also shows that the poller ran: had it never acted, the flag would
    // still be false.
    EXPECT_EQ(cancelWasDefault, c.cancel);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(dlg->Busy());
    // The failed batch keeps the reference, with the final line break that Track adds, so it can
    // be sent again.
    EXPECT_EQ(Box(dlg.get())->toPlainText(), "PO44721\n");
    EXPECT_TRUE(Control(dlg.get(), R::kTrackButton)->isEnabled());
    EXPECT_FALSE(ControlAs<QPushButton>(dlg.get(), R::kCancelButton)->isDefault());
    EXPECT_EQ(ControlText(dlg.get(), R::kStatusLine), "Modem Off-Line");
    EXPECT_EQ(install.ResponseFile(), "");
  }
}

} // namespace
