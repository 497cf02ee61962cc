/*
 * Sends one request and gathers the reply in pieces until the announced length is reached or the
 * link marks its end; a link error on the way discards what has arrived.
 */
#include "responses/PodRequest.h"

#include "responses/PodLetter.h"

namespace responses {

std::optional<QByteArray> RequestPodReply(CHostLink &link, const QByteArray &shipperNumber,
                                          const QByteArray &trackingNumber, QObject *owner,
                                          int *codeOut) {
  const QByteArray record = BuildPodRequest(shipperNumber, trackingNumber);
  int hostStatus = 0;
  int replyLength = 0;
  int code = link.NSPsend(kPodRecordCode, record, &hostStatus, &replyLength);
  if (codeOut)
    *codeOut = code;
  // Without an accepted request there is no reply to read, whatever the error.
  if (code != 0) {
    link.ShowLinkError(code, owner);
    return std::nullopt;
  }
  QByteArray reply(replyLength, '\0');
  int received = 0;
  bool endOfReply = false;
  while (received < replyLength && !endOfReply) {
    int delivered = 0;
    code = link.ReadReply(reply.data() + received, replyLength - received, &delivered, &endOfReply,
                          true, kPodReplyWaitSeconds);
    if (codeOut)
      *codeOut = code;
    if (code != 0) {
      link.ShowLinkError(code, owner);
      return std::nullopt;
    }
    received += delivered;
  }
  // The end mark can come before the announced length. Cutting the unfilled zero bytes lets
  // CutPodReply see the true size, so 100 of 193 characters count as too short.
  reply.truncate(received);
  return reply;
}

} // namespace responses
