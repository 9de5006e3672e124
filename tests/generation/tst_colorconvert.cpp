// Colour values of the window system and the web colour texts.

#include "generation/colorconvert.h"

#include <QTest>

using namespace tavrin;

// A colour value keeps red in its lowest byte and blue in the third, the reverse of web order:
// 0x00EBA236 becomes "#36a2eb".
class TestColorConvert : public QObject
{
    Q_OBJECT

private slots:
    void toText_data()
    {
        QTest::addColumn<int>("color");
        QTest::addColumn<QString>("html");
        QTest::newRow("red") << 0x000000FF << "#ff0000";
        QTest::newRow("green") << 0x0000FF00 << "#00ff00";
        QTest::newRow("blue") << 0x00FF0000 << "#0000ff";
        QTest::newRow("mixed") << 0x00EBA236 << "#36a2eb";
        QTest::newRow("black") << 0 << "#000000";
    }
    void toText()
    {
        QFETCH(int, color);
        QFETCH(QString, html);
        QCOMPARE(ColorToHtml(color), html);
        QCOMPARE(ColorToHex(color), html.mid(1));
    }

    // The three converters treat unusual text differently, so each has its own expectation.
    void fromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("htmlOk");
        QTest::addColumn<int>("htmlColor");
        QTest::addColumn<bool>("tryOk");
        QTest::addColumn<int>("tryColor");
        QTest::addColumn<int>("hexColor");
        QTest::newRow("#36A2EB") << "#36A2EB" << true << 0x00EBA236 << true << 0x00EBA236 << 0x00EBA236;
        // HtmlToColor and HexToColor skip the first character even when it is no #. That leaves
        // 6A, 2E and B, hence 0x000B2E6A; TryHexToColor reads all six digits.
        QTest::newRow("36A2EB") << "36A2EB" << true << 0x000B2E6A /* pieces read from the second character */
                                << true << 0x00EBA236 << 0x000B2E6A;
        // The three-digit form is only expanded by HexToColor.
        QTest::newRow("#FFF") << "#FFF" << true << 0x00000FFF << true << 0x00000FFF << 0x00FFFFFF;
        // Read in pairs, F0A gives red F0, green 0A and blue 0. HexToColor doubles each digit to
        // FF00AA instead.
        QTest::newRow("#F0A") << "#F0A" << true << 0x00000AF0 << true << 0x00000AF0 << 0x00AA00FF;
        // HexToColor has no success flag, so clNone reports the failure.
        QTest::newRow("not hexadecimal") << "#GG0000" << false << 0 << false << 0 << int(clNone);
        QTest::newRow("only #") << "#" << true << 0 << true << 0 << 0;
        QTest::newRow("empty") << "" << true << 0 << true << 0 << 0;
    }
    void fromText()
    {
        QFETCH(QString, text);
        QFETCH(bool, htmlOk);
        QFETCH(int, htmlColor);
        QFETCH(bool, tryOk);
        QFETCH(int, tryColor);
        QFETCH(int, hexColor);
        // No row expects -5, so a converter that claims success without setting the colour is
        // caught.
        TColor color = -5;
        QCOMPARE(HtmlToColor(text, color), htmlOk);
        if (htmlOk)
            QCOMPARE(color, htmlColor);
        color = -5;
        QCOMPARE(TryHexToColor(text, color), tryOk);
        if (tryOk)
            QCOMPARE(color, tryColor);
        QCOMPARE(HexToColor(text), hexColor);
    }

    void roundTrip()
    {
        // 0x00123456 has three different bytes, which exposes swapped channels; 0x00000001 needs
        // its leading zeros kept, as "#010000".
        for (const TColor color : {0x00123456, 0x00FFFFFF, 0x00000001})
            QCOMPARE(HexToColor(ColorToHtml(color)), color);
    }
};

QTEST_GUILESS_MAIN(TestColorConvert)
#include "tst_colorconvert.moc"
