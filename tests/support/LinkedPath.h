#pragma once
// A symbolic link placed where the program is about to save, pointing at someone else's
// file. After the save the path must hold a plain file of its own and the target must be
// exactly as it was.
#include "tests/support/TempTree.h"

#include <QFile>
#include <QFileInfo>

namespace testsupport {

class LinkedPath {
public:
  static constexpr char kTheirs[] = "[Theirs]\r\nKept=1\r\n";

  LinkedPath(const TempTree &tree, const QString &relative)
      : tree_(tree), relative_(relative),
        target_(QStringLiteral("elsewhere/") + QFileInfo(relative).fileName()) {
    placed_ = tree_.WriteFile(target_, kTheirs) && tree_.MakeDir(QFileInfo(relative).path()) &&
              QFile::link(tree_.Path(target_), tree_.Path(relative_));
  }
  bool IsPlaced() const { return placed_; }
  QString Path() const { return tree_.Path(relative_); }
  // The link's target still holds what it held.
  bool TargetUntouched() const { return tree_.ReadFile(target_) == kTheirs; }
  // The path is a plain file now, the link gone.
  bool ReplacedByFile() const {
    const QFileInfo info(Path());
    return !info.isSymLink() && info.isFile() && info.size() > 0;
  }

private:
  const TempTree &tree_;
  QString relative_;
  QString target_;
  bool placed_ = false;
};

} // namespace testsupport
