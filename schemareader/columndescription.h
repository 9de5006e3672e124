#pragma once
// What a column reader found for one table, view or custom statement, as plain
// values: one ColumnDescription per column with exactly the properties of a
// vySQLField, and the table's own values of a vySQLTable. The COM layer copies
// them into the automation objects unchanged.

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace orlenta {

struct ColumnDescription
{
    QString name;
    QString caption; // no reader fills it
    qint32 size = 0;
    bool required = false;
    bool unique = false;
    bool autoIncrement = false;
    qint32 adoDataType = 0;
    qint32 adoAttributes = 0;
    bool readOnly = false;
    qint32 nativeDataType = 0;
    // An invalid QVariant stands for VT_EMPTY (no default was read); a read
    // default is a QString, possibly empty, and travels as a BSTR.
    QVariant defaultValue;
    QString fieldTagValues; // ENUM and SET values, one "value","value" line each, CR LF ended
    QString dataTypeName;
    bool isPrimaryKey = false;
    bool zerofill = false;
    bool allowZeroLength = false; // no reader fills it

    bool operator==(const ColumnDescription&) const = default;
};

struct TableDescription
{
    // PostgreSQL tables: the schema the columns were read from; empty for the
    // other kinds and for custom statements.
    QString schema;
    QString name;
    QString tableType; // "TABLE" or "CUSTOMVIEW"; the caller makes a listed view "VIEW"
    QString pkField;   // key column names in column order joined by ",", or empty
    QList<ColumnDescription> fields;

    bool operator==(const TableDescription&) const = default;
};

// A reader's answer: the table, or no table and the message of what failed.
struct ColumnReadResult
{
    std::optional<TableDescription> table;
    QString error; // empty when the table was read

    bool ok() const { return table.has_value(); }
};

} // namespace orlenta

// Lists of columns grow by moving their memory, not column by column.
Q_DECLARE_TYPEINFO(orlenta::ColumnDescription, Q_RELOCATABLE_TYPE);
