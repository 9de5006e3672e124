#pragma once
// The Database tab's controls read, filled and checked by one piece of code, whether they sit on
// the main window's tab (the project's database) or in the linked-database dialog (a linked one).
// The two differ only in the few points the rules below carry.

#include "connectioninfo.h"
#include "databaselists.h"

#include <QString>

#include <functional>

class QLineEdit;
class QWidget;

namespace platform {
class SettingsStore;
}

namespace tavrin {

class DatabaseTab;
class Prompter;
struct HttpOutcome;

// Gives the focus to the editor when it can take it; false always, so that a failed check can
// return it.
bool focusIfPossible(QWidget* editor);

struct ConnectionCheckRules
{
    // Whether the database (and for Oracle the schema) must be given.
    bool checkDb = true;
    // Whether the SQL Server checks apply.
    bool mssql = false;
    // The message for an empty Oracle service name.
    QString oracleServiceMessage;
};

// The first failing check shows its message, moves the focus to its editor and gives false.
bool checkConnectionControls(DatabaseTab& tab, Prompter& prompter, const ConnectionCheckRules& rules);

// The controls as connection values; dbName as the caller names the database.
void readConnectionControls(const DatabaseTab& tab, const QString& dbName, TConnectionInfo& info);

// Fills the controls from a database's stored values (by their engine names, "DBType", "DBHost",
// ...). For MySQL and PostgreSQL, the main database prefers a stored connection string to the
// separate values, a linked one the separate values (hostFirst).
using StoredValue = std::function<QString(const char* name)>;
void fillConnectionControls(DatabaseTab& tab, const StoredValue& value, bool hostFirst);

// The request for the schema list of the selected kind, from the controls as typed; false for a
// kind without one.
bool schemaListRequest(const DatabaseTab& tab, DatabaseListRequest& request);

// The outcome of a URL test: success, or the failure with the start of the page, as plain text
// (a remote page is never rendered).
void reportUrlTest(Prompter& prompter, const HttpOutcome& outcome);

// The recent servers, with "localhost" last when missing.
QStringList recentServers(const platform::SettingsStore& settings);

// A database file chosen into the file box, and any file into an editor (the SSL files).
void pickDatabaseFile(Prompter& prompter, DatabaseTab& tab);
void pickFileInto(Prompter& prompter, QLineEdit* editor);

} // namespace tavrin
