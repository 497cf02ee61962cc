// velantra.ini: the window's place and the recent batches are written whole through the
// link-safe writer; the other sections and keys of the file stay readable.
#include "app/LineSettings.h"
#include "app/RecentBatchStore.h"
#include "app/WindowPlacement.h"
#include "tests/support/LinkedPath.h"
#include "tests/support/TempTree.h"

#include <QSettings>
#include <gtest/gtest.h>

namespace {

TEST(SettingsFile, SavesReplaceALinkAndKeepTheOtherSections) {
  testsupport::TempTree tree;
  ASSERT_TRUE(tree.IsValid());
  const testsupport::LinkedPath linked(tree, QStringLiteral("velantra.ini"));
  ASSERT_TRUE(linked.IsPlaced());
  ASSERT_EQ(app::PlacementFilePath(), linked.Path());

  ASSERT_TRUE(app::SavePlacement({QRect(10, 20, 640, 480), true}));
  EXPECT_TRUE(linked.TargetUntouched());
  EXPECT_TRUE(linked.ReplacedByFile());

  // Another user's key set beside ours, then the recent list saved over the file.
  {
    QSettings edit(linked.Path(), QSettings::IniFormat);
    edit.setValue(QStringLiteral("Line/IdleHangUpMinutes"), 7);
  }
  app::RecentBatchStore().Save({tree.Path(QStringLiteral("a.qrb"))});
  EXPECT_TRUE(linked.TargetUntouched());

  const QSettings ini(linked.Path(), QSettings::IniFormat);
  EXPECT_EQ(ini.value(QStringLiteral("Theirs/Kept")).toInt(), 1);
  EXPECT_EQ(ini.value(QStringLiteral("RecentBatches/File1")).toString(), tree.Path("a.qrb"));
  EXPECT_EQ(app::LoadIdleHangUpMinutes(), 7);
  const std::optional<app::WindowPlacement> placement = app::LoadPlacement();
  ASSERT_TRUE(placement.has_value());
  EXPECT_EQ(placement->frame, QRect(10, 20, 640, 480));
  EXPECT_TRUE(placement->maximized);
}

} // namespace
