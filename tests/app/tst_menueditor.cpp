// The "Menu Editor" command and its tree dialog offscreen, over the real engine: the dialog is driven
// while the window's dialog runner holds it, never exec()'d.

#include "fixturewindow.h"
#include "screenshot.h"

#include "app/frmdbtree.h"
#include "app/menumodel.h"

#include <QAction>
#include <QFile>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

using namespace tavrin;

namespace {

// Walks the whole tree, nested and hidden items included, and returns the first whose column 0
// equals the text exactly, case included. With no match it returns nullptr, so callers that use
// the result directly rely on the fixture holding that name.
QTreeWidgetItem* itemNamed(QTreeWidget* tree, const QString& text)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == text)
            return *it;
    return nullptr;
}

// One line for each item in the order the engine returns them, so two dumps are equal only if the
// order matches too. Just these seven fields are compared: a change to a URL, group or navbar flag
// would not show.
QString menuDump(ObjectTreeEngine& engine)
{
    QStringList lines;
    for (const MenuItemValues& item : engine.menuItems())
        lines.append(QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                         .arg(item.id)
                         .arg(item.text)
                         .arg(item.parentId)
                         .arg(item.displayOrder)
                         .arg(item.show)
                         .arg(item.anonymous)
                         .arg(item.level));
    return lines.join(u'\n');
}

} // namespace

// Qt Test runs the private slots: initTestCase once, then init and cleanup around each test. The
// tests share one engine application, so what one leaves in the project lasts until init loads the
// fixture again.
class TestMenuEditor : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void dialogLayout();
    void cancelChangesNothing();
    void okWritesTheMenuThatTheSavedFileShows();
    void checkImageClickPostsAtOnce();
    void generatedItemsUrlIsNotEditable();
    void filterIsStoredAndHidesNothingFromSaving();
    void groupTitleWarningShownAfterTheEdit();
    void selectAllAndSearch();
    void refusedChangesShownOnce();
    void multiLanguageNeedsTheProjectOption();

private:
    // Runs the command with the dialog handed to the body; its result answers the dialog.
    void runEditor(const std::function<int(TfrmDbTree&)>& body);

    // Declared first and so destroyed last: the window, the engine wrapper and the application
    // made by the factory all go before it.
    std::unique_ptr<qelvo20::client::ComEngineFactory> m_factory;
    qelvo20::client::EngineApp m_fen;
    QString m_fixture;
    // Kept beside the window so that a test can read the menu straight from the engine after the
    // dialog has closed.
    std::shared_ptr<ClientObjectTreeEngine> m_engine;
    std::unique_ptr<fixturewindow::Window> m_window;
};

// The registration comes before the factory makes the application. If it fails, QVERIFY2 leaves
// here and Qt Test runs none of the tests.
void TestMenuEditor::initTestCase()
{
    QString failure;
    QVERIFY2(fixturewindow::registerEngine(&failure), qPrintable(failure));
    m_fixture = fixturewindow::writeFixture(QStringLiteral("SQLITE"));
    m_factory = std::make_unique<qelvo20::client::ComEngineFactory>();
    m_fen = m_factory->create();
}

// Loading the fixture into the shared application drops the changes of the previous test. The
// engine wrapper and the window are then built anew on that fresh project.
void TestMenuEditor::init()
{
    fixturewindow::loadFixture(m_fen, m_fixture);
    m_engine = std::make_shared<ClientObjectTreeEngine>(m_fen);
    m_window = std::make_unique<fixturewindow::Window>(m_engine);
    m_window->pane->BrowseData();
}

// The window goes before the next init replaces the project under it.
void TestMenuEditor::cleanup()
{
    m_window.reset();
}

// Installs a runner that receives the dialog in place of a modal loop, then calls the command's
// click handler. The body runs inside that call, so its edits are done, and saved or dropped, when
// runEditor returns. A failed check in here ends only this helper, and the calling test goes on.
void TestMenuEditor::runEditor(const std::function<int(TfrmDbTree&)>& body)
{
    bool shown = false;
    m_window->runDialog = [&](QDialog& dialog) {
        shown = true;
        auto* tree = qobject_cast<TfrmDbTree*>(&dialog);
        // A dialog of another class is answered as cancelled without running the body.
        return tree ? body(*tree) : int(QDialog::Rejected);
    };
    m_window->form->command(QStringLiteral("dxBarBtnMenuEditor"))->setEnabled(true);
    m_window->form->dxBarBtnMenuEditorClick();
    QVERIFY(shown);
}

void TestMenuEditor::dialogLayout()
{
    runEditor([](TfrmDbTree& dialog) {
        keepScreenshot(dialog, QStringLiteral("menu-editor.png"));
        // On failure the Qt Test macros execute a plain return, which does not compile in a lambda
        // returning int. The checks therefore sit in a void lambda called on the spot; a failure
        // leaves that one, and the dialog still gets its answer. The other tests do the same.
        [&] {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Menu Editor"));
            QCOMPARE(dialog.size(), QSize(800, 600));
            QCOMPARE(dialog.visibleColumns(),
                     (QStringList{"Menu Item", "Icon Class Name", "URL", "Allow Anonymous User",
                                  "Group Title", "Navbar Item"}));
            QStringList toolbar;
            // Separators become a bar so that the grouping is compared along with the order. The
            // two empty entries at the end of the expected string are actions without text.
            for (QAction* action : dialog.findChild<QToolBar*>()->actions())
                toolbar.append(action->isSeparator() ? QStringLiteral("|") : action->text());
            QCOMPARE(
                toolbar.join(u','),
                QStringLiteral("Add,Add Child,Delete,|,Edit,|,Move Up One Level,Move Down One Level,|,Move "
                               "Up,Move Down,|,Full Expand,Full Collapse,|,Show checked items only,|,"
                               "Multi-Language,|,,"));
            // The tree as the engine keeps it, children below their parents.
            QTreeWidgetItem* home = itemNamed(dialog.tlMain(), QStringLiteral("Home"));
            QVERIFY(home);
            QCOMPARE(home->childCount(), 2);
            QCOMPARE(home->child(0)->text(0), QStringLiteral("Orders"));
            QCOMPARE(home->text(dialog.columnOf(menuField::IconClass)), QStringLiteral("fa-home"));
            QCOMPARE(home->checkState(dialog.columnOf(menuField::Navbar)), Qt::Checked);
            QCOMPARE(itemNamed(dialog.tlMain(), QStringLiteral("customers"))
                         ->checkState(dialog.columnOf(menuField::Anonymous)),
                     Qt::Checked);
        }();
        return int(QDialog::Rejected);
    });
}

// Deletes, adds and moves before rejecting, so the edits must stay in the dialog's own copy of the
// menu. The empty prompter also shows that deleting asks for no confirmation.
void TestMenuEditor::cancelChangesNothing()
{
    const QString before = menuDump(*m_engine);
    runEditor([](TfrmDbTree& dialog) {
        dialog.focusId(6);
        dialog.deleteClick();
        dialog.addClick(false);
        dialog.focusId(4);
        dialog.moveClick(QStringLiteral("Move Up One Level"));
        return int(QDialog::Rejected);
    });
    QCOMPARE(menuDump(*m_engine), before);
    QVERIFY(m_window->prompter.asked().isEmpty());
}

// Adds a child under Home, renames it and deletes item 6, then checks the result twice: in the
// running engine, and after saving the project and loading it again.
void TestMenuEditor::okWritesTheMenuThatTheSavedFileShows()
{
    runEditor([](TfrmDbTree& dialog) {
        dialog.focusId(1);
        dialog.addClick(true);
        const std::optional<int> added = dialog.focusedId();
        [&] {
            QVERIFY(added);
            // The highest id in the fixture is 9, so the new row gets 10.
            QCOMPARE(*added, 10);
        }();
        dialog.cellEdited(10, menuField::Text, QStringLiteral("Reports"));
        dialog.focusId(6);
        dialog.deleteClick();
        return int(QDialog::Accepted);
    });
    QVERIFY(!m_engine->MenuHasId(6));
    QVERIFY(m_engine->MenuHasId(10));

    const QString saved = QDir(fixturewindow::scratchFolder()).filePath(QStringLiteral("menu-saved.lum"));
    QVERIFY2(m_fen.Save(saved), qPrintable(m_fen.ProjErr()));
    // The saved file goes into the same application, so m_engine now reads what was written to
    // disk and not what the dialog left in memory.
    fixturewindow::loadFixture(m_fen, saved);
    const QList<MenuItemValues> items = m_engine->menuItems();
    const auto reports =
        std::find_if(items.begin(), items.end(), [](const MenuItemValues& v) { return v.id == 10; });
    QVERIFY(reports != items.end());
    QCOMPARE(reports->text, QStringLiteral("Reports"));
    QCOMPARE(reports->parentId, 1);
    QCOMPARE(reports->level, 1);
    // Home already has two children, numbered 100 and 200, so the third gets 300.
    QCOMPARE(reports->displayOrder, 300);
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.contains("Reports"));
}

// Clicks the check box of the item Hidden and accepts at once, without moving the focus. The new
// state has to be in the row by then, or the engine would still have show as false.
void TestMenuEditor::checkImageClickPostsAtOnce()
{
    runEditor([](TfrmDbTree& dialog) {
        // Shown first so that the tree is laid out and the item's rectangle is the one the mouse
        // event hits.
        dialog.show();
        QTreeWidget* tree = dialog.tlMain();
        QTreeWidgetItem* hidden = itemNamed(tree, QStringLiteral("Hidden"));
        const QRect rect = tree->visualItemRect(hidden);
        // Eight pixels in from the left edge of the item lands on the check box; further right
        // would be the text.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 8, rect.center().y()));
        return int(QDialog::Accepted);
    });
    const QList<MenuItemValues> items = m_engine->menuItems();
    QVERIFY(
        std::find_if(items.begin(), items.end(), [](const MenuItemValues& v) { return v.id == 6; })->show);
}

// Item 3, customers, keeps its URL fixed while its text stays editable. Item 1 is the contrast,
// with an editable URL.
void TestMenuEditor::generatedItemsUrlIsNotEditable()
{
    runEditor([](TfrmDbTree& dialog) {
        [&] {
            QVERIFY(!dialog.cellEditable(3, menuField::Url));
            QVERIFY(dialog.cellEditable(1, menuField::Url));
            QVERIFY(dialog.cellEditable(3, menuField::Text));
            QTreeWidgetItem* customers = itemNamed(dialog.tlMain(), QStringLiteral("customers"));
            const int url = dialog.columnOf(menuField::Url);
            // The dark colour marks the locked cell. It has to follow the current cell:
            // highlighted text while another column of the row is current, dark again once the URL
            // cell itself is.
            QCOMPARE(customers->foreground(url).color(), dialog.palette().color(QPalette::Dark));
            // In the selected row with the focus in another column the row's highlight wins.
            dialog.tlMain()->setCurrentItem(customers, 0);
            QCOMPARE(customers->foreground(url).color(), dialog.palette().color(QPalette::HighlightedText));
            dialog.tlMain()->setCurrentItem(customers, url);
            QCOMPARE(customers->foreground(url).color(), dialog.palette().color(QPalette::Dark));
            // Typing into the cell does not reach the row.
            customers->setText(url, QStringLiteral("elsewhere"));
            // setText changes the widget item directly, so the dialog must put the row's own value
            // back.
            QCOMPARE(customers->text(url), QStringLiteral("customers"));
            // Nor can the item be deleted.
            dialog.focusId(3);
            QVERIFY(!dialog.button(QStringLiteral("Delete"))->isEnabled());
        }();
        return int(QDialog::Accepted);
    });
    QVERIFY(m_engine->MenuHasId(3));
}

// The filter only hides tree items. Saving works from the rows, so item 6 must survive OK while it
// is out of sight, both when the filter is switched on and when the dialog opens with it already
// on.
void TestMenuEditor::filterIsStoredAndHidesNothingFromSaving()
{
    runEditor([](TfrmDbTree& dialog) {
        [&] {
            QAction* filter = dialog.button(QStringLiteral("Show checked items only"));
            QVERIFY(!filter->isChecked());
            filter->trigger();
            QVERIFY(itemNamed(dialog.tlMain(), QStringLiteral("Hidden"))->isHidden());
        }();
        return int(QDialog::Accepted);
    });
    // The state is stored as the text True, which the second dialog below reads to start out
    // filtered.
    QCOMPARE(
        m_window->form->readSetting(QStringLiteral("Settings\\General"), QStringLiteral("FilterMenuItems")),
        QStringLiteral("True"));
    QVERIFY(m_engine->MenuHasId(6));

    runEditor([](TfrmDbTree& dialog) {
        [&] {
            QVERIFY(dialog.button(QStringLiteral("Show checked items only"))->isChecked());
            QVERIFY(itemNamed(dialog.tlMain(), QStringLiteral("Hidden"))->isHidden());
        }();
        return int(QDialog::Accepted);
    });
    QVERIFY(m_engine->MenuHasId(6));
}

// Orders lies below the root and has a URL, so ticking Group Title brings both sentences, joined
// by a blank line into one prompt. The warning does not undo the edit: item 4 is saved with the
// group flag set.
void TestMenuEditor::groupTitleWarningShownAfterTheEdit()
{
    runEditor([](TfrmDbTree& dialog) {
        QTreeWidgetItem* orders = itemNamed(dialog.tlMain(), QStringLiteral("Orders"));
        orders->setCheckState(dialog.columnOf(menuField::Group), Qt::Checked);
        return int(QDialog::Accepted);
    });
    const auto& asked = m_window->prompter.asked();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().message.kind, MsgKind::Warning);
    QCOMPARE(asked.first().message.text,
             QStringLiteral("Group Title does not support URL.\n\n"
                            "Using Group Title only at the root level for vertical menu is recommended."));
    const QList<MenuItemValues> items = m_engine->menuItems();
    QVERIFY(
        std::find_if(items.begin(), items.end(), [](const MenuItemValues& v) { return v.id == 4; })->group);
}

// Sets one column for all rows in each selectAll call, then searches. Both searches ignore case:
// GONE focuses item 5 and IMP focuses item 9, Imported.
void TestMenuEditor::selectAllAndSearch()
{
    runEditor([](TfrmDbTree& dialog) {
        dialog.selectAll(menuField::Anonymous, true);
        dialog.selectAll(menuField::Navbar, false);
        dialog.searchChanged(QStringLiteral("GONE"));
        [&] { QCOMPARE(dialog.focusedId(), std::optional<int>(5)); }();
        dialog.incrementalSearch(QStringLiteral("IMP"));
        [&] { QCOMPARE(dialog.focusedId(), std::optional<int>(9)); }();
        return int(QDialog::Accepted);
    });
    for (const MenuItemValues& item : m_engine->menuItems()) {
        // A ticked anonymous box is stored as 8, not 1.
        QCOMPARE(item.anonymous, 8);
        QVERIFY(!item.navbar);
    }
}

// Accepts without any edit. OK writes the rows even then, so the refusing engine has something to
// refuse, and the user must see its message once for the whole save.
void TestMenuEditor::refusedChangesShownOnce()
{
    // The window from init is closed before another is built over the same application, this time
    // with an engine that refuses menu calls.
    m_window.reset();
    m_window =
        std::make_unique<fixturewindow::Window>(std::make_shared<fixturewindow::MenuRefusingEngine>(m_fen));
    m_window->pane->BrowseData();
    runEditor([](TfrmDbTree&) { return int(QDialog::Accepted); });
    const auto& asked = m_window->prompter.asked();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().message.kind, MsgKind::Error);
    QCOMPARE(asked.first().message.text, QStringLiteral("There is no menu item with the id 99999."));
}

// With the option off in the fixture, the button leads to a message instead of an editor.
// Afterwards the main window stands on the settings page, on the ASP.NET tab and its inner General
// Options tab.
void TestMenuEditor::multiLanguageNeedsTheProjectOption()
{
    runEditor([](TfrmDbTree& dialog) {
        dialog.button(QStringLiteral("Multi-Language"))->trigger();
        return int(QDialog::Rejected);
    });
    const auto& asked = m_window->prompter.asked();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().message.text,
             QStringLiteral("Multi-Language is not enabled. It must be enabled if you want to use "
                            "Multi-Language Property Editor to set the properties."));
    // The window then shows where the option is.
    TMainForm& form = *m_window->form;
    QCOMPARE(form.pcMain()->currentWidget(), form.tsSettings());
    QCOMPARE(form.PageControl2()->tabText(form.PageControl2()->currentIndex()), QStringLiteral("ASP.NET"));
    auto* options = form.PageControl2()->currentWidget()->findChild<QTabWidget*>(QStringLiteral("pcOptions"));
    QVERIFY(options);
    QCOMPARE(options->tabText(options->currentIndex()), QStringLiteral("General Options"));
}

QTEST_MAIN(TestMenuEditor)
#include "tst_menueditor.moc"
