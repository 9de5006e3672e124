// The "Multi-Language Property Editor" on the engine of the build: a window on a two-language fixture
// project (english and german of the sample working folder), the editor driven without its modal loop
// and, through ShowPropertyEditor, while the window's dialog runner holds it.

#include "app/enginefactory.h"
#include "app/fieldsgridarea.h"
#include "app/frmcaptions.h"
#include "app/mainform.h"

#include "codetabfixture.h"
#include "registeredengine.h"
#include "screenshot.h"
#include "scriptedprompter.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

using namespace tavrin;
using qelvo20::client::EngineLanguage;

namespace {

// The grid as text: one line per row, indented by level; a row with cells shows them after "=".
QStringList dump(const TfrmCaptions& editor)
{
    // Tests compare the whole grid through these lines, so a missing, extra or misplaced row shows
    // as well as a wrong cell. For example, a field row below customers gives "  Name = Name |
    // Name", with English before German.
    QStringList lines;
    // The lambda calls itself for the children, which needs a named std::function captured by
    // reference; an auto variable could not be used in its own initialiser.
    const std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* row, int level) {
        QString line = QString(level * 2, u' ') + row->text(0);
        // A property behind the first language cell tells a row with cells from a mere heading.
        // The test is not on the text, so a row whose cells are empty still shows as "BigOrders =
        // | ".
        if (editor.cellProp(row, 1)) {
            QStringList cells;
            for (int column = 1; column < editor.grid()->columnCount(); ++column)
                cells.append(row->text(column));
            line += QStringLiteral(" = ") + cells.join(QStringLiteral(" | "));
        }
        lines.append(line);
        for (int child = 0; child < row->childCount(); ++child)
            walk(row->child(child), level + 1);
    };
    for (int index = 0; index < editor.grid()->topLevelItemCount(); ++index)
        walk(editor.grid()->topLevelItem(index), 0);
    return lines;
}

// Follows the path from the top level down, one label per level, and takes the first row whose
// text matches exactly, case included. It gives null when a label is not found or the path is
// empty. Most callers use the result unchecked, so their paths have to exist in the property that
// is loaded at that moment.
QTreeWidgetItem* rowAt(const TfrmCaptions& editor, const QStringList& path)
{
    QTreeWidgetItem* found = nullptr;
    for (const QString& text : path) {
        const int count = found ? found->childCount() : editor.grid()->topLevelItemCount();
        QTreeWidgetItem* next = nullptr;
        for (int index = 0; index < count && !next; ++index) {
            QTreeWidgetItem* row = found ? found->child(index) : editor.grid()->topLevelItem(index);
            if (row->text(0) == text)
                next = row;
        }
        if (!next)
            return nullptr;
        found = next;
    }
    return found;
}

// German is column 2 of the grid and English column 1; the tests write a cell by column and read
// the phrase back by these ids.
const QString de = QStringLiteral("de-AT");
const QString en = QStringLiteral("en-US");

} // namespace

// Each test gets a fresh main window from init(), builds a TfrmCaptions on it and drives it
// directly. Questions go to the scripted prompter, whose answers have to be queued before the step
// that asks. Edits are made with setText on a grid row and reach the engine only when another
// property is selected or the editor closes, which is where the save question appears.
class TestFrmCaptions : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls initTestCase once, and init and cleanup around each test function and each of
    // its data rows.
    void initTestCase();
    void init();
    void cleanup();

    void loadsProperty_data();
    void loadsProperty();
    void changedCellWritesEveryCellAsPhrase();
    void unchangedPropertyAsksNothing();
    void userValuePairKeepsItsNumber();
    void resetGoesAcrossGaps_data();
    void resetGoesAcrossGaps();
    void importOfMissingFile();
    void exportIntoMissingFolder();
    void importAsksToSaveFirstAndReloads();
    void findNextAndPrevious();
    void displayFieldColumnsOfferTheLookupFields();
    void showPropertyEditorLocatesTheCurrentField();
    void multiLanguageOffRefuses();
    void brokenLanguageFileCostsItsColumnOnly();
    void phrasesSurviveSaveAndReopen();

private:
    std::unique_ptr<TMainForm> openWindow(const QString& project);
    // Asks the open window for the language object at each call, so it must not be used while
    // m_form is null.
    EngineLanguage language() const { return m_form->state().fen.Project().Language(); }

    QString m_scratch;
    QString m_fixture;
    QString m_fixtureOff;
    QString m_workingFolder;
    // The window keeps a pointer to the prompter and to the factory. Members are destroyed in
    // reverse order, so m_form has to stay declared after both.
    ScriptedPrompter m_prompter;
    std::unique_ptr<ComEngineFactory> m_factory;
    // Takes the place of the modal loop. Tests set it to lambdas that refer to their own local
    // variables, so it may not be called once the test is over; init() clears it before opening
    // the next window.
    std::function<int(QDialog&)> m_runDialog;
    std::unique_ptr<TMainForm> m_form;
};

void TestFrmCaptions::initTestCase()
{
    // The fixtures, the working folder and exported files go under this folder, so the run cannot
    // start without the variable. When initTestCase fails, QtTest runs none of the tests.
    m_scratch = qEnvironmentVariable("TAVRIN_TEST_SCRATCH");
    QVERIFY(!m_scratch.isEmpty());
    // Registration comes before the fixture tool and the engine factory are used, and its error
    // output is reported if it fails.
    const registeredengine::ToolRun registration = registeredengine::registerEngine();
    QVERIFY2(registration.exitCode == 0, qPrintable(registration.errors));
    m_fixture = QDir(m_scratch).filePath(QStringLiteral("captions.lum"));
    m_fixtureOff = QDir(m_scratch).filePath(QStringLiteral("captions-off.lum"));
    // The second value goes to the tool as its option. Both projects are built once; the one made
    // with off serves only the test in which the editor refuses to open.
    const QList<QPair<QString, QString>> fixtures{{m_fixture, QStringLiteral("on")},
                                                  {m_fixtureOff, QStringLiteral("off")}};
    for (const auto& [file, option] : fixtures) {
        const registeredengine::ToolRun run =
            registeredengine::runTool(QStringLiteral("captionsfixture"), {file, option});
        QVERIFY2(run.exitCode == 0, qPrintable(run.output + run.errors));
    }
    m_workingFolder = QDir(m_scratch).filePath(QStringLiteral("work/"));
    QVERIFY(codetabfixture::copySampleWorkingFolder(m_workingFolder));
    m_factory = std::make_unique<ComEngineFactory>();
}

std::unique_ptr<TMainForm> TestFrmCaptions::openWindow(const QString& project)
{
    MainFormServices services;
    services.prompter = &m_prompter;
    services.engineFactory = m_factory.get();
    // The lambda looks at m_runDialog when a dialog is run, not when the window is built, so a
    // test can set its handler after init() has opened the window. Without a handler the dialog
    // counts as cancelled and no test hangs in a modal loop.
    services.runDialog = [this](QDialog& dialog) {
        return m_runDialog ? m_runDialog(dialog) : int(QDialog::Rejected);
    };
    auto form = codetabfixture::openWindow(services, project, m_scratch);
    // Drops whatever was asked or shown while the project was opening, so that a test sees only
    // the messages it causes itself.
    m_prompter.clear();
    return form;
}

void TestFrmCaptions::init()
{
    m_prompter.clear();
    m_runDialog = nullptr;
    // The settings go back to their start before the window is created, since a window that is
    // already open may have read the old ones.
    codetabfixture::resetSettings(m_workingFolder);
    m_form = openWindow(m_fixture);
    // Without a loaded database the grids would be empty and every test would fail in a confusing
    // place. A failure in init() keeps the test itself from running.
    QVERIFY(m_form->state().fen.DBCnt() > 0);
}

void TestFrmCaptions::cleanup()
{
    // The tests leave unsaved changes in the project; closing the window here lets them go with
    // it.
    m_form.reset();
}

void TestFrmCaptions::loadsProperty_data()
{
    // The rows column holds the grid in the form that dump() writes: two spaces per level, and the
    // English and German cells after the equals sign.
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("firstColumn");
    QTest::addColumn<QStringList>("rows");
    // Objects by kind (tables, views, custom views, reports, linked tables), each kind in database
    // order, loaded ones only; a table without phrases shows its own caption in both languages.
    QTest::newRow("1 table captions") << 1 << "Table"
                                      << QStringList{"customers = Our customers | Kunden",
                                                     "Orders = All orders | All orders",
                                                     "ActiveCustomers =  | ",
                                                     "BigOrders =  | ",
                                                     "Sales =  | ",
                                                     "Readme = Readme | Readme",
                                                     "Remote = Remote rows | Remote rows"};
    // Table rows are headings without cells here. Readme stays in the list although no field
    // follows it.
    QTest::newRow("2 field captions") << 2 << "Table/Field"
                                      << QStringList{"customers",
                                                     "  CustomerID = No. | No.",
                                                     "  Name = Name | Name",
                                                     "Orders",
                                                     "  OrderID = OrderID | OrderID",
                                                     "  CustomerID = CustomerID | CustomerID",
                                                     "  Amount = Amount | Amount",
                                                     "ActiveCustomers",
                                                     "  CustomerID = CustomerID | CustomerID",
                                                     "BigOrders",
                                                     "  OrderID = OrderID | OrderID",
                                                     "Sales",
                                                     "  OrderID = OrderID | OrderID",
                                                     "  CustomerID = CustomerID | CustomerID",
                                                     "  Amount = Amount | Amount",
                                                     "Readme",
                                                     "Remote",
                                                     "  RemoteID = Remote key | Remote key"};
    // Only pairs are user values; an item that is no pair still takes its number.
    QTest::newRow("6 user values") << 6 << "Table/Field"
                                   << QStringList{"customers",
                                                  "  Name",
                                                  "    1 = One | One",
                                                  "    2 = Two, three | Zwei",
                                                  "    3 = Three times | Three times",
                                                  "Orders",
                                                  "  Amount",
                                                  "    a = A | A",
                                                  "    c = Third | C",
                                                  "ActiveCustomers",
                                                  "BigOrders",
                                                  "Sales",
                                                  "  Amount",
                                                  "    a = A | A",
                                                  "    c = C | C",
                                                  "Readme",
                                                  "Remote"};
    // Hidden items are left out; the item that is its own parent is listed once.
    QTest::newRow("9 menu") << 9 << "Menu"
                            << QStringList{"Home = Home | Home", "  Orders = Orders | Bestellungen",
                                           "    Deep = Deep | Deep", "Loop = Loop | Loop",
                                           "customers = customers | customers"};
    QTest::newRow("10 chart captions") << 10 << "Chart"
                                       << QStringList{"Orders", "  AmountChart = Order amounts | Amounts",
                                                      "Sales", "  SalesChart = SalesChart | SalesChart"};
    // A page without a name shows Page and its number, separately for each language: page 1 of
    // Orders has only an English name, page 3 only a German one.
    QTest::newRow("15 page names") << 15 << "Table/Field"
                                   << QStringList{"customers",
                                                  "  Page 1 = General | General",
                                                  "  Page 2 = Page 2 | Page 2",
                                                  "Orders",
                                                  "  Page 1 = Main | Page 1",
                                                  "  Page 2 = Page 2 | Page 2",
                                                  "  Page 3 = Page 3 | Mehr",
                                                  "Sales",
                                                  "  Page 1 = Page 1 | Page 1",
                                                  "  Page 2 = Page 2 | Page 2",
                                                  "  Page 3 = Page 3 | Page 3"};
}

void TestFrmCaptions::loadsProperty()
{
    QFETCH(int, id);
    QFETCH(QString, firstColumn);
    QFETCH(QStringList, rows);
    // The editor is used without being shown or run, so each call returns at once and no event
    // loop is needed.
    TfrmCaptions editor(*m_form);
    // The order of the ids is also the order of the columns, which the header texts below confirm.
    QCOMPARE(editor.languageIds(), (QStringList{en, de}));
    editor.selectProperty(id);
    QCOMPARE(editor.grid()->headerItem()->text(0), firstColumn);
    QCOMPARE(editor.grid()->headerItem()->text(1), QStringLiteral("English"));
    QCOMPARE(editor.grid()->headerItem()->text(2), QStringLiteral("Deutsch"));
    QCOMPARE(dump(editor), rows);
    QCOMPARE(editor.windowTitle(),
             QStringLiteral("Multi-Language Property Editor (") + captionProperty(id)->caption + u')');
    // Selecting by id also has to move the mark in the property list, not just fill the grid.
    QCOMPARE(editor.tvProperty()->currentItem()->text(0), captionProperty(id)->caption);
    // Loading writes nothing.
    QVERIFY(!m_form->state().fen.IsDirty());
    QVERIFY(m_prompter.asked().isEmpty());
    // One picture is enough; this property shows three levels and both languages.
    if (id == 6)
        keepScreenshot(editor, QStringLiteral("captions-editor.png"), 100);
}

void TestFrmCaptions::changedCellWritesEveryCellAsPhrase()
{
    TfrmCaptions editor(*m_form);
    editor.selectProperty(1);
    // This changes only the German cell of one row. Saving nevertheless writes the whole grid, as
    // the checks below show.
    rowAt(editor, {"Orders"})->setText(2, QStringLiteral("Bestellungen"));
    // The answer is queued first because selectProperty asks the question before it loads the next
    // property.
    m_prompter.answerButton(DlgButton::Yes);
    editor.selectProperty(2);
    QCOMPARE(m_prompter.messages(), QStringList{"Save the changes for Table Captions?"});
    const EngineLanguage phrases = language();
    QCOMPARE(phrases.GetTablePhrase(de, QStringLiteral("Orders"), QStringLiteral("TblCaption")),
             QStringLiteral("Bestellungen"));
    // The cells that only showed the objects' own captions became phrases too.
    for (const char* table : {"customers", "Orders", "Readme", "Remote"})
        QVERIFY2(!phrases.GetTablePhrase(en, table, QStringLiteral("TblCaption")).isEmpty(),
                 qPrintable(table));
    QCOMPARE(phrases.GetTablePhrase(en, QStringLiteral("customers"), QStringLiteral("TblCaption")),
             QStringLiteral("Our customers"));
    // Archive has no row in this grid, so saving must not make a phrase for it.
    QVERIFY(phrases.GetTablePhrase(en, QStringLiteral("Archive"), QStringLiteral("TblCaption")).isEmpty());
    // The list shows that the property now has phrases.
    QVERIFY(editor.tvProperty()->topLevelItem(0)->font(0).bold());

    // No drops the edit.
    editor.selectProperty(1);
    // The English cell holds All orders, which the save above turned into a phrase. After No that
    // phrase has to be unchanged.
    rowAt(editor, {"Orders"})->setText(1, QStringLiteral("Dropped"));
    m_prompter.answerButton(DlgButton::No);
    editor.selectProperty(15);
    QCOMPARE(phrases.GetTablePhrase(en, QStringLiteral("Orders"), QStringLiteral("TblCaption")),
             QStringLiteral("All orders"));
}

void TestFrmCaptions::unchangedPropertyAsksNothing()
{
    TfrmCaptions editor(*m_form);
    // Filling the grid also sets cell texts. If that counted as an edit, moving on to the next
    // property would ask to save, and FormClose would do so for the last one.
    for (const int id : captionPropertyOrder())
        editor.selectProperty(id);
    editor.FormClose();
    QVERIFY(m_prompter.asked().isEmpty());
    QVERIFY(!m_form->state().fen.IsDirty());
}

void TestFrmCaptions::userValuePairKeepsItsNumber()
{
    TfrmCaptions editor(*m_form);
    editor.selectProperty(6);
    QTreeWidgetItem* second = rowAt(editor, {"customers", "Name", "2"});
    // The phrase name ends in the position of the item within the field's value list, not in its
    // key or its row.
    QCOMPARE(editor.cellProp(second, 2)->PropId, QStringLiteral("FldTagCaption2"));
    // The row c is the second one shown below Amount but the third item of the list, since the
    // item between a and c is no pair. Numbering by row would give FldTagCaption2 and put the text
    // on the wrong value.
    QCOMPARE(editor.cellProp(rowAt(editor, {"Orders", "Amount", "c"}), 1)->PropId,
             QStringLiteral("FldTagCaption3"));
    second->setText(1, QStringLiteral("Two"));
    m_prompter.answerButton(DlgButton::Yes);
    // Closing asks the same question as changing the property.
    editor.FormClose();
    QCOMPARE(m_prompter.messages(), QStringList{"Save the changes for Field User Values?"});
    QCOMPARE(language().GetFieldPhrase(en, QStringLiteral("customers"), QStringLiteral("Name"),
                                       QStringLiteral("FldTagCaption2")),
             QStringLiteral("Two"));
    // This German cell was not touched and showed only the default One. It became a phrase because
    // saving writes every cell.
    QCOMPARE(language().GetFieldPhrase(de, QStringLiteral("customers"), QStringLiteral("Name"),
                                       QStringLiteral("FldTagCaption1")),
             QStringLiteral("One"));
}

void TestFrmCaptions::resetGoesAcrossGaps_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("prefix");
    // Pages 1 and 3 of Orders have names, page 2 none; user values 2 and 3 have phrases, 1 none.
    QTest::newRow("page names") << 15 << "TblPageCaption";
    QTest::newRow("user values") << 6 << "FldTagCaption";
}

void TestFrmCaptions::resetGoesAcrossGaps()
{
    QFETCH(int, id);
    QFETCH(QString, prefix);
    // Taken once, before the reset. The object reads the project's current phrases, so the same
    // variable shows the removal later.
    const EngineLanguage phrases = language();
    // Asks by phrase name alone, without a table, field or language, so it turns false only when
    // no object has that phrase left.
    const auto has = [&](int k) {
        return id == 15 ? phrases.HasTablePhrase(prefix + QString::number(k))
                        : phrases.HasFieldPhrase(prefix + QString::number(k));
    };
    // Phrase 3 has to exist beforehand, or its absence at the end would prove nothing.
    QVERIFY(has(3));
    TfrmCaptions editor(*m_form);
    editor.selectProperty(id);
    // Cancel comes first and must leave the phrases alone; the same command is then confirmed with
    // Ok.
    m_prompter.answerButton(DlgButton::Cancel);
    editor.command(QStringLiteral("Reset"))->trigger();
    QVERIFY(has(3));
    m_prompter.answerButton(DlgButton::Ok);
    editor.command(QStringLiteral("Reset"))->trigger();
    QCOMPARE(m_prompter.messages().last(),
             QStringLiteral("Reset all unicode phrases for '%1'? This action cannot be undone.")
                 .arg(captionProperty(id)->caption));
    // A reset that counted up and stopped at the first missing number would fail here: page names
    // would end at 2 and user values at 1, and number 3 would survive in both cases.
    for (int k = 1; k <= 4; ++k)
        QVERIFY2(!has(k), qPrintable(QString::number(k)));
    QVERIFY(editor.command(QStringLiteral("Reset"))->isEnabled());
    // Reloaded: the defaults show again.
    const QStringList rows = dump(editor);
    QVERIFY(rows.contains(id == 15 ? QStringLiteral("  Page 3 = Page 3 | Page 3")
                                   : QStringLiteral("    c = C | C")));
    QVERIFY(m_prompter.unanswered() == 0);
}

void TestFrmCaptions::importOfMissingFile()
{
    TfrmCaptions editor(*m_form);
    editor.selectProperty(1);
    const QString missing = QDir(m_scratch).filePath(QStringLiteral("no-such-phrases.xml"));
    // The prompter hands the path over as if the user had picked it, so it is the editor that has
    // to notice the missing file.
    m_prompter.answerText(missing);
    editor.command(QStringLiteral("Import"))->trigger();
    QCOMPARE(m_prompter.messages(MsgKind::Error), QStringList{"File " + missing + " does not exists."});
    // The old phrase and a project without changes show that the failed import stopped before
    // touching anything.
    QCOMPARE(language().GetTablePhrase(de, QStringLiteral("customers"), QStringLiteral("TblCaption")),
             QStringLiteral("Kunden"));
    QVERIFY(!m_form->state().fen.IsDirty());
}

void TestFrmCaptions::exportIntoMissingFolder()
{
    TfrmCaptions editor(*m_form);
    editor.selectProperty(1);
    const QString target = QDir(m_scratch).filePath(QStringLiteral("no-such-folder/phrases"));
    // The extension is exchanged, not appended: phrases.txt becomes phrases.xml, as the message
    // below shows. The folder does not exist, so writing has to fail.
    m_prompter.answerText(target + QStringLiteral(".txt"));
    editor.command(QStringLiteral("Export"))->trigger();
    QCOMPARE(m_prompter.asked().first().file.filter, QStringLiteral("XML Files (*.xml *.XML)"));
    QCOMPARE(m_prompter.messages(MsgKind::Error), QStringList{"Failed to save " + target + ".xml"});
}

void TestFrmCaptions::importAsksToSaveFirstAndReloads()
{
    TfrmCaptions editor(*m_form);
    editor.selectProperty(1);
    const QString file = QDir(m_scratch).filePath(QStringLiteral("phrases.xml"));
    // A file left by an earlier run would make the check for its existence pass without any
    // export.
    QFile::remove(file);
    m_prompter.answerText(file);
    editor.command(QStringLiteral("Export"))->trigger();
    QVERIFY(QFile::exists(file));
    // Nothing was edited yet, so the export asks only for the file name and shows no message.
    QVERIFY(m_prompter.messages().isEmpty());

    // An edit, then an import: the edit is saved first (Yes), then the file's phrases replace it.
    rowAt(editor, {"customers"})->setText(2, QStringLiteral("Klienten"));
    // The prompter still remembers the file question of the export. Clearing it lets the positions
    // below count from the import alone.
    m_prompter.clear();
    // Two questions will come, so two answers are queued: the button for the save question, then
    // the path for the file dialog.
    m_prompter.answerButton(DlgButton::Yes);
    m_prompter.answerText(file);
    editor.command(QStringLiteral("Import"))->trigger();
    QCOMPARE(m_prompter.asked().size(), 2);
    QCOMPARE(m_prompter.asked().at(0).message.text, QStringLiteral("Save the changes for Table Captions?"));
    QCOMPARE(m_prompter.asked().at(1).kind, ScriptedPrompter::Kind::OpenFile);
    // The cell went from Kunden to Klienten and was saved, but the file was written before that
    // edit and still holds Kunden. Seeing Kunden in both the grid and the engine proves that the
    // import wrote its phrases and that the grid was loaded again afterwards.
    QCOMPARE(rowAt(editor, {"customers"})->text(2), QStringLiteral("Kunden"));
    QCOMPARE(language().GetTablePhrase(de, QStringLiteral("customers"), QStringLiteral("TblCaption")),
             QStringLiteral("Kunden"));
    // Nothing left to ask on closing.
    m_prompter.clear();
    // The reloaded grid counts as unchanged, although the cell had been edited before the import.
    editor.FormClose();
    QVERIFY(m_prompter.asked().isEmpty());
}

void TestFrmCaptions::findNextAndPrevious()
{
    TfrmCaptions editor(*m_form);
    editor.selectProperty(2);
    // Without a search text there is nothing to go to, so the command is off.
    QVERIFY(!editor.command(QStringLiteral("Next"))->isEnabled());
    // The search ignores case and goes straight to the first match. The heading customers is
    // passed over, as it does not contain the whole text.
    editor.FindChange(QStringLiteral("customerid"));
    QVERIFY(editor.command(QStringLiteral("Next"))->isEnabled());
    QCOMPARE(editor.grid()->currentItem(), rowAt(editor, {"customers", "CustomerID"}));
    // The search runs through the whole tree and not just within one table: it passes Name, Orders
    // and OrderID on the way to the next CustomerID.
    editor.FindNext();
    QCOMPARE(editor.grid()->currentItem(), rowAt(editor, {"Orders", "CustomerID"}));
    editor.FindPrevious();
    QCOMPARE(editor.grid()->currentItem(), rowAt(editor, {"customers", "CustomerID"}));
    // Text typed but never searched for is given up on leaving the box, which returns to the text
    // of the last search.
    editor.findBox()->setText(QStringLiteral("typed"));
    editor.FindExit();
    QCOMPARE(editor.findBox()->text(), QStringLiteral("customerid"));
    // An empty text ends the search: no row stays current and the commands are off again.
    editor.FindChange(QString());
    QVERIFY(!editor.grid()->currentItem());
    QVERIFY(!editor.command(QStringLiteral("Previous"))->isEnabled());
}

void TestFrmCaptions::displayFieldColumnsOfferTheLookupFields()
{
    TfrmCaptions editor(*m_form);
    editor.selectProperty(16);
    QTreeWidgetItem* lookup = rowAt(editor, {"Orders", "CustomerID"});
    QCOMPARE(lookup->text(1), QStringLiteral("Name"));
    // The choices depend on the current row, so it is set before they are asked for.
    editor.grid()->setCurrentItem(lookup);
    const QStringList choices = m_form->fieldsGrid().GetLnkFld(QStringLiteral("customers")).names;
    QVERIFY(choices.contains(QStringLiteral("CustomerID")));
    // The editor has to offer just what the main window's own field grid offers for the lookup
    // table customers, in the same order.
    QCOMPARE(editor.displayFieldChoices(), choices);
    // The cell's editor is a drop-down of those fields; what it holds is posted when the property is saved.
    editor.grid()->editItem(lookup, 2);
    auto* box = editor.grid()->findChild<QComboBox*>();
    QVERIFY(box);
    QCOMPARE(box->count(), choices.size());
    // The choice sits in the open drop-down and not yet in the cell. Closing the form has to take
    // it over first, or the edit would be lost without a question.
    box->setCurrentText(QStringLiteral("CustomerID"));
    m_prompter.answerButton(DlgButton::Yes);
    editor.FormClose();
    QCOMPARE(m_prompter.messages(), QStringList{"Save the changes for Field Display Field #1?"});
    QCOMPARE(language().GetFieldPhrase(de, QStringLiteral("Orders"), QStringLiteral("CustomerID"),
                                       QStringLiteral("FldTagLnkDisplay")),
             QStringLiteral("CustomerID"));
    // A field without a lookup table offers nothing; a row without cells takes no editor.
    editor.grid()->setCurrentItem(rowAt(editor, {"Orders", "Amount"}));
    QVERIFY(editor.displayFieldChoices().isEmpty());
    QVERIFY(!editor.cellProp(rowAt(editor, {"Orders"}), 1));
}

void TestFrmCaptions::showPropertyEditorLocatesTheCurrentField()
{
    const qelvo20::client::EngineTables tables = m_form->state().fen.Project().DB().Tables();
    // This makes Orders and its field Amount the current items of the engine, which is where the
    // editor looks for the row to show first.
    QVERIFY(tables.SetItem(QStringLiteral("Orders")));
    QVERIFY(tables.Item(QStringLiteral("Orders")).Fields().SetItem(QStringLiteral("Amount")));
    QString located;
    QString title;
    // Called by the window in place of the modal loop, while the editor counts as running. If the
    // dialog is not the editor, or running() does not name it, the title stays empty and the
    // comparison below fails.
    m_runDialog = [&](QDialog& dialog) {
        auto* editor = qobject_cast<TfrmCaptions*>(&dialog);
        if (!editor || TfrmCaptions::running() != editor)
            return int(QDialog::Rejected);
        title = editor->windowTitle();
        if (QTreeWidgetItem* row = editor->grid()->currentItem())
            located = row->parent()->text(0) + u'.' + row->text(0);
        // The size is changed just before the dialog ends, so that closing has something new to
        // store.
        editor->resize(640, 480);
        editor->reject();
        return int(QDialog::Rejected);
    };
    // The toolbar command opens the editor at its first property, while ShowPropertyEditor takes
    // the id of the one to show.
    m_form->command(QStringLiteral("dxBarBtnCaptions"))->trigger();
    QCOMPARE(title, QStringLiteral("Multi-Language Property Editor (Table Captions)"));
    m_form->ShowPropertyEditor(3);
    QCOMPARE(title, QStringLiteral("Multi-Language Property Editor (Field Edit Tag Title)"));
    QCOMPARE(located, QStringLiteral("Orders.Amount"));
    // The pointer to the running editor has to be gone once the dialog has returned, or it would
    // point to a destroyed object.
    QVERIFY(!TfrmCaptions::running());
    QVERIFY(m_prompter.asked().isEmpty());
    // The window's size is kept under the editor's key and used again.
    TfrmCaptions again(*m_form);
    QCOMPARE(again.size(), QSize(640, 480));
}

void TestFrmCaptions::multiLanguageOffRefuses()
{
    // The old window is closed first. With the assignment alone, the new window would be created
    // while the old one still had its project open.
    m_form.reset();
    m_form = openWindow(m_fixtureOff);
    bool shown = false;
    // The handler only notes that it was reached; the refusal has to come before any dialog is
    // run.
    m_runDialog = [&](QDialog&) {
        shown = true;
        return int(QDialog::Rejected);
    };
    m_form->ShowPropertyEditor(2);
    QVERIFY(!shown);
    QCOMPARE(m_prompter.messages(MsgKind::Error),
             QStringList{"Multi-Language is not enabled. It must be enabled if you want to use "
                         "Multi-Language Property Editor to set the properties."});
    // Besides the message, the main window turns to the place where the option is set: the
    // settings page, its ASP.NET tab, and in that the general options.
    QCOMPARE(m_form->pcMain()->currentWidget(), m_form->tsSettings());
    QCOMPARE(m_form->PageControl2()->tabText(m_form->PageControl2()->currentIndex()),
             QStringLiteral("ASP.NET"));
    // Looked up by object name below the current tab; it is tested for null before its current
    // page is read.
    auto* options =
        m_form->PageControl2()->currentWidget()->findChild<QTabWidget*>(QStringLiteral("pcOptions"));
    QVERIFY(options);
    QCOMPARE(options->currentWidget()->objectName(), QStringLiteral("TabASPGeneralOptions"));
}

void TestFrmCaptions::brokenLanguageFileCostsItsColumnOnly()
{
    // This must be set before the editor is built, because the editor reads the files in its
    // constructor. The broken name stands in the middle, so german.xml has to move up into the
    // free place and not leave an empty column.
    m_form->state().fen.Project().setLanguageFiles(QStringLiteral("english.xml,broken.xml,german.xml"));
    TfrmCaptions editor(*m_form);
    QCOMPARE(editor.languageNames(), (QStringList{"English", "Deutsch"}));
    const QStringList errors = m_prompter.messages(MsgKind::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(QStringLiteral("broken.xml")), qPrintable(errors.first()));
    editor.selectProperty(1);
    // One column for the labels and one for each of the two languages that could be read.
    QCOMPARE(editor.grid()->columnCount(), 3);
}

void TestFrmCaptions::phrasesSurviveSaveAndReopen()
{
    {
        // The editor refers to the main window, so the block ends its life before the window is
        // closed further down.
        TfrmCaptions editor(*m_form);
        editor.selectProperty(9);
        rowAt(editor, {"Home", "Orders", "Deep"})->setText(2, QStringLiteral("Tief"));
        m_prompter.answerButton(DlgButton::Yes);
        // Leaving the menu texts asks the first save question; reject() below asks the second, for
        // the site title. Rejecting the dialog therefore does not throw edits away without asking.
        editor.selectProperty(7);
        editor.grid()->topLevelItem(0)->setText(1, QStringLiteral("The shop"));
        m_prompter.answerButton(DlgButton::Yes);
        editor.reject();
        QCOMPARE(m_prompter.messages(),
                 (QStringList{"Save the changes for Menu Text?", "Save the changes for Site Title?"}));
    }
    // The path is copied while the window still exists, since the project is opened again from it
    // after the window is gone.
    const QString file = m_form->state().projectFile;
    // This writes the phrases into the project file. The slot is the last one declared and so runs
    // last, and no later test meets the changed texts.
    QVERIFY(m_form->FileSave());
    m_form.reset();
    m_prompter.clear();
    // The window is built directly here, so the project is read back just as it was saved. The
    // lambda is called at once to fill in the services; it reports no web engine and no network,
    // and its exitProgram does nothing, so the test process cannot be ended from inside.
    m_form = std::make_unique<TMainForm>([this] {
        MainFormServices services;
        services.prompter = &m_prompter;
        services.engineFactory = m_factory.get();
        services.webEngineAvailable = [] { return false; };
        services.systemOnline = [] { return false; };
        services.exitProgram = [](int) {};
        return services;
    }());
    m_form->OpenProjFile(file, 0);
    TfrmCaptions editor(*m_form);
    editor.selectProperty(9);
    // Tief can only come from the file, as both the editor and the window that held it were
    // destroyed.
    QCOMPARE(rowAt(editor, {"Home", "Orders", "Deep"})->text(2), QStringLiteral("Tief"));
    // The neighbouring row was not edited, yet it was written with the rest of the grid and has to
    // keep its text.
    QCOMPARE(rowAt(editor, {"Home", "Orders"})->text(2), QStringLiteral("Bestellungen"));
    editor.selectProperty(7);
    QCOMPARE(dump(editor), QStringList{"Site Title = The shop | Shop"});
}

// Widgets need a full QApplication, which this macro creates before the tests run.
QTEST_MAIN(TestFrmCaptions)
#include "tst_frmcaptions.moc"
