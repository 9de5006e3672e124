#pragma once
// The reader object's talk with the remote schema script: the tunnel probe
// and the list request of LoadDb, the tables request of GetTable and the
// custom-view request of GetView, each sent over HTTP and its reply read by
// the reply functions (remotereply.h). The reader object keeps the results:
// Error, the last reply, the server version, the lists and the tables.
//
//   orlenta::RemoteSchemaClient client;
//   const orlenta::RemoteLoadResult load = client.load(connection, reader.isMySql() ||
//   reader.isPostgreSql()); if (load.tunnel) { method = "DIRECT"; ReadMySqlTables(); ... } else { FError =
//   load.list.error; FXML = load.list.reply; ... }
//
// Every error text and kept reply has been passed through scrubMessage: it
// never holds the request URL's query (where the password travels) nor the
// URL's user and password.

#include "schemareader/core/remotereply.h"
#include "schemareader/remote/httprequester.h"

namespace orlenta {

struct RemoteLoadResult
{
    // The URL serves an HTTP tunnel page: the reader connects directly through
    // it and no list request was sent.
    bool tunnel = false;
    RemoteListResult list;
};

class RemoteSchemaClient
{
public:
    explicit RemoteSchemaClient(HttpRequester requester = HttpRequester());

    // True when the URL (fetched alone, no query) serves an HTTP tunnel page;
    // a failed request answers false and leaves its message in error.
    bool probe(const RemoteConnection& connection, QString& error) const;

    // LoadDb through the script. withProbe (MySQL and PostgreSQL kinds): the
    // probe runs first when the URL is not empty. A failed probe leaves its
    // message, and the list request is still sent: its own failure then
    // replaces the message; a reply after a failed probe is kept but not read.
    RemoteLoadResult load(const RemoteConnection& connection, bool withProbe) const;

    // The list request alone (the tables of the database, or the databases
    // when no database name is given).
    RemoteListResult list(const RemoteConnection& connection, const QString& earlierError = {}) const;

    // GetTable through the script; an empty tableName asks for every table.
    RemoteTablesResult tables(const RemoteConnection& connection, const QString& tableName,
                              const RemoteTablesProgress& progress = {}) const;

    // GetView through the script; a file URL is refused without a request.
    RemoteViewResult view(const RemoteConnection& connection, const QString& viewName,
                          const QString& sql) const;

private:
    HttpRequester m_requester;
};

} // namespace orlenta
