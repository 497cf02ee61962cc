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

#include <cstdio>
#include <cstdlib>
#include <cstring>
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

int Usage() {
  std::fprintf(stderr, "usage: qrb-receive [--device PATH | --spawn COMMAND] [--speed BPS] "
                       "[--no-streaming] [--quiet] kermit|xmodem|xmodem1k|ymodem|zmodem FILE\n");
  return 2;
}

} // namespace

int main(int argc, char **argv) {
  std::string device;
  std::string spawn;
  long speed = 0;
  bool quiet = false;
  bool streaming = true;
  int i = 1;
  for (; i < argc && argv[i][0] == '-' && argv[i][1] == '-'; ++i) {
    const std::string option = argv[i];
    if (option == "--device" && i + 1 < argc)
      device = argv[++i];
    else if (option == "--spawn" && i + 1 < argc)
      spawn = argv[++i];
    else if (option == "--speed" && i + 1 < argc)
      speed = std::strtol(argv[++i], nullptr, 10);
    else if (option == "--quiet")
      quiet = true;
    else if (option == "--no-streaming")
      streaming = false;
    else
      return Usage();
  }
  if (argc - i != 2)
    return Usage();
  const int method = MethodNumber(argv[i]);
  const std::string target = argv[i + 1];
  if (method < 0)
    return Usage();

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
