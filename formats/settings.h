#pragma once

#include "formats/formats_export.h"
#include "formats/numberattribute.h"

#include <QDomDocument>
#include <QList>
#include <QString>

#include <optional>

// The setting definition (root "vy-setting"): named settings in sections that
// the settings-grid dialog turns into rows. It comes from a template file
// (src/settings.xml, src/field.xml, src/convert.xml) or as text built into the
// program. Read only.
namespace formats::settings {

// <setting name=".." id=".." options=".." min=".." max=".." type=".." value=".."/>
struct FORMATS_EXPORT TXMLSettingType
{
    QString name; // caption of the row
    QString id;   // row name, registry value name or engine variable name
    QString options;
    NumberAttribute min; // decimal, used only when present
    NumberAttribute max;
    QString type;  // compared in upper case; absent means text
    QString value; // default value
    // Read by name, outside the typed binding; nullopt when absent.
    std::optional<QString> hidden;
    std::optional<QString> readonly;

    // Present and neither "0" nor "False" (letter case ignored); an empty value hides.
    bool isHidden() const;
    // The same rule for "readonly".
    bool isReadOnly() const;
};

// <section name="..">: collection of "setting"; the name may be empty.
struct FORMATS_EXPORT TXMLSectionType
{
    QString name;
    QList<TXMLSettingType> settings;
};

// Root <vy-setting>: collection of "section".
struct FORMATS_EXPORT TXMLVysettingType
{
    QString name;
    QString version;
    QString author;
    QList<TXMLSectionType> sections;
};

inline constexpr QLatin1String RootName{"vy-setting"};

// Fails with FormatError when the file is missing, malformed or has another root.
FORMATS_EXPORT TXMLVysettingType Loadvysetting(const QString& fileName);

// Binds a document already in memory without changing it. A document without
// any element reads as an empty definition; another root fails with WrongRoot.
FORMATS_EXPORT TXMLVysettingType Getvysetting(const QDomDocument& document, const QString& sourceName = {});

// The same for a definition given as text ("<?xml ..."); fails with Malformed
// (line and column) when the text is not well-formed.
FORMATS_EXPORT TXMLVysettingType Getvysetting(const QString& xmlText);

} // namespace formats::settings
