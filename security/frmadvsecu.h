#pragma once
// The "Advanced Security" dialog: user-ID fields per table, static user levels with their rights per
// table and for anonymous visitors, dynamic user-level tables, and the login options. The Security
// tab's "Advanced" command fills it, runs it and writes back; the dialog itself writes the user-ID
// settings and the user-level field's input settings on OK.

#include "security/advsecurules.h"
#include "security/userlevels.h"

#include "engine/client/engineclient.h"

#include <QDialog>
#include <QTreeWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;
class QToolBar;
class QToolButton;

namespace widgets {
class VerticalGrid;
}

namespace tavrin {

struct CreatedSupportTable;
class DropDownComboBox;
class TMainForm;
class TfrmUserLevel;

// The level tree; dragging a level asks the dialog first.
class LevelTree : public QTreeWidget
{
    Q_OBJECT
public:
    using QTreeWidget::QTreeWidget;
    std::function<bool(QTreeWidgetItem* item)> canDrag;
    std::function<void(QTreeWidgetItem* source, QTreeWidgetItem* target)> dropped;

protected:
    void startDrag(Qt::DropActions actions) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

// The project database's object and an object's field by name; null handles when there is none.
qelvo20::client::EngineDatabase databaseOf(TMainForm& form);
qelvo20::client::EngineTable tableOf(TMainForm& form, const QString& name);
qelvo20::client::EngineField fieldOf(const qelvo20::client::EngineTable& table, const QString& name);

struct TableLevels
{
    QString table;
    security::TTableSecurity levels;
};

struct TableAnonymous
{
    QString table;
    int permit = 0;
};

class TfrmAdvSecu : public QDialog
{
    Q_OBJECT
public:
    static inline const QString Disabled = QStringLiteral("(Disabled)");
    // The permission columns of TableGrid from the second on: caption and bit.
    static const QList<std::pair<QString, int>>& permissionColumns();

    TfrmAdvSecu(TMainForm& form, TfrmUserLevel& nameDialog, QWidget* parent = nullptr);

    // Shows the dialog; true when it closed with OK and the dialog's own part is written.
    bool Execute();

    // --- What the caller fills in and reads back ---
    QString DefaultUserLevels() const { return m_defaultUserLevels.Text(); }
    void setDefaultUserLevels(const QString& text);
    // Reading brings every list in line with the level tree.
    const QList<TableLevels>& UserLevels();
    void setUserLevels(const QList<TableLevels>& levels) { m_userLevels = levels; }
    QList<TableAnonymous>& AnonymousUser() { return m_anonymousUser; }
    QString UserIDField() const;
    void setUserIDField(const QString& value);
    QString ParentUserIDField() const;
    void setParentUserIDField(const QString& value);
    QString UserLevelField() const;
    void setUserLevelField(const QString& value);

    // --- Controls ---
    LevelTree* TreeView1() const { return m_tree; }
    QStackedWidget* PageControl() const { return m_pages; }
    QWidget* tsUserID() const { return m_tsUserID; }
    QWidget* tsUserLevels() const { return m_tsUserLevels; }
    QWidget* tsUserLogin() const { return m_tsUserLogin; }
    QTabWidget* pcUserLevels() const { return m_pcUserLevels; }
    QWidget* tsStaticUserLevels() const { return m_tsStatic; }
    QWidget* tsDynamicUserLevels() const { return m_tsDynamic; }
    QTableWidget* UserIDGrid() const { return m_userIDGrid; }
    QTableWidget* TableGrid() const { return m_tableGrid; }
    widgets::VerticalGrid* vgUserLoginOptions() const { return m_options; }
    QCheckBox* chkUseDynamicUserLevel() const { return m_chkDynamic; }
    QPushButton* btnCreateTables() const { return m_btnCreateTables; }
    QPushButton* btnMigrate() const { return m_btnMigrate; }
    QComboBox* combo(const QString& name) const;
    QAction* levelAction(const QString& name) const; // "AddUserLevel", "DeleteUserLevel", ...
    QMenu* HeaderMenu() const { return m_headerMenu; }
    QMenu* PopupMenu1() const { return m_treeMenu; }

    // --- Tree and pages ---
    QTreeWidgetItem* UserLevelsNode() const;
    QTreeWidgetItem* rootNode(const QString& caption) const;
    void SelectRootNode(const QString& caption);
    // Selects a child of "User Levels" by its index; the add and copy commands queue it.
    void SelectUserLevel(int index);
    void TreeView1Change(QTreeWidgetItem* node);
    // Sets the tree menu's items before it opens.
    void PopupMenu1Popup();
    QString FLevel() const { return m_level; }
    // The names of the level nodes from "Default" on, in tree order.
    QStringList treeLevelNames() const;
    void FormShow();
    void LoadUserIDGrid();
    void UpdateDynamicButtons();
    void chkUseDynamicUserLevelChange(bool byUser);
    void dxBarCbUserLevelFieldChange();

    // --- The dynamic levels' tables in the project's database ---
    // Creates the user-level and permission tables (the fixed levels written into the first) and,
    // once the project has them, names them and their fields in the seven combos.
    void btnCreateTablesClick();
    // Puts the created tables and their chosen fields into the seven combos, then the message.
    void AdoptCreatedTables(const QList<CreatedSupportTable>& created);
    // Copies the static levels and their permissions into the chosen tables, in one transaction.
    void btnMigrateClick();

    // --- Levels and the permissions grid ---
    void AddUserLevelClick();
    void CopyUserLevelClick();
    void EditUserLevelClick();
    void DeleteUserLevelClick();
    // In-place rename of the selected user level; false (old name kept) when refused.
    bool TreeView1Edited(QTreeWidgetItem* node, const QString& newText);
    // Moves a level before another; false when refused or not confirmed.
    bool TreeView1DragDrop(QTreeWidgetItem* source, QTreeWidgetItem* target);
    // The rights of the node's level (the selected node when null), one row per object.
    void FillTableGrid(QTreeWidgetItem* node = nullptr);
    // A mouse release over the grid: row -1 for the header.
    void TableGridMouseUp(int row, int column, Qt::MouseButton button);
    void SelectAll1Click();
    void UnselectAll1Click();
    // A permission cell's value: its column's bit when granted, "0" when not.
    static QString permissionCell(const QTableWidgetItem* cell);
    static void setPermissionCell(QTableWidgetItem* cell, const QString& value);
    int headerMenuBit() const { return m_headerBit; }
    void setHeaderMenuBit(int bit) { m_headerBit = bit; }

    // --- Dynamic page and login options ---
    void cbTableNameFldButtonClick();
    void edFieldsEditPropertiesButtonClick();
    void fillLoginOptionItems();

    // --- Closing ---
    security::CloseCheckInput closeCheckInput() const;
    bool CheckUserIDSettings();
    bool FormCloseQuery();
    // Shows the login options page with the row focused, then the message.
    void RejectLoginOption(const QString& message, const QString& row);
    void accept() override;

private:
    void createUserIDPage();
    void createUserLevelsPage();
    void createLoginPage();
    void buildTree();
    void showPage(QWidget* page, const QString& caption, const QString& level = {});
    bool isUserLevelNode(const QTreeWidgetItem* node) const;
    void setLevelCombo(QComboBox* combo, const QString& value);
    QString levelComboValue(const QComboBox* combo) const;
    void fillFieldCombo(QComboBox* combo, const QStringList& names, const QString& first);
    void fillObjectCombo(DropDownComboBox* combo);
    bool userTableWarning(const QString& level);
    // A table's list in the default list's order, each level with the table's right or 0.
    security::LevelList inDefaultOrder(const security::LevelList& levels) const;
    int anonymousIndex(const QString& table) const;
    void addLevel(int permit, const QString& name);
    bool runNameDialog(QString& name, int& permit, const QStringList& inUse);
    void focusTarget(const security::CloseStep& step);
    void writeBack();
    void userIdRowFocused(int row);
    // Shows a field name in a row's "User ID Field" cell and, on the focused row, in its drop-down.
    void setUserIdCell(int row, const QString& field);
    void applyLevelFieldState();

    TMainForm& m_form;
    TfrmUserLevel& m_nameDialog;
    security::TTableSecurity m_defaultUserLevels;
    QList<TableLevels> m_userLevels;
    QList<TableAnonymous> m_anonymousUser;
    QString m_level;
    bool m_showing = false;
    int m_headerBit = 0;

    LevelTree* m_tree;
    QStackedWidget* m_pages;
    QWidget* m_tsUserID;
    QWidget* m_tsUserLevels;
    QWidget* m_tsUserLogin;
    QTabWidget* m_pcUserLevels;
    QWidget* m_tsStatic;
    QWidget* m_tsDynamic;
    QTableWidget* m_userIDGrid;
    QTableWidget* m_tableGrid;
    widgets::VerticalGrid* m_options;
    QCheckBox* m_chkDynamic;
    QPushButton* m_btnCreateTables;
    QPushButton* m_btnMigrate;
    QToolBar* m_levelBar;
    QMenu* m_treeMenu;
    QMenu* m_headerMenu;
};

} // namespace tavrin
