#include "bandedtreegrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDragMoveEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QSpinBox>
#include <QStyledItemDelegate>

namespace tavrin {

namespace {

// The column captions below a strip of band captions.
class BandHeader : public QHeaderView
{
public:
    explicit BandHeader(BandedTreeGrid* grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid) {}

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
        QHeaderView::paintEvent(event);
        QPainter painter(viewport());
        for (int band = 0; band < m_grid->bandCount(); ++band) {
            const QRect rect = m_grid->bandRect(band);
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

const QString trueText = QStringLiteral("True");
const QString falseText = QStringLiteral("False");

} // namespace

class BandedTreeGridDelegate : public QStyledItemDelegate
{
public:
    explicit BandedTreeGridDelegate(BandedTreeGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const BandedTreeGrid::Column* column = definition(index.column());
        if (!column || column->editor != BandedTreeGrid::Editor::Check) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        const QString text = cell.text;
        cell.text.clear();
        cell.icon = QIcon();
        QStyle* style = cell.widget ? cell.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
        QStyleOptionViewItem box = cell;
        box.features |= QStyleOptionViewItem::HasCheckIndicator;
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
        box.rect = QStyle::alignedRect(cell.direction, Qt::AlignCenter, size, cell.rect);
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, cell.widget);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override
    {
        QTreeWidgetItem* item = m_grid->itemFromIndex(index);
        const int position = index.column();
        if (!item || !m_grid->canEdit(item, position))
            return nullptr;
        const BandedTreeGrid::Column& column = *definition(position);
        QWidget* editor = makeEditor(parent, column, index);
        m_grid->m_editor = editor;
        return editor;
    }

    QWidget* makeEditor(QWidget* parent, const BandedTreeGrid::Column& column, const QModelIndex& index) const
    {
        const QPersistentModelIndex where(index);
        const auto changed = [grid = m_grid, where](const QString& value) {
            if (QTreeWidgetItem* row = grid->itemFromIndex(where))
                emit grid->editValueChanged(row, where.column(), value);
        };
        switch (column.editor) {
        case BandedTreeGrid::Editor::Text:
        case BandedTreeGrid::Editor::ButtonText: {
            auto* editor = new QLineEdit(parent);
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
            connect(editor, &QSpinBox::valueChanged, editor,
                    [changed](int value) { changed(QString::number(value)); });
            return editor;
        }
        case BandedTreeGrid::Editor::FixedList:
        case BandedTreeGrid::Editor::OpenList:
        case BandedTreeGrid::Editor::PictureList: {
            auto* editor = new QComboBox(parent);
            editor->setEditable(column.editor == BandedTreeGrid::Editor::OpenList);
            editor->setMaxVisibleItems(column.visibleItems);
            editor->addItems(column.items);
            connect(editor, &QComboBox::currentTextChanged, editor, changed);
            connect(editor, &QComboBox::activated, editor, [grid = m_grid, where, editor](int) {
                if (QTreeWidgetItem* row = grid->itemFromIndex(where))
                    emit grid->listClosed(row, where.column(), editor->currentText());
            });
            return editor;
        }
        case BandedTreeGrid::Editor::ReadOnly:
        case BandedTreeGrid::Editor::Check:
            break;
        }
        return nullptr;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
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
        model->setData(index, text, Qt::EditRole);
        if (QTreeWidgetItem* item = m_grid->itemFromIndex(index))
            emit m_grid->edited(item, index.column());
    }

private:
    const BandedTreeGrid::Column* definition(int position) const
    {
        if (position < 0 || position >= m_grid->columnCount() || position >= int(m_grid->m_columns.size()))
            return nullptr;
        return &m_grid->m_columns.at(position);
    }

    BandedTreeGrid* m_grid;
};

BandedTreeGrid::BandedTreeGrid(QWidget* parent) : QTreeWidget(parent)
{
    setHeader(new BandHeader(this));
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    setColumnCount(0);
    setItemDelegate(new BandedTreeGridDelegate(this));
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

void BandedTreeGrid::setBands(const QList<Band>& bands)
{
    m_bands = bands;
    m_bandVisible = QList<bool>(bands.size(), true);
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
    m_bandVisible[band] = visible;
    for (int position = 0; position < m_columns.size(); ++position)
        if (m_columns.at(position).band == band)
            setColumnHidden(position, !(visible && m_columnShown.at(position)));
    header()->viewport()->update();
}

bool BandedTreeGrid::isBandFixed(int band) const
{
    return band >= 0 && band < m_bands.size() && m_bands.at(band).fixed;
}

int BandedTreeGrid::addColumn(const Column& column)
{
    const int position = int(m_columns.size());
    m_columns.append(column);
    m_columnShown.append(true);
    setColumnCount(position + 1);
    headerItem()->setText(position, column.caption);
    headerItem()->setData(position, Qt::UserRole, column.name);
    setColumnWidth(position, column.width);
    setColumnHidden(position, !isBandVisible(column.band));
    return position;
}

const BandedTreeGrid::Column& BandedTreeGrid::columnDefinition(int position) const
{
    return m_columns.at(position);
}

int BandedTreeGrid::columnPosition(const QString& name) const
{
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
    setColumnHidden(position, !(shown && isBandVisible(m_columns.at(position).band)));
}

bool BandedTreeGrid::isColumnShown(int position) const
{
    return position >= 0 && position < m_columns.size() && !isColumnHidden(position);
}

int BandedTreeGrid::bandRowHeight() const
{
    return m_bands.isEmpty() ? 0 : fontMetrics().height() + 8;
}

QRect BandedTreeGrid::bandRect(int band) const
{
    if (!isBandVisible(band))
        return {};
    int left = -1;
    int right = -1;
    for (int position = 0; position < m_columns.size(); ++position) {
        if (m_columns.at(position).band != band || isColumnHidden(position))
            continue;
        const int start = header()->sectionViewportPosition(position);
        const int end = start + header()->sectionSize(position);
        left = left < 0 ? start : std::min(left, start);
        right = std::max(right, end);
    }
    if (left < 0 || right <= left)
        return {};
    return {left, 0, right - left, bandRowHeight()};
}

bool BandedTreeGrid::canEdit(QTreeWidgetItem* item, int position) const
{
    if (!item || position < 0 || position >= m_columns.size())
        return false;
    const Editor editor = m_columns.at(position).editor;
    if (editor == Editor::ReadOnly || editor == Editor::Check)
        return false;
    return !m_cellEditable || m_cellEditable(item, position);
}

QWidget* BandedTreeGrid::openEditor() const
{
    return state() == QAbstractItemView::EditingState ? m_editor.data() : nullptr;
}

bool BandedTreeGrid::setOpenEditorText(const QString& text)
{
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
    if (QWidget* editor = openEditor()) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

bool BandedTreeGrid::editCell(QTreeWidgetItem* item, int position)
{
    if (!canEdit(item, position))
        return false;
    prepareRow(item);
    setCurrentItem(item, position);
    editItem(item, position);
    return true;
}

void BandedTreeGrid::prepareRow(QTreeWidgetItem* item)
{
    item->setFlags(item->flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
}

void BandedTreeGrid::bestFitAll()
{
    for (int position = 0; position < columnCount(); ++position)
        if (!isColumnHidden(position))
            resizeColumnToContents(position);
}

void BandedTreeGrid::autoWidth()
{
    QList<int> shown;
    for (int position = 0; position < columnCount(); ++position)
        if (!isColumnHidden(position))
            shown.append(position);
    if (shown.isEmpty())
        return;
    const int width = std::max(20, viewport()->width() / int(shown.size()));
    for (const int position : shown)
        setColumnWidth(position, width);
}

bool BandedTreeGrid::isIndentArea(const QPoint& position) const
{
    QTreeWidgetItem* item = itemAt(position);
    if (!item)
        return false;
    const int first = header()->logicalIndex(0);
    const QRect cell = visualRect(indexFromItem(item, first));
    int depth = 0;
    for (const QTreeWidgetItem* parent = item->parent(); parent; parent = parent->parent())
        ++depth;
    const int indentEnd = header()->sectionViewportPosition(first) + indentation() * (depth + 1);
    return position.x() >= cell.left() - indentation() * (depth + 1) && position.x() < indentEnd;
}

void BandedTreeGrid::mousePressEvent(QMouseEvent* event)
{
    m_pressColumn = columnAt(event->position().toPoint().x());
    QTreeWidget::mousePressEvent(event);
    QTreeWidgetItem* item = itemAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && item && m_pressColumn >= 0 && m_pressColumn < m_columns.size() &&
        m_columns.at(m_pressColumn).editOnFirstClick)
        editCell(item, m_pressColumn);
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

void BandedTreeGrid::startDrag(Qt::DropActions supportedActions)
{
    QTreeWidgetItem* item = currentItem();
    if (!item || (m_dragStart && !m_dragStart(item, m_pressColumn)))
        return;
    QTreeWidget::startDrag(supportedActions);
    if (m_dragEnd)
        m_dragEnd();
}

bool BandedTreeGrid::acceptsDropAt(const QPoint& position, QTreeWidgetItem** target) const
{
    *target = itemAt(position);
    return m_dropAccept && m_dropAccept(*target, *target && isIndentArea(position));
}

void BandedTreeGrid::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->source() == this)
        event->acceptProposedAction();
    else
        event->ignore();
}

void BandedTreeGrid::dragMoveEvent(QDragMoveEvent* event)
{
    QTreeWidgetItem* target = nullptr;
    if (event->source() == this && acceptsDropAt(event->position().toPoint(), &target))
        event->acceptProposedAction();
    else
        event->ignore();
}

void BandedTreeGrid::dropEvent(QDropEvent* event)
{
    QTreeWidgetItem* target = nullptr;
    if (event->source() != this || !acceptsDropAt(event->position().toPoint(), &target)) {
        event->ignore();
        return;
    }
    // The owner moves the rows; the grid's own move would take them out a second time.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    if (m_drop)
        m_drop(target);
}

} // namespace tavrin
