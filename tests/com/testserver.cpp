// A small in-process COM server for the tests: a widget with properties of
// every automation type and failing members, and a list that enumerates.

#include "testserverapi.h"

#include "platform/com/automation.h"
#include "platform/com/enumvariant.h"

#include <stdexcept>
#include <vector>

// Name to Partner have the fixed dispids 201 to 205; the rest use com::nextDispid. Parameter names
// and the optional marks stand only in these strings, so a change to a method's signature in the
// interface needs the same change here.
inline constexpr com::Member testWidgetMembers[] = {
    COM_PROPERTY(ITestWidget, Name, 201),
    COM_PROPERTY(ITestWidget, Size, 202),
    COM_PROPERTY(ITestWidget, Enabled, 203),
    COM_PROPERTY(ITestWidget, Tag, 204),
    COM_PROPERTY(ITestWidget, Partner, 205),
    COM_METHOD(ITestWidget, Add, com::nextDispid, "A, [optional] B").withHelp("Adds two numbers"),
    COM_METHOD(ITestWidget, Describe, com::nextDispid, "[optional] Prefix"),
    COM_METHOD(ITestWidget, Fail, com::nextDispid, "Message"),
    COM_METHOD(ITestWidget, Crash, com::nextDispid),
    COM_PROPERTY(ITestWidget, Scale, com::nextDispid),
    COM_PROPERTY(ITestWidget, Level, com::nextDispid),
};
inline constexpr com::InterfaceDesc testWidgetInfo = com::describeInterface<ITestWidget>(
    "ITestWidget", {1, 0}, "Dispatch interface for Widget Object", testWidgetMembers);
COM_INTERFACE_DESCRIPTION(ITestWidget, testWidgetInfo);

// DISPID_VALUE makes Item the default member, the one a script reaches by writing list(0).
// DISPID_NEWENUM is the id that For Each loops ask for, so these two cannot be renumbered.
inline constexpr com::Member testListMembers[] = {
    COM_METHOD(ITestList, Item, DISPID_VALUE, "Index").uiDefault(),
    COM_METHOD(ITestList, Append, 202, "AItem"),
    COM_PROPERTY_GET(ITestList, _NewEnum, DISPID_NEWENUM).hidden(),
    COM_PROPERTY_GET(ITestList, Count, 204),
    COM_METHOD(ITestList, CreateWidget, 205, "Name"),
};
inline constexpr com::InterfaceDesc testListInfo = com::describeInterface<ITestList>(
    "ITestList", {1, 0}, "Dispatch interface for List Object", testListMembers);
COM_INTERFACE_DESCRIPTION(ITestList, testListInfo);

namespace {

// Keeps its state in plain fields. Bodies that may throw run inside guarded, which turns an
// exception into a failing HRESULT, since none may cross a COM call. Setters that only assign a
// number or pointer return S_OK directly.
class TestWidget : public com::AutomationObject<TestWidget, ITestWidget>
{
public:
    HRESULT get_Name(BSTR* value) override
    {
        return guarded([&] { com::setResult(value, m_name); });
    }
    HRESULT put_Name(BSTR value) override
    {
        return guarded([&] { m_name = com::toQString(value); });
    }
    HRESULT get_Size(std::int32_t* value) override
    {
        return guarded([&] { com::setResult(value, m_size); });
    }
    HRESULT put_Size(std::int32_t value) override
    {
        m_size = value;
        return S_OK;
    }
    HRESULT get_Enabled(VARIANT_BOOL* value) override
    {
        return guarded([&] { com::setResult(value, m_enabled); });
    }
    HRESULT put_Enabled(VARIANT_BOOL value) override
    {
        // Every value other than zero counts as true, so a client that passes 1 instead of
        // VARIANT_TRUE (-1) is understood too.
        m_enabled = value != VARIANT_FALSE;
        return S_OK;
    }
    HRESULT get_Tag(VARIANT* value) override
    {
        return guarded([&] { com::setResult(value, m_tag); });
    }
    HRESULT put_Tag(VARIANT value) override
    {
        return guarded([&] { m_tag = com::Variant(value); });
    }
    HRESULT get_Partner(ITestWidget** value) override
    {
        return guarded([&] { com::setResult(value, m_partner); });
    }
    HRESULT put_Partner(ITestWidget* value) override
    {
        // A null pointer is accepted and clears the partner.
        m_partner = value;
        return S_OK;
    }
    HRESULT Add(std::int32_t a, std::int32_t b, std::int32_t* sum) override
    {
        return guarded([&] { com::setResult(sum, a + b); });
    }
    HRESULT Describe(VARIANT prefix, BSTR* text) override
    {
        return guarded([&] {
            const com::Variant given(prefix);
            // A left-out argument differs from an empty one. With the name Box, leaving it out
            // gives "(none):Box", while an empty string gives ":Box".
            const QString head = given.isMissing() ? QStringLiteral("(none)") : given.toQString();
            com::setResult(text, head + u':' + m_name);
        });
    }
    HRESULT Fail(BSTR message) override
    {
        // A ComError carries both the code and the text that the client gets, whereas Crash throws
        // an ordinary exception that has no code of its own.
        return guarded([&] { throw com::ComError(testserver::failCode, com::toQString(message)); });
    }
    HRESULT Crash() override
    {
        return guarded([] { throw std::runtime_error("the widget fell over"); });
    }
    HRESULT get_Scale(double* value) override
    {
        return guarded([&] { com::setResult(value, m_scale); });
    }
    HRESULT put_Scale(double value) override
    {
        m_scale = value;
        return S_OK;
    }
    HRESULT get_Level(std::int16_t* value) override
    {
        return guarded([&] { com::setResult(value, m_level); });
    }
    HRESULT put_Level(std::int16_t value) override
    {
        m_level = value;
        return S_OK;
    }

private:
    QString m_name;
    std::int32_t m_size = 0;
    bool m_enabled = false;
    com::Variant m_tag;
    com::ComPtr<ITestWidget> m_partner;
    // The one number that does not start at zero.
    double m_scale = 1.0;
    std::int16_t m_level = 0;
};

// Stores its items as variants, the form EnumVariant takes, so the list can be handed to an
// enumerator without conversion. Item takes the interface pointer out of the variant again.
class TestList : public com::AutomationObject<TestList, ITestList>
{
public:
    HRESULT Item(std::int32_t index, IDispatch** item) override
    {
        return guarded([&] {
            // Cleared before the range check, so an index outside the list still leaves a defined
            // result. With two items, both -1 and 2 give null and success.
            com::outParam(item) = nullptr;
            if (index >= 0 && std::size_t(index) < m_items.size())
                com::setResult(item, m_items[std::size_t(index)].dispatch());
        });
    }
    HRESULT Append(IDispatch* item) override
    {
        return guarded([&] { m_items.emplace_back(item); });
    }
    HRESULT get__NewEnum(IUnknown** enumerator) override
    {
        return guarded([&] { com::setResult(enumerator, com::EnumVariant::create(m_items)); });
    }
    HRESULT get_Count(std::int32_t* count) override
    {
        return guarded([&] { com::setResult(count, std::int32_t(m_items.size())); });
    }
    HRESULT CreateWidget(BSTR name, ITestWidget** widget) override
    {
        return guarded([&] {
            auto created = com::createInstance<ITestWidget>(testserver::widgetClassId);
            // put_Name reports trouble through its return value, so it has to be checked before
            // the widget is added to the list.
            com::check(created->put_Name(name));
            // The cast makes the variant hold an automation object. The list and the caller then
            // share one widget, and a later change of its name shows in both.
            m_items.emplace_back(static_cast<IDispatch*>(created.get()));
            com::setResult(widget, created);
        });
    }

private:
    std::vector<com::Variant> m_items;
};

} // namespace

inline constexpr com::CoclassDesc widgetClass = com::describeCoclass<TestWidget>(
    "Widget", testserver::widgetClassId, {1, 0}, "Widget Object", testWidgetInfo);
// Two prog ids lead to this one class: the list's own and the independent one.
inline constexpr com::CoclassDesc listClass =
    com::describeCoclass<TestList>("List", testserver::listClassId, {1, 0}, "List Object", testListInfo,
                                   testserver::listProgId, testserver::independentListProgId);
// An interface or class becomes part of the library only through these two arrays, so a new one
// has to be entered here as well as described above.
inline constexpr const com::InterfaceDesc* testInterfaces[] = {&testWidgetInfo, &testListInfo};
inline constexpr const com::CoclassDesc* testClasses[] = {&widgetClass, &listClass};
inline constexpr com::TypeLibDesc testLibrary =
    com::describeTypeLib("TavrinComTest", testserver::libraryId, {2, 17}, 1033, "Tavrin COM Test Library",
                         testInterfaces, testClasses);

// The library description is all that is passed on; the classes are reached through it.
COM_SERVER(testLibrary)
