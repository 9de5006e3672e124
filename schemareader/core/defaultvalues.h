#pragma once
// Default values in one common form whatever the server kind: string and date
// defaults in double quotes, numbers as they are, server-side generators such
// as sequences kept, "now" defaults of date columns dropped.

#include <QString>

namespace orlenta {

// Which server's default syntax a reader object's kind speaks.
enum class DefaultDialect
{
    PostgreSql,
    MySql,
    SqlServer,
    // Oracle, SQLite and ADO: defaults pass unchanged.
    Unchanged,
};

// The reader object's ServerType text: "PostgreSQL" and "MySQL" by equality,
// SQL Server whenever the text holds "SQL Server" (all ignoring letter case).
DefaultDialect defaultDialectFor(const QString& serverType);

// An empty text stays empty; for string and date codes the text is enclosed in
// double quotes with each backslash and double quote inside escaped by a
// backslash; other codes keep the text unchanged.
QString QuoteDefault(const QString& text, int adoType);

// The default text as the server gives it, for a column of the given ADO code.
QString NormalizeDefault(const QString& defaultText, int adoType, DefaultDialect dialect);

} // namespace orlenta
