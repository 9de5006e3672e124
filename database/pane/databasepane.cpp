/*
 * Builds the tree of a project's database objects together with the tables grid, and opens the
 * object whose node is chosen. BrowseData reads the engine's objects into both views; a guarded
 * selection model asks TreeView1Changing before the current node moves, and TreeView1Change then
 * loads the object and sets up the field grid, settings, events and tabs. Levels carry meaning
 * throughout: 0 is the database, 1 a group, 2 an object, 3 a field. Commands come from one table,
 * run through handlers found by name, and are enabled when a menu opens. setEngine has to come
 * first, and the form's state holds the object list and busy flags these steps share.
 */
#include "databasepane.h"
#include "settingcommands.h"

#include "widgets/guardedselectionmodel.h"

#include "objecttreeimages.h"
#include "treefinders.h"

#include "app/codetabarea.h"
#include "app/databasearea.h"
#include "app/fieldsgridarea.h"
#include "app/frmproperties.h"
#include "app/guards.h"
#include "app/inspectorsarea.h"
#include "app/mainform.h"
#include "app/reportsarea.h"
#include "app/tablesgridarea.h"
#include "app/utilities.h"

#include "database/databasetab.h"
#include "database/dbkinds.h"
#include "database/dropdowncombobox.h"
#include "database/linkedtablescommand.h"

#include "formats/aspcodebase.h"
#include "reports/reportcommands.h"

#include <QAction>
#include <QCollator>
#include <QCursor>
#include <QDockWidget>
#include <QEvent>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <stdexcept>

namespace tavrin {

namespace {

// The delegate and stateIconRect both work from these sizes, so the icon is clickable where it is
// drawn. Change them here only.
constexpr int stateIconSize = 16;
constexpr int stateIconGap = 2;
// The greyed look is kept in a data role of its own and not in the item's enabled flag, so a
// greyed node can still be selected, opened and deleted.
constexpr int drawnDisabledRole = Qt::UserRole + 42;

// Repaints once at the end of a bulk change (the begin/end update of a tree or grid).
class UpdatesOff
{
public:
    // Remembers the setting it found, which makes nesting work: RefreshTableNode inside BrowseData
    // restores "off", and only the outer scope turns updates on again. The widget must outlive the
    // scope.
    explicit UpdatesOff(QWidget* widget) : m_widget(widget), m_was(widget->updatesEnabled())
    {
        m_widget->setUpdatesEnabled(false);
    }
    ~UpdatesOff() { m_widget->setUpdatesEnabled(m_was); }
    // A copy would restore the setting a second time, and too early.
    UpdatesOff(const UpdatesOff&) = delete;
    UpdatesOff& operator=(const UpdatesOff&) = delete;

private:
    QWidget* m_widget;
    bool m_was;
};

// Draws an object node's generate state image in front of its image, and a
// linked table with an error text greyed out.
class ObjectTreeDelegate : public QStyledItemDelegate
{
public:
    ObjectTreeDelegate(std::function<void(const QModelIndex&)> beforeDraw, QObject* parent)
        : QStyledItemDelegate(parent), m_beforeDraw(std::move(beforeDraw))
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The hook runs before the roles are read, so what it stores on the node shows in this
        // same paint. It asks the engine and can throw, and an exception must not travel through
        // Qt's event handling.
        try {
            m_beforeDraw(index);
        } catch (...) {
            // Drawing never fails: the node keeps the state it had.
        }
        QStyleOptionViewItem itemOption(option);
        // Only this copy of the style option loses the enabled state; the item itself is
        // untouched.
        if (index.data(drawnDisabledRole).toBool())
            itemOption.state &= ~QStyle::State_Enabled;
        const QVariant state = index.data(StateImageRole);
        // A missing or negative state means no icon, and the text then keeps its usual place.
        if (state.isValid() && state.toInt() >= 0) {
            // Centres the icon in the row: in a row 20 high with its top at 100, the icon starts
            // at 100 + (20 - 16) / 2 = 102. The item's own drawing then begins 16 + 2 = 18 pixels
            // further right.
            const QRect box(option.rect.left() + 1,
                            option.rect.top() + (option.rect.height() - stateIconSize) / 2, stateIconSize,
                            stateIconSize);
            objectTreeStateImage(state.toInt()).paint(painter, box);
            itemOption.rect.setLeft(option.rect.left() + stateIconSize + stateIconGap);
        }
        QStyledItemDelegate::paint(painter, itemOption, index);
    }

    // Adds the same 18 pixels that paint takes for the icon; without them long names would be cut
    // off. The height is at least 18, which leaves one pixel above and below the icon.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const QVariant state = index.data(StateImageRole);
        if (state.isValid() && state.toInt() >= 0)
            size.rwidth() += stateIconSize + stateIconGap;
        size.setHeight(std::max(size.height(), stateIconSize + 2));
        return size;
    }

private:
    std::function<void(const QModelIndex&)> m_beforeDraw;
};

// Lets a lambda serve as an event filter. The handler's answer is the filter's answer: true keeps
// the event from the watched widget, false lets the widget handle it as well. The parent owns the
// hook and must live as long as whatever the handler captured.
class EventHook : public QObject
{
public:
    EventHook(QObject* parent, std::function<bool(QEvent*)> handler)
        : QObject(parent), m_handler(std::move(handler))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        Q_UNUSED(watched);
        return m_handler(event);
    }

private:
    std::function<bool(QEvent*)> m_handler;
};

// The node behind a model index of the tree (the widget keeps its own mapping to itself).
QTreeWidgetItem* itemOfIndex(QTreeWidget* tree, const QModelIndex& index)
{
    if (!index.isValid())
        return nullptr;
    QList<int> rows;
    // Collects the row numbers from the index up to the top, then follows them down again. The
    // third field of the second object in the first group gives 0, 0, 1, 2.
    for (QModelIndex step = index; step.isValid(); step = step.parent())
        rows.prepend(step.row());
    QTreeWidgetItem* node = tree->topLevelItem(rows.takeFirst());
    for (const int row : rows) {
        // A row without an item gives null, which ends the walk instead of being followed.
        if (!node)
            return nullptr;
        node = node->child(row);
    }
    return node;
}

void expandWithAllBelow(QTreeWidgetItem* node)
{
    node->setExpanded(true);
    for (int index = 0; index < node->childCount(); ++index)
        expandWithAllBelow(node->child(index));
}

// One menu command. The name is the action's object name and also the key for its handler and its
// enable rule, so a changed name must be changed in TreeViewPopupMenuPopup and in the
// setCommandHandler calls too.
struct CommandEntry
{
    const char* name;
    const char* caption;
    bool separatorBefore;
};

// The order here is the order in both menus. A new entry stays disabled until it has a rule in
// TreeViewPopupMenuPopup and a handler.
const CommandEntry commandTable[] = {
    {"dxBarBtnSyncTable", "Synchronize Table", false},
    {"dxBarBtnUnloadTable", "Unload Table", false},
    {"dxBarBtnAddCustomField", "Add Custom Field", true},
    {"dxBarBtnDeleteCustomField", "Delete Custom Field", false},
    {"dxBarBtnEditCustomField", "Edit Custom Field", false},
    {"dxBarBtnAddLinkTable", "Add Linked Tables", true},
    {"dxBarBtnDeleteLinkTable", "Delete Linked Table", false},
    {"dxBarBtnAddView", "Create View", true},
    {"dxBarBtnAlterView", "Alter View", false},
    {"dxBarBtnDropView", "Drop View", false},
    {"dxBarBtnAddCustomView", "Add Custom View", true},
    {"dxBarBtnDeleteCustomView", "Delete Custom View", false},
    {"dxBarBtnEditCustomView", "Edit Custom View", false},
    {"dxBarBtnConvertCustomView", "Convert Custom View to View", false},
    {"dxBarBtnAddReport", "Add Summary Report", true},
    {"dxBarBtnAddReportC", "Add Crosstab Report", false},
    {"dxBarBtnAddReportD", "Add Dashboard Report", false},
    {"dxBarBtnAddCalendarReport", "Add Calandar Report", false},
    {"dxBarBtnDeleteReport", "Delete Report", false},
    {"dxBarBtnEditReport", "Edit Report", false},
    {"dxBarBtnAddFile", "Add File", true},
    {"dxBarBtnDeleteFile", "Delete File", false},
    {"dxBarBtnEditFile", "Edit File", false},
    {"dxBarBtnProperties", "Object Properties", true},
    {"dxBarBtnDeleteInvalidObjects", "Delete Invalid Objects", false},
};

QString name(const char* text)
{
    return QString::fromLatin1(text);
}

const QString sortQuestion =
    QStringLiteral("Are you sure you want to sort the tables alphabetically? Existing display order of "
                   "tables will be lost.\r\n"
                   "Fields and menu items will NOT be affected. This action cannot be undone.");

} // namespace

// ---------------------------------------------------------------- set-up

DatabasePane& DatabasePane::of(TMainForm& form)
{
    // The form's direct children serve as the register of panes, so a pane already there is found
    // again and no second one is made.
    auto* pane = form.findChild<DatabasePane*>(QString(), Qt::FindDirectChildrenOnly);
    if (!pane)
        pane = new DatabasePane(form);
    // Tried on every call, because the first one can come before the View menu exists. Once
    // installed it returns at once.
    pane->installOnForm();
    return *pane;
}

DatabasePane::DatabasePane(TMainForm& form)
    : MainFormArea(form), m_tree(form.databaseArea().TreeView1()),
      m_search(form.databaseArea().edSearchTreeView())
{
    // Dialogs are shown through this function object, so the code that fills a dialog does not
    // depend on how it is run. The default waits until the dialog is closed.
    m_runDialog = [](QDialog& dialog) { return dialog.exec(); };
    attachToTree();
    createCommands();
    // The window's menus and timers come after its areas; the pane joins them once they stand.
    QMetaObject::invokeMethod(this, &DatabasePane::installOnForm, Qt::QueuedConnection);
}

DatabasePane::~DatabasePane() = default;

void DatabasePane::setEngine(std::shared_ptr<ObjectTreeEngine> engine)
{
    // The selection is built on this very engine object, so the two are replaced together. With a
    // null engine there is no selection either, and currentTableName answers with an empty name.
    m_engine = std::move(engine);
    m_selection = m_engine ? std::make_unique<EngineSelection>(*m_engine) : nullptr;
}

QTreeWidget* DatabasePane::tlTables() const
{
    return form().tablesGrid().tlTables();
}

void DatabasePane::attachToTree()
{
    m_tree->setHeaderHidden(true);
    m_tree->setIndentation(19);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    // Node texts are the names by which objects are found in the engine, so they are not to be
    // edited in place.
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);

    // The selection model and the delegate belong to the tree and can outlive the pane. Their
    // lambdas test this pointer first; with the pane gone, every move is allowed and nothing is
    // prepared for drawing.
    QPointer<DatabasePane> self(this);
    QItemSelectionModel* old = m_tree->selectionModel();
    auto* guarded = new GuardedSelectionModel(m_tree->model(), m_tree, [self](const QModelIndex& index) {
        if (!self)
            return true;
        bool allowed = true;
        QTreeWidgetItem* target = itemOfIndex(self->m_tree, index);
        self->form().guarded([&] { allowed = self->TreeView1Changing(target); });
        return allowed;
    });
    m_tree->setSelectionModel(guarded);
    // A view does not delete the selection model it gave up, so that is done here, after the new
    // one is in place.
    delete old;
    // The tree widget announces its current node and selection from the model it was made with; with
    // the guarded model in its place the announcements come from here.
    QTreeWidget* tree = m_tree;
    connect(guarded, &QItemSelectionModel::currentChanged, m_tree,
            [tree](const QModelIndex& current, const QModelIndex& previous) {
                emit tree->currentItemChanged(itemOfIndex(tree, current), itemOfIndex(tree, previous));
            });
    connect(guarded, &QItemSelectionModel::selectionChanged, m_tree,
            [tree] { emit tree->itemSelectionChanged(); });
    m_tree->setItemDelegate(new ObjectTreeDelegate(
        [self](const QModelIndex& index) {
            // The greyed state belongs to the node as a whole, so preparing it for the first
            // column is enough.
            if (!self || index.column() != 0)
                return;
            QTreeWidgetItem* node = itemOfIndex(self->m_tree, index);
            if (node)
                self->TreeView1CustomDrawItem(node);
        },
        m_tree));

    // A count above zero mutes this handler. Code that clears, moves or deletes nodes relies on
    // that, since Qt then picks another current node, which would otherwise be opened.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (m_changeDetached == 0)
            form().guarded([this, current] { TreeView1Change(current); });
    });
    connect(m_tree, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        form().guarded([this, position] {
            if (TreeView1NodeContextMenu(m_tree->itemAt(position))) {
                // Starting the timer anew means that a second request within its interval still
                // opens one menu. Without the timer the menu opens straight away.
                if (m_popupTimer) {
                    m_popupTimer->stop();
                    m_popupTimer->start();
                } else {
                    Timer2Timer();
                }
            }
        });
    });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this,
            [this] { form().guarded([this] { TreeView1DblClick(); }); });
    // Item views receive mouse and tooltip events on their viewport, and itemAt expects viewport
    // coordinates, so the filter sits there and not on the tree itself.
    m_tree->viewport()->installEventFilter(new EventHook(this, [this](QEvent* event) {
        if (event->type() == QEvent::ToolTip) {
            const auto* help = static_cast<QHelpEvent*>(event);
            QString hint;
            form().guarded([&] { hint = TreeView1Hint(m_tree->itemAt(help->pos())); });
            if (hint.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), hint, m_tree->viewport());
            // The tip was shown or hidden here, so the tree must not handle the event too.
            return true;
        }
        // The press has already moved the current node by the time the release arrives. The click
        // is handled first, then a possible hit on the state icon, and the tree still gets the
        // event for its own work.
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint position = mouse->position().toPoint();
            const Qt::MouseButton button = mouse->button();
            form().guarded([&] {
                if (button == Qt::LeftButton)
                    TreeView1Click();
                TreeView1MouseUp(button, position);
            });
        }
        return false;
    }));
    // The filter sees the key before the edit box does, so the box still holds the old text. That
    // is why the key only starts a timer and the text is read when it fires.
    m_search->installEventFilter(new EventHook(this, [this](QEvent* event) {
        if (event->type() == QEvent::KeyPress)
            form().guarded([this] { edSearchTreeViewKeyDown(); });
        return false;
    }));
}

const QStringList& DatabasePane::commandNames()
{
    // Built on the first call and kept, in the order of the command table.
    static const QStringList names = [] {
        QStringList list;
        for (const CommandEntry& entry : commandTable)
            list.append(name(entry.name));
        return list;
    }();
    return names;
}

void DatabasePane::createCommands()
{
    m_popupMenu = new QMenu(m_tree);
    m_popupMenu->setObjectName(QStringLiteral("TreeViewPopupMenu"));
    m_editMenu = new QMenu(tr("&Edit"), &form());
    m_editMenu->setObjectName(QStringLiteral("EditMenu"));
    for (const CommandEntry& entry : commandTable) {
        auto* action = new QAction(tr(entry.caption), this);
        action->setObjectName(name(entry.name));
        // A command stays disabled until a menu is about to open and its rule and handler have
        // been checked.
        action->setEnabled(false);
        const QString commandName = name(entry.name);
        // The handler is looked up by name when the action is triggered, so one that is set or
        // replaced later takes effect without a new connection.
        connect(action, &QAction::triggered, this, [this, commandName] { runHandler(commandName); });
        m_commands.insert(commandName, action);
        if (entry.separatorBefore) {
            m_popupMenu->addSeparator();
            m_editMenu->addSeparator();
        }
        // Both menus hold the same action, so its enabled state has to be set only once.
        m_popupMenu->addAction(action);
        m_editMenu->addAction(action);
    }
    for (QMenu* menu : {m_popupMenu, m_editMenu})
        connect(menu, &QMenu::aboutToShow, this,
                [this] { form().guarded([this] { TreeViewPopupMenuPopup(); }); });

    // Commands not named here remain disabled until setCommandHandler gives them a handler.
    setCommandHandler(QStringLiteral("dxBarBtnSyncTable"), [this] { dxBarBtnSyncTableClick(); });
    setCommandHandler(QStringLiteral("dxBarBtnUnloadTable"), [this] { dxBarBtnUnloadTableClick(); });
    setCommandHandler(QStringLiteral("dxBarBtnProperties"), [this] { dxBarBtnPropertiesClick(); });
    setCommandHandler(QStringLiteral("dxBarBtnAddLinkTable"), [this] { dxBarBtnAddLinkTableClick(form()); });
    setCommandHandler(QStringLiteral("dxBarBtnDeleteInvalidObjects"),
                      [this] { dxBarBtnDeleteInvalidObjectsClick(); });
}

void DatabasePane::setCommandHandler(const QString& commandName, const std::function<void()>& handler)
{
    // An unknown name throws, so a misspelt command shows up when it is registered and not as a
    // menu item that does nothing.
    if (!m_commands.contains(commandName))
        throw std::invalid_argument("The object tree has no command " + commandName.toStdString() + ".");
    // A second handler for the same command replaces the first.
    m_handlers.insert(commandName, handler);
}

void DatabasePane::runHandler(const QString& commandName)
{
    // Taken as a copy, so the running handler stays intact even if it registers a new one under
    // its own name. A command without a handler gives an empty function and nothing happens.
    const std::function<void()> handler = m_handlers.value(commandName);
    if (handler)
        form().guarded(handler);
}

void DatabasePane::installOnForm()
{
    // May be called repeatedly. Without a View menu it leaves the flag unset, so that a later call
    // can still do the work.
    if (m_installed)
        return;
    QMenu* viewMenu = form().menu(QStringLiteral("ViewMenu"));
    if (!viewMenu)
        return;
    // Set before the calls below, so that a call from them back into this method cannot insert the
    // menu and connect the timers twice.
    m_installed = true;
    SettingCommands::of(form());
    ReportCommands::of(form());
    // Puts the Edit menu in front of the View menu.
    form().menuBar()->insertMenu(viewMenu->menuAction(), m_editMenu);
    form().setCommandHandler(QStringLiteral("dxBarBtnSortTables"), [this] { dxBarBtnSortTablesClick(); });
    form().setCommandHandler(QStringLiteral("dxBarBtnShowLoadedTablesOnly"),
                             [this] { dxBarBtnShowLoadedTablesOnlyClick(); });
    m_popupTimer = form().timer(QStringLiteral("Timer2"));
    if (m_popupTimer)
        connect(m_popupTimer, &QTimer::timeout, this, [this] { form().guarded([this] { Timer2Timer(); }); });
    m_searchTimer = form().timer(QStringLiteral("SearchTreeViewTimer"));
    if (m_searchTimer)
        connect(m_searchTimer, &QTimer::timeout, this,
                [this] { form().guarded([this] { SearchTreeViewTimerTimer(); }); });
    // The filter returns false, so the dock still closes; only the buttons that show its state are
    // brought up to date.
    if (QDockWidget* dock = form().dpDatabase()) {
        dock->installEventFilter(new EventHook(this, [this](QEvent* event) {
            if (event->type() == QEvent::Close)
                form().guarded([this] { dpDatabaseClose(); });
            return false;
        }));
    }
}

// For commands that cannot go on without an engine. Code that merely reads for display tests
// m_engine itself and shows nothing.
ObjectTreeEngine& DatabasePane::requireEngine() const
{
    if (!m_engine)
        throw std::runtime_error("This command needs the project engine, which is not available.");
    return *m_engine;
}

// The order matters: the database object is asked for only when the engine reports at least one
// database.
bool DatabasePane::connected() const
{
    return m_engine && m_engine->DBCnt() > 0 && m_engine->hasDatabase();
}

QString DatabasePane::currentTableName() const
{
    if (!m_selection)
        return {};
    // The remembered object may have been deleted since, so its name counts only while the engine
    // still knows it. A selection exists only together with an engine, so m_engine needs no test
    // here. A non-empty result thus also tells callers that the engine is set.
    const std::optional<QString> name = m_selection->currentTableName();
    if (!name || !m_engine->tableExists(*name))
        return {};
    return *name;
}

QuotePair DatabasePane::sqlQuotes() const
{
    // Without an engine the quotes are those for an unspecified database type.
    return m_engine ? identifierQuotes(*m_engine) : GetSQLQuote(TdbType::dbOther);
}

// ---------------------------------------------------------------- tree and grid

QTreeWidgetItem* DatabasePane::rootNode() const
{
    return m_tree->topLevelItemCount() > 0 ? m_tree->topLevelItem(0) : nullptr;
}

QTreeWidgetItem* DatabasePane::groupNode(const QString& caption) const
{
    // Searches below the database node without selecting what it finds. With an empty tree the
    // answer is null, which callers must expect.
    QTreeWidgetItem* root = rootNode();
    return root ? FindTreeNode(m_tree, root, caption, false) : nullptr;
}

QTreeWidgetItem* DatabasePane::groupRow(const QString& caption) const
{
    return FindTreeListNode(tlTables(), caption, nullptr);
}

void DatabasePane::ClearTree()
{
    {
        UpdatesOff update(m_tree);
        // Clearing moves the current node, and the change handler would act on nodes that are
        // about to go.
        const ChangeHandlerDetached detached(*this);
        m_tree->clear();
    }
    form().state().projectObjects.clear();
}

namespace {

// TextToBool of the value's text; a Boolean is taken as it is, without making the text.
bool readsTrue(const QVariant& value)
{
    return value.typeId() == QMetaType::Bool ? value.toBool() : TextToBool(value.toString());
}

} // namespace

// Nodes and rows are filled before they join their group, and each group takes its own at once: an
// item already shown would announce every cell and child on its own. Whatever was made joins its
// group when the scope ends, also when a read failed on the way (as a tree built item by item would
// have kept them).
struct DatabasePane::PendingItems
{
    // The items listed here have no parent yet, so this struct is their only holder until they
    // join their groups. The group pointers must stay valid until then: the tree and grid must not
    // be cleared while items are pending.
    QHash<QTreeWidgetItem*, QList<QTreeWidgetItem*>> children; // by group node or group row
    QList<QTreeWidgetItem*> nodes;                             // the tree's, in the order made

    ~PendingItems() { addToGroups(); }
    void addToGroups()
    {
        for (auto group = children.begin(); group != children.end(); ++group)
            group.key()->addChildren(group.value());
        // The destructor calls this again after an explicit call; emptied lists keep it from
        // adding the same children twice.
        children.clear();
    }
};

void DatabasePane::BrowseData()
{
    const OverrideCursorScope cursor;
    ClearTree();
    TablesGridArea& grid = form().tablesGrid();
    QTreeWidget* rows = grid.tlTables();
    const UpdatesOff gridUpdate(rows);
    rows->clear();
    // Both views are already empty at this point, so losing the connection leaves no old objects
    // on show.
    if (!connected())
        return;

    const QString type = m_engine->databaseValue(QStringLiteral("DBType"));
    QString databaseName;
    DatabaseTab& tab = form().databaseArea().tab();
    // For server databases the name shown is the one chosen on the database tab, for Oracle the
    // schema, and for the rest the engine's own name. SQL Server is matched as part of the text in
    // any case, whereas the other types must match exactly.
    if (type.contains(QStringLiteral("Microsoft SQL Server"), Qt::CaseInsensitive) ||
        type == QLatin1String("MySQL") || type == QLatin1String("PostgreSQL"))
        databaseName = tab.cbDbName()->currentText();
    else if (type == QLatin1String("Oracle"))
        databaseName = tab.cbSchema()->currentText();
    else
        databaseName = m_engine->databaseValue(QStringLiteral("DBName"));
    form().state().databaseName = databaseName;

    auto* root = new QTreeWidgetItem(m_tree, {databaseName});
    setNodeImage(root, image::Database);
    // Each group gets a node in the tree and a row in the grid under the same caption. They must
    // exist before any object is added, since addTableNode finds both by caption and makes no
    // items when one is missing.
    for (const QString& caption : groupCaptions()) {
        auto* node = new QTreeWidgetItem(root, {caption});
        setNodeImage(node, groupImage(caption));
        grid.addGroupRow(caption);
    }

    form().state().projectObjects.clear();
    QPushButton* connectButton = tab.BtnConnect();
    connectButton->setEnabled(false);
    // The button comes back when the method ends, also when a read throws.
    const ScopeExit enable([connectButton] { connectButton->setEnabled(true); });
    // No events run while the tree is built: a click could otherwise act on a tree half made.
    {
        const UpdatesOff treeUpdate(m_tree);
        // Opens before the first object is read, so that the engine may answer the many single
        // questions of the loop from what it has already fetched. It closes with this block,
        // before the report images are refreshed.
        const ReadingScope reading(*m_engine);
        // Lists the object settings the loop will ask for. A setting newly read in addTableNode or
        // RefreshTableNode belongs here as well, to be fetched along with the rest.
        static const QStringList objectSettings = [] {
            QStringList list = TablesGridArea::rowSettings();
            // These two are needed for the loaded filter and the state icon; they are added only
            // if the grid's list does not have them.
            for (const QString& name : {QStringLiteral("TblLoaded"), QStringLiteral("TblGen")})
                if (!list.contains(name))
                    list.append(name);
            return list;
        }();
        static const QStringList fieldSettings =
            QStringList{QStringLiteral("FldSupport"), QStringLiteral("FldIsPrimaryKey")} +
            TablesGridArea::sortFieldSettings();
        m_engine->readAhead({}, objectSettings, fieldSettings);
        // Asked once before the loop, as the answer holds for all objects.
        const bool loadedOnly = IsShowLoadedTablesOnly();
        const int count = m_engine->tableCount();
        PendingItems pending;
        // Engine positions start at 1. One without an object is skipped, and the walk goes on to
        // the full count.
        for (int position = 1; position <= count; ++position) {
            const std::optional<QString> object = m_engine->tableNameAt(position);
            if (!object)
                continue;
            if (!loadedOnly || m_engine->tableFlag(*object, QStringLiteral("TblLoaded")))
                addTableNode(*object, pending);
        }
        pending.addToGroups();
        // Has to wait until the nodes have joined their groups: the method looks at a node's level
        // and its parent's caption, and a node without a parent would be passed over.
        for (QTreeWidgetItem* node : std::as_const(pending.nodes))
            TreeView1CustomDrawItem(node);
    }
    // Must follow the loop. It checks whether a report's source is in the object list, and a
    // source listed after its report would be missing if this ran for each object in turn.
    RefreshReportImages();
    root->setExpanded(true);
    // Opens the groups but not the objects in them, so the fields stay folded away.
    for (int index = 0; index < root->childCount(); ++index)
        root->child(index)->setExpanded(true);
    for (int index = 0; index < rows->topLevelItemCount(); ++index)
        rows->topLevelItem(index)->setExpanded(true);
    grid.UpdateTableGridChecks();
}

// Adds a single object to a tree already shown, by the same steps as BrowseData: fill, join the
// group, then set the greyed look.
void DatabasePane::AddTableNode(const QString& objectName)
{
    PendingItems pending;
    addTableNode(objectName, pending);
    pending.addToGroups();
    for (QTreeWidgetItem* node : std::as_const(pending.nodes))
        TreeView1CustomDrawItem(node);
}

void DatabasePane::addTableNode(const QString& objectName, PendingItems& pending)
{
    ObjectTreeEngine& engine = requireEngine();
    const ObjectFacts facts = objectFacts(engine, objectName);
    const QString caption = groupOf(facts);
    // An object that belongs to no group gets neither node nor row, but is still added to the
    // object list at the end.
    if (!caption.isEmpty()) {
        QTreeWidgetItem* group = groupNode(caption);
        QTreeWidgetItem* rowGroup = groupRow(caption);
        if (group && rowGroup) {
            const int imageIndex = objectImage(facts);
            // Made without a parent, so its image, state and fields can be set before the tree
            // shows it.
            auto* node = new QTreeWidgetItem(QStringList{objectName});
            pending.children[group].append(node);
            pending.nodes.append(node);
            setNodeImage(node, imageIndex);
            setNodeStateImage(node, engine.tableFlag(objectName, QStringLiteral("TblGen"))
                                        ? stateImage::Generated
                                        : stateImage::NotGenerated);
            QTreeWidgetItem* row = form().tablesGrid().newObjectRow(objectName);
            pending.children[rowGroup].append(row);
            setNodeImage(row, imageIndex);
            // Adds the fields and writes the grid cells while node and row are still outside their
            // views.
            RefreshTableNode(objectName, node, row);
        }
    }
    // Names without a node are listed too, so that GetNewName does not hand them out again and
    // reports can find their source.
    form().state().projectObjects.append(objectName, kindOf(facts));
}

void DatabasePane::RefreshTableNode(const QString& objectName, QTreeWidgetItem* node, QTreeWidgetItem* row)
{
    // Without a row nothing is refreshed, not even the node. The other way round works: with a row
    // and no node, only the grid is written.
    if (!row || !m_engine || !m_engine->tableExists(objectName))
        return;
    ObjectTreeEngine& engine = *m_engine;
    const UpdatesOff treeUpdate(m_tree);
    if (node) {
        // The selected node may be one of the fields removed here. The current node then moves,
        // and that must not open another object.
        const ChangeHandlerDetached detached(*this);
        qDeleteAll(node->takeChildren());
        setNodeStateImage(node, engine.tableFlag(objectName, QStringLiteral("TblGen"))
                                    ? stateImage::Generated
                                    : stateImage::NotGenerated);
    }
    const ObjectFacts facts = objectFacts(engine, objectName);
    // At this point the node has lost its old fields and has its new state icon, but an unknown
    // type gets no fields and no row values.
    if (!isKnownType(facts.type))
        return;
    // A report's row is written as not editable; the rows of the other known types are.
    const bool editable = facts.type != objectType::Report;
    if (node) {
        for (const QString& field : engine.fieldNames(objectName)) {
            const auto supported = engine.fieldValue(objectName, field, QStringLiteral("FldSupport"));
            // Fields the engine calls unsupported, or for which it gives no answer, are left out
            // of the tree.
            if (!supported || !readsTrue(*supported))
                continue;
            const auto key = engine.fieldValue(objectName, field, QStringLiteral("FldIsPrimaryKey"));
            auto* child = new QTreeWidgetItem(node, {field});
            // A primary key field gets an image of its own; an unanswered key setting counts as no
            // key.
            setNodeImage(child, key && readsTrue(*key) ? image::KeyField : image::Field);
        }
        node->setExpanded(false);
    }
    form().tablesGrid().writeObjectRow(row, engine, objectName, editable);
    setNodeImage(row, objectImage(facts));
}

// Searches only the object's own group, so a field or an object elsewhere with the same text is
// not taken for it. With select set, the found node also becomes the current one.
QTreeWidgetItem* DatabasePane::FindTableNode(const QString& objectName, bool select)
{
    if (!m_engine || !m_engine->tableExists(objectName))
        return nullptr;
    // A custom file lives under "Custom Files", not under "Reports".
    const QString caption = groupOf(objectFacts(*m_engine, objectName));
    QTreeWidgetItem* group = caption.isEmpty() ? nullptr : groupNode(caption);
    if (!group)
        return nullptr;
    // Compares with the name as the engine stores it, which is the text the nodes were made from.
    return FindTreeNode(m_tree, group, m_engine->tableText(objectName, QStringLiteral("TblName")), select);
}

void DatabasePane::UpdateTableSequence()
{
    // Without a current object nothing is renumbered. Passing this test also means that the engine
    // is set.
    if (currentTableName().isEmpty())
        return;
    ObjectTreeEngine& engine = *m_engine;
    const BookmarkScope bookmark(form().state().bookmarks, selection());
    QTreeWidget* rows = tlTables();
    const int nameColumn = form().tablesGrid().column(TableColumn::colTableName);
    for (int group = 0; group < rows->topLevelItemCount(); ++group) {
        QTreeWidgetItem* groupRowItem = rows->topLevelItem(group);
        QStringList names;
        QList<int> numbers;
        for (int child = 0; child < groupRowItem->childCount(); ++child) {
            const QString objectName = groupRowItem->child(child)->text(nameColumn);
            // A row the engine does not know keeps no number and gets none.
            const std::optional<QVariant> number = engine.tableValue(objectName, QStringLiteral("TblSeq"));
            if (!number)
                continue;
            // Both lists grow together, so they have the same length when the numbers are dealt
            // out below.
            names.append(objectName);
            numbers.append(number->toInt());
        }
        // The group keeps its own numbers and only shares them out anew in row order. Rows A, B, C
        // with 5, 2, 9 become A 2, B 5, C 9, so no number of another group is touched.
        std::sort(numbers.begin(), numbers.end());
        for (qsizetype k = 0; k < names.size(); ++k)
            engine.setTableValue(names.at(k), QStringLiteral("TblSeq"), numbers.at(k));
    }
}

void DatabasePane::UpdateTreeViewOrder(const QString& AType)
{
    ObjectTreeEngine& engine = requireEngine();
    const BookmarkScope bookmark(form().state().bookmarks, selection());
    const UpdatesOff treeUpdate(m_tree);
    // Moving a node out and back in would move the selection; the selection stays where it was.
    QTreeWidgetItem* selected = m_tree->currentItem();
    const ChangeHandlerDetached detached(*this);
    // Puts the former node back without announcing it. The handler is detached already, but
    // blocking the model's signals keeps other listeners quiet too.
    const auto reselect = [this, selected] {
        if (selected && m_tree->currentItem() != selected) {
            const QSignalBlocker blocker(m_tree->selectionModel());
            m_tree->setCurrentItem(selected);
        }
    };

    if (AType != QLatin1String("FIELD")) {
        // Translates a group caption into the object type to look for. A caption that is not
        // listed gives an empty type, and the tree is left as it is.
        static const QHash<QString, QString> types{{group::Tables, objectType::Table},
                                                   {group::Views, objectType::View},
                                                   {group::CustomViews, objectType::CustomView},
                                                   {group::Reports, objectType::Report},
                                                   {group::LinkedTables, objectType::LinkedTable}};
        const QString type = types.value(AType);
        QTreeWidgetItem* group = type.isEmpty() ? nullptr : groupNode(AType);
        if (!group)
            return;
        const int count = engine.tableCount();
        // Each node is moved to the end of its group in engine order, which leaves the whole group
        // in that order. Nodes A, B, C with the engine order C, A, B go through A B C, then B C A,
        // then C A B. A node the walk does not meet ends up in front.
        for (int position = 1; position <= count; ++position) {
            const std::optional<QString> objectName = engine.tableNameAt(position);
            if (!objectName || engine.tableText(*objectName, QStringLiteral("TblType")) != type)
                continue;
            QTreeWidgetItem* node = FindTreeNode(m_tree, group, *objectName, false);
            if (!node)
                continue;
            // Taking a node out of the tree loses its expanded state, so it is noted first and set
            // again afterwards.
            const bool expanded = node->isExpanded();
            group->addChild(group->takeChild(group->indexOfChild(node)));
            if (expanded)
                node->setExpanded(true);
        }
        reselect();
        return;
    }

    QTreeWidgetItem* objectNode = objectNodeOfSelection();
    const QString current = currentTableName();
    // Fields are reordered only when the selected node belongs to the engine's current object;
    // otherwise one object's field order would be applied to the nodes of another.
    if (!objectNode || nodeLevel(objectNode) != 2 || current.isEmpty() ||
        objectNode->text(0) != engine.tableText(current, QStringLiteral("TblName")))
        return;
    // Works like the object loop: every field moves to the end in turn.
    for (const QString& field : engine.fieldNames(current)) {
        QTreeWidgetItem* node = FindTreeNode(m_tree, objectNode, field, false);
        if (node)
            objectNode->addChild(objectNode->takeChild(objectNode->indexOfChild(node)));
    }
    reselect();
    // The engine's current field is selected last and overrides the node put back just before. The
    // change handler is still detached, so the object is not opened again.
    const QString currentField = engine.currentFieldName(current);
    if (!currentField.isEmpty())
        FindTreeNode(m_tree, objectNode, currentField, true);
}

// Turns a selected field into the object it belongs to. Any other node comes back unchanged,
// including the database, a group or null, so callers must test the level themselves.
QTreeWidgetItem* DatabasePane::objectNodeOfSelection() const
{
    QTreeWidgetItem* node = m_tree->currentItem();
    if (node && nodeLevel(node) == 3)
        node = node->parent();
    return node;
}

// ---------------------------------------------------------------- selection

bool DatabasePane::TreeView1Changing(QTreeWidgetItem* node)
{
    // While the tag is 1, TreeView1Click does nothing. It is cleared on every way out.
    m_treeTag = 1;
    const ScopeExit reset([this] { m_treeTag = 0; });
    // A script being stored belongs to the current table: it stays current until the store is done.
    if (form().state().FSavingEvent)
        return false;
    // No target counts as level 0. The database and group nodes can be reached while the field
    // grid is being filled; objects and fields cannot, since they would fill it again midway.
    const int level = node ? nodeLevel(node) : 0;
    return level <= 1 || !form().state().fieldsGridBusy;
}

void DatabasePane::TreeView1Change(QTreeWidgetItem* node)
{
    // A change that arises while an object is being opened is ignored, as is the loss of the
    // current node.
    if (form().state().fieldsGridBusy || !node)
        return;
    QTabWidget* pages = form().PageControl1();
    // Noted before the object is opened, because that shows and hides tabs and can change the
    // current page. The message sent at the end thus carries the page that was in front before.
    const int page = pages->currentIndex();
    const int level = nodeLevel(node);

    // The database node opens the settings page and needs neither the engine nor a page message.
    if (level == 0 && m_tree->indexOfTopLevelItem(node) == 0) {
        form().pcMain()->setCurrentWidget(form().tsSettings());
        return;
    }
    if (level == 1 && groupCaptions().contains(node->text(0))) {
        form().tablesGrid().ShowTableGrid();
        form().UpdateStatusBar(false);
        postPageMessage(0);
        return;
    }
    if (level == 2 || level == 3) {
        if (!m_engine)
            return;
        const QString objectName = level == 2 ? node->text(0) : node->parent()->text(0);
        // The object must be in the project's list and known to the engine. If either fails, the
        // page stays as it is and no message is posted.
        if (!form().state().projectObjects.contains(objectName) || !m_engine->tableExists(objectName))
            return;
        // A failed load has already been reported, so the page message is left out.
        if (!selectObjectNode(node, level))
            return;
    }
    postPageMessage(page);
}

bool DatabasePane::selectObjectNode(QTreeWidgetItem* node, int level)
{
    ObjectTreeEngine& engine = *m_engine;
    const QString objectName = level == 2 ? node->text(0) : node->parent()->text(0);
    // Has to be read before the field grid is filled below, because it tells whether the grid
    // still shows this object.
    const QString remembered = currentTableName();
    QTreeWidget* fields = form().fieldsGrid().tlFields();
    AppState& state = form().state();
    const UpdatesOff fieldsUpdate(fields);
    // Keeps the tree's own handlers from opening another object until this one is complete. The
    // scope clears the flag when the load fails or something throws, or the tree would stay
    // blocked.
    state.fieldsGridBusy = true;
    const ScopeExit notBusy([&state] { state.fieldsGridBusy = false; });
    const ObjectFacts facts = objectFacts(engine, objectName);

    if (level == 2) {
        const bool loadable = facts.type == objectType::Table || facts.type == objectType::View ||
                              facts.type == objectType::LinkedTable;
        // Only tables, views and linked tables are loaded on demand. An object already loaded
        // skips this block and keeps its nodes.
        if (loadable && (!engine.tableFlag(objectName, QStringLiteral("TblLoaded")) || m_treeTag == 2)) {
            // The value 2 stands for one selection without loading and without the error check. It
            // is used up here, but the node and row are still refreshed.
            if (m_treeTag == 2) {
                m_treeTag = 0;
            } else {
                EnsureTableLoaded(objectName);
                // The engine's error text decides whether the load worked. With an error the
                // former grid and tabs stay in place.
                const QString error = engine.ProjErr();
                if (!error.isEmpty()) {
                    form().prompter().error(error);
                    return false;
                }
            }
            // When the object has no row in its group this is null, and the refresh then does
            // nothing.
            QTreeWidgetItem* row = FindTreeListNode(tlTables(), objectName, groupRow(groupOf(facts)));
            RefreshTableNode(objectName, node, row);
        }
        showFieldGrid(objectName, true);
    } else {
        // Going from field to field within one object keeps the filled grid. It is filled anew
        // only for another object or when it is empty.
        if (remembered != objectName || fields->topLevelItemCount() == 0)
            showFieldGrid(objectName, true);
        fields->clearSelection();
        // The row is looked for only when the engine's current field is a different one.
        if (engine.currentFieldName(objectName) != node->text(0))
            focusFieldRow(node->text(0));
    }

    form().inspectors().LoadTableSettings();

    QTabWidget* pages = form().PageControl1();
    // Tabs are found by their widget, so their order on the page control does not matter here.
    const auto setTab = [pages](QWidget* tab, bool visible) {
        pages->setTabVisible(pages->indexOf(tab), visible);
    };
    setTab(form().tablesGrid().TabTables(), false);
    // This tab is offered only when there are unsupported fields to show.
    setTab(form().fieldsGrid().TabUnsupFields(),
           form().fieldsGrid().UnSupFieldGrid()->topLevelItemCount() > 0);
    // Custom and dashboard reports get neither the fields tab nor the charts tab; a calendar
    // report loses only the charts tab.
    setTab(form().fieldsGrid().TabFields(), !IsCustomReport(facts) && !IsDashboardReport(facts));
    setTab(form().inspectors().TabTable(), true);
    setTab(form().codeTab().TabEvents(), true);
    setTab(form().reports().TabCharts(),
           !IsCustomReport(facts) && !IsDashboardReport(facts) && !IsCalendarReport(facts));
    form().pcMain()->setCurrentWidget(form().tsGrids());

    UpdateEventsTree();
    QTreeWidget* events = form().codeTab().tvEvents();
    QTreeWidgetItem* event = events->currentItem();
    QTreeWidgetItem* start = event;
    // Follows the events tree down as long as there is just one child, and so stops at the first
    // real choice or at a leaf. With one child that has three children, it selects that child.
    while (event && event->childCount() == 1)
        event = event->child(0);
    if (event && event != start)
        events->setCurrentItem(event);
    return true;
}

void DatabasePane::showFieldGrid(const QString& objectName, bool clearFirst)
{
    form().fieldsGrid().ShowFieldGrid(objectName, clearFirst);
}

void DatabasePane::focusFieldRow(const QString& field)
{
    QTreeWidget* fields = form().fieldsGrid().tlFields();
    // The first row with exactly this name becomes current in the grid and then in the engine.
    // When no row matches, both keep the field they had.
    for (int index = 0; index < fields->topLevelItemCount(); ++index) {
        QTreeWidgetItem* row = fields->topLevelItem(index);
        if (row->text(0) == field) {
            fields->setCurrentItem(row);
            const QString current = currentTableName();
            if (!current.isEmpty())
                m_engine->setCurrentField(current, field);
            return;
        }
    }
}

void DatabasePane::postPageMessage(int page)
{
    form().postMessage(TMainForm::WM_USER + 104, page);
}

void DatabasePane::TreeView1Click()
{
    if (!connected() || m_treeTag == 1)
        return;
    QTreeWidgetItem* node = m_tree->currentItem();
    if (!node)
        return;
    // A click on the node that is already current causes no change signal, so the object is opened
    // again from here. When its fields or events are already in front there is nothing to bring
    // up.
    if (form().pcMain()->currentWidget() == form().tsGrids()) {
        QWidget* page = form().PageControl1()->currentWidget();
        if (page == form().fieldsGrid().TabFields() || page == form().codeTab().TabEvents())
            return;
    }
    TreeView1Change(node);
}

void DatabasePane::TreeView1DblClick()
{
    // Goes to the handler directly, so the action's enabled state plays no part; without a handler
    // the double click does nothing.
    runHandler(QStringLiteral("dxBarBtnEditReport"));
}

QString DatabasePane::TreeView1Hint(QTreeWidgetItem* node)
{
    if (!node || nodeLevel(node) != 2 || !m_engine)
        return {};
    const QString parent = node->parent()->text(0);
    // Tables and views show no error tip; objects in the other groups do if they have an error
    // text.
    if (parent == group::Tables || parent == group::Views)
        return {};
    const BookmarkScope bookmark(form().state().bookmarks, selection());
    const std::optional<QVariant> error =
        m_engine->tableValue(node->text(0), QStringLiteral("TblCustomError"));
    if (error && !error->toString().isEmpty())
        return QStringLiteral("Error: ") + error->toString();
    return {};
}

void DatabasePane::TreeView1CustomDrawItem(QTreeWidgetItem* node)
{
    // Only objects under "Linked Tables" are greyed. The engine is asked at each drawing, so a
    // changed error text shows with the next repaint.
    if (!node || nodeLevel(node) != 2 || node->parent()->text(0) != group::LinkedTables || !m_engine)
        return;
    const BookmarkScope bookmark(form().state().bookmarks, selection());
    const std::optional<QVariant> error =
        m_engine->tableValue(node->text(0), QStringLiteral("TblCustomError"));
    // An object the engine does not know keeps the look it had.
    if (!error)
        return;
    const bool disabled = !error->toString().isEmpty();
    // Called from painting, so the value is written only when it differs. Setting item data asks
    // for a repaint, and doing so each time would keep the tree repainting without end.
    if (node->data(0, drawnDisabledRole).toBool() != disabled)
        node->setData(0, drawnDisabledRole, disabled);
}

bool DatabasePane::isDrawnDisabled(const QTreeWidgetItem* node)
{
    return node && node->data(0, drawnDisabledRole).toBool();
}

void DatabasePane::edSearchTreeViewKeyDown()
{
    // Every key starts the wait again, so the search runs once after typing pauses and not for
    // each letter.
    if (m_searchTimer) {
        m_searchTimer->stop();
        m_searchTimer->start();
    }
}

void DatabasePane::SearchTreeViewTimerTimer()
{
    if (m_tree->topLevelItemCount() == 0)
        return;
    // Stopped here so that one pause leads to one search.
    if (m_searchTimer)
        m_searchTimer->stop();
    // The match is scrolled to the top but not selected, because selecting it would open the
    // object, and might load it, while the user is still typing.
    QTreeWidgetItem* found = FindTreeNodeContaining(m_tree, rootNode(), m_search->text(), false);
    if (found)
        m_tree->scrollToItem(found, QAbstractItemView::PositionAtTop);
}

void DatabasePane::dxBarBtnShowLoadedTablesOnlyClick()
{
    ObjectTreeEngine& engine = requireEngine();
    QAction* button = form().command(QStringLiteral("dxBarBtnShowLoadedTablesOnly"));
    // Stored in the engine before the rebuild, since BrowseData reads the filter from there.
    engine.SetV(QStringLiteral("ShowLoadedTablesOnly"), button && button->isChecked());
    // Taken before the rebuild, which removes the node that was selected.
    const QString current = currentTableName();
    BrowseData();
    if (current.isEmpty())
        return;
    // With the filter on, an object that is not loaded has no node any more, so the first table is
    // chosen instead. Otherwise the former object is selected again.
    if (engine.DynamicLoadDB() && !engine.tableFlag(current, QStringLiteral("TblLoaded"))) {
        QTreeWidgetItem* tables = groupNode(group::Tables);
        if (tables && tables->childCount() > 0)
            m_tree->setCurrentItem(tables->child(0));
    } else {
        FindTableNode(current, true);
    }
}

void DatabasePane::dpDatabaseClose()
{
    // A button that is missing or cannot be checked is passed over.
    for (const char* button : {"dxBarBtnDbs", "dxBarBtnShowTView"}) {
        QAction* action = form().command(QString::fromLatin1(button));
        if (action && action->isCheckable())
            action->setChecked(false);
    }
}

// ---------------------------------------------------------------- context menu and state icons

bool DatabasePane::TreeView1NodeContextMenu(QTreeWidgetItem* node)
{
    if (node) {
        // The menu's rules look at the current node, so the node under the mouse has to be made
        // current before the menu opens. A request on empty space still opens the menu, for the
        // node already selected.
        m_tree->setCurrentItem(node);
        if (nodeLevel(node) == 2 && currentTableName() != node->text(0)) {
            // No menu for a node whose object the engine no longer has.
            if (!m_engine || !m_engine->tableExists(node->text(0)))
                return false;
        }
    }
    return true;
}

void DatabasePane::Timer2Timer()
{
    // The timer would otherwise fire again and reopen the menu.
    if (m_popupTimer)
        m_popupTimer->stop();
    m_popupMenu->popup(QCursor::pos());
}

void DatabasePane::TreeViewPopupMenuPopup()
{
    QTreeWidgetItem* node = m_tree->currentItem();
    // Without a node the level is -1, which matches none of the tests below.
    const int level = node ? nodeLevel(node) : -1;
    const bool objectNode = level == 2;
    const bool fieldNode = level == 3;
    // The level is tested first, so the node is sure to have a parent when its caption is read.
    const auto in = [&](const QString& caption) { return objectNode && node->parent()->text(0) == caption; };
    const bool loaded = m_engine && m_engine->DBCnt() > 0;

    bool customField = false;
    if (fieldNode && m_engine) {
        const QString table = currentTableName();
        const QString field = table.isEmpty() ? QString() : m_engine->currentFieldName(table);
        // A field counts as custom when its SQL text holds more than blanks. Deleting and editing
        // custom fields depend on this.
        if (!field.isEmpty())
            customField = !m_engine->fieldValue(table, field, QStringLiteral("FldSQL"))
                               .value_or(QVariant())
                               .toString()
                               .trimmed()
                               .isEmpty();
    }
    bool invalidShown = false;
    // Looks for a report or custom view with an error image, or a greyed node, and stops at the
    // first. It reads only what the tree shows and does not ask the engine about each object.
    for (QTreeWidgetItemIterator it(m_tree); *it && !invalidShown; ++it) {
        const int imageIndex = nodeImage(*it);
        invalidShown = imageIndex == image::SummaryReportError || imageIndex == image::CustomViewError ||
                       isDrawnDisabled(*it);
    }

    const QHash<QString, bool> rules{
        {QStringLiteral("dxBarBtnAddView"), loaded},
        {QStringLiteral("dxBarBtnAddCustomView"), loaded},
        {QStringLiteral("dxBarBtnAddReport"), loaded},
        {QStringLiteral("dxBarBtnAddReportC"), loaded},
        {QStringLiteral("dxBarBtnAddReportD"), loaded},
        {QStringLiteral("dxBarBtnAddCalendarReport"), loaded},
        {QStringLiteral("dxBarBtnAddFile"), loaded},
        {QStringLiteral("dxBarBtnAddLinkTable"), loaded},
        {QStringLiteral("dxBarBtnSyncTable"), objectNode},
        {QStringLiteral("dxBarBtnAddCustomField"), objectNode},
        {QStringLiteral("dxBarBtnUnloadTable"),
         objectNode && m_engine && m_engine->ProjInit() && m_engine->DynamicLoadDB()},
        {QStringLiteral("dxBarBtnDeleteCustomField"), customField},
        {QStringLiteral("dxBarBtnEditCustomField"), customField},
        {QStringLiteral("dxBarBtnAlterView"), in(group::Views)},
        {QStringLiteral("dxBarBtnDropView"), in(group::Views)},
        {QStringLiteral("dxBarBtnDeleteCustomView"), in(group::CustomViews)},
        {QStringLiteral("dxBarBtnEditCustomView"), in(group::CustomViews)},
        {QStringLiteral("dxBarBtnConvertCustomView"), in(group::CustomViews)},
        {QStringLiteral("dxBarBtnDeleteReport"), in(group::Reports)},
        {QStringLiteral("dxBarBtnEditReport"), in(group::Reports)},
        {QStringLiteral("dxBarBtnDeleteFile"), in(group::CustomFiles)},
        {QStringLiteral("dxBarBtnEditFile"), in(group::CustomFiles)},
        {QStringLiteral("dxBarBtnDeleteLinkTable"), in(group::LinkedTables)},
        {QStringLiteral("dxBarBtnProperties"), IsObjectNodeSelected()},
        {QStringLiteral("dxBarBtnDeleteInvalidObjects"), invalidShown},
    };
    // A command needs both its rule and a handler. A name without a rule reads as false, so a
    // forgotten rule leaves the command disabled.
    for (auto it = m_commands.cbegin(); it != m_commands.cend(); ++it)
        it.value()->setEnabled(rules.value(it.key()) && hasCommandHandler(it.key()));
}

QRect DatabasePane::stateIconRect(QTreeWidgetItem* node) const
{
    // A node without a state icon gives an empty rectangle, which contains no point, so a click on
    // it cannot toggle anything.
    if (!node || nodeStateImage(node) < 0)
        return {};
    const QRect item = m_tree->visualItemRect(node);
    return {item.left() + 1, item.top() + (item.height() - stateIconSize) / 2, stateIconSize, stateIconSize};
}

void DatabasePane::TreeView1MouseUp(Qt::MouseButton button, const QPoint& position)
{
    if (button != Qt::LeftButton)
        return;
    QTreeWidgetItem* node = m_tree->itemAt(position);
    // Only a click on the icon itself switches the flag; a click on the rest of the node just
    // selects it.
    if (node && nodeLevel(node) == 2 && stateIconRect(node).contains(position))
        toggleGenerate(node);
}

void DatabasePane::toggleGenerate(QTreeWidgetItem* node)
{
    // The table inspector's "generate" row, which shows the new value too, comes with the table settings
    // area.
    ObjectTreeEngine& engine = requireEngine();
    const QString objectName = node->text(0);
    const BookmarkScope bookmark(form().state().bookmarks, selection());
    if (!engine.tableExists(objectName))
        return;
    // The old value comes from the engine and not from the icon, so a stale icon cannot turn the
    // change the wrong way. The icon is changed after the engine has been given the new value.
    const bool generated = engine.tableFlag(objectName, QStringLiteral("TblGen"));
    engine.setTableValue(objectName, QStringLiteral("TblGen"), !generated);
    setNodeStateImage(node, generated ? stateImage::NotGenerated : stateImage::Generated);
}

// ---------------------------------------------------------------- helpers of the object commands

bool DatabasePane::IsShowLoadedTablesOnly()
{
    // The filter has meaning only when tables are loaded on demand. Without that, all objects are
    // shown whatever setting is stored.
    if (!m_engine || !m_engine->DynamicLoadDB())
        return false;
    const QVariant value = m_engine->GetV(QStringLiteral("ShowLoadedTablesOnly"));
    // The stored value can be a Boolean or a text; a value never set counts as off.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    return value.isValid() && TextToBool(value.toString());
}

bool DatabasePane::IsLoaded(const QString& ATableName)
{
    // Answers whether the object passes the filter: with the filter off it is true for every name,
    // loaded or not. The engine is used only when the filter is on, which cannot be without an
    // engine.
    return !(IsShowLoadedTablesOnly() && !m_engine->TableLoaded(ATableName));
}

QString DatabasePane::LoadedTables(bool IncludeCustomFiles)
{
    const ProjectObjectList& objects = form().state().projectObjects;
    QStringList names;
    for (int index = 0; index < objects.count(); ++index) {
        // Custom files are left out unless asked for; all other kinds only have to pass the
        // filter.
        if (objects.kindAt(index) == ObjectKind::CustomFile && !IncludeCustomFiles)
            continue;
        if (IsLoaded(objects.nameAt(index)))
            names.append(objects.nameAt(index));
    }
    return names.join(QStringLiteral("\r\n"));
}

QString DatabasePane::GetNewName(const QString& ABaseName) const
{
    const ProjectObjectList& objects = form().state().projectObjects;
    // Takes the lowest free number from 1 up. With Report1 and Report3 in the list, the base name
    // Report gives Report2.
    for (int number = 1;; ++number) {
        QString candidate = ABaseName + QString::number(number);
        if (!objects.contains(candidate))
            return candidate;
    }
}

bool DatabasePane::HasTableGen()
{
    ObjectTreeEngine& engine = requireEngine();
    const BookmarkScope bookmark(form().state().bookmarks, selection());
    const int count = engine.tableCount();
    // Stops at the first object marked for generation.
    for (int position = 1; position <= count; ++position) {
        const std::optional<QString> objectName = engine.tableNameAt(position);
        if (objectName && engine.tableFlag(*objectName, QStringLiteral("TblGen")))
            return true;
    }
    return false;
}

bool DatabasePane::IsObjectNodeSelected() const
{
    QTreeWidgetItem* node = m_tree->currentItem();
    if (!node)
        return false;
    const int level = nodeLevel(node);
    // Counts the database node as well as object nodes; groups and fields do not qualify.
    return level == 0 || level == 2;
}

void DatabasePane::EnsureTableLoaded(const QString& objectName)
{
    ObjectTreeEngine& engine = requireEngine();
    const OverrideCursorScope cursor;
    // Loads only what is not loaded yet and reports nothing itself: the caller has to read ProjErr
    // afterwards.
    if (!engine.TableLoaded(objectName))
        engine.LoadTable(objectName);
}

void DatabasePane::RefreshTableGenStates(const QString& objectName)
{
    ObjectTreeEngine& engine = requireEngine();
    const BookmarkScope bookmark(form().state().bookmarks, selection());
    // No events run during the walk, so no click can take nodes out from under it.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        QTreeWidgetItem* node = *it;
        if (nodeLevel(node) != 2)
            continue;
        // An empty name means all objects. With a name, the walk ends at the first object node
        // that bears it.
        if (!objectName.isEmpty() && node->text(0) != objectName)
            continue;
        const int state = nodeStateImage(node);
        if (state == stateImage::Generated || state == stateImage::NotGenerated) {
            // Cleared first, so that an object the engine no longer knows is left without an icon.
            setNodeStateImage(node, stateImage::None);
            if (engine.tableExists(node->text(0)))
                setNodeStateImage(node, engine.tableFlag(node->text(0), QStringLiteral("TblGen"))
                                            ? stateImage::Generated
                                            : stateImage::NotGenerated);
        }
        if (!objectName.isEmpty())
            break;
    }
}

void DatabasePane::RefreshReportImages()
{
    ObjectTreeEngine& engine = requireEngine();
    const BookmarkScope bookmark(form().state().bookmarks, selection());
    const UpdatesOff treeUpdate(m_tree);
    QTreeWidgetItem* reports = groupNode(group::Reports);
    if (!reports)
        return;
    for (int index = 0; index < reports->childCount(); ++index) {
        QTreeWidgetItem* node = reports->child(index);
        const QString objectName = node->text(0);
        if (!engine.tableExists(objectName))
            continue;
        // Only reports whose source is not in the object list get their image worked out again;
        // the others keep theirs. The list must therefore be complete before this is called.
        if (!form().state().projectObjects.contains(
                engine.tableText(objectName, QStringLiteral("TblRptSrc"))))
            setNodeImage(node, GetReportImageIndex(objectFacts(engine, objectName)));
    }
}

void DatabasePane::SyncReportNode(const QString& objectName)
{
    ObjectTreeEngine& engine = requireEngine();
    engine.SyncReport(objectName);
    // Asked after the synchronizing, so the images below reflect its result.
    const bool exists = engine.tableExists(objectName);
    QTreeWidgetItem* reports = groupNode(group::Reports);
    QTreeWidgetItem* node = reports ? FindTreeNode(m_tree, reports, objectName, false) : nullptr;
    if (node && exists)
        setNodeImage(node, GetReportImageIndex(objectFacts(engine, objectName)));
    QTreeWidgetItem* reportsRow = groupRow(group::Reports);
    // Tree and grid are looked up separately, and each is updated even when the other has no entry
    // for the report.
    QTreeWidgetItem* row = reportsRow ? FindTreeListNode(tlTables(), objectName, reportsRow) : nullptr;
    if (row && exists) {
        TablesGridArea& grid = form().tablesGrid();
        setNodeImage(row, GetReportImageIndex(objectFacts(engine, objectName)));
        row->setText(grid.column(TableColumn::colTableSort), grid.GetTableSortText(engine, objectName));
    }
}

void DatabasePane::UpdateEventsTree()
{
    const QString current = currentTableName();
    if (current.isEmpty())
        return;
    const ObjectFacts facts = objectFacts(*m_engine, current);
    const int kind = facts.type == objectType::Report ? GetReportType(facts) : GetTableKind(facts.type);
    QTreeWidget* events = form().codeTab().tvEvents();
    const QVariant shownKind = events->property("Tag");
    // The event branches depend on the kind of object and not on the single object, so they stay
    // when the kind is the one already shown.
    if (shownKind.isValid() && shownKind.toInt() == kind)
        return;

    const formats::aspcodebase::TXMLHelvanecodebaseType* codeBase = form().codeTab().codeBase();
    if (codeBase) {
        const UpdatesOff update(events);
        static const QStringList reportIds{QStringLiteral("custom"), QStringLiteral("crosstab"),
                                           QStringLiteral("summary"), QStringLiteral("dashboard"),
                                           QStringLiteral("calendar")};
        for (const auto& group : codeBase->customscripts) {
            QStringList path{group.desc};
            for (const auto& code : group.scriptcodes) {
                if (code.type != QLatin1String("Table"))
                    continue;
                // The path grows with each such element; it is not started again.
                if (path.size() == 1)
                    path.append(code.desc);
                else
                    path.last() += code.desc;
                QTreeWidgetItem* node = FindTreeNode(events, nullptr, path.first(), false);
                // Follows the captions down from the top of the events tree. A step that is not
                // found ends the search, and the element is skipped.
                for (qsizetype step = 1; node && step < path.size(); ++step)
                    node = FindTreeNode(events, node, path.at(step), false);
                if (!node)
                    continue;
                // The scripts of the former kind go before the new ones are added, or both would
                // stand side by side.
                qDeleteAll(node->takeChildren());
                for (const auto& scripts : code.scripts) {
                    // A report takes only the scripts whose id is its own report type. Any other
                    // object takes those whose id is none of the five report types. Case does not
                    // matter in either test.
                    const bool applies = facts.type == objectType::Report
                                             ? scripts.id.compare(facts.reportType, Qt::CaseInsensitive) == 0
                                             : !reportIds.contains(scripts.id, Qt::CaseInsensitive);
                    if (!applies)
                        continue;
                    auto* forNode = new QTreeWidgetItem(node, {scripts.forKind});
                    for (const auto& script : scripts.scripts) {
                        form().codeTab().attachScript(
                            new QTreeWidgetItem(forNode, {script.name}),
                            PlaceScript(group.type, code.type, scripts.id, script.name));
                    }
                }
                expandWithAllBelow(node);
            }
        }
        // The scripts of the branches just replaced went with their nodes: only
        // those a node still holds are kept, so the list does not grow with
        // every change of object kind.
        form().codeTab().dropDetachedScripts();
    }
    if (const std::optional<ObjectKind> listed = form().state().projectObjects.kindOf(current))
        events->setProperty("Tag", int(*listed));
    if (!events->currentItem() && events->topLevelItemCount() > 0)
        events->setCurrentItem(events->topLevelItem(0));
    if (events->currentItem())
        events->scrollToItem(events->currentItem());
}

const TCustomScript* DatabasePane::eventScriptOf(const QTreeWidgetItem* item) const
{
    return form().codeTab().scriptOf(item);
}

int DatabasePane::eventScriptCount() const
{
    return form().codeTab().scriptCount();
}

// ---------------------------------------------------------------- commands

void DatabasePane::dxBarBtnSyncTableClick()
{
    QTreeWidgetItem* node = objectNodeOfSelection();
    // A selected field stands for its table; the database node and the groups are turned away.
    if (!node || nodeLevel(node) != 2)
        return;
    // The menu's "Synchronize Table" is the checking path: it asks the engine
    // first and reports what it found or did; the area refreshes the node.
    form().databaseArea().dxBarBtnSyncTableClick(true);
}

void DatabasePane::dxBarBtnPropertiesClick()
{
    if (!IsObjectNodeSelected())
        return;
    const QString current = currentTableName();
    if (current.isEmpty())
        return;
    ObjectTreeEngine& engine = *m_engine;
    const ObjectFacts facts = objectFacts(engine, current);
    QString sql;
    QString error;
    if (facts.type == objectType::View) {
        // A database view's text has to be read through a function set from outside, whereas a
        // custom view keeps its SQL in its settings. Reports and linked tables bring only their
        // error text, and plain tables neither.
        if (!m_viewDefinition)
            throw std::runtime_error("Reading the definition of a database view is not available yet.");
        const std::optional<QString> definition =
            m_viewDefinition(engine.tableText(current, QStringLiteral("TblName")));
        // No definition ends the command without opening the dialog.
        if (!definition)
            return;
        sql = *definition;
    } else if (facts.type == objectType::CustomView) {
        sql = engine.tableText(current, QStringLiteral("TblCustomSQL"));
        error = facts.customError;
    } else if (facts.type == objectType::Report || facts.type == objectType::LinkedTable) {
        error = facts.customError;
    }

    TfrmProperties dialog(&form());
    dialog.SQL = sql;
    dialog.Error = error;
    // The dialog is given plain values and one image function, so it needs no access to the
    // engine.
    dialog.object.name = engine.tableText(current, QStringLiteral("TblName"));
    dialog.object.variable = engine.tableText(current, QStringLiteral("TblVar"));
    dialog.object.tableType = facts.type;
    dialog.object.imageIndex = objectImage(facts);
    for (const QString& field : engine.fieldNames(current))
        dialog.object.fields.append(
            {field,
             engine.fieldValue(current, field, QStringLiteral("FldParm")).value_or(QVariant()).toString()});
    dialog.imageForIndex = [](int index) { return objectTreeImage(index); };
    m_runDialog(dialog);
}

void DatabasePane::dxBarBtnUnloadTableClick()
{
    ObjectTreeEngine& engine = requireEngine();
    QTreeWidgetItem* node = objectNodeOfSelection();
    if (!node)
        return;
    const QString objectName = node->text(0);
    // The selected node's own object decides, whichever table is current.
    if (!engine.tableExists(objectName) || !engine.tableFlag(objectName, QStringLiteral("TblLoaded")))
        return;
    engine.UnLoadTable(objectName);
    // As with loading, the engine's error text decides. With an error the nodes are left as they
    // were.
    const QString error = engine.ProjErr();
    if (!error.isEmpty()) {
        form().prompter().error(error);
        return;
    }
    {
        const UpdatesOff update(m_tree);
        const ChangeHandlerDetached detached(*this);
        // Runs from the last child to the first, so removing one does not shift those still to
        // come.
        for (int index = node->childCount() - 1; index >= 0; --index)
            delete node->takeChild(index);
        node->setSelected(false);
        // With no current node, the next click on this object counts as a change and loads it
        // again. If it stayed current, that click would bring no change signal.
        m_tree->setCurrentItem(nullptr);
    }
    RefreshTableGenStates(objectName);
}

void DatabasePane::dxBarBtnSortTablesClick()
{
    ObjectTreeEngine& engine = requireEngine();
    if (form().prompter().ask(sortQuestion, MsgKind::Confirmation, {DlgButton::Yes, DlgButton::No}) ==
        DlgButton::No)
        return;
    {
        const BookmarkScope bookmark(form().state().bookmarks, selection());
        // All names are collected before any number is written, so the writing cannot disturb the
        // positions being walked.
        QStringList names;
        const int count = engine.tableCount();
        for (int position = 1; position <= count; ++position)
            if (const std::optional<QString> objectName = engine.tableNameAt(position))
                names.append(*objectName);
        // Compares by the rules of the user's language and without regard to case. The stable sort
        // keeps names that compare equal in their former order.
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::stable_sort(names.begin(), names.end(), [&collator](const QString& a, const QString& b) {
            return collator.compare(a, b) < 0;
        });
        // Numbers run from 1 across all groups, replacing every former number: the first name gets
        // 1, the tenth 10.
        for (qsizetype index = 0; index < names.size(); ++index)
            engine.setTableValue(names.at(index), QStringLiteral("TblSeq"), int(index + 1));
    }
    // Rebuilds both views from the new sequence. The old nodes are gone after that, so the
    // database node is selected.
    BrowseData();
    if (QTreeWidgetItem* root = rootNode())
        m_tree->setCurrentItem(root);
}

void DatabasePane::removeObjectNodeAndRow(const QString& groupCaption, const QString& objectName)
{
    // Deleting an item also takes it out of its parent, and deleting null does nothing, so an
    // object without a row or node needs no test.
    if (QTreeWidgetItem* rowGroup = groupRow(groupCaption))
        delete FindTreeListNode(tlTables(), objectName, rowGroup);
    if (QTreeWidgetItem* group = groupNode(groupCaption))
        delete FindTreeNode(m_tree, group, objectName, false);
}

void DatabasePane::dxBarBtnDeleteInvalidObjectsClick()
{
    ObjectTreeEngine& engine = requireEngine();
    // Holds what is needed after the deletion, when the engine can no longer be asked about the
    // object.
    struct Invalid
    {
        QString name;
        int kind;
        QString group;
    };
    QList<Invalid> invalid;
    {
        const BookmarkScope bookmark(form().state().bookmarks, selection());
        const int count = engine.tableCount();
        // The invalid objects are gathered first and deleted later, since deleting during the walk
        // could shift the positions and skip the next object.
        for (int position = 1; position <= count; ++position) {
            const std::optional<QString> objectName = engine.tableNameAt(position);
            if (!objectName)
                continue;
            const ObjectFacts facts = objectFacts(engine, *objectName);
            if (!facts.customError.isEmpty())
                invalid.append({*objectName, GetTableKind(facts.type), groupOf(facts)});
        }
    }

    {
        const UpdatesOff treeUpdate(m_tree);
        const UpdatesOff gridUpdate(tlTables());
        // Deleting the selected node would make another one current, and that object would be
        // opened in the middle of the loop.
        const ChangeHandlerDetached detached(*this);
        for (const Invalid& object : std::as_const(invalid)) {
            // Only an explicit Yes deletes: Esc and the close button answer No.
            const DlgButton answer = form().prompter().ask(
                QStringLiteral("Are you sure you want to delete '") + object.name + QStringLiteral("'?"),
                MsgKind::Confirmation, {DlgButton::Yes, DlgButton::No}, DlgButton::No);
            if (answer != DlgButton::Yes)
                continue;
            engine.deleteTable(object.name);
            // The object leaves the project's list too, so its name is free for GetNewName and
            // selecting it is no longer possible.
            form().state().projectObjects.remove(object.name);
            // Every kind leaves the tree and the grid, from the group it is shown in.
            removeObjectNodeAndRow(object.group, object.name);
            // Read anew for each deleted object, and gone through as a list of names, so removing
            // relations does not affect the walk. Relations are dropped when the object is on
            // either side, master or detail.
            const QList<MasterDetailPair> relations = engine.masterDetails();
            for (qsizetype index = relations.size() - 1; index >= 0; --index) {
                const MasterDetailPair& relation = relations.at(index);
                if (relation.masterTable == object.name || relation.detailTable == object.name)
                    engine.DeleteMasterDetail(relation.masterTable, relation.detailTable);
            }
            if (object.kind == 2 || object.kind == 3 || object.kind == 6)
                RefreshReportImages();
        }
        if (!invalid.isEmpty())
            form().tablesGrid().UpdateTableGridChecks();
    }
    // Runs after all deletions and with the change handler active again, so only the rows still in
    // the grid share out their numbers.
    if (!invalid.isEmpty())
        UpdateTableSequence();
}

} // namespace tavrin
