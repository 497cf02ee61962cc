// Where the per-user files go: $XDG_CONFIG_HOME and $XDG_DATA_HOME when they are absolute
// paths, else the defaults below $HOME, as the XDG base directory rules say.
#include "platform/DesktopShell.h"
#include "platform/SystemProfile.h"
#include "profile/NetworkCredentials.h"
#include "tests/support/ScopedEnv.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

using testsupport::ScopedEnv;

// Each row of the table is one pair of values with the two base directories that must result from
// it.
TEST(BaseDirectories, RelativeOrEmptyValuesAreIgnored) {
  ScopedEnv home("HOME", "/home/someone");
  // Set once ahead of the cases, so values inherited from the surrounding environment do not take
  // part.
  ScopedEnv ini("QRB_SYSTEM_INI", "");
  ScopedEnv logon("QRB_NETWORK_LOGON", "");
  // The last row mixes a relative and an absolute value: each variable is judged on its own, so
  // one fallback does not force the other.
  const struct {
    const char *config;
    const char *data;
    QString configHome;
    QString dataHome;
  } cases[] = {
      {"/etc/cfg", "/srv/data", "/etc/cfg", "/srv/data"},
      {"cfg", "data/share", "/home/someone/.config", "/home/someone/.local/share"},
      {"", "", "/home/someone/.config", "/home/someone/.local/share"},
      {"./cfg", "/srv/data", "/home/someone/.config", "/srv/data"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.config) + " " + c.data);
    ScopedEnv config("XDG_CONFIG_HOME", c.config);
    ScopedEnv data("XDG_DATA_HOME", c.data);
    EXPECT_EQ(platform::SystemProfilePath(), c.configHome + "/velantra/system.ini");
    EXPECT_EQ(profile::NetworkCredentialsPath(), c.configHome + "/velantra/network-logon");
    // Names are lower-cased and " - " shrinks to one hyphen: "QRB - Velantra" gives qrb-velantra,
    // followed by the item's velantra.
    EXPECT_EQ(platform::ProgramItemFile("QRB - Velantra", "Velantra"),
              c.dataHome + "/applications/velantra-qrb-velantra-velantra.desktop");
    EXPECT_EQ(platform::ProgramGroupMenuFile("QRB - Velantra"),
              c.configHome + "/menus/applications-merged/velantra-qrb-velantra.menu");
  }
}

} // namespace
