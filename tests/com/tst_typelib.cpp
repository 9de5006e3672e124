// The type-library format: text generated at compile time from the
// descriptions, parsing of damaged texts, reading from ELF files and the
// registration keys of several versions.

#include "platform/com/com.h"
#include "platform/registrystore.h"

#include <QFile>
#include <QtTest>

using com::BStr;
using com::ComPtr;
using platform::RegistryStore;
using platform::RegRoot;

// Describes a small type library through compile-time tables, turns it into text during
// compilation, and checks that text and its loading at run time. The descriptors point to one
// another, from members through interface and coclass to the library, and the generated text is
// the shared input of the tests. One group compares and parses the text, another feeds altered
// texts and ELF images to the loaders and expects an error code with a message, and the last
// registers two versions and removes them again. File tests need the scratch and binary
// directories named by environment variables.
struct IShape : IDispatch
{
    // The same value appears as the uuid attribute of the interface in the text and as the name of
    // its key under Interface in the registry test, so changing it means changing the expected
    // text too.
    static constexpr IID iid = com::guid("{0DDBA11E-0000-4000-8000-000000000011}");
    virtual HRESULT get_Name(BSTR* value) = 0;
    virtual HRESULT put_Name(BSTR value) = 0;
    // The trailing pointer is the result: the expected text lists it as returns="double" and not
    // as a third parameter. The 32-bit scale is written as type long.
    virtual HRESULT Area(std::int32_t scale, VARIANT unit, double* value) = 0;
};

// The property entry yields two members with the same dispid 201, a propget and a propput, while
// the method yields one. The parameter list is a string whose blanks are trimmed and whose
// [optional] mark becomes an attribute, so " Scale ,[optional]  Unit" gives Scale and an optional
// Unit. The quotes in the help text are there to exercise escaping.
inline constexpr com::Member shapeMembers[] = {
    COM_PROPERTY(IShape, Name, 201),
    COM_METHOD(IShape, Area, 202, " Scale ,[optional]  Unit").hidden().withHelp("Area in \"square\" units"),
};
// An inline constexpr variable at namespace scope has static storage, so its address is a constant
// expression that the coclass and the interface list below can hold.
inline constexpr com::InterfaceDesc shapeInfo =
    com::describeInterface<IShape>("IShape", {1, 0}, "Dispatch interface for Shape", shapeMembers);
// Described by hand: a coclass without a factory (not creatable from here).
inline constexpr com::CoclassDesc shapeClass = [] {
    // The lambda runs at once during constant evaluation, which lets the fields be filled by name.
    // No progid is set here, yet the text is expected to carry Shapes.Shape, the library name
    // followed by the class name.
    com::CoclassDesc c;
    c.name = "Shape";
    c.clsid = com::guid("{0DDBA11E-0000-4000-8000-000000000012}");
    c.version = {1, 0};
    c.help = "Shape Object";
    c.defaultInterface = &shapeInfo;
    return c;
}();
// Interfaces are written before coclasses, and the position in the text is the type index: IShape
// is 0 and the coclass Shape is 1 in the tests that ask by index.
inline constexpr const com::InterfaceDesc* shapeInterfaces[] = {&shapeInfo};
inline constexpr const com::CoclassDesc* shapeClasses[] = {&shapeClass};
// Version 1.2 and locale 1033 appear in decimal in the text, whereas the registry keys use
// hexadecimal, where 1033 is 409. The ampersand and angle brackets in the help string check
// escaping on writing and decoding on reading.
inline constexpr com::TypeLibDesc shapeLibrary =
    com::describeTypeLib("Shapes", com::guid("{0DDBA11E-0000-4000-8000-000000000010}"), {1, 2}, 1033,
                         "Shape & <Form> Library", shapeInterfaces, shapeClasses);
// Two passes over the description: the first computes the size, which has to be a template
// argument, and the second writes the characters into an array of that size.
inline constexpr auto shapeText = com::typeLibText<com::typeLibTextSize(shapeLibrary)>(shapeLibrary);
// The last element must be the terminator, because the tests build a QByteArray from the bare
// pointer and rely on finding the end there.
static_assert(shapeText.back() == '\0');

namespace {

// The element is left open on purpose, so a text built on it has to add its own content and the
// closing tag. Used alone it serves as the unfinished document.
const char validHead[] =
    "<typelib name=\"L\" uuid=\"{0DDBA11E-0000-4000-8000-000000000099}\" version=\"1.0\">";

// Returns the loader's result and copies the description of the error, if one was left, into
// error. Without error information the caller's string stays as it was, so callers pass in an
// empty one.
HRESULT loadText(const QByteArray& text, ComPtr<ITypeLib>* typeLib, QString* error)
{
    const HRESULT hr = com::loadTypeLibFromText(text, typeLib->put());
    com::ErrorDetails details;
    if (com::takeErrorInfo(&details))
        *error = details.description;
    return hr;
}

// The UTF-16 copy is a named variable because the pointer handed to LoadTypeLib has to stay valid
// during the call.
HRESULT loadFile(const QString& path, ComPtr<ITypeLib>* typeLib, QString* error)
{
    const std::u16string file = path.toStdU16String();
    const HRESULT hr = LoadTypeLib(file.c_str(), typeLib->put());
    com::ErrorDetails details;
    if (com::takeErrorInfo(&details))
        *error = details.description;
    return hr;
}

// Returns the full path, or an empty string when the file can't be opened or is written short.
// Leaving the function destroys the QFile, which closes it and flushes its buffer, so the caller
// can load the file straight away.
QString scratchFile(const QString& name, const QByteArray& contents)
{
    QString path = qEnvironmentVariable("TAVRIN_TEST_SCRATCH") + u'/' + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
        return QString();
    return path;
}

// Supplies a real ELF image that has no type library section. The result is empty when the library
// can't be read, and the rows that patch header bytes need the real contents.
QByteArray platformLibrary()
{
    QFile file(qEnvironmentVariable("TAVRIN_BIN_DIR") + QStringLiteral("/libtavrin_platform.so"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestTypeLib : public QObject
{
    Q_OBJECT

private slots:
    // Compares the generated text byte for byte, so attribute order, indentation and line ends are
    // part of the format. Then it parses the same text and asks the resulting library for what was
    // described.
    void descriptionsWriteTheDocumentedText()
    {
        const QByteArray expected =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<typelib format=\"1\" name=\"Shapes\" uuid=\"{0DDBA11E-0000-4000-8000-000000000010}\" "
            "version=\"1.2\" "
            "lcid=\"1033\" helpstring=\"Shape &amp; &lt;Form&gt; Library\">\n"
            " <importlib name=\"stdole\" uuid=\"{00020430-0000-0000-C000-000000000046}\" version=\"2.0\" "
            "lcid=\"0\"/>\n"
            " <interface name=\"IShape\" uuid=\"{0DDBA11E-0000-4000-8000-000000000011}\" version=\"1.0\" "
            "flags=\"dual oleautomation dispatchable\" base=\"IDispatch\" helpstring=\"Dispatch interface "
            "for "
            "Shape\">\n"
            "  <member name=\"Name\" dispid=\"201\" kind=\"propget\" returns=\"BSTR\"/>\n"
            "  <member name=\"Name\" dispid=\"201\" kind=\"propput\">\n"
            "   <param type=\"BSTR\"/>\n"
            "  </member>\n"
            "  <member name=\"Area\" dispid=\"202\" kind=\"method\" flags=\"hidden\" returns=\"double\" "
            "helpstring=\"Area in &quot;square&quot; units\">\n"
            "   <param name=\"Scale\" type=\"long\"/>\n"
            "   <param name=\"Unit\" type=\"VARIANT\" optional=\"true\"/>\n"
            "  </member>\n"
            " </interface>\n"
            " <coclass name=\"Shape\" uuid=\"{0DDBA11E-0000-4000-8000-000000000012}\" version=\"1.0\" "
            "flags=\"cancreate\" progid=\"Shapes.Shape\" helpstring=\"Shape Object\">\n"
            "  <implements name=\"IShape\" default=\"true\"/>\n"
            " </coclass>\n"
            "</typelib>\n";
        QCOMPARE(QByteArray(shapeText.data()), expected);

        // And it reads back as what it describes.
        ComPtr<ITypeLib> typeLib;
        QString error;
        QCOMPARE(loadText(QByteArray(shapeText.data()), &typeLib, &error), S_OK);
        BStr help;
        // Index -1 asks for the documentation of the library itself and not of one of its types.
        QCOMPARE(typeLib->GetDocumentation(-1, nullptr, help.out(), nullptr, nullptr), S_OK);
        QCOMPARE(help.toQString(), QStringLiteral("Shape & <Form> Library"));
        ComPtr<ITypeInfo> shape;
        QCOMPARE(typeLib->GetTypeInfo(0, shape.put()), S_OK);
        // Both names differ in case from the description, which shows that lookup ignores case.
        // The first name is the member and the following ones are its parameters, so AREA gives
        // dispid 202 and unit gives 1, its position counted from zero after Scale.
        std::u16string area = u"AREA", unit = u"unit";
        LPOLESTR names[] = {area.data(), unit.data()};
        MEMBERID ids[2] = {};
        QCOMPARE(shape->GetIDsOfNames(names, 2, ids), S_OK);
        QCOMPARE(ids[0], 202);
        QCOMPARE(ids[1], 1);
        int found = 0;
        std::u16string name = u"shape";
        QCOMPARE(typeLib->IsName(name.data(), 0, &found), S_OK);
        QCOMPARE(found, 1);
        ITypeInfo* infos[2] = {};
        MEMBERID memberIds[2] = {};
        // The count goes in as the capacity of both arrays and comes back as the number of
        // matches, here 2 in and 1 out.
        std::uint16_t count = 2;
        QCOMPARE(typeLib->FindName(area.data(), 0, infos, memberIds, &count), S_OK);
        QCOMPARE(count, 1);
        QCOMPARE(memberIds[0], 202);
        // FindName hands out a reference with each type info it stores, and this raw pointer has
        // no ComPtr to release it.
        infos[0]->Release();
    }

    // Each row pairs a text with a fragment of the expected message. The first three fail in the
    // XML parser, whose message names a line; the others are well-formed XML that breaks a rule of
    // the format.
    void damagedTextIsRefused_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("reason");
        const QByteArray head(validHead);
        QTest::newRow("empty") << QByteArray() << "line";
        QTest::newRow("not XML") << QByteArray("typelib") << "line";
        QTest::newRow("unfinished") << head << "line";
        QTest::newRow("other root") << QByteArray("<library/>") << "the root element is <library>";
        QTest::newRow("no uuid") << QByteArray("<typelib name=\"L\"/>") << "lacks the attribute \"uuid\"";
        QTest::newRow("bad uuid") << QByteArray("<typelib name=\"L\" uuid=\"{1234}\"/>") << "is not a GUID";
        QTest::newRow("bad version")
            << QByteArray("<typelib name=\"L\" uuid=\"{0DDBA11E-0000-4000-8000-000000000099}\" "
                          "version=\"1\"/>")
            << "is not a version";
        QTest::newRow("unknown kind")
            << head + "<interface name=\"I\" uuid=\"{0DDBA11E-0000-4000-8000-00000000009A}\">"
                      "<member name=\"M\" dispid=\"1\" kind=\"event\"/></interface></typelib>"
            << "unknown member kind";
        QTest::newRow("unknown type")
            << head + "<interface name=\"I\" uuid=\"{0DDBA11E-0000-4000-8000-00000000009A}\">"
                      "<member name=\"M\" dispid=\"1\" kind=\"method\"><param name=\"P\" "
                      "type=\"float\"/></member></interface></typelib>"
            << "unknown type \"float\"";
        QTest::newRow("dispid not a number")
            << head + "<interface name=\"I\" uuid=\"{0DDBA11E-0000-4000-8000-00000000009A}\">"
                      "<member name=\"M\" dispid=\"one\" kind=\"method\"/></interface></typelib>"
            << "is not a valid dispid";
        // The names M and N differ, so the clash is in the dispid alone. A propget and a propput
        // may share one, as the property Name does with 201.
        QTest::newRow("same member twice")
            << head + "<interface name=\"I\" uuid=\"{0DDBA11E-0000-4000-8000-00000000009A}\">"
                      "<member name=\"M\" dispid=\"1\" kind=\"method\"/><member name=\"N\" dispid=\"1\" "
                      "kind=\"method\"/></interface></typelib>"
            << "two members with dispid 1";
        QTest::newRow("get without result")
            << head + "<interface name=\"I\" uuid=\"{0DDBA11E-0000-4000-8000-00000000009A}\">"
                      "<member name=\"M\" dispid=\"1\" kind=\"propget\"/></interface></typelib>"
            << "has no result type";
        QTest::newRow("put without value")
            << head + "<interface name=\"I\" uuid=\"{0DDBA11E-0000-4000-8000-00000000009A}\">"
                      "<member name=\"M\" dispid=\"1\" kind=\"propput\"/></interface></typelib>"
            << "needs a value parameter";
        QTest::newRow("other base")
            << head + "<interface name=\"I\" uuid=\"{0DDBA11E-0000-4000-8000-00000000009A}\" "
                      "base=\"IUnknown\"/></typelib>"
            << "only IDispatch";
        QTest::newRow("unknown implemented interface")
            << head + "<coclass name=\"C\" uuid=\"{0DDBA11E-0000-4000-8000-00000000009B}\">"
                      "<implements name=\"IMissing\"/></coclass></typelib>"
            << "which the library does not describe";
        QTest::newRow("two types of one name")
            << head + "<interface name=\"I\" uuid=\"{0DDBA11E-0000-4000-8000-00000000009A}\"/>"
                      "<coclass name=\"i\" uuid=\"{0DDBA11E-0000-4000-8000-00000000009B}\"/></typelib>"
            << "describes i twice";
    }
    // Whatever the damage, the result code is the same and the out pointer stays empty; the
    // message alone tells the cases apart.
    void damagedTextIsRefused()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, reason);
        ComPtr<ITypeLib> typeLib;
        QString error;
        QCOMPARE(loadText(text, &typeLib, &error), TYPE_E_INVDATAREAD);
        QVERIFY(!typeLib);
        QVERIFY2(error.contains(reason), qPrintable(error));
    }

    // An unknown element or attribute must not stop the loading, nor count as a type: future is
    // skipped and one type remains. The negative dispid -7 is accepted as a valid number.
    void unknownPartsAreIgnored()
    {
        const QByteArray text =
            QByteArray(validHead) +
            "<future kind=\"x\"><member/></future>"
            "<interface name=\"I\" uuid=\"{0DDBA11E-0000-4000-8000-00000000009A}\" colour=\"red\">"
            "<note/><member name=\"M\" dispid=\"-7\" kind=\"method\" since=\"2\"/></interface>"
            "</typelib>";
        ComPtr<ITypeLib> typeLib;
        QString error;
        QCOMPARE(loadText(text, &typeLib, &error), S_OK);
        QCOMPARE(typeLib->GetTypeInfoCount(), 1u);
    }

    void filesWithoutATypeLibraryAreReported_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<HRESULT>("expected");
        QTest::addColumn<QString>("reason");
        const QByteArray elf = platformLibrary();
        // The header fields of a 64-bit ELF file are patched in place, low byte first. Offset 0x3a
        // holds the size of one section header, normally 64 bytes and here 10.
        QByteArray wrongEntrySize = elf;
        wrongEntrySize[0x3a] = 10;
        wrongEntrySize[0x3b] = 0;
        QByteArray bigEndian = elf;
        // Byte 5 of the ELF identification gives the byte order, where 2 means big-endian.
        bigEndian[5] = 2;
        QByteArray tableOutside = elf;
        // The number of section headers at 0x3c becomes 0x7fff, which is 32767 entries, so the
        // table reaches past the end of the file.
        tableOutside[0x3c] = char(0xff);
        tableOutside[0x3d] = char(0x7f);
        QTest::newRow("missing") << QString() << QByteArray() << TYPE_E_CANTLOADLIBRARY << "Cannot read";
        QTest::newRow("library without one")
            << "plain.so" << elf << TYPE_E_CANTLOADLIBRARY << "has no section .typelib";
        // The first 4096 bytes keep the whole ELF header, but the section table it points to is
        // cut off. The next row has 20 bytes, less than the 64 of the header itself.
        QTest::newRow("truncated library")
            << "truncated.so" << elf.left(4096) << TYPE_E_CANTLOADLIBRARY << "outside the file";
        QTest::newRow("header only") << "header.so" << elf.left(20) << TYPE_E_CANTLOADLIBRARY
                                     << "not an ELF file";
        QTest::newRow("damaged section table")
            << "damaged.so" << wrongEntrySize << TYPE_E_CANTLOADLIBRARY << "damaged";
        QTest::newRow("section count too large")
            << "toomany.so" << tableOutside << TYPE_E_CANTLOADLIBRARY << "outside the file";
        QTest::newRow("big-endian") << "bigendian.so" << bigEndian << TYPE_E_CANTLOADLIBRARY
                                    << "little-endian";
        // Contents that aren't ELF are parsed as text, hence the error for damaged data and not
        // the one for a library that can't be loaded.
        QTest::newRow("text that is no type library")
            << "notes.txt" << QByteArray("just words") << TYPE_E_INVDATAREAD << "is damaged";
    }
    void filesWithoutATypeLibraryAreReported()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, contents);
        QFETCH(HRESULT, expected);
        QFETCH(QString, reason);
        // An empty name marks the row for a missing file, so nothing is written and the path
        // points to a file that must not exist.
        const QString path = name.isEmpty() ? qEnvironmentVariable("TAVRIN_TEST_SCRATCH") + "/absent.so"
                                            : scratchFile(name, contents);
        QVERIFY(!path.isEmpty());
        ComPtr<ITypeLib> typeLib;
        QString error;
        QCOMPARE(loadFile(path, &typeLib, &error), expected);
        QVERIFY(!typeLib);
        QVERIFY2(error.contains(reason), qPrintable(error));
    }

    void textFileHoldsATypeLibrary()
    {
        const QString path = scratchFile(QStringLiteral("shapes.tlb"), QByteArray(shapeText.data()));
        ComPtr<ITypeLib> typeLib;
        QString error;
        QCOMPARE(loadFile(path, &typeLib, &error), S_OK);
        QCOMPARE(typeLib->GetTypeInfoCount(), 2u);
        TYPEKIND kind;
        QCOMPARE(typeLib->GetTypeInfoType(1, &kind), S_OK);
        QCOMPARE(kind, TKIND_COCLASS);
        // With two types the valid indices are 0 and 1, so 2 is the first one out of range.
        QCOMPARE(typeLib->GetTypeInfoType(2, &kind), TYPE_E_ELEMENTNOTFOUND);
    }

    // Registers two minor versions of one library, then removes them in the same order. Both
    // describe the same interface, so its single key has to follow the version that still exists.
    void versionsRegisterSideBySide()
    {
        const QByteArray v12(shapeText.data());
        QByteArray v13 = v12;
        // The text holds the minor version in decimal and the key in hexadecimal: 19 is 1 * 16 +
        // 3, so the key is 1.13. A value above 9 is needed to show the difference.
        v13.replace("version=\"1.2\"", "version=\"1.19\"");
        const QString first = scratchFile(QStringLiteral("shapes12.tlb"), v12);
        const QString second = scratchFile(QStringLiteral("shapes13.tlb"), v13);
        ComPtr<ITypeLib> older = com::loadTypeLib(first);
        ComPtr<ITypeLib> newer = com::loadTypeLib(second);
        com::registerTypeLib(older.get(), first);
        com::registerTypeLib(newer.get(), second);

        RegistryStore& store = RegistryStore::instance();
        const QString libKey = QStringLiteral("TypeLib\\{0DDBA11E-0000-4000-8000-000000000010}");
        QCOMPARE(store.subKeys(RegRoot::ClassesRoot, libKey), (QStringList{"1.2", "1.13"}));
        QCOMPARE(store.readString(RegRoot::ClassesRoot, libKey + "\\1.13\\409\\linux64", QString()), second);
        const QString interfaceKey = QStringLiteral("Interface\\") + com::guidToString(IShape::iid);
        QCOMPARE(store.readString(RegRoot::ClassesRoot, interfaceKey + "\\TypeLib", "Version"),
                 QStringLiteral("1.13"));

        // The highest minor version of the asked major version is loaded.
        ComPtr<ITypeLib> loaded;
        // Minor version 0 is asked for and was never registered; 1.19 is returned because the
        // major version matches.
        QCOMPARE(LoadRegTypeLib(shapeLibrary.libid, 1, 0, 1033, loaded.put()), S_OK);
        TLIBATTR* attributes = nullptr;
        loaded->GetLibAttr(&attributes);
        QCOMPARE(attributes->wMinorVerNum, 19);
        loaded->ReleaseTLibAttr(attributes);

        // Removing the older version leaves the newer one and the interface it registered.
        com::unregisterTypeLib(older.get());
        QCOMPARE(store.subKeys(RegRoot::ClassesRoot, libKey), QStringList{"1.13"});
        QVERIFY(store.keyExists(RegRoot::ClassesRoot, interfaceKey));
        com::unregisterTypeLib(newer.get());
        QVERIFY(!store.keyExists(RegRoot::ClassesRoot, libKey));
        QVERIFY(!store.keyExists(RegRoot::ClassesRoot, interfaceKey));
        // Version 1.2 is already gone, so removing it again has to fail and leave error
        // information. The null argument asks whether there was any without fetching the details.
        QCOMPARE(UnRegisterTypeLib(shapeLibrary.libid, 1, 2, 0, SYS_WIN64), TYPE_E_REGISTRYACCESS);
        QVERIFY(com::takeErrorInfo(nullptr));
    }
};

QTEST_GUILESS_MAIN(TestTypeLib)
#include "tst_typelib.moc"
