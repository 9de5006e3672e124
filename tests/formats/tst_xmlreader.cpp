/*
 * Parses small XML texts and checks what ElementReader, its number attributes and FormatError
 * report about them. Lookups of absent attributes or elements are expected to give empty results,
 * while bad numbers, mark-up inside text, malformed documents, wrong roots and unreadable paths
 * must throw. formatErrorOf turns such a throw into an optional error whose kind, position and
 * message can be compared. Each test parses its own document, so the tests share no state and may
 * run in any order.
 */
#include "formats/xmlreader.h"

#include "formatstestsupport.h"

#include <QTemporaryDir>

using formats::ElementReader;
using formats::FormatError;
using formatstest::formatErrorOf;

class TestXmlReader : public QObject
{
    Q_OBJECT

private:
    // Wraps the document element without checking its name, unlike ElementReader::root, so tests
    // may use any root. The file name is only a label, as nothing is read from disk; numbers()
    // checks that it comes back in FormatError::fileName().
    static ElementReader rootOf(const QDomDocument& document)
    {
        return ElementReader(document.documentElement(), QStringLiteral("sample.xml"));
    }

private slots:
    void stringAttributes_data();
    void stringAttributes();
    void numbers_data();
    void numbers();
    void textChildren_data();
    void textChildren();
    void childrenKeepDocumentOrderAndExactNames();
    void missingStructuredChildReadsEmpty();
    void readingLeavesDocumentUnchanged();
    void malformedReportsLineAndColumn_data();
    void malformedReportsLineAndColumn();
    void wrongRootIsNamed_data();
    void wrongRootIsNamed();
    void missingFileIsUnreadable();
};

// The present column exists because text() returns an empty string both for a missing attribute
// and for one written as empty; hasAttribute() and optionalText() have to tell them apart.
void TestXmlReader::stringAttributes_data()
{
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("expected");

    QTest::newRow("present") << "name" << true << "lower";
    // XML names are case-sensitive, so name and Name can stand on the same element with different
    // values.
    QTest::newRow("other letter case is another attribute") << "Name" << true << "Upper";
    QTest::newRow("missing reads empty") << "title" << false << "";
    QTest::newRow("missing in this letter case") << "NAME" << false << "";
    QTest::newRow("present but empty") << "empty" << true << "";
    QTest::newRow("entities decoded") << "escaped" << true << "a<b & \"c\"";
}

void TestXmlReader::stringAttributes()
{
    QFETCH(QString, attribute);
    QFETCH(bool, present);
    QFETCH(QString, expected);

    const QDomDocument document = formats::parseXmlText(QStringLiteral(
        "<root name=\"lower\" Name=\"Upper\" empty=\"\" escaped=\"a&lt;b &amp; &quot;c&quot;\"/>"));
    const ElementReader root = rootOf(document);
    QCOMPARE(root.text(attribute), expected);
    QCOMPARE(root.hasAttribute(attribute), present);
    QCOMPARE(root.optionalText(attribute).has_value(), present);
}

// The same attribute may appear in two rows, since asInteger picks the conversion: "decimal" gives
// 2.5 as a double but fails as an integer. In failing rows the expected value is a filler that
// numbers() does not read.
void TestXmlReader::numbers_data()
{
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<bool>("asInteger");
    QTest::addColumn<double>("expected");
    QTest::addColumn<int>("failure"); // -1: converts; else the FormatError::Kind

    const int ok = -1;
    const int missing = int(FormatError::Kind::MissingValue);
    const int bad = int(FormatError::Kind::BadValue);
    QTest::newRow("integer") << "whole" << true << 42.0 << ok;
    // The attribute holds " -7 ", so blanks around a number must be tolerated.
    QTest::newRow("integer with blanks and sign") << "negative" << true << -7.0 << ok;
    QTest::newRow("decimal as double") << "decimal" << false << 2.5 << ok;
    QTest::newRow("integer as double") << "whole" << false << 42.0 << ok;
    QTest::newRow("exponent as double") << "exponent" << false << 1000.0 << ok;
    // A fraction must be refused, not cut down to 2.
    QTest::newRow("decimal is no integer") << "decimal" << true << 0.0 << bad;
    QTest::newRow("text is no integer") << "text" << true << 0.0 << bad;
    QTest::newRow("text is no double") << "text" << false << 0.0 << bad;
    QTest::newRow("comma decimal is no double") << "comma" << false << 0.0 << bad;
    // Qt's own text conversion accepts "inf", so a successful conversion alone is not enough to
    // call a number good.
    QTest::newRow("infinity is no double") << "infinite" << false << 0.0 << bad;
    // 99999999999 is above 2147483647, the largest 32-bit int, and must give an error instead of a
    // wrapped value.
    QTest::newRow("overflow is no integer") << "huge" << true << 0.0 << bad;
    QTest::newRow("missing integer") << "absent" << true << 0.0 << missing;
    QTest::newRow("missing double") << "absent" << false << 0.0 << missing;
    // An attribute that is there but empty counts as missing, not as bad.
    QTest::newRow("empty integer") << "empty" << true << 0.0 << missing;
    QTest::newRow("other letter case is missing") << "WHOLE" << true << 0.0 << missing;
}

void TestXmlReader::numbers()
{
    QFETCH(QString, attribute);
    QFETCH(bool, asInteger);
    QFETCH(double, expected);
    QFETCH(int, failure);

    const QDomDocument document = formats::parseXmlText(QStringLiteral(
        "<root>\n  <item whole=\"42\" negative=\" -7 \" decimal=\"2.5\" exponent=\"1e3\" "
        "text=\"abc\" comma=\"2,5\" infinite=\"inf\" huge=\"99999999999\" empty=\"\"/>\n</root>"));
    // The readers returned by rootOf() and child() are temporaries, so the number attribute has to
    // stay usable after they are gone.
    const formats::NumberAttribute number = rootOf(document).child(QStringLiteral("item")).number(attribute);

    double value = 0;
    // Both conversions land in one double, which holds any 32-bit int exactly, so 42 and -7 can be
    // compared without loss.
    const auto error = formatErrorOf([&] { value = asInteger ? double(number.toInt()) : number.toDouble(); });
    // A negative marker means the conversion must succeed; the checks after this block are for
    // failing rows only.
    if (failure < 0) {
        QVERIFY2(!error, error ? qPrintable(error->message()) : "");
        QCOMPARE(value, expected);
        return;
    }
    QVERIFY(error);
    QCOMPARE(int(error->kind()), failure);
    // The user must be able to find the fault: attribute, element, line and file.
    QVERIFY2(error->message().contains(QStringLiteral("\"%1\"").arg(attribute)),
             qPrintable(error->message()));
    QVERIFY2(error->message().contains(QStringLiteral("\"item\"")), qPrintable(error->message()));
    QVERIFY2(error->message().contains(QStringLiteral("line 2")), qPrintable(error->message()));
    QCOMPARE(error->fileName(), QStringLiteral("sample.xml"));
    QCOMPARE(error->line(), 2);

    // Readers of optional numbers are not stopped by a missing one, only by a bad one.
    const auto optionalError = formatErrorOf([&] {
        if (asInteger)
            QVERIFY(!number.optionalInt().has_value());
        else
            QVERIFY(!number.optionalDouble().has_value());
    });
    // An absent attribute gives no error and isPresent() is false; "abc" is present, so the
    // optional reader must throw as well. In that case the throw leaves the lambda before QVERIFY
    // is judged.
    QCOMPARE(optionalError.has_value(), number.isPresent());
}

// Empty text is a valid result for an empty or missing element, so a separate fails column marks
// the rows where childText() must throw.
void TestXmlReader::textChildren_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("fails");

    QTest::newRow("empty-element tag") << "emptyTag"
                                       << "" << false;
    QTest::newRow("start and end tag only") << "emptyPair"
                                            << "" << false;
    QTest::newRow("plain text") << "plain"
                                << "some text" << false;
    // Inside CDATA the characters < and & are plain text, so they must come back unchanged and not
    // count as child elements.
    QTest::newRow("CDATA keeps mark-up characters") << "cdata"
                                                    << "<a> & \"b\"" << false;
    // The source is a<!-- note -->b: the text on both sides of the comment is joined without a
    // gap.
    QTest::newRow("comment is not part of the text") << "commented"
                                                     << "ab" << false;
    QTest::newRow("missing element reads empty") << "absent"
                                                 << "" << false;
    QTest::newRow("other letter case is missing") << "Plain"
                                                  << "" << false;
    // An element inside the text is an error, because returning only the surrounding characters
    // would silently lose content; "mixed" would shrink to "ad" or similar.
    QTest::newRow("child element") << "nested"
                                   << "" << true;
    QTest::newRow("mixed content") << "mixed"
                                   << "" << true;
}

void TestXmlReader::textChildren()
{
    QFETCH(QString, tag);
    QFETCH(QString, expected);
    QFETCH(bool, fails);

    const QDomDocument document = formats::parseXmlText(
        QStringLiteral("<root>\n<emptyTag/><emptyPair></emptyPair><plain>some text</plain>"
                       "<cdata><![CDATA[<a> & \"b\"]]></cdata><commented>a<!-- note -->b</commented>\n"
                       "<nested><x/></nested>\n<mixed>a<b>c</b>d</mixed></root>"));
    QString text;
    const auto error = formatErrorOf([&] { text = rootOf(document).childText(tag); });
    if (!fails) {
        QVERIFY2(!error, error ? qPrintable(error->message()) : "");
        QCOMPARE(text, expected);
        return;
    }
    QVERIFY(error);
    QCOMPARE(error->kind(), FormatError::Kind::NotText);
    QVERIFY2(error->message().contains(QStringLiteral("\"%1\"").arg(tag)), qPrintable(error->message()));
    QVERIFY(error->line() > 1);
}

void TestXmlReader::childrenKeepDocumentOrderAndExactNames()
{
    // The numbers are deliberately unsorted, so a sorted result would show up, and Item and other
    // must be left out by exact name.
    const QDomDocument document = formats::parseXmlText(QStringLiteral(
        "<root><item n=\"3\"/><Item n=\"upper\"/><other n=\"x\"/><item n=\"1\"/><item n=\"2\"/></root>"));
    QStringList order;
    for (const ElementReader& item : rootOf(document).children(QStringLiteral("item")))
        order << item.text(QStringLiteral("n"));
    QCOMPARE(order, QStringList({"3", "1", "2"}));
}

void TestXmlReader::missingStructuredChildReadsEmpty()
{
    const QDomDocument document = formats::parseXmlText(QStringLiteral("<root/>"));
    // The second child() is called on a reader that is already missing. It must yield another
    // missing reader, so callers can walk a path without testing each step.
    const ElementReader missing =
        rootOf(document).child(QStringLiteral("project")).child(QStringLiteral("database"));
    QVERIFY(!missing.exists());
    QCOMPARE(missing.text(QStringLiteral("name")), QString());
    QVERIFY(missing.children(QStringLiteral("attribute")).isEmpty());
    QCOMPARE(missing.ownText(), QString());
    QVERIFY(!missing.number(QStringLiteral("min")).isPresent());
}

// Copies of a QDomDocument share their nodes, so a const document does not by itself prevent a
// reader from changing the tree. Comparing the serialised text before and after reveals any added
// attribute or element.
void TestXmlReader::readingLeavesDocumentUnchanged()
{
    const QDomDocument document =
        formats::parseXmlText(QStringLiteral("<root a=\"1\"><child>t</child><list/></root>"));
    const QString before = document.toString();

    const ElementReader root = rootOf(document);
    // The names asked for here do not exist, since a lookup that creates what it fails to find is
    // the change this test would catch. The failing toInt() is wrapped so that its error does not
    // end the test.
    root.text(QStringLiteral("missing"));
    root.optionalText(QStringLiteral("missing"));
    (void)formatErrorOf([&] { root.number(QStringLiteral("missingNumber")).toInt(); });
    root.childText(QStringLiteral("missingChild"));
    root.child(QStringLiteral("missingElement")).child(QStringLiteral("deeper")).text(QStringLiteral("x"));
    root.children(QStringLiteral("missingItems"));

    QCOMPARE(document.toString(), before);
}

// Lines and columns count from 1, and the column is that of the character at which the text is
// known to be wrong. In "unquoted attribute value" that is the c, sixth in <a b=c/>.
void TestXmlReader::malformedReportsLineAndColumn_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column"); // -1: where the text ends, not checked

    QTest::newRow("unquoted attribute value") << QByteArray("<root>\n\n<a b=c/>\n</root>") << 3 << 6;
    // With two leading blanks, the > that completes </b> is character 9; the mismatch is reported
    // at the end of the tag, not at its start.
    QTest::newRow("mismatched end tag") << QByteArray("<root>\n  <a></b>\n</root>") << 2 << 9;
    // <root> takes six characters and &bogus; the next seven, so the closing semicolon is column
    // 13.
    QTest::newRow("undeclared entity") << QByteArray("<root>&bogus;</root>") << 1 << 13;
    QTest::newRow("second root element") << QByteArray("<root/>\n<other/>") << 2 << 8;
    QTest::newRow("end tag closing the wrong element")
        << QByteArray("<?xml version=\"1.0\"?>\n<root>\n  <a>\n</root>\n") << 4 << 7;
    QTest::newRow("text ends inside an element") << QByteArray("<root>\n  <a>\n") << 3 << -1;
    QTest::newRow("empty file") << QByteArray("") << 1 << -1;
    // Qt's parsers cut a name at a NUL, so the attribute would silently vanish.
    QTest::newRow("NUL in an attribute name")
        << QByteArray("<root>\n <a na#me=\"1\"/>\n</root>").replace('#', '\0') << 2 << 7;
    // The tags are balanced, so it is the depth alone that must be refused, and with an ordinary
    // error instead of an exhausted stack.
    QTest::newRow("nested 100,000 deep")
        << QByteArray("<a>").repeated(100000) + QByteArray("</a>").repeated(100000) << 1 << -1;
}

void TestXmlReader::malformedReportsLineAndColumn()
{
    QFETCH(QByteArray, content);
    QFETCH(int, line);
    QFETCH(int, column);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The content goes through a real file first, so fileName() and the message can be checked
    // against an actual path.
    const QString path = formatstest::writeFile(folder.path(), QStringLiteral("broken.xml"), content);

    const auto error = formatErrorOf([&] { formats::openXmlFile(path); });
    QVERIFY(error);
    QCOMPARE(error->kind(), FormatError::Kind::Malformed);
    QCOMPARE(error->fileName(), path);
    QCOMPARE(error->line(), line);
    // Rows with -1 skip the exact column, but the message check below still requires the text to
    // repeat the column the error carries.
    if (column >= 0)
        QCOMPARE(error->column(), column);
    QVERIFY2(error->message().contains(QStringLiteral("line %1, column %2").arg(line).arg(error->column())),
             qPrintable(error->message()));
    QVERIFY2(error->message().contains(path), qPrintable(error->message()));

    // Documents given as text fail the same way.
    const auto textError = formatErrorOf([&] { formats::parseXmlText(QString::fromUtf8(content)); });
    QVERIFY(textError);
    QCOMPARE(textError->kind(), FormatError::Kind::Malformed);
    QCOMPARE(textError->line(), line);
}

void TestXmlReader::wrongRootIsNamed_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("found");

    QTest::newRow("another format") << "<vy-theme/>"
                                    << "vy-theme";
    QTest::newRow("other letter case") << "<Theme name=\"x\"/>"
                                       << "Theme";
}

// The message must name the root that was found, the one that was expected and the file. "Theme"
// against "theme" shows that letter case alone makes a root wrong.
void TestXmlReader::wrongRootIsNamed()
{
    QFETCH(QString, content);
    QFETCH(QString, found);

    const QDomDocument document = formats::parseXmlText(content);
    const auto error = formatErrorOf(
        [&] { ElementReader::root(document, QStringLiteral("theme"), QStringLiteral("x.xml")); });
    QVERIFY(error);
    QCOMPARE(error->kind(), FormatError::Kind::WrongRoot);
    QVERIFY2(error->message().contains(QStringLiteral("\"%1\"").arg(found)), qPrintable(error->message()));
    QVERIFY2(error->message().contains(QStringLiteral("\"theme\"")), qPrintable(error->message()));
    QVERIFY2(error->message().contains(QStringLiteral("x.xml")), qPrintable(error->message()));
}

void TestXmlReader::missingFileIsUnreadable()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The temporary folder is new and nothing is written to it, so this path cannot exist on any
    // machine.
    const QString path = QDir(folder.path()).filePath(QStringLiteral("none.xml"));
    const auto missing = formatErrorOf([&] { formats::openXmlFile(path); });
    QVERIFY(missing);
    QCOMPARE(missing->kind(), FormatError::Kind::Unreadable);
    QVERIFY(missing->message().contains(path));

    // A folder in place of the file is no document either.
    const auto folderError = formatErrorOf([&] { formats::openXmlFile(folder.path()); });
    QVERIFY(folderError);
    QCOMPARE(folderError->kind(), FormatError::Kind::Unreadable);
}

QTEST_GUILESS_MAIN(TestXmlReader)
#include "tst_xmlreader.moc"
