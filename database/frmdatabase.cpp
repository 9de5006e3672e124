/*
 * Collects the connection values of a linked database in a dialog, checks them and registers them
 * with the project engine. OK runs CheckLinkConnection and then SaveLinkDatabase, which reads the
 * controls into a TConnectionInfo, converts that with engineValues and either adds a link or
 * synchronises the one held in Db. Db decides between the two, so SetConnectionInfo has to run
 * before the dialog is shown for an existing link. The drop-down handlers refill their lists on
 * opening, from the engine, the list reader, the ODBC sources or saved recent entries.
 */
#include "frmdatabase.h"

#include "connectionform.h"
#include "databasetab.h"
#include "dbkinds.h"
#include "dropdowncombobox.h"
#include "odbcsources.h"
#include "urlrequester.h"

#include "app/databasearea.h"
#include "app/guards.h"
#include "app/mainform.h"
#include "app/prompter.h"

#include "database/data/dmunidac.h"
#include "platform/processrunner.h"
#include "platform/settingsstore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace tavrin {

namespace {

QString comboText(const QComboBox* box)
{
    return box->currentText();
}

qelvo20::client::DatabaseConnection engineValues(const TConnectionInfo& info)
{
    const LoadDbArguments arguments = loadDbArguments(info);
    qelvo20::client::DatabaseConnection values;
    values.dbName = arguments.dbName;
    values.dbType = arguments.dbType;
    values.path = arguments.path;
    values.phyPath = arguments.phyPath;
    values.useServerMapPath = arguments.useServerMapPath;
    values.connStr = arguments.connStr;
    values.schema = arguments.schema;
    values.host = arguments.host;
    values.port = arguments.port;
    values.uid = arguments.uid;
    values.pwd = arguments.pwd;
    // A linked database keeps its schema as its SID as well.
    values.sid = info.dbSchema;
    values.method = arguments.method;
    values.url = arguments.url;
    values.encoding = arguments.encoding;
    values.sslCaCert = arguments.sslCaCert;
    values.sslCert = arguments.sslCert;
    values.sslCipherList = arguments.sslCipherList;
    values.sslKey = arguments.sslKey;
    values.sslMode = arguments.sslMode;
    return values;
}

} // namespace

TfrmDatabase::TfrmDatabase(TMainForm& form, QWidget* parent)
    : QDialog(parent ? parent : &form), m_form(form), m_requester(new UrlRequester(this)),
      m_listReader(readDatabaseList)
{
    setObjectName(QStringLiteral("frmDatabase"));
    setWindowTitle(tr("Database Connection"));
    m_tab = new DatabaseTab(this);
    m_tab->layoutItem(QStringLiteral("lciLoadTable"))->hide();
    m_tab->layoutItem(QStringLiteral("lciBtnConnect"))->hide();
    m_tab->edPWD()->setEchoMode(QLineEdit::Password);
    m_tab->btnTestURL()->setText(tr("Test"));
    // The kinds the main window offers, in its order.
    QStringList kinds;
    const QComboBox* mainKinds = form.databaseArea().cbDbType();
    for (int index = 0; index < mainKinds->count(); ++index)
        kinds << mainKinds->itemText(index);
    // An empty main combo box falls back to the database area's own list. This runs before
    // kindChanged is connected, so cbDbTypeChange is called by hand at the end of the constructor.
    m_tab->setDatabaseKinds(kinds.isEmpty() ? form.databaseArea().databaseKinds() : kinds);
    m_tab->edMappath()->setToolTip(QStringLiteral("This path is relative to wwwroot."));

    // Both buttons get ActionRole, so the button box emits neither accepted nor rejected for them:
    // OK closes the dialog only when btnOKClick calls accept(), and Cancel is wired to reject()
    // below.
    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(tr("Connect"), QDialogButtonBox::ActionRole);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setDefault(true);
    m_cancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::ActionRole);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tab, 1);
    layout->addWidget(buttons);

    // Turns a member handler into a slot that runs inside the main form's guarded(). The pointer
    // is captured by value because the lambda outlives the constructor.
    const auto guardedCall = [this](void (TfrmDatabase::*handler)()) {
        return [this, handler] { m_form.guarded([this, handler] { (this->*handler)(); }); };
    };
    connect(m_ok, &QPushButton::clicked, this, guardedCall(&TfrmDatabase::btnOKClick));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_tab, &DatabaseTab::kindChanged, this, [this] { m_tab->cbDbTypeChange(isActiveWindow()); });
    connect(m_tab->btnTestURL(), &QPushButton::clicked, this, guardedCall(&TfrmDatabase::btnTestClick));
    connect(m_tab->FileOpenEditButton(), &QToolButton::clicked, this,
            guardedCall(&TfrmDatabase::FileOpenEditButtonClick));
    connect(m_tab->BtnODBC(), &QToolButton::clicked, this, guardedCall(&TfrmDatabase::BtnODBCClick));
    // The pick buttons are found by name: the editor's object name with "Button" appended.
    // Renaming either one breaks the link silently, because a button that is not found is skipped.
    for (QLineEdit* editor : {m_tab->edSslCaCert(), m_tab->edSslCert(), m_tab->edSslKey()}) {
        if (auto* button = m_tab->findChild<QToolButton*>(editor->objectName() + QStringLiteral("Button")))
            connect(button, &QToolButton::clicked, this, [this, editor] {
                m_form.guarded([this, editor] { pickFileInto(m_form.prompter(), editor); });
            });
    }
    const auto dropDown = [this](void (TfrmDatabase::*handler)()) {
        return [this, handler] {
            m_form.guarded([this, handler] { (this->*handler)(); });
            return true;
        };
    };
    m_tab->FileOpenEdit()->setDropDownHandler(dropDown(&TfrmDatabase::FileOpenEditDropDown));
    m_tab->cbDbServer()->setDropDownHandler(dropDown(&TfrmDatabase::cbDbServerDropDown));
    m_tab->edConnectUrl()->setDropDownHandler(dropDown(&TfrmDatabase::edConnectURLDropDown));
    m_tab->edDSN()->setDropDownHandler(dropDown(&TfrmDatabase::edDSNDropDown));
    m_tab->cbDbName()->setDropDownHandler(dropDown(&TfrmDatabase::cbDbNameDropDown));
    m_tab->cbSchema()->setDropDownHandler(dropDown(&TfrmDatabase::cbSchemaDropDown));
    m_tab->cbDbTypeChange(false);
}

TfrmDatabase::~TfrmDatabase() = default;

const qelvo20::client::EngineApp& TfrmDatabase::fen() const
{
    if (!m_form.state().hasFen())
        throw std::runtime_error("This command needs the project engine, which is not available.");
    return m_form.state().fen;
}

void TfrmDatabase::keyPressEvent(QKeyEvent* event)
{
    // Escape must not throw away what was typed; Cancel closes.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmDatabase::setSynchronizeCaption()
{
    m_ok->setText(tr("Synchronize"));
    m_ok->setFixedWidth(100);
}

// ---------------------------------------------------------------- reading, filling, checking

QString TfrmDatabase::GetLinkDatabaseName() const
{
    // The name a link goes by depends on the kind; kinds not listed here use the database box. An
    // empty result makes btnOKClick skip the registration.
    const QString kind = m_tab->selectedKind();
    // SQLite keeps just the file name: /data/shop.db gives shop.db.
    if (kind == dbkind::SQLite)
        return QFileInfo(comboText(m_tab->FileOpenEdit())).fileName();
    if (kind == dbkind::Oracle)
        return comboText(m_tab->cbSchema());
    // Data source names are upper-cased, so northwind and Northwind both give NORTHWIND.
    if (kind == dbkind::ODBC)
        return comboText(m_tab->edDSN()).toUpper();
    return comboText(m_tab->cbDbName());
}

void TfrmDatabase::GetConnectionInfo(TConnectionInfo& info) const
{
    readConnectionControls(*m_tab, GetLinkDatabaseName(), info);
}

void TfrmDatabase::SetConnectionInfo(const qelvo20::client::EngineDatabase& database)
{
    Db = database;
    if (!database.isNull()) {
        fillConnectionControls(
            *m_tab,
            [&database](const char* name) { return database.GetV(QString::fromLatin1(name)).toString(); },
            true);
    }
    // A new link, or a stored kind that matches no entry, may leave no kind selected; the first
    // entry is taken then. The URL state is updated last, so it sees the final kind and values.
    if (m_tab->selectedKind().isEmpty() && m_tab->cbDbType()->count() > 0)
        m_tab->cbDbType()->setCurrentIndex(0);
    m_tab->chkURLConnectChange();
}

bool TfrmDatabase::CheckLinkConnection(bool checkDb)
{
    // OK passes true for checkDb because it needs the complete set of values. Reading the database
    // names and testing the URL pass false, since they are used before a database has been named.
    ConnectionCheckRules rules;
    rules.checkDb = checkDb;
    rules.mssql = m_tab->selectedKind().contains(dbkind::MSSQL, Qt::CaseInsensitive);
    rules.oracleServiceMessage = QStringLiteral("Please enter service name.");
    return checkConnectionControls(*m_tab, m_form.prompter(), rules);
}

// ---------------------------------------------------------------- database and schema lists

void TfrmDatabase::cbDbNameDropDown()
{
    if (!CheckLinkConnection(false))
        return;
    DatabaseTab& tab = *m_tab;
    // The old names and the typed one are dropped before the engine is asked, so names from
    // another server cannot stay behind when the call fails.
    replaceComboItems(tab.cbDbName(), {});
    tab.cbDbName()->setEditText(QString());
    const QString kind = tab.selectedKind();
    const QString port = tab.edDbPort()->text().trimmed();
    qelvo20::client::DatabaseConnection values;
    // An empty port box gets the kind's usual port: MySQL without one uses 3306, while a typed
    // 3307 is kept. Oracle has no default here and may pass an empty port. Other kinds leave type
    // and port unset.
    if (kind == dbkind::MySQL) {
        values.dbType = QStringLiteral("MySQL");
        values.port = port.isEmpty() ? QStringLiteral("3306") : port;
    } else if (kind == dbkind::PostgreSQL) {
        values.dbType = QStringLiteral("PostgreSQL");
        values.port = port.isEmpty() ? QStringLiteral("5432") : port;
    } else if (kind == dbkind::Oracle) {
        values.dbType = QStringLiteral("Oracle");
        values.port = port;
    } else if (kind == dbkind::MSSQL) {
        values.dbType = QStringLiteral("SQL Server");
        values.port = port.isEmpty() ? QStringLiteral("1433") : port;
    }
    values.host = comboText(tab.cbDbServer()).trimmed();
    values.uid = tab.edUID()->text().trimmed();
    // As typed, the way OK passes it: blanks can be part of a password.
    values.pwd = tab.edPWD()->text();
    values.method = tab.chkURLConnect()->isChecked() ? QStringLiteral("URL") : QString();
    values.url = comboText(tab.edConnectUrl()).trimmed();
    values.sslCaCert = tab.edSslCaCert()->text().trimmed();
    values.sslCert = tab.edSslCert()->text().trimmed();
    values.sslCipherList = tab.edSslCipherList()->text().trimmed();
    values.sslKey = tab.edSslKey()->text().trimmed();
    values.sslMode = tab.cbSslMode()->currentText().trimmed();
    QString names;
    QString error;
    {
        // The scope ends before the error box opens, so the box does not appear under the wait
        // cursor. ProjErr is read straight after the call, before another engine call can replace
        // it.
        OverrideCursorScope cursor;
        names = fen().LoadDatabaseNames(values);
        error = fen().Project().ProjErr();
    }
    if (!error.isEmpty()) {
        m_form.prompter().error(error);
        return;
    }
    // The names come one per line, with either line ending. Skipping empty parts drops the piece
    // after a final break: "shop\r\ncrm\n" gives shop and crm.
    replaceComboItems(tab.cbDbName(),
                      names.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts));
}

void TfrmDatabase::cbSchemaDropDown()
{
    DatabaseTab& tab = *m_tab;
    // For Oracle, GetLinkDatabaseName returns the schema itself, so the check must not ask for it
    // before the schemas have been listed.
    if (!CheckLinkConnection(tab.selectedKind() != dbkind::Oracle))
        return;
    DatabaseListRequest request;
    if (!schemaListRequest(tab, request))
        return;
    DatabaseListResult result;
    {
        OverrideCursorScope cursor;
        replaceComboItems(tab.cbSchema(), {});
        tab.cbSchema()->setEditText(QString());
        result = m_listReader(request);
    }
    // Names that did arrive are listed even when the reader also reports an error.
    replaceComboItems(tab.cbSchema(), result.names);
    if (!result.error.isEmpty())
        m_form.prompter().error(result.error);
}

// ---------------------------------------------------------------- registering

bool TfrmDatabase::SaveLinkDatabase(QString* error)
{
    // The error pointer must not be null, since both branches below write through it. If fen()
    // throws, the string is left alone and the exception reaches the caller.
    OverrideCursorScope cursor;
    // OK stays disabled while the engine works, so a second press cannot start another
    // registration. Restore enables it again on a normal return and on an exception alike.
    m_ok->setEnabled(false);
    struct Restore
    {
        QPushButton* button;
        ~Restore() { button->setEnabled(true); }
    } restore{m_ok};

    TConnectionInfo info;
    GetConnectionInfo(info);
    const qelvo20::client::DatabaseConnection values = engineValues(info);
    const qelvo20::client::EngineApp& engine = fen();
    bool saved = false;
    // A set Db means an existing link, synchronised under its id. Otherwise the engine adds one,
    // and success takes both an empty error and a returned id.
    if (!Db.isNull()) {
        engine.SyncLinkDB(Db.DBID(), values);
        *error = engine.Project().ProjErr();
        saved = error->isEmpty();
    } else {
        const QString id = engine.LoadLinkDB(values);
        *error = engine.Project().ProjErr();
        saved = error->isEmpty() && !id.isEmpty();
        // Db now refers to the new link: the opener picks it up from here, and a further call
        // would synchronise it instead of adding it again.
        if (saved)
            Db = engine.Project().LINKDBS().Item(QVariant(id));
    }
    // Recent entries are stored only after success, so a server or file that failed does not get
    // into the lists. Comparison ignores case: DBHOST is not added beside dbhost. Oracle and ODBC
    // links store nothing.
    if (saved) {
        const QString kind = m_tab->selectedKind();
        platform::SettingsStore& settings = m_form.settings();
        if (kind == dbkind::SQLite) {
            const QString file = comboText(m_tab->FileOpenEdit()).trimmed();
            if (!file.isEmpty())
                settings.appendIfMissing(fileMRUList(), file, FileMRUListSize, Qt::CaseInsensitive);
        } else if (kind == dbkind::MSSQL || kind == dbkind::MySQL || kind == dbkind::PostgreSQL) {
            const QString server = comboText(m_tab->cbDbServer()).trimmed();
            if (!server.isEmpty())
                settings.appendIfMissing(DatabaseArea::serverMRUList(), server,
                                         DatabaseArea::ServerMRUListSize, Qt::CaseInsensitive);
        }
    }
    return saved;
}

void TfrmDatabase::btnOKClick()
{
    if (!CheckLinkConnection(true))
        return;
    // Only the engine's answer to this press counts: an error left from an earlier call must not
    // keep the dialog open.
    QString error;
    bool saved = true;
    // Exceptions, such as the one for a missing engine, are shown here and leave the dialog open
    // with the typed values.
    try {
        if (!GetLinkDatabaseName().isEmpty())
            saved = SaveLinkDatabase(&error);
    } catch (const std::exception& failure) {
        m_form.prompter().error(QString::fromUtf8(failure.what()));
        return;
    }
    if (!error.isEmpty()) {
        MessageRequest request;
        request.kind = MsgKind::Error;
        request.text = error;
        // An error page of the remote connection script is shown as the text it is: never
        // rendered, nothing it links is loaded.
        request.markup = false;
        m_form.prompter().message(request);
        return;
    }
    if (saved)
        accept();
}

// ---------------------------------------------------------------- other handlers

void TfrmDatabase::btnTestClick()
{
    if (!CheckLinkConnection(false))
        return;
    const QString url = comboText(m_tab->edConnectUrl()).trimmed();
    if (url.isEmpty()) {
        m_form.prompter().warning(QStringLiteral("Please enter the URL."));
        focusIfPossible(m_tab->edConnectUrl());
        return;
    }
    m_tab->btnTestURL()->setEnabled(false);
    m_requester->get(url, [this](const HttpOutcome& outcome) {
        // Enabled before the outcome is reported, so that trouble in the report cannot leave the
        // button disabled. The signal comes last, after the message.
        m_tab->btnTestURL()->setEnabled(true);
        m_form.guarded([this, &outcome] { reportUrlTest(m_form.prompter(), outcome); });
        emit testFinished(outcome.ok);
    });
}

void TfrmDatabase::cbDbServerDropDown()
{
    replaceComboItems(m_tab->cbDbServer(), recentServers(m_form.settings()));
}

void TfrmDatabase::FileOpenEditDropDown()
{
    replaceComboItems(m_tab->FileOpenEdit(), m_form.settings().readList(fileMRUList(), FileMRUListSize));
}

void TfrmDatabase::edConnectURLDropDown()
{
    replaceComboItems(m_tab->edConnectUrl(),
                      m_form.settings().readList(DatabaseArea::urlMRUList(), DatabaseArea::URLMRUListSize));
}

void TfrmDatabase::edDSNDropDown()
{
    const OdbcListing listing = odbcDataSources();
    if (!listing.error.isEmpty()) {
        m_form.prompter().error(listing.error);
        return;
    }
    replaceComboItems(m_tab->edDSN(), listing.dataSources);
}

void TfrmDatabase::FileOpenEditButtonClick()
{
    pickDatabaseFile(m_form.prompter(), *m_tab);
}

void TfrmDatabase::BtnODBCClick()
{
    // The driver manager's own administrator, where one is installed; failures are of no
    // consequence here.
    for (const QString& tool :
         {QStringLiteral("ODBCManageDataSourcesQ5"), QStringLiteral("ODBCManageDataSourcesQ4")}) {
        // findExecutable gives an empty string when the tool is not on the search path, and the
        // next name is tried. The first one found is started detached, so it does not depend on
        // the dialog staying open.
        const QString program = QStandardPaths::findExecutable(tool);
        if (!program.isEmpty()) {
            m_form.processRunner().startDetached(program, {}, QDir::homePath());
            return;
        }
    }
}

} // namespace tavrin
