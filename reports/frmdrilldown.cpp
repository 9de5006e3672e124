/*
 * Links the current report to a detail report through pairs of source and target fields. The
 * caller sets DetailReport and the two stored lists, then prepare() fills the report drop-down and
 * loadGrid() spreads the pairs over rows of two drop-downs. Choosing another report reloads the
 * grid from the stored lists, not from edits made in it. SourceFields() and TargetFields() read
 * the grid itself, and MarkDetailReport() writes a link's effect to the engine without using the
 * dialog.
 */
#include "frmdrilldown.h"

#include "chartrules.h"

#include "database/pane/objectkinds.h"
#include "database/pane/objecttreeengine.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tavrin {

namespace {

const QString pairSeparator = QStringLiteral("||");

} // namespace

bool MarkDetailReport(ObjectTreeEngine& engine, const QString& report, const QString& targets)
{
    if (!engine.tableExists(report))
        return false;
    engine.setTableValue(report, QStringLiteral("TblGen"), true);
    // "City||Year" visits City and Year, and an empty list visits nothing. Looking up FldName is
    // the test that the field exists before it is written.
    for (const QString& target : targets.split(pairSeparator, Qt::SkipEmptyParts))
        if (engine.fieldValue(report, target, QStringLiteral("FldName")))
            engine.setFieldValue(report, target, QStringLiteral("FldDrillParameter"), true);
    return true;
}

TfrmDrillDown::TfrmDrillDown(ObjectTreeEngine& engine, const QStringList& objects, QWidget* parent)
    : QDialog(parent), m_engine(engine), m_objects(objects)
{
    setObjectName(QStringLiteral("frmDrillDown"));
    setWindowTitle(tr("Drill Down"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(tr("Detail Report"), this);
    bar->addWidget(new QLabel(tr("Detail report"), bar));
    m_detailReport = new QComboBox(bar);
    m_detailReport->setObjectName(QStringLiteral("cbDetailReport"));
    bar->addWidget(m_detailReport);
    layout->addWidget(bar);
    m_grid = new QTreeWidget(this);
    m_grid->setObjectName(QStringLiteral("tlDrillDown"));
    m_grid->setRootIsDecorated(false);
    m_grid->setHeaderLabels({tr("Source Field (Current Report)"), tr("Target Field (Detail Report)")});
    layout->addWidget(m_grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    connect(m_detailReport, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        DetailReport = text;
        loadGrid();
    });
}

void TfrmDrillDown::prepare()
{
    // Without the blocker, refilling the list would emit the blank text, which would overwrite
    // DetailReport and make loadGrid() forget the stored pairs before they are shown.
    const QSignalBlocker blocker(m_detailReport);
    m_detailReport->clear();
    m_detailReport->addItem(QString());
    m_detailReport->addItems(m_objects);
    // A name that is not among the objects is found at -1, which max() turns into the blank entry
    // at 0.
    if (!DetailReport.isEmpty())
        m_detailReport->setCurrentIndex(std::max(0, int(m_detailReport->findText(DetailReport))));
    // The choice above was made silently, so the grid has to be loaded by hand.
    loadGrid();
}

QComboBox* TfrmDrillDown::cell(int row, int column) const
{
    QTreeWidgetItem* item = m_grid->topLevelItem(row);
    return item ? qobject_cast<QComboBox*>(m_grid->itemWidget(item, column)) : nullptr;
}

void TfrmDrillDown::loadGrid()
{
    m_grid->clear();
    // Both lists begin with a blank entry, so either side of a row can be left unset.
    m_sourceList = QStringList{QString()};
    m_targetList = QStringList{QString()};
    const QString table = m_engine.currentTableName();
    if (table.isEmpty() || !m_engine.tableExists(table))
        return;
    // Emptying the report discards the stored pairs, and a report chosen afterwards starts without
    // them. Switching straight from one report to another keeps them.
    if (DetailReport.isEmpty()) {
        m_sourceFields.clear();
        m_targetFields.clear();
    }
    const QStringList fields = m_engine.fieldNames(table);
    // Counts the offered source fields without the blank: three fields give 3 here and four
    // entries in m_sourceList.
    int rows = 0;
    for (const QString& field : fields) {
        if (IsDetailSummaryField(m_engine, table, field) || IsCrosstabField(m_engine, table, field)) {
            m_sourceList.append(field);
            ++rows;
        }
    }
    if (!DetailReport.isEmpty() && m_engine.tableExists(DetailReport))
        m_targetList += m_engine.fieldNames(DetailReport);
    // Splitting an empty string would give one empty part instead of no pairs. Empty parts inside
    // a list are kept, so "A||||C" gives "A", "" and "C" and the two lists still match by
    // position.
    const QStringList sources =
        m_sourceFields.isEmpty() ? QStringList() : m_sourceFields.split(pairSeparator);
    const QStringList targets =
        m_targetFields.isEmpty() ? QStringList() : m_targetFields.split(pairSeparator);
    for (const DrillRow& placed : placeDrillPairs(rows, m_sourceList, m_targetList, sources, targets)) {
        auto* item = new QTreeWidgetItem(m_grid);
        for (int column = 0; column < 2; ++column) {
            auto* box = new QComboBox(m_grid);
            box->addItems(column == 0 ? m_sourceList : m_targetList);
            const QString& stored = column == 0 ? placed.source : placed.target;
            // A side with no stored field stays on the blank first entry.
            if (!stored.isEmpty())
                box->setCurrentIndex(box->findText(stored));
            m_grid->setItemWidget(item, column, box);
        }
    }
    m_grid->resizeColumnToContents(0);
    m_grid->resizeColumnToContents(1);
}

QList<DrillRow> TfrmDrillDown::rows() const
{
    QList<DrillRow> result;
    for (int row = 0; row < m_grid->topLevelItemCount(); ++row) {
        const QComboBox* source = cell(row, 0);
        const QComboBox* target = cell(row, 1);
        result.append(
            {source ? source->currentText() : QString(), target ? target->currentText() : QString()});
    }
    return result;
}

// Both getters run drillPairs() over the same grid, so entries at the same place in the two lists
// belong together as long as the grid is not changed between the calls.
QString TfrmDrillDown::SourceFields() const
{
    return drillPairs(rows()).first;
}

QString TfrmDrillDown::TargetFields() const
{
    return drillPairs(rows()).second;
}

} // namespace tavrin
