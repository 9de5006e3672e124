/*
 * Runs the generation side of the main form: the Generate tab, the git commands, npm's
 * environment, theme variables and background workers. Commands wired up in connectCommands hand
 * the real work to a generation run, a template update or the engine held in the form's state,
 * which is looked up again at each use because it may be absent. Git status lives in the text of
 * status panel 0: FetchGitStatus writes it, and the pull, push and sync commands read the arrows
 * back from there to decide what to do. Workers are started on their own threads, report back
 * through this object, and are joined before it goes away.
 */
#include "generationarea.h"
#include "backgroundcommands.h"

#include "commandrunner.h"
#include "formats/formaterror.h"
#include "formats/vytheme.h"
#include "generaterun.h"
#include "guards.h"
#include "mainform.h"
#include "npmproxy.h"
#include "optionsarea.h"
#include "progressfrm.h"
#include "stylesheets.h"
#include "templateupdate.h"
#include "themeeditor.h"
#include "toolscommands.h"
#include "utilities.h"
#include "webcolordlg.h"

#include "platform/secretstore.h"
#include "platform/settingsstore.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace tavrin {

namespace {

// Builds the callbacks through which the theme editor reaches the form without knowing it. They
// hold the form by reference and read its state when called, so a project opened later is picked
// up, and the form has to outlive the editor. With no engine present, the two setters do nothing.
// Version and author are plain values taken once; the author is empty when USER is not set.
ThemeEditorHost themeEditorHost(TMainForm& form)
{
    ThemeEditorHost host;
    host.prompter = &form.prompter();
    host.workingFolder = [&form] { return form.state().workingFolder; };
    host.setV = [&form](const QString& name, const QVariant& value) {
        if (form.state().fen)
            form.state().fen.SetV(name, value);
    };
    host.setApplicationTheme = [&form](const QString& name) {
        if (form.state().fen)
            form.state().fen.Project().setApplicationTheme(name);
    };
    host.refreshPreview = [&form] { form.options().RefreshPreview(); };
    host.pickColour = [&form](QPoint screen, int offsetY) {
        return form.WebColordlg1().ExecuteAt(screen, offsetY, QString());
    };
    host.version = QString::fromLatin1(TMainForm::VersionText);
    host.author = qEnvironmentVariable("USER");
    return host;
}

} // namespace

GenerationArea::GenerationArea(TMainForm& form) : MainFormArea(form)
{
    m_tab = new QWidget;
    m_tab->setObjectName(QStringLiteral("TabGenerate"));
    m_generate = new QPushButton(tr("Generate"), m_tab);
    m_generate->setObjectName(QStringLiteral("BtnGenerate"));
    m_generate->setEnabled(false);
    m_templateEdit = new QLineEdit(m_tab);
    m_templateEdit->setObjectName(QStringLiteral("TemplateOpenEdit"));
    m_destEdit = new QLineEdit(m_tab);
    m_destEdit->setObjectName(QStringLiteral("BrowEditDestFolder"));
    m_clearFolder = new QCheckBox(tr("Clear project folder first"), m_tab);
    m_clearFolder->setObjectName(QStringLiteral("chkClearFolder"));
    m_theme = new ThemeEditor(themeEditorHost(form), this);
    buildGenerateTab();
    // The constructor's parameter hides the form() accessor, so the lambdas here and below have to
    // write this->form(); they run long after the parameter is gone.
    connect(m_generate, &QPushButton::clicked, this,
            [this] { this->form().guarded([this] { BtnGenerateClick(true); }); });
    // The line handler looks at m_progressForm for each line, so output moves to a new progress
    // window, or to the status bar, as soon as setProgressForm changes the pointer.
    m_runner = new CommandRunner(
        form.processRunner(),
        [this](const QString& line) {
            if (m_progressForm) {
                m_progressForm->ConsoleMessage = line;
                m_progressForm->AddMessageToConsole();
            } else {
                // Outside a generation the lines pass through the status bar.
                this->form().setStatusPanel(4, line, -1);
            }
        },
        this);
    m_run = new GenerationRun(form, *this);
    m_templateUpdate = new TemplateUpdate(form, *this);
}

GenerationArea::~GenerationArea()
{
    // Workers are joined first, while the members their work and finish handlers use still exist.
    // The progress window is deleted by hand because this object owns it.
    cancelAndJoinWorkers();
    delete m_progressForm;
    m_progressForm = nullptr;
}

// Takes ownership of the given window and destroys the previous one. Passing null is the way to
// end window output. Passing the current window again must do nothing, or it would be deleted
// while still in use.
void GenerationArea::setProgressForm(TProgressForm* progress)
{
    if (m_progressForm == progress)
        return;
    // The member is switched before the old window closes, so a line that arrives during the close
    // no longer goes to it.
    TProgressForm* old = m_progressForm;
    m_progressForm = progress;
    // Never called from inside the old window's own handlers, so it can go at once.
    if (old && old->isVisible())
        old->close();
    delete old;
}

bool GenerationArea::isGenerating() const
{
    return m_run->isRunning();
}

void GenerationArea::BtnGenerateClick(bool withDialog)
{
    m_run->BtnGenerateClick(withDialog);
}

// Generates with the engine variable GenAll set to true for the length of the call. The variable
// has to go back to false afterwards, or a later "generate last" would run with it still set.
void GenerationArea::dxBarBtnGenerateAllClick()
{
    if (isGenerating()) {
        m_run->BtnGenerateClick(false); // tells the user a run is going on
        return;
    }
    const qelvo20::client::EngineApp& fen = form().state().fen;
    if (!fen)
        return;
    fen.SetV(QStringLiteral("GenAll"), true);
    try {
        // When the Generate tab was not current yet, switching to it fires currentChanged, and the
        // handler from connectCommands fills the tab before the run is started.
        form().pcMain()->setCurrentWidget(form().tsSettings());
        form().PageControl2()->setCurrentWidget(m_tab);
        // The handler below swallows every exception, so the line that resets GenAll is reached
        // after a failed run as well.
        m_run->BtnGenerateClick(false);
    } catch (...) {
        // Started from a command, a failed run shows nothing more.
    }
    fen.SetV(QStringLiteral("GenAll"), false);
}

// Same path as generating all, but GenAll is left alone.
void GenerationArea::dxBarBtnGenerateLastClick()
{
    form().pcMain()->setCurrentWidget(form().tsSettings());
    form().PageControl2()->setCurrentWidget(m_tab);
    try {
        m_run->BtnGenerateClick(false);
    } catch (...) {
    }
}

// Binds command names to handlers; call it once the form's menus, page control and trees exist,
// since they are looked up here.
void GenerationArea::connectCommands()
{
    // Wraps a member command so that it runs only with an engine whose project is initialised. The
    // test happens at each click and not at binding time; without a project the click is silently
    // ignored.
    const auto whenSetUp = [this](void (GenerationArea::*command)()) {
        return [this, command] {
            const qelvo20::client::EngineApp& fen = form().state().fen;
            if (fen && fen.ProjInit())
                (this->*command)();
        };
    };
    form().setCommandHandler(QStringLiteral("dxBarBtnGenerateAll"),
                             whenSetUp(&GenerationArea::dxBarBtnGenerateAllClick));
    form().setCommandHandler(QStringLiteral("dxBarBtnGenerateLast"),
                             whenSetUp(&GenerationArea::dxBarBtnGenerateLastClick));
    connectToolsCommands(form());
    form().setCommandHandler(QStringLiteral("dxBarBtnUpdateTemplate"),
                             [this] { m_templateUpdate->dxBarBtnUpdateTemplateClick(); });
    form().setCommandHandler(QStringLiteral("dxBarBtnGitFetch"), [this] { dxBarBtnGitFetchClick(); });
    form().setCommandHandler(QStringLiteral("dxBarBtnGitPull"), [this] { dxBarBtnGitPullClick(); });
    form().setCommandHandler(QStringLiteral("dxBarBtnGitPush"), [this] { dxBarBtnGitPushClick(); });
    form().setCommandHandler(QStringLiteral("dxBarBtnGitSync"), [this] { dxBarBtnGitSyncClick(); });
    connect(form().menu(QStringLiteral("GitMenu")), &QMenu::aboutToShow, this,
            [this] { form().guarded([this] { GitMenuPopup(); }); });
    connect(form().PageControl2(), &QTabWidget::currentChanged, this, [this] {
        if (form().PageControl2()->currentWidget() == m_tab)
            form().guarded([this] { TabGenerateShow(); });
    });
    // F3 on the object tree or the tables grid: the object's properties. Bound
    // to those two only, so that F3 in a code view stays its find next.
    for (const char* name : {"TreeView1", "tlTables"}) {
        QWidget* host = form().findChild<QWidget*>(QString::fromLatin1(name));
        if (!host)
            continue;
        // The shortcut also works when a child of the widget has the focus, such as an in-place
        // editor in the grid. It triggers the ordinary properties command, so the enabled state of
        // that command decides for F3 too.
        auto* properties =
            new QShortcut(QKeySequence(Qt::Key_F3), host, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        properties->setObjectName(QStringLiteral("FormShortCutF3"));
        connect(properties, &QShortcut::activated, this, [this] {
            if (QAction* command = form().command(QStringLiteral("dxBarBtnProperties"));
                command && command->isEnabled())
                command->trigger();
        });
    }
}

void GenerationArea::LoadGenerateTab()
{
    TabGenerateShow(false);
}

// Gathers the values and leaves the replacing to the free function of the same name, which needs
// the tavrin:: prefix because this member hides it. The rows are those of the last
// LoadThemeVariables call, so that one has to come first. Without an engine, fonts and project
// variables keep their defaults.
QString GenerationArea::FillThemeVariables(const QString& text) const
{
    ThemeValues values;
    values.rows = m_themeRows;
    const qelvo20::client::EngineApp& fen = form().state().fen;
    if (fen) {
        values.projectVariable = [&fen](const QString& name) { return fen.GetV(name); };
        const qelvo20::client::EngineProject project = fen.Project();
        values.bodyFont = project.BodyFont();
        values.bodySize = project.BodySize();
    }
    values.locale = QLocale();
    return tavrin::FillThemeVariables(text, values);
}

// Expects the finished output of a Node.js version query and returns true only for a version that
// is new enough. Each false return has already shown a message and asked the program to exit, so a
// caller just stops.
bool GenerationArea::CheckNodeJs(const CommandOutput& result)
{
    static const QRegularExpression versionPattern(QStringLiteral(R"((\d+)\.(\d+)\.(\d+))"));
    // Takes the first three dotted numbers anywhere in the output: "v20.11.1" gives 20, 11 and 1,
    // and the leading "v" does not matter. Output without such a triple counts as Node.js not
    // found.
    const QRegularExpressionMatch match = versionPattern.match(result.output);
    const QString major = QString::number(RequiredNodeMajor);
    // There is no installer to run for the user on this system: a missing or
    // old Node.js ends the program after the message, with an exit code that
    // tells a calling script the start failed.
    if (!result.started || result.timedOut || !match.hasMatch()) {
        form().prompter().error(QStringLiteral("Node.js not found, please download and install Node.js v") +
                                major + QStringLiteral(".x (or newer) first."));
        form().exitProgram(1);
        return false;
    }
    const int found =
        MakeVersionInt(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(), 0);
    // Major and minor both count, with the patch number of the minimum at 0, so any patch level of
    // the required minor version passes.
    if (found < MakeVersionInt(RequiredNodeMajor, RequiredNodeMinor, 0, 0)) {
        form().prompter().error(QStringLiteral("Node.js >= ") + major +
                                QStringLiteral(" is required, please download and install Node.js first."));
        form().exitProgram(1);
        return false;
    }
    return true;
}

ProxySettings GenerationArea::readProxySettings() const
{
    try {
        return ReadProxySettings(form().settings().registry(),
                                 form().settings().keyPath(QStringLiteral("Settings\\General")));
    } catch (const platform::SecretStoreError&) {
        // Without the password npm goes through the proxy unauthenticated.
        return {};
    }
}

// npm is run in the root folder, so that no project-level npm configuration from a working folder
// takes part.
void GenerationArea::SetNpmProxy()
{
    applyNpmProxy(readProxySettings(), [this](const QStringList& arguments) {
        return form().runCommand(QStringLiteral("npm"), arguments, QDir::rootPath());
    });
}

// Replaces the environment handed to npm in three steps: clear it, let npm be configured, store
// the new one. The lock is taken twice and released in between, because the npm calls can take
// long and childEnvironment needs the same lock.
void GenerationArea::applyNpmProxy(const ProxySettings& settings, const NpmCall& npm)
{
    {
        // npm's own configuration is queried and changed without the credentials,
        // which would otherwise be what "config get" reports.
        QMutexLocker lock(&m_environmentLock);
        m_npmEnvironment.clear();
    }
    const QMap<QString, QString> environment = tavrin::SetNpmProxy(settings, npm);
    QMutexLocker lock(&m_environmentLock);
    m_npmEnvironment = environment;
}

// Gives the extra environment variables for a child process. Programs other than npm get none,
// which keeps proxy credentials out of their environment. The map is returned as a copy made under
// the lock, so a later applyNpmProxy does not change it.
QMap<QString, QString> GenerationArea::childEnvironment(const QString& program) const
{
    if (!IsNpmProgram(program))
        return {};
    QMutexLocker lock(&m_environmentLock);
    return m_npmEnvironment;
}

void GenerationArea::LoadThemeVariables()
{
    const QString file = form().state().workingFolder + QStringLiteral("themes/theme.xml");
    // Before the template package is installed there is nothing to edit yet.
    if (QFileInfo::exists(file))
        m_theme->LoadThemeVariables(file);
    // The rows are copied even when no file was loaded, so FillThemeVariables works with whatever
    // the editor holds at that moment.
    m_themeRows = m_theme->rows();
}

void GenerationArea::LoadThemeList()
{
    m_theme->LoadThemeList();
}

namespace {

QString projectText(const qelvo20::client::EngineApp& fen, const char* name)
{
    return fen.GetV(QString::fromLatin1(name)).toString();
}

// Git counts as available only when remote address, user name and password are all filled in. The
// engine is tested first, because projectText needs one.
bool gitOffered(const qelvo20::client::EngineApp& fen)
{
    return fen && !projectText(fen, "GitRemoteUrl").isEmpty() && !projectText(fen, "GitUserName").isEmpty() &&
           !projectText(fen, "GitPassword").isEmpty();
}

} // namespace

// Turns the period setting, in seconds, into a timer interval. "60" gives 60000; empty or
// non-numeric text falls back to 180000, three minutes; zero and negative values give 0, which the
// caller takes as no automatic fetch. A value such as "3000000" would be 3000000000 ms, more than
// an int holds, and is cut to 2147483647.
int GitAutoFetchMilliseconds(const QString& period)
{
    bool number = false;
    const qint64 seconds = period.trimmed().toLongLong(&number);
    if (!number)
        return 180 * 1000;
    const qint64 milliseconds = seconds * 1000;
    if (milliseconds <= 0)
        return 0;
    return int(std::min<qint64>(milliseconds, std::numeric_limits<int>::max()));
}

// Switches the git menu and panel on and fetches once at the start. It never switches them off:
// without complete settings it returns and leaves everything as it was.
void GenerationArea::ApplyGitSettings()
{
    const qelvo20::client::EngineApp& fen = form().state().fen;
    if (!gitOffered(fen))
        return;
    form().menu(QStringLiteral("GitMenu"))->setEnabled(true);
    form().statusPanel(0).widget->setVisible(true);
    FetchGitStatus();
    // A remote that cannot be reached now may be reachable at the next tick.
    QTimer* fetchTimer = form().timer(QStringLiteral("FetchTimer"));
    // A timer already running is left alone, so calling this again neither restarts the countdown
    // nor takes over a changed period.
    if (TextToBool(projectText(fen, "GitAutoFetch")) && !fetchTimer->isActive()) {
        const int interval = GitAutoFetchMilliseconds(projectText(fen, "GitAutoFetchPeriod"));
        // An interval of 0 must not reach the timer: QTimer would then fire on every pass of the
        // event loop and fetch without pause.
        if (interval > 0) {
            fetchTimer->setInterval(interval);
            fetchTimer->start();
        }
    }
}

// A hidden panel or a missing project file skips just this tick and the timer goes on. With no
// engine or automatic fetch turned off, the timer stops, and ApplyGitSettings has to start it
// again.
void GenerationArea::FetchTimerTimer()
{
    const AppState& state = form().state();
    if (!form().statusPanel(0).widget->isVisible() || state.projectFile.isEmpty())
        return;
    if (!state.fen || !TextToBool(projectText(state.fen, "GitAutoFetch"))) {
        form().timer(QStringLiteral("FetchTimer"))->stop();
        return;
    }
    try {
        FetchGitStatus();
    } catch (...) {
        // The next tick tries again; the commands show their own failures.
    }
}

// Asks the engine for the project's git status and shows it in panel 0. The text is more than
// display: the git commands read it back through gitStatusText, so they call this first. An error
// text from the engine becomes the tooltip.
void GenerationArea::FetchGitStatus()
{
    const qelvo20::client::EngineApp& fen = form().state().fen;
    if (!fen)
        return;
    const QString result = fen.FetchProjectFromGit(form().state().projectFile);
    // Why the status is empty, for a remote that could not be reached.
    const QString reason = fen.ProjErr().trimmed();
    form().statusPanel(0).widget->setToolTip(reason.isEmpty() ? tr("Synchronize Changes") : reason);
    form().setStatusPanel(0, result, result.isEmpty() ? -1 : 128);
}

// Works out the enabled state each time the menu opens, so changed settings or a newly opened
// project need no notification. Fetch is not touched here.
void GenerationArea::GitMenuPopup()
{
    const AppState& state = form().state();
    const bool enabled = !state.projectFile.isEmpty() && gitOffered(state.fen);
    for (const char* name : {"dxBarBtnGitPull", "dxBarBtnGitPush", "dxBarBtnGitSync"})
        if (QAction* command = form().command(QString::fromLatin1(name)))
            command->setEnabled(enabled);
}

// Returns true when the open project may be replaced. Yes goes on only if the save succeeds, No
// goes on and gives up the changes, Cancel stops. A project without changes is not asked about.
bool GenerationArea::saveBeforeReplacing()
{
    const AppState& state = form().state();
    if (!state.fen || !state.fen.IsDirty())
        return true;
    const DlgButton answer = form().prompter().ask(
        QStringLiteral("Do you want to save the current project ") + state.projectName + QLatin1Char('?'),
        MsgKind::Confirmation, {DlgButton::Yes, DlgButton::No, DlgButton::Cancel});
    if (answer == DlgButton::Cancel)
        return false;
    return answer != DlgButton::Yes || form().FileSave();
}

// The panel's label is the only place the status is kept, so progress texts such as "Pulling..."
// overwrite it. Read it before setting one.
QString GenerationArea::gitStatusText() const
{
    return form().statusPanel(0).label->text();
}

void GenerationArea::dxBarBtnGitFetchClick()
{
    OverrideCursorScope wait;
    FetchGitStatus();
}

// Pulls only when the fresh status contains a down arrow, U+2193. The arrow is tested before the
// save question, so the user is not asked when there is nothing to pull.
void GenerationArea::dxBarBtnGitPullClick()
{
    OverrideCursorScope wait;
    FetchGitStatus();
    // The pull replaces the open project by the file: unsaved changes are the user's to keep first.
    if (!gitStatusText().contains(QChar(0x2193)) || !saveBeforeReplacing())
        return;
    form().setStatusPanel(0, QStringLiteral("Pulling..."), 128);
    if (form().state().fen.PullProjectFromGit(form().state().projectFile))
        ResetProjectToHead();
    else
        reportGitResult();
}

// The counterpart for an up arrow, U+2191. Pushing does not replace the open project, so no save
// question is needed. The result is reported in either case.
void GenerationArea::dxBarBtnGitPushClick()
{
    OverrideCursorScope wait;
    FetchGitStatus();
    if (!gitStatusText().contains(QChar(0x2191)))
        return;
    form().setStatusPanel(0, QStringLiteral("Pushing..."), 128);
    form().state().fen.PushProjectToGit(form().state().projectFile);
    reportGitResult();
}

// Handles both directions. The save question comes up only when something is to be pulled. The
// status is kept in a local before "Synchronizing..." overwrites the label, because the down arrow
// is needed again afterwards: only then did the file change and have to be reopened.
void GenerationArea::dxBarBtnGitSyncClick()
{
    OverrideCursorScope wait;
    FetchGitStatus();
    if (gitStatusText().contains(QChar(0x2193)) && !saveBeforeReplacing())
        return;
    // A save just made moved the status on.
    const QString before = gitStatusText();
    if (before.isEmpty())
        return;
    form().setStatusPanel(0, QStringLiteral("Synchronizing..."), 128);
    if (form().state().fen.SyncProjectToGit(form().state().projectFile) && before.contains(QChar(0x2193)))
        ResetProjectToHead();
    else
        reportGitResult();
}

// Fetching also replaces the progress text in the panel, so the real status is back by the time
// the error message opens.
void GenerationArea::reportGitResult()
{
    // The fetch clears the engine's error text, so it is taken first.
    const QString error = form().state().fen.ProjErr();
    FetchGitStatus();
    if (!error.isEmpty())
        form().prompter().error(error);
}

// Resets the project file to the head commit and opens it again, so that the form shows what is
// now on disk. If the reset fails, the open project stays and the engine's error, if there is one,
// is shown.
void GenerationArea::ResetProjectToHead()
{
    const QString file = form().state().projectFile;
    if (file.isEmpty() || !form().state().fen)
        return;
    if (form().state().fen.ResetProjectToCommit(file, QStringLiteral("head")))
        form().OpenProjFile(file, -1);
    else if (const QString error = form().state().fen.ProjErr(); !error.isEmpty())
        form().prompter().error(error);
}

QString GenerationArea::editorPackageTarball()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/tavrin-editor-") +
           QString::fromLatin1(EditorPackageVersion) + QStringLiteral(".tgz");
}

// Checks for the editor package in the working folder and installs it if needed. It returns at
// once; the commands report back later. Each path ends in done, also after a failure, so done
// means that the attempt is over and not that the package is there.
void GenerationArea::ensureEditorPackage(BackgroundCommands& commands, std::function<void()> done)
{
    const QString folder = form().state().workingFolder;
    // npm works in the working folder, which a first start has not made yet.
    if (!QDir().mkpath(folder)) {
        done();
        return;
    }
    const QString package = QString::fromLatin1(EditorPackage);
    commands.run(
        QStringLiteral("npm"), {QStringLiteral("ls"), package}, folder, std::chrono::seconds(60),
        [this, &commands, folder, done = std::move(done)](const CommandOutput& listed) {
            QString tarball;
            form().guarded([&] {
                // npm ls prints "(empty)" when the package is not installed; any other output
                // counts as installed. The returns in this block leave only the inner lambda, and
                // the tarball left empty is what tells the code below to stop.
                if (!listed.output.contains(QLatin1String("(empty)"), Qt::CaseInsensitive))
                    return;
                // Our own package, packed beside the program: a package of that name from
                // the public registry could be anyone's.
                if (!QFileInfo(editorPackageTarball()).isFile()) {
                    form().prompter().error(tr("The code editor package %1 is missing.")
                                                .arg(QDir::toNativeSeparators(editorPackageTarball())));
                    return;
                }
                tarball = editorPackageTarball();
            });
            if (tarball.isEmpty()) {
                done();
                return;
            }
            // The wait cursor has to outlast this function, so the completion handler shares it
            // and lets go of it before calling done. The mark stays nonzero while the install is
            // running.
            auto wait = std::make_shared<OverrideCursorScope>();
            m_commandRunnerMark = -1;
            commands.run(
                QStringLiteral("npm"),
                {QStringLiteral("install"), tarball, QStringLiteral("--loglevel"), QStringLiteral("http"),
                 QStringLiteral("--no-fund"), QStringLiteral("--audit"), QStringLiteral("false")},
                folder, std::chrono::minutes(10),
                [this, wait, done](const CommandOutput&) mutable {
                    m_commandRunnerMark = 0;
                    wait.reset();
                    done();
                },
                childEnvironment(QStringLiteral("npm")),
                [this](const QString& line) {
                    form().guarded([this, &line] {
                        m_templateUpdate->ShowUpdateTemplateStatus(line, MsgKind::Information);
                    });
                });
        });
}

// Without a work function the update object does the job itself. With one, the work runs on a
// worker thread, and the mark is held until that worker has finished.
void GenerationArea::startTemplateUpdate(int mark)
{
    if (!templateUpdateWork) {
        m_templateUpdate->start(mark);
        return;
    }
    // The template folder must not change under a running generation.
    if (isGenerating())
        return;
    m_templateUpdateMark = mark;
    startWorker(templateUpdateWork, [this] { m_templateUpdateMark = 0; });
}

// Runs work on a new thread and then finished on the thread of this object, since the connection
// uses it as context. The returned thread stays owned here and is freed after it ends, so callers
// must not delete it or keep the pointer beyond that.
QThread* GenerationArea::startWorker(const std::function<void()>& work, const std::function<void()>& finished)
{
    QThread* thread = QThread::create([work] {
        try {
            work();
        } catch (...) {
            // A worker reports its own failures through the GUI thread; an
            // escaped exception must not end the program.
        }
    });
    m_workers.append(thread);
    connect(thread, &QThread::finished, this, [this, thread, finished] {
        // A worker already joined and freed by cancelAndJoinWorkers is no
        // longer in the list; its pointer is only compared, never used.
        if (m_workers.removeAll(thread) == 0)
            return;
        thread->deleteLater();
        if (finished)
            finished();
    });
    thread->start();
    return thread;
}

int GenerationArea::runningWorkers() const
{
    int running = 0;
    for (QThread* thread : m_workers)
        if (thread->isRunning())
            ++running;
    return running;
}

// Blocks until every worker has ended. An interruption request only sets a flag that the work has
// to check itself, and there is no time limit on the wait. All threads are asked before the first
// wait, so they wind down side by side and not one after another.
void GenerationArea::cancelAndJoinWorkers()
{
    // Works on a copy, because the last loop removes entries from m_workers.
    const QList<QThread*> workers = m_workers;
    m_templateUpdate->cancel();
    for (QThread* thread : workers)
        thread->requestInterruption();
    for (QThread* thread : workers)
        thread->wait();
    for (QThread* thread : workers) {
        // A finished signal may already be queued at this point. Taking the thread off the list
        // makes its handler return early, so the thread is not freed twice.
        m_workers.removeAll(thread);
        thread->disconnect(this);
        delete thread;
    }
    // The finished callbacks of joined workers do not run, so the marks they would have cleared
    // are reset here.
    m_templateUpdateMark = 0;
    m_commandRunnerMark = 0;
    m_templateUpdate->forgetRun();
}

} // namespace tavrin
