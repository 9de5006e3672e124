/*
 * Implements the in-process server side of a COM library: it hands out class factories, answers
 * whether the library can be unloaded, supplies type information and writes or removes the
 * registry entries. The description tables passed to the constructor drive all of this. Type
 * libraries are parsed on first need and kept, with one reference each, until the module is
 * destroyed. Atomic counters track objects and locks, while a mutex guards the parsed libraries.
 * Registration writes the ProgID and class keys that unregistration later compares with the class
 * id before deleting.
 */
#include "automation.h"

#include "registrystore.h"
#include "typelib.h"
#include "typelibobject.h"

#include <QFileInfo>

#include <dlfcn.h>
#include <mutex>
#include <vector>

namespace com {

namespace {

using platform::RegistryStore;
using platform::RegRoot;

QString text(std::string_view value)
{
    // The size is passed explicitly because a string_view need not end in a NUL.
    return QString::fromUtf8(value.data(), qsizetype(value.size()));
}

QString classKey(const CoclassDesc& c)
{
    return QStringLiteral("CLSID\\") + guidToString(c.clsid);
}

QString progIdOf(const TypeLibDesc& library, const CoclassDesc& c)
{
    // An explicit ProgID wins; otherwise library "Shop" and class "Cart" give "Shop.Cart".
    // Registering and unregistering both call this, so they agree on the key name.
    return c.progId.empty() ? text(library.name) + u'.' + text(c.name) : text(c.progId);
}

// Deletes a ProgID key only while it still names this class, so that another
// server that took the name over keeps it.
void deleteProgId(RegistryStore& store, const QString& progId, const CLSID& clsid)
{
    // An empty name would address the root itself, and a backslash would reach into a subkey of
    // some other key, so neither is ever deleted.
    if (progId.isEmpty() || progId.contains(u'\\'))
        return;
    GUID registered;
    const QString value =
        store.readString(RegRoot::ClassesRoot, progId + QStringLiteral("\\Clsid"), QString());
    if (!store.keyExists(RegRoot::ClassesRoot, progId))
        return;
    // A missing or empty Clsid value names no other owner, so the key goes. A value that does not
    // parse, or parses to a different class id, keeps the key.
    if (value.isEmpty() || (parseGuid(value.trimmed(), &registered) && registered == clsid))
        store.deleteKey(RegRoot::ClassesRoot, progId);
}

// Stores the message as the thread's error info and returns E_FAIL, so that callers can report and
// leave in one statement.
HRESULT failRegistration(const QString& message)
{
    setErrorInfo(GUID_NULL, QStringLiteral("COM server registration"), message);
    return E_FAIL;
}

} // namespace

struct ServerModule::Private
{
    // Borrowed, like the text below: both must outlive the module, since the text is parsed only
    // when type information is first needed.
    const TypeLibDesc* library = nullptr;
    std::string_view typeLibText;
    std::atomic<std::int32_t> objects{0};
    std::atomic<std::int32_t> locks{0};
    // Guards typeLibLoaded, typeLib and interfaceLibraries. The two counters are atomic and are
    // changed without it.
    std::mutex mutex;
    bool typeLibLoaded = false;
    detail::TypeLibObject* typeLib = nullptr;
    // Libraries built for single interfaces that the embedded library could not serve, keyed by
    // interface id. Each entry owns one reference.
    std::vector<std::pair<IID, detail::TypeLibObject*>> interfaceLibraries;

    // The embedded type library with the members' invokers; null with error info.
    detail::TypeLibObject* embeddedTypeLib()
    {
        // Callers hold the mutex, because this check and the assignments below are not
        // synchronised here.
        if (typeLibLoaded)
            return typeLib;
        // Set before the attempt, so a failed parse is remembered and the text is not parsed again
        // on later calls.
        typeLibLoaded = true;
        if (typeLibText.empty())
            return nullptr;
        ITypeLib* loaded = nullptr;
        if (FAILED(
                loadTypeLibFromText(QByteArray(typeLibText.data(), qsizetype(typeLibText.size())), &loaded)))
            return nullptr;
        typeLib = static_cast<detail::TypeLibObject*>(loaded);
        // The result of attaching is not checked here; typeInfo() asks hasInvokers() for each
        // interface and falls back to a separate library when it is false.
        if (library)
            for (std::size_t i = 0; i < library->interfaceCount; ++i)
                detail::attachInvokers(typeLib, *library->interfaces[i]);
        return typeLib;
    }
};

ServerModule::ServerModule(const TypeLibDesc* library, std::string_view typeLibText) : d(new Private)
{
    d->library = library;
    d->typeLibText = typeLibText;
    // The factories exist from the moment the library is loaded.
    if (library)
        for (std::size_t i = 0; i < library->coclassCount; ++i)
            if (library->coclasses[i]->factory)
                library->coclasses[i]->factory();
}

ServerModule::~ServerModule()
{
    // Gives back the module's own reference; a holder of another reference keeps the object alive.
    if (d->typeLib)
        d->typeLib->Release();
    for (auto& entry : d->interfaceLibraries)
        entry.second->Release();
    delete d;
}

// Searches the coclass table for the id and lets that class's factory answer for riid. The output
// is nulled first, so an unknown class leaves null with CLASS_E_CLASSNOTAVAILABLE. A class
// described without a factory counts as unknown.
HRESULT ServerModule::getClassObject(REFCLSID clsid, REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (d->library) {
        for (std::size_t i = 0; i < d->library->coclassCount; ++i) {
            const CoclassDesc& c = *d->library->coclasses[i];
            if (c.clsid == clsid && c.factory)
                return c.factory()->QueryInterface(riid, object);
        }
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT ServerModule::canUnloadNow() const
{
    // One live object or one server lock is enough to refuse. The counters are tested first, which
    // avoids taking the mutex in the common busy case.
    if (d->objects.load() > 0 || d->locks.load() > 0)
        return S_FALSE;
    // Type information handed out calls into this library's code.
    std::lock_guard lock(d->mutex);
    // The module's own reference does not block unloading; only a library that is shared with
    // someone else does.
    if (d->typeLib && d->typeLib->isShared())
        return S_FALSE;
    for (const auto& entry : d->interfaceLibraries)
        if (entry.second->isShared())
            return S_FALSE;
    return S_OK;
}

// Each call must be paired with one unlock(), since canUnloadNow() refuses while the count is
// above zero.
void ServerModule::lock() noexcept
{
    ++d->locks;
}
void ServerModule::unlock() noexcept
{
    --d->locks;
}
// Paired with objectDestroyed() over an object's lifetime, so that the library's code stays loaded
// while the object exists.
void ServerModule::objectCreated() noexcept
{
    ++d->objects;
}
void ServerModule::objectDestroyed() noexcept
{
    --d->objects;
}
std::int32_t ServerModule::objectCount() const noexcept
{
    return d->objects.load();
}
std::int32_t ServerModule::lockCount() const noexcept
{
    return d->locks.load();
}
const TypeLibDesc* ServerModule::library() const
{
    return d->library;
}

// Tries three sources in order: the embedded library, the libraries built earlier for single
// interfaces, then a new one generated from the description. The mutex is held throughout, so two
// threads asking for the same interface cannot both build it. Returns null when the generated text
// does not load or does not match the description.
ITypeInfo* ServerModule::typeInfo(const InterfaceDesc& desc)
{
    std::lock_guard lock(d->mutex);
    if (detail::TypeLibObject* lib = d->embeddedTypeLib()) {
        const int index = lib->model().indexOf(desc.iid);
        // An interface that is listed but has no invokers cannot be called through, so the search
        // goes on.
        if (index >= 0 && lib->typeInfo(index)->hasInvokers())
            return lib->typeInfo(index);
    }
    for (const auto& entry : d->interfaceLibraries)
        if (entry.first == desc.iid)
            return entry.second->typeInfo(0);
    // The generated library is asked for its entry 0, both here and when a cached one is found
    // above.
    const std::string libraryText = interfaceLibraryText(desc);
    ITypeLib* loaded = nullptr;
    if (FAILED(loadTypeLibFromText(QByteArray(libraryText.data(), qsizetype(libraryText.size())), &loaded)))
        return nullptr;
    auto* lib = static_cast<detail::TypeLibObject*>(loaded);
    if (!detail::attachInvokers(lib, desc)) {
        // The library is not cached, so the reference from loading must be released here; a later
        // call builds it again.
        lib->Release();
        setErrorInfo(desc.iid, QString(),
                     QStringLiteral("The description of %1 is inconsistent.").arg(text(desc.name)));
        return nullptr;
    }
    d->interfaceLibraries.emplace_back(desc.iid, lib);
    return lib->typeInfo(0);
}

// Compares interface ids rather than description addresses, and the first class with that default
// interface wins. The result is empty when no class matches.
QString ServerModule::progIdOf(const IID& defaultInterface) const
{
    if (!d->library)
        return QString();
    for (std::size_t i = 0; i < d->library->coclassCount; ++i) {
        const CoclassDesc& c = *d->library->coclasses[i];
        // The com:: prefix is needed because this member function hides the free function of the
        // same name.
        if (c.defaultInterface && c.defaultInterface->iid == defaultInterface)
            return com::progIdOf(*d->library, c);
    }
    return QString();
}

QString ServerModule::libraryPath() const
{
    Dl_info info{};
    // dladdr finds the loaded library whose mapping contains the address. The module must
    // therefore be a static object inside the server library; an instance on the heap would belong
    // to no library.
    if (!dladdr(static_cast<const void*>(this), &info) || !info.dli_fname || !*info.dli_fname)
        return QString();
    const QFileInfo file(QFile::decodeName(info.dli_fname));
    const QString canonical = file.canonicalFilePath();
    // The canonical path resolves symbolic links but is empty when the file does not exist, in
    // which case the absolute path is used.
    return canonical.isEmpty() ? file.absoluteFilePath() : canonical;
}

// Registers the type library first, then the keys of each class that has a factory. A type library
// failure returns before any class key is written.
HRESULT ServerModule::registerServer()
{
    if (!d->library)
        return failRegistration(QStringLiteral("This module describes no classes."));
    const TypeLibDesc& library = *d->library;
    const QString path = libraryPath();
    if (path.isEmpty())
        return failRegistration(QStringLiteral("Cannot tell the path of the server library."));
    if (!d->typeLibText.empty()) {
        ComPtr<ITypeLib> typeLib;
        {
            // The lock covers only the lazy load and is released before RegisterTypeLib runs.
            std::lock_guard lock(d->mutex);
            typeLib = d->embeddedTypeLib();
        }
        if (!typeLib)
            return E_FAIL;
        const std::u16string file = path.toStdU16String();
        if (FAILED(RegisterTypeLib(typeLib.get(), file.c_str(), nullptr)))
            return E_FAIL;
    }
    const QString libid = guidToString(library.libid);
    // Plain decimal parts, so major 1 and minor 10 give "1.10". The type library's own key name
    // comes from typeLibVersionKey() instead.
    const QString version = QStringLiteral("%1.%2").arg(library.version.major).arg(library.version.minor);
    try {
        RegistryStore& store = RegistryStore::instance();
        for (std::size_t i = 0; i < library.coclassCount; ++i) {
            const CoclassDesc& c = *library.coclasses[i];
            if (!c.factory)
                continue;
            const QString key = classKey(c);
            const QString description = text(c.help);
            const QString progId = com::progIdOf(library, c);
            const QString clsid = guidToString(c.clsid);
            store.writeString(RegRoot::ClassesRoot, key, QString(), description);
            store.writeString(RegRoot::ClassesRoot, key + QStringLiteral("\\InprocServer32"), QString(),
                              path);
            store.writeString(RegRoot::ClassesRoot, key + QStringLiteral("\\InprocServer32"),
                              QStringLiteral("ThreadingModel"), QStringLiteral("Apartment"));
            store.writeString(RegRoot::ClassesRoot, progId, QString(), description);
            // This back reference to the class is what deleteProgId() checks before it removes the
            // name.
            store.writeString(RegRoot::ClassesRoot, progId + QStringLiteral("\\Clsid"), QString(), clsid);
            store.writeString(RegRoot::ClassesRoot, key + QStringLiteral("\\ProgID"), QString(), progId);
            store.writeString(RegRoot::ClassesRoot, key + QStringLiteral("\\Version"), QString(), version);
            store.writeString(RegRoot::ClassesRoot, key + QStringLiteral("\\TypeLib"), QString(), libid);
            if (!c.versionIndependentProgId.empty()) {
                const QString independent = text(c.versionIndependentProgId);
                store.writeString(RegRoot::ClassesRoot, key + QStringLiteral("\\VersionIndependentProgID"),
                                  QString(), independent);
                store.writeString(RegRoot::ClassesRoot, independent, QString(), description);
                store.writeString(RegRoot::ClassesRoot, independent + QStringLiteral("\\Clsid"), QString(),
                                  clsid);
                // Links the version-independent name to the versioned ProgID, while its Clsid
                // value above leads straight to the class.
                store.writeString(RegRoot::ClassesRoot, independent + QStringLiteral("\\CurVer"), QString(),
                                  progId);
            }
        }
    } catch (const platform::RegistryError& e) {
        return failRegistration(QString::fromUtf8(e.what()));
    }
    return S_OK;
}

// Removes the type library entry first and returns if that fails, leaving the class keys in place.
// It then walks the same classes as registerServer(), skipping those without a factory.
HRESULT ServerModule::unregisterServer()
{
    if (!d->library)
        return failRegistration(QStringLiteral("This module describes no classes."));
    const TypeLibDesc& library = *d->library;
    try {
        RegistryStore& store = RegistryStore::instance();
        const QString versionKey = QStringLiteral("TypeLib\\") + guidToString(library.libid) + u'\\' +
                                   typeLibVersionKey(library.version.major, library.version.minor);
        // A library that is not registered is already what unregistering asks for.
        if (!d->typeLibText.empty() && store.keyExists(RegRoot::ClassesRoot, versionKey) &&
            FAILED(UnRegisterTypeLib(library.libid, library.version.major, library.version.minor,
                                     library.lcid, SYS_WIN64)))
            return E_FAIL;
        for (std::size_t i = 0; i < library.coclassCount; ++i) {
            const CoclassDesc& c = *library.coclasses[i];
            if (!c.factory)
                continue;
            const QString key = classKey(c);
            store.deleteKey(RegRoot::ClassesRoot, key + QStringLiteral("\\TypeLib"));
            store.deleteKey(RegRoot::ClassesRoot, key + QStringLiteral("\\Version"));
            store.deleteKey(RegRoot::ClassesRoot, key + QStringLiteral("\\ProgID"));
            const QString progId = com::progIdOf(library, c);
            // ProgIDs go through the ownership check, whereas the keys under the class id are
            // deleted directly because the id itself identifies this class.
            deleteProgId(store, progId, c.clsid);
            if (!c.versionIndependentProgId.empty())
                deleteProgId(store, text(c.versionIndependentProgId), c.clsid);
            store.deleteKey(RegRoot::ClassesRoot, key + QStringLiteral("\\InprocServer32"));
            store.deleteKey(RegRoot::ClassesRoot, key);
        }
    } catch (const platform::RegistryError& e) {
        return failRegistration(QString::fromUtf8(e.what()));
    }
    return S_OK;
}

} // namespace com
