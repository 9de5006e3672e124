// The web view plugin: every class that uses the browser engine, loaded by
// webview.h the first time the program needs a web view.

#include "webcodeeditorpage.h"
#include "webview.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QFile>
#include <QLayout>
#include <QLoggingCategory>
#include <QMimeDatabase>
#include <QPointer>
#include <QQuickWindow>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include <unistd.h>

namespace tavrin {

void registerEditorScheme()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    // The browser engine refuses its sandbox to root and then ends the whole
    // program the first time a page is made; for root it runs without it (the
    // page is only ever our own package, other sites go to the user's browser).
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QWebEngineUrlScheme scheme(QByteArray(EditorScheme.data(), EditorScheme.size()));
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

namespace {

Q_LOGGING_CATEGORY(editorPageLog, "tavrin.editorpage", QtWarningMsg)

class FolderSchemeHandler : public QWebEngineUrlSchemeHandler
{
public:
    FolderSchemeHandler(const QString& folder, QObject* parent)
        : QWebEngineUrlSchemeHandler(parent), m_folder(folder)
    {
    }

    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        const QString file = servedFile(m_folder, job->requestUrl());
        QFile source(file);
        if (file.isEmpty() || !source.open(QIODevice::ReadOnly)) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto* reply = new QBuffer(job);
        reply->setData(source.readAll());
        reply->open(QIODevice::ReadOnly);
        QByteArray mime =
            QMimeDatabase().mimeTypeForFile(file, QMimeDatabase::MatchExtension).name().toLatin1();
        job->reply(mime, reply);
    }

private:
    QString m_folder;
};

// Takes the page's messages through the web channel.
class MessageBridge : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
public slots:
    void post(const QString& json) { emit posted(json); }
signals:
    void posted(const QString& json);
};

class GuardedPage : public QWebEnginePage
{
public:
    GuardedPage(QWebEngineProfile* profile, std::function<void(const QUrl&)> opener, QObject* parent)
        : QWebEnginePage(profile, parent), m_opener(std::move(opener))
    {
    }

protected:
    // The page has no business with dialogs of its own.
    void javaScriptAlert(const QUrl&, const QString&) override {}
    bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override { return false; }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int line,
                                  const QString& source) override
    {
        qCDebug(editorPageLog) << source << line << message;
    }

    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
    {
        switch (pageNavigationOf(url)) {
        case PageNavigation::Allow:
            return true;
        case PageNavigation::OpenExternally:
            if (m_opener)
                m_opener(url);
            return false;
        case PageNavigation::Drop:
            break;
        }
        return false;
    }

private:
    std::function<void(const QUrl&)> m_opener;
};

// window.chrome.webview.postMessage over the web channel; messages posted
// before the channel is up wait in a queue.
const char* const messageShim = R"(
(function () {
  var queue = [], host = null;
  window.chrome = window.chrome || {};
  window.chrome.webview = { postMessage: function (message) {
    var text = JSON.stringify(message);
    if (host) host.post(text); else queue.push(text);
  } };
  new QWebChannel(qt.webChannelTransport, function (channel) {
    host = channel.objects.tavrinHost;
    queue.forEach(function (text) { host.post(text); });
    queue = [];
  });
})();
)";

} // namespace

struct WebCodeEditorPage::Parts
{
    QPointer<QWebEngineView> view;
    QPointer<QWebEnginePage> page;
    QPointer<QWebEngineProfile> profile;
};

WebCodeEditorPage::WebCodeEditorPage(QObject* parent) : CodeEditorPage(parent), m_parts(new Parts)
{
    registerEditorScheme();
    opener = [](const QUrl& url) { QDesktopServices::openUrl(url); };
}

WebCodeEditorPage::~WebCodeEditorPage()
{
    // The view goes before its page, the page before its profile.
    delete m_parts->view.data();
    delete m_parts->page.data();
    delete m_parts->profile.data();
    delete m_parts;
}

bool WebCodeEditorPage::created() const
{
    return m_parts->page != nullptr;
}

QWidget* WebCodeEditorPage::view() const
{
    return m_parts->view;
}

void WebCodeEditorPage::create(QWidget* host, const QString& nodeModules, const QString& packagePath)
{
    if (m_parts->page)
        return;
    auto* profile = new QWebEngineProfile;
    profile->installUrlSchemeHandler(QByteArray(EditorScheme.data(), EditorScheme.size()),
                                     new FolderSchemeHandler(nodeModules, profile));
    QFile channelScript(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    QString shim;
    if (channelScript.open(QIODevice::ReadOnly))
        shim = QString::fromUtf8(channelScript.readAll());
    shim += QString::fromLatin1(messageShim);
    QWebEngineScript script;
    script.setName(QStringLiteral("tavrin-message-shim"));
    script.setSourceCode(shim);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    profile->scripts()->insert(script);

    auto* view = new QWebEngineView(host);
    view->setContextMenuPolicy(Qt::NoContextMenu);
    auto* page = new GuardedPage(
        profile,
        [this](const QUrl& url) {
            if (opener)
                opener(url);
        },
        nullptr);
    auto* channel = new QWebChannel(page);
    auto* bridge = new MessageBridge(page);
    channel->registerObject(QStringLiteral("tavrinHost"), bridge);
    page->setWebChannel(channel);
    connect(bridge, &MessageBridge::posted, this, &CodeEditorPage::messageReceived);
    view->setPage(page);
    if (host) {
        auto* layout = host->layout() ? host->layout() : new QVBoxLayout(host);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        // Focusing the host puts the keys into the page.
        host->setFocusProxy(view);
    }
    m_parts->profile = profile;
    m_parts->page = page;
    m_parts->view = view;
    const QUrl address = editorPageAddress(packagePath);
    if (page->url().toString(QUrl::RemoveQuery) != address.toString(QUrl::RemoveQuery))
        page->load(address);
}

void WebCodeEditorPage::runScript(const QString& statement)
{
    if (m_parts->page)
        m_parts->page->runJavaScript(statement);
}

void WebCodeEditorPage::evaluate(const QString& statement,
                                 const std::function<void(const QVariant&)>& callback)
{
    if (m_parts->page)
        m_parts->page->runJavaScript(statement, callback);
}

namespace {

// A browser filling its host (the HTML preview, the notes of a package).
class ViewBrowser : public PreviewBrowser
{
public:
    explicit ViewBrowser(QWidget* host) : m_view(new QWebEngineView(host))
    {
        m_view->setContextMenuPolicy(Qt::NoContextMenu);
        if (host->layout())
            host->layout()->addWidget(m_view);
    }
    ~ViewBrowser() override { delete m_view.data(); }
    void navigate(const QUrl& url) override { m_view->load(url); }
    QWebEngineView* view() const { return m_view; }

private:
    QPointer<QWebEngineView> m_view;
};

// A page of notes: no scripts, and links go where the caller lets them.
class NotesPage : public QWebEnginePage
{
public:
    NotesPage(std::function<bool(const QUrl&)> accept, QObject* parent)
        : QWebEnginePage(parent), m_accept(std::move(accept))
    {
        settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override { return m_accept(url); }

private:
    std::function<bool(const QUrl&)> m_accept;
};

class EngineWebViews : public WebViewFactory
{
public:
    std::unique_ptr<CodeEditorPage> codeEditorPage(QObject* parent) override
    {
        return std::make_unique<WebCodeEditorPage>(parent);
    }
    std::unique_ptr<PreviewBrowser> previewBrowser(QWidget* host) override
    {
        auto browser = std::make_unique<ViewBrowser>(host);
        browser->view()->setObjectName(QStringLiteral("WB"));
        return browser;
    }
    std::unique_ptr<PreviewBrowser> notesBrowser(QWidget* host,
                                                 std::function<bool(const QUrl&)> accept) override
    {
        auto browser = std::make_unique<ViewBrowser>(host);
        browser->view()->setPage(new NotesPage(std::move(accept), browser->view()));
        return browser;
    }
};

} // namespace

} // namespace tavrin

extern "C" Q_DECL_EXPORT tavrin::WebViewFactory* tavrinWebViewFactory()
{
    // Our scheme is known to the browser engine only when registered before its first page.
    tavrin::registerEditorScheme();
    // Loaded before the application the engine would choose this itself; the
    // views draw through OpenGL unless another graphics interface was asked for.
    const QSGRendererInterface::GraphicsApi api = QQuickWindow::graphicsApi();
    if (api != QSGRendererInterface::OpenGL && api != QSGRendererInterface::Vulkan)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    static tavrin::EngineWebViews views;
    return &views;
}

#include "webviewplugin.moc"
