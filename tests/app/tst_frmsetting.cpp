// The settings-grid dialog over the engine of the build (created by class id) with the sample
// project open: loading setting definitions with values from the settings store, the engine and
// the secret store; the checks on OK by caption; and the modes (check boxes, source and target
// tables, calendar, JSON rows, search, locales, languages, field-mapping nodes).

#include "app/enginefactory.h"
#include "app/frmsetting.h"
#include "app/mainform.h"
#include "database/pane/databasepane.h"
#include "engine/client/comenginefactory.h"
#include "engine/secretkeys.h"
#include "platform/registrystore.h"
#include "platform/secretstore.h"
#include "platform/settingsstore.h"
#include "registeredengine.h"
#include "offlinewindow.h"
#include "scriptedprompter.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace tavrin;
using widgets::VerticalGrid;
using widgets::VerticalGridRow;

namespace {

// The store key under which definitionLoading() writes StoredInt, StoredText and StoredFlag; rows
// of a section named General read their values back from it.
const QString general = QStringLiteral("Settings\\General");

// Creates missing parent folders first and succeeds only when the full number of bytes was taken.
// The local QFile closes on return, so a caller can read the file straight away.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Adds the declaration and the root element, so a test spells out only its sections. The result
// can go to LoadFromFile() as it is, because that takes XML text as well as a file path.
QString definition(const QString& sections)
{
    return QStringLiteral("<?xml version=\"1.0\"?><vy-setting>") + sections + QStringLiteral("</vy-setting>");
}

// One line a row: categories in brackets; editor rows as name:caption tag image kind, "ro" when
// read-only, bounds when set, then "=" and the value ("~" for null).
QStringList dump(const VerticalGrid& grid)
{
    QStringList lines;
    for (VerticalGridRow row : grid.allRows()) {
        if (VerticalGrid::isCategory(row)) {
            lines << QStringLiteral("[%1:%2]").arg(VerticalGrid::rowName(row), VerticalGrid::caption(row));
            continue;
        }
        const widgets::RowEditor editor = VerticalGrid::editor(row);
        QString line = QStringLiteral("%1:%2 t%3 i%4 k%5")
                           .arg(VerticalGrid::rowName(row), VerticalGrid::caption(row))
                           .arg(VerticalGrid::tag(row))
                           .arg(VerticalGrid::headerImage(row))
                           .arg(int(editor.kind));
        if (editor.readOnly)
            line += QStringLiteral(" ro");
        // The bounds are optional values, so a bound of 0 still counts as set. One bound is enough
        // to print the pair, and the side that is not set prints as -1.
        if (editor.minimum || editor.maximum)
            line +=
                QStringLiteral(" %1..%2").arg(editor.minimum.value_or(-1)).arg(editor.maximum.value_or(-1));
        if (editor.kind == widgets::RowEditorKind::Combo)
            line += QStringLiteral(" {%1}").arg(editor.items.join(u','));
        // Null and empty text must stay apart in the expected lists: a row without a value ends in
        // "=~", a row holding an empty string ends in "=".
        const QVariant value = VerticalGrid::value(row);
        line += u'=' + (value.isValid() ? value.toString() : QStringLiteral("~"));
        lines << line;
    }
    return lines;
}

} // namespace

// Each test gets a new main form over a new copy of the sample project, so changes made in the
// engine by one test do not reach the next. Only the registration of the engine, the sample, the
// working folder and the factory are shared by the whole run.
class TestFrmSetting : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void modeOfCaption_data();
    void modeOfCaption();
    void definitionLoading_data();
    void definitionLoading();
    void teamKeyMasked();
    void captionChecks_data();
    void captionChecks();
    void addCustomFieldRefusedByEngine();
    void checkBoxModeHeaders();
    void copyFieldSettingsRows();
    void calendarCaptionAndPresets();
    void jsonRows();
    void searchFilters();
    void localeChooseAndReset();
    void languageRows();
    void mappingNodes();
    void deleteRowThroughWindow();
    void helpOpensPage();
    void screenshot();

private:
    std::unique_ptr<TfrmSetting> makeDialog(const QString& caption, bool withSearch = false);
    // Looks the engine up through m_form on each call, so it follows the form init() has just
    // built. It may be called only between init() and cleanup(), while m_form is set.
    ObjectTreeEngine& engine() const { return *DatabasePane::of(*m_form).engine(); }

    QString m_scratch;
    // Written once and then only copied from; m_project is the copy that a test opens and may
    // change.
    QString m_sample;
    QString m_project;
    QString m_workingFolder;
    // The form is given plain pointers to the prompter and the factory. Members are destroyed in
    // reverse order, so with m_form declared last the form goes before both of them.
    ScriptedPrompter m_prompter;
    std::unique_ptr<ComEngineFactory> m_factory;
    std::unique_ptr<TMainForm> m_form;
};

// Qt Test runs this once before the tests and runs none of them if a check here fails. The paths
// below are built on the scratch folder from the environment, so an empty value has to stop the
// run first.
void TestFrmSetting::initTestCase()
{
    m_scratch = qEnvironmentVariable("TAVRIN_TEST_SCRATCH");
    QVERIFY(!m_scratch.isEmpty());
    const registeredengine::ToolRun registration = registeredengine::registerEngine();
    QVERIFY2(registration.exitCode == 0, qPrintable(registration.errors));
    m_sample = QDir(m_scratch).filePath(QStringLiteral("sample/demo.lum"));
    const registeredengine::ToolRun sample = registeredengine::writeDemo(m_sample);
    QVERIFY2(sample.exitCode == 0, qPrintable(sample.errors));

    // The slash at the end is needed, as the paths below are made by plain concatenation.
    m_workingFolder = QDir(m_scratch).filePath(QStringLiteral("template/"));
    QVERIFY(writeFile(m_workingFolder + QStringLiteral("src/tavrincodebase.xml"),
                      "<?xml version=\"1.0\"?>\n<tavrin.codebase version=\"2023\"/>\n"));
    // localeChooseAndReset() relies on these entries: en-US has all three keys, and ar-SA has a
    // null currency symbol and no date separator.
    QVERIFY(writeFile(m_workingFolder + QStringLiteral("src/locales.json"),
                      R"({"en-US": {"dateSeparator": "/", "decimalPoint": ".", "currencySymbol": "$"},
                          "fr-FR": {"dateSeparator": "/", "decimalPoint": ",", "currencySymbol": "€"},
                          "ar-SA": {"decimalPoint": "٫", "currencySymbol": null}})"));
    const QString languages =
        qEnvironmentVariable("TAVRIN_SOURCE_DIR") + QStringLiteral("/tests/data/formats/work/languages");
    // QFile::copy() does not replace an existing file. Copies left in the scratch folder by an
    // earlier run are kept, so changed language files take effect only in a fresh folder.
    for (const QString& name : QDir(languages).entryList(QDir::Files)) {
        QDir().mkpath(m_workingFolder + QStringLiteral("languages"));
        QFile::copy(QDir(languages).filePath(name), m_workingFolder + QStringLiteral("languages/") + name);
    }
    m_factory = std::make_unique<ComEngineFactory>();
}

// The order matters: the settings are reset before the form is built on them, and the project copy
// is in place before OpenProjFile() reads it.
void TestFrmSetting::init()
{
    m_prompter.clear();
    testing::resetOfflineSettings(m_workingFolder);
    MainFormServices services = testing::offlineServices(&m_prompter, m_factory.get());
    m_form = std::make_unique<TMainForm>(services);
    m_project = QDir(m_scratch).filePath(QStringLiteral("project/demo.lum"));
    // QFile::copy() fails when the target exists, so without this removal the second test would
    // stop at the copy. It also clears away other files a test left beside the project.
    QDir(QFileInfo(m_project).absolutePath()).removeRecursively();
    QDir().mkpath(QFileInfo(m_project).absolutePath());
    QVERIFY(QFile::copy(m_sample, m_project));
    m_form->OpenProjFile(m_project, 0);
    // The prompter collects what the form would have shown to the user, so a failed opening is
    // reported with the form's own messages.
    QVERIFY2(m_form->state().hasProject(), qPrintable(m_prompter.messages().join(u'\n')));
    // Tests compare the full list of messages, so anything said while opening the project must not
    // be counted as theirs.
    m_prompter.clear();
}

// Destroys the form here and not by the assignment in the next init(), which first resets the
// settings and deletes the project folder that the old form would still be using.
void TestFrmSetting::cleanup()
{
    m_form.reset();
}

void TestFrmSetting::cleanupTestCase()
{
    // Runs after the last cleanup(), when no form holds the factory's pointer any more.
    m_factory.reset();
}

// The dialog takes its mode from the title, which is set after construction, and it reacts to that
// change: under "npm Packages" the grid is empty, while under "Advanced Settings" it starts with
// the source and target rows. With withSearch the form is passed as second argument, and without
// it the dialog has no search panel.
std::unique_ptr<TfrmSetting> TestFrmSetting::makeDialog(const QString& caption, bool withSearch)
{
    auto dialog = std::make_unique<TfrmSetting>(*m_form, withSearch ? m_form.get() : nullptr);
    dialog->setWindowTitle(caption);
    return dialog;
}

void TestFrmSetting::modeOfCaption_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("mode");
    QTest::newRow("copy fields") << "Copy Field Settings" << int(SettingMode::CopyFieldSettings);
    QTest::newRow("copy tables") << "Copy Table Settings" << int(SettingMode::CopyTableSettings);
    // One blank at the end is enough to fall back to Plain, so this caption has to match as a
    // whole.
    QTest::newRow("exact only") << "Copy Field Settings " << int(SettingMode::Plain);
    // The calendar caption may carry a suffix because the dialog adds the report name to its own
    // title; the mode must survive that.
    QTest::newRow("calendar with name") << "Calendar Report - Shifts" << int(SettingMode::CalendarReport);
    QTest::newRow("calendar is case-sensitive") << "calendar report" << int(SettingMode::Plain);
    // Unlike the calendar caption above, this one is matched without regard to case.
    QTest::newRow("locale in any case") << "LOCALE Settings" << int(SettingMode::Locale);
    QTest::newRow("npm") << "npm Packages" << int(SettingMode::NpmPackages);
    QTest::newRow("nuget") << "nuget packages" << int(SettingMode::NuGetPackages);
    QTest::newRow("custom file") << "Custom File" << int(SettingMode::CustomFile);
    QTest::newRow("field properties")
        << "Set Field Properties for Selected Fields" << int(SettingMode::SetFieldProperties);
    QTest::newRow("add field") << "Add Custom Field" << int(SettingMode::AddCustomField);
    QTest::newRow("edit field") << "Edit Custom Field" << int(SettingMode::EditCustomField);
    QTest::newRow("languages") << "Languages" << int(SettingMode::Languages);
    QTest::newRow("advanced") << "Advanced Settings" << int(SettingMode::Plain);
}

void TestFrmSetting::modeOfCaption()
{
    QFETCH(QString, caption);
    QFETCH(int, mode);
    QCOMPARE(int(settingModeOf(caption)), mode);
}

// Expected lines are in the format of dump(). For example "f:Flag t4 i-1 k2=~" is the row f with
// caption Flag, tag 4, header image -1, editor kind 2 and no value.
void TestFrmSetting::definitionLoading_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<bool>("checkboxes");
    QTest::addColumn<QStringList>("expected");

    // An attribute that is present but empty hides the row just as "1" does; "0" and "false" keep
    // it. Of A to D, B and C remain.
    QTest::newRow("hidden values")
        << definition(
               R"(<section><setting name="A" id="a" hidden=""/><setting name="B" id="b" hidden="0"/>
           <setting name="C" id="c" hidden="false"/><setting name="D" id="d" hidden="1"/></section>)")
        << false << QStringList{"b:B t0 i-1 k0=~", "c:C t0 i-1 k0=~"};
    // Only A is read-only: B has no attribute and must not take over the state of the row before
    // it, and "False" counts as off in any case.
    QTest::newRow("readonly does not leak")
        << definition(R"(<section><setting name="A" id="a" readonly="1"/><setting name="B" id="b"/>
                          <setting name="C" id="c" readonly="False"/></section>)")
        << false << QStringList{"a:A t0 i-1 k0 ro=~", "b:B t0 i-1 k0=~", "c:C t0 i-1 k0=~"};
    // Ids are compared without regard to case, so "SAME" collides with "Same" and adds no row.
    QTest::newRow("duplicate ids: the first wins")
        << definition(
               R"(<section><setting name="First" id="Same"/><setting name="Second" id="SAME"/></section>)")
        << false << QStringList{"Same:First t0 i-1 k0=~"};
    // A category's row name is the section name without blanks and hyphens, so "Co-Workers"
    // becomes CoWorkers. The third section, A, clashes with the existing row a, and its setting c
    // is left out together with it.
    QTest::newRow("several sections get categories; a section named as a row is skipped")
        << definition(R"(<section name="Look and Feel"><setting name="A" id="a"/></section>
                          <section name="Co-Workers"><setting name="B" id="b"/></section>
                          <section name="A"><setting name="C" id="c"/></section>)")
        << false
        << QStringList{"[LookandFeel:Look and Feel]", "a:A t0 i-1 k0=~", "[CoWorkers:Co-Workers]",
                       "b:B t0 i-1 k0=~"};
    // With options the Boolean row becomes a list of kind 1 and keeps tag 0 in place of tag 4.
    // Quotes protect a comma inside an option, so there are two items here, "Yes" and "No, never",
    // although the dump joins them with commas too.
    QTest::newRow("options win over BOOLEAN")
        << definition(
               R"(<section><setting name="Mode" id="m" type="Boolean" options="Yes,&quot;No, never&quot;"/>
                          <setting name="Flag" id="f" type="BOOLEAN"/><setting name="Text" id="t" type="Memo"/>
                          <setting name="Pic" id="p" type="image"/><setting name="Face" id="x" type="font"/></section>)")
        << false
        << QStringList{"m:Mode t0 i-1 k1 {Yes,No, never}=~", "f:Flag t4 i-1 k2=~", "t:Text t0 i-1 k5=~",
                       "p:Pic t2 i-1 k0=~", "x:Face t0 i-1 k4=~"};
    // In this mode each row shows header image 0, the unticked box, where plain mode has -1. The
    // Boolean editor changes from kind 2 to a list of kind 1, but its tag stays 4.
    QTest::newRow("check-box mode: BOOLEAN as a True/False list, boxes unticked")
        << definition(
               R"(<section><setting name="Flag" id="f" type="Boolean"/><setting name="A" id="a"/></section>)")
        << true << QStringList{"f:Flag t4 i0 k1 {True,False}=~", "a:A t0 i0 k0=~"};
    // The default is not used for an integer in General: Width stays null in spite of value="50",
    // while StoredInt shows the stored 42 and not 7. In the section Other the default 2.5 is not
    // taken either.
    QTest::newRow("INTEGER bounds; a General INTEGER never written stays empty")
        << definition(
               R"(<section name="General"><setting name="Width" id="Width" type="Integer" min="10" max="99" value="50"/>
                          <setting name="Depth" id="Depth" type="integer" value="7"/>
                          <setting name="Stored" id="StoredInt" type="INTEGER" value="7"/></section>
                          <section name="Other"><setting name="Ratio" id="r" type="Double" value="2.5"/></section>)")
        << false << QStringList{"[General:General]",       "Width:Width t3 i-1 k3 10..99=~",
                                "Depth:Depth t3 i-1 k3=~", "StoredInt:Stored t3 i-1 k3=42",
                                "[Other:Other]",           "r:Ratio t0 i-1 k0=~"};
    // A stored value beats the default: StoredFlag is stored as "1" and reads True against a
    // default of 0. GitPathX and Unwritten are not in the store, so they show their defaults.
    QTest::newRow("General text and BOOLEAN from the store, else the default")
        << definition(R"(<section name="General"><setting name="Path" id="GitPathX" value="def"/>
                          <setting name="Stored" id="StoredText" value="def"/>
                          <setting name="On" id="StoredFlag" type="Boolean" value="0"/>
                          <setting name="Off" id="Unwritten" type="Boolean" value="False"/></section>)")
        << false
        << QStringList{"GitPathX:Path t0 i-1 k0=def", "StoredText:Stored t0 i-1 k0=stored",
                       "StoredFlag:On t4 i-1 k2=True", "Unwritten:Off t4 i-1 k2=False"};
    // Shared by the next two rows, so that the same definition is seen in plain and in check-box
    // mode.
    const QString project = definition(
        R"(<section name="Project"><setting name="Table" id="SecTbl" value="x"/>
           <setting name="Unset" id="SecUserLevelFld" value="fallback"/>
           <setting name="Flag" id="UnsetFlag1" type="Boolean" value="1"/>
           <setting name="Off" id="UnsetFlag2" type="Boolean" value="False"/>
           <setting name="Zero" id="UnsetFlag3" type="Boolean" value="0"/></section>)");
    // SecTbl shows Employees, which definitionLoading() sets in the engine, and not the default x.
    // For text the default fills a gap, but in plain mode an unset Boolean reads False even when
    // its default is 1, as with UnsetFlag1.
    QTest::newRow("Project values from the engine, check boxes unticked when unset")
        << project << false
        << QStringList{"SecTbl:Table t0 i-1 k0=Employees", "SecUserLevelFld:Unset t0 i-1 k0=fallback",
                       "UnsetFlag1:Flag t4 i-1 k2=False", "UnsetFlag2:Off t4 i-1 k2=False",
                       "UnsetFlag3:Zero t4 i-1 k2=False"};
    // Here the default does count for an unset Boolean: "1" gives True, while "False" and "0" both
    // give False.
    QTest::newRow("Project in check-box mode: a default of False or 0 reads False")
        << project << true
        << QStringList{"SecTbl:Table t0 i0 k0=Employees", "SecUserLevelFld:Unset t0 i0 k0=fallback",
                       "UnsetFlag1:Flag t4 i0 k1 {True,False}=True",
                       "UnsetFlag2:Off t4 i0 k1 {True,False}=False",
                       "UnsetFlag3:Zero t4 i0 k1 {True,False}=False"};
    // The values come straight from the definition, with "false" turned into the "False" that the
    // grid uses. A single section adds no category line, hence only two rows.
    QTest::newRow("Convert takes the definition's values")
        << definition(R"(<section name="Convert"><setting name="A" id="a" value="text"/>
                          <setting name="B" id="b" type="Boolean" value="false"/></section>)")
        << false << QStringList{"a:A t0 i-1 k0=text", "b:B t4 i-1 k2=False"};
}

// Loads each definition twice, as text and from a file, and expects the same rows. The stored and
// engine values have to be written before the dialogs load, since the rows pick them up at that
// moment.
void TestFrmSetting::definitionLoading()
{
    QFETCH(QString, xml);
    QFETCH(bool, checkboxes);
    QFETCH(QStringList, expected);
    m_form->settings().writeInteger(general, QStringLiteral("StoredInt"), 42);
    QVERIFY(engine().SetV(QStringLiteral("SecTbl"), QStringLiteral("Employees")));
    m_form->settings().writeString(general, QStringLiteral("StoredText"), QStringLiteral("stored"));
    m_form->settings().writeString(general, QStringLiteral("StoredFlag"), QStringLiteral("1"));
    auto dialog = makeDialog(QStringLiteral("Advanced Settings"));
    // The two built-in rows go with the first load.
    QVERIFY(dialog->rSourceTable() && dialog->rTargetTable());
    dialog->LoadFromFile(xml, checkboxes);
    QCOMPARE(dump(*dialog->vgSetting()), expected);
    // The grid records its mode in the dynamic property "Tag", with 1 for check boxes.
    QCOMPARE(dialog->vgSetting()->property("Tag").toInt(), checkboxes ? 1 : 0);
    QCOMPARE(m_prompter.messages(), QStringList{});

    // The same definition from a file.
    const QString file = QDir(m_scratch).filePath(QStringLiteral("definition.xml"));
    QVERIFY(writeFile(file, xml.toUtf8()));
    // A second dialog, so that no row of the first load can make this comparison pass.
    auto fromFile = makeDialog(QStringLiteral("Advanced Settings"));
    fromFile->LoadFromFile(file, checkboxes);
    QCOMPARE(dump(*fromFile->vgSetting()), expected);
}

// The key is stored under "demo.lum", the file name of the open project. The row must show that
// stored key, not the value in the definition.
void TestFrmSetting::teamKeyMasked()
{
    QString error;
    QVERIFY2(qelvo::TeamKeys::store(platform::SecretStore::instance(), platform::RegistryStore::instance(),
                                    QStringLiteral("demo.lum"), QStringLiteral("s3cret-key"), &error),
             qPrintable(error));
    auto dialog = makeDialog(QStringLiteral("Advanced Settings"));
    dialog->LoadFromFile(definition(
        R"(<section name="General"><setting name="Key" id="TeamEncryptionKey" value="not this"/></section>)"));
    // Also shows that findRow() ignores case, as the id is TeamEncryptionKey.
    const VerticalGridRow row = dialog->vgSetting()->findRow(QStringLiteral("teamencryptionkey"));
    QVERIFY(row);
    QCOMPARE(VerticalGrid::valueText(row), QStringLiteral("s3cret-key"));
    QCOMPARE(VerticalGrid::editor(row).kind, widgets::RowEditorKind::Masked);
    // The row's value is the real key, but the text displayed in column 1 must not contain any of
    // it.
    QVERIFY(!row->text(1).contains(QStringLiteral("s3cret")));
    // The registry names the secret only.
    const QStringList names = m_form->settings().valueNames(QStringLiteral("Settings\\EncryptionKeys"));
    for (const QString& name : names)
        QVERIFY(!m_form->settings()
                     .readString(QStringLiteral("Settings\\EncryptionKeys"), name)
                     .contains(u"s3cret"));
    // Stores an empty key under the same project name, so that the test key is not left behind for
    // other tests.
    QVERIFY(qelvo::TeamKeys::store(platform::SecretStore::instance(), platform::RegistryStore::instance(),
                                   QStringLiteral("demo.lum"), QString(), &error));
}

// Each row gives a caption, the dialog's Tag, the values to enter and the outcome. An empty
// message means that the dialog may close; an empty focus column on a refused row means that the
// focus is not checked.
void TestFrmSetting::captionChecks_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("values"); // name=value pairs separated by ";"
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focused");

    QTest::newRow("copy: no source") << "Copy Field Settings" << 0 << "rTargetTable=Orders"
                                     << "Missing source table."
                                     << "rSourceTable";
    QTest::newRow("copy: no target") << "Copy Field Settings" << 0 << "rSourceTable=Orders"
                                     << "Missing target table."
                                     << "rTargetTable";
    // Both rows are filled in, so the focus goes to the first of the two, the source.
    QTest::newRow("copy: same") << "Copy Field Settings" << 0 << "rSourceTable=Orders;rTargetTable=Orders"
                                << "Source table and target table should not be the same table."
                                << "rSourceTable";
    QTest::newRow("copy tables: same")
        << "Copy Table Settings" << 0 << "rSourceTable=Orders;rTargetTable=Orders"
        << "Source table and target table should not be the same table."
        << "rSourceTable";
    QTest::newRow("copy tables: no source") << "Copy Table Settings" << 0 << "rTargetTable=Orders"
                                            << "Missing source table."
                                            << "rSourceTable";
    QTest::newRow("copy: fine") << "Copy Table Settings" << 0 << "rSourceTable=Orders;rTargetTable=Customers"
                                << ""
                                << "";
    // This caption gets no rows at all in the test, and an empty list counts as nothing selected.
    // There is no row to focus either.
    QTest::newRow("languages: none") << "Languages" << 0 << ""
                                     << "No languages are selected."
                                     << "";
    // The check is wider than its text: "Extra page_1.x" and "Extra - page.v2" below pass it, so
    // blanks, underscores, hyphens and dots are allowed. Slashes, backslashes and a name made only
    // of dots are refused.
    const QString invalid = QStringLiteral("Invalid file name. Please use alphanumeric characters only.");
    QTest::newRow("file: slash") << "Custom File" << 0 << "FileName=a/b" << invalid << "FileName";
    QTest::newRow("file: backslash") << "Custom File" << 0 << "FileName=a\\b" << invalid << "FileName";
    QTest::newRow("file: dots only") << "Custom File" << 0 << "FileName=.." << invalid << "FileName";
    // The project has the table Customers; names are compared without regard to case.
    QTest::newRow("file: table name in other case") << "Custom File" << 0 << "FileName=customers"
                                                    << "File name already exists."
                                                    << "FileName";
    QTest::newRow("file: a view's name") << "Custom File" << 0 << "FileName=activecustomers"
                                         << "File name already exists."
                                         << "FileName";
    // Tag 1 stands for editing. captionChecks() makes OrdersByCustomer the current table, so this
    // is the object's own name and no clash. The next row enters that name with Tag 0 and is
    // refused.
    QTest::newRow("file: own name in other case when editing")
        << "Custom File" << 1 << "FileName=ORDERSBYCUSTOMER"
        << ""
        << "";
    QTest::newRow("file: a report's name is taken when adding")
        << "Custom File" << 0 << "FileName=OrdersByCustomer"
        << "File name already exists."
        << "FileName";
    const QString path = QStringLiteral("Invalid path. Please enter a folder relative to the site, without "
                                        "\"..\", a drive or a leading \"/\".");
    // The file name is accepted here, so it is the path check that answers. This path climbs above
    // the site: one ".." leaves pages and the second leaves the root.
    QTest::newRow("file: path above")
        << "Custom File" << 0 << "FileName=Extra page_1.x;OutputFolder=pages/../.." << path << "OutputFolder";
    QTest::newRow("file: rooted path")
        << "Custom File" << 0 << "FileName=Extra;OutputFolder=/etc" << path << "OutputFolder";
    QTest::newRow("file: drive") << "Custom File" << 0 << "FileName=Extra;OutputFolder=C:\\site" << path
                                 << "OutputFolder";
    QTest::newRow("file: fine") << "Custom File" << 0 << "FileName=Extra - page.v2;OutputFolder=pages/extra"
                                << ""
                                << "";
    // captionChecks() loads one row in check-box mode, and its box starts unticked.
    QTest::newRow("field properties: none ticked") << "Set Field Properties for Selected Fields" << 0 << ""
                                                   << "No field properties are selected."
                                                   << "";
    // Two blanks count as an empty name.
    QTest::newRow("add field: empty") << "Add Custom Field" << 0 << "FldName=  "
                                      << "Please enter field name."
                                      << "FldName";
    // Stricter than the file name check: a blank is refused here, and so is the hyphen in "a-b"
    // below.
    QTest::newRow("add field: blank inside") << "Add Custom Field" << 0 << "FldName=Full Name"
                                             << "Invalid field name. Please use alphanumeric characters only."
                                             << "FldName";
    // Matches CustomerID without regard to case, and the message repeats the name as it was typed.
    QTest::newRow("add field: exists") << "Add Custom Field" << 0 << "FldName=customerid"
                                       << "Field 'customerid' already exists."
                                       << "FldName";
    // The field being edited is CustomerID, so CompanyName belongs to another field.
    QTest::newRow("edit field: another field's name") << "Edit Custom Field" << 0 << "FldName=CompanyName"
                                                      << "Field 'CompanyName' already exists."
                                                      << "FldName";
    QTest::newRow("edit field: bad name") << "Edit Custom Field" << 0 << "FldName=a-b"
                                          << "Invalid field name. Please use alphanumeric characters only."
                                          << "FldName";
    // The calendar rows follow the order of the checks, each filling in a little more: source
    // given, source known, report name given, then the field rows.
    QTest::newRow("calendar: no source") << "Calendar Report" << 0 << ""
                                         << "Please select Source Table"
                                         << "rSourceTable";
    QTest::newRow("calendar: unknown source") << "Calendar Report" << 0 << "rSourceTable=Nope"
                                              << "Table 'Nope' not found"
                                              << "rSourceTable";
    QTest::newRow("calendar: no name") << "Calendar Report" << 0 << "rSourceTable=Orders"
                                       << "Please enter Calendar Report Name"
                                       << "rTargetTable";
    // Title has a value, so the first field row found empty is Start, and its caption goes into
    // the message.
    QTest::newRow("calendar: a field row")
        << "Calendar Report" << 0 << "rSourceTable=Orders;rTargetTable=Cal;Title=OrderID"
        << "Please select Start field"
        << "Start";
}

// Sets the dialog up for the caption, enters the values, then calls FormCloseQuery() as if OK had
// been pressed and compares its answer, the message and the focused row.
void TestFrmSetting::captionChecks()
{
    QFETCH(QString, caption);
    QFETCH(int, tag);
    QFETCH(QString, values);
    QFETCH(QString, message);
    QFETCH(QString, focused);
    engine().setCurrentTable(QStringLiteral("OrdersByCustomer"));
    // Add and edit both check against the current table's fields, and edit also needs to know
    // which field is its own. The selection is made before the dialog is built.
    if (caption.contains(QLatin1String("Custom Field"))) {
        engine().setCurrentTable(QStringLiteral("Customers"));
        engine().setCurrentField(QStringLiteral("Customers"), QStringLiteral("CustomerID"));
    }
    auto dialog = makeDialog(caption);
    dialog->Tag = tag;
    VerticalGrid& grid = *dialog->vgSetting();
    const SettingMode mode = settingModeOf(caption);
    // Definitions are loaded only in the modes that need extra rows. The copy modes must not load
    // one, because loading takes away the built-in source and target rows that they check.
    if (mode == SettingMode::CustomFile)
        dialog->LoadFromFile(definition(R"(<section><setting name="File Name" id="FileName"/>
                                           <setting name="Path" id="OutputFolder"/></section>)"));
    if (mode == SettingMode::AddCustomField || mode == SettingMode::EditCustomField)
        dialog->LoadFromFile(definition(R"(<section><setting name="Field Name" id="FldName"/>
                                           <setting name="Expression" id="FldSQL" type="Memo"/></section>)"));
    if (mode == SettingMode::SetFieldProperties)
        dialog->LoadFromFile(definition(R"(<section><setting name="A" id="a"/></section>)"), true);
    // A calendar keeps its built-in rows, so its field rows are added by hand below the target
    // row, where LoadFromNodes() would put them.
    if (mode == SettingMode::CalendarReport) {
        for (const QString& name : {QStringLiteral("Title"), QStringLiteral("Start"), QStringLiteral("End")})
            grid.addRow(name, name, {}, dialog->rTargetTable());
    }
    // Pairs are split at the first "=" only, so "OutputFolder=C:\site" gives the row OutputFolder
    // and the value C:\site. An empty string yields no pairs, and the grid stays as it was loaded.
    for (const QString& pair : values.split(u';', Qt::SkipEmptyParts)) {
        const int at = pair.indexOf(u'=');
        const VerticalGridRow row = grid.findRow(pair.left(at));
        // findRow() gives null for an unknown name. Stopping here reports the pair that is wrong
        // in the data, before setValue() is called with a null row.
        QVERIFY2(row, qPrintable(pair));
        grid.setValue(row, pair.mid(at + 1));
    }
    // Clears the focus, so that a row focused afterwards was chosen by the check and not left over
    // from filling in the values.
    grid.focusRow(nullptr);
    const bool accepted = dialog->FormCloseQuery();
    // Compares the whole list, so a second message after the first refusal would also fail.
    QCOMPARE(m_prompter.messages(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(accepted, message.isEmpty());
    if (!message.isEmpty()) {
        QCOMPARE(m_prompter.asked().constLast().message.kind, MsgKind::Error);
        if (!focused.isEmpty()) {
            QVERIFY(grid.focusedRow());
            QCOMPARE(VerticalGrid::rowName(grid.focusedRow()), focused);
        }
    }
}

void TestFrmSetting::addCustomFieldRefusedByEngine()
{
    // An object missing from the project's list offers no fields to the dialog's own check, so the
    // engine is the one to refuse the name.
    engine().setCurrentTable(QStringLiteral("Customers"));
    // remove() returns whether the entry was there, so this fails if the object is missing from
    // the start and the test would prove nothing.
    QVERIFY(m_form->state().projectObjects.remove(QStringLiteral("Customers")));
    auto dialog = makeDialog(QStringLiteral("Add Custom Field"));
    dialog->LoadFromFile(definition(R"(<section><setting name="Field Name" id="FldName"/>
                                       <setting name="Expression" id="FldSQL" type="Memo"/></section>)"));
    VerticalGrid& grid = *dialog->vgSetting();
    grid.setValue(grid.findRow(QStringLiteral("FldName")), QStringLiteral("CustomerID"));
    QVERIFY(!dialog->FormCloseQuery());
    // The engine's own error text becomes the second line of the dialog's message, trimmed in the
    // same way.
    const QString projErr = engine().ProjErr().trimmed();
    QVERIFY(!projErr.isEmpty());
    QCOMPARE(m_prompter.messages(), QStringList{QStringLiteral("Failed to add Custom Field.\r\n") + projErr});

    // Accepted by both, the field is in the engine with "''" for an empty expression.
    m_prompter.clear();
    // The same dialog is used again: a refused close leaves it open with its rows, and a corrected
    // name can go through.
    grid.setValue(grid.findRow(QStringLiteral("FldName")), QStringLiteral("Greeting"));
    QVERIFY(dialog->FormCloseQuery());
    QCOMPARE(engine().fieldValue(QStringLiteral("Customers"), QStringLiteral("Greeting"),
                                 QStringLiteral("FldSQL")),
             QVariant(QStringLiteral("''")));
}

void TestFrmSetting::checkBoxModeHeaders()
{
    // Two sections are needed here, because only then do the settings sit below categories. With a
    // single one they are top-level rows, which do not toggle.
    const QString two = definition(R"(<section name="One"><setting name="A" id="a"/></section>
                                      <section name="Two"><setting name="B" id="b" type="Boolean"/></section>)");
    const QString one = definition(R"(<section name="Only"><setting name="C" id="c"/></section>)");
    auto dialog = makeDialog(QStringLiteral("Set Field Properties for Selected Fields"));
    dialog->LoadFromFile(two, true);
    VerticalGrid& grid = *dialog->vgSetting();
    const VerticalGridRow a = grid.findRow(QStringLiteral("a"));
    // Calls the click handler directly. Each call flips the box, so two calls bring it back to
    // unticked.
    dialog->vgSettingHeaderClick(a);
    QCOMPARE(VerticalGrid::headerImage(a), settingImage::Checked);
    dialog->vgSettingHeaderClick(a);
    QCOMPARE(VerticalGrid::headerImage(a), settingImage::Unchecked);
    // A value ticks the box, no value unticks it.
    grid.setValue(a, QStringLiteral("x"));
    QCOMPARE(VerticalGrid::headerImage(a), settingImage::Checked);
    // The box ticked by the value is enough to pass the check for selected properties.
    QVERIFY(dialog->FormCloseQuery());
    grid.setValue(a, QVariant());
    QCOMPARE(VerticalGrid::headerImage(a), settingImage::Unchecked);

    dialog->LoadFromFile(one, true);
    // The definition has one section, so c has no category above it.
    const VerticalGridRow c = grid.findRow(QStringLiteral("c"));
    dialog->vgSettingHeaderClick(c); // a top-level row: no toggling
    QCOMPARE(VerticalGrid::headerImage(c), settingImage::Unchecked);
}

// Choosing a source and a target puts one row for each target field below the target row. Each
// offers the source's fields and starts with the one of the same name, if there is one.
void TestFrmSetting::copyFieldSettingsRows()
{
    auto dialog = makeDialog(QStringLiteral("Copy Field Settings"));
    VerticalGrid& grid = *dialog->vgSetting();
    grid.setValue(dialog->rSourceTable(), QStringLiteral("OrderDetails"));
    grid.setValue(dialog->rTargetTable(), QStringLiteral("Orders"));
    QStringList rows;
    for (VerticalGridRow row : grid.childRows(dialog->rTargetTable())) {
        QCOMPARE(VerticalGrid::headerImage(row), settingImage::Field);
        // The list begins with an empty item, so that a field can be left without a source.
        QCOMPARE(VerticalGrid::editor(row).items,
                 QStringList{QString()} + engine().fieldNames("OrderDetails"));
        rows << VerticalGrid::caption(row) + u'=' + VerticalGrid::valueText(row);
    }
    QStringList expected;
    for (const QString& field : engine().fieldNames(QStringLiteral("Orders"))) {
        // The expected preset is worked out from the engine's field lists: OrderID is in both
        // tables and gives "OrderID=OrderID", while a field found only in Orders gives its name
        // followed by "=".
        const bool inSource =
            engine().fieldNames(QStringLiteral("OrderDetails")).contains(field, Qt::CaseInsensitive);
        expected << field + u'=' + (inSource ? field : QString());
    }
    QCOMPARE(rows, expected);
    // Makes sure that at least one preset is a real match; otherwise a list of empty values could
    // pass as well.
    QVERIFY(expected.contains(QStringLiteral("OrderID=OrderID")));

    // Another target replaces the rows; no target leaves none.
    grid.setValue(dialog->rTargetTable(), QStringLiteral("Customers"));
    QCOMPARE(grid.childRows(dialog->rTargetTable()).size(),
             engine().fieldNames(QStringLiteral("Customers")).size());
    grid.setValue(dialog->rTargetTable(), QString());
    QVERIFY(grid.childRows(dialog->rTargetTable()).isEmpty());
}

// Choosing the source table is what fills the field rows, so they are loaded before it is set. The
// report name entered in the target row becomes the suffix of the title.
void TestFrmSetting::calendarCaptionAndPresets()
{
    auto dialog = makeDialog(QStringLiteral("Calendar Report"));
    VerticalGrid& grid = *dialog->vgSetting();
    QDomDocument document;
    // The ids carry the names of the fields to preset: CalendarOrderIDField leads to OrderID and
    // CalendarFreightDateField to Freight. For CalendarColorField no field of Orders fits, so its
    // row stays empty.
    QVERIFY(document.setContent(QStringLiteral(
        R"(<statement><field id="CalendarOrderIDField" desc="Title"/><field id="CalendarFreightDateField" desc="Start"/>
           <field id="CalendarColorField" desc="Colour"/></statement>)")));
    QList<QDomElement> nodes;
    for (QDomElement e = document.documentElement().firstChildElement(); !e.isNull();
         e = e.nextSiblingElement())
        nodes << e;
    // The second argument is the row under which the new rows go.
    dialog->LoadFromNodes(nodes, dialog->rTargetTable());
    QVERIFY(dialog->rSourceTable()); // a calendar keeps its rows
    grid.setValue(dialog->rTargetTable(), QStringLiteral("Shifts"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Calendar Report - Shifts"));
    grid.setValue(dialog->rSourceTable(), QStringLiteral("Orders"));
    QStringList values;
    for (VerticalGridRow row : grid.childRows(dialog->rTargetTable()))
        values << VerticalGrid::rowName(row) + u'=' + VerticalGrid::valueText(row);
    QCOMPARE(values, (QStringList{QStringLiteral("CalendarOrderIDField=OrderID"),
                                  QStringLiteral("CalendarFreightDateField=Freight"),
                                  QStringLiteral("CalendarColorField=")}));
}

void TestFrmSetting::jsonRows()
{
    auto dialog = makeDialog(QStringLiteral("npm Packages"), true);
    dialog->setAllowAdd(true);
    // The built-in source and target rows are gone as soon as the title names a package dialog.
    QVERIFY(dialog->vgSetting()->allRows().isEmpty());
    QCOMPARE(dialog->Button()->text(), QStringLiteral("Add"));
    QVERIFY(dialog->Button()->isEnabled());
    // The keys are deliberately out of alphabetical order: the rows must keep the order of the
    // text. The number and the boolean become the texts 3 and true.
    dialog->LoadFromJson(QStringLiteral(R"({"zeta": "^1.0.0", "alpha": "~2.1", "n": 3, "b": true})"));
    // A second load adds to the rows that are there and does not replace them.
    dialog->LoadFromJson(QStringLiteral(R"({"later": "1.0.0"})"));
    // Empty text, blanks, an array and broken JSON must each add nothing and leave the existing
    // rows alone.
    for (const QString& bad :
         {QStringLiteral(""), QStringLiteral("  "), QStringLiteral("[1,2]"), QStringLiteral("{not json")})
        dialog->LoadFromJson(bad);
    // The lines start with a colon because rows from JSON have a caption but no row name; look
    // them up with findRowByCaption().
    QCOMPARE(dump(*dialog->vgSetting()),
             (QStringList{":zeta t0 i-1 k0=^1.0.0", ":alpha t0 i-1 k0=~2.1", ":n t0 i-1 k0=3",
                          ":b t0 i-1 k0=true", ":later t0 i-1 k0=1.0.0"}));
}

// Typing only starts a timer, and the timer's handler does the filtering. The test calls that
// handler itself and so does not have to wait.
void TestFrmSetting::searchFilters()
{
    auto dialog = makeDialog(QStringLiteral("Advanced Settings"), true);
    QVERIFY(dialog->spSearch());
    QCOMPARE(dialog->Button()->text(), QStringLiteral("Clear"));
    QVERIFY(!dialog->Button()->isEnabled());
    QVERIFY(!makeDialog(QStringLiteral("Advanced Settings"))->spSearch());
    dialog->LoadFromFile(definition(R"(<section name="A"><setting name="Font size" id="f"/></section>
                                       <section name="B"><setting name="Page size" id="p"/>
                                       <setting name="Colour" id="c"/></section>)"));
    VerticalGrid& grid = *dialog->vgSetting();
    const auto visible = [&grid] {
        QStringList names;
        for (VerticalGridRow row : grid.allRows())
            if (VerticalGrid::isRowVisible(row))
                names << VerticalGrid::rowName(row);
        return names;
    };
    dialog->edSearch()->setEditText(QStringLiteral(" SIZE "));
    dialog->edSearchKeyUp();
    QVERIFY(dialog->Timer1()->isActive());
    dialog->Timer1Timer();
    // The text is trimmed and matched without regard to case, so " SIZE " finds "Font size" and
    // "Page size". Both categories stay because each has a match below it; "Colour" goes.
    QCOMPARE(visible(), (QStringList{"A", "f", "B", "p"}));
    QVERIFY(dialog->Button()->isEnabled());
    // A path is no search text.
    dialog->edSearch()->setEditText(QStringLiteral("C:\\size"));
    // The handler runs but leaves the earlier filter as it was: the same four rows are still
    // visible.
    dialog->Timer1Timer();
    QCOMPARE(visible(), (QStringList{"A", "f", "B", "p"}));
    dialog->ButtonClick();
    QCOMPARE(dialog->edSearch()->currentText(), QString());
    dialog->Timer1Timer();
    QCOMPARE(visible(), (QStringList{"A", "f", "B", "p", "c"}));
}

// Chooses a customized locale and two plain ones, then resets the first and checks that the saved
// text, the rows, the list entry and the button all follow.
void TestFrmSetting::localeChooseAndReset()
{
    // The keys are in the opposite order to the defaults given below, and the values differ, so
    // the rows show which of the two texts they came from.
    QVERIFY(m_form->state().fen.SaveLocale(QStringLiteral("fr-FR"),
                                           QStringLiteral(R"({"decimalPoint": ";", "dateSeparator": "-"})")));
    auto dialog = makeDialog(QStringLiteral("Locale Settings"), true);
    dialog->setAllowReset(true);
    QCOMPARE(dialog->Button()->text(), QStringLiteral("Reset"));
    QComboBox* search = dialog->edSearch();
    // The same text serves as current and default JSON, so for fr-FR the saved values can only
    // come from the SaveLocale() call above.
    const auto add = [&dialog](const QString& id, const QString& defaults, bool customized) {
        dialog->addLocale({id, defaults, defaults, customized});
    };
    add(QStringLiteral("fr-FR"), QStringLiteral(R"({"dateSeparator": "/", "decimalPoint": ","})"), true);
    add(QStringLiteral("en-US"), QStringLiteral(R"({"dateSeparator": "/"})"), false);
    add(QStringLiteral("ar-SA"), QStringLiteral(R"({"decimalPoint": "٫"})"), false);
    // A customized locale is marked by a bold font; the others carry no font data at all, which is
    // also the state expected after a reset.
    QVERIFY(search->itemData(0, Qt::FontRole).value<QFont>().bold());
    QVERIFY(!search->itemData(1, Qt::FontRole).isValid());
    // Changes the index, then calls the selection handler directly, as if the user had picked the
    // entry.
    const auto choose = [&](int index) {
        search->setCurrentIndex(index);
        dialog->edSearchSelect();
        return dump(*dialog->vgSetting());
    };
    // Typing does not search in the locale dialog.
    dialog->edSearchKeyUp();
    QVERIFY(!dialog->Timer1()->isActive());

    QCOMPARE(choose(0), (QStringList{"decimalPoint:decimalPoint t0 i-1 k0=;",
                                     "dateSeparator:dateSeparator t0 i-1 k0=-"}));
    QVERIFY(dialog->Button()->isEnabled());
    // The entry itself holds only dateSeparator. The other two rows have the values that
    // initTestCase() wrote to locales.json, so the rows are not limited to the entry's text.
    QCOMPARE(choose(1),
             (QStringList{"dateSeparator:dateSeparator t0 i-1 k0=/", "decimalPoint:decimalPoint t0 i-1 k0=.",
                          "currencySymbol:currencySymbol t0 i-1 k0=$"}));
    QVERIFY(!dialog->Button()->isEnabled());
    QCOMPARE(dialog->vgSetting()->layoutDirection(), Qt::LeftToRight);
    // The null currency symbol keeps its row and shows as "~"; it is not dropped. The grid also
    // turns right to left for this locale.
    QCOMPARE(choose(2), (QStringList{"decimalPoint:decimalPoint t0 i-1 k0=٫",
                                     "currencySymbol:currencySymbol t0 i-1 k0=~"}));
    QCOMPARE(dialog->vgSetting()->layoutDirection(), Qt::RightToLeft);

    // The reset acts on the chosen locale, and the last one chosen was ar-SA.
    choose(0);
    dialog->ButtonClick();
    QCOMPARE(m_form->state().fen.LoadLocale(QStringLiteral("fr-FR")), QString());
    // The rows are back to the entry's defaults, in their order and with their values.
    QCOMPARE(dump(*dialog->vgSetting()), (QStringList{"dateSeparator:dateSeparator t0 i-1 k0=/",
                                                      "decimalPoint:decimalPoint t0 i-1 k0=,"}));
    QVERIFY(!dialog->Button()->isEnabled());
    // The list keeps the whole TLocale with each item, so a reset has to update that copy too;
    // otherwise the entry would still count as customized.
    const TLocale entry = search->itemData(0, Qt::UserRole + 1).value<TLocale>();
    QVERIFY(!entry.Customized);
    QVERIFY(!search->itemData(0, Qt::FontRole).isValid());
    QCOMPARE(entry.Json, entry.Default);
}

// The unreadable and the missing file add no row and do not stop the others. The row name is the
// position in the list, counted from 0, so the second file gives "_1" even though it is the only
// row.
void TestFrmSetting::languageRows()
{
    auto dialog = makeDialog(QStringLiteral("Languages"));
    dialog->LoadFromFiles({{QStringLiteral("x"), {}, QStringLiteral("broken.xml"), true},
                           {QStringLiteral("fr-FR"), {}, QStringLiteral("Français.xml"), true},
                           {QStringLiteral("y"), {}, QStringLiteral("missing.xml"), false}});
    QCOMPARE(dialog->Help, QStringLiteral("tools.html#lang"));
    QCOMPARE(dump(*dialog->vgSetting()), QStringList{QStringLiteral("_1:Français t0 i5 k2=True")});
    QVERIFY(dialog->FormCloseQuery());
    // With the only box unticked, nothing is selected and the dialog refuses to close.
    dialog->vgSetting()->setValue(dialog->vgSetting()->findRow(QStringLiteral("_1")),
                                  QStringLiteral("False"));
    QVERIFY(!dialog->FormCloseQuery());
    QCOMPARE(m_prompter.messages(), QStringList{QStringLiteral("No languages are selected.")});
}

// One mapping names a field that Customers has, the other a field it does not have. The test
// compares how they show with and without a table name.
void TestFrmSetting::mappingNodes()
{
    QDomDocument document;
    QVERIFY(document.setContent(QStringLiteral(
        R"(<statement><field id="SecPasswdFld" desc="Password"/><field id="SecUserLevelFld" desc="Level"/></statement>)")));
    QList<QDomElement> nodes;
    for (QDomElement e = document.documentElement().firstChildElement(); !e.isNull();
         e = e.nextSiblingElement())
        nodes << e;
    ObjectTreeEngine& fen = engine();
    QVERIFY(fen.SetV(QStringLiteral("SecPasswdFld"), QStringLiteral("CompanyName")));
    QVERIFY(fen.SetV(QStringLiteral("SecUserLevelFld"), QStringLiteral("Gone")));

    auto dialog = makeDialog(QStringLiteral("Support Table"));
    // Must be set before LoadFromNodes(): the table decides whether the rows become lists of its
    // fields or plain text.
    dialog->TableName = QStringLiteral("Customers");
    dialog->LoadFromNodes(nodes);
    QStringList fields{QString()};
    fields += fen.fieldNames(QStringLiteral("Customers"));
    const QString items = QStringLiteral(" {") + fields.join(u',') + u'}';
    // "Gone" is not in the list of fields, so its row shows no value.
    QCOMPARE(dump(*dialog->vgSetting()),
             (QStringList{"SecPasswdFld:Password t0 i3 k1" + items + "=CompanyName",
                          "SecUserLevelFld:Level t0 i3 k1" + items + "=~"}));
    // Loading and cancelling leave the stale mapping to the caller.
    QCOMPARE(fen.GetV(QStringLiteral("SecUserLevelFld")).toString(), QStringLiteral("Gone"));

    // Without a table there is nothing to compare with, so the rows are text editors and the stale
    // "Gone" is shown as it is.
    auto plain = makeDialog(QStringLiteral("Support Table"));
    plain->LoadFromNodes(nodes);
    QCOMPARE(dump(*plain->vgSetting()), (QStringList{"SecPasswdFld:Password t0 i3 k0=CompanyName",
                                                     "SecUserLevelFld:Level t0 i3 k0=Gone"}));
}

// The main form's delete command reaches the dialog through its registration and removes the
// focused row, but only after the question is answered with Yes.
void TestFrmSetting::deleteRowThroughWindow()
{
    auto dialog = makeDialog(QStringLiteral("npm Packages"), true);
    dialog->setAllowAdd(true);
    dialog->LoadFromJson(QStringLiteral(R"({"a": "1.0.0", "b": "2.0.0"})"));
    VerticalGrid& grid = *dialog->vgSetting();
    grid.focusRow(grid.findRowByCaption(QStringLiteral("a")));
    m_form->dxBarBtnDeleteSettingClick(); // no dialog registered: nothing happens
    QCOMPARE(grid.editorRows().size(), 2);
    // Declared after the dialog, so it is destroyed first and the registration never outlives the
    // dialog.
    const TfrmSetting::Registration registration(dialog.get());
    // The answer must be waiting before the click, because the question is asked and answered
    // inside it.
    m_prompter.answerButton(DlgButton::No);
    m_form->dxBarBtnDeleteSettingClick();
    QCOMPARE(grid.editorRows().size(), 2);
    m_prompter.answerButton(DlgButton::Yes);
    m_form->dxBarBtnDeleteSettingClick();
    // Two questions, for No and for Yes; the click without a registered dialog asked nothing.
    QCOMPARE(m_prompter.messages(),
             (QStringList(2, QStringLiteral("Are you sure you want to delete current row?"))));
    QCOMPARE(dump(grid), QStringList{QStringLiteral(":b t0 i-1 k0=2.0.0")});
}

// Puts a script named xdg-open at the front of PATH; it writes its arguments to a file beside it,
// from which the test reads the address.
void TestFrmSetting::helpOpensPage()
{
    const QString bin = QDir(m_scratch).filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    QVERIFY(writeFile(QDir(bin).filePath(QStringLiteral("xdg-open")),
                      "#!/bin/sh\necho \"$@\" >> \"$(dirname \"$0\")/opened\"\n"));
    // A file written by QFile is not executable by itself, and the script could not be started
    // without this permission.
    QFile(QDir(bin).filePath(QStringLiteral("xdg-open")))
        .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // The old PATH stays behind the new folder, since the script itself needs dirname from it.
    qputenv("PATH", (bin + u':').toLocal8Bit() + path);
    auto dialog = makeDialog(QStringLiteral("Custom File"));
    dialog->Help = QStringLiteral("customfile.html");
    dialog->HelpClick();
    QFile opened(QDir(bin).filePath(QStringLiteral("opened")));
    // The script runs as a process of its own, so the file appears some time after HelpClick()
    // returns. The macro keeps checking until it is there or the time is up.
    QTRY_VERIFY(opened.exists());
    QVERIFY(opened.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(opened.readAll()).trimmed(),
             m_form->state().version.documentationBase + QStringLiteral("#/customfile.html"));
    // The environment belongs to the whole process, so the tests that follow would otherwise still
    // find the script.
    qputenv("PATH", path);
}

void TestFrmSetting::screenshot()
{
    // Under xvfb-run with TAVRIN_SCREENSHOT set, the dialog on a two-section definition is saved there.
    const QString target = qEnvironmentVariable("TAVRIN_SCREENSHOT");
    auto dialog = makeDialog(QStringLiteral("Advanced Settings"), true);
    dialog->LoadFromFile(definition(
        R"(<section name="General"><setting name="Theme" id="ThemeX" options="Light,Dark" value="Dark"/>
           <setting name="Page size" id="PageSizeX" type="Integer" min="1" max="500"/>
           <setting name="Notes" id="NotesX" type="Memo"/></section>
           <section name="Project"><setting name="Multi-language" id="MultiLanguage" type="Boolean"/>
           <setting name="Security table" id="SecTbl"/></section>)"));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    const QPixmap shot = dialog->grab();
    // Checked on every run, so the test covers painting the dialog even when no file is asked for.
    QVERIFY(!shot.isNull());
    if (!target.isEmpty())
        QVERIFY(shot.save(target));
}

// Supplies main() with a QApplication, which the widgets need. The .moc file is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestFrmSetting)
#include "tst_frmsetting.moc"
