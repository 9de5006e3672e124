// The project engine as an in-process COM server: libqelvo20.so registered with regsvr into this
// test's own registry store and created by class id. This program includes the engine's interface
// header but links neither the server nor the model; the fixture project comes from qelvo20fixture.

#include "comenginetest.h"

#include "qelvo20_tlb.h"

#include "platform/com/com.h"
#include "platform/registrystore.h"

#include <QRegularExpression>
#include <QtTest>

#include <atomic>
#include <functional>
#include <thread>

using com::BStr;
using com::ComPtr;
using com::Variant;
using platform::RegistryStore;
using platform::RegRoot;

namespace cet = comenginetest;

// Lets a com::Variant travel inside a QVariant, which QTest::addColumn<Variant> and
// QFETCH(Variant, ...) need further down. The macro specialises a Qt template, so it has to stay
// at global scope and ahead of the first test that uses the type.
Q_DECLARE_METATYPE(com::Variant)

namespace {

// The description the last failing call left on this thread ("" when none).
QString takeErrorText()
{
    com::ErrorDetails details;
    // The result of takeErrorInfo decides whether details holds anything, so a thread without
    // error information gives an empty string and not an exception. Some tests call this function
    // and drop the text after a failure they expected.
    return com::takeErrorInfo(&details) ? details.description : QString();
}

// Goes through the registered class id, so it works only after initTestCase has registered the
// server and entered the apartment. Each call gives a separate engine with its own project, which
// keeps the tests independent of one another.
ComPtr<IFEN> createEngine()
{
    return com::createInstance<IFEN>(qelvo20::CLSID_FEN);
}

// An engine with the fixture project loaded; throws com::ComError on a broken call.
ComPtr<IFEN> engineWith(const QString& file)
{
    ComPtr<IFEN> fen = createEngine();
    VARIANT_BOOL ok = VARIANT_FALSE;
    // Load reports on two levels: the HRESULT says whether the call itself worked, and ok says
    // whether the file could be loaded. A missing or malformed file gives S_OK with ok false, so
    // check() alone would let it pass.
    com::check(fen->Load(BStr(file).get(), VARIANT_FALSE, &ok));
    // Turns the domain failure into an exception that carries the engine's own text, so a test
    // never goes on with an engine that has no project loaded.
    if (!ok) {
        BStr error;
        fen->get_ProjErr(error.out());
        throw com::ComError(E_FAIL, QStringLiteral("Load failed: ") + error.toQString());
    }
    return fen;
}

// Asks the engine afresh on each call, so it gives the current project even after AddProj has
// replaced an older one. A pointer kept from before the replacement answers QELVO20_E_DISCONNECTED
// instead.
ComPtr<IFENProject> projectOf(IFEN* fen)
{
    ComPtr<IFENProject> project;
    com::check(fen->get_Project(project.put()));
    return project;
}

ComPtr<IFENDatabase> databaseOf(IFEN* fen)
{
    ComPtr<IFENDatabase> database;
    // The temporary project pointer lives until the end of this full expression, which is long
    // enough for get_DB. The result is null while no schema is loaded, so callers need a loaded
    // project before they use it.
    com::check(projectOf(fen)->get_DB(database.put()));
    return database;
}

// A name that is not found is no error here: TableItem succeeds and the returned pointer is null.
// The rename test relies on that to show that the old name is gone; other callers use names that
// the fixture contains.
ComPtr<IFENTable> tableOf(IFEN* fen, const QString& name)
{
    ComPtr<IFENTable> table;
    com::check(databaseOf(fen)->TableItem(Variant(name).get(), table.put()));
    return table;
}

// Looks the field up by name through the table's Fields collection. Item gives null on a miss and
// check() does not notice that, so the name must exist in the table before the result is used.
ComPtr<IFENField> fieldOf(IFENTable* table, const QString& name)
{
    ComPtr<IFENFields> fields;
    com::check(table->get_Fields(fields.put()));
    ComPtr<IFENField> field;
    com::check(fields->Item(Variant(name).get(), field.put()));
    return field;
}

// Item on a Charts collection also makes the chart it finds the current one, as
// currentTableFieldAndChartAreEngineState shows, so this helper changes engine state. Use Seq
// where the current chart must stay as it is.
ComPtr<IFENChart> chartOf(IFENTable* table, const QString& name)
{
    ComPtr<IFENCharts> charts;
    com::check(table->get_Charts(charts.put()));
    ComPtr<IFENChart> chart;
    com::check(charts->Item(Variant(name).get(), chart.put()));
    return chart;
}

// ProjErr belongs to the last working call: a later success empties it. Read it directly after the
// call in question, before anything else has a chance to change it.
QString projectError(IFEN* fen)
{
    BStr error;
    com::check(fen->get_ProjErr(error.out()));
    return error.toQString();
}

bool isDirty(IFEN* fen)
{
    // Starts as true so that an engine that returned S_OK without writing the flag would read as
    // dirty and fail the checks that expect a clean project.
    VARIANT_BOOL dirty = VARIANT_TRUE;
    com::check(fen->IsDirty(&dirty));
    return dirty != VARIANT_FALSE;
}

template <typename I> QString readText(I* object, HRESULT (I::*getter)(BSTR*))
{
    BStr value;
    com::check((object->*getter)(value.out()));
    return value.toQString();
}

// GetV through the vtable of any object that has it.
template <typename I> Variant byName(I* object, const QString& name)
{
    // An unknown name is no failure of GetV: the call succeeds and the variant comes back empty.
    // Callers that care check for VT_EMPTY; only a failing HRESULT throws here.
    Variant value;
    com::check(object->GetV(BStr(name).get(), value.out()));
    return value;
}

// False means that the engine understood the call but refused the value, as with the text "maybe"
// for a Boolean setting. A value that can't be a setting at all, such as an object, fails the
// HRESULT and throws.
template <typename I> bool setByName(I* object, const QString& name, const Variant& value)
{
    VARIANT_BOOL ok = VARIANT_FALSE;
    com::check(object->SetV(BStr(name).get(), value.get(), &ok));
    return ok != VARIANT_FALSE;
}

// A member name of the catalogue kind in a type library's interface: every propget with a dispid from
// the catalogue's range on.
QStringList catalogueProperties(IDispatch* object)
{
    ComPtr<ITypeInfo> info;
    com::check(object->GetTypeInfo(0, LOCALE_USER_DEFAULT, info.put()));
    // The structure belongs to the type information, which must take it back through
    // ReleaseTypeAttr; deleting it here would be wrong. It has to stay valid for the whole loop,
    // because cFuncs is read from it on each round.
    TYPEATTR* attributes = nullptr;
    com::check(info->GetTypeAttr(&attributes));
    QStringList names;
    for (std::uint16_t i = 0; i < attributes->cFuncs; ++i) {
        FUNCDESC* function = nullptr;
        com::check(info->GetFuncDesc(i, &function));
        // The getter and the setter of a property are separate entries with the same dispid.
        // Taking only the getters lists a property once, and the dispid limit leaves out the
        // members that are not catalogue settings.
        if (function->invkind == INVOKE_PROPERTYGET && function->memid >= qelvo20::catalogueDispidBase) {
            BStr name;
            std::uint32_t count = 0;
            // GetNames puts the member's own name first and the parameter names after it, so room
            // for one name is enough. BStr takes ownership of the string that the call allocates.
            info->GetNames(function->memid, name.out(), 1, &count);
            names << name.toQString();
        }
        // Runs for skipped members too, since the description was handed out by GetFuncDesc
        // whether or not its name was wanted.
        info->ReleaseFuncDesc(function);
    }
    info->ReleaseTypeAttr(attributes);
    return names;
}

// Text and Booleans must agree in type as well as value, so the text "True" does not equal the
// Boolean true. Numbers are compared by value alone: 72 as VT_I4 equals 72.0 as VT_R8. A double
// holds the 32-bit integers exactly, so nothing is lost in that comparison.
bool sameValue(const Variant& a, const Variant& b)
{
    if (a.type() == VT_BSTR || b.type() == VT_BSTR)
        return a.type() == b.type() && a.toQString() == b.toQString();
    if (a.type() == VT_BOOL || b.type() == VT_BOOL)
        return a.type() == b.type() && a.toBool() == b.toBool();
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() && b.isEmpty();
    return a.toDouble() == b.toDouble();
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase first and
// cleanupTestCase last, and feeds a slot from its _data partner. The tests share the registration,
// the fixture file and the scratch folder, but each makes its own engines. Pointers to engine
// objects are kept in locals, which matters to serverStaysLoadedWhileObjectsLive: one left over
// from an earlier test would keep the library loaded.
class TestEngineServer : public QObject
{
    Q_OBJECT

private:
    // On the heap because it must be entered in initTestCase and left in cleanupTestCase, across
    // all tests between them. It stays null if an earlier check in initTestCase fails, and
    // deleting null does nothing.
    com::ApartmentScope* m_apartment = nullptr;
    // Path of the project that most tests load. They share this one file, so a test that saves
    // does so under another name or works on a fixtureCopy.
    QString m_fixture;

    // A copy of the fixture project that a test may change.
    QString fixtureCopy(const QString& name)
    {
        QString path = cet::scratchFolder() + u'/' + name;
        // QFile::copy does not overwrite, so a file left by an earlier run would make the copy
        // fail. The caller sees such a failure as an empty path.
        QFile::remove(path);
        if (!QFile::copy(m_fixture, path))
            return QString();
        // The copy takes over the permissions of its source. Setting owner read and write lets a
        // test save to it even if the fixture is read-only.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }

    // The returned pointer is borrowed: holder owns the reference and must outlive its use. The
    // collection is given as plain IDispatch so that one test body can drive three different
    // interfaces by member name. A kind other than "tables" or "fields" selects the charts.
    IDispatch* collection(IFEN* fen, const QString& kind, ComPtr<IDispatch>& holder)
    {
        const ComPtr<IFENTable> orders = tableOf(fen, QStringLiteral("Orders"));
        if (kind == QLatin1String("tables")) {
            ComPtr<IFENTables> tables;
            com::check(databaseOf(fen)->get_Tables(tables.put()));
            holder = tables;
        } else if (kind == QLatin1String("fields")) {
            ComPtr<IFENFields> fields;
            com::check(orders->get_Fields(fields.put()));
            holder = fields;
        } else {
            ComPtr<IFENCharts> charts;
            com::check(tableOf(fen, QStringLiteral("OrdersByCustomer"))->get_Charts(charts.put()));
            holder = charts;
        }
        return holder.get();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(!cet::binFolder().isEmpty(), "run through ctest");
        // Comes before registerServer, which writes to the registry store, so nothing is
        // registered unless a folder for that store has been named. A failed check in initTestCase
        // keeps the other tests from running.
        QVERIFY2(!qEnvironmentVariableIsEmpty("TAVRIN_REGISTRY_DIR"), "needs a registry store of its own");
        QVERIFY(!cet::serverPath().isEmpty());
        // Registration and fixture creation each report an exit code and error text. The text
        // becomes the failure message, since otherwise only the missing class or file would show
        // up later.
        const cet::ToolRun registration = cet::registerServer();
        QVERIFY2(registration.exitCode == 0, qPrintable(registration.errors));
        m_fixture = cet::scratchFolder() + QStringLiteral("/shop.lum");
        const cet::ToolRun fixture = cet::writeFixture(m_fixture);
        QVERIFY2(fixture.exitCode == 0, qPrintable(fixture.errors));
        // COM calls on this thread need an initialised apartment, so this precedes the first
        // createEngine. S_OK is demanded exactly: S_FALSE would mean that something had already
        // initialised COM on the thread.
        m_apartment = new com::ApartmentScope;
        QCOMPARE(m_apartment->result(), S_OK);
    }

    void cleanupTestCase()
    {
        // Interface pointers must be released before the apartment ends. The tests keep theirs in
        // local variables, so none is left by now.
        delete m_apartment;
        CoFreeUnusedLibraries();
    }

    void registrationWritesTheClassAndTheTypeLibrary()
    {
        RegistryStore& registry = RegistryStore::instance();
        const QString classKey = QStringLiteral("CLSID\\") + com::guidToString(qelvo20::CLSID_FEN);
        // The path under InprocServer32 is what COM loads on creation, so it must be this build's
        // library and not another copy.
        QCOMPARE(registry.readString(RegRoot::ClassesRoot, classKey + QStringLiteral("\\InprocServer32"), {}),
                 cet::serverPath());
        // Zeroed first, so that a lookup that wrote nothing could not match the class id by
        // chance.
        CLSID fromProgId{};
        QCOMPARE(CLSIDFromProgID(u"qelvo20.FEN", &fromProgId), S_OK);
        QVERIFY(fromProgId == qelvo20::CLSID_FEN);
        // The engine's other classes are only made by the engine.
        QVERIFY(!registry.keyExists(RegRoot::ClassesRoot,
                                    QStringLiteral("CLSID\\") + com::guidToString(qelvo20::CLSID_FENTable)));

        ComPtr<ITypeLib> library;
        // Finds the library through its registered id and version and not through a file path, so
        // success also shows that the type library was registered.
        QCOMPARE(LoadRegTypeLib(qelvo20::LIBID_qelvo20, qelvo20::libraryMajorVersion,
                                qelvo20::libraryMinorVersion, 0, library.put()),
                 S_OK);
        // Looks a type up by GUID, which may be an interface id or a class id, and gives its flags
        // back while writing its name to *name. Each call overwrites the name, so the comparison
        // of a name has to follow its own call directly.
        const auto typeFlags = [&](const GUID& guid, QString* name) {
            ComPtr<ITypeInfo> info;
            com::check(library->GetTypeInfoOfGuid(guid, info.put()));
            BStr typeName;
            // MEMBERID_NIL asks for the documentation of the type itself and not of one of its
            // members.
            com::check(info->GetDocumentation(MEMBERID_NIL, typeName.out(), nullptr, nullptr, nullptr));
            *name = typeName.toQString();
            TYPEATTR* attributes = nullptr;
            com::check(info->GetTypeAttr(&attributes));
            // Copied out before ReleaseTypeAttr, because the structure may not be read after it
            // has been given back.
            const std::uint16_t flags = attributes->wTypeFlags;
            info->ReleaseTypeAttr(attributes);
            return flags;
        };
        QString name;
        QVERIFY(typeFlags(IFEN::iid, &name) & TYPEFLAG_FDUAL);
        QCOMPARE(name, QStringLiteral("_FEN"));
        QVERIFY(typeFlags(qelvo20::CLSID_FEN, &name) & TYPEFLAG_FCANCREATE);
        QCOMPARE(name, QStringLiteral("FEN"));
        // The table class is described in the library for its type information but is not marked
        // as creatable. This agrees with the registry, where its class id has no key.
        QVERIFY(!(typeFlags(qelvo20::CLSID_FENTable, &name) & TYPEFLAG_FCANCREATE));
        QCOMPARE(name, QStringLiteral("FENTable"));
        QVERIFY(typeFlags(IFENTable::iid, &name) & TYPEFLAG_FDUAL);
        QCOMPARE(name, QStringLiteral("_FENTable"));
    }

    void createsByClassIdAndProgIdAndExportsOnlyTheEntryPoints()
    {
        const ComPtr<IFEN> first = createEngine();
        QVERIFY(first);
        CLSID clsid{};
        QCOMPARE(CLSIDFromProgID(u"qelvo20.FEN", &clsid), S_OK);
        ComPtr<IFEN> second;
        QCOMPARE(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IFEN::iid, second.putVoid()), S_OK);
        // The class factory must make a new object per request; two callers sharing one engine
        // would share its project as well.
        QVERIFY(second.get() != first.get());

        // Clients ask this interface before they use the thread's error information, so without an
        // S_OK for the interface the error descriptions would go unread.
        const ComPtr<ISupportErrorInfo> errorInfo = first.as<ISupportErrorInfo>();
        QVERIFY(errorInfo);
        QCOMPARE(errorInfo->InterfaceSupportsErrorInfo(IFEN::iid), S_OK);
        ComPtr<IUnknown> table;
        QCOMPARE(CoCreateInstance(qelvo20::CLSID_FENTable, nullptr, CLSCTX_INPROC_SERVER, IUnknown::iid,
                                  table.putVoid()),
                 REGDB_E_CLASSNOTREG);

        // Each FEN is an engine of its own.
        com::check(first->AddProj(BStr("First").get()));
        // Both projects are added before either name is read. If the engines shared state, the
        // check for "First" would find "Second".
        com::check(second->AddProj(BStr("Second").get()));
        QCOMPARE(readText(projectOf(first.get()).get(), &IFENProject::get_ProjName), QStringLiteral("First"));
        QCOMPARE(readText(projectOf(second.get()).get(), &IFENProject::get_ProjName),
                 QStringLiteral("Second"));

        const QString server = cet::serverPath();
        for (const char* name :
             {"DllGetClassObject", "DllCanUnloadNow", "DllRegisterServer", "DllUnregisterServer"})
            QVERIFY2(cet::exports(server, name), name);
        // The model inside stays private to the library.
        QVERIFY(!cet::exports(server, "_ZN5qelvo3FENC1Ev"));
        QVERIFY(!cet::exports(server, "_ZN5qelvo3FEN7AddProjERK7QString"));
    }

    void projectLifeCycleReplacesTheProjectObject()
    {
        const ComPtr<IFEN> fen = createEngine();
        // Set to the opposite of the expected value, so that the comparison fails if the getter
        // succeeds without writing its result.
        VARIANT_BOOL initialised = VARIANT_TRUE;
        QCOMPARE(fen->get_ProjInit(&initialised), S_OK);
        QCOMPARE(initialised, VARIANT_FALSE);
        // A fresh engine already has a project object although ProjInit is false. It is held here
        // across AddProj to see what becomes of it.
        const ComPtr<IFENProject> before = projectOf(fen.get());
        QVERIFY(before);

        QCOMPARE(fen->AddProj(BStr("Shop").get()), S_OK);
        QCOMPARE(fen->get_ProjInit(&initialised), S_OK);
        QCOMPARE(initialised, VARIANT_TRUE);
        const ComPtr<IFENProject> project = projectOf(fen.get());
        QCOMPARE(readText(project.get(), &IFENProject::get_ProjName), QStringLiteral("Shop"));
        QVERIFY(QRegularExpression(QStringLiteral("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$"),
                                   QRegularExpression::CaseInsensitiveOption)
                    .match(readText(project.get(), &IFENProject::get_ProjID))
                    .hasMatch());
        ComPtr<IFENDatabase> database;
        QCOMPARE(project->get_DB(database.put()), S_OK);
        QVERIFY(!database); // nil before a schema is loaded

        // The project object that AddProj replaced is no longer the engine's.
        BStr name;
        // The test still holds a reference, so the COM object is alive, but its link to the engine
        // has been cut. It must answer with an error code of its own and not with data of the new
        // project.
        QCOMPARE(before->get_ProjName(name.out()), qelvo20::QELVO20_E_DISCONNECTED);
        QVERIFY(!name.get());
        QVERIFY(takeErrorText().contains(QStringLiteral("no longer part")));

        QCOMPARE(fen->DeleteProj(), S_OK);
        QCOMPARE(fen->get_ProjInit(&initialised), S_OK);
        QCOMPARE(initialised, VARIANT_FALSE);
        // DeleteProj cuts off the project object in the same way as AddProj did with the one
        // before it.
        QCOMPARE(project->get_ProjName(name.out()), qelvo20::QELVO20_E_DISCONNECTED);
        takeErrorText();
    }

    void collectionsAreOneBasedAndGiveNilOnAMiss_data()
    {
        // The property that holds a member's name differs between the collections, so each row
        // names it, along with a member that the fixture is known to contain.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("nameProperty");
        QTest::addColumn<QString>("member");
        QTest::newRow("tables") << "tables"
                                << "TblName"
                                << "Customers";
        QTest::newRow("fields") << "fields"
                                << "FldName"
                                << "OrderDate";
        QTest::newRow("charts") << "charts"
                                << "ChartName"
                                << "OrdersPerCustomer";
    }

    void collectionsAreOneBasedAndGiveNilOnAMiss()
    {
        QFETCH(QString, kind);
        QFETCH(QString, nameProperty);
        QFETCH(QString, member);
        const ComPtr<IFEN> fen = engineWith(m_fixture);
        ComPtr<IDispatch> holder;
        // Points into what holder owns, so holder has to stay in scope until the last use of
        // items.
        IDispatch* items = collection(fen.get(), kind, holder);
        const int count = com::getProperty(items, QStringLiteral("Count")).toInt();
        QVERIFY(count > 0);

        // Seq takes a position only. A miss arrives as a variant without an object, which is
        // turned into "<nil>" so that a failing QCOMPARE shows it; calling getProperty on it would
        // not work.
        const auto nameAt = [&](const Variant& position) {
            const Variant item = com::call(items, QStringLiteral("Seq"), {position});
            return item.dispatch() ? com::getProperty(item.dispatch(), nameProperty).toQString()
                                   : QStringLiteral("<nil>");
        };
        // Positions run from 1 to Count. In a collection of 3, the values 0, -1 and 4 give nil
        // while 1 and 3 give a member, and being out of range is not an error.
        QCOMPARE(nameAt(std::int32_t(0)), QStringLiteral("<nil>"));
        QCOMPARE(nameAt(std::int32_t(-1)), QStringLiteral("<nil>"));
        QCOMPARE(nameAt(std::int32_t(count + 1)), QStringLiteral("<nil>"));
        QVERIFY(nameAt(std::int32_t(count)) != QStringLiteral("<nil>"));
        const QString first = nameAt(std::int32_t(1));
        QVERIFY(first != QStringLiteral("<nil>"));

        // Item takes either a position or a name in the same parameter, so the type of the variant
        // decides how it is read.
        const auto itemName = [&](const Variant& key) {
            const Variant item = com::call(items, QStringLiteral("Item"), {key});
            return item.dispatch() ? com::getProperty(item.dispatch(), nameProperty).toQString()
                                   : QStringLiteral("<nil>");
        };
        QCOMPARE(itemName(std::int32_t(1)), first);
        // Callers without an integer type pass numbers as VT_R8, so 1.0 must be taken as position
        // 1 and not as a name.
        QCOMPARE(itemName(Variant(double(1))), first);
        QCOMPARE(itemName(member), member);
        // Names are matched without regard to case, but the member keeps its stored spelling:
        // "CUSTOMERS" finds "Customers".
        QCOMPARE(itemName(member.toUpper()), member);
        QCOMPARE(itemName(std::int32_t(0)), QStringLiteral("<nil>"));
        QCOMPARE(itemName(std::int32_t(count + 1)), QStringLiteral("<nil>"));
        QCOMPARE(itemName(QStringLiteral("NoSuchMember")), QStringLiteral("<nil>"));
        // An empty key matches nothing and gives nil, the same as an unknown name.
        QCOMPARE(itemName(Variant()), QStringLiteral("<nil>"));
        // Item is the collection's default member.
        const Variant byDefault =
            com::invoke(items, DISPID_VALUE, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {member});
        // Checked before the next line reads a property, because a nil result has no object to
        // ask.
        QVERIFY(byDefault.dispatch());
        QCOMPARE(com::getProperty(byDefault.dispatch(), nameProperty).toQString(), member);
    }

    void currentTableFieldAndChartAreEngineState()
    {
        const ComPtr<IFEN> fen = engineWith(m_fixture);
        const ComPtr<IFENDatabase> database = databaseOf(fen.get());
        ComPtr<IFENTables> tables;
        QCOMPARE(database->get_Tables(tables.put()), S_OK);
        VARIANT_BOOL found = VARIANT_FALSE;
        // Unlike TableItem, SetItem moves the current table. It is given "orders" and curName then
        // reports the stored spelling "Orders".
        QCOMPARE(tables->SetItem(BStr("orders").get(), &found), S_OK);
        QCOMPARE(found, VARIANT_TRUE);
        QCOMPARE(readText(tables.get(), &IFENTables::get_curName), QStringLiteral("Orders"));
        // TableItem finds without moving the current table; another Tables object sees the same state.
        QVERIFY(tableOf(fen.get(), QStringLiteral("Customers")));
        ComPtr<IFENTables> again;
        QCOMPARE(database->get_Tables(again.put()), S_OK);
        QCOMPARE(readText(again.get(), &IFENTables::get_curName), QStringLiteral("Orders"));
        // A miss is not neutral: the call succeeds with found false, and the current table is
        // cleared instead of staying on Orders.
        QCOMPARE(tables->SetItem(BStr("NoSuchTable").get(), &found), S_OK);
        QCOMPARE(found, VARIANT_FALSE);
        QCOMPARE(readText(tables.get(), &IFENTables::get_curName), QString());

        const ComPtr<IFENTable> report = tableOf(fen.get(), QStringLiteral("OrdersByCustomer"));
        ComPtr<IFENCharts> charts;
        QCOMPARE(report->get_Charts(charts.put()), S_OK);
        QCOMPARE(readText(charts.get(), &IFENCharts::get_curName), QString());
        ComPtr<IFENChart> chart;
        QCOMPARE(charts->Seq(1, chart.put()), S_OK);
        QCOMPARE(readText(charts.get(), &IFENCharts::get_curName), QString()); // Seq does not
        // Item moves the current chart as a side effect of finding it, so looking something up by
        // name and walking with Seq are not interchangeable.
        QCOMPARE(charts->Item(Variant("OrdersPerCustomer").get(), chart.put()), S_OK);
        QCOMPARE(readText(charts.get(), &IFENCharts::get_curName), QStringLiteral("OrdersPerCustomer"));

        ComPtr<IFENFields> fields;
        QCOMPARE(tableOf(fen.get(), QStringLiteral("Orders"))->get_Fields(fields.put()), S_OK);
        QCOMPARE(fields->SetItem(BStr("Freight").get(), &found), S_OK);
        QCOMPARE(readText(fields.get(), &IFENFields::get_curName), QStringLiteral("Freight"));
        QCOMPARE(fields->FieldExist(BStr("freight").get(), &found), S_OK);
        QCOMPARE(found, VARIANT_TRUE);
        // The current table, chart and field are engine state and not project data, so moving them
        // must not ask the user to save.
        QVERIFY(!isDirty(fen.get()));
    }

    void typedAccessorsAndNamesReachTheSameSetting()
    {
        const ComPtr<IFEN> fen = engineWith(m_fixture);
        const ComPtr<IFENProject> project = projectOf(fen.get());
        const ComPtr<IFENTable> orders = tableOf(fen.get(), QStringLiteral("Orders"));
        const ComPtr<IFENField> freight = fieldOf(orders.get(), QStringLiteral("Freight"));
        const ComPtr<IFENChart> chart = chartOf(tableOf(fen.get(), QStringLiteral("OrdersByCustomer")).get(),
                                                QStringLiteral("OrdersPerCustomer"));

        // Through the vtable ...
        const QString caption = QStringLiteral("Orders\r\nof all | customers {\"a\":1}");
        // The caption mixes a line break, a separator and JSON characters, so any escaping or
        // splitting between the typed and the named route would show up as a difference.
        QCOMPARE(orders->put_TblCaption(BStr(caption).get()), S_OK);
        QCOMPARE(orders->put_TblAnonymous(72), S_OK);
        QCOMPARE(orders->put_TblGen(VARIANT_FALSE), S_OK);
        QCOMPARE(freight->put_FldSize(18), S_OK);
        QCOMPARE(freight->put_FldIsPrimaryKey(VARIANT_TRUE), S_OK);
        QCOMPARE(chart->put_ChartType(1205), S_OK);
        // 5000000000 is above 2147483647, the largest 32-bit integer, so the value would be
        // damaged if it passed through VT_I4 anywhere. The setting travels as a double and is
        // accepted because it is whole.
        QCOMPARE(project->put_SmtpServerPort(5000000000.0), S_OK);
        QCOMPARE(fen->put_GitUserName(BStr("ann").get()), S_OK);

        // ... read by name ...
        QCOMPARE(byName(orders.get(), QStringLiteral("TblCaption")).toQString(), caption);
        // Setting names are found regardless of case, just like member names.
        QCOMPARE(byName(orders.get(), QStringLiteral("tblanonymous")).toInt(), 72);
        const Variant gen = byName(orders.get(), QStringLiteral("TblGen"));
        QCOMPARE(gen.type(), VARTYPE(VT_BOOL));
        QCOMPARE(gen.get().boolVal, VARIANT_FALSE);
        QCOMPARE(byName(freight.get(), QStringLiteral("FldSize")).toInt(), 18);
        const Variant key = byName(freight.get(), QStringLiteral("FldIsPrimaryKey"));
        QCOMPARE(key.type(), VARTYPE(VT_BOOL));
        // The raw field is compared because VARIANT_TRUE is -1. A C++ true stored as 1 would look
        // right in most conditions and still fail here.
        QCOMPARE(key.get().boolVal, VARIANT_TRUE);
        QCOMPARE(byName(chart.get(), QStringLiteral("ChartType")).toInt(), 1205);
        QCOMPARE(byName(project.get(), QStringLiteral("SmtpServerPort")).toDouble(), 5000000000.0);
        QCOMPARE(byName(fen.get(), QStringLiteral("GitUserName")).toQString(), QStringLiteral("ann"));

        // ... and late-bound, by name through IDispatch.
        QCOMPARE(com::getProperty(orders.get(), QStringLiteral("TblCaption")).toQString(), caption);
        // The opposite direction from the checks above: written late-bound and read back through
        // the typed getter.
        com::setProperty(freight.get(), QStringLiteral("FldCaption"), Variant(QStringLiteral("Fracht")));
        QCOMPARE(readText(freight.get(), &IFENField::get_FldCaption), QStringLiteral("Fracht"));
        com::setProperty(orders.get(), QStringLiteral("TblGen"), Variant(true));
        VARIANT_BOOL generated = VARIANT_FALSE;
        QCOMPARE(orders->get_TblGen(&generated), S_OK);
        QCOMPARE(generated, VARIANT_TRUE);

        // A whole number is needed where the catalogue keeps 64 bits.
        QCOMPARE(project->put_SmtpServerPort(2.5), E_INVALIDARG);
        QVERIFY(!takeErrorText().isEmpty());
    }

    // Every catalogue setting of the type library: written through IDispatch by its dispid, read back
    // by name (GetV) and through the typed getter's dispid, so that each catalogue line's description
    // entry, typed member and name agree.
    void everyCatalogueSettingRoundTrips_data()
    {
        QTest::addColumn<QString>("object");
        QTest::newRow("FEN") << "FEN";
        QTest::newRow("project") << "project";
        QTest::newRow("database") << "database";
        QTest::newRow("table") << "table";
        QTest::newRow("field") << "field";
        QTest::newRow("chart") << "chart";
    }

    void everyCatalogueSettingRoundTrips()
    {
        QFETCH(QString, object);
        // A new engine for each row, so values written to one object can't leak into the checks of
        // the next.
        const ComPtr<IFEN> fen = engineWith(m_fixture);
        ComPtr<IDispatch> target;
        if (object == QLatin1String("FEN"))
            target = fen;
        else if (object == QLatin1String("project"))
            target = projectOf(fen.get());
        else if (object == QLatin1String("database"))
            target = databaseOf(fen.get());
        else if (object == QLatin1String("table"))
            target = tableOf(fen.get(), QStringLiteral("Orders"));
        else if (object == QLatin1String("field"))
            target = fieldOf(tableOf(fen.get(), QStringLiteral("Orders")).get(), QStringLiteral("Freight"));
        else
            target = chartOf(tableOf(fen.get(), QStringLiteral("OrdersByCustomer")).get(),
                             QStringLiteral("OrdersPerCustomer"));
        // The names come from the type library and not from a list in this test, so a setting
        // added to the catalogue is covered without a change here.
        const QStringList names = catalogueProperties(target.get());
        // Keeps the test from passing on an empty list. It also makes the limit at the end
        // workable: with 3 names or fewer, a quarter rounds down to 0 and no count of refusals
        // could be below it.
        QVERIFY(names.size() > 3);
        const auto getV = [&](const QString& name) {
            return com::call(target.get(), QStringLiteral("GetV"), {Variant(name)});
        };

        int refused = 0;
        for (int i = 0; i < names.size(); ++i) {
            const QString& name = names.at(i);
            const Variant before = com::getProperty(target.get(), name);
            // GetV may be empty where the typed getter has a value, because an unset setting reads
            // as a default through its typed member and as nothing by name.
            QVERIFY2(sameValue(before, getV(name)) || getV(name).isEmpty(), qPrintable(name));
            Variant written;
            // The type of the current value stands for the type of the setting and selects the new
            // one. The index goes into numbers and texts: setting 3 gets 103 or 4000000003, so two
            // settings that share one store by mistake give themselves away.
            switch (before.type()) {
            case VT_BSTR:
                written = Variant(QStringLiteral("%1-%2\r\nsecond line").arg(name).arg(i));
                break;
            case VT_I4:
                written = Variant(std::int32_t(100 + i));
                break;
            case VT_R8:
                // Lies beyond the 32-bit range, so a setting kept in 64 bits is tested as such; a
                // double still holds the number exactly.
                written = Variant(double(4000000000.0 + i));
                break;
            case VT_BOOL:
                // Inverts what is there, since writing the same Boolean would prove nothing.
                written = Variant(!before.toBool());
                break;
            default:
                // Reached for a type without a test value. Failing here forces a new catalogue
                // type to be given a case above, where skipping it would leave it untested.
                QFAIL(qPrintable(
                    QStringLiteral("%1 reads as %2").arg(name, com::variantTypeName(before.type()))));
            }
            try {
                com::setProperty(target.get(), name, written);
            } catch (const com::ComError& e) {
                // Only settings that the engine works out itself refuse a value.
                QVERIFY2(e.code() == E_ACCESSDENIED, qPrintable(name + u' ' + e.message()));
                // A refusal must leave the old value in place. The loop then moves on, since the
                // written value can't be expected in the checks below.
                QVERIFY2(sameValue(com::getProperty(target.get(), name), before), qPrintable(name));
                ++refused;
                continue;
            }
            // Read back at once, before the next write, through two independent routes: the
            // setting's own dispid and its name.
            QVERIFY2(sameValue(com::getProperty(target.get(), name), written), qPrintable(name));
            QVERIFY2(sameValue(getV(name), written), qPrintable(name));
        }
        // Integer division rounds down, so 22 settings allow at most 4 refusals, because 22 / 4 is
        // 5. Without a limit, an object that refused everything would pass.
        QVERIFY(refused < names.size() / 4);
    }

    void byNameConvertsTheWayTheCatalogueSays_data()
    {
        // In each row, accepted is what SetV must return and expected is what GetV must give
        // afterwards. For a refused value, expected is therefore what the setting still reads,
        // such as true after "maybe", and not a conversion of the value.
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("name");
        QTest::addColumn<Variant>("value");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<Variant>("expected");
        QTest::newRow("Boolean from VT_BOOL false") << "table"
                                                    << "TblGen" << Variant(false) << true << Variant(false);
        QTest::newRow("Boolean from text True") << "table"
                                                << "TblGen" << Variant("True") << true << Variant(true);
        QTest::newRow("Boolean from text fALSE") << "table"
                                                 << "TblGen" << Variant("fALSE") << true << Variant(false);
        QTest::newRow("Boolean from -1") << "field"
                                         << "FldReq" << Variant(std::int32_t(-1)) << true << Variant(true);
        QTest::newRow("Boolean from 0") << "field"
                                        << "FldReq" << Variant(std::int32_t(0)) << true << Variant(false);
        QTest::newRow("Boolean from other text") << "table"
                                                 << "TblGen" << Variant("maybe") << false << Variant(true);
        QTest::newRow("Integer from text")
            << "table"
            << "TblAnonymous" << Variant("72") << true << Variant(std::int32_t(72));
        // The 0 is what the setting reads after the refusal. The accepted flag is what tells this
        // apart from a bad text being silently turned into 0.
        QTest::newRow("Integer from bad text")
            << "table"
            << "TblAnonymous" << Variant("seven") << false << Variant(std::int32_t(0));
        QTest::newRow("text kept exactly")
            << "field"
            << "FldTagValues" << Variant("a,b\r\nc|d") << true << Variant("a,b\r\nc|d");
        // A table stores names that the catalogue doesn't list and gives them back unchanged, so a
        // misspelt name is accepted by SetV and not reported.
        QTest::newRow("unknown name of a table is kept")
            << "table"
            << "CalendarStartField" << Variant("OrderDate") << true << Variant("OrderDate");
        QTest::newRow("project variable Boolean")
            << "FEN"
            << "UseProjectVersioning" << Variant(true) << true << Variant(true);
        QTest::newRow("free project variable") << "FEN"
                                               << "MyTemplateSetting" << Variant("x") << true << Variant("x");
        QTest::newRow("project setting through FEN")
            << "FEN"
            << "SecType" << Variant("Hard Code") << true << Variant("Hard Code");
        // By name the refusal is a false result, while the typed put_TblVar in
        // computedSettingsAndTakenNamesAreNotWritten fails with E_ACCESSDENIED.
        QTest::newRow("computed setting refused") << "table"
                                                  << "TblVar" << Variant("x") << false << Variant("Orders");
    }

    void byNameConvertsTheWayTheCatalogueSays()
    {
        QFETCH(QString, object);
        QFETCH(QString, name);
        QFETCH(Variant, value);
        QFETCH(bool, accepted);
        QFETCH(Variant, expected);
        const ComPtr<IFEN> fen = engineWith(m_fixture);
        const ComPtr<IFENTable> orders = tableOf(fen.get(), QStringLiteral("Orders"));
        ComPtr<IDispatch> target;
        if (object == QLatin1String("FEN"))
            target = fen;
        else if (object == QLatin1String("table"))
            target = orders;
        else
            target = fieldOf(orders.get(), QStringLiteral("Freight"));
        // Called through IDispatch, where the success flag comes back as the result of the call
        // and not through a pointer. Its type is checked too, since a script would see a number
        // instead of a Boolean.
        const Variant ok = com::call(target.get(), QStringLiteral("SetV"), {Variant(name), value});
        QCOMPARE(ok.type(), VARTYPE(VT_BOOL));
        QCOMPARE(ok.toBool(), accepted);
        const Variant read = com::call(target.get(), QStringLiteral("GetV"), {Variant(name)});
        QVERIFY2(sameValue(read, expected),
                 qPrintable(read.isEmpty() ? QStringLiteral("<empty>") : read.toQString()));
    }

    void unknownNamesReadEmptyAndObjectsAreNoValues()
    {
        const ComPtr<IFEN> fen = engineWith(m_fixture);
        const ComPtr<IFENTable> orders = tableOf(fen.get(), QStringLiteral("Orders"));
        QCOMPARE(byName(orders.get(), QStringLiteral("NoSuchSetting")).type(), VARTYPE(VT_EMPTY));
        QCOMPARE(byName(fen.get(), QStringLiteral("NoSuchVariable")).type(), VARTYPE(VT_EMPTY));
        // Project variables start unset, so that each reader's own default applies.
        QCOMPARE(byName(fen.get(), QStringLiteral("GitAutoFetch")).type(), VARTYPE(VT_EMPTY));
        VARIANT_BOOL ok = VARIANT_TRUE;
        // An object can't be stored as a setting, so this is a wrong call and fails with an
        // HRESULT. A value of a usable type that can't be converted gives S_OK and false instead.
        const Variant object(static_cast<IDispatch*>(orders.get()));
        QCOMPARE(orders->SetV(BStr("TblCaption").get(), object.get(), &ok), DISP_E_TYPEMISMATCH);
        QVERIFY(!takeErrorText().isEmpty());
        QVERIFY(!isDirty(fen.get()));
    }

    void computedSettingsAndTakenNamesAreNotWritten()
    {
        const ComPtr<IFEN> fen = engineWith(m_fixture);
        const ComPtr<IFENTable> orders = tableOf(fen.get(), QStringLiteral("Orders"));
        // The getter works but the setter always refuses, because the engine derives this value.
        // The error text must name the setting so that the caller can tell which assignment
        // failed.
        QCOMPARE(orders->put_TblVar(BStr("x").get()), E_ACCESSDENIED);
        QVERIFY(takeErrorText().contains(QStringLiteral("TblVar")));
        QVERIFY(!isDirty(fen.get()));

        // A rename to a name another object has is refused and said in ProjErr.
        QCOMPARE(orders->put_TblName(BStr("Customers").get()), S_OK);
        // The typed setter has no success flag, so S_OK alone doesn't say that the rename took
        // place. A caller has to read the name back or look at ProjErr.
        QCOMPARE(readText(orders.get(), &IFENTable::get_TblName), QStringLiteral("Orders"));
        QVERIFY(projectError(fen.get()).contains(QStringLiteral("Customers")));

        ComPtr<IFENTables> tables;
        QCOMPARE(databaseOf(fen.get())->get_Tables(tables.put()), S_OK);
        std::int32_t count = 0;
        QCOMPARE(tables->get_Count(&count), S_OK);
        VARIANT_BOOL changed = VARIANT_TRUE;
        // The new name "customers" collides with "Customers", because names that differ only in
        // case count as the same.
        QCOMPARE(tables->Change(BStr("Orders").get(), BStr("customers").get(), &changed), S_OK);
        QCOMPARE(changed, VARIANT_FALSE);
        QVERIFY(!projectError(fen.get()).isEmpty());
        QCOMPARE(tables->Change(BStr("Orders").get(), BStr("Sales").get(), &changed), S_OK);
        QCOMPARE(changed, VARIANT_TRUE);
        // The successful rename has emptied the message left by the refused one, so ProjErr can be
        // tested after each call without being reset first.
        QCOMPARE(projectError(fen.get()), QString());
        // The held object follows its new name; the old name finds nothing.
        QCOMPARE(readText(orders.get(), &IFENTable::get_TblName), QStringLiteral("Sales"));
        QVERIFY(!tableOf(fen.get(), QStringLiteral("Orders")));
        QVERIFY(tableOf(fen.get(), QStringLiteral("Sales")));
        std::int32_t after = 0;
        QCOMPARE(tables->get_Count(&after), S_OK);
        // A rename keeps the number of tables, which would not hold if it added the new name and
        // left the old one behind.
        QCOMPARE(after, count);
    }

    void objectsThatLeftTheProjectFailCleanly()
    {
        const ComPtr<IFEN> fen = engineWith(m_fixture);
        const ComPtr<IFENDatabase> database = databaseOf(fen.get());
        const ComPtr<IFENTable> orders = tableOf(fen.get(), QStringLiteral("Orders"));
        // The collection, a field and a second table are fetched before the deletion. They stand
        // for the objects a client may still hold when the table goes.
        ComPtr<IFENFields> fields;
        QCOMPARE(orders->get_Fields(fields.put()), S_OK);
        const ComPtr<IFENField> freight = fieldOf(orders.get(), QStringLiteral("Freight"));
        const ComPtr<IFENTable> customers = tableOf(fen.get(), QStringLiteral("Customers"));

        ComPtr<IFENTables> tables;
        QCOMPARE(database->get_Tables(tables.put()), S_OK);
        VARIANT_BOOL deleted = VARIANT_FALSE;
        QCOMPARE(tables->Delete(BStr("Orders").get(), &deleted), S_OK);
        QCOMPARE(deleted, VARIANT_TRUE);

        BStr name("stale");
        QCOMPARE(orders->get_TblName(name.out()), qelvo20::QELVO20_E_DISCONNECTED);
        // A failing getter must leave a null string, so that a caller who ignores the error code
        // doesn't go on with an old name.
        QVERIFY(!name.get());
        // The text still names the table although it is gone, so the object has to know its name
        // without asking the project.
        QVERIFY(takeErrorText().contains(QStringLiteral("table \"Orders\"")));
        QCOMPARE(orders->put_TblCaption(BStr("x").get()), qelvo20::QELVO20_E_DISCONNECTED);
        std::int32_t count = -1;
        // Being cut off spreads downwards: the Fields collection and each field of the deleted
        // table stop answering along with the table itself.
        QCOMPARE(fields->get_Count(&count), qelvo20::QELVO20_E_DISCONNECTED);
        QCOMPARE(freight->get_FldName(name.out()), qelvo20::QELVO20_E_DISCONNECTED);
        QVERIFY(takeErrorText().contains(QStringLiteral("Orders")));
        // Late-bound callers get the same code.
        try {
            com::getProperty(freight.get(), QStringLiteral("FldCaption"));
            // Reached only if no exception was thrown, which would mean that the late-bound route
            // hides the error code.
            QFAIL("a field of a deleted table answered");
        } catch (const com::ComError& e) {
            QCOMPARE(e.code(), qelvo20::QELVO20_E_DISCONNECTED);
        }
        // The rest of the project is untouched; deleting again is a domain failure.
        QCOMPARE(readText(customers.get(), &IFENTable::get_TblName), QStringLiteral("Customers"));
        QCOMPARE(tables->Delete(BStr("Orders").get(), &deleted), S_OK);
        QCOMPARE(deleted, VARIANT_FALSE);
        QVERIFY(!projectError(fen.get()).isEmpty());

        // Unloading the schema takes the database and everything in it.
        QCOMPARE(fen->UnLoadDB(), S_OK);
        QCOMPARE(database->get_TableCount(&count), qelvo20::QELVO20_E_DISCONNECTED);
        QCOMPARE(customers->get_TblName(name.out()), qelvo20::QELVO20_E_DISCONNECTED);
        // The message names what was removed. Customers was never deleted itself, so its text
        // speaks of the database it went with.
        QVERIFY(takeErrorText().contains(QStringLiteral("database")));
        // The engine object is not part of the schema and goes on answering, now with a count of
        // 0.
        QCOMPARE(fen->get_DBCnt(&count), S_OK);
        QCOMPARE(count, 0);
    }

    void saveAndLoadThroughTheEngineKeepEveryValue()
    {
        const QString first = cet::scratchFolder() + QStringLiteral("/roundtrip1.lum");
        const QString second = cet::scratchFolder() + QStringLiteral("/roundtrip2.lum");
        const QString caption = QStringLiteral("Line one\r\nLine two|{\"json\":[1,2]}");
        {
            // This engine lives only inside the block. It is gone before the saved file is loaded,
            // so the caption read later can have come only from the file.
            const ComPtr<IFEN> fen = engineWith(m_fixture);
            QCOMPARE(tableOf(fen.get(), QStringLiteral("Orders"))->put_TblCaption(BStr(caption).get()), S_OK);
            QVERIFY(isDirty(fen.get()));
            VARIANT_BOOL saved = VARIANT_FALSE;
            QCOMPARE(fen->Save(BStr(first).get(), &saved), S_OK);
            QVERIFY2(saved, qPrintable(projectError(fen.get())));
            // Saving clears the dirty flag, also when the project goes to a new path.
            QVERIFY(!isDirty(fen.get()));
        }
        const ComPtr<IFEN> fen = engineWith(first);
        QCOMPARE(readText(tableOf(fen.get(), QStringLiteral("Orders")).get(), &IFENTable::get_TblCaption),
                 caption);
        QVERIFY(!isDirty(fen.get()));
        VARIANT_BOOL saved = VARIANT_FALSE;
        QCOMPARE(fen->Save(BStr(second).get(), &saved), S_OK);
        QVERIFY(saved);
        // Loading and saving without a change must reproduce the file byte for byte. Anything that
        // varies between saves, such as a time stamp or an unstable order of entries, would break
        // this.
        QCOMPARE(cet::fileBytes(second), cet::fileBytes(first));
    }

    void malformedFileLeavesTheProjectAsItWas_data()
    {
        QTest::addColumn<QByteArray>("contents");
        // Qt Test runs this after initTestCase, so the fixture already exists. The truncated row
        // needs real project data to cut in half, so that the reader fails in the middle of a
        // project it has begun.
        const QByteArray fixture = cet::fileBytes(cet::scratchFolder() + QStringLiteral("/shop.lum"));
        QTest::newRow("truncated") << fixture.left(fixture.size() / 2);
        QTest::newRow("wrong root") << QByteArray("<?xml version=\"1.0\"?><notaproject/>");
        QTest::newRow("not XML") << QByteArray("this is not a project\n");
        QTest::newRow("empty") << QByteArray();
    }

    void malformedFileLeavesTheProjectAsItWas()
    {
        QFETCH(QByteArray, contents);
        const QString bad = cet::scratchFolder() + QStringLiteral("/bad.lum");
        {
            // The inner block closes the file and flushes it before the engine opens the same
            // path.
            QFile file(bad);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(contents);
        }
        const ComPtr<IFEN> fen = engineWith(m_fixture);
        // Held across the failed load. A loader that built the new project in place or replaced
        // the object too early would leave this pointer cut off or with other contents.
        const ComPtr<IFENProject> project = projectOf(fen.get());
        std::int32_t before = 0;
        QCOMPARE(databaseOf(fen.get())->get_TableCount(&before), S_OK);

        VARIANT_BOOL loaded = VARIANT_TRUE;
        QCOMPARE(fen->Load(BStr(bad).get(), VARIANT_TRUE, &loaded), S_OK);
        QCOMPARE(loaded, VARIANT_FALSE);
        QVERIFY(!projectError(fen.get()).isEmpty());
        // The engine and its project report the same message, so a client may read it from either
        // one.
        QCOMPARE(readText(project.get(), &IFENProject::get_ProjErr), projectError(fen.get()));
        // Same project object, same contents.
        QCOMPARE(readText(project.get(), &IFENProject::get_ProjName), QStringLiteral("Shop"));
        std::int32_t after = 0;
        QCOMPARE(databaseOf(fen.get())->get_TableCount(&after), S_OK);
        QCOMPARE(after, before);

        // A file that doesn't exist is treated like a malformed one: S_OK, a false flag and a text
        // in ProjErr.
        QCOMPARE(fen->Load(BStr(cet::scratchFolder() + QStringLiteral("/missing.lum")).get(), VARIANT_FALSE,
                           &loaded),
                 S_OK);
        QCOMPARE(loaded, VARIANT_FALSE);
        QVERIFY(!projectError(fen.get()).isEmpty());
    }

    void isDirtyOnlyAfterARealChange()
    {
        // This test saves over the file it has loaded, so it needs a copy and must not touch the
        // shared fixture.
        const QString file = fixtureCopy(QStringLiteral("dirty.lum"));
        QVERIFY(!file.isEmpty());
        const ComPtr<IFEN> fen = engineWith(file);
        QVERIFY(!isDirty(fen.get()));
        const ComPtr<IFENTable> orders = tableOf(fen.get(), QStringLiteral("Orders"));
        const ComPtr<IFENField> freight = fieldOf(orders.get(), QStringLiteral("Freight"));

        // Grids write back what they show: the same value is no change.
        const QString caption = readText(orders.get(), &IFENTable::get_TblCaption);
        QCOMPARE(orders->put_TblCaption(BStr(caption).get()), S_OK);
        QVERIFY(setByName(orders.get(), QStringLiteral("TblCaption"), Variant(caption)));
        VARIANT_BOOL required = VARIANT_FALSE;
        QCOMPARE(freight->get_FldReq(&required), S_OK);
        QCOMPARE(freight->put_FldReq(required), S_OK);
        // The comparison makes a C++ bool. VARIANT_BOOL is a short integer, so passing it on
        // directly could store a number where a Boolean is meant.
        QVERIFY(setByName(freight.get(), QStringLiteral("FldReq"), Variant(required != VARIANT_FALSE)));
        // Reading is included on purpose: a getter that filled in a default and stored it would
        // mark the project as changed.
        byName(orders.get(), QStringLiteral("TblGen"));
        QVERIFY(!isDirty(fen.get()));

        // Writes the opposite of the current value, which makes it a real change whatever the
        // fixture contains.
        QCOMPARE(freight->put_FldReq(required ? VARIANT_FALSE : VARIANT_TRUE), S_OK);
        QVERIFY(isDirty(fen.get()));
        VARIANT_BOOL saved = VARIANT_FALSE;
        QCOMPARE(fen->Save(BStr(file).get(), &saved), S_OK);
        QVERIFY(saved);
        QVERIFY(!isDirty(fen.get()));
        // Project variables are saved with the project, so setting one through the engine counts
        // as a change as well.
        QVERIFY(setByName(fen.get(), QStringLiteral("DecimalSeparator"), Variant(",")));
        QVERIFY(isDirty(fen.get()));
        VARIANT_BOOL loaded = VARIANT_FALSE;
        // Loading again drops the unsaved variable, and the project is clean although it was dirty
        // just before.
        QCOMPARE(fen->Load(BStr(file).get(), VARIANT_FALSE, &loaded), S_OK);
        QVERIFY(loaded);
        QVERIFY(!isDirty(fen.get()));
    }

    void workingCallsOfObjectsReportInProjErr()
    {
        const ComPtr<IFEN> fen = engineWith(m_fixture);
        const ComPtr<IFENProject> project = projectOf(fen.get());
        std::int32_t relationships = 0;
        QCOMPARE(project->get_MasterDetailCount(&relationships), S_OK);
        QCOMPARE(relationships, 2);
        ComPtr<IFENMasterDetail> relationship;
        QCOMPARE(project->MasterDetailItem(BStr("Customers").get(), BStr("Orders").get(), relationship.put()),
                 S_OK);
        QVERIFY(relationship);
        BStr masterField;
        // Field positions start at 1 here too. This relationship has one field pair, so position 2
        // gives an empty string with S_OK and not an error.
        QCOMPARE(relationship->MasterField(1, masterField.out()), S_OK);
        QCOMPARE(masterField.toQString(), QStringLiteral("CustomerID"));
        QCOMPARE(relationship->MasterField(2, masterField.out()), S_OK);
        QCOMPARE(masterField.toQString(), QString());

        VARIANT_BOOL ok = VARIANT_TRUE;
        // The pair already exists in the fixture, so adding it again is refused and explained in
        // ProjErr. The next pair is new, succeeds and empties the message.
        QCOMPARE(project->AddMasterDetail(BStr("Customers").get(), BStr("Orders").get(), &ok), S_OK);
        QCOMPARE(ok, VARIANT_FALSE);
        QVERIFY(!projectError(fen.get()).isEmpty());
        QCOMPARE(project->AddMasterDetail(BStr("Products").get(), BStr("OrderDetails").get(), &ok), S_OK);
        QCOMPARE(ok, VARIANT_TRUE);
        QCOMPARE(projectError(fen.get()), QString());

        QCOMPARE(project->DeleteMasterDetail(BStr("Customers").get(), BStr("Orders").get(), &ok), S_OK);
        QCOMPARE(ok, VARIANT_TRUE);
        // The relationship object was fetched before the deletion and is cut off by it, as tables
        // are.
        QCOMPARE(relationship->get_FieldCount(&relationships), qelvo20::QELVO20_E_DISCONNECTED);
        takeErrorText();

        QCOMPARE(project->AddScript(BStr("Client").get(), BStr("Table").get(), BStr("Startup").get(),
                                    BStr("").get(), BStr("Orders").get(), BStr("").get(), &ok),
                 S_OK);
        QCOMPARE(ok, VARIANT_TRUE);
        ComPtr<IFENCustomScript> script;
        // The six strings together identify a script, and they are matched without regard to case:
        // "client" finds the script added as "Client".
        QCOMPARE(project->ScriptItem(BStr("client").get(), BStr("table").get(), BStr("startup").get(),
                                     BStr("").get(), BStr("orders").get(), BStr("").get(), script.put()),
                 S_OK);
        QVERIFY(script);
        QCOMPARE(script->put_ScriptCode(BStr("init();").get()), S_OK);
        BStr code;
        // The code was set through the script object and is read through the engine, which shows
        // that both reach the same stored script.
        QCOMPARE(fen->GetCustomScript(BStr("Client").get(), BStr("Table").get(), BStr("Startup").get(),
                                      BStr("").get(), BStr("Orders").get(), BStr("").get(), code.out()),
                 S_OK);
        QCOMPARE(code.toQString(), QStringLiteral("init();"));
        // The same six strings again count as a duplicate, so the call returns false and does not
        // replace the script that now has code.
        QCOMPARE(project->AddScript(BStr("Client").get(), BStr("Table").get(), BStr("Startup").get(),
                                    BStr("").get(), BStr("Orders").get(), BStr("").get(), &ok),
                 S_OK);
        QCOMPARE(ok, VARIANT_FALSE);
        QVERIFY(!projectError(fen.get()).isEmpty());
    }

    void serverStaysLoadedWhileObjectsLive()
    {
        const QString server = cet::serverPath();
        // Lets go of the library if it is still loaded but unused after earlier tests, so the
        // checks below depend on the objects made here.
        CoFreeUnusedLibraries();
        ComPtr<IFEN> fen = engineWith(m_fixture);
        ComPtr<IFENTable> orders = tableOf(fen.get(), QStringLiteral("Orders"));
        QVERIFY(cet::isLoaded(server));
        // S_FALSE tells COM to keep the library. It has to last as long as one object is alive,
        // because unloading would take away the code behind its vtable.
        QCOMPARE(cet::callExport<HRESULT>(server, "DllCanUnloadNow", E_UNEXPECTED), S_FALSE);

        // An object reached from FEN keeps its engine when FEN itself is released.
        fen.reset();
        CoFreeUnusedLibraries();
        QVERIFY(cet::isLoaded(server));
        QCOMPARE(cet::callExport<HRESULT>(server, "DllCanUnloadNow", E_UNEXPECTED), S_FALSE);
        // A real call, since a library that is merely still loaded would not show that the engine
        // behind the table is intact.
        QCOMPARE(readText(orders.get(), &IFENTable::get_TblName), QStringLiteral("Orders"));

        orders.reset();
        // Asked before CoFreeUnusedLibraries, which acts on this very answer; afterwards the
        // library is unloaded. The count covers the whole library, so one leaked object anywhere
        // in this process would give S_FALSE.
        QCOMPARE(cet::callExport<HRESULT>(server, "DllCanUnloadNow", E_UNEXPECTED), S_OK);
        CoFreeUnusedLibraries();
        QVERIFY(!cet::isLoaded(server));
        // And it loads again on the next creation.
        fen = engineWith(m_fixture);
        QCOMPARE(readText(tableOf(fen.get(), QStringLiteral("Orders")).get(), &IFENTable::get_TblName),
                 QStringLiteral("Orders"));
    }

    void callsFromAnotherThreadAreSerialised()
    {
        const ComPtr<IFEN> fen = engineWith(m_fixture);
        const ComPtr<IFENTable> orders = tableOf(fen.get(), QStringLiteral("Orders"));
        // Both threads count here, so it has to be atomic. Failures are counted instead of checked
        // in place because a QVERIFY in the renderer would return only from the lambda and not
        // from the test.
        std::atomic<int> failures{0};
        // The preview renderer writes DecimalSeparator from its own thread while the window works.
        std::thread renderer([&] {
            for (int i = 0; i < 500; ++i) {
                VARIANT_BOOL ok = VARIANT_FALSE;
                // Even rounds write "." and odd rounds write ",". The last round is 499, so the
                // final value is ",".
                const Variant separator(i % 2 ? QStringLiteral(",") : QStringLiteral("."));
                if (FAILED(fen->SetV(BStr("DecimalSeparator").get(), separator.get(), &ok)) || !ok)
                    ++failures;
            }
        });
        for (int i = 0; i < 500; ++i) {
            if (FAILED(orders->put_TblCaption(BStr(QString::number(i)).get())))
                ++failures;
            // Either separator may come back, depending on how the threads interleave, so only the
            // success of the call is checked and not the value.
            Variant separator;
            if (FAILED(fen->GetV(BStr("DecimalSeparator").get(), separator.out())))
                ++failures;
        }
        // Must come before failures is read and before fen leaves scope, since the thread uses
        // both by reference. A std::thread destroyed without being joined would end the program.
        renderer.join();
        QCOMPARE(failures.load(), 0);
        // The value is certain only now that the writing thread has finished.
        QCOMPARE(byName(fen.get(), QStringLiteral("DecimalSeparator")).toQString(), QStringLiteral(","));
    }
};

// Supplies a main() with a core application and no GUI, so the test needs no display. The moc file
// has to be included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestEngineServer)
#include "tst_engineserver.moc"
