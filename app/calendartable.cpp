// Support tables (the calendar report's, the log tables): created in the project's database from a
// statement of the template's statements document, under the table and field names the user chose,
// then taken into the project.

#include "databasearea.h"
#include "guards.h"
#include "mainform.h"
#include "utilities.h"

#include "database/data/dmunidac.h"
#include "database/databaseengine.h"
#include "database/frmcreatetable.h"

#include <stdexcept>

namespace tavrin {

namespace {

// Runs the action at the end of the scope, also when an exception leaves it.
class Restore
{
public:
    explicit Restore(std::function<void()> action) : m_action(std::move(action)) {}
    ~Restore() { m_action(); }
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

private:
    std::function<void()> m_action;
};

} // namespace

std::optional<CreatedSupportTable> TMainForm::CreateSupportTable(const QString& statementId)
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

    QString sql;
    CreatedSupportTable created;
    {
        TfrmCreateTable dialog(*this);
        const int index = dialog.AddStatement(statementId);
        if (!dialog.Execute())
            return std::nullopt;
        // A statement that cannot be made is not sent.
        if (!dialog.GetSQL(index, QString(), sql))
            return std::nullopt;
        created.name = dialog.GetName(index);
        for (const SupportStatement::Field& field : dialog.statement(index).fields)
            created.fields.append({field.id, field.name});
    }

    const bool dynamic = engine->DynamicLoadDB();
    engine->setDynamicLoadDB(false);
    Restore restoreDynamic([engine, dynamic] { engine->setDynamicLoadDB(dynamic); });

    const auto value = [engine](const char* property) {
        return engine->databaseValue(QString::fromLatin1(property));
    };
    QStringList statements{sql};
    for (QString& statement : statements) {
        statement = statement.trimmed();
        if (!statement.isEmpty() && statement.startsWith(QStringLiteral("CREATE TABLE")) &&
            kind == TdbType::dbMySQL)
            statement +=
                mysqlEngineSuffix(value("DBDBMSVer"), readSetting(QStringLiteral("Settings\\General"),
                                                                  QStringLiteral("MysqlStorageEngine"),
                                                                  QStringLiteral("InnoDB")));
    }

    QString provider;
    switch (kind) {
    case TdbType::dbMySQL:
        provider = QStringLiteral("MySQL");
        break;
    case TdbType::dbPostgreSQL:
        provider = QStringLiteral("PostgreSQL");
        break;
    case TdbType::dbOracle:
        provider = QStringLiteral("Oracle");
        break;
    case TdbType::dbMSSQL:
        provider = QStringLiteral("SQL Server");
        break;
    default:
        provider = QStringLiteral("SQLite");
    }
    TdmUniDac& module = area.dmUniDac();
    {
        OverrideCursorScope cursor;
        Restore close([&module] {
            module.UniQuery1.close();
            module.Close();
        });
        module.HttpUrl = area.GetHttpUrl();
        module.Open(provider, value("DBHost"), value("DBPort"), value("DBUID"), value("DBPwd"),
                    kind == TdbType::dbSQLite ? value("DBPhyPath") : value("DBName"), value("DBSchema"),
                    value("DBSslCaCert"), value("DBSslCert"), value("DBSslCipherList"), value("DBSslKey"),
                    value("DBSslMode"), QString(), QString(), QString());
        // Where the kind's DDL is transactional, a failure leaves nothing half made.
        const bool transactional = kind == TdbType::dbPostgreSQL || kind == TdbType::dbSQLite;
        if (transactional)
            module.UniConnection1.beginTransaction();
        try {
            for (const QString& statement : statements) {
                if (statement.isEmpty())
                    continue;
                module.UniQuery1.setSql(statement);
                module.UniQuery1.execute();
            }
            if (transactional)
                module.UniConnection1.commit();
        } catch (...) {
            if (transactional && module.UniConnection1.inTransaction())
                module.UniConnection1.rollback();
            throw;
        }
    }

    if (!area.SynchronizeDB(false)) {
        prompter().error(engine->ProjErr());
        return std::nullopt;
    }
    const qelvo20::client::EngineDatabase database = state().fen.Project().DB();
    created.name =
        GetProjectTableName(created.name, [&database](const QString& candidate) -> std::optional<QString> {
            if (database.isNull())
                return std::nullopt;
            const qelvo20::client::EngineTable table = database.TableItem(QVariant(candidate));
            if (table.isNull())
                return std::nullopt;
            return table.TblName();
        });
    return created;
}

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
