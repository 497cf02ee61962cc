#pragma once
// The one way a secret (the network password) may appear in a trace, a log or on screen:
// each of its characters as an asterisk.
#include <QByteArray>
#include <QString>

namespace platform {

// Every occurrence of secret in text as asterisks of the same length; text unchanged when
// the secret is empty. For bytes (QByteArray) and text (QString) alike.
template <typename Text> Text MaskSecret(const Text &text, const Text &secret) {
  if (secret.isEmpty() || !text.contains(secret))
    return text;
  Text masked = text;
  masked.replace(secret, Text(secret.size(), '*'));
  return masked;
}

} // namespace platform
