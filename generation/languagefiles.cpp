#include "languagefiles.h"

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
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement)
            return xml.attributes().value(QLatin1String("id")).toString();
    return {};
}

} // namespace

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
        if (names.size() == 1) {
            project.setLanguageFiles(names.first());
            if (project.DefaultLanguageFile().compare(names.first(), Qt::CaseInsensitive) != 0)
                project.setDefaultLanguageFile(names.first());
        }
        if (project.MultiLanguage()) {
            // Comma text: names holding a comma or blank come in double quotes.
            QString item;
            bool quoted = false;
            const QString text = project.LanguageFiles();
            for (qsizetype i = 0; i <= text.size(); ++i) {
                const QChar c = i < text.size() ? text[i] : QChar(u',');
                if (c == u'"') {
                    if (quoted && i + 1 < text.size() && text[i + 1] == u'"') {
                        item += c;
                        ++i;
                    } else {
                        quoted = !quoted;
                    }
                } else if (c == u',' && !quoted) {
                    if (!item.trimmed().isEmpty())
                        selected.append(item.trimmed());
                    item.clear();
                } else {
                    item += c;
                }
            }
        } else {
            selected.append(project.DefaultLanguageFile());
        }
    }
    QList<TLangProp> result;
    for (const QString& name : std::as_const(names)) {
        TLangProp language;
        language.XmlFile = name;
        language.Id = documentId(folder + name);
        language.Selected = selected.contains(name, Qt::CaseInsensitive);
        result.append(language);
    }
    return result;
}

} // namespace tavrin
