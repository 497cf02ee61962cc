#pragma once
// Copying one file in 128-byte blocks with progress marks, the way the copy dialog shows
// it: for a file of B blocks (its size / 128, plus 2 when the size is not a multiple of
// 128) one mark is due every B / 80 + 1 blocks read.
#include <QChar>
#include <QString>

#include <functional>

namespace installer {

inline constexpr int kCopyBlockSize = 128;
// The mark added to the progress text (a bullet).
inline constexpr QChar kProgressMark = QChar(0x2022);

struct CopyPlan {
  qint64 blocks = 0;       // B
  qint64 markInterval = 1; // blocks between two marks
};
CopyPlan PlanCopy(qint64 size);

struct CopyResult {
  bool ok = false;
  QString file; // on failure: the native path of the file that could not be read or written
};

// Copies source to destination, calling onMark for each mark: the destination is replaced
// whole (platform/TextFile.h), then given the source's permissions. Every read and the write
// are checked; on failure the destination is left as it was and the result names the file
// concerned.
CopyResult CopyInBlocks(const QString &sourcePath, const QString &destinationPath,
                        const std::function<void()> &onMark);

} // namespace installer
