#include "progresswindow.h"

#include "progresswindowapi.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <dlfcn.h>

namespace orlenta {

namespace {

constexpr int maximumLabelLength = 255;

// The folder of the binary this code is linked into (the library, or a test
// program that links the reader directly): the module is built beside it.
QString ownFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&ownFolder), &info) && info.dli_fname) {
        const QFileInfo file(QFile::decodeName(info.dli_fname));
        if (file.isAbsolute() && file.exists())
            return file.absolutePath();
    }
    return QCoreApplication::applicationDirPath();
}

const ProgressWindowApi* loadModule()
{
    const QByteArray path = QFile::encodeName(ownFolder() + QLatin1String("/libOrlentaProgress.so"));
    void* handle = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        qWarning("The schema reader shows no progress window: %s", dlerror());
        return nullptr;
    }
    using EntryPoint = const ProgressWindowApi* (*)();
    const auto entry = reinterpret_cast<EntryPoint>(dlsym(handle, progressWindowEntryPoint));
    const ProgressWindowApi* api = entry ? entry() : nullptr;
    if (!api || api->version != progressWindowApiVersion) {
        qWarning("The schema reader shows no progress window: %s does not fit this library",
                 path.constData());
        dlclose(handle);
        return nullptr;
    }
    // The module stays loaded for the rest of the process: widgets and the
    // application's cursor stack may still refer to its code after a read.
    return api;
}

const ProgressWindowApi* progressModule()
{
    if (!guiApplicationAvailable())
        return nullptr;
    static const ProgressWindowApi* const api = loadModule();
    return api;
}

} // namespace

bool guiApplicationAvailable()
{
    // By class name: the library does not link Qt Widgets.
    const QCoreApplication* application = QCoreApplication::instance();
    return application && application->inherits("QApplication") &&
           QThread::currentThread() == application->thread();
}

TDLLForm* ShowDLLForm(qint32 ownerHandle, const QString& caption)
{
    const ProgressWindowApi* api = progressModule();
    if (!api)
        return nullptr;
    return api->showForm(ownerHandle, caption.trimmed().isEmpty() ? QString() : caption);
}

void SetDLLFormLabel(TDLLForm* form, const QString& text)
{
    if (!form)
        return;
    if (const ProgressWindowApi* api = progressModule())
        api->setLabel(form, text.left(maximumLabelLength));
}

void SetDLLFormPercent(TDLLForm* form, int percent)
{
    if (!form)
        return;
    if (const ProgressWindowApi* api = progressModule())
        api->setPercent(form, percent);
}

void CloseDLLForm(TDLLForm* form)
{
    if (!form)
        return;
    if (const ProgressWindowApi* api = progressModule())
        api->closeForm(form);
}

WaitCursor::WaitCursor()
{
    if (const ProgressWindowApi* api = progressModule()) {
        api->setWaitCursor();
        m_set = true;
    }
}

WaitCursor::~WaitCursor()
{
    if (!m_set)
        return;
    if (const ProgressWindowApi* api = progressModule())
        api->restoreCursor();
}

} // namespace orlenta
