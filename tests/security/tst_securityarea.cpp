// The Security tab offscreen over the real engine and the fixture project, and its "Advanced"
// command with scripted answers. Every line the test run logs is kept: the fixture's administrator
// password must appear in none of them, nor in any message shown.

#include "securitywindow.h"
#include "templatefolders.h"

#include "app/optionsarea.h"
#include "database/dropdowncombobox.h"
#include "security/frmuserlevel.h"
#include "widgets/verticalgrid.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>

using namespace tavrin;
using namespace tavrin::security;

namespace {

// Has to equal the administrator password in the fixture project. With a different text here the
// checks in cleanup() and cleanupTestCase() would search for something that cannot occur, and
// would pass without proving anything.
const QString Password = QStringLiteral("Fixture-Secret-7q");
// Grows over the whole run and is searched once at the end. It is global because a Qt message
// handler is a plain function pointer and cannot carry an object.
QStringList g_output;
QtMessageHandler g_previous = nullptr;

// Keeps the bare message and then hands it on, so that the test run still prints its log as usual.
void keepOutput(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    g_output.append(message);
    if (g_previous)
        g_previous(type, context, message);
}

} // namespace

// Works on one engine for the whole run and a new window per test. init() loads the fixture
// project into the engine and builds the window over it, so a test can set a value through m_fen
// and see it in the tab, or edit the tab and read the project. Dialogs are answered by a callable
// given to runAdvanced(), and messages end up in the window's prompter. The log handler covers the
// run from initTestCase() to cleanupTestCase(), where the collected lines are searched for the
// password.
class TestSecurityArea : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void secTypeOnShow_data();
    void secTypeOnShow();
    void tableChangeClearsFields();
    void advancedEnabling_data();
    void advancedEnabling();
    void autoLogin();

    void guards_data();
    void guards();
    void okWithoutEditsKeepsEverything();
    void cancelKeepsValuesButWarns();
    void emptiedSpinKeepsValue();
    void dynamicOffStoresNamesAndRequiresFields();
    void malformedLevelListsWarnOnce();

private:
    void show();
    // Runs "Advanced"; the body answers the dialog.
    void runAdvanced(const std::function<int(TfrmAdvSecu&)>& body);
    QStringList snapshot() const;

    // Members are destroyed in reverse order: the window goes first, then the engine handle, and
    // the factory that made it last. Keep this order when adding members.
    std::unique_ptr<qelvo20::client::ComEngineFactory> m_factory;
    qelvo20::client::EngineApp m_fen;
    QString m_fixture;
    std::unique_ptr<securitywindow::Window> m_window;
};

// The handler goes in before anything else, so lines logged while registering the engine or
// writing the fixture are searched too. The engine is created after its registration has
// succeeded; if that check fails, Qt Test runs none of the test functions.
void TestSecurityArea::initTestCase()
{
    g_previous = qInstallMessageHandler(keepOutput);
    const registeredengine::ToolRun registration = registeredengine::registerEngine();
    QVERIFY2(registration.exitCode == 0, qPrintable(registration.output + u' ' + registration.errors));
    m_fixture = securitywindow::writeFixture();
    m_factory = std::make_unique<qelvo20::client::ComEngineFactory>();
    m_fen = m_factory->create();
}

void TestSecurityArea::init()
{
    // Loading the fixture again undoes what the previous test or data row changed in the shared
    // engine. It comes before the window, which is built over the loaded project.
    panetest::loadFixture(m_fen, m_fixture);
    m_window = std::make_unique<securitywindow::Window>(m_fen);
    // This setting lives in the state of the form, so it has to be repeated for a newly built
    // window, as okWithoutEditsKeepsEverything() does.
    m_window->form->state().setShowAgain(51, false);
}

// Runs after each test function and each data row. The prompter and the status panels belong to
// the window, so they are searched before it is released; a test that replaces m_window must leave
// a live one behind.
void TestSecurityArea::cleanup()
{
    for (const ScriptedPrompter::Asked& asked : m_window->prompter.asked())
        QVERIFY(!asked.message.text.contains(Password));
    // A panel may have no label, which counts as showing nothing.
    for (int panel = 0; panel < 4; ++panel)
        QVERIFY(!m_window->form->statusPanel(panel).label ||
                !m_window->form->statusPanel(panel).label->text().contains(Password));
    m_window.reset();
}

void TestSecurityArea::cleanupTestCase()
{
    // The previous handler is put back first, so g_output can no longer grow while the loop walks
    // through it.
    qInstallMessageHandler(g_previous);
    for (const QString& line : std::as_const(g_output))
        QVERIFY2(!line.contains(Password), "the administrator password reached the log");
}

// Calls the tab's show handler directly, so the tab is filled from the project without the window
// being visible. Values a test wants displayed must therefore be set in the project beforehand.
void TestSecurityArea::show()
{
    m_window->security().TabSecurityShow();
}

void TestSecurityArea::secTypeOnShow_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("hard");
    QTest::addColumn<bool>("table");
    QTest::addColumn<QString>("written");
    QTest::newRow("empty") << "" << false << false << "None";
    QTest::newRow("hard code") << "Hard Code" << true << false << "Hard Code";
    QTest::newRow("use table") << "Use Table" << false << true << "Use Table";
    QTest::newRow("both") << "Both" << true << true << "Both";
    // The stored type is compared with its case: "both" is not "Both", so neither box is ticked
    // and the value is treated like an unknown one.
    QTest::newRow("other case") << "both" << false << false << "None";
    QTest::newRow("unknown") << "Everything" << false << false << "None";
}

void TestSecurityArea::secTypeOnShow()
{
    QFETCH(QString, stored);
    QFETCH(bool, hard);
    QFETCH(bool, table);
    QFETCH(QString, written);
    m_fen.Project().setSecType(stored);
    show();
    SecurityArea& tab = m_window->security();
    QCOMPARE(tab.chkSecuHardCode()->isChecked(), hard);
    QCOMPARE(tab.chkSecuUseTbl()->isChecked(), table);
    // Showing the tab already writes to the project: an unrecognised type such as "Everything" is
    // replaced by "None", while the three known types stay as they were.
    QCOMPARE(m_fen.Project().SecType(), written);
    // Automatic login needs at least one of the two login kinds.
    QCOMPARE(tab.chkAutoLogin()->isEnabled(), hard || table);
    QCOMPARE(tab.EditSecuUserName()->text(), QStringLiteral("admin"));
    QCOMPARE(tab.EditSecuPwd()->echoMode(), QLineEdit::Password);
    QCOMPARE(tab.cbSecuTbl()->currentText(), QStringLiteral("Users"));
    QCOMPARE(tab.cbSecuUserNameField()->currentText(), QStringLiteral("UserName"));
    QCOMPARE(tab.cbSecuPasswordField()->currentText(), QStringLiteral("Password"));
}

void TestSecurityArea::tableChangeClearsFields()
{
    show();
    SecurityArea& tab = m_window->security();
    // The table is already "Users", so entering the same text must leave the chosen fields alone.
    tab.cbSecuTbl()->setEditText(QStringLiteral("Users"));
    QCOMPARE(m_fen.Project().SecLoginIDFld(), QStringLiteral("UserName"));
    // A difference in case alone counts as another table: "users" is stored and the login and
    // password fields are emptied, both in the project and in the tab.
    tab.cbSecuTbl()->setEditText(QStringLiteral("users"));
    QCOMPARE(m_fen.Project().SecTbl(), QStringLiteral("users"));
    QCOMPARE(m_fen.Project().SecLoginIDFld(), QString());
    QCOMPARE(m_fen.Project().SecPasswdFld(), QString());
    QCOMPARE(tab.cbSecuUserNameField()->currentText(), QString());

    // The drop-downs: loaded objects without custom files, then the fields of the chosen table.
    tab.cbSecuTblPropertiesInitPopup();
    QCOMPARE(tab.cbSecuTbl()->itemText(0), QString());
    // Index 0 is the blank entry and -1 would mean not found, so a real table name has to be above
    // 0.
    QVERIFY(tab.cbSecuTbl()->findText(QStringLiteral("Orders")) > 0);
    tab.cbSecuTbl()->setEditText(QStringLiteral("Orders"));
    tab.cbSecuFieldPropertiesInitPopup(tab.cbSecuUserNameField());
    QStringList items;
    for (int i = 0; i < tab.cbSecuUserNameField()->count(); ++i)
        items.append(tab.cbSecuUserNameField()->itemText(i));
    // The field list follows the table just entered: a blank entry and then the fields of
    // "Orders", no longer those of the user table.
    QCOMPARE(items, (QStringList{"", "OrderID", "UserID", "Amount"}));
}

// The rows describe one rule: the button is enabled when at least one ticked login kind is
// complete. Hard code needs its name and password, the table needs its login field. With both
// ticked and the login field missing, the filled hard code is enough; with neither ticked, filled
// fields do not help.
void TestSecurityArea::advancedEnabling_data()
{
    QTest::addColumn<bool>("hard");
    QTest::addColumn<bool>("table");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("loginField");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("hard code filled") << true << false << "admin"
                                      << "x"
                                      << "" << true;
    QTest::newRow("hard code without password") << true << false << "admin"
                                                << ""
                                                << "" << false;
    QTest::newRow("table complete") << false << true << ""
                                    << ""
                                    << "UserName" << true;
    QTest::newRow("table without login field") << false << true << ""
                                               << ""
                                               << "" << false;
    QTest::newRow("table incomplete, hard code filled") << true << true << "admin"
                                                        << "x"
                                                        << "" << true;
    QTest::newRow("neither") << false << false << "admin"
                             << "x"
                             << "UserName" << false;
}

void TestSecurityArea::advancedEnabling()
{
    QFETCH(bool, hard);
    QFETCH(bool, table);
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, loginField);
    QFETCH(bool, enabled);
    show();
    SecurityArea& tab = m_window->security();
    tab.EditSecuUserName()->setText(name);
    tab.EditSecuPwd()->setText(password);
    tab.cbSecuUserNameField()->setEditText(loginField);
    tab.chkSecuHardCode()->setChecked(hard);
    tab.chkSecuUseTbl()->setChecked(table);
    // setChecked() emits no clicked signal, so the click handler is called by hand once all the
    // inputs are in place.
    tab.chkSecuClick();
    QCOMPARE(tab.btnUserLevel()->isEnabled(), enabled);
}

void TestSecurityArea::autoLogin()
{
    // The option is recognised inside a longer text and in lower case: "xxautoxx" ticks the box.
    // Once the user changes the box the whole text is replaced, by nothing when unticked and by
    // "AUTO" when ticked.
    m_fen.Project().setLoginOption(QStringLiteral("xxautoxx"));
    m_fen.Project().setSecType(QStringLiteral("Both"));
    show();
    SecurityArea& tab = m_window->security();
    QVERIFY(tab.chkAutoLogin()->isChecked());
    tab.chkAutoLogin()->setChecked(false);
    QCOMPARE(m_fen.Project().LoginOption(), QString());
    tab.chkAutoLogin()->setChecked(true);
    QCOMPARE(m_fen.Project().LoginOption(), QStringLiteral("AUTO"));
    // Unticking both login kinds only disables the box.
    tab.chkSecuHardCode()->setChecked(false);
    tab.chkSecuUseTbl()->setChecked(false);
    tab.chkSecuClick();
    QVERIFY(!tab.chkAutoLogin()->isEnabled());
    // The stored option outlasts the disabling, so it is still there when a login kind is ticked
    // again.
    QCOMPARE(m_fen.Project().LoginOption(), QStringLiteral("AUTO"));
}

// Sets the window's dialog hook and then issues the command, which calls the hook if it gets as
// far as opening a dialog. When a guard stops the command earlier, body never runs, and guards()
// relies on that. Any dialog other than TfrmAdvSecu is rejected at once. The hook refers to body
// without copying it, so it is set anew for each call.
void TestSecurityArea::runAdvanced(const std::function<int(TfrmAdvSecu&)>& body)
{
    m_window->runDialog = [&](QDialog& dialog) {
        auto* advanced = qobject_cast<TfrmAdvSecu*>(&dialog);
        return advanced ? body(*advanced) : int(QDialog::Rejected);
    };
    m_window->security().btnUserLevelClick();
}

namespace {

// Returns what accept() left as the result, so that a dialog which declines to close is not
// reported as accepted.
int pressOk(TfrmAdvSecu& dialog)
{
    dialog.accept();
    return dialog.result();
}

} // namespace

// Each row removes one prerequisite. The member column names the project value to empty, or is
// itself empty to take the whole engine away from the form; the focus column is the object name of
// the control the user is sent to, empty where no focus is expected.
void TestSecurityArea::guards_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("no database") << ""
                                 << "Please select a database first."
                                 << "";
    QTest::newRow("user table") << "SecTbl"
                                << "Please select the User Table first."
                                << "cbSecuTbl";
    QTest::newRow("login field") << "SecLoginIDFld"
                                 << "Please select the Login Name Field first."
                                 << "cbSecuUserNameField";
    QTest::newRow("password field") << "SecPasswdFld"
                                    << "Please select the Password Field first."
                                    << "cbSecuPasswordField";
}

void TestSecurityArea::guards()
{
    QFETCH(QString, member);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TMainForm& form = *m_window->form;
    // Keyboard focus exists only in an active window and on a visible control. The form is
    // therefore shown and activated, and both levels of tabs are switched to the Security page,
    // before the command runs.
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.pcMain()->setCurrentWidget(form.tsSettings());
    form.PageControl2()->setCurrentWidget(m_window->security().TabSecurity());
    QVERIFY(m_window->security().cbSecuTbl()->isVisible());
    if (member.isEmpty())
        form.state().fen = {};
    else
        m_fen.Project().SetV(member, QString());
    bool opened = false;
    runAdvanced([&](TfrmAdvSecu&) {
        opened = true;
        return int(QDialog::Rejected);
    });
    // Restored before the checks, since a failing check leaves the function and would skip it.
    form.state().fen = m_fen;
    QVERIFY(!opened);
    QCOMPARE(m_window->prompter.messages(), QStringList{message});
    // Focus can arrive some events later, so the comparison is retried for a while; the null test
    // covers the moments when nothing has the focus.
    if (!focus.isEmpty())
        QTRY_COMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(),
                     focus);
}

// Turns the security settings into text lines: the database default, one line per table with its
// level list, anonymous rights and user ID settings, and each login option bound to a member. Two
// snapshots can then be compared as a whole, and a failure points to the first line that differs.
QStringList TestSecurityArea::snapshot() const
{
    QStringList values;
    const auto project = m_fen.Project();
    const auto db = project.DB();
    values.append(QStringLiteral("SecDefault=") + db.SecDefault());
    // The engine's table collection counts from 1, with Count() included.
    for (int i = 1; i <= db.Tables().Count(); ++i) {
        const auto table = db.TableItem(i);
        values.append(QStringLiteral("%1: %2 / %3 / %4 %5")
                          .arg(table.TblName(), table.TblSecurity())
                          .arg(table.TblAnonymous())
                          .arg(table.TblUserIDFld())
                          .arg(table.TblUserIDAllow()));
    }
    // Option rows without a member have no stored value to read. The others are read from the
    // database or the project, whichever the row names as owner.
    for (const LoginOptionRow& row : loginOptionRows())
        if (!row.member.isEmpty())
            values.append(
                row.member + u'=' +
                (row.owner == OptionOwner::Database ? db.GetV(row.member) : project.GetV(row.member))
                    .toString());
    return values;
}

void TestSecurityArea::okWithoutEditsKeepsEverything()
{
    // The first OK aligns every level list with the tree (the empty one of "customers" included).
    runAdvanced(pressOk);
    // "customers" had no levels, so it receives the three of the tree with no rights. "Orders"
    // already listed them and keeps 8, 13 and 1.
    const QString aligned = QStringLiteral("0,\"Default\",0;1,\"Sales\",0;2,\"Clerk\",0");
    QCOMPARE(securitywindow::table(m_fen, QStringLiteral("customers")).TblSecurity(), aligned);
    QCOMPARE(securitywindow::table(m_fen, QStringLiteral("Orders")).TblSecurity(),
             QStringLiteral("0,\"Default\",8;1,\"Sales\",13;2,\"Clerk\",1"));

    const QString saved = QDir(panetest::scratchFolder()).filePath(QStringLiteral("security-saved.lum"));
    QVERIFY(m_fen.Save(saved));
    // The window is dropped before the engine loads another project underneath it. The new window
    // also brings a new prompter, so the final check on messages covers the second OK alone.
    m_window.reset();
    panetest::loadFixture(m_fen, saved);
    m_window = std::make_unique<securitywindow::Window>(m_fen);
    m_window->form->state().setShowAgain(51, false);
    // Taken after reloading, so the second OK is measured against what was read back from the
    // file.
    const QStringList before = snapshot();
    runAdvanced(pressOk);
    QCOMPARE(snapshot(), before);
    QCOMPARE(m_window->prompter.messages(), QStringList());
}

void TestSecurityArea::cancelKeepsValuesButWarns()
{
    const auto project = m_fen.Project();
    project.setSecChangeEmail(true); // the change page itself is off: the warning looks at the flag only
    project.setUseTwoFactorAuthentication(true);
    m_fen.SetV(QStringLiteral("EncryptionKey"), QString());
    // The warning leads to the options page, which lists the language files.
    QVERIFY(templatefolders::copyLanguages(m_window->form->state().workingFolder));
    // Taken after the flags above are set, so the comparison sees only what the cancelled dialog
    // would have changed.
    const QStringList before = snapshot();
    runAdvanced([](TfrmAdvSecu& dialog) {
        widgets::VerticalGrid* grid = dialog.vgUserLoginOptions();
        // This edit exists in the grid alone; rejecting the dialog must throw it away.
        grid->setValue(grid->findRow(QStringLiteral("chkMd5")), QStringLiteral("True"));
        return int(QDialog::Rejected);
    });
    QCOMPARE(snapshot(), before);
    // Both warnings appear although the dialog was cancelled, the sender address first. They are
    // based on the stored project values, not on the edits.
    QCOMPARE(m_window->prompter.messages(),
             (QStringList{"Please enter sender email address.",
                          "Encryption Key is required for Two Factor Authentication, please click Tools -> "
                          "Advanced Settings and set your 'Encryption key for data protection'."}));
    OptionsArea& options = m_window->form->options();
    // After the warnings the user is left on the email settings page, which belongs to the first
    // message.
    QCOMPARE(m_window->form->PageControl2()->currentWidget(), options.TabASP());
    QCOMPARE(options.pcOptions()->currentWidget(), options.TabEmailSettings());
}

void TestSecurityArea::emptiedSpinKeepsValue()
{
    runAdvanced([](TfrmAdvSecu& dialog) {
        widgets::VerticalGrid* grid = dialog.vgUserLoginOptions();
        // The checks sit in a void lambda because a failing one returns without a value, while the
        // surrounding callable has to return an int.
        [&] {
            QCOMPARE(grid->valueText(grid->findRow(QStringLiteral("edMaxLoginRetry"))), QStringLiteral("3"));
            QCOMPARE(grid->valueText(grid->findRow(QStringLiteral("chkCaseSensitive"))),
                     QStringLiteral("True"));
            QCOMPARE(grid->valueText(grid->findRow(QStringLiteral("cbTwoFactorAuthenticationType"))),
                     QStringLiteral("Email"));
        }();
        // An emptied number row has nothing to store, so OK leaves the old 3 in the project, while
        // 45 in the row next to it is written. Emptying the row does not reset the value to 0.
        grid->setValue(grid->findRow(QStringLiteral("edMaxLoginRetry")), QString());
        grid->setValue(grid->findRow(QStringLiteral("edTimeWindow")), 45);
        grid->setValue(grid->findRow(QStringLiteral("chkCaseSensitive")), QStringLiteral("False"));
        grid->setValue(grid->findRow(QStringLiteral("cbMobileField")), QStringLiteral("Phone"));
        return pressOk(dialog);
    });
    const auto project = m_fen.Project();
    QCOMPARE(project.UserProfileMaxRetry(), 3);
    QCOMPARE(project.UserProfileRetryLockout(), 45);
    QCOMPARE(project.CaseSensitivePassword(), false);
    QCOMPARE(project.SecPhoneFld(), QStringLiteral("Phone"));
}

void TestSecurityArea::dynamicOffStoresNamesAndRequiresFields()
{
    // Looks the field up again at each call, so the later checks read the project as it is after
    // the dialog.
    const auto field = [this](const char* table, const char* name) {
        return securitywindow::table(m_fen, QString::fromLatin1(table))
            .Fields()
            .Item(QString::fromLatin1(name));
    };
    // Makes sure the field starts out as not required; otherwise finding it required at the end
    // would prove nothing.
    QVERIFY(!field("UserLevels", "UserLevelName").FldRequired());
    runAdvanced([](TfrmAdvSecu& dialog) {
        [&] { QVERIFY(!dialog.chkUseDynamicUserLevel()->isChecked()); }();
        dialog.combo(QStringLiteral("cbUserLevelNameFld"))->setEditText(QStringLiteral("UserLevelName"));
        // A name that matches no field is still stored as typed, and it does not keep the other
        // fields from being marked.
        dialog.combo(QStringLiteral("cbUserLevelFld"))->setEditText(QStringLiteral("NoSuchField"));
        return pressOk(dialog);
    });
    const auto db = securitywindow::database(m_fen);
    QCOMPARE(db.UseDynamicUserLevel(), false);
    QCOMPARE(db.UserLevelTbl(), QStringLiteral("UserLevels"));
    QCOMPARE(db.UserLevelPrivUserLevelFld(), QStringLiteral("NoSuchField"));
    // With dynamic levels switched off, OK still marks the key and name of the level table and two
    // fields of the permission table as required.
    for (const auto& [table, name] : {std::pair{"UserLevels", "UserLevelID"},
                                      {"UserLevels", "UserLevelName"},
                                      {"UserLevelPermissions", "TableName"},
                                      {"UserLevelPermissions", "Permission"}})
        QVERIFY2(field(table, name).FldRequired(), name);
}

void TestSecurityArea::malformedLevelListsWarnOnce()
{
    // The second entry lacks its permission and the third has "x" for one. Reading drops both and
    // leaves Default with 8; aligning with the level tree then adds Sales and Clerk again with 0.
    securitywindow::table(m_fen, QStringLiteral("Orders"))
        .setTblSecurity(QStringLiteral("0,\"Default\",8;1,\"Sales\";2,\"Clerk\",x"));
    runAdvanced([](TfrmAdvSecu& dialog) {
        [&] {
            const QList<TableLevels>& levels = dialog.UserLevels();
            for (const TableLevels& entry : levels)
                if (entry.table == QStringLiteral("Orders"))
                    QCOMPARE(entry.levels.Text(),
                             QStringLiteral("0,\"Default\",8;1,\"Sales\",0;2,\"Clerk\",0"));
        }();
        return int(QDialog::Rejected);
    });
    const QStringList messages = m_window->prompter.messages();
    // Two bad entries in one table give a single message that names the table. The empty list of
    // "customers" is not malformed and must not be mentioned.
    QCOMPARE(messages.size(), 1);
    QVERIFY(messages.first().contains(QStringLiteral("Orders")));
    QVERIFY(!messages.first().contains(QStringLiteral("customers")));
}

QTEST_MAIN(TestSecurityArea)
#include "tst_securityarea.moc"
