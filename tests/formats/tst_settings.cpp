/*
 * Checks how setting definitions are read from a file with Loadvysetting() and from text or a
 * parsed document with Getvysetting(). Both give sections that hold settings in document order.
 * The tests go from plain contents to optional bounds, then to the two flags and small definitions
 * held as text. The last ones check that reading leaves the caller's document alone and that
 * failures carry the right kind of error.
 */
#include "formats/settings.h"

#include "formats/xmlreader.h"

#include "formatstestsupport.h"

using formats::FormatError;
using namespace formats::settings;

class TestSettingDefinition : public QObject
{
    Q_OBJECT

private slots:
    void readsSectionsAndSettings();
    void bounds_data();
    void bounds();
    void flags_data();
    void flags();
    void bindsBuiltInDefinitions_data();
    void bindsBuiltInDefinitions();
    void bindingLeavesDocumentUnchanged();
    void bindingFailures();
};

void TestSettingDefinition::readsSectionsAndSettings()
{
    REQUIRE_SAMPLES();
    const TXMLVysettingType d = Loadvysetting(formatstest::sample("src/settings.xml"));
    QCOMPARE(d.name, QStringLiteral("Advanced Settings"));
    QCOMPARE(d.version, QStringLiteral("2023.7"));
    QCOMPARE(d.author, QStringLiteral("Tavrin tests"));
    // One row per setting in the form section/id/type/value/options, so that order and grouping
    // are compared too. General/CodeEditor///Default,Fallback has neither type nor value, and
    // BOOLEAN shows that the type keeps the letter case of the file.
    QStringList rows;
    for (const TXMLSectionType& section : d.sections)
        for (const TXMLSettingType& s : section.settings)
            rows << section.name + '/' + s.id + '/' + s.type + '/' + s.value + '/' + s.options;
    QCOMPARE(rows, QStringList({
                       "General/NodeMaxOldSpaceSize/Integer/4096/",
                       "General/CheckNpm/BOOLEAN/True/",
                       "General/CodeEditor///Default,Fallback",
                       "General/HiddenEmpty///",
                       "General/ShownFalse///",
                       "Project/CompressRatio/Double/1.0/",
                       "Project/ProjectNotes/Memo//",
                       "Project/EditableZero///",
                   }));
    QCOMPARE(d.sections.at(0).settings.at(0).name, QStringLiteral("Node.js max old space size (MB)"));

    const TXMLVysettingType field = Loadvysetting(formatstest::sample("src/field.xml"));
    QCOMPARE(field.sections.size(), 1);
    QCOMPARE(field.sections.at(0).name, QString()); // unnamed section
}

// A row finds its setting by position: section 0, index 0 of src/settings.xml is
// NodeMaxOldSpaceSize, bounded by 0 and 65536. Reordering the sample files means changing these
// numbers as well.
void TestSettingDefinition::bounds_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("index");
    QTest::addColumn<QVariant>("min"); // invalid: absent
    QTest::addColumn<QVariant>("max");

    QTest::newRow("whole bounds") << "src/settings.xml" << 0 << 0 << QVariant(0.0) << QVariant(65536.0);
    QTest::newRow("decimal bounds") << "src/settings.xml" << 1 << 0 << QVariant(0.5) << QVariant(2.5);
    QTest::newRow("no bounds") << "src/settings.xml" << 0 << 1 << QVariant() << QVariant();
    QTest::newRow("lower bound only") << "src/field.xml" << 0 << 1 << QVariant(1.0) << QVariant();
}

void TestSettingDefinition::bounds()
{
    REQUIRE_SAMPLES();
    QFETCH(QString, file);
    QFETCH(int, section);
    QFETCH(int, index);
    QFETCH(QVariant, min);
    QFETCH(QVariant, max);

    // The setting is copied out because the definition it comes from is a temporary that ends with
    // this statement.
    const TXMLSettingType s =
        Loadvysetting(formatstest::sample(file)).sections.at(section).settings.at(index);
    QCOMPARE(s.min.isPresent(), min.isValid());
    QCOMPARE(s.max.isPresent(), max.isValid());
    if (min.isValid())
        QCOMPARE(s.min.toDouble(), min.toDouble());
    if (max.isValid())
        QCOMPARE(s.max.toDouble(), max.toDouble());
}

// A flag is on when its attribute is present with a value other than 0 or false, the latter in any
// of the letter cases tried. An empty value therefore turns it on, and so does " 0", because the
// blank is not trimmed away.
void TestSettingDefinition::flags_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<bool>("readOnly");

    QTest::newRow("absent") << "" << false << false;
    QTest::newRow("empty value") << "hidden=\"\" readonly=\"\"" << true << true;
    QTest::newRow("zero") << "hidden=\"0\" readonly=\"0\"" << false << false;
    QTest::newRow("False") << "hidden=\"False\" readonly=\"False\"" << false << false;
    QTest::newRow("false in lower case") << "hidden=\"false\" readonly=\"FALSE\"" << false << false;
    QTest::newRow("one") << "hidden=\"1\" readonly=\"1\"" << true << true;
    QTest::newRow("any other text") << "hidden=\"yes\" readonly=\" 0\"" << true << true;
    QTest::newRow("other letter case is absent") << "Hidden=\"1\" ReadOnly=\"1\"" << false << false;
}

void TestSettingDefinition::flags()
{
    QFETCH(QString, attributes);
    QFETCH(bool, hidden);
    QFETCH(bool, readOnly);

    // The attributes of the row replace %1, so the "absent" row leaves a setting with nothing but
    // its id.
    const TXMLVysettingType d = Getvysetting(
        QStringLiteral(
            "<?xml version=\"1.0\"?><vy-setting><section><setting id=\"x\" %1/></section></vy-setting>")
            .arg(attributes));
    // This refers into d, which must stay a named variable for as long as s is used.
    const TXMLSettingType& s = d.sections.at(0).settings.at(0);
    QCOMPARE(s.isHidden(), hidden);
    QCOMPARE(s.isReadOnly(), readOnly);
}

// The expected rows have the form name/id/type/value. Attributes that are left out read as empty,
// so "Caption/FldCaption//" is a setting without type and value.
void TestSettingDefinition::bindsBuiltInDefinitions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("custom field") << "<?xml version=\"1.0\"?>\n<vy-setting><section>"
                                     "<setting name=\"Field Name\" id=\"FldName\"/>"
                                     "<setting name=\"Caption\" id=\"FldCaption\"/>"
                                     "<setting name=\"Expression\" id=\"FldSQL\" type=\"Memo\"/>"
                                     "</section></vy-setting>"
                                  << QStringList{"Field Name/FldName//", "Caption/FldCaption//",
                                                 "Expression/FldSQL/Memo/"};
    QTest::newRow("custom file")
        << "<?xml version=\"1.0\"?>\n<vy-setting><section>"
           "<setting name=\"File Name\" id=\"FileName\"/>"
           "<setting name=\"Caption\" id=\"Caption\"/>"
           "<setting name=\"Include common files\" id=\"IncludeFiles\" type=\"Boolean\" value=\"0\"/>"
           "<setting name=\"Path\" id=\"OutputFolder\"/>"
           "</section></vy-setting>"
        << QStringList{"File Name/FileName//", "Caption/Caption//",
                       "Include common files/IncludeFiles/Boolean/0", "Path/OutputFolder//"};
    // The text is already decoded when it is passed in, so the encoding in its declaration must
    // not be applied a second time. The name has to come back with its two non-ASCII letters
    // intact.
    QTest::newRow("declaration naming another encoding")
        << "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><vy-setting><section>"
           "<setting name=\"Gr\u00f6\u00dfe\" id=\"Size\"/></section></vy-setting>"
        << QStringList{"Gr\u00f6\u00dfe/Size//"};
}

void TestSettingDefinition::bindsBuiltInDefinitions()
{
    QFETCH(QString, text);
    QFETCH(QStringList, rows);

    const TXMLVysettingType d = Getvysetting(text);
    QCOMPARE(d.sections.size(), 1);
    QCOMPARE(d.sections.at(0).name, QString());
    QStringList read;
    for (const TXMLSettingType& s : d.sections.at(0).settings) {
        read << s.name + '/' + s.id + '/' + s.type + '/' + s.value;
        // None of these definitions writes a bound or a flag, so nothing may appear as present or
        // switched on by default.
        QVERIFY(!s.min.isPresent() && !s.max.isPresent());
        QVERIFY(!s.isHidden() && !s.isReadOnly());
    }
    QCOMPARE(read, rows);
}

void TestSettingDefinition::bindingLeavesDocumentUnchanged()
{
    // Reading missing attributes must not add them to the caller's document
    // (a caller may drop settings from it and hand it on).
    const QDomDocument document = formats::parseXmlText("<vy-setting><section><setting id=\"a\"/><setting "
                                                        "id=\"b\" type=\"Integer\"/></section></vy-setting>");
    // Copies of a QDomDocument share one tree, so an attribute added while reading would show up
    // in the caller's document. Comparing the text before and after reveals that.
    const QString before = document.toString();
    const TXMLVysettingType d = Getvysetting(document);
    QCOMPARE(d.sections.at(0).settings.size(), 2);
    QCOMPARE(document.toString(), before);

    // A document without a root element gives an empty definition instead of a WrongRoot error.
    QVERIFY(Getvysetting(QDomDocument()).sections.isEmpty());
}

void TestSettingDefinition::bindingFailures()
{
    // The message must quote both the root that was found and the one that was expected.
    const auto wrongRoot = formatstest::formatErrorOf([] { Getvysetting("<vy-theme/>"); });
    QVERIFY(wrongRoot);
    QCOMPARE(wrongRoot->kind(), FormatError::Kind::WrongRoot);
    QVERIFY(wrongRoot->message().contains("\"vy-theme\"") && wrongRoot->message().contains("\"vy-setting\""));

    const auto malformed =
        formatstest::formatErrorOf([] { Getvysetting("<?xml version=\"1.0\"?>\n<vy-setting>\n<section>"); });
    QVERIFY(malformed);
    QCOMPARE(malformed->kind(), FormatError::Kind::Malformed);
    QVERIFY(malformed->line() >= 3);

    // A file that cannot be opened is told apart from one with bad contents.
    const auto missing = formatstest::formatErrorOf([] { Loadvysetting("/nonexistent/src/settings.xml"); });
    QVERIFY(missing);
    QCOMPARE(missing->kind(), FormatError::Kind::Unreadable);
}

QTEST_GUILESS_MAIN(TestSettingDefinition)
#include "tst_settings.moc"
