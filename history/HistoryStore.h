#pragma once
// The tracking history: every reply the program received, kept with what was asked, when
// and by whom, the summary's fields and the reply's record exactly as the response file
// held it, so that an entry can be shown, printed and saved like the batch it came from.
//
// One store serves both engines through Qt SQL: an SQLite file in the installation
// directory (WAL, a busy time-out, so several copies of the program share it), or a
// PostgreSQL server named in velantra.ini for an office with several machines. Every value
// goes in as a bound parameter. The schema carries its version and is upgraded in place.
//
// A store that fails never takes the caller down: every call returns a value and the reason
// is in LastError(). A damaged SQLite file is set aside under a new name and a fresh one
// started (Notice() says so); a server that went away is tried again after a pause.
#include "history/HistorySettings.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class QSqlDatabase;
class QSqlQuery;

namespace history {

// Kinds of inquiry: the batch's inquiry types 0-3, then the other replies.
enum InquiryKind : int {
  kPackageTracking = 0,
  kDeliveryConfirmation = 1,
  kReferenceTracking = 2,
  kShipmentTracking = 3,
  kTimeInTransit = 4,
};
inline constexpr int kLastKind = kTimeInTransit;
// "Package Tracking", "Delivery Confirmation", ...
QString KindText(int kind);

// The status text of a delivered parcel, as the summary words it.
QString DeliveredStatusText();

struct HistoryEntry {
  qint64 id = 0;     // given by the store
  QByteArray number; // the inquiry's number as sent (the record's number line)
  int kind = kPackageTracking;
  int subType = 0;   // shipment tracking: 0 tracking, 1 reference, 2 pickup record number
  QDateTime askedAt; // when the reply came in
  QString userId;
  // The summary's fields.
  QString status;
  QString date;
  QString time;
  QString place;
  QString signedBy;
  // number CR LF body "|", byte for byte; Search leaves it empty (see Entry).
  QByteArray record;
};

struct HistoryQuery {
  QString numberStart; // entries whose number starts with it (any case); empty: all
  QDate from;          // asked on or after (local date); null: no bound
  QDate to;            // asked on or before; null: no bound
  QString status;      // exactly this status text; empty: any
  QString userId;      // exactly this user; empty: any
  int limit = 2000;    // the newest first, at most this many
};

class HistoryStore {
public:
  ~HistoryStore();
  HistoryStore(const HistoryStore &) = delete;
  HistoryStore &operator=(const HistoryStore &) = delete;

  // Opens the store the settings name; null with *error set when it cannot be opened. A
  // damaged SQLite file is set aside and a new one made; *notice then says so.
  static std::unique_ptr<HistoryStore> Open(const HistorySettings &settings, QString *error,
                                            QString *notice = nullptr);

  // The schema version this program writes.
  static constexpr int kSchemaVersion = 2;
  int SchemaVersion();

  // Keeps one reply; its id is set on success.
  bool Record(HistoryEntry &entry);
  // The newest first; nothing when the store cannot be read.
  std::optional<QList<HistoryEntry>> Search(const HistoryQuery &query);
  // One entry with its record.
  std::optional<HistoryEntry> Entry(qint64 id);
  // The newest entry of number (any case) and kind, with its record; nothing when there is
  // none or the store cannot be read (*failed tells the two apart).
  std::optional<HistoryEntry> LatestFor(const QByteArray &number, int kind, bool *failed = nullptr);
  // LatestFor when that entry says Delivered: the one call that answers a number without
  // asking the host.
  std::optional<HistoryEntry> DeliveredFor(const QByteArray &number, int kind);
  // Removes entries asked before cutoff; how many went, or -1.
  int RemoveOlderThan(const QDateTime &cutoff);

  // Why the last call failed.
  QString LastError() const { return lastError_; }
  // What happened at open that the user should hear of (a damaged file set aside).
  QString Notice() const { return notice_; }
  HistorySettings::Engine Engine() const { return settings_.engine; }
  // "/opt/velantra/history.db" or "user@host/database", for messages.
  QString Where() const;

private:
  explicit HistoryStore(const HistorySettings &settings);
  bool Connect();
  bool Prepare();
  bool Upgrade();
  bool Exec(QSqlQuery &query, const char *what, const QString &plainSql = QString());
  bool Usable();
  void LoseConnection();
  bool SetAsideDamagedFile();
  static bool IsDamage(const QSqlQuery &query);

  HistorySettings settings_;
  QString connectionName_;
  QString lastError_;
  QString notice_;
  bool connected_ = false;
  bool damaged_ = false; // the last failure was a damaged SQLite file
  qint64 retryAfterMs_ = 0;
};

// The entry of one reply as the response file stored it: the record is built from number and
// body the way the response file frames it, and the summary's fields come from the
// summary's reading of that record (types 0-3; other kinds leave them empty).
HistoryEntry EntryForReply(int kind, int subType, const QByteArray &number, const QByteArray &body,
                           const QString &userId, const QDateTime &askedAt);

// The store velantra.ini names for the installation in installDir (its [History] section;
// SQLite in installDir without one), with the entries older than KeepDays removed. Null
// when history is switched off (*error empty) or cannot be opened (*error says why, naming
// the file or server). *notice: a damaged file that was set aside.
std::unique_ptr<HistoryStore> OpenFromSettings(const QString &installDir, QString *error,
                                               QString *notice = nullptr);

} // namespace history
