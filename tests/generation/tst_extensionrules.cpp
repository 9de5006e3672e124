// The extensions dialog's rules without a widget: package types per mode, the script lists, kind codes,
// the date and time filter, value conversions, the settings JSON and the description page.

#include "generation/extensionrules.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace tavrin::extensions;

// Checks with plain values the rules that decide which packages and fields are offered, and how
// settings travel between a grid and their stored JSON. The conversions carry the JSON tests: a
// colour is the text of a number in the grid and "#rrggbb" in JSON, a boolean is "True" or "False"
// in the grid and a real boolean in JSON. GetProjectSettingsJson() writes a list of columns and
// LoadSettingsJson() fills one in place, so the round trip runs through both. No slot depends on
// another, and those with a _data partner run once per row.
class TestExtensionRules : public QObject
{
    Q_OBJECT
private slots:
    void packageType_data();
    void packageType();
    void lists_data();
    void lists();
    void kinds();
    void dateTimeFilter_data();
    void dateTimeFilter();
    void conversions();
    void settingsJson_data();
    void settingsJson();
    void settingsJsonRoundTrip();
    void questions();
    void markdownDropsRawHtml();
    void externalAddresses();
};

// The type comes from the "tavrin" member if there is one, otherwise from the keywords. A row with
// an empty list of modes expects the package to be offered nowhere.
void TestExtensionRules::packageType_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("modes"); // the mode titles that list it
    const QStringList none;
    QTest::newRow("product key") << R"({"tavrin":"extension"})"
                                 << "extension" << QStringList{"Extensions"};
    // The keywords alone would make this an "extension", so the row proves that the product key is
    // looked at first.
    QTest::newRow("product key, edit tag")
        << R"({"tavrin":"custom edit tag","keywords":["tavrin","extension"]})"
        << "custom edit tag" << QStringList{"Custom Edit Tags"};
    // Keywords are trimmed and compared without regard to case, and the type comes back in lower
    // case.
    QTest::newRow("keywords trimmed, any case") << R"({"keywords":[" Tavrin ","Custom View Tag"]})"
                                                << "custom view tag" << QStringList{"Custom View Tags"};
    // The order of the keywords does not decide: "extension" wins although the edit tag stands
    // first.
    QTest::newRow("extension keyword wins") << R"({"keywords":["custom edit tag","tavrin","extension"]})"
                                            << "extension" << QStringList{"Extensions"};
    QTest::newRow("no product keyword") << R"({"keywords":["extension"]})"
                                        << "" << none;
    // The product keyword says whose package it is but gives no type, so both kinds of keyword are
    // needed.
    QTest::newRow("product keyword alone") << R"({"keywords":["tavrin"]})"
                                           << "" << none;
    QTest::newRow("neither") << R"({"name":"x"})"
                             << "" << none;
    QTest::newRow("a type no mode begins with") << R"({"tavrin":"theme"})"
                                                << "theme" << none;
}

void TestExtensionRules::packageType()
{
    QFETCH(QString, json);
    QFETCH(QString, type);
    QFETCH(QStringList, modes);
    QCOMPARE(GetPackageType(QJsonDocument::fromJson(json.toUtf8()).object()), type);
    // The modes a row leaves out are checked too, so a type that turns up in a wrong mode fails
    // the test.
    for (const QString& mode : {ExtensionsCaption, CustomViewTagsCaption, CustomEditTagsCaption})
        QCOMPARE(typeFitsMode(type, mode), modes.contains(mode));
}

// Each row runs the same two texts through merging and removing; items are separated by a bar.
void TestExtensionRules::lists_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("items");
    QTest::addColumn<QString>("merged");
    QTest::addColumn<QString>("removed");
    // The duplicate js/a.js appears once after merging. Removing takes out both copies and ignores
    // js/b.js, which the list does not hold, so js/z.js is left.
    QTest::newRow("union sorted, unique") << "js/z.js|js/a.js|js/a.js"
                                          << "js/b.js|js/a.js"
                                          << "js/a.js|js/b.js|js/z.js"
                                          << "js/z.js";
    // Leading, trailing and doubled bars produce no empty items in either result.
    QTest::newRow("empty items dropped") << "|js/a.js||"
                                         << "js/b.js|"
                                         << "js/a.js|js/b.js"
                                         << "js/a.js";
    // With nothing to merge or remove the list keeps its own order: js/z.js stays before js/a.js,
    // although a real merge sorts.
    QTest::newRow("nothing of the package") << "js/z.js|js/a.js"
                                            << ""
                                            << "js/z.js|js/a.js"
                                            << "js/z.js|js/a.js";
    QTest::newRow("empty list") << ""
                                << "css/x.css"
                                << "css/x.css"
                                << "";
}

void TestExtensionRules::lists()
{
    QFETCH(QString, list);
    QFETCH(QString, items);
    QFETCH(QString, merged);
    QFETCH(QString, removed);
    QCOMPARE(MergeListItems(list, items), merged);
    QCOMPARE(RemoveListItems(list, items), removed);
}

void TestExtensionRules::kinds()
{
    // Each type goes to its code and from there to a caption, so both tables have to agree. Lower
    // case is accepted, and CUSTOMFILE has no caption of its own but ends at "(All)".
    const QList<std::pair<QString, QString>> expected{{"TABLE", "Tables"},
                                                      {"view", "Views"},
                                                      {"CUSTOMVIEW", "Custom Views"},
                                                      {"REPORT", "Reports"},
                                                      {"LINKTABLE", "Linked Tables"},
                                                      {"CUSTOMFILE", "(All)"}};
    for (const auto& [type, caption] : expected)
        QCOMPARE(TableKindCaption(TableKindCode(type)), caption);
    // The round trip above would still pass if both tables changed their numbers together, so two
    // codes are checked directly.
    QCOMPARE(TableKindCode("LINKTABLE"), 6);
    QCOMPARE(TableKindCode(""), 0);
}

// The first column is the package's type and need not be the bare word: "Time picker" and
// "Datepicker" follow the time and date rules.
void TestExtensionRules::dateTimeFilter_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("validate");
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("listed");
    // TIME validation lets the field in with format 8, which is neither 3 nor 4, the formats
    // accepted without it below.
    QTest::newRow("time: TIME validation") << "Time picker"
                                           << "TEXT"
                                           << "TIME" << 8 << true;
    QTest::newRow("time: format 3, hidden") << "time"
                                            << "HIDDEN"
                                            << "" << 3 << true;
    QTest::newRow("time: format 4") << "Time"
                                    << "TEXT"
                                    << "" << 4 << true;
    QTest::newRow("time: date format") << "Time"
                                       << "TEXT"
                                       << "" << 1 << false;
    // Validation and format both fit, yet the field is refused: the tag has to be TEXT or HIDDEN
    // before they count.
    QTest::newRow("time: not a text box") << "Time"
                                          << "SELECT"
                                          << "TIME" << 3 << false;
    QTest::newRow("date: DATE validation") << "Date"
                                           << "TEXT"
                                           << "DATE" << 8 << true;
    QTest::newRow("date: format 0") << "Date"
                                    << "TEXT"
                                    << "" << 0 << true;
    // Format 3 belongs to the time packages, so a date package leaves it out.
    QTest::newRow("date: format 3 is time") << "Date"
                                            << "TEXT"
                                            << "" << 3 << false;
    // The same format 8 passes above, where the validation is DATE; without it the format decides.
    QTest::newRow("date: format 8") << "Date"
                                    << "TEXT"
                                    << "" << 8 << false;
    // Together with the next row this marks an edge: 17 is accepted and 18 is not.
    QTest::newRow("date: format 17") << "Datepicker"
                                     << "HIDDEN"
                                     << "" << 17 << true;
    QTest::newRow("date: format 18") << "Date"
                                     << "TEXT"
                                     << "" << 18 << false;
    QTest::newRow("date: text area") << "Date"
                                     << "TEXTAREA"
                                     << "DATE" << 0 << false;
    // Types other than date and time set no condition, so even a SELECT with format 99 is listed.
    QTest::newRow("other type: every field") << "Rating"
                                             << "SELECT"
                                             << "" << 99 << true;
}

void TestExtensionRules::dateTimeFilter()
{
    QFETCH(QString, type);
    QFETCH(QString, tag);
    QFETCH(QString, validate);
    QFETCH(int, format);
    QFETCH(bool, listed);
    QCOMPARE(fieldFitsPackage(type, tag, validate, format), listed);
}

void TestExtensionRules::conversions()
{
    // "#RRGGBB" to the colour number (0x00BBGGRR) and back in lower case.
    QCOMPARE(EngineToGridValue("#FF8000", "color"), QVariant(QString::number(0x0080FF)));
    // 0x0080FF holds red FF in the lowest byte, then green 80 and blue 00, which is written as
    // #ff8000.
    QCOMPARE(GridToEngineValue(QString::number(0x0080FF), ColumnKind::Colour), QVariant("#ff8000"));
    // A text that already has the colour form passes unchanged, and its upper case is kept.
    QCOMPARE(GridToEngineValue("#ABCDEF", ColumnKind::Colour), QVariant("#ABCDEF"));
    // A colour text that is no colour stays a text.
    QCOMPARE(EngineToGridValue("navy", "COLOR"), QVariant("navy"));
    // The column type decides: the same text in a TEXT column is not turned into a number.
    QCOMPARE(EngineToGridValue("#FF8000", "TEXT"), QVariant("#FF8000"));
    // Empty and missing values both become an invalid QVariant, the form in which a grid holds
    // "not set".
    QVERIFY(!EngineToGridValue("", "TEXT").isValid());
    QVERIFY(!EngineToGridValue(QVariant(), "COLOR").isValid());
    QCOMPARE(GridToEngineValue("True", ColumnKind::Boolean), QVariant(true));
    // A boolean without text stays unset instead of turning into false.
    QVERIFY(!GridToEngineValue(QString(), ColumnKind::Boolean).isValid());
    QCOMPARE(gridValueText(QString::number(0x0080FF), ColumnKind::Colour), QStringLiteral("#ff8000"));
}

void TestExtensionRules::settingsJson_data()
{
    QTest::addColumn<bool>("hasPackage");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("withColumns");
    QTest::addColumn<QString>("json");
    // A disabled package gives an empty text even though it has columns with values.
    QTest::newRow("disabled") << true << false << true << "";
    QTest::newRow("no settings") << true << true << false << R"({"name":"rating-tag"})";
    // Numbers and booleans are written without quotes, quotes inside text are escaped, and a
    // column without a value becomes null.
    QTest::newRow("typed members")
        << true << true << true
        << R"({"name":"rating-tag","Stars":7,"Ratio":0.5,"Half":true,"Colour":"#ff8000","Label":"say \"hi\"","Empty":null})";
    QTest::newRow("no package, no members") << false << false << false << "";
}

void TestExtensionRules::settingsJson()
{
    QFETCH(bool, hasPackage);
    QFETCH(bool, enabled);
    QList<SettingsColumn> columns;
    QFETCH(bool, withColumns);
    // The last two columns must not reach the JSON: "name" would clash with the member for the
    // package name, and "__Id" is left out as well.
    if (withColumns)
        columns = {{"Stars", ColumnKind::Integer, "7"},
                   {"Ratio", ColumnKind::Float, "0.5"},
                   {"Half", ColumnKind::Boolean, "True"},
                   {"Colour", ColumnKind::Colour, QString::number(0x0080FF)},
                   {"Label", ColumnKind::Text, "say \"hi\""},
                   {"Empty", ColumnKind::Text, QVariant()},
                   {"name", ColumnKind::Text, "left out"},
                   {"__Id", ColumnKind::Integer, "3"}};
    QFETCH(QString, json);
    // The whole text is compared, so the order of the members, which follows the columns, is
    // checked too.
    QCOMPARE(GetProjectSettingsJson(hasPackage, enabled, "rating-tag", columns), json);
}

void TestExtensionRules::settingsJsonRoundTrip()
{
    // "Label" and "Other" start with values so that the load below can show the difference between
    // a missing member and a null one.
    QList<SettingsColumn> columns{{"Stars", ColumnKind::Integer, {}},
                                  {"Half", ColumnKind::Boolean, {}},
                                  {"Colour", ColumnKind::Colour, {}},
                                  {"Label", ColumnKind::Text, "kept"},
                                  {"Other", ColumnKind::Text, "cleared"}};
    // Members are matched to columns by name. "Unknown" has no column and adds none, as the text
    // written further down shows.
    LoadSettingsJson(R"({"name":"x","Stars":7,"Half":false,"Colour":"#FF8000","Other":null,"Unknown":1})",
                     columns);
    QCOMPARE(columns[0].value, QVariant("7"));
    QCOMPARE(columns[1].value, QVariant("False"));
    QCOMPARE(columns[2].value, QVariant(QString::number(0x0080FF)));
    // A member missing from the JSON leaves its column alone, while a null member clears it.
    QCOMPARE(columns[3].value, QVariant("kept"));
    QVERIFY(!columns[4].value.isValid());
    QCOMPARE(GetProjectSettingsJson(true, true, "x", columns),
             QStringLiteral(
                 R"({"name":"x","Stars":7,"Half":false,"Colour":"#ff8000","Label":"kept","Other":null})"));
    QCOMPARE(settingsPackageName(R"({"name":"x"})"), QStringLiteral("x"));
    // Not an object: nothing changes.
    LoadSettingsJson("[1]", columns);
    QCOMPARE(columns[0].value, QVariant("7"));
}

void TestExtensionRules::questions()
{
    // The value stands in quotes inside the question, so its own quotes are doubled.
    QCOMPARE(
        applyColumnQuestion("Format", "say \"d\""),
        QStringLiteral("Are you sure you want to apply Format=\"say \"\"d\"\"\" to all rows? This action "
                       "cannot be undone."));
    QCOMPARE(applyRowQuestion(),
             QStringLiteral("Are you sure you want to apply properties of current row to all "
                            "rows? This action cannot be undone."));
}

void TestExtensionRules::markdownDropsRawHtml()
{
    // The input mixes a raw script block, a link with a javascript address and a plain web link;
    // the last has to survive with its address.
    const QString html = markdownToHtml("# Title\n\n<script>alert(1)</script>\n\n[x](javascript:alert(2)) "
                                        "[y](https://example.com)\n");
    QVERIFY(html.contains(QStringLiteral("<h1>Title</h1>")));
    QVERIFY(!html.contains(QStringLiteral("<script")));
    QVERIFY(!html.contains(QStringLiteral("javascript:")));
    QVERIFY(html.contains(QStringLiteral("href=\"https://example.com\"")));
    // The style text goes into the head and the HTML follows the body tag directly. The doctype
    // has to come first, or browsers fall back to quirks mode.
    const QByteArray page = descriptionPage("body{}", html);
    QVERIFY(page.startsWith("<!doctype html>"));
    QVERIFY(page.contains("<style>body{}</style>"));
    QVERIFY(page.contains("<body style=\"font-size: .875rem; padding: .5em;\"><h1>"));
}

void TestExtensionRules::externalAddresses()
{
    // Blanks around the address and the case of the scheme do not matter.
    QVERIFY(isExternalAddress(" HTTPS://example.com"));
    QVERIFY(isExternalAddress("http://x"));
    // The description page itself is a local file, so a file address must not count as external.
    QVERIFY(!isExternalAddress("file:///tmp/tavrin0.html"));
    QVERIFY(!isExternalAddress("javascript:alert(1)"));
}

// These rules need no widgets, so a main without a GUI application is enough and no display is
// required.
QTEST_GUILESS_MAIN(TestExtensionRules)
#include "tst_extensionrules.moc"
