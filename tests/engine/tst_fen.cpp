// The application object: project life cycle, change tracking, project variables by name, the
// defaults of new projects, and the error channels.

#include "enginetestsupport.h"
#include "fixturebuilder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace qelvo;

// Runs the engine's FEN object through its public calls and reads the outcome back through
// IsDirty, GetV, ProjErr and the files it writes. Each test makes its own FEN, starting from an
// empty project made by AddProj or from the fixture that buildStandardProject fills with tables,
// so no project state passes between tests. The defaults file is shared on disk, because its path
// comes from a static call, so init clears it first. QtTest pairs each slot ending in _data with
// the slot of the same name and runs that test once per row.
class tst_Fen : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void lifeCycle();
    void dirtyRules_data();
    void dirtyRules();
    void dirtyFalseAfterLoadAndSave();
    void variablesByName_data();
    void variablesByName();
    void saveDefaultSeedsNewProjects();
    void damagedDefaultsFileIsPassedOver();
    void gitMembersWithoutARemoteSayWhy();
    void generationCheckAndScript();
    void errorsAreClearedByTheNextCall();

private:
    // Holds no trailing slash, so the tests append "/name" themselves.
    QString m_folder;
};

// QtTest calls this before each test function and again before each data row, so rows also begin
// with an empty folder and no defaults file.
void tst_Fen::init()
{
    m_folder =
        enginetest::scratchFolder() + QStringLiteral("/") + QString::fromLatin1(QTest::currentTestFunction());
    // Has to come before mkpath, which leaves existing content alone. The result is ignored
    // because the folder is normally absent on a first run.
    QDir(m_folder).removeRecursively();
    QVERIFY(QDir().mkpath(m_folder));
    // A defaults file left by saveDefaultSeedsNewProjects would give later projects a RecPerPage
    // of 50, where damagedDefaultsFileIsPassedOver expects 20.
    QFile::remove(FEN::defaultsFilePath());
}

void tst_Fen::lifeCycle()
{
    FEN fen;
    // Project() is non-null even before AddProj, so ProjInit, not a null check, tells whether a
    // project is open. DeleteProj returns to this same state.
    QVERIFY(fen.Project());
    QVERIFY(!fen.ProjInit());
    QCOMPARE(fen.DBCnt(), 0);

    fen.AddProj(QStringLiteral("project1"));
    // The old project is still read after the second AddProj replaces it, so the handle kept here
    // has to keep that object alive.
    const auto first = fen.Project();
    QVERIFY(fen.ProjInit());
    QCOMPARE(first->ProjName(), QStringLiteral("project1"));
    // The anchors make this match the whole ID: braces, then upper-case hex digits in groups of
    // 8-4-4-4-12. Lower-case digits or missing braces fail.
    static const QRegularExpression guid(
        QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    QVERIFY2(guid.match(first->ProjID()).hasMatch(), qPrintable(first->ProjID()));
    QVERIFY(!fen.IsDirty());
    QCOMPARE(first->ProjVar(), QStringLiteral("project1"));

    fen.AddProj(QString());
    QVERIFY(fen.Project() != first); // replaced: callers read Project again
    QVERIFY(fen.Project()->ProjID() != first->ProjID());
    QCOMPARE(fen.Project()->ProjName(), QString());

    fen.DeleteProj();
    QVERIFY(fen.Project());
    QVERIFY(!fen.ProjInit());
    QVERIFY(!fen.IsDirty());
    // With no project open, Save must do three things: return false, leave a message and create no
    // file.
    QVERIFY(!fen.Save(m_folder + QStringLiteral("/none.lum")));
    QVERIFY(!fen.ProjErr().isEmpty());
    QVERIFY(!QFile::exists(m_folder + QStringLiteral("/none.lum")));
}

void tst_Fen::dirtyRules_data()
{
    QTest::addColumn<std::function<void(FEN&)>>("action");
    QTest::addColumn<bool>("dirty");

    // The rows are built before any FEN exists, so the table is looked up when the action runs.
    // The actions capture this helper by value because they run after this function has returned.
    auto table = [](FEN& fen) { return fen.Project()->table(QStringLiteral("Customers")); };
    QTest::newRow("writing the same text")
        << std::function<void(FEN&)>([=](FEN& fen) { table(fen)->setTblCaption(table(fen)->TblCaption()); })
        << false;
    QTest::newRow("writing the same Boolean by name as text") << std::function<void(FEN&)>([=](FEN& fen) {
        // Writes the value already held, but as text: "true" if TblAdd is true, otherwise "0". The
        // row stays clean only if the text is converted to a Boolean before old and new are
        // compared.
        table(fen)->SetV(QStringLiteral("TblAdd"),
                         table(fen)->TblAdd() ? QStringLiteral("true") : QStringLiteral("0"));
    }) << false;
    QTest::newRow("writing the default explicitly") << std::function<void(FEN&)>([=](FEN& fen) {
        table(fen)->SetV(QStringLiteral("TblMultiDelete"), false);
    }) << false;
    QTest::newRow("a run-time value") << std::function<void(FEN&)>([](FEN& fen) {
        fen.Project()->setProjErr(QStringLiteral("x"));
        fen.Project()->setMainFormHandle(1234);
    }) << false;
    QTest::newRow("making a table current") << std::function<void(FEN&)>([](FEN& fen) {
        fen.Project()->DB()->Tables()->SetItem(QStringLiteral("Orders"));
    }) << false;
    QTest::newRow("a real change") << std::function<void(FEN&)>([=](FEN& fen) {
        table(fen)->setTblCaption(QStringLiteral("Clients"));
    }) << true;
    QTest::newRow("a field flag") << std::function<void(FEN&)>([=](FEN& fen) {
        // The product is 0, so this writes false as an integer. The expected change relies on the
        // fixture having FldList on for Notes.
        table(fen)->Fields()->Item(QStringLiteral("Notes"))->SetV(QStringLiteral("FldList"), -1 * 0);
    }) << true;
    QTest::newRow("a project variable") << std::function<void(FEN&)>([](FEN& fen) {
        fen.SetV(QStringLiteral("HttpSysPort"), QStringLiteral("5050"));
    }) << true;
    QTest::newRow("a free variable") << std::function<void(FEN&)>([](FEN& fen) {
        fen.SetV(QStringLiteral("AuditTrailField_Date"), QStringLiteral("DateTime"));
    }) << true;
    QTest::newRow("a phrase") << std::function<void(FEN&)>([](FEN& fen) {
        fen.Project()->Language()->SetFieldPhrase(QStringLiteral("de"), QStringLiteral("Orders"),
                                                  QStringLiteral("Freight"), QStringLiteral("FldCaption"),
                                                  QStringLiteral("Fracht"));
    }) << true;
    QTest::newRow("a relationship flag") << std::function<void(FEN&)>([](FEN& fen) {
        // Relies on the fixture leaving CascadeDelete off; otherwise this would be a same-value
        // write, which does not count as a change.
        fen.Project()->MasterDetailSeq(1)->setCascadeDelete(true);
    }) << true;
    QTest::newRow("renaming an object") << std::function<void(FEN&)>([](FEN& fen) {
        fen.Project()->DB()->Tables()->Change(QStringLiteral("Orders"), QStringLiteral("Purchases"));
    }) << true;
}

void tst_Fen::dirtyRules()
{
    QFETCH(std::function<void(FEN&)>, action);
    QFETCH(bool, dirty);
    FEN fen;
    FixtureBuilder::buildStandardProject(fen);
    // Without this check, a fixture that left the project dirty would let the rows expecting true
    // pass whatever their action did.
    QVERIFY(!fen.IsDirty());
    action(fen);
    QCOMPARE(fen.IsDirty(), dirty);
}

void tst_Fen::dirtyFalseAfterLoadAndSave()
{
    // Declared before fen so that it is destroyed after it, as fen is given its provider.
    enginetest::KeyRing keys(m_folder + QStringLiteral("/keys"));
    FEN fen;
    fen.setSecretKeyProvider(keys.provider);
    FixtureBuilder::buildStandardProject(fen);
    // The project must be dirty before Save, or the clean state afterwards would prove nothing.
    // The new name also shows after Load that the edit reached the file.
    fen.Project()->setProjName(QStringLiteral("Changed"));
    QVERIFY(fen.IsDirty());
    const QString file = m_folder + QStringLiteral("/shop.lum");
    QVERIFY2(fen.Save(file), qPrintable(fen.ProjErr()));
    QVERIFY(!fen.IsDirty());

    QVERIFY2(fen.Load(file, true), qPrintable(fen.ProjErr()));
    QVERIFY(!fen.IsDirty());
    QCOMPARE(fen.Project()->ProjName(), QStringLiteral("Changed"));
    QVERIFY(fen.ProjInit());
    // Change tracking must also work on a loaded project, not just on one built in memory.
    fen.Project()->table(QStringLiteral("Orders"))->setTblAdd(false);
    QVERIFY(fen.IsDirty());
}

void tst_Fen::variablesByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<QVariant>("readBack");

    // -1 is how VARIANT_BOOL spells true; the value must come back as a Boolean, not as -1.
    QTest::newRow("catalogue Boolean from VARIANT_BOOL")
        << QStringLiteral("UseProjectVersioning") << QVariant(-1) << QVariant(true);
    QTest::newRow("catalogue Boolean from text")
        << QStringLiteral("genall") << QVariant(QStringLiteral("False")) << QVariant(false);
    QTest::newRow("catalogue text") << QStringLiteral("DotNetCliVersion")
                                    << QVariant(QStringLiteral("7.0.400"))
                                    << QVariant(QStringLiteral("7.0.400"));
    QTest::newRow("catalogue integer")
        << QStringLiteral("GitAutoFetchPeriod") << QVariant(QStringLiteral("180")) << QVariant(180);
    // A free variable has no catalogue type to convert to, and its name may contain a dot and a
    // space.
    QTest::newRow("free variable keeps text")
        << QStringLiteral("Audit.Field Name") << QVariant(QStringLiteral("When"))
        << QVariant(QStringLiteral("When"));
    // The text has a capital T, unlike QVariant's own conversion, which gives "true".
    QTest::newRow("free variable from a Boolean")
        << QStringLiteral("SomeTemplateSwitch") << QVariant(true) << QVariant(QStringLiteral("True"));
    // SetV and GetV also reach the project's own settings, not just its variables.
    QTest::newRow("project setting by name")
        << QStringLiteral("ProjName") << QVariant(QStringLiteral("Renamed"))
        << QVariant(QStringLiteral("Renamed"));
    QTest::newRow("project Boolean setting by name")
        << QStringLiteral("MultiLanguage") << QVariant(-1) << QVariant(true);
}

void tst_Fen::variablesByName()
{
    QFETCH(QString, name);
    QFETCH(QVariant, written);
    QFETCH(QVariant, readBack);
    FEN fen;
    fen.AddProj(QStringLiteral("p"));
    QVERIFY(fen.SetV(name, written));
    QCOMPARE(fen.GetV(name), readBack);
    // Names ignore case, for free variables too: "Audit.Field Name" must also be found as
    // "AUDIT.FIELD NAME".
    QCOMPARE(fen.GetV(name.toUpper()), readBack);
}

// One FEN saves a mix of ordinary, project-bound and secret values as defaults, and a second FEN
// shows which of them a new project receives.
void tst_Fen::saveDefaultSeedsNewProjects()
{
    enginetest::KeyRing keys(m_folder + QStringLiteral("/keys"));
    FEN fen;
    fen.setSecretKeyProvider(keys.provider);
    fen.AddProj(QStringLiteral("template"));
    const auto project = fen.Project();
    project->setRecPerPage(50);
    project->setExportCsv(true);
    project->setDestination(m_folder + QStringLiteral("/site"));
    project->setSecPasswd(QStringLiteral("admin secret"));
    fen.SetV(QStringLiteral("CompressCss"), false);
    fen.SetV(QStringLiteral("GitPassword"), QStringLiteral("hunter2"));
    fen.SetV(QStringLiteral("MyTemplateOption"), QStringLiteral("on"));
    QVERIFY2(fen.SaveDefault(), qPrintable(fen.ProjErr()));

    QFile defaults(FEN::defaultsFilePath());
    QVERIFY(defaults.open(QIODevice::ReadOnly));
    // The raw bytes are searched because a reader that dropped secrets would hide that they had
    // been written.
    const QByteArray text = defaults.readAll();
    QVERIFY(!text.contains("admin secret"));
    QVERIFY(!text.contains("hunter2"));
    QVERIFY(!text.contains("sealed"));

    FEN other;
    // Uses the same key source as the first object, so an empty GitPassword below cannot be put
    // down to a missing key.
    other.setSecretKeyProvider(keys.provider);
    other.AddProj(QStringLiteral("fresh"));
    const auto fresh = other.Project();
    QCOMPARE(fresh->ProjName(), QStringLiteral("fresh"));
    QVERIFY(fresh->ProjID() != project->ProjID());
    QCOMPARE(fresh->RecPerPage(), 50);
    QVERIFY(fresh->ExportCsv());
    QCOMPARE(fresh->Destination(), QString()); // belongs to one project only
    QCOMPARE(fresh->SecPasswd(), QString());   // secrets never become defaults
    QCOMPARE(other.GetV(QStringLiteral("CompressCss")), QVariant(false));
    QCOMPARE(other.GetV(QStringLiteral("GitPassword")).toString(), QString());
    QCOMPARE(other.GetV(QStringLiteral("MyTemplateOption")).toString(), QStringLiteral("on"));
    // Seeded values are the starting state of a new project, not changes to it.
    QVERIFY(!other.IsDirty());

    // Loading a project file is not touched by the defaults: absent values are catalogue defaults.
    const QString file = m_folder + QStringLiteral("/plain.lum");
    FEN plain;
    plain.setSecretKeyProvider(keys.provider);
    // The order matters: the defaults are moved aside while the plain project is created and
    // saved, then put back before Load. If Load applied them, RecPerPage would be 50 instead of
    // 20.
    QFile::rename(FEN::defaultsFilePath(), FEN::defaultsFilePath() + QStringLiteral(".aside"));
    plain.AddProj(QStringLiteral("plain"));
    QVERIFY(plain.Save(file));
    QFile::rename(FEN::defaultsFilePath() + QStringLiteral(".aside"), FEN::defaultsFilePath());
    QVERIFY(plain.Load(file, false));
    QCOMPARE(plain.Project()->RecPerPage(), 20);
}

void tst_Fen::damagedDefaultsFileIsPassedOver()
{
    // init removes the defaults file but does not create its folder, which may be absent when this
    // test runs alone.
    QVERIFY(QDir().mkpath(QFileInfo(FEN::defaultsFilePath()).absolutePath()));
    QFile defaults(FEN::defaultsFilePath());
    QVERIFY(defaults.open(QIODevice::WriteOnly));
    // The text breaks off inside an attribute value, so it is not well-formed XML. AddProj must
    // still succeed and use the catalogue value of 20.
    defaults.write("<Project FormatVersion=\"1\" RecPerPage=\"");
    // Closing flushes the buffered text, so the FEN below meets the broken content and not an
    // empty file.
    defaults.close();
    FEN fen;
    fen.AddProj(QStringLiteral("p"));
    QVERIFY(fen.ProjInit());
    QCOMPARE(fen.Project()->RecPerPage(), 20);
}

void tst_Fen::gitMembersWithoutARemoteSayWhy()
{
    FEN fen;
    FixtureBuilder::buildStandardProject(fen);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("x.lum"));
    // Each entry returns true for success. FetchProjectFromGit has no Boolean result, so a
    // non-empty answer counts as success.
    const QList<std::function<bool()>> calls{
        [&] { return fen.PushProjectToGit(file); },
        [&] { return fen.PullProjectFromGit(file); },
        [&] { return fen.SyncProjectToGit(file); },
        [&] { return !fen.FetchProjectFromGit(file).isEmpty(); },
    };
    for (const auto& call : calls) {
        QVERIFY(!call());
        QVERIFY2(fen.ProjErr().contains(QStringLiteral("No git remote")), qPrintable(fen.ProjErr()));
        // A failure is reported in two places, on the FEN and on its project, and both must hold
        // the same text.
        QCOMPARE(fen.Project()->ProjErr(), fen.ProjErr());
    }
    // The project still has no remote, yet the message is about the file: the empty path is
    // checked first.
    QVERIFY(!fen.PushProjectToGit(QString()));
    QCOMPARE(fen.ProjErr(), QStringLiteral("No project file is open."));
    QCOMPARE(fen.CheckDB(), 0);
    QVERIFY(!fen.IsDirty());
}

void tst_Fen::generationCheckAndScript()
{
    FEN fen;
    FixtureBuilder::buildStandardProject(fen);
    QTemporaryDir folder;
    const QString templateFolder = folder.filePath(QStringLiteral("tpl"));
    QVERIFY(QDir().mkpath(templateFolder));
    fen.Project()->setTemplate(templateFolder);
    // The template folder exists but has no template.xml yet, so the check must fail on the
    // manifest.
    QVERIFY(!fen.GenCheck());
    QVERIFY2(fen.ProjErr().startsWith(QStringLiteral("Template manifest ")), qPrintable(fen.ProjErr()));

    QFile manifest(templateFolder + QStringLiteral("/template.xml"));
    QVERIFY(manifest.open(QIODevice::WriteOnly));
    // Two entries belong to the project and two to each table. {TblVar} becomes the table's name,
    // so "{TblVar}List.cshtml" gives "OrdersList.cshtml" for Orders.
    manifest.write(
        "<vy-template><project><file id=\"app\" name=\"App.cs\" dest=\"App.cs\" source=\"App.cs\"/>"
        "<file id=\"@bootstrapscss\" name=\"b.css\" dest=\"css/b.css\"/></project>"
        "<table><file id=\"list\" name=\"{TblVar}List.cshtml\" dest=\"Views/{TblVar}/List.cshtml\""
        " page=\"list\" headerfooter=\"true\"/><file id=\"off\" name=\"x\" dest=\"x/{TblVar}\""
        " page=\"list\" gen=\"false\"/></table></vy-template>");
    manifest.close();
    // The trailing slash tests path joining: ItemDest must have a single slash between "out" and
    // "Views".
    const QString destination = folder.filePath(QStringLiteral("out")) + QLatin1Char('/');
    fen.Project()->setDestination(destination);
    const auto orders = fen.Project()->table(QStringLiteral("Orders"));
    orders->setTblGenList(QStringLiteral("list=3"));
    // A report carries its kind, source and settings to the script.
    QVERIFY(fen.LoadReport(QStringLiteral("Agenda"), QStringLiteral("Orders")));
    fen.Project()->table(QStringLiteral("Agenda"))->setTblReportType(QStringLiteral("calendar"));
    fen.Project()
        ->table(QStringLiteral("Agenda"))
        ->SetV(QStringLiteral("CalendarTitleField"), QStringLiteral("OrderID"));
    // The settings and the report above changed the project. Saving here clears that, so the
    // IsDirty check after GenCheck covers GenCheck alone.
    QVERIFY(fen.Save(folder.filePath(QStringLiteral("p.lum"))));
    QVERIFY2(fen.GenCheck(), qPrintable(fen.ProjErr()));
    QVERIFY(!fen.IsDirty()); // the lists are made, the project is unchanged
    // Counts "app" and "@bootstrapscss". The entries under <table> go to the lists of the tables
    // instead.
    QCOMPARE(fen.Project()->ControlList()->Count(), 2);
    const auto list = orders->ControlList()->Item(QStringLiteral("list"));
    QVERIFY(list);
    QCOMPARE(list->ItemFn(), QStringLiteral("OrdersList.cshtml"));
    QCOMPARE(list->ItemDest(), QDir::cleanPath(destination) + QStringLiteral("/Views/Orders/List.cshtml"));
    QVERIFY(list->ItemGen());
    QVERIFY(list->ItemSkipHeaderFooter());
    // An entry with gen="false" stays in the list and is only marked as not generated, so the
    // lookup must still find it.
    QVERIFY(!orders->ControlList()->Item(QStringLiteral("off"))->ItemGen());

    QStringList progress;
    fen.setProgressHandler([&progress](const QString& line, bool) { progress << line; });
    const QString script = fen.GenScript();
    QVERIFY2(!script.isEmpty(), qPrintable(fen.ProjErr()));
    // Compared before the second GenScript, because the handler stays set and would append more
    // lines.
    QCOMPARE(progress, (QStringList{"Checking project...", "Writing generation script..."}));
    // Masks out the owner and execute bits, then requires the rest to be zero: group and others
    // may neither read nor write the script.
    QCOMPARE(QFile::permissions(script) &
                 (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());
    QFile file(script);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.startsWith("module.exports = {"));
    QVERIFY(text.contains("Views/Orders/List.cshtml"));
    QVERIFY(text.contains("\"reportType\": \"calendar\""));
    QVERIFY(text.contains("\"CalendarTitleField\": \"OrderID\""));
    QVERIFY(!text.contains("@bootstrapscss")); // compiled by the program, not written by the script
    // "x/Orders" is the destination of the "off" entry for Orders, which must not reach the
    // script.
    QVERIFY(!text.contains("x/Orders"));
    // The next script replaces the folder of the last one.
    const QString second = fen.GenScript();
    QVERIFY(!QFileInfo::exists(script));
    QVERIFY(QFileInfo::exists(second));
}

void tst_Fen::errorsAreClearedByTheNextCall()
{
    FEN fen;
    FixtureBuilder::buildStandardProject(fen);
    // The message must name the missing table. The second call reuses the chart name "C", so the
    // failed attempt must not block it, and its success must empty the error on both the FEN and
    // the project.
    QVERIFY(!fen.LoadChart(QStringLiteral("C"), QStringLiteral("NoSuchTable")));
    QVERIFY(fen.ProjErr().contains(QStringLiteral("NoSuchTable")));
    QVERIFY(fen.LoadChart(QStringLiteral("C"), QStringLiteral("Orders")));
    QCOMPARE(fen.ProjErr(), QString());
    QCOMPARE(fen.Project()->ProjErr(), QString());
}

// Runs the tests under QCoreApplication, so no display is needed. The .moc include has to follow
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_Fen)
#include "tst_fen.moc"
