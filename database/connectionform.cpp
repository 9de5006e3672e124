/*
 * Checks the controls of a database tab, copies them into a connection record and fills them again
 * from stored values; it also prepares the schema list request and serves the file pickers. The
 * selected kind of database steers most of this, because the kinds share controls but use
 * different subsets of them. readConnectionControls copies without validating: the tests for blank
 * fields are in checkConnectionControls. Messages and file dialogs go through the Prompter passed
 * in, and nothing is kept here between calls, since the state lives in the tab.
 */
#include "connectionform.h"

#include "databasetab.h"
#include "dbkinds.h"
#include "dropdowncombobox.h"
#include "urlrequester.h"

#include "database/data/dmunidac.h"
#include "platform/settingsstore.h"

#include "app/prompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>

namespace tavrin {

namespace {

bool sameText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// For an editable box this is the text in its edit field, so a name that was typed and is not in
// the list counts as well.
QString comboText(const QComboBox* box)
{
    return box->currentText();
}

} // namespace

// The result is false in every case, so that a failed check can report, move the focus and return
// in one statement. Visibility is asked relative to the window, which also works before the window
// is shown; a null, disabled or hidden editor is left alone.
bool focusIfPossible(QWidget* editor)
{
    if (editor && editor->isEnabled() && editor->isVisibleTo(editor->window()))
        editor->setFocus();
    return false;
}

// Stops at the first problem, shows one message and returns false; true means that no check
// failed. MySQL and PostgreSQL are settled entirely in the first block, so the checks after it
// concern the other kinds. The order decides which message the user sees when several fields are
// blank.
bool checkConnectionControls(DatabaseTab& tab, Prompter& prompter, const ConnectionCheckRules& rules)
{
    const QString kind = tab.selectedKind();
    if (kind == dbkind::MySQL || kind == dbkind::PostgreSQL) {
        if (comboText(tab.cbDbServer()).trimmed().isEmpty()) {
            prompter.warning(QStringLiteral("Please enter host or server name or IP."));
            return focusIfPossible(tab.cbDbServer());
        }
        if (rules.checkDb && comboText(tab.cbDbName()).trimmed().isEmpty()) {
            prompter.warning(QStringLiteral("Please select a database."));
            return focusIfPossible(tab.cbDbName());
        }
        return true;
    }
    if (kind.isEmpty()) {
        prompter.information(QStringLiteral("Please select a database type first."));
        return focusIfPossible(tab.cbDbType());
    }
    if (kind == dbkind::SQLite && comboText(tab.FileOpenEdit()).trimmed().isEmpty()) {
        prompter.information(QStringLiteral("Please select a database first."));
        return focusIfPossible(tab.FileOpenEdit());
    }
    if (kind == dbkind::ODBC && comboText(tab.edDSN()).trimmed().isEmpty()) {
        prompter.information(QStringLiteral("Please select a database first."));
        return focusIfPossible(tab.edDSN());
    }
    if (kind == dbkind::Oracle && tab.edOracleServiceName()->text().trimmed().isEmpty()) {
        prompter.information(rules.oracleServiceMessage);
        return focusIfPossible(tab.edOracleServiceName());
    }
    // These two checks follow the caller's rules.mssql flag, not the selected kind. The database
    // name is asked for only if rules.checkDb is set as well, so a caller that needs just the
    // server can leave it blank.
    if (rules.mssql && comboText(tab.cbDbServer()).trimmed().isEmpty()) {
        prompter.information(QStringLiteral("Please enter server name or IP."));
        return focusIfPossible(tab.cbDbServer());
    }
    if (rules.checkDb && rules.mssql && comboText(tab.cbDbName()).trimmed().isEmpty()) {
        prompter.information(QStringLiteral("Please enter database name."));
        return focusIfPossible(tab.cbDbName());
    }
    if (rules.checkDb && kind == dbkind::Oracle && comboText(tab.cbSchema()).trimmed().isEmpty()) {
        prompter.information(QStringLiteral("Please enter schema name."));
        return focusIfPossible(tab.cbSchema());
    }
    // A blank path was already turned away above, so this concerns a path that names no existing
    // file; a folder fails too. The text is selected so that typing replaces it.
    if (kind == dbkind::SQLite && !QFileInfo(comboText(tab.FileOpenEdit()).trimmed()).isFile()) {
        prompter.error(QStringLiteral("Database does not exist."));
        tab.FileOpenEdit()->lineEdit()->selectAll();
        return focusIfPossible(tab.FileOpenEdit());
    }
    return true;
}

// The record is reset first, so no value of an earlier kind survives. The database name comes from
// the caller and is not read from the tab.
void readConnectionControls(const DatabaseTab& tab, const QString& dbName, TConnectionInfo& info)
{
    info = TConnectionInfo();
    info.dbName = dbName;
    info.dbUID = tab.edUID()->text();
    info.dbPWD = tab.edPWD()->text();

    const QString kind = tab.selectedKind();
    if (kind == dbkind::MySQL || kind == dbkind::PostgreSQL) {
        const bool mysql = kind == dbkind::MySQL;
        info.dbType = mysql ? dbkind::MySQL : dbkind::PostgreSQL;
        info.dbHost = comboText(tab.cbDbServer()).trimmed();
        bool ok = false;
        const int port = tab.edDbPort()->text().trimmed().toInt(&ok);
        // A port that is not a number falls back to the kind's default: "3307" gives 3307, while a
        // blank field or "abc" gives 3306 for MySQL and 5432 for PostgreSQL.
        info.dbPort = ok ? port : (mysql ? 3306 : 5432);
        info.dbConnectMethod =
            tab.chkURLConnect()->isChecked() ? QStringLiteral("URL") : QStringLiteral("DIRECT");
        info.URL = comboText(tab.edConnectUrl()).trimmed();
        info.dbSslCaCert = tab.edSslCaCert()->text();
        info.dbSslCert = tab.edSslCert()->text();
        info.dbSslCipherList = tab.edSslCipherList()->text();
        info.dbSslKey = tab.edSslKey()->text();
        info.dbSslMode = tab.cbSslMode()->currentText();
        // The schema is copied for PostgreSQL only. The return below also skips the path fields at
        // the end, which stay at their defaults for both of these servers.
        if (!mysql)
            info.dbSchema = comboText(tab.cbSchema());
        return;
    }
    if (kind == dbkind::MSSQL) {
        info.dbType = kind;
        info.dbHost = comboText(tab.cbDbServer()).trimmed();
        info.dbPort = tab.edDbPort()->text().trimmed();
        info.dbConnStr.clear();
    } else if (kind == dbkind::Oracle) {
        info.dbType = dbkind::Oracle;
        // Oracle has no separate host field: the service name travels as the host, and
        // fillConnectionControls reads it back from DBHost.
        info.dbHost = tab.edOracleServiceName()->text().trimmed();
    } else if (kind == dbkind::SQLite) {
        info.dbType = QStringLiteral("SQLITE");
    } else if (kind == dbkind::ODBC) {
        info.dbType = dbkind::ODBC;
        // The password travels once, in dbPWD, which the engine keeps as a secret.
        info.dbConnStr = odbcConnectionString(comboText(tab.edDSN()), tab.edUID()->text());
    } else {
        // With no known kind the record keeps only the database name, user and password, and its
        // type stays at the default.
        return;
    }
    info.dbPath = tab.edMappath()->text();
    info.dbPhyPath = comboText(tab.FileOpenEdit());
    info.dbSchema = comboText(tab.cbSchema());
}

// Writes only the controls that belong to the stored type; an unknown type changes nothing. The
// type tests differ: ACCESS, ODBC and Oracle must match in case, SQLite, MySQL and PostgreSQL
// match in any case, and for MSSQL it is enough that the type contains the name.
void fillConnectionControls(DatabaseTab& tab, const StoredValue& value, bool hostFirst)
{
    const auto setCombo = [](QComboBox* box, const QString& text) { box->setEditText(text); };
    const QString t = value("DBType");
    const QString c = value("DBConnstr");
    if (t == QLatin1String("ACCESS")) {
        // Access is not offered: no kind is selected, and the first one is taken below.
        tab.selectKind(QStringLiteral("Microsoft Access"));
        tab.edMappath()->setText(value("DBPath"));
        setCombo(tab.FileOpenEdit(), value("DBPhyPath"));
        tab.edPWD()->setText(value("DBPwd"));
    } else if (sameText(t, dbkind::SQLite)) {
        tab.selectKind(dbkind::SQLite);
        tab.edMappath()->setText(value("DBPath"));
        setCombo(tab.FileOpenEdit(), value("DBPhyPath"));
    } else if (t.contains(dbkind::MSSQL, Qt::CaseInsensitive)) {
        tab.selectKind(dbkind::MSSQL);
        setCombo(tab.cbDbServer(), value("DBHost"));
        tab.edDbPort()->setText(value("DBPort"));
        tab.edUID()->setText(value("DBUID"));
        tab.edPWD()->setText(value("DBPwd"));
        setCombo(tab.cbDbName(), value("DBName"));
        setCombo(tab.cbSchema(), value("DBSchema"));
    } else if (sameText(t, dbkind::MySQL) || sameText(t, dbkind::PostgreSQL)) {
        const bool mysql = sameText(t, dbkind::MySQL);
        tab.selectKind(mysql ? dbkind::MySQL : dbkind::PostgreSQL);
        tab.chkURLConnect()->setChecked(sameText(value("DBConnectionMethod"), QStringLiteral("URL")));
        setCombo(tab.edConnectUrl(), value("DBURL"));
        // Chooses one source for server, port, user, password and database together, so the two
        // are never mixed. With DBHost "db1" and a connection string naming "db2", hostFirst true
        // takes db1 and the separate values; hostFirst false takes db2, because the string is not
        // blank.
        const bool fromString = hostFirst ? value("DBHost").isEmpty() : !c.trimmed().isEmpty();
        if (fromString) {
            setCombo(tab.cbDbServer(), GetConnStrValue(c, QStringLiteral("Server")));
            tab.edDbPort()->setText(GetConnStrValue(c, QStringLiteral("Port")));
            tab.edUID()->setText(GetConnStrValue(c, QStringLiteral("Uid")));
            tab.edPWD()->setText(GetConnStrValue(c, QStringLiteral("Pwd")));
            setCombo(tab.cbDbName(), GetConnStrValue(c, QStringLiteral("Database")));
        } else {
            setCombo(tab.cbDbServer(), value("DBHost"));
            tab.edDbPort()->setText(value("DBPort"));
            tab.edUID()->setText(value("DBUID"));
            tab.edPWD()->setText(value("DBPwd"));
            setCombo(tab.cbDbName(), value("DBName"));
        }
        tab.edSslCaCert()->setText(value("DBSslCaCert"));
        tab.edSslCert()->setText(value("DBSslCert"));
        tab.edSslCipherList()->setText(value("DBSslCipherList"));
        tab.edSslKey()->setText(value("DBSslKey"));
        // A stored mode that is not in the list, or differs in case, makes findText return -1,
        // which leaves the box with no selection.
        tab.cbSslMode()->setCurrentIndex(
            tab.cbSslMode()->findText(value("DBSslMode"), Qt::MatchExactly | Qt::MatchCaseSensitive));
        if (!mysql)
            setCombo(tab.cbSchema(), value("DBSchema"));
    } else if (t == QLatin1String("ODBC")) {
        tab.selectKind(dbkind::ODBC);
        setCombo(tab.edDSN(), value("DBName"));
        tab.edUID()->setText(value("DBUID"));
        tab.edPWD()->setText(value("DBPwd"));
    } else if (t == QLatin1String("Oracle")) {
        tab.selectKind(dbkind::Oracle);
        // The separate values win when DBHost is filled; otherwise service name, user and password
        // all come from the connection string.
        if (!value("DBHost").isEmpty()) {
            tab.edOracleServiceName()->setText(value("DBHost"));
            tab.edUID()->setText(value("DBUID"));
            tab.edPWD()->setText(value("DBPwd"));
        } else {
            tab.edOracleServiceName()->setText(GetConnStrValue(c, QStringLiteral("Data Source")));
            tab.edUID()->setText(GetConnStrValue(c, QStringLiteral("User Id")));
            tab.edPWD()->setText(GetConnStrValue(c, QStringLiteral("Password")));
        }
        setCombo(tab.cbSchema(), value("DBSchema"));
    }
}

// Returns true for MSSQL, PostgreSQL and Oracle. For other kinds it returns false, but the request
// has by then been reset and given its purpose, kind and settings path, so callers must go by the
// result.
bool schemaListRequest(const DatabaseTab& tab, DatabaseListRequest& request)
{
    const QString kind = tab.selectedKind();
    request = DatabaseListRequest();
    request.what = DatabaseListRequest::What::Schemas;
    request.kind = kind;
    request.registryPath = TdmUniDac::generalSettingsPath();
    if (kind.contains(dbkind::MSSQL, Qt::CaseInsensitive) || kind == dbkind::PostgreSQL) {
        // The URL is set only for PostgreSQL with the URL box checked; otherwise httpUrl keeps its
        // default.
        if (kind == dbkind::PostgreSQL && tab.chkURLConnect()->isChecked())
            request.httpUrl = comboText(tab.edConnectUrl()).trimmed();
        request.server = comboText(tab.cbDbServer());
        request.port = tab.edDbPort()->text();
        request.user = tab.edUID()->text();
        request.password = tab.edPWD()->text();
        request.database = comboText(tab.cbDbName());
        request.sslCaCert = tab.edSslCaCert()->text();
        request.sslCert = tab.edSslCert()->text();
        request.sslCipherList = tab.edSslCipherList()->text();
        request.sslKey = tab.edSslKey()->text();
        request.sslMode = tab.cbSslMode()->currentText();
        return true;
    }
    if (kind == dbkind::Oracle) {
        request.server = tab.edOracleServiceName()->text().trimmed();
        request.user = tab.edUID()->text();
        request.password = tab.edPWD()->text();
        return true;
    }
    return false;
}

void reportUrlTest(Prompter& prompter, const HttpOutcome& outcome)
{
    if (outcome.ok) {
        prompter.information(QStringLiteral("Test URL succeeded."));
        return;
    }
    QString text = QStringLiteral("Test URL failed: ") + outcome.error;
    // Only the first 2000 characters of the reply are shown, so a long error page cannot swell the
    // message. Markup is switched off below because the reply may hold HTML, which should appear
    // as plain text.
    if (!outcome.body.isEmpty())
        text += QStringLiteral("\r\n\r\n") + outcome.body.left(2000);
    MessageRequest request;
    request.kind = MsgKind::Error;
    request.text = text;
    request.markup = false;
    prompter.message(request);
}

QStringList recentServers(const platform::SettingsStore& settings)
{
    QStringList servers = settings.readList(QStringLiteral("ServerMRUList"), 10);
    // The comparison ignores case, so a stored "LOCALHOST" prevents a second entry. Otherwise
    // localhost goes last, after the stored servers, and the result is never empty.
    if (!servers.contains(QStringLiteral("localhost"), Qt::CaseInsensitive))
        servers << QStringLiteral("localhost");
    return servers;
}

void pickDatabaseFile(Prompter& prompter, DatabaseTab& tab)
{
    FileDialogRequest request;
    request.title = QStringLiteral("Open");
    if (tab.selectedKind() == dbkind::SQLite)
        request.filter = QStringLiteral("SQLite database (*.db *.db3 *.sqlite *.sqlite3 *.DB *.DB3 *.SQLITE "
                                        "*.SQLITE3);;All files (*)");
    const QString current = comboText(tab.FileOpenEdit());
    // The dialog starts in the folder of the current path if that folder exists, even when the
    // file does not: "/data/new.db" gives "/data". The blank test is needed because a path of
    // spaces would otherwise resolve to the working directory.
    const QString folder = QFileInfo(current).absolutePath();
    if (!current.trimmed().isEmpty() && QFileInfo(folder).isDir())
        request.folder = folder;
    const QString file = prompter.openFile(request);
    // An empty name means that no file was chosen, and the path already entered is kept.
    if (!file.isEmpty())
        tab.FileOpenEdit()->setEditText(file);
}

// Follows the same start folder and empty result rules as pickDatabaseFile, but sets no filter.
// The editor must not be null, as it is read at once.
void pickFileInto(Prompter& prompter, QLineEdit* editor)
{
    FileDialogRequest request;
    request.title = QStringLiteral("Open");
    const QString folder = QFileInfo(editor->text()).absolutePath();
    if (!editor->text().trimmed().isEmpty() && QFileInfo(folder).isDir())
        request.folder = folder;
    const QString file = prompter.openFile(request);
    if (!file.isEmpty())
        editor->setText(file);
}

} // namespace tavrin
