#pragma once
// The table list of a data source read through ODBC (every kind other than
// MySQL, PostgreSQL, Oracle, SQL Server and SQLite): what the reader object's
// LoadDb does for that kind, without the reader object.
//
//   const orlenta::AdoTableListing listing = orlenta::ReadAdoTableList(
//       dataModule, connectionString, !databaseName.trimmed().isEmpty(), schema, pump);
//   if (listing.serverVersion) FServerVersion = *listing.serverVersion;
//   for (const auto& table : listing.tables) ... // TvyTableInfo{table.schema, table.name, table.tableType}
//   FError = listing.error;
//
// Only tables of the connection's own database are listed where the driver
// tells which one that is (a MariaDB data source would list the tables of
// every database on the server otherwise).

#include "schemareader/ado/adoconnection.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class TdmUniDac;

namespace orlenta {

struct ListedTable
{
    QString schema;
    QString name;
    int tableType = 1; // 1 table, 2 view

    bool operator==(const ListedTable&) const = default;
};

struct AdoTableListing
{
    QString error; // empty: the list is complete
    // Unset when the connection could not be opened (the reader keeps its
    // earlier number); 0 once connected; the provider's major version once read.
    std::optional<qint32> serverVersion;
    QList<ListedTable> tables; // also the rows read before a failure
};

// The steps after connecting: the server version from "Provider Version"
// (its first part, which must be an integer), then, when a database name was
// given, the rows of the tables rowset whose type is TABLE, VIEW or LINK and,
// for a non-empty schema, whose schema is exactly that one. Without a
// database name nothing is listed.
AdoTableListing ListAdoTables(ado::AdoConnection& connection, bool databaseNameGiven, const QString& schema);

// The whole reader: closes the data module, opens its ODBC connection on the
// connection string (a failure gives its message trimmed), lets messages run
// once through the pump, and lists.
AdoTableListing ReadAdoTableList(TdmUniDac& dataModule, const QString& connectionString,
                                 bool databaseNameGiven, const QString& schema,
                                 const std::function<void()>& pump = {});

// The provider's version as the lister reads it: the first part of the text
// split at "." and blanks as a strict integer ("10.00.19041" gives 10).
// Throws std::invalid_argument with the message when it is no integer.
qint32 providerMajorVersion(const QString& providerVersion);

} // namespace orlenta
