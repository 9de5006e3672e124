// The project commands of the main window on the engine of the build (created
// by class id through the COM runtime) and sample projects written by the
// engine's fixture builder: new, open, save as, save a copy, close, the recent
// list, history and revert, import, and what the window shows of the engine's
// current table and field.

#include "app/databasearea.h"
#include "app/enginefactory.h"
#include "app/frmchecklist.h"
#include "app/frmproperties.h"
#include "app/mainform.h"

#include "offlinewindow.h"
#include "platform/registrystore.h"
#include "platform/secretstore.h"
#include "registeredengine.h"
#include "scriptedprompter.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>

using namespace tavrin;
using qelvo20::client::EngineTable;

namespace {

const QString general = QStringLiteral("Settings\\General");

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestProjectCommands : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void newProjectTakesFirstFreeName();
    void openShowsProjectAndCurrentSelection();
    void openFailureLeavesNoProject();
    void openWithUnopenedSecretsWarnsAndOpens();
    void openAsksToImportRelatedReports_data();
    void openAsksToImportRelatedReports();
    void openReportProjectCancelled();
    void openDialogOffersSiblingKinds_data();
    void openDialogOffersSiblingKinds();
    void recentEntryReopens();
    void saveAs_data();
    void saveAs();
    void saveAsOverExistingFile_data();
    void saveAsOverExistingFile();
    void saveCopyBecomesProjectFile();
    void saveNeverStoresGenerateAll();
    void closeDirtyProject_data();
    void closeDirtyProject();
    void closingWindowWithFailingSaveKeepsIt();
    void closeNeverSavedProjectCancelledSaveAs();
    void historyRevertAsksToCloseFirst_data();
    void historyRevertAsksToCloseFirst();
    void historyLinesAndNoSelection();
    void historyWithoutEntries();
    void importFailureIsShown();
    void propertiesOfCurrentTable();
    void gitRemoteOutOfReach();

private:
    std::unique_ptr<TMainForm> makeForm();
    // A copy of the sample project in a folder of its own; the path of its file.
    QString freshProject(const QString& folder, const QString& fileName = QStringLiteral("demo.lum"));
    void openProject(TMainForm& form, const QString& file);
    static EngineTable table(const TMainForm& form, const QString& name);
    static void setOrdersCaption(const TMainForm& form, const QString& caption);
    static QString ordersCaption(const TMainForm& form);

    QString m_scratch;
    QString m_sample;
    QString m_workingFolder;
    ScriptedPrompter m_prompter;
    std::unique_ptr<ComEngineFactory> m_factory;
    std::function<int(QDialog&)> m_runDialog;
};

void TestProjectCommands::initTestCase()
{
    m_scratch = qEnvironmentVariable("TAVRIN_TEST_SCRATCH");
    QVERIFY(!m_scratch.isEmpty());
    const registeredengine::ToolRun registration = registeredengine::registerEngine();
    QVERIFY2(registration.exitCode == 0, qPrintable(registration.errors));
    m_sample = QDir(m_scratch).filePath(QStringLiteral("sample/demo.lum"));
    const registeredengine::ToolRun sample = registeredengine::writeDemo(m_sample);
    QVERIFY2(sample.exitCode == 0, qPrintable(sample.errors));
    QCOMPARE(sample.output, m_sample);

    m_workingFolder = QDir(m_scratch).filePath(QStringLiteral("template/"));
    QVERIFY(writeFile(m_workingFolder + QStringLiteral("src/tavrincodebase.xml"),
                      "<?xml version=\"1.0\"?>\n<tavrin.codebase version=\"2023\"/>\n"));
    QVERIFY(writeFile(m_workingFolder + QStringLiteral("src/convert.xml"),
                      "<?xml version=\"1.0\"?>\n<vy-setting><section name=\"Convert\">"
                      "<setting name=\"Import charts\" id=\"ImportReportCharts\" type=\"BOOLEAN\" "
                      "value=\"True\"/></section></vy-setting>\n"));
    m_factory = std::make_unique<ComEngineFactory>();
}

void TestProjectCommands::cleanupTestCase()
{
    m_factory.reset();
}

void TestProjectCommands::init()
{
    m_prompter.clear();
    m_runDialog = nullptr;
    testing::resetOfflineSettings(m_workingFolder);
}

std::unique_ptr<TMainForm> TestProjectCommands::makeForm()
{
    MainFormServices services = testing::offlineServices(&m_prompter, m_factory.get());
    services.webEngineAvailable = [] { return true; };
    services.runDialog = [this](QDialog& dialog) {
        return m_runDialog ? m_runDialog(dialog) : int(QDialog::Rejected);
    };
    return testing::startForm(services, m_prompter);
}

QString TestProjectCommands::freshProject(const QString& folder, const QString& fileName)
{
    QDir dir(QDir(m_scratch).filePath(folder));
    dir.removeRecursively();
    dir.mkpath(QStringLiteral("."));
    QString file = dir.filePath(fileName);
    QFile::copy(m_sample, file);
    return file;
}

void TestProjectCommands::openProject(TMainForm& form, const QString& file)
{
    form.OpenProjFile(file, -1);
    QVERIFY2(form.state().hasProject(), qPrintable(m_prompter.messages().join(QLatin1Char('\n'))));
    m_prompter.clear();
}

EngineTable TestProjectCommands::table(const TMainForm& form, const QString& name)
{
    return form.state().fen.Project().DB().TableItem(name);
}

void TestProjectCommands::setOrdersCaption(const TMainForm& form, const QString& caption)
{
    table(form, QStringLiteral("Orders")).setTblCaption(caption);
}

QString TestProjectCommands::ordersCaption(const TMainForm& form)
{
    return table(form, QStringLiteral("Orders")).TblCaption();
}

void TestProjectCommands::newProjectTakesFirstFreeName()
{
    auto form = makeForm();
    const QString folder = form->GetDefaultProjectsFolder();
    const auto removeFiles = qScopeGuard([folder] { QDir(folder).removeRecursively(); });
    QVERIFY(writeFile(folder + QStringLiteral("project1.lum"), "x"));
    QVERIFY(writeFile(folder + QStringLiteral("project2.lum"), "x"));
    QVERIFY(!form->command(QStringLiteral("FileSaveItem"))->isEnabled());
    form->FileNew();
    QCOMPARE(form->state().projectName, QStringLiteral("project3"));
    QCOMPARE(form->state().project.ProjName(), QStringLiteral("project3"));
    QVERIFY(form->state().fen.ProjInit());
    QCOMPARE(form->windowTitle(), QStringLiteral("Tavrin 2023 - project3"));
    QVERIFY(form->command(QStringLiteral("FileSaveItem"))->isEnabled());
    QVERIFY(form->command(QStringLiteral("Close1"))->isEnabled());
    QCOMPARE(m_prompter.messages(), QStringList());
}

void TestProjectCommands::openShowsProjectAndCurrentSelection()
{
    auto form = makeForm();
    const QString file = freshProject(QStringLiteral("open"));
    form->OpenProjFile(file, -1);
    QCOMPARE(m_prompter.messages(), QStringList());
    QCOMPARE(form->state().projectName, QStringLiteral("demo"));
    QCOMPARE(form->state().projectFile, file);
    QCOMPARE(form->windowTitle(), QStringLiteral("Tavrin 2023 - demo [demo.lum]"));
    QVERIFY(!form->state().fen.IsDirty());
    QVERIFY(form->command(QStringLiteral("FileSaveItem"))->isEnabled());
    // The Database pane shows the project's objects and the status bar its database.
    QTreeWidget* tree = form->databaseArea().TreeView1();
    QCOMPARE(tree->topLevelItemCount(), 1);
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("demo"));
    QCOMPARE(form->state().projectObjects.kindOf(QStringLiteral("ActiveCustomers")), ObjectKind::View);
    QCOMPARE(form->statusPanel(1).label->text().trimmed(), QStringLiteral("demo"));

    // The status bar and the bookmarks follow the engine's current table and field.
    CurrentSelection* selection = form->currentSelection();
    selection->selectTable(QStringLiteral("Orders"));
    selection->selectField(QStringLiteral("OrderDate"));
    form->UpdateStatusBar(false);
    QCOMPARE(form->statusPanel(1).image, 4);
    QCOMPARE(form->statusPanel(2).label->text(), QStringLiteral("Orders"));
    QCOMPARE(form->statusPanel(3).label->text(), QStringLiteral("OrderDate"));
    QCOMPARE(form->statusPanel(3).image, 8);
    selection->selectField(QStringLiteral("OrderID"));
    form->UpdateStatusBar(false);
    QCOMPARE(form->statusPanel(3).image, 38);

    form->SetBookmark();
    form->SetBookmark();
    selection->selectTable(QStringLiteral("Customers"));
    selection->selectField(QStringLiteral("City"));
    form->GotoBookmark();
    form->GotoBookmark();
    QCOMPARE(form->GetCurrentTable().TblName(), QStringLiteral("Orders"));
    QCOMPARE(form->GetCurrentField().FldName(), QStringLiteral("OrderID"));
    QCOMPARE(form->state().bookmarks.depth(), 0);

    QVERIFY(form->CloseProj(false));
    QCOMPARE(tree->topLevelItemCount(), 0);
    QVERIFY(form->state().projectObjects.names().isEmpty());
    QCOMPARE(form->statusPanel(2).label->text(), QString());
    QVERIFY(!form->GetCurrentTable());
}

void TestProjectCommands::openFailureLeavesNoProject()
{
    auto form = makeForm();
    const QString file = QDir(m_scratch).filePath(QStringLiteral("broken/broken.lum"));
    QVERIFY(writeFile(file, "this is not a project"));
    form->OpenProjFile(file, -1);
    QCOMPARE(m_prompter.messages(MsgKind::Error).size(), 1);
    QVERIFY(!form->state().hasProject());
    QVERIFY(form->state().projectFile.isEmpty());
    QCOMPARE(form->windowTitle(), QStringLiteral("Tavrin 2023"));
    QVERIFY(!form->command(QStringLiteral("FileSaveItem"))->isEnabled());
}

void TestProjectCommands::openWithUnopenedSecretsWarnsAndOpens()
{
    const QString file = freshProject(QStringLiteral("secrets"));
    {
        auto form = makeForm();
        openProject(*form, file);
        form->state().fen.setGitPassword(QStringLiteral("kept secret"));
        QVERIFY(form->FileSave());
    }
    // The key that sealed the password is gone (another computer, say).
    QVERIFY(platform::SecretStore::instance().remove(QStringLiteral("Tavrin/ProjectSecretsKey")));
    auto form = makeForm();
    form->OpenProjFile(file, -1);
    QCOMPARE(m_prompter.messages(MsgKind::Error), QStringList());
    QCOMPARE(m_prompter.messages(MsgKind::Warning).size(), 1);
    QVERIFY(m_prompter.messages(MsgKind::Warning).first().contains(QLatin1String("could not be decrypted")));
    // Everything else is there, and the password can be entered again.
    QCOMPARE(form->state().projectName, QStringLiteral("demo"));
    QCOMPARE(form->windowTitle(), QStringLiteral("Tavrin 2023 - demo [demo.lum]"));
    QCOMPARE(form->state().fen.GitPassword(), QString());
    QVERIFY(table(*form, QStringLiteral("Orders")));
}

void TestProjectCommands::openAsksToImportRelatedReports_data()
{
    QTest::addColumn<bool>("import");
    QTest::newRow("no") << false;
    QTest::newRow("yes") << true;
}

void TestProjectCommands::openAsksToImportRelatedReports()
{
    QFETCH(bool, import);
    const QString file = freshProject(QStringLiteral("related"));
    QVERIFY(writeFile(QFileInfo(file).absolutePath() + QStringLiteral("/r.dov"), "<report/>"));
    QFile project(file);
    QVERIFY(project.open(QIODevice::Append));
    project.write("<!-- AppRelatedProject=\"r.dov\" -->\n");
    project.close();

    auto form = makeForm();
    m_prompter.answerButton(import ? DlgButton::Yes : DlgButton::No);
    QStringList options; // the captions of the import options dialogs
    m_runDialog = [&options](QDialog& dialog) {
        options.append(dialog.windowTitle());
        dialog.accept();
        return dialog.result();
    };
    form->OpenProjFile(file, -1);
    QCOMPARE(m_prompter.messages().value(0),
             QStringLiteral("Do you want to import reports from r.dov to this project?"));
    QCOMPARE(options, import ? QStringList{QStringLiteral("Import Rondel Project")} : QStringList());
    QCOMPARE(m_prompter.asked().size(), 1);
    // The confirmed options reach the engine with the choice to import.
    QCOMPARE(form->state().fen.GetV(QStringLiteral("ImportReportProject")).toBool(), import);
    QCOMPARE(form->state().fen.GetV(QStringLiteral("ImportReportCharts")).toString(),
             import ? QStringLiteral("True") : QString());
    QCOMPARE(m_prompter.unanswered(), 0);
    QCOMPARE(form->state().projectName, QStringLiteral("demo"));
}

void TestProjectCommands::openReportProjectCancelled()
{
    const QString file = QDir(m_scratch).filePath(QStringLiteral("reports/old.WIS"));
    QVERIFY(writeFile(file, "<report/>"));
    auto form = makeForm();
    QString caption;
    m_runDialog = [&caption](QDialog& dialog) {
        caption = dialog.windowTitle();
        return int(QDialog::Rejected);
    };
    form->OpenProjFile(file, -1);
    QCOMPARE(m_prompter.asked().size(), 0);
    QCOMPARE(caption, QStringLiteral("Open Rondel Project"));
    QVERIFY(!form->state().hasProject());
    QCOMPARE(form->windowTitle(), QStringLiteral("Tavrin 2023"));
}

void TestProjectCommands::openDialogOffersSiblingKinds_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("open") << "FileOpenItem";
    QTest::newRow("open without auto sync") << "FileOpenItem2";
}

void TestProjectCommands::openDialogOffersSiblingKinds()
{
    QFETCH(QString, command);
    const QString file = freshProject(QStringLiteral("open-dialog-") + command);
    auto form = makeForm();
    m_prompter.answerText(file);
    form->command(command)->trigger();
    QCOMPARE(m_prompter.asked().size(), 1);
    const auto& request = m_prompter.asked().first();
    QCOMPARE(request.kind, ScriptedPrompter::Kind::OpenFile);
    QCOMPARE(request.file.title, QStringLiteral("Open"));
    QVERIFY2(request.file.folder.endsWith(QStringLiteral("Tavrin/Projects")),
             qPrintable(request.file.folder));
    QVERIFY(QFileInfo(request.file.folder).isDir());
    const QStringList kinds = request.file.filter.split(QStringLiteral(";;"));
    QCOMPARE(kinds.size(), 4);
    QVERIFY(kinds.at(0).startsWith(QStringLiteral("ASP.NET Project Files")));
    QVERIFY(kinds.at(1).startsWith(QStringLiteral("PHP Project Files")));
    QVERIFY(kinds.at(2).startsWith(QStringLiteral("ASP Project Files")));
    QVERIFY(kinds.at(3).startsWith(QStringLiteral("All Project Files")));
    for (const char* pattern : {"*.lum", "*.dov", "*.kel", "*.wis", "*.fen", "*.hob", "*.ryt"})
        QVERIFY2(kinds.at(3).contains(QString::fromLatin1(pattern)), pattern);

    QCOMPARE(m_prompter.messages(MsgKind::Error), QStringList());
    QCOMPARE(form->state().projectFile, file);
    QCOMPARE(form->windowTitle(), QStringLiteral("Tavrin 2023 - demo [demo.lum]"));
    QCOMPARE(form->recentFiles().value(0), file);
    QCOMPARE(platform::RegistryStore::instance().readString(platform::RegRoot::CurrentUser,
                                                            TMainForm::settingsPath() + general,
                                                            QStringLiteral("ProjectsFolder")),
             QFileInfo(file).absolutePath());
}

void TestProjectCommands::recentEntryReopens()
{
    auto form = makeForm();
    const QString first = freshProject(QStringLiteral("recent1"));
    const QString second = freshProject(QStringLiteral("recent2"), QStringLiteral("other.lum"));
    form->AddToMRU(first);
    form->AddToMRU(second);
    form->MRUListClick(first);
    QCOMPARE(form->state().projectFile, first);
    QCOMPARE(form->recentFiles().mid(0, 2), (QStringList{first, second}));
    // Reopening from the list closes the open project first.
    setOrdersCaption(*form, QStringLiteral("changed"));
    m_prompter.answerButton(DlgButton::No);
    form->MRUListClick(second);
    QCOMPARE(m_prompter.messages(),
             QStringList{QStringLiteral("Do you want to save the current project demo?")});
    QCOMPARE(form->state().projectFile, second);
    QCOMPARE(form->windowTitle(), QStringLiteral("Tavrin 2023 - demo [other.lum]"));
    QVERIFY(ordersCaption(*form) != QLatin1String("changed"));
}

void TestProjectCommands::saveAs_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written"); // empty: refused
    QTest::newRow("name") << "Demo"
                          << "Demo.lum";
    QTest::newRow("upper-case extension") << "Demo.LUM"
                                          << "Demo.LUM";
    QTest::newRow("blank refused") << "my project.lum"
                                   << "";
    QTest::newRow("leading digit refused") << "2demo"
                                           << "";
}

void TestProjectCommands::saveAs()
{
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    auto form = makeForm();
    form->FileNew();
    const QString idBefore = form->state().project.ProjID();
    const QString folder = QDir(m_scratch).filePath(QStringLiteral("saveas-") + QTest::currentDataTag());
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    m_prompter.answerText(QDir(folder).filePath(chosen));
    const bool saved = form->SaveProjAs();
    QCOMPARE(m_prompter.asked().first().file.fileName, QStringLiteral("project1"));
    if (written.isEmpty()) {
        QVERIFY(!saved);
        QCOMPARE(m_prompter.messages(MsgKind::Error).size(), 1);
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
        QCOMPARE(form->state().projectName, QStringLiteral("project1"));
        QCOMPARE(form->state().project.ProjID(), idBefore);
        return;
    }
    QVERIFY(saved);
    const QString file = QDir(folder).filePath(written);
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{written});
    QCOMPARE(form->state().projectName, QStringLiteral("Demo"));
    QCOMPARE(form->state().project.ProjName(), QStringLiteral("Demo"));
    QVERIFY(form->state().project.ProjID() != idBefore);
    QCOMPARE(form->state().projectFile, file);
    QCOMPARE(form->windowTitle(), QStringLiteral("Tavrin 2023 - Demo [") + written + QLatin1Char(']'));
    QCOMPARE(form->recentFiles().value(0), file);
    QVERIFY(!form->state().fen.IsDirty());
}

void TestProjectCommands::saveAsOverExistingFile_data()
{
    QTest::addColumn<DlgButton>("answer");
    QTest::newRow("cancel") << DlgButton::Cancel;
    QTest::newRow("overwrite") << DlgButton::Ok;
}

void TestProjectCommands::saveAsOverExistingFile()
{
    QFETCH(DlgButton, answer);
    auto form = makeForm();
    const QString file = freshProject(QStringLiteral("existing-a"));
    const QString other = freshProject(QStringLiteral("existing-b"), QStringLiteral("other.lum"));
    const QByteArray otherBefore = fileBytes(other);
    openProject(*form, file);
    const QString idBefore = form->state().project.ProjID();

    m_prompter.answerText(other);
    m_prompter.answerButton(answer);
    const bool saved = form->SaveProjAs();
    QCOMPARE(m_prompter.messages(MsgKind::Warning),
             QStringList{other + QStringLiteral(" already exists. Do you want to overwrite it?")});
    if (answer == DlgButton::Cancel) {
        QVERIFY(!saved);
        QCOMPARE(form->state().projectName, QStringLiteral("demo"));
        QCOMPARE(form->state().project.ProjName(), QStringLiteral("demo"));
        QCOMPARE(form->state().project.ProjID(), idBefore);
        QCOMPARE(form->state().projectFile, file);
        QCOMPARE(form->windowTitle(), QStringLiteral("Tavrin 2023 - demo [demo.lum]"));
        QCOMPARE(fileBytes(other), otherBefore);
        QVERIFY(!form->state().fen.IsDirty());
    } else {
        QVERIFY(saved);
        QCOMPARE(form->state().projectName, QStringLiteral("other"));
        QVERIFY(form->state().project.ProjID() != idBefore);
        QCOMPARE(form->windowTitle(), QStringLiteral("Tavrin 2023 - other [other.lum]"));
        QVERIFY(fileBytes(other).contains("other"));
        QVERIFY(fileBytes(other) != otherBefore);
    }
}

void TestProjectCommands::saveCopyBecomesProjectFile()
{
    auto form = makeForm();
    const QString file = freshProject(QStringLiteral("copy"));
    openProject(*form, file);
    const QByteArray original = fileBytes(file);
    const QString copy = QFileInfo(file).absolutePath() + QStringLiteral("/copy.lum");
    m_prompter.answerText(QFileInfo(file).absolutePath() + QStringLiteral("/copy"));
    form->dxBarBtnSaveCopyClick();
    QCOMPARE(m_prompter.asked().first().file.title, QStringLiteral("Save a Copy"));
    QVERIFY(QFileInfo(copy).isFile());
    QCOMPARE(form->state().projectName, QStringLiteral("demo"));
    QCOMPARE(form->state().projectFile, copy);
    QCOMPARE(form->windowTitle(), QStringLiteral("Tavrin 2023 - demo [copy.lum]"));

    // The next Save writes the copy; the original stays as it was.
    setOrdersCaption(*form, QStringLiteral("Saved into the copy"));
    QVERIFY(form->FileSave());
    QVERIFY(fileBytes(copy).contains("Saved into the copy"));
    QCOMPARE(fileBytes(file), original);
}

void TestProjectCommands::saveNeverStoresGenerateAll()
{
    const QString file = freshProject(QStringLiteral("genall"));
    auto form = makeForm();
    openProject(*form, file);
    form->state().fen.setGenAll(true);
    QVERIFY(form->FileSave());
    QVERIFY(form->state().fen.GenAll()); // the choice of this run stays
    QVERIFY(!fileBytes(file).isEmpty());

    auto reopened = makeForm();
    openProject(*reopened, file);
    QVERIFY(!reopened->state().fen.GenAll());
}

void TestProjectCommands::closeDirtyProject_data()
{
    QTest::addColumn<DlgButton>("answer");
    QTest::addColumn<bool>("saveFails");
    QTest::addColumn<bool>("closed");
    QTest::newRow("yes, save fails") << DlgButton::Yes << true << false;
    QTest::newRow("yes, saved") << DlgButton::Yes << false << true;
    QTest::newRow("no") << DlgButton::No << false << true;
    QTest::newRow("cancel") << DlgButton::Cancel << false << false;
}

void TestProjectCommands::closeDirtyProject()
{
    QFETCH(DlgButton, answer);
    QFETCH(bool, saveFails);
    QFETCH(bool, closed);
    const QString file = freshProject(QStringLiteral("close-%1-%2").arg(int(answer)).arg(int(saveFails)));
    const QByteArray before = fileBytes(file);
    auto form = makeForm();
    openProject(*form, file);
    setOrdersCaption(*form, QStringLiteral("Changed before closing"));
    QVERIFY(form->state().fen.IsDirty());
    const QString folder = QFileInfo(file).absolutePath();
    if (saveFails) {
        // The project's folder is replaced by a plain file: no save can reach it.
        QVERIFY(QDir().rename(folder, folder + QStringLiteral(".moved")));
        QVERIFY(writeFile(folder, "in the way"));
    }

    m_prompter.answerButton(answer);
    QCOMPARE(form->CloseProj(false), closed);
    QCOMPARE(m_prompter.messages(MsgKind::Confirmation),
             QStringList{QStringLiteral("Do you want to save the current project demo?")});
    QCOMPARE(m_prompter.asked().first().message.buttons,
             (DlgButtons{DlgButton::Yes, DlgButton::No, DlgButton::Cancel}));
    QCOMPARE(form->state().hasProject(), !closed);
    QCOMPARE(form->state().fen.ProjInit(), !closed);
    if (saveFails) {
        QCOMPARE(m_prompter.messages(MsgKind::Error).size(), 1);
        QVERIFY(m_prompter.messages(MsgKind::Error).first().contains(QLatin1String("could not be saved")));
        // Everything is still there to be saved elsewhere.
        QCOMPARE(ordersCaption(*form), QStringLiteral("Changed before closing"));
        QVERIFY(form->state().fen.IsDirty());
        QCOMPARE(form->windowTitle(), QStringLiteral("Tavrin 2023 - demo [demo.lum]"));
        return;
    }
    QCOMPARE(m_prompter.messages(MsgKind::Error), QStringList());
    if (closed) {
        QCOMPARE(form->windowTitle(), QStringLiteral("Tavrin 2023"));
        QVERIFY(!form->command(QStringLiteral("FileSaveItem"))->isEnabled());
    }
    const bool written = fileBytes(file).contains("Changed before closing");
    QCOMPARE(written, answer == DlgButton::Yes);
    if (answer != DlgButton::Yes)
        QCOMPARE(fileBytes(file), before);
}

void TestProjectCommands::closingWindowWithFailingSaveKeepsIt()
{
    const QString file = freshProject(QStringLiteral("close-window"));
    auto form = makeForm();
    form->show();
    openProject(*form, file);
    setOrdersCaption(*form, QStringLiteral("Unsaved"));
    const QString folder = QFileInfo(file).absolutePath();
    QVERIFY(QDir().rename(folder, folder + QStringLiteral(".moved")));
    QVERIFY(writeFile(folder, "in the way"));

    m_prompter.answerButton(DlgButton::Yes);
    QVERIFY(!form->close());
    QVERIFY(form->isVisible());
    QVERIFY(form->state().hasProject());
    QCOMPARE(ordersCaption(*form), QStringLiteral("Unsaved"));
    QCOMPARE(m_prompter.messages(MsgKind::Error).size(), 1);

    // With the folder back, the same question saves and the window goes.
    QFile::remove(folder);
    QVERIFY(QDir().rename(folder + QStringLiteral(".moved"), folder));
    m_prompter.answerButton(DlgButton::Yes);
    QVERIFY(form->close());
    QVERIFY(fileBytes(file).contains("Unsaved"));
}

void TestProjectCommands::closeNeverSavedProjectCancelledSaveAs()
{
    auto form = makeForm();
    form->FileNew();
    form->state().project.setAutoSync(true);
    QVERIFY(form->state().fen.IsDirty());
    m_prompter.answerButton(DlgButton::Yes);
    m_prompter.answerCancel();
    QVERIFY(!form->CloseProj(false));
    QCOMPARE(m_prompter.asked().size(), 2);
    QCOMPARE(m_prompter.asked().at(1).kind, ScriptedPrompter::Kind::SaveFile);
    QCOMPARE(form->state().projectName, QStringLiteral("project1"));
    QVERIFY(form->state().project.AutoSync());
}

void TestProjectCommands::historyRevertAsksToCloseFirst_data()
{
    QTest::addColumn<DlgButton>("saveAnswer");
    QTest::addColumn<QString>("captionAfter");
    QTest::addColumn<QByteArray>("fileHolds");
    QTest::newRow("no: reverted") << DlgButton::No << "First" << QByteArray("First");
    QTest::newRow("yes: saved, then reverted") << DlgButton::Yes << "First" << QByteArray("First");
    QTest::newRow("cancel: nothing reverted") << DlgButton::Cancel << "Unsaved" << QByteArray("Second");
}

void TestProjectCommands::historyRevertAsksToCloseFirst()
{
    QFETCH(DlgButton, saveAnswer);
    QFETCH(QString, captionAfter);
    QFETCH(QByteArray, fileHolds);
    const QString file = freshProject(QStringLiteral("history-") + QString::number(int(saveAnswer)));
    auto form = makeForm();
    openProject(*form, file);
    form->state().fen.setUseProjectVersioning(true);
    setOrdersCaption(*form, QStringLiteral("First"));
    QVERIFY(form->FileSave());
    setOrdersCaption(*form, QStringLiteral("Second"));
    QVERIFY(form->FileSave());
    setOrdersCaption(*form, QStringLiteral("Unsaved"));
    m_prompter.clear();

    QStringList lines;
    m_runDialog = [&lines](QDialog& dialog) {
        auto& list = static_cast<TfrmCheckList&>(dialog);
        for (int i = 0; i < list.lineCount(); ++i)
            lines << list.ItemList2()->topLevelItem(i)->text(0);
        list.selectLine(1); // the older entry: newest come first
        return int(QDialog::Accepted);
    };
    m_prompter.answerButton(DlgButton::Ok);
    m_prompter.answerButton(saveAnswer);
    form->dxBarBtnHistoryClick();

    QCOMPARE(lines.size(), 2);
    const QStringList asked = m_prompter.messages();
    QCOMPARE(asked.size(), 2);
    QVERIFY2(asked.at(0).startsWith(QStringLiteral("Revert project to 'Saved demo (")),
             qPrintable(asked.at(0)));
    QCOMPARE(asked.at(1), QStringLiteral("Do you want to save the current project demo?"));
    QCOMPARE(m_prompter.unanswered(), 0);

    QVERIFY(fileBytes(file).contains(fileHolds));
    QVERIFY(form->state().hasProject());
    QCOMPARE(ordersCaption(*form), captionAfter);
    QCOMPARE(form->state().fen.IsDirty(), saveAnswer == DlgButton::Cancel);
    QCOMPARE(form->windowTitle(), QStringLiteral("Tavrin 2023 - demo [demo.lum]"));
}

void TestProjectCommands::historyLinesAndNoSelection()
{
    const QString file = freshProject(QStringLiteral("history-lines"));
    auto form = makeForm();
    openProject(*form, file);
    form->state().fen.setUseProjectVersioning(true);
    setOrdersCaption(*form, QStringLiteral("Only"));
    QVERIFY(form->FileSave());
    const QByteArray saved = fileBytes(file);

    QString caption;
    QStringList columns;
    m_runDialog = [&](QDialog& dialog) {
        auto& list = static_cast<TfrmCheckList&>(dialog);
        caption = list.windowTitle();
        QTreeWidgetItem* line = list.ItemList2()->topLevelItem(0);
        for (int column = 0; column < 3; ++column)
            columns << line->text(column);
        return int(QDialog::Accepted); // OK without picking a line
    };
    form->dxBarBtnHistoryClick();
    QCOMPARE(caption, QStringLiteral("Project History (Select one to revert to)"));
    QCOMPARE(columns.size(), 3);
    // The message loses its own date in parentheses; the blank before it stays.
    QCOMPARE(columns.at(0), QStringLiteral("Saved demo "));
    QVERIFY(QDateTime::fromString(columns.at(1), QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid());
    QCOMPARE(columns.at(2), QStringLiteral("1"));
    QCOMPARE(m_prompter.messages(), QStringList());
    QCOMPARE(fileBytes(file), saved);
    QVERIFY(form->state().hasProject());
}

void TestProjectCommands::historyWithoutEntries()
{
    const QString file = freshProject(QStringLiteral("history-none"));
    auto form = makeForm();
    openProject(*form, file);
    bool dialogShown = false;
    m_runDialog = [&dialogShown](QDialog&) {
        dialogShown = true;
        return int(QDialog::Rejected);
    };
    form->dxBarBtnHistoryClick();
    QCOMPARE(m_prompter.messages(MsgKind::Information),
             QStringList{QStringLiteral("History of ") + file + QStringLiteral(" not found.")});
    QVERIFY(!dialogShown);
}

void TestProjectCommands::importFailureIsShown()
{
    const QString file = freshProject(QStringLiteral("import"));
    const QString report = QDir(m_scratch).filePath(QStringLiteral("import/reports.dov"));
    QVERIFY(writeFile(report, "<report/>"));
    auto form = makeForm();
    openProject(*form, file);
    m_prompter.answerText(report);
    m_runDialog = [](QDialog& dialog) {
        dialog.accept();
        return dialog.result();
    };
    form->dxBarBtnImportClick();
    QCOMPARE(m_prompter.asked().first().kind, ScriptedPrompter::Kind::OpenFile);
    QVERIFY(m_prompter.asked().first().file.folder.endsWith(QStringLiteral("Rondel/Projects")));
    QCOMPARE(m_prompter.messages(MsgKind::Error).size(), 1);
    QVERIFY2(m_prompter.messages(MsgKind::Error).first().contains(QLatin1String("report project")),
             qPrintable(m_prompter.messages(MsgKind::Error).first()));
    QVERIFY(form->state().hasProject());
}

void TestProjectCommands::propertiesOfCurrentTable()
{
    const QString file = freshProject(QStringLiteral("properties"));
    auto form = makeForm();
    openProject(*form, file);
    QVERIFY(!form->ShowObjectProperties(QString(), QString()));

    form->state().projectObjects.append(QStringLiteral("ActiveCustomers"), ObjectKind::View);
    form->currentSelection()->selectTable(QStringLiteral("ActiveCustomers"));
    const std::optional<ObjectVariables> object = form->currentObjectVariables();
    QVERIFY(object);
    QCOMPARE(object->name, QStringLiteral("ActiveCustomers"));
    QCOMPARE(object->tableType, QStringLiteral("VIEW"));
    QCOMPARE(object->imageIndex, 27);
    QVERIFY(!object->variable.isEmpty());
    QCOMPARE(object->fields.size(), 2);
    QCOMPARE(object->fields.at(1).first, QStringLiteral("CompanyName"));
    QVERIFY(!object->fields.at(1).second.isEmpty());

    QString title;
    bool sqlShown = false;
    bool errorShown = true;
    m_runDialog = [&](QDialog& dialog) {
        auto& properties = static_cast<TfrmProperties&>(dialog);
        properties.FormShow();
        title = properties.windowTitle();
        sqlShown = properties.isPageShown(QStringLiteral("SQL"));
        errorShown = properties.isPageShown(QStringLiteral("Error"));
        return int(QDialog::Rejected);
    };
    QVERIFY(
        form->ShowObjectProperties(QStringLiteral("SELECT * FROM Customers WHERE Active = 1"), QString()));
    QCOMPARE(title, QStringLiteral("Properties - ActiveCustomers"));
    QVERIFY(sqlShown);
    QVERIFY(!errorShown);
}

void TestProjectCommands::gitRemoteOutOfReach()
{
    const QString file = freshProject(QStringLiteral("git"));
    auto form = makeForm();
    openProject(*form, file);
    QVERIFY(!form->menu(QStringLiteral("GitMenu"))->isEnabled());
    const qelvo20::client::EngineApp& fen = form->state().fen;
    // A remote that cannot be reached: a folder that is not there.
    fen.setGitRemoteUrl(QDir(m_scratch).filePath(QStringLiteral("no such remote.git")));
    fen.setGitUserName(QStringLiteral("demo"));
    fen.setGitPassword(QStringLiteral("secret"));
    fen.setGitAutoFetch(true);
    QVERIFY(form->FileSave()); // saving applies the git settings again

    QVERIFY(form->menu(QStringLiteral("GitMenu"))->isEnabled());
    QVERIFY(!form->statusPanel(0).widget->isHidden());
    // The failed fetch leaves the status empty with git's reason, and the timer
    // tries again later: the remote may be back by then.
    QCOMPARE(form->statusPanel(0).label->text(), QString());
    QVERIFY(!form->statusPanel(0).widget->toolTip().isEmpty());
    QVERIFY(form->timer(QStringLiteral("FetchTimer"))->isActive());
    QCOMPARE(form->timer(QStringLiteral("FetchTimer"))->interval(), 180000);
    QCOMPARE(m_prompter.messages(), QStringList());

    QVERIFY(form->CloseProj(false));
    QVERIFY(!form->menu(QStringLiteral("GitMenu"))->isEnabled());
    QVERIFY(form->statusPanel(0).widget->isHidden());
    QVERIFY(!form->timer(QStringLiteral("FetchTimer"))->isActive());
}

QTEST_MAIN(TestProjectCommands)
#include "tst_projectcommands.moc"
