#pragma once
// The "Filter Editor": the supported fields of one table beside a text box for
// a filter expression. A field dragged into the box arrives as an identifier
// quoted for the loaded database's kind; dropped at the very start of the text
// it arrives as a complete double-quoted string instead.
//
// Calling order: create the dialog, set FTableName and the filter text of
// mmWhere, run it; on OK (result 1) the trimmed text of mmWhere is the filter.

#include <QDialog>
#include <QString>

class QDialogButtonBox;
class QLabel;
class QPlainTextEdit;
class QPoint;
class QSplitter;
class QTreeWidget;

namespace tavrin {

class TMainForm;

class TSQLBuilderForm : public QDialog
{
    Q_OBJECT
public:
    explicit TSQLBuilderForm(TMainForm& form);
    ~TSQLBuilderForm() override;

    // The table whose fields are offered; the caller sets it before showing.
    QString FTableName;

    QTreeWidget* tlWhereFlds() const { return m_fields; }
    QPlainTextEdit* mmWhere() const { return m_where; }
    QLabel* lbNote() const { return m_note; }
    QDialogButtonBox* RzDialogButtons1() const { return m_buttons; }
    QSplitter* LMDSplitterPanel1() const { return m_splitter; }

    void FormCreate();
    // Fills the field list; run when the dialog is shown.
    void FormShow();
    // The character index under a point of the text box's viewport.
    int CharPosInMemo(const QPoint& point) const;
    // Whether a drag from the source may drop at the point; moves the caret there.
    bool mmWhereDragOver(QObject* source, const QPoint& point);
    // Inserts the selected field at the point when the drag came from the field list.
    void mmWhereDragDrop(QObject* source, const QPoint& point);
    // The text a field arrives as at a character position.
    QString quotedFieldText(const QString& fieldName, int position) const;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    TMainForm& m_form;
    QSplitter* m_splitter;
    QTreeWidget* m_fields;
    QPlainTextEdit* m_where;
    QLabel* m_note;
    QDialogButtonBox* m_buttons;
    bool m_shown = false;
};

} // namespace tavrin
