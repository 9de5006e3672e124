#pragma once

#include "formats/formats_export.h"
#include "formats/numberattribute.h"

#include <QList>
#include <QString>

// The theme definition (root "vy-theme", file themes/theme.xml of the working
// folder): the theme variables, their groups, kinds and bounds. Read at start-up
// to build the theme-variables grid; never written.
namespace formats::vytheme {

// <style name=".." id=".." type=".." min=".." max=".." default=".." options=".."/>
struct FORMATS_EXPORT TXMLStyleType
{
    QString name; // caption
    QString id;   // row name and key of the value in themes and the project
    QString type; // compared in upper case
    // Bounds apply only when present and may be decimal (a "DOUBLE" variable's
    // bound); read them with optionalDouble().
    NumberAttribute min;
    NumberAttribute max;
    // "default": kept as text, since a colour or font variable's default is no number.
    QString defaultValue;
    QString options; // comma list; when not empty it decides the editor
};

// <category name="..">: collection of "style".
struct FORMATS_EXPORT TXMLCategoryType
{
    QString name;
    QList<TXMLStyleType> styles;
};

// Root <vy-theme>: collection of "category".
struct FORMATS_EXPORT TXMLVythemeType
{
    QString name;
    QString version;
    QString author;
    QList<TXMLCategoryType> categories;
};

inline constexpr QLatin1String RootName{"vy-theme"};

// Fails with FormatError when the file is missing, malformed or has another root.
FORMATS_EXPORT TXMLVythemeType Loadvytheme(const QString& fileName);

} // namespace formats::vytheme
