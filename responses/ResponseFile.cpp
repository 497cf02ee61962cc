/*
 * Stores replies as bar-terminated records in a file under the current user's directory and reads
 * them back by position. Writing goes from AppendReply through ReplyEntry, which builds the whole
 * record before a single append; reading loads the whole file and lets FindRecord scan it. The
 * variants that take a path or bytes do the work, and the short forms supply the current user's
 * path. An empty path stands for no valid user and stops every operation before it touches the
 * disk.
 */
#include "responses/ResponseFile.h"

#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "profile/ProfileStore.h"

#include <QFile>

namespace responses {

namespace {
constexpr char kTerminator = '|';
constexpr char kFileName[] = "PTSRESP.TXT";
// Far above any batch (twenty replies); keeps a hostile file from exhausting memory.
constexpr qint64 kMaxFileBytes = 64 << 20;
} // namespace

QString ResponseFilePath() {
  return QStringLiteral(".\\DAT\\%1\\TMP\\%2")
      .arg(profile::CurrentUserId(), QLatin1String(kFileName));
}

QString ResponseFileNativePath() {
  // The id becomes a directory name in the path, so it is checked before the path is built.
  if (!profile::IsValidUserId(profile::CurrentUserId()))
    return {};
  return platform::ResolvePath(ResponseFilePath());
}

bool DeleteResponseFile() {
  const QString path = ResponseFileNativePath();
  if (path.isEmpty())
    return false;
  return !QFile::exists(path) || QFile::remove(path);
}

QByteArray ReplyEntry(const QByteArray &number, const QByteArray &body) {
  QByteArray entry;
  // The 3 extra bytes are CR, LF and the terminator.
  entry.reserve(number.size() + body.size() + 3);
  entry += number;
  entry += "\r\n";
  entry += body;
  // This must come before the real terminator is added, or that would be blanked too. It covers
  // the number as well as the body.
  entry.replace(kTerminator, ' ');
  entry += kTerminator;
  return entry;
}

bool AppendReplyTo(const QString &nativePath, const QByteArray &number, const QByteArray &body,
                   QString *reason) {
  if (nativePath.isEmpty()) {
    if (reason)
      *reason = QStringLiteral("no user is signed in");
    return false;
  }
  return platform::AppendToFile(nativePath, ReplyEntry(number, body), reason);
}

bool AppendReply(const QByteArray &number, const QByteArray &body, QString *reason) {
  return AppendReplyTo(ResponseFileNativePath(), number, body, reason);
}

std::optional<ResponseRecord> FindRecord(const QByteArray &fileBytes, int k) {
  if (k < 0)
    return std::nullopt;
  const qsizetype size = fileBytes.size();
  qsizetype at = 0;
  // Each pass steps over one record. In "1\r\nA|2\r\nB|" record 1 starts at 5; asking for record 2
  // leaves at equal to the size, 10.
  for (int passed = 0; passed < k; ++passed) {
    const qsizetype bar = fileBytes.indexOf(kTerminator, at);
    if (bar < 0)
      return std::nullopt;
    at = bar + 1;
  }
  // Without this check, the end of the file after the last bar would count as one more, empty
  // record.
  if (at >= size)
    return std::nullopt;

  // The number line: at most kMaxNumberLine bytes, up to and including the first LF.
  const qsizetype lineLimit = std::min<qsizetype>(size, at + kMaxNumberLine);
  // When no LF comes within the limit, the number is cut there and the bytes after it become the
  // start of the body.
  qsizetype lineEnd = at;
  while (lineEnd < lineLimit && fileBytes[lineEnd] != '\n')
    ++lineEnd;
  if (lineEnd < lineLimit)
    ++lineEnd; // take the LF
  ResponseRecord record;
  record.number = platform::StripLineEnd(fileBytes.mid(at, lineEnd - at));

  const qsizetype bar = fileBytes.indexOf(kTerminator, lineEnd);
  const qsizetype bodyEnd = bar < 0 ? size : bar;
  record.body = fileBytes.mid(lineEnd, bodyEnd - lineEnd);
  return record;
}

std::optional<ResponseRecord> OpenRecordIn(const QString &nativePath, int k) {
  if (nativePath.isEmpty())
    return std::nullopt;
  const std::optional<QByteArray> bytes = platform::ReadWholeFile(nativePath, kMaxFileBytes);
  if (!bytes)
    return std::nullopt;
  return FindRecord(*bytes, k);
}

std::optional<ResponseRecord> OpenRecord(int k) {
  return OpenRecordIn(ResponseFileNativePath(), k);
}

} // namespace responses
