#pragma once

#include "formats/formats_export.h"

#include <QList>
#include <QString>

// A language file (root "vy-language"), one per language in the working folder's
// "languages" folder. The program reads the identity through it; never written.
namespace formats::lang {

// <phrase id=".." value=".." client=".."/>
struct FORMATS_EXPORT TXMLPhraseType
{
    QString id;
    QString value;
    QString client;
};

// Root <vy-language>: collection of "phrase".
struct FORMATS_EXPORT TXMLVylanguageType
{
    QString date;
    QString version;
    QString id;   // language identifier handed to the engine
    QString name; // shown in the lists
    QString desc;
    QString author;
    QList<TXMLPhraseType> phrases;
};

inline constexpr QLatin1String RootName{"vy-language"};

// Fails with FormatError when the file is missing, malformed or has another root.
FORMATS_EXPORT TXMLVylanguageType Loadvylanguage(const QString& fileName);

struct FORMATS_EXPORT LanguageFile
{
    QString xmlFile;  // full path
    QString fileName; // without folder: the name the project keeps
    TXMLVylanguageType language;
};

// The language files among the *.xml files directly in the working folder's
// "languages" folder, sorted by file name (letter case ignored). Files that
// cannot be read, are not well-formed or have another root are left out without
// a message.
FORMATS_EXPORT QList<LanguageFile> listLanguages(const QString& workingFolder);

} // namespace formats::lang
