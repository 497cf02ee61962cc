#pragma once
// The communications kit: the serial-port operations the link relies on, and the
// file-transfer receive operation. Two ports stand behind CommPort (a serial device
// and an RFC 2217 network serial server); tests use scripted ports.
//
// Status values follow the kit: 0 is success, negative values are failures.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace hostlink {

constexpr int kNoInput = -8; // ReadChar: nothing waiting
constexpr int kQueueSize = 1050;

class CommPort {
public:
  virtual ~CommPort() = default;

  // Negative after a failed open; ErrorText() then names the reason.
  virtual int Status() const = 0;
  virtual std::string ErrorText() const = 0;

  virtual int SetSpeed(long bitsPerSecond) = 0;
  virtual void SetDtr(bool on) = 0;
  // 0 once queued within the time-out, else negative.
  virtual int WriteChar(std::uint8_t c, int timeoutMs = 500) = 0;
  virtual int WriteBlock(const std::uint8_t *data, std::size_t count, int timeoutMs = 4000) = 0;
  // A character 0..255, or kNoInput when none is waiting; never waits.
  virtual int ReadChar() = 0;
  // Up to maxCount characters that are already waiting, without waiting; the count
  // copied (0 when none). Ports override it to hand over their buffer in one step.
  virtual std::size_t ReadBlock(std::uint8_t *dest, std::size_t maxCount) {
    std::size_t count = 0;
    for (int c; count < maxCount && (c = ReadChar()) >= 0;)
      dest[count++] = static_cast<std::uint8_t>(c);
    return count;
  }
  // Blocks up to timeoutMs until input is waiting (or the carrier changes);
  // true when input is waiting. Never spins: it sleeps on the device.
  virtual bool WaitForInput(int timeoutMs) = 0;
  virtual bool Carrier() = 0;
  virtual void FlushOutput() = 0;
  virtual void DrainInput() = 0;
  // Ending: 0 none, -1 CR LF, otherwise that character.
  virtual int WriteText(const std::string &text, int ending) = 0;
  // Drops DTR and RTS and releases the device.
  virtual void Close() = 0;
  // False once the device or connection is gone (a device that hung up or failed to read,
  // a closed connection) or was never there: nothing said to it reaches the other side.
  virtual bool IsOpen() const { return Status() >= 0; }
  // True when the line is known to lose and damage no bytes, so a transfer may stream
  // without acknowledgements. A serial line is not, unless a setting says so.
  virtual bool ReliableLine() const { return false; }
};

// The bytes WriteText sends: the text with its ending (0 none, -1 CR LF, else that character).
inline std::string WithEnding(const std::string &text, int ending) {
  std::string bytes = text;
  if (ending == -1)
    bytes += "\r\n";
  else if (ending > 0)
    bytes += static_cast<char>(ending);
  return bytes;
}

// Protocol numbers of the kit's list, as passed to the progress callback.
enum class ProtocolNumber : int {
  Xmodem = 0,
  Xmodem1K = 1,
  Ymodem = 2,
  XmodemG1K = 3,
  YmodemG = 4,
  Kermit = 5,
  Ascii = 6,
  Zmodem = 7,
};
const char *ProtocolName(ProtocolNumber p);

enum class Direction : int { Send = 0, Receive = 1 };

struct TransferCallbacks {
  std::function<void(const std::string &message)> message;
  std::function<void(ProtocolNumber protocol, Direction direction, long byteCount)> progress;
  // Called on every wait turn of a transfer: lets the caller pump window events.
  std::function<void()> idle;
  // True once the abort key (option 1007) was pressed.
  std::function<bool()> abortRequested;
  // The received file could not be stored (full disk, size limit, no such folder): why.
  std::function<void(const std::string &reason)> storageFailed;
};

// Options as the link passes them: 1006, then 1007 followed by the abort key, then 0.
struct TransferOptions {
  bool option1006 = false;
  int abortKey = 0; // 27 for Escape; 0 when no abort key was given
  // The length the reply's header announced; a sender that goes past it (beyond the
  // protocol's block padding) is cancelled and the transfer fails. -1: no limit.
  long long announcedLength = -1;
  static TransferOptions FromList(const int *list);
};

// Receives one file with the given protocol (TransferMethod numbering: 0 Kermit,
// 1 XMODEM, 2 XMODEM-1K, 3 YMODEM, 4 ZMODEM). The data is always written to
// targetPath (a name sent by the sender is never used as a path); on failure no
// file is left there. Returns 0 on success, negative on failure.
int ReceiveFile(CommPort &port, int transferMethod, const std::string &targetPath,
                const TransferCallbacks &callbacks, const TransferOptions &options);

} // namespace hostlink
