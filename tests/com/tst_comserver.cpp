// A real in-process server (libcomtestserver.so) registered with regsvr into
// this test's own registry store and reached only through the COM runtime:
// this program includes the server's interface header but never links it.

#include "testserverapi.h"

#include "platform/com/com.h"
#include "platform/registrystore.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <cstring>
#include <dlfcn.h>
#include <thread>

using com::BStr;
using com::ComPtr;
using com::Variant;
using platform::RegistryStore;
using platform::RegRoot;

namespace {

// An exitCode of -1 stands for a tool that did not finish or did not exit normally, so it cannot
// be confused with the codes 0 and 1 the tests expect.
struct ToolRun
{
    int exitCode = -1;
    QString output;
    QString errors;
};

ToolRun runRegsvr(const QStringList& arguments)
{
    QProcess process;
    process.setProgram(qEnvironmentVariable("TAVRIN_BIN_DIR") + QStringLiteral("/regsvr"));
    process.setArguments(arguments);
    // With an empty standard input the tool sees end of file at once and cannot hang waiting for a
    // key.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    ToolRun run;
    // After a minute the process is killed, and the second wait collects it so that the QProcess
    // is not destroyed while its child is running.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        run.errors = QStringLiteral("regsvr did not finish");
        return run;
    }
    // After a crash the numeric exit code has no meaning, so it is replaced by -1.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    run.errors = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    return run;
}

QString guidText(const GUID& guid)
{
    return com::guidToString(guid);
}

// Whether the dynamic loader still has the library mapped.
bool isLoaded(const QString& path)
{
    // RTLD_NOLOAD gives a handle just when the library is already mapped, so asking does not load
    // it. A successful dlopen still adds a reference, which the dlclose below takes back; without
    // that the library could not be unloaded any more.
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return false;
    dlclose(handle);
    return true;
}

// Calls an export of the loaded library (without keeping it loaded).
template <typename Function, typename... Args>
HRESULT callExport(const QString& path, const char* name, Args... args)
{
    // Needs the library to be loaded already and returns E_UNEXPECTED if it is not. The handle is
    // held across the call so that the code cannot vanish while it runs.
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return E_UNEXPECTED;
    // dlsym returns an untyped address, so the Function type the caller passes must match the
    // export exactly; the compiler cannot check it.
    auto function = reinterpret_cast<Function>(dlsym(handle, name));
    const HRESULT hr = function ? function(args...) : E_UNEXPECTED;
    dlclose(handle);
    return hr;
}

// Three answers matter: S_OK when nothing uses the server, S_FALSE while something does, and
// E_UNEXPECTED when the library is not loaded. A comparison with S_FALSE therefore also proves
// that it is mapped.
HRESULT canUnloadNow(const QString& path)
{
    return callExport<HRESULT (*)()>(path, "DllCanUnloadNow");
}

ComPtr<ITestWidget> createWidget()
{
    return com::createInstance<ITestWidget>(testserver::widgetClassId);
}

QString widgetName(ITestWidget* widget)
{
    // A failing getter gives a text of its own, so it cannot pass for a widget whose name is
    // empty.
    BStr name;
    if (FAILED(widget->get_Name(name.out())))
        return QStringLiteral("<failed>");
    return name.toQString();
}

} // namespace

// The test functions build on shared state and run in the order they are declared. initTestCase
// registers the server and opens the apartment, the functions in between depend on both, and the
// one that unregisters has to stay last because it removes the keys. A test that keeps a widget
// beyond its end would also upset the later checks on whether the library is loaded.
class TestComServer : public QObject
{
    Q_OBJECT

private:
    QString m_server;
    // A pointer, because the apartment opens in one test hook and closes in another, so no single
    // scope can hold it.
    com::ApartmentScope* m_apartment = nullptr;

    // The fallback text tells an absent key or value apart from one that is stored but empty.
    QString registryText(const QString& key, const QString& name = QString())
    {
        return RegistryStore::instance().readString(RegRoot::ClassesRoot, key, name,
                                                    QStringLiteral("<missing>"));
    }

private slots:
    void initTestCase()
    {
        // Without these variables there is no server to find, and the registration could land in a
        // registry store that others use. A failure in initTestCase stops the tests that follow.
        QVERIFY2(!qEnvironmentVariableIsEmpty("TAVRIN_BIN_DIR"), "run through ctest");
        QVERIFY2(!qEnvironmentVariableIsEmpty("TAVRIN_REGISTRY_DIR"), "needs a registry store of its own");
        // The canonical path is empty when the file does not exist. It also resolves links, so the
        // text matches the path that registration writes and the one regsvr prints.
        m_server = QFileInfo(qEnvironmentVariable("TAVRIN_BIN_DIR") + QStringLiteral("/libcomtestserver.so"))
                       .canonicalFilePath();
        QVERIFY(!m_server.isEmpty());
        // Establishes the starting point: the library is not mapped yet, so its later appearance
        // is the work of the COM runtime.
        QVERIFY(!isLoaded(m_server));

        // Registration runs in a separate process, so the library gets loaded there and not here.
        // What reaches this process is the content of the registry store.
        const ToolRun run = runRegsvr({m_server});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.output, QStringLiteral("DllRegisterServer in %1 succeeded.").arg(m_server));
        m_apartment = new com::ApartmentScope;
        QCOMPARE(m_apartment->result(), S_OK);
    }

    void cleanupTestCase()
    {
        // This hook runs even when initTestCase fails early; the pointer is then still null, and
        // deleting null does nothing.
        delete m_apartment;
        CoFreeUnusedLibraries();
    }

    // Each row names a key below the classes root, a value name, where an empty one means the
    // key's default value, and the text that registration must have written.
    void registrationWritesTheClassKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        const QString widget = QStringLiteral("CLSID\\") + guidText(testserver::widgetClassId);
        const QString list = QStringLiteral("CLSID\\") + guidText(testserver::listClassId);
        const QString libid = guidText(testserver::libraryId);
        const QString server =
            QFileInfo(qEnvironmentVariable("TAVRIN_BIN_DIR") + QStringLiteral("/libcomtestserver.so"))
                .canonicalFilePath();
        QTest::newRow("description") << widget << QString() << "Widget Object";
        QTest::newRow("server path") << widget + "\\InprocServer32" << QString() << server;
        QTest::newRow("threading model") << widget + "\\InprocServer32"
                                         << "ThreadingModel"
                                         << "Apartment";
        QTest::newRow("ProgID description") << "TavrinComTest.Widget" << QString() << "Widget Object";
        QTest::newRow("ProgID class")
            << "TavrinComTest.Widget\\Clsid" << QString() << guidText(testserver::widgetClassId);
        QTest::newRow("class ProgID") << widget + "\\ProgID" << QString() << "TavrinComTest.Widget";
        // The class version uses decimal numbers while the type library key uses hexadecimal ones.
        // Version 2.17 is therefore "2.17" here and "2.11" in the TypeLib rows, as 17 is 0x11.
        QTest::newRow("version in decimal") << widget + "\\Version" << QString() << "2.17";
        QTest::newRow("type library") << widget + "\\TypeLib" << QString() << libid;
        QTest::newRow("given ProgID") << list + "\\ProgID" << QString() << "TavrinComTest.List";
        // The list class has two ProgIDs: its own and a version-independent one, whose CurVer key
        // leads back to the first.
        QTest::newRow("independent ProgID")
            << list + "\\VersionIndependentProgID" << QString() << "TavrinComTest.AnyList";
        QTest::newRow("current version")
            << "TavrinComTest.AnyList\\CurVer" << QString() << "TavrinComTest.List";
        QTest::newRow("library help")
            << "TypeLib\\" + libid + "\\2.11" << QString() << "Tavrin COM Test Library";
        // The language is written in hexadecimal too: 409 is 1033, the lcid the type library
        // reports. The server file itself is named as the library because the type library is
        // embedded in it.
        QTest::newRow("library file") << "TypeLib\\" + libid + "\\2.11\\409\\linux64" << QString() << server;
        QTest::newRow("library flags") << "TypeLib\\" + libid + "\\2.11\\FLAGS" << QString() << "0";
        QTest::newRow("help folder") << "TypeLib\\" + libid + "\\2.11\\HELPDIR" << QString()
                                     << QFileInfo(server).absolutePath();
        const QString widgetInterface = QStringLiteral("Interface\\") + guidText(ITestWidget::iid);
        QTest::newRow("interface name") << widgetInterface << QString() << "ITestWidget";
        QTest::newRow("interface library") << widgetInterface + "\\TypeLib" << QString() << libid;
        QTest::newRow("interface library version") << widgetInterface + "\\TypeLib"
                                                   << "Version"
                                                   << "2.11";
        // Interfaces that use just automation types share the system's type library marshaller, so
        // the key holds that general class id and not one from this server.
        QTest::newRow("interface marshaller")
            << QStringLiteral("Interface\\") + guidText(ITestList::iid) + "\\ProxyStubClsid32" << QString()
            << guidText(CLSID_PSOAInterface);
    }
    void registrationWritesTheClassKeys()
    {
        QFETCH(QString, key);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(registryText(key, name), expected);
    }

    void createsByClassIdAndProgId()
    {
        ComPtr<ITestWidget> byId;
        QCOMPARE(CoCreateInstance(testserver::widgetClassId, nullptr, CLSCTX_INPROC_SERVER, ITestWidget::iid,
                                  byId.putVoid()),
                 S_OK);
        QVERIFY(byId);
        // The creation above had to load the library; the test program does not link against it.
        QVERIFY(isLoaded(m_server));

        CLSID fromProgId;
        QCOMPARE(CLSIDFromProgID(u"TavrinComTest.Widget", &fromProgId), S_OK);
        QVERIFY(fromProgId == testserver::widgetClassId);
        // ProgIDs are matched without regard to case, like other registry key names.
        QVERIFY(com::classIdFromProgId(QStringLiteral("tavrincomtest.widget")) == testserver::widgetClassId);
        ComPtr<IDispatch> byProgId = com::createInstance<IDispatch>(fromProgId);
        QVERIFY(byProgId);
        // Each creation must yield a new widget. Both sides are compared as IDispatch pointers,
        // because pointers to different interfaces of one object could differ anyway.
        QVERIFY(byProgId.get() != static_cast<IDispatch*>(byId.get()));

        LPOLESTR progId = nullptr;
        QCOMPARE(ProgIDFromCLSID(testserver::listClassId, &progId), S_OK);
        QCOMPARE(com::fromOleString(progId), QStringLiteral("TavrinComTest.List"));
        // The runtime allocated this string, and the caller has to return it to the COM task
        // allocator, not to delete or free.
        CoTaskMemFree(progId);

        // Asking for an interface the class lacks fails cleanly.
        IEnumVARIANT* none = reinterpret_cast<IEnumVARIANT*>(0x1);
        QCOMPARE(CoCreateInstance(testserver::widgetClassId, nullptr, CLSCTX_INPROC_SERVER, IEnumVARIANT::iid,
                                  reinterpret_cast<void**>(&none)),
                 E_NOINTERFACE);
        QVERIFY(!none);
    }

    void callsThroughTheVtable()
    {
        ComPtr<ITestWidget> widget = createWidget();
        // Covers characters beyond ASCII as well as one beyond 16 bits, which takes a surrogate
        // pair in a BSTR. A length counted in characters instead of code units would cut the name
        // short.
        const QString name = QStringLiteral("Grüße 😀");
        // The temporary BStr lives until the end of this statement, so the widget must keep its
        // own copy for the next line to read the name back.
        QCOMPARE(widget->put_Name(BStr(name).get()), S_OK);
        QCOMPARE(widgetName(widget.get()), name);

        std::int32_t sum = 0;
        QCOMPARE(widget->Add(40, 2, &sum), S_OK);
        QCOMPARE(sum, 42);

        // Any non-zero Boolean is stored as true and read back as VARIANT_TRUE.
        QCOMPARE(widget->put_Enabled(static_cast<VARIANT_BOOL>(1)), S_OK);
        VARIANT_BOOL enabled = VARIANT_FALSE;
        QCOMPARE(widget->get_Enabled(&enabled), S_OK);
        QCOMPARE(enabled, VARIANT_TRUE);

        // A VARIANT put is copied: freeing the caller's string leaves the stored value intact.
        {
            Variant tag(QStringLiteral("kept"));
            QCOMPARE(widget->put_Tag(tag.get()), S_OK);
        }
        Variant tag;
        QCOMPARE(widget->get_Tag(tag.out()), S_OK);
        QCOMPARE(tag.toQString(), QStringLiteral("kept"));

        ComPtr<ITestWidget> partner = createWidget();
        partner->put_Name(BStr("partner").get());
        QCOMPARE(widget->put_Partner(partner.get()), S_OK);
        ComPtr<ITestWidget> back;
        QCOMPARE(widget->get_Partner(back.put()), S_OK);
        QCOMPARE(widgetName(back.get()), QStringLiteral("partner"));
        // Null is a valid partner and releases the one held so far.
        QCOMPARE(widget->put_Partner(nullptr), S_OK);

        BStr text;
        // Through the vtable nobody fills in defaults, so an optional VARIANT has to be passed
        // explicitly as the missing marker. The widget then writes "(none)" in place of a tag.
        QCOMPARE(widget->Describe(Variant::missing().get(), text.out()), S_OK);
        QCOMPARE(text.toQString(), QStringLiteral("(none):") + name);
    }

    void callsThroughIDispatchByName()
    {
        ComPtr<IDispatch> widget = com::createInstance<IDispatch>(testserver::widgetClassId);
        com::setProperty(widget.get(), QStringLiteral("Name"), Variant("w1"));
        QCOMPARE(com::getProperty(widget.get(), QStringLiteral("name")).toQString(), QStringLiteral("w1"));
        QCOMPARE(com::call(widget.get(), QStringLiteral("Add"), {Variant(2), Variant(3)}).toInt(), 5);
        // Optional arguments left out: by count, and by the missing marker.
        QCOMPARE(com::call(widget.get(), QStringLiteral("ADD"), {Variant(7)}).toInt(), 7);
        QCOMPARE(com::call(widget.get(), QStringLiteral("Add"), {Variant(7), Variant::missing()}).toInt(), 7);
        QCOMPARE(com::call(widget.get(), QStringLiteral("Describe")).toQString(),
                 QStringLiteral("(none):w1"));
        QCOMPARE(com::call(widget.get(), QStringLiteral("Describe"), {Variant::missing()}).toQString(),
                 QStringLiteral("(none):w1"));
        QCOMPARE(com::call(widget.get(), QStringLiteral("Describe"), {Variant(12)}).toQString(),
                 QStringLiteral("12:w1"));
        // Arguments are converted to the declared types.
        QCOMPARE(com::call(widget.get(), QStringLiteral("Add"), {Variant("4"), Variant(true)}).toInt(), 3);
        com::setProperty(widget.get(), QStringLiteral("Scale"), Variant("2.5"));
        QCOMPARE(com::getProperty(widget.get(), QStringLiteral("Scale")).toDouble(), 2.5);
        com::setProperty(widget.get(), QStringLiteral("Level"), Variant(-3));
        const Variant level = com::getProperty(widget.get(), QStringLiteral("Level"));
        // The value was put as a larger integer but comes back with the property's declared 16-bit
        // type.
        QCOMPARE(level.type(), VARTYPE(VT_I2));
        QCOMPARE(level.toInt(), -3);

        // The same member through its vtable sees what late binding wrote.
        ComPtr<ITestWidget> typed = widget.as<ITestWidget>();
        QCOMPARE(widgetName(typed.get()), QStringLiteral("w1"));
        double scale = 0;
        typed->get_Scale(&scale);
        QCOMPARE(scale, 2.5);

        // Names of parameters resolve to their positions.
        std::u16string member = u"Add", second = u"b", first = u"A";
        // The member's name comes first, then its parameters in any order: "b" is position 1 and
        // "A" is position 0, both matched without regard to case.
        LPOLESTR names[] = {member.data(), second.data(), first.data()};
        DISPID ids[3] = {};
        QCOMPARE(widget->GetIDsOfNames(IID_NULL, names, 3, LOCALE_USER_DEFAULT, ids), S_OK);
        QCOMPARE(ids[0], 206);
        QCOMPARE(ids[1], 1);
        QCOMPARE(ids[2], 0);
    }

    void failingMemberGivesItsCodeAndDescription()
    {
        ComPtr<ITestWidget> widget = createWidget();
        // Clears whatever an earlier call left on this thread, so the details fetched below can
        // only come from Fail.
        SetErrorInfo(0, nullptr);
        QCOMPARE(widget->Fail(BStr("The disk is full.").get()), testserver::failCode);
        com::ErrorDetails details;
        QVERIFY(com::takeErrorInfo(&details));
        QCOMPARE(details.description, QStringLiteral("The disk is full."));
        QCOMPARE(details.source, QStringLiteral("TavrinComTest.Widget"));
        QVERIFY(details.interfaceId == ITestWidget::iid);
        // GetErrorInfo handed it over: nothing is left.
        IErrorInfo* left = nullptr;
        QCOMPARE(GetErrorInfo(0, &left), S_FALSE);
        QVERIFY(!left);

        ComPtr<ISupportErrorInfo> support = widget.as<ISupportErrorInfo>();
        QVERIFY(support);
        QCOMPARE(support->InterfaceSupportsErrorInfo(ITestWidget::iid), S_OK);
        // Error information is promised per interface. S_FALSE is the answer for one that the
        // widget does not vouch for, and the call itself has not failed.
        QCOMPARE(support->InterfaceSupportsErrorInfo(ITestList::iid), S_FALSE);

        // A plain exception becomes E_UNEXPECTED with its text.
        QCOMPARE(widget->Crash(), E_UNEXPECTED);
        QVERIFY(com::takeErrorInfo(&details));
        QCOMPARE(details.description, QStringLiteral("the widget fell over"));

        // Late bound: DISP_E_EXCEPTION with the member's code and text in EXCEPINFO.
        try {
            com::call(widget.get(), QStringLiteral("Fail"), {Variant("No route to host")});
            QFAIL("the call should have failed");
        } catch (const com::ComError& e) {
            QCOMPARE(e.code(), testserver::failCode);
            QCOMPARE(e.message(), QStringLiteral("No route to host"));
        }
        std::u16string name = u"Fail";
        LPOLESTR names[] = {name.data()};
        DISPID id = 0;
        QCOMPARE(widget->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
        Variant argument("raw");
        DISPPARAMS params{argument.ptr(), nullptr, 1, 0};
        EXCEPINFO exception;
        // Cleared first so that strings left unset stay null and can be passed to SysFreeString.
        // On DISP_E_EXCEPTION the strings belong to the caller.
        std::memset(&exception, 0, sizeof exception);
        QCOMPARE(widget->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, &exception, nullptr),
                 DISP_E_EXCEPTION);
        QCOMPARE(exception.scode, testserver::failCode);
        QCOMPARE(com::toQString(exception.bstrDescription), QStringLiteral("raw"));
        // The source is the ProgID of the class, which tells a client which server object failed.
        QCOMPARE(com::toQString(exception.bstrSource), QStringLiteral("TavrinComTest.Widget"));
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrHelpFile);
    }

    void collectionItemsAndEnumeration()
    {
        ComPtr<ITestList> list = com::createInstance<ITestList>(testserver::listClassId);
        // The server creates these through the runtime by class id, as any client does.
        for (const char* name : {"a", "b", "c"}) {
            ComPtr<ITestWidget> created;
            QCOMPARE(list->CreateWidget(BStr(name).get(), created.put()), S_OK);
            QCOMPARE(widgetName(created.get()), QString::fromLatin1(name));
        }
        std::int32_t count = 0;
        QCOMPARE(list->get_Count(&count), S_OK);
        QCOMPARE(count, 3);
        // Indexes run from 0 to 2 here, so -1 and 3 lie just outside. An outside index is not an
        // error: the call returns S_OK and a null item, so callers have to check the pointer.
        for (std::int32_t outside : {-1, 3}) {
            IDispatch* item = reinterpret_cast<IDispatch*>(0x1);
            QCOMPARE(list->Item(outside, &item), S_OK);
            QVERIFY(!item);
        }

        // Item is the default member (dispid 0).
        ComPtr<IDispatch> dispatch = list.as<IDispatch>();
        // Both flags are sent, as a client does that cannot tell whether the default member is a
        // method or a property. Index 1 is the second widget, "b".
        const Variant second =
            com::invoke(dispatch.get(), DISPID_VALUE, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {Variant(1)});
        QCOMPARE(second.type(), VARTYPE(VT_DISPATCH));
        QCOMPARE(com::getProperty(second.dispatch(), QStringLiteral("Name")).toQString(),
                 QStringLiteral("b"));

        // DISPID_NEWENUM is the agreed id behind "for each" in automation languages. It returns a
        // bare IUnknown, so the enumerator interface has to be queried from it.
        const Variant enumerator = com::invoke(dispatch.get(), DISPID_NEWENUM, DISPATCH_PROPERTYGET);
        ComPtr<IEnumVARIANT> items = ComPtr<IUnknown>(enumerator.unknown()).as<IEnumVARIANT>();
        QVERIFY(items);
        Variant fetched[2];
        std::uint32_t got = 0;
        QCOMPARE(items->Next(2, fetched[0].ptr(), &got), S_OK);
        QCOMPARE(got, 2u);
        QCOMPARE(com::getProperty(fetched[1].dispatch(), QStringLiteral("Name")).toQString(),
                 QStringLiteral("b"));
        // Next writes into the slots as out parameters and does not release what they hold.
        // Without clearing them first, both widget references would leak and keep the server
        // loaded for good.
        for (Variant& v : fetched)
            v = Variant();
        // One of three items remains, so S_FALSE comes with a count of 1 and only the first slot
        // is filled.
        QCOMPARE(items->Next(2, fetched[0].ptr(), &got), S_FALSE);
        QCOMPARE(got, 1u);
        QCOMPARE(com::getProperty(fetched[0].dispatch(), QStringLiteral("Name")).toQString(),
                 QStringLiteral("c"));
        QCOMPARE(items->Reset(), S_OK);
        QCOMPARE(items->Skip(3), S_OK);
        QCOMPARE(items->Skip(1), S_FALSE);
    }

    void unregisteredClassIsReported()
    {
        const CLSID unknown = com::guid("{00000000-1111-2222-3333-444444444444}");
        // A non-null marker: the failed creation has to overwrite it with null, so that callers
        // can test the pointer instead of the code.
        IUnknown* object = reinterpret_cast<IUnknown*>(0x1);
        QCOMPARE(CoCreateInstance(unknown, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                  reinterpret_cast<void**>(&object)),
                 REGDB_E_CLASSNOTREG);
        QVERIFY(!object);
        // Only in-process servers exist here.
        QCOMPARE(CoCreateInstance(testserver::widgetClassId, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown,
                                  reinterpret_cast<void**>(&object)),
                 REGDB_E_CLASSNOTREG);

        CLSID clsid;
        QCOMPARE(CLSIDFromProgID(u"TavrinComTest.NoSuchClass", &clsid), CO_E_CLASSSTRING);
        // A ProgID cannot walk into other keys.
        QCOMPARE(CLSIDFromProgID(u"CLSID\\{6B3C1E52-2D7A-4C1B-9E55-0E7F3A9B1C02}\\InprocServer32", &clsid),
                 CO_E_CLASSSTRING);
        QCOMPARE(CLSIDFromProgID(u"", &clsid), CO_E_CLASSSTRING);
        LPOLESTR progId = nullptr;
        QCOMPARE(ProgIDFromCLSID(unknown, &progId), REGDB_E_CLASSNOTREG);
        QVERIFY(!progId);

        // The library itself knows only its own classes.
        ComPtr<ITestWidget> keepLoaded = createWidget();
        void* factory = reinterpret_cast<void*>(0x1);
        // The extra parentheses keep the commas of the template arguments from being read as
        // separators between the macro's arguments.
        QCOMPARE((callExport<HRESULT (*)(REFCLSID, REFIID, void**)>(m_server, "DllGetClassObject", unknown,
                                                                    IID_IClassFactory, &factory)),
                 CLASS_E_CLASSNOTAVAILABLE);
        QVERIFY(!factory);
    }

    // Each row is a path to register as a server, the code the creation must give, and a word the
    // error description must contain so that the cause can be found.
    void brokenServerLibraryIsReported_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<HRESULT>("expected");
        QTest::addColumn<QString>("reason");
        const QString bin = qEnvironmentVariable("TAVRIN_BIN_DIR");
        const QString scratch = qEnvironmentVariable("TAVRIN_TEST_SCRATCH");
        QTest::newRow("missing file") << scratch + "/nothing.so" << CO_E_DLLNOTFOUND << "nothing.so";
        QTest::newRow("not a library") << scratch + "/text.so" << CO_E_DLLNOTFOUND << "text.so";
        // A file of this name exists in the program folder, but a relative path is refused
        // outright, and the message says that an absolute one is needed.
        QTest::newRow("relative path") << "libcomtestserver.so" << CO_E_DLLNOTFOUND << "absolute";
        // A genuine shared library that loads without trouble but lacks the entry point for class
        // objects, hence a different code from the rows before.
        QTest::newRow("no class object export")
            << bin + "/libtavrin_platform.so" << CO_E_ERRORINDLL << "DllGetClassObject";
    }
    void brokenServerLibraryIsReported()
    {
        QFETCH(QString, path);
        QFETCH(HRESULT, expected);
        QFETCH(QString, reason);
        // Written anew for every row, though just the "not a library" row points at it.
        QFile text(qEnvironmentVariable("TAVRIN_TEST_SCRATCH") + QStringLiteral("/text.so"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a shared object\n");
        text.close();

        const CLSID broken = com::guid("{5A5A5A5A-0000-4000-8000-000000000001}");
        const QString key = QStringLiteral("CLSID\\") + guidText(broken);
        // The server path alone is enough for the runtime to try this class, so no regsvr run is
        // needed, and could not succeed with these files.
        RegistryStore::instance().writeString(RegRoot::ClassesRoot, key + "\\InprocServer32", QString(),
                                              path);
        IUnknown* object = nullptr;
        QCOMPARE(CoCreateInstance(broken, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                  reinterpret_cast<void**>(&object)),
                 expected);
        QVERIFY(!object);
        com::ErrorDetails details;
        // The runtime leaves a description besides the code, and it is checked at once, before
        // another COM call on this thread can replace it.
        QVERIFY(com::takeErrorInfo(&details));
        QVERIFY2(details.description.contains(reason), qPrintable(details.description));
        RegistryStore::instance().deleteKey(RegRoot::ClassesRoot, key);
    }

    void threadWithoutApartmentCannotCreate()
    {
        // The worker just records its results, and the comparisons follow after the join. Qt Test
        // macros return from the enclosing function on failure, which inside the lambda would skip
        // the rest of the worker and not the test.
        HRESULT withoutInit = S_OK, first = S_OK, second = S_OK, otherModel = S_OK, created = E_FAIL;
        // Takes a fresh thread, since the main thread already entered an apartment in
        // initTestCase.
        std::thread worker([&] {
            IUnknown* object = nullptr;
            withoutInit = CoCreateInstance(testserver::widgetClassId, nullptr, CLSCTX_INPROC_SERVER,
                                           IID_IUnknown, reinterpret_cast<void**>(&object));
            first = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
            second = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
            // Asking for the other threading model fails and does not count. Of the three
            // initializations two succeeded, one with S_OK and one with S_FALSE, so exactly two
            // CoUninitialize calls follow.
            otherModel = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
            created = CoCreateInstance(testserver::widgetClassId, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                       reinterpret_cast<void**>(&object));
            // The object has to go before the apartment is closed, and before the later tests that
            // expect the library to unload.
            if (object)
                object->Release();
            CoUninitialize();
            CoUninitialize();
        });
        worker.join();
        QCOMPARE(withoutInit, CO_E_NOTINITIALIZED);
        QCOMPARE(first, S_OK);
        QCOMPARE(second, S_FALSE);
        QCOMPARE(otherModel, RPC_E_CHANGED_MODE);
        QCOMPARE(created, S_OK);
    }

    void libraryUnloadsAfterTheLastRelease()
    {
        // Drops the library left over from the earlier tests. The check after it fails if one of
        // them still holds an object.
        CoFreeUnusedLibraries();
        QVERIFY(!isLoaded(m_server));

        ComPtr<ITestWidget> widget = createWidget();
        QVERIFY(isLoaded(m_server));
        QCOMPARE(canUnloadNow(m_server), S_FALSE);
        // Asks the runtime to unload while a widget is alive; the library answers that it is in
        // use and has to stay mapped, or the widget's vtable would point to nothing.
        CoFreeUnusedLibraries();
        QVERIFY(isLoaded(m_server));

        // Type information handed out keeps the library too: it calls into it.
        ComPtr<ITypeInfo> typeInfo;
        // From here on two things keep the server: the widget and its type information. They are
        // released one after the other to show that each is enough.
        QCOMPARE(widget->GetTypeInfo(0, 0, typeInfo.put()), S_OK);
        widget.reset();
        QCOMPARE(canUnloadNow(m_server), S_FALSE);
        typeInfo.reset();
        QCOMPARE(canUnloadNow(m_server), S_OK);

        // So do a held class factory and a server lock.
        ComPtr<IClassFactory> factory;
        QCOMPARE(CoGetClassObject(testserver::widgetClassId, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                                  factory.putVoid()),
                 S_OK);
        QCOMPARE(canUnloadNow(m_server), S_FALSE);
        // The lock belongs to the server as a whole, not to this factory object, so it outlasts
        // the release of the factory on the next line.
        QCOMPARE(factory->LockServer(1), S_OK);
        factory.reset();
        QCOMPARE(canUnloadNow(m_server), S_FALSE);
        CoFreeUnusedLibraries();
        QVERIFY(isLoaded(m_server));
        // Unlocking needs a factory again, and any factory of this server will do, since the lock
        // count is shared.
        QCOMPARE(CoGetClassObject(testserver::widgetClassId, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                                  factory.putVoid()),
                 S_OK);
        QCOMPARE(factory->LockServer(0), S_OK);
        factory.reset();
        QCOMPARE(canUnloadNow(m_server), S_OK);

        CoFreeUnusedLibraries();
        QVERIFY(!isLoaded(m_server));

        // The next creation loads it again.
        widget = createWidget();
        QVERIFY(widget);
        // A call on the new object shows that the reloaded library really works and is not merely
        // mapped.
        QCOMPARE(widget->put_Size(3), S_OK);
        widget.reset();
        CoFreeUnusedLibraries();
        QVERIFY(!isLoaded(m_server));
    }

    void typeLibraryReadsBackFromTheBuiltLibrary()
    {
        // Unloads the server first, so that the check below shows that reading the type library
        // did not load it.
        CoFreeUnusedLibraries();
        ComPtr<ITypeLib> typeLib = com::loadTypeLib(m_server);
        // Reading the type library does not load the server.
        QVERIFY(!isLoaded(m_server));

        TLIBATTR* attributes = nullptr;
        QCOMPARE(typeLib->GetLibAttr(&attributes), S_OK);
        QVERIFY(attributes->guid == testserver::libraryId);
        QCOMPARE(attributes->wMajorVerNum, 2);
        // The minor version is the number 17 here; the registry key writes the same value as 11 in
        // hexadecimal.
        QCOMPARE(attributes->wMinorVerNum, 17);
        QCOMPARE(attributes->lcid, 1033u);
        // The attribute block belongs to the type library and has to be given back to the same
        // object that issued it.
        typeLib->ReleaseTLibAttr(attributes);
        BStr name, help;
        // Index -1 asks about the library itself; 0 and up are its types.
        QCOMPARE(typeLib->GetDocumentation(-1, name.out(), help.out(), nullptr, nullptr), S_OK);
        QCOMPARE(name.toQString(), QStringLiteral("TavrinComTest"));
        QCOMPARE(help.toQString(), QStringLiteral("Tavrin COM Test Library"));

        // Each interface is followed by the coclass that implements it.
        const QStringList expectedTypes{"ITestWidget", "Widget", "ITestList", "List"};
        QCOMPARE(typeLib->GetTypeInfoCount(), std::uint32_t(expectedTypes.size()));
        for (int i = 0; i < expectedTypes.size(); ++i) {
            QCOMPARE(typeLib->GetDocumentation(i, name.out(), nullptr, nullptr, nullptr), S_OK);
            QCOMPARE(name.toQString(), expectedTypes[i]);
        }

        ComPtr<ITypeInfo> widgetType;
        QCOMPARE(typeLib->GetTypeInfoOfGuid(ITestWidget::iid, widgetType.put()), S_OK);
        TYPEATTR* typeAttributes = nullptr;
        QCOMPARE(widgetType->GetTypeAttr(&typeAttributes), S_OK);
        // The interface is dual, callable by vtable and by name. It is listed in its vtable form,
        // and the two flags below mark the dual nature and the automation-compatible types.
        QCOMPARE(typeAttributes->typekind, TKIND_INTERFACE);
        QCOMPARE(typeAttributes->cFuncs, 18);
        QVERIFY(typeAttributes->wTypeFlags & TYPEFLAG_FDUAL);
        QVERIFY(typeAttributes->wTypeFlags & TYPEFLAG_FOLEAUTOMATION);
        widgetType->ReleaseTypeAttr(typeAttributes);

        // Add: the eleventh member (vtable slot 7 + 10), two in-parameters (the
        // second optional) and the result.
        FUNCDESC* add = nullptr;
        QCOMPARE(widgetType->GetFuncDesc(10, &add), S_OK);
        QCOMPARE(add->memid, 206);
        QCOMPARE(add->invkind, INVOKE_FUNC);
        // IUnknown takes three slots and IDispatch four, so the interface's own members start at
        // slot 7. Index 10 gives slot 17, a byte offset of 136 with 8-byte pointers.
        QCOMPARE(add->oVft, std::int16_t(17 * sizeof(void*)));
        QCOMPARE(add->cParams, 3);
        QCOMPARE(add->lprgelemdescParam[0].tdesc.vt, VARTYPE(VT_I4));
        QCOMPARE(add->lprgelemdescParam[0].paramdesc.wParamFlags, PARAMFLAG_FIN);
        QCOMPARE(add->lprgelemdescParam[1].paramdesc.wParamFlags,
                 std::uint16_t(PARAMFLAG_FIN | PARAMFLAG_FOPT));
        // The result is described as a pointer to a 32-bit integer, so its type takes two steps:
        // VT_PTR first, then the type it points to. The function itself returns the HRESULT.
        QCOMPARE(add->lprgelemdescParam[2].tdesc.vt, VARTYPE(VT_PTR));
        QCOMPARE(add->lprgelemdescParam[2].tdesc.lptdesc->vt, VARTYPE(VT_I4));
        QCOMPARE(add->lprgelemdescParam[2].paramdesc.wParamFlags,
                 std::uint16_t(PARAMFLAG_FOUT | PARAMFLAG_FRETVAL));
        QCOMPARE(add->elemdescFunc.tdesc.vt, VARTYPE(VT_HRESULT));
        widgetType->ReleaseFuncDesc(add);

        BSTR names[4] = {};
        std::uint32_t count = 0;
        // Names come back with the member first and its parameters after it. Add, A and B make
        // three; the result parameter has no name in the list, although cParams counts it.
        QCOMPARE(widgetType->GetNames(206, names, 4, &count), S_OK);
        QCOMPARE(count, 3u);
        QCOMPARE(com::toQString(names[0]), QStringLiteral("Add"));
        QCOMPARE(com::toQString(names[2]), QStringLiteral("B"));
        // Each returned string belongs to the caller. The loop stops at count, the number of
        // entries that were really filled.
        for (std::uint32_t i = 0; i < count; ++i)
            SysFreeString(names[i]);
        QCOMPARE(widgetType->GetDocumentation(206, nullptr, help.out(), nullptr, nullptr), S_OK);
        QCOMPARE(help.toQString(), QStringLiteral("Adds two numbers"));

        ComPtr<ITypeInfo> listType;
        // Index 2 is ITestList in the order checked above, and its function 2 is the enumerator
        // property, hidden from browsers because scripts reach it through its dispid.
        QCOMPARE(typeLib->GetTypeInfo(2, listType.put()), S_OK);
        FUNCDESC* newEnum = nullptr;
        QCOMPARE(listType->GetFuncDesc(2, &newEnum), S_OK);
        QCOMPARE(newEnum->memid, DISPID_NEWENUM);
        QCOMPARE(newEnum->invkind, INVOKE_PROPERTYGET);
        QVERIFY(newEnum->wFuncFlags & FUNCFLAG_FHIDDEN);
        listType->ReleaseFuncDesc(newEnum);

        // The coclass names its default interface.
        ComPtr<ITypeInfo> listClass;
        QCOMPARE(typeLib->GetTypeInfoOfGuid(testserver::listClassId, listClass.put()), S_OK);
        HREFTYPE reference = 0;
        int flags = 0;
        // A coclass refers to its interfaces by handle. Entry 0 gives the handle, and
        // GetRefTypeInfo turns it into type information that can be asked for its name.
        QCOMPARE(listClass->GetRefTypeOfImplType(0, &reference), S_OK);
        QCOMPARE(listClass->GetImplTypeFlags(0, &flags), S_OK);
        QCOMPARE(flags, IMPLTYPEFLAG_FDEFAULT);
        ComPtr<ITypeInfo> implemented;
        QCOMPARE(listClass->GetRefTypeInfo(reference, implemented.put()), S_OK);
        QCOMPARE(implemented->GetDocumentation(MEMBERID_NIL, name.out(), nullptr, nullptr, nullptr), S_OK);
        QCOMPARE(name.toQString(), QStringLiteral("ITestList"));

        // A library read from disk describes but cannot call.
        QCOMPARE(widgetType->Invoke(reinterpret_cast<void*>(0x1), 206, DISPATCH_METHOD, nullptr, nullptr,
                                    nullptr, nullptr),
                 E_NOTIMPL);

        // Through the registration.
        ComPtr<ITypeLib> registered;
        // Version 2.3 is requested and 2.17 is found: the major number must match, and the
        // registered minor must be at least the one requested. So 2.18 and 3.0 both fail.
        QCOMPARE(LoadRegTypeLib(testserver::libraryId, 2, 3, 0, registered.put()), S_OK);
        QCOMPARE(registered->GetTypeInfoCount(), 4u);
        QCOMPARE(LoadRegTypeLib(testserver::libraryId, 2, 18, 0, registered.put()), TYPE_E_LIBNOTREGISTERED);
        QCOMPARE(LoadRegTypeLib(testserver::libraryId, 3, 0, 0, registered.put()), TYPE_E_LIBNOTREGISTERED);
        QVERIFY(!isLoaded(m_server));
    }

    void regsvrReportsFailures_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        const QString bin = qEnvironmentVariable("TAVRIN_BIN_DIR");
        // Each row starts the tool with arguments it cannot use. The first two are caught on the
        // command line, the third at the file, and the last after a real library turned out to
        // lack the registration export.
        QTest::newRow("no library") << QStringList() << "Usage: regsvr";
        QTest::newRow("unknown option") << QStringList{"-x", "lib.so"} << "Usage: regsvr";
        QTest::newRow("missing file") << QStringList{"/nonexistent/lib.so"} << "does not exist";
        QTest::newRow("not a server")
            << QStringList{bin + "/libtavrin_platform.so"} << "has no DllRegisterServer";
    }
    void regsvrReportsFailures()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const ToolRun run = runRegsvr(arguments);
        // Exactly 1, so neither a crash nor a timeout, which runRegsvr reports as -1, can pass for
        // a properly reported failure.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errors.contains(message), qPrintable(run.errors));
    }

    // Has to remain the last test, because nothing can create the server's classes once its keys
    // are gone.
    void unregisteringRemovesTheKeys()
    {
        CoFreeUnusedLibraries();
        const ToolRun run = runRegsvr({QStringLiteral("-u"), m_server});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.output, QStringLiteral("DllUnregisterServer in %1 succeeded.").arg(m_server));

        RegistryStore& store = RegistryStore::instance();
        // Covers every kind of entry the registration made: both classes, the three ProgIDs, the
        // type library and both interfaces. It checks the top key of each, so leftovers below it
        // would show as well.
        for (const QString& key :
             {QStringLiteral("CLSID\\") + guidText(testserver::widgetClassId),
              QStringLiteral("CLSID\\") + guidText(testserver::listClassId),
              QStringLiteral("TavrinComTest.Widget"), QStringLiteral("TavrinComTest.List"),
              QStringLiteral("TavrinComTest.AnyList"),
              QStringLiteral("TypeLib\\") + guidText(testserver::libraryId),
              QStringLiteral("Interface\\") + guidText(ITestWidget::iid),
              QStringLiteral("Interface\\") + guidText(ITestList::iid)})
            QVERIFY2(!store.keyExists(RegRoot::ClassesRoot, key), qPrintable(key));

        IUnknown* object = nullptr;
        // The runtime in this process has to notice what another process removed and not answer
        // from something it remembered earlier.
        QCOMPARE(CoCreateInstance(testserver::widgetClassId, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                  reinterpret_cast<void**>(&object)),
                 REGDB_E_CLASSNOTREG);

        // Unregistering what is not registered is no failure.
        QCOMPARE(runRegsvr({QStringLiteral("-u"), m_server}).exitCode, 0);
    }
};

// No window is involved, so a core application object is enough to run the tests and the child
// processes.
QTEST_GUILESS_MAIN(TestComServer)
#include "tst_comserver.moc"
