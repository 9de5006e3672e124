#pragma once
// Helpers the three column readers share; not part of the library's interface.

#include "schemareader/columndescription.h"
#include "schemareader/columnreaders.h"

#include <QString>
#include <QVariant>

namespace data {
class QueryRunner;
}

namespace orlenta::detail {

// The settings' version number, or the one the runner's version text gives.
int serverVersionOf(const data::QueryRunner& runner, const ColumnReaderSettings& settings);

// A catalogue value as text: null gives an empty text, bytes are read as UTF-8.
QString catalogueText(const QVariant& value);

// A length as the 32-bit Size property holds it: beyond its range (the 4 GB of
// a LONGBLOB) it is -1, unlimited.
qint32 sizeProperty(qint64 length);

// ADOAttributes from ReadOnly and Required: updatable (4) unless read-only,
// nullable and may-be-null (32 + 64) unless required.
void setAttributes(ColumnDescription& column);

// A column the database computes (generated or computed): nothing may be written to it, so it is
// read-only with the attributes of a read-only column, and its expression is no default value.
void markGenerated(ColumnDescription& column);

// The key list of the key columns in order, "a,b".
QString keyList(const QList<ColumnDescription>& fields);

// Empty when the statement is usable; otherwise why it is not.
QString emptyStatementError(const QString& preparedSql);

// A custom statement that gives no result columns (an UPDATE, a DDL statement).
QString noColumnsError();

// The message of a failed read.
QString describeFailure(const std::exception& error);

} // namespace orlenta::detail
