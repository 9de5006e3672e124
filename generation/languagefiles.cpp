/*
 * Lists the XML language files of a folder and reads each one's id from its document element. Both
 * public functions sort the names without regard to case, so their results line up for the same
 * folder. LanguageIds only reads, while GetLanguageFiles also asks the engine's project which
 * files are in use and may write to it.
 */
#include "languagefiles.h"

#include "platform/delimitedtext.h"

#include "mainform.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

namespace tavrin {

namespace {

// The id attribute of the document element; empty when the file cannot be read.
QString documentId(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader xml(&file);
    // The loop stops at the first start element, so the rest of the file is not parsed. Malformed
    // text before that element also ends it, and the id is then empty.
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement)
            return xml.attributes().value(QLatin1String("id")).toString();
    return {};
}

} // namespace

QStringList LanguageIds(const QString& folder)
{
    QStringList names = QDir(folder).entryList({QStringLiteral("*.xml")}, QDir::Files);
    names.sort(Qt::CaseInsensitive);
    // An unreadable file still adds an empty id, which keeps positions equal to those of the
    // sorted names.
    QStringList ids;
    for (const QString& name : std::as_const(names))
        ids.append(documentId(QDir(folder).filePath(name)));
    return ids;
}

QList<TLangProp> GetLanguageFiles(TMainForm& form)
{
    const QString folder = form.state().workingFolder + QStringLiteral("languages/");
    QStringList names = QDir(folder).entryList({QStringLiteral("*.xml")}, QDir::Files);
    names.sort(Qt::CaseInsensitive);
    if (names.isEmpty()) {
        form.prompter().error(QStringLiteral("Language files not found in ") +
                              QDir::toNativeSeparators(folder) + QLatin1Char('.'));
        return {};
    }
    QStringList selected;
    const qelvo20::client::EngineApp& fen = form.state().fen;
    if (fen) {
        const qelvo20::client::EngineProject project = fen.Project();
        // This runs before the selection is read below, so the values just written are the ones
        // read back. The default is rewritten only if it differs in more than case.
        if (names.size() == 1) {
            project.setLanguageFiles(names.first());
            if (project.DefaultLanguageFile().compare(names.first(), Qt::CaseInsensitive) != 0)
                project.setDefaultLanguageFile(names.first());
        }
        if (project.MultiLanguage()) {
            for (const QString& name : platform::splitDelimited(project.LanguageFiles()))
                if (!name.isEmpty())
                    selected.append(name);
        } else {
            selected.append(project.DefaultLanguageFile());
        }
    }
    QList<TLangProp> result;
    for (const QString& name : std::as_const(names)) {
        TLangProp language;
        language.XmlFile = name;
        language.Id = documentId(folder + name);
        // Project names without a matching file are dropped, because entries come from the folder.
        // Without an engine nothing is selected.
        language.Selected = selected.contains(name, Qt::CaseInsensitive);
        result.append(language);
    }
    return result;
}

} // namespace tavrin
