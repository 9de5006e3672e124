/*
 * Reads code snippets from XML and selects those of one kind from a folder. The kind is known only
 * after loading, so listSnippets parses each candidate completely, even one it then drops.
 */
#include "formats/vycode.h"

#include "formats/folderscan.h"
#include "formats/formaterror.h"
#include "formats/xmlreader.h"

#include <QDir>
#include <QFileInfo>

namespace formats::vycode {

TXMLVycodeType Loadvycode(const QString& fileName)
{
    const ElementReader root = ElementReader::root(openXmlFile(fileName), RootName, fileName);
    TXMLVycodeType result;
    result.name = root.text(QStringLiteral("name"));
    result.version = root.text(QStringLiteral("version"));
    result.type = root.text(QStringLiteral("type"));
    result.forKind = root.text(QStringLiteral("for"));
    result.author = root.text(QStringLiteral("author"));
    // A missing element gives "", but one that holds child elements makes childText throw, which
    // fails the whole load and drops the file from listSnippets.
    result.description = root.childText(QStringLiteral("description"));
    result.code = root.childText(QStringLiteral("code"));
    result.script = root.childText(QStringLiteral("script"));
    return result;
}

QString snippetKindName(int kind)
{
    switch (kind) {
    case 0:
        return QStringLiteral("Server");
    case 1:
        return QStringLiteral("Client");
    case 2:
        return QStringLiteral("Template");
    default:
        return {};
    }
}

QList<SnippetFile> listSnippets(const QString& workingFolder, const QString& kind)
{
    QList<SnippetFile> result;
    // An empty path would make QDir search below the current directory.
    if (workingFolder.isEmpty())
        return result;
    for (const QString& path : xmlFilesIn(QDir(workingFolder).filePath(QStringLiteral("code")))) {
        try {
            TXMLVycodeType snippet = Loadvycode(path);
            // An empty kind, as snippetKindName gives for 3, selects the snippets whose "for" is
            // absent or empty.
            if (snippet.forKind.compare(kind, Qt::CaseInsensitive) == 0)
                result.append(SnippetFile{path, QFileInfo(path).fileName(), snippet});
        } catch (const FormatError&) {
            // A broken or foreign file must not hide the other snippets.
        }
    }
    return result;
}

} // namespace formats::vycode
