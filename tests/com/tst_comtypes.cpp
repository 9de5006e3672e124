// The value types of the COM runtime: GUID text, BSTR, VARIANT and its
// conversions, ComPtr reference counting and result-code text.

#include "platform/com/com.h"

#include <QtTest>

#include <atomic>

using com::BStr;
using com::ComPtr;
using com::Variant;

// Registers the type with Qt's meta-type system so that QTest::addColumn and QFETCH can carry a
// Variant in the source and expected columns of the conversion table.
Q_DECLARE_METATYPE(com::Variant)

namespace {

// Counts its references; never deleted by Release, so the tests can read the count.
class CountedObject final : public IDispatch
{
public:
    // Starts at 0 rather than 1 because the tests create the object on the stack, with no creating
    // reference to give back. The first holder brings it to 1, and balanced use ends at 0.
    std::atomic<int> references{0};

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        // Other interfaces are refused, which comPtrCountsReferences relies on when it asks for
        // IEnumVARIANT.
        if (riid == IUnknown::iid || riid == IDispatch::iid) {
            *object = this;
            // The pointer handed out carries its own reference, which the caller must release.
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    std::uint32_t AddRef() override { return std::uint32_t(++references); }
    std::uint32_t Release() override { return std::uint32_t(--references); }
    HRESULT GetTypeInfoCount(std::uint32_t*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(std::uint32_t, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, std::uint32_t, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, std::uint16_t, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                   std::uint32_t*) override
    {
        return E_NOTIMPL;
    }
};

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row.
class TestComTypes : public QObject
{
    Q_OBJECT

private slots:
    void guidText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("formatted");
        // Upper-case digits inside braces are the form that every accepted spelling must format
        // back to.
        const QString canonical = QStringLiteral("{AFD528EE-2880-49D1-9FE8-6F292D656A54}");
        QTest::newRow("braces") << canonical << true << canonical;
        QTest::newRow("lower case") << canonical.toLower() << true << canonical;
        // Takes the 36 characters from index 1, leaving out the brace at each end of the
        // 38-character text.
        QTest::newRow("no braces") << canonical.mid(1, 36) << true << canonical;
        QTest::newRow("null") << "{00000000-0000-0000-0000-000000000000}" << true
                              << "{00000000-0000-0000-0000-000000000000}";
        // Keeps the opening brace and loses the closing one: braces must come as a pair or not at
        // all.
        QTest::newRow("one brace") << canonical.left(37) << false << QString();
        // The length is still 38, so only a check of the dash positions can reject this row.
        QTest::newRow("dash moved") << "{AFD528E-E2880-49D1-9FE8-6F292D656A54}" << false << QString();
        QTest::newRow("not hex") << "{AFD528EG-2880-49D1-9FE8-6F292D656A54}" << false << QString();
        QTest::newRow("too short") << "{AFD528EE-2880-49D1-9FE8-6F292D656A5}" << false << QString();
        // U+0665 is a decimal digit in Unicode but not an ASCII hex digit. The length is right, so
        // a parser that relied on Unicode digit classification would accept it.
        QTest::newRow("wide digit") << QStringLiteral("{AFD528EE-2880-49D1-9FE8-6F292D656A5\u0665}") << false
                                    << QString();
        QTest::newRow("empty") << QString() << false << QString();
    }
    void guidText()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, formatted);
        GUID guid;
        QCOMPARE(com::parseGuid(text, &guid), valid);
        // A rejected text has no GUID to format, so those rows leave the formatted column empty.
        if (valid)
            QCOMPARE(com::guidToString(guid), formatted);
    }

    void guidFieldsAndConversions()
    {
        constexpr GUID known = com::guid("{00020400-0000-0000-C000-000000000046}");
        // Compiles only if com::guid can parse its text during compilation.
        static_assert(known == IID_IDispatch);
        // Data1 is compared as a number, while Data4 holds bytes in text order: C000-000000000046
        // starts with C0 and ends with 46.
        static_assert(known.Data1 == 0x00020400 && known.Data4[0] == 0xC0 && known.Data4[7] == 0x46);
        GUID parsed;
        QVERIFY(com::parseGuid(u"{00020400-0000-0000-c000-000000000046}", &parsed));
        QVERIFY(parsed == known);
        // Equal GUIDs must hash alike for hashed containers to work. The inequality below is not a
        // general rule of hashing; it shows that these two ids, which differ only in Data1, do not
        // collide.
        QVERIFY(std::hash<GUID>()(parsed) == std::hash<GUID>()(known));
        QVERIFY(std::hash<GUID>()(IID_IUnknown) != std::hash<GUID>()(IID_IDispatch));

        // Room for 38 characters and the terminating null, which the returned count includes.
        OLECHAR buffer[39];
        QCOMPARE(StringFromGUID2(known, buffer, 39), 39);
        QCOMPARE(com::fromOleString(buffer), QStringLiteral("{00020400-0000-0000-C000-000000000046}"));
        // One unit too few gives 0. The buffer is parsed again just below, so the test also needs
        // the failed call to leave the earlier text in place.
        QCOMPARE(StringFromGUID2(known, buffer, 38), 0);
        CLSID clsid;
        QCOMPARE(CLSIDFromString(buffer, &clsid), S_OK);
        QVERIFY(clsid == known);
        // The conventional string form needs its braces.
        QCOMPARE(CLSIDFromString(u"00020400-0000-0000-C000-000000000046", &clsid), CO_E_CLASSSTRING);
        // The same kind of malformed text gives a different code here than from CLSIDFromString.
        QCOMPARE(IIDFromString(u"{nonsense}", &clsid), E_INVALIDARG);
    }

    void bstrLengthPrefixAndNull()
    {
        // Null reads as empty everywhere.
        QCOMPARE(SysStringLen(nullptr), 0u);
        QCOMPARE(com::toQString(nullptr), QString());
        QVERIFY(!SysAllocString(nullptr));
        SysFreeString(nullptr);

        // The embedded null means the length has to come from the stored prefix; a scan for the
        // terminator would stop at 2.
        const char16_t text[] = u"ab\0cd";
        BSTR withNul = SysAllocStringLen(text, 5);
        QCOMPARE(SysStringLen(withNul), 5u);
        QCOMPARE(SysStringByteLen(withNul), 10u);
        std::uint32_t prefix = 0;
        // The prefix sits in the four bytes before the character pointer and counts bytes, not
        // characters: 5 units of 2 bytes give 10. memcpy avoids reading character storage through
        // an integer pointer.
        std::memcpy(&prefix, reinterpret_cast<const char*>(withNul) - 4, 4);
        QCOMPARE(prefix, 10u);
        // The terminator lies beyond the counted length.
        QCOMPARE(withNul[5], u'\0');
        QCOMPARE(com::toQString(withNul), QString::fromUtf16(text, 5));
        SysFreeString(withNul);

        // With no source text the call still allocates the requested length.
        BSTR zeroes = SysAllocStringLen(nullptr, 3);
        QCOMPARE(SysStringLen(zeroes), 3u);
        QCOMPARE(zeroes[0], u'\0');
        SysFreeString(zeroes);

        // An empty QString becomes an allocated string of length 0, not a null pointer.
        BSTR empty = com::toBstr(QString());
        QVERIFY(empty);
        QCOMPARE(SysStringLen(empty), 0u);
        // Takes the address because the string may move. The old pointer must not be used or freed
        // afterwards.
        QVERIFY(SysReAllocString(&empty, u"replaced"));
        QCOMPARE(com::toQString(empty), QStringLiteral("replaced"));
        SysFreeString(empty);

        const QString surrogates = QStringLiteral("A😀ü");
        BStr held(surrogates);
        // Lengths count UTF-16 units: one for A, two for the emoji's surrogate pair and one for ü.
        QCOMPARE(held.length(), 4u);
        QCOMPARE(held.toQString(), surrogates);
        BStr copy = held;
        QVERIFY(copy.get() != held.get());
        QCOMPARE(copy.toQString(), surrogates);
        BStr moved = std::move(copy);
        QVERIFY(!copy.get()); // NOLINT(bugprone-use-after-move): the emptied source is the point
        // release() passes ownership to the caller, hence the explicit free below.
        BSTR released = moved.release();
        QVERIFY(!moved.get());
        SysFreeString(released);
    }

    void variantChangeType_data()
    {
        QTest::addColumn<Variant>("source");
        // Held as int and cast back to VARTYPE at each call.
        QTest::addColumn<int>("type");
        QTest::addColumn<HRESULT>("result");
        QTest::addColumn<Variant>("expected");
        QTest::newRow("long to text") << Variant(42) << int(VT_BSTR) << S_OK << Variant("42");
        QTest::newRow("negative long to text") << Variant(-7) << int(VT_BSTR) << S_OK << Variant("-7");
        QTest::newRow("true to text") << Variant(VARIANT_TRUE) << int(VT_BSTR) << S_OK << Variant("True");
        QTest::newRow("false to text") << Variant(VARIANT_FALSE) << int(VT_BSTR) << S_OK << Variant("False");
        QTest::newRow("double to text") << Variant(2.5) << int(VT_BSTR) << S_OK << Variant("2.5");
        QTest::newRow("empty to text") << Variant() << int(VT_BSTR) << S_OK << Variant("");
        QTest::newRow("text to long") << Variant(" 12 ") << int(VT_I4) << S_OK << Variant(12);
        // A tie goes to the even neighbour, so 2.5 gives 2 while 3.5 in the next row gives 4.
        QTest::newRow("decimal text rounds half to even")
            << Variant("2.5") << int(VT_I4) << S_OK << Variant(2);
        QTest::newRow("decimal text rounds up") << Variant("3.5") << int(VT_I4) << S_OK << Variant(4);
        // The word converts as a Boolean, and VARIANT_TRUE is -1, not 1.
        QTest::newRow("text True to long") << Variant("True") << int(VT_I4) << S_OK << Variant(-1);
        QTest::newRow("junk to long") << Variant("12abc") << int(VT_I4) << DISP_E_TYPEMISMATCH << Variant();
        QTest::newRow("empty text to long") << Variant("") << int(VT_I4) << DISP_E_TYPEMISMATCH << Variant();
        // Floating-point parsers commonly accept "nan", so it has to be refused before rounding to
        // an integer.
        QTest::newRow("NaN text to long") << Variant("nan") << int(VT_I4) << DISP_E_TYPEMISMATCH << Variant();
        // The text is a valid number above 2147483647, so the result is overflow rather than a
        // type mismatch.
        QTest::newRow("too large for long")
            << Variant("99999999999") << int(VT_I4) << DISP_E_OVERFLOW << Variant();
        QTest::newRow("too large for short") << Variant(40000) << int(VT_I2) << DISP_E_OVERFLOW << Variant();
        QTest::newRow("negative to unsigned") << Variant(-1) << int(VT_UI4) << DISP_E_OVERFLOW << Variant();
        // This is 2^32 - 1, the largest value that fits; going through a signed 32-bit integer
        // would lose it.
        QTest::newRow("large unsigned")
            << Variant("4294967295") << int(VT_UI4) << S_OK << Variant::uint32(4294967295u);
        QTest::newRow("text true to Boolean")
            << Variant("true") << int(VT_BOOL) << S_OK << Variant(VARIANT_TRUE);
        QTest::newRow("text FALSE to Boolean")
            << Variant("FALSE") << int(VT_BOOL) << S_OK << Variant(VARIANT_FALSE);
        QTest::newRow("text number to Boolean")
            << Variant("0") << int(VT_BOOL) << S_OK << Variant(VARIANT_FALSE);
        QTest::newRow("text yes to Boolean")
            << Variant("yes") << int(VT_BOOL) << DISP_E_TYPEMISMATCH << Variant();
        // A nonzero number becomes VARIANT_TRUE itself; the 7 is not kept.
        QTest::newRow("seven to Boolean") << Variant(7) << int(VT_BOOL) << S_OK << Variant(VARIANT_TRUE);
        QTest::newRow("Boolean to long") << Variant(VARIANT_TRUE) << int(VT_I4) << S_OK << Variant(-1);
        QTest::newRow("short to long") << Variant::int16(-5) << int(VT_I4) << S_OK << Variant(-5);
        // Empty converts as zero, whereas null in the next row is refused.
        QTest::newRow("empty to long") << Variant() << int(VT_I4) << S_OK << Variant(0);
        QTest::newRow("null to long") << Variant::null() << int(VT_I4) << DISP_E_TYPEMISMATCH << Variant();
        QTest::newRow("null to empty") << Variant::null() << int(VT_EMPTY) << S_OK << Variant();
        QTest::newRow("error to long")
            << Variant::missing() << int(VT_I4) << DISP_E_TYPEMISMATCH << Variant();
        // The type decides, not the value: a null object pointer is not read as 0.
        QTest::newRow("object to long")
            << Variant(static_cast<IDispatch*>(nullptr)) << int(VT_I4) << DISP_E_TYPEMISMATCH << Variant();
    }
    void variantChangeType()
    {
        QFETCH(Variant, source);
        QFETCH(int, type);
        QFETCH(HRESULT, result);
        QFETCH(Variant, expected);
        // Starts with a string so that success has to replace old contents and failure can be seen
        // to leave them alone.
        Variant target(QStringLiteral("untouched"));
        QCOMPARE(VariantChangeType(target.ptr(), source.ptr(), 0, VARTYPE(type)), result);
        if (SUCCEEDED(result))
            QVERIFY2(target == expected, qPrintable(com::variantTypeName(target.type())));
        else
            QCOMPARE(target.toQString(), QStringLiteral("untouched"));

        // The same conversion of a by-reference source.
        Variant byReference = Variant::reference(source.ptr());
        Variant viaReference;
        QCOMPARE(VariantChangeType(viaReference.ptr(), byReference.ptr(), 0, VARTYPE(type)), result);
        if (SUCCEEDED(result))
            QVERIFY(viaReference == expected);

        // In place: the target is the source.
        Variant inPlace = source;
        // The source must be read before the target is cleared, since both are one VARIANT. A
        // failed conversion has to leave it as it was.
        QCOMPARE(VariantChangeType(inPlace.ptr(), inPlace.ptr(), 0, VARTYPE(type)), result);
        if (SUCCEEDED(result))
            QVERIFY(inPlace == expected);
        else
            QVERIFY(inPlace == source);
    }

    void variantCopyOwnsItsContents()
    {
        Variant text(QStringLiteral("shared?"));
        VARIANT copy;
        // A raw VARIANT must be initialised first, because VariantCopy clears its destination and
        // would otherwise act on indeterminate contents.
        VariantInit(&copy);
        QCOMPARE(VariantCopy(&copy, text.ptr()), S_OK);
        QVERIFY(copy.bstrVal != text.get().bstrVal);
        QCOMPARE(com::toQString(copy.bstrVal), QStringLiteral("shared?"));
        QCOMPARE(VariantClear(&copy), S_OK);
        QCOMPARE(copy.vt, VARTYPE(VT_EMPTY));

        CountedObject object;
        {
            Variant holder(static_cast<IDispatch*>(&object));
            QCOMPARE(object.references.load(), 1);
            Variant second = holder;
            QCOMPARE(object.references.load(), 2);
            VARIANT unknown;
            VariantInit(&unknown);
            // The converted value holds a reference of its own, making three; the explicit clear
            // gives it back before the two Variants go out of scope.
            QCOMPARE(VariantChangeType(&unknown, holder.ptr(), 0, VT_UNKNOWN), S_OK);
            QCOMPARE(object.references.load(), 3);
            VariantClear(&unknown);
        }
        QCOMPARE(object.references.load(), 0);

        // A by-reference copy shares; the indirect copy owns.
        BSTR target = com::toBstr(QStringLiteral("pointed at"));
        VARIANT reference;
        VariantInit(&reference);
        reference.vt = VT_BYREF | VT_BSTR;
        // Points at the variable holding the string, not at its characters, so this VARIANT owns
        // nothing and is not cleared.
        reference.pbstrVal = &target;
        Variant shallow(reference);
        QCOMPARE(shallow.type(), VARTYPE(VT_BYREF | VT_BSTR));
        QVERIFY(shallow.get().pbstrVal == &target);
        Variant deep;
        QCOMPARE(VariantCopyInd(deep.ptr(), &reference), S_OK);
        QCOMPARE(deep.type(), VARTYPE(VT_BSTR));
        QVERIFY(deep.get().bstrVal != target);
        // Freed before the next comparison, so the text read there can only come from deep's own
        // copy.
        SysFreeString(target);
        QCOMPARE(deep.toQString(), QStringLiteral("pointed at"));
    }

    void comPtrCountsReferences()
    {
        CountedObject object;
        {
            ComPtr<IDispatch> first(&object);
            QCOMPARE(object.references.load(), 1);
            ComPtr<IDispatch> second = first;
            QCOMPARE(object.references.load(), 2);
            // A move hands over the reference already held, so the count stays at 2.
            ComPtr<IDispatch> third = std::move(second);
            QCOMPARE(object.references.load(), 2);
            QVERIFY(!second); // NOLINT(bugprone-use-after-move): the emptied source is the point
            ComPtr<IUnknown> unknown = first.as<IUnknown>();
            QCOMPARE(object.references.load(), 3);
            // A refused interface gives an empty pointer and leaves the count unchanged.
            QVERIFY(!first.as<IEnumVARIANT>());
            IDispatch* out = nullptr;
            QCOMPARE(first.copyTo(&out), S_OK);
            QCOMPARE(object.references.load(), 4);
            // copyTo has already counted the raw pointer, so adopt takes over that reference
            // without adding another. Constructing a ComPtr from it normally would leave one
            // reference unreleased.
            ComPtr<IDispatch> adopted = ComPtr<IDispatch>::adopt(out);
            QCOMPARE(object.references.load(), 4);
            third.reset();
            // The holders left are first, unknown and adopted.
            QCOMPARE(object.references.load(), 3);
        }
        QCOMPARE(object.references.load(), 0);
    }

    void errorInfoBelongsToItsThread()
    {
        com::setErrorInfo(IID_IDispatch, QStringLiteral("here"), QStringLiteral("first"));
        com::setErrorInfo(IID_IDispatch, QStringLiteral("here"), QStringLiteral("second"));
        // Starts as true so that the check passes only if the other thread really stored false.
        // The join makes that write visible here.
        bool otherThreadSawOne = true;
        std::thread other([&] { otherThreadSawOne = com::takeErrorInfo(nullptr); });
        other.join();
        QVERIFY(!otherThreadSawOne);
        com::ErrorDetails details;
        QVERIFY(com::takeErrorInfo(&details));
        // A thread keeps one pending error, and the later call replaced the first.
        QCOMPARE(details.description, QStringLiteral("second"));
        // Taking the details removes them, so a second take finds nothing.
        QVERIFY(!com::takeErrorInfo(&details));
        // check() turns a failure into an exception that carries the description.
        com::setErrorInfo(GUID_NULL, QString(), QStringLiteral("explained"));
        try {
            // The stored description replaces the context text, and check() uses it up in the
            // process.
            com::check(E_ACCESSDENIED, QStringLiteral("context"));
            QFAIL("check should throw");
        } catch (const com::ComError& e) {
            QCOMPARE(e.code(), E_ACCESSDENIED);
            QCOMPARE(e.message(), QStringLiteral("explained"));
        }
        try {
            // With no description pending, the message is built from the context and the
            // result-code text. This depends on the previous check() having consumed "explained".
            com::check(E_ACCESSDENIED, QStringLiteral("Opening"));
            QFAIL("check should throw");
        } catch (const com::ComError& e) {
            QCOMPARE(e.message(), QStringLiteral("Opening: 0x80070005 (E_ACCESSDENIED)"));
        }
    }

    void hresultText_data()
    {
        QTest::addColumn<HRESULT>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("known") << E_FAIL << "0x80004005 (E_FAIL)";
        // A success code can be nonzero; it is still padded to eight digits and named.
        QTest::newRow("success") << S_FALSE << "0x00000001 (S_FALSE)";
        QTest::newRow("dispatch") << DISP_E_EXCEPTION << "0x80020009 (DISP_E_EXCEPTION)";
        // A code without a known name is shown as the number alone.
        QTest::newRow("unknown") << makeHresult(0x80041234u) << "0x80041234";
    }
    void hresultText()
    {
        QFETCH(HRESULT, code);
        QFETCH(QString, text);
        QCOMPARE(com::hresultText(code), text);
        // The top bit marks failure, so failing codes are negative as signed values: S_FALSE is 1,
        // while 0x80041234 is below zero.
        QCOMPARE(FAILED(code), code < 0);
    }
};

// Supplies main() with a core application only, so the tests need no display.
QTEST_GUILESS_MAIN(TestComTypes)
#include "tst_comtypes.moc"
