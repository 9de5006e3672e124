#pragma once
// The user's shell folders, as the XDG base and user directories name them:
// documents (XDG_DOCUMENTS_DIR of user-dirs.dirs, else ~/Documents), roaming
// application data ($XDG_DATA_HOME, else ~/.local/share) and downloads
// (XDG_DOWNLOAD_DIR, else ~/Downloads).

#include "platform_export.h"

#include <QString>

namespace platform {

enum class ShellFolder
{
    Documents,
    RoamingAppData,
    Downloads
};

// The folder's absolute path, created when missing; an empty path (and the
// reason in errorText) when it cannot be created.
PLATFORM_EXPORT QString shellFolderPath(ShellFolder folder, QString* errorText = nullptr);

} // namespace platform
