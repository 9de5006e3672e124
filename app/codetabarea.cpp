#include "codetabarea.h"

#include "mainform.h"

#include "formats/aspcodebase.h"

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

namespace {
constexpr int scriptRole = Qt::UserRole + 1;
}

void CodeTabArea::LoadCodeBase()
{
    using namespace formats::aspcodebase;
    const QString file = form().state().workingFolder + QStringLiteral("src/tavrincodebase.xml");
    auto codeBase = std::make_shared<TXMLHelvanecodebaseType>(Loadtavrincodebase(file));

    m_events->clear();
    m_scripts.clear();
    for (const TXMLCustomscriptsType& group : codeBase->customscripts) {
        auto* groupItem = new QTreeWidgetItem(m_events, {group.desc});
        for (const TXMLScriptcodeType& code : group.scriptcodes) {
            auto* codeItem = new QTreeWidgetItem(groupItem, {code.desc});
            for (const TXMLScriptsType& scripts : code.scripts) {
                auto* scriptsItem = new QTreeWidgetItem(codeItem, {scripts.forKind});
                for (const TXMLScriptType& script : scripts.scripts) {
                    auto* leaf = new QTreeWidgetItem(scriptsItem, {script.name});
                    auto custom = std::make_shared<TCustomScript>(
                        TCustomScript{group.type, code.type, scripts.id, script.name});
                    leaf->setData(0, scriptRole, QVariant::fromValue(quintptr(custom.get())));
                    m_scripts.append(custom);
                }
            }
        }
    }
    m_codeBase = codeBase;
    m_events->expandAll();
    if (m_events->topLevelItemCount() > 0)
        m_events->setCurrentItem(m_events->topLevelItem(0));
}

const TCustomScript* CodeTabArea::scriptOf(const QTreeWidgetItem* item) const
{
    if (!item)
        return nullptr;
    const auto pointer = item->data(0, scriptRole).value<quintptr>();
    for (const auto& script : m_scripts)
        if (quintptr(script.get()) == pointer)
            return script.get();
    return nullptr;
}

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
