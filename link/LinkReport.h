#pragma once
// The bottom of the host link: what it tells its owner. Status texts go to the status
// report its owner installs, a cancel request is a flag every wait tests, failures are
// codes with their texts, and the trace (TRACE.TXT in diagnostic mode, the
// "velantra.link" debug category) records every byte with the network password masked.

#include "link/Line.h"
#include "link/LineMonitor.h"
#include "link/LinkCodes.h"

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

// What lies behind the last failure, where a window may offer the fix; most failures
// have nothing more than their code.
enum class LinkCause {
  None,
  NetworkLogOnNotSetUp, // missing, unreadable or open to others (code 31)
  NetworkLogOnRefused,  // the packet network refused the user or password (code 31)
  NoCarrierLine,        // CONNECT came, the port's carrier-detect stayed off (code 31)
  ReplyNotSaved,        // a reply sent as a file could not be stored (code 31)
};

namespace hostlink {

class LinkReport {
public:
  // The link talks over line, which must outlive it.
  LinkReport(QObject *owner, Line &line);
  virtual ~LinkReport();
  LinkReport(const LinkReport &) = delete;
  LinkReport &operator=(const LinkReport &) = delete;

  // Told at every step with a text, and with an empty text (a refresh only) at every wait
  // turn. Without one, status goes nowhere.
  using StatusReport = std::function<void(int state, const QString &text)>;
  void SetStatusReport(StatusReport report) { statusReport_ = std::move(report); }
  // Hands a status to the status report.
  void ReportStatus(int state, const QString &text);

  QObject *Owner() const { return owner_; }
  void SetOwner(QObject *owner) { owner_ = owner; }
  void RequestCancel() { cancel_ = 1; }
  bool CancelRequested() const { return cancel_ == 1; }
  void ClearCancel() { cancel_ = 0; }
  // The line's state, with any on-line value written back and returned as 4.
  int GetModemState();
  Line &LinkLine() const { return line_; }
  // Shows text as the error box of code: caption "ERROR", and, when the code calls for the
  // network's log-on and a way to open it is installed, a "Network Log-on..." button.
  void ShowErrorBox(int code, const QString &text, QObject *parent);
  // True when the failure reported by code is fixed in Network Log-on (the log-on is not
  // set up, unreadable or not private). The one place that decides it.
  bool CallsForNetworkLogOn(int code) const;
  // How the error box opens Network Log-on over a window (installed by the program).
  using NetworkLogOnOpener = std::function<void(QObject *parent)>;
  static NetworkLogOnOpener SetNetworkLogOnOpener(NetworkLogOnOpener opener);
  // This object's text for a code (entry 31 as last set); empty beyond the table.
  QString ErrorText(int code) const;
  static bool KeepsLink(int code);
  const LinkErrorTable &ErrorTable() const { return errorText_; }
  // Set by the request (NSPsend) that failed; None at its start.
  LinkCause Cause() const { return cause_; }
  // A second line shown under code's message (until another is set).
  void SetErrorDetail(int code, const QString &detail);
  // Sets entry 31, cut to 80 characters.
  void SetHostErrorText(const QByteArray &text);
  void PumpOneMessage();
  // True while a link operation is waiting and lets window events through: a command that
  // would use the link (a hang-up) must not start from such an event.
  static bool Busy();

  bool VerboseStatus() const { return verbose_ != 0; }
  bool Tracing() const { return trace_ != nullptr; }
  // Writes one entry to the trace file (when tracing) and flushes it; with the
  // "velantra.link" debug category on, also to standard error.
  void Trace(const QByteArray &entry);
  // The trace file is open or the category is on: worth building entries for.
  bool TraceWanted() const;

protected:
  // Traces a character read; the network password's characters, echoed, are held until
  // it is clear whether they spell the password, which is then traced as asterisks.
  void TraceRead(int c);
  void WriteTrace(const QByteArray &entries);
  void FlushHeldReads();

  QPointer<QObject> owner_;
  Line &line_;
  int cancel_ = 0;
  int verbose_ = 0;
  LinkCause cause_ = LinkCause::None;
  LinkErrorTable errorText_;
  std::unique_ptr<QFile> trace_;
  QByteArray secret_;       // the network password: never traced in clear
  QByteArray heldReads_;    // characters read that so far spell the start of the password
  hostlink::LineFeed feed_; // what the line monitor shows, while it is open

private:
  StatusReport statusReport_;
  // A second line for one code's message: the port behind "Selected Port Not Installed In
  // Windows", the port where "No Response From The Modem" came from.
  int detailCode_ = 0;
  QString detail_;
};

} // namespace hostlink
