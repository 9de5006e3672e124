// securityfixture <file.lum>: writes the project of the security tests: a user table with login,
// password, e-mail, activation, profile, level and parent fields, tables with stored user levels (one
// empty), a summary, a calendar and a custom report, and the tables of dynamic user levels.

#include "fixturebuilder.h"
#include "fixturetool.h"

using qelvo::FieldKind;
using qelvo::FixtureBuilder;

namespace {

// Fills the engine it is handed, table by table. Each table() call opens a table that the
// following field() and currentTable() calls work on, so a setter placed after the next table()
// would land on the wrong table. Project and database settings come last and refer to these tables
// and fields by name.
void build(qelvo::FEN& fen)
{
    FixtureBuilder b(fen, QStringLiteral("SecurityFixture"), QStringLiteral("SQLITE"));
    b.table(QStringLiteral("Users"));
    b.field(QStringLiteral("UserID"), FieldKind::Integer).primaryKey().autoIncrement();
    b.field(QStringLiteral("UserName"), FieldKind::Text, 50).required();
    b.field(QStringLiteral("Password"), FieldKind::Text, 50);
    b.field(QStringLiteral("Email"), FieldKind::Text, 100);
    b.field(QStringLiteral("Activated"), FieldKind::Integer);
    b.field(QStringLiteral("Profile"), FieldKind::Memo);
    b.field(QStringLiteral("UserLevel"), FieldKind::Integer);
    b.field(QStringLiteral("ParentID"), FieldKind::Integer);
    b.field(QStringLiteral("Phone"), FieldKind::Text, 30);
    // A level list is one string of entries parted by semicolons, each an ID, a quoted name and a
    // number; here the three levels all carry 0.
    b.currentTable()->setTblSecurity(QStringLiteral("0,\"Default\",0;1,\"Sales\",0;2,\"Clerk\",0"));
    b.table(QStringLiteral("Orders"));
    b.field(QStringLiteral("OrderID"), FieldKind::Integer).primaryKey();
    b.field(QStringLiteral("UserID"), FieldKind::Integer);
    b.field(QStringLiteral("Amount"), FieldKind::Decimal);
    b.currentTable()->setTblSecurity(QStringLiteral("0,\"Default\",8;1,\"Sales\",13;2,\"Clerk\",1"));
    b.currentTable()->setTblAnonymous(8);
    b.currentTable()->setTblUserIDFld(QStringLiteral("UserID"));
    b.currentTable()->setTblUserIDAllow(104);
    // Gets no setTblSecurity() call, unlike Users and Orders, so the fixture also holds a table
    // without a level list of its own.
    b.table(QStringLiteral("customers"));
    b.field(QStringLiteral("CustomerID"), FieldKind::Integer).primaryKey();
    b.field(QStringLiteral("Name"), FieldKind::Text, 50);
    b.table(QStringLiteral("UserLevels"));
    b.field(QStringLiteral("UserLevelID"), FieldKind::Integer).primaryKey();
    b.field(QStringLiteral("UserLevelName"), FieldKind::Text, 80);
    b.table(QStringLiteral("UserLevelPermissions"));
    b.field(QStringLiteral("UserLevelID"), FieldKind::Integer).primaryKey();
    // Second part of a composite key: one level may have a row for many tables, but only one for
    // each pair of level and table.
    b.field(QStringLiteral("TableName"), FieldKind::Text, 80).primaryKey();
    b.field(QStringLiteral("Permission"), FieldKind::Integer);
    // Reports name their source table by string, so they follow the tables they read.
    b.report(QStringLiteral("SalesSummary"), QStringLiteral("Orders"));
    b.report(QStringLiteral("OrderCalendar"), QStringLiteral("Orders"), QStringLiteral("calendar"));
    b.report(QStringLiteral("Letters"), QStringLiteral("customers"), QStringLiteral("custom"));

    const auto project = b.project();
    project->setSecLoginID(QStringLiteral("admin"));
    project->setSecPasswd(QStringLiteral("Fixture-Secret-7q"));
    project->setSecTbl(QStringLiteral("Users"));
    project->setSecLoginIDFld(QStringLiteral("UserName"));
    project->setSecPasswdFld(QStringLiteral("Password"));
    project->setUserProfileMaxRetry(3);
    project->setUserProfileRetryLockout(20);
    project->setCaseSensitivePassword(true);
    project->setSecEmailFld(QStringLiteral("Email"));
    project->setTwoFactorAuthenticationType(QStringLiteral("Email"));
    const auto db = project->DB();
    // The same text as the list on Orders, whereas Users differs from it in its numbers.
    db->setSecDefault(QStringLiteral("0,\"Default\",8;1,\"Sales\",13;2,\"Clerk\",1"));
    db->setSecUserLevelFld(QStringLiteral("UserLevel"));
    db->setSecuUserIDFld(QStringLiteral("UserID"));
    // The names below must match the two level tables built above letter for letter; UserLevelID
    // is given twice because both tables have a field of that name.
    db->setUserLevelTbl(QStringLiteral("UserLevels"));
    db->setUserLevelIdFld(QStringLiteral("UserLevelID"));
    db->setUserLevelNameFld(QStringLiteral("UserLevelName"));
    db->setUserLevelPrivTbl(QStringLiteral("UserLevelPermissions"));
    db->setUserLevelPrivTblNameFld(QStringLiteral("TableName"));
    db->setUserLevelPrivUserLevelFld(QStringLiteral("UserLevelID"));
    db->setUserLevelPrivPrivFld(QStringLiteral("Permission"));
}

} // namespace

// Passes build as the callback that fills the project; the output path is read at index 1, so the
// argument list must hold at least two entries.
int main(int argc, char** argv)
{
    return tavrin::test::runFixtureTool(
        argc, argv, 1, "securityfixture <file.lum>",
        [](const QStringList& arguments) { tavrin::test::saveFixtureProject(arguments.at(1), build); });
}
