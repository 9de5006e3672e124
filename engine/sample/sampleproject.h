#pragma once
// The sample shop for trying the program out: an SQLite database built from the sample script
// (scripts/sample/sample.sql, built into the tool) and a project whose schema the engine loaded from
// it, with readable captions, lookups and a relationship, saved beside it.

#include <QString>

namespace qelvo {

class SampleProject
{
public:
    // Creates <folder>/sample.db and <folder>/sample.lum and returns the project's path. A folder
    // that already holds the project is left as it is (the user may have changed it) unless
    // `rebuild` is set; an existing database without a project is kept and loaded. Empty on failure,
    // with the reason in *error.
    static QString create(const QString& folder, bool rebuild, QString* error);

    // "order_lines" -> "Order lines", "customer_id" -> "Customer ID".
    static QString captionOf(const QString& name);

private:
    static bool buildDatabase(const QString& file, QString* error);
    static bool buildProject(const QString& database, const QString& project, QString* error);
};

} // namespace qelvo
