/*
 * Runs the modal dialog that edits a project's user-ID, user-level and login security. Execute
 * fills the pages, shows them and, once OK is accepted, writes table and field settings to the
 * engine. The tree picks the page; for a level node it also sets m_level, the shared state by
 * which the permission grid reads and stores rights. Those rights sit in working lists where a
 * level is found by name but numbered by place, so tree and lists must change together. OK
 * repeatedly takes a snapshot of dialog and project and lets the rule functions name the next
 * obstacle. Default levels must be set before Execute.
 */
#include "frmadvsecu.h"

#include "security/frmuserlevel.h"

#include "app/databasearea.h"
#include "app/fieldsgridarea.h"
#include "app/frmchecklist.h"
#include "app/mainform.h"
#include "database/dropdowncombobox.h"
#include "database/pane/databasepane.h"
#include "database/pane/objectkinds.h"
#include "widgets/verticalgrid.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrin {

using namespace security;
using qelvo20::client::EngineDatabase;
using qelvo20::client::EngineField;
using qelvo20::client::EngineTable;

namespace {

// The root captions double as keys: rootNode and TreeView1Change compare node text with them. They
// are therefore used untranslated; passing only one side through tr() would make the lookups miss.
const QString Title = QStringLiteral("Advanced Security");
const QString RootUserID = QStringLiteral("User ID");
const QString RootUserLevels = QStringLiteral("User Levels");
const QString RootLogin = QStringLiteral("User Login Options");
// Data kept on level nodes beside the visible text. NameRole holds the last accepted name, so a
// difference from the node's text reveals an edit in the tree; PermitRole holds the level's
// default permission, which Copy and Edit start from.
constexpr int PermitRole = Qt::UserRole;
constexpr int NameRole = Qt::UserRole + 1;
// Ids under which the "show again" choices of the two warnings are stored. Once a flag is off, its
// warning counts as answered with Yes.
constexpr int UserTableWarningId = 50;
constexpr int UserIdWarningId = 51;

// Copies the fields into a plain list. The engine counts from 1 and the list from 0, so field
// Seq(3) ends up at index 2. A null table gives an empty list, which callers can loop over without
// a test.
QList<EngineField> fieldsOf(const EngineTable& table)
{
    QList<EngineField> result;
    if (!table)
        return result;
    const auto fields = table.Fields();
    for (int i = 1; i <= fields.Count(); ++i)
        result.append(fields.Seq(i));
    return result;
}

// The image of the object's kind, as the object tree shows it.
QIcon objectIcon(TMainForm& form, const QString& name)
{
    // Without an object tree engine there are no facts to choose an image by, so the row gets an
    // empty icon.
    ObjectTreeEngine* engine = DatabasePane::of(form).engine();
    return engine ? form.image(objectImage(objectFacts(*engine, name))) : QIcon();
}

// Gives an empty name when no project is open. That fits tableOf, which answers an empty name with
// a null table, so the two can be chained without a test in between.
QString userTableName(TMainForm& form)
{
    return form.state().hasFen() ? form.state().fen.Project().SecTbl() : QString();
}

} // namespace

// Returns a null handle when there is no open project or the project handle is null; callers test
// the result before they use it.
EngineDatabase databaseOf(TMainForm& form)
{
    if (!form.state().hasFen())
        return {};
    const auto project = form.state().fen.Project();
    return project ? project.DB() : EngineDatabase();
}

// Null for an empty name, for a missing database, or when the lookup yields nothing. Callers use
// the result as a condition, so a name that no longer resolves is skipped instead of stopping a
// loop.
EngineTable tableOf(TMainForm& form, const QString& name)
{
    if (name.isEmpty())
        return {};
    const EngineDatabase db = databaseOf(form);
    return db ? db.TableItem(name) : EngineTable();
}

// Asks FieldExist before Item, so a name typed by the user or left over from an earlier table
// leads to a null field and not to a failed lookup. The null table from tableOf is accepted too.
EngineField fieldOf(const EngineTable& table, const QString& name)
{
    if (!table || name.isEmpty())
        return {};
    const auto fields = table.Fields();
    return fields.FieldExist(name) ? fields.Item(name) : EngineField();
}

// ---------------------------------------------------------------- level tree

void LevelTree::startDrag(Qt::DropActions actions)
{
    // A drag starts only when the canDrag callback is set and agrees to the current item. The
    // dialog supplies isUserLevelNode, which keeps the roots and the built-in levels in place.
    if (canDrag && currentItem() && canDrag(currentItem()))
        QTreeWidget::startDrag(actions);
}

// The target has to pass the same test as the dragged item, and the drag must come from this tree.
// Hovering over a root, a built-in level or empty space therefore shows that no drop is possible.
void LevelTree::dragMoveEvent(QDragMoveEvent* event)
{
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    if (target && canDrag && canDrag(target) && event->source() == this)
        event->acceptProposedAction();
    else
        event->ignore();
}

void LevelTree::dropEvent(QDropEvent* event)
{
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    QTreeWidgetItem* source = currentItem();
    // The base class is not called and the action is set to ignore: after a completed move Qt
    // would remove the dragged row itself, deleting a node that the callback has already put in
    // its new place or has left alone because the user said No.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    if (dropped && source && target)
        dropped(source, target);
}

// ---------------------------------------------------------------- creation

const QList<std::pair<QString, int>>& TfrmAdvSecu::permissionColumns()
{
    // One table gives the grid both its headers and its bits. Grid column 0 is the table name, so
    // column c belongs to entry c - 1: a click in column 4 means entry 3, "List". Every use of a
    // column number has to keep this shift.
    static const QList<std::pair<QString, int>> columns{
        {QStringLiteral("Add"), PermAdd},       {QStringLiteral("Delete"), PermDelete},
        {QStringLiteral("Edit"), PermEdit},     {QStringLiteral("List"), PermList},
        {QStringLiteral("Lookup"), PermLookup}, {QStringLiteral("Search"), PermSearch},
        {QStringLiteral("View"), PermView},     {QStringLiteral("Import"), PermImport},
        {QStringLiteral("Export"), PermExport}, {QStringLiteral("Push"), PermPush},
    };
    return columns;
}

TfrmAdvSecu::TfrmAdvSecu(TMainForm& form, TfrmUserLevel& nameDialog, QWidget* parent)
    : QDialog(parent), m_form(form), m_nameDialog(nameDialog)
{
    setObjectName(QStringLiteral("frmAdvSecu"));
    setWindowTitle(Title);
    setMinimumSize(301, 201);
    resize(900, 600);

    m_tree = new LevelTree(this);
    m_tree->setObjectName(QStringLiteral("TreeView1"));
    m_tree->setHeaderHidden(true);
    m_tree->setDragEnabled(true);
    m_tree->setAcceptDrops(true);
    m_tree->setDropIndicatorShown(true);
    m_tree->setDragDropMode(QAbstractItemView::InternalMove);
    m_tree->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    m_tree->canDrag = [this](QTreeWidgetItem* item) { return isUserLevelNode(item); };
    m_tree->dropped = [this](QTreeWidgetItem* source, QTreeWidgetItem* target) {
        m_form.guarded([&] { TreeView1DragDrop(source, target); });
    };
    // Clearing the tree or deleting its last node can report a null current item, which has no
    // page to show.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (current)
            m_form.guarded([&] { TreeView1Change(current); });
    });
    // Qt sends itemChanged for changes of flags and data as well as text. Comparing the text with
    // NameRole singles out a name typed in the tree; code that renames nodes itself blocks the
    // signal, otherwise it would come back here.
    connect(m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
        if (isUserLevelNode(item) && item->text(0) != item->data(0, NameRole).toString())
            m_form.guarded([&] { TreeView1Edited(item, item->text(0)); });
    });

    // The pages have to exist before the context menu below, because its entries are bound to
    // toolbar actions that createUserLevelsPage makes.
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    createUserIDPage();
    createUserLevelsPage();
    createLoginPage();

    m_treeMenu = new QMenu(this);
    m_treeMenu->setObjectName(QStringLiteral("PopupMenu1"));
    // A menu entry triggers the toolbar action of the same name and so shares its handler. The
    // entry takes over the object name as well, by which PopupMenu1Popup finds the matching action
    // to copy its enabled state.
    for (const auto& [name, caption] : {std::pair{"AddUserLevel", "&Add user level"},
                                        {"DeleteUserLevel", "&Delete user level"},
                                        {"EditUserLevel", "&Edit user level"},
                                        {"CopyUserLevel", "&Copy user level"}})
        m_treeMenu->addAction(tr(caption), levelAction(QString::fromLatin1(name)), &QAction::trigger)
            ->setObjectName(QString::fromLatin1(name));
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tree, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        PopupMenu1Popup();
        m_treeMenu->popup(m_tree->viewport()->mapToGlobal(position));
    });

    auto* splitter = new QSplitter(this);
    splitter->addWidget(m_tree);
    splitter->addWidget(m_pages);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 700});
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    // OK runs through the overridden accept and its checks. Cancel goes straight to reject, so
    // neither the checks nor writeBack run.
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmAdvSecu::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this,
            [this] { m_form.OpenHelpFile(QStringLiteral("securitysetup.html")); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addWidget(buttons);

    // The toolbar combos list the user table's fields, "(Disabled)" in place of the empty item.
    const QString userTable = userTableName(m_form);
    // Index 0 of these lists is overwritten with "(Disabled)", and levelComboValue relies on that:
    // index 0 means no field.
    QStringList fields = m_form.fieldsGrid().GetFld(userTable, nullptr).names;
    fillFieldCombo(combo(QStringLiteral("dxBarCbUserIDField")), fields, Disabled);
    fillFieldCombo(combo(QStringLiteral("dxBarCbParentUserIDField")), fields, Disabled);
    fillFieldCombo(combo(QStringLiteral("dxBarCbUserLevelField")),
                   m_form.fieldsGrid().GetFld7(userTable).names, Disabled);
    showPage(m_tsUserID, RootUserID);
}

// Replaces the items but keeps the choice. The first entry of names is overwritten by first, so it
// must be a placeholder: {"", "ID", "Name"} with "(Disabled)" becomes {"(Disabled)", "ID",
// "Name"}. An empty list still yields that one item. Signals are blocked, so refilling does not
// look like a choice by the user.
void TfrmAdvSecu::fillFieldCombo(QComboBox* box, const QStringList& names, const QString& first)
{
    const QSignalBlocker block(box);
    const QString current = box->currentText();
    box->clear();
    QStringList items = names;
    if (items.isEmpty())
        items.append(QString());
    items[0] = first;
    box->addItems(items);
    // The match ignores case. If the old text is gone, an editable box keeps it as typed text,
    // while a fixed list falls back to its first item.
    const int found = box->findText(current, Qt::MatchFixedString);
    if (found >= 0)
        box->setCurrentIndex(found);
    else if (box->isEditable())
        box->setEditText(current);
}

void TfrmAdvSecu::createUserIDPage()
{
    m_tsUserID = new QWidget;
    m_tsUserID->setObjectName(QStringLiteral("tsUserID"));
    auto* bar = new QToolBar(m_tsUserID);
    QList<QComboBox*> boxes;
    for (const auto& [name, caption] : {std::pair{"dxBarCbUserIDField", "User ID Field"},
                                        {"dxBarCbParentUserIDField", "Parent User ID Field"}}) {
        bar->addWidget(new QLabel(tr(caption) + u' ', bar));
        auto* box = new QComboBox(bar);
        box->setObjectName(QString::fromLatin1(name));
        box->setMinimumContentsLength(16);
        bar->addWidget(box);
        boxes.append(box);
    }
    // A field chosen in the toolbar is copied into the user table's grid row, so both places
    // agree. "(Disabled)" is not a field name and is not copied; the row then keeps what it has.
    connect(boxes.at(0), &QComboBox::currentTextChanged, this, [this](const QString& text) {
        if (text == Disabled)
            return;
        const QString userTable = userTableName(m_form);
        for (int row = 0; row < m_userIDGrid->rowCount(); ++row)
            if (m_userIDGrid->item(row, 0)->text().compare(userTable, Qt::CaseInsensitive) == 0)
                setUserIdCell(row, text);
    });
    // m_showing becomes true at the end of FormShow, so values set while the dialog is being
    // prepared raise no messages before it is visible.
    connect(boxes.at(1), &QComboBox::currentTextChanged, this, [this] {
        if (m_showing)
            m_form.guarded([this] { CheckUserIDSettings(); });
    });

    m_userIDGrid = new QTableWidget(0, 3, m_tsUserID);
    m_userIDGrid->setObjectName(QStringLiteral("UserIDGrid"));
    m_userIDGrid->setHorizontalHeaderLabels({tr("Table"), tr("User ID Field"), tr("Allow View All")});
    m_userIDGrid->verticalHeader()->hide();
    m_userIDGrid->horizontalHeader()->setStretchLastSection(true);
    m_userIDGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_userIDGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_userIDGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(m_userIDGrid, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row >= 0)
            m_form.guarded([&] { userIdRowFocused(row); });
    });
    // Keeps the text of the "Allow View All" cell equal to its check box, because writeBack reads
    // the text. Setting the text raises itemChanged once more; the comparison then finds both
    // equal and the recursion ends.
    connect(m_userIDGrid, &QTableWidget::itemChanged, this, [](QTableWidgetItem* item) {
        if (item->column() != 2)
            return;
        const QString text =
            item->checkState() == Qt::Checked ? QStringLiteral("True") : QStringLiteral("False");
        if (item->text() != text)
            item->setText(text);
    });
    auto* layout = new QVBoxLayout(m_tsUserID);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(m_userIDGrid);
    m_pages->addWidget(m_tsUserID);
}

void TfrmAdvSecu::createUserLevelsPage()
{
    m_tsUserLevels = new QWidget;
    m_tsUserLevels->setObjectName(QStringLiteral("tsUserLevels"));
    auto* bar = new QToolBar(m_tsUserLevels);
    bar->addWidget(new QLabel(tr("User Level Field") + u' ', bar));
    auto* levelField = new QComboBox(bar);
    levelField->setObjectName(QStringLiteral("dxBarCbUserLevelField"));
    levelField->setMinimumContentsLength(16);
    bar->addWidget(levelField);
    connect(levelField, &QComboBox::currentTextChanged, this,
            [this] { m_form.guarded([this] { dxBarCbUserLevelFieldChange(); }); });

    m_pcUserLevels = new QTabWidget(m_tsUserLevels);
    m_pcUserLevels->setObjectName(QStringLiteral("pcUserLevels"));

    m_tsStatic = new QWidget;
    m_tsStatic->setObjectName(QStringLiteral("tsStaticUserLevels"));
    m_levelBar = new QToolBar(m_tsStatic);
    // The names in this table are keys: levelAction, the context menu and TreeView1Change look the
    // actions up by them. A renamed entry must be renamed there too.
    const std::array<std::tuple<const char*, const char*, void (TfrmAdvSecu::*)()>, 4> commands{{
        {"AddUserLevel", "Add user level", &TfrmAdvSecu::AddUserLevelClick},
        {"DeleteUserLevel", "Delete user level", &TfrmAdvSecu::DeleteUserLevelClick},
        {"EditUserLevel", "Edit user level", &TfrmAdvSecu::EditUserLevelClick},
        {"CopyUserLevel", "Copy user level", &TfrmAdvSecu::CopyUserLevelClick},
    }};
    for (const auto& [name, caption, handler] : commands) {
        QAction* action = m_levelBar->addAction(tr(caption));
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this,
                [this, handler] { m_form.guarded([&] { (this->*handler)(); }); });
    }
    m_tableGrid = new QTableWidget(0, 1 + int(permissionColumns().size()), m_tsStatic);
    m_tableGrid->setObjectName(QStringLiteral("TableGrid"));
    QStringList headers{tr("Table")};
    for (const auto& column : permissionColumns())
        headers.append(column.first);
    m_tableGrid->setHorizontalHeaderLabels(headers);
    m_tableGrid->verticalHeader()->hide();
    m_tableGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableGrid->horizontalHeader()->setSectionsMovable(false);
    // Permission cells are not user-checkable, so Qt does not toggle the box on a click.
    // TableGridMouseUp does it, after its own checks have passed.
    connect(m_tableGrid, &QTableWidget::cellClicked, this, [this](int row, int column) {
        m_form.guarded([&] { TableGridMouseUp(row, column, Qt::LeftButton); });
    });
    m_tableGrid->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The right click first stores the permission bit of the column under the pointer in
    // m_headerBit, which the two menu commands use later. Over the "Table" column or beside the
    // columns the bit is 0 and no menu opens.
    connect(m_tableGrid->horizontalHeader(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& position) {
                const int column = m_tableGrid->horizontalHeader()->logicalIndexAt(position);
                TableGridMouseUp(-1, column, Qt::RightButton);
                if (m_headerBit)
                    m_headerMenu->popup(m_tableGrid->horizontalHeader()->mapToGlobal(position));
            });
    m_headerMenu = new QMenu(this);
    m_headerMenu->addAction(tr("&Select all"), this,
                            [this] { m_form.guarded([this] { SelectAll1Click(); }); });
    m_headerMenu->addAction(tr("&Unselect all"), this,
                            [this] { m_form.guarded([this] { UnselectAll1Click(); }); });
    auto* staticLayout = new QVBoxLayout(m_tsStatic);
    staticLayout->setContentsMargins(0, 0, 0, 0);
    staticLayout->addWidget(m_levelBar);
    staticLayout->addWidget(m_tableGrid);
    m_pcUserLevels->addTab(m_tsStatic, tr("Static User Levels"));

    m_tsDynamic = new QWidget;
    m_tsDynamic->setObjectName(QStringLiteral("tsDynamicUserLevels"));
    m_chkDynamic = new QCheckBox(tr("Enable Dynamic User Levels"), m_tsDynamic);
    m_chkDynamic->setObjectName(QStringLiteral("chkUseDynamicUserLevel"));
    // Connected to clicked and not to toggled: setting the box from code then brings no warning
    // about a missing user level field. FormShow calls the handler itself with false.
    connect(m_chkDynamic, &QCheckBox::clicked, this,
            [this] { m_form.guarded([this] { chkUseDynamicUserLevelChange(true); }); });
    const QStringList captions{tr("User Level Table"),          tr("User Level ID Field (Integer)"),
                               tr("User Level Name Field"),     tr("User Level Permission Table"),
                               tr("Table Name Field"),          tr("User Level ID Field (Integer)"),
                               tr("Permission Field (Integer)")};
    auto* levelGroup = new QGroupBox(tr("User Level Table"), m_tsDynamic);
    auto* permissionGroup = new QGroupBox(tr("User Level Permission Table"), m_tsDynamic);
    auto* levelForm = new QFormLayout(levelGroup);
    auto* permissionForm = new QFormLayout(permissionGroup);
    // The position decides the rest: combos 0 to 2 go into the level table group, 3 to 6 into the
    // permission table group, and the caption comes from the same index. A change of order in
    // dynamicCombos() needs the same change in captions and in the index tables below.
    for (std::size_t i = 0; i < dynamicCombos().size(); ++i) {
        auto* box = new DropDownComboBox(i < 3 ? levelGroup : permissionGroup);
        box->setObjectName(dynamicCombos().at(i).name);
        box->setEditable(true);
        box->setMaxVisibleItems(12);
        connect(box, &QComboBox::currentTextChanged, this, [this] { UpdateDynamicButtons(); });
        QWidget* field = box;
        if (dynamicCombos().at(i).name == QStringLiteral("cbTableNameFld")) {
            field = new QWidget(permissionGroup);
            auto* row = new QHBoxLayout(field);
            row->setContentsMargins(0, 0, 0, 0);
            row->addWidget(box, 1);
            auto* more = new QToolButton(field);
            more->setObjectName(QStringLiteral("btnTableNameFld"));
            more->setText(QStringLiteral("..."));
            connect(more, &QToolButton::clicked, this,
                    [this] { m_form.guarded([this] { cbTableNameFldButtonClick(); }); });
            row->addWidget(more);
        }
        (i < 3 ? levelForm : permissionForm)->addRow(captions.at(int(i)), field);
    }
    // The table combos list project objects, the field combos the fields of the chosen table.
    const auto tableCombo = [this](int index) {
        return m_tsDynamic->findChild<DropDownComboBox*>(dynamicCombos().at(index).name);
    };
    // Combos 0 and 3 name the level table and the permission table. Their lists are built each
    // time they drop down, so they follow the objects the project has at that moment.
    for (int index : {0, 3}) {
        DropDownComboBox* box = tableCombo(index);
        box->setDropDownHandler([this, box] {
            fillObjectCombo(box);
            return true;
        });
    }
    // Each entry reads: field combo, combo holding its table, kind of field list. {5, 3, 3} means
    // that combo 5 offers fields of the table named in combo 3, taken from GetFld3. Kind 3 goes to
    // the combos captioned "(Integer)"; kind 0 takes the list from GetFld.
    const std::array<std::tuple<int, int, int>, 5> fieldCombos{
        {{1, 0, 3}, {2, 0, 0}, {4, 3, 0}, {5, 3, 3}, {6, 3, 3}}};
    for (const auto& [index, tableIndex, kind] : fieldCombos) {
        DropDownComboBox* box = tableCombo(index);
        DropDownComboBox* table = tableCombo(tableIndex);
        // The table name is read when the list opens, not when the handler is set, so a table
        // picked or typed a moment ago already counts. While it is empty the box keeps its present
        // items.
        box->setDropDownHandler([this, box, table, kind = kind] {
            const QString name = table->currentText();
            if (!name.isEmpty())
                fillFieldCombo(box,
                               kind == 3 ? m_form.fieldsGrid().GetFld3(name, true).names
                                         : m_form.fieldsGrid().GetFld(name, nullptr).names,
                               QString());
            return true;
        });
    }
    m_btnCreateTables = new QPushButton(tr("&Create tables"), m_tsDynamic);
    m_btnCreateTables->setObjectName(QStringLiteral("btnCreateTables"));
    m_btnMigrate = new QPushButton(tr("&Migrate"), m_tsDynamic);
    m_btnMigrate->setObjectName(QStringLiteral("btnMigrate"));
    connect(m_btnCreateTables, &QPushButton::clicked, this,
            [this] { m_form.guarded([this] { btnCreateTablesClick(); }); });
    connect(m_btnMigrate, &QPushButton::clicked, this,
            [this] { m_form.guarded([this] { btnMigrateClick(); }); });
    auto* dynamicButtons = new QHBoxLayout;
    dynamicButtons->addWidget(m_btnCreateTables);
    dynamicButtons->addWidget(m_btnMigrate);
    dynamicButtons->addStretch(1);
    auto* dynamicLayout = new QVBoxLayout(m_tsDynamic);
    dynamicLayout->addWidget(m_chkDynamic);
    dynamicLayout->addWidget(levelGroup);
    dynamicLayout->addWidget(permissionGroup);
    dynamicLayout->addLayout(dynamicButtons);
    dynamicLayout->addStretch(1);
    m_pcUserLevels->addTab(m_tsDynamic, tr("Dynamic User Levels"));

    auto* layout = new QVBoxLayout(m_tsUserLevels);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(m_pcUserLevels);
    m_pages->addWidget(m_tsUserLevels);
}

void TfrmAdvSecu::createLoginPage()
{
    m_tsUserLogin = new QWidget;
    m_tsUserLogin->setObjectName(QStringLiteral("tsUserLogin"));
    m_options = new widgets::VerticalGrid(m_tsUserLogin);
    m_options->setObjectName(QStringLiteral("vgUserLoginOptions"));
    m_options->setHeaderWidth(260);
    // A category is created when its first row turns up and found again for later rows. Categories
    // thus appear in the order in which loginOptionRows() first mentions them, even if their rows
    // are not adjacent.
    QHash<QString, widgets::VerticalGridRow> categories;
    for (const LoginOptionRow& option : loginOptionRows()) {
        widgets::VerticalGridRow category = categories.value(option.category);
        if (!category) {
            category = m_options->addCategory(option.category, option.category);
            categories.insert(option.category, category);
        }
        widgets::RowEditor editor;
        switch (option.editor) {
        case OptionEditor::Check:
            editor.kind = widgets::RowEditorKind::CheckBox;
            break;
        case OptionEditor::Spin:
            editor.kind = widgets::RowEditorKind::Spin;
            editor.minimum = 0;
            break;
        case OptionEditor::List:
            editor.kind = widgets::RowEditorKind::Combo;
            editor.items = twoFactorTypes();
            break;
        // These combos start without items because their content depends on the user table;
        // fillLoginOptionItems supplies it. The list is editable, so a value outside it can still
        // be shown and entered.
        case OptionEditor::FieldList4:
        case OptionEditor::FieldList6:
            editor.kind = widgets::RowEditorKind::Combo;
            editor.editableList = true;
            break;
        case OptionEditor::Fields:
            // Chosen through the check list behind the row's button.
            editor.kind = widgets::RowEditorKind::Text;
            editor.readOnly = true;
            editor.buttons = 1;
            break;
        }
        m_options->addRow(option.row, option.caption, editor, category);
    }
    m_options->expandAll();
    connect(m_options, &widgets::VerticalGrid::buttonClicked, this, [this](QTreeWidgetItem* row) {
        if (widgets::VerticalGrid::rowName(row) == QStringLiteral("edFields"))
            m_form.guarded([this] { edFieldsEditPropertiesButtonClick(); });
    });
    auto* layout = new QVBoxLayout(m_tsUserLogin);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_options);
    m_pages->addWidget(m_tsUserLogin);
}

// Searches all descendants by object name, so the dynamic combos are found too, and their names
// must be unique in the dialog. The result is null for a name that belongs to no combo.
QComboBox* TfrmAdvSecu::combo(const QString& name) const
{
    return findChild<QComboBox*>(name);
}

QAction* TfrmAdvSecu::levelAction(const QString& name) const
{
    // The search is limited to the level toolbar because the context menu's entries carry the same
    // object names and are also descendants of the dialog. A search from the dialog could return a
    // menu entry in place of the toolbar action.
    return m_levelBar->findChild<QAction*>(name);
}

// ---------------------------------------------------------------- properties

void TfrmAdvSecu::setDefaultUserLevels(const QString& text)
{
    m_defaultUserLevels.setText(text);
}

const QList<TableLevels>& TfrmAdvSecu::UserLevels()
{
    // Dragging a level realigns only the default list, so the lists are brought into tree order
    // here before they are handed out. Since a level's place is its id, a table list in the old
    // order would assign rights to the wrong level. With no tables the list is returned as it is.
    if (!m_userLevels.isEmpty()) {
        const QStringList names = treeLevelNames();
        m_defaultUserLevels.setStringList(alignLevels(m_defaultUserLevels.StringList(), names));
        for (TableLevels& table : m_userLevels)
            table.levels.setStringList(alignLevels(table.levels.StringList(), names));
    }
    return m_userLevels;
}

void TfrmAdvSecu::setLevelCombo(QComboBox* box, const QString& value)
{
    // An empty value selects index 0, the "(Disabled)" item; other values are matched without
    // regard to case.
    int found = value.isEmpty() ? 0 : box->findText(value, Qt::MatchFixedString);
    if (found < 0) {
        // A stored field the table no longer lists stays chosen, so OK keeps it.
        box->addItem(value);
        found = box->count() - 1;
    }
    box->setCurrentIndex(found);
}

QString TfrmAdvSecu::levelComboValue(const QComboBox* box) const
{
    // Index 0 is "(Disabled)" and -1 means nothing is selected; both read as an empty field name,
    // so the caption is never returned as if it were a field.
    return box->currentIndex() <= 0 ? QString() : box->currentText();
}

QString TfrmAdvSecu::UserIDField() const
{
    return levelComboValue(combo(QStringLiteral("dxBarCbUserIDField")));
}

void TfrmAdvSecu::setUserIDField(const QString& value)
{
    setLevelCombo(combo(QStringLiteral("dxBarCbUserIDField")), value);
}

QString TfrmAdvSecu::ParentUserIDField() const
{
    return levelComboValue(combo(QStringLiteral("dxBarCbParentUserIDField")));
}

void TfrmAdvSecu::setParentUserIDField(const QString& value)
{
    setLevelCombo(combo(QStringLiteral("dxBarCbParentUserIDField")), value);
}

QString TfrmAdvSecu::UserLevelField() const
{
    return levelComboValue(combo(QStringLiteral("dxBarCbUserLevelField")));
}

void TfrmAdvSecu::setUserLevelField(const QString& value)
{
    setLevelCombo(combo(QStringLiteral("dxBarCbUserLevelField")), value);
}

// ---------------------------------------------------------------- showing

bool TfrmAdvSecu::Execute()
{
    // Preparation must come before the dialog runs, as it builds the tree from the default levels
    // set earlier. Table and field settings are written only after acceptance; a cancelled dialog
    // skips writeBack.
    FormShow();
    if (m_form.runDialog(*this) != QDialog::Accepted)
        return false;
    writeBack();
    return true;
}

void TfrmAdvSecu::FormShow()
{
    // The steps depend on each other: the tree must exist before a root can be selected or levels
    // greyed, and the state of the dynamic page is set without a warning. m_showing comes last so
    // that no user-ID check runs during these steps.
    m_btnCreateTables->setVisible(m_form.databaseArea().GetDbType() != TdbType::dbOther);
    buildTree();
    LoadUserIDGrid();
    m_pcUserLevels->setCurrentWidget(m_chkDynamic->isChecked() ? m_tsDynamic : m_tsStatic);
    SelectRootNode(RootUserID);
    applyLevelFieldState();
    chkUseDynamicUserLevelChange(false);
    m_showing = true;
}

void TfrmAdvSecu::buildTree()
{
    // Without the block, clearing and refilling would call the page change and rename handlers on
    // a tree that is only half built.
    const QSignalBlocker block(m_tree);
    m_tree->clear();
    new QTreeWidgetItem(m_tree, {RootUserID});
    auto* levels = new QTreeWidgetItem(m_tree, {RootUserLevels});
    new QTreeWidgetItem(levels, {AnonymousLevel});
    new QTreeWidgetItem(levels, {AdministratorLevel});
    // The normalised list is stored back, so the working defaults and the nodes made from them
    // start with the same names in the same order.
    const LevelList normalized = normalizeDefaultLevels(m_defaultUserLevels.StringList());
    m_defaultUserLevels.setStringList(normalized);
    for (const UserLevel& level : normalized) {
        auto* node = new QTreeWidgetItem(levels, {level.name});
        node->setData(0, PermitRole, level.permit);
        node->setData(0, NameRole, level.name);
    }
    // Places under "User Levels" carry meaning: 0 is Anonymous, 1 Administrator, 2 the first
    // default level, and from 3 on come the user's own levels. Only the last group can be renamed
    // and dragged. With defaults Default, Sales and Editor, Sales is child 3, and child index
    // minus 2 gives its id, 1.
    for (int i = 0; i < levels->childCount(); ++i) {
        QTreeWidgetItem* node = levels->child(i);
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (i >= 3)
            flags |= Qt::ItemIsEditable | Qt::ItemIsDragEnabled;
        if (i >= 2)
            flags |= Qt::ItemIsDropEnabled;
        node->setFlags(flags);
    }
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        m_tree->topLevelItem(i)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    // Added after the loop over the top-level nodes, so it needs its flags set separately. Like
    // the other roots it can be selected but neither edited nor dragged.
    new QTreeWidgetItem(m_tree, {RootLogin});
    m_tree->topLevelItem(2)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    m_tree->expandAll();
}

QTreeWidgetItem* TfrmAdvSecu::rootNode(const QString& caption) const
{
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        if (m_tree->topLevelItem(i)->text(0) == caption)
            return m_tree->topLevelItem(i);
    return nullptr;
}

QTreeWidgetItem* TfrmAdvSecu::UserLevelsNode() const
{
    return rootNode(RootUserLevels);
}

QStringList TfrmAdvSecu::treeLevelNames() const
{
    // Skips the two built-in nodes and returns the names in tree order, starting with the first
    // default level. This order is the reference for the ids: the level lists are aligned to it
    // and the static value list is built from it.
    QStringList names;
    QTreeWidgetItem* levels = UserLevelsNode();
    for (int i = 2; levels && i < levels->childCount(); ++i)
        names.append(levels->child(i)->text(0));
    return names;
}

bool TfrmAdvSecu::isUserLevelNode(const QTreeWidgetItem* node) const
{
    // True for children of "User Levels" from place 3 on, so roots, Anonymous, Administrator and
    // the first default level are refused. A null node gives false. The cast is needed only
    // because indexOfChild takes a non-const pointer; the node is not changed.
    return node && node->parent() && node->parent() == UserLevelsNode() &&
           node->parent()->indexOfChild(const_cast<QTreeWidgetItem*>(node)) >= 3;
}

void TfrmAdvSecu::SelectRootNode(const QString& caption)
{
    // Selecting the node that is already current sends no signal, so in that case the page change
    // is called directly. Otherwise a check could fail on this root while a different page stays
    // in front.
    if (QTreeWidgetItem* node = rootNode(caption)) {
        if (m_tree->currentItem() == node)
            TreeView1Change(node);
        else
            m_tree->setCurrentItem(node);
    }
}

void TfrmAdvSecu::SelectUserLevel(int index)
{
    // An index outside the children is ignored. addLevel calls this through the event queue, and
    // the tree may have changed by then.
    QTreeWidgetItem* levels = UserLevelsNode();
    if (levels && index >= 0 && index < levels->childCount())
        m_tree->setCurrentItem(levels->child(index));
}

void TfrmAdvSecu::showPage(QWidget* page, const QString& caption, const QString& level)
{
    m_pages->setCurrentWidget(page);
    // With a level the title reads, for example, "Advanced Security - User Levels (Sales)",
    // without one "Advanced Security - User Levels".
    setWindowTitle(level.isEmpty() ? QStringLiteral("%1 - %2").arg(Title, caption)
                                   : QStringLiteral("%1 - %2 (%3)").arg(Title, caption, level));
}

void TfrmAdvSecu::PopupMenu1Popup()
{
    // An item the toolbar greys (no user level field) stays greyed here too.
    const bool level = isUserLevelNode(m_tree->currentItem());
    // Adding needs no selected level, so it depends on the toolbar action alone. Deleting, editing
    // and copying also need one of the user's own levels to be current.
    for (QAction* item : m_treeMenu->actions())
        item->setEnabled(levelAction(item->objectName())->isEnabled() &&
                         (level || item->objectName() == QLatin1String("AddUserLevel")));
}

void TfrmAdvSecu::TreeView1Change(QTreeWidgetItem* node)
{
    // Without a user level field there is nowhere to store a user's level, so the level commands
    // are off. Delete, Edit and Copy additionally need a node that isUserLevelNode accepts.
    const bool fieldChosen = !UserLevelField().isEmpty();
    levelAction(QStringLiteral("AddUserLevel"))->setEnabled(fieldChosen);
    for (const char* name : {"DeleteUserLevel", "EditUserLevel", "CopyUserLevel"})
        levelAction(QString::fromLatin1(name))->setEnabled(fieldChosen && isUserLevelNode(node));
    // Cleared before the branches so that a root leaves m_level empty. The grid and the "Select
    // all" commands take an empty m_level as "no level selected" and then do nothing.
    m_level.clear();
    if (!node->parent()) {
        if (node->text(0) == RootUserID) {
            showPage(m_tsUserID, RootUserID);
            return;
        }
        if (node->text(0) == RootLogin) {
            showPage(m_tsUserLogin, RootLogin);
            return;
        }
        showPage(m_tsUserLevels, RootUserLevels);
    } else {
        m_level = node->text(0);
        showPage(m_tsUserLevels, RootUserLevels, m_level);
    }
    FillTableGrid(node);
    if (m_tree->currentItem() != node)
        m_tree->setCurrentItem(node);
    m_tree->setFocus();
}

void TfrmAdvSecu::dxBarCbUserLevelFieldChange()
{
    // The greying must be updated first, because TreeView1Change fills the grid and FillTableGrid
    // shows no rows for a disabled node.
    applyLevelFieldState();
    if (QTreeWidgetItem* node = m_tree->currentItem())
        TreeView1Change(node);
}

void TfrmAdvSecu::applyLevelFieldState()
{
    QTreeWidgetItem* levels = UserLevelsNode();
    if (!levels)
        return;
    const bool enabled = !UserLevelField().isEmpty();
    const QSignalBlocker block(m_tree);
    // Starts at 1, so Anonymous stays available: visitors without a login have rights even when no
    // user level field is chosen. Signals are blocked because a change of the disabled state
    // raises itemChanged.
    for (int i = 1; i < levels->childCount(); ++i)
        levels->child(i)->setDisabled(!enabled);
}

// ---------------------------------------------------------------- user ID grid

void TfrmAdvSecu::LoadUserIDGrid()
{
    const BookmarkScope bookmark(m_form.state().bookmarks, m_form.currentSelection());
    // Keeps the itemChanged handler quiet while rows are incomplete; text and check state of the
    // third column are set to match here.
    const QSignalBlocker block(m_userIDGrid);
    m_userIDGrid->setRowCount(0);
    const ProjectObjectList& objects = m_form.state().projectObjects;
    DatabasePane& pane = DatabasePane::of(m_form);
    // The outer loop groups the rows by kind, in this order, while objects of one kind keep their
    // project order. Kind 9 is not listed and gets no rows. Objects that are not loaded or have no
    // table, and custom reports, are passed over.
    for (int kind : {1, 2, 3, 4, 5, 6, 7, 8, 10}) {
        for (int i = 0; i < objects.count(); ++i) {
            if (int(objects.kindAt(i)) != kind)
                continue;
            const QString name = objects.nameAt(i);
            if (!pane.IsLoaded(name))
                continue;
            const EngineTable table = tableOf(m_form, name);
            if (!table)
                continue;
            if (table.TblType() == QStringLiteral("REPORT") &&
                table.TblReportType().compare(QStringLiteral("custom"), Qt::CaseInsensitive) == 0)
                continue;
            const int row = m_userIDGrid->rowCount();
            m_userIDGrid->insertRow(row);
            auto* tableItem = new QTableWidgetItem(objectIcon(m_form, name), name);
            tableItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            m_userIDGrid->setItem(row, 0, tableItem);
            m_userIDGrid->setItem(row, 1, new QTableWidgetItem(table.TblUserIDFld()));
            // The grid keeps only on or off. Any stored value from 1 up shows as "True", and
            // writeBack later stores the configured default permission for it, not the value read
            // here.
            const bool all = table.TblUserIDAllow() >= 1;
            auto* allow = new QTableWidgetItem(all ? QStringLiteral("True") : QStringLiteral("False"));
            allow->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            allow->setCheckState(all ? Qt::Checked : Qt::Unchecked);
            m_userIDGrid->setItem(row, 2, allow);
        }
    }
    m_userIDGrid->resizeColumnsToContents();
}

void TfrmAdvSecu::userIdRowFocused(int row)
{
    // The field column offers the fields of the focused row's table.
    for (int other = 0; other < m_userIDGrid->rowCount(); ++other)
        if (other != row && m_userIDGrid->cellWidget(other, 1))
            m_userIDGrid->removeCellWidget(other, 1);
    QTableWidgetItem* cell = m_userIDGrid->item(row, 1);
    auto* box = new QComboBox;
    box->addItems(m_form.fieldsGrid().GetFld(m_userIDGrid->item(row, 0)->text(), nullptr).names);
    m_userIDGrid->setCellWidget(row, 1, box);
    // The stored field is selected before the signal is connected, so opening the editor does not
    // write into the cell. From then on each choice goes straight to the cell, where writeBack and
    // the close checks read it.
    setUserIdCell(row, cell->text());
    connect(box, &QComboBox::currentTextChanged, this, [cell](const QString& text) { cell->setText(text); });
}

void TfrmAdvSecu::setUserIdCell(int row, const QString& field)
{
    // The cell holds the value; the combo is present only in the focused row and is then brought
    // into step. A field missing from its list is appended, so a stored name stays selected and is
    // not replaced by another item.
    m_userIDGrid->item(row, 1)->setText(field);
    auto* box = qobject_cast<QComboBox*>(m_userIDGrid->cellWidget(row, 1));
    if (!box)
        return;
    int found = box->findText(field, Qt::MatchFixedString);
    if (found < 0) {
        box->addItem(field);
        found = box->count() - 1;
    }
    box->setCurrentIndex(found);
}

// ---------------------------------------------------------------- permissions grid

int TfrmAdvSecu::anonymousIndex(const QString& table) const
{
    // Table names are compared without regard to case, and -1 means the table has no entry.
    // Callers that index with the result directly use names taken from this same list.
    for (int i = 0; i < m_anonymousUser.size(); ++i)
        if (m_anonymousUser.at(i).table.compare(table, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString TfrmAdvSecu::permissionCell(const QTableWidgetItem* cell)
{
    return cell->data(Qt::UserRole).toString();
}

void TfrmAdvSecu::setPermissionCell(QTableWidgetItem* cell, const QString& value)
{
    // The box shows the right; the value (the bit or "0") stays with the cell.
    cell->setData(Qt::UserRole, value);
    cell->setCheckState(value != QStringLiteral("0") ? Qt::Checked : Qt::Unchecked);
}

namespace {

int tableLevelsIndex(const QList<TableLevels>& levels, const QString& table)
{
    for (int i = 0; i < levels.size(); ++i)
        if (levels.at(i).table.compare(table, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

void TfrmAdvSecu::FillTableGrid(QTreeWidgetItem* node)
{
    m_tableGrid->setRowCount(0);
    // Callers without a node, such as "Select all", mean the current one. The rows were removed
    // before this, so each early return leaves an empty grid.
    if (!node)
        node = m_tree->currentItem();
    if (m_level.isEmpty() || !node || node->isDisabled())
        return;
    const bool anonymous = m_level == AnonymousLevel;
    const bool administrator = m_level == AdministratorLevel;
    const ProjectObjectList& objects = m_form.state().projectObjects;
    // Anonymous rights are kept in their own list with one value per table. The other levels,
    // Administrator included, take their tables from the list of level rights.
    QStringList names;
    if (anonymous)
        for (const TableAnonymous& entry : std::as_const(m_anonymousUser))
            names.append(entry.table);
    else
        for (const TableLevels& entry : std::as_const(m_userLevels))
            names.append(entry.table);
    // Rows come grouped by kind from 1 to 10. A name the project no longer knows has no kind and
    // so gets no row, though its entry stays in the working list.
    for (int kind = 1; kind <= 10; ++kind) {
        for (const QString& name : std::as_const(names)) {
            const auto objectKind = objects.kindOf(name);
            if (!objectKind || int(*objectKind) != kind)
                continue;
            // The starting value is what Administrator gets on each table. Anonymous reads its
            // single value; other levels are looked up by name, and a table whose list lacks the
            // level counts as granting nothing.
            int permit = AllPermissions;
            if (anonymous) {
                permit = m_anonymousUser.at(anonymousIndex(name)).permit;
            } else if (!administrator) {
                const LevelList list =
                    m_userLevels.at(tableLevelsIndex(m_userLevels, name)).levels.StringList();
                const int found = indexOfLevel(list, m_level);
                permit = found >= 0 ? list.at(found).permit : 0;
            }
            const int row = m_tableGrid->rowCount();
            m_tableGrid->insertRow(row);
            auto* tableItem = new QTableWidgetItem(objectIcon(m_form, name), name);
            tableItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            m_tableGrid->setItem(row, 0, tableItem);
            for (int c = 0; c < permissionColumns().size(); ++c) {
                const int bit = permissionColumns().at(c).second;
                auto* cell = new QTableWidgetItem;
                cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                // Masking leaves either the bit itself or 0. With a permission of 12, a column of
                // bit 8 stores "8" and is checked, while a column of bit 2 stores "0" and is not.
                setPermissionCell(cell, QString::number(permit & bit));
                m_tableGrid->setItem(row, c + 1, cell);
            }
        }
    }
    m_tableGrid->resizeColumnsToContents();
}

bool TfrmAdvSecu::userTableWarning(const QString& level)
{
    // With the warning switched off, the grant goes through as if answered with Yes. The
    // show-again choice is saved whichever button is pressed.
    if (!m_form.state().showAgain(UserTableWarningId))
        return true;
    MessageRequest request;
    request.kind = MsgKind::Warning;
    request.text =
        tr("'%1' is user table which should be accessible to administrators only. Are you really sure "
           "you want to grant permissions to '%2' user level?")
            .arg(userTableName(m_form), level);
    request.buttons = DlgButtons{DlgButton::Yes, DlgButton::No};
    request.showAgainBox = true;
    const MessageAnswer answer = m_form.prompter().message(request);
    m_form.state().setShowAgain(UserTableWarningId, answer.showAgain);
    return answer.button == DlgButton::Yes;
}

void TfrmAdvSecu::TableGridMouseUp(int row, int column, Qt::MouseButton button)
{
    QTreeWidgetItem* node = m_tree->currentItem();
    if (button == Qt::RightButton) {
        // Remembers which right the header menu will act on. Column 0 and positions outside the
        // columns give 0, on which the caller opens no menu.
        m_headerBit = row < 0 && column >= 1 ? permissionColumns().at(column - 1).second : 0;
        return;
    }
    if (button != Qt::LeftButton || row < 0)
        return;
    // The parent test separates a level from a root. Administrator is handled first because it is
    // a level too, but its rights are fixed and it needs a different message.
    if (node && node->text(0) == AdministratorLevel && node->parent()) {
        m_form.prompter().information(tr("Administrator level has all permissions and cannot be edited."));
        return;
    }
    if (!node || !node->parent()) {
        m_form.prompter().information(tr("Please select an user level first."));
        return;
    }
    if (column < 1 || row >= m_tableGrid->rowCount())
        return;
    const QString table = m_tableGrid->item(row, 0)->text();
    const int bit = permissionColumns().at(column - 1).second;
    {
        const BookmarkScope bookmark(m_form.state().bookmarks, m_form.currentSelection());
        const EngineTable engineTable = tableOf(m_form, table);
        // Reports other than custom and calendar ones accept just three of the rights. The test
        // comes before the cell is touched, so a refused click leaves both the grid and the stored
        // permission as they were.
        if (engineTable && engineTable.TblType() == QStringLiteral("REPORT")) {
            const QString kind = engineTable.TblReportType().toLower();
            if (kind != QStringLiteral("custom") && kind != QStringLiteral("calendar") && bit != PermList &&
                bit != PermSearch && bit != PermExport) {
                m_form.prompter().error(tr("Use the 'List', 'Search' and 'Export' column only for Reports."));
                return;
            }
        }
    }
    QTableWidgetItem* cell = m_tableGrid->item(row, column);
    // A click toggles the cell. Taking a right away needs no question; granting one on the user
    // table does, and No leaves before anything is changed.
    if (permissionCell(cell) != QStringLiteral("0")) {
        setPermissionCell(cell, QStringLiteral("0"));
    } else {
        if (table == userTableName(m_form) && m_level != AdministratorLevel && !userTableWarning(m_level))
            return;
        setPermissionCell(cell, QString::number(bit));
    }

    // The permission is put together again from the whole row, not changed by one bit, so the
    // stored value always matches what the row shows. Cells "8" and "32" with the rest at "0" give
    // 40. Hidden columns add nothing.
    int permit = 0;
    for (int c = 1; c < m_tableGrid->columnCount(); ++c)
        if (!m_tableGrid->isColumnHidden(c) &&
            permissionCell(m_tableGrid->item(row, c)) != QStringLiteral("0"))
            permit |= permissionColumns().at(c - 1).second;
    if (m_level == AnonymousLevel) {
        m_anonymousUser[anonymousIndex(table)].permit = permit;
    } else if (!m_level.isEmpty()) {
        TableLevels& entry = m_userLevels[tableLevelsIndex(m_userLevels, table)];
        // The table's list is rebuilt on the default levels before the new value goes in. This
        // gives a place to a level the table has not held so far; without it the click would
        // change the grid but not the stored rights.
        LevelList rebuilt = inDefaultOrder(entry.levels.StringList());
        const int selected = indexOfLevel(rebuilt, m_level);
        if (selected >= 0)
            rebuilt[selected].permit = permit;
        entry.levels.setStringList(rebuilt);
    }
}

LevelList TfrmAdvSecu::inDefaultOrder(const LevelList& levels) const
{
    // The result has exactly the default levels, in their order. With defaults Default, Sales and
    // Editor, a table that holds only Editor with 8 becomes Default 0, Sales 0, Editor 8. Names
    // that are not among the defaults are dropped.
    LevelList rebuilt;
    for (const UserLevel& level : m_defaultUserLevels.StringList()) {
        const int found = indexOfLevel(levels, level.name);
        rebuilt.append({level.name, found >= 0 ? levels.at(found).permit : 0});
    }
    return rebuilt;
}

void TfrmAdvSecu::SelectAll1Click()
{
    if (m_pages->currentWidget() != m_tsUserLevels || m_level.isEmpty() || m_level == AdministratorLevel)
        return;
    // Granting on every table grants on the user table as well, so the same warning as a click.
    const QString userTable = userTableName(m_form);
    // The user table matters only if the list about to be changed contains it. A No ends the
    // command before the first entry is touched, so nothing is granted halfway.
    const bool coversUserTable = m_level == AnonymousLevel ? anonymousIndex(userTable) >= 0
                                                           : tableLevelsIndex(m_userLevels, userTable) >= 0;
    if (!userTable.isEmpty() && coversUserTable && !userTableWarning(m_level))
        return;
    if (m_level == AnonymousLevel) {
        for (TableAnonymous& entry : m_anonymousUser)
            entry.permit |= m_headerBit;
    } else {
        // Every row the grid shows gets the right, also where the table's list lacks the level so far.
        for (TableLevels& entry : m_userLevels) {
            LevelList list = inDefaultOrder(entry.levels.StringList());
            const int found = indexOfLevel(list, m_level);
            if (found < 0)
                continue;
            // Only the bit of the clicked header is added; the table's other rights for the level
            // stay as they are.
            list[found].permit |= m_headerBit;
            entry.levels.setStringList(list);
        }
    }
    FillTableGrid();
}

void TfrmAdvSecu::UnselectAll1Click()
{
    if (m_pages->currentWidget() != m_tsUserLevels || m_level.isEmpty() || m_level == AdministratorLevel)
        return;
    // Removes the header's bit and leaves the others. No warning is needed for taking rights away,
    // and a table whose list lacks the level is skipped, since an absent level already counts as
    // having none.
    if (m_level == AnonymousLevel) {
        for (TableAnonymous& entry : m_anonymousUser)
            entry.permit &= ~m_headerBit;
    } else {
        for (TableLevels& entry : m_userLevels) {
            LevelList list = entry.levels.StringList();
            const int found = indexOfLevel(list, m_level);
            if (found < 0)
                continue;
            list[found].permit &= ~m_headerBit;
            entry.levels.setStringList(list);
        }
    }
    FillTableGrid();
}

// ---------------------------------------------------------------- level commands

bool TfrmAdvSecu::runNameDialog(QString& name, int& permit, const QStringList& inUse)
{
    // The names already taken must be handed over before the dialog runs. name and permit carry
    // the starting values in and the result out; on Cancel the callers drop them. Blanks around an
    // accepted name are removed, as they are for names typed in the tree.
    m_nameDialog.UserLevels = inUse;
    if (!m_nameDialog.Execute(name, permit, true))
        return false;
    name = name.trimmed();
    return true;
}

// Appends the level at the end of the tree, of the default list and of each table's list, so that
// existing levels keep their places and ids. The flags are those buildTree gives to the user's own
// levels.
void TfrmAdvSecu::addLevel(int permit, const QString& name)
{
    QTreeWidgetItem* levels = UserLevelsNode();
    auto* node = new QTreeWidgetItem({name});
    node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled |
                   Qt::ItemIsDropEnabled);
    node->setData(0, PermitRole, permit);
    node->setData(0, NameRole, name);
    {
        // Adding the child must not be taken for an edit or a change of selection while the lists
        // do not yet contain the level.
        const QSignalBlocker block(m_tree);
        levels->addChild(node);
    }
    LevelList defaults = m_defaultUserLevels.StringList();
    defaults.append({name, permit});
    m_defaultUserLevels.setStringList(defaults);
    for (TableLevels& entry : m_userLevels) {
        LevelList list = entry.levels.StringList();
        list.append({name, permit});
        entry.levels.setStringList(list);
    }
    // Selected through a queued call once the command has finished, as the tree would otherwise move
    // the selection back.
    const int index = levels->indexOfChild(node);
    QMetaObject::invokeMethod(
        this, [this, index] { SelectUserLevel(index); }, Qt::QueuedConnection);
}

void TfrmAdvSecu::AddUserLevelClick()
{
    // The names in use come from the default list, which holds every level also without tables.
    QString name;
    int permit = 0;
    if (runNameDialog(name, permit, levelNames(m_defaultUserLevels.StringList())))
        addLevel(permit, name);
}

void TfrmAdvSecu::CopyUserLevelClick()
{
    QTreeWidgetItem* node = m_tree->currentItem();
    if (!isUserLevelNode(node))
        return;
    QString name;
    // The copy starts from the source level's default permission, not from its rights on single
    // tables. addLevel then gives the value confirmed in the dialog to the new level on each
    // table.
    int permit = node->data(0, PermitRole).toInt();
    if (runNameDialog(name, permit, levelNames(m_defaultUserLevels.StringList())))
        addLevel(permit, name);
}

void TfrmAdvSecu::EditUserLevelClick()
{
    QTreeWidgetItem* node = m_tree->currentItem();
    if (!isUserLevelNode(node))
        return;
    const QString oldName = node->text(0);
    const int oldPermit = node->data(0, PermitRole).toInt();
    QStringList others = levelNames(m_defaultUserLevels.StringList());
    // The level's own name is taken out of the names in use; otherwise keeping it, or changing
    // only its capitals, would be refused as a duplicate.
    others.removeIf([&](const QString& name) { return name.compare(oldName, Qt::CaseInsensitive) == 0; });
    QString name = oldName;
    int permit = oldPermit;
    if (!runNameDialog(name, permit, others))
        return;
    {
        // Changing the text would raise itemChanged and start TreeView1Edited for a rename that is
        // being carried out here.
        const QSignalBlocker block(m_tree);
        node->setText(0, name);
        node->setData(0, NameRole, name);
        node->setData(0, PermitRole, permit);
    }
    // A new name only renames; a new default permission becomes the level's permission on every table.
    const auto update = [&](TTableSecurity& levels, bool setPermit) {
        LevelList list = levels.StringList();
        const int found = indexOfLevel(list, oldName);
        if (found < 0)
            return;
        list[found].name = name;
        if (setPermit)
            list[found].permit = permit;
        levels.setStringList(list);
    };
    // The default list always takes the new permission. Tables take it only if it differs from the
    // old one, so a plain rename keeps rights that were set table by table.
    update(m_defaultUserLevels, true);
    for (TableLevels& entry : m_userLevels)
        update(entry.levels, permit != oldPermit);
    // m_level must follow the rename before the grid is filled, because the grid looks the rights
    // up by this name; the old one would no longer be found and show no rights.
    m_level = name;
    showPage(m_tsUserLevels, RootUserLevels, name);
    FillTableGrid();
}

void TfrmAdvSecu::DeleteUserLevelClick()
{
    QTreeWidgetItem* node = m_tree->currentItem();
    if (!isUserLevelNode(node))
        return;
    const QString name = node->text(0);
    // A level's id is its place: users stored with the ids of the levels after it would get other rights.
    if (m_form.prompter().ask(
            tr("Deleting user level '%1' changes the ids of the user levels after it, so users "
               "stored with those ids get other rights. Do you want to delete it?")
                .arg(name),
            MsgKind::Confirmation, DlgButtons{DlgButton::Yes, DlgButton::No}) != DlgButton::Yes)
        return;
    // Removal goes by name, since a table's list may be in another order than the tree. A list
    // without the level is left alone.
    const auto remove = [&](TTableSecurity& levels) {
        LevelList list = levels.StringList();
        const int found = indexOfLevel(list, name);
        if (found >= 0) {
            list.removeAt(found);
            levels.setStringList(list);
        }
    };
    // The lists lose the level before the node does. Deleting the current node makes the tree
    // choose another one, and that can fill the grid from these lists at once.
    remove(m_defaultUserLevels);
    for (TableLevels& entry : m_userLevels)
        remove(entry.levels);
    delete node;
    // Run again for the node that is current now, so that title, commands and grid fit the tree
    // after the removal.
    if (QTreeWidgetItem* current = m_tree->currentItem())
        TreeView1Change(current);
}

bool TfrmAdvSecu::TreeView1Edited(QTreeWidgetItem* node, const QString& newText)
{
    // The text has already been changed when this runs, so the old name comes from NameRole. It is
    // needed to find the level in the lists and to restore the node.
    const QString oldName = node->data(0, NameRole).toString();
    const QString name = newText.trimmed();
    QString error;
    if (name.contains(u',') || name.contains(u';') || name.contains(u'"'))
        error = tr("Please use alphanumeric characters only.");
    else if (name.isEmpty())
        error = tr("Name is blank.");
    else {
        // Reserved names are refused as well as those of other levels. The level's own old name is
        // left out of the comparison, so changing "sales" to "Sales" is accepted.
        bool exists = isReservedLevelName(name);
        for (const QString& other : levelNames(m_defaultUserLevels.StringList()))
            if (other.compare(oldName, Qt::CaseInsensitive) != 0 &&
                other.compare(name, Qt::CaseInsensitive) == 0)
                exists = true;
        if (exists)
            error = tr("User level \"%1\" already exists.").arg(name);
    }
    // From here on the node's text is set by code, either back to the old name or to the trimmed
    // new one. The block keeps that from starting this method again.
    const QSignalBlocker block(m_tree);
    if (!error.isEmpty()) {
        node->setText(0, oldName);
        m_form.prompter().error(error);
        return false;
    }
    node->setText(0, name);
    node->setData(0, NameRole, name);
    // Only the name changes, in the defaults and in each table's list; the permissions stay. A
    // list that missed the rename would no longer be found under the new name and would show no
    // rights.
    const auto rename = [&](TTableSecurity& levels) {
        LevelList list = levels.StringList();
        const int found = indexOfLevel(list, oldName);
        if (found >= 0) {
            list[found].name = name;
            levels.setStringList(list);
        }
    };
    rename(m_defaultUserLevels);
    for (TableLevels& entry : m_userLevels)
        rename(entry.levels);
    m_level = name;
    showPage(m_tsUserLevels, RootUserLevels, name);
    return true;
}

bool TfrmAdvSecu::TreeView1DragDrop(QTreeWidgetItem* source, QTreeWidgetItem* target)
{
    // "Default" keeps the first place (id 0): only user levels move, and only among user levels.
    if (source == target || !isUserLevelNode(source) || !isUserLevelNode(target))
        return false;
    if (m_form.prompter().ask(
            tr("Moving user level '%1' changes the ids of the user levels between its old and "
               "new place, so users stored with those ids get other rights. Do you want to "
               "move it?")
                .arg(source->text(0)),
            MsgKind::Confirmation, DlgButtons{DlgButton::Yes, DlgButton::No}) != DlgButton::Yes)
        return false;
    QTreeWidgetItem* levels = UserLevelsNode();
    {
        const QSignalBlocker block(m_tree);
        // The source is taken out first and the target's place is read afterwards, so the source
        // always lands directly before the target. In Default, A, B, C, dropping A on C gives
        // Default, B, A, C, and dropping C on A gives Default, C, A, B. The target is never
        // Default, which therefore stays first.
        levels->takeChild(levels->indexOfChild(source));
        levels->insertChild(levels->indexOfChild(target), source);
    }
    // The default list takes the new order at once. Table lists follow when UserLevels() is read
    // or when inDefaultOrder rebuilds them.
    m_defaultUserLevels.setStringList(alignLevels(m_defaultUserLevels.StringList(), treeLevelNames()));
    m_tree->setCurrentItem(source);
    // Called explicitly because the source may already be the current node, and then setting it
    // sends no signal.
    TreeView1Change(source);
    return true;
}

// ---------------------------------------------------------------- dynamic page

void TfrmAdvSecu::chkUseDynamicUserLevelChange(bool byUser)
{
    const bool on = m_chkDynamic->isChecked();
    // The search goes through all levels, so group boxes, labels and combos are switched together.
    // The check box must stay usable to turn the page on again, and the two buttons follow their
    // own conditions in UpdateDynamicButtons.
    for (QWidget* child : m_tsDynamic->findChildren<QWidget*>())
        if (child != m_chkDynamic && child != m_btnCreateTables && child != m_btnMigrate)
            child->setEnabled(on);
    UpdateDynamicButtons();
    // Only a click brings the warning, not the call made when the dialog opens. The box stays
    // checked; the user is led to the field that is still needed.
    if (byUser && on && UserLevelField().isEmpty()) {
        m_form.prompter().warning(tr("To enable User Level Security, you must select a User Level field."));
        combo(QStringLiteral("dxBarCbUserLevelField"))->setFocus();
    }
}

void TfrmAdvSecu::UpdateDynamicButtons()
{
    // Creating tables needs just the check box, since the combos may still be empty then.
    // Migrating needs a value in all seven, as it works with the tables and fields named there.
    bool all = true;
    for (const DynamicCombo& box : dynamicCombos())
        all = all && !combo(box.name)->currentText().isEmpty();
    m_btnCreateTables->setEnabled(m_chkDynamic->isChecked());
    m_btnMigrate->setEnabled(m_chkDynamic->isChecked() && all);
}

void TfrmAdvSecu::fillObjectCombo(DropDownComboBox* box)
{
    const ProjectObjectList& objects = m_form.state().projectObjects;
    DatabasePane& pane = DatabasePane::of(m_form);
    // The list starts with an empty item so that a choice can be undone. Of the loaded objects it
    // takes the four kinds tested below.
    QStringList names{QString()};
    for (int i = 0; i < objects.count(); ++i) {
        const int kind = int(objects.kindAt(i));
        if ((kind == 1 || kind == 2 || kind == 3 || kind == 6) && pane.IsLoaded(objects.nameAt(i)))
            names.append(objects.nameAt(i));
    }
    // The typed text is put back after the refill, even if it names no object in the list. Signals
    // are blocked because clearing would briefly report an empty text and switch the buttons.
    const QString current = box->currentText();
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(names);
    box->setEditText(current);
}

void TfrmAdvSecu::cbTableNameFldButtonClick()
{
    const BookmarkScope bookmark(m_form.state().bookmarks, m_form.currentSelection());
    TfrmCheckList list(this);
    list.setWindowTitle(tr("Select Tables for Permission Setup Page"));
    list.showCheckList();
    const ProjectObjectList& objects = m_form.state().projectObjects;
    DatabasePane& pane = DatabasePane::of(m_form);
    for (int kind = 1; kind <= 10; ++kind)
        for (int i = 0; i < objects.count(); ++i) {
            if (int(objects.kindAt(i)) != kind || !pane.IsLoaded(objects.nameAt(i)))
                continue;
            const EngineTable table = tableOf(m_form, objects.nameAt(i));
            if (!table)
                continue;
            // The box starts with the table's present setting, and the returned index is used to
            // give the same entry its icon.
            const int item = list.addItem(objects.nameAt(i), table.TblUserLevelPriv());
            list.ItemList()->item(item)->setIcon(objectIcon(m_form, objects.nameAt(i)));
        }
    if (m_form.runDialog(list) != QDialog::Accepted)
        return;
    // An accepted list is written to the tables at once and does not wait for this dialog's OK.
    // Entries are matched to tables by caption, and group headings are left out because they stand
    // for no table.
    for (int i = 0; i < list.count(); ++i)
        if (!list.isGroup(i))
            if (const EngineTable table = tableOf(m_form, list.caption(i)))
                table.setTblUserLevelPriv(list.isChecked(i));
}

// ---------------------------------------------------------------- login options

void TfrmAdvSecu::fillLoginOptionItems()
{
    // Both field lists are fetched once for all the rows that use them. Each editor is read, given
    // new items and set again, so its other properties stay as createLoginPage made them.
    const QString userTable = userTableName(m_form);
    const QStringList fields4 = m_form.fieldsGrid().GetFld4(userTable).names;
    const QStringList fields6 = m_form.fieldsGrid().GetFld6(userTable).names;
    for (const LoginOptionRow& option : loginOptionRows()) {
        if (option.editor != OptionEditor::FieldList4 && option.editor != OptionEditor::FieldList6)
            continue;
        widgets::VerticalGridRow row = m_options->findRow(option.row);
        widgets::RowEditor editor = widgets::VerticalGrid::editor(row);
        editor.items = option.editor == OptionEditor::FieldList4 ? fields4 : fields6;
        m_options->setEditor(row, editor);
    }
}

void TfrmAdvSecu::edFieldsEditPropertiesButtonClick()
{
    const BookmarkScope bookmark(m_form.state().bookmarks, m_form.currentSelection());
    const auto project = m_form.state().fen.Project();
    const EngineTable table = tableOf(m_form, project.SecTbl());
    const QList<EngineField> fields = fieldsOf(table);
    TfrmCheckList list(this);
    list.setWindowTitle(tr("Select Fields for Registration Page"));
    list.showCheckList();
    // Entries are added in field order and without groups, so index i means the same field in the
    // list and in fields. The proposal and the write-back below depend on this.
    for (const EngineField& field : fields)
        list.addItem(field.FldName(), field.FldRegister());
    if (!list.anyChecked()) {
        // Nothing chosen yet: propose what a registration cannot do without.
        const QString email =
            widgets::VerticalGrid::valueText(m_options->findRow(QStringLiteral("cbEmailField")));
        for (int i = 0; i < fields.size(); ++i) {
            const EngineField& field = fields.at(i);
            const QString name = field.FldName();
            // Required fields and the password are proposed, and the login name unless the
            // database numbers it itself, as a visitor cannot enter such a value. The e-mail field
            // is added only when one is chosen in the options.
            const bool propose = field.FldReq() || field.FldRequired() || name == project.SecPasswdFld() ||
                                 (name == project.SecLoginIDFld() && !field.FldAutoIncrement()) ||
                                 (!email.isEmpty() && name == email);
            if (propose)
                list.setChecked(i, true);
        }
    }
    if (m_form.runDialog(list) != QDialog::Accepted)
        return;
    QStringList chosen;
    for (int i = 0; i < fields.size(); ++i) {
        // The choice goes to the engine fields right away, from where closeCheckInput reads it.
        // The option row only displays it: Name and First Name appear as Name,"First Name".
        fields.at(i).setFldRegister(list.isChecked(i));
        if (list.isChecked(i))
            chosen.append(fields.at(i).FldName());
    }
    m_options->setValue(m_options->findRow(QStringLiteral("edFields")), fieldCommaText(chosen));
}

// ---------------------------------------------------------------- closing

CloseCheckInput TfrmAdvSecu::closeCheckInput() const
{
    // A fresh snapshot is taken for each pass of the close loops, so a field just marked for
    // registration is already seen by the next check. The rule functions work on this data alone
    // and touch no widgets.
    CloseCheckInput input;
    input.userIDField = UserIDField();
    input.parentUserIDField = ParentUserIDField();
    input.userLevelField = UserLevelField();
    input.userTable = userTableName(m_form);
    for (int row = 0; row < m_userIDGrid->rowCount(); ++row)
        if (m_userIDGrid->item(row, 0)->text().compare(input.userTable, Qt::CaseInsensitive) == 0) {
            input.userTableHasGridRow = true;
            input.userTableGridUserIDField = m_userIDGrid->item(row, 1)->text();
        }
    input.showUserIdWarning = m_form.state().showAgain(UserIdWarningId);
    input.dynamicLevels = m_chkDynamic->isChecked();
    for (std::size_t i = 0; i < dynamicCombos().size(); ++i)
        input.dynamicValues.at(i) = combo(dynamicCombos().at(i).name)->currentText();
    for (const LoginOptionRow& option : loginOptionRows())
        input.options.insert(option.row, widgets::VerticalGrid::valueText(m_options->findRow(option.row)));

    // Without an open project the project's members keep their defaults, which say that no table
    // or field exists.
    if (!m_form.state().hasFen())
        return input;
    const BookmarkScope bookmark(m_form.state().bookmarks, m_form.currentSelection());
    const auto project = m_form.state().fen.Project();
    input.loginNameField = project.SecLoginIDFld();
    input.projectIdLength = int(project.ProjID().size());
    const EngineDatabase db = databaseOf(m_form);
    // The longest table name and the project id together set the space the table-name field needs:
    // an id of 10 characters and a name of 20 make a stored name of 30. The engine's tables count
    // from 1.
    if (db)
        for (int i = 1; i <= db.TableCount(); ++i)
            input.longestTableName = std::max(input.longestTableName, int(db.TableSeq(i).TblName().size()));
    if (const EngineTable table = tableOf(m_form, input.userTable)) {
        input.userTableExists = true;
        for (const EngineField& field : fieldsOf(table)) {
            input.userTableFields.append(field.FldName());
            if (field.FldRegister())
                input.registerFields.append(field.FldName());
        }
    }
    // Values 3 and 4 are the permission table and its table-name field. Both can be typed, so
    // blanks at the ends are removed. The field is looked up only if the table exists; otherwise
    // its size stays 0, which means not known.
    if (const EngineTable table = tableOf(m_form, input.dynamicValues.at(3).trimmed())) {
        input.permissionTableExists = true;
        if (const EngineField field = fieldOf(table, input.dynamicValues.at(4).trimmed())) {
            input.tableNameFieldExists = true;
            input.tableNameFieldSize = field.FldSize();
        }
    }
    return input;
}

void TfrmAdvSecu::RejectLoginOption(const QString& message, const QString& row)
{
    // The page and the row are shown before the message, so the user sees what it refers to. The
    // focus is set afterwards, because the message box takes it away.
    SelectRootNode(RootLogin);
    m_options->focusRow(m_options->findRow(row));
    m_form.prompter().error(message);
    if (m_options->isVisible() && m_options->isEnabled())
        m_options->setFocus();
}

void TfrmAdvSecu::focusTarget(const CloseStep& step)
{
    if (step.page == PageLogin) {
        SelectRootNode(RootLogin);
        m_options->focusRow(m_options->findRow(step.target));
    } else if (step.page == PageDynamic) {
        // The dynamic combos sit on a tab inside the "User Levels" page, so page and tab both have
        // to be in front before a combo can take the focus.
        SelectRootNode(RootUserLevels);
        m_pcUserLevels->setCurrentWidget(m_tsDynamic);
        combo(step.target)->setFocus();
    } else {
        SelectRootNode(RootUserID);
        // Tested for null because combo() finds nothing when the target is not the name of a
        // combo.
        if (QComboBox* box = combo(step.target))
            box->setFocus();
    }
}

bool TfrmAdvSecu::CheckUserIDSettings()
{
    // Each turn asks for the next obstacle. A Yes to the warning is remembered and the check runs
    // again, so that a problem behind it is still found. Errors and a No end the loop.
    CloseCheckAnswers answers;
    for (;;) {
        const auto step = userIdCheck(closeCheckInput(), answers);
        if (!step)
            return true;
        if (step->kind == CloseStepKind::UserIdWarning) {
            MessageRequest request;
            request.kind = MsgKind::Warning;
            request.text = step->message;
            request.buttons = DlgButtons{DlgButton::Yes, DlgButton::No};
            request.showAgainBox = true;
            const MessageAnswer answer = m_form.prompter().message(request);
            // The show-again choice is kept whichever answer is given, and the next snapshot reads
            // it.
            m_form.state().setShowAgain(UserIdWarningId, answer.showAgain);
            if (answer.button == DlgButton::Yes) {
                answers.userIdWarningAccepted = true;
                continue;
            }
            // After a No the user table's row becomes current. That opens the field combo in it
            // through userIdRowFocused, so the field can be chosen right there.
            SelectRootNode(RootUserID);
            const QString userTable = userTableName(m_form);
            for (int row = 0; row < m_userIDGrid->rowCount(); ++row)
                if (m_userIDGrid->item(row, 0)->text().compare(userTable, Qt::CaseInsensitive) == 0)
                    m_userIDGrid->setCurrentCell(row, 1);
            m_userIDGrid->setFocus();
            return false;
        }
        SelectRootNode(RootUserID);
        m_form.prompter().error(step->message);
        combo(step->target)->setFocus();
        return false;
    }
}

bool TfrmAdvSecu::FormCloseQuery()
{
    if (!CheckUserIDSettings())
        return false;
    // The user-ID part passed (possibly after a Yes), so its warning is not asked again.
    CloseCheckAnswers answers;
    answers.userIdWarningAccepted = true;
    for (;;) {
        const auto step = nextCloseStep(closeCheckInput(), answers);
        if (!step)
            return true;
        // Yes and No both count as answered, which stops the same question from coming back in the
        // next turn; the remaining checks then still run. Cancel keeps the dialog open.
        if (step->kind == CloseStepKind::RegisterEmailQuestion) {
            const DlgButton answer =
                m_form.prompter().ask(step->message, MsgKind::Confirmation,
                                      DlgButtons{DlgButton::Yes, DlgButton::No, DlgButton::Cancel});
            if (answer == DlgButton::Cancel)
                return false;
            if (answer == DlgButton::Yes) {
                const BookmarkScope bookmark(m_form.state().bookmarks, m_form.currentSelection());
                const QString email =
                    widgets::VerticalGrid::valueText(m_options->findRow(QStringLiteral("cbEmailField")));
                // The field is looked up again by name; if the text in the e-mail row names no
                // field of the user table, nothing is marked.
                if (const EngineField field = fieldOf(tableOf(m_form, userTableName(m_form)), email))
                    field.setFldRegister(true);
            }
            answers.registerEmailAnswered = true;
            continue;
        }
        if (step->page == PageLogin) {
            RejectLoginOption(step->message, step->target);
        } else {
            focusTarget(*step);
            m_form.prompter().error(step->message);
        }
        return false;
    }
}

void TfrmAdvSecu::accept()
{
    // Starts as false, so the dialog closes only if the checks ran to their end and approved. The
    // base class's accept is what lets Execute go on to writeBack.
    bool mayClose = false;
    m_form.guarded([&] { mayClose = FormCloseQuery(); });
    if (mayClose)
        QDialog::accept();
}

void TfrmAdvSecu::writeBack()
{
    const BookmarkScope bookmark(m_form.state().bookmarks, m_form.currentSelection());
    // Entries whose table can no longer be found are skipped, here and in the grid loop below, so
    // one missing table does not keep the others from being written.
    for (const TableAnonymous& entry : std::as_const(m_anonymousUser))
        if (const EngineTable table = tableOf(m_form, entry.table))
            table.setTblAnonymous(entry.permit);
    const QString userTable = userTableName(m_form);
    // Written before the grid loop. If the user table has a grid row, the loop below sets the
    // field again from that row.
    if (const EngineTable table = tableOf(m_form, userTable))
        table.setTblUserIDFld(UserIDField());
    bool ok = false;
    // The permission stored for "Allow View All" comes from a setting. If its text is not a
    // number, List, View and Search are used together. "False" is stored as 0, which
    // LoadUserIDGrid reads back as off.
    int allow = m_form
                    .readSetting(QStringLiteral("Settings\\General"), QStringLiteral("DefaultUserIDAllow"),
                                 QStringLiteral("104"))
                    .toInt(&ok);
    if (!ok)
        allow = PermList | PermView | PermSearch;
    for (int row = 0; row < m_userIDGrid->rowCount(); ++row) {
        const EngineTable table = tableOf(m_form, m_userIDGrid->item(row, 0)->text());
        if (!table)
            continue;
        table.setTblUserIDFld(m_userIDGrid->item(row, 1)->text());
        table.setTblUserIDAllow(m_userIDGrid->item(row, 2)->text() == QStringLiteral("True") ? allow : 0);
    }
    // No user level field means there is nothing to describe, so the method ends here; the table
    // settings above are already written by then.
    const EngineField levelField = fieldOf(tableOf(m_form, userTable), UserLevelField());
    if (!levelField)
        return;
    // With dynamic levels the field's choices come from the level table: the id field is linked
    // and the name field displayed. With static levels they are a fixed list, the two built-in
    // levels first and then the names in tree order, so the order of the tree decides which values
    // users get.
    if (m_chkDynamic->isChecked()) {
        levelField.setFldSelectType(QStringLiteral("Table"));
        levelField.setFldTagLnkTbl(combo(QStringLiteral("cbUserLevelTable"))->currentText());
        levelField.setFldTagLnkFld(combo(QStringLiteral("cbUserLevelIDFld"))->currentText());
        levelField.setFldTagLnkDisplay(combo(QStringLiteral("cbUserLevelNameFld"))->currentText());
    } else {
        levelField.setFldTagValues(
            levelValuesList(QStringList{AnonymousLevel, AdministratorLevel} + treeLevelNames()));
        levelField.setFldSelectType(QStringLiteral("Values"));
    }
    levelField.setFldHtmlTag(QStringLiteral("SELECT"));
}

} // namespace tavrin
