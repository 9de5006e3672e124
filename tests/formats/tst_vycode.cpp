/*
 * Checks how code snippets are read and how they are listed by kind. Loadvycode() returns the
 * fields of one file, and listSnippets() gives the readable snippets directly in the code folder
 * whose kind matches the one asked for. The listing is run once per kind and compared by file name
 * and order.
 */
#include "formats/vycode.h"

#include "formatstestsupport.h"

using namespace formats::vycode;

class TestCodeSnippet : public QObject
{
    Q_OBJECT

private slots:
    void readsSnippet();
    void listsSnippetsOfOneKind_data();
    void listsSnippetsOfOneKind();
    void emptyDescriptionListsEmpty();
};

void TestCodeSnippet::readsSnippet()
{
    REQUIRE_SAMPLES();
    const TXMLVycodeType s = Loadvycode(formatstest::sample("code/server-log.xml"));
    QCOMPARE(s.name, QStringLiteral("Write to log"));
    QCOMPARE(s.version, QStringLiteral("1.0"));
    QCOMPARE(s.type, QStringLiteral("Logging"));
    QCOMPARE(s.forKind, QStringLiteral("Server"));
    QCOMPARE(s.author, QStringLiteral("Tavrin tests"));
    // Only the description is trimmed for the comparison; the code below has to match to the
    // character, without added line breaks or blanks.
    QCOMPARE(s.description.trimmed(), QStringLiteral("Writes a line to the **log**."));
    QCOMPARE(s.code, QStringLiteral("Log(\"Row inserted: \" + rsnew[\"ID\"]);"));
    QCOMPARE(s.script, QString());

    const TXMLVycodeType t = Loadvycode(formatstest::sample("code/template-header.xml"));
    QCOMPARE(t.code, QStringLiteral("<h1><#= table.caption #></h1>"));
    // A missing script reads as an empty string and is no error.
    QCOMPARE(t.script, QString()); // no element at all
}

void TestCodeSnippet::listsSnippetsOfOneKind_data()
{
    // The kind is passed as text. The rows use snippetKindName() for the numbers 0 to 2 and plain
    // words for the rest.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("files");

    // Broken, foreign and unreadable-as-text files are passed over; sub-folders are not searched.
    QTest::newRow("kind 0") << snippetKindName(0) << QStringList{"SERVER-AUDIT.XML", "server-log.xml"};
    QTest::newRow("kind 1") << snippetKindName(1) << QStringList{"client-alert.xml"};
    QTest::newRow("kind 2") << snippetKindName(2) << QStringList{"template-header.xml"};
    QTest::newRow("letter case of the kind ignored")
        << "server" << QStringList{"SERVER-AUDIT.XML", "server-log.xml"};
    QTest::newRow("no snippet of that kind") << "Report" << QStringList{};
    // The number 3 is outside the known kinds, and its name must select nothing instead of listing
    // the whole folder.
    QTest::newRow("unknown kind number") << snippetKindName(3) << QStringList{};
}

void TestCodeSnippet::listsSnippetsOfOneKind()
{
    REQUIRE_SAMPLES();
    QFETCH(QString, kind);
    QFETCH(QStringList, files);

    QStringList listed;
    for (const SnippetFile& file : listSnippets(formatstest::sampleWorkFolder(), kind)) {
        // The full path and the bare file name have to agree, including the letter case found on
        // disk.
        QCOMPARE(file.xmlFile, formatstest::sample("code/" + file.fileName));
        listed << file.fileName;
    }
    QCOMPARE(listed, files);
}

void TestCodeSnippet::emptyDescriptionListsEmpty()
{
    REQUIRE_SAMPLES();
    const QList<SnippetFile> client = listSnippets(formatstest::sampleWorkFolder(), "Client");
    // This check ends the test when the list is empty, so at(0) below is reached only with an
    // entry.
    QCOMPARE(client.size(), 1);
    // The snippet comes along with the listing, so its texts can be used without loading the file
    // again. An empty description does not keep it out.
    QCOMPARE(client.at(0).snippet.description, QString());
    QCOMPARE(client.at(0).snippet.script, QStringLiteral("// runs before the code"));
    QVERIFY(listSnippets(QString(), "Server").isEmpty());
}

QTEST_GUILESS_MAIN(TestCodeSnippet)
#include "tst_vycode.moc"
