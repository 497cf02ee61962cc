/*
 * Writes time-stamped log lines to a file, stderr or both, through one Sink shared by the whole
 * program. Open chooses the targets and SetSecret the text to mask; until a target is set, Line
 * returns at once.
 */
#include "hostsim/Logger.h"

#include "platform/SecretMask.h"

#include <QDateTime>
#include <QFile>

#include <cstdio>
#include <memory>

namespace hostsim {

namespace {

struct Sink {
  std::unique_ptr<QFile> file;
  bool toStderr = false;
  QString secret;
};

Sink &TheSink() {
  static Sink sink;
  return sink;
}

} // namespace

// An empty path without verbose opens nothing and still succeeds. If the file cannot be opened,
// verbose output to stderr stays on despite the false result.
bool Logger::Open(const QString &path, bool verbose) {
  Sink &s = TheSink();
  s.toStderr = verbose || path == QLatin1String("-");
  if (!path.isEmpty() && path != QLatin1String("-")) {
    s.file = std::make_unique<QFile>(path);
    if (!s.file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
      s.file.reset();
      return false;
    }
  }
  return true;
}

void Logger::SetSecret(const QString &secret) {
  TheSink().secret = secret;
}

bool Logger::Enabled() {
  const Sink &s = TheSink();
  return s.toStderr || s.file;
}

QString Logger::Masked(QString text) {
  return platform::MaskSecret<QString>(text, TheSink().secret);
}

void Logger::Line(int session, const QString &text) {
  Sink &s = TheSink();
  if (!s.toStderr && !s.file)
    return;
  // The text goes in last, since a later arg would replace any "%1" it holds.
  const QString line =
      QStringLiteral("%1 [%2] %3\n")
          .arg(QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss.zzz")))
          .arg(session)
          .arg(Masked(text));
  const QByteArray bytes = line.toUtf8();
  if (s.toStderr) {
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
    std::fflush(stderr);
  }
  if (s.file) {
    s.file->write(bytes);
    // Flushed line by line, so the log is current even if the program dies.
    s.file->flush();
  }
}

// limit counts input bytes, not output characters: a carriage return is one byte but prints as
// <0d>.
QString Logger::Printable(const QByteArray &bytes, int limit) {
  QString out;
  const qsizetype n = std::min<qsizetype>(bytes.size(), limit);
  for (qsizetype i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c >= 32 && c < 127)
      out += QLatin1Char(static_cast<char>(c));
    else
      out += QStringLiteral("<%1>").arg(c, 2, 16, QLatin1Char('0'));
  }
  if (bytes.size() > n)
    out += QStringLiteral("... (%1 bytes)").arg(bytes.size());
  return Masked(out);
}

} // namespace hostsim
