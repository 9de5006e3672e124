#pragma once
// Fetched rows to walk, the way the data module's queries are used: open, read
// the current row's fields by name, move on, close.
//
//   data::Query query(&connection);
//   query.open("SELECT name, type FROM sqlite_master WHERE type = ?", {"table"});
//   for (query.first(); !query.eof(); query.next())
//       names << query.fieldByName("name").toString();
//   query.close();

#include "columninfo.h"
#include "data_export.h"
#include "queryrunner.h"

namespace data {

class DATA_EXPORT Dataset
{
public:
    Dataset() = default;
    virtual ~Dataset();
    Dataset(const Dataset&) = delete;
    Dataset& operator=(const Dataset&) = delete;

    bool active() const { return m_active; }
    // Closing a closed dataset does nothing.
    void close();

    const QueryResult& result() const { return m_result; }
    const QList<ColumnInfo>& columns() const { return m_result.columns; }
    int fieldCount() const { return int(m_result.columns.size()); }
    QStringList fieldNames() const { return m_result.columnNames(); }
    int findField(const QString& name) const { return m_result.columnIndex(name); } // -1 when missing

    // Rows as the filter (if any) lets them through.
    int recordCount() const { return int(m_visible.size()); }
    bool isEmpty() const { return m_visible.isEmpty(); }
    void first() { m_position = 0; }
    void next();
    bool eof() const { return m_position >= m_visible.size(); }
    int recNo() const { return m_position; } // 0-based position among the visible rows

    // Values of the current row. fieldByName throws DataError for a missing field
    // or when there is no current row.
    QVariant value(int column) const;
    QVariant fieldByName(const QString& name) const;
    QString text(const QString& name) const { return fieldByName(name).toString(); }
    QVariantList currentRow() const;

    // Only rows whose field equals the value (compared as text, exactly) stay
    // visible; the position goes back to the first of them.
    void setFilter(const QString& fieldName, const QVariant& value);
    void clearFilter();
    bool filtered() const { return m_filterColumn >= 0; }

protected:
    void setResult(QueryResult result);
    void clearResult();
    int currentRowIndex() const; // index into result().rows, -1 at eof
    QueryResult& mutableResult() { return m_result; }
    void refilter();
    void setPosition(int position) { m_position = position; }

private:
    QueryResult m_result;
    QList<int> m_visible; // indexes of the visible rows
    int m_position = 0;
    bool m_active = false;
    int m_filterColumn = -1;
    QString m_filterValue;
};

class DATA_EXPORT Query : public Dataset
{
public:
    explicit Query(QueryRunner* runner = nullptr) : m_runner(runner) {}

    QueryRunner* runner() const { return m_runner; }
    void setRunner(QueryRunner* runner) { m_runner = runner; }

    QString sql() const { return m_sql; }
    void setSql(const QString& sql) { m_sql = sql; }
    QVariantList params() const { return m_params; }
    void setParams(const QVariantList& params) { m_params = params; }

    // Runs the statement and keeps its rows; closes first.
    void open();
    void open(const QString& sql, const QVariantList& params = {});
    // Runs a statement without rows; the dataset stays closed.
    qint64 execute();
    qint64 execute(const QString& sql, const QVariantList& params = {});
    // Describes the statement's columns without running it.
    QList<ColumnInfo> describe();
    // Keeps the rows of an ODBC catalogue function (the runner must be an ODBC one).
    void openCatalogue(CatalogueCall call, const QStringList& arguments);

private:
    QueryRunner& requireRunner() const;

    QueryRunner* m_runner = nullptr;
    QString m_sql;
    QVariantList m_params;
};

} // namespace data
