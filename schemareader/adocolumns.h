#pragma once
// The column reader of data sources read through ODBC (every kind without a
// reader of its own): the fields of a select without rows with their ADO
// types, sizes and attributes, auto-increment and key columns from the field
// properties, nullability from the columns rowset, and the key list and
// single-column uniqueness from the index rowset.
//
//   orlenta::ado::AdoConnection connection = orlenta::ado::AdoConnection::over(dm.ADOConnection1);
//   orlenta::ColumnReaderSettings settings;
//   settings.schema = listedSchema;
//   settings.quoteChar = reader.quoteChar();
//   const orlenta::ColumnReadResult result = orlenta::ReadAdoColumns(connection, "orders", {}, settings);
//
// The catalogue rowsets are asked for the table in the reader's schema and in
// the connection's own database, so that a same-named table elsewhere never
// lends it nullability, keys or uniqueness. A custom statement is described
// without being run: nothing is created, changed or dropped. Failures come
// back as the error text; nothing is thrown.

#include "schemareader/ado/adoconnection.h"
#include "schemareader/columnreaders.h"

namespace orlenta {

ColumnReadResult ReadAdoColumns(ado::AdoConnection& connection, const QString& name, const QString& customSql,
                                const ColumnReaderSettings& settings = {});

// The connection's database, and the nullability and computed columns of every
// table of the schemas (empty: the data source's default), each in one
// catalogue call or statement rather than one per table, as ReadAdoColumns
// finds them table by table. Where a data source cannot tell the computed
// columns of all its tables at once (an SQLite view whose table is gone), each
// table asks alone. Throws the data source's error.
AdoCatalogue ReadAdoCatalogue(ado::AdoConnection& connection, const QStringList& schemas);

} // namespace orlenta
