#pragma once
// The schema reader's progress window: the name of the table being read and a
// percentage bar, with no way to cancel and no close button. Built into its
// own module (libOrlentaProgress.so), the one part of the schema reader that
// uses Qt Widgets; the reader loads it only in a process with a QApplication
// and drives it through the routines of schemareader/progresswindow.h.

#include <QWidget>

class QLabel;
class QProgressBar;

namespace orlenta {

class TDLLForm final : public QWidget
{
public:
    TDLLForm();
    ~TDLLForm() override;
    TDLLForm(const TDLLForm&) = delete;
    TDLLForm& operator=(const TDLLForm&) = delete;

    // True while the form exists: one may be freed behind the reader's back
    // (a message handler that deletes every top-level window).
    static bool isAlive(const TDLLForm* form);

    QLabel* Label1;
    QProgressBar* RzProgressBar1;
};

} // namespace orlenta
