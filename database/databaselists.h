#pragma once
// The database and schema lists of the Database tab's drop-downs, read from
// the server with the values typed so far. Reading runs on a thread of its own
// with a live data module of its own, so the window stays usable while a slow
// or unreachable server is asked; the result comes back on the window's thread.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QThread;

namespace tavrin {

struct DatabaseListRequest
{
    enum class What
    {
        Databases,
        Schemas
    };
    What what = What::Databases;
    QString kind; // the tab's kind: "MySQL", "PostgreSQL", "Microsoft SQL Server", "Oracle"
    QString server, port, user, password;
    QString database; // the schema lists only: the database whose schemas are listed
    QString sslCaCert, sslCert, sslCipherList, sslKey, sslMode;
    QString httpUrl;      // the tunnel URL when the URL method is on
    QString registryPath; // where the tunnel's proxy settings are kept
};

struct DatabaseListResult
{
    QStringList names;
    QString error; // empty on success; the names read before a failure stay
};

// The statement that lists the databases or schemas of a kind; empty when the kind has none.
QString databaseListSql(const QString& kind);
QString schemaListSql(const QString& kind);
// The provider of the live data module for a tab kind; empty when none serves it.
QString listProviderName(const QString& kind);

// Connects, reads the list and closes; blocks the calling thread.
DatabaseListResult readDatabaseList(const DatabaseListRequest& request);

class DatabaseListFetcher : public QObject
{
    Q_OBJECT
public:
    using Reader = std::function<DatabaseListResult(const DatabaseListRequest&)>;

    explicit DatabaseListFetcher(QObject* parent = nullptr);
    ~DatabaseListFetcher() override;

    // Replaces the reader (tests).
    void setReader(Reader reader) { m_reader = std::move(reader); }
    bool busy() const;
    // Starts reading; done runs on this object's thread. False (and nothing
    // starts) while an earlier read is still running.
    bool start(const DatabaseListRequest& request, std::function<void(const DatabaseListResult&)> done);
    // Waits for a running read to end; its result is still delivered.
    void wait();

private:
    Reader m_reader;
    std::unique_ptr<QThread> m_thread;
};

} // namespace tavrin
