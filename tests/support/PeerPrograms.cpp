/*
 * Looks up peer programs on PATH and tells whether CI is exactly "true".
 */
#include "tests/support/PeerPrograms.h"

#include <QStandardPaths>

namespace testsupport {

QString FindPeer(const QString &name) { return QStandardPaths::findExecutable(name); }

bool RunningInCi() { return qEnvironmentVariable("CI") == QLatin1String("true"); }

} // namespace testsupport
