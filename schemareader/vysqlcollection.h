#pragma once
// The two collections of the schema object model: vySQLTables (tables) and
// vySQLFields (columns). They behave the same: 0-based Item, Append without
// checks, Count, and an enumeration that the object does itself. Every
// _NewEnum hands out the object's own enumerator, so all enumerations of one
// object share one position; Clone makes a new object that shares the item
// list but keeps a position of its own.
//
// The tables of a read are kept as described until a client first asks for an
// item (Item, Next, Append): then all are made objects at once, in order, so
// that every later look-up returns the same object. Until then the engine may
// take them as described (tablehandover.h).

#include "orlenta_tlb.h"
#include "tablehandover.h"

#include "platform/com/automation.h"
#include "platform/com/enumvariant.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace orlenta {

template <typename Impl, typename Iface, typename... Extra>
class TvySQLCollection : public com::AutomationObject<Impl, Iface, IEnumVARIANT, Extra...>
{
public:
    // One shared list: clones see what is appended later to any of them.
    struct ItemList
    {
        std::vector<com::Variant> made;
        // Items not made yet, after those made; `make` makes one.
        QList<TableDescription> described;
        std::function<com::ComPtr<IDispatch>(const TableDescription&)> make;

        std::size_t size() const { return made.size() + std::size_t(described.size()); }
        // Makes the described items objects; should one fail, none is made.
        void makeAll()
        {
            if (described.isEmpty())
                return;
            std::vector<com::Variant> items;
            items.reserve(std::size_t(described.size()));
            for (const TableDescription& table : std::as_const(described))
                items.emplace_back(make(table).get());
            described.clear();
            for (com::Variant& item : items)
                made.push_back(std::move(item));
        }
    };

    explicit TvySQLCollection(std::shared_ptr<ItemList> items = std::make_shared<ItemList>(),
                              std::uint32_t position = 0)
        : FItems(std::move(items)), FIndex(position)
    {
    }

    HRESULT Item(std::int32_t Index, IDispatch** value) override
    {
        return this->guarded([&] {
            FItems->makeAll();
            IDispatch* item = nullptr;
            if (Index >= 0 && std::size_t(Index) < FItems->made.size())
                item = FItems->made[std::size_t(Index)].dispatch();
            com::setResult(value, item);
        });
    }
    HRESULT Append(IDispatch* AItem) override
    {
        return this->guarded([&] {
            FItems->makeAll();
            FItems->made.emplace_back(AItem);
        });
    }
    HRESULT get__NewEnum(IUnknown** value) override
    {
        return this->guarded([&] { com::setResult(value, static_cast<IEnumVARIANT*>(this)); });
    }
    HRESULT get_Count(std::int32_t* value) override
    {
        return this->guarded([&] { com::setResult(value, std::int32_t(FItems->size())); });
    }

    HRESULT Next(std::uint32_t count, VARIANT* items, std::uint32_t* fetched) override
    {
        // The list may not be read through a null array even when nothing is asked for.
        if (count > 0 && !items)
            return E_POINTER;
        if (const HRESULT made = this->guarded([&] { FItems->makeAll(); }); FAILED(made))
            return made;
        return com::nextItems(FItems->made, &FIndex, count, items, fetched);
    }
    HRESULT Skip(std::uint32_t count) override { return com::skipItems(FItems->size(), &FIndex, count); }
    HRESULT Reset() override
    {
        FIndex = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumVARIANT** copy) override
    {
        if (!copy)
            return E_POINTER;
        *copy = nullptr;
        return this->guarded([&] {
            com::ComPtr<Impl> clone = Impl::create(FItems, FIndex);
            com::setResult(copy, static_cast<IEnumVARIANT*>(clone.get()));
        });
    }

protected:
    ItemList& items() { return *FItems; }

private:
    std::shared_ptr<ItemList> FItems;
    std::uint32_t FIndex;
};

class TvySQLTables final : public TvySQLCollection<TvySQLTables, IvySQLTables, IvySQLTableHandOver>
{
public:
    using TvySQLCollection::TvySQLCollection;

    // A table read, to be made an object by `make` when an item is first asked for.
    void appendDescribed(TableDescription&& table,
                         const std::function<com::ComPtr<IDispatch>(const TableDescription&)>& make)
    {
        ItemList& list = items();
        if (!list.made.empty()) {
            list.made.emplace_back(make(table).get());
            return;
        }
        if (!list.make)
            list.make = make;
        list.described.append(std::move(table));
    }

    HRESULT DescribedTables(const QList<TableDescription>** tables) override
    {
        if (!tables)
            return E_POINTER;
        const ItemList& list = items();
        if (!list.made.empty()) {
            *tables = nullptr;
            return S_FALSE;
        }
        *tables = &list.described;
        return S_OK;
    }
};

class TvySQLFields final : public TvySQLCollection<TvySQLFields, IvySQLFields>
{
public:
    using TvySQLCollection::TvySQLCollection;
};

} // namespace orlenta
