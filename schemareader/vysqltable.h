#pragma once
// One table, view or custom view of the schema object model: plain values that
// any client may read and write, and the table's columns collection.

#include "orlenta_tlb.h"

#include "platform/com/automation.h"

namespace orlenta {

class TvySQLTable final : public com::AutomationObject<TvySQLTable, IvySQLTable>
{
public:
    HRESULT get_Name(BSTR* value) override;
    HRESULT put_Name(BSTR value) override;
    HRESULT get_TableType(BSTR* value) override;
    HRESULT put_TableType(BSTR value) override;
    HRESULT get_PKField(BSTR* value) override;
    HRESULT put_PKField(BSTR value) override;
    HRESULT get_Fields(IDispatch** value) override;
    HRESULT put_Fields(IDispatch* value) override;
    HRESULT get_Schema(BSTR* value) override;
    HRESULT put_Schema(BSTR value) override;

private:
    QString FSchema;
    QString FName;
    QString FType;
    QString FPKField;
    com::ComPtr<IDispatch> FFields;
};

} // namespace orlenta
