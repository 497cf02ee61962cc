// Where the file dialog opens: the folder used last, for Save and for Open alike.
#include "platform/ui/FileDialog.h"
#include "tests/support/TempTree.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

using platform::ui::FileDialogMode;
using platform::ui::FileQuestion;

TEST(FileDialog, StartsInTheFolderUsedLast) {
  testsupport::TempTree tree;
  ASSERT_TRUE(tree.IsValid());
  ASSERT_TRUE(tree.MakeDir(QStringLiteral("letters")));
  ASSERT_TRUE(tree.MakeDir(QStringLiteral("batches")));
  const QString letters = QDir(tree.Path(QStringLiteral("letters"))).absolutePath();
  const QString batches = QDir(tree.Path(QStringLiteral("batches"))).absolutePath();
  // The chooser below captures this string by reference, so assigning a new value here changes
  // what the next dialog returns.
  QString answer = letters + QStringLiteral("/1Z4A7E2W0312345677.pdf");
  const platform::ui::FileChooser previous =
      platform::ui::SetFileChooser([&](QWidget *, const FileQuestion &) { return answer; });

  const FileQuestion save{FileDialogMode::Save, "Save as PDF", "reply.pdf", "PDF files (*.pdf)",
                          ".pdf"};
  const FileQuestion open{FileDialogMode::Open, "Open", "", "Batches (*.qrb)", ""};
  // The folder is remembered from the answer to AskFileName, so the Save question has to come
  // first; its folder, letters, is then where both modes start.
  ASSERT_EQ(platform::ui::AskFileName(nullptr, save), answer);
  EXPECT_EQ(platform::ui::StartFolder(save), letters);
  EXPECT_EQ(platform::ui::StartFolder(open), letters);

  answer = batches + QStringLiteral("/tracking-2026-12-24.qrb");
  ASSERT_EQ(platform::ui::AskFileName(nullptr, open), answer);
  EXPECT_EQ(platform::ui::StartFolder(save), batches);
  // A cancelled dialog changes nothing; a suggested path of its own still wins for Open.
  answer.clear();
  platform::ui::AskFileName(nullptr, save);
  EXPECT_EQ(platform::ui::StartFolder(save), batches);
  // The remembered folder is batches at this point, so getting letters back shows that the folder
  // came from the suggested path.
  FileQuestion openNear = open;
  openNear.suggestedName = letters + QStringLiteral("/old.qrb");
  EXPECT_EQ(platform::ui::StartFolder(openNear), letters);
  // The chooser refers to the local answer, so it must be replaced before this function returns.
  platform::ui::SetFileChooser(previous);
}

} // namespace
