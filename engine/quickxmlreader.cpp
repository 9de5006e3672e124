#include "quickxmlreader.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace qelvo {

namespace {

constexpr char declaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
// Deeper than any project file; the general reader gives the refusal of a deeper one.
constexpr std::size_t maximumDepth = 32;

bool isBlank(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Names of ASCII letters, digits, '_', '.' and '-', starting with a letter or '_'.
enum : unsigned char
{
    NameStart = 1,
    NameChar = 2
};
constexpr auto nameClasses = [] {
    std::array<unsigned char, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        const bool start = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        const bool inner = start || (c >= '0' && c <= '9') || c == '.' || c == '-';
        classes[std::size_t(c)] = (start ? NameStart : 0) | (inner ? NameChar : 0);
    }
    return classes;
}();

bool isNameStart(char c)
{
    return nameClasses[static_cast<unsigned char>(c)] & NameStart;
}

bool isNameChar(char c)
{
    return nameClasses[static_cast<unsigned char>(c)] & NameChar;
}

bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// The length of the well-formed UTF-8 sequence of a non-ASCII character XML allows at p, 0 for
// anything else (overlong forms, surrogates, U+FFFE, U+FFFF, beyond U+10FFFF, cut off).
int utf8Sequence(const char* p, const char* end, char32_t* character)
{
    const auto byte = [p](int i) { return static_cast<unsigned char>(p[i]); };
    const auto follows = [&](int i) { return (byte(i) & 0xC0) == 0x80; };
    const unsigned lead = byte(0);
    const qsizetype available = end - p;
    char32_t c = 0;
    int length = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        if (available < 2 || !follows(1))
            return 0;
        c = ((lead & 0x1F) << 6) | (byte(1) & 0x3F);
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        if (available < 3 || !follows(1) || !follows(2))
            return 0;
        c = ((lead & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
        if (c < 0x800)
            return 0;
        length = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        if (available < 4 || !follows(1) || !follows(2) || !follows(3))
            return 0;
        c = ((lead & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
        if (c < 0x10000)
            return 0;
        length = 4;
    } else {
        return 0;
    }
    if (!isXmlChar(c))
        return 0;
    *character = c;
    return length;
}

char16_t* putCharacter(char16_t* out, char32_t c)
{
    if (c < 0x10000) {
        *out++ = char16_t(c);
    } else {
        *out++ = char16_t(0xD800 + ((c - 0x10000) >> 10));
        *out++ = char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
    return out;
}

} // namespace

QuickXmlReader::QuickXmlReader(const QByteArray& data)
    : m_p(data.constData()), m_end(data.constData() + data.size()), m_text(4096)
{
}

bool QuickXmlReader::decline()
{
    m_declined = true;
    return false;
}

char16_t* QuickXmlReader::reserve(qsizetype size)
{
    if (m_used + size > qsizetype(m_text.size()))
        m_text.resize(std::max(m_text.size() * 2, std::size_t(m_used + size)));
    return m_text.data() + m_used;
}

bool QuickXmlReader::readComment()
{
    // At "<!--". The text must hold no "--" and be followed by "-->".
    const char* p = m_p + 4;
    while (true) {
        const char* dash = static_cast<const char*>(std::memchr(p, '-', std::size_t(m_end - p)));
        if (!dash)
            return decline();
        for (; p < dash; ++p) {
            const char c = *p;
            if (static_cast<unsigned char>(c) >= 0x80) {
                // No byte of a multi-byte character is a '-', so this stops before the dash.
                char32_t character;
                const int length = utf8Sequence(p, m_end, &character);
                if (!length)
                    return decline();
                p += length - 1;
            } else if (c < 0x20 && !isBlank(c)) {
                return decline();
            }
        }
        if (m_end - dash >= 2 && dash[1] == '-') {
            if (m_end - dash < 3 || dash[2] != '>')
                return decline();
            m_p = dash + 3;
            return true;
        }
        p = dash + 1;
    }
}

bool QuickXmlReader::readReference(char16_t** out)
{
    // At '&'.
    const char* p = m_p + 1;
    char32_t c = 0;
    if (p < m_end && *p == '#') {
        ++p;
        const bool hex = p < m_end && *p == 'x';
        if (hex)
            ++p;
        const char* digits = p;
        for (; p < m_end && p - digits <= 7; ++p) {
            const char d = *p;
            unsigned value;
            if (d >= '0' && d <= '9')
                value = unsigned(d - '0');
            else if (hex && d >= 'a' && d <= 'f')
                value = unsigned(d - 'a' + 10);
            else if (hex && d >= 'A' && d <= 'F')
                value = unsigned(d - 'A' + 10);
            else
                break;
            c = c * (hex ? 16 : 10) + value;
        }
        if (p == digits || p - digits > (hex ? 6 : 7) || p >= m_end || *p != ';' || !isXmlChar(c))
            return decline();
    } else {
        const char* name = p;
        while (p < m_end && p - name < 5 && *p != ';')
            ++p;
        if (p >= m_end || *p != ';')
            return decline();
        const std::string_view entity(name, std::size_t(p - name));
        if (entity == "lt")
            c = '<';
        else if (entity == "gt")
            c = '>';
        else if (entity == "amp")
            c = '&';
        else if (entity == "quot")
            c = '"';
        else if (entity == "apos")
            c = '\'';
        else
            return decline();
    }
    m_p = p + 1;
    if (out)
        *out = putCharacter(*out, c);
    return true;
}

bool QuickXmlReader::skipToMarkup()
{
    const bool inRoot = !m_open.empty();
    while (m_p < m_end) {
        const char c = *m_p;
        if (isBlank(c)) {
            ++m_p;
        } else if (c == '<') {
            if (m_end - m_p >= 4 && m_p[1] == '!' && m_p[2] == '-' && m_p[3] == '-') {
                if (!readComment())
                    return false;
            } else {
                return true;
            }
        } else if (!inRoot) {
            return decline(); // text outside the root element
        } else if (c == '&') {
            if (!readReference(nullptr))
                return false;
        } else if (static_cast<unsigned char>(c) >= 0x80) {
            char32_t character;
            const int length = utf8Sequence(m_p, m_end, &character);
            if (!length)
                return decline();
            m_p += length;
        } else if (c < 0x20 || (c == ']' && m_end - m_p >= 3 && m_p[1] == ']' && m_p[2] == '>')) {
            return decline();
        } else {
            ++m_p;
        }
    }
    return decline(); // the document ends inside an element or before the root
}

bool QuickXmlReader::readName(Span* span)
{
    const char* start = m_p;
    if (m_p >= m_end || !isNameStart(*m_p))
        return decline();
    while (m_p < m_end && isNameChar(*m_p))
        ++m_p;
    const qsizetype length = m_p - start;
    // Names starting with "xml" are reserved (namespace declarations among them); a name must end
    // at a blank, '=', '/' or '>', not at a colon or a character outside ASCII.
    if (length >= 3 && (start[0] | 0x20) == 'x' && (start[1] | 0x20) == 'm' && (start[2] | 0x20) == 'l')
        return decline();
    if (m_p >= m_end || !(isBlank(*m_p) || *m_p == '=' || *m_p == '/' || *m_p == '>'))
        return decline();
    char16_t* out = reserve(length);
    for (qsizetype i = 0; i < length; ++i)
        out[i] = char16_t(start[i]);
    span->offset = m_used;
    span->size = length;
    m_used += length;
    return true;
}

bool QuickXmlReader::readValue(char quote, Span* span)
{
    // After the opening quote: the value ends at the first closing quote, as no reference stands for
    // one; it needs at most as many UTF-16 units as it has bytes.
    const char* close = static_cast<const char*>(std::memchr(m_p, quote, std::size_t(m_end - m_p)));
    if (!close)
        return decline();
    char16_t* const begin = reserve(close - m_p);
    char16_t* out = begin;
    while (m_p < close) {
        const char c = *m_p;
        if (static_cast<unsigned char>(c) >= 0x80) {
            char32_t character;
            const int length = utf8Sequence(m_p, close, &character);
            if (!length)
                return decline();
            out = putCharacter(out, character);
            m_p += length;
        } else if (c == '&') {
            if (!readReference(&out))
                return false;
            if (m_p > close)
                return decline();
        } else if (c < 0x20 || c == '<') {
            // A tab or line break as such is read as a blank; the writer writes references for them.
            return decline();
        } else {
            *out++ = char16_t(c);
            ++m_p;
        }
    }
    ++m_p; // the closing quote
    span->offset = m_used;
    span->size = out - begin;
    m_used += span->size;
    return true;
}

bool QuickXmlReader::readStartTag()
{
    // After '<'.
    m_used = 0;
    m_attributes.clear();
    const char* nameBytes = m_p;
    if (!readName(&m_name))
        return false;
    const qsizetype nameLength = m_p - nameBytes;
    while (true) {
        const char* before = m_p;
        while (m_p < m_end && isBlank(*m_p))
            ++m_p;
        if (m_p >= m_end)
            return decline();
        if (*m_p == '>') {
            ++m_p;
            if (m_open.size() >= maximumDepth)
                return decline();
            m_open.emplace_back(nameBytes, nameLength);
            return true;
        }
        if (*m_p == '/') {
            if (m_end - m_p < 2 || m_p[1] != '>')
                return decline();
            m_p += 2;
            m_emptyPending = true;
            return true;
        }
        if (m_p == before) // attributes are set apart by blanks
            return decline();
        Attribute attribute;
        if (!readName(&attribute.name))
            return false;
        while (m_p < m_end && isBlank(*m_p))
            ++m_p;
        if (m_p >= m_end || *m_p != '=')
            return decline();
        ++m_p;
        while (m_p < m_end && isBlank(*m_p))
            ++m_p;
        if (m_p >= m_end || (*m_p != '"' && *m_p != '\''))
            return decline();
        const char quote = *m_p++;
        if (!readValue(quote, &attribute.value))
            return false;
        const QStringView name = view(attribute.name);
        for (const Attribute& earlier : m_attributes) {
            if (view(earlier.name) == name)
                return decline();
        }
        m_attributes.push_back(attribute);
    }
}

bool QuickXmlReader::readEndTag()
{
    // After "</".
    const char* start = m_p;
    while (m_p < m_end && isNameChar(*m_p))
        ++m_p;
    const auto& [open, length] = m_open.back();
    if (m_p - start != length || std::memcmp(start, open, std::size_t(length)) != 0)
        return decline();
    while (m_p < m_end && isBlank(*m_p))
        ++m_p;
    if (m_p >= m_end || *m_p != '>')
        return decline();
    ++m_p;
    m_open.pop_back();
    if (m_open.empty())
        m_rootEnded = true;
    return true;
}

bool QuickXmlReader::readDeclaration()
{
    constexpr qsizetype declarationLength = sizeof(declaration) - 1;
    if (m_end - m_p >= 5 && std::memcmp(m_p, "<?xml", 5) == 0) {
        if (m_end - m_p < declarationLength || std::memcmp(m_p, declaration, declarationLength) != 0)
            return decline();
        m_p += declarationLength;
    }
    return true;
}

bool QuickXmlReader::readNextStartElement()
{
    if (m_declined)
        return false;
    if (m_emptyPending) {
        m_emptyPending = false;
        if (m_open.empty())
            m_rootEnded = true;
        return false;
    }
    if (m_rootEnded) {
        readToEnd();
        return false;
    }
    if (!m_started) {
        m_started = true;
        if (!readDeclaration())
            return false;
    }
    if (!skipToMarkup())
        return false;
    // At a '<' that begins no comment; before the root element nothing can end.
    if (!m_open.empty() && m_end - m_p >= 2 && m_p[1] == '/') {
        m_p += 2;
        readEndTag();
        return false;
    }
    if (m_end - m_p < 2 || !isNameStart(m_p[1]))
        return decline();
    ++m_p;
    return readStartTag();
}

bool QuickXmlReader::readToEnd()
{
    if (m_declined)
        return false;
    if (!m_rootEnded || m_emptyPending)
        return decline();
    while (m_p < m_end) {
        if (isBlank(*m_p))
            ++m_p;
        else if (m_end - m_p >= 4 && std::memcmp(m_p, "<!--", 4) == 0) {
            if (!readComment())
                return false;
        } else
            return decline();
    }
    return true;
}

} // namespace qelvo
