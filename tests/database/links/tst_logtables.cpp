// The log tables of the options pages (audit trail, export log, subscriptions): "Create Table" through
// the support tables' create flow on real SQLite, MariaDB and PostgreSQL databases, the storage engine
// rule, and the field-name dialog over the template's statements document.

#include "linkfixture.h"
#include "templatefolders.h"

#include "app/frmsetting.h"
#include "app/optionsarea.h"
#include "database/frmcreatetable.h"
#include "widgets/verticalgrid.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTreeWidget>

using namespace tavrin;
using schematest::Kind;
using LogTable = OptionsArea::LogTable;

namespace {

// Accepts the create dialog after naming the table (and, when given, the first field).
std::function<int(QDialog&)> acceptNamed(const QString& table, const QString& firstField = {})
{
    // Both names are captured by value because the returned function runs later, when the dialog
    // is shown, and the caller's temporary strings are gone by then.
    return [table, firstField](QDialog& shown) {
        // A cast to a reference throws std::bad_cast if some other dialog appears, so a wrong
        // dialog cannot be accepted by mistake.
        auto& dialog = dynamic_cast<TfrmCreateTable&>(shown);
        QTreeWidgetItem* row = dialog.tlNames()->topLevelItem(0);
        row->setText(TfrmCreateTable::columnName, table);
        // The table is the top row and its fields are the children. An empty firstField keeps the
        // name the dialog proposes.
        if (!firstField.isEmpty())
            row->child(0)->setText(TfrmCreateTable::columnName, firstField);
        // The dialog's own OK handler runs, and the result is whatever that handler left in the
        // dialog.
        dialog.btnOKClick();
        return dialog.result();
    };
}

// Lists the field names in table order. Seq counts from 1, so the loop runs up to and including
// Count().
QStringList fieldNames(const qelvo20::client::EngineTable& table)
{
    QStringList names;
    for (int position = 1; position <= table.Fields().Count(); ++position)
        names << table.Fields().Seq(position).FldName();
    return names;
}

} // namespace

// Both tests borrow the one factory, which is built before the first test and released after the
// last. createTables runs once for each database kind, fieldNameDialog once on SQLite.
class TestLogTables : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void createTables_data();
    void createTables();
    void fieldNameDialog();

private:
    std::unique_ptr<ComEngineFactory> m_factory;
};

void TestLogTables::initTestCase()
{
    const QString failure = linktest::registerLibraries();
    // A failure returns before the factory exists. Qt Test then skips the test functions, so they
    // never dereference a null m_factory.
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    m_factory = std::make_unique<ComEngineFactory>();
}

void TestLogTables::cleanupTestCase()
{
    m_factory.reset();
}

void TestLogTables::createTables_data()
{
    QTest::addColumn<Kind>("kind");
    for (Kind kind : {Kind::SQLite, Kind::MariaDB, Kind::PostgreSQL})
        QTest::newRow(schematest::kindName(kind)) << kind;
}

void TestLogTables::createTables()
{
    QFETCH(Kind, kind);
    const std::unique_ptr<schematest::TestDatabase> database = schematest::openShop(kind);
    // Without a database there are no connection values to open a project on, so this row ends
    // here.
    if (!database)
        return;
    // Declared after the database, so the window and its project are destroyed first, while the
    // database object still exists.
    linktest::LinkWindow window(*m_factory);
    const QString folder = QDir(comenginetest::scratchFolder()).filePath(QStringLiteral("work_logs/"));
    linktest::copySupportDocument(folder);
    QVERIFY(templatefolders::copyLanguages(folder));
    window.form->state().workingFolder = folder;
    QVERIFY2(window.openProjectOn(database->values()), qPrintable(window.fen().Project().ProjErr()));
    OptionsArea& options = *window.form->findChild<OptionsArea*>();
    // This handle is taken before any table is created. The checks below read through it what the
    // options page writes later.
    const qelvo20::client::EngineProject project = window.fen().Project();

    // Another kind never reads the storage engine setting.
    if (kind != Kind::MariaDB)
        window.form->writeSetting(QStringLiteral("Settings\\General"), QStringLiteral("MysqlStorageEngine"),
                                  QStringLiteral("InnoDB; DROP TABLE customers"));
    if (kind == Kind::MariaDB) {
        // A storage engine that is not a plain name is named in the error and nothing runs.
        window.form->writeSetting(QStringLiteral("Settings\\General"), QStringLiteral("MysqlStorageEngine"),
                                  QStringLiteral("InnoDB; DROP TABLE customers"));
        window.onDialog = acceptNamed(QStringLiteral("refused_log"));
        // The dialog itself is accepted, so the false result comes from the create step that
        // follows, with the engine value as the reason.
        QVERIFY(!window.form->guarded([&] { options.btnCreateTableClick(LogTable::ExportLog); }));
        const QStringList errors = window.prompter.messages(MsgKind::Error);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(QStringLiteral("InnoDB; DROP TABLE customers")),
                 qPrintable(errors.first()));
        QVERIFY(window.fen().Project().DB().TableItem(QVariant(QStringLiteral("refused_log"))).isNull());
        // The setting's text carries a second statement that would drop customers. The table still
        // being there shows that this part was not executed.
        QVERIFY(!window.fen().Project().DB().TableItem(QVariant(QStringLiteral("customers"))).isNull());
        QCOMPARE(project.ExportLogTableName(), QString());
        // A plain name has to be set before the loop below, which creates its tables with it. The
        // information_schema check later expects this same value.
        window.form->writeSetting(QStringLiteral("Settings\\General"), QStringLiteral("MysqlStorageEngine"),
                                  QStringLiteral("MyISAM"));
        window.prompter.clear();
    }

    // One log table to create. An empty firstField means the proposed name is kept, and
    // firstFieldId is the project variable that must receive the first field's name.
    struct Case
    {
        LogTable table;
        QString name, firstField, firstFieldId;
    };
    const Case cases[] = {
        {LogTable::AuditTrail, QStringLiteral("AuditLog"), QStringLiteral("logged_at"),
         QStringLiteral("AuditTrailDateTime")},
        {LogTable::ExportLog, QStringLiteral("exportlog"), QString(), QStringLiteral("ExportLogFileId")},
        {LogTable::Subscriptions, QStringLiteral("push_subscriptions"), QString(),
         QStringLiteral("SubscriptionsUser")},
    };
    for (const Case& c : cases) {
        window.prompter.clear();
        // The handler must be in place before the click, because the click opens the dialog and
        // the handler answers it.
        window.onDialog = acceptNamed(c.name, c.firstField);
        QVERIFY(window.form->guarded([&] { options.btnCreateTableClick(c.table); }));
        const qelvo20::client::EngineTable created = window.fen().Project().DB().TableItem(QVariant(c.name));
        QVERIFY2(!created.isNull(), qPrintable(window.prompter.messages().join(u'\n')));
        // The whole message list is compared, so an extra message of whatever kind fails too. The
        // text uses the name read back from the database, which may differ from the typed one in
        // letter case.
        QCOMPARE(
            window.prompter.messages(),
            QStringList{QStringLiteral("Table '%1' has been created successfully.").arg(created.TblName())});
        QCOMPARE(options.tableBox(c.table)->currentText(), created.TblName());
        // For AuditLog the typed logged_at is expected. For exportlog nothing was typed, so the
        // first field of the created table supplies the expected name, and the check is that the
        // project variable matches it.
        const QString expectedField = c.firstField.isEmpty() ? fieldNames(created).first() : c.firstField;
        QCOMPARE(window.fen().GetV(c.firstFieldId).toString(), expectedField);
        QCOMPARE(fieldNames(created).first(), expectedField);
    }
    QCOMPARE(project.AuditTrailTable(),
             window.fen().Project().DB().TableItem(QVariant("AuditLog")).TblName());
    QCOMPARE(project.ExportLogTableName(), QStringLiteral("exportlog"));
    QCOMPARE(project.SubscriptionTable(), QStringLiteral("push_subscriptions"));
    QCOMPARE(window.fen().GetV(QStringLiteral("SubscriptionsEndpoint")).toString(),
             QStringLiteral("endpoint"));

    if (kind == Kind::MariaDB) {
        // Asks the server itself which engine the table got. MyISAM is not MariaDB's usual
        // default, so a match shows that the setting reached the create statement.
        const data::QueryResult engine = database->query(
            QStringLiteral(
                "SELECT ENGINE FROM information_schema.TABLES WHERE TABLE_SCHEMA = ? AND TABLE_NAME = ?"),
            {database->name(), QStringLiteral("exportlog")});
        QCOMPARE(engine.rows.value(0).value(0).toString(), QStringLiteral("MyISAM"));
    }

    // The table boxes offer the project's tables and views after an empty item.
    options.tableBoxPopup(LogTable::Subscriptions);
    QComboBox* box = options.tableBox(LogTable::Subscriptions);
    QCOMPARE(box->itemText(0), QString());
    // findText returns -1 for a missing entry and index 0 is the empty item, so a result above 0
    // means a real entry. MatchFixedString ignores letter case.
    QVERIFY(box->findText(QStringLiteral("customers"), Qt::MatchFixedString) > 0);
    QVERIFY(box->findText(QStringLiteral("big_orders"), Qt::MatchFixedString) > 0);
    // Refilling the list must not lose the table that was selected before.
    QCOMPARE(box->currentText(), QStringLiteral("push_subscriptions"));

    // A table that is there already: the database's error, no setting changes.
    window.prompter.clear();
    window.onDialog = acceptNamed(QStringLiteral("exportlog"));
    // A marker unlike the typed name: had the failed create stored exportlog anyway, the
    // comparison below would show it.
    project.setExportLogTableName(QStringLiteral("before"));
    QVERIFY(!window.form->guarded([&] { options.btnCreateTableClick(LogTable::ExportLog); }));
    QCOMPARE(window.prompter.messages(MsgKind::Error).size(), 1);
    QCOMPARE(project.ExportLogTableName(), QStringLiteral("before"));

    // Cancel creates nothing.
    window.prompter.clear();
    window.onDialog = [](QDialog&) { return int(QDialog::Rejected); };
    options.btnCreateTableClick(LogTable::AuditTrail);
    QCOMPARE(window.prompter.messages(), QStringList());
}

// The stages build on each other: empty box, missing document, malformed document, valid document,
// then Cancel. Each one needs the state the previous one left.
void TestLogTables::fieldNameDialog()
{
    const std::unique_ptr<schematest::TestDatabase> database = schematest::openShop(Kind::SQLite);
    if (!database)
        return;
    linktest::LinkWindow window(*m_factory);
    const QString folder = QDir(comenginetest::scratchFolder()).filePath(QStringLiteral("work_fieldnames/"));
    // A statements document left by an earlier run would defeat the "not found" stage, so the
    // folder starts empty.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QVERIFY(templatefolders::copyLanguages(folder));
    window.form->state().workingFolder = folder;
    QVERIFY(window.openProjectOn(database->values()));
    OptionsArea& options = *window.form->findChild<OptionsArea*>();
    window.form->show();
    window.form->activateWindow();
    // hasFocus() is true only inside the active window, so the focus checks below have to wait for
    // activation.
    QVERIFY(QTest::qWaitForWindowActive(window.form.get()));
    window.form->command(QStringLiteral("dxBarBtnCodeGeneral"))->trigger();

    // An empty box: the member's message, and the box takes the focus when it is showing.
    options.tableBoxButtonClick(LogTable::ExportLog);
    QCOMPARE(window.prompter.messages(MsgKind::Error),
             QStringList{QStringLiteral("Please select the Export Log Table first.")});
    // Another page is showing at this point, so the message appears but the hidden box must not
    // take the focus. After the switch below, the same click must give it.
    QVERIFY(!options.tableBox(LogTable::ExportLog)->hasFocus());
    window.form->command(QStringLiteral("dxBarBtnScriptListOption"))->trigger();
    window.prompter.clear();
    options.tableBoxButtonClick(LogTable::ExportLog);
    QCOMPARE(window.prompter.messages(MsgKind::Error),
             QStringList{QStringLiteral("Please select the Export Log Table first.")});
    QVERIFY(options.tableBox(LogTable::ExportLog)->hasFocus());
    window.form->command(QStringLiteral("dxBarBtnCodeGeneral"))->trigger();
    window.prompter.clear();
    options.tableBoxButtonClick(LogTable::AuditTrail);
    QCOMPARE(window.prompter.messages(MsgKind::Error),
             QStringList{QStringLiteral("Please select the Audit Trail Table first.")});

    // Missing and malformed documents.
    options.tableBox(LogTable::ExportLog)->setEditText(QStringLiteral("customers"));
    window.prompter.clear();
    // Plain concatenation works because folder ends with a slash.
    const QString path = folder + QStringLiteral("src/sql.xml");
    options.tableBoxButtonClick(LogTable::ExportLog);
    QCOMPARE(window.prompter.messages(MsgKind::Error),
             QStringList{QStringLiteral("File %1 not found.").arg(path)});
    QDir().mkpath(folder + QStringLiteral("src"));
    {
        // The inner scope closes the file, so its content is flushed to disk before the click
        // reads it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // None of the three elements is closed, which makes the XML malformed.
        file.write("<sqls><statements><statement id=\"ExportLog\">");
    }
    window.prompter.clear();
    options.tableBoxButtonClick(LogTable::ExportLog);
    QCOMPARE(window.prompter.messages(MsgKind::Error),
             QStringList{QStringLiteral("Failed to load %1.").arg(path)});

    // OK stores each row as a project variable.
    linktest::copySupportDocument(folder);
    window.prompter.clear();
    QString caption;
    QStringList rows;
    window.onDialog = [&](QDialog& shown) {
        auto& dialog = dynamic_cast<TfrmSetting&>(shown);
        caption = dialog.windowTitle();
        widgets::VerticalGrid& grid = *dialog.vgSetting();
        for (const widgets::VerticalGridRow row : grid.editorRows()) {
            rows << widgets::VerticalGrid::rowName(row);
            // The name is appended first, so the size is 1 on the first row only. ExportLogFileId
            // therefore gets "id" and every later row gets "name".
            grid.setValue(row, rows.size() == 1 ? QStringLiteral("id") : QStringLiteral("name"));
        }
        return int(QDialog::Accepted);
    };
    options.tableBoxButtonClick(LogTable::ExportLog);
    QCOMPARE(caption, QStringLiteral("Field Names (exportlog)"));
    QCOMPARE(rows.size(), 8);
    QCOMPARE(rows.first(), QStringLiteral("ExportLogFileId"));
    QCOMPARE(window.fen().GetV(QStringLiteral("ExportLogFileId")).toString(), QStringLiteral("id"));
    QCOMPARE(window.fen().GetV(QStringLiteral("ExportLogRequest")).toString(), QStringLiteral("name"));
    QCOMPARE(window.prompter.messages(), QStringList());

    // Cancel writes nothing.
    window.onDialog = [](QDialog&) { return int(QDialog::Rejected); };
    // The box needs a table name, since an empty one ends in the "Please select" message before a
    // dialog opens.
    options.tableBox(LogTable::Subscriptions)->setEditText(QStringLiteral("orders"));
    options.tableBoxButtonClick(LogTable::Subscriptions);
    // This project never had the variable set, so an empty value means that Cancel stored nothing.
    QCOMPARE(window.fen().GetV(QStringLiteral("SubscriptionsUser")).toString(), QString());
}

// Supplies main() with the application object. The moc file is included below because the Q_OBJECT
// class is defined in this source file, not in a header.
QTEST_MAIN(TestLogTables)
#include "tst_logtables.moc"
