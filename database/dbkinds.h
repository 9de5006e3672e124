#pragma once
// Database kinds as the main window sees them: the kind chosen on the Database
// tab, the kind stored with the loaded database and the name its server
// reports. The predicates, the kind of the loaded database, the identifier
// quotes of SQL the program writes and the provider names of the live data
// module all derive from these three facts, so they are plain functions of
// them; the Database tab gathers the facts (DatabaseArea::kindFacts).

#include <QString>

namespace tavrin {

enum class TdbType
{
    dbAccess,
    dbMSSQL,
    dbMSSQLCE,
    dbMySQL,
    dbOracle,
    dbPostgreSQL,
    dbODBC,
    dbSQLite,
    dbOther
};

// The kinds the tab offers, as its kind box shows them (compared exactly).
namespace dbkind {
inline const QString MSSQL = QStringLiteral("Microsoft SQL Server");
inline const QString MySQL = QStringLiteral("MySQL");
inline const QString PostgreSQL = QStringLiteral("PostgreSQL");
inline const QString Oracle = QStringLiteral("Oracle");
inline const QString SQLite = QStringLiteral("SQLite");
inline const QString ODBC = QStringLiteral("ODBC");
} // namespace dbkind

struct DbKindFacts
{
    QString tabKind;        // the selected text of the kind box; empty when none
    bool connected = false; // the engine holds a database (DBCnt >= 1 and the project's DB exists)
    QString storedType;     // DBType of the loaded database
    QString dbmsName;       // DBDBMSName: the product name the server reported
};

// The tab's kind first, then the loaded database's stored type (ignoring case).
bool IsMySQL(const DbKindFacts& facts);
bool IsPostgreSQL(const DbKindFacts& facts);
bool IsOracle(const DbKindFacts& facts);
bool IsMSSQL(const DbKindFacts& facts);
// Only the loaded database counts: before a connection SQLite is never assumed.
bool IsSQLite(const DbKindFacts& facts);
bool IsMySQLSelected(const DbKindFacts& facts);
bool IsPostgreSQLSelected(const DbKindFacts& facts);
// Remote script kinds of old projects; none of them exists any more.
bool IsPHPMySQL(const DbKindFacts& facts);
bool IsPHPPostgreSQL(const DbKindFacts& facts);

// The kind of the loaded database; dbOther when none is loaded. Never dbAccess or dbMSSQLCE.
TdbType GetDbType(const DbKindFacts& facts);

// The live data module's provider for a connection to the project's database.
// With a database loaded the provider follows its stored kind, whatever the tab
// shows (a tab switched to another kind must not send the project's settings to
// the wrong client); before that, the tab's kind. Empty when no provider serves it.
QString GetProviderName(const DbKindFacts& facts);
QString providerNameOf(TdbType type);

struct QuotePair
{
    QString start;
    QString end;
};
// The identifier quotes of SQL the program writes for a kind.
QuotePair GetSQLQuote(TdbType type);

// A name inside the loaded database's quote pair (DBQuoteS, DBQuoteE), with the
// closing quote doubled inside it; both quotes empty leave the name unchanged.
QString QuotedName(const QString& name, const QString& quoteStart, const QString& quoteEnd);
// The reverse of QuotedName for a name that carries the pair; any other name is returned unchanged.
QString UnquotedName(const QString& name, const QString& quoteStart, const QString& quoteEnd);
// The statement that points an Oracle session at a schema, the schema written as a quoted identifier.
QString OracleCurrentSchemaSql(const QString& schema);

} // namespace tavrin
