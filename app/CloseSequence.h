#pragma once
// What closing the main window does to the current user's files (after the link's exit
// hang-up): release the ID and empty its scratch directory.

#include <QString>

namespace app {

// Unless sign-in was cancelled: stores InUse 0 in the current user's record, then deletes
// every file in the scratch directory of the ID named by the record's UserId field. A failed
// write, a missing TMP directory or an empty UserId are not reported. A record that could not
// be read, or is damaged, is left as it is (the store has said so once).
void ReleaseUserAtClose();

// Deletes the plain files in "DAT\<id>\TMP"; sub-directories stay. An ID that is not a
// single safe path component deletes nothing. Returns how many files were deleted.
int DeleteScratchFiles(const QString &userId);

} // namespace app
