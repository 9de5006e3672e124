#pragma once
// The data sources and drivers that the ODBC driver manager knows (its
// odbc.ini and odbcinst.ini files), asked through the driver manager itself.

#include <QString>
#include <QStringList>

namespace tavrin {

struct OdbcDriver
{
    QString name;
    QString file; // the driver library named by its "Driver" attribute; may be empty
};

struct OdbcListing
{
    QStringList dataSources; // user and system data source names, sorted, each once
    QList<OdbcDriver> drivers;
    QString error; // empty when the driver manager answered
};

OdbcListing odbcDataSources();
OdbcListing odbcDrivers();

// A driver through which the live data module reaches SQL Server is
// registered and its library exists.
bool sqlServerDriverInstalled(const QList<OdbcDriver>& drivers);

} // namespace tavrin
