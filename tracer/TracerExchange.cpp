#include "tracer/TracerExchange.h"

#include "platform/TextFile.h"
#include "profile/ProfileStore.h"
#include "tracer/TracerRecord.h"

#include <QFile>

#include <algorithm>
#include <array>

namespace tracer {

namespace {

constexpr int kAnswerWaitSeconds = 120;

// Ends the exchange: busy back to 0, the result as it stands.
TracerExchange Finish(TracerExchange result, qint16 &busy) {
  busy = 0;
  return result;
}

} // namespace

TracerExchange ExchangeTracer(CHostLink &link, const QByteArray &record, QObject *owner,
                              qint16 &busy) {
  TracerExchange result;
  busy = 1;
  int hostStatus = 0;
  int replyLength = 0;
  const int sent = link.NSPsend(kTracerRecordCode, record, &hostStatus, &replyLength);
  if (sent != 0) {
    // A code that keeps the line still means this request got no answer.
    link.ShowLinkError(sent, owner);
    return Finish(result, busy);
  }
  result.replyLength = replyLength;

  // Only the answer's first characters mean anything; the rest stays unread and the next
  // request discards it.
  const int wanted = std::clamp(replyLength, 0, kAnswerBufferSize);
  std::array<char, kAnswerBufferSize> buffer{};
  bool end = false;
  while (!end && result.answer.size() < wanted) {
    int delivered = 0;
    const int r = link.ReadReply(buffer.data(), wanted - static_cast<int>(result.answer.size()),
                                 &delivered, &end, true, kAnswerWaitSeconds);
    if (r != 0) {
      link.ShowLinkError(r, owner);
      return Finish(result, busy);
    }
    result.answer.append(buffer.data(), std::clamp(delivered, 0, kAnswerBufferSize));
  }
  result.completed = true;
  return Finish(result, busy);
}

bool WriteDebugCopy(const QByteArray &record) {
  if (!profile::DebugMode())
    return false;
  const QString path = profile::UserNativePath(QStringLiteral("RFI.OUT"));
  return !path.isEmpty() && platform::WriteFileAtomically(path, record);
}

QString ErrorCopyPath() {
  return profile::UserScratchPath(QStringLiteral("RFI.ERR"));
}

bool WriteErrorCopy(const QStringList &lines) {
  const QString path = ErrorCopyPath();
  if (path.isEmpty())
    return false;
  QByteArray text;
  for (const QString &line : lines)
    text += line.toLatin1() + '\n';
  return platform::WriteFileAtomically(path, text);
}

void RemoveErrorCopy() {
  const QString path = ErrorCopyPath();
  if (!path.isEmpty())
    QFile::remove(path);
}

} // namespace tracer
