#pragma once
// The two collections of the schema object model: vySQLTables (tables) and
// vySQLFields (columns). They behave the same: 0-based Item, Append without
// checks, Count, and an enumeration that the object does itself. Every
// _NewEnum hands out the object's own enumerator, so all enumerations of one
// object share one position; Clone makes a new object that shares the item
// list but keeps a position of its own.

#include "orlenta_tlb.h"

#include "platform/com/automation.h"
#include "platform/com/enumvariant.h"

#include <memory>
#include <vector>

namespace orlenta {

template <typename Impl, typename Iface>
class TvySQLCollection : public com::AutomationObject<Impl, Iface, IEnumVARIANT>
{
public:
    // One shared list: clones see what is appended later to any of them.
    using ItemList = std::vector<com::Variant>;

    explicit TvySQLCollection(std::shared_ptr<ItemList> items = std::make_shared<ItemList>(),
                              std::uint32_t position = 0)
        : FItems(std::move(items)), FIndex(position)
    {
    }

    HRESULT Item(std::int32_t Index, IDispatch** value) override
    {
        return this->guarded([&] {
            IDispatch* item = nullptr;
            if (Index >= 0 && std::size_t(Index) < FItems->size())
                item = (*FItems)[std::size_t(Index)].dispatch();
            com::setResult(value, item);
        });
    }
    HRESULT Append(IDispatch* AItem) override
    {
        return this->guarded([&] { FItems->emplace_back(AItem); });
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
        return com::nextItems(*FItems, &FIndex, count, items, fetched);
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

private:
    std::shared_ptr<ItemList> FItems;
    std::uint32_t FIndex;
};

class TvySQLTables final : public TvySQLCollection<TvySQLTables, IvySQLTables>
{
public:
    using TvySQLCollection::TvySQLCollection;
};

class TvySQLFields final : public TvySQLCollection<TvySQLFields, IvySQLFields>
{
public:
    using TvySQLCollection::TvySQLCollection;
};

} // namespace orlenta
