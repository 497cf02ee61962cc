// Runs one of the kit's receivers on a serial device, a pseudo-terminal or stdin/stdout,
// for the transfer benchmark and for debugging a sender:
//   qrb-receive [--device PATH | --spawn "COMMAND"] [--speed BPS] [--no-streaming] [--quiet]
//               PROTOCOL FILE
// PROTOCOL is kermit, xmodem, xmodem1k, ymodem or zmodem. --spawn runs COMMAND (words
// split at spaces) on a new pseudo-terminal pair, "{device}" in it standing for the
// terminal's path, and receives from it; the command is stopped when we are done.
// --no-streaming makes Kermit acknowledge every packet even where the line allows streaming.
// Exit status 0 when the file arrived whole, 1 when the transfer failed, 2 on bad usage.
#include "link/CommKit.h"
#include "link/transfer/FdPort.h"
#include "link/transfer/PeerProcess.h"
#include "platform/CommandLine.h"

#include <cstdio>
#include <fcntl.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

int MethodNumber(const std::string &name) {
  if (name == "kermit")
    return 0;
  if (name == "xmodem")
    return 1;
  if (name == "xmodem1k")
    return 2;
  if (name == "ymodem")
    return 3;
  if (name == "zmodem")
    return 4;
  return -1;
}

} // namespace

int main(int argc, char **argv) {
  platform::CommandLine line(
      "qrb-receive", QStringLiteral("Runs one of the file-transfer receivers on a device, a "
                                    "spawned sender or standard input and output."));
  QCommandLineParser &parser = line.Parser();
  const QCommandLineOption deviceOption(QStringLiteral("device"),
                                        QStringLiteral("Receives on the device at PATH."),
                                        QStringLiteral("PATH"));
  const QCommandLineOption spawnOption(
      QStringLiteral("spawn"),
      QStringLiteral("Runs COMMAND on a new pseudo-terminal ({device} stands for its path)."),
      QStringLiteral("COMMAND"));
  const QCommandLineOption speedOption(
      QStringLiteral("speed"), QStringLiteral("Sets the line speed."), QStringLiteral("BPS"));
  const QCommandLineOption noStreamingOption(QStringLiteral("no-streaming"),
                                             QStringLiteral("Kermit acknowledges every packet."));
  const QCommandLineOption quietOption(QStringLiteral("quiet"),
                                       QStringLiteral("Prints no progress."));
  for (const QCommandLineOption &option :
       {deviceOption, spawnOption, speedOption, noStreamingOption, quietOption})
    parser.addOption(option);
  parser.addPositionalArgument(QStringLiteral("protocol"),
                               QStringLiteral("kermit, xmodem, xmodem1k, ymodem or zmodem."));
  parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("Where the file goes."));
  line.AllowPositionalArguments();
  if (const std::optional<int> status = line.Process(argc, argv))
    return *status;
  const QStringList positional = parser.positionalArguments();
  if (positional.size() != 2)
    return line.Refuse(QStringLiteral("Give a protocol and a file."));
  const int method = MethodNumber(positional[0].toStdString());
  if (method < 0)
    return line.Refuse(QStringLiteral("Unknown protocol '%1'.").arg(positional[0]));
  const std::string device = parser.value(deviceOption).toLocal8Bit().toStdString();
  const std::string spawn = parser.value(spawnOption).toLocal8Bit().toStdString();
  const long speed = parser.value(speedOption).toLong();
  const bool quiet = parser.isSet(quietOption);
  const bool streaming = !parser.isSet(noStreamingOption);
  const std::string target = positional[1].toLocal8Bit().toStdString();

  int readFd = STDIN_FILENO;
  int writeFd = STDOUT_FILENO;
  bool ownsFds = !device.empty();
  kit::PeerProcess sender;
  int senderSide = -1;
  if (!spawn.empty()) {
    std::string slave;
    readFd = writeFd = kit::OpenRawPseudoTerminal(slave);
    senderSide = readFd < 0 ? -1 : ::open(slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (senderSide < 0) {
      std::fprintf(stderr, "qrb-receive: no pseudo-terminal\n");
      return 1;
    }
    std::vector<std::string> words;
    bool opensDevice = false;
    std::istringstream split(spawn);
    for (std::string word; split >> word;) {
      if (word == "{device}") {
        word = slave;
        opensDevice = true;
      }
      words.push_back(word);
    }
    const bool started =
        opensDevice ? sender.Start(words, -1, -1) : sender.Start(words, senderSide, senderSide);
    if (!started) {
      std::fprintf(stderr, "qrb-receive: cannot start %s\n", spawn.c_str());
      return 1;
    }
    if (!opensDevice) {
      ::close(senderSide);
      senderSide = -1;
    }
    ownsFds = true;
  } else if (!device.empty()) {
    readFd = writeFd = ::open(device.c_str(), O_RDWR | O_NOCTTY);
    if (readFd < 0) {
      std::perror(device.c_str());
      return 1;
    }
  }
  kit::FdPort port(readFd, writeFd, ownsFds);
  // A terminal pair or pipes on this machine lose nothing, so Kermit may stream there; a
  // device is a real line.
  port.SetReliableLine(streaming && device.empty());
  if (speed > 0 && port.SetSpeed(speed) != 0)
    std::fprintf(stderr, "qrb-receive: cannot set the speed %ld\n", speed);

  kit::TransferCallbacks callbacks;
  if (!quiet)
    callbacks.message = [](const std::string &text) { std::fprintf(stderr, "%s\n", text.c_str()); };
  const int result = kit::ReceiveFile(port, method, target, callbacks, kit::TransferOptions{});
  port.Close();
  // A sender that waits for a closing handshake we no longer need is stopped.
  sender.Wait(result == 0 ? 1000 : 3000);
  sender.Kill();
  if (senderSide >= 0)
    ::close(senderSide);
  if (!quiet)
    std::fprintf(stderr, "qrb-receive: result %d\n", result);
  return result == 0 ? 0 : 1;
}
