// The main program's side of the engine: the value types of the client library over the engine
// created by class id (ComEngineFactory), with QString/QVariant values, null objects for nil and
// EngineError for broken calls. Links only the client library.

#include "comenginetest.h"

#include "client/comenginefactory.h"
#include "client/variantconversion.h"

#include <QtTest>

using namespace qelvo20::client;
namespace cet = comenginetest;

namespace {

// Every catalogue setting of tables and of fields, and a name no catalogue has.
const QStringList tableSettings{
#define PROP(name, type, def, flags) QStringLiteral(#name),
#include "catalogue_table.def"
#undef PROP
    QStringLiteral("NoSuchSetting")};
// PROP turns each entry of the catalogue into its name as text with a comma after it, so a setting
// added to the catalogue is covered without a change here. PROP is undefined afterwards to leave
// it free for other uses.
const QStringList fieldSettings{
#define PROP(name, type, def, flags) QStringLiteral(#name),
#include "catalogue_field.def"
#undef PROP
    QStringLiteral("NoSuchSetting")};

// The same value of the same type, and a text null or not alike.
bool same(const QVariant& a, const QVariant& b)
{
    // The type is compared as well, because equal numbers of different integer types compare
    // equal. The null state of the text is compared because a null and an empty QString also do.
    return a.typeId() == b.typeId() && a == b && a.isNull() == b.isNull() &&
           a.toString().isNull() == b.toString().isNull();
}

// Runs a call that must fail and gives the EngineError it threw.
template <typename F> EngineError failureOf(F&& call)
{
    // Catches EngineError alone; another exception passes through and fails the test.
    try {
        call();
    } catch (const EngineError& e) {
        return e;
    }
    // Reached when the call did not throw. S_OK differs from the failure codes the tests expect,
    // so their comparison of the code fails.
    return EngineError(S_OK, QString());
}

} // namespace

// The tests share one registration, one factory and one fixture file, set up in initTestCase,
// while engines are created anew in each test that needs one. Edits stay in memory or go to other
// files, so the fixture is the same for the next test.
class TestEngineClient : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ComEngineFactory> m_factory;
    // Path of the project file written in initTestCase. Tests load it or copy bytes from it but
    // save elsewhere.
    QString m_fixture;

    EngineApp openFixture()
    {
        EngineApp fen = m_factory->create();
        // A failed load is a warning here, not a test failure, because a helper that returns a
        // value cannot use QVERIFY. The warning explains the checks that fail afterwards.
        if (!fen.Load(m_fixture, false))
            qWarning() << "fixture did not load:" << fen.ProjErr();
        return fen;
    }

private slots:
    void initTestCase()
    {
        // A failed check in initTestCase makes Qt Test leave out the test functions, so a missing
        // environment is reported once, here.
        QVERIFY2(!cet::binFolder().isEmpty(), "run through ctest");
        // The tests register and unregister the server, which must not touch a registry store
        // shared with other programs.
        QVERIFY2(!qEnvironmentVariableIsEmpty("TAVRIN_REGISTRY_DIR"), "needs a registry store of its own");
        const cet::ToolRun registration = cet::registerServer();
        QVERIFY2(registration.exitCode == 0, qPrintable(registration.errors));
        m_fixture = cet::scratchFolder() + QStringLiteral("/shop.lum");
        // A separate tool writes the project, since this test does not link the engine that could
        // build it.
        const cet::ToolRun fixture = cet::writeFixture(m_fixture);
        QVERIFY2(fixture.exitCode == 0, qPrintable(fixture.errors));
        m_factory = std::make_unique<ComEngineFactory>();
    }

    void cleanupTestCase() { m_factory.reset(); }

    void factoryReportsAnEngineThatIsNotRegistered()
    {
        // Takes the registration away, so that creating the engine by class id has to fail.
        QCOMPARE(cet::registerServer(true).exitCode, 0);
        const EngineError error = failureOf([&] { m_factory->create(); });
        QCOMPARE(error.code(), REGDB_E_CLASSNOTREG);
        // The message has to name the tool that registers the server, so that a user can act on
        // it.
        QVERIFY(error.message().contains(QStringLiteral("regsvr")));

        // The same factory object must work once the server is back, so it may not hold on to the
        // earlier failure. The tests that follow also need the registration.
        QCOMPARE(cet::registerServer().exitCode, 0);
        const EngineApp fen = m_factory->create();
        QVERIFY(fen);
        QVERIFY(!fen.ProjInit());
        QVERIFY(fen.Project()); // there is always a project object
    }

    void walksTheProjectWithValueTypes()
    {
        const EngineApp fen = openFixture();
        const EngineProject project = fen.Project();
        QCOMPARE(project.ProjName(), QStringLiteral("Shop"));
        QCOMPARE(fen.ProjErr(), QString());
        const EngineDatabase database = project.DB();
        QVERIFY(database);
        QCOMPARE(fen.DBCnt(), 1);

        const EngineTables tables = database.Tables();
        QStringList names;
        for (int i = 1; i <= tables.Count(); ++i)
            names << tables.Seq(i).TblName();
        QVERIFY(names.contains(QStringLiteral("Orders")));
        QCOMPARE(names.size(), database.TableCount());
        // A miss comes back as a null object that converts to false, not as an exception.
        // Positions count from 1, so 0 is outside the range.
        QVERIFY(!tables.Seq(0));
        QVERIFY(!tables.Seq(tables.Count() + 1));
        QVERIFY(!tables.Item(QStringLiteral("NoSuchTable")));
        QCOMPARE(tables.Item(1).TblName(), names.first());
        // The look-up ignores letter case, and the name read back is the project's own spelling.
        QCOMPARE(database.TableItem(QStringLiteral("orders")).TblName(), QStringLiteral("Orders"));

        const EngineTable orders = database.TableItem(QStringLiteral("Orders"));
        QCOMPARE(orders.TblType(), QStringLiteral("TABLE"));
        const EngineFields fields = orders.Fields();
        QVERIFY(fields.FieldExist(QStringLiteral("Freight")));
        const EngineField freight = fields.Item(QStringLiteral("Freight"));
        // Written by setting name and read through the typed getter; the caption below goes the
        // other way. Both must reach the same stored value.
        QVERIFY(freight.SetV(QStringLiteral("FldSize"), 12));
        QCOMPARE(freight.FldSize(), 12);
        // The line break must come back as the same two characters, with neither one dropped or
        // converted.
        freight.setFldCaption(QStringLiteral("Freight\r\ncosts"));
        QCOMPARE(freight.GetV(QStringLiteral("FldCaption")), QVariant(QStringLiteral("Freight\r\ncosts")));

        // Booleans are bool both ways; texts "True"/"False" are taken by name.
        QVERIFY(orders.SetV(QStringLiteral("TblGen"), QStringLiteral("False")));
        QCOMPARE(orders.TblGen(), false);
        QCOMPARE(orders.GetV(QStringLiteral("TblGen")), QVariant(false));
        orders.setTblGen(true);
        QCOMPARE(orders.GetV(QStringLiteral("TblGen")), QVariant(true));
        // Reading an unknown setting gives a variant without a value instead of throwing.
        QVERIFY(!orders.GetV(QStringLiteral("NoSuchSetting")).isValid());

        // 5000000000 is above the 32-bit range. Cut to 32 bits on the way it would come back as
        // 705032704, so this checks the full 64-bit path.
        project.setSmtpServerPort(5000000000LL);
        QCOMPARE(project.SmtpServerPort(), 5000000000LL);
        fen.setDecimalSeparator(QStringLiteral(","));
        QCOMPARE(fen.GetV(QStringLiteral("DecimalSeparator")), QVariant(QStringLiteral(",")));
        QVERIFY(!fen.GetV(QStringLiteral("GitAutoFetch")).isValid());

        // The collection in between is a temporary, so the chart must stay usable after it is
        // gone.
        const EngineChart chart = database.TableItem(QStringLiteral("OrdersByCustomer"))
                                      .Charts()
                                      .Item(QStringLiteral("OrdersPerCustomer"));
        QVERIFY(chart);
        QCOMPARE(chart.ChartXFldName(), QStringLiteral("CustomerID"));
        QVERIFY(chart.ControlList());
    }

    void nilAndBrokenCallsThrowEngineError()
    {
        const EngineApp fen = openFixture();
        const EngineTables tables = fen.Project().DB().Tables();
        // Holding a null object is allowed; it is the call of a member on it that throws.
        const EngineTable missing = tables.Item(QStringLiteral("NoSuchTable"));
        EngineError error = failureOf([&] { missing.TblName(); });
        QCOMPARE(error.code(), E_POINTER);
        // The message names the member that was called, since the code alone does not tell which
        // call met the null object.
        QVERIFY(error.message().contains(QStringLiteral("TblName")));

        const EngineTable orders = tables.Item(QStringLiteral("Orders"));
        // TblVar can be read but not set, and the attempt must be reported instead of ignored.
        error = failureOf([&] { orders.setTblVar(QStringLiteral("x")); });
        QCOMPARE(error.code(), E_ACCESSDENIED);
        QVERIFY(error.message().contains(QStringLiteral("TblVar")));

        QVERIFY(tables.Delete(QStringLiteral("Orders")));
        error = failureOf([&] { orders.TblCaption(); });
        // The wrapper still has its object after the delete, so this is a different case from a
        // null one and has a code of its own.
        QCOMPARE(error.code(), qelvo20::QELVO20_E_DISCONNECTED);
        // The message still names the table although its members no longer answer.
        QVERIFY(error.message().contains(QStringLiteral("\"Orders\"")));
        // The object is gone from the project, not the engine: the rest still answers.
        QCOMPARE(tables.Item(QStringLiteral("Customers")).TblName(), QStringLiteral("Customers"));
        // isNull tells whether there is an object at all, not whether it still belongs to the
        // project.
        QCOMPARE(orders.isNull(), false);
    }

    void domainFailuresAreTextNotExceptions()
    {
        const EngineApp fen = openFixture();
        const EngineProject project = fen.Project();
        const QString bad = cet::scratchFolder() + QStringLiteral("/truncated.lum");
        {
            // The block closes the file before Load reads it, so the 200 bytes are on disk by
            // then.
            QFile file(bad);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The start of a valid project, cut off after 200 bytes: the load has to fail part of
            // the way through.
            file.write(cet::fileBytes(m_fixture).left(200));
        }
        QVERIFY(!fen.Load(bad, true));
        QVERIFY(!fen.ProjErr().isEmpty());
        // The error text is the same through the engine and through a project object fetched
        // before the failed load.
        QCOMPARE(project.ProjErr(), fen.ProjErr());
        // A failed load must leave the open project in place, both for a new Project call and for
        // the object already held.
        QCOMPARE(fen.Project().ProjName(), QStringLiteral("Shop"));
        QCOMPARE(project.ProjName(), QStringLiteral("Shop"));

        // Members whose work comes later say so in ProjErr.
        DatabaseConnection connection;
        connection.dbType = QStringLiteral("SQLITE");
        connection.path = cet::scratchFolder() + QStringLiteral("/none.db");
        QVERIFY(!fen.LoadDB(connection));
        QVERIFY(!fen.ProjErr().isEmpty());
        QVERIFY(!fen.Project().AddMasterDetail(QStringLiteral("Customers"), QStringLiteral("Orders")));
        QVERIFY(!fen.ProjErr().isEmpty());
    }

    void saveLoadAndDirtyThroughTheWrapper()
    {
        const QString file = cet::scratchFolder() + QStringLiteral("/client.lum");
        // Removes a file left by an earlier run, so that the load below can only read what this
        // test saved.
        QFile::remove(file);
        {
            const EngineApp fen = openFixture();
            QVERIFY(!fen.IsDirty());
            const EngineTable customers = fen.Project().DB().TableItem(QStringLiteral("Customers"));
            // Writing the value a setting already has must not mark the project as changed.
            customers.setTblCaption(customers.TblCaption());
            QVERIFY(!fen.IsDirty());
            customers.setTblCaption(QStringLiteral("Clients"));
            QVERIFY(fen.IsDirty());
            QVERIFY2(fen.Save(file), qPrintable(fen.ProjErr()));
            QVERIFY(!fen.IsDirty());
        }
        // A second engine reads the file, so the caption can only come from what was saved.
        const EngineApp fen = m_factory->create();
        QVERIFY(fen.Load(file, false));
        QCOMPARE(fen.Project().DB().TableItem(QStringLiteral("Customers")).TblCaption(),
                 QStringLiteral("Clients"));
        QVERIFY(!fen.IsDirty());
    }

    void projectPartsThroughTheWrapper()
    {
        const EngineApp fen = openFixture();
        const EngineProject project = fen.Project();

        // One address serves for adding, reading and deleting; the parts that do not apply stay
        // empty. The checks for absence before and after show that the calls agree on it.
        const ScriptAddress key{QStringLiteral("Client"),  QStringLiteral("Table"),
                                QStringLiteral("Startup"), QString(),
                                QStringLiteral("Orders"),  QString()};
        QVERIFY(!project.ScriptExist(key));
        fen.AddCustomScript(key, QStringLiteral("start();\n"));
        QVERIFY(project.ScriptExist(key));
        // The script is read through the project and through the engine, which must give the same
        // text, line break included.
        QCOMPARE(project.ScriptItem(key).ScriptCode(), QStringLiteral("start();\n"));
        QCOMPARE(fen.GetCustomScript(key), QStringLiteral("start();\n"));
        QVERIFY(project.DeleteScript(key));
        QVERIFY(!project.ScriptItem(key));

        // The parent is left at its default, which the check below expects to be -1, a top-level
        // item.
        MenuValues menu;
        menu.id = 900;
        menu.text = QStringLiteral("Help");
        menu.url = QStringLiteral("help.html");
        const int before = project.MenuCount();
        QVERIFY(project.AddMenu(menu));
        QVERIFY(project.MenuHasId(900));
        QCOMPARE(project.MenuCount(), before + 1);
        QCOMPARE(fen.MenuList().Count(), before + 1);
        // A new item goes to the end, so its position is the old count plus one.
        const EngineMenu added = project.MenuItem(before + 1);
        QCOMPARE(added.MenuText(), QStringLiteral("Help"));
        QCOMPARE(added.MenuParentId(), -1);
        QVERIFY(!project.AddMenu(menu)); // the id is taken
        // Deleted through the engine's menu list and checked through the project: both have to
        // work on the same items.
        QVERIFY(fen.MenuList().DeleteMenu(900));
        QVERIFY(!project.MenuHasId(900));

        const EngineLanguage language = project.Language();
        QCOMPARE(language.GetTablePhrase(QStringLiteral("fr-FR"), QStringLiteral("Customers"),
                                         QStringLiteral("TblCaption")),
                 QStringLiteral("Nos clients"));
        QVERIFY(language.HasTablePhrase(QStringLiteral("TblCaption")));
        // Takes the setting's name without a language or table, and afterwards no phrase for that
        // setting may be reported.
        language.ResetTablePhrase(QStringLiteral("TblCaption"));
        QVERIFY(!language.HasTablePhrase(QStringLiteral("TblCaption")));

        QVERIFY(fen.AddExtension(QStringLiteral("@tavrin/chartjs"), QStringLiteral("default"), QString()));
        QVERIFY(project.Extensions().ExtensionExist(QStringLiteral("@tavrin/chartjs")));
        // The object is a temporary, so the change must reach the project itself; the next line
        // looks the extension up again to check that.
        project.Extensions().Item(QStringLiteral("@tavrin/chartjs")).setEnabled(true);
        QCOMPARE(project.Extensions().Item(QStringLiteral("@tavrin/chartjs")).Enabled(), true);
        QVERIFY(!project.Extensions().Item(QStringLiteral("@tavrin/none")));
        QVERIFY(fen.SetExtTblAtt(QStringLiteral("@tavrin/chartjs"), QStringLiteral("Orders"),
                                 QStringLiteral("size"), 42));
        // Converted with toInt, so the check is on the number and leaves open which integer type
        // the variant has.
        QCOMPARE(fen.GetExtTblAtt(QStringLiteral("@tavrin/chartjs"), QStringLiteral("Orders"),
                                  QStringLiteral("size"))
                     .toInt(),
                 42);
        // An empty value is "not set".
        QVERIFY(fen.SetExtTblAtt(QStringLiteral("@tavrin/chartjs"), QStringLiteral("Orders"),
                                 QStringLiteral("size"), QVariant()));
        QVERIFY(!fen.GetExtTblAtt(QStringLiteral("@tavrin/chartjs"), QStringLiteral("Orders"),
                                  QStringLiteral("size"))
                     .isValid());

        QCOMPARE(project.MasterDetailCount(), 2);
        const EngineMasterDetail relationship = project.MasterDetailSeq(1);
        QVERIFY(relationship);
        // The fixture has two relationships, so 3 is the first position past the end.
        QVERIFY(!project.MasterDetailSeq(3));
        QCOMPARE(relationship.FieldCount(), 1);
        QVERIFY(!project.CommitItem(1)); // no history listed yet
        // The locale comes back as the JSON text itself, not as separate values.
        QCOMPARE(fen.LoadLocale(QStringLiteral("fr-FR")), QStringLiteral("{\"decimal_point\":\",\"}"));
    }

    // The bulk read gives, object by object and field by field, what GetV of each gives.
    void bulkReadEqualsOneByOne()
    {
        const EngineApp fen = openFixture();
        const EngineTables tables = fen.Project().DB().Tables();
        // The empty first list asks for all tables, as the comparison with Count shows. The
        // invented name at the end of both setting lists checks that the bulk read treats unknown
        // settings as GetV does.
        const std::optional<QList<qelvo20::ObjectReading>> all =
            tables.ReadObjects({{}, tableSettings, fieldSettings});
        QVERIFY(all);
        // Makes sure there is something to compare, since the loop would pass without a check on
        // an empty project.
        QVERIFY(tables.Count() >= 3);
        QCOMPARE(all->size(), tables.Count());
        for (int position = 1; position <= tables.Count(); ++position) {
            const EngineTable table = tables.Seq(position);
            // The result list counts from 0 and Seq from 1, so position 1 is compared with index
            // 0.
            const qelvo20::ObjectReading& read = all->at(position - 1);
            QVERIFY(read.found);
            QCOMPARE(read.name, table.TblName());
            // Uses same() instead of a plain comparison, so a value that changed its type or its
            // null state in the bulk read is found too.
            for (qsizetype k = 0; k < tableSettings.size(); ++k)
                QVERIFY2(same(read.values.at(k), table.GetV(tableSettings.at(k))),
                         qPrintable(read.name + u'.' + tableSettings.at(k)));
            const EngineFields fields = table.Fields();
            QCOMPARE(read.fields.size(), fields.Count());
            for (int place = 1; place <= fields.Count(); ++place) {
                const EngineField field = fields.Seq(place);
                const qelvo20::FieldReading& fieldRead = read.fields.at(place - 1);
                QCOMPARE(fieldRead.name, field.FldName());
                // Values stand in the order of the requested settings. On failure the message
                // gives the full path, such as Orders.Freight.FldSize.
                for (qsizetype k = 0; k < fieldSettings.size(); ++k)
                    QVERIFY2(same(fieldRead.values.at(k), field.GetV(fieldSettings.at(k))),
                             qPrintable(read.name + u'.' + fieldRead.name + u'.' + fieldSettings.at(k)));
            }
        }
        // By name, found as Item finds them.
        const QString first = all->first().name;
        // The upper-case name must be found and answered with its own spelling. The unknown name
        // keeps its place in the result with found false, so answers line up with the names asked
        // for.
        const auto named = tables.ReadObjects(
            {{first.toUpper(), QStringLiteral("NoSuchObject")}, {QStringLiteral("TblName")}, {}});
        QVERIFY(named);
        QCOMPARE(named->size(), 2);
        QVERIFY(named->at(0).found);
        QCOMPARE(named->at(0).name, first);
        QCOMPARE(named->at(0).values, QVariantList{QVariant(first)});
        QVERIFY(!named->at(1).found);
    }

    void carriedValueIsWhatTheInterfacesCarry_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("none") << QVariant();
        // Null and empty text are separate rows because they compare equal as QString; same()
        // tells them apart.
        QTest::newRow("null text") << QVariant(QString());
        QTest::newRow("empty text") << QVariant(QStringLiteral(""));
        QTest::newRow("text") << QVariant(QStringLiteral("Orders\n\u00e9"));
        QTest::newRow("true") << QVariant(true);
        QTest::newRow("false") << QVariant(false);
        QTest::newRow("int") << QVariant(-42);
        // 70000 is too large for 16 bits but fits in 32, while 1 << 40 in the next row needs more
        // than 32.
        QTest::newRow("small int64") << QVariant(qlonglong(70000));
        QTest::newRow("large int64") << QVariant(qlonglong(1) << 40);
        QTest::newRow("large negative int64") << QVariant(-(qlonglong(1) << 40));
        // Above 2147483647, so it fits an unsigned 32-bit integer but not a signed one.
        QTest::newRow("unsigned") << QVariant(4000000000u);
        // fromValue keeps the type short; the plain constructor would make it an int.
        QTest::newRow("short") << QVariant::fromValue(short(7));
        QTest::newRow("double") << QVariant(2.5);
    }

    void carriedValueIsWhatTheInterfacesCarry()
    {
        QFETCH(QVariant, value);
        // carriedValue works out directly what a value becomes on its way through COM, and the
        // line below makes the real round trip. A change to either conversion has to be matched in
        // the other.
        const QVariant carried = qelvo20::carriedValue(value);
        const QVariant throughCom = qelvo20::fromComVariant(qelvo20::toComVariant(value).get());
        QVERIFY2(same(carried, throughCom), qPrintable(carried.toString() + u'/' + throughCom.toString()));
    }
};

QTEST_GUILESS_MAIN(TestEngineClient)
#include "tst_engineclient.moc"
