// The project file: byte-identical save/load/save, exact texts, sealed secrets, strict reading that
// leaves the current project alone, and saves that fail without harming the old file.

#include "enginetestsupport.h"
#include "fixturebuilder.h"
#include "lumformat.h"

#include "platform/registrystore.h"

#include <QRegularExpression>
#include <QtTest>

#include <sodium.h>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace qelvo;

namespace {

// A file that cannot be opened gives the same empty array as an empty one. Two missing files would
// therefore compare equal, which is why the round-trip test checks that the first result is not
// empty before it compares the two.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Returns void because QVERIFY expands to a bare return on failure. The bytes go out in binary
// mode, so line ends, NULs and damaged UTF-8 reach the disk as given, which the malformed-file
// rows depend on.
void writeAll(const QString& path, const QByteArray& data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// The five secrets differ from one another, so a value that ends up in the wrong property shows in
// the comparisons. This one also has a non-Latin-1-free mix of quotes, angle brackets and an
// ampersand around a two-byte letter, so sealing has to go through UTF-8 and keep XML's special
// characters.
const QString dbPassword = QStringLiteral("db-pässword \"<&>\"");
const QString linkPassword = QStringLiteral("link-password");
const QString gitPassword = QStringLiteral("git-password");
const QString adminPassword = QStringLiteral("admin-password");
const QString smtpPassword = QStringLiteral("smtp-password");

// The standard fixture with everything the file must carry: secrets, a linked database, free
// settings, dashboards, texts that need escaping.
void buildRichProject(FEN& fen)
{
    // Starts from the shared fixture, whose tables and fields, such as Orders and Freight, are
    // looked up by name further down. Renaming them in the fixture breaks these lookups.
    FixtureBuilder::buildStandardProject(fen);
    const auto project = fen.Project();
    project->setAppRelatedProject(QStringLiteral("C:\\Reports\\shop.dov"));
    project->DB()->setDBPwd(dbPassword);
    project->setSecPasswd(adminPassword);
    project->setSMTPServerPassword(smtpPassword);
    // A lone line feed, a tab and a CR LF in one value. XML turns such characters into blanks when
    // they stand unescaped in an attribute, so the value comes back whole only if the writer
    // escapes them.
    project->setCssStyles(QStringLiteral(".a {\n\tcolor: red;\n}\r\n"));
    fen.SetV(QStringLiteral("GitPassword"), gitPassword);
    fen.SetV(QStringLiteral("UseProjectVersioning"), false);
    fen.SetV(QStringLiteral("Field.Id of the template"), QStringLiteral("Audit Date"));
    auto link = std::make_shared<FENDatabase>(project->context(), true);
    // The id is put straight into the property bag. Tests fetch the linked database under this id,
    // once spelled DB2 and once db2, so the lookup must ignore case.
    link->bag().setValue(DatabaseProp::DBID, PropValue(QStringLiteral("DB2")));
    project->LINKDBS()->append(link);
    link->setDBName(QStringLiteral("warehouse"));
    link->setDBPwd(linkPassword);
    const auto orders = project->table(QStringLiteral("Orders"));
    orders->setTblFilter(QStringLiteral("Freight > 10\nAND \"Ship Country\" <> 'x'"));
    orders->setTblPageCaptions(QStringLiteral("General|Details||Other"));
    orders->SetV(QStringLiteral("CalendarTitleField"), QStringLiteral("OrderDate"));
    // The value holds the literal text &#44;, not a comma. The writer has to escape its ampersand;
    // otherwise the XML reader would decode it and the list item would come back with a real
    // comma.
    orders->Fields()->Item(QStringLiteral("Freight"))->setFldTagValues(QStringLiteral("1=One&#44;|2=Two"));
    orders->Fields()
        ->Item(QStringLiteral("Freight"))
        ->SetV(QStringLiteral("TemplateSetting"), QStringLiteral("x"));
    fen.LoadReport(QStringLiteral("Board"), QString());
    const auto board = project->table(QStringLiteral("Board"));
    board->setTblReportType(QStringLiteral("dashboard"));
    board->AddDashboard(QStringLiteral("Item1"), QStringLiteral("Chart"), QStringLiteral("OrdersByCustomer"),
                        QStringLiteral("OrdersPerCustomer"), 400, 300);
    // The second item has no fourth text and a size of 0 by 0, next to a first item with
    // everything filled in, so both full and empty dashboard values go through the file.
    board->AddDashboard(QStringLiteral("Item2"), QStringLiteral("Table"), QStringLiteral("Orders"), QString(),
                        0, 0);
    fen.AddExtension(QStringLiteral("@tavrin/captcha"), QStringLiteral("File"),
                     QStringLiteral("captcha.xml"));
    project->Extensions()->Item(QStringLiteral("@tavrin/captcha"))->setEnabled(true);
    // The three extension settings sit at project, field and table level and have three types: an
    // int, a double and a 64-bit integer. The last is 1 shifted left by 40, or 1099511627776,
    // which does not fit in 32 bits and would be cut if it were read back as an int.
    fen.SetExtProjAtt(QStringLiteral("@tavrin/captcha"), QStringLiteral("size"), QVariant(6));
    fen.SetExtFldAtt(QStringLiteral("@tavrin/captcha"), QStringLiteral("Orders"), QStringLiteral("Freight"),
                     QStringLiteral("scale"), QVariant(1.25));
    fen.SetExtTblAtt(QStringLiteral("@tavrin/captcha"), QStringLiteral("Orders"), QStringLiteral("big"),
                     QVariant(qlonglong(1) << 40));
    // The address carries an ampersand that must be escaped in the file. The id 900 ties this item
    // to the German phrase set right after it, so both have to change together.
    project->AddMenu(900, QStringLiteral("Help"), -1, false, QString(),
                     QStringLiteral("https://example.org/?a=1&b=2"), 8, QString(), QString(), true, 0, true,
                     9000, QStringLiteral("fa-help"), true);
    project->Language()->SetMenuPhrase(QStringLiteral("de"), 900, QStringLiteral("MenuText"),
                                       QStringLiteral("Hilfe"));
}

} // namespace

// Qt Test runs the private slots as tests, in the order declared here, except init(), which it
// calls before each run of a test. A slot ending in _data fills the table for the slot of the same
// name without that ending, which then runs once per row.
class tst_LumFormat : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void saveLoadSaveIsByteIdentical();
    void valuesKeepTheirExactText_data();
    void valuesKeepTheirExactText();
    void fileLayout();
    void secretsAreSealed();
    void projectOpenedWithoutTheKey();
    void teamKeyIsSharedAcrossUsers();
    void teamKeySealedTheOldWayOpensAndIsResealed();
    void teamKeyFingerprintNeedsTheSlowDerivation();
    void malformedFileLeavesProjectAlone_data();
    void malformedFileLeavesProjectAlone();
    void quickReaderAgreesWithTheFullReader_data();
    void quickReaderAgreesWithTheFullReader();
    void quickReaderTakesWhatTheWriterWrites();
    void saveIntoFolderThatCannotBeCreated();
    void failedWriteLeavesOldFileIntact();
    void saveIntoReadOnlyFolderKeepsTheOldFile();

private:
    // Scratch folder of the running test, set by init(). Key rings and project files are put below
    // it, so tests do not see one another's files.
    QString m_folder;
};

void tst_LumFormat::init()
{
    // The folder is named after the test function, not the data row, so all rows of one test share
    // a path. Emptying it first gives each row new key files and no project left by the row
    // before.
    m_folder =
        enginetest::scratchFolder() + QStringLiteral("/") + QString::fromLatin1(QTest::currentTestFunction());
    QDir(m_folder).removeRecursively();
    QVERIFY(QDir().mkpath(m_folder));
}

void tst_LumFormat::saveLoadSaveIsByteIdentical()
{
    enginetest::KeyRing keys(m_folder + QStringLiteral("/keys"));
    FEN fen;
    fen.setSecretKeyProvider(keys.provider);
    buildRichProject(fen);
    // Holds on to the project that was built, because Load() puts another one into the engine.
    // Without this pointer there would be nothing left to compare the loaded project with.
    const auto original = fen.Project();
    const QString first = m_folder + QStringLiteral("/first.lum");
    const QString second = m_folder + QStringLiteral("/second.lum");
    QVERIFY2(fen.Save(first), qPrintable(fen.ProjErr()));

    QVERIFY2(fen.Load(first, true), qPrintable(fen.ProjErr()));
    // Shows that Load() really built a new project. If the old one had stayed, the comparison
    // below would compare it with itself and pass for nothing.
    QVERIFY(fen.Project() != original);
    QCOMPARE(fen.Project()->ProjErrDb(), QString());
    const QString difference = projectDifference(*original, *fen.Project());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // The secrets are read back one by one, so a lost password is seen whatever the general
    // comparison looks at. Asking for db2 in lower case checks the lookup as well.
    QCOMPARE(fen.Project()->DB()->DBPwd(), dbPassword);
    QCOMPARE(fen.Project()->LINKDBS()->Item(QStringLiteral("db2"))->DBPwd(), linkPassword);

    QVERIFY2(fen.Save(second), qPrintable(fen.ProjErr()));
    const QByteArray a = readAll(first);
    const QByteArray b = readAll(second);
    QVERIFY(!a.isEmpty());
    // The sealed secrets are part of these bytes, so they too must come out the same on the second
    // save. A seal made anew with fresh random bytes at each save would fail here.
    QCOMPARE(b, a);

    // And once more from the second file, with a fresh engine on the same key ring.
    FEN again;
    // The second engine shares nothing with the first but the key ring and the file, so whatever
    // it shows must have come from the disk.
    again.setSecretKeyProvider(keys.provider);
    QVERIFY(again.Load(second, false));
    QVERIFY(projectDifference(*original, *again.Project()).isEmpty());
}

void tst_LumFormat::valuesKeepTheirExactText_data()
{
    QTest::addColumn<QString>("value");
    // An XML parser turns CR LF into a single line feed and, inside an attribute, line breaks and
    // tabs into blanks. This row and the next pass only if the writer gives these characters as
    // references or in another protected form.
    QTest::newRow("CR LF line breaks") << QStringLiteral("first\r\nsecond\r\n");
    QTest::newRow("LF and CR alone") << QStringLiteral("a\nb\rc");
    QTest::newRow("pipe lists") << QStringLiteral("a|b||c|");
    // The value already looks like character references. It must come back as this text and not as
    // x=1,2|3, so each ampersand in it needs escaping.
    QTest::newRow("escaped list items") << QStringLiteral("x&#61;1&#44;2&#124;3");
    QTest::newRow("JSON") << QStringLiteral(
        "{\"name\": \"v\", \"list\": [1, 2.5, null], \"nested\": {\"q\": \"\\\"\"}}");
    QTest::newRow("leading and trailing blanks and tabs") << QStringLiteral("\t  padded  \t");
    QTest::newRow("markup") << QStringLiteral("<div class=\"c\">&amp; 'q'</div>");
    // Characters 7 and 27 are not allowed in XML 1.0, not even as references such as &#7;, so the
    // writer needs a form of its own for them. The reader knows one: an attribute name ending in
    // .b64 marks a base64 value.
    QTest::newRow("control characters") << QStringLiteral("bell\x07 nul-free \x1b[0m");
    QTest::newRow("non-Latin and emoji") << QStringLiteral("Grüße, 東京, \U0001F600");
    QTest::newRow("only blanks") << QStringLiteral("   ");
    // A surrogate standing alone is written in a form that reads back the same.
    QTest::newRow("high surrogate alone") << QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b");
    QTest::newRow("low surrogate alone at the end") << QStringLiteral("x") + QChar(0xDC01);
    // Two surrogates in the wrong order form no pair, so both count as standing alone. Plain UTF-8
    // conversion would replace them with a substitute character and lose the value.
    QTest::newRow("low before high") << QString(QChar(0xDC00)) + QChar(0xD800);
    // The units are DBFF, D83D and DE00. A decoder that pairs the first two goes wrong; it has to
    // keep DBFF by itself and join the other two into U+1F600.
    QTest::newRow("lone high before a pair") << QString(QChar(0xDBFF)) + QStringLiteral("\U0001F600");
}

void tst_LumFormat::valuesKeepTheirExactText()
{
    QFETCH(QString, value);
    enginetest::KeyRing keys(m_folder + QStringLiteral("/keys"));
    FEN fen;
    fen.setSecretKeyProvider(keys.provider);
    FixtureBuilder b(fen);
    b.table(QStringLiteral("T")).field(QStringLiteral("F"), FieldKind::Text);
    // The same value is put in four places: a table property, a field property, a free variable
    // and a sealed password. One row thus tests the text in each of these on its way through the
    // file.
    fen.Project()->table(QStringLiteral("T"))->setTblFilter(value);
    fen.Project()->table(QStringLiteral("T"))->Fields()->Item(QStringLiteral("F"))->setFldDefault(value);
    fen.SetV(QStringLiteral("Free variable"), value);
    fen.Project()->DB()->setDBPwd(value);
    const QString file = m_folder + QStringLiteral("/exact.lum");
    QVERIFY2(fen.Save(file), qPrintable(fen.ProjErr()));
    const QByteArray first = readAll(file);
    QVERIFY2(fen.Load(file, false), qPrintable(fen.ProjErr()));
    QCOMPARE(fen.Project()->table(QStringLiteral("T"))->TblFilter(), value);
    QCOMPARE(fen.Project()->table(QStringLiteral("T"))->Fields()->Item(QStringLiteral("F"))->FldDefault(),
             value);
    QCOMPARE(fen.GetV(QStringLiteral("Free variable")).toString(), value);
    QCOMPARE(fen.Project()->DB()->DBPwd(), value);
    // Save, load and save again is a fixed point.
    fen.Project()->setRecPerPage(fen.Project()->RecPerPage() + 1);
    // One up and one down leaves the setting as it was loaded. The project has been changed
    // through its setters but has equal content, so the file must come out with the same bytes as
    // the first one.
    fen.Project()->setRecPerPage(fen.Project()->RecPerPage() - 1);
    QVERIFY2(fen.Save(file), qPrintable(fen.ProjErr()));
    QCOMPARE(readAll(file), first);
}

void tst_LumFormat::fileLayout()
{
    enginetest::KeyRing keys(m_folder + QStringLiteral("/keys"));
    FEN fen;
    fen.setSecretKeyProvider(keys.provider);
    buildRichProject(fen);
    const QString file = m_folder + QStringLiteral("/layout.lum");
    QVERIFY(fen.Save(file));
    const QString text = QString::fromUtf8(readAll(file));
    QVERIFY(text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")));
    // The program reads the related project with a plain search of the text.
    static const QRegularExpression related(QStringLiteral("AppRelatedProject=\"([^\"]+)\""));
    const auto match = related.match(text);
    QVERIFY(match.hasMatch());
    // The pattern takes the raw text between the quotes and decodes nothing. The path comes out
    // right because backslashes, colons and dots are written as they are; were the writer to
    // escape them, a plain search would return the escaped form.
    QCOMPARE(match.captured(1), QStringLiteral("C:\\Reports\\shop.dov"));
    QVERIFY(text.contains(QStringLiteral("<Project FormatVersion=\"1\" AppRelatedProject=")));
    // Only values that differ from the defaults are written.
    QVERIFY(!text.contains(QStringLiteral("TblAdd=\"True\"")));
    // ProjErr is a run-time value that the strict reader refuses when it meets it in a file, so
    // writing it would make the project impossible to load. The search text also covers ProjErrDb,
    // which begins with the same letters.
    QVERIFY(!text.contains(QStringLiteral("ProjErr")));
    QVERIFY(!text.contains(QStringLiteral("TblKey=")));
}

void tst_LumFormat::secretsAreSealed()
{
    enginetest::KeyRing keys(m_folder + QStringLiteral("/keys"));
    FEN fen;
    fen.setSecretKeyProvider(keys.provider);
    buildRichProject(fen);
    const QString file = m_folder + QStringLiteral("/sealed.lum");
    QVERIFY(fen.Save(file));
    const QByteArray text = readAll(file);
    // Both the plain text and its base64 form are looked for, since the format also has base64
    // attributes and a password stored that way would be readable by anyone who decodes it.
    for (const QString& secret : {dbPassword, linkPassword, gitPassword, adminPassword, smtpPassword}) {
        QVERIFY2(!text.contains(secret.toUtf8()), qPrintable(secret));
        QVERIFY2(!text.contains(secret.toUtf8().toBase64()), qPrintable(secret));
    }
    // The count stands for the database, the linked database, the Git, the admin and the SMTP
    // password. Another secret in buildRichProject() changes this number. The word user in the
    // prefix tells that no team key is set for this file name.
    QCOMPARE(text.count("$sealed1$user$"), 5);

    // A sealed value moved to another property does not open there.
    QByteArray moved = text;
    const QRegularExpression dbPwd(QStringLiteral("DBPwd=\"([^\"]+)\""));
    // The first DBPwd in the text is taken, although the linked database has one too. Either would
    // do for the test: what matters is that it was sealed under the name DBPwd.
    const QString sealedDbPwd = dbPwd.match(QString::fromUtf8(text)).captured(1);
    moved.replace("SecType=\"Use Table\"", ("SecType=\"Use Table\" SecLoginID=\"x\"" + QString()).toUtf8());
    const QRegularExpression secPasswd(QStringLiteral("SecPasswd=\"([^\"]+)\""));
    const QString sealedSecPasswd = secPasswd.match(QString::fromUtf8(text)).captured(1);
    // Puts the database seal where the admin password's seal was. The key is the right one, but
    // the property name is part of what was sealed, so opening it as SecPasswd has to fail.
    moved.replace(sealedSecPasswd.toUtf8(), sealedDbPwd.toUtf8());
    const QString movedFile = m_folder + QStringLiteral("/moved.lum");
    writeAll(movedFile, moved);
    // A secret that cannot be opened does not stop the load. The property is left empty, the
    // warning in ProjErrDb names it, and the other secrets of the file still open.
    QVERIFY(fen.Load(movedFile, false));
    QCOMPARE(fen.Project()->SecPasswd(), QString());
    QVERIFY(fen.Project()->ProjErrDb().contains(QStringLiteral("SecPasswd")));
    QCOMPARE(fen.Project()->DB()->DBPwd(), dbPassword);
}

void tst_LumFormat::projectOpenedWithoutTheKey()
{
    // Two key rings in separate folders stand for two users on two computers: what one seals with
    // its own key the other cannot open.
    enginetest::KeyRing alice(m_folder + QStringLiteral("/alice"));
    enginetest::KeyRing bob(m_folder + QStringLiteral("/bob"));
    FEN fen;
    fen.setSecretKeyProvider(alice.provider);
    buildRichProject(fen);
    const auto original = fen.Project();
    const QString file = m_folder + QStringLiteral("/shared.lum");
    QVERIFY(fen.Save(file));

    FEN other;
    other.setSecretKeyProvider(bob.provider);
    QVERIFY2(other.Load(file, true), qPrintable(other.ProjErr()));
    const auto loaded = other.Project();
    // The two error texts have different roles. ProjErr stays empty because the load succeeded,
    // while ProjErrDb lists the secrets that were left unopened.
    QCOMPARE(other.ProjErr(), QString());
    const QString warning = loaded->ProjErrDb();
    // Four names cover five secrets, as the main and the linked database both use DBPwd.
    for (const char* name : {"DBPwd", "GitPassword", "SecPasswd", "SMTPServerPassword"})
        QVERIFY2(warning.contains(QLatin1String(name)), qPrintable(warning));
    QCOMPARE(loaded->DB()->DBPwd(), QString());
    QCOMPARE(loaded->LINKDBS()->Item(QStringLiteral("DB2"))->DBPwd(), QString());
    QCOMPARE(other.GetV(QStringLiteral("GitPassword")).toString(), QString());
    // Leaving out the unopened secrets must not count as a change; otherwise merely opening a
    // colleague's project would ask for it to be saved.
    QVERIFY(!other.IsDirty());
    // Nothing else is lost.
    const auto& expected = original;
    // This is the original project itself, not a copy, and it is emptied here on purpose. That is
    // possible because its file is already written and the first engine is not used again.
    // Afterwards it equals what a reader without the key should see.
    expected->DB()->setDBPwd(QString());
    expected->setSecPasswd(QString());
    expected->setSMTPServerPassword(QString());
    expected->variables().setGitPassword(QString());
    expected->LINKDBS()->Item(QStringLiteral("DB2"))->setDBPwd(QString());
    const QString difference = projectDifference(*expected, *loaded);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));

    // Saved on the other computer, the unopened secrets are written back as they were, and a secret
    // set there anew is sealed with that computer's key.
    loaded->setSecPasswd(QStringLiteral("bob's admin password"));
    const QString copy = m_folder + QStringLiteral("/copy.lum");
    QVERIFY2(other.Save(copy), qPrintable(other.ProjErr()));
    FEN back;
    back.setSecretKeyProvider(alice.provider);
    QVERIFY(back.Load(copy, false));
    // These passwords passed through a computer that could not read them and still open with the
    // first key ring. So the seals must have been kept beside the empty properties and written
    // back, not replaced by empty values.
    QCOMPARE(back.Project()->DB()->DBPwd(), dbPassword);
    QCOMPARE(back.Project()->LINKDBS()->Item(QStringLiteral("DB2"))->DBPwd(), linkPassword);
    QCOMPARE(back.GetV(QStringLiteral("GitPassword")).toString(), gitPassword);
    QCOMPARE(back.Project()->SecPasswd(), QString()); // sealed for bob now
    QVERIFY(back.Project()->ProjErrDb().contains(QStringLiteral("SecPasswd")));
}

void tst_LumFormat::teamKeyIsSharedAcrossUsers()
{
    enginetest::KeyRing alice(m_folder + QStringLiteral("/alice"));
    enginetest::KeyRing bob(m_folder + QStringLiteral("/bob"));
    auto& registry = platform::RegistryStore::instance();
    const QString file = m_folder + QStringLiteral("/team.lum");
    QString error;
    // The team key is stored under the project's file name, and this has to happen before the
    // save, because the save picks the sealing key. With it in place the file below gets a team
    // seal instead of a user seal.
    QVERIFY2(TeamKeys::store(*alice.store, registry, QStringLiteral("team.lum"),
                             QStringLiteral("correct horse"), &error),
             qPrintable(error));
    // The registry names the secret; the key itself is not there.
    const QString named = registry.readString(platform::RegRoot::CurrentUser, TeamKeys::registryKeyPath(),
                                              QStringLiteral("team.lum"));
    // The registry value equals the secret's name, which leads to the entry in the key store.
    // Reading the registry alone therefore does not give the key.
    QCOMPARE(named, TeamKeys::secretName(QStringLiteral("team.lum")));

    FEN fen;
    fen.setSecretKeyProvider(alice.provider);
    FixtureBuilder::buildStandardProject(fen);
    fen.Project()->DB()->setDBPwd(dbPassword);
    QVERIFY(fen.Save(file));
    QVERIFY(readAll(file).contains("$sealed2$team$"));

    FEN withoutTeamKey;
    // Both users share the one registry instance in this process, so the name is found here too.
    // What is lacking is the secret in this user's own store, and the warning says so by naming
    // the team encryption key.
    withoutTeamKey.setSecretKeyProvider(bob.provider);
    QVERIFY(withoutTeamKey.Load(file, false));
    QCOMPARE(withoutTeamKey.Project()->DB()->DBPwd(), QString());
    QVERIFY(withoutTeamKey.Project()->ProjErrDb().contains(QStringLiteral("team encryption key")));

    // The same passphrase, entered separately into another store, must lead to the same key. That
    // works because the salt is carried in the sealed text itself, so nothing but the passphrase
    // has to be passed on between users.
    QVERIFY(TeamKeys::store(*bob.store, registry, QStringLiteral("team.lum"), QStringLiteral("correct horse"),
                            &error));
    FEN withTeamKey;
    withTeamKey.setSecretKeyProvider(bob.provider);
    QVERIFY(withTeamKey.Load(file, false));
    QCOMPARE(withTeamKey.Project()->DB()->DBPwd(), dbPassword);
    QCOMPARE(withTeamKey.Project()->ProjErrDb(), QString());
}

// A project whose secrets were sealed with the team key's old unsalted hash still opens, and the
// next save seals them the new way.
void tst_LumFormat::teamKeySealedTheOldWayOpensAndIsResealed()
{
    enginetest::KeyRing keys(m_folder + QStringLiteral("/keys"));
    auto& registry = platform::RegistryStore::instance();
    const QString passphrase = QStringLiteral("correct horse");
    QString error;
    QVERIFY2(TeamKeys::store(*keys.store, registry, QStringLiteral("old.lum"), passphrase, &error),
             qPrintable(error));
    // The old form is built by hand: key bytes from the quick hash of the passphrase and an empty
    // salt, which gives the prefix $sealed1$team$. The property name passed here must match the
    // attribute it is put into below, or the seal would not open.
    const QString oldSeal = SecretCipher::seal(
        dbPassword, SecretKey{QStringLiteral("team"), SecretCipher::keyBytesFromText(passphrase), {}},
        QStringLiteral("DBPwd"), &error);
    QVERIFY2(oldSeal.startsWith(QStringLiteral("$sealed1$team$")), qPrintable(error));
    const QString file = m_folder + QStringLiteral("/old.lum");
    // The file is written as text because a normal save would already use the new seal. It has
    // just what the reader needs: a format version and a database with the old password.
    writeAll(file,
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Project FormatVersion=\"1\" ProjName=\"Old\">\n"
             " <Database DBName=\"d\" DBPwd=\"" +
                 oldSeal.toLatin1() + "\"/>\n</Project>\n");

    FEN fen;
    fen.setSecretKeyProvider(keys.provider);
    QVERIFY2(fen.Load(file, false), qPrintable(fen.ProjErr()));
    QCOMPARE(fen.Project()->DB()->DBPwd(), dbPassword);
    // An unrelated setting is changed and the password is left alone, so the new seal must come
    // from the save itself and not from the password being set again.
    fen.Project()->setRecPerPage(fen.Project()->RecPerPage() + 1);
    QVERIFY2(fen.Save(file), qPrintable(fen.ProjErr()));
    const QByteArray saved = readAll(file);
    QVERIFY(saved.contains("DBPwd=\"$sealed2$team$"));
    // The old seal must be gone altogether. If it stayed anywhere in the file, the passphrase
    // could still be tested against it with the quick hash.
    QVERIFY(!saved.contains(oldSeal.toLatin1()));

    FEN again;
    again.setSecretKeyProvider(keys.provider);
    QVERIFY2(again.Load(file, false), qPrintable(again.ProjErr()));
    QCOMPARE(again.Project()->DB()->DBPwd(), dbPassword);
}

// The fingerprint in the file confirms a guessed passphrase only through Argon2id at the interactive
// limits with the project's salt: neither a fast hash nor cheaper settings reproduce it.
void tst_LumFormat::teamKeyFingerprintNeedsTheSlowDerivation()
{
    enginetest::KeyRing keys(m_folder + QStringLiteral("/keys"));
    auto& registry = platform::RegistryStore::instance();
    const QString passphrase = QStringLiteral("correct horse");
    QString error;
    QVERIFY(TeamKeys::store(*keys.store, registry, QStringLiteral("slow.lum"), passphrase, &error));
    FEN fen;
    fen.setSecretKeyProvider(keys.provider);
    FixtureBuilder::buildStandardProject(fen);
    fen.Project()->DB()->setDBPwd(dbPassword);
    const QString file = m_folder + QStringLiteral("/slow.lum");
    QVERIFY(fen.Save(file));
    // Takes the whole sealed value, prefix included, since saltOf() and fingerprintOf() are given
    // the complete text. The dollar signs are escaped because they would otherwise mean the end of
    // the text.
    static const QRegularExpression sealedValue(QStringLiteral("DBPwd=\"(\\$sealed2\\$team\\$[^\"]+)\""));
    const auto match = sealedValue.match(QString::fromLatin1(readAll(file)));
    QVERIFY(match.hasMatch());
    const QString sealed = match.captured(1);
    const QByteArray salt = SecretCipher::saltOf(sealed);
    QCOMPARE(salt.size(), int(crypto_pwhash_SALTBYTES));
    const QString fingerprint = SecretCipher::fingerprintOf(sealed);

    // Repeats the derivation with libsodium directly, so the expected fingerprint does not come
    // from the code under test. The buffer may start uninitialised because crypto_pwhash fills it.
    // A failure, such as too little memory, gives an empty key.
    const auto derive = [&](unsigned long long operations, size_t memory) {
        QByteArray key(crypto_aead_xchacha20poly1305_ietf_KEYBYTES, Qt::Uninitialized);
        const QByteArray text = passphrase.toUtf8();
        if (crypto_pwhash(reinterpret_cast<unsigned char*>(key.data()), size_t(key.size()), text.constData(),
                          size_t(text.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                          operations, memory, crypto_pwhash_ALG_ARGON2ID13) != 0)
            return QByteArray();
        return key;
    };
    QCOMPARE(SecretCipher::fingerprintOfKeyBytes(
                 derive(crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)),
             fingerprint);
    // The operation and memory limits are inputs of Argon2id, so with the same passphrase and salt
    // the lowest limits still give other key bytes and another fingerprint.
    QVERIFY(SecretCipher::fingerprintOfKeyBytes(
                derive(crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN)) != fingerprint);
    QVERIFY(SecretCipher::fingerprintOfKeyBytes(SecretCipher::keyBytesFromText(passphrase)) != fingerprint);
    // Guards the checks above: an empty fingerprint would differ from the two cheap ones without
    // proving anything.
    QVERIFY(!fingerprint.isEmpty());

    // A wrong passphrase opens nothing.
    QVERIFY(TeamKeys::store(*keys.store, registry, QStringLiteral("slow.lum"), QStringLiteral("wrong horse"),
                            &error));
    // The name now leads to a key from another passphrase. The load still succeeds, and the
    // password stays empty with the same warning as when the team key is absent.
    FEN guess;
    guess.setSecretKeyProvider(keys.provider);
    QVERIFY(guess.Load(file, false));
    QCOMPARE(guess.Project()->DB()->DBPwd(), QString());
    QVERIFY(guess.Project()->ProjErrDb().contains(QStringLiteral("team encryption key")));
}

void tst_LumFormat::malformedFileLeavesProjectAlone_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");

    // Each variant below breaks this valid text in one way, so the reason in the message can come
    // from that change alone. QByteArray::replace leaves the text as it is when it finds no match,
    // so a change to this text must keep the searched pieces; otherwise a row would hold a valid
    // file.
    const QByteArray good =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Project FormatVersion=\"1\" ProjName=\"Good\">\n"
        " <Database DBName=\"d\">\n"
        "  <Table TblName=\"T\" TblSeq=\"1\"><Field FldName=\"F\" FldSeq=\"1\"/></Table>\n"
        " </Database>\n"
        "</Project>\n";
    QByteArray withUnknownAttribute = good;
    withUnknownAttribute.replace("TblSeq=\"1\"", "TblSeq=\"1\" TblColour=\"red\"");
    QByteArray withBadBoolean = good;
    withBadBoolean.replace("TblSeq=\"1\"", "TblSeq=\"1\" TblAdd=\"maybe\"");
    QByteArray withBadInteger = good;
    withBadInteger.replace("TblSeq=\"1\"", "TblSeq=\"one\"");
    QByteArray withRunTimeValue = good;
    withRunTimeValue.replace("ProjName=\"Good\"", "ProjName=\"Good\" ProjErr=\"x\"");
    QByteArray withTwoTables = good;
    // The second table is called t and the first T, so names that differ just in case count as the
    // same object.
    withTwoTables.replace("</Database>", "  <Table TblName=\"t\"/>\n </Database>");
    QByteArray withUnknownElement = good;
    withUnknownElement.replace("</Database>", "</Database>\n <Spreadsheet/>");
    QByteArray newer = good;
    newer.replace("FormatVersion=\"1\"", "FormatVersion=\"99\"");
    QByteArray withoutVersion = good;
    withoutVersion.replace(" FormatVersion=\"1\"", "");
    QByteArray badBase64 = good;
    // The asterisk is not in the base64 alphabet. A lenient decoder would skip it and give an
    // empty name; the strict reader has to report it.
    badBase64.replace("ProjName=\"Good\"", "ProjName.b64=\"***\"");

    QTest::newRow("truncated") << good.left(good.size() / 2) << QStringLiteral("line");
    QTest::newRow("empty file") << QByteArray() << QStringLiteral("line");
    QTest::newRow("not XML") << QByteArray("PK\x03\x04 zip data") << QStringLiteral("line");
    QTest::newRow("wrong root") << QByteArray("<?xml version=\"1.0\"?><vy-setting/>")
                                << QStringLiteral("root element is vy-setting");
    QTest::newRow("unknown attribute") << withUnknownAttribute << QStringLiteral("TblColour");
    QTest::newRow("bad Boolean value") << withBadBoolean << QStringLiteral("TblAdd");
    QTest::newRow("bad integer value") << withBadInteger << QStringLiteral("TblSeq");
    QTest::newRow("run-time value in the file") << withRunTimeValue << QStringLiteral("ProjErr");
    QTest::newRow("two objects of one name") << withTwoTables << QStringLiteral("twice");
    QTest::newRow("unknown element") << withUnknownElement << QStringLiteral("Spreadsheet");
    QTest::newRow("newer format") << newer << QStringLiteral("newer");
    QTest::newRow("no format version") << withoutVersion << QStringLiteral("FormatVersion");
    QTest::newRow("damaged base64") << badBase64 << QStringLiteral("base64");
    QTest::newRow("trailing garbage") << good + "<Project/>" << QStringLiteral("line");
    // This is valid base64, but the decoded bytes FF and FE cannot occur in UTF-8. The check must
    // therefore come after decoding, where a plain XML parser no longer helps.
    QTest::newRow("invalid UTF-8 in base64")
        << QByteArray(good).replace("ProjName=\"Good\"",
                                    "ProjName.b64=\"" + QByteArray("ab\xff\xfe").toBase64() + "\"")
        << QStringLiteral("UTF-8");
    // The length 7 counts three letters, the NUL and three letters. Without it the array would end
    // at the NUL and the row would test a harmless attribute named Tbl.
    QTest::newRow("NUL in an attribute name")
        << QByteArray(good).replace("TblSeq", QByteArray("Tbl\0Seq", 7)) << QStringLiteral("NUL character");
    // C0 AF is a two-byte spelling of 2F, the slash, which UTF-8 requires to be written in one
    // byte. Accepting it would let one text have two spellings.
    QTest::newRow("overlong UTF-8 in base64")
        << QByteArray(good).replace("ProjName=\"Good\"",
                                    "ProjName.b64=\"" + QByteArray("\xc0\xaf").toBase64() + "\"")
        << QStringLiteral("UTF-8");

    // Every element that names one thing is refused when it comes again, with where it stands.
    const auto twice = [&good](const QByteArray& element) {
        return QByteArray(good).replace("</Project>", element + "\n" + element + "\n</Project>");
    };
    QTest::newRow("repeated Locale") << twice("<Locale Id=\"en\" Json=\"{}\"/>")
                                     << QStringLiteral("line 7, column");
    QTest::newRow("repeated Locale, other case")
        << QByteArray(good).replace(
               "</Project>", "<Locale Id=\"en\" Json=\"{}\"/><Locale Id=\"EN\" Json=\"[]\"/></Project>")
        << QStringLiteral("locale EN appears twice");
    // The phrase is named by kind, language, table, object and attribute joined with slashes. The
    // empty object leaves two slashes in a row: Table/en/T//Caption. The extension attribute below
    // has two empty parts and so shows three.
    QTest::newRow("repeated Phrase") << twice("<Phrase Kind=\"Table\" Lang=\"en\" Table=\"T\" Object=\"\" "
                                              "Attribute=\"Caption\" Text=\"x\"/>")
                                     << QStringLiteral("phrase Table/en/T//Caption appears twice");
    QTest::newRow("repeated ExtensionAttribute")
        << twice("<ExtensionAttribute Level=\"Project\" Extension=\"e\" Table=\"\" Object=\"\" Name=\"n\" "
                 "Type=\"String\" Value=\"v\"/>")
        << QStringLiteral("extension attribute Project/e///n appears twice");
    QTest::newRow("repeated ProjectVariables")
        << twice("<ProjectVariables/>") << QStringLiteral("project variables appear twice");
    // The items D and d have different types and still clash, since the name within its table
    // decides, without regard to case. The message gives the spelling of the second.
    QTest::newRow("repeated Dashboard")
        << QByteArray(good).replace("<Field FldName=\"F\" FldSeq=\"1\"/>",
                                    "<Dashboard Name=\"D\"/><Dashboard Name=\"d\" Type=\"Grid\"/>")
        << QStringLiteral("dashboard item d of T appears twice");
}

void tst_LumFormat::malformedFileLeavesProjectAlone()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    enginetest::KeyRing keys(m_folder + QStringLiteral("/keys"));
    FEN fen;
    fen.setSecretKeyProvider(keys.provider);
    FixtureBuilder::buildStandardProject(fen);
    const auto before = fen.Project();
    // This change serves as a marker: the value 33 and the dirty flag show afterwards that the
    // failed load neither replaced nor reset the open project.
    before->setRecPerPage(33);
    const QString bad = m_folder + QStringLiteral("/bad.lum");
    writeAll(bad, content);

    QVERIFY(!fen.Load(bad, true));
    QVERIFY2(fen.ProjErr().contains(reason), qPrintable(fen.ProjErr()));
    QVERIFY(fen.ProjErr().contains(bad));
    // The message is found on the engine and on the project that stayed open, so a caller sees it
    // whichever of the two it asks.
    QCOMPARE(fen.Project()->ProjErr(), fen.ProjErr());
    QVERIFY(fen.Project() == before);
    QVERIFY(fen.ProjInit());
    QCOMPARE(before->RecPerPage(), 33);
    // Nine is the number of tables in the standard fixture and has to follow when the fixture
    // changes.
    QCOMPARE(before->DB()->TableCount(), 9);
    QVERIFY(fen.IsDirty()); // the change made before the failed load is still pending

    QVERIFY(!fen.Load(m_folder + QStringLiteral("/missing.lum"), false));
    QVERIFY(fen.Project() == before);
}

namespace {

// What a data row expects of the two readers. The test turns it into two answers: Quick means both
// give a project, FullOnly means just the full reader does, and Refused means neither does.
enum class Reading
{
    Quick,    // both readers take it, alike
    FullOnly, // well-formed beyond what the quick reader handles: it declines, the full reader takes it
    Refused,  // the full reader refuses it: the quick reader must decline
};

// Both readings of one file hold the same project, or the quick one declined and read() gave the
// full reader's answer.
QString readingsDiffer(const QByteArray& content, SecretKeyProvider& keys, const QString& file,
                       bool* quickRead)
{
    // The full reader's result is the measure. The quick reader returns an empty optional when it
    // declines, and read() is the way that combines the two, so it has to match the full reader in
    // result and message in all cases.
    const LumReadResult full = LumFormat::readFull(content, keys, file);
    const auto quick = LumFormat::readQuick(content, keys, file);
    const LumReadResult either = LumFormat::read(content, keys, file);
    *quickRead = quick.has_value();
    if (bool(either.project) != bool(full.project) || either.error != full.error)
        return QStringLiteral("read() answers '%1', the full reader '%2'").arg(either.error, full.error);
    // Declining is no difference in itself. The caller learns of it through quickRead and decides
    // whether it was expected.
    if (!quick)
        return {};
    // Has to come before the comparisons, which dereference both projects. A file taken by the
    // quick reader but refused by the full one is the worst disagreement, as it would let invalid
    // files in.
    if (!full.project)
        return QStringLiteral("the quick reader took a file the full reader refuses: ") + full.error;
    if (quick->unopenedSecrets != full.unopenedSecrets)
        return QStringLiteral("the unopened secrets differ");
    const QString difference = projectDifference(*quick->project, *full.project);
    if (!difference.isEmpty())
        return difference;
    QByteArray a;
    QByteArray b;
    QString error;
    // Both projects are written to memory with the same keys and file name, and the bytes are
    // compared. This also catches a difference in something that is saved but that
    // projectDifference() might not look at.
    if (!LumFormat::write(*quick->project, keys, file, false, &a, &error) ||
        !LumFormat::write(*full.project, keys, file, false, &b, &error))
        return error;
    return a == b ? QString() : QStringLiteral("the projects are saved differently");
}

} // namespace

// Lets Qt Test keep a Reading in a data column. The macro must stand in the global namespace,
// hence its place between the closed unnamed namespace and the first use.
Q_DECLARE_METATYPE(Reading)

void tst_LumFormat::quickReaderAgreesWithTheFullReader_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<Reading>("reading");

    const QByteArray good = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<Project FormatVersion=\"1\" ProjName=\"Good\">\n"
                            " <Database DBName=\"d\">\n"
                            "  <Table TblName=\"T\" TblSeq=\"1\" TblFilter=\"x\"><Field FldName=\"F\" "
                            "FldSeq=\"1\"/></Table>\n"
                            " </Database>\n"
                            "</Project>\n";
    // Asserts that the searched text is there, so in debug builds a row cannot silently test the
    // unchanged file. All matches are replaced, not just the first, so the text searched for
    // should occur once.
    const auto with = [&good](const QByteArray& from, const QByteArray& to) {
        Q_ASSERT(good.contains(from));
        return QByteArray(good).replace(from, to);
    };
    // The value is put in as raw XML between double quotes, without escaping. That is how the rows
    // can place references, stray ampersands and broken bytes there.
    const auto filter = [&with](const QByteArray& value) {
        return with("TblFilter=\"x\"", "TblFilter=\"" + value + "\"");
    };

    QTest::newRow("as written") << good << Reading::Quick;
    QTest::newRow("predefined entities")
        << filter("&lt;a&gt; &amp; &quot;b&quot; &apos;c&apos;") << Reading::Quick;
    // Covers decimal and hexadecimal forms, both cases of the digits, leading zeros and the ends
    // of the allowed ranges: FFFD, and 10FFFF as the highest code point. 7F and 85 are control
    // characters, yet XML 1.0 allows them.
    QTest::newRow("character references")
        << filter("&#9;&#10;&#13;&#65;&#x41;&#x4a;&#x4A;&#0065;&#xFFFD;&#x1F600;&#x10FFFF;&#x7F;&#x85;")
        << Reading::Quick;
    // The literal is split before the e because a hexadecimal escape takes in all hex digits that
    // follow, and \x9fe would be one number too large for a byte. EF B7 90 is U+FDD0, a
    // noncharacter that XML nevertheless allows.
    QTest::newRow("UTF-8 text") << filter("Gr\xc3\xbc\xc3\x9f"
                                          "e \xe6\x9d\xb1 \xf0\x9f\x98\x80 \xc2\x85 \xef\xb7\x90 \x7f >")
                                << Reading::Quick;
    QTest::newRow("single quotes") << with("TblFilter=\"x\"", "TblFilter='say \"x\"'") << Reading::Quick;
    QTest::newRow("blanks around = and before the tag ends")
        << with("TblFilter=\"x\">", "TblFilter \r\n=\t'x'  >").replace("</Table>", "</Table \n>")
        << Reading::Quick;
    QTest::newRow("CR LF line ends") << QByteArray(good).replace("\n", "\r\n") << Reading::Quick;
    QTest::newRow("no declaration") << good.mid(good.indexOf('\n') + 1) << Reading::Quick;
    QTest::newRow("comments") << with("<Project", "<!-- before - the root -->\n<Project")
                                     .replace("<Field", "<!----><!-- a > b --><Field")
                                     .append("<!-- after -->\n")
                              << Reading::Quick;
    QTest::newRow("text inside elements")
        << with("<Field", "text &amp; &#x41; > more<Field") << Reading::Quick;
    // The smallest project both readers take: a format version and nothing else, with no database
    // element.
    QTest::newRow("empty root") << QByteArray("<Project FormatVersion=\"1\"/>") << Reading::Quick;

    QTest::newRow("DOCTYPE") << with("<Project", "<!DOCTYPE Project>\n<Project") << Reading::FullOnly;
    QTest::newRow("CDATA") << with("<Field", "<![CDATA[x]]><Field") << Reading::FullOnly;
    QTest::newRow("processing instruction") << with("<Field", "<?tool x?><Field") << Reading::FullOnly;
    // XML turns an unescaped tab or line break in an attribute into a blank. The quick reader
    // leaves such a value to the full one instead of returning the characters as they stand.
    QTest::newRow("tab and line break as such") << filter("a\tb\nc") << Reading::FullOnly;
    // The declaration is valid but not spelled as the writer spells it. The quick reader need not
    // know other forms, as declining costs no more than a second reading.
    QTest::newRow("another declaration")
        << QByteArray(good).replace("encoding=\"UTF-8\"", "encoding=\"utf-8\" standalone=\"yes\"")
        << Reading::FullOnly;
    QTest::newRow("byte-order mark") << "\xef\xbb\xbf" + good << Reading::FullOnly;
    QTest::newRow("namespace declaration")
        << with("<Project", "<Project xmlns=\"urn:x\"") << Reading::FullOnly;
    // XML allows just a small x before hexadecimal digits, although both cases are fine for the
    // digits themselves, as a row above shows.
    QTest::newRow("uppercase X in a reference") << filter("&#X41;") << Reading::Refused;

    QTest::newRow("mismatched end tag") << with("</Table>", "</Tables>") << Reading::Refused;
    QTest::newRow("end tag of another element") << with("</Table>", "</Database>") << Reading::Refused;
    QTest::newRow("repeated attribute")
        << with("TblSeq=\"1\"", "TblSeq=\"1\" TblSeq=\"1\"") << Reading::Refused;
    QTest::newRow("control character in a value") << filter("a\x01") << Reading::Refused;
    QTest::newRow("control character in text") << with("<Field", "\x02<Field") << Reading::Refused;
    QTest::newRow("NUL in a value") << filter(QByteArray("a\0b", 3)) << Reading::Refused;
    QTest::newRow("< in a value") << filter("a<b") << Reading::Refused;
    QTest::newRow("undeclared entity") << filter("&nbsp;") << Reading::Refused;
    QTest::newRow("undeclared entity in text") << with("<Field", "&x;<Field") << Reading::Refused;
    QTest::newRow("reference without ;") << filter("&amp b") << Reading::Refused;
    QTest::newRow("bare &") << filter("a & b") << Reading::Refused;
    // This row and the next four stay outside XML's character range: 0, a control character, a
    // surrogate, FFFE, and 110000, which is one above the last code point 10FFFF. Writing them as
    // references does not make them valid.
    QTest::newRow("reference to NUL") << filter("&#0;") << Reading::Refused;
    QTest::newRow("reference to a control character") << filter("&#x1;") << Reading::Refused;
    QTest::newRow("reference to a surrogate") << filter("&#xD800;") << Reading::Refused;
    QTest::newRow("reference to U+FFFE") << filter("&#xFFFE;") << Reading::Refused;
    QTest::newRow("reference beyond Unicode") << filter("&#x110000;") << Reading::Refused;
    QTest::newRow("empty reference") << filter("&#;") << Reading::Refused;
    QTest::newRow("text before the root") << with("<Project", "x<Project") << Reading::Refused;
    QTest::newRow("text after the root") << good + "x" << Reading::Refused;
    QTest::newRow("element after the root") << good + "<Project/>" << Reading::Refused;
    QTest::newRow("]]> in text") << with("<Field", "]]><Field") << Reading::Refused;
    // The searched text, from the T of TblFilter to the x, is 12 characters long. Adding 12 cuts
    // the file right after the x, before the closing quote.
    QTest::newRow("unterminated value") << good.left(good.indexOf("TblFilter=\"x") + 12) << Reading::Refused;
    QTest::newRow("unterminated comment") << good + "<!-- open" << Reading::Refused;
    QTest::newRow("-- in a comment") << with("<Field", "<!-- a -- b --><Field") << Reading::Refused;
    // A comment must not contain two hyphens in a row, nor end in a hyphen before its closing
    // mark. A reader that just looks for the first --> would accept this one.
    QTest::newRow("comment ending in --->") << with("<Field", "<!-- a ---><Field") << Reading::Refused;
    QTest::newRow("unclosed root") << good.left(good.indexOf("</Project>")) << Reading::Refused;
    QTest::newRow("cut inside a tag") << good.left(good.indexOf("FldSeq")) << Reading::Refused;
    QTest::newRow("name starting with a digit") << with("<Field", "<1Field/><Field") << Reading::Refused;
    QTest::newRow("attribute name starting with a dot") << with("TblSeq", ".TblSeq") << Reading::Refused;
    QTest::newRow("attributes not set apart") << with("\" TblSeq", "\"TblSeq") << Reading::Refused;
    QTest::newRow("attribute without a value") << with("TblSeq=\"1\"", "TblSeq") << Reading::Refused;
    QTest::newRow("value without quotes") << with("TblSeq=\"1\"", "TblSeq=1") << Reading::Refused;
    QTest::newRow("mixed quotes") << with("TblSeq=\"1\"", "TblSeq=\"1'") << Reading::Refused;
    QTest::newRow("/ not closing a tag") << with("FldSeq=\"1\"/>", "FldSeq=\"1\"/ >") << Reading::Refused;
    QTest::newRow("undeclared prefix") << with("<Field", "<x:Field/><Field") << Reading::Refused;
    QTest::newRow("declaration not first") << " " + good << Reading::Refused;
    QTest::newRow("invalid UTF-8") << filter("\xff") << Reading::Refused;
    QTest::newRow("overlong UTF-8") << filter("\xc0\xaf") << Reading::Refused;
    // ED A0 80 would decode to D800, a surrogate, which UTF-8 excludes. The next row lacks its
    // third byte, so the closing quote stands where that byte should be.
    QTest::newRow("UTF-8 surrogate") << filter("\xed\xa0\x80") << Reading::Refused;
    QTest::newRow("cut UTF-8 sequence") << filter("\xe6\x9d") << Reading::Refused;
    QTest::newRow("UTF-8 U+FFFF") << filter("\xef\xbf\xbf") << Reading::Refused;
    QTest::newRow("empty file") << QByteArray() << Reading::Refused;
    QTest::newRow("declaration only") << good.left(good.indexOf('\n') + 1) << Reading::Refused;
    // Well-formed but not a valid project: the quick reading fails and the full one gives the message.
    QTest::newRow("unknown attribute") << with("TblSeq=\"1\"", "TblColour=\"red\"") << Reading::Refused;
    // The reference is decoded first and gives 1x, which is not a number. The row shows that
    // integers are checked on the decoded text and to its end.
    QTest::newRow("bad integer") << with("TblSeq=\"1\"", "TblSeq=\"&#x31;x\"") << Reading::Refused;
    QTest::newRow("two tables of one name")
        << with("</Database>", "<Table TblName=\"t\"/></Database>") << Reading::Refused;
}

void tst_LumFormat::quickReaderAgreesWithTheFullReader()
{
    QFETCH(QByteArray, content);
    QFETCH(Reading, reading);
    enginetest::KeyRing keys(m_folder + QStringLiteral("/keys"));
    // No file is written here. The content is passed in memory, and the path merely goes along to
    // the readers.
    const QString file = m_folder + QStringLiteral("/project.lum");
    bool quickRead = false;
    const QString difference = readingsDiffer(content, *keys.provider, file, &quickRead);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // The two checks pin down the row's group. An empty difference alone would not do, since it
    // also results when the quick reader declines everything.
    QCOMPARE(quickRead, reading == Reading::Quick);
    QCOMPARE(bool(LumFormat::readFull(content, *keys.provider, file).project), reading != Reading::Refused);
}

void tst_LumFormat::quickReaderTakesWhatTheWriterWrites()
{
    enginetest::KeyRing keys(m_folder + QStringLiteral("/keys"));
    FEN fen;
    fen.setSecretKeyProvider(keys.provider);
    buildRichProject(fen);
    // Values the writer gives as references or in base64.
    fen.Project()->table(QStringLiteral("Orders"))->setTblCaption(QStringLiteral("a\tb\r\nc\x01 \U0001F600"));
    const QString file = m_folder + QStringLiteral("/rich.lum");
    QVERIFY2(fen.Save(file), qPrintable(fen.ProjErr()));
    bool quickRead = false;
    const QString difference = readingsDiffer(readAll(file), *keys.provider, file, &quickRead);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // If the quick reader declined, loading would still work through the full one and no other
    // check would notice. This one makes sure that what the writer produces stays within what the
    // quick reader handles.
    QVERIFY(quickRead);
}

void tst_LumFormat::saveIntoFolderThatCannotBeCreated()
{
    enginetest::KeyRing keys(m_folder + QStringLiteral("/keys"));
    FEN fen;
    fen.setSecretKeyProvider(keys.provider);
    FixtureBuilder::buildStandardProject(fen);
    fen.Project()->setRecPerPage(44);
    // Tests run as root, whom permissions do not stop: a folder whose parent is a regular file
    // cannot be written by anyone.
    const QString blocker = m_folder + QStringLiteral("/plain-file");
    writeAll(blocker, "not a folder");
    // The target's parent is the regular file made above, so neither the folder nor the project
    // file can be created. The save must report this, keep the change pending and leave the
    // regular file's content alone.
    QVERIFY(!fen.Save(blocker + QStringLiteral("/project.lum")));
    QVERIFY2(fen.ProjErr().contains(QStringLiteral("could not be saved")), qPrintable(fen.ProjErr()));
    QVERIFY(fen.IsDirty());
    QCOMPARE(readAll(blocker), QByteArray("not a folder"));
}

void tst_LumFormat::failedWriteLeavesOldFileIntact()
{
    enginetest::KeyRing keys(m_folder + QStringLiteral("/keys"));
    FEN fen;
    fen.setSecretKeyProvider(keys.provider);
    FixtureBuilder::buildStandardProject(fen);
    const QString file = m_folder + QStringLiteral("/project.lum");
    QVERIFY(fen.Save(file));
    // The bytes of a good save serve twice: as the content that must survive and as the base for
    // the size limit below.
    const QByteArray old = readAll(file);

    fen.Project()->setFooterText(QString(20000, u'x'));
    // A file size limit below the new file makes the write fail half-way (as a full disk would).
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    // Keeps the limit in force so that it can be put back. It holds for the whole process, not
    // just for this test.
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limit = saved;
    // The limit leaves room for 1000 bytes more than the old file, while the new footer adds about
    // 20000, so writing starts and then fails. Just the soft limit is lowered; the hard limit
    // stays, which is what allows raising it again.
    limit.rlim_cur = rlim_t(old.size() + 1000);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
    // The result is kept and checked after the limit and the signal are restored. A failed QVERIFY
    // returns at once, and the low limit would then hit the tests that follow.
    const bool saved2 = fen.Save(file);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, SIG_DFL);

    QVERIFY(!saved2);
    QVERIFY2(fen.ProjErr().contains(QStringLiteral("could not be saved")), qPrintable(fen.ProjErr()));
    QCOMPARE(readAll(file), old);
    QVERIFY(fen.IsDirty());
    // The project file must be the sole file here: a partly written temporary file left behind
    // would show up. The key ring's folder is not listed, because the filter asks for files.
    const QStringList left = QDir(m_folder).entryList(QDir::Files);
    QCOMPARE(left, QStringList{QStringLiteral("project.lum")});
}

void tst_LumFormat::saveIntoReadOnlyFolderKeepsTheOldFile()
{
    enginetest::KeyRing keys(m_folder + QStringLiteral("/keys"));
    FEN fen;
    fen.setSecretKeyProvider(keys.provider);
    FixtureBuilder::buildStandardProject(fen);
    // A folder of its own is locked, so that the key ring beside it stays writable and the save
    // can fail for no other reason than the folder.
    const QString folder = m_folder + QStringLiteral("/locked");
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/project.lum");
    QVERIFY(fen.Save(file));
    const QByteArray old = readAll(file);

    // Permissions do not stop root, who runs the tests in CI; the immutable flag does.
    const bool root = geteuid() == 0;
    // Returns whether the change was accepted. For root it calls chattr and takes exit code 0 as
    // success. For other users it removes the write permission but keeps read and execute, without
    // which the old file could not be opened and compared at the end.
    const auto setLocked = [&](bool locked) {
        if (root)
            return QProcess::execute(QStringLiteral("chattr"),
                                     {locked ? QStringLiteral("+i") : QStringLiteral("-i"), folder}) == 0;
        const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
        return QFile::setPermissions(folder, locked ? owner : owner | QFileDevice::WriteOwner);
    };
    const bool locked = setLocked(true);
    // Runs on each way out, including a failed check or the skip. A folder left locked could not
    // be emptied by init() in a later run.
    const auto unlock = qScopeGuard([&] {
        if (locked)
            setLocked(false);
    });
    // Tries out whether the lock really works, as some file systems accept the setting without
    // effect. If the probe can be created, the save would succeed as well and the test would prove
    // nothing, so it is removed and the test skipped.
    QFile probe(folder + QStringLiteral("/probe"));
    if (!locked || probe.open(QIODevice::WriteOnly)) {
        probe.remove();
        QSKIP("this file system cannot make a folder read-only for this user");
    }

    fen.Project()->setRecPerPage(55);
    QVERIFY(!fen.Save(file));
    QVERIFY2(fen.ProjErr().contains(QStringLiteral("could not be saved")), qPrintable(fen.ProjErr()));
    QVERIFY2(fen.ProjErr().contains(file), qPrintable(fen.ProjErr()));
    QVERIFY(fen.IsDirty());
    // Reading is still possible while the folder is locked, so the old content is compared before
    // the guard unlocks it.
    QCOMPARE(readAll(file), old);
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("project.lum")});
}

// A core application is enough because nothing here opens a window, so the tests run without a
// display. The moc file has to be included below since the class with Q_OBJECT is declared in this
// source file and not in a header.
QTEST_GUILESS_MAIN(tst_LumFormat)
#include "tst_lumformat.moc"
