#pragma once
// Helpers for writing in-process automation servers.
//
// A server library describes its interfaces (description.h), implements each
// coclass as a class derived from com::AutomationObject, lists the classes in a
// type-library description and ends one source file with COM_SERVER, which
// embeds the type library, creates the class factories when the library is
// loaded and defines the four exports (DllGetClassObject, DllCanUnloadNow,
// DllRegisterServer, DllUnregisterServer). Build the library with
// tavrin_add_com_server (platform/com/com.cmake), which exports only those four.
//
//     class Shape : public com::AutomationObject<Shape, IShape>
//     {
//     public:
//         HRESULT get_Name(BSTR* value) override { return guarded([&] { com::setResult(value, m_name); }); }
//         HRESULT put_Name(BSTR value) override { return guarded([&] { m_name = com::toQString(value); }); }
//         ...
//     private:
//         QString m_name;
//     };
//     inline constexpr com::CoclassDesc ShapeClass =
//         com::describeCoclass<Shape>("Shape", com::guid("{...}"), {1, 0}, "Shape Object", IShapeInfo);
//     inline constexpr const com::InterfaceDesc* shapeInterfaces[] = {&IShapeInfo};
//     inline constexpr const com::CoclassDesc* shapeClasses[] = {&ShapeClass};
//     inline constexpr com::TypeLibDesc shapeLibrary = com::describeTypeLib(
//         "Shapes", com::guid("{...}"), {1, 2}, 1033, "Shape Library", shapeInterfaces, shapeClasses);
//     COM_SERVER(shapeLibrary)
//
// A member body run through guarded() may throw: com::ComError returns its
// HRESULT, std::bad_alloc E_OUTOFMEMORY, anything else E_UNEXPECTED; the
// message becomes the thread's error info (source: the class's ProgID,
// interface: its default interface).

#include "bstr.h"
#include "comptr.h"
#include "description.h"
#include "runtime.h"
#include "typelibtext.h"
#include "variant.h"

#include <QString>

#include <atomic>
#include <exception>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>

namespace com {

// The per-library state of a server: its description, type library, live
// object count and lock count. One instance per server library, made by
// COM_SERVER (or COM_LOCAL_MODULE in a program that implements automation
// objects without being a server library).
class PLATFORM_EXPORT ServerModule
{
public:
    // `typeLibText` is the embedded type library (empty: each interface gets a
    // type library of its own at run time). `library` may be null.
    ServerModule(const TypeLibDesc* library, std::string_view typeLibText);
    ~ServerModule();
    ServerModule(const ServerModule&) = delete;
    ServerModule& operator=(const ServerModule&) = delete;

    // The behaviour of the four exports.
    HRESULT getClassObject(REFCLSID clsid, REFIID riid, void** object);
    HRESULT canUnloadNow() const;
    HRESULT registerServer();
    HRESULT unregisterServer();

    void lock() noexcept;
    void unlock() noexcept;
    void objectCreated() noexcept;
    void objectDestroyed() noexcept;
    std::int32_t objectCount() const noexcept;
    std::int32_t lockCount() const noexcept;

    // The type information of an interface, owned by the module (no new reference);
    // null with error info when the type library cannot be read.
    ITypeInfo* typeInfo(const InterfaceDesc& desc);
    // The ProgID of the coclass whose default interface this is (empty if none).
    QString progIdOf(const IID& defaultInterface) const;
    // The absolute path of the library (or program) this module lives in.
    QString libraryPath() const;
    const TypeLibDesc* library() const;

private:
    struct Private;
    Private* d;
};

// The module of the library being compiled; defined by COM_SERVER or
// COM_LOCAL_MODULE. Hidden, so every library binds to its own.
__attribute__((visibility("hidden"))) ServerModule& serverModule();

// ---------------------------------------------------------------- results of members

template <typename T> T& outParam(T* out)
{
    if (!out)
        throw ComError(E_POINTER, QStringLiteral("A result parameter is null."));
    return *out;
}

inline void setResult(BSTR* out, const QString& text)
{
    outParam(out) = toBstr(text);
}
inline void setResult(std::int32_t* out, std::int32_t value)
{
    outParam(out) = value;
}
inline void setResult(std::uint32_t* out, std::uint32_t value)
{
    outParam(out) = value;
}
inline void setResult(std::int16_t* out, std::int16_t value)
{
    outParam(out) = value;
}
inline void setResult(double* out, double value)
{
    outParam(out) = value;
}
inline void setResult(VARIANT_BOOL* out, bool value)
{
    outParam(out) = toVariantBool(value);
}
inline void setResult(VARIANT* out, const VARIANT& value)
{
    VariantInit(&outParam(out));
    check(VariantCopy(out, &value));
}
inline void setResult(VARIANT* out, const Variant& value)
{
    setResult(out, value.get());
}
template <typename I, typename J> void setResult(I** out, const ComPtr<J>& object)
{
    outParam(out) = object.get();
    if (object)
        object->AddRef();
}
template <typename I, typename J, typename = std::enable_if_t<std::is_base_of_v<I, J>>>
void setResult(I** out, J* object)
{
    outParam(out) = object;
    if (object)
        object->AddRef();
}

// Runs a member body and turns what it throws into an HRESULT with error info.
// The body may return void (S_OK) or an HRESULT.
template <typename Body> HRESULT runGuarded(const IID& interfaceId, Body&& body) noexcept
{
    auto fail = [&interfaceId](HRESULT hr, const QString& message) noexcept {
        try {
            setErrorInfo(interfaceId, serverModule().progIdOf(interfaceId), message);
        } catch (...) {
            // Reporting must not turn one failure into another.
        }
        return hr;
    };
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<Body>>) {
            body();
            return S_OK;
        } else {
            return body();
        }
    } catch (const ComError& e) {
        return fail(e.code(), e.message());
    } catch (const std::bad_alloc&) {
        return fail(E_OUTOFMEMORY, QStringLiteral("Out of memory."));
    } catch (const std::exception& e) {
        return fail(E_UNEXPECTED, QString::fromUtf8(e.what()));
    } catch (...) {
        return fail(E_UNEXPECTED, QStringLiteral("Unexpected failure."));
    }
}

// ---------------------------------------------------------------- objects

// Reference counting, QueryInterface (IUnknown, IDispatch, Iface,
// ISupportErrorInfo and the Extra interfaces), IDispatch through the type
// information of Iface, and the module's object count. Impl implements the
// members of Iface and of the Extra interfaces.
template <typename Impl, typename Iface, typename... Extra>
class AutomationObject : public Iface, public ISupportErrorInfo, public Extra...
{
public:
    static_assert(std::is_base_of_v<IDispatch, Iface>, "the default interface derives from IDispatch");
    using DefaultInterface = Iface;

    AutomationObject() noexcept { serverModule().objectCreated(); }
    virtual ~AutomationObject() { serverModule().objectDestroyed(); }
    AutomationObject(const AutomationObject&) = delete;
    AutomationObject& operator=(const AutomationObject&) = delete;

    // A new object with one reference held by the result.
    template <typename... Args> static ComPtr<Impl> create(Args&&... args)
    {
        return ComPtr<Impl>::adopt(addFirstReference(new Impl(std::forward<Args>(args)...)));
    }

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (riid == IUnknown::iid || riid == IDispatch::iid || riid == Iface::iid)
            *object = static_cast<Iface*>(this);
        else if (riid == ISupportErrorInfo::iid)
            *object = static_cast<ISupportErrorInfo*>(this);
        else if constexpr (sizeof...(Extra) > 0)
            (void)(queryExtra<Extra>(riid, object) || ...);
        if (!*object)
            *object = static_cast<Impl*>(this)->queryOther(riid);
        if (!*object)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    std::uint32_t AddRef() override { return ++m_references; }
    std::uint32_t Release() override
    {
        const std::uint32_t left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT GetTypeInfoCount(std::uint32_t* count) override
    {
        if (!count)
            return E_INVALIDARG;
        *count = 1;
        return S_OK;
    }
    HRESULT GetTypeInfo(std::uint32_t index, LCID, ITypeInfo** typeInfo) override
    {
        if (!typeInfo)
            return E_INVALIDARG;
        *typeInfo = nullptr;
        if (index != 0)
            return DISP_E_BADINDEX;
        ITypeInfo* info = interfaceTypeInfo();
        if (!info)
            return E_UNEXPECTED;
        info->AddRef();
        *typeInfo = info;
        return S_OK;
    }
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, std::uint32_t count, LCID, DISPID* ids) override
    {
        if (riid != IID_NULL)
            return DISP_E_UNKNOWNINTERFACE;
        ITypeInfo* info = interfaceTypeInfo();
        return info ? info->GetIDsOfNames(names, count, ids) : E_UNEXPECTED;
    }
    HRESULT Invoke(DISPID id, REFIID riid, LCID, std::uint16_t flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, std::uint32_t* argumentError) override
    {
        if (riid != IID_NULL)
            return DISP_E_UNKNOWNINTERFACE;
        ITypeInfo* info = interfaceTypeInfo();
        if (!info)
            return E_UNEXPECTED;
        return info->Invoke(static_cast<Iface*>(this), id, flags, params, result, exception, argumentError);
    }

    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override { return riid == Iface::iid ? S_OK : S_FALSE; }

    // Interfaces beyond the listed ones: Impl may declare a public queryOther
    // of its own that returns the pointer (without AddRef) or null.
    void* queryOther(REFIID) { return nullptr; }

protected:
    // See runGuarded.
    template <typename Body> HRESULT guarded(Body&& body) noexcept
    {
        return runGuarded(Iface::iid, std::forward<Body>(body));
    }

private:
    static Impl* addFirstReference(Impl* object)
    {
        object->AddRef();
        return object;
    }
    template <typename E> bool queryExtra(REFIID riid, void** object)
    {
        if (riid != E::iid)
            return false;
        *object = static_cast<E*>(this);
        return true;
    }
    static ITypeInfo* interfaceTypeInfo()
    {
        return serverModule().typeInfo(InterfaceTraits<Iface>::description);
    }

    std::atomic<std::uint32_t> m_references{0};
};

// ---------------------------------------------------------------- class factories

// The class factory of Impl: one per process, multi-instance (each
// CreateInstance makes a new object). Its references count as server locks, so
// a library is not unloaded under a client that holds its factory.
template <typename Impl> class ClassFactory final : public IClassFactory
{
public:
    static IClassFactory* instance()
    {
        static ClassFactory factory;
        return &factory;
    }

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (riid == IUnknown::iid || riid == IClassFactory::iid) {
            *object = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    std::uint32_t AddRef() override
    {
        serverModule().lock();
        return ++m_references + 1;
    }
    std::uint32_t Release() override
    {
        serverModule().unlock();
        return --m_references + 1;
    }

    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        return runGuarded(Impl::DefaultInterface::iid, [&] {
            ComPtr<Impl> created = Impl::create();
            return created->QueryInterface(riid, object);
        });
    }
    HRESULT LockServer(int lock) override
    {
        if (lock)
            serverModule().lock();
        else
            serverModule().unlock();
        return S_OK;
    }

private:
    ClassFactory() = default;
    std::atomic<std::uint32_t> m_references{0};
};

// The description of a creatable coclass implemented by Impl.
template <typename Impl>
constexpr CoclassDesc describeCoclass(std::string_view name, CLSID clsid, Version version,
                                      std::string_view help, const InterfaceDesc& defaultInterface,
                                      std::string_view progId = {},
                                      std::string_view versionIndependentProgId = {})
{
    if (!detail::isIdentifier(name))
        throw "a coclass name must be an identifier";
    CoclassDesc d;
    d.name = name;
    d.clsid = clsid;
    d.version = version;
    d.help = help;
    d.defaultInterface = &defaultInterface;
    d.progId = progId;
    d.versionIndependentProgId = versionIndependentProgId;
    d.factory = &ClassFactory<Impl>::instance;
    return d;
}

} // namespace com

// Embeds the type library of `library` (a constexpr com::TypeLibDesc) in the
// section ".typelib", creates the module and its class factories when the
// library is loaded, and defines the four exports. Use once per server library.
#define COM_SERVER(library)                                                                                  \
    namespace {                                                                                              \
    __attribute__((section(".typelib"), used)) constexpr auto comEmbeddedTypeLib =                           \
        ::com::typeLibText<::com::typeLibTextSize(library)>(library);                                        \
    }                                                                                                        \
    ::com::ServerModule& ::com::serverModule()                                                               \
    {                                                                                                        \
        static ::com::ServerModule module(                                                                   \
            &(library), std::string_view(comEmbeddedTypeLib.data(), comEmbeddedTypeLib.size() - 1));         \
        return module;                                                                                       \
    }                                                                                                        \
    namespace {                                                                                              \
    [[maybe_unused]] ::com::ServerModule& comModuleAtLoad = ::com::serverModule();                           \
    }                                                                                                        \
    extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, \
                                                                                void** object)               \
    {                                                                                                        \
        return ::com::serverModule().getClassObject(clsid, riid, object);                                    \
    }                                                                                                        \
    extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow()                              \
    {                                                                                                        \
        return ::com::serverModule().canUnloadNow();                                                         \
    }                                                                                                        \
    extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer()                            \
    {                                                                                                        \
        return ::com::serverModule().registerServer();                                                       \
    }                                                                                                        \
    extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer()                          \
    {                                                                                                        \
        return ::com::serverModule().unregisterServer();                                                     \
    }

// The module of a program (or library) that implements automation objects but
// serves no classes: object counting and run-time type information only.
#define COM_LOCAL_MODULE()                                                                                   \
    ::com::ServerModule& ::com::serverModule()                                                               \
    {                                                                                                        \
        static ::com::ServerModule module(nullptr, std::string_view());                                      \
        return module;                                                                                       \
    }
