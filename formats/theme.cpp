/*
 * Converts a theme between XML and a plain value, and picks the usable themes out of a folder.
 * Reading goes through an ElementReader, while writing checks the strings and then streams the
 * elements by hand, so Loadtheme and themeToXml must agree on element and attribute names for a
 * saved theme to load again. listThemes loads each candidate completely and takes a FormatError to
 * mean that the file is no theme.
 */
#include "formats/theme.h"

#include "formats/folderscan.h"
#include "formats/formaterror.h"
#include "formats/xmlreader.h"

#include <QDir>
#include <QSaveFile>
#include <QXmlStreamWriter>

namespace formats::theme {

namespace {

// XML 1.0 cannot carry most control characters, not even as references.
bool isXmlCharacter(char32_t c)
{
    // The gaps between the ranges leave out the surrogates D800 to DFFF and the values FFFE and
    // FFFF. For example, 0xB is neither one of the three listed controls nor at least 0x20, so it
    // is refused.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

void requireXmlText(const QString& text, const QString& what)
{
    // Goes by code points, since a character above U+FFFF takes two UTF-16 units and each of them
    // alone would fall in the surrogate gap.
    for (const char32_t c : text.toUcs4()) {
        if (!isXmlCharacter(c)) {
            throw FormatError(
                FormatError::Kind::Unwritable,
                QStringLiteral("%1 holds the character U+%2, which an XML document cannot hold.")
                    .arg(what)
                    .arg(static_cast<uint>(c), 4, 16, QLatin1Char('0')));
        }
    }
}

} // namespace

TXMLThemeType Loadtheme(const QString& fileName)
{
    const ElementReader root = ElementReader::root(openXmlFile(fileName), RootName, fileName);
    TXMLThemeType result;
    result.name = root.text(QStringLiteral("name"));
    result.version = root.text(QStringLiteral("version"));
    result.author = root.text(QStringLiteral("author"));
    // Styles with the same id are all kept, and a missing id or value reads as "".
    for (const ElementReader& element : root.children(QStringLiteral("style")))
        result.styles.append(
            TXMLStyleType{element.text(QStringLiteral("id")), element.text(QStringLiteral("value"))});
    return result;
}

TXMLThemeType Newtheme()
{
    return {};
}

QByteArray themeToXml(const TXMLThemeType& theme)
{
    requireXmlText(theme.name, QStringLiteral("The theme's name"));
    requireXmlText(theme.version, QStringLiteral("The theme's version"));
    requireXmlText(theme.author, QStringLiteral("The theme's author"));
    for (const TXMLStyleType& style : theme.styles) {
        // The id is checked before the value because the message about the value quotes it.
        requireXmlText(style.id, QStringLiteral("A style's id"));
        requireXmlText(style.value, QStringLiteral("The value of \"%1\"").arg(style.id));
    }

    QString body;
    QXmlStreamWriter writer(&body);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(2);
    writer.writeStartElement(RootName);
    writer.writeAttribute(QStringLiteral("name"), theme.name);
    writer.writeAttribute(QStringLiteral("version"), theme.version);
    writer.writeAttribute(QStringLiteral("author"), theme.author);
    for (const TXMLStyleType& style : theme.styles) {
        // The empty element stays open for attributes until the next write, so its attributes must
        // follow directly.
        writer.writeEmptyElement(QStringLiteral("style"));
        writer.writeAttribute(QStringLiteral("id"), style.id);
        writer.writeAttribute(QStringLiteral("value"), style.value);
    }
    writer.writeEndElement();
    // The declaration names no encoding; the bytes are UTF-8, XML's default.
    return QByteArrayLiteral("<?xml version=\"1.0\"?>\n") + body.trimmed().toUtf8() + '\n';
}

void saveTheme(const TXMLThemeType& theme, const QString& fileName)
{
    // Built before the file is opened, so a forbidden character fails without touching the disk.
    const QByteArray bytes = themeToXml(theme);
    QSaveFile file(fileName);
    // QSaveFile writes to a temporary file that commit() moves into place. The tests
    // short-circuit, so a short write never reaches commit().
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw FormatError(FormatError::Kind::Unwritable,
                          QStringLiteral("Cannot write \"%1\": %2").arg(fileName, file.errorString()),
                          fileName);
    }
}

bool isBaseThemeName(const QString& name)
{
    const QString trimmed = name.trimmed();
    return trimmed.compare(QLatin1String("Bootstrap"), Qt::CaseInsensitive) == 0 ||
           trimmed.compare(QLatin1String("AdminLTE"), Qt::CaseInsensitive) == 0;
}

QList<ThemeFile> listThemes(const QString& workingFolder)
{
    QList<ThemeFile> result;
    // QDir takes an empty path as the current directory, whose "themes" folder would otherwise be
    // searched.
    if (workingFolder.isEmpty())
        return result;
    for (const QString& path : xmlFilesIn(QDir(workingFolder).filePath(QStringLiteral("themes")))) {
        try {
            const TXMLThemeType theme = Loadtheme(path);
            // A theme without a "name" attribute passes this test and is listed under an empty
            // name.
            if (!isBaseThemeName(theme.name))
                result.append(ThemeFile{theme.name, path});
        } catch (const FormatError&) {
            // The folder also holds the theme definition and may hold anything else.
        }
    }
    return result;
}

} // namespace formats::theme
