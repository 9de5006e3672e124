#include "enginefactory.h"

#include "engine/client/comenginefactory.h"

namespace tavrin {

EngineApplication::~EngineApplication() = default;

qelvo20::client::EngineApp EngineApplication::fen() const
{
    return {};
}

ClientEngineApplication::ClientEngineApplication(qelvo20::client::EngineApp fen) : m_fen(std::move(fen)) {}

void ClientEngineApplication::setWindowHandle(quintptr handle)
{
    // The engine keeps a 32-bit handle; the X11 window ids that stand for it fit.
    m_fen.sethwnd(int(handle & 0x7fffffff));
}

EngineFactory::~EngineFactory() = default;

ComEngineFactory::ComEngineFactory() : m_factory(std::make_unique<qelvo20::client::ComEngineFactory>()) {}

ComEngineFactory::~ComEngineFactory() = default;

std::shared_ptr<EngineApplication> ComEngineFactory::create()
{
    // The client's EngineError is a std::runtime_error whose text is the
    // message for the user; it goes to the caller unchanged.
    return std::make_shared<ClientEngineApplication>(m_factory->create());
}

std::shared_ptr<EngineApplication> UnavailableEngineFactory::create()
{
    throw EngineError("The project engine is not installed or not registered.");
}

} // namespace tavrin
