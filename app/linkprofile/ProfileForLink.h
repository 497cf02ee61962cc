#pragma once
// The link's view of the user's DAT tree, sys.dat and network log-on file.

#include "link/LinkProfile.h"

namespace app {

class ProfileForLink : public hostlink::LinkProfile {
public:
  QString UserId() const override;
  QString ReplyFilePath() const override;
  QString CommSettingsPath() const override;
  QString TracePath() const override;
  hostlink::NetworkLogOn LoadNetworkLogOn() const override;
  void MergeAccessMethod(char letter) const override;
};

// The profile of one of the lines a program runs at once: the user's, with the port given
// in place of the communications file's and, with a folder of the line's own, the reply
// file there and a trace of its own (TRACE<port>.TXT).
class ProfileForLine : public ProfileForLink {
public:
  // portNumber: 1 is COM1. folder: a system path ("DAT\<id>\TMP\...") only this line
  // uses, or empty for the user's own files.
  ProfileForLine(int portNumber, QString folder) : port_(portNumber), folder_(std::move(folder)) {}
  QString ReplyFilePath() const override;
  QString TracePath() const override;
  int PortNumber() const override { return port_; }

private:
  int port_;
  QString folder_;
};

// Installs the one profile of the program for every link (idempotent).
void InstallProfileForLink();

} // namespace app
