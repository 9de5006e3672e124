/*
 * Checks how a server version text is split into parts and how two readings turn those parts into
 * one number, major part first and normally two digits for each later part. Each data function
 * lists texts with their expected results, and Qt Test runs the function of the matching name once
 * per row. Both number readings return an ok flag beside the number, so an empty text is a good 0
 * while an unusable text is a failed 0.
 */
#include "schemareader/core/serverversion.h"

#include <QTest>

using namespace orlenta;

class TestServerVersion : public QObject
{
    Q_OBJECT

private slots:
    void splitVersionText_data();
    void splitVersionText();
    void serverVersionFromText_data();
    void serverVersionFromText();
    void remoteServerVersion_data();
    void remoteServerVersion();
};

void TestServerVersion::splitVersionText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("three parts") << "8.0.31" << QStringList{"8", "0", "31"};
    QTest::newRow("suffix stays in its part") << "10.11.6-log" << QStringList{"10", "11", "6-log"};
    QTest::newRow("blanks separate") << "14.5 (Debian 14.5-1)"
                                     << QStringList{"14", "5", "(Debian", "14", "5-1)"};
    // A dot makes a part even when nothing stands in it, so 8..0 has three parts; blanks around a
    // part or a dot add none.
    QTest::newRow("empty part between dots") << "8..0" << QStringList{"8", "", "0"};
    QTest::newRow("trailing dot") << "8.0." << QStringList{"8", "0", ""};
    QTest::newRow("quoted part keeps its dot") << R"x("1.2".3)x" << QStringList{"1.2", "3"};
    QTest::newRow("surrounding blanks") << "  5.7  " << QStringList{"5", "7"};
    QTest::newRow("blank around dot") << "5 . 7" << QStringList{"5", "7"};
    QTest::newRow("empty") << "" << QStringList();
}

void TestServerVersion::splitVersionText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QCOMPARE(orlenta::splitVersionText(text), expected);
}

void TestServerVersion::serverVersionFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("number");

    QTest::newRow("8.0.31") << "8.0.31" << true << 80031;
    QTest::newRow("5.7.40-log") << "5.7.40-log" << true << 50740;
    QTest::newRow("14.5") << "14.5" << true << 140500;
    QTest::newRow("3.27.2") << "3.27.2" << true << 32702;
    QTest::newRow("14") << "14" << true << 140000;
    // A part counts by its leading digits and as 0 without any: x.5 gives 00, 05, 00, which is
    // 500.
    QTest::newRow("x.5") << "x.5" << true << 500;
    // Digits after a letter are dropped, so 2a4 counts as 2 and not as 24.
    QTest::newRow("2a4.1.1") << "2a4.1.1" << true << 20101;
    QTest::newRow("MariaDB suffix") << "10.11.6-MariaDB-0+deb12u1" << true << 101106;
    QTest::newRow("fourth part ignored") << "11.2.0.4" << true << 110200;
    // The parts are joined as text: 8, 00 and 123 give 800123, where adding 123 to 80000 would
    // give 80123.
    QTest::newRow("three-digit part widens") << "8.0.123" << true << 800123;
    QTest::newRow("PostgreSQL text") << "14.5 (Debian 14.5-1.pgdg110+1)" << true << 140500;
    QTest::newRow("empty") << "" << true << 0;
    // 999999 followed by 00 and 00 is 9999990000, more than an int holds.
    QTest::newRow("too large") << "999999.0.0" << false << 0;
}

void TestServerVersion::serverVersionFromText()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, number);
    const VersionNumber version = ServerVersionFromText(text);
    QCOMPARE(version.ok, ok);
    QCOMPARE(version.number, number);
    QCOMPARE(version.error.isEmpty(), ok);
}

void TestServerVersion::remoteServerVersion_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("number");

    QTest::newRow("8.0.31") << "8.0.31" << true << 80031;
    QTest::newRow("5.7.4a") << "5.7.4a" << true << 50704;
    QTest::newRow("14.5") << "14.5" << true << 140500;
    QTest::newRow("10.11.6-log") << "10.11.6-log" << true << 101106;
    QTest::newRow("8.0") << "8.0" << true << 80000;
    QTest::newRow("single-digit third part") << "8.0.3" << true << 80003;
    // Here the third part is limited to two characters: 123 becomes 12 and the number 80012, where
    // the other reading gives 800123.
    QTest::newRow("third part cut to two digits") << "8.0.123" << true << 80012;
    QTest::newRow("letter third part") << "8.0.x" << true << 80000;
    QTest::newRow("empty third part") << "8.0." << true << 80000;
    QTest::newRow("PostgreSQL with build") << "14.5 (Debian 14.5-1.pgdg110+1)" << true << 140500;
    QTest::newRow("one part") << "14" << true << 140000;
    QTest::newRow("empty") << "" << true << 0;
    // The first two parts must be whole numbers here, so a letter in either fails the text; only
    // the third part may carry a suffix.
    QTest::newRow("letters first") << "abc.1.2" << false << 0;
    QTest::newRow("letters second") << "8.x.1" << false << 0;
    QTest::newRow("product name first") << "PostgreSQL 14.5" << false << 0;
    QTest::newRow("suffix on second part") << "10.4-log" << false << 0;
    QTest::newRow("too large") << "999999.0" << false << 0;
}

void TestServerVersion::remoteServerVersion()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, number);
    const VersionNumber version = RemoteServerVersion(text);
    QCOMPARE(version.ok, ok);
    QCOMPARE(version.number, number);
    // The error has to quote the text that could not be read.
    if (!ok) {
        QVERIFY(version.error.contains(text));
    }
}

QTEST_GUILESS_MAIN(TestServerVersion)
#include "tst_serverversion.moc"
