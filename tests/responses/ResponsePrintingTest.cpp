// Print, Print Letter and Save as PDF in the RESPONSE window, from the keyboard, and the
// Print Letter dialog against qrb-hostsim on loopback.
#include "responses/ui/ResponsePrinting.h"
#include "link/Line.h"
#include "platform/Desktop.h"
#include "platform/MessageBox.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/Printer.h"
#include "profile/ProfileStore.h"
#include "responses/ResponseFile.h"
#include "responses/ui/CPrintLetterDlg.h"
#include "responses/ui/CResponseDlg.h"
#include "tests/responses/PrintedPages.h"
#include "tests/support/HostSimChild.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TempTree.h"

#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Also the name of the user's folder below DAT, where the tests put the profile files.
constexpr char kUser[] = "NPRINT";
constexpr char kDelivered[] = "1Z4A7E2W0312345677"; // demo data: delivered, signed J WALKER

// Builds one fixed-width row: a blank, then the text padded or cut to 78 characters, 79 in all.
// Rows are joined without a line break, so the exact length is what separates them.
QByteArray TrackingRow(const QByteArray &text) {
  return " " + text.leftJustified(78, ' ', true);
}

// Gives each test its own file tree, a current user and a scripted file dialog, and opens the
// RESPONSE window on replies appended by the test. Printouts are read back from PDF files in that
// tree.
class ResponsePrintingTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A value already set in the environment is kept. Once set here it stays for the later tests
    // of the same process.
    if (qEnvironmentVariableIsEmpty("QRB_TIME_SCALE"))
      qputenv("QRB_TIME_SCALE", "0.01");
    ASSERT_TRUE(tree_.IsValid());
    ASSERT_TRUE(tree_.MakeDir(QStringLiteral("DAT/%1/TMP").arg(kUser)));
    profile::SetCurrentUserId(QString::fromLatin1(kUser));
    // The link state belongs to the application, not to a window, and a printed letter leaves the
    // connection up. It is reset before and after each test so that one test's connection does not
    // reach the next.
    ResetLinkState();
    // Replaces the file dialog: it notes the suggested name and answers with chosenPdf_. The
    // callback captures this fixture, so TearDown must restore the previous chooser.
    previousChooser_ =
        platform::ui::SetFileChooser([this](QWidget *, const platform::ui::FileQuestion &question) {
          suggestedNames_ << question.suggestedName;
          return chosenPdf_;
        });
  }
  void TearDown() override {
    // The window goes first, while the scripted file dialog and the current user are still in
    // place.
    window_.reset();
    ResetLinkState();
    platform::ui::SetFileChooser(previousChooser_);
    profile::SetCurrentUserId(QString());
  }

  // A finished package-tracking batch of one reply, the window active.
  CResponseDlg &OpenFinished(const QByteArray &number, const QByteArray &body) {
    // The reply has to be stored before the window is created and told to show it.
    EXPECT_TRUE(responses::AppendReply(number, body));
    window_ = std::make_unique<CResponseDlg>(
        0, [] {}, nullptr);
    window_->ShowReply(-1);
    // The number given is the number of replies appended: 1 here, 4 in the batch test.
    window_->FinishBatch(1);
    // Qt reports a focus widget just for the active window, and the keyboard tests depend on that
    // focus.
    QApplication::setActiveWindow(window_.get());
    return *window_;
  }
  // A mnemonic key; the button clicks itself a moment later, so the events run until then.
  static void PressAlt(QWidget &window, Qt::Key key) {
    QTest::keyClick(&window, key, Qt::AltModifier);
    QTest::qWait(300);
  }
  // Reads the file that the device line of the system profile names as the printer's output.
  QStringList Printout() const { return printtest::PdfPages(tree_.Path("printout.pdf")); }
  void UsePdfPrinter() const {
    // The third field of the device entry is where the output goes. Without it there is no usable
    // default printer, which another test relies on.
    ASSERT_TRUE(tree_.WriteSystemProfile("[windows]\ndevice=Office,PDF,printout.pdf\n"));
  }

  testsupport::TempTree tree_;
  platform::ScriptedMessageBoxes boxes_;
  std::unique_ptr<CResponseDlg> window_;
  platform::ui::FileChooser previousChooser_;
  QStringList suggestedNames_;
  // The answer of the scripted file dialog; empty stands for a cancelled dialog.
  QString chosenPdf_;
};

// Three ways to the same printout: the mnemonic Alt+R, Tab and Space on the button, and Ctrl+P.
// The output file is removed between them, so each has to produce its own.
TEST_F(ResponsePrintingTest, PrintFromTheKeyboardGoesToTheDefaultPrinter) {
  QRB_REQUIRE_PEER("pdftotext");
  UsePdfPrinter();
  CResponseDlg &window =
      OpenFinished("1Z999", TrackingRow("STATUS : DELIVERED") + TrackingRow("ATLANTA"));
  PressAlt(window, Qt::Key_R);
  QStringList pages = Printout();
  ASSERT_EQ(pages.size(), 1);
  EXPECT_EQ(pages[0].trimmed().split('\n').first().trimmed(), QStringLiteral("STATUS : DELIVERED"));

  // Tab to the button and press Space, as a keyboard user does.
  QFile::remove(tree_.Path("printout.pdf"));
  QWidget *print = platform::ui::Control(&window, CResponseDlg::kPrint);
  // Stops at the Print button, or after 12 steps if Tab does not reach it, and the check below
  // then fails instead of looping on. When nothing has the focus yet, the key goes to the window.
  for (int i = 0; i < 12 && QApplication::focusWidget() != print; ++i)
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window,
                    Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), print);
  QTest::keyClick(print, Qt::Key_Space);
  QTest::qWait(0);
  EXPECT_EQ(Printout().size(), 1);

  QFile::remove(tree_.Path("printout.pdf"));
  QTest::keyClick(&window, Qt::Key_P, Qt::ControlModifier);
  EXPECT_EQ(Printout().size(), 1) << "Ctrl+P";
  EXPECT_TRUE(boxes_.Shown().isEmpty());
}

TEST_F(ResponsePrintingTest, PrintWithoutAPrinterSaysSo) {
  // The output field is left out of the device entry, so opening the default printer has to fail.
  ASSERT_TRUE(tree_.WriteSystemProfile("[windows]\ndevice=Office,PDF\n"));
  CResponseDlg &window = OpenFinished("1Z999", TrackingRow("STATUS : DELIVERED"));
  PressAlt(window, Qt::Key_R);
  EXPECT_EQ(boxes_.Texts(), QStringList{"No Default Printer Installed"});
}

// A printer is set up on purpose, so that the missing printout.pdf at the end shows the PDF went
// to the chosen file alone.
TEST_F(ResponsePrintingTest, SaveAsPdfWritesTheChosenFileAndLeavesThePrinterAlone) {
  QRB_REQUIRE_PEER("pdftotext");
  UsePdfPrinter();
  CResponseDlg &window = OpenFinished("1Z999", TrackingRow("STATUS : DELIVERED"));
  auto *save = platform::ui::ControlAs<QPushButton>(&window, responses::ui::kSaveAsPdfButton);
  ASSERT_TRUE(save);
  EXPECT_TRUE(save->isEnabled()) << "follows Print";
  chosenPdf_ = tree_.Path("chosen.pdf");
  // The menu runs its own loop: choose its first entry once it is up.
  QTimer::singleShot(50, [] {
    // The timer is set before the key is pressed, because the key press does not return while the
    // menu is open. This code runs inside the menu's own event loop.
    QWidget *menu = QApplication::activePopupWidget();
    ASSERT_TRUE(menu);
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
  });
  QTest::keyClick(&window, Qt::Key_D, Qt::AltModifier);
  QTest::qWait(100);
  // The name offered is the tracking number of the reply shown.
  EXPECT_EQ(suggestedNames_, QStringList{"1Z999.pdf"});
  const QStringList pages = printtest::PdfPages(chosenPdf_);
  ASSERT_EQ(pages.size(), 1);
  EXPECT_TRUE(pages[0].contains(QLatin1String("STATUS : DELIVERED")));
  EXPECT_FALSE(QFileInfo::exists(tree_.Path("printout.pdf")));

  // A cancelled file dialog prints nothing; while Print is off, so is Save as PDF.
  chosenPdf_.clear();
  responses::ui::PrintReply(&window, chosenPdf_);
  window.BeginNestedRun();
  // Just the Print button is switched off here. Save as PDF has to follow by itself.
  platform::ui::EnableControl(&window, CResponseDlg::kPrint, false);
  EXPECT_FALSE(save->isEnabled());
}

// The Print Letter dialog against the simulator; the user's files name it as COM1.
class PrintLetterTest : public ResponsePrintingTest {
protected:
  void SetUp() override {
    ResponsePrintingTest::SetUp();
    // Port 0 lets the system pick a free port, so the address is known only after the start.
    // WriteUser has to come after this for that reason.
    ASSERT_TRUE(simulator_.Start({"--port", "0", "--log", tree_.Path("hostsim.log")}));
    WriteUser(simulator_.Target());
    ASSERT_TRUE(printtest::InstallLetterTables(tree_));
  }
  // Writes the system profile and the user's two files. Tests that change the host call it again
  // with the new address, before they open the dialog.
  void WriteUser(const QString &com1) {
    // The ports and the printer are written together, so the printer stays set up when a test
    // changes the port.
    ASSERT_TRUE(tree_.WriteSystemProfile("[ports]\nCOM1=" + com1.toLatin1() +
                                         "\n[windows]\ndevice=Office,PDF,printout.pdf\n"));
    // Starts from an empty profile instead of loading one, so the files hold just what is set here
    // and the defaults.
    profile::UserProfile user{profile::UserProfile::NoLoad{}};
    user.SetUserId(QString::fromLatin1(kUser));
    user.SetShipperNumber(QStringLiteral("4X2Y87"));
    // This name is expected in the printed letter.
    user.SetText(profile::ProfileField::Attention, QStringLiteral("DANA WHITFIELD"));
    profile::CommSettings comm{profile::CommSettings::NoLoad{}};
    // Defaults fill the empty fields first, then the two fields that matter for the test are set
    // over them.
    comm.FillEmptyWithDefaults();
    comm.SetField(profile::CommField::AccessMethod, "P");
    // Ports are counted from 0, so this is the COM1 entry written above.
    comm.SetField(profile::CommField::PortIndex, "0");
    ASSERT_TRUE(user.SaveTo(tree_.Path(QStringLiteral("DAT/%1/sys.dat").arg(kUser))));
    ASSERT_TRUE(comm.SaveTo(tree_.Path(QStringLiteral("DAT/%1/log.fil").arg(kUser))));
  }

  testsupport::HostSimChild simulator_;
};

// The reply in the window says nothing but DELIVERED. The receiver's name in the letter must
// therefore come from the simulator, and the sender's name from the user's profile.
TEST_F(PrintLetterTest, PrintLetterFromTheKeyboardPrintsTheLetter) {
  QRB_REQUIRE_PEER("pdftotext");
  CResponseDlg &window = OpenFinished(kDelivered, TrackingRow("STATUS : DELIVERED"));
  PressAlt(window, Qt::Key_L); // runs the dialog to its end
  EXPECT_TRUE(boxes_.Shown().isEmpty()) << boxes_.Texts().join('|').toStdString();
  const QStringList pages = Printout();
  ASSERT_EQ(pages.size(), 1);
  EXPECT_TRUE(pages[0].contains(QLatin1String("DANA WHITFIELD")));
  EXPECT_TRUE(pages[0].contains(QLatin1String("Tracking Number.................. ") + kDelivered));
  EXPECT_TRUE(pages[0].contains(QLatin1String("Received by ............. J WALKER")));
  EXPECT_GE(ApplicationLinkState().state, 4) << "the connection stays up";
}

// Takes the letter through the Save as PDF menu instead of the printer. The suggested name gets
// "-letter", which keeps it apart from the PDF of the reply itself.
TEST_F(PrintLetterTest, SaveLetterAsPdfFromTheMenu) {
  QRB_REQUIRE_PEER("pdftotext");
  CResponseDlg &window = OpenFinished(kDelivered, TrackingRow("STATUS : DELIVERED"));
  chosenPdf_ = tree_.Path("letter.pdf");
  QTimer::singleShot(50, [] {
    QWidget *menu = QApplication::activePopupWidget();
    ASSERT_TRUE(menu);
    QTest::keyClick(menu, Qt::Key_L); // the entry's mnemonic
  });
  QTest::keyClick(&window, Qt::Key_D, Qt::AltModifier);
  QTest::qWait(100);
  EXPECT_EQ(suggestedNames_, QStringList{QStringLiteral("%1-letter.pdf").arg(kDelivered)});
  const QStringList pages = printtest::PdfPages(chosenPdf_);
  ASSERT_EQ(pages.size(), 1);
  EXPECT_TRUE(pages[0].contains(QLatin1String("Received by ............. J WALKER")));
  EXPECT_FALSE(QFileInfo::exists(tree_.Path("printout.pdf"))) << "the printer is left alone";
}

// All Delivered (Alt+A) prints a letter for every delivered number of the batch as one job;
// Save as PDF's last entry makes one PDF of them. A number without a letter is listed at the
// end and the others still get theirs; numbers not delivered are not asked.
TEST_F(PrintLetterTest, LettersForAllDeliveredInTheBatch) {
  QRB_REQUIRE_PEER("pdftotext");
  ASSERT_TRUE(responses::AppendReply(kDelivered, TrackingRow("STATUS : DELIVERED")));
  // Not delivered, so no letter is requested. It must appear neither among the pages nor in the
  // message about missing letters.
  ASSERT_TRUE(responses::AppendReply("1Z9X0R5V0318877662", TrackingRow("STATUS : IN TRANSIT")));
  // Delivered, but the host holds the letter back. This is the one number the closing message
  // names.
  ASSERT_TRUE(responses::AppendReply("1Z0A9C4T0212121213", TrackingRow("STATUS : DELIVERED")));
  ASSERT_TRUE(responses::AppendReply("A1234567895", TrackingRow("STATUS : DELIVERED")));
  window_ = std::make_unique<CResponseDlg>(
      0, [] {}, nullptr);
  window_->ShowReply(-1);
  // All four replies count as finished, including the one in transit.
  window_->FinishBatch(4);
  QApplication::setActiveWindow(window_.get());
  const QString missed = QStringLiteral("No letter for:\n1Z0A9C4T0212121213: DELIVERY RECORD UNDER "
                                        "REVIEW -");

  PressAlt(*window_, Qt::Key_A);
  EXPECT_EQ(boxes_.Texts(), QStringList{missed});
  QStringList pages = Printout();
  // Two letters from one job, in the order of the batch: the first number and the last.
  ASSERT_EQ(pages.size(), 2);
  EXPECT_TRUE(pages[0].contains(QLatin1String("Tracking Number.................. ") + kDelivered));
  EXPECT_TRUE(pages[1].contains(QLatin1String("Tracking Number.................. A1234567895")));

  // The second run must show the same message once more, not in addition to the first.
  boxes_.Clear();
  chosenPdf_ = tree_.Path("all.pdf");
  QApplication::setActiveWindow(window_.get()); // back from the letter dialog
  QTimer::singleShot(50, [] {
    QWidget *menu = QApplication::activePopupWidget();
    ASSERT_TRUE(menu);
    QTest::keyClick(menu, Qt::Key_A); // the new entry's mnemonic, after the others
  });
  QTest::keyClick(window_.get(), Qt::Key_D, Qt::AltModifier);
  QTest::qWait(300);
  // The file for the whole batch is named after its first number. value(0) gives an empty string
  // if no file dialog was opened, so the test fails without reading past the list.
  EXPECT_EQ(suggestedNames_.value(0), QStringLiteral("%1-letters.pdf").arg(kDelivered));
  EXPECT_EQ(printtest::PdfPages(chosenPdf_).size(), 2);
  EXPECT_EQ(boxes_.Texts(), QStringList{missed});
}

TEST_F(PrintLetterTest, DemoHostHasALetterForEveryReceiverRule) {
  QRB_REQUIRE_PEER("pdftotext");
  // Each number is paired with the line its letter must contain. Four check a place or a person
  // the parcel was left with or received by in different wording, and all go through the same
  // dialog.
  const std::pair<const char *, const char *> cases[] = {
      {"1Z2B6W1Y0344100917", "Left ........... At the front door"}, // DRIVER RELEASE FD
      {"1Z6D3K9W0361122330", "Left ........... In the garage"},     // DR GA
      {"1ZE18V3A0355501237", "Left ........... At the back door"},  // LEFT AT BD
      {"1Z8M2T4R0319876541", "Left ........... With the customer, who met the driver"},
      {"1Z3H7P5N0344556675", "Received by ............. DREW HOLLAND"},
  };
  for (const auto &[number, line] : cases) {
    SCOPED_TRACE(number);
    // The dialog works without a RESPONSE window; the tracking number is all it is given.
    CPrintLetterDlg dialog(nullptr, number);
    dialog.exec();
    EXPECT_EQ(dialog.Outcome(), responses::LetterOutcome::Printed);
    const QStringList pages = Printout();
    // Every pass prints to the same path, so a single page also shows that letters are not added
    // to the earlier file.
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QLatin1String(line))) << pages[0].toStdString();
  }
  EXPECT_TRUE(boxes_.Shown().isEmpty()) << boxes_.Texts().join('|').toStdString();
}

// The host can answer without a letter in two ways: the delivery is not complete yet, which brings
// a fixed notice, or it sends a reason, which is shown as it came. Nothing may be printed in
// either case.
TEST_F(PrintLetterTest, HostAnswersWithoutALetter) {
  struct Case {
    const char *number;
    const char *caption;
    const char *text;
  };
  const Case cases[] = {
      {"1Z9X0R5V0318877662", "Message", // in transit
       "The Delivery Notification letter cannot be printed since\nnot all delivery information "
       "is available at this time"},
      {"1Z0A9C4T0212121213", "Error",
       "DELIVERY RECORD UNDER REVIEW -"}, // the field's 31 characters
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.number);
    // Without this the second case would count the first one's box too.
    boxes_.Clear();
    CPrintLetterDlg dialog(nullptr, c.number);
    dialog.exec();
    ASSERT_EQ(boxes_.Shown().size(), 1);
    EXPECT_EQ(boxes_.Shown()[0].caption, QString::fromLatin1(c.caption));
    EXPECT_EQ(boxes_.Shown()[0].text, QString::fromLatin1(c.text));
    EXPECT_FALSE(QFileInfo::exists(tree_.Path("printout.pdf")));
  }
}

TEST_F(PrintLetterTest, LinkErrorEndsTheJobWithItsMessage) {
  simulator_.Stop();
  // Points COM1 at a loopback port where no simulator is listening, so the connection attempt
  // fails.
  WriteUser(QStringLiteral("rfc2217://127.0.0.1:1"));
  CPrintLetterDlg dialog(nullptr, kDelivered);
  dialog.exec();
  ASSERT_EQ(boxes_.Shown().size(), 1) << boxes_.Texts().join('|').toStdString();
  EXPECT_EQ(boxes_.Shown()[0].caption, QStringLiteral("ERROR"));
  // No outcome is set when the link fails, unlike a finished letter, which reports Printed.
  EXPECT_FALSE(dialog.Outcome());
  EXPECT_FALSE(dialog.isVisible()) << "the dialog closes itself";
  EXPECT_FALSE(QFileInfo::exists(tree_.Path("printout.pdf")));
}

// While the letter is being asked for, Escape and the close box only ask the link to stop:
// the dialog stays until the link has stopped, then closes itself without a letter.
TEST_F(PrintLetterTest, EscapeOrTheCloseBoxWhileBusyStopsTheLinkFirst) {
  simulator_.Stop();
  // A modem that does not answer keeps the link busy, so the dialog is still waiting when the key
  // or the close box arrives.
  ASSERT_TRUE(simulator_.Start({"--port", "0", "--silent-modem"}));
  // The restarted simulator may have another port, so the user's files are written again.
  WriteUser(simulator_.Target());
  for (const bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox ? "close box" : "Escape");
    CPrintLetterDlg dialog(nullptr, kDelivered);
    bool stayed = false;
    // Fires inside the dialog's own event loop. With the dialog as context, the timer is dropped
    // if the dialog is destroyed first.
    QTimer::singleShot(300, &dialog, [&] {
      if (closeBox)
        dialog.close();
      else
        QTest::keyClick(&dialog, Qt::Key_Escape);
      // Read straight after the request to close: the dialog must still be visible at this moment,
      // and gone when exec returns.
      stayed = dialog.isVisible();
    });
    dialog.exec();
    EXPECT_TRUE(stayed);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.Outcome());
    EXPECT_FALSE(QFileInfo::exists(tree_.Path("printout.pdf")));
  }
}

// Needs no simulator, because the dialog is not opened and so does not start the link.
TEST_F(ResponsePrintingTest, F1InThePrintLetterWindowOpensItsTopic) {
  QList<unsigned long> asked;
  // Catches the help request instead of opening a window, and reports it as handled.
  const platform::DesktopServices previous =
      platform::SetDesktopServices({{}, {}, [&asked](const platform::HelpRequest &request) {
                                      asked << request.context;
                                      return true;
                                    }});
  CPrintLetterDlg dialog(nullptr, kDelivered); // not opened, so it sends nothing
  QTest::keyClick(&dialog, Qt::Key_F1);
  // Restored before the checks, since the callback refers to a local list.
  platform::SetDesktopServices(previous);
  EXPECT_EQ(asked, QList<unsigned long>{CPrintLetterDlg::kHelpContext});
  platform::ui::HelpWindow help;
  // The request alone is not enough: the help window must also have a page for this number.
  EXPECT_FALSE(help.UrlOfContext(CPrintLetterDlg::kHelpContext).isEmpty());
}

// F1 in the RESPONSE window opens a topic that tells what each of its buttons does.
TEST_F(ResponsePrintingTest, TheWindowsHelpTopicNamesEachOfItsButtons) {
  CResponseDlg &window = OpenFinished("1Z999", TrackingRow("STATUS : DELIVERED"));
  platform::ui::HelpWindow help;
  ASSERT_TRUE(help.ShowContext(CResponseDlg::kHelpContext));
  const QString topic = help.findChild<QTextBrowser *>()->toPlainText();
  help.close();
  // Takes the buttons from the window itself, so a button added later fails here until the help
  // topic mentions it.
  const QList<QPushButton *> buttons = window.findChildren<QPushButton *>();
  ASSERT_FALSE(buttons.isEmpty());
  for (const QPushButton *button : buttons) {
    // Removes the mnemonic mark and the dots, which the help text does not carry: a caption
    // "P&rint..." would be looked up as "Print".
    const QString caption = button->text().remove('&').remove(QStringLiteral("..."));
    EXPECT_TRUE(topic.contains(caption)) << caption.toStdString();
  }
}

} // namespace
