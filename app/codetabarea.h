#pragma once
// The code tab: the events tree and the code editor (the built-in text editor, or the web editor when it is
// available). The code editing work fills it in.

#include "mainformarea.h"

#include <QString>

#include <memory>

namespace formats::aspcodebase {
struct TXMLHelvanecodebaseType;
}

class QPlainTextEdit;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace tavrin {

// What each leaf of the events tree holds: where the event's code lives.
struct TCustomScript
{
    QString FScriptType;     // the group's type
    QString FScriptCodeType; // the sub-group's type
    QString FScriptID;       // the id of the scripts element
    QString FScriptName;
};

class CodeTabArea : public MainFormArea
{
    Q_OBJECT
public:
    explicit CodeTabArea(TMainForm& form);

    QWidget* TabEvents() const { return m_tab; }
    QTreeWidget* tvEvents() const { return m_events; }
    QStackedWidget* pcEditor() const { return m_editor; }
    QWidget* tsEditView() const { return m_editView; }
    QWidget* tsMonaco() const { return m_monaco; }
    QPlainTextEdit* smEvent() const { return m_smEvent; }

    // Reads the code base of the working folder and builds the events tree;
    // a missing or malformed file throws.
    void LoadCodeBase();
    const formats::aspcodebase::TXMLHelvanecodebaseType* codeBase() const { return m_codeBase.get(); }
    // The script of an events tree leaf; nullptr for other nodes.
    const TCustomScript* scriptOf(const QTreeWidgetItem* item) const;
    void showBuiltInEditor();
    void showWebEditor();
    bool webEditorShown() const;

private:
    QWidget* m_tab;
    QTreeWidget* m_events;
    QStackedWidget* m_editor;
    QWidget* m_editView;
    QWidget* m_monaco;
    QPlainTextEdit* m_smEvent;
    std::shared_ptr<formats::aspcodebase::TXMLHelvanecodebaseType> m_codeBase;
    QList<std::shared_ptr<TCustomScript>> m_scripts;
};

} // namespace tavrin
