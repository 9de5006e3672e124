#pragma once
// The schema reader object vySQL: the library's one entry object. The engine
// creates it by class id, sets the kind and the connection settings, calls
// LoadDb and reads the table list; Error tells how each read went.
//
// Every member holds a reference to the object while it runs: the reading
// members let the caller's messages run, and a message handler may release the
// caller's last reference or call the reader again.

#include "orlenta_tlb.h"
#include "schemareader.h"

#include "platform/com/automation.h"

#include <memory>

namespace orlenta {

class TvySQL final : public com::AutomationObject<TvySQL, IvySQL>
{
public:
    TvySQL();
    ~TvySQL() override;

    HRESULT LoadDb(BSTR Host, BSTR DatabaseName, BSTR User, BSTR Password, std::int32_t Port,
                   BSTR ConnectionMethod, BSTR URL, BSTR Encoding, BSTR QuoteChr) override;
    HRESULT UnLoadDb() override;
    HRESULT GetTable(BSTR ATableName, IDispatch** value) override;
    HRESULT TableExists(BSTR Name, VARIANT_BOOL* value) override;
    HRESULT get_Error(BSTR* value) override;
    HRESULT get_DatabaseNames(BSTR* value) override;
    HRESULT put_AppHandle(std::int32_t value) override;
    HRESULT get_ServerType(BSTR* value) override;
    HRESULT put_ServerType(BSTR value) override;
    HRESULT get_RegPath(BSTR* value) override;
    HRESULT put_RegPath(BSTR value) override;
    HRESULT get_DbQuote(BSTR* value) override;
    HRESULT GetView(BSTR AName, BSTR ASQL, IDispatch** value) override;
    HRESULT get_ServerVersion(BSTR* value) override;
    HRESULT get_Schema(BSTR* value) override;
    HRESULT put_Schema(BSTR value) override;
    HRESULT get_TableCount(std::int32_t* value) override;
    HRESULT TableName(std::int32_t Index, BSTR* value) override;
    HRESULT TableType(std::int32_t Index, BSTR* value) override;
    HRESULT get_SsLCaCert(BSTR* value) override;
    HRESULT put_SsLCaCert(BSTR value) override;
    HRESULT get_SslCert(BSTR* value) override;
    HRESULT put_SslCert(BSTR value) override;
    HRESULT get_SslCipherList(BSTR* value) override;
    HRESULT put_SslCipherList(BSTR value) override;
    HRESULT get_SslKey(BSTR* value) override;
    HRESULT put_SslKey(BSTR value) override;
    HRESULT get_SslMode(BSTR* value) override;
    HRESULT put_SslMode(BSTR value) override;
    HRESULT get_ClientLibrary(BSTR* value) override;
    HRESULT put_ClientLibrary(BSTR value) override;
    HRESULT get_EncryptionAlgorithm(BSTR* value) override;
    HRESULT put_EncryptionAlgorithm(BSTR value) override;
    HRESULT get_EncryptionKey(BSTR* value) override;
    HRESULT put_EncryptionKey(BSTR value) override;

private:
    // Runs a member body with a reference to this object held throughout.
    template <typename Body> HRESULT call(Body&& body);

    std::unique_ptr<SchemaReader> m_reader;
};

} // namespace orlenta
