/*
 * Serves a parsed type library to COM clients: it answers questions about types and members from
 * the model and turns Invoke calls into calls of native invokers. The library object owns the
 * model and one type info per model type, and a type info keeps nothing but its index, its name
 * lookup and its invokers. Reference counting is shared, so a reference on a type info is a
 * reference on the library. A late-bound call usually goes through GetIDsOfNames for the dispid
 * and then Invoke, which needs attachInvokers to have succeeded for that interface first.
 */
#include "typelibobject.h"

#include "runtime.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace com::detail {

namespace {

// Stands for the IDispatch base in GetRefTypeOfImplType. Other references are type indices, and
// this value lies far above them, so GetRefTypeInfo rejects it through its range check.
constexpr HREFTYPE dispatchBaseReference = 0xfffffffeu;
// Vtable slots before an interface's own first member. GetTypeAttr and GetFuncDesc both build on
// it, so the table size and the slot offsets stay consistent.
constexpr int inheritedSlots = 7; // IUnknown (3) and IDispatch (4)

// The length is passed explicitly in UTF-16 units, so embedded NULs survive. The caller owns the
// string and frees it with SysFreeString.
BSTR newBstr(const QString& text)
{
    return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.utf16()), text.size());
}

// Automation callers mark an omitted argument with VT_ERROR and DISP_E_PARAMNOTFOUND. The marker
// may also arrive behind one VARIANT reference, which is followed first.
bool isMissing(const VARIANT& v)
{
    const VARIANT& value = v.vt == (VT_BYREF | VT_VARIANT) && v.pvarVal ? *v.pvarVal : v;
    return value.vt == VT_ERROR && value.scode == DISP_E_PARAMNOTFOUND;
}

// Fills in an optional parameter the caller left out. A VARIANT parameter receives the missing
// marker, so the callee can tell omission from a value; a typed one receives zero of its type, for
// example 0 for VT_I4 or a null BSTR for VT_BSTR.
void setZero(VARIANT* target, VARTYPE type)
{
    VariantInit(target);
    if (type == VT_VARIANT) {
        target->vt = VT_ERROR;
        target->scode = DISP_E_PARAMNOTFOUND;
        return;
    }
    target->vt = type;
    target->byref = nullptr;
    // The union in a VARIANT is two pointers wide on 64-bit builds. byref covers the first, this
    // the second, so no stale bytes remain.
    target->record.pRecInfo = nullptr;
}

// Describes a failed call to the caller, who then owns the strings. Earlier contents of the
// structure are overwritten without being freed.
void fillException(EXCEPINFO* exception, HRESULT hr)
{
    std::memset(exception, 0, sizeof *exception);
    exception->scode = hr;
    ComPtr<IErrorInfo> info;
    // GetErrorInfo takes the thread's error object and clears it, so it can be read once per
    // failure. It returns S_FALSE when there is none, which leaves the fields zero.
    if (GetErrorInfo(0, info.put()) == S_OK && info) {
        info->GetSource(&exception->bstrSource);
        info->GetDescription(&exception->bstrDescription);
        info->GetHelpFile(&exception->bstrHelpFile);
        info->GetHelpContext(&exception->dwHelpContext);
    }
    // Without an error object, or with one that has no description, the text for the HRESULT is
    // used instead.
    if (!exception->bstrDescription)
        exception->bstrDescription = newBstr(hresultText(hr));
}

} // namespace

// ---------------------------------------------------------------- TypeInfoObject

TypeInfoObject::TypeInfoObject(TypeLibObject* library, int index) : m_library(library), m_index(index)
{
    // Reads the library's model through m_library, so the library must have its model in place
    // before it creates its type infos.
    buildNameIndex();
}

const TypeModel& TypeInfoObject::model() const
{
    return m_library->model().types[m_index];
}

// Maps folded names to member positions. The first member of a name wins, so a get and put pair
// listed in that order resolves to the get. Lookups must fold the name the same way, as
// GetIDsOfNames does.
void TypeInfoObject::buildNameIndex()
{
    const auto& members = model().members;
    for (int i = 0; i < members.size(); ++i) {
        const QString key = members[i].name.toCaseFolded();
        if (!m_memberByName.contains(key))
            m_memberByName.insert(key, i);
    }
}

HRESULT TypeInfoObject::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    if (riid == IUnknown::iid || riid == ITypeInfo::iid) {
        *object = static_cast<ITypeInfo*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

// The type info has no count of its own. Forwarding to the library means the final Release may
// destroy the library and, with it, this object.
std::uint32_t TypeInfoObject::AddRef()
{
    return m_library->AddRef();
}
std::uint32_t TypeInfoObject::Release()
{
    return m_library->Release();
}

// The caller gets a heap copy that must come back through ReleaseTypeAttr, which pairs this new
// with its delete.
HRESULT TypeInfoObject::GetTypeAttr(TYPEATTR** attributes)
{
    if (!attributes)
        return E_INVALIDARG;
    auto* a = new (std::nothrow) TYPEATTR{};
    if (!a)
        return E_OUTOFMEMORY;
    const TypeModel& type = model();
    a->guid = type.guid;
    a->lcid = m_library->model().lcid;
    a->memidConstructor = MEMBERID_NIL;
    a->memidDestructor = MEMBERID_NIL;
    a->typekind = type.kind;
    a->cFuncs = static_cast<std::uint16_t>(type.members.size());
    // A coclass implements its default interface if the library knows it, otherwise nothing. Other
    // types report one entry, the IDispatch base. GetRefTypeOfImplType and GetImplTypeFlags accept
    // the same indices.
    a->cImplTypes = type.kind == TKIND_COCLASS ? (type.defaultInterface >= 0 ? 1 : 0) : 1;
    // An interface with 3 members has (7 + 3) slots, which is 80 bytes with 8-byte pointers.
    a->cbSizeVft = type.kind == TKIND_INTERFACE
                       ? static_cast<std::uint16_t>((inheritedSlots + type.members.size()) * sizeof(void*))
                       : 0;
    a->cbSizeInstance = sizeof(void*);
    a->cbAlignment = alignof(void*);
    a->wTypeFlags = type.flags;
    a->wMajorVerNum = type.version.major;
    a->wMinorVerNum = type.version.minor;
    *attributes = a;
    return S_OK;
}

void TypeInfoObject::ReleaseTypeAttr(TYPEATTR* attributes)
{
    delete attributes;
}

HRESULT TypeInfoObject::GetTypeComp(ITypeComp** typeComp)
{
    if (typeComp)
        *typeComp = nullptr;
    return E_NOTIMPL;
}

// The index is a position in the member list, not a dispid. A get and a put of one property are
// therefore two descriptions with the same memid.
HRESULT TypeInfoObject::GetFuncDesc(std::uint32_t index, FUNCDESC** description)
{
    if (!description)
        return E_INVALIDARG;
    *description = nullptr;
    const TypeModel& type = model();
    if (index >= std::uint32_t(type.members.size()))
        return TYPE_E_ELEMENTNOTFOUND;
    const MemberModel& member = type.members[int(index)];
    // A result counts as one more parameter, since the native method returns it through a trailing
    // pointer. Two parameters and a result give params = 3, with the result in elements[2].
    const std::size_t params = std::size_t(member.params.size()) + (member.resultType != VT_EMPTY ? 1 : 0);
    // One block: the description, its parameter descriptions and the pointed-to
    // type of the result parameter; ReleaseFuncDesc frees it at once.
    const std::size_t bytes = sizeof(FUNCDESC) + params * sizeof(ELEMDESC) + sizeof(TYPEDESC);
    // calloc and placement new go together with the free in ReleaseFuncDesc. Nothing in the block
    // may own further memory, because that free is the sole cleanup.
    auto* block = static_cast<unsigned char*>(std::calloc(1, bytes));
    if (!block)
        return E_OUTOFMEMORY;
    auto* f = new (block) FUNCDESC{};
    auto* elements = reinterpret_cast<ELEMDESC*>(block + sizeof(FUNCDESC));
    auto* pointee = reinterpret_cast<TYPEDESC*>(block + sizeof(FUNCDESC) + params * sizeof(ELEMDESC));
    for (int i = 0; i < member.params.size(); ++i) {
        ELEMDESC* e = new (&elements[i]) ELEMDESC{};
        e->tdesc.vt = member.params[i].type;
        e->paramdesc.wParamFlags =
            static_cast<std::uint16_t>(PARAMFLAG_FIN | (member.params[i].optional ? PARAMFLAG_FOPT : 0));
    }
    if (member.resultType != VT_EMPTY) {
        new (pointee) TYPEDESC{};
        pointee->vt = member.resultType;
        ELEMDESC* e = new (&elements[params - 1]) ELEMDESC{};
        // Describes the result as a pointer to its type, so a VT_BSTR result appears as VT_PTR to
        // VT_BSTR, flagged out and retval.
        e->tdesc.vt = VT_PTR;
        e->tdesc.lptdesc = pointee;
        e->paramdesc.wParamFlags = PARAMFLAG_FOUT | PARAMFLAG_FRETVAL;
    }
    f->memid = member.dispid;
    f->lprgelemdescParam = params ? elements : nullptr;
    f->funckind = FUNC_PUREVIRTUAL;
    // A plain cast with no mapping, so the MemberKind values have to equal the INVOKEKIND ones.
    f->invkind = static_cast<INVOKEKIND>(member.kind);
    f->callconv = CC_STDCALL;
    f->cParams = static_cast<std::int16_t>(params);
    // Byte offset of the member's slot: with 8-byte pointers member 0 is at 56 and member 1 at 64.
    f->oVft = static_cast<std::int16_t>((inheritedSlots + int(index)) * int(sizeof(void*)));
    // The native return value is the HRESULT; the member's logical result is described by the
    // retval parameter above.
    f->elemdescFunc.tdesc.vt = VT_HRESULT;
    f->wFuncFlags = member.flags;
    *description = f;
    return S_OK;
}

void TypeInfoObject::ReleaseFuncDesc(FUNCDESC* description)
{
    std::free(description);
}

// Types here expose functions and no variables, in line with cVars staying zero in GetTypeAttr.
HRESULT TypeInfoObject::GetVarDesc(std::uint32_t, VARDESC** description)
{
    if (description)
        *description = nullptr;
    return TYPE_E_ELEMENTNOTFOUND;
}

void TypeInfoObject::ReleaseVarDesc(VARDESC*) {}

// Writes the member name first, then parameter names in order, up to maxNames. With maxNames = 2,
// a member with three named parameters yields its own name and the first parameter, and count is
// 2. The caller frees the strings.
HRESULT TypeInfoObject::GetNames(MEMBERID id, BSTR* names, std::uint32_t maxNames, std::uint32_t* count)
{
    if (!names || !count)
        return E_INVALIDARG;
    *count = 0;
    const int index = findAnyMember(id);
    if (index < 0)
        return TYPE_E_ELEMENTNOTFOUND;
    const MemberModel& member = model().members[index];
    if (maxNames == 0)
        return S_OK;
    names[(*count)++] = newBstr(member.name);
    for (const ParamModel& p : member.params) {
        // Stops at the first unnamed parameter, since a gap would shift later names to the wrong
        // position.
        if (*count >= maxNames || p.name.isEmpty())
            break;
        names[(*count)++] = newBstr(p.name);
    }
    return S_OK;
}

HRESULT TypeInfoObject::GetRefTypeOfImplType(std::uint32_t index, HREFTYPE* reference)
{
    if (!reference)
        return E_INVALIDARG;
    const TypeModel& type = model();
    // Index 0 is the one valid entry, and a coclass without a known default interface does not
    // have even that.
    if (index != 0 || (type.kind == TKIND_COCLASS && type.defaultInterface < 0))
        return TYPE_E_ELEMENTNOTFOUND;
    *reference = type.kind == TKIND_COCLASS ? HREFTYPE(type.defaultInterface) : dispatchBaseReference;
    return S_OK;
}

HRESULT TypeInfoObject::GetImplTypeFlags(std::uint32_t index, int* flags)
{
    if (!flags)
        return E_INVALIDARG;
    const TypeModel& type = model();
    if (index != 0 || (type.kind == TKIND_COCLASS && type.defaultInterface < 0))
        return TYPE_E_ELEMENTNOTFOUND;
    *flags = type.kind == TKIND_COCLASS ? IMPLTYPEFLAG_FDEFAULT : 0;
    return S_OK;
}

HRESULT TypeInfoObject::GetRefTypeInfo(HREFTYPE reference, ITypeInfo** typeInfo)
{
    if (!typeInfo)
        return E_INVALIDARG;
    *typeInfo = nullptr;
    // IDispatch itself comes from the OLE Automation library, which is not
    // loaded here.
    if (reference >= HREFTYPE(m_library->model().types.size()))
        return TYPE_E_ELEMENTNOTFOUND;
    return m_library->GetTypeInfo(reference, typeInfo);
}

// names[0] is the member and the rest are its parameters. For a member Item with a first parameter
// Index, the names Item and Index give its dispid and 0. Matching ignores case.
HRESULT TypeInfoObject::GetIDsOfNames(LPOLESTR* names, std::uint32_t count, MEMBERID* ids)
{
    if (!names || !ids)
        return E_INVALIDARG;
    if (count == 0)
        return S_OK;
    // Every id starts as MEMBERID_NIL, so an early failure leaves defined output and the loop
    // below can tell which ids are still open.
    for (std::uint32_t i = 0; i < count; ++i)
        ids[i] = MEMBERID_NIL;
    const auto found = m_memberByName.constFind(fromOleString(names[0]).toCaseFolded());
    if (found == m_memberByName.constEnd())
        return DISP_E_UNKNOWNNAME;
    const auto& members = model().members;
    const MemberModel& member = members[found.value()];
    ids[0] = member.dispid;
    HRESULT result = S_OK;
    for (std::uint32_t i = 1; i < count; ++i) {
        const QString name = fromOleString(names[i]);
        // Any member of that name may carry the parameter (a get, its put, a method).
        for (const MemberModel& candidate : members) {
            // Related members are recognised by their shared dispid rather than by name.
            if (candidate.dispid != member.dispid)
                continue;
            // The nil test in the condition ends the search at the first match, so a later
            // candidate cannot replace the position.
            for (int p = 0; p < candidate.params.size() && ids[i] == MEMBERID_NIL; ++p)
                if (candidate.params[p].name.compare(name, Qt::CaseInsensitive) == 0)
                    ids[i] = p;
        }
        // An unknown parameter does not end the loop: the other names are still resolved, and the
        // failure is reported at the end.
        if (ids[i] == MEMBERID_NIL)
            result = DISP_E_UNKNOWNNAME;
    }
    return result;
}

// Several members can share a dispid, so the flags decide between them. A putref call prefers
// PutRef and falls back to Put, and a put call does the reverse. Otherwise a method is tried
// before a get, which suits callers that pass both flags because their syntax cannot tell them
// apart.
int TypeInfoObject::findMember(DISPID id, std::uint16_t flags) const
{
    const auto& members = model().members;
    auto find = [&](MemberKind kind) {
        for (int i = 0; i < members.size(); ++i)
            if (members[i].dispid == id && members[i].kind == kind)
                return i;
        return -1;
    };
    int index = -1;
    if (flags & DISPATCH_PROPERTYPUTREF) {
        index = find(MemberKind::PutRef);
        if (index < 0)
            index = find(MemberKind::Put);
    } else if (flags & DISPATCH_PROPERTYPUT) {
        index = find(MemberKind::Put);
        if (index < 0)
            index = find(MemberKind::PutRef);
    } else {
        if (flags & DISPATCH_METHOD)
            index = find(MemberKind::Method);
        if (index < 0 && (flags & DISPATCH_PROPERTYGET))
            index = find(MemberKind::Get);
    }
    return index;
}

int TypeInfoObject::findAnyMember(DISPID id) const
{
    const int index = findMember(id, DISPATCH_METHOD | DISPATCH_PROPERTYGET);
    // The put lookup also falls back to PutRef, so a property that has just a PutRef is found too.
    return index >= 0 ? index : findMember(id, DISPATCH_PROPERTYPUT);
}

// Picks the member from the id and flags, assigns each rgvarg entry to a parameter, converts the
// arguments to the declared types and calls the invoker. The invoker thus receives exactly
// paramCount values in declaration order, whatever order or types the caller used.
HRESULT TypeInfoObject::Invoke(void* instance, MEMBERID id, std::uint16_t flags, DISPPARAMS* params,
                               VARIANT* result, EXCEPINFO* exception, std::uint32_t* argumentError)
{
    if (!instance)
        return E_INVALIDARG;
    // An empty argument list stands in for a null params, so the code below needs no null checks.
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    if (!params)
        params = &none;
    if (params->cNamedArgs > params->cArgs || (params->cArgs && !params->rgvarg) ||
        (params->cNamedArgs && !params->rgdispidNamedArgs))
        return E_INVALIDARG;
    if (model().kind != TKIND_INTERFACE)
        return DISP_E_MEMBERNOTFOUND;
    const int index = findMember(id, flags);
    if (index < 0)
        return DISP_E_MEMBERNOTFOUND;
    // Invokers run parallel to the members. They are absent until attachInvokers has matched this
    // interface, and such a type can be described but not called.
    if (std::size_t(index) >= m_invokers.size() || !m_invokers[std::size_t(index)])
        return E_NOTIMPL;
    const MemberModel& member = model().members[index];
    const bool isPut = member.kind == MemberKind::Put || member.kind == MemberKind::PutRef;
    const int paramCount = int(member.params.size());

    // Which rgvarg entry feeds each parameter (-1: not given).
    std::vector<int> source(std::size_t(paramCount), -1);
    const int cArgs = int(params->cArgs);
    const int cNamed = int(params->cNamedArgs);
    // rgvarg holds the named arguments first and then the positional ones, last to first.
    int positional = cArgs - cNamed;
    for (int n = 0; n < cNamed; ++n) {
        const DISPID name = params->rgdispidNamedArgs[n];
        int target = -1;
        // The value of a put is named DISPID_PROPERTYPUT and belongs to the last parameter. Other
        // names are zero-based parameter positions, and a put does not accept its value by
        // position number.
        if (name == DISPID_PROPERTYPUT && isPut)
            target = paramCount - 1;
        else if (name >= 0 && name < (isPut ? paramCount - 1 : paramCount))
            target = name;
        // Rejects a name outside the parameter range and a parameter named twice. The error
        // position is the index into rgvarg, which equals n because named arguments come first.
        if (target < 0 || source[std::size_t(target)] >= 0) {
            if (argumentError)
                *argumentError = std::uint32_t(n);
            return DISP_E_PARAMNOTFOUND;
        }
        source[std::size_t(target)] = n;
    }
    if (isPut && source[std::size_t(paramCount - 1)] < 0) {
        // A put without the named value argument: its last argument is the value.
        if (positional == 0)
            return DISP_E_PARAMNOTFOUND;
        // The entry right after the named ones is the last positional argument. With two
        // arguments, none named, and two parameters, rgvarg[0] becomes the value and rgvarg[1]
        // fills parameter 0.
        source[std::size_t(paramCount - 1)] = cNamed;
        --positional;
        if (positional > paramCount - 1)
            return DISP_E_BADPARAMCOUNT;
        // The remaining positional arguments follow it in rgvarg.
        for (int i = 0; i < positional; ++i) {
            // A positional argument may not fill a parameter that a named one has already taken.
            if (source[std::size_t(i)] >= 0)
                return DISP_E_BADPARAMCOUNT;
            source[std::size_t(i)] = cArgs - 1 - i;
        }
    } else {
        if (positional > (isPut ? paramCount - 1 : paramCount))
            return DISP_E_BADPARAMCOUNT;
        for (int i = 0; i < positional; ++i) {
            if (source[std::size_t(i)] >= 0)
                return DISP_E_BADPARAMCOUNT;
            // Undoes the reversed order. With cArgs = 3 and one named argument, parameter 0 reads
            // rgvarg[2] and parameter 1 reads rgvarg[1].
            source[std::size_t(i)] = cArgs - 1 - i;
        }
    }

    // Converted copies, so the caller's own arguments stay unchanged. They are initialised before
    // any conversion, which lets clearArguments run at whatever point the loop fails.
    std::vector<VARIANT> arguments(static_cast<std::size_t>(paramCount));
    for (VARIANT& v : arguments)
        VariantInit(&v);
    auto clearArguments = [&arguments] {
        for (VARIANT& v : arguments)
            VariantClear(&v);
    };
    for (int i = 0; i < paramCount; ++i) {
        const ParamModel& param = member.params[i];
        const int from = source[std::size_t(i)];
        // An argument that was not supplied and one that carries the missing marker are treated
        // alike if the parameter is optional. A required parameter fails with a different code for
        // each case.
        if (from < 0 || isMissing(params->rgvarg[from])) {
            if (!param.optional) {
                clearArguments();
                if (from >= 0 && argumentError)
                    *argumentError = std::uint32_t(from);
                return from < 0 ? DISP_E_BADPARAMCOUNT : DISP_E_PARAMNOTFOUND;
            }
            setZero(&arguments[std::size_t(i)], param.type);
            continue;
        }
        const VARIANT& given = params->rgvarg[from];
        HRESULT hr;
        // A VARIANT parameter keeps the caller's type, with references resolved into a copy; other
        // parameters are coerced to their declared type.
        if (param.type == VT_VARIANT)
            hr = VariantCopyInd(&arguments[std::size_t(i)], &given);
        else
            hr = VariantChangeType(&arguments[std::size_t(i)], &given, 0, param.type);
        if (FAILED(hr)) {
            clearArguments();
            if (argumentError)
                *argumentError = std::uint32_t(from);
            // Out of memory and overflow keep their own codes, and other conversion failures
            // become a type mismatch. Text such as "abc" for a VT_I4 parameter ends up there.
            return hr == E_OUTOFMEMORY ? hr : (hr == DISP_E_OVERFLOW ? hr : DISP_E_TYPEMISMATCH);
        }
    }

    VARIANT value;
    VariantInit(&value);
    const HRESULT hr = m_invokers[std::size_t(index)](instance, arguments.data(), &value);
    // Done before the result is checked, so the success and failure paths both release the
    // converted arguments.
    clearArguments();
    if (FAILED(hr)) {
        VariantClear(&value);
        // A caller without an EXCEPINFO gets the raw HRESULT. With one, the HRESULT moves into
        // scode and the call returns DISP_E_EXCEPTION.
        if (!exception)
            return hr;
        fillException(exception, hr);
        return DISP_E_EXCEPTION;
    }
    if (result)
        *result = value;
    else
        VariantClear(&value);
    return S_OK;
}

// MEMBERID_NIL asks about the type itself. Each output is optional, and the caller frees the
// strings it requested.
HRESULT TypeInfoObject::GetDocumentation(MEMBERID id, BSTR* name, BSTR* docString, std::uint32_t* helpContext,
                                         BSTR* helpFile)
{
    QString nameText, help;
    if (id == MEMBERID_NIL) {
        nameText = model().name;
        help = model().help;
    } else {
        const int index = findAnyMember(id);
        if (index < 0)
            return TYPE_E_ELEMENTNOTFOUND;
        nameText = model().members[index].name;
        help = model().members[index].help;
    }
    if (name)
        *name = newBstr(nameText);
    if (docString)
        *docString = newBstr(help);
    if (helpContext)
        *helpContext = 0;
    if (helpFile)
        *helpFile = nullptr;
    return S_OK;
}

// Members are reached through the vtable and not through DLL exports, so there is no entry to
// report; the outputs are still reset.
HRESULT TypeInfoObject::GetDllEntry(MEMBERID, INVOKEKIND, BSTR* dllName, BSTR* name, std::uint16_t* ordinal)
{
    if (dllName)
        *dllName = nullptr;
    if (name)
        *name = nullptr;
    if (ordinal)
        *ordinal = 0;
    return TYPE_E_ELEMENTNOTFOUND;
}

HRESULT TypeInfoObject::AddressOfMember(MEMBERID, INVOKEKIND, void** address)
{
    if (address)
        *address = nullptr;
    return E_NOTIMPL;
}

HRESULT TypeInfoObject::CreateInstance(IUnknown* outer, REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // A coclass is the one kind with a class to create. Its guid is the CLSID handed to
    // CoCreateInstance.
    if (model().kind != TKIND_COCLASS)
        return TYPE_E_ELEMENTNOTFOUND;
    return CoCreateInstance(model().guid, outer, CLSCTX_INPROC_SERVER, riid, object);
}

HRESULT TypeInfoObject::GetMops(MEMBERID, BSTR* mops)
{
    if (mops)
        *mops = nullptr;
    return E_NOTIMPL;
}

HRESULT TypeInfoObject::GetContainingTypeLib(ITypeLib** typeLib, std::uint32_t* index)
{
    if (typeLib) {
        *typeLib = m_library;
        // The returned library pointer carries its own reference, which the caller releases.
        m_library->AddRef();
    }
    if (index)
        *index = std::uint32_t(m_index);
    return S_OK;
}

// ---------------------------------------------------------------- TypeLibObject

TypeLibObject::TypeLibObject(TypeLibModel model) : m_model(std::move(model))
{
    // Position i in m_infos matches position i in the model's types, and the rest of the class
    // relies on that. Each type info keeps a raw pointer back to this object, which is sound
    // because it is owned here.
    for (int i = 0; i < m_model.types.size(); ++i)
        m_infos.push_back(std::make_unique<TypeInfoObject>(this, i));
}

TypeLibObject* TypeLibObject::create(TypeLibModel model)
{
    return new TypeLibObject(std::move(model));
}

HRESULT TypeLibObject::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    if (riid == IUnknown::iid || riid == ITypeLib::iid) {
        *object = static_cast<ITypeLib*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

std::uint32_t TypeLibObject::AddRef()
{
    return ++m_references;
}

std::uint32_t TypeLibObject::Release()
{
    // The new count is kept in a local, because the object may be gone by the time it is returned.
    const std::uint32_t left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

std::uint32_t TypeLibObject::GetTypeInfoCount()
{
    return std::uint32_t(m_infos.size());
}

HRESULT TypeLibObject::GetTypeInfo(std::uint32_t index, ITypeInfo** typeInfo)
{
    if (!typeInfo)
        return E_INVALIDARG;
    *typeInfo = nullptr;
    if (index >= m_infos.size())
        return TYPE_E_ELEMENTNOTFOUND;
    *typeInfo = m_infos[index].get();
    // A reference on the library is what keeps the type info alive, and the type info's Release
    // gives it back.
    AddRef();
    return S_OK;
}

HRESULT TypeLibObject::GetTypeInfoType(std::uint32_t index, TYPEKIND* kind)
{
    if (!kind)
        return E_INVALIDARG;
    if (index >= m_infos.size())
        return TYPE_E_ELEMENTNOTFOUND;
    *kind = m_model.types[int(index)].kind;
    return S_OK;
}

HRESULT TypeLibObject::GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** typeInfo)
{
    if (!typeInfo)
        return E_INVALIDARG;
    *typeInfo = nullptr;
    const int index = m_model.indexOf(guid);
    if (index < 0)
        return TYPE_E_ELEMENTNOTFOUND;
    return GetTypeInfo(std::uint32_t(index), typeInfo);
}

// The caller returns the structure through ReleaseTLibAttr, which deletes it.
HRESULT TypeLibObject::GetLibAttr(TLIBATTR** attributes)
{
    if (!attributes)
        return E_INVALIDARG;
    auto* a = new (std::nothrow) TLIBATTR{};
    if (!a)
        return E_OUTOFMEMORY;
    a->guid = m_model.libid;
    a->lcid = m_model.lcid;
    a->syskind = SYS_WIN64;
    a->wMajorVerNum = m_model.version.major;
    a->wMinorVerNum = m_model.version.minor;
    a->wLibFlags = LIBFLAG_FHASDISKIMAGE;
    *attributes = a;
    return S_OK;
}

void TypeLibObject::ReleaseTLibAttr(TLIBATTR* attributes)
{
    delete attributes;
}

HRESULT TypeLibObject::GetTypeComp(ITypeComp** typeComp)
{
    if (typeComp)
        *typeComp = nullptr;
    return E_NOTIMPL;
}

HRESULT TypeLibObject::GetDocumentation(int index, BSTR* name, BSTR* docString, std::uint32_t* helpContext,
                                        BSTR* helpFile)
{
    QString nameText, help;
    // An index of -1 means the library itself, and 0 and up a type. Other values fail before any
    // output is written.
    if (index == -1) {
        nameText = m_model.name;
        help = m_model.help;
    } else if (index >= 0 && index < m_model.types.size()) {
        nameText = m_model.types[index].name;
        help = m_model.types[index].help;
    } else {
        return TYPE_E_ELEMENTNOTFOUND;
    }
    if (name)
        *name = newBstr(nameText);
    if (docString)
        *docString = newBstr(help);
    if (helpContext)
        *helpContext = 0;
    if (helpFile)
        *helpFile = nullptr;
    return S_OK;
}

// Looks for a type or member of that name, ignoring case. The hash argument is not used, since
// names are compared directly.
HRESULT TypeLibObject::IsName(LPOLESTR name, std::uint32_t, int* found)
{
    if (!name || !found)
        return E_INVALIDARG;
    const QString text = fromOleString(name);
    *found = 0;
    for (const TypeModel& type : m_model.types) {
        if (type.name.compare(text, Qt::CaseInsensitive) == 0)
            *found = 1;
        for (const MemberModel& member : type.members)
            if (member.name.compare(text, Qt::CaseInsensitive) == 0)
                *found = 1;
    }
    return S_OK;
}

// On entry found holds the room in both arrays, on return the number of entries filled. A type
// contributes at most one entry even if several of its members match.
HRESULT TypeLibObject::FindName(LPOLESTR name, std::uint32_t, ITypeInfo** typeInfos, MEMBERID* ids,
                                std::uint16_t* found)
{
    if (!name || !typeInfos || !ids || !found)
        return E_INVALIDARG;
    const QString text = fromOleString(name);
    const std::uint16_t capacity = *found;
    std::uint16_t count = 0;
    for (int i = 0; i < m_model.types.size() && count < capacity; ++i) {
        const TypeModel& type = m_model.types[i];
        MEMBERID id = MEMBERID_NIL;
        bool match = type.name.compare(text, Qt::CaseInsensitive) == 0;
        for (const MemberModel& member : type.members) {
            // The type's own name takes precedence and leaves the id at MEMBERID_NIL. Otherwise
            // the first matching member supplies its dispid.
            if (!match && member.name.compare(text, Qt::CaseInsensitive) == 0) {
                match = true;
                id = member.dispid;
            }
        }
        if (match) {
            typeInfos[count] = m_infos[std::size_t(i)].get();
            // One reference for each returned type info, so the caller releases them one by one.
            AddRef();
            ids[count] = id;
            ++count;
        }
    }
    *found = count;
    return S_OK;
}

// Connects compiled-in member descriptions to the parsed interface with the same IID. The invokers
// are installed after the whole list has matched, so a mismatch returns false and leaves the type
// info as it was.
bool attachInvokers(TypeLibObject* library, const InterfaceDesc& desc)
{
    const int index = library->model().indexOf(desc.iid);
    if (index < 0)
        return false;
    const TypeModel& type = library->model().types[index];
    if (type.kind != TKIND_INTERFACE || std::size_t(type.members.size()) != desc.memberCount)
        return false;
    std::vector<Invoker> invokers;
    for (std::size_t i = 0; i < desc.memberCount; ++i) {
        const Member& m = desc.members[i];
        const MemberModel& model = type.members[int(i)];
        // Invoke selects an invoker by member position, so a difference in order would call the
        // wrong function. Names are compared with case here, and the result type has to agree as
        // well.
        if (model.name != QLatin1String(m.name.data(), qsizetype(m.name.size())) || model.kind != m.kind ||
            model.params.size() != m.paramCount || model.resultType != m.resultType)
            return false;
        invokers.push_back(m.invoke);
    }
    library->typeInfo(index)->setInvokers(std::move(invokers));
    return true;
}

} // namespace com::detail
