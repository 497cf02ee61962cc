#pragma once
// The host's long replies go out by file transfer: the relay writes the reply to
// a file, runs the real sender for the chosen protocol on it and joins the
// sender to the client's line, both ways, until the sender ends, falls idle or
// is stopped. The sender writes into a small socket buffer that is read only
// while the line keeps up, so a paced line holds it back as a serial port would.

#include "hostsim/Options.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

class QProcess;
class QSocketNotifier;
class QTemporaryDir;

namespace hostsim {

class TransferRelay : public QObject {
  Q_OBJECT
public:
  TransferRelay(int session, const SimOptions &options, QObject *parent = nullptr);
  ~TransferRelay() override;

  // The sender's bytes for the client's line.
  std::function<void(const QByteArray &)> send;
  // Bytes the line has queued and not yet sent.
  std::function<qsizetype()> queuedBytes;
  // The transfer is over, however it ended.
  std::function<void()> finished;

  // The protocol's name as the log gives it ("none" for an unknown number).
  static QString ProtocolName(int protocol);

  void Start(const std::string &body);
  // What the client's receiver answers, for the sender.
  void Receive(const QByteArray &bytes);
  // The line took bytes from its queue: the sender may write again once there is room.
  void LineProgressed();
  void Stop(const QString &why);
  // The session ends: the sender is killed and freed at once.
  void Shutdown();

private:
  void ReadSender();
  void SenderOutput(QByteArray out);
  void Log(const QString &text) const;

  const int session_;
  const SimOptions &options_;
  std::unique_ptr<QProcess> sender_;
  std::unique_ptr<QTemporaryDir> transferDir_;
  QTimer watchdog_;
  long bytesOut_ = 0;
  int senderOutput_ = -1;
  bool shuttingDown_ = false;
  QSocketNotifier *senderNotifier_ = nullptr;
};

} // namespace hostsim
