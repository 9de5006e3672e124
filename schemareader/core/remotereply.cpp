/*
 * Turns the text of a schema script's reply into lists, typed tables or an error text. parseReply
 * reads the XML into plain elements; the three readRemote functions call it, let replyFailure
 * decide whether the reply is usable, and then copy or convert what was read. Columns get their
 * types in convertRemoteTable, where an AttributeReader per field remembers the first bad
 * attribute so that one check covers a run of reads. Error texts may quote the reply as it came
 * until the readRemote functions scrub them, so another caller of parseReply or convertRemoteTable
 * has to scrub them as well.
 */
#include "schemareader/core/remotereply.h"

#include "schemareader/core/adotypes.h"
#include "schemareader/core/defaultvalues.h"
#include "schemareader/core/mysqltypes.h"
#include "schemareader/core/serverversion.h"
#include "schemareader/core/sqltext.h"
#include "schemareader/core/typemapping.h"
#include "schemareader/core/valuelist.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace orlenta {

namespace {

const QString rootName = QStringLiteral("mirelock");

QMap<QString, QString> attributesOf(const QXmlStreamReader& xml)
{
    // The key is the name without its namespace prefix; a later attribute with the same key
    // replaces the earlier one.
    QMap<QString, QString> attributes;
    for (const QXmlStreamAttribute& attribute : xml.attributes()) {
        attributes.insert(attribute.name().toString(), attribute.value().toString());
    }
    return attributes;
}

// Only the first child of a name counts, as with a data binding that reads
// one child per accessor.
void readFields(QXmlStreamReader& xml, RemoteTableElement& table)
{
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("field")) {
            table.fields.append(RemoteFieldElement{attributesOf(xml)});
        }
        // Reading the attributes does not move the reader, so a field element is skipped to its
        // end like any other. Without this the loop would take the end tag of the first childless
        // field for the end of the list.
        xml.skipCurrentElement();
    }
}

// Expects the reader on the table's start tag and leaves it on the matching end tag, which the
// loop in readRoot needs to go on to the next sibling.
RemoteTableElement readTable(QXmlStreamReader& xml)
{
    RemoteTableElement table;
    // Taken before the loop moves on, because the reader offers only the attributes of the current
    // start tag.
    table.attributes = attributesOf(xml);
    bool haveError = false;
    bool haveFields = false;
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("error") && !haveError) {
            haveError = true;
            table.error = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (xml.name() == QLatin1String("fields") && !haveFields) {
            haveFields = true;
            readFields(xml, table);
        } else {
            xml.skipCurrentElement();
        }
    }
    return table;
}

// Unknown elements and repeats of a known one are skipped whole. The optional serverVersion is its
// own seen flag, as even an empty element sets it; the others need a bool, because an empty text
// or list does not tell whether the element was there.
void readRoot(QXmlStreamReader& xml, MirelockReply& document)
{
    bool haveError = false;
    bool haveDatabases = false;
    bool haveTables = false;
    while (xml.readNextStartElement()) {
        const auto name = xml.name();
        if (name == QLatin1String("serverversion") && !document.serverVersion) {
            document.serverVersion = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (name == QLatin1String("error") && !haveError) {
            haveError = true;
            document.error = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (name == QLatin1String("databases") && !haveDatabases) {
            haveDatabases = true;
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("database")) {
                    document.databases.append(xml.readElementText(QXmlStreamReader::IncludeChildElements));
                } else {
                    xml.skipCurrentElement();
                }
            }
        } else if (name == QLatin1String("tables") && !haveTables) {
            haveTables = true;
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("table")) {
                    document.tables.append(readTable(xml));
                } else {
                    xml.skipCurrentElement();
                }
            }
        } else {
            xml.skipCurrentElement();
        }
    }
}

// The first group of the pattern, when it holds more than blanks.
std::optional<QString> pageElement(const QString& reply, const QRegularExpression& pattern)
{
    const QRegularExpressionMatch match = pattern.match(reply);
    if (!match.hasMatch() || trimBlanksAndControls(match.captured(1)).isEmpty()) {
        return std::nullopt;
    }
    return match.captured(1);
}

QString messageForUnreadableReply(const QString& reply, const QString& parserMessage)
{
    // The declaration has to be the very first text, which suits a reply whose leading blanks
    // decodeReplyBody has removed.
    if (reply.startsWith(QLatin1String("<?xml"))) {
        return parserMessage + QLatin1String("\r\n") + reply;
    }
    // Letter case as written: a web server's error page yields its title.
    static const QRegularExpression title(QStringLiteral("<title>([\\s\\S]+)</title>"));
    // The quantifier is greedy: the capture runs to the last closing tag and keeps the markup in
    // between. An opening tag with attributes does not match, and the whole reply is used then.
    static const QRegularExpression body(QStringLiteral("<body>([\\s\\S]+)</body>"));
    if (const auto text = pageElement(reply, title)) {
        return *text;
    }
    if (const auto text = pageElement(reply, body)) {
        return *text;
    }
    return reply.isEmpty() ? emptyResponseMessage() : reply;
}

// Reads the attributes of one field and remembers the first failure.
class AttributeReader
{
public:
    // Keeps a reference to the field, so the element must outlive this object.
    AttributeReader(const QString& tableName, const RemoteFieldElement& field)
        : m_tableName(tableName), m_field(field)
    {
    }

    bool has(const char* name) const { return m_field.attributes.contains(QLatin1String(name)); }
    QString text(const char* name) const { return m_field.attributes.value(QLatin1String(name)); }

    // A bad value is recorded and read as false, so a caller can read several attributes in a row
    // but must look at error() before using any of them. integer() works the same way with 0.
    bool boolean(const char* name)
    {
        const QString value = text(name);
        if (const auto parsed = parseRemoteBoolean(value)) {
            return *parsed;
        }
        fail(name, value, QStringLiteral("a boolean (true, false or a number)"));
        return false;
    }

    qint64 integer(const char* name)
    {
        const QString value = text(name);
        if (const auto parsed = parseRemoteInteger(value)) {
            return *parsed;
        }
        fail(name, value, QStringLiteral("an integer"));
        return 0;
    }

    const QString& error() const { return m_error; }

private:
    void fail(const char* name, const QString& value, const QString& expected)
    {
        // The first failure wins: a field lacking both "size" and "null" is reported for "size",
        // which convertRemoteTable reads earlier.
        if (!m_error.isEmpty()) {
            return;
        }
        const QString where = QStringLiteral("Field \"%1\" of table \"%2\"").arg(text("name"), m_tableName);
        // A missing attribute and an empty one both arrive as an empty value, so only the presence
        // test can tell the two messages apart.
        if (!has(name)) {
            m_error = QStringLiteral("%1 has no attribute \"%2\", which must hold %3.")
                          .arg(where, QLatin1String(name), expected);
        } else {
            // One call with all the arguments replaces the markers in a single pass, so a value
            // that itself contains "%1" is shown unchanged.
            m_error = QStringLiteral("%1: the attribute \"%2\" holds \"%3\", which is not %4.")
                          .arg(where, QLatin1String(name), value, expected);
        }
    }

    QString m_tableName;
    const RemoteFieldElement& m_field;
    QString m_error;
};

// Matches the word anywhere in the text, whereas isPostgreSqlKind wants the whole text to be
// equal.
bool isMySqlKind(const QString& serverType)
{
    return serverType.contains(QLatin1String("MYSQL"), Qt::CaseInsensitive);
}

bool isPostgreSqlKind(const QString& serverType)
{
    return serverType.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0;
}

// Decides which columns must carry the "unsigned" attribute. boolean() fails on a missing
// attribute, so asking for it on other types would reject tables that rightly leave it out.
bool hasUnsignedVariant(int wireType)
{
    return wireType == MySqlTiny || wireType == MySqlShort || wireType == MySqlLong ||
           wireType == MySqlInt24 || wireType == MySqlLongLong;
}

// Blob columns as the script reports them: the size and the binary flag tell
// the text and blob types of each size class apart.
void typeMySqlBlob(FieldData& field, qint64 size, bool binary)
{
    // 255 and 65535 are the last sizes of their classes: 256 gives blob or text, 65536 longblob or
    // longtext. Zero and negative sizes also end in the last branch. Of the text types only
    // tinytext becomes adVarChar.
    if (size >= 1 && size <= 255) {
        field.nativeDataType = MySqlTinyBlob;
        field.dataTypeName = binary ? QStringLiteral("tinyblob") : QStringLiteral("tinytext");
        field.adoDataType = binary ? adLongVarBinary : adVarChar;
    } else if (size >= 256 && size <= 65535) {
        field.nativeDataType = MySqlBlob;
        field.dataTypeName = binary ? QStringLiteral("blob") : QStringLiteral("text");
        field.adoDataType = binary ? adLongVarBinary : adLongVarChar;
    } else {
        field.nativeDataType = MySqlLongBlob;
        field.dataTypeName = binary ? QStringLiteral("longblob") : QStringLiteral("longtext");
        field.adoDataType = binary ? adLongVarBinary : adLongVarChar;
    }
}

QString scrubbed(const QString& text, const RemoteRequest& request)
{
    return scrubMessage(text, request.url);
}

// Empty reply and unreadable reply, shared by the three requests.
std::optional<QString> replyFailure(const QString& reply, const ParsedReply& parsed)
{
    if (reply.isEmpty()) {
        return emptyResponseMessage();
    }
    // This also covers a well-formed reply whose root holds an error text, so a failure reported
    // by the script ends the call just as a parser failure does.
    if (!parsed.error.isEmpty()) {
        return parsed.error;
    }
    if (!parsed.loaded) {
        return emptyResponseMessage();
    }
    return std::nullopt;
}

} // namespace

QString emptyResponseMessage()
{
    return QStringLiteral("Empty response from server.");
}

ParsedReply parseReply(const QString& reply)
{
    ParsedReply result;
    QXmlStreamReader xml(reply);
    QString bindingMessage;
    if (xml.readNextStartElement()) {
        if (xml.name() == rootName) {
            readRoot(xml, result.document);
        } else {
            // Built at once, because name() changes as soon as the reader moves on.
            bindingMessage = QStringLiteral("The reply's document element is \"%1\", not \"%2\".")
                                 .arg(xml.name().toString(), rootName);
        }
    }
    // The whole text must be well-formed, also after the part that was read.
    while (!xml.atEnd() && !xml.hasError()) {
        xml.readNext();
    }
    if (xml.hasError()) {
        // The parser's text is filled in last, so a percent sign with a digit in it is not taken
        // for a marker.
        const QString parserMessage =
            QStringLiteral("The reply is not well-formed XML (line %1, column %2): %3")
                .arg(xml.lineNumber())
                .arg(xml.columnNumber())
                .arg(xml.errorString());
        // Drops what readRoot collected before the fault, so a reply cut off in the middle does
        // not yield half a list.
        result.document = MirelockReply();
        result.error = messageForUnreadableReply(reply, parserMessage);
        return result;
    }
    if (!bindingMessage.isEmpty()) {
        result.error = messageForUnreadableReply(reply, bindingMessage);
        return result;
    }
    // From here loaded is true even if error is set: the document was readable, but the script
    // reported a failure in it.
    result.loaded = true;
    result.error = result.document.error;
    return result;
}

std::optional<bool> parseRemoteBoolean(const QString& text)
{
    const QString value = text.trimmed();
    if (value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    if (value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
        return false;
    }
    // Since the number must pass parseRemoteInteger, one beyond 64 bits counts as malformed and
    // not as true.
    if (const auto number = parseRemoteInteger(value)) {
        return *number != 0;
    }
    return std::nullopt;
}

std::optional<qint64> parseRemoteInteger(const QString& text)
{
    const QString value = text.trimmed();
    if (value.isEmpty()) {
        return std::nullopt;
    }
    // Only ASCII digits after one optional sign get through, so "0x10", "1.5" and "1 000" are
    // refused.
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        const bool sign = i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+'));
        if (!sign && !(c >= QLatin1Char('0') && c <= QLatin1Char('9'))) {
            return std::nullopt;
        }
    }
    bool ok = false;
    const qint64 number = value.toLongLong(&ok, 10);
    // A lone sign passes the loop and fails here, as does 9223372036854775808, one more than a
    // qint64 can hold.
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

// Goes over the fields twice, first for the key names and then to fill the columns. On failure ok
// stays false and the table may be partly filled, so callers test ok before they touch it.
ConvertedTable convertRemoteTable(const RemoteTableElement& element, const QString& serverType)
{
    ConvertedTable result;
    TableData& table = result.table;
    table.name = element.attributes.value(QStringLiteral("name"));
    // The fallback applies only when the attribute is missing; an empty one stays empty.
    table.tableType = element.attributes.value(QStringLiteral("tabletype"), QStringLiteral("TABLE"));
    table.schema = element.attributes.value(QStringLiteral("schema"));
    const bool customView = table.tableType == QLatin1String("CUSTOMVIEW");

    // Only a single-column key is published as the table's key; the columns of
    // a composite key still carry IsPrimaryKey.
    QStringList keyNames;
    for (const RemoteFieldElement& fieldElement : element.fields) {
        AttributeReader attributes(table.name, fieldElement);
        const bool key = attributes.boolean("primarykey");
        if (!attributes.error().isEmpty()) {
            result.error = attributes.error();
            return result;
        }
        if (key) {
            keyNames.append(attributes.text("name"));
        }
    }
    // A custom view publishes no key at all: pkField is empty here and isPrimaryKey false below,
    // whatever its attributes say.
    table.pkField = keyNames.size() == 1 && !customView ? keyNames.first() : QString();

    const bool mySql = isMySqlKind(serverType);
    const bool postgreSql = !mySql && isPostgreSqlKind(serverType);
    const DefaultDialect dialect = defaultDialectFor(serverType);

    for (const RemoteFieldElement& fieldElement : element.fields) {
        AttributeReader attributes(table.name, fieldElement);
        FieldData field;
        field.name = attributes.text("name");
        const QString typeName = attributes.text("type");
        const qint64 size = attributes.integer("size");
        // Keeps the low 32 bits, so a size of 4294967295 is stored as -1 instead of failing.
        field.size = static_cast<qint32>(static_cast<quint32>(static_cast<quint64>(size) & 0xffffffffU));

        if (mySql) {
            if (typeName == QLatin1String("blob")) {
                const bool binary = attributes.boolean("binary");
                // Gets the 64-bit size and not field.size: 4294967396 belongs to the long class,
                // but its low 32 bits are 100 and would select the tiny one.
                typeMySqlBlob(field, size, binary);
            } else {
                field.dataTypeName = typeName;
                field.nativeDataType = MySqlTypeNameToWireType(typeName);
                const bool isUnsigned =
                    hasUnsignedVariant(field.nativeDataType) ? attributes.boolean("unsigned") : false;
                field.adoDataType = RemoteFieldToAdo(typeName, size, isUnsigned);
            }
        } else if (postgreSql) {
            // Only the published name changes; the ADO type is still looked up by the name the
            // script sent.
            field.dataTypeName = typeName == QLatin1String("citext") ? QStringLiteral("text") : typeName;
            field.nativeDataType = -1;
            field.adoDataType = PgTypeToAdo(typeName);
        }

        // For other server types the type name is still empty and both type codes are 0 at this
        // point; the flags from here on are required regardless of the server.
        const bool nullable = attributes.boolean("null");
        const bool key = attributes.boolean("primarykey");
        field.autoIncrement = attributes.boolean("autoincrement");
        field.unique = attributes.boolean("uniquekey");
        field.isPrimaryKey = key && !customView;
        field.readOnly = field.autoIncrement;
        // An empty "table" attribute makes the column read-only, while a missing one says nothing
        // and changes nothing.
        if (attributes.has("table") && attributes.text("table").isEmpty()) {
            field.readOnly = true;
        }
        // The attribute is optional, so its presence is tested first; boolean() alone would report
        // a missing one as a failure.
        if (attributes.has("readonly") && attributes.boolean("readonly")) {
            field.readOnly = true;
        }
        // One check for all the reads above, made before the field is completed and appended,
        // since any of them may have returned a substitute value.
        if (!attributes.error().isEmpty()) {
            result.error = attributes.error();
            return result;
        }

        field.adoAttributes = nullable ? adFldIsNullable | adFldMayBeNull : 0;
        if (!field.readOnly) {
            field.adoAttributes |= adFldUpdatable;
        }
        // A column the user cannot fill is not demanded: a NOT NULL auto-increment key gives
        // required = false.
        field.required = !nullable && !field.autoIncrement && !field.readOnly;
        // Depends on adoDataType, so it has to stay after the typing above.
        field.defaultValue = NormalizeDefault(attributes.text("default"), field.adoDataType, dialect);
        if (field.nativeDataType == MySqlEnum || field.nativeDataType == MySqlSet) {
            field.fieldTagValues = ParseValueList(attributes.text("valuelist"));
        }
        table.fields.append(field);
    }
    result.ok = true;
    return result;
}

RemoteListResult readRemoteListReply(const RemoteRequest& request, const QString& reply, bool withDatabase)
{
    RemoteListResult result;
    // Stored before any check, so a failed call hands the reply back too.
    result.reply = scrubbed(reply, request);
    const ParsedReply parsed = reply.isEmpty() ? ParsedReply() : parseReply(reply);
    if (const auto failure = replyFailure(reply, parsed)) {
        result.error = scrubbed(*failure, request);
        return result;
    }
    // Without the element the version stays 0 and the lists are still read; a version that cannot
    // be read ends the call before any list is filled.
    if (parsed.document.serverVersion) {
        const VersionNumber version = RemoteServerVersion(*parsed.document.serverVersion);
        if (!version.ok) {
            result.error = scrubbed(version.error, request);
            return result;
        }
        result.serverVersion = version.number;
    }
    if (withDatabase) {
        for (const RemoteTableElement& table : parsed.document.tables) {
            RemoteTableEntry entry;
            entry.schema = table.attributes.value(QStringLiteral("schema"));
            entry.name = table.attributes.value(QStringLiteral("name"));
            // Everything but "VIEW" in any letter case counts as a table, a missing type included.
            entry.tableType = table.attributes.value(QStringLiteral("tabletype"))
                                          .compare(QLatin1String("VIEW"), Qt::CaseInsensitive) == 0
                                  ? 2
                                  : 1;
            result.tables.append(entry);
        }
    } else {
        result.databases = parsed.document.databases;
    }
    return result;
}

RemoteTablesResult readRemoteTablesReply(const RemoteRequest& request, const QString& reply,
                                         const QString& serverType, const QString& tableName,
                                         const RemoteTablesProgress& progress)
{
    RemoteTablesResult result;
    result.reply = scrubbed(reply, request);
    const ParsedReply parsed = reply.isEmpty() ? ParsedReply() : parseReply(reply);
    if (const auto failure = replyFailure(reply, parsed)) {
        result.error = scrubbed(*failure, request);
        return result;
    }
    // Called only for an accepted reply, so a hook that opens something here has nothing to close
    // after an earlier failure.
    if (progress.started) {
        progress.started();
    }
    const QList<RemoteTableElement>& tables = parsed.document.tables;
    const qsizetype count = tables.size();
    for (qsizetype i = 0; i < count; ++i) {
        const RemoteTableElement& element = tables.at(i);
        // A table the script could not read ends the whole call, also after
        // tables that were read: the engine gets nothing rather than a part.
        if (!element.error.isEmpty()) {
            result.error = scrubbed(element.error, request);
            result.tables.clear();
            result.hasCollection = false;
            return result;
        }
        const QString name = element.attributes.value(QStringLiteral("name"));
        // The filter follows the error check, so an unreadable table ends the call even if a
        // different one was asked for.
        if (!tableName.isEmpty() && name != tableName) {
            continue;
        }
        result.error.clear();
        if (progress.reading) {
            progress.reading(QStringLiteral("Reading ") + name + QStringLiteral("..."));
        }
        const ConvertedTable converted = convertRemoteTable(element, serverType);
        if (!converted.ok) {
            result.error = scrubbed(converted.error, request);
            continue;
        }
        result.tables.append(converted.table);
        if (progress.percent) {
            // Measures the position in the whole reply: the second of four tables gives (1 + 1) *
            // 100 / 4 = 50. Tables filtered out report nothing, so the last value may stay below
            // 100.
            progress.percent(static_cast<int>((i + 1) * 100 / count));
        }
    }
    // Also reached when no table matched; the caller then gets an empty collection instead of
    // none.
    result.hasCollection = true;
    return result;
}

RemoteViewResult readRemoteViewReply(const RemoteRequest& request, const QString& reply,
                                     const QString& serverType)
{
    RemoteViewResult result;
    result.reply = scrubbed(reply, request);
    const ParsedReply parsed = reply.isEmpty() ? ParsedReply() : parseReply(reply);
    if (const auto failure = replyFailure(reply, parsed)) {
        result.error = scrubbed(*failure, request);
        return result;
    }
    // A reply without tables is no failure: error and table both stay empty, so a caller has to
    // test table itself.
    if (parsed.document.tables.isEmpty()) {
        return result;
    }
    const ConvertedTable converted = convertRemoteTable(parsed.document.tables.first(), serverType);
    if (!converted.ok) {
        result.error = scrubbed(converted.error, request);
        return result;
    }
    result.table = converted.table;
    return result;
}

} // namespace orlenta
