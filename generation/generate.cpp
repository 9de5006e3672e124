/*
 * Shows the files of each database object, plus a group of other files, as a tree with two check
 * columns, and carries the user's choice back to the engine. FormShow builds the rows, then
 * LoadOutputStates copies each engine item's flags into the row's cells. Clicks, the header menu
 * and the toolbar's select buttons change those cells and not the engine. Closing in any way runs
 * done, where FormClose writes the cells to the items and builds the lists of ids and flags the
 * engine keeps. Rows find their engine item again through the hidden ID column, except chart
 * files, which share one id and are matched by file name.
 */
#include "generate.h"

#include "bookmarks.h"
#include "database/pane/objectkinds.h"
#include "guards.h"
#include "mainform.h"
#include "windowstate.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tavrin {

using namespace qelvo20::client;

namespace {

// Cells hold these texts, or a null value as a third state: a file without the option, or an
// object row whose files differ.
const QString trueText = QStringLiteral("True");
const QString falseText = QStringLiteral("False");
// Marks the one top row that belongs to the project and not to a table; the code tests for it
// before looking a row up by table name.
const QString otherId = QStringLiteral("OTHER");
// Each chart's file has this same id, so the id alone does not say which chart a row belongs to.
const QString chartItemId = QStringLiteral("rptchart");

// Gives one list entry, the id and the sum of two flags: 1 for output, 2 for no header/footer.
// With both ticked, id "list" gives "list=3"; with output alone "list=1"; a null cell adds 0.
QString flagsEntry(const QString& id, const QTreeWidgetItem* row)
{
    const int flags =
        (TfrmGenerate::cell(row, TfrmGenerate::columnOutput).toString() == trueText ? 1 : 0) +
        (TfrmGenerate::cell(row, TfrmGenerate::columnNoHeaderFooter).toString() == trueText ? 2 : 0);
    return id + QLatin1Char('=') + QString::number(flags);
}

// Picks the picture number from the object's kind and, for custom views and some reports, from
// whether it has an error. A kind without a branch here, such as LinkedTable, ends at -2, for
// which SetNodeImage sets no icon.
int objectImage(const EngineTable& table)
{
    const QString kind = table.TblType();
    const bool failed = !table.TblCustomError().isEmpty();
    if (kind == objectType::Table)
        return 0;
    if (kind == objectType::View)
        return 1;
    if (kind == objectType::CustomView)
        return failed ? 7 : 5;
    if (kind == objectType::Report) {
        const QString type = table.TblReportType();
        if (type == QLatin1String("crosstab"))
            return failed ? 10 : 9;
        if (type == QLatin1String("dashboard"))
            return 33;
        if (type == QLatin1String("calendar"))
            return 40;
        // This type is compared without regard to letter case, the ones above exactly. An error
        // changes the picture of a crosstab report or of one that matches no named type.
        if (type.compare(QLatin1String("custom"), Qt::CaseInsensitive) == 0)
            return 29;
        return failed ? 8 : 6;
    }
    return -2; // no picture
}

// Whether any project object is generated.
bool HasTableGen(const EngineDatabase& database)
{
    // No database counts as nothing generated, so FormClose asks its question in that case too.
    if (!database)
        return false;
    for (int position = 1; position <= database.TableCount(); ++position)
        if (database.TableItem(position).TblGen())
            return true;
    return false;
}

// A row's normal and selected picture: a picture number of the dialog, or -1
// for the system's icon of the file's extension.
void SetNodeImage(QTreeWidgetItem* row, int image, const QStyle* style)
{
    // The number itself is kept under ImageRole. The icon drawn for it depends just on the row's
    // level: a folder for a top row, a file for a child.
    row->setData(TfrmGenerate::columnFileName, TfrmGenerate::ImageRole, image);
    if (image == -1) {
        const QFileIconProvider provider;
        // The icon follows from the row's text, so the file name must be set before this call.
        row->setIcon(TfrmGenerate::columnFileName,
                     provider.icon(QFileInfo(row->text(TfrmGenerate::columnFileName))));
    } else if (image >= 0) {
        row->setIcon(TfrmGenerate::columnFileName,
                     style->standardIcon(row->parent() ? QStyle::SP_FileIcon : QStyle::SP_DirIcon));
    }
}

} // namespace

// Joins entries into comma-separated text. An entry with a space, comma or quote is put in quotes
// and its inner quotes are doubled, so it can be split again: a=1 and "my page=3" become a=1,"my
// page=3". No entries give an empty string, the same value the reset button stores.
QString toGenListText(const QStringList& entries)
{
    QStringList parts;
    for (const QString& entry : entries) {
        if (entry.contains(QLatin1Char(' ')) || entry.contains(QLatin1Char(',')) ||
            entry.contains(QLatin1Char('"'))) {
            QString quoted = entry;
            quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
            parts.append(QLatin1Char('"') + quoted + QLatin1Char('"'));
        } else {
            parts.append(entry);
        }
    }
    return parts.join(QLatin1Char(','));
}

// Builds the widgets and their connections but no rows; those come from FormShow each time the
// dialog is run.
TfrmGenerate::TfrmGenerate(TMainForm& form) : QDialog(&form), m_form(form)
{
    setObjectName(QStringLiteral("frmGenerate"));
    setWindowTitle(tr("Generate"));
    setMinimumSize(501, 301);
    resize(758, 555);
    auto* layout = new QVBoxLayout(this);
    auto* toolbar = new QToolBar(this);
    const auto addTool = [&](const char* name, const QString& caption, const QString& hint,
                             void (TfrmGenerate::*slot)()) {
        QAction* action = toolbar->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        action->setToolTip(hint.isEmpty() ? caption : hint);
        // Toolbar slots run inside the main form's guarded call, as FormClose does in done.
        connect(action, &QAction::triggered, this,
                [this, slot] { m_form.guarded([&] { (this->*slot)(); }); });
    };
    addTool("miOutputAll", tr("Select All"), tr("Select all for output"), &TfrmGenerate::miOutputAllClick);
    addTool("miOutputNone", tr("Unselect All"), tr("Unselect all for output"),
            &TfrmGenerate::miOutputNoneClick);
    addTool("miExpand", tr("Expand All"), {}, &TfrmGenerate::miExpandClick);
    addTool("miCollapse", tr("Collapse All"), {}, &TfrmGenerate::miCollapseClick);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("edSearch"));
    m_search->setPlaceholderText(tr("Search"));
    m_search->setFixedWidth(200);
    // Buttons and the search box appear in the order they are added, so this call stands between
    // the collapse and reset buttons.
    toolbar->addWidget(m_search);
    addTool("miResetDefaultOutput", tr("Reset to Default Output"), {},
            &TfrmGenerate::miResetDefaultOutputClick);
    layout->addWidget(toolbar);
    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString& text) { edSearchCurChange(text); });

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("tlGenerate"));
    // The labels must stay in the order of the column constants, since cells are addressed by
    // those numbers.
    m_tree->setHeaderLabels({tr("File"), tr("Output"), tr("No header/footer"), tr("Remark"), tr("ID")});
    // Hidden from the user but needed: loading and saving look up items by the id stored here.
    m_tree->setColumnHidden(columnID, true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setUniformRowHeights(true);
    m_tree->header()->setStretchLastSection(true);
    layout->addWidget(m_tree, 1);
    // A click anywhere in one of the two check columns toggles the cell, not just one on the box
    // itself.
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* row, int column) {
        if (column == columnOutput || column == columnNoHeaderFooter)
            toggleCell(row, column);
    });
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("pmGenerate"));
    QAction* selectAll = m_popup->addAction(tr("Select All"));
    selectAll->setObjectName(QStringLiteral("miSelectAll"));
    connect(selectAll, &QAction::triggered, this, [this] { btnSelectAllClick(); });
    QAction* unselectAll = m_popup->addAction(tr("Unselect All"));
    unselectAll->setObjectName(QStringLiteral("miUnselectAll"));
    connect(unselectAll, &QAction::triggered, this, [this] { btnUnselectAllClick(); });
    m_tree->header()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tree->header(), &QHeaderView::customContextMenuRequested, this, [this](const QPoint& at) {
        // The logical index matches the column constants even if the user has moved columns.
        // Outside the sections it is -1, which the next test turns away.
        const int column = m_tree->header()->logicalIndexAt(at);
        if (column != columnOutput && column != columnNoHeaderFooter)
            return;
        // Remembered for the menu's two actions, which are not told the column; SetColumnChecks
        // uses it and clears it.
        m_chosenColumn = column;
        m_popup->popup(m_tree->header()->mapToGlobal(at));
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("DialogButtons"));
    buttons->button(QDialogButtonBox::Ok)->setText(tr("Generate"));
    // Both accept and reject end in the virtual done, so Cancel and Escape pass through FormClose
    // as well.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // FormClose saves under this same key.
    restoreWindowState(m_form, *this, QString::fromLatin1(StateKey));
}

TfrmGenerate::~TfrmGenerate() = default;

// Refills the tree before the dialog is shown, so it starts from the engine's present state. True
// means the user chose Generate and FormClose let the dialog close.
bool TfrmGenerate::Execute()
{
    BookmarkScope bookmark(m_form.state().bookmarks, m_form.currentSelection());
    FormShow();
    return m_form.runDialog(*this) == QDialog::Accepted;
}

// Reads the value kept under ValueRole, not the check mark. A cell that was never set gives a null
// value.
QVariant TfrmGenerate::cell(const QTreeWidgetItem* row, int column)
{
    return row->data(column, ValueRole);
}

// Keeps the stored value and the visible check mark in step. Change cells through this method: a
// mark set by itself would be missed by cell and so by FormClose.
void TfrmGenerate::setCell(QTreeWidgetItem* row, int column, const QVariant& value)
{
    row->setData(column, ValueRole, value);
    if (value.isNull()) {
        // A file row without the option has no check box; an object row shows grey.
        if (row->parent())
            row->setData(column, Qt::CheckStateRole, QVariant());
        else
            row->setData(column, Qt::CheckStateRole, Qt::PartiallyChecked);
    } else {
        row->setData(column, Qt::CheckStateRole, value.toString() == trueText ? Qt::Checked : Qt::Unchecked);
    }
}

// Chooses a picture number by name, and the order of the tests matters. A name without a dot gives
// 3 at once, so "copy files" never reaches the "copy " test below, while "Copy a.bin" gets 25. -1
// means no rule matched and the system's icon is used.
int TfrmGenerate::GetFileImageIndex(const QString& fileName)
{
    const QString lower = fileName.toLower();
    const QString extension = QFileInfo(fileName).suffix().toLower();
    if (!fileName.contains(QLatin1Char('.')))
        return 3;
    static const QList<QPair<int, QStringList>> byExtension = {
        {35, {QStringLiteral("php"), QStringLiteral("phtml")}},
        {13, {QStringLiteral("asp")}},
        {34, {QStringLiteral("htaccess")}},
    };
    for (const auto& [image, extensions] : byExtension)
        if (extensions.contains(extension))
            return image;
    // The suffix of "app.js.map" is just "map", so such names are recognised by their whole
    // ending.
    if (extension == QLatin1String("js") || lower.endsWith(QLatin1String(".js.map")))
        return 18;
    // Has to come before the table below, where the json entry would give 36. The comparison is
    // exact, so "Package.json" does get 36.
    if (fileName == QLatin1String("package.json"))
        return 39;
    static const QList<QPair<int, QStringList>> later = {
        {36, {QStringLiteral("json")}},
        {37, {QStringLiteral("ts")}},
        {4, {QStringLiteral("config")}},
        {14, {QStringLiteral("css")}},
        {38, {QStringLiteral("sass"), QStringLiteral("scss")}},
        {15,
         {QStringLiteral("gif"), QStringLiteral("bmp"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
          QStringLiteral("ico"), QStringLiteral("png")}},
        {16, {QStringLiteral("asa"), QStringLiteral("asax")}},
        {17, {QStringLiteral("txt")}},
        {23, {QStringLiteral("aspx")}},
        {22, {QStringLiteral("vb")}},
        {20, {QStringLiteral("cs")}},
        {30, {QStringLiteral("cshtml")}},
        {31, {QStringLiteral("csproj"), QStringLiteral("xproj")}},
        {21, {QStringLiteral("master")}},
        {24, {QStringLiteral("mdb"), QStringLiteral("dbf")}},
        {26, {QStringLiteral("xml")}},
        {27, {QStringLiteral("htm"), QStringLiteral("html")}},
        {32, {QStringLiteral("ttf")}},
    };
    for (const auto& [image, extensions] : later)
        if (extensions.contains(extension))
            return image;
    if (lower.startsWith(QLatin1String("copy ")))
        return 25;
    return -1;
}

// Works from the file names already in the rows, so call it after the children have been added.
// The object row's own picture is left as it is.
void TfrmGenerate::SetFileImages(QTreeWidgetItem* objectRow)
{
    for (int index = 0; index < objectRow->childCount(); ++index) {
        QTreeWidgetItem* row = objectRow->child(index);
        SetNodeImage(row, GetFileImageIndex(row->text(columnFileName)), style());
    }
}

// Leaves both check cells null; LoadOutputStates fills them. If it finds no item for the row, the
// cells stay null, no box is shown and toggleCell ignores clicks.
void TfrmGenerate::addFileRow(QTreeWidgetItem* parent, const QString& fn, const QString& remark,
                              const QString& id)
{
    auto* row = new QTreeWidgetItem(parent);
    row->setText(columnFileName, fn);
    row->setText(columnRemark, remark);
    row->setForeground(columnRemark, QColor(0, 0, 255));
    row->setText(columnID, id);
}

// Adds a top row with its files for each object of one kind. FormShow calls it once per kind,
// which groups the tree by kind. Engine positions count from 1.
void TfrmGenerate::AddObjectNodes(const QString& kind)
{
    const EngineDatabase database = m_form.state().fen.Project().DB();
    if (!database)
        return;
    const int count = database.TableCount();
    for (int position = 1; position <= count; ++position) {
        const EngineTable table = database.TableSeq(position);
        if (!table || table.TblType() != kind)
            continue;
        // An object that is not generated itself still gets a row when it has system units. The
        // reset button uses the same condition, so it covers the same objects.
        if (!table.TblGen() && table.TblSysGenUnits().isEmpty())
            continue;
        auto* row = new QTreeWidgetItem(m_tree);
        // The plain table name is also the key by which loading and saving find the table, so the
        // text must not be decorated.
        row->setText(columnFileName, table.TblName());
        // Views and reports get this value too; the code just needs it to differ from otherId.
        row->setText(columnID, objectType::Table); // an object row
        SetNodeImage(row, objectImage(table), style());
        QString remark;
        if (kind == objectType::CustomView && !table.TblCustomError().isEmpty())
            remark =
                QStringLiteral("Invalid SELECT statement. No pages will be generated for this Custom View.");
        else if (kind == objectType::Report && !table.TblCustomError().isEmpty())
            remark = QStringLiteral("Source table error. No pages will be generated for this report.");
        // An error remark takes precedence over this note. The key is judged just for loaded
        // tables, and a report never gets the note.
        if (remark.isEmpty() && table.TblLoaded() && kind != objectType::Report && table.TblKey().isEmpty())
            remark = QStringLiteral("* NOTE: NO PRIMARY KEY. Only add/list/search page will be generated.");
        row->setText(columnRemark, remark);
        row->setForeground(columnRemark, QColor(0, 0, 255));
        const EngineControlItems items = table.ControlList();
        const int itemCount = items.Count();
        for (int index = 1; index <= itemCount; ++index) {
            const EngineControlItem item = items.Item(index);
            addFileRow(row, item.ItemFn(), item.ItemRemark(), item.ItemId());
        }
        const EngineCharts charts = table.Charts();
        const int chartCount = charts.Count();
        for (int index = 1; index <= chartCount; ++index) {
            const EngineControlItems chartItems = charts.Seq(index).ControlList();
            // A chart without items has no file to show and gets no row.
            if (chartItems.Count() == 0)
                continue;
            if (const EngineControlItem item = chartItems.Item(chartItemId))
                addFileRow(row, item.ItemFn(), item.ItemRemark(), item.ItemId());
        }
        row->setExpanded(table.TblExpanded());
        SetFileImages(row);
        // Pending events are handled after each object, while FormShow keeps painting of the tree
        // switched off.
        QCoreApplication::processEvents();
    }
}

// Rebuilds the whole tree from the engine. The rows must exist before LoadOutputStates can fill
// them, and columns are sized last, when their contents are known.
void TfrmGenerate::FormShow()
{
    OverrideCursorScope wait;
    BookmarkScope bookmark(m_form.state().bookmarks, m_form.currentSelection());
    m_tree->setUpdatesEnabled(false);
    // Turns painting back on however the method is left, also by an exception.
    const auto unlock = qScopeGuard([this] { m_tree->setUpdatesEnabled(true); });
    m_tree->clear();
    // The order of this list is the order of the groups in the tree; the other files follow at the
    // end.
    for (const QString& kind : {objectType::Table, objectType::View, objectType::CustomView,
                                objectType::Report, objectType::LinkedTable})
        AddObjectNodes(kind);
    const EngineProject project = m_form.state().fen.Project();
    auto* other = new QTreeWidgetItem(m_tree);
    other->setText(columnFileName, tr("Other files"));
    other->setText(columnRemark,
                   tr("Includes all required folders and files other than above table-specific pages."));
    other->setForeground(columnRemark, QColor(0, 0, 255));
    other->setText(columnID, otherId);
    SetNodeImage(other, 3, style());
    const EngineControlItems items = project.ControlList();
    const int count = items.Count();
    for (int index = 1; index <= count; ++index) {
        const EngineControlItem item = items.Item(index);
        addFileRow(other, item.ItemFn(), item.ItemRemark(), item.ItemId());
    }
    other->setExpanded(project.OtherExpanded());
    SetFileImages(other);
    LoadOutputStates();
    BestFitColumns();
    m_tree->setFocus();
}

// Copies the engine's flags into the cells and overwrites what was ticked there. It adds and
// removes no rows, so the reset button can use it on a tree already shown.
void TfrmGenerate::LoadOutputStates()
{
    OverrideCursorScope wait;
    const EngineProject project = m_form.state().fen.Project();
    const EngineDatabase database = project.DB();
    for (int top = 0; top < m_tree->topLevelItemCount(); ++top) {
        QTreeWidgetItem* row = m_tree->topLevelItem(top);
        EngineControlItems items;
        if (row->text(columnID) == otherId) {
            items = project.ControlList();
        } else if (database) {
            if (const EngineTable table = database.TableItem(row->text(columnFileName)))
                items = table.ControlList();
        }
        for (int index = 0; index < row->childCount(); ++index) {
            QTreeWidgetItem* file = row->child(index);
            // Without a control list the row's cells stay as they are. Under an object row a list
            // also implies a database, so the chart branch below can use it without a test.
            if (!items)
                continue;
            EngineControlItem item;
            if (file->text(columnID) == chartItemId && row->text(columnID) != otherId) {
                // A chart's file: the chart whose item shows this name.
                const EngineCharts charts = database.TableItem(row->text(columnFileName)).Charts();
                // The search stops at the first chart whose item has this file name; FormClose
                // picks its chart by the same rule.
                for (int c = 1; c <= charts.Count() && !item; ++c)
                    if (const EngineControlItem candidate = charts.Seq(c).ControlList().Item(chartItemId);
                        candidate && candidate.ItemFn() == file->text(columnFileName))
                        item = candidate;
            } else {
                item = items.Item(file->text(columnID));
            }
            if (!item)
                continue;
            // The header cell is null when the file has no such option, which is different from
            // False: it shows no box and is skipped by bulk changes.
            setCell(file, columnOutput, item.ItemGen() ? trueText : falseText);
            setCell(file, columnNoHeaderFooter,
                    item.ItemHasHeaderFooter() ? QVariant(item.ItemSkipHeaderFooter() ? trueText : falseText)
                                               : QVariant());
        }
        // Done after the children, because the top row's value is worked out from theirs.
        UpdateParentCheck(row, columnOutput);
        UpdateParentCheck(row, columnNoHeaderFooter);
    }
}

// Derives a top row's cell from its files, leaving out null cells. True, True and null give True.
// True and False give null in the output column, shown grey, but False in the header column.
void TfrmGenerate::UpdateParentCheck(QTreeWidgetItem* row, int column)
{
    int valued = 0;
    int falses = 0;
    int trues = 0;
    for (int index = 0; index < row->childCount(); ++index) {
        const QString text = cell(row->child(index), column).toString();
        if (text.isEmpty())
            continue;
        ++valued;
        falses += text == falseText;
        trues += text == trueText;
    }
    // This test comes first, so a row with no valued files (0 equals 0) becomes False and not
    // True.
    if (falses == valued)
        setCell(row, column, falseText);
    else if (trues == valued)
        setCell(row, column, trueText);
    else
        setCell(row, column, column == columnNoHeaderFooter ? QVariant(falseText) : QVariant());
}

// Flips one cell, passes the new value down to the row's files and then brings the parent up to
// date.
void TfrmGenerate::toggleCell(QTreeWidgetItem* row, int column)
{
    if (!row || (column != columnOutput && column != columnNoHeaderFooter))
        return;
    // A null file cell means there is no option to change. A null top cell means a mixed row and
    // may be clicked: it becomes True, and so do its files.
    if (row->parent() && cell(row, column).isNull())
        return;
    m_tree->setUpdatesEnabled(false);
    const QString value = cell(row, column).toString() == trueText ? falseText : trueText;
    setCell(row, column, value);
    for (int index = 0; index < row->childCount(); ++index)
        if (!cell(row->child(index), column).isNull())
            setCell(row->child(index), column, value);
    if (row->parent())
        UpdateParentCheck(row->parent(), column);
    m_tree->setUpdatesEnabled(true);
}

// Sets one column for the whole tree. The column comes from m_chosenColumn, which is cleared at
// once, so a call without a fresh choice does nothing.
void TfrmGenerate::SetColumnChecks(bool value)
{
    const int column = m_chosenColumn;
    m_chosenColumn = -1;
    if (column != columnOutput && column != columnNoHeaderFooter)
        return;
    const QString text = value ? trueText : falseText;
    for (int top = 0; top < m_tree->topLevelItemCount(); ++top) {
        QTreeWidgetItem* row = m_tree->topLevelItem(top);
        // A mixed top row is null and skipped here; once its files have the same value,
        // UpdateParentCheck below gives it that value.
        if (!cell(row, column).isNull())
            setCell(row, column, text);
        for (int index = 0; index < row->childCount(); ++index)
            if (!cell(row->child(index), column).isNull())
                setCell(row->child(index), column, text);
        UpdateParentCheck(row, column);
    }
}

void TfrmGenerate::btnSelectAllClick()
{
    SetColumnChecks(true);
}

void TfrmGenerate::btnUnselectAllClick()
{
    SetColumnChecks(false);
}

void TfrmGenerate::miOutputAllClick()
{
    // Stands in for the header menu's choice; without it SetColumnChecks would return without a
    // change.
    m_chosenColumn = columnOutput;
    SetColumnChecks(true);
}

void TfrmGenerate::miOutputNoneClick()
{
    m_chosenColumn = columnOutput;
    SetColumnChecks(false);
}

void TfrmGenerate::miExpandClick()
{
    m_tree->expandAll();
    BestFitColumns();
}

void TfrmGenerate::miCollapseClick()
{
    m_tree->collapseAll();
    BestFitColumns();
}

void TfrmGenerate::BestFitColumns()
{
    // Relies on the ID column having the highest number; being hidden, it needs no width.
    for (int column = 0; column < columnID; ++column)
        m_tree->resizeColumnToContents(column);
}

void TfrmGenerate::edSearchCurChange(const QString& text)
{
    // Every name contains the empty string, so clearing the box would otherwise jump to the first
    // row.
    if (text.isEmpty())
        return;
    // Visits each top row before its files, so a match in an object's name wins over one in its
    // files. Letter case is ignored, and the selection stays put when nothing matches.
    QTreeWidgetItemIterator it(m_tree);
    for (; *it; ++it) {
        if ((*it)->text(columnFileName).contains(text, Qt::CaseInsensitive)) {
            m_tree->setCurrentItem(*it);
            m_tree->scrollToItem(*it, QAbstractItemView::PositionAtTop);
            return;
        }
    }
}

// Empties the stored lists of the tables, their charts and the other files, then shows the
// resulting flags. This changes the engine immediately, not on closing.
void TfrmGenerate::miResetDefaultOutputClick()
{
    OverrideCursorScope wait;
    BookmarkScope bookmark(m_form.state().bookmarks, m_form.currentSelection());
    const EngineApp& fen = m_form.state().fen;
    const EngineProject project = fen.Project();
    if (const EngineDatabase database = project.DB()) {
        const int count = database.TableCount();
        for (int position = 1; position <= count; ++position) {
            const EngineTable table = database.TableItem(position);
            if (!table || (!table.TblGen() && table.TblSysGenUnits().isEmpty()))
                continue;
            table.setTblGenList(QString());
            const EngineCharts charts = table.Charts();
            for (int index = 1; index <= charts.Count(); ++index)
                charts.Seq(index).setChartGenList(QString());
        }
    }
    project.setOtherGenList(QString());
    // Has to run after the lists are emptied and before the flags are read back into the tree.
    fen.GenCheck();
    LoadOutputStates();
}

// Writes the tree back to the engine and tells whether the dialog may close. The writing comes
// first, so the choices are stored on Cancel and also when false is returned and the dialog stays
// open.
bool TfrmGenerate::FormClose(bool ok)
{
    OverrideCursorScope wait;
    BookmarkScope bookmark(m_form.state().bookmarks, m_form.currentSelection());
    const EngineProject project = m_form.state().fen.Project();
    const EngineDatabase database = project.DB();
    bool anyOutput = false;
    for (int top = 0; top < m_tree->topLevelItemCount(); ++top) {
        QTreeWidgetItem* row = m_tree->topLevelItem(top);
        QStringList entries;
        // Stores a file's two flags in its item and notes whether at least one file is to be
        // output. A null header cell is stored as false.
        const auto apply = [&](const EngineControlItem& item, QTreeWidgetItem* file) {
            const bool output = cell(file, columnOutput).toString() == trueText;
            anyOutput = anyOutput || output;
            item.setItemGen(output);
            item.setItemSkipHeaderFooter(cell(file, columnNoHeaderFooter).toString() == trueText);
        };
        if (row->text(columnID) == otherId) {
            const EngineControlItems items = project.ControlList();
            for (int index = 0; index < row->childCount(); ++index) {
                QTreeWidgetItem* file = row->child(index);
                const EngineControlItem item = items.Item(file->text(columnID));
                // A row whose item is no longer found is left out of the list too.
                if (!item)
                    continue;
                apply(item, file);
                entries.append(flagsEntry(item.ItemId(), file));
            }
            project.setOtherGenList(toGenListText(entries));
            project.setOtherExpanded(row->isExpanded());
            continue;
        }
        const EngineTable table = database ? database.TableItem(row->text(columnFileName)) : EngineTable();
        if (!table)
            continue;
        const EngineControlItems items = table.ControlList();
        for (int index = 0; index < row->childCount(); ++index) {
            QTreeWidgetItem* file = row->child(index);
            const QString id = file->text(columnID);
            if (id != chartItemId) {
                const EngineControlItem item = items.Item(id);
                if (!item)
                    continue;
                apply(item, file);
                entries.append(flagsEntry(id, file));
                continue;
            }
            const EngineCharts charts = table.Charts();
            for (int c = 1; c <= charts.Count(); ++c) {
                const EngineChart chart = charts.Seq(c);
                const EngineControlItem item = chart.ControlList().Item(chartItemId);
                // The id is the same for each chart, so the file name decides which one this row
                // stands for.
                if (!item || item.ItemFn() != file->text(columnFileName))
                    continue;
                apply(item, file);
                // A chart's flags go into its own list, not into the table's entries. With both
                // boxes ticked flagsEntry gives "=3", mid(1) leaves "3", and the chart stores
                // "rptchart=3".
                chart.setChartGenList(QStringLiteral("rptchart=") + flagsEntry(QString(), file).mid(1));
                break;
            }
        }
        table.setTblGenList(toGenListText(entries));
        table.setTblExpanded(row->isExpanded());
    }
    // Cancelling skips the checks below, so it works with no file selected.
    if (!ok) {
        saveWindowState(m_form, *this, QString::fromLatin1(StateKey));
        return true;
    }
    if (!anyOutput) {
        m_form.prompter().error(QStringLiteral("No file is selected."));
        return false;
    }
    const int notice = 26;
    // Looks at the tables' own generate setting, not at the ticks in the tree, so the question can
    // appear although files are selected.
    if (!HasTableGen(database) && m_form.state().showAgain(notice)) {
        MessageRequest request;
        request.text =
            QStringLiteral("No tables are selected to generate. The default page will have no table to "
                           "display.\r\nDo you want to continue?");
        request.kind = MsgKind::Warning;
        request.buttons = DlgButtons{DlgButton::Yes, DlgButton::No};
        request.showAgainBox = true;
        const MessageAnswer answer = m_form.prompter().message(request);
        // Stored before the answer is examined, so the box counts for a No as well.
        m_form.state().setShowAgain(notice, answer.showAgain);
        if (answer.button != DlgButton::Yes)
            return false;
    }
    // The window state is saved when the dialog really closes, not on the refusals above.
    saveWindowState(m_form, *this, QString::fromLatin1(StateKey));
    return true;
}

// The common end of accepting and rejecting. When FormClose refuses, QDialog::done is not called
// and the dialog stays open with its cells unchanged.
void TfrmGenerate::done(int result)
{
    // Starts as true so that the dialog can still be closed if the guarded call returns without an
    // answer from FormClose.
    bool mayClose = true;
    m_form.guarded([&] { mayClose = FormClose(result == QDialog::Accepted); });
    if (mayClose)
        QDialog::done(result);
}

} // namespace tavrin
