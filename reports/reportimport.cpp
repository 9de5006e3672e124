/*
 * Offers the options for importing a report project and stores the confirmed ones as project
 * variables. The project file's version decides whether two options are cut from the definition
 * text before the dialog loads it. After OK those two get neutral values for other versions, and
 * then the dialog's rows are stored.
 */
#include "reportimport.h"

#include "app/frmsetting.h"
#include "app/mainform.h"
#include "app/prompter.h"
#include "app/utilities.h"
#include "formats/formaterror.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace tavrin {

QString reportProjectMajorVersion(const QString& projectText)
{
    // A whole attribute name, so that an attribute ending in "Version" is not taken for it.
    static const QRegularExpression version(QStringLiteral(R"re((?<![\w.:-])Version="(\d[\d.]*)")re"));
    // The search minds upper and lower case, so the lower-case version of an XML declaration at
    // the top of the file is not taken for the project's.
    const QRegularExpressionMatch match = version.match(projectText);
    return match.hasMatch() ? match.captured(1).section(u'.', 0, 0) : QString();
}

QString withoutVersion12Options(const QString& definition)
{
    // Matches elements closed in their own tag ("/>"); a setting with child elements would stay in
    // the text.
    static const QRegularExpression options(
        QStringLiteral(R"re(<setting[^>]+id="(UpdateReportProject|ReportProjectFolder)"[^>]+/>)re"));
    QString text = definition;
    return text.remove(options);
}

bool runReportImportOptions(TMainForm& form, const QString& verb, const QString& file)
{
    // The folder is joined without a separator, so workingFolder has to end in one.
    const QString path = form.state().workingFolder + QStringLiteral("src/convert.xml");
    if (!QFileInfo(path).isFile()) {
        form.prompter().error(QStringLiteral("File ") + path + QStringLiteral(" not found."));
        return false;
    }
    QString definition = ReadUtf8TextFile(path);
    const bool version12 = reportProjectMajorVersion(ReadUtf8TextFile(file)) == u"12";
    if (!version12)
        definition = withoutVersion12Options(definition);
    // The dialog takes a definition as text by its XML declaration.
    if (!definition.trimmed().startsWith(QLatin1String("<?xml"), Qt::CaseInsensitive))
        definition.prepend(QStringLiteral("<?xml version=\"1.0\"?>\r\n"));

    TfrmSetting dialog(form, nullptr);
    dialog.setWindowTitle(verb + QStringLiteral(" Rondel Project"));
    try {
        dialog.LoadFromFile(definition);
    } catch (const formats::FormatError&) {
        form.prompter().error(QStringLiteral("Failed to load ") + path + u'.');
        return false;
    }
    dialog.resize(dialog.width(), 300);
    if (!dialog.Execute())
        return false;
    const auto& fen = form.state().fen;
    // The dialog did not show these two options, so they are set here; otherwise values from an
    // earlier import would remain in the project.
    if (!version12) {
        fen.SetV(QStringLiteral("UpdateReportProject"), false);
        fen.SetV(QStringLiteral("ReportProjectFolder"), QString());
    }
    for (const widgets::VerticalGridRow row : dialog.vgSetting()->editorRows())
        fen.SetV(widgets::VerticalGrid::rowName(row), widgets::VerticalGrid::valueText(row));
    return true;
}

} // namespace tavrin
