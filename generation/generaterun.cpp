/*
 * Takes one generation of the project from the button press to a built, published or opened site.
 * BtnGenerateClick keeps a second run out and calls runSteps, which checks the settings, passes
 * the folders to the engine and hands over to generateAfterProgressWindow. There the engine writes
 * a script, Node.js runs it, and the style sheets, build and publish steps follow; browseStep
 * comes last, once no progress window is left. The progress window's HasError and Aborted flags
 * steer the later steps. SilentAbort unwinds a cancelled run to BtnGenerateClick, while scope
 * guards put buttons, bookmark and temporary folders back.
 */
#include "generaterun.h"

#include "buildpublish.h"
#include "commandrunner.h"
#include "databasearea.h"
#include "folderclearing.h"
#include "formats/theme.h"
#include "generate.h"
#include "generationarea.h"
#include "guards.h"
#include "languagefiles.h"
#include "mainform.h"
#include "progressfrm.h"
#include "stylesheets.h"
#include "utilities.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

namespace tavrin {

namespace {

const QString generalSection = QStringLiteral("Settings\\General");
const QString abortedText = QStringLiteral("Generation aborted by user.");

// Lets the event loop run for a while (the window repaints, Cancel works).
void waitAlive(int ms)
{
    // Other events are handled while this local loop runs, so the user can close a window or
    // delete an object that the caller holds. Callers therefore test their pointers again after
    // the wait.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// False for a missing path, a folder and a file of zero bytes. CompileScss uses it beside the exit
// code, because an exit code of 0 does not prove that a tool wrote its result.
bool nonEmptyFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0;
}

// A file that cannot be opened and an empty file both give an empty string; pass ok where the two
// must be told apart.
QString readUtf8(const QString& path, bool* ok = nullptr)
{
    QFile file(path);
    const bool opened = file.open(QIODevice::ReadOnly);
    if (ok)
        *ok = opened;
    return opened ? QString::fromUtf8(file.readAll()) : QString();
}

// Replaces the whole file. An empty text writes 0 bytes and still counts as success; the flush
// brings out errors that buffering would hide, such as a full disk.
bool writeUtf8(const QString& path, const QString& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) >= 0 &&
           file.flush();
}

// Cuts at the last dot of the file name, so "a/site.min.scss" with ".css" gives "a/site.min.css",
// and "a/site.css" with ".rtl.css" gives "a/site.rtl.css". The extension must bring its own dot.
QString changeExtension(const QString& path, const QString& extension)
{
    const QFileInfo info(path);
    return info.dir().filePath(info.completeBaseName() + extension);
}

// What a tool left behind when it failed, for the error line.
QString toolFailure(const platform::ProcessResult& result)
{
    // A process that did not start has no output or exit code to speak of, so its start error is
    // the whole message.
    if (!result.started)
        return result.errorText;
    // Standard error is preferred; when it holds nothing but blanks, standard output is used. With
    // "bad input" on standard error and exit code 65 the result is "bad input", a line break and
    // "(exit code 65)".
    QString text = (result.stdErr.trimmed().isEmpty() ? result.stdOut : result.stdErr).trimmed();
    if (result.exitCode != 0 || result.crashed)
        text = (text.isEmpty() ? QString() : text + QStringLiteral("\r\n")) +
               QStringLiteral("(exit code %1)").arg(result.exitCode);
    return text;
}

bool toolSucceeded(const platform::ProcessResult& result)
{
    // An exit code of 0 means nothing by itself if the process did not start, crashed or ran out
    // of time, so all four are tested.
    return result.started && !result.crashed && !result.timedOut && result.exitCode == 0;
}

} // namespace

// The area is the QObject parent and deletes this object with itself. Form and area are held by
// reference and must outlive the run.
GenerationRun::GenerationRun(TMainForm& form, GenerationArea& area)
    : QObject(&area), m_form(form), m_area(area)
{
}

GenerationRun::~GenerationRun() = default;

// Builds the argument list for node. The options must stand before the first script path, since
// node passes what follows that path to the script: the generation script is thus an argument of
// the core script.
QStringList GenerationRun::nodeArguments(const QString& maxOldSpaceSize, bool exposeGc,
                                         const QString& coreScript, const QString& generationScript)
{
    QStringList arguments;
    // Only the leading digits count, and they go as one argument of their own.
    static const QRegularExpression leadingDigits(QStringLiteral("^\\d+"));
    // "4096 MB" gives "4096", while "abc", "-5" and an empty text give no digits. The conversion
    // then fails, as it does for a number too large for 64 bits.
    const QString digits = leadingDigits.match(maxOldSpaceSize.trimmed()).captured(0);
    bool ok = false;
    const qulonglong size = digits.toULongLong(&ok);
    // Zero or an unusable value leaves the option out, so node keeps its own memory limit.
    if (ok && size > 0)
        arguments.append(QStringLiteral("--max_old_space_size=") + QString::number(size));
    if (exposeGc)
        arguments.append(QStringLiteral("--expose-gc"));
    arguments << coreScript << generationScript;
    return arguments;
}

// A Git path, when set, wins over the package installed in the working folder. Nothing here checks
// that the script exists; a wrong path shows up when node runs.
QString GenerationRun::coreScriptPath(const QString& gitPath, const QString& workingFolder)
{
    if (!gitPath.isEmpty())
        return QDir(gitPath).filePath(QStringLiteral("syscode/functions.js"));
    return QDir(workingFolder).filePath(QStringLiteral("node_modules/@tavrin/core/tavrin.js"));
}

// Reads a variable that may be stored as text, boolean or number. "TRUE" and "2" give true,
// "false" and "0" give false; an empty text or a word such as "yes" gives the fallback, so the
// fallback also decides for values that are not understood.
bool GenerationRun::GetProjectVarBool(const QString& name, bool fallback) const
{
    const QString text = m_form.state().fen.GetV(name).toString().trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool isNumber = false;
    const double number = text.toDouble(&isNumber);
    return isNumber ? number != 0 : fallback;
}

// Without a progress window the line is dropped, so messages that must reach the user before the
// window opens go through the prompter instead.
void GenerationRun::console(const QString& line, TFontType font)
{
    if (TProgressForm* progress = m_area.ProgressForm())
        progress->AddMessageToConsole(line, font);
}

// No progress window counts as no error.
bool GenerationRun::consoleHasError() const
{
    const TProgressForm* progress = m_area.ProgressForm();
    return progress && progress->HasError;
}

// Called between steps, because a step under way is not interrupted here. The exception leaves all
// nested methods at once, their scope guards run on the way, and BtnGenerateClick swallows it. The
// engine's flag is cleared when the next progress window opens.
void GenerationRun::CheckGenerationCancelled()
{
    if (!m_form.state().fen.Cancelled())
        return;
    console(abortedText, TFontType::ftError);
    throw SilentAbort();
}

// Asks once per run, though several style sheets can get here. After Yes the call returns and the
// caller skips that style sheet; after No it throws and ends the run. BtnGenerateClick resets the
// answer.
void GenerationRun::ConfirmMissingTheme()
{
    if (m_themeAnswer == ThemeAnswer::NotAsked) {
        const DlgButton answer = m_form.prompter().ask(
            QStringLiteral(
                "Missing theme settings. Do you want to continue? If yes, note that the scripts may "
                "not be displayed properly in browsers. If no, go to HTML -> Theme tab to set up a "
                "theme first, then generate the *.css files again."),
            MsgKind::Warning, DlgButtons{DlgButton::Yes, DlgButton::No});
        m_themeAnswer = answer == DlgButton::Yes ? ThemeAnswer::Yes : ThemeAnswer::No;
    }
    if (m_themeAnswer == ThemeAnswer::No) {
        console(QStringLiteral("Missing theme settings. Generation aborted by user."), TFontType::ftError);
        throw SilentAbort();
    }
}

// Runs a blocking tool call on a worker thread while a local event loop keeps the window alive.
// There is no time limit, so the call lasts as long as the tool does. The lambda writes to locals
// of this method by reference, which holds because the method does not return before the thread
// has ended.
platform::ProcessResult GenerationRun::captureAlive(const QString& program, const QStringList& arguments,
                                                    const QString& folder, bool merged)
{
    platform::ProcessResult result;
    platform::ProcessRunner& runner = m_form.processRunner();
    std::unique_ptr<QThread> thread(QThread::create([&] {
        result = merged ? runner.captureMerged(program, arguments, folder, platform::ProcessRunner::NoTimeout)
                        : runner.capture(program, arguments, folder, platform::ProcessRunner::NoTimeout);
    }));
    QEventLoop loop;
    // Connected before the start, so that a tool that ends at once cannot finish unnoticed and
    // leave the loop running for good.
    connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    // If the thread has already ended, the loop is not entered. If it ends just after this test,
    // its finished signal is queued for this thread and quits the loop once that runs.
    if (!thread->isFinished())
        loop.exec();
    // The signal comes shortly before the thread is really over. Waiting makes the result complete
    // to read and lets the QThread object be destroyed.
    thread->wait();
    return result;
}

// The pieces are joined without a separator, so workingFolder must end with a slash. The style
// sheet methods build their "themes" paths on the same condition.
QString GenerationRun::toolPath(const QString& tool) const
{
    return m_form.state().workingFolder + QStringLiteral("node_modules/.bin/") + tool;
}

// Looks the control up by object name. An unknown name, or a hidden or disabled control, does
// nothing, so the page that holds the control must be shown first.
void GenerationRun::focusControl(const char* name)
{
    if (auto* control = m_form.findChild<QWidget*>(QString::fromLatin1(name)))
        if (control->isEnabled() && control->isVisible())
            control->setFocus();
}

// The page must really belong to this tab control; otherwise the current page stays as it is.
void GenerationRun::showPage(const char* pageControl, const char* page)
{
    auto* pages = m_form.findChild<QTabWidget*>(QString::fromLatin1(pageControl));
    auto* widget = m_form.findChild<QWidget*>(QString::fromLatin1(page));
    if (pages && widget && pages->indexOf(widget) >= 0)
        pages->setCurrentWidget(widget);
}

void GenerationRun::BtnGenerateClick(bool withDialog)
{
    // The run pumps events through local loops, so a second click can arrive while the first is
    // still on the stack. This flag turns it away.
    if (m_running) {
        m_form.prompter().information(
            QStringLiteral("Generating scripts, please wait until it is completed first."));
        return;
    }
    m_running = true;
    // Also runs when an exception leaves the method, so a failed run does not block the next one.
    const auto done = qScopeGuard([this] {
        m_running = false;
        m_form.updateCommandStates();
    });
    // The theme answer and the written variables file are remembered for one run and must start
    // fresh: the settings may have changed since, and the temporary folder that held the file is
    // gone.
    m_themeAnswer = ThemeAnswer::NotAsked;
    m_variablesWritten = false;
    try {
        // SilentAbort needs no further message, since the place that throws it has already written
        // one. Other exceptions, such as a folder that could not be cleared, pass on to the
        // caller.
        runSteps(withDialog);
    } catch (const SilentAbort&) {
    }
}

// Generated views whose statement the project lacks take it from the database. A view that cannot be
// read keeps what it has (DoView has said why) and the walk goes on.
void GenerationRun::readViewDefinitions()
{
    // Runs before GenCheck, so the engine checks the project with the statements filled in here.
    const qelvo20::client::EngineDatabase database = m_form.state().fen.Project().DB();
    if (!database)
        return;
    m_form.SetBookmark();
    // Bound to the scope, so the bookmark set above is gone back to even when an exception ends
    // the walk.
    const auto restore = qScopeGuard([this] { m_form.GotoBookmark(); });
    const int count = database.Tables().Count();
    // The engine counts from 1, so the last position equals the count.
    for (int position = 1; position <= count; ++position) {
        const qelvo20::client::EngineTable table = database.TableItem(position);
        // A view is read only if it is chosen for generation and its statement is empty. A
        // statement already in the project is not overwritten.
        if (!table || table.TblType() != QLatin1String("VIEW") || !table.TblGen() ||
            !table.TblSQL().isEmpty())
            continue;
        QString name = table.TblName();
        QString definition;
        try {
            if (m_form.databaseArea().DoView(QStringLiteral("SHOW"), name, definition))
                table.setTblSQL(definition);
        } catch (const std::exception&) {
            // No database to read from: the view keeps its empty statement.
        }
    }
}

// Returns false to stop the run when generated pages can upload files but no upload folder is set.
// It is a reminder, not a hard rule: once showAgain says no for this notice, the run goes on
// without a folder.
bool GenerationRun::checkUploadFolder()
{
    const qelvo20::client::EngineApp& fen = m_form.state().fen;
    const qelvo20::client::EngineProject project = fen.Project();
    const qelvo20::client::EngineDatabase database = project.DB();
    if (!database)
        return true;
    bool found = false;
    m_form.SetBookmark();
    const auto restore = qScopeGuard([this] { m_form.GotoBookmark(); });
    const int count = database.Tables().Count();
    for (int position = 1; position <= count && !found; ++position) {
        const qelvo20::client::EngineTable table = database.TableItem(position);
        if (!table || !table.TblGen())
            continue;
        const bool inline_ = table.TblInlineEdit() || table.TblInlineAdd() || table.TblInlineCopy();
        const qelvo20::client::EngineFields fields = table.Fields();
        const int fieldCount = fields.Count();
        for (int index = 1; index <= fieldCount && !found; ++index) {
            const qelvo20::client::EngineField field = fields.Item(index);
            if (!field || field.FldHtmlTag() != QLatin1String("FILE"))
                continue;
            // A file field counts only where a page lets the user send a file. A field shown in
            // the list counts if the table allows inline edit, add or copy; with FldList alone on
            // a table without these, found stays false and the search goes on.
            found =
                (field.FldList() && inline_) || field.FldAdd() || field.FldEdit() || field.FldMultiUpdate();
        }
    }
    // The same number goes to showAgain and ShowAgainMessage, so that the user's choice in the
    // message is the one asked for on the next run.
    const int notice = 48;
    if (!found || !project.UploadPath().isEmpty() || !m_form.state().showAgain(notice))
        return true;
    // The tabs are opened from the outside in, and the focus is set last, because focusControl
    // skips a control that is not visible yet.
    m_form.PageControl2()->setCurrentIndex(
        m_form.PageControl2()->indexOf(m_form.findChild<QWidget*>(QStringLiteral("TabASP"))));
    showPage("pcOptions", "TabASPGeneralOptions");
    showPage("pcGeneralOptions", "tsFileUpload");
    focusControl("edUploadPath");
    m_form.ShowAgainMessage(
        notice, MsgKind::Information,
        QStringLiteral("Upload folder is unspecified. If you use file upload, please specify "
                       "an upload folder and setup write permission."));
    return false;
}

// Checks that the chosen kind of login has all it needs. The first gap found is reported, the
// matching control gets the focus and the run stops.
bool GenerationRun::checkSecurity()
{
    const qelvo20::client::EngineProject project = m_form.state().fen.Project();
    const auto text = [&project](const char* name) {
        return project.GetV(QString::fromLatin1(name)).toString();
    };
    // Returns false so that a check can report and leave in one statement. The tab and focus
    // change only while the settings page is in front; from another page the user sees just the
    // message.
    const auto stop = [this](const QString& message, const char* control) {
        m_form.prompter().error(message);
        if (m_form.pcMain()->currentWidget() == m_form.tsSettings()) {
            if (QWidget* tab = m_form.findChild<QWidget*>(QStringLiteral("TabSecurity")))
                m_form.PageControl2()->setCurrentWidget(tab);
            focusControl(control);
        }
        return false;
    };
    // "Both" sets both flags, so the administrator login and the user table must then both be
    // complete. A type that matches none of the three values skips both checks.
    const QString type = text("SecType");
    const bool hardCode = type == QLatin1String("Hard Code") || type == QLatin1String("Both");
    const bool useTable = type == QLatin1String("Use Table") || type == QLatin1String("Both");
    if (hardCode && (text("SecLoginID").isEmpty() || text("SecPasswd").isEmpty()))
        return stop(QStringLiteral("Administrator login name and password cannot be blank."),
                    text("SecLoginID").isEmpty() ? "EditSecuUserName" : "EditSecuPwd");
    // The focus goes to the first empty property in the order table, login field, password field.
    // With the table set and the login field empty, that is cbSecuUserNameField.
    if (useTable &&
        (text("SecTbl").isEmpty() || text("SecLoginIDFld").isEmpty() || text("SecPasswdFld").isEmpty()))
        return stop(QStringLiteral("To enable security, all of the following properties must be provided:\r\n"
                                   "User Table, Login Name Field and Password Field."),
                    text("SecTbl").isEmpty()          ? "cbSecuTbl"
                    : text("SecLoginIDFld").isEmpty() ? "cbSecuUserNameField"
                                                      : "cbSecuPasswordField");
    // This check does not depend on the security type: a user level field without defined levels
    // stops the run even if neither login check applied.
    if (const qelvo20::client::EngineDatabase database = project.DB()) {
        if (!database.GetV(QStringLiteral("SecUserLevelFld")).toString().isEmpty() &&
            database.GetV(QStringLiteral("SecDefault")).toString().isEmpty())
            return stop(
                QStringLiteral("You have selected an User Level Field but no user levels have been defined."),
                "btnUserLevel");
    }
    return true;
}

// Goes through the checks in order, those that need no tool first. A failed check shows its
// message and returns before any script is generated; values the engine has already taken, such as
// the template folder, stay set.
void GenerationRun::runSteps(bool withDialog)
{
    Prompter& prompter = m_form.prompter();
    const qelvo20::client::EngineApp& fen = m_form.state().fen;
    // Leaves as an exception rather than a message; BtnGenerateClick does not catch it, so the
    // caller has to.
    if (!fen)
        throw std::runtime_error("The project engine is not available.");
    // 1. A template update owns the template folder while it runs.
    if (m_area.templateUpdateMark() != 0) {
        prompter.information(QStringLiteral("Updating template, please wait until it is completed first."));
        return;
    }
    // 2.
    if (fen.DBCnt() < 1) {
        prompter.error(QStringLiteral("Please select a database first."));
        return;
    }
    // 3, 4.
    if (!checkUploadFolder() || !checkSecurity())
        return;
    qelvo20::client::EngineProject project = fen.Project();
    // 5.
    const QString templateFolder = m_area.TemplateOpenEdit()->text();
    if (templateFolder.isEmpty()) {
        prompter.error(QStringLiteral("Please specify template file."));
        return;
    }
    if (!QFileInfo(templateFolder).isDir()) {
        prompter.error(templateFolder + QStringLiteral(" does not exist."));
        return;
    }
    project.setTemplate(templateFolder);
    // 6.
    const QString destinationText = m_area.BrowEditDestFolder()->text().trimmed();
    if (destinationText.isEmpty()) {
        prompter.error(QStringLiteral("Please specify project folder."));
        return;
    }
    // Later steps append file names straight to the folder, so it gets its slash here:
    // "/home/me/shop" becomes "/home/me/shop/".
    const QString destination =
        destinationText.endsWith(QLatin1Char('/')) ? destinationText : destinationText + QLatin1Char('/');
    // mkpath creates missing parent folders too. It fails without permission, or when a file
    // already has this name.
    if (!QFileInfo(destination).isDir() && !QDir().mkpath(destination)) {
        prompter.error(QStringLiteral("Failed to create ") + destination);
        return;
    }
    project.setDestination(destination);
    // 7. The .NET CLI, asked from the home folder.
    {
        OverrideCursorScope wait;
        // Output and errors are captured together, because the whole text is shown to the user if
        // no version is found in it.
        const platform::ProcessResult info =
            captureAlive(QStringLiteral("dotnet"), {QStringLiteral("--info")}, QDir::homePath(), true);
        const QString output = info.stdOut;
        fen.SetV(QStringLiteral("DotNetInfo"), output);
        // The first match counts. "Version:   6.0.100" gives "6.0.100" as group 1; a suffix such
        // as "-preview" after the third number is left out.
        static const QRegularExpression versionPattern(QStringLiteral(R"(Version:\s*((\d+\.\d+)\.\d+))"));
        const QRegularExpressionMatch match = versionPattern.match(output);
        // Also reached when dotnet is not installed, as its output then holds no version. The
        // engine's values are cleared so that an earlier run's version does not linger.
        if (!match.hasMatch()) {
            fen.SetV(QStringLiteral("DotNetCliVersion"), QString());
            fen.SetV(QStringLiteral("UseCsProj"), false);
            prompter.error(QStringLiteral(".NET Command Line Tools not found. Please install first.\r\n") +
                           output);
            return;
        }
        const QString version = match.captured(1);
        // Compared as numbers, because as text "10.0.100" would sort before "2.1.1" and be
        // refused.
        if (VersionToInt(version) < VersionToInt(QStringLiteral("2.1.1"))) {
            prompter.error(QStringLiteral(".NET Command Line Tools (") + version +
                           QStringLiteral(") is not supported. Please install v2.1.1 or newer."));
            return;
        }
        fen.SetV(QStringLiteral("DotNetCliVersion"), version);
        fen.SetV(QStringLiteral("UseCsProj"), true);
    }
    // 8.
    {
        OverrideCursorScope wait;
        // Must come before GenCheck, which would otherwise see the views without their statements.
        if (project.AutoSync())
            readViewDefinitions();
        fen.GenCheck();
    }
    // 9.
    project = fen.Project();
    // GenCheck returns nothing here; its verdict is read from ProjErr of the project fetched again
    // after the check. A text of blanks counts as no problem.
    const QString problem = project.ProjErr().trimmed();
    if (!problem.isEmpty()) {
        prompter.error(problem);
        return;
    }
    // 10.
    if ((m_area.chkbxBrowse()->isChecked() || m_area.chkPublish()->isChecked()) &&
        !m_form.IsInternetAvailable()) {
        prompter.error(QStringLiteral("To browser and/or publish project, please connect to the internet."));
        return;
    }
    // 11.
    if (withDialog) {
        QPushButton* button = m_area.BtnGenerate();
        button->setEnabled(false);
        // Gives the button back when the dialog is cancelled, when it throws, and when the run
        // goes on.
        const auto enable = qScopeGuard([button] { button->setEnabled(true); });
        TfrmGenerate dialog(m_form);
        if (!dialog.Execute())
            return;
    }
    // 12.
    if (!m_area.layoutItem(QStringLiteral("lciClearFolder"))->isHidden() &&
        m_area.chkClearFolder()->isChecked())
        clearProjectFolder(destination);
    // False means the run stopped early or ended with errors, and then no site is opened.
    if (!generateAfterProgressWindow())
        return;
    // 29.
    const QPointer<TMainForm> alive(&m_form);
    QCoreApplication::processEvents();
    // Handling events can destroy the form, so alive is tested before the area is touched. A
    // progress window that is still there also holds the browser back.
    if (alive && !m_area.ProgressForm() && m_area.chkbxBrowse()->isChecked())
        browseStep();
}

// Empties the destination before anything is generated. A failure throws with the reason, which
// ends the run before the progress window opens and leaves the asset folders untouched.
void GenerationRun::clearProjectFolder(const QString& folder)
{
    // If the setting is missing, "False" applies and the files do not go to the recycle bin.
    const bool toRecycleBin = TextToBool(
        m_form.readSetting(generalSection, QStringLiteral("MoveToRecycleBin"), QStringLiteral("False")));
    {
        OverrideCursorScope wait;
        m_form.setStatusPanel(4, QStringLiteral("Clearing folder, please wait..."), -1);
        // Also clears the status text when ClearOutputFolder fails and the throw below leaves the
        // block.
        const auto clearPanel = qScopeGuard([this] {
            m_form.setStatusPanel(4, QString(), -1);
            QCoreApplication::processEvents();
        });
        QCoreApplication::processEvents();
        QString reason;
        if (!ClearOutputFolder(folder, toRecycleBin, &reason))
            throw std::runtime_error(reason.toStdString());
    }
    removeAssetFolders(folder, toRecycleBin);
}

// Covers the part of the run that has a progress window. True means generation itself succeeded;
// the outcome of the build is not part of the result. SilentAbort can leave from the cancel checks
// and the theme question.
bool GenerationRun::generateAfterProgressWindow()
{
    const qelvo20::client::EngineApp& fen = m_form.state().fen;
    // 13.
    QCoreApplication::processEvents();
    OverrideCursorScope wait;
    m_form.SetBookmark();
    m_area.BtnGenerate()->setEnabled(false);
    m_area.setProgressForm(nullptr);
    auto* progress = new TProgressForm(m_form, m_area.runner());
    progress->setWindowTitle(QStringLiteral("Generating Scripts..."));
    m_area.setProgressForm(progress);
    progress->show();
    // A cancel left over from an earlier run would otherwise stop this one at its first check.
    fen.setCancelled(false);
    m_scriptFolder.clear();
    // The random ending keeps runs at the same time apart. The folder takes the theme variables
    // and the copies of the .scss sources, and it is deleted with the object.
    m_private = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tavrin-css-XXXXXX"));

    // Runs on each way out, including SilentAbort. It asks the area for the window again instead
    // of using progress, because the window may have been closed or let go in the meantime.
    const auto closing = qScopeGuard([&] {
        // 28.
        if (TProgressForm* form = m_area.ProgressForm()) {
            form->btnCancel()->setText(tr("Close"));
            form->btnCancel()->setEnabled(true);
            m_area.SetNoProgress();
        }
        m_form.GotoBookmark();
        m_area.BtnGenerate()->setEnabled(true);
        // The engine's script and the style sheets' private files go with the run.
        if (!m_scriptFolder.isEmpty())
            QDir(m_scriptFolder).removeRecursively();
        m_private.reset();
    });

    // 14.
    qelvo20::client::EngineProject project = fen.Project();
    // Must be set before GenScript, so that the lines the engine sends while it writes the script
    // reach this window.
    project.setMainFormHandle(progress->messageHandle());
    // 15.
    const QString script = fen.GenScript();
    // The folder is deleted with all its contents after the run, so it is remembered only if its
    // name has the engine's prefix. For "/tmp/tavrin-gen-a1/run.js" that is "/tmp/tavrin-gen-a1";
    // a script elsewhere keeps its folder.
    if (!script.isEmpty() &&
        QFileInfo(QFileInfo(script).absolutePath()).fileName().startsWith(QLatin1String("tavrin-gen-")))
        m_scriptFolder = QFileInfo(script).absolutePath();
    // The engine's lines were queued to the window; show them before going on.
    QCoreApplication::processEvents();
    // 16.
    if (GetProjectVarBool(QStringLiteral("UseProjectVersioning"), false) &&
        !m_form.state().projectFile.isEmpty()) {
        // The project file is saved with GenAll off, whatever this run uses. The guard puts the
        // run's own value back afterwards, even if Save throws.
        const bool genAll = GetProjectVarBool(QStringLiteral("GenAll"), false);
        fen.SetV(QStringLiteral("GenAll"), false);
        const auto restore = qScopeGuard([&] { fen.SetV(QStringLiteral("GenAll"), genAll); });
        fen.Save(m_form.state().projectFile);
    }
    // 17.
    project = fen.Project();
    // GenScript can leave a problem in the project too, so ProjErr is read once more before node
    // is started.
    if (!project.ProjErr().trimmed().isEmpty()) {
        console(project.ProjErr(), TFontType::ftError);
        return false;
    }
    // 18.
    CheckGenerationCancelled();
    // 19.
    if (script.isEmpty()) {
        console(QStringLiteral("Failed to create generation script."), TFontType::ftError);
        return false;
    }
    if (!QFileInfo::exists(script)) {
        console(script + QStringLiteral(" not found."), TFontType::ftError);
        return false;
    }
    // 20.
    console(QStringLiteral("Starting generation..."), TFontType::ftNormal);
    // 21.
    const QVariant gc = fen.GetV(QStringLiteral("NodeGarbageCollection"));
    // The garbage collection option needs a variable that exists and is true; a null one counts as
    // off.
    const QStringList arguments = nodeArguments(
        fen.GetV(QStringLiteral("NodeMaxOldSpaceSize")).toString(),
        gc.isValid() && !gc.isNull() && GetProjectVarBool(QStringLiteral("NodeGarbageCollection"), false),
        coreScriptPath(m_form.readSetting(generalSection, QStringLiteral("GitPath")),
                       m_form.state().workingFolder),
        script);
    // 22.
    progress->btnCancel()->setEnabled(false);
    // Stays empty if the runner was busy with another command, which is different from a process
    // that failed to start.
    std::optional<platform::ProcessResult> node;
    {
        // Cancel is locked while node runs and comes back even if the call throws.
        const auto enable = qScopeGuard([progress] { progress->btnCancel()->setEnabled(true); });
        node = m_area.runner().ExecuteThreadAndWait(QStringLiteral("node"), arguments,
                                                    m_form.state().workingFolder);
    }
    if (!node)
        console(QStringLiteral("Another command is still running; Node.js was not started."),
                TFontType::ftError);
    else if (!node->started)
        console(QStringLiteral("Failed to start Node.js: ") + node->errorText, TFontType::ftError);
    else if (node->crashed || node->exitCode != 0)
        console(QStringLiteral("Node.js ended with exit code %1.").arg(node->exitCode), TFontType::ftError);
    // 23.
    if (progress->Aborted) {
        // An aborted run skips the style sheets and the closing messages.
        m_area.SetNoProgress();
        return false;
    }
    // 24.
    deleteStaleProjectFiles();
    // 25.
    styleSheetStep();
    // 26.
    CheckGenerationCancelled();
    // Read after the style sheets, so that their errors count as well as those of the generation.
    // A run with errors is not built or published.
    if (progress->HasError) {
        console(QStringLiteral("Generation completed with error(s), please scroll up (if necessary) to check "
                               "error(s) highlighted in red."),
                TFontType::ftWarning);
        return false;
    }
    console(QStringLiteral("Generation completed successfully."), TFontType::ftSuccess);
    // 27.
    const bool browse = m_area.chkbxBrowse()->isChecked();
    const bool publish = m_area.chkPublish()->isChecked();
    if (browse || publish)
        console(QStringLiteral("The project will now be built") +
                    (publish ? QStringLiteral(" and published") : QString()) + QLatin1Char('.'),
                TFontType::ftNormal);
    // Must come before the build, because it clears the folder that publishing fills. A refusal or
    // a Cancel ends the run here and also keeps the browser closed.
    if (publish && !publishFolderCheck())
        return false;
    if (browse || publish)
        BuildAndPublish();
    // With errors the window stays open for reading; without them it closes by itself after a
    // short delay.
    if (!progress->HasError) {
        waitAlive(closeDelayMs);
        // The user may have closed the window during the wait. The pointer is compared with the
        // area's current one before it is used.
        if (m_area.ProgressForm() == progress) {
            progress->close();
            m_area.setProgressForm(nullptr);
        }
    }
    return true;
}

void GenerationRun::deleteStaleProjectFiles()
{
    const qelvo20::client::EngineProject project = m_form.state().fen.Project();
    const QDir folder(project.Destination());
    // The NuGet restore writes this file. Removing it along with a cleared folder makes the next
    // build restore the packages anew.
    if (m_area.chkClearFolder()->isChecked())
        QFile::remove(folder.filePath(QStringLiteral("obj/project.assets.json")));
    // Without a project name every project file would look stale.
    const QString projVar = project.ProjVar().trimmed();
    if (projVar.isEmpty())
        return;
    // With the project name "Shop", "Shop.csproj" and "shop.csproj" stay and "Old.csproj" is
    // deleted. A second project file would leave dotnet without a clear choice in this folder.
    const QString keep = projVar + QStringLiteral(".csproj");
    const QFileInfoList files =
        folder.entryInfoList({QStringLiteral("*.csproj")}, QDir::Files | QDir::NoSymLinks);
    for (const QFileInfo& file : files) {
        // Links and names that start with a dot are left alone, even though they match the
        // pattern.
        if (file.isSymLink() || !file.isFile() || file.fileName().startsWith(QLatin1Char('.')))
            continue;
        if (file.fileName().compare(keep, Qt::CaseInsensitive) != 0)
            QFile::remove(file.filePath());
    }
}

// Makes sure both groups of theme variables are set and fills a missing group from its default
// file. The result comes from testing again at the end, so a file that is missing, damaged or
// incomplete gives false.
bool GenerationRun::EnsureThemeVariables()
{
    const qelvo20::client::EngineApp& fen = m_form.state().fen;
    const ProjectVariable getV = [&fen](const QString& name) { return fen.GetV(name); };
    const auto hasBootstrap = [&] { return HasBootstrapThemeVariables(getV); };
    const auto hasAdminLte = [&] { return HasAdminLteThemeVariables(getV); };
    const QString themes = m_form.state().workingFolder + QStringLiteral("themes/");
    // A missing file is passed over in silence, a file that cannot be parsed is reported. Styles
    // set before a failure stay set.
    const auto fill = [&](const QString& file) {
        if (!QFileInfo::exists(themes + file))
            return;
        try {
            for (const formats::theme::TXMLStyleType& style : formats::theme::Loadtheme(themes + file).styles)
                fen.SetV(style.id, style.value);
        } catch (const std::exception& failure) {
            console(QString::fromUtf8(failure.what()), TFontType::ftError);
        }
    };
    if (!hasBootstrap())
        fill(QStringLiteral("bootstrap.xml"));
    if (!hasAdminLte())
        fill(QStringLiteral("adminlte.xml"));
    return hasBootstrap() && hasAdminLte();
}

// Writes the variables file that the style sheets of a run share. A second call returns at once;
// after a failure the flag stays false, so the next style sheet tries again.
void GenerationRun::WriteThemeVariablesScss()
{
    if (m_variablesWritten)
        return;
    const QString themes = m_form.state().workingFolder + QStringLiteral("themes/");
    // The order matters: Sass needs a variable defined before it is used, so the Bootstrap
    // variables come before the AdminLTE ones that may build on them. A file that cannot be read
    // adds an empty text.
    const QString text = readUtf8(themes + QStringLiteral("_bootstrap_variables.scss")) +
                         readUtf8(themes + QStringLiteral("_adminlte_variables.scss"));
    const QString filled = m_area.FillThemeVariables(text);
    if (!m_private || !m_private->isValid() ||
        !writeUtf8(m_private->filePath(QStringLiteral("_variables.scss")), filled)) {
        console(QStringLiteral("Failed to write the theme variables file."), TFontType::ftError);
        return;
    }
    m_variablesWritten = true;
}

// Compiles one source to css, then mirrors it for right-to-left languages and minifies it if
// asked. False can also mean that only the mirror or a minified file failed; the plain css is then
// still in place. loadPaths may hold several folders joined by semicolons.
bool GenerationRun::CompileScss(const QString& source, bool compress, bool itemRtl, const QString& loadPaths,
                                const QString& css)
{
    m_form.setStatusPanel(4, QStringLiteral("Compiling scss..."), -1);
    const auto clearPanel = qScopeGuard([this] { m_form.setStatusPanel(4, QString(), -1); });
    if (!m_private || !m_private->isValid())
        return false;
    const QString prefix = m_form.state().fen.Project().ProjVar();
    QString copy;
    // Takes the first free name, "Shop-0.scss", then "Shop-1.scss" for the next style sheet, since
    // the copies stay until the run ends. Without a project name the prefix is "style". After 1000
    // taken names the method gives up.
    for (int attempt = 0; copy.isEmpty() && attempt < 1000; ++attempt) {
        const QString candidate =
            m_private->filePath(QStringLiteral("%1-%2.scss")
                                    .arg(prefix.isEmpty() ? QStringLiteral("style") : prefix)
                                    .arg(attempt));
        if (!QFileInfo::exists(candidate))
            copy = candidate;
    }
    if (copy.isEmpty() || !writeUtf8(copy, source) || !QFileInfo::exists(copy))
        return false;
    // Removed first, so that css from an earlier run cannot pass for the result of this one.
    QFile::remove(css);
    const platform::ProcessResult sass = captureAlive(
        toolPath(QStringLiteral("sass")), sassArguments(loadPaths, copy, css), m_form.state().workingFolder);
    bool readable = false;
    const QString compiled = readUtf8(css, &readable);
    // Sass can write its error into the css file as a comment. This is tested before the exit code
    // because the text in the file says more than the general message below.
    if (compiled.startsWith(QLatin1String("/* Error:"))) {
        console(QStringLiteral("Failed to compile .scss file.\r\n") + compiled, TFontType::ftError);
        return false;
    }
    if (!toolSucceeded(sass) || !readable || compiled.isEmpty()) {
        console(QStringLiteral("Failed to compile .scss file.\r\n") + toolFailure(sass) +
                    (readable ? QString() : QStringLiteral("\r\n") + css + QStringLiteral(" not found.")),
                TFontType::ftError);
        return false;
    }
    bool result = true;
    QStringList toCompress{css};
    // Needs both a selected right-to-left language, found by styleSheetStep, and an item that asks
    // for a mirror.
    if (m_rtl && itemRtl) {
        // "site.css" gets the mirror "site.rtl.css" beside it.
        const QString mirror = changeExtension(css, QStringLiteral(".rtl.css"));
        console(QStringLiteral("Compiling ") + QFileInfo(mirror).fileName() + QStringLiteral("..."),
                TFontType::ftNormal);
        QFile::remove(mirror);
        const platform::ProcessResult rtl =
            captureAlive(toolPath(QStringLiteral("rtlcss")), {css, mirror}, m_form.state().workingFolder);
        // The tool ends well also when it wrote nothing, so the mirror must be there.
        if (toolSucceeded(rtl) && nonEmptyFile(mirror)) {
            // The mirror joins the list, so it is minified too. If it fails, the plain css is
            // still minified, but the result is false.
            toCompress.append(mirror);
        } else {
            console(QStringLiteral("Failed to generate ") + QFileInfo(mirror).fileName() +
                        QStringLiteral(".\r\n") + toolFailure(rtl),
                    TFontType::ftError);
            result = false;
        }
    }
    if (!compress)
        return result;
    for (const QString& file : std::as_const(toCompress)) {
        const QString minified = minifiedName(file);
        bool hadOld = false;
        // Keeps the earlier minified file in memory. The file is closed again when the lambda
        // ends, before the tool writes to the same name.
        const QByteArray old = [&] {
            QFile previous(minified);
            hadOld = previous.open(QIODevice::ReadOnly);
            return hadOld ? previous.readAll() : QByteArray();
        }();
        console(QStringLiteral("Compressing ") + QFileInfo(minified).fileName() + QStringLiteral("..."),
                TFontType::ftNormal);
        const platform::ProcessResult clean =
            captureAlive(toolPath(QStringLiteral("cleancss")), cleanCssArguments(file, minified),
                         m_form.state().workingFolder);
        if (toolSucceeded(clean) && nonEmptyFile(minified))
            continue;
        // What a failed tool left may be incomplete, so it is removed and the earlier content
        // written back. If there was none, or it was empty, no minified file remains.
        QFile::remove(minified);
        if (hadOld && !old.isEmpty()) {
            QFile restore(minified);
            if (restore.open(QIODevice::WriteOnly))
                restore.write(old);
        }
        console(QStringLiteral("Failed to generate ") + QFileInfo(minified).fileName() + QLatin1Char('.'),
                TFontType::ftError);
        result = false;
    }
    return result;
}

// For the two style sheets whose source lies in the themes folder rather than in the generated
// output. The css still goes beside the item's destination file. An item that is missing or not
// chosen is skipped.
void GenerationRun::compileSpecial(const QString& id, const QString& sourceFile, const QString& loadPath)
{
    const qelvo20::client::EngineControlItems items = m_form.state().fen.Project().ControlList();
    const qelvo20::client::EngineControlItem item = items.Item(id);
    if (!item || !item.ItemGen())
        return;
    // If the user chose to go on without a theme, this style sheet is not compiled and its old css
    // stays.
    if (!EnsureThemeVariables()) {
        ConfirmMissingTheme();
    } else {
        const QString css = changeExtension(item.ItemDest(), QStringLiteral(".css"));
        console(QStringLiteral("Compiling ") + QFileInfo(item.ItemDest()).fileName() + QStringLiteral("..."),
                TFontType::ftNormal);
        QCoreApplication::processEvents();
        WriteThemeVariablesScss();
        bool readable = false;
        const QString text = readUtf8(sourceFile, &readable);
        if (!readable)
            console(sourceFile + QStringLiteral(" not found."), TFontType::ftError);
        else
            CompileScss(text, GetProjectVarBool(QStringLiteral("CompressCss"), true), item.ItemRtl(),
                        loadPath, css);
    }
    // A cancel pressed while the tools ran takes effect here, before the next style sheet starts.
    CheckGenerationCancelled();
}

// Compiles the generated .scss files first and the two theme style sheets last. Failed files are
// reported and the walk goes on; only a cancel or a No to the theme question ends it early.
void GenerationRun::styleSheetStep()
{
    const qelvo20::client::EngineApp& fen = m_form.state().fen;
    const qelvo20::client::EngineControlItems items = fen.Project().ControlList();
    const int count = items.Count();
    // 1.
    if (consoleHasError()) {
        // After earlier errors nothing is compiled. The loop only finds out whether there was
        // anything to compile, so that a project without style sheets gets no warning, and it
        // stops at the first hit.
        bool due = false;
        const qelvo20::client::EngineControlItem adminLte = items.Item(QString::fromLatin1(AdminLteScssId));
        if (adminLte && adminLte.ItemGen())
            due = true;
        for (int position = 1; position <= count && !due; ++position) {
            const qelvo20::client::EngineControlItem item = items.Item(position);
            due = item && takesPartInScss(item.ItemId(), item.ItemFn(), item.ItemGen());
        }
        if (due)
            console(QStringLiteral("Error(s) occurred. Compilation of .scss files skipped."),
                    TFontType::ftWarning);
        return;
    }
    // 2.
    const QString themes = m_form.state().workingFolder + QStringLiteral("themes");
    const bool compress = GetProjectVarBool(QStringLiteral("CompressCss"), true);
    const QString pattern = m_form.readSetting(generalSection, QStringLiteral("RtlLanguagePattern"),
                                               QString::fromLatin1(DefaultRtlLanguagePattern));
    // Set again for each run, before the first CompileScss call reads it. One selected language
    // that matches the pattern is enough.
    m_rtl = false;
    for (const TLangProp& language : GetLanguageFiles(m_form))
        if (language.Selected && isRtlLanguage(language.Id, pattern))
            m_rtl = true;
    CheckGenerationCancelled();
    // 3. Network folders are reached directly here; no drive letter is mapped.
    const QString plugins = QDir(fen.Project().Destination()).filePath(QStringLiteral("plugins"));
    // 4.
    for (int position = 1; position <= count; ++position) {
        const qelvo20::client::EngineControlItem item = items.Item(position);
        if (!item || !takesPartInScss(item.ItemId(), item.ItemFn(), item.ItemGen()))
            continue;
        const QString dest = item.ItemDest();
        // The source is written by the generation script, so a missing file is reported and the
        // next item is tried.
        if (!QFileInfo::exists(dest)) {
            console(dest + QStringLiteral(" not found."), TFontType::ftError);
        } else if (!EnsureThemeVariables()) {
            ConfirmMissingTheme();
        } else {
            console(QStringLiteral("Compiling ") + item.ItemFn() + QStringLiteral("..."),
                    TFontType::ftNormal);
            QCoreApplication::processEvents();
            WriteThemeVariablesScss();
            // With the themes folder "/app/themes" and the destination "/srv/shop/" the load path
            // is "/app/themes;/srv/shop/plugins". The css is written beside its source.
            CompileScss(readUtf8(dest), compress, item.ItemRtl(), themes + QLatin1Char(';') + plugins,
                        changeExtension(dest, QStringLiteral(".css")));
        }
        CheckGenerationCancelled();
    }
    // 6, 7.
    compileSpecial(QString::fromLatin1(BootstrapScssId), themes + QStringLiteral("/bootstrap/bootstrap.scss"),
                   themes + QStringLiteral("/bootstrap"));
    compileSpecial(QString::fromLatin1(AdminLteScssId), themes + QStringLiteral("/adminlte.scss"), themes);
}

} // namespace tavrin

namespace tavrin {

namespace {

// Whether something accepts connections on the port of this machine.
bool portAnswers(int port)
{
    // Waits up to one second for the connection and handles no events meanwhile. The connection is
    // dropped at once, as nothing is sent.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    const bool answered = socket.waitForConnected(1000);
    socket.abort();
    return answered;
}

// An empty text would come out as "/", the root folder. The callers rely on runSteps having
// refused an empty project folder.
QString projectFolderOf(const QLineEdit* edit)
{
    const QString text = edit->text().trimmed();
    return text.endsWith(QLatin1Char('/')) ? text : text + QLatin1Char('/');
}

} // namespace

// Makes room for publishing. True means the build may go on, whether the folder needed no clearing
// or was cleared with the user's consent; false stops the run.
bool GenerationRun::publishFolderCheck()
{
    const QString projectFolder = projectFolderOf(m_area.BrowEditDestFolder());
    QString folder = m_form.state().fen.GetV(QStringLiteral("PublishOutputFolder")).toString().trimmed();
    if (folder.isEmpty())
        folder = projectFolder + QStringLiteral("bin");
    // A relative folder is taken from the project folder, not from wherever the program runs.
    folder = QDir::cleanPath(QDir(projectFolder).absoluteFilePath(folder));
    // For the project "/srv/shop/", "out" has become "/srv/shop/out" by now, while an absolute
    // folder stays as given. The question comes up only if the folder holds "approot" or "output";
    // other contents are left alone.
    if (!QFileInfo::exists(folder + QStringLiteral("/approot")) &&
        !QFileInfo::exists(folder + QStringLiteral("/output")))
        return true;
    // Tested before the question, so the user is not asked to agree to a clearing that would be
    // refused anyway.
    const QString refusal = refuseToClearPublishFolder(folder, projectFolder);
    if (!refusal.isEmpty()) {
        console(refusal, TFontType::ftError);
        return false;
    }
    const QFileInfo info(folder);
    // The full path is shown so that the user sees which folder will really be emptied. A link is
    // shown under its own name, because the link itself is what gets removed.
    const QString shown = info.isSymLink() ? info.absoluteFilePath() : info.canonicalFilePath();
    const DlgButton answer =
        m_form.prompter().ask(QStringLiteral("Output folder ") + shown +
                                  QStringLiteral(" is not empty, it will be cleared first. ") +
                                  QStringLiteral("If the web application is running, stop it first and then "
                                                 "click OK to continue."),
                              MsgKind::Information, DlgButtons{DlgButton::Ok, DlgButton::Cancel});
    if (answer != DlgButton::Ok)
        return false;
    OverrideCursorScope wait;
    // A linked output folder loses its link, never what it points at.
    if (info.isSymLink())
        QFile::remove(info.absoluteFilePath());
    else
        QDir(shown).removeRecursively();
    return true;
}

// Runs the dotnet steps in order. The result tells whether the command runner is idle again, not
// whether the build worked; success and failure are reported in the console.
bool GenerationRun::BuildAndPublish()
{
    const qelvo20::client::EngineApp& fen = m_form.state().fen;
    const auto text = [&fen](const char* name) {
        return fen.GetV(QString::fromLatin1(name)).toString().trimmed();
    };
    const QString folder = projectFolderOf(m_area.BrowEditDestFolder());
    const bool publish = m_area.chkPublish()->isChecked();
    const PublishSettings settings{text("PublishOutput"), text("PublishConfiguration"),
                                   text("PublishFramework"), text("PublishRuntime")};
    // Both build.bat and the loop below use this one list, so the record and the commands that run
    // cannot differ.
    const QList<QStringList> steps =
        buildSteps(GetProjectVarBool(QStringLiteral("UseHttpsRedirection"), false), publish, settings);
    // build.bat stays in the project folder as the record of the commands, for
    // the user to run where a batch file runs. Here no command interpreter
    // reads it: each step goes to dotnet as an argument list, in the project
    // folder, one after the other through the command runner, so its output
    // fills the console, a value is never split or run as a command, and an
    // exit code other than 0 stops the build at that step.
    QFile script(folder + QStringLiteral("build.bat"));
    if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate) || script.write(buildScript(steps)) < 0 ||
        !script.flush())
        console(QStringLiteral("Failed to write ") + script.fileName() + QStringLiteral(": ") +
                    script.errorString(),
                TFontType::ftError);
    script.close();
    TProgressForm* progress = m_area.ProgressForm();
    // Errors already in the console keep the first step from starting.
    bool succeeded = !consoleHasError();
    for (const QStringList& step : steps) {
        // Tested before each step: one failure or an abort leaves out all that follow, so nothing
        // is published after a failed build.
        if (!succeeded || (progress && progress->Aborted))
            break;
        // This joined text is for messages only; the process gets the arguments as a list.
        const QString command = QStringLiteral("dotnet ") + step.join(QLatin1Char(' '));
        const std::optional<platform::ProcessResult> result =
            m_area.runner().ExecuteThreadAndWait(QStringLiteral("dotnet"), step, folder);
        if (!result) {
            console(QStringLiteral("Another command is still running; ") + command +
                        QStringLiteral(" was not started."),
                    TFontType::ftError);
            succeeded = false;
        } else if (!result->started) {
            console(QStringLiteral("Failed to start ") + command + QStringLiteral(": ") + result->errorText,
                    TFontType::ftError);
            succeeded = false;
        } else if (result->crashed || result->exitCode != 0) {
            console(command + QStringLiteral(" ended with exit code %1.").arg(result->exitCode),
                    TFontType::ftError);
            succeeded = false;
        }
    }
    const bool ran = !m_area.runner().OneThreadIsRunning();
    if (publish) {
        // Success needs good exit codes from the steps and a console without errors. An abort with
        // no step failed and no error in the console also gets here.
        if (ran && succeeded && !consoleHasError())
            console(QStringLiteral("Project has been published to ") +
                        (settings.output.isEmpty() ? folder + QStringLiteral("bin") : settings.output) +
                        QLatin1Char('.'),
                    TFontType::ftSuccess);
        else
            console(QStringLiteral("Failed to publish project."), TFontType::ftError);
    }
    return ran;
}

// Finds the address to open: that of a site started here with dotnet, or the testing URL the user
// entered. It runs after the progress window is gone, so its errors go to the prompter.
void GenerationRun::browseStep()
{
    const qelvo20::client::EngineApp& fen = m_form.state().fen;
    const QString folder = m_area.BrowEditDestFolder()->text().trimmed();
    QString address;
    if (!m_area.layoutItem(QStringLiteral("lciTestingWebServer"))->isHidden() &&
        m_area.rgWebServerIndex() == 0) {
        const bool watch = GetProjectVarBool(QStringLiteral("UseDotnetWatch"), false);
        QString reason;
        qint64 pid = 0;
        // A detached start gives the site a session and process group of its
        // own, so it outlives the program and can be stopped as one group.
        if (!m_form.processRunner().startDetached(
                QStringLiteral("dotnet"),
                watch ? QStringList{QStringLiteral("watch"), QStringLiteral("run")}
                      : QStringList{QStringLiteral("run")},
                folder, {}, &reason, &pid)) {
            m_form.prompter().error(reason);
            return;
        }
        // Kept before the watch case returns, so the process id is known for both ways of
        // starting.
        sitePid = pid;
        // With "dotnet watch" this method neither waits for the port nor opens a page.
        if (watch)
            return;
        // The site is ready when its port answers; counting dotnet processes
        // would also count every other dotnet of the user.
        const int port = httpSysPort(fen.GetV(QStringLiteral("HttpSysPort")).toString());
        // Each wait below handles events, so this object can be deleted in the meantime. After a
        // wait the pointer is tested before a member is used.
        const QPointer<GenerationRun> alive(this);
        bool ready = portAnswers(port);
        // Tries once at once, then up to browsePolls times with a pause of browsePollMs before
        // each try. A port that does not answer can add up to a second per try.
        for (int poll = 0; poll < browsePolls && !ready; ++poll) {
            waitAlive(browsePollMs);
            if (!alive)
                return;
            ready = portAnswers(port);
        }
        // The site keeps running but no page is opened, since the browser would show only a
        // connection error.
        if (!ready)
            return;
        address = siteAddress(port, fen.GetV(QStringLiteral("AreaName")).toString());
    } else {
        address = m_area.edTestingURL()->text().trimmed();
        if (address.isEmpty())
            return;
        // The text comes from an input field and goes on to OpenUrl, so other schemes, such as a
        // local file, are turned away first.
        if (!isWebAddress(address)) {
            m_form.prompter().error(
                QStringLiteral("The testing root URL \"") + address +
                QStringLiteral("\" is not a web address (http or https); it is not opened."));
            return;
        }
    }
    m_form.OpenUrl(address);
}

} // namespace tavrin
