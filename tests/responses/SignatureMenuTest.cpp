/*
 * Checks the way from decoded signature runs to a picture the user can copy or save.
 * AddSignatureActions puts actions on a widget and is given two functions, one for the image and
 * one for the file path; both are asked when an action is triggered, not when it is added. The
 * tests trigger the actions directly and compare the clipboard or the written PNG with the
 * expected pixels. The last one saves through a link to see which file is written.
 */
#include "responses/ui/SignatureMenu.h"

#include "hostsim/FaxEncoder.h"
#include "hostsim/HostData.h"
#include "platform/MessageBox.h"
#include "platform/ui/DialogTemplate.h"
#include "profile/ProfileStore.h"
#include "responses/ResponseFile.h"
#include "responses/SignatureImage.h"
#include "responses/ui/CResponseDlg.h"
#include "tests/support/LinkedPath.h"
#include "tests/support/TempTree.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <gtest/gtest.h>

namespace responses {
namespace {

// Counts exact black alone; a null image has no rows and gives 0.
int BlackPixels(const QImage &image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      count += image.pixelColor(x, y) == Qt::black;
  return count;
}

// The text is compared as a whole, "&" included, and null is returned if no action has it.
QAction *Action(QWidget *box, const QString &text) {
  for (QAction *action : box->actions())
    if (action->text() == text)
      return action;
  return nullptr;
}

TEST(SignatureMenuTest, ImageHasTheRunsAsItsPixels) {
  // A run is x, y and length. The image is just large enough for them: width 7 from 5 + 2, height
  // 5 from row 4, and 3 + 2 + 1 black pixels. Rows without a run, such as 3, stay white.
  const T4Drawing drawing{{{2, 1, 3}, {5, 2, 2}, {0, 4, 1}}, T4Outcome::Complete};
  const QImage image = RenderSignatureImage(drawing);
  ASSERT_EQ(image.size(), QSize(7, 5));
  EXPECT_EQ(BlackPixels(image), 6);
  EXPECT_EQ(image.pixelColor(2, 1), Qt::black);
  EXPECT_EQ(image.pixelColor(4, 1), Qt::black);
  EXPECT_EQ(image.pixelColor(1, 1), Qt::white);
  EXPECT_EQ(image.pixelColor(0, 4), Qt::black);
  EXPECT_TRUE(RenderSignatureImage({}).isNull());

  testsupport::TempTree tree;
  ASSERT_TRUE(tree.IsValid());
  QWidget box;
  // Captured by reference, so the action sees the image that is assigned later.
  QImage held;
  int asked = 0;
  ui::AddSignatureActions(
      &box, [&] { return held; },
      [&] {
        ++asked;
        return tree.Path(QStringLiteral("sig.png"));
      });
  QAction *save = Action(&box, QStringLiteral("&Save as PNG..."));
  ASSERT_NE(save, nullptr);
  // A null image ends the action before the path is asked for, so the user gets no file dialog in
  // vain.
  save->trigger();
  EXPECT_EQ(asked, 0) << "nothing to save while no signature is held";
  held = image;
  save->trigger();
  QImage saved(tree.Path(QStringLiteral("sig.png")));
  ASSERT_FALSE(saved.isNull());
  // A PNG may be read back in another pixel format, so both sides are converted before they are
  // compared.
  EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32),
            image.convertToFormat(QImage::Format_RGB32));
}

// Copy Image and Save as PNG give the whole decoded bitmap (every scan line, not the
// half-height screen drawing), its fax resolution in the PNG: pixel for pixel the host's.
TEST(SignatureMenuTest, ResponseWindowGivesTheWholeBitmap) {
  testsupport::TempTree tree;
  ASSERT_TRUE(tree.IsValid());
  ASSERT_TRUE(tree.MakeDir(QStringLiteral("DAT/TESTER/TMP")));
  profile::SetCurrentUserId(QStringLiteral("TESTER"));
  platform::ScriptedMessageBoxes boxes;
  const auto data = hostsim::HostData::Load(hostsim::HostData::DefaultPath(), nullptr);
  ASSERT_TRUE(data);
  ASSERT_TRUE(AppendReply("1Z4A7E2W0312345677",
                          QByteArray::fromStdString(data->TrackingReply("1Z4A7E2W0312345677"))));
  CResponseDlg window(
      0, [] {}, nullptr);
  ASSERT_TRUE(window.ShowReply(-1));
  window.FinishBatch(1);
  // A complete signature is needed, as the bitmap is taken from the reply being shown.
  ASSERT_TRUE(window.HasSignature());
  QWidget *box = platform::ui::Control(&window, CResponseDlg::kSignatureBox);
  ASSERT_NE(box, nullptr);
  // With this policy Qt builds the context menu from the widget's own actions.
  EXPECT_EQ(box->contextMenuPolicy(), Qt::ActionsContextMenu);
  QAction *copy = Action(box, QStringLiteral("&Copy Image"));
  ASSERT_NE(copy, nullptr);
  copy->trigger();
  const QImage copied = QGuiApplication::clipboard()->image();
  // The demo host draws this package's signer at 400 x 120.
  const hostsim::Bitmap host = hostsim::DrawSignature("J WALKER", 400, 120);
  ASSERT_EQ(copied.size(), QSize(host.width, host.height));
  int wrong = 0;
  // Black and white are both compared, so extra pixels count as wrong just as missing ones do.
  for (int y = 0; y < host.height; ++y)
    for (int x = 0; x < host.width; ++x)
      wrong += (copied.pixelColor(x, y) == Qt::black) != host.Black(x, y);
  EXPECT_EQ(wrong, 0);

  ASSERT_NE(Action(box, QStringLiteral("&Save as PNG...")), nullptr);
  const QString path = tree.Path(QStringLiteral("whole.png"));
  boxes.Clear();
  // The window's own box asks through the file dialog; the same source behind a path given.
  QWidget other;
  ui::AddSignatureActions(
      &other, [&] { return window.SignatureBitmap(); }, [&] { return path; });
  Action(&other, QStringLiteral("&Save as PNG..."))->trigger();
  QImage saved(path);
  ASSERT_EQ(saved.size(), copied.size());
  // PNG stores whole dots per metre, so the way back to inches needs rounding: 200 dpi is stored
  // as 7874, which gives 199.9996.
  EXPECT_EQ(qRound(saved.dotsPerMeterX() * 0.0254), kSignatureDpiX);
  EXPECT_EQ(qRound(saved.dotsPerMeterY() * 0.0254), kSignatureDpiY);
}

TEST(SignatureMenuTest, SaveAsPngReplacesALinkAndNeverWritesItsTarget) {
  testsupport::TempTree tree;
  const testsupport::LinkedPath linked(tree, QStringLiteral("pictures/sig.png"));
  ASSERT_TRUE(linked.IsPlaced());
  const T4Drawing drawing{{{2, 1, 3}}, T4Outcome::Complete};
  // Saving has to put a new file in place of the link. Writing through it would change the target,
  // and the three pixels read back show that the path now holds the picture.
  ASSERT_TRUE(SaveSignaturePng(drawing, linked.Path()));
  EXPECT_TRUE(linked.TargetUntouched());
  EXPECT_TRUE(linked.ReplacedByFile());
  EXPECT_EQ(BlackPixels(QImage(linked.Path())), 3);
}

} // namespace
} // namespace responses
