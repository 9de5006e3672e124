#include "vysql.h"

namespace orlenta {

TvySQL::TvySQL() : m_reader(std::make_unique<SchemaReader>()) {}

TvySQL::~TvySQL() = default;

QString TvySQL::columnsNotAvailableMessage()
{
    return QStringLiteral("Reading the columns of tables and views is not available yet.");
}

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

HRESULT TvySQL::GetTable(BSTR, IDispatch** value)
{
    return call([&] {
        com::outParam(value) = nullptr;
        if (m_reader->connectionMethod() != QLatin1String("DIRECT")) {
            m_reader->setError(SchemaReader::urlNotAvailableMessage());
            return;
        }
        // The collection comes from the class factory, as every result object
        // does, so an unregistered class shows up here as it will with columns.
        m_reader->setError(QString());
        try {
            const com::ComPtr<IvySQLTables> tables = CovySQLTables::Create();
            m_reader->setError(columnsNotAvailableMessage());
            com::setResult(value, tables);
        } catch (const com::ComError& error) {
            m_reader->setError(error.message());
        }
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

HRESULT TvySQL::GetView(BSTR, BSTR, IDispatch** value)
{
    return call([&] {
        com::outParam(value) = nullptr;
        const QString method = m_reader->connectionMethod();
        if (method == QLatin1String("DIRECT"))
            m_reader->setError(columnsNotAvailableMessage());
        else if (method == QLatin1String("URL"))
            m_reader->setError(SchemaReader::urlNotAvailableMessage());
        else
            m_reader->setError(QString());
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
