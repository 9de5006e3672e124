// The web code editor page in a real browser, on the page package as start-up
// installs it: what the program sends arrives exactly, what the page sends
// comes back, and navigations leave the page only towards the user's browser.
// The address and file rules are checked as tables without a browser. The page
// comes from the web view plugin, loaded after the application starts.

#include "app/eventscripts.h"
#include "widgets/webcodeeditorpage.h"
#include "widgets/webview.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QWidget>

using namespace tavrin;

// The table tests come first and need no browser; pageRoundTrip comes last and is skipped when the
// editor package is absent. The evaluate helper sits outside the slots section, so Qt Test does
// not run it as a test.
class TestWebCodeEditorPage : public QObject
{
    Q_OBJECT
private slots:
    void navigation_data();
    void navigation();
    void servedFiles_data();
    void servedFiles();
    void pluginLoad_data();
    void pluginLoad();
    void pageRoundTrip();

private:
    QVariant evaluate(WebCodeEditorPage& page, const QString& statement);
};

void TestWebCodeEditorPage::navigation_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("verdict");
    const int allow = int(PageNavigation::Allow), open = int(PageNavigation::OpenExternally),
              drop = int(PageNavigation::Drop);
    // Our own scheme is allowed only with exactly the host localhost and no user part. A host that
    // merely begins with localhost is a different host, so it is dropped under our scheme and
    // opened externally under http. Schemes other than http and https are dropped.
    QTest::newRow("our page") << QStringLiteral("tavrin://localhost/@tavrin/editor/index.html?rnd=4")
                              << allow;
    QTest::newRow("other host of our scheme") << QStringLiteral("tavrin://localhost.evil.example/x") << drop;
    QTest::newRow("user in our address") << QStringLiteral("tavrin://me@localhost/x") << drop;
    QTest::newRow("look-alike http") << QStringLiteral("http://localhost.evil.example/") << open;
    QTest::newRow("https") << QStringLiteral("https://example.test/a") << open;
    QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << drop;
    QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << drop;
    QTest::newRow("other program") << QStringLiteral("mailto:someone@example.test") << drop;
}

void TestWebCodeEditorPage::navigation()
{
    QFETCH(QString, address);
    QFETCH(int, verdict);
    QCOMPARE(int(pageNavigationOf(QUrl(address))), verdict);
}

void TestWebCodeEditorPage::servedFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("served");
    // Paths are relative to the modules folder. The refused rows cover three causes: a path that
    // leads outside the folder, a path that names a folder instead of a file, and a file that does
    // not exist.
    QTest::newRow("file of a package") << QStringLiteral("/pkg/index.html") << true;
    QTest::newRow("parent step") << QStringLiteral("/pkg/../../secret.txt") << false;
    QTest::newRow("encoded parent step") << QStringLiteral("/pkg/%2E%2E/%2E%2E/secret.txt") << false;
    QTest::newRow("link out of the folder") << QStringLiteral("/out/secret.txt") << false;
    QTest::newRow("folder") << QStringLiteral("/pkg") << false;
    QTest::newRow("missing") << QStringLiteral("/pkg/none.js") << false;
}

void TestWebCodeEditorPage::servedFiles()
{
    QFETCH(QString, path);
    QFETCH(bool, served);
    const QString scratch = qEnvironmentVariable("TAVRIN_TEST_SCRATCH");
    const QString modules = scratch + QStringLiteral("/node_modules");
    QDir().mkpath(modules + QStringLiteral("/pkg"));
    QFile index(modules + QStringLiteral("/pkg/index.html"));
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.close();
    // This file really exists one level above the modules folder, where the parent steps and the
    // link lead. A refusal in those rows therefore comes from the folder rule and not from a
    // missing file.
    QFile secret(scratch + QStringLiteral("/secret.txt"));
    QVERIFY(secret.open(QIODevice::WriteOnly));
    secret.close();
    // Points back to the folder above, so /out/secret.txt looks like a path inside the modules but
    // resolves outside them. Later rows find the link already in place, so the return value is not
    // checked.
    QFile::link(scratch, modules + QStringLiteral("/out"));
    QUrl url(QStringLiteral("tavrin://localhost"));
    // TolerantMode keeps %2E as an encoded dot. The default mode would take the percent sign
    // literally, and the encoded row would only test an odd file name.
    url.setPath(path, QUrl::TolerantMode);
    const QString file = servedFile(modules, url);
    QCOMPARE(!file.isEmpty(), served);
    // A served file is returned as its canonical path, with links resolved.
    if (served)
        QCOMPARE(file, QFileInfo(modules + path).canonicalFilePath());
}

void TestWebCodeEditorPage::pluginLoad_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("error"); // empty: the factory loads
    const QString folder = QFileInfo(webViewPluginPath()).absolutePath();
    QTest::newRow("plugin") << webViewPluginPath() << QString();
    // The expected text stops after the colon because the rest comes from the system's library
    // loader and varies.
    QTest::newRow("missing")
        << folder + QStringLiteral("/libnothing.so")
        << QStringLiteral("The web view library \"%1/libnothing.so\" cannot be loaded: ").arg(folder);
    // A real library that loads but lacks the entry point, which separates this error from the one
    // for a missing file.
    QTest::newRow("no entry") << folder + QStringLiteral("/libtavrin_widgets.so")
                              << QStringLiteral("The web view library \"%1/libtavrin_widgets.so\" has no "
                                                "tavrinWebViewFactory.")
                                     .arg(folder);
}

void TestWebCodeEditorPage::pluginLoad()
{
    QFETCH(QString, file);
    QFETCH(QString, error);
    const WebViewPlugin plugin = loadWebViewPlugin(file);
    QCOMPARE(plugin.factory == nullptr, !error.isEmpty());
    // Every string starts with an empty one, so the prefix test alone would accept an unexpected
    // error on the successful row; comparing emptiness closes that gap.
    QVERIFY2(plugin.error.startsWith(error) && plugin.error.isEmpty() == error.isEmpty(),
             qPrintable(plugin.error));
    if (plugin.factory)
        QCOMPARE(plugin.factory, webViews());
}

// Turns the page's asynchronous answer into a return value. qWaitFor keeps processing events,
// without which the callback could not arrive. After 20 seconds it logs the statement and returns
// an invalid QVariant, which reads as false or an empty string.
QVariant TestWebCodeEditorPage::evaluate(WebCodeEditorPage& page, const QString& statement)
{
    QVariant result;
    bool done = false;
    page.evaluate(statement, [&](const QVariant& value) {
        result = value;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 20000))
        qWarning() << "no answer to" << statement;
    return result;
}

void TestWebCodeEditorPage::pageRoundTrip()
{
    const QString modules = qEnvironmentVariable("TAVRIN_TEST_EDITOR_MODULES");
    if (modules.isEmpty())
        QSKIP("The code editor page is not installed (scripts/test.sh installs it).");
    QWidget host;
    host.resize(800, 600);
    host.show();
    QVERIFY2(webViews(), qPrintable(webViewsError()));
    const std::unique_ptr<CodeEditorPage> made = webViews()->codeEditorPage(nullptr);
    // The opener and evaluate members used below belong to the concrete class, not to the
    // CodeEditorPage interface.
    auto* web = qobject_cast<WebCodeEditorPage*>(made.get());
    QVERIFY(web);
    WebCodeEditorPage& page = *web;
    QList<QUrl> opened;
    // Records external addresses instead of starting a browser; it is set before the page is
    // created, so no navigation can slip past it.
    page.opener = [&opened](const QUrl& url) { opened.append(url); };
    QStringList messages;
    connect(&page, &CodeEditorPage::messageReceived, this,
            [&messages](const QString& json) { messages.append(json); });
    page.create(&host, modules, QStringLiteral("@tavrin/editor"));
    QVERIFY(page.created());
    // The first half of the condition guards against asking for editor.ready before the page has
    // defined editor. The expression is evaluated again until it is true or a minute has passed.
    QTRY_VERIFY_WITH_TIMEOUT(evaluate(page, QStringLiteral("window.editor && editor.ready")).toBool(), 60000);

    // A model read back exactly as it was sent.
    TCustomScript script = PlaceScript(QStringLiteral("Server"), QStringLiteral("Global"),
                                       QStringLiteral("global"), QStringLiteral("Page_Loading"));
    // Quotes, a backslash, a line break, a backtick, ${ and U+2028 can each end or change a
    // JavaScript literal, so a gap in the escaping would alter the text or break the script.
    const QString code = QStringLiteral("say(\"a\\b\");\n`${x}` \u2028 end");
    page.runScript(editorjs::setModel(code, QStringLiteral("csharp"), script, true) + editorjs::unlock());
    QCOMPARE(evaluate(page, QStringLiteral("editor.getValue()")).toString(), code);
    QCOMPARE(evaluate(page, QStringLiteral("editor.wordWrap")).toString(), QStringLiteral("on"));
    // Loading a model must not be reported as an edit by the user. The two evaluations before this
    // have already given the page time to post.
    QVERIFY(messages.isEmpty());

    // An insert is taken literally and comes back as a content change of the script.
    page.runScript(QStringLiteral("editor.focus();"));
    page.runScript(editorjs::replaceSelection(QStringLiteral("${x}\n`")));
    QTRY_VERIFY_WITH_TIMEOUT(!messages.isEmpty(), 20000);
    const std::optional<TCustomScript> change = ContentChangeOf(messages.last());
    QVERIFY(change);
    // The name passed with setModel comes back with the change, which is how an edit is matched to
    // its script.
    QCOMPARE(change->ScriptName, QStringLiteral("Page_Loading"));
    QVERIFY2(change->Code.contains(QStringLiteral("${x}\n`")), qPrintable(change->Code));

    // What the page posts: a string is no change, capitals in the event are.
    messages.clear();
    page.runScript(QStringLiteral("chrome.webview.postMessage('{\"Event\":\"onDidChangeContent\"}');"
                                  "chrome.webview.postMessage({Code: 'c', Event: 'ONDIDCHANGECONTENT'});"));
    QTRY_COMPARE_WITH_TIMEOUT(messages.size(), 2, 20000);
    // The first message is a string that merely contains JSON, so it yields no change; the second
    // is an object and is recognised although its event name is in capitals.
    QVERIFY(!ContentChangeOf(messages.at(0)));
    QCOMPARE(ContentChangeOf(messages.at(1))->Code, QStringLiteral("c"));

    // Other sites go to the user's browser, other schemes nowhere; the page stays.
    page.runScript(QStringLiteral("location.href = 'http://example.test/';"));
    QTRY_COMPARE_WITH_TIMEOUT(opened, QList<QUrl>{QUrl(QStringLiteral("http://example.test/"))}, 20000);
    page.runScript(QStringLiteral("location.href = 'file:///etc/passwd';"));
    // A dropped navigation gives no signal to wait for, so the test allows half a second and then
    // checks that nothing more was opened.
    QTest::qWait(500);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(evaluate(page, QStringLiteral("location.host")).toString(), QStringLiteral("localhost"));
    QVERIFY(evaluate(page, QStringLiteral("editor.ready")).toBool());
}

// Written out instead of using QTEST_MAIN because the flags must be in the environment before the
// browser engine starts. Flags already set by the caller are kept.
int main(int argc, char* argv[])
{
    // The browser engine runs as root in the test machines, without a GPU.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    QApplication app(argc, argv);
    TestWebCodeEditorPage test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_webcodeeditorpage.moc"
