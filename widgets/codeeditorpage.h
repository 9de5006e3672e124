#pragma once
// The web code editor page: a browser that shows the editor package of the
// working folder and takes statements on its global "editor"; the page sends
// back messages as JSON texts. The code tab hosts it (made by the web view
// plugin, see webview.h); tests put a recording page in its place.

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

namespace tavrin {

// What a navigation of the page leads to.
enum class PageNavigation
{
    Allow,          // a file of our own scheme and host
    OpenExternally, // http and https go to the user's browser
    Drop,           // anything else goes nowhere
};
PageNavigation pageNavigationOf(const QUrl& url);

// The scheme and host that serve the working folder's node_modules.
inline constexpr QLatin1String EditorScheme{"tavrin"};
inline constexpr QLatin1String EditorHost{"localhost"};
// The page address with a fresh random query that keeps caches out.
QUrl editorPageAddress(const QString& packagePath);
// The file a request of our scheme reads: within the folder only (no "..",
// nothing outside, no links out of it); empty when refused.
QString servedFile(const QString& folder, const QUrl& url);

class CodeEditorPage : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Whether the browser engine is ready to make a browser, and its error
    // when it failed to start.
    virtual bool loaderInitialised() const = 0;
    virtual QString loaderError() const = 0;
    virtual bool created() const = 0;
    // Makes the browser inside the host and loads the page of the package from
    // the folder (the working folder's node_modules).
    virtual void create(QWidget* host, const QString& nodeModules, const QString& packagePath) = 0;
    // Runs a statement on the page without waiting for it.
    virtual void runScript(const QString& statement) = 0;

    // Where links of other sites go (the user's browser by default).
    std::function<void(const QUrl&)> opener;

signals:
    // A message of the page in its JSON form.
    void messageReceived(const QString& json);
};

} // namespace tavrin
