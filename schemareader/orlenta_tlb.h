/*
 * Describes one automation contract in parallel forms that have to agree. Abstract interfaces fix
 * the vtable for compiled callers, constant member tables give names and dispatch ids to the same
 * methods for late-bound callers, and an interface description ties each table to its interface
 * id. The registrations near the end attach those descriptions to the interface types, and the
 * creator template joins a class id to the interface a client wants back. A change to a method
 * therefore has to be made both in its interface and in its member table.
 */
#pragma once
// The schema reader library's automation interfaces as a client sees them: the
// library, class and interface ids, the five dual interfaces in vtable order,
// their member descriptions (which drive IDispatch and the type library), and
// creator classes that make an object by class id through the COM runtime.
//
// Header only: a client that links nothing but the COM runtime includes it,
// creates a vySQL object and reads a schema:
//
//     com::ComPtr<IvySQL> reader = CovySQL::Create();
//     reader->put_ServerType(com::BStr("SQLite").get());
//     reader->LoadDb(com::BStr("/data/shop.db").get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr,
//                    nullptr, nullptr);

#include "platform/com/description.h"
#include "platform/com/runtime.h"

#include <cstdint>

namespace orlenta {

// Identifiers are part of the binary contract: registrations and compiled clients hold copies of
// them, so changing one cuts those clients off.
inline constexpr GUID LIBID_Orlenta = com::guid("{FB9F9FAD-9173-413E-AE44-794D44ABFC1B}");
// The library carries its own version, separate from the 18.0 given to the interfaces further
// down.
inline constexpr com::Version OrlentaLibraryVersion{19, 3};
// 1033 is the locale id of English (United States).
inline constexpr LCID OrlentaLibraryLcid = 1033;

// Class ids name what to create, while the iid inside each interface names how to talk to it; the
// two are not interchangeable. Being inline constants with external linkage, these can serve as
// reference template arguments for the creators at the end, with the same address in every source
// file.
inline constexpr CLSID CLASS_vySQLTables = com::guid("{C4C5DA14-E707-40AE-88FE-811F6D9CB1DA}");
inline constexpr CLSID CLASS_vySQLTable = com::guid("{E6173593-BF92-412F-953D-D13844B4ABFB}");
inline constexpr CLSID CLASS_vySQLFields = com::guid("{220F054A-7977-45B5-AC79-7AF07C2E6A2E}");
inline constexpr CLSID CLASS_vySQLField = com::guid("{CA3A9226-DD5B-426F-897A-0A76210E13E8}");
inline constexpr CLSID CLASS_vySQL = com::guid("{AFD528EE-2880-49D1-9FE8-6F292D656A54}");

} // namespace orlenta

// ---------------------------------------------------------------- interfaces

struct IvySQLTables : IDispatch
{
    // QueryInterface asks for this id. It stands for the exact order and signatures of the methods
    // below, so a changed layout needs a new interface with a new id.
    static constexpr IID iid = com::guid("{56B4DA2E-E811-4732-AEF8-4FF4AC579B6C}");
    // The element comes back as IDispatch, so a compiled caller queries it for the specific
    // interface. By the COM rules the returned pointer carries a reference that the caller
    // releases.
    virtual HRESULT Item(std::int32_t Index, IDispatch** value) = 0;
    virtual HRESULT Append(IDispatch* AItem) = 0;
    // Automation clients use this for their "for each" loops: they query the returned IUnknown for
    // IEnumVARIANT.
    virtual HRESULT get__NewEnum(IUnknown** value) = 0;
    virtual HRESULT get_Count(std::int32_t* value) = 0;
};

struct IvySQLTable : IDispatch
{
    // IDispatch occupies the first seven vtable slots, 0 to 6. Here get_Name is therefore slot 7
    // and put_Name slot 8, and inserting a method anywhere but at the end would shift all those
    // after it.
    static constexpr IID iid = com::guid("{CB2C5B95-0D21-446A-BB03-FEF7C54B2EE1}");
    // A BSTR handed out through a pointer belongs to the caller, who frees it with SysFreeString.
    // A BSTR passed in remains the caller's, so an implementation that keeps the text has to copy
    // it.
    virtual HRESULT get_Name(BSTR* value) = 0;
    virtual HRESULT put_Name(BSTR value) = 0;
    virtual HRESULT get_TableType(BSTR* value) = 0;
    virtual HRESULT put_TableType(BSTR value) = 0;
    virtual HRESULT get_PKField(BSTR* value) = 0;
    virtual HRESULT put_PKField(BSTR value) = 0;
    // The collection travels as a plain IDispatch in both directions, so the static type does not
    // guarantee which object arrives.
    virtual HRESULT get_Fields(IDispatch** value) = 0;
    virtual HRESULT put_Fields(IDispatch* value) = 0;
    virtual HRESULT get_Schema(BSTR* value) = 0;
    virtual HRESULT put_Schema(BSTR value) = 0;
};

struct IvySQLFields : IDispatch
{
    // The methods match IvySQLTables slot for slot, but the separate id lets QueryInterface tell
    // the two collections apart.
    static constexpr IID iid = com::guid("{6200D524-745E-46C1-A371-91F2C2ECDC49}");
    virtual HRESULT Item(std::int32_t Index, IDispatch** value) = 0;
    virtual HRESULT Append(IDispatch* AItem) = 0;
    virtual HRESULT get__NewEnum(IUnknown** value) = 0;
    virtual HRESULT get_Count(std::int32_t* value) = 0;
};

struct IvySQLField : IDispatch
{
    static constexpr IID iid = com::guid("{2161005B-3670-4F65-9810-25F55CCD8AF5}");
    virtual HRESULT get_Name(BSTR* value) = 0;
    virtual HRESULT put_Name(BSTR value) = 0;
    // The automation signature carries type codes and attribute bits as plain 32-bit integers.
    // Attributes are a bit mask, so several flags may be set in one value.
    virtual HRESULT get_ADODataType(std::int32_t* value) = 0;
    virtual HRESULT put_ADODataType(std::int32_t value) = 0;
    virtual HRESULT get_NativeDataType(std::int32_t* value) = 0;
    virtual HRESULT put_NativeDataType(std::int32_t value) = 0;
    virtual HRESULT get_ADOAttributes(std::int32_t* value) = 0;
    virtual HRESULT put_ADOAttributes(std::int32_t value) = 0;
    // VARIANT_BOOL is a 16-bit type whose true value is -1, not 1. Implementations should hand out
    // VARIANT_TRUE or VARIANT_FALSE, and callers should compare with VARIANT_FALSE instead of 1.
    virtual HRESULT get_Required(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_Required(VARIANT_BOOL value) = 0;
    virtual HRESULT get_ReadOnly(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_ReadOnly(VARIANT_BOOL value) = 0;
    virtual HRESULT get_Size(std::int32_t* value) = 0;
    virtual HRESULT put_Size(std::int32_t value) = 0;
    // A VARIANT can hold a value of varying type, or none at all. The caller initialises it before
    // the call and clears it afterwards, which frees a string or object inside it.
    virtual HRESULT get_DefaultValue(VARIANT* value) = 0;
    virtual HRESULT put_DefaultValue(VARIANT value) = 0;
    virtual HRESULT get_FieldTagValues(BSTR* value) = 0;
    virtual HRESULT put_FieldTagValues(BSTR value) = 0;
    // This property and IsSet have no put method, so clients can read them but not assign them.
    virtual HRESULT get_IsEnum(VARIANT_BOOL* value) = 0;
    virtual HRESULT get_IsSet(VARIANT_BOOL* value) = 0;
    virtual HRESULT get_AutoIncrement(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_AutoIncrement(VARIANT_BOOL value) = 0;
    virtual HRESULT get_Unique(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_Unique(VARIANT_BOOL value) = 0;
    virtual HRESULT get_DataTypeName(BSTR* value) = 0;
    virtual HRESULT put_DataTypeName(BSTR value) = 0;
    virtual HRESULT get_IsPrimaryKey(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_IsPrimaryKey(VARIANT_BOOL value) = 0;
    virtual HRESULT get_Zerofill(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_Zerofill(VARIANT_BOOL value) = 0;
    virtual HRESULT get_Caption(BSTR* value) = 0;
    virtual HRESULT put_Caption(BSTR value) = 0;
    virtual HRESULT get_AllowZeroLength(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_AllowZeroLength(VARIANT_BOOL value) = 0;
};

// From GetView on, the vtable order is not the dispid order: clients compiled
// against this layout call DbQuote and GetView before ServerVersion and Schema.
struct IvySQL : IDispatch
{
    // Compiled clients call by slot number and late-bound clients by dispatch id. The order here
    // serves the first group only, so it must stay fixed even where the ids in the member table
    // jump.
    static constexpr IID iid = com::guid("{AA43A2BE-D1E3-46D2-92D1-4A34F7650979}");
    // Nine arguments are passed by position. A null BSTR is equivalent to an empty string by COM
    // convention, which is how a caller leaves out the values it has no use for.
    virtual HRESULT LoadDb(BSTR Host, BSTR DatabaseName, BSTR User, BSTR Password, std::int32_t Port,
                           BSTR ConnectionMethod, BSTR URL, BSTR Encoding, BSTR QuoteChr) = 0;
    virtual HRESULT UnLoadDb() = 0;
    virtual HRESULT GetTable(BSTR ATableName, IDispatch** value) = 0;
    virtual HRESULT TableExists(BSTR Name, VARIANT_BOOL* value) = 0;
    virtual HRESULT get_Error(BSTR* value) = 0;
    virtual HRESULT get_DatabaseNames(BSTR* value) = 0;
    // Write-only: there is no matching get method, and the member table declares only the put
    // form.
    virtual HRESULT put_AppHandle(std::int32_t value) = 0;
    virtual HRESULT get_ServerType(BSTR* value) = 0;
    virtual HRESULT put_ServerType(BSTR value) = 0;
    virtual HRESULT get_RegPath(BSTR* value) = 0;
    virtual HRESULT put_RegPath(BSTR value) = 0;
    // Counting on from LoadDb in slot 7, this is slot 18 and GetView is slot 19, ahead of
    // get_ServerVersion in slot 20.
    virtual HRESULT get_DbQuote(BSTR* value) = 0;
    virtual HRESULT GetView(BSTR AName, BSTR ASQL, IDispatch** value) = 0;
    virtual HRESULT get_ServerVersion(BSTR* value) = 0;
    virtual HRESULT get_Schema(BSTR* value) = 0;
    virtual HRESULT put_Schema(BSTR value) = 0;
    virtual HRESULT get_TableCount(std::int32_t* value) = 0;
    virtual HRESULT TableName(std::int32_t Index, BSTR* value) = 0;
    virtual HRESULT TableType(std::int32_t Index, BSTR* value) = 0;
    virtual HRESULT get_SsLCaCert(BSTR* value) = 0;
    virtual HRESULT put_SsLCaCert(BSTR value) = 0;
    virtual HRESULT get_SslCert(BSTR* value) = 0;
    virtual HRESULT put_SslCert(BSTR value) = 0;
    virtual HRESULT get_SslCipherList(BSTR* value) = 0;
    virtual HRESULT put_SslCipherList(BSTR value) = 0;
    virtual HRESULT get_SslKey(BSTR* value) = 0;
    virtual HRESULT put_SslKey(BSTR value) = 0;
    virtual HRESULT get_SslMode(BSTR* value) = 0;
    virtual HRESULT put_SslMode(BSTR value) = 0;
    virtual HRESULT get_ClientLibrary(BSTR* value) = 0;
    virtual HRESULT put_ClientLibrary(BSTR value) = 0;
    virtual HRESULT get_EncryptionAlgorithm(BSTR* value) = 0;
    virtual HRESULT put_EncryptionAlgorithm(BSTR value) = 0;
    virtual HRESULT get_EncryptionKey(BSTR* value) = 0;
    virtual HRESULT put_EncryptionKey(BSTR value) = 0;
};

// ---------------------------------------------------------------- member descriptions

namespace orlenta {

// Shared by all five interface descriptions below, so raising it changes the version of each of
// them.
inline constexpr com::Version OrlentaInterfaceVersion{18, 0};

// DISPID_VALUE makes Item the default member, so a script can write tables(i) without naming it.
// DISPID_NEWENUM is the reserved id under which automation clients look for the enumerator;
// another number would break their loops. The quoted text names the parameters.
inline constexpr com::Member IvySQLTablesMembers[] = {
    COM_METHOD(IvySQLTables, Item, DISPID_VALUE, "Index").uiDefault(),
    COM_METHOD(IvySQLTables, Append, 202, "AItem"),
    COM_PROPERTY_GET(IvySQLTables, _NewEnum, DISPID_NEWENUM).hidden(),
    COM_PROPERTY_GET(IvySQLTables, Count, 204),
};

// Uses the same ids as the table collection. Dispatch ids need to be unique only within one
// interface, so this causes no clash.
inline constexpr com::Member IvySQLFieldsMembers[] = {
    COM_METHOD(IvySQLFields, Item, DISPID_VALUE, "Index").uiDefault(),
    COM_METHOD(IvySQLFields, Append, 202, "AItem"),
    COM_PROPERTY_GET(IvySQLFields, _NewEnum, DISPID_NEWENUM).hidden(),
    COM_PROPERTY_GET(IvySQLFields, Count, 204),
};

// A property takes one dispatch id for reading and writing but two vtable slots: Name is id 201
// and fills slots 7 and 8. Five entries here thus cover ten methods.
inline constexpr com::Member IvySQLTableMembers[] = {
    COM_PROPERTY(IvySQLTable, Name, 201),    COM_PROPERTY(IvySQLTable, TableType, 202),
    COM_PROPERTY(IvySQLTable, PKField, 203), COM_PROPERTY(IvySQLTable, Fields, 204),
    COM_PROPERTY(IvySQLTable, Schema, 205),
};

// Entries follow the vtable order of the interface. IsEnum and IsSet use the get-only form because
// there is no put method to bind.
inline constexpr com::Member IvySQLFieldMembers[] = {
    COM_PROPERTY(IvySQLField, Name, 201),           COM_PROPERTY(IvySQLField, ADODataType, 202),
    COM_PROPERTY(IvySQLField, NativeDataType, 203), COM_PROPERTY(IvySQLField, ADOAttributes, 204),
    COM_PROPERTY(IvySQLField, Required, 205),       COM_PROPERTY(IvySQLField, ReadOnly, 206),
    COM_PROPERTY(IvySQLField, Size, 207),           COM_PROPERTY(IvySQLField, DefaultValue, 208),
    COM_PROPERTY(IvySQLField, FieldTagValues, 209), COM_PROPERTY_GET(IvySQLField, IsEnum, 210),
    COM_PROPERTY_GET(IvySQLField, IsSet, 211),      COM_PROPERTY(IvySQLField, AutoIncrement, 212),
    COM_PROPERTY(IvySQLField, Unique, 213),         COM_PROPERTY(IvySQLField, DataTypeName, 214),
    COM_PROPERTY(IvySQLField, IsPrimaryKey, 215),   COM_PROPERTY(IvySQLField, Zerofill, 216),
    COM_PROPERTY(IvySQLField, Caption, 217),        COM_PROPERTY(IvySQLField, AllowZeroLength, 218),
};

// The order is that of the vtable, so ids 213 and 214 stand before 211 and 212. Sorting the
// entries by id would break that match. The ids themselves must stay as they are, since late-bound
// clients may have stored them. Id 205 is not assigned.
inline constexpr com::Member IvySQLMembers[] = {
    COM_METHOD(IvySQL, LoadDb, 201,
               "Host, DatabaseName, User, Password, Port, ConnectionMethod, URL, Encoding, QuoteChr"),
    COM_METHOD(IvySQL, UnLoadDb, 202),
    COM_METHOD(IvySQL, GetTable, 203, "[optional] ATableName"),
    COM_METHOD(IvySQL, TableExists, 204, "Name"),
    COM_PROPERTY_GET(IvySQL, Error, 206),
    COM_PROPERTY_GET(IvySQL, DatabaseNames, 207),
    COM_PROPERTY_PUT(IvySQL, AppHandle, 208),
    COM_PROPERTY(IvySQL, ServerType, 209),
    COM_PROPERTY(IvySQL, RegPath, 210),
    COM_PROPERTY_GET(IvySQL, DbQuote, 213),
    COM_METHOD(IvySQL, GetView, 214, "AName, ASQL"),
    COM_PROPERTY_GET(IvySQL, ServerVersion, 211),
    COM_PROPERTY(IvySQL, Schema, 212),
    COM_PROPERTY_GET(IvySQL, TableCount, 215),
    COM_METHOD(IvySQL, TableName, 216, "Index"),
    COM_METHOD(IvySQL, TableType, 217, "Index"),
    COM_PROPERTY(IvySQL, SsLCaCert, 218),
    COM_PROPERTY(IvySQL, SslCert, 219),
    COM_PROPERTY(IvySQL, SslCipherList, 220),
    COM_PROPERTY(IvySQL, SslKey, 221),
    COM_PROPERTY(IvySQL, SslMode, 222),
    COM_PROPERTY(IvySQL, ClientLibrary, 223),
    COM_PROPERTY(IvySQL, EncryptionAlgorithm, 224),
    COM_PROPERTY(IvySQL, EncryptionKey, 225),
};

// Each description takes the interface as a template argument and its member table as the last
// one. The two must belong together, and the table must be defined earlier in the header.
inline constexpr com::InterfaceDesc IvySQLTablesInfo =
    com::describeInterface<IvySQLTables>("IvySQLTables", OrlentaInterfaceVersion,
                                         "Dispatch interface for vySQLTables Object", IvySQLTablesMembers);
inline constexpr com::InterfaceDesc IvySQLTableInfo = com::describeInterface<IvySQLTable>(
    "IvySQLTable", OrlentaInterfaceVersion, "Dispatch interface for vySQLTable Object", IvySQLTableMembers);
inline constexpr com::InterfaceDesc IvySQLFieldsInfo =
    com::describeInterface<IvySQLFields>("IvySQLFields", OrlentaInterfaceVersion,
                                         "Dispatch interface for vySQLFields Object", IvySQLFieldsMembers);
inline constexpr com::InterfaceDesc IvySQLFieldInfo = com::describeInterface<IvySQLField>(
    "IvySQLField", OrlentaInterfaceVersion, "Dispatch interface for vySQLField Object", IvySQLFieldMembers);
inline constexpr com::InterfaceDesc IvySQLInfo = com::describeInterface<IvySQL>(
    "IvySQL", OrlentaInterfaceVersion, "Dispatch interface for vySQL Object", IvySQLMembers);

} // namespace orlenta

// These stand outside the namespace because the interfaces are global types, and after the
// descriptions because they refer to them by name.
COM_INTERFACE_DESCRIPTION(IvySQLTables, orlenta::IvySQLTablesInfo);
COM_INTERFACE_DESCRIPTION(IvySQLTable, orlenta::IvySQLTableInfo);
COM_INTERFACE_DESCRIPTION(IvySQLFields, orlenta::IvySQLFieldsInfo);
COM_INTERFACE_DESCRIPTION(IvySQLField, orlenta::IvySQLFieldInfo);
COM_INTERFACE_DESCRIPTION(IvySQL, orlenta::IvySQLInfo);

// ---------------------------------------------------------------- creators

// Each creator makes one object by class id through the COM runtime, so the
// class must be registered; a failure throws com::ComError with its HRESULT.
// Creation on another machine has no counterpart here.
template <typename I, const CLSID& Clsid> struct OrlentaCreator
{
    // Every call makes a new object. The returned smart pointer owns the reference, so the caller
    // does not release it by hand.
    static com::ComPtr<I> Create()
    {
        // The two flags let the runtime use a server loaded into this process or one running in a
        // separate process on the same machine.
        return com::createInstance<I>(Clsid, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER);
    }
};

using CovySQLTables = OrlentaCreator<IvySQLTables, orlenta::CLASS_vySQLTables>;
using CovySQLTable = OrlentaCreator<IvySQLTable, orlenta::CLASS_vySQLTable>;
using CovySQLFields = OrlentaCreator<IvySQLFields, orlenta::CLASS_vySQLFields>;
using CovySQLField = OrlentaCreator<IvySQLField, orlenta::CLASS_vySQLField>;
using CovySQL = OrlentaCreator<IvySQL, orlenta::CLASS_vySQL>;
