#pragma once
// The carrier host at the far end of the line: its own log-on prompt for a
// direct call, then framed requests, checked (header and body check values, user
// ID, sequence) and answered from the data set. Long replies go out by file
// transfer through the relay. The host's faults live here: damaged, cut,
// late, slow, empty and error replies and wrong sequence numbers.
//
// It takes the client's bytes from the layer below (the modem, or the packet
// network once it has connected the call) and sends its own down the line.

#include "hostsim/HostData.h"
#include "hostsim/Options.h"
#include "hostsim/TypedLine.h"

#include "link/frame/Frame.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <functional>
#include <string>

namespace hostsim {

class Host : public QObject {
  Q_OBJECT
public:
  Host(int session, const SimOptions &options, const HostData &data, QObject *parent = nullptr);

  // Bytes down the line to the client; bytesPerSecond 0: at the line's own pace.
  std::function<void(const QByteArray &, double bytesPerSecond)> send;
  // The host refused the log-on: the call ends once the refusal has gone out.
  std::function<void(const QString &why)> hangUpWhenSent;
  // A long reply: the relay sends the body, takes the client's side of the
  // transfer, and is stopped when the client sends a frame again.
  std::function<void(const std::string &body)> startTransfer;
  std::function<void(const QByteArray &)> transferInput;
  std::function<void(const QString &why)> stopTransfer;

  // A direct call: the host prompts for its host word.
  void StartLogOn();
  // Reached through the network or on the leased line: ready for frames at once.
  void StartFrames();
  // The client's bytes.
  void Receive(const QByteArray &bytes);
  // The relay is done with the transfer, however it ended.
  void TransferEnded();
  // The line no longer reaches the host (the packet network's escape): nothing
  // more goes out, replies still pending included.
  void Leave();
  // The call ended.
  void Reset();
  void Shutdown();
  bool Transferring() const { return stage_ == Stage::Transfer; }

private:
  enum class Stage { None, LogOn, Frames, Transfer };

  void LogOnInput(const QByteArray &bytes);
  void LogOnLine(const QByteArray &line);
  void TransferData(const QByteArray &bytes);
  void FrameInput(const QByteArray &bytes);
  void ProcessFrames();
  void HandleFrame(const hostlink::frame::Header &h, hostlink::frame::ByteOrder order,
                   const QByteArray &body);
  void SendReply(const hostlink::frame::Header &request, std::uint16_t sequence,
                 const HostAnswer &answer, bool isRequest);
  void SendHostError(const hostlink::frame::Header &request, const QString &text);
  bool FaultApplies(int count) const;
  void Send(const QByteArray &bytes, double bytesPerSecond = 0);
  void Log(const QString &text) const;

  const int session_;
  const SimOptions &options_;
  const HostData &data_;

  Stage stage_ = Stage::None;
  TypedLine typed_;
  int logOnFailures_ = 0;

  QByteArray frameBuffer_;
  QTimer partialFrameTimer_;
  long discardBytes_ = 0;
  std::uint16_t expectedSequence_ = 1;
  std::uint16_t replySequence_ = 0; // last sequence the host used
  int requestsAnswered_ = 0;
  bool replyPending_ = false;
  QByteArray transferScan_;
  QByteArray pendingCopy_; // a reply to send once more, ahead of the next one
};

} // namespace hostsim
