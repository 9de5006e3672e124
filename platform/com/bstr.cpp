/*
 * Implements length-prefixed strings on malloc and free, with conversions to and from QString.
 * Callers hold a pointer to the characters, while the block starts four bytes earlier, so these
 * strings must be freed through SysFreeString. Every allocation passes through SysAllocStringLen.
 */
#include "bstr.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace {

std::uint32_t* header(BSTR text)
{
    return reinterpret_cast<std::uint32_t*>(text) - 1;
}

} // namespace

BSTR SysAllocStringLen(const OLECHAR* text, std::uint32_t length)
{
    // The byte length must fit the 32-bit prefix.
    if (length > (std::numeric_limits<std::uint32_t>::max() - 8) / sizeof(OLECHAR))
        return nullptr;
    const std::size_t bytes = std::size_t(length) * sizeof(OLECHAR);
    // Prefix, characters and terminator share one block: three characters take 4 + 6 + 2 = 12
    // bytes, and the prefix holds 6, leaving out the terminator.
    auto* block = static_cast<unsigned char*>(std::malloc(sizeof(std::uint32_t) + bytes + sizeof(OLECHAR)));
    if (!block)
        return nullptr;
    const std::uint32_t byteLength = static_cast<std::uint32_t>(bytes);
    std::memcpy(block, &byteLength, sizeof byteLength);
    auto* result = reinterpret_cast<OLECHAR*>(block + sizeof(std::uint32_t));
    if (text)
        std::memcpy(result, text, bytes);
    else
        std::memset(result, 0, bytes);
    result[length] = 0;
    return result;
}

BSTR SysAllocString(const OLECHAR* text)
{
    if (!text)
        return nullptr;
    std::uint32_t length = 0;
    while (text[length] != 0)
        ++length;
    return SysAllocStringLen(text, length);
}

void SysFreeString(BSTR text)
{
    if (text)
        std::free(header(text));
}

std::uint32_t SysStringByteLen(BSTR text)
{
    if (!text)
        return 0;
    std::uint32_t bytes;
    std::memcpy(&bytes, header(text), sizeof bytes);
    return bytes;
}

std::uint32_t SysStringLen(BSTR text)
{
    return SysStringByteLen(text) / sizeof(OLECHAR);
}

bool SysReAllocString(BSTR* target, const OLECHAR* text)
{
    if (!target)
        return false;
    // Copying before freeing lets the text point into the old string and leaves the target intact
    // if allocation fails. A null text succeeds and sets the target to null.
    BSTR copy = SysAllocString(text);
    if (text && !copy)
        return false;
    SysFreeString(*target);
    *target = copy;
    return true;
}

namespace com {

BSTR toBstr(QStringView text)
{
    BSTR result = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.utf16()),
                                    static_cast<std::uint32_t>(text.size()));
    if (!result)
        throw std::bad_alloc();
    return result;
}

QString toQString(BSTR text)
{
    if (!text)
        return {};
    // The stored length is used, so embedded NULs are kept, whereas fromOleString stops at the
    // first one.
    return QString::fromUtf16(text, SysStringLen(text));
}

QString fromOleString(const OLECHAR* text)
{
    if (!text)
        return {};
    return QString::fromUtf16(text);
}

} // namespace com
