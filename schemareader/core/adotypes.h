#pragma once
// ADO data type codes: the column type vocabulary of the schema reader and of
// the project's fields. The values are the published DataTypeEnum numbers
// (plus three OLE DB type indicators that the enumeration never named), so
// they must never be renumbered: projects store them.

namespace orlenta {

enum AdoDataType : int
{
    adEmpty = 0,
    adSmallInt = 2,
    adInteger = 3,
    adSingle = 4,
    adDouble = 5,
    adCurrency = 6,
    adDate = 7,
    adBSTR = 8,
    adIDispatch = 9,
    adError = 10,
    adBoolean = 11,
    adVariant = 12,
    adIUnknown = 13,
    adDecimal = 14,
    adTinyInt = 16,
    adUnsignedTinyInt = 17,
    adUnsignedSmallInt = 18,
    adUnsignedInt = 19,
    adBigInt = 20,
    adUnsignedBigInt = 21,
    adFileTime = 64,
    adGUID = 72,
    adBinary = 128,
    adChar = 129,
    adWChar = 130,
    adNumeric = 131,
    adUserDefined = 132,
    adDBDate = 133,
    adDBTime = 134,
    adDBTimeStamp = 135,
    adChapter = 136,
    adPropVariant = 138,
    adVarNumeric = 139,
    // OLE DB type indicators without a DataTypeEnum name.
    adXml = 141,
    adDBTime2 = 145,
    adDBTimeStampOffset = 146,
    adVarChar = 200,
    adLongVarChar = 201,
    adVarWChar = 202,
    adLongVarWChar = 203,
    adVarBinary = 204,
    adLongVarBinary = 205,
};

// Field attribute bits (FieldAttributeEnum) that the readers set.
enum AdoFieldAttribute : int
{
    adFldUpdatable = 4,
    adFldUnknownUpdatable = 8,
    adFldIsNullable = 32,
    adFldMayBeNull = 64,
};

// Default values of these columns are written as quoted strings.
constexpr bool isAdoStringType(int adoType)
{
    switch (adoType) {
    case adBSTR:
    case adGUID:
    case adChar:
    case adWChar:
    case adVarChar:
    case adLongVarChar:
    case adVarWChar:
    case adLongVarWChar:
        return true;
    default:
        return false;
    }
}

constexpr bool isAdoDateType(int adoType)
{
    switch (adoType) {
    case adDate:
    case adDBDate:
    case adDBTime:
    case adDBTimeStamp:
        return true;
    default:
        return false;
    }
}

} // namespace orlenta
