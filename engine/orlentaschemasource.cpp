/*
 * Reads a database's schema through a COM reader object and turns what comes back into the
 * engine's own plain values. open() sets the reader up, loads the database and keeps a copy of the
 * table list, database names, quote and server version. read() and readView() then ask the same
 * reader for columns, so they depend on open() having created it. Two kinds of failure meet in
 * m_failure: failed COM calls, which com::check turns into a ComError caught in these three
 * methods, and the error text the reader reports about itself.
 */
#include "orlentaschemasource.h"

#include "platform/com/variant.h"
#include "schemareader/core/mysqltypes.h"
#include "schemareader/orlenta_tlb.h"
#include "schemareader/tablehandover.h"

#include <algorithm>

namespace qelvo {

namespace {

// Wraps a text property getter, passed as a member pointer, so that a failed call throws a
// ComError instead of yielding an empty text. The BSTR belongs to the local BStr, and the caller
// gets a separate QString.
template <typename Interface> QString textOf(Interface* object, HRESULT (Interface::*getter)(BSTR*))
{
    com::BStr text;
    com::check((object->*getter)(text.out()));
    return text.toQString();
}

// COM's true is -1, not 1, so the value is compared with VARIANT_FALSE: any other value counts as
// true.
template <typename Interface> bool flagOf(Interface* object, HRESULT (Interface::*getter)(VARIANT_BOOL*))
{
    VARIANT_BOOL value = VARIANT_FALSE;
    com::check((object->*getter)(&value));
    return value != VARIANT_FALSE;
}

template <typename Interface>
std::int32_t numberOf(Interface* object, HRESULT (Interface::*getter)(std::int32_t*))
{
    std::int32_t value = 0;
    com::check((object->*getter)(&value));
    return value;
}

// A default of any variant type as text; empty, null and values that do not convert read as "".
QString defaultText(IvySQLField* field)
{
    com::Variant value;
    com::check(field->get_DefaultValue(value.out()));
    if (value.type() == VT_EMPTY || value.type() == VT_NULL)
        return {};
    try {
        return value.toQString();
    } catch (const com::ComError&) {
        return {};
    }
}

// Copies one column object property by property. One failing getter throws and drops the whole
// read, not just this column. tableFrom fills the same members from a description, so a member
// added here must be added there too, or the two ways of reading would differ.
SchemaField fieldOf(IvySQLField* field)
{
    SchemaField result;
    result.name = textOf(field, &IvySQLField::get_Name);
    result.adoType = numberOf(field, &IvySQLField::get_ADODataType);
    result.nativeType = numberOf(field, &IvySQLField::get_NativeDataType);
    result.typeName = textOf(field, &IvySQLField::get_DataTypeName);
    result.size = numberOf(field, &IvySQLField::get_Size);
    result.adoAttributes = numberOf(field, &IvySQLField::get_ADOAttributes);
    result.required = flagOf(field, &IvySQLField::get_Required);
    result.unique = flagOf(field, &IvySQLField::get_Unique);
    result.autoIncrement = flagOf(field, &IvySQLField::get_AutoIncrement);
    result.primaryKey = flagOf(field, &IvySQLField::get_IsPrimaryKey);
    result.readOnly = flagOf(field, &IvySQLField::get_ReadOnly);
    result.isEnum = flagOf(field, &IvySQLField::get_IsEnum);
    result.isSet = flagOf(field, &IvySQLField::get_IsSet);
    result.defaultValue = defaultText(field);
    result.tagValues = textOf(field, &IvySQLField::get_FieldTagValues);
    return result;
}

// Reads a table or view object with its columns. Nothing is returned when the object does not
// offer the table interface; callers decide whether that is skipped (read) or reported (readView).
std::optional<SchemaTable> tableOf(IDispatch* object)
{
    const com::ComPtr<IvySQLTable> table = com::ComPtr<IDispatch>(object).as<IvySQLTable>();
    if (!table)
        return std::nullopt;
    SchemaTable result;
    result.name = textOf(table.get(), &IvySQLTable::get_Name);
    // The type is reduced to two values whatever the reader says: "view" becomes "VIEW", while
    // "BASE TABLE" or an empty text becomes "TABLE".
    result.type = textOf(table.get(), &IvySQLTable::get_TableType).toUpper();
    if (result.type != u"VIEW")
        result.type = QStringLiteral("TABLE");
    result.schema = textOf(table.get(), &IvySQLTable::get_Schema);
    com::ComPtr<IDispatch> fieldsObject;
    com::check(table->get_Fields(fieldsObject.put()));
    // Without a column collection the table is still returned, with its name, type and schema but
    // no fields.
    const com::ComPtr<IvySQLFields> fields = fieldsObject.as<IvySQLFields>();
    if (!fields)
        return result;
    const std::int32_t count = numberOf(fields.get(), &IvySQLFields::get_Count);
    // A negative count must not reach the cast: -1 as std::size_t would ask for an enormous
    // reservation. The loop below simply does not run for it.
    result.fields.reserve(std::size_t(std::max(count, 0)));
    for (std::int32_t i = 0; i < count; ++i) {
        com::ComPtr<IDispatch> item;
        com::check(fields->Item(i, item.put()));
        // An item without the field interface is left out, so the result can hold fewer fields
        // than count says.
        if (const com::ComPtr<IvySQLField> field = item.as<IvySQLField>())
            result.fields.push_back(fieldOf(field.get()));
    }
    return result;
}

// A text as it comes back from a BSTR: never null.
QString throughBstr(const QString& text)
{
    static const QString empty = QString::fromUtf16(u"", 0);
    return text.isNull() ? empty : text;
}

// What tableOf reads from the objects the library would make of the description.
SchemaTable tableFrom(const orlenta::TableDescription& table)
{
    SchemaTable result;
    result.name = throughBstr(table.name);
    // Same reduction to two values as in tableOf: "View" gives "VIEW", anything else "TABLE".
    result.type = table.tableType.toUpper() == u"VIEW" ? QStringLiteral("VIEW") : QStringLiteral("TABLE");
    result.schema = throughBstr(table.schema);
    result.fields.reserve(std::size_t(table.fields.size()));
    for (const orlenta::ColumnDescription& column : table.fields) {
        SchemaField& field = result.fields.emplace_back();
        field.name = throughBstr(column.name);
        field.adoType = column.adoDataType;
        field.nativeType = column.nativeDataType;
        field.typeName = throughBstr(column.dataTypeName);
        field.size = column.size;
        field.adoAttributes = column.adoAttributes;
        field.required = column.required;
        field.unique = column.unique;
        field.autoIncrement = column.autoIncrement;
        field.primaryKey = column.isPrimaryKey;
        field.readOnly = column.readOnly;
        // A description has no enum or set flag of its own here; both are derived from the native
        // type code.
        field.isEnum = column.nativeDataType == orlenta::MySqlEnum;
        field.isSet = column.nativeDataType == orlenta::MySqlSet;
        // A default never read is VT_EMPTY, which reads as a null text.
        if (column.defaultValue.isValid())
            field.defaultValue = throughBstr(column.defaultValue.toString());
        field.tagValues = throughBstr(column.fieldTagValues);
    }
    return result;
}

} // namespace

// The reader is not created here but in open(), where a failed creation can be caught and told
// through error().
OrlentaSchemaSource::OrlentaSchemaSource(TableHandOver handOver) : m_handOver(handOver) {}

OrlentaSchemaSource::~OrlentaSchemaSource()
{
    // The database is unloaded while the reader is still held, since m_reader lets go of it only
    // after this body. The result is not checked, because a throw must not leave a destructor.
    if (m_reader)
        m_reader->UnLoadDb();
}

QString OrlentaSchemaSource::settingsPath()
{
    return QStringLiteral("Software\\Tavrin\\20\\Settings\\General");
}

bool OrlentaSchemaSource::open(const ReaderArguments& arguments, qint32 appHandle)
{
    // Results of an earlier open() are dropped first, so that a failed attempt does not show the
    // tables of the previous database.
    m_failure.clear();
    m_tables.clear();
    m_databaseNames.clear();
    try {
        // A second open() reuses the existing reader object; the properties below are then all set
        // again.
        if (!m_reader)
            m_reader = CovySQL::Create();
        IvySQL* reader = m_reader.get();
        // The settings go in before LoadDb, which does the connecting. Each temporary BStr lives
        // until the end of its full statement, so the pointer from get() stays valid during the
        // call.
        com::check(reader->put_AppHandle(appHandle));
        com::check(reader->put_RegPath(com::BStr(settingsPath()).get()));
        com::check(reader->put_ServerType(com::BStr(arguments.serverType).get()));
        com::check(reader->put_Schema(com::BStr(arguments.schema).get()));
        com::check(reader->put_SsLCaCert(com::BStr(arguments.sslCaCert).get()));
        com::check(reader->put_SslCert(com::BStr(arguments.sslCert).get()));
        com::check(reader->put_SslCipherList(com::BStr(arguments.sslCipherList).get()));
        com::check(reader->put_SslKey(com::BStr(arguments.sslKey).get()));
        com::check(reader->put_SslMode(com::BStr(arguments.sslMode).get()));
        com::check(reader->LoadDb(com::BStr(arguments.host).get(), com::BStr(arguments.database).get(),
                                  com::BStr(arguments.user).get(), com::BStr(arguments.password).get(),
                                  arguments.port, com::BStr(arguments.method).get(),
                                  com::BStr(arguments.url).get(), com::BStr(arguments.encoding).get(),
                                  com::BStr(QString()).get()));
        // LoadDb can succeed as a COM call and still leave an error text, so both are checked. A
        // text of nothing but white space counts as no error.
        m_failure = textOf(reader, &IvySQL::get_Error).trimmed();
        if (!m_failure.isEmpty())
            return false;
        const std::int32_t count = numberOf(reader, &IvySQL::get_TableCount);
        for (std::int32_t i = 0; i < count; ++i) {
            com::BStr name;
            com::BStr type;
            com::check(reader->TableName(i, name.out()));
            com::check(reader->TableType(i, type.out()));
            // Entries of old MySQL servers carry no type: they are tables.
            m_tables.append({name.toQString(), type.toQString().compare(u"VIEW", Qt::CaseInsensitive) == 0
                                                   ? QStringLiteral("VIEW")
                                                   : QStringLiteral("TABLE")});
        }
        // The names arrive as one text with a line break between them: "shop\r\ntest\r\n" gives
        // "shop" and "test", and the empty part after the last break is skipped.
        m_databaseNames =
            textOf(reader, &IvySQL::get_DatabaseNames).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        m_quote = textOf(reader, &IvySQL::get_DbQuote);
        m_serverVersion = textOf(reader, &IvySQL::get_ServerVersion);
        return true;
    } catch (const com::ComError& error) {
        m_failure = QStringLiteral("The schema reader could not be used: %1").arg(error.message());
        return false;
    }
}

// Returns the list kept by open(); the reader is not asked again, so later changes in the database
// do not show.
QList<SchemaEntry> OrlentaSchemaSource::tables() const
{
    return m_tables;
}

QStringList OrlentaSchemaSource::databaseNames() const
{
    return m_databaseNames;
}

// Gets the tables for the name, either from the library's descriptions or object by object, and
// returns them in the library's order. No value means failure, with the reason in error(); an
// empty vector is a successful read that found nothing.
std::optional<std::vector<SchemaTable>> OrlentaSchemaSource::read(const QString& name)
{
    m_failure.clear();
    if (!m_reader) {
        m_failure = QStringLiteral("No database is connected.");
        return std::nullopt;
    }
    try {
        com::ComPtr<IDispatch> result;
        com::check(m_reader->GetTable(com::BStr(name).get(), result.put()));
        // The reader's text is kept even if tables came back. Unlike in readView, it does not fail
        // the read by itself, so error() may be non-empty beside a result.
        m_failure = textOf(m_reader.get(), &IvySQL::get_Error).trimmed();
        const com::ComPtr<IvySQLTables> tables = result.as<IvySQLTables>();
        if (!tables) {
            if (m_failure.isEmpty())
                m_failure = QStringLiteral("The schema reader returned no tables.");
            return std::nullopt;
        }
        std::vector<SchemaTable> read;
        // The tables as read, without one object per table and column, where the library hands
        // them over.
        if (m_handOver == TableHandOver::Described) {
            // The list belongs to the library: it is not freed here, and tableFrom copies out of
            // it while `tables` still holds the object.
            const QList<orlenta::TableDescription>* described = nullptr;
            // Anything short of a full hand-over, be it a missing interface, a result other than
            // S_OK or a null list, falls through to the object loop below instead of failing.
            if (const auto handOver = tables.as<IvySQLTableHandOver>();
                handOver && handOver->DescribedTables(&described) == S_OK && described) {
                read.reserve(std::size_t(described->size()));
                for (const orlenta::TableDescription& table : *described)
                    read.push_back(tableFrom(table));
                return read;
            }
        }
        const std::int32_t count = numberOf(tables.get(), &IvySQLTables::get_Count);
        read.reserve(std::size_t(std::max(count, 0)));
        for (std::int32_t i = 0; i < count; ++i) {
            com::ComPtr<IDispatch> item;
            com::check(tables->Item(i, item.put()));
            // Items that are not tables are skipped without an error.
            if (auto table = tableOf(item.get()))
                read.push_back(std::move(*table));
        }
        return read;
    } catch (const com::ComError& error) {
        m_failure = QStringLiteral("The schema reader could not be used: %1").arg(error.message());
        return std::nullopt;
    }
}

// Asks the reader for the columns of one view, given its name and SQL text. Here an error text
// from the reader means failure even if an object came back with it.
std::optional<SchemaTable> OrlentaSchemaSource::readView(const QString& name, const QString& sql)
{
    m_failure.clear();
    if (!m_reader) {
        m_failure = QStringLiteral("No database is connected.");
        return std::nullopt;
    }
    try {
        com::ComPtr<IDispatch> result;
        com::check(m_reader->GetView(com::BStr(name).get(), com::BStr(sql).get(), result.put()));
        m_failure = textOf(m_reader.get(), &IvySQL::get_Error).trimmed();
        if (!m_failure.isEmpty() || !result)
            return std::nullopt;
        auto table = tableOf(result.get());
        if (!table)
            m_failure = QStringLiteral("The schema reader returned no columns.");
        return table;
    } catch (const com::ComError& error) {
        m_failure = QStringLiteral("The schema reader could not be used: %1").arg(error.message());
        return std::nullopt;
    }
}

// Describes the latest open(), read() or readView(), each of which clears it at the start; fetch
// it before the next call.
QString OrlentaSchemaSource::error() const
{
    return m_failure;
}

QString OrlentaSchemaSource::quote() const
{
    return m_quote;
}

QString OrlentaSchemaSource::serverVersion() const
{
    return m_serverVersion;
}

} // namespace qelvo
