/*
 * Stores a table's texts and its columns collection, each independently of the others. PKField is
 * plain text that is not looked up in Fields, so renaming a column does not change it.
 */
#include "vysqltable.h"

namespace orlenta {

HRESULT TvySQLTable::get_Name(BSTR* value)
{
    return guarded([&] { com::setResult(value, FName); });
}

HRESULT TvySQLTable::put_Name(BSTR value)
{
    return guarded([&] { FName = com::toQString(value); });
}

HRESULT TvySQLTable::get_TableType(BSTR* value)
{
    return guarded([&] { com::setResult(value, FType); });
}

HRESULT TvySQLTable::put_TableType(BSTR value)
{
    return guarded([&] { FType = com::toQString(value); });
}

HRESULT TvySQLTable::get_PKField(BSTR* value)
{
    return guarded([&] { com::setResult(value, FPKField); });
}

HRESULT TvySQLTable::put_PKField(BSTR value)
{
    return guarded([&] { FPKField = com::toQString(value); });
}

HRESULT TvySQLTable::get_Fields(IDispatch** value)
{
    return guarded([&] { com::setResult(value, FFields); });
}

HRESULT TvySQLTable::put_Fields(IDispatch* value)
{
    // The ComPtr keeps the collection alive for as long as the table holds it. Any IDispatch is
    // accepted here without asking whether it is a columns collection.
    return guarded([&] { FFields = value; });
}

HRESULT TvySQLTable::get_Schema(BSTR* value)
{
    return guarded([&] { com::setResult(value, FSchema); });
}

HRESULT TvySQLTable::put_Schema(BSTR value)
{
    return guarded([&] { FSchema = com::toQString(value); });
}

} // namespace orlenta
