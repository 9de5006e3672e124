#include "verticalgrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStyledItemDelegate>

#include <climits>

namespace widgets {

namespace {

enum Role
{
    NameRole = Qt::UserRole + 1,
    CategoryRole,
    TagRole,
    ImageRole,
    ValueRole,
    KindRole,
    ItemsRole,
    MinimumRole,
    MaximumRole,
    ReadOnlyRole,
    CheckedRole,
    UncheckedRole,
    HeightRole,
    DropDownRole,
};

constexpr int CaptionColumn = 0;
constexpr int ValueColumn = 1;

// Edits the value column with the row's own editor and writes back through the grid, so that
// every change goes through setValue and its signal.
class RowDelegate : public QStyledItemDelegate
{
public:
    explicit RowDelegate(VerticalGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override
    {
        VerticalGridRow row = m_grid->itemFromIndex(index);
        if (!row || index.column() != ValueColumn || VerticalGrid::isCategory(row))
            return nullptr;
        QWidget* created = makeEditor(parent, row);
        m_grid->rememberEditor(created);
        return created;
    }

    QWidget* makeEditor(QWidget* parent, VerticalGridRow row) const
    {
        const RowEditor editor = VerticalGrid::editor(row);
        switch (editor.kind) {
        case RowEditorKind::Combo: {
            auto* combo = new QComboBox(parent);
            combo->addItems(editor.items);
            combo->setMaxVisibleItems(editor.dropDownRows);
            // Immediate post: a choice is the value at once.
            connect(combo, &QComboBox::activated, combo,
                    [this, row, combo] { m_grid->setValue(row, combo->currentText()); });
            return combo;
        }
        case RowEditorKind::Font:
            return new QFontComboBox(parent);
        case RowEditorKind::Spin: {
            auto* spin = new QSpinBox(parent);
            spin->setRange(editor.minimum.value_or(INT_MIN), editor.maximum.value_or(INT_MAX));
            return spin;
        }
        case RowEditorKind::Memo: {
            auto* memo = new QPlainTextEdit(parent);
            memo->setTabChangesFocus(true);
            memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            return memo;
        }
        case RowEditorKind::CheckBox:
            return nullptr; // toggled by clicking the check state
        case RowEditorKind::Masked:
        case RowEditorKind::Text: {
            auto* line = new QLineEdit(parent);
            line->setReadOnly(editor.readOnly);
            if (editor.kind == RowEditorKind::Masked)
                line->setEchoMode(QLineEdit::Password);
            return line;
        }
        }
        return nullptr;
    }

    void setEditorData(QWidget* widget, const QModelIndex& index) const override
    {
        VerticalGridRow row = m_grid->itemFromIndex(index);
        const QString text = VerticalGrid::valueText(row);
        if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            QSignalBlocker block(combo);
            const int found = combo->findText(text, Qt::MatchFixedString);
            if (found >= 0 || !combo->isEditable())
                combo->setCurrentIndex(found);
            else
                combo->setEditText(text);
        } else if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
            spin->setValue(text.toInt());
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
            memo->setPlainText(text);
        } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
            line->setText(text);
        }
    }

    void setModelData(QWidget* widget, QAbstractItemModel*, const QModelIndex& index) const override
    {
        VerticalGridRow row = m_grid->itemFromIndex(index);
        if (VerticalGrid::editor(row).readOnly)
            return;
        if (auto* combo = qobject_cast<QComboBox*>(widget))
            m_grid->setValue(row, combo->currentIndex() < 0 && !combo->isEditable()
                                      ? QVariant()
                                      : QVariant(combo->currentText()));
        else if (auto* spin = qobject_cast<QSpinBox*>(widget))
            m_grid->setValue(row, spin->value());
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(widget))
            m_grid->setValue(row, memo->toPlainText());
        else if (auto* line = qobject_cast<QLineEdit*>(widget))
            m_grid->setValue(row, line->text());
    }

private:
    VerticalGrid* m_grid;
};

bool sameValue(const QVariant& a, const QVariant& b)
{
    if (a.isValid() != b.isValid())
        return false;
    return !a.isValid() || (a.typeId() == b.typeId() && a == b);
}

} // namespace

VerticalGrid::VerticalGrid(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(2);
    setHeaderHidden(true);
    setItemDelegate(new RowDelegate(this));
    setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed);
    setTabKeyNavigation(true);
    setRootIsDecorated(true);
    setUniformRowHeights(false);
    header()->setStretchLastSection(true);
    header()->setMinimumSectionSize(100);
    setHeaderWidth(250);
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* row, int column) {
        if (m_refreshing || column != ValueColumn || editor(row).kind != RowEditorKind::CheckBox ||
            !row->data(ValueColumn, Qt::CheckStateRole).isValid())
            return;
        // Only a box that no longer shows the value is a click; other changes of the cell are not.
        const RowEditor rowEditor = editor(row);
        const bool checked = row->checkState(ValueColumn) == Qt::Checked;
        if (checked == (valueText(row) == rowEditor.checkedValue))
            return;
        setValue(row, checked ? rowEditor.checkedValue : rowEditor.uncheckedValue);
    });
}

VerticalGridRow VerticalGrid::addCategory(const QString& name, const QString& caption, VerticalGridRow parent)
{
    auto* row = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    row->setData(CaptionColumn, NameRole, name);
    row->setData(CaptionColumn, CategoryRole, true);
    row->setText(CaptionColumn, caption);
    row->setFirstColumnSpanned(true);
    QFont bold = font();
    bold.setBold(true);
    row->setFont(CaptionColumn, bold);
    row->setBackground(CaptionColumn, palette().alternateBase());
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    row->setExpanded(true);
    return row;
}

VerticalGridRow VerticalGrid::addRow(const QString& name, const QString& caption, const RowEditor& rowEditor,
                                     VerticalGridRow parent)
{
    auto* row = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    row->setData(CaptionColumn, NameRole, name);
    row->setData(CaptionColumn, ImageRole, -1);
    row->setText(CaptionColumn, caption);
    setEditor(row, rowEditor);
    if (parent)
        parent->setExpanded(true);
    return row;
}

void VerticalGrid::removeRow(VerticalGridRow row)
{
    delete row;
}

void VerticalGrid::clearRows()
{
    closeInPlaceEditor();
    clear();
}

QList<VerticalGridRow> VerticalGrid::allRows() const
{
    QList<VerticalGridRow> rows;
    for (QTreeWidgetItemIterator it(const_cast<VerticalGrid*>(this)); *it; ++it)
        rows.append(*it);
    return rows;
}

QList<VerticalGridRow> VerticalGrid::editorRows() const
{
    QList<VerticalGridRow> rows;
    for (VerticalGridRow row : allRows())
        if (!isCategory(row))
            rows.append(row);
    return rows;
}

QList<VerticalGridRow> VerticalGrid::childRows(VerticalGridRow row) const
{
    QList<VerticalGridRow> rows;
    for (int i = 0; row && i < row->childCount(); ++i)
        rows.append(row->child(i));
    return rows;
}

VerticalGridRow VerticalGrid::findRow(const QString& name) const
{
    for (VerticalGridRow row : allRows())
        if (rowName(row).compare(name, Qt::CaseInsensitive) == 0)
            return row;
    return nullptr;
}

VerticalGridRow VerticalGrid::findRowByCaption(const QString& text) const
{
    for (VerticalGridRow row : allRows())
        if (caption(row).compare(text, Qt::CaseInsensitive) == 0)
            return row;
    return nullptr;
}

bool VerticalGrid::isCategory(VerticalGridRow row)
{
    return row && row->data(CaptionColumn, CategoryRole).toBool();
}

QString VerticalGrid::rowName(VerticalGridRow row)
{
    return row->data(CaptionColumn, NameRole).toString();
}

QString VerticalGrid::caption(VerticalGridRow row)
{
    return row->text(CaptionColumn);
}

void VerticalGrid::setCaption(VerticalGridRow row, const QString& text)
{
    row->setText(CaptionColumn, text);
}

int VerticalGrid::tag(VerticalGridRow row)
{
    return row->data(CaptionColumn, TagRole).toInt();
}

void VerticalGrid::setTag(VerticalGridRow row, int value)
{
    row->setData(CaptionColumn, TagRole, value);
}

int VerticalGrid::headerImage(VerticalGridRow row)
{
    const QVariant image = row->data(CaptionColumn, ImageRole);
    return image.isValid() ? image.toInt() : -1;
}

void VerticalGrid::setHeaderImage(VerticalGridRow row, int image)
{
    row->setData(CaptionColumn, ImageRole, image);
    row->setIcon(CaptionColumn, image >= 0 && image < m_images.size() ? m_images.at(image) : QIcon());
}

QVariant VerticalGrid::value(VerticalGridRow row)
{
    return row->data(ValueColumn, ValueRole);
}

void VerticalGrid::setValue(VerticalGridRow row, const QVariant& newValue)
{
    if (!row || isCategory(row))
        return;
    const bool changed = !sameValue(value(row), newValue);
    // The model reports the new value as a change of the value column, which must not read back as
    // a click on a check box.
    m_refreshing = true;
    row->setData(ValueColumn, ValueRole, newValue);
    m_refreshing = false;
    refreshDisplay(row);
    if (changed)
        emit valueChanged(row);
}

QString VerticalGrid::valueText(VerticalGridRow row)
{
    return value(row).toString();
}

RowEditor VerticalGrid::editor(VerticalGridRow row)
{
    RowEditor result;
    result.kind = RowEditorKind(row->data(CaptionColumn, KindRole).toInt());
    result.items = row->data(CaptionColumn, ItemsRole).toStringList();
    result.dropDownRows = row->data(CaptionColumn, DropDownRole).toInt();
    const QVariant minimum = row->data(CaptionColumn, MinimumRole);
    if (minimum.isValid())
        result.minimum = minimum.toInt();
    const QVariant maximum = row->data(CaptionColumn, MaximumRole);
    if (maximum.isValid())
        result.maximum = maximum.toInt();
    result.readOnly = row->data(CaptionColumn, ReadOnlyRole).toBool();
    result.checkedValue = row->data(CaptionColumn, CheckedRole).toString();
    result.uncheckedValue = row->data(CaptionColumn, UncheckedRole).toString();
    result.height = row->data(CaptionColumn, HeightRole).toInt();
    return result;
}

void VerticalGrid::setEditor(VerticalGridRow row, const RowEditor& rowEditor)
{
    row->setData(CaptionColumn, KindRole, int(rowEditor.kind));
    row->setData(CaptionColumn, ItemsRole, rowEditor.items);
    row->setData(CaptionColumn, DropDownRole, rowEditor.dropDownRows);
    row->setData(CaptionColumn, MinimumRole, rowEditor.minimum ? QVariant(*rowEditor.minimum) : QVariant());
    row->setData(CaptionColumn, MaximumRole, rowEditor.maximum ? QVariant(*rowEditor.maximum) : QVariant());
    row->setData(CaptionColumn, ReadOnlyRole, rowEditor.readOnly);
    row->setData(CaptionColumn, CheckedRole, rowEditor.checkedValue);
    row->setData(CaptionColumn, UncheckedRole, rowEditor.uncheckedValue);
    const int height =
        rowEditor.height > 0 ? rowEditor.height : (rowEditor.kind == RowEditorKind::Memo ? MemoHeight : 0);
    row->setData(CaptionColumn, HeightRole, height);
    row->setSizeHint(ValueColumn, height > 0 ? QSize(0, height) : QSize());
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (rowEditor.kind == RowEditorKind::CheckBox)
        flags |= Qt::ItemIsUserCheckable;
    else if (!rowEditor.readOnly)
        flags |= Qt::ItemIsEditable;
    row->setFlags(flags);
    refreshDisplay(row);
}

void VerticalGrid::refreshDisplay(VerticalGridRow row)
{
    m_refreshing = true;
    const RowEditor rowEditor = editor(row);
    const QVariant current = value(row);
    if (rowEditor.kind == RowEditorKind::CheckBox) {
        row->setText(ValueColumn, QString());
        row->setCheckState(ValueColumn,
                           current.toString() == rowEditor.checkedValue ? Qt::Checked : Qt::Unchecked);
    } else {
        row->setData(ValueColumn, Qt::CheckStateRole, QVariant());
        const QString text = current.toString();
        row->setText(ValueColumn,
                     rowEditor.kind == RowEditorKind::Masked ? QString(text.size(), QChar(0x25CF)) : text);
    }
    m_refreshing = false;
}

void VerticalGrid::setRowVisible(VerticalGridRow row, bool visible)
{
    row->setHidden(!visible);
}

bool VerticalGrid::isRowVisible(VerticalGridRow row)
{
    return !row->isHidden();
}

void VerticalGrid::setImages(const QList<QIcon>& images)
{
    m_images = images;
    for (VerticalGridRow row : allRows())
        if (!isCategory(row))
            setHeaderImage(row, headerImage(row));
}

void VerticalGrid::setHeaderWidth(int width)
{
    setColumnWidth(CaptionColumn, width);
}

int VerticalGrid::headerWidth() const
{
    return columnWidth(CaptionColumn);
}

void VerticalGrid::focusRow(VerticalGridRow row, bool openEditor)
{
    if (!row)
        return;
    setCurrentItem(row, ValueColumn);
    scrollToItem(row);
    if (openEditor && (row->flags() & Qt::ItemIsEditable) && state() != QAbstractItemView::EditingState)
        editItem(row, ValueColumn);
}

void VerticalGrid::closeInPlaceEditor()
{
    if (!m_editor)
        return;
    QWidget* open = m_editor;
    m_editor = nullptr;
    commitData(open);
    closeEditor(open, QAbstractItemDelegate::NoHint);
}

void VerticalGrid::keyPressEvent(QKeyEvent* event)
{
    VerticalGridRow row = currentItem();
    if (event->key() == Qt::Key_Delete && state() != QAbstractItemView::EditingState && row &&
        !isCategory(row) && !editor(row).readOnly) {
        setValue(row, QVariant());
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void VerticalGrid::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const QModelIndex index = indexAt(event->position().toPoint());
        QTreeWidgetItem* row = itemFromIndex(index);
        if (row && index.column() == CaptionColumn && !isCategory(row) && headerImage(row) >= 0) {
            const QRect rect = visualRect(index);
            const int iconWidth = iconSize().isValid() ? iconSize().width() : 16;
            if (event->position().x() < rect.left() + iconWidth + 6) {
                emit headerImageClicked(row);
                return;
            }
        }
    }
    QTreeWidget::mousePressEvent(event);
}

} // namespace widgets
