/*
 * Keeps the one profile pointer the link reads, and answers with a profile of empty values while
 * none is installed, so callers need no null test.
 */
#include "link/LinkProfile.h"

namespace hostlink {

namespace {

class NoProfile : public LinkProfile {
public:
  QString UserId() const override { return QString(); }
  QString ReplyFilePath() const override { return QString(); }
  QString CommSettingsPath() const override { return QString(); }
  QString TracePath() const override { return QString(); }
  NetworkLogOn LoadNetworkLogOn() const override { return {}; }
  void MergeAccessMethod(char) const override {}
};

const LinkProfile *installed = nullptr;

} // namespace

const LinkProfile &CurrentLinkProfile() {
  static const NoProfile none;
  return installed ? *installed : none;
}

// Only the pointer is stored, so the profile must outlive its installation.
void SetLinkProfile(const LinkProfile *profile) {
  installed = profile;
}

} // namespace hostlink
