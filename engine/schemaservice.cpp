#include "schemaservice.h"

#include "fenproject.h"
#include "orlentaschemasource.h"
#include "schemaloader.h"
#include "schemasync.h"

#include <QSet>

#include <map>

namespace qelvo {

namespace {

bool isDatabaseObject(const FENTable& table)
{
    return table.TblType() == u"TABLE" || table.TblType() == u"VIEW";
}

QString syncTitle(const FENProject& project, const FENDatabase& database)
{
    return QStringLiteral("Synchronisation of project '%1' with database '%2' (%3)")
        .arg(project.ProjName(), database.DBName(), database.DBType());
}

QString lines(const QStringList& items)
{
    return items.join(QStringLiteral("\r\n"));
}

// The entry of the table list for a name: the one spelled exactly so, else one that differs in letter
// case only.
const SchemaEntry* findEntry(const QList<SchemaEntry>& listed, const QString& name)
{
    for (const SchemaEntry& entry : listed) {
        if (entry.name == name)
            return &entry;
    }
    for (const SchemaEntry& entry : listed) {
        if (entry.name.compare(name, Qt::CaseInsensitive) == 0)
            return &entry;
    }
    return nullptr;
}

} // namespace

// What one reading of the whole database gave.
struct SchemaService::Reading
{
    std::unique_ptr<SchemaSource> source;
    QList<SchemaEntry> listed;
    std::vector<SchemaTable> read;
    // The database could not be reached or gave no answer.
    QString error;
    // Tables and views that could not be read, with the reasons: they are compared by their presence
    // only, so that what could not be read is neither removed nor changed.
    QStringList failures;
};

SchemaService::SchemaService() : m_factory([] { return std::make_unique<OrlentaSchemaSource>(); }) {}

SchemaService::~SchemaService() = default;

void SchemaService::setSourceFactory(SchemaSourceFactory factory)
{
    release();
    m_factory = std::move(factory);
}

void SchemaService::release()
{
    m_kept.reset();
    m_keptProject = nullptr;
    m_keptValues = {};
}

std::unique_ptr<SchemaSource> SchemaService::connect(FENProject& project, const ConnectionValues& values,
                                                     bool keep, QString* error)
{
    if (keep && m_kept && m_keptProject == &project && m_keptValues == values)
        return std::move(m_kept);
    std::unique_ptr<SchemaSource> source = m_factory ? m_factory() : nullptr;
    if (!source) {
        *error = QStringLiteral("No schema reader is available.");
        return nullptr;
    }
    if (!source->open(readerArguments(values, true), qint32(m_appHandle))) {
        *error =
            source->error().isEmpty() ? QStringLiteral("The database could not be opened.") : source->error();
        return nullptr;
    }
    return source;
}

void SchemaService::finishReading(FENProject& project, std::unique_ptr<SchemaSource> source)
{
    const auto database = project.DB();
    if (source && database && project.DynamicLoadDB()) {
        m_kept = std::move(source);
        m_keptProject = &project;
        m_keptValues = ConnectionValues::fromDatabase(*database);
    }
}

bool SchemaService::readDatabase(FENProject& project, Reading& reading)
{
    const auto database = project.DB();
    reading.source = connect(project, ConnectionValues::fromDatabase(*database), false, &reading.error);
    if (!reading.source)
        return false;
    reading.listed = reading.source->tables();
    if (project.DynamicLoadDB()) {
        // Only what is loaded has fields to compare; the rest is compared by its presence.
        for (const SchemaEntry& entry : reading.listed) {
            const auto object = database->Tables()->find(entry.name);
            if (!object || !isDatabaseObject(*object) || !object->TblLoaded())
                continue;
            const auto read = reading.source->read(entry.name);
            if (read && !read->empty())
                reading.read.push_back(read->front());
            else
                reading.failures.append(entry.name + QStringLiteral(": ") + reading.source->error());
        }
        return true;
    }
    auto read = reading.source->read(QString());
    if (!read) {
        reading.error = reading.source->error().isEmpty() ? QStringLiteral("The schema could not be read.")
                                                          : reading.source->error();
        return false;
    }
    reading.read = std::move(*read);
    QSet<QString> names;
    for (const SchemaTable& table : reading.read)
        names.insert(table.name);
    QStringList missing;
    for (const SchemaEntry& entry : reading.listed) {
        if (!names.contains(entry.name))
            missing.append(entry.name);
    }
    if (!missing.isEmpty()) {
        const QString reason = reading.source->error();
        reading.failures.append(
            reason.isEmpty() ? QStringLiteral("Not read: ") + missing.join(QStringLiteral(", ")) : reason);
    }
    return true;
}

QString SchemaService::report(FENProject& project, const QString& title, const QStringList& items)
{
    QString error;
    QString path = writeSyncReport(project, title, items, &error);
    project.setSyncLog(path);
    return path;
}

bool SchemaService::reportFailure(FENProject& project, const QString& title, const QString& message,
                                  const QStringList& details)
{
    project.setError(message);
    report(project, title, QStringList{message} + details);
    if (const auto database = project.DB())
        m_failedDatabase = database->DBVar();
    return false;
}

std::shared_ptr<FENTable> SchemaService::databaseObject(FENProject& project, const QString& name)
{
    const auto database = project.DB();
    if (!database) {
        project.setError(QStringLiteral("No database is loaded."));
        return nullptr;
    }
    auto object = database->Tables()->find(name);
    if (!object) {
        project.setError(QStringLiteral("Object '%1' not found.").arg(name));
        return nullptr;
    }
    if (!isDatabaseObject(*object)) {
        project.setError(
            QStringLiteral("'%1' is not a table or view of the database: only tables and views are read "
                           "from the database.")
                .arg(name));
        return nullptr;
    }
    return object;
}

// ---------------------------------------------------------------------------------------------------

bool SchemaService::loadDatabase(FENProject& project, const ConnectionValues& values)
{
    release();
    m_failedDatabase.clear();
    const bool dynamic = project.DynamicLoadDB();
    QString error;
    std::unique_ptr<SchemaSource> source = connect(project, values, false, &error);
    if (!source) {
        project.setError(error);
        return false;
    }
    const QList<SchemaEntry> listed = source->tables();
    std::vector<SchemaTable> read;
    if (!dynamic) {
        auto all = source->read(QString());
        if (!all) {
            project.setError(source->error().isEmpty() ? QStringLiteral("The schema could not be read.")
                                                       : source->error());
            return false;
        }
        read = std::move(*all);
    }

    // Everything is read: the project's database is replaced only now.
    project.removeDatabase();
    const auto database = project.createDatabase();
    values.storeIn(*database);
    const QString quote = source->quote();
    database->setDBQuoteS(quote);
    database->setDBQuoteE(quote == u"[" ? QStringLiteral("]") : quote);
    database->setDBDBMSName(productNameOf(schemaKindOf(values.dbType)));
    database->setDBDBMSVer(source->serverVersion());

    std::map<QString, const SchemaTable*> readByName;
    for (const SchemaTable& table : read)
        readByName.emplace(table.name, &table);
    QSet<QString> seen;
    QStringList warnings;
    for (const SchemaEntry& entry : listed) {
        if (seen.contains(entry.name.toCaseFolded())) {
            warnings.append(QStringLiteral("The database has more than one table or view named '%1' (in "
                                           "different schemas or letter cases); the project holds the first.")
                                .arg(entry.name));
            continue;
        }
        seen.insert(entry.name.toCaseFolded());
        if (dynamic) {
            SchemaLoader::addUnloadedTable(*database, entry);
            continue;
        }
        const auto found = readByName.find(entry.name);
        if (found != readByName.end()) {
            SchemaLoader::addTable(*database, *found->second);
            continue;
        }
        // Asked for alone, the reader says why this one failed; the object stays unloaded, to be
        // loaded again later, and says so when it is switched on for generation.
        const auto again = source->read(entry.name);
        if (again && !again->empty()) {
            SchemaLoader::addTable(*database, again->front());
            continue;
        }
        const QString reason =
            source->error().isEmpty() ? QStringLiteral("it could not be read.") : source->error();
        const auto object = SchemaLoader::addUnloadedTable(*database, entry);
        if (object)
            object->setTblError(reason);
        warnings.append(QStringLiteral("'%1' was not loaded: %2").arg(entry.name, reason));
    }
    project.setProjErrDb(lines(warnings));
    if (dynamic)
        finishReading(project, std::move(source));
    return true;
}

QStringList SchemaService::databaseNames(FENProject& project, const ConnectionValues& values)
{
    std::unique_ptr<SchemaSource> source = m_factory ? m_factory() : nullptr;
    if (!source) {
        project.setError(QStringLiteral("No schema reader is available."));
        return {};
    }
    if (!source->open(readerArguments(values, false), qint32(m_appHandle))) {
        project.setError(source->error().isEmpty() ? QStringLiteral("The server could not be reached.")
                                                   : source->error());
        return {};
    }
    return source->databaseNames();
}

int SchemaService::checkDatabase(FENProject& project)
{
    m_failedDatabase.clear();
    project.setSyncLog(QString());
    const auto database = project.DB();
    if (!database) {
        project.setError(QStringLiteral("No database is loaded."));
        return 0;
    }
    Reading reading;
    if (!readDatabase(project, reading)) {
        project.setError(reading.error);
        m_failedDatabase = database->DBVar();
        return 0;
    }
    SchemaSync sync(*database, project.DynamicLoadDB());
    sync.compareDatabase(reading.listed, reading.read);
    // Differences lead to a synchronisation, whose report names what could not be read; without
    // them, what could not be read is the news.
    if (sync.count() == 0 && !reading.failures.isEmpty()) {
        reportFailure(project, syncTitle(project, *database),
                      QStringLiteral("Some tables or views of the database could not be read:\r\n") +
                          lines(reading.failures),
                      {});
        m_failedDatabase.clear();
        return -1;
    }
    return sync.count();
}

bool SchemaService::synchronizeDatabase(FENProject& project)
{
    m_failedDatabase.clear();
    project.setSyncLog(QString());
    const auto database = project.DB();
    if (!database) {
        project.setError(QStringLiteral("No database is loaded."));
        return false;
    }
    const QString title = syncTitle(project, *database);
    Reading reading;
    if (!readDatabase(project, reading))
        return reportFailure(project, title, reading.error, {});
    SchemaSync sync(*database, project.DynamicLoadDB());
    sync.compareDatabase(reading.listed, reading.read);
    QStringList done = sync.apply();
    if (done.isEmpty() && reading.failures.isEmpty())
        done.append(QStringLiteral("The project and the database were already the same."));
    finishReading(project, std::move(reading.source));
    if (reading.failures.isEmpty()) {
        report(project, title, done);
        return true;
    }
    // The database was reached and everything else is synchronised: the caller rebuilds its view of
    // the project (no failing database is named) and shows what was left.
    const QString message = QStringLiteral("These tables or views of the database could not be read and were "
                                           "left as they were:\r\n") +
                            lines(reading.failures);
    reportFailure(project, title, message, done);
    m_failedDatabase.clear();
    return false;
}

void SchemaService::autoSynchronize(FENProject& project)
{
    m_failedDatabase.clear();
    const auto database = project.DB();
    if (!database || !project.AutoSync())
        return;
    Reading reading;
    if (!readDatabase(project, reading)) {
        m_failedDatabase = database->DBVar();
        return;
    }
    SchemaSync sync(*database, project.DynamicLoadDB());
    sync.compareDatabase(reading.listed, reading.read);
    if (sync.count() == 0)
        return;
    QStringList done = sync.apply();
    if (!reading.failures.isEmpty())
        done << QStringLiteral("These tables or views could not be read and were left as they were:")
             << reading.failures;
    report(project, syncTitle(project, *database), done);
    finishReading(project, std::move(reading.source));
}

int SchemaService::checkTable(FENProject& project, const QString& name)
{
    m_failedDatabase.clear();
    project.setSyncLog(QString());
    const auto object = databaseObject(project, name);
    if (!object)
        return 0;
    const auto database = project.DB();
    const QString title = syncTitle(project, *database);
    QString error;
    std::unique_ptr<SchemaSource> source =
        connect(project, ConnectionValues::fromDatabase(*database), false, &error);
    if (!source) {
        project.setError(error);
        m_failedDatabase = database->DBVar();
        return 0;
    }
    const SchemaEntry* entry = findEntry(source->tables(), object->TblName());
    if (!entry) {
        reportFailure(project, title,
                      QStringLiteral("'%1' is no longer in the database. Synchronise the whole database to "
                                     "remove it from the project.")
                          .arg(object->TblName()),
                      {});
        return -1;
    }
    SchemaSync sync(*database, project.DynamicLoadDB());
    if (!object->TblLoaded()) {
        sync.compareTable(*object, SchemaTable{entry->name, entry->type, {}, {}});
        return sync.count();
    }
    const auto read = source->read(entry->name);
    if (!read || read->empty()) {
        reportFailure(project, title,
                      QStringLiteral("'%1' could not be read: %2").arg(entry->name, source->error()), {});
        return -1;
    }
    sync.compareTable(*object, read->front());
    return sync.count();
}

bool SchemaService::synchronizeTable(FENProject& project, const QString& name)
{
    m_failedDatabase.clear();
    project.setSyncLog(QString());
    const auto object = databaseObject(project, name);
    if (!object)
        return false;
    const auto database = project.DB();
    const QString title = syncTitle(project, *database);
    QString error;
    std::unique_ptr<SchemaSource> source =
        connect(project, ConnectionValues::fromDatabase(*database), false, &error);
    if (!source)
        return reportFailure(project, title, error, {});
    const SchemaEntry* entry = findEntry(source->tables(), object->TblName());
    if (!entry)
        return reportFailure(
            project, title,
            QStringLiteral("'%1' is no longer in the database. Synchronise the whole database "
                           "to remove it from the project.")
                .arg(object->TblName()),
            {});
    SchemaSync sync(*database, project.DynamicLoadDB());
    if (!object->TblLoaded()) {
        sync.compareTable(*object, SchemaTable{entry->name, entry->type, {}, {}});
    } else {
        const auto read = source->read(entry->name);
        if (!read || read->empty())
            return reportFailure(
                project, title,
                QStringLiteral("'%1' could not be read: %2").arg(entry->name, source->error()), {});
        sync.compareTable(*object, read->front());
    }
    QStringList done = sync.apply();
    if (done.isEmpty())
        done.append(QStringLiteral("'%1' and its table in the database were already the same.").arg(name));
    report(project, title, done);
    return true;
}

bool SchemaService::loadTable(FENProject& project, const QString& name)
{
    const auto object = databaseObject(project, name);
    if (!object)
        return false;
    if (object->TblLoaded())
        return true;
    const auto database = project.DB();
    const ConnectionValues values = ConnectionValues::fromDatabase(*database);
    const bool reused = m_kept && m_keptProject == &project && m_keptValues == values;
    QString error;
    std::unique_ptr<SchemaSource> source = connect(project, values, true, &error);
    if (!source) {
        project.setError(error);
        return false;
    }
    auto read = source->read(object->TblName());
    if ((!read || read->empty()) && reused) {
        // The kept connection lists the tables of its time; a table added since needs a new one.
        source = connect(project, values, false, &error);
        if (!source) {
            project.setError(error);
            return false;
        }
        read = source->read(object->TblName());
    }
    if (!read || read->empty()) {
        const SchemaEntry* entry = findEntry(source->tables(), object->TblName());
        if (entry && entry->name != object->TblName())
            read = source->read(entry->name);
    }
    if (!read || read->empty()) {
        project.setError(source->error().isEmpty()
                             ? QStringLiteral("'%1' was not found in the database.").arg(object->TblName())
                             : source->error());
        return false;
    }
    SchemaLoader::fill(*object, read->front());
    finishReading(project, std::move(source));
    return true;
}

bool SchemaService::unloadTable(FENProject& project, const QString& name)
{
    const auto object = databaseObject(project, name);
    if (!object)
        return false;
    if (object->TblLoaded())
        SchemaLoader::unload(*object);
    return true;
}

} // namespace qelvo
