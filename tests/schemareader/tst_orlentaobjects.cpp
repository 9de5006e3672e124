// The schema object model and the reader object as a client sees them: every
// class created by its class id through the COM runtime (this test links
// nothing of the library), every member reached through the vtable and through
// IDispatch by name with the same results, and the collections' Item and
// enumeration rules.

#include "orlentatestsupport.h"

#include "platform/com/com.h"
#include "schemareader/orlenta_tlb.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <functional>

namespace {

// ---------------------------------------------------------------- property tables

// One read-write (or read-only) property of an interface, reached through the vtable.
template <typename I> struct PropertyCase
{
    // Used for the lookup by name through IDispatch and as the message of a failed check.
    QString name;
    // Written through the vtable and read back by name.
    com::Variant first;
    // Written by name and read back through the vtable. It must differ from first, or a write that
    // does nothing would pass.
    com::Variant second;
    std::function<HRESULT(I*, const com::Variant&)> put; // empty for a read-only property
    // Delivers the value as a Variant whatever its type, so one routine can compare strings,
    // numbers and flags.
    std::function<HRESULT(I*, com::Variant*)> get;
};

// Wraps a getter and setter pair for text. The second value mixes a character inside Latin-1 with
// one outside it, so a narrowing conversion on either path would show.
template <typename I>
PropertyCase<I> stringProperty(const char* name, HRESULT (I::*getter)(BSTR*), HRESULT (I::*setter)(BSTR))
{
    return {QString::fromLatin1(name), com::Variant(QStringLiteral("first ") + QString::fromLatin1(name)),
            com::Variant(QStringLiteral("second \u00e9\u4e2d")),
            [setter](I* object, const com::Variant& value) {
                // Keeps the BSTR alive for the length of the setter call; the object has to make
                // its own copy.
                const com::BStr text(value.toQString());
                return (object->*setter)(text.get());
            },
            [getter](I* object, com::Variant* out) {
                // The returned string is adopted even when the getter fails; it is null then,
                // unless the getter wrote one.
                BSTR text = nullptr;
                const HRESULT hr = (object->*getter)(&text);
                *out = com::Variant(com::BStr::adopt(text).toQString());
                return hr;
            }};
}

// The same for 32-bit numbers: a negative value to show that the sign survives, then the largest
// one, which any narrower type would cut.
template <typename I>
PropertyCase<I> longProperty(const char* name, HRESULT (I::*getter)(std::int32_t*),
                             HRESULT (I::*setter)(std::int32_t))
{
    return {QString::fromLatin1(name), com::Variant(std::int32_t(-7)), com::Variant(std::int32_t(2147483647)),
            [setter](I* object, const com::Variant& value) { return (object->*setter)(value.toInt()); },
            [getter](I* object, com::Variant* out) {
                std::int32_t number = 0;
                const HRESULT hr = (object->*getter)(&number);
                *out = com::Variant(number);
                return hr;
            }};
}

// The same for flags. True comes first and false second, so the write by name has to clear a flag
// that is really set.
template <typename I>
PropertyCase<I> boolProperty(const char* name, HRESULT (I::*getter)(VARIANT_BOOL*),
                             HRESULT (I::*setter)(VARIANT_BOOL))
{
    return {QString::fromLatin1(name), com::Variant(true), com::Variant(false),
            [setter](I* object, const com::Variant& value) { return (object->*setter)(value.get().boolVal); },
            [getter](I* object, com::Variant* out) {
                VARIANT_BOOL flag = VARIANT_FALSE;
                const HRESULT hr = (object->*getter)(&flag);
                *out = com::Variant(flag);
                return hr;
            }};
}

// The writable properties of a field. IsEnum and IsSet are absent because they are derived and
// cannot be written; fieldBooleansAndDerivedFlags covers them.
QList<PropertyCase<IvySQLField>> fieldProperties()
{
    using F = IvySQLField;
    QList<PropertyCase<F>> cases{
        stringProperty<F>("Name", &F::get_Name, &F::put_Name),
        longProperty<F>("ADODataType", &F::get_ADODataType, &F::put_ADODataType),
        longProperty<F>("NativeDataType", &F::get_NativeDataType, &F::put_NativeDataType),
        longProperty<F>("ADOAttributes", &F::get_ADOAttributes, &F::put_ADOAttributes),
        boolProperty<F>("Required", &F::get_Required, &F::put_Required),
        boolProperty<F>("ReadOnly", &F::get_ReadOnly, &F::put_ReadOnly),
        longProperty<F>("Size", &F::get_Size, &F::put_Size),
        stringProperty<F>("FieldTagValues", &F::get_FieldTagValues, &F::put_FieldTagValues),
        boolProperty<F>("AutoIncrement", &F::get_AutoIncrement, &F::put_AutoIncrement),
        boolProperty<F>("Unique", &F::get_Unique, &F::put_Unique),
        stringProperty<F>("DataTypeName", &F::get_DataTypeName, &F::put_DataTypeName),
        boolProperty<F>("IsPrimaryKey", &F::get_IsPrimaryKey, &F::put_IsPrimaryKey),
        boolProperty<F>("Zerofill", &F::get_Zerofill, &F::put_Zerofill),
        stringProperty<F>("Caption", &F::get_Caption, &F::put_Caption),
        boolProperty<F>("AllowZeroLength", &F::get_AllowZeroLength, &F::put_AllowZeroLength),
    };
    // Built by hand because the value is a VARIANT and fits none of the helpers. The second value
    // changes the type as well, from text to a number.
    cases << PropertyCase<F>{
        QStringLiteral("DefaultValue"), com::Variant(QStringLiteral("CURRENT_TIMESTAMP")),
        com::Variant(std::int32_t(42)),
        [](F* object, const com::Variant& value) { return object->put_DefaultValue(value.get()); },
        [](F* object, com::Variant* out) { return object->get_DefaultValue(out->out()); }};
    return cases;
}

// Fields is not in this list: it holds an object reference, and tableFieldsReference tests it
// together with its reference count.
QList<PropertyCase<IvySQLTable>> tableProperties()
{
    using T = IvySQLTable;
    return {stringProperty<T>("Name", &T::get_Name, &T::put_Name),
            stringProperty<T>("TableType", &T::get_TableType, &T::put_TableType),
            stringProperty<T>("PKField", &T::get_PKField, &T::put_PKField),
            stringProperty<T>("Schema", &T::get_Schema, &T::put_Schema)};
}

// ServerType and AppHandle are left out because they do not read back what was written: the first
// comes back in upper case, the second cannot be read.
QList<PropertyCase<IvySQL>> readerProperties()
{
    using R = IvySQL;
    return {
        stringProperty<R>("RegPath", &R::get_RegPath, &R::put_RegPath),
        stringProperty<R>("Schema", &R::get_Schema, &R::put_Schema),
        stringProperty<R>("SsLCaCert", &R::get_SsLCaCert, &R::put_SsLCaCert),
        stringProperty<R>("SslCert", &R::get_SslCert, &R::put_SslCert),
        stringProperty<R>("SslCipherList", &R::get_SslCipherList, &R::put_SslCipherList),
        stringProperty<R>("SslKey", &R::get_SslKey, &R::put_SslKey),
        stringProperty<R>("SslMode", &R::get_SslMode, &R::put_SslMode),
        stringProperty<R>("ClientLibrary", &R::get_ClientLibrary, &R::put_ClientLibrary),
        stringProperty<R>("EncryptionAlgorithm", &R::get_EncryptionAlgorithm, &R::put_EncryptionAlgorithm),
        stringProperty<R>("EncryptionKey", &R::get_EncryptionKey, &R::put_EncryptionKey)};
}

// Writes through one path and reads through the other, both ways round.
template <typename I> void checkPropertiesBothWays(const QList<PropertyCase<I>>& cases, const CLSID& clsid)
{
    // A case needs both put and get here, since both are called without a test.
    for (const PropertyCase<I>& c : cases) {
        // Held in a variable because the check macros take a plain character pointer.
        const QByteArray where = c.name.toUtf8();
        // A new object for each property, so a value set for one cannot hide a mix-up with
        // another.
        const auto object = com::createInstance<I>(clsid);
        IDispatch* dispatch = object.get();

        QVERIFY2(SUCCEEDED(c.put(object.get(), c.first)), where.constData());
        QVERIFY2(com::getProperty(dispatch, c.name) == c.first, where.constData());

        // Returns no result code to check; a failed call by name surfaces as a ComError exception.
        com::setProperty(dispatch, c.name, c.second);
        com::Variant read;
        QVERIFY2(SUCCEEDED(c.get(object.get(), &read)), where.constData());
        QVERIFY2(read == c.second, where.constData());
    }
}

// ---------------------------------------------------------------- collections

com::ComPtr<IDispatch> newField(const QString& name)
{
    // Makes a field whose only set property is its name, by which the collection tests recognise
    // it. The returned pointer holds its own reference, because the local one ends here.
    auto field = com::createInstance<IvySQLField>(orlenta::CLASS_vySQLField);
    const com::BStr text(name);
    field->put_Name(text.get());
    return com::ComPtr<IDispatch>(field.get());
}

// Reads the name through IDispatch, so it works without knowing the interface. A null object gives
// a marker text, which lets lists with null entries be compared as well.
QString nameOf(IDispatch* object)
{
    return object ? com::getProperty(object, QStringLiteral("Name")).toQString() : QStringLiteral("<null>");
}

// The names of the items a Next call handed out; clears the variants.
QStringList takeNames(VARIANT* items, std::uint32_t count)
{
    QStringList names;
    for (std::uint32_t i = 0; i < count; ++i) {
        // The type tag is checked before the pointer is read, as the union holds a valid object
        // pointer only for VT_DISPATCH.
        names << (items[i].vt == VT_DISPATCH ? nameOf(items[i].pdispVal) : QStringLiteral("<not an object>"));
        // Releases the reference that Next handed out. It must come after nameOf, which still uses
        // the object.
        VariantClear(&items[i]);
    }
    return names;
}

// What one Next call gave: its result code, the number of items it reported and their names.
struct NextResult
{
    HRESULT hr = E_FAIL;
    std::uint32_t fetched = 0;
    QStringList names;
};

// Calls Next for count items and turns them into names, leaving no references behind.
NextResult next(IEnumVARIANT* enumerator, std::uint32_t count)
{
    // One element more than asked for, so the buffer is never empty and has a valid address even
    // for a count of 0.
    std::vector<VARIANT> items(count + 1);
    for (VARIANT& v : items)
        VariantInit(&v);
    NextResult result;
    result.hr = enumerator->Next(count, items.data(), &result.fetched);
    // Reads only as many items as were reported; the remaining ones were not handed out.
    result.names = takeNames(items.data(), result.fetched);
    return result;
}

// Gets the enumerator as a client does: the property yields an IUnknown, which is then asked for
// IEnumVARIANT. Returns an empty pointer if any of this fails.
template <typename I> com::ComPtr<IEnumVARIANT> enumeratorOf(I* collection)
{
    com::ComPtr<IUnknown> unknown;
    if (FAILED(collection->get__NewEnum(unknown.put())) || !unknown)
        return {};
    return unknown.template as<IEnumVARIANT>();
}

// Creates a collection holding one named field for each name, in that order; an empty list gives
// an empty collection. Fields also serve as items of a table collection, since Append takes any
// IDispatch.
template <typename I> com::ComPtr<I> collectionOf(const CLSID& clsid, const QStringList& names)
{
    auto collection = com::createInstance<I>(clsid);
    // The field's own pointer ends with the statement, so the collection must hold a reference to
    // keep the item.
    for (const QString& name : names)
        collection->Append(newField(name).get());
    return collection;
}

// The rules shared by both collection classes. Each block builds its own collection because the
// enumeration position belongs to the object. A failed check returns from this function only, so
// callers should do nothing after it.
template <typename I> void checkCollection(const CLSID& clsid)
{
    // Empty.
    {
        const auto empty = collectionOf<I>(clsid, {});
        // Starts at -1, so a getter that writes nothing is not mistaken for an empty collection.
        std::int32_t count = -1;
        QCOMPARE(empty->get_Count(&count), S_OK);
        QCOMPARE(count, 0);
        com::ComPtr<IDispatch> item;
        // Asking for an item that does not exist is no error: the call succeeds and gives a null
        // object.
        QCOMPARE(empty->Item(0, item.put()), S_OK);
        QVERIFY(!item);
        const auto enumerator = enumeratorOf(empty.get());
        QVERIFY(enumerator);
        const NextResult nothing = next(enumerator.get(), 1);
        // S_FALSE is the enumerator's way to say that fewer items came than were asked for.
        QCOMPARE(nothing.hr, S_FALSE);
        QCOMPARE(nothing.fetched, 0u);
        // Skipping nothing succeeds even at the end; skipping one item where there is none does
        // not.
        QCOMPARE(enumerator->Skip(0), S_OK);
        QCOMPARE(enumerator->Skip(1), S_FALSE);
    }

    // Item out of range, through the vtable and as the default member.
    {
        const auto three = collectionOf<I>(clsid, {"a", "b", "c"});
        // One below the range, the first index past the end, and one far beyond.
        for (std::int32_t index : {-1, 3, 1000}) {
            com::ComPtr<IDispatch> item;
            QCOMPARE(three->Item(index, item.put()), S_OK);
            QVERIFY(!item);
            // Both flags are set, as scripting clients do when they cannot tell a method call from
            // a property read.
            const com::Variant late = com::invoke(
                three.get(), DISPID_VALUE, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {com::Variant(index)});
            // The late-bound answer is still an object variant, only with a null pointer in it,
            // and not an empty variant.
            QVERIFY(late.type() == VT_DISPATCH && !late.dispatch());
        }
        com::ComPtr<IDispatch> second;
        // Indexes start at 0, so 1 is the second item.
        QCOMPARE(three->Item(1, second.put()), S_OK);
        QCOMPARE(nameOf(second.get()), QStringLiteral("b"));
        const com::Variant byDefault =
            com::invoke(three.get(), DISPID_VALUE, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {com::Variant(2)});
        QCOMPARE(nameOf(byDefault.dispatch()), QStringLiteral("c"));
        QCOMPARE(nameOf(com::call(three.get(), QStringLiteral("Item"), {com::Variant(0)}).dispatch()),
                 QStringLiteral("a"));
        QCOMPARE(com::getProperty(three.get(), QStringLiteral("Count")).toInt(), 3);
    }

    // Next in steps of two over five items.
    {
        // Steps of two over five items give 2, 2 and 1, so the last step shows a partly filled
        // answer.
        const auto five = collectionOf<I>(clsid, {"0", "1", "2", "3", "4"});
        const auto enumerator = enumeratorOf(five.get());
        NextResult step = next(enumerator.get(), 2);
        QCOMPARE(step.hr, S_OK);
        QCOMPARE(step.names, QStringList({"0", "1"}));
        step = next(enumerator.get(), 2);
        QCOMPARE(step.hr, S_OK);
        QCOMPARE(step.names, QStringList({"2", "3"}));
        step = next(enumerator.get(), 2);
        // The last item is delivered along with S_FALSE, so a client must look at the count and
        // not stop at the result code.
        QCOMPARE(step.hr, S_FALSE);
        QCOMPARE(step.fetched, 1u);
        QCOMPARE(step.names, QStringList({"4"}));

        // All enumerations of one object share the position: a second _NewEnum
        // yields nothing until Reset.
        const auto again = enumeratorOf(five.get());
        // The position is 5, the end, where the enumeration above left it.
        QCOMPARE(next(again.get(), 1).fetched, 0u);
        QCOMPARE(again->Reset(), S_OK);
        QCOMPARE(next(again.get(), 1).names, QStringList({"0"}));
        // The fetched count may be left out.
        VARIANT item;
        VariantInit(&item);
        // COM allows a null count only when a single item is asked for, as here.
        QCOMPARE(again->Next(1, &item, nullptr), S_OK);
        QCOMPARE(takeNames(&item, 1), QStringList({"1"}));
    }

    // Next asking for more than there is.
    {
        const auto three = collectionOf<I>(clsid, {"a", "b", "c"});
        const auto enumerator = enumeratorOf(three.get());
        // Moves the position to 2 first; if Reset did nothing, the next call would return just
        // "c".
        next(enumerator.get(), 2);
        QCOMPARE(enumerator->Reset(), S_OK);
        // Asks for 10 and gets all 3, which counts as an incomplete answer and therefore gives
        // S_FALSE.
        const NextResult all = next(enumerator.get(), 10);
        QCOMPARE(all.hr, S_FALSE);
        QCOMPARE(all.fetched, 3u);
        QCOMPARE(all.names, QStringList({"a", "b", "c"}));
    }

    // Clones share the items but not the position, and outlive their original.
    {
        auto four = collectionOf<I>(clsid, {"a", "b", "c", "d"});
        auto enumerator = enumeratorOf(four.get());
        // Moves to position 2, where the clone has to start as well.
        next(enumerator.get(), 2);
        com::ComPtr<IEnumVARIANT> clone;
        QCOMPARE(enumerator->Clone(clone.put()), S_OK);
        QVERIFY(clone);
        QVERIFY(clone.get() != enumerator.get());
        QCOMPARE(next(clone.get(), 1).names, QStringList({"c"}));
        // Both enumerators yield "c": the clone's step to position 3 did not move the original.
        QCOMPARE(next(enumerator.get(), 1).names, QStringList({"c"}));
        // Appending to the original shows in the clone: the list is one.
        four->Append(newField(QStringLiteral("e")).get());
        // Drops the original collection and its enumerator; the clone alone must now keep the
        // items alive.
        four.reset();
        enumerator.reset();
        // The clone stands at 3, so of the five asked for it gives "d" and the appended "e".
        const NextResult rest = next(clone.get(), 5);
        QCOMPARE(rest.names, QStringList({"d", "e"}));
        QCOMPARE(clone->Reset(), S_OK);
        // Reset takes the clone back to the first item, not to the position it was cloned at.
        QCOMPARE(next(clone.get(), 1).names, QStringList({"a"}));
        // The clone is a collection of the same class.
        QVERIFY(clone.as<I>());
    }

    // Skip past the end.
    {
        const auto three = collectionOf<I>(clsid, {"a", "b", "c"});
        const auto enumerator = enumeratorOf(three.get());
        QCOMPARE(enumerator->Skip(2), S_OK);
        // Only one item is left at position 2. The position still moves to the end, as the empty
        // Next that follows shows.
        QCOMPARE(enumerator->Skip(5), S_FALSE);
        const NextResult after = next(enumerator.get(), 1);
        QCOMPARE(after.hr, S_FALSE);
        QCOMPARE(after.fetched, 0u);
        QCOMPARE(enumerator->Reset(), S_OK);
        // Skipping exactly to the end is a full skip and succeeds, unlike going past it.
        QCOMPARE(enumerator->Skip(3), S_OK);
        QCOMPARE(next(enumerator.get(), 1).fetched, 0u);
    }

    // Append takes anything: a null reference and an object twice.
    {
        const auto collection = collectionOf<I>(clsid, {});
        const auto field = newField(QStringLiteral("x"));
        // The null takes up a place of its own, so the count below is 3.
        QCOMPARE(collection->Append(nullptr), S_OK);
        QCOMPARE(collection->Append(field.get()), S_OK);
        com::call(collection.get(), QStringLiteral("Append"), {com::Variant(field.get())});
        std::int32_t count = 0;
        collection->get_Count(&count);
        QCOMPARE(count, 3);
        com::ComPtr<IDispatch> first;
        // A stored null looks the same as an index out of range; only Count tells them apart.
        QCOMPARE(collection->Item(0, first.put()), S_OK);
        QVERIFY(!first);
        com::ComPtr<IDispatch> second, third;
        collection->Item(1, second.put());
        collection->Item(2, third.put());
        // Compares pointers: the collection hands back the very object it was given, not a copy.
        QVERIFY(second.get() == field.get() && third.get() == field.get());
        const NextResult items = next(enumeratorOf(collection.get()).get(), 3);
        // The null entry comes out as an object variant with a null pointer; any other type would
        // read "<not an object>".
        QCOMPARE(items.names, QStringList({"<null>", "x", "x"}));
    }

    // _NewEnum late-bound: the collection's own enumerator.
    {
        const auto two = collectionOf<I>(clsid, {"a", "b"});
        const com::Variant enumerator = com::invoke(two.get(), DISPID_NEWENUM, DISPATCH_PROPERTYGET);
        QCOMPARE(enumerator.type(), VARTYPE(VT_UNKNOWN));
        const com::ComPtr<IEnumVARIANT> asEnumerator =
            com::ComPtr<IUnknown>(enumerator.unknown()).as<IEnumVARIANT>();
        QVERIFY(asEnumerator);
        // Two interface pointers of one object may differ, so COM defines identity by the pointer
        // that a query for IUnknown returns. The result is only compared and never used, so it may
        // outlive its reference.
        const auto identity = [](IUnknown* object) {
            return com::ComPtr<IUnknown>(object).as<IUnknown>().get();
        };
        QCOMPARE(identity(asEnumerator.get()), identity(two.get()));
    }
}

// ---------------------------------------------------------------- reader fixtures

QString scratchFile(const QString& name)
{
    return qEnvironmentVariable("TAVRIN_TEST_SCRATCH") + QLatin1Char('/') + name;
}

// Creates the SQLite file used by the reader tests, with two tables and a view. Returns false if
// opening or any statement fails, so the path must not already hold these tables; each test uses
// its own file name.
bool makeShopDatabase(const QString& path)
{
    bool ok = false;
    {
        // A named connection leaves Qt's default one alone.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            ok = query.exec(QStringLiteral("CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT)")) &&
                 query.exec(
                     QStringLiteral("CREATE TABLE orders (id INTEGER PRIMARY KEY, customer INTEGER)")) &&
                 query.exec(QStringLiteral("CREATE VIEW big_orders AS SELECT * FROM orders WHERE id > 10"));
            db.close();
        }
    }
    // Must come after the inner block: Qt requires that no database or query object still uses a
    // connection when it is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
    return ok;
}

// The nine arguments of LoadDb in their declared order for a call by name. Empty strings stand
// where the vtable calls pass null, so the two forms are expected to mean the same.
std::vector<com::Variant> loadArguments(const QString& host, const QString& database)
{
    return {com::Variant(host),      com::Variant(database),        com::Variant(QString()),
            com::Variant(QString()), com::Variant(std::int32_t(0)), com::Variant(QStringLiteral("Direct")),
            com::Variant(QString()), com::Variant(QString()),       com::Variant(QString())};
}

// Reads a text property through the vtable, so the tests can set it against the same property read
// by name.
QString vtableString(IvySQL* reader, HRESULT (IvySQL::*getter)(BSTR*))
{
    BSTR text = nullptr;
    if (FAILED((reader->*getter)(&text)))
        return QStringLiteral("<failed>");
    return com::BStr::adopt(text).toQString();
}

} // namespace

// Runs the checks above for each class and adds tests for behaviour that does not fit them. The
// tests share only the COM apartment; objects and database files belong to the single test.
class TestOrlentaObjects : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void fieldPropertiesBothWays();
    void fieldBooleansAndDerivedFlags();
    void fieldDefaultValue();
    void tablePropertiesBothWays();
    void tableFieldsReference();
    void collections_data();
    void collections();
    void readerPropertiesBothWays();
    void readerServerTypeBothWays();
    void readerAppHandleIsWriteOnly();
    void readerLoadBothWays();
    void readerIndexErrors();
    void readerColumnsThroughBothBindings();

private:
    // Entered in initTestCase and left in cleanupTestCase, so it spans all objects the tests
    // create.
    std::optional<com::ApartmentScope> m_apartment;
};

// Registration comes second: it is skipped if the apartment cannot be entered, and the class ids
// resolve only after it.
void TestOrlentaObjects::initTestCase()
{
    m_apartment.emplace();
    QVERIFY(SUCCEEDED(m_apartment->result()));
    REGISTER_ORLENTA();
}

void TestOrlentaObjects::cleanupTestCase()
{
    m_apartment.reset();
}

void TestOrlentaObjects::fieldPropertiesBothWays()
{
    checkPropertiesBothWays(fieldProperties(), orlenta::CLASS_vySQLField);
}

void TestOrlentaObjects::fieldBooleansAndDerivedFlags()
{
    const auto field = com::createInstance<IvySQLField>(orlenta::CLASS_vySQLField);
    // 1 is neither VARIANT_TRUE, which is -1, nor VARIANT_FALSE. The field has to store it as a
    // proper true value, or clients that compare with VARIANT_TRUE would read it as unset.
    QCOMPARE(field->put_Required(VARIANT_BOOL(1)), S_OK);
    VARIANT_BOOL flag = VARIANT_FALSE;
    QCOMPARE(field->get_Required(&flag), S_OK);
    QCOMPARE(std::int16_t(flag), std::int16_t(-1));
    QCOMPARE(com::getProperty(field.get(), QStringLiteral("Required")).get().boolVal, VARIANT_TRUE);

    // Gives IsEnum and IsSet as text such as "1 0" and reports if the two paths disagree.
    auto flags = [&field] {
        // Both start as true, so a getter that writes nothing cannot look like a correct false.
        VARIANT_BOOL isEnum = VARIANT_TRUE, isSet = VARIANT_TRUE;
        field->get_IsEnum(&isEnum);
        field->get_IsSet(&isSet);
        const bool lateEnum = com::getProperty(field.get(), QStringLiteral("IsEnum")).toBool();
        const bool lateSet = com::getProperty(field.get(), QStringLiteral("IsSet")).toBool();
        if (lateEnum != (isEnum == VARIANT_TRUE) || lateSet != (isSet == VARIANT_TRUE))
            return QStringLiteral("vtable and dispatch differ");
        return QStringLiteral("%1 %2").arg(isEnum == VARIANT_TRUE).arg(isSet == VARIANT_TRUE);
    };
    QCOMPARE(flags(), QStringLiteral("0 0"));
    // The flags follow the current NativeDataType: 247 turns on IsEnum, 248 turns on IsSet
    // instead, and 253 turns both off again. Nothing of the earlier value remains.
    field->put_NativeDataType(247);
    QCOMPARE(flags(), QStringLiteral("1 0"));
    com::setProperty(field.get(), QStringLiteral("NativeDataType"), com::Variant(std::int32_t(248)));
    QCOMPARE(flags(), QStringLiteral("0 1"));
    field->put_NativeDataType(253);
    QCOMPARE(flags(), QStringLiteral("0 0"));

    // The derived flags cannot be written.
    QVERIFY_THROWS_EXCEPTION(com::ComError,
                             com::setProperty(field.get(), QStringLiteral("IsEnum"), com::Variant(true)));
}

void TestOrlentaObjects::fieldDefaultValue()
{
    const auto field = com::createInstance<IvySQLField>(orlenta::CLASS_vySQLField);
    com::Variant value;
    QCOMPARE(field->get_DefaultValue(value.out()), S_OK);
    // A new field has no default, which is an empty variant and not an empty string.
    QCOMPARE(value.type(), VARTYPE(VT_EMPTY));
    QCOMPARE(com::getProperty(field.get(), QStringLiteral("DefaultValue")).type(), VARTYPE(VT_EMPTY));

    // The stored copy does not depend on the caller's string.
    {
        // Destroyed together with its string at the end of the block, before the value is read
        // back.
        com::Variant caller(QStringLiteral("'none'"));
        QCOMPARE(field->put_DefaultValue(caller.get()), S_OK);
    }
    QCOMPARE(field->get_DefaultValue(value.out()), S_OK);
    QCOMPARE(value.toQString(), QStringLiteral("'none'"));

    // A value passed by reference is stored as the value itself.
    {
        com::Variant target(std::int32_t(5));
        // A variant that only points to target; the field must store what it points to and not the
        // pointer, since target ends with this block.
        const com::Variant reference = com::Variant::reference(target.ptr());
        QCOMPARE(field->put_DefaultValue(reference.get()), S_OK);
        // Changes the source after the call; the field must still give the number 5.
        target = com::Variant(QStringLiteral("changed"));
    }
    QCOMPARE(field->get_DefaultValue(value.out()), S_OK);
    // The plain type also shows that the by-reference mark was dropped.
    QCOMPARE(value.type(), VARTYPE(VT_I4));
    QCOMPARE(value.toInt(), 5);
}

void TestOrlentaObjects::tablePropertiesBothWays()
{
    checkPropertiesBothWays(tableProperties(), orlenta::CLASS_vySQLTable);
}

void TestOrlentaObjects::tableFieldsReference()
{
    const auto table = com::createInstance<IvySQLTable>(orlenta::CLASS_vySQLTable);
    com::ComPtr<IDispatch> fields;
    // A new table has no field collection: the call succeeds and gives null.
    QCOMPARE(table->get_Fields(fields.put()), S_OK);
    QVERIFY(!fields);
    QVERIFY(!com::getProperty(table.get(), QStringLiteral("Fields")).dispatch());

    const auto first = com::createInstance<IvySQLFields>(orlenta::CLASS_vySQLFields);
    const auto second = com::createInstance<IvySQLFields>(orlenta::CLASS_vySQLFields);
    QCOMPARE(table->put_Fields(first.get()), S_OK);
    QCOMPARE(com::getProperty(table.get(), QStringLiteral("Fields")).dispatch(),
             static_cast<IDispatch*>(first.get()));
    // The table holds exactly one reference to what it stores, and drops it on replacement.
    const auto references = [](IUnknown* object) {
        // AddRef followed by Release leaves the count as it was and returns it, which is the only
        // way to read it from outside.
        object->AddRef();
        return object->Release();
    };
    // One reference is held by the local variable and one by the table. The variant from the read
    // above is already gone, otherwise this would be 3.
    QCOMPARE(references(first.get()), 2u);
    com::setProperty(table.get(), QStringLiteral("Fields"),
                     com::Variant(static_cast<IDispatch*>(second.get())));
    QCOMPARE(references(first.get()), 1u);
    // Counted before get_Fields below, which adds a further reference through its own pointer.
    QCOMPARE(references(second.get()), 2u);
    QCOMPARE(table->get_Fields(fields.put()), S_OK);
    QCOMPARE(fields.get(), static_cast<IDispatch*>(second.get()));
}

// One row for each collection class; the test picks the interface and the class id from the flag.
void TestOrlentaObjects::collections_data()
{
    QTest::addColumn<bool>("tables");
    QTest::newRow("vySQLTables") << true;
    QTest::newRow("vySQLFields") << false;
}

void TestOrlentaObjects::collections()
{
    QFETCH(bool, tables);
    if (tables)
        checkCollection<IvySQLTables>(orlenta::CLASS_vySQLTables);
    else
        checkCollection<IvySQLFields>(orlenta::CLASS_vySQLFields);
}

void TestOrlentaObjects::readerPropertiesBothWays()
{
    checkPropertiesBothWays(readerProperties(), orlenta::CLASS_vySQL);
}

// The reader stores the type name in upper case whichever path sets it, so code that compares it
// must use the upper-case form.
void TestOrlentaObjects::readerServerTypeBothWays()
{
    const auto reader = CovySQL::Create();
    QCOMPARE(reader->put_ServerType(com::BStr("mysql").get()), S_OK);
    QCOMPARE(com::getProperty(reader.get(), QStringLiteral("ServerType")).toQString(),
             QStringLiteral("MYSQL"));
    com::setProperty(reader.get(), QStringLiteral("ServerType"),
                     com::Variant(QStringLiteral("Microsoft SQL Server")));
    QCOMPARE(vtableString(reader.get(), &IvySQL::get_ServerType), QStringLiteral("MICROSOFT SQL SERVER"));
}

// Both paths accept a write, while a read by name throws.
void TestOrlentaObjects::readerAppHandleIsWriteOnly()
{
    const auto reader = CovySQL::Create();
    QCOMPARE(reader->put_AppHandle(77), S_OK);
    com::setProperty(reader.get(), QStringLiteral("AppHandle"), com::Variant(std::int32_t(78)));
    QVERIFY_THROWS_EXCEPTION(com::ComError, com::getProperty(reader.get(), QStringLiteral("AppHandle")));
}

void TestOrlentaObjects::readerLoadBothWays()
{
    const QString file = scratchFile(QStringLiteral("shop.db"));
    QVERIFY(makeShopDatabase(file));

    // One reader loaded through the vtable, one by name; each then answers the
    // same through both paths.
    const auto early = CovySQL::Create();
    const auto late = CovySQL::Create();
    // Set before the load, because LoadDb itself has no parameter for the type.
    QCOMPARE(early->put_ServerType(com::BStr("SQLite").get()), S_OK);
    com::setProperty(late.get(), QStringLiteral("ServerType"), com::Variant(QStringLiteral("SQLite")));
    const com::BStr host(file);
    const com::BStr method("Direct");
    // A null BSTR conventionally counts as an empty string, so this call matches the late-bound
    // one with its empty texts.
    QCOMPARE(early->LoadDb(host.get(), nullptr, nullptr, nullptr, 0, method.get(), nullptr, nullptr, nullptr),
             S_OK);
    // LoadDb has no return value, so the late-bound result is empty; failures would be found in
    // the Error property.
    QCOMPARE(com::call(late.get(), QStringLiteral("LoadDb"), loadArguments(file, QString())).type(),
             VARTYPE(VT_EMPTY));

    const QStringList names{QStringLiteral("customers"), QStringLiteral("orders"),
                            QStringLiteral("big_orders")};
    const QStringList types{QStringLiteral("TABLE"), QStringLiteral("TABLE"), QStringLiteral("VIEW")};
    // The two pointers are copied into the list, so each reader has an extra reference for the
    // length of the loop.
    for (const auto& reader : {early, late}) {
        IDispatch* dispatch = reader.get();
        QCOMPARE(vtableString(reader.get(), &IvySQL::get_Error), QString());
        QCOMPARE(com::getProperty(dispatch, QStringLiteral("Error")).toQString(), QString());
        std::int32_t count = 0;
        QCOMPARE(reader->get_TableCount(&count), S_OK);
        QCOMPARE(count, 3);
        QCOMPARE(com::getProperty(dispatch, QStringLiteral("TableCount")).toInt(), 3);
        for (std::int32_t i = 0; i < count; ++i) {
            BSTR name = nullptr, type = nullptr;
            QCOMPARE(reader->TableName(i, &name), S_OK);
            QCOMPARE(reader->TableType(i, &type), S_OK);
            QCOMPARE(com::BStr::adopt(name).toQString(), names[i]);
            QCOMPARE(com::BStr::adopt(type).toQString(), types[i]);
            QCOMPARE(com::call(dispatch, QStringLiteral("TableName"), {com::Variant(i)}).toQString(),
                     names[i]);
            QCOMPARE(com::call(dispatch, QStringLiteral("TableType"), {com::Variant(i)}).toQString(),
                     types[i]);
        }
        VARIANT_BOOL exists = VARIANT_FALSE;
        // The table is named "orders"; upper and mixed case must find it too.
        QCOMPARE(reader->TableExists(com::BStr("ORDERS").get(), &exists), S_OK);
        QCOMPARE(exists, VARIANT_TRUE);
        QVERIFY(com::call(dispatch, QStringLiteral("TableExists"), {com::Variant(QStringLiteral("Orders"))})
                    .toBool());
        // A mere beginning of a name must not match.
        QVERIFY(!com::call(dispatch, QStringLiteral("TableExists"), {com::Variant(QStringLiteral("order"))})
                     .toBool());

        QCOMPARE(vtableString(reader.get(), &IvySQL::get_DbQuote), QStringLiteral("\""));
        QCOMPARE(com::getProperty(dispatch, QStringLiteral("DbQuote")).toQString(), QStringLiteral("\""));
        const QString version = vtableString(reader.get(), &IvySQL::get_ServerVersion);
        QVERIFY2(version.toInt() >= 30000, qPrintable(version));
        QCOMPARE(com::getProperty(dispatch, QStringLiteral("ServerVersion")).toQString(), version);
        QCOMPARE(vtableString(reader.get(), &IvySQL::get_DatabaseNames), QString());
        QCOMPARE(com::getProperty(dispatch, QStringLiteral("DatabaseNames")).toQString(), QString());
    }

    // UnLoadDb by name and through the vtable.
    QCOMPARE(early->UnLoadDb(), S_OK);
    com::call(late.get(), QStringLiteral("UnLoadDb"));
    // UnLoadDb clears ServerType along with the table list, for both readers.
    for (const auto& reader : {early, late}) {
        QCOMPARE(com::getProperty(reader.get(), QStringLiteral("TableCount")).toInt(), 0);
        QCOMPARE(vtableString(reader.get(), &IvySQL::get_ServerType), QString());
    }
}

// A bad index is an error here, unlike in the collections, where Item gives null. An empty reader
// makes even index 0 invalid.
void TestOrlentaObjects::readerIndexErrors()
{
    const auto reader = CovySQL::Create();
    BSTR name = nullptr;
    QCOMPARE(reader->TableName(0, &name), E_UNEXPECTED);
    QVERIFY(!name);
    com::ErrorDetails details;
    // Must follow the failed call directly: COM keeps one error object per thread, and a later
    // call may replace it. Taking it gives the texts that a client would show.
    QVERIFY(com::takeErrorInfo(&details));
    QCOMPARE(details.source, QStringLiteral("Orlenta.vySQL"));
    QCOMPARE(com::guidToString(details.interfaceId), com::guidToString(IvySQL::iid));
    QCOMPARE(details.description, QStringLiteral("List index out of bounds (0)"));

    try {
        com::call(reader.get(), QStringLiteral("TableType"), {com::Variant(std::int32_t(-1))});
        // Reached only if the call did not throw.
        QFAIL("TableType(-1) succeeded");
    } catch (const com::ComError& error) {
        // The dispatch path carries the same code and message as the vtable, with the index that
        // was asked for.
        QCOMPARE(error.code(), E_UNEXPECTED);
        QCOMPARE(error.message(), QStringLiteral("List index out of bounds (-1)"));
    }
}

// Follows GetView and GetTable from an unloaded reader to a loaded one, each through both paths,
// and checks that none of the calls leaves an error behind.
void TestOrlentaObjects::readerColumnsThroughBothBindings()
{
    const auto reader = CovySQL::Create();
    // Before any LoadDb, GetView gives nothing and no error.
    com::ComPtr<IDispatch> view;
    QCOMPARE(reader->GetView(com::BStr("t").get(), nullptr, view.put()), S_OK);
    QVERIFY(!view);
    QCOMPARE(vtableString(reader.get(), &IvySQL::get_Error), QString());

    const QString file = scratchFile(QStringLiteral("columns.db"));
    QVERIFY(makeShopDatabase(file));
    reader->put_ServerType(com::BStr("SQLite").get());
    QCOMPARE(reader->LoadDb(com::BStr(file).get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr,
                            nullptr),
             S_OK);
    QCOMPARE(vtableString(reader.get(), &IvySQL::get_Error), QString());

    QCOMPARE(reader->GetView(com::BStr("orders").get(), nullptr, view.put()), S_OK);
    QVERIFY(view.as<IvySQLTable>());
    // The key is found from the PRIMARY KEY in the table's definition.
    QCOMPARE(com::getProperty(view.get(), QStringLiteral("PKField")).toQString(), QStringLiteral("id"));
    QCOMPARE(vtableString(reader.get(), &IvySQL::get_Error), QString());

    // GetTable hands out a collection made through the class factory, also
    // with the optional name left out by a late-bound caller.
    com::ComPtr<IDispatch> tables;
    // A null name means no restriction: both tables and the view are in the collection, so the
    // count is 3.
    QCOMPARE(reader->GetTable(nullptr, tables.put()), S_OK);
    QVERIFY(tables.as<IvySQLTables>());
    QCOMPARE(com::getProperty(tables.get(), QStringLiteral("Count")).toInt(), 3);
    const com::Variant late = com::call(reader.get(), QStringLiteral("GetTable"));
    QVERIFY(late.dispatch());
    QCOMPARE(com::getProperty(late.dispatch(), QStringLiteral("Count")).toInt(), 3);
    QCOMPARE(com::getProperty(reader.get(), QStringLiteral("Error")).toQString(), QString());
    // The second argument is an empty string where the vtable call passes null. A view can be
    // asked for just like a table.
    const com::Variant lateView =
        com::call(reader.get(), QStringLiteral("GetView"),
                  {com::Variant(QStringLiteral("big_orders")), com::Variant(QString())});
    QVERIFY(lateView.dispatch());
    QCOMPARE(com::getProperty(lateView.dispatch(), QStringLiteral("Name")).toQString(),
             QStringLiteral("big_orders"));
}

// Supplies main with a QCoreApplication and no GUI, which is enough here and needs no display.
QTEST_GUILESS_MAIN(TestOrlentaObjects)
#include "tst_orlentaobjects.moc"
