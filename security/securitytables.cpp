/*
 * Works out, without touching a database, the rows and table addresses that the create and migrate
 * commands then use.
 */
#include "securitytables.h"

namespace tavrin::security {

const QList<std::pair<int, QString>>& seedLevels()
{
    static const QList<std::pair<int, QString>> levels{
        {AnonymousLevelId, AnonymousLevel},
        {AdministratorLevelId, AdministratorLevel},
        {DefaultLevelId, DefaultLevel},
    };
    return levels;
}

QList<MigrationRow> migrationRows(const QString& projectId, const QList<std::pair<QString, int>>& anonymous,
                                  const QList<std::pair<QString, LevelList>>& levels)
{
    QList<MigrationRow> rows;
    rows.append({false, AnonymousLevelId, AnonymousLevel, 0});
    for (const auto& [table, permit] : anonymous)
        rows.append({true, AnonymousLevelId, projectId + table, permit});
    rows.append({false, AdministratorLevelId, AdministratorLevel, 0});
    for (int t = 0; t < levels.size(); ++t) {
        const auto& [table, list] = levels.at(t);
        // A level's identifier is its position in the list, and only the first table's list
        // supplies the names. The lists therefore have to share one order, or a permission would
        // land on another level. Two anonymous entries and two tables with two levels each give 1
        // + 2 + 1 + (2 + 2) + 2 = 10 rows.
        if (t == 0)
            for (int id = 0; id < list.size(); ++id)
                rows.append({false, id, list.at(id).name, 0});
        for (int id = 0; id < list.size(); ++id)
            rows.append({true, id, projectId + table, list.at(id).permit});
    }
    return rows;
}

TableAddress QualifiedTableName(const QString& name, const std::optional<QString>& projectTableSchema,
                                const QString& databaseSchema)
{
    // With the database on "main", a project table in "sales" becomes {"sales", name}.
    if (projectTableSchema && !projectTableSchema->isEmpty() && *projectTableSchema != databaseSchema &&
        !name.contains(QLatin1Char('.')))
        return {*projectTableSchema, name};
    return {QString(), name};
}

} // namespace tavrin::security
