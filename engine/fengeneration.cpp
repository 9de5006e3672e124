// The generation members of FEN. The template folder holds a manifest, template.xml, that lists the
// files the template produces:
//
//   <vy-template name=".." version="..">
//     <project> <file .../> ... </project>   output files of the whole project ("Other files")
//     <table>   <file .../> ... </table>     output files of every listed project object
//     <chart>   <file .../> ... </chart>     the chart file ("rptchart") of every chart
//   </vy-template>
//
// A <file> has "id", "name" (the file name shown), "dest" (the path below the project folder),
// optionally "source" (a file of the template folder copied as it is), "page" (a page the core
// script builds: "list", "addedit", "chart"), "remark", "gen" (default "true"), "headerfooter"
// ("true": the page may be written without the common header and footer) and "rtl" ("true": a
// right-to-left copy of the style sheet is wanted). In "name" and "dest", {ProjVar}, {TblName},
// {TblVar} and {ChartName} stand for the project's, the object's and the chart's names.
//
// The stored choices (TblGenList, ChartGenList, OtherGenList) are comma text of "id=flags" entries,
// flags 1 output and 2 without header and footer; an item without an entry takes the manifest's
// default. The generation script is a CommonJS module whose export is the work of the core script:
// the project folder, the items to write and the objects with their field settings (a crosstab or
// dashboard report also with its layout).

#include "fen.h"

#include "fenchart.h"
#include "fendashboard.h"
#include "fendatabase.h"
#include "fenextension.h"
#include "fenfield.h"
#include "fenproject.h"
#include "fentable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QScopeGuard>
#include <QXmlStreamReader>

#include <optional>

namespace qelvo {

namespace {

struct ManifestFile
{
    QString id;
    QString name;
    QString dest;
    QString source;
    QString page;
    QString remark;
    bool gen = true;
    bool headerFooter = false;
    bool rtl = false;
};

struct Manifest
{
    QList<ManifestFile> project;
    QList<ManifestFile> table;
    QList<ManifestFile> chart;
};

QString manifestPath(const QString& templateFolder)
{
    return QDir(templateFolder).filePath(QStringLiteral("template.xml"));
}

bool attributeFlag(const QXmlStreamAttributes& attributes, const char* name, bool fallback)
{
    const QString text = attributes.value(QLatin1String(name)).toString().trimmed();
    if (text.isEmpty())
        return fallback;
    return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1");
}

// The manifest, or the reason it cannot be used.
std::optional<Manifest> readManifest(const QString& templateFolder, QString& error)
{
    const QString path = manifestPath(templateFolder);
    QFile file(path);
    if (templateFolder.trimmed().isEmpty() || !file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Template manifest %1 not found.").arg(QDir::toNativeSeparators(path));
        return std::nullopt;
    }
    Manifest manifest;
    QXmlStreamReader xml(&file);
    QList<ManifestFile>* section = nullptr;
    bool rootSeen = false;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.name();
        if (!rootSeen) {
            rootSeen = true;
            if (name != QLatin1String("vy-template")) {
                error = QStringLiteral("Template manifest %1: the root element is <%2>, not <vy-template>.")
                            .arg(path, name.toString());
                return std::nullopt;
            }
            continue;
        }
        if (name == QLatin1String("project")) {
            section = &manifest.project;
        } else if (name == QLatin1String("table")) {
            section = &manifest.table;
        } else if (name == QLatin1String("chart")) {
            section = &manifest.chart;
        } else if (name == QLatin1String("file") && section) {
            const QXmlStreamAttributes attributes = xml.attributes();
            ManifestFile entry;
            entry.id = attributes.value(QLatin1String("id")).toString().trimmed();
            entry.name = attributes.value(QLatin1String("name")).toString();
            entry.dest = attributes.value(QLatin1String("dest")).toString();
            entry.source = attributes.value(QLatin1String("source")).toString();
            entry.page = attributes.value(QLatin1String("page")).toString();
            entry.remark = attributes.value(QLatin1String("remark")).toString();
            entry.gen = attributeFlag(attributes, "gen", true);
            entry.headerFooter = attributeFlag(attributes, "headerfooter", false);
            entry.rtl = attributeFlag(attributes, "rtl", false);
            if (entry.id.isEmpty() || entry.name.isEmpty() || entry.dest.isEmpty()) {
                error =
                    QStringLiteral("Template manifest %1, line %2: a file needs an id, a name and a dest.")
                        .arg(path)
                        .arg(xml.lineNumber());
                return std::nullopt;
            }
            section->append(entry);
        }
    }
    if (xml.hasError() || !rootSeen) {
        error = QStringLiteral("Template manifest %1, line %2, column %3: %4")
                    .arg(path)
                    .arg(xml.lineNumber())
                    .arg(xml.columnNumber())
                    .arg(rootSeen ? xml.errorString() : QStringLiteral("no root element"));
        return std::nullopt;
    }
    return manifest;
}

// "id=flags" entries of a stored choice list.
QHash<QString, int> readChoices(const QString& list)
{
    QHash<QString, int> choices;
    for (const QString& entry : fromCommaText(list)) {
        const qsizetype equals = entry.lastIndexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        bool ok = false;
        const int flags = entry.mid(equals + 1).trimmed().toInt(&ok);
        if (ok)
            choices.insert(entry.left(equals).toCaseFolded(), flags);
    }
    return choices;
}

struct Names
{
    QString projVar;
    QString tblName;
    QString tblVar;
    QString chartName;
};

QString expand(QString text, const Names& names)
{
    text.replace(QLatin1String("{ProjVar}"), names.projVar);
    text.replace(QLatin1String("{TblName}"), names.tblName);
    text.replace(QLatin1String("{TblVar}"), names.tblVar);
    text.replace(QLatin1String("{ChartName}"), names.chartName);
    return text;
}

// The file's place below the project folder; empty when the path would leave it.
QString destinationPath(const QString& destination, const QString& relative)
{
    const QString root = QDir::cleanPath(QDir::fromNativeSeparators(destination));
    const QString rel = QDir::fromNativeSeparators(relative);
    if (root.isEmpty() || QDir::isAbsolutePath(rel))
        return {};
    const QString full = QDir::cleanPath(root + QLatin1Char('/') + rel);
    if (!full.startsWith(root + QLatin1Char('/')))
        return {};
    return full;
}

// Fills a control list; false with the reason when a file would land outside the project folder.
bool fillList(FEControlItems& list, const QList<ManifestFile>& files, const Names& names,
              const QString& destination, const QString& storedChoices, const ProjectContextPtr& context,
              QString& error)
{
    list.clear();
    const QHash<QString, int> choices = readChoices(storedChoices);
    for (const ManifestFile& file : files) {
        const QString relative = expand(file.dest, names);
        QString dest = destinationPath(destination, relative);
        if (dest.isEmpty() && !destination.trimmed().isEmpty()) {
            error = QStringLiteral("The output file %1 lies outside the project folder.").arg(relative);
            return false;
        }
        auto item = std::make_shared<FEControlItem>(context);
        item->setItemId(file.id);
        item->setItemFn(expand(file.name, names));
        item->setItemRemark(file.remark);
        item->setItemDescription(file.page.isEmpty() ? file.source : file.page);
        item->setItemDest(dest);
        item->setItemHasHeaderFooter(file.headerFooter);
        item->setItemRtl(file.rtl);
        const auto choice = choices.constFind(file.id.toCaseFolded());
        if (choice != choices.constEnd()) {
            item->setItemGen(*choice & 1);
            item->setItemSkipHeaderFooter(file.headerFooter && (*choice & 2));
        } else {
            item->setItemGen(file.gen);
            item->setItemSkipHeaderFooter(false);
        }
        list.append(item);
    }
    return true;
}

bool listed(const FENTable& table)
{
    return table.TblGen() || !table.TblSysGenUnits().trimmed().isEmpty();
}

// "|"-separated file list as an array, without empty items.
QJsonArray fileList(const QString& list)
{
    QJsonArray files;
    for (const QString& item : list.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        files.append(item.trimmed());
    return files;
}

// The enabled extensions with the settings kept for them: the project's, each object's and each field's.
QJsonArray enabledExtensions(const FENProject& project)
{
    QJsonArray result;
    for (const auto& extension : project.Extensions()->items()) {
        if (!extension->Enabled())
            continue;
        QJsonObject projectSettings;
        QJsonObject tables;
        QJsonObject fields;
        for (const auto& entry : project.extensionAttributes().store().entries()) {
            // key: level, extension, table, object, attribute
            if (entry.key.size() != 5 || entry.key[1].compare(extension->Name(), Qt::CaseInsensitive) != 0)
                continue;
            const QJsonValue value = QJsonValue::fromVariant(entry.value);
            const QString& level = entry.key[0];
            if (level == ExtensionAttributes::levelName(ExtensionLevel::Project)) {
                projectSettings.insert(entry.key[4], value);
            } else if (level == ExtensionAttributes::levelName(ExtensionLevel::Table)) {
                QJsonObject table = tables.value(entry.key[2]).toObject();
                table.insert(entry.key[4], value);
                tables.insert(entry.key[2], table);
            } else if (level == ExtensionAttributes::levelName(ExtensionLevel::Field)) {
                QJsonObject table = fields.value(entry.key[2]).toObject();
                QJsonObject field = table.value(entry.key[3]).toObject();
                field.insert(entry.key[4], value);
                table.insert(entry.key[3], field);
                fields.insert(entry.key[2], table);
            }
        }
        result.append(QJsonObject{{QStringLiteral("name"), extension->Name()},
                                  {QStringLiteral("project"), projectSettings},
                                  {QStringLiteral("tables"), tables},
                                  {QStringLiteral("fields"), fields}});
    }
    return result;
}

} // namespace

bool FEN::GenCheck()
{
    begin();
    QString error;
    const std::optional<Manifest> manifest = readManifest(m_project->Template(), error);
    if (!manifest)
        return fail(error);
    const ProjectContextPtr context = m_project->context();
    const bool wasLoading = context->loading;
    context->loading = true; // the lists are made, not edited: the project stays unchanged
    const auto restore = qScopeGuard([&] { context->loading = wasLoading; });
    const QString destination = m_project->Destination();
    Names names;
    names.projVar = m_project->ProjVar();
    if (!fillList(*m_project->ControlList(), manifest->project, names, destination, m_project->OtherGenList(),
                  context, error))
        return fail(error);
    if (const auto database = m_project->DB()) {
        for (const auto& table : database->Tables()->items()) {
            table->ControlList()->clear();
            if (!listed(*table))
                continue;
            names.tblName = table->TblName();
            names.tblVar = table->TblVar();
            names.chartName.clear();
            if (!fillList(*table->ControlList(), manifest->table, names, destination, table->TblGenList(),
                          context, error))
                return fail(error);
            for (const auto& chart : table->Charts()->items()) {
                names.chartName = chart->ChartName();
                if (!fillList(*chart->ControlList(), manifest->chart, names, destination,
                              chart->ChartGenList(), context, error))
                    return fail(error);
            }
        }
    }
    return true;
}

namespace {

// What the template needs to lay out a crosstab report (its row headings in order, the column
// heading with its interval, the summarised value rows) or a dashboard (its layout and items).
void addReportShape(const FENTable& table, QJsonObject& object)
{
    const QString kind = table.TblReportType();
    if (table.TblType() != QLatin1String("REPORT") || kind.isEmpty())
        return;
    if (kind == QLatin1String("crosstab")) {
        QMap<int, QString> rows;
        QJsonObject column;
        for (const auto& field : table.Fields()->items()) {
            if (field->FldRowID() >= 1 && field->FldRowID() <= 6)
                rows.insert(field->FldRowID(), field->FldName());
            else if (field->FldColumnID() == 1)
                column = {{QStringLiteral("name"), field->FldName()},
                          {QStringLiteral("interval"), field->FldColumnDateType()}};
        }
        QJsonArray values;
        const QStringList names =
            table.CrosstabSummaryFields().split(QStringLiteral("||"), Qt::SkipEmptyParts);
        const QStringList types =
            table.CrosstabSummaryTypes().split(QStringLiteral("||"), Qt::SkipEmptyParts);
        for (qsizetype index = 0; index < names.size(); ++index)
            values.append(QJsonObject{{QStringLiteral("field"), names.at(index)},
                                      {QStringLiteral("type"), types.value(index)}});
        object.insert(QStringLiteral("crosstab"),
                      QJsonObject{{QStringLiteral("rows"), QJsonArray::fromStringList(rows.values())},
                                  {QStringLiteral("column"), column},
                                  {QStringLiteral("values"), values}});
    } else if (kind == QLatin1String("dashboard")) {
        QJsonArray items;
        for (int position = 1; position <= table.DashboardCount(); ++position) {
            const auto item = table.DashboardItem(position);
            items.append(QJsonObject{{QStringLiteral("type"), item->Type()},
                                     {QStringLiteral("table"), item->SourceTable()},
                                     {QStringLiteral("chart"), item->SourceChart()},
                                     {QStringLiteral("width"), item->ChartWidth()},
                                     {QStringLiteral("height"), item->ChartHeight()}});
        }
        object.insert(QStringLiteral("dashboard"),
                      QJsonObject{{QStringLiteral("layout"), table.TblDashboardType()},
                                  {QStringLiteral("items"), items}});
    }
}

} // namespace

QString FEN::GenScript()
{
    begin();
    const auto progress = [this](const QString& line, bool isError) {
        if (m_progress)
            m_progress(line, isError);
    };
    progress(QStringLiteral("Checking project..."), false);
    if (!GenCheck()) {
        progress(ProjErr(), true);
        return {};
    }
    const QString destination = m_project->Destination();
    if (destination.trimmed().isEmpty()) {
        fail(QStringLiteral("The project folder is not set."));
        return {};
    }
    const QString templateFolder = QDir::cleanPath(QDir::fromNativeSeparators(m_project->Template()));
    const bool all = [this] {
        const QString text = GetV(QStringLiteral("GenAll")).toString().trimmed();
        bool isNumber = false;
        const int number = text.toInt(&isNumber);
        return isNumber ? number != 0 : text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    }();

    QJsonArray items;
    QJsonObject objects;
    const auto addItems = [&](const FEControlItems& list, const QString& object) {
        for (const auto& item : list.items()) {
            if (!(all || item->ItemGen()) || item->ItemId().startsWith(QLatin1Char('@')))
                continue;
            const QString what = item->ItemDescription();
            const bool isPage = what == QLatin1String("list") || what == QLatin1String("addedit") ||
                                what == QLatin1String("chart");
            QJsonObject entry{{QStringLiteral("id"), item->ItemId()},
                              {QStringLiteral("file"), item->ItemFn()},
                              {QStringLiteral("dest"), item->ItemDest()},
                              {QStringLiteral("object"), object},
                              {QStringLiteral("skipHeaderFooter"), item->ItemSkipHeaderFooter()}};
            if (isPage)
                entry.insert(QStringLiteral("page"), what);
            else
                entry.insert(QStringLiteral("source"), templateFolder + QLatin1Char('/') + what);
            items.append(entry);
        }
    };
    addItems(*m_project->ControlList(), QString());
    if (const auto database = m_project->DB()) {
        for (const auto& table : database->Tables()->items()) {
            if (!listed(*table))
                continue;
            QJsonArray fields;
            for (const auto& field : table->Fields()->items()) {
                const QString caption = field->FldCaption().trimmed();
                fields.append(
                    QJsonObject{{QStringLiteral("name"), field->FldName()},
                                {QStringLiteral("caption"), caption.isEmpty() ? field->FldName() : caption},
                                {QStringLiteral("list"), field->FldList()},
                                {QStringLiteral("add"), field->FldAdd()},
                                {QStringLiteral("edit"), field->FldEdit()},
                                {QStringLiteral("tag"), field->FldHtmlTag()}});
            }
            const QString caption = table->TblCaption().trimmed();
            QJsonObject object{{QStringLiteral("name"), table->TblName()},
                               {QStringLiteral("var"), table->TblVar()},
                               {QStringLiteral("type"), table->TblType()},
                               {QStringLiteral("caption"), caption.isEmpty() ? table->TblName() : caption},
                               {QStringLiteral("fields"), fields}};
            // A report's pages depend on its kind, its source and the settings its kind's template
            // documents named (a calendar's field roles, for one).
            if (table->TblType() == u"REPORT") {
                QJsonObject settings;
                for (const auto& [name, value] : table->bag().extras())
                    settings.insert(name, value);
                object.insert(QStringLiteral("reportType"), table->TblReportType());
                object.insert(QStringLiteral("source"), table->TblRptSrc());
                object.insert(QStringLiteral("settings"), settings);
            }
            addReportShape(*table, object);
            objects.insert(table->TblName(), object);
            // An object that is not generated is listed for its system units only; "all" means
            // every file of the generated objects.
            if (!table->TblGen())
                continue;
            addItems(*table->ControlList(), table->TblName());
            for (const auto& chart : table->Charts()->items())
                addItems(*chart->ControlList(), table->TblName());
        }
    }
    // The site's languages: the core script copies the used language files from the working folder
    // and writes each used language's locale, the project's customisation before the template's
    // default.
    QJsonArray languageFiles;
    for (const QString& name : fromCommaText(m_project->LanguageFiles()))
        if (!name.trimmed().isEmpty())
            languageFiles.append(name.trimmed());
    QJsonObject locales;
    for (const auto& entry : m_project->locales().entries())
        locales.insert(entry.key[0], entry.value);
    const QJsonObject languages{{QStringLiteral("multiLanguage"), m_project->MultiLanguage()},
                                {QStringLiteral("defaultFile"), m_project->DefaultLanguageFile()},
                                {QStringLiteral("files"), languageFiles},
                                {QStringLiteral("charset"), m_project->CharSet()},
                                {QStringLiteral("codePage"), m_project->CodePage()},
                                {QStringLiteral("locales"), locales}};
    const QJsonObject work{
        {QStringLiteral("project"), m_project->ProjVar()},
        {QStringLiteral("languages"), languages},
        {QStringLiteral("destination"), QDir::cleanPath(QDir::fromNativeSeparators(destination))},
        // The local port the generated site listens on (the template's launch settings).
        {QStringLiteral("httpSysPort"), GetV(QStringLiteral("HttpSysPort")).toString().trimmed()},
        {QStringLiteral("items"), items},
        // The site's own script and style-sheet lists and the settings of its extensions.
        {QStringLiteral("javaScripts"), fileList(m_project->JavaScripts())},
        {QStringLiteral("styleSheets"), fileList(m_project->StyleSheets())},
        {QStringLiteral("extensions"), enabledExtensions(*m_project)},
        {QStringLiteral("objects"), objects}};

    progress(QStringLiteral("Writing generation script..."), false);
    // Each script gets a new private folder; the last one goes now.
    m_scriptFolder.reset();
    auto folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tavrin-gen-XXXXXX"));
    if (!folder->isValid()) {
        fail(QStringLiteral("Failed to create a folder for the generation script: %1")
                 .arg(folder->errorString()));
        return {};
    }
    const QString path = folder->filePath(QStringLiteral("generate.js"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write("module.exports = " + QJsonDocument(work).toJson(QJsonDocument::Indented) + ";\n") < 0 ||
        !file.flush()) {
        fail(QStringLiteral("Failed to write the generation script %1: %2").arg(path, file.errorString()));
        return {};
    }
    file.close();
    m_scriptFolder = std::move(folder);
    return path;
}

} // namespace qelvo
