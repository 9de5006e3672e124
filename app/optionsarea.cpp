/*
 * Builds the project options page and the HTML styles page on first use and keeps their controls
 * in step with the engine's project. Each option control writes its value to the project when it
 * changes, and TabASPShow goes the other way and fills the controls from the project. Both
 * directions share the same signal handlers, so m_building keeps them from writing while the
 * controls are made, and m_loading lets them tell a load from the user's input. Web Push keys come
 * from a tool run on a worker thread, which must be joined before the object goes away. The
 * toolbar commands first switch the main page and then select the tab on it.
 */
#include "optionsarea.h"

#include "databasearea.h"
#include "frmcodeeditor.h"
#include "frmsetting.h"
#include "generationarea.h"
#include "htmltab.h"
#include "languagecommands.h"
#include "mainform.h"
#include "themeeditor.h"
#include "utilities.h"

#include "database/dropdowncombobox.h"
#include "database/pane/databasepane.h"
#include "platform/processrunner.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDomDocument>
#include <QEvent>
#include <QEventLoop>
#include <QFile>

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrin {

namespace options {

// Has three outcomes: blank text is 0, a number from 0 to 65535 is itself, and anything else is
// nullopt. " 25 " gives 25, "70000" and "abc" give nullopt, which the port box's handler reports
// while the project keeps its former port.
std::optional<qint64> smtpPort(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0;
    bool ok = false;
    const int port = trimmed.toInt(&ok);
    if (!ok || port < 0 || port > 65535)
        return std::nullopt;
    return port;
}

namespace {
// The position is the index in the cbExportType box, so the order must match its items: all pages,
// current page, selected records.
const char* const exportTypes[] = {"ALL", "PAGE", "SELECTED"};
}

// An index outside 0 to 2, such as the -1 of a box with no choice, becomes an empty string.
QString exportTypeValue(int index)
{
    return index >= 0 && index < 3 ? QString::fromLatin1(exportTypes[index]) : QString();
}

// The comparison is exact, so "PAGE" gives 1 but "page" gives -1. A combo box takes -1 as "nothing
// selected", which is how an unknown stored type is shown.
int exportTypeIndex(const QString& value)
{
    for (int index = 0; index < 3; ++index)
        if (value == QLatin1String(exportTypes[index]))
            return index;
    return -1;
}

// The box is editable, so half-typed or non-numeric text arrives here too and counts as 0: " 3 "
// gives 3, "x" gives 0.
int recordsPerRow(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

// The whole output must be one JSON object; an extra line of text around it makes the parse fail.
// Both keys must be non-empty strings, so half a pair never reaches the key boxes.
std::optional<QPair<QString, QString>> vapidKeys(const QString& output)
{
    const QJsonDocument document = QJsonDocument::fromJson(output.trimmed().toUtf8());
    if (!document.isObject())
        return std::nullopt;
    const QJsonValue publicKey = document.object().value(QLatin1String("publicKey"));
    const QJsonValue privateKey = document.object().value(QLatin1String("privateKey"));
    if (!publicKey.isString() || !privateKey.isString() || publicKey.toString().isEmpty() ||
        privateKey.toString().isEmpty())
        return std::nullopt;
    return QPair<QString, QString>{publicKey.toString(), privateKey.toString()};
}

} // namespace options

namespace {

// Holds what differs between the log tables, so that one set of methods serves them all. The
// object names are given to the widgets in logTableRow and used again to find them in tableBox and
// createButton. The statement name is both the id looked up in sql.xml and the argument for
// CreateSupportTable.
struct LogTableFacts
{
    const char* boxName;
    const char* buttonName;
    const char* createName;
    const char* statement;
    const char* caption; // null: from the statement's table node
    const char* help;
    const char* emptyMessage;
};

const LogTableFacts& facts(OptionsArea::LogTable table)
{
    // The enumerator's number is the index, so the rows must stand in the order of the enum and
    // each enumerator needs one. A missing row would give another table's names or a read past the
    // end.
    static const LogTableFacts all[] = {
        {"cbAuditTrailTable", "cbAuditTrailTableButton", "btnCreateAuditTrailTable", "AuditTrail",
         "Field Names (Audit Trail Table)", "tavrinsetup.html#audit",
         "Please select the Audit Trail Table first."},
        {"cbExportTable", "cbExportTableButton", "btnCreateExportTable", "ExportLog", nullptr, "export.html",
         "Please select the Export Log Table first."},
        {"cbSubscriptionsTable", "cbSubscriptionsTableButton", "btnCreateSubscriptionsTable", "Subscriptions",
         "Field Names (Subscriptions Table)", "webpush.html", "Please select the Subscriptions Table first."},
    };
    return all[int(table)];
}

// Reads the table name from the project property that belongs to the log table; a value outside
// the three cases gives an empty string.
QString tableSetting(const qelvo20::client::EngineProject& project, OptionsArea::LogTable table)
{
    switch (table) {
    case OptionsArea::LogTable::AuditTrail:
        return project.AuditTrailTable();
    case OptionsArea::LogTable::ExportLog:
        return project.ExportLogTableName();
    case OptionsArea::LogTable::Subscriptions:
        return project.SubscriptionTable();
    }
    return {};
}

// Counterpart of tableSetting. It runs for each edit of a table box and after a table has been
// created. The const reference does not stop the write, because the project's setters are const
// members.
void setTableSetting(const qelvo20::client::EngineProject& project, OptionsArea::LogTable table,
                     const QString& name)
{
    switch (table) {
    case OptionsArea::LogTable::AuditTrail:
        project.setAuditTrailTable(name);
        break;
    case OptionsArea::LogTable::ExportLog:
        project.setExportLogTableName(name);
        break;
    case OptionsArea::LogTable::Subscriptions:
        project.setSubscriptionTable(name);
        break;
    }
}

// Looks at direct children only and returns the first match. A null parent yields a null element
// instead of failing, so lookups can be chained without a test in between, as tableBoxButtonClick
// does.
QDomElement childById(const QDomElement& parent, const QString& tag, const QString& id)
{
    for (QDomElement child = parent.firstChildElement(tag); !child.isNull();
         child = child.nextSiblingElement(tag))
        if (child.attribute(QStringLiteral("id")) == id)
            return child;
    return {};
}

constexpr OptionsArea::LogTable logTables[] = {OptionsArea::LogTable::AuditTrail,
                                               OptionsArea::LogTable::ExportLog,
                                               OptionsArea::LogTable::Subscriptions};

} // namespace

// ---------------------------------------------------------------- building

namespace {

// Gives the HTML tab its access to the main form as a set of callbacks. They hold the form by
// reference and read its state when called, so they follow a change of project, but the form must
// outlive the tab.
HtmlTabHost htmlTabHost(TMainForm& form)
{
    HtmlTabHost host;
    host.prompter = &form.prompter();
    host.runner = &form.processRunner();
    host.timer5 = [&form] { return form.timer(QStringLiteral("Timer5")); };
    host.hasEngine = [&form] { return form.state().hasEngine() && bool(form.state().fen); };
    // ProjInit() is asked first, so the project's database is looked at only once a project has
    // been initialised.
    host.projectWithoutDatabase = [&form] {
        const auto& fen = form.state().fen;
        return fen.ProjInit() && fen.Project().DB().isNull();
    };
    host.property = [&form](const QString& name) { return form.state().fen.Project().GetV(name); };
    host.setProperty = [&form](const QString& name, const QVariant& value) {
        form.state().fen.Project().SetV(name, value);
    };
    host.variable = [&form](const QString& name) { return form.state().fen.GetV(name); };
    host.setVariable = [&form](const QString& name, const QVariant& value) {
        form.state().fen.SetV(name, value);
    };
    // The reason is written only on failure and without a null test, so the caller must pass a
    // valid pointer.
    host.projJsonToFile = [&form](const QString& path, QString* reason) {
        const auto& fen = form.state().fen;
        if (fen.ProjJsonToFile(path))
            return true;
        *reason = fen.ProjErr();
        return false;
    };
    host.readSetting = [&form](const QString& section, const QString& key, const QString& fallback) {
        return form.readSetting(section, key, fallback);
    };
    host.workingFolder = [&form] { return form.state().workingFolder; };
    host.showPropertyEditor = [&form](int group) { form.ShowPropertyEditor(group); };
    host.editCssFile = [&form](const QString& file) {
        TfrmCodeEditor editor(form, &form);
        editor.SetLanguage(TpsLanguage::psCSS);
        editor.EditFile(file);
    };
    host.setStatusText = [&form](const QString& text) { form.setStatusPanel(4, text, -1); };
    host.search = [&form](QsciScintilla* view, StyleSearch action) {
        runStyleSearch(form.searchDialogs(), view, action);
    };
    host.startWorker = [&form](std::function<void()> work, std::function<void()> done) {
        form.generation().startWorker(work, done);
    };
    host.createBrowser = [](QWidget* parent) { return createWebEnginePreview(parent); };
    // The host keeps a bare pointer, so the loader must outlive it. As a function static it is
    // made on the first call, shared by later ones and kept until the program ends.
    static WebEngineLoader loader;
    host.loader = &loader;
    // A nested event loop keeps the window responsive during the wait. Other handlers can
    // therefore run before this returns, and a caller must not assume that the state is the same
    // afterwards.
    host.wait = [](int milliseconds) {
        QEventLoop loop;
        QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
        loop.exec();
    };
    return host;
}

} // namespace

// Makes the two page widgets at once but leaves them empty. Their contents come from the functions
// handed to LazyBuild, so code that needs a control on a page calls ensure() first.
OptionsArea::OptionsArea(TMainForm& form) : MainFormArea(form)
{
    m_asp = new QWidget;
    m_asp->setObjectName(QStringLiteral("TabASP"));
    auto* aspLayout = new QVBoxLayout(m_asp);
    aspLayout->setContentsMargins(0, 0, 0, 0);
    m_aspBuild = new widgets::LazyBuild(m_asp, [this] {
        // The boxes come up as they did with the window, when there was no project to write to.
        const QScopedValueRollback building(m_building, true);
        m_options = new QTabWidget(m_asp);
        m_options->setObjectName(QStringLiteral("pcOptions"));
        // The order of these calls is the order of the tabs, and showFirstOptionsPage counts on
        // the general options being at index 0.
        buildGeneralOptions();
        buildPageOptions();
        buildEmailSettings();
        // The window's scroll-bar mode was set at start, before these existed.
        this->form().applyScrollBarMode(m_options);
        m_asp->layout()->addWidget(m_options);
        m_options->show(); // at once, when built while the page is being shown
    });

    m_htmlPage = new QWidget;
    m_htmlPage->setObjectName(QStringLiteral("TabHTMLPage"));
    auto* htmlLayout = new QVBoxLayout(m_htmlPage);
    htmlLayout->setContentsMargins(0, 0, 0, 0);
    m_htmlBuild = new widgets::LazyBuild(m_htmlPage, [this] {
        m_htmlTab = new HtmlTab(htmlTabHost(this->form()), this->form().generation().theme(), this);
        m_htmlPage->layout()->addWidget(m_htmlTab->TabHTML());
        m_htmlTab->TabHTML()->show(); // at once, when built while the page is being shown
        // The start-up scaling of the window's editors and its scroll-bar mode, which this tab missed.
        ScaleFontByScreenDpi(m_htmlTab->mmStyles());
        ScaleFontByScreenDpi(m_htmlTab->mmUserStyles());
        this->form().applyScrollBarMode(m_htmlTab->TabHTML());
        // The theme page belongs to the generation area's theme editor, so its show routine has to
        // be called from here whenever that page becomes the current one.
        connect(m_htmlTab->pcHTML(), &QTabWidget::currentChanged, this, [this] {
            if (pcHTML()->currentWidget() == this->form().generation().theme().TabTheme())
                this->form().generation().theme().TabThemeShow();
        });
        // connectPreview may have run before the tab existed. The flag it left behind is honoured
        // here, so the timer gets connected in either order of events.
        if (m_previewConnected)
            m_htmlTab->connectTimer();
    });
}

// Builds the tab if needed, so any call pays for the whole HTML page the first time. Code that
// should not force the build checks built() or m_htmlTab instead.
HtmlTab& OptionsArea::htmlTab() const
{
    m_htmlBuild->ensure();
    return *m_htmlTab;
}

QTabWidget* OptionsArea::pcHTML() const
{
    return htmlTab().pcHTML();
}

// Asks built() first because pcHTML() would create the tab just to set its index.
void OptionsArea::showFirstHtmlPage()
{
    if (m_htmlBuild->built())
        pcHTML()->setCurrentIndex(0);
}

// Records the request before looking at the tab: an existing tab is connected now, a later one by
// its build function. It tests m_htmlTab and not htmlTab(), which would build the page at
// start-up.
void OptionsArea::connectPreview()
{
    m_previewConnected = true;
    if (m_htmlTab)
        m_htmlTab->connectTimer();
    form().setCommandHandler(QStringLiteral("dxBarBtnStyles"), [this] {
        // The nested function, which switches the main window to the HTML page, is passed on so
        // that the tab can decide when to call it.
        htmlTab().dxBarBtnStylesClick([this] { form().command(QStringLiteral("dxBarBtnHTML"))->trigger(); });
    });
}

// The worker thread uses the form's process runner through a pointer, so it must have ended before
// the members and the form's services are torn down.
OptionsArea::~OptionsArea()
{
    cancelAndJoinWorkers();
}

// Does nothing when no key tool is running, so a second call is harmless. Otherwise it blocks the
// calling thread until the worker returns. The finished handler is disconnected first because it
// would also dispose of the thread, and the wait comes before the delete because Qt aborts when a
// running QThread is destroyed.
void OptionsArea::cancelAndJoinWorkers()
{
    if (!m_keyTool)
        return;
    // The key tool ends at its time-out at the latest; its answer has nobody to go to.
    m_keyTool->disconnect(this);
    m_keyTool->wait();
    delete m_keyTool;
    m_keyTool = nullptr;
}

// Resets the page only if it has been built; creating it for this would defeat the lazy build.
void OptionsArea::showFirstOptionsPage()
{
    if (m_aspBuild->built())
        m_options->setCurrentIndex(0);
}

// The gate that the option handlers pass before they write. It is false while the controls are
// being built, so their initial values never reach an open project. hasFen() comes before the
// project is asked for, because the tests stop at the first false. Loading is not excluded here:
// TabASPShow sets controls with the gate open, and the handlers write what the controls hold back
// to the project.
bool OptionsArea::hasProject() const
{
    return !m_building && form().state().hasFen() && !form().state().fen.Project().isNull();
}

namespace {

// Returns the widget with its own type so that it can be named inside a larger expression. The
// names are more than labels: findChild uses them to reach the controls later, so a renamed
// control needs the same change in the lookups.
template <typename T> T* named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A disabled label is drawn greyed, which sets the hint apart from the real captions.
QLabel* note(const QString& text)
{
    auto* label = new QLabel(text);
    label->setEnabled(false);
    return label;
}

// The new box becomes the editor's parent through the layout. Lookups by object name still work,
// because findChild searches nested children too. The stretch at the end takes the spare width.
QWidget* withNote(QWidget* editor, const QString& text)
{
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(editor);
    layout->addWidget(note(text));
    layout->addStretch();
    return box;
}

} // namespace

// Binds a check box to a boolean project setting.
#define BIND_CHECK(box, property)                                                                            \
    connect(box, &QCheckBox::toggled, this, [this](bool on) {                                                \
        if (hasProject())                                                                                    \
            this->form().guarded([&] { this->form().state().fen.Project().set##property(on); });             \
    })

// Binds a text box to a text project setting (the text as typed).
#define BIND_TEXT(box, property)                                                                             \
    connect(box, &QLineEdit::textChanged, this, [this](const QString& text) {                                \
        if (hasProject())                                                                                    \
            this->form().guarded([&] { this->form().state().fen.Project().set##property(text); });           \
    })

// The log tables' tools: a box with a field-name button and "Create Table".
QWidget* OptionsArea::logTableRow(LogTable table)
{
    // A reference into a static table, so the texts stay valid for as long as the widgets do.
    const LogTableFacts& f = facts(table);
    auto* row = new QWidget;
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    // The item list is made each time it opens.
    auto* box = named(new DropDownComboBox, f.boxName);
    box->setEditable(true);
    // A typed name is stored by the handler below; without NoInsert, pressing Enter would also add
    // it to the list.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setDropDownHandler([this, table] {
        tableBoxPopup(table);
        return true;
    });
    box->setMinimumWidth(200);
    auto* button = named(new QToolButton, f.buttonName);
    button->setText(QStringLiteral("..."));
    auto* create = named(new QPushButton(tr("Create Table")), f.createName);
    rowLayout->addWidget(box, 1);
    rowLayout->addWidget(button);
    rowLayout->addWidget(create);
    // In an editable box a picked item changes the edit text as well, so this one signal covers
    // typing and choosing. tableBoxPopup blocks it while it rebuilds the list.
    connect(box, &QComboBox::editTextChanged, this, [this, table](const QString& text) {
        if (hasProject())
            form().guarded([&] { setTableSetting(form().state().fen.Project(), table, text); });
    });
    connect(button, &QToolButton::clicked, this,
            [this, table] { form().guarded([&] { tableBoxButtonClick(table); }); });
    connect(create, &QPushButton::clicked, this,
            [this, table] { form().guarded([&] { btnCreateTableClick(table); }); });
    return row;
}

// Creates and lays out the controls first and connects them afterwards, so setting ranges and
// modes runs no handler. The two initial state changes at the end are meant to run theirs and rely
// on m_building to keep the project untouched.
void OptionsArea::buildGeneralOptions()
{
    m_general = named(new QWidget, "TabASPGeneralOptions");
    m_options->addTab(m_general, tr("General Options"));
    auto* layout = new QVBoxLayout(m_general);

    auto* top = new QFormLayout;
    auto* noCache = named(new QCheckBox(tr("No cache")), "ChkBxNoCache");
    top->addRow(noCache);
    // Kept for the project's value; the generated site has no use for it, so the group stays hidden.
    auto* hidden = named(new QWidget, "lcgScriptTimeout");
    auto* hiddenLayout = new QFormLayout(hidden);
    auto* timeout = named(new QSpinBox, "edScriptTimeout");
    timeout->setRange(0, 9999);
    hiddenLayout->addRow(tr("Script timeout"), withNote(timeout, tr("seconds (default = 90)")));
    hiddenLayout->addRow(named(new QCheckBox(tr("Option explicit")), "chkOptionExplicit"));
    hidden->hide();
    top->addRow(hidden);
    layout->addLayout(top);
    auto* languageRow = named(new QWidget, "lcgLanguages");
    auto* languageLayout = new QHBoxLayout(languageRow);
    languageLayout->setContentsMargins(0, 0, 0, 0);
    m_languages = new LanguageCommands(form(), m_general, languageLayout);
    layout->addWidget(languageRow);

    auto* pages = named(new QTabWidget, "pcGeneralOptions");
    pages->setStyleSheet(QStringLiteral("QTabBar::tab { min-width: 100px; }"));
    layout->addWidget(pages, 1);

    // File Upload
    auto* upload = named(new QWidget, "TabFileUpload");
    auto* uploadForm = new QFormLayout(upload);
    auto* maxSize = named(new QLineEdit, "edMaxFileSize");
    uploadForm->addRow(tr("Max file size (bytes)"), maxSize);
    auto* uploadPath = named(new QLineEdit, "edUploadPath");
    // Without mouse tracking a widget receives move events only while a button is held.
    // eventFilter needs them on plain hovering to show the hint about the path.
    uploadPath->setMouseTracking(true);
    uploadPath->installEventFilter(this);
    uploadForm->addRow(tr("Upload folder"), uploadPath);
    auto* allowed = named(new QLineEdit, "edAllowedFileType");
    uploadForm->addRow(tr("Allowed file types"), withNote(allowed, tr("(e.g. gif,jpg,png)")));
    auto* deleteFile = named(new QCheckBox(tr("Delete file on update/delete")), "chkDeleteUploadedFile");
    uploadForm->addRow(deleteFile);
    pages->addTab(upload, tr("File Upload"));

    // Audit Trail
    auto* audit = named(new QWidget, "TabAuditTrail");
    auto* auditForm = new QFormLayout(audit);
    auto* auditFolder = named(new QLineEdit, "edAuditTrailFolder");
    auditFolder->setMouseTracking(true);
    auditFolder->installEventFilter(this);
    auditForm->addRow(tr("Log file folder"), auditFolder);
    auto* loginLog = named(new QCheckBox(tr("Track login/logout activities")), "chkLogInOutAuditTrail");
    auditForm->addRow(loginLog);
    auto* toDb = named(new QCheckBox(tr("Use database table")), "chkAuditTrailToDb");
    auditForm->addRow(toDb);
    pages->addTab(audit, tr("Audit Trail"));

    // Validation
    auto* validation = named(new QWidget, "TabValidation");
    auto* validationForm = new QFormLayout(validation);
    auto* client = named(new QCheckBox(tr("Client-side (JavaScript)")), "chkClientSideValidate");
    auto* server = named(new QCheckBox(tr("Server-side")), "chkServerSideValidate");
    validationForm->addRow(client);
    validationForm->addRow(server);
    pages->addTab(validation, tr("Validation"));

    // Web Push
    auto* push = named(new QWidget, "TabWebPush");
    auto* pushForm = new QFormLayout(push);
    auto* webPush = named(new QCheckBox(tr("Use Web Push Notifications")), "chkWebPush");
    pushForm->addRow(webPush);
    auto* anonymous = named(new QCheckBox(tr("Allow anonymous users")), "chkWebPushAnonymous");
    pushForm->addRow(anonymous);
    auto* publicKey = named(new QLineEdit, "edPushServerPublicKey");
    auto* privateKey = named(new QLineEdit, "edPushServerPrivateKey");
    privateKey->setEchoMode(QLineEdit::Password);
    auto* generate = named(new QPushButton(tr("Generate")), "btnGenVapidKeys");
    auto* timeLimit = named(new QSpinBox, "edPushTimeLimit");
    timeLimit->setRange(0, 9999);

    // Kept in a variable because the handler of "Use database table" enables and disables the row
    // as a whole, the box and both buttons together.
    auto* auditTableRow = logTableRow(LogTable::AuditTrail);
    auditForm->addRow(named(new QLabel(tr("Audit trail table")), "lbAuditTrailTable"), auditTableRow);

    // The labels in these rows carry object names too, because setWebPushEnabled greys them along
    // with their fields.
    pushForm->addRow(named(new QLabel(tr("Subscriptions table")), "lbSubscriptionsTable"),
                     logTableRow(LogTable::Subscriptions));
    pushForm->addRow(named(new QLabel(tr("Server public key")), "lbPushServerPublicKey"), publicKey);
    pushForm->addRow(named(new QLabel(tr("Server private key")), "lbPushServerPrivateKey"), privateKey);
    pushForm->addRow(QString(), generate);
    pushForm->addRow(named(new QLabel(tr("Time limit")), "lbPushTimeLimit"), timeLimit);
    pages->addTab(push, tr("Web Push"));

    // Handlers.
    connect(noCache, &QCheckBox::toggled, this, [this](bool on) {
        // The box says "No cache" while the project stores whether to cache, so the value is
        // inverted here and again in TabASPShow.
        if (hasProject())
            this->form().guarded([&] { this->form().state().fen.Project().setCache(!on); });
    });
    connect(timeout, &QSpinBox::valueChanged, this, [this](int value) {
        if (hasProject())
            this->form().guarded([&] { this->form().state().fen.Project().setServerScriptTimeout(value); });
    });
    // The limit is kept on the project's database object, so nothing happens until there is one.
    // Text that toInt cannot read, an empty box included, and an exception from the engine both
    // end in the same message, which is why this handler catches for itself.
    connect(maxSize, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!hasProject() || this->form().state().fen.DBCnt() <= 0)
            return;
        bool ok = false;
        const int size = text.trimmed().toInt(&ok);
        try {
            if (ok)
                this->form().state().fen.Project().DB().setMaxUploadSize(size);
        } catch (const std::exception&) {
            ok = false;
        }
        if (!ok)
            this->form().prompter().error(QStringLiteral("Max file size is not a valid integer"));
    });
    // Both folder boxes differ only in the setter, passed as a member pointer. The project
    // receives the trimmed and cleaned path while the box keeps what was typed; rewriting it on
    // each key would disturb the typing, so eventFilter shows the stored form when the box loses
    // focus.
    const auto folderBox = [this](QLineEdit* box,
                                  void (qelvo20::client::EngineProject::*set)(const QString&) const) {
        connect(box, &QLineEdit::textChanged, this, [this, set](const QString& text) {
            if (hasProject())
                this->form().guarded([&] {
                    (this->form().state().fen.Project().*set)(CleanPath(text.trimmed(), QStringLiteral("/")));
                });
        });
    };
    folderBox(uploadPath, &qelvo20::client::EngineProject::setUploadPath);
    folderBox(auditFolder, &qelvo20::client::EngineProject::setAuditTrailPath);
    BIND_TEXT(allowed, UploadAllowedFileExt);
    BIND_CHECK(deleteFile, DeleteUploadedFile);
    BIND_CHECK(loginLog, SecLogInOutAuditTrail);
    connect(toDb, &QCheckBox::toggled, this, [this, auditTableRow](bool on) {
        // Stands before the project test, so the row follows the check box even when no project is
        // open.
        auditTableRow->setEnabled(on);
        if (hasProject())
            this->form().guarded([&] { this->form().state().fen.Project().setAuditTrailToDB(on); });
    });
    BIND_CHECK(client, ClientValidate);
    BIND_CHECK(server, ServerValidate);
    connect(webPush, &QCheckBox::toggled, this, [this](bool on) {
        // As with the audit trail box, the dependent controls change first and without a project
        // too.
        setWebPushEnabled();
        if (hasProject())
            this->form().guarded([&] { this->form().state().fen.Project().setUseWebPushNotification(on); });
    });
    BIND_CHECK(anonymous, WebPushAnonymous);
    connect(publicKey, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The Generate button depends on both key boxes being empty, so a change in either one has
        // to re-evaluate it.
        updateGenerateEnabled();
        if (hasProject())
            this->form().guarded([&] { this->form().state().fen.Project().setPushServerPublicKey(text); });
    });
    connect(privateKey, &QLineEdit::textChanged, this, [this](const QString& text) {
        updateGenerateEnabled();
        if (hasProject())
            this->form().guarded([&] { this->form().state().fen.Project().setPushServerPrivateKey(text); });
    });
    // Listens to the text and not to the value, so it has to check the text itself: one that is no
    // integer, as can occur during editing, is skipped and the stored limit stays.
    connect(timeLimit, &QSpinBox::textChanged, this, [this](const QString& text) {
        if (hasProject() && IsInt64Text(text))
            this->form().guarded(
                [&] { this->form().state().fen.Project().setSendPushNotificationTimeLimit(text.toInt()); });
    });
    connect(generate, &QPushButton::clicked, this,
            [this] { this->form().guarded([&] { btnGenVapidKeysClick(); }); });

    toDb->setChecked(true); // runs the handler once with no project: the tools start disabled
    toDb->setChecked(false);
    // The box starts unchecked, so no toggled signal would come. This direct call puts the
    // dependent controls into their disabled state.
    setWebPushEnabled();
}

// Spreads the state of the Web Push box over the fields, buttons and labels that depend on it.
// Each name must belong to an existing child of the page, because the result of findChild is used
// without a test. The Generate button is left to updateGenerateEnabled, which has further
// conditions.
void OptionsArea::setWebPushEnabled()
{
    const bool on = m_general->findChild<QCheckBox*>(QStringLiteral("chkWebPush"))->isChecked();
    for (const char* name : {"chkWebPushAnonymous", "lbSubscriptionsTable", "lbPushServerPublicKey",
                             "lbPushServerPrivateKey", "lbPushTimeLimit", "cbSubscriptionsTable",
                             "cbSubscriptionsTableButton", "btnCreateSubscriptionsTable",
                             "edPushServerPublicKey", "edPushServerPrivateKey", "edPushTimeLimit"})
        m_general->findChild<QWidget*>(QString::fromLatin1(name))->setEnabled(on);
    updateGenerateEnabled();
}

// The button is on only if Web Push is used, both key boxes are empty and no key tool is running.
// An existing pair can therefore not be replaced by a stray click: clearing just the public key
// leaves the button off until the private key is cleared as well. Whoever changes one of these
// conditions has to call this.
void OptionsArea::updateGenerateEnabled()
{
    const bool on = m_general->findChild<QCheckBox*>(QStringLiteral("chkWebPush"))->isChecked();
    const bool empty =
        m_general->findChild<QLineEdit*>(QStringLiteral("edPushServerPublicKey"))->text().isEmpty() &&
        m_general->findChild<QLineEdit*>(QStringLiteral("edPushServerPrivateKey"))->text().isEmpty();
    m_general->findChild<QPushButton*>(QStringLiteral("btnGenVapidKeys"))
        ->setEnabled(on && empty && !m_keyTool);
}

// Lays out the page in two columns and connects the handlers last. Most controls map straight to
// one project value; the combo boxes need care, as some store an index, one a shifted index and
// others a text.
void OptionsArea::buildPageOptions()
{
    m_pageOptions = named(new QWidget, "TabListPageGlobalOptions");
    m_options->addTab(m_pageOptions, tr("Page Options (Global)"));
    auto* columns = new QHBoxLayout(m_pageOptions);
    auto* left = new QFormLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);

    const auto spin = [](const char* name) {
        auto* box = named(new QSpinBox, name);
        box->setRange(0, 99999);
        return box;
    };
    auto* recPerPage = spin("edRecPerPageGlobal");
    left->addRow(tr("Records per page"), recPerPage);
    auto* pageSizes = named(new QLineEdit, "edPageSizesGlobal");
    left->addRow(tr("Page sizes (records)"), pageSizes);
    left->addRow(QString(), note(tr("(comma separated values, e.g. 10,20,50,ALL)")));
    auto* groupsPerPage = spin("edGroupsPerPage");
    left->addRow(tr("Groups per page"), withNote(groupsPerPage, tr("(for reports)")));
    auto* groupSizes = named(new QLineEdit, "edGroupPageSizes");
    left->addRow(tr("Page sizes (groups)"), groupSizes);
    left->addRow(QString(), note(tr("(for reports, comma separated values, e.g. 1,2,5)")));
    // Editable because other counts than the listed ones are allowed; the handler therefore reads
    // the text and not the index.
    auto* recPerRow = named(new QComboBox, "edRecPerRowGlobal");
    recPerRow->setEditable(true);
    recPerRow->addItems({"0", "1", "2", "3", "4", "6"});
    left->addRow(tr("Multi-Column"), withNote(recPerRow, tr("(records per row)")));
    auto* sortType = named(new QComboBox, "cbSortTypeGlobal");
    sortType->addItems({tr("None"), tr("Single column"), tr("Multiple column")});
    left->addRow(tr("Sort type"), sortType);
    auto* pagerStyle = named(new QComboBox, "cbPagerStyleGlobal");
    pagerStyle->addItems({QStringLiteral("NumericPage"), QStringLiteral("NextPrev")});
    left->addRow(tr("Paging section style"), pagerStyle);
    // The item text itself is what the project stores, so these items are not translated, unlike
    // those of the sort type, where only the index counts.
    auto* multiPage = named(new QComboBox, "cbMultiPageType");
    multiPage->addItems({QStringLiteral("Tabs"), QStringLiteral("Pills"), QStringLiteral("Accordion")});
    left->addRow(tr("Multi-Page type"), multiPage);

    const auto check = [](const char* name, const QString& caption) {
        return named(new QCheckBox(caption), name);
    };
    auto* paging = new QGroupBox(tr("Paging"));
    auto* pagingLayout = new QVBoxLayout(paging);
    auto* topLink = check("chkPageLinkAtTopGlobal", tr("Paging section at top"));
    auto* bottomLink = check("chkPageLinkAtBottomGlobal", tr("Paging section at bottom"));
    auto* viewPaging = check("chkViewPaging", tr("Paging section in View page"));
    auto* editPaging = check("chkEditPaging", tr("Paging section in Edit page"));
    auto* pagerDropdown = check("chkPagerBtnDropdown", tr("Use button dropdown in paging section"));
    // The braces need one common type, and the variables have a type of their own, hence the casts
    // to QWidget*.
    for (QWidget* w : {(QWidget*)topLink, (QWidget*)bottomLink, (QWidget*)viewPaging, (QWidget*)editPaging,
                       (QWidget*)pagerDropdown})
        pagingLayout->addWidget(w);
    right->addWidget(paging);

    auto* links = new QGroupBox(tr("Links"));
    auto* linksLayout = new QVBoxLayout(links);
    auto* multiDelete = check("chkMultipleDelGlobal", tr("Multi-Delete"));
    auto* linkLeft = check("chkLinkOnLeftGlobal", tr("Links on left side"));
    auto* linkButton = check("chkLinkButton", tr("Use buttons as links"));
    auto* listDropdown = check("chkListOptionBtnDropdown", tr("Use button dropdown for links"));
    for (QWidget* w :
         {(QWidget*)multiDelete, (QWidget*)linkLeft, (QWidget*)linkButton, (QWidget*)listDropdown})
        linksLayout->addWidget(w);
    right->addWidget(links);

    auto* exportGroup = named(new QGroupBox(tr("Export")), "grpExport");
    auto* exportLayout = new QFormLayout(exportGroup);
    auto* kinds = new QWidget;
    auto* kindsLayout = new QHBoxLayout(kinds);
    kindsLayout->setContentsMargins(0, 0, 0, 0);
    auto* print = check("chkExportPrintGlobal", tr("Print"));
    auto* csv = check("chkExportCsvGlobal", tr("CSV"));
    auto* html = check("chkExportHTMLGlobal", tr("HTML"));
    auto* excel = check("chkExportExcelGlobal", tr("Excel"));
    auto* word = check("chkExportWordGlobal", tr("Word"));
    auto* xml = check("chkExportXmlGlobal", tr("XML"));
    auto* email = check("chkExportEmailGlobal", tr("Email"));
    auto* pdf = check("chkExportPdfGlobal", tr("PDF"));
    for (QWidget* w : {(QWidget*)print, (QWidget*)csv, (QWidget*)html, (QWidget*)excel, (QWidget*)word,
                       (QWidget*)xml, (QWidget*)email, (QWidget*)pdf})
        kindsLayout->addWidget(w);
    exportLayout->addRow(kinds);
    auto* exportDropdown = check("chkExportBtnDropdown", tr("Use button dropdown"));
    exportLayout->addRow(exportDropdown);
    auto* exportType = named(new QComboBox, "cbExportType");
    // The items may be translated, but their order must stay that of exportTypes, which turns the
    // index into the stored value.
    exportType->addItems({tr("All pages"), tr("Current page"), tr("Selected records")});
    exportLayout->addRow(tr("Export type"), exportType);
    auto* viewExport = check("chkViewExport", tr("Enable in View page"));
    auto* listExport = check("chkListExport", tr("Enable in List/Report page"));
    exportLayout->addRow(viewExport);
    exportLayout->addRow(listExport);
    // Unlike the other two log tables, the export log is always offered.
    auto* exportTableRow = logTableRow(LogTable::ExportLog);
    exportLayout->addRow(tr("Export log table"), exportTableRow);
    right->addWidget(exportGroup);
    right->addStretch();

    // Handlers.
    connect(recPerPage, &QSpinBox::valueChanged, this, [this](int value) {
        if (hasProject())
            this->form().guarded([&] { this->form().state().fen.Project().setRecPerPage(value); });
    });
    connect(groupsPerPage, &QSpinBox::valueChanged, this, [this](int value) {
        if (hasProject())
            this->form().guarded([&] { this->form().state().fen.Project().setGrpPerPage(value); });
    });
    // Removes the white space before storing, so "10, 20, ALL" is kept as "10,20,ALL". The text
    // comes by value because it is altered; the box itself still shows what was typed.
    const auto listBox = [this](QLineEdit* box,
                                void (qelvo20::client::EngineProject::*set)(const QString&) const) {
        connect(box, &QLineEdit::textChanged, this, [this, set](QString text) {
            text.remove(QRegularExpression(QStringLiteral("\\s")));
            if (hasProject())
                this->form().guarded([&] { (this->form().state().fen.Project().*set)(text); });
        });
    };
    listBox(pageSizes, &qelvo20::client::EngineProject::setRecPerPageList);
    listBox(groupSizes, &qelvo20::client::EngineProject::setGrpPerPageList);
    connect(recPerRow, &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (hasProject())
            this->form().guarded(
                [&] { this->form().state().fen.Project().setRecPerRow(options::recordsPerRow(text)); });
    });
    connect(sortType, &QComboBox::currentIndexChanged, this, [this](int index) {
        // During a load, -1 means that the stored value has no matching item. Writing it back
        // would replace a value the page merely cannot show, so it is dropped.
        if (hasProject() && !(m_loading && index < 0))
            this->form().guarded([&] { this->form().state().fen.Project().setSortType(index); });
    });
    connect(pagerStyle, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The project counts pager styles from 1 and the box from 0: "NextPrev" at index 1 is
        // stored as 2. TabASPShow subtracts the 1 again.
        if (hasProject() && !(m_loading && index < 0))
            this->form().guarded([&] { this->form().state().fen.Project().setPagerStyle(index + 1); });
    });
    connect(multiPage, &QComboBox::currentIndexChanged, this, [this, multiPage](int index) {
        if (hasProject() && !(m_loading && index < 0))
            this->form().guarded(
                [&] { this->form().state().fen.Project().setMultiPageType(multiPage->currentText()); });
    });
    connect(exportType, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!hasProject() || (m_loading && index < 0))
            return;
        // The notice is for a choice made by the user. Opening a project that already has
        // "SELECTED" passes through here with m_loading set and stays silent.
        if (!m_loading && index == 2)
            this->form().ShowAgainMessage(
                40, MsgKind::Warning,
                QStringLiteral(
                    "Note that 'Selected records' export type is not applicable to tables without primary "
                    "key. Export type for those tables\r\nwill be changed to 'Current page' "
                    "automatically."));
        // Stored as a word and not as a number: index 1 becomes "PAGE".
        this->form().guarded(
            [&] { this->form().state().fen.Project().setExportType(options::exportTypeValue(index)); });
    });
    connect(pdf, &QCheckBox::toggled, this, [this](bool on) {
        // The notice depends on neither the project nor m_loading, so any signal that turns the
        // box on shows it. That is why TabASPShow blocks the box's signals while it loads.
        if (on)
            this->form().ShowAgainMessage(
                41, MsgKind::Warning,
                QStringLiteral("Note that this feature requires PDF Export extension, "
                               "click Tools->Extensions from the main menu to enable."));
        if (hasProject())
            this->form().guarded([&] { this->form().state().fen.Project().setExportPDF(on); });
    });
    BIND_CHECK(viewPaging, DetailViewPaging);
    BIND_CHECK(topLink, TopPageLink);
    BIND_CHECK(bottomLink, BottomPageLink);
    BIND_CHECK(editPaging, DetailEditPaging);
    BIND_CHECK(pagerDropdown, UseDropDownForAction);
    BIND_CHECK(multiDelete, MultiDelete);
    BIND_CHECK(linkLeft, LinkOnLeft);
    BIND_CHECK(linkButton, UseButtonsForLinks);
    BIND_CHECK(listDropdown, UseDropDownForListOptions);
    BIND_CHECK(print, PrinterFriendly);
    BIND_CHECK(csv, ExportCsv);
    BIND_CHECK(html, ExportHtml);
    BIND_CHECK(excel, ExportExcel);
    BIND_CHECK(word, ExportWord);
    BIND_CHECK(xml, ExportXml);
    BIND_CHECK(email, ExportEmail);
    BIND_CHECK(exportDropdown, UseDropDownForExport);
    BIND_CHECK(viewExport, ViewExport);
    BIND_CHECK(listExport, ListExport);
}

// The text boxes are stored as typed. The port has its own handler because it must be a number,
// and the security box because its value is the text of an item.
void OptionsArea::buildEmailSettings()
{
    m_emailSettings = named(new QWidget, "TabEmailSettings");
    m_options->addTab(m_emailSettings, tr("Email Settings"));
    auto* layout = new QFormLayout(m_emailSettings);
    auto* server = named(new QLineEdit, "edSMTPServer");
    layout->addRow(tr("SMTP server"), withNote(server, tr("(Default = \"localhost\")")));
    auto* port = named(new QLineEdit, "edSMTPServerPort");
    layout->addRow(tr("SMTP server port"), withNote(port, tr("(Default = 25)")));
    auto* user = named(new QLineEdit, "edSMTPServerUsername");
    layout->addRow(tr("SMTP server username"), user);
    auto* password = named(new QLineEdit, "edSMTPServerPassword");
    password->setEchoMode(QLineEdit::Password);
    layout->addRow(tr("SMTP server password"), password);
    m_fromEmail = named(new QLineEdit, "edFromEmail");
    layout->addRow(tr("Sender (email address)"), m_fromEmail);
    auto* to = named(new QLineEdit, "edToEmail");
    layout->addRow(tr("Recipient (email address)"), to);
    auto* secure = named(new QComboBox, "cbSMTPSecure");
    // These texts are stored in the project and searched for again with findText when loading, so
    // they must stay untranslated and spelled as they are.
    secure->addItems({QStringLiteral("None"), QStringLiteral("Auto"), QStringLiteral("SslOnConnect"),
                      QStringLiteral("StartTls"), QStringLiteral("StartTlsWhenAvailable")});
    // Adding items selects the first one, so the choice is cleared to avoid showing "None" before
    // a project is loaded. The handler is connected further down and does not see this change.
    secure->setCurrentIndex(-1);
    layout->addRow(tr("Security"), secure);

    BIND_TEXT(server, SmtpServer);
    connect(port, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!hasProject())
            return;
        // An empty box is valid and stores 0. After a failed conversion the method returns early,
        // so the project keeps the last port that could be read.
        const std::optional<qint64> value = options::smtpPort(text);
        if (!value) {
            this->form().prompter().error(QStringLiteral("Port is not a valid integer."));
            return;
        }
        this->form().guarded([&] { this->form().state().fen.Project().setSmtpServerPort(*value); });
    });
    BIND_TEXT(user, SMTPServerUsername);
    BIND_TEXT(password, SMTPServerPassword);
    BIND_TEXT(m_fromEmail, SecSenderEmail);
    BIND_TEXT(to, RecipientEmail);
    connect(secure, &QComboBox::currentIndexChanged, this, [this, secure](int index) {
        if (hasProject() && !(m_loading && index < 0))
            this->form().guarded(
                [&] { this->form().state().fen.Project().setSmtpSecureOption(secure->currentText()); });
    });
}

#undef BIND_CHECK
#undef BIND_TEXT

// ---------------------------------------------------------------- loading

void OptionsArea::TabASPShow()
{
    // The build comes before the project test, so the page has its controls even when nothing is
    // open. The controls are then filled with their ordinary setters, which means that a value
    // that changes a control also runs its handler and goes back to the project in the form the
    // control holds.
    m_aspBuild->ensure();
    if (!hasProject())
        return;
    const qelvo20::client::EngineApp& fen = form().state().fen;
    const qelvo20::client::EngineProject project = fen.Project();
    const auto find = [this](const char* name) {
        return m_asp->findChild<QWidget*>(QString::fromLatin1(name));
    };
    // The casts are unchecked: each name must exist on the page and belong to a widget of the type
    // that the helper expects.
    const auto setCheck = [&find](const char* name, bool on) {
        static_cast<QCheckBox*>(find(name))->setChecked(on);
    };
    const auto setText = [&find](const char* name, const QString& text) {
        static_cast<QLineEdit*>(find(name))->setText(text);
    };
    const auto setItem = [&find](const char* name, int index) {
        static_cast<QComboBox*>(find(name))->setCurrentIndex(index);
    };
    const auto setSpin = [&find](const char* name, int value) {
        auto* box = static_cast<QSpinBox*>(find(name));
        // A stored -5 becomes 0 in the box. If the box already stood at 0, setValue emits nothing,
        // and only the signal sent below carries the 0 to the project.
        box->setValue(value);
        // A value below the box's least comes back once more as the box holds it.
        if (value < 1)
            Q_EMIT box->valueChanged(box->value());
    };
    // From here to the end the handlers treat an index of -1 as "not known" and hold back the
    // notice about the export type.
    m_loading = true;
    // Resets the flag on every way out, an exception from the engine included. A flag left set
    // would make the handlers go on treating the user's choices as part of a load.
    struct Done
    {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_loading};

    setCheck("ChkBxNoCache", !project.Cache());
    m_languages->loadFromProject();
    setText("edAuditTrailFolder", project.AuditTrailPath());
    setCheck("chkServerSideValidate", project.ServerValidate());
    setCheck("chkClientSideValidate", project.ClientValidate());
    // The same condition as in the box's handler, since the size limit is read from the database
    // object.
    if (fen.DBCnt() > 0)
        setText("edMaxFileSize", QString::number(project.DB().MaxUploadSize()));
    setText("edUploadPath", project.UploadPath());
    setText("edAllowedFileType", project.UploadAllowedFileExt());
    setCheck("chkDeleteUploadedFile", project.DeleteUploadedFile());

    // Page options.
    setSpin("edRecPerPageGlobal", project.RecPerPage());
    setText("edPageSizesGlobal", project.RecPerPageList());
    setSpin("edGroupsPerPage", project.GrpPerPage());
    setText("edGroupPageSizes", project.GrpPerPageList());
    // Sets the text and not the index, so a stored count that is not in the list, such as 5, is
    // shown as well.
    static_cast<QComboBox*>(find("edRecPerRowGlobal"))->setEditText(QString::number(project.RecPerRow()));
    const int sortType = project.SortType();
    // A sort type outside 0 to 2 selects nothing, and the handler ignores that during a load, so
    // the stored number survives.
    setItem("cbSortTypeGlobal", sortType >= 0 && sortType <= 2 ? sortType : -1);
    setCheck("chkViewPaging", project.DetailViewPaging());
    setCheck("chkPageLinkAtTopGlobal", project.TopPageLink());
    const int pagerStyle = project.PagerStyle();
    // Maps the stored 1 and 2 to the items 0 and 1. A stored 2 selects item 1, and the handler
    // writes 1 + 1 = 2 back; a stored 7 gives -1 and is left alone.
    setItem("cbPagerStyleGlobal", pagerStyle >= 1 && pagerStyle <= 2 ? pagerStyle - 1 : -1);
    setCheck("chkMultipleDelGlobal", project.MultiDelete());
    setCheck("chkLinkOnLeftGlobal", project.LinkOnLeft());
    setCheck("chkLinkButton", project.UseButtonsForLinks());
    setCheck("chkListOptionBtnDropdown", project.UseDropDownForListOptions());
    setCheck("chkExportPrintGlobal", project.PrinterFriendly());
    setCheck("chkExportCsvGlobal", project.ExportCsv());
    setCheck("chkExportHTMLGlobal", project.ExportHtml());
    setCheck("chkExportExcelGlobal", project.ExportExcel());
    setCheck("chkExportWordGlobal", project.ExportWord());
    setCheck("chkExportXmlGlobal", project.ExportXml());
    setCheck("chkExportEmailGlobal", project.ExportEmail());
    setCheck("chkExportBtnDropdown", project.UseDropDownForExport());
    setCheck("chkPagerBtnDropdown", project.UseDropDownForAction());
    {
        // Loading a project with PDF on is no reason for the notice.
        auto* pdf = static_cast<QCheckBox*>(find("chkExportPdfGlobal"));
        // Blocking also means that this value is not written back, which loses nothing because it
        // has just been read. The blocker ends with the inner braces, before other controls are
        // set.
        const QSignalBlocker blocker(pdf);
        pdf->setChecked(project.ExportPDF());
    }
    // A stored "SELECTED" gives index 2; a word that is not in the table gives -1 and stays in the
    // project.
    setItem("cbExportType", options::exportTypeIndex(project.ExportType()));
    setCheck("chkLogInOutAuditTrail", project.SecLogInOutAuditTrail());
    setCheck("chkPageLinkAtBottomGlobal", project.BottomPageLink());
    setCheck("chkEditPaging", project.DetailEditPaging());
    // findText returns -1 for a type without an item, with the same effect as for the other boxes:
    // no selection and no write.
    setItem("cbMultiPageType",
            static_cast<QComboBox*>(find("cbMultiPageType"))->findText(project.MultiPageType()));
    setCheck("chkViewExport", project.ViewExport());
    setCheck("chkListExport", project.ListExport());
    tableBox(LogTable::ExportLog)->setEditText(project.ExportLogTableName());

    // E-mail settings.
    setText("edSMTPServer", project.SmtpServer());
    setText("edSMTPServerPort", QString::number(project.SmtpServerPort()));
    setText("edSMTPServerUsername", project.SMTPServerUsername());
    setText("edSMTPServerPassword", project.SMTPServerPassword());
    setText("edFromEmail", project.SecSenderEmail());
    setText("edToEmail", project.RecipientEmail());
    setItem("cbSMTPSecure",
            static_cast<QComboBox*>(find("cbSMTPSecure"))->findText(project.SmtpSecureOption()));

    // Audit trail table, then Web Push.
    auto* toDb = static_cast<QCheckBox*>(find("chkAuditTrailToDb"));
    const bool auditToDb = project.AuditTrailToDB();
    tableBox(LogTable::AuditTrail)->setEditText(project.AuditTrailTable());
    toDb->setChecked(auditToDb);
    // setChecked emits only when the state changes. If the box already had this state, the handler
    // would not run and the table row could keep a wrong enabled state, so the signal is sent in
    // any case. After a real change the handler runs twice with the same value, which alters
    // nothing further.
    Q_EMIT toDb->toggled(auditToDb);
    auto* webPush = static_cast<QCheckBox*>(find("chkWebPush"));
    const bool useWebPush = project.UseWebPushNotification();
    webPush->setChecked(useWebPush);
    // Sent for the same reason as above, here to bring the whole group of Web Push controls in
    // line with the box.
    Q_EMIT webPush->toggled(useWebPush);
    setCheck("chkWebPushAnonymous", project.WebPushAnonymous());
    tableBox(LogTable::Subscriptions)->setEditText(project.SubscriptionTable());
    // A key that changes its box also re-evaluates the Generate button, so a project that has keys
    // ends up with the button off.
    setText("edPushServerPublicKey", project.PushServerPublicKey());
    setText("edPushServerPrivateKey", project.PushServerPrivateKey());
    // The box reaches only 9999: a larger stored limit must not be cut down just by showing the page.
    auto* timeLimit = static_cast<QSpinBox*>(find("edPushTimeLimit"));
    // With the signals blocked, a stored limit of 15000 is shown as 9999 while the project keeps
    // 15000.
    const QSignalBlocker quiet(timeLimit);
    timeLimit->setValue(project.SendPushNotificationTimeLimit());
}

// Serves the two folder boxes, told apart by object name. It only watches: each event is passed on
// to the base class, so the boxes go on working as usual.
bool OptionsArea::eventFilter(QObject* watched, QEvent* event)
{
    const bool upload = watched->objectName() == QLatin1String("edUploadPath");
    const bool audit = watched->objectName() == QLatin1String("edAuditTrailFolder");
    if ((upload || audit) && event->type() == QEvent::MouseMove) {
        form().showStatusHint(watched, upload
                                           ? QStringLiteral("This path should be relative to wwwroot, e.g. "
                                                            "\"uploads/\"")
                                           : QStringLiteral("This path should be a subfolder relative to "
                                                            "wwwroot, e.g. \"logs/\""));
    } else if ((upload || audit) && event->type() == QEvent::FocusOut && hasProject()) {
        // The user sees the stored, normalised form.
        const qelvo20::client::EngineProject project = form().state().fen.Project();
        auto* box = static_cast<QLineEdit*>(watched);
        // If the stored path differs from the typed one, setText fires textChanged, and the folder
        // handler stores that path once more.
        form().guarded([&] { box->setText(upload ? project.UploadPath() : project.AuditTrailPath()); });
    }
    return MainFormArea::eventFilter(watched, event);
}

// ---------------------------------------------------------------- Web Push keys

void OptionsArea::btnGenVapidKeysClick()
{
    // The steps below and the finish handler look up controls on the general page, so it must
    // exist even if the command came before the page was shown.
    m_aspBuild->ensure();
    // A set m_keyTool marks a running tool, and a second one is not started.
    if (m_keyTool)
        return;
    // Shared by the worker and the finish handler. The worker fills it before its thread ends and
    // the handler reads it only after the finished signal, so no lock is needed. Through the
    // shared pointer it stays alive even if the handler is disconnected.
    struct Result
    {
        QString output;
        bool started = false, timedOut = false;
        int exitCode = -1;
    };
    auto result = std::make_shared<Result>();
    // The runner, folder and time-out are fetched here, in the calling thread, and captured by
    // value. The worker touches neither the form's state nor this object.
    platform::ProcessRunner* runner = &form().processRunner();
    const QString folder = form().state().workingFolder;
    const int timeout = keyToolTimeoutMs;
    // --no: a key tool that is not installed is never fetched and run unasked.
    m_keyTool = QThread::create([runner, folder, timeout, result] {
        const platform::ProcessResult run =
            runner->capture(QStringLiteral("npx"),
                            {QStringLiteral("--no"), QStringLiteral("web-push"),
                             QStringLiteral("generate-vapid-keys"), QStringLiteral("--json")},
                            folder, timeout);
        result->started = run.started;
        result->timedOut = run.timedOut;
        // A crash, a time-out or a failed start counts as -1, so an exit code of 0 stands for a
        // run that really came to its end.
        result->exitCode = run.started && !run.timedOut && !run.crashed ? run.exitCode : -1;
        result->output = run.stdOut;
    });
    // With this object as the context, the handler runs in this object's thread and may touch
    // widgets. m_keyTool is cleared before keyToolFinished is called, because that method
    // re-evaluates the Generate button, which stays off as long as the pointer is set.
    connect(m_keyTool, &QThread::finished, this, [this, result] {
        m_keyTool->deleteLater();
        m_keyTool = nullptr;
        keyToolFinished(result->output, result->started, result->timedOut, result->exitCode);
    });
    // Called after m_keyTool has been assigned, so the button goes off before the tool starts.
    updateGenerateEnabled();
    m_keyTool->start();
}

// Judges the run and either fills the key boxes or reports a reason. Both ways first bring the
// button up to date and end with keysGenerated, so a listener hears of a failure too.
void OptionsArea::keyToolFinished(const QString& output, bool started, bool timedOut, int exitCode)
{
    // The tool's output holds the private key: it never goes into a message.
    const std::optional<QPair<QString, QString>> keys =
        started && !timedOut && exitCode == 0 ? options::vapidKeys(output) : std::nullopt;
    if (!keys) {
        QString reason;
        // The order matters: a tool that did not start or ran out of time also has the exit code
        // -1, so those two cases must be tested before the code to get their own message.
        if (!started)
            reason = QStringLiteral("npx could not be started.");
        else if (timedOut)
            reason = QStringLiteral("The key tool did not finish in time.");
        else if (exitCode != 0)
            reason = QStringLiteral("The key tool (web-push) failed or is not installed.");
        else
            reason = QStringLiteral("The key tool gave no key pair.");
        updateGenerateEnabled();
        form().prompter().error(QStringLiteral("Failed to generate the Web Push keys. ") + reason);
        Q_EMIT keysGenerated();
        return;
    }
    // The boxes' handlers store the keys in the project. If the project has been closed while the
    // tool ran, the keys stand in the boxes only.
    m_general->findChild<QLineEdit*>(QStringLiteral("edPushServerPublicKey"))->setText(keys->first);
    m_general->findChild<QLineEdit*>(QStringLiteral("edPushServerPrivateKey"))->setText(keys->second);
    updateGenerateEnabled();
    Q_EMIT keysGenerated();
}

// ---------------------------------------------------------------- log tables

QComboBox* OptionsArea::tableBox(LogTable table) const
{
    // The build is forced because the box is searched by name and would not be found on a page
    // that has never been created.
    m_aspBuild->ensure();
    return m_asp->findChild<QComboBox*>(QString::fromLatin1(facts(table).boxName));
}

QPushButton* OptionsArea::createButton(LogTable table) const
{
    // Needs the built page for the same reason as tableBox.
    m_aspBuild->ensure();
    return m_asp->findChild<QPushButton*>(QString::fromLatin1(facts(table).createName));
}

// Makes the list anew each time it drops down, so it follows the tables that are loaded at that
// moment. With no project objects the box stays as it is.
void OptionsArea::tableBoxPopup(LogTable table)
{
    const ProjectObjectList& objects = form().state().projectObjects;
    if (objects.count() == 0)
        return;
    QComboBox* box = tableBox(table);
    // Saved because clear() also empties the edit text; it is put back at the end, whether or not
    // the name is in the new list.
    const QString text = box->currentText();
    DatabasePane& pane = DatabasePane::of(form());
    // Without the blocker, clear() would run the box's handler and store an empty table name in
    // the project.
    const QSignalBlocker blocker(box);
    box->clear();
    // The blank entry lets the user go back to no table.
    box->addItem(QString());
    for (int index = 0; index < objects.count(); ++index) {
        // Tables, views, custom views and linked tables are offered, and of these only the ones
        // the database pane has loaded.
        const ObjectKind kind = objects.kindAt(index);
        if ((kind == ObjectKind::Table || kind == ObjectKind::View || kind == ObjectKind::CustomView ||
             kind == ObjectKind::LinkedTable) &&
            pane.IsLoaded(objects.nameAt(index)))
            box->addItem(objects.nameAt(index));
    }
    box->setEditText(text);
}

// Lets the user assign field names for the chosen log table. The fields come from the table's
// statement in sql.xml, the dialog shows them in a grid, and the values are written to engine
// variables named after the rows. Any failure before that ends with a message and changes nothing.
void OptionsArea::tableBoxButtonClick(LogTable table)
{
    const LogTableFacts& f = facts(table);
    QComboBox* box = tableBox(table);
    if (box->currentText().trimmed().isEmpty()) {
        form().prompter().error(QString::fromLatin1(f.emptyMessage));
        // The focus is moved only to a box that can take it, as the row may be disabled or on a
        // hidden tab.
        if (box->isEnabled() && box->isVisible())
            box->setFocus();
        return;
    }
    // The path is joined without a separator, so workingFolder has to end with one.
    const QString path = form().state().workingFolder + QStringLiteral("src/sql.xml");
    if (!QFile::exists(path)) {
        form().prompter().error(QStringLiteral("File ") + path + QStringLiteral(" not found."));
        return;
    }
    QDomDocument document;
    {
        QFile file(path);
        // A file that cannot be opened and one that is not well-formed XML give the same message.
        // The inner block closes the file before the dialog opens.
        if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file)) {
            form().prompter().error(QStringLiteral("Failed to load ") + path + QStringLiteral("."));
            return;
        }
    }
    const QString id = QString::fromLatin1(f.statement);
    const QDomElement statement =
        childById(document.documentElement().firstChildElement(QStringLiteral("statements")),
                  QStringLiteral("statement"), id);
    // The fields are kept in document order. If the statement is absent, the element is null, the
    // loop does not run and the list is empty.
    QList<QDomElement> nodes;
    for (QDomElement field = statement.firstChildElement(QStringLiteral("field")); !field.isNull();
         field = field.nextSiblingElement(QStringLiteral("field")))
        nodes << field;
    // The export log has no fixed caption. Its title takes the name attribute of the statement's
    // table element, so a name of "exportlog" gives "Field Names (exportlog)".
    const QString caption =
        f.caption ? QString::fromLatin1(f.caption)
                  : QStringLiteral("Field Names (") +
                        childById(statement, QStringLiteral("table"), QStringLiteral("ExportLogTable"))
                            .attribute(QStringLiteral("name")) +
                        u')';

    TfrmSetting dialog(form(), nullptr);
    dialog.setWindowTitle(caption);
    // Read from the project and not from the box; both agree because the box's handler stores each
    // change of its text.
    dialog.TableName = tableSetting(form().state().fen.Project(), table);
    dialog.Help = QString::fromLatin1(f.help);
    dialog.LoadFromNodes(nodes);
    // Leaving here on a cancelled dialog keeps all variables as they were.
    if (!dialog.Execute())
        return;
    widgets::VerticalGrid& grid = *dialog.vgSetting();
    for (const widgets::VerticalGridRow row : grid.editorRows())
        form().state().fen.SetV(widgets::VerticalGrid::rowName(row),
                                widgets::VerticalGrid::value(row).toString());
}

// Has the form create the table and takes over its result; an empty result ends the method without
// a change. The project receives the table name and the engine the variable for each field, before
// the box shows the name. Setting the box's text runs its handler, which stores the same name
// again.
void OptionsArea::btnCreateTableClick(LogTable table)
{
    const std::optional<CreatedSupportTable> created =
        form().CreateSupportTable(QString::fromLatin1(facts(table).statement));
    if (!created)
        return;
    const qelvo20::client::EngineApp& fen = form().state().fen;
    setTableSetting(fen.Project(), table, created->name);
    for (const auto& [id, name] : created->fields)
        fen.SetV(id, name);
    tableBox(table)->setEditText(created->name);
    form().prompter().information(QStringLiteral("Table '") + created->name +
                                  QStringLiteral("' has been created successfully."));
}

// ---------------------------------------------------------------- navigation

void OptionsArea::connectCommands()
{
    // Sets a handler only where the form knows a command by that name, so a command that does not
    // exist is passed over.
    const auto bind = [this](const char* name, std::function<void()> handler) {
        if (form().command(QString::fromLatin1(name)))
            form().setCommandHandler(QString::fromLatin1(name), handler);
    };
    bind("dxBarBtnCodeGeneral", [this] { dxBarBtnCodeGeneralClick(); });
    bind("dxBarBtnScriptListOption", [this] { dxBarBtnScriptListOptionClick(); });
    bind("dxBarBtnEmailSettings", [this] { dxBarBtnEmailSettingsClick(); });
    bind("dxBarBtnHTMLGeneral", [this] { dxBarBtnHTMLGeneralClick(); });
    bind("dxBarBtnTbl", [this] { dxBarBtnTblClick(); });
    // languages() is called when the command runs and not here, so connecting the commands does
    // not depend on the options page being built.
    form().setCommandHandler(QStringLiteral("dxBarBtnLanguages"),
                             [this] { languages().dxBarBtnLangClick(); });
    form().setCommandHandler(QStringLiteral("dxBarBtnLocale"), [this] { languages().dxBarBtnLocaleClick(); });
}

// Brings up the options page through its own command and then selects the tab, so the page change
// takes the same path as a click on that command.
void OptionsArea::showOptionsTab(QWidget* tab)
{
    // The page command switches only what is not showing yet.
    form().command(QStringLiteral("dxBarBtnCode"))->trigger();
    pcOptions()->setCurrentWidget(tab);
}

// An index outside the tabs, such as -1 for a page that was not found, still shows the HTML page
// but leaves its current tab alone.
void OptionsArea::showHtmlTab(int index)
{
    form().command(QStringLiteral("dxBarBtnHTML"))->trigger();
    if (index >= 0 && index < pcHTML()->count())
        pcHTML()->setCurrentIndex(index);
}

void OptionsArea::dxBarBtnCodeGeneralClick()
{
    showOptionsTab(TabASPGeneralOptions());
}

void OptionsArea::dxBarBtnScriptListOptionClick()
{
    showOptionsTab(TabListPageGlobalOptions());
}

void OptionsArea::dxBarBtnEmailSettingsClick()
{
    showOptionsTab(TabEmailSettings());
}

void OptionsArea::dxBarBtnHTMLGeneralClick()
{
    showHtmlTab(0);
}

void OptionsArea::dxBarBtnTblClick()
{
    // Finds the theme page by its widget and not by a fixed position. The argument is worked out
    // first, so the HTML tab is built before the page command is triggered.
    showHtmlTab(pcHTML()->indexOf(form().generation().theme().TabTheme()));
}

void OptionsArea::RefreshPreview()
{
    // Goes through htmlTab(), so a refresh builds the tab if it does not exist yet.
    htmlTab().RefreshPreview();
}

} // namespace tavrin
