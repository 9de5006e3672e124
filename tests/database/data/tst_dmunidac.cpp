// The data module's Open: how the fifteen texts become connection settings, the
// port rule, the SSL rules, the proxy settings and the kinds not available here.

#include "database/data/dmunidac.h"
#include "database/data/recordingqueryrunner.h"
#include "platform/registrystore.h"
#include "platform/secretstore.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace data;

// Checks how connection texts become settings and how the data module's Open refuses what it
// cannot do, without expecting a live server. Most cases take the baseline from arguments(),
// change a field or two, and look at what connectionSettings returns or throws; cases that need
// Open itself go through openFailure, which turns the exception into a reason. Table-driven cases
// get their rows from the slot with the same name plus _data, and the TLS mode is a registered
// metatype so that it can travel through those rows. The proxy case writes to the registry and
// secret stores, so the store choice in initTestCase has to come first.
Q_DECLARE_METATYPE(data::TlsSettings::Mode)
Q_DECLARE_METATYPE(data::DataError::Reason)

namespace {

// Port, the SSL texts, the schema and the other fields keep the struct's own defaults, so a test
// sees the effect of just the field it changes. The provider is not checked here, which lets the
// tests pass unknown names.
TdmUniDac::OpenArguments arguments(const QString& provider)
{
    TdmUniDac::OpenArguments a;
    a.ProviderName = provider;
    a.Server = "db.example";
    a.Username = "ann";
    a.Password = "pw-for-tests";
    a.Database = "shop";
    return a;
}

// An Open that returns normally also yields Failed and leaves the message untouched. Callers that
// expect Failed therefore check the message text as well.
DataError::Reason openFailure(TdmUniDac& dm, const TdmUniDac::OpenArguments& a, QString* message = nullptr)
{
    try {
        dm.Open(a);
    } catch (const DataError& error) {
        if (message)
            *message = error.message();
        return error.reason();
    }
    return DataError::Reason::Failed;
}

} // namespace

class TestDmUniDac : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test function, so the variable is in place before
    // the proxy case asks for the secret store.
    void initTestCase()
    {
        // The encrypted file in this test's own data folder, never a real keyring.
        qputenv("TAVRIN_SECRET_STORE", "file");
    }

    // The expected -1 stands for refused text and is kept apart from the fallback 3306. Text of
    // blanks alone counts as empty, but digits are not trimmed: "   " gives 3306 while " 3307"
    // gives -1.
    void portRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("port");
        QTest::newRow("digits") << "3307" << 3307;
        QTest::newRow("empty gives default") << "" << 3306;
        QTest::newRow("blank gives default") << "   " << 3306;
        // Twenty digits exceed even an unsigned 64-bit number (18446744073709551615). The text
        // consists of digits, so it gives the default rather than -1, and never a wrapped value.
        QTest::newRow("too long for a number gives default") << "99999999999999999999" << 3306;
        QTest::newRow("blank inside") << "33 07" << -1;
        QTest::newRow("letter") << "33o7" << -1;
        QTest::newRow("minus sign") << "-1" << -1;
        QTest::newRow("padded digits") << " 3307" << -1;
    }
    void portRule()
    {
        QFETCH(QString, text);
        QFETCH(int, port);
        QCOMPARE(TdmUniDac::portFromText(text, 3306), port);
    }

    // The texts "0" and "65536" lie just outside the valid range 1 to 65535, so they test the
    // range, while "-1" and "port" test the form. Three providers with four texts each give twelve
    // rows.
    void badPortIsAnErrorNotTheDefault_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("port");
        for (const char* provider : {"MySQL", "PostgreSQL", "SQL Server"}) {
            QTest::addRow("%s -1", provider) << provider << "-1";
            QTest::addRow("%s letters", provider) << provider << "port";
            QTest::addRow("%s zero", provider) << provider << "0";
            QTest::addRow("%s too high", provider) << provider << "65536";
        }
    }
    void badPortIsAnErrorNotTheDefault()
    {
        QFETCH(QString, provider);
        QFETCH(QString, port);
        auto a = arguments(provider);
        a.Port = port;
        // QFAIL records the failure and leaves the function, so the checks in the handler run only
        // when the settings were refused.
        try {
            TdmUniDac::connectionSettings(a);
            QFAIL("a port that is not a port must be refused");
        } catch (const DataError& error) {
            QCOMPARE(error.reason(), DataError::Reason::InvalidArgument);
            // The message has to repeat the refused text, so that a user can see which entry was
            // wrong.
            QVERIFY2(error.message().contains(port), qPrintable(error.message()));
        }
    }

    // The baseline leaves Port empty, so each provider falls back to its own number.
    void defaultPorts()
    {
        QCOMPARE(TdmUniDac::connectionSettings(arguments("MySQL")).port, 3306);
        QCOMPARE(TdmUniDac::connectionSettings(arguments("PostgreSQL")).port, 5432);
        QCOMPARE(TdmUniDac::connectionSettings(arguments("SQL Server")).port, 1433);
    }

    // Any one of the four file or cipher texts is enough to turn TLS from Off to Required.
    void mysqlSslSettingsMeanVerifiedTls_data()
    {
        QTest::addColumn<QString>("ca");
        QTest::addColumn<QString>("cert");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("cipher");
        QTest::addColumn<TlsSettings::Mode>("mode");
        QTest::newRow("nothing: plain") << ""
                                        << ""
                                        << ""
                                        << "" << TlsSettings::Mode::Off;
        QTest::newRow("CA only: TLS") << "/ca.pem"
                                      << ""
                                      << ""
                                      << "" << TlsSettings::Mode::Required;
        // A certificate without its key still asks for TLS here; it is neither dropped in favour
        // of a plain link nor refused at this stage.
        QTest::newRow("certificate without key: TLS") << ""
                                                      << "/c.pem"
                                                      << ""
                                                      << "" << TlsSettings::Mode::Required;
        QTest::newRow("certificate and key") << ""
                                             << "/c.pem"
                                             << "/k.pem"
                                             << "" << TlsSettings::Mode::Required;
        QTest::newRow("cipher list only") << ""
                                          << ""
                                          << ""
                                          << "AES256-SHA" << TlsSettings::Mode::Required;
    }
    void mysqlSslSettingsMeanVerifiedTls()
    {
        QFETCH(QString, ca);
        QFETCH(QString, cert);
        QFETCH(QString, key);
        QFETCH(QString, cipher);
        QFETCH(TlsSettings::Mode, mode);
        auto a = arguments("MySQL");
        a.SslCaCert = ca;
        a.SslCert = cert;
        a.SslKey = key;
        a.SslCipherList = cipher;
        a.SslMode = "None"; // no mode picked: the files alone decide
        const ConnectionSettings settings = TdmUniDac::connectionSettings(a);
        QCOMPARE(settings.kind, DbKind::MySQL);
        QCOMPARE(settings.tls.mode, mode);
        // Host name checking stays on in every row, even where TLS is off, so a later change of
        // mode alone cannot lose it.
        QVERIFY(settings.tls.verifyHostName);
        QCOMPARE(settings.tls.caFile, ca);
        QVERIFY(settings.reconnectOnLoss);
    }

    // With no mode the CA file decides, as for MySQL; a named mode decides by itself. Allow and
    // Prefer both end as Preferred.
    void postgresSslModes_data()
    {
        QTest::addColumn<QString>("sslMode");
        QTest::addColumn<QString>("ca");
        QTest::addColumn<TlsSettings::Mode>("mode");
        QTest::addColumn<bool>("verifyHost");
        QTest::newRow("no mode, no files: plain") << ""
                                                  << "" << TlsSettings::Mode::Off << true;
        QTest::newRow("no mode, CA given: TLS") << ""
                                                << "/ca.pem" << TlsSettings::Mode::Required << true;
        // An explicit Disable wins over a CA file that is also given.
        QTest::newRow("Disable") << "Disable"
                                 << "/ca.pem" << TlsSettings::Mode::Off << true;
        QTest::newRow("Allow") << "Allow"
                               << "" << TlsSettings::Mode::Preferred << true;
        QTest::newRow("Prefer") << "Prefer"
                                << "" << TlsSettings::Mode::Preferred << true;
        QTest::newRow("Require verifies") << "Require"
                                          << "" << TlsSettings::Mode::Required << true;
        // The one row that turns host name checking off: the certificate must still verify, but
        // its name may differ from the server's.
        QTest::newRow("VerifyCA") << "VerifyCA"
                                  << "" << TlsSettings::Mode::Required << false;
        QTest::newRow("VerifyFull") << "VerifyFull"
                                    << "" << TlsSettings::Mode::Required << true;
    }
    void postgresSslModes()
    {
        QFETCH(QString, sslMode);
        QFETCH(QString, ca);
        QFETCH(TlsSettings::Mode, mode);
        QFETCH(bool, verifyHost);
        auto a = arguments("PostgreSQL");
        a.SslMode = sslMode;
        a.SslCaCert = ca;
        const ConnectionSettings settings = TdmUniDac::connectionSettings(a);
        QCOMPARE(settings.tls.mode, mode);
        QCOMPARE(settings.tls.verifyHostName, verifyHost);
        // Unlike MySQL, a lost PostgreSQL link is not reopened automatically.
        QVERIFY(!settings.reconnectOnLoss);
    }

    // Unknown text must throw; mapping it to Off would silently give an unencrypted link.
    void postgresUnknownSslModeIsRefused()
    {
        auto a = arguments("PostgreSQL");
        a.SslMode = "Sometimes";
        QVERIFY_THROWS_EXCEPTION(DataError, TdmUniDac::connectionSettings(a));
    }

    // An empty schema becomes "public", while a comma-separated list passes through unchanged,
    // blank included.
    void postgresSchema()
    {
        auto a = arguments("PostgreSQL");
        QCOMPARE(TdmUniDac::connectionSettings(a).schema, QString("public"));
        a.Schema = "sales, audit";
        QCOMPARE(TdmUniDac::connectionSettings(a).schema, QString("sales, audit"));
    }

    // An empty user name selects integrated security, a given one a server login.
    void sqlServerLogin()
    {
        auto a = arguments("SQL Server");
        QVERIFY(!TdmUniDac::connectionSettings(a).integratedSecurity);
        a.Username.clear();
        QVERIFY(TdmUniDac::connectionSettings(a).integratedSecurity);
        // Naming an instance replaces the default 1433 with 0, since the instance and not a fixed
        // port identifies the server. A port typed by the user still wins, as 1500 shows.
        a.Server = "host\\SQLEXPRESS";
        QCOMPARE(TdmUniDac::connectionSettings(a).port, 0);
        a.Port = "1500";
        QCOMPARE(TdmUniDac::connectionSettings(a).port, 1500);
    }

    // The encryption key alone does not cause the refusal. A library path that does not exist is
    // passed over and settings are returned; once the path exists, the same key gives
    // NotAvailable.
    void sqliteEncryptionNeedsItsLibrary()
    {
        QTemporaryDir folder;
        const QString library = folder.filePath("libsqlcipher.so");
        QFile file(library);
        // Opening for writing creates an empty file; its existence is what matters to this test.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        auto a = arguments("SQLite");
        a.Database = folder.filePath("x.db");
        a.ClientLibrary = folder.filePath("missing.so");
        a.EncryptionKey = "k";
        QCOMPARE(TdmUniDac::connectionSettings(a).database, a.Database);
        a.ClientLibrary = library;
        try {
            TdmUniDac::connectionSettings(a);
            QFAIL("encryption through another client library must be refused");
        } catch (const DataError& error) {
            QCOMPARE(error.reason(), DataError::Reason::NotAvailable);
        }
    }

    // Names are compared exactly, including case, and an unknown name is an InvalidArgument.
    void providerNames_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<bool>("known");
        QTest::newRow("MySQL") << "MySQL" << true;
        QTest::newRow("SQL Server") << "SQL Server" << true;
        QTest::newRow("case matters") << "mysql" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("ODBC is not a provider of Open") << "ODBC" << false;
    }
    void providerNames()
    {
        QFETCH(QString, provider);
        QFETCH(bool, known);
        // Stays true unless an exception arrives, so one body serves both known and unknown names.
        bool accepted = true;
        try {
            TdmUniDac::connectionSettings(arguments(provider));
        } catch (const DataError& error) {
            accepted = false;
            QCOMPARE(error.reason(), DataError::Reason::InvalidArgument);
        }
        QCOMPARE(accepted, known);
    }

    // Oracle is a recognised name without support, so the reason is NotAvailable rather than the
    // InvalidArgument given for unknown names.
    void oracleIsNotAvailable()
    {
        TdmUniDac dm;
        QString message;
        QCOMPARE(openFailure(dm, arguments("Oracle"), &message), DataError::Reason::NotAvailable);
        QVERIFY(message.contains("Oracle"));
        QVERIFY(!dm.UniConnection1.isOpen());
    }

    // SQLite by default creates a database file that does not exist, which would turn a mistyped
    // path into an empty database. Open has to fail instead and name the file.
    void sqliteMissingFileIsAnErrorAndStaysMissing()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("typo.db");
        TdmUniDac dm;
        auto a = arguments("SQLite");
        a.Database = path;
        QString message;
        QCOMPARE(openFailure(dm, a, &message), DataError::Reason::Failed);
        QVERIFY(message.contains("typo.db"));
        QVERIFY(!QFile::exists(path));
        // An empty folder also rules out side files left by the attempt.
        QCOMPARE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }

    // A set HttpUrl asks for a tunnel, which is refused for both providers. No registry path is
    // set, so the proxy settings stay empty.
    void tunnelIsNotAvailable()
    {
        TdmUniDac dm;
        dm.HttpUrl = "https://example.invalid/tunnel.php";
        QCOMPARE(openFailure(dm, arguments("MySQL")), DataError::Reason::NotAvailable);
        QCOMPARE(openFailure(dm, arguments("PostgreSQL")), DataError::Reason::NotAvailable);
        QVERIFY(dm.proxySettings().hostName.isEmpty());
    }

    // Open is tried three times and gets one step further each time: first the port is missing,
    // then the password, and finally the settings are complete and only the tunnel itself is
    // refused. The order of the writes between the attempts matters.
    void proxySettingsComeFromTheRegistryAndTheSecretStore()
    {
        const QString key = "Software\\Tavrin\\20\\Settings\\General";
        auto& store = platform::RegistryStore::instance();
        // Stored under the earlier names: moved to the present ones on the first read.
        store.writeString(platform::RegRoot::CurrentUser, key, "ProxyHostname", "proxy.example");
        store.writeString(platform::RegRoot::CurrentUser, key, "ProxyUsername", "pu");
        // A password left in the registry is never read.
        store.writeString(platform::RegRoot::CurrentUser, key, "ProxyPassword", "from-registry");

        TdmUniDac dm;
        // The path has to be set before Open, which reads the proxy values below it.
        dm.FRegistryPath = key;
        dm.HttpUrl = "https://example.invalid/tunnel.php";
        QString message;
        QCOMPARE(openFailure(dm, arguments("MySQL"), &message), DataError::Reason::Failed);
        QVERIFY2(message.contains("ProxyPort"), qPrintable(message));

        store.writeString(platform::RegRoot::CurrentUser, key, "ProxyPort", "3128");
        QCOMPARE(openFailure(dm, arguments("MySQL"), &message), DataError::Reason::Failed);
        QVERIFY2(message.contains("secret store"), qPrintable(message));
        QVERIFY(!message.contains("from-registry"));

        // The secret's name is derived from the registry path, so the test must use the same key
        // for both.
        platform::SecretStore::instance().write(TdmUniDac::proxyPasswordSecretName(key), "from-secret-store");
        QCOMPARE(openFailure(dm, arguments("MySQL")), DataError::Reason::NotAvailable);
        QCOMPARE(dm.proxySettings().hostName, QString("proxy.example"));
        QCOMPARE(dm.proxySettings().port, QString("3128"));
        QCOMPARE(dm.proxySettings().userName, QString("pu"));
        QCOMPARE(dm.proxySettings().password, QString("from-secret-store"));
        // The value was moved, not copied: the earlier name is gone and ProxyAddress holds its
        // text.
        QVERIFY(!store.valueExists(platform::RegRoot::CurrentUser, key, "ProxyHostname"));
        QCOMPARE(store.readValue(platform::RegRoot::CurrentUser, key, "ProxyAddress")->text,
                 QString("proxy.example"));
    }

    // With a runner set, the query component works without an open connection. The canned answer
    // is found by a part of the statement's text.
    void componentsUseTheTestRunner()
    {
        RecordingQueryRunner runner(DbKind::SqlServer);
        runner.answer("sys.schemas", QueryResult::fromRows({"name"}, {{"dbo"}}));
        TdmUniDac dm;
        dm.setQueryRunner(&runner);
        dm.UniQuery1.open("SELECT name FROM sys.schemas");
        QCOMPARE(dm.UniQuery1.text("name"), QString("dbo"));
        dm.Close();
        QVERIFY(!dm.UniQuery1.active());
        // Close ends the active query without sending a statement of its own.
        QCOMPARE(runner.statements(), QStringList{"SELECT name FROM sys.schemas"});
        dm.setQueryRunner(nullptr);
        // Once the runner is taken away the query has neither runner nor connection, so opening it
        // throws.
        QVERIFY_THROWS_EXCEPTION(DataError, dm.UniQuery1.open("SELECT 1"));
    }
};

// Runs the tests with a core application and no GUI. The moc include below is needed because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestDmUniDac)
#include "tst_dmunidac.moc"
