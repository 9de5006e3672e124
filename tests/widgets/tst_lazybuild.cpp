// A part built on first need: once, when its widget or a watched one is first shown or when code asks
// first, also when its own start-up asks again; never for a widget that stays hidden.

#include "widgets/lazybuild.h"

#include <QTest>

using namespace widgets;

class TestLazyBuild : public QObject
{
    Q_OBJECT
private slots:
    void buildsOnceOnFirstNeed_data();
    void buildsOnceOnFirstNeed();
    void reentrantAskDoesNotBuildTwice();
};

void TestLazyBuild::buildsOnceOnFirstNeed_data()
{
    QTest::addColumn<QString>("need");
    QTest::newRow("trigger shown") << "trigger";
    QTest::newRow("watched shown") << "watched";
    QTest::newRow("asked for") << "ensure";
}

void TestLazyBuild::buildsOnceOnFirstNeed()
{
    QFETCH(QString, need);
    QWidget trigger;
    QWidget watched;
    int builds = 0;
    auto* lazy = new LazyBuild(&trigger, [&builds] { ++builds; });
    lazy->alsoOnShowOf(&watched);
    // Made and moved while hidden: nothing is built.
    trigger.resize(50, 50);
    watched.resize(50, 50);
    QCOMPARE(builds, 0);
    QVERIFY(!lazy->built());
    if (need == QLatin1String("trigger"))
        trigger.show();
    else if (need == QLatin1String("watched"))
        watched.show();
    else
        lazy->ensure();
    QCOMPARE(builds, 1);
    QVERIFY(lazy->built());
    // Every later need finds it built.
    trigger.hide();
    trigger.show();
    watched.show();
    lazy->ensure();
    QCOMPARE(builds, 1);
}

void TestLazyBuild::reentrantAskDoesNotBuildTwice()
{
    QWidget trigger;
    int builds = 0;
    LazyBuild* lazy = nullptr;
    lazy = new LazyBuild(&trigger, [&] {
        ++builds;
        lazy->ensure(); // the part's own start-up reaching its accessor
    });
    trigger.show();
    QCOMPARE(builds, 1);
}

QTEST_MAIN(TestLazyBuild)
#include "tst_lazybuild.moc"
