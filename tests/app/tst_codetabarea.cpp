// The code tab on the engine of the build and the sample code base: the events
// tree, showing and storing scripts through the built-in editor and through a
// recording web page, the editor commands and the browser wait.

#include "app/codetabarea.h"
#include "app/databasearea.h"
#include "app/editsearchdialogs.h"
#include "app/enginefactory.h"
#include "app/mainform.h"

#include "codetabfixture.h"
#include "platform/registrystore.h"
#include "recordingeditorpage.h"
#include "registeredengine.h"
#include "scriptedprompter.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace tavrin;
using qelvo20::client::ScriptAddress;

namespace {

// Appended to TMainForm::settingsPath() to form the registry path under the current user where
// webWaitGivesUp() writes its time limit.
const QString general = QStringLiteral("Settings\\General");

// Walks the tree one level per entry of the path, comparing the text of column 0 exactly and
// taking the first match among siblings. Returns null when a level has no match, and also for an
// empty path, so callers check the result before they use it.
QTreeWidgetItem* node(QTreeWidget* tree, const QStringList& path)
{
    QTreeWidgetItem* found = nullptr;
    for (const QString& text : path) {
        const int count = found ? found->childCount() : tree->topLevelItemCount();
        QTreeWidgetItem* next = nullptr;
        for (int index = 0; index < count && !next; ++index) {
            QTreeWidgetItem* child = found ? found->child(index) : tree->topLevelItem(index);
            if (child->text(0) == text)
                next = child;
        }
        if (!next)
            return nullptr;
        found = next;
    }
    return found;
}

// Paths from the top level down to a leaf, as node() expects them. The last entry is also the
// ScriptName of the leaf, while the outer levels are worded differently in a ScriptAddress:
// "Server Events" becomes "Server", "Client Scripts" becomes "client" and "Table-Specific" becomes
// "Table".
const QStringList pageLoading{"Server Events", "Global", "All Pages", "Page_Loading"};
const QStringList rowInserting{"Server Events", "Table-Specific", "Common", "Row_Inserting"};
const QStringList startup{"Client Scripts", "Global", "All Pages", "Startup"};
const QStringList header{"Custom Templates", "Table-Specific", "List Page", "Header"};

} // namespace

// The engine, the sample project and the working folder are prepared once in initTestCase(), while
// settings, prompter and dialog handler are reset in init() before every test function and every
// data row. Each test then opens its own window through makeForm(), so project edits are made in
// that window's state.
class TestCodeTabArea : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void treeAndDefaultCode_data();
    void treeAndDefaultCode();
    void categoryLocksTheEditor();
    void builtInSaveBack_data();
    void builtInSaveBack();
    void savingRefusesSelection();
    void tableSpecificScriptsPerTable();
    void changedPlacesDrawnBold();
    void clearYesAndNo();
    void wordWrapKeptAcrossRestart();
    void findNextBeforeAnySearchDoesNothing();
    void findAndReplaceDialogs_data();
    void findAndReplaceDialogs();
    void searchKeysReachTheBoundView();
    void repeatForAllFieldsOnTheSelection();
    void webPageStatementsAndMessages();
    void webChangeAfterTableSwitchKeepsShownTable();
    void webWaitGivesUp_data();
    void webWaitGivesUp();

private:
    // Opens a window on the sample project. With web set, the tab is switched to the web editor
    // and its recording page is created before the call returns; otherwise the built-in editor
    // stays in use and m_page is null.
    std::unique_ptr<TMainForm> makeForm(bool web = false);
    // Builds the address under which the project stores a script. The name comes before the id
    // here, and the table stays empty for global scripts; the last part of the address is left
    // empty throughout.
    ScriptAddress key(const QString& type, const QString& codeType, const QString& name, const QString& id,
                      const QString& table = {}) const
    {
        return {type, codeType, name, id, table, QString()};
    }
    void select(TMainForm& form, const QStringList& path);

    QString m_scratch;
    QString m_project;
    QString m_workingFolder;
    // Handed to each window by pointer, so it has to outlive the windows; they are locals of the
    // test functions and are gone before the test object.
    ScriptedPrompter m_prompter;
    // Answers the modal dialogs of the window; none: cancelled.
    std::function<int(QDialog&)> m_dialog;
    // Created only after the engine has been registered and shared by the windows of all tests.
    std::unique_ptr<ComEngineFactory> m_factory;
    // Observes the page most recently made by the page factory. The unique_ptr returned from the
    // factory owns it, so this pointer is good only while the window that took the page still
    // holds it.
    RecordingEditorPage* m_page = nullptr;
};

// Runs once before the tests. A failed check here ends the function and Qt Test then skips all
// test functions, so they can rely on the registered engine, the sample project and the working
// folder being there.
void TestCodeTabArea::initTestCase()
{
    m_scratch = qEnvironmentVariable("TAVRIN_TEST_SCRATCH");
    // An unset variable would make the paths below relative to the current directory.
    QVERIFY(!m_scratch.isEmpty());
    const registeredengine::ToolRun registration = registeredengine::registerEngine();
    QVERIFY2(registration.exitCode == 0, qPrintable(registration.errors));
    m_project = QDir(m_scratch).filePath(QStringLiteral("sample/demo.lum"));
    const registeredengine::ToolRun sample = registeredengine::writeDemo(m_project);
    QVERIFY2(sample.exitCode == 0, qPrintable(sample.errors));
    // The trailing slash matters: webPageStatementsAndMessages() appends "node_modules" directly
    // to this string to get the path it expects.
    m_workingFolder = QDir(m_scratch).filePath(QStringLiteral("work/"));
    QVERIFY(codetabfixture::copySampleWorkingFolder(m_workingFolder));
    m_factory = std::make_unique<ComEngineFactory>();
}

// Qt Test calls this before each data row as well as before each plain test function, so a setting
// written by one row does not carry over into the next.
void TestCodeTabArea::init()
{
    m_prompter.clear();
    // Handlers installed by a test capture its locals by reference. Dropping the handler here
    // keeps a later dialog from calling into a stack frame that has ended.
    m_dialog = nullptr;
    codetabfixture::resetSettings(m_workingFolder);
}

std::unique_ptr<TMainForm> TestCodeTabArea::makeForm(bool web)
{
    MainFormServices services;
    services.prompter = &m_prompter;
    services.engineFactory = m_factory.get();
    // Takes the place of running a dialog modally, so no test blocks on user input. m_dialog is
    // looked up at the time of the call, which lets a test install or replace its handler after
    // the window is open.
    services.runDialog = [this](QDialog& dialog) {
        return m_dialog ? m_dialog(dialog) : int(QDialog::Rejected);
    };
    m_page = nullptr;
    auto form = codetabfixture::openWindow(services, m_project, m_scratch);
    // Has to be set before the tab is shown with the web editor, since the page asked for then
    // must be the recording one.
    form->codeTab().setEditorPageFactory([this] {
        auto page = std::make_unique<RecordingEditorPage>();
        m_page = page.get();
        return page;
    });
    if (web) {
        form->codeTab().showWebEditor();
        form->codeTab().TabEventsShow();
    }
    // Messages from opening the window are dropped, so a test that compares the whole message list
    // sees only its own.
    m_prompter.clear();
    return form;
}

// Makes the leaf or category at the path current, which is what loads its script into the editor.
// A failed check returns only from this helper: the test is marked as failed, but its caller goes
// on with the old selection.
void TestCodeTabArea::select(TMainForm& form, const QStringList& path)
{
    QTreeWidgetItem* item = node(form.codeTab().tvEvents(), path);
    QVERIFY2(item, qPrintable(path.join(u'/')));
    // Selecting the item that is already current emits no change signal, so nothing is reloaded in
    // that case.
    form.codeTab().tvEvents()->setCurrentItem(item);
}

void TestCodeTabArea::treeAndDefaultCode_data()
{
    // "shown" is compared with the editor text character by character. In the first row the white
    // space around the default code is gone, while the four spaces before the inner lines remain.
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("language");
    QTest::newRow("first of duplicates, trimmed")
        << pageLoading << QStringLiteral("// Page loading event\n    public void Page_Loading() {\n    }")
        << QStringLiteral("C#");
    QTest::newRow("language must match")
        << rowInserting
        << QStringLiteral(
               "public bool Row_Inserting(Dictionary<string, object> rsold) {\n    return true; // <keep> & "
               "\"quotes\"\n}")
        << QStringLiteral("C#");
    QTest::newRow("lower-case element is no default")
        << QStringList{"Server Events", "Global", "All Pages", "Page_Rendering"} << QString()
        << QStringLiteral("C#");
    QTest::newRow("client") << startup << QStringLiteral("// Startup script") << QStringLiteral("JavaScript");
    QTest::newRow("template has none") << header << QString() << QStringLiteral("Template");
}

void TestCodeTabArea::treeAndDefaultCode()
{
    QFETCH(QStringList, path);
    QFETCH(QString, shown);
    QFETCH(QString, language);
    auto form = makeForm();
    select(*form, path);
    CodeTabArea& tab = form->codeTab();
    QCOMPARE(tab.smEvent()->text(), shown);
    // Filling in default code must not count as an edit by the user, or merely looking at a leaf
    // could lead to a save.
    QVERIFY(!tab.smEvent()->isModified());
    QVERIFY(!tab.smEvent()->isReadOnly());
    QCOMPARE(tab.GetEventLang(), language);
    QVERIFY(tab.editorCommand(QStringLiteral("dxBarBtnClear"))->isEnabled());
    // The leaf's script carries the four keys of its levels.
    const TCustomScript* script = tab.scriptOf(tab.tvEvents()->currentItem());
    QCOMPARE(script->ScriptName, path.last());
}

// A category has no script of its own, so the editor is emptied and made read-only and the editing
// commands are switched off.
void TestCodeTabArea::categoryLocksTheEditor()
{
    auto form = makeForm();
    CodeTabArea& tab = form->codeTab();
    // Starts from a leaf, so that there is text to clear and an unlocked editor to lock.
    select(*form, pageLoading);
    select(*form, {"Server Events", "Global"});
    QVERIFY(tab.smEvent()->text().isEmpty());
    QVERIFY(tab.smEvent()->isReadOnly());
    QVERIFY(!tab.editorCommand(QStringLiteral("dxBarBtnUndo"))->isEnabled());
    QVERIFY(!tab.editorCommand(QStringLiteral("dxBarBtnCodeRepository"))->isEnabled());
    QCOMPARE(tab.GetEventType(), QString());
    // The event type is empty for a category, yet the language is still reported.
    QCOMPARE(tab.GetEventLang(), QStringLiteral("C#"));
}

// "byFocus" picks the trigger of the save, leaving the editor or letting the timer run out.
// "stored" tells whether the project still has the script afterwards.
void TestCodeTabArea::builtInSaveBack_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("byFocus");
    QTest::addColumn<bool>("stored");
    // Written without the four-space indentation that the editor shows for this default. The row
    // that uses it also adds leading blanks and trailing line ends, so it passes only if white
    // space is ignored inside the text as well as around it.
    const QString def = QStringLiteral("// Page loading event\npublic void Page_Loading() {\n}");
    QTest::newRow("changed, timer") << QStringLiteral("public void Page_Loading() { Log(); }") << false
                                    << true;
    QTest::newRow("changed, focus out") << QStringLiteral("x();") << true << true;
    QTest::newRow("default with other spacing")
        << QStringLiteral("  ") + def + QStringLiteral("\r\n\r\n") << false << false;
    QTest::newRow("white space only") << QStringLiteral(" \n\t ") << true << false;
}

// Follows an edit from the built-in editor to the project. Text that amounts to the default or to
// nothing does not overwrite the old script but removes it.
void TestCodeTabArea::builtInSaveBack()
{
    QFETCH(QString, text);
    QFETCH(bool, byFocus);
    QFETCH(bool, stored);
    auto form = makeForm();
    CodeTabArea& tab = form->codeTab();
    const ScriptAddress place = key("Server", "Global", "Page_Loading", "global");
    // A script stored before: an edit that keeps nothing of worth removes it.
    QVERIFY(form->state().project.AddScript(place));
    form->state().project.ScriptItem(place).setScriptCode(QStringLiteral("old();"));
    select(*form, pageLoading);
    QCOMPARE(tab.smEvent()->text(), QStringLiteral("old();"));
    tab.smEvent()->selectAll();
    // Replaces the selection as typing over it would, which starts the timer checked next.
    tab.smEvent()->replaceSelectedText(text);
    QTimer* timer3 = form->timer(QStringLiteral("Timer3"));
    QVERIFY(timer3->isActive());
    // Each edit is held back for a quarter of a second before it is stored.
    QCOMPARE(timer3->interval(), 250);
    if (byFocus) {
        // The event is sent straight to the editor, so the window needs neither to be visible nor
        // to have the focus. sendEvent() returns after the handler has run, which is why the
        // results can be checked at once.
        QEvent focusOut(QEvent::FocusOut);
        QCoreApplication::sendEvent(tab.smEvent(), &focusOut);
        QVERIFY(!timer3->isActive());
        QVERIFY(!tab.smEvent()->isModified());
    } else {
        // Runs the event loop until the timer has fired; checking directly would find it still
        // active.
        QTRY_VERIFY(!timer3->isActive());
    }
    QCOMPARE(form->state().project.ScriptExist(place), stored);
    if (stored)
        QCOMPARE(form->state().project.ScriptItem(place).ScriptCode(), text);
    // A flag left set would make both trees refuse further selections, as savingRefusesSelection()
    // shows.
    QVERIFY(!form->state().FSavingEvent);
}

// While FSavingEvent is set, a change of the current node is taken back in both trees, so a script
// being stored cannot lose its place halfway. The flag is set by hand here to stand for a save in
// progress.
void TestCodeTabArea::savingRefusesSelection()
{
    auto form = makeForm();
    select(*form, pageLoading);
    QTreeWidgetItem* before = form->codeTab().tvEvents()->currentItem();
    form->state().FSavingEvent = true;
    form->codeTab().tvEvents()->setCurrentItem(node(form->codeTab().tvEvents(), startup));
    QCOMPARE(form->codeTab().tvEvents()->currentItem(), before);
    // The Database pane keeps its node as well.
    QTreeWidget* objects = form->databaseArea().TreeView1();
    QTreeWidgetItem* current = objects->currentItem();
    QTreeWidgetItem* other = objects->topLevelItem(0);
    // Picks a node that is sure to differ from the current one: the first top-level node, or its
    // first child if that top-level node is current already. Otherwise the check below would pass
    // without any move having been tried.
    objects->setCurrentItem(other == current ? other->child(0) : other);
    QCOMPARE(objects->currentItem(), current);
    form->state().FSavingEvent = false;
    // The same move as before now goes through, so it was the flag that held it back.
    form->codeTab().tvEvents()->setCurrentItem(node(form->codeTab().tvEvents(), startup));
    QCOMPARE(form->codeTab().scriptOf(form->codeTab().tvEvents()->currentItem())->ScriptName,
             QStringLiteral("Startup"));
}

// The same leaf stands for a different script in each table, because the table name is part of the
// address. Saving for Customers must leave the code of Orders as it was.
void TestCodeTabArea::tableSpecificScriptsPerTable()
{
    auto form = makeForm();
    CodeTabArea& tab = form->codeTab();
    const auto edit = [&](const QString& table, const QString& code) {
        form->currentSelection()->selectTable(table);
        select(*form, rowInserting);
        // Leaves the leaf and comes back to it. For the second table the leaf may already be
        // current, and selecting it again would emit no signal and load nothing.
        tab.tvEvents()->setCurrentItem(tab.tvEvents()->topLevelItem(0));
        select(*form, rowInserting);
        tab.smEvent()->setText(code);
        // Stores the text at once instead of waiting for the timer, so the next table can be
        // selected straight away.
        tab.SaveFallbackEditorCode(CodeTabArea::SaveCaller::Editor);
    };
    edit(QStringLiteral("Orders"), QStringLiteral("orders();"));
    edit(QStringLiteral("Customers"), QStringLiteral("customers();"));
    const qelvo20::client::EngineProject& project = form->state().project;
    QCOMPARE(project.ScriptItem(key("Server", "Table", "Row_Inserting", "table", "Orders")).ScriptCode(),
             QStringLiteral("orders();"));
    QCOMPARE(project.ScriptItem(key("Server", "Table", "Row_Inserting", "table", "Customers")).ScriptCode(),
             QStringLiteral("customers();"));
    // Each table shows its own code.
    form->currentSelection()->selectTable(QStringLiteral("Orders"));
    // Moves off the leaf first, so that selecting it again loads the code for the table just
    // chosen.
    tab.tvEvents()->setCurrentItem(tab.tvEvents()->topLevelItem(0));
    select(*form, rowInserting);
    QCOMPARE(tab.smEvent()->text(), QStringLiteral("orders();"));
}

// tvEventsCustomDrawItem() answers whether a node is to be drawn bold: only for a leaf whose
// stored script differs from its default in more than white space.
void TestCodeTabArea::changedPlacesDrawnBold()
{
    auto form = makeForm();
    CodeTabArea& tab = form->codeTab();
    QVERIFY(form->state().fen.DBCnt() > 0);
    // Adding and changing scripts works through this const reference, so constness here does not
    // mean that the project stays unchanged.
    const qelvo20::client::EngineProject& project = form->state().project;
    const ScriptAddress place = key("Server", "Global", "Page_Loading", "global");
    QTreeWidgetItem* leaf = node(tab.tvEvents(), pageLoading);
    QVERIFY(!tab.tvEventsCustomDrawItem(leaf));
    QVERIFY(project.AddScript(place));
    // The default with other line breaks and blanks: "{ }" stands here where the default has a
    // line break between the braces. It is stored in the project but still counts as unchanged.
    project.ScriptItem(place).setScriptCode(
        QStringLiteral("// Page loading event\r\n public void Page_Loading() { }"));
    QVERIFY(!tab.tvEventsCustomDrawItem(leaf));
    project.ScriptItem(place).setScriptCode(QStringLiteral("changed();"));
    QVERIFY(tab.tvEventsCustomDrawItem(leaf));
    // A category stays plain even though a leaf below it has changed.
    QVERIFY(!tab.tvEventsCustomDrawItem(node(tab.tvEvents(), {"Server Events", "Global"})));
}

// Runs the Clear command in the built-in and in the web editor. Refusing keeps the script;
// agreeing removes it from the project and puts the default code back into the editor.
void TestCodeTabArea::clearYesAndNo()
{
    for (const bool web : {false, true}) {
        auto form = makeForm(web);
        CodeTabArea& tab = form->codeTab();
        const ScriptAddress place = key("client", "Global", "Startup", "global");
        const qelvo20::client::EngineProject& project = form->state().project;
        QVERIFY(project.AddScript(place));
        project.ScriptItem(place).setScriptCode(QStringLiteral("mine();"));
        select(*form, startup);
        // Selecting the leaf has already sent statements to the page. They are dropped so that
        // exactly one can be expected after clearing; without the web editor there is no page.
        if (m_page)
            m_page->statements.clear();

        // The answer is queued before the command is triggered, because the question is asked and
        // answered inside trigger().
        m_prompter.answerButton(DlgButton::No);
        tab.editorCommand(QStringLiteral("dxBarBtnClear"))->trigger();
        QVERIFY(project.ScriptExist(place));
        if (!web)
            QCOMPARE(tab.smEvent()->text(), QStringLiteral("mine();"));

        m_prompter.answerButton(DlgButton::Yes);
        tab.editorCommand(QStringLiteral("dxBarBtnClear"))->trigger();
        QCOMPARE(m_prompter.messages().last(),
                 QStringLiteral("Are you sure you want to clear? This action cannot be undone."));
        // The entry itself is gone, rather than being kept with empty code.
        QVERIFY(!project.ScriptExist(place));
        QVERIFY(!form->state().FSavingEvent);
        if (web) {
            QCOMPARE(m_page->statements.size(), 1);
            QVERIFY2(m_page->statements.first().startsWith(
                         QStringLiteral("editor.setModel(\"// Startup script\", \"javascript\", ")),
                     qPrintable(m_page->statements.first()));
        } else {
            QCOMPARE(tab.smEvent()->text(), QStringLiteral("// Startup script"));
            // The undo history is emptied too, so the cleared script cannot be brought back with
            // Undo, in line with the wording of the question.
            QVERIFY(!tab.smEvent()->isUndoAvailable());
        }
    }
}

void TestCodeTabArea::wordWrapKeptAcrossRestart()
{
    {
        // This window is destroyed at the end of the block, before the next one opens, so the
        // choice can reach the second window only through what was stored. The first uses the web
        // editor and the second the built-in one, which shows that both share the setting.
        auto form = makeForm(true);
        select(*form, startup);
        QAction* wrap = form->codeTab().editorCommand(QStringLiteral("dxBarBtnWordWrap"));
        QVERIFY(!wrap->isChecked());
        m_page->statements.clear();
        wrap->trigger();
        QCOMPARE(m_page->statements, QStringList{QStringLiteral("editor.wordWrap = \"on\";")});
    }
    auto form = makeForm();
    // makeForm() shows the tab only for the web editor, so it is done here by hand.
    form->codeTab().TabEventsShow();
    QVERIFY(form->codeTab().editorCommand(QStringLiteral("dxBarBtnWordWrap"))->isChecked());
    QCOMPARE(form->codeTab().smEvent()->wrapMode(), QsciScintilla::WrapWord);
}

void TestCodeTabArea::findNextBeforeAnySearchDoesNothing()
{
    auto form = makeForm();
    CodeTabArea& tab = form->codeTab();
    select(*form, startup);
    tab.smEvent()->setText(QStringLiteral("abc abc"));
    // The cursor is put inside a word, and the text holds that word twice. Had the command fallen
    // back on the word at the cursor, there would be a match to select.
    tab.smEvent()->setCursorPosition(0, 1);
    tab.editorCommand(QStringLiteral("dxBarBtnFindNext"))->trigger();
    QVERIFY(!tab.smEvent()->hasSelectedText());
    QCOMPARE(tab.smEvent()->text(), QStringLiteral("abc abc"));
}

void TestCodeTabArea::findAndReplaceDialogs_data()
{
    // Each step is "button:find text:replacement:options" on the dialog, or "F3";
    // options: c match case, w whole word, r expression, u upwards. The match
    // selected at the end starts at column "at" (-1: no selection, -2: any).
    QTest::addColumn<QString>("text");
    // A dialog step has three colons and so always splits into four parts, empty ones included.
    // Because of this, neither a search text nor a replacement may contain a colon.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("at");
    // The dialog selects the match at column 0 and F3 goes on from there. Case is ignored, so
    // "Abc" at column 4 is next.
    QTest::newRow("find, then F3 finds the next")
        << "abc Abc abc" << QStringList{"find:abc::", "F3"} << "abc Abc abc" << 4;
    // With matching case "Abc" at column 4 is passed over, and F3 lands on column 8.
    QTest::newRow("match case skips other letters")
        << "abc Abc abc" << QStringList{"find:abc::c", "F3"} << "abc Abc abc" << 8;
    // The matches are at columns 0 and 5, so the second F3 runs past the end and returns to 0.
    QTest::newRow("F3 wraps around the end")
        << "ab x ab" << QStringList{"find:ab::", "F3", "F3"} << "ab x ab" << 0;
    // "concat" contains "cat" at column 7, but not as a whole word, so F3 goes from 0 to 11.
    QTest::newRow("whole words only")
        << "cat concat cat" << QStringList{"find:cat::w", "F3"} << "cat concat cat" << 11;
    // From the start of the text an upward search has nothing before it and wraps to the last
    // match, at column 6.
    QTest::newRow("upwards, an expression") << "a1 a2 a3" << QStringList{"find:a\\d::ru"} << "a1 a2 a3" << 6;
    // The dialog turns the text into "x abc abc", then F3 repeats the replacement and gives "x x
    // abc". The next match, now at column 4, is left selected.
    QTest::newRow("replace, then F3 replaces the next")
        << "abc abc abc" << QStringList{"replace:abc:x:", "F3"} << "x x abc" << 4;
    // The replacement is $1 followed by two backslashes and has to arrive unchanged: neither the
    // group reference nor the backslashes are interpreted when the search is no expression.
    QTest::newRow("replace all takes the replacement literally")
        << "a.b a.b" << QStringList{"all:a.b:$1\\\\:"} << "$1\\\\ $1\\\\" << -2;
    // The expression takes a whole run of digits as one match, so "22" becomes a single N.
    QTest::newRow("replace all with an expression")
        << "id1 id22" << QStringList{"all:[0-9]+:N:r"} << "idN idN" << -2;
    // The expression matches an empty position. The replacing has to move on after such a match,
    // or it would find the same place again and never end.
    QTest::newRow("an expression matching only positions ends")
        << "ab" << QStringList{"all:^:>:r"} << ">ab" << -2;
    QTest::newRow("not found leaves the text")
        << "abc" << QStringList{"replace:zz:y:", "all:zz:y:", "F3"} << "abc" << -1;
}

// Plays the steps against the real dialogs. Dialog steps go through the handler, which fills in
// the fields and presses a button; F3 steps trigger the find-next command, which carries on with
// the last search or replacement.
void TestCodeTabArea::findAndReplaceDialogs()
{
    QFETCH(QString, text);
    QFETCH(QStringList, steps);
    QFETCH(QString, after);
    QFETCH(int, at);
    auto form = makeForm();
    CodeTabArea& tab = form->codeTab();
    select(*form, startup);
    tab.smEvent()->setText(text);
    tab.smEvent()->setCursorPosition(0, 0);
    QString status;
    for (const QString& step : steps) {
        if (step == QLatin1String("F3")) {
            tab.editorCommand(QStringLiteral("dxBarBtnFindNext"))->trigger();
            continue;
        }
        const QStringList parts = step.split(QLatin1Char(':'));
        // Captures the locals of this loop pass by reference, which works because the dialog opens
        // and closes inside the trigger() call below.
        m_dialog = [&](QDialog& shown) {
            auto* find = qobject_cast<TEditFindDialog*>(&shown);
            auto* replace = qobject_cast<TEditReplaceDialog*>(&shown);
            // The replace dialog can also be cast to the find dialog, so a find step must see no
            // replace dialog and the other steps must see one. On a mismatch the dialog is
            // cancelled untouched, and the comparisons at the end show it.
            if (!find || (parts[0] == QLatin1String("find")) != !replace)
                return int(QDialog::Rejected);
            find->edFind()->setText(parts[1]);
            find->chkMatchCase()->setChecked(parts[3].contains(QLatin1Char('c')));
            find->chkWholeWord()->setChecked(parts[3].contains(QLatin1Char('w')));
            find->chkRegExp()->setChecked(parts[3].contains(QLatin1Char('r')));
            (parts[3].contains(QLatin1Char('u')) ? find->rbUp() : find->rbDown())->setChecked(true);
            if (replace)
                replace->edReplace()->setText(parts[2]);
            if (parts[0] == QLatin1String("find"))
                find->btnFindNext()->click();
            else if (parts[0] == QLatin1String("replace"))
                replace->btnReplace()->click();
            else
                replace->btnReplaceAll()->click();
            // Only dialog steps update this, so after a closing F3 it still holds the status of
            // the last dialog.
            status = find->lblStatus()->text();
            return int(QDialog::Rejected);
        };
        tab.editorCommand(parts[0] == QLatin1String("find") ? QStringLiteral("dxBarBtnFind")
                                                            : QStringLiteral("dxBarBtnReplace"))
            ->trigger();
    }
    QCOMPARE(tab.smEvent()->text(), after);
    // getSelection() sets all four values to -1 when nothing is selected, which is what an
    // expected column of -1 relies on.
    int line = -1, index = -1, lineTo = -1, indexTo = -1;
    tab.smEvent()->getSelection(&line, &index, &lineTo, &indexTo);
    if (at != -2)
        QCOMPARE(index, at);
    if (at == -1)
        QVERIFY2(status.startsWith(QStringLiteral("Cannot find")), qPrintable(status));
    // Replacing everything must be a single undo step: one undo brings back the whole text,
    // however many matches were replaced. Rows in which nothing changed have nothing to undo.
    if (steps.constFirst().startsWith(QLatin1String("all")) && text != after) {
        tab.smEvent()->undo();
        QCOMPARE(tab.smEvent()->text(), text);
    }
}

// Sends real key presses to the editor, then binds the search dialogs to a second view. This needs
// a shown and active window, unlike the other tests, which trigger the commands directly.
void TestCodeTabArea::searchKeysReachTheBoundView()
{
    auto form = makeForm();
    CodeTabArea& tab = form->codeTab();
    select(*form, startup);
    // Both tab controls have to show the editor's page, as a widget on a hidden page cannot take
    // the keyboard focus.
    form->pcMain()->setCurrentWidget(form->tsGrids());
    form->PageControl1()->setCurrentWidget(tab.TabEvents());
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->activateWindow();
    // hasFocus() is true only inside the active window, so the test waits for activation before it
    // sets the focus.
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    tab.smEvent()->setText(QStringLiteral("one two one"));
    tab.smEvent()->setCursorPosition(0, 0);
    tab.smEvent()->setFocus();
    QVERIFY(tab.smEvent()->hasFocus());
    // Ctrl+F opens the find dialog on the code tab's view; F3 goes on with it.
    QPointer<QDialog> opened;
    m_dialog = [&](QDialog& shown) {
        opened = &shown;
        auto* find = qobject_cast<TEditFindDialog*>(&shown);
        find->edFind()->setText(QStringLiteral("one"));
        find->btnFindNext()->click();
        return int(QDialog::Rejected);
    };
    QTest::keyClick(tab.smEvent(), Qt::Key_F, Qt::ControlModifier);
    // The pointer would have gone null if the dialog had been deleted on closing. It is still
    // there and is the one held by searchDialogs(), so the dialog outlives its use.
    QVERIFY(opened);
    QCOMPARE(opened.data(), static_cast<QDialog*>(form->searchDialogs().EditFindDialog()));
    int line = -1, index = -1, lineTo = -1, indexTo = -1;
    tab.smEvent()->getSelection(&line, &index, &lineTo, &indexTo);
    QCOMPARE(index, 0);
    QTest::keyClick(tab.smEvent(), Qt::Key_F3);
    tab.smEvent()->getSelection(&line, &index, &lineTo, &indexTo);
    // In "one two one" the second match starts at column 8.
    QCOMPARE(index, 8);
    // Ctrl+R opens the replace dialog.
    m_dialog = [&](QDialog& shown) {
        opened = &shown;
        return int(QDialog::Rejected);
    };
    QTest::keyClick(tab.smEvent(), Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(opened.data(), static_cast<QDialog*>(form->searchDialogs().EditReplaceDialog()));

    // Another view bound: the dialogs search there, each view with its own memory.
    QsciScintilla other;
    // The text contains "one", the word searched for in the first view. If that search leaked into
    // this view, the calls below would select it at column 3.
    other.setText(QStringLiteral("xx one"));
    form->searchDialogs().bind(&other);
    QCOMPARE(form->searchDialogs().boundView(), &other);
    form->searchDialogs().findNext(); // nothing searched in this view yet
    QVERIFY(!other.hasSelectedText());
    m_dialog = [&](QDialog& shown) {
        // Presses the button without filling in a text, so what the dialog brought along for this
        // view is what gets searched.
        qobject_cast<TEditFindDialog*>(&shown)->btnFindNext()->click();
        return int(QDialog::Rejected);
    };
    form->searchDialogs().find(); // the selection or the view's own last text: none
    QVERIFY(!other.hasSelectedText());
    // Binding null returns the dialogs to the editor of the code tab. It is done while the other
    // view still exists, since that view is a local and is destroyed before the window.
    form->searchDialogs().bind(nullptr);
    QCOMPARE(form->searchDialogs().boundView(), tab.smEvent());
}

// The Repeat command writes the selected text once per listed field, with the word "field"
// replaced by the parameter name of that field. For parameters a and b the result is "<{{{v
// a}}}><{{{v b}}}>", with nothing in between.
void TestCodeTabArea::repeatForAllFieldsOnTheSelection()
{
    auto form = makeForm();
    CodeTabArea& tab = form->codeTab();
    form->currentSelection()->selectTable(QStringLiteral("Orders"));
    select(*form, {"Server Events", "Table-Specific", "summary", "Page_Load"});
    QStringList parms;
    for (const ScriptField& field : tab.currentTableFields())
        if (field.list)
            parms.append(QStringLiteral("<{{{v ") + field.parm + QStringLiteral("}}}>"));
    // Without any listed field the expected text would be empty, and the comparison would say
    // nothing about the repetition.
    QVERIFY(!parms.isEmpty());
    tab.smEvent()->setText(QStringLiteral("<{{{v field}}}>"));
    tab.smEvent()->selectAll();
    tab.editorCommand(QStringLiteral("dxBarBtnRepeat"))->trigger();
    QCOMPARE(tab.smEvent()->text(), parms.join(QString()));
}

// Checks both directions of the traffic with the web page: the statements sent on selecting nodes
// and running commands, and the script objects that the page sends back as JSON.
void TestCodeTabArea::webPageStatementsAndMessages()
{
    auto form = makeForm(true);
    CodeTabArea& tab = form->codeTab();
    QVERIFY(m_page && m_page->made);
    QCOMPARE(m_page->nodeModules, m_workingFolder + QStringLiteral("node_modules"));
    m_page->statements.clear();
    select(*form, startup);
    // The page is unlocked first and gets its text in a second statement.
    QCOMPARE(m_page->statements.size(), 2);
    QCOMPARE(m_page->statements.at(0), QStringLiteral("editor.readOnly = false;"));
    // The script travels as JSON inside a JavaScript string literal, so its quotes are escaped
    // twice. "Code" is empty because the project holds no script for this place; the default code
    // goes only into the first argument.
    QCOMPARE(m_page->statements.at(1),
             QStringLiteral(
                 "editor.setModel(\"// Startup script\", \"javascript\", "
                 "\"{\\\"ScriptType\\\":\\\"client\\\",\\\"ScriptCodeType\\\":\\\"Global\\\","
                 "\\\"ScriptID\\\":\\\"global\\\",\\\"ScriptName\\\":\\\"Startup\\\",\\\"TableName\\\":"
                 "\\\"\\\",\\\"Code\\\":\\\"\\\",\\\"Lang\\\":\\\"JavaScript\\\",\\\"Event\\\":\\\"\\\"}\");"
                 "editor.wordWrap = \"off\";editor.setSuggestions([]);editor.setFields([]);"));
    m_page->statements.clear();
    select(*form, {"Client Scripts", "Global"});
    QCOMPARE(m_page->statements, QStringList{QStringLiteral("editor.clear();editor.readOnly = true;")});

    // Content changes come back as script objects; others are ignored.
    const ScriptAddress place = key("client", "Global", "Startup", "global");
    // Built like the object the page was given above, so that it can be sent back as the page
    // would do it.
    TCustomScript script = PlaceScript(QStringLiteral("client"), QStringLiteral("Global"),
                                       QStringLiteral("global"), QStringLiteral("Startup"));
    // Quotes, a backtick, "${", a backslash and a CRLF line end all have to survive the way
    // through JSON into the project unchanged.
    script.Code = QStringLiteral("a(\"`${x}\\n\");\r\n");
    script.Event = QStringLiteral("onFocus");
    m_page->send(ObjectToJson(script));
    QVERIFY(!form->state().project.ScriptExist(place));
    // The name of the event is compared without regard to case.
    script.Event = QStringLiteral("ONDIDCHANGECONTENT");
    m_page->send(ObjectToJson(script));
    QCOMPARE(form->state().project.ScriptItem(place).ScriptCode(), script.Code);
    m_page->send(QStringLiteral("{broken}"));
    // Text that cannot be parsed leads to a single error message, and the saving flag checked next
    // is not left set.
    QCOMPARE(m_prompter.messages(MsgKind::Error), QStringList{QStringLiteral("Error parsing JSON string")});
    QVERIFY(!form->state().FSavingEvent);

    // The commands run their statements.
    m_page->statements.clear();
    // A category was selected last, so a leaf is made current again before the commands are tried.
    select(*form, startup);
    m_page->statements.clear();
    for (const char* name :
         {"dxBarBtnUndo", "dxBarBtnRedo", "dxBarBtnFind", "dxBarBtnReplace", "dxBarBtnFindNext"})
        tab.editorCommand(QString::fromLatin1(name))->trigger();
    QCOMPARE(m_page->statements, (QStringList{editorjs::undo(), editorjs::redo(), editorjs::find(),
                                              editorjs::replace(), editorjs::findNext()}));
    QCOMPARE(tab.editorCommand(QStringLiteral("dxBarBtnFindNext"))->toolTip(), QStringLiteral("Find next"));
    m_page->statements.clear();
    tab.InsertCode(QStringLiteral("`${y}\\"));
    // In a double-quoted literal only the backslash needs doubling here; the backtick and "${" are
    // passed on as they are.
    QCOMPARE(m_page->statements, QStringList{QStringLiteral("editor.replaceSelection(\"`${y}\\\\\");")});
}

// A change reported by the page is stored under the table named in the message, even though
// another table is selected by the time it arrives.
void TestCodeTabArea::webChangeAfterTableSwitchKeepsShownTable()
{
    auto form = makeForm(true);
    form->currentSelection()->selectTable(QStringLiteral("Orders"));
    select(*form, rowInserting);
    const QString shown = m_page->statements.last();
    QVERIFY2(shown.contains(QStringLiteral("\\\"TableName\\\":\\\"Orders\\\"")), qPrintable(shown));
    // A table-specific server script gets suggestions from the fields, where the global client
    // script in webPageStatementsAndMessages() gets empty lists.
    QVERIFY(shown.contains(QStringLiteral("editor.setSuggestions(\"csharp\", editor.fields);")));
    // The page answers with the script it was given, after the user moved on.
    TCustomScript script = PlaceScript(QStringLiteral("Server"), QStringLiteral("Table"),
                                       QStringLiteral("table"), QStringLiteral("Row_Inserting"));
    script.TableName = QStringLiteral("Orders");
    script.Code = QStringLiteral("late();");
    script.Event = QStringLiteral("onDidChangeContent");
    // The switch comes before the message is sent, so the current table and the table in the
    // message differ.
    form->currentSelection()->selectTable(QStringLiteral("Customers"));
    m_page->send(ObjectToJson(script));
    const qelvo20::client::EngineProject& project = form->state().project;
    QVERIFY(project.ScriptExist(key("Server", "Table", "Row_Inserting", "table", "Orders")));
    QVERIFY(!project.ScriptExist(key("Server", "Table", "Row_Inserting", "table", "Customers")));
}

void TestCodeTabArea::webWaitGivesUp_data()
{
    // An empty error stands for a page that never reports being ready, so the wait runs into its
    // limit. Any other text is an error of the page and must reach the user word for word.
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("message");
    QTest::newRow("time out") << QString() << QStringLiteral("Failed to initialize WebView2 for code editor");
    QTest::newRow("loader error") << QStringLiteral("no runtime") << QStringLiteral("no runtime");
}

// When the web editor cannot be started, the tab reports it once, goes back to the built-in editor
// and shows the selected script there.
void TestCodeTabArea::webWaitGivesUp()
{
    QFETCH(QString, error);
    QFETCH(QString, message);
    // With a limit of 0 the wait ends after its first round, which keeps the test short.
    platform::RegistryStore::instance().writeString(
        platform::RegRoot::CurrentUser, TMainForm::settingsPath() + general,
        QStringLiteral("WebView2MaxLoadTime"), QStringLiteral("0"));
    auto form = makeForm();
    CodeTabArea& tab = form->codeTab();
    select(*form, startup);
    tab.showWebEditor();
    // Replaces the factory set by makeForm() before the tab is shown, so the page created there is
    // one that never becomes ready.
    tab.setEditorPageFactory([this, error] {
        auto page = std::make_unique<RecordingEditorPage>();
        page->initialised = false;
        page->error = error;
        m_page = page.get();
        return page;
    });
    tab.TabEventsShow();
    // Only the time-out row looks at the state in between, as the other page carries its error
    // from the start.
    if (error.isEmpty()) {
        // One 500 ms wait is made before it gives up, without a busy loop.
        QCOMPARE(form->statusPanel(4).label->text(),
                 QStringLiteral("Initializing WebView2, please wait...  "));
        QVERIFY(tab.webEditorShown());
        QVERIFY(m_prompter.messages().isEmpty());
    }
    // The message comes from a later round of the event loop, which this check keeps running until
    // the list matches.
    QTRY_COMPARE(m_prompter.messages(MsgKind::Error), QStringList{message});
    QVERIFY(!m_page->made);
    QVERIFY(!tab.webEditorShown());
    QCOMPARE(form->statusPanel(4).label->text(), QString());
    // The leaf was selected before the web editor was tried, and its code is back without
    // selecting it again.
    QCOMPARE(tab.smEvent()->text(), QStringLiteral("// Startup script"));
}

// The class with Q_OBJECT is declared in a source file, so the generated moc code has to be
// included after it, or the program would not link.
QTEST_MAIN(TestCodeTabArea)
#include "tst_codetabarea.moc"
