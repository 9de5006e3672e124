/*
 * Asks the COM runtime for a new engine object and returns it wrapped in an EngineApp; a failed
 * HRESULT becomes an EngineError with a readable text for the common registration, loading and
 * threading cases.
 */
#include "comenginefactory.h"

namespace qelvo20::client {

ComEngineFactory::ComEngineFactory() = default;

ComEngineFactory::~ComEngineFactory() = default;

EngineApp ComEngineFactory::create() const
{
    com::ComPtr<IFEN> fen;
    const HRESULT hr = CoCreateInstance(CLSID_FEN, nullptr, CLSCTX_INPROC_SERVER, IFEN::iid, fen.putVoid());
    if (SUCCEEDED(hr))
        return EngineApp(std::move(fen));
    com::ErrorDetails details;
    // The details are taken before anything else calls COM, since a later call could replace them.
    const QString detail = com::takeErrorInfo(&details) ? details.description : QString();
    QString message;
    if (hr == REGDB_E_CLASSNOTREG)
        message =
            QStringLiteral("The project engine (%1) is not registered. Register libqelvo20.so with regsvr.")
                .arg(QLatin1String(progIdFEN));
    else if (hr == CO_E_DLLNOTFOUND || hr == CO_E_ERRORINDLL)
        message = QStringLiteral("The project engine's library cannot be loaded.");
    else if (hr == CO_E_NOTINITIALIZED)
        message = QStringLiteral(
            "The project engine was asked for on a thread that has not joined the COM runtime.");
    else
        message = QStringLiteral("The project engine cannot be created.");
    // The code is appended in every case; a description from the error details, if there is one,
    // follows on a new line.
    message += QStringLiteral(" (%1)").arg(com::hresultText(hr));
    if (!detail.isEmpty())
        message += QLatin1Char('\n') + detail;
    throw EngineError(hr, message);
}

} // namespace qelvo20::client
