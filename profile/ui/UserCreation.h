#pragma once
// Adding a user ID, shared by sign-in and System Settings: the directories, then the
// Communications Settings dialog for the new user.
#include "platform/ui/OutOfMemory.h"

#include <QString>

class QWidget;

namespace profile {
class SessionLock;
}

namespace profile::ui {

inline constexpr const char *kUnknownUserIdText =
    "User ID Does Not Exist \nWould You Like To Add it ?";
inline constexpr const char *kUnknownUserIdCaption = "Unknown Userid";
inline constexpr const char *kCannotCreateText = "Error Cannot Create Userid Directory";
inline constexpr const char *kBadUserIdText =
    " A USERID must begin with the letter 'N' and contain at least 7 characters.";
inline constexpr const char *kShipperTooShortText = "Shipper Number Must Be At Least 6 Characters";
inline constexpr const char *kShipperTooLongText = "Shipper Number Must Be Less Then 10 Characters";
using platform::ui::kOutOfMemoryText;
inline constexpr const char *kInUseCaption = "MESSAGE";

// The user ID rule of every dialog: at least 7 characters, first N, and (so that it names
// one directory inside DAT) letters and digits only, at most 14.
bool IsAcceptableUserId(const QString &id);

// Creates DAT, DAT\<CurrentUserId> and its TMP, then runs Communications Settings modally
// for the new user. False (after "Error Cannot Create Userid Directory") when a directory
// could not be made.
bool CreateCurrentUser(QWidget *parent);

// When DAT\<CurrentUserId> is missing, asks whether to add it and creates it. False when
// the user declines, or the ID could not be created.
bool SwitchUser(QWidget *parent);

// Takes id's lock into lock. False, after telling the user, when another copy is signed in
// with id; true when the lock is held, and also where locks cannot be had at all.
bool TakeUserLock(SessionLock &lock, const QString &id, QWidget *parent);

// Shipper number length after cleaning: the message to show, or null when 6 to 10.
const char *ShipperLengthProblem(const QString &cleaned);

} // namespace profile::ui
