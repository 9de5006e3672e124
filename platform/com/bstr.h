#pragma once
// BSTR allocation and a small owner for it. A BSTR is allocated with a 4-byte
// byte-length prefix and a terminating NUL; a null BSTR reads as the empty text
// everywhere.

#include "comtypes.h"

#include <QString>
#include <QStringView>

#include <utility>

PLATFORM_EXPORT BSTR SysAllocString(const OLECHAR* text);
// Copies `length` characters of `text`; a null `text` gives that many NULs.
PLATFORM_EXPORT BSTR SysAllocStringLen(const OLECHAR* text, std::uint32_t length);
PLATFORM_EXPORT void SysFreeString(BSTR text);
PLATFORM_EXPORT std::uint32_t SysStringLen(BSTR text);
PLATFORM_EXPORT std::uint32_t SysStringByteLen(BSTR text);
// Replaces *target with a copy of `text`; false when memory runs out.
PLATFORM_EXPORT bool SysReAllocString(BSTR* target, const OLECHAR* text);

namespace com {

// A new BSTR holding the text (never null, even for an empty text); the caller frees it.
PLATFORM_EXPORT BSTR toBstr(QStringView text);
inline BSTR toBstr(const QString& text)
{
    return toBstr(QStringView(text));
}
PLATFORM_EXPORT QString toQString(BSTR text);
// Null-terminated UTF-16 text that is not a BSTR (names passed to GetIDsOfNames).
PLATFORM_EXPORT QString fromOleString(const OLECHAR* text);

// Owns one BSTR and frees it.
class BStr
{
public:
    BStr() = default;
    explicit BStr(QStringView text) : m_value(toBstr(text)) {}
    BStr(const QString& text) : m_value(toBstr(text)) {}
    BStr(const char* text) : m_value(toBstr(QString::fromUtf8(text))) {}
    BStr(const BStr& other)
        : m_value(other.m_value ? SysAllocStringLen(other.m_value, other.length()) : nullptr)
    {
    }
    BStr(BStr&& other) noexcept : m_value(std::exchange(other.m_value, nullptr)) {}
    BStr& operator=(BStr other) noexcept
    {
        std::swap(m_value, other.m_value);
        return *this;
    }
    ~BStr() { SysFreeString(m_value); }

    // Takes over a BSTR that the caller owned.
    static BStr adopt(BSTR value)
    {
        BStr result;
        result.m_value = value;
        return result;
    }

    BSTR get() const { return m_value; }
    // Hands ownership to the caller (for out parameters).
    BSTR release() { return std::exchange(m_value, nullptr); }
    // Frees the current text and gives the address for an out parameter.
    BSTR* out()
    {
        reset();
        return &m_value;
    }
    void reset()
    {
        SysFreeString(m_value);
        m_value = nullptr;
    }
    std::uint32_t length() const { return SysStringLen(m_value); }
    bool isEmpty() const { return length() == 0; }
    QString toQString() const { return com::toQString(m_value); }

private:
    BSTR m_value = nullptr;
};

} // namespace com
