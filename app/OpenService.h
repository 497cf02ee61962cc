#pragma once
// How the shell opens a service: allocate the dialog without throwing, tell the user when
// memory ran out, run it modally, free it.
#include "platform/ui/OutOfMemory.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <new>
#include <utility>

namespace app {

using platform::ui::kOutOfMemoryText;
using platform::ui::ShowOutOfMemory;

// Runs an already allocated modal service and frees it; a null dialog means the allocation
// failed. Returns the dialog's result (QDialog::Rejected when none ran).
template <typename Dialog> int RunAllocatedModal(Dialog *dialog) {
  if (dialog == nullptr) {
    ShowOutOfMemory();
    return QDialog::Rejected;
  }
  QPointer<QDialog> guard(dialog);
  const int result = dialog->exec();
  delete guard.data(); // the dialog may have deleted itself on close
  return result;
}

// Allocates Dialog(args...) without throwing and runs it modally.
template <typename Dialog, typename... Args> int RunModalService(Args &&...args) {
  return RunAllocatedModal(new (std::nothrow) Dialog(std::forward<Args>(args)...));
}

} // namespace app
