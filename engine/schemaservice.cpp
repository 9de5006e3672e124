/*
 * Reads table structures through a schema reader and loads them into a project, compares them with
 * what it holds, or brings it up to date. Most operations connect with values stored on the
 * project or linked database, read, then pass the result to SchemaLoader for new objects or to
 * SchemaSync, which must compare before it can count or apply. Errors go to the project or to an
 * error argument, and m_failedDatabase names a database that failed. With dynamic loading, a
 * reader can stay open between calls: finishReading stores it and loadTable takes it out again.
 * Linked tables live in the project's own database but are read through their link's connection.
 */
#include "schemaservice.h"

#include "fenproject.h"
#include "orlentaschemasource.h"
#include "schemaloader.h"
#include "schemasync.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <optional>

namespace qelvo {

namespace {

// The match is exact, so a linked table ("LINKTABLE") or an object of another type is refused.
// databaseObject and readDatabase rely on this to leave alone what does not come from the
// project's own database.
bool isDatabaseObject(const FENTable& table)
{
    return table.TblType() == u"TABLE" || table.TblType() == u"VIEW";
}

// Heads the report for project databases and linked ones alike: the second argument decides whose
// name and type are shown.
QString syncTitle(const FENProject& project, const FENDatabase& database)
{
    return QStringLiteral("Synchronisation of project '%1' with database '%2' (%3)")
        .arg(project.ProjName(), database.DBName(), database.DBType());
}

// An empty list gives an empty string, which loadDatabase uses to leave the project without a
// warning text when nothing went wrong.
QString lines(const QStringList& items)
{
    return items.join(QStringLiteral("\r\n"));
}

// The entry of the table list for a name: the one spelled exactly so, else one that differs in letter
// case only.
const SchemaEntry* findEntry(const QList<SchemaEntry>& listed, const QString& name)
{
    // The exact pass has to finish before the loose one starts. With "ORDERS" and "Orders" listed
    // in that order, a search for "Orders" must give the second entry, which a single
    // case-insensitive pass would miss. The result points into the list and is valid as long as
    // that list is.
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
    // Held here so that the caller can hand it to finishReading once the comparison is over;
    // otherwise it goes away with the Reading.
    std::unique_ptr<SchemaSource> source;
    // The full table list in both loading modes, so that objects without a structure in `read` can
    // still be compared by presence.
    QList<SchemaEntry> listed;
    // With dynamic loading this has just those listed objects that the project holds as loaded
    // tables or views and that could be read; otherwise it has what the reader gave for the whole
    // database.
    std::vector<SchemaTable> read;
    // The database could not be reached or gave no answer.
    QString error;
    // Tables and views that could not be read, with the reasons: they are compared by their presence
    // only, so that what could not be read is neither removed nor changed.
    QStringList failures;
};

// The default factory makes a new reader for each connection that is opened. setSourceFactory can
// replace it.
SchemaService::SchemaService() : m_factory([] { return std::make_unique<OrlentaSchemaSource>(); }) {}

SchemaService::~SchemaService() = default;

void SchemaService::setSourceFactory(SchemaSourceFactory factory)
{
    // A kept reader was made by the old factory. Dropping it first makes the next load use the new
    // one.
    release();
    m_factory = std::move(factory);
}

void SchemaService::release()
{
    // Destroys the kept reader. The project pointer and the values are its key and are cleared
    // with it, so that nothing of the old match remains.
    m_kept.reset();
    m_keptProject = nullptr;
    m_keptValues = {};
}

// Gives an open reader that the caller owns, or null with the reason in `error`, which must not be
// null. With `keep` false a new reader is opened and a kept one stays where it is.
std::unique_ptr<SchemaSource> SchemaService::connect(FENProject& project, const ConnectionValues& values,
                                                     bool keep, QString* error)
{
    // A kept reader is reused just for the same project with equal connection values. Moving it
    // out leaves m_kept empty, so it has one owner at a time; the caller returns it through
    // finishReading, or it is destroyed when the caller ends.
    if (keep && m_kept && m_keptProject == &project && m_keptValues == values)
        return std::move(m_kept);
    std::unique_ptr<SchemaSource> source = m_factory ? m_factory() : nullptr;
    if (!source) {
        *error = QStringLiteral("No schema reader is available.");
        return nullptr;
    }
    // The error text of the reader is preferred, with a general text as fallback, so that a
    // failure does not reach the user as an empty message.
    if (!source->open(readerArguments(values, true), qint32(m_appHandle))) {
        *error =
            source->error().isEmpty() ? QStringLiteral("The database could not be opened.") : source->error();
        return nullptr;
    }
    return source;
}

// Takes ownership of the reader in either case: it is kept when the project loads dynamically, and
// destroyed on return when it does not. Callers can therefore pass their reader without testing
// the loading mode.
void SchemaService::finishReading(FENProject& project, std::unique_ptr<SchemaSource> source)
{
    const auto database = project.DB();
    if (source && database && project.DynamicLoadDB()) {
        m_kept = std::move(source);
        m_keptProject = &project;
        // Taken from the database and not from the caller's values, because loadTable builds its
        // own values in the same way and compares them with these.
        m_keptValues = ConnectionValues::fromDatabase(*database);
    }
}

// The project must have a database; the callers test this first. False means that nothing can be
// compared and `error` says why. True can still come with entries in `failures`.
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
            // An object that is new to the project, or known but not loaded, is skipped without a
            // read. It remains in `listed`, which is enough to notice it.
            const auto object = database->Tables()->find(entry.name);
            if (!object || !isDatabaseObject(*object) || !object->TblLoaded())
                continue;
            const auto read = reading.source->read(entry.name);
            // The reader can fail or answer with an empty list; both count as not read. The
            // failure is recorded and the loop goes on, so one bad table does not stop the others.
            if (read && !read->empty())
                reading.read.push_back(read->front());
            else
                reading.failures.append(entry.name + QStringLiteral(": ") + reading.source->error());
        }
        return true;
    }
    // An empty name asks for the whole database in one read. If that gives no result, the reading
    // as a whole has failed, unlike a single table missing from the result.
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
    // The list and the result are compared to find tables that were left out. If A, B and C are
    // listed and A and C were read, B is missing, and the failure text is the reader's own error
    // or, without one, "Not read: B". Several missing tables share one text.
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
    // The path is stored on the project so that a later step can find the report;
    // synchronizeLinkDatabases appends to that same file.
    project.setSyncLog(path);
    return path;
}

// Returns false so that a caller can report and leave in one statement. It also names the
// project's database as the failed one; callers that did reach the database clear m_failedDatabase
// afterwards.
bool SchemaService::reportFailure(FENProject& project, const QString& title, const QString& message,
                                  const QStringList& details)
{
    project.setError(message);
    report(project, title, QStringList{message} + details);
    if (const auto database = project.DB())
        m_failedDatabase = database->DBVar();
    return false;
}

// Common entry check for the operations on one table. On null the project's error is already set,
// so callers just return.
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
    // A kept reader belongs to the database being replaced, so it is dropped before the new
    // connection is opened.
    release();
    m_failedDatabase.clear();
    const bool dynamic = project.DynamicLoadDB();
    QString error;
    std::unique_ptr<SchemaSource> source = connect(project, values, false, &error);
    if (!source) {
        project.setError(error);
        return false;
    }
    // The list and, without dynamic loading, the structures are fetched before the project is
    // touched. Each failure return up to here leaves the old database in place.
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
    // A square bracket needs its counterpart at the end; other quote characters close with the
    // same character that opens.
    database->setDBQuoteE(quote == u"[" ? QStringLiteral("]") : quote);
    database->setDBDBMSName(productNameOf(schemaKindOf(values.dbType)));
    database->setDBDBMSVer(source->serverVersion());

    // The first table read of each name.
    QHash<QString, const SchemaTable*> readByName;
    // The hash stores pointers into `read`, so that vector must not be changed or moved while the
    // hash is in use.
    readByName.reserve(qsizetype(read.size()));
    for (const SchemaTable& table : read) {
        if (!readByName.contains(table.name))
            readByName.insert(table.name, &table);
    }
    QSet<QString> seen;
    seen.reserve(listed.size());
    QStringList warnings;
    for (const SchemaEntry& entry : listed) {
        // Names are compared in folded form, so the first of several clashing entries wins. If
        // "Orders" is listed twice from two schemas, the second adds a warning and no object.
        const QString folded = foldedName(entry.name);
        if (seen.contains(folded)) {
            warnings.append(QStringLiteral("The database has more than one table or view named '%1' (in "
                                           "different schemas or letter cases); the project holds the first.")
                                .arg(entry.name));
            continue;
        }
        seen.insert(folded);
        if (dynamic) {
            SchemaLoader::addUnloadedTable(*database, entry);
            continue;
        }
        // The lookup uses the listed spelling. A miss gives null and leads to the separate read
        // below.
        if (const SchemaTable* found = readByName.value(entry.name)) {
            SchemaLoader::addTable(*database, *found);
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
    // Set even without warnings, which clears the text of an earlier load. Objects that could not
    // be loaded do not make the load fail: the result is still true.
    project.setProjErrDb(lines(warnings));
    if (dynamic)
        finishReading(project, std::move(source));
    return true;
}

QStringList SchemaService::databaseNames(FENProject& project, const ConnectionValues& values)
{
    // Opens its own reader instead of calling connect, because the second argument of
    // readerArguments differs here. The reader is closed on return and a kept one is not touched.
    // An empty list can mean failure, in which case the project's error is set.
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

// Changes no table: the differences are counted and apply is not called. The result is the number
// of differences, 0 also when there is no database or it could not be read (the project's error
// tells), and -1 when nothing differs but some tables could not be read.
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
        // The database did answer, so the name that reportFailure stored is taken back.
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
    // The text is added only when nothing failed, since with unread tables it could not be known
    // whether both sides agree.
    if (done.isEmpty() && reading.failures.isEmpty())
        done.append(QStringLiteral("The project and the database were already the same."));
    // Moves just the reader out of the Reading; its failures are still needed below.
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

// The quiet form of synchronizeDatabase: a database that cannot be read is named in
// m_failedDatabase, with no project error and no report. Without differences it also ends without
// a report.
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
    // The unread tables are added to the same report, after the changes that were made.
    if (!reading.failures.isEmpty())
        done << QStringLiteral("These tables or views could not be read and were left as they were:")
             << reading.failures;
    report(project, syncTitle(project, *database), done);
    finishReading(project, std::move(reading.source));
}

// Returns the number of differences, 0 also when the object is unknown or the database cannot be
// reached, and -1 when the table is gone or unreadable. The last two cases write a report.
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
    // An object that is not loaded has no fields to compare. Its listed name and type are enough,
    // which saves reading its columns.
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

// Takes the same path as checkTable, but applies the differences. A table that has vanished is not
// removed here; the message points to the synchronisation of the whole database.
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
    // Nothing is changed before this point, so the failure returns above leave the table as it
    // was.
    QStringList done = sync.apply();
    if (done.isEmpty())
        done.append(QStringLiteral("'%1' and its table in the database were already the same.").arg(name));
    report(project, title, done);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Linked databases and linked tables

namespace {

// The type given to linked tables in the project. As it is neither TABLE nor VIEW, databaseObject
// refuses them, and they have operations of their own below.
const QString linkTableType = QStringLiteral("LINKTABLE");

bool isLinkTableOf(const FENTable& table, const QString& dbId)
{
    return table.TblType() == linkTableType && table.LinkDBID().compare(dbId, Qt::CaseInsensitive) == 0;
}

// The first free "DB<n>" from 2 on: "DB" is the project database's variable.
QString newLinkDatabaseId(const FENProject& project)
{
    // A gap is filled before the numbers go on: with DB2 and DB4 in use, the result is DB3.
    for (int number = 2;; ++number) {
        const QString id = QStringLiteral("DB%1").arg(number);
        if (!project.LINKDBS()->contains(id))
            return id;
    }
}

// The quotes and the product of the database the reader reached.
void recordServer(FENDatabase& database, const ConnectionValues& values, const SchemaSource& source)
{
    // The product name follows from the type in the connection values, while the quotes and the
    // version come from the open reader.
    const QString quote = source.quote();
    database.setDBQuoteS(quote);
    database.setDBQuoteE(quote == u"[" ? QStringLiteral("]") : quote);
    database.setDBDBMSName(productNameOf(schemaKindOf(values.dbType)));
    database.setDBDBMSVer(source.serverVersion());
}

// The table of the linked database read by its own name, the name spelled so first, else one that
// differs in letter case only.
std::optional<SchemaTable> readLinkedTable(SchemaSource& source, const QString& name)
{
    // The table list is asked for only when the direct read gives nothing, and the second read is
    // made only for another spelling. On failure the reader's error is left for the caller to
    // show.
    auto read = source.read(name);
    if (!read || read->empty()) {
        const SchemaEntry* entry = findEntry(source.tables(), name);
        if (entry && entry->name != name)
            read = source.read(entry->name);
    }
    if (!read || read->empty())
        return std::nullopt;
    return read->front();
}

} // namespace

// Adds just the connection, without tables; loadLinkTable adds those one by one. It connects
// first, so a database that cannot be reached is not added. Returns the new id, or an empty string
// on failure.
QString SchemaService::loadLinkDatabase(FENProject& project, const ConnectionValues& values)
{
    m_failedDatabase.clear();
    if (!project.DB()) {
        project.setError(QStringLiteral("No database is loaded: a database can be linked only to a project "
                                        "that has one."));
        return {};
    }
    QString error;
    std::unique_ptr<SchemaSource> source = connect(project, values, false, &error);
    if (!source) {
        project.setError(error);
        return {};
    }
    auto link = std::make_shared<FENDatabase>(project.context(), true);
    const QString id = newLinkDatabaseId(project);
    link->bag().setValue(DatabaseProp::DBID, PropValue(id));
    values.storeIn(*link);
    recordServer(*link, values, *source);
    project.LINKDBS()->append(link);
    project.context()->markChanged();
    return id;
}

// Stores the new values only after they have opened a connection. The result is true once the link
// is reached: tables that could not be read are named in the report and carry their own error.
bool SchemaService::synchronizeLinkDatabase(FENProject& project, const QString& dbId,
                                            const ConnectionValues& values)
{
    m_failedDatabase.clear();
    project.setSyncLog(QString());
    const auto link = project.LINKDBS()->find(dbId);
    if (!link) {
        project.setError(QStringLiteral("Linked database '%1' not found.").arg(dbId));
        return false;
    }
    QString error;
    std::unique_ptr<SchemaSource> source = connect(project, values, false, &error);
    if (!source) {
        // The database keeps the values it had: they may still be the right ones.
        m_failedDatabase = link->DBVar();
        project.setError(error);
        return false;
    }
    values.storeIn(*link);
    recordServer(*link, values, *source);
    const QStringList done = syncLinkTables(project, *link, *source, QString());
    report(project, syncTitle(project, *link), done);
    return true;
}

// Does the work for a whole link (empty `onlyTable`) or for one table, chosen by its name in the
// project and not by its name in the linked database. With `apply` false it just compares.
// `differences` is added to, so the caller has to start it at 0.
QStringList SchemaService::syncLinkTables(FENProject& project, FENDatabase& link, SchemaSource& source,
                                          const QString& onlyTable, bool apply, int* differences)
{
    QStringList done;
    const auto database = project.DB();
    if (!database)
        return done;
    for (const auto& table : database->Tables()->items()) {
        if (!isLinkTableOf(*table, link.DBID()))
            continue;
        if (!onlyTable.isEmpty() && table->TblName().compare(onlyTable, Qt::CaseInsensitive) != 0)
            continue;
        // Without a stored linked name, the table is taken to have the same name on both sides.
        const QString linkedName = table->LinkTblName().isEmpty() ? table->TblName() : table->LinkTblName();
        const std::optional<SchemaTable> read = readLinkedTable(source, linkedName);
        if (!read) {
            const QString reason =
                QStringLiteral("'%1' could not be read from the linked database '%2': %3")
                    .arg(linkedName, link.DBName(),
                         source.error().isEmpty() ? QStringLiteral("it is not in that database.")
                                                  : source.error());
            table->setTblCustomError(reason);
            done.append(reason);
            continue;
        }
        // Removes the error of an earlier failed read. checkLinkTable and synchronizeLinkTable
        // look at this text afterwards to learn whether the read worked, so it must not be left
        // over.
        table->setTblCustomError(QString());
        // Compared under the project's name and kind: only the fields come from the linked table.
        SchemaTable asProject = *read;
        // A project table "Clients" linked to "Customers" is compared as "Clients" of type
        // LINKTABLE, so its own name and type do not show up as differences.
        asProject.name = table->TblName();
        asProject.type = linkTableType;
        // A new SchemaSync for each table keeps the count and the applied changes of one table
        // apart from those of the next.
        SchemaSync sync(*database, false);
        sync.compareTable(*table, asProject);
        if (differences)
            *differences += sync.count();
        if (!apply)
            continue;
        const QStringList applied = sync.apply();
        if (applied.isEmpty())
            done.append(
                QStringLiteral("'%1' and its linked table were already the same.").arg(table->TblName()));
        done += applied;
    }
    return done;
}

bool SchemaService::loadLinkTable(FENProject& project, const QString& dbId, const QString& tableName,
                                  const QString& nameInProject)
{
    const auto database = project.DB();
    if (!database) {
        project.setError(QStringLiteral("No database is loaded."));
        return false;
    }
    const auto link = project.LINKDBS()->find(dbId);
    if (!link) {
        project.setError(QStringLiteral("Linked database '%1' not found.").arg(dbId));
        return false;
    }
    // The name is trimmed before it is tested, so a name made of blanks is refused. This and the
    // name clash are found before a connection is opened.
    const QString name = nameInProject.trimmed();
    if (name.isEmpty()) {
        project.setError(QStringLiteral("The linked table '%1' has no name for the project.").arg(tableName));
        return false;
    }
    if (project.table(name) || database->Tables()->contains(name)) {
        project.setError(QStringLiteral("The table name '%1' already exists in the project.").arg(name));
        return false;
    }
    QString error;
    std::unique_ptr<SchemaSource> source =
        connect(project, ConnectionValues::fromDatabase(*link), false, &error);
    if (!source) {
        project.setError(error);
        return false;
    }
    std::optional<SchemaTable> read = readLinkedTable(*source, tableName);
    if (!read) {
        project.setError(source->error().isEmpty()
                             ? QStringLiteral("'%1' was not found in the linked database '%2'.")
                                   .arg(tableName, link->DBName())
                             : source->error());
        return false;
    }
    // The type is set to LINKTABLE below, after which the table no longer tells that it came from
    // a view, so the kind is remembered here.
    const QString kind = read->type;
    read->name = name;
    const auto table = SchemaLoader::addTable(*database, *read);
    if (!table) {
        project.setError(QStringLiteral("The table name '%1' already exists in the project.").arg(name));
        return false;
    }
    table->setTblType(linkTableType);
    table->setLinkDBID(link->DBID());
    // Stored as it was asked for, even when the database spells it in another letter case;
    // readLinkedTable finds the other spelling again on later reads.
    table->setLinkTblName(tableName);
    if (kind == u"VIEW") {
        // Like a view of the project database: the pages that write are the user's to switch on.
        table->setTblAdd(false);
        table->setTblCopy(false);
        table->setTblEdit(false);
        table->setTblDelete(false);
    }
    return true;
}

// Finds a linked table together with its link, which is returned through `link`. Both are present
// when the result is not null; otherwise the project's error is set.
std::shared_ptr<FENTable> SchemaService::linkTable(FENProject& project, const QString& name,
                                                   std::shared_ptr<FENDatabase>* link)
{
    const auto database = project.DB();
    const auto table = database ? database->Tables()->find(name) : nullptr;
    if (!table || table->TblType() != linkTableType) {
        project.setError(QStringLiteral("Linked table '%1' not found.").arg(name));
        return nullptr;
    }
    *link = project.LINKDBS()->find(table->LinkDBID());
    if (!*link) {
        const QString reason = QStringLiteral("The linked database '%1' of '%2' is not in the project.")
                                   .arg(table->LinkDBID(), table->TblName());
        // Recorded on the table as well as on the project, so that the broken link stays visible
        // at the table itself.
        table->setTblCustomError(reason);
        project.setError(reason);
        return nullptr;
    }
    return table;
}

std::unique_ptr<SchemaSource> SchemaService::connectLink(FENProject& project, FENDatabase& link)
{
    QString error;
    std::unique_ptr<SchemaSource> source =
        connect(project, ConnectionValues::fromDatabase(link), false, &error);
    if (!source) {
        // Names the link, not the project's database, as the one that failed.
        m_failedDatabase = link.DBVar();
        project.setError(error);
    }
    return source;
}

int SchemaService::checkLinkTable(FENProject& project, const QString& name)
{
    m_failedDatabase.clear();
    std::shared_ptr<FENDatabase> link;
    const auto table = linkTable(project, name, &link);
    if (!table)
        return 0;
    std::unique_ptr<SchemaSource> source = connectLink(project, *link);
    if (!source)
        return 0;
    int differences = 0;
    // Compares without applying. The returned texts are not needed: a failed read shows in the
    // table's error, tested next, and the count comes back through `differences`.
    syncLinkTables(project, *link, *source, table->TblName(), false, &differences);
    if (!table->TblCustomError().isEmpty()) {
        project.setError(table->TblCustomError());
        return 0;
    }
    return differences;
}

bool SchemaService::synchronizeLinkTable(FENProject& project, const QString& name)
{
    m_failedDatabase.clear();
    project.setSyncLog(QString());
    std::shared_ptr<FENDatabase> link;
    const auto table = linkTable(project, name, &link);
    if (!table)
        return false;
    std::unique_ptr<SchemaSource> source = connectLink(project, *link);
    if (!source)
        return false;
    const QStringList done = syncLinkTables(project, *link, *source, table->TblName());
    // Written before the error is tested, so that a failed read is also found in the report.
    report(project, syncTitle(project, *link), done);
    if (!table->TblCustomError().isEmpty()) {
        project.setError(table->TblCustomError());
        return false;
    }
    return true;
}

// Goes through the links with the connection values they already have. It stops at the first one
// that cannot be reached, and the links after it are not visited. A project without a database has
// nothing to do and gives true.
bool SchemaService::synchronizeLinkDatabases(FENProject& project)
{
    const auto database = project.DB();
    if (!database)
        return true;
    QStringList done;
    for (const auto& link : project.LINKDBS()->items()) {
        // A link that no table uses is not connected to, so its server need not be reachable.
        bool used = false;
        for (const auto& table : database->Tables()->items())
            used = used || isLinkTableOf(*table, link->DBID());
        if (!used)
            continue;
        QString error;
        std::unique_ptr<SchemaSource> source =
            connect(project, ConnectionValues::fromDatabase(*link), false, &error);
        if (!source) {
            m_failedDatabase = link->DBVar();
            project.setError(QStringLiteral("The linked database '%1' could not be reached: %2")
                                 .arg(link->DBName(), error));
            return false;
        }
        done += syncLinkTables(project, *link, *source, QString());
    }
    if (!done.isEmpty()) {
        // After the project database's own report, in the same file, when there is one.
        const QString title =
            QStringLiteral("Synchronisation of the linked tables of project '%1'").arg(project.ProjName());
        // Without a log, or when it cannot be opened for appending, a new report is written
        // instead. To get both in one file, the project database must be synchronised first,
        // because that clears the log and starts a new one.
        QFile log(project.SyncLog());
        if (project.SyncLog().isEmpty() || !log.open(QIODevice::Append))
            report(project, title, done);
        else
            log.write((u'\n' + title + u'\n' + done.join(u'\n') + u'\n').toUtf8());
    }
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
    // Has to be determined before connect, which moves the kept reader out and so makes this test
    // false.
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
    // Last attempt: the table may be listed in another letter case than the project has. The
    // spelling just tried is not read again.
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
    // Puts the reader back for the next table. The failure returns above do not, so after a failed
    // load the reader taken is closed.
    finishReading(project, std::move(source));
    return true;
}

// Adds the view even when it cannot be read or the database cannot be reached: it then stays
// unloaded with the reason in its own error, and the project's error is not set. Null is returned
// with a project error when there is no database or the name is taken.
std::shared_ptr<FENTable> SchemaService::addView(FENProject& project, const QString& name)
{
    const auto database = project.DB();
    if (!database) {
        project.setError(QStringLiteral("No database is loaded."));
        return nullptr;
    }
    QString error;
    std::unique_ptr<SchemaSource> source =
        connect(project, ConnectionValues::fromDatabase(*database), false, &error);
    const SchemaEntry* entry = source ? findEntry(source->tables(), name) : nullptr;
    // A copy of the listed entry gives the name as the database spells it; otherwise the given
    // name is used with the type VIEW. The clash test below therefore sees the name that will
    // really be added.
    const SchemaEntry listed = entry ? *entry : SchemaEntry{name, QStringLiteral("VIEW")};
    if (database->Tables()->contains(listed.name)) {
        project.setError(QStringLiteral("Object '%1' already exists.").arg(listed.name));
        return nullptr;
    }
    if (source && entry) {
        const auto read = source->read(entry->name);
        if (read && !read->empty())
            return SchemaLoader::addTable(*database, read->front());
        error = source->error();
    } else if (source) {
        error = QStringLiteral("'%1' is not in the database.").arg(name);
    }
    const auto object = SchemaLoader::addUnloadedTable(*database, listed);
    if (object)
        object->setTblError(error.isEmpty() ? QStringLiteral("it could not be read.") : error);
    return object;
}

// Describes the columns of a statement without adding anything to the project. Errors go to
// `error`, which must not be null, and not to the project.
std::optional<SchemaTable> SchemaService::readStatement(FENProject& project, const QString& name,
                                                        const QString& sql, QString* error)
{
    const auto database = project.DB();
    if (!database) {
        *error = QStringLiteral("No database is loaded.");
        return std::nullopt;
    }
    std::unique_ptr<SchemaSource> source =
        connect(project, ConnectionValues::fromDatabase(*database), false, error);
    if (!source)
        return std::nullopt;
    auto read = source->readView(name, sql);
    if (!read) {
        *error = source->error().isEmpty() ? QStringLiteral("The statement could not be described.")
                                           : source->error();
        return std::nullopt;
    }
    // The result carries the requested name, whatever name the reader gave it.
    read->name = name;
    return read;
}

bool SchemaService::unloadTable(FENProject& project, const QString& name)
{
    const auto object = databaseObject(project, name);
    if (!object)
        return false;
    // An object that is already unloaded is left alone and counts as success. No connection is
    // needed.
    if (object->TblLoaded())
        SchemaLoader::unload(*object);
    return true;
}

} // namespace qelvo
