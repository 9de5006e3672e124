/*
 * Reads language files into structures, singly or for a whole folder. The folder listing uses the
 * single loader as its test: a file that loads is a language file, and one that throws FormatError
 * is passed over.
 */
#include "formats/lang.h"

#include "formats/folderscan.h"
#include "formats/formaterror.h"
#include "formats/xmlreader.h"

#include <QDir>
#include <QFileInfo>

namespace formats::lang {

TXMLVylanguageType Loadvylanguage(const QString& fileName)
{
    const ElementReader root = ElementReader::root(openXmlFile(fileName), RootName, fileName);
    TXMLVylanguageType result;
    result.date = root.text(QStringLiteral("date"));
    result.version = root.text(QStringLiteral("version"));
    result.id = root.text(QStringLiteral("id"));
    result.name = root.text(QStringLiteral("name"));
    result.desc = root.text(QStringLiteral("desc"));
    result.author = root.text(QStringLiteral("author"));
    for (const ElementReader& element : root.children(QStringLiteral("phrase"))) {
        result.phrases.append(TXMLPhraseType{element.text(QStringLiteral("id")),
                                             element.text(QStringLiteral("value")),
                                             element.text(QStringLiteral("client"))});
    }
    return result;
}

QList<LanguageFile> listLanguages(const QString& workingFolder)
{
    QList<LanguageFile> result;
    // Without this an empty path would lead to a "languages" folder in the current directory.
    if (workingFolder.isEmpty())
        return result;
    // The paths share one folder, so their sorted order is also the order by file name.
    for (const QString& path : xmlFilesIn(QDir(workingFolder).filePath(QStringLiteral("languages")))) {
        // The try stands inside the loop so that one bad file costs only its own entry. Exceptions
        // of other types still end the listing.
        try {
            result.append(LanguageFile{path, QFileInfo(path).fileName(), Loadvylanguage(path)});
        } catch (const FormatError&) {
            // Not a language file: it has no place in the language lists.
        }
    }
    return result;
}

} // namespace formats::lang
