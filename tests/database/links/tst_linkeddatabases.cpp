// Linked databases and linked tables end to end: the window's engine (created by class id) links a
// SQLite file, a MariaDB and a PostgreSQL database through the linked-database dialog, lists their
// tables and views in the linked-tables dialog, adds them under project names of their own, shows
// them in the pane, synchronises them after the linked database changed, and keeps them across a
// save and reopen. The dialogs' checks and filling per kind as tables; SQL Server and Oracle on
// recorded rows.

#include "linkfixture.h"

#include "database/data/recordingqueryrunner.h"
#include "database/databasetab.h"
#include "database/dropdowncombobox.h"
#include "database/frmdatabase.h"
#include "database/frmlinktable.h"
#include "database/pane/treefinders.h"
#include "platform/settingsstore.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace tavrin;
using schematest::Kind;
using Stored = QHash<QString, QString>;

namespace {

QString scratch()
{
    return comenginetest::scratchFolder();
}

// An SQLite file with the tables of the statements.
QString sqliteFile(const QString& name, const QStringList& statements)
{
    const QString path = QDir(scratch()).filePath(name);
    // Tables left from an earlier run would make the CREATE TABLE statements fail. The empty file
    // made next is needed because the data layer does not create a missing database.
    QFile::remove(path);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.close();
    // The connection is local, so it is gone when the caller hands the returned path to the
    // engine.
    data::Connection connection;
    data::ConnectionSettings settings;
    settings.kind = data::DbKind::SQLite;
    settings.database = path;
    connection.open(settings);
    for (const QString& statement : statements)
        connection.execute(statement);
    return path;
}

schematest::Values sqliteValues(const QString& path)
{
    schematest::Values values;
    // Upper case on purpose differs from the file's own name. A database registered straight from
    // these values is called SPARE.DB, while one registered through the dialog keeps the letter
    // case of the file, such as Good.db.
    values.dbName = QFileInfo(path).fileName().toUpper();
    values.dbType = QStringLiteral("SQLITE");
    values.phyPath = path;
    return values;
}

// Fills the linked-database dialog for a test database.
void fillDialog(TfrmDatabase& dialog, Kind kind, const schematest::Values& values)
{
    // The kind is selected first and decides which fields matter. SQLite needs just the file and
    // returns early; the server kinds share host, port, login, database and CA certificate, and
    // PostgreSQL adds the SSL mode and the schema.
    DatabaseTab& tab = dialog.tab();
    if (kind == Kind::SQLite) {
        tab.selectKind(QStringLiteral("SQLite"));
        tab.FileOpenEdit()->setEditText(values.phyPath);
        return;
    }
    // The dialog has no MariaDB kind of its own; such a server goes under MySQL.
    tab.selectKind(kind == Kind::MariaDB ? QStringLiteral("MySQL") : QStringLiteral("PostgreSQL"));
    tab.cbDbServer()->setEditText(values.host);
    tab.edDbPort()->setText(values.port);
    tab.edUID()->setText(values.uid);
    tab.edPWD()->setText(values.pwd);
    tab.cbDbName()->setEditText(values.dbName);
    tab.edSslCaCert()->setText(values.sslCaCert);
    if (kind == Kind::PostgreSQL) {
        tab.cbSslMode()->setCurrentText(QStringLiteral("Require"));
        tab.cbSchema()->setEditText(QStringLiteral("public"));
    }
}

// Looks at the top-level rows and compares with letter case, so "orders" does not find "Orders".
// Gives nullptr when no row matches.
QTreeWidgetItem* rowNamed(QTreeWidget* grid, const QString& name)
{
    for (int index = 0; index < grid->topLevelItemCount(); ++index) {
        if (grid->topLevelItem(index)->text(TfrmLinkTable::colTableName) == name)
            return grid->topLevelItem(index);
    }
    return nullptr;
}

// A null node gives an empty list, so a node missing from the tree shows up as a failed comparison
// and not as a crash. The texts keep the order of the tree.
QStringList childTexts(QTreeWidgetItem* node)
{
    QStringList texts;
    for (int index = 0; node && index < node->childCount(); ++index)
        texts << node->child(index)->text(0);
    return texts;
}

} // namespace

// The tests share just the engine factory; each one that needs a window builds its own LinkWindow
// with its own project and prompter. Database files live in the scratch folder under names that
// differ from test to test.
class TestLinkedDatabases : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void linkSynchroniseSaveReopen_data();
    void linkSynchroniseSaveReopen();
    void removeDatabaseRefusedWhileTablesAreLinked();
    void closeChecks();
    void checkLinkConnection_data();
    void checkLinkConnection();
    void setConnectionInfo_data();
    void setConnectionInfo();
    void failedRegistrationKeepsTheDialogOpen();
    void dropDownLists();
    void testReallyFetchesTheUrl();
    void listingOnRecordedRows_data();
    void listingOnRecordedRows();
    void linkDbType_data();
    void linkDbType();

private:
    std::unique_ptr<ComEngineFactory> m_factory;
};

void TestLinkedDatabases::initTestCase()
{
    // Has to come before the first window, since the engine is created by class id from this
    // registration. A failure here makes Qt Test skip the test functions.
    const QString failure = linktest::registerLibraries();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    m_factory = std::make_unique<ComEngineFactory>();
}

void TestLinkedDatabases::cleanupTestCase()
{
    // Every LinkWindow is a local of its test, so no window still refers to the factory at this
    // point.
    m_factory.reset();
}

void TestLinkedDatabases::linkSynchroniseSaveReopen_data()
{
    QTest::addColumn<Kind>("kind");
    // The row's tag also goes into the names of the linked copy and the saved project, so the
    // three kinds do not overwrite each other's files.
    for (Kind kind : {Kind::SQLite, Kind::MariaDB, Kind::PostgreSQL})
        QTest::newRow(schematest::kindName(kind)) << kind;
}

// Runs one linked database through its whole life, and each phase builds on the one before: link
// through the dialogs, check the engine and the pane, change the database and synchronise, save
// and load, then synchronise the whole project.
void TestLinkedDatabases::linkSynchroniseSaveReopen()
{
    QFETCH(Kind, kind);
    const std::unique_ptr<schematest::TestDatabase> linked = schematest::openShop(kind);
    if (!linked)
        return;
    // The doubled backtick stands for one inside the quoted name, so the table is called odd`name.
    // The dialog has to list it in that plain form.
    if (kind == Kind::MariaDB)
        linked->run({QStringLiteral("CREATE TABLE `odd``name` (id INT PRIMARY KEY)")});
    schematest::Values values = linked->values();
    if (kind == Kind::SQLite) {
        // The file's own letter case is the linked database's name.
        const QString mixed =
            QDir(scratch()).filePath(QStringLiteral("Linked%1.Db").arg(QTest::currentDataTag()));
        // QFile::copy does not overwrite, so a copy left from an earlier run has to go first. From
        // here on the engine works on this copy and not on the file behind linked, which matters
        // whenever the tables change below.
        QFile::remove(mixed);
        QVERIFY(QFile::copy(values.phyPath, mixed));
        values.phyPath = mixed;
    }

    linktest::LinkWindow window(*m_factory);
    // The two names steer the suggestion for the linked table orders. Without regard to letter
    // case, orders and orders2 are taken, so the first free name is orders3.
    const QString mainFile = sqliteFile(QStringLiteral("main.db"),
                                        {QStringLiteral("CREATE TABLE Orders (id INTEGER PRIMARY KEY)"),
                                         QStringLiteral("CREATE TABLE Orders2 (id INTEGER PRIMARY KEY)")});
    QVERIFY2(window.openProjectOn(sqliteValues(mainFile)), qPrintable(window.fen().Project().ProjErr()));
    window.pane().TreeViewPopupMenuPopup();
    QVERIFY(window.pane().command(QStringLiteral("dxBarBtnAddLinkTable"))->isEnabled());

    // "Add database", then the tables ticked and named.
    QStringList listed;
    // These locals carry findings out of the handler. QVERIFY and QCOMPARE leave with a plain
    // return, which a lambda that returns int cannot hold, so the checks wait until the command
    // has finished.
    QStringList entries;
    QString suggestion;
    QImage picture;
    bool exposed = false;
    // The handler is entered twice, one call inside the other. The command brings up the
    // linked-tables dialog, and the click on its add button brings up the database dialog, which
    // is answered by the first branch before the click returns.
    window.onDialog = [&](QDialog& dialog) -> int {
        if (auto* database = qobject_cast<TfrmDatabase*>(&dialog)) {
            fillDialog(*database, kind, values);
            database->btnOKClick();
            // No event loop runs the dialog, so its result is whatever the OK handler has set. If
            // the handler refused, this would return Rejected.
            return database->result();
        }
        auto* links = qobject_cast<TfrmLinkTable*>(&dialog);
        if (!links)
            return QDialog::Rejected;
        // The nested dialog is over when this line ends, so the database list and the table grid
        // can be read straight away.
        links->btnAddDb()->click();
        for (int index = 0; index < links->edDatabase()->count(); ++index)
            entries << links->edDatabase()->itemText(index);
        QTreeWidget* grid = links->tlTables();
        for (int index = 0; index < grid->topLevelItemCount(); ++index)
            listed << grid->topLevelItem(index)->text(TfrmLinkTable::colTableName);
        for (const QString& name :
             {QStringLiteral("orders"), QStringLiteral("customers"), QStringLiteral("big_orders")}) {
            // toggleRow flips the tick, so each row is toggled exactly once. A name missing from
            // the grid is passed over here and comes to light in the later checks.
            if (QTreeWidgetItem* row = rowNamed(grid, name))
                links->toggleRow(row);
        }
        // Read after the toggle, because ticking a row is what fills in its suggested name.
        if (QTreeWidgetItem* orders = rowNamed(grid, QStringLiteral("orders")))
            suggestion = orders->text(TfrmLinkTable::colLinkTableName);
        // One kind is enough for the picture. The dialog is shown without being modal, waited for
        // until the window system exposes it, and hidden again before OK is pressed.
        if (kind == Kind::SQLite) {
            links->show();
            exposed = QTest::qWaitForWindowExposed(links);
            picture = links->grab().toImage();
            links->hide();
        }
        links->btnOK()->click();
        return links->result();
    };
    window.pane().command(QStringLiteral("dxBarBtnAddLinkTable"))->trigger();
    QCOMPARE(window.prompter.messages(), QStringList{});

    const qelvo20::client::EngineDatabase link = window.fen().Project().LINKDBS().Seq(1);
    QVERIFY(!link.isNull());
    // The first linked database of a project gets the id DB2 and a second one DB3, as the removal
    // test shows. The variable name is the same as the id.
    QCOMPARE(link.DBID(), QStringLiteral("DB2"));
    QCOMPARE(link.DBVar(), QStringLiteral("DB2"));
    QCOMPARE(link.DBSID(), link.DBSchema());
    if (kind == Kind::SQLite) {
        // The name has to keep the mixed case of the copied file, such as LinkedX.Db for a tag X.
        QCOMPARE(link.DBName(), QFileInfo(values.phyPath).fileName());
        QCOMPARE(entries, QStringList{link.DBName() + QStringLiteral(" (var: DB2, type: SQLITE)")});
        QVERIFY(exposed);
        QVERIFY(!picture.isNull());
        QVERIFY(picture.save(QDir(scratch()).filePath(QStringLiteral("linktables.png"))));
    } else {
        QCOMPARE(link.DBName(), values.dbName);
        QVERIFY(!link.DBDBMSName().isEmpty());
    }
    // The list entry names the schema for PostgreSQL, whereas the SQLite entry above ends after
    // the type.
    if (kind == Kind::PostgreSQL)
        QCOMPARE(entries, QStringList{values.dbName +
                                      QStringLiteral(" (var: DB2, type: PostgreSQL, schema: public)")});
    QVERIFY(listed.contains(QStringLiteral("customers")));
    QVERIFY(listed.contains(QStringLiteral("big_orders")));
    if (kind == Kind::MariaDB)
        QVERIFY2(listed.contains(QStringLiteral("odd`name")), qPrintable(listed.join(u',')));
    QCOMPARE(suggestion, QStringLiteral("orders3"));

    // The pane shows them under "Linked Tables" with their fields.
    DatabasePane& pane = window.pane();
    QTreeWidgetItem* group = pane.groupNode(QStringLiteral("Linked Tables"));
    QVERIFY(group);
    QStringList linkedNames = childTexts(group);
    // Sorted because the order of the nodes is not what is being tested. The linked orders table
    // appears under its project name orders3.
    linkedNames.sort();
    QCOMPARE(linkedNames, (QStringList{"big_orders", "customers", "orders3"}));
    QTreeWidgetItem* customers = FindTreeNode(pane.TreeView1(), group, QStringLiteral("customers"), false);
    QCOMPARE(childTexts(customers), (QStringList{"id", "name", "email", "notes", "born"}));
    const qelvo20::client::EngineTable orders3 =
        window.fen().Project().DB().TableItem(QVariant(QStringLiteral("orders3")));
    // A linked table keeps two names: orders3 is the key in the project, while LinkTblName holds
    // the name in the linked database that LinkDBID points to.
    QCOMPARE(orders3.TblType(), QStringLiteral("LINKTABLE"));
    QCOMPARE(orders3.LinkDBID(), QStringLiteral("DB2"));
    QCOMPARE(orders3.LinkTblName(), QStringLiteral("orders"));

    // The linked database changes: "Synchronize database" adds the field; Cancel of the main
    // dialog still rebuilds the pane.
    linked->run({kind == Kind::PostgreSQL ? QStringLiteral("ALTER TABLE customers ADD COLUMN extra INTEGER")
                                          : QStringLiteral("ALTER TABLE customers ADD COLUMN extra INT")});
    // The statement above reached the database behind linked, but for SQLite the project is linked
    // to the mixed-case copy. The same field has to be added there too, or the synchronisation
    // would find nothing new.
    if (kind == Kind::SQLite) {
        data::Connection connection;
        data::ConnectionSettings settings;
        settings.kind = data::DbKind::SQLite;
        settings.database = values.phyPath;
        connection.open(settings);
        connection.execute(QStringLiteral("ALTER TABLE customers ADD COLUMN extra INT"));
    }
    // CheckTable gives 1 while the project's fields differ from the linked table, and 0 further
    // down once they have been synchronised.
    QCOMPARE(window.fen().CheckTable(QStringLiteral("customers")), 1);
    bool synchronizeCaption = false;
    // Replaces the first handler. The database dialog now comes from the synchronise button and is
    // not filled in here: it has to carry the link's stored values by itself for its OK to work.
    window.onDialog = [&](QDialog& dialog) -> int {
        if (auto* database = qobject_cast<TfrmDatabase*>(&dialog)) {
            synchronizeCaption = database->btnOK()->text() == QStringLiteral("Synchronize") &&
                                 database->btnOK()->maximumWidth() == 100;
            database->btnOKClick();
            return database->result();
        }
        auto* links = qobject_cast<TfrmLinkTable*>(&dialog);
        // The synchronise button works on the selected database, so one has to be chosen before
        // the click.
        links->edDatabase()->setCurrentIndex(0);
        links->btnSyncDb()->click();
        return QDialog::Rejected;
    };
    window.prompter.clear();
    window.pane().command(QStringLiteral("dxBarBtnAddLinkTable"))->trigger();
    QCOMPARE(window.prompter.messages(), QStringList{});
    QVERIFY(synchronizeCaption);
    // Both nodes are looked up again because the rebuilt pane has new ones; the earlier pointers
    // must not be used any more.
    group = pane.groupNode(QStringLiteral("Linked Tables"));
    customers = FindTreeNode(pane.TreeView1(), group, QStringLiteral("customers"), false);
    QVERIFY2(childTexts(customers).contains(QStringLiteral("extra")),
             qPrintable(childTexts(customers).join(u',')));
    QCOMPARE(window.fen().CheckTable(QStringLiteral("customers")), 0);

    // Saved and opened again: the databases with their (sealed) passwords and the tables.
    const QString projectFile =
        QDir(scratch()).filePath(QStringLiteral("links_%1.lum").arg(QTest::currentDataTag()));
    // Read before Load replaces the project that this handle belongs to.
    const QString linkName = link.DBName();
    QVERIFY(window.fen().Save(projectFile));
    // A byte array contains the empty one at any time, so without this condition a database with
    // no password would fail the check.
    if (!values.pwd.isEmpty()) {
        QFile saved(projectFile);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY2(!saved.readAll().contains(values.pwd.toUtf8()), "the linked database's password is sealed");
    }
    QVERIFY(window.fen().Load(projectFile, false));
    const qelvo20::client::EngineDatabase reopened =
        window.fen().Project().LINKDBS().Item(QVariant(QStringLiteral("DB2")));
    QVERIFY(!reopened.isNull());
    // The stored form is sealed, but after loading the engine has to give the same password back
    // in clear.
    QCOMPARE(reopened.DBPwd(), values.pwd);
    QCOMPARE(reopened.DBName(), linkName);
    const qelvo20::client::EngineTable again =
        window.fen().Project().DB().TableItem(QVariant(QStringLiteral("customers")));
    QCOMPARE(again.TblType(), QStringLiteral("LINKTABLE"));
    // The five fields of the shop table plus the synchronised field extra.
    QCOMPARE(again.Fields().Count(), 6);

    // The whole project's synchronisation covers the linked tables too.
    linked->run({QStringLiteral("ALTER TABLE customers DROP COLUMN extra")});
    // For SQLite the DROP above did not touch the linked copy, which still has six fields. The
    // other kinds have to come back to five.
    if (kind != Kind::SQLite) {
        QVERIFY2(window.fen().SynchronizeDB(true), qPrintable(window.fen().Project().ProjErr()));
        QCOMPARE(
            window.fen().Project().DB().TableItem(QVariant(QStringLiteral("customers"))).Fields().Count(), 5);
        QVERIFY(window.fen().SyncLinkTable(QStringLiteral("customers")));
    }
    // The project's own table Orders holds this name, so the engine refuses the link and says why
    // in ProjErr.
    QVERIFY(!window.fen().LoadLinkTable(QStringLiteral("DB2"), QStringLiteral("orders"),
                                        QStringLiteral("Orders")));
    QVERIFY(window.fen().Project().ProjErr().contains(QStringLiteral("already exists")));
}

// The linked databases and tables are registered directly with the engine, and the dialog is built
// on top. That keeps the test on the remove button and its questions.
void TestLinkedDatabases::removeDatabaseRefusedWhileTablesAreLinked()
{
    linktest::LinkWindow window(*m_factory);
    const QString mainFile =
        sqliteFile(QStringLiteral("main_remove.db"), {QStringLiteral("CREATE TABLE a (id INTEGER)")});
    const QString one =
        sqliteFile(QStringLiteral("one.db"), {QStringLiteral("CREATE TABLE t1 (id INTEGER)"),
                                              QStringLiteral("CREATE TABLE t2 (id INTEGER)"),
                                              QStringLiteral("CREATE TABLE t3 (id INTEGER)")});
    const QString spare =
        sqliteFile(QStringLiteral("spare.db"), {QStringLiteral("CREATE TABLE s (id INTEGER)")});
    QVERIFY(window.openProjectOn(sqliteValues(mainFile)));
    const QString first = window.fen().LoadLinkDB(schematest::connectionOf(sqliteValues(one)));
    const QString second = window.fen().LoadLinkDB(schematest::connectionOf(sqliteValues(spare)));
    QCOMPARE(first, QStringLiteral("DB2"));
    QCOMPARE(second, QStringLiteral("DB3"));
    QVERIFY(window.fen().LoadLinkTable(first, QStringLiteral("t1"), QStringLiteral("t1")));

    TfrmLinkTable dialog(*window.form);
    // Filling the list selects nothing, so there is nothing to remove yet and the button is off.
    // Choosing an entry turns it on and lists the tables, three for one.db.
    dialog.FillLinkDatabaseList();
    QCOMPARE(dialog.edDatabase()->count(), 2);
    QVERIFY(!dialog.btnRemoveDb()->isEnabled());
    dialog.edDatabase()->setCurrentIndex(0);
    QVERIFY(dialog.btnRemoveDb()->isEnabled());
    QCOMPARE(dialog.tlTables()->topLevelItemCount(), 3);
    window.prompter.clear();
    dialog.btnRemoveDbClick();
    QCOMPARE(window.prompter.messages(MsgKind::Error),
             QStringList{"The database cannot be removed since the following table is linked to it: t1"});
    // The dialog stays open while the engine gets two more linked tables. The next press has to
    // count them, so the check cannot rest on what was known when the list was filled. With one
    // table the message is in the singular, with three it gives the number.
    QVERIFY(window.fen().LoadLinkTable(first, QStringLiteral("t2"), QStringLiteral("t2")));
    QVERIFY(window.fen().LoadLinkTable(first, QStringLiteral("t3"), QStringLiteral("t3")));
    window.prompter.clear();
    dialog.btnRemoveDbClick();
    QCOMPARE(window.prompter.messages(MsgKind::Error),
             QStringList{
                 "The database cannot be removed since the following 3 tables are linked to it: t1, t2, t3"});
    // Neither refusal removed anything; both linked databases are still there.
    QCOMPARE(window.fen().Project().LINKDBS().Count(), 2);

    // Cancel keeps it; OK removes the one without tables.
    dialog.edDatabase()->setCurrentIndex(1);
    window.prompter.clear();
    // The prompter's answer is set before the press, because the question is asked and answered
    // inside btnRemoveDbClick.
    window.prompter.answerButton(DlgButton::Cancel);
    dialog.btnRemoveDbClick();
    // The name is in upper case because this database was registered from sqliteValues and not
    // through the dialog.
    QCOMPARE(window.prompter.messages(), QStringList{"Remove 'SPARE.DB' from this project?"});
    QCOMPARE(window.fen().Project().LINKDBS().Count(), 2);
    window.prompter.answerButton(DlgButton::Ok);
    dialog.btnRemoveDbClick();
    QCOMPARE(window.fen().Project().LINKDBS().Count(), 1);
    // After the removal the list is down to one entry and the grid is empty, so the tables of the
    // removed database do not linger.
    QCOMPARE(dialog.edDatabase()->count(), 1);
    QCOMPARE(dialog.tlTables()->topLevelItemCount(), 0);
}

// CloseQuery decides whether the dialog may close. The test takes it through its refusals one
// after the other and ends with names it accepts; the order matters, since ticks and typed names
// carry over from step to step.
void TestLinkedDatabases::closeChecks()
{
    linktest::LinkWindow window(*m_factory);
    const QString mainFile =
        sqliteFile(QStringLiteral("main_close.db"), {QStringLiteral("CREATE TABLE Orders (id INTEGER)")});
    const QString other =
        sqliteFile(QStringLiteral("close.db"), {QStringLiteral("CREATE TABLE Orders (id INTEGER)"),
                                                QStringLiteral("CREATE TABLE Lines (id INTEGER)")});
    QVERIFY(window.openProjectOn(sqliteValues(mainFile)));
    QVERIFY(!window.fen().LoadLinkDB(schematest::connectionOf(sqliteValues(other))).isEmpty());
    TfrmLinkTable dialog(*window.form);
    dialog.FillLinkDatabaseList();
    QVERIFY(!dialog.CloseQuery());
    QCOMPARE(window.prompter.messages(), QStringList{"Please select or create a database connection."});

    dialog.edDatabase()->setCurrentIndex(0);
    QTreeWidgetItem* orders = rowNamed(dialog.tlTables(), QStringLiteral("Orders"));
    QTreeWidgetItem* lines = rowNamed(dialog.tlTables(), QStringLiteral("Lines"));
    dialog.toggleRow(orders);
    // The main database has a table Orders already, so the first free name is Orders2.
    QCOMPARE(orders->text(TfrmLinkTable::colLinkTableName), QStringLiteral("Orders2"));
    orders->setText(TfrmLinkTable::colLinkTableName, QStringLiteral("Mine"));
    // Unticks and ticks the row again. The second tick must not put the suggestion back over a
    // name the user has typed.
    dialog.toggleRow(orders);
    dialog.toggleRow(orders);
    QCOMPARE(orders->text(TfrmLinkTable::colLinkTableName), QStringLiteral("Mine"));

    // "Lines" comes first in the grid.
    const auto refused = [&](const QString& linesName, const QString& message, QTreeWidgetItem* row) {
        // Gives Lines a new name and tries to close. The refusal counts only if the dialog stays
        // open, exactly one message is shown with this text, and the row at fault has become the
        // current one.
        lines->setText(TfrmLinkTable::colLinkTableName, linesName);
        window.prompter.clear();
        const bool closed = dialog.CloseQuery();
        return !closed && window.prompter.messages() == QStringList{message} &&
               dialog.tlTables()->currentItem() == row;
    };
    // Lines joins in here; until now Orders was the only ticked row. The name suggested by the
    // tick does not matter, since each call of refused sets its own.
    dialog.toggleRow(lines);
    // A lone blank counts as no name.
    QVERIFY(
        refused(QStringLiteral(" "), QStringLiteral("Please enter Linked Table Name for 'Lines'"), lines));
    // Compared without letter case with the project's table Orders, while the message repeats the
    // name as it was typed.
    QVERIFY(refused(QStringLiteral("orders"),
                    QStringLiteral("The table name 'orders' already exists in the project."), lines));
    // A later ticked row under the name of an earlier one would be refused by the engine.
    QVERIFY(refused(QStringLiteral("MINE"),
                    QStringLiteral("The table name 'Mine' already exists in the project."), orders));
    // Lines and Mine differ from each other and from the project's tables, so the dialog may close
    // without a message.
    lines->setText(TfrmLinkTable::colLinkTableName, QStringLiteral("Lines"));
    window.prompter.clear();
    QVERIFY(dialog.CloseQuery());
}

// Each row leaves out one thing its kind needs. The expected message is the number of its MsgKind,
// a colon and the text; focus is the object name of the field the user is sent to. An empty
// message means the check passes.
void TestLinkedDatabases::checkLinkConnection_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("values"); // server, database, file, dsn, tns, schema
    QTest::addColumn<bool>("checkDb");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    const QString missing = QDir(scratch()).filePath(QStringLiteral("missing.db"));
    QTest::newRow("MySQL without server") << "MySQL" << QStringList{"", "", "", "", "", ""} << true
                                          << "0:Please enter host or server name or IP."
                                          << "cbDbServer";
    QTest::newRow("PostgreSQL without database")
        << "PostgreSQL" << QStringList{"h", "", "", "", "", ""} << true << "0:Please select a database."
        << "cbDbName";
    // Same input as the row before, but without the database check the missing name is accepted.
    // The two Oracle rows further down do the same with the schema.
    QTest::newRow("PostgreSQL, no database check")
        << "PostgreSQL" << QStringList{"h", "", "", "", "", ""} << false << ""
        << "";
    QTest::newRow("no kind") << "" << QStringList{"", "", "", "", "", ""} << true
                             << "2:Please select a database type first."
                             << "cbDbType";
    // The file name is a single blank, which has to count as no file.
    QTest::newRow("SQLite without file")
        << "SQLite" << QStringList{"", "", " ", "", "", ""} << true << "2:Please select a database first."
        << "FileOpenEdit";
    QTest::newRow("ODBC without source")
        << "ODBC" << QStringList{"", "", "", "", "", ""} << true << "2:Please select a database first."
        << "edDSN";
    QTest::newRow("Oracle without TNS name")
        << "Oracle" << QStringList{"", "", "", "", "", ""} << true << "2:Please enter service name."
        << "edOracleServiceName";
    QTest::newRow("Oracle without schema")
        << "Oracle" << QStringList{"", "", "", "", "tns", ""} << true << "2:Please enter schema name."
        << "cbSchema";
    QTest::newRow("Oracle, no schema check")
        << "Oracle" << QStringList{"", "", "", "", "tns", ""} << false << ""
        << "";
    // A path is given, so the earlier checks pass and it is the look at the disk that fails. This
    // needs a different message from the row with no path.
    QTest::newRow("SQLite file missing")
        << "SQLite" << QStringList{"", "", missing, "", "", ""} << true << "1:Database does not exist."
        << "FileOpenEdit";
}

void TestLinkedDatabases::checkLinkConnection()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, values);
    QFETCH(bool, checkDb);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    linktest::LinkWindow window(*m_factory);
    TfrmDatabase dialog(*window.form);
    DatabaseTab& tab = dialog.tab();
    // Having no kind cannot be reached through selectKind, so the selection is cleared directly.
    if (kind.isEmpty())
        tab.cbDbType()->setCurrentIndex(-1);
    else
        QVERIFY(tab.selectKind(kind));
    // The six fields are filled whatever the kind is, in the order of the data column; those a
    // kind does not use stay blank in its rows.
    tab.cbDbServer()->setEditText(values.at(0));
    tab.cbDbName()->setEditText(values.at(1));
    tab.FileOpenEdit()->setEditText(values.at(2));
    tab.edDSN()->setEditText(values.at(3));
    tab.edOracleServiceName()->setText(values.at(4));
    tab.cbSchema()->setEditText(values.at(5));
    // Keyboard focus exists just in a visible, active window. Without these steps focusWidget
    // could be null even though the dialog had set the focus.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QApplication::setActiveWindow(&dialog);
    // The return value and the message have to agree: true goes with no message, false with one.
    QCOMPARE(dialog.CheckLinkConnection(checkDb), message.isEmpty());
    QStringList shown;
    for (const ScriptedPrompter::Asked& asked : window.prompter.asked())
        shown << QString::number(int(asked.message.kind)) + u':' + asked.message.text;
    QCOMPARE(shown, message.isEmpty() ? QStringList{} : QStringList{message});
    if (!focus.isEmpty()) {
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused);
        // An editable combo box passes its focus to the line edit inside it, so the name of the
        // parent is accepted as well.
        QVERIFY2(focused->objectName() == focus ||
                     (focused->parentWidget() && focused->parentWidget()->objectName() == focus),
                 qPrintable(focused->objectName()));
    }
}

void TestLinkedDatabases::setConnectionInfo_data()
{
    // The stored values of the linked database, then what the dialog shows.
    QTest::addColumn<Stored>("stored");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("shown"); // server, port, user, password, database, schema, file/dsn/tns
    QTest::newRow("SQL Server") << QHash<QString, QString>{{"DBType", "Microsoft SQL Server"},
                                                           {"DBHost", "sql1"},
                                                           {"DBPort", "1444"},
                                                           {"DBUID", "sa"},
                                                           {"DBPwd", "pw"},
                                                           {"DBName", "Sales"},
                                                           {"DBSchema", "crm"}}
                                << "Microsoft SQL Server"
                                << QStringList{"sql1", "1444", "sa", "pw", "Sales", "crm", ""};
    // With a host stored, the separate fields win and the connection string is ignored, so neither
    // "other" nor "no" may show. The type is in lower case and still has to select MySQL.
    QTest::newRow("MySQL by host") << QHash<QString, QString>{{"DBType", "mysql"},
                                                              {"DBHost", "db1"},
                                                              {"DBPort", "3307"},
                                                              {"DBUID", "ann"},
                                                              {"DBPwd", "x"},
                                                              {"DBName", "shop"},
                                                              {"DBConnstr", "Server=other;Database=no"}}
                                   << "MySQL" << QStringList{"db1", "3307", "ann", "x", "shop", "", ""};
    // With no host stored, the values are taken from the connection string. Its keys are matched
    // in any letter case: SERVER, port and DataBase are all found.
    QTest::newRow("MySQL by connection string")
        << QHash<QString, QString>{{"DBType", "MySQL"},
                                   {"DBConnstr", "SERVER=db2;port=3308;UID=bob;pwd=y;DataBase=crm"}}
        << "MySQL" << QStringList{"db2", "3308", "bob", "y", "crm", "", ""};
    QTest::newRow("PostgreSQL with schema")
        << QHash<QString, QString>{{"DBType", "PostgreSQL"}, {"DBHost", "pg"}, {"DBPort", "5433"},
                                   {"DBUID", "u"},           {"DBPwd", "p"},   {"DBName", "d"},
                                   {"DBSchema", "sales"}}
        << "PostgreSQL" << QStringList{"pg", "5433", "u", "p", "d", "sales", ""};
    // For Oracle the stored host is the service name: XE goes to that field and the server field
    // stays blank. In the next row the Data Source part of the string ends up in the same place.
    QTest::newRow("Oracle by host") << QHash<QString, QString>{{"DBType", "Oracle"},
                                                               {"DBHost", "XE"},
                                                               {"DBUID", "hr"},
                                                               {"DBPwd", "o"},
                                                               {"DBSchema", "HR"}}
                                    << "Oracle" << QStringList{"", "", "hr", "o", "", "HR", "XE"};
    QTest::newRow("Oracle by connection string")
        << QHash<QString, QString>{{"DBType", "Oracle"},
                                   {"DBConnstr", "Data Source=ORCL;User Id=scott;Password=t"},
                                   {"DBSchema", "SCOTT"}}
        << "Oracle" << QStringList{"", "", "scott", "t", "", "SCOTT", "ORCL"};
    // For ODBC the stored database name is the data source, so SALES shows in that field and not
    // in the database field.
    QTest::newRow("ODBC") << QHash<QString, QString>{{"DBType", "ODBC"},
                                                     {"DBName", "SALES"},
                                                     {"DBUID", "u"},
                                                     {"DBPwd", "p"}}
                          << "ODBC" << QStringList{"", "", "u", "p", "", "", "SALES"};
    QTest::newRow("unknown type fills nothing") << Stored{{"DBType", "Firebird"}, {"DBHost", "fb"}} << "ODBC"
                                                << QStringList{"", "", "", "", "", "", ""};
}

void TestLinkedDatabases::setConnectionInfo()
{
    QFETCH(Stored, stored);
    QFETCH(QString, kind);
    QFETCH(QStringList, shown);
    linktest::LinkWindow window(*m_factory);
    const QString mainFile =
        sqliteFile(QStringLiteral("main_fill.db"), {QStringLiteral("CREATE TABLE a (id INTEGER)")});
    QVERIFY(window.openProjectOn(sqliteValues(mainFile)));
    // The main database carries other values: the dialog must show the linked database's own.
    window.fen().Project().DB().setDBHost(QStringLiteral("main-host"));
    // The link is first registered from a real file, because the values of the rows lead to no
    // server that could be opened. The fields are then overwritten one by one.
    const QString id = window.fen().LoadLinkDB(schematest::connectionOf(sqliteValues(mainFile)));
    QVERIFY(!id.isEmpty());
    const qelvo20::client::EngineDatabase link = window.fen().Project().LINKDBS().Item(QVariant(id));
    // The path of that real file would otherwise be left over, while the rows expect an empty file
    // field. Other keys that a row does not name keep the values of the SQLite link.
    link.setDBPhyPath(QString());
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        QVERIFY(link.SetV(it.key(), it.value()));

    TfrmDatabase dialog(*window.form);
    // Starts on ODBC, so most rows show that the kind is really changed. The unknown type leaves
    // this selection and the empty fields as they are.
    dialog.tab().selectKind(QStringLiteral("ODBC"));
    dialog.SetConnectionInfo(link);
    QVERIFY(dialog.Db == link);
    DatabaseTab& tab = dialog.tab();
    QCOMPARE(tab.selectedKind(), kind);
    // The last expected value stands for the field that takes the place of a server: service name,
    // data source or file, depending on the kind.
    const QString third = kind == QLatin1String("Oracle") ? tab.edOracleServiceName()->text()
                          : kind == QLatin1String("ODBC") ? tab.edDSN()->currentText()
                                                          : tab.FileOpenEdit()->currentText();
    QCOMPARE((QStringList{tab.cbDbServer()->currentText(), tab.edDbPort()->text(), tab.edUID()->text(),
                          tab.edPWD()->text(), tab.cbDbName()->currentText(), tab.cbSchema()->currentText(),
                          third}),
             shown);
    QCOMPARE(tab.edPWD()->echoMode(), QLineEdit::Password);
}

// Presses OK twice in one dialog, first on a file that is no database and then on a good one. The
// first press has to leave the dialog fit for the second.
void TestLinkedDatabases::failedRegistrationKeepsTheDialogOpen()
{
    linktest::LinkWindow window(*m_factory);
    const QString mainFile =
        sqliteFile(QStringLiteral("main_fail.db"), {QStringLiteral("CREATE TABLE a (id INTEGER)")});
    QVERIFY(window.openProjectOn(sqliteValues(mainFile)));
    // 4096 bytes of 'x' exist as a file but cannot be opened as a database, so the failure comes
    // from the engine and not from the check for a missing file.
    const QString garbage = QDir(scratch()).filePath(QStringLiteral("garbage.db"));
    QFile file(garbage);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();

    // An error left from an earlier call does not decide this press.
    QVERIFY(!window.fen().LoadTable(QStringLiteral("no such table")));
    TfrmDatabase dialog(*window.form);
    dialog.tab().selectKind(QStringLiteral("SQLite"));
    dialog.tab().FileOpenEdit()->setEditText(garbage);
    dialog.btnOKClick();
    // Rejected is the result of a new dialog, so this shows that the failed press did not accept
    // it. The button is on again, the wait cursor is gone, no link was added and the file is not
    // in the recent list.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(window.prompter.messages(MsgKind::Error).size(), 1);
    QVERIFY(dialog.btnOK()->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(dialog.Db.isNull());
    QCOMPARE(window.fen().Project().LINKDBS().Count(), 0);
    QCOMPARE(window.form->settings().readList(TfrmDatabase::fileMRUList(), 4), QStringList{});

    const QString good =
        sqliteFile(QStringLiteral("Good.db"), {QStringLiteral("CREATE TABLE g (id INTEGER)")});
    // Leaves an old error behind once more, this time before a press that has to succeed. A
    // handler that judged by leftover error text would fail here.
    QVERIFY(!window.fen().LoadTable(QStringLiteral("no such table")));
    window.prompter.clear();
    dialog.tab().FileOpenEdit()->setEditText(good);
    dialog.btnOKClick();
    QCOMPARE(window.prompter.messages(), QStringList{});
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.Db.DBName(), QStringLiteral("Good.db"));
    // The recent list keeps the full path, whereas the link's name is the file name alone.
    QCOMPARE(window.form->settings().readList(TfrmDatabase::fileMRUList(), 4), QStringList{good});
    // Escape leaves the dialog as it is.
    dialog.setResult(QDialog::Accepted);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

// The first half reads real database names from MariaDB. The second half puts in a reader of its
// own and looks at the request the dialog builds, so no PostgreSQL server is needed.
void TestLinkedDatabases::dropDownLists()
{
    const std::unique_ptr<schematest::TestDatabase> database = schematest::openShop(Kind::MariaDB);
    if (!database)
        return;
    const schematest::Values values = database->values();
    linktest::LinkWindow window(*m_factory);
    window.fen().AddProj(QStringLiteral("Lists"));
    TfrmDatabase dialog(*window.form);
    fillDialog(dialog, Kind::MariaDB, values);
    // The list of databases has to come without one being chosen, so the name filled in above is
    // removed.
    dialog.tab().cbDbName()->setEditText(QString());
    dialog.cbDbNameDropDown();
    QCOMPARE(window.prompter.messages(), QStringList{});
    QStringList names;
    for (int index = 0; index < dialog.tab().cbDbName()->count(); ++index)
        names << dialog.tab().cbDbName()->itemText(index);
    QVERIFY2(names.contains(values.dbName), qPrintable(names.join(u',')));

    // A refused login comes back as the engine's error; the list stays empty.
    dialog.tab().edPWD()->setText(values.pwd + QStringLiteral(" wrong"));
    dialog.cbDbNameDropDown();
    QCOMPARE(window.prompter.messages(MsgKind::Error).size(), 1);
    // The names of the successful call before must not stay when the next one fails.
    QCOMPARE(dialog.tab().cbDbName()->count(), 0);

    // The schema list: the PostgreSQL values each in their own place, an empty schema, the URL
    // when ticked.
    DatabaseListRequest asked;
    // The reader copies the request into asked and returns two names with an empty text. It refers
    // to a local, so it may be called only while this function runs.
    dialog.setListReader([&asked](const DatabaseListRequest& request) {
        asked = request;
        return DatabaseListResult{{QStringLiteral("public"), QStringLiteral("sales")}, QString()};
    });
    DatabaseTab& tab = dialog.tab();
    tab.selectKind(QStringLiteral("PostgreSQL"));
    tab.cbDbServer()->setEditText(QStringLiteral("pg"));
    tab.edDbPort()->setText(QStringLiteral("5433"));
    tab.cbDbName()->setEditText(QStringLiteral("shop"));
    // An old entry in the field has to be gone after the drop-down, even though two names are
    // added to the list.
    tab.cbSchema()->setEditText(QStringLiteral("old"));
    tab.chkURLConnect()->setChecked(true);
    tab.edConnectUrl()->setEditText(QStringLiteral(" https://example.test/t "));
    tab.edSslCaCert()->setText(QStringLiteral("ca.pem"));
    tab.edSslCert()->setText(QStringLiteral("cert.pem"));
    tab.edSslKey()->setText(QStringLiteral("key.pem"));
    tab.edSslCipherList()->setText(QStringLiteral("HIGH"));
    tab.cbSslMode()->setCurrentText(QStringLiteral("VerifyCA"));
    window.prompter.clear();
    dialog.cbSchemaDropDown();
    QCOMPARE(window.prompter.messages(), QStringList{});
    QCOMPARE(asked.what, DatabaseListRequest::What::Schemas);
    // Nine values compared in one go, so two that were swapped on the way would show. The blanks
    // around the URL are removed.
    QCOMPARE((QStringList{asked.server, asked.port, asked.database, asked.httpUrl, asked.sslCaCert,
                          asked.sslCert, asked.sslKey, asked.sslCipherList, asked.sslMode}),
             (QStringList{"pg", "5433", "shop", "https://example.test/t", "ca.pem", "cert.pem", "key.pem",
                          "HIGH", "VerifyCA"}));
    QCOMPARE(tab.cbSchema()->count(), 2);
    QCOMPARE(tab.cbSchema()->currentText(), QString());
}

void TestLinkedDatabases::testReallyFetchesTheUrl()
{
    linktest::LinkWindow window(*m_factory);
    TfrmDatabase dialog(*window.form);
    DatabaseTab& tab = dialog.tab();
    tab.selectKind(QStringLiteral("MySQL"));
    tab.cbDbServer()->setEditText(QStringLiteral("localhost"));
    tab.chkURLConnect()->setChecked(true);
    // Nothing listens on port 1: the test reports the failure instead of a success it never saw.
    tab.edConnectUrl()->setEditText(QStringLiteral("http://127.0.0.1:1/tunnel.php"));
    // The spy is set up before the click so that it misses no signal. wait counts just what
    // arrives while it is waiting, so the result has to come after btnTestClick has returned.
    QSignalSpy finished(&dialog, &TfrmDatabase::testFinished);
    dialog.btnTestClick();
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.first().first().toBool(), false);
    const QStringList errors = window.prompter.messages(MsgKind::Error);
    QCOMPARE(errors.size(), 1);
    // The rest of the text comes from the failed connection and can differ between systems, so
    // just the start is compared.
    QVERIFY2(errors.first().startsWith(QStringLiteral("Test URL failed: ")), qPrintable(errors.first()));
    // The text contains a part from outside the program, so it has to be shown as plain text and
    // not as markup.
    QVERIFY(!window.prompter.asked().first().message.markup);
}

void TestLinkedDatabases::listingOnRecordedRows_data()
{
    QTest::addColumn<Stored>("stored");
    QTest::addColumn<int>("runnerKind");
    QTest::addColumn<QStringList>("expectedNames");
    QTest::addColumn<QString>("expectedStatement");
    QTest::addColumn<QVariantList>("expectedParams");
    QTest::addColumn<QString>("expectedProvider");
    QTest::addColumn<QString>("expectedHttpUrl");
    // The schema name H"R contains a quote, which has to be doubled inside the quoted identifier:
    // "H""R". Oracle is sent the schema in a statement of its own, before the listing.
    QTest::newRow("Oracle with schema")
        << QHash<QString, QString>{{"DBType", "Oracle"},
                                   {"DBDBMSName", "Oracle"},
                                   {"DBHost", "XE"},
                                   {"DBSchema", "H\"R"}}
        << int(data::DbKind::Oracle) << QStringList{"EMPLOYEES", "Dept\"x"}
        << QStringLiteral("ALTER SESSION SET CURRENT_SCHEMA = \"H\"\"R\"") << QVariantList{} << "Oracle"
        << "";
    // Here the schema goes along as a bound value, so the row expects crm among the parameters and
    // not in the text of the statement.
    QTest::newRow("SQL Server with schema")
        << QHash<QString, QString>{{"DBType", "Microsoft SQL Server"},
                                   {"DBDBMSName", "Microsoft SQL Server"},
                                   {"DBHost", "sql1"},
                                   {"DBName", "Sales"},
                                   {"DBSchema", "crm"}}
        << int(data::DbKind::SqlServer) << QStringList{"EMPLOYEES", "Dept]x"}
        << QStringLiteral("INFORMATION_SCHEMA.TABLES") << QVariantList{QStringLiteral("crm")} << "SQL Server"
        << "";
    // Reached through a URL whose outer blanks have to be removed. The expected statement is just
    // the fragment pg_, enough to recognise the listing without fixing its full text.
    QTest::newRow("PostgreSQL by URL") << QHash<QString, QString>{{"DBType", "PostgreSQL"},
                                                                  {"DBDBMSName", "PostgreSQL"},
                                                                  {"DBConnectionMethod", "url"},
                                                                  {"DBURL", " https://example.test/tunnel "},
                                                                  {"DBName", "d"}}
                                       << int(data::DbKind::PostgreSQL) << QStringList{"EMPLOYEES", "Dept\"x"}
                                       << QStringLiteral("pg_") << QVariantList{} << "PostgreSQL"
                                       << "https://example.test/tunnel";
}

void TestLinkedDatabases::listingOnRecordedRows()
{
    QFETCH(Stored, stored);
    QFETCH(int, runnerKind);
    QFETCH(QStringList, expectedNames);
    QFETCH(QString, expectedStatement);
    QFETCH(QVariantList, expectedParams);
    QFETCH(QString, expectedProvider);
    QFETCH(QString, expectedHttpUrl);
    linktest::LinkWindow window(*m_factory);
    const QString mainFile =
        sqliteFile(QStringLiteral("main_rows.db"), {QStringLiteral("CREATE TABLE a (id INTEGER)")});
    QVERIFY(window.openProjectOn(sqliteValues(mainFile)));
    // A link to the main test file serves as the carrier; the stored values then turn it into an
    // Oracle, SQL Server or PostgreSQL database without connecting to one.
    const QString id = window.fen().LoadLinkDB(schematest::connectionOf(sqliteValues(mainFile)));
    const qelvo20::client::EngineDatabase link = window.fen().Project().LINKDBS().Item(QVariant(id));
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        QVERIFY(link.SetV(it.key(), it.value()));

    const data::DbKind kind = data::DbKind(runnerKind);
    data::RecordingQueryRunner runner(kind);
    runner.answerExecute(QStringLiteral("ALTER SESSION"), 0);
    // The names as a server gives them; a quoted one loses its quotes.
    QString quoted = expectedNames.at(1);
    // Quotes a name the way its server does and doubles the quote inside. "Dept""x" has to become
    // Dept"x in the grid, and [Dept]]x] has to become Dept]x.
    if (kind == data::DbKind::Oracle || kind == data::DbKind::PostgreSQL)
        quoted = QStringLiteral("\"Dept\"\"x\"");
    else if (kind == data::DbKind::SqlServer)
        quoted = QStringLiteral("[Dept]]x]");
    // The pattern matches any statement that is not empty, so every query gets the same two rows.
    // Whether the right statement was sent is checked from the recorded calls at the end.
    runner.answer(
        QRegularExpression(QStringLiteral(".")),
        data::QueryResult::fromRows(
            {"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "TABLE_TYPE"},
            {{QString(), QStringLiteral("crm"), QStringLiteral("EMPLOYEES"), QStringLiteral("TABLE")},
             {QString(), QStringLiteral("crm"), quoted, QStringLiteral("VIEW")}}));
    QString provider;
    QString httpUrl;
    TfrmLinkTable dialog(*window.form);
    // Takes the place of opening a connection: it notes the provider and the URL the dialog chose
    // and puts the recorder into the module. It runs when a database is selected, so it has to be
    // set before that.
    dialog.setDataModuleOpener([&](TdmUniDac& module, const TdmUniDac::OpenArguments& arguments) {
        provider = arguments.ProviderName;
        httpUrl = module.HttpUrl;
        module.setQueryRunner(&runner);
    });
    dialog.FillLinkDatabaseList();
    dialog.edDatabase()->setCurrentIndex(0);
    // The recorder is a local declared after the window and is destroyed before it, so the
    // window's module must let go of the pointer first.
    window.form->databaseArea().dmUniDac().setQueryRunner(nullptr);
    QCOMPARE(window.prompter.messages(), QStringList{});
    QCOMPARE(provider, expectedProvider);
    QCOMPARE(httpUrl, expectedHttpUrl);
    QStringList names;
    for (int index = 0; index < dialog.tlTables()->topLevelItemCount(); ++index)
        names << dialog.tlTables()->topLevelItem(index)->text(TfrmLinkTable::colTableName);
    QCOMPARE(names, expectedNames);
    bool found = false;
    // A listing can send more than one statement, as Oracle does, so one call that contains the
    // expected text is enough. If a parameter is expected, every matching call has to carry it.
    for (const data::RecordingQueryRunner::Call& call : runner.calls()) {
        if (call.sql.contains(expectedStatement, Qt::CaseInsensitive)) {
            found = true;
            if (!expectedParams.isEmpty())
                QVERIFY2(call.params.contains(expectedParams.first()), qPrintable(call.sql));
        }
    }
    QVERIFY2(found, qPrintable(runner.statements().join(u'\n')));
}

// The type is found from the product name, the stored type or both, so most rows leave one of them
// empty. Lower-case postgresql and upper-case ACCESS show that letter case does not count, and an
// unknown product gives dbOther.
void TestLinkedDatabases::linkDbType_data()
{
    QTest::addColumn<QString>("dbmsName");
    QTest::addColumn<QString>("dbType");
    QTest::addColumn<int>("expected");
    QTest::newRow("MariaDB product") << "MySQL"
                                     << "" << int(TdbType::dbMySQL);
    QTest::newRow("type only") << ""
                               << "postgresql" << int(TdbType::dbPostgreSQL);
    QTest::newRow("Access type") << ""
                                 << "ACCESS" << int(TdbType::dbAccess);
    QTest::newRow("Jet product") << "MS Jet"
                                 << "" << int(TdbType::dbAccess);
    QTest::newRow("SQL Server product") << "Microsoft SQL Server"
                                        << "" << int(TdbType::dbMSSQL);
    QTest::newRow("Oracle") << ""
                            << "Oracle" << int(TdbType::dbOracle);
    QTest::newRow("SQLite") << "SQLite"
                            << "SQLITE" << int(TdbType::dbSQLite);
    QTest::newRow("ODBC") << ""
                          << "ODBC" << int(TdbType::dbODBC);
    QTest::newRow("other") << "Firebird"
                           << "" << int(TdbType::dbOther);
}

void TestLinkedDatabases::linkDbType()
{
    QFETCH(QString, dbmsName);
    QFETCH(QString, dbType);
    QFETCH(int, expected);
    QCOMPARE(int(tavrin::linkDbType(dbmsName, dbType)), expected);
}

// The dialogs are widgets, so this test needs the full application object and not just the core
// one.
QTEST_MAIN(TestLinkedDatabases)
#include "tst_linkeddatabases.moc"
