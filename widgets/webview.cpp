#include "webview.h"

#include "codeeditorpage.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace tavrin {

namespace {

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

void prepareWebViews()
{
    // Loaded before the application the browser engine would set this itself;
    // loaded later it needs the contexts already shared.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

} // namespace tavrin
