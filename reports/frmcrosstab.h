#pragma once
// The crosstab report dialog: General (name and source), Row Headings (up to six fields), Column
// Headings (one field, a date field cut by an interval) and Value (up to four summarised fields).
// The dialog reads only the fields of the chosen source; the report commands fill it from the
// engine before it runs and write its controls back after OK.

#include "frmrptwiz.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;

namespace tavrin {

class Prompter;
class ProjectObjectList;

class TfrmCrosstab : public QDialog
{
    Q_OBJECT
public:
    static constexpr int RowCount = 6;
    static constexpr int ValueCount = 4;
    enum Page
    {
        General,
        RowHeadings,
        ColumnHeadings,
        Value
    };

    TfrmCrosstab(const ProjectObjectList& tableList, QWidget* parent = nullptr, Prompter* prompter = nullptr);

    QString ReportName;
    QString TableName() const { return m_tableName; }
    // A new name selects its entry (and loads its fields) while the table drop-down is enabled.
    void setTableName(const QString& name);

    // The sources offered by the table drop-down (the command reads them from the engine) and the
    // fields of a source with their types.
    void fillTables(const QList<TfrmRptWiz::Source>& sources);
    std::function<QList<std::pair<QString, int>>(const QString&)> readFields;
    // Opens "crosstabsetup.html" through the main window's help opener.
    std::function<void()> openHelp;

    // Shows the starting page (the dialog runner runs the dialog after this).
    void prepare();
    void accept() override;
    void showPage(Page page);
    Page activePage() const;

    QLineEdit* edReportName() const { return m_edReportName; }
    QComboBox* edTableName() const { return m_edTableName; }
    void chooseTable(const QString& itemText);
    // The table drop-down closed: an empty value clears every choice.
    void tableDropDownClosed();
    QComboBox* cbRow(int row) const { return m_rows.at(row); }
    QToolButton* btnRowOrder(int row) const { return m_rowOrders.at(row); }
    QCheckBox* chkRowSummary(int row) const { return m_rowSummaries.at(row); }
    QCheckBox* chkShowEmptyRows() const { return m_showEmptyRows; }
    QComboBox* cbCol() const { return m_column; }
    QToolButton* btnColOrder() const { return m_columnOrder; }
    QComboBox* cbInterval() const { return m_interval; }
    QCheckBox* chkYearSelect() const { return m_yearSelect; }
    QComboBox* cbValue(int row) const { return m_values.at(row); }
    QComboBox* cbSummaryValue(int row) const { return m_summaryTypes.at(row); }
    QCheckBox* chkIncludeRowSums() const { return m_rowSums; }
    QCheckBox* chkGrandSummary() const { return m_grand; }
    QCheckBox* chkPageSummary() const { return m_page; }

    // Chooses a field in one of the eleven field drop-downs as a person would, running the check
    // against the other choices (a refused field empties the drop-down).
    void chooseField(QComboBox* box, const QString& field);
    // Rebuilds a field drop-down's items as its list opens.
    void dropDownOpened(QComboBox* box);
    void chooseInterval(const QString& interval);
    // Filling from the engine: the drop-downs get their texts without running the change checks.
    void setRow(int row, const QString& field, bool descending, bool showSummary);
    void setColumn(const QString& field, bool descending, const QString& interval, bool yearFilter);
    void setValueRow(int row, const QString& field, const QString& type);

    // The type of a source field; -1 for a name the source does not have.
    int fieldType(const QString& field) const;
    static int orderOf(const QToolButton* button);

private:
    QComboBox* fieldBox(QWidget* parent, const QString& name);
    void clearChoices();
    void fillFieldItems(QComboBox* box, const QStringList& skipped);
    void setBoxText(QComboBox* box, const QString& text);
    bool fieldAccepted(QComboBox* box, const QString& field);
    void fieldChanged(QComboBox* box);
    void refillSummaryTypes(int row);
    void updateColumnOptions();
    void updateValueOptions();
    void updateCaption();
    bool closeCheck();
    void fail(Page page, const QString& text, bool error, QWidget* focus);

    const ProjectObjectList& m_tableList;
    Prompter* m_prompter;
    QString m_tableName;
    QString m_initialName;
    QList<std::pair<QString, int>> m_fields;
    bool m_filling = false;
    QTabWidget* m_pages = nullptr;
    QLineEdit* m_edReportName = nullptr;
    QComboBox* m_edTableName = nullptr;
    QList<QComboBox*> m_rows;
    QList<QToolButton*> m_rowOrders;
    QList<QCheckBox*> m_rowSummaries;
    QCheckBox* m_showEmptyRows = nullptr;
    QComboBox* m_column = nullptr;
    QToolButton* m_columnOrder = nullptr;
    QComboBox* m_interval = nullptr;
    QLabel* m_intervalLabel = nullptr;
    QCheckBox* m_yearSelect = nullptr;
    QList<QComboBox*> m_values;
    QList<QComboBox*> m_summaryTypes;
    QCheckBox* m_rowSums = nullptr;
    QCheckBox* m_grand = nullptr;
    QCheckBox* m_page = nullptr;
};

// The five intervals of a date column and their stored codes ("y", "q", "m", "d", "dt"); an
// unknown text or code gives an empty one.
QString crosstabIntervalCode(const QString& interval);
QString crosstabIntervalName(const QString& code);
// The summary type of each value row (0-3) as the engine keeps them: the fields' row bits and
// CrosstabSummaryTypes, which lists the types of the filled rows only, in row order. A row takes
// the entry at the rank of its bit among the bits in use, or the field's own FldSummaryType when
// the list is short.
struct CrosstabValueField
{
    QString name;
    int summaryId = 0;
    QString summaryType;
};
QList<std::pair<QString, QString>> crosstabValueRows(const QList<CrosstabValueField>& fields,
                                                     const QString& summaryTypes);

} // namespace tavrin
