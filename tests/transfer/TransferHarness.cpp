/*
 * Runs a sender process against the receiver code and collects everything a test may want to
 * check. RunSender writes the data to one temporary directory, connects both ends by a
 * pseudo-terminal or socket pair, receives into a second directory, then reads back the target and
 * lists what else was left there. The file helpers serve those steps. The optional relay sits
 * between the receiver and the port and damages incoming bytes in a repeatable way.
 */
#include "tests/transfer/TransferHarness.h"

#include "link/transfer/FdPort.h"
#include "link/transfer/PeerProcess.h"

#include <QDir>

#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

namespace transfertest {

std::vector<std::uint8_t> PatternBytes(std::size_t size, std::uint32_t seed) {
  std::vector<std::uint8_t> permutation(256);
  for (int i = 0; i < 256; ++i)
    permutation[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  std::mt19937 random(seed);
  std::shuffle(permutation.begin(), permutation.end(), random);
  std::vector<std::uint8_t> bytes(size);
  // Sizes below 256 get only the start of the permutation, so their bytes are all different but do
  // not cover every value.
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = i < 256 ? permutation[i] : static_cast<std::uint8_t>(random());
  return bytes;
}

bool WriteBytes(const std::string &path, const std::vector<std::uint8_t> &bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::vector<std::uint8_t> ReadBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  // Stream buffer iterators skip no whitespace, so the bytes arrive unchanged. A file that cannot
  // be opened gives an empty vector, just like an empty file.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool FileExists(const std::string &path) {
  return ::access(path.c_str(), F_OK) == 0;
}

std::vector<std::string> OtherEntries(const std::string &directory, const std::string &except) {
  std::vector<std::string> names;
  DIR *dir = opendir(directory.c_str());
  // A directory that cannot be opened looks the same as one with no other entries.
  if (!dir)
    return names;
  while (dirent *entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != ".." && name != except)
      names.push_back(name);
  }
  closedir(dir);
  return names;
}

RunOutcome RunSender(const SenderRun &run, const std::vector<std::uint8_t> &data) {
  RunOutcome outcome;
  // Both directories are deleted when this function returns, so the outcome must hold copies of
  // whatever the test needs.
  QTemporaryDir sendDir;
  QTemporaryDir receiveDir;
  const std::string source = sendDir.path().toStdString() + "/source.bin";
  const std::string target = receiveDir.path().toStdString() + "/nspmsg";
  WriteBytes(source, data);

  int ours = -1;
  int theirs = -1;
  std::string device;
  if (run.wiring == Wiring::PseudoTerminal) {
    // We keep the controlling side and also open the terminal side ourselves. O_NOCTTY stops it
    // from becoming the test's own controlling terminal.
    ours = hostlink::OpenRawPseudoTerminal(device);
    if (ours >= 0)
      theirs = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  } else {
    int pair[2];
    // A stream socket pair carries data both ways, so one descriptor can serve as the sender's
    // stdin and stdout.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) == 0) {
      ours = pair[0];
      theirs = pair[1];
    }
  }
  // The outcome still has its defaults here, with result 0, so senderStarted is what shows that
  // nothing ran.
  if (ours < 0 || theirs < 0)
    return outcome;

  bool opensDevice = false;
  std::vector<std::string> command;
  for (const std::string &word : run.command) {
    if (word == "{file}") {
      command.push_back(source);
    } else if (word == "{device}") {
      // Only the pseudo-terminal wiring fills in device; with a socket pair this word would become
      // an empty string.
      command.push_back(device);
      opensDevice = true;
    } else {
      command.push_back(word);
    }
  }

  hostlink::PeerProcess sender;
  outcome.senderStarted = opensDevice
                              ? sender.Start(command, -1, -1, sendDir.path().toStdString())
                              : sender.Start(command, theirs, theirs, sendDir.path().toStdString());
  // A sender that opens the terminal itself needs it held open until it has; one on
  // stdin and stdout has its own copy.
  if (!opensDevice) {
    ::close(theirs);
    // Marks it as closed, so that the close after the run does not hit a descriptor number that
    // has since been reused.
    theirs = -1;
  }
  {
    // The relay refers to the port, so the port is declared first and destroyed last.
    hostlink::FdPort port(ours, ours, true);
    std::unique_ptr<hostlink::CommPort> relay = run.relay ? run.relay(port) : nullptr;
    hostlink::CommPort &line = relay ? *relay : static_cast<hostlink::CommPort &>(port);
    hostlink::TransferCallbacks callbacks = run.callbacks;
    // Records each message in the outcome and then passes it on, so a test's own callback still
    // sees it.
    callbacks.message = [&](const std::string &text) {
      outcome.messages += text + "\n";
      if (run.callbacks.message)
        run.callbacks.message(text);
    };
    outcome.result = hostlink::ReceiveFile(line, run.method, target, callbacks, run.options);
    // Keep reading: a sender that drains its output before it exits must not block on us.
    for (int waited = 0; waited < run.senderExitMs && !outcome.senderEndedByItself; waited += 10) {
      line.DrainInput();
      outcome.senderEndedByItself = sender.Wait(10) >= 0;
    }
    sender.Kill();
  }
  if (theirs >= 0)
    ::close(theirs);
  outcome.targetExists = FileExists(target);
  if (outcome.targetExists)
    outcome.received = ReadBytes(target);
  outcome.leftovers = OtherEntries(receiveDir.path().toStdString(), "nspmsg");
  return outcome;
}

namespace {

// Only the reading calls add noise; what the receiver writes passes through unchanged.
class NoisyRelay : public hostlink::CommPort {
public:
  NoisyRelay(hostlink::CommPort &inner, std::uint32_t interval, int *corrupted, std::uint32_t seed)
      : inner_(inner), random_(seed), interval_(interval), corrupted_(corrupted) {}
  int Status() const override { return inner_.Status(); }
  std::string ErrorText() const override { return inner_.ErrorText(); }
  int SetSpeed(long bps) override { return inner_.SetSpeed(bps); }
  void SetDtr(bool on) override { inner_.SetDtr(on); }
  int WriteChar(std::uint8_t c, int timeoutMs) override { return inner_.WriteChar(c, timeoutMs); }
  int WriteBlock(const std::uint8_t *data, std::size_t count, int timeoutMs) override {
    return inner_.WriteBlock(data, count, timeoutMs);
  }
  int ReadChar() override {
    std::uint8_t c;
    // Goes through ReadBlock so that single characters are damaged and counted as well.
    return ReadBlock(&c, 1) == 1 ? c : hostlink::kNoInput;
  }
  std::size_t ReadBlock(std::uint8_t *dest, std::size_t maxCount) override {
    const std::size_t count = inner_.ReadBlock(dest, maxCount);
    // Each byte takes one random draw, and a hit takes one more, so the damage depends on a byte's
    // position in the stream and not on how the reads are split. The interval must not be 0; 1
    // changes every byte.
    for (std::size_t i = 0; i < count; ++i)
      if (random_() % interval_ == 0) {
        // The mask lies in 1..255 and is never 0, so a byte that is hit really changes.
        dest[i] ^= static_cast<std::uint8_t>(1 + random_() % 255);
        if (corrupted_)
          ++*corrupted_;
      }
    return count;
  }
  bool WaitForInput(int timeoutMs) override { return inner_.WaitForInput(timeoutMs); }
  bool Carrier() override { return inner_.Carrier(); }
  void FlushOutput() override { inner_.FlushOutput(); }
  void DrainInput() override { inner_.DrainInput(); }
  int WriteText(const std::string &text, int ending) override {
    return inner_.WriteText(text, ending);
  }
  void Close() override { inner_.Close(); }

private:
  // Borrowed, like corrupted_: both must outlive the relay.
  hostlink::CommPort &inner_;
  std::mt19937 random_;
  std::uint32_t interval_;
  int *corrupted_;
};

} // namespace

std::unique_ptr<hostlink::CommPort> MakeNoisyRelay(hostlink::CommPort &inner,
                                                   std::uint32_t interval, int *corrupted,
                                                   std::uint32_t seed) {
  return std::make_unique<NoisyRelay>(inner, interval, corrupted, seed);
}

} // namespace transfertest
