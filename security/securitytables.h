#pragma once
// The two database tables of dynamic user levels (a user-level table and a permission table): the
// rows that seed the user-level table, the rows the migration of the static levels writes, and how
// a table is addressed when it lives in another schema than the database's.

#include "security/userlevels.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace tavrin::security {

// The statements of the template's statements document that create the two tables.
inline const QString UserLevelsStatement = QStringLiteral("UserLevels");
inline const QString UserLevelPermissionsStatement = QStringLiteral("UserLevelPermissions");

// The three fixed levels the user-level table starts with, in the order they are written.
const QList<std::pair<int, QString>>& seedLevels();

// One row the migration writes: a level of the user-level table (identifier and name), or a
// permission (identifier, table-name value, permission bits).
struct MigrationRow
{
    bool permission = false;
    int levelId = 0;
    QString text; // the level's name, or the table-name value
    int permit = 0;
    bool operator==(const MigrationRow&) const = default;
};

// The rows in the order they are written: Anonymous, its permission on every table of `anonymous`,
// Administrator, then per table of `levels` (the first also giving the levels themselves) each
// level's permission. A table-name value is the project id followed by the table's name. No
// permission row is written for Administrator.
QList<MigrationRow> migrationRows(const QString& projectId, const QList<std::pair<QString, int>>& anonymous,
                                  const QList<std::pair<QString, LevelList>>& levels);

// A table as the data module addresses it: the schema is quoted apart from the name; an empty
// schema leaves the name alone.
struct TableAddress
{
    QString schema;
    QString name;
    bool operator==(const TableAddress&) const = default;
};

// The schema goes before the name when the project has the table (its schema given), that schema
// is not empty and differs from the database's, and the name holds no "." (such a name is used
// unchanged).
TableAddress QualifiedTableName(const QString& name, const std::optional<QString>& projectTableSchema,
                                const QString& databaseSchema);

} // namespace tavrin::security
