/*
 * Turns the XML text of a type library into a TypeLibModel and maps type names to VARTYPE values
 * and back. parseTypeLib clears the model and runs a Parser, which walks the document once, front
 * to back: parseDocument reads the root and calls parseInterface or parseCoclass for each child,
 * and parseInterface calls parseMember. All of them share one stream reader, so each must read the
 * attributes of its element before moving on and must leave the reader at that element's end.
 * Errors travel as thrown QString messages and become a false return in Parser::parse.
 */
#include "typelibmodel.h"

#include "runtime.h"
#include "typelibtext.h"

#include <QSet>
#include <QXmlStreamReader>

namespace com::detail {

namespace {

struct TypeNameEntry
{
    VARTYPE type;
    const char* text;
};

// Used in both directions, so each type and each text may occur only once. VT_EMPTY has no entry,
// and therefore no text in the XML can produce it; the parser relies on this to tell a member
// without a result.
constexpr TypeNameEntry typeNames[] = {
    {VT_I2, "short"},          {VT_I4, "long"},   {VT_UI4, "unsigned long"}, {VT_R8, "double"},
    {VT_BOOL, "VARIANT_BOOL"}, {VT_BSTR, "BSTR"}, {VT_VARIANT, "VARIANT"},   {VT_DISPATCH, "IDispatch*"},
    {VT_UNKNOWN, "IUnknown*"},
};

// The size N is deduced from the table, so one function serves both type flags and member flags.
// Words match by exact case, their bits are combined with OR, and repeated words or extra blanks
// change nothing.
template <std::size_t N> std::uint16_t parseFlags(QStringView text, const FlagWord (&words)[N])
{
    std::uint16_t flags = 0;
    for (QStringView word : text.split(u' ', Qt::SkipEmptyParts)) {
        for (const FlagWord& f : words)
            if (word == QLatin1String(f.word.data(), qsizetype(f.word.size())))
                flags = static_cast<std::uint16_t>(flags | f.bit);
    }
    return flags;
}

// Both parts are decimal here, unlike in the registry key names: "19.3" gives 19 and 3. "1" and
// "1.70000" are refused, the first for its missing minor, the second because it exceeds 16 bits.
bool parseVersion(QStringView text, Version* version)
{
    const auto parts = text.split(u'.');
    if (parts.size() != 2)
        return false;
    bool okMajor = false, okMinor = false;
    const uint major = parts[0].toUInt(&okMajor);
    const uint minor = parts[1].toUInt(&okMinor);
    if (!okMajor || !okMinor || major > 0xffff || minor > 0xffff)
        return false;
    *version = {static_cast<std::uint16_t>(major), static_cast<std::uint16_t>(minor)};
    return true;
}

class Parser
{
public:
    explicit Parser(const QByteArray& text) : m_xml(text) {}

    // Catches only the QString messages thrown by the parser; other exceptions pass through. After
    // false the model may be partly filled and should not be used.
    bool parse(TypeLibModel* model, QString* error)
    {
        try {
            parseDocument(model);
        } catch (const QString& message) {
            *error = message;
            return false;
        }
        return true;
    }

private:
    // Being noreturn, it lets callers go on without an else branch: whatever follows a failed test
    // may assume that the test passed.
    [[noreturn]] void fail(const QString& message)
    {
        throw QStringLiteral("line %1: %2").arg(m_xml.lineNumber()).arg(message);
    }

    QString required(const char* name)
    {
        const auto value = m_xml.attributes().value(QLatin1String(name));
        // A null value means the attribute is absent. Callers that also refuse an empty text must
        // test for it themselves, as parseMember does for the name.
        if (value.isNull())
            fail(QStringLiteral("<%1> lacks the attribute \"%2\"")
                     .arg(m_xml.name().toString(), QLatin1String(name)));
        return value.toString();
    }
    // Gives an empty string for a missing attribute, so absent and empty look alike. Where the
    // difference matters, callers ask hasAttribute first.
    QString optionalText(const char* name)
    {
        return m_xml.attributes().value(QLatin1String(name)).toString();
    }

    GUID guidAttribute()
    {
        GUID guid;
        const QString text = required("uuid");
        if (!parseGuid(text, &guid))
            fail(QStringLiteral("\"%1\" is not a GUID").arg(text));
        return guid;
    }
    Version versionAttribute()
    {
        Version version;
        const QString text = optionalText("version");
        // A missing or empty version leaves the default of Version; only a text that is present
        // but malformed is an error.
        if (text.isEmpty())
            return version;
        if (!parseVersion(text, &version))
            fail(QStringLiteral("\"%1\" is not a version (major.minor)").arg(text));
        return version;
    }
    qint64 numberAttribute(const char* name, qint64 low, qint64 high)
    {
        const QString text = required(name);
        bool ok = false;
        // Parsed in 64 bits so that the range test sees the true value before the caller narrows
        // it. The text is decimal: "1033" passes, "0x409" does not.
        const qint64 value = text.toLongLong(&ok);
        if (!ok || value < low || value > high)
            fail(QStringLiteral("\"%1\" is not a valid %2").arg(text, QLatin1String(name)));
        return value;
    }
    VARTYPE typeAttribute(const char* name)
    {
        const QString text = required(name);
        // Has no initial value, which is sound because variantTypeFromText sets it whenever it
        // returns true and fail does not return.
        VARTYPE type;
        if (!variantTypeFromText(text, &type))
            fail(QStringLiteral("unknown type \"%1\"").arg(text));
        return type;
    }

    void skipElement()
    {
        // Unknown elements are ignored with everything inside them.
        m_xml.skipCurrentElement();
    }

    void parseDocument(TypeLibModel* model)
    {
        if (!m_xml.readNextStartElement())
            fail(m_xml.hasError() ? m_xml.errorString() : QStringLiteral("the text is empty"));
        if (m_xml.name() != QLatin1String("typelib"))
            fail(QStringLiteral("the root element is <%1>, not <typelib>").arg(m_xml.name().toString()));
        model->name = required("name");
        model->libid = guidAttribute();
        model->version = versionAttribute();
        // The attribute may be absent, but numberAttribute demands it, hence the test beforehand.
        model->lcid = static_cast<LCID>(m_xml.attributes().hasAttribute(QLatin1String("lcid"))
                                            ? numberAttribute("lcid", 0, 0xffffffffll)
                                            : 0);
        model->help = optionalText("helpstring");

        // Runs parallel to model->types: entry i is the interface name that type i implements,
        // empty for interfaces. Every append to types needs one here, or the indexes used below
        // would drift apart.
        QList<QString> coclassInterfaces;
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1String("interface")) {
                model->types.append(parseInterface());
                coclassInterfaces.append(QString());
            } else if (m_xml.name() == QLatin1String("coclass")) {
                QString implemented;
                model->types.append(parseCoclass(&implemented));
                coclassInterfaces.append(implemented);
            } else {
                skipElement();
            }
        }
        // readNextStartElement returns false both at a closing tag and on malformed XML. The loops
        // in the other methods end silently on an error, and this test is what reports it.
        if (m_xml.hasError())
            fail(m_xml.errorString());
        // Coclasses may name an interface described after them.
        for (int i = 0; i < model->types.size(); ++i) {
            TypeModel& type = model->types[i];
            if (type.kind != TKIND_COCLASS || coclassInterfaces[i].isEmpty())
                continue;
            // The match is case-sensitive and does not stop at the first hit; two types of the
            // same name are refused further down anyway.
            for (int j = 0; j < model->types.size(); ++j)
                if (model->types[j].kind == TKIND_INTERFACE && model->types[j].name == coclassInterfaces[i])
                    type.defaultInterface = j;
            // Still -1 when no interface matched. The message is thrown directly, without fail,
            // because the reader is at the end of the document and its line would mislead.
            if (type.defaultInterface < 0)
                throw QStringLiteral("coclass %1 implements %2, which the library does not describe")
                    .arg(type.name, coclassInterfaces[i]);
        }
        // Interfaces and coclasses share one set of names compared without regard to case, so an
        // interface "Shape" and a coclass "SHAPE" collide.
        QSet<QString> names;
        for (const TypeModel& type : model->types) {
            if (names.contains(type.name.toCaseFolded()))
                throw QStringLiteral("the library describes %1 twice").arg(type.name);
            names.insert(type.name.toCaseFolded());
        }
    }

    TypeModel parseInterface()
    {
        TypeModel type;
        type.kind = TKIND_INTERFACE;
        type.name = required("name");
        type.guid = guidAttribute();
        type.version = versionAttribute();
        type.flags = parseFlags(optionalText("flags"), typeFlagWords);
        type.help = optionalText("helpstring");
        const QString base = optionalText("base");
        // A missing base is accepted like an explicit IDispatch.
        if (!base.isEmpty() && base != QLatin1String("IDispatch"))
            fail(QStringLiteral("interface %1 derives from %2; only IDispatch is supported")
                     .arg(type.name, base));
        // The kind is part of the key because the get and put of one property share a dispid:
        // (201, Get) and (201, Put) may coexist, while a second (201, Get) is an error.
        QSet<QPair<DISPID, int>> seen;
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != QLatin1String("member")) {
                skipElement();
                continue;
            }
            MemberModel member = parseMember();
            const QPair<DISPID, int> key(member.dispid, int(member.kind));
            if (seen.contains(key))
                fail(QStringLiteral("interface %1 has two members with dispid %2 of the same kind")
                         .arg(type.name)
                         .arg(member.dispid));
            seen.insert(key);
            // Appending in document order matters, since a member's position determines its vtable
            // slot.
            type.members.append(member);
        }
        return type;
    }

    MemberModel parseMember()
    {
        MemberModel member;
        member.name = required("name");
        if (member.name.isEmpty())
            fail(QStringLiteral("a member has an empty name"));
        // The bounds are those of a signed 32-bit number, so negative dispids are valid and the
        // cast loses nothing.
        member.dispid = static_cast<DISPID>(numberAttribute("dispid", -2147483648ll, 2147483647ll));
        const QString kind = required("kind");
        if (kind == QLatin1String("method"))
            member.kind = MemberKind::Method;
        else if (kind == QLatin1String("propget"))
            member.kind = MemberKind::Get;
        else if (kind == QLatin1String("propput"))
            member.kind = MemberKind::Put;
        else if (kind == QLatin1String("propputref"))
            member.kind = MemberKind::PutRef;
        else
            fail(QStringLiteral("unknown member kind \"%1\"").arg(kind));
        member.flags = parseFlags(optionalText("flags"), memberFlagWords);
        member.help = optionalText("helpstring");
        // All attributes of the member must be read before the loop below, which moves the reader
        // on to the child elements.
        if (m_xml.attributes().hasAttribute(QLatin1String("returns")))
            member.resultType = typeAttribute("returns");
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != QLatin1String("param")) {
                skipElement();
                continue;
            }
            ParamModel param;
            param.name = optionalText("name");
            param.type = typeAttribute("type");
            // Only the exact text "true" counts; anything else, "1" included, makes the parameter
            // required.
            param.optional = optionalText("optional") == QLatin1String("true");
            member.params.append(param);
            // Moves to the closing tag of the param. Without this the next readNextStartElement
            // would stop at that tag, return false and end the loop after the first parameter.
            m_xml.skipCurrentElement();
        }
        if (member.kind == MemberKind::Get && member.resultType == VT_EMPTY)
            fail(QStringLiteral("property get %1 has no result type").arg(member.name));
        // The value being assigned arrives as a parameter, so a put needs at least one; further
        // parameters are allowed.
        if ((member.kind == MemberKind::Put || member.kind == MemberKind::PutRef) &&
            (member.params.isEmpty() || member.resultType != VT_EMPTY))
            fail(QStringLiteral("property put %1 needs a value parameter and no result").arg(member.name));
        return member;
    }

    TypeModel parseCoclass(QString* implemented)
    {
        TypeModel type;
        type.kind = TKIND_COCLASS;
        type.name = required("name");
        type.guid = guidAttribute();
        type.version = versionAttribute();
        type.flags = parseFlags(optionalText("flags"), typeFlagWords);
        type.help = optionalText("helpstring");
        type.progId = optionalText("progid");
        while (m_xml.readNextStartElement()) {
            // The first implements element with a nonempty name wins and later ones are skipped;
            // the "default" attribute is not consulted. The name is resolved to an index only in
            // parseDocument, once all types are known.
            if (m_xml.name() == QLatin1String("implements") && implemented->isEmpty())
                *implemented = required("name");
            m_xml.skipCurrentElement();
        }
        return type;
    }

    QXmlStreamReader m_xml;
};

} // namespace

// Returns the first match in document order, or -1 when no type has this id.
int TypeLibModel::indexOf(const GUID& guid) const
{
    for (int i = 0; i < types.size(); ++i)
        if (types[i].guid == guid)
            return i;
    return -1;
}

bool parseTypeLib(const QByteArray& text, TypeLibModel* model, QString* error)
{
    *model = TypeLibModel();
    Parser parser(text);
    return parser.parse(model, error);
}

// Gives a null string for a type outside the table, VT_EMPTY included.
QString variantTypeText(VARTYPE type)
{
    for (const auto& entry : typeNames)
        if (entry.type == type)
            return QLatin1String(entry.text);
    return QString();
}

// Needs the exact spelling, so "IDispatch *" with a blank is unknown. On false the output is left
// untouched.
bool variantTypeFromText(QStringView text, VARTYPE* type)
{
    for (const auto& entry : typeNames) {
        if (text == QLatin1String(entry.text)) {
            *type = entry.type;
            return true;
        }
    }
    return false;
}

} // namespace com::detail
