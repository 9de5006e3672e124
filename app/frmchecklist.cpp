/*
 * Shows a modal dialog with two alternative pages: a list of checkable rows under optional
 * headings, and a three-column list of text lines. A caller fills a page, picks it with
 * showCheckList or showList, runs Execute and then reads the result back by row index. Headings
 * and checkable rows share one index sequence, so the check methods test for headings before
 * touching a row. The context menu reaches its dialog through one shared pointer, which a
 * Registration object sets and later restores.
 */
#include "frmchecklist.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tavrin {

namespace {

// The dialog the menu commands act on, or nullptr. Registration objects set it and the dialog's
// destructor clears it.
TfrmCheckList* registeredDialog = nullptr;
// Item data slot that marks a heading. Ordinary rows never set it, so reading it there gives an
// invalid variant, which converts to false.
constexpr int groupRole = Qt::UserRole + 1;

} // namespace

TfrmCheckList::TfrmCheckList(QWidget* parent) : QDialog(parent)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(574, 426);

    m_pcList = new QStackedWidget(this);

    m_tsCheckList = new QWidget;
    m_itemList = new QListWidget(m_tsCheckList);
    m_itemList->setObjectName(QStringLiteral("ItemList"));
    m_itemList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Without this policy the list would not emit customContextMenuRequested, which opens the
    // popup.
    m_itemList->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* checkLayout = new QVBoxLayout(m_tsCheckList);
    checkLayout->setContentsMargins(0, 0, 0, 0);
    checkLayout->addWidget(m_itemList);

    m_tsList = new QWidget;
    m_itemList2 = new QTreeWidget(m_tsList);
    m_itemList2->setObjectName(QStringLiteral("ItemList2"));
    m_itemList2->setRootIsDecorated(false);
    m_itemList2->setSelectionMode(QAbstractItemView::SingleSelection);
    m_itemList2->setHeaderLabels(
        {QStringLiteral("Message"), QStringLiteral("DateTime"), QStringLiteral("Version")});
    m_itemList2->header()->resizeSection(0, 360);
    m_itemList2->header()->resizeSection(1, 120);
    m_itemList2->header()->resizeSection(2, 70);
    auto* listLayout = new QVBoxLayout(m_tsList);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(m_itemList2);

    m_pcList->addWidget(m_tsCheckList);
    m_pcList->addWidget(m_tsList);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->button(QDialogButtonBox::Ok)->setAutoDefault(false);
    m_buttons->button(QDialogButtonBox::Ok)->setDefault(false);
    m_buttons->button(QDialogButtonBox::Cancel)->setAutoDefault(false);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pcList, 1);
    layout->addWidget(m_buttons);

    m_popup = new QMenu(this);
    // Both actions go through the free functions, so they act on the registered dialog and do
    // nothing while none is registered. They change check marks, not the list's selection.
    m_popup->addAction(tr("Select All"), this, [] { miSelectAllClick(); });
    m_popup->addAction(tr("Unselect All"), this, [] { miUnselectAllClick(); });
    connect(m_itemList, &QWidget::customContextMenuRequested, this, &TfrmCheckList::ItemListContextPopup);

    showCheckList();
}

TfrmCheckList::~TfrmCheckList()
{
    // Another dialog may be registered by now, so only this dialog's own entry is cleared.
    if (registeredDialog == this)
        registeredDialog = nullptr;
}

bool TfrmCheckList::Execute()
{
    return exec() == QDialog::Accepted;
}

void TfrmCheckList::showCheckList()
{
    m_pcList->setCurrentWidget(m_tsCheckList);
}

void TfrmCheckList::showList()
{
    m_pcList->setCurrentWidget(m_tsList);
}

// Returns the new row's index. Headings count too: after one heading in an empty list, the first
// item gets index 1.
int TfrmCheckList::addItem(const QString& caption, bool checked, bool enabled, int imageIndex)
{
    auto* item = new QListWidgetItem(caption, m_itemList);
    // These flags replace the defaults. A disabled row keeps its check mark, but the user cannot
    // toggle it.
    Qt::ItemFlags flags = Qt::ItemIsUserCheckable | Qt::ItemIsSelectable;
    if (enabled)
        flags |= Qt::ItemIsEnabled;
    item->setFlags(flags);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    item->setSizeHint(QSize(item->sizeHint().width(), 17));
    // The icon is copied now, so m_images must be filled before rows are added; an index outside
    // it leaves the row without an icon.
    if (imageIndex >= 0 && imageIndex < m_images.size())
        item->setIcon(m_images.at(imageIndex));
    return m_itemList->count() - 1;
}

int TfrmCheckList::addGroup(const QString& caption, int imageIndex)
{
    auto* item = new QListWidgetItem(caption, m_itemList);
    // Leaving out the selectable and checkable flags keeps the user from selecting or ticking a
    // heading.
    item->setFlags(Qt::ItemIsEnabled);
    item->setData(groupRole, true);
    QFont font = item->font();
    font.setBold(true);
    item->setFont(font);
    item->setForeground(QApplication::palette().color(QPalette::Highlight));
    if (imageIndex >= 0 && imageIndex < m_images.size())
        item->setIcon(m_images.at(imageIndex));
    return m_itemList->count() - 1;
}

int TfrmCheckList::count() const
{
    return m_itemList->count();
}

QString TfrmCheckList::caption(int index) const
{
    const QListWidgetItem* item = m_itemList->item(index);
    return item ? item->text() : QString();
}

bool TfrmCheckList::isChecked(int index) const
{
    const QListWidgetItem* item = m_itemList->item(index);
    // False for headings and for an index outside the list, where item() returns nullptr.
    return item && !isGroup(index) && item->checkState() == Qt::Checked;
}

void TfrmCheckList::setChecked(int index, bool checked)
{
    QListWidgetItem* item = m_itemList->item(index);
    // Setting a check state on a heading would make a check box appear beside it.
    if (item && !isGroup(index))
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

bool TfrmCheckList::isGroup(int index) const
{
    const QListWidgetItem* item = m_itemList->item(index);
    return item && item->data(groupRole).toBool();
}

// Finds the first match, ignoring case; headings are searched as well. Returns -1 if there is
// none.
int TfrmCheckList::indexOf(const QString& caption) const
{
    for (int i = 0; i < m_itemList->count(); ++i)
        if (m_itemList->item(i)->text().compare(caption, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool TfrmCheckList::anyChecked() const
{
    for (int i = 0; i < m_itemList->count(); ++i)
        if (isChecked(i))
            return true;
    return false;
}

void TfrmCheckList::CheckAll()
{
    // Disabled rows are ticked too, since setChecked skips only headings.
    for (int i = 0; i < m_itemList->count(); ++i)
        setChecked(i, true);
}

void TfrmCheckList::UncheckAll()
{
    for (int i = 0; i < m_itemList->count(); ++i)
        setChecked(i, false);
}

void TfrmCheckList::addLine(const QString& tabSeparated)
{
    // Each tab starts the next column: "Done\t10:30\t2" fills Message, DateTime and Version.
    auto* item = new QTreeWidgetItem(m_itemList2, tabSeparated.split(QLatin1Char('\t')));
    item->setSizeHint(0, QSize(0, 15));
}

int TfrmCheckList::lineCount() const
{
    return m_itemList2->topLevelItemCount();
}

int TfrmCheckList::selectedLine() const
{
    for (int i = 0; i < m_itemList2->topLevelItemCount(); ++i)
        if (m_itemList2->topLevelItem(i)->isSelected())
            return i;
    return -1;
}

void TfrmCheckList::selectLine(int index)
{
    // Clearing first means that an index outside the list leaves nothing selected.
    m_itemList2->clearSelection();
    if (QTreeWidgetItem* item = m_itemList2->topLevelItem(index))
        item->setSelected(true);
}

void TfrmCheckList::ItemListContextPopup(const QPoint& position)
{
    // The position arrives in viewport coordinates, so it is mapped from the viewport rather than
    // from the list widget.
    m_popup->popup(m_itemList->viewport()->mapToGlobal(position));
}

TfrmCheckList* TfrmCheckList::registered()
{
    return registeredDialog;
}

// The previous pointer is saved in the initializer, before the body overwrites it. Nested
// registrations must therefore end in reverse order: with A, then B registered, ending B brings
// back A.
TfrmCheckList::Registration::Registration(TfrmCheckList* dialog) : m_previous(registeredDialog)
{
    registeredDialog = dialog;
}

TfrmCheckList::Registration::~Registration()
{
    registeredDialog = m_previous;
}

void miSelectAllClick()
{
    if (TfrmCheckList* dialog = TfrmCheckList::registered())
        dialog->CheckAll();
}

void miUnselectAllClick()
{
    if (TfrmCheckList* dialog = TfrmCheckList::registered())
        dialog->UncheckAll();
}

} // namespace tavrin
