// The dynamic user levels' tables on real SQLite, MariaDB and PostgreSQL databases: "Create tables"
// through the support tables' create flow (names holding the kind's quote character, the fixed
// levels, the seven combos, the storage engine), and "Migrate" of the static levels (rows written
// once and updated on a second run, a refused row rolling everything back, level names only ever
// bound, a table in another schema, a linked table refused).

#include "linkfixture.h"

#include "database/data/dmunidac.h"
#include "database/frmcreatetable.h"
#include "security/frmadvsecu.h"
#include "security/frmuserlevel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace tavrin;
using schematest::Kind;

namespace {

// The data module's query seam over its own connection: every statement is sent on and recorded.
class RecordingForwarder : public data::QueryRunner
{
public:
    // One recorded statement as it was handed over: the text with its placeholders and, apart from
    // it, the bound values. Keeping the two apart lets a test tell whether a value went into the
    // SQL text or was bound.
    struct Call
    {
        QString sql;
        QVariantList params;
    };
    // Keeps a reference and owns nothing, so the connection has to outlive the recorder.
    explicit RecordingForwarder(data::Connection& connection) : m_connection(connection) {}
    QList<Call> calls;

    data::DbKind kind() const override { return m_connection.kind(); }
    data::QueryResult query(const QString& sql, const QVariantList& params = {}) override
    {
        // Recorded before it is sent, so a statement the database refuses with an exception is in
        // the list as well.
        calls.append({sql, params});
        return m_connection.query(sql, params);
    }
    qint64 execute(const QString& sql, const QVariantList& params = {}) override
    {
        calls.append({sql, params});
        return m_connection.execute(sql, params);
    }
    QList<data::ColumnInfo> describe(const QString& sql) override
    {
        // A describe call takes no values, so its entry gets an empty parameter list.
        calls.append({sql, {}});
        return m_connection.describe(sql);
    }
    QString serverVersion() const override { return m_connection.serverVersion(); }
    QString quoteIdentifier(const QString& name) const override { return m_connection.quoteIdentifier(name); }

private:
    data::Connection& m_connection;
};

// MariaDB is addressed as MySQL by the data layer. The last branch has no test of its own: a kind
// other than the first two comes out as PostgreSQL.
data::DbKind dataKind(Kind kind)
{
    return kind == Kind::SQLite    ? data::DbKind::SQLite
           : kind == Kind::MariaDB ? data::DbKind::MySQL
                                   : data::DbKind::PostgreSQL;
}

// The character that ends a quoted identifier in this kind. Put in the middle of a table name it
// must be doubled when quoted: user"levels becomes "user""levels" on SQLite and PostgreSQL.
QString quoteCharacter(Kind kind)
{
    return kind == Kind::MariaDB ? QStringLiteral("`") : QStringLiteral("\"");
}

// The order is a contract. The tests pair this list by index with their lists of values, the
// levels table and its two columns first, then the permission table and its three, so a name moved
// here must be moved there too.
const QStringList ComboNames{"cbUserLevelTable",     "cbUserLevelIDFld", "cbUserLevelNameFld",
                             "cbUserLevelPrivTable", "cbTableNameFld",   "cbUserLevelFld",
                             "cbUserLevelPrivFld"};

// The advanced dialog over the window's project with the levels Default, "O'Brien" (and the extra
// ones given) on the three shop objects.
struct Dialog
{
    // Declared before the advanced dialog because members are built in this order and the advanced
    // dialog is given a reference to this one.
    TfrmUserLevel names;
    TfrmAdvSecu advanced;

    // A dialog opened through the callback is answered with Rejected at once, so nothing waits for
    // a user.
    Dialog(linktest::LinkWindow& window)
        : names(window.prompter, [](QDialog&) { return int(QDialog::Rejected); }),
          advanced(*window.form, names)
    {
    }

    // Fills the dialog from the level texts, each level being id, quoted name and permission,
    // separated by semicolons. Extra names get the ids from 2 on. With Clerk and a customers
    // permission of 1, customers reads 0,"Default",8;1,"O'Brien",1;2,"Clerk",2, while the other
    // two tables keep 104 for O'Brien.
    void setLevels(const QStringList& extra = {}, int customersPermit = 13)
    {
        QString defaults = QStringLiteral("0,\"Default\",8;1,\"O'Brien\",13");
        for (int i = 0; i < extra.size(); ++i)
            defaults += QStringLiteral(";%1,\"%2\",1").arg(i + 2).arg(extra.at(i));
        advanced.setDefaultUserLevels(defaults);
        QList<TableLevels> levels;
        QList<TableAnonymous> anonymous;
        // Counts up with each table, so the anonymous permissions differ: customers 8, orders 9,
        // big_orders 10. A value written to the wrong table would show in the migrated rows.
        int anonymousPermit = 8;
        for (const QString& table :
             {QStringLiteral("customers"), QStringLiteral("orders"), QStringLiteral("big_orders")}) {
            QString text = QStringLiteral("0,\"Default\",8;1,\"O'Brien\",%1")
                               .arg(table == QStringLiteral("customers") ? customersPermit : 104);
            for (int i = 0; i < extra.size(); ++i)
                text += QStringLiteral(";%1,\"%2\",%3").arg(i + 2).arg(extra.at(i)).arg(i + 2);
            levels.append({table, security::TTableSecurity(text)});
            anonymous.append({table, anonymousPermit++});
        }
        advanced.setUserLevels(levels);
        advanced.AnonymousUser() = anonymous;
        // Called last, when the default levels, the table levels and the anonymous permissions
        // have been handed over.
        advanced.FormShow();
    }

    QString combo(const QString& name) const { return advanced.combo(name)->currentText(); }
};

// Reads through the test database's own query method and not through the recorder, so the checks
// add nothing to the recorded calls.
QList<QVariantList> rows(schematest::TestDatabase& database, const QString& sql)
{
    return database.query(sql).rows;
}

} // namespace

class TestSecurityTables : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void createAndMigrate_data();
    void createAndMigrate();
    void permissionTableInAnotherSchema();
    void linkedTableRefused();

private:
    // Shared by the test functions, each of which builds its window on it. It exists from
    // initTestCase to cleanupTestCase.
    std::unique_ptr<ComEngineFactory> m_factory;
};

void TestSecurityTables::initTestCase()
{
    const QString failure = linktest::registerLibraries();
    // QVERIFY2 returns from the function on failure, so no factory is made when the libraries
    // could not be registered.
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    m_factory = std::make_unique<ComEngineFactory>();
}

void TestSecurityTables::cleanupTestCase()
{
    m_factory.reset();
}

void TestSecurityTables::createAndMigrate_data()
{
    // The column name must match the QFETCH in the test function, which looks the value up by that
    // text.
    QTest::addColumn<Kind>("kind");
    for (Kind kind : {Kind::SQLite, Kind::MariaDB, Kind::PostgreSQL})
        QTest::newRow(schematest::kindName(kind)) << kind;
}

void TestSecurityTables::createAndMigrate()
{
    QFETCH(Kind, kind);
    const std::unique_ptr<schematest::TestDatabase> database = schematest::openShop(kind);
    // With no database for this kind the row ends here, before a window or a working folder is set
    // up.
    if (!database)
        return;
    linktest::LinkWindow window(*m_factory);
    const QString folder = QDir(comenginetest::scratchFolder()).filePath(QStringLiteral("work_security/"));
    linktest::copySupportDocument(folder);
    window.form->state().workingFolder = folder;
    QVERIFY2(window.openProjectOn(database->values()), qPrintable(window.fen().Project().ProjErr()));
    const qelvo20::client::EngineProject project = window.fen().Project();
    // Turned on beforehand so that the checks after the failing and after the successful create
    // can notice a flow that changes the setting and does not put it back.
    project.setDynamicLoadDB(true);
    Dialog dialog(window);
    dialog.setLevels();
    dialog.advanced.chkUseDynamicUserLevel()->setChecked(true);
    dialog.advanced.chkUseDynamicUserLevelChange(false);
    // Ticking the box is enough for creating tables. Migrating stays disabled at this point; it is
    // expected to be enabled once the create has filled the seven combos.
    QVERIFY(dialog.advanced.btnCreateTables()->isEnabled());
    QVERIFY(!dialog.advanced.btnMigrate()->isEnabled());

    // Cancel creates nothing and asks nothing.
    window.onDialog = [](QDialog&) { return int(QDialog::Rejected); };
    dialog.advanced.btnCreateTables()->click();
    QCOMPARE(window.prompter.messages(), QStringList());
    QCOMPARE(dialog.combo(QStringLiteral("cbUserLevelTable")), QString());

    const QString quote = quoteCharacter(kind);
    // Builds a handler that stands in for the user: it renames the two top rows, levels first and
    // permissions second, and presses OK. The names are captured by value because the handler runs
    // later. The cast to a reference throws if some other dialog turns up, and the column rows
    // keep the names the document gives them.
    const auto nameTables = [](const QString& levels, const QString& permissions) {
        return [levels, permissions](QDialog& shown) {
            auto& create = dynamic_cast<TfrmCreateTable&>(shown);
            create.tlNames()->topLevelItem(0)->setText(TfrmCreateTable::columnName, levels);
            create.tlNames()->topLevelItem(1)->setText(TfrmCreateTable::columnName, permissions);
            create.btnOKClick();
            return create.result();
        };
    };
    // A failing create (the permission table is there already): the database's error, no combo
    // changed, the project setting restored; where DDL is transactional nothing is left behind.
    window.onDialog = nameTables(QStringLiteral("rolled_back"), QStringLiteral("customers"));
    dialog.advanced.btnCreateTables()->click();
    QCOMPARE(window.prompter.messages(MsgKind::Error).size(), 1);
    QCOMPARE(window.prompter.messages().size(), 1);
    QCOMPARE(dialog.combo(QStringLiteral("cbUserLevelTable")), QString());
    QVERIFY(project.DynamicLoadDB());
    // MariaDB commits a CREATE TABLE implicitly, so the first table survives the failure of the
    // second with its three fixed levels. On the other two kinds the rollback takes the table
    // away, and selecting from it has to throw.
    if (kind == Kind::MariaDB)
        QCOMPARE(
            rows(*database, QStringLiteral("SELECT COUNT(*) FROM rolled_back")).value(0).value(0).toInt(), 3);
    else
        QVERIFY_THROWS_EXCEPTION(data::DataError,
                                 database->query(QStringLiteral("SELECT * FROM rolled_back")));
    window.prompter.clear();

    if (kind == Kind::MariaDB) {
        // The storage engine setting reaches both creates, and only them.
        window.form->writeSetting(QStringLiteral("Settings\\General"), QStringLiteral("MysqlStorageEngine"),
                                  QStringLiteral("MyISAM"));
        window.onDialog = nameTables(QStringLiteral("myisam_levels"), QStringLiteral("myisam_permissions"));
        // Called through guarded and not by a click, because its return value turns an error
        // inside the create into a failed check here.
        QVERIFY(window.form->guarded([&] { dialog.advanced.btnCreateTablesClick(); }));
        const QList<QVariantList> engines =
            database
                ->query(QStringLiteral("SELECT TABLE_NAME, ENGINE FROM information_schema.TABLES WHERE "
                                       "TABLE_SCHEMA = ? AND TABLE_NAME LIKE 'myisam%' ORDER BY 1"),
                        {database->name()})
                .rows;
        QCOMPARE(engines,
                 (QList<QVariantList>{{"myisam_levels", "MyISAM"}, {"myisam_permissions", "MyISAM"}}));
        // Three rows also show that the inserts went out without the engine clause, which would be
        // a syntax error at the end of an INSERT.
        QCOMPARE(
            rows(*database, QStringLiteral("SELECT COUNT(*) FROM myisam_levels")).value(0).value(0).toInt(),
            3);
        // Back to InnoDB before the tables used below are created. MyISAM has no transactions, so
        // the later check that a refused row leaves both tables unchanged could not hold on it.
        window.form->writeSetting(QStringLiteral("Settings\\General"), QStringLiteral("MysqlStorageEngine"),
                                  QStringLiteral("InnoDB"));
        window.prompter.clear();
    }

    // Both tables under names holding the kind's quote character, the fixed levels in the first;
    // from here on the data module's statements are recorded.
    TdmUniDac& module = window.form->databaseArea().dmUniDac();
    RecordingForwarder recorder(module.UniConnection1);
    // The module gets the address of a local object, so the runner is taken out again at the end
    // of the test.
    module.setQueryRunner(&recorder);
    const QString levelTable = QStringLiteral("user") + quote + QStringLiteral("levels");
    const QString permissionTable = QStringLiteral("level") + quote + QStringLiteral("permissions");
    window.onDialog = nameTables(levelTable, permissionTable);
    dialog.advanced.btnCreateTables()->click();
    QCOMPARE(window.prompter.messages(),
             QStringList{QStringLiteral("Tables have been created successfully.")});
    QVERIFY(project.DynamicLoadDB());
    const qelvo20::client::EngineDatabase db = project.DB();
    // Looked up in the project and not in the database: the create flow must also have brought the
    // new tables into the project.
    QVERIFY(!db.TableItem(QVariant(levelTable)).isNull());
    QVERIFY(!db.TableItem(QVariant(permissionTable)).isNull());
    QStringList combos;
    for (const QString& name : ComboNames)
        combos << dialog.combo(name);
    // The table names are compared as the project spells them. The column names are the document's
    // defaults, since the handler changed the two table rows alone; userlevelid appears twice,
    // once as the levels' key and once in the permission table.
    QCOMPARE(combos, (QStringList{db.TableItem(QVariant(levelTable)).TblName(), "userlevelid",
                                  "userlevelname", db.TableItem(QVariant(permissionTable)).TblName(),
                                  "tablename", "userlevelid", "permission"}));
    QVERIFY(dialog.advanced.btnMigrate()->isEnabled());

    const QString levelsSql = QStringLiteral("SELECT userlevelid, userlevelname FROM ") +
                              data::quoteIdentifier(dataKind(kind), levelTable) +
                              QStringLiteral(" ORDER BY userlevelid");
    const QString permissionsSql = QStringLiteral("SELECT userlevelid, tablename, permission FROM ") +
                                   data::quoteIdentifier(dataKind(kind), permissionTable) +
                                   QStringLiteral(" ORDER BY tablename, userlevelid");
    QCOMPARE(rows(*database, levelsSql),
             (QList<QVariantList>{{-2, "Anonymous"}, {-1, "Administrator"}, {0, "Default"}}));

    // Migrate: asked first; No changes nothing.
    window.prompter.clear();
    window.prompter.answerButton(DlgButton::No);
    dialog.advanced.btnMigrate()->click();
    QCOMPARE(rows(*database, permissionsSql).size(), 0);

    // Clears the messages before every run, so the counts below belong to that run alone, and lays
    // the answer ready before the click that asks for it.
    const auto migrate = [&] {
        window.prompter.clear();
        window.prompter.answerButton(DlgButton::Yes);
        dialog.advanced.btnMigrate()->click();
    };
    migrate();
    // Two messages: the question answered with Yes and the report of success.
    QCOMPARE(window.prompter.messages().size(), 2);
    QCOMPARE(window.prompter.messages(MsgKind::Information),
             QStringList{QStringLiteral("User Level permissions have been migrated successfully.")});
    const QString id = project.ProjID();
    const QList<QVariantList> levels{
        {-2, "Anonymous"}, {-1, "Administrator"}, {0, "Default"}, {1, "O'Brien"}};
    // Nine rows, three tables times the levels -2, 0 and 1. Administrator has a row in the levels
    // table but none here. The -2 rows carry the anonymous permissions, and each table name is
    // stored with the project id in front of it.
    const QList<QVariantList> permissions{
        {-2, id + "big_orders", 10}, {0, id + "big_orders", 8}, {1, id + "big_orders", 104},
        {-2, id + "customers", 8},   {0, id + "customers", 8},  {1, id + "customers", 13},
        {-2, id + "orders", 9},      {0, id + "orders", 8},     {1, id + "orders", 104},
    };
    QCOMPARE(rows(*database, levelsSql), levels);
    QCOMPARE(rows(*database, permissionsSql), permissions);
    // Level names travel only as bound values, the fixed ones of the create included.
    QStringList bound;
    for (const RecordingForwarder::Call& call : std::as_const(recorder.calls)) {
        // Searched as Brien without the apostrophe, so a name written into the text is found
        // whether or not its apostrophe was doubled.
        for (const char* name : {"Brien", "Anonymous", "Administrator", "Default"})
            QVERIFY2(!call.sql.contains(QLatin1String(name)), qPrintable(call.sql));
        // Strings that begin with the project id are the stored table names; what remains among
        // the bound strings has to be level names.
        for (const QVariant& value : call.params)
            if (value.typeId() == QMetaType::QString && !value.toString().startsWith(id))
                bound << value.toString();
    }
    // Keeps the first occurrence of each, so the order is that of first use: the three names bound
    // by the create, then O'Brien from the migration.
    bound.removeDuplicates();
    QCOMPARE(bound, (QStringList{"Anonymous", "Administrator", "Default", "O'Brien"}));

    // A second run updates the same rows.
    migrate();
    QCOMPARE(rows(*database, levelsSql), levels);
    QCOMPARE(rows(*database, permissionsSql), permissions);

    // A refused last row leaves both tables as they were, the update before it included.
    const QString q = data::quoteIdentifier(dataKind(kind), permissionTable);
    // Matches a single row, level 2 on big_orders. Level 2 does not exist until Clerk is added, so
    // the trigger lets the rows of the earlier levels pass.
    const QString refused = QStringLiteral("NEW.userlevelid = 2 AND NEW.tablename = '%1big_orders'").arg(id);
    // The same refusal in three dialects, with the same message so that one check serves them all.
    // The two-argument form of arg replaces both markers in one pass and does not read the
    // inserted text again. PostgreSQL needs the function before the trigger that calls it.
    if (kind == Kind::SQLite)
        database->run({QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 WHEN %2 BEGIN SELECT "
                                      "RAISE(ABORT, 'refused by trigger'); END")
                           .arg(q, refused)});
    else if (kind == Kind::MariaDB)
        database->run(
            {QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 FOR EACH ROW BEGIN IF %2 THEN "
                            "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused by trigger'; END IF; "
                            "END")
                 .arg(q, refused)});
    else
        database->run(
            {QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN IF %1 THEN RAISE "
                            "EXCEPTION 'refused by trigger'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql")
                 .arg(refused),
             QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 FOR EACH ROW EXECUTE FUNCTION "
                            "refuse()")
                 .arg(q)});
    // Adds Clerk as level 2 and changes O'Brien on customers from 13 to 1. The run thus has an
    // update and new rows to undo when the trigger stops it.
    dialog.setLevels({QStringLiteral("Clerk")}, 1);
    migrate();
    const QStringList errors = window.prompter.messages(MsgKind::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(QStringLiteral("refused by trigger")), qPrintable(errors.first()));
    QCOMPARE(rows(*database, levelsSql), levels);
    QCOMPARE(rows(*database, permissionsSql), permissions);
    // The data module's connection has to be closed after a failed run too.
    QVERIFY(!module.UniConnection1.isOpen());

    // PostgreSQL wants the table named when a trigger is dropped; the other two kinds find it by
    // the trigger's name.
    database->run({kind == Kind::PostgreSQL ? QStringLiteral("DROP TRIGGER refuse ON %1").arg(q)
                                            : QStringLiteral("DROP TRIGGER refuse")});
    // The same levels go through now that the trigger is gone. The second run must add nothing:
    // five levels, and twelve permissions for three tables times four levels.
    migrate();
    migrate();
    QCOMPARE(rows(*database, levelsSql).size(), 5);
    QCOMPARE(rows(*database, permissionsSql).size(), 12);
    // Sorted by table and level, big_orders fills indexes 0 to 3 and customers 4 to 7 with the
    // levels -2, 0, 1 and 2. Index 6 is therefore O'Brien on customers, with the updated
    // permission 1.
    QCOMPARE(rows(*database, permissionsSql).at(6), (QVariantList{1, id + "customers", 1}));
    // The recorder is local to this function, so the module must not keep its address.
    module.setQueryRunner(nullptr);
}

void TestSecurityTables::permissionTableInAnotherSchema()
{
    const std::unique_ptr<schematest::TestDatabase> database = schematest::openShop(Kind::PostgreSQL);
    if (!database)
        return;
    // Made by hand with column names unlike those of the support document, so the combos have to
    // be filled in by the test. The levels table stays in the default schema; the permission table
    // goes into secure.
    database->run({
        QStringLiteral("CREATE SCHEMA secure"),
        QStringLiteral("CREATE TABLE levels (id INTEGER PRIMARY KEY, name VARCHAR(40) NOT NULL)"),
        QStringLiteral("CREATE TABLE secure.rights (level INTEGER NOT NULL, tbl VARCHAR(80) NOT NULL, "
                       "bits INTEGER NOT NULL, PRIMARY KEY (level, tbl))"),
    });
    schematest::Values values = database->values();
    // Both schemas are named, so the project finds tables of either one. The check on rights below
    // confirms that it remembers which schema the table came from.
    values.schema = QStringLiteral("public,secure");
    linktest::LinkWindow window(*m_factory);
    QVERIFY2(window.openProjectOn(values), qPrintable(window.fen().Project().ProjErr()));
    QCOMPARE(window.fen().Project().DB().TableItem(QVariant(QStringLiteral("rights"))).TblSchema(),
             QStringLiteral("secure"));
    Dialog dialog(window);
    dialog.setLevels();
    // In the order of ComboNames: tbl goes to the table name column, level to the level column and
    // bits to the permission column.
    const QStringList values7{"levels", "id", "name", "rights", "tbl", "level", "bits"};
    for (int i = 0; i < ComboNames.size(); ++i)
        dialog.advanced.combo(ComboNames.at(i))->setEditText(values7.at(i));
    TdmUniDac& module = window.form->databaseArea().dmUniDac();
    RecordingForwarder recorder(module.UniConnection1);
    module.setQueryRunner(&recorder);
    window.prompter.answerButton(DlgButton::Yes);
    QVERIFY(window.form->guarded([&] { dialog.advanced.btnMigrateClick(); }));
    module.setQueryRunner(nullptr);
    QCOMPARE(
        database->query(QStringLiteral("SELECT COUNT(*) FROM secure.rights")).rows.value(0).value(0).toInt(),
        9);
    // The row count does not show how the statements named the table, so the recorded texts are
    // searched for at least one insert that carries the schema.
    bool qualified = false;
    for (const RecordingForwarder::Call& call : std::as_const(recorder.calls))
        qualified = qualified || call.sql.contains(QStringLiteral("INSERT INTO \"secure\".\"rights\""));
    QVERIFY(qualified);
}

void TestSecurityTables::linkedTableRefused()
{
    const std::unique_ptr<schematest::TestDatabase> database = schematest::openShop(Kind::SQLite);
    if (!database)
        return;
    linktest::LinkWindow window(*m_factory);
    QVERIFY(window.openProjectOn(database->values()));
    // The type is changed in the project, not in the database: orders stays an ordinary table
    // there, and the refusal must come from the type alone.
    window.fen()
        .Project()
        .DB()
        .TableItem(QVariant(QStringLiteral("orders")))
        .setTblType(QStringLiteral("LINKTABLE"));
    Dialog dialog(window);
    dialog.setLevels();
    // Fourth in the list, orders lands in the permission table's combo, so it is the linked table
    // the migration would write to.
    const QStringList values7{"customers", "id", "name", "orders", "total", "id", "customer_id"};
    for (int i = 0; i < ComboNames.size(); ++i)
        dialog.advanced.combo(ComboNames.at(i))->setEditText(values7.at(i));
    window.prompter.answerButton(DlgButton::Yes);
    // Called without guarded: the refusal is expected as a message from the handler itself, not as
    // an exception that leaves it.
    dialog.advanced.btnMigrateClick();
    QCOMPARE(window.prompter.messages(MsgKind::Error),
             QStringList{QStringLiteral("Migrating data to Linked Table is not supported.")});
    // After the refusal no connection may be left open.
    QVERIFY(!window.form->databaseArea().dmUniDac().UniConnection1.isOpen());
}

QTEST_MAIN(TestSecurityTables)
#include "tst_securitytables.moc"
