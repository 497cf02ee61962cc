#pragma once
// Whole-file reads and writes. Readers strip whatever line end each line has (CR LF, LF or
// none); writers write CR LF where the system does. Whole-file writes replace the file
// atomically: a temporary file in the same directory is written, flushed to disk and
// renamed over the old one, so a failed write leaves the previous file as it was. The
// rename replaces the directory entry itself: a symbolic link at the path is replaced by
// the new file and its target is never written.
#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace platform {

// Removes one trailing line end ("\r\n", "\n" or a lone "\r") when present.
QByteArray StripLineEnd(const QByteArray &line);

// Splits text into lines, each without its line end; a last line without one keeps its
// text; at most maxLines lines when maxLines >= 0.
QList<QByteArray> SplitLines(const QByteArray &text, qsizetype maxLines = -1);

// Reads a whole file; nothing when it cannot be opened or read. maxBytes bounds the read.
std::optional<QByteArray> ReadWholeFile(const QString &nativePath, qint64 maxBytes = 64 << 20);

// A read that tells a missing file from one that exists but cannot be read.
struct FileRead {
  enum class Status { Ok, Missing, Failed };
  Status status = Status::Missing;
  QByteArray data; // what was read, when Ok
  QString error;   // the system's reason, when Failed
};
FileRead ReadFileChecked(const QString &nativePath, qint64 maxBytes = 64 << 20);

// Reads a text file a line at a time, for files that are small by nature: visit gets each
// line without its line end and cut to maxLineBytes (the rest of a longer line is skipped),
// and returns false to stop. Reading ends after maxBytes of the file; cut then tells that
// the file went on. Only regular files are read (as ReadFileChecked).
struct LinesRead {
  FileRead::Status status = FileRead::Status::Missing;
  bool cut = false;
  QString error; // the system's reason, when Failed
};
LinesRead VisitLines(const QString &nativePath, qsizetype maxLineBytes, qint64 maxBytes,
                     const std::function<bool(const QByteArray &line)> &visit);

// Reads a text file's lines (see SplitLines); nothing when the file cannot be opened.
std::optional<QList<QByteArray>> ReadTextLines(const QString &nativePath, qsizetype maxLines = -1);

// Joins lines, each followed by CR LF.
QByteArray JoinCrLf(const QList<QByteArray> &lines);

// Who may read a file that is written.
enum class FileAccess {
  Shared,  // a new file gets the usual mode (umask); a replaced regular file keeps its mode
  Private, // mode 0600 from the first byte on, whatever was there before
};

// Replaces the file's contents atomically; false (and the old file intact) on any failure.
bool WriteFileAtomically(const QString &nativePath, const QByteArray &data,
                         FileAccess access = FileAccess::Shared);

// True when fileName is the name of a temporary file that WriteFileAtomically makes.
bool IsSaveTemporary(const QString &fileName);
// Removes the temporaries in nativeDir left by saves that never finished (their writer
// has gone); a save still running elsewhere keeps its file. Returns how many were removed.
int RemoveStaleSaveTemporaries(const QString &nativeDir);

// Appends to a file, creating it; false when it cannot be opened or written.
bool AppendToFile(const QString &nativePath, const QByteArray &data, QString *reason = nullptr);

} // namespace platform
