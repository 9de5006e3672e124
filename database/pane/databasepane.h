#pragma once
// The Database pane: the project's objects as a tree (the database, the six
// groups, the objects with their generate state, their supported fields) over
// the tree and search box of the main window's docked pane, the mirror rows of
// the tables grid, and the commands of the tree's context menu and of the
// "Edit" menu.
//
// The tree's nodes carry no engine data: an object is found by its group's
// caption and its name, a field by its name below its object's node. The
// engine is asked through ObjectTreeEngine, by name, each time; without one
// the pane behaves as with no database loaded.

#include "app/mainformarea.h"
#include "app/prompter.h"

#include "objectkinds.h"
#include "objecttreeengine.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QDialog;
class QLineEdit;
class QMenu;
class QPoint;
class QRect;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace tavrin {

struct TCustomScript;

class DatabasePane : public MainFormArea
{
    Q_OBJECT
public:
    // The window's pane, created with the tables grid on first use.
    static DatabasePane& of(TMainForm& form);
    explicit DatabasePane(TMainForm& form);
    ~DatabasePane() override;

    // The engine; shared with the caller. Null: none.
    void setEngine(std::shared_ptr<ObjectTreeEngine> engine);
    ObjectTreeEngine* engine() const { return m_engine.get(); }
    // The engine's current table and field for bookmarks; null without an engine.
    CurrentSelection* selection() const { return m_selection.get(); }

    QTreeWidget* TreeView1() const { return m_tree; }
    QLineEdit* edSearchTreeView() const { return m_search; }
    QTreeWidget* tlTables() const;
    QMenu* TreeViewPopupMenu() const { return m_popupMenu; }
    QMenu* EditMenu() const { return m_editMenu; }

    // The commands of the context menu and the "Edit" menu, by component name, in menu order.
    static const QStringList& commandNames();
    QAction* command(const QString& name) const { return m_commands.value(name); }
    // Commands whose dialogs come with other areas get their handler here; a
    // command without a handler stays disabled whatever its rule says.
    void setCommandHandler(const QString& name, const std::function<void()>& handler);
    bool hasCommandHandler(const QString& name) const { return bool(m_handlers.value(name)); }
    // Runs a command's handler whatever the command's enabled state (that follows the tree's menu).
    void runHandler(const QString& name);
    // Puts the "Edit" menu into the window's menu bar, and the pane's handlers on the
    // window's commands and timers, once those exist.
    void installOnForm();

    // Runs a modal dialog; tests answer instead of a person.
    void setDialogRunner(std::function<int(QDialog&)> runner) { m_runDialog = std::move(runner); }
    // The definition of a database view, read from the database; nullopt when it cannot be read.
    void setViewDefinitionReader(std::function<std::optional<QString>(const QString&)> reader)
    {
        m_viewDefinition = std::move(reader);
    }

    // --- Tree and grid ---
    void BrowseData();
    void ClearTree();
    void AddTableNode(const QString& name);
    void RefreshTableNode(const QString& name, QTreeWidgetItem* node, QTreeWidgetItem* row);
    QTreeWidgetItem* FindTableNode(const QString& name, bool select);
    void UpdateTableSequence();
    void UpdateTreeViewOrder(const QString& AType);
    QTreeWidgetItem* rootNode() const;
    QTreeWidgetItem* groupNode(const QString& caption) const;
    QTreeWidgetItem* groupRow(const QString& caption) const;

    // --- Handlers of the tree ---
    void TreeView1Change(QTreeWidgetItem* node);
    // Whether the selection may move to the node.
    bool TreeView1Changing(QTreeWidgetItem* node);
    void TreeView1Click();
    QString TreeView1Hint(QTreeWidgetItem* node);
    void TreeView1CustomDrawItem(QTreeWidgetItem* node);
    void TreeView1DblClick();
    void SearchTreeViewTimerTimer();
    void edSearchTreeViewKeyDown();
    void dxBarBtnShowLoadedTablesOnlyClick();
    void dpDatabaseClose();
    // Right click: false when no menu is to show.
    bool TreeView1NodeContextMenu(QTreeWidgetItem* node);
    void Timer2Timer();
    void TreeViewPopupMenuPopup();
    // A mouse button released over the tree at a point of its viewport.
    void TreeView1MouseUp(Qt::MouseButton button, const QPoint& position);
    // Where a node's generate state image is drawn, in viewport coordinates; empty without one.
    QRect stateIconRect(QTreeWidgetItem* node) const;
    // Whether a node is drawn disabled (a linked table with an error text).
    static bool isDrawnDisabled(const QTreeWidgetItem* node);

    // The tree's mode: 1 while the changing guard runs, 2 when the next selection
    // must refresh a node without loading its table, else 0.
    int treeTag() const { return m_treeTag; }
    void setTreeTag(int tag) { m_treeTag = tag; }
    // Keeps the change handler from running while the scope lives.
    class ChangeHandlerDetached
    {
    public:
        explicit ChangeHandlerDetached(DatabasePane& pane) : m_pane(pane) { ++m_pane.m_changeDetached; }
        ~ChangeHandlerDetached() { --m_pane.m_changeDetached; }
        ChangeHandlerDetached(const ChangeHandlerDetached&) = delete;
        ChangeHandlerDetached& operator=(const ChangeHandlerDetached&) = delete;

    private:
        DatabasePane& m_pane;
    };

    // --- Object tree commands and helpers ---
    bool IsShowLoadedTablesOnly();
    bool IsLoaded(const QString& ATableName);
    QString LoadedTables(bool IncludeCustomFiles);
    QString GetNewName(const QString& ABaseName) const;
    bool HasTableGen();
    bool IsObjectNodeSelected() const;
    void EnsureTableLoaded(const QString& name);
    void RefreshTableGenStates(const QString& name);
    void RefreshReportImages();
    void SyncReportNode(const QString& name);
    void UpdateEventsTree();
    const TCustomScript* eventScriptOf(const QTreeWidgetItem* item) const;
    // How many event scripts the tree's leaves hold.
    int eventScriptCount() const;
    void dxBarBtnSyncTableClick();
    void dxBarBtnPropertiesClick();
    void dxBarBtnUnloadTableClick();
    void dxBarBtnSortTablesClick();
    void dxBarBtnDeleteInvalidObjectsClick();

    // The engine's current table; empty when none (GetCurrentTable).
    QString currentTableName() const;
    // The identifier quotes of the loaded database's kind.
    QuotePair sqlQuotes() const;

private:
    // Nodes and rows made for a group node or group row, added to it at once (see BrowseData).
    struct PendingItems;
    void addTableNode(const QString& name, PendingItems& pending);
    void attachToTree();
    void createCommands();
    ObjectTreeEngine& requireEngine() const;
    bool connected() const;
    // The selection handler's work for an object or field node; false when it stopped at a load error.
    bool selectObjectNode(QTreeWidgetItem* node, int level);
    void toggleGenerate(QTreeWidgetItem* node);
    void showFieldGrid(const QString& name, bool clearFirst);
    void focusFieldRow(const QString& field);
    void postPageMessage(int page);
    void removeObjectNodeAndRow(const QString& groupCaption, const QString& name);
    QTreeWidgetItem* objectNodeOfSelection() const;

    QTreeWidget* m_tree;
    QLineEdit* m_search;
    std::shared_ptr<ObjectTreeEngine> m_engine;
    std::unique_ptr<EngineSelection> m_selection;
    QMenu* m_popupMenu = nullptr;
    QMenu* m_editMenu = nullptr;
    QHash<QString, QAction*> m_commands;
    QHash<QString, std::function<void()>> m_handlers;
    std::function<int(QDialog&)> m_runDialog;
    std::function<std::optional<QString>(const QString&)> m_viewDefinition;
    QPointer<QTimer> m_popupTimer;
    QPointer<QTimer> m_searchTimer;
    bool m_installed = false;
    int m_treeTag = 0;
    int m_changeDetached = 0;
};

} // namespace tavrin
