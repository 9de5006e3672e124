/*
 * Checks how a single language file is read and how the language files of a working folder are
 * listed. Loadvylanguage() returns identity, texts and phrases of one file, and listLanguages()
 * pairs such results with the file names. Sample files serve for content, encoding and order,
 * while temporary folders serve for the empty folder and for letter case.
 */
#include "formats/lang.h"

#include "formatstestsupport.h"

#include <QTemporaryDir>

using namespace formats::lang;

class TestLanguageFile : public QObject
{
    Q_OBJECT

private slots:
    void readsIdentityAndPhrases();
    void decodesDeclaredEncoding();
    void listsOnlyLanguageFiles();
    void attributeInOtherLetterCaseReadsEmpty();
};

void TestLanguageFile::readsIdentityAndPhrases()
{
    REQUIRE_SAMPLES();
    const TXMLVylanguageType l = Loadvylanguage(formatstest::sample("languages/english.xml"));
    QCOMPARE(l.date, QStringLiteral("2023-07-01"));
    QCOMPARE(l.version, QStringLiteral("2023.7"));
    QCOMPARE(l.id, QStringLiteral("en-US"));
    QCOMPARE(l.name, QStringLiteral("English"));
    QCOMPARE(l.desc, QStringLiteral("English (United States)"));
    QCOMPARE(l.author, QStringLiteral("Tavrin tests"));
    QStringList phrases;
    // Joining id, value and client lets one comparison cover content, number and order. An empty
    // client leaves nothing after the slash, as in AddLink=Add/.
    for (const TXMLPhraseType& p : l.phrases)
        phrases << p.id + '=' + p.value + '/' + p.client;
    QCOMPARE(phrases, QStringList({"AddLink=Add/", "EditLink=Edit/", "Confirm=Are you sure?/1"}));
}

void TestLanguageFile::decodesDeclaredEncoding()
{
    REQUIRE_SAMPLES();
    QCOMPARE(Loadvylanguage(formatstest::sample("languages/german.xml")).desc,
             QStringLiteral("Deutsch (\u00d6sterreich)"));
    QCOMPARE(Loadvylanguage(formatstest::sample("languages/Français.xml")).name,
             QStringLiteral("Fran\u00e7ais"));
}

void TestLanguageFile::listsOnlyLanguageFiles()
{
    REQUIRE_SAMPLES();
    QStringList listed;
    for (const LanguageFile& file : listLanguages(formatstest::sampleWorkFolder())) {
        QCOMPARE(file.xmlFile, formatstest::sample("languages/" + file.fileName));
        listed << file.fileName + ':' + file.language.id + ':' + file.language.name;
    }
    // broken.xml and other-root.xml are not language files; sorted ignoring letter case.
    QCOMPARE(listed, QStringList({"english.xml:en-US:English", "Fran\u00e7ais.xml:fr-FR:Fran\u00e7ais",
                                  "german.xml:de-AT:Deutsch"}));

    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    // A working folder without a languages folder gives an empty list, not an error.
    QVERIFY(listLanguages(empty.path()).isEmpty());
}

void TestLanguageFile::attributeInOtherLetterCaseReadsEmpty()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // XML attribute names are case-sensitive, so Name and ID are other attributes than name and
    // id. The name read is the empty one, and id is not there.
    const QString path = formatstest::writeFile(folder.path(), "languages/x.xml",
                                                "<vy-language Name=\"Upper\" ID=\"xx\" name=\"\"/>");
    const TXMLVylanguageType l = Loadvylanguage(path);
    QCOMPARE(l.name, QString());
    QCOMPARE(l.id, QString());
    // The file is still listed: an empty name and id do not disqualify it.
    QCOMPARE(listLanguages(folder.path()).size(), 1);
}

QTEST_GUILESS_MAIN(TestLanguageFile)
#include "tst_lang.moc"
