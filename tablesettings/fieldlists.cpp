/*
 * Turns the stored properties of a table's fields into FieldFacts and filters those into the items
 * of a drop-down. fieldList calls readFieldFacts for the engine's current field and for each
 * candidate, then hands both to the predicate, so that a rule can compare the two. Names and type
 * codes are appended together and therefore share one index.
 */
#include "fieldlists.h"

#include "app/appstate.h"
#include "database/pane/objecttreeengine.h"

namespace tavrin {

FieldFacts readFieldFacts(ObjectTreeEngine& engine, const QString& table, const QString& field)
{
    const auto value = [&engine, &table, &field](const char* name) {
        // A property without a value becomes an invalid QVariant, which reads as empty text, 0 or
        // False below.
        return engine.fieldValue(table, field, QString::fromLatin1(name)).value_or(QVariant());
    };
    const auto flag = [&value](const char* name) {
        return boolCellText(value(name)) == QLatin1String("True");
    };
    FieldFacts facts;
    facts.name = value("FldName").toString();
    facts.type = value("FldType").toInt();
    facts.nativeType = value("NativeDataType").toInt();
    facts.size = value("FldSize").toInt();
    facts.attribute = value("FldAttribute").toInt();
    facts.autoIncrement = flag("FldAutoIncrement");
    facts.selectType = value("FldSelectType").toString();
    facts.lookupTable = value("FldTagLnkTbl").toString();
    facts.htmlTag = value("FldHtmlTag").toString();
    facts.forceSelection = flag("FldSelectForceSelection");
    facts.isRegister = flag("FldRegister");
    return facts;
}

FieldList fieldList(ObjectTreeEngine& engine, const ProjectObjectList& objects, const QString& table,
                    FieldPredicate predicate)
{
    // Both lists start with one item, so the early returns still offer the empty choice.
    FieldList list{{QString()}, {0}};
    if (table.isEmpty() || engine.DBCnt() <= 0 || !objects.contains(table))
        return list;
    // Reading by name leaves the engine's current table and field as they are.
    const QString currentTable = engine.currentTableName();
    const QString currentField = currentTable.isEmpty() ? QString() : engine.currentFieldName(currentTable);
    // Kept for the whole loop, since the predicate gets a pointer into it.
    std::optional<FieldFacts> current;
    if (!currentField.isEmpty())
        current = readFieldFacts(engine, currentTable, currentField);
    if (!engine.tableExists(table))
        return list;
    for (const QString& field : engine.fieldNames(table)) {
        const FieldFacts facts = readFieldFacts(engine, table, field);
        if (!predicate || predicate(facts, current ? &*current : nullptr)) {
            list.names.append(facts.name);
            list.types.append(facts.type);
        }
    }
    return list;
}

} // namespace tavrin
