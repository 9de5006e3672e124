#pragma once

#include "formats/formats_export.h"

#include <QByteArray>
#include <QList>
#include <QString>

// A theme (root "theme"): values of the theme variables, one "style" per
// variable keyed by its identifier. The one document the program also writes
// (theme export).
namespace formats::theme {

// <style id=".." value=".."/>
struct FORMATS_EXPORT TXMLStyleType
{
    QString id;
    QString value;

    friend bool operator==(const TXMLStyleType&, const TXMLStyleType&) = default;
};

// Root <theme>: collection of "style", in document order.
struct FORMATS_EXPORT TXMLThemeType
{
    QString name; // shown in the theme list
    QString version;
    QString author;
    QList<TXMLStyleType> styles;
};

inline constexpr QLatin1String RootName{"theme"};

// Fails with FormatError when the file is missing, malformed or has another root.
FORMATS_EXPORT TXMLThemeType Loadtheme(const QString& fileName);

// A new, empty theme; written with the declaration version "1.0" and no encoding.
FORMATS_EXPORT TXMLThemeType Newtheme();

// The document's text, indented, one element per line, UTF-8. Fails with
// Unwritable when a value holds a character that XML cannot carry, since such a
// file could not be read back.
FORMATS_EXPORT QByteArray themeToXml(const TXMLThemeType& theme);

// Writes themeToXml() to fileName, replacing the file only once the whole text is
// written (a failed save leaves the old file as it was). Fails with Unwritable.
FORMATS_EXPORT void saveTheme(const TXMLThemeType& theme, const QString& fileName);

// "Bootstrap" and "AdminLTE", after trimming and ignoring letter case: the base
// themes, which supply the values under every theme and are never listed.
FORMATS_EXPORT bool isBaseThemeName(const QString& name);

struct FORMATS_EXPORT ThemeFile
{
    QString name;    // the "name" attribute as written (untrimmed)
    QString xmlFile; // full path
};

// The themes among the *.xml files directly in the working folder's "themes"
// folder, base themes left out. Files that cannot be read, are not well-formed
// or have another root (the theme definition among them) are left out without
// a message.
FORMATS_EXPORT QList<ThemeFile> listThemes(const QString& workingFolder);

} // namespace formats::theme
