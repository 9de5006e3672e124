#pragma once
// Catalogue rows in one shape for every kind: tables, columns, indexes and index
// columns, narrowed by restrictions. Every restriction value is sent as a bound
// parameter (or handed to an ODBC catalogue function), never spliced into SQL.
//
// Kinds and their columns (the column names are the same for every database kind):
//   "Tables":       TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE ("TABLE" or "VIEW")
//   "Columns":      TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, COLUMN_POSITION,
//                   DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, NULLABLE (1/0), DEFAULT_VALUE
//   "Indexes":      TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, INDEX_CATALOG, INDEX_SCHEMA, INDEX_NAME,
//                   UNIQUE (1/0)
//   "IndexColumns": TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, INDEX_CATALOG, INDEX_SCHEMA, INDEX_NAME,
//                   COLUMN_NAME, COLUMN_POSITION, SORT_ORDER ("ASC"/"DESC"), UNIQUE (1/0)
// Restrictions: TABLE_SCHEMA, TABLE_NAME (all kinds), COLUMN_NAME ("Columns"),
// INDEX_NAME ("Indexes", "IndexColumns"), TABLE_TYPE ("Tables": a comma-separated
// list such as "TABLE,VIEW"), UNIQUE ("Indexes", "IndexColumns": "1" or "0").
// Rows come ordered by schema, table and then position.
//
// Kind notes: MariaDB's schema is the database (no TABLE_SCHEMA restriction means
// the connection's database); PostgreSQL without TABLE_SCHEMA leaves out the system
// schemas; SQLite has no schema and catalogue (both null); Oracle takes a name in
// double quotes exactly and turns any other name to upper case, as Oracle itself
// does with unquoted names; ODBC data sources go through the catalogue functions
// (Indexes and IndexColumns need a TABLE_NAME there).

#include "data_export.h"
#include "dataset.h"

#include <QMap>

namespace data {

class DATA_EXPORT MetaData : public Dataset
{
public:
    explicit MetaData(QueryRunner* runner = nullptr) : m_runner(runner) {}

    QueryRunner* runner() const { return m_runner; }
    void setRunner(QueryRunner* runner) { m_runner = runner; }

    QString metaDataKind() const { return m_kind; }
    void setMetaDataKind(const QString& kind) { m_kind = kind; }

    void setRestriction(const QString& name, const QString& value);
    void clearRestrictions() { m_restrictions.clear(); }
    QMap<QString, QString> restrictions() const { return m_restrictions; }

    // Fetches the rows; closes first. Throws DataError for an unknown kind or
    // restriction, and for the database's own failures.
    void open();

    // The statement and parameters open() sends for these settings (empty sql
    // for the ODBC catalogue functions).
    struct Request
    {
        QString sql;
        QVariantList params;
    };
    Request request() const;

private:
    QueryResult fetch();
    QueryResult fetchOdbc(QueryRunner& runner);

    QueryRunner* m_runner = nullptr;
    QString m_kind;
    QMap<QString, QString> m_restrictions; // upper-case names
};

} // namespace data
