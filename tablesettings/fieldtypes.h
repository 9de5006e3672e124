#pragma once
// The field type classes over the engine's type codes (ADO data type values
// plus a few codes of other providers), the predicates that pick fields for the
// drop-downs of field names, the type texts of the fields grid and the small
// rules that decide on a field by its type: whether it may be a key, has a
// quick search, takes an aggregate or an edit tag. Every area decides on these,
// so they live here once, free of widgets and of the engine.

#include <QString>
#include <QStringList>
#include <QVariant>

namespace tavrin {

namespace fieldclass {
bool isText(int type);
bool isMemo(int type);
bool isNumeric(int type);
bool isBinary(int type);
// Without 145 (time).
bool isDate(int type);
// The date class with 145.
bool isDateTime(int type);
bool isBoolean(int type);
bool isUnusable(int type);
bool isPrimaryKeyType(int type);
} // namespace fieldclass

// Types the search and operator settings apply to; 304 is one although it is above 255.
bool IsSupportedAdoType(int type);
// The updatable (4) or updatability-unknown (8) bit.
bool IsUpdatableAttribute(int attribute);

// MySQL native types that are never keys: YEAR, ENUM, SET.
bool isMySqlNonKeyNativeType(int nativeType);

// What the predicates and rules read of one field.
struct FieldFacts
{
    QString name;
    int type = 0;
    int nativeType = 0;
    int size = 0;
    int attribute = 0;
    bool autoIncrement = false;
    QString selectType;  // FldSelectType
    QString lookupTable; // FldTagLnkTbl
    QString htmlTag;     // FldHtmlTag
    bool forceSelection = false;
    bool isRegister = false;
};

bool IsTextField(const FieldFacts& field);
// Not auto-increment and updatable by attribute.
bool IsFieldUpdatable(const FieldFacts& field);

// Predicates of the field lists: the candidate field and the current field (null when none).
using FieldPredicate = bool (*)(const FieldFacts& field, const FieldFacts* current);
bool IsLinkableField(const FieldFacts& field, const FieldFacts* current);
bool IsLookupField(const FieldFacts& field, const FieldFacts* current);
bool IsNumericField(const FieldFacts& field, const FieldFacts* current);
bool IsUpdatableNumericField(const FieldFacts& field, const FieldFacts* current);
bool IsUpdatableSimpleField(const FieldFacts& field, const FieldFacts* current);
bool IsRegisterField(const FieldFacts& field, const FieldFacts* current);
bool IsUpdatableMemoField(const FieldFacts& field, const FieldFacts* current);
bool IsUpdatableTextOrNumericField(const FieldFacts& field, const FieldFacts* current);
bool IsAutoFillSourceField(const FieldFacts& field, const FieldFacts* current);
bool IsAutoFillTargetField(const FieldFacts& field, const FieldFacts* current);

// A supported type in the date (without 145), text or numeric class.
bool hasQuickSearch(int type);
// The type may be a key; for MySQL the native type counts too.
bool mayBePrimaryKey(int type, int nativeType, bool isMySql);
// The Primary Key cell of a field that is not a key: "False" when it may be one, else empty.
QString primaryKeyCellText(bool isKey, int type, int nativeType, bool isMySql);
// TOTAL and AVERAGE need a numeric field; COUNT and the empty text suit any.
bool aggregateApplies(int type, const QString& aggregate);

// The edit tag chosen for a field, as the close-up check decides it.
struct EditTagDecision
{
    bool accepted = false;
    bool notUpdatableNotice = false; // notice 47
    bool setsFileNameField = false;  // FILE on a field that stores the file name
    QString stored;                  // what goes to FldHtmlTag ("NO" for the empty text)
};
EditTagDecision decideEditTag(const FieldFacts& field, bool editOn, const QString& tag);

// Type texts.
QString DataTypeToText(int type);
QString GetDataTypeDescription(int type, bool withConstant);
QString GetMySQLTypeText(int nativeType, int type, int size);

// The "=", "," and "|" escaping inside list items.
QString EncodeListValue(const QString& text);
QString DecodeListValue(const QString& text);

// A table's key list TblKey in comma text (a name with a blank, comma or double
// quote is double-quoted); adding a present name or removing a missing one
// gives the list unchanged.
QStringList splitKeyList(const QString& keyList);
QString joinKeyList(const QStringList& names);
QString addKeyField(const QString& keyList, const QString& name);
QString removeKeyField(const QString& keyList, const QString& name);

// "True" or "False" of an engine value (a Boolean, or a text or number read as one).
QString boolCellText(const QVariant& value);

// The group row's cell of a check column from its children's cells.
QString groupCellText(const QStringList& childCells);

// One field as the sort text reads it.
struct SortField
{
    QString name;
    int orderBy = 0; // FldOrderBy
    QString order;   // FldOrder
};
// "[a]]b] ASC, ..." from positions 1 to 6, the first field of each position, in field order.
QString sortText(const QList<SortField>& fields, const QString& startQuote, const QString& endQuote);

} // namespace tavrin
