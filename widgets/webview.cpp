#include "webview.h"

#include "codeeditorpage.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QOpenGLContext>

#include <dlfcn.h>

QT_BEGIN_NAMESPACE
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace tavrin {

namespace {

QOpenGLContext* sharedContext = nullptr;

void deleteSharedContext()
{
    if (qt_gl_global_share_context() == sharedContext)
        qt_gl_set_global_share_context(nullptr);
    delete sharedContext;
    sharedContext = nullptr;
}

// The browser engine shares its graphics with the application's windows
// through one global context. Loaded before the application it makes that
// context as the application starts (60-80 ms on a software display); loaded
// later it expects it already there. Made here, just before the engine loads,
// a start without web views never pays for it. (The web views read the
// context itself; the application attribute that asks for it cannot be set
// once the application runs.)
void shareGraphicsContexts()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || qt_gl_global_share_context())
        return;
    sharedContext = new QOpenGLContext;
    sharedContext->create();
    qAddPostRoutine(deleteSharedContext);
    qt_gl_set_global_share_context(sharedContext);
}

// Stands in for the code editor page when the plugin cannot be loaded: its
// loader reports why, and the code tab keeps the built-in editor.
class UnavailableEditorPage : public CodeEditorPage
{
public:
    explicit UnavailableEditorPage(QString error) : m_error(std::move(error)) {}
    bool loaderInitialised() const override { return false; }
    QString loaderError() const override { return m_error; }
    bool created() const override { return false; }
    void create(QWidget*, const QString&, const QString&) override {}
    void runScript(const QString&) override {}

private:
    QString m_error;
};

const WebViewPlugin& programPlugin()
{
    static const WebViewPlugin plugin = loadWebViewPlugin(webViewPluginPath());
    return plugin;
}

} // namespace

QString webViewPluginPath()
{
    // The program, the tests and the benches all keep their libraries in one folder.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&webViewPluginPath), &info) != 0 && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() +
               QStringLiteral("/libtavrin_webview.so");
    return QCoreApplication::applicationDirPath() + QStringLiteral("/libtavrin_webview.so");
}

WebViewPlugin loadWebViewPlugin(const QString& path)
{
    WebViewPlugin plugin;
    shareGraphicsContexts();
    // Never closed again: the browser engine does not survive being unmapped.
    void* handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        plugin.error = QStringLiteral("The web view library \"%1\" cannot be loaded: %2")
                           .arg(path, QString::fromLocal8Bit(why ? why : "unknown error"));
        return plugin;
    }
    using Entry = WebViewFactory* (*)();
    auto entry = reinterpret_cast<Entry>(::dlsym(handle, WebViewFactoryEntry));
    if (entry)
        plugin.factory = entry();
    if (!plugin.factory)
        plugin.error = QStringLiteral("The web view library \"%1\" has no %2.")
                           .arg(path, QLatin1String(WebViewFactoryEntry));
    return plugin;
}

WebViewFactory* webViews()
{
    return programPlugin().factory;
}

QString webViewsError()
{
    return programPlugin().error;
}

std::unique_ptr<CodeEditorPage> createWebCodeEditorPage()
{
    if (WebViewFactory* views = webViews())
        return views->codeEditorPage(nullptr);
    return std::make_unique<UnavailableEditorPage>(webViewsError());
}

} // namespace tavrin
