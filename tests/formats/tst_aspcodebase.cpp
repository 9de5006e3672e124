/*
 * Checks the code base loader and the default-code lookups against a sample XML file and two small
 * files written on the spot. The sample is loaded once, before the tests, into a shared member
 * that they only read, so the expected values are tied to that file's exact content and element
 * order. Table-driven tests cover how a script type selects a language and how type, code type and
 * name select a default text. The last test loads its own files, one that must be accepted and one
 * that must be rejected.
 */
#include "formats/aspcodebase.h"

#include "formatstestsupport.h"

#include <QTemporaryDir>

using namespace formats::aspcodebase;

class TestCodeBase : public QObject
{
    Q_OBJECT

private:
    // Must stay unchanged after initTestCase: findDefaultCode returns pointers into its codes
    // list.
    TXMLHelvanecodebaseType m_codeBase;

private slots:
    // Qt Test runs initTestCase before the other slots, and calls a slot ending in _data to fill
    // the table for the test of the same name.
    void initTestCase();
    void readsTheEventTree();
    void readsCodeElementsInOrder();
    void eventLanguages_data();
    void eventLanguages();
    void defaultCode_data();
    void defaultCode();
    void defaultCodeComesFromFirstMatch();
    void scriptElementHoldingElementsStillLoads();
};

void TestCodeBase::initTestCase()
{
    // On failure the macro returns from this function, so the load is not tried, and Qt Test then
    // skips the remaining tests.
    REQUIRE_SAMPLES();
    m_codeBase = Loadtavrincodebase(formatstest::sample(QStringLiteral("src/tavrincodebase.xml")));
}

void TestCodeBase::readsTheEventTree()
{
    QCOMPARE(m_codeBase.date, QStringLiteral("2023-07-01"));
    QCOMPARE(m_codeBase.version, QStringLiteral("2023.7"));
    QCOMPARE(m_codeBase.desc, QStringLiteral("Sample code base"));
    QCOMPARE(m_codeBase.author, QStringLiteral("Tavrin tests"));

    // The four levels of the events tree, as paths of captions with the leaf's keys.
    QStringList leaves;
    // Flattening each leaf into one string lets a single comparison cover nesting, order and
    // count. The script's name ends both halves because it serves as caption and as key.
    for (const TXMLCustomscriptsType& group : m_codeBase.customscripts)
        for (const TXMLScriptcodeType& sub : group.scriptcodes)
            for (const TXMLScriptsType& set : sub.scripts)
                for (const TXMLScriptType& script : set.scripts)
                    leaves << QStringList{group.desc, sub.desc, set.forKind, script.name}.join('\\') + " = " +
                                  QStringList{group.type, sub.type, set.id, script.name}.join('/');
    QCOMPARE(leaves,
             QStringList({
                 "Server Events\\Global\\All Pages\\Page_Loading = Server/Global/global/Page_Loading",
                 "Server Events\\Global\\All Pages\\Page_Rendering = Server/Global/global/Page_Rendering",
                 "Server Events\\Table-Specific\\Common\\Row_Inserting = Server/Table/table/Row_Inserting",
                 "Server Events\\Table-Specific\\summary\\Page_Load = Server/Table/summary/Page_Load",
                 "Client Scripts\\Global\\All Pages\\Startup = client/Global/global/Startup",
                 "Custom Templates\\Table-Specific\\List Page\\Header = Template/Table/list/Header",
             }));
    // The group's id is not part of the leaf strings, so it is checked separately.
    QCOMPARE(m_codeBase.customscripts.at(0).id, QStringLiteral("server"));
}

void TestCodeBase::readsCodeElementsInOrder()
{
    // Only "Code" elements: the lower-case "code" element at the end is another element.
    QStringList keys;
    // Elements with equal keys are all kept, as the two Page_Loading entries show; later lookups
    // depend on this order.
    for (const TXMLCodeType& code : m_codeBase.codes)
        keys << QStringList{code.scriptType, code.codeType, code.name, code.language}.join('/');
    QCOMPARE(keys, QStringList({
                       "Server/Global/Page_Loading/C#",
                       "Server/Global/Page_Loading/C#",
                       "Server/Table/Row_Inserting/JavaScript",
                       "Server/Table/Row_Inserting/C#",
                       "client/Global/Startup/JavaScript",
                       "Template/Table/Header/Template",
                   }));
    // The stored text is as written; trimming belongs to its use.
    QVERIFY(m_codeBase.codes.at(0).text.startsWith(QLatin1Char('\n')));
}

void TestCodeBase::eventLanguages_data()
{
    QTest::addColumn<QString>("scriptType");
    QTest::addColumn<QString>("language");

    // These rows also show that case is ignored: "client", "USER" and "template" are still
    // recognised.
    QTest::newRow("Client") << "Client"
                            << "JavaScript";
    QTest::newRow("client in lower case") << "client"
                                          << "JavaScript";
    QTest::newRow("User") << "USER"
                          << "JavaScript";
    QTest::newRow("Template") << "template"
                              << "Template";
    QTest::newRow("Server") << "Server"
                            << "C#";
    // Whatever is not recognised falls back to C#, the empty string included.
    QTest::newRow("anything else") << "Global"
                                   << "C#";
    QTest::newRow("empty") << ""
                           << "C#";
}

void TestCodeBase::eventLanguages()
{
    QFETCH(QString, scriptType);
    QFETCH(QString, language);
    QCOMPARE(eventLanguage(scriptType), language);
}

void TestCodeBase::defaultCode_data()
{
    QTest::addColumn<QString>("scriptType");
    QTest::addColumn<QString>("codeType");
    QTest::addColumn<QString>("name");
    // An empty value also means that findDefaultCode must return null.
    QTest::addColumn<QString>("expected");

    QTest::newRow("trimmed text of the first match")
        << "Server"
        << "Global"
        << "Page_Loading"
        << "// Page loading event\n    public void Page_Loading() {\n    }";
    // The sample lists a JavaScript Row_Inserting before the C# one. "Server" maps to C#, so the
    // lookup must pass over the first entry despite its equal keys.
    QTest::newRow("other language ignored, CDATA kept")
        << "Server"
        << "Table"
        << "Row_Inserting"
        << "public bool Row_Inserting(Dictionary<string, object> rsold) {\n    return true; // <keep> & "
           "\"quotes\"\n}";
    QTest::newRow("client script") << "client"
                                   << "Global"
                                   << "Startup"
                                   << "// Startup script";
    // The sample's element says "client". eventLanguage would accept "Client", but the lookup must
    // not.
    QTest::newRow("keys compare exactly") << "Client"
                                          << "Global"
                                          << "Startup"
                                          << "";
    // The sample does hold a Template/Table/Header element in the matching language, so the empty
    // result comes from the lookup itself and not from a lack of data.
    QTest::newRow("templates take no default") << "Template"
                                               << "Table"
                                               << "Header"
                                               << "";
    // Page_Rendering is in the event tree but has no entry among the loaded codes.
    QTest::newRow("lower-case code element is no default") << "Server"
                                                           << "Global"
                                                           << "Page_Rendering"
                                                           << "";
    QTest::newRow("no such event") << "Server"
                                   << "Global"
                                   << "Page_Unloaded"
                                   << "";
}

void TestCodeBase::defaultCode()
{
    QFETCH(QString, scriptType);
    QFETCH(QString, codeType);
    QFETCH(QString, name);
    QFETCH(QString, expected);

    QCOMPARE(defaultEventCode(m_codeBase, scriptType, codeType, name), expected);
    const TXMLCodeType* found = findDefaultCode(m_codeBase, scriptType, codeType, name);
    // Ties the two lookups together: a text is returned exactly when an element is found.
    QCOMPARE(found != nullptr, !expected.isEmpty());
    // Rows that expect no code give a null pointer here.
    if (found)
        QCOMPARE(found->language, eventLanguage(scriptType));
}

void TestCodeBase::defaultCodeComesFromFirstMatch()
{
    const TXMLCodeType* found = findDefaultCode(m_codeBase, "Server", "Global", "Page_Loading");
    QVERIFY(found);
    // Compares addresses, since the first two entries have the same keys and language. It also
    // shows that the result points into the code base and is not a copy.
    QCOMPARE(found, &m_codeBase.codes.at(0));
}

void TestCodeBase::scriptElementHoldingElementsStillLoads()
{
    // The text of "script" is not part of the format, so mark-up in it is no fault;
    // a "Code" element holding an element is, since its text is the default code.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // None of the outer elements has attributes here, so the load must also cope with their
    // absence.
    const QString good = formatstest::writeFile(
        folder.path(), "good.xml",
        "<tavrin.codebase><customscripts><scriptcode><scripts><script name=\"a\"><b/></script>"
        "</scripts></scriptcode></customscripts></tavrin.codebase>");
    QCOMPARE(Loadtavrincodebase(good).customscripts.at(0).scriptcodes.at(0).scripts.at(0).scripts.at(0).name,
             QStringLiteral("a"));

    const QString bad = formatstest::writeFile(
        folder.path(), "bad.xml",
        "<tavrin.codebase>\n<Code ScriptType=\"Server\" Name=\"x\">a<b/></Code></tavrin.codebase>");
    const auto error = formatstest::formatErrorOf([&] { Loadtavrincodebase(bad); });
    // Must come before the checks below, which dereference the optional.
    QVERIFY(error);
    QCOMPARE(error->kind(), formats::FormatError::Kind::NotText);
    QVERIFY(error->message().contains(QStringLiteral("\"Code\"")));
    QCOMPARE(error->line(), 2);
}

// Runs with a QCoreApplication, so no display is needed. The moc file is included because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCodeBase)
#include "tst_aspcodebase.moc"
