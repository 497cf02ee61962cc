#pragma once
// The system profile, standing for the desktop's system settings file: an INI file at
// $QRB_SYSTEM_INI, else $XDG_CONFIG_HOME/velantra/system.ini (~/.config when unset).
// Section and key names ignore case; ';' and '#' start comment lines. It is read afresh on
// every call, so a change takes effect at once.
#include <QChar>
#include <QList>
#include <QString>

namespace platform {

// Path of the system profile file (it need not exist).
QString SystemProfilePath();
// The program's own settings, "velantra.ini" beside the system profile (it need not exist).
QString ProgramSettingsPath();

// Value of key in section, or fallback when either is missing.
QString ProfileString(const QString &section, const QString &key, const QString &fallback = {});

// True when the profile has the section (even an empty one).
bool ProfileHasSection(const QString &section);

// One installed serial port.
struct SerialPortEntry {
  QString name;    // "COM1" .. "COM4"
  QString address; // a device path ("/dev/ttyUSB0"), "rfc2217://host:port" or "tcp://host:port"
};

// Per-port settings in [ports] beside COMn=, each named COMn.<setting>:
//   COMn.flow=rtscts          RTS/CTS flow control (default none)
//   COMn.ignore-carrier=1     no carrier-detect line: the modem's CONNECT and NO CARRIER tell
//   COMn.reliable=1           the line loses no bytes, so transfers may stream
// A switch is on for 1, yes, true or on (any case).
struct SerialPortOptions {
  bool hardwareFlow = false;
  bool ignoreCarrier = false;
  bool reliable = false;
};
SerialPortOptions SerialPortOptionsFor(int index);
// The settings of the first installed port with that address; all off when none has it.
SerialPortOptions SerialPortOptionsForAddress(const QString &address);

// Installed ports: the [ports] section's COM1..COM4 when the section exists, else COMn for
// the n-th serial port the system reports (at most four), in COM order.
QList<SerialPortEntry> InstalledSerialPorts();

// Address of "COM<index + 1>", or empty when that port is not installed.
QString SerialPortAddress(int index);

// The default printer from [windows] device=name,driver,port. The name ends at the first
// comma; driver and port end at the next comma or blank (so a PDF path holds no blanks).
struct PrinterSetting {
  QString name;
  QString driver; // "PDF" writes a PDF file named by port
  QString port;
  // True when the entry names a device at all.
  bool IsValid() const { return !name.isEmpty(); }
  // True when name, driver and port are all given; a partial entry is no printer.
  bool IsComplete() const { return !name.isEmpty() && !driver.isEmpty() && !port.isEmpty(); }
  bool IsPdf() const { return driver.compare(QLatin1String("PDF"), Qt::CaseInsensitive) == 0; }
};
PrinterSetting DefaultPrinter();

// Native directory that a drive letter stands for ([drives] X=dir); C defaults to the home
// directory; empty for an unknown letter.
QString DriveRoot(QChar letter);

} // namespace platform
