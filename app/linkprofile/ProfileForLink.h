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

// Installs the one profile of the program for every link (idempotent).
void InstallProfileForLink();

} // namespace app
