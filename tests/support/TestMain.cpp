#include "app/linkprofile/ProfileForLink.h"

#include <QApplication>
#include <gtest/gtest.h>

// One main for every test executable: a QApplication on the offscreen platform, so
// widget tests run headless and gtest_discover_tests works without a display.
int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  // The links of the tests see the user of each test's DAT tree.
  app::InstallProfileForLink();
  return RUN_ALL_TESTS();
}
