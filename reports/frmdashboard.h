#pragma once
// The dashboard report dialog: the dashboard's name, its layout type and the grid of its items,
// each a summary or crosstab report or a chart of an object ("object|chart"), with a width and a
// height in pixels. The commands give the offered entries and the stored items and write the rows
// back after OK.

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class QComboBox;
class QLineEdit;
class QTreeWidget;

namespace tavrin {

class Prompter;
class ProjectObjectList;

class TfrmDashboard : public QDialog
{
    Q_OBJECT
public:
    TfrmDashboard(const ProjectObjectList& tableList, QWidget* parent = nullptr,
                  Prompter* prompter = nullptr);

    QString ReportName;
    QString OldReportName;
    bool IsAdd = false;
    QString FCaption = QStringLiteral("Dashboard");

    // One choice of the "Item" column: a report's name, or an object's name, "|" and a chart name.
    struct Entry
    {
        QString text;
        int image = -1;
    };
    // The offered entries without the blank one, which the dialog puts first itself.
    QList<Entry> Entries;
    // One grid row: the item text and the size, empty text for an unused row.
    struct Item
    {
        QString text;
        QString width;
        QString height;
    };
    // The stored items shown in edit mode.
    QList<Item> Items;
    // Opens "dashboardsetup.html" through the main window's help opener.
    std::function<void()> openHelp;

    // Shows the name, the type and the rows (the dialog runner runs the dialog after this).
    void prepare();
    void accept() override;

    QLineEdit* edName() const { return m_edName; }
    QComboBox* cbType() const { return m_cbType; }
    QTreeWidget* gDashboard() const { return m_grid; }
    int rowCount() const;
    QComboBox* itemBox(int row) const;
    QLineEdit* widthBox(int row) const;
    QLineEdit* heightBox(int row) const;
    // The grid's rows in order, unused ones included.
    QList<Item> rows() const;

private:
    void addRow(const Item& item);
    void updateCaption();
    void fail(const QString& text, bool error, QWidget* focus);

    const ProjectObjectList& m_tableList;
    Prompter* m_prompter;
    bool m_filling = false;
    QLineEdit* m_edName = nullptr;
    QComboBox* m_cbType = nullptr;
    QTreeWidget* m_grid = nullptr;
};

// The dashboard items the rows give, in grid order: name "Item" n (numbered over the used rows),
// type "Chart" for "object|chart", else "Table", the object and the chart, and the sizes (0 when
// empty or not a number).
struct DashboardItemPlan
{
    QString name;
    QString type;
    QString table;
    QString chart;
    int width = 0;
    int height = 0;
};
QList<DashboardItemPlan> dashboardItemPlans(const QList<TfrmDashboard::Item>& rows);

} // namespace tavrin
