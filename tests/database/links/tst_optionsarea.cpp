// The ASP.NET option tabs over the real engine: what showing them writes back (a second showing saves
// the same project file), each control's write rule, the enabled states, the notices, and the Web
// Push key tool (the pinned tool for real; a fake npx for garbage, empty output and a hang).

#include "linkfixture.h"

#include "app/generationarea.h"
#include "app/optionsarea.h"
#include "app/themeeditor.h"
#include "screenshot.h"
#include "templatefolders.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

using namespace tavrin;
using schematest::Kind;

namespace {

// Gives an empty array when the file cannot be opened, so two missing files would compare equal.
// Check that Save() succeeded before comparing what it wrote.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Everything the program and the tests log, and the secrets none of it may hold: the SMTP passwords
// and private keys typed here, what the fake key tool prints, and the keys the real tool makes.
QStringList g_output;
// Matched as plain substrings in cleanup() and cleanupTestCase(), so each entry must be
// distinctive enough not to turn up in ordinary text. keyToolRealRun() appends the keys it gets,
// which nobody knows beforehand.
QStringList g_secrets{"smtp-pass-1", "smtp-pass-2", "kept-private", "leaked-key"};
QtMessageHandler g_previous = nullptr;

// Records the line first and then passes it on, so the usual test output still appears while this
// handler is installed.
void keepOutput(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    g_output << message;
    if (g_previous)
        g_previous(type, context, message);
}

} // namespace

// Qt Test runs the private slots in the order declared here, with init() and cleanup() around each
// test and each data row. A slot ending in _data supplies the rows for the test of the same name.
// Each run gets a fresh window, while the factory, the folder and the SQLite database are shared.
class TestOptionsArea : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void showingTwiceSavesTheSameFile();
    void controlsWriteTheirSettings();
    void withoutDatabaseMaxSizeIsLeftAlone();
    void webPushEnabling_data();
    void webPushEnabling();
    void pageOptionMapping_data();
    void pageOptionMapping();
    void notices();
    void smtpPort_data();
    void smtpPort();
    void keyToolRealRun();
    void keyToolFailures_data();
    void keyToolFailures();
    void navigationAndScreenshot();

private:
    // A failed check in here only returns from this helper, not from the test that called it.
    // Tests that ask for a database therefore look at QTest::currentTestFailed() straight
    // afterwards.
    void openProject(bool withDatabase);
    // Finds a control by object name and type. The result is never null, because a wrong name or
    // type ends the whole run through qFatal. It can be used before TabASPShow(), since it has the
    // pages built itself.
    template <typename T> T* control(const char* name) const
    {
        options().pcOptions(); // the tab builds its pages when they are first reached
        T* widget = m_window->form->findChild<T*>(QString::fromLatin1(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }
    // Looked up on each call rather than stored, because init() replaces the window and a kept
    // pointer would dangle.
    OptionsArea& options() const { return *m_window->form->findChild<OptionsArea*>(); }
    // Returned by value, yet a setter called on the temporary reaches the engine's project: the
    // tests write through one project() call and read the value back through the next.
    qelvo20::client::EngineProject project() const { return m_window->fen().Project(); }

    // The window is built on a reference to the factory, so the factory has to outlive it.
    // Declared first, it is destroyed last, and cleanupTestCase() keeps the same order.
    std::unique_ptr<ComEngineFactory> m_factory;
    std::unique_ptr<linktest::LinkWindow> m_window;
    // Opened by the first test that needs a database and then reused by the later ones.
    std::unique_ptr<schematest::TestDatabase> m_database;
    // Ends in a slash, so file and folder names are appended to it directly.
    QString m_folder;
};

void TestOptionsArea::initTestCase()
{
    // Installed before the libraries are registered, so that whatever registration logs is
    // searched for secrets too.
    g_previous = qInstallMessageHandler(keepOutput);
    // An empty string means success; otherwise it holds the reason, which becomes the failure
    // text.
    const QString failure = linktest::registerLibraries();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    m_factory = std::make_unique<ComEngineFactory>();
    m_folder = QDir(comenginetest::scratchFolder()).filePath(QStringLiteral("options/"));
    QDir().mkpath(m_folder);
    // The language files have to be in place before init() hands this folder to a window as its
    // working folder.
    QVERIFY(templatefolders::copyLanguages(m_folder));
}

void TestOptionsArea::cleanupTestCase()
{
    // The window goes first because it uses the other two. Tearing all of it down before the
    // search means that lines logged during destruction are searched as well.
    m_window.reset();
    m_database.reset();
    m_factory.reset();
    // Put back before the loops, so nothing is appended to g_output while it is being walked.
    qInstallMessageHandler(g_previous);
    for (const QString& line : std::as_const(g_output))
        for (const QString& secret : std::as_const(g_secrets))
            QVERIFY2(!line.contains(secret), "a secret reached the log");
}

// Runs before each test and each data row, so no setting, message or status text carries over from
// the one before.
void TestOptionsArea::init()
{
    // Without this reset, the assignment below would build the new window while the old one still
    // existed.
    m_window.reset();
    m_window = std::make_unique<linktest::LinkWindow>(*m_factory);
    // keyToolRealRun() replaces this with a folder of its own.
    m_window->form->state().workingFolder = m_folder;
}

// Also runs after a failed or skipped test, so the search covers each data row. The failure texts
// are fixed strings and do not repeat the secret that was found.
void TestOptionsArea::cleanup()
{
    // No message box and no status text shows a password or a key.
    for (const ScriptedPrompter::Asked& asked : m_window->prompter.asked())
        for (const QString& secret : std::as_const(g_secrets))
            QVERIFY2(!asked.message.text.contains(secret), "a secret reached a message");
    // Panels 0 to 4; the last is where the folder hints appear. A panel may have no label, hence
    // the null test before its text is read.
    for (int panel = 0; panel < 5; ++panel)
        for (const QString& secret : std::as_const(g_secrets))
            QVERIFY2(!m_window->form->statusPanel(panel).label ||
                         !m_window->form->statusPanel(panel).label->text().contains(secret),
                     "a secret reached the status bar");
}

void TestOptionsArea::openProject(bool withDatabase)
{
    if (withDatabase) {
        // The database is created once, but each call opens a new project on it, because the
        // window is new.
        if (!m_database)
            m_database = schematest::openShop(Kind::SQLite);
        QVERIFY(m_database);
        QVERIFY2(m_window->openProjectOn(m_database->values()), qPrintable(project().ProjErr()));
    } else {
        // With no connection to open, the project is added to the engine directly, and the
        // window's state has to be given the same name by hand.
        m_window->fen().AddProj(QStringLiteral("Options"));
        m_window->form->state().projectName = QStringLiteral("Options");
    }
}

// The first showing may tidy values, for example "uploads" to "uploads/". The second has nothing
// left to tidy, so both saves must be equal byte for byte. Values with no matching entry in a box
// must survive both showings unchanged.
void TestOptionsArea::showingTwiceSavesTheSameFile()
{
    openProject(true);
    if (QTest::currentTestFailed())
        return;
    // A fixture project with values the boxes cannot show as they are.
    const qelvo20::client::EngineProject p = project();
    p.setUploadPath(QStringLiteral("uploads"));
    p.setCache(true);
    p.setPagerStyle(0);
    p.setMultiPageType(QStringLiteral("Carousel"));
    p.setSmtpSecureOption(QStringLiteral("Tls13"));
    p.setExportType(QStringLiteral("EVERYTHING"));
    p.setRecPerPage(0);
    p.setRecPerPageList(QStringLiteral("10, 20,ALL"));
    p.setExportPDF(true);
    p.setSmtpServerPort(587);
    p.setSMTPServerPassword(QStringLiteral("smtp-pass-1"));
    p.setUseWebPushNotification(true);
    p.setPushServerPublicKey(QStringLiteral("pub"));
    p.setSendPushNotificationTimeLimit(20000); // beyond what the box shows
    const QString fixture = m_folder + QStringLiteral("fixture.lum");
    QVERIFY(m_window->fen().Save(fixture));
    // Loaded back, so that the showings start from a project as read from a file rather than from
    // values just set in memory.
    QVERIFY(m_window->fen().Load(fixture, false));

    options().TabASPShow();
    const QString first = m_folder + QStringLiteral("first.lum");
    QVERIFY(m_window->fen().Save(first));
    options().TabASPShow();
    const QString second = m_folder + QStringLiteral("second.lum");
    QVERIFY(m_window->fen().Save(second));
    // Compares the raw bytes, so a change in any setting is caught, including those not checked
    // one by one below.
    QCOMPARE(fileBytes(second), fileBytes(first));
    // The engine seals the password in the file.
    QVERIFY(!fileBytes(first).contains("smtp-pass-1"));

    // What the first showing wrote back, and what it kept.
    QCOMPARE(project().UploadPath(), QStringLiteral("uploads/"));
    // Stored as "10, 20,ALL" above: the blank after the comma is dropped, the order and the word
    // ALL stay.
    QCOMPARE(project().RecPerPageList(), QStringLiteral("10,20,ALL"));
    QCOMPARE(project().MultiPageType(), QStringLiteral("Carousel"));
    QCOMPARE(project().SmtpSecureOption(), QStringLiteral("Tls13"));
    QCOMPARE(project().ExportType(), QStringLiteral("EVERYTHING"));
    QCOMPARE(project().PagerStyle(), 0);
    QCOMPARE(project().RecPerPage(), 0);
    QCOMPARE(project().SendPushNotificationTimeLimit(), 20000);
    // The box says the opposite of the setting: Cache is true, so "no cache" is unticked.
    QVERIFY(!control<QCheckBox>("ChkBxNoCache")->isChecked());
    // Index -1 means nothing is selected. The box shows no choice for a value it does not list,
    // and the checks above prove that this empty choice was not written back over the stored
    // value.
    QCOMPARE(control<QComboBox>("cbPagerStyleGlobal")->currentIndex(), -1);
    QCOMPARE(control<QComboBox>("cbMultiPageType")->currentIndex(), -1);
    QCOMPARE(control<QComboBox>("cbSMTPSecure")->currentIndex(), -1);
    QCOMPARE(control<QSpinBox>("edRecPerPageGlobal")->value(), 0);
    QCOMPARE(control<QLineEdit>("edSMTPServerPort")->text(), QStringLiteral("587"));
    // Loading PDF on is no reason for a notice; the secrets are masked.
    QCOMPARE(m_window->prompter.messages(), QStringList());
    QVERIFY(control<QCheckBox>("chkExportPdfGlobal")->isChecked());
    QCOMPARE(control<QLineEdit>("edSMTPServerPassword")->echoMode(), QLineEdit::Password);
    QCOMPARE(control<QLineEdit>("edPushServerPrivateKey")->echoMode(), QLineEdit::Password);
    // isVisibleTo() asks whether the control would show if the tab did, so it works although the
    // test never shows the window.
    QVERIFY(!control<QWidget>("edScriptTimeout")->isVisibleTo(options().TabASP()));
}

// Each control writes its setting as soon as it changes, with no save step, so the project is read
// back right after each edit.
void TestOptionsArea::controlsWriteTheirSettings()
{
    openProject(true);
    if (QTest::currentTestFailed())
        return;
    options().TabASPShow();
    auto* upload = control<QLineEdit>("edUploadPath");
    upload->setText(QStringLiteral(" uploads "));
    // Trimmed and given its closing slash while typing: " uploads " is stored as "uploads/". The
    // box itself is checked only after it loses the focus, below.
    QCOMPARE(project().UploadPath(), QStringLiteral("uploads/"));
    QFocusEvent out(QEvent::FocusOut);
    // The event is sent directly, so the result does not depend on the box really having had the
    // focus.
    QApplication::sendEvent(upload, &out);
    QCOMPARE(upload->text(), QStringLiteral("uploads/"));
    control<QLineEdit>("edAuditTrailFolder")->setText(QStringLiteral("logs//audit"));
    // The doubled slash is reduced to one and a closing slash is added.
    QCOMPARE(project().AuditTrailPath(), QStringLiteral("logs/audit/"));

    control<QCheckBox>("ChkBxNoCache")->setChecked(true);
    QVERIFY(!project().Cache());
    control<QCheckBox>("ChkBxNoCache")->setChecked(false);
    QVERIFY(project().Cache());

    auto* maxSize = control<QLineEdit>("edMaxFileSize");
    // Blanks around the number are accepted and 4096 is stored.
    maxSize->setText(QStringLiteral(" 4096 "));
    QCOMPARE(project().DB().MaxUploadSize(), 4096);
    maxSize->setText(QStringLiteral("4096x"));
    // The whole list is compared, so exactly one error is allowed. The refused text must also
    // leave the earlier 4096 in place.
    QCOMPARE(m_window->prompter.messages(MsgKind::Error),
             QStringList{QStringLiteral("Max file size is not a valid integer")});
    QCOMPARE(project().DB().MaxUploadSize(), 4096);

    control<QSpinBox>("edPushTimeLimit")->setValue(30);
    QCOMPARE(project().SendPushNotificationTimeLimit(), 30);
    control<QLineEdit>("edPageSizesGlobal")->setText(QStringLiteral("10, 20 ,\tALL"));
    // Blanks and the tab around the commas are all removed.
    QCOMPARE(project().RecPerPageList(), QStringLiteral("10,20,ALL"));
    control<QCheckBox>("chkAuditTrailToDb")->setChecked(true);
    QVERIFY(project().AuditTrailToDB());
    QVERIFY(control<QPushButton>("btnCreateAuditTrailTable")->isEnabled());
    control<QCheckBox>("chkAuditTrailToDb")->setChecked(false);
    QVERIFY(!control<QPushButton>("btnCreateAuditTrailTable")->isEnabled());
    // The export log's tools do not depend on any export being ticked.
    QVERIFY(control<QPushButton>("btnCreateExportTable")->isEnabled());
    control<QLineEdit>("edSMTPServerPassword")->setText(QStringLiteral("smtp-pass-2"));
    QCOMPARE(project().SMTPServerPassword(), QStringLiteral("smtp-pass-2"));
    // Typed rather than picked, so a table name that is not in the list is stored too.
    control<QComboBox>("cbExportTable")->setEditText(QStringLiteral("exportlog"));
    QCOMPARE(project().ExportLogTableName(), QStringLiteral("exportlog"));

    // The folder hints in the status bar.
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), QPointF(2, 2), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // Sent straight to the box, so no real pointer is needed. The same event serves for the second
    // box below, which must replace the first hint.
    QApplication::sendEvent(upload, &move);
    QCOMPARE(m_window->form->statusPanel(4).label->text(),
             QStringLiteral("This path should be relative to wwwroot, e.g. \"uploads/\""));
    QApplication::sendEvent(control<QLineEdit>("edAuditTrailFolder"), &move);
    QCOMPARE(m_window->form->statusPanel(4).label->text(),
             QStringLiteral("This path should be a subfolder relative to wwwroot, e.g. \"logs/\""));
}

// The maximum size belongs to a database, not to the project. With none open, showing the tab must
// not touch the box, and typing in it must raise no error, not even for text that is no number.
void TestOptionsArea::withoutDatabaseMaxSizeIsLeftAlone()
{
    openProject(false);
    QCOMPARE(m_window->fen().DBCnt(), 0);
    auto* maxSize = control<QLineEdit>("edMaxFileSize");
    maxSize->setText(QStringLiteral("777"));
    options().TabASPShow();
    QCOMPARE(maxSize->text(), QStringLiteral("777"));
    maxSize->setText(QStringLiteral("not a number"));
    QCOMPARE(m_window->prompter.messages(), QStringList());
    // The settings held by the project itself still work without a database.
    control<QLineEdit>("edUploadPath")->setText(QStringLiteral("files"));
    QCOMPARE(project().UploadPath(), QStringLiteral("files/"));
}

// "Generate" is offered in just one row: Web Push on and both keys empty. A single key, public or
// private, is enough to withhold it.
void TestOptionsArea::webPushEnabling_data()
{
    QTest::addColumn<bool>("webPush");
    QTest::addColumn<QString>("publicKey");
    QTest::addColumn<QString>("privateKey");
    QTest::addColumn<bool>("generate");
    QTest::newRow("off") << false << ""
                         << "" << false;
    QTest::newRow("on, no keys") << true << ""
                                 << "" << true;
    QTest::newRow("on, public key") << true << "p"
                                    << "" << false;
    QTest::newRow("on, private key") << true << ""
                                     << "k" << false;
    QTest::newRow("off, keys") << false << "p"
                               << "k" << false;
}

void TestOptionsArea::webPushEnabling()
{
    QFETCH(bool, webPush);
    QFETCH(QString, publicKey);
    QFETCH(QString, privateKey);
    QFETCH(bool, generate);
    openProject(false);
    project().setUseWebPushNotification(webPush);
    project().setPushServerPublicKey(publicKey);
    project().setPushServerPrivateKey(privateKey);
    // The settings are made before the showing, because that is what sets the enabled states from
    // the project.
    options().TabASPShow();
    for (const char* name : {"chkWebPushAnonymous", "lbSubscriptionsTable", "lbPushServerPublicKey",
                             "lbPushServerPrivateKey", "lbPushTimeLimit", "cbSubscriptionsTable",
                             "cbSubscriptionsTableButton", "btnCreateSubscriptionsTable",
                             "edPushServerPublicKey", "edPushServerPrivateKey", "edPushTimeLimit"})
        QVERIFY2(control<QWidget>(name)->isEnabled() == webPush, name);
    QCOMPARE(control<QPushButton>("btnGenVapidKeys")->isEnabled(), generate);
    // The edits below only make sense with Web Push on.
    if (!webPush)
        return;
    // Clearing both boxes offers "Generate"; one character in either takes it away.
    control<QLineEdit>("edPushServerPublicKey")->clear();
    control<QLineEdit>("edPushServerPrivateKey")->clear();
    QVERIFY(control<QPushButton>("btnGenVapidKeys")->isEnabled());
    control<QLineEdit>("edPushServerPrivateKey")->setText(QStringLiteral("x"));
    QVERIFY(!control<QPushButton>("btnGenVapidKeys")->isEnabled());
    QCOMPARE(project().PushServerPrivateKey(), QStringLiteral("x"));
}

// Each row names a control, the entry chosen and the setting's value as text. An index is not
// always the stored number: paging style index 1 stores 2, and no selection stores 0.
void TestOptionsArea::pageOptionMapping_data()
{
    QTest::addColumn<QString>("controlName");
    QTest::addColumn<int>("index"); // -2: the text is typed instead
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("stored");
    QTest::newRow("paging style NextPrev") << "cbPagerStyleGlobal" << 1 << ""
                                           << "PagerStyle"
                                           << "2";
    QTest::newRow("paging style none") << "cbPagerStyleGlobal" << -1 << ""
                                       << "PagerStyle"
                                       << "0";
    QTest::newRow("multi-column 5") << "edRecPerRowGlobal" << -2 << "5"
                                    << "RecPerRow"
                                    << "5";
    // Text that is no number stores 0, and the row expects nothing else.
    QTest::newRow("multi-column x") << "edRecPerRowGlobal" << -2 << "x"
                                    << "RecPerRow"
                                    << "0";
    QTest::newRow("sort type multiple") << "cbSortTypeGlobal" << 2 << ""
                                        << "SortType"
                                        << "2";
    QTest::newRow("export type current page") << "cbExportType" << 1 << ""
                                              << "ExportType"
                                              << "PAGE";
    // No selection stores an empty text rather than keeping the earlier "ALL".
    QTest::newRow("export type cleared") << "cbExportType" << -1 << ""
                                         << "ExportType"
                                         << "";
    QTest::newRow("multi-page pills") << "cbMultiPageType" << 1 << ""
                                      << "MultiPageType"
                                      << "Pills";
    QTest::newRow("security StartTls") << "cbSMTPSecure" << 3 << ""
                                       << "SmtpSecureOption"
                                       << "StartTls";
}

void TestOptionsArea::pageOptionMapping()
{
    QFETCH(QString, controlName);
    QFETCH(int, index);
    QFETCH(QString, text);
    QFETCH(QString, setting);
    QFETCH(QString, stored);
    openProject(false);
    // Starting values that differ from what the rows expect, so a control that writes nothing
    // fails the test. They also give the boxes a selection to leave, since setting index -1 on a
    // box already at -1 signals no change.
    project().setPagerStyle(1);
    project().setExportType(QStringLiteral("ALL"));
    project().setSmtpSecureOption(QStringLiteral("Auto"));
    options().TabASPShow();
    auto* box = control<QComboBox>(controlName.toLatin1().constData());
    if (index == -2)
        box->setEditText(text);
    else
        box->setCurrentIndex(index);
    // Read by name and compared as text, so one test serves both number and text settings.
    QCOMPARE(project().GetV(setting).toString(), stored);
}

void TestOptionsArea::notices()
{
    openProject(false);
    options().TabASPShow();
    const QString pdfNotice = QStringLiteral("Note that this feature requires PDF Export extension, click "
                                             "Tools->Extensions from the main menu to enable.");
    control<QCheckBox>("chkExportPdfGlobal")->setChecked(true);
    QCOMPARE(m_window->prompter.messages(MsgKind::Warning), QStringList{pdfNotice});
    // The notice only informs; the setting is stored all the same.
    QVERIFY(project().ExportPDF());
    control<QCheckBox>("chkExportPdfGlobal")->setChecked(false);
    QVERIFY(!project().ExportPDF());
    // Emptied so that the next check sees only what the export type causes.
    m_window->prompter.clear();

    control<QComboBox>("cbExportType")->setCurrentIndex(1);
    // Index 1, the current page, is silent; index 2, the selected records, warns and is stored
    // nonetheless.
    QCOMPARE(m_window->prompter.messages(), QStringList());
    control<QComboBox>("cbExportType")->setCurrentIndex(2);
    QCOMPARE(
        m_window->prompter.messages(MsgKind::Warning),
        QStringList{QStringLiteral("Note that 'Selected records' export type is not applicable to tables "
                                   "without primary key. Export type for those tables\r\nwill be changed to "
                                   "'Current page' automatically.")});
    QCOMPARE(project().ExportType(), QStringLiteral("SELECTED"));
}

// smtpPort() starts from port 25, so a refused row expects 25 to be still there. Empty or blank
// text is not an error and stores 0.
void TestOptionsArea::smtpPort_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<bool>("refused");
    QTest::newRow("empty") << "" << qint64(0) << false;
    QTest::newRow("blank") << "  " << qint64(0) << false;
    QTest::newRow("587") << "587" << qint64(587) << false;
    QTest::newRow("65535") << "65535" << qint64(65535) << false;
    // A reader that stopped at the first letter would also store 25, so here only the error
    // message proves the refusal.
    QTest::newRow("25x") << "25x" << qint64(25) << true;
    QTest::newRow("70000") << "70000" << qint64(25) << true;
    QTest::newRow("negative") << "-1" << qint64(25) << true;
    // This is 2^32 + 25. Cut down to 32 bits it would become 25, the very value already stored, so
    // again the error message is what tells refusal from truncation.
    QTest::newRow("beyond 32 bits") << "4294967321" << qint64(25) << true;
}

void TestOptionsArea::smtpPort()
{
    QFETCH(QString, typed);
    QFETCH(qint64, stored);
    QFETCH(bool, refused);
    openProject(false);
    project().setSmtpServerPort(25);
    options().TabASPShow();
    // setText() changes the text in one step, so a refused value gives one message, not one for
    // each character.
    control<QLineEdit>("edSMTPServerPort")->setText(typed);
    QCOMPARE(project().SmtpServerPort(), stored);
    QCOMPARE(m_window->prompter.messages(MsgKind::Error),
             refused ? QStringList{QStringLiteral("Port is not a valid integer.")} : QStringList());
}

// Runs the real tool from its own working folder. It skips before creating anything when the
// environment does not say where the tool's modules are.
void TestOptionsArea::keyToolRealRun()
{
    const QString modules = qEnvironmentVariable("TAVRIN_TEST_WEBPUSH_MODULES");
    if (modules.isEmpty())
        QSKIP("The pinned key tool is not installed (scripts/test.sh installs it).");
    const QString folder = m_folder + QStringLiteral("keys/");
    QDir().mkpath(folder);
    // npx looks in the node_modules of the folder it runs in before it turns to the registry, so
    // the installed modules are linked into this working folder.
    QFile::link(modules, folder + QStringLiteral("node_modules"));
    QVERIFY(templatefolders::copyLanguages(folder));
    // Has to be set before the click, and the language files copied again, because this folder
    // replaces the one given by init().
    m_window->form->state().workingFolder = folder;
    openProject(false);
    project().setUseWebPushNotification(true);
    options().TabASPShow();
    // Created before the click, so the signal cannot come before anyone listens.
    QSignalSpy done(&options(), &OptionsArea::keysGenerated);
    QVERIFY(control<QPushButton>("btnGenVapidKeys")->isEnabled());
    QTest::mouseClick(control<QPushButton>("btnGenVapidKeys"), Qt::LeftButton);
    // Proves that the click returned while the tool was still running. The wait below relies on
    // that, as it only counts signals that arrive after it starts.
    QVERIFY(options().generatingKeys());
    // The window answers while the tool runs.
    QVERIFY(!control<QPushButton>("btnGenVapidKeys")->isEnabled());
    QVERIFY(done.wait(120000));
    QVERIFY2(m_window->prompter.messages().isEmpty(), "the key tool reported an error");
    const QString publicKey = project().PushServerPublicKey();
    const QString privateKey = project().PushServerPrivateKey();
    // The keys differ on each run, so only a loose minimum length and their being different can be
    // checked.
    QVERIFY(publicKey.size() > 40);
    QVERIFY(privateKey.size() > 20);
    QVERIFY(publicKey != privateKey);
    // From here on, cleanup() and cleanupTestCase() search for these keys as well.
    g_secrets << privateKey << publicKey;
    QCOMPARE(control<QLineEdit>("edPushServerPublicKey")->text(), publicKey);
    // The tool has finished, but the button stays off because the key boxes are now filled.
    QVERIFY(!control<QPushButton>("btnGenVapidKeys")->isEnabled());
}

// Each row is the body of a shell script that stands in for npx. The first three end with success
// but without a usable pair of keys.
void TestOptionsArea::keyToolFailures_data()
{
    QTest::addColumn<QString>("script");
    QTest::newRow("garbage") << "echo 'Need to install the following packages: web-push'";
    QTest::newRow("empty output") << "exit 0";
    QTest::newRow("one key") << "echo '{\"publicKey\":\"BPub\"}'";
    // The output is a complete pair, but the exit code is 1, so the exit code has to count for
    // more than the output.
    QTest::newRow("failure") << "echo '{\"publicKey\":\"BPub\",\"privateKey\":\"leaked-key\"}'; exit 1";
    // exec puts sleep in the place of the shell, so stopping the started process stops the sleep
    // itself. Otherwise the sleep could live on as a child and keep the output pipe open.
    QTest::newRow("hang") << "exec sleep 60";
}

// Whatever goes wrong with the tool, the result is the same: the signal still comes, there is one
// error that does not quote the tool's output, and both old keys are kept.
void TestOptionsArea::keyToolFailures()
{
    QFETCH(QString, script);
    const QString bin = m_folder + QStringLiteral("fakebin/");
    QDir().mkpath(bin);
    {
        // The block closes the file before it is run, since a system may refuse to execute a file
        // still open for writing. The rows share the file, so it is truncated each time.
        QFile npx(bin + QStringLiteral("npx"));
        QVERIFY(npx.open(QIODevice::WriteOnly | QIODevice::Truncate));
        npx.write(("#!/bin/sh\n" + script + "\n").toUtf8());
        npx.setPermissions(npx.permissions() | QFileDevice::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    // Put in front, so the fake npx is found first while the shell can still find sleep further
    // along.
    qputenv("PATH", bin.toUtf8() + ':' + path);
    openProject(false);
    project().setUseWebPushNotification(true);
    project().setPushServerPublicKey(QStringLiteral("kept-public"));
    project().setPushServerPrivateKey(QStringLiteral("kept-private"));
    options().TabASPShow();
    // Long enough for the quick scripts, and far below both the 60 seconds of the hanging one and
    // the 30 seconds waited below, so the tool's own timeout ends that row.
    options().keyToolTimeoutMs = 1500;
    QSignalSpy done(&options(), &OptionsArea::keysGenerated);
    // Called directly, because the button is disabled while keys are present and a mouse click on
    // it would do nothing.
    options().btnGenVapidKeysClick();
    // The result is kept and checked only after PATH is restored. A check that failed here would
    // return at once and leave the fake npx in place for later tests.
    const bool finished = done.wait(30000);
    qputenv("PATH", path);
    QVERIFY(finished);
    const QStringList errors = m_window->prompter.messages(MsgKind::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors.first().startsWith(QStringLiteral("Failed to generate the Web Push keys.")));
    QVERIFY(!errors.first().contains(QStringLiteral("leaked-key")));
    QCOMPARE(project().PushServerPublicKey(), QStringLiteral("kept-public"));
    QCOMPARE(project().PushServerPrivateKey(), QStringLiteral("kept-private"));
}

// Triggers the window's commands by name and checks which page each one brings up, both among the
// option tabs and inside the HTML tab.
void TestOptionsArea::navigationAndScreenshot()
{
    openProject(true);
    if (QTest::currentTestFailed())
        return;
    m_window->form->command(QStringLiteral("dxBarBtnEmailSettings"))->trigger();
    QCOMPARE(options().pcOptions()->currentWidget(), options().TabEmailSettings());
    m_window->form->command(QStringLiteral("dxBarBtnScriptListOption"))->trigger();
    QCOMPARE(options().pcOptions()->currentWidget(), options().TabListPageGlobalOptions());
    m_window->form->command(QStringLiteral("dxBarBtnCodeGeneral"))->trigger();
    QCOMPARE(options().pcOptions()->currentWidget(), options().TabASPGeneralOptions());
    QCOMPARE(options().pcOptions()->count(), 3);
    m_window->form->command(QStringLiteral("dxBarBtnHTMLGeneral"))->trigger();
    QCOMPARE(options().pcHTML()->currentIndex(), 0);
    m_window->form->command(QStringLiteral("dxBarBtnTbl"))->trigger();
    QCOMPARE(m_window->form->PageControl2()->currentWidget(), options().TabHTML());
    QCOMPARE(options().pcHTML()->tabText(options().pcHTML()->currentIndex()), QStringLiteral("Theme"));
    // The page shown there is the theme editor's own tab, reached through the generation area, not
    // a second copy.
    QCOMPARE(options().pcHTML()->currentWidget(), m_window->form->generation().theme().TabTheme());
    m_window->form->command(QStringLiteral("dxBarBtnCodeGeneral"))->trigger();
    // Fills the controls from the project before the picture is taken; the fixed size below keeps
    // the layout from depending on the window.
    options().TabASPShow();
    options().TabASP()->resize(900, 560);
    keepScreenshot(*options().TabASP(), QStringLiteral("general-options.png"));
}

// Supplies main() with the application object that widgets need. As the test class is declared in
// this .cpp, its generated meta-object code has to be included after it.
QTEST_MAIN(TestOptionsArea)
#include "tst_optionsarea.moc"
