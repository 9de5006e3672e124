#pragma once
// The code repository: a modeless window listing the snippets of the working
// folder's "code" folder that suit the kind of place selected in the events
// tree, and inserting the chosen one into the code tab's editor.

#include <QDialog>
#include <QList>
#include <QString>

class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;

namespace tavrin {

class TMainForm;

class TfrmCodeRepository : public QDialog
{
    Q_OBJECT
public:
    // One row of the list (tblExt).
    struct Row
    {
        int ID = 0;
        QString Name;
        QString Version;
        QString Type;
        QString Author;
        QString Description;
        QString File;
        QString Code;
        QString Script;
    };

    explicit TfrmCodeRepository(TMainForm& form);

    // 0 "Server", 1 "Client", 2 "Template".
    int kind() const { return m_kind; }
    void setKind(int kind) { m_kind = kind; }
    // Message 1127: another kind reloads the list; a number outside 0 to 2 is ignored.
    Q_INVOKABLE void kindMessage(int wParam);
    void LoadCode();
    const QList<Row>& rows() const { return m_rows; }
    int loadCount() const { return m_loads; }
    QTreeWidget* dgExt() const { return m_grid; }
    QTabWidget* pcExt() const { return m_pages; }
    QPushButton* addButton() const { return m_add; }
    // The row under the grid's cursor; nullptr on a group or without one.
    const Row* currentRow() const;
    bool selectRow(int id);
    // The text "Add" inserts for a row: script, code, rendered when it holds template code.
    QString textToInsert(const Row& row);
    void DialogButtonsClickOk();
    void dgExtDblClick();
    void DialogButtonsClickCancel();
    // The description as HTML (Markdown, raw HTML kept out).
    static QString DescriptionHtml(const QString& markdown);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void currentRowChanged();

    TMainForm& m_form;
    int m_kind = 0;
    int m_lastId = -1;
    int m_loads = 0;
    QList<Row> m_rows;
    QTreeWidget* m_grid;
    QTabWidget* m_pages;
    QPlainTextEdit* m_code;
    QTextBrowser* m_description;
    QPlainTextEdit* m_script;
    QPushButton* m_add;
    QPushButton* m_close;
};

} // namespace tavrin
