/*
 * Asks readelf for the dynamic section of the built formats library and checks which shared
 * libraries it names as direct dependencies. Qt Xml and Qt Core must be among them; Qt Widgets and
 * Qt Gui must not.
 */
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

// The document library is used below the widget layer (and by tools without a
// display), so it must not bring Qt Widgets or Qt Gui along.
class TestFormatsLinkage : public QObject
{
    Q_OBJECT

private slots:
    void linksWithoutWidgets();
};

void TestFormatsLinkage::linksWithoutWidgets()
{
    const QString bin = qEnvironmentVariable("TAVRIN_BIN_DIR");
    if (bin.isEmpty())
        QFAIL("TAVRIN_BIN_DIR is not set; run the test through ctest");
    const QString library = QDir(bin).filePath("libtavrin_formats.so");
    QVERIFY2(QFileInfo::exists(library), qPrintable(library));

    QProcess readelf;
    readelf.setStandardInputFile(QProcess::nullDevice());
    readelf.start("readelf", {"--dynamic", "--wide", library});
    QVERIFY2(readelf.waitForFinished(30000), "readelf did not finish");
    QCOMPARE(readelf.exitCode(), 0);
    const QString dynamic = QString::fromLocal8Bit(readelf.readAllStandardOutput());

    QStringList needed;
    // The name is the text between the brackets: "(NEEDED) Shared library: [libQt6Core.so.6]"
    // gives libQt6Core.so.6.
    for (const QString& line : dynamic.split('\n'))
        if (line.contains("(NEEDED)"))
            needed << line.section('[', 1).section(']', 0, 0);
    // These two positive checks come first because an empty list, say from output in another
    // layout, would pass the loop below.
    QVERIFY2(needed.contains("libQt6Xml.so.6"), qPrintable(needed.join(", ")));
    QVERIFY2(needed.contains("libQt6Core.so.6"), qPrintable(needed.join(", ")));
    for (const QString& lib : needed)
        QVERIFY2(!lib.startsWith("libQt6Widgets") && !lib.startsWith("libQt6Gui"), qPrintable(lib));
}

QTEST_GUILESS_MAIN(TestFormatsLinkage)
#include "tst_formatslinkage.moc"
