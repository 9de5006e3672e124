/*
 * Asks the ODBC driver manager for its data sources and drivers, and checks whether a FreeTDS
 * entry names an existing file. Each listing opens its own Environment, walks the entries with a
 * first/next fetch until SQL_NO_DATA, and frees the handle when it returns. A failure comes back
 * as text in the listing's error, next to the entries read before it.
 */
#include "odbcsources.h"

#include <QFileInfo>

#include <sql.h>
#include <sqlext.h>

#include <memory>

namespace tavrin {

namespace {

struct Environment
{
    SQLHENV handle = SQL_NULL_HENV;
    QString error;

    Environment()
    {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle))) {
            // Null tells the destructor that there is nothing to free.
            handle = SQL_NULL_HENV;
            error = QStringLiteral("The ODBC driver manager could not be started.");
            return;
        }
        // ODBC wants the version declared before the environment is used; without it the listing
        // calls fail with a sequence error.
        SQLSetEnvAttr(handle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    }
    ~Environment()
    {
        if (handle != SQL_NULL_HENV)
            SQLFreeHandle(SQL_HANDLE_ENV, handle);
    }
    // A copy would free the same handle a second time.
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

    // Reads the first diagnostic record. The next ODBC call on this handle would replace it, so
    // this has to run right after the failed call.
    QString diagnostic() const
    {
        SQLCHAR state[6] = {};
        SQLCHAR text[512] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        if (SQL_SUCCEEDED(
                SQLGetDiagRec(SQL_HANDLE_ENV, handle, 1, state, &native, text, sizeof text, &length)))
            return QString::fromUtf8(reinterpret_cast<const char*>(text));
        return QStringLiteral("The ODBC driver manager could not list its entries.");
    }
};

QString text(const SQLCHAR* buffer)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(buffer));
}

} // namespace

OdbcListing odbcDataSources()
{
    OdbcListing listing;
    Environment environment;
    if (!environment.error.isEmpty()) {
        listing.error = environment.error;
        return listing;
    }
    SQLCHAR name[SQL_MAX_DSN_LENGTH + 1];
    SQLCHAR description[1024];
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT descriptionLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    for (;;) {
        const SQLRETURN result = SQLDataSources(environment.handle, direction, name, sizeof name, &nameLength,
                                                description, sizeof description, &descriptionLength);
        if (result == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(result)) {
            listing.error = environment.diagnostic();
            return listing;
        }
        const QString dataSource = text(name);
        // Names that differ only in case count as one: after "Sales", "SALES" is dropped and the
        // first spelling stays.
        if (!dataSource.isEmpty() && !listing.dataSources.contains(dataSource, Qt::CaseInsensitive))
            listing.dataSources << dataSource;
        direction = SQL_FETCH_NEXT;
    }
    listing.dataSources.sort(Qt::CaseInsensitive);
    return listing;
}

OdbcListing odbcDrivers()
{
    OdbcListing listing;
    Environment environment;
    if (!environment.error.isEmpty()) {
        listing.error = environment.error;
        return listing;
    }
    SQLCHAR name[512];
    SQLCHAR attributes[4096];
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT attributesLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    for (;;) {
        const SQLRETURN result = SQLDrivers(environment.handle, direction, name, sizeof name, &nameLength,
                                            attributes, sizeof attributes, &attributesLength);
        if (result == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(result)) {
            listing.error = environment.diagnostic();
            return listing;
        }
        OdbcDriver driver;
        driver.name = text(name);
        // The attributes are "key=value" pairs, each ended by a zero byte, the list by a second one.
        const char* cursor = reinterpret_cast<const char*>(attributes);
        // For a truncated list the reported length can exceed the buffer: 5000 is cut to 4095
        // here, which keeps the cursor inside.
        const char* end = cursor + qMin<qsizetype>(attributesLength, sizeof attributes - 1);
        while (cursor < end && *cursor) {
            const QString pair = QString::fromUtf8(cursor);
            // Steps over the pair and its zero byte: "Driver=/a.so" has 12 characters, so the next
            // pair starts 13 bytes on.
            cursor += qstrlen(cursor) + 1;
            if (pair.startsWith(QLatin1String("Driver="), Qt::CaseInsensitive))
                driver.file = pair.mid(7).trimmed();
        }
        listing.drivers << driver;
        direction = SQL_FETCH_NEXT;
    }
    return listing;
}

bool sqlServerDriverInstalled(const QList<OdbcDriver>& drivers)
{
    for (const OdbcDriver& driver : drivers) {
        // The live data module reaches SQL Server through the FreeTDS driver.
        if (driver.name.compare(QLatin1String("FreeTDS"), Qt::CaseInsensitive) != 0)
            continue;
        // An entry whose file is missing does not end the search; a later entry of the same name
        // can still match.
        if (!driver.file.isEmpty() && QFileInfo(driver.file).isFile())
            return true;
    }
    return false;
}

} // namespace tavrin
