/*
 * Turns library, interface and coclass descriptions into XML text, in constant evaluation or at
 * run time. The write functions send their output through one TextWriter, which either stores
 * characters or just counts them. Callers run the same functions twice, first to learn the size
 * and then to fill a buffer of that size, so the output must depend on nothing but the
 * description. Names and help strings pass through escaping, while markup is written as it stands.
 */
#pragma once
// Writes the type-library text (format: typelib.h) from the descriptions of
// description.h. Everything here is constexpr, so a server's type library is
// text baked into the library at compile time:
//     constexpr auto text = com::typeLibText<com::typeLibTextSize(library)>(library);

#include "description.h"

#include <array>
#include <string>
#include <string_view>

namespace com {
namespace detail {

// Writes into `out`, or only counts when `out` is null.
class TextWriter
{
public:
    // The buffer is borrowed and its length is not known here. It must hold as many characters as
    // a counting pass over the same input reports.
    constexpr explicit TextWriter(char* out) : m_out(out) {}
    constexpr std::size_t size() const { return m_size; }

    // Counting and writing share this one path, which keeps the two passes in step; the other
    // functions end up here.
    constexpr void put(char c)
    {
        if (m_out)
            m_out[m_size] = c;
        ++m_size;
    }
    constexpr void put(std::string_view text)
    {
        for (char c : text)
            put(c);
    }
    // Makes text fit for a double-quoted attribute. Line breaks and tabs become character
    // references because an XML parser turns raw ones in attribute values into spaces. For
    // example, a<b is written as a&lt;b.
    constexpr void putEscaped(std::string_view text)
    {
        for (char c : text) {
            switch (c) {
            case '&':
                put("&amp;");
                break;
            case '<':
                put("&lt;");
                break;
            case '>':
                put("&gt;");
                break;
            case '"':
                put("&quot;");
                break;
            case '\n':
                put("&#10;");
                break;
            case '\r':
                put("&#13;");
                break;
            case '\t':
                put("&#9;");
                break;
            default:
                put(c);
            }
        }
    }
    // For -5 it writes the sign, then -(-5 + 1) + 1 = 5 as an unsigned number.
    constexpr void putNumber(long long value)
    {
        if (value < 0) {
            put('-');
            // Two steps so that the most negative value does not overflow.
            putUnsigned(static_cast<unsigned long long>(-(value + 1)) + 1u);
        } else {
            putUnsigned(static_cast<unsigned long long>(value));
        }
    }
    constexpr void putUnsigned(unsigned long long value)
    {
        // A 64-bit value has at most 20 decimal digits, so 24 places are enough.
        char digits[24] = {};
        int count = 0;
        // Digits come out lowest first and are written back in reverse: 120 is collected as 0, 2,
        // 1. The test at the end of the loop lets zero produce one digit.
        do {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        while (count > 0)
            put(digits[--count]);
    }
    constexpr void putGuid(const GUID& guid)
    {
        // 38 characters of GUID text with its braces, plus the terminating NUL, which is not
        // written out.
        char text[39] = {};
        formatGuidText(guid, text);
        put(std::string_view(text, 38));
    }
    constexpr void putVersion(Version version)
    {
        putUnsigned(version.major);
        put('.');
        putUnsigned(version.minor);
    }
    constexpr void attribute(std::string_view name, std::string_view value)
    {
        put(' ');
        put(name);
        put("=\"");
        putEscaped(value);
        put('"');
    }
    constexpr void attributeNumber(std::string_view name, long long value)
    {
        put(' ');
        put(name);
        put("=\"");
        putNumber(value);
        put('"');
    }
    constexpr void attributeGuid(std::string_view name, const GUID& guid)
    {
        put(' ');
        put(name);
        put("=\"");
        putGuid(guid);
        put('"');
    }
    constexpr void attributeVersion(std::string_view name, Version version)
    {
        put(' ');
        put(name);
        put("=\"");
        putVersion(version);
        put('"');
    }

private:
    char* m_out;
    std::size_t m_size = 0;
};

// The word for a type in the returns and type attributes. A type outside this list yields an empty
// word.
constexpr std::string_view typeName(VARTYPE vt)
{
    switch (vt) {
    case VT_I2:
        return "short";
    case VT_I4:
        return "long";
    case VT_UI4:
        return "unsigned long";
    case VT_R8:
        return "double";
    case VT_BOOL:
        return "VARIANT_BOOL";
    case VT_BSTR:
        return "BSTR";
    case VT_VARIANT:
        return "VARIANT";
    case VT_DISPATCH:
        return "IDispatch*";
    case VT_UNKNOWN:
        return "IUnknown*";
    default:
        return {};
    }
}

struct FlagWord
{
    std::uint16_t bit;
    std::string_view word;
};

// The order of the table sets the order of the words in the flags attribute, whatever the bit
// values are.
inline constexpr FlagWord typeFlagWords[] = {
    {TYPEFLAG_FAPPOBJECT, "appobject"},
    {TYPEFLAG_FCANCREATE, "cancreate"},
    {TYPEFLAG_FLICENSED, "licensed"},
    {TYPEFLAG_FPREDECLID, "predeclid"},
    {TYPEFLAG_FHIDDEN, "hidden"},
    {TYPEFLAG_FCONTROL, "control"},
    {TYPEFLAG_FDUAL, "dual"},
    {TYPEFLAG_FNONEXTENSIBLE, "nonextensible"},
    {TYPEFLAG_FOLEAUTOMATION, "oleautomation"},
    {TYPEFLAG_FRESTRICTED, "restricted"},
    {TYPEFLAG_FAGGREGATABLE, "aggregatable"},
    {TYPEFLAG_FREPLACEABLE, "replaceable"},
    {TYPEFLAG_FDISPATCHABLE, "dispatchable"},
    {TYPEFLAG_FREVERSEBIND, "reversebind"},
    {TYPEFLAG_FPROXY, "proxy"},
};

inline constexpr FlagWord memberFlagWords[] = {
    {FUNCFLAG_FRESTRICTED, "restricted"},
    {FUNCFLAG_FSOURCE, "source"},
    {FUNCFLAG_FBINDABLE, "bindable"},
    {FUNCFLAG_FREQUESTEDIT, "requestedit"},
    {FUNCFLAG_FDISPLAYBIND, "displaybind"},
    {FUNCFLAG_FDEFAULTBIND, "defaultbind"},
    {FUNCFLAG_FHIDDEN, "hidden"},
    {FUNCFLAG_FUSESGETLASTERROR, "usesgetlasterror"},
    {FUNCFLAG_FDEFAULTCOLLELEM, "defaultcollelem"},
    {FUNCFLAG_FUIDEFAULT, "uidefault"},
    {FUNCFLAG_FNONBROWSABLE, "nonbrowsable"},
    {FUNCFLAG_FREPLACEABLE, "replaceable"},
    {FUNCFLAG_FIMMEDIATEBIND, "immediatebind"},
};

// Writes the set flags as words separated by spaces, for example flags="hidden dual". Zero writes
// no attribute at all, and bits without a table entry add no word.
template <std::size_t N>
constexpr void writeFlags(TextWriter& w, std::uint16_t flags, const FlagWord (&words)[N])
{
    if (flags == 0)
        return;
    w.put(" flags=\"");
    bool first = true;
    for (const FlagWord& f : words) {
        if (flags & f.bit) {
            if (!first)
                w.put(' ');
            w.put(f.word);
            first = false;
        }
    }
    w.put('"');
}

// Kinds other than the three property accessors are written as a method.
constexpr std::string_view kindName(MemberKind kind)
{
    switch (kind) {
    case MemberKind::Get:
        return "propget";
    case MemberKind::Put:
        return "propput";
    case MemberKind::PutRef:
        return "propputref";
    default:
        return "method";
    }
}

// Writes the interface element with its members in description order. That order has to be kept,
// because attachInvokers compares the parsed members with the descriptions position by position.
constexpr void writeInterface(TextWriter& w, const InterfaceDesc& desc)
{
    w.put(" <interface");
    w.attribute("name", desc.name);
    w.attributeGuid("uuid", desc.iid);
    w.attributeVersion("version", desc.version);
    writeFlags(w, desc.typeFlags, typeFlagWords);
    w.attribute("base", "IDispatch");
    if (!desc.help.empty())
        w.attribute("helpstring", desc.help);
    w.put(">\n");
    DISPID previous = 0;
    std::string_view previousName;
    for (std::size_t i = 0; i < desc.memberCount; ++i) {
        const Member& m = desc.members[i];
        DISPID dispid = m.dispid;
        // Resolves automatic numbering. The first member gets 1, a member named like the one
        // before it shares that dispid, and another name gets the next number. Count (get), Count
        // (put), Add become 1, 1, 2, and an automatic member after an explicit 10 gets 11.
        if (dispid == nextDispid) {
            if (i == 0)
                dispid = 1;
            else
                dispid = m.name == previousName ? previous : previous + 1;
        }
        // Explicit dispids are remembered too, so automatic numbering continues from them.
        previous = dispid;
        previousName = m.name;
        w.put("  <member");
        w.attribute("name", m.name);
        w.attributeNumber("dispid", dispid);
        w.attribute("kind", kindName(m.kind));
        writeFlags(w, m.flags, memberFlagWords);
        if (m.resultType != VT_EMPTY)
            w.attribute("returns", typeName(m.resultType));
        if (!m.help.empty())
            w.attribute("helpstring", m.help);
        // A member without parameters closes its own element, so the closing tag below must be
        // skipped.
        if (m.paramCount == 0) {
            w.put("/>\n");
            continue;
        }
        w.put(">\n");
        for (std::size_t p = 0; p < m.paramCount; ++p) {
            w.put("   <param");
            // Names may cover just the leading parameters. The remaining ones are written with a
            // type alone, and GetNames stops at the first such parameter.
            if (p < m.namedParamCount()) {
                const ParamName param = paramName(m.params, p);
                w.attribute("name", param.name);
                w.attribute("type", typeName(m.paramTypes[p]));
                if (param.optional)
                    w.attribute("optional", "true");
            } else {
                w.attribute("type", typeName(m.paramTypes[p]));
            }
            w.put("/>\n");
        }
        w.put("  </member>\n");
    }
    w.put(" </interface>\n");
}

// Writes a coclass with its default interface, referred to by name. The defaultInterface pointer
// must be set, as it is read without a check.
constexpr void writeCoclass(TextWriter& w, const TypeLibDesc& lib, const CoclassDesc& desc)
{
    w.put(" <coclass");
    w.attribute("name", desc.name);
    w.attributeGuid("uuid", desc.clsid);
    w.attributeVersion("version", desc.version);
    writeFlags(w, desc.typeFlags, typeFlagWords);
    w.put(" progid=\"");
    // Without an explicit ProgID it is built from library and class name, so class Document in
    // library Sample gets Sample.Document. The attribute is put together by hand because its value
    // may come in three pieces.
    if (desc.progId.empty()) {
        w.putEscaped(lib.name);
        w.put('.');
        w.putEscaped(desc.name);
    } else {
        w.putEscaped(desc.progId);
    }
    w.put('"');
    if (!desc.help.empty())
        w.attribute("helpstring", desc.help);
    w.put(">\n");
    w.put("  <implements");
    w.attribute("name", desc.defaultInterface->name);
    w.attribute("default", "true");
    w.put("/>\n");
    w.put(" </coclass>\n");
}

// Opens the typelib element and leaves it open, so the caller has to write the closing tag after
// the contents. The stdole import is part of each header.
constexpr void writeHeader(TextWriter& w, std::string_view name, const GUID& libid, Version version,
                           LCID lcid, std::string_view help)
{
    w.put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<typelib format=\"1\"");
    w.attribute("name", name);
    w.attributeGuid("uuid", libid);
    w.attributeVersion("version", version);
    w.attributeNumber("lcid", lcid);
    if (!help.empty())
        w.attribute("helpstring", help);
    w.put(">\n <importlib name=\"stdole\"");
    w.attributeGuid("uuid", LIBID_STDOLE2);
    w.put(" version=\"2.0\" lcid=\"0\"/>\n");
}

constexpr void writeTypeLib(TextWriter& w, const TypeLibDesc& lib)
{
    writeHeader(w, lib.name, lib.libid, lib.version, lib.lcid, lib.help);
    for (std::size_t i = 0; i < lib.interfaceCount; ++i) {
        writeInterface(w, *lib.interfaces[i]);
        // Each coclass follows its default interface. The match is by IID and not by address, so
        // two descriptions of the same interface count as one.
        for (std::size_t c = 0; c < lib.coclassCount; ++c)
            if (lib.coclasses[c]->defaultInterface->iid == lib.interfaces[i]->iid)
                writeCoclass(w, lib, *lib.coclasses[c]);
    }
    // Picks up coclasses whose default interface is not in the library's list, which the loop
    // above cannot reach.
    for (std::size_t c = 0; c < lib.coclassCount; ++c) {
        bool written = false;
        for (std::size_t i = 0; i < lib.interfaceCount; ++i)
            written = written || lib.coclasses[c]->defaultInterface->iid == lib.interfaces[i]->iid;
        if (!written)
            writeCoclass(w, lib, *lib.coclasses[c]);
    }
    w.put("</typelib>\n");
}

} // namespace detail

// Characters of the text of `lib`, with the terminating NUL.
constexpr std::size_t typeLibTextSize(const TypeLibDesc& lib)
{
    // A null buffer makes this a counting pass. The extra 1 is for the NUL, which writeTypeLib
    // does not write.
    detail::TextWriter counter(nullptr);
    detail::writeTypeLib(counter, lib);
    return counter.size() + 1;
}

// The text of `lib`, NUL-terminated; N is typeLibTextSize(lib).
template <std::size_t N> constexpr std::array<char, N> typeLibText(const TypeLibDesc& lib)
{
    std::array<char, N> text{};
    detail::TextWriter writer(text.data());
    detail::writeTypeLib(writer, lib);
    // In constant evaluation reaching this throw is a compile error, so a wrong N stops the build
    // instead of producing text with a wrong length.
    if (writer.size() + 1 != N)
        throw "typeLibText needs typeLibTextSize(lib) as its size";
    text[N - 1] = 0;
    return text;
}

// A type library holding one interface, for objects whose interface belongs to
// no embedded library (built at run time; the library takes the interface's
// name, id and version).
inline std::string interfaceLibraryText(const InterfaceDesc& desc)
{
    // Both passes use this one lambda, so the counted size and the written text cannot drift
    // apart. The interface's IID doubles as the library id, and the locale is 0.
    auto write = [&desc](detail::TextWriter& w) {
        detail::writeHeader(w, desc.name, desc.iid, desc.version, 0, desc.help);
        detail::writeInterface(w, desc);
        w.put("</typelib>\n");
    };
    detail::TextWriter counter(nullptr);
    write(counter);
    // No extra place for a NUL here, since std::string keeps its own terminator after the text.
    std::string text(counter.size(), '\0');
    detail::TextWriter writer(text.data());
    write(writer);
    return text;
}

} // namespace com
