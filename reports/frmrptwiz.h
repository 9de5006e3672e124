#pragma once
// The summary report wizard: General (source and fields), Grouping Levels, Sort Order and Summary
// Values pages. What it collects travels through the public members; the report commands write it
// into the engine, so the wizard itself only reads the fields of the chosen source.
//
// The three entry lists are comma text of "encoded name=value" entries:
// - GroupFields: value = order x 256 + 1 when the level shows its summary (order 1 ascending, 2 descending);
// - SortFields: value = order;
// - SummaryFields: value = Sum 1 | Avg 2 | Min 4 | Max 8 | Count 16 | Skip null/0 32.
// Pages rebuild their controls from the members when shown and write back when left.
// Reduced modes: SortOnly (the Sort Order page alone, the tables grid's sort editor) and
// GroupLevelOnly (the Grouping Levels page alone).

#include <QDialog>
#include <QList>
#include <QStringList>

#include <functional>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;

namespace tavrin {

class Prompter;

class TfrmRptWiz : public QDialog
{
    Q_OBJECT
public:
    static constexpr int Levels = 6;
    static constexpr int SortRows = 6;
    enum Page
    {
        General,
        GroupingLevels,
        SortOrder,
        SummaryValues
    };

    explicit TfrmRptWiz(QWidget* parent = nullptr, Prompter* prompter = nullptr);

    QString ReportName;
    QString TableName;
    QStringList TableList;
    QStringList AvailableFields;
    QList<int> AvailableFieldTypes; // FldType of each available field
    QStringList SelectedFields;
    QList<int> SelectedFieldTypes; // FldType of each selected field
    QString GroupFields;
    QString SortFields;
    QString SummaryFields;
    bool ShowDetailSummary = true;
    bool ShowGrandSummary = true;
    bool ShowPageSummary = false;
    bool ShowSummaryView = false;
    bool SortOnly = false;
    bool GroupLevelOnly = false;

    // The source objects offered on the General page: name, kind display name and kind code, and
    // the fields of a source with their types (the engine's reads, given by the command).
    struct Source
    {
        QString name;
        QString kindName;
        int kindCode = 0;
    };
    QList<Source> Sources;
    std::function<QList<std::pair<QString, int>>(const QString&)> readFields;
    // Opens "reportsetup.html" through the main window's help opener.
    std::function<void()> openHelp;

    // Shows the starting page (the dialog runner runs the dialog after this).
    void prepare();
    // Stores the active page and runs the close check; closes with Accepted when it passes.
    void accept() override;
    // Shows a page, storing the one being left.
    void showPage(Page page);
    Page activePage() const;

    // The General page.
    QComboBox* edTableName() const { return m_edTableName; }
    QLineEdit* edReportName() const { return m_edReportName; }
    QListWidget* SrcList() const { return m_srcList; }
    QListWidget* DstList() const { return m_dstList; }
    void chooseTable(const QString& itemText);
    void IncBtnClick();
    void IncAllBtnClick();
    void ExclBtnClick();
    void ExclAllBtnClick();
    // The Grouping Levels and Sort Order pages (0-based rows).
    QComboBox* edGpFld(int level) const { return m_groupFields.at(level); }
    QToolButton* btnGrpFldOrder(int level) const { return m_groupOrders.at(level); }
    QCheckBox* chkGpFldSummary(int level) const { return m_groupSummaries.at(level); }
    QComboBox* sortField(int row) const { return m_sortFields.at(row); }
    QToolButton* btnSortFieldOrder(int row) const { return m_sortOrders.at(row); }
    // Rebuilds a grouping or sort drop-down's items as its list opens.
    void dropDownOpened(QComboBox* box);
    // The Summary Values page.
    QTreeWidget* tlSummary() const { return m_tlSummary; }
    QRadioButton* rbDetailAndSummary() const { return m_detailAndSummary; }
    QRadioButton* rbSummaryOnly() const { return m_summaryOnly; }
    QCheckBox* chkGrandSummary() const { return m_grand; }
    QCheckBox* chkPageSummary() const { return m_page; }
    QCheckBox* chkSummaryView() const { return m_summaryView; }
    // A click on a check cell (column 1 Sum ... 6 Skip null/0).
    void tlSummaryCellClick(int row, int column);

    // The order of an order button: 1 ascending, 2 descending.
    static int orderOf(const QToolButton* button);
    static void setOrder(QToolButton* button, int order);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillList(QListWidget* list, const QStringList& names, const QList<int>& types);
    void storePage(int page);
    void showGeneral();
    void showGrouping();
    void showSort();
    void showSummary();
    void rebuildSummaryFields();
    void moveEntries(bool toSelected, bool all);
    void updateButtons();
    void updateCaption();
    bool closeCheck();
    void fail(const QString& text, bool error, QWidget* focus);
    QStringList groupFieldNames() const;

    Prompter* m_prompter;
    QString m_initialName;
    bool m_filling = false;
    QTabWidget* m_pages = nullptr;
    QComboBox* m_edTableName = nullptr;
    QLineEdit* m_edReportName = nullptr;
    QListWidget* m_srcList = nullptr;
    QListWidget* m_dstList = nullptr;
    QPushButton* m_inc = nullptr;
    QPushButton* m_incAll = nullptr;
    QPushButton* m_excl = nullptr;
    QPushButton* m_exclAll = nullptr;
    QLabel* m_lbGroupingLevels = nullptr;
    QList<QComboBox*> m_groupFields;
    QList<QToolButton*> m_groupOrders;
    QList<QCheckBox*> m_groupSummaries;
    QList<QComboBox*> m_sortFields;
    QList<QToolButton*> m_sortOrders;
    QTreeWidget* m_tlSummary = nullptr;
    QList<int> m_summaryTypes;
    QRadioButton* m_detailAndSummary = nullptr;
    QRadioButton* m_summaryOnly = nullptr;
    QCheckBox* m_grand = nullptr;
    QCheckBox* m_page = nullptr;
    QCheckBox* m_summaryView = nullptr;
    QPushButton* m_help = nullptr;
    int m_shownPage = -1;
};

// Comma-text entries "encoded name=value" split into decoded names and values.
struct WizardEntry
{
    QString field;
    int value = 0;
};
QList<WizardEntry> wizardEntries(const QString& commaText);
QString wizardEntryText(const QList<WizardEntry>& entries);

} // namespace tavrin
