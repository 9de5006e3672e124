#pragma once
// Read-only view of what the generator will call an object and its fields
// (their variable names), the SQL of a view or custom view, and the error text
// the engine holds for the object.

#include <QDialog>
#include <QIcon>
#include <QList>
#include <QPair>

#include <functional>

class QDialogButtonBox;
class QPlainTextEdit;
class QTabWidget;
class QTreeWidget;

namespace tavrin {

// What the dialog shows of one object, read from the engine by the caller.
struct ObjectVariables
{
    QString name;                          // TblName
    QString variable;                      // TblVar
    QString tableType;                     // TblType ("TABLE", "VIEW", "REPORT", ...)
    int imageIndex = -1;                   // by the object's kind; -1: no image
    QList<QPair<QString, QString>> fields; // FldName, FldParm in field order
};

class TfrmProperties : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmProperties(QWidget* parent = nullptr);

    QString SQL;
    QString Error;
    ObjectVariables object;
    std::function<QIcon(int)> imageForIndex; // the main window's image list

    // Runs the dialog modally; never true, since there is no OK button.
    bool Execute();
    // Fills the dialog from SQL, Error and object; run by showing it.
    void FormShow();

    QTabWidget* PageControl() const { return m_pageControl; }
    QTreeWidget* vgVariables() const { return m_variables; }
    QPlainTextEdit* mmSQL() const { return m_sql; }
    QPlainTextEdit* mmError() const { return m_error; }
    QDialogButtonBox* DlgButtons() const { return m_buttons; }
    bool isPageShown(const QString& title) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void AddVariableRow(const QString& caption, const QString& value, int imageIndex);

    QTabWidget* m_pageControl;
    QWidget* m_tsVariables;
    QWidget* m_tsSQL;
    QWidget* m_tsError;
    QTreeWidget* m_variables;
    QPlainTextEdit* m_sql;
    QPlainTextEdit* m_error;
    QDialogButtonBox* m_buttons;
};

} // namespace tavrin
