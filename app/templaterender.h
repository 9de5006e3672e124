#pragma once
// Renders snippet code written in the template language (tags "<#" ... "#>")
// against the project: the engine writes the project as JSON, the renderer of
// the working folder's tools turns the code into text.

#include <QString>
#include <QStringList>

namespace tavrin {

class TMainForm;

// Every "<#=" becomes "<#-" (values are written unescaped); "{TblName}" becomes
// the table's name when there is a current table (table empty: left as it is).
QString PrepareTemplateCode(QString code, const QString& table);
// The renderer's output with CR LF line breaks, each run of blank lines made
// one line feed and the line breaks at the start removed.
QString TidyRenderedText(const QString& output);
// The arguments of npx: the renderer is never fetched, only the one installed is run.
QStringList RenderArguments(const QString& templateFile, const QString& dataFile, const QString& outputFile);

// The rendered text; empty for a JSON kind other than "Json" and "ProjJson"
// (letter case ignored) and on failure, which is shown with the renderer's
// messages when it gave any.
QString RenderTemplate(TMainForm& form, const QString& code, const QString& jsonKind);

} // namespace tavrin
