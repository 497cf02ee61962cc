#include "app/linkprofile/ProfileForLink.h"
#include "tests/support/TestRun.h"

// The main of the test programs whose links see the user of each test's DAT tree through
// the program's own profile.
int main(int argc, char **argv) {
  return testsupport::RunAllTests(argc, argv, &app::InstallProfileForLink);
}
