#pragma once
// The Database tab's controls read, filled and checked by one piece of code, whether they sit on
// the main window's tab (the project's database) or in the linked-database dialog (a linked one).
// The two differ only in the few points the rules below carry.

#include "connectioninfo.h"

#include <QString>

#include <functional>

class QWidget;

namespace tavrin {

class DatabaseTab;
class Prompter;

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

} // namespace tavrin
