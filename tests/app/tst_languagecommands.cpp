// The languages of the generated site on a window with the engine of the build and
// the template's working-folder data: "Languages", "Multi-language" and "Default
// language" on the general options page, "Locale Settings", the custom validation
// functions of "Advanced Settings", and what a save, a reopen and the core script
// make of them.

#include "app/enginefactory.h"
#include "app/fieldinspectors.h"
#include "app/fieldsgridarea.h"
#include "app/frmsetting.h"
#include "app/languagecommands.h"
#include "app/mainform.h"
#include "app/optionsarea.h"
#include "database/data/proxysettings.h"

#include "offlinewindow.h"
#include "platform/settingsstore.h"
#include "registeredengine.h"
#include "scriptedprompter.h"
#include "templatefolders.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

using namespace tavrin;
using widgets::VerticalGrid;

namespace {

// Key of the settings store, relative to the program's own path, under which the tests look for
// what the options dialogs stored. The doubled backslash is a single one in the key itself.
const QString general = QStringLiteral("Settings\\General");

// Flattens a drop-down to "text=data" strings in list order, so one comparison checks captions,
// file names and sorting together. An item without string data ends in a bare equals sign, as
// "fr-FR=" does in the locale list.
QStringList items(const QComboBox& box)
{
    QStringList list;
    for (int i = 0; i < box.count(); ++i)
        list << box.itemText(i) + u'=' + box.itemData(i).toString();
    return list;
}

// Row name, editor kind and value of every editor row.
QStringList rows(const VerticalGrid& grid)
{
    // The kind is printed as the enumerator's integer, so the expected lists depend on the order
    // of RowEditorKind. In the lists below, text rows show k0, Boolean rows k2 and number rows k7.
    QStringList list;
    for (widgets::VerticalGridRow row : grid.editorRows()) {
        // An invalid value prints as "~", which keeps a JSON null such as time_zone apart from an
        // empty text.
        const QVariant value = VerticalGrid::value(row);
        list << QStringLiteral("%1 k%2=%3")
                    .arg(VerticalGrid::rowName(row))
                    .arg(int(VerticalGrid::editor(row).kind))
                    .arg(value.isValid() ? value.toString() : QStringLiteral("~"));
    }
    return list;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with init() before and cleanup()
// after each test. Every test builds its own form on one of the working folders and then opens a
// project. The folders and the engine registration are shared by the whole run.
class TestLanguageCommands : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    // The three working folders made in initTestCase() cover the cases of no language file, one
    // file, and several files with an unreadable one among them.
    void noLanguageFiles();
    void singleFileIsSelectionAndDefault();
    void multiLanguageAndLanguagesDialog();
    void dropDownItemsAndStaleDefault();
    void noLanguageTickedLeavesNoDefault();
    void localeSettings();
    void localeFileMissingOrBroken();
    void customValidationFunctionsReachTheInspector();
    void templateSettingsHoldTheProxy();
    void generatedSiteHasTheLanguages();

private:
    void makeForm(const QString& workingFolder);
    void openProject(const QString& file = {});
    void showGeneralOptions();
    // The next dialog: edit runs on it, then it closes with OK (or Cancel).
    void answerDialog(const std::function<void(QDialog&)>& edit, bool accept = true)
    {
        // The answer is stored here and used up by the runDialog service of makeForm(). It must
        // therefore be given before the command that opens the dialog, because that command
        // returns only after the dialog has been answered.
        m_edit = edit;
        m_accept = accept;
    }
    // Fetched anew on each call. Setters called on the returned object reach the engine's project,
    // so a later project() call reads the new value.
    qelvo20::client::EngineProject project() const { return m_form->state().fen.Project(); }
    // The reference belongs to the current form. After m_form is reset and made again it has to be
    // asked for anew.
    LanguageCommands& languages() const { return m_form->options().languages(); }

    QString m_scratch;
    QString m_source;
    // Demo project written once by the engine's tool and left untouched; openProject() works on a
    // copy of it.
    QString m_sample;
    QString m_working;       // en-US, ar-SA and a broken language file
    QString m_singleWorking; // en-US only
    QString m_emptyWorking;  // no language file
    // Set by openProject() when it is called without a name. Tests that save and reopen pass it
    // back so that the saved file is opened and not a fresh copy.
    QString m_projectFile;
    // Stands in for the message boxes and records what was asked. It is declared before m_form, as
    // is the factory, so both outlive the form that holds pointers to them.
    ScriptedPrompter m_prompter;
    std::unique_ptr<ComEngineFactory> m_factory;
    std::unique_ptr<TMainForm> m_form;
    // Answer for the next dialog; empty when no dialog is expected.
    std::function<void(QDialog&)> m_edit;
    bool m_accept = true;
    // Number of dialogs run since init(), counting those that were rejected for lack of an answer.
    int m_dialogs = 0;
};

void TestLanguageCommands::initTestCase()
{
    // Both paths come from the environment, and without them no folder below can be built. A
    // failure in this function makes Qt Test skip the tests.
    m_scratch = qEnvironmentVariable("TAVRIN_TEST_SCRATCH");
    m_source = qEnvironmentVariable("TAVRIN_SOURCE_DIR");
    QVERIFY(!m_scratch.isEmpty() && !m_source.isEmpty());
    // The factory creates the engine through its registration, so this has to come before the
    // first form is made.
    const registeredengine::ToolRun registration = registeredengine::registerEngine();
    QVERIFY2(registration.exitCode == 0, qPrintable(registration.errors));
    m_sample = QDir(m_scratch).filePath(QStringLiteral("sample/demo.lum"));
    const registeredengine::ToolRun sample = registeredengine::writeDemo(m_sample);
    QVERIFY2(sample.exitCode == 0, qPrintable(sample.errors));

    // The template's own working-folder data, as the run command installs it.
    m_working = QDir(m_scratch).filePath(QStringLiteral("working/"));
    QVERIFY(templatefolders::copyTree(m_source + QStringLiteral("/template/working"), m_working));
    // Cut off inside a tag, so it is not well-formed XML. Its name sorts between ar-SA.xml and
    // en-US.xml, which gives it position 1 and leaves the readable files at 0 and 2.
    QFile broken(m_working + QStringLiteral("languages/broken.xml"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("<?xml version=\"1.0\"?>\n<vy-language id=\"xx\" name=\"Broken\">\n<phrase");
    broken.close();
    m_singleWorking = QDir(m_scratch).filePath(QStringLiteral("single/"));
    // Only the src part is copied whole. The languages folder is built by hand so that it holds
    // exactly one file.
    QVERIFY(templatefolders::copyTree(m_source + QStringLiteral("/template/working/src"),
                                      m_singleWorking + QStringLiteral("src")));
    QDir().mkpath(m_singleWorking + QStringLiteral("languages"));
    // QFile::copy() does not overwrite, so this check also fails when the scratch folder still
    // holds the file from an earlier run.
    QVERIFY(QFile::copy(m_working + QStringLiteral("languages/en-US.xml"),
                        m_singleWorking + QStringLiteral("languages/en-US.xml")));
    // The languages folder exists but is empty, so the error in noLanguageFiles() is about files
    // that are lacking and not about a lacking folder.
    m_emptyWorking = QDir(m_scratch).filePath(QStringLiteral("empty/"));
    QDir().mkpath(m_emptyWorking + QStringLiteral("languages"));
    m_factory = std::make_unique<ComEngineFactory>();
}

// By now cleanup() has destroyed the last form, so nothing uses the factory any more.
void TestLanguageCommands::cleanupTestCase()
{
    m_factory.reset();
}

// Drops what the test before may have left: recorded messages, an answer that no dialog used, and
// the dialog count. m_accept needs no reset because answerDialog() sets it together with the edit.
void TestLanguageCommands::init()
{
    m_prompter.clear();
    m_edit = nullptr;
    m_dialogs = 0;
}

// Runs after a failed test too, so the next one never starts beside an old window.
void TestLanguageCommands::cleanup()
{
    m_form.reset();
}

void TestLanguageCommands::makeForm(const QString& workingFolder)
{
    // The settings are reset before the form is constructed, so the form starts on the given
    // working folder and with nothing kept from the form before it.
    testing::resetOfflineSettings(workingFolder);
    MainFormServices services = testing::offlineServices(&m_prompter, m_factory.get());
    // Replaces the modal run of a dialog. No event loop is entered: the edit works on the finished
    // dialog and the result is returned at once. A dialog that no test prepared is counted and
    // rejected, so it cannot block the run.
    services.runDialog = [this](QDialog& dialog) {
        ++m_dialogs;
        if (!m_edit)
            return int(QDialog::Rejected);
        // The answer is taken out before it runs, so it serves one dialog only. A second dialog,
        // even one opened from within the edit, finds none and is rejected.
        const auto edit = std::exchange(m_edit, nullptr);
        edit(dialog);
        return int(m_accept ? QDialog::Accepted : QDialog::Rejected);
    };
    // The new form is constructed before the assignment would destroy an old one. Tests that make
    // a second form therefore reset m_form first.
    m_form = std::make_unique<TMainForm>(services);
    // Messages of the start are not what these tests look at, so each test begins with an empty
    // record.
    m_prompter.clear();
}

// Without a name a fresh copy of the sample is opened; with a name that file is opened as it
// stands, which is how a reopen after a save is tested.
void TestLanguageCommands::openProject(const QString& file)
{
    if (file.isEmpty()) {
        m_projectFile = QDir(m_scratch).filePath(QStringLiteral("run/demo.lum"));
        QDir().mkpath(QFileInfo(m_projectFile).absolutePath());
        // QFile::copy() refuses an existing target, and the test before has left one.
        QFile::remove(m_projectFile);
        QVERIFY(QFile::copy(m_sample, m_projectFile));
        // Tests save to this file, so the owner must be able to write it whatever permissions came
        // along with the copy.
        QFile(m_projectFile).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    m_form->OpenProjFile(file.isEmpty() ? m_projectFile : file, -1);
    // When no project is open, the recorded messages are printed as the reason.
    QVERIFY2(m_form->state().hasProject(), qPrintable(m_prompter.messages().join(u'\n')));
    m_prompter.clear();
}

// The general options page as the user reaches it: the window shows, the page shows.
void TestLanguageCommands::showGeneralOptions()
{
    // isVisible() is true only when every parent is shown as well, so the window has to be shown
    // before the page can be checked.
    m_form->show();
    m_form->command(QStringLiteral("dxBarBtnCodeGeneral"))->trigger();
    QVERIFY(m_form->options().TabASPGeneralOptions()->isVisible());
}

void TestLanguageCommands::noLanguageFiles()
{
    makeForm(m_emptyWorking);
    openProject();
    // Names a file that does not exist here, so the last check can tell whether showing the page
    // or running the command altered it.
    project().setDefaultLanguageFile(QStringLiteral("en-US.xml"));
    showGeneralOptions();
    // The folder already ends in a slash, so the final dot directly follows "languages/".
    const QString message =
        QStringLiteral("Language files not found in ") + m_emptyWorking + QStringLiteral("languages/.");
    QCOMPARE(m_prompter.messages(MsgKind::Error), QStringList{message});
    QCOMPARE(languages().cbDefLang()->count(), 0);
    m_prompter.clear();
    // The Languages command reports the same error as the page does and stops before it opens a
    // dialog.
    m_form->command(QStringLiteral("dxBarBtnLanguages"))->trigger();
    QCOMPARE(m_prompter.messages(MsgKind::Error), QStringList{message});
    QCOMPARE(m_dialogs, 0);
    // Multi-language is off, so the default is left for the user to keep.
    QCOMPARE(project().DefaultLanguageFile(), QStringLiteral("en-US.xml"));
}

// With a single file there is nothing to choose: it becomes the selection whatever was selected
// before, and it becomes the default unless the default already names it.
void TestLanguageCommands::singleFileIsSelectionAndDefault()
{
    makeForm(m_singleWorking);
    openProject();
    project().setLanguageFiles(QStringLiteral("gone.xml"));
    project().setDefaultLanguageFile(QStringLiteral("EN-us.xml"));
    // Opening the list is what brings the items and the project up to date, so neither the window
    // nor the options page has to be shown. The popup is closed again at once.
    languages().cbDefLang()->showPopup();
    languages().cbDefLang()->hidePopup();
    QCOMPARE(project().LanguageFiles(), QStringLiteral("en-US.xml"));
    QCOMPARE(project().DefaultLanguageFile(), QStringLiteral("EN-us.xml")); // the same name without case
    QCOMPARE(items(*languages().cbDefLang()), QStringList{QStringLiteral("English=en-US.xml")});
    // The item is found although its file name differs from the stored default in case.
    QCOMPARE(languages().cbDefLang()->currentIndex(), 0);
    // This name matches no file even without case, so the only file replaces it.
    project().setDefaultLanguageFile(QStringLiteral("fr-FR.xml"));
    languages().cbDefLang()->showPopup();
    languages().cbDefLang()->hidePopup();
    QCOMPARE(project().DefaultLanguageFile(), QStringLiteral("en-US.xml"));
    QCOMPARE(m_prompter.messages(), QStringList());
}

void TestLanguageCommands::multiLanguageAndLanguagesDialog()
{
    makeForm(m_working);
    openProject();
    // A code page and charset other than UTF-8, so that the switch made by turning multi-language
    // on can be seen.
    project().setCodePage(1252);
    project().setCharSet(QStringLiteral("windows-1252"));
    project().setDefaultLanguageFile(QStringLiteral("en-US.xml"));
    showGeneralOptions();
    QCheckBox* multi = languages().chkMultiLang();
    QVERIFY(!multi->isChecked());
    // Off: every readable file is offered, the broken one is not.
    QCOMPARE(items(*languages().cbDefLang()),
             (QStringList{QStringLiteral("العربية=ar-SA.xml"), QStringLiteral("English=en-US.xml")}));
    // The current item follows the project's default and not the order of the list, where English
    // is second.
    QCOMPARE(languages().cbDefLang()->currentText(), QStringLiteral("English"));

    // A real mouse click, so the check box's own signals run. The box is on the page that
    // showGeneralOptions() has made visible.
    QTest::mouseClick(multi, Qt::LeftButton);
    QVERIFY(project().MultiLanguage());
    QCOMPARE(project().CodePage(), 65001);
    QCOMPARE(project().CharSet(), QStringLiteral("utf-8"));
    QCOMPARE(m_prompter.messages(MsgKind::Information),
             QStringList{QStringLiteral(
                 "Note that data stored in your database must be in unicode or utf-8 for multi-language to "
                 "work properly.\r\nProject charset must be 'utf-8'.\r\n\r\nTo select languages, click "
                 "Tools->Languages.")});
    // The note is one the user can silence, so it is shown with the "show again" box.
    QVERIFY(m_prompter.asked().constLast().message.showAgainBox);
    // Nothing selected yet: no language to be the default.
    QCOMPARE(languages().cbDefLang()->count(), 0);
    QCOMPARE(project().DefaultLanguageFile(), QString());

    // "Languages" through the drop-down's button: one row per readable file, by its position.
    answerDialog([](QDialog& dialog) {
        // The cast is unchecked and relies on the command opening this dialog class; the title
        // check right after it guards against another dialog.
        auto& setting = static_cast<TfrmSetting&>(dialog);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Languages"));
        QCOMPARE(setting.Help, QStringLiteral("tools.html#lang"));
        // The readable files stand at positions 0 and 2. The unreadable file between them keeps
        // position 1 but gets no row, so no "_1" appears.
        QCOMPARE(rows(*setting.vgSetting()),
                 (QStringList{QStringLiteral("_0 k2=False"), QStringLiteral("_2 k2=False")}));
        for (const char* name : {"_0", "_2"})
            setting.vgSetting()->setValue(setting.vgSetting()->findRow(QString::fromLatin1(name)),
                                          QStringLiteral("True"));
    });
    QTest::mouseClick(languages().cbDefLangButton(), Qt::LeftButton);
    QCOMPARE(m_dialogs, 1);
    // The selected names are joined with commas in the order of the rows. As there was no default
    // yet, the first of them becomes the default.
    QCOMPARE(project().LanguageFiles(), QStringLiteral("ar-SA.xml,en-US.xml"));
    QCOMPARE(project().DefaultLanguageFile(), QStringLiteral("ar-SA.xml"));
    QCOMPARE(languages().cbDefLang()->currentText(), QStringLiteral("العربية"));

    // The user picks English; then unticks it: the default follows the selection.
    languages().cbDefLang()->setCurrentIndex(1);
    // Changing the index is enough for the project to take the new default; no dialog or save is
    // needed.
    QCOMPARE(project().DefaultLanguageFile(), QStringLiteral("en-US.xml"));
    answerDialog([](QDialog& dialog) {
        auto& setting = static_cast<TfrmSetting&>(dialog);
        QCOMPARE(rows(*setting.vgSetting()),
                 (QStringList{QStringLiteral("_0 k2=True"), QStringLiteral("_2 k2=True")}));
        setting.vgSetting()->setValue(setting.vgSetting()->findRow(QStringLiteral("_2")),
                                      QStringLiteral("False"));
    });
    // The same dialog opened from the menu this time. Its rows now start from the project's stored
    // selection.
    m_form->command(QStringLiteral("dxBarBtnLanguages"))->trigger();
    QCOMPARE(project().LanguageFiles(), QStringLiteral("ar-SA.xml"));
    // en-US.xml was the default and has just left the selection, so the first file that remains
    // takes its place.
    QCOMPARE(project().DefaultLanguageFile(), QStringLiteral("ar-SA.xml"));
    QCOMPARE(items(*languages().cbDefLang()), QStringList{QStringLiteral("العربية=ar-SA.xml")});
    // Cancel changes nothing.
    answerDialog([](QDialog&) {}, false);
    m_form->command(QStringLiteral("dxBarBtnLanguages"))->trigger();
    QCOMPARE(project().LanguageFiles(), QStringLiteral("ar-SA.xml"));

    // Saved and reopened, the page shows the same.
    QVERIFY(m_form->state().fen.Save(m_projectFile));
    m_form.reset();
    makeForm(m_working);
    openProject(m_projectFile);
    QVERIFY(project().MultiLanguage());
    QCOMPARE(project().LanguageFiles(), QStringLiteral("ar-SA.xml"));
    QCOMPARE(project().DefaultLanguageFile(), QStringLiteral("ar-SA.xml"));
    QCOMPARE(project().CodePage(), 65001);
    showGeneralOptions();
    QVERIFY(languages().chkMultiLang()->isChecked());
    QCOMPARE(languages().cbDefLang()->currentText(), QStringLiteral("العربية"));
    // Showing the page asks nothing and changes nothing.
    QCOMPARE(m_prompter.messages(), QStringList());
    // Filling the page sets check boxes and drop-downs, and this must not count as an edit, or
    // merely looking at the page would lead to a question about saving.
    QVERIFY(!m_form->state().fen.IsDirty());

    // Unticking only turns it off.
    QTest::mouseClick(languages().chkMultiLang(), Qt::LeftButton);
    QVERIFY(!project().MultiLanguage());
    // The code page that turning the option on had set stays; turning it off does not bring 1252
    // back.
    QCOMPARE(project().CodePage(), 65001);
    QCOMPARE(m_prompter.messages(), QStringList());
}

void TestLanguageCommands::dropDownItemsAndStaleDefault()
{
    makeForm(m_working);
    openProject();
    // Multi-language on: only the selected files; a default outside them becomes the first.
    project().setMultiLanguage(true);
    // broken.xml is selected but cannot be read, so it is left out of the items although the
    // project names it.
    project().setLanguageFiles(QStringLiteral("en-US.xml,broken.xml"));
    project().setDefaultLanguageFile(QStringLiteral("ar-SA.xml"));
    // Called directly, which fills the page without showing the window.
    m_form->options().TabASPShow();
    QCOMPARE(items(*languages().cbDefLang()), QStringList{QStringLiteral("English=en-US.xml")});
    QCOMPARE(project().DefaultLanguageFile(), QStringLiteral("en-US.xml"));
    // Off: a default no file has any more becomes the first item.
    project().setMultiLanguage(false);
    project().setDefaultLanguageFile(QStringLiteral("gone.xml"));
    m_form->options().TabASPShow();
    QCOMPARE(items(*languages().cbDefLang()),
             (QStringList{QStringLiteral("العربية=ar-SA.xml"), QStringLiteral("English=en-US.xml")}));
    // The list is in file order, so its first item is ar-SA.xml and not the English file that was
    // the default a moment ago.
    QCOMPARE(project().DefaultLanguageFile(), QStringLiteral("ar-SA.xml"));
    // Opening the list makes the items again and keeps the default.
    languages().cbDefLang()->showPopup();
    languages().cbDefLang()->hidePopup();
    QCOMPARE(languages().cbDefLang()->currentText(), QStringLiteral("العربية"));
    QCOMPARE(project().DefaultLanguageFile(), QStringLiteral("ar-SA.xml"));
    QCOMPARE(m_prompter.messages(), QStringList());
}

void TestLanguageCommands::noLanguageTickedLeavesNoDefault()
{
    makeForm(m_working);
    openProject();
    project().setMultiLanguage(true);
    project().setLanguageFiles(QStringLiteral("en-US.xml"));
    project().setDefaultLanguageFile(QStringLiteral("en-US.xml"));
    // The dialog itself refuses OK without a language; past that check nothing is the default.
    answerDialog([](QDialog& dialog) {
        auto& setting = static_cast<TfrmSetting&>(dialog);
        setting.vgSetting()->setValue(setting.vgSetting()->findRow(QStringLiteral("_2")),
                                      QStringLiteral("False"));
        // The query refuses and shows the message that is checked below. The test's runDialog then
        // returns Accepted all the same, which leads the command past the dialog's check.
        QVERIFY(!setting.FormCloseQuery());
    });
    m_form->command(QStringLiteral("dxBarBtnLanguages"))->trigger();
    QCOMPARE(m_prompter.messages(), QStringList{QStringLiteral("No languages are selected.")});
    // The empty selection is stored as it is, and with multi-language on no default can be taken
    // from it.
    QCOMPARE(project().LanguageFiles(), QString());
    QCOMPARE(project().DefaultLanguageFile(), QString());
}

void TestLanguageCommands::localeSettings()
{
    makeForm(m_working);
    openProject();
    // Belongs to the form's state, so it is valid only until m_form is reset. After the reopen the
    // engine is reached through m_form again.
    const qelvo20::client::EngineApp& fen = m_form->state().fen;
    // Makes one locale customised before the dialog opens, with a value that differs from the
    // template's.
    QVERIFY(fen.SaveLocale(QStringLiteral("fr-FR"), QStringLiteral(R"({"decimal_point":";"})")));
    answerDialog([](QDialog& dialog) {
        auto& setting = static_cast<TfrmSetting&>(dialog);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Locale Settings"));
        QCOMPARE(setting.Help, QStringLiteral("tools.html?id=locale"));
        QVERIFY(setting.AllowReset());
        QComboBox* search = setting.edSearch();
        // The customised locale first, drawn bold, with its own settings; then by id.
        QCOMPARE(items(*search),
                 (QStringList{QStringLiteral("fr-FR="), QStringLiteral("ar-SA="), QStringLiteral("en-US=")}));
        // The bold font is item data, and the locale itself is kept one role above the ordinary
        // data, which stays empty.
        QVERIFY(search->itemData(0, Qt::FontRole).value<QFont>().bold());
        const TLocale french = search->itemData(0, Qt::UserRole + 1).value<TLocale>();
        QVERIFY(french.Customized);
        QCOMPARE(french.Json, QStringLiteral(R"({"decimal_point":";"})"));
        // The template's own French settings are kept beside the customised ones, which is what a
        // reset needs to go back to.
        QVERIFY(french.Default.contains(QStringLiteral("\"€\"")));
        // Numbers and Booleans keep editors of their kind.
        search->setCurrentIndex(2);
        // Setting the index in code emits no activated() signal as a user's choice does, so the
        // selection handler is called directly to fill the grid.
        setting.edSearchSelect();
        QCOMPARE(rows(*setting.vgSetting()),
                 (QStringList{"decimal_point k0=.", "thousands_sep k0=,", "currency_symbol k0=$",
                              "currency_code k0=USD", "date_format k0=MM/dd/yyyy", "time_format k0=hh:mm tt",
                              "first_day_of_week k7=0", "currency_digits k7=2", "use_24_hour k2=False",
                              "time_zone k0=~"}));
        VerticalGrid& grid = *setting.vgSetting();
        // Edited values arrive as the grid gives them, a double and the text "True", and are
        // stored as the integer 3 and as 1.
        grid.setValue(grid.findRow(QStringLiteral("currency_digits")), 3.0);
        grid.setValue(grid.findRow(QStringLiteral("use_24_hour")), QStringLiteral("True"));
        grid.setValue(grid.findRow(QStringLiteral("currency_symbol")), QStringLiteral("US$"));
    });
    m_form->command(QStringLiteral("dxBarBtnLocale"))->trigger();
    // The whole locale is stored and not just the three edited rows, in the order of the rows,
    // with the null of time_zone still a null.
    const QString english = QStringLiteral(
        R"({"decimal_point":".","thousands_sep":",","currency_symbol":"US$","currency_code":"USD",)"
        R"("date_format":"MM/dd/yyyy","time_format":"hh:mm tt","first_day_of_week":0,)"
        R"("currency_digits":3,"use_24_hour":1,"time_zone":null})");
    QCOMPARE(fen.LoadLocale(QStringLiteral("en-US")), english);

    // Reset takes the customisation away; Cancel stores nothing more.
    answerDialog(
        [](QDialog& dialog) {
            auto& setting = static_cast<TfrmSetting&>(dialog);
            // Both locales are customised now, so both stand in front, sorted by id.
            QCOMPARE(setting.edSearch()->itemText(0), QStringLiteral("en-US"));
            QCOMPARE(setting.edSearch()->itemText(1), QStringLiteral("fr-FR"));
            setting.edSearch()->setCurrentIndex(1);
            setting.edSearchSelect();
            QVERIFY(setting.Button()->isEnabled());
            // The reset takes effect in the engine at once. The dialog is then cancelled, and the
            // customisation is gone nevertheless.
            setting.ButtonClick();
            QVERIFY(!setting.Button()->isEnabled());
            // The grid shows the template's ten settings again, not the single one that had been
            // customised.
            QCOMPARE(setting.vgSetting()->editorRows().size(), 10);
        },
        false);
    m_form->command(QStringLiteral("dxBarBtnLocale"))->trigger();
    QCOMPARE(fen.LoadLocale(QStringLiteral("fr-FR")), QString());
    // Only the customised locales are listed here, so the locales of the template do not appear.
    QCOMPARE(fen.GetLocales(), QStringLiteral("en-US"));

    // OK without a chosen locale stores nothing.
    answerDialog([](QDialog&) {});
    m_form->command(QStringLiteral("dxBarBtnLocale"))->trigger();
    QCOMPARE(fen.GetLocales(), QStringLiteral("en-US"));

    // The stored locale belongs to the project and must come back unchanged from the saved file.
    QVERIFY(fen.Save(m_projectFile));
    m_form.reset();
    makeForm(m_working);
    openProject(m_projectFile);
    QCOMPARE(m_form->state().fen.LoadLocale(QStringLiteral("en-US")), english);
    QCOMPARE(m_prompter.messages(), QStringList());
}

void TestLanguageCommands::localeFileMissingOrBroken()
{
    // A folder of its own, so that removing and breaking the locale file does not disturb the
    // working folder the other tests share.
    const QString folder = QDir(m_scratch).filePath(QStringLiteral("locales/"));
    QDir().mkpath(folder + QStringLiteral("src"));
    makeForm(folder);
    openProject();
    const QString file = folder + QStringLiteral("src/locales.json");
    // Removes what an earlier run may have left, so the first command really finds no file.
    QFile::remove(file);
    m_form->command(QStringLiteral("dxBarBtnLocale"))->trigger();
    QCOMPARE(m_prompter.messages(MsgKind::Error),
             QStringList{QStringLiteral("File ") + file + QStringLiteral(" not found.")});
    m_prompter.clear();
    QFile broken(file);
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // Valid JSON, but an array at the top. The command must report it and not open a dialog with
    // nothing in it.
    broken.write("[\"en-US\"]");
    broken.close();
    m_form->command(QStringLiteral("dxBarBtnLocale"))->trigger();
    QCOMPARE(m_prompter.messages(MsgKind::Error).size(), 1);
    // Only the beginning is compared, which leaves the wording of the reason free.
    QVERIFY(m_prompter.messages(MsgKind::Error).constFirst().startsWith(QStringLiteral("File ") + file));
    QCOMPARE(m_dialogs, 0);
}

void TestLanguageCommands::customValidationFunctionsReachTheInspector()
{
    makeForm(m_working);
    openProject();
    // The template's own definition offers the row.
    answerDialog([](QDialog& dialog) {
        auto& setting = static_cast<TfrmSetting&>(dialog);
        const widgets::VerticalGridRow row =
            setting.vgSetting()->findRow(QStringLiteral("CustomValidationFunctions"));
        QVERIFY(row);
        setting.vgSetting()->setValue(row, QStringLiteral("IsVatNumber,IsIban"));
        QCOMPARE(VerticalGrid::editor(setting.vgSetting()->findRow(QStringLiteral("GitPassword"))).kind,
                 widgets::RowEditorKind::Masked);
    });
    m_form->command(QStringLiteral("dxBarBtnCustomSettings"))->trigger();
    // The names go to the program's settings and not into the project.
    QCOMPARE(m_form->settings().readString(general, QStringLiteral("CustomValidationFunctions")),
             QStringLiteral("IsVatNumber,IsIban"));
    // The inspectors are asked for after the dialog has stored the names, so their list can hold
    // them.
    VerticalGrid* editTag = m_form->fieldsGrid().inspectors().vgEditTag();
    const QStringList offered = VerticalGrid::editor(editTag->findRow(QStringLiteral("vgrValidate"))).items;
    // The custom names come after the other choices, in the order they were typed. For a list of
    // ten items, mid(8) yields the last two.
    QVERIFY2(offered.mid(offered.size() - 2) ==
                 QStringList({QStringLiteral("IsVatNumber"), QStringLiteral("IsIban")}),
             qPrintable(offered.join(u',')));
}

void TestLanguageCommands::templateSettingsHoldTheProxy()
{
    makeForm(m_working);
    openProject();
    // The template's own definition is where the user gives the proxy that npm and the downloads use.
    answerDialog([](QDialog& dialog) {
        VerticalGrid& grid = *static_cast<TfrmSetting&>(dialog).vgSetting();
        QCOMPARE(VerticalGrid::editor(grid.findRow(QStringLiteral("ProxyPassword"))).kind,
                 widgets::RowEditorKind::Masked);
        grid.setValue(grid.findRow(QStringLiteral("ProxyAddress")), QStringLiteral("proxy.lan"));
        // Entered as a number and read back as the text "3128".
        grid.setValue(grid.findRow(QStringLiteral("ProxyPort")), 3128);
        grid.setValue(grid.findRow(QStringLiteral("ProxyUserName")), QStringLiteral("u"));
        grid.setValue(grid.findRow(QStringLiteral("ProxyPassword")), QStringLiteral("p@ss"));
        grid.setValue(grid.findRow(QStringLiteral("ProxyDomain")), QStringLiteral("CORP"));
    });
    m_form->command(QStringLiteral("dxBarBtnCustomSettings"))->trigger();
    QCOMPARE(m_prompter.messages(MsgKind::Error), QStringList());
    platform::SettingsStore& settings = m_form->settings();
    // Read through the function the program itself uses, so this checks that the dialog and the
    // reader agree on where and how the values are stored.
    const ProxySettings proxy = ReadProxySettings(settings.registry(), settings.keyPath(general));
    QCOMPARE(proxy.address, QStringLiteral("proxy.lan"));
    QCOMPARE(proxy.port, QStringLiteral("3128"));
    QCOMPARE(proxy.userName, QStringLiteral("u"));
    QCOMPARE(proxy.password, QStringLiteral("p@ss"));
    QCOMPARE(proxy.domain, QStringLiteral("CORP"));
    // The reader gives the password back although no value carries the plain name, so it is not
    // kept the way the other values are.
    QVERIFY(!settings.valueExists(general, QStringLiteral("ProxyPassword")));
}

void TestLanguageCommands::generatedSiteHasTheLanguages()
{
    // The core script needs node. A developer without it skips the test, while a build under CI
    // must fail so that the check is not lost unnoticed.
    if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty()) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("node is missing under CI");
        QSKIP("node is missing");
    }
    makeForm(m_working);
    openProject();
    // Valid until the form is reset before the reopen; from there on the engine is taken from the
    // new form.
    const qelvo20::client::EngineApp& fen = m_form->state().fen;
    const QString templateFolder = QDir(m_scratch).filePath(QStringLiteral("aspnetcore"));
    QVERIFY(templatefolders::copyTree(m_source + QStringLiteral("/template/aspnetcore"), templateFolder));
    const QString site = QDir(m_scratch).filePath(QStringLiteral("site"));
    // Files from an earlier run would satisfy the existence checks below without anything having
    // been generated.
    QDir(site).removeRecursively();
    project().setTemplate(templateFolder);
    project().setDestination(site);
    project().setMultiLanguage(true);
    project().setLanguageFiles(QStringLiteral("en-US.xml,ar-SA.xml"));
    project().setDefaultLanguageFile(QStringLiteral("ar-SA.xml"));
    // Just two settings, so the result shows whether a customised locale is written as stored or
    // filled up from the template.
    QVERIFY(fen.SaveLocale(QStringLiteral("ar-SA"),
                           QStringLiteral(R"({"decimal_point":",","currency_digits":3})")));
    QVERIFY(fen.Save(m_projectFile));
    // The script is made from the reopened project, so the languages have to survive the save as
    // well as the generation.
    m_form.reset();
    makeForm(m_working);
    openProject(m_projectFile);

    // The result is handed to the core script as its argument. An empty one means failure, with
    // the reason in ProjErr().
    const QString script = m_form->state().fen.GenScript();
    QVERIFY2(!script.isEmpty(), qPrintable(m_form->state().fen.Project().ProjErr()));
    QProcess node;
    node.setWorkingDirectory(m_working);
    node.start(QStringLiteral("node"), {m_source + QStringLiteral("/template/core/tavrin.js"), script});
    // The limit of 60 seconds also covers a node that does not start, for which the wait returns
    // false.
    QVERIFY(node.waitForFinished(60000));
    QCOMPARE(node.exitCode(), 0);
    for (const char* name : {"en-US.xml", "ar-SA.xml"})
        QVERIFY2(QFileInfo::exists(site + QStringLiteral("/Languages/") + QString::fromLatin1(name)), name);
    QVERIFY(!QFileInfo::exists(site + QStringLiteral("/Languages/broken.xml")));
    // A file that is missing or not JSON gives an empty object, so the comparisons below fail on
    // the value they look for.
    const auto json = [&site](const char* name) {
        QFile file(site + QStringLiteral("/Languages/") + QString::fromLatin1(name));
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object()
                                              : QJsonObject();
    };
    const QJsonObject config = json("languages.json");
    // The configuration holds the language id, not the file name: the default "ar-SA.xml" becomes
    // "ar-SA".
    QCOMPARE(config.value(QStringLiteral("defaultLanguage")).toString(), QStringLiteral("ar-SA"));
    QCOMPARE(config.value(QStringLiteral("multiLanguage")).toBool(), true);
    QCOMPARE(config.value(QStringLiteral("charset")).toString(), QStringLiteral("utf-8"));
    QCOMPARE(config.value(QStringLiteral("languages")).toArray().size(), 2);
    const QJsonObject locales = json("locales.json");
    // The two stored settings appear alone, without the template's others. The locale en-US was
    // not customised, so its currency symbol comes from the template.
    QCOMPARE(locales.value(QStringLiteral("ar-SA")).toObject(),
             (QJsonObject{{QStringLiteral("decimal_point"), QStringLiteral(",")},
                          {QStringLiteral("currency_digits"), 3}}));
    QCOMPARE(
        locales.value(QStringLiteral("en-US")).toObject().value(QStringLiteral("currency_symbol")).toString(),
        QStringLiteral("$"));
    // The template knows fr-FR, but the project did not select it.
    QVERIFY(!locales.contains(QStringLiteral("fr-FR")));
    // The folder clearing knows the files.
    QFile log(site + QStringLiteral("/Tavrin.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().contains("/Languages/locales.json"));
}

// Creates the QApplication that the widgets need. The moc output is included after it because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestLanguageCommands)
#include "tst_languagecommands.moc"
