#pragma once
// ComPtr<T>: holds one reference to an interface and releases it.

#include "interfaces.h"

#include <utility>

namespace com {

template <typename T> class ComPtr
{
public:
    ComPtr() noexcept = default;
    ComPtr(std::nullptr_t) noexcept {}
    // Takes a new reference to `pointer`.
    ComPtr(T* pointer) noexcept : m_pointer(pointer)
    {
        if (m_pointer)
            m_pointer->AddRef();
    }
    ComPtr(const ComPtr& other) noexcept : ComPtr(other.m_pointer) {}
    ComPtr(ComPtr&& other) noexcept : m_pointer(std::exchange(other.m_pointer, nullptr)) {}
    template <typename U> ComPtr(const ComPtr<U>& other) noexcept : ComPtr(static_cast<T*>(other.get())) {}
    ComPtr& operator=(ComPtr other) noexcept
    {
        std::swap(m_pointer, other.m_pointer);
        return *this;
    }
    ~ComPtr() { reset(); }

    // Takes over a reference the caller owned (no AddRef).
    static ComPtr adopt(T* pointer) noexcept
    {
        ComPtr result;
        result.m_pointer = pointer;
        return result;
    }

    T* get() const noexcept { return m_pointer; }
    T* operator->() const noexcept { return m_pointer; }
    T& operator*() const noexcept { return *m_pointer; }
    explicit operator bool() const noexcept { return m_pointer != nullptr; }

    void reset() noexcept
    {
        if (T* old = std::exchange(m_pointer, nullptr))
            old->Release();
    }
    // Hands the reference to the caller.
    T* detach() noexcept { return std::exchange(m_pointer, nullptr); }
    // Releases the current reference and gives the address for an out parameter.
    T** put() noexcept
    {
        reset();
        return &m_pointer;
    }
    void** putVoid() noexcept { return reinterpret_cast<void**>(put()); }

    // A new reference for an out parameter; S_OK, or E_POINTER for a null target.
    HRESULT copyTo(T** target) const noexcept
    {
        if (!target)
            return E_POINTER;
        *target = m_pointer;
        if (m_pointer)
            m_pointer->AddRef();
        return S_OK;
    }

    // QueryInterface for U; null when the object does not have it.
    template <typename U> ComPtr<U> as() const noexcept
    {
        ComPtr<U> result;
        if (m_pointer)
            m_pointer->QueryInterface(iidOf<U>, result.putVoid());
        return result;
    }
    template <typename U> HRESULT queryInterface(ComPtr<U>& target) const noexcept
    {
        if (!m_pointer)
            return E_POINTER;
        return m_pointer->QueryInterface(iidOf<U>, target.putVoid());
    }

    friend bool operator==(const ComPtr& a, const ComPtr& b) noexcept { return a.m_pointer == b.m_pointer; }
    friend bool operator==(const ComPtr& a, std::nullptr_t) noexcept { return a.m_pointer == nullptr; }

private:
    T* m_pointer = nullptr;
};

} // namespace com
