/*
 * Judges a port address by its form alone, without opening a device or looking up a host.
 */
#include "profile/PortAddress.h"

#include <QRegularExpression>

namespace profile {

bool IsValidPortAddress(const QString &address) {
  if (address.isEmpty())
    return true;
  for (QChar c : address)
    if (c.isSpace() || c.unicode() < 0x20)
      return false;
  if (address.startsWith(QLatin1Char('/')))
    return address.size() > 1;
  static const QRegularExpression network(
      QStringLiteral("^(?:rfc2217|tcp)://(\\[[0-9A-Fa-f:.]+\\]|[A-Za-z0-9.-]+):([0-9]{1,5})$"),
      QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = network.match(address);
  if (!m.hasMatch())
    return false;
  // The pattern admits up to five digits, so 0 and 99999 get this far and are refused here.
  const int port = m.captured(2).toInt();
  return port >= 1 && port <= 65535;
}

} // namespace profile
