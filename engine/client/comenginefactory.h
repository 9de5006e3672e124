#pragma once
// Creates the project engine the way the program was designed to: the class FEN by its class id
// through the COM runtime, so that the engine is found through the registry (regsvr libqelvo20.so)
// and loaded as an in-process server, never linked.

#include "engineclient.h"

#include "platform/com/runtime.h"

namespace qelvo20::client {

class ComEngineFactory
{
public:
    // Joins the calling thread to the COM runtime for the factory's lifetime (balanced on
    // destruction); create the factory and the engine on the same thread, and release every engine
    // object before the factory goes.
    ComEngineFactory();
    ~ComEngineFactory();
    ComEngineFactory(const ComEngineFactory&) = delete;
    ComEngineFactory& operator=(const ComEngineFactory&) = delete;

    // A new engine (its own FEN object). Throws EngineError when it cannot be made, with a message
    // for the user: not registered, library missing or broken, thread not joined.
    EngineApp create() const;

private:
    com::ApartmentScope m_apartment;
};

} // namespace qelvo20::client
