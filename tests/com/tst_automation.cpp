// Automation objects inside this program (a local module, no server
// library): late-bound calls through the description tables, error
// information from member bodies, QueryInterface and enumeration.

#include "platform/com/com.h"

#include <QMap>
#include <QtTest>

#include <cstring>
#include <new>
#include <stdexcept>

using com::BStr;
using com::ComPtr;
using com::Variant;

// Lets a Variant travel inside a QVariant, which is how Qt Test stores table cells. The columns of
// type Variant and QList<Variant> below, and the QFETCH calls that read them, need this
// registration.
Q_DECLARE_METATYPE(com::Variant)

COM_LOCAL_MODULE()

struct IProbe : IDispatch
{
    // The tests compare this id with the one in error details and in the type attributes, and a
    // QueryInterface for it has to succeed on a Probe.
    static constexpr IID iid = com::guid("{C0FFEE00-1111-4222-8333-444444444401}");
    // The order of these pure virtuals fixes the vtable slots. The member table below lists its
    // entries in the same order, so a new member belongs at the same place in both.
    virtual HRESULT Join(BSTR first, std::int32_t second, VARIANT_BOOL third, BSTR* result) = 0;
    virtual HRESULT get_Value(VARIANT* value) = 0;
    virtual HRESULT put_Value(VARIANT value) = 0;
    virtual HRESULT get_Cell(std::int32_t row, std::int32_t column, std::int32_t* value) = 0;
    virtual HRESULT put_Cell(std::int32_t row, std::int32_t column, std::int32_t value) = 0;
    virtual HRESULT Optional(VARIANT_BOOL flag, BSTR text, std::int32_t number, BSTR* result) = 0;
    virtual HRESULT Throw(std::int32_t kind) = 0;
    virtual HRESULT get_Object(IDispatch** value) = 0;
    virtual HRESULT putref_Object(IDispatch* value) = 0;
    virtual HRESULT Nothing() = 0;
    virtual HRESULT get_Calls(std::int32_t* value) = 0;
};

// Dispids come from the third argument, and com::nextDispid continues from the entry before. Throw
// follows Optional (4) and becomes 5, both Object accessors share 6, Nothing becomes 7, and Calls
// jumps to its explicit 40. The names lists are what named arguments and GetIDsOfNames resolve,
// and "[optional]" marks a parameter the caller may leave out. Ten entries describe eleven
// functions, because the Value entry covers both a get and a put.
inline constexpr com::Member probeMembers[] = {
    COM_METHOD(IProbe, Join, 1, "First, Second, Third"),
    COM_PROPERTY(IProbe, Value, DISPID_VALUE),
    com::propertyGet<&IProbe::get_Cell>("Cell", 3, "Row, Column"),
    com::propertyPut<&IProbe::put_Cell>("Cell", 3, "Row, Column"),
    COM_METHOD(IProbe, Optional, 4, "[optional] Flag, [optional] Text, [optional] Number"),
    COM_METHOD(IProbe, Throw, com::nextDispid, "Kind"),
    com::propertyGet<&IProbe::get_Object>("Object", com::nextDispid),
    com::propertyPutRef<&IProbe::putref_Object>("Object", com::nextDispid),
    COM_METHOD(IProbe, Nothing, com::nextDispid),
    COM_PROPERTY_GET(IProbe, Calls, 40).nonBrowsable(),
};
// The pair {3, 1} is the interface version, of which the tests read back the 3. The help text
// contains markup characters on purpose: GetDocumentation must return "<&>" exactly as written
// here.
inline constexpr com::InterfaceDesc probeInfo =
    com::describeInterface<IProbe>("IProbe", {3, 1}, "Probe <&> interface", probeMembers);
COM_INTERFACE_DESCRIPTION(IProbe, probeInfo);

struct ICounter : IDispatch
{
    static constexpr IID iid = com::guid("{C0FFEE00-1111-4222-8333-444444444402}");
    virtual HRESULT get_Count(std::int32_t* value) = 0;
};
inline constexpr com::Member counterMembers[] = {COM_PROPERTY_GET(ICounter, Count, 1)};
inline constexpr com::InterfaceDesc counterInfo =
    com::describeInterface<ICounter>("ICounter", {1, 0}, "", counterMembers);
COM_INTERFACE_DESCRIPTION(ICounter, counterInfo);

namespace {

// The object behind the IProbe tests. Most bodies run inside guarded(), which turns whatever the
// lambda throws into an HRESULT plus error information, so a body may throw freely without an
// exception crossing the COM boundary. Only Join and Nothing raise m_calls; reading Calls leaves
// it unchanged, so a test can ask for the counter without disturbing it.
class Probe : public com::AutomationObject<Probe, IProbe>
{
public:
    HRESULT Join(BSTR first, std::int32_t second, VARIANT_BOOL third, BSTR* result) override
    {
        // The result spells out each argument after conversion, so one string comparison shows
        // both the matching and the types: "a", 2, true gives "a|2|True".
        return guarded([&] {
            ++m_calls;
            com::setResult(result, QStringLiteral("%1|%2|%3")
                                       .arg(com::toQString(first))
                                       .arg(second)
                                       .arg(third ? QStringLiteral("True") : QStringLiteral("False")));
        });
    }
    HRESULT get_Value(VARIANT* value) override
    {
        return guarded([&] { com::setResult(value, m_value); });
    }
    HRESULT put_Value(VARIANT value) override
    {
        // Builds an owning Variant from the caller's VARIANT, since the argument belongs to the
        // caller and may be cleared once the call returns.
        return guarded([&] { m_value = Variant(value); });
    }
    HRESULT get_Cell(std::int32_t row, std::int32_t column, std::int32_t* value) override
    {
        // A cell that was not put reads as row * 10 + column, so (2, 3) gives 23 while (3, 2)
        // would give 32. That makes swapped index arguments visible without any setup.
        return guarded([&] { com::setResult(value, m_cells.value({row, column}, row * 10 + column)); });
    }
    HRESULT put_Cell(std::int32_t row, std::int32_t column, std::int32_t value) override
    {
        m_cells[{row, column}] = value;
        return S_OK;
    }
    HRESULT Optional(VARIANT_BOOL flag, BSTR text, std::int32_t number, BSTR* result) override
    {
        // The flag is printed as a number to show the raw VARIANT_BOOL: a true argument appears as
        // -1, and one left out as 0. The tests use this text to see which defaults Invoke filled
        // in.
        return guarded([&] {
            com::setResult(result, QStringLiteral("flag=%1 text=%2 number=%3")
                                       .arg(int(flag))
                                       .arg(com::toQString(text))
                                       .arg(number));
        });
    }
    HRESULT Throw(std::int32_t kind) override
    {
        // Each kind takes a different path through guarded(): 0 throws a ComError that brings its
        // own code, 1 an allocation failure, 2 a standard exception with a text, and any other
        // value an int, which is no exception class at all.
        return guarded([&] {
            switch (kind) {
            case 0:
                throw com::ComError(makeHresult(0x80041111u), QStringLiteral("custom failure"));
            case 1:
                throw std::bad_alloc();
            case 2:
                throw std::runtime_error("boom");
            default:
                throw 42;
            }
        });
    }
    HRESULT get_Object(IDispatch** value) override
    {
        // With no object stored this hands back a null pointer and still succeeds; the test that
        // clears Object relies on that.
        return guarded([&] { com::setResult(value, m_object); });
    }
    HRESULT putref_Object(IDispatch* value) override
    {
        m_object = value;
        return S_OK;
    }
    HRESULT Nothing() override
    {
        ++m_calls;
        return S_OK;
    }
    HRESULT get_Calls(std::int32_t* value) override
    {
        return guarded([&] { com::setResult(value, m_calls); });
    }

private:
    Variant m_value;
    QMap<QPair<int, int>, std::int32_t> m_cells;
    ComPtr<IDispatch> m_object;
    // Bumped inside the member bodies, so it stays 0 when Invoke refuses a call before reaching
    // the member.
    std::int32_t m_calls = 0;
};

// A collection that is its own enumerator: all its enumerations share one position.
class Counter : public com::AutomationObject<Counter, ICounter, IEnumVARIANT>
{
public:
    // Each item's value equals its position: a count of 5 stores 0 to 4. The enumeration tests can
    // therefore read the current position from the item they receive.
    explicit Counter(int count)
    {
        for (int i = 0; i < count; ++i)
            m_items.emplace_back(std::int32_t(i));
    }
    HRESULT get_Count(std::int32_t* value) override
    {
        return guarded([&] { com::setResult(value, std::int32_t(m_items.size())); });
    }
    HRESULT Next(std::uint32_t count, VARIANT* items, std::uint32_t* fetched) override
    {
        // nextItems gets the address of m_position and moves it on. The position lives in the
        // object and not in the interface pointer, so two IEnumVARIANT pointers to one Counter
        // advance each other.
        return com::nextItems(m_items, &m_position, count, items, fetched);
    }
    HRESULT Skip(std::uint32_t count) override { return com::skipItems(m_items.size(), &m_position, count); }
    HRESULT Reset() override
    {
        // Rewinds for every holder of an interface pointer to this object, not just for the
        // caller.
        m_position = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumVARIANT** copy) override
    {
        return guarded([&] { com::setResult(copy, com::EnumVariant::create(m_items)); });
    }

private:
    std::vector<Variant> m_items;
    std::uint32_t m_position = 0;
};

struct NamedArgument
{
    DISPID id;
    Variant value;
};

// Invoke with positional arguments in natural order and named ones.
HRESULT invokeRaw(IDispatch* object, DISPID id, std::uint16_t flags, const QList<Variant>& positional,
                  const QList<int>& namedIds, const QList<Variant>& namedValues, Variant* result,
                  std::uint32_t* argumentError)
{
    // DISPPARAMS wants the named arguments first and the positional ones after them in reverse.
    // Positional {"a", 1} with the named id 7 becomes [named, 1, "a"], and names holds just {7}.
    std::vector<VARIANT> arguments;
    std::vector<DISPID> names;
    for (int i = 0; i < namedIds.size(); ++i) {
        // Nothing in this function clears the array entries. The values stay owned by the lists,
        // which outlive the Invoke call.
        arguments.push_back(namedValues[i].get());
        names.push_back(namedIds[i]);
    }
    for (auto it = positional.rbegin(); it != positional.rend(); ++it)
        arguments.push_back(it->get());
    // The first count covers all arguments, the second just the named ones at the front. Three
    // arguments with one named give 3 and 1.
    DISPPARAMS params{arguments.data(), names.data(), std::uint32_t(arguments.size()),
                      std::uint32_t(names.size())};
    // An argument index reported through argumentError refers to the reversed array built above,
    // not to the natural order of the positional list.
    return object->Invoke(id, IID_NULL, 0, flags, &params, result ? result->out() : nullptr, nullptr,
                          argumentError);
}

// Hands the probe out as a plain IDispatch, so tests that use it go through names, dispids and
// Invoke and cannot call the vtable members by accident.
ComPtr<IDispatch> newProbe()
{
    return ComPtr<IDispatch>(Probe::create());
}

} // namespace

// Each test function creates the objects it works on, so they do not depend on one another's
// state. A function ending in _data fills the table for the function of the same name, which then
// runs once per row.
class TestAutomation : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives one raw Invoke call and its outcome. The result column is compared just for
    // calls that succeed, and an argumentError of -1 means the index is not checked.
    void invokeMatchesArgumentsToParameters_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QList<Variant>>("positional");
        QTest::addColumn<QList<int>>("namedIds");
        QTest::addColumn<QList<Variant>>("namedValues");
        QTest::addColumn<HRESULT>("expected");
        QTest::addColumn<Variant>("result");
        QTest::addColumn<int>("argumentError");
        // Qt Test checks at run time that a streamed value has exactly the column's type. The
        // flags column is int, hence this int constant and the int(...) casts in the rows below.
        const int method = DISPATCH_METHOD;
        const QList<int> noIds;
        const QList<Variant> none;
        QTest::newRow("in order") << 1 << method << QList<Variant>{"a", 2, true} << noIds << none << S_OK
                                  << Variant("a|2|True") << -1;
        // Each argument has the wrong type for its parameter: the number 5 becomes the string "5",
        // the string "7" the number 7, and 0 the Boolean false.
        QTest::newRow("converted") << 1 << method << QList<Variant>{5, "7", 0} << noIds << none << S_OK
                                   << Variant("5|7|False") << -1;
        // A parameter's id is its zero-based position, so {2, 1} with {false, 9} sets the third
        // parameter to false and the second to 9, while "a" fills the first by position.
        QTest::newRow("named out of order") << 1 << method << QList<Variant>{"a"} << QList<int>{2, 1}
                                            << QList<Variant>{false, 9} << S_OK << Variant("a|9|False") << -1;
        QTest::newRow("all named") << 1 << method << none << QList<int>{0, 1, 2}
                                   << QList<Variant>{"x", 1, true} << S_OK << Variant("x|1|True") << -1;
        // Automation clients that cannot tell a method call from a property read send both flags,
        // so a match on either one has to be enough.
        QTest::newRow("method or get")
            << 1 << (DISPATCH_METHOD | DISPATCH_PROPERTYGET) << QList<Variant>{"m", 0, false} << noIds << none
            << S_OK << Variant("m|0|False") << -1;
        QTest::newRow("too many") << 1 << method << QList<Variant>{"a", 1, true, 4} << noIds << none
                                  << DISP_E_BADPARAMCOUNT << Variant() << -1;
        QTest::newRow("too few") << 1 << method << QList<Variant>{"a"} << noIds << none
                                 << DISP_E_BADPARAMCOUNT << Variant() << -1;
        // The missing marker takes up a place, so the count of three is right and the failure is
        // about the parameter itself. The middle of three arguments has index 1 in the reversed
        // array as well.
        QTest::newRow("required left out") << 1 << method << QList<Variant>{"a", Variant::missing(), true}
                                           << noIds << none << DISP_E_PARAMNOTFOUND << Variant() << 1;
        QTest::newRow("mismatch") << 1 << method << QList<Variant>{"a", "x", true} << noIds << none
                                  << DISP_E_TYPEMISMATCH << Variant() << 1;
        // 1e12 is a valid number but exceeds the largest 32-bit integer, 2147483647, so it is
        // reported as an overflow and not as a type mismatch.
        QTest::newRow("overflow") << 1 << method << QList<Variant>{"a", 1e12, true} << noIds << none
                                  << DISP_E_OVERFLOW << Variant() << 1;
        // The count fits, but the parameters have ids 0 to 2 and 7 names none of them. Named
        // arguments lead the array, so the index reported is 0.
        QTest::newRow("unknown named") << 1 << method << QList<Variant>{"a", 1} << QList<int>{7}
                                       << QList<Variant>{true} << DISP_E_PARAMNOTFOUND << Variant() << 0;
        // Three positional arguments plus one named make four for three parameters. The count is
        // what gets reported, not the clash over the first parameter.
        QTest::newRow("named and positional twice")
            << 1 << method << QList<Variant>{"a", 1, true} << QList<int>{0} << QList<Variant>{"b"}
            << DISP_E_BADPARAMCOUNT << Variant() << -1;
        QTest::newRow("optional all left out")
            << 4 << method << none << noIds << none << S_OK << Variant("flag=0 text= number=0") << -1;
        QTest::newRow("optional given") << 4 << method << QList<Variant>{true, "t", 5} << noIds << none
                                        << S_OK << Variant("flag=-1 text=t number=5") << -1;
        QTest::newRow("optional gap") << 4 << method << QList<Variant>{true, Variant::missing(), 5} << noIds
                                      << none << S_OK << Variant("flag=-1 text= number=5") << -1;
        // The single argument goes to the third parameter by id; the two before it take their
        // defaults.
        QTest::newRow("optional by name") << 4 << method << none << QList<int>{2} << QList<Variant>{8} << S_OK
                                          << Variant("flag=0 text= number=8") << -1;
        QTest::newRow("indexed get") << 3 << int(DISPATCH_PROPERTYGET) << QList<Variant>{2, 3} << noIds
                                     << none << S_OK << Variant(23) << -1;
        QTest::newRow("no arguments") << 7 << method << none << noIds << none << S_OK << Variant() << -1;
        // Join takes exactly these arguments as a method, so it is the flag alone that makes the
        // lookup fail.
        QTest::newRow("a method is not a property")
            << 1 << int(DISPATCH_PROPERTYGET) << QList<Variant>{"a", 2, true} << noIds << none
            << DISP_E_MEMBERNOTFOUND << Variant() << -1;
        QTest::newRow("a property is not a method")
            << 0 << method << none << noIds << none << DISP_E_MEMBERNOTFOUND << Variant() << -1;
        QTest::newRow("unknown dispid")
            << 999 << method << none << noIds << none << DISP_E_MEMBERNOTFOUND << Variant() << -1;
    }
    void invokeMatchesArgumentsToParameters()
    {
        QFETCH(int, id);
        QFETCH(int, flags);
        QFETCH(QList<Variant>, positional);
        QFETCH(QList<int>, namedIds);
        QFETCH(QList<Variant>, namedValues);
        QFETCH(HRESULT, expected);
        QFETCH(Variant, result);
        QFETCH(int, argumentError);
        ComPtr<IDispatch> probe = newProbe();
        Variant actual;
        // A marker value that no row expects. If Invoke did not write the index, the comparison
        // below would see 12345 and fail.
        std::uint32_t error = 12345;
        QCOMPARE(invokeRaw(probe.get(), id, std::uint16_t(flags), positional, namedIds, namedValues, &actual,
                           &error),
                 expected);
        // On failure the content of actual says nothing, so it is compared for successful calls
        // only. The message prints the text of a string result, or else the name of the type that
        // came back.
        if (SUCCEEDED(expected))
            QVERIFY2(actual == result,
                     qPrintable(actual.type() == VT_BSTR ? actual.toQString()
                                                         : com::variantTypeName(actual.type())));
        if (argumentError >= 0)
            QCOMPARE(error, std::uint32_t(argumentError));
        // A call that was refused reached no member.
        if (FAILED(expected))
            QCOMPARE(com::getProperty(probe.get(), QStringLiteral("Calls")).toInt(), 0);
    }

    // A property put passes its new value as an argument named DISPID_PROPERTYPUT. This walks
    // through the plain put, the put without the name, wrong counts, an indexed put and a
    // reference put.
    void propertyPutsTakeTheNamedValue()
    {
        ComPtr<IDispatch> probe = newProbe();
        Variant result;
        QCOMPARE(invokeRaw(probe.get(), DISPID_VALUE, DISPATCH_PROPERTYPUT, {}, {DISPID_PROPERTYPUT},
                           {Variant(42)}, nullptr, nullptr),
                 S_OK);
        QCOMPARE(invokeRaw(probe.get(), DISPID_VALUE, DISPATCH_PROPERTYGET, {}, {}, {}, &result, nullptr),
                 S_OK);
        QVERIFY(result == Variant(42));
        // Without the name, the last argument is the value.
        QCOMPARE(invokeRaw(probe.get(), DISPID_VALUE, DISPATCH_PROPERTYPUT, {Variant("plain")}, {}, {},
                           nullptr, nullptr),
                 S_OK);
        // The lower-case "value" is deliberate: the property is described as "Value" and must be
        // found regardless of case.
        QCOMPARE(com::getProperty(probe.get(), QStringLiteral("value")).toQString(), QStringLiteral("plain"));
        // Value has no index parameters, so a positional argument beside the named value makes two
        // arguments where one fits.
        QCOMPARE(invokeRaw(probe.get(), DISPID_VALUE, DISPATCH_PROPERTYPUT, {Variant(1)},
                           {DISPID_PROPERTYPUT}, {Variant(2)}, nullptr, nullptr),
                 DISP_E_BADPARAMCOUNT);
        // With no argument at all the value itself is absent, which is reported as a parameter not
        // found rather than as a wrong count.
        QCOMPARE(invokeRaw(probe.get(), DISPID_VALUE, DISPATCH_PROPERTYPUT, {}, {}, {}, nullptr, nullptr),
                 DISP_E_PARAMNOTFOUND);

        // An indexed put: the index arguments, then the value.
        QCOMPARE(invokeRaw(probe.get(), 3, DISPATCH_PROPERTYPUT, {Variant(1), Variant(2)},
                           {DISPID_PROPERTYPUT}, {Variant(99)}, nullptr, nullptr),
                 S_OK);
        QCOMPARE(com::getProperty(probe.get(), QStringLiteral("Cell"), {Variant(1), Variant(2)}).toInt(), 99);
        // The mirrored cell still has its computed value, 2 * 10 + 1 = 21. Had the put swapped its
        // indexes, 99 would turn up here.
        QCOMPARE(com::getProperty(probe.get(), QStringLiteral("Cell"), {Variant(2), Variant(1)}).toInt(), 21);

        // A reference put, by its own flag or by the plain put flag.
        ComPtr<IDispatch> other = newProbe();
        QCOMPARE(invokeRaw(probe.get(), 6, DISPATCH_PROPERTYPUTREF, {}, {DISPID_PROPERTYPUT},
                           {Variant(other.get())}, nullptr, nullptr),
                 S_OK);
        QVERIFY(com::getProperty(probe.get(), QStringLiteral("Object")).dispatch() == other.get());
        // Putting a null object clears the reference. The cast is needed so that the Variant is
        // built as an object value and not from a bare null pointer.
        com::setProperty(probe.get(), QStringLiteral("Object"), Variant(static_cast<IDispatch*>(nullptr)));
        QVERIFY(!com::getProperty(probe.get(), QStringLiteral("Object")).dispatch());
    }

    void byReferenceArgumentsAreRead()
    {
        ComPtr<IDispatch> probe = newProbe();
        BSTR text = com::toBstr(QStringLiteral("r"));
        std::int32_t number = 3;
        Variant flag(true);
        // Filled by hand from the back, as Invoke expects: element 2 is the first parameter,
        // element 0 the third. Each element has a different by-reference form: a pointer to a
        // string, to an integer, and to a whole VARIANT.
        VARIANT arguments[3];
        VariantInit(&arguments[2]);
        arguments[2].vt = VT_BYREF | VT_BSTR;
        arguments[2].pbstrVal = &text;
        VariantInit(&arguments[1]);
        arguments[1].vt = VT_BYREF | VT_I4;
        arguments[1].plVal = &number;
        VariantInit(&arguments[0]);
        arguments[0].vt = VT_BYREF | VT_VARIANT;
        arguments[0].pvarVal = flag.ptr();
        DISPPARAMS params{arguments, nullptr, 3, 0};
        Variant result;
        QCOMPARE(probe->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &params, result.out(), nullptr, nullptr),
                 S_OK);
        QCOMPARE(result.toQString(), QStringLiteral("r|3|True"));
        // The caller's values are untouched.
        QCOMPARE(com::toQString(text), QStringLiteral("r"));
        // The by-reference argument merely lent the string to the call, so the test still owns it
        // and frees it.
        SysFreeString(text);

        // A VARIANT parameter receives what the reference points at.
        Variant stored(QStringLiteral("through a reference"));
        // The put must store the string and not the reference. The type read back is a plain
        // VT_BSTR without the by-reference bit, so the probe does not depend on the local variable
        // staying alive.
        Variant reference = Variant::reference(stored.ptr());
        com::setProperty(probe.get(), QStringLiteral("Value"), reference);
        const Variant back = com::getProperty(probe.get(), QStringLiteral("Value"));
        QCOMPARE(back.type(), VARTYPE(VT_BSTR));
        QCOMPARE(back.toQString(), QStringLiteral("through a reference"));
    }

    void namesResolveWithoutRegardToCase()
    {
        ComPtr<IDispatch> probe = newProbe();
        // LPOLESTR points to writable characters, so the names sit in mutable strings whose data()
        // can be passed without a cast.
        std::u16string join = u"jOIN", third = u"THIRD", bogus = u"Fourth", first = u"first";
        // The first entry names the member and the others name parameters of that member, in any
        // order.
        LPOLESTR names[] = {join.data(), third.data(), bogus.data(), first.data()};
        DISPID ids[4] = {};
        // One unknown name fails the call, yet the other ids are still filled in: "jOIN" is 1,
        // "THIRD" is position 2, "first" is position 0, and just "Fourth" gets MEMBERID_NIL.
        QCOMPARE(probe->GetIDsOfNames(IID_NULL, names, 4, 0, ids), DISP_E_UNKNOWNNAME);
        QCOMPARE(ids[0], 1);
        QCOMPARE(ids[1], 2);
        QCOMPARE(ids[2], MEMBERID_NIL);
        QCOMPARE(ids[3], 0);

        std::u16string missing = u"Vanish";
        LPOLESTR unknown[] = {missing.data()};
        QCOMPARE(probe->GetIDsOfNames(IID_NULL, unknown, 1, 0, ids), DISP_E_UNKNOWNNAME);
        QCOMPARE(ids[0], MEMBERID_NIL);
        QCOMPARE(probe->GetIDsOfNames(IID_IDispatch, names, 1, 0, ids), DISP_E_UNKNOWNINTERFACE);
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        // No member has dispid 8. Getting the interface error instead of "member not found" shows
        // that the reserved interface id is checked before the member is looked up.
        QCOMPARE(probe->Invoke(8, IID_IDispatch, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
                 DISP_E_UNKNOWNINTERFACE);

        // Continuing dispids: Throw after 4, Object twice after it, Nothing after that.
        QCOMPARE(com::dispatchId(probe.get(), QStringLiteral("Throw")), 5);
        QCOMPARE(com::dispatchId(probe.get(), QStringLiteral("Object")), 6);
        QCOMPARE(com::dispatchId(probe.get(), QStringLiteral("Nothing")), 7);
        QCOMPARE(com::dispatchId(probe.get(), QStringLiteral("Calls")), 40);
    }

    // Each row pairs a kind for Probe::Throw with the HRESULT and the description that guarded()
    // must make of it. The last two share a code, but an int has no text to pass on, so a fixed
    // description stands in.
    void thrownFailuresBecomeResults_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<HRESULT>("code");
        QTest::addColumn<QString>("description");
        QTest::newRow("carries its code") << 0 << makeHresult(0x80041111u) << "custom failure";
        QTest::newRow("out of memory") << 1 << E_OUTOFMEMORY << "Out of memory.";
        QTest::newRow("standard exception") << 2 << E_UNEXPECTED << "boom";
        QTest::newRow("anything else") << 3 << E_UNEXPECTED << "Unexpected failure.";
    }
    void thrownFailuresBecomeResults()
    {
        QFETCH(int, kind);
        QFETCH(HRESULT, code);
        QFETCH(QString, description);
        ComPtr<Probe> probe = Probe::create();
        // Called through the vtable first: the code is the return value, and the description waits
        // in the thread's error information until takeErrorInfo fetches it.
        QCOMPARE(probe->Throw(kind), code);
        com::ErrorDetails details;
        QVERIFY(com::takeErrorInfo(&details));
        QCOMPARE(details.description, description);
        QVERIFY(details.interfaceId == IProbe::iid);
        // A class no coclass describes has no ProgID to name as the source.
        QCOMPARE(details.source, QString());

        ComPtr<IDispatch> dispatch(probe.get());
        Variant argument(kind);
        DISPPARAMS params{argument.ptr(), nullptr, 1, 0};
        EXCEPINFO exception;
        // Zeroed so that strings Invoke does not set are null, which SysFreeString accepts; the
        // three calls below can then run unconditionally.
        std::memset(&exception, 0, sizeof exception);
        // When the caller supplies an EXCEPINFO, the return value merely says that the member
        // failed. Its own code moves to scode and its text to bstrDescription, and the caller has
        // to free the strings.
        QCOMPARE(dispatch->Invoke(5, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, &exception, nullptr),
                 DISP_E_EXCEPTION);
        QCOMPARE(exception.scode, code);
        QCOMPARE(com::toQString(exception.bstrDescription), description);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrHelpFile);
        // Filling the EXCEPINFO used up the thread's error information, so nothing is left to be
        // taken for the failure of a later call.
        QVERIFY(!com::takeErrorInfo(nullptr));

        // Without an EXCEPINFO the member's code comes back and the error info stays.
        QCOMPARE(dispatch->Invoke(5, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr), code);
        QVERIFY(com::takeErrorInfo(&details));
        QCOMPARE(details.description, description);
    }

    void objectsCountAndAnswerTheirInterfaces()
    {
        // A baseline is taken because the count covers the whole module. The inner block makes
        // each ComPtr below let go before the count is compared again at the end.
        const int before = com::serverModule().objectCount();
        {
            ComPtr<Probe> probe = Probe::create();
            QCOMPARE(com::serverModule().objectCount(), before + 1);
            ComPtr<IUnknown> fromDispatch = ComPtr<IDispatch>(probe.get()).as<IUnknown>();
            ComPtr<ISupportErrorInfo> support = probe.as<ISupportErrorInfo>();
            QVERIFY(support);
            // COM identity: asking any interface of one object for IUnknown has to give the same
            // pointer, here once by way of IDispatch and once by way of ISupportErrorInfo.
            QVERIFY(fromDispatch.get() == support.as<IUnknown>().get());
            QCOMPARE(support->InterfaceSupportsErrorInfo(IProbe::iid), S_OK);
            QVERIFY(probe.as<IProbe>());
            // Starts as a non-null marker to prove that a failed QueryInterface clears the out
            // pointer and does not merely leave it alone.
            void* none = reinterpret_cast<void*>(0x1);
            QCOMPARE(probe->QueryInterface(IEnumVARIANT::iid, &none), E_NOINTERFACE);
            QVERIFY(!none);

            std::uint32_t count = 0;
            QCOMPARE(probe->GetTypeInfoCount(&count), S_OK);
            QCOMPARE(count, 1u);
            ComPtr<ITypeInfo> info;
            // The count above is 1, so 0 is the sole valid index and 1 lies just past the end.
            QCOMPARE(probe->GetTypeInfo(1, 0, info.put()), DISP_E_BADINDEX);
            QCOMPARE(probe->GetTypeInfo(0, 0, info.put()), S_OK);
            TYPEATTR* attributes = nullptr;
            QCOMPARE(info->GetTypeAttr(&attributes), S_OK);
            QVERIFY(attributes->guid == IProbe::iid);
            QCOMPARE(attributes->wMajorVerNum, 3);
            // Eleven functions, one for each virtual of IProbe. Accessors count singly, so Value,
            // Cell and Object contribute two each.
            QCOMPARE(attributes->cFuncs, 11);
            info->ReleaseTypeAttr(attributes);
            BStr help;
            QCOMPARE(info->GetDocumentation(MEMBERID_NIL, nullptr, help.out(), nullptr, nullptr), S_OK);
            QCOMPARE(help.toQString(), QStringLiteral("Probe <&> interface"));
            FUNCDESC* calls = nullptr;
            // Function indexes start at 0, so 10 is the last entry, Calls, the one marked
            // nonBrowsable in the table.
            QCOMPARE(info->GetFuncDesc(10, &calls), S_OK);
            QVERIFY(calls->wFuncFlags & FUNCFLAG_FNONBROWSABLE);
            info->ReleaseFuncDesc(calls);

            // The type information calls the members of any object of the interface.
            ComPtr<Probe> second = Probe::create();
            DISPPARAMS none2{nullptr, nullptr, 0, 0};
            // The type information was obtained from the first probe but acts on whatever object
            // it is given. It takes an untyped pointer, so the cast must produce exactly the
            // IProbe pointer whose vtable it will use.
            QCOMPARE(info->Invoke(static_cast<IProbe*>(second.get()), 7, DISPATCH_METHOD, &none2, nullptr,
                                  nullptr, nullptr),
                     S_OK);
            std::int32_t secondCalls = 0;
            second->get_Calls(&secondCalls);
            // Nothing counted once on the second probe, and get_Calls does not count itself.
            QCOMPARE(secondCalls, 1);
        }
        QCOMPARE(com::serverModule().objectCount(), before);
    }

    void collectionIsItsOwnEnumerator()
    {
        ComPtr<Counter> counter = Counter::create(5);
        ComPtr<IEnumVARIANT> first = counter.as<IEnumVARIANT>();
        ComPtr<IEnumVARIANT> second = counter.as<IEnumVARIANT>();
        QVERIFY(first && second);
        Variant items[3];
        std::uint32_t fetched = 99;
        // The address of the first Variant is passed as an array of VARIANTs, which works because
        // the wrapper adds nothing to the layout. Items 0 and 1 are returned.
        QCOMPARE(first->Next(2, items[0].ptr(), &fetched), S_OK);
        QCOMPARE(fetched, 2u);
        QCOMPARE(items[1].toInt(), 1);
        // The position is the object's: the second enumeration goes on from it.
        QCOMPARE(second->Next(2, items[0].ptr(), &fetched), S_OK);
        QCOMPARE(items[0].toInt(), 2);
        // Four of five items are gone, so a request for two gets one. S_FALSE means fewer than
        // asked, and fetched tells how many entries are valid.
        QCOMPARE(first->Next(2, items[0].ptr(), &fetched), S_FALSE);
        QCOMPARE(fetched, 1u);
        QCOMPARE(items[0].toInt(), 4);
        // The fetched pointer may be null when a single item is requested, since the return code
        // alone then tells whether there was one.
        QCOMPARE(first->Next(1, items[0].ptr(), nullptr), S_FALSE);
        // At the end, skipping nothing still succeeds while skipping one does not. After the
        // reset, skipping exactly five is a full success because five items were there to pass.
        QCOMPARE(first->Skip(0), S_OK);
        QCOMPARE(first->Skip(1), S_FALSE);
        QCOMPARE(first->Reset(), S_OK);
        QCOMPARE(first->Skip(5), S_OK);
        QCOMPARE(first->Reset(), S_OK);
        Variant all[10];
        QCOMPARE(first->Next(10, all[0].ptr(), &fetched), S_FALSE);
        QCOMPARE(fetched, 5u);
        QCOMPARE(all[4].toInt(), 4);
    }

    void enumeratorClonesShareItemsNotPositions()
    {
        std::vector<Variant> values{Variant("a"), Variant("b"), Variant("c")};
        ComPtr<IEnumVARIANT> original = com::EnumVariant::create(values);
        Variant item;
        // Two reads move the original to position 2. The clone starts there and returns "c", but
        // from then on keeps its own position.
        QCOMPARE(original->Next(1, item.out(), nullptr), S_OK);
        QCOMPARE(original->Next(1, item.out(), nullptr), S_OK);
        ComPtr<IEnumVARIANT> clone;
        QCOMPARE(original->Clone(clone.put()), S_OK);
        // Releasing the original before using the clone shows that the clone keeps the items alive
        // by itself.
        original.reset();
        QCOMPARE(clone->Next(1, item.out(), nullptr), S_OK);
        QCOMPARE(item.toQString(), QStringLiteral("c"));
        QCOMPARE(clone->Next(1, item.out(), nullptr), S_FALSE);
        QCOMPARE(clone->Reset(), S_OK);
        QCOMPARE(clone->Next(1, item.out(), nullptr), S_OK);
        QCOMPARE(item.toQString(), QStringLiteral("a"));

        ComPtr<IEnumVARIANT> empty = com::EnumVariant::create({});
        // Starts at 7 to show that a fruitless Next writes 0 and does not leave the old count in
        // place.
        std::uint32_t fetched = 7;
        QCOMPARE(empty->Next(1, item.out(), &fetched), S_FALSE);
        QCOMPARE(fetched, 0u);
        QCOMPARE(empty->Skip(0), S_OK);
        QCOMPARE(empty->Skip(1), S_FALSE);
    }

    void clientHelpersReportTheServersMessage()
    {
        ComPtr<IDispatch> probe = newProbe();
        try {
            com::call(probe.get(), QStringLiteral("Throw"), {Variant(2)});
            // QFAIL returns from the test function, so it is reached just when no exception was
            // thrown. The catch block checks the details of the one that was.
            QFAIL("the call should fail");
        } catch (const com::ComError& e) {
            // The client helper unpacks the failure: the caller gets the member's own code and
            // text, not the general DISP_E_EXCEPTION that Invoke returned.
            QCOMPARE(e.code(), E_UNEXPECTED);
            QCOMPARE(e.message(), QStringLiteral("boom"));
        }
        try {
            com::call(probe.get(), QStringLiteral("NoSuchMember"));
            QFAIL("the call should fail");
        } catch (const com::ComError& e) {
            // This fails while the name is being looked up, before any Invoke. The message has to
            // name the member, as the code alone does not tell which one was meant.
            QCOMPARE(e.code(), DISP_E_UNKNOWNNAME);
            QVERIFY(e.message().contains(QStringLiteral("NoSuchMember")));
        }
        try {
            com::call(probe.get(), QStringLiteral("Join"), {Variant("a")});
            QFAIL("the call should fail");
        } catch (const com::ComError& e) {
            QCOMPARE(e.code(), DISP_E_BADPARAMCOUNT);
        }
    }
};

// Runs the tests with a core application object and no GUI, so no display is needed.
QTEST_GUILESS_MAIN(TestAutomation)
#include "tst_automation.moc"
