#include "fieldsgridarea.h"

#include "mainform.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tavrin {

namespace {

QDockWidget* makePanel(QMainWindow* host, const QString& name, const QString& title)
{
    auto* panel = new QDockWidget(title, host);
    panel->setObjectName(name);
    auto* grid = new QTreeWidget(panel);
    grid->setHeaderLabels({QObject::tr("Property"), QObject::tr("Value")});
    panel->setWidget(grid);
    host->addDockWidget(Qt::RightDockWidgetArea, panel);
    return panel;
}

} // namespace

FieldsGridArea::FieldsGridArea(TMainForm& form) : MainFormArea(form)
{
    m_tab = new QWidget;
    m_tab->setObjectName(QStringLiteral("TabFields"));
    // The tag and lookup panels dock beside the grid within the tab.
    m_host = new QMainWindow(m_tab);
    m_host->setWindowFlags(Qt::Widget);
    m_grid = new QTreeWidget(m_host);
    m_grid->setObjectName(QStringLiteral("tlFields"));
    m_grid->setHeaderLabels({tr("Field"), tr("Caption"), tr("List"), tr("Add"), tr("Edit"), tr("View")});
    m_host->setCentralWidget(m_grid);
    m_viewTag = makePanel(m_host, QStringLiteral("dpViewTag"), tr("View Tag"));
    m_editTag = makePanel(m_host, QStringLiteral("dpEditTag"), tr("Edit Tag"));
    m_lookupTable = makePanel(m_host, QStringLiteral("dpLookupTable"), tr("Lookup Table"));
    m_userValues = makePanel(m_host, QStringLiteral("dpUserValues"), tr("User Values"));
    auto* layout = new QVBoxLayout(m_tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_host);

    m_unsupportedTab = new QWidget;
    m_unsupportedTab->setObjectName(QStringLiteral("TabUnsupFields"));
    m_unsupported = new QTreeWidget(m_unsupportedTab);
    m_unsupported->setObjectName(QStringLiteral("UnSupFieldGrid"));
    m_unsupported->setHeaderLabels({tr("Field"), tr("Type")});
    auto* unsupportedLayout = new QVBoxLayout(m_unsupportedTab);
    unsupportedLayout->setContentsMargins(0, 0, 0, 0);
    unsupportedLayout->addWidget(m_unsupported);
}

void FieldsGridArea::UpdateFieldGridIndexes() {}

void FieldsGridArea::LoadAutoUpdateValues()
{
    m_autoUpdateValues = QStringList{QString()};
    const QString stored =
        form().readSetting(QStringLiteral("Settings\\General"), QStringLiteral("AutoUpdateValues"));
    if (!stored.isEmpty())
        m_autoUpdateValues += stored.split(QLatin1Char(','));
}

} // namespace tavrin
