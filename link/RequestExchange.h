#pragma once
// The request exchange: a request sent, its reply read and handed out, and the request
// asked again when its reply is lost or damaged. It alone decides to dial: a send on a
// line that is down logs on first.

#include "link/LogOn.h"

#include <QByteArray>

namespace hostlink {

class RequestExchange : public LogOn {
public:
  using LogOn::LogOn;

  // Send the frame in the send buffer, dialling and logging on first when the line is
  // down, and read its answer.
  [[nodiscard]] int SendControlMessage();
  [[nodiscard]] int SendRequest();

  // Sends record code (filled to 10) plus text. *hostStatus is 0 when accepted, and
  // *replyLength is then the reply's length.
  [[nodiscard]] int NSPsend(const QByteArray &recordCode, const QByteArray &requestText,
                            int *hostStatus, int *replyLength);
  // Hands out up to count bytes of the reply: nothing until count bytes (or the rest of
  // the reply) are there. *endOfReply once all was handed out. 0, 30 or 41. A reply on the
  // line whose check value shows it damaged (36), or whose line is lost before it is all
  // there (40), or which stops coming before it is all there (33), is asked for again
  // while NSPsend's attempts last; then that code.
  [[nodiscard]] int ReadReply(char *destination, int count, int *delivered, bool *endOfReply,
                              bool useWait = true, int seconds = 120);

private:
  [[nodiscard]] int SendDialling(bool control);
  // The attempts of a request (NSPsend's loop), counting on from those already used.
  [[nodiscard]] int Exchange(int *hostStatus, int *replyLength);
  // Asks for the current request again after its reply body was lost or damaged.
  [[nodiscard]] int AskAgain();
  [[nodiscard]] int ReadReplyOnce(char *destination, int count, int *delivered, bool *endOfReply,
                                  bool useWait, int seconds);

  QByteArray requestBody_; // the request NSPsend sends, kept to ask for it again
  int attemptsUsed_ = 0;
};

} // namespace hostlink
