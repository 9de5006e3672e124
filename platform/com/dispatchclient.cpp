/*
 * Turns a call by member name into IDispatch calls: dispatchId asks the object for the member's
 * id, and invokeWith packs the arguments, calls Invoke and turns a failure into a ComError. The
 * named helpers run both steps on each call and keep no id between calls. A caller that repeats a
 * call can resolve the id once with dispatchId and pass it to invoke.
 */
#include "dispatchclient.h"

#include "runtime.h"

#include <cstring>

namespace com {

namespace {

Variant invokeWith(IDispatch* object, DISPID id, std::uint16_t flags, const std::vector<Variant>& arguments,
                   bool namedValue, const QString& what)
{
    if (!object)
        throw ComError(E_POINTER, QStringLiteral("%1: no object").arg(what));
    // DISPPARAMS lists the arguments last first; the VARIANTs stay owned by `arguments`.
    std::vector<VARIANT> reversed;
    // These are bitwise copies of the VARIANTs, so they must not be cleared here. Arguments {a, b,
    // c} are laid out as {c, b, a}.
    reversed.reserve(arguments.size());
    for (auto it = arguments.rbegin(); it != arguments.rend(); ++it)
        reversed.push_back(it->get());
    // A property put must name its new value with DISPID_PROPERTYPUT. The one named argument is
    // the first entry of the reversed list, so the value has to come last in `arguments`: {index,
    // value} is sent as {value, index}.
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), namedValue ? &putId : nullptr,
                      std::uint32_t(reversed.size()), namedValue ? 1u : 0u};
    Variant result;
    EXCEPINFO exception;
    // Members that the server leaves unset must read as zero, because they are tested and freed
    // below.
    std::memset(&exception, 0, sizeof exception);
    std::uint32_t argumentError = 0;
    const HRESULT hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result.out(),
                                      &exception, &argumentError);
    if (hr == DISP_E_EXCEPTION) {
        // A server may delay filling in the texts until asked, so this has to run before the
        // description is read.
        if (exception.pfnDeferredFillIn)
            exception.pfnDeferredFillIn(&exception);
        const QString description = toQString(exception.bstrDescription);
        // A server that leaves scode at zero still yields a failing code, DISP_E_EXCEPTION.
        const HRESULT code = exception.scode ? exception.scode : hr;
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
        throw ComError(code, description.isEmpty() ? QStringLiteral("%1: %2").arg(what, hresultText(code))
                                                   : description);
    }
    if (FAILED(hr)) {
        QString message = QStringLiteral("%1: %2").arg(what, hresultText(hr));
        // argumentError indexes the reversed list. With three arguments, index 0 is argument 3 and
        // index 2 is argument 1.
        if (hr == DISP_E_TYPEMISMATCH || hr == DISP_E_PARAMNOTFOUND)
            message += QStringLiteral(" (argument %1)").arg(arguments.size() - argumentError);
        // Throws, since hr is a failure here. A description in the thread's error info takes the
        // place of this message.
        check(hr, message);
    }
    return result;
}

} // namespace

DISPID dispatchId(IDispatch* object, const QString& name)
{
    if (!object)
        throw ComError(E_POINTER, QStringLiteral("%1: no object").arg(name));
    // GetIDsOfNames takes non-const strings, hence a local copy that lives until the call returns.
    std::u16string text = name.toStdU16String();
    LPOLESTR names[] = {text.data()};
    DISPID id = DISPID_UNKNOWN;
    const HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr))
        throw ComError(hr, QStringLiteral("The object has no member \"%1\" (%2)").arg(name, hresultText(hr)));
    return id;
}

Variant invoke(IDispatch* object, DISPID id, std::uint16_t flags, const std::vector<Variant>& arguments)
{
    // Either kind of put needs the named value, so it is derived from the flags and the caller
    // only has to place the value last.
    const bool put = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
    return invokeWith(object, id, flags, arguments, put, QStringLiteral("Member %1").arg(id));
}

Variant call(IDispatch* object, const QString& name, const std::vector<Variant>& arguments)
{
    return invokeWith(object, dispatchId(object, name), DISPATCH_METHOD | DISPATCH_PROPERTYGET, arguments,
                      false, name);
}

Variant getProperty(IDispatch* object, const QString& name, const std::vector<Variant>& arguments)
{
    return invokeWith(object, dispatchId(object, name), DISPATCH_PROPERTYGET, arguments, false, name);
}

void setProperty(IDispatch* object, const QString& name, const Variant& value)
{
    // An assignment by reference (DISPATCH_PROPERTYPUTREF) has to go through invoke instead.
    invokeWith(object, dispatchId(object, name), DISPATCH_PROPERTYPUT, {value}, true, name);
}

} // namespace com
