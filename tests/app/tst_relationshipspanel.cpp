// The "Master/Detail" panel and "Modify..." over the real engine, on fixture projects of several
// database kinds; the relationships dialog is driven while the window's dialog runner holds it.

#include "fixturewindow.h"

#include "app/frmrelationships.h"
#include "app/relationshipspanel.h"
#include "database/pane/objecttreeimages.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QGraphicsView>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace tavrin;

namespace {

QString relationshipsDump(ObjectTreeEngine& engine)
{
    QStringList lines;
    for (const MasterDetailValues& values : engine.masterDetailItems())
        lines.append(QStringLiteral("%1>%2 [%3]=[%4] %5%6%7 #%8")
                         .arg(values.masterTable, values.detailTable, values.masterFields.join(u','),
                              values.detailFields.join(u','))
                         .arg(values.integrity ? "I" : "-")
                         .arg(values.update ? "U" : "-")
                         .arg(values.cascadeDelete ? "D" : "-")
                         .arg(values.seq));
    return lines.join(u'\n');
}

QStringList gridRows(const RelationshipsPanel& panel)
{
    QStringList rows;
    QTreeWidget* grid = panel.dgRelationship();
    for (int row = 0; row < grid->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = grid->topLevelItem(row);
        rows.append(item->text(0) + u'>' + item->text(1));
    }
    return rows;
}

// The first add of a pair with the given detail is refused by the engine (its master name arrives
// empty), as the engine refuses a pair it cannot take.
class RefusingEngine : public ClientObjectTreeEngine
{
public:
    using ClientObjectTreeEngine::ClientObjectTreeEngine;
    QString refusedDetail;
    bool AddMasterDetail(const QString& master, const QString& detail) override
    {
        if (detail == refusedDetail && !std::exchange(m_refused, true))
            return ClientObjectTreeEngine::AddMasterDetail(QString(), detail);
        return ClientObjectTreeEngine::AddMasterDetail(master, detail);
    }

private:
    bool m_refused = false;
};

} // namespace

class TestRelationshipsPanel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void rowsOfTheCurrentObject_data();
    void rowsOfTheCurrentObject();
    void tickedFlagIsInTheEngine();
    void movesSwapSeqAndStopAtTheEnds();
    void panelFollowsTheButton();
    void shownWindowGoesWithThePanelShown();
    void dialogOffersLoadedObjectsByKind();
    void modifyWithoutChangesKeepsEverything_data();
    void modifyWithoutChangesKeepsEverything();
    void modifyPutsTheDiagramIntoTheEngine();
    void refusedReAddIsReportedAndTheOldStays();
    void helpOpensTheTableSetUpPage();

private:
    void open(const QString& databaseType, std::shared_ptr<ClientObjectTreeEngine> engine = {});
    void select(const QString& object);
    RelationshipsPanel& panel() { return RelationshipsPanel::of(*m_window->form); }

    std::unique_ptr<qelvo20::client::ComEngineFactory> m_factory;
    qelvo20::client::EngineApp m_fen;
    QHash<QString, QString> m_fixtures;
    std::shared_ptr<ClientObjectTreeEngine> m_engine;
    std::unique_ptr<fixturewindow::Window> m_window;
};

void TestRelationshipsPanel::initTestCase()
{
    QString failure;
    QVERIFY2(fixturewindow::registerEngine(&failure), qPrintable(failure));
    for (const char* kind : {"SQLITE", "PostgreSQL", "MySQL"})
        m_fixtures.insert(QString::fromLatin1(kind), fixturewindow::writeFixture(QString::fromLatin1(kind)));
    m_factory = std::make_unique<qelvo20::client::ComEngineFactory>();
    m_fen = m_factory->create();
}

void TestRelationshipsPanel::cleanup()
{
    m_window.reset();
}

void TestRelationshipsPanel::open(const QString& databaseType, std::shared_ptr<ClientObjectTreeEngine> engine)
{
    m_window.reset();
    fixturewindow::loadFixture(m_fen, m_fixtures.value(databaseType));
    m_engine = engine ? std::move(engine) : std::make_shared<ClientObjectTreeEngine>(m_fen);
    m_window = std::make_unique<fixturewindow::Window>(m_engine);
    m_window->pane->BrowseData();
}

void TestRelationshipsPanel::select(const QString& object)
{
    // Selecting the object's node loads its settings, the panel's rows among them.
    QVERIFY(m_window->pane->FindTableNode(object, true));
    QCOMPARE(m_window->pane->currentTableName(), object);
}

void TestRelationshipsPanel::rowsOfTheCurrentObject_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("preview");
    QTest::newRow("SQLite") << "SQLITE"
                            << "\"customers\".\"CustomerID\" = \"Orders\".\"CustomerID\"\n"
                               "\"customers\".\"Name\" = \"Orders\".\"Odd\"\"Name\"";
    QTest::newRow("PostgreSQL") << "PostgreSQL"
                                << "\"customers\".\"CustomerID\" = \"Orders\".\"CustomerID\"\n"
                                   "\"customers\".\"Name\" = \"Orders\".\"Odd\"\"Name\"";
    QTest::newRow("MySQL") << "MySQL"
                           << "`customers`.`CustomerID` = `Orders`.`CustomerID`\n"
                              "`customers`.`Name` = `Orders`.`Odd\"Name`";
}

void TestRelationshipsPanel::rowsOfTheCurrentObject()
{
    QFETCH(QString, kind);
    QFETCH(QString, preview);
    open(kind);
    select(QStringLiteral("Orders"));
    QCOMPARE(gridRows(panel()), (QStringList{"customers>Orders", "Orders>Archive", "employees>Orders"}));
    QTreeWidget* grid = panel().dgRelationship();
    QCOMPARE(grid->topLevelItem(0)->child(0)->text(0), preview);
    QCOMPARE(grid->topLevelItem(0)->checkState(2), Qt::Checked); // Referential Integrity
    QCOMPARE(grid->topLevelItem(0)->checkState(3), Qt::Checked); // Cascade Delete
    QCOMPARE(grid->topLevelItem(2)->checkState(4), Qt::Checked); // Cascade Update
    QCOMPARE(panel().tblRelationship().Tag, 5);
    QStringList visible;
    for (int column = 0; column < grid->columnCount(); ++column)
        if (!grid->isColumnHidden(column))
            visible.append(grid->headerItem()->text(column));
    QCOMPARE(visible, (QStringList{"Master Table", "Detail Table", "Referential Integrity", "Cascade Delete",
                                   "Cascade Update"}));

    select(QStringLiteral("employees"));
    QCOMPARE(gridRows(panel()), (QStringList{"employees>employees", "employees>Orders"}));
}

void TestRelationshipsPanel::tickedFlagIsInTheEngine()
{
    open(QStringLiteral("SQLITE"));
    select(QStringLiteral("Orders"));
    QTreeWidgetItem* row = panel().dgRelationship()->topLevelItem(1);
    row->setCheckState(4, Qt::Checked); // Cascade Update of Orders>Archive
    row->setCheckState(2, Qt::Checked);
    QVERIFY(
        relationshipsDump(*m_engine).contains(QStringLiteral("Orders>Archive [OrderID]=[OrderID] IU- #3")));
    panel().dgRelationship()->topLevelItem(0)->setCheckState(3, Qt::Unchecked);
    QVERIFY(relationshipsDump(*m_engine).contains(QStringLiteral("customers>Orders")));
    QVERIFY(relationshipsDump(*m_engine).contains(QStringLiteral("I-- #1")));
}

void TestRelationshipsPanel::movesSwapSeqAndStopAtTheEnds()
{
    open(QStringLiteral("SQLITE"));
    select(QStringLiteral("Orders"));
    RelationshipsPanel& relationships = panel();
    relationships.setFocusedRow(0);
    QVERIFY(!relationships.dxBarBtnRelUp()->isEnabled());
    QVERIFY(relationships.dxBarBtnRelDown()->isEnabled());
    relationships.dxBarBtnRelDown()->trigger();
    QCOMPARE(gridRows(relationships),
             (QStringList{"Orders>Archive", "customers>Orders", "employees>Orders"}));
    QCOMPARE(relationships.focusedRow(), 1);
    const QString engineOrder = relationshipsDump(*m_engine);
    QVERIFY(engineOrder.indexOf(QStringLiteral("Orders>Archive")) <
            engineOrder.indexOf(QStringLiteral("customers>Orders")));
    QVERIFY2(engineOrder.contains(QStringLiteral("Orders>Archive [OrderID]=[OrderID] I-- #1")),
             qPrintable(engineOrder));

    relationships.setFocusedRow(2);
    QVERIFY(relationships.dxBarBtnRelUp()->isEnabled());
    QVERIFY(!relationships.dxBarBtnRelDown()->isEnabled());
    relationships.dxBarBtnRelUp()->trigger();
    QCOMPARE(gridRows(relationships),
             (QStringList{"Orders>Archive", "employees>Orders", "customers>Orders"}));

    relationships.setFocusedRow(-1);
    QVERIFY(!relationships.dxBarBtnRelUp()->isEnabled());
    QVERIFY(!relationships.dxBarBtnRelDown()->isEnabled());
}

void TestRelationshipsPanel::panelFollowsTheButton()
{
    open(QStringLiteral("SQLITE"));
    QAction* button = m_window->form->command(QStringLiteral("dxBarBtnRelationships"));
    QDockWidget* dock = m_window->form->dpRelationships();
    QVERIFY(button->isChecked());
    QCOMPARE(dock->widget()->findChild<QTreeWidget*>(QStringLiteral("dgRelationship")),
             panel().dgRelationship());
    m_window->form->show();
    QVERIFY(dock->isVisible());
    button->setEnabled(true);
    button->trigger();
    QVERIFY(!dock->isVisible());
    button->trigger();
    QVERIFY(dock->isVisible());
    dock->close();
    QVERIFY(!button->isChecked());
}

void TestRelationshipsPanel::shownWindowGoesWithThePanelShown()
{
    // The window's widgets hide as it is destroyed, the panel's dock among
    // them: that hiding must not reach back into the window's freed part.
    open(QStringLiteral("SQLITE"));
    QDockWidget* dock = m_window->form->dpRelationships();
    m_window->form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window->form.get()));
    QVERIFY(dock->isVisible());
    QVERIFY(m_window->form->command(QStringLiteral("dxBarBtnRelationships"))->isChecked());
    const QPointer<QDockWidget> watched(dock);
    m_window.reset();
    QVERIFY(watched.isNull());
}

void TestRelationshipsPanel::dialogOffersLoadedObjectsByKind()
{
    open(QStringLiteral("SQLITE"));
    const auto list = [this] {
        QStringList names;
        for (const RelationshipObject& object :
             relationshipObjects(m_window->form->state().projectObjects, *m_engine,
                                 [this](const QString& name) { return m_window->pane->IsLoaded(name); }))
            names.append(QStringLiteral("%1:%2").arg(object.name).arg(object.image));
        return names.join(u' ');
    };
    QCOMPARE(list(),
             QStringLiteral("Archive:20 customers:20 employees:20 Orders:20 ActiveCustomers:27 Sales:69"));
    // "Show Loaded Tables Only" with a project that loads its tables on demand.
    m_fen.Project().SetV(QStringLiteral("DynamicLoadDB"), true);
    m_engine->SetV(QStringLiteral("ShowLoadedTablesOnly"), true);
    QCOMPARE(list(), QStringLiteral("customers:20 employees:20 Orders:20 ActiveCustomers:27 Sales:69"));
}

void TestRelationshipsPanel::modifyWithoutChangesKeepsEverything_data()
{
    QTest::addColumn<QString>("object");
    QTest::newRow("with a self relation") << "employees";
    QTest::newRow("with an unloaded partner") << "Orders";
}

void TestRelationshipsPanel::modifyWithoutChangesKeepsEverything()
{
    QFETCH(QString, object);
    open(QStringLiteral("SQLITE"));
    const QString before = relationshipsDump(*m_engine);
    select(object);
    QStringList drawn;
    m_window->runDialog = [&](QDialog& shown) {
        auto* dialog = qobject_cast<TfrmRelationships*>(&shown);
        if (!dialog)
            return int(QDialog::Rejected);
        for (const DiagramLink& link : dialog->diagram().links())
            drawn.append(dialog->diagram().item(link.beginItem)->caption + u'>' +
                         dialog->diagram().item(link.endItem)->caption);
        if (object == u"employees") {
            const QString folder = qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR");
            if (!folder.isEmpty()) {
                dialog->show();
                QTest::qWait(50);
                dialog->grab().save(QDir(folder).filePath(QStringLiteral("relationships-self.png")));
            }
        }
        return int(QDialog::Accepted);
    };
    panel().dxBarBtnEditRelationships()->trigger();
    QVERIFY(m_window->prompter.asked().isEmpty());

    // The same relationships with the same fields and flags; only the order may change.
    const QStringList expected = before.split(u'\n');
    const QStringList after = relationshipsDump(*m_engine).split(u'\n');
    const auto withoutSeq = [](QStringList lines) {
        for (QString& line : lines)
            line = line.left(line.lastIndexOf(QStringLiteral(" #")));
        lines.sort();
        return lines;
    };
    QCOMPARE(withoutSeq(after), withoutSeq(expected));
    if (object == u"employees")
        QVERIFY(drawn.contains(QStringLiteral("employees>employees")));
    else
        QVERIFY(!drawn.contains(QStringLiteral("Orders>Archive")));

    // The saved project agrees.
    const QString saved =
        QDir(fixturewindow::scratchFolder()).filePath(QStringLiteral("relationships-saved.lum"));
    QVERIFY2(m_fen.Save(saved), qPrintable(m_fen.ProjErr()));
    const QString inEngine = relationshipsDump(*m_engine);
    fixturewindow::loadFixture(m_fen, saved);
    QCOMPARE(relationshipsDump(*m_engine), inEngine);
}

void TestRelationshipsPanel::modifyPutsTheDiagramIntoTheEngine()
{
    open(QStringLiteral("SQLITE"));
    select(QStringLiteral("customers"));
    m_window->runDialog = [](QDialog& shown) {
        auto* dialog = qobject_cast<TfrmRelationships*>(&shown);
        RelationshipDiagram& diagram = dialog->diagram();
        // The relationship to Orders goes; one to employees is drawn from Name to ManagerID.
        for (const DiagramItem& item : diagram.items())
            if (item.caption == u"Orders")
                diagram.selectItem(item.key);
        dialog->btnDeleteClick();
        dialog->Timer1Timer();
        diagram.selectItem(diagram.FindTable(QStringLiteral("customers"), TItemType::itOriginal), 1);
        dialog->tvTables()->setCurrentItem(
            dialog->tvTables()->findItems(QStringLiteral("employees"), Qt::MatchExactly).first());
        dialog->dropSelectedTable();
        diagram.dropLink(diagram.FindTable(QStringLiteral("employees"), TItemType::itOriginal), 1);
        return int(QDialog::Accepted);
    };
    panel().dxBarBtnEditRelationships()->trigger();
    const QString after = relationshipsDump(*m_engine);
    QVERIFY2(!after.contains(QStringLiteral("customers>Orders")), qPrintable(after));
    QVERIFY2(after.contains(QStringLiteral("customers>employees [Name]=[ManagerID] ---")), qPrintable(after));
    QCOMPARE(gridRows(panel()), QStringList{"customers>employees"});
}

void TestRelationshipsPanel::refusedReAddIsReportedAndTheOldStays()
{
    auto engine = std::make_shared<RefusingEngine>(m_fen);
    engine->refusedDetail = QStringLiteral("Orders");
    open(QStringLiteral("SQLITE"), engine);
    const QString before = relationshipsDump(*m_engine);
    select(QStringLiteral("employees"));
    m_window->runDialog = [](QDialog&) { return int(QDialog::Accepted); };
    panel().dxBarBtnEditRelationships()->trigger();

    const auto& asked = m_window->prompter.asked();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().message.kind, MsgKind::Error);
    QVERIFY2(asked.first().message.text.contains(QStringLiteral("cannot be added")),
             qPrintable(asked.first().message.text));
    QStringList expected = before.split(u'\n');
    QStringList after = relationshipsDump(*m_engine).split(u'\n');
    expected.sort();
    after.sort();
    QCOMPARE(after.size(), expected.size());
    for (int line = 0; line < after.size(); ++line)
        QCOMPARE(after.at(line).left(after.at(line).lastIndexOf(u'#')),
                 expected.at(line).left(expected.at(line).lastIndexOf(u'#')));
    QCOMPARE(gridRows(panel()).size(), 2);
}

void TestRelationshipsPanel::helpOpensTheTableSetUpPage()
{
    // The desktop's URL opener is a script that notes what it was asked to open.
    QTemporaryDir bin;
    QVERIFY(bin.isValid());
    QFile opener(bin.filePath(QStringLiteral("xdg-open")));
    QVERIFY(opener.open(QIODevice::WriteOnly));
    opener.write("#!/bin/sh\necho \"$@\" >> \"$(dirname \"$0\")/opened\"\n");
    opener.close();
    opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", (bin.path() + u':').toLocal8Bit() + path);

    open(QStringLiteral("SQLITE"));
    select(QStringLiteral("employees"));
    m_window->runDialog = [](QDialog& shown) {
        auto* buttons = shown.findChild<QDialogButtonBox*>();
        if (buttons)
            buttons->button(QDialogButtonBox::Help)->click();
        return int(QDialog::Rejected);
    };
    panel().dxBarBtnEditRelationships()->trigger();
    qputenv("PATH", path);
    QFile opened(bin.filePath(QStringLiteral("opened")));
    QTRY_VERIFY(opened.exists());
    QVERIFY(opened.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(opened.readAll()).trimmed(),
             m_window->form->state().version.documentationBase + QStringLiteral("#/tablesetup.html"));
}

QTEST_MAIN(TestRelationshipsPanel)
#include "tst_relationshipspanel.moc"
