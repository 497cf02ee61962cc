/*
 * Finds, reads, checks and replaces the small key=value file that holds the packet network's
 * log-on. Loading and saving both take the path from NetworkCredentialsPath and judge the fields
 * with IsValidNetworkField, so what is saved passes the same check when read back. Loading turns
 * each failure into a status with its message for the user. Saving checks the fields first, then
 * makes the directories and writes the file last, so refused input touches nothing on disk.
 */
#include "profile/NetworkCredentials.h"

#include "platform/BaseDirectories.h"
#include "platform/PrivateFile.h"

#include "platform/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <sys/stat.h>

namespace profile {

namespace {

constexpr int kMaxUser = 8;
constexpr int kMaxPassword = 6;

QString FileText(CredentialsStatus status, const QString &path) {
  switch (status) {
  case CredentialsStatus::Ok:
    return QString();
  case CredentialsStatus::Missing:
    return QStringLiteral("The packet network log-on is not set up (%1 is missing).").arg(path);
  case CredentialsStatus::TooOpen:
    return QStringLiteral("The packet network log-on in %1 can be read by other users and is not "
                          "used. Make it private with: chmod 600 %1")
        .arg(path);
  case CredentialsStatus::Unreadable:
    return QStringLiteral("The packet network log-on in %1 cannot be read.").arg(path);
  case CredentialsStatus::Malformed:
    return QStringLiteral("The packet network log-on in %1 is incomplete.").arg(path);
  }
  return QString();
}

CredentialsResult Failure(CredentialsStatus status, const QString &path) {
  CredentialsResult result;
  result.status = status;
  result.message = FileText(status, path);
  return result;
}

// Creates the missing directories of dir, each 0700; directories that exist keep their mode.
bool MakePrivateDirectories(const QString &dir) {
  // Walks up from dir to the nearest existing directory, putting each missing level in front so
  // that parents are made before children: with only /home/u present, /home/u/a/b gives /home/u/a,
  // then /home/u/a/b.
  QStringList missing;
  QString existing = QDir::cleanPath(dir);
  while (!QFileInfo(existing).isDir()) {
    missing.prepend(existing);
    const QString parent = QFileInfo(existing).path();
    // The root is its own parent; without this test the walk would not end if even that were no
    // directory.
    if (parent == existing)
      return false;
    existing = parent;
  }
  // EEXIST is accepted because another process may have made the directory meanwhile; the final
  // isDir check catches a plain file in its place.
  for (const QString &path : missing)
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
      return false;
  return QFileInfo(dir).isDir();
}

} // namespace

QString NetworkCredentialsPath() {
  const QString explicitPath = qEnvironmentVariable("QRB_NETWORK_LOGON");
  if (!explicitPath.isEmpty())
    return explicitPath;
  return platform::ProgramConfigDirectory() + QStringLiteral("/network-logon");
}

CredentialsResult LoadNetworkCredentials() {
  const QString path = NetworkCredentialsPath();
  const platform::PrivateFileRead read = platform::ReadOwnerOnlyFile(path);
  switch (read.status) {
  case platform::PrivateFileRead::Status::Ok:
    break;
  case platform::PrivateFileRead::Status::Missing:
    return Failure(CredentialsStatus::Missing, path);
  case platform::PrivateFileRead::Status::TooOpen:
    return Failure(CredentialsStatus::TooOpen, path);
  case platform::PrivateFileRead::Status::Unreadable:
    return Failure(CredentialsStatus::Unreadable, path);
  }
  const QByteArray &text = read.data;

  CredentialsResult result;
  for (const QByteArray &line : platform::SplitLines(text)) {
    // Split at the first equals sign; lines without one and unknown keys are skipped, and of
    // repeated keys the last wins.
    const qsizetype equals = line.indexOf('=');
    if (equals < 0)
      continue;
    const QByteArray key = line.left(equals).trimmed();
    const QString value = QString::fromUtf8(line.mid(equals + 1).trimmed());
    if (key == "user")
      result.credentials.user = value;
    else if (key == "password")
      result.credentials.password = value;
  }
  // A key that did not appear left its field empty, which fails here too. Failure builds a new
  // result, so no half-read credentials reach the caller.
  if (!IsValidNetworkField(result.credentials.user, kMaxUser) ||
      !IsValidNetworkField(result.credentials.password, kMaxPassword))
    return Failure(CredentialsStatus::Malformed, path);
  result.status = CredentialsStatus::Ok;
  return result;
}

bool SaveNetworkCredentials(const NetworkCredentials &credentials, QString *error) {
  const QString path = NetworkCredentialsPath();
  auto fail = [&](const QString &text) {
    if (error)
      *error = text;
    return false;
  };
  if (!IsValidNetworkField(credentials.user, kMaxUser) ||
      !IsValidNetworkField(credentials.password, kMaxPassword))
    return fail(QStringLiteral("The network user must be 1 to 8 and the password 1 to 6 letters "
                               "or digits."));
  const QString dir = QFileInfo(path).absolutePath();
  if (!MakePrivateDirectories(dir))
    return fail(QStringLiteral("%1 cannot be created.").arg(dir));
  const QByteArray text =
      "user=" + credentials.user.toUtf8() + "\npassword=" + credentials.password.toUtf8() + "\n";
  if (!platform::WriteFileAtomically(path, text, platform::FileAccess::Private))
    return fail(QStringLiteral("%1 cannot be written.").arg(path));
  return true;
}

bool IsValidNetworkField(const QString &text, int maxLength) {
  if (text.isEmpty() || text.size() > maxLength)
    return false;
  // The ASCII test is needed because isLetterOrNumber also accepts accented letters. Text that
  // passes holds no equals sign or line break, so it cannot upset the file's format.
  for (QChar c : text)
    if (c.unicode() >= 128 || !c.isLetterOrNumber())
      return false;
  return true;
}

} // namespace profile
