#pragma once
// The SQL Server column reader: the columns of a select without rows as the
// ODBC driver describes them (type, size, identity, nullability, read-only),
// completed by the table's declared types and defaults from
// INFORMATION_SCHEMA, its primary key and the rule of single-column unique
// indexes.
//
//   orlenta::ColumnReaderSettings settings;
//   settings.schema = listedSchema; // "dbo"
//   const orlenta::ColumnReadResult result =
//       orlenta::ReadSqlServerColumns(dataModule.runner(), "orders", {}, settings);
//
// Every catalogue value is a bound parameter, and every catalogue query names
// the table's schema: the reader's schema, or for a table listed without one
// the schema SQL Server itself resolves the bare name to, so that a same-named
// table of another schema never lends it a type, a default, a key or a unique
// index. A custom statement is described without being run, and has no key
// list, no declared types and no defaults. Failures come back as the error
// text; nothing is thrown.

#include "schemareader/columnreaders.h"

namespace orlenta {

ColumnReadResult ReadSqlServerColumns(data::QueryRunner& runner, const QString& name,
                                      const QString& customSql, const ColumnReaderSettings& settings = {});

// The SQL Server type name of a result column: the driver's type name in
// lower case without an " identity" suffix, or when the driver gives none the
// name that stands for its ODBC type.
QString sqlServerTypeNameOf(const data::ColumnInfo& column);

} // namespace orlenta
