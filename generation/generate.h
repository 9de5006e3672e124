#pragma once
// The output selection dialog: every file the template produces for the
// project, by project object, with the choice to write it ("Output") and to
// write a page without the common header and footer. The choices are the
// engine's: read when the dialog opens, written back however it closes.

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace tavrin {

class TMainForm;

// Comma text: entries holding a blank, a comma or a double quote go in double
// quotes, inner double quotes doubled.
QString toGenListText(const QStringList& entries);

class TfrmGenerate : public QDialog
{
    Q_OBJECT
public:
    static constexpr const char* StateKey = "GenerateForm";
    enum Column
    {
        columnFileName = 0,
        columnOutput = 1,
        columnNoHeaderFooter = 2,
        columnRemark = 3,
        columnID = 4
    };
    // Data role of a cell's value: "True", "False" or null.
    static constexpr int ValueRole = Qt::UserRole + 1;
    // Data role of a row's picture number (-1: the system's icon for the extension).
    static constexpr int ImageRole = Qt::UserRole + 2;

    explicit TfrmGenerate(TMainForm& form);
    ~TfrmGenerate() override;

    // Shows the dialog; true when it was closed with "Generate".
    bool Execute();

    void FormShow();
    void LoadOutputStates();
    void UpdateParentCheck(QTreeWidgetItem* row, int column);
    // The remembered column (1 or 2) takes the value on every row that has one.
    void SetColumnChecks(bool value);
    // A left click on a check cell of the focused row.
    void toggleCell(QTreeWidgetItem* row, int column);
    void btnSelectAllClick();
    void btnUnselectAllClick();
    void miOutputAllClick();
    void miOutputNoneClick();
    void miExpandClick();
    void miCollapseClick();
    void miResetDefaultOutputClick();
    void edSearchCurChange(const QString& text);
    // Writes the choices back; false when the dialog must stay open.
    bool FormClose(bool ok);
    static int GetFileImageIndex(const QString& fileName);

    QTreeWidget* tlGenerate() const { return m_tree; }
    QLineEdit* edSearch() const { return m_search; }
    static QVariant cell(const QTreeWidgetItem* row, int column);

    void done(int result) override;

private:
    void AddObjectNodes(const QString& kind);
    void SetFileImages(QTreeWidgetItem* objectRow);
    void BestFitColumns();
    void setCell(QTreeWidgetItem* row, int column, const QVariant& value);
    void addFileRow(QTreeWidgetItem* parent, const QString& fn, const QString& remark, const QString& id);

    TMainForm& m_form;
    QTreeWidget* m_tree;
    QLineEdit* m_search;
    QMenu* m_popup;
    int m_chosenColumn = -1;
};

} // namespace tavrin
