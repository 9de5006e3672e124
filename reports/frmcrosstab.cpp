/*
 * Runs the crosstab setup dialog, whose tabs collect a source table, row heading fields, one
 * column heading field and the values to summarize. Choosing a table reloads m_fields, and the
 * field types there decide which summaries, intervals and totals are offered. User picks arrive
 * through signals at fieldChanged, while setRow, setColumn and setValueRow restore stored choices
 * without the conflict check. m_filling and signal blockers keep changes made by code from being
 * handled as user input. The table has to be set before fields are restored, because choosing one
 * clears them, and prepare comes after that. Closing with OK goes through closeCheck.
 */
#include "frmcrosstab.h"

#include "app/appstate.h"
#include "app/prompter.h"
#include "tablesettings/fieldtypes.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <bit>

namespace tavrin {

namespace {

// Paired by position with intervalCodes: "Quarter" at index 1 goes with "q". An entry added,
// removed or moved in one list needs the same change in the other, or the conversions below return
// the wrong partner.
const QStringList intervalNames{QStringLiteral("Year"), QStringLiteral("Quarter"), QStringLiteral("Month"),
                                QStringLiteral("Date"), QStringLiteral("Date/Time")};
const QStringList intervalCodes{QStringLiteral("y"), QStringLiteral("q"), QStringLiteral("m"),
                                QStringLiteral("d"), QStringLiteral("dt")};

// A field drop-down that tells the dialog when its list opens, so the items can be rebuilt first.
class CrosstabComboBox : public QComboBox
{
public:
    CrosstabComboBox(QWidget* parent, std::function<void(QComboBox*)> opening, std::function<void()> closing)
        : QComboBox(parent), m_opening(std::move(opening)), m_closing(std::move(closing))
    {
    }
    void showPopup() override
    {
        // The callback has to finish before the base class shows the list, otherwise the user
        // would see the items from before the rebuild.
        if (m_opening)
            m_opening(this);
        QComboBox::showPopup();
    }
    // Hiding the box (also while its dialog goes away) hides the list too; only a list that was
    // open closes.
    void hidePopup() override
    {
        // Visibility is read before the base class hides the list, since afterwards it would be
        // false in every case. The closing callback runs last, when the list is already gone.
        const bool open = view() && view()->window()->isVisible();
        QComboBox::hidePopup();
        if (open && m_closing)
            m_closing();
    }

private:
    std::function<void(QComboBox*)> m_opening;
    std::function<void()> m_closing;
};

// The Tag property holds the state that orderOf reads back, 1 for ascending and 2 for descending.
// Text and image index are set along with it, so the order should be changed only through here. A
// value other than 2 counts as ascending.
void setOrder(QToolButton* button, int order)
{
    const bool descending = order == 2;
    button->setText(descending ? TfrmCrosstab::tr("Descending") : TfrmCrosstab::tr("Ascending"));
    button->setProperty("Tag", descending ? 2 : 1);
    button->setProperty("ImageIndex", descending ? 2 : 1);
}

QLabel* wrappedLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

QString crosstabIntervalCode(const QString& interval)
{
    // Text outside the list, the empty text of an unset interval included, gives an empty code.
    // The reverse function treats unknown codes the same way.
    const qsizetype index = intervalNames.indexOf(interval);
    return index < 0 ? QString() : intervalCodes.at(index);
}

QString crosstabIntervalName(const QString& code)
{
    const qsizetype index = intervalCodes.indexOf(code);
    return index < 0 ? QString() : intervalNames.at(index);
}

// Spreads the fields over the fixed value rows. Each of the low four bits of summaryId puts the
// field into one row, so a field with summaryId 5 (bits 1 and 4) fills rows 0 and 2. Rows that no
// field claims stay as empty pairs, and when two fields claim the same row the later one wins.
QList<std::pair<QString, QString>> crosstabValueRows(const QList<CrosstabValueField>& fields,
                                                     const QString& summaryTypes)
{
    QString joined = summaryTypes;
    // Doubled bars are folded and empty parts skipped, so "SUM||AVG" and "SUM|AVG" both give two
    // types.
    joined.replace(QStringLiteral("||"), QStringLiteral("|"));
    const QStringList types = joined.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    int used = 0;
    // The union of all rows in use must be complete before the ranks are computed, since a row's
    // rank depends on the bits of every field, not just its own.
    for (const CrosstabValueField& field : fields)
        used |= field.summaryId & 0xF;
    QList<std::pair<QString, QString>> rows(TfrmCrosstab::ValueCount);
    for (const CrosstabValueField& field : fields) {
        for (int row = 0; row < TfrmCrosstab::ValueCount; ++row) {
            const int bit = 1 << row;
            if (!(field.summaryId & bit))
                continue;
            // The list holds the filled rows only, so a row's entry is at the rank of its bit.
            const int rank = std::popcount(unsigned(used & (bit - 1)));
            // With rows 0, 1 and 3 in use, used is 11. Row 3 has bit 8, and 11 & 7 is 3 with two
            // bits set, so it takes types.at(2), the third entry. When the list is shorter than
            // that, the field's own summaryType is used instead.
            rows[row] = {field.name, rank < types.size() ? types.at(rank) : field.summaryType};
        }
    }
    return rows;
}

int TfrmCrosstab::orderOf(const QToolButton* button)
{
    return button->property("Tag").toInt() == 2 ? 2 : 1;
}

TfrmCrosstab::TfrmCrosstab(const ProjectObjectList& tableList, QWidget* parent, Prompter* prompter)
    : QDialog(parent), m_tableList(tableList), m_prompter(prompter)
{
    setObjectName(QStringLiteral("frmCrosstab"));
    resize(560, 420);
    auto* layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(m_pages);
    // Creates an order button that starts ascending. A click computes 3 minus the current order,
    // which swaps 1 and 2.
    const auto orderButton = [this](QWidget* parent, const QString& name) {
        auto* button = new QToolButton(parent);
        button->setObjectName(name);
        setOrder(button, 1);
        connect(button, &QToolButton::clicked, button, [button] { setOrder(button, 3 - orderOf(button)); });
        return button;
    };

    // General
    auto* general = new QWidget;
    general->setObjectName(QStringLiteral("tsGeneral"));
    auto* generalLayout = new QGridLayout(general);
    m_edReportName = new QLineEdit(general);
    m_edReportName->setObjectName(QStringLiteral("edReportName"));
    // The table box has no opening callback because its items do not depend on other choices; only
    // the closing of its list is handled, by tableDropDownClosed.
    m_edTableName = new CrosstabComboBox(general, nullptr, [this] { tableDropDownClosed(); });
    m_edTableName->setObjectName(QStringLiteral("edTableName"));
    generalLayout->addWidget(new QLabel(tr("Report name"), general), 0, 0);
    generalLayout->addWidget(m_edReportName, 0, 1);
    generalLayout->addWidget(new QLabel(tr("Table"), general), 1, 0);
    generalLayout->addWidget(m_edTableName, 1, 1);
    generalLayout->setRowStretch(2, 1);
    // Sent for user picks only, which is why setTableName calls chooseTable itself after it
    // selects an index.
    connect(m_edTableName, &QComboBox::activated, this,
            [this](int index) { chooseTable(m_edTableName->itemText(index)); });
    // Under m_filling the text comes from ReportName, so it is not written back. The caption is
    // refreshed in both cases.
    connect(m_edReportName, &QLineEdit::textChanged, this, [this] {
        if (!m_filling)
            ReportName = m_edReportName->text();
        updateCaption();
    });
    // The tabs must be added in the order of the Page values, because showPage and activePage
    // convert between a Page and the tab index directly. The tab widget takes over the parentless
    // page widget here.
    m_pages->addTab(general, tr("General"));

    // Row Headings
    auto* rows = new QWidget;
    rows->setObjectName(QStringLiteral("tsRowHeadings"));
    auto* rowsLayout = new QGridLayout(rows);
    rowsLayout->addWidget(
        wrappedLabel(
            tr("Which fields' values do you want as row headings?") + QStringLiteral("\n\n") +
                tr("Select fields in the order you want information sorted and grouped. For example, "
                   "you could sort and group values by Country and then State."),
            rows),
        0, 0, 1, 3);
    // The object names count from 1, cbRow1 onward, while the lists count from 0. Box, order
    // button and check box of one heading share the same index in their three lists, which setRow
    // relies on.
    for (int row = 0; row < RowCount; ++row) {
        QComboBox* field = fieldBox(rows, QStringLiteral("cbRow%1").arg(row + 1));
        QToolButton* order = orderButton(rows, QStringLiteral("btnRowOrder%1").arg(row + 1));
        auto* summary = new QCheckBox(tr("Show summary"), rows);
        summary->setObjectName(QStringLiteral("chkRowSummary%1").arg(row + 1));
        rowsLayout->addWidget(field, row + 1, 0);
        rowsLayout->addWidget(order, row + 1, 1);
        rowsLayout->addWidget(summary, row + 1, 2);
        m_rows.append(field);
        m_rowOrders.append(order);
        m_rowSummaries.append(summary);
    }
    m_showEmptyRows = new QCheckBox(tr("Show empty rows"), rows);
    m_showEmptyRows->setObjectName(QStringLiteral("chkShowEmptyRows"));
    rowsLayout->addWidget(m_showEmptyRows, RowCount + 1, 0, 1, 3);
    rowsLayout->setRowStretch(RowCount + 2, 1);
    m_pages->addTab(rows, tr("Row Headings"));

    // Column Headings
    auto* columns = new QWidget;
    columns->setObjectName(QStringLiteral("tsColumnHeadings"));
    auto* columnsLayout = new QGridLayout(columns);
    columnsLayout->addWidget(
        wrappedLabel(tr("Which field's values do you want as column headings? ") + QStringLiteral("\n\n") +
                         tr("For example, you would select Employee Name to see each employee's name as a "
                            "column heading."),
                     columns),
        0, 0, 1, 3);
    m_column = fieldBox(columns, QStringLiteral("cbCol"));
    m_columnOrder = orderButton(columns, QStringLiteral("btnColOrder"));
    columnsLayout->addWidget(new QLabel(tr("Field"), columns), 1, 0);
    columnsLayout->addWidget(m_column, 1, 1);
    columnsLayout->addWidget(m_columnOrder, 1, 2);
    auto* intervalLabel = new QLabel(tr("Interval"), columns);
    intervalLabel->setObjectName(QStringLiteral("lbInterval"));
    m_interval = new QComboBox(columns);
    m_interval->setObjectName(QStringLiteral("cbInterval"));
    m_interval->addItems(intervalNames);
    m_interval->setCurrentIndex(-1);
    intervalLabel->setBuddy(m_interval);
    m_intervalLabel = intervalLabel;
    columnsLayout->addWidget(intervalLabel, 2, 0);
    columnsLayout->addWidget(m_interval, 2, 1);
    m_yearSelect = new QCheckBox(tr("Year filter"), columns);
    m_yearSelect->setObjectName(QStringLiteral("chkYearSelect"));
    columnsLayout->addWidget(m_yearSelect, 3, 1);
    columnsLayout->setRowStretch(4, 1);
    // Connected after the list is filled and the year check box exists. Connected earlier, adding
    // the items would call updateColumnOptions while m_yearSelect is not yet set.
    connect(m_interval, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            updateColumnOptions();
    });
    m_pages->addTab(columns, tr("Column Headings"));

    // Value
    auto* value = new QWidget;
    value->setObjectName(QStringLiteral("tsValue"));
    auto* valueLayout = new QGridLayout(value);
    valueLayout->addWidget(
        wrappedLabel(
            tr("Which number(s) (up to 4) do you want calculated for each column and row intersection?") +
                QStringLiteral("\n\n") +
                tr("For example, you could calculate the sum of the field Order Amount for each "
                   "employee (column) by country and state (row)."),
            value),
        0, 0, 1, 2);
    valueLayout->addWidget(new QLabel(tr("Field"), value), 1, 0);
    valueLayout->addWidget(new QLabel(tr("Summary value"), value), 1, 1);
    for (int row = 0; row < ValueCount; ++row) {
        // The first value row has no number in its object names: cbValue, then cbValue2, cbValue3
        // and so on.
        const QString suffix = row == 0 ? QString() : QString::number(row + 1);
        QComboBox* field = fieldBox(value, QStringLiteral("cbValue") + suffix);
        auto* type = new QComboBox(value);
        type->setObjectName(QStringLiteral("cbSummaryValue") + suffix);
        connect(type, &QComboBox::currentIndexChanged, this, [this] {
            if (!m_filling)
                updateValueOptions();
        });
        // Grid rows 0 and 1 hold the question and the two column labels, so value row 0 goes into
        // grid row 2 and the check boxes start at ValueCount + 2.
        valueLayout->addWidget(field, row + 2, 0);
        valueLayout->addWidget(type, row + 2, 1);
        m_values.append(field);
        m_summaryTypes.append(type);
    }
    m_rowSums = new QCheckBox(tr("Include row sums"), value);
    m_rowSums->setObjectName(QStringLiteral("chkIncludeRowSums"));
    m_grand = new QCheckBox(tr("Show grand summary"), value);
    m_grand->setObjectName(QStringLiteral("chkGrandSummary"));
    m_page = new QCheckBox(tr("Show page summary"), value);
    m_page->setObjectName(QStringLiteral("chkPageSummary"));
    valueLayout->addWidget(m_rowSums, ValueCount + 2, 0, 1, 2);
    valueLayout->addWidget(m_grand, ValueCount + 3, 0, 1, 2);
    valueLayout->addWidget(m_page, ValueCount + 4, 0, 1, 2);
    valueLayout->setRowStretch(ValueCount + 5, 1);
    m_pages->addTab(value, tr("Value"));

    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmCrosstab::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] {
        if (openHelp)
            openHelp();
    });
    layout->addWidget(buttons);
    // Connected once every tab is in place, since adding the first tab already changes the current
    // page and would call showPage in the middle of construction.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) {
        if (!m_filling)
            showPage(Page(page));
    });

    updateColumnOptions();
    updateValueOptions();
    m_pages->setCurrentIndex(General);
}

// Creates one of the drop-downs for headings and values. The blank item is added before the change
// signal is connected, because the first item becomes current and would otherwise reach
// fieldChanged while the box is not yet in m_rows, m_column or m_values.
QComboBox* TfrmCrosstab::fieldBox(QWidget* parent, const QString& name)
{
    auto* box = new CrosstabComboBox(
        parent, [this](QComboBox* opened) { dropDownOpened(opened); }, nullptr);
    box->setObjectName(name);
    box->addItem(QString());
    connect(box, &QComboBox::currentIndexChanged, this, [this, box] {
        if (!m_filling)
            fieldChanged(box);
    });
    return box;
}

// Lists each source as its name followed by the kind in brackets, for example "Orders (Table)";
// setTableName and chooseTable cut that suffix off again. No source is selected afterwards.
void TfrmCrosstab::fillTables(const QList<TfrmRptWiz::Source>& sources)
{
    const QSignalBlocker blocker(m_edTableName);
    m_edTableName->clear();
    for (const TfrmRptWiz::Source& source : sources)
        m_edTableName->addItem(source.name + QStringLiteral(" (") + source.kindName + QLatin1Char(')'),
                               source.kindCode);
    m_edTableName->setCurrentIndex(-1);
}

// Selects the table by name without regard to letter case. When the table box is disabled only the
// name is stored: no fields are read and no choices are cleared. A name missing from the list is
// stored in the same way.
void TfrmCrosstab::setTableName(const QString& name)
{
    if (name == m_tableName)
        return;
    m_tableName = name;
    if (!m_edTableName->isEnabled())
        return;
    for (int index = 0; index < m_edTableName->count(); ++index) {
        const QString text = m_edTableName->itemText(index);
        // Cutting at the last " (" keeps brackets that belong to the name: "Orders (old) (Table)"
        // gives "Orders (old)".
        if (text.left(text.lastIndexOf(QStringLiteral(" ("))).compare(name, Qt::CaseInsensitive) == 0) {
            m_edTableName->setCurrentIndex(index);
            chooseTable(text);
            return;
        }
    }
}

void TfrmCrosstab::clearChoices()
{
    m_tableName.clear();
    m_fields.clear();
    // The interval and summary boxes below change with their signals active. The flag holds back
    // their handlers until everything is empty, and the two update calls at the end then set the
    // enabled states once.
    m_filling = true;
    for (QList<QComboBox*>* boxes : {&m_rows, &m_values})
        for (QComboBox* box : *boxes)
            setBoxText(box, QString());
    setBoxText(m_column, QString());
    m_interval->setCurrentIndex(-1);
    for (QComboBox* type : std::as_const(m_summaryTypes))
        type->clear();
    for (QCheckBox* box : {m_yearSelect, m_rowSums, m_grand, m_page})
        box->setChecked(false);
    m_filling = false;
    updateColumnOptions();
    updateValueOptions();
}

// Switches to another source: drops the old choices, reads the fields of the new one and refills
// the drop-downs. An item whose name is not in the object list changes nothing, because the lookup
// comes before anything is cleared.
void TfrmCrosstab::chooseTable(const QString& itemText)
{
    const qsizetype suffix = itemText.lastIndexOf(QStringLiteral(" ("));
    const QString name = suffix < 0 ? itemText : itemText.left(suffix);
    const int index = m_tableList.indexOf(name);
    if (index < 0)
        return;
    clearChoices();
    // Has to follow clearChoices, which empties m_tableName. The spelling is taken from the object
    // list rather than from the item text.
    m_tableName = m_tableList.nameAt(index);
    if (readFields)
        m_fields = readFields(m_tableName);
    // Every drop-down offers the new source's fields until its list is opened.
    m_filling = true;
    for (QList<QComboBox*>* boxes : {&m_rows, &m_values})
        for (QComboBox* box : *boxes)
            fillFieldItems(box, {});
    fillFieldItems(m_column, {});
    m_filling = false;
}

void TfrmCrosstab::tableDropDownClosed()
{
    // Closing the list without any table chosen resets the fields and values as well, so none
    // remain without a source.
    if (m_edTableName->currentText().isEmpty())
        clearChoices();
}

// The comparison is case sensitive. -1 stands for a field not in the current source, which
// includes the blank choice and stored fields the table no longer has.
int TfrmCrosstab::fieldType(const QString& field) const
{
    for (const auto& [name, type] : m_fields)
        if (name == field)
            return type;
    return -1;
}

// Rebuilds the list as a blank item plus the fields not skipped, in source order, and keeps the
// current choice. Signals are blocked, so clearing and selecting again does not look like a new
// pick to fieldChanged.
void TfrmCrosstab::fillFieldItems(QComboBox* box, const QStringList& skipped)
{
    const QString current = box->currentText();
    const QSignalBlocker blocker(box);
    box->clear();
    box->addItem(QString());
    for (const auto& [name, type] : std::as_const(m_fields))
        if (!skipped.contains(name))
            box->addItem(name);
    // The opened drop-down's own choice is among the skipped texts; it stays chosen.
    if (!current.isEmpty() && box->findText(current, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0)
        box->addItem(current);
    // An empty current text, or one not found, ends at index 0, the blank item.
    box->setCurrentIndex(std::max(0, box->findText(current, Qt::MatchFixedString | Qt::MatchCaseSensitive)));
}

// Shows a text without sending a signal, adding it as an item when the box does not offer it. That
// lets a stored field appear even when the source no longer has it. Callers that want the effects
// of a pick have to call fieldChanged themselves, as chooseField does.
void TfrmCrosstab::setBoxText(QComboBox* box, const QString& text)
{
    const QSignalBlocker blocker(box);
    int index = box->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index < 0) {
        box->addItem(text);
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
}

void TfrmCrosstab::dropDownOpened(QComboBox* box)
{
    // Collects the fields used as headings. Value fields are not collected, so a field can be
    // offered for several values, for instance to show both its SUM and its AVG.
    QStringList shown;
    for (const QComboBox* other : std::as_const(m_rows))
        if (!other->currentText().isEmpty())
            shown.append(other->currentText());
    if (!m_column->currentText().isEmpty())
        shown.append(m_column->currentText());
    fillFieldItems(box, shown);
}

void TfrmCrosstab::chooseField(QComboBox* box, const QString& field)
{
    setBoxText(box, field);
    fieldChanged(box);
}

// Checks a pick against the other boxes and reports the first kind of conflict: row, then column,
// then value. A heading must not repeat any heading or value field, while a value box is compared
// with the headings only. An empty choice is accepted, and without a prompter a conflict is still
// refused, just silently.
bool TfrmCrosstab::fieldAccepted(QComboBox* box, const QString& field)
{
    if (field.isEmpty())
        return true;
    QString message;
    for (const QComboBox* row : std::as_const(m_rows))
        if (row != box && row->currentText() == field)
            message = tr("The field \"%1\" has already been selected as row heading.");
    if (message.isEmpty() && box != m_column && m_column->currentText() == field)
        message = tr("The field \"%1\" has already been selected as column heading.");
    if (message.isEmpty() && !m_values.contains(box))
        for (const QComboBox* value : std::as_const(m_values))
            if (value->currentText() == field)
                message = tr("The field \"%1\" has already been selected as value field.");
    if (message.isEmpty())
        return true;
    if (m_prompter)
        m_prompter->error(message.arg(field));
    return false;
}

void TfrmCrosstab::fieldChanged(QComboBox* box)
{
    // setBoxText sends no signal, so emptying the box does not come back here. The code below
    // still runs with the emptied box, which also clears the summary list of a refused value.
    if (!fieldAccepted(box, box->currentText()))
        setBoxText(box, QString());
    if (const qsizetype row = m_values.indexOf(box); row >= 0) {
        refillSummaryTypes(int(row));
        updateValueOptions();
    } else if (box == m_column) {
        // A date column gets Quarter only when no interval is set, so moving from one date field
        // to another keeps the user's interval.
        if (fieldclass::isDate(fieldType(m_column->currentText())) && m_interval->currentText().isEmpty()) {
            m_filling = true;
            m_interval->setCurrentText(QStringLiteral("Quarter"));
            m_filling = false;
        }
        updateColumnOptions();
    }
}

// Rebuilds the summary list for the field now in the value row. A numeric field offers AVG, COUNT,
// MAX, MIN and SUM, others only COUNT, MAX and MIN, and an empty field leaves the list empty. The
// chosen summary is kept if the new list has it: going from a numeric field with AVG to a text
// field falls back to MAX, while COUNT stays.
void TfrmCrosstab::refillSummaryTypes(int row)
{
    QComboBox* types = m_summaryTypes.at(row);
    const QString field = m_values.at(row)->currentText();
    const QString remembered = types->currentText();
    m_filling = true;
    types->clear();
    if (!field.isEmpty()) {
        const bool numeric = fieldclass::isNumeric(fieldType(field));
        if (numeric)
            types->addItem(QStringLiteral("AVG"));
        types->addItems({QStringLiteral("COUNT"), QStringLiteral("MAX"), QStringLiteral("MIN")});
        if (numeric)
            types->addItem(QStringLiteral("SUM"));
        const int kept = types->findText(remembered);
        types->setCurrentIndex(
            kept >= 0 ? kept : types->findText(numeric ? QStringLiteral("SUM") : QStringLiteral("MAX")));
    }
    // The flag is a plain switch and does not nest. After this call it is off even if the caller
    // had turned it on, which is why setValueRow sets it only afterwards.
    m_filling = false;
}

void TfrmCrosstab::chooseInterval(const QString& interval)
{
    // Signals stay active here, so a changed interval updates the year filter through the
    // connected handler.
    m_interval->setCurrentIndex(m_interval->findText(interval));
}

void TfrmCrosstab::updateColumnOptions()
{
    const bool date = fieldclass::isDate(fieldType(m_column->currentText()));
    m_interval->setEnabled(date);
    m_intervalLabel->setEnabled(date);
    const QString interval = m_interval->currentText();
    // The year filter can be used only for a date column grouped by quarter or month. The box is
    // just disabled otherwise and keeps its check mark.
    m_yearSelect->setEnabled(date &&
                             (interval == QLatin1String("Quarter") || interval == QLatin1String("Month")));
}

void TfrmCrosstab::updateValueOptions()
{
    bool summed = false;
    for (int row = 0; row < ValueCount; ++row) {
        const QString field = m_values.at(row)->currentText();
        const QString type = m_summaryTypes.at(row)->currentText();
        if (field.isEmpty() || type.isEmpty())
            continue;
        // SUM, COUNT and AVG count as summable whatever the field type, but MAX and MIN only for
        // numeric fields: the MAX of a date alone leaves the total options disabled. One
        // qualifying row is enough to enable all three.
        summed = summed || type == QLatin1String("SUM") || type == QLatin1String("COUNT") ||
                 type == QLatin1String("AVG") ||
                 ((type == QLatin1String("MAX") || type == QLatin1String("MIN")) &&
                  fieldclass::isNumeric(fieldType(field)));
    }
    for (QCheckBox* box : {m_rowSums, m_grand, m_page})
        box->setEnabled(summed);
}

// Restores a stored row heading. No signal is sent, so no conflict message can appear while a
// report is being loaded.
void TfrmCrosstab::setRow(int row, const QString& field, bool descending, bool showSummary)
{
    setBoxText(m_rows.at(row), field);
    setOrder(m_rowOrders.at(row), descending ? 2 : 1);
    m_rowSummaries.at(row)->setChecked(showSummary);
}

void TfrmCrosstab::setColumn(const QString& field, bool descending, const QString& interval, bool yearFilter)
{
    setBoxText(m_column, field);
    setOrder(m_columnOrder, descending ? 2 : 1);
    m_filling = true;
    // The stored interval is set as it is, under the flag. An empty or unknown one clears the box,
    // and the Quarter default of fieldChanged does not apply, so a loaded report is not altered.
    m_interval->setCurrentIndex(m_interval->findText(interval));
    m_filling = false;
    m_yearSelect->setChecked(yearFilter);
    updateColumnOptions();
}

void TfrmCrosstab::setValueRow(int row, const QString& field, const QString& type)
{
    setBoxText(m_values.at(row), field);
    // The summary list depends on the field, so it has to be rebuilt before the stored type is
    // looked up. A type the new list lacks is ignored, and the choice made by refillSummaryTypes
    // stands.
    refillSummaryTypes(row);
    m_filling = true;
    QComboBox* types = m_summaryTypes.at(row);
    if (const int index = types->findText(type); index >= 0)
        types->setCurrentIndex(index);
    m_filling = false;
    updateValueOptions();
}

TfrmCrosstab::Page TfrmCrosstab::activePage() const
{
    return Page(m_pages->currentIndex());
}

void TfrmCrosstab::showPage(Page page)
{
    // Changing the tab sends currentChanged, whose handler calls this method again. The flag stops
    // that second call, whether the page was changed by code or by the user.
    m_filling = true;
    m_pages->setCurrentIndex(page);
    m_filling = false;
    if (page == General) {
        m_filling = true;
        // ReportName is the master copy and the edit is refreshed from it whenever the page is
        // shown. With the flag set, the text handler updates only the caption.
        m_edReportName->setText(ReportName);
        m_filling = false;
    } else if (page == Value) {
        updateValueOptions();
    }
}

void TfrmCrosstab::updateCaption()
{
    setWindowTitle(tr("Crosstab - ") + ReportName);
}

// Called when ReportName and the stored choices are in place and before the dialog is shown. It
// records the starting name for the clash test in closeCheck, and puts the cursor into the name
// when the General page is open with no table chosen yet.
void TfrmCrosstab::prepare()
{
    m_initialName = ReportName;
    updateCaption();
    showPage(activePage());
    updateColumnOptions();
    updateValueOptions();
    if (activePage() == General && m_tableName.isEmpty()) {
        m_edReportName->selectAll();
        m_edReportName->setFocus();
    }
}

// The page is shown before the message, so the user sees the field it is about, and focus is set
// after the message has closed. Without a prompter the page and focus still change.
void TfrmCrosstab::fail(Page page, const QString& text, bool error, QWidget* focus)
{
    showPage(page);
    if (m_prompter)
        showMessage(*m_prompter, error ? MsgKind::Error : MsgKind::Warning, text);
    if (focus)
        focus->setFocus();
}

// Tests the entries in tab order and stops at the first problem, so one message appears per
// attempt. Only the first value row is required; the others may stay empty.
bool TfrmCrosstab::closeCheck()
{
    if (ReportName.isEmpty()) {
        fail(General, tr("Please enter report name."), false, m_edReportName);
        return false;
    }
    // Compared with the initial name without regard to case, so the report's own entry is skipped
    // and changing only the letter case of its name is a rename rather than a clash.
    if (ReportName.compare(m_initialName, Qt::CaseInsensitive) != 0 && m_tableList.contains(ReportName)) {
        fail(General, QLatin1Char('"') + ReportName + tr("\" already exists."), true, m_edReportName);
        return false;
    }
    if (m_tableName.isEmpty()) {
        // A disabled table box cannot take focus, so null is passed and fail leaves the focus
        // alone.
        fail(General, tr("Please select table or view."), false,
             m_edTableName->isEnabled() ? m_edTableName : nullptr);
        return false;
    }
    if (std::all_of(m_rows.cbegin(), m_rows.cend(),
                    [](const QComboBox* box) { return box->currentText().isEmpty(); })) {
        fail(RowHeadings, tr("Please select at least one field for row headings."), false, m_rows.first());
        return false;
    }
    if (m_column->currentText().isEmpty()) {
        fail(ColumnHeadings, tr("Please select a field for column headings."), false, m_column);
        return false;
    }
    if (m_values.first()->currentText().isEmpty()) {
        fail(Value, tr("Please select a field to summarize."), false, m_values.first());
        return false;
    }
    if (m_summaryTypes.first()->currentText().isEmpty()) {
        fail(Value, tr("Please select a summary value."), false, m_summaryTypes.first());
        return false;
    }
    return true;
}

void TfrmCrosstab::accept()
{
    // OK is routed through this override, so a failed check leaves the dialog open with all
    // choices kept.
    if (closeCheck())
        QDialog::accept();
}

} // namespace tavrin
