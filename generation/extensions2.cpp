/*
 * Runs the dialog in which packages found on disk are switched on or off and their attributes are
 * edited for the project, for its tables and for its fields. The engine class passes project reads
 * and writes on to the main form's engine, while the dialog keeps its own package list, the loaded
 * manifest and three settings grids. Opening scans the folders, selecting a package decides which
 * tabs are offered, and entering the settings tab loads the manifest, builds the columns and fills
 * them. Edited values stay in the grids until a grid loses the focus or the dialog closes, and
 * only then go to the engine. The m_filling flag mutes change handlers during programmatic
 * updates, and m_current is the package index that nearly every step relies on.
 */
#include "extensions2.h"

#include "colorconvert.h"
#include "database/pane/databasepane.h"
#include "fieldsgridarea.h"
#include "guards.h"
#include "htmltab.h"
#include "mainform.h"
#include "themeeditor.h"
#include "utilities.h"
#include "webcolordlg.h"

#include "formats/formaterror.h"
#include "widgets/bandedtreegrid.h"
#include "widgets/verticalgrid.h"

#include <Qsci/qscilexerhtml.h>
#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidgetItemIterator>
#include <QUrl>
#include <QVBoxLayout>

#include <climits>

namespace tavrin {

using extensions::ColumnKind;
using formats::vyextension2::TXMLAttributeType;
using widgets::RowEditor;
using widgets::RowEditorKind;
using widgets::VerticalGrid;

namespace {

const QString extensionsSection = QStringLiteral("Extensions");
const QString generalSection = QStringLiteral("Settings\\General");
// Caption rows that only group others carry neither of these roles. Handlers therefore test the
// role for validity before treating a row as a package or as a data row.
constexpr int PackageRole = Qt::UserRole + 1; // package index of a package row
constexpr int IdRole = Qt::UserRole + 2;      // "__Id" of a settings row

// Package grid columns.
enum PackageColumn
{
    // These values index the row texts, so their order has to match the order of the add calls in
    // buildPackageGrid: colID is position 0 and colXmlFile position 8.
    colID,
    colName,
    colVersion,
    colEnabled,
    colType,
    colAuthor,
    colDescription,
    colFile,
    colXmlFile,
};

// Ignores case. It is used for the report type and for manifest file names in the settings list,
// where "Custom" and "custom" have to count as equal.
bool same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// An empty string counts as no value, just like an invalid or null variant. Zero and false do
// count as values, because their texts are "0" and "false".
bool isNullValue(const QVariant& value)
{
    return !value.isValid() || value.isNull() || value.toString().isEmpty();
}

} // namespace

// ------------------------------------------------------------------ engine

ExtensionEngine::~ExtensionEngine() = default;

// The null test comes first, so a form without an engine simply reports that no project is open.
// The dialog's projectMode rests on this answer.
bool ExtensionEngine::ProjInit() const
{
    const auto& fen = m_form.state().fen;
    return !fen.isNull() && fen.ProjInit();
}

// An empty result means the project does not know the id, which differs from a known but disabled
// extension; LoadExtensions turns both into false. The engine is not tested for null here, so
// callers check projectMode first.
std::optional<bool> ExtensionEngine::extensionEnabled(const QString& id) const
{
    const auto extensions = m_form.state().fen.Project().Extensions();
    if (!extensions.ExtensionExist(id))
        return std::nullopt;
    return extensions.Item(id).Enabled();
}

// An id the project does not know is ignored without an error. That lets the dialog switch off
// siblings that were not added, but a package has to go through AddExtension before it can be
// enabled.
void ExtensionEngine::setExtensionEnabled(const QString& id, bool enabled)
{
    const auto extensions = m_form.state().fen.Project().Extensions();
    if (extensions.ExtensionExist(id))
        extensions.Item(id).setEnabled(enabled);
}

bool ExtensionEngine::ExtensionExist(const QString& id) const
{
    return m_form.state().fen.Project().Extensions().ExtensionExist(id);
}

void ExtensionEngine::AddExtension(const QString& id, const QString& templateName,
                                   const QString& manifestFile)
{
    const auto& fen = m_form.state().fen;
    // The engine reports failure by its return value, with the text in ProjErr. Turning it into an
    // exception stops the caller before it enables an extension that was not added.
    if (!fen.AddExtension(id, templateName, manifestFile))
        throw std::runtime_error(fen.ProjErr().toStdString());
}

QVariant ExtensionEngine::GetExtProjAtt(const QString& id, const QString& attribute) const
{
    return m_form.state().fen.GetExtProjAtt(id, attribute);
}

void ExtensionEngine::SetExtProjAtt(const QString& id, const QString& attribute, const QVariant& value)
{
    m_form.state().fen.SetExtProjAtt(id, attribute, value);
}

QVariant ExtensionEngine::GetExtTblAtt(const QString& id, const QString& table,
                                       const QString& attribute) const
{
    return m_form.state().fen.GetExtTblAtt(id, table, attribute);
}

void ExtensionEngine::SetExtTblAtt(const QString& id, const QString& table, const QString& attribute,
                                   const QVariant& value)
{
    m_form.state().fen.SetExtTblAtt(id, table, attribute, value);
}

QVariant ExtensionEngine::GetExtFldAtt(const QString& id, const QString& table, const QString& field,
                                       const QString& attribute) const
{
    return m_form.state().fen.GetExtFldAtt(id, table, field, attribute);
}

void ExtensionEngine::SetExtFldAtt(const QString& id, const QString& table, const QString& field,
                                   const QString& attribute, const QVariant& value)
{
    m_form.state().fen.SetExtFldAtt(id, table, field, attribute, value);
}

namespace {

// The engine's project; null without an engine.
qelvo20::client::EngineProject engineProject(const TMainForm& form)
{
    const auto& fen = form.state().fen;
    return fen.isNull() ? qelvo20::client::EngineProject() : fen.Project();
}

} // namespace

// Unlike the attribute calls, the script and stylesheet accessors accept a missing engine project:
// reading gives an empty list and writing does nothing. The dialog relies on this, since it calls
// them without checking for a project.
QString ExtensionEngine::JavaScripts() const
{
    const auto project = engineProject(m_form);
    return project.isNull() ? QString() : project.JavaScripts();
}

void ExtensionEngine::setJavaScripts(const QString& list)
{
    if (const auto project = engineProject(m_form); !project.isNull())
        project.setJavaScripts(list);
}

QString ExtensionEngine::StyleSheets() const
{
    const auto project = engineProject(m_form);
    return project.isNull() ? QString() : project.StyleSheets();
}

void ExtensionEngine::setStyleSheets(const QString& list)
{
    if (const auto project = engineProject(m_form); !project.isNull())
        project.setStyleSheets(list);
}

// Copies names, types and formats into plain structs, so the dialog can fill its grids without
// holding on to engine objects. Tables with the "custom" report type and tables the database pane
// does not report as loaded are left out. A null database gives an empty list.
QList<ExtensionEngine::Table> ExtensionEngine::tables() const
{
    QList<Table> result;
    const auto database = m_form.state().fen.Project().DB();
    if (database.isNull())
        return result;
    m_form.SetBookmark();
    // Returns the main form to the bookmarked position on each way out of the function, also when
    // an engine call throws halfway through the loop.
    const ScopeExit restore([this] { m_form.GotoBookmark(); });
    DatabasePane& pane = DatabasePane::of(m_form);
    // TableSeq and Seq count from 1, so both loops run up to and including the count. With three
    // tables the positions are 1, 2 and 3.
    for (int position = 1; position <= database.TableCount(); ++position) {
        const auto table = database.TableSeq(position);
        if (table.isNull() || same(table.TblReportType(), QStringLiteral("custom")) ||
            !pane.IsLoaded(table.TblName()))
            continue;
        Table entry{table.TblName(), table.TblType(), table.TblReportType(), {}};
        const auto fields = table.Fields();
        for (int index = 1; index <= fields.Count(); ++index) {
            const auto field = fields.Seq(index);
            if (!field.isNull())
                entry.fields.append(Field{field.FldName(), field.FldHtmlTag(), field.FldValidate(),
                                          int(field.FldDtFormat())});
        }
        result.append(entry);
    }
    return result;
}

// ------------------------------------------------------------------ dialog

TfrmExtension::TfrmExtension(TMainForm& form, std::unique_ptr<ExtensionEngine> engine, QWidget* parent)
    : QDialog(parent ? parent : &form), m_form(form), m_engine(std::move(engine)),
      m_descriptionFolder(QDir::tempPath() + QStringLiteral("/tavrin-ext-XXXXXX"))
{
    // A caller may hand in its own engine object; without one the dialog builds the default engine
    // on the main form. Later code can therefore use m_engine without a null test.
    if (!m_engine)
        m_engine = std::make_unique<ExtensionEngine>(form);
    setObjectName(QStringLiteral("frmExtension"));
    resize(900, 600);
    auto* layout = new QVBoxLayout(this);

    m_pcExt = new QTabWidget(this);
    m_pcExt->setObjectName(QStringLiteral("pcExt"));
    layout->addWidget(m_pcExt, 1);

    m_tsGeneral = new QWidget;
    m_tsGeneral->setObjectName(QStringLiteral("tsGeneral"));
    auto* generalLayout = new QHBoxLayout(m_tsGeneral);
    auto* splitter = new QSplitter(Qt::Horizontal, m_tsGeneral);
    generalLayout->addWidget(splitter);
    m_dgExt = new BandedTreeGrid(splitter);
    m_dgExt->setObjectName(QStringLiteral("dgExt"));
    m_pcExt2 = new QTabWidget(splitter);
    m_pcExt2->setObjectName(QStringLiteral("pcExt2"));
    m_tsDesc = new QWidget;
    m_tsDesc->setObjectName(QStringLiteral("tsDesc"));
    auto* descLayout = new QVBoxLayout(m_tsDesc);
    descLayout->setContentsMargins(0, 0, 0, 0);
    m_wpDesc = new QWidget(m_tsDesc);
    m_wpDesc->setObjectName(QStringLiteral("wpDesc"));
    new QVBoxLayout(m_wpDesc);
    m_wpDesc->layout()->setContentsMargins(0, 0, 0, 0);
    descLayout->addWidget(m_wpDesc);
    m_pcExt2->addTab(m_tsDesc, tr("Notes"));
    m_tsCode = new QWidget;
    m_tsCode->setObjectName(QStringLiteral("tsCode"));
    auto* codeLayout = new QVBoxLayout(m_tsCode);
    m_code = new QsciScintilla(m_tsCode);
    m_code->setObjectName(QStringLiteral("smCode"));
    // QsciScintilla does not take ownership of a lexer, so the lexer gets the editor as its parent
    // and is destroyed along with it.
    m_code->setLexer(new QsciLexerHTML(m_code));
    m_code->setReadOnly(true);
    codeLayout->addWidget(m_code);
    m_pcExt2->addTab(m_tsCode, tr("Code"));
    m_tsScript = new QWidget;
    m_tsScript->setObjectName(QStringLiteral("tsScript"));
    m_script = new QPlainTextEdit(m_tsScript);
    m_script->setReadOnly(true);
    (new QVBoxLayout(m_tsScript))->addWidget(m_script);
    m_pcExt2->addTab(m_tsScript, tr("Scripts"));
    m_tsStylesheet = new QWidget;
    m_tsStylesheet->setObjectName(QStringLiteral("tsStylesheet"));
    m_stylesheet = new QPlainTextEdit(m_tsStylesheet);
    m_stylesheet->setReadOnly(true);
    (new QVBoxLayout(m_tsStylesheet))->addWidget(m_stylesheet);
    m_pcExt2->addTab(m_tsStylesheet, tr("Stylesheets"));
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    m_pcExt->addTab(m_tsGeneral, tr("General"));

    m_tsAdvanced = new QWidget;
    m_tsAdvanced->setObjectName(QStringLiteral("tsAdvanced"));
    m_pcAdvanced = new QTabWidget(m_tsAdvanced);
    m_pcAdvanced->setObjectName(QStringLiteral("pcAdvanced"));
    (new QVBoxLayout(m_tsAdvanced))->addWidget(m_pcAdvanced);
    m_tsProj = new QWidget;
    m_tsProj->setObjectName(QStringLiteral("tsProj"));
    m_dgProj = new VerticalGrid(m_tsProj);
    m_dgProj->setObjectName(QStringLiteral("dgProj"));
    m_dgProj->setPostOnKeyRelease(true);
    ThemeEditor::useColourTexts(m_dgProj);
    (new QVBoxLayout(m_tsProj))->addWidget(m_dgProj);
    m_pcAdvanced->addTab(m_tsProj, tr("Project"));
    m_tsTbl = new QWidget;
    m_tsTbl->setObjectName(QStringLiteral("tsTbl"));
    m_dgTbl = new BandedTreeGrid(m_tsTbl);
    m_dgTbl->setObjectName(QStringLiteral("dgTbl"));
    (new QVBoxLayout(m_tsTbl))->addWidget(m_dgTbl);
    m_pcAdvanced->addTab(m_tsTbl, tr("Tables"));
    m_tsFld = new QWidget;
    m_tsFld->setObjectName(QStringLiteral("tsFld"));
    m_dgFld = new BandedTreeGrid(m_tsFld);
    m_dgFld->setObjectName(QStringLiteral("dgFld"));
    (new QVBoxLayout(m_tsFld))->addWidget(m_dgFld);
    m_pcAdvanced->addTab(m_tsFld, tr("Fields"));
    m_pcExt->addTab(m_tsAdvanced, tr("Advanced"));

    // One menu serves both the table grid and the field grid. Its actions do not remember where
    // the menu was opened; they ask activeSettingsGrid for the grid on the visible page.
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("ExtensionPopupMenu"));
    m_applyColumn = m_popup->addAction(tr("Apply current property to all rows"));
    m_applyColumn->setObjectName(QStringLiteral("miApplyColToAll"));
    m_applyRow = m_popup->addAction(tr("Apply all properties of current row to all rows"));
    m_applyRow->setObjectName(QStringLiteral("miApplyRowToAll"));
    connect(m_applyColumn, &QAction::triggered, this,
            [this] { m_form.guarded([this] { ApplyColToAll(); }); });
    connect(m_applyRow, &QAction::triggered, this, [this] { m_form.guarded([this] { ApplyRowToAll(); }); });
    for (BandedTreeGrid* grid : {m_dgTbl, m_dgFld}) {
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint& position) {
            // The enabled state of the actions depends on the current row and column, so it is
            // worked out again each time before the menu is shown.
            ExtensionPopupMenuPopup();
            m_popup->popup(grid->viewport()->mapToGlobal(position));
        });
        // The focus-out event seen by this filter is what triggers writing the grid's values to
        // the engine. Without it, edits would wait until the dialog closes.
        grid->installEventFilter(this);
        connect(grid, &BandedTreeGrid::cellMouseUp, this,
                [this, grid](QTreeWidgetItem* item, int column, Qt::MouseButton button) {
                    if (button == Qt::LeftButton)
                        m_form.guarded([&] { cellMouseUp(grid, item, column); });
                });
        // Keeps the stored value in step with the displayed text after the user types. Storing
        // raises itemChanged a second time, but writing an equal value again emits nothing, so it
        // ends there. The m_filling test keeps setCellValue's typed values from being replaced by
        // their display text.
        connect(grid, &QTreeWidget::itemChanged, this, [this, grid](QTreeWidgetItem* item, int column) {
            // A typed value replaces the cell's value; the engine hears of it when the grid is left.
            if (!m_filling && item->data(0, IdRole).isValid())
                item->setData(column, Qt::UserRole, item->text(column));
        });
    }
    m_dgProj->installEventFilter(this);
    connect(m_dgProj, &VerticalGrid::buttonClicked, this, [this](QTreeWidgetItem* row, int) {
        if (VerticalGrid::editor(row).kind != RowEditorKind::Color)
            return;
        m_form.guarded([this, row] {
            // selectCustomColour receives the grid and not the row, so the clicked row is made
            // current before the call.
            m_dgProj->setCurrentItem(row);
            const auto pick = [this](QPoint screen, int offsetY) {
                return m_form.WebColordlg1().ExecuteAt(screen, offsetY, QString());
            };
            if (const std::optional<TColor> colour = selectCustomColour(m_dgProj, pick)) {
                // The in-place editor is closed before the value is set, so that the picked colour
                // is the last thing written to the row. If the user picks nothing, both steps are
                // skipped and the row stays as it was.
                m_dgProj->closeInPlaceEditor();
                m_dgProj->setValue(row, int(*colour));
            }
        });
    });

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    buildPackageGrid();
    // Handles only row changes made by the user. Changes made by the dialog are muted through
    // m_filling, because setCurrentPackage does the same work itself, and group captions are
    // skipped since they stand for no package.
    connect(m_dgExt, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (m_filling || !item || !item->data(0, PackageRole).isValid())
            return;
        m_form.guarded([this, item] {
            m_current = item->data(0, PackageRole).toInt();
            tvExtFocusedRecordChanged();
            scheduleUpdateWB();
        });
    });
    // A left click in the Enabled column flips the state. The new state comes from the package
    // list and not from the cell text, so the list remains the one source of truth and the cell
    // merely follows it.
    connect(m_dgExt, &BandedTreeGrid::cellMouseUp, this,
            [this](QTreeWidgetItem* item, int column, Qt::MouseButton button) {
                if (button != Qt::LeftButton || column != colEnabled || !item ||
                    !item->data(0, PackageRole).isValid())
                    return;
                const int index = item->data(0, PackageRole).toInt();
                m_form.guarded(
                    [this, index] { tvExtEditValueChanged(index, !m_packages.at(index).Enabled); });
            });
    // QTabWidget reports a tab change only after it has happened, so a refusal has to switch back
    // to the general tab. That switch raises the signal again, but the handler returns at once
    // because the current page is no longer the settings page.
    connect(m_pcExt, &QTabWidget::currentChanged, this, [this](int) {
        if (m_filling || m_pcExt->currentWidget() != m_tsAdvanced)
            return;
        m_form.guarded([this] {
            if (!pcExtPageChanging()) {
                m_pcExt->setCurrentWidget(m_tsGeneral);
                return;
            }
            pcExtChange();
        });
    });
    // Repeated visits to the notes page cost nothing, because tsDescShow returns early once the
    // browser exists or was tried.
    connect(m_pcExt2, &QTabWidget::currentChanged, this, [this](int) {
        if (m_pcExt2->currentWidget() == m_tsDesc)
            m_form.guarded([this] { tsDescShow(); });
    });

    // FormCreate.
    FCaption = extensions::ExtensionsCaption;
    FSettings.clear();
    FNewID = -1;
    m_buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    m_buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    // Without a web engine createBrowser stays empty. tsDescShow then returns early and the notes
    // page stays blank.
    if (m_form.hasWebEngine())
        createBrowser = [this](QWidget* host) { return createDescriptionBrowser(m_form, host); };
    // One loader is shared by all dialogs and lives until the program ends, so a web engine that
    // was initialised once does not have to be started again. The dialog keeps only a pointer to
    // it.
    static WebEngineLoader webEngineLoader;
    loader = &webEngineLoader;
    // Waits in a nested event loop instead of sleeping, so that events are still handled while the
    // web engine starts. Handlers of this dialog can therefore run during the wait.
    wait = [](int milliseconds) {
        QEventLoop loop;
        QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
        loop.exec();
    };
}

TfrmExtension::~TfrmExtension()
{
    // The browser is released first, while its host widget and the description folder still exist.
    // The child widgets are destroyed only later, in the base class destructor.
    m_browser.reset();
}

// The field grid starts with table, type and field, the table grid with table and type. Attribute
// columns begin at this position, so the number has to follow the fixed columns added in
// ResetBandedView.
int TfrmExtension::fixedColumnCount(BandedTreeGrid* grid) const
{
    return grid == m_dgFld ? 3 : 2;
}

bool TfrmExtension::projectMode() const
{
    return m_engine->ProjInit();
}

void TfrmExtension::buildPackageGrid()
{
    // Clicks and texts address these columns by their PackageColumn values, so a column added here
    // needs its enum entry at the same place.
    m_dgExt->setBands({BandedTreeGrid::Band{}});
    const auto add = [this](const QString& name, const QString& caption, BandedTreeGrid::Editor editor) {
        BandedTreeGrid::Column column;
        column.name = name;
        column.caption = caption;
        column.editor = editor;
        m_dgExt->addColumn(column);
    };
    add(QStringLiteral("tvExtID"), tr("Package"), BandedTreeGrid::Editor::ReadOnly);
    add(QStringLiteral("tvExtName"), tr("Name"), BandedTreeGrid::Editor::ReadOnly);
    add(QStringLiteral("tvExtVersion"), tr("Version"), BandedTreeGrid::Editor::ReadOnly);
    add(QStringLiteral("tvExtEnabled"), tr("Enabled"), BandedTreeGrid::Editor::Check);
    add(QStringLiteral("tvExtType"), tr("Type"), BandedTreeGrid::Editor::ReadOnly);
    add(QStringLiteral("tvExtAuthor"), tr("Author"), BandedTreeGrid::Editor::ReadOnly);
    add(QStringLiteral("tvExtDescription"), tr("Description"), BandedTreeGrid::Editor::ReadOnly);
    add(QStringLiteral("tvExtFile"), tr("File"), BandedTreeGrid::Editor::ReadOnly);
    add(QStringLiteral("tvExtXmlFile"), tr("XmlFile"), BandedTreeGrid::Editor::ReadOnly);
    m_dgExt->header()->setVisible(true);
}

// Prepares the dialog, runs it and makes sure FormClose happens once. Normally done calls it; the
// test after runDialog covers a dialog that ended without going through done. FormClose runs for
// Ok and for Cancel alike, so the result tells only how the user left.
bool TfrmExtension::Execute()
{
    FormShow();
    m_closed = false;
    const int result = m_form.runDialog(*this);
    if (!m_closed)
        FormClose();
    m_closed = true;
    return result == QDialog::Accepted;
}

void TfrmExtension::done(int result)
{
    // Values are collected before QDialog::done, while the grids still have their contents and the
    // dialog is still open. The flag set afterwards keeps Execute from collecting them a second
    // time.
    if (!m_closed)
        m_form.guarded([this] { FormClose(); });
    m_closed = true;
    QDialog::done(result);
}

// LoadExtensions has to come first because everything after it works on the package list. Outside
// extensions mode the dialog picks a single package, the project page's tab bar is hidden, and the
// earlier choice is restored from FSettings.
void TfrmExtension::FormShow()
{
    LoadExtensions();
    UpdateCaption();
    if (!isExtensionsMode()) {
        m_pcExt->setTabText(m_pcExt->indexOf(m_tsAdvanced), tr("Settings"));
        m_pcAdvanced->tabBar()->setVisible(false);
        const QString chosen = extensions::settingsPackageName(FSettings);
        for (int index = 0; index < m_packages.size() && !chosen.isEmpty(); ++index) {
            if (m_packages[index].ID == chosen) {
                // The package is enabled before it is made current, because setCurrentPackage
                // offers the settings tab only for an enabled package.
                m_packages[index].Enabled = true;
                if (QTreeWidgetItem* row = packageRow(index))
                    row->setText(colEnabled, QStringLiteral("True"));
                setCurrentPackage(index);
            }
        }
    }
    // Needed for an empty package list as well: setCurrentPackage was not called then, and the
    // settings, code, script and stylesheet tabs would otherwise stay visible.
    tvExtFocusedRecordChanged();
    // Mutes the m_pcExt handler while the dialog returns to its first pages. The m_pcExt2 handler
    // does not look at this flag, so it may already show the description here.
    m_filling = true;
    m_pcExt->setCurrentWidget(m_tsGeneral);
    m_pcExt2->setCurrentWidget(m_tsDesc);
    m_filling = false;
    // The Notes page is the one shown first.
    tsDescShow();
    m_dgExt->setFocus();
}

// Rebuilds the list from disk. With a GitPath setting only the "extensions" folder under the
// working folder is searched; otherwise it is "node_modules" plus an optional second folder.
// Manifests that readPackage rejects are skipped without a message.
void TfrmExtension::LoadExtensions()
{
    m_packages.clear();
    FNewID = -1;
    m_current = -1;
    const QString working = m_form.state().workingFolder;
    QStringList folders;
    if (!m_form.readSetting(generalSection, QStringLiteral("GitPath")).isEmpty()) {
        folders.append(QDir(working).filePath(QStringLiteral("extensions")));
    } else {
        folders.append(QDir(working).filePath(QStringLiteral("node_modules")));
        QString second = m_form.readSetting(extensionsSection, QStringLiteral("ExtensionsFolder2"));
        // The second folder may contain environment variables written between percent signs, which
        // are expanded before the folder is tested. An empty setting or a path that is no
        // directory adds nothing.
        if (second.contains(QLatin1Char('%')))
            second = ExpandEnvironmentStrings(second);
        if (!second.isEmpty() && QFileInfo(second).isDir())
            folders.append(second);
    }
    const bool project = projectMode();
    for (const formats::vyextension2::ManifestFile& found : formats::vyextension2::findManifests(folders)) {
        ExtensionPackage package;
        if (!readPackage(found, package))
            continue;
        // The enabled state has three sources. In extensions mode the open project decides, and an
        // id it does not know counts as disabled. In the other mode with a project every package
        // starts disabled and FormShow enables the chosen one. Without a project the default list
        // in the settings decides.
        if (project && isExtensionsMode())
            package.Enabled = m_engine->extensionEnabled(package.ID).value_or(false);
        else if (project)
            package.Enabled = false;
        else
            package.Enabled = enabledInDefaults(package);
        m_packages.append(package);
    }
    fillPackageGrid();
    if (!m_packages.isEmpty())
        setCurrentPackage(0);
}

// Accepts a manifest only if its folder has a package.json holding an object of a type that fits
// the mode, and a README.md that can be opened. All checks come before the first assignment, so a
// rejected package is left unchanged. The ID comes from package.json, while the display name comes
// from the manifest.
bool TfrmExtension::readPackage(const formats::vyextension2::ManifestFile& found,
                                ExtensionPackage& package) const
{
    const QDir folder = QFileInfo(found.xmlFile).absoluteDir();
    QFile packageFile(folder.filePath(QStringLiteral("package.json")));
    if (!packageFile.open(QIODevice::ReadOnly))
        return false;
    const QJsonDocument document = QJsonDocument::fromJson(packageFile.readAll());
    if (!document.isObject())
        return false;
    const QJsonObject json = document.object();
    const QString type = extensions::GetPackageType(json);
    if (!extensions::typeFitsMode(type, FCaption))
        return false;
    QFile readme(folder.filePath(QStringLiteral("README.md")));
    if (!readme.open(QIODevice::ReadOnly))
        return false;
    package.ID = json.value(QLatin1String("name")).toString();
    package.Name = found.manifest.name;
    package.Version = json.value(QLatin1String("version")).toString();
    package.Type = found.manifest.type;
    package.Author = found.manifest.author;
    package.Description = extensions::markdownToHtml(readme.readAll());
    package.File = package.ID;
    package.XmlFile = found.xmlFile;
    package.Script = found.manifest.script;
    package.Stylesheet = found.manifest.stylesheet;
    package.Code = found.manifest.code;
    return true;
}

// Compares bare file names, ignoring case and surrounding spaces. With the list "a.xml| B.xml" and
// a manifest stored as "x/b.xml", the entries become "a.xml" and "B.xml", and the second one
// matches.
bool TfrmExtension::enabledInDefaults(const ExtensionPackage& package) const
{
    // The unnamed value lists the manifest file names of the default packages, "|"-separated.
    const QString list = m_form.readSetting(extensionsSection, QString());
    const QString file = QFileInfo(package.XmlFile).fileName();
    for (const QString& entry : list.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        if (same(entry.trimmed(), file))
            return true;
    }
    return false;
}

// Keeps two records in step: the section of the package type, which names one default package, and
// the unnamed list that enabledInDefaults reads. The type section is written only when it would
// change.
void TfrmExtension::writeDefaults(const ExtensionPackage& package, bool enable)
{
    const QString section = extensionsSection + QLatin1Char('\\') + package.Type;
    const QString current = m_form.readSetting(section, QStringLiteral("Name"));
    const QString file = QFileInfo(package.XmlFile).fileName();
    if (enable && current != package.Name) {
        m_form.writeSetting(section, QStringLiteral("Name"), package.Name);
        m_form.writeSetting(section, QStringLiteral("Template"), package.File);
        m_form.writeSetting(section, QStringLiteral("XmlFile"), file);
    } else if (!enable && current == package.Name) {
        m_form.writeSetting(section, QStringLiteral("Name"), QString());
        m_form.writeSetting(section, QStringLiteral("Template"), QString());
        m_form.writeSetting(section, QStringLiteral("XmlFile"), QString());
    }
    // The list the enabled state of the default mode is read from follows.
    QStringList list =
        m_form.readSetting(extensionsSection, QString()).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    // The file is removed before it may be appended again, so it cannot be listed twice. From
    // "a.xml|b.xml", enabling a.xml gives "b.xml|a.xml" and disabling it gives "b.xml".
    list.removeIf([&file](const QString& entry) { return same(entry.trimmed(), file); });
    if (enable)
        list.append(file);
    m_form.writeSetting(extensionsSection, QString(), list.join(QLatin1Char('|')));
}

// Rebuilds all rows from m_packages. Each row stores its index into that list, so the grid has to
// be filled again whenever the list changes. In extensions mode rows hang below a caption for
// their type; otherwise they are top-level rows.
void TfrmExtension::fillPackageGrid()
{
    m_filling = true;
    // Clearing and inserting can change the current item, and the handler for that would run on a
    // half-filled grid. The guard lifts the mute again even if filling throws.
    const ScopeExit done([this] { m_filling = false; });
    m_dgExt->clear();
    const bool grouped = isExtensionsMode();
    for (int index = 0; index < m_packages.size(); ++index) {
        const ExtensionPackage& package = m_packages[index];
        QTreeWidgetItem* parent = nullptr;
        if (grouped) {
            // Captions are matched by their text, so packages of one type share a caption even if
            // they were not found next to each other. A new caption is added at the first package
            // of its type.
            for (int group = 0; group < m_dgExt->topLevelItemCount() && !parent; ++group) {
                if (m_dgExt->topLevelItem(group)->text(0) == package.Type)
                    parent = m_dgExt->topLevelItem(group);
            }
            if (!parent) {
                parent = new QTreeWidgetItem(m_dgExt);
                parent->setText(0, package.Type);
                parent->setFirstColumnSpanned(true);
            }
        }
        auto* row = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_dgExt);
        BandedTreeGrid::prepareRow(row);
        row->setData(0, PackageRole, index);
        row->setText(colID, package.ID);
        row->setText(colName, package.Name);
        row->setText(colVersion, package.Version);
        row->setText(colEnabled, package.Enabled ? QStringLiteral("True") : QStringLiteral("False"));
        row->setText(colType, package.Type);
        row->setText(colAuthor, package.Author);
        row->setText(colDescription, package.Description);
        row->setText(colFile, package.File);
        row->setText(colXmlFile, package.XmlFile);
    }
    m_dgExt->expandAll();
    m_dgExt->bestFitAll();
}

QTreeWidgetItem* TfrmExtension::packageRow(int index) const
{
    for (QTreeWidgetItemIterator it(m_dgExt); *it; ++it) {
        // The validity test is essential: an unset value converts to 0, so without it a group
        // caption would be taken for the row of package 0.
        if ((*it)->data(0, PackageRole).isValid() && (*it)->data(0, PackageRole).toInt() == index)
            return *it;
    }
    return nullptr;
}

// Selects a package from code. The row handler is muted and its work is done here directly, so it
// happens once. An index outside the list is ignored. The flag is left false afterwards, so do not
// call this in the middle of a fill that still needs it set.
void TfrmExtension::setCurrentPackage(int index)
{
    if (index < 0 || index >= m_packages.size())
        return;
    m_current = index;
    m_filling = true;
    m_dgExt->setCurrentItem(packageRow(index));
    m_filling = false;
    tvExtFocusedRecordChanged();
    scheduleUpdateWB();
}

// Without a project " [Default]" is added, and the current package's name comes last. For a
// caption C and a package P with no project open, the title reads "C [Default] - P".
void TfrmExtension::UpdateCaption()
{
    QString caption = FCaption;
    if (!projectMode())
        caption += QStringLiteral(" [Default]");
    if (!m_packages.isEmpty() && m_current >= 0)
        caption += QStringLiteral(" - ") + m_packages[m_current].Name;
    setWindowTitle(caption);
}

// Switches one package on or off and brings the other rows, the current selection, the project or
// the default settings, and the script lists into line. An index outside the list is ignored.
void TfrmExtension::tvExtEditValueChanged(int index, bool enable)
{
    if (index < 0 || index >= m_packages.size())
        return;
    ExtensionPackage& package = m_packages[index];
    const bool project = projectMode();
    if (enable) {
        // At most one package of a type stays enabled, so enabling one switches off the others of
        // that type. An entry with the same ID is passed over, because the project knows both by
        // that one id.
        for (int other = 0; other < m_packages.size(); ++other) {
            ExtensionPackage& sibling = m_packages[other];
            if (other == index || sibling.Type != package.Type || sibling.ID == package.ID)
                continue;
            if (isExtensionsMode() && project)
                m_engine->setExtensionEnabled(sibling.ID, false);
            sibling.Enabled = false;
            if (QTreeWidgetItem* row = packageRow(other))
                row->setText(colEnabled, QStringLiteral("False"));
        }
    }
    package.Enabled = enable;
    if (QTreeWidgetItem* row = packageRow(index))
        row->setText(colEnabled, enable ? QStringLiteral("True") : QStringLiteral("False"));
    setCurrentPackage(index);
    setPageVisible(m_pcExt, m_tsAdvanced, enable);
    if (isExtensionsMode() && project) {
        // The extension has to be added before its state is set, since setExtensionEnabled ignores
        // unknown ids. If adding fails, the exception leaves the function here and neither the
        // state nor the script lists are changed.
        if (!m_engine->ExtensionExist(package.ID))
            m_engine->AddExtension(package.ID, package.File, QFileInfo(package.XmlFile).fileName());
        m_engine->setExtensionEnabled(package.ID, enable);
    } else if (isExtensionsMode()) {
        writeDefaults(package, enable);
    }
    {
        // Also without a project: the engine's project then takes the lists for the next new project.
        const QString script = package.Script.trimmed();
        const QString style = package.Stylesheet.trimmed();
        // Enabling merges the package's entries into the engine's lists and disabling takes the
        // same entries out. Both use the trimmed text, so stray spaces or line ends around the
        // list do not matter.
        if (enable) {
            m_engine->setJavaScripts(extensions::MergeListItems(m_engine->JavaScripts(), script));
            m_engine->setStyleSheets(extensions::MergeListItems(m_engine->StyleSheets(), style));
        } else {
            m_engine->setJavaScripts(extensions::RemoveListItems(m_engine->JavaScripts(), script));
            m_engine->setStyleSheets(extensions::RemoveListItems(m_engine->StyleSheets(), style));
        }
    }
}

// Asks for the tab's own flag and not QWidget::isVisible, which is false for a page that is merely
// not the current one. A page that is not in the tab widget counts as not visible.
bool TfrmExtension::isPageVisible(QTabWidget* tabs, QWidget* page)
{
    const int index = tabs->indexOf(page);
    return index >= 0 && tabs->isTabVisible(index);
}

void TfrmExtension::setPageVisible(QTabWidget* tabs, QWidget* page, bool visible)
{
    const int index = tabs->indexOf(page);
    if (index >= 0)
        tabs->setTabVisible(index, visible);
}

// Brings the title and the tabs into line with the current package, and also works when there is
// none: package is then null, the texts are emptied and the optional tabs are hidden.
void TfrmExtension::tvExtFocusedRecordChanged()
{
    UpdateCaption();
    // The settings tab is hidden first and shown only once the manifest has been read and reports
    // settings. A package that is disabled, whose file is gone or whose manifest fails to load
    // therefore ends with the tab hidden.
    setPageVisible(m_pcExt, m_tsAdvanced, false);
    const ExtensionPackage* package = m_current >= 0 ? &m_packages[m_current] : nullptr;
    if (package && package->Enabled && QFileInfo::exists(package->XmlFile)) {
        try {
            if (formats::vyextension2::Loadvyextension(package->XmlFile).hasSettings())
                setPageVisible(m_pcExt, m_tsAdvanced, true);
        } catch (const formats::FormatError&) {
            // A manifest that no longer reads offers no settings.
        }
    }
    const QString code = package ? package->Code.trimmed() : QString();
    setPageVisible(m_pcExt2, m_tsCode, !code.isEmpty());
    if (!code.isEmpty())
        m_code->setText(package->Code);
    setPageVisible(m_pcExt2, m_tsScript, package && !package->Script.trimmed().isEmpty());
    m_script->setPlainText(package ? package->Script : QString());
    setPageVisible(m_pcExt2, m_tsStylesheet, package && !package->Stylesheet.trimmed().isEmpty());
    m_stylesheet->setPlainText(package ? package->Stylesheet : QString());
}

// Decides whether the settings tab may be entered. A missing or disabled package refuses silently.
// The file is tested again here because it may have vanished since the scan, and that case gets a
// message.
bool TfrmExtension::pcExtPageChanging()
{
    if (m_current < 0 || !m_packages[m_current].Enabled)
        return false;
    const QString file = m_packages[m_current].XmlFile;
    if (!QFileInfo::exists(file)) {
        m_form.prompter().error(file + QStringLiteral(" does not exists."));
        return false;
    }
    return true;
}

// Leaves the grid with nothing but its fixed columns, in a single band. AddAttributeColumns has to
// follow, since it keeps whatever columns it finds and puts the attributes behind them.
void TfrmExtension::ResetBandedView(BandedTreeGrid* grid, bool withField)
{
    grid->clearColumns();
    grid->setBands({BandedTreeGrid::Band{QStringLiteral("General"), false}});
    const auto fixed = [grid](const QString& name, const QString& caption) {
        BandedTreeGrid::Column column;
        column.name = name;
        column.caption = caption;
        column.editor = BandedTreeGrid::Editor::ReadOnly;
        grid->addColumn(column);
    };
    fixed(withField ? QStringLiteral("tvFld__TblName") : QStringLiteral("tvTbl__TblName"), tr("Table"));
    fixed(withField ? QStringLiteral("tvFld__TblType") : QStringLiteral("tvTbl__TblType"), tr("Type"));
    if (withField)
        fixed(QStringLiteral("tvFld__FldName"), tr("Field"));
    // The field grid's table column is hidden for the grouping, so the tree sits in the field column.
    grid->setTreePosition(withField ? 2 : -1);
}

// Turns attributes into grid columns grouped in bands by category. An attribute without a category
// goes to "General". Attributes with the categories none, "Style" and none give two bands, and the
// grid then shows the first, the third and the second attribute.
void TfrmExtension::AddAttributeColumns(BandedTreeGrid* grid, const QList<Column>& columns)
{
    QList<BandedTreeGrid::Band> bands{BandedTreeGrid::Band{QStringLiteral("General"), false}};
    // Runs parallel to bands: the entry at an index holds that band's columns. It starts with one
    // empty list for "General", and a new category has to extend both lists together.
    QList<QList<BandedTreeGrid::Column>> byBand{{}};
    const bool editable = projectMode();
    for (const Column& attribute : columns) {
        BandedTreeGrid::Column column;
        column.name = attribute.name;
        column.caption = attribute.attribute.desc.value_or(QString()).isEmpty() ? attribute.name
                                                                                : *attribute.attribute.desc;
        const QString category =
            attribute.attribute.category.isEmpty() ? QStringLiteral("General") : attribute.attribute.category;
        int band = -1;
        for (int index = 0; index < bands.size(); ++index) {
            if (bands[index].caption == category)
                band = index;
        }
        if (band < 0) {
            bands.append(BandedTreeGrid::Band{category, false});
            byBand.append(QList<BandedTreeGrid::Column>());
            band = int(bands.size()) - 1;
        }
        column.band = band;
        // A list of options wins over the attribute's type, so an integer with the options "1,2,3"
        // gets a fixed list and not a spin box.
        if (!attribute.attribute.option.isEmpty()) {
            column.editor = BandedTreeGrid::Editor::FixedList;
            column.items = attribute.attribute.option.split(QLatin1Char(','));
        } else {
            switch (attribute.kind) {
            case ColumnKind::Boolean:
                column.editor = BandedTreeGrid::Editor::Check;
                break;
            case ColumnKind::Integer:
                column.editor = BandedTreeGrid::Editor::Spin;
                // A limit the manifest does not give falls back to the widest int range, so the
                // spin box is then bound by the type alone.
                column.spinMinimum = attribute.attribute.min.optionalInt().value_or(INT_MIN);
                column.spinMaximum = attribute.attribute.max.optionalInt().value_or(INT_MAX);
                break;
            case ColumnKind::Colour:
                column.editor = BandedTreeGrid::Editor::OpenList;
                column.items.append(QString()); // "Default": no colour
                for (const NamedColour& named : namedColours())
                    column.items.append(colourToText(QColor::fromRgb(named.value)));
                break;
            default:
                column.editor = attribute.type == QLatin1String("FONT") ? BandedTreeGrid::Editor::OpenList
                                                                        : BandedTreeGrid::Editor::Text;
                if (attribute.type == QLatin1String("FONT"))
                    column.items = QFontDatabase::families();
                break;
            }
        }
        // Lists, colours and fonts are cleared with the Delete key.
        column.clearOnDelete = column.editor == BandedTreeGrid::Editor::FixedList ||
                               column.editor == BandedTreeGrid::Editor::OpenList;
        // Made read-only last, because the choices above, such as the item lists and
        // clearOnDelete, depend on the editor the column would have with a project open.
        if (!editable)
            column.editor = BandedTreeGrid::Editor::ReadOnly;
        byBand[band].append(column);
    }
    // Bands are laid out in order; the fixed columns already in band 0 stay first.
    QList<BandedTreeGrid::Column> fixedColumns;
    // The fixed columns are copied before clearColumns removes them and are added again ahead of
    // the attributes. Without the copy, the table, type and field columns would be lost.
    for (int position = 0; position < grid->columnCount(); ++position)
        fixedColumns.append(grid->columnDefinition(position));
    grid->clearColumns();
    grid->setBands(bands);
    for (const BandedTreeGrid::Column& column : fixedColumns)
        grid->addColumn(column);
    for (const QList<BandedTreeGrid::Column>& band : byBand) {
        for (const BandedTreeGrid::Column& column : band)
            grid->addColumn(column);
    }
    grid->header()->setVisible(true);
    // Band captions are worth their row only when there is more than one band.
    grid->setBandRowShown(bands.size() > 1);
}

// The counterpart of AddAttributeColumns for the project grid, with one row per attribute. Options
// again win over the type, but a missing limit stays unset here. Editing without a project is
// prevented later, when pcExtChange disables the whole grid.
void TfrmExtension::AddAttributeRows(const QList<Column>& columns)
{
    for (const Column& column : columns) {
        RowEditor editor;
        const TXMLAttributeType& attribute = column.attribute;
        if (!attribute.option.isEmpty()) {
            editor.kind = RowEditorKind::Combo;
            editor.items = attribute.option.split(QLatin1Char(','));
        } else {
            switch (column.kind) {
            case ColumnKind::Boolean:
                editor.kind = RowEditorKind::CheckBox;
                break;
            case ColumnKind::Integer:
                editor.kind = RowEditorKind::Spin;
                editor.minimum = attribute.min.optionalInt();
                editor.maximum = attribute.max.optionalInt();
                break;
            case ColumnKind::Colour:
                editor.kind = RowEditorKind::Color;
                for (const NamedColour& named : namedColours())
                    editor.items.append(colourToText(QColor::fromRgb(named.value)));
                break;
            default:
                if (column.type == QLatin1String("FONT")) {
                    // A FIELD attribute gets the field names of the form's current table, but only
                    // outside extensions mode. With no current table the list stays empty.
                    editor.kind = RowEditorKind::Font;
                } else if (column.type == QLatin1String("FIELD") && !isExtensionsMode()) {
                    editor.kind = RowEditorKind::Combo;
                    const auto table = m_form.GetCurrentTable();
                    if (!table.isNull())
                        editor.items = m_form.fieldsGrid().GetFld(table.TblName(), nullptr).names;
                }
                break;
            }
        }
        m_dgProj->addRow(column.name, column.name, editor);
    }
}

// Rebuilds the columns and rows from m_manifest, which has to be loaded already. Only the
// structure is made here; pcExtChange fills in the values.
void TfrmExtension::BuildSettingGrids()
{
    const auto columnsOf = [](const formats::vyextension2::TXMLAttributeTypeList& attributes) {
        QList<Column> columns;
        for (const TXMLAttributeType& attribute : attributes) {
            // Attributes without a name or with a name starting with "__" are left out, so they
            // are neither shown nor written back.
            if (attribute.name.isEmpty() || attribute.name.startsWith(QLatin1String("__")))
                continue;
            // The type is stored in upper case, which is why later comparisons with "FONT" and
            // "FIELD" work however the manifest spells it.
            columns.append(Column{attribute.name, attribute.type.toUpper(),
                                  extensions::columnKindOf(attribute.type), attribute});
        }
        return columns;
    };
    m_projColumns = columnsOf(m_manifest.project.attributes);
    m_dgProj->clearRows();
    AddAttributeRows(m_projColumns);
    if (isExtensionsMode()) {
        m_tblColumns = columnsOf(m_manifest.project.database.table.attributes);
        m_fldColumns = columnsOf(m_manifest.project.database.table.field.attributes);
        ResetBandedView(m_dgTbl, false);
        AddAttributeColumns(m_dgTbl, m_tblColumns);
        ResetBandedView(m_dgFld, true);
        AddAttributeColumns(m_dgFld, m_fldColumns);
    } else {
        // Columns of a manifest shown earlier must not linger, since these lists decide which
        // cells are filled and saved.
        m_tblColumns.clear();
        m_fldColumns.clear();
    }
    QWidget* previous = m_pcAdvanced->currentWidget();
    setPageVisible(m_pcAdvanced, m_tsProj, !m_projColumns.isEmpty());
    setPageVisible(m_pcAdvanced, m_tsTbl, isExtensionsMode() && !m_tblColumns.isEmpty());
    setPageVisible(m_pcAdvanced, m_tsFld, isExtensionsMode() && !m_fldColumns.isEmpty());
    // The page the user was on is kept if the new manifest still has it. Otherwise the first
    // visible page is taken, in the order project, tables, fields.
    if (!isPageVisible(m_pcAdvanced, previous)) {
        for (QWidget* page : {m_tsProj, m_tsTbl, m_tsFld}) {
            if (isPageVisible(m_pcAdvanced, page)) {
                m_pcAdvanced->setCurrentWidget(page);
                break;
            }
        }
    }
}

// Returns the caption row with this text below the parent, or at the top level for a null parent,
// and creates it if needed. Tables of one kind thus share a caption. Data rows are passed over, as
// they may hold the same text in column 0.
QTreeWidgetItem* TfrmExtension::groupRow(BandedTreeGrid* grid, QTreeWidgetItem* parent, const QString& text)
{
    const int count = parent ? parent->childCount() : grid->topLevelItemCount();
    for (int index = 0; index < count; ++index) {
        QTreeWidgetItem* row = parent ? parent->child(index) : grid->topLevelItem(index);
        if (!row->data(0, IdRole).isValid() && row->text(0) == text)
            return row;
    }
    auto* row = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(grid);
    // Column 0 gets the text even where that column is hidden, because the lookup above compares
    // column 0.
    row->setText(0, text);
    // A spanned row draws only the first column; where that is hidden the caption goes to the tree's.
    if (grid->treePosition() > 0)
        row->setText(grid->treePosition(), text);
    else
        row->setFirstColumnSpanned(true);
    return row;
}

QTreeWidgetItem* TfrmExtension::addDataRow(BandedTreeGrid* grid, QTreeWidgetItem* group)
{
    auto* row = group ? new QTreeWidgetItem(group) : new QTreeWidgetItem(grid);
    BandedTreeGrid::prepareRow(row);
    // The counter starts at -1, so the first id handed out is 0. It is not reset when another
    // package's settings are loaded, so ids keep rising until the package list is read again.
    row->setData(0, IdRole, ++FNewID);
    return row;
}

// Returns the stored value and not the displayed text. An empty value, an unknown column or a null
// row gives an invalid variant, so callers have one form of "no value" to handle.
QVariant TfrmExtension::cellValue(BandedTreeGrid* grid, QTreeWidgetItem* row, const QString& column) const
{
    const int position = grid->columnPosition(column);
    if (position < 0 || !row)
        return {};
    const QVariant value = row->data(position, Qt::UserRole);
    return isNullValue(value) ? QVariant() : value;
}

// Writes the value and its display text together. The text depends on the attribute's kind; a
// column that is not an attribute is formatted as plain text. An unknown column or a null row is
// ignored.
void TfrmExtension::setCellValue(BandedTreeGrid* grid, QTreeWidgetItem* row, const QString& column,
                                 const QVariant& value)
{
    const int position = grid->columnPosition(column);
    if (position < 0 || !row)
        return;
    ColumnKind kind = ColumnKind::Text;
    for (const Column& attribute : columnsOf(grid)) {
        if (attribute.name == column)
            kind = attribute.kind;
    }
    // The old flag is saved and restored because this also runs inside pcExtChange, where the flag
    // is already set. Resetting it to false would unmute the handlers in the middle of the fill.
    const bool wasFilling = m_filling;
    m_filling = true;
    row->setData(position, Qt::UserRole, isNullValue(value) ? QVariant() : value);
    row->setText(position, extensions::gridValueText(value, kind));
    m_filling = wasFilling;
}

const QList<TfrmExtension::Column>& TfrmExtension::columnsOf(BandedTreeGrid* grid) const
{
    return grid == m_dgFld ? m_fldColumns : m_tblColumns;
}

// Normalises empty values as cellValue does, but for the project grid. An attribute without a row
// gives an invalid variant.
QVariant TfrmExtension::projectValue(const Column& column) const
{
    const widgets::VerticalGridRow row = m_dgProj->findRow(column.name);
    if (!row)
        return {};
    const QVariant value = VerticalGrid::value(row);
    return isNullValue(value) ? QVariant() : value;
}

QList<extensions::SettingsColumn> TfrmExtension::projectColumns() const
{
    QList<extensions::SettingsColumn> columns;
    for (const Column& column : m_projColumns)
        columns.append(extensions::SettingsColumn{column.name, column.kind, projectValue(column)});
    return columns;
}

// Loads the current package's manifest, rebuilds the grids and fills them. A value comes from the
// project where there is one, then from the manifest's default, and otherwise stays empty. Outside
// extensions mode the values in FSettings are applied last.
void TfrmExtension::pcExtChange()
{
    if (m_current < 0 || m_packages[m_current].XmlFile.isEmpty())
        return;
    const ExtensionPackage& package = m_packages[m_current];
    OverrideCursorScope cursor;
    m_filling = true;
    // The guards below restore the flag and the painting even if loading the manifest throws.
    // Otherwise the grids would stay frozen and user edits would be ignored.
    const ScopeExit done([this] { m_filling = false; });
    for (QWidget* grid :
         {static_cast<QWidget*>(m_dgProj), static_cast<QWidget*>(m_dgTbl), static_cast<QWidget*>(m_dgFld)})
        grid->setUpdatesEnabled(false);
    const ScopeExit updates([this] {
        for (QWidget* grid : {static_cast<QWidget*>(m_dgProj), static_cast<QWidget*>(m_dgTbl),
                              static_cast<QWidget*>(m_dgFld)})
            grid->setUpdatesEnabled(true);
    });
    m_manifest = formats::vyextension2::Loadvyextension(package.XmlFile);
    // Records which package the grids belong to. GetProjectSettingsJson compares this id with the
    // current package before it uses the grid's values.
    m_manifest.id = package.ID;
    BuildSettingGrids();
    // Set only after the columns match the loaded manifest. Until then the exit handlers return
    // early, so empty grids are not written over the project's values.
    m_settingsLoaded = true;
    const bool project = projectMode();

    if (!m_projColumns.isEmpty()) {
        ++FNewID; // the project row's "__Id"
        for (const Column& column : m_projColumns) {
            QVariant value;
            // An attribute that cannot be read is treated as having no value and falls through to
            // its default, so one failing attribute does not keep the others from being shown.
            try {
                if (project && isExtensionsMode())
                    value = extensions::EngineToGridValue(m_engine->GetExtProjAtt(package.ID, column.name),
                                                          column.type);
            } catch (const std::exception&) {
                value = QVariant();
            }
            if (isNullValue(value) && column.attribute.defaultValue)
                value = extensions::EngineToGridValue(*column.attribute.defaultValue, column.type);
            // The row takes a boolean as its display text, so whatever form the engine or the
            // manifest used is brought to that one text first.
            if (column.kind == ColumnKind::Boolean && !isNullValue(value))
                value = extensions::gridValueText(value, column.kind);
            m_dgProj->setValue(m_dgProj->findRow(column.name), value);
        }
        m_dgProj->setGridEnabled(project);
    }

    if (isExtensionsMode()) {
        // Without a default this gives an empty string, which setCellValue stores as no value.
        const auto fallback = [](const Column& column) {
            return column.attribute.defaultValue
                       ? extensions::EngineToGridValue(*column.attribute.defaultValue, column.type)
                       : QVariant(QString());
        };
        if (project) {
            for (const ExtensionEngine::Table& table : m_engine->tables()) {
                const int kind = extensions::TableKindCode(table.type);
                const QString kindCaption = extensions::TableKindCaption(kind);
                if (!m_tblColumns.isEmpty()) {
                    // Each table gets a data row below the caption of its kind. The table name
                    // goes to column 0, which dgTblExit reads back as the key when it saves.
                    QTreeWidgetItem* row = addDataRow(m_dgTbl, groupRow(m_dgTbl, nullptr, kindCaption));
                    row->setText(0, table.name);
                    row->setText(1, kindCaption);
                    row->setData(1, Qt::UserRole, kind);
                    for (const Column& column : m_tblColumns) {
                        QVariant value = extensions::EngineToGridValue(
                            m_engine->GetExtTblAtt(package.ID, table.name, column.name), column.type);
                        setCellValue(m_dgTbl, row, column.name,
                                     isNullValue(value) ? fallback(column) : value);
                    }
                }
                if (!m_fldColumns.isEmpty()) {
                    QTreeWidgetItem* group =
                        groupRow(m_dgFld, groupRow(m_dgFld, nullptr, kindCaption), table.name);
                    for (const ExtensionEngine::Field& field : table.fields) {
                        if (!extensions::fieldFitsPackage(m_manifest.type, field.htmlTag, field.validate,
                                                          field.dateFormat))
                            continue;
                        QTreeWidgetItem* row = addDataRow(m_dgFld, group);
                        row->setText(0, table.name);
                        row->setText(1, kindCaption);
                        row->setData(1, Qt::UserRole, kind);
                        row->setText(2, field.name);
                        for (const Column& column : m_fldColumns) {
                            QVariant value = extensions::EngineToGridValue(
                                m_engine->GetExtFldAtt(package.ID, table.name, field.name, column.name),
                                column.type);
                            setCellValue(m_dgFld, row, column.name,
                                         isNullValue(value) ? fallback(column) : value);
                        }
                    }
                    // If no field of the table fits the package, its caption is removed, and so is
                    // the kind's caption if nothing else is below it. The parent is fetched before
                    // the delete, since group cannot be asked afterwards.
                    if (group->childCount() == 0) {
                        QTreeWidgetItem* kindGroup = group->parent();
                        delete group;
                        if (kindGroup->childCount() == 0)
                            delete kindGroup;
                    }
                }
            }
        } else {
            // Without a project there are no tables to list, so each grid gets one read-only row
            // standing for all of them, filled with the manifest's defaults.
            const QString all = extensions::TableKindCaption(0);
            if (!m_tblColumns.isEmpty()) {
                QTreeWidgetItem* row = addDataRow(m_dgTbl, groupRow(m_dgTbl, nullptr, all));
                row->setText(0, all);
                row->setText(1, all);
                for (const Column& column : m_tblColumns)
                    setCellValue(m_dgTbl, row, column.name, fallback(column));
            }
            if (!m_fldColumns.isEmpty()) {
                QTreeWidgetItem* row =
                    addDataRow(m_dgFld, groupRow(m_dgFld, groupRow(m_dgFld, nullptr, all), all));
                row->setText(0, all);
                row->setText(1, all);
                row->setText(2, all);
                for (const Column& column : m_fldColumns)
                    setCellValue(m_dgFld, row, column.name, fallback(column));
            }
        }
        for (BandedTreeGrid* grid : {m_dgTbl, m_dgFld}) {
            // The test looks at the row only: group captions are excluded, and without a project
            // every row is. The fixed columns need no test here because they have a read-only
            // editor.
            grid->setCellEditable(
                [project](QTreeWidgetItem* item, int) { return project && item->data(0, IdRole).isValid(); });
            // Grouped by the hidden kind column, the fields also by the hidden table column.
            grid->setColumnShown(1, false);
            if (grid == m_dgFld)
                grid->setColumnShown(0, false);
            grid->expandAll();
            grid->bestFitAll();
        }
    } else {
        // The columns are passed in with the defaults set above, and LoadSettingsJson works on
        // that list with FSettings. The result goes back into the rows, so this has to come after
        // the defaults were filled in.
        QList<extensions::SettingsColumn> columns = projectColumns();
        extensions::LoadSettingsJson(FSettings, columns);
        for (const extensions::SettingsColumn& column : columns)
            m_dgProj->setValue(m_dgProj->findRow(column.name), column.value);
    }

    for (QWidget* page : {m_tsProj, m_tsTbl, m_tsFld}) {
        if (isPageVisible(m_pcAdvanced, page)) {
            m_pcAdvanced->setCurrentWidget(page);
            // findChild prefers the nearest descendant, so this finds the grid itself and not its
            // header, which is an item view too.
            page->findChild<QAbstractItemView*>()->setFocus();
            break;
        }
    }
}

// Walks the whole tree and collects the rows with an id, so callers get table or field rows
// without the captions that group them.
QList<QTreeWidgetItem*> TfrmExtension::dataRows(BandedTreeGrid* grid) const
{
    QList<QTreeWidgetItem*> rows;
    for (QTreeWidgetItemIterator it(grid); *it; ++it) {
        if ((*it)->data(0, IdRole).isValid())
            rows.append(*it);
    }
    return rows;
}

// Saves the project attributes. It does nothing before the settings were shown or without a
// project. Every attribute is written, empty ones included, so a cleared value reaches the project
// too.
void TfrmExtension::dgProjExit()
{
    if (!m_settingsLoaded || m_current < 0 || !projectMode())
        return;
    OverrideCursorScope cursor;
    // An open editor may still hold typed text, so it is closed before the values are read. The
    // two handlers below call finishEditing for the same reason.
    m_dgProj->closeInPlaceEditor();
    const QString id = m_packages[m_current].ID;
    for (const Column& column : m_projColumns)
        m_engine->SetExtProjAtt(id, column.name,
                                extensions::GridToEngineValue(projectValue(column), column.kind));
    // The settings text is refreshed along with the project, so it reflects the values just saved.
    FSettings = GetProjectSettingsJson();
}

// Writes every attribute of every table row, whether or not it changed. The name in column 0 is
// the key, so that column must keep the plain table name.
void TfrmExtension::dgTblExit()
{
    if (!m_settingsLoaded || m_current < 0 || !projectMode() || !isExtensionsMode())
        return;
    OverrideCursorScope cursor;
    m_dgTbl->finishEditing();
    const QString id = m_packages[m_current].ID;
    for (QTreeWidgetItem* row : dataRows(m_dgTbl)) {
        for (const Column& column : m_tblColumns)
            m_engine->SetExtTblAtt(
                id, row->text(0), column.name,
                extensions::GridToEngineValue(cellValue(m_dgTbl, row, column.name), column.kind));
    }
}

void TfrmExtension::dgFldExit()
{
    if (!m_settingsLoaded || m_current < 0 || !projectMode() || !isExtensionsMode())
        return;
    OverrideCursorScope cursor;
    m_dgFld->finishEditing();
    const QString id = m_packages[m_current].ID;
    for (QTreeWidgetItem* row : dataRows(m_dgFld)) {
        const QString table = row->text(0);
        const QString field = row->text(2);
        for (const Column& column : m_fldColumns) {
            const QVariant value = cellValue(m_dgFld, row, column.name);
            const QVariant stored = m_engine->GetExtFldAtt(id, table, field, column.name);
            // Skips the write if both the cell and the project have no value, so untouched
            // attributes are not stored as empty ones. If the project holds "x" and the cell was
            // cleared, the write still happens and removes the old value.
            if (isNullValue(value) && isNullValue(stored))
                continue;
            m_engine->SetExtFldAtt(id, table, field, column.name,
                                   extensions::GridToEngineValue(value, column.kind));
        }
    }
}

// Saves whatever is still only in the grids, since closing the dialog need not take the focus away
// from a grid first. Without a project just the settings text is kept. With one, dgProjExit
// refreshes that text, and the last test covers settings that were not opened.
void TfrmExtension::FormClose()
{
    if (!projectMode()) {
        FSettings = GetProjectSettingsJson();
        return;
    }
    dgProjExit();
    dgTblExit();
    dgFldExit();
    if (!m_settingsLoaded)
        FSettings = GetProjectSettingsJson();
}

// Builds the settings text for the current package. Grid values are used only if they belong to
// that package; otherwise an empty column list is passed on. The text passed in earlier is
// returned unchanged if it names this enabled package and its settings were not opened.
QString TfrmExtension::GetProjectSettingsJson() const
{
    const bool hasPackage = !m_packages.isEmpty() && m_current >= 0;
    const bool enabled = hasPackage && m_packages[m_current].Enabled;
    // The columns are those of the package whose settings were last shown.
    const bool shown = hasPackage && m_settingsLoaded && m_manifest.id == m_packages[m_current].ID;
    // Settings given for this package and never shown stay as they are, rather than be dropped.
    if (enabled && !shown && extensions::settingsPackageName(FSettings) == m_packages[m_current].ID)
        return FSettings;
    return extensions::GetProjectSettingsJson(hasPackage, enabled,
                                              hasPackage ? m_packages[m_current].ID : QString(),
                                              shown ? projectColumns() : QList<extensions::SettingsColumn>{});
}

// Gives the table or field grid if its page is in front, and null otherwise. The project page
// gives null as well, so applying to all rows has no effect there.
BandedTreeGrid* TfrmExtension::activeSettingsGrid() const
{
    if (m_pcExt->currentWidget() != m_tsAdvanced)
        return nullptr;
    if (m_pcAdvanced->currentWidget() == m_tsTbl)
        return m_dgTbl;
    if (m_pcAdvanced->currentWidget() == m_tsFld)
        return m_dgFld;
    return nullptr;
}

void TfrmExtension::ExtensionPopupMenuPopup()
{
    BandedTreeGrid* grid = activeSettingsGrid();
    QTreeWidgetItem* row = grid ? grid->currentItem() : nullptr;
    const bool focused = row && row->data(0, IdRole).isValid();
    // Copying a single property needs the cursor in an attribute column. In the field grid that
    // means position 3 or higher, in the table grid 2 or higher. Copying a whole row only needs a
    // data row.
    const bool attribute = focused && grid->currentColumn() >= fixedColumnCount(grid);
    m_applyColumn->setEnabled(attribute);
    m_applyRow->setEnabled(focused);
}

// Copies one attribute or all attributes of the current row to every data row of the visible grid;
// in the field grid this spans all tables. Only cells change here. The project gets the values
// when the grid is left or the dialog closes.
void TfrmExtension::applyToAll(bool wholeRow)
{
    BandedTreeGrid* grid = activeSettingsGrid();
    if (!grid)
        return;
    // Takes in a value still being typed, so that it appears in the question and is copied with
    // the rest.
    grid->finishEditing();
    QTreeWidgetItem* focused = grid->currentItem();
    if (!focused || !focused->data(0, IdRole).isValid())
        return;
    QStringList columns;
    QString question;
    if (wholeRow) {
        for (const Column& column : columnsOf(grid))
            columns.append(column.name);
        question = extensions::applyRowQuestion();
    } else {
        if (grid->currentColumn() < fixedColumnCount(grid))
            return;
        const QString name = grid->columnName(grid->currentColumn());
        ColumnKind kind = ColumnKind::Text;
        for (const Column& column : columnsOf(grid)) {
            if (column.name == name)
                kind = column.kind;
        }
        columns.append(name);
        question = extensions::applyColumnQuestion(
            name, extensions::gridValueText(cellValue(grid, focused, name), kind));
    }
    if (m_form.prompter().ask(question, MsgKind::Confirmation, {DlgButton::Yes, DlgButton::No}) ==
        DlgButton::No)
        return;
    OverrideCursorScope cursor;
    grid->setUpdatesEnabled(false);
    const ScopeExit updates([grid] { grid->setUpdatesEnabled(true); });
    // The values are read before the loop starts, because the loop writes to the source row as
    // well.
    QList<QVariant> values;
    for (const QString& column : columns)
        values.append(cellValue(grid, focused, column));
    for (QTreeWidgetItem* row : dataRows(grid)) {
        for (int index = 0; index < columns.size(); ++index)
            setCellValue(grid, row, columns[index], values[index]);
    }
    grid->setCurrentItem(focused);
}

void TfrmExtension::ApplyColToAll()
{
    applyToAll(false);
}

void TfrmExtension::ApplyRowToAll()
{
    applyToAll(true);
}

// Flips a boolean cell on a click, but only on data rows and with a project open. A boolean with
// its own option list is left out, since it is edited through that list. The change stays in the
// cell until the grid is saved.
void TfrmExtension::cellMouseUp(BandedTreeGrid* grid, QTreeWidgetItem* item, int column)
{
    if (!item || !item->data(0, IdRole).isValid() || !projectMode())
        return;
    const QString name = grid->columnName(column);
    for (const Column& attribute : columnsOf(grid)) {
        if (attribute.name == name && attribute.kind == ColumnKind::Boolean &&
            attribute.attribute.option.isEmpty())
            setCellValue(grid, item, name,
                         TextToBool(cellValue(grid, item, name).toString()) ? QStringLiteral("False")
                                                                            : QStringLiteral("True"));
    }
}

bool TfrmExtension::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        // An editor inside the grid takes the focus without leaving it.
        QWidget* grid = qobject_cast<QWidget*>(watched);
        // If the application has no focus widget at all, this is null and counts as leaving the
        // grid, so the values are written then too.
        QWidget* next = QApplication::focusWidget();
        if (grid && !(next && grid->isAncestorOf(next))) {
            if (watched == m_dgProj)
                m_form.guarded([this] { dgProjExit(); });
            else if (watched == m_dgTbl)
                m_form.guarded([this] { dgTblExit(); });
            else if (watched == m_dgFld)
                m_form.guarded([this] { dgFldExit(); });
        }
    }
    // The event is passed on in every case; the filter only watches it, and the grid still handles
    // its own loss of focus.
    return QDialog::eventFilter(watched, event);
}

// ------------------------------------------------------------------ description

void TfrmExtension::scheduleUpdateWB()
{
    // Several row changes before the timer fires lead to one page load, and UpdateWB reads
    // m_current only then, so the last row wins. Without a browser nothing is scheduled, because
    // tsDescShow loads the page once it has made one.
    if (!m_browser || m_wbPending)
        return;
    // The page follows the current row once the row change is handled.
    m_wbPending = true;
    QTimer::singleShot(0, this, [this] {
        m_wbPending = false;
        m_form.guarded([this] { UpdateWB(); });
    });
}

// Creates the description browser on the first visit, waiting for the web engine if necessary.
// Doing this late means that the dialog pays for the browser only when the notes are shown.
void TfrmExtension::tsDescShow()
{
    if (m_browser || m_browserTried || !createBrowser)
        return;
    // Set before the wait, because the nested event loop can bring the user back here. It also
    // means that a failed start is reported once and not tried again by this dialog.
    m_browserTried = true;
    for (int tries = 0;; ++tries) {
        if (!loader || loader->initialised()) {
            m_browser = createBrowser(m_wpDesc);
            break;
        }
        if (loader->failed()) {
            m_form.prompter().error(loader->errorMessage());
            return;
        }
        // The counter starts at 0 and the error appears at 16, so there are sixteen waits of 1000
        // ms, about 16 seconds, before giving up.
        if (tries > 15) {
            m_form.prompter().error(tr("Failed to initialize browser for description"));
            return;
        }
        wait(1000);
    }
    UpdateWB();
}

// Writes the current package's description as a page with the stylesheet embedded and shows it. It
// returns quietly without a browser, without a package or if the folder could not be created.
void TfrmExtension::UpdateWB()
{
    if (!m_browser || m_current < 0 || !m_descriptionFolder.isValid())
        return;
    QFile style(QDir(m_form.state().workingFolder)
                    .filePath(QStringLiteral("themes/preview/bootstrap-reboot.min.css")));
    QByteArray css;
    // A missing stylesheet is no error; the description is then shown without it.
    if (style.open(QIODevice::ReadOnly))
        css = style.readAll();
    // The page is named by the row, inside the dialog's own folder: a package's name never reaches the path.
    m_descriptionFile = m_descriptionFolder.filePath(QStringLiteral("tavrin%1.html").arg(m_current));
    QFile page(m_descriptionFile);
    if (!page.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(
            QStringLiteral("Cannot write %1: %2").arg(m_descriptionFile, page.errorString()).toStdString());
    page.write(extensions::descriptionPage(css, m_packages[m_current].Description));
    // Closed before navigating, so that the buffered text is on disk when the browser opens the
    // file.
    page.close();
    m_browser->navigate(QUrl::fromLocalFile(m_descriptionFile));
}

std::unique_ptr<PreviewBrowser> createDescriptionBrowser(TMainForm& form, QWidget* host)
{
    WebViewFactory* views = webViews();
    if (!views)
        return nullptr;
    // The description page opens other sites in the user's browser.
    return views->notesBrowser(host, [&form](const QUrl& url) {
        // Returning true lets the browser follow the address itself. For an external address it is
        // opened through the main form and false is returned, which keeps the description in
        // place.
        if (!extensions::isExternalAddress(url.toString()))
            return true;
        form.OpenUrl(url.toString());
        return false;
    });
}

// ------------------------------------------------------------------ callers

ExtensionTagDialog::ExtensionTagDialog(TMainForm& form) : m_dialog(std::make_unique<TfrmExtension>(form)) {}

ExtensionTagDialog::~ExtensionTagDialog() = default;

// The package index is -1 when nothing is selected, for example with an empty list, and the result
// is then an empty string.
QString ExtensionTagDialog::currentPackageCode() const
{
    const int current = m_dialog->currentPackage();
    return current >= 0 ? m_dialog->packages().at(current).Code : QString();
}

void dxBarBtnExtClick(TMainForm& form)
{
    TfrmExtension dialog(form);
    form.inspectors().setExtensionsDialog(&dialog);
    // The dialog lives on this function's stack, so the registered pointer has to be cleared
    // before the dialog goes. The guard is declared after the dialog and therefore runs before its
    // destructor, also when Execute throws.
    const ScopeExit forget([&form] { form.inspectors().setExtensionsDialog(nullptr); });
    dialog.FCaption = extensions::ExtensionsCaption;
    // Switching a package takes effect at once, and FormClose saves the grids whichever way the
    // dialog ends, so there would be nothing for Cancel to take back.
    dialog.buttons()->button(QDialogButtonBox::Cancel)->hide();
    dialog.Execute();
}

} // namespace tavrin
