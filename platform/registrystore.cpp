/*
 * Keeps a tree of keys and values in memory and mirrors it to one XML file that several processes
 * may change. Each access to the tree goes through Impl under its mutex: reads call refresh, which
 * parses the file again only when its stamp differs, and then walk the tree with find. Changes go
 * through modify, which takes the file lock, refreshes, runs the change and saves. Parsing fills
 * separate keys that are moved into the roots only on success. A file that does not parse is
 * renamed aside and reported as RegistryError.
 */
#include "registrystore.h"
#include "xmlcheck.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// Indexed by RegRoot, so the order must match that enum. The same texts identify the roots in the
// file, so changing one makes existing files fail with an unknown root.
const char* const rootNames[] = {"HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_CLASSES_ROOT"};

struct Value
{
    QString name;
    RegValue data;
};

// Names are looked up through a case-folded index, so that a key with tens of
// thousands of values or subkeys still loads in linear time.
struct Key
{
    QString name;
    // Owns the children in creation order. Each child is a separate heap object, so the raw
    // pointers in subKeyIndex stay valid when this vector grows or is moved.
    std::vector<std::unique_ptr<Key>> subKeys;
    std::vector<Value> values;
    QHash<QString, Key*> subKeyIndex;
    // Holds positions instead of pointers, because the values sit directly in the vector and move
    // when it grows.
    QHash<QString, size_t> valueIndexByName;

    // The one form used as index key: "Software" and "SOFTWARE" both give "software". Every
    // lookup, insert and removal must go through it, or a name would be stored where no search
    // finds it.
    static QString folded(const QString& name) { return name.toCaseFolded(); }

    Key* findSubKey(const QString& wanted) const { return subKeyIndex.value(folded(wanted), nullptr); }

    // Finds or creates the child. An existing one is returned with its old spelling, so asking for
    // "SETTINGS" after "Settings" gives the same key, still named "Settings".
    Key* subKey(const QString& wanted)
    {
        if (Key* found = findSubKey(wanted))
            return found;
        subKeys.push_back(std::make_unique<Key>());
        subKeys.back()->name = wanted;
        subKeyIndex.insert(folded(wanted), subKeys.back().get());
        return subKeys.back().get();
    }

    bool removeSubKey(const QString& wanted)
    {
        // The index entry is taken out first, while the key still exists. The erase below then
        // frees the key with its whole subtree, and no index entry is left pointing to it.
        Key* found = subKeyIndex.take(folded(wanted));
        if (!found)
            return false;
        subKeys.erase(std::find_if(subKeys.begin(), subKeys.end(),
                                   [found](const std::unique_ptr<Key>& sub) { return sub.get() == found; }));
        return true;
    }

    // Position in values, or -1 when the name is absent. It holds only until a value is removed,
    // since later values then move down.
    int valueIndex(const QString& wanted) const
    {
        const auto it = valueIndexByName.constFind(folded(wanted));
        return it == valueIndexByName.constEnd() ? -1 : int(*it);
    }

    void setValue(const QString& valueName, const RegValue& value)
    {
        const int index = valueIndex(valueName);
        if (index >= 0) {
            values[size_t(index)].data = value; // the name keeps the case it was created with
        } else {
            // Must come before push_back: the size at this moment is the position the new value is
            // about to get.
            valueIndexByName.insert(folded(valueName), values.size());
            values.push_back({valueName, value});
        }
    }

    bool removeValue(const QString& wanted)
    {
        const int index = valueIndex(wanted);
        if (index < 0)
            return false;
        values.erase(values.begin() + index);
        // Erasing shifts every later value by one, so the index is rebuilt. With A, B, C at 0, 1,
        // 2, removing B puts C at 1 while its old entry would still say 2.
        valueIndexByName.clear();
        for (size_t i = 0; i < values.size(); ++i)
            valueIndexByName.insert(folded(values[i].name), i);
        return true;
    }

    void clearValues()
    {
        values.clear();
        valueIndexByName.clear();
    }

    // List and index are emptied together, because the index holds bare pointers to keys that the
    // list has just freed.
    void clearSubKeys()
    {
        subKeys.clear();
        subKeyIndex.clear();
    }

    // Moves everything except the name. The keys filled by parse have no name of their own, and
    // the roots must keep theirs for the next save. Moving the vector leaves the child keys at
    // their addresses, so the moved index remains valid.
    void takeContent(Key& other)
    {
        subKeys = std::move(other.subKeys);
        values = std::move(other.values);
        subKeyIndex = std::move(other.subKeyIndex);
        valueIndexByName = std::move(other.valueIndexByName);
    }
};

// No program nests keys this deep; a file that does is damaged, and refusing it
// keeps reading, writing and freeing the tree within a bounded stack.
constexpr int maximumKeyDepth = 64;

// Empty parts are dropped: "\Software\\Tavrin" gives "Software" and "Tavrin". An empty path or a
// lone backslash gives an empty list, which find and create take as the root itself.
QStringList splitPath(const QString& path)
{
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

// The identity of the file's current version. Every write replaces the file by
// a rename, so a new version always has a new inode; size and times catch an
// editor that rewrote the file in place.
struct FileStamp
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};
    timespec changed{};

    static FileStamp of(const struct stat& info)
    {
        FileStamp stamp;
        stamp.device = info.st_dev;
        stamp.inode = info.st_ino;
        stamp.size = info.st_size;
        stamp.modified = info.st_mtim;
        stamp.changed = info.st_ctim;
        return stamp;
    }

    bool operator==(const FileStamp& other) const
    {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
               changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

// Returns no stamp when stat fails. Callers then look at errno to tell a missing file from one
// that cannot be reached.
std::optional<FileStamp> stampOfPath(const QString& path)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileStamp::of(info);
}

// XML attributes keep tabs and line breaks, but not control characters or
// unpaired surrogates; such texts are stored as base64 of their UTF-16 form.
bool fitsXml(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
            return false;
        if (c == 0xFFFE || c == 0xFFFF)
            return false;
        // A high surrogate needs a low one right after it, and the pair is then skipped as a unit.
        // U+1F600 is stored as D83D DE00 and passes, while D83D alone or at the end of the text
        // fails.
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= text.size() || !QChar::isLowSurrogate(text.at(i + 1).unicode()))
                return false;
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return false;
        }
    }
    return true;
}

void writeTextAttribute(QXmlStreamWriter& xml, const QString& attribute, const QString& text)
{
    if (fitsXml(text)) {
        xml.writeAttribute(attribute, text);
        return;
    }
    // Two bytes per UTF-16 unit. On a little-endian machine the letter A followed by U+0001
    // becomes the bytes 41 00 01 00, written as "QQABAA==" in an attribute whose name ends in
    // "-utf16". That suffix tells readTextAttribute to decode it.
    const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    xml.writeAttribute(attribute + QLatin1String("-utf16"), QString::fromLatin1(utf16.toBase64()));
}

// Stays inside the parsing code: load catches it and hands its text to setAside, which puts it
// into a RegistryError.
class ParseError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

QByteArray decodeBase64(QStringView text)
{
    // Decoding is strict, so one bad character makes the file count as damaged instead of yielding
    // shortened data. Characters outside Latin-1 turn into question marks here, which base64 does
    // not allow, so they fail too.
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw ParseError("invalid base64 data");
    return *decoded;
}

// Counterpart of writeTextAttribute. The plain attribute wins when both forms are present; when
// neither is, the error names the plain one.
QString readTextAttribute(const QXmlStreamAttributes& attributes, const QString& attribute)
{
    if (attributes.hasAttribute(attribute))
        return attributes.value(attribute).toString();
    const QString encodedName = attribute + QLatin1String("-utf16");
    if (!attributes.hasAttribute(encodedName))
        throw ParseError(QStringLiteral("attribute \"%1\" missing").arg(attribute).toStdString());
    const QByteArray utf16 = decodeBase64(attributes.value(encodedName));
    // A UTF-16 unit takes two bytes, so an odd count cannot be a whole text. The QString built
    // below copies the units, as the byte array ends with this function.
    if (utf16.size() % 2 != 0)
        throw ParseError("invalid UTF-16 data");
    return QString(reinterpret_cast<const QChar*>(utf16.constData()), utf16.size() / 2);
}

// Writes the values first, then the subkeys by recursion, both in vector order, so creation order
// survives saving and loading. Only the outermost call for each root uses the element name "root".
void writeKey(QXmlStreamWriter& xml, const Key& key, const QString& elementName)
{
    xml.writeStartElement(elementName);
    writeTextAttribute(xml, QStringLiteral("name"), key.name);
    for (const Value& value : key.values) {
        xml.writeStartElement(QStringLiteral("value"));
        writeTextAttribute(xml, QStringLiteral("name"), value.name);
        switch (value.data.type) {
        case RegValueType::String:
            xml.writeAttribute(QStringLiteral("type"), QStringLiteral("string"));
            writeTextAttribute(xml, QStringLiteral("data"), value.data.text);
            break;
        case RegValueType::DWord:
            xml.writeAttribute(QStringLiteral("type"), QStringLiteral("dword"));
            // Written as a signed decimal, so -1 appears as "-1". readValueElement parses it with
            // toInt, which refuses numbers outside the signed 32-bit range, such as 4294967295.
            xml.writeAttribute(QStringLiteral("data"), QString::number(value.data.number));
            break;
        case RegValueType::Binary:
            xml.writeAttribute(QStringLiteral("type"), QStringLiteral("binary"));
            xml.writeAttribute(QStringLiteral("data"), QString::fromLatin1(value.data.bytes.toBase64()));
            break;
        }
        xml.writeEndElement();
    }
    for (const auto& sub : key.subKeys)
        writeKey(xml, *sub, QStringLiteral("key"));
    xml.writeEndElement();
}

RegValue readValueElement(const QXmlStreamAttributes& attributes)
{
    RegValue value;
    const auto type = attributes.value(QStringLiteral("type"));
    if (type == QLatin1String("string")) {
        value.type = RegValueType::String;
        value.text = readTextAttribute(attributes, QStringLiteral("data"));
    } else if (type == QLatin1String("dword")) {
        value.type = RegValueType::DWord;
        bool ok = false;
        value.number = attributes.value(QStringLiteral("data")).toInt(&ok);
        if (!ok)
            throw ParseError("invalid dword value");
    } else if (type == QLatin1String("binary")) {
        value.type = RegValueType::Binary;
        value.bytes = decodeBase64(attributes.value(QStringLiteral("data")));
    } else {
        throw ParseError(QStringLiteral("unknown value type \"%1\"").arg(type).toStdString());
    }
    return value;
}

// Reads the children of the current element into key; duplicate names (only
// from a hand-edited file) merge into one key.
void readKeyContent(QXmlStreamReader& xml, Key& key, int depth = 0)
{
    while (xml.readNextStartElement()) {
        const auto attributes = xml.attributes();
        if (xml.name() == QLatin1String("key")) {
            const QString name = readTextAttribute(attributes, QStringLiteral("name"));
            // Such a key could never be reached again, because splitPath splits at backslashes and
            // drops empty parts. Value names are not split and may be empty.
            if (name.isEmpty() || name.contains(QLatin1Char('\\')))
                throw ParseError("invalid key name");
            // depth counts the keys already open around this one. A key directly under a root is
            // read at 0 and the 64th level at 63, so a 65th is refused, the same limit that create
            // applies to paths.
            if (depth >= maximumKeyDepth)
                throw ParseError(
                    QStringLiteral("keys nested more than %1 deep").arg(maximumKeyDepth).toStdString());
            readKeyContent(xml, *key.subKey(name), depth + 1);
        } else if (xml.name() == QLatin1String("value")) {
            // A value name that occurs twice keeps its first position and spelling and takes the
            // later data.
            key.setValue(readTextAttribute(attributes, QStringLiteral("name")), readValueElement(attributes));
            // Moves the reader past the end tag of this value. Otherwise the next
            // readNextStartElement would stop at that end tag and return false, and the rest of
            // the key would be lost.
            xml.skipCurrentElement();
        } else {
            throw ParseError(QStringLiteral("unexpected element <%1>").arg(xml.name()).toStdString());
        }
    }
}

} // namespace

// The state behind a RegistryStore. Its methods do not lock the mutex themselves; the public
// methods hold it around them, which also protects stamp, loadedMissing and lockHeld.
struct RegistryStore::Impl
{
    QString filePath;
    mutable QMutex mutex;
    // Indexed by RegRoot. Pointers from find and create lead into this tree and are good only
    // until the next refresh, which may replace it, so no public method hands one out.
    Key roots[3];
    std::optional<FileStamp> stamp; // of the version in roots; none: nothing loaded yet
    bool loadedMissing = false;     // roots reflect a file that did not exist
    bool lockHeld = false;          // by this store, so that nested steps do not lock again

    Impl()
    {
        for (int i = 0; i < 3; ++i)
            roots[i].name = QLatin1String(rootNames[i]);
    }

    void clear()
    {
        for (Key& root : roots) {
            root.clearSubKeys();
            root.clearValues();
        }
    }

    QString lockPath() const { return filePath + QLatin1String(".lock"); }

    // Brings roots up to date with the file when the file changed since it was
    // last read. Throws RegistryError for a damaged file (after setting it aside).
    void refresh()
    {
        // Another process may replace the file between the stat and the read. load then returns
        // false and the next round looks again; five failed rounds end in an error instead of an
        // endless loop.
        for (int attempt = 0; attempt < 5; ++attempt) {
            const auto current = stampOfPath(filePath);
            if (!current) {
                // No file yet is a normal state and reads as an empty store. Any other failure,
                // such as missing access rights, must throw, or existing data would look empty and
                // the next change would overwrite it.
                if (errno != ENOENT)
                    throw RegistryError(QStringLiteral("The registry store file \"%1\" cannot be read: %2")
                                            .arg(filePath, QString::fromLocal8Bit(std::strerror(errno)))
                                            .toStdString());
                // The tree is emptied once, when the file is first found missing; later calls skip
                // this.
                if (!loadedMissing) {
                    clear();
                    stamp.reset();
                    loadedMissing = true;
                }
                return;
            }
            if (stamp && *stamp == *current && !loadedMissing)
                return;
            if (load())
                return;
        }
        throw RegistryError(QStringLiteral("The registry store file \"%1\" keeps changing while it is read.")
                                .arg(filePath)
                                .toStdString());
    }

    // Reads the file; false when it vanished or was replaced while being read.
    bool load()
    {
        QFile file(filePath);
        if (!file.open(QIODevice::ReadOnly)) {
            // The file vanished after refresh had seen it. Returning false makes refresh look
            // again and settle on the empty state.
            if (!file.exists())
                return false;
            throw RegistryError(QStringLiteral("The registry store file \"%1\" cannot be read: %2")
                                    .arg(filePath, file.errorString())
                                    .toStdString());
        }
        struct stat info
        {
        };
        // Taken from the open handle and before reading. It therefore describes the version that
        // is read, even if the path now leads to a newer one, and that newer one is noticed at the
        // next refresh.
        if (::fstat(file.handle(), &info) != 0)
            throw RegistryError(
                QStringLiteral("The registry store file \"%1\" cannot be read.").arg(filePath).toStdString());
        const auto fileStamp = FileStamp::of(info);
        const QByteArray content = file.readAll();
        file.close();

        QString problem;
        // Parsed into fresh keys, so that a file that fails halfway leaves the current roots
        // untouched.
        Key parsed[3];
        try {
            parse(content, parsed);
        } catch (const ParseError& error) {
            problem = QString::fromUtf8(error.what());
        }
        if (!problem.isEmpty()) {
            setAside(fileStamp, problem); // throws when it was set aside
            return false;
        }
        for (int i = 0; i < 3; ++i) {
            roots[i].takeContent(parsed[i]);
        }
        stamp = fileStamp;
        loadedMissing = false;
        return true;
    }

    // Fills one key per root; a root the file does not mention stays empty. The deepest element
    // allowed is a value in a key at level 64: one registry, one root, 64 keys and the value give
    // the 67 passed to checkXmlDocument.
    static void parse(const QByteArray& content, Key (&parsed)[3])
    {
        // A file with nothing in it counts as damaged, not as an empty store: save writes the
        // registry element and all three roots even when there are no keys.
        if (content.trimmed().isEmpty())
            throw ParseError("the file is empty");
        // registry, root, the keys and a value
        if (const auto problem = checkXmlDocument(content, maximumKeyDepth + 3))
            throw ParseError(
                QStringLiteral("it %1 at line %2").arg(problem->message).arg(problem->line).toStdString());
        QXmlStreamReader xml(content);
        if (!xml.readNextStartElement() || xml.name() != QLatin1String("registry"))
            throw ParseError("no <registry> element");
        try {
            while (xml.readNextStartElement()) {
                if (xml.name() != QLatin1String("root"))
                    throw ParseError(QStringLiteral("unexpected element <%1>").arg(xml.name()).toStdString());
                const auto name = xml.attributes().value(QStringLiteral("name"));
                int index = -1;
                for (int i = 0; i < 3; ++i) {
                    if (name == QLatin1String(rootNames[i]))
                        index = i;
                }
                if (index < 0)
                    throw ParseError(QStringLiteral("unknown root \"%1\"").arg(name).toStdString());
                readKeyContent(xml, parsed[index]);
            }
        } catch (const ParseError& error) {
            throw ParseError(QStringLiteral("%1 at line %2")
                                 .arg(QString::fromUtf8(error.what()))
                                 .arg(xml.lineNumber())
                                 .toStdString());
        }
        // readNextStartElement returns false both at the closing tag and on a syntax error, so the
        // loop ending does not yet mean that the document was read to its end.
        if (xml.hasError())
            throw ParseError(
                QStringLiteral("%1 at line %2").arg(xml.errorString()).arg(xml.lineNumber()).toStdString());
        // The reader now stands at the closing registry tag. Reading on to the end lets white
        // space and comments pass but refuses further text or elements.
        xml.readNext();
        while (!xml.atEnd() && !xml.hasError()) {
            if (xml.isStartElement() || (xml.isCharacters() && !xml.isWhitespace()))
                throw ParseError("content after </registry>");
            xml.readNext();
        }
        if (xml.hasError())
            throw ParseError(
                QStringLiteral("%1 at line %2").arg(xml.errorString()).arg(xml.lineNumber()).toStdString());
    }

    // Renames the damaged version aside under the file lock, unless another
    // process replaced it meanwhile (then the caller reads the new version).
    void setAside(const FileStamp& damaged, const QString& problem)
    {
        std::optional<FileLock> lock;
        // A call from modify already holds the lock. Opening and locking the file a second time
        // would wait forever, as flock treats the two descriptors as rivals even within one
        // process.
        if (!lockHeld)
            lock.emplace(*this);
        // Compared only once the lock is held. Before that, another process could have saved a
        // good version, and the rename would remove that one.
        const auto current = stampOfPath(filePath);
        if (!current || !(*current == damaged))
            return;
        const QString stampText = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        QString asidePath = filePath + QLatin1String(".damaged-") + stampText;
        // Two damaged files within the same second must not overwrite each other: the second gets
        // "-2" after the time, the next "-3".
        for (int n = 2; QFileInfo::exists(asidePath); ++n)
            asidePath =
                filePath + QLatin1String(".damaged-") + stampText + QLatin1Char('-') + QString::number(n);
        if (::rename(QFile::encodeName(filePath).constData(), QFile::encodeName(asidePath).constData()) !=
            0) {
            throw RegistryError(
                QStringLiteral("The registry store file \"%1\" is damaged (%2) and could not be "
                               "renamed to \"%3\": %4. Repair or remove it.")
                    .arg(filePath, problem, asidePath, QString::fromLocal8Bit(std::strerror(errno)))
                    .toStdString());
        }
        // The path is free now, so the state becomes that of a missing file. The damage is
        // reported by this one exception, and later calls work on an empty store.
        clear();
        stamp.reset();
        loadedMissing = true;
        throw RegistryError(
            QStringLiteral("The registry store file \"%1\" is damaged (%2). It was renamed to "
                           "\"%3\" and the store starts empty.")
                .arg(filePath, problem, asidePath)
                .toStdString());
    }

    // An exclusive advisory lock on a companion file that is never removed, so
    // that every process locks the same inode.
    class FileLock
    {
    public:
        explicit FileLock(Impl& impl) : m_impl(impl)
        {
            const QString path = impl.lockPath();
            QDir().mkpath(QFileInfo(path).absolutePath());
            // O_CLOEXEC keeps the descriptor out of programs started meanwhile. An inherited copy
            // would hold the lock even after this process closed its own.
            m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
            if (m_fd < 0)
                throw RegistryError(QStringLiteral("The registry store lock file \"%1\" cannot be opened: %2")
                                        .arg(path, QString::fromLocal8Bit(std::strerror(errno)))
                                        .toStdString());
            int result = 0;
            // A signal can interrupt the wait for another process; that is no failure, so the call
            // is repeated.
            do {
                result = ::flock(m_fd, LOCK_EX);
            } while (result != 0 && errno == EINTR);
            if (result != 0) {
                // Saved first, because close may change errno.
                const int error = errno;
                ::close(m_fd);
                throw RegistryError(QStringLiteral("The registry store lock file \"%1\" cannot be locked: %2")
                                        .arg(path, QString::fromLocal8Bit(std::strerror(error)))
                                        .toStdString());
            }
            // Set last: if the constructor throws, the destructor does not run and could not reset
            // the flag.
            m_impl.lockHeld = true;
        }
        ~FileLock()
        {
            m_impl.lockHeld = false;
            ::close(m_fd); // closing releases the lock
        }
        FileLock(const FileLock&) = delete;
        FileLock& operator=(const FileLock&) = delete;

    private:
        Impl& m_impl;
        int m_fd = -1;
    };

    // Called by modify with the file lock held. The whole tree is written to a temporary file, and
    // commit renames it over the old one, so readers see either the old or the new version in
    // full. The folder exists by then, since FileLock creates it.
    void save()
    {
        QByteArray content;
        QXmlStreamWriter xml(&content);
        xml.setAutoFormatting(true);
        xml.setAutoFormattingIndent(1);
        xml.writeStartDocument();
        xml.writeStartElement(QStringLiteral("registry"));
        xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
        for (const Key& root : roots)
            writeKey(xml, root, QStringLiteral("root"));
        xml.writeEndElement();
        xml.writeEndDocument();

        QSaveFile file(filePath);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
            const QString reason = file.errorString();
            file.cancelWriting();
            stamp.reset(); // the next access reads the file as it is
            loadedMissing = false;
            throw RegistryError(QStringLiteral("The registry store file \"%1\" cannot be written: %2")
                                    .arg(filePath, reason)
                                    .toStdString());
        }
        // Takes the stamp of the file just written, so the next refresh does not read back what
        // the tree already holds. The lock is still held, so no other store can have replaced it
        // in between.
        stamp = stampOfPath(filePath);
        loadedMissing = false;
    }

    // Runs change on the current version of the file and writes the result,
    // all under the file lock; the file is written only when change says so.
    template <typename Change> auto modify(Change change)
    {
        FileLock lock(*this);
        try {
            // Must follow the lock. A change made on an older tree would, when saved, wipe out
            // what another process wrote in the meantime.
            refresh();
            auto result = change();
            if (result)
                save();
            return result;
        } catch (...) {
            // With no stamp, the next refresh reads the file again and so drops a half-made or
            // unsaved change from memory.
            stamp.reset(); // the tree may hold a change that was not written
            loadedMissing = false;
            throw;
        }
    }

    Key* find(RegRoot root, const QString& path) { return find(root, splitPath(path)); }

    // Returns null at the first missing part and creates nothing. An empty list gives the root, so
    // a root exists even when the file does not.
    Key* find(RegRoot root, const QStringList& parts)
    {
        Key* key = &roots[int(root)];
        for (const QString& part : parts) {
            key = key->findSubKey(part);
            if (!key)
                return nullptr;
        }
        return key;
    }

    Key* create(RegRoot root, const QString& path)
    {
        const QStringList parts = splitPath(path);
        // Checked before the first key is made. Without it a save could produce a file that
        // readKeyContent refuses as damaged.
        if (parts.size() > maximumKeyDepth)
            throw RegistryError(QStringLiteral("The registry key \"%1\" is nested more than %2 deep.")
                                    .arg(path.left(200))
                                    .arg(maximumKeyDepth)
                                    .toStdString());
        Key* key = &roots[int(root)];
        for (const QString& part : parts)
            key = key->subKey(part);
        return key;
    }
};

RegistryStore& RegistryStore::instance()
{
    // The environment is read once, at the first call, and a relative folder is made absolute
    // then. Later changes to the variables or the working directory do not move the store.
    static RegistryStore store([] {
        QString folder = qEnvironmentVariable("TAVRIN_REGISTRY_DIR");
        if (folder.isEmpty()) {
            QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
            // The XDG rules accept only absolute paths here, so a relative value is ignored like
            // an unset one and ~/.config is used.
            if (config.isEmpty() || QDir::isRelativePath(config))
                config = QDir::homePath() + QLatin1String("/.config");
            folder = config + QLatin1String("/Tavrin");
        }
        return QDir(folder).absoluteFilePath(QStringLiteral("registry.xml"));
    }());
    return store;
}

RegistryStore::RegistryStore(const QString& filePath) : m_impl(new Impl)
{
    // Only stores the path. The file is first read by the first call that needs it, so damage
    // shows up there and not in the constructor.
    m_impl->filePath = QFileInfo(filePath).absoluteFilePath();
}

RegistryStore::~RegistryStore()
{
    delete m_impl;
}

QString RegistryStore::filePath() const
{
    return m_impl->filePath;
}

bool RegistryStore::keyExists(RegRoot root, const QString& key) const
{
    QMutexLocker guard(&m_impl->mutex);
    m_impl->refresh();
    return m_impl->find(root, key) != nullptr;
}

void RegistryStore::createKey(RegRoot root, const QString& key)
{
    QMutexLocker guard(&m_impl->mutex);
    m_impl->refresh();
    // The common case of an existing key ends here without taking the file lock.
    if (m_impl->find(root, key))
        return;
    m_impl->modify([&] {
        // Asked again under the lock, because another process may have created the key since the
        // first look. Returning false then skips the save.
        if (m_impl->find(root, key))
            return false;
        m_impl->create(root, key);
        return true;
    });
}

bool RegistryStore::deleteKey(RegRoot root, const QString& key)
{
    const QStringList parts = splitPath(key);
    if (parts.isEmpty())
        return false; // a root is never deleted
    QMutexLocker guard(&m_impl->mutex);
    return m_impl->modify([&] {
        // All parts but the last lead to the parent: for "A\B\C" the key C is removed from A\B.
        // For the single part "A" the list is empty and the parent is the root.
        Key* parent = m_impl->find(root, parts.mid(0, parts.size() - 1));
        if (!parent)
            return false;
        return parent->removeSubKey(parts.last());
    });
}

// A missing key gives an empty list, just like a key without subkeys; keyExists tells them apart.
QStringList RegistryStore::subKeys(RegRoot root, const QString& key) const
{
    QMutexLocker guard(&m_impl->mutex);
    m_impl->refresh();
    QStringList names;
    if (const Key* found = m_impl->find(root, key)) {
        for (const auto& sub : found->subKeys)
            names.append(sub->name);
    }
    return names;
}

QStringList RegistryStore::valueNames(RegRoot root, const QString& key) const
{
    QMutexLocker guard(&m_impl->mutex);
    m_impl->refresh();
    QStringList names;
    if (const Key* found = m_impl->find(root, key)) {
        for (const Value& value : found->values)
            names.append(value.name);
    }
    return names;
}

bool RegistryStore::valueExists(RegRoot root, const QString& key, const QString& name) const
{
    // Takes no lock here, because readValue locks the mutex and it is not recursive. The typed
    // read and write helpers below rely on the same arrangement.
    return readValue(root, key, name).has_value();
}

std::optional<RegValue> RegistryStore::readValue(RegRoot root, const QString& key, const QString& name) const
{
    QMutexLocker guard(&m_impl->mutex);
    m_impl->refresh();
    const Key* found = m_impl->find(root, key);
    if (!found)
        return std::nullopt;
    const int index = found->valueIndex(name);
    if (index < 0)
        return std::nullopt;
    // Returns a copy, which stays valid after the mutex is released and the tree changes.
    return found->values[size_t(index)].data;
}

void RegistryStore::writeValue(RegRoot root, const QString& key, const QString& name, const RegValue& value)
{
    QMutexLocker guard(&m_impl->mutex);
    m_impl->modify([&] {
        // create gives the existing key or makes it with its missing parents. The file is written
        // even when the value was the same before.
        m_impl->create(root, key)->setValue(name, value);
        return true;
    });
}

void RegistryStore::replaceValues(RegRoot root, const QString& key,
                                  const QList<QPair<QString, RegValue>>& values)
{
    QMutexLocker guard(&m_impl->mutex);
    m_impl->modify([&] {
        Key* found = m_impl->create(root, key);
        // Removes the values only; the subkeys stay. Names in the list that differ only in case
        // merge: "A" with 1 and then "a" with 2 leave one value "A" with 2.
        found->clearValues();
        for (const auto& [name, value] : values)
            found->setValue(name, value);
        return true;
    });
}

bool RegistryStore::deleteValue(RegRoot root, const QString& key, const QString& name)
{
    QMutexLocker guard(&m_impl->mutex);
    return m_impl->modify([&] {
        Key* found = m_impl->find(root, key);
        // False for a missing key as well as a missing value, and in both cases modify leaves the
        // file alone.
        return found && found->removeValue(name);
    });
}

QString RegistryStore::readString(RegRoot root, const QString& key, const QString& name,
                                  const QString& fallback) const
{
    const auto value = readValue(root, key, name);
    // A number is not turned into text: a DWord gives the fallback here, although readInt does
    // accept a number stored as text.
    return value && value->type == RegValueType::String ? value->text : fallback;
}

qint32 RegistryStore::readInt(RegRoot root, const QString& key, const QString& name, qint32 fallback) const
{
    const auto value = readValue(root, key, name);
    if (!value)
        return fallback;
    if (value->type == RegValueType::DWord)
        return value->number;
    if (value->type == RegValueType::String) {
        bool ok = false;
        // Decimal only, with surrounding white space ignored: " 42 " gives 42, while "0x1F", an
        // empty text or 3000000000, which exceeds 32 bits, give the fallback.
        const qint32 number = value->text.trimmed().toInt(&ok);
        return ok ? number : fallback;
    }
    return fallback;
}

QByteArray RegistryStore::readBinary(RegRoot root, const QString& key, const QString& name) const
{
    const auto value = readValue(root, key, name);
    // An empty result can mean a missing value, one of another type or stored empty data;
    // readValue distinguishes these.
    return value && value->type == RegValueType::Binary ? value->bytes : QByteArray();
}

void RegistryStore::writeString(RegRoot root, const QString& key, const QString& name, const QString& text)
{
    RegValue value;
    value.type = RegValueType::String;
    value.text = text;
    writeValue(root, key, name, value);
}

void RegistryStore::writeInt(RegRoot root, const QString& key, const QString& name, qint32 number)
{
    RegValue value;
    value.type = RegValueType::DWord;
    value.number = number;
    writeValue(root, key, name, value);
}

void RegistryStore::writeBinary(RegRoot root, const QString& key, const QString& name,
                                const QByteArray& bytes)
{
    RegValue value;
    value.type = RegValueType::Binary;
    value.bytes = bytes;
    writeValue(root, key, name, value);
}

} // namespace platform
