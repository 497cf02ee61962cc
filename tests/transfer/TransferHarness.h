#pragma once
// Runs one of our receivers against a real sender over a pseudo-terminal pair or a
// socket pair, in a private directory, and hands back what arrived.
#include "link/CommKit.h"

#include <QTemporaryDir>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace transfertest {

// size bytes in which every byte value occurs (the first 256 are a permutation of 0..255).
std::vector<std::uint8_t> PatternBytes(std::size_t size, std::uint32_t seed = 1);
bool WriteBytes(const std::string &path, const std::vector<std::uint8_t> &bytes);
std::vector<std::uint8_t> ReadBytes(const std::string &path);
bool FileExists(const std::string &path);
// Names in the directory other than the given one (left-over temporary files).
std::vector<std::string> OtherEntries(const std::string &directory, const std::string &except);

enum class Wiring { PseudoTerminal, SocketPair };

struct SenderRun {
  // The sender's command; "{file}" becomes the file to send, "{device}" the terminal's
  // path (the sender then opens it itself instead of using stdin and stdout).
  std::vector<std::string> command;
  int method = 0; // TransferMethod of our receiver
  Wiring wiring = Wiring::PseudoTerminal;
  hostlink::TransferCallbacks callbacks;
  hostlink::TransferOptions options;
  // Wraps our side of the line (a noisy relay); null: none.
  std::function<std::unique_ptr<hostlink::CommPort>(hostlink::CommPort &)> relay;
  // How long the sender may take to end after our receiver returned.
  int senderExitMs = 3000;
};

struct RunOutcome {
  int result = 0;
  std::vector<std::uint8_t> received;
  bool targetExists = false;
  bool senderStarted = false;
  bool senderEndedByItself = false; // it exited without being killed
  std::vector<std::string> leftovers;
  std::string messages; // what the receiver reported, one line each
};

RunOutcome RunSender(const SenderRun &run, const std::vector<std::uint8_t> &data);

// Passes data through, changing one byte in every `interval` on average (deterministic).
// Counts the bytes it changed in *corrupted when given.
std::unique_ptr<hostlink::CommPort> MakeNoisyRelay(hostlink::CommPort &inner,
                                                   std::uint32_t interval, int *corrupted = nullptr,
                                                   std::uint32_t seed = 7);

} // namespace transfertest
