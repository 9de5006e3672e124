#pragma once
// Comparing the project's tables and views with the database and bringing them up to date.
//
// What is compared: the objects of kind TABLE and VIEW (custom views, reports, custom files and
// linked tables belong to the project alone), by name without regard to case; for each loaded one,
// its fields against the columns by name, and each field's structure (type, size, key,
// auto-increment, required, unique, attributes). Custom fields (with an expression) have no column
// and are left alone; unloaded objects (dynamic loading) are compared by their presence only.
//
// What synchronising changes: new tables and views are added with the settings of new objects (not
// loaded when the project loads dynamically); objects whose table is gone are removed with what
// belongs to them; a table that became a view (or back) changes its kind; names that now differ in
// letter case only are renamed; objects left unloaded are loaded when the project does not load on
// demand (any more); new columns become new fields at the end, fields whose column is gone
// are removed, and changed columns update the field's structure. Every other setting of the project
// (captions, pages, tags, lookups, field order, relationships, scripts, phrases ...) stays as it was.

#include "fendatabase.h"
#include "schemasource.h"

#include <QStringList>

#include <map>
#include <memory>
#include <vector>

namespace qelvo {

class FENProject;

class SchemaSync
{
public:
    // dynamic: the project loads its tables on demand (new ones are added unloaded).
    SchemaSync(FENDatabase& database, bool dynamic);

    // The whole database: its table list, and the columns of every table to compare (every listed
    // one, or only the loaded ones when loading dynamically). A listed table whose columns are
    // missing from `read` is compared by presence only.
    void compareDatabase(const QList<SchemaEntry>& listed, const std::vector<SchemaTable>& read);
    // One object against its table as read.
    void compareTable(FENTable& table, const SchemaTable& read);

    // Number of differences found.
    int count() const { return int(m_changes.size()); }
    // One line per difference, then the notes (names that cannot be added).
    QStringList lines() const;
    QStringList notes() const { return m_notes; }

    // Makes the project match the database; returns the lines of what was done.
    QStringList apply();

private:
    enum class Kind
    {
        TableAdded,
        TableRemoved,
        TableRenamed,
        TableKindChanged,
        TableSchemaChanged,
        TableLoaded,
        FieldAdded,
        FieldRemoved,
        FieldRenamed,
        FieldChanged,
    };
    struct Change
    {
        Kind kind;
        QString table;
        QString field;
        QString detail;
        std::shared_ptr<FENTable> object = {};
        SchemaTable readTable = {};
        SchemaField readField = {};
        bool unloaded = false; // an added object known from the table list only
    };

    void compareFields(FENTable& table, const SchemaTable& read);
    QString describe(const Change& change) const;

    FENDatabase& m_database;
    bool m_dynamic;
    std::vector<Change> m_changes;
    QStringList m_notes;
};

// Writes a synchronisation report (a text file) for the project; returns its path, or empty when it
// could not be written (the reason in *error).
QString writeSyncReport(const FENProject& project, const QString& title, const QStringList& lines,
                        QString* error);
// The folder the reports go to.
QString syncReportFolder();

} // namespace qelvo
