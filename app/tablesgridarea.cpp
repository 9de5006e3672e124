#include "tablesgridarea.h"

#include "codetabarea.h"
#include "fieldinspectors.h"
#include "fieldsgridarea.h"
#include "reportsarea.h"

#include "inspectorsarea.h"
#include "mainform.h"
#include "utilities.h"

#include "database/pane/databasepane.h"
#include "database/pane/objectkinds.h"
#include "database/pane/objecttreeengine.h"
#include "database/pane/objecttreeimages.h"
#include "database/pane/sqlbuilderform.h"
#include "database/pane/treefinders.h"
#include "guards.h"
#include "inspectorsarea.h"
#include "prompter.h"
#include "reports/frmrptwiz.h"
#include "relationshipdiagram.h"
#include "tablesettings/clickrules.h"
#include "tablesettings/fieldinspectorrules.h"
#include "tablesettings/fieldtypes.h"
#include "widgets/bandedtreegrid.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QHash>
#include <QHeaderView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>

namespace tavrin {

namespace {

const QString falseText = QStringLiteral("False");
const QString trueText = QStringLiteral("True");

QString boolText(const QVariant& value)
{
    return boolCellText(value);
}

// Where the column's cell of an object row comes from and what a report shows there.
TableColumnInfo info(TableColumn id, const char* name, const char* caption, const char* band, ColumnKind kind,
                     const char* property, RowValueRule rule, bool hidden = false)
{
    return {id,
            QString::fromLatin1(name),
            QString::fromLatin1(caption),
            QString::fromLatin1(band),
            kind,
            QString::fromLatin1(property),
            rule,
            hidden};
}

} // namespace

const QList<TableColumnInfo>& TablesGridArea::columns()
{
    using C = TableColumn;
    using K = ColumnKind;
    using R = RowValueRule;
    static const QList<TableColumnInfo> list{
        info(C::colTableName, "colTableName", "Table Name", "Table", K::Text, "TblName", R::Plain),
        info(C::colGenerate, "colGenerate", "Generate", "General", K::Check, "TblGen", R::Plain),
        info(C::colTableCaption, "colTableCaption", "Caption", "General", K::Text, "TblCaption", R::Plain),
        info(C::colFilter, "colFilter", "Filter", "General", K::Text, "TblFilter", R::Plain),
        info(C::colTableSort, "colTableSort", "Sort", "General", K::Text, "", R::SortText),
        info(C::colDefault, "colDefault", "Default", "General", K::Check, "TblDefault", R::Plain),
        info(C::colSequenceNo, "colSequenceNo", "Sequence No.", "General", K::Check, "TblDisplayRowCount",
             R::Plain),
        info(C::colInlineAdd, "colInlineAdd", "Inline Add", "List", K::Check, "TblInlineAdd", R::Editable),
        info(C::colInlineCopy, "colInlineCopy", "Inline Copy", "List", K::Check, "TblInlineCopy",
             R::Editable),
        info(C::colInlineEdit, "colInlineEdit", "Inline Edit", "List", K::Check, "TblInlineEdit",
             R::Editable),
        info(C::colGridAdd, "colGridAdd", "Grid Add", "List", K::Check, "TblGridAdd", R::Editable),
        info(C::colGridEdit, "colGridEdit", "Grid Edit", "List", K::Check, "TblGridEdit", R::Editable),
        info(C::colDetailAdd, "colDetailAdd", "Detail Add", "List", K::Check, "TblDetailAdd", R::Editable),
        info(C::colDetailEdit, "colDetailEdit", "Detail Edit", "List", K::Check, "TblDetailEdit",
             R::Editable),
        info(C::colDetailView, "colDetailView", "Detail View", "List", K::Check, "TblDetailView", R::Plain),
        info(C::colMultipleDetailTables, "colMultipleDetailTables", "Multiple Detail Tables", "List",
             K::Check, "TblShowMultipleDetails", R::Plain),
        info(C::colDetailRecordCount, "colDetailRecordCount", "Detail Record Count", "List", K::Check,
             "TblDetailShowCount", R::NotWritten),
        info(C::colSearchCriteria, "colSearchCriteria", "Requires Search", "List", K::Check,
             "TblShowBlankListPage", R::Search),
        info(C::colColumnVisibility, "colColumnVisibility", "Column Visibility", "List", K::Check,
             "UseColumnVisibility", R::Search),
        // A report's View cell shows "False" whatever the report holds, like its search cells.
        info(C::colTableView, "colTableView", "View", "View", K::Check, "TblView", R::Search),
        info(C::colTableViewModal, "colTableViewModal", "Modal", "View", K::Check, "TblModalView", R::Search),
        info(C::colTableAdd, "colTableAdd", "Add", "Add", K::Check, "TblAdd", R::Editable),
        info(C::colTableCopy, "colTableCopy", "Copy", "Add", K::Check, "TblCopy", R::Editable),
        info(C::colTableAddCaptcha, "colTableAddCaptcha", "CAPTCHA", "Add", K::Check, "TblAddCaptcha",
             R::Editable),
        info(C::colTableAddConfirm, "colTableAddConfirm", "Confirm", "Add", K::Check, "TblAddConfirm",
             R::Editable),
        info(C::colTableAddModal, "colTableAddModal", "Modal", "Add", K::Check, "TblModalAdd", R::Search),
        info(C::colTableDelete, "colTableDelete", "Delete", "Delete", K::Check, "TblDelete", R::Editable),
        info(C::colTableDeleteModal, "colTableDeleteModal", "Inline (Modal)", "Delete", K::Check,
             "TblInlineDelete", R::Search),
        info(C::colTableEdit, "colTableEdit", "Edit", "Edit", K::Check, "TblEdit", R::Editable),
        info(C::colTableEditCaptcha, "colTableEditCaptcha", "CAPTCHA", "Edit", K::Check, "TblEditCaptcha",
             R::Editable),
        info(C::colTableEditConfirm, "colTableEditConfirm", "Confirm", "Edit", K::Check, "TblEditConfirm",
             R::Editable),
        info(C::colCheckConflicts, "colCheckConflicts", "Check Conflicts", "Edit", K::Check,
             "TblCheckConcurrentUpdate", R::Editable),
        info(C::colTableEditModal, "colTableEditModal", "Modal", "Edit", K::Check, "TblModalEdit", R::Search),
        info(C::colTableMultiUpdate, "colTableMultiUpdate", "Multi-Update", "Multi-Update", K::Check,
             "TblMultiUpdate", R::Editable),
        info(C::colMultiUpdateConfirm, "colMultiUpdateConfirm", "Confirm", "Multi-Update", K::Check,
             "TblMultiUpdateConfirm", R::Editable),
        info(C::colTableMultiUpdateModal, "colTableMultiUpdateModal", "Modal", "Multi-Update", K::Check,
             "TblModalUpdate", R::Search),
        info(C::colTableQuickSearch, "colTableQuickSearch", "Quick", "Search", K::Check, "TblBasicSearch",
             R::Search),
        info(C::colTableExtendedSearch, "colTableExtendedSearch", "Extended", "Search", K::Check,
             "TblExtendedBasicSearch", R::Search),
        info(C::colTableAdvancedSearch, "colTableAdvancedSearch", "Advanced", "Search", K::Check, "TblSearch",
             R::Search),
        info(C::colTableSearchModal, "colTableSearchModal", "Modal", "Search", K::Check, "TblModalSearch",
             R::Search),
        info(C::colTableSearchDefault, "colTableSearchDefault", "Default Value", "Search", K::Text,
             "TblBasicSearchDefault", R::SearchText),
        info(C::colTableSearchFieldsPerRow, "colTableSearchFieldsPerRow", "Fields Per Row", "Search",
             K::Number, "TblExtSearchFldPerRow", R::SearchNumber),
        info(C::colTableSearchHighlight, "colTableSearchHighlight", "Highlight", "Search", K::Check,
             "TblSearchHighlight", R::Search),
        info(C::colTableQuery, "colTableQuery", "Query builder", "Search", K::Check, "TblQuery", R::Search),
        info(C::colAuditTrail, "colAuditTrail", "Audit Trail", "Audit Trail", K::Check, "TblAuditTrail",
             R::Editable),
        info(C::colEmailOnAdd, "colEmailOnAdd", "On Add", "Email Notification", K::Check, "TblSendMailOnAdd",
             R::Editable),
        info(C::colEmailOnDelete, "colEmailOnDelete", "On Delete", "Email Notification", K::Check,
             "TblSendMailOnDelete", R::Editable),
        info(C::colEmailOnEdit, "colEmailOnEdit", "On Edit", "Email Notification", K::Check,
             "TblSendMailOnEdit", R::Editable),
        info(C::colTableSearch, "colTableSearch", "Search", "Search", K::Check, "", R::NotWritten, true),
        info(C::colTableSearchType, "colTableSearchType", "Search type", "Search", K::Text,
             "TblBasicSearchTypeDefault", R::SearchText, true),
    };
    return list;
}

const TableColumnInfo& TablesGridArea::columnInfo(TableColumn column)
{
    return columns().at(int(column));
}

bool TablesGridArea::isGroupToggleColumn(TableColumn column)
{
    return column != TableColumn::Count && columnInfo(column).kind == ColumnKind::Check &&
           column != TableColumn::colDefault && column != TableColumn::colTableSearch;
}

bool TablesGridArea::isReportSetColumn(TableColumn column)
{
    switch (column) {
    case TableColumn::colTableName:
    case TableColumn::colGenerate:
    case TableColumn::colTableCaption:
    case TableColumn::colDefault:
    case TableColumn::colFilter:
    case TableColumn::colTableSort:
        return true;
    default:
        return false;
    }
}

bool TablesGridArea::isCalendarSetColumn(TableColumn column)
{
    switch (column) {
    case TableColumn::colTableName:
    case TableColumn::colGenerate:
    case TableColumn::colTableCaption:
    case TableColumn::colDefault:
    case TableColumn::colFilter:
    case TableColumn::colTableAdd:
    case TableColumn::colTableDelete:
    case TableColumn::colTableCopy:
    case TableColumn::colTableEdit:
    case TableColumn::colTableView:
        return true;
    default:
        return false;
    }
}

TableColumn TablesGridArea::columnAt(int position) const
{
    for (std::size_t index = 0; index < m_index.size(); ++index)
        if (m_index[index] == position && position >= 0)
            return TableColumn(index);
    return TableColumn::Count;
}

bool TablesGridArea::isGroupRow(const QTreeWidgetItem* row)
{
    return row && !row->parent();
}

QString TablesGridArea::groupCaptionOf(const QTreeWidgetItem* row) const
{
    if (!row)
        return {};
    const QTreeWidgetItem* group = row->parent() ? row->parent() : row;
    return group->text(column(TableColumn::colTableName));
}

bool TablesGridArea::isCalendarRow(const QTreeWidgetItem* row)
{
    return row && row->parent() && nodeImage(row) == image::CalendarReport;
}

bool TablesGridArea::isDashboardRow(const QTreeWidgetItem* row)
{
    return row && row->parent() && nodeImage(row) == image::DashboardReport;
}

QString TablesGridArea::rowName(const QTreeWidgetItem* row) const
{
    return row ? row->text(column(TableColumn::colTableName)) : QString();
}

ObjectTreeEngine* TablesGridArea::engine() const
{
    return DatabasePane::of(form()).engine();
}

TablesGridArea::TablesGridArea(TMainForm& form) : MainFormArea(form)
{
    m_expressionShowAgain.fill(true);
    m_tab = new QWidget;
    m_tab->setObjectName(QStringLiteral("TabTables"));
    m_grid = new BandedTreeGrid(m_tab);
    m_grid->setObjectName(QStringLiteral("tlTables"));
    QList<BandedTreeGrid::Band> bands;
    QStringList bandNames;
    for (const TableColumnInfo& column : columns()) {
        if (!bandNames.contains(column.band)) {
            bandNames.append(column.band);
            bands.append({column.band, bands.isEmpty()});
        }
    }
    m_grid->setBands(bands);
    for (const TableColumnInfo& column : columns()) {
        BandedTreeGrid::Column definition;
        definition.name = column.name;
        definition.caption = column.caption;
        definition.band = int(bandNames.indexOf(column.band));
        using E = BandedTreeGrid::Editor;
        switch (column.id) {
        case TableColumn::colTableName:
            definition.editor = E::ReadOnly;
            break;
        case TableColumn::colTableCaption:
        case TableColumn::colFilter:
        case TableColumn::colTableSort:
            definition.editor = E::ButtonText;
            break;
        case TableColumn::colTableSearchFieldsPerRow:
            definition.editor = E::Spin;
            definition.spinMinimum = 1;
            definition.spinMaximum = 100;
            break;
        case TableColumn::colTableSearchType:
            definition.editor = E::FixedList;
            definition.items = {QStringLiteral("NONE"), QStringLiteral("BASIC"), QStringLiteral("ADVANCED"),
                                QStringLiteral("BOTH")};
            break;
        default:
            definition.editor = column.kind == ColumnKind::Check ? E::Check : E::Text;
        }
        definition.allowGrayed = column.id == TableColumn::colGenerate;
        const int index = m_grid->addColumn(definition);
        m_grid->headerItem()->setToolTip(index, column.band + QStringLiteral(": ") + column.caption);
        m_grid->setColumnShown(index, !column.hidden);
    }
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* layout = new QVBoxLayout(m_tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
    UpdateTableGridIndexes();

    m_grid->setCellEditable(
        [this](QTreeWidgetItem* row, int index) { return tlTablesChangeCell(row, index); });
    m_grid->setDragStart(
        [this](QTreeWidgetItem* row, int index) { return tlTablesBeginDragNode(row, index); });
    m_grid->setDropAccept([this](QTreeWidgetItem* target, bool) { return tlTablesDragOver(target); });
    m_grid->setDropHandler([this](QTreeWidgetItem* target) {
        this->form().guarded([this, target] { tlTablesDragDrop(target); });
    });
    m_grid->setDragEnd([this] { this->form().guarded([this] { tlTablesEndDrag(); }); });
    connect(m_grid, &BandedTreeGrid::cellMouseUp, this,
            [this](QTreeWidgetItem* row, int index, Qt::MouseButton button) {
                if (button == Qt::LeftButton)
                    this->form().guarded([this, row, index] { tlTablesMouseUp(row, index); });
            });
    connect(m_grid, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* row) {
        this->form().guarded([this, row] { tlTablesFocusedNodeChanged(row); });
    });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentColumnChanged, this,
            [this] { tlTablesFocusedColumnChanged(); });
    connect(m_grid, &BandedTreeGrid::editValueChanged, this,
            [this](QTreeWidgetItem* row, int index, const QString& value) {
                this->form().guarded(
                    [this, row, index, value] { tlTablesEditValueChanged(row, index, value); });
            });
    connect(m_grid, &BandedTreeGrid::edited, this, [this](QTreeWidgetItem* row, int index) {
        this->form().guarded([this, row, index] { tlTablesEdited(row, index); });
    });
    connect(m_grid, &BandedTreeGrid::buttonClicked, this, [this](QTreeWidgetItem*, int index) {
        if (columnAt(index) == TableColumn::colTableCaption)
            this->form().guarded([this] { colTableCaptionPropertiesButtonClick(); });
        else if (columnAt(index) == TableColumn::colFilter)
            this->form().guarded([this] { colFilterPropertiesButtonClick(); });
        else if (columnAt(index) == TableColumn::colTableSort)
            this->form().guarded([this] { colTableSortPropertiesButtonClick(); });
    });
    connect(m_grid, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* row, int index) {
        this->form().guarded([this, row, index] { tlTablesDblClick(row, index); });
    });

    m_headerMenu = new QMenu(m_grid);
    m_headerMenu->setObjectName(QStringLiteral("TableGridPopupMenu"));
    const auto addItem = [this](const char* name, const QString& caption, const std::function<void()>& run) {
        QAction* item = m_headerMenu->addAction(caption);
        item->setObjectName(QString::fromLatin1(name));
        connect(item, &QAction::triggered, this, [this, run] { this->form().guarded(run); });
    };
    addItem("Bestfit1", tr("Best fit column"), [this] {
        if (m_grid->currentColumn() >= 0)
            m_grid->resizeColumnToContents(m_grid->currentColumn());
    });
    addItem("Bestfit2", tr("Best fit all columns"), [this] { m_grid->bestFitAll(); });
    addItem("dxBarBtnAutoWidth", tr("Auto width"), [this] { m_grid->autoWidth(); });
    connect(m_grid, &BandedTreeGrid::headerMenuRequested, this, [this](int hit, const QPoint& where) {
        TableGridPopupMenuPopup(hit);
        m_headerMenu->popup(where);
    });

    // The pane fills this grid's rows and moves in step with it, so it comes up with the grid.
    DatabasePane::of(form);
}

void TablesGridArea::TableGridPopupMenuPopup(int position)
{
    if (position >= 0 && m_grid->currentItem())
        m_grid->setCurrentItem(m_grid->currentItem(), position);
    for (QAction* item : m_headerMenu->actions())
        if (item->objectName() == QLatin1String("Bestfit1"))
            item->setEnabled(position >= 0);
}

QTreeWidget* TablesGridArea::tlTables() const
{
    return m_grid;
}

void TablesGridArea::installOnForm()
{
    if (m_tableOptions)
        return;
    m_tableOptions = new QDockWidget(tr("Table-specific Options"), &form());
    m_tableOptions->setObjectName(QStringLiteral("dpTableOptions"));
    m_tableOptions->setWidget(form().inspectors().vgTableOptions());
    form().addDockWidget(Qt::RightDockWidgetArea, m_tableOptions);
    m_tableOptions->hide();
    form().setCommandHandler(QStringLiteral("dxBarBtnTables"), [this] { dxBarBtnTablesClick(); });
    if (QAction* button = form().command(QStringLiteral("dxBarBtnTableOptions"))) {
        button->setCheckable(true);
        connect(button, &QAction::toggled, this, [this](bool down) { dxBarBtnTableOptionsClick(down); });
        form().setCommandHandler(QStringLiteral("dxBarBtnTableOptions"),
                                 [this, button] { dxBarBtnTableOptionsClick(button->isChecked()); });
        // Closing the panel raises the button.
        connect(m_tableOptions, &QDockWidget::visibilityChanged, this,
                [this, button = QPointer<QAction>(button)](bool visible) {
                    if (!visible && button && !m_tableOptions->isVisible() && button->isChecked()) {
                        const QSignalBlocker blocker(button.data());
                        button->setChecked(false);
                    }
                });
    }
}

void TablesGridArea::dxBarBtnTableOptionsClick(bool down)
{
    if (m_tableOptions)
        m_tableOptions->setVisible(down);
}

void TablesGridArea::UpdateTableGridIndexes()
{
    const QTreeWidgetItem* header = m_grid->headerItem();
    for (const TableColumnInfo& column : columns()) {
        int index = -1;
        for (int position = 0; position < m_grid->columnCount(); ++position) {
            if (header->data(position, Qt::UserRole).toString() == column.name) {
                index = position;
                break;
            }
        }
        m_index[std::size_t(column.id)] = index;
    }
}

void TablesGridArea::UpdateTableGroupCheck(int column)
{
    for (int group = 0; group < m_grid->topLevelItemCount(); ++group) {
        QTreeWidgetItem* row = m_grid->topLevelItem(group);
        QStringList cells;
        for (int child = 0; child < row->childCount(); ++child)
            cells.append(row->child(child)->text(column));
        row->setText(column, groupCellText(cells));
    }
}

void TablesGridArea::UpdateTableGridChecks()
{
    m_grid->setUpdatesEnabled(false);
    for (const TableColumnInfo& info : columns())
        if ((isGroupToggleColumn(info.id) || info.id == TableColumn::colDefault) && column(info.id) >= 0)
            UpdateTableGroupCheck(column(info.id));
    m_grid->setUpdatesEnabled(true);
}

QTreeWidgetItem* TablesGridArea::addGroupRow(const QString& caption)
{
    auto* row = new QTreeWidgetItem(m_grid);
    for (const TableColumnInfo& info : columns()) {
        const bool stays = info.kind != ColumnKind::Check || info.id == TableColumn::colGenerate ||
                           info.id == TableColumn::colDefault || info.id == TableColumn::colTableSearch;
        if (!stays)
            row->setText(column(info.id), falseText);
    }
    row->setText(column(TableColumn::colTableName), caption);
    BandedTreeGrid::prepareRow(row);
    setNodeImage(row, groupImage(caption));
    return row;
}

QTreeWidgetItem* TablesGridArea::addObjectRow(QTreeWidgetItem* groupRow, const QString& name)
{
    QTreeWidgetItem* row = newObjectRow(name);
    groupRow->addChild(row);
    return row;
}

QTreeWidgetItem* TablesGridArea::newObjectRow(const QString& name) const
{
    auto* row = new QTreeWidgetItem;
    BandedTreeGrid::prepareRow(row);
    row->setText(column(TableColumn::colTableName), name);
    return row;
}

const QStringList& TablesGridArea::rowSettings()
{
    static const QStringList settings = [] {
        // The object's kind facts (objectFacts) come first: every row reads them.
        QStringList list{QStringLiteral("TblType"), QStringLiteral("TblReportType"),
                         QStringLiteral("TblCustomError")};
        for (const TableColumnInfo& info : columns())
            if (!info.property.isEmpty() && info.rule != RowValueRule::NotWritten &&
                info.rule != RowValueRule::SortText && !list.contains(info.property))
                list.append(info.property);
        return list;
    }();
    return settings;
}

const QStringList& TablesGridArea::sortFieldSettings()
{
    static const QStringList settings{QStringLiteral("FldOrderBy"), QStringLiteral("FldOrder")};
    return settings;
}

void TablesGridArea::writeObjectRow(QTreeWidgetItem* row, ObjectTreeEngine& engine, const QString& name,
                                    bool reportEditable)
{
    // A calendar report keeps its own View, Add, Copy, Edit and Delete settings, which its row shows.
    const bool calendar = !reportEditable && IsCalendarReport(objectFacts(engine, name));
    for (const TableColumnInfo& info : columns()) {
        const int index = column(info.id);
        if (index < 0)
            continue;
        const bool editable = reportEditable || (calendar && isCalendarSetColumn(info.id));
        QString text;
        switch (info.rule) {
        case RowValueRule::NotWritten:
            continue;
        case RowValueRule::SortText:
            text = GetTableSortText(engine, name);
            break;
        case RowValueRule::Editable:
        case RowValueRule::Search:
            text =
                editable ? boolText(engine.tableValue(name, info.property).value_or(QVariant())) : falseText;
            break;
        case RowValueRule::SearchText:
            text = editable ? engine.tableText(name, info.property) : QString();
            break;
        case RowValueRule::SearchNumber:
            text = editable ? QString::number(engine.tableValue(name, info.property).value_or(0).toInt())
                            : QStringLiteral("0");
            break;
        case RowValueRule::Plain: {
            const QVariant value = engine.tableValue(name, info.property).value_or(QVariant());
            text = info.kind == ColumnKind::Check ? boolText(value) : value.toString();
            break;
        }
        }
        row->setText(index, text);
    }
}

QString TablesGridArea::GetTableSortText(ObjectTreeEngine& engine, const QString& table) const
{
    if (!engine.tableExists(table))
        return {};
    const QuotePair quotes = identifierQuotes(engine);
    QList<SortField> fields;
    for (const QString& field : engine.fieldNames(table)) {
        const int orderBy = engine.fieldValue(table, field, QStringLiteral("FldOrderBy")).value_or(0).toInt();
        if (orderBy < 1 || orderBy > 6)
            continue;
        fields.append(
            {field, orderBy,
             engine.fieldValue(table, field, QStringLiteral("FldOrder")).value_or(QString()).toString()});
    }
    return sortText(fields, quotes.start, quotes.end);
}

void TablesGridArea::ShowTableGrid()
{
    if (m_grid->topLevelItemCount() == 0)
        return;
    DatabasePane& pane = DatabasePane::of(form());
    ObjectTreeEngine* engine = pane.engine();
    form().pcMain()->setCurrentWidget(form().tsGrids());
    if (engine) {
        const OverrideCursorScope cursor;
        BookmarkScope bookmark(form().state().bookmarks, pane.selection());
        m_grid->setUpdatesEnabled(false);
        for (int group = 0; group < m_grid->topLevelItemCount(); ++group) {
            QTreeWidgetItem* groupRow = m_grid->topLevelItem(group);
            {
                // Each object is read once per group; nothing runs in between that could change it.
                const ReadingScope reading(*engine);
                QStringList names;
                names.reserve(groupRow->childCount());
                for (int child = 0; child < groupRow->childCount(); ++child)
                    if (QString name = groupRow->child(child)->text(column(TableColumn::colTableName));
                        !name.isEmpty())
                        names.append(std::move(name));
                if (!names.isEmpty())
                    engine->readAhead(names, rowSettings(), sortFieldSettings());
                for (int child = 0; child < groupRow->childCount(); ++child) {
                    QTreeWidgetItem* row = groupRow->child(child);
                    const QString name = row->text(column(TableColumn::colTableName));
                    if (engine->tableExists(name))
                        writeObjectRow(row, *engine, name,
                                       objectFacts(*engine, name).type != objectType::Report);
                }
            }
            // The window repaints between groups of a long refresh.
            QCoreApplication::processEvents();
        }
        UpdateTableGridChecks();
        m_grid->setUpdatesEnabled(true);
        m_grid->bestFitAll();
    }
    QTabWidget* pages = form().PageControl1();
    for (QWidget* page :
         {form().fieldsGrid().TabUnsupFields(), form().fieldsGrid().TabFields(),
          form().inspectors().TabTable(), form().reports().TabCharts(), form().codeTab().TabEvents()})
        pages->setTabVisible(pages->indexOf(page), false);
    pages->setTabVisible(pages->indexOf(m_tab), true);
    pages->setCurrentWidget(m_tab);

    const QString current = engine ? pane.currentTableName() : QString();
    if (!current.isEmpty()) {
        QTreeWidgetItem* focused = m_grid->currentItem();
        if (!focused || focused->text(column(TableColumn::colTableName)) != current) {
            if (QTreeWidgetItem* row = FindTreeListNode(m_grid, current, nullptr)) {
                const QSignalBlocker blocker(m_grid);
                m_grid->clearSelection();
                m_grid->setCurrentItem(row);
            }
        }
        form().inspectors().LoadTableSettings();
    }
    // Loading the inspectors may have switched pages.
    form().pcMain()->setCurrentWidget(form().tsGrids());
}

void TablesGridArea::dxBarBtnTablesClick()
{
    ShowTableGrid();
}

// ---------------------------------------------------------------- notices

QString TablesGridArea::expressionNoticeText(const QString& value, int id)
{
    static const QHash<int, QString> labels{
        {7, QStringLiteral("Default year")},
        {8, QStringLiteral("Default quarter")},
        {9, QStringLiteral("Default month")},
        {10, QStringLiteral("Default value")},
        {11, QStringLiteral("Custom value")},
        {12, QStringLiteral("Default day")},
        {13, QStringLiteral("Default values")},
        {19, QStringLiteral("Filter")},
        {34, QStringLiteral("Upload folder")},
        {35, QStringLiteral("Custom attributes")},
        {36, QStringLiteral("Custom attributes")},
        {38, QStringLiteral("Arguments (server-side)")},
        {39, QStringLiteral("Arguments (client-side)")},
        {43, QStringLiteral("Default value")},
        {44, QStringLiteral("Search default value")},
        {45, QStringLiteral("Search default value 2")},
    };
    Q_UNUSED(value);
    const QString label = labels.value(id);
    const QString arguments = QStringLiteral("The arguments are used for %1-side validation function and are "
                                             "applicable to Regular Expression or custom "
                                             "validation functions only.");
    const QString pattern =
        QStringLiteral("If validating by Regular Expression, the argument must be the pattern to match.");
    if (id == 39)
        return QStringLiteral(
                   "Make sure that '%1' is a valid JavaScript expression. If it is a string, it must be "
                   "single-quoted or double-quoted.")
                   .arg(label) +
               QLatin1Char('\n') + arguments.arg(QStringLiteral("client")) + QLatin1Char('\n') + pattern;
    const QString text =
        QStringLiteral(
            "Make sure that '%1' is a valid C# expression. If it is a string, it must be double-quoted.")
            .arg(label);
    if (id == 38)
        return text + QLatin1Char('\n') + arguments.arg(QStringLiteral("server")) + QLatin1Char('\n') +
               pattern;
    return text;
}

void TablesGridArea::ShowExpressionNotice(const QString& value, int id)
{
    if (value.isEmpty())
        return;
    // Ids index their own flags: the places' numbers are shared with other notices, whose flags stay apart.
    const std::size_t slot = id >= 0 && std::size_t(id) < m_expressionShowAgain.size() ? std::size_t(id) : 0;
    if (!m_expressionShowAgain[slot])
        return;
    MessageRequest request;
    request.text = expressionNoticeText(value, id);
    request.kind = MsgKind::Information;
    request.showAgainBox = true;
    request.showAgain = true;
    const MessageAnswer answer = form().prompter().message(request);
    m_expressionShowAgain[slot] = answer.showAgain;
}

void TablesGridArea::showInformation(const QString& text)
{
    showMessage(form().prompter(), MsgKind::Information, text);
}

void TablesGridArea::showError(const QString& text)
{
    showMessage(form().prompter(), MsgKind::Error, text);
}

// ---------------------------------------------------------------- click rules

namespace {

const QHash<int, QString>& tableNoticeTexts()
{
    static const QHash<int, QString> texts{
        {6, QStringLiteral(
                "Databases usually do not allow updates to a view, you need to perform updates on the "
                "individual tables.\r\nAlthough selecting this checkbox will force generation of the "
                "Add/Copy/Delete/Edit/Multi-Update pages,\r\nthese pages will not work if the view is not "
                "updatable or cannot be updated like a regular table.")},
        {18, QStringLiteral("The setting is not applicable to reports.")},
        {23, QStringLiteral(
                 "Make sure you have enter both sender and recipient email addresses in the ASP.NET -> "
                 "Email Settings tab.")},
        {24, QStringLiteral(
                 "By default the Audit Trail feature writes audit record to a file, make sure you have "
                 "entered the \"Audit trail folder\"\r\nsetting in the ASP.NET -> General Options tab. This "
                 "path should be a subfolder relative to wwwroot,\r\ne.g. \"logs/\". The Web server user "
                 "must have read/write permission to the folder.")},
        {29, QStringLiteral(
                 "Please select at least one field for Multi-Update in Field Setup page or \r\nthis page "
                 "will not be generated.")},
        {32, QStringLiteral(
                 "This feature requires CAPTCHA extension, click Tools -> Extensions from the main menu to "
                 "enable.\r\nAlso see 'Third-party Tools' in the help file.")},
        {49, QStringLiteral("The setting is not applicable to Custom Files.")},
    };
    return texts;
}

MsgKind tableNoticeKind(int id)
{
    return id == 23 || id == 24 || id == 32 ? MsgKind::Warning : MsgKind::Information;
}

} // namespace

QString tableNoticeText(int id)
{
    return tableNoticeTexts().value(id);
}

void TablesGridArea::setCell(QTreeWidgetItem* row, TableColumn id, bool value)
{
    row->setText(column(id), value ? trueText : falseText);
}

void TablesGridArea::showDefaultObject(const QString& name)
{
    for (int group = 0; group < m_grid->topLevelItemCount(); ++group) {
        QTreeWidgetItem* groupRow = m_grid->topLevelItem(group);
        for (int child = 0; child < groupRow->childCount(); ++child)
            setCell(groupRow->child(child), TableColumn::colDefault, rowName(groupRow->child(child)) == name);
    }
    UpdateTableGroupCheck(column(TableColumn::colDefault));
}

void TablesGridArea::tlTablesMouseUp(QTreeWidgetItem* row, int position)
{
    ObjectTreeEngine* e = engine();
    const TableColumn id = columnAt(position);
    if (!row || !e || id == TableColumn::Count)
        return;
    TableClickFacts facts;
    facts.column = id;
    facts.groupRow = isGroupRow(row);
    facts.group = groupCaptionOf(row);
    facts.calendar = isCalendarRow(row);
    facts.cell = row->text(position);
    if (const std::optional<int> notice = tableClickApplicability(facts)) {
        form().ShowAgainMessage(*notice, tableNoticeKind(*notice), tableNoticeText(*notice));
        return;
    }
    const auto trimmedProject = [e](const char* name) {
        return e->projectValue(QString::fromLatin1(name)).toString().trimmed();
    };
    facts.emailReady =
        !trimmedProject("SecSenderEmail").isEmpty() && !trimmedProject("RecipientEmail").isEmpty();
    facts.auditPathSet = !trimmedProject("AuditTrailPath").isEmpty();
    facts.captchaPresent = e->extensionExists(QStringLiteral("CAPTCHA"));
    if (facts.groupRow)
        toggleGroup(row, id, facts);
    else
        clickObjectRow(row, id, facts);
}

void TablesGridArea::toggleGroup(QTreeWidgetItem* groupRow, TableColumn id, const TableClickFacts& facts)
{
    const TableClickPlan plan = decideTableClick(facts);
    if (plan.kind != TableClickPlan::Kind::GroupToggle)
        return;
    ObjectTreeEngine& e = *engine();
    DatabasePane& pane = DatabasePane::of(form());
    const QString remembered = e.currentTableName();
    const ScopeExit restore([&] {
        if (!remembered.isEmpty())
            e.setCurrentTable(remembered);
        form().UpdateStatusBar(false);
    });
    setCell(groupRow, id, plan.value);
    for (const int notice : plan.notices)
        form().ShowAgainMessage(notice, tableNoticeKind(notice), tableNoticeText(notice));
    const QString property = columnInfo(id).property;
    for (int child = 0; child < groupRow->childCount(); ++child) {
        QTreeWidgetItem* row = groupRow->child(child);
        const QString name = rowName(row);
        e.setCurrentTable(name);
        if (!e.tableExists(name))
            continue;
        e.setTableValue(name, property, plan.value);
        setCell(row, id, plan.value);
        if (plan.coupling) {
            e.setTableValue(name, columnInfo(plan.coupling->column).property, plan.coupling->value);
            setCell(row, plan.coupling->column, plan.coupling->value);
        }
    }
    if (plan.coupling)
        UpdateTableGroupCheck(column(plan.coupling->column));
    if (id == TableColumn::colGenerate)
        pane.RefreshTableGenStates(QString());
}

void TablesGridArea::clickObjectRow(QTreeWidgetItem* row, TableColumn id, TableClickFacts facts)
{
    ObjectTreeEngine& e = *engine();
    DatabasePane& pane = DatabasePane::of(form());
    const QString name = rowName(row);
    const ScopeExit status([this] { form().UpdateStatusBar(false); });
    if (!form().state().projectObjects.contains(name))
        return;
    const QString remembered = e.currentTableName();
    // The remembered table is current again however the click ends, a load error included.
    const ScopeExit restore([&e, remembered] {
        if (!remembered.isEmpty())
            e.setCurrentTable(remembered);
    });
    e.setCurrentTable(name);
    const QString type = e.tableText(name, QStringLiteral("TblType"));
    if ((type == objectType::Table || type == objectType::View) &&
        !e.tableFlag(name, QStringLiteral("TblLoaded"))) {
        pane.EnsureTableLoaded(name);
        const QString error = e.ProjErr();
        if (!error.isEmpty()) {
            showError(error);
            return;
        }
        QTreeWidgetItem* group = pane.groupNode(type == objectType::Table ? group::Tables : group::Views);
        QTreeWidgetItem* node = nullptr;
        {
            const DatabasePane::ChangeHandlerDetached detached(pane);
            const QSignalBlocker blocker(pane.TreeView1());
            node = group ? FindTreeNode(pane.TreeView1(), group, name, false) : nullptr;
        }
        if (node)
            pane.RefreshTableNode(name, node, row);
        facts.cell = row->text(column(id));
    }
    facts.viewKind = type == objectType::View || type == objectType::CustomView;
    facts.tableError = e.tableText(name, QStringLiteral("TblError"));
    facts.hasMultiUpdateField = HasMultiUpdateField(e, name);

    const TableClickPlan plan = decideTableClick(facts);
    switch (plan.kind) {
    case TableClickPlan::Kind::Nothing:
    case TableClickPlan::Kind::GroupToggle:
        return;
    case TableClickPlan::Kind::Notice:
        for (const int notice : plan.notices)
            form().ShowAgainMessage(notice, tableNoticeKind(notice), tableNoticeText(notice));
        return;
    case TableClickPlan::Kind::Information:
        showInformation(plan.information);
        return;
    case TableClickPlan::Kind::Default: {
        const int count = e.tableCount();
        for (int position = 1; position <= count; ++position)
            if (const std::optional<QString> other = e.tableNameAt(position))
                e.setTableValue(*other, QStringLiteral("TblDefault"), false);
        if (!remembered.isEmpty())
            e.setCurrentTable(remembered);
        e.setTableValue(name, QStringLiteral("TblDefault"), plan.value);
        if (plan.value) {
            showDefaultObject(name);
        } else {
            setCell(row, id, false);
            UpdateTableGroupCheck(column(id));
        }
        return;
    }
    case TableClickPlan::Kind::Toggle:
        break;
    }
    if (plan.errorFirst)
        showError(facts.tableError);
    e.setTableValue(name, columnInfo(id).property, plan.value);
    setCell(row, id, plan.value);
    UpdateTableGroupCheck(column(id));
    if (plan.coupling) {
        e.setTableValue(name, columnInfo(plan.coupling->column).property, plan.coupling->value);
        setCell(row, plan.coupling->column, plan.coupling->value);
        UpdateTableGroupCheck(column(plan.coupling->column));
    }
    if (id == TableColumn::colGenerate)
        pane.RefreshTableGenStates(name);
    for (const int notice : plan.notices)
        form().ShowAgainMessage(notice, tableNoticeKind(notice), tableNoticeText(notice));
}

// ---------------------------------------------------------------- focus and editing

void TablesGridArea::tlTablesFocusedNodeChanged(QTreeWidgetItem* row)
{
    ObjectTreeEngine* e = engine();
    if (!row || !e)
        return;
    DatabasePane& pane = DatabasePane::of(form());
    if (!isGroupRow(row)) {
        e->setCurrentTable(rowName(row));
        form().UpdateStatusBar(false);
    }
    form().inspectors().LoadTableSettings();
    const DatabasePane::ChangeHandlerDetached detached(pane);
    QTreeWidgetItem* root = pane.rootNode();
    if (!root)
        return;
    if (isGroupRow(row)) {
        FindTreeNode(pane.TreeView1(), root, rowName(row), true);
        return;
    }
    const int groupIndex = m_grid->indexOfTopLevelItem(row->parent());
    if (groupIndex >= 0 && groupIndex < root->childCount())
        FindTreeNode(pane.TreeView1(), root->child(groupIndex), rowName(row), true);
}

void TablesGridArea::tlTablesFocusedColumnChanged()
{
    const QModelIndex current = m_grid->currentIndex();
    m_grid->setSelectionMode(current.isValid() && current.column() == column(TableColumn::colTableName)
                                 ? QAbstractItemView::ExtendedSelection
                                 : QAbstractItemView::SingleSelection);
}

bool TablesGridArea::tlTablesChangeCell(QTreeWidgetItem* row, int position) const
{
    const TableColumn id = columnAt(position);
    if (!row || id == TableColumn::Count || id == TableColumn::colTableName)
        return false;
    if (columnInfo(id).kind == ColumnKind::Check)
        return false;
    const QString group = groupCaptionOf(row);
    const bool report = group == group::Reports;
    const bool customFile = group == group::CustomFiles;
    const bool customView = group == group::CustomViews;
    const bool objectRow = !isGroupRow(row);
    const bool applicable = isCalendarRow(row) ? isCalendarSetColumn(id) : isReportSetColumn(id);
    if (!applicable && !isGroupToggleColumn(id))
        return !report && !customFile;
    switch (id) {
    case TableColumn::colTableCaption:
        return objectRow;
    case TableColumn::colFilter:
        return objectRow && !customView && !customFile && (!report || isCalendarRow(row));
    case TableColumn::colTableSort:
        return objectRow && !customView && !customFile && !isDashboardRow(row) && !isCalendarRow(row);
    default:
        return false;
    }
}

void TablesGridArea::tlTablesEditValueChanged(QTreeWidgetItem* row, int position, const QString& value)
{
    ObjectTreeEngine* e = engine();
    if (!row || !e || isGroupRow(row))
        return;
    const BookmarkScope bookmark(form().state().bookmarks, DatabasePane::of(form()).selection());
    const QString name = rowName(row);
    if (!e->tableExists(name))
        return;
    switch (columnAt(position)) {
    case TableColumn::colTableCaption:
        e->setTableValue(name, QStringLiteral("TblCaption"), value);
        break;
    case TableColumn::colFilter:
        e->setTableValue(name, QStringLiteral("TblFilter"), value);
        break;
    case TableColumn::colTableSearchDefault:
        e->setTableValue(name, QStringLiteral("TblBasicSearchDefault"), value);
        break;
    case TableColumn::colTableSearchFieldsPerRow:
        e->setTableValue(name, QStringLiteral("TblExtSearchFldPerRow"), value.toInt());
        break;
    default:
        break;
    }
}

void TablesGridArea::tlTablesEdited(QTreeWidgetItem* row, int position)
{
    if (row && columnAt(position) == TableColumn::colTableSearchDefault)
        ShowExpressionNotice(row->text(position), 43);
}

void TablesGridArea::tlTablesDblClick(QTreeWidgetItem* row, int position)
{
    if (!row || isGroupRow(row))
        return;
    if (columnAt(position) == TableColumn::colFilter)
        colFilterPropertiesButtonClick();
    else if (columnAt(position) == TableColumn::colTableSort)
        colTableSortPropertiesButtonClick();
}

void TablesGridArea::showEditedValue(const QString& name, TableColumn id, const QString& inspectorRow,
                                     const QString& value)
{
    if (QTreeWidgetItem* row = FindTreeListNode(m_grid, name, nullptr)) {
        // Only this cell's own editor takes the text; another open cell keeps what it holds.
        if (m_grid->openEditor() && m_grid->currentItem() == row && m_grid->currentColumn() == column(id))
            m_grid->setOpenEditorText(value);
        row->setText(column(id), value);
    }
    form().inspectors().showEditedValue(inspectorRow, value);
}

void TablesGridArea::colTableCaptionPropertiesButtonClick()
{
    // The captions editor on the objects' captions.
    form().ShowPropertyEditor(1);
}

void TablesGridArea::colFilterPropertiesButtonClick()
{
    ObjectTreeEngine* e = engine();
    if (!e || e->DBCnt() < 1)
        return;
    const QString name = e->currentTableName();
    if (name.isEmpty() || !e->tableExists(name))
        return;
    TSQLBuilderForm editor(form());
    editor.FTableName = e->tableText(name, QStringLiteral("TblName"));
    editor.mmWhere()->setPlainText(e->tableText(name, QStringLiteral("TblFilter")));
    if (form().runDialog(editor) != 1)
        return;
    const QString value = editor.mmWhere()->toPlainText().trimmed();
    showEditedValue(name, TableColumn::colFilter, QStringLiteral("vgrTblFilter"), value);
    e->setTableValue(name, QStringLiteral("TblFilter"), value);
    ShowExpressionNotice(value, 19);
}

void TablesGridArea::colTableSortPropertiesButtonClick()
{
    ObjectTreeEngine* e = engine();
    const QString name = e ? e->currentTableName() : QString();
    if (name.isEmpty() || !e->tableExists(name))
        return;
    const BookmarkScope bookmark(form().state().bookmarks, DatabasePane::of(form()).selection());
    const bool report = e->tableText(name, QStringLiteral("TblType")) == objectType::Report;
    const bool crosstab = e->tableText(name, QStringLiteral("TblReportType")) == QLatin1String("crosstab");
    const QStringList fields = e->fieldNames(name);
    const auto fieldValue = [e, &name](const QString& field, const char* property) {
        return e->fieldValue(name, field, QString::fromLatin1(property)).value_or(QVariant());
    };
    const auto isOn = [&fieldValue](const QString& field, const char* property) {
        return boolCellText(fieldValue(field, property)) == trueText;
    };
    TfrmRptWiz wizard(&form(), &form().prompter());
    wizard.SortOnly = true;
    for (const QString& field : fields) {
        const int type = fieldValue(field, "FldType").toInt();
        if (fieldclass::isBinary(type))
            continue;
        if (report && !isOn(field, "FldList"))
            continue;
        if (crosstab && fieldValue(field, "FldSummaryID").toInt() != 0)
            continue;
        wizard.SelectedFields.append(field);
        wizard.SelectedFieldTypes.append(type);
    }
    const auto positionList = [&](const char* positionProperty,
                                  const std::function<QString(const QString&)>& valueOf) {
        QStringList items;
        for (int position = 1; position <= 6; ++position)
            for (const QString& field : fields)
                if (fieldValue(field, positionProperty).toInt() == position) {
                    items.append(EncodeListValue(field) + QLatin1Char('=') + valueOf(field));
                    break;
                }
        return toCommaText(items);
    };
    if (report)
        wizard.GroupFields = positionList("FldGroupBy", [&](const QString& field) {
            return QString::number((fieldValue(field, "FldOrder").toString() == QLatin1String("DESC") ? 512 : 256) +
                                   (isOn(field, "FldGroupByShowSummary") ? 1 : 0));
        });
    wizard.SortFields = positionList("FldOrderBy", [&](const QString& field) {
        return fieldValue(field, "FldOrder").toString() == QLatin1String("DESC") ? QStringLiteral("2")
                                                                                 : QStringLiteral("1");
    });
    wizard.prepare();
    if (form().runDialog(wizard) != QDialog::Accepted)
        return;
    for (const QString& field : fields) {
        e->setFieldValue(name, field, QStringLiteral("FldOrderBy"), 0);
        e->setFieldValue(name, field, QStringLiteral("FldOrder"), QString());
    }
    const QList<WizardEntry> entries = wizardEntries(wizard.SortFields);
    for (qsizetype k = 0; k < entries.size(); ++k) {
        const QString& field = entries.at(k).field;
        if (!e->fieldValue(name, field, QStringLiteral("FldName")))
            continue;
        e->setFieldValue(name, field, QStringLiteral("FldOrderBy"), int(k + 1));
        e->setFieldValue(name, field, QStringLiteral("FldOrder"),
                         entries.at(k).value == 2 ? QStringLiteral("DESC") : QStringLiteral("ASC"));
    }
    const QString text = GetTableSortText(*e, name);
    showEditedValue(name, TableColumn::colTableSort, QStringLiteral("vgrTableSort"), text);
}

// ---------------------------------------------------------------- drag and drop

bool TablesGridArea::tlTablesBeginDragNode(QTreeWidgetItem* row, int position) const
{
    // Group rows stay in the order of the pane's group nodes.
    return row && !isGroupRow(row) && columnAt(position) == TableColumn::colTableName && m_dropTag == 0;
}

bool TablesGridArea::tlTablesDragOver(QTreeWidgetItem* target) const
{
    const QList<QTreeWidgetItem*> selected = m_grid->selectedItems();
    if (selected.isEmpty())
        return false;
    // A group row is never moved: the focus handler relies on the groups keeping the pane's order.
    for (const QTreeWidgetItem* row : selected)
        if (isGroupRow(row) || row->parent() != selected.first()->parent())
            return false;
    return !target || target->parent() == selected.first()->parent();
}

void TablesGridArea::tlTablesDragDrop(QTreeWidgetItem* target)
{
    if (!tlTablesDragOver(target))
        return;
    m_dropTag = 1;
    const QList<QTreeWidgetItem*> selected = m_grid->selectedItems();
    QTreeWidgetItem* group = selected.first()->parent();
    QTreeWidgetItem* current = m_grid->currentItem();
    const QSignalBlocker blocker(m_grid);
    if (!target) {
        // The background: to the end of their group, in selection order.
        bool anyUnselected = false;
        for (int child = 0; child < group->childCount(); ++child)
            anyUnselected = anyUnselected || !group->child(child)->isSelected();
        if (!anyUnselected)
            return;
        for (QTreeWidgetItem* row : selected)
            group->addChild(group->takeChild(group->indexOfChild(row)));
    } else if (!selected.contains(target)) {
        // Before the target row: each goes to the target's place, the lowest first, so that they keep
        // their order.
        QList<QTreeWidgetItem*> rows = selected;
        std::sort(rows.begin(), rows.end(), [](QTreeWidgetItem* a, QTreeWidgetItem* b) {
            return CompareNodesReverseTreeOrder(a, b) < 0;
        });
        for (QTreeWidgetItem* row : rows)
            group->takeChild(group->indexOfChild(row));
        const int at = group->indexOfChild(target);
        for (QTreeWidgetItem* row : rows)
            group->insertChild(at, row);
    }
    for (QTreeWidgetItem* row : selected)
        row->setSelected(true);
    if (current)
        m_grid->setCurrentItem(current);
}

void TablesGridArea::tlTablesEndDrag()
{
    if (m_dropTag != 1)
        return;
    const ScopeExit reset([this] { m_dropTag = 0; });
    const OverrideCursorScope cursor;
    DatabasePane& pane = DatabasePane::of(form());
    pane.UpdateTableSequence();
    // The window repaints before the pane is brought into the new order.
    QCoreApplication::processEvents();
    QTreeWidgetItem* row = m_grid->currentItem();
    tlTablesFocusedNodeChanged(row);
    if (row && !isGroupRow(row)) {
        pane.UpdateTreeViewOrder(groupCaptionOf(row));
        pane.RefreshTableGenStates(QString());
    }
}

} // namespace tavrin
