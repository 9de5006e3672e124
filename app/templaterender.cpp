/*
 * Turns snippet code into text by way of three files that share one new base name in the temporary
 * folder: the project as JSON, the prepared template and the renderer's output. RenderTemplate
 * writes the first two, runs npx in the working folder with the arguments from RenderArguments and
 * passes the third through TidyRenderedText. The engine gets its folders before it writes the
 * JSON, and both inputs must exist before the renderer starts. Each early exit gives an empty
 * string without a message; only output of the renderer itself is shown.
 */
#include "templaterender.h"

#include "guards.h"
#include "mainform.h"
#include "utilities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>

namespace tavrin {

QString PrepareTemplateCode(QString code, const QString& table)
{
    // The tag is changed before the table name goes in, so text that comes from the name is not
    // touched by it.
    code.replace(QLatin1String("<#="), QLatin1String("<#-"));
    if (!table.isEmpty())
        code.replace(QLatin1String("{TblName}"), table);
    return code;
}

QString TidyRenderedText(const QString& output)
{
    QString text = output;
    // CR LF and lone CR are brought to LF first; expanding at once would turn an existing CR LF
    // into CR CR LF.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    // In "a\r\n\r\nb" the \s+ takes the second CR and the match ends at its LF, which leaves
    // "a\nb". A single break before an indented line does not match and keeps its CR LF.
    static const QRegularExpression blankLines(QStringLiteral("\\r?\\n\\s+\\r?\\n"));
    static const QRegularExpression leadingBreaks(QStringLiteral("^[\\r\\n]*"));
    text.replace(blankLines, QStringLiteral("\n"));
    text.remove(leadingBreaks);
    return text;
}

QStringList RenderArguments(const QString& templateFile, const QString& dataFile, const QString& outputFile)
{
    // The template reaches the JSON data under the name given with -l, and -m makes "#" the tag
    // character in place of the usual "%".
    return {QStringLiteral("--no"),
            QStringLiteral("ejs"),
            templateFile,
            QStringLiteral("-l"),
            QStringLiteral("PROJ"),
            QStringLiteral("-m"),
            QStringLiteral("#"),
            QStringLiteral("-f"),
            dataFile,
            QStringLiteral("-o"),
            outputFile};
}

QString RenderTemplate(TMainForm& form, const QString& code, const QString& jsonKind)
{
    const bool json = jsonKind.compare(QLatin1String("Json"), Qt::CaseInsensitive) == 0;
    const bool projJson = jsonKind.compare(QLatin1String("ProjJson"), Qt::CaseInsensitive) == 0;
    if (!json && !projJson)
        return {};
    const qelvo20::client::EngineApp& fen = form.state().fen;
    if (fen.isNull())
        return {};

    // A new name in the temporary folder, kept (the three files stay beside it).
    const QString tempFolder = QDir::tempPath();
    QString base;
    {
        const QString prefix =
            form.state().projectName.isEmpty() ? QStringLiteral("tavrin") : form.state().projectName;
        QTemporaryFile name(QDir(tempFolder).filePath(prefix + QStringLiteral("XXXXXX")));
        name.setAutoRemove(false);
        if (!name.open())
            return {};
        base = name.fileName();
    }
    const QString dataFile = base + QStringLiteral(".json");
    const QString templateFile = base + QStringLiteral(".ejs");
    const QString outputFile = base + QStringLiteral(".html");

    const QString workingFolder = form.state().workingFolder;
    fen.SetV(QStringLiteral("AppFolder"), QDir::toNativeSeparators(workingFolder.endsWith(QLatin1Char('/'))
                                                                       ? workingFolder
                                                                       : workingFolder + QLatin1Char('/')));
    fen.SetV(QStringLiteral("TempPath"), QDir::toNativeSeparators(tempFolder + QLatin1Char('/')));
    if (json)
        fen.JsonToFile(dataFile);
    else
        fen.ProjJsonToFile(dataFile);

    const qelvo20::client::EngineTable table = form.GetCurrentTable();
    {
        QSaveFile file(templateFile);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file.write(PrepareTemplateCode(code, table ? table.TblName() : QString()).toUtf8());
        // The result of write() needs no test of its own: QSaveFile remembers a failed write and
        // commit() then returns false.
        if (!file.commit())
            return {};
    }
    if (!QFileInfo::exists(dataFile) || !QFileInfo::exists(templateFile))
        return {};

    CommandOutput run;
    {
        const OverrideCursorScope wait;
        // With any earlier file of that name gone, a non-empty output afterwards can only come
        // from this run.
        QFile::remove(outputFile);
        run = form.runCommand(QStringLiteral("npx"), RenderArguments(templateFile, dataFile, outputFile),
                              workingFolder, std::chrono::minutes(2));
    }
    QFile output(outputFile);
    if (run.started && output.size() > 0 && output.open(QIODevice::ReadOnly))
        return TidyRenderedText(QString::fromUtf8(output.readAll()));
    // The renderer's own messages tell what went wrong (one run captured them already).
    if (!run.output.trimmed().isEmpty())
        form.prompter().error(QStringLiteral("Failed to render template file.\r\n") + run.output);
    return {};
}

} // namespace tavrin
