#include "app/CommandTable.h"

#include "app/CAboutDlg.h"
#include "app/CMainFrame.h"
#include "app/CQrbApp.h"
#include "app/CommandIds.h"
#include "app/OpenService.h"
#include "app/PrivateLoop.h"
#include "platform/Desktop.h"
#include "profile/ui/CCommSettingsDlg.h"
#include "profile/ui/CSystemSettingsDlg.h"

// Service windows of the other subsystems: add their headers here when wiring them below.
#include "inquiries/ui/CRefTrackDlg.h"
#include "inquiries/ui/CShipTrackDlg.h"
#include "inquiries/ui/CTimeInTransitDlg.h"
#include "inquiries/ui/CTrackNumbersDlg.h"
#include "tracer/ui/CTracerDlg.h"

namespace app {

namespace {

// The tracking windows, with F1 opening their own topics.
void OpenAbout(CommandContext &context) {
  RunModalService<CAboutDlg>(context.frame);
}

void OpenCommunications(CommandContext &context) {
  RunModalService<profile::ui::CCommSettingsDlg>(context.frame);
}

void OpenSystemSettings(CommandContext &context) {
  RunModalService<profile::ui::CSystemSettingsDlg>(context.frame);
}

void OpenInfo(CommandContext &) {
  platform::ShowHelpContext(kHelpMainFrame);
}
void OpenHelpContents(CommandContext &) {
  platform::ShowHelpContents();
}
void OpenUsingHelp(CommandContext &) {
  platform::ShowHelpContext(kHelpCommandBase + kCmdHelpUsing);
}
void HangUp(CommandContext &context) {
  if (!context.app.HangUpLine())
    platform::Beep(); // off line, or a link operation is under way
}
void OpenLineMonitor(CommandContext &context) {
  context.app.ShowLineMonitor();
}
void OpenHistory(CommandContext &context) {
  context.app.ShowHistory();
}
void Exit(CommandContext &context) {
  context.frame->close();
}

void FileNew(CommandContext &context) {
  context.app.OnFileNew();
}
void FileOpen(CommandContext &context) {
  context.app.OnFileOpen();
}
void FileSave(CommandContext &context) {
  context.app.OnFileSave();
}
void FilePrint(CommandContext &context) {
  context.app.OnFilePrint();
}

// One entry per command. A service that is not built yet keeps PlaceholderService; its
// owner replaces that one marked line with the opener, e.g.
//   {kCmdPackageTracking, [](CommandContext &c) { RunModalService<CTrackNumbersDlg>(...); }},
// Request For Information runs modeless under the private loop:
//   {kCmdRequestForInformation, [](CommandContext &c) {
//      RunUnderPrivateLoop(c.frame, new (std::nothrow) CTracerDlg(c.frame)); }},
constexpr CommandEntry kCommands[] = {
    {kCmdPackageTracking,
     [](CommandContext &c) {
       RunModalService<CTrackNumbersDlg>(QStringLiteral("Package Tracking"), false, c.frame);
     }},
    {kCmdDeliveryConfirmation,
     [](CommandContext &c) {
       RunModalService<CTrackNumbersDlg>(QStringLiteral("Delivery Confirmation"), true, c.frame);
     }},
    {kCmdTimeInTransit, [](CommandContext &c) { RunModalService<CTimeInTransitDlg>(c.frame); }},
    {kCmdReferenceTracking, [](CommandContext &c) { RunModalService<CRefTrackDlg>(c.frame); }},
    {kCmdShipmentTracking, [](CommandContext &c) { RunModalService<CShipTrackDlg>(c.frame); }},
    {kCmdRequestForInformation,
     [](CommandContext &c) {
       auto *form = new (std::nothrow) CTracerDlg(c.frame);
       if (form != nullptr)
         form->show();
       RunUnderPrivateLoop(c.frame, form);
     }},
    {kCmdInfo, OpenInfo},
    {kCmdCommunications, OpenCommunications},
    {kCmdSystemSettings, OpenSystemSettings},
    {kCmdAppAbout, OpenAbout},
    {kCmdAppExit, Exit},
    {kCmdHelpIndex, OpenHelpContents},
    {kCmdDefaultHelp, OpenHelpContents},
    {kCmdHelpUsing, OpenUsingHelp},
    {kCmdFileNew, FileNew},
    {kCmdFileOpen, FileOpen},
    {kCmdFileSave, FileSave},
    {kCmdFilePrint, FilePrint},
    {kCmdHangUp, HangUp},
    {kCmdLineMonitor, OpenLineMonitor},
    {kCmdHistory, OpenHistory},
};

} // namespace

void PlaceholderService(CommandContext &) {
  platform::Beep();
}

std::span<const CommandEntry> CommandTable() {
  return kCommands;
}

bool RouteCommand(int id, CommandContext &context) {
  for (const CommandEntry &entry : kCommands) {
    if (entry.id == id) {
      entry.handler(context);
      return true;
    }
  }
  return false;
}

} // namespace app
