/*
 * Lets the user assign a value field, summary, axis and rendering to each series of a chart, in a
 * grid whose cells are live editor widgets. SetMode decides which columns show and clears the
 * grid, so it has to run before setTableName, which builds one row per table field. Stored series
 * are then laid over those rows with setSeries, after addRow where more rows are needed. Values
 * are kept only in the cell widgets, and callers read them back through the box accessors.
 */
#include "frmchartfields.h"

#include "database/pane/objecttreeengine.h"
#include "tablesettings/fieldtypes.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tavrin {

namespace {

// setSeries and the SUM default look these up by exact text, so changing a spelling here would
// leave stored summaries unselected.
const QStringList summaries{QStringLiteral("SUM"), QStringLiteral("AVG"), QStringLiteral("COUNT"),
                            QStringLiteral("MIN"), QStringLiteral("MAX")};

} // namespace

TfrmChartFields::TfrmChartFields(ObjectTreeEngine& engine, QWidget* parent)
    : QDialog(parent), m_engine(engine)
{
    setObjectName(QStringLiteral("frmChartFields"));
    setWindowTitle(tr("Chart"));
    auto* layout = new QVBoxLayout(this);
    m_grid = new QTreeWidget(this);
    m_grid->setObjectName(QStringLiteral("tlFields"));
    m_grid->setRootIsDecorated(false);
    m_grid->setSortingEnabled(false);
    m_grid->header()->setSectionsMovable(false);
    m_grid->header()->setSectionResizeMode(QHeaderView::Stretch);
    m_grid->setHeaderLabels(
        {tr("Series"), tr("Field Name"), tr("Summary"), tr("Y Axis"), tr("Render As"), tr("ID")});
    m_grid->setColumnHidden(columnID, true);
    layout->addWidget(m_grid);
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, &TfrmChartFields::DlgButtonsClickHelp);
    layout->addWidget(buttons);
    resize(640, 360);
}

void TfrmChartFields::SetMode(TChartType mode)
{
    m_mode = mode;
    m_caption = chartModeName(mode) + QStringLiteral(" Chart");
    // addRow fills its rendering list from m_columns, so rows built before this assignment would
    // carry the items of the previous mode. The clear below drops such rows.
    m_columns = seriesColumns(mode, ChartType);
    m_grid->setColumnHidden(columnYAxis, !m_columns.yAxisVisible);
    m_grid->setColumnHidden(columnRenderAs, !m_columns.renderAsVisible);
    m_grid->clear();
}

void TfrmChartFields::setTableName(const QString& name)
{
    m_tableName = name;
    if (!m_engine.tableExists(name))
        return; // no rows: OK then stores nothing
    // The blank first item stands for a series without a field, and it is the entry setSeries
    // falls back to.
    m_fieldItems = QStringList{QString()};
    m_grid->clear();
    const QStringList fields = m_engine.fieldNames(name);
    for (const QString& field : fields)
        if (fieldclass::isNumeric(
                m_engine.fieldValue(name, field, QStringLiteral("FldType")).value_or(0).toInt()))
            m_fieldItems.append(field);
    // Rows follow the full field list, not just the numeric fields: a table with 6 fields, 2 of
    // them numeric, gets 6 rows whose boxes each offer 3 items, the blank one included.
    for (qsizetype i = 0; i < fields.size(); ++i)
        addRow();
}

void TfrmChartFields::addRow(const QString& storedField)
{
    auto* item = new QTreeWidgetItem(m_grid);
    const int row = m_grid->indexOfTopLevelItem(item);
    item->setText(columnSeries, QStringLiteral("Series ") + QString::number(row + 1));
    auto* field = new QComboBox(m_grid);
    field->addItems(m_fieldItems.isEmpty() ? QStringList{QString()} : m_fieldItems);
    if (!storedField.isEmpty() && field->findText(storedField) < 0)
        field->addItem(storedField);
    // The activated signal comes from user picks only, so setSeries can fill the box without
    // triggering the SUM default. The row is looked up from the item at that moment rather than
    // captured as a number.
    connect(field, &QComboBox::activated, this,
            [this, item] { tlFieldsEditValueChanged(m_grid->indexOfTopLevelItem(item)); });
    m_grid->setItemWidget(item, columnFieldName, field);
    auto* summary = new QComboBox(m_grid);
    summary->addItems(summaries);
    summary->setCurrentIndex(-1); // no summary until a field is picked or one is stored
    m_grid->setItemWidget(item, columnSummary, summary);
    auto* axis = new QSpinBox(m_grid);
    // A new spin box holds 0, which this range raises to 1, so an untouched row is on axis 1.
    axis->setRange(1, 2);
    m_grid->setItemWidget(item, columnYAxis, axis);
    auto* renderAs = new QComboBox(m_grid);
    renderAs->addItems(m_columns.renderAsItems);
    renderAs->setCurrentIndex(-1);
    m_grid->setItemWidget(item, columnRenderAs, renderAs);
}

void TfrmChartFields::setSeries(int row, const QString& field, const QString& summary, const QString& yAxis,
                                const QString& renderAs)
{
    // Rows are not created here; a series beyond the last row is ignored unless the caller has
    // called addRow first.
    if (row < 0 || row >= rowCount())
        return;
    // A stored field the table no longer offers stays in its row, so OK does not drop the series unseen.
    if (!field.isEmpty() && fieldBox(row)->findText(field) < 0)
        fieldBox(row)->addItem(field);
    fieldBox(row)->setCurrentIndex(std::max(0, int(fieldBox(row)->findText(field))));
    // A summary that is not in the list gives -1 and clears the box, unlike an unknown field,
    // which is added as an item.
    summaryBox(row)->setCurrentIndex(int(summaryBox(row)->findText(summary)));
    // Only the exact text "2" selects the second axis; empty or other text becomes 1. While the
    // column is hidden the spin box is left as it was.
    if (yAxisVisible())
        yAxisBox(row)->setValue(yAxis == QLatin1String("2") ? 2 : 1);
    if (renderAsVisible())
        renderAsBox(row)->setCurrentIndex(int(renderAsBox(row)->findText(renderAs)));
}

int TfrmChartFields::rowCount() const
{
    return m_grid->topLevelItemCount();
}

QWidget* TfrmChartFields::cellWidget(int row, int column) const
{
    QTreeWidgetItem* item = m_grid->topLevelItem(row);
    // A row out of range has no item and gives null. The typed accessors pass that through, since
    // qobject_cast accepts null, so their callers have to test the result.
    return item ? m_grid->itemWidget(item, column) : nullptr;
}

QComboBox* TfrmChartFields::fieldBox(int row) const
{
    return qobject_cast<QComboBox*>(cellWidget(row, columnFieldName));
}

QComboBox* TfrmChartFields::summaryBox(int row) const
{
    return qobject_cast<QComboBox*>(cellWidget(row, columnSummary));
}

QSpinBox* TfrmChartFields::yAxisBox(int row) const
{
    return qobject_cast<QSpinBox*>(cellWidget(row, columnYAxis));
}

QComboBox* TfrmChartFields::renderAsBox(int row) const
{
    return qobject_cast<QComboBox*>(cellWidget(row, columnRenderAs));
}

void TfrmChartFields::FormShow()
{
    // Keeps the name the dialog was opened with, so that a later change of ReportName can be told
    // from it.
    OldReportName = ReportName;
    setWindowTitle(ReportName.isEmpty() ? m_caption : m_caption + QStringLiteral(" - ") + ReportName);
}

void TfrmChartFields::DlgButtonsClickHelp()
{
    if (openHelp)
        openHelp(HelpPage);
}

void TfrmChartFields::tlFieldsEditValueChanged(int row)
{
    QComboBox* summary = summaryBox(row);
    if (!summary)
        return;
    if (summary->currentIndex() < 0)
        summary->setCurrentIndex(int(summary->findText(QStringLiteral("SUM"))));
    // The Y axis spin holds 1 or 2 only, so the axis of a picked field is 1 unless set to 2.
}

} // namespace tavrin
