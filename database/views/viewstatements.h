#pragma once
// The SQL that creates, alters, drops and reads back a database view, per database kind, as plain
// values: the statements to run in order, their bound values, and whether they run in one
// transaction. Names are quoted with the database's identifier quotes; the values a catalogue is
// searched with (view name, database name, schemas) are always bound, never spliced.

#include "database/dbkinds.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace data {
class QueryRunner;
}

namespace tavrin {

// The SQL dialect of the query builder.
enum class TqbType
{
    qbAccess,
    qbMSSQL,
    qbMySQL,
    qbOracle,
    qbPostgreSQL,
    qbSQLite,
    qbSQL,
};
TqbType queryBuilderTypeOf(TdbType kind);

struct ViewContext
{
    TdbType kind = TdbType::dbOther;
    QuotePair quotes; // the database's identifier quotes; empty: the kind's own
    QString dbName;   // DBName
    QString dbSchema; // DBSchema
    QString dbmsName; // DBDBMSName
    QString dbmsVer;  // DBDBMSVer
};

struct SqlStep
{
    QString sql;
    QVariantList params;
    bool operator==(const SqlStep&) const = default;
};

struct ViewStatements
{
    // The steps in order. "SHOW" has one step (a query whose second column is the definition);
    // none when the kind has no way to read a definition.
    QList<SqlStep> steps;
    // The steps run between "BEGIN TRANSACTION" and "COMMIT", with "ROLLBACK" on a failure.
    bool transaction = false;
    // The kind cannot run the action at all ("SHOW" on a kind without a catalogue query).
    bool unsupported = false;
};

// Action: "CREATE", "ALTER", "DROP" or "SHOW". The sql is the user's SELECT statement (CREATE and
// ALTER only). An unknown action gives no steps and unsupported.
ViewStatements buildViewStatements(const QString& action, const QString& name, const QString& sql,
                                   const ViewContext& context);

// Runs the action's statements on an open connection. CREATE gives the name back in the database's
// own spelling (the first listed table or view that, unquoted, equals it ignoring case); SHOW gives
// the normalised definition in sql. False with the message of the failing statement in *error (a
// transaction begun is rolled back first); a view SHOW does not find is a failure too.
bool runViewAction(data::QueryRunner& runner, const QString& action, QString& name, QString& sql,
                   const ViewContext& context, QString* error);

// DBDBMSVer read as an integer; 0 when it is not a number.
int dbmsVersionNumber(const QString& text);

} // namespace tavrin
