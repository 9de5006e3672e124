/*
 * Builds the fields grid of the main window, with the dock panels of the inspectors beside it and
 * a second list for unsupported fields, and keeps grid and engine in step. ShowFieldGrid fills the
 * rows from the engine; focusing a row makes its field the engine's current one, and the edit
 * handlers and inspectors then work on that field. Clicks, list choices and typed values are
 * checked by rule functions and written to the engine as they happen. Dragging rows or sorting by
 * page number only moves rows at first; UpdateFieldSequence afterwards stores the new order.
 * Handlers translate grid positions through m_index, which has to be filled once the columns
 * exist, and the inspectors are built on first use through inspectors().
 */
#include "fieldsgridarea.h"

#include "fieldinspectors.h"

#include "mainform.h"
#include "prompter.h"
#include "reportsarea.h"
#include "tablesgridarea.h"

#include "database/dbkinds.h"
#include "database/pane/databasepane.h"
#include "database/pane/objectkinds.h"
#include "database/pane/objecttreeengine.h"
#include "database/pane/objecttreeimages.h"
#include "database/pane/treefinders.h"
#include "guards.h"
#include "reports/frmdrilldown.h"
#include "tablesettings/clickrules.h"
#include "tablesettings/fieldinspectorrules.h"
#include "widgets/bandedtreegrid.h"
#include "widgets/lazybuild.h"

#include <QAction>
#include <QDockWidget>
#include <QHeaderView>
#include <QMainWindow>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace tavrin {

namespace {

// The host window is the panel's parent and so owns it; the area keeps plain pointers. The empty
// widget gives the panel some content until the inspectors are built.
QDockWidget* makePanel(QMainWindow* host, const QString& name, const QString& title)
{
    auto* panel = new QDockWidget(title, host);
    panel->setObjectName(name);
    // The inspectors put their grid in when they are built.
    panel->setWidget(new QWidget(panel));
    host->addDockWidget(Qt::RightDockWidgetArea, panel);
    return panel;
}

// Goes with fieldNoticeText(): both take the same id, so a new notice needs its text there and,
// unless it is a warning, its kind here. An id not listed counts as a warning.
MsgKind fieldNoticeKind(int id)
{
    switch (id) {
    case 3:
    case 4:
        return MsgKind::Error;
    case 6:
        return MsgKind::Information;
    default:
        return MsgKind::Warning;
    }
}

} // namespace

// An id without a text gives a null string. Id 6 borrows the tables grid's text, so the wording of
// that notice is kept in one place.
QString fieldNoticeText(int id)
{
    switch (id) {
    case 2:
        return QStringLiteral("Please make sure the primary key is unique.");
    case 3:
        return QStringLiteral("This field should not be used as primary key.");
    case 4:
        return QStringLiteral("This field is not updatable.");
    case 6:
        return tableNoticeText(6);
    case 7:
        return QStringLiteral("If no primary key is defined, only add/list/search page will be generated.");
    case 13:
        return QStringLiteral(
            "Make sure you have entered the \"Upload folder\" setting in the ASP.NET -> General Options tab "
            "(global)\r\nor the \"Upload folder\" setting in the Edit Tag panel (field-specific). This path "
            "should "
            "be a subfolder\r\nrelative to wwwroot, e.g. \"uploads/\". The ASP.NET user must have read/write "
            "permission\r\nto the folder.");
    case 47:
        return QStringLiteral("This field is not updatable. Edit Tag will be used in search forms only.");
    default:
        return {};
    }
}

// The order matters here: the columns are added first, then UpdateFieldGridIndexes() records their
// positions, and only after that are the handlers connected that look columns up by position. The
// parameter form hides the accessor form() throughout the constructor, which is why the lambdas,
// capturing only this, write this->form().
FieldsGridArea::FieldsGridArea(TMainForm& form) : MainFormArea(form)
{
    m_tab = new QWidget;
    m_tab->setObjectName(QStringLiteral("TabFields"));
    m_grid = new BandedTreeGrid;
    m_grid->setObjectName(QStringLiteral("tlFields"));
    QList<BandedTreeGrid::Band> bands;
    // The list is still empty only while the first caption is appended, so just the first band
    // gets true as its second member.
    for (const QString& caption : fieldBandCaptions())
        bands.append({caption, bands.isEmpty()});
    m_grid->setBands(bands);
    for (const FieldColumnInfo& info : fieldColumns()) {
        BandedTreeGrid::Column definition;
        definition.name = info.name;
        definition.caption = info.caption;
        definition.band = info.band;
        // The editor kind is carried over by its number, so the enumeration used by fieldColumns()
        // and BandedTreeGrid::Editor must keep the same values in step. A kind inserted in the
        // middle of one of them would give columns the wrong editor.
        definition.editor = BandedTreeGrid::Editor(int(info.editor));
        definition.items = info.items;
        definition.visibleItems = info.visibleItems;
        definition.spinMaximum = 9999;
        definition.editOnFirstClick = info.id == FieldColumn::colEditTag ||
                                      info.id == FieldColumn::colViewTag ||
                                      info.id == FieldColumn::colAggregate;
        definition.clearOnDelete = info.id == FieldColumn::colSearchOperator2;
        definition.width = info.id == FieldColumn::colAggregate ? 20 : 100;
        m_grid->addColumn(definition);
    }
    m_grid->setRootIsDecorated(false);
    m_grid->setAlternatingRowColors(true);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The tag and lookup panels dock in their own pane beside the grid, which the panel commands show
    // and hide as a whole (it goes when neither tag panel is shown).
    auto* splitter = new QSplitter(Qt::Horizontal, m_tab);
    splitter->setObjectName(QStringLiteral("spFields"));
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(m_grid);
    m_host = new QMainWindow(splitter);
    m_host->setObjectName(QStringLiteral("spFieldDockSite"));
    // A QMainWindow is a separate window by default, even with a parent. The plain widget flag
    // turns it into an ordinary child, so that it sits in the splitter and still offers docking.
    m_host->setWindowFlags(Qt::Widget);
    m_host->setDockNestingEnabled(true);
    // A main window needs a central widget; the panels take all the width.
    auto* placeholder = new QWidget(m_host);
    placeholder->setMaximumWidth(0);
    m_host->setCentralWidget(placeholder);
    splitter->addWidget(m_host);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    m_viewTag = makePanel(m_host, QStringLiteral("dpViewTag"), tr("View Tag"));
    m_editTag = makePanel(m_host, QStringLiteral("dpEditTag"), tr("Edit Tag"));
    m_lookupTable = makePanel(m_host, QStringLiteral("dpLookupTable"), tr("Lookup Table"));
    m_userValues = makePanel(m_host, QStringLiteral("dpUserValues"), tr("User Values"));
    // The panels' grids and bars are built with the tab: until then nobody sees or edits them.
    m_inspectorsBuild = new widgets::LazyBuild(m_tab, [this] {
        m_inspectors =
            new FieldInspectors(this->form(), *this, m_viewTag, m_editTag, m_lookupTable, m_userValues);
        // setExtensionDialog() may have been called before the build, and then the factory was
        // only remembered. If it was not called yet, an empty factory is passed now and the real
        // one follows from there later.
        m_inspectors->setExtensionDialog(m_extensionDialog);
        for (QDockWidget* panel : {m_viewTag, m_editTag, m_lookupTable, m_userValues}) {
            // The window's scroll-bar mode was set at start, before the grids existed.
            this->form().applyScrollBarMode(panel);
            // At once, when built while the tab is being shown.
            if (panel->isVisible())
                panel->widget()->show();
        }
    });
    // Both commands go through inspectors(), so using one of them before the panels have been
    // built creates the grids and bars first.
    form.setCommandHandler(QStringLiteral("dxBarBtnEditTag"),
                           [this] { inspectors().dxBarBtnEditTagClick(); });
    form.setCommandHandler(QStringLiteral("dxBarBtnViewTag"),
                           [this] { inspectors().dxBarBtnViewTagClick(); });
    auto* layout = new QVBoxLayout(m_tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    m_unsupportedTab = new QWidget;
    m_unsupportedTab->setObjectName(QStringLiteral("TabUnsupFields"));
    m_unsupported = new QTreeWidget(m_unsupportedTab);
    m_unsupported->setObjectName(QStringLiteral("UnSupFieldGrid"));
    m_unsupported->setHeaderLabels({tr("Field Name"), tr("Data Type"), tr("Size")});
    m_unsupported->setRootIsDecorated(false);
    auto* unsupportedLayout = new QVBoxLayout(m_unsupportedTab);
    unsupportedLayout->setContentsMargins(0, 0, 0, 0);
    unsupportedLayout->addWidget(m_unsupported);
    // Must come after the addColumn() loop, because it asks the grid for the position of each
    // named column. Columns added later would need another call.
    UpdateFieldGridIndexes();

    m_headerMenu = new QMenu(m_grid);
    m_headerMenu->setObjectName(QStringLiteral("FieldGridPopupMenu"));
    // The function is captured by value because the connection outlives this constructor. It runs
    // through guarded(), like the other handlers of the grid.
    const auto addItem = [this](const char* name, const QString& caption, const std::function<void()>& run) {
        QAction* item = m_headerMenu->addAction(caption);
        item->setObjectName(QString::fromLatin1(name));
        connect(item, &QAction::triggered, this, [this, run] { this->form().guarded(run); });
    };
    addItem("FieldGridSelectall", tr("Select all"), [this] { FieldGridSelectallClick(); });
    addItem("FieldGridUnselectall", tr("Unselect all"), [this] { FieldGridUnselectallClick(); });
    m_headerMenu->addSeparator();
    // The command works on the grid's current column, which FieldGridPopupMenuPopup() has moved to
    // the header that was hit. It does nothing until that handler has set the menu tag to 1, or
    // while no column is current.
    addItem("Bestfit1", tr("Best fit column"), [this] {
        if (m_menuTag == 1 && m_grid->currentColumn() >= 0)
            m_grid->resizeColumnToContents(m_grid->currentColumn());
    });
    addItem("Bestfit2", tr("Best fit all columns"), [this] {
        if (m_menuTag == 1)
            m_grid->bestFitAll();
    });
    addItem("dxBarBtnAutoWidth", tr("Auto width"), [this] {
        if (m_menuTag == 1)
            m_grid->autoWidth();
    });
    // The items are prepared for the column that was hit before the menu opens, so their enabled
    // state belongs to that column and not to the one of the previous use.
    connect(m_grid, &BandedTreeGrid::headerMenuRequested, this, [this](int hit, const QPoint& where) {
        this->form().guarded([this, hit] { FieldGridPopupMenuPopup(hit); });
        m_headerMenu->popup(where);
    });

    m_multiSelectMenu = new QMenu(m_grid);
    m_multiSelectMenu->setObjectName(QStringLiteral("FieldGridMultiSelectPopupMenu"));
    m_setFieldProp = m_multiSelectMenu->addAction(tr("Set field properties..."));
    m_setFieldProp->setObjectName(QStringLiteral("dxBarBtnSetFieldProp"));
    m_editCustomField = m_multiSelectMenu->addAction(tr("Edit Custom Field"));
    m_editCustomField->setObjectName(QStringLiteral("dxBarBtnEditACustomField"));
    m_deleteCustomFields = m_multiSelectMenu->addAction(tr("Delete Custom Field(s)"));
    m_deleteCustomFields->setObjectName(QStringLiteral("dxBarBtnDeleteCustomFields"));
    // The enabled states depend on the selection, so they are worked out again whenever the menu
    // is about to open.
    connect(m_multiSelectMenu, &QMenu::aboutToShow, this,
            [this] { this->form().guarded([this] { FieldGridMultiSelectPopupMenuPopup(); }); });
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area Qt reports the point relative to the viewport, so it is the viewport that
    // maps it; mapping from the grid itself would be off by the height of the header. With no row
    // selected the menu does not open.
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        if (!m_grid->selectedItems().isEmpty())
            m_multiSelectMenu->popup(m_grid->viewport()->mapToGlobal(point));
    });

    // Only the page number header sorts. The direction is flipped before the sort, so after an
    // ascending sort the next click sorts descending, and the sort rewrites the stored field order
    // as well as the display.
    connect(m_grid->header(), &QHeaderView::sectionClicked, this, [this](int position) {
        if (columnAt(position) != FieldColumn::colPageNo)
            return;
        m_pageOrder = m_pageOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        this->form().guarded([this] { sortByPageNo(m_pageOrder); });
    });
    // Only the two search operator columns can be locked: they are editable if the current field
    // has a type that can be searched. The answer depends on the engine's current field, not on
    // the row passed in, and without a table or field both columns stay closed.
    m_grid->setCellEditable([this](QTreeWidgetItem*, int position) {
        const FieldColumn id = columnAt(position);
        if (id != FieldColumn::colSearchOperator && id != FieldColumn::colSearchOperator2)
            return true;
        const QString table = DatabasePane::of(this->form()).currentTableName();
        const QString field = currentFieldName();
        return !table.isEmpty() && !field.isEmpty() && IsSupportedAdoType(fieldFacts(table, field).type);
    });
    // A drag passes through these four callbacks: the start is allowed only from the field name,
    // the accept test runs while the pointer moves, the drop moves the rows, and the end stores
    // the new order. The first two answer the grid with a bool and therefore return directly
    // instead of going through guarded().
    m_grid->setDragStart(
        [this](QTreeWidgetItem* row, int position) { return tlFieldsBeginDragNode(row, position); });
    m_grid->setDropAccept(
        [this](QTreeWidgetItem* target, bool indent) { return tlFieldsDragOver(target, indent); });
    m_grid->setDropHandler([this](QTreeWidgetItem* target) {
        this->form().guarded([this, target] { tlFieldsDragDrop(target); });
    });
    m_grid->setDragEnd([this] { this->form().guarded([this] { tlFieldsEndDrag(); }); });
    connect(m_grid, &BandedTreeGrid::cellMouseUp, this,
            [this](QTreeWidgetItem* row, int position, Qt::MouseButton button) {
                if (button == Qt::LeftButton)
                    this->form().guarded([this, row, position] { tlFieldsMouseUp(row, position); });
            });
    // This is where the engine learns which field the user is on. Code that fills or reorders the
    // grid blocks the grid's signals, so that passing focus changes do not reach the engine.
    connect(m_grid, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* row) {
        this->form().guarded([this, row] { tlFieldsFocusedNodeChanged(row); });
    });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentColumnChanged, this,
            [this] { this->form().guarded([this] { tlFieldsFocusedColumnChanged(); }); });
    connect(m_grid, &BandedTreeGrid::editValueChanged, this,
            [this](QTreeWidgetItem* row, int position, const QString& value) {
                this->form().guarded(
                    [this, row, position, value] { tlFieldsEditValueChanged(row, position, value); });
            });
    connect(m_grid, &BandedTreeGrid::edited, this, [this](QTreeWidgetItem* row, int position) {
        this->form().guarded([this, row, position] { tlFieldsEdited(row, position); });
    });
    connect(m_grid, &BandedTreeGrid::buttonClicked, this, [this](QTreeWidgetItem* row, int position) {
        switch (columnAt(position)) {
        case FieldColumn::colDetailReport:
            this->form().guarded([this, row] { colDetailReportPropertiesButtonClick(row); });
            break;
        case FieldColumn::colCaption:
            this->form().guarded([this] { colCaptionPropertiesButtonClick(); });
            break;
        case FieldColumn::colTitle:
            this->form().guarded([this] { colTitlePropertiesButtonClick(); });
            break;
        default:
            break;
        }
    });
    // For these four columns the choice is handled when the list closes. The aggregate and edit
    // tag handlers may refuse a choice and put the stored value back into the cell; the two tag
    // handlers also bring the inspectors' tag buttons in line.
    connect(m_grid, &BandedTreeGrid::listClosed, this,
            [this](QTreeWidgetItem* row, int position, const QString& value) {
                this->form().guarded([this, row, position, value] {
                    switch (columnAt(position)) {
                    case FieldColumn::colAggregate:
                        colAggregatePropertiesCloseUp(row, value);
                        break;
                    case FieldColumn::colAutoUpdateValue:
                        colAutoUpdateValuePropertiesCloseUp(value);
                        break;
                    case FieldColumn::colEditTag:
                        colEditTagPropertiesCloseUp(row, value);
                        break;
                    case FieldColumn::colViewTag:
                        colViewTagPropertiesCloseUp(value);
                        break;
                    default:
                        break;
                    }
                });
            });
}

// Builds the inspectors if they do not exist yet; m_inspectors may be read without a test only
// after ensure(). Code that must not cause a build, such as setExtensionDialog() and
// installOnForm(), tests m_inspectors itself instead of calling this.
FieldInspectors& FieldsGridArea::inspectors() const
{
    m_inspectorsBuild->ensure();
    return *m_inspectors;
}

// Works at either time: the factory is kept for a build that is still to come and is also passed
// on at once if the inspectors are already there.
void FieldsGridArea::setExtensionDialog(std::function<std::unique_ptr<TagExtensionDialog>()> factory)
{
    m_extensionDialog = std::move(factory);
    if (m_inspectors)
        m_inspectors->setExtensionDialog(m_extensionDialog);
}

QTreeWidget* FieldsGridArea::tlFields() const
{
    return m_grid;
}

// May be null, for instance in the checks at the start of the handlers, so callers test the result
// before using it.
ObjectTreeEngine* FieldsGridArea::engine() const
{
    return DatabasePane::of(form()).engine();
}

QWidget* FieldsGridArea::spFieldDockSite() const
{
    return m_host;
}

// True means that the bar may be docked elsewhere. The names are compared exactly, including case:
// "EditTag" gives false and stays fixed, while "LookupTable" is not in the list and gives true.
bool FieldsGridArea::dxBarManager1Docking(const QString& oldName)
{
    static const QStringList fixed{QStringLiteral("EditTag"), QStringLiteral("ViewAs"),
                                   QStringLiteral("Value"), QStringLiteral("Main")};
    return !fixed.contains(oldName);
}

// The main bar is pinned by allowing only the area it is in at this moment, so this has to run
// after the bar has been placed. The tag bars are pinned more strictly: they can be neither moved
// nor floated.
void FieldsGridArea::installOnForm()
{
    // Bars are known by their old names, never by caption: the window's own "View As" bar holds other
    // commands than the tag bar of that caption. The tag bars live in their panels.
    if (QToolBar* bar = form().toolbar(QStringLiteral("Main"));
        bar && !dxBarManager1Docking(QStringLiteral("Main")))
        bar->setAllowedAreas(form().toolBarArea(bar));
    // Bars not built yet come up fixed in their panels.
    if (m_inspectors)
        for (QToolBar* bar : m_inspectors->bars())
            if (!dxBarManager1Docking(bar->objectName())) {
                bar->setMovable(false);
                bar->setFloatable(false);
            }
}

// This and the four forwards below go through inspectors(), so a call to any of them builds the
// inspectors if they do not exist yet.
void FieldsGridArea::FillSearchOperators()
{
    inspectors().FillSearchOperators();
}

void FieldsGridArea::RefreshTagButtons()
{
    inspectors().RefreshTagButtons();
}

void FieldsGridArea::SyncTagButtons(const QString& tag, bool reload)
{
    inspectors().SyncTagButtons(tag, reload);
}

void FieldsGridArea::SetupReportSettingsRows()
{
    inspectors().SetupReportSettingsRows();
}

void FieldsGridArea::ReShowTab()
{
    inspectors().ReShowTab();
}

// Fills m_index, which is addressed by the number of the FieldColumn and holds the column's
// position in the grid, found by name. columnAt() searches the same table in the other direction.
void FieldsGridArea::UpdateFieldGridIndexes()
{
    for (const FieldColumnInfo& info : fieldColumns())
        m_index[std::size_t(info.id)] = m_grid->columnPosition(info.name);
}

// The reverse of the index table. FieldColumn::Count stands for "no known column", and callers
// test for it or let it fall into a default branch. A negative position gives Count even if the
// table should hold a negative entry.
FieldColumn FieldsGridArea::columnAt(int position) const
{
    for (std::size_t index = 0; index < m_index.size(); ++index)
        if (position >= 0 && m_index[index] == position)
            return FieldColumn(index);
    return FieldColumn::Count;
}

// The list starts with an empty entry so that the user can take a value away again. A stored "A,B"
// gives three choices: blank, A and B.
void FieldsGridArea::LoadAutoUpdateValues()
{
    m_autoUpdateValues = QStringList{QString()};
    const QString stored =
        form().readSetting(QStringLiteral("Settings\\General"), QStringLiteral("AutoUpdateValues"));
    // Splitting an empty text would still give one empty part, and the list would show two blank
    // entries.
    if (!stored.isEmpty())
        m_autoUpdateValues += stored.split(QLatin1Char(','));
    m_grid->setColumnItems(column(FieldColumn::colAutoUpdateValue), m_autoUpdateValues);
}

// This is the field the engine holds as current, not the text of the focused row. The two agree
// once tlFieldsFocusedNodeChanged() has run for that row.
QString FieldsGridArea::currentFieldName() const
{
    ObjectTreeEngine* e = engine();
    if (!e)
        return {};
    const QString table = e->currentTableName();
    return table.isEmpty() ? QString() : e->currentFieldName(table);
}

FieldFacts FieldsGridArea::fieldFacts(const QString& table, const QString& field) const
{
    ObjectTreeEngine* e = engine();
    return e ? readFieldFacts(*e, table, field) : FieldFacts();
}

// Without an engine the result still has one entry, an empty name with the number 0, so a caller
// gets a list that is not empty.
FieldList FieldsGridArea::GetFld(const QString& tableName, FieldPredicate predicate) const
{
    ObjectTreeEngine* e = engine();
    if (!e)
        return {{QString()}, {0}};
    const BookmarkScope bookmark(form().state().bookmarks, DatabasePane::of(form()).selection());
    return fieldList(*e, form().state().projectObjects, tableName, predicate);
}

void FieldsGridArea::showError(const QString& text)
{
    showMessage(form().prompter(), MsgKind::Error, text);
}

void FieldsGridArea::showInformation(const QString& text)
{
    showMessage(form().prompter(), MsgKind::Information, text);
}

// ---------------------------------------------------------------- filling

void FieldsGridArea::writeRow(QTreeWidgetItem* row, ObjectTreeEngine& e, const QString& table,
                              const QString& field, bool mySql)
{
    // A property that the engine does not have becomes an invalid QVariant here, which the text
    // helper below turns into an empty cell.
    const auto value = [&e, &table, &field](const char* name) {
        return e.fieldValue(table, field, QString::fromLatin1(name)).value_or(QVariant());
    };
    const auto text = [&value](const char* name) { return value(name).toString(); };
    const auto check = [&value](const char* name) { return boolCellText(value(name)); };
    const auto set = [this, row](FieldColumn id, const QString& cell) { row->setText(column(id), cell); };
    using F = FieldColumn;
    const FieldFacts facts = fieldFacts(table, field);
    set(F::colFieldName, text("FldName"));
    // A type name stored with the field wins. Only without one is a description made from the type
    // number, and for MySQL from the native type and the size as well.
    QString typeText = text("FldTypeName");
    if (typeText.isEmpty())
        typeText = mySql ? GetMySQLTypeText(facts.nativeType, facts.type, facts.size)
                         : GetDataTypeDescription(facts.type, true);
    set(F::colDataType, typeText);
    set(F::colSize, facts.size == 0 ? QString() : QString::number(facts.size));
    set(F::colCaption, text("FldCaption"));
    set(F::colExpression, e.tableText(table, QStringLiteral("TblType")) == objectType::CustomView
                              ? text("FldSourceName")
                              : text("FldSQL"));
    set(F::colTitle, text("FldTitle"));
    set(F::colAutoUpdateValue, text("FldAutoUpdateValue"));
    set(F::colDefaultValue, text("FldDefault"));
    // The engine stores "NO" for a field without an edit tag, while the cell stays blank.
    // colEditTagPropertiesCloseUp() has to use the same translation when it puts a stored tag
    // back.
    const QString editTag = text("FldHtmlTag");
    set(F::colEditTag, editTag == QLatin1String("NO") ? QString() : editTag);
    // The picture follows the plain flag, while the cell text comes from primaryKeyCellText(),
    // which also looks at the type. The two are therefore worked out separately.
    const bool key = check("FldIsPrimaryKey") == QLatin1String("True");
    set(F::colPrimaryKey, primaryKeyCellText(key, facts.type, facts.nativeType, mySql));
    setNodeImage(row, key ? image::KeyField : image::Field);
    set(F::colList, check("FldList"));
    set(F::colExport, check("FldExport"));
    set(F::colSort, check("FldSort"));
    set(F::colView, check("FldView"));
    // A missing view tag is shown as the default, but only in the cell; nothing is written to the
    // engine here.
    const QString viewTag = text("FldViewTag");
    set(F::colViewTag, viewTag.isEmpty() ? QStringLiteral("FORMATTED TEXT") : viewTag);
    // A blank cell means that the setting does not apply to the field, as opposed to "False". An
    // auto-increment field that is not updatable still shows its Edit setting, but its Add and
    // Multi-update cells are blank.
    const bool updatable = IsFieldUpdatable(facts);
    set(F::colEdit, !updatable && !facts.autoIncrement ? QString() : check("FldEdit"));
    set(F::colAdd, updatable ? check("FldAdd") : QString());
    set(F::colMultiUpdate, updatable ? check("FldMultiUpdate") : QString());
    set(F::colPageNo, QString::number(value("FldPageIndex").toInt()));
    // Quick search has a further condition of its own: a type may be supported and still leave
    // that one cell blank, if hasQuickSearch() refuses it.
    if (IsSupportedAdoType(facts.type)) {
        set(F::colQuickSearch, hasQuickSearch(facts.type) ? check("FldBasicSearch") : QString());
        set(F::colSearch, check("FldSearch"));
        set(F::colExtendedSearch, check("FldExtendedBasicSearch"));
        set(F::colHeaderFilter, check("FldFilter"));
        set(F::colSearchOperator, text("FldSrchOpr"));
        set(F::colSearchOperator2, text("FldSrchOpr2"));
        set(F::colSearchDefaultValue, text("FldSearchDefault"));
        set(F::colSearchDefaultValue2, text("FldSearchDefault2"));
    } else {
        // The cells are cleared explicitly because the row may be an existing one that is being
        // refreshed and could still show the values of an earlier type.
        for (const F id :
             {F::colQuickSearch, F::colSearch, F::colExtendedSearch, F::colHeaderFilter, F::colSearchOperator,
              F::colSearchOperator2, F::colSearchDefaultValue, F::colSearchDefaultValue2})
            set(id, QString());
    }
    set(F::colReadOnly, check("FldHtmlTagReadOnly"));
    set(F::colAggregate, text("FldAggregate"));
    set(F::colWrap, check("FldColumnWrap"));
    set(F::colWidth, text("FldColumnWidth"));
    set(F::colDetailReport, text("FldDrillTable"));
    set(F::colDrilldownParameter, check("FldDrillParameter"));
    set(F::colCardClass, text("FldCardClass"));
}

// With clear set, both lists are emptied and built anew. Without it, rows are found by field name
// and rewritten where they stand, which keeps focus and order; no row is removed then, so showing
// another table needs clear. If the table is unknown, the function ends after the clearing and the
// grid stays as it is at that point.
void FieldsGridArea::ShowFieldGrid(const QString& tableName, bool clear)
{
    ObjectTreeEngine* e = engine();
    if (!e)
        return;
    DatabasePane& pane = DatabasePane::of(form());
    e->setCurrentTable(tableName);
    // The name is read back from the engine, and the rest of the function uses what the engine
    // holds as current rather than the argument.
    const QString table = e->currentTableName();
    if (clear) {
        m_grid->clear();
        m_unsupported->clear();
    }
    if (table.isEmpty() || !e->tableExists(table))
        return;
    m_grid->setUpdatesEnabled(false);
    // Painting is switched on again on whichever way the function is left; otherwise an early exit
    // or an exception would leave the grid frozen.
    const ScopeExit painting([this] { m_grid->setUpdatesEnabled(true); });

    const ObjectFacts facts = objectFacts(*e, table);
    // Summary and crosstab reports share one layout of the grid. The mode is decided before the
    // columns, captions and bands below are adjusted to it, and each of them is set both ways,
    // because the table shown before may have been of the other sort.
    m_reportMode = IsSummaryReport(facts) || IsCrosstabReport(facts);
    for (const FieldColumnInfo& info : fieldColumns())
        if (info.hiddenForReports)
            m_grid->setColumnShown(column(info.id), !m_reportMode);
    m_grid->setColumnCaption(column(FieldColumn::colList),
                             m_reportMode ? QStringLiteral("Show") : QStringLiteral("List"));
    m_grid->setBandCaption(2, (m_reportMode ? QStringLiteral("Report") : QStringLiteral("List")) +
                                  QStringLiteral(" Page"));
    // Bands are addressed by their place in fieldBandCaptions(), counted from 0, so a caption
    // inserted there shifts the numbers used here. Bands 3 to 6 disappear for reports, and band 8
    // appears only for them.
    for (int band = 3; band <= 6; ++band)
        m_grid->setBandVisible(band, !m_reportMode);
    m_grid->setBandCaption(7, m_reportMode ? QStringLiteral("Report (Extended Search)")
                                           : QStringLiteral("Advanced Search Page"));
    m_grid->setBandVisible(8, m_reportMode);

    const TdbType kind = databaseKind(*e);
    const bool mySql = kind == TdbType::dbMySQL;
    // Used for the unsupported fields only: these two databases show the type name stored with the
    // field, the others a description of the type number.
    const bool typeNames = mySql || kind == TdbType::dbPostgreSQL;
    {
        const BookmarkScope bookmark(form().state().bookmarks, pane.selection());
        // Blocked while rows are added, so that no focus change makes the engine switch its
        // current field halfway. The block must end with this scope, because setting the current
        // row further down relies on the signal getting through.
        const QSignalBlocker blocker(m_grid);
        // Names are compared without regard to case. After a clear the search is skipped, since
        // the only rows present are those just added.
        const auto rowOf = [clear](QTreeWidget* grid, int nameColumn,
                                   const QString& name) -> QTreeWidgetItem* {
            if (!clear) {
                for (int index = 0; index < grid->topLevelItemCount(); ++index)
                    if (grid->topLevelItem(index)->text(nameColumn).compare(name, Qt::CaseInsensitive) == 0)
                        return grid->topLevelItem(index);
            }
            auto* row = new QTreeWidgetItem(grid);
            BandedTreeGrid::prepareRow(row);
            return row;
        };
        for (const QString& field : e->fieldNames(table)) {
            // A field without this property counts as unsupported and goes to the second list.
            const bool supported =
                boolCellText(e->fieldValue(table, field, QStringLiteral("FldSupport")).value_or(false)) ==
                QLatin1String("True");
            if (supported) {
                writeRow(rowOf(m_grid, column(FieldColumn::colFieldName), field), *e, table, field, mySql);
                continue;
            }
            QTreeWidgetItem* row = rowOf(m_unsupported, 0, field);
            const FieldFacts facts = fieldFacts(table, field);
            const QString typeName =
                e->fieldValue(table, field, QStringLiteral("FldTypeName")).value_or(QString()).toString();
            row->setText(0, facts.name);
            row->setText(1, typeNames ? typeName : GetDataTypeDescription(facts.type, true));
            row->setText(2, facts.size == 0 ? QString() : QString::number(facts.size));
            setNodeImage(row, image::Field);
        }
    }
    // If a row already has the focus, as after a refresh in place, no focus signal will come and
    // the inspector page is loaded directly. Otherwise focusing the first row sends the signal,
    // and tlFieldsFocusedNodeChanged() sets the current field and updates the inspectors.
    if (m_grid->topLevelItemCount() > 0) {
        if (m_grid->currentItem())
            ReShowTab();
        else
            m_grid->setCurrentItem(m_grid->topLevelItem(0));
    }
    // Without fields there is no row to focus, so the focus handler, which normally updates the
    // status bar, does not run.
    if (e->fieldNames(table).isEmpty())
        form().UpdateStatusBar(false);
    form().reports().loadChartsIfShown();
}

// ---------------------------------------------------------------- focus and editing

void FieldsGridArea::tlFieldsFocusedNodeChanged(QTreeWidgetItem* row)
{
    // The row is null when the focus is lost, for example because the grid is emptied; the engine
    // then keeps its current field.
    ObjectTreeEngine* e = engine();
    if (!row || !e)
        return;
    DatabasePane& pane = DatabasePane::of(form());
    const QString table = e->currentTableName();
    const QString field = row->text(column(FieldColumn::colFieldName));
    // Has to come first: the operator lists and tag buttons updated below are those of the
    // engine's current field.
    if (!table.isEmpty())
        e->setCurrentField(table, field);
    form().UpdateStatusBar(false);
    LoadAutoUpdateValues();
    if (!currentFieldName().isEmpty()) {
        FillSearchOperators();
        RefreshTagButtons();
    }
    // The tree follows the focus of the grid. Its change handler is detached and its signals are
    // blocked meanwhile, so that the move in the tree does not come back as if the user had chosen
    // a node there.
    const DatabasePane::ChangeHandlerDetached detached(pane);
    const QSignalBlocker blocker(pane.TreeView1());
    if (QTreeWidgetItem* node = table.isEmpty() ? nullptr : pane.FindTableNode(table, false))
        FindTreeNode(pane.TreeView1(), node, field, true);
}

void FieldsGridArea::tlFieldsFocusedColumnChanged()
{
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid())
        return;
    // Several rows can be selected only while the focus is in the field name column, which is also
    // the only column a drag can start from. In the other columns a click is about one cell, so
    // one row is enough.
    m_grid->setSelectionMode(current.column() == column(FieldColumn::colFieldName)
                                 ? QAbstractItemView::ExtendedSelection
                                 : QAbstractItemView::SingleSelection);
    // Read again on entering the column, so that values added to the setting in the meantime are
    // offered.
    if (columnAt(current.column()) == FieldColumn::colAutoUpdateValue)
        LoadAutoUpdateValues();
}

// Writes while the user is still editing, but only for the columns that isWrittenOnEdit() names.
// The value goes to the engine's current field, so the edited row has to be the focused one.
void FieldsGridArea::tlFieldsEditValueChanged(QTreeWidgetItem* row, int position, const QString& value)
{
    ObjectTreeEngine* e = engine();
    const FieldColumn id = columnAt(position);
    if (!row || !e || id == FieldColumn::Count || !isWrittenOnEdit(id))
        return;
    const QString table = e->currentTableName();
    const QString field = currentFieldName();
    if (table.isEmpty() || field.isEmpty())
        return;
    const QString property = fieldColumnInfo(id).property;
    // The page number is stored as an integer, not as text. A text that is no number, such as "2a"
    // or an empty one, becomes 0.
    if (id == FieldColumn::colPageNo)
        e->setFieldValue(table, field, property, value.toInt());
    else
        e->setFieldValue(table, field, property, value);
}

// Runs when editing has ended, not for each keystroke, so the expression notices look at the
// finished text. The value itself was not written here.
void FieldsGridArea::tlFieldsEdited(QTreeWidgetItem* row, int position)
{
    if (!row)
        return;
    TablesGridArea& tables = form().tablesGrid();
    switch (columnAt(position)) {
    case FieldColumn::colDefaultValue:
        tables.ShowExpressionNotice(row->text(position), 10);
        break;
    case FieldColumn::colSearchDefaultValue:
        tables.ShowExpressionNotice(row->text(position), 44);
        break;
    case FieldColumn::colSearchDefaultValue2:
        tables.ShowExpressionNotice(row->text(position), 45);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- click rules

void FieldsGridArea::setKeyPicture(const QString& table, const QString& field, QTreeWidgetItem* row, bool key)
{
    // The same picture is set in two places, the grid's row and the field's node in the database
    // tree, so that both agree on what is a key. If the tree has no node for the table, only the
    // grid changes.
    const int picture = key ? image::KeyField : image::Field;
    setNodeImage(row, picture);
    DatabasePane& pane = DatabasePane::of(form());
    if (QTreeWidgetItem* node = pane.FindTableNode(table, false))
        for (int child = 0; child < node->childCount(); ++child)
            if (node->child(child)->text(0).compare(field, Qt::CaseInsensitive) == 0)
                setNodeImage(node->child(child), picture);
}

// Works in three steps: collect the facts about the cell, let decideFieldClick() turn them into a
// plan, then carry out the plan. The rules about what a click may do belong in that function; this
// one only shows notices and stores results. The field comes from the clicked row, not from the
// engine's current field.
void FieldsGridArea::tlFieldsMouseUp(QTreeWidgetItem* row, int position)
{
    ObjectTreeEngine* e = engine();
    const FieldColumn id = columnAt(position);
    if (!row || !e || id == FieldColumn::Count)
        return;
    const QString table = e->currentTableName();
    const QString field = row->text(column(FieldColumn::colFieldName));
    form().UpdateStatusBar(false);
    if (table.isEmpty() || !e->fieldValue(table, field, QStringLiteral("FldName")))
        return;
    FieldClickFacts facts;
    facts.column = id;
    facts.cell = row->text(position);
    facts.field = fieldFacts(table, field);
    facts.isMySql = databaseKind(*e) == TdbType::dbMySQL;
    const ObjectFacts object = objectFacts(*e, table);
    facts.crosstab = IsCrosstabReport(object);
    facts.view = object.type == objectType::View;
    const int keyColumn = column(FieldColumn::colPrimaryKey);
    // Looks for a key among the other rows as they are shown. With ID and Code both marked "True",
    // a click on ID finds Code and reports another key; if ID is the only one, the result stays
    // false.
    for (int index = 0; index < m_grid->topLevelItemCount(); ++index) {
        QTreeWidgetItem* other = m_grid->topLevelItem(index);
        facts.otherKeyShown =
            facts.otherKeyShown || (other != row && other->text(keyColumn) == QLatin1String("True"));
    }
    const FieldClickPlan plan = decideFieldClick(facts);
    // These are shown for whatever kind the plan has, which is why a plan of the kind Notice needs
    // nothing more in the switch below.
    for (const int notice : plan.noticesBefore)
        form().ShowAgainMessage(notice, fieldNoticeKind(notice), fieldNoticeText(notice));
    const QString cellValue = plan.value ? QStringLiteral("True") : QStringLiteral("False");
    switch (plan.kind) {
    case FieldClickPlan::Kind::Nothing:
    case FieldClickPlan::Kind::Notice:
        return;
    case FieldClickPlan::Kind::EditReport:
        // The handler itself: the command's enabled state follows the tree's menu, not this grid.
        DatabasePane::of(form()).runHandler(QStringLiteral("dxBarBtnEditReport"));
        return;
    // A key is recorded twice, in the table's key list and in the field's own flag, and both have
    // to change together. The cell and the pictures follow once they are stored.
    case FieldClickPlan::Kind::PrimaryKey:
        if (plan.value)
            AddKeyField(table, field);
        else
            RemoveKeyField(table, field);
        e->setFieldValue(table, field, QStringLiteral("FldIsPrimaryKey"), plan.value);
        row->setText(position, cellValue);
        setKeyPicture(table, field, row, plan.value);
        form().UpdateStatusBar(false);
        return;
    case FieldClickPlan::Kind::Toggle:
        break;
    }
    // Reached only for a toggle, as the other kinds have returned. The engine is written before
    // the cell, and the later notices come when the new value is already stored.
    e->setFieldValue(table, field, fieldColumnInfo(id).property, plan.value);
    row->setText(position, cellValue);
    for (const int notice : plan.noticesAfter)
        form().ShowAgainMessage(notice, fieldNoticeKind(notice), fieldNoticeText(notice));
    if (plan.setupReportRows)
        SetupReportSettingsRows();
}

// Sets one check column for the whole grid. Where the setting does not apply to a field, its cell
// is blanked and the engine keeps what it had. An unknown column or a missing table ends the
// function before something is changed.
void FieldsGridArea::FieldGridSetAll(int position, bool value)
{
    ObjectTreeEngine* e = engine();
    const FieldColumn id = columnAt(position);
    if (!e || id == FieldColumn::Count)
        return;
    const QString table = e->currentTableName();
    if (table.isEmpty())
        return;
    const BookmarkScope bookmark(form().state().bookmarks, DatabasePane::of(form()).selection());
    QTreeWidgetItem* focused = m_grid->currentItem();
    {
        // The signals are blocked so that the changes to the cells do not start the grid's own
        // handlers for each row. The block ends with this scope, before the focus is set again.
        const QSignalBlocker blocker(m_grid);
        m_grid->setUpdatesEnabled(false);
        const ScopeExit painting([this] { m_grid->setUpdatesEnabled(true); });
        for (int index = 0; index < m_grid->topLevelItemCount(); ++index) {
            QTreeWidgetItem* row = m_grid->topLevelItem(index);
            const QString field = row->text(column(FieldColumn::colFieldName));
            // A row whose field the engine does not know is passed over, so no value is written
            // for a name that does not exist.
            if (!e->fieldValue(table, field, QStringLiteral("FldName")))
                continue;
            if (setAllApplies(id, fieldFacts(table, field))) {
                row->setText(position, value ? QStringLiteral("True") : QStringLiteral("False"));
                e->setFieldValue(table, field, fieldColumnInfo(id).property, value);
            } else {
                row->setText(position, QString());
            }
        }
    }
    if (focused)
        m_grid->setCurrentItem(focused);
}

void FieldsGridArea::FieldGridSelectallClick()
{
    // The column is the one FieldGridPopupMenuPopup() made current when the menu was opened. If
    // there is none, the position is negative, columnAt() gives Count and nothing happens.
    FieldGridSetAll(m_grid->currentColumn(), true);
}

void FieldsGridArea::FieldGridUnselectallClick()
{
    FieldGridSetAll(m_grid->currentColumn(), false);
}

void FieldsGridArea::FieldGridPopupMenuPopup(int position)
{
    // The hit column is made current because the menu commands read the grid's current column when
    // they run. This needs a focused row; without one the current column stays as it was.
    if (position >= 0 && m_grid->currentItem())
        m_grid->setCurrentItem(m_grid->currentItem(), position);
    ObjectTreeEngine* e = engine();
    const QString table = e ? e->currentTableName() : QString();
    const bool crosstab = e && !table.isEmpty() && IsCrosstabReport(objectFacts(*e, table));
    // Whether a whole column may be switched depends on the column and on the table being a
    // crosstab report. A position outside the columns is passed on as Count.
    const bool setAll = offersSetAll(columnAt(position), crosstab);
    for (QAction* item : m_headerMenu->actions()) {
        if (item->objectName() == QLatin1String("FieldGridSelectall") ||
            item->objectName() == QLatin1String("FieldGridUnselectall"))
            item->setEnabled(setAll);
        if (item->objectName() == QLatin1String("Bestfit1"))
            item->setEnabled(position >= 0);
    }
    // The best-fit commands act on the fields grid while their tag is 1.
    m_menuTag = 1;
}

// ---------------------------------------------------------------- drop-down lists

void FieldsGridArea::colAggregatePropertiesCloseUp(QTreeWidgetItem* row, const QString& value)
{
    ObjectTreeEngine* e = engine();
    const QString table = e ? e->currentTableName() : QString();
    const QString field = currentFieldName();
    if (table.isEmpty() || field.isEmpty())
        return;
    // The check comes before the write, so an aggregate that does not suit the field's type does
    // not reach the engine.
    if (!aggregateApplies(fieldFacts(table, field).type, value)) {
        // The engine keeps the value it had; so does the cell.
        showError(QStringLiteral("The aggregate value \"%1\" is not applicable to the field \"%2\".")
                      .arg(value, field));
        if (row)
            row->setText(
                column(FieldColumn::colAggregate),
                e->fieldValue(table, field, QStringLiteral("FldAggregate")).value_or(QString()).toString());
        return;
    }
    e->setFieldValue(table, field, QStringLiteral("FldAggregate"), value);
}

void FieldsGridArea::colAutoUpdateValuePropertiesCloseUp(const QString& value)
{
    ObjectTreeEngine* e = engine();
    const QString table = e ? e->currentTableName() : QString();
    const QString field = currentFieldName();
    if (!table.isEmpty() && !field.isEmpty())
        e->setFieldValue(table, field, QStringLiteral("FldAutoUpdateValue"), value);
}

void FieldsGridArea::colViewTagPropertiesCloseUp(const QString& value)
{
    ObjectTreeEngine* e = engine();
    const QString table = e ? e->currentTableName() : QString();
    const QString field = currentFieldName();
    if (table.isEmpty() || field.isEmpty())
        return;
    // Stored before the tag buttons are synchronised, since the inspector page reloaded by that
    // call is read from the engine.
    e->setFieldValue(table, field, QStringLiteral("FldViewTag"), value);
    SyncTagButtons(value, true);
}

// decideEditTag() judges the choice from the field's facts and from whether Edit is on. An
// accepted tag is stored after its notices; a refused one leaves the engine untouched.
void FieldsGridArea::colEditTagPropertiesCloseUp(QTreeWidgetItem* row, const QString& value)
{
    ObjectTreeEngine* e = engine();
    const QString table = e ? e->currentTableName() : QString();
    const QString field = currentFieldName();
    if (table.isEmpty() || field.isEmpty())
        return;
    const FieldFacts facts = fieldFacts(table, field);
    const bool editOn =
        boolCellText(e->fieldValue(table, field, QStringLiteral("FldEdit")).value_or(false)) ==
        QLatin1String("True");
    const EditTagDecision decision = decideEditTag(facts, editOn, value);
    if (!decision.accepted) {
        showError(QStringLiteral("The Edit Tag value \"%1\" is not applicable to the field \"%2\".")
                      .arg(value, field));
        // A refused tag is never shown as if it were stored.
        if (row) {
            const QString stored =
                e->fieldValue(table, field, QStringLiteral("FldHtmlTag")).value_or(QString()).toString();
            row->setText(column(FieldColumn::colEditTag), stored == QLatin1String("NO") ? QString() : stored);
        }
        return;
    }
    if (decision.notUpdatableNotice)
        form().ShowAgainMessage(47, fieldNoticeKind(47), fieldNoticeText(47));
    // The field is entered as its own file name field. The upload notice appears only if neither
    // the project nor the field has a folder: with "uploads/" set for the project and none for the
    // field, it does not.
    if (decision.setsFileNameField) {
        e->setFieldValue(table, field, QStringLiteral("FileNameFld"), field);
        const QString projectFolder = e->projectValue(QStringLiteral("UploadPath")).toString();
        const QString fieldFolder =
            e->fieldValue(table, field, QStringLiteral("FldUploadPath")).value_or(QString()).toString();
        if (projectFolder.isEmpty() && fieldFolder.isEmpty())
            form().ShowAgainMessage(13, fieldNoticeKind(13), fieldNoticeText(13));
    }
    // What is stored may differ from what was chosen, so the engine gets the decision's text while
    // the cell shows the user's choice. The synchronising below must follow this write, as it
    // reloads the page from the engine.
    e->setFieldValue(table, field, QStringLiteral("FldHtmlTag"), decision.stored);
    if (row)
        row->setText(column(FieldColumn::colEditTag), value);
    SyncTagButtons(value, true);
}

void FieldsGridArea::colCaptionPropertiesButtonClick()
{
    form().ShowPropertyEditor(2);
}

void FieldsGridArea::colTitlePropertiesButtonClick()
{
    form().ShowPropertyEditor(3);
}

void FieldsGridArea::colDetailReportPropertiesButtonClick(QTreeWidgetItem* row)
{
    ObjectTreeEngine* e = engine();
    const QString table = e ? e->currentTableName() : QString();
    const QString field = currentFieldName();
    if (table.isEmpty() || field.isEmpty())
        return;
    // Only detail summary and crosstab fields can lead to a detail report; other fields end with a
    // message and no dialog.
    if (!IsDetailSummaryField(*e, table, field) && !IsCrosstabField(*e, table, field)) {
        showInformation(QStringLiteral("This field cannot have detail report."));
        return;
    }
    DatabasePane& pane = DatabasePane::of(form());
    const BookmarkScope bookmark(form().state().bookmarks, pane.selection());
    const auto text = [e, &table, &field](const char* name) {
        return e->fieldValue(table, field, QString::fromLatin1(name)).value_or(QString()).toString();
    };
    TfrmDrillDown dialog(*e, form().state().projectObjects.names(), &form());
    // The report and both field lists are handed over before prepare(), so that the dialog sets
    // itself up from the stored state. Leaving the dialog without accepting returns before the
    // first write.
    dialog.DetailReport = text("FldDrillTable");
    dialog.setSourceFields(text("FldDrillSourceFields"));
    dialog.setTargetFields(text("FldDrillTargetFields"));
    dialog.prepare();
    if (form().runDialog(dialog) != QDialog::Accepted)
        return;
    const QString report = dialog.DetailReport;
    e->setFieldValue(table, field, QStringLiteral("FldDrillTable"), report);
    // Both lists stay empty if the user chose no report, so the writes below also remove the field
    // pairs that belonged to the earlier one.
    QString sources;
    QString targets;
    if (!report.isEmpty()) {
        sources = dialog.SourceFields();
        targets = dialog.TargetFields();
        // Choosing a report can change settings of that report as well. If MarkDetailReport() says
        // so, the report's states in the tree are refreshed.
        if (MarkDetailReport(*e, report, targets))
            pane.RefreshTableGenStates(report);
    }
    e->setFieldValue(table, field, QStringLiteral("FldDrillSourceFields"), sources);
    e->setFieldValue(table, field, QStringLiteral("FldDrillTargetFields"), targets);
    if (row)
        row->setText(column(FieldColumn::colDetailReport), report);
    // An editor still open on this cell has its own copy of the text and would go on showing the
    // old report, so it gets the new name too.
    if (row && m_grid->openEditor() && m_grid->currentItem() == row &&
        m_grid->currentColumn() == column(FieldColumn::colDetailReport))
        m_grid->setOpenEditorText(report);
}

// ---------------------------------------------------------------- key list

void FieldsGridArea::AddKeyField(const QString& table, const QString& field)
{
    // Changes only the table's key list. The field's own key flag, the cell and the pictures are
    // left to the caller, as tlFieldsMouseUp() does.
    ObjectTreeEngine* e = engine();
    if (!e || !e->tableExists(table))
        return;
    e->setTableValue(table, QStringLiteral("TblKey"),
                     addKeyField(e->tableText(table, QStringLiteral("TblKey")), field));
}

void FieldsGridArea::RemoveKeyField(const QString& table, const QString& field)
{
    ObjectTreeEngine* e = engine();
    if (!e || !e->tableExists(table))
        return;
    e->setTableValue(table, QStringLiteral("TblKey"),
                     removeKeyField(e->tableText(table, QStringLiteral("TblKey")), field));
}

// Judges by the table's key list and not by the fields' flags. A missing engine or table counts as
// having no key.
bool FieldsGridArea::TableHasKey(const QString& table) const
{
    ObjectTreeEngine* e = engine();
    return e && e->tableExists(table) && !e->tableText(table, QStringLiteral("TblKey")).isEmpty();
}

// ---------------------------------------------------------------- row order

bool FieldsGridArea::tlFieldsBeginDragNode(QTreeWidgetItem* row, int position)
{
    // A drag starts only from the field name column, and not while a drop is still waiting for its
    // tlFieldsEndDrag(). From here until that call the busy flag of the form's state is set.
    if (!row || columnAt(position) != FieldColumn::colFieldName || m_dropped)
        return false;
    form().state().fieldsGridBusy = true;
    return true;
}

bool FieldsGridArea::tlFieldsDragOver(QTreeWidgetItem* target, bool onIndentArea) const
{
    // A drop is accepted on the empty space, where there is no target row, or in the indent area
    // of a row. The rest of a row refuses it.
    return !target || onIndentArea;
}

// Only rearranges the rows of the grid; the engine is not touched. m_dropped tells
// tlFieldsEndDrag() that a drop took place and that the order has to be stored.
void FieldsGridArea::tlFieldsDragDrop(QTreeWidgetItem* target)
{
    m_dropped = true;
    const QList<QTreeWidgetItem*> selected = m_grid->selectedItems();
    if (selected.isEmpty())
        return;
    QTreeWidgetItem* current = m_grid->currentItem();
    // Taking out the focused row moves the focus to another one. Without the block, that passing
    // change would switch the engine's current field.
    const QSignalBlocker blocker(m_grid);
    // A drop on the empty space sends the selected rows to the end. If no row is left unselected,
    // the order could not change, so nothing is moved.
    if (!target) {
        bool anyUnselected = false;
        for (int index = 0; index < m_grid->topLevelItemCount(); ++index)
            anyUnselected = anyUnselected || !m_grid->topLevelItem(index)->isSelected();
        if (!anyUnselected)
            return;
        for (QTreeWidgetItem* row : selected)
            m_grid->addTopLevelItem(m_grid->takeTopLevelItem(m_grid->indexOfTopLevelItem(row)));
    } else if (!selected.contains(target)) {
        // Each row goes to the target's place, the lowest first, so that they keep their order.
        QList<QTreeWidgetItem*> rows = selected;
        // The sort compares places in the tree, so it has to be done while the rows are still in
        // it.
        std::sort(rows.begin(), rows.end(), [](QTreeWidgetItem* a, QTreeWidgetItem* b) {
            return CompareNodesReverseTreeOrder(a, b) < 0;
        });
        for (QTreeWidgetItem* row : rows)
            m_grid->takeTopLevelItem(m_grid->indexOfTopLevelItem(row));
        // Looked up after the rows are out, because removing rows above the target shifts it.
        // Dragging A and C from A, B, C, D to D leaves B, D with D at 1; inserting C and then A at
        // 1 gives B, A, C, D.
        const int at = m_grid->indexOfTopLevelItem(target);
        for (QTreeWidgetItem* row : rows)
            m_grid->insertTopLevelItem(at, row);
    }
    // Rows lose their selection when they are taken out of the tree, so it is set again here.
    for (QTreeWidgetItem* row : selected)
        row->setSelected(true);
    if (current)
        m_grid->setCurrentItem(current);
}

void FieldsGridArea::tlFieldsEndDrag()
{
    const bool dropped = m_dropped;
    // Both flags are reset on each way out, also when the drag was given up or something below
    // fails; otherwise the grid would refuse the next drag.
    const ScopeExit reset([this] {
        m_dropped = false;
        form().state().fieldsGridBusy = false;
    });
    if (!dropped)
        return;
    const OverrideCursorScope cursor;
    m_grid->clearSelection();
    UpdateFieldSequence();
    // Cleared already here, ahead of the scope's end, so that the focus handler and the update of
    // the tree do not run with the busy flag set.
    form().state().fieldsGridBusy = false;
    if (QTreeWidgetItem* row = m_grid->currentItem()) {
        // Called directly because the drop moved the rows with signals blocked, so no focus signal
        // came. The tree is then put into the order that UpdateFieldSequence() has just stored.
        tlFieldsFocusedNodeChanged(row);
        DatabasePane::of(form()).UpdateTreeViewOrder(QStringLiteral("FIELD"));
    }
}

// Orders by page number first and by the stored sequence within a page: page 1 with sequence 9
// comes before page 2 with sequence 1. A blank page cell counts as 0. Without a table, rows of the
// same page count as equal and the stable sort leaves them as they are.
bool FieldsGridArea::tlFieldsCompare(QTreeWidgetItem* first, QTreeWidgetItem* second) const
{
    const int page = column(FieldColumn::colPageNo);
    const int firstPage = first->text(page).toInt();
    const int secondPage = second->text(page).toInt();
    if (firstPage != secondPage)
        return firstPage < secondPage;
    ObjectTreeEngine* e = engine();
    const QString table = e ? e->currentTableName() : QString();
    if (table.isEmpty())
        return false;
    const int name = column(FieldColumn::colFieldName);
    const auto sequence = [e, &table, name](QTreeWidgetItem* row) {
        return e->fieldValue(table, row->text(name), QStringLiteral("FldSeq")).value_or(0).toInt();
    };
    return sequence(first) < sequence(second);
}

void FieldsGridArea::sortByPageNo(Qt::SortOrder order)
{
    QTreeWidgetItem* current = m_grid->currentItem();
    const QList<QTreeWidgetItem*> selected = m_grid->selectedItems();
    QList<QTreeWidgetItem*> rows;
    {
        const QSignalBlocker blocker(m_grid);
        // Rows taken out no longer belong to the tree; until they are added back, this list is the
        // only hold on them. An early exit between the two steps would lose them.
        while (m_grid->topLevelItemCount() > 0)
            rows.append(m_grid->takeTopLevelItem(0));
        // The comparison reads the stored sequence from the engine, so the new one may be written
        // only after the sort. Descending order swaps the arguments instead of negating the
        // result, so equal rows stay equal, as the sort requires. It also turns the order within a
        // page: sequences 1, 2 become 2, 1.
        std::stable_sort(rows.begin(), rows.end(), [this, order](QTreeWidgetItem* a, QTreeWidgetItem* b) {
            return order == Qt::AscendingOrder ? tlFieldsCompare(a, b) : tlFieldsCompare(b, a);
        });
        m_grid->addTopLevelItems(rows);
        for (QTreeWidgetItem* row : selected)
            row->setSelected(true);
        if (current)
            m_grid->setCurrentItem(current);
    }
    tlFieldsSorted();
}

// The sequence is written first, and then the tree is updated to match it.
void FieldsGridArea::tlFieldsSorted()
{
    UpdateFieldSequence();
    DatabasePane::of(form()).UpdateTreeViewOrder(QStringLiteral("FIELD"));
}

// Numbers the fields from 1 without gaps, following the rows as they stand. The unsupported fields
// continue the count: with three rows in the grid and two in the other list, the grid gets 1 to 3
// and the others 4 and 5.
void FieldsGridArea::UpdateFieldSequence()
{
    ObjectTreeEngine* e = engine();
    const QString table = e ? e->currentTableName() : QString();
    if (table.isEmpty())
        return;
    const BookmarkScope bookmark(form().state().bookmarks, DatabasePane::of(form()).selection());
    int sequence = 0;
    for (int index = 0; index < m_grid->topLevelItemCount(); ++index)
        e->setFieldValue(table, m_grid->topLevelItem(index)->text(column(FieldColumn::colFieldName)),
                         QStringLiteral("FldSeq"), ++sequence);
    for (int index = 0; index < m_unsupported->topLevelItemCount(); ++index)
        e->setFieldValue(table, m_unsupported->topLevelItem(index)->text(0), QStringLiteral("FldSeq"),
                         ++sequence);
}

QStringList FieldsGridArea::selectedFieldNames() const
{
    QStringList names;
    for (const QTreeWidgetItem* row : m_grid->selectedItems())
        names.append(row->text(column(FieldColumn::colFieldName)));
    return names;
}

// Decides which commands suit the selection. Deleting needs a selection made up of custom fields
// only, and editing also needs it to be a single one: with two custom fields selected, delete is
// enabled and edit is not. Setting properties needs just some selection.
void FieldsGridArea::FieldGridMultiSelectPopupMenuPopup()
{
    const QStringList selected = selectedFieldNames();
    // Starts as true for a selection that is not empty, and the first field without an expression
    // turns it off and ends the search. An empty selection or a missing engine gives false.
    bool onlyCustom = !selected.isEmpty();
    DatabasePane& pane = DatabasePane::of(form());
    ObjectTreeEngine* engine = pane.engine();
    if (engine && onlyCustom) {
        BookmarkScope bookmark(form().state().bookmarks, pane.selection());
        const QString table = engine->currentTableName();
        for (const QString& field : selected) {
            // A custom field is one with an expression of its own; blanks are none.
            const auto sql = engine->fieldValue(table, field, QStringLiteral("FldSQL"));
            if (!sql || sql->toString().trimmed().isEmpty()) {
                onlyCustom = false;
                break;
            }
        }
    } else {
        onlyCustom = false;
    }
    m_setFieldProp->setEnabled(!selected.isEmpty());
    m_deleteCustomFields->setEnabled(onlyCustom);
    m_editCustomField->setEnabled(onlyCustom && selected.size() == 1);
}

} // namespace tavrin
