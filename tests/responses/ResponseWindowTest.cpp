/*
 * Plays the part of a running batch for the response window. A test stores replies, opens the
 * window, calls ShowReply as the batch does while it runs and FinishBatch as it does at the end,
 * then reads the controls, the drawn signature and the message boxes. SetUp makes the user's
 * directory in a temporary tree and sets the matching user id before anything is stored. Until
 * FinishBatch, button 2 cancels through the callback; afterwards it closes the window, and
 * printing and paging become possible. Controls are found by their numeric ids.
 */
#include "responses/ui/CResponseDlg.h"

#include "link/Line.h"
#include "link/ui/CLinkStateButton.h"
#include "platform/Desktop.h"
#include "platform/MessageBox.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Printer.h"
#include "profile/ProfileStore.h"
#include "responses/ResponseFile.h"
#include "responses/Signature.h"
#include "responses/ui/NestedTracking.h"
#include "tests/support/PeerPrograms.h"
#include "tests/support/TempTree.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using platform::ui::Control;
using platform::ui::ControlText;

// Host-order (least significant bit first) T.4 bytes of an image given as bit text.
QByteArray HostBytes(const std::string &bits) {
  // Characters other than 0 and 1 are skipped without counting, so codes can be written apart. Bit
  // n lands in bit n % 8 of byte n / 8: "0111 10" sets bits 1 to 4 and gives 0x1E. A last byte
  // that is not full keeps zeros in its upper bits.
  QByteArray bytes;
  int count = 0;
  for (char c : bits) {
    if (c != '0' && c != '1')
      continue;
    if (count % 8 == 0)
      bytes += '\0';
    if (c == '1')
      bytes[bytes.size() - 1] = static_cast<char>(bytes.back() | (1 << (count % 8)));
    ++count;
  }
  return bytes;
}

// The T.4 end-of-line code: eleven zeros and a one. The constants below are built from it at
// start-up in the order they are written, so it has to stay above them.
const std::string kEol = "000000000001";
// Line 1 (drawn at y = 1): white 2, black 3 -> pixels (2..4, 1); line 3 at y = 2: white 5,
// black 2 -> (5..6, 2).
const std::string kImageBits = kEol + "0111 10" + kEol + "0111 10 000111" + kEol + "1100 11" +
                               kEol + "1100 11" + kEol + kEol + kEol + kEol + kEol + kEol;
const QByteArray kSignature = responses::EncodeSignatureSection(HostBytes(kImageBits));
const QByteArray kTruncatedSignature =
    responses::EncodeSignatureSection(HostBytes(kEol + "0111 10" + kEol + "0111 10"));

// Makes a row of exactly 79 bytes: a leading blank, which the window leaves out of its lines, and
// the text padded or cut to 78 characters. The width matters because rows follow one another with
// no separator.
QByteArray TrackingRow(const char *text) {
  return QByteArray(" ") + QByteArray(text).leftJustified(78, ' ', true);
}

class ResponseWindowTest : public ::testing::Test {
protected:
  // A fatal failure here keeps the test body from running. The link state is shared by the whole
  // program and StatusTextsAndLinkState changes it, so it is put back before each test.
  void SetUp() override {
    ASSERT_TRUE(tree_.IsValid());
    ASSERT_TRUE(tree_.MakeDir(QStringLiteral("DAT/TESTER/TMP")));
    profile::SetCurrentUserId(QStringLiteral("TESTER"));
    ResetLinkState();
  }
  // DoubleClickTest depends on this early reset: its nested_ is destroyed before the members of
  // this base class, and the window has been given a pointer to it.
  void TearDown() override { window_.reset(); }

  // Replies are found by index in the order they are stored, starting at 0. A failed assertion
  // returns from this helper alone; the test is marked as failed but goes on.
  void Store(const QByteArray &number, const QByteArray &body) {
    ASSERT_TRUE(responses::AppendReply(number, body));
  }
  // A second call replaces the window, and references from the first call then dangle. The new
  // window is constructed before the old one is destroyed. The callback captures this, so the
  // window must not outlive the fixture.
  CResponseDlg &Open(int inquiryType) {
    window_ = std::make_unique<CResponseDlg>(
        inquiryType, [this] { ++cancels_; }, nullptr);
    return *window_;
  }
  QPushButton *Button(int id) { return platform::ui::ControlAs<QPushButton>(window_.get(), id); }
  // The id must belong to an existing control, as the pointer is used unchecked here and in Shown.
  // Button can be compared with null instead.
  bool Enabled(int id) { return Control(window_.get(), id)->isEnabled(); }
  // Visibility includes the parents: while the window is hidden this is false for its controls,
  // whatever their own state.
  bool Shown(int id) { return Control(window_.get(), id)->isVisible(); }
  QWidget *Canvas() {
    // Takes the first widget found inside the signature box as the drawing surface. Another child
    // placed before it would make the pixel checks grab the wrong widget.
    return Control(window_.get(), CResponseDlg::kSignatureBox)->findChild<QWidget *>();
  }
  // The colour has to match exactly, so a smoothed or scaled drawing with grey edges fails.
  bool Black(const QImage &image, int x, int y) { return image.pixelColor(x, y) == Qt::black; }

  // Members are destroyed from the last to the first, so the window goes before the message boxes
  // and the directory it may still use.
  testsupport::TempTree tree_;
  platform::ScriptedMessageBoxes boxes_;
  std::unique_ptr<CResponseDlg> window_;
  int cancels_ = 0;
};

TEST_F(ResponseWindowTest, HiddenWithItsControlsUntilTheFirstReply) {
  CResponseDlg &window = Open(0);
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.windowTitle(), QStringLiteral("RESPONSE"));
  EXPECT_EQ(window.objectName(), QStringLiteral("d1750"));
  for (auto [id, text] : {std::pair{980, "&Previous"},
                          {970, "&Next"},
                          {57607, "P&rint"},
                          {2060, "Print &Letter"},
                          {2, "OK"}}) {
    ASSERT_NE(Button(id), nullptr) << id;
    EXPECT_EQ(Button(id)->text(), QString::fromLatin1(text));
    EXPECT_FALSE(Button(id)->isEnabled()) << id;
  }
  EXPECT_TRUE(Button(2)->isDefault());
  EXPECT_EQ(ControlText(&window, 1440), QStringLiteral("Status:"));
  // isHidden asks for the control's own flag. isVisible would be false here anyway, because the
  // window itself is not shown yet.
  EXPECT_TRUE(Control(&window, 1390)->isHidden());
  EXPECT_TRUE(Control(&window, 1400)->isHidden());
  // The picture is square, two icons plus 8 pixels on a side: 72 for icons of 32. It follows the
  // system's icon size, not the template, so the next check makes sure that the window is tall
  // enough for it.
  const int side = 2 * CLinkStateButton::SystemIconSize() + 8;
  EXPECT_EQ(Control(&window, 200)->size(), QSize(side, side));
  EXPECT_LT(Control(&window, 200)->geometry().bottom(), window.height()) << "picture cut off";
}

TEST_F(ResponseWindowTest, BatchOfOneReply) {
  Store("1Z999", TrackingRow("DELIVERED") + TrackingRow("ATLANTA"));
  CResponseDlg &window = Open(0);
  // On a window just opened, -1 leads to the first stored reply, index 0.
  EXPECT_TRUE(window.ShowReply(-1));
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(Button(2)->text(), QStringLiteral("Cancel"));
  EXPECT_TRUE(Enabled(2));
  // Printing has to wait for the end of the batch, while button 2 is enabled at once so that the
  // user can cancel.
  EXPECT_FALSE(Enabled(57607));
  EXPECT_EQ(window.Lines(), (QStringList{QByteArray("DELIVERED").leftJustified(78),
                                         QByteArray("ATLANTA").leftJustified(78)}));
  EXPECT_EQ(window.CurrentNumber(), "1Z999");

  // The argument is the number of replies and becomes the total. With one reply, index 0 is both
  // first and last, so neither paging button is enabled.
  window.FinishBatch(1);
  EXPECT_FALSE(Enabled(970));
  EXPECT_FALSE(Enabled(980));
  EXPECT_TRUE(Enabled(57607));
  EXPECT_TRUE(Enabled(2060));
  EXPECT_EQ(Button(2)->text(), QStringLiteral("OK"));
  EXPECT_EQ(ControlText(&window, 960), QStringLiteral("Current : 1  Total : 1"));
  EXPECT_EQ(ControlText(&window, 950), QStringLiteral("Inquiries Completed"));
}

TEST_F(ResponseWindowTest, PrintLetterOnlyAfterPackageTracking) {
  // The reply file keeps growing over the four rounds, but each window is told of one reply, so
  // the inquiry type is the one thing that differs between them.
  for (int type : {0, 1, 2, 3}) {
    Store("N", TrackingRow("X"));
    CResponseDlg &window = Open(type);
    window.ShowReply(-1);
    window.FinishBatch(1);
    EXPECT_EQ(Enabled(2060), type == 0) << type;
  }
}

TEST_F(ResponseWindowTest, ButtonTwoCancelsWhileTheBatchRuns) {
  Store("N", TrackingRow("X"));
  CResponseDlg &window = Open(0);
  window.ShowReply(-1);
  // Button and Escape take the same path: each asks for a cancel once and leaves the window alive
  // and visible, since the batch decides when to stop.
  QTest::mouseClick(Button(2), Qt::LeftButton);
  QTest::keyClick(&window, Qt::Key_Escape);
  EXPECT_EQ(cancels_, 2);
  EXPECT_TRUE(window.IsAlive());
  EXPECT_TRUE(window.isVisible());

  window.FinishBatch(1);
  // The same button now closes: no further cancel is counted, and the window is hidden and no
  // longer alive.
  QTest::mouseClick(Button(2), Qt::LeftButton);
  EXPECT_EQ(cancels_, 2);
  EXPECT_FALSE(window.IsAlive());
  EXPECT_FALSE(window.isVisible());
}

TEST_F(ResponseWindowTest, CloseBoxDuringBatchCancelsAndEndsTheWait) {
  Store("N", TrackingRow("X"));
  CResponseDlg &window = Open(0);
  window.ShowReply(-1);
  // The close box differs from button 2 during a batch: besides the cancel request it clears the
  // alive flag, yet it does not hide the window.
  window.close();
  EXPECT_EQ(cancels_, 1);
  EXPECT_FALSE(window.IsAlive()); // the batch stops waiting and destroys the window
  EXPECT_TRUE(window.isVisible());
}

TEST_F(ResponseWindowTest, SignatureIsDrawnEverySecondLineAndGoesWithTheNextReply) {
  Store("N1", TrackingRow("DELIVERED") + kSignature);
  Store("N2", TrackingRow("IN TRANSIT"));
  CResponseDlg &window = Open(0);
  EXPECT_TRUE(window.ShowReply(-1));
  window.FinishBatch(2);
  ASSERT_TRUE(window.HasSignature());
  // The signature section follows the row in the same reply but must not appear as a line of text.
  EXPECT_EQ(window.Lines().size(), 1);
  EXPECT_TRUE(Shown(1390));
  EXPECT_EQ(ControlText(&window, 1400), QStringLiteral("Signed For By :   "));
  const QImage drawn = Canvas()->grab().toImage();
  for (int x = 2; x <= 4; ++x)
    EXPECT_TRUE(Black(drawn, x, 1)) << x;
  EXPECT_TRUE(Black(drawn, 5, 2));
  EXPECT_TRUE(Black(drawn, 6, 2));
  EXPECT_FALSE(Black(drawn, 1, 1));
  EXPECT_FALSE(Black(drawn, 2, 0));
  EXPECT_FALSE(Black(drawn, 7, 2));
  window.move(window.pos() + QPoint(40, 30));
  window.hide();
  window.show();
  EXPECT_EQ(Canvas()->grab().toImage(), drawn) << "redrawn after moving and uncovering";

  QWidget *list = Control(&window, 730);
  // With a signature the list has to end above the caption. Once the next reply has none, the list
  // reaches down over that area again, which is checked after paging.
  EXPECT_LT(list->geometry().bottom(), Control(&window, 1400)->y()) << "no line hidden";

  QTest::mouseClick(Button(970), Qt::LeftButton);
  EXPECT_EQ(window.CurrentIndex(), 1);
  EXPECT_FALSE(window.HasSignature());
  EXPECT_FALSE(Shown(1390));
  EXPECT_GT(list->geometry().bottom(), Control(&window, 1390)->y());
  EXPECT_EQ(window.Lines(), QStringList{QByteArray("IN TRANSIT").leftJustified(78)});
  EXPECT_EQ(ControlText(&window, 960), QStringLiteral("Current : 2  Total : 2"));
  EXPECT_FALSE(Enabled(970));
  EXPECT_TRUE(Enabled(980));

  // Going back has to decode the signature again from the stored reply, since the page in between
  // had dropped it.
  QTest::mouseClick(Button(980), Qt::LeftButton);
  EXPECT_TRUE(window.HasSignature());
  EXPECT_TRUE(Black(Canvas()->grab().toImage(), 3, 1));
  EXPECT_FALSE(Enabled(980));
  EXPECT_TRUE(Enabled(970));
  EXPECT_TRUE(boxes_.Shown().isEmpty());
}

TEST_F(ResponseWindowTest, SignatureOnThePrinterHasOnePixelPerRunPixel) {
  QRB_REQUIRE_PEER("pdftoppm");
  Store("N1", TrackingRow("DELIVERED") + kSignature);
  CResponseDlg &window = Open(0);
  ASSERT_TRUE(window.ShowReply(-1));
  platform::ui::Printer printer;
  const QString pdf = tree_.Path(QStringLiteral("signature.pdf"));
  // The order is fixed: open the file, begin the job, draw, end the job. The PDF is read by
  // another program afterwards, so it has to be complete by then.
  ASSERT_TRUE(printer.OpenPdf(pdf));
  ASSERT_TRUE(printer.BeginJob(QStringLiteral("PrntFile text")));
  EXPECT_TRUE(window.DrawSignature(&printer, 300, 400));
  ASSERT_TRUE(printer.EndJob());

  QProcess render;
  // Rendering at the printer's own resolution makes one printer dot one page pixel, and without
  // anti-aliasing no dot is spread over its neighbours. The horizontal resolution is used for both
  // directions.
  render.start(testsupport::FindPeer(QStringLiteral("pdftoppm")),
               {"-r", QString::number(printer.DotsPerInchX()), "-aa", "no", "-aaVector", "no",
                "-png", "-singlefile", pdf, tree_.Path(QStringLiteral("page"))});
  ASSERT_TRUE(render.waitForFinished(30000));
  // The exit code is not looked at; a failed rendering shows up as a null image.
  const QImage page(tree_.Path(QStringLiteral("page.png")));
  ASSERT_FALSE(page.isNull());
  QList<QPoint> black;
  // Rows are scanned from the top and each from the left, so the list has the same order as the
  // expected points and its first entry is pixel (2, 1) of the signature. The size check below has
  // to precede first(), which needs a list that is not empty.
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      if (qGray(page.pixel(x, y)) < 128)
        black.append(QPoint(x, y));
  // Pixels 2..4 of line 1 and 5..6 of line 2, wherever the printable area starts.
  ASSERT_EQ(black.size(), 5);
  const QPoint origin = black.first() - QPoint(2, 1);
  const QList<QPoint> expected = {origin + QPoint(2, 1), origin + QPoint(3, 1),
                                  origin + QPoint(4, 1), origin + QPoint(5, 2),
                                  origin + QPoint(6, 2)};
  EXPECT_EQ(black, expected);
}

TEST_F(ResponseWindowTest, NoImageAvailable) {
  // The section has data but no closing "$", so it does not decode. ShowReply then returns false
  // and reports it in one message box, while the tracking row is still listed.
  Store("N1", TrackingRow("DELIVERED") + "$HEADER;AAAAAAAA");
  CResponseDlg &window = Open(0);
  EXPECT_FALSE(window.ShowReply(-1));
  ASSERT_EQ(boxes_.Shown().size(), 1);
  EXPECT_EQ(boxes_.Shown()[0].text, QStringLiteral("No Image Available"));
  EXPECT_EQ(boxes_.Shown()[0].caption, QStringLiteral("Velantra"));
  EXPECT_FALSE(window.HasSignature());
  EXPECT_EQ(ControlText(&window, 1400), QStringLiteral("Receiving Image..."));
  EXPECT_EQ(window.Lines().size(), 1);
}

TEST_F(ResponseWindowTest, TruncatedImageStopsRedrawingUntilTheUserMoves) {
  Store("N1", TrackingRow("A") + kTruncatedSignature);
  Store("N2", TrackingRow("B"));
  CResponseDlg &window = Open(0);
  // Unlike a section that cannot be decoded, a truncated image counts as shown: ShowReply returns
  // true and no redraw follows until paging turns redrawing on again.
  EXPECT_TRUE(window.ShowReply(-1));
  window.FinishBatch(2);
  EXPECT_TRUE(window.HasSignature());
  EXPECT_FALSE(window.RedrawEnabled());
  EXPECT_TRUE(Black(Canvas()->grab().toImage(), 2, 1)); // what was decoded stays
  QTest::mouseClick(Button(970), Qt::LeftButton);
  EXPECT_TRUE(window.RedrawEnabled());
}

TEST_F(ResponseWindowTest, PagingThroughThreeReplies) {
  for (const char *n : {"A", "B", "C"})
    Store(n, TrackingRow(n));
  CResponseDlg &window = Open(2);
  window.ShowReply(-1);
  window.FinishBatch(3);
  QTest::mouseClick(Button(970), Qt::LeftButton);
  EXPECT_EQ(ControlText(&window, 960), QStringLiteral("Current : 2  Total : 3"));
  // The middle one of three replies is the one place with a neighbour on both sides.
  EXPECT_TRUE(Enabled(970) && Enabled(980));
  QTest::mouseClick(Button(970), Qt::LeftButton);
  EXPECT_EQ(window.CurrentNumber(), "C");
  EXPECT_FALSE(Enabled(970));
  QTest::mouseClick(Button(980), Qt::LeftButton);
  QTest::mouseClick(Button(980), Qt::LeftButton);
  EXPECT_EQ(window.CurrentIndex(), 0);
  EXPECT_EQ(ControlText(&window, 960), QStringLiteral("Current : 1  Total : 3"));
  EXPECT_FALSE(Enabled(980));
}

TEST_F(ResponseWindowTest, MissingRecordShowsAnEmptyList) {
  CResponseDlg &window = Open(0);
  // Nothing has been stored yet. A missing record is not a failure: the result is true and the
  // list is empty, and the same holds below for index 5 when one reply exists.
  EXPECT_TRUE(window.ShowReply(-1));
  EXPECT_TRUE(window.Lines().isEmpty());
  Store("N", TrackingRow("X"));
  EXPECT_TRUE(window.ShowReply(5));
  EXPECT_TRUE(window.Lines().isEmpty());
}

TEST_F(ResponseWindowTest, DeliveryConfirmationErrorForm) {
  // The body "$E0042" is no tracking row. For inquiry type 1 it is turned into a form of eight
  // lines: the number the reply was stored under goes into the first, the digits after "$E" into
  // the last.
  Store("1234567", "$E0042");
  CResponseDlg &window = Open(1);
  EXPECT_TRUE(window.ShowReply(-1));
  const QStringList lines = window.Lines();
  ASSERT_EQ(lines.size(), 8);
  EXPECT_EQ(lines[0], QStringLiteral("                       CONTROL NUMBER : 1234567"));
  EXPECT_EQ(lines[4], QStringLiteral(" KRSV System Unavailable."));
  EXPECT_EQ(lines[7], QStringLiteral("0042"));
}

TEST_F(ResponseWindowTest, StatusTextsAndLinkState) {
  CResponseDlg &window = Open(0);
  window.ReportStatus(QStringLiteral("Dialing"));
  // An empty status text leaves the previous one standing.
  window.ReportStatus(QString());
  EXPECT_EQ(ControlText(&window, 950), QStringLiteral("Dialing"));
  // ShowLinkOnline goes by the state it finds: from ProcessingResponses it moves to Online and
  // says so, from Dialing it reports the modem as off-line.
  ApplicationLinkState().state = LinkStates::ProcessingResponses;
  window.ShowLinkOnline();
  EXPECT_EQ(ControlText(&window, 950), QStringLiteral("Modem On-Line"));
  EXPECT_EQ(ApplicationLinkState().state, LinkStates::Online);
  ApplicationLinkState().state = LinkStates::Dialing;
  window.ShowLinkOnline();
  EXPECT_EQ(ControlText(&window, 950), QStringLiteral("Modem Off-Line"));
}

TEST_F(ResponseWindowTest, F1OpensTheWindowsHelpTopic) {
  std::vector<platform::HelpRequest> requests;
  // The handler writes to the local list by reference, so the previous services are put back as
  // soon as the key has been handled. This comes before the assertions because a fatal one leaves
  // the function at once.
  const platform::DesktopServices previous =
      platform::SetDesktopServices({{}, {}, [&](const platform::HelpRequest &request) {
                                      requests.push_back(request);
                                      return true;
                                    }});
  CResponseDlg &window = Open(0);
  QTest::keyClick(Control(&window, 730), Qt::Key_F1); // from the list, which has the focus
  platform::SetDesktopServices(previous);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_FALSE(requests[0].contents);
  EXPECT_EQ(requests[0].context, 0x206D6ul);
}

// Ctrl+C copies from the control that has the focus, by the keys the user presses: the
// selected lines of the list, the whole reply from a button, a box's own text; no copied
// line ends in blanks.
TEST_F(ResponseWindowTest, CtrlCCopiesFromTheFocusedControlWithoutTrailingBlanks) {
  Store("N", TrackingRow("FIRST") + TrackingRow("SECOND  ") + TrackingRow("THIRD"));
  CResponseDlg &window = Open(0);
  window.ShowReply(-1);
  window.FinishBatch(1);
  auto *list = platform::ui::ControlAs<QListWidget>(&window, 730);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(list->item(0)).center());
  // The control key adds row 2 to the selection and leaves row 1 out, so the copy shows that
  // selected lines alone are taken and that each ends with a line break.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                    list->visualItemRect(list->item(2)).center());
  QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "FIRST\nTHIRD\n");

  // Without clearing, the next check could pass on the text left by the first copy.
  QApplication::clipboard()->clear();
  QWidget *print = Control(&window, 57607);
  print->setFocus();
  QTest::keyClick(print, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "FIRST\nTHIRD\n"); // the list's selection

  // With nothing selected, the same key on the button falls back to the whole reply. "SECOND  "
  // loses both its own blanks and the padding of its row.
  list->clearSelection();
  QTest::keyClick(print, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "FIRST\nSECOND\nTHIRD\n");

  // A line edit copies its own text without any selection, trimmed at the end and with no line
  // break added.
  auto *label = platform::ui::ControlAs<QLineEdit>(&window, 1400);
  label->setText("Signed For By :   ");
  QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "Signed For By :");
}

// The template's size opens the window and is its smallest size; a larger window gives
// the list the room, and everything under the list moves down with the bottom edge.
TEST_F(ResponseWindowTest, ResizingGrowsTheListAndKeepsTheButtonsUnderIt) {
  QByteArray body;
  // Forty rows give the list more lines than its opening height is meant to hold.
  for (int i = 0; i < 40; ++i)
    body += TrackingRow(QByteArray("LINE ").append(QByteArray::number(i)).constData());
  Store("N", body);
  CResponseDlg &window = Open(0);
  window.ShowReply(-1);
  window.FinishBatch(1);
  const QSize opening = window.size();
  EXPECT_EQ(window.minimumSize(), opening);
  auto *list = platform::ui::ControlAs<QListWidget>(&window, 730);
  const QRect listBefore = list->geometry();
  const QPoint okBefore = Control(&window, 2)->pos();
  const QPoint statusBefore = Control(&window, 950)->pos();
  // Whole rows that fit into the viewport. The row height is taken from row 0, so the list must
  // not be empty.
  const int rowsBefore = list->viewport()->height() / list->sizeHintForRow(0);

  window.resize(opening + QSize(200, 150));
  EXPECT_EQ(window.size(), opening + QSize(200, 150));
  // Width and height both go to the list, while the controls under it move down by 150 and keep
  // their x.
  EXPECT_EQ(list->geometry(), listBefore.adjusted(0, 0, 200, 150));
  EXPECT_EQ(Control(&window, 2)->pos(), okBefore + QPoint(0, 150));
  EXPECT_EQ(Control(&window, 950)->pos(), statusBefore + QPoint(0, 150));
  EXPECT_GT(list->viewport()->height() / list->sizeHintForRow(0), rowsBefore + 5);
  // Direct children only, because geometry() is relative to the parent and can be compared with
  // the window's rectangle just for them.
  for (QWidget *child : window.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
    if (!child->isVisible())
      continue;
    EXPECT_TRUE(window.rect().contains(child->geometry())) << qPrintable(child->objectName());
  }

  window.resize(opening - QSize(100, 100)); // no smaller than it opened
  EXPECT_EQ(window.size(), opening);
  EXPECT_EQ(list->geometry(), listBefore);
}

// Records the numbers handed over and answers as a batch would.
class FakeNestedTracking : public NestedTracking {
public:
  // Any number that starts with "1Z" is accepted and others are refused. The state of the close
  // button is read during the call, as the window enables it again afterwards; a null owner
  // records false.
  bool TrackPackage(CResponseDlg *owner, const QString &number) override {
    numbers.append(number);
    enabledDuring = owner && platform::ui::Control(owner, CResponseDlg::kCloseButton)->isEnabled();
    return number.startsWith(QLatin1String("1Z"));
  }
  QStringList numbers;
  // Starts as true, so a false after the double-click must come from a call.
  bool enabledDuring = true;
};

class DoubleClickTest : public ResponseWindowTest {
protected:
  // Needs an open window whose list contains that row.
  void DoubleClick(int row) {
    auto *list = platform::ui::ControlAs<QListWidget>(window_.get(), 730);
    list->setCurrentRow(row);
    const QRect rect = list->visualItemRect(list->item(row));
    // A view takes a double-click only on the item its press landed on.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
  }
  FakeNestedTracking nested_;
};

TEST_F(DoubleClickTest, ShipmentLineHandsItsFirstWordToANestedBatch) {
  Store("PICKUP1", TrackingRow("  1Z12345E0205271688 DELIVERED") + TrackingRow("") +
                       TrackingRow("-- 999 NOT A NUMBER"));
  CResponseDlg &window = Open(3);
  window.SetNestedTracking(&nested_);
  window.ShowReply(-1);
  // The batch is still running at this point, so even a line with a valid number must not start a
  // nested one.
  DoubleClick(0);
  EXPECT_TRUE(nested_.numbers.isEmpty()) << "never while the batch itself runs";

  window.FinishBatch(1);
  DoubleClick(1); // blank line
  EXPECT_TRUE(nested_.numbers.isEmpty());

  DoubleClick(0);
  ASSERT_EQ(nested_.numbers, QStringList{QStringLiteral("1Z12345E0205271688")});
  // The close button was disabled while the nested batch had control. Afterwards the buttons
  // return to what FinishBatch had set, with 2060 still disabled because this is not inquiry type
  // 0.
  EXPECT_FALSE(nested_.enabledDuring);
  EXPECT_TRUE(Enabled(57607));
  EXPECT_TRUE(Enabled(2));
  EXPECT_TRUE(Enabled(730));
  EXPECT_FALSE(Enabled(2060));

  // The leading "--" is passed over, so "999" is the word handed on. The window does not judge it;
  // the refusal comes back as the return value.
  DoubleClick(2); // "999" is refused by the batch: everything as before
  EXPECT_EQ(nested_.numbers.last(), QStringLiteral("999"));
  EXPECT_TRUE(Enabled(57607));
  EXPECT_TRUE(Enabled(2));
}

TEST_F(DoubleClickTest, TrackingRepliesIgnoreDoubleClicks) {
  Store("1Z1", TrackingRow("1Z12345E0205271688"));
  CResponseDlg &window = Open(0);
  // Even with a handler set, inquiry type 0 does not hand anything over.
  window.SetNestedTracking(&nested_);
  window.ShowReply(-1);
  window.FinishBatch(1);
  DoubleClick(0);
  EXPECT_TRUE(nested_.numbers.isEmpty());
}

} // namespace
