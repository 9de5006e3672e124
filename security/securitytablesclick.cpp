// The dynamic user levels' tables in the project's database: "Create tables" (through the support
// tables' create flow) and "Migrate" (the static levels and their permissions copied into the chosen
// tables, every value bound, all rows or none).

#include "security/frmadvsecu.h"
#include "security/securitytables.h"

#include "app/guards.h"
#include "app/mainform.h"
#include "database/data/dmunidac.h"

#include <QComboBox>

namespace tavrin {

using namespace security;

// Turns each fixed level into a seed row of field-identifier and value pairs and passes both table
// requests to the support tables' create flow. The level table is requested first because
// AdoptCreatedTables tells the two results apart by position.
void TfrmAdvSecu::btnCreateTablesClick()
{
    SupportTableRequest levels{UserLevelsStatement, {}};
    for (const auto& [id, name] : seedLevels())
        levels.seeds.append({{QStringLiteral("UserLevelID"), id}, {QStringLiteral("UserLevelName"), name}});
    const std::optional<QList<CreatedSupportTable>> created =
        m_form.CreateSupportTables({levels, {UserLevelPermissionsStatement, {}}});
    // Without a result for both tables the combos keep their present text and no success message
    // appears.
    if (created && created->size() == 2)
        AdoptCreatedTables(*created);
}

void TfrmAdvSecu::AdoptCreatedTables(const QList<CreatedSupportTable>& created)
{
    // Finds the name a field was actually given from its identifier in the statement. An
    // identifier that is not among the created fields yields an empty string, which then empties
    // its combo.
    const auto field = [](const CreatedSupportTable& table, const QString& id) {
        for (const auto& [fieldId, name] : table.fields)
            if (fieldId == id)
                return name;
        return QString();
    };
    const CreatedSupportTable& levels = created.at(0);
    const CreatedSupportTable& permissions = created.at(1);
    // Matched to dynamicCombos() purely by index, so both must keep the same order: level table,
    // its identifier and name fields, then the permission table with its table-name, level and
    // permission fields. A list longer than seven would make values.at throw.
    const std::array<QString, 7> values{
        levels.name,
        field(levels, QStringLiteral("UserLevelID")),
        field(levels, QStringLiteral("UserLevelName")),
        permissions.name,
        field(permissions, QStringLiteral("TableName")),
        field(permissions, QStringLiteral("UserLevelID")),
        field(permissions, QStringLiteral("Permission")),
    };
    for (std::size_t i = 0; i < dynamicCombos().size(); ++i)
        combo(dynamicCombos().at(i).name)->setEditText(values.at(i));
    m_form.prompter().information(tr("Tables have been created successfully."));
}

// Gathers the static rights into a flat row list first, then opens the two chosen tables and
// updates or adds one record per row. Everything that can end the command early without an
// exception, such as a declined question, a linked table or an empty level list, is settled before
// the connection is opened.
void TfrmAdvSecu::btnMigrateClick()
{
    if (m_form.prompter().ask(
            tr("Tavrin will migrate the existing static User Levels to the database. Existing settings in "
               "the "
               "User Level Table and User Level Permission Table may be overwritten. Do you want to "
               "continue?"),
            MsgKind::Confirmation, DlgButtons{DlgButton::Yes, DlgButton::No}) != DlgButton::Yes)
        return;
    const BookmarkScope bookmark(m_form.state().bookmarks, m_form.currentSelection());
    const OverrideCursorScope cursor;

    const auto text = [this](const char* name) { return combo(QString::fromLatin1(name))->currentText(); };
    const QString levelTable = text("cbUserLevelTable");
    const QString permissionTable = text("cbUserLevelPrivTable");
    // A name the project does not know gives a null handle and passes this check, so tables that
    // exist only in the database can still be chosen.
    for (const QString& name : {levelTable, permissionTable})
        if (const auto table = tableOf(m_form, name);
            table && table.TblType().compare(QStringLiteral("LINKTABLE"), Qt::CaseInsensitive) == 0) {
            m_form.prompter().error(tr("Migrating data to Linked Table is not supported."));
            return;
        }

    QList<std::pair<QString, LevelList>> levels;
    // Read through UserLevels() rather than m_userLevels, since the call first brings the lists in
    // line with the tree and migrationRows takes the level identifiers from their positions.
    for (const TableLevels& entry : UserLevels())
        levels.append({entry.table, entry.levels.StringList()});
    if (levels.isEmpty())
        return;
    QList<std::pair<QString, int>> anonymous;
    for (const TableAnonymous& entry : std::as_const(m_anonymousUser))
        anonymous.append({entry.table, entry.permit});
    const QString projectId = m_form.state().fen.Project().ProjID();
    const QList<MigrationRow> rows = migrationRows(projectId, anonymous, levels);

    const auto database = databaseOf(m_form);
    const QString databaseSchema = database ? database.DBSchema() : QString();
    // A table missing from the project passes no schema at all, so its name is used as it stands.
    const auto address = [&](const QString& name) {
        const auto table = tableOf(m_form, name);
        return QualifiedTableName(name, table ? std::optional<QString>(table.TblSchema()) : std::nullopt,
                                  databaseSchema);
    };

    TdmUniDac& module = m_form.OpenSupportConnection();
    data::Table permissions(&module.runner());
    // Declared after permissions so that it runs before that object is destroyed, and on every way
    // out, including the rethrow below. Both tables are closed before the module they work
    // through.
    const ScopeExit close([&module, &permissions] {
        permissions.close();
        module.UniTable1.close();
        module.Close();
    });
    data::Table& levelRows = module.UniTable1;
    for (auto [table, name] : {std::pair{&levelRows, levelTable}, std::pair{&permissions, permissionTable}}) {
        const TableAddress where = address(name);
        table->setSchemaName(where.schema);
        table->setTableName(where.name);
    }
    const QString idField = text("cbUserLevelIDFld");
    const QString nameField = text("cbUserLevelNameFld");
    const QString tableNameField = text("cbTableNameFld");
    const QString levelField = text("cbUserLevelFld");
    const QString permitField = text("cbUserLevelPrivFld");

    // Every row or none: a refused row leaves both tables as they were.
    data::Connection& connection = module.UniConnection1;
    // Opening the tables is already inside the try block, so a table that cannot be opened takes
    // the same rollback path as a refused row.
    connection.beginTransaction();
    try {
        levelRows.open();
        permissions.open();
        for (const MigrationRow& row : rows) {
            data::Table& target = row.permission ? permissions : levelRows;
            target.first();
            // A permission is identified by level and table name together, a level by its
            // identifier alone. The values must follow the order of the joined field names. A
            // match is edited instead of added, so running the migration again updates the rows it
            // wrote before.
            const bool found = row.permission ? target.locate(levelField + u';' + tableNameField,
                                                              QVariantList{row.levelId, row.text})
                                              : target.locate(idField, row.levelId);
            if (found)
                target.edit();
            else
                target.append();
            // The key fields are written in both cases: an appended record needs them, and an
            // edited one already holds the values it was found by.
            if (row.permission) {
                target.setFieldValue(levelField, row.levelId);
                target.setFieldValue(tableNameField, row.text);
                target.setFieldValue(permitField, row.permit);
            } else {
                target.setFieldValue(idField, row.levelId);
                target.setFieldValue(nameField, row.text);
            }
            target.post();
        }
        connection.commit();
    } catch (...) {
        // The rollback comes first and the exception then goes on to the caller, so the success
        // message below is reached only after a commit.
        data::rollbackAfterFailure(connection);
        throw;
    }
    m_form.prompter().information(tr("User Level permissions have been migrated successfully."));
}

} // namespace tavrin
