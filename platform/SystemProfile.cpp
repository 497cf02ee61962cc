/*
 * Answers questions about ports, the printer and drives from one INI file. Each lookup goes
 * through ReadProfile, which parses the whole file into a flat list in file order; nothing is
 * cached, so two lookups in a row may see different file contents. The typed functions build on
 * ProfileString and ProfileHasSection and add their own defaults when an entry is absent. An
 * unreadable profile behaves like an empty one.
 */
#include "platform/SystemProfile.h"

#include "platform/BaseDirectories.h"

#include "platform/TextFile.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QStandardPaths>

#include <algorithm>

namespace platform {

namespace {

struct IniEntry {
  QString section;
  QString key;
  QString value;
};

// Parsed profile; sections without entries appear with an empty key.
QList<IniEntry> ReadProfile() {
  QList<IniEntry> entries;
  const auto lines = ReadTextLines(SystemProfilePath());
  if (!lines)
    return entries;
  QString section;
  for (const QByteArray &raw : *lines) {
    const QString line = QString::fromUtf8(raw).trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
      continue;
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
      // Entries before the first header keep an empty section name. A section that appears twice
      // simply adds more entries under the same name.
      section = line.mid(1, line.size() - 2).trimmed();
      entries.append(IniEntry{section, QString(), QString()});
      continue;
    }
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    // Drops lines without an equals sign or with nothing before it, so an empty key can only mean
    // a section header. Later equals signs stay in the value: "a=b=c" gives key "a" and value
    // "b=c".
    if (equals <= 0)
      continue;
    entries.append(IniEntry{section, line.left(equals).trimmed(), line.mid(equals + 1).trimmed()});
  }
  return entries;
}

bool Same(const QString &a, const QString &b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

QString ProgramSettingsPath() {
  return QFileInfo(SystemProfilePath()).dir().filePath(QStringLiteral("velantra.ini"));
}

QString SystemProfilePath() {
  const QString explicitPath = qEnvironmentVariable("QRB_SYSTEM_INI");
  if (!explicitPath.isEmpty())
    return explicitPath;
  return ProgramConfigDirectory() + QStringLiteral("/system.ini");
}

QString ProfileString(const QString &section, const QString &key, const QString &fallback) {
  // A key that is present with an empty value returns that empty value, not the fallback.
  const QList<IniEntry> entries = ReadProfile();
  // The first occurrence wins, as the desktop's own profile reader does.
  for (const IniEntry &entry : entries)
    if (!entry.key.isEmpty() && Same(entry.section, section) && Same(entry.key, key))
      return entry.value;
  return fallback;
}

bool ProfileHasSection(const QString &section) {
  const QList<IniEntry> entries = ReadProfile();
  return std::any_of(entries.begin(), entries.end(),
                     [&](const IniEntry &entry) { return Same(entry.section, section); });
}

QList<SerialPortEntry> InstalledSerialPorts() {
  QList<SerialPortEntry> ports;
  // The section alone turns detection off: with an empty [ports] no port is installed, whatever
  // the system reports.
  if (ProfileHasSection(QStringLiteral("ports"))) {
    for (int n = 1; n <= 4; ++n) {
      const QString name = QStringLiteral("COM%1").arg(n);
      QString address = ProfileString(QStringLiteral("ports"), name);
      if (address.isEmpty()) // the desktop's own form of the key
        address = ProfileString(QStringLiteral("ports"), name + QLatin1Char(':'));
      // A port without an address is skipped but the others keep their numbers, so COM1 and COM3
      // can be listed without COM2. Callers must match by name, not by list position.
      if (!address.isEmpty())
        ports.append(SerialPortEntry{name, address});
    }
    return ports;
  }
  QStringList devices;
  for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
    devices << info.systemLocation();
  // Numbers in order: ttyS2 before ttyS10.
  QCollator collator;
  collator.setNumericMode(true);
  std::sort(devices.begin(), devices.end(), collator);
  // Here numbers follow the sorted order: ttyS0 and ttyUSB0 become COM1 and COM2. Plugging in a
  // device that sorts earlier shifts the later ones.
  for (int n = 0; n < devices.size() && n < 4; ++n)
    ports.append(SerialPortEntry{QStringLiteral("COM%1").arg(n + 1), devices[n]});
  return ports;
}

QString SerialPortAddress(int index) {
  // The index counts from zero: 2 looks for "COM3".
  const QString name = QStringLiteral("COM%1").arg(index + 1);
  for (const SerialPortEntry &port : InstalledSerialPorts())
    if (port.name == name)
      return port.address;
  return QString();
}

namespace {
bool SwitchOn(const QString &value) {
  static const QStringList on{QStringLiteral("1"), QStringLiteral("yes"), QStringLiteral("true"),
                              QStringLiteral("on")};
  return on.contains(value.trimmed(), Qt::CaseInsensitive);
}
} // namespace

SerialPortOptions SerialPortOptionsFor(int index) {
  const QString prefix = QStringLiteral("COM%1.").arg(index + 1);
  const QString section = QStringLiteral("ports");
  SerialPortOptions options;
  // A missing key reads as empty and any value other than rtscts leaves flow control off.
  options.hardwareFlow = ProfileString(section, prefix + QStringLiteral("flow"))
                             .compare(QLatin1String("rtscts"), Qt::CaseInsensitive) == 0;
  options.ignoreCarrier =
      SwitchOn(ProfileString(section, prefix + QStringLiteral("ignore-carrier")));
  options.reliable = SwitchOn(ProfileString(section, prefix + QStringLiteral("reliable")));
  return options;
}

SerialPortOptions SerialPortOptionsForAddress(const QString &address) {
  for (const SerialPortEntry &port : InstalledSerialPorts())
    if (port.address == address)
      return SerialPortOptionsFor(port.name.mid(3).toInt() - 1);
  return SerialPortOptions();
}

PrinterSetting DefaultPrinter() {
  // name up to the first comma; driver and port are the next words, each ended by a comma or
  // a blank, as the desktop's own printer settings are read
  const QString value = ProfileString(QStringLiteral("windows"), QStringLiteral("device"));
  PrinterSetting printer;
  const qsizetype comma = value.indexOf(QLatin1Char(','));
  printer.name = (comma < 0 ? value : value.left(comma)).trimmed();
  if (comma < 0)
    return printer;
  static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
  // "Office, PDF,/tmp/out.pdf" gives name "Office", driver "PDF" and port "/tmp/out.pdf". Empty
  // parts are skipped, so in "Office,,LPT1" the driver is "LPT1" and the port stays empty. Words
  // after the second are ignored.
  const QStringList words = value.mid(comma + 1).split(separators, Qt::SkipEmptyParts);
  printer.driver = words.value(0);
  printer.port = words.value(1);
  return printer;
}

QString DriveRoot(QChar letter) {
  const QString key = QString(letter.toUpper());
  const QString configured = ProfileString(QStringLiteral("drives"), key);
  if (!configured.isEmpty()) {
    QString dir = configured;
    // Only the user's own "~" is expanded; "~name/dir" is taken as an ordinary relative path.
    if (dir == QLatin1String("~") || dir.startsWith(QLatin1String("~/")))
      dir = QDir::homePath() + dir.mid(1);
    // A relative directory counts from the home directory, not the current one, so the drive stays
    // put when the current directory changes.
    return QDir::cleanPath(QDir::home().absoluteFilePath(dir));
  }
  return key == QLatin1String("C") ? QDir::homePath() : QString();
}

} // namespace platform
