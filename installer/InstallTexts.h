#pragma once
// The installer's own texts, shown exactly as written.

namespace installer {

inline constexpr const char *kAppTitle = "INSTALL Windows Application";
inline constexpr const char *kSecondCopyText =
    "You may not run two copies of Velantra install for windows";
inline constexpr const char *kCaption = "VELANTRA";

// The main dialog's checks, in the order OK makes them.
inline constexpr const char *kUserIdShortText = " The User ID Must Be  At Least 7 Characters";
inline constexpr const char *kShipperShortText = "A Shipper Number Must Be  At Least 6 Characters";
inline constexpr const char *kDriveRequiredText = "The Destination Drive Is Required";
inline constexpr const char *kDisketteText = "VELANTRA CANNOT BE INSTALLED ON A DISKETTE";
inline constexpr const char *kDirectoryRequiredText = "The Destination Directory Is Required";
inline constexpr const char *kPrefixTooLongText =
    "The Dialing Prefix And Phone Number Can Not Exceed 24 Characters";
inline constexpr const char *kNoDriveText = "Destination Drive Does Not Exist";
// Filled with a double quote, the drive letter, a double quote and the free byte count.
inline constexpr const char *kNoSpaceText =
    "1Mb of Disk Space is Required To Install Velantra\r\nCURRENT SPACE ON DRIVE %1%2%3 is %4";
inline constexpr const char *kNoSpaceCaption = "INSTALL ABORTED";
inline constexpr const char *kCannotCreateText = "Can Not Create Directory";
inline constexpr const char *kFailedText = "Install Failed";
inline constexpr const char *kCompletedText =
    "The Velantra Installation Has Completed Successfully";

// The shipper information dialog's warning.
inline constexpr const char *kShipperWarningText =
    "Not All Shipper Information Has Been Entered,\r\n  -Select OK to Complete The Installation "
    "Without the\r\n Shipper Information,\r\n  -Select CANCEL to Return to the Shipper "
    "Information\r\n Screen.";
inline constexpr const char *kShipperWarningCaption = "WARNING";

// The program group and its item.
inline constexpr const char *kGroupName = "QRB - Velantra";
inline constexpr const char *kItemTitle = "Velantra";

} // namespace installer
