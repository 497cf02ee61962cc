#pragma once
// The simulator's transports: an RFC 2217 server on a TCP port (one modem per
// connection) and a pseudo-terminal (one modem, no control lines).

#include "hostsim/HostData.h"
#include "hostsim/Options.h"
#include "hostsim/Session.h"
#include "hostsim/Telnet.h"

#include <QObject>
#include <QString>

#include <memory>

class QTcpServer;
class QTcpSocket;
class QSocketNotifier;

namespace hostsim {

class Rfc2217Connection : public QObject {
  Q_OBJECT
public:
  Rfc2217Connection(QTcpSocket *socket, std::unique_ptr<Session> session, const SimOptions &options,
                    QObject *parent);
  ~Rfc2217Connection() override;

signals:
  void Closed();

private:
  void ComPortCommand(std::uint8_t command, const QByteArray &value);
  void SendModemState(bool changed);
  void Write(const QByteArray &bytes);
  void QuickAck();
  // One round of the option storm: IAC DO requests while the socket takes them.
  void Storm();

  QTcpSocket *socket_;
  std::unique_ptr<Session> session_;
  TelnetServerCodec codec_;
  std::uint8_t modemStateMask_ = 0xFF;
  std::uint32_t baudRate_ = 2400;
  std::uint8_t dataSize_ = 8, parity_ = 1, stopSize_ = 1;
  bool dtr_ = true, rts_ = true;
  bool carrierLineOff_ = false; // the carrier is reported off whatever the modem says
  bool storming_ = false;
  std::uint8_t stormOption_ = 0;
};

class PtyTransport : public QObject {
  Q_OBJECT
public:
  PtyTransport(std::unique_ptr<Session> session, QObject *parent);
  ~PtyTransport() override;
  // Opens the pseudo-terminal; its slave path, or empty with *error set.
  QString Open(QString *error);

private:
  void ReadMaster();
  void KeepSlaveOpen();
  void ClientArrived();
  void ClientLeft();
  void Write(const QByteArray &bytes);
  // The device goes away: the master side is closed for good.
  void Vanish();
  void FlushPending();

  std::unique_ptr<Session> session_;
  int master_ = -1;
  int slaveKeeper_ = -1;
  QByteArray slavePath_;
  bool clientOpen_ = false; // a client has written since the device was last closed
  QSocketNotifier *readNotifier_ = nullptr;
  QSocketNotifier *writeNotifier_ = nullptr;
  QByteArray pending_;
};

class HostSimulator : public QObject {
  Q_OBJECT
public:
  HostSimulator(SimOptions options, HostData data, QObject *parent = nullptr);
  ~HostSimulator() override;
  // Starts the transports the options ask for; false with *error on failure.
  bool Start(QString *error);
  quint16 Port() const;
  QString PtyPath() const { return ptyPath_; }

private:
  void Accept();
  std::unique_ptr<Session> NewSession();

  SimOptions options_;
  HostData data_;
  SharedLine shared_;
  QTcpServer *server_ = nullptr;
  std::unique_ptr<PtyTransport> pty_;
  QString ptyPath_;
  int nextId_ = 1;
};

} // namespace hostsim
