// The HTML tab over a project of plain values: loading the boxes (the base
// font size, the charset list, the default theme), the style buttons and
// views, and the preview with real node and the working folder's script,
// recorded by a browser of the test.

#include "app/editsearchdialogs.h"
#include "app/htmltab.h"
#include "app/themeeditor.h"
#include "platform/processrunner.h"
#include "screenshot.h"
#include "scriptedprompter.h"
#include "widgets/verticalgrid.h"

#include <Qsci/qsciscintilla.h>

#include <QComboBox>
#include <QDirIterator>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFontComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>

using namespace tavrin;

namespace {

// Copies files with their relative paths, so x/y.css under from becomes x/y.css under to. Empty
// folders are not recreated. It stops at the first failure, and an existing target counts as one,
// because QFile::copy() does not overwrite.
bool copyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(file);
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFile::copy(file, target))
            return false;
    }
    return true;
}

// Runs the real program and counts the calls, so a test can tell how many renders a series of
// changes led to.
class CountingRunner : public platform::ProcessRunner
{
public:
    platform::ProcessResult capture(const QString& program, const QStringList& arguments,
                                    const QString& folder, int timeout,
                                    const Environment& environment) override
    {
        // Counted before the run, so a run that fails counts as well.
        ++runs;
        return ProcessRunner::capture(program, arguments, folder, timeout, environment);
    }
    // Atomic because the preview work runs on a worker thread while the test reads the count on
    // its own.
    std::atomic_int runs = 0;
};

// Loads nothing and only notes the local path, so the length of the log is the number of times the
// tab navigated. The list belongs to the test and must outlive the browser.
class RecordingBrowser : public PreviewBrowser
{
public:
    explicit RecordingBrowser(QStringList* log) : m_log(log) {}
    void navigate(const QUrl& url) override { m_log->append(url.toLocalFile()); }

private:
    QStringList* m_log;
};

// Is never initialised, which leaves waitForPreviewLoader() two ways out: the time runs out, or
// failing is set and errorMessage() is shown.
class NeverReady : public PreviewLoader
{
public:
    bool initialised() const override { return false; }
    bool failed() const override { return failing; }
    QString errorMessage() const override { return QStringLiteral("No browser engine here."); }
    bool failing = false;
};

} // namespace

// Plain maps stand in for the project and the settings. init() empties them, a test fills in what
// it needs, and make() builds the theme editor and the tab with callbacks that read the maps when
// called, so later changes to a map are seen too.
class TestHtmlTab : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void recentFonts();
    void bodySize_data();
    void bodySize();
    void charset_data();
    void charset();
    void defaultThemeWithoutThemeVariables();
    void projectThemeVariables();
    void styleSheetButtons();
    void compileStylesOnUserPage();
    void markers_data();
    void markers();
    void loaderWait_data();
    void loaderWait();
    void quickChangesMakeOneRun();
    void changeDuringRunGetsOneMore();
    void errorLogShownWithoutNavigation();
    void missingNodeGivesErrorBox();
    void previewOff();
    void noRefreshWithoutDatabase();
    void searchKeysBindDialogsAndBack();
    void renderedPreviewScreenshot();

private:
    void make(bool preview);
    // A property that was never set reads as empty text, the same as one set to empty.
    QString prop(const char* name) const { return m_props.value(QString::fromLatin1(name)).toString(); }

    QString m_source;
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_working;
    ScriptedPrompter m_prompter;
    CountingRunner m_runner;
    // Outlives the tabs: make() connects it to the current tab, and cleanup() must stop and
    // disconnect it, or the next test would start with the old connection.
    QTimer m_timer5;
    QMap<QString, QVariant> m_props;
    QMap<QString, QVariant> m_vars;
    QMap<QString, QString> m_settings;
    QStringList m_navigations;
    QStringList m_status;
    bool m_withoutDatabase = false;
    bool m_webEngine = false; // the real preview instead of the recording browser
    int m_waits = 0;
    // Owned here until cleanup(), which waits for each thread and deletes it.
    QList<QThread*> m_threads;
    WebEngineLoader m_ready;
    std::unique_ptr<ThemeEditor> m_theme;
    // Holds a reference to the theme editor, so it is declared after it and reset before it.
    std::unique_ptr<HtmlTab> m_tab;
    QWidget m_window;
    std::unique_ptr<EditSearchDialogs> m_dialogs;
    QsciScintilla* m_codeView = nullptr;
    QStringList m_searches; // dialog kind and the view it ran on
};

void TestHtmlTab::initTestCase()
{
    // A skip in initTestCase() skips the whole class, since the previews need a real node.
    if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
        QSKIP("node is missing");
    m_source = qEnvironmentVariable("TAVRIN_SOURCE_DIR");
    QVERIFY(!m_source.isEmpty());
    // Fixes the decimal point as "." whatever the machine's locale, which the font sizes and the
    // DecimalSeparator variable depend on.
    QLocale::setDefault(QLocale::c());
    // Single shot with 250 ms: each start() begins the wait anew, so changes in quick succession
    // end in one timeout.
    m_timer5.setInterval(250);
    m_timer5.setSingleShot(true);
}

void TestHtmlTab::init()
{
    m_searches.clear();
    m_codeView = new QsciScintilla(&m_window);
    m_codeView->setObjectName(QStringLiteral("smEvent"));
    // Takes the place of running the dialog. It notes the dialog's class with its view, then the
    // view the dialogs are bound to, and returns Rejected at once. The cast is used unchecked, so
    // every dialog that comes here must be a TEditFindDialog or derive from it, as the replace
    // dialog does.
    m_dialogs = std::make_unique<EditSearchDialogs>(&m_window, [this](QDialog& dialog) {
        auto* find = qobject_cast<TEditFindDialog*>(&dialog);
        m_searches.append(QString::fromLatin1(dialog.metaObject()->className()) + u' ' +
                          find->view()->objectName());
        // Still bound to the style view while the dialog runs.
        m_searches.append(m_dialogs->boundView()->objectName());
        return int(QDialog::Rejected);
    });
    // The view the dialogs must be bound to again after a search in one of the style views.
    m_dialogs->setDefaultView(m_codeView);
    m_folder = std::make_unique<QTemporaryDir>();
    // Ends with a slash because paths are made by plain joining, as in m_working + "themes".
    m_working = m_folder->path() + QLatin1Char('/');
    // Each test works on its own copy of the themes, so nothing it writes reaches the source
    // folder.
    QVERIFY(copyTree(m_source + QStringLiteral("/template/working/themes"),
                     m_working + QStringLiteral("themes")));
    m_prompter.clear();
    m_runner.runs = 0;
    m_props.clear();
    m_vars.clear();
    m_settings.clear();
    m_navigations.clear();
    m_status.clear();
    m_withoutDatabase = false;
    m_webEngine = false;
    m_waits = 0;
    // errorLogShownWithoutNavigation() sets this and does not remove it, so it is cleared before
    // every test.
    qunsetenv("TAVRIN_PREVIEW_FAULT");
}

// Properties, variables and settings that the first load should see have to be in the maps before
// this call or before TabHTMLShow(). The theme editor is built and loaded first, because the tab
// takes a reference to it.
void TestHtmlTab::make(bool preview)
{
    m_settings.insert(QStringLiteral("HtmlPreview"),
                      preview ? QStringLiteral("True") : QStringLiteral("False"));
    ThemeEditorHost themeHost;
    themeHost.prompter = &m_prompter;
    themeHost.workingFolder = [this] { return m_working; };
    themeHost.setV = [this](const QString& name, const QVariant& value) { m_vars.insert(name, value); };
    themeHost.setApplicationTheme = [this](const QString& name) {
        m_props.insert(QStringLiteral("ApplicationTheme"), name);
    };
    // Looks up m_tab only when called. The tab does not exist yet while the theme variables and
    // the list are loaded below.
    themeHost.refreshPreview = [this] { m_tab->RefreshPreview(); };
    themeHost.pickColour = [](QPoint, int) { return QString(); };
    m_theme = std::make_unique<ThemeEditor>(themeHost);
    m_theme->LoadThemeVariables(m_working + QStringLiteral("themes/theme.xml"));
    m_theme->LoadThemeList();

    HtmlTabHost host;
    host.prompter = &m_prompter;
    host.runner = &m_runner;
    host.timer5 = [this] { return &m_timer5; };
    host.hasEngine = [] { return true; };
    host.projectWithoutDatabase = [this] { return m_withoutDatabase; };
    host.property = [this](const QString& name) { return m_props.value(name); };
    host.setProperty = [this](const QString& name, const QVariant& value) { m_props.insert(name, value); };
    host.variable = [this](const QString& name) { return m_vars.value(name); };
    host.setVariable = [this](const QString& name, const QVariant& value) { m_vars.insert(name, value); };
    // Writes the two maps as the objects "Project" and "Variables" of one JSON file. It gives
    // false when the file cannot be opened or nothing was written, and leaves the error text
    // untouched.
    host.projJsonToFile = [this](const QString& path, QString*) {
        QFile file(path);
        const QJsonObject json{{QStringLiteral("Project"), QJsonObject::fromVariantMap(m_props)},
                               {QStringLiteral("Variables"), QJsonObject::fromVariantMap(m_vars)}};
        return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(json).toJson()) > 0;
    };
    // Looks up by key alone and ignores the first argument, so a key means the same setting
    // wherever it is asked for.
    host.readSetting = [this](const QString&, const QString& key, const QString& fallback) {
        return m_settings.value(key, fallback);
    };
    host.workingFolder = [this] { return m_working; };
    host.showPropertyEditor = [](int) {};
    // Fails the test if any step opens the style sheet editor.
    host.editCssFile = [](const QString&) { QFAIL("no editor expected"); };
    host.setStatusText = [this](const QString& text) { m_status.append(text); };
    // The work runs on a real thread. Because this object is the context of the connection, done
    // runs on the test's thread and only while events are processed, which is why the tests wait
    // with QTRY macros. The connection is made before start(), so even a very short run is not
    // missed.
    host.startWorker = [this](std::function<void()> work, std::function<void()> done) {
        QThread* thread = QThread::create(work);
        m_threads.append(thread);
        connect(thread, &QThread::finished, this, done);
        thread->start();
    };
    host.search = [this](QsciScintilla* view, StyleSearch action) {
        runStyleSearch(*m_dialogs, view, action);
    };
    host.createBrowser = [this](QWidget* parent) -> std::unique_ptr<PreviewBrowser> {
        // Read when the tab asks for a browser, so a test sets the flag before it shows the tab.
        if (m_webEngine)
            return createWebEnginePreview(parent);
        return std::make_unique<RecordingBrowser>(&m_navigations);
    };
    host.loader = &m_ready;
    // Counts in place of sleeping, so no test spends time here.
    host.wait = [this](int) { ++m_waits; };
    m_tab = std::make_unique<HtmlTab>(host, *m_theme);
    m_tab->connectTimer();
    m_tab->TabHTML()->show();
}

void TestHtmlTab::cleanup()
{
    // The work uses the runner and callbacks of this test, and a QThread must not be destroyed
    // while it runs, so the threads are waited for before anything else goes.
    for (QThread* thread : m_threads) {
        thread->wait();
        delete thread;
    }
    m_threads.clear();
    m_timer5.stop();
    m_timer5.disconnect();
    // The tab goes before the theme editor it refers to, and the dialogs before the code view they
    // are bound to.
    m_tab.reset();
    m_theme.reset();
    m_folder.reset();
    m_dialogs.reset();
    // Deleted by hand because its parent, m_window, lives through all the tests and would
    // otherwise gather one view per test.
    delete m_codeView;
}

void TestHtmlTab::bodySize_data()
{
    // kept is the property after loading and shown the value in the box. A stored 14 is taken as
    // pixels: 14 / 16 = 0.875 rem. Empty or unreadable text becomes 0.875 as well, while "0,8"
    // stays as written and is still shown as 0.8.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<double>("shown");
    QTest::newRow("pixels") << QVariant(14) << "0.875" << 0.875;
    QTest::newRow("rem") << QVariant(QStringLiteral("1.25")) << "1.25" << 1.25;
    QTest::newRow("empty") << QVariant(QString()) << "0.875" << 0.875;
    QTest::newRow("other separator") << QVariant(QStringLiteral("0,8")) << "0,8" << 0.8;
    QTest::newRow("not a number") << QVariant(QStringLiteral("big")) << "0.875" << 0.875;
}

void TestHtmlTab::bodySize()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, kept);
    QFETCH(double, shown);
    // Stored before the tab is shown, since TabHTMLShow() is what converts and loads it.
    m_props.insert(QStringLiteral("BodySize"), stored);
    make(false);
    m_tab->TabHTMLShow();
    QCOMPARE(prop("BodySize"), kept);
    QCOMPARE(m_tab->CbBxFontSize()->value(), shown);
}

void TestHtmlTab::charset_data()
{
    // A row fills either typed or chosen. Typed text gets a code page only when it matches the
    // list in letter case too: "koi8-r" gives 20866, but "UTF-8" keeps its capitals and gives 0,
    // while the list's own entry is "utf-8" with 65001.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen"); // a row of the list by its name
    QTest::addColumn<QString>("charset");
    QTest::addColumn<int>("codePage");
    QTest::newRow("typed in capitals") << "UTF-8"
                                       << ""
                                       << "UTF-8" << 0;
    QTest::newRow("typed exactly") << "koi8-r"
                                   << ""
                                   << "koi8-r" << 20866;
    QTest::newRow("chosen") << ""
                            << "Unicode (UTF-8)"
                            << "utf-8" << 65001;
    QTest::newRow("none") << ""
                          << "(None)"
                          << "" << 0;
}

void TestHtmlTab::charset()
{
    QFETCH(QString, typed);
    QFETCH(QString, chosen);
    QFETCH(QString, charset);
    QFETCH(int, codePage);
    make(false);
    QCOMPARE(charsets().size(), 50);
    if (chosen.isEmpty()) {
        m_tab->cbCharSet()->setEditText(typed);
    } else {
        int row = 0;
        // Ends only on a match, so a name in the data must be one from the list.
        while (QString::fromLatin1(charsets().at(row).name) != chosen)
            ++row;
        m_tab->cbCharSetPropertiesCloseUp(row);
        // After a choice the box shows the charset itself and not the row's name: "utf-8" for
        // "Unicode (UTF-8)".
        QCOMPARE(m_tab->cbCharSet()->currentText(), charset);
    }
    QCOMPARE(prop("CharSet"), charset);
    QCOMPARE(m_props.value(QStringLiteral("CodePage")).toInt(), codePage);
}

void TestHtmlTab::defaultThemeWithoutThemeVariables()
{
    make(false);
    m_tab->TabHTMLShow();
    QCOMPARE(m_theme->cbTheme()->currentText(), QStringLiteral("Red"));
    // The default is also written back to the project, not only shown in the box.
    QCOMPARE(prop("ApplicationTheme"), QStringLiteral("Red"));
    QCOMPARE(m_theme->GetRowValueText(m_theme->vgTheme()->findRow(QStringLiteral("ThemePrimary"))),
             QStringLiteral("#dc3545"));
    // Another default theme from the settings, in any letter case.
    m_settings.insert(QStringLiteral("ApplicationTheme"), QStringLiteral("slate"));
    // By now the property says "Red", yet the setting is read anew and wins, because the project
    // still has no theme variables of its own.
    m_tab->TabHTMLShow();
    QCOMPARE(m_theme->cbTheme()->currentText(), QStringLiteral("Slate"));
}

void TestHtmlTab::projectThemeVariables()
{
    // With these variables present the project counts as having its own theme, unlike in the test
    // above, so its values are kept and not replaced by those of a default theme.
    for (const char* name :
         {"ThemeBorderColorTranslucent", "ThemeBorderRadiusXl", "ThemeFontWeightSemibold", "ThemeNavy",
          "ThemeOlive", "ThemeLime", "ThemeFuchsia", "ThemeMaroon", "ThemeGrayXLight"})
        m_vars.insert(QString::fromLatin1(name), QStringLiteral("1"));
    m_vars.insert(QStringLiteral("ThemePrimary"), QStringLiteral("var(--x)"));
    m_props.insert(QStringLiteral("ApplicationTheme"), QStringLiteral("SLATE"));
    make(false);
    m_tab->TabHTMLShow();
    QCOMPARE(m_theme->cbTheme()->currentText(), QStringLiteral("Slate"));
    QTreeWidgetItem* primary = m_theme->vgTheme()->findRow(QStringLiteral("ThemePrimary"));
    QCOMPARE(m_theme->GetRowValueText(primary), QStringLiteral("var(--x)"));
    // "var(--x)" is not a plain colour, so the row is edited as text.
    QCOMPARE(int(widgets::VerticalGrid::editor(primary).kind), int(widgets::RowEditorKind::Text));
}

void TestHtmlTab::styleSheetButtons()
{
    make(false);
    m_tab->edCSS()->setText(QStringLiteral("   "));
    // Stopped after the text was set, so the check below shows only whether the button itself asks
    // for a new preview. For a blank path it neither does that nor shows a message.
    m_timer5.stop();
    m_tab->edCSSButtonClick(1);
    QVERIFY(m_prompter.messages().isEmpty());
    QVERIFY(!m_timer5.isActive());
    m_tab->edCSS()->setText(m_working + QStringLiteral("none.css"));
    // Stored as soon as the text changes, before any check that the file exists.
    QCOMPARE(prop("CSS"), m_working + QStringLiteral("none.css"));
    m_tab->edCSSButtonClick(1);
    QCOMPARE(m_prompter.messages(), QStringList{QStringLiteral("File does not exist.")});
    // Browsing starts in the box's folder with the style sheet filter.
    m_prompter.clear();
    // The answer is the path picked in the file dialog. No such file exists, and it is stored all
    // the same.
    m_prompter.answerText(m_working + QStringLiteral("site.css"));
    m_tab->edCSSButtonClick(0);
    QCOMPARE(m_prompter.asked().first().file.filter, QStringLiteral("Cascading Style Sheet (*.css *.CSS)"));
    // Compared as QDir, so a slash at the end makes no difference.
    QCOMPARE(QDir(m_prompter.asked().first().file.folder), QDir(m_working));
    QCOMPARE(prop("CSS"), m_working + QStringLiteral("site.css"));
    // An icon that exists is stored; the filter names icons.
    QFile icon(m_working + QStringLiteral("site.ico"));
    // Opening for writing creates the file; it only has to exist, so it stays empty.
    QVERIFY(icon.open(QIODevice::WriteOnly));
    icon.close();
    m_prompter.answerText(icon.fileName());
    m_tab->edSiteIconPropertiesButtonClick();
    QCOMPARE(prop("FavIcon"), icon.fileName());
    // The last entry, because the question for the style sheet is still in the list.
    QCOMPARE(m_prompter.asked().last().file.filter, QStringLiteral("Icon files (*.ico *.ICO)"));
}

void TestHtmlTab::compileStylesOnUserPage()
{
    make(true);
    // The button works only on the User page, index 1; the tab starts on the System page.
    QVERIFY(!m_tab->btnCompileUserStyles()->isEnabled());
    m_tab->pcStyles()->setCurrentIndex(1);
    QVERIFY(m_tab->btnCompileUserStyles()->isEnabled());
    m_tab->mmUserStyles()->setText(QStringLiteral("h1 { color: red; }"));
    QCOMPARE(prop("CssStyles"), QStringLiteral("h1 { color: red; }"));
    // The System view shows the last preview's blocks.
    QVERIFY(QDir().mkpath(m_tab->previewFolder()));
    // Written by hand where a preview would leave its style sheet, so the click has something to
    // show without a run of node.
    QFile css(m_tab->previewFolder() + QStringLiteral("vy.css"));
    QVERIFY(css.open(QIODevice::WriteOnly));
    css.write("x\n/*BEGIN_SYSTEM_STYLES*/\nbody{}\n/*END_SYSTEM_STYLES*/\n/*BEGIN_USER_STYLES*/\nh1{}\n/"
              "*END_USER_STYLES*/\n");
    css.close();
    m_tab->btnCompileUserStylesClick();
    QCOMPARE(m_tab->pcStyles()->currentIndex(), 0);
    QVERIFY(!m_tab->btnCompileUserStyles()->isEnabled());
    // The text runs from the first marker to the last, so the "x" line before the system block is
    // dropped.
    QVERIFY(m_tab->mmStyles()->text().startsWith(QStringLiteral("/*BEGIN_SYSTEM_STYLES*/")));
    QVERIFY(m_tab->mmStyles()->text().endsWith(QStringLiteral("/*END_USER_STYLES*/")));
    int line = 0;
    int index = 0;
    m_tab->mmStyles()->getCursorPosition(&line, &index);
    // The cursor ends on the last line, which brings the user block into view.
    QCOMPARE(line, m_tab->mmStyles()->lines() - 1);
}

void TestHtmlTab::markers_data()
{
    // Only the block with its markers comes back, so a, b and c are dropped. Markers are found in
    // any letter case and returned in capitals, a missing end marker is added after the rest of
    // the text, and without a begin marker the result is empty.
    QTest::addColumn<QString>("css");
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("user");
    QTest::newRow("both")
        << "a/*BEGIN_SYSTEM_STYLES*/s/*END_SYSTEM_STYLES*/b/*BEGIN_USER_STYLES*/u/*END_USER_STYLES*/c"
        << "/*BEGIN_SYSTEM_STYLES*/s/*END_SYSTEM_STYLES*/"
        << "/*BEGIN_USER_STYLES*/u/*END_USER_STYLES*/";
    QTest::newRow("any case, no end") << "/*begin_user_styles*/u"
                                      << ""
                                      << "/*BEGIN_USER_STYLES*/u/*END_USER_STYLES*/";
    QTest::newRow("none") << "body{}"
                          << ""
                          << "";
}

void TestHtmlTab::markers()
{
    QFETCH(QString, css);
    QFETCH(QString, system);
    QFETCH(QString, user);
    QCOMPARE(GetSystemStyles(css), system);
    QCOMPARE(GetUserStyles(css), user);
}

void TestHtmlTab::loaderWait_data()
{
    // There is one wait more than the limit: 0 gives 1 and 3 gives 4, while -1 gives none. A
    // loader that has failed is reported at once, without a wait and with its own message.
    QTest::addColumn<int>("maxLoadTime");
    QTest::addColumn<bool>("failing");
    QTest::addColumn<int>("waits");
    QTest::addColumn<QString>("message");
    QTest::newRow("zero") << 0 << false << 1 << "Failed to initialize WebView2 for HTML preview";
    QTest::newRow("negative") << -1 << false << 0 << "Failed to initialize WebView2 for HTML preview";
    QTest::newRow("three") << 3 << false << 4 << "Failed to initialize WebView2 for HTML preview";
    QTest::newRow("loader error") << 15 << true << 0 << "No browser engine here.";
}

void TestHtmlTab::loaderWait()
{
    QFETCH(int, maxLoadTime);
    QFETCH(bool, failing);
    QFETCH(int, waits);
    QFETCH(QString, message);
    NeverReady loader;
    loader.failing = failing;
    int waited = 0;
    QStringList status;
    QVERIFY(!waitForPreviewLoader(
        loader, maxLoadTime, m_prompter, [&](const QString& text) { status.append(text); },
        [&](int milliseconds) {
            // A failed QCOMPARE leaves only this lambda, but the test is still marked as failed.
            QCOMPARE(milliseconds, 500);
            ++waited;
        }));
    QCOMPARE(waited, waits);
    QCOMPARE(m_prompter.messages(), QStringList{message});
    QCOMPARE(status.first(), QStringLiteral("Initializing WebView2, please wait...  "));
    // The wait text is taken off the status bar again even though loading failed.
    QCOMPARE(status.last(), QString());
}

void TestHtmlTab::quickChangesMakeOneRun()
{
    make(true);
    m_tab->TabHTMLShow(); // creates the browser and arms the timer
    QVERIFY(m_tab->WB());
    m_tab->edFooterText()->setText(QStringLiteral("Footer <b>"));
    // All three fall within the timer's 250 ms, so together with the footer change they must end
    // in one run.
    for (int change = 0; change < 3; ++change)
        m_tab->RefreshPreview();
    QTRY_COMPARE(m_navigations.size(), 1);
    // Longer than the 250 ms of the timer, so a second run would have started by now and would be
    // in the count.
    QTest::qWait(400);
    QCOMPARE(m_runner.runs.load(), 1);
    QCOMPARE(m_navigations.first(), m_tab->previewFolder() + QStringLiteral("vy.html"));
    QCOMPARE(m_vars.value(QStringLiteral("DecimalSeparator")).toString(), QString(QLocale().decimalPoint()));
    QCOMPARE(m_vars.value(QStringLiteral("ThemePrimary")).toString(), QStringLiteral("#dc3545"));
    QFile html(m_tab->previewFolder() + QStringLiteral("vy.html"));
    QVERIFY(html.open(QIODevice::ReadOnly));
    // The footer is plain text to the user, so its "<b>" must reach the page escaped.
    QVERIFY(html.readAll().contains("Footer &lt;b&gt;"));
    QVERIFY(m_tab->mmStyles()->text().contains(QStringLiteral("--primary: #dc3545;")));
    QVERIFY(m_prompter.messages().isEmpty());
}

void TestHtmlTab::changeDuringRunGetsOneMore()
{
    make(true);
    // Creates the browser without TabHTMLShow(), which would arm the timer and could add a run of
    // its own.
    QVERIFY(m_tab->createPreviewBrowser());
    // Called directly, so the run starts now and not after 250 ms.
    m_tab->Timer5Timer();
    QVERIFY(m_tab->previewRunning());
    // Two changes while node runs: one more run once it ends, none after that.
    m_tab->Timer5Timer();
    m_tab->Timer5Timer();
    QTRY_COMPARE(m_navigations.size(), 2);
    QTRY_VERIFY(!m_tab->previewRunning());
    QTest::qWait(300);
    // One run for the first call and one for the two calls made meanwhile. The wait before this
    // gives a third the time to show.
    QCOMPARE(m_runner.runs.load(), 2);
}

void TestHtmlTab::errorLogShownWithoutNavigation()
{
    make(true);
    m_tab->TabHTMLShow();
    // A good run first, so there is a page and style text that the failing run could wrongly
    // change.
    QTRY_COMPARE(m_navigations.size(), 1);
    const QString before = m_tab->mmStyles()->text();
    // Set in this process, so the node started next inherits it; that run then ends with this text
    // as its message.
    qputenv("TAVRIN_PREVIEW_FAULT", "The theme could not be read.");
    m_tab->Timer5Timer();
    QTRY_VERIFY(!m_tab->previewRunning());
    QCOMPARE(m_prompter.messages(), QStringList{QStringLiteral("The theme could not be read.")});
    QCOMPARE(m_navigations.size(), 1);
    QCOMPARE(m_tab->mmStyles()->text(), before);
    // The last run's page was removed before the run, so it cannot stand for this one.
    QVERIFY(!QFile::exists(m_tab->previewFolder() + QStringLiteral("vy.html")));
}

void TestHtmlTab::missingNodeGivesErrorBox()
{
    make(true);
    const QByteArray path = qgetenv("PATH");
    // The working folder holds no node, so the program cannot be found.
    qputenv("PATH", m_working.toLocal8Bit());
    // Restores PATH even when a failed check leaves the function early; the tests after this one
    // need node again.
    const auto restore = qScopeGuard([&] { qputenv("PATH", path); });
    m_tab->Timer5Timer();
    QTRY_VERIFY(!m_tab->previewRunning());
    QCOMPARE(m_prompter.messages().size(), 1);
    // Only the start is compared, as the rest of the message depends on the system.
    QVERIFY(m_prompter.messages().first().startsWith(QStringLiteral("The preview could not be rendered.")));
    QVERIFY(m_navigations.isEmpty());
}

void TestHtmlTab::previewOff()
{
    make(false);
    m_tab->TabHTMLShow();
    QVERIFY(!m_tab->WB());
    // Emptied after the tab was shown, so anything found below would have been written by
    // Timer5Timer().
    m_vars.clear();
    m_tab->Timer5Timer();
    QVERIFY(!m_tab->previewRunning());
    QCOMPARE(m_runner.runs.load(), 0);
    QVERIFY(m_vars.isEmpty());
}

void TestHtmlTab::noRefreshWithoutDatabase()
{
    make(true);
    // The tab asks for this on each refresh, so the same tab can be tried both ways.
    m_withoutDatabase = true;
    m_tab->RefreshPreview();
    QVERIFY(!m_timer5.isActive());
    m_withoutDatabase = false;
    m_tab->RefreshPreview();
    QVERIFY(m_timer5.isActive());
}

void TestHtmlTab::searchKeysBindDialogsAndBack()
{
    make(false);
    const QKeySequence find(Qt::CTRL | Qt::Key_F);
    const QKeySequence replace(Qt::CTRL | Qt::Key_R);
    const QKeySequence next(Qt::Key_F3);
    // The System view: find, no replace, and find next only after a find.
    QVERIFY(m_tab->mmStylesKeyDown(find));
    QVERIFY(!m_tab->mmStylesKeyDown(replace));
    QVERIFY(!m_tab->mmStylesKeyDown(next));
    // Set by hand: the recorded dialog is always rejected, so it leaves no finished find behind.
    CodeViewSearch::of(m_tab->mmStyles()).state.last = CodeSearch::Last::Find;
    QVERIFY(m_tab->mmStylesKeyDown(next));
    // The User view: all three.
    QVERIFY(m_tab->mmUserStylesKeyDown(find));
    QVERIFY(m_tab->mmUserStylesKeyDown(replace));
    QVERIFY(m_tab->mmUserStylesKeyDown(next));
    // Two entries per dialog, its class with its view and then the bound view. F3 adds none, as
    // find next opens no dialog.
    QCOMPARE(m_searches, (QStringList{"tavrin::TEditFindDialog mmStyles", "mmStyles",
                                      "tavrin::TEditFindDialog mmUserStyles", "mmUserStyles",
                                      "tavrin::TEditReplaceDialog mmUserStyles", "mmUserStyles"}));
    // Bound back to the code tab's editor.
    QCOMPARE(m_dialogs->boundView(), m_codeView);
}

void TestHtmlTab::recentFonts()
{
    make(false);
    HtmlTab& tab = *m_tab;
    QFontComboBox* box = tab.cbFontName();
    QStringList installed;
    // Read before any font is added, while the box holds just the installed families.
    for (int index = 0; index < box->count(); ++index)
        installed.append(box->itemText(index));
    if (installed.size() < 7)
        QSKIP("fewer than seven fonts installed");
    const QStringList chosen = installed.mid(installed.size() - 7);
    for (const QString& family : chosen)
        tab.addRecentFont(family);
    // The last five stay, newest first: after seven fonts these are 6, 5, 4, 3, 2. Adding 3 again
    // moves it to the front without a second entry, giving 3, 6, 5, 4, 2, and a font that is not
    // installed is ignored.
    tab.addRecentFont(chosen[3]);
    tab.addRecentFont(QStringLiteral("no such font"));
    const QStringList expected{chosen[3], chosen[6], chosen[5], chosen[4], chosen[2]};
    QCOMPARE(tab.recentFonts(), expected);
    QStringList top;
    for (int index = 0; index < 5; ++index)
        top.append(box->itemText(index));
    QCOMPARE(top, expected);
    // The installed fonts follow, all of them.
    QCOMPARE(box->count(), installed.size() + 5);
    QCOMPARE(box->itemText(5), installed.first());
}

void TestHtmlTab::renderedPreviewScreenshot()
{
    // Real pixels of the rendered sample page need a display and the web engine: run under
    // xvfb-run with TAVRIN_SCREENSHOT_DIR set (the engine's sandbox is off there; under the
    // sanitizer build the engine's own shutdown needs ASAN_OPTIONS=new_delete_type_mismatch=0).
    if (qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR").isEmpty())
        QSKIP("TAVRIN_SCREENSHOT_DIR is not set");
    // Flags set by the caller are kept as they are.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
    // Set before the tab is shown, since the browser is created then.
    m_webEngine = true;
    m_props.insert(QStringLiteral("ApplicationTheme"), QStringLiteral("Red"));
    make(true);
    m_tab->TabHTML()->resize(1000, 760);
    m_tab->TabHTMLShow();
    QObject* view = m_tab->TabHTML()->findChild<QObject*>(QStringLiteral("WB"));
    QVERIFY(view);
    // The view is known here only as a QObject, so the signal is named by text. The spy can be
    // made only once TabHTMLShow() has created the view.
    QSignalSpy loaded(view, SIGNAL(loadFinished(bool)));
    m_tab->edFooterText()->setText(QStringLiteral("Rendered footer"));
    m_tab->RefreshPreview();
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 60000);
    QVERIFY(loaded.first().first().toBool());
    QVERIFY(m_prompter.messages().isEmpty());
    keepScreenshot(*m_tab->TabHTML(), QStringLiteral("html-tab-preview.png"), 1500);
}

QTEST_MAIN(TestHtmlTab)
#include "tst_htmltab.moc"
