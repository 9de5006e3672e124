/*
 * Lists code snippets in a tree grouped by type, previews the current one and inserts it into the
 * code tab. LoadCode reads the snippet files for the current kind into m_rows and builds the tree
 * from them; tree items carry only a row id, which currentRow turns back into a row. Loading
 * happens on each show and when kindMessage brings a different kind. A change of current item
 * refreshes the preview pages, and Add or a double-click passes the row through textToInsert to
 * the code tab, leaving this window open.
 */
#include "frmcoderepository.h"

#include "codetabarea.h"
#include "formplacement.h"
#include "guards.h"
#include "mainform.h"
#include "templaterender.h"

#include "formats/vycode.h"
#include "platform/processrunner.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tavrin {

namespace {
const QString placementKey = QStringLiteral("CodeRepositoryForm");
// Set on snippet items only. A type heading has no value under this role, and that is how
// currentRow and selectRow tell the two apart.
constexpr int idRole = Qt::UserRole + 1;
enum Column
{
    ColName,
    ColVersion,
    ColType,
    ColAuthor,
    ColFile
};
} // namespace

TfrmCodeRepository::TfrmCodeRepository(TMainForm& form) : QDialog(&form), m_form(form)
{
    setObjectName(QStringLiteral("frmCodeRepository"));
    setWindowTitle(tr("Code Repository"));
    setMinimumSize(658, 505);
    setModal(false);
    m_grid = new QTreeWidget(this);
    m_grid->setObjectName(QStringLiteral("dgExt"));
    m_grid->setHeaderLabels({tr("Name"), tr("Version"), tr("Type"), tr("Author"), tr("File")});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setRootIsDecorated(true);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pcExt"));
    m_code = new QPlainTextEdit;
    m_code->setReadOnly(true);
    m_description = new QTextBrowser;
    m_description->setObjectName(QStringLiteral("WB"));
    // Keeps the browser from following a link itself; the click arrives as anchorClicked and is
    // handled below.
    m_description->setOpenLinks(false);
    m_description->setContextMenuPolicy(Qt::NoContextMenu);
    m_script = new QPlainTextEdit;
    m_script->setReadOnly(true);
    m_pages->addTab(m_code, tr("Code"));
    m_pages->addTab(m_description, tr("Description"));
    m_pages->addTab(m_script, tr("Script"));
    auto* buttons = new QDialogButtonBox(this);
    m_add = buttons->addButton(tr("Add"), QDialogButtonBox::AcceptRole);
    m_add->setAutoDefault(false);
    m_close = buttons->addButton(tr("Close"), QDialogButtonBox::RejectRole);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 3);
    layout->addWidget(m_pages, 2);
    layout->addWidget(buttons);

    connect(m_add, &QPushButton::clicked, this,
            [this] { m_form.guarded([this] { DialogButtonsClickOk(); }); });
    connect(m_close, &QPushButton::clicked, this, [this] { DialogButtonsClickCancel(); });
    connect(m_grid, &QTreeWidget::itemDoubleClicked, this,
            [this] { m_form.guarded([this] { dgExtDblClick(); }); });
    // Not guarded by a check for a real row: on a heading or with no current item,
    // currentRowChanged empties the panes.
    connect(m_grid, &QTreeWidget::currentItemChanged, this, [this] { currentRowChanged(); });
    // Links of a description go to the user's browser; nothing else is followed.
    connect(m_description, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        const QString scheme = url.scheme().toLower();
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
            m_form.processRunner().openUrl(url.toString());
    });
    m_pages->setCurrentIndex(0);
    LoadFormPlacement(m_form.settings(), placementKey, *this);
}

void TfrmCodeRepository::kindMessage(int wParam)
{
    if (wParam < 0 || wParam > 2)
        return;
    // The kind is stored before loading because LoadCode reads m_kind. setKind stores it without a
    // reload, which suits a window that is about to be shown and loads then.
    const bool changed = wParam != m_kind;
    m_kind = wParam;
    if (changed)
        m_form.guarded([this] { LoadCode(); });
}

void TfrmCodeRepository::LoadCode()
{
    const OverrideCursorScope wait;
    m_add->setEnabled(false);
    m_close->setEnabled(false);
    // These steps belong after the fill, since expanding and sizing columns need the rows in
    // place. Both buttons are off in the meantime, so no insert or close can start from them
    // halfway through a load.
    const ScopeExit done([this] {
        m_grid->setUpdatesEnabled(true);
        m_grid->expandAll();
        for (int column = 0; column < m_grid->columnCount(); ++column)
            m_grid->resizeColumnToContents(column);
        m_add->setEnabled(true);
        m_close->setEnabled(true);
    });
    m_grid->setUpdatesEnabled(false);
    m_grid->clear();
    m_rows.clear();
    // Ids start over with each load: the first row gets 0, and an id equals the row's position in
    // m_rows. An id kept from an earlier load may therefore name another snippet.
    m_lastId = -1;
    ++m_loads;
    const QList<formats::vycode::SnippetFile> files =
        formats::vycode::listSnippets(m_form.state().workingFolder, formats::vycode::snippetKindName(m_kind));
    for (const formats::vycode::SnippetFile& file : files) {
        const formats::vycode::TXMLVycodeType& snippet = file.snippet;
        // The values follow the field order of Row. Apart from the id they are all strings, so a
        // swapped pair would compile without complaint.
        Row row{++m_lastId,    snippet.name,   snippet.version,
                snippet.type,  snippet.author, snippet.description.trimmed(),
                file.fileName, snippet.code,   snippet.script};
        m_rows.append(row);
        // Headings appear in the order their types first turn up, and the match is exact. Files of
        // types A, B, A give heading A with two rows and B with one.
        QTreeWidgetItem* group = nullptr;
        for (int index = 0; index < m_grid->topLevelItemCount() && !group; ++index)
            if (m_grid->topLevelItem(index)->text(0) == row.Type)
                group = m_grid->topLevelItem(index);
        if (!group) {
            group = new QTreeWidgetItem(m_grid, {row.Type});
            group->setFirstColumnSpanned(true);
        }
        auto* item = new QTreeWidgetItem(group, {row.Name, row.Version, row.Type, row.Author, row.File});
        item->setData(0, idRole, row.ID);
    }
}

// The pointer leads into m_rows and is good only until the next LoadCode, which empties that list.
const TfrmCodeRepository::Row* TfrmCodeRepository::currentRow() const
{
    const QTreeWidgetItem* item = m_grid->currentItem();
    if (!item || !item->data(0, idRole).isValid())
        return nullptr;
    const int id = item->data(0, idRole).toInt();
    for (const Row& row : m_rows)
        if (row.ID == id)
            return &row;
    return nullptr;
}

bool TfrmCodeRepository::selectRow(int id)
{
    // The isValid test is needed because a missing value converts to 0, which would make a heading
    // match the first row. Setting the current item also refreshes the preview; an unknown id
    // leaves the selection alone.
    for (QTreeWidgetItemIterator it(m_grid); *it; ++it)
        if ((*it)->data(0, idRole).isValid() && (*it)->data(0, idRole).toInt() == id) {
            m_grid->setCurrentItem(*it);
            return true;
        }
    return false;
}

QString TfrmCodeRepository::DescriptionHtml(const QString& markdown)
{
    QTextDocument document;
    document.setMarkdown(markdown, QTextDocument::MarkdownNoHTML);
    return document.toHtml();
}

void TfrmCodeRepository::currentRowChanged()
{
    const Row* row = currentRow();
    m_code->setPlainText(row ? row->Code : QString());
    m_script->setPlainText(row ? row->Script : QString());
    // The path is joined without a separator, so workingFolder has to end with one. If the style
    // sheet cannot be opened, the body rule below is used alone.
    QFile css(m_form.state().workingFolder + QStringLiteral("themes/preview/bootstrap-reboot.min.css"));
    QString style = css.open(QIODevice::ReadOnly) ? QString::fromLatin1(css.readAll()) : QString();
    style += QStringLiteral("body { font-size: .875rem; padding: 0.5rem; }");
    m_description->document()->setDefaultStyleSheet(style);
    if (row)
        m_description->document()->setMarkdown(row->Description, QTextDocument::MarkdownNoHTML);
    else
        m_description->clear();
}

// The script goes first as it stands, then the code with its outer white space trimmed; blank
// parts are skipped, and two blank parts give an empty text. Script "a();\r\n" with code " b(); "
// gives "a();\n\nb();" once the line breaks are unified.
QString TfrmCodeRepository::textToInsert(const Row& row)
{
    QString text;
    if (!row.Script.trimmed().isEmpty())
        text = row.Script;
    if (!row.Code.trimmed().isEmpty()) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += row.Code.trimmed();
    }
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Both markers have to occur before the text is treated as a template; other text is inserted
    // as it is. Rendering comes last, so the template sees LF line breaks only.
    if (text.contains(QLatin1String("<#")) && text.contains(QLatin1String("#>")))
        text = RenderTemplate(m_form, text, QStringLiteral("Json"));
    return text;
}

void TfrmCodeRepository::DialogButtonsClickOk()
{
    const Row* row = currentRow();
    if (!row)
        return;
    // The events page is brought to the front first, so the user sees where the text lands. On a
    // type heading there is no row, and neither the page nor the code changes.
    m_form.pcMain()->setCurrentWidget(m_form.tsGrids());
    m_form.PageControl1()->setCurrentWidget(m_form.codeTab().TabEvents());
    m_form.codeTab().InsertCode(textToInsert(*row));
}

void TfrmCodeRepository::dgExtDblClick()
{
    DialogButtonsClickOk();
}

void TfrmCodeRepository::DialogButtonsClickCancel()
{
    close();
}

void TfrmCodeRepository::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Reloading on each show picks up snippet files added or changed since the last time.
    m_form.guarded([this] { LoadCode(); });
    // Tab 2 is the Script page. It stays hidden though its text is still filled in, and Add
    // inserts the script all the same.
    m_pages->setTabVisible(2, false);
    m_pages->setCurrentIndex(0);
}

// The Close button reaches this through close(), as does the window's own close control, so both
// save the placement.
void TfrmCodeRepository::closeEvent(QCloseEvent* event)
{
    SaveFormPlacement(m_form.settings(), placementKey, *this);
    QDialog::closeEvent(event);
}

} // namespace tavrin
