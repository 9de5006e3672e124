// The schema reader library in a process without any Qt application object,
// as a command-line engine runs it: nothing may wait for or pump a message
// loop that is not there.

#include "orlentatestsupport.h"

#include "platform/com/com.h"
#include "schemareader/orlenta_tlb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <dlfcn.h>

class TestOrlentaHeadless : public QObject
{
    Q_OBJECT

private slots:
    void loadsWithoutAnApplication();
};

void TestOrlentaHeadless::loadsWithoutAnApplication()
{
    QVERIFY(!QCoreApplication::instance());
    const com::ApartmentScope apartment;
    QVERIFY(SUCCEEDED(apartment.result()));
    REGISTER_ORLENTA();

    // An empty file is an SQLite database without tables.
    const QString file =
        QDir(qEnvironmentVariable("TAVRIN_TEST_SCRATCH")).filePath(QStringLiteral("empty.db"));
    QFile empty(file);
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();

    const auto reader = CovySQL::Create();
    QCOMPARE(reader->put_ServerType(com::BStr("SQLite").get()), S_OK);
    QCOMPARE(reader->LoadDb(com::BStr(file).get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr,
                            nullptr),
             S_OK);
    BSTR error = nullptr;
    QCOMPARE(reader->get_Error(&error), S_OK);
    QCOMPARE(com::BStr::adopt(error).toQString(), QString());
    std::int32_t count = -1;
    QCOMPARE(reader->get_TableCount(&count), S_OK);
    QCOMPARE(count, 0);
    BSTR version = nullptr;
    QCOMPARE(reader->get_ServerVersion(&version), S_OK);
    QVERIFY(com::BStr::adopt(version).toQString().toInt() >= 30000);

    // Every table (no progress window, no cursor, no messages to run) and a
    // custom statement.
    com::ComPtr<IDispatch> tables;
    QCOMPARE(reader->GetTable(nullptr, tables.put()), S_OK);
    std::int32_t tableCount = -1;
    QCOMPARE(tables.as<IvySQLTables>()->get_Count(&tableCount), S_OK);
    QCOMPARE(tableCount, 0);
    com::ComPtr<IDispatch> view;
    QCOMPARE(reader->GetView(com::BStr("numbers").get(), com::BStr("SELECT 1 AS one, 'a' AS letter").get(),
                             view.put()),
             S_OK);
    QVERIFY(view);
    com::ComPtr<IDispatch> fields;
    QCOMPARE(view.as<IvySQLTable>()->get_Fields(fields.put()), S_OK);
    std::int32_t fieldCount = -1;
    QCOMPARE(fields.as<IvySQLFields>()->get_Count(&fieldCount), S_OK);
    QCOMPARE(fieldCount, 2);
    const QByteArray module = QFile::encodeName(binFolder() + QLatin1String("/libOrlentaProgress.so"));
    void* handle = dlopen(module.constData(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    QVERIFY2(!handle, "the progress window module was loaded in a process without an application");
}

QTEST_APPLESS_MAIN(TestOrlentaHeadless)
#include "tst_orlentaheadless.moc"
