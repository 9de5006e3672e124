#pragma once
// The HTML tab: the site-wide presentation settings of the project (title,
// charset, font, icon, logo, footer, style sheets), the theme page, the style
// views and the live preview below them. Every box writes its project property
// on each change. The preview renders through a node script of the working
// folder, run off the GUI thread; its result is loaded into a browser.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include "widgets/webview.h"

#include <functional>
#include <memory>

class QComboBox;
class QKeySequence;
class QLocale;
class QDoubleSpinBox;
class QFontComboBox;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTimer;
class QToolButton;
class QUrl;
class QWidget;
class QsciScintilla;

namespace platform {
class ProcessRunner;
}

namespace tavrin {

class EditSearchDialogs;
class Prompter;
class ThemeEditor;

enum class StyleSearch
{
    Find,
    Replace,
    FindNext,
};
// Runs the window's find or replace dialog (or find next) on a style view and
// binds the dialogs back to their own editor afterwards, also when that fails.
void runStyleSearch(EditSearchDialogs& dialogs, QsciScintilla* view, StyleSearch action);

// The preview in a web view of the plugin created inside host (only when the
// preview is on, so that a window without it never loads the web engine).
std::unique_ptr<PreviewBrowser> createWebEnginePreview(QWidget* host);

// The browser engine's start-up as the preview waits for it.
class PreviewLoader
{
public:
    virtual ~PreviewLoader() = default;
    virtual bool initialised() const = 0;
    virtual bool failed() const = 0;
    virtual QString errorMessage() const = 0;
};

// The web engine is ready once its plugin is loaded; a plugin that cannot be
// loaded fails at once with the reason.
class WebEngineLoader : public PreviewLoader
{
public:
    bool initialised() const override { return webViews() != nullptr; }
    bool failed() const override { return webViews() == nullptr; }
    QString errorMessage() const override { return webViewsError(); }
};

// What the tab needs of the window and the open project.
struct HtmlTabHost
{
    Prompter* prompter = nullptr;
    platform::ProcessRunner* runner = nullptr;
    std::function<QTimer*()> timer5; // the preview's coalescing timer
    std::function<bool()> hasEngine;
    // ProjInit is true and no database is loaded.
    std::function<bool()> projectWithoutDatabase;
    // FENProject properties and FEN project variables by name.
    std::function<QVariant(const QString&)> property;
    std::function<void(const QString&, const QVariant&)> setProperty;
    std::function<QVariant(const QString&)> variable;
    std::function<void(const QString&, const QVariant&)> setVariable;
    // FEN.ProjJsonToFile; the engine's reason when it fails.
    std::function<bool(const QString&, QString*)> projJsonToFile;
    std::function<QString(const QString& section, const QString& key, const QString& fallback)> readSetting;
    std::function<QString()> workingFolder; // with a trailing slash
    std::function<void(int)> showPropertyEditor;
    std::function<void(const QString&)> editCssFile;   // the code editor on an existing file
    std::function<void(const QString&)> setStatusText; // status panel 4
    std::function<void(QsciScintilla*, StyleSearch)> search;
    // Runs work off the GUI thread and then done on it.
    std::function<void(std::function<void()> work, std::function<void()> done)> startWorker;
    std::function<std::unique_ptr<PreviewBrowser>(QWidget* host)> createBrowser;
    PreviewLoader* loader = nullptr;
    // Waits the given milliseconds while the application goes on.
    std::function<void(int)> wait;
};

struct Charset
{
    const char* name;
    const char* charset;
    const char* codePage;
};
// The charset list in its order, "(None)" first.
const QList<Charset>& charsets();
// The code page of a charset text: the first row of exactly that charset, 0 when none.
int codePageOf(const QString& charset);
// The base font size to show: the stored text when it reads as a number (with
// either decimal separator) whose whole part is below 7, else "0.875".
bool isUsableBodySize(const QString& text, const QLocale& locale);
double bodySizeValue(const QString& text, const QLocale& locale);

inline constexpr const char* SystemStylesBegin = "/*BEGIN_SYSTEM_STYLES*/";
inline constexpr const char* SystemStylesEnd = "/*END_SYSTEM_STYLES*/";
inline constexpr const char* UserStylesBegin = "/*BEGIN_USER_STYLES*/";
inline constexpr const char* UserStylesEnd = "/*END_USER_STYLES*/";
QString GetSystemStyles(const QString& css);
QString GetUserStyles(const QString& css);

// Waits for the browser engine: true once it is initialised; false after its
// error or after more than maxLoadTime waits of 500 ms (with the box shown).
bool waitForPreviewLoader(const PreviewLoader& loader, int maxLoadTime, Prompter& prompter,
                          const std::function<void(const QString&)>& status,
                          const std::function<void(int)>& wait);

class HtmlTab : public QObject
{
    Q_OBJECT
public:
    HtmlTab(HtmlTabHost host, ThemeEditor& theme, QObject* parent = nullptr);
    ~HtmlTab() override;

    QWidget* TabHTML() const { return m_tab; }
    QTabWidget* pcHTML() const { return m_pages; }
    QWidget* TabHTMLGeneral() const { return m_general; }
    QWidget* TabStylesheet() const { return m_stylesheet; }
    QTabWidget* pcStyles() const { return m_styles; }
    QLineEdit* EditHTMLTitle() const { return m_title; }
    QComboBox* cbCharSet() const { return m_charset; }
    QFontComboBox* cbFontName() const { return m_font; }
    QDoubleSpinBox* CbBxFontSize() const { return m_size; }
    QLineEdit* edSiteIcon() const { return m_icon; }
    QLineEdit* edHeaderSiteLogo() const { return m_logo; }
    QLineEdit* edBrandHref() const { return m_href; }
    QLineEdit* edFooterText() const { return m_footer; }
    QLineEdit* edCSS() const { return m_css; }
    QsciScintilla* mmStyles() const { return m_systemStyles; }
    QsciScintilla* mmUserStyles() const { return m_userStyles; }
    QPushButton* btnCompileUserStyles() const { return m_compile; }
    QWidget* wpHtmlPreview() const { return m_previewHost; }
    PreviewBrowser* WB() const { return m_browser.get(); }

    // Runs Timer5Timer when the preview timer fires; once the timer exists.
    void connectTimer();
    void TabHTMLShow();
    void cbCharSetChange();
    // The list closed on a row (not with Esc).
    void cbCharSetPropertiesCloseUp(int row);
    void EditHTMLTitleButtonClick();
    void edSiteIconPropertiesButtonClick();
    void edHeaderSiteLogoButtonClick();
    void edCSSButtonClick(int button);
    void pcStylesChange();
    // Ctrl+F, Ctrl+R and F3 in the two style views; false when the keys do nothing there.
    bool mmStylesKeyDown(const QKeySequence& keys);
    bool mmUserStylesKeyDown(const QKeySequence& keys);
    void btnCompileUserStylesClick();
    // A font the user chose goes to the top of cbFontName's list, which keeps the last five.
    void addRecentFont(const QString& family);
    QStringList recentFonts() const { return m_recentFonts; }
    void dxBarBtnStylesClick(const std::function<void()>& showHtmlTab);

    // The preview.
    bool createPreviewBrowser();
    void RefreshPreview();
    void Timer5Timer();
    void ShowPreview();
    bool previewRunning() const { return m_running; }
    QString previewFolder() const;

private:
    void write(const char* property, const QVariant& value, bool refresh);
    void refreshQuietly();
    void browseImage(QLineEdit* box, const char* property, const QString& filter);
    void startPreviewRun();
    void previewRunEnded(bool started, int exitCode, const QString& reason);

    HtmlTabHost m_host;
    ThemeEditor& m_theme;
    QPointer<QWidget> m_tab; // owned by the window once placed there
    QTabWidget* m_pages;
    QWidget* m_general;
    QWidget* m_stylesheet;
    QTabWidget* m_styles;
    QLineEdit* m_title;
    QComboBox* m_charset;
    QFontComboBox* m_font;
    QStringList m_recentFonts; // most recent first, above the installed fonts
    QDoubleSpinBox* m_size;
    QLineEdit* m_icon;
    QLineEdit* m_logo;
    QLineEdit* m_href;
    QLineEdit* m_footer;
    QLineEdit* m_css;
    QsciScintilla* m_systemStyles;
    QsciScintilla* m_userStyles;
    QPushButton* m_compile;
    QWidget* m_previewHost;
    std::unique_ptr<PreviewBrowser> m_browser;
    bool m_loading = false;
    bool m_running = false;
    bool m_again = false;
};

} // namespace tavrin
