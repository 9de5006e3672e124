/*
 * Keeps one column's description in private members, with no link back to the table or collection
 * that carries it. A new object reads as zero numbers, false flags and empty texts, so a property
 * nobody put looks the same as one put with those values.
 */
#pragma once
// One column of the schema object model: plain values that any client may read
// and write. IsEnum and IsSet follow from the native type code (247 ENUM,
// 248 SET, the MySQL wire codes).

#include "orlenta_tlb.h"

#include "platform/com/automation.h"

namespace orlenta {

class TvySQLField final : public com::AutomationObject<TvySQLField, IvySQLField>
{
public:
    HRESULT get_Name(BSTR* value) override;
    HRESULT put_Name(BSTR value) override;
    HRESULT get_ADODataType(std::int32_t* value) override;
    HRESULT put_ADODataType(std::int32_t value) override;
    HRESULT get_NativeDataType(std::int32_t* value) override;
    HRESULT put_NativeDataType(std::int32_t value) override;
    HRESULT get_ADOAttributes(std::int32_t* value) override;
    HRESULT put_ADOAttributes(std::int32_t value) override;
    HRESULT get_Required(VARIANT_BOOL* value) override;
    HRESULT put_Required(VARIANT_BOOL value) override;
    HRESULT get_ReadOnly(VARIANT_BOOL* value) override;
    HRESULT put_ReadOnly(VARIANT_BOOL value) override;
    HRESULT get_Size(std::int32_t* value) override;
    HRESULT put_Size(std::int32_t value) override;
    HRESULT get_DefaultValue(VARIANT* value) override;
    HRESULT put_DefaultValue(VARIANT value) override;
    HRESULT get_FieldTagValues(BSTR* value) override;
    HRESULT put_FieldTagValues(BSTR value) override;
    // IsEnum and IsSet have no put: a client changes them by putting NativeDataType.
    HRESULT get_IsEnum(VARIANT_BOOL* value) override;
    HRESULT get_IsSet(VARIANT_BOOL* value) override;
    HRESULT get_AutoIncrement(VARIANT_BOOL* value) override;
    HRESULT put_AutoIncrement(VARIANT_BOOL value) override;
    HRESULT get_Unique(VARIANT_BOOL* value) override;
    HRESULT put_Unique(VARIANT_BOOL value) override;
    HRESULT get_DataTypeName(BSTR* value) override;
    HRESULT put_DataTypeName(BSTR value) override;
    HRESULT get_IsPrimaryKey(VARIANT_BOOL* value) override;
    HRESULT put_IsPrimaryKey(VARIANT_BOOL value) override;
    HRESULT get_Zerofill(VARIANT_BOOL* value) override;
    HRESULT put_Zerofill(VARIANT_BOOL value) override;
    HRESULT get_Caption(BSTR* value) override;
    HRESULT put_Caption(BSTR value) override;
    HRESULT get_AllowZeroLength(VARIANT_BOOL* value) override;
    HRESULT put_AllowZeroLength(VARIANT_BOOL value) override;

private:
    QString FName;
    QString FCaption;
    std::int32_t FSize = 0;
    // Flags are held as bool, while the interface speaks VARIANT_BOOL; the setters reduce any
    // nonzero value to true.
    bool FRequired = false;
    bool FUnique = false;
    bool FAutoIncrement = false;
    // Kept apart from FMySQLDatatype with no translation between the two, so the code that fills a
    // field sets both.
    std::int32_t FADODatatype = 0;
    std::int32_t FADOAttributes = 0;
    bool FReadOnly = false;
    // Code 0 is also a MySQL type code, DECIMAL, so it does not prove that the type is still
    // unset.
    std::int32_t FMySQLDatatype = 0;
    // Holds a value of its own, never a reference into a caller's variable; put_DefaultValue
    // replaces it as a whole.
    com::Variant FDefault;
    QString FTagValues;
    QString FDatatypeName;
    bool FIsPrimaryKey = false;
    bool FZeroFill = false;
    bool FAllowZeroLength = false;
};

} // namespace orlenta
