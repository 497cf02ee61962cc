#pragma once
// The character channel: the port and the modem dialogue. It opens and resets the port,
// writes and reads characters, waits for the modem's texts and hangs up; it knows
// nothing of frames.
//
// Waits run in turns: status refresh, cancel test, one window event, deadline in whole
// seconds, then one read. A turn that finds no input blocks a few milliseconds on the
// port, so waiting costs no CPU. Deadlines and Delay follow the platform clock, which
// QRB_TIME_SCALE scales.

#include "link/LinkReport.h"

#include <QByteArray>

#include <cstdint>

namespace hostlink {

class CharChannel : public LinkReport {
public:
  using LinkReport::LinkReport;

  // Shows the code's message (caption "ERROR") and hangs up unless the code keeps the
  // link. True to go on; false when the connection was ended. Codes <= 0 show nothing.
  bool ShowLinkError(int code, QObject *parent);

  [[nodiscard]] int OpenPort();
  [[nodiscard]] int ReadSettings();
  bool SendText(const QByteArray &bytes);
  void SendChar(char c);
  // A character 0..255, or -1 when none is waiting.
  [[nodiscard]] int ReadChar();
  // send: null for none. expected: null returns 0 after sending, "" returns 1; pattern
  // bytes 1..5 match a letter, digit, hex digit, letter or digit, any character.
  [[nodiscard]] int WaitFor(const char *send, const char *expected, int seconds);
  // -1 first found, -2 second found (also at once when that one is empty).
  [[nodiscard]] int WaitForEither(const char *send, const char *first, const char *second,
                                  int seconds);
  // WaitForEither with a third text to watch for (none when null); -3 when it comes.
  [[nodiscard]] int WaitForOneOf(const char *send, const char *first, const char *second,
                                 const char *third, int seconds);
  // 1 when a line ended with CR (the CR kept), 30, 33; 40 when the device went away. At
  // most 79 characters are kept.
  [[nodiscard]] int ReadModemLine(QByteArray &line, int seconds);
  // Position of word in the line reduced to letters and digits, upper case, at most 39.
  [[nodiscard]] static int LineContains(const QByteArray &line, const char *word);
  // Reads count bytes unchanged; *received says how many arrived. 0, 30, 33, 40.
  [[nodiscard]] int ReceiveBytes(std::uint8_t *destination, int count, int seconds,
                                 int *received = nullptr);
  bool LineLost() const;
  // A fixed pause on the clock; window events keep flowing.
  static void Delay(int ms);

  void HangUp();
  // The Hang Up command: HangUp when the line is up and no link operation is running.
  // False (nothing done) otherwise.
  bool HangUpIfOnline();
  // The close-time hang-up: only when the state is exactly 4 and a port is open.
  static void ExitHangUp(Line &line = ApplicationLine());

protected:
  // One turn's common part: status refresh, cancel, one event, deadline.
  // Returns 0 to go on, 30 or 33 to end.
  [[nodiscard]] int WaitTurn(qint64 deadlineSeconds);
  // Blocks a few milliseconds for input when a read found none.
  void IdleForInput();
  // Turns until a character comes (0, the character in *c), the line drops (40) or a
  // turn ends the wait.
  [[nodiscard]] int NextChar(qint64 deadlineSeconds, int *c);
  // True when the port's device went away (its status turned to a failure).
  bool PortGone() const;
  // The code of a write that failed: 30 after a cancel, 40 when the device went, else 21.
  [[nodiscard]] int SendFailure() const;
  // Traces and writes bytes, as SendText does, without showing them to the line monitor.
  bool WriteToPort(const QByteArray &bytes);

private:
  bool framedRead_ = false; // ReceiveBytes is reading a frame: its bytes are not modem talk
};

} // namespace hostlink
