#pragma once
// The query builder dialog: the SELECT statement of a view or custom view, composed in the visual
// builder ("Builder") or written in the editor ("SQL"), run against the project's database with the
// rows on "Result". Made once with the main window and prepared again by every caller:
//
//   QBType, QBMode, Name, SQL (the statement to start from), EditMode, edName enabled; Execute();
//   after true: Name, SQL, CopySettings.
//
// Closing with OK checks the name and the statement and registers a new view or custom view with
// the engine (a view is created in the database first); in edit mode the caller applies the change.

#include "querymodel.h"

#include <QDialog>
#include <QIcon>
#include <QList>
#include <QString>

class QAction;
class QDialogButtonBox;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;
class QTabWidget;
class QToolBar;
class QWidget;

namespace tavrin {

class TMainForm;
class QueryBuilderWidget;

enum class TqbMode
{
    qbView,
    qbCustomView,
    qbSQLEditor
};

// The last parse error the builder reported.
TParserError& lastParseError();
void ResetParseError();

class TfrmQueryBuilder : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmQueryBuilder(TMainForm& form);
    ~TfrmQueryBuilder() override;

    // Properties, in their order.
    TqbType QBType() const { return m_qbType; }
    void setQBType(TqbType type) { m_qbType = type; }
    QString SQL() const;
    void setSQL(const QString& sql) { FSQL = sql; }
    bool CopySettings() const { return m_copySettings; }
    void setCopySettings(bool on);
    QString Name() const;
    void setName(const QString& name);
    bool EditMode() const { return m_editMode; }
    void setEditMode(bool on) { m_editMode = on; }
    TqbMode QBMode() const { return m_qbMode; }
    void setQBMode(TqbMode mode);

    // Shows the dialog modally; true when it was closed with OK.
    bool Execute();

    // The showing steps (run by Execute before the dialog shows).
    void FormShow();
    void FillMetadataFromProject();
    // The page control's changing event; target null: no page change, only keeping in step.
    bool PagesChanging(QWidget* target);
    void ShowParseError();
    void ExecuteClick();
    void LoadSQLClick();
    void SaveSQLAsClick();
    void ClearClick();
    void HelpClick();
    // The close checks of OK; true when the dialog may close.
    bool OKCheck();
    // Clicks OK: closes with OK when the checks pass.
    void btnOKClick();
    void TablesClick(bool down);
    void CopySettingsClick();

    QString FSQL;
    QTabWidget* Pages() const { return m_pages; }
    QWidget* tsSQLBuilder() const { return m_builderPage; }
    QWidget* tsSQL() const { return m_sqlPage; }
    QWidget* tsResult() const { return m_resultPage; }
    QPlainTextEdit* mmSQL() const { return m_editor; }
    QTableWidget* DBGrid() const { return m_grid; }
    QueryBuilderWidget* FQueryBuilder() const { return m_builder; }
    QLineEdit* edName() const { return m_name; }
    QAction* action(const QString& name) const;
    bool resultVisible() const { return m_resultShown; }
    // The image index the copy-settings toggle shows, in the menu images: on or off.
    int copySettingsImage() const;
    // The dialog's menu images: the check boxes drawn at creation.
    const QList<QIcon>& menuImages() const { return m_menuImages; }

protected:
    void done(int result) override;

private:
    void showPage(QWidget* page);
    void setResultVisible(bool visible);
    void updateCaption();
    void fillGrid();
    QString builderSQL() const;

    TMainForm& m_form;
    TqbType m_qbType = TqbType::qbSQL;
    TqbMode m_qbMode = TqbMode::qbView;
    bool m_editMode = false;
    bool m_copySettings = true;
    QList<QIcon> m_menuImages;
    bool m_loading = false;
    bool m_resultShown = false;
    QString FCaption;
    QString m_initialName;
    QToolBar* m_mainBar;
    QTabWidget* m_pages;
    QWidget* m_builderPage;
    QWidget* m_sqlPage;
    QWidget* m_resultPage;
    QPlainTextEdit* m_editor;
    QTableWidget* m_grid;
    QueryBuilderWidget* m_builder;
    QLineEdit* m_name;
    QDialogButtonBox* m_buttons;
};

} // namespace tavrin
