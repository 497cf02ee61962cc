#pragma once
// One client's end of the line: its Hayes modem, the packet network or direct
// log-on behind it, and the host's framed exchange once logged on. Transports
// (RFC 2217 connection, pseudo-terminal) feed it the client's bytes and DTR, and
// carry out what it sends and its carrier-detect changes.
//
// Everything runs on the one event loop; every delay it applies is scaled by
// the time scale. Bad input never stops it: it is logged and answered or
// dropped as a host would.

#include "hostsim/HostData.h"
#include "hostsim/Options.h"
#include "hostsim/PacedOutput.h"
#include "hostsim/SharedLine.h"
#include "hostsim/TransferRelay.h"

#include "link/frame/Frame.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <random>

namespace hostsim {

class Session : public QObject {
  Q_OBJECT
public:
  Session(int id, const SimOptions &options, const HostData &data, SharedLine &shared,
          QObject *parent = nullptr);
  ~Session() override;

  // What the session sends to the client, in order.
  std::function<void(const QByteArray &)> output;
  // Carrier detect as the client should see it.
  std::function<void(bool)> carrierChanged;
  // The line itself goes: the transport closes the client's connection or device once
  // what was handed to output before has gone out.
  std::function<void()> lineVanished;

  void ClientData(const QByteArray &bytes);
  void SetDtr(bool on);
  void SetLineSpeed(int bitsPerSecond);
  // Drops what is queued for the client (a purge of the server's buffer).
  void PurgeOutput();
  // The client went away: stop everything, free the modem.
  void Shutdown();

  bool CarrierDetect() const;
  int Id() const { return id_; }

private:
  enum class Mode { Command, Dialling, Online };
  enum class Stage {
    None,
    HostPrompt,
    NetAutobaud,
    NetWaitTerminal,
    NetTerminal,
    NetAreaCode,
    NetPad,
    HostFrames,
    Transfer,
  };

  struct ModemSettings {
    bool echo = true;
    bool verbose = true;
    bool quiet = false;
    int dtrMode = 2;
    int dcdMode = 1;
    int resultLevel = 4;
    std::array<int, 40> s{};
    ModemSettings();
  };

  // Output: modem results go out clean; line data gets noise and counts toward
  // a carrier loss.
  void SendModem(const QByteArray &bytes);
  void SendLine(const QByteArray &bytes, double bytesPerSecond = 0);
  void SendLineText(const char *text) { SendLine(QByteArray(text)); }
  double LineBytesPerSecond() const;
  // Bytes the line still carries before a fault after `after` bytes ends it (-1: none).
  long RoomBeforeLineEnd(long after, int times, int happened) const;

  // Modem.
  void CommandByte(char c);
  void ExecuteCommandLine(const QByteArray &line);
  void Result(int code);
  void StartDial(const QByteArray &dialString);
  void DialFinished(DialOutcome outcome);
  void GoOnline(bool reportConnect);
  void HangUp(const QString &why, bool sayNoCarrier);
  void SetCarrier(bool on);
  void OnlineData(const QByteArray &bytes);
  QByteArray NoisyInput(const QByteArray &bytes);
  void EscapeGuardPassed();

  // Log-on.
  void StartHostLogOn();
  void StartNetwork();
  void LineInput(const QByteArray &bytes);
  void LogOnLine(const QByteArray &line);
  void PadCommand(const QByteArray &line);
  void EnterHostFrames();

  // Host frames.
  void FrameInput(const QByteArray &bytes);
  void ProcessFrames();
  void HandleFrame(const frame::Header &h, frame::ByteOrder order, const QByteArray &body);
  void SendReply(const frame::Header &request, std::uint16_t sequence, const HostAnswer &answer,
                 bool isRequest);
  void SendHostError(const frame::Header &request, const QString &text);
  bool FaultApplies(int count) const;

  // Long replies by file transfer.
  void StartTransfer(const std::string &body);
  void TransferInput(const QByteArray &bytes);
  void StopTransfer(const QString &why);
  void TransferEnded();

  void Log(const QString &text) const;

  const int id_;
  const SimOptions &options_;
  const HostData &data_;
  SharedLine &shared_;

  // Output queue and pacing.
  PacedOutput paced_;
  std::mt19937 noise_;
  long lineBytesSent_ = 0;
  bool lineGone_ = false; // the line vanished: nothing more goes out

  // Modem state.
  ModemSettings settings_;
  ModemSettings stored_;
  Mode mode_ = Mode::Command;
  bool connected_ = false;
  bool carrier_ = false;
  bool dtr_ = true;
  int lineSpeed_ = 2400;
  int connectSpeed_ = 2400;
  QByteArray commandLine_;
  QByteArray lastCommand_;
  QTimer dialTimer_;
  DialOutcome pendingOutcome_ = DialOutcome::Host;
  QElapsedTimer lastInput_;
  int plusCount_ = 0;
  QTimer escapeTimer_;

  // Log-on state.
  Stage stage_ = Stage::None;
  QByteArray lineBuffer_;
  int logOnFailures_ = 0;
  std::map<int, int> padParameters_;

  // Host frame state.
  QByteArray frameBuffer_;
  QTimer partialFrameTimer_;
  long discardBytes_ = 0;
  std::uint16_t expectedSequence_ = 1;
  std::uint16_t replySequence_ = 0; // last sequence the host used
  int requestsAnswered_ = 0;
  bool replyPending_ = false;

  // Transfer state.
  TransferRelay relay_;
  QByteArray transferScan_;
};

} // namespace hostsim
