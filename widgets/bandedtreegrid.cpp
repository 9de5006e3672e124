/*
 * Shows a tree whose columns are grouped into captioned bands, and keeps fixed bands in view
 * during sideways scrolling by laying a second tree view over the grid's left edge. Both views
 * share one model and one selection model, while widths, vertical position and expanded rows are
 * kept in step through signals and a resync after layout. The grid holds the band and column
 * definitions; one delegate class draws cells and makes editors for both views from them. Presses,
 * edits and drags in either view end in the same grid methods, which ask the owner's callbacks and
 * emit the grid's signals. Bands have to be set before columns are added, because a column whose
 * band is unknown is added hidden.
 */
#include "bandedtreegrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDragMoveEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyledItemDelegate>

#include <algorithm>

namespace tavrin {

namespace {

// The column captions below a strip of band captions.
class BandHeader : public QHeaderView
{
public:
    explicit BandHeader(BandedTreeGrid* grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid) {}

    // Where a band's caption goes in this header: over its shown sections, so the overlay's header
    // draws only the fixed band and the grid's header every band.
    QRect bandRect(int band) const
    {
        if (!m_grid->isBandVisible(band))
            return {};
        int left = -1;
        int right = -1;
        for (int position = 0; position < count() && position < m_grid->columnCount(); ++position) {
            if (m_grid->columnDefinition(position).band != band || isSectionHidden(position))
                continue;
            const int start = sectionViewportPosition(position);
            const int end = start + sectionSize(position);
            left = left < 0 ? start : std::min(left, start);
            right = std::max(right, end);
        }
        if (left < 0 || right <= left)
            return {};
        // With the band row switched off the height is 0, which makes the rectangle empty, and the
        // painting code skips empty ones.
        return {left, 0, right - left, m_grid->bandRowHeight()};
    }

    // The header grows by the height of the band strip. paintSection moves the column captions
    // down by the same amount, so the two must change together.
    QSize sizeHint() const override
    {
        QSize hint = QHeaderView::sizeHint();
        hint.rheight() += m_grid->bandRowHeight();
        return hint;
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        QHeaderView::paintSection(painter, rect.adjusted(0, m_grid->bandRowHeight(), 0, 0), logicalIndex);
    }

    void paintEvent(QPaintEvent* event) override
    {
        // The ordinary header is painted first and leaves the strip above the captions free of
        // text. The bands are drawn over that strip afterwards; in the other order the header's
        // own painting could cover them.
        QHeaderView::paintEvent(event);
        QPainter painter(viewport());
        for (int band = 0; band < m_grid->bandCount(); ++band) {
            const QRect rect = bandRect(band);
            if (rect.isEmpty())
                continue;
            QStyleOptionHeader option;
            initStyleOption(&option);
            option.rect = rect;
            option.section = band;
            option.text = m_grid->bandCaption(band);
            option.textAlignment = Qt::AlignCenter;
            option.position = QStyleOptionHeader::Middle;
            style()->drawControl(QStyle::CE_Header, &option, &painter, this);
        }
    }

private:
    BandedTreeGrid* m_grid;
};

// Check columns store their state as these texts in the cell. Painting compares against them
// exactly, so any other text, the empty one included, counts as neither state.
const QString trueText = QStringLiteral("True");
const QString falseText = QStringLiteral("False");

// Whether a point of a view's viewport lies in the indent area left of a row's first cell.
bool indentAreaOf(const QTreeView* view, const QPoint& position)
{
    const QModelIndex index = view->indexAt(position);
    if (!index.isValid())
        return false;
    const int first = view->header()->logicalIndex(0);
    const QRect cell = view->visualRect(index.siblingAtColumn(first));
    int depth = 0;
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        ++depth;
    // The indent grows with each level, and the root level has one too. With an indentation of 20,
    // a row two levels down gets 20 * 3 = 60 pixels, so with the first column at 0 and decorated
    // roots the points from 0 to 59 count as indent.
    const int indent = view->indentation() * (depth + 1);
    const int indentEnd = view->header()->sectionViewportPosition(first) + indent;
    return position.x() >= cell.left() - indent && position.x() < indentEnd;
}

// Empties a drop-down editor on the Delete key: no item is chosen, the text is empty.
class DeleteClears : public QObject
{
public:
    // The editor is also the parent, so the filter is deleted together with it.
    explicit DeleteClears(QComboBox* editor) : QObject(editor), m_editor(editor) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_editor || event->type() != QEvent::KeyPress ||
            static_cast<QKeyEvent*>(event)->key() != Qt::Key_Delete)
            return false;
        if (m_editor->isEditable())
            m_editor->setEditText(QString());
        m_editor->setCurrentIndex(-1);
        // Swallowing the key keeps the drop-down from handling it as well. The cleared text still
        // goes out through the editor's currentTextChanged signal, like a choice made by the user.
        return true;
    }

private:
    QComboBox* m_editor;
};

} // namespace

// Draws cells and runs editing for the grid and for its overlay. A cell goes from createEditor
// through setEditorData to setModelData, each of which works on the shared model, so it makes no
// difference to the stored text which view opened the editor. The overlay flag affects row heights
// alone.
class BandedTreeGridDelegate : public QStyledItemDelegate
{
public:
    BandedTreeGridDelegate(BandedTreeGrid* grid, QObject* parent, bool overlay = false)
        : QStyledItemDelegate(parent), m_grid(grid), m_overlay(overlay)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The shortcut is taken during bestFitAll and for cells without a look of their own.
        // Elsewhere a cached size could be out of date after a change of font or style.
        if (!m_overlay && m_grid->m_fitting && plainTextCell(index)) {
            // Fitting measures every row; most cells of a column repeat a few texts ("True", "False", a
            // number), and a plain cell's size depends on nothing but its text.
            const QPair<int, QString> key(index.column(), index.data(Qt::DisplayRole).toString());
            const auto known = m_grid->m_fitSizes.constFind(key);
            if (known != m_grid->m_fitSizes.cend())
                return *known;
            const QSize size = QStyledItemDelegate::sizeHint(option, index);
            m_grid->m_fitSizes.insert(key, size);
            return size;
        }
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (!m_overlay)
            return size;
        // The overlay shows only the fixed columns, yet its rows must be as high as the grid's, which
        // are as high as their highest shown cell.
        for (int position = 0; position < m_grid->columnCount(); ++position)
            if (position != index.column() && !m_grid->isColumnHidden(position))
                size.setHeight(std::max(
                    size.height(),
                    QStyledItemDelegate::sizeHint(option, index.siblingAtColumn(position)).height()));
        return size;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The definition is null for a column outside the list. Such cells, and those of other
        // editor kinds, get the standard drawing.
        const BandedTreeGrid::Column* column = definition(index.column());
        if (!column || column->editor != BandedTreeGrid::Editor::Check) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        // The text is copied before it is cleared, since it decides the state of the box. The
        // first drawing call then paints just background, selection and focus.
        const QString text = cell.text;
        cell.text.clear();
        cell.icon = QIcon();
        QStyle* style = cell.widget ? cell.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
        QStyleOptionViewItem box = cell;
        box.features |= QStyleOptionViewItem::HasCheckIndicator;
        // "True" draws a ticked box and "False" an empty one. For other texts, a column that
        // allows grayed boxes shows the third state, and one that doesn't is left with the bare
        // background.
        if (text == trueText)
            box.state |= QStyle::State_On;
        else if (text == falseText)
            box.state |= QStyle::State_Off;
        else if (column->allowGrayed)
            box.state |= QStyle::State_NoChange;
        else
            return; // not applicable: drawn neither way
        const QSize size(style->pixelMetric(QStyle::PM_IndicatorWidth, &box, cell.widget),
                         style->pixelMetric(QStyle::PM_IndicatorHeight, &box, cell.widget));
        // The box is centred in the cell instead of standing at the left, where the standard
        // drawing puts it.
        box.rect = QStyle::alignedRect(cell.direction, Qt::AlignCenter, size, cell.rect);
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, cell.widget);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override
    {
        QTreeWidgetItem* item = m_grid->itemFromIndex(index);
        const int position = index.column();
        // The view calls this for double clicks and the edit key as well, without passing through
        // editCell, so permission is checked here again. Returning null keeps the cell closed.
        if (!item || !m_grid->canEdit(item, position))
            return nullptr;
        // canEdit has already checked the position against the column list, so the definition
        // can't be null here.
        const BandedTreeGrid::Column& column = *definition(position);
        QWidget* editor = makeEditor(parent, column, index);
        // Remembered in the grid so that openEditor can return it no matter which of the two views
        // opened it.
        m_grid->m_editor = editor;
        return editor;
    }

    QWidget* makeEditor(QWidget* parent, const BandedTreeGrid::Column& column, const QModelIndex& index) const
    {
        // A persistent index follows its row if rows are inserted, moved or removed while the
        // editor is open. If the row is gone, the lookup gives null and no signal is sent.
        const QPersistentModelIndex where(index);
        const auto changed = [grid = m_grid, where](const QString& value) {
            if (QTreeWidgetItem* row = grid->itemFromIndex(where))
                emit grid->editValueChanged(row, where.column(), value);
        };
        switch (column.editor) {
        case BandedTreeGrid::Editor::Text:
        case BandedTreeGrid::Editor::ButtonText: {
            auto* editor = new QLineEdit(parent);
            // textEdited reports the user's typing only. Text put in by setEditorData or
            // setOpenEditorText goes through setText and doesn't reach this handler.
            connect(editor, &QLineEdit::textEdited, editor, changed);
            if (column.editor == BandedTreeGrid::Editor::ButtonText) {
                QAction* button = editor->addAction(QIcon(), QLineEdit::TrailingPosition);
                button->setText(QStringLiteral("..."));
                button->setObjectName(QStringLiteral("ellipsis"));
                connect(button, &QAction::triggered, editor, [grid = m_grid, where] {
                    if (QTreeWidgetItem* row = grid->itemFromIndex(where))
                        emit grid->buttonClicked(row, where.column());
                });
            }
            return editor;
        }
        case BandedTreeGrid::Editor::Spin: {
            auto* editor = new QSpinBox(parent);
            editor->setRange(column.spinMinimum, column.spinMaximum);
            // Unlike textEdited, this signal also follows changes made by code, so filling the
            // editor relies on the signal blocker in setEditorData.
            connect(editor, &QSpinBox::valueChanged, editor,
                    [changed](int value) { changed(QString::number(value)); });
            return editor;
        }
        case BandedTreeGrid::Editor::FixedList:
        case BandedTreeGrid::Editor::OpenList:
        case BandedTreeGrid::Editor::PictureList: {
            auto* editor = new QComboBox(parent);
            // The filter is installed on request per column. The same setting lets the grid's
            // keyPressEvent clear a cell that has no open editor.
            if (column.clearOnDelete)
                editor->installEventFilter(new DeleteClears(editor));
            // Free text is possible in an open list only; the other two kinds are limited to their
            // items.
            editor->setEditable(column.editor == BandedTreeGrid::Editor::OpenList);
            editor->setMaxVisibleItems(column.visibleItems);
            editor->addItems(column.items);
            connect(editor, &QComboBox::currentTextChanged, editor, changed);
            // activated comes from a choice by the user, also when the same item is picked again,
            // so the owner hears that the list was used even if the text didn't change.
            connect(editor, &QComboBox::activated, editor, [grid = m_grid, where, editor](int) {
                if (QTreeWidgetItem* row = grid->itemFromIndex(where))
                    emit grid->listClosed(row, where.column(), editor->currentText());
            });
            return editor;
        }
        // These kinds have no editor. canEdit turns them away earlier, so the null below is a
        // second guard.
        case BandedTreeGrid::Editor::ReadOnly:
        case BandedTreeGrid::Editor::Check:
            break;
        }
        return nullptr;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // Filling the editor with the cell's present text is no edit. Without the blocker, spin
        // boxes and drop-downs would report it as one through editValueChanged.
        const QSignalBlocker blocker(editor);
        const QString text = index.data(Qt::DisplayRole).toString();
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setText(text);
        else if (auto* spin = qobject_cast<QSpinBox*>(editor))
            spin->setValue(text.toInt());
        else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            const int found = combo->findText(text);
            if (found >= 0)
                combo->setCurrentIndex(found);
            else if (combo->isEditable())
                combo->setEditText(text);
        }
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        QString text;
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            text = line->text();
        else if (auto* spin = qobject_cast<QSpinBox*>(editor))
            text = QString::number(spin->value());
        else if (auto* combo = qobject_cast<QComboBox*>(editor))
            text = combo->currentText();
        // The model is written before the signal goes out, so a handler of edited reads the new
        // text from the item. The signal is sent at each commit, even if the text is the same as
        // before.
        model->setData(index, text, Qt::EditRole);
        if (QTreeWidgetItem* item = m_grid->itemFromIndex(index))
            emit m_grid->edited(item, index.column());
    }

private:
    // A cell whose look comes from its text alone: no icon, font, colour, check box or size of its own.
    static bool plainTextCell(const QModelIndex& index)
    {
        // One of these roles being set is enough to rule a cell out of the size cache, because two
        // cells with equal text could then differ in size.
        for (int role : {Qt::DecorationRole, Qt::FontRole, Qt::CheckStateRole, Qt::SizeHintRole,
                         Qt::TextAlignmentRole})
            if (index.data(role).isValid())
                return false;
        return true;
    }

    const BandedTreeGrid::Column* definition(int position) const
    {
        // Both limits are needed: the widget's column count and the length of the definition list
        // are changed one after the other, so they can differ for a moment.
        if (position < 0 || position >= m_grid->columnCount() || position >= int(m_grid->m_columns.size()))
            return nullptr;
        return &m_grid->m_columns.at(position);
    }

    BandedTreeGrid* m_grid;
    bool m_overlay;
};

// Draws the fixed band's columns over the grid's left edge. It shares the grid's model and selection
// model, so a row focused or selected here is focused or selected in the grid; everything the user does
// here reaches the owner through the grid's hooks and signals.
class FrozenBandView : public QTreeView
{
public:
    explicit FrozenBandView(BandedTreeGrid* grid) : QTreeView(grid), m_grid(grid)
    {
        setObjectName(QStringLiteral("frozenBand"));
        // Windows that set the scroll bars of every grid leave this one alone.
        setProperty("scrollsWithParent", true);
        setHeader(new BandHeader(grid));
        setModel(grid->model());
        // setModel gives a view a fresh selection model, so the shared one has to be installed
        // after it. In the reverse order the overlay would select rows on its own.
        setSelectionModel(grid->selectionModel());
        setItemDelegate(new BandedTreeGridDelegate(grid, this, true));
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Keys stay with the grid, which handles Del and moves the current cell. The overlay
        // passes the focus on when it is pressed.
        setFocusPolicy(Qt::NoFocus);
        header()->setSectionsMovable(false);
        header()->setStretchLastSection(false);
        setDragEnabled(true);
        setAcceptDrops(true);
        setDropIndicatorShown(true);
        setDragDropMode(QAbstractItemView::DragDrop);
        setDefaultDropAction(Qt::MoveAction);
        setContextMenuPolicy(Qt::CustomContextMenu);
        header()->setContextMenuPolicy(Qt::CustomContextMenu);
    }

    // The grid's settings that decide how rows look and react.
    void mirrorGrid()
    {
        setUniformRowHeights(m_grid->uniformRowHeights());
        setRootIsDecorated(m_grid->rootIsDecorated());
        setIndentation(m_grid->indentation());
        setItemsExpandable(m_grid->itemsExpandable());
        setAlternatingRowColors(m_grid->alternatingRowColors());
        setEditTriggers(m_grid->editTriggers());
        setSelectionBehavior(m_grid->selectionBehavior());
        setSelectionMode(m_grid->selectionMode());
        setIconSize(m_grid->iconSize());
    }

    // A view's state is protected, so this is how the grid learns that the overlay has an editor
    // open.
    bool editing() const { return state() == QAbstractItemView::EditingState; }

    void commitAndClose(QWidget* editor)
    {
        // Committing must come first, since closing gives the editor up and what was typed would
        // be lost.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }

    // Scrolls up and down only: sideways the overlay never moves.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override
    {
        QTreeView::scrollTo(index, hint);
        // The base class may also move sideways to reach the column. The fixed columns would then
        // slide out from under their place over the grid.
        horizontalScrollBar()->setValue(0);
    }

    // Set while the grid writes its widths into the overlay. The overlay's resize handler checks
    // it, so those writes aren't sent back as if the user had dragged a section.
    bool syncing = false;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // Settings changed on the grid since the last sync, such as the edit triggers or the
        // selection mode, have to hold before this press is handled.
        mirrorGrid();
        const QPoint point = event->position().toPoint();
        // Stored before the base class sees the press, because a drag started from it asks the
        // owner with this column.
        m_grid->m_pressColumn = columnAt(point.x());
        if (m_grid->focusPolicy() != Qt::NoFocus)
            m_grid->setFocus(Qt::MouseFocusReason);
        QTreeView::mousePressEvent(event);
        // The base class has set the current row by now, so a column that opens on the first click
        // starts its editor after the usual handling and isn't disturbed by it.
        m_grid->pressed(m_grid->itemFromIndex(indexAt(point)), m_grid->m_pressColumn, event->button());
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QTreeView::mouseReleaseEvent(event);
        const QPoint point = event->position().toPoint();
        QTreeWidgetItem* item = m_grid->itemFromIndex(indexAt(point));
        const int column = columnAt(point.x());
        if (item && column >= 0)
            emit m_grid->cellMouseUp(item, column, event->button());
    }

    void startDrag(Qt::DropActions supportedActions) override
    {
        if (!m_grid->dragMayStart())
            return;
        // The base call returns once the drag is over, by drop or by cancel. The end callback
        // after it therefore runs in both cases, but not for a drag that was refused.
        QTreeView::startDrag(supportedActions);
        m_grid->dragEnded();
    }

    // The overlay leaves all drag decisions to the grid. It passes itself along where a position
    // matters, since the point is relative to its own viewport.
    void dragEnterEvent(QDragEnterEvent* event) override { m_grid->dragEntered(event); }
    void dragMoveEvent(QDragMoveEvent* event) override { m_grid->draggedOver(this, event); }
    void dropEvent(QDropEvent* event) override { m_grid->dropped(this, event); }

private:
    BandedTreeGrid* m_grid;
};

BandedTreeGrid::BandedTreeGrid(QWidget* parent) : QTreeWidget(parent)
{
    // The header is installed before columns exist, and bandRect casts header() to this class
    // without a check. It must not be replaced by another kind of header.
    setHeader(new BandHeader(this));
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    header()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header(), &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        emit headerMenuRequested(header()->logicalIndexAt(point), header()->mapToGlobal(point));
    });
    setColumnCount(0);
    // Both views use the same delegate class, but each has an object of its own; this one is made
    // without the overlay flag.
    setItemDelegate(new BandedTreeGridDelegate(this, this));
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed);
    setSortingEnabled(false);
    setUniformRowHeights(true);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
}

BandedTreeGrid::~BandedTreeGrid()
{
    // The overlay's header asks the grid for the band row height while it goes; the grid must still
    // be whole then.
    delete m_frozen;
    m_frozen = nullptr;
}

void BandedTreeGrid::setBands(const QList<Band>& bands)
{
    m_bands = bands;
    // New bands all start out visible, whatever the earlier set had.
    m_bandVisible = QList<bool>(bands.size(), true);
    // The overlay is made when a fixed band first appears and is kept from then on. If a later set
    // has no fixed band, its width comes to 0 and placeFrozenView hides it.
    if (std::any_of(bands.cbegin(), bands.cend(), [](const Band& band) { return band.fixed; }))
        makeFrozenView();
    syncFrozenView();
}

QTreeView* BandedTreeGrid::frozenView() const
{
    return m_frozen;
}

void BandedTreeGrid::makeFrozenView()
{
    // The connections below are made once. A second round would deliver each of the relayed
    // signals twice.
    if (m_frozen)
        return;
    m_frozen = new FrozenBandView(this);
    QScrollBar* mine = verticalScrollBar();
    QScrollBar* theirs = m_frozen->verticalScrollBar();
    // The bars drive each other. That comes to rest by itself, because setting a bar to the value
    // it already has emits nothing.
    connect(mine, &QScrollBar::valueChanged, theirs, &QScrollBar::setValue);
    connect(theirs, &QScrollBar::valueChanged, mine, &QScrollBar::setValue);
    // A bar cuts a value to its present range. When either range changes during layout, the
    // overlay takes the grid's value again, so a position cut too short doesn't stay.
    connect(mine, &QScrollBar::rangeChanged, theirs, [mine, theirs] { theirs->setValue(mine->value()); });
    connect(theirs, &QScrollBar::rangeChanged, theirs, [mine, theirs] { theirs->setValue(mine->value()); });
    // Expanding works both ways as well. It ends after one round, since a row that is already in
    // the wanted state sends no further signal.
    connect(this, &QTreeView::expanded, m_frozen, &QTreeView::expand);
    connect(this, &QTreeView::collapsed, m_frozen, &QTreeView::collapse);
    connect(m_frozen, &QTreeView::expanded, this, &QTreeView::expand);
    connect(m_frozen, &QTreeView::collapsed, this, &QTreeView::collapse);
    // The owner's handlers hang on the grid's signals.
    connect(m_frozen, &QAbstractItemView::pressed, this, &QAbstractItemView::pressed);
    connect(m_frozen, &QAbstractItemView::clicked, this, &QAbstractItemView::clicked);
    connect(m_frozen, &QAbstractItemView::doubleClicked, this, &QAbstractItemView::doubleClicked);
    connect(m_frozen, &QAbstractItemView::activated, this, &QAbstractItemView::activated);
    connect(m_frozen, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        // The point arrives relative to the overlay's viewport. It is taken over the screen into
        // the grid's viewport, where handlers of the grid's signal expect it.
        emit customContextMenuRequested(viewport()->mapFromGlobal(m_frozen->viewport()->mapToGlobal(point)));
    });
    QHeaderView* frozenHeader = m_frozen->header();
    connect(
        frozenHeader, &QWidget::customContextMenuRequested, this, [this, frozenHeader](const QPoint& point) {
            emit headerMenuRequested(frozenHeader->logicalIndexAt(point), frozenHeader->mapToGlobal(point));
        });
    connect(frozenHeader, &QHeaderView::sectionClicked, header(), &QHeaderView::sectionClicked);
    connect(frozenHeader, &QHeaderView::sectionResized, this, [this](int position, int, int size) {
        // Only a width dragged by the user is passed to the grid. Writes by syncFrozenView are
        // marked by the flag, and hiding a section reports a size of 0, which would otherwise
        // close the grid's column.
        if (!m_frozen->syncing && size > 0 && !m_frozen->isColumnHidden(position))
            setColumnWidth(position, size);
    });
    // Any width change in the grid, also one that came from the overlay, ends in a full sync, so
    // the overlay's total width follows.
    connect(header(), &QHeaderView::sectionResized, this, [this] { syncFrozenView(); });
}

int BandedTreeGrid::fixedWidth() const
{
    int width = 0;
    // Adds up the shown columns of fixed bands. With fixed columns of 80 and 120 and a hidden one
    // of 50, the result is 200.
    for (int position = 0; position < m_columns.size(); ++position)
        if (isBandFixed(m_columns.at(position).band) && !isColumnHidden(position))
            width += header()->sectionSize(position);
    return width;
}

void BandedTreeGrid::syncFrozenView()
{
    if (!m_frozen)
        return;
    m_frozen->syncing = true;
    m_frozen->mirrorGrid();
    for (int position = 0; position < m_columns.size() && position < m_frozen->header()->count();
         ++position) {
        // A column is seen in the overlay if its band is fixed and the grid itself shows it.
        // Widths are copied for those columns alone.
        const bool shown = isBandFixed(m_columns.at(position).band) && !isColumnHidden(position);
        m_frozen->setColumnHidden(position, !shown);
        if (shown)
            m_frozen->setColumnWidth(position, columnWidth(position));
    }
    m_frozen->syncing = false;
    placeFrozenView();
}

void BandedTreeGrid::placeFrozenView()
{
    if (!m_frozen)
        return;
    // In a narrow window the fixed columns may be wider than the grid. The overlay is cut at the
    // viewport's edge, and with nothing to show it is hidden.
    const int width = std::min(fixedWidth(), viewport()->width());
    if (width <= 0) {
        m_frozen->hide();
        return;
    }
    // Rows expanded or collapsed without a signal (expandAll, collapseAll) are put in step here, as
    // every relayout ends in this call.
    for (int group = 0; group < topLevelItemCount(); ++group) {
        // The lambda calls itself for the children, which is why it is held in a std::function.
        // Rows without children have no expanded state to compare and end the descent.
        const std::function<void(QTreeWidgetItem*)> follow = [&](QTreeWidgetItem* row) {
            if (row->childCount() == 0)
                return;
            const QModelIndex index = indexFromItem(row);
            // Touching just the rows that differ keeps a relayout without changes free of signals.
            // The grid's state wins.
            if (m_frozen->isExpanded(index) != isExpanded(index))
                m_frozen->setExpanded(index, isExpanded(index));
            for (int child = 0; child < row->childCount(); ++child)
                follow(row->child(child));
        };
        follow(topLevelItem(group));
    }
    const QRect port = viewport()->geometry();
    const int headerHeight = header()->isHidden() ? 0 : header()->height();
    m_frozen->header()->setHidden(header()->isHidden());
    m_frozen->header()->setFixedHeight(headerHeight);
    // The overlay is a child of the grid and not of its viewport, so it starts one header height
    // above the viewport. With the viewport at 44, 300 high, and a header of 44, it starts at 0
    // and is 344 high, and both headers and rows line up.
    m_frozen->setGeometry(port.left(), port.top() - headerHeight, width, port.height() + headerHeight);
    // The position is set after the geometry, because the range of the overlay's bar depends on
    // its height.
    m_frozen->verticalScrollBar()->setValue(verticalScrollBar()->value());
    m_frozen->show();
    m_frozen->raise();
}

void BandedTreeGrid::resizeEvent(QResizeEvent* event)
{
    QTreeWidget::resizeEvent(event);
    placeFrozenView();
}

// The view calls this when its layout changes, so the overlay is placed again after the header
// height or the viewport has moved.
void BandedTreeGrid::updateGeometries()
{
    QTreeWidget::updateGeometries();
    placeFrozenView();
}

void BandedTreeGrid::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    // A hidden overlay covers nothing, so the width then counts as 0 and the ordinary scrolling is
    // enough.
    const int fixed = m_frozen && !m_frozen->isHidden() ? fixedWidth() : 0;
    if (fixed <= 0 || !index.isValid() || index.column() >= m_columns.size()) {
        QTreeWidget::scrollTo(index, hint);
        return;
    }
    QScrollBar* sideways = horizontalScrollBar();
    // Remembered because the base class may scroll sideways to a fixed cell that the overlay
    // already shows. The vertical part of the scroll is kept.
    const int before = sideways->value();
    QTreeWidget::scrollTo(index, hint);
    if (isBandFixed(m_columns.at(index.column()).band)) {
        // The overlay shows that cell wherever the grid stands sideways.
        sideways->setValue(before);
        return;
    }
    // A cell partly under the overlay comes out to its right.
    const int left = header()->sectionViewportPosition(index.column());
    // If the fixed columns take 200 pixels and the cell starts at 150, the bar goes back by 50 and
    // the cell starts at 200, just right of the overlay.
    if (left < fixed)
        sideways->setValue(sideways->value() - (fixed - left));
}

QString BandedTreeGrid::bandCaption(int band) const
{
    return band >= 0 && band < m_bands.size() ? m_bands.at(band).caption : QString();
}

void BandedTreeGrid::setBandCaption(int band, const QString& caption)
{
    if (band < 0 || band >= m_bands.size())
        return;
    m_bands[band].caption = caption;
    header()->viewport()->update();
}

bool BandedTreeGrid::isBandVisible(int band) const
{
    return band >= 0 && band < m_bandVisible.size() && m_bandVisible.at(band);
}

void BandedTreeGrid::setBandVisible(int band, bool visible)
{
    if (band < 0 || band >= m_bandVisible.size())
        return;
    // The band's state is kept apart from that of its columns. When the band comes back, a column
    // hidden through setColumnShown stays hidden.
    m_bandVisible[band] = visible;
    for (int position = 0; position < m_columns.size(); ++position)
        if (m_columns.at(position).band == band)
            setColumnHidden(position, !(visible && m_columnShown.at(position)));
    header()->viewport()->update();
    syncFrozenView();
}

bool BandedTreeGrid::isBandFixed(int band) const
{
    return band >= 0 && band < m_bands.size() && m_bands.at(band).fixed;
}

int BandedTreeGrid::addColumn(const Column& column)
{
    const int position = int(m_columns.size());
    // The definition is stored before the column count grows, because the header looks up
    // definitions for the sections it finds.
    m_columns.append(column);
    m_columnShown.append(true);
    setColumnCount(position + 1);
    headerItem()->setText(position, column.caption);
    headerItem()->setData(position, Qt::UserRole, column.name);
    setColumnWidth(position, column.width);
    // A column joining a hidden band starts hidden, though it is marked as shown and will appear
    // along with the band.
    setColumnHidden(position, !isBandVisible(column.band));
    syncFrozenView();
    return position;
}

void BandedTreeGrid::clearColumns()
{
    // The rows go first, so no item is left holding texts for columns that no longer exist.
    clear();
    m_columns.clear();
    m_columnShown.clear();
    setColumnCount(0);
    syncFrozenView();
}

const BandedTreeGrid::Column& BandedTreeGrid::columnDefinition(int position) const
{
    // There is no range check here: the position must be one that addColumn returned and
    // clearColumns hasn't dropped.
    return m_columns.at(position);
}

int BandedTreeGrid::columnPosition(const QString& name) const
{
    // Names are compared with regard to case, and the first match wins if two columns share a
    // name. Without a match the result is -1, which the methods taking a position here mostly turn
    // away.
    for (int position = 0; position < m_columns.size(); ++position)
        if (m_columns.at(position).name == name)
            return position;
    return -1;
}

QString BandedTreeGrid::columnName(int position) const
{
    return position >= 0 && position < m_columns.size() ? m_columns.at(position).name : QString();
}

void BandedTreeGrid::setColumnCaption(int position, const QString& caption)
{
    if (position < 0 || position >= m_columns.size())
        return;
    m_columns[position].caption = caption;
    headerItem()->setText(position, caption);
}

void BandedTreeGrid::setColumnItems(int position, const QStringList& items)
{
    if (position >= 0 && position < m_columns.size())
        m_columns[position].items = items;
}

void BandedTreeGrid::setColumnShown(int position, bool shown)
{
    if (position < 0 || position >= m_columns.size())
        return;
    m_columnShown[position] = shown;
    // Both conditions must hold, the column's own mark and its band's. The mark is stored either
    // way and takes effect once the band is visible.
    setColumnHidden(position, !(shown && isBandVisible(m_columns.at(position).band)));
    syncFrozenView();
}

bool BandedTreeGrid::isColumnShown(int position) const
{
    // This tells what is seen, not what was asked for: a column marked as shown in a hidden band
    // gives false.
    return position >= 0 && position < m_columns.size() && !isColumnHidden(position);
}

int BandedTreeGrid::bandRowHeight() const
{
    // Both headers take their extra height from here. With a font height of 16 the strip is 24
    // high, and without bands, or with the row switched off, it is 0.
    return m_bands.isEmpty() || !m_bandRowShown ? 0 : fontMetrics().height() + 8;
}

void BandedTreeGrid::setBandRowShown(bool shown)
{
    if (m_bandRowShown == shown)
        return;
    m_bandRowShown = shown;
    // The header's size hint depends on the flag just changed. The layout is told first, then the
    // grid recomputes its geometry, which also places the overlay again.
    header()->updateGeometry();
    updateGeometries();
    header()->viewport()->update();
}

QRect BandedTreeGrid::bandRect(int band) const
{
    return static_cast<const BandHeader*>(header())->bandRect(band);
}

bool BandedTreeGrid::canEdit(QTreeWidgetItem* item, int position) const
{
    if (!item || position < 0 || position >= m_columns.size())
        return false;
    const Editor editor = m_columns.at(position).editor;
    if (editor == Editor::ReadOnly || editor == Editor::Check)
        return false;
    // Without a callback, cells of the editable kinds are open to editing. With one, it decides
    // cell by cell.
    return !m_cellEditable || m_cellEditable(item, position);
}

QWidget* BandedTreeGrid::openEditor() const
{
    // The remembered editor counts only while one of the two views is in the editing state, so an
    // editor that is already closing isn't handed out.
    const bool editing = state() == QAbstractItemView::EditingState || (m_frozen && m_frozen->editing());
    return editing ? m_editor.data() : nullptr;
}

bool BandedTreeGrid::setOpenEditorText(const QString& text)
{
    // The text is put into the editor but not committed; that is left to finishEditing or to the
    // user. A spin box, or no open editor, gives false.
    QWidget* editor = openEditor();
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setText(text);
        return true;
    }
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        const int found = combo->findText(text);
        if (found >= 0)
            combo->setCurrentIndex(found);
        else if (combo->isEditable())
            combo->setEditText(text);
        return true;
    }
    return false;
}

void BandedTreeGrid::finishEditing()
{
    QWidget* editor = openEditor();
    if (!editor)
        return;
    // The editor belongs to the view that opened it, so that view has to commit and close it.
    if (m_frozen && m_frozen->editing()) {
        m_frozen->commitAndClose(editor);
        return;
    }
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

bool BandedTreeGrid::editCell(QTreeWidgetItem* item, int position)
{
    if (!canEdit(item, position))
        return false;
    // The view refuses to open a cell whose item lacks the editable flag, so the flags must be in
    // place before the edit call.
    prepareRow(item);
    setCurrentItem(item, position);
    // A fixed cell is edited where it is seen: in the overlay.
    if (m_frozen && !m_frozen->isHidden() && !m_frozen->isColumnHidden(position))
        m_frozen->edit(indexFromItem(item, position));
    else
        editItem(item, position);
    return true;
}

void BandedTreeGrid::prepareRow(QTreeWidgetItem* item)
{
    // The flags are added to those the item has, so calling this again for the same row changes
    // nothing.
    item->setFlags(item->flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
}

void BandedTreeGrid::bestFitAll()
{
    // Turns on the delegate's size cache for the whole run, so a text that repeats within a column
    // is measured once. The cache is emptied afterwards, as the sizes hold for the current font
    // and style only.
    m_fitting = true;
    for (int position = 0; position < columnCount(); ++position)
        if (!isColumnHidden(position))
            resizeColumnToContents(position);
    m_fitting = false;
    m_fitSizes.clear();
}

void BandedTreeGrid::autoWidth()
{
    QList<int> shown;
    for (int position = 0; position < columnCount(); ++position)
        if (!isColumnHidden(position))
            shown.append(position);
    if (shown.isEmpty())
        return;
    // The viewport is shared out evenly: 500 pixels over 3 columns give 166 each, and the 2 left
    // over stay empty. Four columns in 60 pixels would get 15, so the lower limit of 20 applies
    // and the grid scrolls.
    const int width = std::max(20, viewport()->width() / int(shown.size()));
    for (const int position : shown)
        setColumnWidth(position, width);
}

bool BandedTreeGrid::isIndentArea(const QPoint& position) const
{
    return indentAreaOf(this, position);
}

void BandedTreeGrid::mousePressEvent(QMouseEvent* event)
{
    // Set before the base class handles the press, for the same reason as in the overlay:
    // dragMayStart reads it later.
    m_pressColumn = columnAt(event->position().toPoint().x());
    QTreeWidget::mousePressEvent(event);
    pressed(itemAt(event->position().toPoint()), m_pressColumn, event->button());
}

void BandedTreeGrid::pressed(QTreeWidgetItem* item, int column, Qt::MouseButton button)
{
    // Other buttons never open an editor here, so a right click keeps its meaning for the context
    // menu.
    if (button == Qt::LeftButton && item && column >= 0 && column < m_columns.size() &&
        m_columns.at(column).editOnFirstClick)
        editCell(item, column);
}

void BandedTreeGrid::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeWidget::mouseReleaseEvent(event);
    const QPoint position = event->position().toPoint();
    QTreeWidgetItem* item = itemAt(position);
    const int column = columnAt(position.x());
    if (item && column >= 0)
        emit cellMouseUp(item, column, event->button());
}

void BandedTreeGrid::keyPressEvent(QKeyEvent* event)
{
    QTreeWidgetItem* item = currentItem();
    const int column = currentColumn();
    // Clearing needs the same permission as editing, so a cell that the owner's callback locks
    // keeps its text.
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier && item && column >= 0 &&
        column < m_columns.size() && m_columns.at(column).clearOnDelete && canEdit(item, column)) {
        // The signals come in the order of an ordinary edit, first the changed value, then the
        // finished edit. On an empty cell the key is used up without either.
        if (!item->text(column).isEmpty()) {
            item->setText(column, QString());
            emit editValueChanged(item, column, QString());
            emit edited(item, column);
        }
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

bool BandedTreeGrid::dragMayStart() const
{
    QTreeWidgetItem* item = currentItem();
    // A drag needs a current row. Without a callback it may start from any column; with one, the
    // owner decides by the row and the column pressed.
    return item && (!m_dragStart || m_dragStart(item, m_pressColumn));
}

void BandedTreeGrid::dragEnded()
{
    if (m_dragEnd)
        m_dragEnd();
}

void BandedTreeGrid::startDrag(Qt::DropActions supportedActions)
{
    if (!dragMayStart())
        return;
    QTreeWidget::startDrag(supportedActions);
    dragEnded();
}

bool BandedTreeGrid::isDragSource(const QObject* source) const
{
    // A drag from another program has no source object here and is refused. One from the overlay
    // counts as the grid's own.
    return source && (source == this || source == m_frozen);
}

bool BandedTreeGrid::acceptsDropAt(const QTreeView* view, const QPoint& position,
                                   QTreeWidgetItem** target) const
{
    *target = itemFromIndex(view->indexAt(position));
    // Without a callback nothing can be dropped. Over empty space the target is null and the
    // indent flag false, and the callback decides about that case too.
    return m_dropAccept && m_dropAccept(*target, *target && indentAreaOf(view, position));
}

void BandedTreeGrid::dragEntered(QDragEnterEvent* event)
{
    // Entering checks the source alone, since the target changes with each move and is judged in
    // draggedOver.
    if (isDragSource(event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void BandedTreeGrid::draggedOver(const QTreeView* view, QDragMoveEvent* event)
{
    QTreeWidgetItem* target = nullptr;
    if (isDragSource(event->source()) && acceptsDropAt(view, event->position().toPoint(), &target))
        event->acceptProposedAction();
    else
        event->ignore();
}

void BandedTreeGrid::dropped(const QTreeView* view, QDropEvent* event)
{
    QTreeWidgetItem* target = nullptr;
    // The target is determined again at the drop itself, because it is needed for the callback and
    // the last move event may have been at another point.
    if (!isDragSource(event->source()) || !acceptsDropAt(view, event->position().toPoint(), &target)) {
        event->ignore();
        return;
    }
    // The owner moves the rows; the view's own move would take them out a second time.
    event->setDropAction(Qt::IgnoreAction);
    // Plain accept keeps the action set just before. acceptProposedAction would put the move back
    // in its place.
    event->accept();
    if (m_drop)
        m_drop(target);
}

void BandedTreeGrid::dragEnterEvent(QDragEnterEvent* event)
{
    dragEntered(event);
}

void BandedTreeGrid::dragMoveEvent(QDragMoveEvent* event)
{
    draggedOver(this, event);
}

void BandedTreeGrid::dropEvent(QDropEvent* event)
{
    dropped(this, event);
}

} // namespace tavrin
