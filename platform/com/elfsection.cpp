// Reads one section of an ELF64 file: how a type library is found inside a
// server library without loading it.

#include "typelib.h"

#include <QFile>

#include <cstring>

namespace com {

namespace {

constexpr qint64 headerSize = 64;
// The smallest entry accepted. Larger entries are allowed: the table is stepped by the file's own
// entry size and the extra bytes are ignored.
constexpr qint64 sectionHeaderSize = 64;
// SHT_NOBITS: such a section has a size but occupies no bytes in the file, so its offset must not
// be read.
constexpr std::uint32_t sectionTypeNoBits = 8;
// SHN_XINDEX: the real index of the name table did not fit in 16 bits and is kept in the first
// section header.
constexpr std::uint16_t sectionIndexEscape = 0xffff;
// Far beyond any type library; guards against a damaged size field.
constexpr quint64 largestSection = 64ull * 1024 * 1024;

// Builds the value byte by byte, so neither the host's byte order nor the alignment of `bytes`
// matters. Bytes 34 12 (hex) give 0x1234. The cast to unsigned char keeps bytes from 0x80 up from
// being sign-extended.
template <typename T> T readLittleEndian(const char* bytes)
{
    T value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        value = static_cast<T>(value | (T(static_cast<unsigned char>(bytes[i])) << (8 * i)));
    return value;
}

// Just the fields that the lookup needs; section() skips the flags and the address that lie
// between type and offset.
struct SectionHeader
{
    std::uint32_t name = 0;
    std::uint32_t type = 0;
    quint64 offset = 0;
    quint64 size = 0;
    std::uint32_t link = 0;
};

// Holds the open file and the table position for one lookup. read() sets m_size before the first
// readAt(), and m_tableOffset and m_entrySize before the first section(), since those helpers
// depend on them.
class ElfFile
{
public:
    explicit ElfFile(const QString& path) : m_file(path) {}

    // Finds the first section named `wanted` and reads its bytes into *contents, which must not be
    // null. On failure it returns false and describes the reason in *error if that is given.
    bool read(const QByteArray& wanted, QByteArray* contents, QString* error)
    {
        if (!m_file.open(QIODevice::ReadOnly))
            return fail(error, QStringLiteral("cannot open the file: %1").arg(m_file.errorString()));
        m_size = m_file.size();
        QByteArray header;
        if (!readAt(0, headerSize, &header) || !header.startsWith("\x7f"
                                                                  "ELF"))
            return fail(error, QStringLiteral("not an ELF file"));
        // Byte 4 is the file class (2 is 64-bit) and byte 5 the data encoding (1 is
        // little-endian). The field offsets below hold for the 64-bit layout alone.
        if (header[4] != 2 || header[5] != 1)
            return fail(error, QStringLiteral("not a little-endian 64-bit ELF file"));
        const quint64 tableOffset = readLittleEndian<quint64>(header.constData() + 0x28);
        const std::uint16_t entrySize = readLittleEndian<std::uint16_t>(header.constData() + 0x3a);
        quint64 count = readLittleEndian<std::uint16_t>(header.constData() + 0x3c);
        std::uint32_t namesIndex = readLittleEndian<std::uint16_t>(header.constData() + 0x3e);
        if (tableOffset == 0)
            return fail(error, QStringLiteral("the file has no section table"));
        if (entrySize < sectionHeaderSize)
            return fail(error, QStringLiteral("the section table is damaged"));
        m_tableOffset = tableOffset;
        m_entrySize = entrySize;
        // Large section counts live in the first section header.
        if (count == 0 || namesIndex == sectionIndexEscape) {
            // section() checks its own bounds, so entry 0 can be read before the whole table has
            // been validated.
            SectionHeader first;
            if (!section(0, &first))
                return fail(error, QStringLiteral("the section table is damaged"));
            if (count == 0)
                count = first.size;
            if (namesIndex == sectionIndexEscape)
                namesIndex = first.link;
        }
        // Bounding count by the file size first keeps count * entrySize from overflowing. A
        // 4096-byte file with 64-byte entries can hold at most 64 of them.
        if (count > quint64(m_size) / entrySize || tableOffset > quint64(m_size) ||
            count * entrySize > quint64(m_size) - tableOffset)
            return fail(error, QStringLiteral("the section table lies outside the file"));
        SectionHeader names;
        if (namesIndex >= count || !section(namesIndex, &names) || names.type == sectionTypeNoBits)
            return fail(error, QStringLiteral("the section name table is damaged"));
        QByteArray nameTable;
        if (names.size > largestSection || !readAt(names.offset, qint64(names.size), &nameTable))
            return fail(error, QStringLiteral("the section name table lies outside the file"));
        for (quint64 i = 0; i < count; ++i) {
            SectionHeader s;
            if (!section(i, &s))
                return fail(error, QStringLiteral("the section table is damaged"));
            // A name offset beyond the table makes this one section unnamed; the search goes on.
            if (s.name >= quint64(nameTable.size()))
                continue;
            const char* name = nameTable.constData() + s.name;
            // The length is bounded by the rest of the table, so a last name without a terminator
            // is not read past the end.
            const auto length = qstrnlen(name, std::size_t(nameTable.size() - qsizetype(s.name)));
            if (QByteArray::fromRawData(name, qsizetype(length)) != wanted)
                continue;
            if (s.type == sectionTypeNoBits)
                return fail(error,
                            QStringLiteral("the section %1 holds no data").arg(QString::fromLatin1(wanted)));
            // The size limit is tested before the cast and the read, so a damaged size cannot
            // cause a huge allocation.
            if (s.size > largestSection || !readAt(s.offset, qint64(s.size), contents))
                return fail(
                    error,
                    QStringLiteral("the section %1 lies outside the file").arg(QString::fromLatin1(wanted)));
            return true;
        }
        return fail(error, QStringLiteral("the file has no section %1").arg(QString::fromLatin1(wanted)));
    }

private:
    static bool fail(QString* error, const QString& message)
    {
        if (error)
            *error = message;
        return false;
    }

    // Reads exactly `length` bytes or fails. The length is compared with what remains after
    // offset, because offset + length could wrap: in a 100-byte file, offset 90 allows at most 10
    // bytes.
    bool readAt(quint64 offset, qint64 length, QByteArray* out)
    {
        if (length < 0 || offset > quint64(m_size) || quint64(length) > quint64(m_size) - offset)
            return false;
        if (!m_file.seek(qint64(offset)))
            return false;
        *out = m_file.read(length);
        return out->size() == length;
    }

    // Decodes one table entry at the ELF64 field offsets. It does not compare index with the
    // section count; that is up to the caller.
    bool section(quint64 index, SectionHeader* header)
    {
        QByteArray bytes;
        if (!readAt(m_tableOffset + index * m_entrySize, sectionHeaderSize, &bytes))
            return false;
        const char* d = bytes.constData();
        header->name = readLittleEndian<std::uint32_t>(d);
        header->type = readLittleEndian<std::uint32_t>(d + 4);
        header->offset = readLittleEndian<quint64>(d + 24);
        header->size = readLittleEndian<quint64>(d + 32);
        header->link = readLittleEndian<std::uint32_t>(d + 40);
        return true;
    }

    QFile m_file;
    qint64 m_size = 0;
    quint64 m_tableOffset = 0;
    quint64 m_entrySize = 0;
};

} // namespace

// Reads into a local buffer first, so *contents stays untouched on failure. With a null `contents`
// the call merely tells whether the section can be read.
bool readElfSection(const QString& path, const QByteArray& sectionName, QByteArray* contents, QString* error)
{
    ElfFile file(path);
    QByteArray result;
    if (!file.read(sectionName, &result, error))
        return false;
    if (contents)
        *contents = result;
    return true;
}

} // namespace com
