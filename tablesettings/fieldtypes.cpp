/*
 * Decides what a field may do from its numeric type code and supplies the texts that describe it.
 * The class tests are plain code lists; the predicates, the key and search rules and the edit tag
 * decision build on them, so a code added to one list changes each rule that uses that class. No
 * state is kept apart from two constant text tables built on first use. The last part turns lists,
 * check cells and sort orders into text, and key lists and escaped items back.
 */
#include "fieldtypes.h"

#include "app/utilities.h"
#include "platform/delimitedtext.h"

#include <QHash>
#include <QList>

#include <algorithm>
#include <initializer_list>

namespace tavrin {

namespace {

bool among(int type, std::initializer_list<int> codes)
{
    return std::find(codes.begin(), codes.end(), type) != codes.end();
}

} // namespace

namespace fieldclass {

// The memo codes 201 and 203 count as text too, so a rule that must leave them out has to test
// isMemo as well or keep its own list.
bool isText(int type)
{
    return among(type, {8, 72, 129, 130, 200, 201, 202, 203});
}

bool isMemo(int type)
{
    return type == 201 || type == 203;
}

bool isNumeric(int type)
{
    return among(type, {2, 3, 4, 5, 6, 14, 16, 17, 18, 19, 20, 21, 131, 139});
}

bool isBinary(int type)
{
    return among(type, {128, 204, 205});
}

bool isDate(int type)
{
    return among(type, {7, 133, 134, 135, 146});
}

bool isDateTime(int type)
{
    return isDate(type) || type == 145;
}

bool isBoolean(int type)
{
    return type == 11;
}

bool isUnusable(int type)
{
    return among(type, {0, 9, 10, 12, 13, 132});
}

// These are the numeric codes without 6 and the text codes without the two memo codes; date,
// Boolean and binary codes are not among them.
bool isPrimaryKeyType(int type)
{
    return among(type, {2, 3, 4, 5, 8, 14, 16, 17, 18, 19, 20, 21, 72, 129, 130, 131, 139, 200, 202});
}

} // namespace fieldclass

// The ranges leave gaps on purpose of the result: 9, 10, 12, 13 and 15 fail, as do 0, 132 and the
// binary codes 128, 204 and 205.
bool IsSupportedAdoType(int type)
{
    return (type >= 2 && type <= 8) || type == 11 || type == 14 || (type >= 16 && type <= 21) ||
           among(type, {72, 129, 130, 131, 133, 134, 135, 139, 145, 146, 304}) ||
           (type >= 200 && type <= 203);
}

// The attribute is a set of flags, so single bits are tested instead of the whole number: 4, 8 and
// 12 pass, while 0 and 96 (64 + 32) fail.
bool IsUpdatableAttribute(int attribute)
{
    return (attribute & 4) != 0 || (attribute & 8) != 0;
}

bool isMySqlNonKeyNativeType(int nativeType)
{
    return among(nativeType, {13, 247, 248});
}

bool IsTextField(const FieldFacts& field)
{
    return fieldclass::isText(field.type);
}

bool IsFieldUpdatable(const FieldFacts& field)
{
    return !field.autoIncrement && IsUpdatableAttribute(field.attribute);
}

// Works by exclusion: a code in neither class, such as 141 or 145, passes, while 0, the default of
// FieldFacts, does not.
bool IsLinkableField(const FieldFacts& field, const FieldFacts*)
{
    return !fieldclass::isBinary(field.type) && !fieldclass::isUnusable(field.type);
}

// Needs both the "Table" choice and a table name, then a suitable tag. TEXT counts only with
// forced selection; a tag that is not named here, or an empty one, gives false.
bool IsLookupField(const FieldFacts& field, const FieldFacts*)
{
    if (field.selectType != QLatin1String("Table") || field.lookupTable.isEmpty())
        return false;
    if (field.htmlTag == QLatin1String("TEXT"))
        return field.forceSelection;
    return field.htmlTag == QLatin1String("SELECT") || field.htmlTag == QLatin1String("RADIO") ||
           field.htmlTag == QLatin1String("CHECKBOX");
}

bool IsNumericField(const FieldFacts& field, const FieldFacts*)
{
    return fieldclass::isNumeric(field.type);
}

bool IsUpdatableNumericField(const FieldFacts& field, const FieldFacts*)
{
    return fieldclass::isNumeric(field.type) && IsUpdatableAttribute(field.attribute);
}

bool IsUpdatableSimpleField(const FieldFacts& field, const FieldFacts*)
{
    const int type = field.type;
    return (fieldclass::isBoolean(type) || fieldclass::isText(type) || fieldclass::isNumeric(type)) &&
           IsUpdatableAttribute(field.attribute);
}

bool IsRegisterField(const FieldFacts& field, const FieldFacts*)
{
    return field.isRegister;
}

// A text field of size 0 is treated like a memo. With an updatable attribute, type 202 passes at
// size 0 and fails at size 50, while 203 passes at either size.
bool IsUpdatableMemoField(const FieldFacts& field, const FieldFacts*)
{
    return IsUpdatableAttribute(field.attribute) &&
           (fieldclass::isMemo(field.type) || (fieldclass::isText(field.type) && field.size == 0));
}

bool IsUpdatableTextOrNumericField(const FieldFacts& field, const FieldFacts*)
{
    return (fieldclass::isText(field.type) || fieldclass::isNumeric(field.type)) &&
           IsUpdatableAttribute(field.attribute);
}

bool IsAutoFillSourceField(const FieldFacts& field, const FieldFacts*)
{
    const int type = field.type;
    return fieldclass::isDate(type) || fieldclass::isBoolean(type) || fieldclass::isText(type) ||
           fieldclass::isNumeric(type);
}

// Only the names are compared, and with regard to case, so a field of another table that shares
// the current field's name is left out too. Without a current field each source field qualifies.
bool IsAutoFillTargetField(const FieldFacts& field, const FieldFacts* current)
{
    return IsAutoFillSourceField(field, current) && (!current || field.name != current->name);
}

// The date, text and numeric codes are all supported ones, so the class test settles the result;
// supported codes such as 11, 145 and 304 drop out there.
bool hasQuickSearch(int type)
{
    return IsSupportedAdoType(type) &&
           (fieldclass::isDate(type) || fieldclass::isText(type) || fieldclass::isNumeric(type));
}

// The native type is read only for MySQL, since the same numbers need not mean the same elsewhere.
// Type 18 with native type 13 is refused for MySQL and accepted otherwise.
bool mayBePrimaryKey(int type, int nativeType, bool isMySql)
{
    return fieldclass::isPrimaryKeyType(type) && !(isMySql && isMySqlNonKeyNativeType(nativeType));
}

QString primaryKeyCellText(bool isKey, int type, int nativeType, bool isMySql)
{
    // Tested first, so a field already in the key shows "True" even if its type is outside the key
    // class. For other fields, empty text instead of "False" tells that the type can't be a key,
    // as with 203.
    if (isKey)
        return QStringLiteral("True");
    return mayBePrimaryKey(type, nativeType, isMySql) ? QStringLiteral("False") : QString();
}

// The aggregate is compared with regard to case: "COUNT" suits a text field, "count" does not. A
// numeric field accepts whatever text is passed.
bool aggregateApplies(int type, const QString& aggregate)
{
    return fieldclass::isNumeric(type) || aggregate.isEmpty() || aggregate == QLatin1String("COUNT");
}

// The first branch that matches decides, so their order matters: updatability comes before the
// tag, and the empty tag before the type. On an updatable field, type 202 takes FILE or TEXT,
// while type 205 takes FILE and refuses TEXT.
EditTagDecision decideEditTag(const FieldFacts& field, bool editOn, const QString& tag)
{
    EditTagDecision decision;
    const bool binary = fieldclass::isBinary(field.type);
    if (!IsFieldUpdatable(field)) {
        // The type rules below are skipped here: a field that can't be updated takes any tag, and
        // the notice is raised only when a tag was really chosen.
        decision.accepted = true;
        decision.notUpdatableNotice = !tag.isEmpty();
    } else if (editOn && tag.isEmpty()) {
        // While editing is on, a tag can't be cleared; with editing off, the empty text goes on to
        // the last branch.
        decision.accepted = false;
    } else if (tag == QLatin1String("FILE")) {
        decision.accepted = binary || fieldclass::isText(field.type);
    } else {
        decision.accepted = !binary;
    }
    // A refusal leaves stored empty, so callers must look at accepted before they write it.
    if (!decision.accepted)
        return decision;
    // FILE on type 202 sets the flag, on type 205 it does not. An accepted field that can't be
    // updated passes through here as well.
    decision.setsFileNameField = tag == QLatin1String("FILE") && !binary;
    decision.stored = tag.isEmpty() ? QStringLiteral("NO") : tag;
    return decision;
}

// ---------------------------------------------------------------- type texts

namespace {

const QHash<int, QString>& adoConstants()
{
    static const QHash<int, QString> names{
        {0, QStringLiteral("adEmpty")},
        {2, QStringLiteral("adSmallInt")},
        {3, QStringLiteral("adInteger")},
        {4, QStringLiteral("adSingle")},
        {5, QStringLiteral("adDouble")},
        {6, QStringLiteral("adCurrency")},
        {7, QStringLiteral("adDate")},
        {8, QStringLiteral("adBSTR")},
        {9, QStringLiteral("adIDispatch")},
        {10, QStringLiteral("adError")},
        {11, QStringLiteral("adBoolean")},
        {12, QStringLiteral("adVariant")},
        {13, QStringLiteral("adIUnknown")},
        {14, QStringLiteral("adDecimal")},
        {16, QStringLiteral("adTinyInt")},
        {17, QStringLiteral("adUnsignedTinyInt")},
        {18, QStringLiteral("adUnsignedSmallInt")},
        {19, QStringLiteral("adUnsignedInt")},
        {20, QStringLiteral("adBigInt")},
        {21, QStringLiteral("adUnsignedBigInt")},
        {64, QStringLiteral("adFileTime")},
        {72, QStringLiteral("adGUID")},
        {128, QStringLiteral("adBinary")},
        {129, QStringLiteral("adChar")},
        {130, QStringLiteral("adWChar")},
        {131, QStringLiteral("adNumeric")},
        {132, QStringLiteral("adUserDefined")},
        {133, QStringLiteral("adDBDate")},
        {134, QStringLiteral("adDBTime")},
        {135, QStringLiteral("adDBTimeStamp")},
        {136, QStringLiteral("adChapter")},
        {137, QStringLiteral("adDBFileTime")},
        {138, QStringLiteral("adPropVariant")},
        {139, QStringLiteral("adVarNumeric")},
        {200, QStringLiteral("adVarChar")},
        {201, QStringLiteral("adLongVarChar")},
        {202, QStringLiteral("adVarWChar")},
        {203, QStringLiteral("adLongVarWChar")},
        {204, QStringLiteral("adVarBinary")},
        {205, QStringLiteral("adLongVarBinary")},
    };
    return names;
}

const QHash<int, QString>& typeDescriptions()
{
    static const QHash<int, QString> texts{
        {0, QStringLiteral("(Unknown)")},
        {2, QStringLiteral("2-Byte integer")},
        {3, QStringLiteral("4-Byte integer")},
        {4, QStringLiteral("2-Byte Real")},
        {5, QStringLiteral("4-Byte Real")},
        {6, QStringLiteral("Currency")},
        {7, QStringLiteral("DateTime")},
        {135, QStringLiteral("DateTime")},
        {8, QStringLiteral("Null-terminated character string (Unicode)")},
        {9, QStringLiteral("Pointer to an IDispatch interface")},
        {10, QStringLiteral("32-bit error code")},
        {11, QStringLiteral("Boolean")},
        {12, QStringLiteral("Automation Variant")},
        {13, QStringLiteral("Pointer to an IUnknown interface")},
        {14, QStringLiteral("Decimal")},
        {16, QStringLiteral("1-byte signed integer")},
        {17, QStringLiteral("1-byte unsigned integer")},
        {18, QStringLiteral("2-byte unsigned integer")},
        {19, QStringLiteral("4-byte unsigned integer")},
        {20, QStringLiteral("8-byte signed integer")},
        {21, QStringLiteral("8-byte unsigned integer")},
        {64,
         QStringLiteral("64-bit value representing the number of 100-nanosecond intervals since January 1, "
                        "1601")},
        {72, QStringLiteral("Globally unique identifier (GUID)")},
        {128, QStringLiteral("Binary value")},
        {204, QStringLiteral("Binary value")},
        {205, QStringLiteral("Binary value")},
        {129, QStringLiteral("String")},
        {200, QStringLiteral("String")},
        {130, QStringLiteral("String (Unicode)")},
        {202, QStringLiteral("String (Unicode)")},
        {131, QStringLiteral("Numeric")},
        {132, QStringLiteral("User-defined variable")},
        {133, QStringLiteral("Date")},
        {134, QStringLiteral("Time")},
        {145, QStringLiteral("Time")},
        {136, QStringLiteral("4-byte chapter value that identifies rows in a child rowset")},
        {138, QStringLiteral("Automation PROPVARIANT")},
        {139, QStringLiteral("Numeric value")},
        {141, QStringLiteral("XML")},
        {146, QStringLiteral("DateTimeOffset")},
        {201, QStringLiteral("Memo")},
        {203, QStringLiteral("Memo (Unicode)")},
    };
    return texts;
}

} // namespace

// A code without a constant shows as its own number: 3 gives "adInteger", 145 gives "145".
QString DataTypeToText(int type)
{
    return adoConstants().value(type, QString::number(type));
}

QString GetDataTypeDescription(int type, bool withConstant)
{
    // Both calls refer to the same static table, so the two iterators may be compared and the
    // entry outlives this function.
    const auto found = typeDescriptions().constFind(type);
    if (found == typeDescriptions().constEnd())
        return QStringLiteral("(Unknown)");
    if (!withConstant)
        return *found;
    // Type 3 reads "4-Byte integer (adInteger)" and 145 reads "Time (145)". A code without a
    // description has already returned, without its constant.
    return *found + QStringLiteral(" (") + DataTypeToText(type) + QLatin1Char(')');
}

// The native type picks the name, and the ADO type adds what it can't tell: native type 3 is
// "INTEGER", but with type 19 it is "INTEGER (UNSIGNED)". For the blob codes the ADO type
// separates text from binary.
QString GetMySQLTypeText(int nativeType, int type, int size)
{
    const auto unsignedOr = [type](int unsignedType, const char* name) {
        const QString text = QString::fromLatin1(name);
        return type == unsignedType ? text + QStringLiteral(" (UNSIGNED)") : text;
    };
    const bool text = type == 200 || type == 201;
    switch (nativeType) {
    case 0:
        return QStringLiteral("DECIMAL/NUMERIC");
    case 1:
        return unsignedOr(17, "TINYINT");
    case 2:
        return unsignedOr(18, "SMALLINT");
    case 3:
        return unsignedOr(19, "INTEGER");
    case 4:
        return QStringLiteral("FLOAT");
    case 5:
        return QStringLiteral("DOUBLE/REAL");
    case 6:
        return QStringLiteral("NULL-type");
    case 7:
        return QStringLiteral("TIMESTAMP");
    case 8:
        return unsignedOr(21, "BIGINT");
    case 9:
        return unsignedOr(19, "MEDIUMINT");
    case 10:
        return QStringLiteral("DATE");
    case 11:
        return QStringLiteral("TIME");
    case 12:
        return QStringLiteral("DATETIME");
    case 13:
        return QStringLiteral("YEAR");
    case 14:
        return QStringLiteral("NEWDATE");
    case 246:
        return QStringLiteral("DECIMAL");
    case 247:
        return QStringLiteral("ENUM");
    case 248:
        return QStringLiteral("SET");
    case 249:
        return type == 200 ? QStringLiteral("TINYTEXT") : QStringLiteral("TINYBLOB");
    case 250:
        return type == 201 ? QStringLiteral("MEDIUMTEXT") : QStringLiteral("MEDIUMBLOB");
    case 251:
        return type == 201 ? QStringLiteral("LONGTEXT") : QStringLiteral("LONGBLOB");
    // One native code serves several lengths, so size tells them apart: 65535 gives "TEXT" with
    // type 201 and "BLOB" with type 205. A size other than these three gives empty text.
    case 252:
        if (size == 255)
            return text ? QStringLiteral("TINYTEXT") : QStringLiteral("TINYBLOB");
        if (size == 65535)
            return text ? QStringLiteral("TEXT") : QStringLiteral("BLOB");
        if (size == 16777215)
            return text ? QStringLiteral("MEDIUM/LONGTEXT") : QStringLiteral("MEDIUM/LONGBLOB");
        return {};
    case 253:
        return QStringLiteral("VARCHAR");
    case 254:
        return QStringLiteral("CHAR");
    default:
        return QStringLiteral("<UNKNOWN>");
    }
}

// ---------------------------------------------------------------- lists

QString EncodeListValue(const QString& text)
{
    QString result = text;
    result.replace(QLatin1Char('='), QStringLiteral("&#61;"));
    result.replace(QLatin1Char(','), QStringLiteral("&#44;"));
    result.replace(QLatin1Char('|'), QStringLiteral("&#124;"));
    return result;
}

// Meant for a single part after the list has been split; decoding the whole list first would bring
// back characters that look like separators.
QString DecodeListValue(const QString& text)
{
    QString result = text;
    result.replace(QStringLiteral("&#61;"), QStringLiteral("="));
    result.replace(QStringLiteral("&#44;"), QStringLiteral(","));
    result.replace(QStringLiteral("&#124;"), QStringLiteral("|"));
    return result;
}

QStringList splitKeyList(const QString& keyList)
{
    return platform::splitDelimited(keyList);
}

QString joinKeyList(const QStringList& names)
{
    return platform::joinDelimited(names);
}

// Names are matched with regard to case. The text is split and joined again even when the name is
// present, so the quoting is that of joinKeyList.
QString addKeyField(const QString& keyList, const QString& name)
{
    QStringList names = splitKeyList(keyList);
    if (names.contains(name))
        return joinKeyList(names);
    names.append(name);
    return joinKeyList(names);
}

// Takes out the first exact match only; a name that differs in case stays.
QString removeKeyField(const QString& keyList, const QString& name)
{
    QStringList names = splitKeyList(keyList);
    names.removeOne(name);
    return joinKeyList(names);
}

// A real Boolean is used as it is and other valid values go through their text. An invalid value
// never reaches TextToBool and gives "False".
QString boolCellText(const QVariant& value)
{
    bool on = false;
    if (value.typeId() == QMetaType::Bool)
        on = value.toBool();
    else if (value.isValid())
        on = TextToBool(value.toString());
    return on ? QStringLiteral("True") : QStringLiteral("False");
}

// The first ticked child clears the text, so a mixed group ends empty: {"True", "False"} gives "",
// {"False", ""} gives "False" and {"True", "True"} gives "True".
QString groupCellText(const QStringList& childCells)
{
    QString text = QStringLiteral("False");
    qsizetype ticked = 0;
    for (const QString& cell : childCells) {
        if (cell == QLatin1String("True")) {
            text.clear();
            ++ticked;
        }
    }
    // Without the test for an empty list, zero ticked of zero children would read as "True".
    if (!childCells.isEmpty() && ticked == childCells.size())
        text = QStringLiteral("True");
    return text;
}

// The outer loop runs over positions, so the result follows orderBy and not the list: b at 1 and a
// at 2 give "[b] ASC, [a] ASC" with square brackets. Fields at 0 or above 6 never match, and gaps
// between positions are skipped.
QString sortText(const QList<SortField>& fields, const QString& startQuote, const QString& endQuote)
{
    QStringList parts;
    for (int position = 1; position <= 6; ++position) {
        for (const SortField& field : fields) {
            if (field.orderBy != position)
                continue;
            QString quoted = field.name;
            // An end quote inside the name is doubled so that it does not close the quoted name
            // early.
            if (!endQuote.isEmpty())
                quoted.replace(endQuote, endQuote + endQuote);
            parts.append(startQuote + quoted + endQuote + QLatin1Char(' ') + field.order);
            // Leaves the inner loop only, so a second field at the same position is dropped.
            break;
        }
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace tavrin
