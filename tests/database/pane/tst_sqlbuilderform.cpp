// The filter editor over the real engine with the pane's fixture project: the fields it offers and
// what a dropped field inserts, per database kind and position.

#include "panetestsupport.h"

#include "database/pane/objecttreeimages.h"
#include "database/pane/sqlbuilderform.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTreeWidget>

using namespace tavrin;
using panetest::PaneWindow;

// Qt Test runs init() and cleanup() around each test function and each data row, so a row starts
// from a freshly loaded fixture, a new window and a dialog already shown for "Quotes", while the
// engine application in m_fen is created once and shared.
class TestSqlBuilderForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void offersTheSupportedFieldsInFieldOrder();
    void unknownTableLeavesTheListAsItWas();
    void dropInserts_data();
    void dropInserts();
    void dropBeyondSixteenBits();
    void onlyFieldsFromTheListAreDropped();

private:
    void setKind(const QString& type);
    QPoint pointAt(int position) const;
    void pickField(const QString& name);

    // The order of these members matters: they are destroyed in reverse, so the dialog goes before
    // the window it was built on and the engine handle before its factory, as in the cleanup
    // functions.
    std::unique_ptr<qelvo20::client::ComEngineFactory> m_factory;
    QString m_fixture;
    qelvo20::client::EngineApp m_fen;
    std::unique_ptr<PaneWindow> m_window;
    std::unique_ptr<TSQLBuilderForm> m_dialog;
};

void TestSqlBuilderForm::initTestCase()
{
    m_factory = std::make_unique<qelvo20::client::ComEngineFactory>();
    QString failure;
    // prepareEngine() fills m_fixture, which init() loads before each row. When it fails, its text
    // is reported and Qt Test runs none of the test functions.
    QVERIFY2(panetest::prepareEngine(&m_fixture, &failure), qPrintable(failure));
    m_fen = m_factory->create();
}

void TestSqlBuilderForm::cleanupTestCase()
{
    m_fen = {};
    m_factory.reset();
}

void TestSqlBuilderForm::init()
{
    // Loading the project again undoes the database kind that setKind() left in the shared engine.
    panetest::loadFixture(m_fen, m_fixture);
    m_window = std::make_unique<PaneWindow>(std::make_shared<ClientObjectTreeEngine>(m_fen));
    m_window->pane->BrowseData();
    m_dialog = std::make_unique<TSQLBuilderForm>(*m_window->form);
    m_dialog->resize(600, 420);
    // FormShow() builds the field list from FTableName, so the name has to be set first.
    m_dialog->FTableName = QStringLiteral("Quotes");
    m_dialog->FormShow();
}

void TestSqlBuilderForm::cleanup()
{
    m_dialog.reset();
    m_window.reset();
}

// Changes the kind after init() has shown the dialog, so the expected texts hold only if the form
// reads the kind later than FormShow().
void TestSqlBuilderForm::setKind(const QString& type)
{
    m_fen.Project().DB().setDBType(type);
}

// Turns a character position into a point of the edit box: the text cursor moves there, is
// scrolled into view, and the centre of its rectangle is returned in viewport coordinates. The
// cursor stays at that position afterwards.
QPoint TestSqlBuilderForm::pointAt(int position) const
{
    QPlainTextEdit* memo = m_dialog->mmWhere();
    QTextCursor cursor = memo->textCursor();
    cursor.setPosition(position);
    memo->setTextCursor(cursor);
    memo->ensureCursorVisible();
    return memo->cursorRect().center();
}

// Makes the named field the current item, which is what a drop inserts. A failed check returns
// from this helper alone, so the calling test goes on with the earlier current item.
void TestSqlBuilderForm::pickField(const QString& name)
{
    QTreeWidget* fields = m_dialog->tlWhereFlds();
    QTreeWidgetItem* root = fields->topLevelItem(0);
    QVERIFY(root);
    for (int index = 0; index < root->childCount(); ++index) {
        if (root->child(index)->text(0) == name) {
            fields->setCurrentItem(root->child(index));
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no field ") + name));
}

void TestSqlBuilderForm::offersTheSupportedFieldsInFieldOrder()
{
    QTreeWidget* fields = m_dialog->tlWhereFlds();
    QCOMPARE(fields->topLevelItemCount(), 1);
    QTreeWidgetItem* root = fields->topLevelItem(0);
    QCOMPARE(root->text(0), QStringLiteral("Quotes"));
    QCOMPARE(nodeImage(root), int(image::Table));
    QVERIFY(root->isExpanded());
    QStringList names;
    for (int index = 0; index < root->childCount(); ++index) {
        names.append(root->child(index)->text(0));
        QCOMPARE(nodeImage(root->child(index)), int(image::Field));
    }
    QCOMPARE(names, (QStringList{"ID", "a]b", "c\\\"d"}));

    // Showing the same dialog again for another name rebuilds the root, and its image tells a
    // table from a view.
    m_dialog->FTableName = QStringLiteral("activecustomers");
    m_dialog->FormShow();
    QCOMPARE(nodeImage(m_dialog->tlWhereFlds()->topLevelItem(0)), int(image::View));
    m_dialog->FTableName = QStringLiteral("BigOrders");
    m_dialog->FormShow();
    QCOMPARE(nodeImage(m_dialog->tlWhereFlds()->topLevelItem(0)), -1);
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Filter Editor"));
    QCOMPARE(m_dialog->lbNote()->text(),
             QStringLiteral("Filter must be a valid DOUBLE QUOTED STRING that can be concatenated into a SQL "
                            "string\ne.g. \"State = 'CA'\""));
}

void TestSqlBuilderForm::unknownTableLeavesTheListAsItWas()
{
    m_dialog->FTableName = QStringLiteral("NoSuchTable");
    m_dialog->FormShow();
    QCOMPARE(m_dialog->tlWhereFlds()->topLevelItem(0)->text(0), QStringLiteral("Quotes"));
}

void TestSqlBuilderForm::dropInserts_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("result");

    // The position counts in the text before the drop. At 0 the insertion is a complete
    // double-quoted string, with a backslash before each inner quote and backslash; elsewhere the
    // bare name goes in. PostgreSQL shows both steps for c\"d: doubling the quote gives "c\""d",
    // and at 0 that becomes "\"c\\\"\"d\"".
    const auto row = [](const char* name, const QString& kind, const QString& field, const QString& text,
                        int position, const QString& result) {
        QTest::newRow(name) << kind << field << text << position << result;
    };
    const QString sqlServer = QStringLiteral("Microsoft SQL Server");
    const QString bracket = QStringLiteral("a]b");
    const QString escapes = QStringLiteral(R"(c\"d)");
    // Inside SQL Server's brackets a closing bracket is doubled, so a]b becomes [a]]b]; MySQL's
    // backticks leave it as it is, and ODBC puts no quotes around a name.
    row("sql server, middle", sqlServer, bracket, "X =  AND Y", 4, "X = [a]]b] AND Y");
    row("sql server, end", sqlServer, bracket, "X = ", 4, "X = [a]]b]");
    row("sql server, start", sqlServer, bracket, "", 0, R"("[a]]b]")");
    row("mysql, middle", "MySQL", bracket, "X = ", 2, "X `a]b`= ");
    row("mysql, start", "MySQL", bracket, " = 1", 0, R"("`a]b`" = 1)");
    row("mysql, start, backslash and quote", "MySQL", escapes, "", 0, R"("`c\\\"d`")");
    row("postgresql, middle", "PostgreSQL", escapes, "X = ", 4, R"(X = "c\""d")");
    row("postgresql, start", "PostgreSQL", escapes, "", 0, R"("\"c\\\"\"d\"")");
    row("postgresql, start, bracket", "PostgreSQL", bracket, "", 0, R"("\"a]b\"")");
    row("sqlite, start", "SQLITE", "ID", "", 0, R"("\"ID\"")");
    row("oracle, middle", "Oracle", "ID", "A", 1, R"(A"ID")");
    row("odbc, middle", "ODBC", escapes, "X = ", 4, R"(X = c\"d)");
    row("odbc, start", "ODBC", escapes, "", 0, R"("c\\\"d")");
}

void TestSqlBuilderForm::dropInserts()
{
    QFETCH(QString, kind);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(QString, result);

    setKind(kind);
    m_dialog->mmWhere()->setPlainText(text);
    pickField(field);
    const QPoint point = pointAt(position);
    QCOMPARE(m_dialog->CharPosInMemo(point), position);
    QVERIFY(m_dialog->mmWhereDragOver(m_dialog->tlWhereFlds(), point));
    m_dialog->mmWhereDragDrop(m_dialog->tlWhereFlds(), point);

    QCOMPARE(m_dialog->mmWhere()->toPlainText(), result);
    const QTextCursor cursor = m_dialog->mmWhere()->textCursor();
    QVERIFY(!cursor.hasSelection());
    // The cursor ends right behind the insertion. In "sql server, middle" the text grows from 10
    // to 16 characters, so a drop at 4 leaves the cursor at 6 + 4 = 10, in front of " AND Y".
    QCOMPARE(cursor.position(), int(result.size() - text.size()) + position);
    // One undo takes the insertion back.
    m_dialog->mmWhere()->undo();
    QCOMPARE(m_dialog->mmWhere()->toPlainText(), text);
}

void TestSqlBuilderForm::dropBeyondSixteenBits()
{
    setKind(QStringLiteral("Microsoft SQL Server"));
    // The text is 70003 characters long, past the 65535 that 16 bits can hold; a position cut to
    // 16 bits would come out as 4467.
    const QString text = QString(70000, u'x') + QStringLiteral(" = ");
    m_dialog->mmWhere()->setPlainText(text);
    pickField(QStringLiteral("ID"));
    const int position = int(text.size());
    const QPoint point = pointAt(position);
    QCOMPARE(m_dialog->CharPosInMemo(point), position);
    m_dialog->mmWhereDragDrop(m_dialog->tlWhereFlds(), point);
    QCOMPARE(m_dialog->mmWhere()->toPlainText(), text + QStringLiteral("[ID]"));
    QCOMPARE(m_dialog->mmWhere()->textCursor().position(), position + 4);
}

void TestSqlBuilderForm::onlyFieldsFromTheListAreDropped()
{
    m_dialog->mmWhere()->setPlainText(QStringLiteral("A = 1"));
    const QPoint point = pointAt(2);
    // The table's own node, a drag inside the box, and a drag from elsewhere insert nothing.
    m_dialog->tlWhereFlds()->setCurrentItem(m_dialog->tlWhereFlds()->topLevelItem(0));
    m_dialog->mmWhereDragDrop(m_dialog->tlWhereFlds(), point);
    // With a real field current again, the next drop can be refused only because of its source.
    pickField(QStringLiteral("ID"));
    m_dialog->mmWhereDragDrop(m_dialog->mmWhere(), point);
    QCOMPARE(m_dialog->mmWhere()->toPlainText(), QStringLiteral("A = 1"));
    QVERIFY(!m_dialog->mmWhereDragOver(m_dialog->mmWhere(), point));
    QVERIFY(!m_dialog->mmWhereDragOver(nullptr, point));
    QVERIFY(m_dialog->mmWhereDragOver(m_dialog->tlWhereFlds(), point));
    // The cursor is still where pointAt(2) put it, so neither the refused drops nor the drag
    // checks moved it.
    QCOMPARE(m_dialog->mmWhere()->textCursor().position(), 2);
}

QTEST_MAIN(TestSqlBuilderForm)
#include "tst_sqlbuilderform.moc"
