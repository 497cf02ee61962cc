#pragma once
// The recent saved batches, kept with the main window's placement in "velantra.ini" beside
// the system profile (section [RecentBatches], File1 the latest).
#include "responses/SavedBatch.h"

namespace app {

class RecentBatchStore : public responses::RecentListStore {
public:
  QStringList Load() const override;
  void Save(const QStringList &paths) override;
};

} // namespace app
