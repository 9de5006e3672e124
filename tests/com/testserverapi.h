#pragma once
// The interfaces and ids of the test COM server (libcomtestserver.so). The
// tests include this header to call the server through its vtables, but never
// link the server: they reach it through the registry like any client.

#include "platform/com/interfaces.h"

namespace testserver {

inline constexpr GUID libraryId = com::guid("{6B3C1E52-2D7A-4C1B-9E55-0E7F3A9B1C01}");
inline constexpr CLSID widgetClassId = com::guid("{6B3C1E52-2D7A-4C1B-9E55-0E7F3A9B1C02}");
inline constexpr CLSID listClassId = com::guid("{6B3C1E52-2D7A-4C1B-9E55-0E7F3A9B1C03}");
inline constexpr char widgetProgId[] = "TavrinComTest.Widget";
inline constexpr char listProgId[] = "TavrinComTest.List";
inline constexpr char independentListProgId[] = "TavrinComTest.AnyList";
// What Fail returns (an interface-specific failure code).
inline constexpr HRESULT failCode = makeHresult(0x80047001u);

} // namespace testserver

struct ITestWidget : IDispatch
{
    static constexpr IID iid = com::guid("{6B3C1E52-2D7A-4C1B-9E55-0E7F3A9B1C11}");
    virtual HRESULT get_Name(BSTR* value) = 0;
    virtual HRESULT put_Name(BSTR value) = 0;
    virtual HRESULT get_Size(std::int32_t* value) = 0;
    virtual HRESULT put_Size(std::int32_t value) = 0;
    virtual HRESULT get_Enabled(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_Enabled(VARIANT_BOOL value) = 0;
    virtual HRESULT get_Tag(VARIANT* value) = 0;
    virtual HRESULT put_Tag(VARIANT value) = 0;
    virtual HRESULT get_Partner(ITestWidget** value) = 0;
    virtual HRESULT put_Partner(ITestWidget* value) = 0;
    // b is optional (0 when left out).
    virtual HRESULT Add(std::int32_t a, std::int32_t b, std::int32_t* sum) = 0;
    // prefix is an optional VARIANT: "<prefix>:<name>", or "(none):<name>" when left out.
    virtual HRESULT Describe(VARIANT prefix, BSTR* text) = 0;
    // Fails with testserver::failCode and the message as error description.
    virtual HRESULT Fail(BSTR message) = 0;
    // Throws a plain exception: E_UNEXPECTED with its text.
    virtual HRESULT Crash() = 0;
    virtual HRESULT get_Scale(double* value) = 0;
    virtual HRESULT put_Scale(double value) = 0;
    virtual HRESULT get_Level(std::int16_t* value) = 0;
    virtual HRESULT put_Level(std::int16_t value) = 0;
};

struct ITestList : IDispatch
{
    static constexpr IID iid = com::guid("{6B3C1E52-2D7A-4C1B-9E55-0E7F3A9B1C12}");
    // 0-based; null (and success) outside the list.
    virtual HRESULT Item(std::int32_t index, IDispatch** item) = 0;
    virtual HRESULT Append(IDispatch* item) = 0;
    virtual HRESULT get__NewEnum(IUnknown** enumerator) = 0;
    virtual HRESULT get_Count(std::int32_t* count) = 0;
    // Creates a widget through the COM runtime by class id, as a client would,
    // names it and appends it.
    virtual HRESULT CreateWidget(BSTR name, ITestWidget** widget) = 0;
};
