/*
 * Defines two logging categories whose debug messages start switched off.
 */
#include "platform/Logging.h"

namespace platform {

Q_LOGGING_CATEGORY(LinkLog, "velantra.link", QtInfoMsg)
Q_LOGGING_CATEGORY(MessageLog, "velantra.message", QtInfoMsg)

} // namespace platform
