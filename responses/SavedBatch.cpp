/*
 * Packs a response file into a saved batch, reads one back with full checks, and keeps the list of
 * recent batches. Writing and reading share CheckRecord and the header constants, so both sides
 * hold to the same record framing. ParseSavedBatch works from the outside in: size, header, each
 * record, then the end of the data, and the first failed check decides the error. RecentBatches
 * holds no list itself; it loads from its store on each call and saves after a change.
 */
#include "responses/SavedBatch.h"

#include "platform/TextFile.h"

#include <QDir>
#include <QFileInfo>

namespace responses {

namespace {

constexpr char kHeaderStart[] = "QRB BATCH 1 TYPE ";
constexpr char kRecordsWord[] = " RECORDS ";

bool IsNumberByte(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// What the link lets into a body: shown bytes, and zero bytes where a reply arrived short.
bool IsBodyByte(char c) {
  return c == '\0' || (c >= 0x20 && c <= 0x7e && c != '|');
}

// Checks one record at `at`; on success moves `at` past its terminator.
SavedBatchError CheckRecord(const QByteArray &bytes, qsizetype *at) {
  // Works on a local index and writes back through the pointer only on success. For "12", CR LF,
  // "ab|" the index goes from 0 to 2, then 4, then 6, and the caller gets 7.
  const qsizetype size = bytes.size();
  qsizetype i = *at;
  const qsizetype numberStart = i;
  while (i < size && IsNumberByte(bytes[i]))
    ++i;
  // Tested before the end of the data, so an overlong number is BadRecord even when the file stops
  // there. The limit of 72 plus CR LF equals kMaxNumberLine, so an accepted number line can be
  // read whole from the response file.
  if (i - numberStart > kMaxSavedNumber)
    return SavedBatchError::BadRecord;
  if (i + 2 > size)
    return SavedBatchError::Truncated;
  // The size test above makes both reads valid. An empty number is refused here.
  if (i == numberStart || bytes[i] != '\r' || bytes[i + 1] != '\n')
    return SavedBatchError::BadRecord;
  i += 2;
  while (i < size && IsBodyByte(bytes[i]))
    ++i;
  if (i == size)
    return SavedBatchError::Truncated;
  // The body scan stopped at a byte that is not allowed in a body; only the terminator may be that
  // byte, so a CR or LF inside a body is BadRecord.
  if (bytes[i] != '|')
    return SavedBatchError::BadRecord;
  *at = i + 1;
  return SavedBatchError::None;
}

// A decimal of 1 to `digits` digits with no leading zero, at the whole of `text`.
std::optional<int> SmallNumber(QByteArrayView text, int digits) {
  // The digit limit also keeps value from overflowing. "0" is accepted and "07" is not, which
  // leaves one spelling for each number.
  if (text.isEmpty() || text.size() > digits || (text.size() > 1 && text[0] == '0'))
    return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9')
      return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

QString KindWord(int inquiryType) {
  switch (inquiryType) {
  case 1:
    return QStringLiteral("confirmation");
  case 2:
    return QStringLiteral("reference");
  case 3:
    return QStringLiteral("shipment");
  default:
    return QStringLiteral("tracking");
  }
}

} // namespace

QString SavedBatchErrorText(SavedBatchError error) {
  switch (error) {
  case SavedBatchError::None:
    return {};
  case SavedBatchError::Unreadable:
    return QStringLiteral("The file could not be read.");
  case SavedBatchError::TooLarge:
    return QStringLiteral("The file is too large to be a saved batch.");
  case SavedBatchError::NotABatch:
    return QStringLiteral("The file is not a saved batch.");
  case SavedBatchError::BadHeader:
  case SavedBatchError::BadRecord:
  case SavedBatchError::TrailingData:
    return QStringLiteral("The saved batch is damaged.");
  case SavedBatchError::Truncated:
    return QStringLiteral("The saved batch is incomplete: the file ends too early.");
  }
  return {};
}

std::optional<int> CountWellFormedRecords(const QByteArray &responseBytes) {
  qsizetype at = 0;
  int count = 0;
  // Ends because every good record moves at forward by at least four bytes: one number character,
  // CR LF and the terminator. Empty input gives 0, not nothing.
  while (at < responseBytes.size()) {
    if (CheckRecord(responseBytes, &at) != SavedBatchError::None)
      return std::nullopt;
    ++count;
  }
  return count;
}

std::optional<QByteArray> SavedBatchBytes(const SavedBatch &batch) {
  const std::optional<int> count = CountWellFormedRecords(batch.responseBytes);
  // A batch without records is refused because the reader demands a count of at least 1. The count
  // is tested for presence before it is dereferenced.
  if (batch.inquiryType < 0 || batch.inquiryType > 3 || !count || *count < 1 ||
      *count > kMaxSavedRecords)
    return std::nullopt;
  // Type 1 with two records gives "QRB BATCH 1 TYPE 1 RECORDS 2" and CR LF.
  QByteArray bytes = kHeaderStart + QByteArray::number(batch.inquiryType) + kRecordsWord +
                     QByteArray::number(*count) + "\r\n";
  bytes += batch.responseBytes;
  if (bytes.size() > kMaxSavedBatchBytes)
    return std::nullopt;
  return bytes;
}

SavedBatchResult ParseSavedBatch(const QByteArray &fileBytes) {
  auto failed = [](SavedBatchError error) { return SavedBatchResult{std::nullopt, error}; };
  if (fileBytes.size() > kMaxSavedBatchBytes)
    return failed(SavedBatchError::TooLarge);
  if (!fileBytes.startsWith(kHeaderStart))
    return failed(SavedBatchError::NotABatch);
  const qsizetype lineEnd = fileBytes.indexOf("\r\n");
  // The longest valid header line has 17 + 1 + 9 + 3 = 30 characters, so 64 refuses no valid one.
  if (lineEnd < 0 || lineEnd > 64)
    return failed(SavedBatchError::BadHeader);
  // The matched start holds no CR, so lineEnd lies at or behind its end and the length cannot be
  // negative. The - 1 leaves out the literal's closing zero byte.
  const QByteArrayView header = QByteArrayView(fileBytes).sliced(
      sizeof kHeaderStart - 1, lineEnd - (sizeof kHeaderStart - 1));
  const qsizetype word = header.indexOf(QByteArrayView(kRecordsWord));
  if (word < 0)
    return failed(SavedBatchError::BadHeader);
  // For "1 RECORDS 12" the word is found at 1: the type is the "1" before it and the count is the
  // "12" from index 1 + 9 = 10.
  const std::optional<int> type = SmallNumber(header.first(word), 1);
  const std::optional<int> count = SmallNumber(header.sliced(word + sizeof kRecordsWord - 1), 3);
  if (!type || *type > 3 || !count || *count < 1)
    return failed(SavedBatchError::BadHeader);

  const qsizetype bodyStart = lineEnd + 2;
  qsizetype at = bodyStart;
  for (int k = 0; k < *count; ++k) {
    if (at == fileBytes.size())
      return failed(SavedBatchError::Truncated);
    if (const SavedBatchError error = CheckRecord(fileBytes, &at); error != SavedBatchError::None)
      return failed(error);
  }
  // The header's count decides how many records are read, so extra records are an error too, even
  // well-formed ones.
  if (at != fileBytes.size())
    return failed(SavedBatchError::TrailingData);
  return {SavedBatch{*type, fileBytes.mid(bodyStart)}, SavedBatchError::None};
}

bool WriteSavedBatch(const QString &nativePath, const SavedBatch &batch) {
  const std::optional<QByteArray> bytes = SavedBatchBytes(batch);
  // A batch that breaks the rules yields no bytes, so the write is not attempted and an existing
  // file stays untouched.
  return bytes && platform::WriteFileAtomically(nativePath, *bytes);
}

SavedBatchResult ReadSavedBatch(const QString &nativePath) {
  const std::optional<QByteArray> bytes =
      platform::ReadWholeFile(nativePath, kMaxSavedBatchBytes + 1);
  if (!bytes)
    return {std::nullopt, SavedBatchError::Unreadable};
  return ParseSavedBatch(*bytes);
}

QString DefaultSavedBatchName(int inquiryType, const QDate &trackedOn) {
  return KindWord(inquiryType) + QLatin1Char('-') + trackedOn.toString(Qt::ISODate) +
         QStringLiteral(".qrb");
}

QStringList RecentBatches::Entries() const {
  QStringList entries = store_.Load();
  // Blanks and repeats go before the cut, so they take no place from real entries. The cleaned
  // list is returned but not saved here.
  entries.removeAll(QString());
  entries.removeDuplicates();
  if (entries.size() > kMaxEntries)
    entries.resize(kMaxEntries);
  return entries;
}

void RecentBatches::Add(const QString &nativePath) {
  const QString path = QFileInfo(nativePath).absoluteFilePath();
  QStringList entries = Entries();
  // Removing before prepending moves a listed path up instead of repeating it. With A, B, C, D
  // listed, adding C gives C, A, B, D, and adding E to the first list gives E, A, B, C.
  entries.removeAll(path);
  entries.prepend(path);
  if (entries.size() > kMaxEntries)
    entries.resize(kMaxEntries);
  store_.Save(entries);
}

void RecentBatches::Remove(const QString &nativePath) {
  QStringList entries = Entries();
  // Paths are stored in absolute form by Add, so the same conversion is needed here for the entry
  // to match.
  entries.removeAll(QFileInfo(nativePath).absoluteFilePath());
  store_.Save(entries);
}

} // namespace responses
