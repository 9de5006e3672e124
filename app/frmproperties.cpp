/*
 * Builds a tabbed, read-only dialog and fills it from public members that the caller sets
 * beforehand. The constructor makes the widgets once; showEvent() then runs FormShow(), which
 * copies the values in, hides pages without text and rebuilds the variable rows. SQL, Error,
 * object and imageForIndex must therefore be set before the dialog is shown: a later change stays
 * unseen until FormShow() runs again.
 */
#include "frmproperties.h"

#include "utilities.h"
#include "widgets/sqlhighlighter.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tavrin {

TfrmProperties::TfrmProperties(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Properties"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(592, 406);

    m_pageControl = new QTabWidget(this);

    // The three pages are created without a parent; addTab() below moves them into the tab widget,
    // which then owns them.
    m_tsVariables = new QWidget;
    m_variables = new QTreeWidget(m_tsVariables);
    m_variables->setObjectName(QStringLiteral("vgVariables"));
    m_variables->setColumnCount(2);
    m_variables->setHeaderHidden(true);
    m_variables->setRootIsDecorated(false);
    m_variables->header()->resizeSection(0, 223);
    m_variables->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* variablesLayout = new QVBoxLayout(m_tsVariables);
    variablesLayout->setContentsMargins(0, 0, 0, 0);
    variablesLayout->addWidget(m_variables);

    QFont fixed(QStringLiteral("Monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setPixelSize(ScaleByScreenDpi(13));

    m_tsSQL = new QWidget;
    m_sql = new QPlainTextEdit(m_tsSQL);
    m_sql->setObjectName(QStringLiteral("mmSQL"));
    m_sql->setReadOnly(true);
    m_sql->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_sql->setFont(fixed);
    new SqlHighlighter(m_sql->document());
    auto* sqlLayout = new QVBoxLayout(m_tsSQL);
    sqlLayout->setContentsMargins(0, 0, 0, 0);
    sqlLayout->addWidget(m_sql);

    m_tsError = new QWidget;
    m_error = new QPlainTextEdit(m_tsError);
    m_error->setObjectName(QStringLiteral("mmError"));
    m_error->setReadOnly(true);
    m_error->setFrameShape(QFrame::NoFrame);
    m_error->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_error->setFont(fixed);
    auto* errorLayout = new QVBoxLayout(m_tsError);
    errorLayout->setContentsMargins(0, 0, 0, 0);
    errorLayout->addWidget(m_error);

    m_pageControl->addTab(m_tsVariables, tr("Variables"));
    m_pageControl->addTab(m_tsSQL, tr("SQL"));
    m_pageControl->addTab(m_tsError, tr("Error"));
    m_pageControl->setStyleSheet(QStringLiteral("QTabBar::tab { min-width: 100px; }"));

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    m_buttons->button(QDialogButtonBox::Cancel)->setText(tr("Close"));
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pageControl, 1);
    layout->addWidget(m_buttons);
}

bool TfrmProperties::Execute()
{
    return exec() == QDialog::Accepted;
}

void TfrmProperties::showEvent(QShowEvent* event)
{
    // Filled before the base handler runs, so each show starts from the current values of the
    // public members.
    FormShow();
    QDialog::showEvent(event);
}

// Finds a page by its translated tab text. A hidden page keeps its index and is still counted, so
// it is found and reported as not shown; an unknown title also gives false.
bool TfrmProperties::isPageShown(const QString& title) const
{
    for (int i = 0; i < m_pageControl->count(); ++i)
        if (m_pageControl->tabText(i) == title)
            return m_pageControl->isTabVisible(i);
    return false;
}

void TfrmProperties::AddVariableRow(const QString& caption, const QString& value, int imageIndex)
{
    auto* row = new QTreeWidgetItem(m_variables, {caption, value});
    // A negative index or an unset imageForIndex leaves the row without an icon; calling an empty
    // std::function would throw.
    if (imageIndex >= 0 && imageForIndex)
        row->setIcon(0, imageForIndex(imageIndex));
}

void TfrmProperties::FormShow()
{
    setWindowTitle(tr("Properties - ") + object.name);
    m_sql->setPlainText(SQL);
    m_error->setPlainText(Error);
    // A report's dialog has no button; the window's close box closes it.
    m_buttons->setVisible(object.tableType != QLatin1String("REPORT"));
    // setTabVisible() hides the tab but keeps the page, so a page hidden for one object can come
    // back for the next.
    m_pageControl->setTabVisible(m_pageControl->indexOf(m_tsSQL), !SQL.isEmpty());
    m_pageControl->setTabVisible(m_pageControl->indexOf(m_tsError), !Error.isEmpty());

    m_variables->setUpdatesEnabled(false);
    // Old rows go first, or a second show would list them again. The object's own row then leads,
    // followed by its fields in order.
    m_variables->clear();
    AddVariableRow(object.name, object.variable, object.imageIndex);
    for (const auto& [fieldName, fieldVariable] : object.fields)
        AddVariableRow(fieldName, fieldVariable, 8);
    m_variables->setUpdatesEnabled(true);

    // An earlier show may have ended on another page, even one that has just been hidden.
    m_pageControl->setCurrentWidget(m_tsVariables);
}

} // namespace tavrin
