#pragma once
// The schema members of the application object: loading a database's schema into the project,
// listing a server's databases, checking and synchronising the project with its database (whole or
// one object), and loading objects on demand. Every member reports a domain failure as the project's
// ProjErr and leaves the project as it was.
//
// Each call connects with the database object's own settings (the caller may have changed them since
// the schema was loaded) and lets go of the connection afterwards; only a project that loads its
// tables on demand keeps its connection open between calls, for the next object to load.

#include "schemasource.h"

#include <QString>

#include <memory>

namespace qelvo {

class FENProject;
class FENTable;

class SchemaService
{
public:
    SchemaService();
    ~SchemaService();
    SchemaService(const SchemaService&) = delete;
    SchemaService& operator=(const SchemaService&) = delete;

    // The reader used from now on (the schema reader library by default).
    void setSourceFactory(SchemaSourceFactory factory);
    // The owner window of the reader's progress window.
    void setAppHandle(qint64 handle) { m_appHandle = handle; }

    // Reads the schema and makes it the project's database (the values become its settings). On
    // failure the project keeps what it had.
    bool loadDatabase(FENProject& project, const ConnectionValues& values);
    // The server's databases, one name per entry.
    QStringList databaseNames(FENProject& project, const ConnectionValues& values);

    // The number of differences (>= 1), 0 when there are none or on an error stated in ProjErr, -1 on
    // an error with a report in SyncLog.
    int checkDatabase(FENProject& project);
    // False on failure. A database that cannot be reached changes nothing and failedDatabase() names
    // it; tables or views that cannot be read are left as they were while the rest is synchronised,
    // and ProjErr and the report name them.
    bool synchronizeDatabase(FENProject& project);
    int checkTable(FENProject& project, const QString& name);
    bool synchronizeTable(FENProject& project, const QString& name);
    // Runs the synchronisation that the project's AutoSync asks for after it was opened. A database
    // that cannot be reached leaves the project as it was saved (the project opens, without
    // ProjErr); the report goes to SyncLog only when something was synchronised.
    void autoSynchronize(FENProject& project);

    // Linked databases: each connects with its own values, never with the project database's. A
    // linked table is an object of the project's database (kind LINKTABLE) that remembers its
    // linked database (LinkDBID) and its own name there (LinkTblName); only its fields come from
    // that database.
    //
    // Registers a new linked database after it answered; returns its DBID ("DB2", "DB3", ...: the
    // project database is "DB"), empty on failure.
    QString loadLinkDatabase(FENProject& project, const ConnectionValues& values);
    // Gives a linked database new values (after it answered with them) and synchronises its linked
    // tables.
    bool synchronizeLinkDatabase(FENProject& project, const QString& dbId, const ConnectionValues& values);
    // Adds a table or view of a linked database under a project name of its own.
    bool loadLinkTable(FENProject& project, const QString& dbId, const QString& tableName,
                       const QString& nameInProject);
    bool synchronizeLinkTable(FENProject& project, const QString& name);
    // The number of differences between a linked table and its table in the linked database; 0
    // with ProjErr (and the reason as the table's TblCustomError) when that cannot be read.
    int checkLinkTable(FENProject& project, const QString& name);
    // Every linked database that has linked tables; false (ProjErr and failedDatabase() say which)
    // when one could not be reached.
    bool synchronizeLinkDatabases(FENProject& project);

    bool loadTable(FENProject& project, const QString& name);
    // A view just created in the database, added with its columns under the database's spelling
    // of the name. When its columns cannot be read it is added unloaded, the reason in TblError.
    std::shared_ptr<FENTable> addView(FENProject& project, const QString& name);
    // The columns of a custom view's statement; nullopt with the reason in *error.
    std::optional<SchemaTable> readStatement(FENProject& project, const QString& name, const QString& sql,
                                             QString* error);
    bool unloadTable(FENProject& project, const QString& name);

    // The DBVar of the database whose check or synchronisation failed last (empty: none).
    QString failedDatabase() const { return m_failedDatabase; }
    // Lets go of a connection kept for loading on demand.
    void release();

private:
    struct Reading;
    std::unique_ptr<SchemaSource> connect(FENProject& project, const ConnectionValues& values, bool keep,
                                          QString* error);
    bool readDatabase(FENProject& project, Reading& reading);
    void finishReading(FENProject& project, std::unique_ptr<SchemaSource> source);
    std::shared_ptr<FENTable> databaseObject(FENProject& project, const QString& name);
    bool reportFailure(FENProject& project, const QString& title, const QString& message,
                       const QStringList& details);
    QString report(FENProject& project, const QString& title, const QStringList& lines);
    // Brings the linked tables of one linked database up to date through an open reader; a table
    // that cannot be read keeps its fields and carries the reason as its TblCustomError.
    QStringList syncLinkTables(FENProject& project, FENDatabase& link, SchemaSource& source,
                               const QString& onlyTable, bool apply = true, int* differences = nullptr);
    // A reader on a linked database with its own values; null (with ProjErr and failedDatabase())
    // when it cannot be reached.
    std::unique_ptr<SchemaSource> connectLink(FENProject& project, FENDatabase& link);
    // The linked table of that name and its linked database; null (with ProjErr) when either is
    // missing.
    std::shared_ptr<FENTable> linkTable(FENProject& project, const QString& name,
                                        std::shared_ptr<FENDatabase>* link);

    SchemaSourceFactory m_factory;
    qint64 m_appHandle = 0;
    QString m_failedDatabase;
    // The connection kept for loading on demand, with what it was opened for.
    std::unique_ptr<SchemaSource> m_kept;
    ConnectionValues m_keptValues;
    const FENProject* m_keptProject = nullptr;
};

} // namespace qelvo
