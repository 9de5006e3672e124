#include "dllform.h"

#include "schemareader/progresswindowapi.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QSet>
#include <QWindow>

namespace orlenta {

namespace {

constexpr int formWidth = 400;
constexpr int formHeight = 110;

// Forms are made and used on the application's thread only.
QSet<const TDLLForm*>& liveForms()
{
    static QSet<const TDLLForm*> forms;
    return forms;
}

// The client's window with this native handle, if it lives in this process.
QWidget* ownerWindow(qint32 ownerHandle)
{
    if (ownerHandle == 0)
        return nullptr;
    QWidget* owner = QWidget::find(WId(quint32(ownerHandle)));
    return owner ? owner->window() : nullptr;
}

TDLLForm* showForm(qint32 ownerHandle, const QString& caption)
{
    try {
        auto* form = new TDLLForm;
        form->setWindowTitle(caption);
        form->setFixedSize(formWidth, formHeight);
        QScreen* screen = QGuiApplication::primaryScreen();
        if (QWidget* owner = ownerWindow(ownerHandle)) {
            // Owned, not parented: the owner closing does not free the form
            // under the reader, and the form stays above its owner.
            form->winId();
            form->windowHandle()->setTransientParent(owner->windowHandle());
            screen = owner->screen();
        }
        if (screen)
            form->move(screen->availableGeometry().center() - QPoint(formWidth / 2, formHeight / 2));
        form->show();
        return form;
    } catch (...) {
        return nullptr;
    }
}

void setLabel(TDLLForm* form, const QString& text)
{
    try {
        if (!TDLLForm::isAlive(form))
            return;
        form->Label1->setText(text);
        form->Label1->adjustSize();
    } catch (...) {
        // A window that cannot show its label never stops a read.
    }
}

void setPercent(TDLLForm* form, int percent)
{
    try {
        if (TDLLForm::isAlive(form))
            form->RzProgressBar1->setValue(qBound(0, percent, 100));
    } catch (...) {
        // As above.
    }
}

void closeForm(TDLLForm* form)
{
    try {
        if (!TDLLForm::isAlive(form))
            return;
        form->close();
        delete form;
    } catch (...) {
        // As above.
    }
}

void setWaitCursor()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void restoreCursor()
{
    QGuiApplication::restoreOverrideCursor();
}

constexpr ProgressWindowApi api{progressWindowApiVersion, &showForm,     &setLabel, &setPercent, &closeForm,
                                &setWaitCursor,           &restoreCursor};

} // namespace

TDLLForm::TDLLForm()
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), Label1(new QLabel(this)),
      RzProgressBar1(new QProgressBar(this))
{
    liveForms().insert(this);
    Label1->move(16, 16);
    Label1->adjustSize();
    RzProgressBar1->setGeometry(16, 40, 360, RzProgressBar1->sizeHint().height());
    RzProgressBar1->setRange(0, 100);
    RzProgressBar1->setValue(0);
}

TDLLForm::~TDLLForm()
{
    liveForms().remove(this);
}

bool TDLLForm::isAlive(const TDLLForm* form)
{
    return form && liveForms().contains(form);
}

} // namespace orlenta

extern "C" __attribute__((visibility("default"))) const orlenta::ProgressWindowApi* orlentaProgressWindowApi()
{
    return &orlenta::api;
}
