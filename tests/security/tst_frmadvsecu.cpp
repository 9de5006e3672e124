// The advanced security dialog through the Security tab's "Advanced" command, over the real engine
// and the fixture project: the level tree, the level commands with the name dialog, the permissions
// grid's rules, the close checks that reach the engine and what OK writes. Dialogs are driven while
// the window's dialog runner holds them.

#include "screenshot.h"
#include "securitywindow.h"

#include "app/frmchecklist.h"
#include "security/frmuserlevel.h"
#include "widgets/verticalgrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>

using namespace tavrin;
using namespace tavrin::security;

namespace {

// The close checks run inside accept() and may refuse, so the outcome is read from result()
// afterwards: Accepted when the dialog closed, Rejected when a check kept it open.
int pressOk(TfrmAdvSecu& dialog)
{
    dialog.accept();
    return dialog.result();
}

// Names come back in tree order with the built-in levels included, so a comparison covers both
// which levels exist and where they stand.
QStringList levelChildren(TfrmAdvSecu& dialog)
{
    QStringList names;
    QTreeWidgetItem* levels = dialog.UserLevelsNode();
    for (int i = 0; i < levels->childCount(); ++i)
        names.append(levels->child(i)->text(0));
    return names;
}

// The match is exact and case-sensitive, and the first hit wins. A missing level gives nullptr,
// which deleteAndReorderAsk uses as proof that a level is gone.
QTreeWidgetItem* levelNode(TfrmAdvSecu& dialog, const QString& name)
{
    QTreeWidgetItem* levels = dialog.UserLevelsNode();
    for (int i = 0; i < levels->childCount(); ++i)
        if (levels->child(i)->text(0) == name)
            return levels->child(i);
    return nullptr;
}

// Column 0 holds the table name, so rows are found by name and the tests do not depend on row
// order. A name that is not in the grid gives -1, the same row number that
// selectAllWarnsAndSetsReportRows passes for a click on the header.
int gridRow(TfrmAdvSecu& dialog, const QString& table)
{
    for (int row = 0; row < dialog.TableGrid()->rowCount(); ++row)
        if (dialog.TableGrid()->item(row, 0)->text() == table)
            return row;
    return -1;
}

// permissionColumns() pairs a caption with its permission bit and leaves out the table name
// column, hence the + 1: the pair at index 0 is grid column 1.
int column(const QString& caption)
{
    const auto& columns = TfrmAdvSecu::permissionColumns();
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).first == caption)
            return i + 1;
    return -1;
}

// A granted right reads as the decimal value of its bit and a refused one as "0". With rights 13 =
// 1 + 4 + 8, "Add" reads "1", "Edit" reads "4", "List" reads "8" and "Delete" reads "0".
QString cell(TfrmAdvSecu& dialog, const QString& table, const QString& caption)
{
    return TfrmAdvSecu::permissionCell(dialog.TableGrid()->item(gridRow(dialog, table), column(caption)));
}

} // namespace

// A test first adjusts the loaded project or the scripted answers, then calls runAdvanced with a
// body that works on the open dialog, and last reads the engine to see what was stored. Stored
// level lists have the form id,"name",rights joined by semicolons, where rights is a sum of
// permission bits.
class TestFrmAdvSecu : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls these three by name: initTestCase once before the tests, init and cleanup
    // around each test and each data row.
    void initTestCase();
    void init();
    void cleanup();

    void treeAndPages();
    void addedLevelReachesEveryList();
    void editRenameOnlyKeepsRights();
    void editedPermissionReachesEveryTable();
    void deleteAndReorderAsk();
    // The _data suffix ties this slot to the test of the same name, which then runs once for each
    // row added here.
    void inPlaceRenameRefusals_data();
    void inPlaceRenameRefusals();
    void okWritesValuesListOrDynamicLinks_data();
    void okWritesValuesListOrDynamicLinks();
    void userIdGridAndAllowViewAll();
    void storedUserIdFieldIsKept();
    void gridReportRules();
    void userTableWarning();
    void selectAllWarnsAndSetsReportRows();
    void registrationEmailQuestionYesAddsField();
    void dynamicErrorShowsItsPage();
    void registrationFieldsChooser();
    void permissionSetupTablesWrittenAtOnce();
    void screenshot();

private:
    // Runs "Advanced"; the body works on the dialog, which is then closed with OK when asked for
    // (the close checks decide) and else left with its result.
    void runAdvanced(const std::function<void(TfrmAdvSecu&)>& body, bool ok);

    // Members are destroyed in reverse order, so the window goes before the engine reference and
    // the engine reference before the factory that created it. Keep this order of declaration.
    std::unique_ptr<qelvo20::client::ComEngineFactory> m_factory;
    qelvo20::client::EngineApp m_fen;
    QString m_fixture;
    std::unique_ptr<securitywindow::Window> m_window;
    // Answers the name dialog: the name and the ticked bits, or Cancel when nullopt.
    std::optional<std::pair<QString, int>> m_nameAnswer;
    // Holds the names handed to the name dialog when it last opened. It is not reset between
    // tests, so read it only after a body has opened that dialog.
    QStringList m_namesInUse;
    // Answers the check lists.
    std::function<int(TfrmCheckList&)> m_checkList;
};

// Registration comes before the factory creates the engine. If the check here fails, Qt Test skips
// the remaining tests. The fixture is written once and its path kept, because init loads it again
// for each test.
void TestFrmAdvSecu::initTestCase()
{
    const registeredengine::ToolRun registration = registeredengine::registerEngine();
    QVERIFY2(registration.exitCode == 0, qPrintable(registration.output + u' ' + registration.errors));
    m_fixture = securitywindow::writeFixture();
    m_factory = std::make_unique<qelvo20::client::ComEngineFactory>();
    m_fen = m_factory->create();
}

// Loading the fixture again discards what the previous test wrote to the project. The window is
// built after the load, so it starts from the fresh project. The scripted answers are dropped too,
// since one test object serves all tests and an old answer would leak into the next one.
void TestFrmAdvSecu::init()
{
    panetest::loadFixture(m_fen, m_fixture);
    m_window = std::make_unique<securitywindow::Window>(m_fen);
    m_window->form->state().setShowAgain(51, false);
    m_nameAnswer.reset();
    m_checkList = {};
}

// Qt Test calls this even after a failed test, so the window is gone before init loads the fixture
// into the engine again.
void TestFrmAdvSecu::cleanup()
{
    m_window.reset();
}

// One runner serves the advanced dialog and the dialogs opened from it: a body that calls
// AddUserLevelClick() enters the runner again with the name dialog. The runner keeps references to
// body and ok, so it is valid only while this function runs.
void TestFrmAdvSecu::runAdvanced(const std::function<void(TfrmAdvSecu&)>& body, bool ok)
{
    m_window->runDialog = [&](QDialog& dialog) {
        if (auto* advanced = qobject_cast<TfrmAdvSecu*>(&dialog)) {
            body(*advanced);
            // A failed QCOMPARE in the body leaves just the body, so OK is still pressed
            // afterwards. A body that presses OK itself must pass ok as false, or the close checks
            // would run twice and repeat their messages.
            if (ok)
                advanced->accept();
            return advanced->result();
        }
        // A check list that a test did not prepare for is cancelled, so it changes nothing by
        // accident.
        if (auto* list = qobject_cast<TfrmCheckList*>(&dialog))
            return m_checkList ? m_checkList(*list) : int(QDialog::Rejected);
        if (auto* name = qobject_cast<TfrmUserLevel*>(&dialog)) {
            // The names are recorded before the answer is looked at, so they are available after a
            // cancelled name dialog as well.
            m_namesInUse = name->UserLevels;
            if (!m_nameAnswer)
                return int(QDialog::Rejected);
            name->edDesc()->setText(m_nameAnswer->first);
            // Boxes are cleared as well as ticked, so rights the dialog filled in beforehand do
            // not survive. With 13 the boxes for 1, 4 and 8 end up ticked and the others unticked.
            // A column without a box in this dialog is passed over.
            for (const auto& [caption, bit] : TfrmAdvSecu::permissionColumns())
                if (QCheckBox* box = name->permissionBox(bit))
                    box->setChecked(m_nameAnswer->second & bit);
            // The name dialog may refuse the name, so its own result is returned instead of
            // assuming Accepted.
            name->accept();
            return name->result();
        }
        return int(QDialog::Rejected);
    };
    // The runner has to be in place before this call, because the command opens the dialog through
    // it and returns when the dialog is done.
    m_window->security().btnUserLevelClick();
}

void TestFrmAdvSecu::treeAndPages()
{
    // The stored defaults are out of order on purpose: "default" stands second and in lower case,
    // and a built-in name takes up an entry of its own. The tree must still show Default ahead of
    // Sales, spelled with a capital, and Administrator just once.
    securitywindow::database(m_fen).setSecDefault(
        QStringLiteral("0,\"Sales\",13;1,\"default\",8;2,\"Administrator\",1;3,\"Clerk\",1"));
    runAdvanced(
        [](TfrmAdvSecu& dialog) {
            QCOMPARE(levelChildren(dialog),
                     (QStringList{"Anonymous", "Administrator", "Default", "Sales", "Clerk"}));
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Advanced Security - User ID"));
            QCOMPARE(dialog.PageControl()->currentWidget(), dialog.tsUserID());
            dialog.TreeView1()->setCurrentItem(levelNode(dialog, "Sales"));
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Advanced Security - User Levels (Sales)"));
            QCOMPARE(dialog.PageControl()->currentWidget(), dialog.tsUserLevels());
            QVERIFY(dialog.levelAction("EditUserLevel")->isEnabled());
            // The popup handler sets the state of the menu items, so it is called before they are
            // read, here and again after the levels are greyed.
            dialog.PopupMenu1Popup();
            for (const QAction* item : dialog.PopupMenu1()->actions())
                QVERIFY2(item->isEnabled(), qPrintable(item->text()));
            // Kinds in order: tables first, then the reports; a level's rights on each.
            QCOMPARE(cell(dialog, "Orders", "Add"), QStringLiteral("1"));
            QCOMPARE(cell(dialog, "Orders", "Delete"), QStringLiteral("0"));
            // The rights come from the table itself and not from the defaults: Sales has 13 by
            // default, which includes List (8), yet its right on Users is 0.
            QCOMPARE(cell(dialog, "Users", "List"), QStringLiteral("0"));
            dialog.TreeView1()->setCurrentItem(levelNode(dialog, "Anonymous"));
            QCOMPARE(cell(dialog, "Orders", "List"), QStringLiteral("8"));
            QVERIFY(!dialog.levelAction("EditUserLevel")->isEnabled());
            dialog.TreeView1()->setCurrentItem(levelNode(dialog, "Administrator"));
            // Administrator holds all rights, so even the highest bit checked in these tests, 512,
            // is set without being stored for that level.
            QCOMPARE(cell(dialog, "customers", "Push"), QStringLiteral("512"));
            dialog.SelectRootNode("User Login Options");
            QCOMPARE(dialog.PageControl()->currentWidget(), dialog.tsUserLogin());
            // Without a user level field the levels are greyed, their grid empty and Add off.
            dialog.combo("dxBarCbUserLevelField")->setCurrentIndex(0);
            // The handler is called directly with the node, so the page is rebuilt for Sales under
            // the new field choice. Anonymous stays enabled because it does not depend on a user
            // level field.
            dialog.TreeView1Change(levelNode(dialog, "Sales"));
            QVERIFY(levelNode(dialog, "Sales")->isDisabled());
            QVERIFY(!levelNode(dialog, "Anonymous")->isDisabled());
            QCOMPARE(dialog.TableGrid()->rowCount(), 0);
            QVERIFY(!dialog.levelAction("AddUserLevel")->isEnabled());
            // The tree's menu offers no command the toolbar refuses.
            dialog.PopupMenu1Popup();
            for (const QAction* item : dialog.PopupMenu1()->actions())
                QVERIFY2(!item->isEnabled(), qPrintable(item->text()));
        },
        false);
}

void TestFrmAdvSecu::addedLevelReachesEveryList()
{
    // The blanks around the name must be trimmed: the tree and the stored lists below hold
    // "Support".
    m_nameAnswer = std::pair{QStringLiteral(" Support "), 13};
    runAdvanced(
        [this](TfrmAdvSecu& dialog) {
            dialog.AddUserLevelClick();
            // The names in use include Default but neither Anonymous nor Administrator, which are
            // not part of the stored list.
            QCOMPARE(m_namesInUse, (QStringList{"Default", "Sales", "Clerk"}));
            // The new node may become current only after the event loop has run, so this waits for
            // it instead of comparing once.
            QTRY_COMPARE(dialog.TreeView1()->currentItem(), levelNode(dialog, "Support"));
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Advanced Security - User Levels (Support)"));
            QCOMPARE(cell(dialog, "customers", "Edit"), QStringLiteral("4"));
        },
        true);
    // Ids 0 to 2 are taken by Default, Sales and Clerk, so the new level gets 3.
    QVERIFY(securitywindow::database(m_fen).SecDefault().endsWith(QStringLiteral(";3,\"Support\",13")));
    // The rights chosen in the name dialog go to the user table and to the report SalesSummary as
    // well, although a click in the grid would ask about the first and refuse Add on the second.
    for (const char* table : {"Users", "Orders", "customers", "SalesSummary"})
        QVERIFY2(securitywindow::table(m_fen, QString::fromLatin1(table))
                     .TblSecurity()
                     .endsWith(QStringLiteral(";3,\"Support\",13")),
                 table);
}

void TestFrmAdvSecu::editRenameOnlyKeepsRights()
{
    // 13 is what Sales already has, so the name is the one thing that changes. Were the rights
    // written to the tables regardless, Users would go from 0 to 13 for this level.
    m_nameAnswer = std::pair{QStringLiteral("Sales team"), 13};
    runAdvanced(
        [this](TfrmAdvSecu& dialog) {
            dialog.TreeView1()->setCurrentItem(levelNode(dialog, "Sales"));
            dialog.EditUserLevelClick();
            // The level's own name is left out of the names in use, otherwise an edit that keeps
            // the name would be refused as a duplicate.
            QCOMPARE(m_namesInUse, (QStringList{"Default", "Clerk"}));
            QCOMPARE(dialog.FLevel(), QStringLiteral("Sales team"));
        },
        true);
    QCOMPARE(securitywindow::table(m_fen, "Orders").TblSecurity(),
             QStringLiteral("0,\"Default\",8;1,\"Sales team\",13;2,\"Clerk\",1"));
    QCOMPARE(securitywindow::table(m_fen, "Users").TblSecurity(),
             QStringLiteral("0,\"Default\",0;1,\"Sales team\",0;2,\"Clerk\",0"));
}

void TestFrmAdvSecu::editedPermissionReachesEveryTable()
{
    // The name stays and the rights change to 8 + 32 = 40. Unlike a plain rename, this replaces
    // the level's rights on the tables: Orders goes from 1 to 40 and Users from 0 to 40.
    m_nameAnswer = std::pair{QStringLiteral("Clerk"), PermList | PermView};
    runAdvanced(
        [](TfrmAdvSecu& dialog) {
            dialog.TreeView1()->setCurrentItem(levelNode(dialog, "Clerk"));
            dialog.EditUserLevelClick();
        },
        true);
    QCOMPARE(securitywindow::table(m_fen, "Orders").TblSecurity(),
             QStringLiteral("0,\"Default\",8;1,\"Sales\",13;2,\"Clerk\",40"));
    QCOMPARE(securitywindow::table(m_fen, "Users").TblSecurity(),
             QStringLiteral("0,\"Default\",0;1,\"Sales\",0;2,\"Clerk\",40"));
    QVERIFY(securitywindow::database(m_fen).SecDefault().endsWith(QStringLiteral("2,\"Clerk\",40")));
}

void TestFrmAdvSecu::deleteAndReorderAsk()
{
    ScriptedPrompter& prompter = m_window->prompter;
    runAdvanced(
        [&prompter](TfrmAdvSecu& dialog) {
            // "Default" keeps its place: it is not dragged and nothing is dropped before it.
            QVERIFY(!dialog.TreeView1DragDrop(levelNode(dialog, "Default"), levelNode(dialog, "Clerk")));
            QVERIFY(!dialog.TreeView1DragDrop(levelNode(dialog, "Clerk"), levelNode(dialog, "Default")));
            // The two refused moves must fail without a question, so no answer is scripted for
            // them.
            QCOMPARE(prompter.messages().size(), 0);
            // An answer is scripted just before the command that asks. No leaves the order as it
            // was, and Yes puts the dragged level in front of the target.
            prompter.answerButton(DlgButton::No);
            QVERIFY(!dialog.TreeView1DragDrop(levelNode(dialog, "Clerk"), levelNode(dialog, "Sales")));
            prompter.answerButton(DlgButton::Yes);
            QVERIFY(dialog.TreeView1DragDrop(levelNode(dialog, "Clerk"), levelNode(dialog, "Sales")));
            QCOMPARE(levelChildren(dialog),
                     (QStringList{"Anonymous", "Administrator", "Default", "Clerk", "Sales"}));
            // A level's id is its place in the list, so moving Clerk before Sales swaps ids 1 and
            // 2; the question has to warn about that.
            QVERIFY(prompter.messages().last().contains(QStringLiteral("ids")));

            dialog.TreeView1()->setCurrentItem(levelNode(dialog, "Sales"));
            prompter.answerButton(DlgButton::No);
            dialog.DeleteUserLevelClick();
            QVERIFY(levelNode(dialog, "Sales"));
            prompter.answerButton(DlgButton::Yes);
            dialog.DeleteUserLevelClick();
            QVERIFY(!levelNode(dialog, "Sales"));
        },
        true);
    // Clerk started as id 2 with rights 1 and ends as id 1 with the same rights, so the rights
    // follow the level and not the id.
    QCOMPARE(securitywindow::table(m_fen, "Orders").TblSecurity(),
             QStringLiteral("0,\"Default\",8;1,\"Clerk\",1"));
    QCOMPARE(securitywindow::database(m_fen).SecDefault(), QStringLiteral("0,\"Default\",8;1,\"Clerk\",1"));
    // The user level field's list of values is rebuilt on OK, so the deleted level is no longer
    // offered there.
    QCOMPARE(securitywindow::table(m_fen, "Users").Fields().Item(QStringLiteral("UserLevel")).FldTagValues(),
             levelValuesList({"Anonymous", "Administrator", "Default", "Clerk"}));
}

// An empty error marks a name that is accepted. Names are compared without regard to case, also
// against the built-in levels, and the message quotes the text as typed. A comma or quote would
// break the stored id,"name",rights form, while a blank inside the name is allowed.
void TestFrmAdvSecu::inPlaceRenameRefusals_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("administrator") << "administrator"
                                   << "User level \"administrator\" already exists.";
    QTest::newRow("anonymous") << "ANONYMOUS"
                               << "User level \"ANONYMOUS\" already exists.";
    QTest::newRow("default") << "default"
                             << "User level \"default\" already exists.";
    QTest::newRow("other level") << "clerk"
                                 << "User level \"clerk\" already exists.";
    QTest::newRow("comma") << "a,b"
                           << "Please use alphanumeric characters only.";
    QTest::newRow("quote") << "a\"b"
                           << "Please use alphanumeric characters only.";
    QTest::newRow("accepted") << "Sales staff"
                              << "";
}

void TestFrmAdvSecu::inPlaceRenameRefusals()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    runAdvanced(
        [&](TfrmAdvSecu& dialog) {
            QTreeWidgetItem* sales = levelNode(dialog, "Sales");
            dialog.TreeView1()->setCurrentItem(sales);
            sales->setText(0, text); // as the in-place editor commits
            // The dialog answers the item's change signal and puts the old name back when it
            // refuses the new one, so the same item is read again.
            QCOMPARE(sales->text(0), error.isEmpty() ? text : QStringLiteral("Sales"));
        },
        true);
    // Exactly one message is expected. Putting the old name back changes the item a second time,
    // and that change must not be reported too.
    QCOMPARE(m_window->prompter.messages(), error.isEmpty() ? QStringList() : QStringList{error});
    // Either way the level keeps id 1 and rights 13; just the name in the middle varies.
    QCOMPARE(
        securitywindow::table(m_fen, "Orders").TblSecurity(),
        QStringLiteral("0,\"Default\",8;1,\"%1\",13;2,\"Clerk\",1").arg(error.isEmpty() ? text : "Sales"));
}

void TestFrmAdvSecu::okWritesValuesListOrDynamicLinks_data()
{
    QTest::addColumn<bool>("dynamic");
    QTest::newRow("static") << false;
    QTest::newRow("dynamic") << true;
}

void TestFrmAdvSecu::okWritesValuesListOrDynamicLinks()
{
    QFETCH(bool, dynamic);
    runAdvanced(
        [dynamic](TfrmAdvSecu& dialog) {
            dialog.chkUseDynamicUserLevel()->setChecked(dynamic);
            dialog.chkUseDynamicUserLevelChange(true);
            // Both table commands follow the box; the fixture names all seven tables and fields.
            QCOMPARE(dialog.btnCreateTables()->isEnabled(), dynamic);
            QCOMPARE(dialog.btnMigrate()->isEnabled(), dynamic);
        },
        true);
    const auto field = securitywindow::table(m_fen, "Users").Fields().Item(QStringLiteral("UserLevel"));
    // The field becomes a selection list in both modes; what differs is whether its choices are
    // fixed values or come from a table.
    QCOMPARE(field.FldHtmlTag(), QStringLiteral("SELECT"));
    if (dynamic) {
        QCOMPARE(field.FldSelectType(), QStringLiteral("Table"));
        QCOMPARE(field.FldTagLnkTbl(), QStringLiteral("UserLevels"));
        QCOMPARE(field.FldTagLnkFld(), QStringLiteral("UserLevelID"));
        QCOMPARE(field.FldTagLnkDisplay(), QStringLiteral("UserLevelName"));
    } else {
        QCOMPARE(field.FldSelectType(), QStringLiteral("Values"));
        // The built-in levels have the fixed ids -2 and -1, and the project's own levels count up
        // from 0. The last line ends with a line break as well.
        QCOMPARE(field.FldTagValues(),
                 QStringLiteral("\"-2\",\"Anonymous\"\r\n\"-1\",\"Administrator\"\r\n\"0\",\"Default\"\r\n"
                                "\"1\",\"Sales\"\r\n\"2\",\"Clerk\"\r\n"));
    }
}

void TestFrmAdvSecu::userIdGridAndAllowViewAll()
{
    // The setting is written before the dialog opens. 72 = 8 + 64 is the value a ticked row stores
    // on OK, as the check on Users shows.
    m_window->form->writeSetting(QStringLiteral("Settings\\General"), QStringLiteral("DefaultUserIDAllow"),
                                 QStringLiteral("72"));
    runAdvanced(
        [](TfrmAdvSecu& dialog) {
            QTableWidget* grid = dialog.UserIDGrid();
            QStringList tables;
            for (int row = 0; row < grid->rowCount(); ++row)
                tables.append(grid->item(row, 0)->text());
            // No custom report; the user table's row follows the "User ID Field" choice.
            QVERIFY(!tables.contains(QStringLiteral("Letters")));
            // The names were collected row by row from 0, so an index in the list is also a grid
            // row.
            const int orders = int(tables.indexOf(QStringLiteral("Orders")));
            const int users = int(tables.indexOf(QStringLiteral("Users")));
            QCOMPARE(grid->item(orders, 2)->text(), QStringLiteral("True"));
            dialog.combo("dxBarCbUserIDField")->setCurrentText(QStringLiteral("(Disabled)"));
            QCOMPARE(grid->item(users, 1)->text(), QString());
            dialog.combo("dxBarCbUserIDField")->setCurrentText(QStringLiteral("UserID"));
            QCOMPARE(grid->item(users, 1)->text(), QStringLiteral("UserID"));
            // The focused row's drop-down follows the toolbar choice at once.
            grid->setCurrentCell(users, 0);
            auto* editor = qobject_cast<QComboBox*>(grid->cellWidget(users, 1));
            QVERIFY(editor);
            QCOMPARE(editor->currentText(), QStringLiteral("UserID"));
            dialog.combo("dxBarCbUserIDField")->setCurrentText(QStringLiteral("Email"));
            QCOMPARE(editor->currentText(), QStringLiteral("Email"));
            QCOMPARE(grid->item(users, 1)->text(), QStringLiteral("Email"));
            dialog.combo("dxBarCbUserIDField")->setCurrentText(QStringLiteral("UserID"));
            QCOMPARE(editor->currentText(), QStringLiteral("UserID"));
            // Column 2 decides the rights value: ticked stores the 72 from the setting, unticked
            // stores 0. The field in column 1 is stored in both cases, so Orders keeps "UserID".
            grid->item(users, 2)->setCheckState(Qt::Checked);
            grid->item(orders, 2)->setCheckState(Qt::Unchecked);
        },
        true);
    QCOMPARE(securitywindow::table(m_fen, "Users").TblUserIDAllow(), 72);
    QCOMPARE(securitywindow::table(m_fen, "Users").TblUserIDFld(), QStringLiteral("UserID"));
    QCOMPARE(securitywindow::table(m_fen, "Orders").TblUserIDAllow(), 0);
    QCOMPARE(securitywindow::table(m_fen, "Orders").TblUserIDFld(), QStringLiteral("UserID"));
}

void TestFrmAdvSecu::storedUserIdFieldIsKept()
{
    // The name matches no field of the user table. Opening the dialog and pressing OK must neither
    // blank it nor replace it with a field that exists.
    securitywindow::database(m_fen).setSecuUserIDFld(QStringLiteral("RemovedField"));
    runAdvanced([](TfrmAdvSecu& dialog) { QCOMPARE(dialog.UserIDField(), QStringLiteral("RemovedField")); },
                true);
    QCOMPARE(securitywindow::database(m_fen).SecuUserIDFld(), QStringLiteral("RemovedField"));
}

void TestFrmAdvSecu::gridReportRules()
{
    ScriptedPrompter& prompter = m_window->prompter;
    runAdvanced(
        [&prompter](TfrmAdvSecu& dialog) {
            // The root node is no level, so a click in the grid has nothing to change and gives
            // the first message; with Administrator selected it gives the second.
            dialog.SelectRootNode("User Levels");
            dialog.TableGridMouseUp(0, column("Add"), Qt::LeftButton);
            dialog.TreeView1()->setCurrentItem(levelNode(dialog, "Administrator"));
            dialog.TableGridMouseUp(0, column("Add"), Qt::LeftButton);
            QCOMPARE(prompter.messages(),
                     (QStringList{"Please select an user level first.",
                                  "Administrator level has all permissions and cannot be edited."}));
            // The messages seen so far are dropped, so the next comparison covers the report rule
            // alone.
            prompter.clear();
            dialog.TreeView1()->setCurrentItem(levelNode(dialog, "Sales"));
            dialog.TableGridMouseUp(gridRow(dialog, "SalesSummary"), column("Add"), Qt::LeftButton);
            QCOMPARE(prompter.messages(),
                     QStringList{"Use the 'List', 'Search' and 'Export' column only for Reports."});
            QCOMPARE(cell(dialog, "SalesSummary", "Add"), QStringLiteral("0"));
            dialog.TableGridMouseUp(gridRow(dialog, "SalesSummary"), column("List"), Qt::LeftButton);
            QCOMPARE(cell(dialog, "SalesSummary", "List"), QStringLiteral("8"));
            // The report rule does not reach OrderCalendar: Delete is granted there without a
            // message.
            dialog.TableGridMouseUp(gridRow(dialog, "OrderCalendar"), column("Delete"), Qt::LeftButton);
            QCOMPARE(cell(dialog, "OrderCalendar", "Delete"), QStringLiteral("2"));
            dialog.TableGridMouseUp(gridRow(dialog, "Orders"), column("Add"), Qt::LeftButton); // 13 loses Add
            // The change to Sales must survive the switch to another level, because nothing is
            // written to the engine until OK.
            dialog.TreeView1()->setCurrentItem(levelNode(dialog, "Anonymous"));
            dialog.TableGridMouseUp(gridRow(dialog, "Orders"), column("Search"), Qt::LeftButton);
        },
        true);
    QCOMPARE(securitywindow::table(m_fen, "SalesSummary").TblSecurity(),
             QStringLiteral("0,\"Default\",0;1,\"Sales\",8;2,\"Clerk\",0"));
    QCOMPARE(securitywindow::table(m_fen, "OrderCalendar").TblSecurity(),
             QStringLiteral("0,\"Default\",0;1,\"Sales\",2;2,\"Clerk\",0"));
    QCOMPARE(securitywindow::table(m_fen, "Orders").TblSecurity(),
             QStringLiteral("0,\"Default\",8;1,\"Sales\",12;2,\"Clerk\",1"));
    // Rights of Anonymous are kept in a property of their own, apart from the level list: List (8)
    // was set and Search (64) is added.
    QCOMPARE(securitywindow::table(m_fen, "Orders").TblAnonymous(), 8 | 64);
}

void TestFrmAdvSecu::userTableWarning()
{
    ScriptedPrompter& prompter = m_window->prompter;
    AppState& state = m_window->form->state();
    runAdvanced(
        [&](TfrmAdvSecu& dialog) {
            dialog.TreeView1()->setCurrentItem(levelNode(dialog, "Clerk"));
            const int users = gridRow(dialog, "Users");
            // No must leave the cell as it was. The question names both the table and the level.
            prompter.answerButton(DlgButton::No);
            dialog.TableGridMouseUp(users, column("Add"), Qt::LeftButton);
            QCOMPARE(cell(dialog, "Users", "Add"), QStringLiteral("0"));
            QCOMPARE(prompter.messages(),
                     QStringList{
                         "'Users' is user table which should be accessible to administrators only. Are you "
                         "really sure you want to grant permissions to 'Clerk' user level?"});
            // The second argument stands for the box that asks to show the question again.
            // Unticked, it clears flag 50, so the next click on the same row grants List without
            // asking and the count stays at two messages.
            prompter.answerButton(DlgButton::Yes, false);
            dialog.TableGridMouseUp(users, column("Add"), Qt::LeftButton);
            QCOMPARE(cell(dialog, "Users", "Add"), QStringLiteral("1"));
            QVERIFY(!state.showAgain(50));
            dialog.TableGridMouseUp(users, column("List"), Qt::LeftButton); // no longer asked
            QCOMPARE(prompter.messages().size(), 2);
        },
        true);
    // 9 is Add (1) plus List (8), the two grants that went through; the refused attempt left no
    // trace.
    QCOMPARE(securitywindow::table(m_fen, "Users").TblSecurity(),
             QStringLiteral("0,\"Default\",0;1,\"Sales\",0;2,\"Clerk\",9"));
}

void TestFrmAdvSecu::selectAllWarnsAndSetsReportRows()
{
    ScriptedPrompter& prompter = m_window->prompter;
    runAdvanced(
        [&](TfrmAdvSecu& dialog) {
            dialog.TreeView1()->setCurrentItem(levelNode(dialog, "Clerk"));
            // Row -1 is the header. A right click there remembers the column's permission bit,
            // which the select and unselect commands then apply to the whole column.
            dialog.TableGridMouseUp(-1, column("Delete"), Qt::RightButton);
            QCOMPARE(dialog.headerMenuBit(), int(PermDelete));
            prompter.answerButton(DlgButton::No);
            dialog.SelectAll1Click();
            QCOMPARE(cell(dialog, "Orders", "Delete"), QStringLiteral("0"));
            QCOMPARE(prompter.messages().size(), 1);
            prompter.answerButton(DlgButton::Yes);
            dialog.SelectAll1Click();
            // A whole column can be set on a report even though a single click on that cell would
            // be refused, and one Yes covers the user table as well.
            QCOMPARE(cell(dialog, "SalesSummary", "Delete"), QStringLiteral("2"));
            QCOMPARE(cell(dialog, "Users", "Delete"), QStringLiteral("2"));
            // The bit is set directly in place of another right click. Taking rights away asks
            // nothing, so no answer is scripted.
            dialog.setHeaderMenuBit(PermAdd);
            dialog.UnselectAll1Click();
            QCOMPARE(cell(dialog, "Orders", "Add"), QStringLiteral("0"));
        },
        true);
    // Clerk starts with 1, Delete makes it 1 + 2 = 3, and removing Add leaves 2. Default and Sales
    // are untouched because the commands work on the selected level.
    QCOMPARE(securitywindow::table(m_fen, "Orders").TblSecurity(),
             QStringLiteral("0,\"Default\",8;1,\"Sales\",13;2,\"Clerk\",2"));
}

void TestFrmAdvSecu::registrationEmailQuestionYesAddsField()
{
    // UserName is marked for registration but Email is not, which is the case the question is
    // about.
    securitywindow::table(m_fen, "Users").Fields().Item(QStringLiteral("UserName")).setFldRegister(true);
    m_fen.Project().setSecSenderEmail(QStringLiteral("site@example.com"));
    // The question comes up during OK, so its answer is scripted before the dialog opens.
    m_window->prompter.answerButton(DlgButton::Yes);
    bool closed = false;
    runAdvanced(
        [&](TfrmAdvSecu& dialog) {
            widgets::VerticalGrid* grid = dialog.vgUserLoginOptions();
            QCOMPARE(grid->valueText(grid->findRow("edFields")), QStringLiteral("UserName"));
            grid->setValue(grid->findRow("chkRegPage"), QStringLiteral("True"));
            grid->setValue(grid->findRow("chkRegPageEmail"), QStringLiteral("True"));
            // OK is pressed inside the body and the outcome is carried out in a local variable,
            // since runAdvanced returns nothing. Hence the false at the end of the call.
            closed = pressOk(dialog) == QDialog::Accepted;
        },
        false);
    QVERIFY(closed);
    QVERIFY(
        m_window->prompter.messages().first().startsWith(QStringLiteral("You have enabled email sending")));
    QVERIFY(securitywindow::table(m_fen, "Users").Fields().Item(QStringLiteral("Email")).FldRegister());
    QVERIFY(m_fen.Project().SecRegisterPage());
}

void TestFrmAdvSecu::dynamicErrorShowsItsPage()
{
    ScriptedPrompter& prompter = m_window->prompter;
    runAdvanced(
        [&](TfrmAdvSecu& dialog) {
            dialog.chkUseDynamicUserLevel()->setChecked(true);
            dialog.chkUseDynamicUserLevelChange(false);
            // OK is refused while this name is empty. The dialog opened on the User ID page, so
            // the checks below prove that it moved to the right page and also to the right inner
            // tab.
            dialog.combo("cbUserLevelIDFld")->setEditText(QString());
            QCOMPARE(pressOk(dialog), int(QDialog::Rejected));
            QCOMPARE(prompter.messages(), QStringList{"Please select User Level ID Field."});
            QCOMPARE(dialog.PageControl()->currentWidget(), dialog.tsUserLevels());
            QCOMPARE(dialog.pcUserLevels()->currentWidget(), dialog.tsDynamicUserLevels());
        },
        false);
}

void TestFrmAdvSecu::registrationFieldsChooser()
{
    QStringList offered;
    // The handler refers to the local list of offered fields, so it may run only during this test;
    // init clears it before the next one.
    m_checkList = [&](TfrmCheckList& list) {
        // A failing QCOMPARE returns without a value, which does not compile in a lambda that
        // returns int. The inner lambda returns nothing and so can hold the check.
        [&] {
            QCOMPARE(list.windowTitle(), QStringLiteral("Select Fields for Registration Page"));
            for (int i = 0; i < list.count(); ++i)
                offered.append(list.caption(i) + (list.isChecked(i) ? QStringLiteral("+") : QString()));
        }();
        list.setChecked(list.indexOf(QStringLiteral("Phone")), true);
        return int(QDialog::Accepted);
    };
    runAdvanced(
        [](TfrmAdvSecu& dialog) {
            widgets::VerticalGrid* grid = dialog.vgUserLoginOptions();
            // The e-mail field is chosen first, because the chooser ticks it beforehand on the
            // strength of this row.
            grid->setValue(grid->findRow("cbEmailField"), QStringLiteral("Email"));
            dialog.edFieldsEditPropertiesButtonClick();
            QCOMPARE(grid->valueText(grid->findRow("edFields")),
                     QStringLiteral("UserID,UserName,Password,Email,Phone"));
        },
        false);
    // Nothing was chosen, so the fields the database requires (the key), the login and password fields
    // and the e-mail field are proposed; the answer stays after Cancel.
    QCOMPARE(offered, (QStringList{"UserID+", "UserName+", "Password+", "Email+", "Activated", "Profile",
                                   "UserLevel", "ParentID", "Phone"}));
    const auto fields = securitywindow::table(m_fen, "Users").Fields();
    QVERIFY(fields.Item(QStringLiteral("Phone")).FldRegister());
    QVERIFY(!fields.Item(QStringLiteral("ParentID")).FldRegister());
}

void TestFrmAdvSecu::permissionSetupTablesWrittenAtOnce()
{
    // The inner lambda is there for QCOMPARE's plain return, as in registrationFieldsChooser.
    m_checkList = [](TfrmCheckList& list) {
        [&] { QCOMPARE(list.windowTitle(), QStringLiteral("Select Tables for Permission Setup Page")); }();
        list.setChecked(list.indexOf(QStringLiteral("Orders")), true);
        return int(QDialog::Accepted);
    };
    // The dialog is left without OK, so the flag found on Orders below can only have been written
    // by the command itself.
    runAdvanced([](TfrmAdvSecu& dialog) { dialog.cbTableNameFldButtonClick(); }, false);
    QVERIFY(securitywindow::table(m_fen, "Orders").TblUserLevelPriv());
    QVERIFY(!securitywindow::table(m_fen, "customers").TblUserLevelPriv());
}

void TestFrmAdvSecu::screenshot()
{
    runAdvanced(
        [](TfrmAdvSecu& dialog) {
            dialog.TreeView1()->setCurrentItem(levelNode(dialog, "Sales"));
            QCOMPARE(dialog.PageControl()->currentWidget(), dialog.tsUserLevels());
            // The picture is taken inside the body, while the dialog still exists and shows the
            // Sales grid.
            keepScreenshot(dialog, QStringLiteral("advanced-security-user-levels.png"), 100);
        },
        false);
}

// The macro creates the QApplication that widgets need. The moc include after it is required
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestFrmAdvSecu)
#include "tst_frmadvsecu.moc"
