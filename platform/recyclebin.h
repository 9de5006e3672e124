#pragma once
// The recycle bin: the freedesktop trash. Files on the home volume go to
// $XDG_DATA_HOME/Trash; files on another volume to that volume's
// ".Trash/<uid>" or ".Trash-<uid>" folder. Each entry gets an info file with
// its original path and deletion date, so file managers can restore it.

#include "platform_export.h"

#include <QString>

namespace platform {

// Moves the file, folder or symbolic link at path into the trash. On failure
// it returns false with the reason in errorText and leaves the item where it
// was: it never deletes instead. trashedPath receives the item's new place.
PLATFORM_EXPORT bool moveToRecycleBin(const QString& path, QString* errorText = nullptr,
                                      QString* trashedPath = nullptr);

// The home trash folder ($XDG_DATA_HOME/Trash); not created by this call.
PLATFORM_EXPORT QString homeTrashPath();

} // namespace platform
