#pragma once
// Letting the caller's messages run while a reader works. The library uses Qt
// Core only: it runs in the engine's process, which may have a GUI
// application, a plain core application or no Qt application at all.

namespace orlenta {

// Processes the calling thread's pending events when a Qt application object
// exists; does nothing otherwise. A handler that runs here may call the reader
// again, so callers keep the reader alive across it and read no list by
// reference through it.
void processPendingMessages();

} // namespace orlenta
