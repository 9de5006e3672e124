#pragma once
// Guards for event handlers: no exception may cross the Qt event loop, and a
// long operation shows the wait cursor for exactly as long as it runs.

#include <functional>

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

} // namespace tavrin
