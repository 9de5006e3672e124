/*
 * Checks the text functions behind an event script editor: JavaScript statements for the page, the
 * JSON form of a script, language names, the choice to keep or drop code, and the per-field repeat
 * of a template. Most tests are tables, with a _data slot giving inputs beside expected output and
 * the matching slot making one call per row. String literals are also run in a real JavaScript
 * engine, because only a reader can prove that the escaping is right. The other statements are
 * compared character for character. No state passes from one test to the next, so their order does
 * not matter.
 */
#include "app/eventscripts.h"

#include <QJSEngine>
#include <QTest>

#include <stdexcept>

using namespace tavrin;

// QTest::addColumn and QFETCH pass values by their meta type, so the enum is declared to Qt for
// the decision column. The macro specialises a Qt template and therefore has to stand outside any
// namespace.
Q_DECLARE_METATYPE(tavrin::ScriptStore)

class TestEventScripts : public QObject
{
    Q_OBJECT
private slots:
    // QtTest finds the rows of a test by name: the slot with the suffix _data runs first, then the
    // test runs once per row. Renaming one of the pair alone would leave the test without its
    // columns, and QFETCH would abort.
    void literalsReachTheReaderExactly_data();
    void literalsReachTheReaderExactly();
    void scriptJsonKeepsMemberOrderAndReadsBack();
    void badJsonIsAnError();
    void contentChangeMessages_data();
    void contentChangeMessages();
    void languages_data();
    void languages();
    void saveDecision_data();
    void saveDecision();
    void suggestionsPerScriptId_data();
    void suggestionsPerScriptId();
    void repeatForAllFields_data();
    void repeatForAllFields();
    void statements();
};

void TestEventScripts::literalsReachTheReaderExactly_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("quote and backslash") << QStringLiteral("say \"hi\" \\ there");
    QTest::newRow("CR LF") << QStringLiteral("a\r\nb\n");
    // The text holds a backquote, ${x} and real backslashes. It would change if the literal were
    // written as a template string or if a backslash went through unescaped.
    QTest::newRow("backquote and template") << QStringLiteral("`${x}\\n\\``");
    // U+2028 and U+2029 are line terminators to JavaScript, and older readers end a quoted string
    // at them.
    QTest::newRow("line separators") << QStringLiteral("a\u2028b\u2029c");
    QTest::newRow("control and tab") << QStringLiteral("a\tb") + QChar(1);
    // A null QString compares equal to an empty one, so the empty literal has to read back as no
    // characters.
    QTest::newRow("empty") << QString();
}

void TestEventScripts::literalsReachTheReaderExactly()
{
    QFETCH(QString, text);
    // Every statement is evaluated by a JavaScript reader on the page: one must
    // read the literal back as the very text.
    QJSEngine engine;
    // The parentheses make the literal an expression, whose value evaluate() returns. A syntax
    // error comes back as an error value and not as an exception, hence the check before the
    // comparison.
    const QJSValue value = engine.evaluate(QStringLiteral("(") + JsStringLiteral(text) + QStringLiteral(")"));
    QVERIFY2(!value.isError(), qPrintable(value.toString()));
    QCOMPARE(value.toString(), text);
    const QJSValue replaced = engine.evaluate(
        QStringLiteral("var got; var editor = {replaceSelection: function(t) { got = t; }};") +
        editorjs::replaceSelection(text) + QStringLiteral("got"));
    QCOMPARE(replaced.toString(), text);
}

void TestEventScripts::scriptJsonKeepsMemberOrderAndReadsBack()
{
    // The values are given in member order, and the expected JSON lists its names in the same
    // order. Event is a null string here and has to be written as "", not as null or left out.
    const TCustomScript script{QStringLiteral("Server"), QStringLiteral("Table"),
                               QStringLiteral("list"),   QStringLiteral("Row_Rendering"),
                               QStringLiteral("orders"), QStringLiteral("a \"q\"\r\n\\"),
                               QStringLiteral("C#"),     QString()};
    const QString json = ObjectToJson(script);
    QCOMPARE(json,
             QStringLiteral(R"({"ScriptType":"Server","ScriptCodeType":"Table","ScriptID":"list",)"
                            R"("ScriptName":"Row_Rendering","TableName":"orders","Code":"a \"q\"\r\n\\",)"
                            R"("Lang":"C#","Event":""})"));
    const TCustomScript back = JsonToObject(json);
    // Comparing the two JSON texts checks all eight members at once, because each of them is
    // written out even when empty.
    QCOMPARE(ObjectToJson(back), json);
    // Unknown members are ignored, missing ones stay empty.
    const TCustomScript partial = JsonToObject(QStringLiteral(R"({"Code":"x","Other":1})"));
    QCOMPARE(partial.Code, QStringLiteral("x"));
    QVERIFY(partial.ScriptType.isEmpty());
}

void TestEventScripts::badJsonIsAnError()
{
    // These are broken syntax, valid JSON that is no object, and no text at all. All three have to
    // end in the same exception with the same message; a normal return reaches QFAIL.
    for (const char* text : {"{not json}", "[1]", ""}) {
        try {
            JsonToObject(QString::fromLatin1(text));
            QFAIL(text);
        } catch (const std::runtime_error& error) {
            QCOMPARE(QString::fromLatin1(error.what()), QStringLiteral("Error parsing JSON string"));
        }
    }
}

void TestEventScripts::contentChangeMessages_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("stored");
    QTest::newRow("change") << QStringLiteral(R"({"Code":"x","Event":"onDidChangeContent"})") << true;
    // The event name is matched without regard to case.
    QTest::newRow("capitals") << QStringLiteral(R"({"Code":"x","Event":"ONDIDCHANGECONTENT"})") << true;
    QTest::newRow("other event") << QStringLiteral(R"({"Code":"x","Event":"onFocus"})") << false;
    // This is a JSON string that itself contains an object as text. It is not unwrapped and read a
    // second time, so it counts as no script.
    QTest::newRow("JSON string") << QStringLiteral(R"("{\"Event\":\"onDidChangeContent\"}")") << false;
    QTest::newRow("array") << QStringLiteral(R"([{"Event":"onDidChangeContent"}])") << false;
}

void TestEventScripts::contentChangeMessages()
{
    QFETCH(QString, message);
    QFETCH(bool, stored);
    const std::optional<TCustomScript> script = ContentChangeOf(message);
    // A failed comparison leaves the function, so the script is dereferenced below only when it is
    // really there.
    QCOMPARE(script.has_value(), stored);
    if (stored)
        QCOMPARE(script->Code, QStringLiteral("x"));
}

void TestEventScripts::languages_data()
{
    QTest::addColumn<QString>("scriptType");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("page");
    QTest::newRow("server") << QStringLiteral("Server") << QStringLiteral("C#") << QStringLiteral("csharp");
    // The script type is matched in any case: cLIENT gives JavaScript. An empty type, in the last
    // row, falls back to C#.
    QTest::newRow("client odd case") << QStringLiteral("cLIENT") << QStringLiteral("JavaScript")
                                     << QStringLiteral("javascript");
    QTest::newRow("user") << QStringLiteral("User") << QStringLiteral("JavaScript")
                          << QStringLiteral("javascript");
    QTest::newRow("template") << QStringLiteral("template") << QStringLiteral("Template")
                              << QStringLiteral("razor");
    QTest::newRow("empty") << QString() << QStringLiteral("C#") << QStringLiteral("csharp");
}

void TestEventScripts::languages()
{
    QFETCH(QString, scriptType);
    QFETCH(QString, event);
    QFETCH(QString, page);
    // The two functions form a chain, from script type to the name stored with the script, and
    // from that to the identifier the page uses: template, then Template, then razor.
    QCOMPARE(EventLanguage(scriptType), event);
    QCOMPARE(PageLanguage(event), page);
}

void TestEventScripts::saveDecision_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("defaultCode");
    QTest::addColumn<ScriptStore>("decision");
    const QString def = QStringLiteral("public void Page_Load() {\n}");
    QTest::newRow("changed") << QStringLiteral("public void Page_Load() { x(); }") << def
                             << ScriptStore::Keep;
    // Only white space differs from the default here, in runs, line breaks and both ends. Such
    // code holds nothing of the user's, so it is removed and not stored.
    QTest::newRow("spaces and breaks added")
        << QStringLiteral("  public void  Page_Load()\r\n {\n\n}\t ") << def << ScriptStore::Remove;
    // Blank code is removed although it differs from the default.
    QTest::newRow("only white space") << QStringLiteral(" \r\n\t") << def << ScriptStore::Remove;
    QTest::newRow("empty") << QString() << def << ScriptStore::Remove;
    // Without a default, any real text is kept.
    QTest::newRow("no default, text") << QStringLiteral("<div></div>") << QString() << ScriptStore::Keep;
    // The no-break space U+00A0 counts as white space too, so this still equals the default.
    QTest::newRow("unicode space only")
        << QStringLiteral("public\u00a0void Page_Load() {\n}") << def << ScriptStore::Remove;
}

void TestEventScripts::saveDecision()
{
    QFETCH(QString, code);
    QFETCH(QString, defaultCode);
    QFETCH(ScriptStore, decision);
    QCOMPARE(SaveDecision(code, defaultCode), decision);
}

namespace {
// Each flag is true for two of the three fields, so a wrong flag usually shows in the names. The
// third name holds a dollar sign with a digit and a backslash, which a pattern replacement or a
// careless literal would alter.
QList<ScriptField> sampleFields()
{
    // parm, add, edit, search, view, list
    return {{QStringLiteral("A"), true, true, false, true, true},
            {QStringLiteral("B"), false, true, true, false, true},
            {QStringLiteral("C$1\\"), true, false, true, true, false}};
}
} // namespace

void TestEventScripts::suggestionsPerScriptId_data()
{
    QTest::addColumn<QString>("scriptId");
    QTest::addColumn<QStringList>("names");
    // An empty id means no filter and gives all fields, while an id such as delete in the last
    // row, which selects by no flag, gives none.
    QTest::newRow("empty id") << QString() << QStringList{"A", "B", "C$1\\"};
    QTest::newRow("add") << QStringLiteral("ADD") << QStringList{"A", "C$1\\"};
    QTest::newRow("edit") << QStringLiteral("edit") << QStringList{"A", "B"};
    QTest::newRow("search") << QStringLiteral("search") << QStringList{"B", "C$1\\"};
    QTest::newRow("view") << QStringLiteral("view") << QStringList{"A", "C$1\\"};
    QTest::newRow("master") << QStringLiteral("Master") << QStringList{"A", "B"};
    QTest::newRow("summary") << QStringLiteral("summary") << QStringList{"A", "B"};
    QTest::newRow("delete") << QStringLiteral("delete") << QStringList{};
}

void TestEventScripts::suggestionsPerScriptId()
{
    QFETCH(QString, scriptId);
    QFETCH(QStringList, names);
    QCOMPARE(SuggestionFields(scriptId, sampleFields()), names);
    // With no names the statement still assigns an empty array, which replaces the fields the page
    // held before.
    if (names.isEmpty())
        QCOMPARE(editorjs::tableSuggestions(QStringLiteral("csharp"), names),
                 QStringLiteral("editor.fields = [];editor.setSuggestions(\"csharp\", editor.fields);"));
}

void TestEventScripts::repeatForAllFields_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("hasTable");
    QTest::addColumn<QString>("scriptId");
    QTest::addColumn<QString>("result");
    // The whole text is repeated for each field chosen by the id, and only the word field inside
    // the braces changes. With edit the fields are A and B, giving two cells in field order.
    QTest::newRow("edit fields") << QStringLiteral("<td>{{{value field}}}</td>") << true
                                 << QStringLiteral("edit")
                                 << QStringLiteral("<td>{{{value A}}}</td><td>{{{value B}}}</td>");
    // Both placeholders of one copy take the same name before the next copy starts, so the result
    // is AA then BB, not a mix.
    QTest::newRow("bare placeholder twice")
        << QStringLiteral("{{{field}}}={{{field}}};") << true << QStringLiteral("list")
        << QStringLiteral("{{{A}}}={{{A}}};{{{B}}}={{{B}}};");
    QTest::newRow("no placeholder") << QStringLiteral("<td>x</td>") << true << QStringLiteral("edit")
                                    << QStringLiteral("<td>x</td>");
    // An empty id leaves the text alone here, unlike for the suggestions, where it selects every
    // field.
    QTest::newRow("empty script id") << QStringLiteral("{{{field}}}") << true << QString()
                                     << QStringLiteral("{{{field}}}");
    QTest::newRow("no table") << QStringLiteral("{{{field}}}") << false << QStringLiteral("edit")
                              << QStringLiteral("{{{field}}}");
    // The name goes in literally: $1 is not taken as a captured group and the backslash stays
    // single.
    QTest::newRow("dollar and backslash kept")
        << QStringLiteral("[{{{field}}}]") << true << QStringLiteral("add")
        << QStringLiteral("[{{{A}}}][{{{C$1\\}}}]");
    // A placeholder with no matching field is repeated zero times, so the text disappears
    // altogether.
    QTest::newRow("other id keeps none")
        << QStringLiteral("{{{field}}}") << true << QStringLiteral("delete") << QString();
}

void TestEventScripts::repeatForAllFields()
{
    QFETCH(QString, text);
    QFETCH(bool, hasTable);
    QFETCH(QString, scriptId);
    QFETCH(QString, result);
    QCOMPARE(RepeatForAllFields(text, hasTable, scriptId, sampleFields()), result);
}

void TestEventScripts::statements()
{
    const TCustomScript script = PlaceScript(QStringLiteral("Client"), QStringLiteral("Global"),
                                             QStringLiteral("g"), QStringLiteral("Startup"));
    // The script is encoded twice, first as JSON and then as a JavaScript string literal, so the
    // page receives one string that it has to parse itself.
    const QString json = JsStringLiteral(ObjectToJson(script));
    // The last argument adds the word wrap statement. The backquote and ${b} stay as they are,
    // since they mean nothing inside double quotes.
    QCOMPARE(editorjs::setModel(QStringLiteral("a\"\\\r\n`${b}"), QStringLiteral("javascript"), script, true),
             QStringLiteral("editor.setModel(\"a\\\"\\\\\\r\\n`${b}\", \"javascript\", ") + json +
                 QStringLiteral(");editor.wordWrap = \"on\";"));
    // "Clear" gives the page the page language, as every other model does.
    QCOMPARE(editorjs::clear(QStringLiteral("x"), QStringLiteral("csharp"), script),
             QStringLiteral("editor.setModel(\"x\", \"csharp\", ") + json + QStringLiteral(")"));
    QCOMPARE(
        editorjs::tableSuggestions(QStringLiteral("csharp"), {QStringLiteral("A"), QStringLiteral("B\"")}),
        QStringLiteral(
            "editor.fields = [\"A\",\"B\\\"\"];editor.setSuggestions(\"csharp\", editor.fields);"));
    QCOMPARE(editorjs::noSuggestions(), QStringLiteral("editor.setSuggestions([]);editor.setFields([]);"));
    QCOMPARE(editorjs::lockEmpty(), QStringLiteral("editor.clear();editor.readOnly = true;"));
    QCOMPARE(editorjs::wordWrap(false), QStringLiteral("editor.wordWrap = \"off\";"));
    QCOMPARE(editorjs::findNext(),
             QStringLiteral("editor.focus();editor.runAction(\"editor.action.nextMatchFindAction\");"));
    QCOMPARE(editorjs::undo(), QStringLiteral("editor.trigger(\"ui\", \"undo\");"));
}

// Nothing here needs a window, so a QCoreApplication is enough. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestEventScripts)
#include "tst_eventscripts.moc"
