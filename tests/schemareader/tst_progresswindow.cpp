// The progress window of the schema reader in a process with a GUI (an
// offscreen QApplication): shown while GetTable reads every table, directly
// or through a remote schema script, never for one table, always closed
// afterwards with the cursor restored, whatever happened during the read; and
// its four routines on their own.

#include "orlentatestsupport.h"
#include "schemascriptserver.h"
#include "scratchdatabase.h"

#include "platform/com/com.h"
#include "schemareader/orlenta_tlb.h"
#include "schemareader/progresswindow.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <optional>

namespace {

// The library's window: the one top-level widget with a percentage bar.
QWidget* progressWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->findChild<QProgressBar*>())
            return widget;
    }
    return nullptr;
}

// What the window showed each time the reader let messages run.
struct Sample
{
    bool window = false;
    QString title;
    QString label;
    int percent = -1;
    bool waitCursor = false;
};

class Sampler
{
public:
    explicit Sampler(std::function<void(int fired)> action = {}) : m_action(std::move(action))
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            Sample sample;
            if (QWidget* window = progressWindow(); window && window->isVisible()) {
                sample.window = true;
                sample.title = window->windowTitle();
                sample.label = window->findChild<QLabel*>()->text();
                sample.percent = window->findChild<QProgressBar*>()->value();
            }
            const QCursor* cursor = QApplication::overrideCursor();
            sample.waitCursor = cursor && cursor->shape() == Qt::WaitCursor;
            samples << sample;
            if (m_action)
                m_action(int(samples.size()));
        });
        m_timer.start();
    }

    QList<Sample> samples;

    QStringList labels() const
    {
        QStringList result;
        for (const Sample& sample : samples) {
            if (sample.window && !sample.label.isEmpty() && !result.contains(sample.label))
                result << sample.label;
        }
        return result;
    }
    QList<int> percents() const
    {
        QList<int> result;
        for (const Sample& sample : samples) {
            if (sample.window && !result.contains(sample.percent))
                result << sample.percent;
        }
        return result;
    }
    bool anyWindow() const
    {
        return std::any_of(samples.begin(), samples.end(), [](const Sample& s) { return s.window; });
    }
    bool anyWaitCursor() const
    {
        return std::any_of(samples.begin(), samples.end(), [](const Sample& s) { return s.waitCursor; });
    }

private:
    QTimer m_timer;
    std::function<void(int)> m_action;
};

QString errorOf(IvySQL* reader)
{
    BSTR text = nullptr;
    reader->get_Error(&text);
    return com::BStr::adopt(text).toQString();
}

std::int32_t countOf(IDispatch* tables)
{
    const auto collection = com::ComPtr<IDispatch>(tables).as<IvySQLTables>();
    std::int32_t count = -1;
    if (collection)
        collection->get_Count(&count);
    return count;
}

// The script's replies here: cmd=tbl: the tables, cmd=cv: the custom view,
// else the list; each request's command is noted.
QByteArray progressReply(const QByteArray& target, QStringList& commands)
{
    QByteArray body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<mirelock>";
    const QByteArray field = "<field name=\"id\" type=\"int\" size=\"11\" unsigned=\"false\" null=\"false\" "
                             "primarykey=\"true\" "
                             "default=\"\" autoincrement=\"true\" uniquekey=\"true\"/>";
    if (target.contains("cmd=tbl")) {
        commands << QStringLiteral("tables");
        body += "<tables><table name=\"orders\" tabletype=\"BASE TABLE\"><fields>" + field +
                "</fields></table><table name=\"recent\" tabletype=\"view\"><fields>" + field +
                "</fields></table></tables>";
    } else if (target.contains("cmd=cv")) {
        commands << QStringLiteral("custom view");
        body += "<tables><table name=\"cv\"><fields>" + field + "</fields></table></tables>";
    } else {
        commands << QStringLiteral("list");
        body += "<serverversion>8.0.31</serverversion><tables><table name=\"orders\"/>"
                "<table name=\"recent\"/></tables>";
    }
    return body + "</mirelock>\n";
}

} // namespace

class TestProgressWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void shownWhileEveryTableIsRead_data();
    void shownWhileEveryTableIsRead();
    void closedOnEveryPath_data();
    void closedOnEveryPath();
    void remoteScript();
    void routines();
    void routinesWithoutForm();
    void ownedByTheClientWindow();
    void formFreedBehindTheReader();
    void noWindowOnAnotherThread();

private:
    std::unique_ptr<ScratchDatabase> makeTables(int count);

    std::optional<com::ApartmentScope> m_apartment;
};

void TestProgressWindow::initTestCase()
{
    QVERIFY(qobject_cast<QApplication*>(QCoreApplication::instance()));
    m_apartment.emplace();
    QVERIFY(SUCCEEDED(m_apartment->result()));
    REGISTER_ORLENTA();
    QVERIFY(orlenta::guiApplicationAvailable());
}

void TestProgressWindow::cleanupTestCase()
{
    m_apartment.reset();
}

void TestProgressWindow::cleanup()
{
    // Whatever a test did, nothing of the reader stays on the screen.
    QVERIFY(!progressWindow());
    QVERIFY(!QApplication::overrideCursor());
}

std::unique_ptr<ScratchDatabase> TestProgressWindow::makeTables(int count)
{
    QStringList statements;
    for (int i = 1; i <= count; ++i)
        statements << QStringLiteral("CREATE TABLE t%1 (id INTEGER PRIMARY KEY, v TEXT)").arg(i);
    auto database = std::make_unique<ScratchDatabase>(data::DbKind::SQLite);
    database->run(statements);
    return database;
}

void TestProgressWindow::shownWhileEveryTableIsRead_data()
{
    QTest::addColumn<QString>("tableName");
    QTest::addColumn<bool>("window");
    QTest::newRow("every table") << QString() << true;
    QTest::newRow("one table") << QStringLiteral("t2") << false;
}

void TestProgressWindow::shownWhileEveryTableIsRead()
{
    QFETCH(QString, tableName);
    QFETCH(bool, window);
    const auto database = makeTables(3);
    const auto reader = CovySQL::Create();
    reader->put_ServerType(com::BStr("SQLite").get());
    QCOMPARE(reader->LoadDb(com::BStr(database->name()).get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr,
                            nullptr, nullptr),
             S_OK);

    Sampler sampler;
    com::ComPtr<IDispatch> tables;
    QCOMPARE(reader->GetTable(tableName.isEmpty() ? nullptr : com::BStr(tableName).get(), tables.put()),
             S_OK);
    QCOMPARE(countOf(tables.get()), window ? 3 : 1);
    QCOMPARE(errorOf(reader.get()), QString());

    QCOMPARE(sampler.anyWindow(), window);
    QVERIFY(sampler.anyWaitCursor());
    if (window) {
        for (const Sample& sample : sampler.samples) {
            if (sample.window)
                QCOMPARE(sample.title, QStringLiteral("Reading schema"));
        }
        QCOMPARE(sampler.labels(), QStringList({"Reading t1...", "Reading t2...", "Reading t3..."}));
        QCOMPARE(sampler.percents(), QList<int>({0, 33, 66, 100}));
    }
}

void TestProgressWindow::closedOnEveryPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("a table fails") << QStringLiteral("fails");
    QTest::newRow("unloaded meanwhile") << QStringLiteral("unload");
    QTest::newRow("the window closed meanwhile") << QStringLiteral("close");
    QTest::newRow("the last reference released meanwhile") << QStringLiteral("release");
}

void TestProgressWindow::closedOnEveryPath()
{
    QFETCH(QString, path);
    const auto database = makeTables(4);
    IvySQL* reader = CovySQL::Create().detach();
    auto releaseReader = qScopeGuard([&] { reader->Release(); });
    reader->put_ServerType(com::BStr("SQLite").get());
    QCOMPARE(reader->LoadDb(com::BStr(database->name()).get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr,
                            nullptr, nullptr),
             S_OK);
    if (path == QLatin1String("fails"))
        database->run({QStringLiteral("DROP TABLE t2")});

    Sampler sampler([&](int fired) {
        if (fired != 3)
            return;
        if (path == QLatin1String("unload")) {
            reader->UnLoadDb();
        } else if (path == QLatin1String("close")) {
            if (QWidget* window = progressWindow())
                window->close();
        } else if (path == QLatin1String("release")) {
            releaseReader.dismiss();
            reader->Release();
        }
    });
    com::ComPtr<IDispatch> tables;
    QCOMPARE(reader->GetTable(nullptr, tables.put()), S_OK);
    QVERIFY(tables);
    QVERIFY(sampler.anyWindow());
    // cleanup() checks that the window is gone and the cursor restored.
}

void TestProgressWindow::remoteScript()
{
    ScriptServer script;
    QStringList commands;
    script.reply = [&commands](const QByteArray& target) { return progressReply(target, commands); };
    QVERIFY(script.listen());
    const auto reader = CovySQL::Create();
    reader->put_ServerType(com::BStr("MySQL").get());
    // The list is read under the busy cursor too.
    std::optional<Sampler> listing(std::in_place);
    QCOMPARE(reader->LoadDb(com::BStr("db1").get(), com::BStr("shop").get(), com::BStr("app").get(), nullptr,
                            3306, com::BStr("URL").get(), com::BStr(script.url()).get(),
                            com::BStr("utf8").get(), nullptr),
             S_OK);
    QVERIFY(listing->anyWaitCursor());
    listing.reset();

    Sampler sampler;
    com::ComPtr<IDispatch> result;
    QCOMPARE(reader->GetTable(nullptr, result.put()), S_OK);
    QCOMPARE(errorOf(reader.get()), QString());
    const auto tables = result.as<IvySQLTables>();
    QCOMPARE(countOf(tables.get()), 2);
    QStringList names;
    for (std::int32_t i = 0; i < 2; ++i) {
        com::ComPtr<IDispatch> item;
        tables->Item(i, item.put());
        names << com::getProperty(item.get(), QStringLiteral("Name")).toQString() + QLatin1Char(' ') +
                     com::getProperty(item.get(), QStringLiteral("PKField")).toQString();
    }
    QCOMPARE(names, QStringList({"orders id", "recent id"}));
    QCOMPARE(sampler.labels(), QStringList({"Reading orders...", "Reading recent..."}));
    QVERIFY(sampler.percents().contains(100));

    // One table: no window. A custom statement: its table.
    const Sampler quiet;
    QCOMPARE(reader->GetTable(com::BStr("recent").get(), result.put()), S_OK);
    QCOMPARE(countOf(result.get()), 1);
    QCOMPARE(reader->GetView(com::BStr("cv").get(), com::BStr("SELECT id FROM orders").get(), result.put()),
             S_OK);
    QCOMPARE(com::getProperty(result.get(), QStringLiteral("Name")).toQString(), QStringLiteral("cv"));
    QVERIFY(!quiet.anyWindow());
    QVERIFY(commands.contains(QStringLiteral("custom view")));
}

void TestProgressWindow::routines()
{
    orlenta::TDLLForm* form = orlenta::ShowDLLForm(0, QStringLiteral("   "));
    QVERIFY(form);
    QWidget* window = progressWindow();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), QString());
    QCOMPARE(window->size(), QSize(400, 110));
    QVERIFY(!(window->windowFlags() & Qt::WindowCloseButtonHint));
    auto* label = window->findChild<QLabel*>();
    auto* bar = window->findChild<QProgressBar*>();
    QCOMPARE(label->text(), QString());
    QCOMPARE(label->pos(), QPoint(16, 16));
    QCOMPARE(bar->geometry().topLeft(), QPoint(16, 40));
    QCOMPARE(bar->width(), 360);
    QCOMPARE(bar->value(), 0);

    // A table name of 250 characters makes a label text of 262: 255 are shown.
    const QString longName(250, QLatin1Char('n'));
    orlenta::SetDLLFormLabel(form, QStringLiteral("Reading ") + longName + QStringLiteral("..."));
    QCOMPARE(label->text(), (QStringLiteral("Reading ") + longName).left(255));
    orlenta::SetDLLFormPercent(form, 42);
    QCOMPARE(bar->value(), 42);

    orlenta::CloseDLLForm(form);
    QVERIFY(!progressWindow());
    // A second close of the same form finds nothing to close.
    orlenta::CloseDLLForm(form);

    form = orlenta::ShowDLLForm(0, QStringLiteral(" Reading schema "));
    QCOMPARE(progressWindow()->windowTitle(), QStringLiteral(" Reading schema "));
    orlenta::CloseDLLForm(form);
}

void TestProgressWindow::routinesWithoutForm()
{
    orlenta::SetDLLFormLabel(nullptr, QStringLiteral("Reading t..."));
    orlenta::SetDLLFormPercent(nullptr, 50);
    orlenta::CloseDLLForm(nullptr);
    const orlenta::WaitCursor first;
    {
        const orlenta::WaitCursor nested;
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
}

void TestProgressWindow::ownedByTheClientWindow()
{
    QWidget owner;
    owner.setWindowTitle(QStringLiteral("client"));
    owner.show();
    orlenta::TDLLForm* form = orlenta::ShowDLLForm(qint32(owner.winId()), QStringLiteral("Reading schema"));
    QVERIFY(form);
    QWidget* window = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget != &owner && widget->findChild<QProgressBar*>())
            window = widget;
    }
    QVERIFY(window);
    QVERIFY(window->windowHandle());
    QCOMPARE(window->windowHandle()->transientParent(), owner.windowHandle());
    // Owned, not a child: the owner going away leaves the form to its closer.
    QVERIFY(!window->parentWidget());
    orlenta::CloseDLLForm(form);
}

void TestProgressWindow::formFreedBehindTheReader()
{
    orlenta::TDLLForm* form = orlenta::ShowDLLForm(0, QStringLiteral("Reading schema"));
    QVERIFY(form);
    delete progressWindow();
    orlenta::SetDLLFormLabel(form, QStringLiteral("Reading t..."));
    orlenta::SetDLLFormPercent(form, 10);
    orlenta::CloseDLLForm(form);
}

void TestProgressWindow::noWindowOnAnotherThread()
{
    bool available = true;
    orlenta::TDLLForm* form = reinterpret_cast<orlenta::TDLLForm*>(1);
    QThread* worker = QThread::create([&] {
        available = orlenta::guiApplicationAvailable();
        form = orlenta::ShowDLLForm(0, QStringLiteral("Reading schema"));
        const orlenta::WaitCursor cursor;
    });
    worker->start();
    QVERIFY(worker->wait(10000));
    delete worker;
    QVERIFY(!available);
    QVERIFY(!form);
}

QTEST_MAIN(TestProgressWindow)
#include "tst_progresswindow.moc"
