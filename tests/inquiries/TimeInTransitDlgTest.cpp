// Ground Time In Transit: the kinds and typing limits, Send's checks with the focus where
// they put it, and whole requests against qrb-hostsim with each kind of answer, an empty
// reply, a host error and Cancel while the request runs.
#include "inquiries/ReplyHistory.h"
#include "inquiries/TransitRequest.h"
#include "inquiries/ui/CTimeInTransitDlg.h"
#include "link/KitPorts.h"
#include "link/Line.h"
#include "link/ui/CLinkStateButton.h"
#include "platform/Desktop.h"
#include "platform/MessageBox.h"
#include "platform/ui/DialogTemplate.h"
#include "tests/inquiries/EntryDialogDriving.h"
#include "tests/inquiries/HostSimInstallation.h"
#include "tests/support/QtPrint.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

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
using D = CTimeInTransitDlg;

// Drives a real Ground Time In Transit window by clicks and typing, and judges it by its controls,
// its focus and the message boxes recorded in boxes_. Send runs the whole request inside the
// click, so whatever has to happen during a request is done by a Poller created beforehand, and
// the checks after the click see the finished state.
class TimeInTransitDlgTest : public inquirytest::EntryDialogTest {
protected:
  static std::unique_ptr<D> Open() { return OpenShown<D>(); }
  // Uses a point near the corner, since the centre of a wide radio button can lie outside the part
  // that reacts to a click.
  static void Click(D *dlg, int id) {
    QTest::mouseClick(Control(dlg, id), Qt::LeftButton, {}, QPoint(4, 4));
  }
  // Fills both boxes as the user would: choose the kind, type the text.
  static void Fill(D *dlg, int originKind, const QString &origin, int destinationKind,
                   const QString &destination) {
    // The click also moves the focus to the box that belongs to the kind, which is what sends the
    // typed text to the right place. Nothing is cleared, so callers start from a new window or
    // press Clear first.
    Click(dlg, originKind);
    TypeHere(origin);
    Click(dlg, destinationKind);
    TypeHere(destination);
  }
  // The answer box of a request: text and caption.
  std::string LastBox() const {
    // Gives "caption: text" of the latest box, or an empty string if none was shown, so a missing
    // box shows up as a failed comparison.
    return boxes_.Shown().isEmpty()
               ? std::string()
               : (boxes_.Shown().back().caption + ": " + boxes_.Shown().back().text).toStdString();
  }
};

TEST_F(TimeInTransitDlgTest, OpensWithZipCodesAndTheKindButtonsSetTheLabels) {
  auto dlg = Open();
  EXPECT_EQ(dlg->objectName(), "d1830");
  EXPECT_EQ(dlg->windowTitle(), "Ground Time In Transit");
  EXPECT_TRUE(platform::ui::IsControlChecked(dlg.get(), D::kOriginZip));
  EXPECT_TRUE(platform::ui::IsControlChecked(dlg.get(), D::kDestinationZip));
  // These opening labels differ from the "Enter Zip Code -" that a click on the ZIP button sets,
  // although ZIP is already chosen.
  EXPECT_EQ(ControlText(dlg.get(), D::kOriginLabel), "Origin Number -");
  EXPECT_EQ(ControlText(dlg.get(), D::kDestinationLabel), "Destination Number -");
  EXPECT_EQ(ControlText(dlg.get(), D::kStatusLine), "Modem Off-Line");
  EXPECT_EQ(Focused(), Control(dlg.get(), D::kOriginBox));
  // Stops the test on a null picture, because the next line dereferences it.
  ASSERT_NE(dlg->Picture(), nullptr);
  EXPECT_EQ(dlg->Picture()->Control(), Control(dlg.get(), D::kPicture));

  // In both groups ZIP comes last. It is the kind at opening, so clicking another one first makes
  // the later return to ZIP a real change.
  const struct {
    int radio;
    const char *label;
    int labelId;
    int box;
  } buttons[] = {
      {D::kOriginShipper, "Enter Shipper Number -", D::kOriginLabel, D::kOriginBox},
      {D::kOriginTracking, "Enter Tracking Number -", D::kOriginLabel, D::kOriginBox},
      {D::kOriginZip, "Enter Zip Code -", D::kOriginLabel, D::kOriginBox},
      {D::kDestinationShipper, "Enter Shipper Number -", D::kDestinationLabel, D::kDestinationBox},
      {D::kDestinationZip, "Enter Zip Code -", D::kDestinationLabel, D::kDestinationBox},
  };
  for (const auto &b : buttons) {
    SCOPED_TRACE(b.label);
    Click(dlg.get(), b.radio);
    EXPECT_TRUE(platform::ui::IsControlChecked(dlg.get(), b.radio));
    EXPECT_EQ(ControlText(dlg.get(), b.labelId), b.label);
    EXPECT_EQ(Focused(), Control(dlg.get(), b.box));
  }

  // Clear empties both boxes and starts over with ZIP codes.
  Fill(dlg.get(), D::kOriginTracking, "1z4a7e2w", D::kDestinationShipper, "4x2y87");
  // Typed in lower case and stored in capitals; this also proves that there was something for
  // Clear to remove.
  EXPECT_EQ(ControlText(dlg.get(), D::kOriginBox), "1Z4A7E2W");
  Click(dlg.get(), D::kClearButton);
  EXPECT_EQ(ControlText(dlg.get(), D::kOriginBox), "");
  EXPECT_EQ(ControlText(dlg.get(), D::kDestinationBox), "");
  EXPECT_EQ(dlg->OriginKind(), inquiries::Kind::ZipCode);
  EXPECT_EQ(dlg->DestinationKind(), inquiries::Kind::ZipCode);
  EXPECT_TRUE(platform::ui::IsControlChecked(dlg.get(), D::kOriginZip));
  EXPECT_TRUE(platform::ui::IsControlChecked(dlg.get(), D::kDestinationZip));
  // Clear brings back the labels of a newly opened window, not those of a click on ZIP.
  EXPECT_EQ(ControlText(dlg.get(), D::kOriginLabel), "Origin Number -");
  EXPECT_EQ(ControlText(dlg.get(), D::kDestinationLabel), "Destination Number -");
  EXPECT_EQ(Focused(), Control(dlg.get(), D::kOriginBox));

  QTest::keyClick(Focused(), Qt::Key_F1);
  // One F1, one help request; 1830 is the number in the object name d1830.
  EXPECT_EQ(helpContexts_, QList<unsigned long>{0x20000 + 1830});
  EXPECT_TRUE(boxes_.Shown().isEmpty());
}

// Each kind's box takes its typing limit; the next character is refused with a message and
// taken away, and so is the part of a paste beyond the limit.
TEST_F(TimeInTransitDlgTest, BoxesKeepTheirKindsTypingLimitAndSaySoWhenTheyCut) {
  // The typed texts are one character over the limit, so one message is due. For tracking the
  // limit of 22 leaves room for a 21-character number with one blank: the row has 9 + 1 + 12
  // characters and then the X that is refused. The pasted pair of numbers has 37 characters and
  // keeps the first number, the blank and "1Z9".
  const struct {
    const char *name;
    int radio;
    int box;
    QString text;
    bool paste;
    int limit;
  } cases[] = {
      {"zip code", D::kOriginZip, D::kOriginBox, "30301-12345", false, 10},
      {"shipper number", D::kOriginShipper, D::kOriginBox, "4X2Y874X2Y8", false, 10},
      {"21-character tracking number and one more", D::kOriginTracking, D::kOriginBox,
       "VLA004512 GR0001234561X", false, 22},
      {"pasted tracking number", D::kOriginTracking, D::kOriginBox,
       "1Z4A7E2W0312345677 1Z9X0R5V0318877662", true, 22},
      {"destination zip code", D::kDestinationZip, D::kDestinationBox, "30301-12345", false, 10},
      {"pasted destination shipper", D::kDestinationShipper, D::kDestinationBox, "4X2Y874X2Y87",
       true, 10},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    boxes_.Clear();
    auto dlg = Open();
    Click(dlg.get(), c.radio);
    // Stops here if the focus is elsewhere, since the text would otherwise go into the wrong
    // control.
    ASSERT_EQ(Focused(), Control(dlg.get(), c.box));
    if (c.paste)
      PasteInto(Focused(), c.text);
    else
      TypeHere(c.text);
    EXPECT_EQ(boxes_.Texts(),
              QStringList{QString("Enter No More Than %1 Characters").arg(c.limit)});
    // The typing limit reports under the caption "ERROR", whereas the checks made by Send use
    // "Velantra".
    EXPECT_EQ(boxes_.Shown().value(0).caption, "ERROR");
    // The texts are written in capitals, so the kept part can be compared directly with their
    // first characters.
    EXPECT_EQ(ControlText(dlg.get(), c.box), c.text.left(c.limit));
  }
  // Typing and pasting alone must not open the port.
  EXPECT_EQ(portOpens_, 0);
}

TEST_F(TimeInTransitDlgTest, SendRefusesInputWithTheFocusOnTheFieldAtFault) {
  // Origin and destination are checked against the chosen kind. The first number ends in 8 where
  // the valid one ends in 7. In the last row the destination column holds an origin button: the
  // ten characters typed as a tracking number become a ZIP code, fit its limit of ten and pass, so
  // the empty destination box is the one refused.
  const struct {
    const char *name;
    int originKind;
    const char *origin;
    int destinationKind;
    const char *destination;
    const char *box;
    int focus;
  } cases[] = {
      {"invalid tracking number", D::kOriginTracking, "1Z4A7E2W0312345678", D::kDestinationZip,
       "30301", "Velantra: Invalid Tracking Number", D::kOriginBox},
      {"4-digit origin zip code", D::kOriginZip, "3030", D::kDestinationZip, "30301",
       "Velantra: You Must Enter At Least 5 Characters", D::kOriginBox},
      {"5-character destination shipper", D::kOriginZip, "30301", D::kDestinationShipper, "4X2Y8",
       "Velantra: You Must Enter At Least 6 Characters", D::kDestinationBox},
      {"zip code left longer when the kind changed", D::kOriginTracking, "1Z4A7E2W03",
       D::kOriginZip, "", "Velantra: You Must Enter At Least 5 Characters", D::kDestinationBox},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    boxes_.Clear();
    auto dlg = Open();
    Fill(dlg.get(), c.originKind, c.origin, c.destinationKind, c.destination);
    // Enter presses Send, the default button.
    QTest::keyClick(Focused(), Qt::Key_Return);
    EXPECT_EQ(LastBox(), c.box);
    // LastBox() looks at the latest box only, so the count is needed to show that one fault gives
    // one message.
    EXPECT_EQ(boxes_.Shown().size(), 1);
    EXPECT_EQ(Focused(), Control(dlg.get(), c.focus));
    EXPECT_FALSE(dlg->Busy());
  }
  {
    SCOPED_TRACE("origin longer than a zip code");
    boxes_.Clear();
    auto dlg = Open();
    // Eleven characters fit the tracking limit of 22 but not the ZIP limit of 10. The kind has to
    // change after both boxes are filled, which Fill cannot do by itself.
    Fill(dlg.get(), D::kOriginTracking, "A1234567895", D::kDestinationZip, "30301");
    Click(dlg.get(), D::kOriginZip); // the kind changes, the 11 characters stay
    Click(dlg.get(), D::kSendButton);
    EXPECT_EQ(LastBox(), "Velantra: Enter No More Then 10 Characters");
    EXPECT_EQ(Focused(), Control(dlg.get(), D::kOriginBox));
  }
  // Holds for all the refusals above: they come before the port is opened.
  EXPECT_EQ(portOpens_, 0);
}

// Adds nothing to the fixture; it puts the tests that need the host simulator into a suite of
// their own, which can be selected by name.
class TimeInTransitHostTest : public TimeInTransitDlgTest {};

// Takes what the windows hand to the tracking history.
class KeptReplies : public inquiries::ReplyHistory {
public:
  // Registers itself for as long as it lives, and the destructor takes the registration back, so
  // no pointer to a dead object stays behind.
  KeptReplies() { inquiries::SetReplyHistory(this); }
  ~KeptReplies() override { inquiries::SetReplyHistory(nullptr); }
  void Keep(const inquiries::ReceivedReply &reply) override { kept << reply; }
  // Answers that nothing is remembered, whatever number is asked for.
  std::optional<inquiries::RememberedReply> Delivered(const QByteArray &, int) override {
    return std::nullopt;
  }
  QList<inquiries::ReceivedReply> kept;
};

TEST_F(TimeInTransitHostTest, EachKindOfAnswerIsShownWithItsCaption) {
  HostSimInstallation install;
  ASSERT_TRUE(install.Start()) << qPrintable(install.Error());
  // The four rows cover the three captions: Response, Message and Error. The last two are answers
  // of the host as well, so they are kept in the history and leave the line up.
  const struct {
    const char *name;
    int originKind;
    const char *origin;
    int destinationKind;
    const char *destination;
    QString box;
  } cases[] = {
      {"zip code to shipper number", D::kOriginZip, "10001", D::kDestinationShipper, "7Q5518",
       // Lines of 60, 59 and the rest.
       "Response: GROUND SERVICE FROM ZIP 10001 TO ZIP 98101: 5 BUSINESS DAYS \n"
       "IN TRANSIT. PACKAGES PICKED UP BY 5 PM ARRIVE BY END OF DAY\n"
       " 5, EXCLUDING WEEKENDS AND HOLIDAYS."},
      {"21-character tracking number typed with a blank", D::kOriginTracking,
       "VLA004512 GR0001234561", D::kDestinationZip, "10002",
       "Response: GROUND SERVICE FROM ZIP 10001 TO ZIP 10002: 1 BUSINESS DAY I\n"
       "N TRANSIT. PACKAGES PICKED UP BY 5 PM ARRIVE BY END OF DAY \n"
       "1, EXCLUDING WEEKENDS AND HOLIDAYS."},
      {"message", D::kOriginZip, "10001", D::kDestinationZip, "96799",
       "Message:  NO GROUND SERVICE TO THIS DESTINATION"},
      {"abend", D::kOriginZip, "10001", D::kDestinationZip, "99999",
       "Error: THIS OPTION IS UNAVAILABLE, PLEASE TRY AGAIN\nABEND CODE:0042"},
  };
  // One window serves all the rows, which is what lets the test see a single call carry several
  // requests.
  auto dlg = Open();
  // Declared after the window and therefore destroyed before it.
  KeptReplies history;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    boxes_.Clear();
    // The boxes still hold the previous request, and Fill would type behind it.
    Click(dlg.get(), D::kClearButton);
    Fill(dlg.get(), c.originKind, c.origin, c.destinationKind, c.destination);
    Click(dlg.get(), D::kSendButton);
    EXPECT_EQ(boxes_.Shown().size(), 1) << qPrintable(boxes_.Texts().join("; "));
    EXPECT_EQ(LastBox(), c.box.toStdString());
    // Every answer is kept, named by what was asked, its bytes as they came.
    ASSERT_FALSE(history.kept.isEmpty());
    EXPECT_EQ(history.kept.last().kind, inquiries::kTimeInTransitReply);
    // The number is origin, slash, destination with the blanks of the origin removed, for example
    // 10001/7Q5518 or VLA004512GR0001234561/10002.
    EXPECT_EQ(history.kept.last().number,
              QByteArray(c.origin).replace(' ', "") + '/' + QByteArray(c.destination));
    // Interprets the kept bytes a second time and expects the caption and text that the box
    // showed, so the history must hold the reply itself and not the wrapped text.
    const inquiries::TransitAnswer kept =
        inquiries::InterpretTransitReply(history.kept.last().body);
    EXPECT_EQ(kept.caption + QStringLiteral(": ") + kept.text, c.box);
    EXPECT_EQ(ControlText(dlg.get(), D::kStatusLine), "Modem On-Line");
    EXPECT_FALSE(dlg->Busy());
    for (int id : {D::kOriginBox, D::kDestinationBox, D::kOriginZip, D::kDestinationZip,
                   D::kClearButton, D::kSendButton})
      EXPECT_TRUE(Control(dlg.get(), id)->isEnabled()) << id;
  }
  // Together with the check in the loop this proves that each request was kept exactly once.
  EXPECT_EQ(history.kept.size(), std::size(cases));
  // One call served every request: the connection stays up between them.
  EXPECT_EQ(portOpens_, 1);
  EXPECT_EQ(ApplicationLinkState().state, LinkStates::Online);
}

TEST_F(TimeInTransitHostTest, EmptyRepliesAndHostErrorsAreReportedAndEndTheCall) {
  const struct {
    const char *name;
    QStringList simulator;
    const char *box;
  } cases[] = {
      {"empty reply", {"--empty-reply", "1"}, "ERROR: Invalid Response Size"},
      {"host error", {"--host-error", "1"}, "ERROR: HOST SYSTEM ERROR - PLEASE TRY AGAIN LATER"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // The simulator takes its behaviour from its start arguments, so each case needs its own.
    HostSimInstallation install;
    ASSERT_TRUE(install.Start(c.simulator)) << qPrintable(install.Error());
    boxes_.Clear();
    auto dlg = Open();
    Fill(dlg.get(), D::kOriginZip, "10001", D::kDestinationZip, "30301");
    Click(dlg.get(), D::kSendButton);
    EXPECT_EQ(LastBox(), c.box) << qPrintable(boxes_.Texts().join("; "));
    // Unlike a message or an abend, which leave the link online, these failures end the call, and
    // the status line follows.
    EXPECT_EQ(ApplicationLinkState().state, LinkStates::Offline);
    EXPECT_EQ(ControlText(dlg.get(), D::kStatusLine), "Modem Off-Line");
    // The failed request must have released the controls, so that the user can try again.
    EXPECT_TRUE(Control(dlg.get(), D::kSendButton)->isEnabled());
  }
}

// A reply that never comes complete keeps the request waiting; Cancel ends it and the
// window stays open, ready for the next request.
TEST_F(TimeInTransitHostTest, CancelWhileTheReplyIsAwaitedLeavesTheWindowUsable) {
  for (const char *stall : {"--reply-delay", "--truncate-reply"}) {
    SCOPED_TRACE(stall);
    HostSimInstallation install;
    // Each option takes its own argument: a long delay for the first, a reply cut short for the
    // second. Both leave the request waiting for the rest.
    ASSERT_TRUE(install.Start({stall, std::string(stall) == "--reply-delay" ? "600000" : "10"}))
        << qPrintable(install.Error());
    boxes_.Clear();
    auto dlg = Open();
    Fill(dlg.get(), D::kOriginZip, "10001", D::kDestinationZip, "30301");
    bool sendWasDisabled = false;
    Poller canceller([&] {
      // Waits until the request is running and the link is awaiting the reply. Cancel on an idle
      // window would close it instead of stopping a request.
      if (!dlg->Busy() || ApplicationLinkState().state != LinkStates::ProcessingResponses)
        return false;
      // Read here because Send is disabled only while the request runs; after the click below
      // returns it is enabled again.
      sendWasDisabled = !Control(dlg.get(), D::kSendButton)->isEnabled();
      Click(dlg.get(), D::kCancelButton);
      return true;
    });
    // Returns once the canceller has ended the request, so the canceller has to be in place before
    // it.
    Click(dlg.get(), D::kSendButton);

    EXPECT_TRUE(sendWasDisabled);
    // The whole list is compared: a cancel gives this one message and no further error.
    EXPECT_EQ(boxes_.Texts(), QStringList{"Operation canceled at the user's request"});
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(dlg->Busy());
    EXPECT_EQ(ApplicationLinkState().state, LinkStates::Offline);
    EXPECT_EQ(ControlText(dlg.get(), D::kStatusLine), "Modem Off-Line");
    EXPECT_TRUE(Control(dlg.get(), D::kSendButton)->isEnabled());
    EXPECT_TRUE(Control(dlg.get(), D::kOriginBox)->isEnabled());
    // The input survives a cancel and can be sent again as it stands, unlike the key in Shipment
    // Tracking.
    EXPECT_EQ(ControlText(dlg.get(), D::kOriginBox), "10001");
    // Idle again, Cancel closes the window.
    Click(dlg.get(), D::kCancelButton);
    EXPECT_FALSE(dlg->isVisible());
  }
}

// Escape and the close box while the reply is awaited do what Cancel does: the link is
// asked to stop and the window stays open; once idle, Escape closes it.
TEST_F(TimeInTransitHostTest, EscapeOrTheCloseBoxWhileTheReplyIsAwaitedOnlyStopsTheLink) {
  for (const bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox ? "close box" : "Escape");
    HostSimInstallation install;
    ASSERT_TRUE(install.Start({"--reply-delay", "600000"})) << qPrintable(install.Error());
    boxes_.Clear();
    auto dlg = Open();
    Fill(dlg.get(), D::kOriginZip, "10001", D::kDestinationZip, "30301");
    // Filled in by the poller; it stays false if the poller never reached its action, and the
    // check below then fails.
    bool stayed = false;
    Poller canceller([&] {
      if (!dlg->Busy() || ApplicationLinkState().state != LinkStates::ProcessingResponses)
        return false;
      // close() stands for the close box. Both ways must end in the same place as the Cancel
      // button.
      if (closeBox)
        dlg->close();
      else
        QTest::keyClick(dlg.get(), Qt::Key_Escape);
      // Looked at immediately after the key or the close, while the request is still being wound
      // up, so a window that vanished and came back would be noticed.
      stayed = dlg->isVisible();
      return true;
    });
    Click(dlg.get(), D::kSendButton);

    EXPECT_TRUE(stayed);
    EXPECT_EQ(boxes_.Texts(), QStringList{"Operation canceled at the user's request"});
    // Checked again after the request has ended, because the earlier wish to close must not take
    // effect late.
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(dlg->Busy());
    // The same key now finds an idle window and closes it, which shows that the refusal was tied
    // to the running request.
    QTest::keyClick(dlg.get(), Qt::Key_Escape);
    EXPECT_FALSE(dlg->isVisible());
  }
}

} // namespace
