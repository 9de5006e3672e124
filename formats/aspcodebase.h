#pragma once

#include "formats/formats_export.h"

#include <QList>
#include <QString>

// The code base (root "tavrin.codebase", file src/tavrincodebase.xml of the
// working folder): the places of server events, client scripts and custom
// templates as the events tree groups them, and the default code of each.
// Read once at start-up, never written.
namespace formats::aspcodebase {

// <script name="..."/>: one event; its text is not read.
struct FORMATS_EXPORT TXMLScriptType
{
    QString name;
};
using TXMLScriptTypeList = QList<TXMLScriptType>;

// <scripts for="..." id="...">: the events for one kind of object.
struct FORMATS_EXPORT TXMLScriptsType
{
    QString forKind; // attribute "for"
    QString id;
    TXMLScriptTypeList scripts; // items "script"
};

// <scriptcode type="..." desc="...">: a sub-group; type "Table" marks the
// sub-groups that follow the selected project object.
struct FORMATS_EXPORT TXMLScriptcodeType
{
    QString type;
    QString desc;
    QList<TXMLScriptsType> scripts; // items "scripts"
};

// <customscripts type="..." desc="..." id="...">: one group of events.
struct FORMATS_EXPORT TXMLCustomscriptsType
{
    QString type;
    QString desc;
    QString id;
    QList<TXMLScriptcodeType> scriptcodes; // items "scriptcode"
};
using TXMLCustomscriptsTypeList = QList<TXMLCustomscriptsType>;

// <Code ScriptType=".." CodeType=".." Name=".." Language="..">default code</Code>
struct FORMATS_EXPORT TXMLCodeType
{
    QString scriptType; // "ScriptType"
    QString codeType;   // "CodeType"
    QString name;       // "Name"
    QString language;   // "Language": "C#", "JavaScript" or "Template"
    QString text;       // the default code, untrimmed
};
using TXMLCodeTypeList = QList<TXMLCodeType>;

// Root <tavrin.codebase>.
struct FORMATS_EXPORT TXMLHelvanecodebaseType
{
    QString date;
    QString version;
    QString desc;
    QString author;
    TXMLCustomscriptsTypeList customscripts; // repeated "customscripts"
    TXMLCodeTypeList codes;                  // repeated "Code"
};

inline constexpr QLatin1String RootName{"tavrin.codebase"};

// Fails with FormatError when the file is missing, malformed or has another root.
FORMATS_EXPORT TXMLHelvanecodebaseType Loadtavrincodebase(const QString& fileName);

// The language of an event from its group's script type: "JavaScript" for
// "Client" and "User", "Template" for "Template" (letter case ignored), else "C#".
FORMATS_EXPORT QString eventLanguage(const QString& scriptType);

// The first Code element, in document order, whose ScriptType, CodeType and Name
// equal the event's (exactly) and whose Language is the event's language;
// nullptr for a custom template (it takes no default) or when none matches.
FORMATS_EXPORT const TXMLCodeType* findDefaultCode(const TXMLHelvanecodebaseType& codeBase,
                                                   const QString& scriptType, const QString& codeType,
                                                   const QString& name);

// The text of findDefaultCode(), trimmed; "" when there is none.
FORMATS_EXPORT QString defaultEventCode(const TXMLHelvanecodebaseType& codeBase, const QString& scriptType,
                                        const QString& codeType, const QString& name);

} // namespace formats::aspcodebase
