#pragma once
// The project engine is an outside component created by class id through the
// COM runtime. The window reaches it only through this factory, so that a
// missing or broken engine is a state the window handles (the commands that
// need it are disabled) and tests can hand in a fake or a failing one.

#include <QString>

#include <memory>
#include <stdexcept>

namespace tavrin {

// The engine's application object. The binding to the engine's interfaces
// fills this in; until then the window only needs to know whether it exists.
class EngineApplication
{
public:
    virtual ~EngineApplication();
    // Hands the engine the window it may put its own windows in front of.
    virtual void setWindowHandle(quintptr handle) = 0;
};

// Thrown when the engine cannot be created; the message is shown to the user.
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

// The factory of a build without an engine binding: every creation fails with
// a message that says so.
class UnavailableEngineFactory : public EngineFactory
{
public:
    std::shared_ptr<EngineApplication> create() override;
};

} // namespace tavrin
