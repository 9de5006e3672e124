/*
 * Reads and writes one column's properties: a put converts its argument and stores it in one
 * private member, and the matching get hands that member back. No put checks its value or updates
 * another property, so whoever fills a field must keep type codes, type name, size and flags in
 * step. IsEnum and IsSet are the exception, worked out on each read from the native type code.
 * Each body runs inside guarded, and its HRESULT is what the member returns.
 */
#include "vysqlfield.h"

#include "schemareader/core/mysqltypes.h"

namespace orlenta {

HRESULT TvySQLField::get_Name(BSTR* value)
{
    return guarded([&] { com::setResult(value, FName); });
}

HRESULT TvySQLField::put_Name(BSTR value)
{
    return guarded([&] { FName = com::toQString(value); });
}

HRESULT TvySQLField::get_ADODataType(std::int32_t* value)
{
    return guarded([&] { com::setResult(value, FADODatatype); });
}

HRESULT TvySQLField::put_ADODataType(std::int32_t value)
{
    return guarded([&] { FADODatatype = value; });
}

HRESULT TvySQLField::get_NativeDataType(std::int32_t* value)
{
    return guarded([&] { com::setResult(value, FMySQLDatatype); });
}

// Also decides what IsEnum and IsSet answer from now on: after 247 is put, IsEnum reads true and
// IsSet false. The ADO type and the type name stay as they were.
HRESULT TvySQLField::put_NativeDataType(std::int32_t value)
{
    return guarded([&] { FMySQLDatatype = value; });
}

HRESULT TvySQLField::get_ADOAttributes(std::int32_t* value)
{
    return guarded([&] { com::setResult(value, FADOAttributes); });
}

HRESULT TvySQLField::put_ADOAttributes(std::int32_t value)
{
    return guarded([&] { FADOAttributes = value; });
}

HRESULT TvySQLField::get_Required(VARIANT_BOOL* value)
{
    return guarded([&] { com::setResult(value, FRequired); });
}

HRESULT TvySQLField::put_Required(VARIANT_BOOL value)
{
    // Any nonzero value is stored as true, so a caller passing 1 gets the same result as one
    // passing VARIANT_TRUE, which is -1. The other flag setters convert in the same way.
    return guarded([&] { FRequired = value != VARIANT_FALSE; });
}

HRESULT TvySQLField::get_ReadOnly(VARIANT_BOOL* value)
{
    return guarded([&] { com::setResult(value, FReadOnly); });
}

HRESULT TvySQLField::put_ReadOnly(VARIANT_BOOL value)
{
    return guarded([&] { FReadOnly = value != VARIANT_FALSE; });
}

HRESULT TvySQLField::get_Size(std::int32_t* value)
{
    return guarded([&] { com::setResult(value, FSize); });
}

HRESULT TvySQLField::put_Size(std::int32_t value)
{
    return guarded([&] { FSize = value; });
}

HRESULT TvySQLField::get_DefaultValue(VARIANT* value)
{
    return guarded([&] { com::setResult(value, FDefault); });
}

// A by-reference value is stored as the value it points at: the caller's
// variable may be gone by the time the default is read.
HRESULT TvySQLField::put_DefaultValue(VARIANT value)
{
    return guarded([&] {
        // The value goes into a local first, so a failed copy ends at check before FDefault is
        // touched and the old default remains.
        com::Variant copy;
        com::check(VariantCopyInd(copy.ptr(), &value));
        FDefault = std::move(copy);
    });
}

HRESULT TvySQLField::get_FieldTagValues(BSTR* value)
{
    return guarded([&] { com::setResult(value, FTagValues); });
}

// The text is kept whole: it is neither split into values nor compared with the type, so it can be
// set on a column that is no ENUM or SET.
HRESULT TvySQLField::put_FieldTagValues(BSTR value)
{
    return guarded([&] { FTagValues = com::toQString(value); });
}

HRESULT TvySQLField::get_IsEnum(VARIANT_BOOL* value)
{
    // A new field has type code 0, so this is false until a native type is put.
    return guarded([&] { com::setResult(value, FMySQLDatatype == MySqlEnum); });
}

HRESULT TvySQLField::get_IsSet(VARIANT_BOOL* value)
{
    return guarded([&] { com::setResult(value, FMySQLDatatype == MySqlSet); });
}

HRESULT TvySQLField::get_AutoIncrement(VARIANT_BOOL* value)
{
    return guarded([&] { com::setResult(value, FAutoIncrement); });
}

HRESULT TvySQLField::put_AutoIncrement(VARIANT_BOOL value)
{
    return guarded([&] { FAutoIncrement = value != VARIANT_FALSE; });
}

HRESULT TvySQLField::get_Unique(VARIANT_BOOL* value)
{
    return guarded([&] { com::setResult(value, FUnique); });
}

HRESULT TvySQLField::put_Unique(VARIANT_BOOL value)
{
    return guarded([&] { FUnique = value != VARIANT_FALSE; });
}

HRESULT TvySQLField::get_DataTypeName(BSTR* value)
{
    return guarded([&] { com::setResult(value, FDatatypeName); });
}

HRESULT TvySQLField::put_DataTypeName(BSTR value)
{
    return guarded([&] { FDatatypeName = com::toQString(value); });
}

HRESULT TvySQLField::get_IsPrimaryKey(VARIANT_BOOL* value)
{
    return guarded([&] { com::setResult(value, FIsPrimaryKey); });
}

// Marks this column only. Required and Unique do not follow from it and have to be put separately.
HRESULT TvySQLField::put_IsPrimaryKey(VARIANT_BOOL value)
{
    return guarded([&] { FIsPrimaryKey = value != VARIANT_FALSE; });
}

HRESULT TvySQLField::get_Zerofill(VARIANT_BOOL* value)
{
    return guarded([&] { com::setResult(value, FZeroFill); });
}

HRESULT TvySQLField::put_Zerofill(VARIANT_BOOL value)
{
    return guarded([&] { FZeroFill = value != VARIANT_FALSE; });
}

HRESULT TvySQLField::get_Caption(BSTR* value)
{
    return guarded([&] { com::setResult(value, FCaption); });
}

HRESULT TvySQLField::put_Caption(BSTR value)
{
    return guarded([&] { FCaption = com::toQString(value); });
}

HRESULT TvySQLField::get_AllowZeroLength(VARIANT_BOOL* value)
{
    return guarded([&] { com::setResult(value, FAllowZeroLength); });
}

HRESULT TvySQLField::put_AllowZeroLength(VARIANT_BOOL value)
{
    return guarded([&] { FAllowZeroLength = value != VARIANT_FALSE; });
}

} // namespace orlenta
