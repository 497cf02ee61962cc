#pragma once
// Command numbers of menu 1920, its accelerators and the toolbar. The framework's own
// commands keep the numbers the original resources used, so help context numbers match.

namespace app {

inline constexpr int kResourceMainFrame = 1920; // menu, accelerators, icon, help context

inline constexpr int kCmdPackageTracking = 2070;
inline constexpr int kCmdDeliveryConfirmation = 2040;
inline constexpr int kCmdTimeInTransit = 2160;
inline constexpr int kCmdReferenceTracking = 2090;
inline constexpr int kCmdShipmentTracking = 2150;
inline constexpr int kCmdRequestForInformation = 2100;
inline constexpr int kCmdInfo = 2050;
inline constexpr int kCmdCommunications = 2120;
inline constexpr int kCmdSystemSettings = 2140;
// The Line menu, before Help.
inline constexpr int kCmdHangUp = 2310;
inline constexpr int kCmdLineMonitor = 2320;
// File > History, after the saved batches.
inline constexpr int kCmdHistory = 2330;

inline constexpr int kCmdFileNew = 57600;
inline constexpr int kCmdFileOpen = 57601;
inline constexpr int kCmdFileSave = 57603;
inline constexpr int kCmdFilePrint = 57607;
inline constexpr int kCmdEditCopy = 57634;
inline constexpr int kCmdEditCut = 57635;
inline constexpr int kCmdEditPaste = 57637;
inline constexpr int kCmdEditUndo = 57643;
inline constexpr int kCmdAppAbout = 57664;
inline constexpr int kCmdAppExit = 57665;
inline constexpr int kCmdHelpIndex = 57666;
inline constexpr int kCmdHelpUsing = 57667;
inline constexpr int kCmdContextHelp = 57668;
inline constexpr int kCmdHelp = 57669;
inline constexpr int kCmdDefaultHelp = 57670;
inline constexpr int kCmdNextPane = 57680;
inline constexpr int kCmdPrevPane = 57681;
inline constexpr int kCmdViewToolbar = 59392;
inline constexpr int kCmdViewStatusBar = 59393;

// Help context numbers: commands are offset by 0x10000, windows and dialogs by 0x20000.
inline constexpr unsigned long kHelpCommandBase = 0x10000;
inline constexpr unsigned long kHelpResourceBase = 0x20000;
inline constexpr unsigned long kHelpMainFrame = kHelpResourceBase + kResourceMainFrame; // 132992

} // namespace app
