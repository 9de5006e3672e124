/*
 * Steps through a list of Variants by a position that the caller holds. nextItems and skipItems
 * carry the rules, so a collection with its own position can use them directly, while EnumVariant
 * adds reference counting and a position of its own. Its list is const and shared between clones;
 * the position is separate for each.
 */
#include "enumvariant.h"

#include <new>

namespace com {

HRESULT nextItems(const std::vector<Variant>& items, std::uint32_t* position, std::uint32_t count,
                  VARIANT* out, std::uint32_t* fetched)
{
    if (!position || (count > 0 && !out))
        return E_INVALIDARG;
    std::uint32_t copied = 0;
    while (copied < count && std::size_t(*position) < items.size()) {
        // The slot may hold uninitialised memory, and VariantCopy treats its target as a live
        // VARIANT, so it has to be initialised first.
        VariantInit(&out[copied]);
        const HRESULT hr = VariantCopy(&out[copied], items[*position].ptr());
        if (FAILED(hr)) {
            // All or nothing: after a failed copy the earlier ones are cleared and the position
            // goes back to where the call began.
            for (std::uint32_t i = 0; i < copied; ++i)
                VariantClear(&out[i]);
            *position -= copied;
            if (fetched)
                *fetched = 0;
            return hr;
        }
        ++copied;
        ++*position;
    }
    if (fetched)
        *fetched = copied;
    // Asking for 5 with 3 left copies 3 and returns S_FALSE. A count of 0 gives S_OK even at the
    // end.
    return copied == count ? S_OK : S_FALSE;
}

HRESULT skipItems(std::size_t size, std::uint32_t* position, std::uint32_t count)
{
    if (!position)
        return E_INVALIDARG;
    // The sum is formed in std::size_t, so on a 64-bit platform a large count cannot wrap around.
    if (std::size_t(*position) + count <= size) {
        *position += count;
        return S_OK;
    }
    *position = static_cast<std::uint32_t>(size);
    return S_FALSE;
}

EnumVariant::EnumVariant(std::shared_ptr<const std::vector<Variant>> items, std::uint32_t position)
    : m_items(std::move(items)), m_position(position)
{
}

ComPtr<IEnumVARIANT> EnumVariant::create(std::vector<Variant> items)
{
    auto shared = std::make_shared<const std::vector<Variant>>(std::move(items));
    // The object starts with no references; the ComPtr takes the first one.
    return ComPtr<IEnumVARIANT>(new EnumVariant(std::move(shared), 0));
}

HRESULT EnumVariant::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    if (riid == IUnknown::iid || riid == IEnumVARIANT::iid) {
        *object = static_cast<IEnumVARIANT*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

std::uint32_t EnumVariant::AddRef()
{
    return ++m_references;
}

std::uint32_t EnumVariant::Release()
{
    const std::uint32_t left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

HRESULT EnumVariant::Next(std::uint32_t count, VARIANT* items, std::uint32_t* fetched)
{
    return nextItems(*m_items, &m_position, count, items, fetched);
}

HRESULT EnumVariant::Skip(std::uint32_t count)
{
    return skipItems(m_items->size(), &m_position, count);
}

HRESULT EnumVariant::Reset()
{
    m_position = 0;
    return S_OK;
}

HRESULT EnumVariant::Clone(IEnumVARIANT** copy)
{
    if (!copy)
        return E_POINTER;
    // Copies the shared_ptr, not the items, so a clone costs the same for any list length.
    auto* clone = new (std::nothrow) EnumVariant(m_items, m_position);
    if (!clone) {
        *copy = nullptr;
        return E_OUTOFMEMORY;
    }
    // The caller owns this first reference and must release it.
    clone->AddRef();
    *copy = clone;
    return S_OK;
}

} // namespace com
