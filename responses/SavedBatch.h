#pragma once
// A batch kept for later: a ".qrb" file holding one response file as it was, behind one
// header line that says what kind of batch it is and how many replies it has:
//
//   "QRB BATCH 1 TYPE <inquiry type 0-3> RECORDS <count 1-999>" CR LF
//   <count> records in the response file's framing: number CR LF | body | "|"
//
// Opened files come from anywhere, so the reader checks everything before it hands out
// anything: the file's size, the header word for word, every number line (letters and
// digits, at most kMaxSavedNumber of them, then CR LF), every body (shown bytes or zero
// bytes, never past the file's end), the record count and nothing after the last record.
// A file that fails any check gives an error value and no batch.
#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace responses {

inline constexpr qint64 kMaxSavedBatchBytes = 16 << 20;
inline constexpr int kMaxSavedRecords = 999;
inline constexpr int kMaxSavedNumber = 72;

struct SavedBatch {
  int inquiryType = 0;
  // The records exactly as the response file holds them.
  QByteArray responseBytes;
};

enum class SavedBatchError {
  None,
  Unreadable,  // the file could not be opened or read
  TooLarge,    // above kMaxSavedBatchBytes
  NotABatch,   // no batch header: another kind of file
  BadHeader,   // a batch header with a wrong type, count or form
  BadRecord,   // a number line or body that breaks the framing
  Truncated,   // the file ends inside a record or before the last one
  TrailingData // bytes after the last record
};

struct SavedBatchResult {
  std::optional<SavedBatch> batch;
  SavedBatchError error = SavedBatchError::None;
};

// The sentence shown when a file cannot be opened as a batch.
QString SavedBatchErrorText(SavedBatchError error);

// The number of records of a response file when every record is well formed, else nothing.
std::optional<int> CountWellFormedRecords(const QByteArray &responseBytes);

// The file's bytes; nothing when the batch itself breaks the rules the reader checks.
std::optional<QByteArray> SavedBatchBytes(const SavedBatch &batch);
SavedBatchResult ParseSavedBatch(const QByteArray &fileBytes);

// Whole-file forms; the write replaces the file atomically and returns false on failure,
// leaving any old file as it was.
bool WriteSavedBatch(const QString &nativePath, const SavedBatch &batch);
SavedBatchResult ReadSavedBatch(const QString &nativePath);

// "tracking-2026-12-24.qrb": the kind of batch and the day it was tracked.
QString DefaultSavedBatchName(int inquiryType, const QDate &trackedOn);

// Where the recent list is kept; tests hold it in memory.
class RecentListStore {
public:
  virtual ~RecentListStore() = default;
  virtual QStringList Load() const = 0;
  virtual void Save(const QStringList &paths) = 0;
};

// The last few batches saved or opened, the latest first, each path once.
class RecentBatches {
public:
  static constexpr int kMaxEntries = 4;
  explicit RecentBatches(RecentListStore &store) : store_(store) {}
  QStringList Entries() const;
  // Puts the file at the top (moving it up when already listed) and drops the oldest.
  void Add(const QString &nativePath);
  // Takes a file off the list (one that could not be opened).
  void Remove(const QString &nativePath);

private:
  RecentListStore &store_;
};

} // namespace responses
