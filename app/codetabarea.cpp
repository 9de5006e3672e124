#include "codetabarea.h"

#include "mainform.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tavrin {

CodeTabArea::CodeTabArea(TMainForm& form) : MainFormArea(form)
{
    m_tab = new QWidget;
    m_tab->setObjectName(QStringLiteral("TabEvents"));
    auto* splitter = new QSplitter(Qt::Horizontal, m_tab);
    m_events = new QTreeWidget(splitter);
    m_events->setObjectName(QStringLiteral("tvEvents"));
    m_events->setHeaderHidden(true);
    m_editor = new QStackedWidget(splitter);
    m_editor->setObjectName(QStringLiteral("pcEditor"));
    m_editView = new QWidget;
    m_editView->setObjectName(QStringLiteral("tsEditView"));
    m_smEvent = new QPlainTextEdit(m_editView);
    m_smEvent->setObjectName(QStringLiteral("smEvent"));
    m_smEvent->setReadOnly(true);
    auto* editLayout = new QVBoxLayout(m_editView);
    editLayout->setContentsMargins(0, 0, 0, 0);
    editLayout->addWidget(m_smEvent);
    m_monaco = new QWidget;
    m_monaco->setObjectName(QStringLiteral("tsMonaco"));
    auto* monacoLayout = new QVBoxLayout(m_monaco);
    monacoLayout->addWidget(new QLabel(tr("Code editor"), m_monaco));
    m_editor->addWidget(m_editView);
    m_editor->addWidget(m_monaco);
    splitter->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(m_tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
}

void CodeTabArea::LoadCodeBase() {}

void CodeTabArea::showBuiltInEditor()
{
    m_editor->setCurrentWidget(m_editView);
}

void CodeTabArea::showWebEditor()
{
    m_editor->setCurrentWidget(m_monaco);
}

bool CodeTabArea::webEditorShown() const
{
    return m_editor->currentWidget() == m_monaco;
}

} // namespace tavrin
