/*
 * Wires the modem, packet network, host and relay together through callbacks, then mostly
 * forwards. Client bytes enter the modem, and what it receives on the line comes back to OnLine,
 * which passes it to the network or straight to the host according to the flag set by CallStarted.
 * Whatever the network, host and relay send goes out through the modem. The start and end of a
 * call, reported by the modem, decide which layers run.
 */
#include "hostsim/Session.h"

namespace hostsim {

Session::Session(int id, const SimOptions &options, const HostData &data, SharedLine &shared,
                 QObject *parent)
    : QObject(parent), id_(id), modem_(id, options, shared), network_(id, options),
      host_(id, options, data), relay_(id, options) {
  // The outer callbacks are looked up when the modem fires, since the owner can assign them only
  // after construction; an unset one is skipped.
  modem_.output = [this](const QByteArray &bytes) {
    if (output)
      output(bytes);
  };
  modem_.carrierChanged = [this](bool on) {
    if (carrierChanged)
      carrierChanged(on);
  };
  modem_.lineVanished = [this] {
    if (lineVanished)
      lineVanished();
  };
  modem_.callStarted = [this](Modem::Call call) { CallStarted(call); };
  modem_.received = [this](const QByteArray &bytes) { OnLine(bytes); };
  modem_.callEnded = [this] { CallEnded(); };
  modem_.lineProgressed = [this] { relay_.LineProgressed(); };

  network_.send = [this](const QByteArray &bytes) { modem_.SendLine(bytes); };
  network_.hostReached = [this] { host_.StartFrames(); };
  network_.toHost = [this](const QByteArray &bytes) { host_.Receive(bytes); };
  network_.hostLeft = [this] { host_.Leave(); };
  network_.hangUp = [this](const QString &why) { modem_.HangUp(why); };
  network_.hostTransferring = [this] { return host_.Transferring(); };

  // The host passes its own rate in bytes per second with each send; the network and the relay
  // send without one.
  host_.send = [this](const QByteArray &bytes, double bytesPerSecond) {
    modem_.SendLine(bytes, bytesPerSecond);
  };
  host_.hangUpWhenSent = [this](const QString &why) { modem_.HangUpWhenSent(why); };
  host_.startTransfer = [this](const std::string &body) { relay_.Start(body); };
  host_.transferInput = [this](const QByteArray &bytes) { relay_.Receive(bytes); };
  host_.stopTransfer = [this](const QString &why) { relay_.Stop(why); };

  relay_.send = [this](const QByteArray &bytes) { modem_.SendLine(bytes); };
  relay_.queuedBytes = [this] { return modem_.QueuedBytes(); };
  relay_.finished = [this] { host_.TransferEnded(); };
}

// Stops the layers while all of them still exist, because their callbacks capture this session.
Session::~Session() {
  Shutdown();
}

void Session::ClientData(const QByteArray &bytes) {
  modem_.ClientData(bytes);
}

void Session::SetDtr(bool on) {
  modem_.SetDtr(on);
}

void Session::SetLineSpeed(int bitsPerSecond) {
  modem_.SetLineSpeed(bitsPerSecond);
}

void Session::PurgeOutput() {
  modem_.PurgeOutput();
}

// The relay stops first, ahead of the modem it sends through and the host it reports to. The
// destructor calls this as well, so it may run a second time after an explicit call.
void Session::Shutdown() {
  relay_.Shutdown();
  modem_.Shutdown();
  host_.Shutdown();
}

bool Session::CarrierDetect() const {
  return modem_.CarrierDetect();
}

void Session::CallStarted(Modem::Call call) {
  // Set before any layer starts, so that OnLine already routes this call's bytes correctly. It
  // keeps its value after the call ends, until the next one starts.
  viaNetwork_ = call == Modem::Call::Network;
  switch (call) {
  case Modem::Call::Host:
    network_.Reset();
    host_.StartLogOn();
    break;
  case Modem::Call::Network:
    // The host is not in this call until the network connects it.
    host_.Leave();
    network_.Start();
    break;
  case Modem::Call::Leased:
    network_.Reset();
    host_.StartFrames();
    break;
  }
}

void Session::CallEnded() {
  // A running transfer is stopped before the host is reset, since the relay reports its end to the
  // host.
  relay_.Stop(QStringLiteral("line dropped"));
  network_.Reset();
  host_.Reset();
}

void Session::OnLine(const QByteArray &bytes) {
  if (viaNetwork_)
    network_.Receive(bytes);
  else
    host_.Receive(bytes);
}

} // namespace hostsim
