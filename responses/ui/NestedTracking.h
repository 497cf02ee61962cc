#pragma once
// How the response window of a shipment batch starts a tracking inquiry for a package
// listed in its reply. The inquiry batch installs an implementation on the window; the
// window itself knows nothing of batches.
#include <QString>

class CResponseDlg;

class NestedTracking {
public:
  virtual ~NestedTracking() = default;

  // Called on a double-click with the first word of the line (letters and digits only).
  // When the word is a valid tracking number, runs a package-tracking batch (type 0,
  // sub-type 0, no shipper number) for it, with `owner` as the owner of its own response
  // window, and returns true once that batch has ended. Returns false at once, having done
  // nothing, when the word is no valid tracking number.
  virtual bool TrackPackage(CResponseDlg *owner, const QString &trackingNumber) = 0;
};
