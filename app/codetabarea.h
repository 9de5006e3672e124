#pragma once
// The code tab: the events tree and the code editor (the built-in text editor, or the web editor when it is
// available). The code editing work fills it in.

#include "mainformarea.h"

class QPlainTextEdit;
class QStackedWidget;
class QTreeWidget;
class QWidget;

namespace tavrin {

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

    // Reads the code base of the working folder and builds the events tree.
    void LoadCodeBase();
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
};

} // namespace tavrin
