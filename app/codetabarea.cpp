/*
 * Runs the tab where the user picks a script place in a tree and edits its code, in a built-in
 * Scintilla editor or in an editor hosted in a web page. Selecting a leaf shows the project's
 * stored code, or the code base's default when the stored code is missing or blank. Edits come
 * back through SaveEventCode, which stores the code or deletes its entry: built-in edits after a
 * delay or on focus loss, page edits by message. FSavingEvent is raised during these stores and
 * makes tvEventsChanging refuse a change of selection. Statements for the page are dropped until
 * webWaitTick finds its loader ready and createBrowser has run.
 */
#include "codetabarea.h"

#include "editsearchdialogs.h"
#include "frmcoderepository.h"
#include "guards.h"
#include "mainform.h"
#include "utilities.h"

#include "formats/aspcodebase.h"
#include "platform/processrunner.h"
#include "widgets/codeeditorpage.h"
#include "widgets/guardedselectionmodel.h"
#include "widgets/webview.h"

#include <Qsci/qscilexercsharp.h>
#include <Qsci/qscilexerhtml.h>
#include <Qsci/qscilexerjavascript.h>
#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace tavrin {

namespace {

// Item data role of a leaf's key into m_scripts. Group items carry none, so they read as key 0 and
// scriptOf gives null for them.
constexpr int scriptRole = Qt::UserRole + 1;
const QString generalSection = QStringLiteral("Settings\\General");
const QString editorPackage = QStringLiteral("@tavrin/editor");

// Draws a place in bold when its stored code is worth keeping.
class EventsDelegate : public QStyledItemDelegate
{
public:
    EventsDelegate(const CodeTabArea& area, QTreeWidget* tree)
        : QStyledItemDelegate(tree), m_area(area), m_tree(tree)
    {
    }

protected:
    // The base call has to come first, because it fills the font and palette that the bold case
    // then changes. The test runs again on each paint, so after a store a repaint of the viewport
    // is enough to bring the bold state up to date.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        bool bold = false;
        try {
            bold = m_area.tvEventsCustomDrawItem(m_tree->itemFromIndex(index));
        } catch (...) {
            // Drawing never fails: the node is drawn normally.
        }
        if (bold) {
            option->font.setBold(true);
            option->palette.setColor(QPalette::Text, Qt::black);
        }
    }

private:
    const CodeTabArea& m_area;
    QTreeWidget* m_tree;
};

// An invalid index, such as the one reported when the tree is emptied, gives null, which
// tvEventsChange takes as no selection.
QTreeWidgetItem* itemOf(QTreeWidget* tree, const QModelIndex& index)
{
    return tree->itemFromIndex(index);
}

} // namespace

// Builds the widgets first and the commands last, because createCommands adds its actions to m_tab
// and m_tbEvent and ends by disabling what is on the bar.
CodeTabArea::CodeTabArea(TMainForm& form) : MainFormArea(form)
{
    m_tab = new QWidget;
    m_tab->setObjectName(QStringLiteral("TabEvents"));
    m_tab->setToolTip(tr("Server Events, Client Scripts and Custom Templates"));
    auto* splitter = new QSplitter(Qt::Horizontal, m_tab);
    m_events = new QTreeWidget(splitter);
    m_events->setObjectName(QStringLiteral("tvEvents"));
    m_events->setHeaderHidden(true);
    m_events->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* guarded = new GuardedSelectionModel(m_events->model(), m_events,
                                              [this](const QModelIndex&) { return tvEventsChanging(); });
    // Replacing a view's selection model does not delete the former one, so it is fetched before
    // the exchange and deleted after it. The connection below is made on the new model; one made
    // on the old model would die with it.
    QItemSelectionModel* old = m_events->selectionModel();
    m_events->setSelectionModel(guarded);
    delete old;
    connect(guarded, &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        QTreeWidgetItem* node = itemOf(m_events, current);
        this->form().guarded([this, node] { tvEventsChange(node); });
    });
    m_events->setItemDelegate(new EventsDelegate(*this, m_events));

    auto* right = new QWidget(splitter);
    m_tbEvent = new QToolBar(tr("Editor"), right);
    m_tbEvent->setObjectName(QStringLiteral("tbEvent"));
    m_editor = new QStackedWidget(right);
    m_editor->setObjectName(QStringLiteral("pcEditor"));
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(m_tbEvent);
    rightLayout->addWidget(m_editor, 1);

    m_editView = new QWidget;
    m_editView->setObjectName(QStringLiteral("tsEditView"));
    m_smEvent = new QsciScintilla(m_editView);
    m_smEvent->setObjectName(QStringLiteral("smEvent"));
    m_smEvent->setUtf8(true);
    // Starts locked, since no leaf is selected yet; tvEventsChange unlocks it for a node that has
    // a script.
    m_smEvent->setReadOnly(true);
    m_smEvent->setMarginLineNumbers(0, true);
    m_smEvent->setMarginWidth(0, QStringLiteral("00000"));
    m_smEvent->setAutoIndent(true);
    m_smEvent->setTabWidth(4);
    // The popup is opened by smEventMouseUp from the event filter, so the editor's own context
    // menu has to stay away.
    m_smEvent->setContextMenuPolicy(Qt::NoContextMenu);
    m_smEvent->installEventFilter(this);
    // A scroll area gets its mouse events on the viewport and its focus events on the widget
    // itself, so both need the filter.
    m_smEvent->viewport()->installEventFilter(this);
    auto* editLayout = new QVBoxLayout(m_editView);
    editLayout->setContentsMargins(0, 0, 0, 0);
    editLayout->addWidget(m_smEvent);
    m_monaco = new QWidget;
    m_monaco->setObjectName(QStringLiteral("tsMonaco"));
    m_wpEvent = new QWidget(m_monaco);
    m_wpEvent->setObjectName(QStringLiteral("wpEvent"));
    auto* monacoLayout = new QVBoxLayout(m_monaco);
    monacoLayout->setContentsMargins(0, 0, 0, 0);
    monacoLayout->addWidget(m_wpEvent);
    m_wpEvent->installEventFilter(this);
    m_editor->addWidget(m_editView);
    m_editor->addWidget(m_monaco);
    splitter->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(m_tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
    m_tab->installEventFilter(this);

    connect(m_smEvent, &QsciScintilla::textChanged, this, [this] { docEventDocChanged(); });
    // Single shot: webWaitTick starts it again for each further wait, so the polling ends by
    // itself once the loader is ready or has been given up.
    m_webWait = new QTimer(this);
    m_webWait->setInterval(500);
    m_webWait->setSingleShot(true);
    connect(m_webWait, &QTimer::timeout, this, [this] { this->form().guarded([this] { webWaitTick(); }); });
    m_pageFactory = [] { return createWebCodeEditorPage(); };
    createCommands();
}

CodeTabArea::~CodeTabArea()
{
    // The browser goes while its host window still exists.
    m_page.reset();
}

void CodeTabArea::createCommands()
{
    // Registers a command under its object name, which is the key other methods use to find it in
    // m_commands. The handler runs inside the form's guarded call, as do the other entry points
    // from the user interface.
    const auto add = [this](const char* name, const QString& caption, const QString& hint,
                            const QKeySequence& shortcut, void (CodeTabArea::*handler)()) {
        auto* action = new QAction(caption, m_tab);
        action->setObjectName(QString::fromLatin1(name));
        action->setToolTip(hint);
        action->setStatusTip(hint);
        if (!shortcut.isEmpty()) {
            action->setShortcut(shortcut);
            // Limits the key to moments when the focus is inside the tab, so that common keys such
            // as Ctrl+C keep their usual meaning in the rest of the window. The action must also
            // be added to m_tab, as that is the widget whose focus is tested.
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        connect(action, &QAction::triggered, this,
                [this, handler] { form().guarded([this, handler] { (this->*handler)(); }); });
        m_commands.insert(action->objectName(), action);
        m_tab->addAction(action);
        return action;
    };
    QAction* undo = add("dxBarBtnUndo", tr("Undo"), tr("Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z),
                        &CodeTabArea::dxBarBtnUndoClick);
    QAction* redo = add("dxBarBtnRedo", tr("Redo"), tr("Redo"),
                        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &CodeTabArea::dxBarBtnRedoClick);
    QAction* find = add("dxBarBtnFind", tr("Find"), tr("Find"), QKeySequence(Qt::CTRL | Qt::Key_F),
                        &CodeTabArea::dxBarBtnFindClick);
    QAction* replace = add("dxBarBtnReplace", tr("Replace"), tr("Replace"),
                           QKeySequence(Qt::CTRL | Qt::Key_R), &CodeTabArea::dxBarBtnReplaceClick);
    QAction* findNext = add("dxBarBtnFindNext", tr("Find next"), tr("Find/Replace next"),
                            QKeySequence(Qt::Key_F3), &CodeTabArea::dxBarBtnFindNextClick);
    QAction* wordWrap =
        add("dxBarBtnWordWrap", tr("Word wrap"), tr("Word wrap"), {}, &CodeTabArea::dxBarBtnWordWrapClick);
    wordWrap->setCheckable(true);
    QAction* clear = add("dxBarBtnClear", tr("Clear"), tr("Clear"), {}, &CodeTabArea::dxBarBtnClearClick);
    // The repository button belongs to the repository window; it joins the bar here.
    QAction* repository = new QAction(tr("Code Repository..."), m_tab);
    repository->setObjectName(QStringLiteral("dxBarBtnCodeRepository"));
    repository->setToolTip(tr("Code Repository"));
    // The bar would drop the ellipsis of the caption otherwise.
    repository->setIconText(repository->text());
    repository->setStatusTip(tr("Code Repository"));
    m_commands.insert(repository->objectName(), repository);
    connect(repository, &QAction::triggered, this,
            [this] { form().guarded([this] { dxBarBtnCodeRepositoryClick(); }); });
    QAction* copy = add("dxBarBtnCopy", tr("Copy"), tr("Copy"), QKeySequence(Qt::CTRL | Qt::Key_C),
                        &CodeTabArea::dxBarBtnCopyClick);
    QAction* cut = add("dxBarBtnCut", tr("Cut"), tr("Cut"), QKeySequence(Qt::CTRL | Qt::Key_X),
                       &CodeTabArea::dxBarBtnCutClick);
    QAction* paste = add("dxBarBtnPaste", tr("Paste"), tr("Paste"), QKeySequence(Qt::CTRL | Qt::Key_V),
                         &CodeTabArea::dxBarBtnPasteClick);
    QAction* selectAll = add("dxBarBtnSelectAll", tr("Select all"), tr("Select all"),
                             QKeySequence(Qt::CTRL | Qt::Key_A), &CodeTabArea::dxBarBtnSelectAllClick);
    QAction* repeat = add("dxBarBtnRepeat", tr("Repeat for All Fields"), tr("Repeat for All Fields"), {},
                          &CodeTabArea::dxBarBtnRepeatClick);
    for (QAction* action : {undo, redo, find, replace, findNext, wordWrap})
        m_tbEvent->addAction(action);
    m_tbEvent->addSeparator();
    m_tbEvent->addAction(clear);
    m_tbEvent->addSeparator();
    m_tbEvent->addAction(repository);

    m_popup = new QMenu(m_tab);
    m_popup->setObjectName(QStringLiteral("CodePopupMenu"));
    for (QAction* action : {undo, redo, copy, cut, paste, selectAll, repeat})
        m_popup->addAction(action);
    // Nothing is selected yet; the first leaf with a script enables the bar.
    setEditorCommandsEnabled(false);
}

// Reaches only the actions on the toolbar, the repository button included. Copy, cut, paste,
// select all and repeat live in the popup alone and keep their state here.
void CodeTabArea::setEditorCommandsEnabled(bool enabled)
{
    for (QAction* action : m_tbEvent->actions())
        action->setEnabled(enabled);
}

// ---------------------------------------------------------------- tree

void CodeTabArea::LoadCodeBase()
{
    using namespace formats::aspcodebase;
    const QString file = form().state().workingFolder + QStringLiteral("src/tavrincodebase.xml");
    // Loaded before the tree is touched, so if loading throws, the old tree and the old code base
    // stay together.
    auto codeBase = std::make_shared<TXMLHelvanecodebaseType>(Loadtavrincodebase(file));

    m_events->setUpdatesEnabled(false);
    m_events->clear();
    // The scripts go right after the items that hold their keys, so no remaining item refers to a
    // freed script.
    m_scripts.clear();
    // Builds four levels: group, code type, script kind and script name. Only the last level gets
    // a script, whose address is put together from the levels above it, so a click on one of the
    // upper levels shows an empty, locked editor.
    for (const TXMLCustomscriptsType& group : codeBase->customscripts) {
        auto* groupItem = new QTreeWidgetItem(m_events, {group.desc});
        for (const TXMLScriptcodeType& code : group.scriptcodes) {
            auto* codeItem = new QTreeWidgetItem(groupItem, {code.desc});
            for (const TXMLScriptsType& scripts : code.scripts) {
                auto* scriptsItem = new QTreeWidgetItem(codeItem, {scripts.forKind});
                for (const TXMLScriptType& script : scripts.scripts)
                    attachScript(new QTreeWidgetItem(scriptsItem, {script.name}),
                                 PlaceScript(group.type, code.type, scripts.id, script.name));
            }
        }
    }
    // Set before updates are switched on again, because painting compares stored code with the
    // defaults found here.
    m_codeBase = codeBase;
    m_events->expandAll();
    m_events->setUpdatesEnabled(true);
    if (m_events->topLevelItemCount() > 0) {
        m_events->setCurrentItem(m_events->topLevelItem(0));
        m_events->scrollToItem(m_events->topLevelItem(0));
    }
}

// Keeps a copy of the script in m_scripts and writes only its address, as a number, on the leaf.
// The map is the owner: the returned pointer is good until the entry is removed by LoadCodeBase or
// dropDetachedScripts.
TCustomScript* CodeTabArea::attachScript(QTreeWidgetItem* leaf, const TCustomScript& script)
{
    auto held = std::make_shared<TCustomScript>(script);
    const auto key = quintptr(held.get());
    leaf->setData(0, scriptRole, QVariant::fromValue(key));
    m_scripts.insert(key, std::move(held));
    return m_scripts.value(key).get();
}

// Collects the keys still found on tree items and drops every script without one. To be called
// after leaves have been removed from the tree; pointers to the dropped scripts must not be used
// afterwards.
void CodeTabArea::dropDetachedScripts()
{
    QSet<quintptr> held;
    for (QTreeWidgetItemIterator it(m_events); *it; ++it)
        if (const auto pointer = (*it)->data(0, scriptRole).value<quintptr>())
            held.insert(pointer);
    m_scripts.removeIf([&held](const auto& entry) { return !held.contains(entry.key()); });
}

// Looks the key up in m_scripts instead of casting it to a pointer, so a key that is no longer
// registered gives null and not a dangling pointer.
TCustomScript* CodeTabArea::scriptOf(const QTreeWidgetItem* item) const
{
    if (!item)
        return nullptr;
    return m_scripts.value(item->data(0, scriptRole).value<quintptr>()).get();
}

TCustomScript* CodeTabArea::selectedScript() const
{
    return scriptOf(m_events->currentItem());
}

QString CodeTabArea::GetEventType() const
{
    const TCustomScript* script = selectedScript();
    return script ? script->ScriptCodeType : QString();
}

// Without a selected script the language is C#, which repositoryKind turns into kind 0.
QString CodeTabArea::GetEventLang() const
{
    const TCustomScript* script = selectedScript();
    return script ? EventLanguage(script->ScriptType) : QStringLiteral("C#");
}

// Returns the trimmed default, or an empty text when there is no code base or no default for the
// place. It also writes the language into the script when a default is found, which is why callers
// holding a const script pass a copy.
QString CodeTabArea::GetDefaultEventCode(TCustomScript& script) const
{
    if (!m_codeBase)
        return {};
    const QString language = EventLanguage(script.ScriptType);
    const formats::aspcodebase::TXMLCodeType* code = formats::aspcodebase::findDefaultCode(
        *m_codeBase, script.ScriptType, script.ScriptCodeType, script.ScriptName);
    if (!code)
        return {};
    script.Lang = language;
    return code->text.trimmed();
}

// Only scripts of the code type "Table" are stored per table. The others get an empty table name,
// so the same entry is found whichever table is current. No current table gives an empty name too.
QString CodeTabArea::keyTable(const TCustomScript& script) const
{
    if (script.ScriptCodeType != QLatin1String("Table"))
        return {};
    const qelvo20::client::EngineTable table = form().GetCurrentTable();
    return table ? table.TblName() : QString();
}

qelvo20::client::ScriptAddress CodeTabArea::scriptKey(const TCustomScript& script, const QString& table) const
{
    return {script.ScriptType, script.ScriptCodeType, script.ScriptName, script.ScriptID, table, QString()};
}

bool CodeTabArea::tvEventsChanging() const
{
    return !form().state().FSavingEvent;
}

// Sets the lock state, then the commands, then the text, for whichever editor is shown. It may be
// called again for the same node, which giveUp and createBrowser do to fill an editor that has
// just become usable.
void CodeTabArea::tvEventsChange(QTreeWidgetItem* node)
{
    TCustomScript* script = scriptOf(node);
    const bool web = webEditorShown();
    if (script) {
        if (web)
            runOnPage(editorjs::unlock());
        else
            m_smEvent->setReadOnly(false);
    } else if (web) {
        runOnPage(editorjs::lockEmpty());
    } else {
        setBuiltInText(QString());
        m_smEvent->setReadOnly(true);
    }
    setEditorCommandsEnabled(script != nullptr);
    if (script) {
        // Sent before the code is shown; an open repository window gets it through a queued
        // connection and so acts only after this method has returned.
        emit eventLanguageSelected(EventLanguage(script->ScriptType));
        ShowEventCode(*script);
    }
    m_events->viewport()->update();
}

// True when the project holds code for the place that is not blank and that
// DiffersBeyondWhiteSpace tells apart from the default. The checks on the project come first,
// since this also runs while no project or database is open.
bool CodeTabArea::tvEventsCustomDrawItem(const QTreeWidgetItem* node) const
{
    const TCustomScript* script = scriptOf(node);
    const AppState& state = form().state();
    if (!script || !state.hasFen() || state.project.isNull() || state.fen.DBCnt() <= 0)
        return false;
    const qelvo20::client::ScriptAddress key = scriptKey(*script, keyTable(*script));
    if (!state.project.ScriptExist(key))
        return false;
    const QString code = state.project.ScriptItem(key).ScriptCode();
    if (code.trimmed().isEmpty())
        return false;
    TCustomScript copy = *script;
    return DiffersBeyondWhiteSpace(code, GetDefaultEventCode(copy));
}

// ---------------------------------------------------------------- showing and storing

void CodeTabArea::setBuiltInText(const QString& text)
{
    // Marks the change as the program's own, so docEventDocChanged does not start the save timer
    // for it. The scope guard resets the mark even if setting the text throws.
    m_loadingText = true;
    const ScopeExit done([this] { m_loadingText = false; });
    m_smEvent->setText(text);
    // Without this, Undo could bring the previous script's text back under the newly selected
    // script. Clearing the modified flag next makes SaveFallbackEditorCode skip the text until the
    // user changes it.
    m_smEvent->SendScintilla(QsciScintilla::SCI_EMPTYUNDOBUFFER);
    m_smEvent->setModified(false);
}

void CodeTabArea::ShowEventCode(TCustomScript& script)
{
    const QString language = EventLanguage(script.ScriptType);
    const bool web = webEditorShown();
    if (!web) {
        // JavaScript and C# have lexers of their own; any other language, such as "Template", is
        // coloured as HTML.
        QsciLexer* lexer = nullptr;
        if (language == QLatin1String("JavaScript"))
            lexer = new QsciLexerJavaScript(m_smEvent);
        else if (language == QLatin1String("C#"))
            lexer = new QsciLexerCSharp(m_smEvent);
        else
            lexer = new QsciLexerHTML(m_smEvent);
        lexer->setFont(m_smEvent->font());
        // The editor does not delete a lexer that is replaced. The old one is therefore deleted
        // here, after the new one is in place; otherwise one more would pile up with each leaf
        // shown.
        QsciLexer* previous = m_smEvent->lexer();
        m_smEvent->setLexer(lexer);
        delete previous;
    }
    // Fixes the table this code is shown for. SaveEventCode builds its key from this name, so it
    // has to be set before the script can be edited or handed to the page.
    script.TableName = keyTable(script);
    QString code;
    const qelvo20::client::EngineProject& project = form().state().project;
    if (!project.isNull()) {
        const qelvo20::client::ScriptAddress key = scriptKey(script, script.TableName);
        if (project.ScriptExist(key))
            code = project.ScriptItem(key).ScriptCode();
    }
    // Stored code made only of white space counts as none, so the default is shown in its place.
    if (code.trimmed().isEmpty())
        code = GetDefaultEventCode(script);
    if (!web) {
        setBuiltInText(code);
        return;
    }
    const QString pageLanguage = PageLanguage(language);
    // The script goes along with its code, because the page's change messages are read back as
    // whole scripts. Model and suggestions are joined into one statement and run in a single call;
    // places without a table explicitly ask for no suggestions.
    QString statement = editorjs::setModel(code, pageLanguage, script,
                                           m_commands.value(QStringLiteral("dxBarBtnWordWrap"))->isChecked());
    if (script.ScriptCodeType == QLatin1String("Table") && !script.TableName.isEmpty())
        statement +=
            editorjs::tableSuggestions(pageLanguage, SuggestionFields(script.ScriptID, currentTableFields()));
    else
        statement += editorjs::noSuggestions();
    runOnPage(statement);
}

// Brings the project in line with script.Code: SaveDecision, given the code and its default,
// either keeps the code or has the entry removed. The caller must have filled Code and TableName.
// Without a project nothing happens.
void CodeTabArea::SaveEventCode(const TCustomScript& script)
{
    const qelvo20::client::EngineProject& project = form().state().project;
    if (project.isNull())
        return;
    // The script's own table: a change that arrives after another table became
    // current still belongs to the table it was shown for.
    const qelvo20::client::ScriptAddress key = scriptKey(script, script.TableName);
    bool exists = project.ScriptExist(key);
    TCustomScript forDefault = script;
    if (SaveDecision(script.Code, GetDefaultEventCode(forDefault)) == ScriptStore::Keep) {
        // A missing entry is added first, and the code is written only if adding it succeeded.
        if (!exists)
            exists = project.AddScript(key);
        if (exists)
            project.ScriptItem(key).setScriptCode(script.Code);
    } else if (exists) {
        project.DeleteScript(key);
    }
    m_events->viewport()->update();
}

// Stores the built-in editor's text under the selected leaf. It does nothing while another store
// runs, while the page is shown, or when the text is unmodified, so text merely loaded by
// setBuiltInText is not written.
void CodeTabArea::SaveFallbackEditorCode(SaveCaller caller)
{
    AppState& state = form().state();
    if (state.FSavingEvent || webEditorShown() || !m_smEvent->isModified())
        return;
    state.FSavingEvent = true;
    const ScopeExit reset([&state] { state.FSavingEvent = false; });
    if (TCustomScript* script = selectedScript()) {
        script->Code = m_smEvent->text();
        SaveEventCode(*script);
    }
    // A store by the timer leaves the modified flag set, so leaving the editor stores the text
    // once more and only then clears the flag.
    if (caller == SaveCaller::Editor)
        m_smEvent->setModified(false);
}

// Messages that are not content changes are ignored. The script comes from the message and not
// from the tree, so a late change is stored for the place it names even if another leaf has been
// selected since.
void CodeTabArea::webMessageReceived(const QString& json)
{
    const std::optional<TCustomScript> script = ContentChangeOf(json);
    if (!script)
        return;
    AppState& state = form().state();
    state.FSavingEvent = true;
    const ScopeExit reset([&state] { state.FSavingEvent = false; });
    SaveEventCode(*script);
}

// ---------------------------------------------------------------- editors

void CodeTabArea::showBuiltInEditor()
{
    m_editor->setCurrentWidget(m_editView);
    m_commands.value(QStringLiteral("dxBarBtnFindNext"))->setToolTip(tr("Find/Replace next"));
}

void CodeTabArea::showWebEditor()
{
    m_editor->setCurrentWidget(m_monaco);
    m_commands.value(QStringLiteral("dxBarBtnFindNext"))->setToolTip(tr("Find next"));
}

// Tells which editor is on top, not whether the browser exists. runOnPage tests the latter itself.
bool CodeTabArea::webEditorShown() const
{
    return m_editor->currentWidget() == m_monaco;
}

// Takes effect only if set before the tab first needs the page, because TabEventsShow keeps the
// page it has made.
void CodeTabArea::setEditorPageFactory(std::function<std::unique_ptr<CodeEditorPage>()> factory)
{
    m_pageFactory = std::move(factory);
}

// A statement sent too early is dropped, not queued. Nothing is lost by that, because
// createBrowser selects the current node again once the page exists.
void CodeTabArea::runOnPage(const QString& statement)
{
    if (m_page && m_page->created())
        m_page->runScript(statement);
}

void CodeTabArea::runSearchOnPage(const QString& statement)
{
    runOnPage(statement);
    // The page's search box takes the keys the user types next.
    m_wpEvent->setFocus(Qt::ShortcutFocusReason);
}

// Starts the browser on the first show that needs it. An active wait timer means an earlier show
// has already begun, and starting over would reset its count of waits.
void CodeTabArea::TabEventsShow()
{
    if (webEditorShown() && !(m_page && m_page->created()) && !m_webWait->isActive()) {
        if (!m_page) {
            m_page = m_pageFactory();
            // Links to other sites open in the user's browser.
            m_page->opener = [this](const QUrl& url) { form().processRunner().openUrl(url.toString()); };
            connect(m_page.get(), &CodeEditorPage::messageReceived, this, [this](const QString& json) {
                form().guarded([this, json] { webMessageReceived(json); });
            });
        }
        m_webWaits = 0;
        webWaitTick();
    }
    QAction* wrap = m_commands.value(QStringLiteral("dxBarBtnWordWrap"));
    const bool setting =
        TextToBool(form().readSetting(generalSection, QStringLiteral("WordWrap"), QStringLiteral("False")));
    // setChecked does not emit triggered, so dxBarBtnWordWrapClick does not run and the setting is
    // not written back; the editor has to be told separately.
    if (wrap->isChecked() != setting) {
        wrap->setChecked(setting);
        applyWordWrap();
    }
}

void CodeTabArea::webWaitTick()
{
    // The editor is switched before the node is shown again, because tvEventsChange writes to
    // whichever editor is on top. The error message comes last, when the built-in editor already
    // holds the code.
    const auto giveUp = [this](const QString& message) {
        form().setStatusPanel(4, QString(), -1);
        // The built-in editor takes over: the tab stays usable.
        showBuiltInEditor();
        if (QTreeWidgetItem* node = m_events->currentItem())
            tvEventsChange(node);
        form().prompter().error(message);
    };
    if (!m_page->loaderInitialised()) {
        if (!m_page->loaderError().isEmpty()) {
            giveUp(m_page->loaderError());
            return;
        }
        form().setStatusPanel(4, tr("Initializing WebView2, please wait...  "), -1);
        const int maxWait =
            form()
                .readSetting(generalSection, QStringLiteral("WebView2MaxLoadTime"), QStringLiteral("15"))
                .toInt();
        // The limit counts waits of 500 ms. With the default 15, calls with m_webWaits from 0 to
        // 15 each start another wait and the call with 16 gives up, after about 8 seconds. A
        // setting that is not a number reads as 0 and gives up after one wait.
        if (maxWait < m_webWaits) {
            giveUp(tr("Failed to initialize WebView2 for code editor"));
            return;
        }
        ++m_webWaits;
        m_webWait->start();
        return;
    }
    createBrowser();
    form().setStatusPanel(4, QString(), -1);
}

// The node is shown again after creation, since what tvEventsChange sent while there was no
// browser did not reach it.
void CodeTabArea::createBrowser()
{
    const OverrideCursorScope wait;
    m_page->create(m_wpEvent, form().state().workingFolder + QStringLiteral("node_modules"), editorPackage);
    if (QTreeWidgetItem* node = m_events->currentItem())
        tvEventsChange(node);
}

void CodeTabArea::applyWordWrap()
{
    const bool on = m_commands.value(QStringLiteral("dxBarBtnWordWrap"))->isChecked();
    if (webEditorShown()) {
        // If the page does not exist yet this is dropped, but ShowEventCode passes the button's
        // state along with each model.
        runOnPage(editorjs::wordWrap(on));
        return;
    }
    // The scroll width follows the text only while no wrap is changing it.
    m_smEvent->SendScintilla(QsciScintilla::SCI_SETSCROLLWIDTHTRACKING, 0L);
    m_smEvent->setWrapMode(on ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
    m_smEvent->SendScintilla(QsciScintilla::SCI_SETSCROLLWIDTHTRACKING, 1L);
}

void CodeTabArea::docEventDocChanged()
{
    // Every change waits 250 ms before it is stored.
    if (!m_loadingText)
        form().timer(QStringLiteral("Timer3"))->start();
    smEventStatusChanged();
}

// Stopped first, so that one burst of changes leads to one store; the next change starts the timer
// again.
void CodeTabArea::Timer3Timer()
{
    form().timer(QStringLiteral("Timer3"))->stop();
    SaveFallbackEditorCode(SaveCaller::Timer);
}

// Cancels the pending delayed store and stores at once. The text is saved under the selected leaf,
// so this should happen before the selection moves to another one.
void CodeTabArea::smEventExit()
{
    form().timer(QStringLiteral("Timer3"))->stop();
    SaveFallbackEditorCode(SaveCaller::Editor);
}

// Only watches: each event is passed on to the base class, so the widgets still handle it
// themselves.
bool CodeTabArea::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tab && event->type() == QEvent::Show) {
        form().guarded([this] { TabEventsShow(); });
    } else if (watched == m_smEvent && event->type() == QEvent::FocusOut) {
        form().guarded([this] { smEventExit(); });
    } else if (watched == m_smEvent->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton)
            form().guarded([this, mouse] { smEventMouseUp(mouse->globalPosition().toPoint()); });
    } else if (watched == m_wpEvent && event->type() == QEvent::Resize) {
        runOnPage(editorjs::layout());
    }
    return MainFormArea::eventFilter(watched, event);
}

// Cuts the paths by which the widgets call back into this object. Focus, show or selection events
// that occur while the window is being taken down would otherwise still trigger stores and page
// statements.
void CodeTabArea::detachFromWindow()
{
    for (QObject* watched :
         std::initializer_list<QObject*>{m_tab, m_smEvent, m_smEvent->viewport(), m_wpEvent})
        watched->removeEventFilter(this);
    disconnect(m_smEvent, nullptr, this, nullptr);
    disconnect(m_events->selectionModel(), nullptr, this, nullptr);
}

// ---------------------------------------------------------------- commands

void CodeTabArea::dxBarBtnUndoClick()
{
    if (webEditorShown())
        runOnPage(editorjs::undo());
    else
        m_smEvent->undo();
}

void CodeTabArea::dxBarBtnRedoClick()
{
    if (webEditorShown())
        runOnPage(editorjs::redo());
    else
        m_smEvent->redo();
}

void CodeTabArea::dxBarBtnFindClick()
{
    if (webEditorShown()) {
        runSearchOnPage(editorjs::find());
        return;
    }
    EditSearchDialogs& dialogs = form().searchDialogs();
    // The search dialogs come from the form, so they are bound to this editor before each use; the
    // replace and find next commands do the same.
    dialogs.bind(m_smEvent);
    dialogs.find();
}

void CodeTabArea::dxBarBtnReplaceClick()
{
    if (webEditorShown()) {
        runSearchOnPage(editorjs::replace());
        return;
    }
    EditSearchDialogs& dialogs = form().searchDialogs();
    dialogs.bind(m_smEvent);
    dialogs.replace();
}

void CodeTabArea::dxBarBtnFindNextClick()
{
    if (webEditorShown()) {
        runSearchOnPage(editorjs::findNext());
        return;
    }
    EditSearchDialogs& dialogs = form().searchDialogs();
    dialogs.bind(m_smEvent);
    dialogs.findNext();
}

void CodeTabArea::dxBarBtnWordWrapClick()
{
    // A checkable action has already toggled when triggered arrives, so this is the new state.
    const bool on = m_commands.value(QStringLiteral("dxBarBtnWordWrap"))->isChecked();
    form().writeSetting(generalSection, QStringLiteral("WordWrap"), BoolToText(on));
    applyWordWrap();
}

void CodeTabArea::dxBarBtnClearClick()
{
    AppState& state = form().state();
    if (state.FSavingEvent)
        return;
    if (form().prompter().ask(tr("Are you sure you want to clear? This action cannot be undone."),
                              MsgKind::Confirmation, {DlgButton::Yes, DlgButton::No}) != DlgButton::Yes)
        return;
    // Raised only after the user has confirmed; from here to the end of the scope guard the
    // selection is held on the script that is being cleared.
    state.FSavingEvent = true;
    TCustomScript* script = selectedScript();
    // Runs after the deletion below, and also if that throws, so the flag cannot stay raised. The
    // default is shown as loaded text with no undo history, so in the built-in editor it is not
    // stored again.
    const ScopeExit restore([this, &state, script] {
        if (script) {
            const QString defaultCode = GetDefaultEventCode(*script);
            if (webEditorShown()) {
                runOnPage(
                    editorjs::clear(defaultCode, PageLanguage(EventLanguage(script->ScriptType)), *script));
            } else {
                setBuiltInText(defaultCode);
                m_smEvent->setFocus();
            }
        }
        state.FSavingEvent = false;
        m_events->viewport()->update();
    });
    if (script && !state.project.isNull()) {
        const qelvo20::client::ScriptAddress key = scriptKey(*script, keyTable(*script));
        if (state.project.ScriptExist(key))
            state.project.DeleteScript(key);
    }
}

void CodeTabArea::dxBarBtnCopyClick()
{
    // Like cut, paste and select all below, this acts on the built-in editor alone and does
    // nothing while the page is shown.
    if (!webEditorShown())
        m_smEvent->copy();
}

void CodeTabArea::dxBarBtnCutClick()
{
    if (!webEditorShown())
        m_smEvent->cut();
}

void CodeTabArea::dxBarBtnPasteClick()
{
    if (!webEditorShown())
        m_smEvent->paste();
}

void CodeTabArea::dxBarBtnSelectAllClick()
{
    if (!webEditorShown())
        m_smEvent->selectAll();
}

void CodeTabArea::dxBarBtnRepeatClick()
{
    if (webEditorShown() || !m_smEvent->hasSelectedText())
        return;
    // An empty result leaves the selection as it is, so the selected text is never simply deleted.
    const QString result = RepeatForAllFields(m_smEvent->selectedText());
    if (!result.isEmpty())
        m_smEvent->replaceSelectedText(result);
}

void CodeTabArea::smEventMouseUp(const QPoint& globalPosition)
{
    // These states are worked out just before the popup opens. Cut and paste also need a writable
    // editor, and paste needs text on the clipboard.
    m_commands.value(QStringLiteral("dxBarBtnCopy"))->setEnabled(m_smEvent->hasSelectedText());
    m_commands.value(QStringLiteral("dxBarBtnCut"))
        ->setEnabled(m_smEvent->hasSelectedText() && !m_smEvent->isReadOnly());
    m_commands.value(QStringLiteral("dxBarBtnPaste"))
        ->setEnabled(!m_smEvent->isReadOnly() && !QApplication::clipboard()->text().isEmpty());
    m_commands.value(QStringLiteral("dxBarBtnRepeat"))->setEnabled(m_smEvent->hasSelectedText());
    smEventStatusChanged();
    m_popup->popup(globalPosition);
}

void CodeTabArea::smEventStatusChanged()
{
    m_commands.value(QStringLiteral("dxBarBtnUndo"))->setEnabled(m_smEvent->isUndoAvailable());
    m_commands.value(QStringLiteral("dxBarBtnRedo"))->setEnabled(m_smEvent->isRedoAvailable());
}

QList<ScriptField> CodeTabArea::currentTableFields()
{
    QList<ScriptField> fields;
    const qelvo20::client::EngineTable table = form().GetCurrentTable();
    if (!table)
        return fields;
    // The walk over the fields is enclosed by a bookmark, and the scope guard goes back to it
    // however the method is left, so callers find the form where it was.
    form().SetBookmark();
    const ScopeExit back([this] { form().GotoBookmark(); });
    if (const qelvo20::client::EngineFields all = table.Fields())
        for (int position = 1; position <= all.Count(); ++position)
            if (const qelvo20::client::EngineField field = all.Seq(position))
                fields.append({field.FldParm(), field.FldAdd(), field.FldEdit(), field.FldSearch(),
                               field.FldView(), field.FldList()});
    return fields;
}

// Returns the text unchanged when there is no current table, no selected script, or a script
// without a ScriptID.
QString CodeTabArea::RepeatForAllFields(const QString& text)
{
    const TCustomScript* script = selectedScript();
    const bool hasTable = bool(form().GetCurrentTable());
    if (!hasTable || !script || script->ScriptID.isEmpty())
        return text;
    // The namespace has to be written out, because the member of the same name hides the free
    // function.
    return tavrin::RepeatForAllFields(text, hasTable, script->ScriptID, currentTableFields());
}

// JavaScript is 1, Template is 2, and everything else, C# included, is 0.
int CodeTabArea::repositoryKind(const QString& eventLanguage)
{
    if (eventLanguage == QLatin1String("JavaScript"))
        return 1;
    if (eventLanguage == QLatin1String("Template"))
        return 2;
    return 0;
}

TfrmCodeRepository* CodeTabArea::codeRepository() const
{
    return m_repository;
}

void CodeTabArea::dxBarBtnCodeRepositoryClick()
{
    // An existing window is reused: it is brought back to normal size if minimized or maximized,
    // then raised, or shown if it was hidden.
    if (m_repository) {
        if (m_repository->isMinimized() || m_repository->isMaximized())
            m_repository->showNormal();
        if (m_repository->isVisible())
            m_repository->raise();
        else
            m_repository->show();
        return;
    }
    m_repository = new TfrmCodeRepository(form());
    // Gives the window the kind of the current leaf; later selections reach it through the signal
    // connected below. The window is the context object of that connection, so it ends with the
    // window and the captured pointer is not used after that.
    m_repository->setKind(repositoryKind(GetEventLang()));
    // The tree tells the window of each leaf's kind after the selection is done.
    connect(
        this, &CodeTabArea::eventLanguageSelected, m_repository.data(),
        [window = m_repository.data()](const QString& language) {
            window->kindMessage(repositoryKind(language));
        },
        Qt::QueuedConnection);
    m_repository->show();
}

// Puts the text in place of the selection, or at the cursor if nothing is selected. In the
// built-in editor it travels by the clipboard, so it replaces what the clipboard held, and pasting
// respects the read-only state.
void CodeTabArea::InsertCode(const QString& text)
{
    if (webEditorShown()) {
        runOnPage(editorjs::replaceSelection(text));
        return;
    }
    QApplication::clipboard()->setText(text);
    m_smEvent->paste();
}

} // namespace tavrin
