// The field inspectors on schemas read by the real schema reader: on MariaDB and PostgreSQL the link
// field check names the database's own types, and a picture of the Fields tab with its panels is
// written to the scratch folder.

#include "../database/pane/panetestsupport.h"
#include "liveprojects.h"

#include "app/fieldinspectors.h"
#include "app/fieldsgridarea.h"
#include "widgets/verticalgrid.h"

#include <QDockWidget>
#include <QImage>
#include <QStackedWidget>
#include <QTabWidget>

using namespace tavrin;
using schematest::Kind;
using widgets::VerticalGrid;

// The notice test runs once per server kind and works through the inspector grids as a user would.
// The picture test uses SQLite and sets its values directly in the engine before the grid is
// shown.
class TestInspectorsLive : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void linkTypeNotice_data();
    void linkTypeNotice();
    void fieldsTabPicture();

private:
    qelvo20::client::EngineApp load(const schematest::TestDatabase& database);
    // Made once for all tests and dereferenced by load(), so it has to exist before the first test
    // and outlast the last one.
    std::unique_ptr<qelvo20::client::ComEngineFactory> m_factory;
};

void TestInspectorsLive::initTestCase()
{
    // Registration comes before the factory is made. A failure text here stops the whole run, and
    // the text itself becomes the failure message.
    const QString failure = liveprojects::registerLibraries();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    m_factory = std::make_unique<qelvo20::client::ComEngineFactory>();
}

void TestInspectorsLive::cleanupTestCase()
{
    m_factory.reset();
}

qelvo20::client::EngineApp TestInspectorsLive::load(const schematest::TestDatabase& database)
{
    return liveprojects::load(*m_factory, database);
}

void TestInspectorsLive::linkTypeNotice_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("fieldType");
    QTest::addColumn<QString>("linkType");
    // These are fragments to look for in the type names, not full names, because each server has
    // its own spelling.
    QTest::newRow("MariaDB") << Kind::MariaDB << "int"
                             << "varchar";
    QTest::newRow("PostgreSQL") << Kind::PostgreSQL << "int"
                                << "varchar";
}

void TestInspectorsLive::linkTypeNotice()
{
    QFETCH(Kind, kind);
    QFETCH(QString, fieldType);
    QFETCH(QString, linkType);
    const auto server = schematest::serverFor(kind);
    // A missing server is a failure under CI and a skip elsewhere, decided for each kind, so one
    // absent server does not keep the other row from running.
    if (!server) {
        const QByteArray message =
            missingServerMessage(schematest::kindName(kind), "TAVRIN_TEST_* variables");
        if (testRunsUnderCi())
            QFAIL(message.constData());
        QSKIP(message.constData());
    }
    schematest::TestDatabase database(kind, *server);
    // The two columns differ in type on purpose: parent is an INT and code a VARCHAR, and linking
    // one to the other is what brings up the notice.
    database.run({QStringLiteral("CREATE TABLE parents (code VARCHAR(10) PRIMARY KEY, label VARCHAR(20))"),
                  QStringLiteral("CREATE TABLE kids (id INT PRIMARY KEY, parent INT)")});
    qelvo20::client::EngineApp fen = load(database);
    QVERIFY(fen.DBCnt() > 0);
    {
        auto engine = std::make_shared<ClientObjectTreeEngine>(fen);
        panetest::PaneWindow window(engine);
        window.pane->BrowseData();
        FieldsGridArea& fields = window.form->fieldsGrid();
        fields.ShowFieldGrid(QStringLiteral("kids"), true);
        QTreeWidget* grid = fields.tlFields();
        for (int index = 0; index < grid->topLevelItemCount(); ++index)
            if (grid->topLevelItem(index)->text(0) == QLatin1String("parent"))
                grid->setCurrentItem(grid->topLevelItem(index));
        // The loop above selects nothing if the row is not found. This check stops the test before
        // the inspectors change some other field.
        QCOMPARE(fields.currentFieldName(), QStringLiteral("parent"));
        FieldInspectors& inspectors = fields.inspectors();
        VerticalGrid* lookup = inspectors.vgLookupTable();
        // The link table is set before the link field, because the field chosen later is looked up
        // in that table.
        lookup->setCurrentItem(lookup->findRow(QStringLiteral("vgrLinkTableName")));
        lookup->setValue(lookup->findRow(QStringLiteral("vgrLinkTableName")), QStringLiteral("parents"));
        // Drops whatever the table step reported, so the comparison below sees only messages
        // caused by the link field.
        window.prompter.clear();
        lookup->setCurrentItem(lookup->findRow(QStringLiteral("vgrLinkFld")));
        lookup->setValue(lookup->findRow(QStringLiteral("vgrLinkFld")), QStringLiteral("code"));
        // The types are taken from the engine as it read them from the server, and the expected
        // notice is built from these same texts instead of fixed names.
        const QString kidType =
            engine->fieldValue("kids", "parent", "FldTypeName").value_or(QVariant()).toString();
        const QString parentType =
            engine->fieldValue("parents", "code", "FldTypeName").value_or(QVariant()).toString();
        QVERIFY2(kidType.contains(fieldType, Qt::CaseInsensitive), qPrintable(kidType));
        QVERIFY2(parentType.contains(linkType, Qt::CaseInsensitive), qPrintable(parentType));
        // Comparing the whole list asks for exactly one message, with the field's own type first
        // and the linked field's type second.
        QCOMPARE(window.prompter.messages(),
                 QStringList{fieldInspectorNoticeText(9).arg(kidType, parentType)});
        // The notice only informs: the mismatched link field is stored all the same.
        QCOMPARE(engine->fieldValue("kids", "parent", "FldTagLnkFld").value_or(QVariant()).toString(),
                 QStringLiteral("code"));
    }
    // The window and the tree engine ended with the block above, so nothing in this test still
    // uses the project when it is released.
    fen = {};
}

void TestInspectorsLive::fieldsTabPicture()
{
    schematest::TestDatabase database(Kind::SQLite, TestServer{});
    database.run(
        {QStringLiteral("CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT)"),
         QStringLiteral("CREATE TABLE orders (id INTEGER PRIMARY KEY, customer INTEGER, note TEXT)")});
    qelvo20::client::EngineApp fen = load(database);
    QVERIFY(fen.DBCnt() > 0);
    {
        auto engine = std::make_shared<ClientObjectTreeEngine>(fen);
        panetest::PaneWindow window(engine);
        window.pane->BrowseData();
        // Makes customer a selection filled from a table, so that the lookup panel has something
        // to show. The values are set before the grid is filled and the row selected.
        QVERIFY(engine->setFieldValue("orders", "customer", "FldHtmlTag", QStringLiteral("SELECT")));
        QVERIFY(engine->setFieldValue("orders", "customer", "FldSelectType", QStringLiteral("Table")));
        QVERIFY(engine->setFieldValue("orders", "customer", "FldTagLnkTbl", QStringLiteral("customers")));
        window.form->resize(1500, 800);
        window.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.form.get()));
        FieldsGridArea& fields = window.form->fieldsGrid();
        fields.ShowFieldGrid(QStringLiteral("orders"), true);
        // The tabs are nested: the outer page with the grids has to be current before a choice in
        // the inner tabs can be seen in the picture.
        window.form->pcMain()->setCurrentWidget(window.form->tsGrids());
        window.form->PageControl1()->setTabVisible(window.form->PageControl1()->indexOf(fields.TabFields()),
                                                   true);
        window.form->PageControl1()->setCurrentWidget(fields.TabFields());
        QTreeWidget* grid = fields.tlFields();
        // The row at index 1 is customer, the second column of orders and the field prepared
        // above; another row would not have the lookup settings.
        grid->setCurrentItem(grid->topLevelItem(1));
        // isHidden reports the panel's own state, so these checks do not depend on whether its
        // parents are on screen.
        QVERIFY(!fields.dpLookupTable()->isHidden());
        QVERIFY(!fields.dpEditTag()->isHidden());
        QVERIFY(!fields.dpViewTag()->isHidden());
        const QDir scratch(panetest::scratchFolder());
        QVERIFY(
            window.form->grab().toImage().save(scratch.filePath(QStringLiteral("inspectors_fields.png"))));
        VerticalGrid* lookup = fields.inspectors().vgLookupTable();
        // The lookup grid is longer than its panel may show, so it is scrolled to this row before
        // the second picture, which holds that panel alone.
        lookup->scrollToItem(lookup->findRow(QStringLiteral("vgrAllowSearch")));
        QVERIFY(fields.dpLookupTable()->grab().toImage().save(
            scratch.filePath(QStringLiteral("inspectors_lookup.png"))));
    }
    fen = {};
}

// Real windows are shown and grabbed, so the tests need the application object this macro creates.
QTEST_MAIN(TestInspectorsLive)
#include "tst_inspectorslive.moc"
