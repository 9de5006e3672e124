#pragma once
// The Oracle column reader: a table's columns from the column catalogue, its
// defaults, primary key and single-column unique indexes, and auto-increment
// columns recognised by identity columns, sequence defaults and insert
// triggers that fill the key from a sequence. A custom statement is read
// through a global temporary table made from it.
//
//   orlenta::ColumnReaderSettings settings;
//   settings.schema = owner;       // the loaded database name
//   settings.quoteChar = u'"';
//   const orlenta::ColumnReadResult result =
//       orlenta::ReadOracleColumns(dataModule.runner(), "ORDERS", {}, settings);
//
// Catalogue values are bind variables. The temporary table of a custom
// statement has a name of its own for each read ("TEMP_CUSTOM_VIEW_" and eight
// random hexadecimal digits), so two readers never collide and a table left by
// an interrupted read blocks no later one; it is looked up in the schema it
// was created in (the session's current schema) and dropped whatever happens
// after it was created. Failures come back as the error text; nothing is
// thrown.

#include "schemareader/columnreaders.h"

#include <functional>

namespace orlenta {

struct OracleReaderOptions
{
    // The name of a custom statement's temporary table; empty: a fresh random one.
    std::function<QString()> temporaryTableName;
};

ColumnReadResult ReadOracleColumns(data::QueryRunner& runner, const QString& name, const QString& customSql,
                                   const ColumnReaderSettings& settings = {},
                                   const OracleReaderOptions& options = {});

// The part of the text from the first occurrence of the opening text up to,
// not including, the first occurrence of the closing text; empty unless the
// opening text comes before the closing one.
QString TextBetween(const QString& text, const QString& opening, const QString& closing);

// A fresh name for a custom statement's temporary table.
QString temporaryCustomViewName();

} // namespace orlenta
