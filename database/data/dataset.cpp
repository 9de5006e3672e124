/*
 * Keeps a fetched result in memory and walks it through a list of visible row indexes. Storing a
 * result or changing the filter rebuilds that list and returns to its start, so position, count
 * and eof refer to visible rows, not stored ones. Query fetches through a runner it does not own
 * and throws NotOpen when none is set.
 */
#include "dataset.h"

#include "dataerror.h"

namespace data {

Dataset::~Dataset() = default;

void Dataset::close()
{
    clearResult();
}

void Dataset::clearResult()
{
    m_result = QueryResult();
    m_visible.clear();
    m_position = 0;
    m_active = false;
    m_filterColumn = -1;
    m_filterValue.clear();
}

void Dataset::setResult(QueryResult result)
{
    m_result = std::move(result);
    m_active = true;
    // A filter holds a column index of the old result, so it cannot carry over to the new one.
    m_filterColumn = -1;
    m_filterValue.clear();
    refilter();
}

void Dataset::refilter()
{
    m_visible.clear();
    for (int i = 0; i < m_result.rows.size(); ++i) {
        if (m_filterColumn >= 0) {
            const QVariant value = m_result.rows.at(i).value(m_filterColumn);
            // A null field never matches, even when the filter text is empty. A number matches by
            // its text, so 5 passes the filter "5".
            if (value.isNull() || value.toString() != m_filterValue)
                continue;
        }
        m_visible << i;
    }
    m_position = 0;
}

void Dataset::next()
{
    // The position stops one past the last row: with 3 visible rows it runs from 0 to 3, and 3 is
    // eof.
    if (m_position < m_visible.size())
        ++m_position;
}

int Dataset::currentRowIndex() const
{
    return eof() ? -1 : m_visible.at(m_position);
}

QVariant Dataset::value(int column) const
{
    const int row = currentRowIndex();
    if (row < 0)
        throw DataError(QStringLiteral("There is no current row."));
    if (column < 0 || column >= m_result.columns.size())
        throw DataError(QStringLiteral("Field number %1 does not exist.").arg(column));
    // A row shorter than the column list gives an invalid QVariant here, not an error.
    return m_result.rows.at(row).value(column);
}

QVariant Dataset::fieldByName(const QString& name) const
{
    const int column = findField(name);
    if (column < 0)
        throw DataError(QStringLiteral("Field '%1' not found.").arg(name));
    return value(column);
}

QVariantList Dataset::currentRow() const
{
    const int row = currentRowIndex();
    if (row < 0)
        throw DataError(QStringLiteral("There is no current row."));
    return m_result.rows.at(row);
}

void Dataset::setFilter(const QString& fieldName, const QVariant& value)
{
    const int column = findField(fieldName);
    // Checked before anything is changed, so an unknown field leaves the present filter working.
    if (column < 0)
        throw DataError(QStringLiteral("Field '%1' not found.").arg(fieldName));
    m_filterColumn = column;
    m_filterValue = value.toString();
    refilter();
}

void Dataset::clearFilter()
{
    m_filterColumn = -1;
    m_filterValue.clear();
    refilter();
}

QueryRunner& Query::requireRunner() const
{
    if (!m_runner)
        throw DataError(QStringLiteral("The query has no connection."), DataError::Reason::NotOpen);
    return *m_runner;
}

void Query::open()
{
    // Closing first means that a missing runner or a failed statement leaves no old rows to be
    // read by mistake.
    close();
    setResult(requireRunner().query(m_sql, m_params));
}

void Query::open(const QString& sql, const QVariantList& params)
{
    m_sql = sql;
    m_params = params;
    open();
}

qint64 Query::execute()
{
    close();
    return requireRunner().execute(m_sql, m_params);
}

qint64 Query::execute(const QString& sql, const QVariantList& params)
{
    m_sql = sql;
    m_params = params;
    return execute();
}

QList<ColumnInfo> Query::describe()
{
    return requireRunner().describe(m_sql);
}

void Query::openCatalogue(CatalogueCall call, const QStringList& arguments)
{
    close();
    setResult(requireRunner().catalogue(call, arguments));
}

} // namespace data
