// The field inspectors over the engine of the build with the fieldinspectorfixture project: the rows each
// edit-tag and view page shows with the panel beside it, tag clicks, the lookup table inspector, child
// fields and auto fill, validation, row editing, the report rows, the user values with their phrases,
// and the settings after a save and reopen.

#include "gridtestsupport.h"

#include "app/childfields.h"
#include "app/fieldinspectors.h"
#include "app/frmchecklist.h"
#include "database/pane/sqlbuilderform.h"
#include "tablesettings/fieldinspectorrules.h"
#include "widgets/verticalgrid.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QToolButton>

using namespace tavrin;
using widgets::VerticalGrid;

namespace {

// Turns the prompter's messages into short marks such as "n13" for the ids listed here. A notice
// whose text holds a "%1" yields an empty string, because the text shown to the user has the
// argument filled in and can't equal the raw one. Such a notice has to be compared in full, as
// lookupNotices does with id 12. A test that expects a further fixed notice needs its id in this
// list.
QStringList notices(const ScriptedPrompter& prompter)
{
    return gridtest::notices(prompter, {9, 12, 13, 25, 28, 37, 47}, [](int id) {
        const QString text = fieldInspectorNoticeText(id);
        return text.contains(QLatin1String("%1")) ? QString() : text;
    });
}

// The rows a user sees: shown with every category above them, without "vgr".
QString visibleRows(VerticalGrid* grid)
{
    // The names come out in the order of allRows, and the page tests compare the joined string as
    // a whole, so a row that moves fails them just as a missing or extra row does.
    QStringList names;
    for (QTreeWidgetItem* row : grid->allRows()) {
        bool seen = !row->isHidden();
        // The parents are walked because isHidden() tells only an item's own flag: a row under a
        // hidden category still reports itself as not hidden. The walk ends at the first hidden
        // ancestor or above the top level.
        for (QTreeWidgetItem* up = row->parent(); up && seen; up = up->parent())
            seen = !up->isHidden();
        // Three characters are cut off without a look at them, so "vgrEvents" becomes "Events".
        // The expected strings in the data functions are written in this short form.
        if (seen)
            names.append(VerticalGrid::rowName(row).mid(3));
    }
    return names.join(u' ');
}

} // namespace

// One fixture project is built for the whole run, and a fresh window opens on it before each test
// function and each data row. A test usually prepares engine values with setValue, picks table and
// field with show and focus, acts through the tag bars, grids or handlers, then compares three
// places that must agree: the engine, the inspector rows and the cells of the fields grid. Dialogs
// are scripted through the beforeDialog and runDialog hooks, and messages are collected by the
// prompter.
class TestFieldInspectors : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void editPages_data();
    void editPages();
    void viewPages_data();
    void viewPages();
    void tagClicks_data();
    void tagClicks();
    void refusedTagKeepsEngineTag();
    void operatorLists();
    void lookupLists();
    void linkCheck_data();
    void linkCheck();
    void allowAdd();
    void filterAndSortRows();
    void lookupNotices();
    void childFields();
    void autoFill();
    void validation();
    void rowEditing();
    void useLookupTable();
    void reportRowsBetweenFields();
    void userValues();
    void userValuePhrases();
    void savedAndReopened();
    void panels();
    void dateFormats();
    void templateButtons_data();
    void templateButtons();

private:
    void show(const QString& table) { m_grids.showFields(table); }
    void focus(const QString& field);
    void clickTag(const QString& caption);
    QTreeWidgetItem* row(const QString& field) const { return m_grids.fieldRow(field); }
    // Paths are "Table.Field.Property", as in "Orders.Zip.FldHtmlTag", or "Table.Property", as in
    // "Customers.TblAddOpt". The value comes from the engine and not from a grid, so it shows what
    // was really stored.
    QString value(const QString& path) const { return m_grids.engineValue(path); }
    // Takes "path=value" and writes straight to the engine, past the grids and their edit
    // handlers. A page already on screen has to be loaded again before it shows the new value,
    // which is why most tests call this before show and focus. A failed QVERIFY2 ends this helper,
    // not the test that called it.
    void setValue(const QString& assignment)
    {
        QVERIFY2(m_grids.setEngineValue(assignment), qPrintable(assignment));
    }
    FieldInspectors& inspectors() const { return window()->form->fieldsGrid().inspectors(); }
    void edit(VerticalGrid* grid, const QString& rowName, const QVariant& value);
    // A button of a row's in-place editor, opened as a click on the row opens it; null unless exactly one.
    QToolButton* rowButton(VerticalGrid* grid, const QString& rowName, int button);

    gridtest::GridTest m_grids;
    QString m_fixture;
    // The window belongs to m_grids and is replaced by each open(), so it is fetched anew on each
    // use. A pointer to a grid or row kept from before an open() would belong to the earlier
    // window.
    panetest::PaneWindow* window() const { return m_grids.window.get(); }
};

// The engine must be started and the fixture tool must have ended with exit code 0 before a test
// can open anything. The tool's own output is put into the failure text, as the tests themselves
// would show no more than a project that can't be opened.
void TestFieldInspectors::initTestCase()
{
    QString failure;
    QVERIFY2(m_grids.start(&failure), qPrintable(failure));
    // Later tests open this same file again, so none of them may save over it. savedAndReopened
    // therefore saves its changes under a different name in the scratch folder.
    m_fixture = QDir(panetest::scratchFolder()).filePath(QStringLiteral("fieldinspectors.lum"));
    const registeredengine::ToolRun run =
        registeredengine::runTool(QStringLiteral("fieldinspectorfixture"), {m_fixture});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output + run.errors));
}

void TestFieldInspectors::cleanupTestCase()
{
    m_grids.stop();
}

// Runs before each data row too, so changes made to the engine by one row don't reach the next.
// The project is opened first, because the form and the inspectors that are set up here belong to
// the window of that project.
void TestFieldInspectors::init()
{
    m_grids.open(m_fixture);
    window()->form->state().fillFixedLists();
    // The two languages are given by the test rather than taken from the project. They are the
    // ones under which userValuePhrases stores its phrases, and whose phrases must follow when a
    // user value is moved or removed.
    inspectors().languageIds = [] { return QStringList{"de", "fr"}; };
}

void TestFieldInspectors::cleanup()
{
    m_grids.close();
}

// Makes the field's row current, which loads the inspector pages as a user's click would. Setting
// the row that is already current changes nothing in Qt, so a test that wants the same field
// loaded again goes to another field first, for instance focus("City") and then focus("Zip").
void TestFieldInspectors::focus(const QString& field)
{
    QTreeWidgetItem* found = row(field);
    QVERIFY2(found, qPrintable(field));
    window()->form->fieldsGrid().tlFields()->setCurrentItem(found);
    // Messages raised while the field loads are dropped, so what a test reads later comes from its
    // own actions.
    window()->prompter.clear();
}

// Looks through the edit-tag bar first and the view-tag bar second, and clicks the first button
// with that exact caption. "Text" therefore means the edit tag, while "Formatted Text" and "Image"
// are found in the second bar. A caption in neither bar fails the test.
void TestFieldInspectors::clickTag(const QString& caption)
{
    for (const char* bar : {"EditTag", "ViewAs"})
        for (QAction* action : inspectors().bar(QString::fromLatin1(bar))->actions())
            if (action->text() == caption) {
                // A disabled button is clicked the way the bar would pass it on.
                if (action->isEnabled()) {
                    action->trigger();
                } else {
                    // trigger() would toggle a checkable action before telling the handler. Here
                    // the handler is called directly, so the check state has to be flipped first.
                    // refusedTagKeepsEngineTag comes this way: "Text" is disabled for the BLOB
                    // field, and the handler must bring the old button back.
                    action->setChecked(!action->isChecked());
                    inspectors().EditTagBtnChange(action);
                }
                return;
            }
    QFAIL(qPrintable("no tag button " + caption));
}

// Sets a row's value in the order a user would: the row becomes current first, then takes the
// value. useLookupTable depends on this, because it checks that the edited row is still the
// current one after the page has changed.
void TestFieldInspectors::edit(VerticalGrid* grid, const QString& rowName, const QVariant& value)
{
    QTreeWidgetItem* target = grid->findRow(rowName);
    QVERIFY2(target, qPrintable(rowName));
    grid->setCurrentItem(target);
    grid->setValue(target, value);
}

QToolButton* TestFieldInspectors::rowButton(VerticalGrid* grid, const QString& rowName, int button)
{
    grid->closeInPlaceEditor();
    // Widgets released with deleteLater() stay children of the viewport until their deferred
    // delete is handled. Without this step the buttons of the earlier editor could still be found
    // below, and the count of exactly one would fail.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    grid->focusRow(grid->findRow(rowName), true);
    // The buttons are told apart by object name, "button0", "button1" and so on, counted from
    // zero.
    const QList<QToolButton*> found =
        grid->viewport()->findChildren<QToolButton*>(QStringLiteral("button%1").arg(button));
    return found.size() == 1 ? found.first() : nullptr;
}

// ---------------------------------------------------------------- pages

void TestFieldInspectors::editPages_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("panel");

    QTest::newRow("Text of a text field")
        << "Zip"
        << "Text"
        << "InputAttributes InputTagType InputTagSize InputTagMaxLen InputTagStep EditCustomAttributes "
           "Events "
           "LinkTable ModalLookup ModalLookupPageSize ForceSelection DropdownWidth DropdownHeight "
           "OptionTemplate "
           "CustomMessage Validation Validate ValidateRequired ErrorMsg CheckDuplicate EditTemplate"
        << "Values";
    // Against the same tag on Zip above, PopupCalendar is the one extra row, between
    // ValidateRequired and ErrorMsg. dateFormats shows the other way to get it: giving a text
    // field the format "Date/Time".
    QTest::newRow("Text of a date field offers the picker")
        << "Shipped"
        << "Text"
        << "InputAttributes InputTagType InputTagSize InputTagMaxLen InputTagStep EditCustomAttributes "
           "Events "
           "LinkTable ModalLookup ModalLookupPageSize ForceSelection DropdownWidth DropdownHeight "
           "OptionTemplate "
           "CustomMessage Validation Validate ValidateRequired PopupCalendar ErrorMsg CheckDuplicate "
           "EditTemplate"
        << "Values";
    QTest::newRow("Password")
        << "Zip"
        << "Password"
        << "InputAttributes InputTagSize InputTagMaxLen CheckPwdStrength GenPwd EditCustomAttributes Events "
           "CustomMessage Validation Validate ValidateRequired ErrorMsg CheckDuplicate EditTemplate"
        << "Hidden";
    QTest::newRow("Select of a numeric field hides Multiple")
        << "Big"
        << "Select"
        << "SelectAttributes SelectSearch EditCustomAttributes Events LinkTable ModalLookup "
           "ModalLookupPageSize "
           "OptionTemplate CustomMessage Validation ValidateRequired ErrorMsg CheckDuplicate EditTemplate"
        << "Values";
    // Differs from the numeric field above in two ways: SelectMulti comes in after
    // SelectAttributes, and the lookup table panel takes the place of the user values panel.
    QTest::newRow("Select of a lookup text field")
        << "Ref"
        << "Select"
        << "SelectAttributes SelectMulti SelectSearch EditCustomAttributes Events LinkTable ModalLookup "
           "ModalLookupPageSize OptionTemplate CustomMessage Validation ValidateRequired ErrorMsg "
           "CheckDuplicate "
           "EditTemplate"
        << "Table";
    // Radio shows RepeatColumns and Dropdown, which the Select pages lack, and the two dropdown
    // sizes without Multiple being on. On a Select those sizes appear once Multiple is ticked, as
    // useLookupTable checks.
    QTest::newRow("Radio of a lookup field") << "CustID"
                                             << "Radio"
                                             << "InputAttributes EditCustomAttributes Events LinkTable "
                                                "ModalLookup ModalLookupPageSize RepeatColumns "
                                                "Dropdown DropdownWidth DropdownHeight OptionTemplate "
                                                "CustomMessage Validation ValidateRequired ErrorMsg "
                                                "CheckDuplicate EditTemplate"
                                             << "Table";
    QTest::newRow("TextArea")
        << "Notes"
        << "TextArea"
        << "TAAttributes TACols TARows EditCustomAttributes Events TAEditor CustomMessage Validation "
           "ValidateRequired ErrorMsg CheckDuplicate EditTemplate"
        << "Hidden";
    QTest::newRow("File of a BLOB: no Multiple, no Check duplicate")
        << "Photo"
        << "File"
        << "InputAttributes InputTagSize FileUpload FileAccept FileCapture FileNameFld FileTypeFld "
           "FileSizeFld "
           "FileWidthFld FileHeightFld UploadFolder ResizeImage ResizeWidth ResizeHeight AllowedFileExt "
           "MaxFileSize "
           "MaxFileCount EditCustomAttributes Events CustomMessage Validation ValidateRequired ErrorMsg "
           "EditTemplate"
        << "Hidden";
    QTest::newRow("Hidden of a lookup field")
        << "CustID"
        << "Hidden"
        << "InputAttributes HiddenValue EditCustomAttributes Events LinkTable "
           "ModalLookup ModalLookupPageSize"
        << "Table";
    // The rows are the same as for the lookup field above; the panel alone differs. Zip shows the
    // user values panel under "Text", so it is the Hidden tag that closes it here.
    QTest::newRow("Hidden with values shows no panel")
        << "Zip"
        << "Hidden"
        << "InputAttributes HiddenValue EditCustomAttributes Events LinkTable ModalLookup "
           "ModalLookupPageSize"
        << "Hidden";
}

// The click must leave three things in step: the button that is down, the rows of the page and the
// panel beside it.
void TestFieldInspectors::editPages()
{
    QFETCH(QString, field);
    QFETCH(QString, tag);
    QFETCH(QString, rows);
    QFETCH(QString, panel);
    show("Orders");
    focus(field);
    clickTag(tag);
    QCOMPARE(inspectors().GetDownButtonCaption("EditTag"), tag);
    QCOMPARE(visibleRows(inspectors().vgEditTag()), rows);
    FieldsGridArea& grid = window()->form->fieldsGrid();
    const QString shown = !grid.dpUserValues()->isHidden()    ? QStringLiteral("Values")
                          : !grid.dpLookupTable()->isHidden() ? QStringLiteral("Table")
                                                              : QStringLiteral("Hidden");
    QCOMPARE(shown, panel);
    // The chain above names the first panel found open, so with both open it would still answer
    // "Values" and could match. This check rules that out: at most one of the two may be open.
    QVERIFY(grid.dpUserValues()->isHidden() || grid.dpLookupTable()->isHidden());
}

// The format is written to the engine before the page is loaded, and shownFormat is what the
// Format row then displays. The two can differ, as the first row shows.
void TestFieldInspectors::viewPages_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("shownFormat");

    // These rows close each view page, just before ViewTemplate, whatever the tag and format are,
    // so they are written once and put into each expected string.
    const QString links =
        "Hyperlink HrefFld HrefFldOrig Target APrefix ASuffix ACustomAttributes Tooltip TooltipFld "
        "TooltipWidth";
    // "Fancy" isn't a format the page knows. The row falls back to "None", and no format-specific
    // rows appear.
    QTest::newRow("unknown format shows None")
        << "Zip"
        << "Formatted Text"
        << "Fancy"
        << "Div Align Italic Bold Format ViewCustomAttributes " + links + " ViewTemplate"
        << "None";
    // Here the text is shown as stored, yet DTNamedFormat and FormatPattern stay hidden. The rows
    // follow the exact spelling "Date/Time", as the next data row shows with both of them present.
    QTest::newRow("date/time in another case hides its rows")
        << "Shipped"
        << "Formatted Text"
        << "date/time"
        << "Div Align Italic Bold Format ViewCustomAttributes " + links + " ViewTemplate"
        << "date/time";
    QTest::newRow("Date/Time")
        << "Shipped"
        << "Formatted Text"
        << "Date/Time"
        << "Div Align Italic Bold Format DTNamedFormat FormatPattern ViewCustomAttributes " + links +
               " ViewTemplate"
        << "Date/Time";
    QTest::newRow("memo with String")
        << "Notes"
        << "Formatted Text"
        << "String"
        << "Div Align Italic Bold Format StringFunc MemoReplaceCrLf MemoMaxLength ViewCustomAttributes " +
               links + " ViewTemplate"
        << "String";
    // The Image page has no Format row in view, but the row still exists in the grid and can be
    // read. With an empty stored format it holds "None".
    QTest::newRow("Image") << "Photo"
                           << "Image"
                           << ""
                           << "Image Width Height Alt ViewResizeImage ViewCustomAttributes " + links +
                                  " ViewTemplate"
                           << "None";
}

void TestFieldInspectors::viewPages()
{
    QFETCH(QString, field);
    QFETCH(QString, tag);
    QFETCH(QString, format);
    QFETCH(QString, rows);
    QFETCH(QString, shownFormat);
    setValue("Orders." + field + ".FldFmtType=" + format);
    show("Orders");
    focus(field);
    clickTag(tag);
    // The engine keeps the tag as the button's caption in capitals, so "Formatted Text" is stored
    // as "FORMATTED TEXT".
    QCOMPARE(value("Orders." + field + ".FldViewTag"), tag.toUpper());
    QCOMPARE(visibleRows(inspectors().vgViewTag()), rows);
    QCOMPARE(VerticalGrid::valueText(inspectors().vgViewTag()->findRow("vgrFormat")), shownFormat);
}

// ---------------------------------------------------------------- tag clicks

void TestFieldInspectors::tagClicks_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("enabled"); // the edit-tag buttons before the click: E enabled, - not
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("asked");

    QTest::newRow("BLOB: only File, no file-name field")
        << "Orders"
        << "Photo"
        << "File"
        << "------E-" << QStringList{"Orders.Photo.FldHtmlTag=FILE", "Orders.Photo.FileNameFld="}
        << QStringList{};
    // A text field that becomes a File field stores the file name in itself, so FileNameFld is set
    // to the field's own name and the user is told so. The BLOB above gets no name field and no
    // notice.
    QTest::newRow("text with File names itself, notice 13")
        << "Orders"
        << "Zip"
        << "File"
        << "EEEEEEEE" << QStringList{"Orders.Zip.FldHtmlTag=FILE", "Orders.Zip.FileNameFld=Zip"}
        << QStringList{"n13"};
    QTest::newRow("GUID may take File")
        << "Orders"
        << "Tag"
        << "File"
        << "EEEEEEEE" << QStringList{"Orders.Tag.FldHtmlTag=FILE"} << QStringList{"n13"};
    // The button is disabled, so clickTag hands the click to the handler directly. The engine must
    // still hold TEXT afterwards, and no message is shown.
    QTest::newRow("integer may not") << "Orders"
                                     << "Big"
                                     << "File"
                                     << "EEEEEE-E" << QStringList{"Orders.Big.FldHtmlTag=TEXT"}
                                     << QStringList{};
    // Notice 47 informs but doesn't refuse: SELECT is stored all the same.
    QTest::newRow("auto-increment: notice 47 and stored")
        << "Orders"
        << "OrderID"
        << "Select"
        << "EEEEEE-E" << QStringList{"Orders.OrderID.FldHtmlTag=SELECT"} << QStringList{"n47"};
}

void TestFieldInspectors::tagClicks()
{
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QString, tag);
    QFETCH(QString, enabled);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, asked);
    show(table);
    focus(field);
    QString states;
    for (QAction* action : inspectors().bar("EditTag")->actions())
        states += action->isEnabled() ? u'E' : u'-';
    QCOMPARE(states, enabled);
    clickTag(tag);
    // The path is the part before the first "=", and the value read is joined to it again. An
    // empty expected value can be checked this way, and a failure prints the path along with the
    // value.
    for (const QString& line : expected)
        QCOMPARE(line.section(u'=', 0, 0) + u'=' + value(line.section(u'=', 0, 0)), line);
    // Read before the second click below, so that a message raised by that click can't be counted
    // with those of the first.
    QCOMPARE(notices(window()->prompter), asked);
    // Clicking the down button keeps it down.
    const QString down = inspectors().GetDownButtonCaption("EditTag");
    clickTag(down);
    QCOMPARE(inspectors().GetDownButtonCaption("EditTag"), down);
}

// A refused tag must leave no trace in four places: the engine value, the button that is down, the
// page shown and the cell in the fields grid.
void TestFieldInspectors::refusedTagKeepsEngineTag()
{
    show("Orders");
    focus("Photo");
    clickTag("Text");
    QCOMPARE(value("Orders.Photo.FldHtmlTag"), QString("FILE"));
    QCOMPARE(inspectors().GetDownButtonCaption("EditTag"), QString("File"));
    QVERIFY(!inspectors().vgEditTag()->findRow("vgrFileUpload")->isHidden());
    QCOMPARE(row("Photo")->text(window()->form->fieldsGrid().column(FieldColumn::colEditTag)),
             QString("FILE"));

    // A field that is not updatable shows no page.
    show("Customers");
    focus("Stamp");
    QCOMPARE(inspectors().GetDownButtonCaption("EditTag"), QString());
    QVERIFY(inspectors().vgEditTag()->isHidden());
    QCOMPARE(inspectors().lbEditTagNA()->text(), QString("The field is not updatable."));
}

// The operator list belongs to the grid column and not to a single cell, so it has to be changed
// to suit the focused field. The integer field CustID has no "LIKE" at first, gets it while
// sorting and searching are on, and loses it again when they go off. A stored "LIKE" would then be
// missing from the list, so it is replaced by "=".
void TestFieldInspectors::operatorLists()
{
    show("Orders");
    focus("CustID");
    FieldsGridArea& grid = window()->form->fieldsGrid();
    const int column = grid.column(FieldColumn::colSearchOperator);
    QVERIFY(!grid.grid()->columnDefinition(column).items.contains("LIKE"));
    // Sort/search on: the text operators come, and "LIKE" is kept; off again: reset to "=".
    inspectors().ApplyVirtualLookup("True");
    QVERIFY(grid.grid()->columnDefinition(column).items.contains("LIKE"));
    QCOMPARE(value("Orders.CustID.FldSrchOpr"), QString("LIKE"));
    inspectors().ApplyVirtualLookup("False");
    QCOMPARE(value("Orders.CustID.FldSrchOpr"), QString("="));
    QCOMPARE(row("CustID")->text(column), QString("="));
    // A text field keeps "LIKE" either way.
    focus("Ref");
    inspectors().ApplyVirtualLookup("False");
    QCOMPARE(value("Orders.Ref.FldSrchOpr"), QString("LIKE"));
    // The engine is written even when the focused row is another field's.
    setValue("Orders.CustID.FldSrchOpr=LIKE");
    setValue("Orders.CustID.FldVirtualLookup=T");
    ObjectTreeEngine& engine = *m_grids.engine;
    // Moves the engine to CustID while the grid still has Ref in focus. The reset to "=" must go
    // to the engine's current field, and the cell of the focused row must keep its "LIKE".
    engine.setCurrentField("Orders", "CustID");
    inspectors().ApplyVirtualLookup("False");
    QCOMPARE(value("Orders.CustID.FldSrchOpr"), QString("="));
    QCOMPARE(row("Ref")->text(column), QString("LIKE"));
}

// ---------------------------------------------------------------- lookup

void TestFieldInspectors::lookupLists()
{
    VerticalGrid* grid = inspectors().vgLookupTable();
    // The signal has to come before the list is read, because the items are put in when the
    // drop-down is about to open. Reading them without it would give whatever the row held before.
    const auto items = [grid](const QString& name) {
        QTreeWidgetItem* target = grid->findRow(name);
        emit grid->dropDownShowing(target);
        return VerticalGrid::editor(target).items;
    };
    show("Orders");
    focus("CustID");
    QCOMPARE(items("vgrLinkTableName"), (QStringList{"", "Customers", "Orders"}));
    // The same two tables as in the lookup list above, but here the field's own table comes first.
    QCOMPARE(items("vgrParentTbl1"), (QStringList{"", "Orders", "Customers"}));
    // Three entries are enough here: the empty choice, then fields of the lookup table Customers.
    // The rest of the list isn't checked.
    QCOMPARE(items("vgrLinkFld").mid(0, 3), (QStringList{"", "CustID", "Name"}));
    // A detail table with detail add shows its parent tables.
    QVERIFY(!grid->findRow("vgrParentTbl1")->isHidden());
    QVERIFY(inspectors().button("dxBarBtnLookupAdvanced")->isEnabled());
    // The display field's picture opens the captions editor (here refused: no multi-language).
    window()->prompter.clear();
    emit grid->headerImageClicked(grid->findRow("vgrLinkDispFld2"));
    QCOMPARE(window()->prompter.messages().size(), 1);
    QVERIFY(window()->prompter.messages().first().startsWith("Multi-Language is not enabled."));
    // A report is offered only to its own fields.
    show("Sales");
    focus("CustID");
    QCOMPARE(items("vgrLinkTableName"), (QStringList{"", "Customers", "Orders", "Sales"}));
}

// Each row names the current field, the engine values to set first, the link field to choose and
// the messages expected, marked "warn:" for a warning and "other:" for any other kind. An empty
// list means that the choice must pass in silence.
void TestFieldInspectors::linkCheck_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QStringList>("asked");

    QTest::newRow("VARCHAR link for INTEGER warns")
        << "CustID" << QStringList{} << "Name"
        << QStringList{
               "warn:Data types not matching. Data type of current field is adInteger but that of the "
               "selected \"link field\"\r\nis adVarWChar. Lookup may not work properly."};
    // The field gets its lookup table through the setup. An INTEGER link beside a BIGINT field has
    // a different type but must not count as a mismatch.
    QTest::newRow("INTEGER link for BIGINT does not")
        << "Big" << QStringList{"Orders.Big.FldTagLnkTbl=Customers"} << "CustID" << QStringList{};
    // The same pair of fields as in the first row, which warned there. Allowing several values on
    // the current field is the one change, and it turns the type check off.
    QTest::newRow("multi-select current field: no type warning")
        << "CustID" << QStringList{"Orders.CustID.FldSelectMultiple=T"} << "Name" << QStringList{};
    QTest::newRow("multi-select link field warns")
        << "Ref" << QStringList{} << "Code"
        << QStringList{"warn:Fields allowing multiple selection should not be used as Link Field."};
}

void TestFieldInspectors::linkCheck()
{
    QFETCH(QString, field);
    QFETCH(QStringList, setup);
    QFETCH(QString, link);
    QFETCH(QStringList, asked);
    for (const QString& assignment : setup)
        setValue(assignment);
    show("Orders");
    focus(field);
    // Some data rows already have a lookup table and others may not. Customers is chosen where the
    // row is hidden or empty, since the link field's list depends on a lookup table.
    if (inspectors().vgLookupTable()->findRow("vgrLinkTableName")->isHidden() ||
        VerticalGrid::valueText(inspectors().vgLookupTable()->findRow("vgrLinkTableName")).isEmpty())
        inspectors().vgLookupTable()->setValue(inspectors().vgLookupTable()->findRow("vgrLinkTableName"),
                                               "Customers");
    inspectors().LoadLookupPanel();
    // Loading the panel or choosing the table may have produced messages. They are dropped so that
    // those of the link field edit alone are compared.
    window()->prompter.clear();
    edit(inspectors().vgLookupTable(), "vgrLinkFld", link);
    QStringList actual;
    for (const auto& question : window()->prompter.asked())
        actual.append((question.message.kind == MsgKind::Warning ? "warn:" : "other:") +
                      question.message.text);
    QCOMPARE(actual, asked);
    // Holds for the rows with a warning too: the user is warned, but the chosen link field is
    // stored.
    QCOMPARE(value("Orders." + field + ".FldTagLnkFld"), link);
}

// Ticking Allow add reaches into the lookup table as well as the current field: Customers and its
// display field Name get their add options turned on. Stamp is made the second display field on
// purpose, because it isn't updatable and must be passed over. Code isn't a display field and
// stays off.
void TestFieldInspectors::allowAdd()
{
    setValue("Orders.CustID.FldSelectFilter=Region > 1");
    setValue("Orders.CustID.FldTagLnkDisp2=Stamp");
    show("Orders");
    focus("CustID");
    edit(inspectors().vgLookupTable(), "vgrAllowAdd", "True");
    QCOMPARE(value("Orders.CustID.FldSelectAllowAdd"), QString("T"));
    QVERIFY(!inspectors().vgLookupTable()->findRow("vgrAllowAdd")->icon(1).isNull());
    QCOMPARE(value("Customers.TblAddOpt"), QString("T"));
    QCOMPARE(value("Customers.Name.FldAddOpt"), QString("T"));
    // Not updatable: left as it was.
    QCOMPARE(value("Customers.Stamp.FldAddOpt"), QString("F"));
    QCOMPARE(value("Customers.Code.FldAddOpt"), QString("F"));
    QCOMPARE(notices(window()->prompter), QStringList{"n25"});

    // The check list: Stamp cannot be ticked; OK writes the ticks.
    QStringList offered;
    inspectors().beforeDialog = [&offered](QWidget& dialog) {
        auto& list = dynamic_cast<TfrmCheckList&>(dialog);
        QCOMPARE(TfrmCheckList::registered(), &list);
        for (int index = 0; index < list.count(); ++index)
            offered.append(list.caption(index) + (list.isChecked(index) ? "+" : "-"));
        list.setChecked(list.indexOf("Code"), true);
        list.setChecked(list.indexOf("Name"), false);
    };
    // Stands for the user pressing OK without a modal loop, which would block the test. The ticks
    // set in beforeDialog are then taken as accepted.
    window()->runDialog = [](QDialog&) { return int(QDialog::Accepted); };
    inspectors().vgrAllowAddEditPropertiesButtonClick();
    QCOMPARE(offered, (QStringList{"CustID-", "Name+", "Code-", "Region-", "Stamp-"}));
    QCOMPARE(value("Customers.Code.FldAddOpt"), QString("T"));
    QCOMPARE(value("Customers.Name.FldAddOpt"), QString("F"));

    // Without a lookup table.
    focus("Zip");
    window()->prompter.clear();
    inspectors().vgrAllowAddEditPropertiesButtonClick();
    QCOMPARE(window()->prompter.messages(),
             QStringList{"Please setup lookup table for current field first."});
}

// A filter and the sort and search options exclude each other. While the filter has text, both
// rows are read-only and hold an invalid value, so they show neither True nor False. Emptying the
// filter makes them editable again.
void TestFieldInspectors::filterAndSortRows()
{
    show("Orders");
    focus("CustID");
    VerticalGrid* grid = inspectors().vgLookupTable();
    QVERIFY(!VerticalGrid::editor(grid->findRow("vgrAllowSort")).readOnly);
    edit(grid, "vgrLinkFilter", "Region > 1");
    QCOMPARE(value("Orders.CustID.FldSelectFilter"), QString("Region > 1"));
    for (const char* name : {"vgrAllowSort", "vgrAllowSearch"}) {
        QVERIFY(VerticalGrid::editor(grid->findRow(name)).readOnly);
        QVERIFY(!VerticalGrid::value(grid->findRow(name)).isValid());
    }
    edit(grid, "vgrLinkFilter", "");
    QVERIFY(!VerticalGrid::editor(grid->findRow("vgrAllowSort")).readOnly);
    // The filter editor: the trimmed text is stored, notice 19 names "Filter".
    inspectors().beforeDialog = [](QWidget& dialog) {
        auto& builder = dynamic_cast<TSQLBuilderForm&>(dialog);
        QCOMPARE(builder.FTableName, QString("Customers"));
        builder.mmWhere()->setPlainText("  Region = 2 ");
    };
    window()->runDialog = [](QDialog&) { return int(QDialog::Accepted); };
    window()->prompter.clear();
    inspectors().vgrLinkFilterEditPropertiesButtonClick();
    QCOMPARE(value("Orders.CustID.FldSelectFilter"), QString("Region = 2"));
    QCOMPARE(window()->prompter.messages().size(), 1);
    QVERIFY(window()->prompter.messages().first().contains("'Filter'"));
}

void TestFieldInspectors::lookupNotices()
{
    show("Orders");
    focus("Ref");
    VerticalGrid* grid = inspectors().vgLookupTable();
    // A parent field that has no lookup of its own is accepted with a warning.
    edit(grid, "vgrParentFld1", "CustID");
    QCOMPARE(window()->prompter.messages(), QStringList());
    edit(grid, "vgrParentFld1", "Zip");
    QCOMPARE(window()->prompter.messages(), QStringList{fieldInspectorNoticeText(12).arg("Zip")});
    QCOMPARE(value("Orders.Ref.FldParentSelect"), QString("Zip"));

    // Sort/search beside a filter: notice 37; searching without sorting has no effect.
    window()->prompter.clear();
    // Written straight to the engine so that the filter is present without the filter row's own
    // edit rules having run.
    setValue("Orders.Ref.FldSelectFilter=Region > 1");
    inspectors().ApplyVirtualLookup("True");
    QCOMPARE(notices(window()->prompter), QStringList{"n37"});
    // The filter is taken away and sorting turned off before the next check, so that the message
    // about searching can have no other cause.
    setValue("Orders.Ref.FldSelectFilter=");
    inspectors().ApplyVirtualLookup("False");
    window()->prompter.clear();
    inspectors().ApplyVirtualLookupSearch("True");
    QCOMPARE(window()->prompter.messages(),
             QStringList{"Allow Sort/Search is disabled. This setting has no effect."});
    // The message tells the user that the setting has no effect for now, but the setting is
    // stored.
    QCOMPARE(value("Orders.Ref.FldVirtualLookupSearch"), QString("T"));
}

// ---------------------------------------------------------------- child fields and auto fill

void TestFieldInspectors::childFields()
{
    show("Orders");
    focus("CustID");
    window()->runDialog = [](QDialog&) { return int(QDialog::Accepted); };
    QList<ChildFieldRecord> loaded;
    QString caption;
    inspectors().beforeDialog = [&](QWidget& dialog) {
        auto& children = dynamic_cast<TfrmChildField&>(dialog);
        QCOMPARE(inspectors().openChildFields(), &children);
        caption = children.windowTitle();
        loaded = children.records();
        // The link lists follow the lookup table of the record being edited.
        QVERIFY(children.items("LinkField").isEmpty());
        // Sets a value in the column of record 2, which also makes that record the current one.
        // The link list was empty and must now offer the fields of Customers.
        children.vgChildField()->setValue(children.vgChildField()->findRow("LookupTable"), "Customers", 2);
        QCOMPARE(children.currentRecord(), 2);
        QVERIFY(children.items("LinkField").contains("Name"));
        // Clear Street, add Zip as a new child.
        QList<ChildFieldRecord> records = loaded;
        records[1].clear();
        records[2].Field = "Zip";
        records[2].EditTag = "RADIO";
        records[2].LookupTable = "Customers";
        records[2].LinkField = "Name";
        records[2].DisplayField[0] = "Name";
        records[2].FilterField = "Region";
        children.setRecords(records);
    };
    inspectors().dxBarBtnLookupAdvancedClick();
    QCOMPARE(caption, QString("Child Fields (Parent Field - CustID)"));
    QVERIFY(loaded.size() >= 2);
    QCOMPARE(loaded.at(0).Field, QString("City"));
    QCOMPARE(loaded.at(0).FilterField, QString("Region"));
    QCOMPARE(loaded.at(1).Field, QString("Street"));
    QCOMPARE(loaded.at(1).FilterField, QString("Name"));
    QVERIFY(loaded.at(2).isEmpty());
    // Street has two parents: "Other" in the first slot and CustID in the second. Clearing its
    // record must empty the second slot with its filter field and leave the first alone, since
    // that link belongs to another parent.
    QCOMPARE(value("Orders.Street.FldParentSelect2"), QString());
    QCOMPARE(value("Orders.Street.FldSelectFilterFld2"), QString());
    QCOMPARE(value("Orders.Street.FldParentSelect"), QString("Other"));
    QCOMPARE(value("Orders.Zip.FldParentSelect"), QString("CustID"));
    QCOMPARE(value("Orders.Zip.FldSelectFilterFld"), QString("Region"));
    // The record says nothing of this setting; linking a new child turns it on.
    QCOMPARE(value("Orders.Zip.FldAjax"), QString("T"));
    QCOMPARE(value("Orders.Zip.FldHtmlTag"), QString("RADIO"));
    QCOMPARE(row("Zip")->text(window()->form->fieldsGrid().column(FieldColumn::colEditTag)),
             QString("RADIO"));
    QVERIFY(!inspectors().openChildFields());

    // A four-slot child and an unknown name: reported, nothing written, and the dialog opens again with
    // the user's records; its menu then removes the two records and OK writes the rest.
    window()->prompter.clear();
    int round = 0;
    QStringList kept;
    QStringList atSecondRound;
    // Runs once for each time the dialog opens. After the first part the records are City and Zip,
    // so renaming record 1 to Full also takes Zip out of the list. Full keeps Zip's tag, which is
    // why kept holds "Full:RADIO", while the new record 2 has no tag and gives "Nowhere:".
    inspectors().beforeDialog = [&](QWidget& dialog) {
        auto& children = dynamic_cast<TfrmChildField&>(dialog);
        QList<ChildFieldRecord> records = children.records();
        if (++round == 1) {
            records[0].EditTag = "CHECKBOX";
            records[1].Field = "Full";
            records[2].Field = "Nowhere";
            children.setRecords(records);
            atSecondRound.append(value("Orders.City.FldHtmlTag"));
            return;
        }
        atSecondRound.append(value("Orders.City.FldHtmlTag"));
        atSecondRound.append(value("Orders.Full.FldAjax"));
        atSecondRound.append(window()->prompter.messages(MsgKind::Error).join(u'|'));
        for (const ChildFieldRecord& record : records.mid(0, 3))
            kept.append(record.Field + ":" + record.EditTag);
        // From the higher record to the lower, so that removing the first of them can't change the
        // position of the one still to be removed.
        for (int record : {2, 1}) {
            children.setCurrentRecord(record);
            children.removeCurrentAction()->trigger();
        }
    };
    inspectors().dxBarBtnLookupAdvancedClick();
    QCOMPARE(round, 2);
    // City's new tag was valid, but it must not be written while other records in the list are
    // refused. Entry 0 was read before the first OK and entry 1 after it: both are SELECT.
    // CHECKBOX arrives with the second OK.
    QCOMPARE(atSecondRound.at(0), QString("SELECT"));
    QCOMPARE(atSecondRound.at(1), QString("SELECT"));
    QCOMPARE(atSecondRound.at(2), QString("F"));
    QVERIFY(atSecondRound.at(3).contains("'Full'"));
    QVERIFY(atSecondRound.at(3).contains("'Nowhere'"));
    // Both bad names are reported in one message, not one message for each.
    QCOMPARE(window()->prompter.messages(MsgKind::Error).size(), 1);
    QCOMPARE(kept, (QStringList{"City:CHECKBOX", "Full:RADIO", "Nowhere:"}));
    QCOMPARE(value("Orders.City.FldHtmlTag"), QString("CHECKBOX"));
    QCOMPARE(value("Orders.Full.FldAjax"), QString("F"));
    // Zip's link to CustID was made in the first part and ends here, because no record names Zip
    // any more.
    QCOMPARE(value("Orders.Zip.FldParentSelect"), QString());
    QCOMPARE(row("City")->text(window()->form->fieldsGrid().column(FieldColumn::colEditTag)),
             QString("CHECKBOX"));

    // "Remove all fields" empties every record; OK unlinks every child.
    QStringList afterClear;
    inspectors().beforeDialog = [&afterClear](QWidget& dialog) {
        auto& children = dynamic_cast<TfrmChildField&>(dialog);
        children.removeAllAction()->trigger();
        for (const ChildFieldRecord& record : children.records())
            if (!record.isEmpty())
                afterClear.append(record.Field);
    };
    inspectors().dxBarBtnLookupAdvancedClick();
    QCOMPARE(afterClear, QStringList());
    QCOMPARE(value("Orders.City.FldParentSelect"), QString());
    // Outside the dialog the menu commands do nothing.
    inspectors().dxBarBtnRemoveAllChildFieldClick();
}

// Auto fill is kept as two lists divided by "||" and matched by position: the first target takes
// the first source, and so on. A field that can't be a parent gets a message instead of the
// dialog.
void TestFieldInspectors::autoFill()
{
    show("Orders");
    focus("Zip");
    window()->prompter.clear();
    inspectors().vgrAutoFillEditPropertiesButtonClick();
    QCOMPARE(window()->prompter.messages(), QStringList{AutoFillEditor::improperParentText()});

    setValue("Orders.CustID.FldAutoFillTargetFields=City||Zip");
    // "Vanished" isn't a field of the lookup table. The pair must still load, with Zip as the
    // target and an empty source, which is what "Zip<" below checks.
    setValue("Orders.CustID.FldAutoFillSourceFields=Name||Vanished");
    focus("CustID");
    QStringList targets;
    inspectors().beforeDialog = [&targets](QWidget& dialog) {
        auto& fill = dynamic_cast<TfrmAutoFill&>(dialog);
        for (const AutoFillRow& entry : fill.rows())
            targets.append(entry.target + "<" + entry.source);
        QVERIFY(fill.tlAutoFill()->headerItem()->text(1).contains("Lookup Table - Customers"));
        // Street's place in the list isn't assumed; it is looked up by its target name before the
        // source is set.
        for (int index = 0; index < fill.rows().size(); ++index)
            if (fill.rows().at(index).target == "Street")
                fill.setSource(index, "Code");
    };
    window()->runDialog = [](QDialog&) { return int(QDialog::Accepted); };
    inspectors().vgrAutoFillEditPropertiesButtonClick();
    QVERIFY(targets.contains("City<Name"));
    QVERIFY(targets.contains("Zip<"));
    QVERIFY(!targets.contains("CustID<"));
    // Pairs without a source are not written. City keeps Name, Zip drops out because its source
    // was lost, and Street comes in with Code, so both lists again have two entries in the same
    // order.
    QCOMPARE(value("Orders.CustID.FldAutoFillTargetFields"), QString("City||Street"));
    QCOMPARE(value("Orders.CustID.FldAutoFillSourceFields"), QString("Name||Code"));
}

// ---------------------------------------------------------------- edit tag rows

void TestFieldInspectors::validation()
{
    show("Orders");
    focus("Zip");
    VerticalGrid* grid = inspectors().vgEditTag();
    // Shortens the visible argument rows to letters: "M" for the minimum row, "A" for the function
    // arguments, an empty string for neither. "M" alone therefore also proves that the arguments
    // are hidden.
    const auto shown = [grid] {
        return QString(grid->findRow("vgrMin")->isHidden() ? "" : "M") +
               (grid->findRow("vgrServerValidateArgs")->isHidden() ? "" : "A");
    };
    edit(grid, "vgrValidate", "Range");
    QCOMPARE(value("Orders.Zip.FldValidate"), QString("RANGE"));
    // Pending events are handled before the rows are read, so that a change of rows queued by the
    // edit has been carried out. Each edit of this row is followed by the same step.
    QCoreApplication::processEvents();
    QCOMPARE(shown(), QString("M"));
    edit(grid, "vgrValidate", "Regular Expression");
    QCoreApplication::processEvents();
    QCOMPARE(shown(), QString("A"));
    // A typed name is stored as typed and shown again.
    edit(grid, "vgrValidate", "IsPostcode");
    QCoreApplication::processEvents();
    QCOMPARE(value("Orders.Zip.FldValidate"), QString("IsPostcode"));
    QCOMPARE(shown(), QString("A"));
    // Leaving Zip and coming back makes the page load from the engine, so the text is proved to
    // come from there and not from what was typed.
    focus("City");
    focus("Zip");
    QCOMPARE(VerticalGrid::valueText(grid->findRow("vgrValidate")), QString("IsPostcode"));
    // "range" in lower case is a function of the user's.
    setValue("Orders.Zip.FldValidate=range");
    focus("City");
    focus("Zip");
    QCOMPARE(VerticalGrid::valueText(grid->findRow("vgrValidate")), QString("range"));
    QCOMPARE(shown(), QString("A"));
    // The list: the built-in captions without the empty entries.
    inspectors().LoadValidateList();
    QCOMPARE(VerticalGrid::editor(grid->findRow("vgrValidate")).items.first(), QString("(None)"));
    QCOMPARE(VerticalGrid::editor(grid->findRow("vgrValidate")).items.size(), 14);
}

// Goes through the rows that check what is typed. They answer a bad entry in different ways: Cols
// keeps its old value, Repeat columns takes 5, the file name field keeps the field itself, and a
// write that the engine refuses puts the kept value back in the row.
void TestFieldInspectors::rowEditing()
{
    show("Orders");
    focus("Notes");
    // Written after focus, so the page doesn't show it yet. The tag click that follows loads the
    // page with 40 in the row.
    setValue("Orders.Notes.FldTagCols=40");
    clickTag("TextArea");
    VerticalGrid* grid = inspectors().vgEditTag();
    QTreeWidgetItem* cols = grid->findRow("vgrTACols");
    grid->setCurrentItem(cols);
    window()->prompter.clear();
    // The last argument is false while the user is typing and true when the entry is finished. "1"
    // and "12" are valid numbers on the way to "12a", so a row that stored them at once and then
    // refused the end would be left with 12 instead of 40.
    for (const char* typed : {"1", "12", "12a"})
        grid->postTyped(cols, 0, QString::fromLatin1(typed), false);
    grid->postTyped(cols, 0, "12a", true);
    // The numbers posted on the way were not the entry: the value from before editing stays.
    QCOMPARE(value("Orders.Notes.FldTagCols"), QString("40"));
    QCOMPARE(VerticalGrid::valueText(cols), QString("40"));
    QCOMPARE(window()->prompter.messages(MsgKind::Error).size(), 1);
    // A number too large for Cols is refused rather than cut down; Maxlength holds 64-bit numbers.
    window()->prompter.clear();
    // 5000000000 is above 2147483647, the largest signed 32-bit number. Cutting it down would
    // store some other number without a word, so an error is expected and 40 must stay.
    grid->postTyped(cols, 0, "5000000000", true);
    QCOMPARE(value("Orders.Notes.FldTagCols"), QString("40"));
    QCOMPARE(window()->prompter.messages(MsgKind::Error).size(), 1);
    clickTag("Text");
    QTreeWidgetItem* maxLength = grid->findRow("vgrInputTagMaxLen");
    grid->setCurrentItem(maxLength);
    grid->postTyped(maxLength, 0, "5000000000", true);
    // Numbers beyond 32 bits travel as doubles, exact to 53 bits.
    QCOMPARE(
        m_grids.engine->fieldValue("Orders", "Notes", "FldTagMaxLength").value_or(QVariant()).toLongLong(),
        5000000000LL);
    // Clicking the tag that is already down loads the page again, so the full number is shown to
    // come back from the engine without rounding or an exponent.
    clickTag("Text");
    QCOMPARE(VerticalGrid::valueText(maxLength), QString("5000000000"));
    clickTag("TextArea");

    focus("Zip");
    clickTag("Radio");
    edit(grid, "vgrRepeatColumns", "x");
    // Text that isn't a number ends as 5 here, with no return to an earlier value as in Cols
    // above.
    QCOMPARE(value("Orders.Zip.FldRepeatColumns"), QString("5"));
    edit(grid, "vgrRepeatColumns", "3");
    QCOMPARE(value("Orders.Zip.FldRepeatColumns"), QString("3"));

    // The file name field of a text FILE field is the field itself.
    clickTag("File");
    window()->prompter.clear();
    edit(grid, "vgrFileNameFld", "City");
    QCOMPARE(value("Orders.Zip.FileNameFld"), QString("Zip"));
    QCOMPARE(window()->prompter.messages(),
             QStringList{
                 "File name field must be the file upload field itself. Press 'Esc' key to abandon change."});

    // Expression notices when editing ends: only for a value, id 7 once.
    clickTag("Text");
    window()->prompter.clear();
    // Three rounds: an empty value, then two years. Editing the upload folder in between moves the
    // current row away, so each round starts a new edit of the year row. Two messages are expected
    // over all three.
    for (const char* text : {"", "2024", "2025"}) {
        edit(grid, "vgrUploadFolder", QString());
        grid->setCurrentItem(grid->findRow("vgrDefaultYear"));
        grid->setValue(grid->findRow("vgrDefaultYear"), QString::fromLatin1(text));
        // Setting a value doesn't by itself end the edit, so the end is announced here. The
        // handler takes the grid as an argument and serves the edit-tag grid as well as the one it
        // is named after.
        inspectors().vgViewTagEdited(grid, grid->findRow("vgrDefaultYear"));
    }
    QCOMPARE(window()->prompter.messages().size(), 2);

    // A refused custom value: the row shows what the engine keeps.
    setValue("Orders.Zip.FldTagHiddenValue=kept");
    // Makes the engine refuse the write of the hidden value below. The row would otherwise go on
    // showing "other" while the engine still holds "kept".
    setValue("Orders.Zip.FldHtmlTagReadOnly=T");
    clickTag("Hidden");
    window()->prompter.clear();
    edit(grid, "vgrHiddenValue", "other");
    inspectors().vgViewTagEdited(grid, grid->findRow("vgrHiddenValue"));
    QCOMPARE(window()->prompter.messages(MsgKind::Error).size(), 1);
    QCOMPARE(value("Orders.Zip.FldTagHiddenValue"), QString("kept"));
    QCOMPARE(VerticalGrid::valueText(grid->findRow("vgrHiddenValue")), QString("kept"));
}

// The row vgrLinkTable switches a field between its own list of values and a lookup table. The
// engine's select type and the open panel must follow in both directions.
void TestFieldInspectors::useLookupTable()
{
    show("Orders");
    focus("Zip");
    clickTag("Select");
    FieldsGridArea& fields = window()->form->fieldsGrid();
    VerticalGrid* grid = inspectors().vgEditTag();
    // The names of both panels are joined, so two open panels would give "ValuesTable" and fail
    // the comparison.
    const auto panel = [&fields] {
        return QString(fields.dpUserValues()->isHidden() ? "" : "Values") +
               (fields.dpLookupTable()->isHidden() ? "" : "Table");
    };
    QCOMPARE(panel(), QString("Values"));
    edit(grid, "vgrLinkTable", "True");
    QCOMPARE(value("Orders.Zip.FldSelectType"), QString("Table"));
    QCOMPARE(panel(), QString("Table"));
    // The switch changes what is shown around the row, but the user must be left on the row just
    // edited.
    QCOMPARE(VerticalGrid::rowName(grid->currentItem()), QString("vgrLinkTable"));
    edit(grid, "vgrLinkTable", "False");
    QCOMPARE(value("Orders.Zip.FldSelectType"), QString("Values"));
    QCOMPARE(panel(), QString("Values"));
    // Multiple on a SELECT brings the dropdown size rows.
    QVERIFY(grid->findRow("vgrDropdownWidth")->isHidden());
    edit(grid, "vgrSelectMulti", "True");
    QCOMPARE(value("Orders.Zip.FldSelectMultiple"), QString("T"));
    QVERIFY(!grid->findRow("vgrDropdownWidth")->isHidden());
    QVERIFY(!grid->findRow("vgrDropdownHeight")->isHidden());
}

// Which report rows appear depends on the settings of the focused field, so moving between fields
// must both add and remove them. Shipped and Sent have the same date search, but Sent isn't
// searched and shows none. Zip and Big are grouped and show the grouping interval alone.
void TestFieldInspectors::reportRowsBetweenFields()
{
    for (const char* assignment :
         {"Sales.Shipped.FldSearch=T", "Sales.Shipped.FldDateSearch=Day",
          "Sales.Shipped.FldFilterName=\"Past / "
          "Future\",\"Relative Days\"",
          "Sales.Sent.FldSearch=F", "Sales.Sent.FldDateSearch=Day", "Sales.Zip.FldGroupBy=1",
          "Sales.Zip.FldGroupByType=f", "Sales.Zip.FldGroupByInterval=3", "Sales.Big.FldGroupBy=1",
          "Sales.Big.FldGroupByType=i", "Sales.Big.FldGroupByInterval=250"})
        setValue(QString::fromLatin1(assignment));
    show("Sales");
    VerticalGrid* grid = inspectors().vgEditTag();
    // Keeps what follows the report category in the list of visible rows. If that category isn't
    // shown, indexOf gives -1 and the result is empty, which is how "no report rows" is
    // recognised.
    const auto reportRows = [grid] {
        QStringList rows = visibleRows(grid).split(u' ');
        const qsizetype at = rows.indexOf("FldReportSettings");
        return at < 0 ? QString() : rows.mid(at + 1).join(u' ');
    };
    focus("Shipped");
    QCOMPARE(reportRows(), QString("DelimiterSeparatedValues RelDays RelDayPeriods RelWeeks RelMonths "
                                   "RelYears PastFuture DateInterval "
                                   "DefaultYear DefaultMonth DefaultDay"));
    QStringList ticks;
    for (const RelativeFilter& filter : relativeFilters())
        ticks.append(VerticalGrid::valueText(grid->findRow(filter.row)));
    // Ticks are matched by filter name, not by position: the stored text lists "Past / Future"
    // before "Relative Days", yet the rows tick the last filter and the first.
    QCOMPARE(ticks, (QStringList{"True", "False", "False", "False", "False", "True"}));
    focus("Sent");
    QCOMPARE(reportRows(), QString());
    focus("Zip");
    QCOMPARE(reportRows(), QString("GroupingInterval"));
    // The caption is made from two stored values: type "f" with interval 3 gives "3 Initial
    // Letters", and type "i" with interval 250 gives "250s" below. Choosing "1000s" is split back
    // into interval 1000 and type "i", which the test reads joined as "1000i".
    QCOMPARE(VerticalGrid::valueText(grid->findRow("vgrGroupingInterval")), QString("3 Initial Letters"));
    focus("Big");
    QCOMPARE(VerticalGrid::valueText(grid->findRow("vgrGroupingInterval")), QString("250s"));
    edit(grid, "vgrGroupingInterval", "1000s");
    QCOMPARE(value("Sales.Big.FldGroupByInterval") + value("Sales.Big.FldGroupByType"), QString("1000i"));
    focus("Shipped");
    // On, off and on again must leave the name in the list once. It goes to the end, behind the
    // names already there.
    edit(grid, "vgrRelWeeks", "True");
    edit(grid, "vgrRelWeeks", "False");
    edit(grid, "vgrRelWeeks", "True");
    QCOMPARE(value("Sales.Shipped.FldFilterName"),
             QString("\"Past / Future\",\"Relative Days\",\"Relative Weeks\""));
    // The interval's close-up and the page follow one rule.
    edit(grid, "vgrDateInterval", "Quarter");
    inspectors().vgrDateIntervalEditPropertiesCloseUp();
    // The last two visible rows. With the interval at a day they were DefaultMonth and DefaultDay;
    // a quarter needs just the year and the quarter.
    QCOMPARE(reportRows().section(' ', -2), QString("DefaultYear DefaultQuarter"));
    // An ordinary table has none of them.
    show("Orders");
    focus("Shipped");
    QCOMPARE(reportRows(), QString());
}

// ---------------------------------------------------------------- user values

void TestFieldInspectors::userValues()
{
    setValue("Orders.Zip.FldTagValues=\"a\",\"A\"|\"b\",\"B\"|\"c\",\"C\"|\"d\",\"D\"");
    show("Orders");
    focus("Zip");
    clickTag("Select");
    QTreeWidget* list = inspectors().tlUserValues();
    QCOMPARE(list->topLevelItemCount(), 4);
    const auto order = [list] {
        QStringList values;
        for (int index = 0; index < list->topLevelItemCount(); ++index)
            values.append(list->topLevelItem(index)->text(0));
        return values.join(QString());
    };
    // The moved row stays current, so pressing the button again carries "a" further: "bacd",
    // "bcad", "bcda". At the end a further press changes nothing.
    list->setCurrentItem(list->topLevelItem(0));
    inspectors().button("dxBarDown")->trigger();
    QCOMPARE(order(), QString("bacd"));
    inspectors().button("dxBarDown")->trigger();
    QCOMPARE(order(), QString("bcad"));
    inspectors().button("dxBarDown")->trigger();
    QCOMPARE(order(), QString("bcda"));
    inspectors().button("dxBarDown")->trigger();
    QCOMPARE(order(), QString("bcda"));
    inspectors().button("dxBarBtnUp")->trigger();
    QCOMPARE(order(), QString("bcad"));
    QCOMPARE(value("Orders.Zip.FldTagValues"), QString("\"b\",\"B\"|\"c\",\"C\"|\"a\",\"A\"|\"d\",\"D\""));
    inspectors().button("dxBarBtnAdd")->trigger();
    QCOMPARE(list->topLevelItemCount(), 5);
    QCOMPARE(list->currentItem(), list->topLevelItem(4));
    // Typing updates the stored list before the cell is left.
    inspectors().setTypedCell(list->topLevelItem(4), 0, "e|1");
    // "|" divides the items, so one typed by the user has to be stored as "&#124;". Otherwise this
    // fifth item would be read back as two. The caption is still empty.
    QCOMPARE(value("Orders.Zip.FldTagValues").section('|', 4), QString("\"e&#124;1\",\"\""));
    // "Translate" goes on to the captions editor (refused here: one language only).
    window()->prompter.clear();
    inspectors().button("dxBarBtnTranslate")->trigger();
    QCOMPARE(window()->prompter.messages().size(), 1);
    QVERIFY(window()->prompter.messages().first().startsWith("Multi-Language is not enabled."));
    for (int remove = 0; remove < 5; ++remove) {
        list->setCurrentItem(list->topLevelItem(0));
        inspectors().button("dxBarBtnRemove")->trigger();
    }
    QCOMPARE(value("Orders.Zip.FldTagValues"), QString());

    // Unreadable items are dropped only with the user's agreement.
    setValue("Orders.Zip.FldTagValues=\"a\",\"A\",\"x\"|\"b\",\"B\"");
    focus("City");
    focus("Zip");
    QCOMPARE(list->topLevelItemCount(), 1);
    // After No the add is called off completely: the stored text stays and no row is added. After
    // Yes the unreadable item goes, and "b" is followed by the new empty pair.
    window()->prompter.answerButton(DlgButton::No);
    inspectors().button("dxBarBtnAdd")->trigger();
    QCOMPARE(value("Orders.Zip.FldTagValues"), QString("\"a\",\"A\",\"x\"|\"b\",\"B\""));
    QCOMPARE(list->topLevelItemCount(), 1);
    window()->prompter.answerButton(DlgButton::Yes);
    inspectors().button("dxBarBtnAdd")->trigger();
    QCOMPARE(value("Orders.Zip.FldTagValues"), QString("\"b\",\"B\"|\"\",\"\""));

    // The question comes as a cell edit begins, never while typing; No opens no editor.
    const QString unreadable("\"a\",\"A\",\"x\"|\"b\",\"B\"");
    setValue("Orders.Zip.FldTagValues=" + unreadable);
    focus("City");
    focus("Zip");
    window()->prompter.clear();
    window()->prompter.answerButton(DlgButton::No);
    // The question has to be answered before an editor exists. After No there must be no editor
    // widget in the cell; after Yes a line edit is there, and the stored text has already lost the
    // unreadable item.
    list->editItem(list->topLevelItem(0), 1);
    QCOMPARE(window()->prompter.messages().size(), 1);
    QVERIFY(!list->itemWidget(list->topLevelItem(0), 1));
    QCOMPARE(value("Orders.Zip.FldTagValues"), unreadable);
    window()->prompter.answerButton(DlgButton::Yes);
    list->editItem(list->topLevelItem(0), 1);
    QCOMPARE(window()->prompter.messages().size(), 2);
    QCOMPARE(value("Orders.Zip.FldTagValues"), QString("\"b\",\"B\""));
    auto* line = qobject_cast<QLineEdit*>(list->itemWidget(list->topLevelItem(0), 1));
    QVERIFY(line);
    // With the whole text selected, the single key replaces "B" with "Z". The engine must have it
    // at once, while the editor is still open and without a second question.
    line->selectAll();
    QTest::keyClicks(line, "Z");
    QCOMPARE(value("Orders.Zip.FldTagValues"), QString("\"b\",\"Z\""));
    QCOMPARE(window()->prompter.messages().size(), 2);
}

// Translated captions are stored by position, as FldTagCaption1 to FldTagCaption3, and not by
// value. When a row moves or goes, the phrases of each language must move with it, or a caption
// would be shown for the wrong value.
void TestFieldInspectors::userValuePhrases()
{
    setValue("Orders.Zip.FldTagValues=\"a\",\"A\"|\"b\",\"B\"|\"c\",\"C\"");
    const qelvo20::client::EngineLanguage language = m_grids.fen.Project().Language();
    for (const char* lang : {"de", "fr"})
        for (int position = 1; position <= 3; ++position)
            language.SetFieldPhrase(
                lang, "Orders", "Zip", QStringLiteral("FldTagCaption%1").arg(position),
                QStringLiteral("%1-%2").arg(QLatin1String(lang)).arg(QChar(u'a' + position - 1)));
    show("Orders");
    focus("Zip");
    clickTag("Select");
    QTreeWidget* list = inspectors().tlUserValues();
    const auto phrases = [&language](const char* lang) {
        QStringList texts;
        for (int position = 1; position <= 3; ++position)
            texts.append(language.GetFieldPhrase(lang, "Orders", "Zip",
                                                 QStringLiteral("FldTagCaption%1").arg(position)));
        return texts.join(u' ');
    };
    list->setCurrentItem(list->topLevelItem(0));
    inspectors().button("dxBarDown")->trigger();
    QCOMPARE(phrases("de"), QString("de-b de-a de-c"));
    QCOMPARE(phrases("fr"), QString("fr-b fr-a fr-c"));
    list->setCurrentItem(list->topLevelItem(0));
    inspectors().button("dxBarBtnRemove")->trigger();
    // After the move the first row is "b". Removing it shifts the other two up and must clear
    // position 3, so the joined text ends in a space. After the next removal positions 2 and 3 are
    // both empty and two spaces are left.
    QCOMPARE(phrases("de"), QString("de-a de-c "));
    QCOMPARE(phrases("fr"), QString("fr-a fr-c "));
    // The last row takes its phrases with it too.
    list->setCurrentItem(list->topLevelItem(1));
    inspectors().button("dxBarBtnRemove")->trigger();
    QCOMPARE(phrases("de"), QString("de-a  "));
    QCOMPARE(phrases("fr"), QString("fr-a  "));
}

// One or more settings from each of the three grids, edit tag, view tag and lookup table, are
// changed, saved and read from the reopened file. This proves that the edits reached the project
// and not just the open window.
void TestFieldInspectors::savedAndReopened()
{
    show("Orders");
    focus("Zip");
    clickTag("Radio");
    edit(inspectors().vgEditTag(), "vgrRepeatColumns", "4");
    clickTag("Image");
    edit(inspectors().vgViewTag(), "vgrWidth", "120");
    focus("CustID");
    edit(inspectors().vgLookupTable(), "vgrLinkOrderType", "DESC");
    const QString file = QDir(panetest::scratchFolder()).filePath("inspectors-saved.lum");
    QVERIFY(m_grids.fen.Save(file));
    m_grids.open(file);
    QCOMPARE(value("Orders.Zip.FldHtmlTag"), QString("RADIO"));
    QCOMPARE(value("Orders.Zip.FldRepeatColumns"), QString("4"));
    QCOMPARE(value("Orders.Zip.FldViewTag"), QString("IMAGE"));
    QCOMPARE(value("Orders.Zip.FldTagImgWidth"), QString("120"));
    QCOMPARE(value("Orders.CustID.FldTagLnkOrderType"), QString("DESC"));
}

// The lookup and user values panels depend on the edit-tag panel, and the area that holds all four
// is open while either tag panel is. The test closes and reopens the panels both by button and by
// their own close command, and the buttons must agree each time.
void TestFieldInspectors::panels()
{
    show("Orders");
    focus("CustID");
    FieldsGridArea& grid = window()->form->fieldsGrid();
    QAction* editTag = window()->form->command("dxBarBtnEditTag");
    QAction* viewTag = window()->form->command("dxBarBtnViewTag");
    QWidget* site = grid.spFieldDockSite();
    QCOMPARE(site->objectName(), QString("spFieldDockSite"));
    for (QDockWidget* panel : {grid.dpViewTag(), grid.dpEditTag(), grid.dpLookupTable(), grid.dpUserValues()})
        QVERIFY(site->isAncestorOf(panel));
    QVERIFY(!grid.dpLookupTable()->isHidden());
    // setChecked() doesn't send the triggered signal, so the handler is called on the next line,
    // as after a click. The later pairs follow the same pattern.
    editTag->setChecked(false);
    inspectors().dxBarBtnEditTagClick();
    QVERIFY(grid.dpEditTag()->isHidden());
    QVERIFY(grid.dpLookupTable()->isHidden() && grid.dpUserValues()->isHidden());
    // The view-tag panel is still open, so the site must stay.
    QVERIFY(!site->isHidden());
    // Closing a panel releases its button; with neither tag panel the site goes.
    grid.dpViewTag()->close();
    QVERIFY(!viewTag->isChecked());
    QVERIFY(site->isHidden());
    editTag->setChecked(true);
    inspectors().dxBarBtnEditTagClick();
    QVERIFY(!grid.dpEditTag()->isHidden() && !site->isHidden());
    // The panel that returns is the one belonging to the focused field: CustID has a lookup table,
    // so the user values panel stays closed.
    QVERIFY(!grid.dpLookupTable()->isHidden() && grid.dpUserValues()->isHidden());
    grid.dpEditTag()->close();
    QVERIFY(!editTag->isChecked());
    QVERIFY(grid.dpLookupTable()->isHidden() && site->isHidden());
    viewTag->setChecked(true);
    inspectors().dxBarBtnViewTagClick();
    QVERIFY(!grid.dpViewTag()->isHidden() && !site->isHidden());
    // Bar buttons show their whole captions.
    QToolBar* lookupBar = inspectors().bar("LookupTable");
    // The text is read from the button the bar made for the action, since that is what the user
    // sees; the action's own text could be right while the button shows something else.
    auto* advanced =
        qobject_cast<QToolButton*>(lookupBar->widgetForAction(inspectors().button("dxBarBtnLookupAdvanced")));
    QVERIFY(advanced);
    QCOMPARE(advanced->text(), QString("Child lookup fields..."));
    // The tag bars stay in their panels.
    for (const char* name : {"EditTag", "ViewAs", "Value", "LookupTable"})
        QVERIFY2(!inspectors().bar(name)->isMovable(), name);
}

void TestFieldInspectors::dateFormats()
{
    setValue("Orders.Shipped.FldFmtType=Date/Time");
    show("Orders");
    focus("Shipped");
    VerticalGrid* grid = inspectors().vgViewTag();
    QTreeWidgetItem* format = grid->findRow("vgrDTNamedFormat");
    emit grid->dropDownShowing(format);
    const QStringList items = VerticalGrid::editor(format).items;
    QCOMPARE(items.first(), QString("Default"));
    QCOMPARE(items.last(), QString("ddMMyy HHmm"));
    QVERIFY(!items.contains(QString()));
    edit(grid, "vgrDTNamedFormat", "ddMMyy HHmm");
    // The engine stores a number for the chosen format. The spelling must match exactly: with
    // other capitals the text isn't found in the list, and 0 is stored.
    QCOMPARE(value("Orders.Shipped.FldDtFormat"), QString("117"));
    edit(grid, "vgrDTNamedFormat", "ddmmyy hhmm");
    QCOMPARE(value("Orders.Shipped.FldDtFormat"), QString("0"));
    // Choosing Format "Date/Time" shows its rows and the picker row of the edit tag page.
    focus("Zip");
    clickTag("Text");
    clickTag("Formatted Text");
    // The picker row is on the edit-tag page, while the format is changed on the view-tag page.
    // One edit must therefore update both grids.
    QTreeWidgetItem* picker = inspectors().vgEditTag()->findRow("vgrPopupCalendar");
    QVERIFY(picker->isHidden());
    edit(grid, "vgrFormat", "Date/Time");
    QCOMPARE(value("Orders.Zip.FldFmtType"), QString("Date/Time"));
    QVERIFY(!picker->isHidden());
    QVERIFY(!grid->findRow("vgrDTNamedFormat")->isHidden());
    QVERIFY(grid->findRow("vgrStringFunc")->isHidden());
    focus("Shipped");
    // Resize image warns once when ticked, not when unticked.
    clickTag("Image");
    window()->prompter.clear();
    edit(grid, "vgrViewResizeImage", "True");
    edit(grid, "vgrViewResizeImage", "False");
    QCOMPARE(notices(window()->prompter), QStringList{"n28"});
    QCOMPARE(value("Orders.Shipped.FldViewThumbnail"), QString("F"));
    edit(grid, "vgrWidth", "abc");
    // A width that isn't a number is stored as 0.
    QCOMPARE(value("Orders.Shipped.FldTagImgWidth"), QString("0"));
}

// ---------------------------------------------------------------- field templates

void TestFieldInspectors::templateButtons_data()
{
    QTest::addColumn<bool>("viewGrid");
    QTest::addColumn<QString>("rowName");
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("property"); // empty: the row writes no field property
    QTest::addColumn<QString>("preset");   // the property's value before
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("script"); // the name of the script holding the code; empty: none

    // What a template property holds once custom code is used: the property names the kind, and
    // the code itself is kept in a script. The extension below is the value before, so the test
    // can tell a real change from an OK without one.
    const QString custom = QStringLiteral("{\"id\":\"custom\",\"name\":\"Custom\"}");
    const QString extension = QStringLiteral("{\"id\":\"map\"}");
    QTest::newRow("Custom View Tag") << true << "vgrViewTemplate" << 1 << "<b>{{v}}</b>"
                                     << "FldViewTemplate" << extension << custom << "ViewTemplate";
    QTest::newRow("Custom Edit Tag") << false << "vgrEditTemplate" << 1 << "<input>"
                                     << "FldEditTemplate" << extension << custom << "EditTemplate";
    // Has no field property: the code is held in a client script and the row shows it. The blanks
    // around the typed text must be gone when it is stored.
    QTest::newRow("Client side events") << false << "vgrEvents" << 0 << " {click: go}\n"
                                        << ""
                                        << ""
                                        << "{click: go}"
                                        << "Events";
    // The opposite case: the trimmed text goes into the property itself, and no script is
    // involved.
    QTest::newRow("Option template") << false << "vgrOptionTemplate" << 0 << "  <label/>\n"
                                     << "FldOptionTemplate"
                                     << "<option/>"
                                     << "<label/>"
                                     << "";
}

void TestFieldInspectors::templateButtons()
{
    QFETCH(bool, viewGrid);
    QFETCH(QString, rowName);
    QFETCH(int, button);
    QFETCH(QString, typed);
    QFETCH(QString, property);
    QFETCH(QString, preset);
    QFETCH(QString, shown);
    QFETCH(QString, script);
    AppState& state = window()->form->state();
    // The handlers read and write scripts through the form's state, so it gets the engine handle
    // and reads the project before a button is pressed.
    state.fen = m_grids.fen;
    state.readProject();
    if (!property.isEmpty())
        setValue("Orders.Zip." + property + "=" + preset);
    show("Orders");
    focus("Zip");
    clickTag("Text");
    VerticalGrid* grid = viewGrid ? inspectors().vgViewTag() : inspectors().vgEditTag();
    // Collects the row's text, then the property if there is one, then the script code if there is
    // one. The same list is taken before and after, so one comparison covers all the places. A
    // missing event script shows as "-", which keeps it apart from an empty one.
    const auto stored = [&] {
        const qelvo20::client::ScriptAddress key{
            script == QLatin1String("Events") ? "Client" : "Template", "Field", script, "", "Orders", "Zip"};
        QStringList held{VerticalGrid::valueText(grid->findRow(rowName))};
        if (!property.isEmpty())
            held.append(value("Orders.Zip." + property));
        if (script == QLatin1String("Events"))
            held.append(state.project.ScriptExist(key) ? state.project.ScriptItem(key).ScriptCode() : "-");
        else if (!script.isEmpty())
            held.append(state.fen.GetCustomScript(key));
        return held;
    };
    if (button == 1) {
        // The window gives the inspectors its extensions dialog: the template extension can be chosen.
        QToolButton* picker = rowButton(grid, rowName, 0);
        QVERIFY(picker);
        QVERIFY(picker->isEnabled());
    }

    // OK without a change writes nothing (an extension's settings stay).
    const QStringList before = stored();
    QCOMPARE(before.first(), preset);
    window()->runDialog = [](QDialog&) { return int(QDialog::Accepted); };
    QToolButton* pressed = rowButton(grid, rowName, button);
    QVERIFY(pressed);
    pressed->click();
    // With the extension set, an OK that wrote regardless would replace it with the custom kind
    // and an empty script. For the events row it would create a script where "-" stood.
    QCOMPARE(stored(), before);

    window()->runDialog = [typed](QDialog& dialog) {
        dialog.findChild<QsciScintilla*>(QStringLiteral("smEditor"))->setText(typed);
        return int(QDialog::Accepted);
    };
    // The button is fetched again, because rowButton closes the editor that held the earlier one.
    rowButton(grid, rowName, button)->click();
    QStringList after{shown};
    if (!property.isEmpty())
        after.append(shown);
    // Custom View Tag ends with the custom kind in row and property and "<b>{{v}}</b>" in the
    // script. The events row ends with "{click: go}" in both row and script, so its script is
    // compared with the trimmed text.
    if (!script.isEmpty())
        after.append(button == 1 ? typed : shown);
    QCOMPARE(stored(), after);
}

// The tests need real widgets, and this macro provides an application with a GUI and runs the
// private slots. The include after it is needed because the class with Q_OBJECT is declared in
// this source and not in a header.
QTEST_MAIN(TestFieldInspectors)
#include "tst_fieldinspectors.moc"
