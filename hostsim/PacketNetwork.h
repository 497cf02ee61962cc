#pragma once
// The packet network between the modem and the host: its terminal dialogue
// (speed detection, TERMINAL=, the area code question, or the shorter greetings),
// then the PAD's command state with its X.28 commands and X.3 parameters, and
// the connect command that reaches the host. Once connected it passes the
// client's bytes up to the host, but takes a DLE as its escape back to command
// state and echoes them while the terminal leaves parameters 1 and 2 set. Its
// echo of commands (--network-echo) lives here too.

#include "hostsim/Options.h"
#include "hostsim/TypedLine.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <map>

namespace hostsim {

class PacketNetwork {
public:
  PacketNetwork(int session, const SimOptions &options);

  // Bytes down the line to the terminal.
  std::function<void(const QByteArray &)> send;
  // The connect command reached the host; after it the client's bytes go up by toHost.
  std::function<void()> hostReached;
  std::function<void(const QByteArray &)> toHost;
  // The terminal escaped back to command state: the call no longer reaches the host.
  std::function<void()> hostLeft;
  // The terminal asked the network to clear the call.
  std::function<void(const QString &why)> hangUp;
  // True while the host runs a file transfer: its bytes pass through untouched.
  std::function<bool()> hostTransferring;

  // The call reached the network: it waits for the terminal's speed detection.
  void Start();
  // The client's bytes.
  void Receive(const QByteArray &bytes);
  // The call ended.
  void Reset();

private:
  enum class Stage { None, Autobaud, WaitTerminal, Terminal, AreaCode, Command, Host };

  void PassToHost(const QByteArray &bytes);
  void DialogueLine(const QByteArray &line);
  void PadCommand(const QByteArray &line);
  void Send(const QByteArray &bytes);
  bool Parameter(int number, int value) const;
  void Log(const QString &text) const;

  const int session_;
  const SimOptions &options_;
  Stage stage_ = Stage::None;
  TypedLine typed_;
  std::map<int, int> padParameters_;
};

} // namespace hostsim
