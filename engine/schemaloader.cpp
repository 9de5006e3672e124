#include "schemaloader.h"

#include <algorithm>
#include <array>

namespace qelvo {

namespace AdoType {

namespace {

template <std::size_t N> bool oneOf(int type, const std::array<int, N>& types)
{
    return std::find(types.begin(), types.end(), type) != types.end();
}

constexpr std::array<int, 7> stringTypes{8, 129, 130, 200, 201, 202, 203};
constexpr std::array<int, 33> supportedTypes{2,   3,   4,   5,   6,   7,   8,   11,  14,  16,  17,
                                             18,  19,  20,  21,  72,  128, 129, 130, 131, 133, 134,
                                             135, 139, 141, 145, 146, 200, 201, 202, 203, 204, 205};

} // namespace

bool isString(int type)
{
    return oneOf(type, stringTypes);
}

bool isMemo(int type)
{
    return type == 201 || type == 203;
}

bool isBinary(int type)
{
    return type == 128 || type == 204 || type == 205;
}

bool isDate(int type)
{
    return oneOf(type, std::array<int, 6>{7, 133, 134, 135, 145, 146});
}

bool isSupported(int type)
{
    return oneOf(type, supportedTypes);
}

QString describe(const QString& typeName, int type, int size)
{
    QString text = typeName.isEmpty() ? QStringLiteral("ADO type %1").arg(type) : typeName;
    if (size > 0 && (isString(type) || isBinary(type)) && !isMemo(type) && type != 205)
        text += QStringLiteral("(%1)").arg(size);
    return text;
}

} // namespace AdoType

namespace {

bool updatable(const SchemaField& field)
{
    return !field.readOnly && !field.autoIncrement;
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

} // namespace

std::shared_ptr<FENTable> SchemaLoader::addTable(FENDatabase& database, const SchemaTable& read)
{
    auto table = addUnloadedTable(database, {read.name, read.type});
    if (table)
        fill(*table, read);
    return table;
}

std::shared_ptr<FENTable> SchemaLoader::addUnloadedTable(FENDatabase& database, const SchemaEntry& entry)
{
    const bool view = entry.type == u"VIEW";
    auto table = database.addTable(entry.name, view ? QStringLiteral("VIEW") : QStringLiteral("TABLE"));
    if (!table)
        return nullptr;
    table->setTblCaption(entry.name);
    // An object without fields generates nothing until it is loaded.
    table->setTblLoaded(false);
    table->setTblGen(false);
    if (view) {
        // Most views cannot be written to; the pages that write are the user's to switch on.
        table->setTblAdd(false);
        table->setTblCopy(false);
        table->setTblEdit(false);
        table->setTblDelete(false);
    }
    return table;
}

void SchemaLoader::fill(FENTable& table, const SchemaTable& read)
{
    table.setTblSchema(read.schema);
    table.Fields()->reserve(table.Fields()->items().size() + read.fields.size());
    for (const SchemaField& field : read.fields)
        addField(table, field);
    table.setTblError(QString());
    table.setTblLoaded(true);
    table.setTblGen(true);
}

void SchemaLoader::unload(FENTable& table)
{
    QStringList names;
    for (const auto& field : table.Fields()->items())
        names.append(field->FldName());
    for (const QString& name : names)
        table.Fields()->remove(name);
    table.setTblLoaded(false);
    table.setTblGen(false);
}

std::shared_ptr<FENField> SchemaLoader::addField(FENTable& table, const SchemaField& read)
{
    auto field = table.addField(read.name);
    if (!field)
        return nullptr;
    const int type = read.adoType;
    const bool canWrite = updatable(read);

    // The edit tag follows the kind of value: lists for ENUM and SET columns, a check box for
    // Booleans, a text area for long texts, an upload for binary data, a text box for the rest.
    QString htmlTag = QStringLiteral("TEXT");
    QString viewTag;
    if (read.isEnum) {
        htmlTag = QStringLiteral("SELECT");
    } else if (read.isSet || type == 11) {
        htmlTag = QStringLiteral("CHECKBOX");
    } else if (AdoType::isMemo(type)) {
        htmlTag = QStringLiteral("TEXTAREA");
    } else if (AdoType::isBinary(type)) {
        htmlTag = QStringLiteral("FILE");
        viewTag = QStringLiteral("IMAGE");
    }

    // Set in catalogue order, so that each value a new field keeps is added after the others.
    applyStructure(*field, read);
    field->setFldCaption(read.name);
    field->setFldDefault(read.defaultValue);
    // Quick search looks through texts; long texts, binary data and XML cannot be sorted by every
    // database; dates get the calendar picker; a text box takes no more than the column holds.
    field->setFldSort(!AdoType::isMemo(type) && !AdoType::isBinary(type) && type != 141);
    field->setFldBasicSearch(AdoType::isString(type));
    if (!viewTag.isEmpty())
        field->setFldViewTag(viewTag);
    field->setFldEdit(canWrite);
    field->setFldHtmlTag(htmlTag);
    field->setFldAdd(canWrite);
    if (AdoType::isString(type) && !AdoType::isMemo(type) && read.size > 0)
        field->setFldTagMaxLength(read.size);
    field->setFldCheckDuplicate(read.unique && canWrite);
    field->setFldPopCalendar(type == 7 || type == 133 || type == 135 || type == 146);
    // An unticked check box is a value too: a Boolean column needs no "required" check.
    field->setFldRequired(read.required && canWrite && type != 11);
    field->setFldTagValues(read.tagValues);
    return field;
}

void SchemaLoader::applyStructure(FENField& field, const SchemaField& read)
{
    field.setFldType(read.adoType);
    field.setFldTypeName(read.typeName);
    field.setNativeDataType(read.nativeType);
    field.setFldSize(read.size);
    field.setFldSupport(AdoType::isSupported(read.adoType));
    field.setFldIsPrimaryKey(read.primaryKey);
    field.setFldAutoIncrement(read.autoIncrement);
    field.setFldAttribute(read.adoAttributes);
    field.setFldReq(read.required);
    field.setFldUnique(read.unique);
}

QStringList SchemaLoader::structureChanges(const FENField& field, const SchemaField& read)
{
    QStringList changes;
    if (field.FldType() != read.adoType || field.FldTypeName() != read.typeName ||
        field.NativeDataType() != read.nativeType || field.FldSize() != read.size)
        changes.append(QStringLiteral("type %1 -> %2")
                           .arg(AdoType::describe(field.FldTypeName(), field.FldType(), field.FldSize()),
                                AdoType::describe(read.typeName, read.adoType, read.size)));
    if (field.FldIsPrimaryKey() != read.primaryKey)
        changes.append(QStringLiteral("primary key %1 -> %2")
                           .arg(yesNo(field.FldIsPrimaryKey()), yesNo(read.primaryKey)));
    if (field.FldAutoIncrement() != read.autoIncrement)
        changes.append(QStringLiteral("auto-increment %1 -> %2")
                           .arg(yesNo(field.FldAutoIncrement()), yesNo(read.autoIncrement)));
    if (field.FldReq() != read.required)
        changes.append(QStringLiteral("required %1 -> %2").arg(yesNo(field.FldReq()), yesNo(read.required)));
    if (field.FldUnique() != read.unique)
        changes.append(QStringLiteral("unique %1 -> %2").arg(yesNo(field.FldUnique()), yesNo(read.unique)));
    if (changes.isEmpty() && field.FldAttribute() != read.adoAttributes)
        changes.append(
            QStringLiteral("attributes %1 -> %2").arg(field.FldAttribute()).arg(read.adoAttributes));
    return changes;
}

} // namespace qelvo
