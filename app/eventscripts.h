#pragma once
// The event scripts of the code tab as plain values: the script object and its
// JSON form, the statements the web code editor page runs, and the rules that
// decide what the project keeps. No widgets and no engine here.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tavrin {

// One place of the events tree; also the JSON message exchanged with the web
// code editor page (members under these names, in this order).
struct TCustomScript
{
    QString ScriptType;
    QString ScriptCodeType;
    QString ScriptID;
    QString ScriptName;
    QString TableName;
    QString Code;
    QString Lang;
    QString Event;
};

// The script of a place of the events tree: its four keys, the rest empty.
TCustomScript PlaceScript(const QString& scriptType, const QString& codeType, const QString& scriptId,
                          const QString& name);

// Compact JSON object of the eight members, in declaration order.
QString ObjectToJson(const TCustomScript& script);
// Fills a script from a JSON object; unknown members are ignored, missing ones
// stay empty. Throws std::runtime_error "Error parsing JSON string" when the
// text is not a JSON object.
TCustomScript JsonToObject(const QString& json);

// A JSON string literal (quotes included) of the text. JSON literals are valid
// JavaScript literals, so every text reaches the page exactly: quotes,
// backslashes, line breaks, backquotes, "${" and the line separators U+2028
// and U+2029 included.
QString JsStringLiteral(const QString& text);
// A JSON array of string literals.
QString JsStringArray(const QStringList& texts);

// "JavaScript", "Template" or "C#" by the script's group type.
QString EventLanguage(const QString& scriptType);
// The page language of an event language: "javascript", "razor" or "csharp".
QString PageLanguage(const QString& eventLanguage);

// The whitespace-free forms differ: the code is worth keeping.
bool DiffersBeyondWhiteSpace(const QString& code, const QString& defaultCode);
// What storing a script's code does to the project.
enum class ScriptStore
{
    Keep,   // add when missing, then write the code
    Remove, // delete when present
};
ScriptStore SaveDecision(const QString& code, const QString& defaultCode);

// What the field lists of suggestions and "Repeat for All Fields" read of a field.
struct ScriptField
{
    QString parm;
    bool add = false;
    bool edit = false;
    bool search = false;
    bool view = false;
    bool list = false;
};
// Whether a field belongs to the page a script id names: every field for an
// empty id, the page's flag for "add", "edit", "search", "view", "list",
// "master" and "summary" (letter case ignored), none for any other id.
bool FieldKeptForScript(const QString& scriptId, const ScriptField& field);
QStringList SuggestionFields(const QString& scriptId, const QList<ScriptField>& fields);

// The text with each field placeholder "{{{field}}}" or "{{{word field}}}"
// expanded once per kept field, the copies joined without separators; the
// text unchanged without a table, with an empty script id or without a
// placeholder. Parameter names are inserted literally.
QString RepeatForAllFields(const QString& text, bool hasTable, const QString& scriptId,
                           const QList<ScriptField>& fields);

// Statements run on the page's global "editor".
namespace editorjs {
QString lockEmpty(); // a node without a script
QString unlock();    // a leaf
QString setModel(const QString& code, const QString& pageLanguage, const TCustomScript& script,
                 bool wordWrap);
QString tableSuggestions(const QString& pageLanguage, const QStringList& fields);
QString noSuggestions();
QString clear(const QString& defaultCode, const QString& pageLanguage, const TCustomScript& script);
QString wordWrap(bool on);
QString find();
QString replace();
QString findNext();
QString undo();
QString redo();
QString replaceSelection(const QString& text);
QString layout();
} // namespace editorjs

// The script a page message carries when it reports a content change: the
// message must be a JSON object whose "Event" is "onDidChangeContent" (letter
// case ignored). Other messages give nullopt; an object that is not valid JSON
// throws as JsonToObject does.
std::optional<TCustomScript> ContentChangeOf(const QString& message);

} // namespace tavrin
