/*
 * Runs the database side of the main window: it answers the controls of the database tab, connects
 * the project engine to a database and synchronises the project after the database has changed.
 * The constructor routes the tab's signals through form().guarded to the handlers, which read the
 * tab, call the engine and then look at ProjErr, where the engine leaves load and synchronisation
 * failures as text. Connecting checks the controls, asks before dropping the current database,
 * unloads, loads, and only then stores the tab's values in the engine. The current database name
 * is shared through the form's AppState; it is set before a load and cleared when the load fails.
 */
#include "databasearea.h"

#include "npmproxy.h"

#include "fieldsgridarea.h"
#include "generationarea.h"
#include "guards.h"
#include "mainform.h"
#include "tablesgridarea.h"
#include "utilities.h"

#include "database/connectionform.h"
#include "database/data/dmunidac.h"
#include "database/data/queryrunner.h"
#include "database/databaseengine.h"
#include "database/databaselists.h"
#include "database/databasetab.h"
#include "database/dropdowncombobox.h"
#include "database/odbcsources.h"
#include "database/pane/databasepane.h"
#include "database/urlrequester.h"

#include "platform/processrunner.h"
#include "platform/secretstore.h"
#include "platform/settingsstore.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHash>
#include <QLineEdit>
#include <QNetworkProxy>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace tavrin {

namespace {

const QString generalSection = QStringLiteral("Settings\\General");
// Two blanks close the texts of the status bar's panels.
const QString panelGap = QStringLiteral("  ");

// Compares without regard to case, so a stored "url" still counts as the method "URL".
bool sameText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// An empty text fails as well, and so does a number beyond the range of int such as 3000000000; a
// caller that accepts a blank field has to test for it first.
bool isIntegerText(const QString& text)
{
    bool ok = false;
    text.toInt(&ok);
    return ok;
}

// The text comes back as typed, blanks included; callers trim it where blanks must not count.
QString comboText(const QComboBox* box)
{
    return box->currentText();
}

// Shows the mouse-move hint of a control.
class HintFilter : public QObject
{
public:
    HintFilter(QObject* parent, std::function<void()> onMove) : QObject(parent), m_onMove(std::move(onMove))
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Enter is taken along with MouseMove because a widget without mouse tracking gets move
        // events only while a button is held down.
        if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter)
            m_onMove();
        // The event is passed on to the base filter, so the watched control still handles the
        // mouse itself.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onMove;
};

} // namespace

// The requester and the fetcher are children of this area, while the tree pane and the tab are
// created without a parent here. Signals are connected only after the tab exists, and the
// drop-down handlers come last.
DatabaseArea::DatabaseArea(TMainForm& form)
    : MainFormArea(form), m_requester(new UrlRequester(this)), m_fetcher(new DatabaseListFetcher(this))
{
    m_plTreeView = new QWidget;
    m_plTreeView->setObjectName(QStringLiteral("plTreeView"));
    m_search = new QLineEdit(m_plTreeView);
    m_search->setObjectName(QStringLiteral("edSearchTreeView"));
    m_search->setPlaceholderText(tr("Search"));
    m_search->setClearButtonEnabled(true);
    m_tree = new QTreeWidget(m_plTreeView);
    m_tree->setObjectName(QStringLiteral("TreeView1"));
    m_tree->setHeaderHidden(true);
    auto* paneLayout = new QVBoxLayout(m_plTreeView);
    paneLayout->setContentsMargins(2, 2, 2, 2);
    paneLayout->addWidget(m_search);
    paneLayout->addWidget(m_tree, 1);

    m_tab = new DatabaseTab;
    // Wraps a handler so that it runs inside form().guarded. The lambda takes no arguments, and Qt
    // lets a slot take fewer than its signal, so one wrapper serves clicked, toggled and
    // textChanged alike; the handlers read the value from the control instead.
    const auto guardedCall = [this](void (DatabaseArea::*handler)()) {
        return [this, handler] { this->form().guarded([this, handler] { (this->*handler)(); }); };
    };
    connect(m_tab, &DatabaseTab::kindChanged, this, guardedCall(&DatabaseArea::cbDbTypeChange));
    connect(m_tab->edDbPort(), &QLineEdit::textChanged, this, guardedCall(&DatabaseArea::edDbPortChange));
    connect(m_tab->edMappath(), &QLineEdit::textChanged, this, guardedCall(&DatabaseArea::edMappathChange));
    m_tab->edMappath()->installEventFilter(new HintFilter(this, [this] { edMappathMouseMove(); }));
    connect(m_tab->edConnectUrl(), &QComboBox::editTextChanged, this,
            guardedCall(&DatabaseArea::edConnectURLChange));
    connect(m_tab->btnTestURL(), &QPushButton::clicked, this, guardedCall(&DatabaseArea::btnTestURLClick));
    connect(m_tab->chkDynamicLoad(), &QCheckBox::toggled, this,
            guardedCall(&DatabaseArea::chkDynamicLoadChange));
    connect(m_tab->FileOpenEditButton(), &QToolButton::clicked, this,
            guardedCall(&DatabaseArea::FileOpenEditButtonClick));
    connect(m_tab->BtnODBC(), &QToolButton::clicked, this, guardedCall(&DatabaseArea::BtnODBCClick));
    // Each SSL file editor is paired with its button by object name: the editor's name with
    // "Button" added. Renaming one without the other makes the lookup return null, and the click
    // is then never connected.
    const auto sslButton = [this](QLineEdit* editor) {
        return m_tab->findChild<QToolButton*>(editor->objectName() + QStringLiteral("Button"));
    };
    connect(sslButton(m_tab->edSslCaCert()), &QToolButton::clicked, this,
            guardedCall(&DatabaseArea::edSslCaCertPropertiesButtonClick));
    connect(sslButton(m_tab->edSslCert()), &QToolButton::clicked, this,
            guardedCall(&DatabaseArea::edSslCertPropertiesButtonClick));
    connect(sslButton(m_tab->edSslKey()), &QToolButton::clicked, this,
            guardedCall(&DatabaseArea::edSslKeyPropertiesButtonClick));
    connect(m_tab->BtnConnect(), &QPushButton::clicked, this, guardedCall(&DatabaseArea::BtnConnectClick));

    // These handlers fill their list before they return, so the wrapper answers true whatever the
    // handler did. The two boxes further down answer false, because their handlers call
    // showPopupNow themselves.
    const auto dropDown = [this](void (DatabaseArea::*handler)()) {
        return [this, handler] {
            this->form().guarded([this, handler] { (this->*handler)(); });
            return true;
        };
    };
    m_tab->FileOpenEdit()->setDropDownHandler(dropDown(&DatabaseArea::FileOpenEditDropDown));
    m_tab->cbDbServer()->setDropDownHandler(dropDown(&DatabaseArea::cbDbServerDropDown));
    m_tab->edConnectUrl()->setDropDownHandler(dropDown(&DatabaseArea::edConnectURLDropDown));
    m_tab->edDSN()->setDropDownHandler(dropDown(&DatabaseArea::edDSNDropDown));
    // The database and schema lists come in the background and open the list themselves.
    m_tab->cbDbName()->setDropDownHandler([this] {
        this->form().guarded([this] { cbDbNameDropDown(); });
        return false;
    });
    m_tab->cbSchema()->setDropDownHandler([this] {
        this->form().guarded([this] { cbSchemaDropDown(); });
        return false;
    });
}

DatabaseArea::~DatabaseArea()
{
    // The fetcher is a child of this area and is deleted only in the QObject destructor, after the
    // area's own members are gone. Waiting here ends a running schema fetch while those members
    // still exist.
    m_fetcher->wait();
}

// Does the same wait as the destructor, but can be called while the area and the window are still
// whole.
void DatabaseArea::cancelAndJoinWorkers()
{
    m_fetcher->wait();
}

QWidget* DatabaseArea::TabDatabase() const
{
    return m_tab;
}

QComboBox* DatabaseArea::cbDbType() const
{
    return m_tab->cbDbType();
}

// For commands that make no sense without an engine. The exception ends the handler; code that
// must also work without an engine tests m_engine or connected() instead.
DatabaseEngine& DatabaseArea::requireEngine() const
{
    if (!m_engine)
        throw std::runtime_error("This command needs the project engine, which is not available.");
    return *m_engine;
}

// The null test comes first, so callers may use m_engine directly once this has answered true.
// Reading database values needs hasDatabase() as well, which is why many callers test both.
bool DatabaseArea::connected() const
{
    return m_engine && m_engine->DBCnt() > 0;
}

TdmUniDac& DatabaseArea::dmUniDac()
{
    // Made on first use and then kept, so the registry path is set once, before anyone can use the
    // object.
    if (!m_dmUniDac) {
        m_dmUniDac = std::make_unique<TdmUniDac>();
        m_dmUniDac->FRegistryPath = TdmUniDac::generalSettingsPath();
    }
    return *m_dmUniDac;
}

// ---------------------------------------------------------------- pane

void DatabaseArea::ClearTree()
{
    DatabasePane::of(form()).ClearTree();
}

void DatabaseArea::BrowseData()
{
    DatabasePane::of(form()).BrowseData();
}

void DatabaseArea::TreeView1Change(QTreeWidgetItem* node)
{
    // Tag 2: the node is redrawn from the engine without loading the object on demand.
    DatabasePane& pane = DatabasePane::of(form());
    pane.setTreeTag(2);
    // The tag goes back to 0 even if the redraw throws. Left at 2, later selections in the tree
    // would not load their objects on demand either.
    ScopeExit reset([&pane] { pane.setTreeTag(0); });
    pane.TreeView1Change(node);
}

// ---------------------------------------------------------------- kinds

DbKindFacts DatabaseArea::kindFacts() const
{
    // The kind chosen on the tab is filled in either way; the stored type and the DBMS name are
    // read only when the engine holds a database, so a caller has to look at connected before
    // relying on them.
    DbKindFacts facts;
    facts.tabKind = m_tab->selectedKind();
    if (m_engine && m_engine->DBCnt() >= 1 && m_engine->hasDatabase()) {
        facts.connected = true;
        facts.storedType = m_engine->databaseValue(QStringLiteral("DBType"));
        facts.dbmsName = m_engine->databaseValue(QStringLiteral("DBDBMSName"));
    }
    return facts;
}

void DatabaseArea::GetSQLQuote(QString& sDlmtS, QString& sDlmtE) const
{
    // The quotes follow from the database type here, whereas QuotedName and UnquotedName use the
    // pair stored with the loaded database. The namespace qualifier is needed because the member
    // of the same name hides the free function.
    const QuotePair pair = tavrin::GetSQLQuote(GetDbType());
    sDlmtS = pair.start;
    sDlmtE = pair.end;
}

QString DatabaseArea::QuotedName(const QString& name) const
{
    // Without a loaded database there are no stored quote characters, so the name goes back
    // unchanged.
    if (!connected() || !m_engine->hasDatabase())
        return name;
    return tavrin::QuotedName(name, m_engine->databaseValue(QStringLiteral("DBQuoteS")),
                              m_engine->databaseValue(QStringLiteral("DBQuoteE")));
}

QString DatabaseArea::UnquotedName(const QString& name) const
{
    if (!connected() || !m_engine->hasDatabase())
        return name;
    return tavrin::UnquotedName(name, m_engine->databaseValue(QStringLiteral("DBQuoteS")),
                                m_engine->databaseValue(QStringLiteral("DBQuoteE")));
}

bool DatabaseArea::IsSQLServerDriverInstalled() const
{
    const OdbcListing listing = odbcDrivers();
    // A listing that failed counts as "not installed", so databaseKinds leaves SQL Server out
    // instead of raising an error.
    return listing.error.isEmpty() && sqlServerDriverInstalled(listing.drivers);
}

// SQL Server is put in front, but only when its ODBC driver is found; the other kinds are listed
// without a test. The order matters, since TabDatabaseShow selects the first entry when no kind is
// chosen yet.
QStringList DatabaseArea::databaseKinds() const
{
    QStringList kinds;
    if (IsSQLServerDriverInstalled())
        kinds << dbkind::MSSQL;
    kinds << dbkind::MySQL << dbkind::PostgreSQL << dbkind::Oracle << dbkind::SQLite << dbkind::ODBC;
    return kinds;
}

void DatabaseArea::fillDatabaseKinds()
{
    // The window fills the kinds once its commands exist, so the area's own
    // commands are bound at the same point.
    bindCommands();
    m_tab->setDatabaseKinds(databaseKinds());
}

void DatabaseArea::bindCommands()
{
    // A second fill of the kinds must not bind again. The flag is set before the commands are
    // looked up, so a command that does not exist at the first call stays unbound.
    if (m_commandsBound)
        return;
    m_commandsBound = true;
    if (form().command(QStringLiteral("dxBarBtnSync")))
        form().setCommandHandler(QStringLiteral("dxBarBtnSync"), [this] { dxBarBtnSyncClick(); });
    if (form().command(QStringLiteral("dxBarBtnAutoSync")))
        form().setCommandHandler(QStringLiteral("dxBarBtnAutoSync"), [this] { dxBarBtnAutoSyncClick(); });
    if (form().command(QStringLiteral("dxBarBtnSyncTable")))
        form().setCommandHandler(QStringLiteral("dxBarBtnSyncTable"),
                                 [this] { dxBarBtnSyncTableClick(true); });
    bindViewCommands();
}

// ---------------------------------------------------------------- reading, filling, checking

QString DatabaseArea::GetDatabaseName() const
{
    // What counts as the name depends on the kind: the file name in capitals for SQLite
    // ("/data/shop.db" gives "SHOP.DB"), the schema for Oracle, the data source in capitals for
    // ODBC, and the database box for the others. With no known kind the name is empty, and
    // prepareConnect then refuses to go on.
    const QString kind = m_tab->selectedKind();
    if (kind == dbkind::SQLite)
        return QFileInfo(comboText(m_tab->FileOpenEdit())).fileName().toUpper();
    if (kind == dbkind::Oracle)
        return comboText(m_tab->cbSchema());
    if (kind == dbkind::ODBC)
        return comboText(m_tab->edDSN()).toUpper();
    if (kind == dbkind::MSSQL || kind == dbkind::MySQL || kind == dbkind::PostgreSQL)
        return comboText(m_tab->cbDbName());
    return {};
}

void DatabaseArea::GetConnectionInfo(TConnectionInfo& info) const
{
    readConnectionControls(*m_tab, GetDatabaseName(), info);
}

TConnectionInfo DatabaseArea::connectionInfo() const
{
    TConnectionInfo info;
    GetConnectionInfo(info);
    return info;
}

void DatabaseArea::TabDatabaseShow()
{
    // Filling the controls fires their change signals. While this flag is set, the handlers for
    // the port, the path, the URL and dynamic loading return at once; otherwise a half-filled tab
    // would be written back into the engine or raise a port error. The ScopeExit clears it on an
    // exception too.
    m_showing = true;
    ScopeExit done([this] { m_showing = false; });
    DatabaseTab& tab = *m_tab;
    if (connected() && m_engine->hasDatabase()) {
        DatabaseEngine& engine = *m_engine;
        fillConnectionControls(
            tab, [&engine](const char* name) { return engine.databaseValue(QString::fromLatin1(name)); },
            false);
    }

    // Reached with no kind when no database is loaded or its type selected nothing; the first kind
    // is then taken so that the tab has a definite state.
    if (tab.selectedKind().isEmpty() && tab.cbDbType()->count() > 0)
        tab.cbDbType()->setCurrentIndex(0);
    tab.chkURLConnectChange();
    // Before a project is initialised the engine's setting is not read, and the tick stays as the
    // user left it.
    if (m_engine && m_engine->ProjInit())
        tab.chkDynamicLoad()->setChecked(m_engine->DynamicLoadDB());
}

// checkDb is false where no database name is needed yet, as for the URL test and the two lists
// that help to find one, and true for connecting and synchronising.
bool DatabaseArea::CheckConnectionInfo(bool checkDb)
{
    ConnectionCheckRules rules;
    rules.checkDb = checkDb;
    rules.mssql = IsMSSQL();
    // The message uses the caption shown beside the field, so both name the field with the same
    // words.
    rules.oracleServiceMessage =
        QStringLiteral("Please enter ") + m_tab->itemCaption(QStringLiteral("lciOracleServiceName")) + u'.';
    return checkConnectionControls(*m_tab, form().prompter(), rules);
}

// ---------------------------------------------------------------- URL method

QString DatabaseArea::GetHttpUrl() const
{
    // Reads the values stored with the loaded database, not what is typed on the tab, and gives an
    // empty text unless the stored method is URL.
    if (!connected() || !m_engine->hasDatabase())
        return {};
    if (!sameText(m_engine->databaseValue(QStringLiteral("DBConnectionMethod")), QStringLiteral("URL")))
        return {};
    return m_engine->databaseValue(QStringLiteral("DBURL")).trimmed();
}

void DatabaseArea::applyProxySettings()
{
    // The settings are read again before each request, so a changed proxy takes effect without a
    // restart.
    const platform::SettingsStore& settings = form().settings();
    try {
        m_requester->setProxy(
            ApplyProxySettings(ReadProxySettings(settings.registry(), settings.keyPath(generalSection))));
    } catch (const platform::SecretStoreError& error) {
        // Rethrown with a prefix so that the user learns that the proxy password, and not the
        // requested page, is the cause.
        throw std::runtime_error(std::string("The proxy password cannot be read: ") + error.what());
    }
}

QString DatabaseArea::HTTPGet(const QString& url)
{
    // Blocks until the answer is in. A failed request throws with the address and the reason, so a
    // returned body, even an empty one, comes from a successful request.
    applyProxySettings();
    const HttpOutcome outcome = m_requester->getAndWait(url);
    if (!outcome.ok)
        throw std::runtime_error(QStringLiteral("%1: %2").arg(url.trimmed(), outcome.error).toStdString());
    return outcome.body;
}

bool DatabaseArea::IsHttpTunnel(const QString& url)
{
    QString address = url;
    // An empty argument stands for the address on the tab; with nothing typed there either, the
    // answer is false and no request is made.
    if (address.isEmpty())
        address = comboText(m_tab->edConnectUrl());
    if (address.isEmpty())
        return false;
    // The page is recognised by the word "HttpTunnel" anywhere in its text, in any case. A request
    // that fails throws out of HTTPGet and does not count as false.
    return HTTPGet(address).contains(QStringLiteral("HttpTunnel"), Qt::CaseInsensitive);
}

void DatabaseArea::btnTestURLClick()
{
    if (!CheckConnectionInfo(false))
        return;
    const QString url = comboText(m_tab->edConnectUrl()).trimmed();
    if (url.isEmpty()) {
        form().prompter().warning(QStringLiteral("Please enter the URL."));
        focusIfPossible(m_tab->edConnectUrl());
        return;
    }
    // The proxy comes before the button is disabled: if reading it throws, the button is still
    // usable. Once disabled, the button stays so until the answer arrives, which keeps a second
    // test from overlapping the first.
    applyProxySettings();
    m_tab->btnTestURL()->setEnabled(false);
    m_requester->get(url, [this](const HttpOutcome& outcome) {
        m_tab->btnTestURL()->setEnabled(true);
        // The answer arrives after the click's own guarded call has returned, so the report needs
        // a guard of its own.
        form().guarded([this, &outcome] { reportUrlTest(form().prompter(), outcome); });
        emit testUrlFinished(outcome.ok);
    });
}

// ---------------------------------------------------------------- other handlers

void DatabaseArea::cbDbTypeChange()
{
    m_tab->cbDbTypeChange(form().isActiveWindow());
}

void DatabaseArea::edDbPortChange()
{
    // A blank port is accepted and raises no message, since listing the databases puts the default
    // port of the kind in its place.
    if (m_showing)
        return;
    const QString text = m_tab->edDbPort()->text().trimmed();
    if (!text.isEmpty() && !isIntegerText(text)) {
        form().prompter().error(QStringLiteral("Port number is not a valid integer"));
        focusIfPossible(m_tab->edDbPort());
    }
}

void DatabaseArea::edMappathChange()
{
    // Until a database is loaded there is nothing to store the path in; SaveConnectionInfo writes
    // it after a successful connect.
    if (m_showing || !connected() || !m_engine->hasDatabase())
        return;
    m_engine->setDatabaseValue(QStringLiteral("DBPath"),
                               CleanPath(m_tab->edMappath()->text(), QStringLiteral("\\")));
}

void DatabaseArea::edMappathMouseMove()
{
    form().showStatusHint(m_tab->edMappath(), QStringLiteral("This path is relative to wwwroot."));
}

void DatabaseArea::edConnectURLChange()
{
    if (m_showing || !connected() || !m_engine->hasDatabase())
        return;
    // Stored as typed on each edit; GetHttpUrl trims it when it is read.
    m_engine->setDatabaseValue(QStringLiteral("DBURL"), comboText(m_tab->edConnectUrl()));
}

void DatabaseArea::chkDynamicLoadChange()
{
    // A tick set before the project is initialised is not lost: prepareConnect hands the state of
    // the box to the engine again.
    if (m_showing || !m_engine || !m_engine->ProjInit())
        return;
    m_engine->setDynamicLoadDB(m_tab->chkDynamicLoad()->isChecked());
}

void DatabaseArea::FileOpenEditButtonClick()
{
    pickDatabaseFile(form().prompter(), *m_tab);
}

void DatabaseArea::pickFileInto(QLineEdit* editor)
{
    tavrin::pickFileInto(form().prompter(), editor);
}

void DatabaseArea::edSslCaCertPropertiesButtonClick()
{
    pickFileInto(m_tab->edSslCaCert());
}

void DatabaseArea::edSslCertPropertiesButtonClick()
{
    pickFileInto(m_tab->edSslCert());
}

void DatabaseArea::edSslKeyPropertiesButtonClick()
{
    pickFileInto(m_tab->edSslKey());
}

void DatabaseArea::FileOpenEditDropDown()
{
    // The list is read afresh at each opening, so a file added by the last successful connect
    // shows up.
    replaceComboItems(m_tab->FileOpenEdit(), form().settings().readList(dbMRUList(), DbMRUListSize));
}

void DatabaseArea::cbDbServerDropDown()
{
    replaceComboItems(m_tab->cbDbServer(), recentServers(form().settings()));
}

void DatabaseArea::edConnectURLDropDown()
{
    replaceComboItems(m_tab->edConnectUrl(), form().settings().readList(urlMRUList(), URLMRUListSize));
}

void DatabaseArea::edDSNDropDown()
{
    const OdbcListing listing = odbcDataSources();
    // On failure the box keeps the entries it had and only the error is shown.
    if (!listing.error.isEmpty()) {
        form().prompter().error(listing.error);
        return;
    }
    replaceComboItems(m_tab->edDSN(), listing.dataSources);
}

void DatabaseArea::BtnODBCClick()
{
    // The driver manager's own administrator, where one is installed; without
    // one nothing starts (the data sources live in odbc.ini).
    for (const QString& tool :
         {QStringLiteral("ODBCManageDataSourcesQ5"), QStringLiteral("ODBCManageDataSourcesQ4")}) {
        // The tools are looked up on the PATH in the order given, and the first one found is
        // started; the return keeps a second one from opening.
        const QString program = QStandardPaths::findExecutable(tool);
        if (!program.isEmpty()) {
            form().processRunner().startDetached(program, {}, QDir::homePath());
            return;
        }
    }
}

// ---------------------------------------------------------------- database and schema lists

bool DatabaseArea::cbDbNameDropDown()
{
    // Reads the names while the window waits, unlike the schema list, which goes through
    // m_fetcher. The result is false only when nothing was asked of the engine; after an engine
    // error it is still true, and databaseListFinished tells the two apart.
    if (!CheckConnectionInfo(false))
        return false;
    DatabaseTab& tab = *m_tab;
    const QString kind = tab.selectedKind();
    LoadDbArguments arguments;
    QString defaultPort;
    if (kind == dbkind::MySQL) {
        arguments.dbType = QStringLiteral("MySQL");
        defaultPort = QStringLiteral("3306");
    } else if (kind == dbkind::PostgreSQL) {
        arguments.dbType = QStringLiteral("PostgreSQL");
        defaultPort = QStringLiteral("5432");
    } else if (kind == dbkind::MSSQL) {
        arguments.dbType = QStringLiteral("SQL Server");
        defaultPort = QStringLiteral("1433");
    } else {
        // Other kinds have no list of database names here: SQLite is named by its file, Oracle by
        // its schema and ODBC by its data source.
        return false;
    }
    DatabaseEngine& engine = requireEngine();
    // Emptied before the request, so that a failure does not leave the names of a previously
    // chosen server on offer.
    replaceComboItems(tab.cbDbName(), {});

    arguments.host = comboText(tab.cbDbServer()).trimmed();
    arguments.port = tab.edDbPort()->text().trimmed();
    // A blank port becomes the default of the kind: with PostgreSQL selected and nothing typed,
    // 5432 is passed. The control itself stays blank.
    if (arguments.port.isEmpty())
        arguments.port = defaultPort;
    arguments.uid = tab.edUID()->text().trimmed();
    // As typed, the way Connect passes it: blanks can be part of a password.
    arguments.pwd = tab.edPWD()->text();
    if (tab.chkURLConnect()->isChecked())
        arguments.method = QStringLiteral("URL");
    arguments.url = comboText(tab.edConnectUrl()).trimmed();
    arguments.sslCaCert = tab.edSslCaCert()->text().trimmed();
    arguments.sslCert = tab.edSslCert()->text().trimmed();
    arguments.sslCipherList = tab.edSslCipherList()->text().trimmed();
    arguments.sslKey = tab.edSslKey()->text().trimmed();
    arguments.sslMode = tab.cbSslMode()->currentText().trimmed();

    // The engine reads the list through its schema reader, the same way a
    // load would reach the server (directly or through the remote script).
    QString names;
    QString error;
    {
        // The inner block ends the wait cursor before an error box can open. ProjErr is read at
        // once, before anything else can call the engine.
        OverrideCursorScope cursor;
        names = engine.LoadDatabaseNames(arguments);
        error = engine.ProjErr().trimmed();
    }
    if (!error.isEmpty()) {
        form().prompter().error(error);
    } else {
        // The engine returns the names in one text separated by CR LF; "shop\r\nstock\r\n" gives
        // two entries, because empty parts are dropped.
        replaceComboItems(tab.cbDbName(), names.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
        // The list opens only while the box has the focus, so it does not pop up over another
        // control.
        if (tab.cbDbName()->hasFocus())
            tab.cbDbName()->showPopupNow();
    }
    emit databaseListFinished(error.isEmpty());
    return true;
}

bool DatabaseArea::cbSchemaDropDown()
{
    // One fetch at a time: while the fetcher is busy, a further opening is ignored and the running
    // fetch goes on.
    if (!CheckConnectionInfo(false) || m_fetcher->busy())
        return false;
    DatabaseTab& tab = *m_tab;
    DatabaseListRequest request;
    if (!schemaListRequest(tab, request))
        return false;
    // A PostgreSQL or Oracle list starts afresh: the schema typed before may not exist there.
    if (request.kind == dbkind::PostgreSQL || request.kind == dbkind::Oracle) {
        // clear() empties the list, and the empty edit text makes sure that the typed schema goes
        // too; for the other kinds only the items are replaced.
        tab.cbSchema()->clear();
        tab.cbSchema()->setEditText(QString());
    } else {
        replaceComboItems(tab.cbSchema(), {});
    }

    // Only this box shows the busy cursor, since the fetch leaves the rest of the window usable.
    tab.cbSchema()->setCursor(Qt::BusyCursor);
    // The lambda runs when the fetch is over, after the drop-down's guarded call has returned,
    // which is why the error box gets a guard of its own. schemaListFinished is sent after success
    // and failure alike.
    return m_fetcher->start(request, [this](const DatabaseListResult& result) {
        DropDownComboBox* box = m_tab->cbSchema();
        box->unsetCursor();
        // What was read before a failure is still offered.
        replaceComboItems(box, result.names);
        if (!result.error.isEmpty())
            form().guarded([this, &result] { form().prompter().error(result.error); });
        else if (box->hasFocus())
            box->showPopupNow();
        emit schemaListFinished(result.error.isEmpty());
    });
}

void DatabaseArea::ADOConnectionAfterConnect(data::QueryRunner& connection)
{
    // Does nothing unless an Oracle database with a schema that is not blank is loaded.
    if (!connected() || !m_engine->hasDatabase())
        return;
    const QString schema = m_engine->databaseValue(QStringLiteral("DBSchema"));
    if (schema.trimmed().isEmpty() || GetDbType() != TdbType::dbOracle)
        return;
    // In Oracle the current schema belongs to the session, so it has to be set again on each new
    // connection.
    connection.execute(tavrin::OracleCurrentSchemaSql(schema));
}

// ---------------------------------------------------------------- connecting

void DatabaseArea::addRecentEntry(const QString& section, const QString& entry, int maxCount)
{
    if (entry.isEmpty())
        return;
    // An entry that differs from a stored one only in case is taken as the same and not added a
    // second time.
    form().settings().appendIfMissing(section, entry, maxCount, Qt::CaseInsensitive);
}

bool DatabaseArea::prepareConnect()
{
    DatabaseEngine& engine = requireEngine();
    AppState& state = form().state();
    // The engine needs a project to load into, so one is made first when none is open.
    if (!state.hasProject())
        form().NewProj();
    engine.setDynamicLoadDB(m_tab->chkDynamicLoad()->isChecked());
    // Taken from the tab before the question and before RemoveDB, as the question has to show the
    // old and the new name side by side.
    const QString newName = GetDatabaseName();
    if (!state.databaseName.isEmpty()) {
        QString text;
        if (state.databaseName != newName)
            text = FormatText(
                QStringLiteral("Are you sure you want to remove the current database '%s' and connect "
                               "to '%s'?\r\n\r\nWARNING: If you continue, all current settings (except "
                               "project level settings) will be lost."),
                {state.databaseName, newName});
        else
            text = FormatText(
                QStringLiteral(
                    "Are you sure you want to connect to the database '%s' again?\r\n\r\nWARNING: If you "
                    "continue, all current settings (except project level settings) will be lost. If you "
                    "have altered the database and just want to update the project, you should click "
                    "Tools -> Synchronize."),
                {state.databaseName});
        // Any answer but OK leaves the loaded database and its name untouched.
        if (form().prompter().ask(text, MsgKind::Warning, {DlgButton::Ok, DlgButton::Cancel}) !=
            DlgButton::Ok)
            return false;
        RemoveDB(false);
    }
    // Set only now because RemoveDB clears the name. An empty name returns false, so the caller
    // stops before loading, although the old database has already been removed by then.
    state.databaseName = newName;
    return !newName.isEmpty();
}

void DatabaseArea::connectFailed(const QString& message)
{
    form().prompter().error(message);
    // A name left behind would make the next prepareConnect ask about removing a database that was
    // never loaded.
    form().state().databaseName.clear();
    form().UpdateStatusBar(true);
}

void DatabaseArea::BtnConnectClick()
{
    if (!CheckConnectionInfo(true))
        return;
    // These two kinds take their own path, which insists on a database name and knows the errors
    // of the URL method.
    if (IsMySQLSelected() || IsPostgreSQLSelected()) {
        btnConnectSqlClick();
        return;
    }
    if (!prepareConnect())
        return;
    form().setStatusPanel(4, QStringLiteral("Connecting to database, please wait...") + panelGap,
                          form().statusPanel(4).image);
    try {
        // CheckConnection answers true after a failed load as well, so ProjErr decides whether the
        // connect succeeded. Throwing sends engine errors and exceptions through the same
        // connectFailed below.
        CheckConnection(true);
        const QString error = m_engine->ProjErr();
        if (!error.isEmpty())
            throw std::runtime_error(error.toStdString());
        BrowseData();
        if (m_tree->topLevelItemCount() > 0)
            m_tree->setCurrentItem(m_tree->topLevelItem(0));
        // Recent lists are extended only after a load without errors, so mistyped files and
        // servers do not get into them.
        const QString kind = m_tab->selectedKind();
        if (kind == dbkind::SQLite)
            addRecentEntry(dbMRUList(), comboText(m_tab->FileOpenEdit()).trimmed(), DbMRUListSize);
        else if (kind == dbkind::MSSQL)
            addRecentEntry(serverMRUList(), comboText(m_tab->cbDbServer()).trimmed(), ServerMRUListSize);
        if (QAction* autoSync = form().command(QStringLiteral("dxBarBtnAutoSync")))
            autoSync->setChecked(m_engine->AutoSync());
    } catch (const std::exception& failure) {
        connectFailed(QString::fromUtf8(failure.what()));
    }
}

void DatabaseArea::btnConnectSqlClick()
{
    if (comboText(m_tab->cbDbName()).trimmed().isEmpty()) {
        form().prompter().warning(QStringLiteral("Please select a database."));
        focusIfPossible(m_tab->cbDbName());
        return;
    }
    if (!prepareConnect())
        return;
    form().setStatusPanel(4,
                          QStringLiteral("Connecting to '") + form().state().databaseName +
                              QStringLiteral("', please wait...") + panelGap,
                          form().statusPanel(4).image);
    const bool urlMethod = m_tab->chkURLConnect()->isChecked();
    try {
        CheckConnection(true);
        const QString error = m_engine->ProjErr();
        if (!error.isEmpty()) {
            // Only an error text that starts as an XML document, came over the URL method and is
            // not from a tunnel page gets this treatment. IsHttpTunnel stands last because it
            // makes a web request; if that request fails, its exception goes to connectFailed
            // below.
            if (urlMethod && error.startsWith(QStringLiteral("<?xml"), Qt::CaseInsensitive) &&
                error.contains(QLatin1Char('>')) && !IsHttpTunnel(QString())) {
                // The remote script's error page, shown as the text it is: a
                // message box never renders a remote page or loads what it links.
                MessageRequest request;
                request.kind = MsgKind::Error;
                request.text = error;
                request.markup = false;
                form().prompter().message(request);
                // The same clean-up as in connectFailed, which is not used here because the
                // message has been shown through its own request.
                form().state().databaseName.clear();
                form().UpdateStatusBar(true);
                return;
            }
            throw std::runtime_error(error.toStdString());
        }
        BrowseData();
        addRecentEntry(serverMRUList(), comboText(m_tab->cbDbServer()).trimmed(), ServerMRUListSize);
        if (QAction* autoSync = form().command(QStringLiteral("dxBarBtnAutoSync")))
            autoSync->setChecked(m_engine->AutoSync());
        // The tunnel test again comes last, so the extra web request is made only for a URL
        // connection that brought no tables.
        if (urlMethod && m_engine->tableCount() == 0 && !IsHttpTunnel(QString()))
            form().prompter().warning(QStringLiteral(
                "No tables found. Make sure the database name is correct and that the database has "
                "table(s).\r\n"
                "Use Internet Explorer to test the connection script by going to the URL of the script\r\n"
                "on your server, make sure you can view the database schema in XML. See the help file\r\n"
                "for tutorial and details."));
    } catch (const std::exception& failure) {
        connectFailed(QString::fromUtf8(failure.what()));
    }
}

bool DatabaseArea::CheckConnection(bool closeFirst)
{
    DatabaseEngine& engine = requireEngine();
    // With closeFirst false an existing connection is kept as it is; both connect commands pass
    // true and so force a fresh load.
    if (!closeFirst && connected())
        return true;
    OverrideCursorScope cursor;
    engine.UnLoadDB();
    m_tab->BtnConnect()->setEnabled(false);
    // Runs on return and on exception alike: the Connect button comes back, and the "Connecting"
    // text that the caller put into panel 4 is removed while its image stays.
    ScopeExit restore([this] {
        m_tab->BtnConnect()->setEnabled(true);
        form().setStatusPanel(4, QString(), form().statusPanel(4).image);
    });
    TConnectionInfo info;
    GetConnectionInfo(info);
    engine.LoadDB(loadDbArguments(info));
    if (!engine.ProjErr().isEmpty())
        return true;
    // The tab's values are stored only after a load without errors; before it there may be no
    // database in the engine to hold them.
    SaveConnectionInfo(info);
    form().setStatusPanel(1, form().state().databaseName + panelGap, 4);
    return true;
}

void DatabaseArea::SaveConnectionInfo(const TConnectionInfo& info)
{
    DatabaseEngine& engine = requireEngine();
    if (!engine.hasDatabase())
        return;
    const auto set = [&engine](const char* name, const QString& value) {
        engine.setDatabaseValue(QString::fromLatin1(name), value);
    };
    set("DBName", info.dbName);
    set("DBType", info.dbType);
    set("DBUID", info.dbUID);
    set("DBPwd", info.dbPWD);
    set("DBPath", info.dbPath);
    set("DBPhyPath", info.dbPhyPath);
    set("DBSchema", info.dbSchema);
    set("DBConnstr", info.dbConnStr);
    // Read back from the engine after being set, so that the branches below follow the stored
    // type. They decide which further values the kind uses: host, port, URL and SSL for MySQL and
    // PostgreSQL, only the host for Oracle, host and port for SQL Server.
    const QString t = engine.databaseValue(QStringLiteral("DBType"));
    if (sameText(t, dbkind::MySQL) || sameText(t, dbkind::PostgreSQL)) {
        set("DBHost", info.dbHost);
        set("DBPort", info.portText());
        set("DBConnectionMethod", info.dbConnectMethod);
        set("DBURL", info.URL);
        set("DBEncoding", info.Encoding);
        set("DBSslCaCert", info.dbSslCaCert);
        set("DBSslCert", info.dbSslCert);
        set("DBSslCipherList", info.dbSslCipherList);
        set("DBSslKey", info.dbSslKey);
        set("DBSslMode", info.dbSslMode);
        // For PostgreSQL DBSID repeats the schema, so this has to come after DBSchema has been set
        // above. A name added to this method also belongs in connectionValueNames.
        if (sameText(t, dbkind::PostgreSQL))
            set("DBSID", engine.databaseValue(QStringLiteral("DBSchema")));
    } else if (t.contains(dbkind::Oracle, Qt::CaseInsensitive)) {
        set("DBHost", info.dbHost);
    } else if (t.contains(dbkind::MSSQL, Qt::CaseInsensitive)) {
        set("DBHost", info.dbHost);
        set("DBPort", info.portText());
    }
}

void DatabaseArea::RemoveDB(bool closeApp)
{
    if (connected()) {
        OverrideCursorScope cursor;
        // The tree pane is locked during the unload, so no node can be used while its database
        // goes away; the ScopeExit unlocks it even if the unload throws.
        m_plTreeView->setEnabled(false);
        ScopeExit enable([this] { m_plTreeView->setEnabled(true); });
        m_engine->UnLoadDB();
    }
    // When the program closes, unloading is enough; the controls are not reset.
    if (closeApp)
        return;

    if (m_engine) {
        // The boxes belong to another part of the window and are looked up by name; one that is
        // not found counts as not ticked. With chkSecuUseTbl ticked the type becomes "None", or
        // "Hard Code" if chkSecuHardCode is ticked too; without it the stored type stays.
        const auto* useTable = form().findChild<QCheckBox*>(QStringLiteral("chkSecuUseTbl"));
        const auto* hardCode = form().findChild<QCheckBox*>(QStringLiteral("chkSecuHardCode"));
        const bool table = useTable && useTable->isChecked();
        const bool hard = hardCode && hardCode->isChecked();
        if (table && !hard)
            m_engine->setSecType(QStringLiteral("None"));
        else if (table && hard)
            m_engine->setSecType(QStringLiteral("Hard Code"));
    }

    // Cleared before the status bar is updated below, and before prepareConnect puts the new name
    // in.
    form().state().databaseName.clear();
    ClearTree();
    for (QTreeWidget* grid : {form().fieldsGrid().tlFields(), form().tablesGrid().tlTables()}) {
        // Painting is held back during the clear, so the grid is redrawn once.
        grid->setUpdatesEnabled(false);
        grid->clear();
        grid->setUpdatesEnabled(true);
    }
    form().UpdateStatusBar(true);
    form().pcMain()->setCurrentWidget(form().tsSettings());
    for (const QString& name : {QStringLiteral("dxBarBtnViewTag"), QStringLiteral("dxBarBtnEditTag")})
        if (QAction* action = form().command(name))
            action->setEnabled(false);
    // Asked anew instead of set to false, so the button follows what the engine reports after the
    // unload.
    form().generation().BtnGenerate()->setEnabled(connected());
}

// ---------------------------------------------------------------- synchronising

QStringList DatabaseArea::connectionValueNames() const
{
    // Has to name each value that SaveConnectionInfo can write. A name missing here would keep the
    // tab's value in the project after a synchronisation that the user declined.
    return {QStringLiteral("DBName"),
            QStringLiteral("DBType"),
            QStringLiteral("DBUID"),
            QStringLiteral("DBPwd"),
            QStringLiteral("DBPath"),
            QStringLiteral("DBPhyPath"),
            QStringLiteral("DBSchema"),
            QStringLiteral("DBConnstr"),
            QStringLiteral("DBHost"),
            QStringLiteral("DBPort"),
            QStringLiteral("DBConnectionMethod"),
            QStringLiteral("DBURL"),
            QStringLiteral("DBEncoding"),
            QStringLiteral("DBSslCaCert"),
            QStringLiteral("DBSslCert"),
            QStringLiteral("DBSslCipherList"),
            QStringLiteral("DBSslKey"),
            QStringLiteral("DBSslMode"),
            QStringLiteral("DBSID")};
}

void DatabaseArea::openSyncLog()
{
    const QString log = m_engine->SyncLog();
    // No log, or a log file that is gone, ends quietly, as there is nothing to open.
    if (log.isEmpty() || !QFileInfo(log).isFile())
        return;
    QString error;
    // The viewer runs on its own, so only a failure to start it is reported here. The path is made
    // absolute because the process starts in the folder of the log.
    if (!form().processRunner().startDetached(QStringLiteral("xdg-open"), {QFileInfo(log).absoluteFilePath()},
                                              QFileInfo(log).absolutePath(), {}, &error))
        form().prompter().error(
            error.isEmpty() ? QStringLiteral("The synchronization report cannot be opened.") : error);
}

void DatabaseArea::askToOpenSyncLog(MsgKind kind, const QString& text)
{
    const DlgButton answer = form().prompter().ask(text + QStringLiteral("\r\n\r\n") +
                                                       QStringLiteral("Do you want to view the report of "
                                                                      "synchronization?"),
                                                   kind, {DlgButton::Yes, DlgButton::No});
    if (answer == DlgButton::Yes)
        openSyncLog();
}

bool DatabaseArea::SynchronizeDB(bool checkLinkDb)
{
    DatabaseEngine& engine = requireEngine();
    // Lets pending repaints through before the engine blocks the window, but no clicks or keys, so
    // no other command can start in between.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    {
        OverrideCursorScope cursor;
        engine.SynchronizeDB(checkLinkDb);
    }
    if (engine.ProjErr().isEmpty()) {
        BrowseData();
        return true;
    }
    // After a failure the tree is still rebuilt when the error belongs to a database other than
    // the current one, as the current one may have been synchronised already.
    if (engine.ProjErrDb() != engine.databaseValue(QStringLiteral("DBVar")))
        BrowseData();
    return false;
}

void DatabaseArea::dxBarBtnSyncClick()
{
    if (!form().state().hasProject() || !connected())
        return;
    DatabaseEngine& engine = *m_engine;
    Prompter& prompter = form().prompter();
    QAction* syncButton = form().command(QStringLiteral("dxBarBtnSync"));
    // The early exits call this by hand; once the ScopeExit below exists, it takes over for the
    // remaining ways out.
    const auto enableButton = [syncButton] {
        if (syncButton)
            syncButton->setEnabled(true);
    };
    // Disabled before the events are processed, so the command cannot be started a second time
    // from there.
    if (syncButton)
        syncButton->setEnabled(false);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    const QString k = m_tab->selectedKind();
    const QString t = engine.databaseValue(QStringLiteral("DBType"));
    // The types must be equal apart from case. For SQL Server it is enough that one text contains
    // the other, so a stored type with an addition to the name is accepted too.
    const bool allowed =
        sameText(k, t) || (k == dbkind::MSSQL && (dbkind::MSSQL.contains(t, Qt::CaseInsensitive) ||
                                                  t.contains(dbkind::MSSQL, Qt::CaseInsensitive)));
    if (!allowed) {
        prompter.error(
            QStringLiteral("Changing database type of a project is not allowed. Synchronization cancelled."));
        enableButton();
        return;
    }
    if (!CheckConnectionInfo(true)) {
        enableButton();
        return;
    }

    // The tab's values are what the check compares with, but they become the
    // project's only once the user has agreed to synchronise; otherwise the
    // project's own values come back.
    QHash<QString, QString> previous;
    // The copy has to be taken before SaveConnectionInfo overwrites the values further down.
    for (const QString& name : connectionValueNames())
        previous.insert(name, engine.databaseValue(name));
    const QString previousName = form().state().databaseName;
    bool keep = false;
    // Runs on each way out from here, exceptions included. Unless keep was set, the values that
    // differ are put back together with the database name; in either case the first tree node is
    // selected and the button comes back.
    ScopeExit finish([&] {
        if (!keep) {
            for (auto it = previous.cbegin(); it != previous.cend(); ++it)
                if (engine.databaseValue(it.key()) != it.value())
                    engine.setDatabaseValue(it.key(), it.value());
            form().state().databaseName = previousName;
        }
        if (m_tree->topLevelItemCount() > 0)
            m_tree->setCurrentItem(m_tree->topLevelItem(0));
        enableButton();
    });

    // CheckDB works on the engine's stored values, so the tab's values must be in place before it
    // is called.
    form().state().databaseName = GetDatabaseName();
    SaveConnectionInfo(connectionInfo());

    int r = 0;
    {
        OverrideCursorScope cursor;
        r = engine.CheckDB();
    }
    const QString synchronized =
        QStringLiteral("Project has been successfully synchronized with the database.");
    // 1 or more means that the database differs from the project. Answering No returns with keep
    // still false, so the old connection values come back.
    if (r >= 1) {
        if (prompter.ask(
                QStringLiteral("The database has been altered. Do you want to synchronize this project with "
                               "it?"),
                MsgKind::Confirmation, {DlgButton::Yes, DlgButton::No}) != DlgButton::Yes)
            return;
        // Set before the synchronisation, so the new values stay even if that fails: the project
        // may have been changed in part by then.
        keep = true;
        if (SynchronizeDB(true)) {
            if (!engine.SyncLog().isEmpty())
                askToOpenSyncLog(MsgKind::Information, synchronized);
            else
                prompter.information(synchronized);
        } else if (!engine.ProjErr().trimmed().isEmpty()) {
            askToOpenSyncLog(MsgKind::Error, engine.ProjErr().trimmed());
        }
        return;
    }
    const QString error = engine.ProjErr().trimmed();
    // 0 means "not altered" only when ProjErr is empty too; with an error text the check itself
    // failed, and the old values are restored.
    if (r == 0) {
        if (!error.isEmpty()) {
            prompter.error(engine.ProjErr());
        } else {
            // The check agreed with what the user typed: those values stay.
            keep = true;
            prompter.information(QStringLiteral("The database has not been altered."));
        }
    } else if (r == -1) {
        // For -1 the user is offered the report together with the error; keep is still false, so
        // the project gets its former values back.
        if (!error.isEmpty())
            askToOpenSyncLog(MsgKind::Error, error);
    } else {
        // Any other failure of the check is reported too, never passed over in silence.
        prompter.error(
            error.isEmpty()
                ? QStringLiteral("The database could not be checked against the project (error %1).").arg(r)
                : error);
    }
}

void DatabaseArea::dxBarBtnSyncTableClick(bool fromButton)
{
    QTreeWidgetItem* node = m_tree->currentItem();
    if (!node)
        return;
    // Counts the parents: a top-level node has depth 0, its child 1, and so on.
    const auto level = [](const QTreeWidgetItem* item) {
        int depth = 0;
        for (const QTreeWidgetItem* parent = item->parent(); parent; parent = parent->parent())
            ++depth;
        return depth;
    };
    // A node at depth 3 is taken to lie inside a table, so its parent gives the table name. The
    // engine is then called with the text of the node's first column.
    if (level(node) == 3)
        node = node->parent();
    const QString name = node->text(0);
    DatabaseEngine& engine = requireEngine();

    if (fromButton) {
        // 1 or more means altered and goes on to the synchronisation. A lower result ends here
        // with a message: the custom error of a linked table first, then the engine's error, and
        // "not altered" only when both are empty.
        const int r = engine.CheckTable(name);
        if (r < 1) {
            const bool linked = node->parent() && node->parent()->text(0) == QLatin1String("Linked Tables");
            const std::optional<QString> customError =
                engine.tableValue(name, QStringLiteral("TblCustomError"));
            if (linked && customError && !customError->isEmpty()) {
                form().prompter().error(*customError);
                return;
            }
            // A check that failed (the object gone from the database, the
            // server refusing) says so; only a clean check means "not altered".
            const QString error = engine.ProjErr().trimmed();
            if (!error.isEmpty()) {
                form().prompter().error(error);
                return;
            }
            form().prompter().information(QStringLiteral("The table '") + name +
                                          QStringLiteral("' has not been altered."));
            return;
        }
    }
    // Linked tables are synchronised by a call of their own; a table with no stored type is
    // treated as an ordinary one.
    const std::optional<QString> type = engine.tableValue(name, QStringLiteral("TblType"));
    if (type && *type == QLatin1String("LINKTABLE"))
        engine.SyncLinkTable(name);
    else
        engine.SyncTable(name);
    // The engine reports a failed synchronisation only through ProjErr; it is
    // shown whoever asked, never passed over as a success.
    const QString error = engine.ProjErr().trimmed();
    // The error was copied before this call, because redrawing the node goes back to the engine
    // and could replace the text in ProjErr.
    TreeView1Change(node);
    if (!error.isEmpty())
        form().prompter().error(error);
    else if (fromButton)
        form().prompter().information(
            QStringLiteral("The table '") + name +
            QStringLiteral("' has been successfully synchronized with the database."));
}

void DatabaseArea::dxBarBtnAutoSyncClick()
{
    QAction* autoSync = form().command(QStringLiteral("dxBarBtnAutoSync"));
    // The engine is asked for only when the command exists. This is the way from the button to the
    // engine; after a connect the button is set from the engine instead.
    if (autoSync)
        requireEngine().setAutoSync(autoSync->isChecked());
}

} // namespace tavrin
