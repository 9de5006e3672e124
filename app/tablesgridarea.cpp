#include "tablesgridarea.h"

#include "inspectorsarea.h"
#include "mainform.h"
#include "utilities.h"

#include "database/pane/databasepane.h"
#include "database/pane/objectkinds.h"
#include "database/pane/objecttreeengine.h"
#include "database/pane/objecttreeimages.h"
#include "database/pane/treefinders.h"

#include <QHeaderView>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tavrin {

namespace {

const QString falseText = QStringLiteral("False");
const QString trueText = QStringLiteral("True");

QString boolText(const QVariant& value)
{
    bool on = false;
    if (value.typeId() == QMetaType::Bool)
        on = value.toBool();
    else if (value.isValid())
        on = TextToBool(value.toString());
    return on ? trueText : falseText;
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
    return columnInfo(column).kind == ColumnKind::Check && column != TableColumn::colDefault &&
           column != TableColumn::colTableSearch;
}

TablesGridArea::TablesGridArea(TMainForm& form) : MainFormArea(form)
{
    m_tab = new QWidget;
    m_tab->setObjectName(QStringLiteral("TabTables"));
    m_grid = new QTreeWidget(m_tab);
    m_grid->setObjectName(QStringLiteral("tlTables"));
    m_grid->setColumnCount(int(columns().size()));
    QTreeWidgetItem* header = m_grid->headerItem();
    for (const TableColumnInfo& column : columns()) {
        const int index = int(column.id);
        header->setText(index, column.caption);
        header->setData(index, Qt::UserRole, column.name);
        header->setToolTip(index, column.band + QStringLiteral(": ") + column.caption);
        m_grid->setColumnHidden(index, column.hidden);
        m_grid->setColumnWidth(index, 100);
    }
    m_grid->header()->setSectionsMovable(false);
    m_grid->setSortingEnabled(false);
    m_grid->setUniformRowHeights(true);
    auto* layout = new QVBoxLayout(m_tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
    UpdateTableGridIndexes();

    // The pane fills this grid's rows and moves in step with it, so it comes up with the grid.
    DatabasePane::of(form);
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
        QString text = falseText;
        int ticked = 0;
        for (int child = 0; child < row->childCount(); ++child) {
            if (row->child(child)->text(column) == trueText) {
                text.clear();
                ++ticked;
            }
        }
        if (row->childCount() > 0 && ticked == row->childCount())
            text = trueText;
        row->setText(column, text);
    }
}

void TablesGridArea::UpdateTableGridChecks()
{
    m_grid->setUpdatesEnabled(false);
    for (const TableColumnInfo& info : columns())
        if (isGroupToggleColumn(info.id) && column(info.id) >= 0)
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
    setNodeImage(row, groupImage(caption));
    return row;
}

QTreeWidgetItem* TablesGridArea::addObjectRow(QTreeWidgetItem* groupRow, const QString& name)
{
    auto* row = new QTreeWidgetItem(groupRow);
    row->setText(column(TableColumn::colTableName), name);
    return row;
}

void TablesGridArea::writeObjectRow(QTreeWidgetItem* row, ObjectTreeEngine& engine, const QString& name,
                                    bool editable)
{
    for (const TableColumnInfo& info : columns()) {
        const int index = column(info.id);
        if (index < 0)
            continue;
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
    const QStringList fields = engine.fieldNames(table);
    QStringList parts;
    for (int position = 1; position <= 6; ++position) {
        for (const QString& field : fields) {
            if (engine.fieldValue(table, field, QStringLiteral("FldOrderBy")).value_or(0).toInt() != position)
                continue;
            QString quoted = field;
            if (!quotes.end.isEmpty())
                quoted.replace(quotes.end, quotes.end + quotes.end);
            parts.append(
                quotes.start + quoted + quotes.end + QLatin1Char(' ') +
                engine.fieldValue(table, field, QStringLiteral("FldOrder")).value_or(QString()).toString());
            break;
        }
    }
    return parts.join(QStringLiteral(", "));
}

void TablesGridArea::ShowTableGrid()
{
    if (m_grid->topLevelItemCount() == 0)
        return;
    DatabasePane& pane = DatabasePane::of(form());
    ObjectTreeEngine* engine = pane.engine();
    form().pcMain()->setCurrentWidget(form().tsGrids());
    if (engine) {
        BookmarkScope bookmark(form().state().bookmarks, pane.selection());
        m_grid->setUpdatesEnabled(false);
        for (int group = 0; group < m_grid->topLevelItemCount(); ++group) {
            QTreeWidgetItem* groupRow = m_grid->topLevelItem(group);
            for (int child = 0; child < groupRow->childCount(); ++child) {
                QTreeWidgetItem* row = groupRow->child(child);
                const QString name = row->text(column(TableColumn::colTableName));
                if (engine->tableExists(name))
                    writeObjectRow(row, *engine, name, objectFacts(*engine, name).type != objectType::Report);
            }
        }
        UpdateTableGridChecks();
        m_grid->setUpdatesEnabled(true);
        for (int index = 0; index < m_grid->columnCount(); ++index)
            if (!m_grid->isColumnHidden(index))
                m_grid->resizeColumnToContents(index);
    }
    QTabWidget* pages = form().PageControl1();
    for (int page = 0; page < pages->count(); ++page)
        pages->setTabVisible(page, pages->widget(page) == m_tab);
    pages->setCurrentWidget(m_tab);

    if (!engine)
        return;
    const QString current = pane.currentTableName();
    if (current.isEmpty())
        return;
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

} // namespace tavrin
