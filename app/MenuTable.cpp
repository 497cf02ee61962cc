/*
 * Holds the main window's menus, shortcut keys and toolbar as constant tables, handed out as
 * read-only spans. The tables are tied together by command number: a menu row, a key and a button
 * with the same number stand for the same command. Nothing is run or checked here.
 */
#include "app/MenuTable.h"

#include "app/CommandIds.h"

namespace app {

namespace {

// Each menu row names its menu through one of these constants, so the spelling stays the same
// throughout a menu. Settings takes E as its mnemonic because Services already has S; the five
// letters must stay distinct.
constexpr const char *kServices = "&Services";
constexpr const char *kSettings = "S&ettings";
constexpr const char *kHelpMenu = "&Help";
constexpr const char *kFileMenu = "&File";
constexpr const char *kLineMenu = "&Line";

// Rows of one menu stand together, in the order of its items, and no mnemonic repeats within a
// menu. The two flags are separatorBefore and checkable: Exit has true, false, a separator above
// it and no check mark, while Status Bar has true, true. The trailing spaces in two of the prompts
// are part of the text as shown.
constexpr MenuItemEntry kMenuItems[] = {
    {kServices, "&Package Tracking", kCmdPackageTracking,
     "Track Packages Shipped By Terravelox, Next Day, Second Day Air", false, false},
    {kServices, "&Delivery Confirmation", kCmdDeliveryConfirmation,
     "Track Packages Shipped By Delivery Confirmation ", false, false},
    {kServices, "&Time In Transit", kCmdTimeInTransit,
     "Displays The Delivery Time Between Two Points", false, false},
    {kServices, "&Reference Number Tracking", kCmdReferenceTracking,
     "Track Packages By Shipper Reference Number ", false, false},
    {kServices, "&Shipment Tracking", kCmdShipmentTracking,
     "Tracks Contracted Hundred Weight Shipments", false, false},
    {kServices, "Request &For Information", kCmdRequestForInformation,
     "Enter A Tracer To Find The Status Of A Package", false, false},
    {kServices, "&Info", kCmdInfo, "General QRB Information", false, false},
    {kServices, "E&xit", kCmdAppExit, "Quit the application", true, false},
    {kSettings, "&Communications...", kCmdCommunications, "Phone Number and Modem Settings", false,
     false},
    {kSettings, "&System Settings...", kCmdSystemSettings, "Display, Change or Add a User ID",
     false, false},
    {kSettings, "St&atus Bar", kCmdViewStatusBar, "Show or hide the status bar", true, true},
    {kSettings, "&Toolbar", kCmdViewToolbar, "Show or hide the toolbar", false, true},
    // Additions of our own come as menus before Help, which stays last: saved batches (the
    // recent files follow at run time) and the line.
    {kFileMenu, "&Open...", kCmdFileOpen, "Open a saved batch of replies", false, false},
    {kFileMenu, "Save &As...", kCmdFileSave, "Save the replies of the last batch", false, false},
    {kFileMenu, "&History...", kCmdHistory, "Find the replies kept in the tracking history", true,
     false},
    {kLineMenu, "&Hang Up", kCmdHangUp, "Hang up the modem line now", false, false},
    {kLineMenu, "Line &Monitor", kCmdLineMonitor,
     "Show the dialogue with the modem and the host as it happens", true, false},
    {kHelpMenu, "&Contents", kCmdHelpIndex, "List Help topics", false, false},
    {kHelpMenu, "&Using Help", kCmdHelpUsing, "Display instructions about how to use help", false,
     false},
    {kHelpMenu, "&About Velantra..", kCmdAppAbout,
     "Display program information, version number and copyright", true, false},
};

// A command may have several keys, as Copy has Ctrl+C and Ctrl+Insert, but a key combination may
// appear only once. New, Print and the edit, pane and F1 commands have no menu row or button in
// these tables. RouteCommand has no entry for the edit, pane and F1 numbers and returns false for
// them.
constexpr AcceleratorEntry kAccelerators[] = {
    {Qt::CTRL | Qt::Key_C, kCmdEditCopy},        {Qt::CTRL | Qt::Key_Insert, kCmdEditCopy},
    {Qt::CTRL | Qt::Key_N, kCmdFileNew},         {Qt::CTRL | Qt::Key_O, kCmdFileOpen},
    {Qt::CTRL | Qt::Key_P, kCmdFilePrint},       {Qt::CTRL | Qt::Key_S, kCmdFileSave},
    {Qt::CTRL | Qt::Key_H, kCmdHistory},         {Qt::CTRL | Qt::Key_V, kCmdEditPaste},
    {Qt::SHIFT | Qt::Key_Insert, kCmdEditPaste}, {Qt::CTRL | Qt::Key_X, kCmdEditCut},
    {Qt::SHIFT | Qt::Key_Delete, kCmdEditCut},   {Qt::CTRL | Qt::Key_Z, kCmdEditUndo},
    {Qt::ALT | Qt::Key_Backspace, kCmdEditUndo}, {QKeyCombination(Qt::Key_F1), kCmdHelp},
    {Qt::SHIFT | Qt::Key_F1, kCmdContextHelp},   {QKeyCombination(Qt::Key_F6), kCmdNextPane},
    {Qt::SHIFT | Qt::Key_F6, kCmdPrevPane},
};

// Every button repeats a command that also has a menu row. The order is the toolbar's own:
// Shipment comes before Reference here, the reverse of the Services menu.
constexpr ToolbarButtonEntry kToolbarButtons[] = {
    {kCmdPackageTracking, ":/toolbar/package-tracking.svg", "Package"},
    {kCmdDeliveryConfirmation, ":/toolbar/delivery-confirmation.svg", "Confirm"},
    {kCmdTimeInTransit, ":/toolbar/time-in-transit.svg", "Transit"},
    {kCmdShipmentTracking, ":/toolbar/shipment-tracking.svg", "Shipment"},
    {kCmdReferenceTracking, ":/toolbar/reference-tracking.svg", "Reference"},
    {kCmdRequestForInformation, ":/toolbar/request-for-information.svg", "Tracer"},
    {kCmdAppExit, ":/toolbar/exit.svg", "Exit"},
    {kCmdInfo, ":/toolbar/info.svg", "Info"},
};

} // namespace

// The spans point into constant tables that last as long as the program, so a caller may keep
// them.
std::span<const MenuItemEntry> MainMenuItems() {
  return kMenuItems;
}
std::span<const AcceleratorEntry> MainAccelerators() {
  return kAccelerators;
}
std::span<const ToolbarButtonEntry> MainToolbarButtons() {
  return kToolbarButtons;
}

} // namespace app
