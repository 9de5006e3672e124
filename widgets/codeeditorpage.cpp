#include "codeeditorpage.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMimeDatabase>
#include <QPointer>
#include <QRandomGenerator>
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

PageNavigation pageNavigationOf(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == EditorScheme && url.host() == EditorHost && url.port() == -1 && url.userInfo().isEmpty())
        return PageNavigation::Allow;
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty())
        return PageNavigation::OpenExternally;
    return PageNavigation::Drop;
}

QUrl editorPageAddress(const QString& packagePath)
{
    QUrl url;
    url.setScheme(EditorScheme);
    url.setHost(EditorHost);
    url.setPath(QLatin1Char('/') + packagePath + QStringLiteral("/index.html"));
    url.setQuery(QStringLiteral("rnd=") + QString::number(QRandomGenerator::global()->bounded(2147483647)));
    return url;
}

QString servedFile(const QString& folder, const QUrl& url)
{
    if (url.scheme().toLower() != EditorScheme || url.host() != EditorHost)
        return {};
    const QString path = url.path(QUrl::FullyDecoded);
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts)
        if (part == QLatin1String("..") || part == QLatin1String(".") || part.contains(QLatin1Char('\\')))
            return {};
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty() || parts.isEmpty())
        return {};
    const QString file = QFileInfo(QDir(root).filePath(parts.join(QLatin1Char('/')))).canonicalFilePath();
    if (file.isEmpty() || !file.startsWith(root + QLatin1Char('/')) || !QFileInfo(file).isFile())
        return {};
    return file;
}

void registerEditorScheme()
{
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

} // namespace tavrin

#include "codeeditorpage.moc"
