/*
 * Loads type libraries from a file or through the registry, and writes and removes the registry
 * keys by which they are found. LoadRegTypeLib turns a library id and version into a path for
 * LoadTypeLib, which extracts the XML text and gives it to loadTypeLibFromText for parsing.
 * RegisterTypeLib, LoadRegTypeLib and UnRegisterTypeLib share one key layout, so version and
 * locale texts must be formed alike in all three. Failures come back as an HRESULT, mostly with
 * error info set by failWith; the wrappers at the end throw instead.
 */
#include "typelib.h"

#include "registrystore.h"
#include "runtime.h"
#include "typelibobject.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

using platform::RegistryStore;
using platform::RegRoot;

constexpr char platformKey[] = "linux64";
constexpr qint64 largestTextFile = 64ll * 1024 * 1024;

// Hands back hr unchanged after setting the error info, so a caller can report and return in one
// statement.
HRESULT failWith(HRESULT hr, const QString& description)
{
    com::setErrorInfo(IID_ITypeLib, QStringLiteral("COM runtime"), description);
    return hr;
}

QString typeLibKey(const GUID& libid)
{
    return QStringLiteral("TypeLib\\") + com::guidToString(libid);
}

QString interfaceKey(const GUID& iid)
{
    return QStringLiteral("Interface\\") + com::guidToString(iid);
}

// Reads the form that typeLibVersionKey writes, so both parts are hexadecimal: "13.3" gives major
// 19 and minor 3. A key without exactly one dot, or with a part above 0xffff, is refused and
// leaves the outputs untouched.
bool parseVersionKey(const QString& key, std::uint16_t* major, std::uint16_t* minor)
{
    const auto parts = QStringView(key).split(u'.');
    if (parts.size() != 2)
        return false;
    bool okMajor = false, okMinor = false;
    const uint a = parts[0].toUInt(&okMajor, 16), b = parts[1].toUInt(&okMinor, 16);
    if (!okMajor || !okMinor || a > 0xffff || b > 0xffff)
        return false;
    *major = static_cast<std::uint16_t>(a);
    *minor = static_cast<std::uint16_t>(b);
    return true;
}

} // namespace

HRESULT LoadTypeLib(LPCOLESTR path, ITypeLib** typeLib)
{
    if (!typeLib)
        return E_INVALIDARG;
    *typeLib = nullptr;
    if (!path)
        return E_INVALIDARG;
    const QString file = com::fromOleString(path);
    QFile probe(file);
    if (!probe.open(QIODevice::ReadOnly))
        return failWith(
            TYPE_E_CANTLOADLIBRARY,
            QStringLiteral("Cannot read the type library \"%1\": %2").arg(file, probe.errorString()));
    // A file shorter than four bytes just fails the comparison below and is handled as text.
    const QByteArray magic = probe.read(4);
    QByteArray text;
    // The literal is in two pieces because "E" is a hexadecimal digit and would otherwise be read
    // as part of the \x7f escape.
    if (magic == QByteArray("\x7f"
                            "ELF")) {
        // readElfSection takes the path, not this handle, so the probe is finished here.
        probe.close();
        QString error;
        if (!com::readElfSection(file, QByteArray(com::typeLibSectionName), &text, &error))
            return failWith(TYPE_E_CANTLOADLIBRARY,
                            QStringLiteral("Cannot read the type library of \"%1\": %2").arg(file, error));
    } else {
        // The limit is checked before readAll so that a huge file is never pulled into memory; it
        // applies to this text branch only.
        if (probe.size() > largestTextFile)
            return failWith(TYPE_E_CANTLOADLIBRARY,
                            QStringLiteral("\"%1\" is too large to be a type library").arg(file));
        // Goes back over the four bytes consumed by the magic test, or the XML would lack its
        // beginning.
        probe.seek(0);
        text = probe.readAll();
    }
    const HRESULT hr = com::loadTypeLibFromText(text, typeLib);
    if (FAILED(hr)) {
        // loadTypeLibFromText knows the fault but not the file. Its description is taken out and
        // set again with the path in front, while hr stays the same.
        com::ErrorDetails details;
        com::takeErrorInfo(&details);
        return failWith(
            hr, QStringLiteral("The type library of \"%1\" is damaged: %2").arg(file, details.description));
    }
    return hr;
}

HRESULT LoadRegTypeLib(REFGUID libid, std::uint16_t major, std::uint16_t minor, LCID lcid, ITypeLib** typeLib)
{
    if (!typeLib)
        return E_INVALIDARG;
    *typeLib = nullptr;
    QString path;
    try {
        RegistryStore& store = RegistryStore::instance();
        const QString base = typeLibKey(libid);
        QString bestVersion;
        // Starts below zero so that a registered minor version of 0 can still win.
        int bestMinor = -1;
        for (const QString& version : store.subKeys(RegRoot::ClassesRoot, base)) {
            std::uint16_t a, b;
            // The major number must be equal and the highest sufficient minor wins: for a request
            // of 1.2 with "1.1", "1.3" and "1.a" registered, "1.a" is chosen, since its minor is
            // 10. Comparing numbers matters here because the key names are hexadecimal text.
            if (parseVersionKey(version, &a, &b) && a == major && b >= minor && int(b) > bestMinor) {
                bestMinor = b;
                // Keeps the key name as the registry spells it, since a name rebuilt from the
                // numbers might differ, as with "01.3".
                bestVersion = version;
            }
        }
        if (bestVersion.isEmpty())
            return failWith(TYPE_E_LIBNOTREGISTERED,
                            QStringLiteral("Type library %1 version %2.%3 is not registered.")
                                .arg(com::guidToString(libid))
                                .arg(major)
                                .arg(minor));
        const QString versionKey = base + u'\\' + bestVersion;
        const QStringList locales = store.subKeys(RegRoot::ClassesRoot, versionKey);
        // Order of preference: the requested locale, then 0, then whatever else is registered. The
        // names are hexadecimal, as RegisterTypeLib writes them, so lcid 1033 is looked up as
        // "409".
        QStringList candidates{QString::number(lcid, 16), QStringLiteral("0")};
        // These subkeys also include FLAGS and HELPDIR, which RegisterTypeLib puts on the same
        // level; a candidate counts only if a nonempty path is read beneath it.
        candidates += locales;
        for (const QString& locale : candidates) {
            path =
                store.readString(RegRoot::ClassesRoot,
                                 versionKey + u'\\' + locale + u'\\' + QLatin1String(platformKey), QString());
            if (!path.isEmpty())
                break;
        }
    } catch (const platform::RegistryError& e) {
        return failWith(TYPE_E_REGISTRYACCESS, QString::fromUtf8(e.what()));
    }
    if (path.isEmpty())
        return failWith(
            TYPE_E_LIBNOTREGISTERED,
            QStringLiteral("Type library %1 has no registered file.").arg(com::guidToString(libid)));
    // The UTF-16 copy must stay alive in a local, because LoadTypeLib receives only a pointer into
    // it.
    const std::u16string file = path.toStdU16String();
    return LoadTypeLib(file.c_str(), typeLib);
}

HRESULT RegisterTypeLib(ITypeLib* typeLib, LPCOLESTR path, LPCOLESTR helpDir)
{
    if (!typeLib || !path)
        return E_INVALIDARG;
    TLIBATTR* attributes = nullptr;
    HRESULT hr = typeLib->GetLibAttr(&attributes);
    if (FAILED(hr))
        return hr;
    // Copied because the attributes belong to the type library and may not be used after
    // ReleaseTLibAttr.
    const TLIBATTR lib = *attributes;
    typeLib->ReleaseTLibAttr(attributes);
    com::BStr libraryHelp;
    typeLib->GetDocumentation(-1, nullptr, libraryHelp.out(), nullptr, nullptr);

    const QString file = com::fromOleString(path);
    // Without a help folder the file's own folder is used: "/opt/shapes/libshapes.so" gives
    // "/opt/shapes".
    const QString help = helpDir ? com::fromOleString(helpDir) : QFileInfo(file).absolutePath();
    const QString version = com::typeLibVersionKey(lib.wMajorVerNum, lib.wMinorVerNum);
    const QString versionKey = typeLibKey(lib.guid) + u'\\' + version;
    try {
        RegistryStore& store = RegistryStore::instance();
        // An empty value name addresses the default value of the key.
        store.writeString(RegRoot::ClassesRoot, versionKey, QString(), libraryHelp.toQString());
        store.writeString(RegRoot::ClassesRoot,
                          versionKey + u'\\' + QString::number(lib.lcid, 16) + u'\\' +
                              QLatin1String(platformKey),
                          QString(), file);
        store.writeString(RegRoot::ClassesRoot, versionKey + QStringLiteral("\\FLAGS"), QString(),
                          QStringLiteral("0"));
        store.writeString(RegRoot::ClassesRoot, versionKey + QStringLiteral("\\HELPDIR"), QString(),
                          QDir::toNativeSeparators(help));
        const std::uint32_t count = typeLib->GetTypeInfoCount();
        for (std::uint32_t i = 0; i < count; ++i) {
            TYPEKIND kind;
            // Coclasses and other kinds get no Interface key. A type whose kind or description
            // cannot be read is passed over and the loop goes on with the next.
            if (FAILED(typeLib->GetTypeInfoType(i, &kind)) ||
                (kind != TKIND_INTERFACE && kind != TKIND_DISPATCH))
                continue;
            com::ComPtr<ITypeInfo> info;
            if (FAILED(typeLib->GetTypeInfo(i, info.put())))
                continue;
            TYPEATTR* typeAttributes = nullptr;
            if (FAILED(info->GetTypeAttr(&typeAttributes)))
                continue;
            // The id is copied out before the attributes are released, as with the library
            // attributes above.
            const GUID iid = typeAttributes->guid;
            info->ReleaseTypeAttr(typeAttributes);
            com::BStr name;
            info->GetDocumentation(MEMBERID_NIL, name.out(), nullptr, nullptr, nullptr);
            const QString key = interfaceKey(iid);
            store.writeString(RegRoot::ClassesRoot, key, QString(), name.toQString());
            store.writeString(RegRoot::ClassesRoot, key + QStringLiteral("\\ProxyStubClsid32"), QString(),
                              com::guidToString(CLSID_PSOAInterface));
            store.writeString(RegRoot::ClassesRoot, key + QStringLiteral("\\TypeLib"), QString(),
                              com::guidToString(lib.guid));
            // Holds the same hexadecimal text as the version key; UnRegisterTypeLib compares it
            // literally to recognise the interfaces of this version.
            store.writeString(RegRoot::ClassesRoot, key + QStringLiteral("\\TypeLib"),
                              QStringLiteral("Version"), version);
        }
    } catch (const platform::RegistryError& e) {
        return failWith(TYPE_E_REGISTRYACCESS, QString::fromUtf8(e.what()));
    }
    return S_OK;
}

// Removes exactly the given version, unlike LoadRegTypeLib, which accepts a higher minor. The
// locale and system kind are ignored, so the choice of what to delete rests on id and version
// alone.
HRESULT UnRegisterTypeLib(REFGUID libid, std::uint16_t major, std::uint16_t minor, LCID, SYSKIND)
{
    const QString version = com::typeLibVersionKey(major, minor);
    const QString base = typeLibKey(libid);
    const QString libidText = com::guidToString(libid);
    try {
        RegistryStore& store = RegistryStore::instance();
        if (!store.keyExists(RegRoot::ClassesRoot, base + u'\\' + version))
            return failWith(TYPE_E_REGISTRYACCESS,
                            QStringLiteral("Type library %1 version %2.%3 is not registered.")
                                .arg(libidText)
                                .arg(major)
                                .arg(minor));
        // The interfaces go before the version key. If the store throws halfway, the version key
        // is still there and a second call gets past the check above.
        for (const QString& iid : store.subKeys(RegRoot::ClassesRoot, QStringLiteral("Interface"))) {
            const QString key = QStringLiteral("Interface\\") + iid + QStringLiteral("\\TypeLib");
            // Both the library id and the version must match, so an interface key that now points
            // at another library or another version of this one is kept.
            if (store.readString(RegRoot::ClassesRoot, key, QString())
                        .compare(libidText, Qt::CaseInsensitive) == 0 &&
                store.readString(RegRoot::ClassesRoot, key, QStringLiteral("Version")) == version)
                store.deleteKey(RegRoot::ClassesRoot, QStringLiteral("Interface\\") + iid);
        }
        store.deleteKey(RegRoot::ClassesRoot, base + u'\\' + version);
        // Looked up after the deletion, so the library key disappears only with its last version.
        if (store.subKeys(RegRoot::ClassesRoot, base).isEmpty())
            store.deleteKey(RegRoot::ClassesRoot, base);
    } catch (const platform::RegistryError& e) {
        return failWith(TYPE_E_REGISTRYACCESS, QString::fromUtf8(e.what()));
    }
    return S_OK;
}

namespace com {

HRESULT loadTypeLibFromText(const QByteArray& text, ITypeLib** typeLib)
{
    if (!typeLib)
        return E_INVALIDARG;
    *typeLib = nullptr;
    // The embedded text ends at its NUL; whatever follows is padding.
    const qsizetype end = text.indexOf('\0');
    // Text without a NUL, as in a plain text file, is used whole.
    const QByteArray body = end >= 0 ? text.left(end) : text;
    detail::TypeLibModel model;
    QString error;
    if (!detail::parseTypeLib(body, &model, &error))
        return failWith(TYPE_E_INVDATAREAD, error);
    *typeLib = detail::TypeLibObject::create(std::move(model));
    return S_OK;
}

QString typeLibVersionKey(std::uint16_t major, std::uint16_t minor)
{
    // The inverse of parseVersionKey, with lower-case digits and no padding: 10.2 becomes "a.2".
    return QString::number(major, 16) + u'.' + QString::number(minor, 16);
}

ComPtr<ITypeLib> loadTypeLib(const QString& path)
{
    ComPtr<ITypeLib> result;
    const std::u16string file = path.toStdU16String();
    check(LoadTypeLib(file.c_str(), result.put()),
          QStringLiteral("Cannot load the type library \"%1\"").arg(path));
    return result;
}

void registerTypeLib(ITypeLib* typeLib, const QString& path)
{
    const std::u16string file = path.toStdU16String();
    // The null help folder makes RegisterTypeLib fall back on the folder of the file.
    check(RegisterTypeLib(typeLib, file.c_str(), nullptr),
          QStringLiteral("Cannot register the type library"));
}

void unregisterTypeLib(ITypeLib* typeLib)
{
    TLIBATTR* attributes = nullptr;
    check(typeLib->GetLibAttr(&attributes));
    // The copy outlives the release and supplies the arguments for UnRegisterTypeLib.
    const TLIBATTR lib = *attributes;
    typeLib->ReleaseTLibAttr(attributes);
    check(UnRegisterTypeLib(lib.guid, lib.wMajorVerNum, lib.wMinorVerNum, lib.lcid, lib.syskind),
          QStringLiteral("Cannot unregister the type library"));
}

} // namespace com
