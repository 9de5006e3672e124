/*
 * Edits a dashboard's name, layout type and grid of items, and turns the finished rows into plans.
 * The caller fills ReportName, IsAdd, Entries and Items and then calls prepare(), which builds one
 * row of three cell widgets per item. Edits live only in those widgets: rows() reads them back as
 * text, and dashboardItemPlans() parses that text. ReportName follows the name box while the user
 * types, and accept() replaces it with the trimmed name once its checks pass.
 */
#include "frmdashboard.h"

#include "app/appstate.h"
#include "app/prompter.h"
#include "database/pane/objecttreeimages.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tavrin {

namespace {

enum Column
{
    colItem,
    colWidth,
    colHeight
};

} // namespace

QList<DashboardItemPlan> dashboardItemPlans(const QList<TfrmDashboard::Item>& rows)
{
    QList<DashboardItemPlan> plans;
    for (const TfrmDashboard::Item& row : rows) {
        if (row.text.isEmpty())
            continue;
        DashboardItemPlan plan;
        // The number comes from the plans made so far, not from the grid row: rows "A", "" and
        // "B|Pie" give Item1 and Item2 without a gap.
        plan.name = QStringLiteral("Item") + QString::number(plans.size() + 1);
        const QStringList parts = row.text.split(QLatin1Char('|'));
        plan.type = parts.size() > 1 ? QStringLiteral("Chart") : QStringLiteral("Table");
        plan.table = parts.at(0);
        // value(1) gives an empty string when the text has no bar, where at(1) would be out of
        // range. at(0) is always there, because split() returns at least one part.
        plan.chart = parts.value(1);
        plan.width = row.width.toInt();
        plan.height = row.height.toInt();
        plans.append(plan);
    }
    return plans;
}

TfrmDashboard::TfrmDashboard(const ProjectObjectList& tableList, QWidget* parent, Prompter* prompter)
    : QDialog(parent), m_tableList(tableList), m_prompter(prompter)
{
    setObjectName(QStringLiteral("frmDashboard"));
    resize(560, 400);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_edName = new QLineEdit(this);
    m_edName->setObjectName(QStringLiteral("edName"));
    m_cbType = new QComboBox(this);
    m_cbType->setObjectName(QStringLiteral("cbType"));
    m_cbType->addItems({tr("Vertical"), tr("Horizontal"), tr("Custom")});
    // Adding items to an empty drop-down selects the first one. Clearing the selection leaves the
    // text empty, which is how accept() notices that no type was chosen.
    m_cbType->setCurrentIndex(-1);
    form->addRow(tr("Name"), m_edName);
    form->addRow(tr("Type"), m_cbType);
    layout->addLayout(form);
    m_grid = new QTreeWidget(this);
    m_grid->setObjectName(QStringLiteral("gDashboard"));
    m_grid->setRootIsDecorated(false);
    m_grid->setHeaderLabels({tr("Item"), tr("Width (px)"), tr("Height (px)")});
    // The item column takes the spare width, so the stretching of the last column is turned off
    // below.
    m_grid->header()->setSectionResizeMode(colItem, QHeaderView::Stretch);
    m_grid->header()->setStretchLastSection(false);
    layout->addWidget(m_grid);
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmDashboard::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] {
        if (openHelp)
            openHelp();
    });
    layout->addWidget(buttons);
    connect(m_edName, &QLineEdit::textChanged, this, [this] {
        // prepare() also sets this box; the flag keeps such filling from writing to ReportName,
        // while the caption is refreshed either way.
        if (!m_filling)
            ReportName = m_edName->text();
        updateCaption();
    });
}

void TfrmDashboard::updateCaption()
{
    setWindowTitle(ReportName.isEmpty() ? FCaption : FCaption + QStringLiteral(" - ") + ReportName);
}

void TfrmDashboard::addRow(const Item& item)
{
    auto* row = new QTreeWidgetItem(m_grid);
    auto* entry = new QComboBox(m_grid);
    entry->addItem(QString());
    for (const Entry& offered : std::as_const(Entries))
        entry->addItem(objectTreeImage(offered.image), offered.text);
    // A stored item whose source is no longer offered stays in its row rather than being lost.
    int index = entry->findText(item.text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    // An empty text matches the blank entry at index 0, so unused rows add nothing. An appended
    // text stands last, hence count() - 1.
    if (index < 0) {
        entry->addItem(item.text);
        index = entry->count() - 1;
    }
    entry->setCurrentIndex(index);
    // The tree takes ownership of its cell widgets, so clearing the grid in prepare() also
    // disposes of them.
    m_grid->setItemWidget(row, colItem, entry);
    const auto sizeBox = [this](const QString& text) {
        auto* box = new QLineEdit(text, m_grid);
        // Only digits can be typed, so no sign or decimal point. A box may still be left empty,
        // which the plan reads as 0.
        box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d+")), box));
        return box;
    };
    m_grid->setItemWidget(row, colWidth, sizeBox(item.width));
    m_grid->setItemWidget(row, colHeight, sizeBox(item.height));
}

void TfrmDashboard::prepare()
{
    // Kept so that accept() can tell the dashboard's own name from one that is already taken.
    OldReportName = ReportName;
    m_filling = true;
    m_edName->setText(ReportName);
    m_filling = false;
    // setText() emits nothing when the text is unchanged, so the caption cannot depend on the
    // signal.
    updateCaption();
    m_grid->clear();
    // Rows do not hang on a current table, and an edited dashboard gets a row for each of its items
    // even when fewer entries are offered, so OK never drops an item.
    const qsizetype count = std::max(Entries.size(), IsAdd ? qsizetype(0) : Items.size());
    // With 3 entries and 5 stored items this gives 5 rows in edit mode and 3 in add mode. value()
    // returns a blank item past the end of Items, so spare rows start unused.
    for (qsizetype row = 0; row < count; ++row)
        addRow(IsAdd ? Item() : Items.value(row));
}

int TfrmDashboard::rowCount() const
{
    return m_grid->topLevelItemCount();
}

// Gives null for a row outside the grid, as do the two size getters. rows() uses the results
// unchecked because it stays below rowCount() and addRow() fills all three columns.
QComboBox* TfrmDashboard::itemBox(int row) const
{
    QTreeWidgetItem* item = m_grid->topLevelItem(row);
    return item ? qobject_cast<QComboBox*>(m_grid->itemWidget(item, colItem)) : nullptr;
}

QLineEdit* TfrmDashboard::widthBox(int row) const
{
    QTreeWidgetItem* item = m_grid->topLevelItem(row);
    return item ? qobject_cast<QLineEdit*>(m_grid->itemWidget(item, colWidth)) : nullptr;
}

QLineEdit* TfrmDashboard::heightBox(int row) const
{
    QTreeWidgetItem* item = m_grid->topLevelItem(row);
    return item ? qobject_cast<QLineEdit*>(m_grid->itemWidget(item, colHeight)) : nullptr;
}

QList<TfrmDashboard::Item> TfrmDashboard::rows() const
{
    QList<Item> items;
    for (int row = 0; row < rowCount(); ++row)
        items.append({itemBox(row)->currentText(), widthBox(row)->text(), heightBox(row)->text()});
    return items;
}

void TfrmDashboard::fail(const QString& text, bool error, QWidget* focus)
{
    // Without a prompter the message is dropped, but the focus still moves to the field at fault.
    if (m_prompter)
        showMessage(*m_prompter, error ? MsgKind::Error : MsgKind::Warning, text);
    if (focus)
        focus->setFocus();
}

// The first failed check returns before QDialog::accept(), so the dialog stays open with its rows
// untouched.
void TfrmDashboard::accept()
{
    // The name is trimmed once here; the check, the engine and the tree all see this one text.
    const QString name = m_edName->text().trimmed();
    if (name.isEmpty()) {
        fail(tr("Please enter report name."), false, m_edName);
        return;
    }
    // The dashboard's own entry is skipped, so changing only the letter case of its name is a rename.
    if (name.compare(OldReportName, Qt::CaseInsensitive) != 0 && m_tableList.contains(name)) {
        fail(QLatin1Char('"') + name + tr("\" already exists."), true, m_edName);
        return;
    }
    if (m_cbType->currentText().trimmed().isEmpty()) {
        fail(tr("Please select Dashboard type."), false, m_cbType);
        return;
    }
    ReportName = name;
    QDialog::accept();
}

} // namespace tavrin
