#include "link/PortProbe.h"

#include "link/KitPorts.h"
#include "platform/Clock.h"

namespace hostlink {

namespace {

// The modem's lines so far, without echo of our own command and without blank lines.
QString AnswerText(const QByteArray &received) {
  QStringList lines;
  for (const QByteArray &raw : received.split('\n')) {
    // Trimming also takes off the CR before each LF: "AT\r\r\nOK\r\n" gives the lines "AT", "OK"
    // and an empty one, of which "OK" is kept.
    const QString line = QString::fromLatin1(raw).trimmed();
    if (!line.isEmpty() && line.compare(QLatin1String("AT"), Qt::CaseInsensitive) != 0)
      lines << line;
  }
  return lines.join(QLatin1Char(' '));
}

// Compares whole lines, so an "OK" inside a longer line does not end the wait.
bool HasFinalResult(const QByteArray &received) {
  for (const QByteArray &raw : received.split('\n')) {
    const QByteArray line = raw.trimmed();
    if (line == "OK" || line == "ERROR" || line == "0" || line == "4")
      return true;
  }
  return false;
}

} // namespace

PortProbeResult ProbePort(const QString &target, long speed, int answerWaitMs) {
  PortProbeResult result;
  if (target.trimmed().isEmpty()) {
    result.message = QStringLiteral("No port is given.");
    return result;
  }
  const std::unique_ptr<CommPort> port = OpenPortTarget(target, speed);
  if (!port || port->Status() < 0) {
    const QString reason = port ? QString::fromStdString(port->ErrorText()) : QString();
    result.message = QStringLiteral("%1 could not be opened%2")
                         .arg(target, reason.isEmpty() ? QStringLiteral(".")
                                                       : QStringLiteral(": ") + reason + '.');
    return result;
  }
  result.opened = true;
  port->DrainInput();
  if (port->WriteText("AT", '\r') < 0) {
    port->Close();
    result.message = QStringLiteral("%1 is open, but \"AT\" could not be sent.").arg(target);
    return result;
  }
  QByteArray received;
  const qint64 deadline = platform::TickMs() + answerWaitMs;
  while (!HasFinalResult(received) && platform::TickMs() < deadline) {
    if (!port->WaitForInput(20))
      continue;
    for (int c; (c = port->ReadChar()) >= 0 && received.size() < 256;)
      received += static_cast<char>(c);
    if (received.size() >= 256)
      break;
  }
  port->Close();
  result.answer = AnswerText(received);
  result.answered = !result.answer.isEmpty();
  result.message = result.answered ? QStringLiteral("The modem answered: %1").arg(result.answer)
                                   : NoModemAnswerText(target);
  return result;
}

QString NoModemAnswerText(const QString &port) {
  return QStringLiteral("%1 is open, but no modem answered \"AT\".").arg(port);
}

} // namespace hostlink
