#pragma once
// The project engine is an outside component created by class id through the
// COM runtime. The window reaches it only through this factory, so that a
// missing or broken engine is a state the window handles (the commands that
// need it are disabled) and tests can hand in a failing one.

#include "engine/client/engineclient.h"

#include <QString>

#include <memory>
#include <stdexcept>

namespace qelvo20::client {
class ComEngineFactory;
}

namespace tavrin {

// The engine as the window holds it for the whole run.
class EngineApplication
{
public:
    virtual ~EngineApplication();
    // Hands the engine the window it may put its own windows in front of.
    virtual void setWindowHandle(quintptr handle) = 0;
    // The engine's application object FEN. A stand-in that only checks how an
    // area behaves with some engine present gives a null handle; the project
    // commands then say that they need the real one.
    virtual qelvo20::client::EngineApp fen() const;
};

// The engine reached through its client library.
class ClientEngineApplication : public EngineApplication
{
public:
    explicit ClientEngineApplication(qelvo20::client::EngineApp fen);
    void setWindowHandle(quintptr handle) override;
    qelvo20::client::EngineApp fen() const override { return m_fen; }

private:
    qelvo20::client::EngineApp m_fen;
};

// Thrown when the engine cannot be created or a command needs an engine that
// is not there; the message is shown to the user.
class EngineError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class EngineFactory
{
public:
    virtual ~EngineFactory();
    // Creates the engine's application object; throws EngineError (or any
    // std::exception) when that fails.
    virtual std::shared_ptr<EngineApplication> create() = 0;
};

// Creates FEN by its class id through the COM runtime, which finds the engine
// through the registry (libqelvo20.so registered with regsvr). The factory
// joins the calling thread to the COM runtime for its lifetime: create it on
// the GUI thread before the window and let it go after the window.
class ComEngineFactory : public EngineFactory
{
public:
    ComEngineFactory();
    ~ComEngineFactory() override;
    ComEngineFactory(const ComEngineFactory&) = delete;
    ComEngineFactory& operator=(const ComEngineFactory&) = delete;

    std::shared_ptr<EngineApplication> create() override;

private:
    std::unique_ptr<qelvo20::client::ComEngineFactory> m_factory;
};

// The factory of a build without an engine: every creation fails with a
// message that says so.
class UnavailableEngineFactory : public EngineFactory
{
public:
    std::shared_ptr<EngineApplication> create() override;
};

} // namespace tavrin
