#pragma once
// Sending a tracer record to the host and reading its answer through a link object, and
// the tracer's two files: RFI.OUT, a copy of the last record kept while debugging, and
// RFI.ERR, a copy of the last answer's error list.
#include "link/CHostLink.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

namespace tracer {

struct TracerExchange {
  bool completed = false; // false: the link failed (its message was shown) or was cancelled
  int replyLength = 0;
  QByteArray answer; // at most the first 110 characters of the reply
};

// Sends the record with code "DI62" and reads the answer. busy is 1 from just before the
// request until the answer is in or the exchange failed. Every link failure is shown once,
// with the link's own message, owned by owner.
TracerExchange ExchangeTracer(CHostLink &link, const QByteArray &record, QObject *owner,
                              qint16 &busy);

// Writes the record to "DAT\<user>\RFI.OUT" while debug mode is on; false when not written.
bool WriteDebugCopy(const QByteArray &record);

// Native path of "DAT\<user>\TMP\RFI.ERR".
QString ErrorCopyPath();
// Replaces RFI.ERR with the lines, each followed by a line feed; false when not written.
bool WriteErrorCopy(const QStringList &lines);
// Removes RFI.ERR.
void RemoveErrorCopy();

} // namespace tracer
