/*
 * Builds the HTML tab and keeps its controls in step with the project's properties, reached
 * through the callbacks of m_host. An edit goes through write(), which stores the property and,
 * for those that change the look, restarts a timer. When the timer ticks, the project is saved as
 * JSON and a worker runs Node.js on it; the rendered page and stylesheet are then shown from the
 * preview folder. m_loading mutes the writes while controls are filled, and m_running with m_again
 * keeps the renders one at a time. connectTimer() has to be called before edits can reach the
 * preview.
 */
#include "htmltab.h"

#include "editsearchdialogs.h"
#include "guards.h"
#include "platform/processrunner.h"
#include "prompter.h"
#include "themeeditor.h"
#include "utilities.h"
#include "widgets/verticalgrid.h"

#include <Qsci/qscilexercss.h>
#include <Qsci/qsciscintilla.h>

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QShortcut>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace tavrin {

namespace {

// Sections handed to readSetting: the first for the preview's own settings, the second for the
// default theme.
const QString generalSection = QStringLiteral("Settings\\General");
const QString projectSection = QStringLiteral("Settings\\Project");

// A text box with buttons at its right; each button calls back with its index.
QLineEdit* boxWithButtons(QWidget* parent, const QString& name, const QStringList& captions,
                          const std::function<void(int)>& clicked, QWidget** row)
{
    *row = new QWidget(parent);
    // The caller gets two widgets: the row, through the out parameter, goes into the form, while
    // the returned box is the one to read and fill.
    auto* layout = new QHBoxLayout(*row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* box = new QLineEdit(*row);
    box->setObjectName(name);
    layout->addWidget(box, 1);
    for (int index = 0; index < captions.size(); ++index) {
        auto* button = new QToolButton(*row);
        button->setObjectName(name + QStringLiteral("Button%1").arg(index));
        button->setText(captions.at(index));
        layout->addWidget(button);
        // The box is the context object, so the connection ends with it. The callback and the
        // index are captured by value because both locals are gone when a click arrives.
        QObject::connect(button, &QToolButton::clicked, box, [clicked, index] { clicked(index); });
    }
    return box;
}

// Shared by the System and User style views. The view owns its lexer, so neither needs freeing
// separately.
QsciScintilla* cssView(QWidget* parent, const QString& name, bool readOnly)
{
    auto* view = new QsciScintilla(parent);
    view->setObjectName(name);
    view->setLexer(new QsciLexerCSS(view));
    view->setReadOnly(readOnly);
    view->setUtf8(true);
    // The margin's width is given as a sample text: room for five digits of line number.
    view->setMarginWidth(0, QStringLiteral("00000"));
    view->setMarginLineNumbers(0, true);
    return view;
}

} // namespace

// The order of the rows matters: the charset box lists them in this order and
// cbCharSetPropertiesCloseUp uses the picked row as an index into this list.
const QList<Charset>& charsets()
{
    static const QList<Charset> list = {
        {"(None)", "", ""},
        {"Arabic (ISO)", "iso-8859-6", "28596"},
        {"Arabic (Mac)", "x-mac-arabic", "10004"},
        {"Arabic (Windows)", "windows-1256", "1256"},
        {"Baltic (ISO)", "iso-8859-4", "28594"},
        {"Baltic (Windows)", "windows-1257", "1257"},
        {"Central European (DOS)", "ibm852", "852"},
        {"Central European (ISO)", "iso-8859-2", "28592"},
        {"Central European (Mac)", "x-mac-ce", "10029"},
        {"Central European (Windows)", "windows-1250", "1250"},
        {"Chinese Simplified (GB2312)", "gb2312", "936"},
        {"Chinese Simplified (HZ)", "hz-gb-2312", "52936"},
        {"Chinese Traditional (Big5)", "big5", "950"},
        {"Cyrillic (DOS)", "cp866", "866"},
        {"Cyrillic (ISO)", "iso-8859-5", "28595"},
        {"Cyrillic (KOI8-R)", "koi8-r", "20866"},
        {"Cyrillic (KOI8-U)", "koi8-u", "21866"},
        {"Cyrillic (Mac)", "x-mac-cyrillic", "10007"},
        {"Cyrillic (Windows)", "windows-1251", "1251"},
        {"Greek (ISO)", "iso-8859-7", "28597"},
        {"Greek (Mac)", "x-mac-greek", "10006"},
        {"Greek (Windows)", "windows-1253", "1253"},
        {"Hebrew (ISO-Logical)", "iso-8859-8-i", "38598"},
        {"Hebrew (ISO-Visual)", "iso-8859-8", "28598"},
        {"Hebrew (Mac)", "x-mac-hebrew", "10005"},
        {"Hebrew (Windows)", "windows-1255", "1255"},
        {"Icelandic (Mac)", "x-mac-icelandic", "10079"},
        {"Japanese (EUC)", "euc-jp", "51932"},
        {"Japanese (JIS)", "iso-2022-jp", "50220"},
        {"Japanese (Mac)", "x-mac-japanese", "10001"},
        {"Japanese (Shift-JIS)", "shift_jis", "932"},
        {"Korean (EUC)", "euc-kr", "51949"},
        {"Korean (ISO)", "iso-2022-kr", "50225"},
        {"Korean (Johab)", "Johab", "1361"},
        {"Korean (Mac)", "x-mac-korean", "10003"},
        {"Latin 3 (ISO)", "iso-8859-3", "28593"},
        {"Latin 9 (ISO)", "iso-8859-15", "28605"},
        {"Thai (Windows)", "windows-874", "874"},
        {"Turkish (DOS)", "ibm857", "857"},
        {"Turkish (ISO)", "iso-8859-9", "28599"},
        {"Turkish (Mac)", "x-mac-turkish", "10081"},
        {"Turkish (Windows)", "windows-1254", "1254"},
        {"Unicode (Little-Endian)", "utf-16", "1200"},
        {"Unicode (Big-Endian)", "unicodeFFFE", "1201"},
        {"Unicode (UTF-8)", "utf-8", "65001"},
        {"Vietnamese (Windows)", "windows-1258", "1258"},
        {"Western European (DOS)", "ibm850", "850"},
        {"Western European (ISO)", "iso-8859-1", "28591"},
        {"Western European (Mac)", "macintosh", "10000"},
        {"Western European (Windows)", "windows-1252", "1252"},
    };
    return list;
}

// The comparison is exact, case included: "utf-8" gives 65001 but "UTF-8" gives 0. The empty
// charset of the first row also gives 0, as its empty code page does not convert.
int codePageOf(const QString& charset)
{
    for (const Charset& row : charsets())
        if (QString::fromLatin1(row.charset) == charset)
            return QString::fromLatin1(row.codePage).toInt();
    return 0;
}

// Tries the given locale first, then the text with commas turned into points. If the locale
// refuses "0,5", the second attempt reads "0.5". The result is -1 when neither works, so a real
// negative number cannot be told from unreadable text.
double bodySizeValue(const QString& text, const QLocale& locale)
{
    bool read = false;
    double value = locale.toDouble(text.trimmed(), &read);
    if (read)
        return value;
    // Written under a locale of the other decimal separator.
    QString other = text.trimmed();
    other.replace(QLatin1Char(','), QLatin1Char('.'));
    value = QLocale::c().toDouble(other, &read);
    return read ? value : -1;
}

// The -1 for unreadable text fails the first test together with negative sizes. The limit of 7
// goes with the size box, whose range ends at 6.999.
bool isUsableBodySize(const QString& text, const QLocale& locale)
{
    const double value = bodySizeValue(text, locale);
    return value >= 0 && LeadingInt(text.trimmed()) < 7;
}

// Together with GetUserStyles this splits the rendered stylesheet at its marker texts; ShowPreview
// puts the two parts together again for the System view.
QString GetSystemStyles(const QString& css)
{
    return ExtractBetween(css, QString::fromLatin1(SystemStylesBegin), QString::fromLatin1(SystemStylesEnd),
                          true);
}

QString GetUserStyles(const QString& css)
{
    return ExtractBetween(css, QString::fromLatin1(UserStylesBegin), QString::fromLatin1(UserStylesEnd),
                          true);
}

// The dialogs serve whichever view they are bound to, so the binding lasts for this one action
// only.
void runStyleSearch(EditSearchDialogs& dialogs, QsciScintilla* view, StyleSearch action)
{
    dialogs.bind(view);
    // Unbinds on every way out, also when a dialog call throws, so the dialogs do not keep a
    // pointer to this view.
    const auto bindBack = qScopeGuard([&dialogs] { dialogs.bind(nullptr); });
    switch (action) {
    case StyleSearch::Find:
        dialogs.find();
        break;
    case StyleSearch::Replace:
        dialogs.replace();
        break;
    case StyleSearch::FindNext:
        dialogs.findNext();
        break;
    }
}

// Polls the loader until it is ready. The limit counts waits: with maxLoadTime 15 the test 15 <
// waits first holds after the sixteenth wait. Both failures clear the status text and show an
// error; on success the last status text stays for the caller to clear.
bool waitForPreviewLoader(const PreviewLoader& loader, int maxLoadTime, Prompter& prompter,
                          const std::function<void(const QString&)>& status,
                          const std::function<void(int)>& wait)
{
    int waits = 0;
    while (!loader.initialised()) {
        status(QStringLiteral("Initializing WebView2, please wait...  "));
        // Looked at before the limit, so a loader that has given up is reported at once and with
        // its own message.
        if (loader.failed()) {
            status(QString());
            prompter.error(loader.errorMessage());
            return false;
        }
        if (maxLoadTime < waits) {
            status(QString());
            prompter.error(QStringLiteral("Failed to initialize WebView2 for HTML preview"));
            return false;
        }
        wait(500);
        ++waits;
    }
    return true;
}

// Gives an empty pointer when no web view factory is present; ShowPreview checks the browser
// pointer before navigating.
std::unique_ptr<PreviewBrowser> createWebEnginePreview(QWidget* host)
{
    WebViewFactory* views = webViews();
    return views ? views->previewBrowser(host) : nullptr;
}

// Creates all the controls first and connects their signals last, so the starting values set here,
// such as "utf-8", are not written to the project.
HtmlTab::HtmlTab(HtmlTabHost host, ThemeEditor& theme, QObject* parent)
    : QObject(parent), m_host(std::move(host)), m_theme(theme)
{
    m_tab = new QWidget;
    m_tab->setObjectName(QStringLiteral("TabHTML"));
    auto* splitter = new QSplitter(Qt::Vertical, m_tab);
    m_pages = new QTabWidget(splitter);
    m_pages->setObjectName(QStringLiteral("pcHTML"));
    m_previewHost = new QWidget(splitter);
    m_previewHost->setObjectName(QStringLiteral("wpHtmlPreview"));
    new QVBoxLayout(m_previewHost);
    m_previewHost->layout()->setContentsMargins(0, 0, 0, 0);
    // The browser joins the empty host later: without a height of its own the host starts collapsed and the
    // preview stays out of sight until the splitter is dragged.
    m_previewHost->setMinimumHeight(120);
    // Extra height goes to the preview; the pages above keep theirs.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    auto* tabLayout = new QVBoxLayout(m_tab);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    tabLayout->addWidget(splitter);

    m_general = new QWidget;
    m_general->setObjectName(QStringLiteral("TabHTMLGeneral"));
    auto* form = new QFormLayout(m_general);
    QWidget* row = nullptr;
    m_title = boxWithButtons(
        m_general, QStringLiteral("EditHTMLTitle"), {QStringLiteral("...")},
        [this](int) { EditHTMLTitleButtonClick(); }, &row);
    form->addRow(tr("Title"), row);
    m_charset = new QComboBox(m_general);
    m_charset->setObjectName(QStringLiteral("cbCharSet"));
    m_charset->setEditable(true);
    // One row for each charset: display name, charset, code page. The tree view set below is what
    // lets the popup show all three columns with a header.
    auto* model = new QStandardItemModel(0, 3, m_charset);
    model->setHorizontalHeaderLabels({tr("Charset Name"), tr("Charset"), tr("CodePage")});
    for (const Charset& each : charsets())
        model->appendRow({new QStandardItem(QString::fromLatin1(each.name)),
                          new QStandardItem(QString::fromLatin1(each.charset)),
                          new QStandardItem(QString::fromLatin1(each.codePage))});
    auto* list = new QTreeView(m_charset);
    list->setRootIsDecorated(false);
    list->setMouseTracking(true); // the row under the pointer is the selected one
    m_charset->setModel(model);
    m_charset->setView(list);
    // Column 1 is the text a picked row puts into the box, so it gets "iso-8859-6" and not "Arabic
    // (ISO)".
    m_charset->setModelColumn(1);
    m_charset->setMaxVisibleItems(20);
    list->header()->setVisible(true);
    list->setMinimumWidth(420);
    m_charset->setEditText(QStringLiteral("utf-8"));
    form->addRow(tr("Charset"), m_charset);
    m_font = new QFontComboBox(m_general);
    m_font->setObjectName(QStringLiteral("cbFontName"));
    m_font->setMaxVisibleItems(10);
    m_font->setEditable(true);
    form->addRow(tr("Font"), m_font);
    m_size = new QDoubleSpinBox(m_general);
    m_size->setObjectName(QStringLiteral("CbBxFontSize"));
    m_size->setSingleStep(0.125);
    m_size->setDecimals(3);
    // Three decimals fit the step of 0.125, and the upper end stays just under the 7 at which
    // isUsableBodySize refuses a size.
    m_size->setRange(0, 6.999);
    form->addRow(tr("Size (rem)"), m_size);
    m_icon = boxWithButtons(
        m_general, QStringLiteral("edSiteIcon"), {QStringLiteral("...")},
        [this](int) { edSiteIconPropertiesButtonClick(); }, &row);
    form->addRow(tr("Site icon"), row);
    m_logo = boxWithButtons(
        m_general, QStringLiteral("edHeaderSiteLogo"), {QStringLiteral("...")},
        [this](int) { edHeaderSiteLogoButtonClick(); }, &row);
    form->addRow(tr("Brand logo/text"), row);
    m_href = new QLineEdit(m_general);
    m_href->setObjectName(QStringLiteral("edBrandHref"));
    form->addRow(tr("Brand href"), m_href);
    m_footer = boxWithButtons(
        m_general, QStringLiteral("edFooterText"), {QStringLiteral("...")},
        [this](int) { EditHTMLTitleButtonClick(); }, &row);
    form->addRow(tr("Footer text"), row);
    // The button's index reaches edCSSButtonClick: 0 picks a file, 1 edits the one named in the
    // box.
    m_css = boxWithButtons(
        m_general, QStringLiteral("edCSS"), {QStringLiteral("..."), tr("Edit")},
        [this](int button) { edCSSButtonClick(button); }, &row);
    form->addRow(tr("User stylesheet"), row);
    m_pages->addTab(m_general, tr("General"));
    // Adding the page makes the tab widget its parent, while the theme editor goes on working with
    // the controls on it.
    m_pages->addTab(theme.TabTheme(), tr("Theme"));

    m_stylesheet = new QWidget;
    m_stylesheet->setObjectName(QStringLiteral("TabStylesheet"));
    m_styles = new QTabWidget(m_stylesheet);
    m_styles->setObjectName(QStringLiteral("pcStyles"));
    auto* system = new QWidget;
    system->setObjectName(QStringLiteral("tsSystemStyles"));
    m_systemStyles = cssView(system, QStringLiteral("mmStyles"), true);
    (new QVBoxLayout(system))->addWidget(m_systemStyles);
    auto* user = new QWidget;
    user->setObjectName(QStringLiteral("tsUserStyles"));
    m_userStyles = cssView(user, QStringLiteral("mmUserStyles"), false);
    (new QVBoxLayout(user))->addWidget(m_userStyles);
    m_styles->addTab(system, tr("System"));
    m_styles->addTab(user, tr("User"));
    m_compile = new QPushButton(tr("Compile styles"), m_stylesheet);
    m_compile->setObjectName(QStringLiteral("btnCompileUserStyles"));
    // The User page is not the one shown first; pcStylesChange enables the button when it is
    // chosen.
    m_compile->setEnabled(false);
    auto* stylesLayout = new QVBoxLayout(m_stylesheet);
    stylesLayout->addWidget(m_styles, 1);
    stylesLayout->addWidget(m_compile, 0, Qt::AlignLeft);
    m_pages->addTab(m_stylesheet, tr("Styles"));

    // Connects a box to one property. The lambda keeps the bare pointer to the property's name, so
    // callers must pass string literals.
    const auto text = [this](QLineEdit* box, const char* property, bool refresh) {
        connect(box, &QLineEdit::textChanged, this,
                [this, property, refresh](const QString& value) { write(property, value, refresh); });
    };
    text(m_title, "BodyTitle", false);
    text(m_icon, "FavIcon", false);
    text(m_logo, "HeaderLogo", false);
    text(m_href, "BrandHref", false);
    text(m_footer, "FooterText", false);
    connect(m_css, &QLineEdit::textChanged, this,
            [this](const QString& value) { write("CSS", value.trimmed(), true); });
    connect(m_charset, &QComboBox::editTextChanged, this, [this] { cbCharSetChange(); });
    // Picking a row is handled apart from typing, since the row says exactly which charset is
    // meant.
    connect(m_charset, &QComboBox::activated, this, [this](int index) { cbCharSetPropertiesCloseUp(index); });
    connect(m_font, &QFontComboBox::currentTextChanged, this,
            [this](const QString& value) { write("BodyFont", value, true); });
    // Recent fonts are recorded on a pick or when typing is finished, not on each keystroke, which
    // would offer half-typed names.
    connect(m_font, &QComboBox::activated, this,
            [this](int index) { addRecentFont(m_font->itemText(index)); });
    connect(m_font->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { addRecentFont(m_font->currentText()); });
    // The text is stored as the box shows it, with the decimal separator of its locale. That is
    // why bodySizeValue has to cope with both separators.
    connect(m_size, &QDoubleSpinBox::textChanged, this,
            [this](const QString& value) { write("BodySize", value, true); });
    // Typing here stores the text without starting a render. The flag is tested before write()
    // does so, which spares fetching the whole text during a load.
    connect(m_userStyles, &QsciScintilla::textChanged, this, [this] {
        if (!m_loading)
            write("CssStyles", m_userStyles->text(), false);
    });
    connect(m_styles, &QTabWidget::currentChanged, this, [this] { pcStylesChange(); });
    for (const auto& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_F), QKeySequence(Qt::CTRL | Qt::Key_R), QKeySequence(Qt::Key_F3)}) {
        // Both views use the same keys. Limiting each shortcut to its own view and that view's
        // children keeps the two from clashing.
        auto* system = new QShortcut(keys, m_systemStyles, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        connect(system, &QShortcut::activated, this, [this, keys] { mmStylesKeyDown(keys); });
        auto* user = new QShortcut(keys, m_userStyles, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        connect(user, &QShortcut::activated, this, [this, keys] { mmUserStylesKeyDown(keys); });
    }
    connect(m_compile, &QPushButton::clicked, this, [this] { btnCompileUserStylesClick(); });
}

// Returns whether the key did something. Ctrl+R is connected for this view too but falls through
// to false, as nothing can be replaced in a read-only text.
bool HtmlTab::mmStylesKeyDown(const QKeySequence& keys)
{
    if (keys == QKeySequence(Qt::CTRL | Qt::Key_F)) {
        m_host.search(m_systemStyles, StyleSearch::Find);
        return true;
    }
    // The System view is read-only: find next only continues a find.
    if (keys == QKeySequence(Qt::Key_F3) &&
        CodeViewSearch::of(m_systemStyles).state.last == CodeSearch::Last::Find) {
        m_host.search(m_systemStyles, StyleSearch::FindNext);
        return true;
    }
    return false;
}

// All three actions are open here because this view can be edited.
bool HtmlTab::mmUserStylesKeyDown(const QKeySequence& keys)
{
    const std::pair<QKeySequence, StyleSearch> bindings[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_F), StyleSearch::Find},
        {QKeySequence(Qt::CTRL | Qt::Key_R), StyleSearch::Replace},
        {QKeySequence(Qt::Key_F3), StyleSearch::FindNext}};
    for (const auto& [sequence, action] : bindings)
        if (keys == sequence) {
            m_host.search(m_userStyles, action);
            return true;
        }
    return false;
}

// Meant to be called once: with a second connection each tick would run the handler twice, and the
// second call would find a run going and ask for another.
void HtmlTab::connectTimer()
{
    connect(m_host.timer5(), &QTimer::timeout, this, [this] { Timer5Timer(); });
}

HtmlTab::~HtmlTab()
{
    // The browser was created on the preview host, which is part of the tab, so it goes before the
    // tab does.
    m_browser.reset();
    // Once placed in the window, the window's widget tree frees it.
    if (m_tab && !m_tab->parent())
        delete m_tab.data();
}

// The common way from a control to the project. Nothing is written while the controls are being
// filled or when no project engine is there.
void HtmlTab::write(const char* property, const QVariant& value, bool refresh)
{
    if (m_loading || !m_host.hasEngine())
        return;
    m_host.setProperty(QString::fromLatin1(property), value);
    if (refresh)
        refreshQuietly();
}

// Covers only the restart of the timer. Errors of the render itself come later and are shown by
// the run's own steps.
void HtmlTab::refreshQuietly()
{
    try {
        RefreshPreview();
    } catch (...) {
        // A failed preview must not undo the edit.
    }
}

// Fills the tab from the project: browser first, then theme, then the single fields, and a preview
// at the end.
void HtmlTab::TabHTMLShow()
{
    if (!m_host.hasEngine())
        return;
    // The browser is created at the first showing that needs it. If that fails the method ends
    // here with the fields not filled, and the next showing tries again because m_browser is still
    // empty.
    if (TextToBool(
            m_host.readSetting(generalSection, QStringLiteral("HtmlPreview"), QStringLiteral("True"))) &&
        !m_browser && !createPreviewBrowser())
        return;

    // Theme: the project's own values when it holds both sets, else the default theme.
    const ProjectVariable getV = [this](const QString& name) { return m_host.variable(name); };
    QComboBox* themes = m_theme.cbTheme();
    if (HasBootstrapThemeVariables(getV) && HasAdminLteThemeVariables(getV)) {
        // The name is matched without regard to case. An unknown theme gives -1, which leaves the
        // box without a selection.
        themes->setCurrentIndex(themes->findText(
            m_host.property(QStringLiteral("ApplicationTheme")).toString(), Qt::MatchFixedString));
        // Painting is held back while the rows change one by one; the guard turns it on again even
        // if reading a variable throws. Each row's name is also the name of its project variable.
        widgets::VerticalGrid* grid = m_theme.vgTheme();
        grid->setUpdatesEnabled(false);
        const auto unlock = qScopeGuard([grid] { grid->setUpdatesEnabled(true); });
        for (QTreeWidgetItem* row : grid->editorRows())
            m_theme.SetThemeRowValue(row, m_host.variable(widgets::VerticalGrid::rowName(row)).toString());
    } else {
        const QString name =
            m_host.readSetting(projectSection, QStringLiteral("ApplicationTheme"), QStringLiteral("Red"));
        themes->setCurrentIndex(themes->findText(name, Qt::MatchFixedString));
        // Called directly because selecting the index that is already current emits no signal.
        m_theme.cbThemeChange();
    }

    {
        // Setting the controls fires the same signals as the user's edits; the flag makes their
        // handlers return. The guard clears it even when a property read throws, otherwise later
        // edits would be lost.
        m_loading = true;
        const auto done = qScopeGuard([this] { m_loading = false; });
        const auto property = [this](const char* name) {
            return m_host.property(QString::fromLatin1(name)).toString();
        };
        m_title->setText(property("BodyTitle"));
        m_charset->setEditText(property("CharSet"));
        m_font->setCurrentText(property("BodyFont"));
        QString size = property("BodySize");
        // An empty size, for example, reads as -1 and is replaced by 0.875. The replacement is
        // stored through m_host directly, since write() does nothing while m_loading is set.
        if (!isUsableBodySize(size, QLocale())) {
            size = QStringLiteral("0.875");
            m_host.setProperty(QStringLiteral("BodySize"), size);
        }
        // Set as a number, because the stored text may carry the other locale's separator.
        m_size->setValue(bodySizeValue(size, QLocale()));
        m_css->setText(property("CSS"));
        // The path shown may differ from the stored one; with m_loading set it is not written
        // back.
        m_logo->setText(GetLongFileName(property("HeaderLogo")));
        m_footer->setText(property("FooterText"));
        m_icon->setText(GetLongFileName(property("FavIcon")));
        m_userStyles->setText(property("CssStyles"));
        m_href->setText(property("BrandHref"));
    }
    // One refresh stands for all the fields above, whose own handlers were muted.
    refreshQuietly();
}

// Charset and code page are stored together so that they agree. A typed charset outside the list
// is kept as typed, with code page 0.
void HtmlTab::cbCharSetChange()
{
    if (m_loading || !m_host.hasEngine())
        return;
    const QString text = m_charset->currentText();
    m_host.setProperty(QStringLiteral("CharSet"), text);
    m_host.setProperty(QStringLiteral("CodePage"), codePageOf(text));
    refreshQuietly();
}

// Row 1, for example, puts "iso-8859-6" into the box and stores code page 28596. Row 0 stores an
// empty charset with code page 0.
void HtmlTab::cbCharSetPropertiesCloseUp(int row)
{
    if (row < 0 || row >= charsets().size())
        return;
    const QString charset = QString::fromLatin1(charsets().at(row).charset);
    {
        // Without the blocker the new text would call cbCharSetChange by signal, and the call
        // below would then store everything a second time.
        const QSignalBlocker quiet(m_charset);
        m_charset->setEditText(charset);
    }
    cbCharSetChange();
}

// Serves the buttons of both the title and the footer text.
void HtmlTab::EditHTMLTitleButtonClick()
{
    m_host.showPropertyEditor(7);
}

// Opens the dialog in the folder of the current file if that folder still exists. Cancelling
// returns an empty path and changes nothing.
void HtmlTab::browseImage(QLineEdit* box, const char* property, const QString& filter)
{
    const QString current = m_host.property(QString::fromLatin1(property)).toString();
    FileDialogRequest request;
    request.filter = filter;
    if (!current.isEmpty() && QFileInfo(current).absoluteDir().exists())
        request.folder = QFileInfo(current).absolutePath();
    const QString chosen = m_host.prompter->openFile(request);
    if (chosen.isEmpty())
        return;
    // Normally this already stores the path through textChanged. The signal stays away when the
    // box shows the same path already, so an existing file is written once more below.
    box->setText(chosen);
    if (QFileInfo::exists(chosen))
        write(property, chosen, false);
}

void HtmlTab::edSiteIconPropertiesButtonClick()
{
    browseImage(m_icon, "FavIcon", QStringLiteral("Icon files (*.ico *.ICO)"));
}

void HtmlTab::edHeaderSiteLogoButtonClick()
{
    // Both cases of each extension are listed for dialogs that match the patterns
    // case-sensitively.
    browseImage(m_logo, "HeaderLogo",
                QStringLiteral("Web images (*.bmp *.gif *.jpg *.jpeg *.png *.BMP *.GIF *.JPG *.JPEG *.PNG)"));
}

// Button 0 chooses a stylesheet; any other index edits the one in the box, which must exist.
void HtmlTab::edCSSButtonClick(int button)
{
    const QString text = m_css->text().trimmed();
    if (button == 0) {
        FileDialogRequest request;
        request.filter = QStringLiteral("Cascading Style Sheet (*.css *.CSS)");
        if (!text.isEmpty() && QFileInfo(text).absoluteDir().exists())
            request.folder = QFileInfo(text).absolutePath();
        const QString chosen = m_host.prompter->openFile(request);
        if (!chosen.isEmpty())
            m_css->setText(chosen);
        // A new path has already restarted the timer through its signal. Restarting it again still
        // leads to a single tick, and it also renders when the dialog was cancelled.
        refreshQuietly();
        return;
    }
    if (text.isEmpty())
        return;
    if (!QFileInfo::exists(text)) {
        m_host.prompter->error(QStringLiteral("File does not exist."));
        return;
    }
    // Editing changes the file but not its path, so no text signal comes and the refresh has to be
    // asked for.
    m_host.editCssFile(text);
    refreshQuietly();
}

void HtmlTab::pcStylesChange()
{
    // Index 1 is the User page, from the order in which the two pages were added.
    m_compile->setEnabled(m_styles->currentIndex() == 1);
}

// Keeps up to five recent fonts in front of the installed ones, in the same list. With Arial
// recent the list runs Arial, then all installed fonts; picking Calibri makes it Calibri, Arial,
// then all installed fonts. The old recent part is cut off first, or it would pile up with every
// pick.
void HtmlTab::addRecentFont(const QString& family)
{
    auto* model = qobject_cast<QStringListModel*>(m_font->model());
    const QString chosen = family.trimmed();
    if (!model || chosen.isEmpty())
        return;
    QStringList installed = model->stringList();
    // The font list may have been renewed since (the font database changed): then it has no recent part.
    if (installed.mid(0, m_recentFonts.size()) == m_recentFonts)
        installed = installed.mid(m_recentFonts.size());
    const auto match = [&chosen](const QString& name) {
        return name.compare(chosen, Qt::CaseInsensitive) == 0;
    };
    const auto found = std::find_if(installed.cbegin(), installed.cend(), match);
    if (found == installed.cend())
        return; // typed text that names no font
    // Takes the font list's spelling, so a typed "verdana" is remembered as "Verdana".
    const QString name = *found;
    // Removing the name before putting it in front moves a repeated pick up instead of listing it
    // twice.
    m_recentFonts.removeIf(match);
    m_recentFonts.prepend(name);
    while (m_recentFonts.size() > 5)
        m_recentFonts.removeLast();
    // Replacing the list resets the box's selection and text. With its signals blocked this does
    // not reach BodyFont, and the text from before is put back at the end.
    const QSignalBlocker quiet(m_font);
    const QString current = m_font->currentText();
    model->setStringList(m_recentFonts + installed);
    m_font->setCurrentIndex(0);
    m_font->setEditText(current);
}

// Stores the user styles, shows the result and moves to the System page, which in turn disables
// this button through pcStylesChange.
void HtmlTab::btnCompileUserStylesClick()
{
    OverrideCursorScope wait;
    write("CssStyles", m_userStyles->text(), false);
    ShowPreview();
    // ShowPreview puts the user styles after the system ones, so the end of the text is where they
    // are found.
    m_systemStyles->setCursorPosition(std::max(0, m_systemStyles->lines() - 1), 0);
    m_systemStyles->ensureLineVisible(m_systemStyles->lines() - 1);
    m_styles->setCurrentIndex(0);
}

// The caller supplies how to bring the tab up; it is asked only when the tab is not visible, and
// the Styles page is chosen either way.
void HtmlTab::dxBarBtnStylesClick(const std::function<void()>& showHtmlTab)
{
    if (!m_tab->isVisible())
        showHtmlTab();
    m_pages->setCurrentWidget(m_stylesheet);
}

// ---------------------------------------------------------------- preview

bool HtmlTab::createPreviewBrowser()
{
    // A setting that is not a number counts as 15, the same value as a missing one.
    bool read = false;
    int maxLoadTime =
        m_host.readSetting(generalSection, QStringLiteral("WebView2MaxLoadTime"), QStringLiteral("15"))
            .toInt(&read);
    if (!read)
        maxLoadTime = 15;
    if (!waitForPreviewLoader(*m_host.loader, maxLoadTime, *m_host.prompter, m_host.setStatusText,
                              m_host.wait))
        return false;
    m_browser = m_host.createBrowser(m_previewHost);
    // Clears the message that waitForPreviewLoader leaves behind when it succeeds.
    m_host.setStatusText(QString());
    return true;
}

// Does not render itself: each call starts the waiting time anew, so a burst of keystrokes ends in
// one render after the last of them.
void HtmlTab::RefreshPreview()
{
    if (!m_host.hasEngine() || m_host.projectWithoutDatabase())
        return;
    m_host.timer5()->stop();
    m_host.timer5()->start();
}

// The working folder has to end with a separator, as the rest is simply appended. The run writes
// its input here and ShowPreview reads the results from here.
QString HtmlTab::previewFolder() const
{
    return m_host.workingFolder() + QStringLiteral("themes/preview/temp/");
}

void HtmlTab::Timer5Timer()
{
    // Makes each start good for one tick, whatever the timer's own mode.
    m_host.timer5()->stop();
    // A change while a run renders gets one more run once it ends.
    if (m_running) {
        m_again = true;
        return;
    }
    startPreviewRun();
}

// Prepares the input on the calling thread, then leaves the rendering to a worker; previewRunEnded
// takes over when it ends. Nothing is rendered while the preview is out of sight, and TabHTMLShow
// asks for a new render when the tab is shown.
void HtmlTab::startPreviewRun()
{
    if (!m_previewHost->isVisible() || !m_host.hasEngine())
        return;
    if (!TextToBool(
            m_host.readSetting(generalSection, QStringLiteral("HtmlPreview"), QStringLiteral("True"))))
        return;
    // The theme's values must be in the project before it is written as JSON below, or the render
    // would use the old ones. The same goes for the decimal separator.
    m_theme.StoreThemeVariables();
    const QString folder = previewFolder();
    {
        OverrideCursorScope wait;
        QDir().mkpath(folder);
        m_host.setVariable(QStringLiteral("DecimalSeparator"), QString(QLocale().decimalPoint()));
        // A run that fails must not leave the last run's page to be shown as this one's.
        for (const char* name : {"vy.html", "vy.css", "error.log"})
            QFile::remove(folder + QString::fromLatin1(name));
        QString reason;
        // m_running is not set yet at this point, so returning here does not block later runs.
        if (!m_host.projJsonToFile(folder + QStringLiteral("project.json"), &reason)) {
            m_host.prompter->error(reason);
            return;
        }
    }
    // Set before the worker starts, so that a tick during the run only leaves a note in m_again.
    // Changes made up to now are in the JSON already, hence the clearing of that note.
    m_running = true;
    m_again = false;
    const QString working = m_host.workingFolder();
    // Shared by both lambdas: the worker fills it, the finishing step reads it, and it lives until
    // the last of them is gone.
    auto result = std::make_shared<platform::ProcessResult>();
    // The worker gets copies of what it needs and does not touch this object. The runner itself
    // has to outlive the run.
    platform::ProcessRunner* runner = m_host.runner;
    m_host.startWorker(
        [runner, working, result] {
            *result =
                runner->capture(QStringLiteral("node"),
                                {working + QStringLiteral("themes/preview/previewhtml.js")}, working, 120000);
        },
        [this, result] {
            // The runner's own error comes first; what the script wrote to its error output is
            // used only when there is none.
            QString reason = result->errorText;
            if (reason.isEmpty())
                reason = result->stdErr.trimmed();
            // Here started means that the process ran to its end: a timeout or a crash counts as
            // not started.
            previewRunEnded(result->started && !result->timedOut && !result->crashed, result->exitCode,
                            reason);
        });
}

void HtmlTab::previewRunEnded(bool started, int exitCode, const QString& reason)
{
    m_running = false;
    // Runs on every way out, after this run's page or error has been shown. m_running is cleared
    // before, since the follow-up run sets it anew.
    const auto again = qScopeGuard([this] {
        if (m_again) {
            m_again = false;
            startPreviewRun();
        }
    });
    // An error log says more than an exit code, so when there is one ShowPreview reports it, even
    // after a failed run. Without a log, an exit code of 1, for example, gives the general message
    // with the reason added.
    if (!QFileInfo::exists(previewFolder() + QStringLiteral("error.log")) && (!started || exitCode != 0)) {
        m_host.prompter->error(QStringLiteral("The preview could not be rendered.%1")
                                   .arg(reason.isEmpty() ? QString() : u' ' + reason));
        return;
    }
    ShowPreview();
}

// Shows what the preview folder holds at the moment. With an error log there, the page and the
// System view stay as they were.
void HtmlTab::ShowPreview()
{
    const QString folder = previewFolder();
    const QString errorLog = folder + QStringLiteral("error.log");
    if (QFileInfo::exists(errorLog)) {
        m_host.prompter->error(ReadUtf8TextFile(errorLog));
        return;
    }
    // Without a browser the page is skipped, but the System view below is still filled.
    if (m_browser)
        m_browser->navigate(QUrl::fromLocalFile(folder + QStringLiteral("vy.html")));
    const QString css = ReadUtf8TextFile(folder + QStringLiteral("vy.css"));
    // Opened for writing only while the text is replaced; the user cannot type into this view.
    m_systemStyles->setReadOnly(false);
    m_systemStyles->setText(GetSystemStyles(css) + QStringLiteral("\r\n\r\n") + GetUserStyles(css));
    m_systemStyles->setReadOnly(true);
}

} // namespace tavrin
