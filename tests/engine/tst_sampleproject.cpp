// tavrin-sample, run as the run command runs it (with the schema reader registered in the test's own
// registry store): the sample database and project it makes, and what it leaves alone.

#include "comenginetest.h"
#include "schematestsupport.h"

#include "fen.h"
#include "platform/com/runtime.h"

#include <QtTest>

using namespace qelvo;
namespace cet = comenginetest;

namespace {

// Gives each test the same way into the tool; the result carries the exit code, the output and the
// error text, which the tests compare separately.
cet::ToolRun runSample(const QStringList& arguments)
{
    return cet::runTool(QStringLiteral("tavrin-sample"), arguments);
}

// Counts inside the database, so it serves the view order_totals as well as the tables. No row at
// all gives -1, which no expected count equals, so that case fails instead of passing for an empty
// table.
qint64 rowCount(data::Connection& connection, const QString& table)
{
    const data::QueryResult result =
        connection.query(QStringLiteral("SELECT COUNT(*) FROM ") + connection.quoteIdentifier(table));
    return result.rows.isEmpty() ? -1 : result.rows.front().front().toLongLong();
}

} // namespace

class TestSampleProject : public QObject
{
    Q_OBJECT

private:
    // Held as an optional so that COM is entered in initTestCase and left in cleanupTestCase, not
    // when the test object is built and destroyed.
    std::optional<com::ApartmentScope> m_apartment;

private slots:
    void initTestCase()
    {
        m_apartment.emplace();
        const QString failure = schematest::registerLibrary("libOrlenta.so");
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void cleanupTestCase() { m_apartment.reset(); }

    void makesDatabaseAndProject()
    {
        // The space in the name checks that the path reaches the tool as one argument and comes
        // back whole.
        const QString folder = cet::scratchFolder() + QStringLiteral("/sample one");
        const cet::ToolRun run = runSample({folder});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        const QString project = QDir(folder).filePath(QStringLiteral("sample.lum"));
        // The project path is the entire output: any other message there would break this
        // comparison.
        QCOMPARE(run.output, project);

        // The rows are counted over a plain connection, without the project, so an error in the
        // project cannot hide one in the data.
        data::Connection connection;
        data::ConnectionSettings settings;
        settings.kind = data::DbKind::SQLite;
        settings.database = QDir(folder).filePath(QStringLiteral("sample.db"));
        connection.open(settings);
        QCOMPARE(rowCount(connection, QStringLiteral("customers")), 5);
        QCOMPARE(rowCount(connection, QStringLiteral("products")), 6);
        QCOMPARE(rowCount(connection, QStringLiteral("orders")), 5);
        QCOMPARE(rowCount(connection, QStringLiteral("order_lines")), 8);
        // The view gives one row for each order, so 5 as for orders, not 8 as for order_lines.
        QCOMPARE(rowCount(connection, QStringLiteral("order_totals")), 5);
        connection.close();

        FEN fen;
        // With false the project is loaded without the automatic synchronisation, so the checks
        // below see what the tool saved.
        QVERIFY2(fen.Load(project, false), qPrintable(fen.ProjErr()));
        const auto db = fen.Project()->DB();
        QVERIFY(db);
        QStringList objects;
        for (const auto& table : db->Tables()->items())
            objects.append(table->TblName() + u' ' + table->TblType());
        // Compared unsorted, so the order of the objects in the project counts too.
        QCOMPARE(objects, QStringList({"customers TABLE", "products TABLE", "orders TABLE",
                                       "order_lines TABLE", "order_totals VIEW"}));
        const auto lines = db->TableItem(QStringLiteral("order_lines"));
        QCOMPARE(lines->TblCaption(), QStringLiteral("Order lines"));
        // A key of several columns is one text, the names joined by a comma without a space.
        QCOMPARE(lines->TblKey(), QStringLiteral("order_id,line_no"));
        QCOMPARE(lines->Fields()->Item(QStringLiteral("product_id"))->FldCaption(),
                 QStringLiteral("Product ID"));
        QCOMPARE(lines->Fields()->Item(QStringLiteral("product_id"))->FldTagLnkTbl(),
                 QStringLiteral("products"));
        QCOMPARE(db->TableItem(QStringLiteral("products"))
                     ->Fields()
                     ->Item(QStringLiteral("picture"))
                     ->FldHtmlTag(),
                 QStringLiteral("FILE"));
        QCOMPARE(fen.Project()->MasterDetailCount(), 2);
        QCOMPARE(db->DBPhyPath(), settings.database);

        // The project is usable as it is: checking it against its database finds nothing to do.
        QCOMPARE(fen.CheckDB(), 0);
        QCOMPARE(fen.ProjErr(), QString());
    }

    void leavesAnExistingSampleAlone()
    {
        const QString folder = cet::scratchFolder() + QStringLiteral("/sample two");
        QCOMPARE(runSample({folder}).exitCode, 0);
        const QString project = QDir(folder).filePath(QStringLiteral("sample.lum"));
        FEN fen;
        QVERIFY(fen.Load(project, false));
        // A caption the tool would not write itself: if the second run wrote the project again,
        // the bytes compared below would differ.
        fen.Project()->DB()->TableItem(QStringLiteral("orders"))->setTblCaption(QStringLiteral("Mine"));
        QVERIFY(fen.Save(project));
        const QByteArray changed = cet::fileBytes(project);

        const cet::ToolRun again = runSample({folder});
        // Finding the sample already there is a success, and the tool still answers with its path.
        QCOMPARE(again.exitCode, 0);
        QCOMPARE(again.output, project);
        QCOMPARE(cet::fileBytes(project), changed);

        // Only this option replaces the project: the caption goes from "Mine" back to "Orders".
        const cet::ToolRun rebuilt = runSample({QStringLiteral("--rebuild"), folder});
        QVERIFY2(rebuilt.exitCode == 0, qPrintable(rebuilt.errors));
        QVERIFY(fen.Load(project, false));
        QCOMPARE(fen.Project()->DB()->TableItem(QStringLiteral("orders"))->TblCaption(),
                 QStringLiteral("Orders"));
    }

    void defaultFolderIsInTheDocuments()
    {
        const cet::ToolRun run = runSample({});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        // Only the start and the end of the path are checked, because the documents folder between
        // them can have another name on another system.
        QVERIFY2(run.output.endsWith(QLatin1String("/Tavrin2023/Sample/sample.lum")), qPrintable(run.output));
        QVERIFY(QFileInfo::exists(run.output));
        QVERIFY(run.output.startsWith(QDir::homePath()));
    }

    void refusesWhatIsNotAFolder()
    {
        const QString file = cet::scratchFolder() + QStringLiteral("/plain file");
        QFile plain(file);
        // Opening for writing creates the empty file; without it the path would be free and the
        // tool could make a folder there.
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        const cet::ToolRun run = runSample({file});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errors.contains(QLatin1String("is not a folder")), qPrintable(run.errors));
        QCOMPARE(run.output, QString());
        // Two paths are a wrong call and give 2, apart from the 1 for a path that cannot be used.
        QCOMPARE(runSample({file, file}).exitCode, 2);
    }
};

QTEST_GUILESS_MAIN(TestSampleProject)
#include "tst_sampleproject.moc"
