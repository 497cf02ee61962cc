#pragma once
// The response file of one inquiry batch, ".\DAT\<id>\TMP\PTSRESP.TXT", read and written as
// raw bytes. Records follow one another with nothing in between:
//
//   number CR LF | body (the reply's announced length, zero bytes where it arrived short) | "|"
//
// Record k is found by counting "|" bytes from the start of the file, so a "|" inside a
// body would split it; the writer therefore never lets one through (it becomes a blank).
// Readers never fail: a missing or unreadable file simply has no records.
#include <QByteArray>
#include <QString>

#include <optional>

namespace responses {

// Longest number line read, its line end included.
inline constexpr int kMaxNumberLine = 74;

// The system path ".\DAT\<CurrentUserId>\TMP\PTSRESP.TXT".
QString ResponseFilePath();
// The same, resolved to a native path; empty while no valid user is current.
QString ResponseFileNativePath();

// Deletes the response file; true when it is gone afterwards.
bool DeleteResponseFile();

// The bytes of one record: the number, CR LF, the body with every "|" made a blank, "|".
QByteArray ReplyEntry(const QByteArray &number, const QByteArray &body);
// Appends one record to the response file (created when missing); false, with the reason
// in *reason, when it cannot be written. A write that fails part-way is cut back, so the
// records stored before stay whole.
bool AppendReply(const QByteArray &number, const QByteArray &body, QString *reason = nullptr);
// The same for an explicit native file.
bool AppendReplyTo(const QString &nativePath, const QByteArray &number, const QByteArray &body,
                   QString *reason = nullptr);

// One record as read back.
struct ResponseRecord {
  // The number line without its line end.
  QByteArray number;
  // The body up to its terminator (or the end of the file when the terminator is missing).
  QByteArray body;
};

// Record k (from 0) of the response file; nothing when the file or the record is missing.
std::optional<ResponseRecord> OpenRecord(int k);
// The same for an explicit native file.
std::optional<ResponseRecord> OpenRecordIn(const QString &nativePath, int k);
// The same for the bytes of a whole file.
std::optional<ResponseRecord> FindRecord(const QByteArray &fileBytes, int k);

} // namespace responses
