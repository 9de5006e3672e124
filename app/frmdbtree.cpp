/*
 * Shows the rows of a TblMenu as an editable tree with a toolbar, search, check marks and drag and
 * drop. The table owns the data and the tree is only a picture of it: structural commands change
 * the table, rebuild the items with refresh and find the focused row again by id, while a cell
 * edit is stored through cellEdited and redraws one row. The field names decide which columns and
 * buttons exist, so they must be set before setUp, which in turn comes before Execute. m_filling
 * marks the dialog's own writes to items, so that itemChanged does not take them for user edits.
 */
#include "frmdbtree.h"

#include "database/pane/objecttreeimages.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tavrin {

namespace {

// Column 0 of each item holds its row id here. Items are destroyed by refresh, so code that spans
// a rebuild keeps the id and not the item pointer.
constexpr int idRole = Qt::UserRole + 1;
// The width of the check image at the left of the name cell.
constexpr int checkImageWidth = 18;
// The node image for rows whose source is not empty; the others use DefaultImageIndex.
constexpr int sourceImage = 20;
// The value that means "ticked" in BoolField2. The comparison is exact: 8 shows a tick, while 0 or
// 1 does not. Ticking stores 8 and unticking stores 0.
constexpr int anonymousChecked = 8;

// These captions are also the keys of m_buttons and the commands moveClick compares, and "|"
// stands for a separator. A caption changed here must change in all those places, because a failed
// lookup gives a null action that the callers use unchecked.
const QStringList toolbarOrder = {QStringLiteral("Add"),
                                  QStringLiteral("Add Child"),
                                  QStringLiteral("Delete"),
                                  QStringLiteral("|"),
                                  QStringLiteral("Edit"),
                                  QStringLiteral("|"),
                                  QStringLiteral("Move Up One Level"),
                                  QStringLiteral("Move Down One Level"),
                                  QStringLiteral("|"),
                                  QStringLiteral("Move Up"),
                                  QStringLiteral("Move Down"),
                                  QStringLiteral("|"),
                                  QStringLiteral("Full Expand"),
                                  QStringLiteral("Full Collapse"),
                                  QStringLiteral("|"),
                                  QStringLiteral("Show checked items only"),
                                  QStringLiteral("|"),
                                  QStringLiteral("Multi-Language")};

} // namespace

TfrmDbTree::TfrmDbTree(TblMenu& table, QWidget* parent) : QDialog(parent), m_table(table)
{
    setObjectName(QStringLiteral("frmDbTree"));
    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("dxBarManager1Bar1"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const QString& caption : toolbarOrder) {
        if (caption == u'|') {
            toolbar->addSeparator();
            continue;
        }
        QAction* action = toolbar->addAction(caption);
        m_buttons.insert(caption, action);
    }
    m_buttons.value(QStringLiteral("Show checked items only"))->setCheckable(true);
    toolbar->addSeparator();
    toolbar->addWidget(new QLabel(tr("Search"), toolbar));
    m_search = new QLineEdit(toolbar);
    m_search->setObjectName(QStringLiteral("edSearch"));
    toolbar->addWidget(m_search);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("tlMain"));
    // Typing or clicking does not open a cell editor by itself. Editing starts through editItem in
    // addClick and editClick, where the column can be chosen and checked first.
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setDragDropMode(QAbstractItemView::InternalMove);
    // Mouse presses and drops arrive at the viewport, key presses at the tree itself, so the
    // filter is needed on both.
    m_tree->viewport()->installEventFilter(this);
    m_tree->installEventFilter(this);
    m_tree->header()->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree->setStyleSheet(QStringLiteral("QTreeView::item { border: 1px solid palette(midlight); }"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    buttons->setObjectName(QStringLiteral("buttons"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolbar);
    layout->addWidget(m_tree, 1);
    layout->addWidget(buttons);

    const auto on = [this](const QString& caption, const std::function<void()>& handler) {
        connect(m_buttons.value(caption), &QAction::triggered, this, handler);
    };
    on(QStringLiteral("Add"), [this] { addClick(false); });
    on(QStringLiteral("Add Child"), [this] { addClick(true); });
    on(QStringLiteral("Delete"), [this] { deleteClick(); });
    on(QStringLiteral("Edit"), [this] { editClick(); });
    // The captured pointer refers to a string literal, so it stays good after the loop has ended.
    for (const char* move : {"Move Up One Level", "Move Down One Level", "Move Up", "Move Down"})
        on(QString::fromLatin1(move), [this, move] { moveClick(QString::fromLatin1(move)); });
    on(QStringLiteral("Full Expand"), [this] { m_tree->expandAll(); });
    on(QStringLiteral("Full Collapse"), [this] { m_tree->collapseAll(); });
    on(QStringLiteral("Show checked items only"), [this] { showCheckedClick(); });
    on(QStringLiteral("Multi-Language"), [this] {
        if (showMultiLanguage)
            showMultiLanguage();
    });
    connect(m_search, &QLineEdit::textEdited, this, &TfrmDbTree::searchChanged);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { refreshButtons(); });
    // currentItemChanged is silent when the focus only moves to another column of the same row,
    // yet the URL colour depends on that column. This signal reports such moves too, and both the
    // row left and the row entered are repainted.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                // Setting a colour raises itemChanged, so the flag goes up first. The earlier
                // value is put back instead of false, because this can run while another fill is
                // in progress.
                const bool filling = std::exchange(m_filling, true);
                for (const QModelIndex& index : {previous, current})
                    if (QTreeWidgetItem* item = m_tree->itemFromIndex(index))
                        paintUrl(item);
                m_filling = filling;
            });
    connect(m_tree, &QTreeWidget::itemChanged, this, &TfrmDbTree::itemChanged);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this] { editClick(); });
    connect(m_tree->header(), &QHeaderView::customContextMenuRequested, this, [this](const QPoint& at) {
        const int column = m_tree->header()->logicalIndexAt(at);
        const QString field = m_columnFields.value(column);
        // Only the check-box columns offer the menu; a column of text has nothing to tick.
        if (field != BoolField2 && field != BoolField3 && field != NavbarField)
            return;
        QMenu menu(this);
        QAction* all = menu.addAction(tr("Select all"));
        QAction* none = menu.addAction(tr("Unselect all"));
        QAction* chosen = menu.exec(m_tree->header()->mapToGlobal(at));
        // Dismissing the menu gives a null action, which must not be taken for "Unselect all".
        if (chosen)
            selectAll(field, chosen == all);
        Q_UNUSED(none);
    });
}

// Rebuilds the columns, the visible buttons and then the rows from the field names and options. It
// can be called again after those have changed.
void TfrmDbTree::setUp()
{
    m_columnFields.clear();
    QStringList captions;
    // Fields left empty get no column, so column numbers vary between set-ups. A field's position
    // in m_columnFields is its column number, which columnOf and itemChanged depend on. Without a
    // caption the field name serves as the heading.
    const auto addColumn = [&](const QString& field, const QString& caption) {
        if (field.isEmpty())
            return;
        m_columnFields.append(field);
        captions.append(caption.isEmpty() ? field : caption);
    };
    addColumn(ListField, ListFieldCaption);
    addColumn(IconClassField, IconClassFieldCaption);
    addColumn(TextField, TextFieldCaption);
    addColumn(BoolField2, BoolField2Caption);
    addColumn(BoolField3, BoolField3Caption);
    addColumn(NavbarField, NavbarFieldCaption);
    m_tree->setColumnCount(int(captions.size()));
    m_tree->setHeaderLabels(captions);
    m_tree->setHeaderHidden(TextField.isEmpty());

    // With no parent field, or one equal to the key, the rows form a plain list: indentation,
    // dragging and the level commands go away. Move Up and Move Down need a sequence field as
    // well.
    const bool flat = ParentField.isEmpty() || ParentField == KeyField;
    m_tree->setRootIsDecorated(!flat);
    m_tree->setItemsExpandable(!flat);
    m_tree->setDragEnabled(!flat);
    for (const char* hidden :
         {"Add Child", "Move Up One Level", "Move Down One Level", "Full Expand", "Full Collapse"})
        m_buttons.value(QString::fromLatin1(hidden))->setVisible(!flat);
    for (const char* order : {"Move Up", "Move Down"})
        m_buttons.value(QString::fromLatin1(order))->setVisible(!flat && !SeqField.isEmpty());
    m_buttons.value(QStringLiteral("Show checked items only"))->setVisible(!BoolField.isEmpty());
    if (auto* box = findChild<QDialogButtonBox*>(QStringLiteral("buttons"))) {
        box->setVisible(ShowButtons);
        box->button(QDialogButtonBox::Cancel)->setVisible(ShowCancelButton);
        // Without a Cancel button there is no choice to confirm, so the remaining button reads
        // "Close".
        box->button(QDialogButtonBox::Ok)->setText(ShowCancelButton ? tr("OK") : tr("Close"));
    }
    // Has to come last, since filling a row walks the column list built above.
    refresh();
}

QStringList TfrmDbTree::visibleColumns() const
{
    QStringList result;
    for (int column = 0; column < m_tree->columnCount(); ++column)
        if (!m_tree->isColumnHidden(column))
            result.append(m_tree->headerItem()->text(column));
    return result;
}

// Gives -1 both for an empty name and for a field that has no column.
int TfrmDbTree::columnOf(const QString& field) const
{
    return field.isEmpty() ? -1 : int(m_columnFields.indexOf(field));
}

QTreeWidgetItem* TfrmDbTree::itemOf(int id) const
{
    QTreeWidgetItemIterator it(m_tree);
    for (; *it; ++it)
        if ((*it)->data(0, idRole).toInt() == id)
            return *it;
    return nullptr;
}

// A current row hidden by the filter counts as no focus, so commands do not act on something the
// user cannot see.
std::optional<int> TfrmDbTree::focusedId() const
{
    const QTreeWidgetItem* current = m_tree->currentItem();
    if (!current || current->isHidden())
        return std::nullopt;
    return current->data(0, idRole).toInt();
}

// An unknown id leaves the current item as it is. The buttons are refreshed in any case, because
// making an item current a second time raises no signal although its neighbours may have changed.
void TfrmDbTree::focusId(int id)
{
    if (QTreeWidgetItem* item = itemOf(id))
        m_tree->setCurrentItem(item);
    refreshButtons();
}

void TfrmDbTree::fillRow(QTreeWidgetItem* item, const MenuRow& row)
{
    // Keeps the caller's flag and restores it at the end, so a call from within refresh does not
    // end the suppression early.
    const bool filling = m_filling;
    m_filling = true;
    item->setData(0, idRole, row.id);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsUserCheckable |
                   Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
    for (int column = 0; column < m_columnFields.size(); ++column) {
        const QString& field = m_columnFields.at(column);
        const QVariant value = row.value(field);
        if (field == BoolField2)
            item->setCheckState(column, value.toInt() == anonymousChecked ? Qt::Checked : Qt::Unchecked);
        else if (field == BoolField3 || field == NavbarField)
            item->setCheckState(column, value.toBool() ? Qt::Checked : Qt::Unchecked);
        else
            item->setText(column, value.toString());
    }
    paintUrl(item);

    // The name cell shows the check image of the Boolean field, then the node's image.
    const int nodeImage = row.source.isEmpty() ? DefaultImageIndex : sourceImage;
    // The icon has room for two images of 18 pixels with check boxes, otherwise for one. With a
    // Boolean field the check image is drawn at 0 and the node image at 18; without that field the
    // node image moves to 0.
    QPixmap pixmap(ShowCheckBox ? 2 * checkImageWidth : checkImageWidth, 16);
    pixmap.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is turned into an icon.
        QPainter painter(&pixmap);
        int x = 0;
        if (ShowCheckBox && !BoolField.isEmpty()) {
            painter.drawPixmap(x, 0,
                               objectTreeStateImage(row.value(BoolField).toBool() ? 1 : 2).pixmap(16, 16));
            x += checkImageWidth;
        }
        // A negative DefaultImageIndex means no node image.
        if (nodeImage >= 0)
            painter.drawPixmap(x, 0, objectTreeImage(nodeImage).pixmap(16, 16));
    }
    item->setIcon(0, QIcon(pixmap));
    m_filling = filling;
}

void TfrmDbTree::paintUrl(QTreeWidgetItem* item)
{
    // A URL that cannot be edited is drawn greyed, except in the selected row while another column has the
    // focus, where the row's own highlight reads better.
    const int urlColumn = columnOf(TextField);
    if (urlColumn < 0)
        return;
    const int id = item->data(0, idRole).toInt();
    const bool selectedElsewhere = item == m_tree->currentItem() && m_tree->currentColumn() != urlColumn;
    // Take a read-only URL in the current row: with the focus in the name column it gets the
    // highlight text colour, and with the focus on the URL itself it is grey. In other rows it is
    // grey.
    const bool grey = !cellEditable(id, TextField) && !selectedElsewhere;
    item->setForeground(urlColumn, palette().color(grey                ? QPalette::Dark
                                                   : selectedElsewhere ? QPalette::HighlightedText
                                                                       : QPalette::Text));
}

void TfrmDbTree::refresh()
{
    // Read before clear() destroys the items. Only the id survives the rebuild.
    const std::optional<int> focused = focusedId();
    m_filling = true;
    m_tree->clear();
    const bool filtered = m_buttons.value(QStringLiteral("Show checked items only"))->isChecked();
    QHash<int, QTreeWidgetItem*> made;
    for (const MenuNode& node : m_table.treeOrder()) {
        const int parent = m_table.treeParent(node.id);
        // A child can be attached only to an item already made; otherwise it lands at the top
        // level. The nesting is therefore right only if treeOrder gives parents before their
        // children.
        QTreeWidgetItem* item = parent >= 0 && made.contains(parent) ? new QTreeWidgetItem(made.value(parent))
                                                                     : new QTreeWidgetItem(m_tree);
        fillRow(item, *m_table.row(node.id));
        // Hiding works only on an item that is already in the tree, so this follows its creation.
        // Filtered rows are still built, which keeps the tree complete for itemOf.
        item->setHidden(filtered && !m_table.shownWithAncestors(node.id));
        made.insert(node.id, item);
    }
    // Nodes the user had collapsed open again after each rebuild.
    m_tree->expandAll();
    // If the row was deleted in the meantime, the lookup gives null and the tree is left without a
    // current item.
    if (focused)
        if (QTreeWidgetItem* item = made.value(*focused))
            m_tree->setCurrentItem(item);
    m_filling = false;
    refreshButtons();
}

void TfrmDbTree::refreshButtons()
{
    // The table decides what is possible for the focused row; with no focus it is asked with an
    // empty id. "Add" is not touched here.
    const MenuButtonStates states = m_table.buttonStates(focusedId());
    m_buttons.value(QStringLiteral("Add Child"))->setEnabled(states.addChild);
    m_buttons.value(QStringLiteral("Edit"))->setEnabled(states.edit);
    m_buttons.value(QStringLiteral("Delete"))->setEnabled(states.remove);
    m_buttons.value(QStringLiteral("Move Up One Level"))->setEnabled(states.levelUp);
    m_buttons.value(QStringLiteral("Move Down One Level"))->setEnabled(states.levelDown);
    m_buttons.value(QStringLiteral("Move Up"))->setEnabled(states.moveUp);
    m_buttons.value(QStringLiteral("Move Down"))->setEnabled(states.moveDown);
}

void TfrmDbTree::FormShow()
{
    m_tree->expandAll();
    for (int column = 0; column < m_tree->columnCount(); ++column)
        m_tree->resizeColumnToContents(column);
    refreshButtons();
    const bool filtered = readFilterSetting && readFilterSetting();
    // setChecked does not raise triggered, so the click handler has to be called by hand to apply
    // the filter. It also writes the setting back and, with a level field, saves the levels.
    m_buttons.value(QStringLiteral("Show checked items only"))->setChecked(filtered);
    showCheckedClick();
}

bool TfrmDbTree::Execute()
{
    FormShow();
    // The runDialog hook, when set, takes the place of exec() and must return the same kind of
    // result.
    const bool accepted = (runDialog ? runDialog(*this) : exec()) == QDialog::Accepted;
    if (accepted && !LevelField.isEmpty())
        SaveNodeLevels();
    // Saving sees every row: the filter only ever hid tree items.
    m_buttons.value(QStringLiteral("Show checked items only"))->setChecked(false);
    refresh();
    return accepted;
}

void TfrmDbTree::SaveNodeLevels()
{
    m_table.SaveNodeLevels();
    refresh();
}

void TfrmDbTree::addClick(bool child)
{
    const std::optional<int> focused = focusedId();
    const int id = m_table.add(ItemDescription, focused, child);
    // The new row has no item until the tree is rebuilt, so this must come before focusing and
    // editing it. The name cell then opens for typing at once.
    refresh();
    focusId(id);
    if (QTreeWidgetItem* item = itemOf(id)) {
        m_tree->setCurrentItem(item, columnOf(ListField));
        m_tree->editItem(item, columnOf(ListField));
    }
}

void TfrmDbTree::deleteClick()
{
    const std::optional<int> focused = focusedId();
    // Asks the table again instead of trusting that the button was disabled.
    if (!focused || !m_table.buttonStates(focused).remove)
        return;
    m_table.remove(*focused);
    refresh();
}

void TfrmDbTree::editClick()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    const std::optional<int> focused = focusedId();
    if (!item || !focused)
        return;
    // With no current column the value is -1, which falls back to the first column.
    const int column = std::max(0, m_tree->currentColumn());
    if (cellEditable(*focused, m_columnFields.value(column)))
        m_tree->editItem(item, column);
}

void TfrmDbTree::moveClick(const QString& caption)
{
    const std::optional<int> focused = focusedId();
    if (!focused)
        return;
    if (caption == u"Move Up")
        m_table.moveUp(*focused);
    else if (caption == u"Move Down")
        m_table.moveDown(*focused);
    else if (caption == u"Move Up One Level")
        m_table.moveUpOneLevel(*focused);
    else if (caption == u"Move Down One Level")
        m_table.moveDownOneLevel(*focused);
    // The rebuild replaces the items, so the moved row is focused again by id; pressing the button
    // repeatedly keeps moving the same row.
    refresh();
    focusId(*focused);
}

// The index counts positions among the new siblings with the dragged row left out. A refused move
// leaves the tree and the focus alone.
void TfrmDbTree::dropItem(int id, int parentId, int index)
{
    if (m_table.moveTo(id, parentId, index)) {
        refresh();
        focusId(id);
    }
}

void TfrmDbTree::showCheckedClick()
{
    const bool down = m_buttons.value(QStringLiteral("Show checked items only"))->isChecked();
    // Levels are stored before the rebuild, so the refreshed rows show them.
    if (!LevelField.isEmpty())
        m_table.SaveNodeLevels();
    refresh();
    if (writeFilterSetting)
        writeFilterSetting(down);
}

void TfrmDbTree::searchChanged(const QString& text)
{
    // A search without a match keeps the focus where it was.
    const std::optional<int> found = m_table.searchText(text);
    if (!found)
        return;
    focusId(*found);
    if (QTreeWidgetItem* item = itemOf(*found))
        m_tree->scrollToItem(item, QAbstractItemView::PositionAtTop);
}

void TfrmDbTree::incrementalSearch(const QString& typed)
{
    if (const std::optional<int> found = m_table.searchUrl(typed))
        focusId(*found);
}

// The check image is painted into the icon and is no real Qt check box, so the click is turned
// into an ordinary edit of BoolField with the opposite value.
void TfrmDbTree::toggleCheckImage(int id)
{
    const MenuRow* row = m_table.row(id);
    if (!row || BoolField.isEmpty())
        return;
    cellEdited(id, BoolField, !row->value(BoolField).toBool());
}

// Only the URL column can be locked row by row, through TextEditableField; other fields are
// editable as long as the row exists.
bool TfrmDbTree::cellEditable(int id, const QString& field) const
{
    if (field.isEmpty() || !m_table.row(id))
        return false;
    if (field == TextField && !TextEditableField.isEmpty())
        return m_table.row(id)->value(TextEditableField).toBool();
    return true;
}

void TfrmDbTree::cellEdited(int id, const QString& field, const QVariant& value)
{
    // The table is written first, and if it refuses the value nothing below runs.
    if (!m_table.setValue(id, field, value))
        return;
    // The warnings are asked for after the value is stored, and only when a box is ticked, not
    // when it is cleared. The message waits until the row has been redrawn, so the user sees the
    // new state behind it.
    QString warning;
    if (field == BoolField3 && value.toBool())
        warning = m_table.groupTitleWarning(id);
    else if (field == NavbarField && value.toBool())
        warning = m_table.navbarWarning(id);
    if (QTreeWidgetItem* item = itemOf(id)) {
        fillRow(item, *m_table.row(id));
        const bool filtered = m_buttons.value(QStringLiteral("Show checked items only"))->isChecked();
        // Under the filter this change may decide whether the row still belongs in view, so its
        // visibility is worked out again.
        item->setHidden(filtered && !m_table.shownWithAncestors(id));
    }
    refreshButtons();
    if (!warning.isEmpty() && showWarning)
        showWarning(warning);
}

void TfrmDbTree::selectAll(const QString& field, bool checked)
{
    QVariant value = checked;
    if (field == BoolField2)
        value = checked ? anonymousChecked : 0;
    m_table.setAll(field, value);
    refresh();
}

void TfrmDbTree::itemChanged(QTreeWidgetItem* item, int column)
{
    if (m_filling)
        return;
    // Check columns pass on their state and text columns their text. A cell that may not be edited
    // falls to the last branch, which writes the table's values back over what was typed.
    const QString field = m_columnFields.value(column);
    const int id = item->data(0, idRole).toInt();
    if (field == BoolField2)
        cellEdited(id, field, item->checkState(column) == Qt::Checked ? anonymousChecked : 0);
    else if (field == BoolField3 || field == NavbarField)
        cellEdited(id, field, item->checkState(column) == Qt::Checked);
    else if (!field.isEmpty() && cellEditable(id, field))
        cellEdited(id, field, item->text(column));
    else if (const MenuRow* row = m_table.row(id))
        fillRow(item, *row);
}

bool TfrmDbTree::eventFilter(QObject* watched, QEvent* event)
{
    // While a cell is edited its editor has the keys, not the tree.
    if (watched == m_tree && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Printable keys without Ctrl feed the search and are swallowed, so the tree's own
        // keyboard search does not run as well.
        if (!text.isEmpty() && text.at(0).isPrint() && !(key->modifiers() & Qt::ControlModifier)) {
            // More than a second between keys starts a new word. With "a" at 0 ms and "b" at 400
            // ms the search is for "ab"; a "c" at 1500 ms comes 1100 ms later and searches for "c"
            // alone.
            if (!m_lastKey.isValid() || m_lastKey.elapsed() > 1000)
                m_typed.clear();
            m_lastKey.restart();
            m_typed += text;
            incrementalSearch(m_typed);
            return true;
        }
    }
    if (watched == m_tree->viewport()) {
        if (event->type() == QEvent::MouseButtonPress && ShowCheckBox && !BoolField.isEmpty()) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint at = mouse->position().toPoint();
            QTreeWidgetItem* item = m_tree->itemAt(at);
            if (item && m_tree->columnAt(at.x()) == 0) {
                const QRect cell = m_tree->visualItemRect(item);
                const int left = cell.left() + 2;
                // The hit area is 18 pixels wide and starts 2 pixels into the cell: with the
                // cell's left edge at 20, x from 22 to 37 + 2 toggles the mark. Other presses go
                // on to the tree as usual.
                if (at.x() >= left && at.x() < left + checkImageWidth) {
                    const int id = item->data(0, idRole).toInt();
                    m_tree->setCurrentItem(item);
                    toggleCheckImage(id);
                    return true;
                }
            }
        }
        if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            const std::optional<int> dragged = focusedId();
            if (dragged && drop->source() == m_tree) {
                const QPoint at = drop->position().toPoint();
                QTreeWidgetItem* target = m_tree->itemAt(at);
                int parent = -1;
                // A drop on empty space makes the row the last one at the top level, whose parent
                // id is -1.
                int index = int(m_table.children(-1).size());
                if (target) {
                    const int targetId = target->data(0, idRole).toInt();
                    const QRect rect = m_tree->visualItemRect(target);
                    const int siblingsParent = m_table.treeParent(targetId);
                    QList<int> siblings = m_table.children(siblingsParent);
                    // Positions are counted without the dragged row. Among 5, 7, 9, dropping 5
                    // below 7 leaves 7, 9; 7 has position 0, so the index is 1 and the order
                    // becomes 7, 5, 9.
                    siblings.removeAll(*dragged);
                    // The upper quarter of a row means before it, the lower quarter after it, and
                    // the middle makes the dragged row its last child. For a row 20 pixels high
                    // starting at 100, y below 105 is before, above 114 is after, and 105 to 114
                    // is inside.
                    if (at.y() < rect.top() + rect.height() / 4) {
                        parent = siblingsParent;
                        index = int(siblings.indexOf(targetId));
                    } else if (at.y() > rect.bottom() - rect.height() / 4) {
                        parent = siblingsParent;
                        index = int(siblings.indexOf(targetId)) + 1;
                    } else {
                        parent = targetId;
                        index = int(m_table.children(targetId).size());
                    }
                }
                dropItem(*dragged, parent, index);
            }
            // The table has made the move and the tree was rebuilt from it. Reporting IgnoreAction
            // keeps the drag source from removing the row as if Qt had moved it, and returning
            // true keeps the view's own drop code from running.
            drop->setDropAction(Qt::IgnoreAction);
            drop->accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace tavrin
