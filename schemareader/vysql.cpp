#include "vysql.h"

namespace orlenta {

namespace {

// The result objects come from their class factories, found by class id, as
// a client would make them: all five classes must be registered for a read
// to give anything.
com::ComPtr<IvySQLField> makeField(const ColumnDescription& column)
{
    const com::ComPtr<IvySQLField> field = CovySQLField::Create();
    com::check(field->put_Name(com::BStr(column.name).get()));
    com::check(field->put_Caption(com::BStr(column.caption).get()));
    com::check(field->put_Size(column.size));
    com::check(field->put_Required(toVariantBool(column.required)));
    com::check(field->put_Unique(toVariantBool(column.unique)));
    com::check(field->put_AutoIncrement(toVariantBool(column.autoIncrement)));
    com::check(field->put_ADODataType(column.adoDataType));
    com::check(field->put_ADOAttributes(column.adoAttributes));
    com::check(field->put_ReadOnly(toVariantBool(column.readOnly)));
    com::check(field->put_NativeDataType(column.nativeDataType));
    // A default that was never read stays VT_EMPTY; a read one is a string.
    if (column.defaultValue.isValid()) {
        const com::Variant value(column.defaultValue.toString());
        com::check(field->put_DefaultValue(value.get()));
    }
    com::check(field->put_FieldTagValues(com::BStr(column.fieldTagValues).get()));
    com::check(field->put_DataTypeName(com::BStr(column.dataTypeName).get()));
    com::check(field->put_IsPrimaryKey(toVariantBool(column.isPrimaryKey)));
    com::check(field->put_Zerofill(toVariantBool(column.zerofill)));
    com::check(field->put_AllowZeroLength(toVariantBool(column.allowZeroLength)));
    return field;
}

com::ComPtr<IvySQLTable> makeTable(const TableDescription& description)
{
    const com::ComPtr<IvySQLFields> fields = CovySQLFields::Create();
    for (const ColumnDescription& column : description.fields)
        com::check(fields->Append(makeField(column).get()));
    const com::ComPtr<IvySQLTable> table = CovySQLTable::Create();
    com::check(table->put_Name(com::BStr(description.name).get()));
    com::check(table->put_TableType(com::BStr(description.tableType).get()));
    com::check(table->put_Schema(com::BStr(description.schema).get()));
    com::check(table->put_PKField(com::BStr(description.pkField).get()));
    com::check(table->put_Fields(fields.get()));
    return table;
}

} // namespace

TvySQL::TvySQL() : m_reader(std::make_unique<SchemaReader>()) {}

TvySQL::~TvySQL() = default;

template <typename Body> HRESULT TvySQL::call(Body&& body)
{
    const com::ComPtr<IvySQL> keepAlive(this);
    return guarded(std::forward<Body>(body));
}

HRESULT TvySQL::LoadDb(BSTR Host, BSTR DatabaseName, BSTR User, BSTR Password, std::int32_t Port,
                       BSTR ConnectionMethod, BSTR URL, BSTR Encoding, BSTR QuoteChr)
{
    return call([&] {
        m_reader->LoadDb(com::toQString(Host), com::toQString(DatabaseName), com::toQString(User),
                         com::toQString(Password), Port, com::toQString(ConnectionMethod),
                         com::toQString(URL), com::toQString(Encoding), com::toQString(QuoteChr));
    });
}

HRESULT TvySQL::UnLoadDb()
{
    return call([&] { m_reader->UnLoadDb(); });
}

HRESULT TvySQL::GetTable(BSTR ATableName, IDispatch** value)
{
    return call([&] {
        com::outParam(value) = nullptr;
        com::ComPtr<IvySQLTables> tables;
        try {
            tables = CovySQLTables::Create();
        } catch (const com::ComError& error) {
            m_reader->setError(error.message());
            return;
        }
        const bool collection =
            m_reader->GetTable(com::toQString(ATableName), [&tables](TableDescription&& table) {
                com::check(tables->Append(makeTable(table).get()));
            });
        if (collection)
            com::setResult(value, tables);
    });
}

HRESULT TvySQL::TableExists(BSTR Name, VARIANT_BOOL* value)
{
    return call([&] { com::setResult(value, m_reader->TableExists(com::toQString(Name))); });
}

HRESULT TvySQL::get_Error(BSTR* value)
{
    return call([&] { com::setResult(value, m_reader->Error()); });
}

HRESULT TvySQL::get_DatabaseNames(BSTR* value)
{
    return call([&] { com::setResult(value, m_reader->DatabaseNames()); });
}

HRESULT TvySQL::put_AppHandle(std::int32_t value)
{
    return call([&] { m_reader->setAppHandle(value); });
}

HRESULT TvySQL::get_ServerType(BSTR* value)
{
    return call([&] { com::setResult(value, m_reader->ServerType()); });
}

HRESULT TvySQL::put_ServerType(BSTR value)
{
    return call([&] { m_reader->setServerType(com::toQString(value)); });
}

HRESULT TvySQL::get_RegPath(BSTR* value)
{
    return call([&] { com::setResult(value, m_reader->RegPath()); });
}

HRESULT TvySQL::put_RegPath(BSTR value)
{
    return call([&] { m_reader->setRegPath(com::toQString(value)); });
}

HRESULT TvySQL::get_DbQuote(BSTR* value)
{
    return call([&] { com::setResult(value, m_reader->DbQuote()); });
}

HRESULT TvySQL::GetView(BSTR AName, BSTR ASQL, IDispatch** value)
{
    return call([&] {
        com::outParam(value) = nullptr;
        const std::optional<TableDescription> table =
            m_reader->GetView(com::toQString(AName), com::toQString(ASQL));
        if (!table)
            return;
        try {
            com::setResult(value, makeTable(*table));
        } catch (const com::ComError& error) {
            m_reader->setError(error.message());
        }
    });
}

HRESULT TvySQL::get_ServerVersion(BSTR* value)
{
    return call([&] { com::setResult(value, m_reader->ServerVersion()); });
}

HRESULT TvySQL::get_Schema(BSTR* value)
{
    return call([&] { com::setResult(value, m_reader->Schema()); });
}

HRESULT TvySQL::put_Schema(BSTR value)
{
    return call([&] { m_reader->setSchema(com::toQString(value)); });
}

HRESULT TvySQL::get_TableCount(std::int32_t* value)
{
    return call([&] { com::setResult(value, m_reader->TableCount()); });
}

HRESULT TvySQL::TableName(std::int32_t Index, BSTR* value)
{
    return call([&] { com::setResult(value, m_reader->TableName(Index)); });
}

HRESULT TvySQL::TableType(std::int32_t Index, BSTR* value)
{
    return call([&] { com::setResult(value, m_reader->TableType(Index)); });
}

HRESULT TvySQL::get_SsLCaCert(BSTR* value)
{
    return call([&] { com::setResult(value, m_reader->SsLCaCert()); });
}

HRESULT TvySQL::put_SsLCaCert(BSTR value)
{
    return call([&] { m_reader->setSsLCaCert(com::toQString(value)); });
}

HRESULT TvySQL::get_SslCert(BSTR* value)
{
    return call([&] { com::setResult(value, m_reader->SslCert()); });
}

HRESULT TvySQL::put_SslCert(BSTR value)
{
    return call([&] { m_reader->setSslCert(com::toQString(value)); });
}

HRESULT TvySQL::get_SslCipherList(BSTR* value)
{
    return call([&] { com::setResult(value, m_reader->SslCipherList()); });
}

HRESULT TvySQL::put_SslCipherList(BSTR value)
{
    return call([&] { m_reader->setSslCipherList(com::toQString(value)); });
}

HRESULT TvySQL::get_SslKey(BSTR* value)
{
    return call([&] { com::setResult(value, m_reader->SslKey()); });
}

HRESULT TvySQL::put_SslKey(BSTR value)
{
    return call([&] { m_reader->setSslKey(com::toQString(value)); });
}

HRESULT TvySQL::get_SslMode(BSTR* value)
{
    return call([&] { com::setResult(value, m_reader->SslMode()); });
}

HRESULT TvySQL::put_SslMode(BSTR value)
{
    return call([&] { m_reader->setSslMode(com::toQString(value)); });
}

HRESULT TvySQL::get_ClientLibrary(BSTR* value)
{
    return call([&] { com::setResult(value, m_reader->ClientLibrary()); });
}

HRESULT TvySQL::put_ClientLibrary(BSTR value)
{
    return call([&] { m_reader->setClientLibrary(com::toQString(value)); });
}

HRESULT TvySQL::get_EncryptionAlgorithm(BSTR* value)
{
    return call([&] { com::setResult(value, m_reader->EncryptionAlgorithm()); });
}

HRESULT TvySQL::put_EncryptionAlgorithm(BSTR value)
{
    return call([&] { m_reader->setEncryptionAlgorithm(com::toQString(value)); });
}

HRESULT TvySQL::get_EncryptionKey(BSTR* value)
{
    return call([&] { com::setResult(value, m_reader->EncryptionKey()); });
}

HRESULT TvySQL::put_EncryptionKey(BSTR value)
{
    return call([&] { m_reader->setEncryptionKey(com::toQString(value)); });
}

} // namespace orlenta
