// The banded tree grid on its own: columns found by name, bands hidden and renamed with their
// columns, the band row over the captions, per-column editors with their signals, check and read-only
// cells without editors, the editability hook and the editor that opens on the first click; the fixed
// band that stays in place while the grid scrolls sideways.

#include "widgets/bandedtreegrid.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest/QTest>

using tavrin::BandedTreeGrid;
using Editor = BandedTreeGrid::Editor;

// Drives a real, shown grid through its public calls and through simulated clicks and keys, then
// checks cell texts, geometry and recorded signals. Qt Test runs the private slots in declaration
// order and wraps each test run in init() and cleanup(), so no test sees columns hidden or texts
// edited by another. The first tests share the six-column grid and single row built in init(). The
// two fixed band tests build their own grid with scrollingGrid(), since they need enough rows and
// columns to scroll both ways.
class TestBandedTreeGrid : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void columnsByName();
    void bands();
    // The _data suffix ties this slot to editors(): Qt Test calls it for the table and then runs
    // editors() once per row, with a fresh grid each time.
    void editors_data();
    void editors();
    void editorSignals();
    void firstClickOpensTheEditor();
    void fixedBandStaysInPlace();
    void fixedBandActsForTheGrid();

private:
    // Rebuilt in init() for each run, so tests may change it without restoring it.
    std::unique_ptr<BandedTreeGrid> m_grid;
    // Owned by the tree, not by this class. It dangles once cleanup() has deleted the grid, until
    // init() sets it again.
    QTreeWidgetItem* m_row = nullptr;
};

// The order of addColumn() calls fixes the positions the tests use as plain numbers: name 0,
// caption 1, key 2, page 3, operator 4, card 5. A column inserted in between shifts them all.
void TestBandedTreeGrid::init()
{
    m_grid = std::make_unique<BandedTreeGrid>();
    // Bands are referred to by their index in this list, so Field is 0, General 1 and Search 2.
    m_grid->setBands({{QStringLiteral("Field"), true},
                      {QStringLiteral("General"), false},
                      {QStringLiteral("Search"), false}});
    // Covers columns that need no more than a name, band and editor. The caption is the name in
    // upper case, which is why columnsByName() expects "CAPTION" at position 1.
    const auto add = [this](const char* name, int band, Editor editor) {
        BandedTreeGrid::Column column;
        column.name = QString::fromLatin1(name);
        column.caption = column.name.toUpper();
        column.band = band;
        column.editor = editor;
        return m_grid->addColumn(column);
    };
    add("name", 0, Editor::ReadOnly);
    add("caption", 1, Editor::ButtonText);
    add("key", 1, Editor::Check);
    // The remaining columns are filled in by hand because they carry a range, a list or a click
    // option.
    BandedTreeGrid::Column page;
    page.name = QStringLiteral("page");
    page.band = 1;
    page.editor = Editor::Spin;
    page.spinMinimum = 1;
    page.spinMaximum = 100;
    m_grid->addColumn(page);
    BandedTreeGrid::Column operators;
    operators.name = QStringLiteral("operator");
    operators.band = 2;
    operators.editor = Editor::FixedList;
    operators.items = {QStringLiteral("="), QStringLiteral("LIKE")};
    // firstClickOpensTheEditor() depends on this flag.
    operators.editOnFirstClick = true;
    m_grid->addColumn(operators);
    BandedTreeGrid::Column card;
    card.name = QStringLiteral("card");
    card.band = 2;
    card.editor = Editor::OpenList;
    card.items = {QString(), QStringLiteral("card-title")};
    m_grid->addColumn(card);
    // The texts are given in column order, so "3" lands in page and "=" in operator. Passing the
    // grid as parent makes it the owner of the row.
    m_row = new QTreeWidgetItem(m_grid.get(), {"ID", "Identifier", "True", "3", "=", ""});
    BandedTreeGrid::prepareRow(m_row);
    m_grid->resize(800, 300);
    m_grid->show();
    // Section positions, cell rectangles and simulated clicks in the tests rely on a window that
    // is really laid out and on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
}

void TestBandedTreeGrid::cleanup()
{
    m_grid.reset();
}

void TestBandedTreeGrid::columnsByName()
{
    QCOMPARE(m_grid->columnPosition(QStringLiteral("page")), 3);
    QCOMPARE(m_grid->columnPosition(QStringLiteral("nothing")), -1);
    QCOMPARE(m_grid->columnName(1), QStringLiteral("caption"));
    QCOMPARE(m_grid->headerItem()->text(1), QStringLiteral("CAPTION"));
    m_grid->setColumnCaption(1, QStringLiteral("Title"));
    QCOMPARE(m_grid->headerItem()->text(1), QStringLiteral("Title"));
}

void TestBandedTreeGrid::bands()
{
    QVERIFY(m_grid->isBandFixed(0));
    QVERIFY(!m_grid->isBandFixed(1));
    // The band row spans its shown columns, above the captions.
    const QRect general = m_grid->bandRect(1);
    // Both sides are in viewport coordinates, so the band must begin exactly where its first
    // column, caption, begins.
    QCOMPARE(general.left(), m_grid->header()->sectionViewportPosition(1));
    QCOMPARE(general.width(), m_grid->columnWidth(1) + m_grid->columnWidth(2) + m_grid->columnWidth(3));
    // The header must be taller than the band row alone, or no room would be left for the
    // captions.
    QVERIFY(m_grid->header()->sizeHint().height() > m_grid->bandRowHeight());

    // Hides key, the middle column of the band, so the width must drop to that of caption plus
    // page.
    m_grid->setColumnShown(2, false);
    QCOMPARE(m_grid->bandRect(1).width(), m_grid->columnWidth(1) + m_grid->columnWidth(3));
    m_grid->setBandVisible(1, false);
    // Column 2 is left out because it was already hidden before the band was.
    QVERIFY(m_grid->isColumnHidden(1) && m_grid->isColumnHidden(3));
    QVERIFY(m_grid->bandRect(1).isEmpty());
    // A column hidden on its own stays hidden when its band comes back.
    m_grid->setBandVisible(1, true);
    QVERIFY(!m_grid->isColumnHidden(1));
    QVERIFY(m_grid->isColumnHidden(2));
    m_grid->setBandCaption(2, QStringLiteral("Report (Extended Search)"));
    QCOMPARE(m_grid->bandCaption(2), QStringLiteral("Report (Extended Search)"));
}

void TestBandedTreeGrid::editors_data()
{
    QTest::addColumn<QString>("column");
    // The name must match exactly, because editors() compares it with the class name in the meta
    // object; a subclass with its own Q_OBJECT would not match.
    QTest::addColumn<QString>("editor"); // class of the editor, or "none"
    QTest::newRow("read-only") << "name"
                               << "none";
    QTest::newRow("check cells are clicked, never edited") << "key"
                                                           << "none";
    QTest::newRow("text with button") << "caption"
                                      << "QLineEdit";
    QTest::newRow("spin") << "page"
                          << "QSpinBox";
    QTest::newRow("fixed list") << "operator"
                                << "QComboBox";
    QTest::newRow("open list") << "card"
                               << "QComboBox";
}

void TestBandedTreeGrid::editors()
{
    QFETCH(QString, column);
    QFETCH(QString, editor);
    const int position = m_grid->columnPosition(column);
    const bool opened = m_grid->editCell(m_row, position);
    // The result of editCell() itself is under test: "none" in the table means the call must
    // return false.
    QCOMPARE(opened, editor != QLatin1String("none"));
    if (!opened)
        return;
    QWidget* open = m_grid->openEditor();
    QVERIFY(open);
    QCOMPARE(QString::fromLatin1(open->metaObject()->className()), editor);
    if (auto* spin = qobject_cast<QSpinBox*>(open)) {
        // The limits come from the page column in init(), and the value 3 is the cell text "3"
        // turned into a number.
        QCOMPARE(spin->minimum(), 1);
        QCOMPARE(spin->maximum(), 100);
        QCOMPARE(spin->value(), 3);
    }
    // Both list editors are combo boxes, so the class name cannot tell them apart. Only card, the
    // OpenList column, accepts typed text.
    if (auto* combo = qobject_cast<QComboBox*>(open))
        QCOMPARE(combo->isEditable(), column == QLatin1String("card"));
}

void TestBandedTreeGrid::editorSignals()
{
    // The spies must exist before the first edit, as they record only what is emitted after their
    // creation.
    QSignalSpy changed(m_grid.get(), &BandedTreeGrid::editValueChanged);
    QSignalSpy closed(m_grid.get(), &BandedTreeGrid::listClosed);
    QSignalSpy button(m_grid.get(), &BandedTreeGrid::buttonClicked);
    QSignalSpy edited(m_grid.get(), &BandedTreeGrid::edited);

    // The owner may refuse a cell.
    m_grid->setCellEditable([](QTreeWidgetItem*, int position) { return position != 3; });
    QVERIFY(!m_grid->editCell(m_row, 3));
    // An empty function removes the hook, so the edits below are not affected by it.
    m_grid->setCellEditable({});

    QVERIFY(m_grid->editCell(m_row, 1));
    auto* line = qobject_cast<QLineEdit*>(m_grid->openEditor());
    QVERIFY(line);
    // Moves the cursor to the end and drops any selection. With the text selected, the typed X
    // would replace "Identifier" instead of giving "IdentifierX".
    line->end(false);
    QTest::keyClicks(line, QStringLiteral("X"));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.last().at(2).toString(), QStringLiteral("IdentifierX"));
    // The button is reached through its action, found by the object name "ellipsis"; renaming that
    // action breaks this step.
    line->findChild<QAction*>(QStringLiteral("ellipsis"))->trigger();
    QCOMPARE(button.size(), 1);
    QCOMPARE(button.last().at(1).toInt(), 1);
    QVERIFY(m_grid->setOpenEditorText(QStringLiteral("From the editor")));
    // Commits the open editor: afterwards the row holds the new text, no editor is left open, and
    // edited has been emitted once for the whole edit rather than per key.
    m_grid->finishEditing();
    QVERIFY(!m_grid->openEditor());
    QCOMPARE(m_row->text(1), QStringLiteral("From the editor"));
    QCOMPARE(edited.size(), 1);

    QVERIFY(m_grid->editCell(m_row, 4));
    auto* combo = qobject_cast<QComboBox*>(m_grid->openEditor());
    QVERIFY(combo);
    combo->setCurrentIndex(1);
    // setCurrentIndex() does not emit activated(), which Qt reserves for a choice by the user, so
    // the test emits it to stand in for picking "LIKE", index 1 of the list.
    emit combo->activated(1);
    QCOMPARE(closed.size(), 1);
    QCOMPARE(closed.last().at(2).toString(), QStringLiteral("LIKE"));
    QCOMPARE(changed.last().at(2).toString(), QStringLiteral("LIKE"));
}

void TestBandedTreeGrid::firstClickOpensTheEditor()
{
    QSignalSpy mouseUp(m_grid.get(), &BandedTreeGrid::cellMouseUp);
    const QRect cell = m_grid->visualItemRect(m_row);
    // Five pixels inside the left edge of the operator column; the height comes from the row's own
    // rectangle.
    const int x = m_grid->header()->sectionViewportPosition(4) + 5;
    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, QPoint(x, cell.center().y()));
    QVERIFY(qobject_cast<QComboBox*>(m_grid->openEditor()));
    QCOMPARE(mouseUp.size(), 1);
    QCOMPARE(mouseUp.last().at(1).toInt(), 4);
    // A check cell opens nothing but reports the release.
    const int key = m_grid->header()->sectionViewportPosition(2) + 5;
    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, QPoint(key, cell.center().y()));
    QCOMPARE(mouseUp.last().at(1).toInt(), 2);
    // The click alone does not toggle the text.
    QCOMPARE(m_row->text(2), QStringLiteral("True"));
}

namespace {

// A narrow grid with a fixed, editable name column, eight scrolling columns and two groups of rows.
std::unique_ptr<BandedTreeGrid> scrollingGrid()
{
    auto grid = std::make_unique<BandedTreeGrid>();
    grid->setBands({{QStringLiteral("Table"), true}, {QStringLiteral("General"), false}});
    // No band is set, so the column takes the default of Column; the tests below expect it to land
    // in the fixed band 0.
    BandedTreeGrid::Column name;
    name.name = QStringLiteral("name");
    name.editor = Editor::Text;
    grid->addColumn(name);
    for (int position = 1; position <= 8; ++position) {
        // The loop starts at 1 because name holds position 0, so "check1" sits at position 1 and
        // "check8" at 8.
        BandedTreeGrid::Column check;
        check.name = QStringLiteral("check%1").arg(position);
        check.band = 1;
        check.editor = Editor::Check;
        grid->addColumn(check);
    }
    for (const char* group : {"Tables", "Views"}) {
        auto* row = new QTreeWidgetItem(grid.get(), {QString::fromLatin1(group)});
        BandedTreeGrid::prepareRow(row);
        // Two groups of 30 children make 62 rows when expanded, far more than 300 pixels can show,
        // which gives the vertical scroll bar a range.
        for (int child = 0; child < 30; ++child) {
            auto* leaf = new QTreeWidgetItem(
                row, {QStringLiteral("%1 %2").arg(QLatin1String(group)).arg(child), QStringLiteral("True")});
            BandedTreeGrid::prepareRow(leaf);
        }
        row->setExpanded(true);
    }
    grid->resize(400, 300);
    // Only shown here; callers wait for exposure themselves before they measure or click.
    grid->show();
    return grid;
}

} // namespace

void TestBandedTreeGrid::fixedBandStaysInPlace()
{
    const auto grid = scrollingGrid();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    QTreeView* frozen = grid->frozenView();
    QVERIFY(frozen && frozen->isVisible());
    QVERIFY(!frozen->isColumnHidden(0));
    // The overlay may show no column but the fixed one, or it would cover the scrolling part
    // twice.
    for (int position = 1; position < grid->columnCount(); ++position)
        QVERIFY(frozen->isColumnHidden(position));
    QCOMPARE(frozen->width(), grid->columnWidth(0));
    // Equal header heights let the rows of both views start at the same level.
    QCOMPARE(frozen->header()->height(), grid->header()->height());

    // Sideways the grid's own name column leaves; the overlay's stays at the left edge.
    QScrollBar* sideways = grid->horizontalScrollBar();
    // Guards the checks below: without a sideways range nothing would move and they would prove
    // nothing.
    QVERIFY(sideways->maximum() > 0);
    // Indexes from the grid's model are passed to both views, which works only while the overlay
    // shows that same model.
    const QModelIndex tables = grid->model()->index(0, 0);
    const QPoint left = frozen->pos();
    const QRect name = frozen->visualRect(tables);
    sideways->setValue(sideways->maximum());
    QVERIFY(grid->header()->sectionViewportPosition(0) < 0);
    QCOMPARE(frozen->pos(), left);
    QCOMPARE(frozen->visualRect(tables), name);

    // Up and down both scroll together, row for row.
    grid->verticalScrollBar()->setValue(12);
    QCOMPARE(frozen->verticalScrollBar()->value(), 12);
    const QModelIndex twentieth = grid->model()->index(20, 0, tables);
    // Column 5 stands in for the grid's row because column 0 is scrolled out to the left. Only the
    // top edges are compared, and these do not depend on the column.
    QCOMPARE(frozen->visualRect(twentieth).top(), grid->visualRect(twentieth.siblingAtColumn(5)).top());
    // The reverse direction: scrolling the overlay must move the grid.
    frozen->verticalScrollBar()->setValue(3);
    QCOMPARE(grid->verticalScrollBar()->value(), 3);

    // Widths and shown columns follow the grid.
    grid->setColumnWidth(0, 160);
    QCOMPARE(frozen->columnWidth(0), 160);
    QCOMPARE(frozen->width(), 160);

    // Expanded rows follow the grid either way, also without a signal.
    grid->topLevelItem(0)->setExpanded(false);
    QVERIFY(!frozen->isExpanded(tables));
    frozen->expand(tables);
    QVERIFY(grid->topLevelItem(0)->isExpanded());
    // collapseAll() and expandAll() do not emit collapsed() or expanded() for each row, so
    // following those signals alone would leave the overlay out of step.
    grid->collapseAll();
    QVERIFY(!frozen->isExpanded(tables));
    QVERIFY(!frozen->isExpanded(grid->model()->index(1, 0)));
    grid->expandAll();
    QVERIFY(frozen->isExpanded(tables));

    // Hiding the fixed band takes the overlay away.
    grid->setBandVisible(0, false);
    QVERIFY(frozen->isHidden());
    grid->setBandVisible(0, true);
    QVERIFY(frozen->isVisible());
}

void TestBandedTreeGrid::fixedBandActsForTheGrid()
{
    const auto grid = scrollingGrid();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    QTreeView* frozen = grid->frozenView();
    QScrollBar* sideways = grid->horizontalScrollBar();
    // Starts with the grid's own name column out of view. If focusing or editing column 0 made the
    // grid scroll to it, the value kept in scrolled would no longer match.
    sideways->setValue(sideways->maximum());
    const int scrolled = sideways->value();
    QSignalSpy mouseUp(grid.get(), &BandedTreeGrid::cellMouseUp);
    QSignalSpy headerMenu(grid.get(), &BandedTreeGrid::headerMenuRequested);
    QSignalSpy edited(grid.get(), &BandedTreeGrid::edited);

    // A click on a name focuses that row in the grid, reports the release, and leaves the grid where
    // it stands sideways.
    QTreeWidgetItem* third = grid->topLevelItem(0)->child(2);
    // The same row as third, as an index: child 2 of the first group.
    const QModelIndex index = grid->model()->index(2, 0, grid->model()->index(0, 0));
    QTest::mouseClick(frozen->viewport(), Qt::LeftButton, {}, frozen->visualRect(index).center());
    QCOMPARE(grid->currentItem(), third);
    QCOMPARE(mouseUp.size(), 1);
    QCOMPARE(mouseUp.last().at(0).value<QTreeWidgetItem*>(), third);
    QCOMPARE(mouseUp.last().at(1).toInt(), 0);
    QCOMPARE(sideways->value(), scrolled);

    // A fixed cell is edited in the overlay and written to the grid's row.
    QVERIFY(grid->editCell(third, 0));
    auto* line = qobject_cast<QLineEdit*>(grid->openEditor());
    QVERIFY(line);
    // The editor's parent shows where it opened: in the overlay's viewport, not in the grid's.
    QCOMPARE(line->parentWidget(), frozen->viewport());
    QVERIFY(grid->setOpenEditorText(QStringLiteral("Orders")));
    grid->finishEditing();
    QVERIFY(!grid->openEditor());
    QCOMPARE(third->text(0), QStringLiteral("Orders"));
    QCOMPARE(edited.size(), 1);
    QCOMPARE(sideways->value(), scrolled);

    // The caption menu names the column under the pointer.
    emit frozen->header()->customContextMenuRequested(QPoint(5, 5));
    QCOMPARE(headerMenu.size(), 1);
    QCOMPARE(headerMenu.last().at(0).toInt(), 0);
}

// Supplies main() with an application object, which widgets need. The .moc include has to follow
// the class, since the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestBandedTreeGrid)
#include "tst_bandedtreegrid.moc"
