/*
 * Reads the definition of the theme variables into categories with their styles, both in document
 * order. Only direct children are taken, so a "style" placed straight under the root is passed
 * over.
 */
#include "formats/vytheme.h"

#include "formats/xmlreader.h"

namespace formats::vytheme {

TXMLVythemeType Loadvytheme(const QString& fileName)
{
    const ElementReader root = ElementReader::root(openXmlFile(fileName), RootName, fileName);
    TXMLVythemeType result;
    result.name = root.text(QStringLiteral("name"));
    result.version = root.text(QStringLiteral("version"));
    result.author = root.text(QStringLiteral("author"));
    for (const ElementReader& categoryElement : root.children(QStringLiteral("category"))) {
        TXMLCategoryType category;
        category.name = categoryElement.text(QStringLiteral("name"));
        for (const ElementReader& element : categoryElement.children(QStringLiteral("style"))) {
            TXMLStyleType style;
            style.name = element.text(QStringLiteral("name"));
            style.id = element.text(QStringLiteral("id"));
            style.type = element.text(QStringLiteral("type"));
            style.min = element.number(QStringLiteral("min"));
            style.max = element.number(QStringLiteral("max"));
            // Read with text(), so an absent default and an empty one both become "" and cannot be
            // told apart later.
            style.defaultValue = element.text(QStringLiteral("default"));
            style.options = element.text(QStringLiteral("options"));
            category.styles.append(style);
        }
        // Added even when it has no styles, so code that uses the categories must cope with an
        // empty list.
        result.categories.append(category);
    }
    return result;
}

} // namespace formats::vytheme
