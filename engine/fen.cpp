/*
 * Carries out the operations of a project engine on one current project: creating, loading and
 * saving it, reading database structure into it, and editing its views, reports, charts, scripts,
 * extensions, locales and git history. Most operations first clear the project's error text, then
 * validate, then change the project, and failures go through one helper that stores the message
 * and returns false. Database work is handed to a schema service, whose last failed database is
 * copied back after many of those calls. Replacing or removing the project also releases that
 * service and forgets the failed database, so nothing of the previous project carries over.
 */
#include "fen.h"

#include "lumformat.h"
#include "projecthistory.h"
#include "schemasync.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

namespace qelvo {

namespace {

// Compares names without regard to letter case, so a relationship stored with "orders" is still
// matched to an object called "Orders".
bool same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The whole name has to consist of ASCII letters, digits and underscores. An empty name fails
// because at least one character is required, and "Total_2" passes while "Total 2" does not.
bool isFieldName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_]+$"));
    return pattern.match(name).hasMatch();
}

// Properties with any of these flags stay as they are on the target. Leaving out the key keeps the
// target's own name, and leaving out the structure keeps its own source or column definition.
constexpr unsigned notCopied = PropFlag::Key | PropFlag::Structure | PropFlag::Computed | PropFlag::Transient;

// Copies the settings of one object to another through the setters, so that a real change marks
// the project changed.
void copySettings(const FENObject& from, FENObject& to)
{
    // The catalogue is asked for the properties of the source's kind, and their indexes are then
    // used on the target, so both objects have to be of the same kind.
    for (const PropDef& def : PropertyCatalogue::instance().properties(from.kind())) {
        if (!(def.flags & notCopied))
            to.setValue(def.index, from.bag().value(def.index));
    }
    // Extra values are copied by name and have no flags to filter them, so all of them go across.
    for (const auto& [name, value] : from.bag().extras())
        to.SetV(name, QVariant(value));
}

// The tables a statement reads from: the names after FROM and JOIN (quotes and schema dropped).
QStringList sourceTablesOf(const QString& sql)
{
    // An optional schema prefix is matched but not captured, and quotes stay outside the capture.
    // "FROM dbo.Orders o JOIN [Items] i" therefore gives Orders and Items. After "FROM (SELECT"
    // the bracket stops the match, but the FROM inside the subquery is found in its turn.
    static const QRegularExpression pattern(
        QStringLiteral(
            R"((?:\bFROM|\bJOIN)\s+(?:[`"\[]?[\w$#]+[`"\]]?\s*\.\s*)?[`"\[]?([\w$# ]+?)[`"\]]?(?=[\s,;)]|$))"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList names;
    for (auto match = pattern.globalMatch(sql); match.hasNext();)
        names.append(match.next().captured(1).trimmed());
    return names;
}

// The copy-settings toggle of a new view or custom view: each field takes the settings (captions,
// pages, tags ..., not its structure) of the same-named field of the first project table its
// statement reads from that has one.
void copyFieldSettingsFromSources(const FENProject& project, FENTable& target, const QString& sql,
                                  const QSet<QString>& keep)
{
    // Without a project database there are no tables to take settings from, and the target keeps
    // what it has.
    const auto database = project.DB();
    if (!database)
        return;
    // The sources are kept in the order in which the statement names them, because the first one
    // with a matching field wins.
    std::vector<std::shared_ptr<FENTable>> sources;
    for (const QString& name : sourceTablesOf(sql)) {
        const auto source = database->Tables()->find(name);
        // A name in the statement may be unknown to the project, may be the target itself or may
        // belong to another view. None of these serves as a source; only plain tables do.
        if (source && source.get() != &target && source->TblType() == u"TABLE")
            sources.push_back(source);
    }
    for (const auto& field : target.Fields()->items()) {
        // The set holds case-folded names, so the field name has to be folded the same way before
        // the lookup. Fields listed there keep the settings they already have.
        if (keep.contains(field->FldName().toCaseFolded()))
            continue;
        for (const auto& source : sources) {
            if (const auto from = source->Fields()->find(field->FldName())) {
                // A custom field, one with an expression of its own, gives nothing away. It still
                // ends the search, so a later table with a field of that name is not consulted.
                if (from->FldSQL().trimmed().isEmpty())
                    copySettings(*from, *field);
                break;
            }
        }
    }
}

} // namespace

// The engine starts with an empty project instead of a null one. The other methods use m_project
// without testing it, so it must never become null.
FEN::FEN()
    : m_project(std::make_shared<FENProject>()), m_keys(std::make_shared<DefaultSecretKeyProvider>()),
      m_schema(std::make_unique<SchemaService>())
{
}

FEN::~FEN() = default;

// SaveDefault writes this file and AddProj reads it. It lies in the user's general configuration
// folder, so the same defaults serve all projects of that user.
QString FEN::defaultsFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Tavrin/projectdefaults.lum");
}

// Clears the error of the current project, so that the error text afterwards belongs to the
// running operation. An operation that calls another one here has its earlier message wiped by the
// inner call.
void FEN::begin()
{
    m_project->clearError();
}

// Returns false in every case, which lets callers write "return fail(...)" or "call ||
// fail(error)". The message goes to the project that is current at that moment, so during a load
// it matters whether the new project has already taken its place.
bool FEN::fail(const QString& message)
{
    m_project->setError(message);
    return false;
}

// ---------------------------------------------------------------------------------------------------
// Project life cycle

void FEN::AddProj(const QString& name)
{
    // The new project is built apart from the current one and becomes current only when it is
    // complete.
    auto project = std::make_shared<FENProject>();
    // The loading flag stays up while defaults, name and id are filled in. It is taken down before
    // markClean, so the project starts out without unsaved changes.
    project->context()->loading = true;
    QFile defaults(defaultsFilePath());
    // The file exists only once defaults have been saved. If it cannot be opened, the project
    // simply starts with its built-in values.
    if (defaults.open(QIODevice::ReadOnly)) {
        // A damaged defaults file must not stand in the way of a new project: it is passed over.
        const LumReadResult read = LumFormat::read(defaults.readAll(), *m_keys, defaults.fileName());
        if (read.project) {
            constexpr unsigned excluded =
                PropFlag::Identity | PropFlag::Secret | PropFlag::Transient | PropFlag::Computed;
            // Identity and secrets of the project that supplied the defaults must not pass into a
            // new one. Of the project variables, only the secret ones are held back.
            project->bag().copyValuesFrom(read.project->bag(), excluded);
            project->variables().bag().copyValuesFrom(read.project->variables().bag(), PropFlag::Secret);
        }
    }
    // Name and id are set after the defaults have been copied, so nothing from the defaults file
    // can replace them.
    project->setProjName(name);
    project->setProjID(FENProject::newProjectId());
    project->context()->loading = false;
    project->markClean();
    m_project = project;
    m_initialised = true;
    m_failedDatabase.clear();
    // The schema service is told to let go whenever the project is replaced, since what it holds
    // was obtained for the previous one.
    m_schema->release();
}

void FEN::DeleteProj()
{
    // An empty project takes the place of the deleted one so that the pointer stays valid. The
    // flag below is what tells Save, SaveDefault and IsDirty that there is no real project.
    m_project = std::make_shared<FENProject>();
    m_initialised = false;
    m_failedDatabase.clear();
    m_schema->release();
}

// The project variables through which the program hands a report import its options; they are set
// on the empty project that the program makes before it loads a file.
static const char* const reportImportOptions[] = {"ImportReportProject", "UpdateReportProject",
                                                  "ReportProjectFolder", "ImportReportCharts"};

// A report project (".dov", ".wis", ".hob") is this engine's own document under another extension
// and loads as a project of its own. With the project variable ImportReportProject set beforehand,
// the import options survive the load, and a project that names a related report project
// (AppRelatedProject, relative to the project's folder) imports that project's reports at once.
bool FEN::Load(const QString& file, bool sync)
{
    begin();
    // The options have to be read before the load, because they sit on the project that is about
    // to be replaced. The list stays empty unless ImportReportProject holds a true value, and
    // later an empty list means that no import was asked for.
    QList<std::pair<QString, QVariant>> importOptions;
    if (textToBool(m_project->variables().GetV(QStringLiteral("ImportReportProject")).toString())
            .value_or(false))
        for (const char* name : reportImportOptions)
            importOptions.append(
                {QString::fromLatin1(name), m_project->variables().GetV(QString::fromLatin1(name))});
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Cannot open the project file %1: %2").arg(file, input.errorString()));
    // A read can break off and still return the bytes it got so far. The error state is therefore
    // checked before the data is parsed, so that half a file is not taken for a whole one.
    const QByteArray data = input.readAll();
    if (input.error() != QFileDevice::NoError)
        return fail(QStringLiteral("Cannot read the project file %1: %2").arg(file, input.errorString()));
    const LumReadResult read = LumFormat::read(data, *m_keys, QFileInfo(file).absoluteFilePath());
    // Up to this point a failure leaves the previous project current, and the message is stored on
    // it. From the assignment below onwards the load counts as successful.
    if (!read.project)
        return fail(QStringLiteral("The project file %1 cannot be loaded: %2").arg(file, read.error));
    m_project = read.project;
    m_initialised = true;
    m_failedDatabase.clear();
    m_schema->release();
    // Passwords that cannot be decrypted do not fail the load. They are reported in ProjErrDb, the
    // text for warnings, while ProjErr stays reserved for failures.
    if (!read.unopenedSecrets.isEmpty()) {
        m_project->setProjErrDb(
            QStringLiteral(
                "These saved passwords of the project could not be decrypted and were left empty: %1. "
                "Enter them again, or set the project's team encryption key on this computer. "
                "Everything else of the project was loaded.")
                .arg(read.unopenedSecrets.join(QStringLiteral("; "))));
    }
    // Synchronising comes after the new project has become current and the service has been
    // released, so it works on the loaded project. Its outcome does not change the result of the
    // load; only the failed database is recorded.
    if (sync) {
        schema().autoSynchronize(*m_project);
        m_failedDatabase = m_schema->failedDatabase();
    }
    // The saved options are written into the new project first, because ImportReportProj reads
    // them from the variables of the current project.
    if (!importOptions.isEmpty()) {
        for (const auto& [name, value] : std::as_const(importOptions))
            m_project->variables().SetV(name, value);
        const QString related = m_project->AppRelatedProject();
        const QString suffix = QFileInfo(file).suffix().toLower();
        // A report project opened directly does not import another one in turn, whatever related
        // project it names.
        const bool sibling = suffix == u"dov" || suffix == u"wis" || suffix == u"hob";
        if (!sibling && !related.isEmpty()) {
            // The project itself loaded: what the import could not do, or renamed, joins the load's
            // warnings, so that the project opens all the same.
            ImportReportProj(QFileInfo(file).absoluteDir().absoluteFilePath(related));
            // The import leaves its failure or its list of renamed reports in ProjErr. The text is
            // moved from there to ProjErrDb and the error is cleared, since Load returns true and
            // a remaining error would contradict that.
            const QString note = m_project->ProjErr();
            m_project->clearError();
            if (!note.isEmpty()) {
                // Warnings that are already there, such as those about passwords, are kept, and
                // the note of the import follows on a new line.
                const QString warnings = m_project->ProjErrDb();
                m_project->setProjErrDb(warnings.isEmpty() ? note : warnings + u'\n' + note);
            }
        }
    }
    return true;
}

bool FEN::Save(const QString& file)
{
    begin();
    // A project object exists even when none was created or loaded, so this flag has to be asked
    // instead of the pointer.
    if (!m_initialised)
        return fail(QStringLiteral("There is no project to save."));
    if (file.trimmed().isEmpty())
        return fail(QStringLiteral("No file name was given for the project."));
    // The absolute path is used for the document, the file and the history alike, so all three
    // refer to the same place whatever the working folder is.
    const QString path = QFileInfo(file).absoluteFilePath();
    QByteArray data;
    QString error;
    // The document is first built completely in memory. If that fails, the file on disk has not
    // been touched.
    if (!LumFormat::write(*m_project, *m_keys, path, false, &data, &error))
        return fail(QStringLiteral("The project could not be saved: %1").arg(error));
    if (!writeFileAtomically(path, data, &error))
        return fail(QStringLiteral("The project could not be saved: %1").arg(error));
    // The project counts as clean once the file is written, before the history is updated. A
    // failed commit below makes Save return false, but by then the project's changes are on disk.
    m_project->markClean();
    // A project kept in a git remote needs its saves in the history, or a pull would write over them.
    if (textToBool(m_project->variables().GetV(QStringLiteral("UseProjectVersioning")).toString())
            .value_or(false) ||
        !m_project->variables().GetV(QStringLiteral("GitRemoteUrl")).toString().trimmed().isEmpty()) {
        // The commit comes after the write because the history works from the file at this path.
        // It is made when versioning is switched on or a remote is set; either one is enough.
        ProjectHistory history(path);
        if (!history.commit(m_project->ProjName(), &error))
            return fail(
                QStringLiteral("The project was saved, but its history could not be updated: %1").arg(error));
    }
    return true;
}

bool FEN::SaveDefault()
{
    begin();
    if (!m_initialised)
        return fail(QStringLiteral("There is no project whose settings could become the defaults."));
    QByteArray data;
    QString error;
    // The document is written without a file path, since defaults belong to no particular project
    // file.
    if (!LumFormat::write(*m_project, *m_keys, QString(), true, &data, &error))
        return fail(error);
    const QString path = defaultsFilePath();
    // The folder may be missing on a computer where no defaults were ever saved. An existing
    // folder counts as success.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return fail(QStringLiteral("Cannot create the folder of %1.").arg(path));
    if (!writeFileAtomically(path, data, &error))
        return fail(error);
    // The project is not marked clean here: its settings were stored as defaults, but its own file
    // was not written.
    return true;
}

bool FEN::IsDirty() const
{
    // The empty placeholder project never counts as changed, so the caller is not asked to save
    // something that was never created.
    return m_initialised && m_project->isDirty();
}

// A report project of the sibling generators (".dov", ".wis", ".hob") is this engine's own project
// document under another extension: importing one adds its reports (each with its fields,
// charts, dashboard items and phrases) to the current project. How the options that the program
// stored as project variables act is this stand-in's own definition:
// - "ImportReportCharts" (default true): false leaves the reports' charts behind;
// - "UpdateReportProject" (default false): true replaces a report of the same name instead of adding
//   the imported one under a new name, and makes the imported file the project's related report
//   project (AppRelatedProject), so that opening the project offers the import again; the file is
//   remembered in "ReportProjectFolder" when that names a folder.
// A name that another object of the project already uses gets the first free name made of the name
// and a number from 1 up. The result is true when the file was read; ProjErr then lists the renamed
// reports (a note for the user, not a failure).
bool FEN::ImportReportProj(const QString& file)
{
    begin();
    const auto database = m_project->DB();
    // Reports are stored among the tables of the database object, so a project without a database
    // has no place for them.
    if (!m_initialised || !database)
        return fail(QStringLiteral("There is no project with a database to import reports into."));
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Cannot open the report project %1: %2").arg(file, input.errorString()));
    const LumReadResult read = LumFormat::read(input.readAll(), *m_keys, QFileInfo(file).absoluteFilePath());
    if (!read.project)
        return fail(QStringLiteral("The report project %1 cannot be loaded: %2").arg(file, read.error));
    // A variable that is not set, or whose text is not a readable truth value, gives the fallback.
    // Charts are therefore imported unless refused, and reports are replaced only on request.
    const auto option = [this](const char* name, bool fallback) {
        return textToBool(m_project->variables().GetV(QString::fromLatin1(name)).toString())
            .value_or(fallback);
    };
    const bool withCharts = option("ImportReportCharts", true);
    const bool update = option("UpdateReportProject", false);

    QStringList notes;
    // The name is entered for each imported report, changed or not. The keys are case-folded
    // because a dashboard item may spell the name of its report differently.
    QHash<QString, QString> renamed; // case-folded imported name -> name in this project
    std::vector<std::shared_ptr<FENTable>> added;
    const auto sourceDatabase = read.project->DB();
    const auto tables = database->Tables();
    // A report project without a database yields an empty list, so the import succeeds without
    // adding anything.
    for (const auto& report :
         sourceDatabase ? sourceDatabase->Tables()->items() : std::vector<std::shared_ptr<FENTable>>{}) {
        // Custom files are pages of the project rather than reports: they stay behind.
        if (report->TblType() != u"REPORT" || report->TblReportType() == u"custom")
            continue;
        const QString name = report->TblName();
        QString target = name;
        if (const auto existing = tables->find(name)) {
            // Only a report may be replaced. If the name belongs to a table or view, the imported
            // report gets a new name even in update mode, so no other kind of object is deleted.
            if (update && existing->TblType() == u"REPORT") {
                tables->Delete(existing->TblName());
            } else {
                for (int number = 1; tables->contains(target); ++number)
                    target = name + QString::number(number);
                // Reports added earlier in the same import count as taken names too. With Sales in
                // the project and Sales followed by Sales1 in the file, the first becomes Sales1
                // and the second then becomes Sales11. Each rename is noted for the user.
                notes.append(QStringLiteral("Report '%1' was imported as '%2': the project already has an "
                                            "object of that name.")
                                 .arg(name, target));
            }
        }
        renamed.insert(name.toCaseFolded(), target);
        const auto created = database->addTable(target, QStringLiteral("REPORT"));
        if (!created)
            return fail(QStringLiteral("The report '%1' could not be added.").arg(target));
        // Everything the report holds comes along, its structure (source, field types) included.
        constexpr unsigned kept = PropFlag::Key | PropFlag::Computed | PropFlag::Transient;
        // The flags named here are the ones left out of the copy. The key has to be among them:
        // the object was created under its target name, and copying the old key would undo the
        // renaming.
        created->bag().copyValuesFrom(report->bag(), kept);
        for (const auto& field : report->Fields()->items())
            if (const auto copy = created->addField(field->FldName()))
                copy->bag().copyValuesFrom(field->bag(), kept);
        // Without the charts option the report is still imported with its fields, dashboard items
        // and phrases.
        if (withCharts)
            for (const auto& chart : report->Charts()->items())
                if (const auto copy = created->addChart(chart->ChartName()))
                    copy->bag().copyValuesFrom(chart->bag(), kept);
        // Dashboard items have no counterpart created by name, so a new object is made in this
        // project's context and takes over all values, with no flags left out.
        for (const auto& item : report->dashboards()) {
            auto copy = std::make_shared<FENDashboard>(m_project->context());
            copy->bag().copyValuesFrom(item->bag(), 0);
            created->appendDashboard(copy);
        }
        // Phrases are filed under the object's name, so they are moved from the name in the
        // imported file to the name the report received here.
        m_project->Language()->copyTableFrom(*read.project->Language(), name, target);
        // The reports are collected for a second pass. A dashboard item may show a report that
        // comes later in the file, and its new name is known only when the loop has ended.
        added.push_back(created);
    }
    // Dashboard items of the imported reports follow the reports they show under their new names.
    for (const auto& report : added)
        for (const auto& item : report->dashboards())
            if (const auto to = renamed.constFind(item->SourceTable().toCaseFolded()); to != renamed.cend())
                item->setSourceTable(*to);
    if (update) {
        // If the variable names an existing folder, the related project is that folder plus the
        // file's own name: "/srv/reports" and "/tmp/sales.dov" give "/srv/reports/sales.dov".
        // Otherwise the absolute path of the imported file is stored.
        const QString folder = m_project->variables().GetV(QStringLiteral("ReportProjectFolder")).toString();
        const QFileInfo info(file);
        m_project->setAppRelatedProject(QFileInfo(folder).isDir() ? QDir(folder).filePath(info.fileName())
                                                                  : info.absoluteFilePath());
    }
    // The error text is used as a note here while the result stays true. A caller has to look at
    // the return value first to tell a note from a failure.
    if (!notes.isEmpty())
        m_project->setError(notes.join(u'\n'));
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Variables

QVariant FEN::GetV(const QString& name) const
{
    // The order of lookup decides which value a name means. A known project variable comes first,
    // then a property of the project, and a name the catalogue does not know is treated as a free
    // project variable.
    const PropertyCatalogue& catalogue = PropertyCatalogue::instance();
    if (catalogue.find(ObjectKind::ProjectVariable, name))
        return m_project->variables().GetV(name);
    if (catalogue.find(ObjectKind::Project, name))
        return m_project->GetV(name);
    return m_project->variables().GetV(name);
}

bool FEN::SetV(const QString& name, const QVariant& value)
{
    const PropertyCatalogue& catalogue = PropertyCatalogue::instance();
    // Follows the same precedence as GetV, so a value is read back from the place where it was
    // written. Changing the order in one of the two methods would separate them.
    if (!catalogue.find(ObjectKind::ProjectVariable, name) && catalogue.find(ObjectKind::Project, name))
        return m_project->SetV(name, value);
    return m_project->variables().SetV(name, value);
}

// ---------------------------------------------------------------------------------------------------
// Schema and databases (schemaservice.h)

SchemaService& FEN::schema()
{
    // The window handle is passed on at each access, so a handle that changed since the last call
    // still reaches the service. Calls that may need it should go through this method and not use
    // m_schema directly.
    m_schema->setAppHandle(m_hwnd);
    return *m_schema;
}

int FEN::DBCnt() const
{
    const auto database = m_project->DB();
    // The project database counts as one and each linked database adds one, so two linked
    // databases give 3. Without a project database the result is 0, whatever links exist.
    return database ? 1 + m_project->LINKDBS()->Count() : 0;
}

bool FEN::LoadDB(const QString& dbName, const QString& dbType, const QString& path, const QString& phyPath,
                 bool useServerMapPath, const QString& connStr, const QString& schemaName,
                 const QString& host, const QString& port, const QString& uid, const QString& pwd,
                 const QString& sid, const QString& method, const QString& url, const QString& encoding,
                 const QString& sslCaCert, const QString& sslCert, const QString& sslCipherList,
                 const QString& sslKey, const QString& sslMode)
{
    begin();
    // The failure of an earlier connection is forgotten before the new database is tried.
    m_failedDatabase.clear();
    // The connection values are passed by position, so their order has to follow that of the
    // receiving type. Nearly all are strings, and two swapped neighbours would still compile.
    return schema().loadDatabase(*m_project, {dbName,    dbType,     path,          phyPath, useServerMapPath,
                                              connStr,   schemaName, host,          port,    uid,
                                              pwd,       sid,        method,        url,     encoding,
                                              sslCaCert, sslCert,    sslCipherList, sslKey,  sslMode});
}

void FEN::UnLoadDB()
{
    begin();
    // The service lets go before the database object is removed from the project, so it is not
    // left holding on to something that has gone.
    m_schema->release();
    m_failedDatabase.clear();
    m_project->removeDatabase();
}

QString FEN::LoadDatabaseNames(const QString& dbType, const QString& host, const QString& port,
                               const QString& uid, const QString& pwd, const QString& sid,
                               const QString& method, const QString& url, const QString& encoding,
                               const QString& sslCaCert, const QString& sslCert, const QString& sslCipherList,
                               const QString& sslKey, const QString& sslMode)
{
    begin();
    // The members are set by name because only some of them apply here. Database name, paths,
    // connection string and schema keep their defaults, as the point of the call is to find out
    // which databases there are.
    ConnectionValues values;
    values.dbType = dbType;
    values.host = host;
    values.port = port;
    values.uid = uid;
    values.pwd = pwd;
    values.sid = sid;
    values.method = method;
    values.url = url;
    values.encoding = encoding;
    values.sslCaCert = sslCaCert;
    values.sslCert = sslCert;
    values.sslCipherList = sslCipherList;
    values.sslKey = sslKey;
    values.sslMode = sslMode;
    // The names are returned as one text with a line break between them and none after the last,
    // so a single name comes back without any break.
    return schema().databaseNames(*m_project, values).join(QStringLiteral("\r\n"));
}

int FEN::CheckDB()
{
    begin();
    const int result = schema().checkDatabase(*m_project);
    // The service remembers which database failed. Its value is copied after the call, whatever
    // the result, so that the engine reports the state of the latest check.
    m_failedDatabase = m_schema->failedDatabase();
    return result;
}

// checkLinkDb: the linked tables are brought up to date too, each from its own linked database,
// once the project database is.
bool FEN::SynchronizeDB(bool checkLinkDb)
{
    begin();
    bool synchronised = schema().synchronizeDatabase(*m_project);
    m_failedDatabase = m_schema->failedDatabase();
    // Linked tables are brought up to date only if the project database succeeded. The failed
    // database is read again afterwards, so it reflects the linked stage when that stage was the
    // last to run.
    if (synchronised && checkLinkDb) {
        synchronised = m_schema->synchronizeLinkDatabases(*m_project);
        m_failedDatabase = m_schema->failedDatabase();
    }
    return synchronised;
}

int FEN::CheckTable(const QString& name)
{
    begin();
    // A linked table is compared with its table in its own linked database.
    const auto database = m_project->DB();
    // With no database or an unknown name the object is null, and the call goes to checkTable,
    // which then has to report the problem.
    const auto object = database ? database->Tables()->find(name) : nullptr;
    const int result = object && object->TblType() == u"LINKTABLE" ? schema().checkLinkTable(*m_project, name)
                                                                   : schema().checkTable(*m_project, name);
    m_failedDatabase = m_schema->failedDatabase();
    return result;
}

bool FEN::SyncTable(const QString& name)
{
    begin();
    const bool synchronised = schema().synchronizeTable(*m_project, name);
    m_failedDatabase = m_schema->failedDatabase();
    return synchronised;
}

bool FEN::SyncLinkTable(const QString& name)
{
    begin();
    const bool synchronised = schema().synchronizeLinkTable(*m_project, name);
    m_failedDatabase = m_schema->failedDatabase();
    return synchronised;
}

// Brings the fields of a custom view in line with what its statement returns. LoadCustomView uses
// it for a new object and SyncCustom for an existing one. With copy set, newly found fields also
// take settings from the tables they come from.
bool FEN::readCustomView(FENTable& table, bool copy)
{
    QString error;
    const auto read = schema().readStatement(*m_project, table.TblName(), table.TblCustomSQL(), &error);
    if (!read) {
        // The object stays with the fields it had; the error marks it in the tree and keeps it from
        // being converted until the statement is mended.
        table.setTblCustomError(error);
        return fail(QStringLiteral("%1: %2").arg(table.TblName(), error));
    }
    // A statement that can be read again removes the mark left by an earlier failure.
    table.setTblCustomError(QString());
    // The columns are copied so that type and schema can be set to the object's own values. Those
    // two then agree in the comparison below, which leaves the columns as what can differ.
    SchemaTable columns = *read;
    columns.type = table.TblType();
    columns.schema = table.TblSchema();
    // The existing field names have to be gathered before the changes are applied. Afterwards old
    // and new fields could no longer be told apart, and settings the user made on old fields would
    // be overwritten.
    QSet<QString> before;
    for (const auto& field : table.Fields()->items())
        before.insert(field->FldName().toCaseFolded());
    SchemaSync sync(*m_project->DB(), false);
    // The comparison works out the differences and apply carries them out, so the two calls belong
    // together in this order.
    sync.compareTable(table, columns);
    sync.apply();
    table.setTblLoaded(true);
    if (copy) {
        // Only the fields the statement brought now take settings from their tables.
        copyFieldSettingsFromSources(*m_project, table, table.TblCustomSQL(), before);
    }
    return true;
}

bool FEN::SyncCustom(const QString& name)
{
    begin();
    const auto table = requireTable(name);
    if (!table)
        return false;
    if (table->TblType() != u"CUSTOMVIEW")
        return fail(QStringLiteral("'%1' is not a custom view.").arg(name));
    // The choice made when the view was created is stored on the object and used again here, so
    // fields that appear later are treated like the first ones.
    return readCustomView(*table, table->copySettingsRequested());
}

// A report's fields follow its source: fields the source gained are added with their settings (as a
// new report takes them), fields it lost go, and the rest take the source's structure. A report's
// own custom fields stay.
bool FEN::SyncReport(const QString& name)
{
    begin();
    const auto report = requireTable(name);
    if (!report)
        return false;
    // A custom file has no source and so nothing to bring up to date.
    if (report->TblRptSrc().isEmpty())
        return true;
    const auto source = m_project->table(report->TblRptSrc());
    if (!source)
        return fail(QStringLiteral("Source table '%1' of '%2' not found.").arg(report->TblRptSrc(), name));
    // The names are collected first and removed in a second loop, because removing a field while
    // its list is being walked would disturb the walk.
    QStringList gone;
    for (const auto& field : report->Fields()->items()) {
        // A field with an expression of its own belongs to the report and is kept even though the
        // source does not have it.
        if (field->FldSQL().trimmed().isEmpty() && !source->Fields()->contains(field->FldName()))
            gone.append(field->FldName());
    }
    for (const QString& field : gone)
        report->Fields()->remove(field);
    for (const auto& field : source->Fields()->items()) {
        if (const auto existing = report->Fields()->find(field->FldName())) {
            // If a custom field of the report has the same name as a source field, it keeps its
            // own definition and takes nothing from the source.
            if (existing->FldSQL().trimmed().isEmpty()) {
                for (const PropDef& def : PropertyCatalogue::instance().properties(field->kind())) {
                    // Only structural properties are taken over. If a source column changes its
                    // type, the report's field follows, while the caption set for the report
                    // stays.
                    if ((def.flags & PropFlag::Structure) &&
                        !(def.flags & (PropFlag::Key | PropFlag::Computed)))
                        existing->setValue(def.index, field->bag().value(def.index));
                }
            }
            continue;
        }
        // A field that is new to the report has no settings to protect, so it takes everything
        // except key, computed and transient values, just as in LoadReport.
        const auto copy = report->addField(field->FldName());
        copy->bag().copyValuesFrom(field->bag(), PropFlag::Key | PropFlag::Computed | PropFlag::Transient);
    }
    return true;
}

bool FEN::LoadTable(const QString& name)
{
    begin();
    // The work and its error messages are left to the schema service, and only the error of the
    // previous call is cleared here.
    return schema().loadTable(*m_project, name);
}

bool FEN::UnLoadTable(const QString& name)
{
    begin();
    return schema().unloadTable(*m_project, name);
}

QString FEN::LoadLinkDB(const QString& dbName, const QString& dbType, const QString& path,
                        const QString& phyPath, bool useServerMapPath, const QString& connStr,
                        const QString& schemaName, const QString& host, const QString& port,
                        const QString& uid, const QString& pwd, const QString& sid, const QString& method,
                        const QString& url, const QString& encoding, const QString& sslCaCert,
                        const QString& sslCert, const QString& sslCipherList, const QString& sslKey,
                        const QString& sslMode)
{
    begin();
    // The id identifies the linked database in later calls such as SyncLinkDB, UnloadLinkDB and
    // LoadLinkTable.
    const QString id = schema().loadLinkDatabase(
        *m_project,
        {dbName, dbType, path, phyPath,  useServerMapPath, connStr, schemaName,    host,   port,   uid, pwd,
         sid,    method, url,  encoding, sslCaCert,        sslCert, sslCipherList, sslKey, sslMode});
    m_failedDatabase = m_schema->failedDatabase();
    return id;
}

bool FEN::SyncLinkDB(const QString& dbId, const QString& dbName, const QString& dbType, const QString& path,
                     const QString& phyPath, bool useServerMapPath, const QString& connStr,
                     const QString& schemaName, const QString& host, const QString& port, const QString& uid,
                     const QString& pwd, const QString& sid, const QString& method, const QString& url,
                     const QString& encoding, const QString& sslCaCert, const QString& sslCert,
                     const QString& sslCipherList, const QString& sslKey, const QString& sslMode)
{
    begin();
    const bool synchronised = schema().synchronizeLinkDatabase(
        *m_project, dbId,
        {dbName, dbType, path, phyPath,  useServerMapPath, connStr, schemaName,    host,   port,   uid, pwd,
         sid,    method, url,  encoding, sslCaCert,        sslCert, sslCipherList, sslKey, sslMode});
    m_failedDatabase = m_schema->failedDatabase();
    return synchronised;
}

bool FEN::UnloadLinkDB(const QString& dbId)
{
    begin();
    const auto link = m_project->LINKDBS()->find(dbId);
    if (!link)
        return fail(QStringLiteral("Linked database '%1' not found.").arg(dbId));
    // A linked table needs its linked database for checks and synchronising, so the database
    // cannot be removed while one still refers to it. The first such table is named in the
    // message.
    if (const auto database = m_project->DB()) {
        for (const auto& table : database->Tables()->items()) {
            if (table->TblType() == u"LINKTABLE" && same(table->LinkDBID(), dbId))
                return fail(QStringLiteral("Linked database '%1' is still used by '%2'.")
                                .arg(dbId, table->TblName()));
        }
    }
    m_project->LINKDBS()->take(dbId);
    // Taking an entry out of the collection is followed by an explicit mark, so that the removal
    // counts as a change to be saved.
    m_project->context()->markChanged();
    return true;
}

bool FEN::LoadLinkTable(const QString& dbId, const QString& tableInLinkedDb, const QString& nameInProject)
{
    begin();
    return schema().loadLinkTable(*m_project, dbId, tableInLinkedDb, nameInProject);
}

// ---------------------------------------------------------------------------------------------------
// Custom objects

std::shared_ptr<FENTable> FEN::requireTable(const QString& name)
{
    // A null result comes with the error already set, so callers only have to return. The message
    // tells a missing database apart from an unknown name.
    auto table = m_project->table(name);
    if (!table)
        fail(m_project->DB() ? QStringLiteral("Object '%1' not found.").arg(name)
                             : QStringLiteral("No database is loaded."));
    return table;
}

// Finds a field that may be edited as a custom field. A null result has its message already
// stored, and fields without an expression are refused because their definition comes from the
// database and not from the user.
std::shared_ptr<FENField> FEN::requireCustomField(const std::shared_ptr<FENTable>& table,
                                                  const QString& field)
{
    auto found = table->Fields()->find(field);
    if (!found) {
        fail(QStringLiteral("Field '%1' not found in '%2'.").arg(field, table->TblName()));
        return nullptr;
    }
    if (found->FldSQL().trimmed().isEmpty()) {
        fail(QStringLiteral("Field '%1' of '%2' is not a custom field.").arg(field, table->TblName()));
        return nullptr;
    }
    return found;
}

bool FEN::checkNewObjectName(const QString& name)
{
    // The database is checked first because the duplicate test needs its list of objects. Tables,
    // views and reports share that list, so a report cannot take the name of a table either.
    const auto database = m_project->DB();
    if (!database)
        return fail(QStringLiteral("No database is loaded."));
    if (name.trimmed().isEmpty())
        return fail(QStringLiteral("The name is empty."));
    if (database->Tables()->contains(name))
        return fail(QStringLiteral("Object '%1' already exists.").arg(name));
    return true;
}

bool FEN::addObject(const QString& name, const QString& type, std::shared_ptr<FENTable>* created)
{
    // The message has already been stored by the check, so it is not replaced here. The new object
    // is handed back through the pointer, which is written only if the name was accepted.
    if (!checkNewObjectName(name))
        return false;
    *created = m_project->DB()->addTable(name, type);
    return *created != nullptr;
}

// A custom field has no column to read its type from: it is text, shown on the list and view pages
// and never edited (its value is computed by the database).
bool FEN::LoadCustomField(const QString& tableName, const QString& field, const QString& sql)
{
    begin();
    const auto table = requireTable(tableName);
    if (!table)
        return false;
    // The name is tested for its form, then for a duplicate, and the expression for content, all
    // before the field is created. A refused call therefore leaves no half-made field behind.
    if (!isFieldName(field))
        return fail(
            QStringLiteral("Invalid field name '%1'. Please use alphanumeric characters only.").arg(field));
    if (table->Fields()->contains(field))
        return fail(QStringLiteral("Field '%1' already exists in '%2'.").arg(field, tableName));
    if (sql.trimmed().isEmpty())
        return fail(QStringLiteral("The expression of custom field '%1' is empty.").arg(field));
    const auto created = table->addField(field);
    // The expression is what makes this a custom field. Other methods recognise one by its text
    // not being empty, which is also why an empty expression is refused above.
    created->setFldSQL(sql);
    created->setFldType(200);
    created->setFldTypeName(QStringLiteral("VARCHAR"));
    created->setFldAttribute(0);
    created->setFldEdit(false);
    created->setFldAdd(false);
    return true;
}

bool FEN::ChangeCustomField(const QString& tableName, const QString& field, const QString& sql)
{
    begin();
    const auto table = requireTable(tableName);
    if (!table)
        return false;
    const auto found = requireCustomField(table, field);
    if (!found)
        return false;
    if (sql.trimmed().isEmpty())
        return fail(QStringLiteral("The expression of custom field '%1' is empty.").arg(field));
    // Only the expression changes. Type, captions and page settings of the field stay as they
    // were.
    found->setFldSQL(sql);
    return true;
}

bool FEN::RenameCustomField(const QString& tableName, const QString& oldName, const QString& newName)
{
    begin();
    const auto table = requireTable(tableName);
    if (!table)
        return false;
    const auto found = requireCustomField(table, oldName);
    if (!found)
        return false;
    if (!isFieldName(newName))
        return fail(
            QStringLiteral("Invalid field name '%1'. Please use alphanumeric characters only.").arg(newName));
    // The rename goes through the collection and not through the field alone, because the
    // collection has to notice a name that is already taken.
    if (!table->Fields()->renameMember(*found, newName))
        return fail(QStringLiteral("Field '%1' already exists in '%2'.").arg(newName, tableName));
    return true;
}

bool FEN::UnloadCustomField(const QString& tableName, const QString& field)
{
    begin();
    const auto table = requireTable(tableName);
    if (!table)
        return false;
    // This check is what keeps a field that comes from a database column from being removed by
    // this method.
    if (!requireCustomField(table, field))
        return false;
    return table->Fields()->remove(field);
}

// Without a database only the object is registered; its columns, and the copying of same-named
// fields' settings that the toggle asks for, come from the database when the view is read.
bool FEN::LoadCustomView(const QString& name, const QString& sql, bool copySettings)
{
    begin();
    // The statement is checked before the object is created, so an empty one leaves no object
    // without content in the project.
    if (sql.trimmed().isEmpty())
        return fail(QStringLiteral("The SQL of custom view '%1' is empty.").arg(name));
    std::shared_ptr<FENTable> created;
    if (!addObject(name, QStringLiteral("CUSTOMVIEW"), &created))
        return false;
    created->setTblCustomSQL(sql);
    // The request is stored on the view for later synchronising as well as being passed to the
    // first read. The parameter hides the helper function of the same name inside this method.
    created->setCopySettingsRequested(copySettings);
    // A statement that cannot be described still makes the object: TblCustomError says why.
    readCustomView(*created, copySettings);
    // Clears the message that a failed read may have left, because the view was created and the
    // call succeeds. The reason is still kept on the object itself.
    begin();
    return true;
}

bool FEN::LoadView(const QString& name, const QString& sql, bool copySettings)
{
    begin();
    if (!checkNewObjectName(name))
        return false;
    // The service creates the view, so it can also supply the columns. If it returns nothing, the
    // call ends before a statement is stored.
    const auto created = schema().addView(*m_project, name);
    if (!created)
        return false;
    created->setTblSQL(sql);
    created->setCopySettingsRequested(copySettings);
    // The view is new, so the set of fields to keep is empty and any of its fields may take
    // settings.
    if (copySettings)
        copyFieldSettingsFromSources(*m_project, *created, sql, {});
    return true;
}

bool FEN::ChangeCustomViewToView(const QString& source, const QString& target)
{
    begin();
    const auto table = requireTable(source);
    if (!table)
        return false;
    if (table->TblType() != u"CUSTOMVIEW")
        return fail(QStringLiteral("'%1' is not a custom view.").arg(source));
    if (target.trimmed().isEmpty())
        return fail(QStringLiteral("The name of the view is empty."));
    // The comparison is exact, so changing only the case of the name also goes through the rename.
    // The rename runs first: if it is refused, the object is still an intact custom view.
    if (target != table->TblName() && !m_project->DB()->Tables()->Change(table->TblName(), target))
        return false;
    table->setTblType(QStringLiteral("VIEW"));
    // The statement has to be moved to the view before the custom one is cleared. The object then
    // no longer counts as a custom view, and SyncCustom refuses it.
    table->setTblSQL(table->TblCustomSQL());
    table->setTblCustomSQL(QString());
    table->setTblCustomError(QString());
    return true;
}

// A report starts with the fields of its source (with their settings); a custom file (no source)
// has none. The caller sets the report type.
bool FEN::LoadReport(const QString& name, const QString& sourceTable)
{
    begin();
    std::shared_ptr<FENTable> source;
    // The source is looked up before the report is created, so a wrong source name does not leave
    // an empty report behind.
    if (!sourceTable.isEmpty()) {
        source = m_project->table(sourceTable);
        if (!source)
            return fail(QStringLiteral("Source table '%1' not found.").arg(sourceTable));
    }
    std::shared_ptr<FENTable> created;
    if (!addObject(name, QStringLiteral("REPORT"), &created))
        return false;
    created->setTblRptSrc(sourceTable);
    if (source) {
        // The fields are created under the source's names and then filled. The key is left out of
        // the copy because each new field already has it.
        for (const auto& field : source->Fields()->items()) {
            const auto copy = created->addField(field->FldName());
            copy->bag().copyValuesFrom(field->bag(),
                                       PropFlag::Key | PropFlag::Computed | PropFlag::Transient);
        }
    }
    return true;
}

bool FEN::LoadChart(const QString& chart, const QString& tableName)
{
    begin();
    const auto table = requireTable(tableName);
    if (!table)
        return false;
    if (chart.trimmed().isEmpty())
        return fail(QStringLiteral("The chart name is empty."));
    // Chart names have to be unique within their object only; two objects may each have a chart of
    // the same name.
    if (table->Charts()->contains(chart))
        return fail(QStringLiteral("Chart '%1' already exists in '%2'.").arg(chart, tableName));
    table->addChart(chart);
    return true;
}

bool FEN::CopyChart(const QString& oldChart, const QString& newChart, const QString& tableName)
{
    begin();
    const auto table = requireTable(tableName);
    if (!table)
        return false;
    const auto original = table->Charts()->find(oldChart);
    if (!original)
        return fail(QStringLiteral("Chart '%1' not found in '%2'.").arg(oldChart, tableName));
    if (newChart.trimmed().isEmpty())
        return fail(QStringLiteral("The chart name is empty."));
    if (table->Charts()->contains(newChart))
        return fail(QStringLiteral("Chart '%1' already exists in '%2'.").arg(newChart, tableName));
    // The chart is created only after the original has been found and the new name accepted, so
    // the steps below have both objects to work with.
    const auto copy = table->addChart(newChart);
    for (const PropDef& def : PropertyCatalogue::instance().properties(ObjectKind::Chart)) {
        // The copy keeps its own name and its own sequence number, since taking over the
        // original's would give two charts the same place. Values that are not stored are skipped
        // as well.
        if (def.is(PropFlag::Key) || def.index == ChartProp::ChartSeq || !def.isStored())
            continue;
        copy->setValue(def.index, original->bag().value(def.index));
    }
    for (const auto& [name, value] : original->bag().extras())
        copy->SetV(name, QVariant(value));
    // Extension attributes, phrases and scripts are kept outside the chart, filed by object and
    // chart name. Each of them has to be copied separately, or the new chart would lack them.
    m_project->extensionAttributes().copyObject(ExtensionLevel::Chart, table->TblName(),
                                                original->ChartName(), table->TblName(), newChart);
    m_project->Language()->copyObject(PhraseKind::Chart, table->TblName(), original->ChartName(),
                                      table->TblName(), newChart);
    // The loop runs over a copy of the list, because putScript can add to the project's scripts
    // while they are being walked.
    for (const auto& script : std::vector(m_project->scripts())) {
        if (script->CodeType() == u"Chart" && same(script->L1Key(), table->TblName()) &&
            same(script->L2Key(), original->ChartName())) {
            // Only the chart part of the key changes. Script type, object name and the rest stay,
            // so the copied script takes the same role for the new chart.
            ScriptKey key = script->key();
            key.l2Key = newChart;
            m_project->putScript(key, script->ScriptCode());
        }
    }
    return true;
}

bool FEN::DeleteMasterDetail(const QString& master, const QString& detail)
{
    begin();
    if (!m_project->DeleteMasterDetail(master, detail))
        return fail(QStringLiteral("Relationship '%1' - '%2' not found.").arg(master, detail));
    return true;
}

// Copies how the source's pages behave (every setting but its name, kind, sources, caption, filter,
// security and output files), its object-level extension attributes, and on request its
// relationships (the target taking the source's place) and its scripts.
bool FEN::CopyTableSettings(const QString& source, const QString& target, bool copyMasterDetails,
                            bool copyEvents)
{
    begin();
    const auto from = requireTable(source);
    if (!from)
        return false;
    const auto to = requireTable(target);
    if (!to)
        return false;
    // The objects are compared, not the names given, so the same object is recognised even if it
    // was named twice in different spelling.
    if (from == to)
        return fail(QStringLiteral("Source and target are the same object."));
    // From here on the names stored in the objects are used, so new keys and relationships get
    // their proper spelling and not that of the caller.
    const QString fromName = from->TblName();
    const QString toName = to->TblName();
    copySettings(*from, *to);
    m_project->extensionAttributes().copyObject(ExtensionLevel::Table, fromName, QString(), toName,
                                                QString());
    if (copyMasterDetails) {
        // A copy of the list is walked, because each relationship added below extends the
        // original.
        for (const auto& relationship : std::vector(m_project->masterDetails().items())) {
            if (!relationship->refersTo(fromName))
                continue;
            // Each side that refers to the source is replaced separately. Copying Orders to
            // Archive turns Orders - Items into Archive - Items, and a relationship of Orders with
            // itself becomes one of Archive with itself.
            const QString master =
                same(relationship->MasterTable(), fromName) ? toName : relationship->MasterTable();
            const QString detail =
                same(relationship->DetailTable(), fromName) ? toName : relationship->DetailTable();
            const auto copy = m_project->masterDetails().add(master, detail);
            if (!copy)
                continue; // the target has this relationship already
            // The field pairs are numbered from 1, so the loop includes the count itself.
            for (int i = 1; i <= relationship->FieldCount(); ++i)
                copy->AddRelation(relationship->MasterField(i), relationship->DetailField(i));
            copy->setEnforceReferentialIntegrity(relationship->EnforceReferentialIntegrity());
            copy->setCascadeUpdate(relationship->CascadeUpdate());
            copy->setCascadeDelete(relationship->CascadeDelete());
        }
    }
    if (copyEvents) {
        // Scripts are chosen by their first key alone, so those for single fields or charts of the
        // source come along too, with their second key unchanged.
        for (const auto& script : std::vector(m_project->scripts())) {
            if (!same(script->L1Key(), fromName))
                continue;
            ScriptKey key = script->key();
            key.l1Key = toName;
            m_project->putScript(key, script->ScriptCode());
        }
    }
    return true;
}

// An empty source field copies nothing (the caller calls for target fields without a counterpart).
bool FEN::CopyFieldSettings(const QString& sourceTable, const QString& sourceField,
                            const QString& targetTable, const QString& targetField)
{
    begin();
    const auto fromTable = requireTable(sourceTable);
    if (!fromTable)
        return false;
    const auto toTable = requireTable(targetTable);
    if (!toTable)
        return false;
    // Both objects have been checked by now, so a wrong table name is still reported even when
    // there is no field to copy.
    if (sourceField.isEmpty())
        return true;
    const auto from = fromTable->Fields()->find(sourceField);
    if (!from)
        return fail(QStringLiteral("Field '%1' not found in '%2'.").arg(sourceField, sourceTable));
    const auto to = toTable->Fields()->find(targetField);
    if (!to)
        return fail(QStringLiteral("Field '%1' not found in '%2'.").arg(targetField, targetTable));
    if (from == to)
        return true;
    // The field's own settings are copied first, then what is filed elsewhere under its name:
    // extension attributes and phrases.
    copySettings(*from, *to);
    m_project->extensionAttributes().copyObject(ExtensionLevel::Field, fromTable->TblName(), from->FldName(),
                                                toTable->TblName(), to->FldName());
    m_project->Language()->copyObject(PhraseKind::Field, fromTable->TblName(), from->FldName(),
                                      toTable->TblName(), to->FldName());
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Scripts

void FEN::AddCustomScript(const QString& scriptType, const QString& codeType, const QString& name,
                          const QString& ctrlId, const QString& key1, const QString& key2,
                          const QString& code)
{
    begin();
    // The six parts together form the key of the script and are passed by position.
    // GetCustomScript builds its key in the same order, and the two have to agree for a script to
    // be found again.
    m_project->putScript({scriptType, codeType, name, ctrlId, key1, key2}, code);
}

QString FEN::GetCustomScript(const QString& scriptType, const QString& codeType, const QString& name,
                             const QString& ctrlId, const QString& key1, const QString& key2) const
{
    const auto script = m_project->ScriptItem({scriptType, codeType, name, ctrlId, key1, key2});
    // An empty text is returned both for a missing script and for one without code. The error text
    // is left alone, so the caller cannot tell the two apart here.
    return script ? script->ScriptCode() : QString();
}

// ---------------------------------------------------------------------------------------------------
// Extensions

bool FEN::AddExtension(const QString& name, const QString& templateName, const QString& manifestFile)
{
    begin();
    if (name.trimmed().isEmpty())
        return fail(QStringLiteral("The extension has no name."));
    // Adding an extension that is already there updates its template and manifest and creates no
    // second entry.
    auto extension = m_project->Extensions()->find(name);
    if (!extension) {
        extension = std::make_shared<FENExtension>(m_project->context());
        // The name is written before the extension joins the collection, because the collection
        // finds its members by name.
        extension->bag().setValue(ExtensionProp::Name, PropValue(name));
        m_project->Extensions()->append(extension);
        m_project->context()->markChanged();
    }
    extension->setTemplate(templateName);
    extension->setManifestFile(manifestFile);
    return true;
}

QVariant FEN::GetExtProjAtt(const QString& extension, const QString& attribute) const
{
    // The table and field places of the key are left empty, as the attribute belongs to the
    // project as a whole. The get and set methods have to leave the same places empty to meet the
    // same entry.
    return m_project->extensionAttributes().get(ExtensionLevel::Project, extension, {}, {}, attribute);
}

bool FEN::SetExtProjAtt(const QString& extension, const QString& attribute, const QVariant& value)
{
    // An incomplete key is refused with false and without a message, since these methods do not
    // touch the error text.
    if (extension.isEmpty() || attribute.isEmpty())
        return false;
    // The store tells whether the value really changed, and only then is the project marked.
    // Setting the same value again still returns true but does not make the project unsaved.
    if (m_project->extensionAttributes().set(ExtensionLevel::Project, extension, {}, {}, attribute, value))
        m_project->context()->markChanged();
    return true;
}

QVariant FEN::GetExtTblAtt(const QString& extension, const QString& table, const QString& attribute) const
{
    // The object name fills the first place of the key and the second stays empty, which separates
    // these attributes from those of its fields and charts.
    return m_project->extensionAttributes().get(ExtensionLevel::Table, extension, table, {}, attribute);
}

bool FEN::SetExtTblAtt(const QString& extension, const QString& table, const QString& attribute,
                       const QVariant& value)
{
    if (extension.isEmpty() || table.isEmpty() || attribute.isEmpty())
        return false;
    if (m_project->extensionAttributes().set(ExtensionLevel::Table, extension, table, {}, attribute, value))
        m_project->context()->markChanged();
    return true;
}

QVariant FEN::GetExtFldAtt(const QString& extension, const QString& table, const QString& field,
                           const QString& attribute) const
{
    return m_project->extensionAttributes().get(ExtensionLevel::Field, extension, table, field, attribute);
}

bool FEN::SetExtFldAtt(const QString& extension, const QString& table, const QString& field,
                       const QString& attribute, const QVariant& value)
{
    if (extension.isEmpty() || table.isEmpty() || field.isEmpty() || attribute.isEmpty())
        return false;
    // The level is part of the lookup, so a field and a chart of the same name in one object do
    // not share their attributes.
    if (m_project->extensionAttributes().set(ExtensionLevel::Field, extension, table, field, attribute,
                                             value))
        m_project->context()->markChanged();
    return true;
}

QVariant FEN::GetExtChartAtt(const QString& extension, const QString& table, const QString& chart,
                             const QString& attribute) const
{
    return m_project->extensionAttributes().get(ExtensionLevel::Chart, extension, table, chart, attribute);
}

bool FEN::SetExtChartAtt(const QString& extension, const QString& table, const QString& chart,
                         const QString& attribute, const QVariant& value)
{
    if (extension.isEmpty() || table.isEmpty() || chart.isEmpty() || attribute.isEmpty())
        return false;
    if (m_project->extensionAttributes().set(ExtensionLevel::Chart, extension, table, chart, attribute,
                                             value))
        m_project->context()->markChanged();
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Locales and language phrases

QString FEN::GetLocales() const
{
    QStringList ids;
    // The locale id is the first part of the entry's key, and SaveLocale stores entries under that
    // part alone.
    for (const auto& entry : m_project->locales().entries())
        ids.append(entry.key[0]);
    return toCommaText(ids);
}

QString FEN::LoadLocale(const QString& id) const
{
    const QString* json = m_project->locales().find({id});
    // The search gives a pointer into the project's store, null when the locale has no
    // customisation. The text is returned as a copy, so the caller holds nothing that a later
    // change could invalidate.
    return json ? *json : QString();
}

// Saving the empty text removes the customisation.
bool FEN::SaveLocale(const QString& id, const QString& json)
{
    begin();
    if (id.trimmed().isEmpty())
        return fail(QStringLiteral("The locale has no id."));
    // Both calls report whether something changed. Removing a locale that was not customised, or
    // saving the same text again, therefore succeeds without marking the project.
    const bool changed =
        json.isEmpty() ? m_project->locales().remove({id}) : m_project->locales().set({id}, json);
    if (changed)
        m_project->context()->markChanged();
    return true;
}

bool FEN::DeleteLocale(const QString& id)
{
    begin();
    // Unlike saving an empty text, deleting a locale that has no customisation is reported as an
    // error.
    if (!m_project->locales().remove({id}))
        return fail(QStringLiteral("Locale '%1' is not customised.").arg(id));
    m_project->context()->markChanged();
    return true;
}

bool FEN::LoadLanguagePhrasesFromFile(const QString& file)
{
    begin();
    QString error;
    if (!m_project->Language()->loadFromFile(file, &error))
        return fail(error);
    return true;
}

bool FEN::SaveLanguagePhrasesToFile(const QString& file)
{
    begin();
    QString error;
    if (!m_project->Language()->saveToFile(file, &error))
        return fail(error);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// History

int FEN::GetProjectCommits(const QString& file, int max)
{
    begin();
    ProjectHistory history(QFileInfo(file).absoluteFilePath());
    QString error;
    // The result is empty when the history cannot be read, which is different from a list without
    // entries.
    const auto entries = history.entries(max, &error);
    if (!entries) {
        // The old list is cleared so that the commits of another file, or of an earlier call, are
        // not shown as this one's. The result 0 also stands for a history without entries, and the
        // error text tells the two apart.
        m_project->setCommits({});
        fail(QStringLiteral("The history of %1 cannot be read: %2").arg(file, error));
        return 0;
    }
    std::vector<std::shared_ptr<FENCommitItem>> items;
    for (const HistoryEntry& entry : *entries) {
        auto item = std::make_shared<FENCommitItem>(m_project->context());
        item->setCommitId(entry.commitId);
        item->setMessage(entry.message);
        item->setCommitDateAsString(entry.date);
        item->setVersion(entry.version);
        items.push_back(item);
    }
    // The list is replaced as a whole only after all entries have been converted, and the count
    // returned is that of the project's new list.
    m_project->setCommits(std::move(items));
    return m_project->commitCount();
}

bool FEN::ResetProjectToCommit(const QString& file, const QString& commitId)
{
    begin();
    QString error;
    // Only the file and its history are involved. The project in memory is not reloaded here, so
    // the caller has to call Load to see the state it was reset to.
    if (!ProjectHistory(QFileInfo(file).absoluteFilePath()).reset(commitId, &error))
        return fail(error);
    return true;
}

// The project's remote: the project variables GitRemoteUrl, GitUserName and GitPassword. The history
// repository beside the project file is what goes to the remote, under the branch it has here.
namespace {

// The three values are passed by position: address, user name, password. A variable that is not
// set gives an empty text.
GitRemote projectRemote(const FENProjectVariables& variables)
{
    return {variables.GetV(QStringLiteral("GitRemoteUrl")).toString(),
            variables.GetV(QStringLiteral("GitUserName")).toString(),
            variables.GetV(QStringLiteral("GitPassword")).toString()};
}

} // namespace

QString GitStatusText(int ahead, int behind)
{
    QStringList parts;
    if (ahead > 0)
        parts << QStringLiteral("\u2191%1").arg(ahead);
    if (behind > 0)
        parts << QStringLiteral("\u2193%1").arg(behind);
    return parts.join(u' ');
}

// Creates the history object only when there is a file name. The optional lets the caller declare
// it first and have it filled here, and false means the error is already set.
bool FEN::gitHistory(const QString& file, std::optional<ProjectHistory>* history)
{
    if (file.trimmed().isEmpty())
        return fail(QStringLiteral("No project file is open."));
    history->emplace(QFileInfo(file).absoluteFilePath());
    return true;
}

QString FEN::FetchProjectFromGit(const QString& file)
{
    begin();
    std::optional<ProjectHistory> history;
    if (!gitHistory(file, &history))
        return {};
    GitDistance distance;
    QString error;
    // Fetching only measures the distance between the two sides; taking or sending entries is left
    // to the other methods.
    if (!history->fetch(projectRemote(m_project->variables()), &distance, &error)) {
        fail(error);
        return {};
    }
    // The text is empty when both sides are level, and also after a failure, so the caller has to
    // look at the error text to tell which it was.
    return GitStatusText(distance.ahead, distance.behind);
}

bool FEN::PullProjectFromGit(const QString& file)
{
    begin();
    std::optional<ProjectHistory> history;
    if (!gitHistory(file, &history))
        return false;
    QString error;
    // The right side runs only if the pull failed. It stores the message and gives false, so the
    // whole expression is true exactly on success.
    return history->pull(projectRemote(m_project->variables()), &error) || fail(error);
}

bool FEN::PushProjectToGit(const QString& file)
{
    begin();
    std::optional<ProjectHistory> history;
    if (!gitHistory(file, &history))
        return false;
    QString error;
    return history->push(projectRemote(m_project->variables()), &error) || fail(error);
}

// Synchronising moves the history forward in the one direction it can: the remote's new entries
// are taken, or the local ones sent. When both sides have entries of their own nothing is changed
// and the caller is told, since one project file cannot be merged line by line.
bool FEN::SyncProjectToGit(const QString& file)
{
    begin();
    std::optional<ProjectHistory> history;
    if (!gitHistory(file, &history))
        return false;
    // The remote is read once and used for fetching as well as for the pull or push that follows,
    // so both steps address the same place.
    const GitRemote remote = projectRemote(m_project->variables());
    GitDistance distance;
    QString error;
    // The distance has to be measured first, because the choice of direction below depends on it.
    if (!history->fetch(remote, &distance, &error))
        return fail(error);
    // With 2 local and 3 remote entries the message shows each count with its own arrow. The check
    // has to come before the two below, or the first of them would pull although local entries
    // exist.
    if (distance.ahead > 0 && distance.behind > 0)
        return fail(QStringLiteral("The project was changed both here (%1) and in the remote (%2); "
                                   "reset it to one side before synchronising.")
                        .arg(GitStatusText(distance.ahead, 0), GitStatusText(0, distance.behind)));
    if (distance.behind > 0)
        return history->pull(remote, &error) || fail(error);
    if (distance.ahead > 0)
        return history->push(remote, &error) || fail(error);
    // Neither side has new entries, so there is nothing to move and the call succeeds.
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Generation

// GenCheck and GenScript live in fengeneration.cpp.

} // namespace qelvo
