#pragma once
// The Hayes modem at the client's end of the line: its command state (command
// parser, S registers, result codes in words or numbers), dialling by the dial
// plan and the shared call counts, DTR and carrier detect, and the escape
// sequence with its guard time. On line it passes the client's bytes up to the
// far end and sends the far end's bytes to the client at the connected speed.
// The line's own faults live here: noise both ways, a carrier lost and a line
// that vanishes after so many bytes.

#include "hostsim/Options.h"
#include "hostsim/PacedOutput.h"
#include "hostsim/SharedLine.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <array>
#include <functional>
#include <random>

namespace hostsim {

class Modem : public QObject {
  Q_OBJECT
public:
  // Who answered: the host itself, the packet network, or (the leased line's
  // CALL) the host ready for frames.
  enum class Call { Host, Network, Leased };

  Modem(int session, const SimOptions &options, SharedLine &shared, QObject *parent = nullptr);

  // Toward the client: its bytes, carrier detect, and the end of the line itself
  // (once what went to output before has gone out).
  std::function<void(const QByteArray &)> output;
  std::function<void(bool)> carrierChanged;
  std::function<void()> lineVanished;

  // Toward the far end: a call came through, the client's bytes on line, the
  // call ended (the carrier is gone), and the line took queued bytes.
  std::function<void(Call)> callStarted;
  std::function<void(const QByteArray &)> received;
  std::function<void()> callEnded;
  std::function<void()> lineProgressed;

  void ClientData(const QByteArray &bytes);
  void SetDtr(bool on);
  void SetLineSpeed(int bitsPerSecond);
  void PurgeOutput();
  void Shutdown();
  bool CarrierDetect() const;

  // The far end's bytes for the client; bytesPerSecond 0: at the connected speed.
  void SendLine(const QByteArray &bytes, double bytesPerSecond = 0);
  // The far end clears the call: NO CARRIER, now or once what is queued has gone out.
  void HangUp(const QString &why);
  void HangUpWhenSent(const QString &why);
  // Bytes queued for the client, not yet sent.
  qsizetype QueuedBytes() const;

private:
  enum class Mode { Command, Dialling, Online };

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

  // Modem results go out clean; line data gets noise and counts toward a line fault.
  void SendModem(const QByteArray &bytes);
  double LineBytesPerSecond() const;
  // Bytes the line still carries before a fault after `after` bytes ends it (-1: none).
  long RoomBeforeLineEnd(long after, int times, int happened) const;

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
  void Log(const QString &text) const;

  const int session_;
  const SimOptions &options_;
  SharedLine &shared_;

  PacedOutput paced_;
  std::mt19937 noise_;
  long lineBytesSent_ = 0;
  bool lineGone_ = false; // the line vanished: nothing more goes out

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
};

} // namespace hostsim
