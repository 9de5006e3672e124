#pragma once
// Project objects from what a schema reader read: a new table or view with the settings a new object
// starts with, its fields with theirs, and the settings that come from the database (the structure
// of a field), which loading sets and synchronisation brings up to date while every other setting
// stays the user's.

#include "fendatabase.h"
#include "schemasource.h"

#include <QStringList>

#include <memory>

namespace qelvo {

// ADO type codes the engine treats as one class.
namespace AdoType {
bool isString(int type);
bool isMemo(int type);
bool isBinary(int type);
bool isDate(int type);
// Whether the generated pages can read, show and write a value of the type: numbers, texts, dates
// and times, Booleans, GUIDs, XML and binary data each have an editor and a display. Unmapped types
// (0), variants (12) and interface pointers (9, 13) have none: such columns are listed as unsupported
// fields and take part in no page.
bool isSupported(int type);
// "VARCHAR(50)"-like text of a type for the synchronisation report.
QString describe(const QString& typeName, int type, int size);
} // namespace AdoType

class SchemaLoader
{
public:
    // A new table or view with its fields; null when the database has an object of that name.
    static std::shared_ptr<FENTable> addTable(FENDatabase& database, const SchemaTable& table);
    // A table or view known only from the table list (dynamic loading): no fields, not loaded.
    static std::shared_ptr<FENTable> addUnloadedTable(FENDatabase& database, const SchemaEntry& entry);
    // Gives an unloaded table its fields and marks it loaded.
    static void fill(FENTable& table, const SchemaTable& read);
    // Drops the fields of a table and marks it not loaded.
    static void unload(FENTable& table);
    // A new field with the settings a new field starts with.
    static std::shared_ptr<FENField> addField(FENTable& table, const SchemaField& field);

    // The settings that come from the database.
    static void applyStructure(FENField& field, const SchemaField& read);
    // What differs between the field's structure and the column, one text per difference (empty when
    // they agree).
    static QStringList structureChanges(const FENField& field, const SchemaField& read);
};

} // namespace qelvo
