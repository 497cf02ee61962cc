#pragma once
#include <QString>

namespace testsupport {

// Full path of a peer program (sz, gkermit, tiffcp, ...) found on PATH, or empty.
QString FindPeer(const QString &name);

// True when CI=true is set: a missing peer is then a failure, never a skip.
bool RunningInCi();

} // namespace testsupport

// Skips the test when the peer is missing, or fails it when running in CI.
#define QRB_REQUIRE_PEER(name)                                                 \
  do {                                                                         \
    if (::testsupport::FindPeer(name).isEmpty()) {                             \
      if (::testsupport::RunningInCi())                                        \
        FAIL() << "peer program missing: " << qPrintable(QString(name));       \
      GTEST_SKIP() << "peer program missing: " << qPrintable(QString(name));   \
    }                                                                          \
  } while (0)
