#pragma once
// Sets an environment variable for its lifetime; the previous value, or its absence, comes
// back afterwards.
#include <QByteArray>

namespace testsupport {

class ScopedEnv {
public:
  ScopedEnv(const char *name, const QByteArray &value) : name_(name), previous_(qgetenv(name)) {
    qputenv(name, value);
  }
  ~ScopedEnv() {
    if (previous_.isNull())
      qunsetenv(name_);
    else
      qputenv(name_, previous_);
  }
  ScopedEnv(const ScopedEnv &) = delete;
  ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
  const char *name_;
  QByteArray previous_;
};

} // namespace testsupport
