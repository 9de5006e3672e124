/*
 * Declares the binary contract between clients, servers and the runtime: interfaces, plus the
 * enums and structs that pass through them. Method order, enum values and struct layouts are all
 * part of it, so inserting, reordering or resizing anything breaks libraries that are already
 * built. Type information is walked from ITypeLib to ITypeInfo and on to the descriptors, and each
 * descriptor goes back to the interface that gave it out, through the matching Release method.
 */
#pragma once
// The interfaces of the COM runtime. Each is an abstract struct without data
// members or virtual destructor, so its vtable is exactly its methods in COM
// slot order. Each carries its interface id as `iid` (used by ComPtr and the
// server helpers); the conventional IID_* constants name the same values.

#include "comtypes.h"

// IDispatch mentions ITypeInfo before its definition. ITypeComp and VARDESC stay incomplete here
// and appear only behind pointers.
struct ITypeInfo;
struct ITypeLib;
struct ITypeComp;
struct VARDESC;

// The first three slots of every interface. A successful QueryInterface hands out a reference that
// the caller must release. With no virtual destructor, an object has to delete itself through its
// concrete type, usually in Release.
struct IUnknown
{
    // A static member, so it takes no room in the object and leaves the vtable pointer first.
    static constexpr IID iid = com::guid("{00000000-0000-0000-C000-000000000046}");
    virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;
};

// What a server's DllGetClassObject hands out; CoCreateInstance gets one and calls CreateInstance
// on it.
struct IClassFactory : IUnknown
{
    static constexpr IID iid = com::guid("{00000001-0000-0000-C000-000000000046}");
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) = 0;
    virtual HRESULT LockServer(int lock) = 0;
};

// Calls by name take two steps: GetIDsOfNames turns a name into an id, and Invoke uses that id.
// With the three slots of IUnknown this makes seven slots.
struct IDispatch : IUnknown
{
    static constexpr IID iid = com::guid("{00020400-0000-0000-C000-000000000046}");
    virtual HRESULT GetTypeInfoCount(std::uint32_t* count) = 0;
    virtual HRESULT GetTypeInfo(std::uint32_t index, LCID lcid, ITypeInfo** typeInfo) = 0;
    virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, std::uint32_t count, LCID lcid,
                                  DISPID* ids) = 0;
    // params lists the arguments last first, and *argumentError is an index into that reversed
    // list.
    virtual HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, std::uint16_t flags, DISPPARAMS* params,
                           VARIANT* result, EXCEPINFO* exception, std::uint32_t* argumentError) = 0;
};

struct IEnumVARIANT : IUnknown
{
    static constexpr IID iid = com::guid("{00020404-0000-0000-C000-000000000046}");
    // May deliver fewer items than asked for; S_FALSE then marks the end and *fetched holds the
    // number delivered.
    virtual HRESULT Next(std::uint32_t count, VARIANT* items, std::uint32_t* fetched) = 0;
    virtual HRESULT Skip(std::uint32_t count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumVARIANT** copy) = 0;
};

struct ISupportErrorInfo : IUnknown
{
    static constexpr IID iid = com::guid("{DF0B3D60-548F-101B-8E65-08002B2BD119}");
    virtual HRESULT InterfaceSupportsErrorInfo(REFIID riid) = 0;
};

// The reading side of an error object. The strings are handed over to the caller, who frees them
// with SysFreeString.
struct IErrorInfo : IUnknown
{
    static constexpr IID iid = com::guid("{1CF2B120-547D-101B-8E65-08002B2BD119}");
    virtual HRESULT GetGUID(GUID* guid) = 0;
    virtual HRESULT GetSource(BSTR* source) = 0;
    virtual HRESULT GetDescription(BSTR* description) = 0;
    virtual HRESULT GetHelpFile(BSTR* helpFile) = 0;
    virtual HRESULT GetHelpContext(std::uint32_t* helpContext) = 0;
};

// The writing side. A creator fills the object here, then asks it for IErrorInfo through
// QueryInterface to publish it with SetErrorInfo.
struct ICreateErrorInfo : IUnknown
{
    static constexpr IID iid = com::guid("{22F03340-547D-101B-8E65-08002B2BD119}");
    virtual HRESULT SetGUID(REFGUID guid) = 0;
    virtual HRESULT SetSource(LPOLESTR source) = 0;
    virtual HRESULT SetDescription(LPOLESTR description) = 0;
    virtual HRESULT SetHelpFile(LPOLESTR helpFile) = 0;
    virtual HRESULT SetHelpContext(std::uint32_t helpContext) = 0;
};

// ---------------------------------------------------------------- type information

enum TYPEKIND
{
    // The values count up from 0, so TKIND_COCLASS is 5. TKIND_MAX, 8, is the number of kinds and
    // not a kind itself.
    TKIND_ENUM = 0,
    TKIND_RECORD,
    TKIND_MODULE,
    TKIND_INTERFACE,
    TKIND_DISPATCH,
    TKIND_COCLASS,
    TKIND_ALIAS,
    TKIND_UNION,
    TKIND_MAX
};

// Bits that are combined in TYPEATTR::wTypeFlags: a dual interface with automation types has 0x40
// | 0x100 = 0x140.
enum TYPEFLAGS
{
    TYPEFLAG_FAPPOBJECT = 0x1,
    TYPEFLAG_FCANCREATE = 0x2,
    TYPEFLAG_FLICENSED = 0x4,
    TYPEFLAG_FPREDECLID = 0x8,
    TYPEFLAG_FHIDDEN = 0x10,
    TYPEFLAG_FCONTROL = 0x20,
    TYPEFLAG_FDUAL = 0x40,
    TYPEFLAG_FNONEXTENSIBLE = 0x80,
    TYPEFLAG_FOLEAUTOMATION = 0x100,
    TYPEFLAG_FRESTRICTED = 0x200,
    TYPEFLAG_FAGGREGATABLE = 0x400,
    TYPEFLAG_FREPLACEABLE = 0x800,
    TYPEFLAG_FDISPATCHABLE = 0x1000,
    TYPEFLAG_FREVERSEBIND = 0x2000,
    TYPEFLAG_FPROXY = 0x4000
};

enum FUNCKIND
{
    FUNC_VIRTUAL = 0,
    FUNC_PUREVIRTUAL,
    FUNC_NONVIRTUAL,
    FUNC_STATIC,
    FUNC_DISPATCH
};

// Equal to the DISPATCH_* flags, so a function's invkind can be tested directly against the flags
// given to Invoke. A property can have one FUNCDESC per kind, all with the same memid.
enum INVOKEKIND
{
    INVOKE_FUNC = DISPATCH_METHOD,
    INVOKE_PROPERTYGET = DISPATCH_PROPERTYGET,
    INVOKE_PROPERTYPUT = DISPATCH_PROPERTYPUT,
    INVOKE_PROPERTYPUTREF = DISPATCH_PROPERTYPUTREF
};

// The numbers are fixed by convention and leave out 3, so they are written out.
enum CALLCONV
{
    CC_FASTCALL = 0,
    CC_CDECL = 1,
    CC_PASCAL = 2,
    CC_STDCALL = 4
};

// Bits for FUNCDESC::wFuncFlags. Similar names have other values in the other flag sets: hidden is
// 0x40 here but 0x10 in TYPEFLAGS and 0x4 in LIBFLAGS.
enum FUNCFLAGS
{
    FUNCFLAG_FRESTRICTED = 0x1,
    FUNCFLAG_FSOURCE = 0x2,
    FUNCFLAG_FBINDABLE = 0x4,
    FUNCFLAG_FREQUESTEDIT = 0x8,
    FUNCFLAG_FDISPLAYBIND = 0x10,
    FUNCFLAG_FDEFAULTBIND = 0x20,
    FUNCFLAG_FHIDDEN = 0x40,
    FUNCFLAG_FUSESGETLASTERROR = 0x80,
    FUNCFLAG_FDEFAULTCOLLELEM = 0x100,
    FUNCFLAG_FUIDEFAULT = 0x200,
    FUNCFLAG_FNONBROWSABLE = 0x400,
    FUNCFLAG_FREPLACEABLE = 0x800,
    FUNCFLAG_FIMMEDIATEBIND = 0x1000
};

// Bits for PARAMDESC::wParamFlags. A parameter that serves as the return value carries FOUT |
// FRETVAL, 0x2 | 0x8 = 0xa.
inline constexpr std::uint16_t PARAMFLAG_NONE = 0x0;
inline constexpr std::uint16_t PARAMFLAG_FIN = 0x1;
inline constexpr std::uint16_t PARAMFLAG_FOUT = 0x2;
inline constexpr std::uint16_t PARAMFLAG_FLCID = 0x4;
inline constexpr std::uint16_t PARAMFLAG_FRETVAL = 0x8;
inline constexpr std::uint16_t PARAMFLAG_FOPT = 0x10;
inline constexpr std::uint16_t PARAMFLAG_FHASDEFAULT = 0x20;

// These are int because GetImplTypeFlags stores an int. FDEFAULT | FSOURCE, 3, marks the default
// event interface of a class.
inline constexpr int IMPLTYPEFLAG_FDEFAULT = 0x1;
inline constexpr int IMPLTYPEFLAG_FSOURCE = 0x2;
inline constexpr int IMPLTYPEFLAG_FRESTRICTED = 0x4;
inline constexpr int IMPLTYPEFLAG_FDEFAULTVTABLE = 0x8;

// SYS_WIN64 stands for any flat 64-bit pointer model, which is ours.
enum SYSKIND
{
    SYS_WIN16 = 0,
    SYS_WIN32,
    SYS_MAC,
    SYS_WIN64
};

enum LIBFLAGS
{
    LIBFLAG_FRESTRICTED = 0x1,
    LIBFLAG_FCONTROL = 0x2,
    LIBFLAG_FHIDDEN = 0x4,
    LIBFLAG_FHASDISKIMAGE = 0x8
};

// A type as a chain in which vt says which union member is valid. A pointer to a declared
// interface is VT_PTR, whose lptdesc leads to a second TYPEDESC with VT_USERDEFINED and the
// hreftype. For a simple type such as VT_I4, vt alone says it all.
struct TYPEDESC
{
    union {
        TYPEDESC* lptdesc; // VT_PTR: the pointed-to type
        void* lpadesc;
        // Has meaning only for the ITypeInfo it came from; GetRefTypeInfo of that object resolves
        // it.
        HREFTYPE hreftype; // VT_USERDEFINED
    };
    VARTYPE vt;
};

struct PARAMDESC
{
    // Carries the default value and is meaningful only with PARAMFLAG_FHASDEFAULT.
    void* pparamdescex;
    std::uint16_t wParamFlags;
};

struct IDLDESC
{
    std::uintptr_t dwReserved;
    std::uint16_t wIDLFlags;
};

// One parameter, or the return value, of a function: its type together with its flags.
struct ELEMDESC
{
    TYPEDESC tdesc;
    PARAMDESC paramdesc;
};

// Lent out by GetTypeAttr and given back with ReleaseTypeAttr on the same ITypeInfo; don't free it
// directly.
struct TYPEATTR
{
    GUID guid;
    LCID lcid;
    std::uint32_t dwReserved;
    MEMBERID memidConstructor;
    MEMBERID memidDestructor;
    LPOLESTR lpstrSchema;
    std::uint32_t cbSizeInstance;
    TYPEKIND typekind;
    // The three counts bound the indexes given to GetFuncDesc, GetVarDesc and
    // GetRefTypeOfImplType.
    std::uint16_t cFuncs;
    std::uint16_t cVars;
    std::uint16_t cImplTypes;
    // In bytes, not slots: the seven methods of IDispatch take 7 * 8 = 56 with 64-bit pointers.
    std::uint16_t cbSizeVft;
    std::uint16_t cbAlignment;
    std::uint16_t wTypeFlags;
    std::uint16_t wMajorVerNum;
    std::uint16_t wMinorVerNum;
    // Meaningful only when typekind is TKIND_ALIAS.
    TYPEDESC tdescAlias;
    IDLDESC idldescType;
};

// Describes one callable member. Its arrays belong to the descriptor, so they are valid only until
// ReleaseFuncDesc.
struct FUNCDESC
{
    MEMBERID memid;
    SCODE* lprgscode;
    // cParams entries in declaration order, unlike the reversed arguments of DISPPARAMS.
    ELEMDESC* lprgelemdescParam;
    FUNCKIND funckind;
    INVOKEKIND invkind;
    CALLCONV callconv;
    std::int16_t cParams;
    std::int16_t cParamsOpt;
    // Byte offset in the vtable. The first method after those of IDispatch is at 7 * 8 = 56.
    std::int16_t oVft;
    std::int16_t cScodes;
    ELEMDESC elemdescFunc;
    std::uint16_t wFuncFlags;
};

struct TLIBATTR
{
    GUID guid;
    LCID lcid;
    SYSKIND syskind;
    std::uint16_t wMajorVerNum;
    std::uint16_t wMinorVerNum;
    std::uint16_t wLibFlags;
};

// The members of ITypeInfo that this runtime does not provide (type
// compilation, variables, module entry points, member addresses, instance
// creation through type information, marshalling opcodes) return E_NOTIMPL;
// they stay in the vtable so the slot order is the usual one.
struct ITypeInfo : IUnknown
{
    static constexpr IID iid = com::guid("{00020401-0000-0000-C000-000000000046}");
    virtual HRESULT GetTypeAttr(TYPEATTR** attributes) = 0;
    virtual HRESULT GetTypeComp(ITypeComp** typeComp) = 0;
    virtual HRESULT GetFuncDesc(std::uint32_t index, FUNCDESC** description) = 0;
    virtual HRESULT GetVarDesc(std::uint32_t index, VARDESC** description) = 0;
    virtual HRESULT GetNames(MEMBERID id, BSTR* names, std::uint32_t maxNames, std::uint32_t* count) = 0;
    // Gives a reference rather than an interface; pass it to GetRefTypeInfo to get the base or
    // implemented type.
    virtual HRESULT GetRefTypeOfImplType(std::uint32_t index, HREFTYPE* reference) = 0;
    virtual HRESULT GetImplTypeFlags(std::uint32_t index, int* flags) = 0;
    virtual HRESULT GetIDsOfNames(LPOLESTR* names, std::uint32_t count, MEMBERID* ids) = 0;
    virtual HRESULT Invoke(void* instance, MEMBERID id, std::uint16_t flags, DISPPARAMS* params,
                           VARIANT* result, EXCEPINFO* exception, std::uint32_t* argumentError) = 0;
    virtual HRESULT GetDocumentation(MEMBERID id, BSTR* name, BSTR* docString, std::uint32_t* helpContext,
                                     BSTR* helpFile) = 0;
    virtual HRESULT GetDllEntry(MEMBERID id, INVOKEKIND kind, BSTR* dllName, BSTR* name,
                                std::uint16_t* ordinal) = 0;
    virtual HRESULT GetRefTypeInfo(HREFTYPE reference, ITypeInfo** typeInfo) = 0;
    virtual HRESULT AddressOfMember(MEMBERID id, INVOKEKIND kind, void** address) = 0;
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) = 0;
    virtual HRESULT GetMops(MEMBERID id, BSTR* mops) = 0;
    // The way back from a type to its library, along with the type's index there.
    virtual HRESULT GetContainingTypeLib(ITypeLib** typeLib, std::uint32_t* index) = 0;
    virtual void ReleaseTypeAttr(TYPEATTR* attributes) = 0;
    virtual void ReleaseFuncDesc(FUNCDESC* description) = 0;
    virtual void ReleaseVarDesc(VARDESC* description) = 0;
};

struct ITypeLib : IUnknown
{
    static constexpr IID iid = com::guid("{00020402-0000-0000-C000-000000000046}");
    // Returns the count itself, unlike IDispatch::GetTypeInfoCount, which returns an HRESULT and
    // stores the count.
    virtual std::uint32_t GetTypeInfoCount() = 0;
    virtual HRESULT GetTypeInfo(std::uint32_t index, ITypeInfo** typeInfo) = 0;
    virtual HRESULT GetTypeInfoType(std::uint32_t index, TYPEKIND* kind) = 0;
    virtual HRESULT GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** typeInfo) = 0;
    virtual HRESULT GetLibAttr(TLIBATTR** attributes) = 0;
    virtual HRESULT GetTypeComp(ITypeComp** typeComp) = 0;
    // index -1 documents the library itself.
    virtual HRESULT GetDocumentation(int index, BSTR* name, BSTR* docString, std::uint32_t* helpContext,
                                     BSTR* helpFile) = 0;
    virtual HRESULT IsName(LPOLESTR name, std::uint32_t hash, int* found) = 0;
    // *found goes both ways: on entry it is the room in the two arrays, on return the number of
    // matches.
    virtual HRESULT FindName(LPOLESTR name, std::uint32_t hash, ITypeInfo** typeInfos, MEMBERID* ids,
                             std::uint16_t* found) = 0;
    virtual void ReleaseTLibAttr(TLIBATTR* attributes) = 0;
};

// ---------------------------------------------------------------- conventional names

inline constexpr IID IID_IUnknown = IUnknown::iid;
// Copies of the ids in the structs, so a change to an interface's iid carries over to its
// constant.
inline constexpr IID IID_IClassFactory = IClassFactory::iid;
inline constexpr IID IID_IDispatch = IDispatch::iid;
inline constexpr IID IID_IEnumVARIANT = IEnumVARIANT::iid;
inline constexpr IID IID_ISupportErrorInfo = ISupportErrorInfo::iid;
inline constexpr IID IID_IErrorInfo = IErrorInfo::iid;
inline constexpr IID IID_ICreateErrorInfo = ICreateErrorInfo::iid;
inline constexpr IID IID_ITypeInfo = ITypeInfo::iid;
inline constexpr IID IID_ITypeLib = ITypeLib::iid;

// The OLE Automation library that IDispatch comes from; every type library imports it.
inline constexpr GUID LIBID_STDOLE2 = com::guid("{00020430-0000-0000-C000-000000000046}");
// The standard marshaller of automation-compatible interfaces, named in their registry keys.
inline constexpr CLSID CLSID_PSOAInterface = com::guid("{00020424-0000-0000-C000-000000000046}");

// The interface id of T (T::iid), for templates.
template <typename T> inline constexpr IID iidOf = T::iid;
