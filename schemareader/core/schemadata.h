#pragma once
// Plain values of one table or view and its columns, in the form the schema
// object model publishes them (vySQLTable, vySQLField). Readers fill these;
// the COM layer copies them into the automation objects.

#include <QList>
#include <QString>

namespace orlenta {

struct FieldData
{
    QString name;
    QString caption;
    qint32 size = 0;
    bool required = false;
    bool unique = false;
    bool autoIncrement = false;
    qint32 adoDataType = 0;
    qint32 adoAttributes = 0;
    bool readOnly = false;
    qint32 nativeDataType = 0;
    QString defaultValue; // published as a string VARIANT
    QString fieldTagValues;
    QString dataTypeName;
    bool isPrimaryKey = false;
    bool zerofill = false;
    bool allowZeroLength = false;

    bool operator==(const FieldData&) const = default;
};

struct TableData
{
    QString schema;
    QString name;
    QString tableType; // "TABLE", "VIEW" or "CUSTOMVIEW"
    QString pkField;   // key column names joined by ","
    QList<FieldData> fields;

    bool operator==(const TableData&) const = default;
};

} // namespace orlenta
