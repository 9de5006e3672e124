// The schema reader library as a file: its exports, its registration with the
// registration tool, its class factories and the type library read back from
// the built library. Links the COM runtime only.

#include "orlentatestsupport.h"

#include "platform/com/com.h"
#include "platform/registrystore.h"

#include <QSet>
#include <QTest>

#include <dlfcn.h>

using platform::RegistryStore;
using platform::RegRoot;

namespace {

// Compared as text with what the registry holds and with guidToString output, so the braces and
// upper-case digits are part of the expected value.
const QString libid = QStringLiteral("{FB9F9FAD-9173-413E-AE44-794D44ABFC1B}");

// One creatable class with its default interface. Tests also address the table by position: entry
// 4 is the reader, entries 1 to 3 are table, field collection and field, and type library index i
// belongs to entry i / 2. Reordering the entries therefore breaks more than the order test.
struct ExpectedClass
{
    const char* name;
    const char* clsid;
    const char* interfaceName;
    const char* iid;
    // Version of the class entry in the type library. The interfaces are checked against a fixed
    // 18.0, so only the class of vySQL differs from its interface, with 19.3.
    int majorVersion;
    int minorVersion;
};

// In the order of the type library: each interface, then its class.
const ExpectedClass expectedClasses[] = {
    {"vySQLTables", "{C4C5DA14-E707-40AE-88FE-811F6D9CB1DA}", "IvySQLTables",
     "{56B4DA2E-E811-4732-AEF8-4FF4AC579B6C}", 18, 0},
    {"vySQLTable", "{E6173593-BF92-412F-953D-D13844B4ABFB}", "IvySQLTable",
     "{CB2C5B95-0D21-446A-BB03-FEF7C54B2EE1}", 18, 0},
    {"vySQLFields", "{220F054A-7977-45B5-AC79-7AF07C2E6A2E}", "IvySQLFields",
     "{6200D524-745E-46C1-A371-91F2C2ECDC49}", 18, 0},
    {"vySQLField", "{CA3A9226-DD5B-426F-897A-0A76210E13E8}", "IvySQLField",
     "{2161005B-3670-4F65-9810-25F55CCD8AF5}", 18, 0},
    {"vySQL", "{AFD528EE-2880-49D1-9FE8-6F292D656A54}", "IvySQL", "{AA43A2BE-D1E3-46D2-92D1-4A34F7650979}",
     19, 3},
};

// One member as the type library must describe it. Parameters are written
// "type name", "opt type name" for an optional one, or "type" for a put's value.
struct ExpectedMember
{
    const char* name;
    // The id that IDispatch callers use. It does not give the member's position: the index in the
    // list does, and interfaceMembers derives the vtable offset from that index.
    int dispid;
    INVOKEKIND kind;
    QStringList params;
    // Type behind the return-value pointer, written without the trailing "&" that typeText adds
    // for the pointer. Empty when the member has no return-value parameter.
    QString returns;
    // Holds only the default-member and hidden bits. The comparison masks out the other function
    // flags, so setting one of those here would make the test fail.
    std::uint16_t flags = 0;
};

} // namespace

// The macro must stand at global scope, hence the break in the unnamed namespace. It lets
// QList<ExpectedMember> serve as a test data column and be fetched again with QFETCH.
Q_DECLARE_METATYPE(ExpectedMember)

namespace {

// A getter is a function whose value comes back through a return-value parameter, so the type goes
// into returns and params stays empty.
ExpectedMember get(const char* name, int dispid, const char* type)
{
    return {name, dispid, INVOKE_PROPERTYGET, {}, QString::fromLatin1(type)};
}

ExpectedMember put(const char* name, int dispid, const char* type)
{
    return {name, dispid, INVOKE_PROPERTYPUT, {QString::fromLatin1(type)}, {}};
}

// A readable and writable property takes two vtable slots under one dispatch id, getter first.
// Swapping the two would shift both away from the offsets that interfaceMembers computes.
QList<ExpectedMember> property(const char* name, int dispid, const char* type)
{
    return {get(name, dispid, type), put(name, dispid, type)};
}

// Shared by the table and the field collection, whose interfaces must therefore stay identical
// member for member.
QList<ExpectedMember> collectionMembers()
{
    // Ids 0 and -4 are the standard automation ids for the default member and the enumerator.
    // Clients find indexing and For Each support through these ids, so they cannot be renumbered
    // like the others.
    return {{"Item", 0, INVOKE_FUNC, {"long Index"}, "IDispatch*", FUNCFLAG_FUIDEFAULT},
            {"Append", 202, INVOKE_FUNC, {"IDispatch* AItem"}, {}},
            {"_NewEnum", -4, INVOKE_PROPERTYGET, {}, "IUnknown*", FUNCFLAG_FHIDDEN},
            get("Count", 204, "long")};
}

// Five properties give ten members. The getter of Fields is at index 6, which puts it in vtable
// slot 7 + 6 = 13, or byte offset 104 with 8-byte pointers.
QList<ExpectedMember> tableMembers()
{
    return property("Name", 201, "BSTR") + property("TableType", 202, "BSTR") +
           property("PKField", 203, "BSTR") + property("Fields", 204, "IDispatch*") +
           property("Schema", 205, "BSTR");
}

// IsEnum and IsSet are read-only, so each is wrapped in a one-element list to fit the chain of
// list additions. With 16 read-write properties the total is 16 * 2 + 2 = 34 members.
QList<ExpectedMember> fieldMembers()
{
    return property("Name", 201, "BSTR") + property("ADODataType", 202, "long") +
           property("NativeDataType", 203, "long") + property("ADOAttributes", 204, "long") +
           property("Required", 205, "VARIANT_BOOL") + property("ReadOnly", 206, "VARIANT_BOOL") +
           property("Size", 207, "long") + property("DefaultValue", 208, "VARIANT") +
           property("FieldTagValues", 209, "BSTR") +
           QList<ExpectedMember>{get("IsEnum", 210, "VARIANT_BOOL")} +
           QList<ExpectedMember>{get("IsSet", 211, "VARIANT_BOOL")} +
           property("AutoIncrement", 212, "VARIANT_BOOL") + property("Unique", 213, "VARIANT_BOOL") +
           property("DataTypeName", 214, "BSTR") + property("IsPrimaryKey", 215, "VARIANT_BOOL") +
           property("Zerofill", 216, "VARIANT_BOOL") + property("Caption", 217, "BSTR") +
           property("AllowZeroLength", 218, "VARIANT_BOOL");
}

// The list follows vtable order, which departs from the order of the ids: 213 and 214 come before
// 211 and 212. Sorting it by id would break the offset check. ServerVersion, for example, has id
// 211 but index 13, hence slot 20.
QList<ExpectedMember> readerMembers()
{
    QList<ExpectedMember> members{
        {"LoadDb",
         201,
         INVOKE_FUNC,
         {"BSTR Host", "BSTR DatabaseName", "BSTR User", "BSTR Password", "long Port",
          "BSTR ConnectionMethod", "BSTR URL", "BSTR Encoding", "BSTR QuoteChr"},
         {}},
        {"UnLoadDb", 202, INVOKE_FUNC, {}, {}},
        {"GetTable", 203, INVOKE_FUNC, {"opt BSTR ATableName"}, "IDispatch*"},
        {"TableExists", 204, INVOKE_FUNC, {"BSTR Name"}, "VARIANT_BOOL"},
        get("Error", 206, "BSTR"),
        get("DatabaseNames", 207, "BSTR"),
        put("AppHandle", 208, "long"),
    };
    members += property("ServerType", 209, "BSTR") + property("RegPath", 210, "BSTR");
    members << get("DbQuote", 213, "BSTR")
            << ExpectedMember{"GetView", 214, INVOKE_FUNC, {"BSTR AName", "BSTR ASQL"}, "IDispatch*"}
            << get("ServerVersion", 211, "BSTR");
    members += property("Schema", 212, "BSTR");
    members << get("TableCount", 215, "long")
            << ExpectedMember{"TableName", 216, INVOKE_FUNC, {"long Index"}, "BSTR"}
            << ExpectedMember{"TableType", 217, INVOKE_FUNC, {"long Index"}, "BSTR"};
    // Names are compared with case, so the spelling SsLCaCert has to stay exactly as the type
    // library gives it, unlike its Ssl neighbours.
    members += property("SsLCaCert", 218, "BSTR") + property("SslCert", 219, "BSTR") +
               property("SslCipherList", 220, "BSTR") + property("SslKey", 221, "BSTR") +
               property("SslMode", 222, "BSTR") + property("ClientLibrary", 223, "BSTR") +
               property("EncryptionAlgorithm", 224, "BSTR") + property("EncryptionKey", 225, "BSTR");
    return members;
}

// Renders a type for comparison as text, following pointers by recursion: a pointer to VT_BSTR
// becomes "BSTR&", and one to VT_DISPATCH becomes "IDispatch*&". A type outside the list turns
// into "vt" and its number, so a mismatch shows in the failure message instead of being lost.
QString typeText(const TYPEDESC& type)
{
    switch (type.vt) {
    case VT_BSTR:
        return QStringLiteral("BSTR");
    case VT_I4:
        return QStringLiteral("long");
    case VT_BOOL:
        return QStringLiteral("VARIANT_BOOL");
    case VT_VARIANT:
        return QStringLiteral("VARIANT");
    case VT_DISPATCH:
        return QStringLiteral("IDispatch*");
    case VT_UNKNOWN:
        return QStringLiteral("IUnknown*");
    case VT_PTR:
        return type.lptdesc ? typeText(*type.lptdesc) + QStringLiteral("&") : QStringLiteral("?");
    default:
        return QStringLiteral("vt%1").arg(type.vt);
    }
}

// For the literals of this file only, where bad text is a mistake in the test itself. It aborts
// the run because QVERIFY leaves with a plain return and cannot be used in a function that returns
// a value.
GUID guidOf(const char* text)
{
    GUID guid;
    if (!com::parseGuid(QString::fromLatin1(text), &guid))
        qFatal("bad GUID text %s", text);
    return guid;
}

// Returns the name of the type at the index, or of the library itself for index -1. On failure a
// marker text comes back that matches no expected name, and help is left untouched.
QString documentation(ITypeLib* library, int index, QString* help = nullptr)
{
    BSTR name = nullptr;
    BSTR doc = nullptr;
    if (FAILED(library->GetDocumentation(index, &name, &doc, nullptr, nullptr)))
        return QStringLiteral("<no documentation>");
    QString result = com::toQString(name);
    if (help)
        *help = com::toQString(doc);
    // GetDocumentation hands both strings over to the caller, so they are freed here, after the
    // conversions above have read them. SysFreeString accepts null, which covers an entry without
    // a help text.
    SysFreeString(name);
    SysFreeString(doc);
    return result;
}

using DllCanUnloadNowFunction = HRESULT (*)();
using DllGetClassObjectFunction = HRESULT (*)(REFCLSID, REFIID, void**);

// The library as the runtime loaded it (or a fresh load); closed by the destructor.
class LoadedLibrary
{
public:
    // Opening a library that is already loaded yields the same image with one more reference. Its
    // exports then see the same global state as the objects the COM runtime created. RTLD_NOW
    // makes an unresolved function fail the load here instead of at a later call.
    explicit LoadedLibrary(const QString& path)
        : m_handle(dlopen(QFile::encodeName(path).constData(), RTLD_NOW))
    {
    }
    ~LoadedLibrary()
    {
        if (m_handle)
            dlclose(m_handle);
    }
    // A copy would hold the same handle and close it twice, dropping a reference that it never
    // took.
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;
    bool loaded() const { return m_handle != nullptr; }
    // Gives null both when the library did not load and when the symbol is absent, so callers
    // check the result. The cast is unchecked: F has to match the real signature of the export.
    template <typename F> F function(const char* name) const
    {
        return m_handle ? reinterpret_cast<F>(dlsym(m_handle, name)) : nullptr;
    }

private:
    void* m_handle;
};

} // namespace

// Qt Test runs the slots in the order of their declaration, and the tests share one registration
// made in initTestCase. A slot ending in _data supplies the rows for the test of the same name.
class TestOrlentaServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void exportsAreExactlyTheFour();
    void versionFacts();
    void registrationWritesEveryClass_data();
    void registrationWritesEveryClass();
    void progIdGivesTheReaderClass();
    void everyClassIsCreatedByItsId_data();
    void everyClassIsCreatedByItsId();
    void unknownClassIsNotAvailable();
    void libraryStaysWhileAFieldLives();
    void typeLibraryAttributes();
    void typeLibraryTypesInOrder();
    void interfaceMembers_data();
    void interfaceMembers();
    // Has to stay the last test: it takes away the registry entries that the creation and ProgID
    // tests depend on.
    void unregistrationRemovesEveryClass();

private:
    // Optional so that the apartment is entered in initTestCase and left in cleanupTestCase,
    // rather than following the lifetime of the test object.
    std::optional<com::ApartmentScope> m_apartment;
};

void TestOrlentaServer::initTestCase()
{
    m_apartment.emplace();
    // A failure in initTestCase keeps Qt Test from running the test functions, so none of them
    // runs without a working apartment.
    QVERIFY(SUCCEEDED(m_apartment->result()));
    REGISTER_ORLENTA();
}

void TestOrlentaServer::cleanupTestCase()
{
    m_apartment.reset();
}

void TestOrlentaServer::exportsAreExactlyTheFour()
{
    const ToolRun nm = runTool(
        QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"), orlentaLibraryPath()});
    QVERIFY2(nm.started && nm.exitCode == 0, qPrintable(nm.output));
    // Comparing sets catches a missing export and an extra one alike, whatever order nm lists them
    // in.
    QSet<QString> names;
    for (const QString& line : nm.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // A line reads address, type letter, name. "0000000000012340 T DllCanUnloadNow" gives
        // three parts, with the type second from the end and the name last.
        const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // A lower-case type is a local entry: the linker keeps one for a hidden
        // definition of a symbol that a library linked in exports under a
        // version (Qt's std::shared_ptr type information); nothing binds to it.
        if (parts.size() >= 2 && parts.at(parts.size() - 2).at(0).isLower())
            continue;
        names.insert(parts.last());
    }
    const QSet<QString> expected{QStringLiteral("DllGetClassObject"), QStringLiteral("DllCanUnloadNow"),
                                 QStringLiteral("DllRegisterServer"), QStringLiteral("DllUnregisterServer")};
    QCOMPARE(names, expected);
}

void TestOrlentaServer::versionFacts()
{
    QByteArray contents;
    QString error;
    QVERIFY2(com::readElfSection(orlentaLibraryPath(), ".orlenta_version", &contents, &error),
             qPrintable(error));
    // The newline in each pattern closes the value: "ProductVersion=19.4.0" followed by a further
    // ".0" would not match.
    QVERIFY(contents.contains("FileDescription=Orlenta\n"));
    QVERIFY(contents.contains("ProductName=Orlenta\n"));
    QVERIFY(contents.contains("FileVersion=19.4.0.0\n"));
    QVERIFY(contents.contains("ProductVersion=19.4.0\n"));
}

void TestOrlentaServer::registrationWritesEveryClass_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("clsid");
    for (const ExpectedClass& c : expectedClasses)
        QTest::newRow(c.name) << QString::fromLatin1(c.name) << QString::fromLatin1(c.clsid);
}

void TestOrlentaServer::registrationWritesEveryClass()
{
    QFETCH(QString, name);
    QFETCH(QString, clsid);
    RegistryStore& store = RegistryStore::instance();
    const QString key = QStringLiteral("CLSID\\") + clsid;
    const QString progId = QStringLiteral("Orlenta.") + name;
    const QString description = name + QStringLiteral(" Object");
    // An empty name addresses the default value of the key. The "<missing>" fallback makes an
    // absent entry differ from one that exists but is empty. The parameters hide the outer key and
    // name, which is why only the store is captured.
    auto value = [&store](const QString& key, const QString& name = {}) {
        return store.readString(RegRoot::ClassesRoot, key, name, QStringLiteral("<missing>"));
    };
    QCOMPARE(value(key), description);
    // Compared as text, so the registered path must be spelled exactly as orlentaLibraryPath()
    // returns it, not merely lead to the same file.
    QCOMPARE(value(key + QStringLiteral("\\InprocServer32")), orlentaLibraryPath());
    QCOMPARE(value(key + QStringLiteral("\\InprocServer32"), QStringLiteral("ThreadingModel")),
             QStringLiteral("Apartment"));
    QCOMPARE(value(progId), description);
    QCOMPARE(value(progId + QStringLiteral("\\Clsid")), clsid);
    QCOMPARE(value(key + QStringLiteral("\\ProgID")), progId);
    // This is the version of the type library, the same for every class, even for the four whose
    // own type library entry says 18.0.
    QCOMPARE(value(key + QStringLiteral("\\Version")), QStringLiteral("19.3"));
    QCOMPARE(value(key + QStringLiteral("\\TypeLib")), libid);
    // Version parts in a TypeLib key are hexadecimal, so library version 19.3 is stored as 13.3
    // (0x13 = 19).
    QVERIFY(store.keyExists(RegRoot::ClassesRoot,
                            QStringLiteral("TypeLib\\") + libid + QStringLiteral("\\13.3")));
}

void TestOrlentaServer::progIdGivesTheReaderClass()
{
    CLSID clsid;
    // Resolves the name through the registry, so this depends on the ProgID entries that the
    // registration wrote.
    QCOMPARE(CLSIDFromProgID(u"Orlenta.vySQL", &clsid), S_OK);
    QCOMPARE(com::guidToString(clsid), QStringLiteral("{AFD528EE-2880-49D1-9FE8-6F292D656A54}"));
}

void TestOrlentaServer::everyClassIsCreatedByItsId_data()
{
    QTest::addColumn<QString>("clsid");
    QTest::addColumn<QString>("iid");
    for (const ExpectedClass& c : expectedClasses)
        QTest::newRow(c.name) << QString::fromLatin1(c.clsid) << QString::fromLatin1(c.iid);
}

void TestOrlentaServer::everyClassIsCreatedByItsId()
{
    QFETCH(QString, clsid);
    QFETCH(QString, iid);
    GUID classId, interfaceId;
    QVERIFY(com::parseGuid(clsid, &classId));
    QVERIFY(com::parseGuid(iid, &interfaceId));
    com::ComPtr<IUnknown> object;
    // Asks directly for the class's own interface. Holding it as IUnknown is valid because every
    // COM interface starts with the IUnknown methods. S_OK is compared exactly, since other
    // success codes exist.
    QCOMPARE(CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, interfaceId, object.putVoid()), S_OK);
    QVERIFY(object);
    // The default interface is a dual one: IDispatch with one type description.
    const auto dispatch = object.as<IDispatch>();
    QVERIFY(dispatch);
    std::uint32_t count = 0;
    QCOMPARE(dispatch->GetTypeInfoCount(&count), S_OK);
    QCOMPARE(count, 1u);
    com::ComPtr<ITypeInfo> info;
    QCOMPARE(dispatch->GetTypeInfo(0, LOCALE_USER_DEFAULT, info.put()), S_OK);
    TYPEATTR* attributes = nullptr;
    QCOMPARE(info->GetTypeAttr(&attributes), S_OK);
    // The attributes belong to the type info, so the GUID is copied out before they are released.
    const GUID described = attributes->guid;
    info->ReleaseTypeAttr(attributes);
    QCOMPARE(com::guidToString(described), iid);
    const auto errorInfo = object.as<ISupportErrorInfo>();
    QVERIFY(errorInfo);
    // S_OK means that errors from this interface come with an error object. S_FALSE would also
    // count as success for SUCCEEDED, hence the exact comparison.
    QCOMPARE(errorInfo->InterfaceSupportsErrorInfo(interfaceId), S_OK);
}

void TestOrlentaServer::unknownClassIsNotAvailable()
{
    LoadedLibrary library(orlentaLibraryPath());
    QVERIFY(library.loaded());
    const auto getClassObject = library.function<DllGetClassObjectFunction>("DllGetClassObject");
    QVERIFY(getClassObject);

    // Starts as a non-null value so that the null check below proves the function cleared the
    // pointer on failure, as COM requires of output pointers.
    void* object = reinterpret_cast<void*>(0x1);
    QCOMPARE(getClassObject(guidOf("{00000000-1111-2222-3333-444444444444}"), IClassFactory::iid, &object),
             CLASS_E_CLASSNOTAVAILABLE);
    QCOMPARE(object, nullptr);

    // A class the library has, asked for an interface its factory lacks.
    object = reinterpret_cast<void*>(0x1);
    // The class is known here, so the answer must be about the interface and not
    // CLASS_E_CLASSNOTAVAILABLE.
    QCOMPARE(getClassObject(guidOf(expectedClasses[4].clsid), IDispatch::iid, &object), E_NOINTERFACE);
    QCOMPARE(object, nullptr);

    // Declared after the library object and so destroyed before it: the factory is released while
    // its code is still loaded.
    com::ComPtr<IClassFactory> factory;
    QCOMPARE(getClassObject(guidOf(expectedClasses[4].clsid), IClassFactory::iid, factory.putVoid()), S_OK);
    QVERIFY(factory);
}

void TestOrlentaServer::libraryStaysWhileAFieldLives()
{
    // Build a table with one field the way the reader hands them out, then keep
    // only the field.
    com::ComPtr<IUnknown> reader;
    QCOMPARE(CoCreateInstance(guidOf(expectedClasses[4].clsid), nullptr, CLSCTX_INPROC_SERVER, IUnknown::iid,
                              reader.putVoid()),
             S_OK);
    com::ComPtr<IDispatch> table, fields, field;
    // The indexes pick table, field collection and field from expectedClasses. Each object is
    // created on its own and linked only by the two calls below.
    for (auto [object, index] : {std::pair{&table, 1}, std::pair{&fields, 2}, std::pair{&field, 3}})
        QCOMPARE(CoCreateInstance(guidOf(expectedClasses[index].clsid), nullptr, CLSCTX_INPROC_SERVER,
                                  IDispatch::iid, object->putVoid()),
                 S_OK);
    com::call(fields.get(), QStringLiteral("Append"), {com::Variant(field.get())});
    com::setProperty(table.get(), QStringLiteral("Fields"), com::Variant(fields.get()));

    LoadedLibrary library(orlentaLibraryPath());
    const auto canUnloadNow = library.function<DllCanUnloadNowFunction>("DllCanUnloadNow");
    QVERIFY(canUnloadNow);
    // With all four objects alive the library must refuse to unload. This also shows that the S_OK
    // at the end comes from the releases and not from a constant answer.
    QCOMPARE(canUnloadNow(), S_FALSE);
    reader.reset();
    table.reset();
    fields.reset();
    // The field is now the one object still held here, and it alone must keep the library loaded.
    QCOMPARE(canUnloadNow(), S_FALSE);
    field.reset();
    // The answer covers the whole library, not just this test, so an object left alive by an
    // earlier test can make this line fail too.
    QCOMPARE(canUnloadNow(), S_OK);
}

void TestOrlentaServer::typeLibraryAttributes()
{
    const auto library = com::loadTypeLib(orlentaLibraryPath());
    TLIBATTR* attributes = nullptr;
    QCOMPARE(library->GetLibAttr(&attributes), S_OK);
    QCOMPARE(com::guidToString(attributes->guid), libid);
    QCOMPARE(attributes->wMajorVerNum, 19);
    QCOMPARE(attributes->wMinorVerNum, 3);
    // 1033 is the locale id for US English (0x0409).
    QCOMPARE(attributes->lcid, 1033u);
    library->ReleaseTLibAttr(attributes);
    QString help;
    QCOMPARE(documentation(library.get(), -1, &help), QStringLiteral("Orlenta"));
    QCOMPARE(help, QStringLiteral("Norvane SQL Library"));
}

void TestOrlentaServer::typeLibraryTypesInOrder()
{
    const auto library = com::loadTypeLib(orlentaLibraryPath());
    QCOMPARE(library->GetTypeInfoCount(), 10u);
    for (int i = 0; i < 10; ++i) {
        // Two consecutive types share one entry, the interface at the even index. Index 6 is
        // IvySQLField and index 7 is vySQLField, both from entry 3.
        const ExpectedClass& c = expectedClasses[i / 2];
        const bool isInterface = i % 2 == 0;
        com::ComPtr<ITypeInfo> info;
        QCOMPARE(library->GetTypeInfo(std::uint32_t(i), info.put()), S_OK);
        TYPEATTR* attributes = nullptr;
        QCOMPARE(info->GetTypeAttr(&attributes), S_OK);
        // Copied so that the attributes can be released before the checks, any of which may leave
        // the function early. Only plain values are read from the copy, as its pointers may not
        // outlive the release.
        const TYPEATTR a = *attributes;
        info->ReleaseTypeAttr(attributes);
        QString help;
        const QString name = documentation(library.get(), i, &help);
        if (isInterface) {
            QCOMPARE(name, QString::fromLatin1(c.interfaceName));
            // A dual interface can be described from its vtable side or its dispatch side, so
            // either kind is accepted. The dual flag below is what settles it.
            QVERIFY(a.typekind == TKIND_INTERFACE || a.typekind == TKIND_DISPATCH);
            QCOMPARE(com::guidToString(a.guid), QString::fromLatin1(c.iid));
            QCOMPARE(a.wMajorVerNum, 18);
            QCOMPARE(a.wMinorVerNum, 0);
            QVERIFY(a.wTypeFlags & TYPEFLAG_FDUAL);
            QVERIFY(a.wTypeFlags & TYPEFLAG_FOLEAUTOMATION);
            QCOMPARE(help,
                     QStringLiteral("Dispatch interface for %1 Object").arg(QString::fromLatin1(c.name)));
        } else {
            QCOMPARE(name, QString::fromLatin1(c.name));
            QCOMPARE(a.typekind, TKIND_COCLASS);
            QCOMPARE(com::guidToString(a.guid), QString::fromLatin1(c.clsid));
            QCOMPARE(int(a.wMajorVerNum), c.majorVersion);
            QCOMPARE(int(a.wMinorVerNum), c.minorVersion);
            QVERIFY(a.wTypeFlags & TYPEFLAG_FCANCREATE);
            QCOMPARE(help, QString::fromLatin1(c.name) + QStringLiteral(" Object"));
            // With a single implemented interface, index 0 in the calls below must be the default
            // one.
            QCOMPARE(a.cImplTypes, 1);
            int flags = 0;
            QCOMPARE(info->GetImplTypeFlags(0, &flags), S_OK);
            QCOMPARE(flags & IMPLTYPEFLAG_FDEFAULT, IMPLTYPEFLAG_FDEFAULT);
            HREFTYPE reference = 0;
            // The reference is a handle that has meaning only for the type info that issued it, so
            // it is resolved through the same info object.
            QCOMPARE(info->GetRefTypeOfImplType(0, &reference), S_OK);
            com::ComPtr<ITypeInfo> implemented;
            QCOMPARE(info->GetRefTypeInfo(reference, implemented.put()), S_OK);
            BSTR implementedName = nullptr;
            // MEMBERID_NIL asks for the name of the type itself instead of one of its members.
            QCOMPARE(implemented->GetDocumentation(MEMBERID_NIL, &implementedName, nullptr, nullptr, nullptr),
                     S_OK);
            QCOMPARE(com::toQString(implementedName), QString::fromLatin1(c.interfaceName));
            SysFreeString(implementedName);
        }
    }
}

void TestOrlentaServer::interfaceMembers_data()
{
    QTest::addColumn<QString>("iid");
    QTest::addColumn<QList<ExpectedMember>>("members");
    QTest::newRow("IvySQLTables") << QString::fromLatin1(expectedClasses[0].iid) << collectionMembers();
    QTest::newRow("IvySQLTable") << QString::fromLatin1(expectedClasses[1].iid) << tableMembers();
    QTest::newRow("IvySQLFields") << QString::fromLatin1(expectedClasses[2].iid) << collectionMembers();
    QTest::newRow("IvySQLField") << QString::fromLatin1(expectedClasses[3].iid) << fieldMembers();
    QTest::newRow("IvySQL") << QString::fromLatin1(expectedClasses[4].iid) << readerMembers();
}

void TestOrlentaServer::interfaceMembers()
{
    QFETCH(QString, iid);
    QFETCH(QList<ExpectedMember>, members);
    const auto library = com::loadTypeLib(orlentaLibraryPath());
    GUID interfaceId;
    QVERIFY(com::parseGuid(iid, &interfaceId));
    com::ComPtr<ITypeInfo> info;
    QCOMPARE(library->GetTypeInfoOfGuid(interfaceId, info.put()), S_OK);
    TYPEATTR* attributes = nullptr;
    QCOMPARE(info->GetTypeAttr(&attributes), S_OK);
    const int memberCount = attributes->cFuncs;
    info->ReleaseTypeAttr(attributes);
    // Checked before the loop, so a surplus member fails here and each index below is valid on
    // both sides. Getters and setters count separately, and the inherited IUnknown and IDispatch
    // methods are not expected: IvySQL has 35.
    QCOMPARE(memberCount, members.size());

    for (int i = 0; i < members.size(); ++i) {
        const ExpectedMember& expected = members[i];
        const QByteArray where = QByteArray("member ") + QByteArray::number(i) + ' ' + expected.name;
        FUNCDESC* f = nullptr;
        QCOMPARE(info->GetFuncDesc(std::uint32_t(i), &f), S_OK);
        // A shallow copy: the parameter array still belongs to f. The parameter loop must finish
        // before ReleaseFuncDesc, and after that only plain fields of d are used.
        const FUNCDESC d = *f;
        QStringList params;
        QString returns;
        for (int p = 0; p < d.cParams; ++p) {
            const ELEMDESC& e = d.lprgelemdescParam[p];
            // The return value is a parameter in the type library. It must come last and be marked
            // as output, and it goes into returns instead of params. GetTable thus yields "opt
            // BSTR" as its parameter and "IDispatch*&" as its return.
            if (e.paramdesc.wParamFlags & PARAMFLAG_FRETVAL) {
                QVERIFY2(p == d.cParams - 1, where.constData());
                QVERIFY2(e.paramdesc.wParamFlags & PARAMFLAG_FOUT, where.constData());
                returns = typeText(e.tdesc);
                continue;
            }
            QString text = typeText(e.tdesc);
            if (e.paramdesc.wParamFlags & PARAMFLAG_FOPT)
                text.prepend(QStringLiteral("opt "));
            params << text;
        }
        info->ReleaseFuncDesc(f);

        // Room for the member name and its parameter names. LoadDb needs the most, one name plus
        // nine parameters.
        std::vector<BSTR> names(16, nullptr);
        std::uint32_t nameCount = 0;
        QCOMPARE(info->GetNames(d.memid, names.data(), 16, &nameCount), S_OK);
        QStringList nameTexts;
        for (std::uint32_t n = 0; n < nameCount; ++n) {
            nameTexts << com::toQString(names[n]);
            SysFreeString(names[n]);
        }
        QVERIFY2(!nameTexts.isEmpty(), where.constData());
        QCOMPARE(nameTexts.first(), QString::fromLatin1(expected.name));
        // A put's value has no name; the other parameters carry theirs.
        for (int p = 0; p < params.size() && d.invkind != INVOKE_PROPERTYPUT; ++p) {
            // Name 0 is the member, so parameter p has name p + 1: "opt BSTR" becomes "opt BSTR
            // ATableName". A parameter without a name stays bare and then fails the comparison
            // below.
            if (p + 1 < nameTexts.size())
                params[p] += QLatin1Char(' ') + nameTexts[p + 1];
        }

        QVERIFY2(d.memid == expected.dispid, where.constData());
        QVERIFY2(d.invkind == expected.kind, where.constData());
        // Seven slots come first, three from IUnknown and four from IDispatch. Member 0 is
        // therefore at offset 56 with 8-byte pointers, and inserting a member moves all those
        // after it.
        QVERIFY2(d.oVft == (7 + i) * int(sizeof(void*)), where.constData());
        QVERIFY2(d.callconv == CC_STDCALL, where.constData());
        QVERIFY2(d.elemdescFunc.tdesc.vt == VT_HRESULT, where.constData());
        QVERIFY2((d.wFuncFlags & (FUNCFLAG_FUIDEFAULT | FUNCFLAG_FHIDDEN)) == expected.flags,
                 where.constData());
        QCOMPARE(params, expected.params);
        // The declared return is a pointer to the value, so the "&" from typeText is added to the
        // expected text. Without a return value both sides are empty.
        QCOMPARE(returns, expected.returns.isEmpty() ? QString() : expected.returns + QStringLiteral("&"));
    }
}

void TestOrlentaServer::unregistrationRemovesEveryClass()
{
    const ToolRun run = runRegsvr({QStringLiteral("-u"), orlentaLibraryPath()});
    QVERIFY2(run.started && run.exitCode == 0, qPrintable(run.output));
    RegistryStore& store = RegistryStore::instance();
    for (const ExpectedClass& c : expectedClasses) {
        QVERIFY2(
            !store.keyExists(RegRoot::ClassesRoot, QStringLiteral("CLSID\\") + QString::fromLatin1(c.clsid)),
            c.name);
        QVERIFY2(
            !store.keyExists(RegRoot::ClassesRoot, QStringLiteral("Orlenta.") + QString::fromLatin1(c.name)),
            c.name);
        QVERIFY2(!store.keyExists(RegRoot::ClassesRoot,
                                  QStringLiteral("Interface\\") + QString::fromLatin1(c.iid)),
                 c.name);
    }
    // The whole TypeLib key of the library must be gone, not only its 13.3 version subkey.
    QVERIFY(!store.keyExists(RegRoot::ClassesRoot, QStringLiteral("TypeLib\\") + libid));
    CLSID clsid;
    // Any failure code will do. The point is that the runtime no longer resolves the name that
    // progIdGivesTheReaderClass looked up.
    QVERIFY(FAILED(CLSIDFromProgID(u"Orlenta.vySQL", &clsid)));
}

// Runs with a QCoreApplication, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestOrlentaServer)
#include "tst_orlentaserver.moc"
