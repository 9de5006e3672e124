// Support tables (the calendar report's, the security tables, the log tables): created in the project's
// database from a statement of the template's statements document, under the table and field names the user
// chose, then taken into the project.

#include "databasearea.h"
#include "guards.h"
#include "mainform.h"
#include "utilities.h"

#include "database/data/dmunidac.h"
#include "database/databaseengine.h"
#include "database/dbkinds.h"
#include "database/frmcreatetable.h"

#include <stdexcept>

namespace tavrin {

// Opens the shared data module with the connection values the engine holds and returns it still
// open. Closing is left to the caller; CreateSupportTables() does it with a guard. Throws when
// there is no engine or the database kind has no provider name.
TdmUniDac& TMainForm::OpenSupportConnection()
{
    DatabaseArea& area = databaseArea();
    DatabaseEngine* engine = area.databaseEngine();
    if (!engine)
        throw std::runtime_error("This command needs the project engine, which is not available.");
    const auto value = [engine](const char* property) {
        return engine->databaseValue(QString::fromLatin1(property));
    };
    const QString provider = providerNameOf(area.GetDbType());
    if (provider.isEmpty())
        throw std::runtime_error("Database type not supported.");
    // SQLite is opened by the path in DBPhyPath, the other kinds by the name in DBName.
    const bool sqlite = area.GetDbType() == TdbType::dbSQLite;
    TdmUniDac& module = area.dmUniDac();
    module.HttpUrl = area.GetHttpUrl();
    module.Open(provider, value("DBHost"), value("DBPort"), value("DBUID"), value("DBPwd"),
                sqlite ? value("DBPhyPath") : value("DBName"), value("DBSchema"), value("DBSslCaCert"),
                value("DBSslCert"), value("DBSslCipherList"), value("DBSslKey"), value("DBSslMode"),
                QString(), QString(), QString());
    return module;
}

// The form for one table without seed rows; an empty result has the same causes as in
// CreateSupportTables().
std::optional<CreatedSupportTable> TMainForm::CreateSupportTable(const QString& statementId)
{
    const std::optional<QList<CreatedSupportTable>> created = CreateSupportTables({{statementId, {}}});
    if (!created || created->isEmpty())
        return std::nullopt;
    return created->first();
}

// Works in three stages: the dialog gives the SQL and the chosen names, the SQL runs over the
// module's connection, then the engine synchronizes and the project's own table names are filled
// in. The result is empty when the kind is not supported, the user cancels, a statement cannot be
// made or synchronizing fails; a missing engine or a failing statement throws.
std::optional<QList<CreatedSupportTable>>
TMainForm::CreateSupportTables(const QList<SupportTableRequest>& requests)
{
    DatabaseArea& area = databaseArea();
    const TdbType kind = area.GetDbType();
    if (kind != TdbType::dbMSSQL && kind != TdbType::dbMySQL && kind != TdbType::dbOracle &&
        kind != TdbType::dbPostgreSQL && kind != TdbType::dbSQLite) {
        prompter().information(QStringLiteral("Database type not supported."));
        return std::nullopt;
    }
    DatabaseEngine* engine = area.databaseEngine();
    if (!engine)
        throw std::runtime_error("This command needs the project engine, which is not available.");

    // What is sent, in order: each table's CREATE, then its seed rows.
    struct Step
    {
        QString sql;
        QVariantList params;
        bool create = false;
    };
    // All the SQL is collected before the connection opens, so a refused statement stops the work
    // with the database untouched.
    QList<Step> steps;
    QList<CreatedSupportTable> created;
    {
        TfrmCreateTable dialog(*this);
        QList<int> indexes;
        for (const SupportTableRequest& request : requests)
            indexes.append(dialog.AddStatement(request.statementId));
        if (!dialog.Execute())
            return std::nullopt;
        for (int i = 0; i < requests.size(); ++i) {
            const int index = indexes.at(i);
            QString sql;
            // A statement that cannot be made is not sent, nor is anything else.
            if (!dialog.GetSQL(index, QString(), sql))
                return std::nullopt;
            steps.append({sql, {}, true});
            const SupportStatement statement = dialog.statement(index);
            for (const auto& row : requests.at(i).seeds) {
                QStringList fields, markers;
                QVariantList values;
                for (const auto& [fieldId, value] : row) {
                    fields.append(QLatin1Char(':') + fieldId);
                    values.append(value);
                    // The value was appended just above, so size() is already 1 for the first
                    // field: two fields give $1 and $2 on PostgreSQL, and two question marks
                    // elsewhere.
                    markers.append(kind == TdbType::dbPostgreSQL ? QStringLiteral("$%1").arg(values.size())
                                                                 : QStringLiteral("?"));
                }
                // Names are written as :id, so fields A and B of table T give INSERT INTO :T (:A,
                // :B) VALUES (?, ?), which GetSQL() turns into the statement to send. The values
                // travel as parameters and are not put into the text.
                const QString text = QStringLiteral("INSERT INTO :") + statement.tableId +
                                     QStringLiteral(" (") + fields.join(QStringLiteral(", ")) +
                                     QStringLiteral(") VALUES (") + markers.join(QStringLiteral(", ")) +
                                     QLatin1Char(')');
                if (!dialog.GetSQL(index, text, sql))
                    return std::nullopt;
                steps.append({sql, values, false});
            }
            CreatedSupportTable table;
            table.name = dialog.GetName(index);
            for (const SupportStatement::Field& field : statement.fields)
                table.fields.append({field.id, dialog.GetName(index, field.id)});
            created.append(table);
        }
    }

    // The guard below puts the old setting back on every way out, exceptions included. It lives
    // until the function returns, so dynamic loading is still off during SynchronizeDB().
    const bool dynamic = engine->DynamicLoadDB();
    engine->setDynamicLoadDB(false);
    ScopeExit restoreDynamic([engine, dynamic] { engine->setDynamicLoadDB(dynamic); });

    const QString version = engine->databaseValue(QStringLiteral("DBDBMSVer"));
    for (Step& step : steps)
        step.sql = supportStatementText(step.sql, kind, version, [this] {
            return readSetting(QStringLiteral("Settings\\General"), QStringLiteral("MysqlStorageEngine"),
                               QStringLiteral("InnoDB"));
        });

    TdmUniDac& module = area.dmUniDac();
    {
        OverrideCursorScope cursor;
        // Declared before the connection opens, so that a failure partway through opening is
        // closed too.
        ScopeExit close([&module] {
            module.UniQuery1.close();
            module.Close();
        });
        OpenSupportConnection();
        // Where the kind's DDL is transactional, a failure leaves nothing half made; elsewhere a
        // CREATE commits on its own, so only the rows between two creates share a transaction.
        data::Connection& connection = module.UniConnection1;
        const bool transactionalDdl = kind == TdbType::dbPostgreSQL || kind == TdbType::dbSQLite;
        try {
            if (transactionalDdl)
                connection.beginTransaction();
            for (const Step& step : steps) {
                if (step.sql.isEmpty())
                    continue;
                // On MySQL, take CREATE A, two rows, CREATE B, one row. A runs outside a
                // transaction, the first row begins one and the second joins it, CREATE B first
                // commits both, and the last row begins another that is committed after the loop.
                if (!transactionalDdl && step.create && connection.inTransaction())
                    connection.commit();
                if (!transactionalDdl && !step.create && !connection.inTransaction())
                    connection.beginTransaction();
                module.UniQuery1.execute(step.sql, step.params);
            }
            if (connection.inTransaction())
                connection.commit();
        } catch (...) {
            // The error still reaches the caller after the rollback, and the guards then close the
            // connection and put the cursor back.
            data::rollbackAfterFailure(connection);
            throw;
        }
    }

    // The rows are committed and the connection is closed by now, so an empty result from here on
    // does not mean that the database is unchanged.
    if (!area.SynchronizeDB(false)) {
        prompter().error(engine->ProjErr());
        return std::nullopt;
    }
    const qelvo20::client::EngineDatabase database = state().fen.Project().DB();
    // Replaces the name from the dialog with the one GetProjectTableName() settles on. The
    // callback answers with the project's name for a candidate, or with nothing when the project
    // has no such table.
    for (CreatedSupportTable& table : created)
        table.name =
            GetProjectTableName(table.name, [&database](const QString& candidate) -> std::optional<QString> {
                if (database.isNull())
                    return std::nullopt;
                const qelvo20::client::EngineTable found = database.TableItem(QVariant(candidate));
                if (found.isNull())
                    return std::nullopt;
                return found.TblName();
            });
    return created;
}

// TableName is written only on success; after a cancelled dialog the caller's text is as it was.
void TMainForm::CreateCalendarTable(QString& TableName)
{
    const std::optional<CreatedSupportTable> created = CreateSupportTable(QStringLiteral("Calendar"));
    if (!created)
        return;
    prompter().information(QStringLiteral("Table '") + created->name +
                           QStringLiteral("' has been created successfully."));
    TableName = created->name;
}

} // namespace tavrin
