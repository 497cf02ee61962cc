#pragma once
// What the main of every test program does.
namespace testsupport {

// A QApplication on the offscreen platform, so widget tests run headless and
// gtest_discover_tests works without a display; then beforeTests, if any, and every test.
int RunAllTests(int argc, char **argv, void (*beforeTests)() = nullptr);

} // namespace testsupport
