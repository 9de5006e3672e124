#pragma once
// Guards for event handlers: no exception may cross the Qt event loop, and a
// long operation shows the wait cursor for exactly as long as it runs.

#include <functional>
#include <utility>

namespace tavrin {

class Prompter;

// Runs the body; an exception it throws is shown in an error box with its
// message. Returns false when the body threw.
bool runGuarded(Prompter& prompter, const std::function<void()>& body);

// Shows the wait cursor from construction to destruction; scopes nest.
class OverrideCursorScope
{
public:
    OverrideCursorScope();
    ~OverrideCursorScope();
    OverrideCursorScope(const OverrideCursorScope&) = delete;
    OverrideCursorScope& operator=(const OverrideCursorScope&) = delete;

private:
    bool m_set;
};

// Runs the action at the end of the scope, also when an exception leaves it; a failure of the
// action itself is dropped, since a failure on its way out is the one to show.
class ScopeExit
{
public:
    explicit ScopeExit(std::function<void()> action) : m_action(std::move(action)) {}
    ~ScopeExit()
    {
        try {
            m_action();
        } catch (...) {
        }
    }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    std::function<void()> m_action;
};

} // namespace tavrin
