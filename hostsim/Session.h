#pragma once
// One client's end of the line, in the layers its bytes pass through: the Hayes
// modem, the packet network (for calls that reach it), the host, and the relay
// that runs the real senders for long replies. The session owns one of each
// and wires them to one client connection and the shared telephone line.
// Transports (RFC 2217 connection, pseudo-terminal) feed it the client's bytes
// and DTR, and carry out what it sends and its carrier-detect changes.
//
// Everything runs on the one event loop; every delay it applies is scaled by
// the time scale. Bad input never stops it: it is logged and answered or
// dropped as a host would.

#include "hostsim/Host.h"
#include "hostsim/HostData.h"
#include "hostsim/Modem.h"
#include "hostsim/Options.h"
#include "hostsim/PacketNetwork.h"
#include "hostsim/SharedLine.h"
#include "hostsim/TransferRelay.h"

#include <QByteArray>
#include <QObject>

#include <functional>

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
  void CallStarted(Modem::Call call);
  void CallEnded();
  void OnLine(const QByteArray &bytes);

  const int id_;
  Modem modem_;
  PacketNetwork network_;
  Host host_;
  TransferRelay relay_;
  bool viaNetwork_ = false; // this call reaches the host through the packet network
};

} // namespace hostsim
