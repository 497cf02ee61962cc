// Shipment Tracking: the key kinds and their labels, the automatic advance from box to
// box, the checks with the focus where they put it, batches against qrb-hostsim by each
// key kind, and a package of the reply tracked by a double-click.
#include "hostsim/HostData.h"
#include "inquiries/InquiryRecord.h"
#include "inquiries/ui/CShipTrackDlg.h"
#include "link/KitPorts.h"
#include "link/Line.h"
#include "platform/Desktop.h"
#include "platform/MessageBox.h"
#include "platform/ui/DialogTemplate.h"
#include "tests/inquiries/EntryDialogDriving.h"
#include "tests/inquiries/HostSimInstallation.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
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
using S = CShipTrackDlg;

// Drives a real Shipment Tracking window with simulated clicks and keystrokes and reads back what
// the window did. The evidence sits in inherited members: boxes_ holds the message boxes,
// helpContexts_ the help requests and portOpens_ the count of port openings. Loops that compare
// messages case by case clear boxes_ first, so an exact comparison sees the messages of one case.
class ShipTrackDlgTest : public inquirytest::EntryDialogTest {
protected:
  static std::unique_ptr<S> Open() { return OpenShown<S>(); }
  // Clicks near the top left corner. QTest would otherwise click the centre, which on a wide radio
  // button can lie to the right of its label, outside the part that reacts.
  static void Click(S *dlg, int id) {
    QTest::mouseClick(Control(dlg, id), Qt::LeftButton, {}, QPoint(4, 4));
  }
  // Chooses the kind, then types each box from the shipper box on.
  static void Fill(S *dlg, int kindRadio, const QString &shipper, const QString &key,
                   const QString &line = {}) {
    // Choosing a kind puts the focus on the key box, so the shipper box has to be focused by hand
    // afterwards.
    Click(dlg, kindRadio);
    auto *shipperBox = ControlAs<QLineEdit>(dlg, S::kShipperBox);
    shipperBox->setFocus();
    // The shipper number survives a batch, so on a reused window new text would be added to the
    // old. The key and line boxes are not cleared here: callers bring a new window or one whose
    // batch has emptied them.
    shipperBox->clear();
    TypeHere(shipper);
    // A ten-character shipper number has already moved the focus on, and a further Tab would leave
    // the key box behind. A shorter one such as 4X2Y87 stays put and needs the Tab.
    if (Focused() == shipperBox)
      QTest::keyClick(shipperBox, Qt::Key_Tab);
    TypeHere(key);
    if (!line.isEmpty()) {
      // The same rule for the key: 21 characters move on to the line box by themselves, while
      // "904" needs the Tab.
      if (Focused() == Control(dlg, S::kKeyBox))
        QTest::keyClick(Focused(), Qt::Key_Tab);
      TypeHere(line);
    }
  }
  std::string Boxes() const { return boxes_.Texts().join("; ").toStdString(); }
};

TEST_F(ShipTrackDlgTest, KeyKindsSetTheLabelsAndTheLineBox) {
  auto dlg = Open();
  EXPECT_EQ(dlg->objectName(), "d1710");
  EXPECT_EQ(dlg->windowTitle(), "Shipment Tracking");
  EXPECT_EQ(ControlText(dlg.get(), S::kStatusLine), "Modem Off-Line");
  EXPECT_EQ(dlg->KeyKind(), kShipmentByTracking);
  EXPECT_TRUE(platform::ui::IsControlChecked(dlg.get(), S::kByTracking));
  EXPECT_EQ(Focused(), Control(dlg.get(), S::kKeyBox));
  // Tracking is the kind at opening, so it comes last here; that way each click really changes the
  // kind, and the last one also proves the way back from the other kinds.
  const struct {
    int radio;
    qint16 kind;
    const char *keyLabel;
    const char *lineLabel;
    bool lineBox;
  } kinds[] = {
      {S::kByPickupRecord, kShipmentByPickupRecord,
       "Pickup Record Number :", "Line Number :", true},
      {S::kByReference, kShipmentByReference, "Reference Number :", "", false},
      {S::kByTracking, kShipmentByTracking, "Tracking Number :", "", false},
  };
  for (const auto &k : kinds) {
    SCOPED_TRACE(k.keyLabel);
    EXPECT_EQ(ControlText(dlg.get(), S::kKeyLabel).isEmpty(), false);
    Click(dlg.get(), k.radio);
    EXPECT_EQ(dlg->KeyKind(), k.kind);
    EXPECT_EQ(ControlText(dlg.get(), S::kKeyLabel), k.keyLabel);
    EXPECT_EQ(ControlText(dlg.get(), S::kLineLabel), k.lineLabel);
    // isVisible() is true only if the whole window is shown, so this check depends on Open()
    // returning a shown window.
    EXPECT_EQ(Control(dlg.get(), S::kLineBox)->isVisible(), k.lineBox);
    EXPECT_EQ(Focused(), Control(dlg.get(), S::kKeyBox));
  }
  // The line box keeps what it holds while hidden.
  Click(dlg.get(), S::kByPickupRecord);
  // The click on the kind left the focus on the key box, and TypeHere types wherever the focus is.
  ControlAs<QLineEdit>(dlg.get(), S::kLineBox)->setFocus();
  TypeHere("7");
  Click(dlg.get(), S::kByTracking);
  EXPECT_FALSE(Control(dlg.get(), S::kLineBox)->isVisible());
  EXPECT_EQ(ControlText(dlg.get(), S::kLineBox), "7");

  QTest::keyClick(Focused(), Qt::Key_F1);
  // The whole list is compared, so one F1 must give exactly one help request. 1710 is the number
  // in the window's object name, d1710.
  EXPECT_EQ(helpContexts_, QList<unsigned long>{0x20000 + 1710});
}

TEST_F(ShipTrackDlgTest, AFullBoxMovesTheFocusOnAndAPasteBeyondItIsCutWithAMessage) {
  auto dlg = Open();
  auto *shipper = ControlAs<QLineEdit>(dlg.get(), S::kShipperBox);
  shipper->setFocus();
  // Nine characters, one short of the limit of ten: the focus must not move yet.
  TypeHere("4x2y87123");
  EXPECT_EQ(Focused(), shipper);
  TypeHere("4");
  EXPECT_EQ(Focused(), Control(dlg.get(), S::kKeyBox)); // the tenth character moves on
  // Lower-case typing arrives in the box as capitals.
  EXPECT_EQ(shipper->text(), "4X2Y871234");

  // A 21-character tracking number fills the key box and moves on to Track.
  TypeHere("vla004512gr000123456");
  EXPECT_EQ(Focused(), Control(dlg.get(), S::kKeyBox));
  TypeHere("1");
  EXPECT_EQ(Focused(), Control(dlg.get(), S::kTrackButton));

  // With a pickup record the full key box moves on to the line box, and a full line box
  // to Track; typing in the line box leaves the full shipper box alone.
  Click(dlg.get(), S::kByPickupRecord);
  // The box still holds the 21-character tracking number, because a change of kind does not empty
  // it. Without the clear there would be no room for the nines.
  ControlAs<QLineEdit>(dlg.get(), S::kKeyBox)->clear();
  TypeHere(QString(21, '9'));
  EXPECT_EQ(Focused(), Control(dlg.get(), S::kLineBox));
  // Two of four characters keep the focus here; "3A" then fills the box with "123A" and moves on.
  TypeHere("12");
  EXPECT_EQ(Focused(), Control(dlg.get(), S::kLineBox));
  TypeHere("3A");
  EXPECT_EQ(Focused(), Control(dlg.get(), S::kTrackButton));
  // Filling a box exactly to its limit is no error, so the steps above must not have raised a
  // message.
  EXPECT_TRUE(boxes_.Shown().isEmpty()) << Boxes();

  // The pastes are 12, 23 and 5 characters long for limits of 10, 21 and 4. The front part is
  // kept: the 23-character key loses its final "DE".
  const struct {
    int box;
    const char *pasted;
    const char *kept;
    int limit;
  } pastes[] = {
      {S::kShipperBox, "4X2Y8712345X", "4X2Y871234", 10},
      {S::kKeyBox, "1Z4A7E2W0312345677ABCDE", "1Z4A7E2W0312345677ABC", 21},
      {S::kLineBox, "12345", "1234", 4},
  };
  for (const auto &p : pastes) {
    SCOPED_TRACE(p.pasted);
    boxes_.Clear();
    // The line box can take the paste because the pickup record kind chosen above is still in
    // force.
    auto *box = ControlAs<QLineEdit>(dlg.get(), p.box);
    box->setFocus();
    box->clear();
    PasteInto(box, p.pasted);
    // One message for the whole paste, however many characters are cut off.
    EXPECT_EQ(boxes_.Texts(),
              QStringList{QString("Enter No More Than %1 Characters").arg(p.limit)});
    EXPECT_EQ(box->text(), p.kept);
  }
}

TEST_F(ShipTrackDlgTest, TrackRefusesInputWithTheFocusOnTheBoxAtFault) {
  // Most rows leave the focus somewhere other than the box at fault, so the check has to move it:
  // "no line number" presses Enter in the key box and must end in the line box. "4X 2Y8" has six
  // characters but five without its blank, and " - " has nothing left once blanks and hyphens are
  // dropped.
  const struct {
    const char *name;
    int kind;
    const char *shipper;
    const char *key;
    const char *line;
    const char *message;
    int focus;
  } cases[] = {
      {"five-character shipper number", S::kByTracking, "4X 2Y8", "1Z4A7E2W0312345677", "",
       " A Shipper Number Must be At Least 6 Characters", S::kShipperBox},
      {"bad check digit", S::kByTracking, "4X2Y87", "1Z4A7E2W0312345670", "",
       "Invalid Tracking Number", S::kKeyBox},
      {"reference of blanks", S::kByReference, "4X2Y87", " - ", "", "Invalid Reference Number",
       S::kKeyBox},
      {"no pickup record", S::kByPickupRecord, "4X2Y87", "", "7", "Invalid Pickup Record Number",
       S::kKeyBox},
      {"no line number", S::kByPickupRecord, "4X2Y87", "123", "", "Invalid Line Number",
       S::kLineBox},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    boxes_.Clear();
    // Refused input stays in the boxes, so each case gets a new window.
    auto dlg = Open();
    Fill(dlg.get(), c.kind, c.shipper, c.key, c.line);
    QTest::keyClick(Focused(), Qt::Key_Return); // Track is the default button
    EXPECT_EQ(boxes_.Texts(), QStringList{c.message});
    // value(0) gives an empty entry if no box was shown, so a missing message fails the check
    // without an out-of-range access.
    EXPECT_EQ(boxes_.Shown().value(0).caption, "Velantra");
    EXPECT_EQ(Focused(), Control(dlg.get(), c.focus));
    EXPECT_EQ(ControlText(dlg.get(), S::kKeyBox), c.key); // nothing is emptied
  }
  // Checked once after the loop: none of the refused inputs may have got as far as opening the
  // port.
  EXPECT_EQ(portOpens_, 0);
}

class ShipTrackHostTest : public ShipTrackDlgTest {
protected:
  // Once the batch is complete, keeps the reply's lines and presses OK; before that,
  // optionally double-clicks the line that starts with doubleClick.
  std::unique_ptr<Poller> ReadAndClose(S &dlg, QStringList &lines) {
    // The poller outlives this call, so its callback shares ownership of the clock. The window and
    // the list of lines are held by reference and must outlive the poller.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    return std::make_unique<Poller>([&dlg, &lines, clock] {
      CResponseDlg *response = dlg.Batch().ResponseWindow();
      // Gives up after 30 seconds by cancelling the batch, so that a stalled reply does not hang
      // the test. The lines then stay empty and the caller's check for the package fails.
      if (clock->elapsed() > 30000) {
        dlg.Batch().RequestCancel();
        return true;
      }
      // Returning false asks for another poll: the window may not exist yet, or may still be
      // receiving.
      if (response == nullptr || ControlText(response, 950) != "Inquiries Completed")
        return false;
      // The lines are copied before OK closes the window they are read from.
      lines = response->Lines();
      ControlAs<QPushButton>(response, 2)->click();
      return true;
    });
  }
};

TEST_F(ShipTrackHostTest, TracksAShipmentByEachKeyKind) {
  HostSimInstallation install;
  ASSERT_TRUE(install.Start()) << qPrintable(install.Error());
  // The test loads the host data itself to work out the reply it expects, so the expected bytes
  // are not written out by hand.
  auto data = hostsim::HostData::Load(hostsim::HostData::DefaultPath(), nullptr);
  ASSERT_TRUE(data.has_value());
  const struct {
    const char *name;
    int kind;
    char letter;
    const char *shipper;
    const char *key;
    const char *line;
    QByteArray sent;
    const char *firstPackage;
  } cases[] = {
      {"tracking number", S::kByTracking, 'T', "4x2y87", "1z4a7e2w 0312345677", "",
       "1Z4A7E2W0312345677", "1Z4A7E2W0312345677"},
      {"reference number", S::kByReference, 'R', "4X2Y87", "3s-po44721", "", "3SPO44721",
       "1Z4A7E2W0312345677"},
      {"pickup record with line 12A", S::kByPickupRecord, 'P', "7Q5518", "904", "12a", "9040012",
       "1Z5518W40300000117"},
  };
  auto dlg = Open();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    boxes_.Clear();
    QApplication::setActiveWindow(dlg.get()); // back from the closed RESPONSE window
    Fill(dlg.get(), c.kind, c.shipper, c.key, c.line);
    QStringList lines;
    // The poller must exist before Track is clicked, because the RESPONSE window opens and closes
    // while that click is still being handled.
    auto reader = ReadAndClose(*dlg, lines);
    Click(dlg.get(), S::kTrackButton);

    EXPECT_TRUE(boxes_.Shown().isEmpty()) << Boxes();
    const QByteArray shipper = QByteArray(c.shipper).toUpper();
    // The file holds the key as sent, a line end, the host's reply and a closing "|".
    EXPECT_EQ(install.ResponseFile(),
              c.sent + "\r\n" +
                  QByteArray::fromStdString(
                      data->ShipmentReply(shipper.toStdString(), c.letter, c.sent.toStdString())) +
                  "|");
    EXPECT_TRUE(lines.join('\n').contains(c.firstPackage)) << lines.join('\n').toStdString();
    // The key and the line are emptied; the shipper number and the kind stay.
    EXPECT_EQ(ControlText(dlg.get(), S::kKeyBox), "");
    EXPECT_EQ(ControlText(dlg.get(), S::kLineBox), "");
    EXPECT_EQ(ControlText(dlg.get(), S::kShipperBox), shipper);
    EXPECT_TRUE(platform::ui::IsControlChecked(dlg.get(), c.kind));
    // Asks the window for its own focus widget, which does not depend on the window being the
    // active one again.
    EXPECT_EQ(dlg->focusWidget(), Control(dlg.get(), S::kKeyBox));
    for (int id : {int(S::kShipperBox), int(S::kKeyBox), int(S::kByTracking),
                   int(S::kByPickupRecord), int(S::kTrackButton)})
      EXPECT_TRUE(Control(dlg.get(), id)->isEnabled()) << id;
    EXPECT_EQ(ControlText(dlg.get(), S::kStatusLine), "Modem On-Line");
  }
}

TEST_F(ShipTrackHostTest, AHostErrorOrCancelEmptiesTheKeyAndLeavesTheWindowUsable) {
  for (const auto &c : inquirytest::kBatchFailures) {
    SCOPED_TRACE(c.name);
    HostSimInstallation install;
    ASSERT_TRUE(install.Start(c.simulatorArguments)) << qPrintable(install.Error());
    boxes_.Clear();
    auto dlg = Open();
    Fill(dlg.get(), S::kByPickupRecord, "4X2Y87", "123", "7");
    // The early return serves two cases: without a cancel it yields true and polling ends at once;
    // with one it yields false until the batch waits for replies, and then Cancel is clicked.
    Poller canceller([&] {
      if (!c.cancel || ApplicationLinkState().state != LinkStates::ProcessingResponses)
        return !c.cancel;
      Click(dlg.get(), S::kCancelButton);
      return true;
    });
    Click(dlg.get(), S::kTrackButton);

    // Stops the test here if the count is wrong, since the next check indexes the first text.
    ASSERT_EQ(boxes_.Texts().size(), 1);
    // The box also names the inquiry that got no reply.
    EXPECT_TRUE(boxes_.Texts()[0].startsWith(QString(c.message) + "\n\nNo reply was stored for "))
        << qPrintable(boxes_.Texts()[0]);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(dlg->Busy());
    // A failed batch empties the key and line as a good one does, unlike input refused before
    // sending, which stays.
    EXPECT_EQ(ControlText(dlg.get(), S::kKeyBox), "");
    EXPECT_EQ(ControlText(dlg.get(), S::kLineBox), "");
    EXPECT_EQ(ControlText(dlg.get(), S::kShipperBox), "4X2Y87");
    EXPECT_EQ(dlg->KeyKind(), kShipmentByPickupRecord);
    EXPECT_TRUE(Control(dlg.get(), S::kTrackButton)->isEnabled());
    EXPECT_EQ(ControlText(dlg.get(), S::kStatusLine), "Modem Off-Line");
  }
}

// A double-click on a package line of the shipment reply tracks that package in a second
// RESPONSE window; a double-click on a line that names no package does nothing.
TEST_F(ShipTrackHostTest, DoubleClickOnAPackageLineTracksThatPackage) {
  HostSimInstallation install;
  ASSERT_TRUE(install.Start()) << qPrintable(install.Error());
  auto dlg = Open();
  Fill(dlg.get(), S::kByReference, "4X2Y87", "3SPO44721");

  auto doubleClick = [](QListWidget *list, int row) {
    // A row outside the visible part cannot be hit, so it is scrolled into view before its
    // rectangle is taken. That rectangle is in viewport coordinates, hence the clicks go to the
    // viewport.
    list->scrollToItem(list->item(row));
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
  };
  QStringList nestedLines;
  int nestedType = -1;
  bool headingIgnored = false;
  // Set up before the driver below, which presses OK on the outer window right after its
  // double-click. The nested window must therefore be read and closed by this second poller while
  // that double-click is still being handled.
  Poller nestedCloser([&] {
    CResponseDlg *outer = dlg->Batch().ResponseWindow();
    if (outer == nullptr)
      return false;
    // The second RESPONSE window is found as a child of the first.
    for (CResponseDlg *nested : outer->findChildren<CResponseDlg *>()) {
      if (ControlText(nested, 950) != "Inquiries Completed")
        continue;
      nestedLines = nested->Lines();
      nestedType = nested->InquiryType();
      ControlAs<QPushButton>(nested, 2)->click();
      return true;
    }
    return false;
  });
  Poller outerDriver([&] {
    CResponseDlg *outer = dlg->Batch().ResponseWindow();
    if (outer == nullptr || ControlText(outer, 950) != "Inquiries Completed")
      return false;
    auto *list = ControlAs<QListWidget>(outer, 730);
    // The heading line starts with a word that is no tracking number.
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->text().startsWith("PACKAGE")) {
        doubleClick(list, i);
        // Evaluated straight after the double-click: no nested window, and a running count of 1,
        // which is the outer batch itself, still counted while its window is open.
        headingIgnored =
            outer->findChildren<CResponseDlg *>().isEmpty() && InquiryBatch::RunningCount() == 1;
      }
    // A separate pass, so that the heading is judged before any nested window has been opened.
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->text().startsWith("1Z9X0R5V0318877662"))
        doubleClick(list, i);
    ControlAs<QPushButton>(outer, 2)->click();
    return true;
  });
  Click(dlg.get(), S::kTrackButton);

  EXPECT_TRUE(boxes_.Shown().isEmpty()) << Boxes();
  EXPECT_TRUE(headingIgnored);
  // The package is followed up as a tracking inquiry, although the outer window came from a
  // reference number.
  EXPECT_EQ(nestedType, kTrackingInquiry);
  ASSERT_FALSE(nestedLines.isEmpty());
  EXPECT_TRUE(nestedLines[0].contains("1Z9X0R5V0318877662")) << nestedLines[0].toStdString();
  // Both batches, outer and nested, must have left the count.
  EXPECT_EQ(InquiryBatch::RunningCount(), 0);
  EXPECT_FALSE(dlg->Busy());
}

} // namespace
