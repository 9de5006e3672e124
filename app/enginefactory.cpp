#include "enginefactory.h"

namespace tavrin {

EngineApplication::~EngineApplication() = default;
EngineFactory::~EngineFactory() = default;

std::shared_ptr<EngineApplication> UnavailableEngineFactory::create()
{
    throw EngineError("The project engine is not installed or not registered.");
}

} // namespace tavrin
