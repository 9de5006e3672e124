// The pure rules of a generation: how the console reads a line, the Node.js
// command line, and how the theme values fill the variables file.

#include "generation/consoleline.h"
#include "generation/generate.h"
#include "generation/generaterun.h"
#include "generation/stylesheets.h"

#include <QTest>

using namespace tavrin;

// Feeds sample input to the functions that read console lines, build the Node.js and Sass
// arguments and fill theme placeholders, and compares what they return. Slots ending in _data lay
// out a table, and Qt Test runs the slot of the same base name once per row, so column names and
// types must match its QFETCH lines. The slots share no state and can run in any order. The
// metatype declaration lets TFontType be a column type and has to stay outside the namespaces,
// because it specialises a Qt template.
Q_DECLARE_METATYPE(tavrin::TFontType)

namespace {
const QString esc = QStringLiteral("\x1b");
// Gives the shape in which a percentage is recognised: percentCode("45") is ESC[32m45%ESC[0m, the
// number between a green code and a reset.
QString percentCode(const QString& digits)
{
    return esc + QStringLiteral("[32m") + digits + QStringLiteral("%") + esc + QStringLiteral("[0m");
}
} // namespace

class TestConsoleLine : public QObject
{
    Q_OBJECT

private slots:
    // In rows with append false the shown text, font and setsError are fillers, since classify()
    // returns before comparing them.
    void classify_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<TFontType>("kind");
        QTest::addColumn<bool>("append");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<TFontType>("font");
        QTest::addColumn<bool>("setsError");
        QTest::addColumn<int>("percent"); // -1: none
        // One enum serves twice here: as the kind a line arrives with and as the font it ends up
        // in.
        const TFontType normal = TFontType::ftNormal;
        const TFontType error = TFontType::ftError;
        // Taking out the coded percentage leaves nothing, so the line moves the progress to 45
        // without being appended.
        QTest::newRow("only a percentage")
            << percentCode("45") << normal << false << "" << normal << false << 45;
        // The blanks between the text and the percentage go too: "done   " becomes "done".
        QTest::newRow("text and 100")
            << "done   " + percentCode("100") << normal << true << "done" << normal << false << 100;
        QTest::newRow("above 100") << percentCode("250") << normal << false << "" << normal << false << 100;
        // The number is too long for a 64-bit integer and still counts as 100, like the 250 above.
        QTest::newRow("digits beyond a number")
            << percentCode("99999999999999999999999") << normal << false << "" << normal << false << 100;
        QTest::newRow("upper-case escape")
            << esc + "[32M7%" + esc + "[0M" << normal << false << "" << normal << false << 7;
        // The colour code goes and has no say in the font: red text stays in the normal font.
        QTest::newRow("colour codes dropped")
            << esc + "[1;31mred" + esc + "[0m" << normal << true << "red" << normal << false << -1;
        // A line that arrives as an error gets the "Error: " prefix; the row "Error prefix" below
        // shows a normal line that has it already and gets no second one.
        QTest::newRow("engine error")
            << "Bad thing" << error << true << "Error: Bad thing" << error << true << -1;
        QTest::newRow("warning any case")
            << "WARNING: x" << normal << true << "WARNING: x" << TFontType::ftWarning << false << -1;
        QTest::newRow("warning without blank")
            << "Warning:x" << normal << true << "Warning:x" << normal << false << -1;
        // The warning test outranks the search for compiler errors, so a warning that quotes
        // CS1002 does not set the error flag.
        QTest::newRow("warning mentioning CS error")
            << "Warning: error CS1002 later" << normal << true << "Warning: error CS1002 later"
            << TFontType::ftWarning << false << -1;
        QTest::newRow("C# error") << "x.cs(3,4): error CS1002: ; expected" << normal << true
                                  << "x.cs(3,4): error CS1002: ; expected" << error << true << -1;
        QTest::newRow("MSBuild error") << "MSBUILD : error MSB1009" << normal << true
                                       << "MSBUILD : error MSB1009" << error << true << -1;
        // Node.js stack frames arrive as normal lines and are told by their form: indent, "at" and
        // a place, with or without parentheses.
        QTest::newRow("stack line") << "    at main (/w/tavrin.js:12:15)" << normal << true
                                    << "    at main (/w/tavrin.js:12:15)" << error << true << -1;
        QTest::newRow("stack line no parens")
            << "    at /w/a.js:1:2" << normal << true << "    at /w/a.js:1:2" << error << true << -1;
        QTest::newRow("anonymous") << "    at foo (<anonymous>)" << normal << true
                                   << "    at foo (<anonymous>)" << error << true << -1;
        QTest::newRow("SyntaxError") << "SyntaxError: bad" << normal << true << "SyntaxError: bad" << error
                                     << true << -1;
        QTest::newRow("[TypeError") << "[TypeError: x]" << normal << true << "[TypeError: x]" << error << true
                                    << -1;
        // Two words are not the error name: "SyntaxError:" counts, "Syntax error" does not.
        QTest::newRow("Syntax error words")
            << "Syntax error here" << normal << true << "Syntax error here" << normal << false << -1;
        QTest::newRow("Error prefix")
            << "Error: disk full" << normal << true << "Error: disk full" << error << true << -1;
        QTest::newRow("blanks") << "    \t " << normal << false << "" << normal << false << -1;
        // A success line keeps its font although it begins with an error name.
        QTest::newRow("success stays green") << "SyntaxError ok" << TFontType::ftSuccess << true
                                             << "SyntaxError ok" << TFontType::ftSuccess << false << -1;
        // Trailing blanks are cut but the indent stays, which the stack lines above rely on as
        // well.
        QTest::newRow("leading blanks kept")
            << "   indented  " << normal << true << "   indented" << normal << false << -1;
    }
    void classify()
    {
        QFETCH(QString, text);
        QFETCH(TFontType, kind);
        QFETCH(bool, append);
        QFETCH(QString, shown);
        QFETCH(TFontType, font);
        QFETCH(bool, setsError);
        QFETCH(int, percent);
        const ConsoleLine line = classifyConsoleLine(text, kind);
        QCOMPARE(line.append, append);
        // The percentage is optional; -1 stands for none and cannot be mistaken for a number from
        // the rows, which run from 7 to 100.
        QCOMPARE(line.percent.value_or(-1), percent);
        if (!append)
            return;
        QCOMPARE(line.text, shown);
        QCOMPARE(line.font, font);
        QCOMPARE(line.setsError, setsError);
    }

    void nodeArguments_data()
    {
        QTest::addColumn<QString>("maxOld");
        QTest::addColumn<bool>("gc");
        QTest::addColumn<QStringList>("options");
        QTest::newRow("4096") << "4096" << false << QStringList{"--max_old_space_size=4096"};
        QTest::newRow("0") << "0" << false << QStringList{};
        QTest::newRow("empty") << "" << true << QStringList{"--expose-gc"};
        QTest::newRow("abc") << "abc" << false << QStringList{};
        // Reading stops at the first character that is no digit, so the rest of the setting cannot
        // become part of the command line.
        QTest::newRow("only leading digits, one argument")
            << "4096; touch x" << false << QStringList{"--max_old_space_size=4096"};
        QTest::newRow("both") << " 512mb" << true << QStringList{"--max_old_space_size=512", "--expose-gc"};
    }
    void nodeArguments()
    {
        QFETCH(QString, maxOld);
        QFETCH(bool, gc);
        QFETCH(QStringList, options);
        // Node.js takes options for itself only when they stand before the script, so they lead.
        // The path with a blank stays one list element and needs no quotes.
        const QStringList expected = options + QStringList{"/w/core.js", "/t/my script.js"};
        QCOMPARE(GenerationRun::nodeArguments(maxOld, gc, "/w/core.js", "/t/my script.js"), expected);
    }

    void coreScript()
    {
        // Without a source folder the installed package below the user folder is used; a given
        // source folder wins over it.
        QCOMPARE(GenerationRun::coreScriptPath({}, "/home/u/Tavrin2023/"),
                 QStringLiteral("/home/u/Tavrin2023/node_modules/@tavrin/core/tavrin.js"));
        QCOMPARE(GenerationRun::coreScriptPath("/src/tavrin", "/home/u/Tavrin2023/"),
                 QStringLiteral("/src/tavrin/syscode/functions.js"));
    }

    void fillThemeVariables()
    {
        ThemeValues values;
        // The last number marks colour rows: with 1 a value is turned into a colour and a missing
        // one into "inherit", with 0 "4px" passes unchanged.
        values.rows = {
            {"ThemePrimary", "Primary", 1}, {"ThemeLinkColor", "Link", 1}, {"ThemeRadius", "Radius", 0}};
        values.projectVariable = [](const QString& name) -> QVariant {
            // 255 is 0x0000FF with red in the lowest byte, hence #ff0000.
            if (name == QLatin1String("ThemePrimary"))
                return QStringLiteral("255"); // a colour number: red
            if (name == QLatin1String("ThemeRadius"))
                return QStringLiteral("4px");
            if (name == QLatin1String("ProjVar"))
                return QStringLiteral("demo");
            return {};
        };
        values.bodyFont = QStringLiteral("Roboto, Arial, sans-serif");
        // The decimal comma is read with the German locale set below, while the CSS size gets a
        // point: 0.8rem.
        values.bodySize = QStringLiteral("0,8");
        values.locale = QLocale(QLocale::German);
        // A name with neither a row nor a project variable becomes empty, as d and h show, and i
        // repeats a name to prove that later uses are filled too.
        const QString text =
            QStringLiteral("a:{ThemePrimary};b:{ThemeLinkColor};c:{ThemeRadius};d:{ThemeNoRow};"
                           "e:{ThemeFontFamilyBase};f:{ThemeFontSizeBase};g:{ProjVar};h:{Nothing};"
                           "i:{ThemePrimary}");
        QCOMPARE(FillThemeVariables(text, values),
                 QStringLiteral(
                     "a:#ff0000;b:inherit;c:4px;d:;e:\"Roboto\", \"Arial\", sans-serif;f:0.8rem;g:demo;h:;"
                     "i:#ff0000"));
    }

    void fontAndSize_data()
    {
        QTest::addColumn<QString>("font");
        QTest::addColumn<QString>("family");
        QTest::newRow("empty") << ""
                               << "$font-family-sans-serif";
        QTest::newRow("parts trimmed") << "Roboto, Arial"
                                       << "\"Roboto\", \"Arial\"";
        // Quoted parts and generic keywords stay as they are, and the empty part between the two
        // commas is dropped.
        QTest::newRow("keyword and quoted") << " 'Open Sans' ,serif,, system-ui"
                                            << "'Open Sans', serif, system-ui";
        QTest::newRow("quote inside") << "My\"Font"
                                      << "\"My\\\"Font\"";
    }
    void fontAndSize()
    {
        QFETCH(QString, font);
        QFETCH(QString, family);
        QCOMPARE(themeFontFamily(font), family);
        QCOMPARE(themeFontSize("0.8", QLocale::c()), QStringLiteral("0.8rem"));
        // Text that is no number, like an empty size, falls back to 0.875rem.
        QCOMPARE(themeFontSize("big", QLocale::c()), QStringLiteral("0.875rem"));
        QCOMPARE(themeFontSize("", QLocale::c()), QStringLiteral("0.875rem"));
    }

    void scssItemsAndTools()
    {
        QVERIFY(takesPartInScss("site", "site.scss", true));
        QVERIFY(takesPartInScss("site", "SITE.SCSS", true));
        QVERIFY(!takesPartInScss("site", "site.scss", false));
        // A leading underscore marks a Sass partial, which is meant to be imported and gets no
        // style sheet of its own.
        QVERIFY(!takesPartInScss("mixins", "_mixins.scss", true));
        QVERIFY(!takesPartInScss(BootstrapScssId, "bootstrap.scss", true));
        QVERIFY(!takesPartInScss("site", "site.css", true));
        QCOMPARE(minifiedName("/p/site.css"), QStringLiteral("/p/site.min.css"));
        QCOMPARE(minifiedName("/p/site.rtl.css"), QStringLiteral("/p/site.rtl.min.css"));
        QVERIFY(isRtlLanguage("ar-SA", GenerationRun::DefaultRtlLanguagePattern));
        QVERIFY(!isRtlLanguage("en-US", GenerationRun::DefaultRtlLanguagePattern));
        QVERIFY(!isRtlLanguage("ar-SA", "(")); // a broken pattern matches nothing
        // The path list is split at semicolons, its empty entry is dropped, and input and output
        // files come last.
        QCOMPARE(sassArguments("/t;;/p x/plugins", "/tmp/a b.scss", "/p/site.css"),
                 (QStringList{"--no-source-map", "--load-path=/t", "--load-path=/p x/plugins",
                              "/tmp/a b.scss", "/p/site.css"}));
    }

    void genListText()
    {
        // Items with a blank, comma or quote are put in quotes, and inner quotes are doubled: say
        // "hi"=1 becomes "say ""hi""=1".
        QCOMPARE(toGenListText({"list=1", "add edit=3", "a,b=0", "say \"hi\"=1"}),
                 QStringLiteral("list=1,\"add edit=3\",\"a,b=0\",\"say \"\"hi\"\"=1\""));
        QCOMPARE(toGenListText({}), QString());
    }
};

QTEST_MAIN(TestConsoleLine)
#include "tst_consoleline.moc"
