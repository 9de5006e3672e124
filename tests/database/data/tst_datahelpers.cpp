// Quoting, placeholders, secret scrubbing, the re-run rule and the recording runner.

#include "database/data/connection.h"
#include "database/data/dbkind.h"
#include "database/data/recordingqueryrunner.h"
#include "database/data/scrub.h"

#include <QtTest>

using namespace data;

Q_DECLARE_METATYPE(data::DbKind)
Q_DECLARE_METATYPE(data::Connection::LostCause)
Q_DECLARE_METATYPE(data::Connection::RetryMode)

class TestDataHelpers : public QObject
{
    Q_OBJECT

private slots:
    // The name is wrapped in the quote characters of the database kind, and the character that
    // would end the name is doubled. For MySQL, a`b becomes `a``b`.
    void quoteIdentifier_data()
    {
        QTest::addColumn<DbKind>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("mysql plain") << DbKind::MySQL << "orders"
                                     << "`orders`";
        QTest::newRow("mysql backquote doubled") << DbKind::MySQL << "a`b"
                                                 << "`a``b`";
        // The inner backquote is doubled, so the name doesn't end there and the rest, semicolon
        // and comment dashes included, stays part of one identifier.
        QTest::newRow("mysql injection stays one name") << DbKind::MySQL << "x`; DROP TABLE t; --"
                                                        << "`x``; DROP TABLE t; --`";
        QTest::newRow("sql server closing bracket doubled") << DbKind::SqlServer << "a]b"
                                                            << "[a]]b]";
        // Between brackets only the closing one ends the name, so the opening one isn't doubled.
        QTest::newRow("sql server opening bracket kept") << DbKind::SqlServer << "a[b"
                                                         << "[a[b]";
        QTest::newRow("postgres double quote doubled") << DbKind::PostgreSQL << "say \"hi\""
                                                       << "\"say \"\"hi\"\"\"";
        // Oracle folds unquoted names to upper case, so the quotes are what keeps Scott apart from
        // SCOTT.
        QTest::newRow("oracle keeps case") << DbKind::Oracle << "Scott"
                                           << "\"Scott\"";
        QTest::newRow("sqlite blank inside") << DbKind::SQLite << "order id"
                                             << "\"order id\"";
        QTest::newRow("odbc standard quote") << DbKind::Odbc << "t"
                                             << "\"t\"";
    }
    void quoteIdentifier()
    {
        QFETCH(DbKind, kind);
        QFETCH(QString, name);
        QFETCH(QString, quoted);
        // The namespace is required here: inside the class the plain name finds the test slot,
        // which takes no arguments. The same holds for odbcAttributeValue and scrubSecrets below.
        QCOMPARE(data::quoteIdentifier(kind, name), quoted);
    }

    void qualifiedNameAndPlaceholders()
    {
        QCOMPARE(quoteQualifiedName(DbKind::SqlServer, "dbo", "t"), QString("[dbo].[t]"));
        // An empty schema leaves out the qualifier together with its dot.
        QCOMPARE(quoteQualifiedName(DbKind::PostgreSQL, "", "t"), QString("\"t\""));
        // PostgreSQL numbers its placeholders, so position 3 is $3, while MySQL uses the same mark
        // for every position.
        QCOMPARE(placeholder(DbKind::PostgreSQL, 3), QString("$3"));
        QCOMPARE(placeholder(DbKind::MySQL, 3), QString("?"));
        // Parts are trimmed and empty ones dropped, so the blank part in the middle and the
        // trailing comma add no names.
        QCOMPARE(splitNameList(" a, ,b ,"), QStringList({"a", "b"}));
    }

    // A value is put in braces when it is empty, has blanks at either end or contains a character
    // such as a semicolon or closing brace. A closing brace inside is doubled: a}b becomes {a}}b}.
    // Plain values stay as they are.
    void odbcAttributeValue_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "localhost"
                               << "localhost";
        QTest::newRow("semicolon braced") << "pa;ss"
                                          << "{pa;ss}";
        QTest::newRow("closing brace doubled") << "a}b"
                                               << "{a}}b}";
        QTest::newRow("attribute smuggling braced") << "x;DRIVER=evil"
                                                    << "{x;DRIVER=evil}";
        QTest::newRow("empty braced") << ""
                                      << "{}";
        QTest::newRow("outer blanks braced") << " a "
                                             << "{ a }";
    }
    void odbcAttributeValue()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QCOMPARE(data::odbcAttributeValue(value), expected);
    }

    // Two mechanisms are covered: secrets passed in by the caller, and passwords recognised by
    // their place in a connection string or URL even when the list is empty.
    void scrubSecrets_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("secrets");
        QTest::addColumn<QString>("expected");
        QTest::newRow("secret anywhere")
            << "login failed for s3cretPW!" << QStringList{"s3cretPW!"} << "login failed for ***";
        QTest::newRow("short secret only alone")
            << "a bad password: ab" << QStringList{"ab"} << "a bad password: ***";
        // A short secret is replaced only as a whole word. Here ab occurs inside both table and
        // abc, and replacing it would garble the message.
        QTest::newRow("short secret inside a word kept") << "table abc" << QStringList{"ab"} << "table abc";
        QTest::newRow("connection string PWD") << "DRIVER={X};UID=u;PWD=hunter2;DATABASE=d" << QStringList{}
                                               << "DRIVER={X};UID=u;PWD=***;DATABASE=d";
        // The doubled brace is part of the value, so the password runs to the single closing brace
        // and its inner semicolon doesn't end it.
        QTest::newRow("braced password with semicolon")
            << "Password={a;b}}c};Server=s" << QStringList{} << "Password=***;Server=s";
        QTest::newRow("quoted libpq password")
            << "password='it''s' host=h" << QStringList{} << "password=*** host=h";
        // Only the part between the user name and the at sign is hidden; the colon before the port
        // doesn't start a password.
        QTest::newRow("url password")
            << "postgresql://ann:topsecret@db:5432/x" << QStringList{} << "postgresql://ann:***@db:5432/x";
        // An empty secret must be skipped, since an empty string matches at every position. The
        // words "password: YES" have no equals sign and stay.
        QTest::newRow("nothing to hide")
            << "Access denied for user 'u' (using password: YES)" << QStringList{""}
            << "Access denied for user 'u' (using password: YES)";
    }
    void scrubSecrets()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, secrets);
        QFETCH(QString, expected);
        QCOMPARE(data::scrubSecrets(text, secrets), expected);
    }

    // A statement counts as read-only when nothing in it writes or locks, which its first word
    // alone can't settle. Comments, literals and quoted names are not searched for keywords, and
    // an empty statement counts as not read-only.
    void readOnlyStatement_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("select") << "SELECT * FROM t" << true;
        QTest::newRow("leading comment") << "/* list */ -- x\n select 1" << true;
        QTest::newRow("show") << "SHOW FULL TABLES" << true;
        QTest::newRow("with select") << "WITH a AS (SELECT 1) SELECT * FROM a" << true;
        // The outer statement is a SELECT, but the DELETE inside the WITH clause still changes
        // rows.
        QTest::newRow("with delete") << "WITH d AS (DELETE FROM t RETURNING *) SELECT * FROM d" << false;
        QTest::newRow("insert returning") << "INSERT INTO t VALUES (1) RETURNING id" << false;
        QTest::newRow("select into") << "SELECT * INTO copy FROM t" << false;
        // EXPLAIN ANALYZE carries out the statement it explains, so the DELETE takes effect.
        QTest::newRow("explain analyze runs") << "EXPLAIN ANALYZE DELETE FROM t" << false;
        QTest::newRow("for update locks") << "SELECT * FROM t FOR UPDATE" << false;
        QTest::newRow("keyword in literal") << "SELECT 'delete me' FROM t" << true;
        QTest::newRow("keyword as quoted name") << "SELECT `update` FROM t" << true;
        // Keywords match whole words, so the update in last_update doesn't count.
        QTest::newRow("keyword inside a longer name") << "SELECT last_update FROM t" << true;
        QTest::newRow("call") << "CALL refresh()" << false;
        QTest::newRow("update") << "UPDATE t SET a = 1" << false;
        QTest::newRow("empty") << "" << false;
    }
    void readOnlyStatement()
    {
        QFETCH(QString, sql);
        QFETCH(bool, readOnly);
        QCOMPARE(Connection::isReadOnlyStatement(sql), readOnly);
    }

    // After a lost connection, a statement is run again only if it returns rows and no transaction
    // was open; otherwise the connection is just restored. A write may have taken effect before
    // the loss, so a second run could apply it twice. In a transaction the earlier statements are
    // lost with the connection, so repeating the last one alone would be wrong.
    void retryRule_data()
    {
        QTest::addColumn<Connection::LostCause>("cause");
        QTest::addColumn<bool>("returnsRows");
        QTest::addColumn<bool>("inTransaction");
        QTest::addColumn<Connection::RetryMode>("mode");
        using C = Connection::LostCause;
        using M = Connection::RetryMode;
        QTest::newRow("read outside transaction runs again")
            << C::Query << true << false << M::ReconnectExecute;
        QTest::newRow("read inside transaction") << C::Query << true << true << M::Reconnect;
        QTest::newRow("write") << C::Execute << false << false << M::Reconnect;
        QTest::newRow("write sent as query") << C::Query << false << false << M::Reconnect;
        QTest::newRow("describe") << C::Describe << true << false << M::ReconnectExecute;
        // The server may have finished the commit before the connection broke, so its outcome is
        // unknown and it isn't repeated.
        QTest::newRow("commit") << C::Transaction << false << true << M::Reconnect;
    }
    void retryRule()
    {
        QFETCH(Connection::LostCause, cause);
        QFETCH(bool, returnsRows);
        QFETCH(bool, inTransaction);
        QFETCH(Connection::RetryMode, mode);
        Connection::LostContext context;
        context.cause = cause;
        context.returnsRows = returnsRows;
        context.inTransaction = inTransaction;
        QCOMPARE(Connection::defaultRetryMode(context), mode);
    }

    void recordingRunnerAnswersAndRecords()
    {
        RecordingQueryRunner runner(DbKind::SqlServer, "15.0.2000");
        // The rule matches part of a statement, ignoring case and the amount of white space: this
        // pattern with three blanks fits a query with a line break before FROM. The final 1 limits
        // it to one use.
        runner.answer("from   sys.schemas", QueryResult::fromRows({"name"}, {{"dbo"}, {"sales"}}), 1);
        runner.answerExecute("DELETE", 3);
        runner.fail("broken", "no such table");

        const QueryResult first = runner.query("SELECT name\n FROM sys.schemas WHERE name <> ?", {"sys"});
        QCOMPARE(first.rows.size(), 2);
        // Columns are found without regard to case.
        QCOMPARE(first.columnIndex("NAME"), 0);
        QCOMPARE(runner.execute("delete from t"), qint64(3));
        QVERIFY_THROWS_EXCEPTION(DataError, runner.query("SELECT * FROM broken"));
        // The first rule was for one use only: the same statement now has no answer.
        try {
            // The text would fit the first rule again, so the failure shows that the rule is used
            // up. The message has to quote the statement so that a missing answer is easy to find.
            runner.query("SELECT name FROM sys.schemas");
            QFAIL("an unanswered statement must fail");
        } catch (const DataError& error) {
            QVERIFY(error.message().contains("SELECT name FROM sys.schemas"));
        }
        // Failed calls are recorded too: two that succeeded, one told to fail and one without an
        // answer make four.
        QCOMPARE(runner.calls().size(), 4);
        QCOMPARE(runner.calls().at(0).params, QVariantList{"sys"});
        QCOMPARE(runner.calls().at(1).type, RecordingQueryRunner::CallType::Execute);
        QCOMPARE(runner.serverVersion(), QString("15.0.2000"));
        // The runner quotes for the kind it was created with. In [a]]] the first two closing
        // brackets are the doubled one from the name and the third ends it.
        QCOMPARE(runner.quoteIdentifier("a]"), QString("[a]]]"));
    }

    void recordingRunnerCatalogueAndPatterns()
    {
        RecordingQueryRunner runner(DbKind::Odbc);
        runner.answerCatalogue(CatalogueCall::Tables,
                               QueryResult::fromRows({"TABLE_CAT", "TABLE_SCHEM", "TABLE_NAME", "TABLE_TYPE"},
                                                     {{QVariant(), "dbo", "t", "TABLE"}}));
        // The regular expression is anchored at both ends and takes any table name without blanks.
        // The answer has a column but no rows, as a query with WHERE 1=0 would.
        runner.answer(QRegularExpression("^SELECT \\* FROM \\S+ WHERE 1=0$"),
                      QueryResult::fromRows({"a"}, {}));
        QCOMPARE(runner.catalogue(CatalogueCall::Tables, {"", "dbo", "", ""}).rows.size(), 1);
        QCOMPARE(runner.query("SELECT * FROM x WHERE 1=0").columns.size(), 1);
        // A catalogue call is recorded like a statement, with the name of the call as its text and
        // the arguments as parameters, so index 1 is the schema dbo.
        QCOMPARE(runner.calls().at(0).sql, QString("Tables"));
        QCOMPARE(runner.calls().at(0).params.at(1).toString(), QString("dbo"));
    }
};

QTEST_GUILESS_MAIN(TestDataHelpers)
#include "tst_datahelpers.moc"
