/*
 * Creates COM objects from in-process server libraries and carries error details between calls.
 * CoCreateInstance gets a class factory through CoGetClassObject, which looks up the library path
 * in the registry, loads the library at need and calls its DllGetClassObject. Each thread has its
 * own apartment count and error object, and class creation fails until CoInitializeEx has run on
 * that thread; the table of loaded libraries is shared under one lock. The com:: helpers at the
 * end turn these results into strings and ComError exceptions.
 */
#include "runtime.h"

#include "bstr.h"
#include "registrystore.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <map>
#include <mutex>

namespace {

using GetClassObjectFunction = HRESULT (*)(REFCLSID, REFIID, void**);
using CanUnloadNowFunction = HRESULT (*)();

// ---------------------------------------------------------------- per thread

struct ThreadState
{
    // Number of CoInitializeEx calls still to be balanced by CoUninitialize; 0 means that the
    // thread is not initialised.
    int apartments = 0;
    // The COINIT_APARTMENTTHREADED bit of the first initialisation; meaningful only while
    // apartments is above 0.
    std::uint32_t model = 0;
    // Holds one reference, which GetErrorInfo passes on to its caller.
    IErrorInfo* errorInfo = nullptr;

    ~ThreadState() { clearErrorInfo(); }
    void clearErrorInfo()
    {
        // The member is emptied before Release, so code run by the object's destruction can set
        // new error info without a double release.
        if (IErrorInfo* old = std::exchange(errorInfo, nullptr))
            old->Release();
    }
};

// Each thread gets its own state at first use, and its destructor releases pending error info when
// the thread ends.
ThreadState& threadState()
{
    thread_local ThreadState state;
    return state;
}

// ---------------------------------------------------------------- error info

class ErrorInfoObject final : public IErrorInfo, public ICreateErrorInfo
{
public:
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        // Both bases contain an IUnknown, so the IErrorInfo one is always returned for it. Callers
        // compare IUnknown pointers to tell whether two interfaces belong to the same object.
        if (riid == IUnknown::iid || riid == IErrorInfo::iid)
            *object = static_cast<IErrorInfo*>(this);
        else if (riid == ICreateErrorInfo::iid)
            *object = static_cast<ICreateErrorInfo*>(this);
        else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    std::uint32_t AddRef() override { return ++m_references; }
    std::uint32_t Release() override
    {
        // The result is kept in a local because the members are gone after the delete.
        const std::uint32_t left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT GetGUID(GUID* guid) override
    {
        if (!guid)
            return E_INVALIDARG;
        *guid = m_guid;
        return S_OK;
    }
    HRESULT GetSource(BSTR* source) override { return give(m_source, source); }
    HRESULT GetDescription(BSTR* description) override { return give(m_description, description); }
    HRESULT GetHelpFile(BSTR* helpFile) override { return give(m_helpFile, helpFile); }
    HRESULT GetHelpContext(std::uint32_t* helpContext) override
    {
        if (!helpContext)
            return E_INVALIDARG;
        *helpContext = m_helpContext;
        return S_OK;
    }

    HRESULT SetGUID(REFGUID guid) override
    {
        m_guid = guid;
        return S_OK;
    }
    HRESULT SetSource(LPOLESTR source) override
    {
        // Keeps its own copy, so the caller's buffer may go away after the call.
        m_source = com::fromOleString(source);
        return S_OK;
    }
    HRESULT SetDescription(LPOLESTR description) override
    {
        m_description = com::fromOleString(description);
        return S_OK;
    }
    HRESULT SetHelpFile(LPOLESTR helpFile) override
    {
        m_helpFile = com::fromOleString(helpFile);
        return S_OK;
    }
    HRESULT SetHelpContext(std::uint32_t helpContext) override
    {
        m_helpContext = helpContext;
        return S_OK;
    }

private:
    // Hands out a fresh BSTR that the caller must free. A text that was never set comes out as an
    // empty BSTR, not as a failure; null signals that memory ran out.
    static HRESULT give(const QString& text, BSTR* out)
    {
        if (!out)
            return E_INVALIDARG;
        *out = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.utf16()), std::uint32_t(text.size()));
        return *out ? S_OK : E_OUTOFMEMORY;
    }

    // Starts at 0; CreateErrorInfo takes the first reference through QueryInterface. The count is
    // atomic but the other members are plain, so fill the object before sharing it between
    // threads.
    std::atomic<std::uint32_t> m_references{0};
    GUID m_guid;
    QString m_source;
    QString m_description;
    QString m_helpFile;
    std::uint32_t m_helpContext = 0;
};

// Leaves the reason on the calling thread, where check() finds it and prefers it to the bare code.
void reportError(const QString& description)
{
    com::setErrorInfo(GUID_NULL, QStringLiteral("COM runtime"), description);
}

// ---------------------------------------------------------------- server libraries

struct ServerLibrary
{
    void* handle = nullptr;
    GetClassObjectFunction getClassObject = nullptr;
    // Null when the library does not export DllCanUnloadNow; such a library is never unloaded.
    CanUnloadNowFunction canUnloadNow = nullptr;
    // Calls of DllGetClassObject now running. It does not count living objects; the library has to
    // answer for those in DllCanUnloadNow.
    int callsInProgress = 0;
};

struct Libraries
{
    // Recursive because CoFreeUnusedLibraries runs library code while holding it, and that code
    // may call back into the runtime on the same thread.
    std::recursive_mutex mutex;
    std::map<QString, ServerLibrary> loaded; // by canonical path
};

Libraries& libraries()
{
    // Never destroyed: libraries stay loaded until the process ends, and
    // unloading them from a static destructor would race other destructors.
    static auto* instance = new Libraries;
    return *instance;
}

QString registryKeyOf(REFCLSID clsid)
{
    return QStringLiteral("CLSID\\") + com::guidToString(clsid);
}

// The library path registered for the class; an HRESULT with error info on failure.
HRESULT serverPath(REFCLSID clsid, QString* path)
{
    // Registry exceptions end here, so that the callers of the Co... functions see only an
    // HRESULT.
    try {
        const auto value = platform::RegistryStore::instance().readValue(
            platform::RegRoot::ClassesRoot, registryKeyOf(clsid) + QStringLiteral("\\InprocServer32"),
            QString());
        // A missing value, one of another type and a blank one all count as not registered.
        if (!value || value->type != platform::RegValueType::String || value->text.trimmed().isEmpty()) {
            reportError(QStringLiteral("Class %1 is not registered.").arg(com::guidToString(clsid)));
            return REGDB_E_CLASSNOTREG;
        }
        *path = value->text.trimmed();
        return S_OK;
    } catch (const platform::RegistryError& e) {
        reportError(QString::fromUtf8(e.what()));
        return REGDB_E_READREGDB;
    }
}

// Finds or loads the library and marks a call into it as in progress.
HRESULT acquireLibrary(REFCLSID clsid, const QString& path, QString* key, GetClassObjectFunction* function)
{
    // dlopen would look up a relative name in its search path or the current directory, so the
    // result would depend on the process.
    if (!QFileInfo(path).isAbsolute()) {
        reportError(QStringLiteral("The server library \"%1\" of class %2 is not an absolute path.")
                        .arg(path, com::guidToString(clsid)));
        return CO_E_DLLNOTFOUND;
    }
    // The canonical path makes symbolic links to one file share one entry. A missing file keeps
    // its path as given, and dlopen then reports the failure.
    const QFileInfo info(path);
    *key = info.exists() ? info.canonicalFilePath() : path;
    Libraries& all = libraries();
    {
        std::lock_guard lock(all.mutex);
        auto found = all.loaded.find(*key);
        if (found != all.loaded.end()) {
            // Counted before the lock is dropped, so CoFreeUnusedLibraries cannot unload the
            // library between here and the call.
            ++found->second.callsInProgress;
            *function = found->second.getClassObject;
            return S_OK;
        }
    }
    // Loading runs the library's static constructors: not under the lock.
    const QByteArray file = QFile::encodeName(*key);
    // RTLD_NOW makes missing symbols fail here instead of in the middle of a later call.
    // RTLD_LOCAL keeps the exports apart, since every server defines the same DllGetClassObject.
    void* handle = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror may return null, hence the fallback text.
        const char* why = dlerror();
        reportError(
            QStringLiteral("Cannot load the server library \"%1\" of class %2: %3")
                .arg(path, com::guidToString(clsid), QString::fromLocal8Bit(why ? why : "unknown error")));
        return CO_E_DLLNOTFOUND;
    }
    auto getClassObject = reinterpret_cast<GetClassObjectFunction>(dlsym(handle, "DllGetClassObject"));
    if (!getClassObject) {
        dlclose(handle);
        reportError(QStringLiteral("The server library \"%1\" has no DllGetClassObject.").arg(path));
        return CO_E_ERRORINDLL;
    }
    auto canUnloadNow = reinterpret_cast<CanUnloadNowFunction>(dlsym(handle, "DllCanUnloadNow"));
    std::lock_guard lock(all.mutex);
    // The lock was free during loading, so the entry may exist by now. In that case the stored
    // handle and functions are used.
    auto [entry, inserted] = all.loaded.try_emplace(*key);
    if (inserted) {
        entry->second.handle = handle;
        entry->second.getClassObject = getClassObject;
        entry->second.canUnloadNow = canUnloadNow;
    } else {
        // Another thread loaded it meanwhile; drop our extra reference.
        dlclose(handle);
    }
    ++entry->second.callsInProgress;
    *function = entry->second.getClassObject;
    return S_OK;
}

// Balances one successful acquireLibrary. The library stays loaded at a count of 0 until
// CoFreeUnusedLibraries is called.
void releaseLibrary(const QString& key)
{
    Libraries& all = libraries();
    std::lock_guard lock(all.mutex);
    auto found = all.loaded.find(key);
    if (found != all.loaded.end())
        --found->second.callsInProgress;
}

// Pairs a code with its symbolic name for hresultText; a code not listed is shown as a number
// alone.
struct KnownCode
{
    HRESULT code;
    const char* name;
};

constexpr KnownCode knownCodes[] = {
    {S_OK, "S_OK"},
    {S_FALSE, "S_FALSE"},
    {E_NOTIMPL, "E_NOTIMPL"},
    {E_NOINTERFACE, "E_NOINTERFACE"},
    {E_POINTER, "E_POINTER"},
    {E_ABORT, "E_ABORT"},
    {E_FAIL, "E_FAIL"},
    {E_UNEXPECTED, "E_UNEXPECTED"},
    {E_ACCESSDENIED, "E_ACCESSDENIED"},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
    {E_INVALIDARG, "E_INVALIDARG"},
    {RPC_E_CHANGED_MODE, "RPC_E_CHANGED_MODE"},
    {CLASS_E_NOAGGREGATION, "CLASS_E_NOAGGREGATION"},
    {CLASS_E_CLASSNOTAVAILABLE, "CLASS_E_CLASSNOTAVAILABLE"},
    {REGDB_E_READREGDB, "REGDB_E_READREGDB"},
    {REGDB_E_WRITEREGDB, "REGDB_E_WRITEREGDB"},
    {REGDB_E_CLASSNOTREG, "REGDB_E_CLASSNOTREG"},
    {REGDB_E_IIDNOTREG, "REGDB_E_IIDNOTREG"},
    {CO_E_NOTINITIALIZED, "CO_E_NOTINITIALIZED"},
    {CO_E_CLASSSTRING, "CO_E_CLASSSTRING"},
    {CO_E_DLLNOTFOUND, "CO_E_DLLNOTFOUND"},
    {CO_E_ERRORINDLL, "CO_E_ERRORINDLL"},
    {DISP_E_UNKNOWNINTERFACE, "DISP_E_UNKNOWNINTERFACE"},
    {DISP_E_MEMBERNOTFOUND, "DISP_E_MEMBERNOTFOUND"},
    {DISP_E_PARAMNOTFOUND, "DISP_E_PARAMNOTFOUND"},
    {DISP_E_TYPEMISMATCH, "DISP_E_TYPEMISMATCH"},
    {DISP_E_UNKNOWNNAME, "DISP_E_UNKNOWNNAME"},
    {DISP_E_NONAMEDARGS, "DISP_E_NONAMEDARGS"},
    {DISP_E_BADVARTYPE, "DISP_E_BADVARTYPE"},
    {DISP_E_EXCEPTION, "DISP_E_EXCEPTION"},
    {DISP_E_OVERFLOW, "DISP_E_OVERFLOW"},
    {DISP_E_BADINDEX, "DISP_E_BADINDEX"},
    {DISP_E_BADPARAMCOUNT, "DISP_E_BADPARAMCOUNT"},
    {DISP_E_PARAMNOTOPTIONAL, "DISP_E_PARAMNOTOPTIONAL"},
    {TYPE_E_INVDATAREAD, "TYPE_E_INVDATAREAD"},
    {TYPE_E_UNSUPFORMAT, "TYPE_E_UNSUPFORMAT"},
    {TYPE_E_REGISTRYACCESS, "TYPE_E_REGISTRYACCESS"},
    {TYPE_E_LIBNOTREGISTERED, "TYPE_E_LIBNOTREGISTERED"},
    {TYPE_E_ELEMENTNOTFOUND, "TYPE_E_ELEMENTNOTFOUND"},
    {TYPE_E_CANTLOADLIBRARY, "TYPE_E_CANTLOADLIBRARY"},
};

} // namespace

// ---------------------------------------------------------------- apartments

HRESULT CoInitializeEx(void* reserved, std::uint32_t coInit)
{
    if (reserved)
        return E_INVALIDARG;
    ThreadState& state = threadState();
    // Only the apartment bit is compared; other flags in coInit are ignored and cannot cause
    // RPC_E_CHANGED_MODE.
    const std::uint32_t model = coInit & COINIT_APARTMENTTHREADED;
    if (state.apartments > 0) {
        // A refused call is not counted and must not be balanced with CoUninitialize.
        if (state.model != model)
            return RPC_E_CHANGED_MODE;
        // S_FALSE is a success and does count: two successful calls need two calls of
        // CoUninitialize.
        ++state.apartments;
        return S_FALSE;
    }
    state.apartments = 1;
    state.model = model;
    return S_OK;
}

HRESULT CoInitialize(void* reserved)
{
    return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}

void CoUninitialize()
{
    ThreadState& state = threadState();
    // Surplus calls are ignored, so the count never drops below 0.
    if (state.apartments == 0)
        return;
    // Only the last balancing call drops the pending error info.
    if (--state.apartments == 0)
        state.clearErrorInfo();
}

// ---------------------------------------------------------------- class creation

HRESULT CoGetClassObject(REFCLSID clsid, std::uint32_t context, void* serverInfo, REFIID riid, void** object)
{
    // *object is set to null before the other checks, so every later failure leaves it null.
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (serverInfo)
        return E_INVALIDARG;
    if (threadState().apartments == 0)
        return CO_E_NOTINITIALIZED;
    // Other context bits may be set as well, as long as the in-process one is among them.
    if (!(context & CLSCTX_INPROC_SERVER)) {
        reportError(QStringLiteral("Class %1 is available only as an in-process server.")
                        .arg(com::guidToString(clsid)));
        return REGDB_E_CLASSNOTREG;
    }
    QString path;
    HRESULT hr = serverPath(clsid, &path);
    if (FAILED(hr))
        return hr;
    QString key;
    GetClassObjectFunction getClassObject = nullptr;
    hr = acquireLibrary(clsid, path, &key, &getClassObject);
    if (FAILED(hr))
        return hr;
    // Runs without the lock, so the server may create further classes from here. The count taken
    // by acquireLibrary keeps the library loaded meanwhile.
    hr = getClassObject(clsid, riid, object);
    // Needed after a failed call too, or the library could never be unloaded.
    releaseLibrary(key);
    if (FAILED(hr))
        *object = nullptr;
    return hr;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, std::uint32_t context, REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // Released when the function returns, after the new object exists. From then on the object
    // itself has to keep its library from agreeing to be unloaded.
    com::ComPtr<IClassFactory> factory;
    HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, factory.putVoid());
    if (FAILED(hr))
        return hr;
    hr = factory->CreateInstance(outer, riid, object);
    if (FAILED(hr))
        *object = nullptr;
    return hr;
}

// Unloads the libraries that have no call in progress and agree to go. The lock is held
// throughout, so no other thread can acquire a library between its answer and dlclose.
void CoFreeUnusedLibraries()
{
    Libraries& all = libraries();
    std::lock_guard lock(all.mutex);
    for (auto it = all.loaded.begin(); it != all.loaded.end();) {
        ServerLibrary& library = it->second;
        if (library.callsInProgress == 0 && library.canUnloadNow && library.canUnloadNow() == S_OK) {
            dlclose(library.handle);
            // erase returns the next entry, which is why the loop header does not advance the
            // iterator.
            it = all.loaded.erase(it);
        } else {
            ++it;
        }
    }
}

// ---------------------------------------------------------------- ProgIDs and GUID text

HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid)
{
    // Both pointers are required. After this check *clsid is CLSID_NULL on every failure.
    if (!progId || !clsid)
        return E_INVALIDARG;
    *clsid = CLSID_NULL;
    const QString name = com::fromOleString(progId);
    // A backslash would reach into other keys.
    if (name.trimmed().isEmpty() || name.contains(u'\\'))
        return CO_E_CLASSSTRING;
    try {
        const QString text = platform::RegistryStore::instance().readString(
            platform::RegRoot::ClassesRoot, name + QStringLiteral("\\CLSID"), QString());
        // Text that does not parse as a GUID is reported like a malformed ProgID.
        if (!com::parseGuid(text.trimmed(), clsid))
            return CO_E_CLASSSTRING;
        return S_OK;
    } catch (const platform::RegistryError& e) {
        reportError(QString::fromUtf8(e.what()));
        return REGDB_E_READREGDB;
    }
}

// Reads the ProgID registered under the class. On success the caller owns *progId and frees it
// with CoTaskMemFree; on failure it is null.
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId)
{
    if (!progId)
        return E_INVALIDARG;
    *progId = nullptr;
    QString name;
    try {
        name = platform::RegistryStore::instance().readString(
            platform::RegRoot::ClassesRoot, registryKeyOf(clsid) + QStringLiteral("\\ProgID"), QString());
    } catch (const platform::RegistryError& e) {
        reportError(QString::fromUtf8(e.what()));
        return REGDB_E_READREGDB;
    }
    if (name.isEmpty())
        return REGDB_E_CLASSNOTREG;
    // Room for the terminator is included: a name of 3 characters takes (3 + 1) * 2 = 8 bytes.
    auto* text = static_cast<OLECHAR*>(CoTaskMemAlloc((std::size_t(name.size()) + 1) * sizeof(OLECHAR)));
    if (!text)
        return E_OUTOFMEMORY;
    std::memcpy(text, name.utf16(), std::size_t(name.size()) * sizeof(OLECHAR));
    text[name.size()] = 0;
    *progId = text;
    return S_OK;
}

HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid)
{
    if (!clsid)
        return E_INVALIDARG;
    // A null text is not an error and stands for the null id.
    if (!text) {
        *clsid = CLSID_NULL;
        return S_OK;
    }
    const QString value = com::fromOleString(text);
    // The brace is demanded here, whatever other forms parseGuid may take. On failure *clsid keeps
    // its old value.
    if (!value.startsWith(u'{') || !com::parseGuid(value, clsid))
        return CO_E_CLASSSTRING;
    return S_OK;
}

// Parses just like CLSIDFromString, but malformed text is reported as E_INVALIDARG, since
// CO_E_CLASSSTRING speaks of a class.
HRESULT IIDFromString(LPCOLESTR text, IID* iid)
{
    const HRESULT hr = CLSIDFromString(text, iid);
    return hr == CO_E_CLASSSTRING ? E_INVALIDARG : hr;
}

int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int size)
{
    // The text has 38 characters (32 digits, 4 hyphens, 2 braces) and a terminator. A smaller
    // buffer is left untouched and 0 is returned.
    if (!buffer || size < 39)
        return 0;
    com::formatGuidText(guid, buffer);
    return 39;
}

void* CoTaskMemAlloc(std::size_t size)
{
    // malloc(0) may return null, which callers would take for a lack of memory, so at least one
    // byte is requested.
    return std::malloc(size ? size : 1);
}

void CoTaskMemFree(void* block)
{
    std::free(block);
}

// ---------------------------------------------------------------- error info

HRESULT SetErrorInfo(std::uint32_t, IErrorInfo* errorInfo)
{
    ThreadState& state = threadState();
    // AddRef comes before the old object is released: if both are the same object, its last
    // reference could otherwise go first. A null argument just clears the slot.
    if (errorInfo)
        errorInfo->AddRef();
    state.clearErrorInfo();
    state.errorInfo = errorInfo;
    return S_OK;
}

// Takes the object out of the thread's slot and passes its reference to the caller, so a second
// call returns S_FALSE and null.
HRESULT GetErrorInfo(std::uint32_t, IErrorInfo** errorInfo)
{
    if (!errorInfo)
        return E_INVALIDARG;
    ThreadState& state = threadState();
    *errorInfo = std::exchange(state.errorInfo, nullptr);
    return *errorInfo ? S_OK : S_FALSE;
}

HRESULT CreateErrorInfo(ICreateErrorInfo** errorInfo)
{
    if (!errorInfo)
        return E_INVALIDARG;
    auto* object = new (std::nothrow) ErrorInfoObject;
    if (!object) {
        *errorInfo = nullptr;
        return E_OUTOFMEMORY;
    }
    // Raises the count from 0 to 1 and returns the pointer adjusted to the ICreateErrorInfo base.
    return object->QueryInterface(ICreateErrorInfo::iid, reinterpret_cast<void**>(errorInfo));
}

namespace com {

QString guidToString(const GUID& guid)
{
    char16_t text[39];
    formatGuidText(guid, text);
    // The explicit length of 38 leaves out the terminator in text[38].
    return QString::fromUtf16(text, 38);
}

bool parseGuid(QStringView text, GUID* guid)
{
    // Parsed into a local, so *guid changes only on success. A null `guid` makes this a plain
    // syntax test.
    GUID parsed;
    if (!detail::parseGuidText(text.utf16(), std::size_t(text.size()), parsed))
        return false;
    if (guid)
        *guid = parsed;
    return true;
}

QString hresultText(HRESULT hr)
{
    // The unsigned cast prevents a minus sign on failing codes, and padding gives eight digits:
    // S_FALSE becomes "0x00000001 (S_FALSE)".
    QString hex = QStringLiteral("0x") +
                  QString::number(static_cast<std::uint32_t>(hr), 16).toUpper().rightJustified(8, u'0');
    for (const KnownCode& known : knownCodes)
        if (known.code == hr)
            return QStringLiteral("%1 (%2)").arg(hex, QLatin1String(known.name));
    return hex;
}

void setErrorInfo(const GUID& interfaceId, const QString& source, const QString& description)
{
    ComPtr<ICreateErrorInfo> create;
    // Failing to record details is passed over silently, because the caller is already reporting
    // an error of its own.
    if (FAILED(CreateErrorInfo(create.put())))
        return;
    create->SetGUID(interfaceId);
    // The setters take non-const pointers, hence these local copies.
    std::u16string sourceText = source.toStdU16String();
    std::u16string descriptionText = description.toStdU16String();
    create->SetSource(sourceText.data());
    create->SetDescription(descriptionText.data());
    ComPtr<IErrorInfo> info = create.as<IErrorInfo>();
    // SetErrorInfo adds its own reference, so the two ComPtrs can drop theirs on return.
    SetErrorInfo(0, info.get());
}

// Moves the thread's error info into *details and returns false if there is none. The info is
// consumed either way, and a null `details` just discards it.
bool takeErrorInfo(ErrorDetails* details)
{
    ComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, info.put()) != S_OK || !info)
        return false;
    if (!details)
        return true;
    info->GetGUID(&details->interfaceId);
    BStr text;
    info->GetSource(text.out());
    details->source = text.toQString();
    info->GetDescription(text.out());
    details->description = text.toQString();
    info->GetHelpFile(text.out());
    details->helpFile = text.toQString();
    info->GetHelpContext(&details->helpContext);
    return true;
}

// The base class gets the message as UTF-8 for what(); the QString is kept beside it, along with
// the code.
ComError::ComError(HRESULT hr, const QString& message)
    : std::runtime_error(message.toStdString()), m_code(hr), m_message(message)
{
}

// Returns on any success code, S_FALSE included, and throws otherwise. Call it right after the
// failing call and on the same thread, since it takes that thread's error info.
void check(HRESULT hr, const QString& context)
{
    if (SUCCEEDED(hr))
        return;
    ErrorDetails details;
    // An info without a description is consumed as well, and the message is then built from the
    // context and the code.
    if (takeErrorInfo(&details) && !details.description.isEmpty())
        throw ComError(hr, details.description);
    if (context.isEmpty())
        throw ComError(hr, QStringLiteral("COM call failed: %1").arg(hresultText(hr)));
    throw ComError(hr, QStringLiteral("%1: %2").arg(context, hresultText(hr)));
}

// The throwing form of CLSIDFromProgID. The context text is used when no error description was
// recorded.
CLSID classIdFromProgId(const QString& progId)
{
    CLSID clsid;
    const std::u16string text = progId.toStdU16String();
    const HRESULT hr = CLSIDFromProgID(text.c_str(), &clsid);
    if (FAILED(hr))
        check(hr, QStringLiteral("ProgID \"%1\" is not registered").arg(progId));
    return clsid;
}

} // namespace com
