// Runs one of the kit's receivers on a serial device, a pseudo-terminal or stdin/stdout,
// for the transfer benchmark and for debugging a sender:
//   qrb-receive [--device PATH | --spawn "COMMAND"] [--speed BPS] [--no-streaming] [--quiet]
//               PROTOCOL FILE
// PROTOCOL is kermit, xmodem, xmodem1k, ymodem or zmodem. --spawn runs COMMAND (words
// split at spaces) on a new pseudo-terminal pair, "{device}" in it standing for the
// terminal's path, and receives from it; the command is stopped when we are done.
// --no-streaming makes Kermit acknowledge every packet even where the line allows streaming.
// Exit status 0 when the file arrived whole, 1 when the transfer failed, 2 on bad usage.
//
// The program links the receivers and the C++ library only, no Qt: its start-up is part of
// every transfer the benchmark times. So it parses its options itself, as the other programs'
// shared command line (platform/CommandLine) does, with the same texts.
#include "link/CommKit.h"
#include "link/transfer/FdPort.h"
#include "link/transfer/PeerProcess.h"
#include "platform/base/Decimal.h"
#include "qrb/BuildSettings.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char *kProgram = "qrb-receive";
constexpr int kUsageStatus = 2;

enum OptionIndex { kHelp, kVersion, kDevice, kSpawn, kSpeed, kNoStreaming, kQuiet, kOptionCount };

struct OptionSpec {
  std::vector<std::string_view> names; // one-letter names are short options, and take no value
  std::string_view valueName;          // empty for an option without a value
  std::string_view description;
};

// In the order --help lists them.
const std::array<OptionSpec, kOptionCount> kOptions = {{
    {{"h", "help"}, {}, "Shows this help and ends."},
    {{"version"}, {}, "Shows the version and ends."},
    {{"device"}, "PATH", "Receives on the device at PATH."},
    {{"spawn"}, "COMMAND", "Runs COMMAND on a new pseudo-terminal ({device} stands for its path)."},
    {{"speed"}, "BPS", "Sets the line speed."},
    {{"no-streaming"}, {}, "Kermit acknowledges every packet."},
    {{"quiet"}, {}, "Prints no progress."},
}};

struct ArgumentSpec {
  std::string_view name;
  std::string_view description;
};
const std::array<ArgumentSpec, 2> kArguments = {{
    {"protocol", "kermit, xmodem, xmodem1k, ymodem or zmodem."},
    {"file", "Where the file goes."},
}};

constexpr std::string_view kDescription = "Runs one of the file-transfer receivers on a device, a "
                                          "spawned sender or standard input and output.";

struct CommandLine {
  std::array<bool, kOptionCount> set{};
  std::array<std::string, kOptionCount> value{}; // the last one given
  std::vector<std::string> positional;
  std::vector<std::string> unknown;
  std::string error; // the last error other than an unknown option
};

int FindOption(std::string_view name) {
  for (int i = 0; i < kOptionCount; ++i)
    if (std::ranges::find(kOptions[i].names, name) != kOptions[i].names.end())
      return i;
  return -1;
}

// "--name", "--name=value", "--name value", and one-letter flags alone or run together ("-h");
// "--" ends the options; anything else, "-" too, is an argument, wherever it stands.
CommandLine Parse(int argc, char **argv) {
  CommandLine line;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      line.positional.emplace_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument[1] == '-') {
      const std::string_view body = argument.substr(2);
      const std::size_t equals = body.find('=');
      const std::string_view name = body.substr(0, equals);
      const int option = FindOption(name);
      if (option < 0) {
        line.unknown.emplace_back(name);
        continue;
      }
      line.set[option] = true;
      const std::string written = "--" + std::string(name);
      if (kOptions[option].valueName.empty()) {
        if (equals != std::string_view::npos)
          line.error = "Unexpected value after '" + written + "'.";
      } else if (equals != std::string_view::npos) {
        line.value[option] = body.substr(equals + 1);
      } else if (i + 1 < argc) {
        line.value[option] = argv[++i];
      } else {
        line.error = "Missing value after '" + written + "'.";
      }
    } else {
      for (std::size_t at = 1; at < argument.size(); ++at) {
        const int option = FindOption(argument.substr(at, 1));
        if (option < 0) {
          line.unknown.emplace_back(argument.substr(at, 1));
          continue;
        }
        line.set[option] = true;
        if (at + 1 < argument.size() && argument[at + 1] == '=')
          line.error = "Unexpected value after '" + std::string(argument.substr(0, at + 1)) + "'.";
      }
    }
  }
  return line;
}

// The words of text in lines of at most width characters.
std::vector<std::string> Wrapped(std::string_view text, std::size_t width) {
  std::vector<std::string> lines;
  std::istringstream words{std::string(text)};
  std::string line;
  for (std::string word; words >> word;) {
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty() || lines.empty())
    lines.push_back(line);
  return lines;
}

std::string HelpText() {
  std::string text = std::string("Usage: ") + kProgram + " [options]";
  for (const ArgumentSpec &argument : kArguments)
    text += " " + std::string(argument.name);
  text += "\n" + std::string(kDescription) + "\n\nOptions:\n";

  std::vector<std::string> names;
  for (const OptionSpec &option : kOptions) {
    std::string written;
    for (const std::string_view name : option.names)
      written += (written.empty() ? "" : ", ") + std::string(name.size() == 1 ? "-" : "--") +
                 std::string(name);
    if (!option.valueName.empty())
      written += " <" + std::string(option.valueName) + ">";
    names.push_back(written);
  }
  std::size_t column = 0;
  for (const std::string &written : names)
    column = std::max(column, written.size() + 1);
  column = std::min<std::size_t>(column, 50);
  // Two spaces before the names, one after their column; descriptions end by column 79.
  const std::size_t width = 79 - (2 + column + 1);
  const auto entry = [&](const std::string &label, std::string_view description) {
    std::string lines;
    for (const std::string &line : Wrapped(description, width)) {
      const std::string &left = lines.empty() ? label : std::string();
      lines += "  " + left + std::string(column - std::min(column, left.size()), ' ') + " " + line +
               "\n";
    }
    return lines;
  };
  for (std::size_t i = 0; i < kOptions.size(); ++i)
    text += entry(names[i], kOptions[i].description);
  text += "\nArguments:\n";
  for (const ArgumentSpec &argument : kArguments)
    text += entry(std::string(argument.name), argument.description);
  return text;
}

int Refuse(const std::string &error) {
  std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", kProgram, error.c_str(), kProgram);
  return kUsageStatus;
}

std::string Joined(const std::vector<std::string> &words) {
  std::string text;
  for (const std::string &word : words)
    text += (text.empty() ? "" : ", ") + word;
  return text;
}

// The status to end with at once: after --help or --version, or a usage error.
std::optional<int> Answer(const CommandLine &line) {
  if (!line.error.empty())
    return Refuse(line.error);
  if (line.unknown.size() == 1)
    return Refuse("Unknown option '" + line.unknown.front() + "'.");
  if (line.unknown.size() > 1)
    return Refuse("Unknown options: " + Joined(line.unknown) + ".");
  if (line.set[kHelp] || line.set[kVersion]) {
    const std::string text =
        line.set[kHelp] ? HelpText() : std::string(kProgram) + " " + QRB_VERSION + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    return 0;
  }
  return std::nullopt;
}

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
  const CommandLine line = Parse(argc, argv);
  if (const std::optional<int> status = Answer(line))
    return *status;
  if (line.positional.size() != 2)
    return Refuse("Give a protocol and a file.");
  const int method = MethodNumber(line.positional[0]);
  if (method < 0)
    return Refuse("Unknown protocol '" + line.positional[0] + "'.");
  const std::string &device = line.value[kDevice];
  const std::string &spawn = line.value[kSpawn];
  const long speed = platform::ParseDecimal<long>(line.value[kSpeed]).value_or(0);
  const bool quiet = line.set[kQuiet];
  const bool streaming = !line.set[kNoStreaming];
  const std::string &target = line.positional[1];

  int readFd = STDIN_FILENO;
  int writeFd = STDOUT_FILENO;
  bool ownsFds = !device.empty();
  hostlink::PeerProcess sender;
  int senderSide = -1;
  if (!spawn.empty()) {
    std::string slave;
    readFd = writeFd = hostlink::OpenRawPseudoTerminal(slave);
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
  hostlink::FdPort port(readFd, writeFd, ownsFds);
  // A terminal pair or pipes on this machine lose nothing, so Kermit may stream there; a
  // device is a real line.
  port.SetReliableLine(streaming && device.empty());
  if (speed > 0 && port.SetSpeed(speed) != 0)
    std::fprintf(stderr, "qrb-receive: cannot set the speed %ld\n", speed);

  hostlink::TransferCallbacks callbacks;
  if (!quiet)
    callbacks.message = [](const std::string &text) { std::fprintf(stderr, "%s\n", text.c_str()); };
  const int result =
      hostlink::ReceiveFile(port, method, target, callbacks, hostlink::TransferOptions{});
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
