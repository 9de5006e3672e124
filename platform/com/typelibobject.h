#pragma once
// ITypeLib and ITypeInfo over a parsed type library. Internal to the COM
// runtime. The type infos belong to their library: their reference counts are
// the library's, so a client holding a type info keeps the library alive.

#include "typelibmodel.h"

#include <atomic>
#include <memory>
#include <vector>

namespace com::detail {

class TypeLibObject;

class TypeInfoObject final : public ITypeInfo
{
public:
    TypeInfoObject(TypeLibObject* library, int index);

    const TypeModel& model() const;
    // Lets Invoke call the members: one invoker per member, in member order.
    void setInvokers(std::vector<Invoker> invokers) { m_invokers = std::move(invokers); }
    bool hasInvokers() const { return !m_invokers.empty(); }

    HRESULT QueryInterface(REFIID riid, void** object) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;

    HRESULT GetTypeAttr(TYPEATTR** attributes) override;
    HRESULT GetTypeComp(ITypeComp** typeComp) override;
    HRESULT GetFuncDesc(std::uint32_t index, FUNCDESC** description) override;
    HRESULT GetVarDesc(std::uint32_t index, VARDESC** description) override;
    HRESULT GetNames(MEMBERID id, BSTR* names, std::uint32_t maxNames, std::uint32_t* count) override;
    HRESULT GetRefTypeOfImplType(std::uint32_t index, HREFTYPE* reference) override;
    HRESULT GetImplTypeFlags(std::uint32_t index, int* flags) override;
    HRESULT GetIDsOfNames(LPOLESTR* names, std::uint32_t count, MEMBERID* ids) override;
    HRESULT Invoke(void* instance, MEMBERID id, std::uint16_t flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, std::uint32_t* argumentError) override;
    HRESULT GetDocumentation(MEMBERID id, BSTR* name, BSTR* docString, std::uint32_t* helpContext,
                             BSTR* helpFile) override;
    HRESULT GetDllEntry(MEMBERID id, INVOKEKIND kind, BSTR* dllName, BSTR* name,
                        std::uint16_t* ordinal) override;
    HRESULT GetRefTypeInfo(HREFTYPE reference, ITypeInfo** typeInfo) override;
    HRESULT AddressOfMember(MEMBERID id, INVOKEKIND kind, void** address) override;
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override;
    HRESULT GetMops(MEMBERID id, BSTR* mops) override;
    HRESULT GetContainingTypeLib(ITypeLib** typeLib, std::uint32_t* index) override;
    void ReleaseTypeAttr(TYPEATTR* attributes) override;
    void ReleaseFuncDesc(FUNCDESC* description) override;
    void ReleaseVarDesc(VARDESC* description) override;

private:
    // The member the flags of a call select, or -1.
    int findMember(DISPID id, std::uint16_t flags) const;
    // Any member with this id, a method or get before a put.
    int findAnyMember(DISPID id) const;
    void buildNameIndex();

    TypeLibObject* m_library;
    int m_index;
    std::vector<Invoker> m_invokers;
    QHash<QString, int> m_memberByName; // case-folded name → first member
};

class TypeLibObject final : public ITypeLib
{
public:
    // Created with one reference held by the caller.
    static TypeLibObject* create(TypeLibModel model);

    const TypeLibModel& model() const { return m_model; }
    TypeInfoObject* typeInfo(int index) { return m_infos[std::size_t(index)].get(); }
    // Whether anyone but the first owner holds a reference (to the library or a type info).
    bool isShared() const { return m_references.load() > 1; }

    HRESULT QueryInterface(REFIID riid, void** object) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;

    std::uint32_t GetTypeInfoCount() override;
    HRESULT GetTypeInfo(std::uint32_t index, ITypeInfo** typeInfo) override;
    HRESULT GetTypeInfoType(std::uint32_t index, TYPEKIND* kind) override;
    HRESULT GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** typeInfo) override;
    HRESULT GetLibAttr(TLIBATTR** attributes) override;
    HRESULT GetTypeComp(ITypeComp** typeComp) override;
    HRESULT GetDocumentation(int index, BSTR* name, BSTR* docString, std::uint32_t* helpContext,
                             BSTR* helpFile) override;
    HRESULT IsName(LPOLESTR name, std::uint32_t hash, int* found) override;
    HRESULT FindName(LPOLESTR name, std::uint32_t hash, ITypeInfo** typeInfos, MEMBERID* ids,
                     std::uint16_t* found) override;
    void ReleaseTLibAttr(TLIBATTR* attributes) override;

private:
    explicit TypeLibObject(TypeLibModel model);

    TypeLibModel m_model;
    std::vector<std::unique_ptr<TypeInfoObject>> m_infos;
    std::atomic<std::uint32_t> m_references{1};
};

// Attaches the invokers of `desc` to the interface with its IID, after checking
// that the members match (names, kinds and parameter counts in order).
bool attachInvokers(TypeLibObject* library, const InterfaceDesc& desc);

} // namespace com::detail
