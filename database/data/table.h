#pragma once
// One table's rows to find, change and add, the way the data module's table
// object is used: set the name, open, locate a row, edit or append, set field
// values, post. The name is quoted as one identifier (a schema, when given, is
// quoted apart and put before it with ".") and every value is bound.
//
//   data::Table table(&connection);
//   table.setTableName("users");
//   table.open();
//   if (table.locate("login", "ann")) { table.edit(); table.setFieldValue("level", 2); table.post(); }
//   table.close();

#include "data_export.h"
#include "dataset.h"

namespace data {

class DATA_EXPORT Table : public Dataset
{
public:
    enum class State
    {
        Inactive,
        Browse,
        Edit,
        Insert
    };

    explicit Table(QueryRunner* runner = nullptr) : m_runner(runner) {}

    QueryRunner* runner() const { return m_runner; }
    void setRunner(QueryRunner* runner) { m_runner = runner; }

    QString tableName() const { return m_tableName; }
    void setTableName(const QString& name) { m_tableName = name; }
    // The schema the table is in; empty: the connection's own.
    QString schemaName() const { return m_schemaName; }
    void setSchemaName(const QString& schema) { m_schemaName = schema; }
    State state() const;

    // Reads every row of the table; closes first.
    void open();
    void close();

    // Moves to the first row whose fields (names separated by ";") equal the
    // values exactly; false, and the position unchanged, when none does.
    bool locate(const QString& fieldNames, const QVariantList& values);
    bool locate(const QString& fieldName, const QVariant& value);

    void edit();   // the current row is changed by setFieldValue and written by post
    void append(); // a new row is filled by setFieldValue and inserted by post
    void setFieldValue(const QString& name, const QVariant& value);
    // Writes the pending change: an INSERT of the fields set, or an UPDATE of the
    // changed fields of the current row found by its primary key (by all its
    // old values when the table has none). An UPDATE that finds no row throws.
    void post();
    void cancel();

private:
    QueryRunner& requireRunner() const;
    QString selectSql() const;
    QString quotedName() const;

    QueryRunner* m_runner = nullptr;
    QString m_tableName;
    QString m_schemaName;
    State m_state = State::Inactive;
    QVariantList m_pending; // values of the row being edited or inserted
    QList<bool> m_changed;  // which fields were set
};

} // namespace data
