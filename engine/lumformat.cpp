/*
 * Converts projects to and from an XML document and replaces files atomically. Writing walks the
 * project's objects and puts their stored values into attributes, sealing secret ones with a key
 * that is kept after its first use. Reading runs one ProjectReader over a quick element source
 * first and, if that yields no project, a second one over the general XML reader. Both directions
 * take names and types from the property catalogue, so they have to agree on element names and key
 * order by hand only for the parts that are not catalogue properties.
 */
#include "lumformat.h"

#include "fenproject.h"
#include "secretkeys.h"
#include "textbytes.h"

#include "platform/crypto.h"
#include "platform/xmlcheck.h"
#include "quickxmlreader.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSet>
#include <QXmlStreamReader>

#include <array>
#include <functional>

namespace qelvo {

namespace {

const QString b64Suffix = QStringLiteral(".b64");

// Accepts text whose characters XML 1.0 can carry: tab, line feed, carriage return and everything
// from 0x20 up, except 0xFFFE, 0xFFFF and unpaired surrogates. LumXmlWriter::attribute chooses
// between the plain and the base64 form by this answer. An empty text passes.
bool isXmlText(const QString& text)
{
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c)) {
            // A high surrogate counts only with a low one right after it. The pair is stepped over
            // together, so the low half does not reach the check below as a stray one.
            if (i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
                ++i;
                continue;
            }
            return false;
        }
        if (QChar::isLowSurrogate(c))
            return false;
        if (c == 0x9 || c == 0xA || c == 0xD)
            continue;
        if (c < 0x20 || c == 0xFFFE || c == 0xFFFF)
            return false;
    }
    return true;
}

// Names the type variantFromText needs to rebuild the value. UInt goes to Int64 because its upper
// half does not fit an int: 3000000000 would fail in toInt. A type without a case here is written
// as String and so comes back as text.
QString variantTypeName(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return QStringLiteral("Boolean");
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return QStringLiteral("Integer");
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::UInt:
        return QStringLiteral("Int64");
    case QMetaType::Double:
    case QMetaType::Float:
        return QStringLiteral("Double");
    default:
        return QStringLiteral("String");
    }
}

QString variantText(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool)
        return boolToText(value.toBool());
    // Seventeen significant digits bring every finite double back exactly; 0.1 is written as
    // 0.10000000000000001.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return QString::number(value.toDouble(), 'g', 17);
    return value.toString();
}

// Reverses variantTypeName and variantText. The result is empty for an unknown type name and for a
// text that does not parse as the named type: Integer refuses both 12x and 3000000000, while Int64
// accepts the second.
std::optional<QVariant> variantFromText(const QString& type, const QString& text)
{
    bool ok = false;
    if (type == u"String")
        return QVariant(text);
    if (type == u"Boolean") {
        if (const auto flag = textToBool(text))
            return QVariant(*flag);
        return std::nullopt;
    }
    if (type == u"Integer") {
        const int number = text.toInt(&ok);
        return ok ? std::optional<QVariant>(QVariant(number)) : std::nullopt;
    }
    if (type == u"Int64") {
        const qlonglong number = text.toLongLong(&ok);
        return ok ? std::optional<QVariant>(QVariant(number)) : std::nullopt;
    }
    if (type == u"Double") {
        const double number = text.toDouble(&ok);
        return ok ? std::optional<QVariant>(QVariant(number)) : std::nullopt;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------------
// Writing

class ProjectWriter
{
public:
    // The key provider is held by reference and must outlive the writer.
    ProjectWriter(SecretKeyProvider& keys, QString projectFile, bool settingsOnly)
        : m_keys(keys), m_projectFile(std::move(projectFile)), m_settingsOnly(settingsOnly)
    {
    }

    bool write(const FENProject& project, QByteArray* out, QString* error);

private:
    // A property that carries one of the excluded flags is left out. Excluding Secret also skips
    // the sealing step, so no key is asked for.
    bool writeValues(const FENObject& object, unsigned excludedFlags = 0);
    void writeExtras(const FENObject& object, const QString& element, const QString& valueName);
    bool writeSecret(const FENObject& object, const PropDef& def);
    bool writeTable(const FENTable& table);
    bool ensureKey();

    SecretKeyProvider& m_keys;
    QString m_projectFile;
    bool m_settingsOnly;
    LumXmlWriter m_writer;
    // Stays empty until the first secret with a value is met, so a project without passwords is
    // written without asking for a key.
    std::optional<SecretKey> m_key;
    QByteArray m_salt; // of a team key
    QString m_error;
};

bool ProjectWriter::ensureKey()
{
    // A key once fetched serves the rest of the document, so its secrets are all sealed with the
    // same one.
    if (m_key)
        return true;
    QString error;
    m_key = m_keys.sealingKey(m_projectFile, &error);
    if (!m_key) {
        m_error = QStringLiteral("The project's passwords cannot be sealed: %1")
                      .arg(error.isEmpty() ? QStringLiteral("no key is available") : error);
        return false;
    }
    return true;
}

// Writes one secret as a sealed attribute. An empty value gives no attribute, apart from the
// unopened seal passed through below. Otherwise the seal remembered from the last reading or
// writing is used again if text, key and salt still match, which keeps an unchanged password byte
// for byte the same in the file. On false, m_error holds the reason.
bool ProjectWriter::writeSecret(const FENObject& object, const PropDef& def)
{
    const QString plain = object.text(def.index);
    const SealedSecret* cached = object.bag().sealedSecret(def.index);
    if (plain.isEmpty()) {
        // A secret no key here could open is kept as it was, unless the user has set a new one.
        if (cached && !cached->opened)
            m_writer.attribute(def.name, cached->sealed);
        return true;
    }
    if (!ensureKey())
        return false;
    QString error;
    QString fingerprint = m_key->fingerprint();
    if (m_key->isSalted()) {
        // One salt for the whole project: the one its values were sealed with, else a new one.
        if (m_salt.isEmpty() && cached)
            m_salt = SecretCipher::saltOf(cached->sealed);
        // Reached with an empty salt when the cached seal gave none. The choice stays in m_salt,
        // so later secrets of this document follow it even if their own cached seal carries
        // another salt; those are then sealed anew below.
        if (m_salt.isEmpty())
            m_salt = platform::Crypto::randomSalt();
        try {
            // With a salted key, the fingerprint to compare is that of the bytes derived with the
            // salt, not the key's own. An exception from this step becomes an ordinary error, so
            // write can report it like the others.
            fingerprint = SecretCipher::fingerprintOfKeyBytes(m_key->derived(m_salt));
        } catch (const std::exception& e) {
            m_error = QString::fromUtf8(e.what());
            return false;
        }
    }
    // The old seal is reused only if it was opened, its plain text is what the object holds now,
    // and its fingerprint and salt are the current ones. After a change of key the fingerprint
    // differs and the value is sealed again. With an unsalted key m_salt is empty, so a seal that
    // carries a salt does not match either.
    if (cached && cached->opened && cached->plain == plain &&
        SecretCipher::fingerprintOf(cached->sealed) == fingerprint &&
        SecretCipher::saltOf(cached->sealed) == m_salt) {
        m_writer.attribute(def.name, cached->sealed);
        return true;
    }
    // The property name passed here is passed again to SecretCipher::open in readValues, so the
    // two calls have to stay in step. An empty result means failure, which is unambiguous because
    // an empty plain text has already been dealt with above.
    const QString sealed = SecretCipher::seal(plain, *m_key, def.name, &error, m_salt);
    if (sealed.isEmpty()) {
        m_error = error;
        return false;
    }
    // Remembering the new seal lets the next writing of the same value take the reuse path above.
    object.bag().setSealedSecret(def.index, SealedSecret{plain, sealed, true});
    m_writer.attribute(def.name, sealed);
    return true;
}

// Adds attributes to the element that is open, so it has to run before any child element is
// started. Ordinary values come first, in the order the bag visits them, then the secrets in
// catalogue order. Only sealing can fail here.
bool ProjectWriter::writeValues(const FENObject& object, unsigned excludedFlags)
{
    const auto& defs = PropertyCatalogue::instance().properties(object.kind());
    object.bag().forEachOwnValue([&](int index, const PropValue& value) {
        const PropDef& def = defs[std::size_t(index)];
        // Secrets are held back for the loop below, because valueToText would put them into the
        // file unsealed.
        if (!def.isStored() || def.is(PropFlag::Secret) || (def.flags & excludedFlags))
            return;
        m_writer.attribute(def.name, valueToText(value));
    });
    if (excludedFlags & PropFlag::Secret)
        return true;
    // This goes through the catalogue and not the object's own values: a secret that could not be
    // opened has no value in the bag, only its sealed text, and would otherwise be lost on saving.
    for (const PropDef& def : defs) {
        if (def.is(PropFlag::Secret) && !writeSecret(object, def))
            return false;
    }
    return true;
}

// Writes the free settings as child elements, so the attributes of the object itself must be
// complete by now. readSettings takes them back and must be given the same element and value
// names.
void ProjectWriter::writeExtras(const FENObject& object, const QString& element, const QString& valueName)
{
    for (const auto& [name, value] : object.bag().extras()) {
        m_writer.startElement(element);
        m_writer.attribute(QStringLiteral("Name"), name);
        m_writer.attribute(valueName, value);
        m_writer.endElement();
    }
}

// Settings, fields, charts and dashboard items become children of the table in that order. On
// failure it returns with elements still open; write then gives up without handing out any data,
// so the unfinished text goes no further.
bool ProjectWriter::writeTable(const FENTable& table)
{
    m_writer.startElement(QStringLiteral("Table"));
    if (!writeValues(table))
        return false;
    writeExtras(table, QStringLiteral("Setting"), QStringLiteral("Value"));
    for (const auto& field : table.Fields()->items()) {
        m_writer.startElement(QStringLiteral("Field"));
        if (!writeValues(*field))
            return false;
        writeExtras(*field, QStringLiteral("Setting"), QStringLiteral("Value"));
        m_writer.endElement();
    }
    for (const auto& chart : table.Charts()->items()) {
        m_writer.startElement(QStringLiteral("Chart"));
        if (!writeValues(*chart))
            return false;
        writeExtras(*chart, QStringLiteral("Setting"), QStringLiteral("Value"));
        m_writer.endElement();
    }
    // Dashboard items are written without Setting children, which matches readTableChild: it
    // refuses any child there.
    for (const auto& item : table.dashboards()) {
        m_writer.startElement(QStringLiteral("Dashboard"));
        if (!writeValues(*item))
            return false;
        m_writer.endElement();
    }
    m_writer.endElement();
    return true;
}

// Builds the whole document in memory and fills out only on success; on failure error is set
// instead. A settings-only document holds the project's attributes, without identity and secret
// ones, and the project variables. The database, menus, scripts and the other collections are left
// out of it.
bool ProjectWriter::write(const FENProject& project, QByteArray* out, QString* error)
{
    const unsigned excluded = m_settingsOnly ? (PropFlag::Identity | PropFlag::Secret) : 0u;
    m_writer.startDocument(QStringLiteral("Project"));
    // ProjectReader::read refuses a project element without this number, or with one greater than
    // its own lumFormatVersion.
    m_writer.attribute(QStringLiteral("FormatVersion"), QString::number(lumFormatVersion));
    // The program finds this attribute by a plain text search; near the top it is found first.
    if (!m_settingsOnly && !project.AppRelatedProject().isEmpty())
        m_writer.attribute(QStringLiteral("AppRelatedProject"), project.AppRelatedProject());
    bool ok = true;
    {
        const auto& defs = PropertyCatalogue::instance().properties(ObjectKind::Project);
        // Does the work of writeValues with one exception: AppRelatedProject was dealt with above.
        // Writing it here too would repeat the attribute, which is not well-formed XML and which
        // the reader refuses. A settings-only document leaves it out altogether.
        project.bag().forEachOwnValue([&](int index, const PropValue& value) {
            const PropDef& def = defs[std::size_t(index)];
            if (!def.isStored() || def.is(PropFlag::Secret) || (def.flags & excluded) ||
                index == ProjectProp::AppRelatedProject)
                return;
            m_writer.attribute(def.name, valueToText(value));
        });
        if (!m_settingsOnly) {
            for (const PropDef& def : defs) {
                // After the first failure, ok keeps the remaining secrets from being tried, so
                // m_error still names the first one.
                if (def.is(PropFlag::Secret))
                    ok = ok && writeSecret(project, def);
            }
        }
    }

    m_writer.startElement(QStringLiteral("ProjectVariables"));
    // Only Secret is excluded for the variables of a settings-only document; the Identity flag is
    // applied to the project's own attributes alone.
    ok = ok && writeValues(project.variables(), m_settingsOnly ? unsigned(PropFlag::Secret) : 0u);
    writeExtras(project.variables(), QStringLiteral("Variable"), QStringLiteral("Value"));
    m_writer.endElement();

    if (!m_settingsOnly && ok) {
        // A project without a database gets no Database element, and the reader then creates none.
        if (const auto database = project.DB()) {
            m_writer.startElement(QStringLiteral("Database"));
            ok = writeValues(*database);
            for (const auto& table : database->Tables()->items()) {
                if (!ok)
                    break;
                ok = writeTable(*table);
            }
            m_writer.endElement();
        }
        for (const auto& link : project.LINKDBS()->items()) {
            if (!ok)
                break;
            m_writer.startElement(QStringLiteral("LinkDatabase"));
            ok = writeValues(*link);
            m_writer.endElement();
        }
        for (const auto& relationship : project.masterDetails().items()) {
            if (!ok)
                break;
            m_writer.startElement(QStringLiteral("MasterDetail"));
            ok = writeValues(*relationship);
            // Field pairs are numbered from 1, so FieldCount itself is the last valid index.
            for (int i = 1; i <= relationship->FieldCount(); ++i) {
                m_writer.startElement(QStringLiteral("FieldPair"));
                m_writer.attribute(QStringLiteral("Master"), relationship->MasterField(i));
                m_writer.attribute(QStringLiteral("Detail"), relationship->DetailField(i));
                m_writer.endElement();
            }
            m_writer.endElement();
        }
        for (const auto& menu : project.menus()->items()) {
            if (!ok)
                break;
            m_writer.startElement(QStringLiteral("Menu"));
            ok = writeValues(*menu);
            m_writer.endElement();
        }
        for (const auto& script : project.scripts()) {
            if (!ok)
                break;
            m_writer.startElement(QStringLiteral("Script"));
            ok = writeValues(*script);
            m_writer.endElement();
        }
        for (const auto& extension : project.Extensions()->items()) {
            if (!ok)
                break;
            m_writer.startElement(QStringLiteral("Extension"));
            ok = writeValues(*extension);
            m_writer.endElement();
        }
        for (const auto& entry : project.extensionAttributes().store().entries()) {
            // The key parts are taken by position: level, extension, table, object, name.
            // readRootChild builds the key in the same order, so a change to one side needs the
            // same change on the other.
            m_writer.startElement(QStringLiteral("ExtensionAttribute"));
            m_writer.attribute(QStringLiteral("Level"), entry.key[0]);
            m_writer.attribute(QStringLiteral("Extension"), entry.key[1]);
            m_writer.attribute(QStringLiteral("Table"), entry.key[2]);
            m_writer.attribute(QStringLiteral("Object"), entry.key[3]);
            m_writer.attribute(QStringLiteral("Name"), entry.key[4]);
            // The type goes beside the value because the text alone is ambiguous: 1 could be an
            // Integer, an Int64, a Double or a String.
            m_writer.attribute(QStringLiteral("Type"), variantTypeName(entry.value));
            m_writer.attribute(QStringLiteral("Value"), variantText(entry.value));
            m_writer.endElement();
        }
        // Phrase keys also have five parts by position: kind, language, table, object and
        // attribute. The reader puts them together in this order again.
        for (const auto& entry : project.Language()->store().entries()) {
            m_writer.startElement(QStringLiteral("Phrase"));
            m_writer.attribute(QStringLiteral("Kind"), entry.key[0]);
            m_writer.attribute(QStringLiteral("Lang"), entry.key[1]);
            m_writer.attribute(QStringLiteral("Table"), entry.key[2]);
            m_writer.attribute(QStringLiteral("Object"), entry.key[3]);
            m_writer.attribute(QStringLiteral("Attribute"), entry.key[4]);
            m_writer.attribute(QStringLiteral("Text"), entry.value);
            m_writer.endElement();
        }
        for (const auto& entry : project.locales().entries()) {
            m_writer.startElement(QStringLiteral("Locale"));
            m_writer.attribute(QStringLiteral("Id"), entry.key[0]);
            m_writer.attribute(QStringLiteral("Json"), entry.value);
            m_writer.endElement();
        }
    }
    // One check serves all the sections above: after a failure they only stop early, and the
    // message waits in m_error until here.
    if (!ok) {
        *error = m_error;
        return false;
    }
    m_writer.endDocument();
    *out = m_writer.data();
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Reading

// The reader below takes its elements from one of two sources: the quick reader of the subset of
// XML the writer produces, tried first, or the general XML reader, which reads any file the quick
// reader declined (and every file that fails) again from the start, so that its answers and
// messages stand.
class ElementSource
{
public:
    virtual ~ElementSource() = default;
    // Moves to the next child of the current element, or to the element's end when there is none,
    // and then returns false. An error gives false as well, so a loop on this call has to ask
    // hasError afterwards.
    virtual bool readNextStartElement() = 0;
    virtual bool hasError() const = 0;
    virtual QString errorString() const = 0;
    virtual qint64 lineNumber() const = 0;
    virtual qint64 columnNumber() const = 0;
    // The view belongs to the current element; text that is needed after moving on has to be
    // copied.
    virtual QStringView name() const = 0;
    virtual qsizetype attributeCount() const = 0;
    virtual QStringView attributeName(qsizetype i) const = 0;
    virtual QStringView attributeValue(qsizetype i) const = 0;
    // The value of the attribute of that qualified name, empty when there is none.
    virtual QStringView attributeValue(const QString& qualifiedName) const = 0;
    // After the root element: reads what follows it.
    virtual void readToEnd() = 0;
};

class StreamSource : public ElementSource
{
public:
    explicit StreamSource(const QByteArray& data) : m_reader(data) {}
    bool readNextStartElement() override
    {
        if (!m_reader.readNextStartElement())
            return false;
        // The list is fetched once for each element and kept, so that look-ups by index do not
        // copy it every time.
        m_attributes = m_reader.attributes();
        return true;
    }
    bool hasError() const override { return m_reader.hasError(); }
    QString errorString() const override { return m_reader.errorString(); }
    qint64 lineNumber() const override { return m_reader.lineNumber(); }
    qint64 columnNumber() const override { return m_reader.columnNumber(); }
    QStringView name() const override { return m_reader.name(); }
    qsizetype attributeCount() const override { return m_attributes.size(); }
    QStringView attributeName(qsizetype i) const override { return m_attributes[i].name(); }
    QStringView attributeValue(qsizetype i) const override { return m_attributes[i].value(); }
    QStringView attributeValue(const QString& qualifiedName) const override
    {
        return m_attributes.value(qualifiedName);
    }
    void readToEnd() override
    {
        // Reading to the end brings out errors behind the root element, such as stray text or a
        // second root, that no earlier step would meet.
        while (!m_reader.atEnd())
            m_reader.readNext();
    }

private:
    QXmlStreamReader m_reader;
    QXmlStreamAttributes m_attributes;
};

// Positions are never reported from here: a file the quick reader fails on is read again.
class QuickSource : public ElementSource
{
public:
    explicit QuickSource(const QByteArray& data) : m_reader(data) {}
    bool readNextStartElement() override { return m_reader.readNextStartElement(); }
    // A document the quick reader declines counts as an error here. ProjectReader then stops, and
    // readQuick returns nothing.
    bool hasError() const override { return m_reader.declined(); }
    QString errorString() const override { return QStringLiteral("declined by the quick reader"); }
    qint64 lineNumber() const override { return 0; }
    qint64 columnNumber() const override { return 0; }
    QStringView name() const override { return m_reader.name(); }
    qsizetype attributeCount() const override { return m_reader.attributeCount(); }
    QStringView attributeName(qsizetype i) const override { return m_reader.attributeName(i); }
    QStringView attributeValue(qsizetype i) const override { return m_reader.attributeValue(i); }
    QStringView attributeValue(const QString& qualifiedName) const override
    {
        for (qsizetype i = 0; i < m_reader.attributeCount(); ++i) {
            if (m_reader.attributeName(i) == qualifiedName)
                return m_reader.attributeValue(i);
        }
        return {};
    }
    void readToEnd() override { m_reader.readToEnd(); }

private:
    QuickXmlReader m_reader;
};

// One attribute as the reader uses it: the name without any .b64 ending, and the value as a view
// either into the element source or into m_decoded.
struct AttributeText
{
    QStringView name;
    QStringView value;
};

// Builds a project by descending from the root to its children, then to tables and to their
// fields, charts and dashboard items. Each step returns false at the first problem and its callers
// pass that up, so a half-built project is not handed out. The methods share one reading position:
// a step that succeeds must have read its element to the end, or the parent's loop would take up
// the wrong element.
class ProjectReader
{
public:
    ProjectReader(ElementSource& source, SecretKeyProvider& keys, QString projectFile,
                  std::optional<std::vector<SecretKey>>& openingKeys)
        : m_reader(source), m_keys(keys), m_projectFile(std::move(projectFile)), m_openingKeys(openingKeys)
    {
    }

    LumReadResult read();

private:
    bool fail(const QString& reason);
    // The element's attributes in their order, ".b64" forms decoded; repeated names are refused.
    // The texts stay valid until the next element is read.
    bool attributes(std::vector<AttributeText>* result);
    bool readValues(FENObject& object, const QStringList& skipped = {});
    const PropDef* findProperty(ObjectKind kind, QStringView name);
    bool plainAttributes(const QStringList& allowed, QHash<QString, QString>* values);
    bool expectNoChildren();
    bool readSettings(FENObject& object, const QString& element, const QString& valueName);
    bool readVariables();
    bool readDatabase(FENDatabase& database);
    bool readTable(FENDatabase& database);
    bool readTableChild(FENTable& table);
    bool readRootChild();
    QString elementName() const { return m_reader.name().toString(); }

    ElementSource& m_reader;
    SecretKeyProvider& m_keys;
    QString m_projectFile;
    std::optional<std::vector<SecretKey>>& m_openingKeys; // fetched once for both readings
    // Shared by readValues and plainAttributes to reuse its memory; the next call of either
    // overwrites it.
    std::vector<AttributeText> m_attributes;
    std::vector<QString> m_decoded; // the ".b64" values of the current element
    // The properties of the last element of each kind in the order met, and where the current
    // element stands in them: elements of one kind mostly carry the same attributes.
    std::array<std::vector<const PropDef*>, objectKindCount> m_lastProperties;
    std::vector<const PropDef*> m_properties;
    std::size_t m_expected = 0;
    std::shared_ptr<FENProject> m_project;
    // Secrets no key could open, each as its property name and the reason. They do not fail the
    // reading and are handed over in the result.
    QStringList m_unopened;
    QString m_error;
    bool m_variablesRead = false;
};

// Records a message with the current position and returns false, so that a caller can end with it
// in one statement. Only the first message is kept, because it names the place where the trouble
// began.
bool ProjectReader::fail(const QString& reason)
{
    if (m_error.isEmpty())
        m_error = QStringLiteral("line %1, column %2: %3")
                      .arg(m_reader.lineNumber())
                      .arg(m_reader.columnNumber())
                      .arg(reason);
    return false;
}

bool ProjectReader::attributes(std::vector<AttributeText>* result)
{
    const qsizetype count = m_reader.attributeCount();
    result->clear();
    result->reserve(std::size_t(count));
    m_decoded.clear();
    // Elements hold a few dozen attributes at most: comparing with the ones before is cheaper than
    // hashing every name, and a set takes over only for an element with very many.
    constexpr qsizetype linearLimit = 32;
    QSet<QStringView> seen;
    for (qsizetype i = 0; i < count; ++i) {
        QStringView name = m_reader.attributeName(i);
        QStringView value = m_reader.attributeValue(i);
        // The cheap tests on length and last character spare most names the full comparison. The
        // name must have at least the four characters of the suffix; Caption.b64 becomes Caption.
        if (name.size() >= 4 && name.back() == u'4' && name.endsWith(b64Suffix)) {
            name.chop(b64Suffix.size());
            // Decoding is strict: a character outside the base64 alphabet fails the attribute,
            // where the default mode would skip it.
            const auto decoded =
                QByteArray::fromBase64Encoding(value.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                return fail(QStringLiteral("attribute %1 of element %2 is not valid base64")
                                .arg(name, elementName()));
            auto text = textFromBytes(*decoded);
            if (!text)
                return fail(QStringLiteral("attribute %1 of element %2 does not hold UTF-8 text")
                                .arg(name, elementName()));
            // Moving a string keeps its characters where they are, so the view stays valid.
            m_decoded.push_back(std::move(*text));
            value = m_decoded.back();
        }
        // Names are compared after the suffix is cut off, so Caption and Caption.b64 on one
        // element count as a repeat. To an XML parser these are two different names.
        bool repeated = false;
        if (count <= linearLimit) {
            for (const AttributeText& earlier : std::as_const(*result)) {
                if (earlier.name == name) {
                    repeated = true;
                    break;
                }
            }
        } else {
            // The count is fixed for the element, so with more than 32 attributes every name goes
            // through the set from the first one on.
            repeated = seen.contains(name);
            seen.insert(name);
        }
        if (repeated)
            return fail(QStringLiteral("attribute %1 appears twice on element %2").arg(name, elementName()));
        result->push_back({name, value});
    }
    return true;
}

const PropDef* ProjectReader::findProperty(ObjectKind kind, QStringView name)
{
    // The attribute the last element of the kind had next is compared first; a look-up by name
    // takes over for others, and the next expected attribute moves on past the one found.
    const std::vector<const PropDef*>& last = m_lastProperties[std::size_t(kind)];
    if (m_expected < last.size() && last[m_expected]->name == name)
        return last[m_expected++];
    const PropDef* def = PropertyCatalogue::instance().findExact(kind, name);
    // Suppose the last element had four attributes and this one lacks the second. The first
    // matches and m_expected becomes 1; the third misses there, is looked up by name, is found at
    // index 2, and m_expected becomes 3, so the fourth matches directly again. The search covers
    // four places at most. If it finds nothing, m_expected stays, so an extra attribute does not
    // disturb the ones after it.
    for (std::size_t i = m_expected; def && i < last.size() && i < m_expected + 4; ++i) {
        if (last[i] == def) {
            m_expected = i + 1;
            break;
        }
    }
    return def;
}

// Fills an object from the attributes of the current element. Names in skipped are passed over. An
// unknown attribute, one that is not stored, or a value that does not parse fails the reading
// instead of being dropped unnoticed. The children of the element are left to the caller.
bool ProjectReader::readValues(FENObject& object, const QStringList& skipped)
{
    if (!attributes(&m_attributes))
        return false;
    m_properties.clear();
    m_expected = 0;
    // The guard runs on every way out and makes the properties just met the expectation for the
    // next element of this kind. The swap leaves the old list in m_properties, whose memory is
    // used again after the next clear.
    const auto remember =
        qScopeGuard([&] { m_lastProperties[std::size_t(object.kind())].swap(m_properties); });
    for (const auto& [name, text] : m_attributes) {
        if (!skipped.isEmpty() && skipped.contains(name))
            continue;
        const PropDef* def = findProperty(object.kind(), name);
        if (!def)
            return fail(QStringLiteral("unknown attribute %1 on element %2").arg(name, elementName()));
        m_properties.push_back(def);
        if (!def->isStored())
            return fail(QStringLiteral("attribute %1 on element %2 is not kept in project files")
                            .arg(name, elementName()));
        // Only a sealed text takes this branch. Any other text of a secret property is read
        // further down like an ordinary value.
        if (def->is(PropFlag::Secret) && SecretCipher::isSealed(text.toString())) {
            const QString sealed = text.toString();
            // The provider is asked at the first sealed value, so a file without one is read
            // without any keys.
            if (!m_openingKeys)
                m_openingKeys = m_keys.openingKeys(m_projectFile);
            QString reason;
            const auto plain = SecretCipher::open(sealed, *m_openingKeys, def->name, &reason);
            if (plain) {
                object.bag().setValue(def->index, PropValue(*plain));
                // The seal is kept beside the plain text, so that writeSecret can put the same
                // bytes back while nothing has changed.
                object.bag().setSealedSecret(def->index, SealedSecret{*plain, sealed, true});
            } else {
                // The property itself stays unset here. The stored seal with its opened flag false
                // is what writeSecret later passes through, so saving the project does not destroy
                // a password that only another key can open.
                object.bag().setSealedSecret(def->index, SealedSecret{QString(), sealed, false});
                m_unopened.append(QStringLiteral("%1 (%2)").arg(def->name, reason));
            }
            continue;
        }
        auto value = valueFromText(def->type, text);
        if (!value)
            return fail(QStringLiteral("attribute %1 on element %2: '%3' is not a valid %4 value")
                            .arg(name, elementName(), text, PropertyCatalogue::typeName(def->type)));
        object.bag().setValue(def->index, std::move(*value));
    }
    return true;
}

// Serves elements that have no catalogue properties, such as FieldPair or Phrase. Names outside
// the allowed list are refused, but a missing one is not: the caller then gets an empty text from
// the hash and has to decide if that will do. Names and values are copied, so they outlast the
// move to the next element.
bool ProjectReader::plainAttributes(const QStringList& allowed, QHash<QString, QString>* values)
{
    if (!attributes(&m_attributes))
        return false;
    for (const auto& [name, value] : m_attributes) {
        if (!allowed.contains(name))
            return fail(QStringLiteral("unknown attribute %1 on element %2").arg(name, elementName()));
        values->insert(name.toString(), value.toString());
    }
    return true;
}

// Ends an element that may have no children. The call that finds none also moves the reader to the
// end of the element, which the parent's loop depends on, so it cannot be left out where children
// are merely unlikely.
bool ProjectReader::expectNoChildren()
{
    if (m_reader.readNextStartElement())
        return fail(QStringLiteral("unexpected element %1").arg(elementName()));
    return !m_reader.hasError();
}

// Reads one free setting or variable, the counterpart of writeExtras. The name must be present and
// new to the object, while a missing value is taken as an empty text.
bool ProjectReader::readSettings(FENObject& object, const QString& element, const QString& valueName)
{
    if (m_reader.name() != element)
        return fail(QStringLiteral("unexpected element %1").arg(elementName()));
    QHash<QString, QString> values;
    if (!plainAttributes({QStringLiteral("Name"), valueName}, &values))
        return false;
    const QString name = values.value(QStringLiteral("Name"));
    if (name.isEmpty())
        return fail(QStringLiteral("element %1 has no name").arg(element));
    if (object.bag().hasExtra(name))
        return fail(QStringLiteral("setting %1 appears twice").arg(name));
    object.bag().setExtra(name, values.value(valueName));
    return expectNoChildren();
}

bool ProjectReader::readVariables()
{
    if (!readValues(m_project->variables()))
        return false;
    while (m_reader.readNextStartElement()) {
        if (!readSettings(m_project->variables(), QStringLiteral("Variable"), QStringLiteral("Value")))
            return false;
    }
    // The loop ends both at the closing tag and on a read error; only this test tells them apart.
    return !m_reader.hasError();
}

bool ProjectReader::readTableChild(FENTable& table)
{
    // Read before anything moves the reader on.
    const QStringView name = m_reader.name();
    if (name == u"Setting")
        return readSettings(table, QStringLiteral("Setting"), QStringLiteral("Value"));
    if (name == u"Field") {
        auto field = std::make_shared<FENField>(table.context());
        if (!readValues(*field))
            return false;
        if (field->FldName().isEmpty())
            return fail(QStringLiteral("a field of %1 has no name").arg(table.TblName()));
        // Asked before the field is added, as otherwise it would find itself.
        if (table.Fields()->contains(field->FldName()))
            return fail(
                QStringLiteral("field %1 of %2 appears twice").arg(field->FldName(), table.TblName()));
        while (m_reader.readNextStartElement()) {
            if (!readSettings(*field, QStringLiteral("Setting"), QStringLiteral("Value")))
                return false;
        }
        // Appended in file order. readTable sorts once when the children are complete, instead of
        // after each one.
        table.Fields()->appendUnsorted(field);
        return !m_reader.hasError();
    }
    if (name == u"Chart") {
        auto chart = std::make_shared<FENChart>(table.context());
        if (!readValues(*chart))
            return false;
        if (chart->ChartName().isEmpty())
            return fail(QStringLiteral("a chart of %1 has no name").arg(table.TblName()));
        if (table.Charts()->contains(chart->ChartName()))
            return fail(
                QStringLiteral("chart %1 of %2 appears twice").arg(chart->ChartName(), table.TblName()));
        while (m_reader.readNextStartElement()) {
            if (!readSettings(*chart, QStringLiteral("Setting"), QStringLiteral("Value")))
                return false;
        }
        table.Charts()->appendUnsorted(chart);
        return !m_reader.hasError();
    }
    if (name == u"Dashboard") {
        auto item = std::make_shared<FENDashboard>(table.context());
        if (!readValues(*item))
            return false;
        // Names are compared one by one, without regard to case. An empty name is accepted once; a
        // second empty one counts as a repeat.
        for (const auto& other : table.dashboards()) {
            if (other->Name().compare(item->Name(), Qt::CaseInsensitive) == 0)
                return fail(QStringLiteral("dashboard item %1 of %2 appears twice")
                                .arg(item->Name(), table.TblName()));
        }
        table.appendDashboard(item);
        return expectNoChildren();
    }
    return fail(QStringLiteral("unexpected element %1").arg(name));
}

// Reads one object with its children and adds it to the database only when it is complete. The
// name comes from the attributes, so the checks for an empty or repeated name run before any child
// is read.
bool ProjectReader::readTable(FENDatabase& database)
{
    if (m_reader.name() != u"Table")
        return fail(QStringLiteral("unexpected element %1").arg(elementName()));
    auto table = FENTable::create(m_project->context());
    if (!readValues(*table))
        return false;
    if (table->TblName().isEmpty())
        return fail(QStringLiteral("an object has no name"));
    if (database.Tables()->contains(table->TblName()))
        return fail(QStringLiteral("object %1 appears twice").arg(table->TblName()));
    while (m_reader.readNextStartElement()) {
        if (!readTableChild(*table))
            return false;
    }
    if (m_reader.hasError())
        return false;
    // The children may stand in any order in the file, so sorting has to wait until the last one
    // is in.
    table->Fields()->sortByOrder();
    table->Charts()->sortByOrder();
    database.Tables()->appendUnsorted(table);
    return true;
}

bool ProjectReader::readDatabase(FENDatabase& database)
{
    if (!readValues(database))
        return false;
    // Every child of Database is handed to readTable, which refuses any element other than Table.
    while (m_reader.readNextStartElement()) {
        if (!readTable(database))
            return false;
    }
    if (m_reader.hasError())
        return false;
    database.Tables()->sortByOrder();
    return true;
}

// Reads one child of the root element. No order of the sections is enforced. ProjectVariables and
// Database may appear once each; the other kinds may appear many times, as long as their names or
// keys differ.
bool ProjectReader::readRootChild()
{
    // Read before anything moves the reader on.
    const QStringView name = m_reader.name();
    if (name == u"ProjectVariables") {
        if (m_variablesRead)
            return fail(QStringLiteral("the project variables appear twice"));
        // A flag is needed because the variables object exists whether or not its element was met,
        // whereas for the database DB() itself gives the answer.
        m_variablesRead = true;
        return readVariables();
    }
    if (name == u"Database") {
        if (m_project->DB())
            return fail(QStringLiteral("the project has two databases"));
        return readDatabase(*m_project->createDatabase());
    }
    if (name == u"LinkDatabase") {
        auto link = std::make_shared<FENDatabase>(m_project->context(), true);
        if (!readValues(*link))
            return false;
        // The DBID is what linked databases are told apart by in the next check, so an empty one
        // cannot be accepted.
        if (link->DBID().isEmpty())
            return fail(QStringLiteral("a linked database has no DBID"));
        if (m_project->LINKDBS()->contains(link->DBID()))
            return fail(QStringLiteral("linked database %1 appears twice").arg(link->DBID()));
        m_project->LINKDBS()->appendUnsorted(link);
        return expectNoChildren();
    }
    if (name == u"MasterDetail") {
        auto relationship = std::make_shared<FENMasterDetail>(m_project->context());
        if (!readValues(*relationship))
            return false;
        // A relationship is identified by its master and detail table, so a pair of tables linked
        // by several fields needs one element with several FieldPair children, not several
        // elements.
        if (m_project->MasterDetailItem(relationship->MasterTable(), relationship->DetailTable()))
            return fail(QStringLiteral("relationship %1 - %2 appears twice")
                            .arg(relationship->MasterTable(), relationship->DetailTable()));
        while (m_reader.readNextStartElement()) {
            if (m_reader.name() != u"FieldPair")
                return fail(QStringLiteral("unexpected element %1").arg(elementName()));
            QHash<QString, QString> values;
            if (!plainAttributes({QStringLiteral("Master"), QStringLiteral("Detail")}, &values))
                return false;
            // AddRelation refuses a pair by returning false. A missing Master or Detail attribute
            // arrives here as an empty text, since plainAttributes does not insist on it.
            if (!relationship->AddRelation(values.value(QStringLiteral("Master")),
                                           values.value(QStringLiteral("Detail"))))
                return fail(QStringLiteral("a field pair is empty or appears twice"));
            if (!expectNoChildren())
                return false;
        }
        m_project->masterDetails().appendUnsorted(relationship);
        return !m_reader.hasError();
    }
    if (name == u"Menu") {
        auto menu = std::make_shared<FENMenu>(m_project->context());
        if (!readValues(*menu))
            return false;
        if (m_project->MenuHasId(menu->MenuId()))
            return fail(QStringLiteral("menu item %1 appears twice").arg(menu->MenuId()));
        m_project->menus()->append(menu);
        return expectNoChildren();
    }
    if (name == u"Script") {
        auto script = std::make_shared<FENCustomScript>(m_project->context());
        if (!readValues(*script))
            return false;
        if (m_project->ScriptExist(script->key()))
            return fail(QStringLiteral("a script appears twice"));
        m_project->appendLoadedScript(script);
        return expectNoChildren();
    }
    if (name == u"Extension") {
        auto extension = std::make_shared<FENExtension>(m_project->context());
        if (!readValues(*extension))
            return false;
        if (extension->Name().isEmpty() || m_project->Extensions()->contains(extension->Name()))
            return fail(QStringLiteral("an extension has no name or appears twice"));
        m_project->Extensions()->appendUnsorted(extension);
        return expectNoChildren();
    }
    if (name == u"ExtensionAttribute") {
        QHash<QString, QString> values;
        const QStringList allowed{QStringLiteral("Level"), QStringLiteral("Extension"),
                                  QStringLiteral("Table"), QStringLiteral("Object"),
                                  QStringLiteral("Name"),  QStringLiteral("Type"),
                                  QStringLiteral("Value")};
        if (!plainAttributes(allowed, &values))
            return false;
        ExtensionLevel level;
        if (!ExtensionAttributes::levelFromName(values.value(QStringLiteral("Level")), &level))
            return fail(QStringLiteral("unknown extension attribute level '%1'")
                            .arg(values.value(QStringLiteral("Level"))));
        const auto value =
            variantFromText(values.value(QStringLiteral("Type")), values.value(QStringLiteral("Value")));
        if (!value)
            return fail(QStringLiteral("extension attribute %1 has a value that does not suit its type")
                            .arg(values.value(QStringLiteral("Name"))));
        // The level is written into the key by levelName, not copied from the file, so the key
        // holds the program's own spelling. The order of the five parts is the one
        // ProjectWriter::write takes apart.
        const QStringList key{ExtensionAttributes::levelName(level),
                              values.value(QStringLiteral("Extension")),
                              values.value(QStringLiteral("Table")), values.value(QStringLiteral("Object")),
                              values.value(QStringLiteral("Name"))};
        if (m_project->extensionAttributes().store().find(key))
            return fail(QStringLiteral("extension attribute %1 appears twice").arg(key.join(u'/')));
        m_project->extensionAttributes().setLoaded(key, *value);
        return expectNoChildren();
    }
    if (name == u"Phrase") {
        QHash<QString, QString> values;
        const QStringList allowed{QStringLiteral("Kind"),      QStringLiteral("Lang"),
                                  QStringLiteral("Table"),     QStringLiteral("Object"),
                                  QStringLiteral("Attribute"), QStringLiteral("Text")};
        if (!plainAttributes(allowed, &values))
            return false;
        PhraseKind kind;
        if (!FENLanguage::kindFromName(values.value(QStringLiteral("Kind")), &kind))
            return fail(QStringLiteral("unknown phrase kind '%1'").arg(values.value(QStringLiteral("Kind"))));
        // As with extension attributes, the first part is the program's own name for the kind, and
        // the order of the parts must match the writer's.
        const QStringList key{FENLanguage::kindName(kind), values.value(QStringLiteral("Lang")),
                              values.value(QStringLiteral("Table")), values.value(QStringLiteral("Object")),
                              values.value(QStringLiteral("Attribute"))};
        if (m_project->Language()->store().find(key))
            return fail(QStringLiteral("phrase %1 appears twice").arg(key.join(u'/')));
        m_project->Language()->setLoaded(key, values.value(QStringLiteral("Text")));
        return expectNoChildren();
    }
    if (name == u"Locale") {
        QHash<QString, QString> values;
        if (!plainAttributes({QStringLiteral("Id"), QStringLiteral("Json")}, &values))
            return false;
        const QStringList key{values.value(QStringLiteral("Id"))};
        // The look-up ignores case, so en-us after en-US counts as the same locale and is refused.
        if (m_project->locales().find(key))
            return fail(QStringLiteral("locale %1 appears twice").arg(key.first()));
        m_project->locales().set(key, values.value(QStringLiteral("Json")));
        return expectNoChildren();
    }
    // No branch has moved the reader when this is reached, so the name is still that of the
    // current element.
    return fail(QStringLiteral("unexpected element %1").arg(name));
}

// Reads the whole document and returns either a project or an error. The project stays in the
// loading state until it is complete and sorted. Secrets that could not be opened do not count as
// a failure; they are listed beside the project. A reader serves one document, as its error and
// its other state are not reset here.
LumReadResult ProjectReader::read()
{
    LumReadResult result;
    m_project = std::make_shared<FENProject>();
    // Set before the first value goes in, so that the whole filling of the project happens in the
    // loading state.
    m_project->context()->loading = true;
    bool ok = false;
    if (!m_reader.readNextStartElement()) {
        if (m_reader.hasError())
            fail(m_reader.errorString());
        else
            fail(QStringLiteral("the file holds no XML document"));
    } else if (m_reader.name() != u"Project") {
        fail(QStringLiteral("the file is not a project file (its root element is %1)").arg(elementName()));
    } else {
        // The version is taken from the element directly, ahead of readValues. A file in a newer
        // format thus gets the message about its version, not one about an attribute this program
        // does not know.
        const QString version = m_reader.attributeValue(QStringLiteral("FormatVersion")).toString();
        bool numeric = false;
        const int number = version.toInt(&numeric);
        if (!numeric || number < 1)
            fail(QStringLiteral("the project element has no valid FormatVersion"));
        else if (number > lumFormatVersion)
            fail(QStringLiteral("the file was written by a newer version of the program (format %1)")
                     .arg(number));
        // A report project of the sibling generators names the version of the program that wrote it
        // on the same element; the project does not keep it.
        else if (readValues(*m_project, {QStringLiteral("FormatVersion"), QStringLiteral("Version")})) {
            ok = true;
            // Each successful call has read its element to the end, so the next step finds the
            // following sibling or the end of the root.
            while (ok && m_reader.readNextStartElement())
                ok = readRootChild();
            if (ok && m_reader.hasError())
                ok = fail(m_reader.errorString());
            if (ok) {
                // The end of the root is not yet the end of the data; what follows has to be
                // well-formed as well before the project is accepted.
                m_reader.readToEnd();
                if (m_reader.hasError())
                    ok = fail(m_reader.errorString());
            }
        }
    }
    // Some steps return false on a read error without calling fail. They get their message here,
    // so that a failed reading does not end with an empty error.
    if (!ok && m_error.isEmpty())
        fail(m_reader.hasError() ? m_reader.errorString() : QStringLiteral("the file could not be read"));
    if (!ok) {
        result.error = m_error;
        return result;
    }
    // Tables, fields and charts were sorted when their parent element ended. These two lists
    // belong to the project itself, so their turn comes after the root is read.
    m_project->masterDetails().sort();
    m_project->LINKDBS()->sortByOrder();
    m_project->context()->loading = false;
    // Cleared last, after filling and sorting, so that a project just opened does not count as
    // changed.
    m_project->context()->dirty = false;
    result.project = m_project;
    result.unopenedSecrets = m_unopened;
    return result;
}

} // namespace

// ---------------------------------------------------------------------------------------------------

LumXmlWriter::LumXmlWriter() : m_writer(&m_data)
{
    m_writer.setAutoFormatting(true);
    m_writer.setAutoFormattingIndent(1);
}

// Leaves the root element open, so attributes for it can follow at once; endDocument closes it.
void LumXmlWriter::startDocument(const QString& rootName)
{
    m_writer.writeStartDocument();
    m_writer.writeStartElement(rootName);
}

void LumXmlWriter::startElement(const QString& name)
{
    m_writer.writeStartElement(name);
}

// Has to come after startElement and before any child, since attributes belong to the start tag. A
// text XML cannot carry goes out as base64 under the name with .b64 added: a Caption holding the
// single character 0x01 becomes Caption.b64 with the value AQ==. ProjectReader::attributes undoes
// both steps.
void LumXmlWriter::attribute(const QString& name, const QString& value)
{
    if (isXmlText(value))
        m_writer.writeAttribute(name, value);
    else
        m_writer.writeAttribute(name + b64Suffix, QString::fromLatin1(textToBytes(value).toBase64()));
}

void LumXmlWriter::endElement()
{
    m_writer.writeEndElement();
}

void LumXmlWriter::endDocument()
{
    // Closes the root from startDocument, so the inner elements must all have been ended by now.
    m_writer.writeEndElement();
    m_writer.writeEndDocument();
}

// QSaveFile writes to a temporary file and moves it to the path only on commit, so after a failed
// write the previous file is still there unchanged. error must point to a string, which is set
// only on failure.
bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    // A short count is a failure too, not only the -1 for an error; otherwise a truncated file
    // could replace a whole one.
    if (file.write(data) != data.size()) {
        *error = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        file.cancelWriting();
        return false;
    }
    // Data may still be buffered after write, so an error such as a full disk can show only here.
    // The file must not be reported as saved before commit succeeds.
    if (!file.commit()) {
        *error = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

namespace LumFormat {

// Each call uses a new writer, so no key, salt or error carries over from one document to the
// next.
bool write(const FENProject& project, SecretKeyProvider& keys, const QString& projectFile, bool settingsOnly,
           QByteArray* out, QString* error)
{
    ProjectWriter writer(keys, projectFile, settingsOnly);
    return writer.write(project, out, error);
}

// Gives nothing on any failure, whether the quick reader declined the XML or the project in it was
// refused. The caller cannot tell which and needs readFull for the message. openingKeys may be
// null, and the keys are then looked up for this call alone.
std::optional<LumReadResult> readQuick(const QByteArray& data, SecretKeyProvider& keys,
                                       const QString& projectFile,
                                       std::optional<std::vector<SecretKey>>* openingKeys)
{
    // Declared ahead of the reader, which may hold a reference to it while reading.
    std::optional<std::vector<SecretKey>> ownKeys;
    QuickSource source(data);
    ProjectReader reader(source, keys, projectFile, openingKeys ? *openingKeys : ownKeys);
    LumReadResult result = reader.read();
    if (!result.project)
        return std::nullopt;
    return result;
}

// Reads with the general XML reader and returns either a project or the error to show. As in
// readQuick, openingKeys may be null.
LumReadResult readFull(const QByteArray& data, SecretKeyProvider& keys, const QString& projectFile,
                       std::optional<std::vector<SecretKey>>* openingKeys)
{
    // A project file nests a few levels (project, database, table, field, setting).
    const auto refusal = [&data]() -> std::optional<LumReadResult> {
        const auto problem = platform::checkXmlDocument(data, 32);
        if (!problem)
            return std::nullopt;
        LumReadResult refused;
        refused.error = QStringLiteral("line %1, column %2: the file %3")
                            .arg(problem->line)
                            .arg(problem->column)
                            .arg(problem->message);
        return refused;
    };
    // The reader takes no element deeper than a setting and stops at the first one it does not expect,
    // so a file it reads whole cannot nest too deep: the depth pass, a second parse of the whole file,
    // is only needed to name the refusal of a file the reader turned down. A file with NUL bytes (or
    // in a wide encoding) keeps the check first.
    if (data.contains('\0')) {
        if (auto refused = refusal())
            return *refused;
    }
    std::optional<std::vector<SecretKey>> ownKeys;
    StreamSource source(data);
    ProjectReader reader(source, keys, projectFile, openingKeys ? *openingKeys : ownKeys);
    LumReadResult result = reader.read();
    if (!result.project) {
        // If the check finds a problem, its message replaces the reader's, so a file nested too
        // deep is reported as such and not as an unexpected element. If it finds none, the
        // reader's own error stands.
        if (auto refused = refusal())
            return *refused;
    }
    return result;
}

LumReadResult read(const QByteArray& data, SecretKeyProvider& keys, const QString& projectFile)
{
    // The keys that open the project's secrets are looked up once, should the file be read twice.
    std::optional<std::vector<SecretKey>> openingKeys;
    if (auto quick = readQuick(data, keys, projectFile, &openingKeys))
        return std::move(*quick);
    // Keys the first attempt fetched are found again here. An empty list counts as fetched too, so
    // a provider without keys is not asked a second time.
    return readFull(data, keys, projectFile, &openingKeys);
}

} // namespace LumFormat

} // namespace qelvo
