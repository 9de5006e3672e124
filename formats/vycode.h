#pragma once

#include "formats/formats_export.h"

#include <QList>
#include <QString>

// A code snippet (root "vy-code"), one per file in the working folder's "code"
// folder, offered by the code repository. Read only.
namespace formats::vycode {

struct FORMATS_EXPORT TXMLVycodeType
{
    QString name;
    QString version;
    QString type;
    QString forKind; // attribute "for": the kind of code ("Server", "Client", "Template")
    QString author;
    QString description; // untrimmed; shown trimmed
    QString code;
    QString script;
};

inline constexpr QLatin1String RootName{"vy-code"};

// Fails with FormatError when the file is missing, malformed or has another root.
FORMATS_EXPORT TXMLVycodeType Loadvycode(const QString& fileName);

// The kind name of the repository's kinds 0, 1 and 2: "Server", "Client",
// "Template"; "" for any other number.
FORMATS_EXPORT QString snippetKindName(int kind);

struct FORMATS_EXPORT SnippetFile
{
    QString xmlFile;  // full path
    QString fileName; // without folder
    TXMLVycodeType snippet;
};

// The snippets of the *.xml files directly in the working folder's "code" folder
// whose "for" equals kind, letter case ignored. Files that cannot be read, are
// not well-formed or have another root are left out without a message.
FORMATS_EXPORT QList<SnippetFile> listSnippets(const QString& workingFolder, const QString& kind);

} // namespace formats::vycode
