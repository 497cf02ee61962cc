/*
 * Places the call and logs on to the host. DialAndLogOn dials, changing between the primary and
 * secondary number when a call fails, resets the line record for the new call, runs the log-on for
 * the method that connected and ends with RequestAccessMethod. One budget covers dials and
 * repeated log-ons, so the loop cannot run for ever. A step returns 0 to go on or a code that
 * stops it, and several set the host error text that code 31 shows.
 */
#include "link/LogOn.h"

#include "link/Line.h"
#include "link/LinkDetail.h"
#include "link/LinkProfile.h"
#include "platform/Clock.h"
#include "platform/SystemProfile.h"

#include <algorithm>

namespace hostlink {

int LogOn::DialAndLogOn() {
  // The outer loop takes one, leaving 4, and each failed dial another: with P first, the calls go
  // P, S, P, S and the budget is then 0, which ends in UnableToConnect.
  int budget = 5;
  QString dialFailure; // the first call that was busy or not answered
  const char configured = line_.record.settings.accessMethod.isEmpty()
                              ? '\0'
                              : line_.record.settings.accessMethod.at(0);
  char method = configured;
  for (;;) {
    if (budget <= 0)
      return LinkCode::UnableToConnect;
    if (cancel_ == 1)
      return LinkCode::Cancelled;
    --budget;
    if (configured == 'L') {
      ReportStatus(line_.record.state, QStringLiteral("Calling QRB"));
      SendText("\r");
    } else {
      if (verbose_)
        ReportStatus(line_.record.state, QStringLiteral("Dialing QRB"));
      while (budget > 0) {
        if (cancel_ == 1)
          return LinkCode::Cancelled;
        // A packet-network call without the network's log-on can only be refused.
        if (method == 'S') {
          if (const int r = CheckNetworkLogOn()) {
            // After a failed call the user must hear of it first: the fall-back is second.
            if (!dialFailure.isEmpty()) {
              // Entry 31 holds the log-on's own reason and is about to be overwritten, so it is
              // read first. The detail comes last because SetHostErrorText clears one set for code
              // 31.
              const QString reason = ErrorText(LinkCode::HostError);
              SetHostErrorText(dialFailure.toLatin1() + ".");
              SetErrorDetail(LinkCode::HostError,
                             QStringLiteral("The packet network could not be tried instead: ") +
                                 reason);
            }
            return r;
          }
        }
        const QByteArray &number = method == 'P' ? line_.record.settings.primaryPhone
                                                 : line_.record.settings.secondaryPhone;
        const int r = DialNumber(number);
        if (r == 0)
          break;
        if (r != LinkCode::DialRetry)
          return r;
        if (dialFailure.isEmpty())
          dialFailure = lastDialBusy_
                            ? QStringLiteral("The %1 number was busy")
                                  .arg(method == 'P' ? QStringLiteral("primary")
                                                     : QStringLiteral("secondary"))
                            : QStringLiteral("No answer at %1").arg(detail::Latin1(number));
        method = method == 'P' ? 'S' : 'P';
        --budget;
      }
    }
    if (budget <= 0)
      return LinkCode::UnableToConnect;

    Delay(1000);
    // A carrier-detect line that stayed off through CONNECT is a line without that wire,
    // not a call that dropped: trying again ends the same way.
    if (configured != 'L' && !carrierSeenAtConnect_) {
      CommPort *port = line_.Port();
      if (port && port->IsOpen() && !port->Carrier()) {
        const long portNumber = detail::LeadingNumber(line_.record.settings.portIndex) + 1;
        cause_ = LinkCause::NoCarrierLine;
        SetHostErrorText("The modem said CONNECT, but the port's carrier-detect line stayed off.");
        SetErrorDetail(LinkCode::HostError,
                       QStringLiteral("For a line without that wire set COM%1.ignore-carrier=1 in "
                                      "[ports] of %2.")
                           .arg(portNumber)
                           .arg(platform::SystemProfilePath()));
        return LinkCode::HostError;
      }
    }
    line_.record.activeAccessMethod = method;
    // Sequence numbers start again with each call; RequestAccessMethod sends a frame at the end of
    // the log-on, so they must be reset before it.
    line_.record.sendSeq = 1;
    line_.record.recvSeq = 1;
    line_.record.lateAnswers = 0;
    line_.record.answered = false;
    line_.record.lastAnsweredSendSeq = 0;
    // Connecting at the first dial leaves a budget of 4 and gives 1; one failure before it leaves
    // 3 and gives 2.
    line_.record.dialAttempts = static_cast<std::uint16_t>(5 - budget);
    line_.record.state = LinkStates::Online;
    ReportStatus(LinkStates::Online, QString());

    int r;
    switch (method) {
    case 'S':
      r = LogOnS();
      break;
    case 'P':
      r = LogOnP();
      break;
    case 'L':
      r = LocalCall();
      break;
    default:
      r = LinkCode::ProfileCorrupt;
      break;
    }
    // Only a time-out leads to another call: the loop dials again, starting with the same method,
    // on what is left of the budget. Any other failure is returned at once.
    if (r == LinkCode::Timeout && (method == 'S' || method == 'P'))
      continue;
    return r == 0 ? RequestAccessMethod() : r;
  }
}

// Returns 0 once CONNECT is read, DialRetry when another number may be tried, and another code to
// give up. Each turn reads a modem line and looks for a word that decides; lines without one are
// passed over.
int LogOn::DialNumber(const QByteArray &number) {
  line_.record.state = LinkStates::Dialing;
  ReportStatus(LinkStates::Dialing, QStringLiteral("DIALING: %1").arg(detail::Latin1(number)));
  Trace("\r\nAbout To Send The Dial");
  if (CommPort *port = line_.Port()) {
    port->FlushOutput();
    // A result line left from before (NO CARRIER after BUSY) must not answer this dial.
    port->DrainInput();
  }
  if (!SendText("ATDT " + number + "\r"))
    return SendFailure();

  // One limit for the whole dial: lines that decide nothing do not renew it.
  const qint64 deadline = platform::Seconds() + 120;
  QByteArray line;
  lastDialBusy_ = false;
  for (;;) {
    ReportStatus(line_.record.state, QString());
    if (cancel_ == 1)
      return LinkCode::Cancelled;
    PumpOneMessage();
    if (platform::Seconds() > deadline)
      return LinkCode::DialRetry;
    const int r = ReadModemLine(line, 120);
    if (r != 1)
      return r;
    if (cancel_ == 1)
      return LinkCode::Cancelled;
    // Checked in this order: the first word found decides.
    struct Failure {
      const char *word;
      const char *status;
      int code;
    };
    static constexpr Failure kFailures[] = {
        {"BUSY", "Busy...", LinkCode::DialRetry},
        {"NOCARRIER", "No Answer", LinkCode::DialRetry},
        {"NODIALTONE", "No Dial Tone...", LinkCode::NoDialTone},
        {"ERROR", "Modem Error...", LinkCode::ModemError},
    };
    for (const Failure &failure : kFailures) {
      if (LineContains(line, failure.word) >= 0) {
        // Compares pointers, not text: the BUSY entry must stay first in the table for this to
        // hold.
        lastDialBusy_ = failure.status == kFailures[0].status;
        ReportStatus(line_.record.state, QString::fromLatin1(failure.status));
        return failure.code;
      }
    }
    if (LineContains(line, "CONNECT") >= 0) {
      // Cut at the CR, or at the LF when there is none, so CONNECT 1200 and its line end show as
      // CONNECT 1200 alone.
      qsizetype end = line.indexOf('\r');
      if (end < 0)
        end = line.indexOf('\n');
      if (end >= 0)
        line.truncate(end);
      line_.record.state = LinkStates::Online;
      // Kept for DialAndLogOn, which blames the port's wiring only if carrier was off here and is
      // still off after its pause.
      carrierSeenAtConnect_ = line_.Port() && line_.Port()->Carrier();
      const qsizetype word = line.indexOf("CONNECT");
      ReportStatus(line_.record.state,
                   word >= 0 ? detail::Latin1(line.mid(word)) : QStringLiteral("Connected"));
      return 0;
    }
  }
}

// Two exchanges, each after a pause: the first has nothing to send and waits for "-on: ", the
// second answers with the host name and waits for DOZ READY. The first nonzero result ends the
// log-on.
int LogOn::LogOnP() {
  ReportStatus(line_.record.state, QStringLiteral("Connecting Via Access Method (P)"));
  struct Step {
    QByteArray send;
    const char *expected;
    const char *status;
  };
  const Step steps[] = {
      {QByteArray(), "-on: ", "Logging In To QRB."},
      {line_.record.settings.hostName + "\r", "DOZ READY", "Logging In To QRB.."},
  };
  for (const Step &step : steps) {
    if (LineLost())
      return LinkCode::LineDisconnected;
    Delay(1500);
    ReportStatus(line_.record.state, QString::fromLatin1(step.status));
    if (const int r =
            WaitFor(step.send.isEmpty() ? nullptr : step.send.constData(), step.expected, 90))
      return r;
  }
  return 0;
}

int LogOn::LogOnS() {
  if (verbose_)
    ReportStatus(line_.record.state, QStringLiteral("Connecting Via Access Method (S)"));
  QString user;
  QString password;
  if (const int r = CheckNetworkLogOn(&user, &password))
    return r;
  Delay(2000);
  if (detail::LeadingNumber(line_.record.settings.speed) == 1200) {
    SendChar('\r');
    SendChar('\r');
  } else {
    SendText("@D\r");
  }
  // Set before the connect command is built and sent, so that traced reads and the monitor already
  // know what to mask when the password goes out or is echoed.
  secret_ = password.toLatin1();
  feed_.SetSecret(secret_);
  const QByteArray connect = "C ZORERI," + user.toLatin1() + "," + secret_ + "\r";
  struct Step {
    QByteArray send;
    const char *first;
    const char *second;
    const char *status;
  };
  const Step steps[] = {
      {"\r", "TERMINAL=", "BLANK FIELD", "Logging On To The Network."},
      {"D1\r", "YOUR AREA CODE AND LOCAL EXCHANGE (AAA,LLL)=", "@", "Logging On To The Network.."},
      {"413,709\r", "@", "BLANK FIELD", "Logging On To The Network..."},
      {"SET 1:0,2:0,3:0,4:5,6:0,7:0,9:0,12:0,13:0,0:0,57:0,63:0\r", "", "",
       "Logging On To The Network...."},
      {"SET 19:0,21:0\r", "", "", "Logging In To QRB."},
      {connect, "DOZ READY", "BLANK FIELD", "Logging In To QRB.."},
  };
  constexpr int kSteps = static_cast<int>(sizeof steps / sizeof steps[0]);
  for (int step = 0; step < kSteps;) {
    Delay(2000);
    if (LineLost())
      return LinkCode::LineDisconnected;
    ReportStatus(line_.record.state, QString::fromLatin1(steps[step].status));
    // The connect command: the network may clear the call, refusing the user or password.
    const bool connecting = step == kSteps - 1;
    const int r = WaitForOneOf(steps[step].send.constData(), steps[step].first, steps[step].second,
                               connecting ? "CLR NA" : nullptr, 90);
    if (r > 0)
      return r;
    if (r == -3) {
      cause_ = LinkCause::NetworkLogOnRefused;
      SetHostErrorText("The packet network refused the user or password (CLR NA).");
      SetErrorDetail(LinkCode::HostError,
                     QStringLiteral("Check them in Communications Settings, Network Log-on."));
      return LinkCode::HostError;
    }
    // A result of -2 skips the next step: from D1 (step 1) it goes to step 3 and 413,709 is not
    // sent. From the last step, 5, it reaches 6 or 7, and either ends the loop.
    step += r == -2 ? 2 : 1;
  }
  ReportStatus(line_.record.state, QStringLiteral("Logging In To QRB.."));
  return 0;
}

// Asks the profile again at each call. With null pointers it only checks that there is a log-on,
// as before a dial; LogOnS passes both to get the values. On failure they are left as they were,
// and the cause and entry 31 say why.
int LogOn::CheckNetworkLogOn(QString *user, QString *password) {
  const NetworkLogOn logon = line_.Profile().LoadNetworkLogOn();
  if (logon.status != NetworkLogOn::Status::Ok)
    cause_ = LinkCause::NetworkLogOnNotSetUp;
  switch (logon.status) {
  case NetworkLogOn::Status::Ok:
    if (user)
      *user = logon.user;
    if (password)
      *password = logon.password;
    return 0;
  case NetworkLogOn::Status::TooOpen:
    SetHostErrorText("Network log-on file is readable by others: make it private (chmod 600)");
    break;
  case NetworkLogOn::Status::Missing:
    SetHostErrorText(
        "Packet network log-on not set up: see Communications Settings, Network Log-on");
    break;
  default:
    SetHostErrorText(
        "Network log-on unreadable: enter it in Communications Settings, Network Log-on");
    break;
  }
  return LinkCode::HostError;
}

// Returns 0 whatever the wait brought, so RequestAccessMethod is the first real test of the line.
int LogOn::LocalCall() {
  // The leased line's host gives no word to wait for: the wait is only a pause.
  static_cast<void>(WaitFor("CALL\r", "xyzzy", 30));
  return 0;
}

// Sends a frame with an empty body and takes the third byte of the answer as the access-method
// letter, which the profile merges if it is P or S. A nonzero status in the reply header leads to
// ReadErrorText and code 31 instead.
int LogOn::RequestAccessMethod() {
  ReportStatus(line_.record.state, QStringLiteral("Requesting Access Method"));
  verbose_ = 1;
  DrainReply();
  readPosition_ = 0;
  receivedCount_ = 0;
  // The send buffer is borrowed for this exchange; the copy put back at the end keeps what the
  // caller had in it.
  const auto savedSend = sendBuffer_;
  sendBuffer_.fill(0);
  ForgetReceived();

  BuildHeader(frame::kTypeAccessMethod);
  SetRequestBody(QByteArray());
  int r = SendFrame(true);
  if (r == 0) {
    if (ReceivedHeader().status != 0) {
      ReadErrorText();
      r = LinkCode::HostError;
    } else {
      receivedCount_ = ReplyLength();
    }
  }
  if (r == 0) {
    std::copy_n(receiveBuffer_.data() + frame::kHeaderSize, accessAnswer_.size(),
                accessAnswer_.begin());
    const char letter = static_cast<char>(accessAnswer_[2]);
    // The letter is the third byte, so a shorter reply has none, whatever stands in the buffer
    // there.
    if (ReplyLength() >= 3 && (letter == 'P' || letter == 'S'))
      line_.Profile().MergeAccessMethod(letter);
  }
  ForgetReceived();
  sendBuffer_ = savedSend;
  cancel_ = 0;
  return r;
}

// ---------------------------------------------------------------- request exchange

} // namespace hostlink
