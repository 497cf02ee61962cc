/*
 * Builds the About box from a constant control table, then replaces the table's bracketed sample
 * texts with values for this machine. The default constructor gathers the values first and
 * delegates to the one that takes them, so a caller can also supply its own. Control ids tie the
 * table to the code that fills it.
 */
#include "app/CAboutDlg.h"

#include "app/CSplashDlg.h"
#include "app/StringTable.h"
#include "platform/Paths.h"
#include "platform/SystemInfo.h"
#include "platform/ui/DialogTemplate.h"
#include "profile/ui/DialogHelp.h"

namespace app {

namespace {

using platform::ui::ControlKind;
using platform::ui::ControlSpec;

constexpr int kCtlNotice = 1571;

// The four numbers after each text are left, top, width and height. The right-hand column ends at
// 242 (66 + 176, 140 + 102, 192 + 50), 8 short of the dialog's width of 250.
constexpr ControlSpec kControls[] = {
    {1920, ControlKind::Custom, "", 8, 8, 48, 42},
    {-1, ControlKind::Static, "Velantra For Windows Version 1.0", 66, 10, 176, 10,
     platform::ui::kBold},
    {kCtlNotice, ControlKind::Static, "", 66, 22, 176, 34},
    {-1, ControlKind::BlackLine, "", 66, 60, 176, 1},
    {-1, ControlKind::Static, "Available Memory:", 66, 66, 72, 10},
    {kCtlAvailableMemory, ControlKind::Static, "(Avail mem)", 140, 66, 102, 10},
    {-1, ControlKind::Static, "Math Co-processor:", 66, 78, 72, 10},
    {kCtlCoprocessor, ControlKind::Static, "(Math coprocessor)", 140, 78, 102, 10},
    {-1, ControlKind::Static, "Disk Space:", 66, 90, 72, 10},
    {kCtlDiskSpace, ControlKind::Static, "(Disk space)", 140, 90, 102, 10},
    {1, ControlKind::PushButton, "OK", 192, 106, 50, 14, platform::ui::kDefault},
};

constexpr platform::ui::DialogSpec kDialog{kAboutDialogId, "About Velantra For Windows", 250, 128,
                                           kControls};

} // namespace

MachineFacts QueryMachineFacts() {
  MachineFacts facts;
  facts.freeMemoryBytes = platform::FreeMemoryBytes();
  facts.coprocessor = platform::CoprocessorPresent();
  facts.freeDiskBytes = platform::FreeDiskBytes(platform::CurrentDirectory());
  return facts;
}

CAboutDlg::CAboutDlg(QWidget *parent) : CAboutDlg(QueryMachineFacts(), parent) {}

CAboutDlg::CAboutDlg(const MachineFacts &facts, QWidget *parent) : QDialog(parent) {
  // The controls must exist before the calls below can fill them by id.
  platform::ui::BuildDialog(this, kDialog, MakeEnlargedIcon);
  profile::ui::InstallDialogHelp(this, kAboutDialogId);
  ShowNotice(this, kCtlNotice);
  ShowFacts(facts);
}

// Tests whether a value is present, not whether it is zero: a full disk shows as 0 kilobytes, not
// as unavailable. Both conversions round down, so 2047 bytes give 1.
void CAboutDlg::ShowFacts(const MachineFacts &facts) {
  // Kilobytes in 64 bits: today's disks overflow the old 32-bit product.
  platform::ui::SetControlText(this, kCtlAvailableMemory,
                               facts.freeMemoryBytes
                                   ? FormatKilobytes(kStrMemoryFree, *facts.freeMemoryBytes >> 10)
                                   : LoadString(kStrUnavailable));
  platform::ui::SetControlText(this, kCtlCoprocessor,
                               LoadString(facts.coprocessor ? kStrPresent : kStrNotPresent));
  platform::ui::SetControlText(this, kCtlDiskSpace,
                               facts.freeDiskBytes
                                   ? FormatKilobytes(kStrDiskFree, *facts.freeDiskBytes / 1024)
                                   : LoadString(kStrUnavailable));
}

} // namespace app
