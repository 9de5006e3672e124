/*
 * Lists the tables and views of a data source reached through ODBC. ReadAdoTableList opens the
 * data module's connection, runs the pump once and passes ADOConnection1 to ListAdoTables, which
 * reads the provider version first and the tables rowset second. Both turn a std::exception into
 * the listing's error text, so the step that fails decides how much of the listing is filled.
 */
#include "schemareader/adotables.h"

#include "schemareader/core/serverversion.h"
#include "schemareader/core/sqltext.h"

#include "database/data/dataerror.h"
#include "database/data/dmunidac.h"

#include <stdexcept>

namespace orlenta {

namespace {

QString messageOf(const std::exception& error)
{
    if (const auto* dataError = dynamic_cast<const data::DataError*>(&error)) {
        return dataError->message();
    }
    return QString::fromUtf8(error.what());
}

} // namespace

qint32 providerMajorVersion(const QString& providerVersion)
{
    // Should the split give no parts, this is an empty string, which fails the integer test below
    // and so ends in the exception, not in version 0.
    const QString first = splitVersionText(providerVersion).value(0);
    bool ok = false;
    const int number = first.toInt(&ok);
    if (!ok) {
        throw std::invalid_argument(
            QStringLiteral("\"%1\" is not a valid integer value.").arg(first).toStdString());
    }
    return number;
}

AdoTableListing ListAdoTables(ado::AdoConnection& connection, bool databaseNameGiven, const QString& schema)
{
    AdoTableListing listing;
    // Assigned before the try, so a version that cannot be parsed still leaves 0 and not an unset
    // value.
    listing.serverVersion = 0;
    try {
        listing.serverVersion = providerMajorVersion(connection.providerVersion());
        if (!databaseNameGiven) {
            return listing;
        }
        const data::QueryResult rows =
            connection.openSchema(ado::adSchemaTables, {connection.defaultDatabase()});
        const int schemaColumn = rows.columnIndex(QStringLiteral("TABLE_SCHEMA"));
        const int nameColumn = rows.columnIndex(QStringLiteral("TABLE_NAME"));
        const int typeColumn = rows.columnIndex(QStringLiteral("TABLE_TYPE"));
        for (const QVariantList& row : rows.rows) {
            const QString type = row.value(typeColumn).toString();
            if (type != QLatin1String("TABLE") && type != QLatin1String("VIEW") &&
                type != QLatin1String("LINK")) {
                continue;
            }
            // A NULL schema reads as empty text: such a row is kept when no schema is asked for
            // and dropped when one is.
            const QString rowSchema = row.value(schemaColumn).toString();
            if (!schema.isEmpty() && rowSchema != schema) {
                continue;
            }
            // A LINK row counts as a table: only VIEW gives 2.
            listing.tables.append(ListedTable{rowSchema, row.value(nameColumn).toString(),
                                              type == QLatin1String("VIEW") ? 2 : 1});
        }
    } catch (const std::exception& error) {
        listing.error = messageOf(error);
    }
    return listing;
}

AdoTableListing ReadAdoTableList(TdmUniDac& dataModule, const QString& connectionString,
                                 bool databaseNameGiven, const QString& schema,
                                 const std::function<void()>& pump)
{
    try {
        ado::AdoConnection::open(dataModule, connectionString);
    } catch (const std::exception& error) {
        AdoTableListing failed;
        failed.error = trimBlanksAndControls(messageOf(error));
        return failed;
    }
    if (pump) {
        pump();
    }
    ado::AdoConnection connection = ado::AdoConnection::over(dataModule.ADOConnection1);
    return ListAdoTables(connection, databaseNameGiven, schema);
}

} // namespace orlenta
