/*
 * Turns event scripts into the JSON and JavaScript text that the editor page runs, and reads the
 * page's messages back into scripts. All free text put into a statement passes through
 * JsStringLiteral, which keeps code with quotes or line breaks from ending the literal early. The
 * storing rules compare code with its default, and the field rules pick the fields of a page for
 * both suggestions and placeholder expansion. The functions share no changing state, so they can
 * be called in any order.
 */
#include "eventscripts.h"

#include "formats/aspcodebase.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <array>
#include <stdexcept>

namespace tavrin {

namespace {

// The members in their JSON order with their places in the script.
using Member = QString TCustomScript::*;
// Drives both ObjectToJson and JsonToObject, so a member listed here is written and read under the
// same name. A new entry also needs the array size raised.
constexpr std::array<std::pair<const char*, Member>, 8> members{{
    {"ScriptType", &TCustomScript::ScriptType},
    {"ScriptCodeType", &TCustomScript::ScriptCodeType},
    {"ScriptID", &TCustomScript::ScriptID},
    {"ScriptName", &TCustomScript::ScriptName},
    {"TableName", &TCustomScript::TableName},
    {"Code", &TCustomScript::Code},
    {"Lang", &TCustomScript::Lang},
    {"Event", &TCustomScript::Event},
}};

QString withoutWhiteSpace(QString text)
{
    // Compiled once and reused. With the Unicode option \s also matches spaces outside ASCII, such
    // as the no-break space.
    static const QRegularExpression space(QStringLiteral("\\s"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    return text.remove(space);
}

} // namespace

TCustomScript PlaceScript(const QString& scriptType, const QString& codeType, const QString& scriptId,
                          const QString& name)
{
    TCustomScript script;
    script.ScriptType = scriptType;
    script.ScriptCodeType = codeType;
    script.ScriptID = scriptId;
    script.ScriptName = name;
    return script;
}

QString ObjectToJson(const TCustomScript& script)
{
    QString json = QStringLiteral("{");
    for (const auto& [name, member] : members) {
        // A size above 1 means a member already follows the opening brace, so every member but the
        // first gets a comma before it.
        if (json.size() > 1)
            json += QLatin1Char(',');
        json +=
            JsStringLiteral(QString::fromLatin1(name)) + QLatin1Char(':') + JsStringLiteral(script.*member);
    }
    return json + QLatin1Char('}');
}

TCustomScript JsonToObject(const QString& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    // Empty text fails the parse, while an array parses but is no object; both end in the same
    // error.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw std::runtime_error("Error parsing JSON string");
    const QJsonObject object = document.object();
    TCustomScript script;
    // A value that is not a string, such as the number 5, also leaves its member empty, because
    // toString does not convert it.
    for (const auto& [name, member] : members)
        script.*member = object.value(QLatin1String(name)).toString();
    return script;
}

QString JsStringLiteral(const QString& text)
{
    QString literal;
    literal.reserve(text.size() + 2);
    literal += QLatin1Char('"');
    // Goes by UTF-16 unit; the two halves of a surrogate pair reach the default case and are
    // copied unchanged.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            literal += QLatin1String("\\\"");
            break;
        case '\\':
            literal += QLatin1String("\\\\");
            break;
        case '\n':
            literal += QLatin1String("\\n");
            break;
        case '\r':
            literal += QLatin1String("\\r");
            break;
        case '\t':
            literal += QLatin1String("\\t");
            break;
        // JSON allows this character and the next one unescaped, but older JavaScript engines end
        // a line there, which would break the literal.
        case 0x2028:
            literal += QLatin1String("\\u2028");
            break;
        case 0x2029:
            literal += QLatin1String("\\u2029");
            break;
        default:
            if (c.unicode() < 0x20)
                literal += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                literal += c;
        }
    }
    literal += QLatin1Char('"');
    return literal;
}

QString JsStringArray(const QStringList& texts)
{
    QStringList literals;
    for (const QString& text : texts)
        literals.append(JsStringLiteral(text));
    return QLatin1Char('[') + literals.join(QLatin1Char(',')) + QLatin1Char(']');
}

QString EventLanguage(const QString& scriptType)
{
    return formats::aspcodebase::eventLanguage(scriptType);
}

QString PageLanguage(const QString& eventLanguage)
{
    if (eventLanguage == QLatin1String("JavaScript"))
        return QStringLiteral("javascript");
    if (eventLanguage == QLatin1String("Template"))
        return QStringLiteral("razor");
    // Anything else lands here, "C#" as well as an unknown or empty language.
    return QStringLiteral("csharp");
}

bool DiffersBeyondWhiteSpace(const QString& code, const QString& defaultCode)
{
    return withoutWhiteSpace(code) != withoutWhiteSpace(defaultCode);
}

ScriptStore SaveDecision(const QString& code, const QString& defaultCode)
{
    // Blank code is removed even when the default is not blank. Since all white space is dropped
    // before comparing, "a b" against a default of "ab" also counts as unchanged and is removed.
    return !code.trimmed().isEmpty() && DiffersBeyondWhiteSpace(code, defaultCode) ? ScriptStore::Keep
                                                                                   : ScriptStore::Remove;
}

bool FieldKeptForScript(const QString& scriptId, const ScriptField& field)
{
    if (scriptId.isEmpty())
        return true;
    const auto is = [&scriptId](const char* id) {
        return scriptId.compare(QLatin1String(id), Qt::CaseInsensitive) == 0;
    };
    if (is("add"))
        return field.add;
    if (is("edit"))
        return field.edit;
    if (is("search"))
        return field.search;
    if (is("view"))
        return field.view;
    // These three pages share the list flag.
    if (is("list") || is("master") || is("summary"))
        return field.list;
    return false;
}

QStringList SuggestionFields(const QString& scriptId, const QList<ScriptField>& fields)
{
    QStringList names;
    for (const ScriptField& field : fields)
        if (FieldKeptForScript(scriptId, field))
            names.append(field.parm);
    return names;
}

QString RepeatForAllFields(const QString& text, bool hasTable, const QString& scriptId,
                           const QList<ScriptField>& fields)
{
    // The optional group captures the word together with its one white space character, so putting
    // it back before the parameter name keeps the spacing: "{{{x field}}}" with the parameter Name
    // gives "{{{x Name}}}".
    static const QRegularExpression placeholder(QStringLiteral("\\{\\{\\{(\\w+ )?field\\}\\}\\}"));
    if (!hasTable || scriptId.isEmpty() || !placeholder.match(text).hasMatch())
        return text;
    QString result;
    // Each kept field adds a whole copy of the text, in list order: "A {{{field}}};" with p and q
    // gives "A {{{p}}};A {{{q}}};". When no field is kept the result is empty, not the original
    // text.
    for (const ScriptField& field : fields) {
        if (!FieldKeptForScript(scriptId, field))
            continue;
        // Built piece by piece: a parameter name with "$" or "\" is text, not
        // replacement syntax.
        qsizetype from = 0;
        for (auto it = placeholder.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            result += text.mid(from, match.capturedStart() - from);
            result += QLatin1String("{{{") + match.captured(1) + field.parm + QLatin1String("}}}");
            from = match.capturedEnd();
        }
        // The rest after the last placeholder; the next field starts again at the beginning of the
        // text.
        result += text.mid(from);
    }
    return result;
}

namespace editorjs {

QString lockEmpty()
{
    return QStringLiteral("editor.clear();editor.readOnly = true;");
}

QString unlock()
{
    return QStringLiteral("editor.readOnly = false;");
}

QString setModel(const QString& code, const QString& pageLanguage, const TCustomScript& script, bool wrap)
{
    // The three values go into one arg call, which replaces them in a single pass. Chained calls
    // would take a "%2" inside the user's code for a placeholder. The script is quoted a second
    // time, so the page receives its JSON as a string and not as an object.
    return QStringLiteral("editor.setModel(%1, %2, %3);")
               .arg(JsStringLiteral(code), JsStringLiteral(pageLanguage),
                    JsStringLiteral(ObjectToJson(script))) +
           wordWrap(wrap);
}

QString tableSuggestions(const QString& pageLanguage, const QStringList& fields)
{
    // The list is stored on the editor first because the second statement reads it from there.
    // Here too a single arg call keeps percent signs in field names intact.
    return QStringLiteral("editor.fields = %1;editor.setSuggestions(%2, editor.fields);")
        .arg(JsStringArray(fields), JsStringLiteral(pageLanguage));
}

QString noSuggestions()
{
    return QStringLiteral("editor.setSuggestions([]);editor.setFields([]);");
}

QString clear(const QString& defaultCode, const QString& pageLanguage, const TCustomScript& script)
{
    // Loads the default code the way setModel does, but leaves the word wrap setting alone.
    return QStringLiteral("editor.setModel(%1, %2, %3)")
        .arg(JsStringLiteral(defaultCode), JsStringLiteral(pageLanguage),
             JsStringLiteral(ObjectToJson(script)));
}

QString wordWrap(bool on)
{
    return on ? QStringLiteral("editor.wordWrap = \"on\";") : QStringLiteral("editor.wordWrap = \"off\";");
}

QString find()
{
    return QStringLiteral("editor.focus();editor.runAction(\"actions.find\");");
}

QString replace()
{
    return QStringLiteral("editor.focus();editor.runAction(\"editor.action.startFindReplaceAction\");");
}

QString findNext()
{
    return QStringLiteral("editor.focus();editor.runAction(\"editor.action.nextMatchFindAction\");");
}

QString undo()
{
    return QStringLiteral("editor.trigger(\"ui\", \"undo\");");
}

QString redo()
{
    return QStringLiteral("editor.trigger(\"ui\", \"redo\");");
}

QString replaceSelection(const QString& text)
{
    return QStringLiteral("editor.replaceSelection(%1);").arg(JsStringLiteral(text));
}

QString layout()
{
    return QStringLiteral("editor.layout()");
}

} // namespace editorjs

std::optional<TCustomScript> ContentChangeOf(const QString& message)
{
    // Text without the outer braces is turned away before parsing, so plain messages give nullopt
    // instead of an exception. The test is exact: a space before the first brace is enough to fail
    // it.
    if (!message.startsWith(QLatin1Char('{')) || !message.endsWith(QLatin1Char('}')))
        return std::nullopt;
    TCustomScript script = JsonToObject(message);
    // An object without an "Event" has an empty one after parsing and is passed over here.
    if (script.Event.compare(QLatin1String("onDidChangeContent"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return script;
}

} // namespace tavrin
