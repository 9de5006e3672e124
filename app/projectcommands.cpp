// The project commands of TMainForm: new, open, the recent list, save, save
// as, save a copy, save default, close, history and import. All project data
// lives in the engine; these routines drive it and keep the window's project
// name and file, title, status bar, Database tab and object tree in step.

#include "mainform.h"

#include "bookmarks.h"
#include "databasearea.h"
#include "enginefactory.h"
#include "frmchecklist.h"
#include "generationarea.h"
#include "guards.h"
#include "reportsarea.h"
#include "themeeditor.h"
#include "utilities.h"

#include "database/pane/databasepane.h"

#include "platform/processrunner.h"
#include "platform/settingsstore.h"
#include "platform/shellfolders.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QUuid>

namespace tavrin {

using qelvo20::client::EngineApp;
using qelvo20::client::EngineCommitItem;

namespace {

const QString generalSection = QStringLiteral("Settings\\General");
const QString recentSection = QStringLiteral("ProjectMRUList");
// The cap holds when the list is read, extended and written, so the numbers in the recent menu run
// from 1 to 10 at most.
constexpr int maxRecentFiles = 10;
// Stands in when the backup count setting does not parse as a whole number; a parsed value, even
// 0, goes to the engine as it is.
constexpr int defaultHistoryCount = 50;

const QString projectFilter = QStringLiteral("Tavrin Project Files (*.lum *.LUM)");

// An empty folder stays empty, since adding the slash would turn it into the root folder. Only a
// forward slash counts as already there.
QString withTrailingSlash(const QString& folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

// The name of a file without its folder, for paths written on either system.
QString fileNameOf(const QString& path)
{
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(slash + 1);
}

// The extension is added, never exchanged: "shop.LUM" stays as it is, "shop" becomes "shop.lum"
// and "shop.v2" becomes "shop.v2.lum".
QString withProjectExtension(const QString& file)
{
    if (QFileInfo(file).suffix().compare(QLatin1String("lum"), Qt::CaseInsensitive) == 0)
        return file;
    return file + QStringLiteral(".lum");
}

// Compares the absolute paths as text, case included, and does not follow links. Relative paths
// are taken from the current directory.
bool sameFile(const QString& a, const QString& b)
{
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

} // namespace

// ---------------------------------------------------------------- helpers

const EngineApp& TMainForm::requireEngine() const
{
    // Commands call this before they change anything, so a missing engine ends them with an
    // exception while the window's state is still whole. The reference returned is to the member
    // in m_state, not to a copy.
    if (!m_state.fen)
        throw EngineError("This command needs the project engine, which is not available.");
    return m_state.fen;
}

// Creates missing parent folders too. The dialogs get an empty start folder when this fails, so a
// folder that cannot be made does not stop the command.
bool TMainForm::ensureFolder(const QString& folder)
{
    return QFileInfo(folder).isDir() || QDir().mkpath(folder);
}

// The save dialog's own overwrite question is switched off, so a command must ask here before it
// writes. Ask with the extension already added: for a chosen "shop" it is "shop.lum" that may
// exist. Any answer but OK means no.
bool TMainForm::confirmOverwrite(const QString& file)
{
    return prompter().ask(file + QStringLiteral(" already exists. Do you want to overwrite it?"),
                          MsgKind::Warning, {DlgButton::Ok, DlgButton::Cancel}) == DlgButton::Ok;
}

// The result ends with a slash, so callers append names directly. If the system reports no
// Documents folder, it is the relative path "Tavrin/".
QString TMainForm::GetDocumentsFolder() const
{
    return withTrailingSlash(platform::shellFolderPath(platform::ShellFolder::Documents)) +
           QStringLiteral("Tavrin/");
}

QString TMainForm::GetDefaultProjectsFolder() const
{
    return GetDocumentsFolder() + QStringLiteral("Projects/");
}

// Tells the user about a bad name itself, so callers just stop on false. "shop_2" passes; "2shop",
// "my shop", "shop.v2" and an empty name do not.
bool TMainForm::IsValidProjectName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (pattern.match(name).hasMatch())
        return true;
    prompter().error(QStringLiteral(
        "A project name should consist of alpha-numerical characters only and should not start with digit."));
    return false;
}

// ---------------------------------------------------------------- new and open

void TMainForm::FileNew()
{
    // The engine is checked before closing, so that a missing engine does not cost the user the
    // project that is open.
    requireEngine();
    if (!CloseProj(false))
        return;
    NewProj();
}

// Starts a project in the engine and then brings the window into line with it. readProject follows
// each engine call that adds, loads or deletes a project, before m_state.project is used again.
void TMainForm::NewProj()
{
    const EngineApp& fen = requireEngine();
    QString name = m_state.projectName;
    // A name already set is used again. Otherwise the lowest free number is taken: with
    // project1.lum and project2.lum in the folder the name is "project3". No file is created here,
    // so the name is not reserved.
    if (name.isEmpty()) {
        const QString folder = GetDefaultProjectsFolder();
        int number = 1;
        while (QFileInfo::exists(folder + QStringLiteral("project%1.lum").arg(number)))
            ++number;
        name = QStringLiteral("project%1").arg(number);
    }
    fen.AddProj(name);
    m_state.readProject();
    m_state.projectName = name;
    UpdateCaption();
    m_state.databaseName.clear();
    UpdateStatusBar(true);
    m_state.projectObjects.clear();
    updateCommandStates();
    const QString theme = fen.Project().ApplicationTheme();
    // A theme that is not in the box gives index -1, which clears the selection. The change
    // handler is called directly, whether or not the index changed.
    if (!theme.isEmpty()) {
        QComboBox* themes = m_generation->theme().cbTheme();
        const int index = themes->findText(theme);
        themes->setCurrentIndex(index);
        m_generation->theme().cbThemeChange();
    }
}

// The open project is closed, with its save question, before the file dialog appears, so
// cancelling the dialog leaves the window without a project. The sync value is only handed on to
// OpenProjFile.
void TMainForm::FileOpen(int sync)
{
    requireEngine();
    if (!CloseProj(false))
        return;
    QString folder = readSetting(generalSection, QStringLiteral("ProjectsFolder"),
                                 platform::shellFolderPath(platform::ShellFolder::Documents) +
                                     QStringLiteral("/Tavrin/Projects"));
    // The setting may hold environment variables. They are expanded before ensureFolder sees the
    // path, which would otherwise create a folder with the unexpanded name.
    folder = ExpandEnvironmentStrings(folder);
    FileDialogRequest request;
    request.title = tr("Open");
    request.folder = ensureFolder(folder) ? folder : QString();
    request.filter = QStringLiteral("ASP.NET Project Files (*.lum *.dov *.LUM *.DOV);;"
                                    "PHP Project Files (*.kel *.wis *.KEL *.WIS);;"
                                    "ASP Project Files (*.fen *.hob *.FEN *.HOB);;"
                                    "All Project Files (*.kel *.wis *.lum *.dov *.fen *.hob *.ryt "
                                    "*.KEL *.WIS *.LUM *.DOV *.FEN *.HOB *.RYT)");
    const QString file = prompter().openFile(request);
    if (file.isEmpty())
        return;
    OpenProjFile(file, sync);
    AddToMRU(file);
    // The folder of the opened file is where the next Open dialog starts. Opening from the recent
    // list does not change it.
    writeSetting(generalSection, QStringLiteral("ProjectsFolder"), QFileInfo(file).absolutePath());
}

// Loads a file in three steps: the reports that go with it, the project itself, then the window's
// name, tabs, tree and title. Callers must have closed the open project first, because nothing
// here asks about unsaved changes. Any sync value but 0 asks the engine to synchronise, so the -1
// passed by the recent list and the history does too.
void TMainForm::OpenProjFile(const QString& fileName, int sync)
{
    const EngineApp& fen = requireEngine();
    fen.AddProj(QString());
    m_state.readProject();

    // Lower case lets "shop.WIS" and "shop.wis" take the same way. These three suffixes go through
    // the report import before the engine loads the file; all others are searched for a related
    // project instead.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("wis") || suffix == QLatin1String("hob") || suffix == QLatin1String("dov")) {
        if (!m_reports->ImportReportProject(QStringLiteral("Open"), fileName))
            return;
        fen.SetV(QStringLiteral("ImportReportProject"), true);
    } else {
        // Takes the first non-empty quoted value in the file. For /work/shop.lum a value of
        // "reports/shop.wis" leads to /work/reports/shop.wis, while an absolute path is used as it
        // stands.
        static const QRegularExpression relatedPattern(QStringLiteral(R"re(AppRelatedProject="([^"]+)")re"));
        const QRegularExpressionMatch match = relatedPattern.match(ReadUtf8TextFile(fileName));
        if (match.hasMatch()) {
            // A relative path is taken from the project's own folder, not from
            // wherever the program happened to be started.
            const QString related = QFileInfo(fileName).absoluteDir().absoluteFilePath(match.captured(1));
            // A related file that is no longer there is passed over without a message, and the
            // ImportReportProject value stays untouched.
            if (QFileInfo(related).isFile()) {
                const DlgButton answer =
                    prompter().ask(QStringLiteral("Do you want to import reports from ") +
                                       fileNameOf(related) + QStringLiteral(" to this project?"),
                                   MsgKind::Confirmation, {DlgButton::Yes, DlgButton::No});
                // The import runs only after Yes, because && stops at the first false. A No and a
                // failed import both store false, and this happens before Load is called.
                const bool import = answer == DlgButton::Yes &&
                                    m_reports->ImportReportProject(QStringLiteral("Import"), related);
                fen.SetV(QStringLiteral("ImportReportProject"), import);
            }
        }
    }

    {
        // The inner block ends the busy cursor before the messages below wait for the user.
        OverrideCursorScope cursor;
        fen.Load(fileName, sync != 0);
        m_state.readProject();
    }
    // A load error ends the routine before the window takes over the project's name and file. The
    // warning further down does not.
    const QString error = m_state.project.ProjErr();
    if (!error.isEmpty()) {
        prompter().error(error);
        return;
    }
    // The engine loads everything it can and lists here what it had to leave
    // out (saved passwords that no key here opens); the project stays open so
    // that the user can put them right.
    const QString warning = m_state.project.ProjErrDb();
    if (!warning.isEmpty())
        prompter().warning(warning);

    m_state.projectName = m_state.project.ProjName();
    m_pcMain->setCurrentWidget(m_tsSettings);
    m_pageControl2->setCurrentWidget(m_database->TabDatabase());
    m_database->TabDatabaseShow();
    // The tree is filled first and its first entry selected afterwards. The count is checked again
    // because the tree can be empty even when the engine reports databases.
    if (fen.DBCnt() > 0) {
        DatabasePane::of(*this).BrowseData();
        QTreeWidget* tree = m_database->TreeView1();
        if (tree->topLevelItemCount() > 0)
            tree->setCurrentItem(tree->topLevelItem(0));
    }
    // Kept as an absolute path, so that a later save and the comparison in the history command do
    // not depend on the current directory.
    m_state.projectFile = QFileInfo(fileName).absoluteFilePath();
    UpdateCaption();
    updateCommandStates();
    command(QStringLiteral("dxBarBtnAutoSync"))->setChecked(m_state.project.AutoSync());
    UpdateStatusBar(false);

    const QString syncLog = m_state.project.SyncLog();
    // The question needs both automatic synchronisation and a log path; an empty path means there
    // is no report to show.
    if (m_state.project.AutoSync() && !syncLog.isEmpty()) {
        const DlgButton answer =
            prompter().ask(QStringLiteral("Project has been successfully synchronized with the database.\n\n"
                                          "Do you want to view the report of synchronization?"),
                           MsgKind::Information, {DlgButton::Yes, DlgButton::No});
        if (answer == DlgButton::Yes)
            OpenUrl(QUrl::fromLocalFile(QFileInfo(syncLog).absoluteFilePath()).toString());
    }
    m_generation->LoadGenerateTab();
    m_generation->ApplyGitSettings();
}

// ---------------------------------------------------------------- saving

bool TMainForm::FileSave()
{
    // With no project there is nothing to lose, so this counts as saved. False means that the save
    // failed or was cancelled, and CloseProj relies on that to keep the project open.
    if (!m_state.hasProject())
        return true;
    // Only a .lum file is written back in place. A project opened from "shop.wis" goes through
    // Save As, so the file it came from is not overwritten.
    if (!m_state.projectFile.isEmpty() &&
        QFileInfo(m_state.projectFile).suffix().compare(QLatin1String("lum"), Qt::CaseInsensitive) == 0)
        return SaveProjFile(m_state.projectFile);
    return SaveProjAs();
}

// The common last step of Save, Save As and Save a Copy. It returns true only when the engine
// reports success and leaves no error text; an error does not end it early, so the title and the
// tree selection are still brought up to date.
bool TMainForm::SaveProjFile(const QString& fileName)
{
    const EngineApp& fen = requireEngine();
    // Pending events are handled before the bookmark is taken, so it records the selection as it
    // stands after them.
    QCoreApplication::processEvents();
    OverrideCursorScope cursor;
    BookmarkScope bookmark(m_state.bookmarks, currentSelection());
    m_state.projectFile = fileName;

    // "Generate all" is a choice of one run, never stored with the project.
    const QString generateAllName = QStringLiteral("GenAll");
    // The choice is read, switched off for the write and put back afterwards. The catch block puts
    // it back as well, so an exception from Save does not lose the user's choice.
    const bool generateAll = TextToBool(fen.GetV(generateAllName).toString());
    fen.SetV(generateAllName, false);
    bool saved = false;
    try {
        saved = fen.Save(fileName);
    } catch (...) {
        fen.SetV(generateAllName, generateAll);
        throw;
    }
    // Read straight after the save, before the next engine call, so that the text belongs to the
    // save.
    const QString error = m_state.project.ProjErr();
    fen.SetV(generateAllName, generateAll);
    if (!error.isEmpty()) {
        saved = false;
        prompter().error(error);
    }

    UpdateCaption();
    AddToMRU(fileName);
    m_generation->ApplyGitSettings();
    bookmark.restore();
    return saved;
}

// Each cancelled dialog, refused name or refused overwrite returns false before the project is
// touched. The name, the id and the file change only after the last question.
bool TMainForm::SaveProjAs()
{
    QCoreApplication::processEvents();
    if (!m_state.hasProject())
        return true;
    requireEngine();
    const QString folder = GetDefaultProjectsFolder();
    FileDialogRequest request;
    request.title = tr("Save As");
    request.folder = ensureFolder(folder) ? folder : QString();
    request.fileName = m_state.projectName;
    request.filter = projectFilter;
    const QString chosen = prompter().saveFile(request);
    if (chosen.isEmpty())
        return false;
    // Only the last suffix is cut off: "shop.lum" gives "shop", but "shop.v2.lum" gives "shop.v2",
    // which the name check refuses because of the dot.
    const QString newName = QFileInfo(chosen).completeBaseName();
    if (!IsValidProjectName(newName))
        return false;
    const QString file = withProjectExtension(chosen);
    // The overwrite question comes before the rename, so that cancelling it
    // leaves the project's name and id as they were.
    if (QFileInfo::exists(file) && !confirmOverwrite(file))
        return false;
    RenameProj(m_state.projectName, newName);
    return SaveProjFile(file);
}

// A change of case alone, such as "Shop" to "shop", is no rename and keeps both name and id. Any
// other new name brings a fresh id, in upper case with braces, so the file saved under it does not
// share the id of the old one.
void TMainForm::RenameProj(const QString& oldName, const QString& newName)
{
    if (oldName.compare(newName, Qt::CaseInsensitive) == 0)
        return;
    requireEngine();
    m_state.projectName = newName;
    m_state.project.setProjName(newName);
    UpdateCaption();
    m_state.project.setProjID(QUuid::createUuid().toString(QUuid::WithBraces).toUpper());
}

// Unlike Save As, this does not call RenameProj, so the written file carries the project's present
// name and id whatever file name is chosen.
void TMainForm::dxBarBtnSaveCopyClick()
{
    if (!m_state.hasProject())
        return;
    requireEngine();
    const QString folder = GetDefaultProjectsFolder();
    FileDialogRequest request;
    request.title = tr("Save a Copy");
    request.folder = ensureFolder(folder) ? folder : QString();
    request.fileName = m_state.projectName;
    request.filter = projectFilter;
    const QString chosen = prompter().saveFile(request);
    if (chosen.isEmpty() || !IsValidProjectName(m_state.projectName))
        return;
    const QString file = withProjectExtension(chosen);
    if (QFileInfo::exists(file) && !confirmOverwrite(file))
        return;
    SaveProjFile(file);
}

void TMainForm::SaveDefault1Click()
{
    const EngineApp& fen = requireEngine();
    // Without an initialised project there are no settings to store, and the command does nothing.
    if (!fen.ProjInit())
        return;
    if (!fen.SaveDefault()) {
        const QString error = fen.ProjErr();
        // The engine's own reason is preferred; the fixed text keeps the message from being empty
        // when there is none.
        prompter().error(error.isEmpty() ? QStringLiteral("The default settings could not be saved.")
                                         : error);
    }
}

// ---------------------------------------------------------------- closing

bool TMainForm::CloseProj(bool closeApp)
{
    // True tells the caller that no project is left open and it may go on; false means it must
    // stop and leave everything as it is.
    if (!m_state.hasProject())
        return true;
    // The preset No covers a project without changes and a missing engine: both are cleared
    // without a question.
    DlgButton answer = DlgButton::No;
    if (m_state.fen && m_state.fen.IsDirty())
        answer = prompter().ask(QStringLiteral("Do you want to save the current project ") +
                                    m_state.projectName + QLatin1Char('?'),
                                MsgKind::Confirmation, {DlgButton::Yes, DlgButton::No, DlgButton::Cancel});
    switch (answer) {
    case DlgButton::Yes:
        // A project whose save failed or was cancelled stays open: closing it
        // would throw away the changes the user just asked to keep.
        if (!FileSave())
            return false;
        ClearProj(closeApp);
        return true;
    case DlgButton::No:
        ClearProj(closeApp);
        return true;
    // Cancel lands here, as does any answer other than Yes or No, and the project stays open.
    default:
        return false;
    }
}

// Drops the project without asking, so CloseProj must have settled the question of unsaved changes
// first. The databases leave the window while the engine still holds the project; the title,
// status bar and commands are refreshed after the state is cleared, so they show the empty window.
void TMainForm::ClearProj(bool closeApp)
{
    m_database->RemoveDB(closeApp);
    if (m_state.fen) {
        m_state.fen.DeleteProj();
        m_state.readProject();
    }
    m_pageControl2->setCurrentWidget(m_database->TabDatabase());
    m_database->TabDatabaseShow();
    m_state.clearProject();
    UpdateStatusBar(true);
    UpdateCaption();
    menu(QStringLiteral("GitMenu"))->setEnabled(false);
    m_panels[0].widget->setVisible(false);
    // Stopped so that the timer does not fire while no project is open.
    timer(QStringLiteral("FetchTimer"))->stop();
    updateCommandStates();
}

void TMainForm::FileExit()
{
    close();
}

void TMainForm::FileMenuPopup()
{
    // Refreshed each time the menu opens, because the project or the engine may have changed since
    // the last time.
    updateCommandStates();
    rebuildRecentMenu();
}

// The entry for loaded tables needs an initialised project. It is disabled after
// updateCommandStates, so that this rule has the last word, and the test on initialised keeps GetV
// from being called without an engine.
void TMainForm::ViewMenuPopup()
{
    QAction* loadedOnly = command(QStringLiteral("dxBarBtnShowLoadedTablesOnly"));
    const bool initialised = m_state.fen && m_state.fen.ProjInit();
    updateCommandStates();
    if (!initialised)
        loadedOnly->setEnabled(false);
    loadedOnly->setChecked(initialised &&
                           TextToBool(m_state.fen.GetV(QStringLiteral("ShowLoadedTablesOnly")).toString()));
}

// ---------------------------------------------------------------- recent files

void TMainForm::loadRecentFiles()
{
    try {
        m_recentFiles = settings().readList(recentSection, maxRecentFiles);
    } catch (const std::exception&) {
        m_recentFiles.clear(); // an unreadable list starts empty
    }
    rebuildRecentMenu();
}

void TMainForm::saveRecentFiles()
{
    settings().writeList(recentSection, m_recentFiles, maxRecentFiles);
}

// Builds the menu anew from m_recentFiles, so it must run after each change of the list. The
// handlers hold their own copy of the path, because the list is reordered when an entry is opened.
void TMainForm::rebuildRecentMenu()
{
    QMenu* recent = menu(QStringLiteral("MRUList"));
    recent->clear();
    for (int index = 0; index < m_recentFiles.size(); ++index) {
        const QString file = m_recentFiles.at(index);
        // The path is inserted last, so a percent sign followed by a digit in it is not taken for
        // a placeholder. The first entry reads "&1 /work/shop.lum", with 1 as its access key.
        QAction* entry = recent->addAction(QStringLiteral("&%1 %2").arg(index + 1).arg(file));
        connect(entry, &QAction::triggered, this,
                [this, file] { guarded([this, file] { MRUListClick(file); }); });
    }
    recent->setEnabled(m_state.hasEngine() && !m_recentFiles.isEmpty());
}

// Moves the file to the front and stores the list at once: adding c to a, b, c gives c, a, b.
// Paths are compared exactly, so two spellings of one file are two entries.
void TMainForm::AddToMRU(const QString& fileName)
{
    // Runs from the end, so that removing an entry does not shift those still to be looked at.
    for (qsizetype index = m_recentFiles.size() - 1; index >= 0; --index)
        if (m_recentFiles.at(index) == fileName)
            m_recentFiles.removeAt(index);
    m_recentFiles.prepend(fileName);
    while (m_recentFiles.size() > maxRecentFiles)
        m_recentFiles.removeLast();
    saveRecentFiles();
    rebuildRecentMenu();
}

// The file is checked before the open project is closed, so an entry whose file is gone costs the
// user nothing. The entry itself stays in the list.
void TMainForm::MRUListClick(const QString& fileName)
{
    if (!QFileInfo(fileName).isFile()) {
        prompter().error(QStringLiteral("Project file ") + fileName + QStringLiteral(" does not exist."));
        return;
    }
    if (!CloseProj(false))
        return;
    OpenProjFile(fileName, -1);
    AddToMRU(fileName);
}

// ---------------------------------------------------------------- history and import

QString TMainForm::FormatCommitLine(const EngineCommitItem& entry)
{
    // A missing entry gives an empty line, which the history command refuses when it is selected.
    if (!entry)
        return {};
    QString message = entry.Message();
    const QString date = entry.CommitDateAsString();
    // A message that already ends with its date in brackets loses that part, so the date is not
    // shown twice. The space before the bracket stays.
    const QString ownDate = QLatin1Char('(') + date + QLatin1Char(')');
    if (message.endsWith(ownDate))
        message.chop(ownDate.size());
    return message + QLatin1Char('\t') + date + QLatin1Char('\t') + entry.Version();
}

// Lists the saved states of a project file and puts the file back to the chosen one. It works on
// the open project's file, or asks for one when the project has none yet.
void TMainForm::dxBarBtnHistoryClick()
{
    const EngineApp& fen = requireEngine();
    QString file = m_state.projectFile;
    if (file.isEmpty()) {
        const QString folder = GetDocumentsFolder() + QStringLiteral("Projects");
        FileDialogRequest request;
        request.title = tr("History");
        request.folder = ensureFolder(folder) ? folder : QString();
        request.filter = projectFilter;
        file = prompter().openFile(request);
        if (file.isEmpty())
            return;
    }
    if (!QFileInfo(file).isFile()) {
        prompter().error(file + QStringLiteral(" does not exist."));
        return;
    }
    // The flag tells a setting that is no number from a real 0, since toInt returns 0 for both.
    bool numeric = false;
    int maximum =
        readSetting(QStringLiteral("General"), QStringLiteral("MaxProjectBackupCount")).toInt(&numeric);
    if (!numeric)
        maximum = defaultHistoryCount;
    const int count = fen.GetProjectCommits(file, maximum);
    if (count == 0) {
        prompter().information(QStringLiteral("History of ") + file + QStringLiteral(" not found."));
        return;
    }

    const qelvo20::client::EngineProject project = fen.Project();
    TfrmCheckList dialog(this);
    dialog.setWindowTitle(tr("Project History (Select one to revert to)"));
    dialog.showList();
    QStringList lines;
    for (int position = 1; position <= count; ++position) {
        lines << FormatCommitLine(project.CommitItem(position));
        dialog.addLine(lines.constLast());
    }
    if (runDialog(dialog) != QDialog::Accepted)
        return;
    const int line = dialog.selectedLine();
    if (line < 0 || line >= lines.size() || lines.at(line).isEmpty())
        return;
    const EngineCommitItem entry = project.CommitItem(line + 1);
    if (!entry)
        return;
    // The entry belongs to the project object that closing replaces.
    const QString message = entry.Message();
    const QString commitId = entry.CommitId();
    if (prompter().ask(QStringLiteral("Revert project to '") + message + QStringLiteral("'?"),
                       MsgKind::Confirmation, {DlgButton::Ok, DlgButton::Cancel}) != DlgButton::Ok)
        return;

    // The open project is closed (with its save question) before the file is
    // reset: a save afterwards would write the old project over the revert.
    const bool wasOpen = m_state.hasProject() && sameFile(m_state.projectFile, file);
    // The test for wasOpen comes before this call because closing clears the project state it
    // reads.
    if (!CloseProj(false))
        return;
    if (fen.ResetProjectToCommit(file, commitId)) {
        OpenProjFile(file, -1);
        return;
    }
    QString text = QStringLiteral("Failed to revert project.");
    // Trimmed so that a reason made only of blanks does not add empty lines to the message.
    const QString reason = fen.ProjErr().trimmed();
    if (!reason.isEmpty())
        text += QStringLiteral("\n\n") + reason;
    prompter().error(text);
    // The file is as it was; the user gets the project back as it is there.
    if (wasOpen)
        OpenProjFile(file, -1);
}

void TMainForm::dxBarBtnImportClick()
{
    const EngineApp& fen = requireEngine();
    const QString folder = withTrailingSlash(platform::shellFolderPath(platform::ShellFolder::Documents)) +
                           QStringLiteral("Rondel/Projects");
    FileDialogRequest request;
    request.title = tr("Import");
    request.folder = ensureFolder(folder) ? folder : QString();
    request.filter = QStringLiteral("ASP.NET Project Files (*.dov *.DOV);;PHP Project Files (*.wis *.WIS);;"
                                    "ASP Project Files (*.hob *.HOB);;"
                                    "All Project Files (*.wis *.dov *.hob *.WIS *.DOV *.HOB)");
    const QString file = prompter().openFile(request);
    if (file.isEmpty())
        return;
    // The reports area goes first and can refuse the file; the engine is not asked to import
    // anything then.
    if (!m_reports->ImportReportProject(QStringLiteral("Import"), file))
        return;
    bool imported = false;
    {
        OverrideCursorScope cursor;
        imported = fen.ImportReportProj(file);
    }
    // Read once and used in two ways: as the error when the import failed, as a note when it
    // succeeded.
    const QString error = fen.Project().ProjErr();
    if (!imported) {
        // A failed import is said, not passed over: the user would otherwise
        // look for reports that never came.
        prompter().error(error);
        return;
    }
    // The reports came; what the engine says besides (reports it had to
    // rename) is a note, and the tree shows them either way.
    if (!error.isEmpty())
        prompter().information(error);
    DatabasePane::of(*this).BrowseData();
}

} // namespace tavrin
