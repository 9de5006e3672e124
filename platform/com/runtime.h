#pragma once
// The COM runtime of the process: apartments, class creation through the
// registry store, ProgIDs, library unloading and per-thread error information.
//
// Class creation reads HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32 (its
// default value is the server library's absolute path), loads that library
// once (dlopen, RTLD_NOW | RTLD_LOCAL) and asks its exported DllGetClassObject
// for the class factory. Failures:
//   REGDB_E_CLASSNOTREG  the class (or its InprocServer32 path) is not registered,
//                        or no in-process context was asked for
//   CO_E_DLLNOTFOUND     the library does not load (error info: path and dlerror())
//   CO_E_ERRORINDLL      the library has no DllGetClassObject export
//   CO_E_NOTINITIALIZED  the calling thread did not call CoInitializeEx
//   REGDB_E_READREGDB    the registry store cannot be read (error info: its message)

#include "comptr.h"
#include "interfaces.h"

#include <QString>

#include <stdexcept>

// Counts per thread; the first call gives S_OK, later ones S_FALSE, and a call
// with the other threading model RPC_E_CHANGED_MODE (not counted).
PLATFORM_EXPORT HRESULT CoInitializeEx(void* reserved, std::uint32_t coInit);
PLATFORM_EXPORT HRESULT CoInitialize(void* reserved);
// Balances one successful CoInitializeEx; the last one also drops the thread's error info.
PLATFORM_EXPORT void CoUninitialize();

PLATFORM_EXPORT HRESULT CoGetClassObject(REFCLSID clsid, std::uint32_t context, void* serverInfo, REFIID riid,
                                         void** object);
PLATFORM_EXPORT HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, std::uint32_t context, REFIID riid,
                                         void** object);
// Unloads every loaded server library whose DllCanUnloadNow answers S_OK.
PLATFORM_EXPORT void CoFreeUnusedLibraries();

// HKCR\<ProgID>\CLSID (and \Clsid: names are case-insensitive) → class id.
PLATFORM_EXPORT HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid);
// HKCR\CLSID\{clsid}\ProgID → a new string the caller frees with CoTaskMemFree.
PLATFORM_EXPORT HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId);
PLATFORM_EXPORT HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid);
PLATFORM_EXPORT HRESULT IIDFromString(LPCOLESTR text, IID* iid);
// Writes "{...}" with its NUL; returns the characters written (39) or 0 when `size` is too small.
PLATFORM_EXPORT int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int size);
PLATFORM_EXPORT void* CoTaskMemAlloc(std::size_t size);
PLATFORM_EXPORT void CoTaskMemFree(void* block);

// The thread's error information. SetErrorInfo takes a reference (null clears);
// GetErrorInfo hands the stored object to the caller and clears the slot, S_FALSE
// when there is none.
PLATFORM_EXPORT HRESULT SetErrorInfo(std::uint32_t reserved, IErrorInfo* errorInfo);
PLATFORM_EXPORT HRESULT GetErrorInfo(std::uint32_t reserved, IErrorInfo** errorInfo);
PLATFORM_EXPORT HRESULT CreateErrorInfo(ICreateErrorInfo** errorInfo);

namespace com {

PLATFORM_EXPORT QString guidToString(const GUID& guid);
// "{8-4-4-4-12}" with or without braces; false for anything else.
PLATFORM_EXPORT bool parseGuid(QStringView text, GUID* guid);

// "0x80004005" and, for codes the runtime knows, its name: "0x80004005 (E_FAIL)".
PLATFORM_EXPORT QString hresultText(HRESULT hr);

// What GetErrorInfo handed over, as plain values.
struct ErrorDetails
{
    GUID interfaceId;
    QString source;
    QString description;
    QString helpFile;
    std::uint32_t helpContext = 0;
};

// Creates error info with these texts and makes it the thread's error info.
PLATFORM_EXPORT void setErrorInfo(const GUID& interfaceId, const QString& source, const QString& description);
// Takes the thread's error info (clearing it); false when there was none.
PLATFORM_EXPORT bool takeErrorInfo(ErrorDetails* details);

// A failed COM call as an exception: the HRESULT and a message.
class PLATFORM_EXPORT ComError : public std::runtime_error
{
public:
    ComError(HRESULT hr, const QString& message);
    HRESULT code() const { return m_code; }
    QString message() const { return m_message; }

private:
    HRESULT m_code;
    QString m_message;
};

// Throws ComError for a failing HRESULT. The message is the thread's error
// description when there is one (taken), else `context` and the code.
PLATFORM_EXPORT void check(HRESULT hr, const QString& context = {});

// Creates an instance and asks for T; throws ComError on failure.
template <typename T> ComPtr<T> createInstance(REFCLSID clsid, std::uint32_t context = CLSCTX_INPROC_SERVER)
{
    ComPtr<T> result;
    check(CoCreateInstance(clsid, nullptr, context, iidOf<T>, result.putVoid()),
          QStringLiteral("Cannot create class %1").arg(guidToString(clsid)));
    return result;
}

PLATFORM_EXPORT CLSID classIdFromProgId(const QString& progId); // throws ComError

// Keeps the calling thread in an apartment for the holder's lifetime.
class ApartmentScope
{
public:
    explicit ApartmentScope(std::uint32_t model = COINIT_APARTMENTTHREADED)
        : m_result(CoInitializeEx(nullptr, model))
    {
    }
    ~ApartmentScope()
    {
        if (SUCCEEDED(m_result))
            CoUninitialize();
    }
    ApartmentScope(const ApartmentScope&) = delete;
    ApartmentScope& operator=(const ApartmentScope&) = delete;
    HRESULT result() const { return m_result; }

private:
    HRESULT m_result;
};

} // namespace com
