/*
 * A four-page dialog that edits a report definition held in public fields such as SelectedFields,
 * GroupFields and SortFields; the widgets are only a view of them. showPage writes the page being
 * left back through storePage before it fills the next one, because each later page is built from
 * what the earlier ones chose. Grouping, sorting and summaries travel as comma text of
 * field=number entries, parsed and written by wizardEntries and wizardEntryText. prepare has to
 * run once the fields are set and before the dialog is used; accept stores the last page and then
 * validates.
 */
#include "frmrptwiz.h"

#include "app/prompter.h"
#include "app/relationshipdiagram.h"
#include "tablesettings/fieldtypes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tavrin {

namespace {

// The check columns of the summary list and the bit each stores when ticked.
constexpr int summaryBits[] = {1, 2, 4, 8, 16, 32};
constexpr int firstCommonColumn = 5; // Count and Skip null/0 apply to every field

// A drop-down that tells the wizard when its list opens, so the items can be rebuilt first.
class WizardComboBox : public QComboBox
{
public:
    // The callback is called without a check, so it must not be empty.
    WizardComboBox(QWidget* parent, std::function<void(QComboBox*)> opening)
        : QComboBox(parent), m_opening(std::move(opening))
    {
    }
    void showPopup() override
    {
        // The rebuild has to come before the base call, which lays out the list from the items
        // present at that moment.
        m_opening(this);
        QComboBox::showPopup();
    }

private:
    std::function<void(QComboBox*)> m_opening;
};

// Matches the whole text with case. findText gives -1 for a text that is not in the list, and the
// clamp turns that into item 0, the blank choice the grouping and sort boxes start with.
void selectText(QComboBox* box, const QString& text)
{
    box->setCurrentIndex(std::max(0, box->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive)));
}

} // namespace

// Parses comma text into fields and numbers: "Price=5" gives field Price with value 5. Empty items
// are skipped, and a missing or unreadable number becomes 0. What the number means depends on the
// list it came from: order and summary for groups, order for sorting, column bits for summaries.
QList<WizardEntry> wizardEntries(const QString& commaText)
{
    QList<WizardEntry> entries;
    for (const QString& item : fromCommaText(commaText)) {
        if (item.isEmpty())
            continue;
        // The last equals sign separates the number, so one that is part of the field text stays
        // with the field: "a=b=3" splits into "a=b" and 3.
        const qsizetype equals = item.lastIndexOf(QLatin1Char('='));
        entries.append({DecodeListValue(equals < 0 ? item : item.left(equals)),
                        equals < 0 ? 0 : item.mid(equals + 1).toInt()});
    }
    return entries;
}

// The counterpart of wizardEntries: the field is encoded before the number is attached, and the
// number is always written, even when it is 0.
QString wizardEntryText(const QList<WizardEntry>& entries)
{
    QStringList items;
    for (const WizardEntry& entry : entries)
        items.append(EncodeListValue(entry.field) + QLatin1Char('=') + QString::number(entry.value));
    return toCommaText(items);
}

// The direction is kept in the button's "Tag" property: 2 is descending, and anything else, an
// unset property included, reads as 1, ascending.
int TfrmRptWiz::orderOf(const QToolButton* button)
{
    return button->property("Tag").toInt() == 2 ? 2 : 1;
}

// Caption, tag and image index change together here, so the shown direction cannot drift from what
// orderOf reports. An order other than 2 is stored as 1.
void TfrmRptWiz::setOrder(QToolButton* button, int order)
{
    const bool descending = order == 2;
    button->setText(descending ? tr("descending") : tr("ascending"));
    button->setProperty("Tag", descending ? 2 : 1);
    button->setProperty("ImageIndex", descending ? 4 : 2);
}

TfrmRptWiz::TfrmRptWiz(QWidget* parent, Prompter* prompter) : QDialog(parent), m_prompter(prompter)
{
    setObjectName(QStringLiteral("frmRptWiz"));
    resize(620, 440);
    auto* layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(m_pages);
    // Shared by the grouping and sort boxes, whose items depend on what the other boxes show at
    // the moment one is opened.
    const auto opening = [this](QComboBox* box) { dropDownOpened(box); };
    const auto orderButton = [this](const QString& name) {
        auto* button = new QToolButton(this);
        button->setObjectName(name);
        setOrder(button, 1);
        // Subtracting from 3 swaps the two directions: 3 - 1 = 2 and 3 - 2 = 1.
        connect(button, &QToolButton::clicked, button, [button] { setOrder(button, 3 - orderOf(button)); });
        return button;
    };

    // General
    auto* general = new QWidget;
    general->setObjectName(QStringLiteral("tsGeneral"));
    auto* generalLayout = new QGridLayout(general);
    m_edTableName = new QComboBox(general);
    m_edTableName->setObjectName(QStringLiteral("edTableName"));
    m_edReportName = new QLineEdit(general);
    m_edReportName->setObjectName(QStringLiteral("edReportName"));
    generalLayout->addWidget(new QLabel(tr("Table"), general), 0, 0);
    generalLayout->addWidget(m_edTableName, 0, 1, 1, 3);
    generalLayout->addWidget(new QLabel(tr("Report name"), general), 1, 0);
    generalLayout->addWidget(m_edReportName, 1, 1, 1, 3);
    m_srcList = new QListWidget(general);
    m_srcList->setObjectName(QStringLiteral("SrcList"));
    m_dstList = new QListWidget(general);
    m_dstList->setObjectName(QStringLiteral("DstList"));
    for (QListWidget* list : {m_srcList, m_dstList})
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Lets eventFilter take Ctrl+Up and Ctrl+Down from this list for reordering the fields.
    m_srcList->installEventFilter(this);
    generalLayout->addWidget(new QLabel(tr("Available fields"), general), 2, 0, 1, 2);
    generalLayout->addWidget(new QLabel(tr("Selected fields"), general), 2, 3);
    generalLayout->addWidget(m_srcList, 3, 0, 1, 2);
    auto* moveButtons = new QVBoxLayout;
    const auto moveButton = [&](const char* name, const char* caption) {
        auto* button = new QPushButton(QString::fromLatin1(caption), general);
        button->setObjectName(QString::fromLatin1(name));
        moveButtons->addWidget(button);
        return button;
    };
    m_inc = moveButton("IncBtn", ">");
    m_incAll = moveButton("IncAllBtn", ">>");
    m_excl = moveButton("ExclBtn", "<");
    m_exclAll = moveButton("ExclAllBtn", "<<");
    moveButtons->addStretch();
    generalLayout->addLayout(moveButtons, 3, 2);
    generalLayout->addWidget(m_dstList, 3, 3);
    connect(m_inc, &QPushButton::clicked, this, &TfrmRptWiz::IncBtnClick);
    connect(m_incAll, &QPushButton::clicked, this, &TfrmRptWiz::IncAllBtnClick);
    connect(m_excl, &QPushButton::clicked, this, &TfrmRptWiz::ExclBtnClick);
    connect(m_exclAll, &QPushButton::clicked, this, &TfrmRptWiz::ExclAllBtnClick);
    connect(m_srcList, &QListWidget::itemSelectionChanged, this, &TfrmRptWiz::updateButtons);
    connect(m_dstList, &QListWidget::itemSelectionChanged, this, &TfrmRptWiz::updateButtons);
    // activated fires only for a choice made by the user, so showGeneral can select the current
    // table without chooseTable clearing the fields.
    connect(m_edTableName, &QComboBox::activated, this,
            [this](int index) { chooseTable(m_edTableName->itemText(index)); });
    // While a page is being filled the text comes from ReportName itself and is not written back,
    // but the caption is still refreshed.
    connect(m_edReportName, &QLineEdit::textChanged, this, [this] {
        if (!m_filling)
            ReportName = m_edReportName->text();
        updateCaption();
    });
    // The tabs must be added in the order of the Page values, because the code converts between
    // tab index and Page by a plain cast.
    m_pages->addTab(general, tr("General"));

    // Grouping Levels
    auto* grouping = new QWidget;
    grouping->setObjectName(QStringLiteral("tsGroupingLevels"));
    auto* groupingLayout = new QGridLayout(grouping);
    m_lbGroupingLevels =
        new QLabel(tr("You can add up to %1 grouping levels:").arg(QStringLiteral("6")), grouping);
    m_lbGroupingLevels->setObjectName(QStringLiteral("lbGroupingLevels"));
    groupingLayout->addWidget(m_lbGroupingLevels, 0, 0, 1, 3);
    for (int level = 0; level < Levels; ++level) {
        auto* field = new WizardComboBox(grouping, opening);
        field->setObjectName(QStringLiteral("edGpFld%1").arg(level + 1));
        auto* summary = new QCheckBox(tr("Show summary"), grouping);
        summary->setObjectName(QStringLiteral("chkGpFldSummary%1").arg(level + 1));
        QToolButton* order = orderButton(QStringLiteral("btnGrpFldOrder%1").arg(level + 1));
        groupingLayout->addWidget(field, level + 1, 0);
        groupingLayout->addWidget(order, level + 1, 1);
        groupingLayout->addWidget(summary, level + 1, 2);
        m_groupFields.append(field);
        m_groupOrders.append(order);
        m_groupSummaries.append(summary);
    }
    groupingLayout->setRowStretch(Levels + 1, 1);
    m_pages->addTab(grouping, tr("Grouping Levels"));

    // Sort Order
    auto* sort = new QWidget;
    sort->setObjectName(QStringLiteral("tsSortOrder"));
    auto* sortLayout = new QGridLayout(sort);
    sortLayout->addWidget(
        new QLabel(tr("You can sort records by up to 6 fields, in either ascending or descending order:"),
                   sort),
        0, 0, 1, 2);
    for (int row = 0; row < SortRows; ++row) {
        auto* field = new WizardComboBox(sort, opening);
        field->setObjectName(QStringLiteral("edSortField%1").arg(row + 1));
        QToolButton* order = orderButton(QStringLiteral("btnSortFieldOrder%1").arg(row + 1));
        sortLayout->addWidget(field, row + 1, 0);
        sortLayout->addWidget(order, row + 1, 1);
        m_sortFields.append(field);
        m_sortOrders.append(order);
    }
    sortLayout->setRowStretch(SortRows + 1, 1);
    m_pages->addTab(sort, tr("Sort Order"));

    // Summary Values
    auto* summary = new QWidget;
    summary->setObjectName(QStringLiteral("tsSummaryValues"));
    auto* summaryLayout = new QVBoxLayout(summary);
    auto* show = new QHBoxLayout;
    show->addWidget(new QLabel(tr("Show:"), summary));
    auto* radio = new QGroupBox(summary);
    radio->setObjectName(QStringLiteral("rgDetailSummary"));
    auto* radioLayout = new QVBoxLayout(radio);
    // Both radio buttons share the group box as parent, which makes them exclusive, so storePage
    // needs to read only one of them.
    m_detailAndSummary = new QRadioButton(tr("Detail and summary"), radio);
    m_summaryOnly = new QRadioButton(tr("Summary only"), radio);
    radioLayout->addWidget(m_detailAndSummary);
    radioLayout->addWidget(m_summaryOnly);
    show->addWidget(radio);
    auto* boxes = new QVBoxLayout;
    m_grand = new QCheckBox(tr("Show grand summary"), summary);
    m_grand->setObjectName(QStringLiteral("chkGrandSummary"));
    m_page = new QCheckBox(tr("Show page summary"), summary);
    m_page->setObjectName(QStringLiteral("chkPageSummary"));
    m_summaryView = new QCheckBox(tr("Show compact summary view"), summary);
    m_summaryView->setObjectName(QStringLiteral("chkSummaryView"));
    boxes->addWidget(m_grand);
    boxes->addWidget(m_page);
    boxes->addWidget(m_summaryView);
    show->addLayout(boxes);
    summaryLayout->addLayout(show);
    // The compact view applies to a summary without detail, so its box follows the "Summary only"
    // button.
    connect(m_summaryOnly, &QRadioButton::toggled, m_summaryView, &QCheckBox::setEnabled);
    m_tlSummary = new QTreeWidget(summary);
    m_tlSummary->setObjectName(QStringLiteral("tlSummary"));
    m_tlSummary->setRootIsDecorated(false);
    m_tlSummary->setHeaderLabels(
        {tr("Field"), tr("Sum"), tr("Avg"), tr("Min"), tr("Max"), tr("Count"), tr("Skip null/0")});
    // The field names take what the summary columns, as wide as their captions, leave.
    m_tlSummary->header()->setStretchLastSection(false);
    m_tlSummary->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_tlSummary->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    connect(m_tlSummary, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int column) {
        tlSummaryCellClick(m_tlSummary->indexOfTopLevelItem(item), column);
    });
    summaryLayout->addWidget(m_tlSummary);
    m_pages->addTab(summary, tr("Summary Values"));

    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    m_help = buttons->button(QDialogButtonBox::Help);
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmRptWiz::accept);
    // Pages already left have stored their choices in the fields by now, and cancelling does not
    // restore them; the dialog's result tells a caller whether to use them.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] {
        if (openHelp)
            openHelp();
    });
    layout->addWidget(buttons);
    // Connected after all tabs are added, since adding the first one already changes the current
    // page. The m_filling test ignores changes the code makes itself, and the m_shownPage test
    // ignores a page that is already up.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) {
        if (!m_filling && page != m_shownPage)
            showPage(Page(page));
    });
}

TfrmRptWiz::Page TfrmRptWiz::activePage() const
{
    return Page(m_pages->currentIndex());
}

// Starts a session from the public fields. With SortOnly or GroupLevelOnly set, a single page is
// shown without a tab bar; SortOnly wins when both are set.
void TfrmRptWiz::prepare()
{
    // closeCheck compares against this name to tell a report keeping its own name from one taking
    // a name in use.
    m_initialName = ReportName;
    // No page counts as shown yet, so the first showPage stores nothing; otherwise widgets that
    // were never filled, or hold an earlier session's values, would overwrite the fields just set.
    m_shownPage = -1;
    if (SortOnly || GroupLevelOnly) {
        const Page only = SortOnly ? SortOrder : GroupingLevels;
        setWindowTitle(SortOnly ? tr("Sort") : tr("Grouping Levels"));
        m_pages->tabBar()->hide();
        // Hiding tabs moves the current page; no page is shown for that.
        m_filling = true;
        for (int page = 0; page < m_pages->count(); ++page)
            m_pages->setTabVisible(page, page == only);
        m_filling = false;
        m_help->setVisible(!SortOnly);
        showPage(only);
        return;
    }
    updateCaption();
    showPage(General);
    // A definition without a table gets its suggested name selected, so typing replaces it at
    // once.
    if (TableName.isEmpty()) {
        m_edReportName->selectAll();
        m_edReportName->setFocus();
    }
}

// In the single-page modes the title set by prepare is left alone.
void TfrmRptWiz::updateCaption()
{
    if (!SortOnly && !GroupLevelOnly)
        setWindowTitle(tr("Report - ") + ReportName);
}

// Every page change passes through here, from a tab click as well as from code. The fields are the
// only link between pages, so the order is fixed: store the old page, switch, record the new page,
// fill it.
void TfrmRptWiz::showPage(Page page)
{
    // After a tab click the tab widget has already moved on, so the page to store is taken from
    // m_shownPage and not from the current index.
    if (m_shownPage >= 0)
        storePage(m_shownPage);
    // Keeps the currentChanged handler from calling showPage again from within this call.
    m_filling = true;
    m_pages->setCurrentIndex(page);
    m_filling = false;
    m_shownPage = page;
    switch (page) {
    case General:
        showGeneral();
        break;
    case GroupingLevels:
        showGrouping();
        break;
    case SortOrder:
        showSort();
        break;
    case SummaryValues:
        showSummary();
        break;
    }
}

// Grouped fields are left out of the sort candidates and the summary rows; both pages ask here for
// the names.
QStringList TfrmRptWiz::groupFieldNames() const
{
    QStringList names;
    for (const WizardEntry& entry : wizardEntries(GroupFields))
        names.append(entry.field);
    return names;
}

// Each item carries its field type in UserRole, so name and type stay together when an item is
// moved or reordered. A types list shorter than the names gives 0 for the rest.
void TfrmRptWiz::fillList(QListWidget* list, const QStringList& names, const QList<int>& types)
{
    list->clear();
    for (int index = 0; index < names.size(); ++index) {
        auto* item = new QListWidgetItem(names.at(index), list);
        item->setData(Qt::UserRole, types.value(index));
    }
}

void TfrmRptWiz::showGeneral()
{
    m_filling = true;
    m_edReportName->setText(ReportName);
    m_edTableName->clear();
    m_edTableName->addItem(QString());
    for (const Source& source : std::as_const(Sources))
        m_edTableName->addItem(source.name + QStringLiteral(" (") + source.kindName + QLatin1Char(')'),
                               source.kindCode);
    // Stays at no selection if TableName matches no source. The match ignores case and skips item
    // 0, the blank one, which is why item 1 belongs to Sources entry 0.
    m_edTableName->setCurrentIndex(-1);
    for (int index = 1; index < m_edTableName->count(); ++index)
        if (Sources.at(index - 1).name.compare(TableName, Qt::CaseInsensitive) == 0)
            m_edTableName->setCurrentIndex(index);
    fillList(m_srcList, AvailableFields, AvailableFieldTypes);
    fillList(m_dstList, SelectedFields, SelectedFieldTypes);
    m_filling = false;
    updateButtons();
}

// Takes the text of a table item, such as "Orders (Table)", and starts the definition afresh for
// that table: field lists, groups, sorting and summaries are emptied and the summary switches
// return to their defaults. ReportName is kept.
void TfrmRptWiz::chooseTable(const QString& itemText)
{
    // Cutting at the last " (" removes just the kind added by showGeneral, so "Sales (old) (View)"
    // still gives "Sales (old)".
    const qsizetype suffix = itemText.lastIndexOf(QStringLiteral(" ("));
    const QString name = suffix < 0 ? itemText : itemText.left(suffix);
    // Choosing the current table again must not throw away the fields and settings already picked.
    if (name == TableName)
        return;
    TableName = name;
    AvailableFields.clear();
    AvailableFieldTypes.clear();
    SelectedFields.clear();
    SelectedFieldTypes.clear();
    GroupFields.clear();
    SortFields.clear();
    SummaryFields.clear();
    ShowDetailSummary = true;
    ShowGrandSummary = true;
    ShowPageSummary = false;
    ShowSummaryView = false;
    // Fields are read only for a name found in TableList, and TableName takes the spelling used
    // there. With the blank item, or without a readFields callback, the available list stays
    // empty.
    for (const QString& object : std::as_const(TableList)) {
        if (object.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        TableName = object;
        if (readFields)
            for (const auto& [field, type] : readFields(object)) {
                AvailableFields.append(field);
                AvailableFieldTypes.append(type);
            }
        break;
    }
    fillList(m_srcList, AvailableFields, AvailableFieldTypes);
    m_dstList->clear();
    // Making the first row current also selects it, so the ">" button is usable straight away.
    if (m_srcList->count() > 0)
        m_srcList->setCurrentRow(0);
    updateButtons();
}

// Moves items to the end of the other list in their present order. Only the widgets change; the
// field lists follow when storePage reads the General page.
void TfrmRptWiz::moveEntries(bool toSelected, bool all)
{
    QListWidget* from = toSelected ? m_srcList : m_dstList;
    QListWidget* to = toSelected ? m_dstList : m_srcList;
    // The index advances only past an item that stays, since taking one out shifts the next into
    // its place. With rows A, B, C and A and B selected, index 0 is used for A, then B, then C,
    // where it moves on.
    for (int index = 0; index < from->count();) {
        QListWidgetItem* item = from->item(index);
        if (all || item->isSelected()) {
            // takeItem gives up ownership and addItem hands it to the other list, so the same
            // item, with its type, lives on.
            to->addItem(from->takeItem(index));
            item->setSelected(false);
        } else {
            ++index;
        }
    }
    updateButtons();
}

void TfrmRptWiz::IncBtnClick()
{
    moveEntries(true, false);
}

void TfrmRptWiz::IncAllBtnClick()
{
    moveEntries(true, true);
}

void TfrmRptWiz::ExclBtnClick()
{
    moveEntries(false, false);
}

void TfrmRptWiz::ExclAllBtnClick()
{
    moveEntries(false, true);
}

// Has to be called after each change of list contents, because the ">>" and "<<" buttons depend on
// the counts, for which no signal is connected; the selection signals cover only selections.
void TfrmRptWiz::updateButtons()
{
    m_inc->setEnabled(m_srcList->count() > 0 && !m_srcList->selectedItems().isEmpty());
    m_incAll->setEnabled(m_srcList->count() > 0);
    m_excl->setEnabled(m_dstList->count() > 0 && !m_dstList->selectedItems().isEmpty());
    m_exclAll->setEnabled(m_dstList->count() > 0);
}

// Clears every level first, then fills them from GroupFields in order. Entries for fields that are
// no longer selected are passed over without using up a level, and entries beyond the last level
// are not shown.
void TfrmRptWiz::showGrouping()
{
    for (int level = 0; level < Levels; ++level) {
        QComboBox* box = m_groupFields.at(level);
        box->clear();
        box->addItem(QString());
        box->addItems(SelectedFields);
        setOrder(m_groupOrders.at(level), 1);
        m_groupSummaries.at(level)->setChecked(false);
    }
    int level = 0;
    for (const WizardEntry& entry : wizardEntries(GroupFields)) {
        if (level >= Levels)
            break;
        if (!SelectedFields.contains(entry.field))
            continue;
        selectText(m_groupFields.at(level), entry.field);
        // A group value is the order times 256 plus 1 for a summary: 513 is 2 * 256 + 1,
        // descending with summary, while 256 is ascending without one. A quotient other than 2
        // counts as ascending.
        setOrder(m_groupOrders.at(level), entry.value / 256 == 2 ? 2 : 1);
        m_groupSummaries.at(level)->setChecked(entry.value % 256 != 0);
        ++level;
    }
}

// Offers the selected fields that are not grouped. A sort entry for a field that has since been
// grouped is not shown, and so drops out of SortFields when this page is stored.
void TfrmRptWiz::showSort()
{
    const QStringList grouped = groupFieldNames();
    QStringList candidates;
    for (const QString& field : std::as_const(SelectedFields))
        if (!grouped.contains(field))
            candidates.append(field);
    for (int row = 0; row < SortRows; ++row) {
        QComboBox* box = m_sortFields.at(row);
        box->clear();
        box->addItem(QString());
        box->addItems(candidates);
        setOrder(m_sortOrders.at(row), 1);
    }
    int row = 0;
    for (const WizardEntry& entry : wizardEntries(SortFields)) {
        if (row >= SortRows)
            break;
        if (!candidates.contains(entry.field))
            continue;
        selectText(m_sortFields.at(row), entry.field);
        // Here 1 alone means ascending and any other value descending.
        setOrder(m_sortOrders.at(row), entry.value == 1 ? 1 : 2);
        ++row;
    }
}

// Rebuilds a box's items just before it opens, so that a field shown in any grouping or sort box
// is not offered a second time. With A, B and C selected, A in this box and B in another, the list
// becomes blank, C, A, with A still chosen.
void TfrmRptWiz::dropDownOpened(QComboBox* box)
{
    QStringList shown;
    for (const QList<QComboBox*>* boxes : {&m_groupFields, &m_sortFields})
        for (const QComboBox* other : *boxes)
            if (!other->currentText().isEmpty())
                shown.append(other->currentText());
    const QString current = box->currentText();
    // Clearing and refilling moves the current index several times; blocked signals keep that from
    // looking like a choice.
    const QSignalBlocker blocker(box);
    box->clear();
    box->addItem(QString());
    for (const QString& field : std::as_const(SelectedFields))
        if (!shown.contains(field))
            box->addItem(field);
    // The opened drop-down's own choice is one of the shown texts; it stays chosen.
    if (!current.isEmpty())
        box->addItem(current);
    // The own choice was added last, so it sits at count - 1; without one the blank item is
    // current.
    box->setCurrentIndex(current.isEmpty() ? 0 : box->count() - 1);
}

// Builds one row per selected, ungrouped field. The cell text is the state: empty means the column
// does not apply, "0" is unticked, and the column's bit as a number is ticked. The first four
// columns apply only to numeric fields.
void TfrmRptWiz::showSummary()
{
    m_filling = true;
    const QStringList grouped = groupFieldNames();
    m_tlSummary->clear();
    m_summaryTypes.clear();
    for (int index = 0; index < SelectedFields.size(); ++index) {
        const QString& field = SelectedFields.at(index);
        if (grouped.contains(field))
            continue;
        const int type = SelectedFieldTypes.value(index);
        auto* row = new QTreeWidgetItem(m_tlSummary, {field});
        for (int column = 1; column <= 6; ++column)
            row->setText(column, column < firstCommonColumn && !fieldclass::isNumeric(type)
                                     ? QString()
                                     : QStringLiteral("0"));
        // Appended once per row, so the index of a type here equals the index of its row; fields
        // skipped as grouped take no place in either.
        m_summaryTypes.append(type);
    }
    for (const WizardEntry& entry : wizardEntries(SummaryFields)) {
        const QList<QTreeWidgetItem*> rows = m_tlSummary->findItems(entry.field, Qt::MatchExactly, 0);
        if (rows.isEmpty())
            continue;
        QTreeWidgetItem* row = rows.first();
        for (int column = 1; column <= 6; ++column) {
            // Bits for columns that do not apply are ignored: 17 on a non-numeric field shows
            // Count (16) but not Sum (1), whereas 5 on a numeric field shows Sum (1) and Min (4).
            if (row->text(column).isEmpty())
                continue;
            const int bit = summaryBits[column - 1];
            row->setText(column, (entry.value & bit) ? QString::number(bit) : QStringLiteral("0"));
        }
    }
    m_detailAndSummary->setChecked(ShowDetailSummary);
    m_summaryOnly->setChecked(!ShowDetailSummary);
    m_grand->setChecked(ShowGrandSummary);
    m_page->setChecked(ShowPageSummary);
    m_summaryView->setChecked(ShowSummaryView);
    // Set directly as well, because the toggled signal arrives only when the radio button really
    // changes.
    m_summaryView->setEnabled(!ShowDetailSummary);
    m_filling = false;
}

// Flips a cell between "0" and its bit and updates SummaryFields immediately, which is why
// storePage does not collect the cells. A click on the field name, on an empty cell or outside the
// rows changes nothing.
void TfrmRptWiz::tlSummaryCellClick(int row, int column)
{
    QTreeWidgetItem* item = m_tlSummary->topLevelItem(row);
    if (!item || column < 1 || column > 6 || item->text(column).isEmpty())
        return;
    const int bit = summaryBits[column - 1];
    item->setText(column,
                  item->text(column) == QLatin1String("0") ? QString::number(bit) : QStringLiteral("0"));
    rebuildSummaryFields();
}

// Writes SummaryFields anew from the rows, so entries for fields without a row, such as grouped
// ones, disappear. Each bit occurs in one column, so adding the cells equals combining the bits:
// Sum, Max and Count give 1 + 8 + 16 = 25. Rows with nothing ticked are left out.
void TfrmRptWiz::rebuildSummaryFields()
{
    QList<WizardEntry> entries;
    for (int index = 0; index < m_tlSummary->topLevelItemCount(); ++index) {
        const QTreeWidgetItem* row = m_tlSummary->topLevelItem(index);
        const bool numeric = fieldclass::isNumeric(m_summaryTypes.value(index));
        int flags = 0;
        for (int column = numeric ? 1 : firstCommonColumn; column <= 6; ++column)
            flags += row->text(column).toInt();
        if (flags > 0)
            entries.append({row->text(0), flags});
    }
    SummaryFields = wizardEntryText(entries);
}

// Copies a page's widgets into the public fields. It must be given only a page that showPage has
// filled, since it replaces the fields with whatever the widgets hold.
void TfrmRptWiz::storePage(int page)
{
    switch (page) {
    case General: {
        const auto read = [](const QListWidget* list, QStringList& names, QList<int>& types) {
            names.clear();
            types.clear();
            for (int index = 0; index < list->count(); ++index) {
                names.append(list->item(index)->text());
                types.append(list->item(index)->data(Qt::UserRole).toInt());
            }
        };
        read(m_srcList, AvailableFields, AvailableFieldTypes);
        read(m_dstList, SelectedFields, SelectedFieldTypes);
        // Removes group, sort and summary entries whose field was moved out of the selection, even
        // when their own pages are never opened again.
        const auto keepSelected = [this](const QString& text) {
            QList<WizardEntry> kept;
            for (const WizardEntry& entry : wizardEntries(text))
                if (SelectedFields.contains(entry.field))
                    kept.append(entry);
            return wizardEntryText(kept);
        };
        GroupFields = keepSelected(GroupFields);
        SortFields = keepSelected(SortFields);
        SummaryFields = keepSelected(SummaryFields);
        break;
    }
    // Blank levels are skipped, so the rest close up: fields in levels 1 and 3 come back in levels
    // 1 and 2. Descending with summary is written as 2 * 256 + 1 = 513, the form showGrouping
    // takes apart.
    case GroupingLevels: {
        QList<WizardEntry> entries;
        for (int level = 0; level < Levels; ++level) {
            const QString field = m_groupFields.at(level)->currentText();
            if (!field.isEmpty())
                entries.append({field, orderOf(m_groupOrders.at(level)) * 256 +
                                           (m_groupSummaries.at(level)->isChecked() ? 1 : 0)});
        }
        GroupFields = wizardEntryText(entries);
        break;
    }
    // Rows close up in the same way, and the order of the entries is the sort priority the rows
    // showed.
    case SortOrder: {
        QList<WizardEntry> entries;
        for (int row = 0; row < SortRows; ++row) {
            const QString field = m_sortFields.at(row)->currentText();
            if (!field.isEmpty())
                entries.append({field, orderOf(m_sortOrders.at(row))});
        }
        SortFields = wizardEntryText(entries);
        break;
    }
    case SummaryValues:
        ShowDetailSummary = m_detailAndSummary->isChecked();
        ShowGrandSummary = m_grand->isChecked();
        ShowPageSummary = m_page->isChecked();
        ShowSummaryView = m_summaryView->isChecked();
        break;
    }
}

// Reports a failed check. The General page is brought up first because a widget on a hidden page
// cannot take the focus, and the focus is set last, after the message. Without a prompter the
// message is skipped but the page still changes.
void TfrmRptWiz::fail(const QString& text, bool error, QWidget* focus)
{
    showPage(General);
    if (m_prompter)
        showMessage(*m_prompter, error ? MsgKind::Error : MsgKind::Warning, text);
    if (focus)
        focus->setFocus();
}

// Checks the fields, not the widgets, so the shown page has to be stored beforehand. The first
// failure ends the check, which means one message at a time. The single-page modes skip it, as
// they offer no way to correct a name, table or field choice.
bool TfrmRptWiz::closeCheck()
{
    if (SortOnly || GroupLevelOnly)
        return true;
    if (ReportName.isEmpty()) {
        fail(tr("Please enter report name."), false, m_edReportName);
        return false;
    }
    // Compared with the initial name without regard to case, so the report's own entry is skipped
    // and changing only the letter case of its name is a rename rather than a clash.
    if (ReportName.compare(m_initialName, Qt::CaseInsensitive) != 0 &&
        TableList.contains(ReportName, Qt::CaseInsensitive)) {
        fail(QLatin1Char('"') + ReportName + tr("\" already exists."), true, m_edReportName);
        return false;
    }
    if (TableName.isEmpty()) {
        // A disabled table box cannot take the focus, so none is requested then.
        fail(tr("Please select table or view."), false, m_edTableName->isEnabled() ? m_edTableName : nullptr);
        return false;
    }
    if (SelectedFields.isEmpty()) {
        fail(tr("Please select fields."), false, m_srcList);
        return false;
    }
    return true;
}

// The last page is never left through showPage, so it is stored here. A failed check returns
// without closing, leaving the dialog on the General page.
void TfrmRptWiz::accept()
{
    if (m_shownPage >= 0)
        storePage(m_shownPage);
    if (!closeCheck())
        return;
    QDialog::accept();
}

// Ctrl+Up and Ctrl+Down move the current available field by one row. The new order reaches
// AvailableFields when the General page is stored.
bool TfrmRptWiz::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_srcList && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int step = key->key() == Qt::Key_Down ? 1 : key->key() == Qt::Key_Up ? -1 : 0;
        if (step != 0 && (key->modifiers() & Qt::ControlModifier)) {
            const int from = m_srcList->currentRow();
            const int to = from + step;
            if (from >= 0 && to >= 0 && to < m_srcList->count()) {
                // The item is taken out before the insertion happens, so the target row counts in
                // the shortened list and works in both directions: in A, B, C, moving A from 0 to
                // 1 leaves B, C and then gives B, A, C.
                m_srcList->insertItem(to, m_srcList->takeItem(from));
                m_srcList->setCurrentRow(to);
            }
            // The key is consumed even at the ends of the list or without a current row, so the
            // list's own Ctrl+arrow handling never runs.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace tavrin
