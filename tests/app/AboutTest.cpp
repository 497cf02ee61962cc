/*
 * Checks the About box by building it from made-up machine facts and reading its labels back
 * through their object names, so the expected texts do not depend on the computer the tests run
 * on. The real machine is asked only whether its free memory and free disk can be found at all.
 * The icon test draws the control into an image and samples single pixels.
 */
#include "AppFixture.h"
#include "app/CAboutDlg.h"
#include "app/CEnlargedIcon.h"
#include "app/StringTable.h"

#include <QLabel>

namespace {

QString Value(const QDialog &dialog, int id) {
  auto *label = dialog.findChild<QLabel *>(QStringLiteral("c%1").arg(id));
  return label ? label->text() : QStringLiteral("<none>");
}

class AboutTest : public AppFixture {};

TEST_F(AboutTest, FactsAreFormattedWithTheStringTable) {
  // Bytes become whole KB, rounded down: 8ull << 30 is 8589934592 bytes, or 8388608 KB, and 1023
  // bytes give 0 KB. A known zero stays distinct from nullopt, which reads "Unavailable".
  struct Case {
    app::MachineFacts facts;
    const char *memory;
    const char *coprocessor;
    const char *disk;
  } cases[] = {
      {{8ull << 30, true, 70ull << 20}, "8388608 KB Free", "Present", "71680 KB Free"},
      // Beyond 4 GB of disk: counted in 64 bits, not wrapped.
      {{640ull << 10, false, 5ull << 40}, "640 KB Free", "Not present", "5368709120 KB Free"},
      {{std::nullopt, true, std::nullopt}, "Unavailable", "Present", "Unavailable"},
      {{1023, true, 1023}, "0 KB Free", "Present", "0 KB Free"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.disk);
    app::CAboutDlg dialog(c.facts, nullptr);
    EXPECT_EQ(dialog.windowTitle(), "About Velantra For Windows");
    EXPECT_EQ(Value(dialog, 140), c.memory);
    EXPECT_EQ(Value(dialog, 760), c.coprocessor);
    EXPECT_EQ(Value(dialog, 550), c.disk);
  }
}

TEST_F(AboutTest, StringTableAndTheMachineOfThisTest) {
  EXPECT_EQ(app::LoadString(1930), "%lu KB Free");
  EXPECT_EQ(app::LoadString(1940), "%lu KB Free");
  EXPECT_EQ(app::LoadString(1950), "Unavailable");
  EXPECT_EQ(app::LoadString(1960), "Not present");
  EXPECT_EQ(app::LoadString(1970), "Present");
  const app::MachineFacts facts = app::QueryMachineFacts();
  EXPECT_TRUE(facts.freeDiskBytes.has_value()); // the test's own directory
  EXPECT_TRUE(facts.freeMemoryBytes.has_value());
}

} // namespace

namespace {

TEST(EnlargedIconTest, TwiceTheIconInABlackFrameWithAShadow) {
  app::CAboutDlg dialog(app::MachineFacts{}, nullptr);
  auto *icon = dialog.findChild<app::CEnlargedIcon *>("c1920");
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->size(), QSize(72, 72));
  const QImage shown = icon->grab().toImage();
  EXPECT_EQ(QColor(shown.pixel(0, 0)), QColor(Qt::black));      // frame
  EXPECT_EQ(QColor(shown.pixel(69, 40)), QColor(Qt::darkGray)); // shadow on the right
  EXPECT_EQ(QColor(shown.pixel(40, 69)), QColor(Qt::darkGray)); // and along the bottom
}

} // namespace
