/*
 * Builds the message table that goes with the link's result codes and hands out one shared,
 * constant copy of it. The source rows hold only a flag and a pointer to a literal; BuildTable
 * turns them into fixed-width entries, and DefaultLinkErrorText does this on its first call and
 * returns the same object afterwards. The position of a row is its code, so rows may not be moved,
 * dropped or inserted without changing the constants in LinkCode.
 */
#include "link/LinkCodes.h"

#include <cstring>

namespace {

struct EntrySource {
  int keepLink;
  const char *text;
};

// The texts as the kit and the host link word them, trailing spaces included.
constexpr EntrySource kEntries[LinkCode::Count] = {
    {1, "Operation successful            "},             // 0
    {0, ""},                                             // 1
    {0, "Port number out of range         "},            // 2
    {0, "Port is not open                 "},            // 3
    {0, "Invalid Level Zero parameter     "},            // 4
    {0, "Cannot Create DCB                "},            // 5
    {0, "Selected Port Not Installed In Windows"},       // 6
    {0, "Output queue filled              "},            // 7
    {0, "Cannot Set Port Parameters       "},            // 8
    {1, "Port already opened              "},            // 9
    {1, "Input queue is empty             "},            // 10
    {0, ""},                                             // 11
    {0, "Timeout waiting for event        "},            // 12
    {0, "Wait for event cancelled by user "},            // 13
    {0, "No default port address available"},            // 14
    {0, "No default IRQ line available    "},            // 15
    {0, "Bad buffer size or buffer address"},            // 16
    {0, "Unknown baud rate divisor        "},            // 17
    {0, "Invalid options parameter        "},            // 18
    {0, "Internal Error - Memory Corrupt"},              // 19
    {0, "Corrupt or Missing Profile File"},              // 20
    {0, "Transmission Error Sending Request"},           // 21
    {0, "The Modem is Not Responding"},                  // 22
    {0, "The Modem is Not Responding Properly"},         // 23
    {0, "Internal Error - Bad State Value"},             // 24
    {0, "No Dial Tone"},                                 // 25
    {0, "Error Reading Uart"},                           // 26
    {0, "Unknown Response From The Modem"},              // 27
    {0, "No Response From The Modem"},                   // 28
    {0, "The Selected Port Is in Use"},                  // 29
    {0, "Operation canceled at the user's request"},     // 30
    {0, ""},                                             // 31: set at run time
    {0, "Unable to Connect to QRB - Try Later"},         // 32
    {0, "Timeout Waiting For Response"},                 // 33
    {0, "Data Transmission Failed - Please Try Again"},  // 34
    {0, "Receiving Response Failed - Please Try Again"}, // 35
    {0, "Data Transfer Failed -- Please Try Again"},     // 36
    {0, "File Transfer Failed -- Please Try Again"},     // 37
    {0, "No RFI information is available"},              // 38
    {0, "Receive Data Error - Bad Sequence"},            // 39
    {0, "Line Has Disconnected - Please Try Again"},     // 40
    {0, "Receive Response Failed - Please Try Again"},   // 41
};

// Relies on a row for each code: the array size comes from LinkCode::Count, and a row left off the
// end would still compile, with a null text that strncpy must not be given.
LinkErrorTable BuildTable() {
  LinkErrorTable table{};
  for (int i = 0; i < LinkCode::Count; ++i) {
    table[i].keepLink = kEntries[i].keepLink;
    // Copies at most 80 of the 81 bytes. strncpy adds no terminator when it cuts a text, so the
    // last byte depends on the table being zeroed above.
    std::strncpy(table[i].text, kEntries[i].text, sizeof table[i].text - 1);
  }
  return table;
}

} // namespace

// The table is const and shared, so a link object that sets its own text for code 31 needs a copy.
const LinkErrorTable &DefaultLinkErrorText() {
  static const LinkErrorTable table = BuildTable();
  return table;
}
