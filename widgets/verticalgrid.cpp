/*
 * Shows a tree of captioned rows and lets each be edited in place with its own kind of editor. A
 * row's settings and values live in data roles of its tree item, and refreshDisplay derives the
 * visible text and check boxes from them. Edits from the delegate's widgets and from check box
 * clicks end in setValue, typed line and combo text by way of postTyped; it stores, redraws and
 * then signals a change. m_editing keeps the value from before an edit so that a rejected integer
 * can be undone, and m_refreshing marks the grid's own writes.
 */
#include "verticalgrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QToolButton>

#include <climits>

namespace widgets {

namespace {

// ValueRole is kept on the value columns, one per record; the other roles sit on the caption
// column and hold for the whole row. The value is stored apart from the display text because the
// text can differ from it, as in masked and colour rows.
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
    EditableListRole,
    ButtonsRole,
    NullInactiveRole,
    GreyedRole,
    DisabledButtonsRole,
    ItemDataRole,
    HoldTypingRole,
};

// Set on a spin editor opened on a row without a value until the user changes it: leaving such an
// editor must not turn "not set" into the number it happened to show.
const char* const UntouchedProperty = "untouchedNull";

// Record n is shown in column ValueColumn + n, so record 0 sits in column 1 and a grid of three
// records has four columns.
constexpr int CaptionColumn = 0;
constexpr int ValueColumn = 1;

// Edits the value column with the row's own editor and writes back through the grid, so that
// every change goes through setValue and its signal.
class RowDelegate : public QStyledItemDelegate
{
public:
    explicit RowDelegate(VerticalGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    // Returning null makes the view open nothing, which is how captions and categories stay
    // closed. beginEditing runs before the widget is made, because the widget may post values
    // while the user types and the value from before must be known by then.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override
    {
        VerticalGridRow row = m_grid->itemFromIndex(index);
        if (!row || index.column() < ValueColumn || VerticalGrid::isCategory(row))
            return nullptr;
        // Sent before makeEditor reads the row's settings, so that a listener can still change the
        // list and have it shown in this very drop-down.
        if (VerticalGrid::editor(row).kind == RowEditorKind::Combo)
            emit m_grid->dropDownShowing(row);
        m_grid->beginEditing(row, index.column() - ValueColumn);
        QWidget* created = makeEditor(parent, row, index.column() - ValueColumn);
        m_grid->rememberEditor(created);
        return created;
    }

    // The connections capture the row and record and have the new widget or a part of it as their
    // context, so they end together with the editor. Posts made from here are not final: they
    // store a value but leave the editing open.
    QWidget* makeEditor(QWidget* parent, VerticalGridRow row, int record) const
    {
        const RowEditor editor = VerticalGrid::editor(row);
        // Typing posts at once only when the grid and the row both ask for it and the row can be
        // written; otherwise typed text waits for setModelData.
        const bool typedPosts = m_grid->postOnKeyRelease() && !editor.readOnly && editor.postWhileTyping;
        switch (editor.kind) {
        case RowEditorKind::Combo: {
            auto* combo = new QComboBox(parent);
            combo->setEditable(editor.editableList);
            // Item data is matched by position. A data list shorter than the items gives an
            // invalid variant for the rest.
            for (int i = 0; i < editor.items.size(); ++i)
                combo->addItem(editor.items.at(i), editor.itemData.value(i));
            combo->setMaxVisibleItems(editor.dropDownRows);
            // Immediate post: a choice is the value at once.
            connect(combo, &QComboBox::activated, combo, [this, row, combo, record] {
                m_grid->postTyped(row, record, combo->currentText(), false);
            });
            // A combo with a fixed list has no line edit, so there is no typing to follow.
            if (typedPosts && combo->lineEdit())
                connect(combo->lineEdit(), &QLineEdit::textEdited, combo,
                        [this, row, record](const QString& text) {
                            m_grid->postTyped(row, record, text, false);
                        });
            return combo;
        }
        case RowEditorKind::Font:
            return new QFontComboBox(parent);
        case RowEditorKind::Spin: {
            auto* spin = new QSpinBox(parent);
            // A missing limit has to be replaced by the widest one, since a spin box starts out
            // with a range of 0 to 99.
            spin->setRange(editor.minimum.value_or(INT_MIN), editor.maximum.value_or(INT_MAX));
            markTouched(spin);
            // Only whole numbers in range come out of valueChanged, so typing posts nothing else.
            if (typedPosts)
                connect(spin, &QSpinBox::valueChanged, spin,
                        [this, row, record](int value) { m_grid->setValue(row, value, record); });
            return spin;
        }
        case RowEditorKind::Float: {
            auto* spin = new QDoubleSpinBox(parent);
            spin->setDecimals(4);
            // The row's limits are whole numbers; without them the range is a billion to either
            // side. With four decimals, 1.23456 becomes 1.2346.
            spin->setRange(editor.minimum ? double(*editor.minimum) : -1e9,
                           editor.maximum ? double(*editor.maximum) : 1e9);
            markTouched(spin);
            if (typedPosts)
                connect(spin, &QDoubleSpinBox::valueChanged, spin,
                        [this, row, record](double value) { m_grid->setValue(row, value, record); });
            return spin;
        }
        case RowEditorKind::Color: {
            // The editor is a box holding the combo and one button, so setEditorData and
            // setModelData reach the combo through colorComboOf instead of casting the widget
            // itself.
            auto* box = new QWidget(parent);
            box->setAutoFillBackground(true);
            auto* combo = new QComboBox(box);
            combo->setEditable(true);
            combo->addItems(editor.items);
            combo->setMaxVisibleItems(editor.dropDownRows);
            connect(combo, &QComboBox::activated, combo, [this, row, combo, record] {
                m_grid->postTyped(row, record, combo->currentText(), false);
            });
            auto* tool = new QToolButton(box);
            tool->setObjectName(QStringLiteral("button0"));
            tool->setText(QStringLiteral("..."));
            // Without focus of its own, the button leaves the focus in the combo when clicked, and
            // the click does not end the editing.
            tool->setFocusPolicy(Qt::NoFocus);
            connect(tool, &QToolButton::clicked, box, [this, row] { m_grid->pressButton(row, 0); });
            auto* layout = new QHBoxLayout(box);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(0);
            layout->addWidget(combo, 1);
            layout->addWidget(tool);
            // The view gives focus to the box as the editor; the proxy hands it on to the part
            // that takes the typing.
            box->setFocusProxy(combo);
            return box;
        }
        case RowEditorKind::Memo: {
            auto* memo = new QPlainTextEdit(parent);
            // Tab leaves the memo as it leaves the other editors, instead of being written into
            // the text.
            memo->setTabChangesFocus(true);
            memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            return memo;
        }
        case RowEditorKind::CheckBox:
            return nullptr; // toggled by clicking the check state
        case RowEditorKind::Masked:
        case RowEditorKind::Text: {
            QWidget* host = parent;
            QWidget* box = nullptr;
            // Only a text row with buttons gets a box around its line. In the other cases the line
            // edit is itself the editor, and lineOf copes with both forms.
            if (editor.kind == RowEditorKind::Text && editor.buttons > 0) {
                box = new QWidget(parent);
                box->setAutoFillBackground(true);
                host = box;
            }
            auto* line = new QLineEdit(host);
            line->setReadOnly(editor.readOnly);
            if (editor.kind == RowEditorKind::Masked)
                line->setEchoMode(QLineEdit::Password);
            if (typedPosts)
                connect(line, &QLineEdit::textEdited, line, [this, row, record](const QString& text) {
                    m_grid->postTyped(row, record, text, false);
                });
            if (!box)
                return line;
            auto* layout = new QHBoxLayout(box);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(0);
            layout->addWidget(line, 1);
            for (int button = 0; button < editor.buttons; ++button) {
                auto* tool = new QToolButton(box);
                tool->setObjectName(QStringLiteral("button%1").arg(button));
                tool->setText(button == 0 ? QStringLiteral("...") : QStringLiteral("#"));
                tool->setFocusPolicy(Qt::NoFocus);
                // The reasons are read as the editor is built, so a change made by
                // setButtonDisabled shows the next time the row is opened. The reason doubles as
                // the tool tip.
                const QString reason = VerticalGrid::buttonDisabledReason(row, button);
                tool->setEnabled(reason.isEmpty());
                tool->setToolTip(reason);
                layout->addWidget(tool);
                connect(tool, &QToolButton::clicked, box,
                        [this, row, button] { m_grid->pressButton(row, button); });
            }
            box->setFocusProxy(line);
            return box;
        }
        }
        return nullptr;
    }

    // Any change the user makes (stepping or typing) makes the spin's number the value.
    static void markTouched(QAbstractSpinBox* spin)
    {
        const auto touched = [spin] { spin->setProperty(UntouchedProperty, false); };
        if (auto* whole = qobject_cast<QSpinBox*>(spin))
            connect(whole, &QSpinBox::valueChanged, spin, touched);
        else if (auto* real = qobject_cast<QDoubleSpinBox*>(spin))
            connect(real, &QDoubleSpinBox::valueChanged, spin, touched);
        // valueChanged stays silent when the user types the number already shown, for example 0
        // over 0. The inner line's textEdited catches that case, and it is not sent for text set
        // by code.
        if (auto* line = spin->findChild<QLineEdit*>())
            connect(line, &QLineEdit::textEdited, spin, touched);
    }

    // A widget that never got the property answers with an invalid variant, which reads as false.
    static bool untouchedNull(QWidget* widget) { return widget->property(UntouchedProperty).toBool(); }

    // Finds the line edit in both forms of text editor: the widget itself, or a direct child of
    // the box with buttons. Null when there is none.
    static QLineEdit* lineOf(QWidget* widget)
    {
        if (auto* line = qobject_cast<QLineEdit*>(widget))
            return line;
        return widget ? widget->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    }

    static QComboBox* colorComboOf(QWidget* widget)
    {
        return widget ? widget->findChild<QComboBox*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    }

    // Fills the widget from the stored value, not from the display text, so a masked row loads its
    // real text. It also runs while an editor is open, when the value changes. The widget types
    // are tried in turn; a font combo is a QComboBox and takes that branch.
    void setEditorData(QWidget* widget, const QModelIndex& index) const override
    {
        VerticalGridRow row = m_grid->itemFromIndex(index);
        const QVariant current = VerticalGrid::value(row, index.column() - ValueColumn);
        const QString text = current.toString();
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget))
            spin->setProperty(UntouchedProperty, !current.isValid());
        // A value posted while the user types comes back here; the spin keeps the text being typed
        // ("12." must not become "12.0000") when its number is the value already.
        if (auto* spin = qobject_cast<QDoubleSpinBox*>(widget)) {
            // Loading is not a change by the user. Unblocked, valueChanged would clear the
            // untouched mark and, with posting while typing, write the number back to the row.
            QSignalBlocker block(spin);
            if (spin->value() != current.toDouble())
                spin->setValue(current.toDouble());
        } else if (QComboBox* colors = VerticalGrid::editor(row).kind == RowEditorKind::Color
                                           ? colorComboOf(widget)
                                           : nullptr) {
            QSignalBlocker block(colors);
            colors->setEditText(current.isValid() ? m_grid->colorText(current) : QString());
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            QSignalBlocker block(combo);
            // The match ignores case, so a stored "utf8" selects the entry "UTF8". A value outside
            // the list is shown as free text where the combo allows it; a fixed list shows no
            // choice.
            const int found = combo->findText(text, Qt::MatchFixedString);
            if (found >= 0 || !combo->isEditable())
                combo->setCurrentIndex(found);
            else
                combo->setEditText(text);
        } else if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
            QSignalBlocker block(spin);
            if (spin->value() != text.toInt())
                spin->setValue(text.toInt());
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
            memo->setPlainText(text);
        } else if (QLineEdit* line = lineOf(widget)) {
            line->setText(text);
        }
    }

    // The last step of an edit, called when the view commits the editor. Texts go through
    // postTyped as final, so that an integer row accepts or rejects them now. A read-only or
    // greyed row writes nothing, even if its editor was opened for the buttons.
    void setModelData(QWidget* widget, QAbstractItemModel*, const QModelIndex& index) const override
    {
        VerticalGridRow row = m_grid->itemFromIndex(index);
        if (VerticalGrid::editor(row).readOnly || !VerticalGrid::isRowEnabled(row))
            return;
        const int record = index.column() - ValueColumn;
        // An unset row with minimum 1 opens showing 1; leaving it unchanged keeps it unset.
        // Setting the same 1 by hand stores 1.
        if (qobject_cast<QAbstractSpinBox*>(widget) && untouchedNull(widget))
            return;
        if (auto* spin = qobject_cast<QDoubleSpinBox*>(widget)) {
            m_grid->setValue(row, spin->value(), record);
        } else if (QComboBox* colors = VerticalGrid::editor(row).kind == RowEditorKind::Color
                                           ? colorComboOf(widget)
                                           : nullptr) {
            m_grid->postTyped(row, record, colors->currentText(), true);
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            // A fixed list with nothing chosen stands for no value and not for an empty text.
            if (combo->currentIndex() < 0 && !combo->isEditable())
                m_grid->setValue(row, QVariant(), record);
            else
                m_grid->postTyped(row, record, combo->currentText(), true);
        } else if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
            // Text that is no number in range is not written. Only a row with the integer tag
            // reports it, and then gets its earlier value back.
            if (spin->hasAcceptableInput())
                m_grid->setValue(row, spin->value(), record);
            else if (VerticalGrid::tag(row) == m_grid->integerTag())
                m_grid->rejectInteger(row, record, spin->text());
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
            m_grid->setValue(row, memo->toPlainText(), record);
        } else if (QLineEdit* line = lineOf(widget)) {
            m_grid->postTyped(row, record, line->text(), true);
        }
    }

private:
    VerticalGrid* m_grid;
};

// Stricter than comparing variants: no value differs from an empty text, and the number 1 differs
// from the text "1", so that a change of type alone is still signalled. Two invalid values are
// equal.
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
    // CurrentChanged opens the editor as soon as a row becomes current, so moving through the rows
    // is enough to edit them.
    setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed);
    setTabKeyNavigation(true);
    setRootIsDecorated(true);
    // Rows differ in height, because setEditor gives memo rows and rows with a height of their own
    // a size hint.
    setUniformRowHeights(false);
    header()->setStretchLastSection(true);
    header()->setMinimumSectionSize(100);
    setHeaderWidth(250);
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* row, int column) {
        // Own writes, caption changes, other kinds of row and cells that have no check state yet
        // are left out before the box is compared with the value.
        if (m_refreshing || column < ValueColumn || editor(row).kind != RowEditorKind::CheckBox ||
            !row->data(column, Qt::CheckStateRole).isValid())
            return;
        const int record = column - ValueColumn;
        // Only a box that no longer shows the value is a click; other changes of the cell are not.
        const RowEditor rowEditor = editor(row);
        const Qt::CheckState state = row->checkState(column);
        const bool checked = state == Qt::Checked;
        const QVariant current = value(row, record);
        const bool null = !current.isValid();
        // With checked value "1" and stored "1", a ticked box agrees and nothing happens, while a
        // cleared one goes on to store the unchecked value. A null row with nullInactive shows the
        // third state, so there a cleared box counts as a change as well as a ticked one.
        if (state == Qt::PartiallyChecked ||
            (checked == (current.toString() == rowEditor.checkedValue) && !(null && rowEditor.nullInactive)))
            return;
        if (null && m_nullChecksLocked) {
            refreshDisplay(row); // an empty box stays as it was
            return;
        }
        setValue(row, checked ? rowEditor.checkedValue : rowEditor.uncheckedValue, record);
    });
}

// The item is put into the tree by its constructor, before anything else: spanning and expanding
// are states of the view and have no effect on an item outside it. The flags leave out editing and
// checking.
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

// setEditor completes the row, since it also sets the flags, the height and the display. The
// parent is expanded so that the new row can be seen.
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

// m_editing holds a pointer to a row, so it is dropped before the delete. The item's destructor
// takes it and its children out of the tree.
void VerticalGrid::removeRow(VerticalGridRow row)
{
    m_editing.reset();
    delete row;
}

void VerticalGrid::clearRows()
{
    // Closing commits the open editor, which may still store and signal a value, so it has to
    // happen while the rows exist. The remembered edit is dropped because its row is about to go.
    m_editing.reset();
    closeInPlaceEditor();
    clear();
}

// Walks the tree from top to bottom, each parent before its children, including hidden rows and
// those in collapsed categories. The result is a list of its own, so callers may change the tree
// while going through it. The iterator needs a non-const tree, hence the cast.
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

// Direct children only. A null row gives an empty list.
QList<VerticalGridRow> VerticalGrid::childRows(VerticalGridRow row) const
{
    QList<VerticalGridRow> rows;
    for (int i = 0; row && i < row->childCount(); ++i)
        rows.append(row->child(i));
    return rows;
}

// The first match from the top wins, with case ignored, and categories are searched as well. Null
// when no row has the name.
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

// A row without the role, such as a category, must give -1: an invalid variant would read as 0,
// the first image.
int VerticalGrid::headerImage(VerticalGridRow row)
{
    const QVariant image = row->data(CaptionColumn, ImageRole);
    return image.isValid() ? image.toInt() : -1;
}

// The number is kept even when the list has no such image yet; the icon is then empty until
// setImages runs through the rows again.
void VerticalGrid::setHeaderImage(VerticalGridRow row, int image)
{
    row->setData(CaptionColumn, ImageRole, image);
    row->setIcon(CaptionColumn, image >= 0 && image < m_images.size() ? m_images.at(image) : QIcon());
}

QVariant VerticalGrid::value(VerticalGridRow row, int record)
{
    return row->data(ValueColumn + record, ValueRole);
}

// The way by which edits reach a row. A null row, a category or a record outside the columns is
// ignored. The signals come last, when the new value is stored and shown, so a listener reads the
// new state; an equal value is redrawn without a signal.
void VerticalGrid::setValue(VerticalGridRow row, const QVariant& newValue, int record)
{
    if (!row || isCategory(row) || record < 0 || ValueColumn + record >= columnCount())
        return;
    // Compared before the write, while the old value is still there.
    const bool changed = !sameValue(value(row, record), newValue);
    // The model reports the new value as a change of the value column, which must not read back as
    // a click on a check box.
    m_refreshing = true;
    row->setData(ValueColumn + record, ValueRole, newValue);
    m_refreshing = false;
    refreshDisplay(row);
    if (changed) {
        emit valueChanged(row);
        emit recordValueChanged(row, record);
    }
}

QString VerticalGrid::valueText(VerticalGridRow row, int record)
{
    return value(row, record).toString();
}

// Without a converter, a colour is shown as the plain text of its value.
QString VerticalGrid::colorText(const QVariant& value) const
{
    return m_colorToText ? m_colorToText(value) : value.toString();
}

// Turns text into the value its row expects: a colour, an integer or the text as it is. final
// tells a finished entry from one still being typed, which matters only to integer rows.
void VerticalGrid::postTyped(VerticalGridRow row, int record, const QString& text, bool final)
{
    if (editor(row).kind == RowEditorKind::Color) {
        const QString trimmed = text.trimmed();
        // Blank text means no colour, so it clears the value and is not given to the converter.
        setValue(row,
                 trimmed.isEmpty() ? QVariant()
                 : m_colorFromText ? m_colorFromText(trimmed)
                                   : QVariant(trimmed),
                 record);
        return;
    }
    if (m_integerTag != NoTag && tag(row) == m_integerTag) {
        // A post may arrive without an edit begun for this row and record. The value held now is
        // then taken as the one to return to; an edit already under way keeps its first value.
        if (!m_editing || m_editing->row != row || m_editing->record != record)
            beginEditing(row, record);
        const RowEditor limits = editor(row);
        bool converts = false;
        // The conversion fails for empty text, for other characters and for numbers beyond 64
        // bits. The limits are tested only after it has succeeded.
        const qint64 number = text.trimmed().toLongLong(&converts);
        converts = converts && (!limits.minimum || number >= *limits.minimum) &&
                   (!limits.maximum || number <= *limits.maximum);
        // Half-typed numbers ("", "-", "12a") are no error while the user types; only the text left
        // behind when editing ends is.
        if (converts) {
            // The type follows the size: 2147483647 is stored as an int, 2147483648 as a qint64.
            setValue(row, number >= INT_MIN && number <= INT_MAX ? QVariant(int(number)) : QVariant(number),
                     record);
            if (final)
                m_editing.reset();
        } else if (final) {
            rejectInteger(row, record, text);
        }
        return;
    }
    setValue(row, text, record);
}

// Replaces whatever edit was remembered before; only one is kept at a time.
void VerticalGrid::beginEditing(VerticalGridRow row, int record)
{
    m_editing = Editing{row, record, value(row, record)};
}

// For a row that held 5, typing "12a" posts 1 and then 12, and the rejection puts 5 back. If the
// remembered edit belongs to another row or record, the value stays and only the signal is sent.
// The signal comes last, so a listener finds the old value in place.
void VerticalGrid::rejectInteger(VerticalGridRow row, int record, const QString& text)
{
    // The numbers posted while the text was typed ("1", "12" of "12a") were never the user's entry:
    // the value from before editing goes back, and is written again through valueChanged.
    if (m_editing && m_editing->row == row && m_editing->record == record)
        setValue(row, m_editing->before, record);
    m_editing.reset();
    emit integerRejected(row, text);
}

// An empty reason enables the button again. The map is keyed by the button's number as text, since
// a QVariantMap takes only strings as keys.
void VerticalGrid::setButtonDisabled(VerticalGridRow row, int button, const QString& reason)
{
    if (!row)
        return;
    QVariantMap reasons = row->data(CaptionColumn, DisabledButtonsRole).toMap();
    if (reason.isEmpty())
        reasons.remove(QString::number(button));
    else
        reasons.insert(QString::number(button), reason);
    row->setData(CaptionColumn, DisabledButtonsRole, reasons);
}

QString VerticalGrid::buttonDisabledReason(VerticalGridRow row, int button)
{
    return row ? row->data(CaptionColumn, DisabledButtonsRole)
                     .toMap()
                     .value(QString::number(button))
                     .toString()
               : QString();
}

// Builds a copy of the settings from the item's roles. Changing the copy does nothing to the row
// until it is handed to setEditor.
RowEditor VerticalGrid::editor(VerticalGridRow row)
{
    RowEditor result;
    result.kind = RowEditorKind(row->data(CaptionColumn, KindRole).toInt());
    result.items = row->data(CaptionColumn, ItemsRole).toStringList();
    result.itemData = row->data(CaptionColumn, ItemDataRole).toList();
    result.dropDownRows = row->data(CaptionColumn, DropDownRole).toInt();
    // An absent limit stays unset and does not become 0, which would be a real limit.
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
    result.editableList = row->data(CaptionColumn, EditableListRole).toBool();
    result.buttons = row->data(CaptionColumn, ButtonsRole).toInt();
    result.nullInactive = row->data(CaptionColumn, NullInactiveRole).toBool();
    result.postWhileTyping = !row->data(CaptionColumn, HoldTypingRole).toBool();
    return result;
}

// Stores the settings and then brings everything derived from them up to date: height, flags and
// display. The values stay as they are.
void VerticalGrid::setEditor(VerticalGridRow row, const RowEditor& rowEditor)
{
    row->setData(CaptionColumn, KindRole, int(rowEditor.kind));
    row->setData(CaptionColumn, ItemsRole, rowEditor.items);
    row->setData(CaptionColumn, ItemDataRole, rowEditor.itemData);
    row->setData(CaptionColumn, DropDownRole, rowEditor.dropDownRows);
    row->setData(CaptionColumn, MinimumRole, rowEditor.minimum ? QVariant(*rowEditor.minimum) : QVariant());
    row->setData(CaptionColumn, MaximumRole, rowEditor.maximum ? QVariant(*rowEditor.maximum) : QVariant());
    row->setData(CaptionColumn, ReadOnlyRole, rowEditor.readOnly);
    row->setData(CaptionColumn, CheckedRole, rowEditor.checkedValue);
    row->setData(CaptionColumn, UncheckedRole, rowEditor.uncheckedValue);
    // A height given by the caller wins; without one, only memo rows get a fixed height and the
    // others keep the natural one.
    const int height =
        rowEditor.height > 0 ? rowEditor.height : (rowEditor.kind == RowEditorKind::Memo ? MemoHeight : 0);
    row->setData(CaptionColumn, HeightRole, height);
    row->setData(CaptionColumn, EditableListRole, rowEditor.editableList);
    row->setData(CaptionColumn, ButtonsRole, rowEditor.buttons);
    row->setData(CaptionColumn, NullInactiveRole, rowEditor.nullInactive);
    // Stored the other way round, so that a row without the role reads as posting while typing.
    row->setData(CaptionColumn, HoldTypingRole, !rowEditor.postWhileTyping);
    for (int column = ValueColumn; column < columnCount(); ++column)
        row->setSizeHint(column, height > 0 ? QSize(0, height) : QSize());
    applyFlags(row);
    refreshDisplay(row);
}

// Changes only the stored list. A combo that is already open keeps its entries, and the row's item
// data is left alone.
void VerticalGrid::setItems(VerticalGridRow row, const QStringList& items)
{
    row->setData(CaptionColumn, ItemsRole, items);
}

void VerticalGrid::setReadOnly(VerticalGridRow row, bool readOnly)
{
    row->setData(CaptionColumn, ReadOnlyRole, readOnly);
    applyFlags(row);
}

// Works out the flags anew from the row's kind, its read-only setting and its greyed state, so it
// has to run after a change of any of them. Greyed rows stay selectable but can be neither edited
// nor checked.
void VerticalGrid::applyFlags(VerticalGridRow row)
{
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!isCategory(row) && isRowEnabled(row)) {
        const RowEditor rowEditor = editor(row);
        // A check box is never editable: it has no editor widget and changes by its check state
        // alone.
        if (rowEditor.kind == RowEditorKind::CheckBox) {
            if (!rowEditor.readOnly)
                flags |= Qt::ItemIsUserCheckable;
        } else if (!rowEditor.readOnly || (rowEditor.kind == RowEditorKind::Text && rowEditor.buttons > 0)) {
            // A read-only text with buttons still opens, for its buttons.
            flags |= Qt::ItemIsEditable;
        }
    }
    row->setFlags(flags);
}

// Rebuilds what all records of the row show from the stored values. The mark is set throughout,
// because each text and check state written here is reported as a change of the item.
void VerticalGrid::refreshDisplay(VerticalGridRow row)
{
    m_refreshing = true;
    const RowEditor rowEditor = editor(row);
    for (int column = ValueColumn; column < columnCount(); ++column) {
        const QVariant current = value(row, column - ValueColumn);
        if (rowEditor.kind == RowEditorKind::CheckBox) {
            row->setText(column, QString());
            Qt::CheckState state = current.toString() == rowEditor.checkedValue ? Qt::Checked : Qt::Unchecked;
            // Shows "not set" as a state of its own. Without nullInactive, a null value looks the
            // same as the unchecked one.
            if (!current.isValid() && rowEditor.nullInactive)
                state = Qt::PartiallyChecked;
            row->setCheckState(column, state);
        } else {
            // Removes the box that is left when the row was a check box before; an unchecked state
            // would still draw one.
            row->setData(column, Qt::CheckStateRole, QVariant());
            const QString text = rowEditor.kind != RowEditorKind::Color ? current.toString()
                                 : current.isValid()                    ? colorText(current)
                                                                        : m_colorNullText;
            // One dot for each character, so "abc" shows three. The stored value keeps the text.
            row->setText(column, rowEditor.kind == RowEditorKind::Masked ? QString(text.size(), QChar(0x25CF))
                                                                         : text);
        }
    }
    m_refreshing = false;
}

// The role holds the greyed state, so a row that was never greyed or enabled counts as enabled.
bool VerticalGrid::isRowEnabled(VerticalGridRow row)
{
    return !row->data(CaptionColumn, GreyedRole).toBool();
}

void VerticalGrid::applyStyle(VerticalGridRow row)
{
    const bool greyed = !isRowEnabled(row);
    for (int column = 0; column < columnCount(); ++column) {
        if (greyed) {
            row->setBackground(column, palette().button());
            row->setForeground(column, palette().color(QPalette::Disabled, QPalette::Text));
        } else {
            // Clearing the roles, unlike setting the normal colours, lets the row follow the
            // palette again. A category then gets its band back below.
            row->setData(column, Qt::BackgroundRole, QVariant());
            row->setData(column, Qt::ForegroundRole, QVariant());
        }
    }
    if (!greyed && isCategory(row))
        row->setBackground(CaptionColumn, palette().alternateBase());
}

// Applies to the row and everything under it, so a child that was greyed on its own is enabled
// along with its parent. A category closes when it is greyed and opens when it is enabled.
void VerticalGrid::setRowsEnabled(VerticalGridRow row, bool enabled)
{
    if (!row)
        return;
    // Must come before the row is greyed: closing commits the text, and setModelData refuses to
    // write to a greyed row.
    if (m_editor && currentItem() == row)
        closeInPlaceEditor();
    row->setData(CaptionColumn, GreyedRole, !enabled);
    applyStyle(row);
    applyFlags(row);
    if (isCategory(row))
        row->setExpanded(enabled);
    for (int i = 0; i < row->childCount(); ++i)
        setRowsEnabled(row->child(i), enabled);
}

// Moves the item itself, so pointers to it, its data and its children stay valid. A null category
// means the top level. Without a usable neighbour in after, the row goes to the end.
void VerticalGrid::moveRow(VerticalGridRow row, VerticalGridRow category, VerticalGridRow after)
{
    if (!row || row == category)
        return;
    closeInPlaceEditor();
    // Hidden and spanned states belong to the view and go with the item, so they are put back.
    QList<QPair<VerticalGridRow, bool>> hidden;
    const std::function<void(VerticalGridRow)> remember = [&](VerticalGridRow item) {
        hidden.append({item, item->isHidden()});
        for (int i = 0; i < item->childCount(); ++i)
            remember(item->child(i));
    };
    remember(row);
    if (QTreeWidgetItem* parent = row->parent())
        parent->removeChild(row);
    else
        takeTopLevelItem(indexOfTopLevelItem(row));
    if (category) {
        // The place is looked up once the row is out. Among A, B and C, moving A behind B leaves B
        // and C, finds B at 0 and inserts at 1, which gives B, A, C.
        const int at =
            after && after->parent() == category ? category->indexOfChild(after) + 1 : category->childCount();
        category->insertChild(at, row);
    } else {
        const int at = after && !after->parent() ? indexOfTopLevelItem(after) + 1 : topLevelItemCount();
        insertTopLevelItem(at, row);
    }
    for (const auto& [item, wasHidden] : hidden) {
        item->setHidden(wasHidden);
        if (isCategory(item)) {
            item->setFirstColumnSpanned(true);
            // Follows the rule of setRowsEnabled: an enabled category is open, a greyed one
            // closed. A category the user had collapsed is therefore open after the move.
            item->setExpanded(isRowEnabled(item));
        }
    }
}

// Gives the property a row is tied to, or an empty text for categories and for names without the
// prefix. With the prefix "vgr", the row "vgrWidth" gives "Width"; a name that begins otherwise is
// returned whole. Case counts here, unlike in findRow.
QString VerticalGrid::boundProperty(VerticalGridRow row, const QString& prefix)
{
    const QString name = rowName(row);
    if (isCategory(row) || !name.startsWith(prefix))
        return {};
    return name.startsWith(QLatin1String("vgr")) ? name.mid(3) : name;
}

// Goes through setValue, so each row whose value really changes sends its signals during the load.
void VerticalGrid::loadBoundRows(const QString& prefix, const std::function<QVariant(const QString&)>& get)
{
    for (VerticalGridRow row : editorRows()) {
        const QString property = boundProperty(row, prefix);
        if (!property.isEmpty())
            setValue(row, get(property));
    }
}

// The open editor is committed first, while the grid still takes input. The default palette set on
// enabling drops the grey colours and returns to the inherited ones.
void VerticalGrid::setGridEnabled(bool enabled)
{
    m_gridEnabled = enabled;
    closeInPlaceEditor();
    if (enabled) {
        setPalette(QPalette());
    } else {
        QPalette grey = palette();
        grey.setColor(QPalette::Base, grey.color(QPalette::Button));
        grey.setColor(QPalette::AlternateBase, grey.color(QPalette::Button));
        setPalette(grey);
    }
    setEnabled(enabled);
}

// At least one record is kept, so a count of 0 gives two columns. An open editor is committed
// before the columns change, as its own column may go.
void VerticalGrid::setRecordCount(int count)
{
    closeInPlaceEditor();
    setColumnCount(ValueColumn + std::max(count, 1));
    for (VerticalGridRow row : allRows())
        if (!isCategory(row)) {
            // Setting the same editor again gives the new columns their height, text and check
            // boxes.
            setEditor(row, editor(row));
        } else {
            row->setFirstColumnSpanned(true);
        }
}

int VerticalGrid::recordCount() const
{
    return columnCount() - ValueColumn;
}

// The header is hidden from the start and appears with the first caption.
void VerticalGrid::setRecordCaption(int record, const QString& text)
{
    QTreeWidgetItem* header = headerItem();
    header->setText(ValueColumn + record, text);
    setHeaderHidden(false);
}

void VerticalGrid::setRowVisible(VerticalGridRow row, bool visible)
{
    row->setHidden(!visible);
}

bool VerticalGrid::isRowVisible(VerticalGridRow row)
{
    return !row->isHidden();
}

// Images may arrive after the rows: each row's stored number is applied again and now finds its
// icon.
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
    // Making the row current can already have opened the editor through the CurrentChanged
    // trigger, so it is opened here only if the view is not editing yet.
    if (openEditor && (row->flags() & Qt::ItemIsEditable) && state() != QAbstractItemView::EditingState)
        editItem(row, ValueColumn);
}

// Commits the open editor and then closes it, so text typed so far is kept. Does nothing when no
// editor is remembered. NoHint keeps the view from moving on to another row.
void VerticalGrid::closeInPlaceEditor()
{
    if (!m_editor)
        return;
    QWidget* open = m_editor;
    // Cleared before the commit: storing the value sends signals, and a listener that comes back
    // here must find nothing left to close.
    m_editor = nullptr;
    commitData(open);
    closeEditor(open, QAbstractItemDelegate::NoHint);
}

// Delete on a row that is not being edited sets it to no value, which is not the same as an empty
// text or 0. Read-only and greyed rows and categories pass the key on to the tree.
void VerticalGrid::keyPressEvent(QKeyEvent* event)
{
    VerticalGridRow row = currentItem();
    if (event->key() == Qt::Key_Delete && state() != QAbstractItemView::EditingState && row &&
        !isCategory(row) && !editor(row).readOnly && isRowEnabled(row) && m_gridEnabled) {
        setValue(row, QVariant());
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

// A press on the image in a caption only sends its signal. The tree does not see it, so the
// current row stays and no editor opens.
void VerticalGrid::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const QModelIndex index = indexAt(event->position().toPoint());
        QTreeWidgetItem* row = itemFromIndex(index);
        if (row && index.column() == CaptionColumn && !isCategory(row) && headerImage(row) >= 0) {
            const QRect rect = visualRect(index);
            const int iconWidth = iconSize().isValid() ? iconSize().width() : 16;
            // The 6 pixels allow for the space around the icon. With the left edge at 20 and an
            // icon 16 wide, a press counts as long as x is below 42.
            if (event->position().x() < rect.left() + iconWidth + 6) {
                emit headerImageClicked(row);
                return;
            }
        }
    }
    QTreeWidget::mousePressEvent(event);
}

} // namespace widgets
