// The Tools menu's setting commands on a window with the engine of the build:
// advanced settings from a setting definition, the package lists, the global
// scripts and style sheets, and the menu's enabling.

#include "app/enginefactory.h"
#include "app/fieldsgridarea.h"
#include "app/frmcodeeditor.h"
#include "app/frmsetting.h"
#include "app/generationarea.h"
#include "app/mainform.h"
#include "app/toolscommands.h"

#include "database/data/proxysettings.h"
#include "engine/secretkeys.h"
#include "offlinewindow.h"
#include "platform/registrystore.h"
#include "platform/secretstore.h"
#include "platform/settingsstore.h"
#include "registeredengine.h"
#include "scriptedprompter.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTest>

#include <functional>
#include <memory>

using namespace tavrin;
using widgets::VerticalGrid;

namespace {

// The tests share this section path. They read and write values with it directly, and pass it
// through keyPath() where the full registry key is needed.
const QString general = QStringLiteral("Settings\\General");

// Written to src/settings.xml once for the whole run. The id is the name findRow() looks up and
// the name attribute is the caption shown to the user, so MaxRecent appears as "Recent files" in
// an error. Only MaxRecent has a type, and only CodeEditor has a fixed choice of options.
const QByteArray definition = R"xml(<?xml version="1.0"?>
<vy-setting name="settings">
  <section name="General">
    <setting id="RtlLanguagePattern" name="RTL languages" value="^(ar|he)"/>
    <setting id="MaxRecent" name="Recent files" type="Integer"/>
    <setting id="CodeEditor" name="Code editor" options="Default,Built-in"/>
    <setting id="TeamEncryptionKey" name="Team key"/>
    <setting id="ProxyPassword" name="Proxy password"/>
    <setting id="AutoUpdateValues" name="Auto-update values"/>
  </section>
  <section name="Project">
    <setting id="ProjName" name="Project name"/>
    <setting id="HttpSysPort" name="Port"/>
  </section>
</vy-setting>
)xml";

} // namespace

// Each test builds its own window, but the scratch folder, the sample project, the prompter and
// the engine factory are shared by all of them. A test queues its dialog answer first and triggers
// the menu command afterwards, because the command runs the dialog before it returns.
class TestToolsCommands : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void settingsFile_data();
    void settingsFile();
    void advancedSettingsWriteEveryRow();
    void badIntegerWritesNothing();
    void missingDefinition();
    void packageLists();
    void onlyStyleSheetsEdited();
    void toolsMenuEnabling();

private:
    std::unique_ptr<TMainForm> makeForm();
    void openProject(TMainForm& form);
    // Answers the next dialog: edit runs on it, then OK.
    void answerDialog(const std::function<void(QDialog&)>& edit) { m_edit = edit; }
    // Static, so the dialog lambdas can call it without capturing the test object.
    static void setRow(TfrmSetting& dialog, const QString& name, const QVariant& value);

    QString m_scratch;
    QString m_sample;
    // Ends with a slash, because file names are appended to it by plain concatenation.
    QString m_workingFolder;
    ScriptedPrompter m_prompter;
    std::unique_ptr<ComEngineFactory> m_factory;
    // Holds the answer for one dialog only. While it is empty, a dialog that opens is cancelled.
    std::function<void(QDialog&)> m_edit;
};

void TestToolsCommands::initTestCase()
{
    // Every file of the run goes below this folder, so a missing variable stops the run before
    // anything is written.
    m_scratch = qEnvironmentVariable("TAVRIN_TEST_SCRATCH");
    QVERIFY(!m_scratch.isEmpty());
    const registeredengine::ToolRun registration = registeredengine::registerEngine();
    QVERIFY2(registration.exitCode == 0, qPrintable(registration.errors));
    m_sample = QDir(m_scratch).filePath(QStringLiteral("sample/demo.lum"));
    const registeredengine::ToolRun sample = registeredengine::writeDemo(m_sample);
    QVERIFY2(sample.exitCode == 0, qPrintable(sample.errors));
    m_workingFolder = QDir(m_scratch).filePath(QStringLiteral("template/"));
    // Opening a file for writing does not create its folders, so src has to exist first.
    QVERIFY(QDir().mkpath(m_workingFolder + QStringLiteral("src")));
    QFile file(m_workingFolder + QStringLiteral("src/settings.xml"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(definition);
    // Closing flushes the text to disk before a form reads the definition.
    file.close();
    m_factory = std::make_unique<ComEngineFactory>();
}

void TestToolsCommands::cleanupTestCase()
{
    // Releases the factory as the last step of the run instead of leaving it to the destructor of
    // the test object.
    m_factory.reset();
}

// Runs before each test function and again before each data row, so no messages or settings carry
// over from one to the next.
void TestToolsCommands::init()
{
    m_prompter.clear();
    // Drops an answer that an earlier test queued but no dialog used; otherwise it would run on
    // the wrong dialog here.
    m_edit = nullptr;
    testing::resetOfflineSettings(m_workingFolder);
}

std::unique_ptr<TMainForm> TestToolsCommands::makeForm()
{
    // The services get plain pointers to the prompter and the factory. Both are members of the
    // test object, so they outlive the form that a test holds in a local variable.
    MainFormServices services = testing::offlineServices(&m_prompter, m_factory.get());
    services.runDialog = [this](QDialog& dialog) {
        if (!m_edit)
            return int(QDialog::Rejected);
        // The answer is taken out before it runs, so a second dialog, even one opened from within
        // the edit, finds nothing queued and is rejected.
        const auto edit = std::exchange(m_edit, nullptr);
        edit(dialog);
        // A failed check inside the edit leaves only the lambda. The dialog still counts as
        // accepted and the command goes on to store its values.
        return int(QDialog::Accepted);
    };
    return testing::startForm(services, m_prompter);
}

void TestToolsCommands::openProject(TMainForm& form)
{
    // The tests change the project, so each call works on a fresh copy and leaves the sample as it
    // was written.
    const QString file = QDir(m_scratch).filePath(QStringLiteral("run/demo.lum"));
    QDir().mkpath(QFileInfo(file).absolutePath());
    // QFile::copy does not overwrite, so the copy of the previous test has to go first.
    QFile::remove(file);
    QVERIFY(QFile::copy(m_sample, file));
    // The copy takes over the permissions of the sample; this makes it writable for the owner
    // whatever those were.
    QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    form.OpenProjFile(file, -1);
    // A failed check returns from this helper only, and the calling test continues with its next
    // line.
    QVERIFY(form.state().hasProject());
    // Messages from opening the project are dropped, so that a test can compare the whole list
    // with what its own command reported.
    m_prompter.clear();
}

void TestToolsCommands::setRow(TfrmSetting& dialog, const QString& name, const QVariant& value)
{
    // Looks the row up by setting id, not by caption. An unknown id fails the test with that id in
    // the message.
    const widgets::VerticalGridRow row = dialog.vgSetting()->findRow(name);
    QVERIFY2(row, qPrintable(name));
    dialog.vgSetting()->setValue(row, value);
}

void TestToolsCommands::settingsFile_data()
{
    QTest::addColumn<QString>("gitPath");
    QTest::addColumn<QString>("configFile");
    QTest::addColumn<QString>("file");
    // Set while the table is built, so the variable exists by the time the "expanded" row runs.
    qputenv("TAVRIN_TOOLS_HOME", "/home/ann");
    QTest::newRow("working folder") << "/work/"
                                    << ""
                                    << "/work/src/settings.xml";
    QTest::newRow("GitPath wins over ConfigFile") << "/work/"
                                                  << "/etc/mine.xml"
                                                  << "/work/src/settings.xml";
    QTest::newRow("ConfigFile") << ""
                                << "/etc/mine.xml"
                                << "/etc/mine.xml";
    QTest::newRow("expanded") << ""
                              << "%TAVRIN_TOOLS_HOME%/mine.xml"
                              << "/home/ann/mine.xml";
}

void TestToolsCommands::settingsFile()
{
    QFETCH(QString, gitPath);
    QFETCH(QString, configFile);
    QFETCH(QString, file);
    // The git path is passed as both the first and the third argument, so these rows do not tell
    // the two apart.
    QCOMPARE(AdvancedSettingsFile(gitPath, configFile, gitPath), file);
}

// Fills eight rows in one dialog and then follows each value to its place: the registry, the
// project, the secret store or the fields grid.
void TestToolsCommands::advancedSettingsWriteEveryRow()
{
    auto form = makeForm();
    openProject(*form);
    platform::SettingsStore& settings = form->settings();
    answerDialog([](QDialog& dialog) {
        auto& settingDialog = static_cast<TfrmSetting&>(dialog);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Advanced Settings"));
        QCOMPARE(settingDialog.Help, QStringLiteral("tools.html#custom"));
        setRow(settingDialog, QStringLiteral("RtlLanguagePattern"), QStringLiteral("^(fa)"));
        setRow(settingDialog, QStringLiteral("MaxRecent"), 12);
        setRow(settingDialog, QStringLiteral("CodeEditor"), QStringLiteral("Built-in"));
        setRow(settingDialog, QStringLiteral("TeamEncryptionKey"), QStringLiteral("team-key-1"));
        setRow(settingDialog, QStringLiteral("ProxyPassword"), QStringLiteral("proxy-pw"));
        setRow(settingDialog, QStringLiteral("ProjName"), QStringLiteral("renamed"));
        setRow(settingDialog, QStringLiteral("HttpSysPort"), QStringLiteral("5050"));
        setRow(settingDialog, QStringLiteral("AutoUpdateValues"), QStringLiteral("Now,Today"));
    });
    form->command(QStringLiteral("dxBarBtnCustomSettings"))->trigger();

    QCOMPARE(settings.readString(general, QStringLiteral("RtlLanguagePattern")), QStringLiteral("^(fa)"));
    // The comma list is split and gets an empty first entry, so "Now,Today" becomes three items.
    QCOMPARE(form->fieldsGrid().autoUpdateValues(), (QStringList{QString(), "Now", "Today"}));
    const auto stored = settings.registry().readValue(platform::RegRoot::CurrentUser,
                                                      settings.keyPath(general), QStringLiteral("MaxRecent"));
    // An Integer setting has to be stored as a number, not as the text "12".
    QVERIFY(stored && stored->type == platform::RegValueType::DWord && stored->number == 12);
    // Rows of the Project section end up in the open project. The name has to change in the form
    // state and in the engine project alike.
    QCOMPARE(form->state().fen.GetV(QStringLiteral("HttpSysPort")).toString(), QStringLiteral("5050"));
    QCOMPARE(form->state().projectName, QStringLiteral("renamed"));
    QCOMPARE(form->state().project.ProjName(), QStringLiteral("renamed"));
    // The secrets are in the secret store only.
    QCOMPARE(qelvo::TeamKeys::read(platform::SecretStore::instance(), settings.registry(),
                                   QStringLiteral("demo.lum")),
             QStringLiteral("team-key-1"));
    QCOMPARE(platform::SecretStore::instance().read(ProxyPasswordSecretName(settings.keyPath(general))),
             std::optional<QString>(QStringLiteral("proxy-pw")));
    // Goes through all values of the section, so a secret written there under an unexpected name
    // is found too.
    for (const QString& name : settings.valueNames(general))
        QVERIFY2(!settings.readString(general, name).contains(QLatin1String("team-key-1")) &&
                     !settings.readString(general, name).contains(QLatin1String("proxy-pw")),
                 qPrintable(name));
    // One restart notice for the changed code editor.
    QCOMPARE(m_prompter.messages(), QStringList{QStringLiteral("Please close Tavrin and open again.")});
}

// One bad row has to hold back the good ones as well. The valid rows lie in both sections, so this
// fails if values are written before all of them are checked.
void TestToolsCommands::badIntegerWritesNothing()
{
    auto form = makeForm();
    openProject(*form);
    answerDialog([](QDialog& dialog) {
        auto& settingDialog = static_cast<TfrmSetting&>(dialog);
        setRow(settingDialog, QStringLiteral("RtlLanguagePattern"), QStringLiteral("^(fa)"));
        setRow(settingDialog, QStringLiteral("MaxRecent"), QStringLiteral("twelve"));
        setRow(settingDialog, QStringLiteral("HttpSysPort"), QStringLiteral("5050"));
    });
    form->command(QStringLiteral("dxBarBtnCustomSettings"))->trigger();
    const QStringList errors = m_prompter.messages(MsgKind::Error);
    QCOMPARE(errors.size(), 1);
    // The message names the setting by its caption, which is what the user sees in the dialog.
    QVERIFY2(errors.first().contains(QLatin1String("Recent files")), qPrintable(errors.first()));
    QVERIFY(!form->settings().valueExists(general, QStringLiteral("RtlLanguagePattern")));
    QVERIFY(!form->settings().valueExists(general, QStringLiteral("MaxRecent")));
    QVERIFY(form->state().fen.GetV(QStringLiteral("HttpSysPort")).toString() != QLatin1String("5050"));
}

void TestToolsCommands::missingDefinition()
{
    auto form = makeForm();
    // The git path wins over ConfigFile, so it has to be emptied or the valid definition in the
    // working folder would be found.
    form->settings().writeString(general, QStringLiteral("GitPath"), QString());
    const QString file = QDir(m_scratch).filePath(QStringLiteral("nowhere/settings.xml"));
    form->settings().writeString(general, QStringLiteral("ConfigFile"), file);
    form->command(QStringLiteral("dxBarBtnCustomSettings"))->trigger();
    QCOMPARE(m_prompter.messages(MsgKind::Error),
             QStringList{QStringLiteral("File ") + file + QStringLiteral(" not found.")});
}

void TestToolsCommands::packageLists()
{
    auto form = makeForm();
    openProject(*form);
    const qelvo20::client::EngineProject& project = form->state().project;
    // Serilog stands before Dapper on purpose of the comparison below: sorted output would differ,
    // so the check also covers the order of the entries.
    project.SetV(QStringLiteral("Require"), QStringLiteral(R"({"Serilog":"3.1.0","Dapper":"2.0.0"})"));
    answerDialog([](QDialog& dialog) {
        auto& settingDialog = static_cast<TfrmSetting&>(dialog);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("NuGet Packages"));
        QVERIFY(settingDialog.AllowAdd());
        const widgets::VerticalGridRow row =
            settingDialog.vgSetting()->findRowByCaption(QStringLiteral("Serilog"));
        QVERIFY(row);
        settingDialog.vgSetting()->setValue(row, QStringLiteral("3.2.0"));
    });
    form->command(QStringLiteral("dxBarBtnAddPackage"))->trigger();
    QCOMPARE(project.GetV(QStringLiteral("Require")).toString(),
             QStringLiteral(R"({"Serilog":"3.2.0","Dapper":"2.0.0"})"));

    // An emptied list is an empty object.
    answerDialog([](QDialog& dialog) { static_cast<TfrmSetting&>(dialog).vgSetting()->clearRows(); });
    form->command(QStringLiteral("dxBarBtnAddPackage"))->trigger();
    // Stored as "{}" and not as empty text.
    QCOMPARE(project.GetV(QStringLiteral("Require")).toString(), QStringLiteral("{}"));

    answerDialog([](QDialog& dialog) { QCOMPARE(dialog.windowTitle(), QStringLiteral("npm Packages")); });
    project.SetV(QStringLiteral("NpmPackages"), QStringLiteral(R"({"left-pad":"1.3.0"})"));
    form->command(QStringLiteral("dxBarBtnNpmPackages"))->trigger();
    // Accepting the dialog without an edit has to give back the same list.
    QCOMPARE(project.GetV(QStringLiteral("NpmPackages")).toString(),
             QStringLiteral(R"({"left-pad":"1.3.0"})"));
    QCOMPARE(m_prompter.messages(), QStringList());
}

void TestToolsCommands::onlyStyleSheetsEdited()
{
    auto form = makeForm();
    openProject(*form);
    const qelvo20::client::EngineProject& project = form->state().project;
    // The doubled bar holds an empty entry. Rewriting the list would probably drop it, so finding
    // it unchanged shows that the scripts were left alone.
    project.SetV(QStringLiteral("JavaScripts"), QStringLiteral("js/a.js||js/b.js"));
    project.SetV(QStringLiteral("StyleSheets"), QStringLiteral("css/a.css"));
    answerDialog([](QDialog& dialog) {
        auto& editor = static_cast<TfrmCodeEditor&>(dialog);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Scripts & Stylesheets"));
        QVERIFY(!editor.pcCodeEdit()->isTabVisible(0));
        // The dialog hook never shows the dialog, so the show handler is called by hand before the
        // text is replaced.
        editor.FormShow();
        editor.smStylesheet()->setText(QStringLiteral("css/a.css\n\ncss/b.css\n"));
    });
    form->command(QStringLiteral("dxBarBtnScripts"))->trigger();
    QCOMPARE(project.GetV(QStringLiteral("JavaScripts")).toString(), QStringLiteral("js/a.js||js/b.js"));
    // The lines are joined with a bar, and the blank line and the final line break add no entries.
    QCOMPARE(project.GetV(QStringLiteral("StyleSheets")).toString(), QStringLiteral("css/a.css|css/b.css"));
}

// The commands get their state when the menu is about to open. The test emits that signal by hand
// after each change, because the state would otherwise be that of the previous opening.
void TestToolsCommands::toolsMenuEnabling()
{
    auto form = makeForm();
    QMenu* tools = form->menu(QStringLiteral("ToolsMenu"));
    const auto enabled = [&form](const char* name) {
        return form->command(QString::fromLatin1(name))->isEnabled();
    };
    emit tools->aboutToShow();
    for (const char* name : {"dxBarBtnScripts", "dxBarBtnAddPackage", "dxBarBtnCopyTableSettings",
                             "dxBarBtnSortTables", "dxBarBtnLanguages"})
        QVERIFY2(!enabled(name), name);
    // Advanced settings stay available without a project.
    QVERIFY(enabled("dxBarBtnCustomSettings"));

    openProject(*form);
    emit tools->aboutToShow();
    const int tables = form->state().project.DB().Tables().Count();
    // Guards the sample: the copy and sort commands are checked against a project with several
    // tables.
    QVERIFY(tables > 1);
    for (const char* name :
         {"dxBarBtnScripts", "dxBarBtnAddPackage", "dxBarBtnCopyTableSettings", "dxBarBtnSortTables"})
        QVERIFY2(enabled(name), name);
    // A mark of 1 has to disable the template update; it is put back to 0 before the form is
    // destroyed.
    form->generation().setTemplateUpdateMark(1);
    emit tools->aboutToShow();
    QVERIFY(!enabled("dxBarBtnUpdateTemplate"));
    form->generation().setTemplateUpdateMark(0);
}

// Creates a full QApplication, which the forms and dialogs need.
QTEST_MAIN(TestToolsCommands)
#include "tst_toolscommands.moc"
