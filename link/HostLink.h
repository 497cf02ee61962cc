#pragma once
// The link object that every window talking to the host owns. It reports each step
// through ReportStatus, returns a LinkCode for every operation, and keeps its own
// buffers, reply counters, trace file and copy of the message table. The connection
// (port, modem, LinkState) is process-wide and outlives the window that made it.
//
// Waits run in turns: status refresh, cancel test, one window event, deadline in whole
// seconds, then one read. A turn that finds no input blocks a few milliseconds on the
// port, so waiting costs no CPU. Deadlines and Delay follow the platform clock, which
// QRB_TIME_SCALE scales.

#include "link/CommKit.h"
#include "link/LineMonitor.h"
#include "link/LinkCodes.h"
#include "link/LinkState.h"
#include "link/frame/Frame.h"

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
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

class CHostLink {
public:
  explicit CHostLink(QObject *owner = nullptr);
  virtual ~CHostLink();
  CHostLink(const CHostLink &) = delete;
  CHostLink &operator=(const CHostLink &) = delete;

  // Called at every step with a text, and with an empty text (a refresh only) at every
  // wait turn.
  virtual void ReportStatus(int state, const QString &text) = 0;

  // --- status, cancel, errors
  QObject *Owner() const { return owner_; }
  void SetOwner(QObject *owner) { owner_ = owner; }
  void RequestCancel() { cancel_ = 1; }
  bool CancelRequested() const { return cancel_ == 1; }
  void ClearCancel() { cancel_ = 0; }
  // The state, with any on-line value written back and returned as 4.
  static int GetModemState();
  // Shows the code's message (caption "ERROR") and hangs up unless the code keeps the
  // link. True to go on; false when the connection was ended. Codes <= 0 show nothing.
  bool ShowLinkError(int code, QObject *parent);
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

  // --- port and modem
  int OpenPort();
  int ReadSettings();
  bool SendText(const QByteArray &bytes);
  void SendChar(char c);
  // A character 0..255, or -1 when none is waiting.
  int ReadChar();
  // send: null for none. expected: null returns 0 after sending, "" returns 1; pattern
  // bytes 1..5 match a letter, digit, hex digit, letter or digit, any character.
  int WaitFor(const char *send, const char *expected, int seconds);
  // -1 first found, -2 second found (also at once when that one is empty).
  int WaitForEither(const char *send, const char *first, const char *second, int seconds);
  // WaitForEither with a third text to watch for (none when null); -3 when it comes.
  int WaitForOneOf(const char *send, const char *first, const char *second, const char *third,
                   int seconds);
  // 1 when a line ended with CR (the CR kept), 30, 33; 40 when the device went away. At
  // most 79 characters are kept.
  int ReadModemLine(QByteArray &line, int seconds);
  // Position of word in the line reduced to letters and digits, upper case, at most 39.
  static int LineContains(const QByteArray &line, const char *word);
  // Reads count bytes unchanged; *received says how many arrived. 0, 30, 33, 40.
  int ReceiveBytes(std::uint8_t *destination, int count, int seconds, int *received = nullptr);
  static bool LineLost();
  // A fixed pause on the clock; window events keep flowing.
  static void Delay(int ms);
  // The line is quiet from now on: the pause before the next frame counts from here.
  // A whole reply read sets this too; each mark serves one frame.
  void NoteLineQuiet();
  // True while a link operation is waiting and lets window events through: a command that
  // would use the link (a hang-up) must not start from such an event.
  static bool Busy();

  // --- frames
  void BuildHeader(std::uint16_t type);
  // Sets the body of the send buffer (cut to 4000 bytes) and its length word.
  void SetRequestBody(const QByteArray &body);
  int SendControlMessage();
  int SendRequest();
  int ReceiveMessage();
  int ReceiveReplyHeader();
  void ReadErrorText();

  // --- dialling and log-on
  int DialAndLogOn();
  int DialNumber(const QByteArray &number);
  int LogOnP();
  int LogOnS();
  int LocalCall();
  int RequestAccessMethod();

  // --- request exchange
  // Sends record code (filled to 10) plus text. *hostStatus is 0 when accepted, and
  // *replyLength is then the reply's length.
  int NSPsend(const QByteArray &recordCode, const QByteArray &requestText, int *hostStatus,
              int *replyLength);
  // Hands out up to count bytes of the reply: nothing until count bytes (or the rest of
  // the reply) are there. *endOfReply once all was handed out. 0, 30 or 41. A reply on the
  // line whose check value shows it damaged (36), or whose line is lost before it is all
  // there (40), or which stops coming before it is all there (33), is asked for again
  // while NSPsend's attempts last; then that code.
  int ReadReply(char *destination, int count, int *delivered, bool *endOfReply, bool useWait = true,
                int seconds = 120);
  void DrainReply();
  // 0, 34 when the transfer failed, 31 (with the path and the reason) when the file could
  // not be stored.
  int ReceiveReplyFile();
  void HangUp();
  // The Hang Up command: HangUp when the line is up and no link operation is running.
  // False (nothing done) otherwise.
  bool HangUpIfOnline();
  // The close-time hang-up: only when the state is exactly 4 and a port is open.
  static void ExitHangUp();

  // --- what the object holds
  int ReplyLength() const;
  int ReceivedCount() const { return receivedCount_; }
  int ReadPosition() const { return readPosition_; }
  // "DAT\<id>\tmp\nspmsg" of the user current at construction.
  QString ReplyFilePath() const { return replyFilePath_; }
  QString ReplyFileNativePath() const;
  bool VerboseStatus() const { return verbose_ != 0; }
  const std::array<std::uint8_t, 4> &AccessMethodAnswer() const { return accessAnswer_; }
  const std::uint8_t *SendBuffer() const { return sendBuffer_.data(); }
  const std::uint8_t *ReceiveBuffer() const { return receiveBuffer_.data(); }
  bool Tracing() const { return trace_ != nullptr; }
  // Writes one entry to the trace file (when tracing) and flushes it; with the
  // "velantra.link" debug category on, also to standard error.
  void Trace(const QByteArray &entry);
  // The trace file is open or the category is on: worth building entries for.
  bool TraceWanted() const;

private:
  // One turn's common part: status refresh, cancel, one event, deadline.
  // Returns 0 to go on, 30 or 33 to end.
  int WaitTurn(qint64 deadlineSeconds);
  // The pause before a frame, less the time the line has been quiet since the mark.
  void PauseBeforeFrame(int ms);
  qint64 quietSinceMs_ = -1;
  // Blocks a few milliseconds for input when a read found none.
  void IdleForInput();
  // Turns until a character comes (0, the character in *c), the line drops (40) or a
  // turn ends the wait.
  int NextChar(qint64 deadlineSeconds, int *c);
  // True when the port's device went away (its status turned to a failure).
  static bool PortGone();
  // The code of a write that failed: 30 after a cancel, 40 when the device went, else 21.
  int SendFailure() const;
  int SendFrame(bool control);
  // Traces and writes bytes, as SendText does, without showing them to the line monitor.
  bool WriteToPort(const QByteArray &bytes);
  int ReceiveHeader();
  // True for an answer the host owed to a request sent again: not the one awaited now.
  bool IsLateAnswer() const;
  // True for a second copy of the answer last taken, unless this request asked for it
  // again under the same number.
  bool IsCopyOfTakenAnswer() const;
  std::uint16_t SentSequence() const;
  std::uint16_t ReceivedHeaderCheck() const;
  // Reads and drops the body of the header just received.
  int DiscardBody();
  // The attempts of a request (NSPsend's loop), counting on from those already used.
  int Exchange(int *hostStatus, int *replyLength);
  // Asks for the current request again after its reply body was lost or damaged.
  int AskAgain();
  int ReadReplyOnce(char *destination, int count, int *delivered, bool *endOfReply, bool useWait,
                    int seconds);
  // 0 when the packet network's log-on can be used; else 31 with the text saying where to
  // set it up.
  int CheckNetworkLogOn(QString *user = nullptr, QString *password = nullptr);
  // Traces a character read; the network password's characters, echoed, are held until
  // it is clear whether they spell the password, which is then traced as asterisks.
  void TraceRead(int c);
  void WriteTrace(const QByteArray &entries);
  void FlushHeldReads();
  std::uint16_t ReceivedWord(std::size_t offset) const;

  QPointer<QObject> owner_;
  int cancel_ = 0;
  int verbose_ = 0;
  LinkCause cause_ = LinkCause::None;
  bool carrierSeenAtConnect_ = false;
  bool lastDialBusy_ = false; // the last dial that did not connect found the number busy
  LinkErrorTable errorText_;
  std::unique_ptr<QFile> trace_;
  QByteArray secret_;       // the network password: never traced in clear
  QByteArray heldReads_;    // characters read that so far spell the start of the password
  hostlink::LineFeed feed_; // what the line monitor shows, while it is open
  bool framedRead_ = false; // ReceiveBytes is reading a frame: its bytes are not modem talk
  bool inLogOn_ = false;    // DialAndLogOn is running: its frames never dial again
  QByteArray requestBody_;  // the request NSPsend sends, kept to ask for it again
  int attemptsUsed_ = 0;
  QString replyFilePath_;
  int receivedCount_ = 0;
  int readPosition_ = 0;
  bool bodyChecked_ = false; // the check value of a reply on the line was read
  bool bodyDamaged_ = false;
  frame::ByteOrder receivedOrder_ = frame::ByteOrder::LowFirst;
  std::array<std::uint8_t, 4> accessAnswer_{};
  // A second line for one code's message: the port behind "Selected Port Not Installed In
  // Windows", the port where "No Response From The Modem" came from.
  int detailCode_ = 0;
  QString detail_;
  std::array<std::uint8_t, frame::kBufferSize> sendBuffer_{};
  std::array<std::uint8_t, frame::kBufferSize> receiveBuffer_{};
};
