/*
 * Reads a settings document, given as file, parsed document or text, into sections and their
 * settings. The entry points all end in one reader, so the same structure results whatever the
 * source. Flags stay as text and are interpreted when asked for.
 */
#include "formats/settings.h"

#include "formats/xmlreader.h"

namespace formats::settings {

namespace {

// A missing value, "0" and "False" in any letter case mean not set. Everything else means set,
// even an empty text, "no" or "00".
bool flagSet(const std::optional<QString>& value)
{
    return value && *value != QLatin1String("0") &&
           value->compare(QLatin1String("False"), Qt::CaseInsensitive) != 0;
}

TXMLVysettingType read(const ElementReader& root)
{
    TXMLVysettingType result;
    result.name = root.text(QStringLiteral("name"));
    result.version = root.text(QStringLiteral("version"));
    result.author = root.text(QStringLiteral("author"));
    for (const ElementReader& sectionElement : root.children(QStringLiteral("section"))) {
        TXMLSectionType section;
        section.name = sectionElement.text(QStringLiteral("name"));
        for (const ElementReader& element : sectionElement.children(QStringLiteral("setting"))) {
            TXMLSettingType setting;
            setting.name = element.text(QStringLiteral("name"));
            setting.id = element.text(QStringLiteral("id"));
            setting.options = element.text(QStringLiteral("options"));
            setting.min = element.number(QStringLiteral("min"));
            setting.max = element.number(QStringLiteral("max"));
            setting.type = element.text(QStringLiteral("type"));
            setting.value = element.text(QStringLiteral("value"));
            // Kept optional because flagSet treats a missing attribute and an empty one
            // differently.
            setting.hidden = element.optionalText(QStringLiteral("hidden"));
            setting.readonly = element.optionalText(QStringLiteral("readonly"));
            section.settings.append(setting);
        }
        // Appended only once its settings are in, since the list stores a copy.
        result.sections.append(section);
    }
    return result;
}

} // namespace

bool TXMLSettingType::isHidden() const
{
    return flagSet(hidden);
}

bool TXMLSettingType::isReadOnly() const
{
    return flagSet(readonly);
}

TXMLVysettingType Loadvysetting(const QString& fileName)
{
    return read(ElementReader::root(openXmlFile(fileName), RootName, fileName));
}

// A document without a root element gives empty settings, whereas one whose root has another name
// fails in ElementReader::root.
TXMLVysettingType Getvysetting(const QDomDocument& document, const QString& sourceName)
{
    // An empty document binds to an empty root; it is not added to the caller's document.
    if (document.documentElement().isNull())
        return {};
    return read(ElementReader::root(document, RootName, sourceName));
}

TXMLVysettingType Getvysetting(const QString& xmlText)
{
    // Once the text is parsed, the document overload's rule for a missing root applies here too.
    // No source name is passed, so errors cannot name a file.
    return Getvysetting(parseXmlText(xmlText));
}

} // namespace formats::settings
