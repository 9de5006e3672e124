/*
 * Keeps the rows of one database table in memory and writes changes back one row at a time. open
 * reads the rows through the query runner into the Dataset; edit copies the current row into
 * m_pending, and append starts an empty one. setFieldValue fills m_pending and marks the field in
 * m_changed, and post builds an INSERT or UPDATE from the marked fields. m_state ties these
 * together: setting and posting are refused unless edit or append came first.
 */
#include "table.h"

#include "dataerror.h"

namespace data {

// m_runner is a plain pointer that the table does not delete, so its owner must keep the runner
// alive while the table uses it.
QueryRunner& Table::requireRunner() const
{
    if (!m_runner)
        throw DataError(QStringLiteral("The table has no connection."), DataError::Reason::NotOpen);
    return *m_runner;
}

QString Table::quotedName() const
{
    const QueryRunner& runner = requireRunner();
    const QString name = runner.quoteIdentifier(m_tableName);
    return m_schemaName.isEmpty() ? name : runner.quoteIdentifier(m_schemaName) + QLatin1Char('.') + name;
}

QString Table::selectSql() const
{
    return QStringLiteral("SELECT * FROM ") + quotedName();
}

// active() is asked first, so a dataset that is not active reports Inactive whatever m_state still
// holds.
Table::State Table::state() const
{
    return active() ? m_state : State::Inactive;
}

void Table::open()
{
    // Closing first drops a pending change, and if a step below throws, the table is left closed
    // instead of showing the old rows.
    close();
    if (m_tableName.isEmpty())
        throw DataError(QStringLiteral("No table name was given."), DataError::Reason::InvalidArgument);
    setResult(requireRunner().query(selectSql()));
    m_state = State::Browse;
}

void Table::close()
{
    Dataset::close();
    m_state = State::Inactive;
    m_pending.clear();
    m_changed.clear();
}

bool Table::locate(const QString& fieldNames, const QVariantList& values)
{
    if (!active())
        throw DataError(QStringLiteral("The table is not open."), DataError::Reason::NotOpen);
    // Empty parts are dropped before counting, so "a;;b" names two fields and needs two values.
    const QStringList names = fieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (names.size() != values.size())
        throw DataError(
            QStringLiteral("%1 fields were named for %2 values.").arg(names.size()).arg(values.size()),
            DataError::Reason::InvalidArgument);
    QList<int> columns;
    for (const QString& name : names) {
        const int column = findField(name.trimmed());
        if (column < 0)
            throw DataError(QStringLiteral("Field '%1' not found.").arg(name.trimmed()));
        columns << column;
    }
    const int keep = recNo();
    // The loop moves the real cursor, so returning from inside it leaves the table on the matching
    // row; only a failed search has to go back to keep.
    for (first(); !eof(); next()) {
        const QVariantList row = currentRow();
        bool match = true;
        for (int i = 0; i < columns.size() && match; ++i) {
            const QVariant& have = row.at(columns.at(i));
            const QVariant& want = values.at(i);
            // Null matches only null. Other values are compared as text, so the number 2 equals
            // "2", while "Ann" and "ann" differ.
            if (have.isNull() || want.isNull())
                match = have.isNull() && want.isNull();
            else
                match = have.toString() == want.toString();
        }
        if (match)
            return true;
    }
    setPosition(keep);
    return false;
}

bool Table::locate(const QString& fieldName, const QVariant& value)
{
    return locate(fieldName, QVariantList{value});
}

void Table::edit()
{
    if (!active())
        throw DataError(QStringLiteral("The table is not open."), DataError::Reason::NotOpen);
    if (eof())
        throw DataError(QStringLiteral("There is no current row to edit."));
    m_pending = currentRow();
    m_changed = QList<bool>(fieldCount(), false);
    m_state = State::Edit;
}

void Table::append()
{
    if (!active())
        throw DataError(QStringLiteral("The table is not open."), DataError::Reason::NotOpen);
    // Every value starts as null, and the cursor does not move, so cancel leaves the table on the
    // row it was on.
    m_pending = QVariantList(fieldCount());
    m_changed = QList<bool>(fieldCount(), false);
    m_state = State::Insert;
}

void Table::setFieldValue(const QString& name, const QVariant& value)
{
    if (m_state != State::Edit && m_state != State::Insert)
        throw DataError(QStringLiteral("The table is not being edited."));
    const int column = findField(name);
    if (column < 0)
        throw DataError(QStringLiteral("Field '%1' not found.").arg(name));
    m_pending[column] = value;
    // The mark is set even when the new value equals the old one, so post writes that field too.
    m_changed[column] = true;
}

void Table::cancel()
{
    if (active())
        m_state = State::Browse;
    m_pending.clear();
    m_changed.clear();
}

// The state and the pending values are reset only at the end. When a statement throws, the table
// stays in Edit or Insert, and the caller can post again or cancel.
void Table::post()
{
    if (m_state != State::Edit && m_state != State::Insert)
        throw DataError(QStringLiteral("The table is not being edited."));
    QueryRunner& runner = requireRunner();
    const DbKind kind = runner.kind();
    const QString table = quotedName();
    QVariantList params;
    QStringList names;
    QStringList markers;
    for (int i = 0; i < fieldCount(); ++i) {
        if (!m_changed.at(i))
            continue;
        params << m_pending.at(i);
        names << runner.quoteIdentifier(columns().at(i).name);
        // The marker's number is the size of params after the value was added, so numbering starts
        // at 1 and follows the binding order.
        markers << placeholder(kind, int(params.size()));
    }
    if (m_state == State::Insert) {
        // With no field set there is no column list to write, so the row is made of the table's
        // defaults.
        const QString sql = names.isEmpty()
                                ? QStringLiteral("INSERT INTO ") + table + QStringLiteral(" DEFAULT VALUES")
                                : QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
                                      names.join(", ") + QStringLiteral(") VALUES (") + markers.join(", ") +
                                      QLatin1Char(')');
        runner.execute(sql, params);
        mutableResult().rows << m_pending;
        refilter();
        setPosition(recordCount() - 1);
    } else {
        if (!names.isEmpty()) {
            // The row is found by its primary key, or by every old value without one.
            QList<int> keys;
            // The same SELECT is described as was opened, so index i means the same column in both
            // lists.
            const QList<ColumnInfo> described = runner.describe(selectSql());
            for (int i = 0; i < described.size() && i < fieldCount(); ++i) {
                if (described.at(i).primaryKey)
                    keys << i;
            }
            if (keys.isEmpty()) {
                for (int i = 0; i < fieldCount(); ++i)
                    keys << i;
            }
            const QVariantList old = currentRow();
            QStringList conditions;
            for (int key : keys) {
                const QString column = runner.quoteIdentifier(columns().at(key).name);
                // "= NULL" is never true in SQL, so a null needs IS NULL. It binds no value and
                // uses up no marker number.
                if (old.at(key).isNull()) {
                    conditions << column + QStringLiteral(" IS NULL");
                } else {
                    // Key values follow the new values in params. With two changed fields and one
                    // key, SET uses markers 1 and 2 and WHERE uses 3.
                    params << old.at(key);
                    conditions << column + QStringLiteral(" = ") + placeholder(kind, int(params.size()));
                }
            }
            QStringList assignments;
            for (int i = 0; i < names.size(); ++i)
                assignments << names.at(i) + QStringLiteral(" = ") + markers.at(i);
            const QString sql = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") +
                                assignments.join(", ") + QStringLiteral(" WHERE ") +
                                conditions.join(QStringLiteral(" AND "));
            const qint64 affected = runner.execute(sql, params);
            if (affected == 0)
                throw DataError(
                    QStringLiteral("The row to update was not found in table '%1'; it may have been "
                                   "changed or deleted by someone else.")
                        .arg(m_tableName));
        }
        mutableResult().rows[currentRowIndex()] = m_pending;
    }
    m_state = State::Browse;
    m_pending.clear();
    m_changed.clear();
}

} // namespace data
