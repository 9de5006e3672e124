// Support tables from the template's statements document: the SQL a statement becomes for each
// database kind and the names the user gave, the document's errors, the blank-name check, and the
// calendar table created in a real project database (SQLite, MariaDB, PostgreSQL) through the
// window's engine.

#include "linkfixture.h"

#include "database/frmcreatetable.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QTreeWidget>

using namespace tavrin;
using schematest::Kind;

namespace {

// The first statement's id and table id are both Cal, which is how Calendar begins; a search that
// stops at a matching beginning would come back with the table named Wrong. Square brackets mark
// an optional part, here the note column with its comma. The XML declaration has to be the very
// first text, so nothing may be put between the opening delimiter and it.
const char* calendarDocument = R"xml(<?xml version="1.0"?>
<sqls>
  <statements>
    <statement id="Cal">
      <table id="Cal" name="Wrong" desc="Not this one"/>
      <sql>CREATE TABLE :Cal (x :Int)</sql>
    </statement>
    <statement id="Calendar">
      <table id="CalendarTable" name="calendar" desc="Calendar table"/>
      <sql>CREATE TABLE :CalendarTable (:CalDate :Date NOT NULL, :CalDateText :Text[, :CalNote :Text])</sql>
      <field id="CalDate" name="cal_date" desc="Date"/>
      <field id="CalDateText" name="cal_text" desc="Date as text"/>
      <field id="CalNote" name="note" desc="Note (optional)"/>
    </statement>
  </statements>
  <datatypes>
    <datatype id="Date" mysql="DATE" oracle="DATE" mssql="DATE" postgresql="DATE" access="DATETIME" sqlite="DATE"/>
    <datatype id="Text" mysql="VARCHAR(40)" oracle="VARCHAR2(40)" mssql="NVARCHAR(40)" postgresql="VARCHAR(40)" access="VARCHAR(40)" sqlite="TEXT"/>
    <datatype id="Int" mysql="INT" oracle="NUMBER" mssql="INT" postgresql="INTEGER" access="INT" sqlite="INTEGER"/>
  </datatypes>
</sqls>
)xml";

// The table id is fixed as T, so the SQL given here has to write the table as :T. The fields' ids
// are written the same way, each with a colon in front.
SupportStatement statement(const QString& sql, const QString& table,
                           const QList<SupportStatement::Field>& fields)
{
    SupportStatement result;
    result.tableId = QStringLiteral("T");
    result.tableName = table;
    result.sql = sql;
    result.fields = fields;
    return result;
}

// Int is the beginning of Integer, so replacing it by plain text search would spoil the longer
// one: on SQLite :Integer would turn into INTEGEReger. Text has no entry for oracle, which the row
// about the missing dialect relies on.
QList<SupportDataType> types()
{
    return {{QStringLiteral("Int"),
             {{"mssql", "INT"},
              {"mysql", "INT"},
              {"oracle", "NUMBER"},
              {"postgresql", "INTEGER"},
              {"sqlite", "INTEGER"}}},
            {QStringLiteral("Integer"),
             {{"mssql", "BIGINT"},
              {"mysql", "BIGINT"},
              {"oracle", "NUMBER(19)"},
              {"postgresql", "BIGINT"},
              {"sqlite", "INTEGER"}}},
            {QStringLiteral("Text"),
             {{"mssql", "NVARCHAR(9)"},
              {"mysql", "VARCHAR(9)"},
              {"postgresql", "VARCHAR(9)"},
              {"sqlite", "TEXT"}}}};
}

// The folder must end with a slash, since the rest of the path is appended as it stands. Opening
// for writing empties a file that is there already, so a document from an earlier run is replaced
// as a whole.
void writeDocument(const QString& workingFolder, const QByteArray& text)
{
    QDir().mkpath(workingFolder + QStringLiteral("src"));
    QFile file(workingFolder + QStringLiteral("src/sql.xml"));
    file.open(QIODevice::WriteOnly);
    file.write(text);
}

} // namespace

class TestSupportTables : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void getSql_data();
    void getSql();
    void mysqlEngine_data();
    void mysqlEngine();
    void statementText_data();
    void statementText();
    void documentErrors_data();
    void documentErrors();
    void dialogRowsAndNames();
    void createCalendarTable_data();
    void createCalendarTable();

private:
    // Built once the libraries are registered and used by the tests that open a window; the tests
    // of plain SQL text do without it.
    std::unique_ptr<ComEngineFactory> m_factory;
};

void TestSupportTables::initTestCase()
{
    const QString failure = linktest::registerLibraries();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    m_factory = std::make_unique<ComEngineFactory>();
}

void TestSupportTables::cleanupTestCase()
{
    m_factory.reset();
}

void TestSupportTables::getSql_data()
{
    using F = SupportStatement::Field;
    // An empty inputSql means that the statement's own SQL is used. The kind travels as an int and
    // is cast back in the test. A row has either an expected text or an error, the other being
    // empty.
    QTest::addColumn<SupportStatement>("statement");
    QTest::addColumn<QString>("inputSql");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("error");
    // Id stands outside the brackets and needs a name. Note is inside them, so the whole part,
    // comma included, goes when its name is empty.
    const QString create = QStringLiteral("CREATE TABLE :T (:Id :Int[, :Note :Text])");
    QTest::newRow("SQL Server with schema")
        << statement(create, "Cal", {F{"Id", "id", "Id"}, F{"Note", "note", "Note"}}) << QString()
        << int(TdbType::dbMSSQL) << "dbo"
        << "CREATE TABLE [dbo].[Cal] ([id] INT, [note] NVARCHAR(9))"
        << "";
    // The point stays inside the quotes, so x.Cal is one identifier and not schema and table. The
    // empty Note also shows the optional part dropped together with its comma.
    QTest::newRow("SQL Server, a name with a point gets no schema")
        << statement(create, "x.Cal", {F{"Id", "id", "Id"}, F{"Note", "", "Note"}}) << QString()
        << int(TdbType::dbMSSQL) << "dbo"
        << "CREATE TABLE [x.Cal] ([id] INT)"
        << "";
    // A name of one blank counts as no name, just like an empty one.
    QTest::newRow("optional column cleared")
        << statement(create, "Cal", {F{"Id", "id", "Id"}, F{"Note", " ", "Note"}}) << QString()
        << int(TdbType::dbPostgreSQL) << ""
        << "CREATE TABLE \"Cal\" (\"id\" INTEGER)"
        << "";
    // Fields are trimmed but the table name is not: the blank before Ca stays inside the quotes,
    // while the blanks around i`d are gone. In both names the back-quote is doubled.
    QTest::newRow("back-quote doubled, blanks at the ends trimmed for fields")
        << statement(create, " Ca`l", {F{"Id", " i`d ", "Id"}, F{"Note", "n", "Note"}}) << QString()
        << int(TdbType::dbMySQL) << ""
        << "CREATE TABLE ` Ca``l` (`i``d` INT, `n` VARCHAR(9))"
        << "";
    // Int begins Integer, and Id begins both IdText and neither type, so each marker must be read
    // to its end before it is looked up.
    QTest::newRow("ids that begin other ids")
        << statement(":T :Integer :Int :Id :IdText", "t", {F{"Id", "a", "A"}, F{"IdText", "b", "B"}})
        << QString() << int(TdbType::dbSQLite) << ""
        << "\"t\" INTEGER INTEGER \"a\" \"b\""
        << "";
    // Names that look like markers themselves. If the markers were replaced one after another, the
    // Int inside the table name x:Int or the field name :T would be replaced in a later pass; the
    // expected text needs a single pass over the original SQL.
    QTest::newRow("a colon inside a name is never read again")
        << statement("CREATE TABLE :T (:Id :Int)", "x:Int", {F{"Id", ":T", "Id"}}) << QString()
        << int(TdbType::dbSQLite) << ""
        << "CREATE TABLE \"x:Int\" (\":T\" INTEGER)"
        << "";
    // The same names applied to another statement. The create text is not used, which is how rows
    // can be inserted into a table whose columns the user has renamed.
    QTest::newRow("a caller's own text")
        << statement(create, "Lv", {F{"Id", "lid", "Id"}, F{"Note", "n", "Note"}})
        << "INSERT INTO :T (:Id) VALUES (-2)" << int(TdbType::dbPostgreSQL) << ""
        << "INSERT INTO \"Lv\" (\"lid\") VALUES (-2)"
        << "";
    // The point and the plus sign mean something in a regular expression, so the ids have to be
    // matched as literal text.
    QTest::newRow("a field id with pattern characters")
        << statement("CREATE TABLE :T (:a.b :Int[, :x+y :Text])", "t",
                     {F{"a.b", "c", "C"}, F{"x+y", "d", "D"}})
        << QString() << int(TdbType::dbSQLite) << ""
        << "CREATE TABLE \"t\" (\"c\" INTEGER, \"d\" TEXT)"
        << "";
    // The message shows the field's description, Identifier, and not its id, which is Id.
    QTest::newRow("a required field without a name")
        << statement(create, "Cal", {F{"Id", "", "Identifier"}, F{"Note", "n", "Note"}}) << QString()
        << int(TdbType::dbSQLite) << ""
        << ""
        << "Please enter field name for 'Identifier'";
    // Note has a name, so the optional part stays and its type is needed. The types above give
    // Text no oracle entry, and the result is an error instead of a column without a type.
    QTest::newRow("a type without the dialect")
        << statement(create, "Cal", {F{"Id", "id", "Id"}, F{"Note", "n", "Note"}}) << QString()
        << int(TdbType::dbOracle) << ""
        << ""
        << "The data type 'Text' has no text for the database kind 'oracle'.";
}

void TestSupportTables::getSql()
{
    QFETCH(SupportStatement, statement);
    QFETCH(QString, inputSql);
    QFETCH(int, kind);
    QFETCH(QString, schema);
    QFETCH(QString, expected);
    QFETCH(QString, error);
    SupportSqlTarget target;
    target.kind = TdbType(kind);
    // The quote characters come from the kind, an opening and a closing one, because SQL Server's
    // brackets are not the same character on both sides.
    const QuotePair quotes = GetSQLQuote(target.kind);
    target.quoteStart = quotes.start;
    target.quoteEnd = quotes.end;
    target.schema = schema;
    const SupportSqlResult result = supportTableSql(statement, inputSql, types(), target);
    // Compared in every row: a row that expects SQL has an empty error here, so an unexpected one
    // shows its text. The SQL is left unchecked when an error is expected.
    QCOMPARE(result.error, error);
    if (error.isEmpty())
        QCOMPARE(result.sql, expected);
}

void TestSupportTables::mysqlEngine_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("refused");
    // This row and the next lie on the two sides of the limit: 50599 gets no engine clause, 50600
    // gets one, and the empty setting stands for InnoDB.
    QTest::newRow("50599") << "50599"
                           << ""
                           << "" << false;
    QTest::newRow("50600") << "50600"
                           << ""
                           << " ENGINE=InnoDB" << false;
    QTest::newRow("another engine") << "100611"
                                    << "MyISAM"
                                    << " ENGINE=MyISAM" << false;
    // A version that does not read as a whole number gives no clause, even though an engine has
    // been set.
    QTest::newRow("not a number") << "10.6.11-MariaDB"
                                  << "MyISAM"
                                  << "" << false;
    // The engine name goes into the statement unquoted, so a setting with more than a plain name
    // in it must raise an error and not be passed on.
    QTest::newRow("not a plain name") << "80000"
                                      << "InnoDB; DROP TABLE x"
                                      << "" << true;
}

void TestSupportTables::statementText_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("sent");

    const QString create = QStringLiteral("CREATE TABLE t (x INT)");
    const QString engine = QStringLiteral(" ENGINE=InnoDB");
    const int mysql = int(TdbType::dbMySQL);
    // The same limit as for the bare suffix, here seen on a whole statement: the clause is
    // appended to the create text from 50600 on.
    QTest::newRow("50599") << mysql << "50599" << create << create;
    QTest::newRow("50600") << mysql << "50600" << create << create + engine;
    QTest::newRow("not a number") << mysql << "5.6.1" << create << create;
    // The statement must be recognised as a create behind the line break and blanks, and the
    // clause has to follow the closing bracket directly, so both ends are trimmed.
    QTest::newRow("leading blank line") << mysql << "50600"
                                        << "\n  " + create + " \n"
                                        << create + engine;
    // Rows go through the same function as creates and must come out unchanged, placeholder
    // included.
    QTest::newRow("a row, not a create") << mysql << "50600"
                                         << "INSERT INTO t (x) VALUES (?)"
                                         << "INSERT INTO t (x) VALUES (?)";
    // The version number would qualify, but the clause belongs to MySQL, so the kind has to be
    // looked at too.
    QTest::newRow("another kind") << int(TdbType::dbPostgreSQL) << "50600" << create << create;
}

void TestSupportTables::statementText()
{
    QFETCH(int, kind);
    QFETCH(QString, version);
    QFETCH(QString, statement);
    QFETCH(QString, sent);
    const TdbType type = TdbType(kind);
    // The engine is passed as a function and not as a text, so it can be left unread for
    // statements that take no clause. The second half of the test depends on this.
    QCOMPARE(supportStatementText(statement, type, version, [] { return QStringLiteral("InnoDB"); }), sent);
    // An engine setting holding ";" stops a statement that would carry it and is not read otherwise.
    const auto refused = [] { return QStringLiteral("InnoDB; DROP TABLE t"); };
    // The expected text decides which way a row goes: with the clause at its end the bad setting
    // must throw, otherwise the result must be the same as with the good setting.
    if (sent.endsWith(QStringLiteral(" ENGINE=InnoDB")))
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, supportStatementText(statement, type, version, refused));
    else
        QCOMPARE(supportStatementText(statement, type, version, refused), sent);
}

void TestSupportTables::mysqlEngine()
{
    QFETCH(QString, version);
    QFETCH(QString, setting);
    QFETCH(QString, suffix);
    QFETCH(bool, refused);
    if (refused) {
        // A refused row ends here, as there is no suffix to compare.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, mysqlEngineSuffix(version, setting));
        return;
    }
    QCOMPARE(mysqlEngineSuffix(version, setting), suffix);
}

void TestSupportTables::documentErrors_data()
{
    QTest::addColumn<QByteArray>("document"); // empty: no file
    QTest::addColumn<QString>("message");     // after the working folder's "src/sql.xml"
    // The %1 is replaced in the test with the document's full path, so each message has to name
    // the file concerned.
    QTest::newRow("missing") << QByteArray() << "File %1 not found.";
    QTest::newRow("malformed") << QByteArray("<sqls><statements>") << "Failed to load %1.";
    // Well-formed XML this time, but without the statement asked for.
    QTest::newRow("statement missing")
        << QByteArray("<sqls><statements/></sqls>") << "The statement 'Calendar' is not in %1.";
    // The sql is present and the table has an id alone, so what is missing is the table's name and
    // description. The next row is the reverse: a complete table without sql.
    QTest::newRow("table incomplete")
        << QByteArray("<sqls><statements><statement id=\"Calendar\"><table "
                      "id=\"T\"/><sql>x</sql></statement></statements></sqls>")
        << "%1 is incomplete: the statement 'Calendar' has no table with id, name and desc.";
    QTest::newRow("sql missing") << QByteArray("<sqls><statements><statement id=\"Calendar\"><table id=\"T\" "
                                               "name=\"t\" desc=\"d\"/></statement></statements></sqls>")
                                 << "%1 is incomplete: the statement 'Calendar' has no sql.";
}

void TestSupportTables::documentErrors()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, message);
    linktest::LinkWindow window(*m_factory);
    // Each row gets a folder named after its tag, so one row's document cannot be read by another.
    // What an earlier run left there is removed first; otherwise the missing file might exist
    // after all.
    const QString folder = QDir(comenginetest::scratchFolder())
                               .filePath(QStringLiteral("work_%1/").arg(QTest::currentDataTag()));
    QDir(folder).removeRecursively();
    if (!document.isEmpty())
        writeDocument(folder, document);
    window.form->state().workingFolder = folder;
    bool shown = false;
    // Would accept the dialog if it came up. The flag shows that the error is found before the
    // user sees anything.
    window.onDialog = [&](QDialog&) {
        shown = true;
        return int(QDialog::Accepted);
    };
    TfrmCreateTable dialog(*window.form);
    dialog.AddStatement(QStringLiteral("Calendar"));
    QVERIFY(!dialog.Execute());
    QVERIFY(!shown);
    QCOMPARE(window.prompter.messages(MsgKind::Error),
             QStringList{message.arg(folder + QStringLiteral("src/sql.xml"))});
}

void TestSupportTables::dialogRowsAndNames()
{
    linktest::LinkWindow window(*m_factory);
    const QString folder = QDir(comenginetest::scratchFolder()).filePath(QStringLiteral("work_rows/"));
    writeDocument(folder, calendarDocument);
    window.form->state().workingFolder = folder;
    TfrmCreateTable dialog(*window.form);
    // The returned number counts from 0 in the order of adding, and is the index GetName takes
    // further down.
    QCOMPARE(dialog.AddStatement(QStringLiteral("Calendar")), 0);
    QCOMPARE(dialog.AddStatement(QStringLiteral("Cal")), 1);
    // The handler returns an int, whereas QVERIFY leaves its function with a plain return, so the
    // findings are kept in flags and verified after Execute.
    bool spacesRefused = false;
    bool tabMoves = false;
    window.onDialog = [&](QDialog& shown) -> int {
        QTreeWidget* names = dialog.tlNames();
        QTreeWidgetItem* table = names->topLevelItem(0);
        // Two statements give two top rows, and the first has its three fields as children.
        // Anything else rejects the dialog, which makes Execute fail below.
        if (names->topLevelItemCount() != 2 ||
            table->text(TfrmCreateTable::columnTableField) != "Calendar table" || table->childCount() != 3 ||
            !table->isExpanded())
            return QDialog::Rejected;
        // Tab in an open name editor moves on to the next row and opens its editor.
        shown.show();
        // If the window never appears, tabMoves stays false and the test fails instead of passing
        // without the key press.
        if (QTest::qWaitForWindowExposed(&shown)) {
            // The application's focus widget belongs to the active window, so without this the
            // open editor might not be found.
            QApplication::setActiveWindow(&shown);
            names->setCurrentItem(table->child(0), TfrmCreateTable::columnName);
            names->editItem(table->child(0), TfrmCreateTable::columnName);
            if (QWidget* editor = QApplication::focusWidget())
                QTest::keyClick(editor, Qt::Key_Tab);
            // The current row alone would not prove that an editor opened. An item's editor is a
            // child of the tree's viewport, so the parent of the focused widget is checked as
            // well.
            tabMoves = names->currentItem() == table->child(1) && QApplication::focusWidget() &&
                       QApplication::focusWidget()->parentWidget() == names->viewport();
            shown.hide();
        }
        table->child(1)->setText(TfrmCreateTable::columnName, QStringLiteral("cal text"));
        window.prompter.clear();
        dialog.btnOKClick();
        // Three things at once: the one message, the offending row made current so that the user
        // lands on it, and the dialog not accepted.
        spacesRefused =
            window.prompter.messages() == QStringList{"Table/Field names should not contain spaces."} &&
            names->currentItem() == table->child(1) && shown.result() != QDialog::Accepted;
        // Blanks at the ends are allowed and trimmed, unlike the one in the middle before. GetName
        // below returns the name without them.
        table->child(1)->setText(TfrmCreateTable::columnName, QStringLiteral(" cal_text "));
        table->setText(TfrmCreateTable::columnName, QStringLiteral("Days"));
        dialog.btnOKClick();
        return shown.result();
    };
    QVERIFY(dialog.Execute());
    QVERIFY(spacesRefused);
    QVERIFY(tabMoves);
    // Without a field id the table's name is returned, with one the field's. An unknown field or
    // an index past the last statement, here 2 with two statements added, gives an empty string.
    // Statement 1 was not edited and keeps the document's name.
    QCOMPARE(dialog.GetName(0), QStringLiteral("Days"));
    QCOMPARE(dialog.GetName(0, QStringLiteral("CalDateText")), QStringLiteral("cal_text"));
    QCOMPARE(dialog.GetName(0, QStringLiteral("Nope")), QString());
    QCOMPARE(dialog.GetName(2), QString());
    QCOMPARE(dialog.GetName(1), QStringLiteral("Wrong"));
}

void TestSupportTables::createCalendarTable_data()
{
    QTest::addColumn<Kind>("kind");
    for (Kind kind : {Kind::SQLite, Kind::MariaDB, Kind::PostgreSQL})
        QTest::newRow(schematest::kindName(kind)) << kind;
}

void TestSupportTables::createCalendarTable()
{
    QFETCH(Kind, kind);
    const std::unique_ptr<schematest::TestDatabase> database = schematest::openShop(kind);
    // No database for this kind: the row ends before a window is opened.
    if (!database)
        return;
    linktest::LinkWindow window(*m_factory);
    const QString folder = QDir(comenginetest::scratchFolder()).filePath(QStringLiteral("work_cal/"));
    writeDocument(folder, calendarDocument);
    window.form->state().workingFolder = folder;
    QVERIFY2(window.openProjectOn(database->values()), qPrintable(window.fen().Project().ProjErr()));
    window.fen().Project().setDynamicLoadDB(true);
    // An engine other than the default InnoDB, so the check on the created table can tell that the
    // setting was really used.
    if (kind == Kind::MariaDB)
        window.form->writeSetting(QStringLiteral("Settings\\General"), QStringLiteral("MysqlStorageEngine"),
                                  QStringLiteral("MyISAM"));

    // Cancel creates nothing and leaves the name.
    QString tableName = QStringLiteral("unchanged");
    window.onDialog = [](QDialog&) { return int(QDialog::Rejected); };
    // The name is passed by reference and works in both directions: it is changed when a table has
    // been created, and has to keep its old text after a cancel.
    window.form->CreateCalendarTable(tableName);
    QCOMPARE(tableName, QStringLiteral("unchanged"));
    QVERIFY(window.fen().Project().DB().TableItem(QVariant(QStringLiteral("Calendar"))).isNull());

    // Created under the names chosen; the optional column cleared.
    window.onDialog = [](QDialog& shown) {
        auto& dialog = dynamic_cast<TfrmCreateTable&>(shown);
        QTreeWidgetItem* table = dialog.tlNames()->topLevelItem(0);
        table->setText(TfrmCreateTable::columnName, QStringLiteral("Calendar"));
        table->child(0)->setText(TfrmCreateTable::columnName, QStringLiteral("day"));
        table->child(2)->setText(TfrmCreateTable::columnName, QString());
        dialog.btnOKClick();
        return dialog.result();
    };
    window.prompter.clear();
    window.form->CreateCalendarTable(tableName);
    // PostgreSQL keeps the quoted name's letter case; the project spells it as the database does.
    const qelvo20::client::EngineTable created =
        window.fen().Project().DB().TableItem(QVariant(QStringLiteral("Calendar")));
    // The dialog messages are joined into the failure text, because a create that went wrong has
    // most likely said why there.
    QVERIFY2(!created.isNull(), qPrintable(window.prompter.messages().join(u'\n')));
    QCOMPARE(tableName, created.TblName());
    QCOMPARE(window.prompter.messages(),
             QStringList{QStringLiteral("Table '%1' has been created successfully.").arg(created.TblName())});
    QStringList fields;
    // Seq counts from 1, so the loop includes Count itself.
    for (int position = 1; position <= created.Fields().Count(); ++position)
        fields << created.Fields().Seq(position).FldName();
    // The renamed first column and the untouched second one. The note column has gone with the
    // optional part it stood in.
    QCOMPARE(fields, (QStringList{"day", "cal_text"}));
    QVERIFY(window.fen().Project().DynamicLoadDB());
    if (kind == Kind::MariaDB) {
        const data::QueryResult engine = database->query(
            QStringLiteral(
                "SELECT ENGINE FROM information_schema.TABLES WHERE TABLE_SCHEMA = ? AND TABLE_NAME = ?"),
            {database->name(), QStringLiteral("Calendar")});
        QCOMPARE(engine.rows.value(0).value(0).toString(), QStringLiteral("MyISAM"));
    }

    // The same table again: the database refuses, the error ends the flow, the setting is back.
    window.prompter.clear();
    // The handler still asks for the name Calendar, which now exists. The error leaves
    // CreateCalendarTable, and guarded reports it and returns false.
    QVERIFY(!window.form->guarded([&] { window.form->CreateCalendarTable(tableName); }));
    QCOMPARE(window.prompter.messages(MsgKind::Error).size(), 1);
    // The setting was turned on before the first create, so it has to be on again even though this
    // one was ended by an error.
    QVERIFY(window.fen().Project().DynamicLoadDB());

    // A required field left empty stops before anything is sent.
    window.onDialog = [](QDialog& shown) {
        auto& dialog = dynamic_cast<TfrmCreateTable&>(shown);
        dialog.tlNames()->topLevelItem(0)->setText(TfrmCreateTable::columnName, QStringLiteral("Other"));
        dialog.tlNames()->topLevelItem(0)->child(0)->setText(TfrmCreateTable::columnName, QString());
        dialog.btnOKClick();
        return dialog.result();
    };
    window.prompter.clear();
    tableName = QStringLiteral("unchanged");
    window.form->CreateCalendarTable(tableName);
    // Exactly one message, naming the field by its description Date. Neither a database error nor
    // a report of success may follow it, and the caller's table name stays as it was.
    QCOMPARE(window.prompter.messages(), QStringList{"Please enter field name for 'Date'"});
    QCOMPARE(tableName, QStringLiteral("unchanged"));
}

QTEST_MAIN(TestSupportTables)
#include "tst_supporttables.moc"
