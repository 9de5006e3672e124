#pragma once
// The progress window of a long read and the busy cursor.
//
// The schema reader library uses Qt Core only: it runs in command-line engines
// and tests without any GUI. The window therefore lives in a module of its own,
// libOrlentaProgress.so beside the library, which is loaded the first time a
// window or cursor is asked for, and only in a process whose application
// object is a QApplication, on that application's thread. Anywhere else
// (no application, a core application, a worker thread, a missing module)
// ShowDLLForm gives no form and every other routine does nothing, so a read
// never depends on a window.
//
//   TDLLForm* form = ShowDLLForm(appHandle, "Reading schema");
//   SetDLLFormLabel(form, "Reading orders...");
//   SetDLLFormPercent(form, 50);
//   CloseDLLForm(form);

#include <QString>

namespace orlenta {

class TDLLForm;

// True when windows can be shown: a QApplication exists and this is its thread.
bool guiApplicationAvailable();

// A window captioned `caption` (no title when it is blank), 400 x 110 pixels,
// centred on the screen, with an empty label and a bar at 0 %, shown without
// blocking. ownerHandle is the native handle of the client's window that owns
// it (0: none). Null without a GUI.
TDLLForm* ShowDLLForm(qint32 ownerHandle, const QString& caption);

// The label's text, cut to its first 255 characters.
void SetDLLFormLabel(TDLLForm* form, const QString& text);

void SetDLLFormPercent(TDLLForm* form, int percent);

// Closes and frees the window.
void CloseDLLForm(TDLLForm* form);

// The busy cursor while the object lives (nothing without a GUI).
class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_set = false;
};

} // namespace orlenta
