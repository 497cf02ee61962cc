#pragma once
// The document carries no data: every service works in its own dialog. The framework's
// document commands act on it harmlessly.
#include <QObject>

namespace app {

class CQrbDoc : public QObject {
public:
  using QObject::QObject;
  // A new document is always empty; nothing to reset.
  bool OnNewDocument() { return true; }
  bool IsModified() const { return false; }
};

} // namespace app
