/*
 * Loads the code base document into plain structures and looks up the default code of an event in
 * them. The loader checks the root, then nested readers copy the customscripts tree level by
 * level, while the Code elements go into a flat list of their own. Lookups need only the loaded
 * structure: the event's script type gives a language, and that language together with the event's
 * three names selects an entry of the flat list.
 */
#include "formats/aspcodebase.h"

#include "formats/xmlreader.h"

namespace formats::aspcodebase {

namespace {

TXMLScriptsType readScripts(const ElementReader& element)
{
    TXMLScriptsType result;
    result.forKind = element.text(QStringLiteral("for"));
    result.id = element.text(QStringLiteral("id"));
    for (const ElementReader& script : element.children(QStringLiteral("script")))
        result.scripts.append(TXMLScriptType{script.text(QStringLiteral("name"))});
    return result;
}

TXMLScriptcodeType readScriptcode(const ElementReader& element)
{
    TXMLScriptcodeType result;
    result.type = element.text(QStringLiteral("type"));
    result.desc = element.text(QStringLiteral("desc"));
    for (const ElementReader& scripts : element.children(QStringLiteral("scripts")))
        result.scripts.append(readScripts(scripts));
    return result;
}

TXMLCustomscriptsType readCustomscripts(const ElementReader& element)
{
    TXMLCustomscriptsType result;
    result.type = element.text(QStringLiteral("type"));
    result.desc = element.text(QStringLiteral("desc"));
    result.id = element.text(QStringLiteral("id"));
    for (const ElementReader& scriptcode : element.children(QStringLiteral("scriptcode")))
        result.scriptcodes.append(readScriptcode(scriptcode));
    return result;
}

// The attribute names start with capitals here, unlike the lower-case ones of the customscripts
// tree.
TXMLCodeType readCode(const ElementReader& element)
{
    TXMLCodeType result;
    result.scriptType = element.text(QStringLiteral("ScriptType"));
    result.codeType = element.text(QStringLiteral("CodeType"));
    result.name = element.text(QStringLiteral("Name"));
    result.language = element.text(QStringLiteral("Language"));
    result.text = element.ownText();
    return result;
}

} // namespace

// The result is returned by value, so when opening or the root check throws, the caller gets no
// half-filled code base.
TXMLHelvanecodebaseType Loadtavrincodebase(const QString& fileName)
{
    const ElementReader root = ElementReader::root(openXmlFile(fileName), RootName, fileName);
    TXMLHelvanecodebaseType result;
    result.date = root.text(QStringLiteral("date"));
    result.version = root.text(QStringLiteral("version"));
    result.desc = root.text(QStringLiteral("desc"));
    result.author = root.text(QStringLiteral("author"));
    for (const ElementReader& group : root.children(QStringLiteral("customscripts")))
        result.customscripts.append(readCustomscripts(group));
    // Appending keeps the order in which the elements are read, and findDefaultCode relies on it
    // when two entries match.
    for (const ElementReader& code : root.children(QStringLiteral("Code")))
        result.codes.append(readCode(code));
    return result;
}

QString eventLanguage(const QString& scriptType)
{
    if (scriptType.compare(QLatin1String("Client"), Qt::CaseInsensitive) == 0 ||
        scriptType.compare(QLatin1String("User"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("JavaScript");
    if (scriptType.compare(QLatin1String("Template"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Template");
    // Any other script type ends here, an empty one included.
    return QStringLiteral("C#");
}

// The pointer leads into codeBase.codes, so it holds only while that structure lives and its list
// is unchanged; do not pass a temporary and keep the result.
const TXMLCodeType* findDefaultCode(const TXMLHelvanecodebaseType& codeBase, const QString& scriptType,
                                    const QString& codeType, const QString& name)
{
    const QString language = eventLanguage(scriptType);
    // Leaves before the search, so even a Code element whose language is "Template" is never
    // returned.
    if (language == QLatin1String("Template"))
        return nullptr;
    for (const TXMLCodeType& code : codeBase.codes) {
        // Script types compare exactly here although eventLanguage ignores letter case: "client"
        // gives "JavaScript" but does not match an entry with ScriptType "Client".
        if (code.scriptType == scriptType && code.codeType == codeType && code.name == name &&
            code.language == language)
            return &code;
    }
    return nullptr;
}

QString defaultEventCode(const TXMLHelvanecodebaseType& codeBase, const QString& scriptType,
                         const QString& codeType, const QString& name)
{
    const TXMLCodeType* code = findDefaultCode(codeBase, scriptType, codeType, name);
    // A Code element holding only white space gives the same empty text as no element; callers who
    // must tell them apart need findDefaultCode.
    return code ? code->text.trimmed() : QString();
}

} // namespace formats::aspcodebase
