#pragma once
// What every automation object of the engine shares: the engine it belongs to, the lock that keeps
// calls from several threads one at a time, and the anchor that tells whether the model object it
// wraps is still part of the engine's current project.
//
// A wrapper holds a reference to its model object, so the object lives as long as a client holds
// the wrapper. Once the object has left the project (a deleted table, a field of it, anything of a
// project that AddProj, DeleteProj or Load replaced) every member fails with
// QELVO20_E_DISCONNECTED and says which object went, instead of quietly working on a detached copy.

#include "descriptions.h"

#include "client/variantconversion.h"
#include "fen.h"

#include "platform/com/automation.h"

#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

namespace qelvo20::server {

// One engine (one FEN object and everything reached from it).
struct EngineState
{
    qelvo::FEN fen;
    // The model is not thread-safe; the preview renderer calls the engine from its own thread.
    std::recursive_mutex mutex;
};
using EngineStatePtr = std::shared_ptr<EngineState>;

// Whether one object (and, through its parent, every object above it) is still part of the
// engine's current project.
class Anchor
{
public:
    using Check = std::function<bool()>;
    using Describe = std::function<QString()>;

    Anchor(std::shared_ptr<const Anchor> parent, Check check, Describe describe)
        : m_parent(std::move(parent)), m_check(std::move(check)), m_describe(std::move(describe))
    {
    }

    // The topmost object of the chain that has left the project; null when none has.
    const Anchor* firstDetached() const
    {
        if (m_parent) {
            if (const Anchor* detached = m_parent->firstDetached())
                return detached;
        }
        return m_check() ? nullptr : this;
    }
    QString describe() const { return m_describe(); }

private:
    std::shared_ptr<const Anchor> m_parent;
    Check m_check;
    Describe m_describe;
};
using AnchorPtr = std::shared_ptr<const Anchor>;

// The anchor of a project: attached while it is the engine's project.
AnchorPtr projectAnchor(const EngineStatePtr& state, const std::shared_ptr<qelvo::FENProject>& project);
// A member of a named collection: attached while the collection holds it.
AnchorPtr memberAnchor(const AnchorPtr& parent, const std::shared_ptr<qelvo::FENObject>& object,
                       const QString& kindName);
// A part that an object always has (its fields, charts, tables collection) shares the object's
// anchor: it is attached exactly as long as the object is.

template <typename Impl, typename Iface, typename... Extra>
class Wrapper : public com::AutomationObject<Impl, Iface, Extra...>
{
public:
    Wrapper(EngineStatePtr state, AnchorPtr anchor) : m_state(std::move(state)), m_anchor(std::move(anchor))
    {
    }

protected:
    // Runs a member body under the engine's lock once the object is known to be attached. The body
    // may return void or an HRESULT, and may throw com::ComError.
    template <typename Body> HRESULT call(Body&& body) noexcept
    {
        return this->guarded([&]() -> HRESULT {
            std::lock_guard lock(m_state->mutex);
            requireAttached();
            if constexpr (std::is_void_v<std::invoke_result_t<Body>>) {
                body();
                return S_OK;
            } else {
                return body();
            }
        });
    }

    // A member with a result: clears the result first, so that a failed call leaves nothing behind
    // for the caller to free, then stores what the body returns.
    template <typename Out, typename Body> HRESULT get(Out* out, Body&& body) noexcept
    {
        clearResult(out);
        return call([&] { com::setResult(out, body()); });
    }

    // A working call of an object (not of FEN): ProjErr starts empty, and a failure that the model
    // reported without a reason gets one, so that a caller who reads only ProjErr sees it.
    template <typename Body> HRESULT work(VARIANT_BOOL* out, const QString& failure, Body&& body) noexcept
    {
        clearResult(out);
        return call([&] {
            const auto project = m_state->fen.Project();
            project->clearError();
            const bool ok = body();
            if (!ok && project->ProjErr().isEmpty())
                project->setError(failure);
            com::setResult(out, ok);
        });
    }

    qelvo::FEN& fen() const { return m_state->fen; }
    const EngineStatePtr& state() const { return m_state; }
    const AnchorPtr& anchor() const { return m_anchor; }

private:
    void requireAttached() const
    {
        if (!m_anchor)
            return;
        if (const Anchor* detached = m_anchor->firstDetached())
            throw com::ComError(QELVO20_E_DISCONNECTED,
                                QStringLiteral("The %1 is no longer part of the engine's current project.")
                                    .arg(detached->describe()));
    }

    static void clearResult(BSTR* out)
    {
        if (out)
            *out = nullptr;
    }
    static void clearResult(VARIANT* out)
    {
        if (out)
            VariantInit(out);
    }
    template <typename T> static void clearResult(T* out)
    {
        if (out)
            *out = T{};
    }

    EngineStatePtr m_state;
    AnchorPtr m_anchor;
};

// A wrapper of a model object with catalogue settings: the typed get_/put_ members of its catalogue
// lines (QELVO20_CATALOGUE_*) and GetV/SetV.
template <typename Impl, typename Iface, typename Model> class ObjectWrapper : public Wrapper<Impl, Iface>
{
public:
    ObjectWrapper(EngineStatePtr state, AnchorPtr anchor, std::shared_ptr<Model> object)
        : Wrapper<Impl, Iface>(std::move(state), std::move(anchor)), m_object(std::move(object))
    {
    }

    HRESULT GetV(BSTR Name, VARIANT* value) override
    {
        return this->get(value, [&] { return toComVariant(m_object->GetV(com::toQString(Name))); });
    }
    HRESULT SetV(BSTR Name, VARIANT Value, VARIANT_BOOL* value) override
    {
        return this->get(value, [&] { return m_object->SetV(com::toQString(Name), fromComVariant(Value)); });
    }

protected:
    Model& object() const { return *m_object; }
    const std::shared_ptr<Model>& objectPointer() const { return m_object; }

    HRESULT getText(int index, BSTR* out)
    {
        return this->get(out, [&] { return m_object->text(index); });
    }
    HRESULT putText(int index, BSTR value)
    {
        return this->call([&] { write(index, qelvo::PropValue(com::toQString(value))); });
    }
    HRESULT getInteger(int index, std::int32_t* out)
    {
        return this->get(out, [&] { return std::int32_t(m_object->number(index)); });
    }
    HRESULT putInteger(int index, std::int32_t value)
    {
        return this->call([&] { write(index, qelvo::PropValue(qint64(value))); });
    }
    HRESULT getInt64(int index, double* out)
    {
        return this->get(out, [&] { return double(m_object->number(index)); });
    }
    HRESULT putInt64(int index, double value)
    {
        return this->call([&] {
            // Whole numbers only, and within what a double holds exactly.
            constexpr double limit = 9007199254740992.0; // 2^53
            if (!std::isfinite(value) || std::trunc(value) != value || std::abs(value) > limit)
                throw com::ComError(E_INVALIDARG, QStringLiteral("%1 takes a whole number, not %2.")
                                                      .arg(m_object->bag().def(index).name)
                                                      .arg(value));
            write(index, qelvo::PropValue(qint64(value)));
        });
    }
    HRESULT getBoolean(int index, VARIANT_BOOL* out)
    {
        return this->get(out, [&] { return m_object->flag(index); });
    }
    HRESULT putBoolean(int index, VARIANT_BOOL value)
    {
        return this->call([&] { write(index, qelvo::PropValue(value != VARIANT_FALSE)); });
    }

private:
    void write(int index, qelvo::PropValue value)
    {
        const qelvo::PropDef& def = m_object->bag().def(index);
        if (def.is(qelvo::PropFlag::Computed))
            throw com::ComError(
                E_ACCESSDENIED,
                QStringLiteral("%1 is worked out by the engine and cannot be written.").arg(def.name));
        if (index != m_object->keyIndex()) {
            m_object->setValue(index, std::move(value));
            return;
        }
        // A rename goes through the collection, which refuses an empty name and one that is taken.
        const QString newName = qelvo::valueToText(value);
        if (!m_object->setValue(index, std::move(value)) && m_object->keyText() != newName)
            this->fen().Project()->setError(QStringLiteral("\"%1\" cannot be renamed to \"%2\": the name is "
                                                           "empty or another one has it.")
                                                .arg(m_object->keyText(), newName));
    }

    std::shared_ptr<Model> m_object;
};

// The members of one catalogue line, for use inside an ObjectWrapper (PROP of the .def files).
#define QELVO20_CATALOGUE_String(name, index)                                                                \
    HRESULT get_##name(BSTR* value) override                                                                 \
    {                                                                                                        \
        return getText(index, value);                                                                        \
    }                                                                                                        \
    HRESULT put_##name(BSTR value) override                                                                  \
    {                                                                                                        \
        return putText(index, value);                                                                        \
    }
#define QELVO20_CATALOGUE_Integer(name, index)                                                               \
    HRESULT get_##name(std::int32_t* value) override                                                         \
    {                                                                                                        \
        return getInteger(index, value);                                                                     \
    }                                                                                                        \
    HRESULT put_##name(std::int32_t value) override                                                          \
    {                                                                                                        \
        return putInteger(index, value);                                                                     \
    }
#define QELVO20_CATALOGUE_Int64(name, index)                                                                 \
    HRESULT get_##name(double* value) override                                                               \
    {                                                                                                        \
        return getInt64(index, value);                                                                       \
    }                                                                                                        \
    HRESULT put_##name(double value) override                                                                \
    {                                                                                                        \
        return putInt64(index, value);                                                                       \
    }
#define QELVO20_CATALOGUE_Boolean(name, index)                                                               \
    HRESULT get_##name(VARIANT_BOOL* value) override                                                         \
    {                                                                                                        \
        return getBoolean(index, value);                                                                     \
    }                                                                                                        \
    HRESULT put_##name(VARIANT_BOOL value) override                                                          \
    {                                                                                                        \
        return putBoolean(index, value);                                                                     \
    }

inline QString text(BSTR value)
{
    return com::toQString(value);
}

} // namespace qelvo20::server
