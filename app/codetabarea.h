#pragma once
// The code tab: the events tree and the code editor of the selected place (the
// built-in editor, or the web code editor page when the browser engine is
// present). The project keeps a script exactly where the code differs from the
// code base's default in more than white space.

#include "eventscripts.h"
#include "mainformarea.h"

#include <QHash>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

namespace formats::aspcodebase {
struct TXMLHelvanecodebaseType;
}
namespace qelvo20::client {
struct ScriptAddress;
}

class QAction;
class QMenu;
class QsciScintilla;
class QStackedWidget;
class QTimer;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace tavrin {

class CodeEditorPage;
class TfrmCodeRepository;

class CodeTabArea : public MainFormArea
{
    Q_OBJECT
public:
    explicit CodeTabArea(TMainForm& form);
    ~CodeTabArea() override;

    QWidget* TabEvents() const { return m_tab; }
    QTreeWidget* tvEvents() const { return m_events; }
    QStackedWidget* pcEditor() const { return m_editor; }
    QWidget* tsEditView() const { return m_editView; }
    QWidget* tsMonaco() const { return m_monaco; }
    QWidget* wpEvent() const { return m_wpEvent; }
    QsciScintilla* smEvent() const { return m_smEvent; }
    QToolBar* tbEvent() const { return m_tbEvent; }
    QMenu* CodePopupMenu() const { return m_popup; }
    // The editor commands by name ("dxBarBtnUndo", ...).
    QAction* editorCommand(const QString& name) const { return m_commands.value(name); }

    // Reads the code base of the working folder and builds the events tree;
    // a missing or malformed file throws.
    void LoadCodeBase();
    const formats::aspcodebase::TXMLHelvanecodebaseType* codeBase() const { return m_codeBase.get(); }
    // The script of an events tree leaf; nullptr for other nodes.
    TCustomScript* scriptOf(const QTreeWidgetItem* item) const;
    // Every leaf's script is held here, whoever builds the leaf: the leaf
    // gets the script; scripts of leaves no longer in the tree are let go.
    TCustomScript* attachScript(QTreeWidgetItem* leaf, const TCustomScript& script);
    void dropDetachedScripts();
    int scriptCount() const { return int(m_scripts.size()); }

    void showBuiltInEditor();
    void showWebEditor();
    bool webEditorShown() const;
    // The web page the code tab uses (a browser by default; tests set their own).
    void setEditorPageFactory(std::function<std::unique_ptr<CodeEditorPage>()> factory);

    QString GetEventType() const;
    QString GetEventLang() const;
    QString GetDefaultEventCode(TCustomScript& script) const;
    void ShowEventCode(TCustomScript& script);
    void SaveEventCode(const TCustomScript& script);
    enum class SaveCaller
    {
        Timer,
        Editor,
    };
    void SaveFallbackEditorCode(SaveCaller caller);
    // The built-in editor's save-back: a change arms Timer3, its tick and
    // leaving the editor store the text.
    void docEventDocChanged();
    void Timer3Timer();
    void smEventExit();
    void TabEventsShow();
    bool tvEventsChanging() const;
    void tvEventsChange(QTreeWidgetItem* node);
    // Whether a leaf is drawn in bold: its stored code differs from the default.
    bool tvEventsCustomDrawItem(const QTreeWidgetItem* node) const;
    // A message of the web page in its JSON form.
    void webMessageReceived(const QString& json);

    void dxBarBtnUndoClick();
    void dxBarBtnRedoClick();
    void dxBarBtnFindClick();
    void dxBarBtnReplaceClick();
    void dxBarBtnFindNextClick();
    void dxBarBtnWordWrapClick();
    void dxBarBtnClearClick();
    void dxBarBtnCopyClick();
    void dxBarBtnCutClick();
    void dxBarBtnPasteClick();
    void dxBarBtnSelectAllClick();
    void dxBarBtnRepeatClick();
    // Shows the one code repository window of the run, made on first use.
    void dxBarBtnCodeRepositoryClick();
    TfrmCodeRepository* codeRepository() const;
    // The repository's kind of an event language: 1 JavaScript, 2 Template, 0 otherwise.
    static int repositoryKind(const QString& eventLanguage);
    void smEventMouseUp(const QPoint& globalPosition);
    void smEventStatusChanged();
    QString RepeatForAllFields(const QString& text);
    // Puts a text at the cursor of the visible editor (the code repository's insert).
    void InsertCode(const QString& text);
    // The current table's fields as the suggestion and repeat rules read them.
    QList<ScriptField> currentTableFields();

    // The project script key of a script: the table is the current one for a
    // table-specific place.
    qelvo20::client::ScriptAddress scriptKey(const TCustomScript& script, const QString& table) const;
    QString keyTable(const TCustomScript& script) const;

    bool eventFilter(QObject* watched, QEvent* event) override;
    // The editor loses its focus while the window goes: nothing is stored then.
    void detachFromWindow() override;

signals:
    // A leaf was selected; the code repository follows its event language.
    void eventLanguageSelected(const QString& eventLanguage);

private:
    void createCommands();
    void runOnPage(const QString& statement);
    void runSearchOnPage(const QString& statement);
    void createBrowser();
    void webWaitTick();
    void applyWordWrap();
    void setEditorCommandsEnabled(bool enabled);
    void setBuiltInText(const QString& text);
    TCustomScript* selectedScript() const;

    QWidget* m_tab;
    QTreeWidget* m_events;
    QStackedWidget* m_editor;
    QWidget* m_editView;
    QWidget* m_monaco;
    QWidget* m_wpEvent;
    QsciScintilla* m_smEvent;
    QToolBar* m_tbEvent;
    QMenu* m_popup;
    QHash<QString, QAction*> m_commands;
    QTimer* m_webWait;
    int m_webWaits = 0;
    bool m_loadingText = false;
    std::function<std::unique_ptr<CodeEditorPage>()> m_pageFactory;
    std::unique_ptr<CodeEditorPage> m_page;
    QPointer<TfrmCodeRepository> m_repository;
    std::shared_ptr<formats::aspcodebase::TXMLHelvanecodebaseType> m_codeBase;
    QHash<quintptr, std::shared_ptr<TCustomScript>> m_scripts;
};

} // namespace tavrin
