/*
 * Supplies the helpers around result columns: printable names for field types, lookup of a column
 * by its label, and building a result by hand. A result ties its columns to its rows by position
 * alone, so the index that columnIndex returns is also the index into each row's value list.
 */
#include "columninfo.h"

namespace data {

QString fieldTypeName(FieldType type)
{
    // There is no default case, so a compiler can warn when a new enumerator has no name here. A
    // value outside the enumeration falls through to the empty string.
    switch (type) {
    case FieldType::Unknown:
        return QStringLiteral("Unknown");
    case FieldType::String:
        return QStringLiteral("String");
    case FieldType::FixedChar:
        return QStringLiteral("FixedChar");
    case FieldType::WideString:
        return QStringLiteral("WideString");
    case FieldType::FixedWideChar:
        return QStringLiteral("FixedWideChar");
    case FieldType::Memo:
        return QStringLiteral("Memo");
    case FieldType::WideMemo:
        return QStringLiteral("WideMemo");
    case FieldType::Smallint:
        return QStringLiteral("Smallint");
    case FieldType::Integer:
        return QStringLiteral("Integer");
    case FieldType::Largeint:
        return QStringLiteral("Largeint");
    case FieldType::Word:
        return QStringLiteral("Word");
    case FieldType::Boolean:
        return QStringLiteral("Boolean");
    case FieldType::Float:
        return QStringLiteral("Float");
    case FieldType::Currency:
        return QStringLiteral("Currency");
    case FieldType::Bcd:
        return QStringLiteral("Bcd");
    case FieldType::Date:
        return QStringLiteral("Date");
    case FieldType::Time:
        return QStringLiteral("Time");
    case FieldType::DateTime:
        return QStringLiteral("DateTime");
    case FieldType::DateTimeOffset:
        return QStringLiteral("DateTimeOffset");
    case FieldType::Bytes:
        return QStringLiteral("Bytes");
    case FieldType::VarBytes:
        return QStringLiteral("VarBytes");
    case FieldType::Blob:
        return QStringLiteral("Blob");
    case FieldType::Guid:
        return QStringLiteral("Guid");
    case FieldType::Variant:
        return QStringLiteral("Variant");
    }
    return {};
}

int QueryResult::columnIndex(const QString& name) const
{
    // The search runs from the left, so when a join returns two columns labelled "id", the first
    // is found. Callers must test for -1 before using the index on a row.
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QStringList QueryResult::columnNames() const
{
    QStringList names;
    for (const ColumnInfo& column : columns)
        names << column.name;
    return names;
}

QueryResult QueryResult::fromRows(const QStringList& columnNames, const QList<QVariantList>& rows)
{
    QueryResult result;
    for (const QString& name : columnNames) {
        ColumnInfo column;
        column.name = name;
        // Only the name and type are set; the other column fields keep their defaults, such as an
        // unknown nullability.
        column.fieldType = FieldType::WideString;
        result.columns << column;
    }
    // The rows are taken as given, without comparing their widths with the number of names, so the
    // caller must supply values in the order of columnNames. rowsAffected stays -1.
    result.rows = rows;
    return result;
}

} // namespace data
