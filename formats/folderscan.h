#pragma once

#include "formats/formats_export.h"

#include <QString>
#include <QStringList>

// File listings of the document folders. Names match "*.xml" with the letter
// case of the extension ignored, as the template's files come from a system that
// ignores it. Results are sorted so that every run lists them alike; links to
// folders are not followed, so a linked package cannot make a search endless.
namespace formats {

// Full paths of the *.xml files directly in folder (none when it is missing).
FORMATS_EXPORT QStringList xmlFilesIn(const QString& folder);

// Full paths of the *.xml files in folder and all its sub-folders.
FORMATS_EXPORT QStringList xmlFilesBelow(const QString& folder);

// Full paths of the files named fileName (letter case ignored) in folder and all
// its sub-folders.
FORMATS_EXPORT QStringList filesNamedBelow(const QString& folder, const QString& fileName);

} // namespace formats
