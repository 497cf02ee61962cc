#pragma once
// Asking the host for the delivery details of one number ("PT24") over a link, as Print
// Letter does: the whole reply, or nothing when the link failed (its message was shown to
// owner and the link ended the connection where the code calls for it).
#include "link/CHostLink.h"

#include <QByteArray>
#include <QObject>

#include <optional>

namespace responses {

inline constexpr int kPodReplyWaitSeconds = 120;

// *code (when given) receives the link code that ended the request, 0 on success.
std::optional<QByteArray> RequestPodReply(CHostLink &link, const QByteArray &shipperNumber,
                                          const QByteArray &trackingNumber, QObject *owner,
                                          int *code = nullptr);

} // namespace responses
