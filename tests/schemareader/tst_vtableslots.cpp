// Where every member of the schema reader's five interfaces sits, pinned by
// number: the objects are created by class id, and each member is called
// through a plain function pointer taken from its vtable slot, without the
// library's own interface header. A put followed by the get of the same
// property reads back what was put, and each name resolves to its dispid, so a
// member moved, dropped or swapped in the layout fails here even when the
// header and the library were changed together.

#include "orlentatestsupport.h"

#include "platform/com/com.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <memory>
#include <optional>
#include <string>

namespace {

// The ids are written out here so that the test does not depend on the library's own header. If a
// class or interface id changes in the library, the object cannot be created and the check on its
// pointer fails.
constexpr CLSID clsidTables = com::guid("{C4C5DA14-E707-40AE-88FE-811F6D9CB1DA}");
constexpr CLSID clsidTable = com::guid("{E6173593-BF92-412F-953D-D13844B4ABFB}");
constexpr CLSID clsidFields = com::guid("{220F054A-7977-45B5-AC79-7AF07C2E6A2E}");
constexpr CLSID clsidField = com::guid("{CA3A9226-DD5B-426F-897A-0A76210E13E8}");
constexpr CLSID clsidReader = com::guid("{AFD528EE-2880-49D1-9FE8-6F292D656A54}");
constexpr IID iidTables = com::guid("{56B4DA2E-E811-4732-AEF8-4FF4AC579B6C}");
constexpr IID iidTable = com::guid("{CB2C5B95-0D21-446A-BB03-FEF7C54B2EE1}");
constexpr IID iidFields = com::guid("{6200D524-745E-46C1-A371-91F2C2ECDC49}");
constexpr IID iidField = com::guid("{2161005B-3670-4F65-9810-25F55CCD8AF5}");
constexpr IID iidReader = com::guid("{AA43A2BE-D1E3-46D2-92D1-4A34F7650979}");

// Tells the checks which C++ type to pass through a slot, since a call by slot number has no
// declaration to take it from.
enum class Type
{
    Bstr,
    Long,
    Bool,
    Variant,
    Dispatch
};

// A property with its get and put slots (-1: none) and its dispid.
struct Property
{
    const char* name;
    // Slots count from 0 and include the three members of IUnknown and the four of IDispatch, so
    // an interface's own members start at 7.
    int get;
    int put;
    Type type;
    DISPID dispid;
};

// A method with its slot and dispid.
struct Method
{
    const char* name;
    int slot;
    DISPID dispid;
};

// A row's position also decides the value that checkDistinctValues puts: ADODataType at index 1
// gets 14 and NativeDataType at index 2 gets 25. Rows can be added or reordered freely, as the
// values stay distinct.
const Property fieldProperties[] = {
    {"Name", 7, 8, Type::Bstr, 201},
    {"ADODataType", 9, 10, Type::Long, 202},
    {"NativeDataType", 11, 12, Type::Long, 203},
    {"ADOAttributes", 13, 14, Type::Long, 204},
    {"Required", 15, 16, Type::Bool, 205},
    {"ReadOnly", 17, 18, Type::Bool, 206},
    {"Size", 19, 20, Type::Long, 207},
    {"DefaultValue", 21, 22, Type::Variant, 208},
    {"FieldTagValues", 23, 24, Type::Bstr, 209},
    {"IsEnum", 25, -1, Type::Bool, 210},
    {"IsSet", 26, -1, Type::Bool, 211},
    {"AutoIncrement", 27, 28, Type::Bool, 212},
    {"Unique", 29, 30, Type::Bool, 213},
    {"DataTypeName", 31, 32, Type::Bstr, 214},
    {"IsPrimaryKey", 33, 34, Type::Bool, 215},
    {"Zerofill", 35, 36, Type::Bool, 216},
    {"Caption", 37, 38, Type::Bstr, 217},
    {"AllowZeroLength", 39, 40, Type::Bool, 218},
};

// Fields holds an object and not a plain value, so the shared value check skips it and tableSlots
// tests it by itself.
const Property tableProperties[] = {
    {"Name", 7, 8, Type::Bstr, 201},      {"TableType", 9, 10, Type::Bstr, 202},
    {"PKField", 11, 12, Type::Bstr, 203}, {"Fields", 13, 14, Type::Dispatch, 204},
    {"Schema", 15, 16, Type::Bstr, 205},
};

// The slots missing between these rows, such as 19, 24 and 25, belong to the methods listed below.
// AppHandle can be put but not read, and Error and DatabaseNames can be read but not put.
const Property readerProperties[] = {
    {"Error", 11, -1, Type::Bstr, 206},         {"DatabaseNames", 12, -1, Type::Bstr, 207},
    {"AppHandle", -1, 13, Type::Long, 208},     {"ServerType", 14, 15, Type::Bstr, 209},
    {"RegPath", 16, 17, Type::Bstr, 210},       {"DbQuote", 18, -1, Type::Bstr, 213},
    {"ServerVersion", 20, -1, Type::Bstr, 211}, {"Schema", 21, 22, Type::Bstr, 212},
    {"TableCount", 23, -1, Type::Long, 215},    {"SsLCaCert", 26, 27, Type::Bstr, 218},
    {"SslCert", 28, 29, Type::Bstr, 219},       {"SslCipherList", 30, 31, Type::Bstr, 220},
    {"SslKey", 32, 33, Type::Bstr, 221},        {"SslMode", 34, 35, Type::Bstr, 222},
    {"ClientLibrary", 36, 37, Type::Bstr, 223}, {"EncryptionAlgorithm", 38, 39, Type::Bstr, 224},
    {"EncryptionKey", 40, 41, Type::Bstr, 225},
};

const Method readerMethods[] = {
    {"LoadDb", 7, 201},   {"UnLoadDb", 8, 202},   {"GetTable", 9, 203},   {"TableExists", 10, 204},
    {"GetView", 19, 214}, {"TableName", 24, 216}, {"TableType", 25, 217},
};

// Both collections share this layout. Dispid 0 marks the default member and -4 the enumerator, the
// values COM reserves for them, so scripts can index a collection and loop over it.
const Method collectionMethods[] = {
    {"Item", 7, 0}, {"Append", 8, 202}, {"_NewEnum", 9, -4}, {"Count", 10, 204}};

// The function at a vtable slot, called with the object as its first argument.
template <typename... Arguments> HRESULT callSlot(void* object, int slot, Arguments... arguments)
{
    using Function = HRESULT (*)(void*, Arguments...);
    // A COM interface pointer points to an object whose first field is the address of its vtable.
    void** table = *static_cast<void***>(object);
    // The signature is built from the types of the arguments as passed, and the compiler cannot
    // compare it with the real member. That is why callers write std::int32_t(0) or cast to
    // IDispatch* explicitly.
    return reinterpret_cast<Function>(table[slot])(object, arguments...);
}

// An object of the class with the interface asked for, as a raw pointer the test releases.
struct Object
{
    void* pointer = nullptr;
    Object() = default;
    Object(const CLSID& clsid, const IID& iid)
    {
        // A failure leaves the pointer null, so each test checks it before the first call through
        // a slot.
        if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, &pointer)))
            pointer = nullptr;
    }
    // The destructor gives back one reference, so a copy would release the same reference twice.
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    ~Object()
    {
        if (pointer)
            static_cast<IUnknown*>(pointer)->Release();
    }
    // Takes over an interface pointer handed out by a member (its reference included).
    static std::unique_ptr<Object> adopt(void* pointer)
    {
        // Adds no reference of its own. A null pointer is accepted and simply not released, so a
        // result can be adopted before it is checked.
        auto object = std::make_unique<Object>();
        object->pointer = pointer;
        return object;
    }
};

// The identity of a COM object: its IUnknown pointer.
void* identity(void* object)
{
    void* unknown = nullptr;
    // COM promises the same IUnknown pointer for an object whichever interface is asked, while
    // pointers to two of its other interfaces may differ.
    if (!object || FAILED(static_cast<IUnknown*>(object)->QueryInterface(IUnknown::iid, &unknown)))
        return nullptr;
    // Released at once because only the address is compared; the caller's own reference keeps the
    // object alive.
    static_cast<IUnknown*>(unknown)->Release();
    return unknown;
}

DISPID dispidOf(void* object, const char* name)
{
    const QString text = QString::fromLatin1(name);
    // GetIDsOfNames takes pointers to writable wide characters, so the name is copied into a
    // buffer that lives until the call returns.
    std::u16string wide(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
    LPOLESTR names[] = {reinterpret_cast<LPOLESTR>(wide.data())};
    // No table above uses this number, so a name that does not resolve shows up as a mismatch in
    // the comparison.
    DISPID id = -12345;
    const HRESULT hr = static_cast<IDispatch*>(object)->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
    return SUCCEEDED(hr) ? id : -12345;
}

QString getText(void* object, int slot)
{
    BSTR text = nullptr;
    // The marker differs from the texts the checks put, so a failed call cannot pass for a value.
    if (FAILED(callSlot(object, slot, &text)))
        return QStringLiteral("<failed>");
    return com::BStr::adopt(text).toQString();
}

std::int32_t getLong(void* object, int slot)
{
    // The numbers put by checkDistinctValues start at 3 and grow, so -999 can stand for a failed
    // call.
    std::int32_t number = -999;
    return SUCCEEDED(callSlot(object, slot, &number)) ? number : -999;
}

// The optional keeps a failed call apart from a property that reads false.
std::optional<bool> getBool(void* object, int slot)
{
    VARIANT_BOOL flag = VARIANT_FALSE;
    if (FAILED(callSlot(object, slot, &flag)))
        return std::nullopt;
    return flag != VARIANT_FALSE;
}

// Puts a value told apart by the property's position, then reads back every
// property: each get finds the value put through its own put slot.
void checkDistinctValues(void* object, const Property* properties, size_t count)
{
    // Upper case: the server type reads back upper-cased.
    const auto textFor = [](size_t index) { return QStringLiteral("VALUE %1 \u00C9").arg(index); };
    // Everything is put before anything is read. Reading each value straight after its put would
    // not notice two properties that write to the same place, whereas here the later put
    // overwrites the earlier value.
    for (size_t index = 0; index < count; ++index) {
        const Property& property = properties[index];
        if (property.put < 0)
            continue;
        HRESULT hr = S_OK;
        switch (property.type) {
        case Type::Bstr:
            hr = callSlot(object, property.put, com::BStr(textFor(index)).get());
            break;
        case Type::Long:
            hr = callSlot(object, property.put, std::int32_t(index * 11 + 3));
            break;
        case Type::Variant: {
            // raw is a plain copy of the structure, so value has to outlive the call that receives
            // it.
            const com::Variant value(textFor(index));
            VARIANT raw = value.get();
            hr = callSlot(object, property.put, raw);
            break;
        }
        // Two Boolean values cannot tell many properties apart, and an object needs a real
        // interface pointer.
        case Type::Bool:
        case Type::Dispatch:
            continue; // told apart below
        }
        // A failure returns from this helper and marks the running test as failed; the caller goes
        // on with its next check.
        QVERIFY2(SUCCEEDED(hr), property.name);
    }
    for (size_t index = 0; index < count; ++index) {
        const Property& property = properties[index];
        // Reads back what was put above, so properties lacking either a get or a put are passed
        // over.
        if (property.put < 0 || property.get < 0)
            continue;
        switch (property.type) {
        case Type::Bstr:
            QCOMPARE(getText(object, property.get), textFor(index));
            break;
        case Type::Long:
            QCOMPARE(getLong(object, property.get), std::int32_t(index * 11 + 3));
            break;
        case Type::Variant: {
            com::Variant value;
            QVERIFY2(SUCCEEDED(callSlot(object, property.get, value.out())), property.name);
            QCOMPARE(value.toQString(), textFor(index));
            break;
        }
        case Type::Bool:
        case Type::Dispatch:
            break;
        }
    }
}

// One Boolean property on at a time: only its own get reads true.
void checkBooleans(void* object, const Property* properties, size_t count)
{
    // With Required on, for example, slot 16 receives true and the other Boolean puts receive
    // false, and then slot 15 alone may read true. A get wired to a neighbour's value fails in the
    // round of one of the two.
    for (size_t on = 0; on < count; ++on) {
        if (properties[on].type != Type::Bool || properties[on].put < 0)
            continue;
        // The false values matter as much as the true one: they clear what the round before
        // switched on.
        for (size_t index = 0; index < count; ++index)
            if (properties[index].type == Type::Bool && properties[index].put >= 0)
                QVERIFY(SUCCEEDED(
                    callSlot(object, properties[index].put, index == on ? VARIANT_TRUE : VARIANT_FALSE)));
        for (size_t index = 0; index < count; ++index)
            if (properties[index].type == Type::Bool && properties[index].put >= 0)
                QCOMPARE(getBool(object, properties[index].get), std::optional<bool>(index == on));
    }
}

// The array is taken by reference so that its length is deduced, and the element type picks this
// overload or the one for methods.
template <size_t N> void checkDispids(void* object, const Property (&properties)[N])
{
    for (const Property& property : properties)
        QCOMPARE(dispidOf(object, property.name), property.dispid);
}

template <size_t N> void checkDispids(void* object, const Method (&methods)[N])
{
    for (const Method& method : methods)
        QCOMPARE(dispidOf(object, method.name), method.dispid);
}

bool makeDatabase(const QString& path)
{
    // Stays false if the file cannot be opened or a statement fails. The CREATE TABLE fails when
    // the table is already there, so the scratch directory has to be free of an earlier slots.db.
    bool ok = false;
    {
        // The inner block ends the life of the connection object and the query before
        // removeDatabase, which expects the connection to be no longer in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("slots"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            // One table and one view, which is where the count of 2 and the two listed names in
            // readerSlots come from.
            ok = query.exec(QStringLiteral("CREATE TABLE items (id INTEGER PRIMARY KEY, label TEXT)")) &&
                 query.exec(QStringLiteral("CREATE VIEW labels AS SELECT label FROM items"));
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("slots"));
    return ok;
}

} // namespace

class TestVtableSlots : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void fieldSlots();
    void tableSlots();
    void collectionSlots_data();
    void collectionSlots();
    void readerSlots();

private:
    // Optional so that the apartment begins in initTestCase and ends in cleanupTestCase, and not
    // with the construction of the test object.
    std::optional<com::ApartmentScope> m_apartment;
};

void TestVtableSlots::initTestCase()
{
    // Comes first because creating objects through COM needs the thread to be initialised.
    m_apartment.emplace();
    QVERIFY(SUCCEEDED(m_apartment->result()));
    REGISTER_ORLENTA();
}

void TestVtableSlots::cleanupTestCase()
{
    // The objects are locals of the tests and have been released by now, as they must be before
    // COM is shut down on the thread.
    m_apartment.reset();
}

void TestVtableSlots::fieldSlots()
{
    const Object field(clsidField, iidField);
    QVERIFY(field.pointer);
    // Leaves 25 in the native type, which the lines below replace.
    checkDistinctValues(field.pointer, fieldProperties, std::size(fieldProperties));
    checkBooleans(field.pointer, fieldProperties, std::size(fieldProperties));
    // The two read-only flags follow the native type.
    QVERIFY(SUCCEEDED(callSlot(field.pointer, 12, std::int32_t(247))));
    QCOMPARE(getBool(field.pointer, 25), std::optional<bool>(true));
    QCOMPARE(getBool(field.pointer, 26), std::optional<bool>(false));
    // Going from 247 to 248 has to clear IsEnum as well as set IsSet, so the flags must follow the
    // current type. Swapped slots 25 and 26 would fail on both values.
    QVERIFY(SUCCEEDED(callSlot(field.pointer, 12, std::int32_t(248))));
    QCOMPARE(getBool(field.pointer, 25), std::optional<bool>(false));
    QCOMPARE(getBool(field.pointer, 26), std::optional<bool>(true));
    checkDispids(field.pointer, fieldProperties);
}

void TestVtableSlots::tableSlots()
{
    const Object table(clsidTable, iidTable);
    QVERIFY(table.pointer);
    checkDistinctValues(table.pointer, tableProperties, std::size(tableProperties));
    const Object fields(clsidFields, iidFields);
    QVERIFY(fields.pointer);
    // The cast fixes the argument type that callSlot deduces; without it a void pointer would be
    // passed.
    QVERIFY(SUCCEEDED(callSlot(table.pointer, 14, static_cast<IDispatch*>(fields.pointer))));
    IDispatch* got = nullptr;
    QVERIFY(SUCCEEDED(callSlot(table.pointer, 13, &got)));
    // The get hands out a reference of its own, which this holder releases at the end of the test.
    const auto held = Object::adopt(got);
    // The property may hand back another interface pointer than the one put, so the two are
    // compared by identity.
    QCOMPARE(identity(got), identity(fields.pointer));
    checkDispids(table.pointer, tableProperties);
}

// Runs the same calls on both collections, since they have to share one layout.
void TestVtableSlots::collectionSlots_data()
{
    QTest::addColumn<bool>("tables");
    QTest::newRow("tables") << true;
    QTest::newRow("fields") << false;
}

void TestVtableSlots::collectionSlots()
{
    QFETCH(bool, tables);
    const Object collection(tables ? clsidTables : clsidFields, tables ? iidTables : iidFields);
    const Object item(tables ? clsidTable : clsidField, tables ? iidTable : iidField);
    QVERIFY(collection.pointer && item.pointer);
    // Reading 0 first shows that the 1 after Append comes from that call.
    QCOMPARE(getLong(collection.pointer, 10), 0);
    QVERIFY(SUCCEEDED(callSlot(collection.pointer, 8, static_cast<IDispatch*>(item.pointer))));
    QCOMPARE(getLong(collection.pointer, 10), 1);
    IDispatch* first = nullptr;
    // Positions count from 0, so the item just appended is the first one.
    QVERIFY(SUCCEEDED(callSlot(collection.pointer, 7, std::int32_t(0), &first)));
    const auto firstHeld = Object::adopt(first);
    QCOMPARE(identity(first), identity(item.pointer));
    IUnknown* enumerator = nullptr;
    QVERIFY(SUCCEEDED(callSlot(collection.pointer, 9, &enumerator)));
    const auto enumeratorHeld = Object::adopt(enumerator);
    void* variants = nullptr;
    // The member returns a bare IUnknown, and a for-each loop needs IEnumVARIANT from it.
    QVERIFY(enumerator && SUCCEEDED(enumerator->QueryInterface(IEnumVARIANT::iid, &variants)));
    // Gives back the reference from QueryInterface; enumeratorHeld still owns the one from slot 9.
    static_cast<IUnknown*>(variants)->Release();
    checkDispids(collection.pointer, collectionMethods);
}

void TestVtableSlots::readerSlots()
{
    const Object reader(clsidReader, iidReader);
    QVERIFY(reader.pointer);
    // Fills the reader with made-up texts such as "VALUE 3 É" for the server type, so the settings
    // below must be put again before a database is loaded.
    checkDistinctValues(reader.pointer, readerProperties, std::size(readerProperties));
    checkDispids(reader.pointer, readerProperties);
    checkDispids(reader.pointer, readerMethods);

    // The environment variable has to name a writable directory, because the database file is
    // created there.
    const QString path = qEnvironmentVariable("TAVRIN_TEST_SCRATCH") + QStringLiteral("/slots.db");
    QVERIFY(makeDatabase(path));
    QVERIFY(SUCCEEDED(callSlot(reader.pointer, 13, std::int32_t(0))));            // AppHandle
    QVERIFY(SUCCEEDED(callSlot(reader.pointer, 15, com::BStr("SQLite").get())));  // ServerType
    QVERIFY(SUCCEEDED(callSlot(reader.pointer, 22, com::BStr(QString()).get()))); // Schema
    // The put slots from SsLCaCert to EncryptionKey: emptied so that the load does not start with
    // the made-up certificates, library name and key.
    for (int slot : {27, 29, 31, 33, 35, 37, 39, 41})
        QVERIFY(SUCCEEDED(callSlot(reader.pointer, slot, com::BStr(QString()).get())));
    const com::BStr host(path);
    const com::BStr direct("Direct");
    BSTR none = nullptr;
    // LoadDb gets the file path as its first argument and "Direct" as its sixth. A null BSTR
    // counts as an empty string in COM, so the unused texts are passed as none.
    QVERIFY(SUCCEEDED(callSlot(reader.pointer, 7, host.get(), none, none, none, std::int32_t(0), direct.get(),
                               none, none, none)));
    QCOMPARE(getText(reader.pointer, 11), QString()); // Error
    // The table and the view are counted together.
    QCOMPARE(getLong(reader.pointer, 23), 2);         // TableCount
    QStringList listed;
    for (std::int32_t index = 0; index < 2; ++index) {
        BSTR name = nullptr;
        BSTR type = nullptr;
        QVERIFY(SUCCEEDED(callSlot(reader.pointer, 24, index, &name)));
        QVERIFY(SUCCEEDED(callSlot(reader.pointer, 25, index, &type)));
        listed << com::BStr::adopt(name).toQString() + QLatin1Char(' ') + com::BStr::adopt(type).toQString();
    }
    // Sorted so that the test does not depend on the order in which the reader lists the entries.
    listed.sort();
    QCOMPARE(listed, (QStringList{"items TABLE", "labels VIEW"}));
    VARIANT_BOOL exists = VARIANT_FALSE;
    QVERIFY(SUCCEEDED(callSlot(reader.pointer, 10, com::BStr("items").get(), &exists)));
    QVERIFY(exists != VARIANT_FALSE);
    // exists still holds true from the call before, so reading false shows that the member wrote
    // its answer.
    QVERIFY(SUCCEEDED(callSlot(reader.pointer, 10, com::BStr("nothing").get(), &exists)));
    QVERIFY(exists == VARIANT_FALSE);
    QCOMPARE(getText(reader.pointer, 18), QStringLiteral("\""));        // DbQuote
    // The version depends on the SQLite library in use, so only the success of the call is
    // checked.
    QVERIFY(getText(reader.pointer, 20) != QStringLiteral("<failed>")); // ServerVersion
    QVERIFY(getText(reader.pointer, 12) != QStringLiteral("<failed>")); // DatabaseNames

    // GetTable gives the tables collection, GetView one table; both named as asked.
    IDispatch* tables = nullptr;
    QVERIFY(SUCCEEDED(callSlot(reader.pointer, 9, com::BStr("items").get(), &tables)));
    const auto tablesHeld = Object::adopt(tables);
    void* tablesInterface = nullptr;
    // The result arrives as IDispatch, so the tables interface is asked for by its id before
    // members are called by slot number.
    QVERIFY(tables && SUCCEEDED(tables->QueryInterface(iidTables, &tablesInterface)));
    const auto tablesInterfaceHeld = Object::adopt(tablesInterface);
    // Only the table asked for is in the collection, although the database lists two entries.
    QCOMPARE(getLong(tablesInterface, 10), 1);
    IDispatch* view = nullptr;
    // The database has no cv: the name is free, and the query text supplies the content. The type
    // reads CUSTOMVIEW, which sets it apart from the stored view labels, listed as VIEW.
    QVERIFY(SUCCEEDED(callSlot(reader.pointer, 19, com::BStr("cv").get(),
                               com::BStr("SELECT label FROM items").get(), &view)));
    const auto viewHeld = Object::adopt(view);
    void* viewInterface = nullptr;
    QVERIFY(view && SUCCEEDED(view->QueryInterface(iidTable, &viewInterface)));
    const auto viewInterfaceHeld = Object::adopt(viewInterface);
    QCOMPARE(getText(viewInterface, 7), QStringLiteral("cv"));
    QCOMPARE(getText(viewInterface, 9), QStringLiteral("CUSTOMVIEW"));

    QVERIFY(SUCCEEDED(callSlot(reader.pointer, 8))); // UnLoadDb
    // The count falls from 2 back to 0, which shows that slot 8 did unload the database.
    QCOMPARE(getLong(reader.pointer, 23), 0);
}

QTEST_GUILESS_MAIN(TestVtableSlots)
#include "tst_vtableslots.moc"
