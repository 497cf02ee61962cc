#pragma once
// The programs' diagnostic categories. Diagnostics go to standard error through Qt's
// logging, so QT_LOGGING_RULES chooses what is shown, e.g.
//   QT_LOGGING_RULES="velantra.link.debug=true" qrb
// traces every byte on the line as the diagnostic mode's TRACE.TXT does (secrets masked
// the same way), without diagnostic mode and without writing the file. Debug messages are
// off by default; warnings are on.
#include <QLoggingCategory>

namespace platform {

Q_DECLARE_LOGGING_CATEGORY(LinkLog)    // "velantra.link": the line's trace
Q_DECLARE_LOGGING_CATEGORY(MessageLog) // "velantra.message": message boxes without a screen

} // namespace platform
