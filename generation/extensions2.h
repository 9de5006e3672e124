#pragma once
// The extensions dialog: the template extension packages of the working folder, their enabled state
// in the project (or, without a project, the program's default package of each type), their notes,
// code, scripts and style sheets, and the settings an enabled package declares for the project, its
// tables and its fields. In the tag modes it is the picker of a custom view or edit tag template and
// hands the chosen package's settings back as JSON.

#include "extensionrules.h"
#include "fieldtemplates.h"
#include "inspectorsarea.h"

#include "formats/vyextension2.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QDialogButtonBox;
class QMenu;
class QPlainTextEdit;
class QTabWidget;
class QTreeWidgetItem;
class QsciScintilla;

namespace widgets {
class VerticalGrid;
}

namespace tavrin {

class BandedTreeGrid;
class PreviewBrowser;
class PreviewLoader;
class TMainForm;

// What the dialog reads and writes of the open project.
class ExtensionEngine
{
public:
    struct Field
    {
        QString name;
        QString htmlTag;
        QString validate;
        int dateFormat = 0;
    };
    struct Table
    {
        QString name;
        QString type;
        QString reportType;
        QList<Field> fields;
    };

    explicit ExtensionEngine(TMainForm& form) : m_form(form) {}
    virtual ~ExtensionEngine();

    bool ProjInit() const;
    // The project's entry of a package: nullopt when there is none, else its Enabled.
    std::optional<bool> extensionEnabled(const QString& id) const;
    virtual void setExtensionEnabled(const QString& id, bool enabled);
    bool ExtensionExist(const QString& id) const;
    virtual void AddExtension(const QString& id, const QString& templateName, const QString& manifestFile);
    QVariant GetExtProjAtt(const QString& id, const QString& attribute) const;
    virtual void SetExtProjAtt(const QString& id, const QString& attribute, const QVariant& value);
    QVariant GetExtTblAtt(const QString& id, const QString& table, const QString& attribute) const;
    virtual void SetExtTblAtt(const QString& id, const QString& table, const QString& attribute,
                              const QVariant& value);
    QVariant GetExtFldAtt(const QString& id, const QString& table, const QString& field,
                          const QString& attribute) const;
    virtual void SetExtFldAtt(const QString& id, const QString& table, const QString& field,
                              const QString& attribute, const QVariant& value);
    QString JavaScripts() const;
    void setJavaScripts(const QString& list);
    QString StyleSheets() const;
    void setStyleSheets(const QString& list);
    // The objects listed on the Tables and Fields pages, in database order: loaded ones that are no
    // custom files; the engine's current table and field are kept.
    QList<Table> tables() const;

private:
    TMainForm& m_form;
};

// One package as the package grid lists it.
struct ExtensionPackage
{
    QString ID;
    QString Name;
    QString Version;
    QString Type;
    QString Author;
    QString Description;
    QString File;
    bool Enabled = false;
    QString XmlFile;
    QString Script;
    QString Stylesheet;
    QString Code;
};

class TfrmExtension : public QDialog, public ApplyToAllTarget
{
    Q_OBJECT
public:
    explicit TfrmExtension(TMainForm& form, std::unique_ptr<ExtensionEngine> engine = {},
                           QWidget* parent = nullptr);
    ~TfrmExtension() override;

    QString FCaption;
    QString FSettings;
    int FNewID = -1;

    // Makes the description browser in its host panel; without one the Notes page stays empty.
    std::function<std::unique_ptr<PreviewBrowser>(QWidget* host)> createBrowser;
    PreviewLoader* loader = nullptr;
    // Waits the given milliseconds while events are processed (the browser's start-up).
    std::function<void(int)> wait;

    bool Execute();
    void FormShow();
    // The write-back of the settings grids (also on Cancel).
    void FormClose();
    void LoadExtensions();
    void UpdateCaption();
    QString GetProjectSettingsJson() const;
    void ApplyColToAll() override;
    void ApplyRowToAll() override;

    bool isExtensionsMode() const { return FCaption == extensions::ExtensionsCaption; }
    bool projectMode() const;

    // The package table and its current row (-1: none).
    const QList<ExtensionPackage>& packages() const { return m_packages; }
    int currentPackage() const { return m_current; }
    void setCurrentPackage(int index);
    // The Enabled cell's edit (what a click on the check box does).
    void tvExtEditValueChanged(int index, bool enable);
    void tvExtFocusedRecordChanged();
    // Entering the Advanced page: false (and an error box for a missing manifest) when it may not open.
    bool pcExtPageChanging();
    void pcExtChange();
    void BuildSettingGrids();
    void dgProjExit();
    void dgTblExit();
    void dgFldExit();
    void ExtensionPopupMenuPopup();
    void UpdateWB();

    QTabWidget* pcExt() const { return m_pcExt; }
    QTabWidget* pcExt2() const { return m_pcExt2; }
    QTabWidget* pcAdvanced() const { return m_pcAdvanced; }
    QWidget* tsGeneral() const { return m_tsGeneral; }
    QWidget* tsAdvanced() const { return m_tsAdvanced; }
    QWidget* tsDesc() const { return m_tsDesc; }
    QWidget* tsCode() const { return m_tsCode; }
    QWidget* tsScript() const { return m_tsScript; }
    QWidget* tsStylesheet() const { return m_tsStylesheet; }
    QWidget* tsProj() const { return m_tsProj; }
    QWidget* tsTbl() const { return m_tsTbl; }
    QWidget* tsFld() const { return m_tsFld; }
    BandedTreeGrid* dgExt() const { return m_dgExt; }
    widgets::VerticalGrid* dgProj() const { return m_dgProj; }
    BandedTreeGrid* dgTbl() const { return m_dgTbl; }
    BandedTreeGrid* dgFld() const { return m_dgFld; }
    QDialogButtonBox* buttons() const { return m_buttons; }
    QAction* miApplyColToAll() const { return m_applyColumn; }
    QAction* miApplyRowToAll() const { return m_applyRow; }
    // The description page last written; empty before the first.
    QString descriptionFile() const { return m_descriptionFile; }
    // Data rows of a settings grid (group rows left out), in grid order.
    QList<QTreeWidgetItem*> dataRows(BandedTreeGrid* grid) const;
    // A settings column's value in a row of the Tables or Fields grid (invalid: null).
    QVariant cellValue(BandedTreeGrid* grid, QTreeWidgetItem* row, const QString& column) const;
    void setCellValue(BandedTreeGrid* grid, QTreeWidgetItem* row, const QString& column,
                      const QVariant& value);
    // Whether a page of a tab widget is shown.
    static bool isPageVisible(QTabWidget* tabs, QWidget* page);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    struct Column
    {
        QString name;
        QString type; // upper case
        extensions::ColumnKind kind = extensions::ColumnKind::Text;
        formats::vyextension2::TXMLAttributeType attribute;
    };

    void buildPackageGrid();
    void fillPackageGrid();
    QTreeWidgetItem* packageRow(int index) const;
    bool readPackage(const formats::vyextension2::ManifestFile& found, ExtensionPackage& package) const;
    bool enabledInDefaults(const ExtensionPackage& package) const;
    void writeDefaults(const ExtensionPackage& package, bool enable);
    void setPageVisible(QTabWidget* tabs, QWidget* page, bool visible);
    void ResetBandedView(BandedTreeGrid* grid, bool withField);
    void AddAttributeColumns(BandedTreeGrid* grid, const QList<Column>& columns);
    void AddAttributeRows(const QList<Column>& columns);
    QTreeWidgetItem* groupRow(BandedTreeGrid* grid, QTreeWidgetItem* parent, const QString& text);
    QTreeWidgetItem* addDataRow(BandedTreeGrid* grid, QTreeWidgetItem* group);
    QVariant projectValue(const Column& column) const;
    QList<extensions::SettingsColumn> projectColumns() const;
    const QList<Column>& columnsOf(BandedTreeGrid* grid) const;
    BandedTreeGrid* activeSettingsGrid() const;
    void applyToAll(bool wholeRow);
    void tsDescShow();
    void scheduleUpdateWB();
    void cellMouseUp(BandedTreeGrid* grid, QTreeWidgetItem* item, int column);
    // "Table", "Type" (and "Field"): the fixed columns before the settings.
    int fixedColumnCount(BandedTreeGrid* grid) const;

    TMainForm& m_form;
    std::unique_ptr<ExtensionEngine> m_engine;
    QList<ExtensionPackage> m_packages;
    int m_current = -1;
    formats::vyextension2::TXMLVyextensionType m_manifest;
    QList<Column> m_projColumns;
    QList<Column> m_tblColumns;
    QList<Column> m_fldColumns;
    bool m_filling = false;
    bool m_settingsLoaded = false;
    bool m_closed = false;

    QTabWidget* m_pcExt;
    QWidget* m_tsGeneral;
    QWidget* m_tsAdvanced;
    BandedTreeGrid* m_dgExt;
    QTabWidget* m_pcExt2;
    QWidget* m_tsDesc;
    QWidget* m_wpDesc;
    QWidget* m_tsCode;
    QsciScintilla* m_code;
    QWidget* m_tsScript;
    QPlainTextEdit* m_script;
    QWidget* m_tsStylesheet;
    QPlainTextEdit* m_stylesheet;
    QTabWidget* m_pcAdvanced;
    QWidget* m_tsProj;
    widgets::VerticalGrid* m_dgProj;
    QWidget* m_tsTbl;
    BandedTreeGrid* m_dgTbl;
    QWidget* m_tsFld;
    BandedTreeGrid* m_dgFld;
    QMenu* m_popup;
    QAction* m_applyColumn;
    QAction* m_applyRow;
    QDialogButtonBox* m_buttons;
    std::unique_ptr<PreviewBrowser> m_browser;
    bool m_browserTried = false;
    bool m_wbPending = false;
    QTemporaryDir m_descriptionFolder;
    QString m_descriptionFile;
};

// The dialog in a tag mode, as the field inspectors use it.
class ExtensionTagDialog : public TagExtensionDialog
{
public:
    explicit ExtensionTagDialog(TMainForm& form);
    ~ExtensionTagDialog() override;
    void setCaption(const QString& caption) override { m_dialog->FCaption = caption; }
    void setSettings(const QString& settings) override { m_dialog->FSettings = settings; }
    bool Execute() override { return m_dialog->Execute(); }
    QString settingsJson() const override { return m_dialog->GetProjectSettingsJson(); }
    QString currentPackageCode() const override;
    TfrmExtension& dialog() const { return *m_dialog; }

private:
    std::unique_ptr<TfrmExtension> m_dialog;
};

// The "Extensions" command: the dialog in the extensions mode, offered to the window's apply-to-all
// commands while it runs.
void dxBarBtnExtClick(TMainForm& form);
// The description page in the web engine: no script, no context menu, web addresses go to the user's
// browser.
std::unique_ptr<PreviewBrowser> createDescriptionBrowser(TMainForm& form, QWidget* host);

} // namespace tavrin
