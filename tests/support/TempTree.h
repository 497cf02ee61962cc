#pragma once
// A private installation directory for one test: a fresh temporary directory made the
// current directory (restored afterwards), with its own system profile and network log-on
// file, so tests running in parallel never meet.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

class TempTree {
public:
  TempTree();
  ~TempTree();
  TempTree(const TempTree &) = delete;
  TempTree &operator=(const TempTree &) = delete;

  // True when the directory was made and entered.
  bool IsValid() const { return valid_; }
  // Native path of the tree's root, or of a relative path inside it ("DAT/NABC/sys.dat").
  QString Path(const QString &relative = {}) const;
  // Creates a directory and its parents inside the tree.
  bool MakeDir(const QString &relative) const;
  // Writes a file inside the tree (parents are created).
  bool WriteFile(const QString &relative, const QByteArray &bytes) const;
  // The file's bytes, or a null array when it cannot be read.
  QByteArray ReadFile(const QString &relative) const;
  // Writes the system profile that platform::SystemProfilePath() names during the test.
  bool WriteSystemProfile(const QByteArray &ini) const;

private:
  QTemporaryDir dir_;
  QString previousDirectory_;
  QByteArray previousIni_;
  QByteArray previousLogon_;
  bool valid_ = false;
};

} // namespace testsupport
