#pragma once
// A hand-over between the schema reader library and the project engine only, both built from this
// source tree: the tables collection of a whole read answers it with the tables as the readers
// described them, so that the engine need not make and read one object per table and column. The
// collection makes its table and column objects only when a client first asks for an item, so a
// collection handed over whole never makes them. No other client knows this interface; the
// automation interfaces stay as they are, and a collection whose items were already made (or
// changed) refuses the hand-over, so that what the engine reads is what the objects would say.

#include "schemareader/columndescription.h"

#include "platform/com/interfaces.h"

struct IvySQLTableHandOver : IUnknown
{
    // The layout of TableDescription is part of the contract: a change to it needs a new id.
    static constexpr IID iid = com::guid("{B799D136-26E1-43DC-B8A1-A946384F8E06}");
    // The tables, in the collection's order, while no item has been made an object; S_FALSE and null
    // otherwise. The list belongs to the collection and lives as long as it.
    virtual HRESULT DescribedTables(const QList<orlenta::TableDescription>** tables) = 0;
};
