/*
 * Dialog in which one SQL statement is composed visually or as text, run against the loaded
 * database and, on OK, turned into a view or custom view. OK and saving read the text editor: the
 * builder writes into it through sqlUpdated, and PagesChanging carries text between the two when
 * pages change and may refuse the change. Parse errors are kept in one slot shared by all dialogs,
 * which is reset before each parse and read by ShowParseError. Execute() calls FormShow first, so
 * the mode, the database type and FSQL must be set before it.
 */
#include "frmquerybuilder.h"

#include "querybuilderwidget.h"

#include "app/bookmarks.h"
#include "app/databasearea.h"
#include "app/guards.h"
#include "app/mainform.h"
#include "database/data/dataerror.h"
#include "database/data/dmunidac.h"
#include "platform/processrunner.h"
#include "widgets/sqlhighlighter.h"

#include <QAction>
#include <QBitmap>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tavrin {

namespace {

// The constructor restores the window's place from this section and value and done() writes it
// back, so changing either string loses the stored placement.
const QString placementSection = QStringLiteral("CustomViewForm");
const QString placementValue = QStringLiteral("Geometry");
const QString sqlFilter = QStringLiteral("SQL Files (*.sql);;Text Files (*.txt);;All Files (*)");

// A bare SELECT * without a table counts as nothing usable, even when the parser accepted it. The
// test is one of inequality, so FormShow checks separately for an empty statement.
bool differsFromSelectStar(const QString& sql)
{
    return NormalizeSQL(sql).compare(QLatin1String("SELECT *"), Qt::CaseInsensitive) != 0;
}

// The copy-settings toggle's images in the menu images, until creation draws its own.
int checkedImageIndex = 10;
// Both indices are shared by all instances. Each constructor sets them to the places of the two
// images it appends, and setCopySettings checks the range before using one.
int uncheckedImageIndex = 11;

// A 16 by 16 check box as the style draws it, magenta where the style leaves the background.
QPixmap styledCheckBox(const QStyle& style, bool ticked)
{
    // The format has no alpha channel, so transparency has to come from a mask: the pixels that
    // still have the fill colour after drawing are the ones cut out below.
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    {
        // The inner scope ends the painter before the image is converted.
        QPainter painter(&image);
        QStyleOptionButton option;
        option.rect = QRect(0, 0, 16, 16);
        option.state = QStyle::State_Enabled | (ticked ? QStyle::State_On : QStyle::State_Off);
        style.drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter);
    }
    QPixmap picture = QPixmap::fromImage(image);
    picture.setMask(
        QBitmap::fromImage(image.createMaskFromColor(QColor(Qt::magenta).rgb(), Qt::MaskInColor)));
    return picture;
}

} // namespace

// A function-local static, built on first use. The reference lets the sqlError handler and
// ResetParseError assign to it in place.
TParserError& lastParseError()
{
    static TParserError error;
    return error;
}

void ResetParseError()
{
    lastParseError() = TParserError();
}

// Builds the widgets and actions once; FormShow resets their contents for each run.
// setCopySettings and setQBMode come last because they look up actions, toolbar widgets and images
// that must exist by then.
TfrmQueryBuilder::TfrmQueryBuilder(TMainForm& form)
    : QDialog(&form), m_form(form), m_mainBar(new QToolBar(tr("Main"))), m_pages(new QTabWidget),
      m_builderPage(new QWidget), m_sqlPage(new QWidget), m_resultPage(new QWidget(this)),
      m_editor(new QPlainTextEdit), m_grid(new QTableWidget), m_builder(new QueryBuilderWidget),
      m_name(new QLineEdit), m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                                            QDialogButtonBox::Help))
{
    setObjectName(QStringLiteral("frmQueryBuilder"));
    m_pages->setObjectName(QStringLiteral("Pages"));
    m_editor->setObjectName(QStringLiteral("mmSQL"));
    m_grid->setObjectName(QStringLiteral("DBGrid"));
    m_name->setObjectName(QStringLiteral("edName"));
    new SqlHighlighter(m_editor->document());
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With sorting on, setItem could move a row while fillGrid is still writing by row number.
    m_grid->setSortingEnabled(false);

    auto* builderLayout = new QVBoxLayout(m_builderPage);
    builderLayout->addWidget(m_builder);
    auto* sqlLayout = new QVBoxLayout(m_sqlPage);
    sqlLayout->addWidget(m_editor);
    auto* resultLayout = new QVBoxLayout(m_resultPage);
    resultLayout->addWidget(m_grid);
    // The result is read-only: its navigator only moves through the rows.
    auto* navigator = new QToolBar(m_resultPage);
    navigator->setObjectName(QStringLiteral("DBNavigator"));
    // Adds one navigator button; row computes the wanted row from the current one and the count,
    // and the result is clamped. With 5 rows, Prior on row 0 asks for -1 and stays at 0, and Next
    // on row 4 asks for 5 and stays at 4. With no current row, row 0 is assumed, so Next goes to
    // 1.
    const auto move = [this, navigator](const QString& name, const QString& text, auto row) {
        QAction* step = navigator->addAction(text);
        step->setObjectName(name);
        connect(step, &QAction::triggered, this, [this, row] {
            const int count = m_grid->rowCount();
            // Without rows the upper bound would be -1, below the lower bound, which std::clamp
            // does not allow.
            if (count == 0)
                return;
            const int target = std::clamp(int(row(std::max(m_grid->currentRow(), 0), count)), 0, count - 1);
            m_grid->setCurrentCell(target, std::max(m_grid->currentColumn(), 0));
        });
    };
    move(QStringLiteral("nbFirst"), tr("First"), [](int, int) { return 0; });
    move(QStringLiteral("nbPrior"), tr("Prior"), [](int current, int) { return current - 1; });
    move(QStringLiteral("nbNext"), tr("Next"), [](int current, int) { return current + 1; });
    move(QStringLiteral("nbLast"), tr("Last"), [](int, int count) { return count - 1; });
    resultLayout->addWidget(navigator);
    m_pages->addTab(m_builderPage, tr("Builder"));
    m_pages->addTab(m_sqlPage, tr("SQL"));
    // Out of the tabs until a SELECT has run; the dialog owns it meanwhile.
    m_resultPage->hide();

    auto* menuBar = new QMenuBar;
    QMenu* fileMenu = menuBar->addMenu(tr("&File"));
    QMenu* queryMenu = menuBar->addMenu(tr("&Query"));
    // Makes an action whose handler runs inside m_form.guarded, as several of the handlers throw
    // on failure. The dialog is its parent, so action() can find it by object name, and adding it
    // to the dialog itself keeps its shortcut working whichever page is in front.
    const auto add = [this](const QString& name, const QString& text, const std::function<void()>& handler) {
        auto* action = new QAction(text, this);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, [this, handler] { m_form.guarded(handler); });
        addAction(action);
        return action;
    };
    auto* tables = new QAction(tr("Tables"), this);
    tables->setObjectName(QStringLiteral("btnTables"));
    tables->setCheckable(true);
    tables->setChecked(true);
    // Connected after setChecked(true), so the initial state does not call TablesClick; FormShow
    // passes it to the builder instead.
    connect(tables, &QAction::toggled, this, [this](bool down) { TablesClick(down); });
    QAction* load = add(QStringLiteral("actLoadSQL"), tr("&Load SQL..."), [this] { LoadSQLClick(); });
    QAction* save = add(QStringLiteral("actSaveSQLAs"), tr("&Save SQL As..."), [this] { SaveSQLAsClick(); });
    save->setShortcut(QKeySequence(Qt::Key_F2));
    QAction* run = add(QStringLiteral("actExecute"), tr("&Execute"), [this] { ExecuteClick(); });
    run->setShortcut(QKeySequence(Qt::Key_F9));
    QAction* clear = add(QStringLiteral("actClear"), tr("&Clear"), [this] { ClearClick(); });
    auto* copy = new QAction(tr("&Copy field settings from source table (when applicable)"), this);
    copy->setObjectName(QStringLiteral("btnCopySettings"));
    copy->setCheckable(true);
    // Uses triggered, not toggled: setCopySettings calls setChecked, which emits toggled, and that
    // would flip the setting again.
    connect(copy, &QAction::triggered, this, [this] { CopySettingsClick(); });
    fileMenu->addAction(load);
    fileMenu->addAction(save);
    queryMenu->addAction(run);
    queryMenu->addAction(clear);
    m_mainBar->addAction(tables);
    m_mainBar->addAction(load);
    m_mainBar->addAction(save);
    m_mainBar->addAction(run);
    m_mainBar->addAction(clear);
    m_name->setFixedWidth(237);
    m_name->setPlaceholderText(tr("Name"));
    m_mainBar->addWidget(m_name);
    m_mainBar->addAction(copy);
    if (auto* button = qobject_cast<QToolButton*>(m_mainBar->widgetForAction(copy)))
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    m_buttons->button(QDialogButtonBox::Ok)->setDefault(false);
    m_buttons->button(QDialogButtonBox::Ok)->setAutoDefault(false);
    // OK is bound to its own check and not to accept(), so a click closes the dialog only when
    // OKCheck has passed.
    connect(m_buttons->button(QDialogButtonBox::Ok), &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_buttons, &QDialogButtonBox::helpRequested, this,
            [this] { m_form.guarded([this] { HelpClick(); }); });

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addWidget(m_mainBar);
    layout->addWidget(m_pages, 1);
    layout->addWidget(m_buttons);

    connect(m_name, &QLineEdit::textEdited, this, [this] { updateCaption(); });
    connect(m_pages, &QTabWidget::tabBarClicked, this, [this](int index) {
        // The change happens only when the changing event allows it.
        QWidget* target = m_pages->widget(index);
        m_form.guarded([this, target] {
            if (target != m_pages->currentWidget() && PagesChanging(target))
                showPage(target);
        });
    });
    m_pages->tabBar()->setFocusPolicy(Qt::NoFocus);
    connect(m_builder, &QueryBuilderWidget::sqlUpdated, this, [this] {
        m_editor->setPlainText(m_builder->SQL());
        // Text that came from the builder counts as unmodified, so going back to the builder page
        // does not parse it again.
        m_editor->document()->setModified(false);
    });
    // The error is only recorded here; the code that asked for the parse decides whether
    // ShowParseError presents it.
    connect(m_builder, &QueryBuilderWidget::sqlError, this,
            [](const TParserError& error) { lastParseError() = error; });

    // The geometry is binary and is kept as Base64 to fit a text setting. With nothing stored, the
    // default size applies.
    const QByteArray geometry =
        QByteArray::fromBase64(m_form.readSetting(placementSection, placementValue).toLatin1());
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    else
        resize(900, 620);
    // The toggle shows check boxes in the look of the running style.
    m_menuImages.append(QIcon(styledCheckBox(*style(), false)));
    // The place of the icon just appended: with n images present before, the unticked box gets n
    // and the ticked one n + 1.
    uncheckedImageIndex = int(m_menuImages.size()) - 1;
    m_menuImages.append(QIcon(styledCheckBox(*style(), true)));
    checkedImageIndex = int(m_menuImages.size()) - 1;
    setCopySettings(true);
    setQBMode(TqbMode::qbView);
}

int TfrmQueryBuilder::copySettingsImage() const
{
    return m_copySettings ? checkedImageIndex : uncheckedImageIndex;
}

TfrmQueryBuilder::~TfrmQueryBuilder() = default;

// Searches all descendants by object name and returns nullptr when there is none, so renaming an
// action also means changing the strings passed here.
QAction* TfrmQueryBuilder::action(const QString& name) const
{
    return findChild<QAction*>(name);
}

// Reads the editor, not the builder. While the builder page is in front, PagesChanging has to run
// first to bring the editor up to date, as OKCheck does.
QString TfrmQueryBuilder::SQL() const
{
    return NormalizeSQL(m_editor->toPlainText());
}

// The one place where the setting, the check mark and the icon are changed together. After a click
// Qt has already flipped the check mark, and setChecked then merely confirms it.
void TfrmQueryBuilder::setCopySettings(bool on)
{
    m_copySettings = on;
    if (QAction* toggle = action(QStringLiteral("btnCopySettings"))) {
        toggle->setChecked(on);
        const int image = copySettingsImage();
        if (image >= 0 && image < m_menuImages.size())
            toggle->setIcon(m_menuImages.at(image));
    }
}

void TfrmQueryBuilder::CopySettingsClick()
{
    setCopySettings(!m_copySettings);
}

QString TfrmQueryBuilder::Name() const
{
    return m_name->text();
}

void TfrmQueryBuilder::setName(const QString& name)
{
    // Remembered so that OKCheck can tell an unchanged name from a new one in edit mode.
    m_initialName = name;
    m_name->setText(name);
    updateCaption();
}

void TfrmQueryBuilder::updateCaption()
{
    if (m_qbMode == TqbMode::qbSQLEditor)
        setWindowTitle(tr("SQL Editor"));
    else
        setWindowTitle(m_name->text().isEmpty() ? FCaption
                                                : FCaption + QStringLiteral(" - ") + m_name->text());
}

// Shows or hides the parts that concern a named object. The title set here leaves out the name,
// which setName or typing adds, so the mode should be set before the name.
void TfrmQueryBuilder::setQBMode(TqbMode mode)
{
    m_qbMode = mode;
    const bool named = mode != TqbMode::qbSQLEditor;
    FCaption = mode == TqbMode::qbView ? QStringLiteral("View") : QStringLiteral("Custom View");
    for (QAction* item : m_mainBar->actions()) {
        // A widget placed in a toolbar is shown and hidden through its action, so the name field
        // is found by comparing the action's widget.
        if (item->objectName() == u"btnCopySettings" || m_mainBar->widgetForAction(item) == m_name)
            item->setVisible(named);
    }
    m_buttons->button(QDialogButtonBox::Ok)->setVisible(named);
    m_buttons->button(QDialogButtonBox::Help)->setVisible(named);
    m_buttons->button(QDialogButtonBox::Cancel)->setText(named ? tr("Cancel") : tr("Close"));
    setWindowTitle(named ? FCaption : tr("SQL Editor"));
}

void TfrmQueryBuilder::TablesClick(bool down)
{
    m_builder->setTablesTreeVisible(down);
}

// Blocks until the dialog closes and returns true only after OK; the caller can then read Name()
// and SQL().
bool TfrmQueryBuilder::Execute()
{
    FormShow();
    return m_form.runDialog(*this) == QDialog::Accepted;
}

void TfrmQueryBuilder::showPage(QWidget* page)
{
    m_pages->setCurrentWidget(page);
}

// Checks the tab's presence first, so repeated calls change nothing. removeTab does not delete the
// page, and the grid can be shown again later.
void TfrmQueryBuilder::setResultVisible(bool visible)
{
    m_resultShown = visible;
    const int index = m_pages->indexOf(m_resultPage);
    if (visible && index < 0)
        m_pages->addTab(m_resultPage, tr("Result"));
    else if (!visible && index >= 0)
        m_pages->removeTab(index);
}

// Loads FSQL into both views and picks the first page. While m_loading is set, PagesChanging
// allows a change without moving text, and the scope guard clears the flag even if something here
// throws.
void TfrmQueryBuilder::FormShow()
{
    m_loading = true;
    const auto loaded = qScopeGuard([this] { m_loading = false; });
    // The SQL page is the starting point and the fallback. It is left when FSQL parses into
    // something usable, or when FSQL is empty and the mode is not the plain SQL editor.
    showPage(m_sqlPage);
    const bool quoteAll = m_qbType == TqbType::qbOracle || m_qbType == TqbType::qbPostgreSQL;
    // Syntax and metadata are handed over before FSQL is parsed, so that the parse can draw on
    // them. Oracle and PostgreSQL are the types for which the second argument is true.
    m_builder->setSyntax(m_qbType, quoteAll);
    FillMetadataFromProject();
    ClearClick();
    m_builder->setTablesTreeVisible(action(QStringLiteral("btnTables"))->isChecked());
    bool parsed = false;
    if (!FSQL.isEmpty()) {
        ResetParseError();
        // Parsed before the editor is filled, because the builder's sqlUpdated writes into the
        // same editor and would otherwise replace the caller's text.
        parsed = m_builder->setSyncSQL(FSQL) && differsFromSelectStar(m_builder->plainSQL());
        // The editor keeps the caller's text as it was written.
        m_editor->setPlainText(FSQL);
        m_editor->document()->setModified(false);
        if (parsed && !m_builder->plainSQL().isEmpty())
            showPage(m_builderPage);
        else
            ShowParseError();
    } else if (m_qbMode != TqbMode::qbSQLEditor) {
        showPage(m_builderPage);
    }
}

// Describes the project's loaded tables and views to the builder, with their fields and
// relationships, in a single setMetadata call. When no project is open or the database has no
// tables, it returns early without making that call.
void TfrmQueryBuilder::FillMetadataFromProject()
{
    const auto& fen = m_form.state().fen;
    if (fen.isNull())
        return;
    const auto database = fen.Project().DB();
    if (!database || database.TableCount() == 0)
        return;
    DatabaseArea& area = m_form.databaseArea();
    QuotePair quotes;
    area.GetSQLQuote(quotes.start, quotes.end);
    // With a live connection the quote characters come from the database object and replace those
    // GetSQLQuote supplied.
    if (area.connected()) {
        quotes.start = database.DBQuoteS();
        quotes.end = database.DBQuoteE();
    }
    const auto quote = [this, &quotes](const QString& name) {
        return QuoteMetadataName(name, m_qbType, quotes);
    };
    const auto project = fen.Project();
    QueryMetadata metadata;
    // Without a database name, the file name from the physical path stands in: a path ending in
    // data/shop.db gives shop.db.
    metadata.database =
        database.DBName().isEmpty() ? QFileInfo(database.DBPhyPath()).fileName() : database.DBName();
    const BookmarkScope bookmark(m_form.state().bookmarks, m_form.currentSelection());
    const int count = database.TableCount();
    // The relationships are read once, by master table in their order, rather than once per table.
    QHash<QString, QList<MetadataRelation>> relationsOf;
    const int relationCount = project.MasterDetailCount();
    // The project's sequences count from 1, so these loops run up to and including the count.
    for (int index = 1; index <= relationCount; ++index) {
        const auto relation = project.MasterDetailSeq(index);
        if (!relation)
            continue;
        MetadataRelation link;
        // The detail is named as object names are, so that it is found among them.
        link.childName = quote(relation.DetailTable());
        // Master and detail fields are appended in step: entry i of keyFields pairs with entry i
        // of childFields, so a composite key keeps its order.
        for (int pair = 1; pair <= relation.FieldCount(); ++pair) {
            link.keyFields.append(quote(relation.MasterField(pair)));
            link.childFields.append(quote(relation.DetailField(pair)));
        }
        // Keyed by the unquoted master name because the lookup below uses the unquoted TblName;
        // quoting one side only would lose the relationships.
        relationsOf[relation.MasterTable()].append(link);
    }
    for (int position = 1; position <= count; ++position) {
        const auto table = database.TableSeq(position);
        // A table that is not loaded is left out, as is one whose type is neither TABLE nor VIEW.
        if (!table || !table.TblLoaded())
            continue;
        MetadataObject object;
        if (table.TblType() == u"TABLE")
            object.kind = MetadataObject::Table;
        else if (table.TblType() == u"VIEW")
            object.kind = MetadataObject::View;
        else
            continue;
        object.name = quote(table.TblName());
        if (m_qbType == TqbType::qbMSSQL)
            object.schema = quote(table.TblSchema());
        const auto fields = table.Fields();
        const int fieldCount = fields ? fields.Count() : 0;
        for (int index = 1; index <= fieldCount; ++index) {
            const auto field = fields.Seq(index);
            if (!field)
                continue;
            object.fields.append({quote(field.FldName()), FieldTypeFromAdoType(field.FldType(), true),
                                  field.FldSize(), field.FldIsPrimaryKey(), field.FldTypeName()});
        }
        // value() yields an empty list for a table that is master of no relationship.
        object.relations = relationsOf.value(table.TblName());
        metadata.objects.append(object);
    }
    m_builder->setMetadata(metadata);
}

QString TfrmQueryBuilder::builderSQL() const
{
    return m_builder->SQL();
}

// Decides whether the current page may be left and moves the text that the next page needs.
// ExecuteClick and OKCheck pass nullptr to bring the builder's SQL into the editor without
// changing page; with that target the text is never parsed.
bool TfrmQueryBuilder::PagesChanging(QWidget* target)
{
    if (m_loading)
        return true;
    QWidget* current = m_pages->currentWidget();
    if (current == m_builderPage) {
        // An empty builder leaves the editor alone, so text that could not be shown visually
        // survives a visit to the builder page.
        if (!builderSQL().isEmpty()) {
            m_editor->setPlainText(builderSQL());
            m_editor->document()->setModified(false);
        }
        return true;
    }
    // Unmodified text already matches what was last exchanged with the builder, so only edited
    // text is parsed.
    if (current == m_sqlPage && target == m_builderPage && m_editor->document()->isModified()) {
        ResetParseError();
        const bool parsed = m_builder->setSyncSQL(m_editor->toPlainText());
        const bool allowed = parsed && differsFromSelectStar(m_builder->plainSQL());
        // Set after the parse, since sqlUpdated clears the flag. Refused text is marked modified
        // again, so the next attempt to switch parses it anew.
        m_editor->document()->setModified(!allowed);
        if (!allowed)
            ShowParseError();
        return allowed;
    }
    return true;
}

void TfrmQueryBuilder::ShowParseError()
{
    // An empty message means the parser recorded no error, as when the statement was merely a bare
    // SELECT *; nothing is shown then.
    const QString message = lastParseError().ErrMsg;
    if (message.isEmpty())
        return;
    m_form.prompter().warning(
        QStringLiteral(
            "The SQL cannot be parsed and displayed visually by query builder.\r\n\r\nError: %1\r\n\r\n"
            "Check the syntax of SQL. You can verify by executing it. If the SQL works, it can\r\nbe "
            "used as normal.")
            .arg(message));
}

// Runs the statement of the page in front: a SELECT fills the result page, anything else is
// executed and confirmed by a message. On the result page it does nothing.
void TfrmQueryBuilder::ExecuteClick()
{
    QWidget* current = m_pages->currentWidget();
    if (current == m_resultPage)
        return;
    QString text = current == m_builderPage ? m_builder->plainSQL() : m_editor->toPlainText();
    // Called for its side effect of copying the builder's SQL into the editor; the text to run was
    // already taken above.
    PagesChanging(nullptr);
    text = NormalizeSQL(text);
    const bool select = IsSelectStatement(text);
    // Looks for FROM followed by a space, in any case, so SELECT 1 is refused before a connection
    // is opened.
    if (select && !text.contains(QLatin1String("FROM "), Qt::CaseInsensitive)) {
        m_form.prompter().error(QStringLiteral("SELECT statement must contain a FROM clause."));
        return;
    }
    // Emptied before connecting, so a run that fails does not leave the previous rows in the grid.
    m_grid->clear();
    m_grid->setRowCount(0);
    m_grid->setColumnCount(0);
    DatabaseArea& area = m_form.databaseArea();
    TdmUniDac& dm = area.dmUniDac();
    const auto database = m_form.state().fen.Project().DB();
    if (!database)
        throw std::runtime_error("No database is loaded.");
    try {
        dm.HttpUrl = area.GetHttpUrl();
        // SQLite is opened by its file path; other databases by their name.
        dm.Open(area.GetProviderName(), database.DBHost(), database.DBPort(), database.DBUID(),
                database.DBPwd(), area.IsSQLite() ? database.DBPhyPath() : database.DBName(),
                database.DBSchema(), database.DBSslCaCert(), database.DBSslCert(), database.DBSslCipherList(),
                database.DBSslKey(), database.DBSslMode(), {}, {}, {});
        area.ADOConnectionAfterConnect(dm.runner());
        dm.UniQuery1.close();
        // Local to the try block, so it is destroyed before the catch block shows its message.
        const OverrideCursorScope hourglass;
        if (select) {
            dm.UniQuery1.open(text);
            // The tab must exist before showPage, because a tab widget can only select a page it
            // contains.
            setResultVisible(true);
            showPage(m_resultPage);
            fillGrid();
        } else {
            dm.UniQuery1.execute(text);
            m_form.prompter().information(QStringLiteral("SQL has been executed successfully."));
        }
    } catch (const data::DataError& error) {
        // Only data errors are reported here; other exceptions pass on to the guarded call that
        // runs the menu handler.
        m_form.prompter().error(error.message());
    }
}

void TfrmQueryBuilder::fillGrid()
{
    const data::Query& query = m_form.databaseArea().dmUniDac().UniQuery1;
    m_grid->setColumnCount(query.fieldCount());
    m_grid->setHorizontalHeaderLabels(query.fieldNames());
    const auto& rows = query.result().rows;
    m_grid->setRowCount(int(rows.size()));
    for (int row = 0; row < rows.size(); ++row) {
        // Both bounds are checked, so a row shorter than the field list leaves its last cells
        // without items.
        for (int column = 0; column < query.fieldCount() && column < rows.at(row).size(); ++column) {
            const QVariant value = rows.at(row).at(column);
            // NULL is shown as an empty cell and so looks the same as an empty string.
            m_grid->setItem(row, column, new QTableWidgetItem(value.isNull() ? QString() : value.toString()));
        }
    }
    m_grid->resizeColumnsToContents();
}

void TfrmQueryBuilder::LoadSQLClick()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Load SQL File");
    request.filter = sqlFilter;
    request.defaultSuffix = QStringLiteral("SQL");
    const QString file = m_form.prompter().openFile(request);
    if (file.isEmpty())
        return;
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error(
            QStringLiteral("Cannot open %1: %2").arg(file, input.errorString()).toStdString());
    const QString text = QString::fromUtf8(input.readAll());
    m_editor->setPlainText(text);
    // Text loaded while the SQL page is in front is marked as an edit, so switching to the builder
    // parses it and reports a failure there. The parse below only records its error.
    m_editor->document()->setModified(m_pages->currentWidget() == m_sqlPage);
    ResetParseError();
    m_builder->setSyncSQL(text);
}

void TfrmQueryBuilder::SaveSQLAsClick()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Save SQL File");
    request.filter = sqlFilter;
    request.defaultSuffix = QStringLiteral("SQL");
    const QString file = m_form.prompter().saveFile(request);
    if (file.isEmpty())
        return;
    // The file is written from the editor, so on the builder page the builder's statement is
    // copied there first.
    if (m_pages->currentWidget() == m_builderPage)
        m_editor->setPlainText(m_builder->plainSQL());
    QFile output(file);
    // flush() pushes buffered data out now, so a late write error such as a full disk is reported
    // here and not lost when the file closes.
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text) ||
        output.write(m_editor->toPlainText().toUtf8()) < 0 || !output.flush())
        throw std::runtime_error(
            QStringLiteral("Cannot write %1: %2").arg(file, output.errorString()).toStdString());
}

void TfrmQueryBuilder::ClearClick()
{
    ResetParseError();
    m_builder->clear();
    m_editor->clear();
    // Leaves the result page before its tab is removed, so that the builder comes up and not
    // whichever page the tab widget would choose.
    if (m_pages->currentWidget() == m_resultPage)
        showPage(m_builderPage);
    setResultVisible(false);
}

void TfrmQueryBuilder::HelpClick()
{
    m_form.processRunner().openUrl(m_form.state().version.documentationBase +
                                   QStringLiteral("customviewsetup.html"));
}

// Validates the input and then creates the object, returning true when the dialog may close. Each
// refusal keeps it open for correction. The plain SQL editor has nothing to create and passes at
// once.
bool TfrmQueryBuilder::OKCheck()
{
    if (m_qbMode == TqbMode::qbSQLEditor)
        return true;
    const QString name = m_name->text().trimmed();
    const auto refuse = [this](const QString& text, bool focusName) {
        m_form.prompter().error(text);
        if (focusName)
            m_name->setFocus();
        return false;
    };
    if (name.isEmpty())
        return refuse(QStringLiteral("Please enter name for the Custom View."), true);
    if (name.contains(u'"'))
        return refuse(QStringLiteral("Custom View name must not contain non-alphanumeric characters."), true);
    // SQL() reads the editor, so the builder's latest statement has to be copied there first.
    PagesChanging(nullptr);
    const QString sql = SQL();
    // A statement is needed whatever else holds: an object without SQL cannot be kept or changed.
    if (sql.isEmpty())
        return refuse(QStringLiteral("Please enter SELECT statement for the Custom View."), false);
    // An edited object may keep its name, also in different case: with the initial name Sales,
    // sales passes. This comes before the duplicate test, which could otherwise reject the
    // object's own name.
    if (m_editMode && name.compare(m_initialName, Qt::CaseInsensitive) == 0)
        return true;
    if (m_form.state().projectObjects.contains(name))
        return refuse(QStringLiteral("The name \"%1\" already exists.").arg(name), true);
    const auto& fen = m_form.state().fen;
    // A custom view in edit mode with a new name enters neither branch; nothing is created here,
    // and the caller reads the new name and SQL from the dialog.
    if (m_qbMode == TqbMode::qbCustomView && !m_editMode) {
        fen.LoadCustomView(name, sql, m_copySettings);
        const QString error = fen.Project().ProjErr();
        if (!error.isEmpty())
            return refuse(error, false);
    } else if (m_qbMode == TqbMode::qbView) {
        // DoView gets its own variables. The name as it stands after the call goes into the name
        // field and to LoadView, while LoadView receives the original sql and not statement.
        QString created = name;
        QString statement = sql;
        if (!m_form.databaseArea().DoView(QStringLiteral("CREATE"), created, statement))
            return false;
        m_name->setText(created);
        fen.LoadView(created, sql, m_copySettings);
        const QString error = fen.Project().ProjErr();
        if (!error.isEmpty())
            return refuse(error, false);
    }
    return true;
}

void TfrmQueryBuilder::btnOKClick()
{
    // Stays false if OKCheck throws and guarded handles the exception, so an error leaves the
    // dialog open.
    bool passed = false;
    m_form.guarded([this, &passed] { passed = OKCheck(); });
    if (passed)
        accept();
}

// Both accept() and reject() end here, so the placement is saved however the dialog is closed.
void TfrmQueryBuilder::done(int result)
{
    try {
        m_form.writeSetting(placementSection, placementValue, QString::fromLatin1(saveGeometry().toBase64()));
    } catch (const std::exception&) {
        // The window's place is a convenience; a store that cannot be written must not keep the dialog open.
    }
    QDialog::done(result);
}

} // namespace tavrin
