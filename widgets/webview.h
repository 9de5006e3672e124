#pragma once
// The program's web views: the code editor page, the HTML preview and the
// notes of the extensions dialog. They live in a plugin library beside this
// one (libtavrin_webview.so), loaded the first time a view is asked for, so
// that a start which shows none never maps and relocates the browser engine.

#include <QString>

#include <functional>
#include <memory>

class QObject;
class QUrl;
class QWidget;

namespace tavrin {

class CodeEditorPage;

// A browser that shows a page of a file; tests record what it is asked.
class PreviewBrowser
{
public:
    virtual ~PreviewBrowser() = default;
    virtual void navigate(const QUrl& url) = 0;
};

// What the plugin makes.
class WebViewFactory
{
public:
    virtual ~WebViewFactory() = default;
    virtual std::unique_ptr<CodeEditorPage> codeEditorPage(QObject* parent) = 0;
    // The HTML preview ("WB"), added to the host's layout.
    virtual std::unique_ptr<PreviewBrowser> previewBrowser(QWidget* host) = 0;
    // A page without scripts whose navigations go on only where accept lets
    // them; added to the host's layout when it has one.
    virtual std::unique_ptr<PreviewBrowser> notesBrowser(QWidget* host,
                                                         std::function<bool(const QUrl&)> accept) = 0;
};

// The plugin's entry point: extern "C" WebViewFactory* tavrinWebViewFactory().
inline constexpr const char* WebViewFactoryEntry = "tavrinWebViewFactory";
// The plugin's file, in the folder of this library.
QString webViewPluginPath();

// The loaded plugin's factory with the reason it failed (the file is missing,
// the browser engine cannot be loaded, no entry point).
struct WebViewPlugin
{
    WebViewFactory* factory = nullptr;
    QString error;
};
// Loads the plugin at path; it stays loaded for the rest of the run. With a
// QGuiApplication, the graphics context the engine shares is made first.
WebViewPlugin loadWebViewPlugin(const QString& path);

// The program's plugin, loaded on the first call; null when it cannot be
// loaded, with the reason in webViewsError().
WebViewFactory* webViews();
QString webViewsError();

// The code editor page of the plugin, or a page whose loader failed with the
// reason when the plugin cannot be loaded.
std::unique_ptr<CodeEditorPage> createWebCodeEditorPage();

} // namespace tavrin
