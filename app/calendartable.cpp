// The calendar report's support table: created in the project's database from the template's
// "Calendar" statement, under the table and field names the user chose, then taken into the project.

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

void TMainForm::CreateCalendarTable(QString& TableName)
{
    DatabaseArea& area = databaseArea();
    const TdbType kind = area.GetDbType();
    if (kind != TdbType::dbMSSQL && kind != TdbType::dbMySQL && kind != TdbType::dbOracle &&
        kind != TdbType::dbPostgreSQL && kind != TdbType::dbSQLite) {
        prompter().information(QStringLiteral("Database type not supported."));
        return;
    }
    DatabaseEngine* engine = area.databaseEngine();
    if (!engine)
        throw std::runtime_error("This command needs the project engine, which is not available.");

    QString sql;
    QString name;
    {
        TfrmCreateTable dialog(*this);
        const int index = dialog.AddStatement(QStringLiteral("Calendar"));
        if (!dialog.Execute())
            return;
        // A statement that cannot be made is not sent.
        if (!dialog.GetSQL(index, QString(), sql))
            return;
        name = dialog.GetName(index);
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
        for (const QString& statement : statements) {
            if (statement.isEmpty())
                continue;
            module.UniQuery1.setSql(statement);
            module.UniQuery1.execute();
        }
    }

    if (area.SynchronizeDB(false)) {
        const qelvo20::client::EngineDatabase database = state().fen.Project().DB();
        name = GetProjectTableName(name, [&database](const QString& candidate) -> std::optional<QString> {
            if (database.isNull())
                return std::nullopt;
            const qelvo20::client::EngineTable table = database.TableItem(QVariant(candidate));
            if (table.isNull())
                return std::nullopt;
            return table.TblName();
        });
        prompter().information(QStringLiteral("Table '") + name +
                               QStringLiteral("' has been created successfully."));
    } else {
        prompter().error(engine->ProjErr());
    }
    TableName = name;
}

} // namespace tavrin
