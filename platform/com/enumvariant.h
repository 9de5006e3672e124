#pragma once
// IEnumVARIANT over a list of values, and the stepping rules for collections
// that are their own enumerator.

#include "comptr.h"
#include "variant.h"

#include <atomic>
#include <memory>
#include <vector>

namespace com {

// Copies the items from *position on into out[0..count) (each a new copy),
// advances *position by the number copied and stores that number in *fetched
// when it is not null. S_OK when `count` items were copied, else S_FALSE.
PLATFORM_EXPORT HRESULT nextItems(const std::vector<Variant>& items, std::uint32_t* position,
                                  std::uint32_t count, VARIANT* out, std::uint32_t* fetched);
// Advances *position by `count` when that stays within `size` (S_OK); otherwise
// moves it to `size` and returns S_FALSE.
PLATFORM_EXPORT HRESULT skipItems(std::size_t size, std::uint32_t* position, std::uint32_t count);

// An enumerator over a fixed list. Clones share the list and start at the
// position of the original.
class PLATFORM_EXPORT EnumVariant final : public IEnumVARIANT
{
public:
    static ComPtr<IEnumVARIANT> create(std::vector<Variant> items);

    HRESULT QueryInterface(REFIID riid, void** object) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;
    HRESULT Next(std::uint32_t count, VARIANT* items, std::uint32_t* fetched) override;
    HRESULT Skip(std::uint32_t count) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumVARIANT** copy) override;

private:
    EnumVariant(std::shared_ptr<const std::vector<Variant>> items, std::uint32_t position);

    std::shared_ptr<const std::vector<Variant>> m_items;
    std::uint32_t m_position;
    std::atomic<std::uint32_t> m_references{0};
};

} // namespace com
