// Views and custom views end to end: a database of the test's own (SQLite, and on the test servers
// MariaDB and PostgreSQL) loaded by the window's engine (created by class id, with the schema
// reader), the commands run as a user runs them, the query builder driven through the window's
// dialog runner and the questions answered by the scripted prompter.

#include "schematestsupport.h"
#include "scriptedprompter.h"

#include "app/databasearea.h"
#include "app/enginefactory.h"
#include "app/frmproperties.h"
#include "app/mainform.h"
#include "database/pane/databasepane.h"
#include "database/pane/objecttreeimages.h"
#include "database/pane/treefinders.h"
#include "database/views/frmquerybuilder.h"
#include "database/views/querybuilderwidget.h"

#include "database/data/dmunidac.h"
#include "database/data/recordingqueryrunner.h"

#include "engine/client/engineclient.h"
#include "platform/registrystore.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>

using namespace tavrin;
using schematest::Kind;

namespace {

// A window over the real engine whose modal dialogs are answered by the test's handler.
struct ViewsWindow
{
    explicit ViewsWindow(EngineFactory& factory)
    {
        // The setting goes into the shared store before the form is constructed, so that it is
        // already there for whatever the form reads at start.
        platform::RegistryStore::instance().writeString(
            platform::RegRoot::CurrentUser, TMainForm::settingsPath() + QStringLiteral("Settings\\General"),
            QStringLiteral("IsConnectedToInternet"), QStringLiteral("False"));
        MainFormServices services;
        services.prompter = &prompter;
        services.engineFactory = &factory;
        services.webEngineAvailable = [] { return true; };
        services.systemOnline = [] { return false; };
        services.exitProgram = [](int) {};
        // The handler is looked up at the moment a dialog runs, not when the window is built, so a
        // test can set or change "answer" between commands. With no handler set, a dialog counts
        // as cancelled.
        services.runDialog = [this](QDialog& dialog) {
            return answer ? answer(dialog) : int(QDialog::Rejected);
        };
        form = std::make_unique<TMainForm>(services);
        // Messages from starting the form are dropped, so a test counts just those its own
        // commands cause.
        prompter.clear();
    }
    // The form holds a pointer to the prompter and a callback that captures this object, so it
    // must go first, while both are still alive. The member order below gives the same result:
    // form is declared last and would be destroyed first.
    ~ViewsWindow() { form.reset(); }

    DatabaseArea& area() const { return form->databaseArea(); }
    DatabasePane& pane() const { return DatabasePane::of(*form); }
    TfrmQueryBuilder& builder() const { return area().frmQueryBuilder(); }
    // The builder shown for a SQLite custom view of the name, with no statement yet.
    TfrmQueryBuilder& showCustomView(const QString& name, bool editMode = false) const
    {
        // The builder belongs to the database area and is used again within a window, so mode,
        // name, text and edit flag are all set anew before FormShow runs. FormShow is called
        // directly; the window itself is not put on screen.
        TfrmQueryBuilder& shown = builder();
        shown.setQBType(TqbType::qbSQLite);
        shown.setQBMode(TqbMode::qbCustomView);
        shown.setName(name);
        shown.setSQL(QString());
        shown.setEditMode(editMode);
        shown.FormShow();
        return shown;
    }
    const qelvo20::client::EngineApp& fen() const { return form->state().fen; }
    // The result converts to bool, which tests use to ask whether an object of that name exists.
    qelvo20::client::EngineTable object(const QString& name) const
    {
        return fen().Project().DB().TableItem(name);
    }

    // The builder closes with OK after the editor got the statement (and the name box the name).
    void answerBuilder(const QString& sql, const QString& name = {})
    {
        // The texts are captured by value because the handler runs later, when a command opens the
        // dialog and this call has long returned.
        answer = [this, sql, name](QDialog& dialog) {
            // The cast to a reference throws if a command opens some other dialog, so a wrong
            // dialog cannot pass unnoticed.
            auto& builder = dynamic_cast<TfrmQueryBuilder&>(dialog);
            if (!name.isEmpty())
                builder.edName()->setText(name);
            builder.Pages()->setCurrentWidget(builder.tsSQL());
            builder.mmSQL()->setPlainText(sql);
            // setPlainText clears the document's modified flag, which typing would have set. It is
            // set by hand so that the builder treats the text as the user's own change.
            builder.mmSQL()->document()->setModified(true);
            // OK goes through the builder's own handler with its checks. The dialog's result is
            // returned afterwards, so a refused OK is not reported as accepted.
            builder.btnOKClick();
            return dialog.result();
        };
    }
    void select(const QString& group, const QString& name) const
    {
        QTreeWidget* tree = pane().TreeView1();
        // The search starts at the group's node, so an object of the same name in another group is
        // not picked by mistake.
        QTreeWidgetItem* groupNode = pane().groupNode(group);
        // A failed check in a helper records the failure but leaves only the helper; the calling
        // test goes on with the old selection.
        QVERIFY2(groupNode, qPrintable(group));
        QTreeWidgetItem* node = FindTreeNode(tree, groupNode, name, false);
        QVERIFY2(node, qPrintable(name));
        tree->setCurrentItem(node);
    }
    QStringList fieldsOf(const QString& name) const
    {
        QStringList names;
        const auto fields = object(name).Fields();
        // The engine's collections count from 1, so the loop runs up to and including Count().
        // Names are put in lower case so that one expected list serves all the databases.
        for (int index = 1; index <= fields.Count(); ++index)
            names.append(fields.Seq(index).FldName().toLower());
        return names;
    }
    std::optional<QString> definition(const QString& name)
    {
        // DoView works on variables of the caller, so it gets a copy of the name. An empty
        // optional means the definition could not be shown, which differs from an empty text.
        QString viewName = name;
        QString sql;
        if (!area().DoView(QStringLiteral("SHOW"), viewName, sql))
            return std::nullopt;
        return sql;
    }

    // The custom view "Totals", the source of "Report1" and the project's security table.
    void addUsedCustomView() const
    {
        // The custom view is loaded first because the report and the security table refer to it by
        // name. The tree is not refreshed here; callers run BrowseData before they select the
        // node.
        QVERIFY(fen().LoadCustomView(QStringLiteral("Totals"),
                                     QStringLiteral("SELECT id, name FROM customers"), false));
        QVERIFY(fen().LoadReport(QStringLiteral("Report1"), QStringLiteral("Totals")));
        fen().Project().setSecTbl(QStringLiteral("Totals"));
    }

    ScriptedPrompter prompter;
    std::function<int(QDialog&)> answer;
    std::unique_ptr<TMainForm> form;
};

// The database's name list, spelt in upper case.
void answerNamesInUpperCase(data::RecordingQueryRunner& recorded)
{
    // The answer is tied to a fragment of the catalogue query, not to its full text. Its rows
    // spell the view TOTALS although the project calls it Totals, which is the difference the
    // callers need.
    recorded.answer(QStringLiteral("FROM sqlite_master m"),
                    data::QueryResult::fromRows({"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "TABLE_TYPE"},
                                                {{QVariant(), QVariant(), "CUSTOMERS", "TABLE"},
                                                 {QVariant(), QVariant(), "TOTALS", "VIEW"}}));
}

} // namespace

// Each test builds its own ViewsWindow and database through open(), so tests do not see each
// other's objects. They share only the engine factory, which lives from initTestCase to
// cleanupTestCase.
class TestViewsLive : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void viewsAndCustomViews_data();
    void viewsAndCustomViews();
    void closeChecks_data();
    void closeChecks();
    void convertMovesEveryReference();
    void engineRefusals();
    void oldMySqlIsNotOffered_data();
    void oldMySqlIsNotOffered();
    void loadAndSaveSql();

private:
    std::unique_ptr<schematest::TestDatabase> open(Kind kind, ViewsWindow& window);
    std::unique_ptr<ComEngineFactory> m_factory;
};

void TestViewsLive::initTestCase()
{
    // Both libraries have to be registered before the factory is made, since engines are created
    // by class id. An empty string from registerLibrary means success, and a failure here stops
    // the whole test class.
    for (const char* library : {"libqelvo20.so", "libOrlenta.so"}) {
        const QString failure = schematest::registerLibrary(library);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
    m_factory = std::make_unique<ComEngineFactory>();
}

void TestViewsLive::cleanupTestCase()
{
    m_factory.reset();
}

std::unique_ptr<schematest::TestDatabase> TestViewsLive::open(Kind kind, ViewsWindow& window)
{
    // A null result is passed on to the caller, and each test then returns at once without
    // touching the window.
    auto database = schematest::openShop(kind);
    if (!database)
        return nullptr;
    // The three orders have the totals 50, 150 and 250. Later steps rely on them: "total > 100"
    // separates the first order from the others, and order 1 is the one that gets updated.
    database->run(
        {QStringLiteral("INSERT INTO customers (name) VALUES ('Ann'), ('Bob')"),
         QStringLiteral("INSERT INTO orders (customer_id, total) VALUES (1, 50), (1, 150), (2, 250)")});
    const auto fen = window.fen();
    // The project is added before LoadDB, since the database is loaded into it and its error text
    // is read from it.
    fen.AddProj(QStringLiteral("Shop"));
    if (!fen.LoadDB(schematest::connectionOf(database->values()))) {
        // The QVERIFY macros return without a value and so cannot be used in a function that
        // returns a pointer; the failure is recorded directly instead.
        QTest::qFail(qPrintable(fen.Project().ProjErr()), __FILE__, __LINE__);
        return nullptr;
    }
    // BrowseData fills the tree from the loaded project. Without it select() would find no nodes.
    window.area().BrowseData();
    return database;
}

void TestViewsLive::viewsAndCustomViews_data()
{
    QTest::addColumn<Kind>("kind");
    for (Kind kind : {Kind::SQLite, Kind::MariaDB, Kind::PostgreSQL})
        QTest::newRow(schematest::kindName(kind)) << kind;
}

void TestViewsLive::viewsAndCustomViews()
{
    QFETCH(Kind, kind);
    ViewsWindow window(*m_factory);
    const auto database = open(kind, window);
    if (!database)
        return;
    ScriptedPrompter& prompter = window.prompter;

    // Create View: the view is in the database's catalogue and in the project with its columns.
    window.answerBuilder(QStringLiteral("SELECT id, total\r\nFROM orders\r\nWHERE total > 100;;"));
    // The command opens the builder through the window's dialog runner, so the handler set above
    // fills it in and presses OK before this call returns. The carriage returns and the two
    // closing semicolons in its text must not upset the CREATE VIEW.
    window.area().dxBarBtnAddViewClick();
    QVERIFY2(prompter.messages(MsgKind::Error).isEmpty(), qPrintable(prompter.messages().join('|')));
    QVERIFY(window.object("View1"));
    QCOMPARE(window.object("View1").TblType(), QStringLiteral("VIEW"));
    QCOMPARE(window.fieldsOf("View1"), (QStringList{"id", "total"}));
    // The definition is kept, because the failed change further down must leave exactly this text
    // in place.
    const std::optional<QString> created = window.definition("View1");
    QVERIFY(created);
    // Databases may store the definition in their own wording, so only the constant from the WHERE
    // is looked for.
    QVERIFY2(created->contains("100"), qPrintable(*created));
    QVERIFY(FindTreeNode(window.pane().TreeView1(), window.pane().groupNode("Views"), "View1", false));

    // An Alter that fails keeps the old view and shows the failing statement's error.
    prompter.clear();
    window.select("Views", "View1");
    window.answerBuilder(QStringLiteral("SELECT id FROM orders WHERE"));
    // The same edit command serves database views and custom views; the selected node decides
    // which. The statement ends at WHERE, so the database rejects it.
    window.area().dxBarBtnEditCustomViewClick();
    QCOMPARE(prompter.messages(MsgKind::Error).size(), 1);
    QVERIFY2(prompter.messages(MsgKind::Error).first().startsWith("View1: "),
             qPrintable(prompter.messages().join('|')));
    QCOMPARE(window.definition("View1"), created);

    // Object Properties shows the definition read from the database.
    QString shown;
    // The pane has a dialog runner of its own, separate from the window's "answer". This one
    // closes the properties dialog at once and keeps the SQL it was given.
    window.pane().setDialogRunner([&shown](QDialog& dialog) {
        shown = dynamic_cast<TfrmProperties&>(dialog).SQL;
        return int(QDialog::Accepted);
    });
    window.select("Views", "View1");
    window.pane().dxBarBtnPropertiesClick();
    QCOMPARE(shown, *created);

    // A custom view with a join has its fields; a bad statement marks it; editing reads again.
    prompter.clear();
    // The command first offers a database view instead. No declines that and goes on with the
    // custom view, and the false that comes with it switches the question off for later, which the
    // showAgain check below confirms.
    prompter.answerButton(DlgButton::No, false);
    window.answerBuilder(QStringLiteral(
        "SELECT c.name, o.total FROM customers c\nINNER JOIN orders o ON o.customer_id = c.id"));
    window.area().dxBarBtnAddCustomViewClick();
    QCOMPARE(prompter.asked().first().message.kind, MsgKind::Confirmation);
    QVERIFY(!window.form->state().showAgain(42));
    QCOMPARE(window.fieldsOf("CustomView1"), (QStringList{"name", "total"}));
    QVERIFY(window.object("CustomView1").TblCustomError().isEmpty());
    // The report is added now so that the rename and the conversion below have a reference to
    // carry along. It goes straight into the engine, hence the BrowseData after it.
    QVERIFY(window.fen().LoadReport(QStringLiteral("Report1"), QStringLiteral("CustomView1")));
    window.area().BrowseData();

    window.select("Custom Views", "CustomView1");
    window.answerBuilder(QStringLiteral("SELECT nosuch FROM customers"));
    window.area().dxBarBtnEditCustomViewClick();
    // A statement that cannot run does not undo the edit: the custom view stays in the project
    // with its error text, and its tree node gets another image.
    QVERIFY(!window.object("CustomView1").TblCustomError().isEmpty());
    QCOMPARE(nodeImage(window.pane().TreeView1()->currentItem()), 79);
    window.select("Custom Views", "CustomView1");
    // The second argument is a new name, so this one edit both repairs the statement and renames
    // the view. The lookup of the old name must then fail.
    window.answerBuilder(
        QStringLiteral(
            "SELECT c.id, c.name, o.total FROM customers c INNER JOIN orders o ON o.customer_id = c.id"),
        QStringLiteral("Totals"));
    window.area().dxBarBtnEditCustomViewClick();
    QVERIFY(!window.object("CustomView1"));
    QVERIFY(window.object("Totals").TblCustomError().isEmpty());
    // Fields known before keep their place and new ones go to the end: the view had name and
    // total, so id comes third although the SELECT lists it first. The bad statement in between
    // did not lose the earlier fields.
    QCOMPARE(window.fieldsOf("Totals"), (QStringList{"name", "total", "id"}));
    QCOMPARE(window.object("Report1").TblRptSrc(), QStringLiteral("Totals"));
    QCOMPARE(window.fieldsOf("Report1"), (QStringList{"name", "total", "id"}));

    // Convert makes a real view; the report follows.
    prompter.clear();
    prompter.answerButton(DlgButton::Ok);
    window.select("Custom Views", "Totals");
    // After the conversion the name must stand for a database view in three places: the engine's
    // object type, the definition read from the database and the Views group of the tree.
    window.area().dxBarBtnConvertCustomViewClick();
    QVERIFY2(prompter.messages(MsgKind::Error).isEmpty(), qPrintable(prompter.messages().join('|')));
    QCOMPARE(window.object("Totals").TblType(), QStringLiteral("VIEW"));
    QVERIFY(window.definition("Totals"));
    QVERIFY(FindTreeNode(window.pane().TreeView1(), window.pane().groupNode("Views"), "Totals", false));

    // Execute: a SELECT fills the grid, an UPDATE with a "--" line changes only its row, an error shows.
    TfrmQueryBuilder& builder = window.builder();
    // The builder already used by the commands above is switched to editor mode, so its text is
    // emptied and FormShow runs again before anything is typed.
    builder.setQBMode(TqbMode::qbSQLEditor);
    builder.setSQL(QString());
    builder.FormShow();
    prompter.clear();
    // The "--" comment ends at the line break. If the lines were joined before execution, WHERE
    // would become part of the comment and all three orders would be set to 0.
    builder.mmSQL()->setPlainText("UPDATE orders SET total = 0 -- every row?\nWHERE id = 1");
    builder.ExecuteClick();
    QCOMPARE(prompter.messages(MsgKind::Information), QStringList{"SQL has been executed successfully."});
    // Executing can leave another page in front, so the SQL page is made current again before the
    // next statement is entered.
    builder.Pages()->setCurrentWidget(builder.tsSQL());
    builder.mmSQL()->setPlainText("SELECT id FROM orders WHERE total = 0");
    builder.ExecuteClick();
    QVERIFY(builder.resultVisible());
    // One row proves that the UPDATE kept its WHERE; a lost condition would give three rows here.
    QCOMPARE(builder.DBGrid()->rowCount(), 1);
    QVERIFY(builder.DBGrid()->editTriggers() == QAbstractItemView::NoEditTriggers);
    QCOMPARE(builder.tsResult()->findChild<QToolBar*>("DBNavigator")->actions().size(), 4);
    builder.Pages()->setCurrentWidget(builder.tsSQL());
    builder.mmSQL()->setPlainText("SELECT * FROM nosuch");
    builder.ExecuteClick();
    QCOMPARE(prompter.messages(MsgKind::Error).size(), 1);

    // A DROP that fails keeps the object.
    database->run({kind == Kind::PostgreSQL ? QStringLiteral("DROP VIEW \"View1\"")
                                            : QStringLiteral("DROP VIEW View1")});
    prompter.clear();
    prompter.answerButton(DlgButton::Yes);
    window.select("Views", "View1");
    window.area().dxBarBtnDeleteCustomViewClick();
    QCOMPARE(prompter.messages(MsgKind::Error).size(), 1);
    // The object may leave the project only after the database has dropped it, so it must still be
    // in the engine and in the form's object list.
    QVERIFY(window.object("View1"));
    QVERIFY(window.form->state().projectObjects.contains("View1"));

    // Save and reopen keep it all.
    const QString file = QDir(comenginetest::scratchFolder())
                             .filePath(QStringLiteral("views_%1.lum").arg(schematest::kindName(kind)));
    // The file name contains the kind of database, so the rows do not overwrite each other's
    // project. Loading it into the same engine shows that types, field order and the report's
    // source come from the file.
    QVERIFY(window.fen().Save(file));
    QVERIFY(window.fen().Load(file, false));
    QCOMPARE(window.object("Totals").TblType(), QStringLiteral("VIEW"));
    QCOMPARE(window.fieldsOf("Totals"), (QStringList{"name", "total", "id"}));
    QCOMPARE(window.object("Report1").TblRptSrc(), QStringLiteral("Totals"));
    QCOMPARE(window.fieldsOf("View1"), (QStringList{"id", "total"}));

    // The remaining part concerns the builder's own behaviour, so running it for one kind of
    // database is enough.
    if (kind != Kind::SQLite)
        return;
    // The builder with two linked tables, as a user sees it.
    const auto project = window.fen().Project();
    // A master/detail relation is stored in the project first, because the builder is expected to
    // take its join from there.
    QVERIFY(project.AddMasterDetail(QStringLiteral("customers"), QStringLiteral("orders")));
    QVERIFY(project.MasterDetailItem(QStringLiteral("customers"), QStringLiteral("orders"))
                .AddRelation(QStringLiteral("id"), QStringLiteral("customer_id")));
    builder.setQBMode(TqbMode::qbCustomView);
    builder.setName(QStringLiteral("Linked"));
    builder.setSQL(QString());
    builder.FormShow();
    QVERIFY(builder.FQueryBuilder()->addObject(QStringLiteral("customers")));
    QVERIFY(builder.FQueryBuilder()->addObject(QStringLiteral("orders")));
    // The number is the position of the table in the builder: customers was added first and is 0,
    // orders is 1.
    builder.FQueryBuilder()->setFieldChecked(0, QStringLiteral("name"), true);
    builder.FQueryBuilder()->setFieldChecked(1, QStringLiteral("total"), true);
    // No join was entered by hand. INNER JOIN and its condition come from the relation
    // customers.id to orders.customer_id, and ticking the fields alone fills the select list.
    QCOMPARE(
        builder.mmSQL()->toPlainText(),
        QStringLiteral("SELECT\n  customers.name,\n  orders.total\nFROM\n  customers INNER JOIN orders ON "
                       "customers.id = orders.customer_id"));
    builder.show();
    // The window has to be exposed before it is grabbed. The picture goes to the scratch folder to
    // be looked at; only the saving itself is checked.
    QVERIFY(QTest::qWaitForWindowExposed(&builder));
    const QImage picture = builder.grab().toImage();
    QVERIFY(picture.save(QDir(comenginetest::scratchFolder()).filePath(QStringLiteral("querybuilder.png"))));
    builder.hide();
}

void TestViewsLive::closeChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("editMode");
    QTest::addColumn<QString>("message"); // empty: the dialog closes
    QTest::addColumn<bool>("registered"); // a custom view of the trimmed name exists afterwards

    // The two semicolons are there on purpose: closeChecks() expects the stored statement without
    // them.
    const QString sql = QStringLiteral("SELECT id FROM orders;;");
    QTest::newRow("empty name") << "  " << sql << false << "Please enter name for the Custom View." << false;
    QTest::newRow("double quote") << "a\"b" << sql << false
                                  << "Custom View name must not contain non-alphanumeric characters."
                                  << false;
    // The table is called orders, so this row shows that names are compared without regard to
    // letter case. The message quotes the name as it was entered.
    QTest::newRow("name in use") << "ORDERS" << sql << false << "The name \"ORDERS\" already exists."
                                 << false;
    // Blanks and semicolons alone count as no statement at all.
    QTest::newRow("empty sql") << "Fresh"
                               << " ; " << false << "Please enter SELECT statement for the Custom View."
                               << false;
    QTest::newRow("edit same name, empty sql")
        << "existing"
        << "" << true << "Please enter SELECT statement for the Custom View." << false;
    // In edit mode the view's own name in other letters is no clash. OKCheck accepts it but
    // registers nothing, so no custom view of that name is expected afterwards.
    QTest::newRow("edit same name") << "EXISTING" << sql << true << "" << false;
    // For a new view the passed check also registers it, under the name without the surrounding
    // blanks.
    QTest::newRow("new, trimmed") << "  Fresh  " << sql << false << "" << true;
}

void TestViewsLive::closeChecks()
{
    QFETCH(QString, name);
    QFETCH(QString, sql);
    QFETCH(bool, editMode);
    QFETCH(QString, message);
    QFETCH(bool, registered);
    ViewsWindow window(*m_factory);
    const auto database = open(Kind::SQLite, window);
    if (!database)
        return;
    // The builder is opened under the name "existing", which the edit rows then type again in the
    // same or in other letters.
    TfrmQueryBuilder& builder = window.showCustomView(QStringLiteral("existing"), editMode);
    builder.edName()->setText(name);
    builder.Pages()->setCurrentWidget(builder.tsSQL());
    builder.mmSQL()->setPlainText(sql);
    window.prompter.clear();
    // The check behind the OK button is called directly. It must pass exactly when no message is
    // expected, and one refusal must show one message, not several.
    QCOMPARE(builder.OKCheck(), message.isEmpty());
    QCOMPARE(window.prompter.messages(MsgKind::Error),
             message.isEmpty() ? QStringList{} : QStringList{message});
    // Existence is tested before the type is read, so a name with no object gives false without a
    // call on an empty object.
    QCOMPARE(bool(window.object(name.trimmed())) && window.object(name.trimmed()).TblType() == u"CUSTOMVIEW",
             registered);
    if (registered)
        QCOMPARE(window.object(name.trimmed()).TblCustomSQL(), QStringLiteral("SELECT id FROM orders"));
}

// A database that spells the new view otherwise (here a recorded name list in upper case) moves every
// reference to the custom view over to the view's own name.
void TestViewsLive::convertMovesEveryReference()
{
    ViewsWindow window(*m_factory);
    const auto database = open(Kind::SQLite, window);
    if (!database)
        return;
    const auto fen = window.fen();
    const auto project = fen.Project();
    const auto db = project.DB();
    window.addUsedCustomView();
    // Together with addUsedCustomView this covers the places that can name a table: security,
    // audit trail, user levels and their privileges, a report's source, a field's lookup table and
    // a master/detail pair. A new kind of reference belongs in this list and in the comparisons
    // below.
    project.setAuditTrailTable(QStringLiteral("Totals"));
    db.setUserLevelTbl(QStringLiteral("Totals"));
    db.setUserLevelPrivTbl(QStringLiteral("Totals"));
    db.TableItem(QStringLiteral("orders"))
        .Fields()
        .Item(QStringLiteral("customer_id"))
        .setFldTagLnkTbl(QStringLiteral("Totals"));
    QVERIFY(project.AddMasterDetail(QStringLiteral("Totals"), QStringLiteral("orders")));
    window.area().BrowseData();

    // The recorder stands in for the database during the conversion, so the CREATE VIEW is
    // answered from here and the SQLite file does not change.
    data::RecordingQueryRunner recorded(data::DbKind::SQLite, QStringLiteral("3.40.1"));
    recorded.answerExecute(QStringLiteral("CREATE VIEW \"Totals\" AS SELECT id, name FROM customers"), -1);
    answerNamesInUpperCase(recorded);
    window.area().dmUniDac().setQueryRunner(&recorded);
    window.prompter.answerButton(DlgButton::Ok);
    window.select("Custom Views", "Totals");
    window.area().dxBarBtnConvertCustomViewClick();
    // The recorder is a local object declared after the window and is destroyed before it, so the
    // area must let go of the pointer first.
    window.area().dmUniDac().setQueryRunner(nullptr);
    QVERIFY2(window.prompter.messages(MsgKind::Error).isEmpty(),
             qPrintable(window.prompter.messages().join('|')));

    // The catalogue lists the view as TOTALS, and that spelling replaces the project's Totals from
    // here on.
    QCOMPARE(window.object("TOTALS").TblType(), QStringLiteral("VIEW"));
    QCOMPARE(project.SecTbl(), QStringLiteral("TOTALS"));
    QCOMPARE(project.AuditTrailTable(), QStringLiteral("TOTALS"));
    QCOMPARE(db.UserLevelTbl(), QStringLiteral("TOTALS"));
    QCOMPARE(db.UserLevelPrivTbl(), QStringLiteral("TOTALS"));
    QCOMPARE(window.object("Report1").TblRptSrc(), QStringLiteral("TOTALS"));
    QCOMPARE(
        db.TableItem(QStringLiteral("orders")).Fields().Item(QStringLiteral("customer_id")).FldTagLnkTbl(),
        QStringLiteral("TOTALS"));
    // Master/detail pairs count from 1; this is the one added above, with the converted view as
    // its master.
    QCOMPARE(project.MasterDetailSeq(1).MasterTable(), QStringLiteral("TOTALS"));
    // The converted object stays selected, but its node is now found under Views and shows the new
    // spelling.
    QTreeWidgetItem* selected = window.pane().TreeView1()->currentItem();
    QVERIFY(selected);
    QCOMPARE(selected->text(0), QStringLiteral("TOTALS"));
    QCOMPARE(selected->parent()->text(0), QStringLiteral("Views"));
}

// The engine's refusals: a convert it refuses drops the view just made and moves no reference; a
// rename it refuses renames nothing. Both show the engine's own error.
void TestViewsLive::engineRefusals()
{
    ViewsWindow window(*m_factory);
    const auto database = open(Kind::SQLite, window);
    if (!database)
        return;
    const auto fen = window.fen();
    const auto project = fen.Project();
    window.addUsedCustomView();
    window.area().BrowseData();
    ScriptedPrompter& prompter = window.prompter;

    // Convert: the database names the view in other letters; the engine then finds the object is no
    // longer a custom view (changed behind the tree's back) and refuses.
    data::RecordingQueryRunner recorded(data::DbKind::SQLite, QStringLiteral("3.40.1"));
    // A fragment is enough for the recorder to answer a statement, so both the CREATE and the DROP
    // that takes it back succeed without their full text being given.
    recorded.answerExecute(QStringLiteral("CREATE VIEW"), -1);
    recorded.answerExecute(QStringLiteral("DROP VIEW"), -1);
    answerNamesInUpperCase(recorded);
    window.area().dmUniDac().setQueryRunner(&recorded);
    window.select("Custom Views", "Totals");
    // The order matters: the node is selected while the tree still shows a custom view, and only
    // then does the engine's type change. The command is therefore offered and the refusal comes
    // from the engine, after the view was created.
    window.object("Totals").setTblType(QStringLiteral("LINKTABLE"));
    prompter.clear();
    prompter.answerButton(DlgButton::Ok);
    window.area().dxBarBtnConvertCustomViewClick();
    window.area().dmUniDac().setQueryRunner(nullptr);
    // The engine's error text is read right after the command, before another engine call can
    // replace it, and the user must have seen exactly this text.
    const QString refusal = project.ProjErr();
    QVERIFY(!refusal.isEmpty());
    QCOMPARE(prompter.messages(MsgKind::Error), QStringList{refusal});
    // The clean-up must use the spelling from the database's list, TOTALS, and run once. The
    // project keeps its own spelling, as the next checks show.
    QVERIFY(recorded.statements().filter(QStringLiteral("DROP VIEW \"TOTALS\"")).size() == 1);
    QCOMPARE(window.object("Totals").TblName(), QStringLiteral("Totals"));
    QCOMPARE(window.object("Report1").TblRptSrc(), QStringLiteral("Totals"));
    QCOMPARE(project.SecTbl(), QStringLiteral("Totals"));
    // The type is put back so that the rename below starts from a proper custom view.
    window.object("Totals").setTblType(QStringLiteral("CUSTOMVIEW"));

    // Rename: another object takes the new name between the builder's checks and the rename.
    prompter.clear();
    window.select("Custom Views", "Totals");
    // The handler takes the name after the builder has accepted it: OK passes because Renamed is
    // still free, then the new custom view claims it, and the rename that follows the dialog meets
    // a name in use.
    window.answer = [&window, &fen](QDialog& dialog) {
        auto& builder = dynamic_cast<TfrmQueryBuilder&>(dialog);
        builder.edName()->setText(QStringLiteral("Renamed"));
        builder.btnOKClick();
        fen.LoadCustomView(QStringLiteral("Renamed"), QStringLiteral("SELECT id FROM orders"), false);
        return dialog.result();
    };
    window.area().dxBarBtnEditCustomViewClick();
    QCOMPARE(prompter.messages(MsgKind::Error), QStringList{project.ProjErr()});
    QVERIFY(!project.ProjErr().isEmpty());
    QVERIFY(window.object("Totals"));
    QCOMPARE(window.object("Totals").TblType(), QStringLiteral("CUSTOMVIEW"));
    // The tree and the form's object list must stay with the old name as well, or they would point
    // to an object the engine does not have.
    QCOMPARE(window.pane().TreeView1()->currentItem()->text(0), QStringLiteral("Totals"));
    QVERIFY(window.form->state().projectObjects.contains("Totals"));
    QCOMPARE(window.object("Report1").TblRptSrc(), QStringLiteral("Totals"));
}

void TestViewsLive::oldMySqlIsNotOffered_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("flagOn");
    QTest::addColumn<bool>("offered");
    // The server version as the schema reader stores it: major * 10000 + minor * 100 + release.
    QTest::newRow("5.0.0") << "50000" << true << false;
    QTest::newRow("4.1") << "40100" << true << false;
    // 5.0.1 is stored as 5 * 10000 + 0 * 100 + 1 = 50001, the first version that gets the offer;
    // 50000 just below does not. The last row uses a newer version, so there only the switched-off
    // flag can prevent the question.
    QTest::newRow("5.0.1") << "50001" << true << true;
    QTest::newRow("flag off") << "80001" << false << false;
}

// "Add Custom View" offers a database view instead, unless the server is MySQL 5.0 or older or the
// offer was switched off.
void TestViewsLive::oldMySqlIsNotOffered()
{
    QFETCH(QString, version);
    QFETCH(bool, flagOn);
    QFETCH(bool, offered);
    ViewsWindow window(*m_factory);
    const auto database = open(Kind::MariaDB, window);
    if (!database)
        return;
    // The version is overwritten after loading, so one test server can stand for each of the
    // versions in the table.
    window.fen().Project().DB().setDBDBMSVer(version);
    window.form->state().setShowAgain(42, flagOn);
    // The start value differs from the expected one, so the final comparison fails if the command
    // never opens the builder.
    TqbMode mode = TqbMode::qbSQLEditor;
    window.answer = [&mode](QDialog& dialog) {
        mode = dynamic_cast<TfrmQueryBuilder&>(dialog).QBMode();
        return int(QDialog::Rejected);
    };
    window.prompter.clear();
    window.prompter.answerButton(DlgButton::No, true);
    window.area().dxBarBtnAddCustomViewClick();
    // The question is counted, not just answered. Whether it was declined or never asked, the
    // builder must then open for a custom view.
    QCOMPARE(window.prompter.asked().size(), offered ? 1 : 0);
    QCOMPARE(mode, TqbMode::qbCustomView);
}

void TestViewsLive::loadAndSaveSql()
{
    ViewsWindow window(*m_factory);
    const auto database = open(Kind::SQLite, window);
    if (!database)
        return;
    TfrmQueryBuilder& builder = window.showCustomView(QStringLiteral("CustomView1"));
    QCOMPARE(builder.Pages()->currentWidget(), builder.tsSQLBuilder());

    const QDir scratch(comenginetest::scratchFolder());
    QFile input(scratch.filePath(QStringLiteral("in.sql")));
    QVERIFY(input.open(QIODevice::WriteOnly));
    input.write("select id\nfrom orders\nwhere total > 1;\n");
    input.close();
    window.prompter.clear();
    // The prompter's text answer is the file name that the open dialog would have returned; the
    // save dialog further down is answered the same way.
    window.prompter.answerText(input.fileName());
    builder.LoadSQLClick();
    QCOMPARE(window.prompter.asked().first().file.title, QStringLiteral("Load SQL File"));
    // The editor gets the file's text unchanged, with its lower-case keywords, semicolon and last
    // line break, while the visual side has already parsed it and holds one table.
    QCOMPARE(builder.mmSQL()->toPlainText(), QStringLiteral("select id\nfrom orders\nwhere total > 1;\n"));
    QCOMPARE(builder.FQueryBuilder()->query().sources.size(), 1);

    // From "Builder" the file gets the builder's statement.
    const QString output = scratch.filePath(QStringLiteral("out.sql"));
    window.prompter.answerText(output);
    builder.SaveSQLAsClick();
    QFile written(output);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // The builder's page is in front, so the file gets the statement written from the model on one
    // line: keywords in upper case, no semicolon and none of the original line breaks.
    QCOMPARE(QString::fromUtf8(written.readAll()), QStringLiteral("SELECT id FROM orders WHERE total > 1"));
    QCOMPARE(builder.action(QStringLiteral("actSaveSQLAs"))->shortcut(), QKeySequence(Qt::Key_F2));
    QCOMPARE(builder.action(QStringLiteral("actExecute"))->shortcut(), QKeySequence(Qt::Key_F9));

    // The copy-settings toggle shows a drawn check box: ticked when on, unticked when off, with the
    // background left see-through.
    QAction* toggle = builder.action(QStringLiteral("btnCopySettings"));
    // The toggle is switched on explicitly, so that the first picture is known to be the ticked
    // one and the trigger below can only switch it off.
    builder.setCopySettings(true);
    const int onImage = builder.copySettingsImage();
    const QImage on = toggle->icon().pixmap(16, 16).toImage();
    toggle->trigger();
    QVERIFY(!builder.CopySettings());
    const int offImage = builder.copySettingsImage();
    const QImage off = toggle->icon().pixmap(16, 16).toImage();
    QVERIFY(onImage != offImage);
    QVERIFY(!on.isNull() && !off.isNull() && on != off);
    // The menu's image list and the toolbar action must show the same picture for the same state.
    QCOMPARE(builder.menuImages().at(offImage).pixmap(16, 16).toImage(), off);
    // Each pixel of both pictures is checked: magenta may remain only where it is fully
    // transparent, since a visible magenta pixel would be background that was not removed.
    for (const QImage& image : {on, off}) {
        for (int x = 0; x < 16; ++x) {
            for (int y = 0; y < 16; ++y)
                QVERIFY(image.pixelColor(x, y).alpha() == 0 ||
                        image.pixelColor(x, y).rgb() != QColor(Qt::magenta).rgb());
        }
    }
    builder.setCopySettings(true);
    // Switching back must return to the earlier image index and not add another picture.
    QCOMPARE(builder.copySettingsImage(), onImage);

    // A text the builder cannot show keeps the switch to "Builder" from happening, with the warning.
    builder.Pages()->setCurrentWidget(builder.tsSQL());
    builder.mmSQL()->setPlainText(QStringLiteral("SELECT * FROM nosuch"));
    builder.mmSQL()->document()->setModified(true);
    window.prompter.clear();
    // A false result from PagesChanging forbids the page change. The unknown table makes the parse
    // fail, and its message becomes part of the one warning.
    QVERIFY(!builder.PagesChanging(builder.tsSQLBuilder()));
    QCOMPARE(window.prompter.messages(MsgKind::Warning).size(), 1);
    QVERIFY(window.prompter.messages(MsgKind::Warning)
                .first()
                .contains(QStringLiteral("Error: Unknown object: nosuch")));
    // "SELECT *" alone is refused without a word.
    builder.mmSQL()->setPlainText(QStringLiteral("SELECT *"));
    builder.mmSQL()->document()->setModified(true);
    window.prompter.clear();
    QVERIFY(!builder.PagesChanging(builder.tsSQLBuilder()));
    QVERIFY(window.prompter.messages().isEmpty());
}

// These tests create real windows, icons and a screen picture, so they need the main function that
// sets up a full widget application.
QTEST_MAIN(TestViewsLive)
#include "tst_viewslive.moc"
