/*
 * Picks the Qt platform before QApplication reads it, unless the environment names one, and calls
 * beforeTests once the application exists.
 */
#include "tests/support/TestRun.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace testsupport {

int RunAllTests(int argc, char **argv, void (*beforeTests)()) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  if (beforeTests)
    beforeTests();
  return RUN_ALL_TESTS();
}

} // namespace testsupport
