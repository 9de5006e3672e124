#pragma once
// The entry points of the progress window module (libOrlentaProgress.so), as
// the schema reader finds them after loading it: one exported function that
// hands out this table. Both sides are built from this tree with the same Qt,
// so the table passes Qt values; `version` changes whenever the table does.

#include <QString>

namespace orlenta {

class TDLLForm;

struct ProgressWindowApi
{
    int version;
    // A shown, non-modal window, or null when it could not be made.
    TDLLForm* (*showForm)(qint32 ownerHandle, const QString& caption);
    // These three accept a form that is gone (or null) and do nothing then.
    void (*setLabel)(TDLLForm* form, const QString& text);
    void (*setPercent)(TDLLForm* form, int percent);
    void (*closeForm)(TDLLForm* form);
    // The busy cursor over the whole application, pushed and popped in pairs.
    void (*setWaitCursor)();
    void (*restoreCursor)();
};

inline constexpr int progressWindowApiVersion = 1;

// The name of the exported function: const ProgressWindowApi* (*)().
inline constexpr char progressWindowEntryPoint[] = "orlentaProgressWindowApi";

} // namespace orlenta
