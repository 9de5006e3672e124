/*
 * Finds how a project's tables and fields differ from what a schema reader returned, and brings
 * the project up to date. The compare methods change nothing in the project: they collect entries
 * in m_changes and remarks in m_notes. From these, lines() words a report for a check, while
 * apply() carries the changes out kind by kind and returns what it did. Comparison therefore has
 * to come before either of them. The text lines can then be written to a report file named after
 * the project.
 */
#include "schemasync.h"

#include "fenproject.h"
#include "schemaloader.h"

#include <QDateTime>
#include <QDir>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>

namespace qelvo {

namespace {

// Reports, custom views and linked tables share the Tables() list with the database's own objects
// but are not in its listing. Without this test they would be taken for removed.
bool isDatabaseObject(const FENTable& table)
{
    const QString type = table.TblType();
    return type == u"TABLE" || type == u"VIEW";
}

QString kindText(const QString& type)
{
    return type == u"VIEW" ? QStringLiteral("view") : QStringLiteral("table");
}

QString objectKindText(const QString& type)
{
    if (type == u"CUSTOMVIEW")
        return QStringLiteral("custom view");
    if (type == u"REPORT")
        return QStringLiteral("report");
    if (type == u"LINKTABLE")
        return QStringLiteral("linked table");
    return QStringLiteral("object");
}

bool same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Settings elsewhere in the project that name a table which synchronisation removes: they are left
// for the user to change, and the report says where they are.
QStringList referencesTo(const FENProject& project, const FENDatabase& database, const QString& name)
{
    // An unset setting is empty and so matches no real table name. The objects are searched first,
    // then the project's and the database's own settings; one table can give several entries.
    QStringList found;
    for (const auto& table : database.Tables()->items()) {
        // A table's references to itself vanish with it and need no report.
        if (same(table->TblName(), name))
            continue;
        if (table->TblType() == u"REPORT" && same(table->TblRptSrc(), name))
            found.append(QStringLiteral("the source of report '%1'").arg(table->TblName()));
        for (const auto& field : table->Fields()->items()) {
            if (same(field->FldTagLnkTbl(), name))
                found.append(QStringLiteral("the lookup table of field '%1.%2'")
                                 .arg(table->TblName(), field->FldName()));
        }
    }
    if (same(project.SecTbl(), name))
        found.append(QStringLiteral("the security table"));
    if (same(project.AuditTrailTable(), name))
        found.append(QStringLiteral("the audit trail table"));
    if (same(database.UserLevelTbl(), name))
        found.append(QStringLiteral("the user level table"));
    if (same(database.UserLevelPrivTbl(), name))
        found.append(QStringLiteral("the user level permissions table"));
    return found;
}

} // namespace

SchemaSync::SchemaSync(FENDatabase& database, bool dynamic) : m_database(database), m_dynamic(dynamic) {}

// Expects the complete listing: a TABLE or VIEW object of the project that is missing from it is
// marked as removed. Columns may be missing from read, and such a table keeps its fields as they
// are.
void SchemaSync::compareDatabase(const QList<SchemaEntry>& listed, const std::vector<SchemaTable>& read)
{
    // Keyed by the exact name, so "Orders" and "orders" keep their own columns; of two tables with
    // the same spelling the first stays. The pointers lead into read and are used during this call
    // only.
    std::map<QString, const SchemaTable*> readByName;
    for (const SchemaTable& table : read)
        readByName.emplace(table.name, &table);
    QSet<QString> seen;
    for (const SchemaEntry& entry : listed) {
        // Project names are compared without regard to case. If the listing holds "Orders" and
        // then "ORDERS", both fold to "orders" and the second gives a note instead of a second
        // object.
        const QString folded = entry.name.toCaseFolded();
        if (seen.contains(folded)) {
            m_notes.append(QStringLiteral("The database has more than one table or view named '%1' (in "
                                          "different schemas or letter cases); the project keeps the first.")
                               .arg(entry.name));
            continue;
        }
        seen.insert(folded);
        const auto found = readByName.find(entry.name);
        const SchemaTable* columns = found == readByName.end() ? nullptr : found->second;
        const auto object = m_database.Tables()->find(entry.name);
        if (!object) {
            // Without its columns (or when loading dynamically) the object is added as not loaded,
            // to be read on demand.
            const bool unloaded = m_dynamic || !columns;
            m_changes.push_back({.kind = Kind::TableAdded,
                                 .table = entry.name,
                                 .field = {},
                                 .detail = entry.type,
                                 .readTable = unloaded ? SchemaTable{} : *columns,
                                 .unloaded = unloaded});
            continue;
        }
        // The name is taken by an object of another kind, which is kept; adding or comparing here
        // would mix the two.
        if (!isDatabaseObject(*object)) {
            m_notes.append(
                QStringLiteral("The database's %1 '%2' is not added: the project has a %3 of that name.")
                    .arg(kindText(entry.type), entry.name, objectKindText(object->TblType())));
            continue;
        }
        // The lookup found the object although the spelling differs, so this is a change of letter
        // case, such as "orders" to "Orders", and not a removal with an addition.
        if (object->TblName() != entry.name)
            m_changes.push_back({Kind::TableRenamed, object->TblName(), {}, entry.name, object, {}, {}});
        if (object->TblType() != entry.type)
            m_changes.push_back({Kind::TableKindChanged, entry.name, {}, entry.type, object, {}, {}});
        // Fields are compared only when both sides have them. An object not yet loaded is filled
        // from the columns as a whole, unless the project loads on demand, in which case it stays
        // unloaded.
        if (object->TblLoaded() && columns)
            compareFields(*object, *columns);
        else if (!object->TblLoaded() && columns && !m_dynamic)
            m_changes.push_back({.kind = Kind::TableLoaded,
                                 .table = entry.name,
                                 .field = {},
                                 .detail = {},
                                 .object = object,
                                 .readTable = *columns});
    }
    // The reverse pass: what the project has and the listing lacks. It needs the folded names
    // gathered above, so it must run after the whole listing was seen.
    for (const auto& object : m_database.Tables()->items()) {
        if (isDatabaseObject(*object) && !seen.contains(object->TblName().toCaseFolded()))
            m_changes.push_back(
                {Kind::TableRemoved, object->TblName(), {}, object->TblType(), object, {}, {}});
    }
}

// The single object form of compareDatabase. It has no listing to go by, so it finds neither
// additions nor removals of tables, and for an unloaded table it looks at name and kind only.
void SchemaSync::compareTable(FENTable& table, const SchemaTable& read)
{
    const auto object = m_database.Tables()->find(table.TblName());
    if (table.TblName() != read.name)
        m_changes.push_back({Kind::TableRenamed, table.TblName(), {}, read.name, object, {}, {}});
    if (table.TblType() != read.type)
        m_changes.push_back({Kind::TableKindChanged, read.name, {}, read.type, object, {}, {}});
    if (table.TblLoaded())
        compareFields(table, read);
}

// Changes carry the database's spelling of the table name for the report, and the object itself
// for apply(), which thus reaches the fields without looking the table up again.
void SchemaSync::compareFields(FENTable& table, const SchemaTable& read)
{
    const auto object = m_database.Tables()->find(table.TblName());
    if (table.TblSchema() != read.schema)
        m_changes.push_back({Kind::TableSchemaChanged, read.name, {}, read.schema, object, {}, {}});
    QSet<QString> seen;
    for (const SchemaField& column : read.fields) {
        // Recorded before any of the skips below, so that a column found in the database cannot
        // count as removed in the last loop.
        seen.insert(column.name.toCaseFolded());
        const auto field = table.Fields()->find(column.name);
        if (!field) {
            m_changes.push_back({Kind::FieldAdded, read.name, column.name, {}, object, {}, column});
            continue;
        }
        // A field with an SQL expression belongs to the project. It keeps its name, and the column
        // is mentioned in a note.
        if (!field->FldSQL().trimmed().isEmpty()) {
            m_notes.append(
                QStringLiteral("The column '%1.%2' is not added: the project has a custom field of "
                               "that name.")
                    .arg(read.name, column.name));
            continue;
        }
        if (field->FldName() != column.name)
            m_changes.push_back(
                {Kind::FieldRenamed, read.name, field->FldName(), column.name, object, {}, column});
        // Letter case and structure are separate changes, so one column can give both: "id" may be
        // renamed to "ID" and also get a new type. The second entry already uses the new name.
        const QStringList changes = SchemaLoader::structureChanges(*field, column);
        if (!changes.isEmpty())
            m_changes.push_back({Kind::FieldChanged,
                                 read.name,
                                 column.name,
                                 changes.join(QStringLiteral(", ")),
                                 object,
                                 {},
                                 column});
    }
    // Custom fields are passed over because they have no column that could be missing.
    for (const auto& field : table.Fields()->items()) {
        if (field->FldSQL().trimmed().isEmpty() && !seen.contains(field->FldName().toCaseFolded()))
            m_changes.push_back({Kind::FieldRemoved, read.name, field->FldName(), {}, object, {}, {}});
    }
}

// What detail holds depends on the kind: the object type for additions, removals and kind changes,
// the new name for renames, the schema for schema changes, and the joined differences for a
// changed field.
QString SchemaSync::describe(const Change& change) const
{
    switch (change.kind) {
    case Kind::TableAdded:
        return QStringLiteral("Added %1 '%2'%3")
            .arg(kindText(change.detail), change.table,
                 change.unloaded ? QStringLiteral(" (not loaded)") : QString());
    case Kind::TableRemoved:
        return QStringLiteral("Removed %1 '%2': it is no longer in the database")
            .arg(kindText(change.detail), change.table);
    case Kind::TableRenamed:
        return QStringLiteral("Renamed '%1' to '%2'").arg(change.table, change.detail);
    case Kind::TableKindChanged:
        return QStringLiteral("'%1' is now a %2").arg(change.table, kindText(change.detail));
    case Kind::TableLoaded:
        return QStringLiteral("Loaded '%1'").arg(change.table);
    case Kind::TableSchemaChanged:
        return QStringLiteral("'%1': schema is now '%2'").arg(change.table, change.detail);
    case Kind::FieldAdded:
        return QStringLiteral("'%1': added field '%2' (%3)")
            .arg(change.table, change.field,
                 AdoType::describe(change.readField.typeName, change.readField.adoType,
                                   change.readField.size));
    case Kind::FieldRemoved:
        return QStringLiteral("'%1': removed field '%2': it is no longer in the database")
            .arg(change.table, change.field);
    case Kind::FieldRenamed:
        return QStringLiteral("'%1': renamed field '%2' to '%3'")
            .arg(change.table, change.field, change.detail);
    case Kind::FieldChanged:
        return QStringLiteral("'%1': field '%2': %3").arg(change.table, change.field, change.detail);
    }
    return {};
}

// Gives the changes in the order they were found, whereas apply() reports them in the order of its
// steps.
QStringList SchemaSync::lines() const
{
    QStringList result;
    for (const Change& change : m_changes)
        result.append(describe(change));
    for (const QString& note : m_notes)
        result.append(QStringLiteral("Note: ") + note);
    return result;
}

// Works through the kinds in a fixed order, whatever order they were found in. The changes are not
// cleared afterwards, so a comparison is meant to be applied once.
QStringList SchemaSync::apply()
{
    QStringList done;
    // Carries out one kind of change and reports it. An action may add to m_notes but must not add
    // to m_changes, which is being looped over.
    const auto run = [&](Kind kind, const auto& action) {
        for (Change& change : m_changes) {
            if (change.kind != kind)
                continue;
            action(change);
            done.append(describe(change));
        }
    };
    // Without a context or project the removals still take place, but remaining references to the
    // removed tables are not looked for.
    const FENProject* project = m_database.context() ? m_database.context()->project : nullptr;

    run(Kind::TableRemoved, [&](Change& change) {
        m_database.Tables()->Delete(change.table);
        if (project) {
            // Looked up after the deletion, so the removed table's own fields are no longer among
            // those searched.
            for (const QString& reference : referencesTo(*project, m_database, change.table))
                m_notes.append(QStringLiteral("'%1', which was removed, is still named as %2.")
                                   .arg(change.table, reference));
        }
    });
    run(Kind::TableRenamed,
        [&](Change& change) { m_database.Tables()->Change(change.table, change.detail); });
    run(Kind::TableKindChanged, [&](Change& change) {
        if (change.object)
            change.object->setTblType(change.detail);
    });
    run(Kind::TableLoaded, [&](Change& change) {
        if (change.object)
            SchemaLoader::fill(*change.object, change.readTable);
    });
    run(Kind::TableSchemaChanged, [&](Change& change) {
        if (change.object)
            change.object->setTblSchema(change.detail);
    });
    run(Kind::FieldRemoved, [&](Change& change) {
        if (change.object)
            change.object->Fields()->remove(change.field);
    });
    // Has to run before FieldChanged, whose entries name the field by the database's spelling. For
    // "id" to "ID", field is "id" and detail is "ID"; the change after it looks for "ID".
    run(Kind::FieldRenamed, [&](Change& change) {
        if (!change.object)
            return;
        if (const auto field = change.object->Fields()->find(change.field))
            change.object->Fields()->renameMember(*field, change.detail);
    });
    run(Kind::FieldChanged, [&](Change& change) {
        if (!change.object)
            return;
        if (const auto field = change.object->Fields()->find(change.field))
            SchemaLoader::applyStructure(*field, change.readField);
    });
    run(Kind::FieldAdded, [&](Change& change) {
        if (change.object)
            SchemaLoader::addField(*change.object, change.readField);
    });
    // New tables come last and arrive complete or unloaded, so none of the steps above applies to
    // them.
    run(Kind::TableAdded, [&](Change& change) {
        if (change.unloaded)
            SchemaLoader::addUnloadedTable(m_database, {change.table, change.detail});
        else
            SchemaLoader::addTable(m_database, change.readTable);
    });
    // Notes are added at the end because the removals above may have added some; lines() called
    // before apply() does not show those.
    for (const QString& note : m_notes)
        done.append(QStringLiteral("Note: ") + note);
    return done;
}

QString syncReportFolder()
{
    // The generic cache location is shared between applications, hence the subfolder.
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/Tavrin/synchronisation");
}

// Returns the path of the report, or an empty string with the reason in *error, which must not be
// null. Names that give the same identifier share one file, and a new report replaces the last.
QString writeSyncReport(const FENProject& project, const QString& title, const QStringList& lines,
                        QString* error)
{
    const QString folder = syncReportFolder();
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("Cannot create the folder %1.").arg(folder);
        return {};
    }
    // The file name comes from the project name made fit for an identifier, so it stays inside the
    // folder whatever the name holds.
    QString path = folder + u'/' + identifierFromName(project.ProjName()) + QStringLiteral(".txt");
    QString text =
        title + u'\n' + QDateTime::currentDateTime().toString(Qt::ISODate) + QStringLiteral("\n\n");
    for (const QString& line : lines)
        text += line + u'\n';
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
    // leaves the previous report intact. The conditions run in order, and commit is reached only
    // after a successful write.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        *error = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        return {};
    }
    return path;
}

} // namespace qelvo
