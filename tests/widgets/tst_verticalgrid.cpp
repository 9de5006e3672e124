// The vertical grid: rows found by name and caption without regard to case, tags and header
// images, values that may be null, the editors by kind (bounds, read-only, masked, memo height),
// the check box's two values, and the signals of value changes and header-image clicks; the property
// inspector's behaviour: empty check boxes, buttons, drop-downs filled when they open, greyed and
// moved rows, rows bound by name, posting while typing with integer rows, one column per record.

#include "widgets/verticalgrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <climits>

using namespace widgets;

namespace {

// The open in-place editor of the grid's current cell.
QWidget* openEditor(VerticalGrid& grid)
{
    // The lookup by index comes first. If nothing is found at the current index, the first direct
    // child of the viewport is taken, which is the editor as long as nothing else has the viewport
    // as parent. Null means no editor is open.
    QWidget* open = grid.indexWidget(grid.currentIndex());
    return open ? open : grid.viewport()->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

// Each test builds its own grid, so no rows, values or open editors pass from one test to the
// next. Tests that need an editor or a mouse click show the grid first, because those work on a
// laid out viewport.
class TestVerticalGrid : public QObject
{
    Q_OBJECT
private slots:
    void rowsAndLookups();
    void valuesAndSignal();
    void checkBoxValues();
    void editors_data();
    void editors();
    void headerImageClick();
    void emptyCheckBoxes();
    void buttonsAndDropDowns();
    void greyedMovedAndBound();
    void typing_data();
    void typing();
    void recordColumns();
};

void TestVerticalGrid::rowsAndLookups()
{
    VerticalGrid grid;
    const VerticalGridRow general = grid.addCategory(QStringLiteral("General"), QStringLiteral("General"));
    // The port row goes under the category while the next row stays at the top level, so the list
    // checks below cover both a nested row and a root row.
    const VerticalGridRow port =
        grid.addRow(QStringLiteral("Port"), QStringLiteral("Port number"), {RowEditorKind::Spin}, general);
    const VerticalGridRow top = grid.addRow(QStringLiteral("Name"), QStringLiteral("Name"));
    VerticalGrid::setTag(port, 3);
    grid.setHeaderImage(top, 5);

    // The query differs from the stored name in case alone: "PORT" has to find "Port". Categories
    // are found by name in the same way as editor rows.
    QCOMPARE(grid.findRow(QStringLiteral("PORT")), port);
    QCOMPARE(grid.findRow(QStringLiteral("general")), general);
    QCOMPARE(grid.findRowByCaption(QStringLiteral("port NUMBER")), port);
    QCOMPARE(grid.findRow(QStringLiteral("missing")), nullptr);
    // The category is left out of the editor rows, and the nested row comes before the root row,
    // as in the tree from top to bottom.
    QCOMPARE(grid.editorRows(), (QList<VerticalGridRow>{port, top}));
    QCOMPARE(grid.childRows(general), QList<VerticalGridRow>{port});
    QVERIFY(VerticalGrid::isCategory(general));
    QVERIFY(!VerticalGrid::isCategory(port));
    QCOMPARE(VerticalGrid::tag(port), 3);
    // A row without a tag reads as 0 and a row without a header image as -1. The image default
    // can't be 0, since 0 is the index of the first image.
    QCOMPARE(VerticalGrid::tag(top), 0);
    QCOMPARE(VerticalGrid::headerImage(top), 5);
    QCOMPARE(VerticalGrid::headerImage(port), -1);
    // Categories take no value.
    grid.setValue(general, QStringLiteral("x"));
    QVERIFY(!VerticalGrid::value(general).isValid());

    grid.removeRow(port);
    // The category is still in the grid here, but it doesn't count as an editor row, so the list
    // holds just the one left.
    QCOMPARE(grid.editorRows(), QList<VerticalGridRow>{top});
    grid.clearRows();
    QVERIFY(grid.allRows().isEmpty());
}

void TestVerticalGrid::valuesAndSignal()
{
    VerticalGrid grid;
    const VerticalGridRow row = grid.addRow(QStringLiteral("Caption"), QStringLiteral("Caption"));
    // The spy is attached before the first value is set, so its count covers each change from null
    // onwards.
    QSignalSpy changed(&grid, &VerticalGrid::valueChanged);
    QVERIFY(!VerticalGrid::value(row).isValid());
    grid.setValue(row, QStringLiteral("Orders"));
    grid.setValue(row, QStringLiteral("Orders"));
    // Two calls with the same text give one signal: the second finds the value already stored and
    // reports nothing.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(VerticalGrid::valueText(row), QStringLiteral("Orders"));
    // Column 0 holds the caption, so the value of a plain row is shown in column 1.
    QCOMPARE(row->text(1), QStringLiteral("Orders"));
    // Null is a value of its own: an empty text is not null.
    grid.setValue(row, QString(""));
    QCOMPARE(changed.count(), 2);
    grid.setValue(row, QVariant());
    // The count goes from 2 to 3 because the step from empty text to null is a change. If the two
    // were treated as equal, the signal would be missing here.
    QCOMPARE(changed.count(), 3);
    QVERIFY(!VerticalGrid::value(row).isValid());

    // Del clears the focused row, unless it is read-only.
    grid.setValue(row, QStringLiteral("x"));
    // Column 0 is made current, not the value column, so Del has to work on the row whichever of
    // its cells has the focus.
    grid.setCurrentItem(row, 0);
    QTest::keyClick(&grid, Qt::Key_Delete);
    QVERIFY(!VerticalGrid::value(row).isValid());
    RowEditor locked;
    locked.readOnly = true;
    grid.setEditor(row, locked);
    // Read-only binds the user, not the code: setValue still stores "x", and the key press after
    // it must leave that text in place.
    grid.setValue(row, QStringLiteral("x"));
    QTest::keyClick(&grid, Qt::Key_Delete);
    QCOMPARE(VerticalGrid::valueText(row), QStringLiteral("x"));
}

void TestVerticalGrid::checkBoxValues()
{
    VerticalGrid grid;
    const VerticalGridRow row =
        grid.addRow(QStringLiteral("Flag"), QStringLiteral("Flag"), {RowEditorKind::CheckBox});
    QCOMPARE(row->checkState(1), Qt::Unchecked); // null shows unchecked
    // The value of a check row is the text "True" or "False", not a bool, and the box is drawn
    // from that text.
    grid.setValue(row, QStringLiteral("True"));
    QCOMPARE(row->checkState(1), Qt::Checked);
    // A click on the box posts the unchecked value at once.
    row->setCheckState(1, Qt::Unchecked);
    // Changing the item's check state stands in for the click. The value follows without an editor
    // being opened or closed, and null is not used for unchecked.
    QCOMPARE(VerticalGrid::value(row), QVariant(QStringLiteral("False")));
    row->setCheckState(1, Qt::Checked);
    QCOMPARE(VerticalGrid::value(row), QVariant(QStringLiteral("True")));
}

void TestVerticalGrid::editors_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    // The expected value is a variant because its type counts too: the spin row starts with the
    // text "5" and must end as the integer 10.
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<QString>("shown");
    QTest::newRow("text") << int(RowEditorKind::Text) << false << "a"
                          << "b" << QVariant(QStringLiteral("b")) << "b";
    QTest::newRow("read-only text keeps its value") << int(RowEditorKind::Text) << true << "a"
                                                    << "b" << QVariant(QStringLiteral("a")) << "a";
    // The test sets bounds of 1 to 10 on every row of this table, so 500 is cut to 10 on its way
    // into the spin box.
    QTest::newRow("spin clamps to its bounds") << int(RowEditorKind::Spin) << false << "5"
                                               << "500" << QVariant(10) << "10";
    QTest::newRow("combo takes an item") << int(RowEditorKind::Combo) << false << ""
                                         << "Two" << QVariant(QStringLiteral("Two")) << "Two";
    // "key" has three characters, so the cell shows three dots while the value keeps the plain
    // text.
    QTest::newRow("masked shows dots")
        << int(RowEditorKind::Masked) << false << ""
        << "key" << QVariant(QStringLiteral("key")) << QString(3, QChar(0x25CF));
    // The line break must survive both in the stored value and in the text of the cell.
    QTest::newRow("memo") << int(RowEditorKind::Memo) << false << ""
                          << "a\nb" << QVariant(QStringLiteral("a\nb")) << "a\nb";
}

void TestVerticalGrid::editors()
{
    QFETCH(int, kind);
    QFETCH(bool, readOnly);
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(QVariant, expected);
    QFETCH(QString, shown);
    VerticalGrid grid;
    grid.resize(400, 300);
    grid.show();
    RowEditor editor{RowEditorKind(kind)};
    editor.readOnly = readOnly;
    // Bounds and items are given to each kind alike, so the table needs no columns for them. The
    // spin and drop-down branches below check that they reached the editor.
    editor.minimum = 1;
    editor.maximum = 10;
    editor.items = {QStringLiteral("One"), QStringLiteral("Two")};
    const VerticalGridRow row = grid.addRow(QStringLiteral("r"), QStringLiteral("Row"), editor);
    grid.setValue(row, stored);
    if (editor.kind == RowEditorKind::Memo)
        QCOMPARE(row->sizeHint(1).height(), VerticalGrid::MemoHeight);

    // The second argument asks for the editor to be opened along with the focus. For a read-only
    // row without buttons nothing may be typed, which is checked through the item's flags.
    grid.focusRow(row, true);
    QWidget* open = grid.indexWidget(grid.currentIndex());
    if (!open)
        open = grid.viewport()->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    // Nothing is entered for a read-only row, so the comparisons at the end show that the stored
    // "a" outlived the attempt to open it.
    if (editor.readOnly) {
        QVERIFY(!(row->flags() & Qt::ItemIsEditable));
    } else {
        QVERIFY(open);
        // The class of the open widget decides how the text is entered. The failed casts give
        // null, so one branch at most runs.
        if (auto* spin = qobject_cast<QSpinBox*>(open)) {
            QCOMPARE(spin->minimum(), 1);
            QCOMPARE(spin->maximum(), 10);
            spin->setValue(typed.toInt());
        } else if (auto* combo = qobject_cast<QComboBox*>(open)) {
            QCOMPARE(combo->count(), 2);
            combo->setCurrentText(typed);
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(open)) {
            memo->setPlainText(typed);
        } else if (auto* line = qobject_cast<QLineEdit*>(open)) {
            // A masked row must hide the text while it is typed as well as afterwards in the cell.
            QCOMPARE(line->echoMode(),
                     editor.kind == RowEditorKind::Masked ? QLineEdit::Password : QLineEdit::Normal);
            line->setText(typed);
        }
        // Closing commits what the editor holds. The comparisons below would still see the old
        // value without it.
        grid.closeInPlaceEditor();
    }
    QCOMPARE(VerticalGrid::value(row), expected);
    QCOMPARE(row->text(1), shown);
}

void TestVerticalGrid::headerImageClick()
{
    VerticalGrid grid;
    // Images are named by their index in this list. Empty icons are enough, because the test looks
    // at where a click lands and not at what is painted.
    grid.setImages({QIcon(), QIcon()});
    grid.resize(400, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const VerticalGridRow plain = grid.addRow(QStringLiteral("a"), QStringLiteral("No image"));
    const VerticalGridRow boxed = grid.addRow(QStringLiteral("b"), QStringLiteral("With image"));
    grid.setHeaderImage(boxed, 0);
    QSignalSpy clicked(&grid, &VerticalGrid::headerImageClicked);
    for (const VerticalGridRow row : {plain, boxed}) {
        // Both rows are clicked at the same spot, 4 pixels from the left edge of the item. A grid
        // that reported any click there, image or not, would give two signals.
        const QRect rect = grid.visualItemRect(row);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 4, rect.center().y()));
    }
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).value<QTreeWidgetItem*>(), boxed);
}

void TestVerticalGrid::emptyCheckBoxes()
{
    VerticalGrid grid;
    RowEditor inactive{RowEditorKind::CheckBox};
    // With this flag a null value shows as partially checked, where a plain check row shows null
    // as unchecked.
    inactive.nullInactive = true;
    const VerticalGridRow plain =
        grid.addRow(QStringLiteral("a"), QStringLiteral("A"), RowEditorKind::CheckBox);
    const VerticalGridRow grey = grid.addRow(QStringLiteral("b"), QStringLiteral("B"), inactive);
    QCOMPARE(plain->checkState(1), Qt::Unchecked);
    QCOMPARE(grey->checkState(1), Qt::PartiallyChecked);
    // Unlocked, a click on an empty box writes a value; locked, the box stays empty.
    plain->setCheckState(1, Qt::Checked);
    QCOMPARE(VerticalGrid::value(plain), QVariant(QStringLiteral("True")));
    grid.setNullChecksLocked(true);
    QSignalSpy changed(&grid, &VerticalGrid::valueChanged);
    // The first row holds "True" from the click above and has to be null again for the lock to
    // apply. That reset is itself a change, so the spy is cleared before the locked clicks are
    // counted.
    grid.setValue(plain, QVariant());
    changed.clear();
    for (const VerticalGridRow row : {plain, grey}) {
        // The locked box must refuse the click: the value stays null, no signal is sent, and the
        // check state goes back to how that row shows null.
        row->setCheckState(1, Qt::Checked);
        QVERIFY(!VerticalGrid::value(row).isValid());
    }
    QCOMPARE(changed.count(), 0);
    QCOMPARE(plain->checkState(1), Qt::Unchecked);
    QCOMPARE(grey->checkState(1), Qt::PartiallyChecked);
    // The lock covers null values alone. Once the row holds "False", a click on it writes "True"
    // as usual.
    grid.setValue(grey, QStringLiteral("False"));
    grey->setCheckState(1, Qt::Checked);
    QCOMPARE(VerticalGrid::value(grey), QVariant(QStringLiteral("True")));
}

void TestVerticalGrid::buttonsAndDropDowns()
{
    VerticalGrid grid;
    grid.resize(400, 300);
    grid.show();
    RowEditor twoButtons{RowEditorKind::Text};
    // Buttons are numbered from 0, so two of them are found as "button0" and "button1", and the
    // signal carries the number as its second argument.
    twoButtons.buttons = 2;
    RowEditor readOnlyButton{RowEditorKind::Text};
    readOnlyButton.buttons = 1;
    readOnlyButton.readOnly = true;
    RowEditor open{RowEditorKind::Combo};
    open.editableList = true;
    const VerticalGridRow labels =
        grid.addRow(QStringLiteral("labels"), QStringLiteral("Labels"), twoButtons);
    const VerticalGridRow sort = grid.addRow(QStringLiteral("sort"), QStringLiteral("Sort"), readOnlyButton);
    const VerticalGridRow page = grid.addRow(QStringLiteral("page"), QStringLiteral("Page"), open);
    grid.setValue(sort, QStringLiteral("a ASC"));
    QSignalSpy pressed(&grid, &VerticalGrid::buttonClicked);
    // The drop-down row is created without items. They are supplied here when the list is about to
    // show, which is why the count of 2 further down proves that the signal came in time.
    connect(&grid, &VerticalGrid::dropDownShowing, &grid, [&grid](QTreeWidgetItem* row) {
        grid.setItems(row, {QStringLiteral("List Page"), QStringLiteral("View Page")});
    });

    grid.focusRow(labels, true);
    QWidget* editor = openEditor(grid);
    QVERIFY(editor);
    // An editor with buttons is a widget that contains them and the text field, so both are looked
    // up as children rather than by casting the editor itself.
    QCOMPARE(editor->findChildren<QToolButton*>().size(), 2);
    editor->findChild<QToolButton*>(QStringLiteral("button1"))->click();
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(pressed.at(0).at(1).toInt(), 1);
    grid.closeInPlaceEditor();

    // A read-only text still opens for its button, and keeps its value.
    grid.focusRow(sort, true);
    editor = openEditor(grid);
    QVERIFY(editor);
    auto* line = editor->findChild<QLineEdit*>();
    QVERIFY(line && line->isReadOnly());
    editor->findChild<QToolButton*>(QStringLiteral("button0"))->click();
    QCOMPARE(pressed.count(), 2);
    grid.closeInPlaceEditor();
    // Pressing the button and closing the editor must not write anything to a read-only row.
    QCOMPARE(VerticalGrid::valueText(sort), QStringLiteral("a ASC"));

    // The list is filled as it opens; typed text that is no item is kept.
    grid.focusRow(page, true);
    auto* combo = qobject_cast<QComboBox*>(openEditor(grid));
    QVERIFY(combo);
    QCOMPARE(combo->count(), 2);
    // This text matches neither of the two items, so it survives just because the row has an
    // editable list.
    combo->setEditText(QStringLiteral("custom.html"));
    grid.closeInPlaceEditor();
    QCOMPARE(VerticalGrid::valueText(page), QStringLiteral("custom.html"));
}

void TestVerticalGrid::greyedMovedAndBound()
{
    VerticalGrid grid;
    // Two top-level categories are built. The list category holds a nested category with one row,
    // then a check row and a text row; the report category holds one row that must stay untouched
    // when the other is greyed.
    const VerticalGridRow list =
        grid.addCategory(QStringLiteral("vgrTableList"), QStringLiteral("List Page"));
    const VerticalGridRow report = grid.addCategory(QStringLiteral("vgrReport"), QStringLiteral("Report"));
    const VerticalGridRow sub = grid.addCategory(QStringLiteral("vgrSub"), QStringLiteral("Sub"), list);
    const VerticalGridRow add =
        grid.addRow(QStringLiteral("vgrTblAdd"), QStringLiteral("Add"), RowEditorKind::CheckBox, list);
    const VerticalGridRow search =
        grid.addRow(QStringLiteral("vgrTblShowBlankListPage"), QStringLiteral("Requires search"), {}, list);
    const VerticalGridRow deep = grid.addRow(QStringLiteral("vgrTblDeep"), QStringLiteral("Deep"), {}, sub);
    const VerticalGridRow path =
        grid.addRow(QStringLiteral("vgrOutputFolder"), QStringLiteral("Path"), {}, report);

    // Greying a category reaches its whole subtree, the row inside the nested category included,
    // and also folds it up.
    grid.setRowsEnabled(list, false);
    for (const VerticalGridRow row : {list, sub, add, search, deep}) {
        QVERIFY(!VerticalGrid::isRowEnabled(row));
        QVERIFY(!(row->flags() & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)));
    }
    QVERIFY(!list->isExpanded());
    QVERIFY(VerticalGrid::isRowEnabled(path));
    grid.setRowsEnabled(list, true);
    // Enabling has to undo both effects. Each kind then gets its own flag back: checkable for the
    // check row, editable for the text row.
    QVERIFY(list->isExpanded() && sub->isExpanded());
    QVERIFY(add->flags() & Qt::ItemIsUserCheckable);
    QVERIFY(deep->flags() & Qt::ItemIsEditable);
    // Read-only takes the editable flag away from a single row without greying it.
    grid.setReadOnly(deep, true);
    QVERIFY(!(deep->flags() & Qt::ItemIsEditable));

    // A moved row keeps its hidden state and lands after the given row.
    grid.setRowVisible(search, false);
    grid.moveRow(search, report);
    QCOMPARE(search->parent(), report);
    QVERIFY(!VerticalGrid::isRowVisible(search));
    grid.moveRow(search, list, add);
    // The third argument names the row to follow, so the index must be exactly one higher than
    // that row's.
    QCOMPARE(list->indexOfChild(search), list->indexOfChild(add) + 1);

    // The row's name must start with the given prefix, yet the result drops just "vgr":
    // "vgrTblAdd" gives "TblAdd". A name outside the prefix gives an empty string, and so does a
    // category even if its name fits.
    QCOMPARE(VerticalGrid::boundProperty(add, QStringLiteral("vgrTbl")), QStringLiteral("TblAdd"));
    QCOMPARE(VerticalGrid::boundProperty(path, QStringLiteral("vgrTbl")), QString());
    QCOMPARE(VerticalGrid::boundProperty(list, QStringLiteral("vgr")), QString());
    QStringList asked;
    // The callback records each property it is asked for, so both the choice of rows and their
    // order can be checked.
    grid.loadBoundRows(QStringLiteral("vgrTbl"), [&asked](const QString& property) {
        asked.append(property);
        return QVariant(property == QLatin1String("TblAdd") ? QStringLiteral("True") : property);
    });
    // The order is that of the tree. The nested category is the first child, so its row leads,
    // then the check row, then the row moved behind it. That last row is hidden and is loaded all
    // the same.
    QCOMPARE(asked, (QStringList{"TblDeep", "TblAdd", "TblShowBlankListPage"}));
    QCOMPARE(add->checkState(1), Qt::Checked);
    QCOMPARE(VerticalGrid::valueText(deep), QStringLiteral("TblDeep"));
    grid.setCaption(path, QStringLiteral("Use layout"));
    // The lookup goes by the current caption, so the row is found under its new one.
    QCOMPARE(grid.findRowByCaption(QStringLiteral("use layout")), path);

    grid.setGridEnabled(false);
    QVERIFY(!grid.isEnabled() && !grid.isGridEnabled());
    grid.setGridEnabled(true);
    QVERIFY(grid.isEnabled());
}

void TestVerticalGrid::typing_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("integer");
    QTest::addColumn<bool>("bounded"); // 1 to 999
    QTest::addColumn<QString>("keys");
    // These are the values signalled between the first key and the moment before the editor
    // closes. What closing does shows in the stored value and the count of rejections.
    QTest::addColumn<QStringList>("posted"); // values posted while typing, in order
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("rejected"); // integerRejected when editing ends

    QTest::newRow("text posts every key")
        << int(RowEditorKind::Text) << false << false << "ab" << QStringList{"a", "ab"} << "ab" << 0;
    // Integer rows start at 7. The key "1" posts 1, while "1x" and "1x2" are no numbers and post
    // nothing. Closing on such a text brings back 7, not the 1 posted in between.
    QTest::newRow("integer row: a refused text puts back the value from before editing")
        << int(RowEditorKind::Text) << true << false << "1x2" << QStringList{"1"} << "7" << 1;
    QTest::newRow("integer row cleared, then a minus: nothing, one report at the end")
        << int(RowEditorKind::Text) << true << false << "-" << QStringList{} << "7" << 1;
    QTest::newRow("integer row: a negative number")
        << int(RowEditorKind::Text) << true << false << "-3" << QStringList{"-3"} << "-3" << 0;
    // 1, 10 and 100 lie within 1 to 999 and are posted as they are typed. The fourth key makes
    // 1000, which is refused, and closing restores 7.
    QTest::newRow("integer row beyond its bounds")
        << int(RowEditorKind::Text) << true << true << "1000" << QStringList{"1", "10", "100"} << "7" << 1;
    QStringList digits;
    // Builds what each key should post: "5", "50", "500" and so on up to the ten digits of
    // 5000000000, which is above the largest 32-bit integer.
    for (QString typed = QStringLiteral("5"); typed.size() <= 10; typed += QLatin1Char('0'))
        digits.append(typed);
    QTest::newRow("integer row without bounds holds 64-bit numbers")
        << int(RowEditorKind::Text) << true << false << "5000000000" << digits << "5000000000" << 0;
    QTest::newRow("integer spin cleared, then a minus")
        << int(RowEditorKind::Spin) << true << true << "-" << QStringList{} << "7" << 1;
    QTest::newRow("integer spin typed")
        << int(RowEditorKind::Spin) << true << true << "12" << QStringList{"1", "12"} << "12" << 0;
    // The text "2." adds no entry between 2 and 2.5, and the point must not be wiped by the post
    // of 2, or the next key would make 25.
    QTest::newRow("float spin keeps the decimals being typed")
        << int(RowEditorKind::Float) << false << true << "2.5" << QStringList{"2", "2.5"} << "2.5" << 0;
}

void TestVerticalGrid::typing()
{
    QFETCH(int, kind);
    QFETCH(bool, integer);
    QFETCH(bool, bounded);
    QFETCH(QString, keys);
    QFETCH(QStringList, posted);
    QFETCH(QString, stored);
    QFETCH(int, rejected);
    VerticalGrid grid;
    grid.resize(400, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.setPostOnKeyRelease(true);
    // This names the tag that marks integer rows. A row tagged 1 accepts whole numbers, and one
    // tagged 0 takes text as it comes.
    grid.setIntegerTag(1);
    RowEditor editor{RowEditorKind(kind)};
    if (bounded) {
        editor.minimum = 1;
        editor.maximum = 999;
    }
    const VerticalGridRow row = grid.addRow(QStringLiteral("r"), QStringLiteral("Row"), editor);
    VerticalGrid::setTag(row, integer ? 1 : 0);
    // The starting value is set before the handler is connected, so it doesn't show up among the
    // posted values.
    grid.setValue(row, integer ? QVariant(7) : QVariant());
    QStringList seen;
    connect(&grid, &VerticalGrid::valueChanged, &grid,
            [&seen](QTreeWidgetItem* changed) { seen.append(VerticalGrid::valueText(changed)); });
    QSignalSpy reports(&grid, &VerticalGrid::integerRejected);

    grid.focusRow(row, true);
    QWidget* open = openEditor(grid);
    QVERIFY(open);
    // A text row's editor is the line edit itself, while a spin box has one inside. Keys are sent
    // to the line edit in both cases.
    auto* line = qobject_cast<QLineEdit*>(open);
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(open))
        line = spin->findChild<QLineEdit*>();
    QVERIFY(line);
    line->selectAll();
    // Emptying the field first means the keys build the text from nothing. In an integer row the
    // empty text must not be posted, or the list of posted values would start with an extra entry.
    QTest::keyClick(line, Qt::Key_Backspace);
    QTest::keyClicks(line, keys);
    QCOMPARE(seen, posted);
    // A half-typed number such as "-" is no error yet, so nothing may be reported before the
    // editor closes.
    QCOMPARE(reports.count(), 0);
    grid.closeInPlaceEditor();
    QCOMPARE(reports.count(), rejected);
    QCOMPARE(VerticalGrid::valueText(row), stored);
    // The value is stored as an int when it fits and as a 64-bit integer above INT_MAX, so 7 and
    // 5000000000 come back with different types.
    if (integer)
        QCOMPARE(VerticalGrid::value(row).typeId(),
                 stored.toLongLong() > INT_MAX ? QMetaType::LongLong : QMetaType::Int);
}

void TestVerticalGrid::recordColumns()
{
    VerticalGrid grid;
    grid.resize(500, 300);
    grid.show();
    const VerticalGridRow name = grid.addRow(QStringLiteral("FldName"), QStringLiteral("Name"));
    const VerticalGridRow shown =
        grid.addRow(QStringLiteral("FldList"), QStringLiteral("List"), RowEditorKind::CheckBox);
    // Records count from 0 and column 0 holds the captions, so record r is shown in column r + 1.
    // Three records take columns 1 to 3.
    grid.setRecordCount(3);
    QCOMPARE(grid.recordCount(), 3);
    grid.setRecordCaption(2, QStringLiteral("third"));
    QCOMPARE(grid.headerItem()->text(3), QStringLiteral("third"));
    for (int record = 0; record < 3; ++record)
        grid.setValue(name, QStringLiteral("f%1").arg(record), record);
    QCOMPARE(name->text(2), QStringLiteral("f1"));
    QSignalSpy changed(&grid, &VerticalGrid::recordValueChanged);
    // Column 3 belongs to record 2, so that record alone gets a value and the signal names 2, not
    // the column.
    shown->setCheckState(3, Qt::Checked);
    QCOMPARE(VerticalGrid::valueText(shown, 2), QStringLiteral("True"));
    QVERIFY(!VerticalGrid::value(shown, 0).isValid());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(1).toInt(), 2);

    grid.setCurrentItem(name, 2); // opens the editor of record 1
    auto* line = qobject_cast<QLineEdit*>(openEditor(grid));
    QVERIFY(line);
    QCOMPARE(line->text(), QStringLiteral("f1"));
    line->setText(QStringLiteral("renamed"));
    grid.closeInPlaceEditor();
    // The edit goes to the record whose column was current when the editor opened. Its neighbour
    // keeps "f0".
    QCOMPARE(VerticalGrid::valueText(name, 1), QStringLiteral("renamed"));
    QCOMPARE(VerticalGrid::valueText(name, 0), QStringLiteral("f0"));
}

QTEST_MAIN(TestVerticalGrid)
#include "tst_verticalgrid.moc"
