#pragma once
// A scripted client of qrb-hostsim for the tests: starts the simulator with the
// given options, connects to it over RFC 2217 on loopback and speaks to its
// modem and host the way the workstation does, one blocking step at a time.

#include "link/frame/Frame.h"
#include "tests/support/HostSimChild.h"

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <QTcpSocket>

#include <memory>
#include <string>

namespace hostsimtest {

class SimProcess {
public:
  explicit SimProcess(QStringList arguments);
  ~SimProcess();
  bool Started() const { return sim_.Port() != 0; }
  quint16 Port() const { return sim_.Port(); }
  QString Log() const; // what the simulator logged (--verbose), so far
  QProcess &Process() { return sim_.Process(); }

private:
  testsupport::HostSimChild sim_;
  QString logPath_;
  mutable QByteArray log_;
};

class SimClient {
public:
  explicit SimClient(quint16 port);
  bool Connected() const;

  void Send(const QByteArray &bytes);
  // Reads until the text has arrived (true) or the time is up; the bytes up to
  // and including the text are taken from the input.
  bool WaitFor(const QByteArray &text, int timeoutMs = 5000);
  // Everything that arrives within the time.
  QByteArray ReadFor(int ms);
  // Exactly count bytes, or fewer when the time is up.
  QByteArray ReadBytes(int count, int timeoutMs = 5000);
  QByteArray &Pending() { return input_; }

  void SetDtr(bool on);
  void SetBaudRate(quint32 bps);
  void SetModemStateMask(quint8 mask);
  // The last carrier state the server reported (NOTIFY-MODEMSTATE).
  bool Carrier() const { return carrier_; }
  int ModemStateReports() const { return modemStateReports_; }
  bool WaitForCarrier(bool on, int timeoutMs = 5000);
  void Close();
  QTcpSocket &Socket() { return socket_; }
  // Pumps the socket once; returns false when it is closed.
  bool Pump(int ms);

  // Modem and log-on steps; each true when the expected answer came.
  bool Command(const QByteArray &command, const QByteArray &expect, int timeoutMs = 5000);
  bool DialAndLogOnP(const QByteArray &number = "18005551212",
                     const QByteArray &init = "ATE0V1L0Y1&D2&C1");
  bool DialAndLogOnS(const QByteArray &user = "QRBDEMO1", const QByteArray &password = "VL2026",
                     const QByteArray &init = "ATE0V1L0Y1&D2&C1");
  // The packet network's steps up to its command state, the X.3 settings sent: what
  // DialAndLogOnS does before the connect command.
  bool ReachNetworkCommandState(const QByteArray &init = "ATE0V1L0Y1&D2&C1");

  // Host frames.
  std::string userId = "NDEMO";
  std::uint16_t sendSeq = 1;
  char accessMethod = 'P';
  QByteArray Frame(std::uint16_t type, const QByteArray &body) const;
  struct Reply {
    bool complete = false;
    bool headerOk = false;
    bool bodyOk = false;
    hostlink::frame::Header header;
    hostlink::frame::ByteOrder order = hostlink::frame::ByteOrder::LowFirst;
    QByteArray body;
  };
  // Sends a frame and reads the whole answer (header, body, check value).
  Reply Exchange(std::uint16_t type, const QByteArray &body, int timeoutMs = 5000);
  Reply ReadReply(int timeoutMs = 5000);
  // A request body: record code filled to 10, then the record.
  static QByteArray RequestBody(const QByteArray &code, const QByteArray &record);
  Reply Request(const QByteArray &code, const QByteArray &record, int timeoutMs = 5000);

private:
  void Decode(const QByteArray &raw);
  void SubNegotiation(const QByteArray &sb);

  QTcpSocket socket_;
  QByteArray input_;
  QByteArray telnetRest_;
  bool carrier_ = false;
  int modemStateReports_ = 0;
};

// The simulator binary and the test's time scale.
QString SimulatorPath();
QStringList FastOptions(QStringList more = {});

// PT22 tracking record as the client builds it.
QByteArray TrackingRecord(const QByteArray &tracking, const QByteArray &shipper = "4X2Y87");

} // namespace hostsimtest

namespace hostsimtest {

// Runs a receiving peer program with its standard input and output joined to
// the client's line until it exits; its exit code, or -1 on time-out.
int RunReceiver(SimClient &client, const QString &program, const QStringList &arguments,
                const QString &workingDirectory, int timeoutMs, QByteArray *stderrText);

} // namespace hostsimtest
