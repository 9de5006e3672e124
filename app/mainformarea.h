#pragma once
// Base of the objects that hold one area of the main window each (database
// pane, tables grid, fields grid, inspectors, code tab, generation, reports,
// security, options). TMainForm owns them and hands them out; each area keeps
// its own state and routines and reaches the others through the form.

#include <QObject>

namespace tavrin {

class TMainForm;

class MainFormArea : public QObject
{
    Q_OBJECT
public:
    explicit MainFormArea(TMainForm& form);
    TMainForm& form() const { return m_form; }

    // Asks the area's background work to stop and waits for it; the window
    // calls this before it goes.
    virtual void cancelAndJoinWorkers() {}

    // Cuts the area's connections that would call back into the window: the
    // window calls this first in its destructor, because its widgets are hidden
    // and deleted after the window's own part is gone.
    virtual void detachFromWindow() {}

private:
    TMainForm& m_form;
};

} // namespace tavrin
