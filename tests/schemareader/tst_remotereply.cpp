/*
 * Checks how server replies in XML become table and field data, from the raw text up to the
 * finished result objects. Small builders put together a field, a table and a whole reply as text,
 * so a test row states just what differs from a plain int column. Field and table conversion tests
 * send that text through the real parser first, then through the conversion. The list, tables and
 * view tests call the top-level readers with one shared request and compare data, error text and
 * progress events. An expected field starts as a copy of one base value that must stay in step
 * with the default attributes of the XML builder.
 */
#include "schemareader/core/remotereply.h"

#include <QTest>

using namespace orlenta;

namespace orlenta {
// Readable failures: QCOMPARE finds these by argument-dependent lookup.
char* toString(const FieldData& field)
{
    // The arg calls fill the lowest remaining number first, so their order must follow the numbers
    // in the text. After nine single calls %10 is the lowest, and the three strings then go in
    // with one call, so a percent sign in one of them is not taken as the place of the next.
    const QString text =
        QStringLiteral(
            "name=%1 size=%2 required=%3 unique=%4 autoIncrement=%5 ado=%6 attributes=%7 readOnly=%8 "
            "native=%9 default=[%10] tags=[%11] typeName=%12 primaryKey=%13")
            .arg(field.name)
            .arg(field.size)
            .arg(field.required)
            .arg(field.unique)
            .arg(field.autoIncrement)
            .arg(field.adoDataType)
            .arg(field.adoAttributes)
            .arg(field.readOnly)
            .arg(field.nativeDataType)
            .arg(field.defaultValue, field.fieldTagValues, field.dataTypeName)
            .arg(field.isPrimaryKey);
    // The test framework frees the returned text with delete[], so it must be a heap copy. The
    // UTF-8 bytes are a temporary that is gone at the end of this statement.
    return qstrdup(text.toUtf8().constData());
}
} // namespace orlenta

// Lets FieldData be a column type in the data tables. The macro specialises a Qt template, so it
// must stand outside any namespace and name the type in full.
Q_DECLARE_METATYPE(orlenta::FieldData)

namespace {

using Attributes = QList<std::pair<QString, QString>>;

// A field element: the attributes every field carries, changed by the
// overrides; an override with a null value removes the attribute.
QString fieldXml(const Attributes& overrides)
{
    // These defaults convert to the value of baseField for a MySQL server; a change here needs the
    // same change there. The attributes binary, valuelist, table and readonly are left out, so a
    // row that needs one has to add it.
    Attributes attributes = {
        {"name", "id"},        {"type", "int"},         {"size", "11"},  {"unsigned", "false"},
        {"null", "false"},     {"primarykey", "false"}, {"default", ""}, {"autoincrement", "false"},
        {"uniquekey", "false"}};
    // The old entry is erased before the new one is appended, because an XML element with the same
    // attribute twice is not well-formed. An overridden attribute therefore moves to the end,
    // which has no meaning in XML.
    for (const auto& [name, value] : overrides) {
        const auto it = std::find_if(attributes.begin(), attributes.end(),
                                     [&name](const auto& attribute) { return attribute.first == name; });
        if (it != attributes.end()) {
            attributes.erase(it);
        }
        // Null and empty differ here: {"size", QString()} leaves the attribute out, while
        // {"primarykey", ""} writes it with an empty value. Several rows depend on the difference
        // between a missing and an empty attribute.
        if (!value.isNull()) {
            attributes.append({name, value});
        }
    }
    QString xml = QStringLiteral("<field");
    for (const auto& [name, value] : attributes) {
        // The value is escaped for the double quotes around it, so a default or value list can
        // hold markup characters. Single quotes, as in 'a','b c', may stay as they are. Name and
        // value go in with one arg call, so a percent sign in the name is not replaced by the
        // value.
        xml += QStringLiteral(" %1=\"%2\"").arg(name, value.toHtmlEscaped());
    }
    return xml + QStringLiteral("/>");
}

// The attributes and the error text are inserted without escaping, so callers must pass text that
// is already valid XML. With the default null error no error element is written; an empty but
// non-null string would write an empty one.
QString tableXml(const QString& tableAttributes, const QStringList& fields, const QString& error = {})
{
    QString xml = QStringLiteral("<table %1>").arg(tableAttributes);
    if (!error.isNull()) {
        xml += QStringLiteral("<error>%1</error>").arg(error);
    }
    return xml + QStringLiteral("<fields>") + fields.join(QString()) + QStringLiteral("</fields></table>");
}

// The extra text lands directly under the root and before the tables, the place for a server
// version, a database list or a root error. An empty table list still gives a tables element, so
// such a reply is a valid document with nothing in it.
QString replyXml(const QStringList& tables, const QString& extra = {})
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><mirelock><phpversion>8.2.7</phpversion>") +
           extra + QStringLiteral("<tables><dbquote>`</dbquote>") + tables.join(QString()) +
           QStringLiteral("</tables></mirelock>");
}

// Takes the fixture through parseReply instead of filling the element by hand, so the conversion
// tests work on what the parser really delivers.
RemoteTableElement tableElement(const QString& tableAttributes, const QStringList& fields)
{
    const ParsedReply parsed = parseReply(replyXml({tableXml(tableAttributes, fields)}));
    // An unreadable fixture is a mistake in the test itself, so the run is aborted. QVERIFY is no
    // choice here, since it leaves the function with a plain return and this one has to return a
    // value.
    if (!parsed.loaded || parsed.document.tables.size() != 1) {
        qFatal("fixture reply not readable: %s", qPrintable(parsed.error));
    }
    return parsed.document.tables.first();
}

// The conversion of the base field of fieldXml for a MySQL server.
FieldData baseField()
{
    // Members not set here keep the defaults of FieldData, and the rows rely on them: no default
    // text, no tags, not unique, not a key, not auto-increment and not read-only.
    FieldData field;
    field.name = QStringLiteral("id");
    field.size = 11;
    field.dataTypeName = QStringLiteral("int");
    field.nativeDataType = 3;
    field.adoDataType = 3;
    field.adoAttributes = 4;
    field.required = true;
    return field;
}

// Built once, during static initialisation, and then shared read-only by the reader tests. The
// ampersand in the password gives it different spellings in a URL and in HTML, so the password
// test looks for the letters before it.
const RemoteRequest secretRequest = [] {
    RemoteConnection connection;
    connection.serverType = QStringLiteral("MYSQL");
    connection.host = QStringLiteral("db1");
    connection.user = QStringLiteral("app");
    connection.password = QStringLiteral("S3cr&t");
    connection.url = QStringLiteral("https://example.com/s.php");
    connection.databaseName = QStringLiteral("shop");
    return remoteListRequest(connection);
}();

} // namespace

// The framework calls the private slots in the order of their declaration. A slot ending in _data
// is not a test: it runs before the slot of the same name and supplies its rows, so the two names
// must match. A test without such a partner runs once.
class TestRemoteReply : public QObject
{
    Q_OBJECT

private slots:
    void parseReplyErrors_data();
    void parseReplyErrors();
    void parseReplyDocument();
    void parseRemoteBoolean_data();
    void parseRemoteBoolean();
    void parseRemoteInteger_data();
    void parseRemoteInteger();
    void convertField_data();
    void convertField();
    void convertFieldFailure_data();
    void convertFieldFailure();
    void convertTable_data();
    void convertTable();
    void listReply_data();
    void listReply();
    void listReplyKeepsNoPassword();
    void tablesReply_data();
    void tablesReply();
    void tablesReplyProgress();
    void viewReply_data();
    void viewReply();
};

// The column loaded tells whether the text was read as a document with the expected root, not
// whether the server succeeded. If it was not, the error comes from the first source that fits:
// the page title, the page body, or the text itself.
void TestRemoteReply::parseReplyErrors_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QString>("error"); // exact, unless checked by its start below
    QTest::addColumn<bool>("errorStartsWithParserMessage");

    QTest::newRow("document") << replyXml({}) << true << "" << false;
    // The text is already decoded: a declared byte encoding does not matter any more.
    QTest::newRow("declared Latin-1")
        << QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><mirelock><error>Zugriff f\u00fcr "
                          "\u00e9</error></mirelock>")
        << true << QStringLiteral("Zugriff f\u00fcr \u00e9") << false;
    // A reply can be loaded and still report an error, so callers have to look at both values.
    QTest::newRow("root error") << "<mirelock><error>Access denied</error><tables/></mirelock>" << true
                                << "Access denied" << false;
    // An empty error element gives the same result as none, while the next row shows that a single
    // blank is kept and counts as an error.
    QTest::newRow("empty root error") << "<mirelock><error></error></mirelock>" << true << "" << false;
    QTest::newRow("blank root error counts")
        << "<mirelock><error> </error></mirelock>" << true << " " << false;
    // This page is well-formed XML, but its root is not the expected one, so it counts as not
    // loaded. Its title wins over its body.
    QTest::newRow("error page title")
        << "<html><head><title>404 Not Found</title></head><body><h1>Not Found</h1></body></html>" << false
        << "404 Not Found" << false;
    QTest::newRow("title of a page that is no XML, untrimmed")
        << "<html><title> Oops </title><body><p>x</body>" << false << " Oops " << false;
    // The match runs from the first opening tag to the last closing tag, so the markup between the
    // two titles becomes part of the message.
    QTest::newRow("first to last title")
        << "<title>a</title><title>b</title>" << false << "a</title><title>b" << false;
    // A title of blanks alone is passed over, although a title with other text keeps the blanks
    // around it, as in the " Oops " row.
    QTest::newRow("blank title gives the body")
        << "<html><title> </title><body>Server down</body></html>" << false << "Server down" << false;
    // Tags are matched by exact spelling. Upper-case tags, or a body tag with attributes as in the
    // next row, are not found, and the whole text becomes the message.
    QTest::newRow("upper-case tags are no match")
        << "<TITLE>x</TITLE>" << false << "<TITLE>x</TITLE>" << false;
    QTest::newRow("body with attributes is no match")
        << "<body class=\"e\">text</body>" << false << "<body class=\"e\">text</body>" << false;
    QTest::newRow("plain text") << "Fatal error: Call to undefined function mysqli_connect()" << false
                                << "Fatal error: Call to undefined function mysqli_connect()" << false;
    // With an XML declaration at the start, the text is reported as a failed document: the
    // parser's message comes first. The expected value here is just the end of the error, since
    // the wording of that message belongs to the parser.
    QTest::newRow("malformed XML with declaration")
        << "<?xml version=\"1.0\"?><mirelock><tables></mirelock>" << false
        << "\r\n<?xml version=\"1.0\"?><mirelock><tables></mirelock>" << true;
    QTest::newRow("other root with declaration")
        << "<?xml version=\"1.0\"?><other/>" << false << "\r\n<?xml version=\"1.0\"?><other/>" << true;
    // Without a declaration the broken document is returned as plain text, with no parser message.
    // The error element that could be read before the break is not used.
    QTest::newRow("well-formed start, broken end") << "<mirelock><error>x</error></mirelock><junk" << false
                                                   << "<mirelock><error>x</error></mirelock><junk" << false;
    QTest::newRow("empty") << "" << false << "Empty response from server." << false;
}

void TestRemoteReply::parseReplyErrors()
{
    QFETCH(QString, reply);
    QFETCH(bool, loaded);
    QFETCH(QString, error);
    QFETCH(bool, errorStartsWithParserMessage);

    const ParsedReply parsed = parseReply(reply);
    QCOMPARE(parsed.loaded, loaded);
    if (errorStartsWithParserMessage) {
        // The parser's own message, then CR LF and the whole reply.
        QVERIFY2(parsed.error.endsWith(error), qPrintable(parsed.error));
        // Proves that something stands before the expected ending. Without this check an empty
        // parser message would pass too.
        QVERIFY(parsed.error.size() > error.size());
    } else {
        // QString compares null and empty as equal, so the rows with "" accept an error that was
        // not set at all.
        QCOMPARE(parsed.error, error);
    }
}

void TestRemoteReply::parseReplyDocument()
{
    // The second field carries an empty table attribute and the first has none. A second tables
    // element follows, to show which of the two is read.
    const QString reply =
        "<mirelock><serverversion>8.0.31</serverversion><databases><database>shop</database>"
        "<database>crm</database></databases><tables>" +
        tableXml(R"(name="orders" schema="sales" tabletype="VIEW")",
                 {fieldXml({{"name", "a"}}), fieldXml({{"name", "b"}, {"table", ""}})}, "not read") +
        "</tables><tables><table name=\"ignored\"/></tables></mirelock>";
    const ParsedReply parsed = parseReply(reply);
    QVERIFY2(parsed.loaded, qPrintable(parsed.error));
    QCOMPARE(parsed.document.serverVersion, std::optional<QString>(QStringLiteral("8.0.31")));
    QCOMPARE(parsed.document.databases, QStringList({"shop", "crm"}));
    // Only the first "tables" element is read, as the binding reads one child.
    QCOMPARE(parsed.document.tables.size(), 1);
    const RemoteTableElement& orders = parsed.document.tables.first();
    QCOMPARE(orders.attributes.value("name"), "orders");
    QCOMPARE(orders.attributes.value("schema"), "sales");
    // The error inside a table element stays with that table. It is up to the readers of the whole
    // reply to act on it.
    QCOMPARE(orders.error, "not read");
    QCOMPARE(orders.fields.size(), 2);
    // Missing and empty must stay apart after parsing, because conversion makes a field with an
    // empty table attribute read-only and leaves one without the attribute writable. Asking for
    // the value alone would not show the difference.
    QVERIFY(!orders.fields.at(0).attributes.contains("table"));
    QVERIFY(orders.fields.at(1).attributes.contains("table"));
    QCOMPARE(orders.fields.at(1).attributes.value("table"), "");
}

// A boolean is true or false in any letter case, or an integer where nonzero means true, so "-1"
// and "2" are both true.
void TestRemoteReply::parseRemoteBoolean_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected"); // -1: no boolean

    QTest::newRow("true") << "true" << 1;
    QTest::newRow("TRUE") << "TRUE" << 1;
    QTest::newRow("False") << "False" << 0;
    QTest::newRow("1") << "1" << 1;
    QTest::newRow("0") << "0" << 0;
    QTest::newRow("-1") << "-1" << 1;
    QTest::newRow("2") << "2" << 1;
    QTest::newRow("blanks around") << " true " << 1;
    // Empty text is no boolean at all and is not taken as false, which lets the conversion report
    // an attribute that has no value.
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("yes") << "yes" << -1;
    QTest::newRow("1.0") << "1.0" << -1;
}

void TestRemoteReply::parseRemoteBoolean()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    // The namespace is needed: inside this class the plain name finds the test slot, which hides
    // the function to be tested.
    const std::optional<bool> value = orlenta::parseRemoteBoolean(text);
    // For an expected -1 this demands an empty result, and the value is then not compared.
    QCOMPARE(value.has_value(), expected >= 0);
    if (value) {
        QCOMPARE(*value, expected == 1);
    }
}

// Numbers are decimal 64-bit integers with an optional sign, and the whole text has to be a
// number. In rows with ok false the expected value is a filler that is not compared.
void TestRemoteReply::parseRemoteInteger_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("expected");

    QTest::newRow("42") << "42" << true << qint64(42);
    QTest::newRow("-7") << "-7" << true << qint64(-7);
    QTest::newRow("+3") << "+3" << true << qint64(3);
    // This is 2 to the power of 32, which needs more than 32 bits. The parser keeps it whole;
    // narrowing to 32 bits happens later, when a field size is converted.
    QTest::newRow("above 32 bits") << "4294967296" << true << qint64(4294967296LL);
    QTest::newRow("largest") << "9223372036854775807" << true << std::numeric_limits<qint64>::max();
    // One more than the largest 64-bit value gives no result, instead of wrapping round or
    // stopping at the limit.
    QTest::newRow("too large") << "9223372036854775808" << false << qint64(0);
    QTest::newRow("empty") << "" << false << qint64(0);
    QTest::newRow("trailing letters") << "4x" << false << qint64(0);
    QTest::newRow("hexadecimal") << "0x10" << false << qint64(0);
    QTest::newRow("decimal point") << "1.5" << false << qint64(0);
}

void TestRemoteReply::parseRemoteInteger()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qint64, expected);
    // Qualified because the slot of the same name hides the function here.
    const std::optional<qint64> value = orlenta::parseRemoteInteger(text);
    QCOMPARE(value.has_value(), ok);
    if (value) {
        QCOMPARE(*value, expected);
    }
}

void TestRemoteReply::convertField_data()
{
    QTest::addColumn<QString>("serverType");
    QTest::addColumn<Attributes>("attributes");
    QTest::addColumn<FieldData>("expected");

    // Copies the base field and applies the change, so a row lists just the members in which its
    // result differs from a plain int column.
    const auto with = [](const std::function<void(FieldData&)>& change) {
        FieldData field = baseField();
        change(field);
        return field;
    };
    // A blob row differs in the same four members, so they are passed as arguments. The inner
    // lambda copies them, while the outer one refers to the helper above, which lives as long as
    // this function.
    const auto blob = [&with](int native, const char* name, int ado, qint32 size) {
        return with([=](FieldData& f) {
            f.nativeDataType = native;
            f.dataTypeName = QString::fromLatin1(name);
            f.adoDataType = ado;
            f.size = size;
        });
    };

    QTest::newRow("int") << "MYSQL" << Attributes{} << baseField();
    // The unsigned flag shows in the ADO type alone, here 19 instead of 3; the native type and the
    // type name stay the same.
    QTest::newRow("int unsigned") << "MYSQL" << Attributes{{"unsigned", "true"}}
                                  << with([](FieldData& f) { f.adoDataType = 19; });
    QTest::newRow("bigint unsigned as number")
        << "MYSQL" << Attributes{{"type", "bigint"}, {"size", "20"}, {"unsigned", "1"}}
        << with([](FieldData& f) {
               f.dataTypeName = "bigint";
               f.nativeDataType = 8;
               f.adoDataType = 21;
               f.size = 20;
           });
    // The null value removes the unsigned attribute, and conversion still succeeds because it is
    // not read for this type. An int without it fails, as the failure rows show. The default abc
    // comes back in double quotes.
    QTest::newRow("varchar reads no unsigned")
        << "MYSQL"
        << Attributes{{"type", "varchar"}, {"size", "50"}, {"unsigned", QString()}, {"default", "abc"}}
        << with([](FieldData& f) {
               f.dataTypeName = "varchar";
               f.nativeDataType = 253;
               f.adoDataType = 200;
               f.size = 50;
               f.defaultValue = "\"abc\"";
           });
    // For blobs the size picks the type: 1 to 255 gives the tiny type, 256 to 65535 the plain one,
    // and anything else the long one. The binary flag then picks blob or text. The rows sit on
    // both sides of these limits.
    QTest::newRow("blob 255 binary") << "MYSQL"
                                     << Attributes{{"type", "blob"}, {"size", "255"}, {"binary", "true"}}
                                     << blob(249, "tinyblob", 205, 255);
    // The tiny text type has ADO type 200, while the two larger text types have 201. The binary
    // rows have 205 at each size.
    QTest::newRow("blob 1 text") << "MYSQL"
                                 << Attributes{{"type", "blob"}, {"size", "1"}, {"binary", "false"}}
                                 << blob(249, "tinytext", 200, 1);
    QTest::newRow("blob 256 binary") << "MYSQL"
                                     << Attributes{{"type", "blob"}, {"size", "256"}, {"binary", "1"}}
                                     << blob(252, "blob", 205, 256);
    QTest::newRow("blob 65535 text") << "MYSQL"
                                     << Attributes{{"type", "blob"}, {"size", "65535"}, {"binary", "false"}}
                                     << blob(252, "text", 201, 65535);
    QTest::newRow("blob 65536 text") << "MYSQL"
                                     << Attributes{{"type", "blob"}, {"size", "65536"}, {"binary", "false"}}
                                     << blob(251, "longtext", 201, 65536);
    // Zero is outside the range of the tiny type and falls through to the long one, and so does
    // the negative size in the next row.
    QTest::newRow("blob size 0") << "MYSQL"
                                 << Attributes{{"type", "blob"}, {"size", "0"}, {"binary", "false"}}
                                 << blob(251, "longtext", 201, 0);
    QTest::newRow("blob negative binary")
        << "MYSQL" << Attributes{{"type", "blob"}, {"size", "-1"}, {"binary", "true"}}
        << blob(251, "longblob", 205, -1);
    // The size 4294967295 has its low 32 bits all set, which reads as -1 in the signed 32-bit
    // member.
    QTest::newRow("blob 4 GB keeps low 32 bits")
        << "MYSQL" << Attributes{{"type", "blob"}, {"size", "4294967295"}, {"binary", "false"}}
        << blob(251, "longtext", 201, -1);
    // Here the low 32 bits are all zero, so the stored size is 0. Too large a size is cut down and
    // is not an error.
    QTest::newRow("size above 32 bits")
        << "MYSQL" << Attributes{{"size", "4294967296"}} << with([](FieldData& f) { f.size = 0; });
    // Each entry of the value list becomes a line with the value twice in double quotes, ended by
    // CR LF: 'b c' turns into "b c","b c". The last line has the line end too.
    QTest::newRow("enum") << "MYSQL"
                          << Attributes{{"type", "enum"},
                                        {"size", "6"},
                                        {"valuelist", "'a','b c'"},
                                        {"default", "a"}}
                          << with([](FieldData& f) {
                                 f.dataTypeName = "enum";
                                 f.nativeDataType = 247;
                                 f.adoDataType = 200;
                                 f.size = 6;
                                 f.defaultValue = "\"a\"";
                                 f.fieldTagValues = "\"a\",\"a\"\r\n\"b c\",\"b c\"\r\n";
                             });
    QTest::newRow("set") << "MYSQL" << Attributes{{"type", "set"}, {"size", "3"}, {"valuelist", "'x'"}}
                         << with([](FieldData& f) {
                                f.dataTypeName = "set";
                                f.nativeDataType = 248;
                                f.adoDataType = 200;
                                f.size = 3;
                                f.fieldTagValues = "\"x\",\"x\"\r\n";
                            });
    // The bit notation is taken off and the digit quoted like a text default, so b'1' becomes "1"
    // with its double quotes.
    QTest::newRow("bit default") << "MYSQL" << Attributes{{"type", "bit"}, {"size", "1"}, {"default", "b'1'"}}
                                 << with([](FieldData& f) {
                                        f.dataTypeName = "bit";
                                        f.nativeDataType = 16;
                                        f.adoDataType = 200;
                                        f.size = 1;
                                        f.defaultValue = "\"1\"";
                                    });
    // A default that means the current time is not a fixed value, so the expected default stays
    // empty.
    QTest::newRow("datetime now default")
        << "MYSQL" << Attributes{{"type", "datetime"}, {"size", "19"}, {"default", "CURRENT_TIMESTAMP"}}
        << with([](FieldData& f) {
               f.dataTypeName = "datetime";
               f.nativeDataType = 12;
               f.adoDataType = 135;
               f.size = 19;
           });
    // The type is reported under the name text. In the PostgreSQL rows the native type is -1, as
    // it has no MySQL number.
    QTest::newRow("PostgreSQL citext")
        << "POSTGRESQL" << Attributes{{"type", "citext"}, {"size", "-1"}, {"unsigned", QString()}}
        << with([](FieldData& f) {
               f.dataTypeName = "text";
               f.nativeDataType = -1;
               f.adoDataType = 201;
               f.size = -1;
           });
    // The nextval call is kept word for word and gets no quotes. Auto-increment also makes the
    // field read-only and not required, although the null attribute is still false.
    QTest::newRow("PostgreSQL sequence")
        << "POSTGRESQL" << Attributes{{"type", "int4"},
                                      {"size", "4"},
                                      {"default", "nextval('t_id_seq'::regclass)"},
                                      {"autoincrement", "true"},
                                      {"primarykey", "true"},
                                      {"uniquekey", "true"}}
        << with([](FieldData& f) {
               f.dataTypeName = "int4";
               f.nativeDataType = -1;
               f.adoDataType = 3;
               f.size = 4;
               f.defaultValue = "nextval('t_id_seq'::regclass)";
               f.autoIncrement = true;
               f.readOnly = true;
               f.required = false;
               f.adoAttributes = 0;
               f.isPrimaryKey = true;
               f.unique = true;
           });
    // The cast after the literal is dropped and the single quotes become double ones:
    // 'x'::character varying gives "x".
    QTest::newRow("PostgreSQL cast default")
        << "POSTGRESQL"
        << Attributes{{"type", "varchar"}, {"size", "40"}, {"default", "'x'::character varying"}}
        << with([](FieldData& f) {
               f.dataTypeName = "varchar";
               f.nativeDataType = -1;
               f.adoDataType = 200;
               f.size = 40;
               f.defaultValue = "\"x\"";
           });
    // For this server kind the type members stay empty or zero and the default is copied
    // unchanged. Size and the boolean attributes are still read.
    QTest::newRow("other kind is untyped")
        << "ORACLE" << Attributes{{"type", "VARCHAR2"}, {"size", "100"}, {"default", "'x'"}}
        << with([](FieldData& f) {
               f.dataTypeName.clear();
               f.nativeDataType = 0;
               f.adoDataType = 0;
               f.size = 100;
               f.defaultValue = "'x'";
           });
    // The parentheses around the default are removed, so ((0)) gives 0 without quotes. The type
    // members are empty as in the row before.
    QTest::newRow("SQL Server default")
        << "MICROSOFT SQL SERVER" << Attributes{{"default", "((0))"}} << with([](FieldData& f) {
               f.dataTypeName.clear();
               f.nativeDataType = 0;
               f.adoDataType = 0;
               f.defaultValue = "0";
           });
    // The ADO attributes are a sum in these rows: 4 for a field that can be written and 96 for one
    // that can be null. A read-only field that is not nullable therefore has 0.
    QTest::newRow("auto-increment not null")
        << "MYSQL" << Attributes{{"autoincrement", "true"}} << with([](FieldData& f) {
               f.autoIncrement = true;
               f.readOnly = true;
               f.required = false;
               f.adoAttributes = 0;
           });
    // Read-only and nullable gives 96, without the 4.
    QTest::newRow("auto-increment nullable")
        << "MYSQL" << Attributes{{"autoincrement", "true"}, {"null", "true"}} << with([](FieldData& f) {
               f.autoIncrement = true;
               f.readOnly = true;
               f.required = false;
               f.adoAttributes = 96;
           });
    // Writable and nullable gives 4 + 96 = 100.
    QTest::newRow("plain nullable") << "MYSQL" << Attributes{{"null", "true"}} << with([](FieldData& f) {
        f.required = false;
        f.adoAttributes = 100;
    });
    // An attribute that is present but empty makes the field read-only, while a table name, as in
    // the next row, changes nothing compared with no attribute.
    QTest::newRow("empty table attribute is read-only")
        << "MYSQL" << Attributes{{"table", ""}} << with([](FieldData& f) {
               f.readOnly = true;
               f.required = false;
               f.adoAttributes = 0;
           });
    QTest::newRow("named table attribute") << "MYSQL" << Attributes{{"table", "orders"}} << baseField();
    // An explicit readonly attribute has the same effect as auto-increment on required and on the
    // ADO attributes, but it does not set the auto-increment flag.
    QTest::newRow("readonly true") << "MYSQL" << Attributes{{"readonly", "TRUE"}, {"null", "true"}}
                                   << with([](FieldData& f) {
                                          f.readOnly = true;
                                          f.required = false;
                                          f.adoAttributes = 96;
                                      });
    QTest::newRow("readonly false") << "MYSQL" << Attributes{{"readonly", "0"}} << baseField();
    // The key and unique flags are copied on their own and leave required and the ADO attributes
    // as they were.
    QTest::newRow("key and unique") << "MYSQL" << Attributes{{"primarykey", "1"}, {"uniquekey", "1"}}
                                    << with([](FieldData& f) {
                                           f.isPrimaryKey = true;
                                           f.unique = true;
                                       });
}

void TestRemoteReply::convertField()
{
    QFETCH(QString, serverType);
    QFETCH(Attributes, attributes);
    QFETCH(FieldData, expected);

    const ConvertedTable converted =
        convertRemoteTable(tableElement("name=\"t\"", {fieldXml(attributes)}), serverType);
    QVERIFY2(converted.ok, qPrintable(converted.error));
    // The count is checked before first() is called, which is not allowed on an empty list. A
    // failed check leaves the test at once.
    QCOMPARE(converted.table.fields.size(), 1);
    QCOMPARE(converted.table.fields.first(), expected);
}

// Each row spoils a single attribute, either by removing it or by giving it a value that cannot be
// read. The server type varies because size and the common flags are needed for every kind, while
// unsigned and binary are needed just for some types.
void TestRemoteReply::convertFieldFailure_data()
{
    QTest::addColumn<QString>("serverType");
    QTest::addColumn<Attributes>("attributes");
    QTest::addColumn<QString>("attribute"); // named in the message

    QTest::newRow("size missing") << "MYSQL" << Attributes{{"size", QString()}} << "size";
    QTest::newRow("size not a number") << "MYSQL" << Attributes{{"size", "abc"}} << "size";
    QTest::newRow("null missing") << "MYSQL" << Attributes{{"null", QString()}} << "null";
    QTest::newRow("null malformed") << "POSTGRESQL" << Attributes{{"null", "yes"}} << "null";
    QTest::newRow("primarykey empty") << "MYSQL" << Attributes{{"primarykey", ""}} << "primarykey";
    // Even for a server kind whose types are not converted, a missing flag is an error.
    QTest::newRow("autoincrement missing")
        << "ORACLE" << Attributes{{"autoincrement", QString()}} << "autoincrement";
    QTest::newRow("uniquekey malformed") << "MYSQL" << Attributes{{"uniquekey", "2.0"}} << "uniquekey";
    // The base attributes have no binary entry, so this override removes nothing and just states
    // the condition. The type blob is what makes the attribute required.
    QTest::newRow("blob without binary")
        << "MYSQL" << Attributes{{"type", "blob"}, {"binary", QString()}} << "binary";
    QTest::newRow("int without unsigned") << "MYSQL" << Attributes{{"unsigned", QString()}} << "unsigned";
    // A field without the readonly attribute is accepted, but once it is there it must hold a
    // boolean.
    QTest::newRow("readonly present but empty") << "MYSQL" << Attributes{{"readonly", ""}} << "readonly";
}

void TestRemoteReply::convertFieldFailure()
{
    QFETCH(QString, serverType);
    QFETCH(Attributes, attributes);
    QFETCH(QString, attribute);

    const ConvertedTable converted =
        convertRemoteTable(tableElement("name=\"orders\"", {fieldXml(attributes)}), serverType);
    QVERIFY(!converted.ok);
    // The quotes are part of the search, so the name must appear as a quoted attribute and not
    // merely as a word in the sentence. The next check asks for the table and the field as well,
    // so that a user can find the place.
    QVERIFY2(converted.error.contains('"' + attribute + '"'), qPrintable(converted.error));
    QVERIFY2(converted.error.contains("\"orders\"") && converted.error.contains("\"id\""),
             qPrintable(converted.error));
}

// The name in pkField is filled when exactly one column is a key. The flags of the single fields
// are compared as well, since the two can differ.
void TestRemoteReply::convertTable_data()
{
    QTest::addColumn<QString>("tableAttributes");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QString>("tableType");
    QTest::addColumn<QString>("pkField");
    QTest::addColumn<QList<bool>>("primaryKeys");

    const QString id = fieldXml({{"primarykey", "true"}});
    const QString code = fieldXml({{"name", "code"}, {"primarykey", "true"}});
    const QString text = fieldXml({{"name", "text"}});

    QTest::newRow("one key column") << R"(name="orders")" << QStringList{text, id} << "orders"
                                    << ""
                                    << "TABLE"
                                    << "id" << QList<bool>{false, true};
    // With two key columns no single name can stand for the key, so pkField is empty while both
    // flags remain set.
    QTest::newRow("two key columns") << R"(name="lines")" << QStringList{id, text, code} << "lines"
                                     << ""
                                     << "TABLE"
                                     << "" << QList<bool>{true, false, true};
    QTest::newRow("no key") << R"(name="log")" << QStringList{text} << "log"
                            << ""
                            << "TABLE"
                            << "" << QList<bool>{false};
    // For a custom view the key is dropped in both places, even though the XML marks the first
    // column as one. The next row shows that an ordinary view keeps its key.
    QTest::newRow("custom view has no key")
        << R"(name="v" tabletype="CUSTOMVIEW")" << QStringList{id, text} << "v"
        << ""
        << "CUSTOMVIEW"
        << "" << QList<bool>{false, false};
    QTest::newRow("view with schema")
        << R"(name="v" schema="sales" tabletype="VIEW")" << QStringList{id} << "v"
        << "sales"
        << "VIEW"
        << "id" << QList<bool>{true};
    // The letter case of the type is kept and no check is made against known types. Without the
    // attribute the type is TABLE, as in the first rows.
    QTest::newRow("table type copied as it is") << R"(name="v" tabletype="view")" << QStringList{} << "v"
                                                << ""
                                                << "view"
                                                << "" << QList<bool>{};
    // A table without a name or fields converts to an empty table instead of failing.
    QTest::newRow("no name") << "" << QStringList{} << ""
                             << ""
                             << "TABLE"
                             << "" << QList<bool>{};
}

void TestRemoteReply::convertTable()
{
    QFETCH(QString, tableAttributes);
    QFETCH(QStringList, fields);
    QFETCH(QString, name);
    QFETCH(QString, schema);
    QFETCH(QString, tableType);
    QFETCH(QString, pkField);
    QFETCH(QList<bool>, primaryKeys);

    const ConvertedTable converted = convertRemoteTable(tableElement(tableAttributes, fields), "MYSQL");
    QVERIFY2(converted.ok, qPrintable(converted.error));
    QCOMPARE(converted.table.name, name);
    QCOMPARE(converted.table.schema, schema);
    QCOMPARE(converted.table.tableType, tableType);
    QCOMPARE(converted.table.pkField, pkField);
    // Collected in field order, so this comparison also proves the number of fields and that their
    // order was kept.
    QList<bool> keys;
    for (const FieldData& field : converted.table.fields) {
        keys.append(field.isPrimaryKey);
    }
    QCOMPARE(keys, primaryKeys);
}

// The flag withDatabase decides which half of the reply is used: the tables of the chosen
// database, or the list of databases when none is chosen.
void TestRemoteReply::listReply_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("withDatabase");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("serverVersion");
    QTest::addColumn<QStringList>("tables"); // schema.name:type
    QTest::addColumn<QStringList>("databases");

    const QString version = QStringLiteral("<serverversion>8.0.31</serverversion>");
    const QString databases =
        QStringLiteral("<databases><database>shop</database><database>crm</database></databases>");
    // The first table has no type and the third has it in lower case. Both are accepted: a missing
    // type counts as a table and the letter case does not matter, so the types are 1, 2, 2 and 1.
    const QStringList tables = {
        tableXml(R"(name="orders" schema="sales")", {}), tableXml(R"(name="v1" tabletype="VIEW")", {}),
        tableXml(R"(name="v2" tabletype="view")", {}), tableXml(R"(name="t3" tabletype="TABLE")", {})};

    // The reply holds both lists, yet the databases stay empty here. The version becomes one
    // number that can be compared: 8.0.31 gives 8 * 10000 + 0 * 100 + 31 = 80031.
    QTest::newRow("tables") << replyXml(tables, version + databases) << true << "" << 80031
                            << QStringList{"sales.orders:1", ".v1:2", ".v2:2", ".t3:1"} << QStringList();
    QTest::newRow("databases") << replyXml(tables, version + databases) << false << "" << 80031
                               << QStringList() << QStringList{"shop", "crm"};
    // A missing version, or an empty one as in the next row, gives 0 and is no error.
    QTest::newRow("no server version")
        << replyXml({}, {}) << true << "" << 0 << QStringList() << QStringList();
    QTest::newRow("empty server version")
        << replyXml({}, "<serverversion/>") << true << "" << 0 << QStringList() << QStringList();
    // A version that cannot be read makes the whole reply fail, so the tables that came with it
    // are not returned.
    QTest::newRow("bad server version")
        << replyXml(tables, "<serverversion>MySQL 8</serverversion>") << true
        << "The server version \"MySQL 8\" is not a version number." << 0 << QStringList() << QStringList();
    // A root error comes first: the result has neither the tables nor the version, although both
    // are in the reply and could be read.
    QTest::newRow("root error with tables")
        << replyXml(tables, version + "<error>Unknown database 'shop'</error>") << true
        << "Unknown database 'shop'" << 0 << QStringList() << QStringList();
    QTest::newRow("error page") << "<html><head><title>500 Internal Server Error</title></head></html>"
                                << true << "500 Internal Server Error" << 0 << QStringList() << QStringList();
    QTest::newRow("empty reply") << "" << true << "Empty response from server." << 0 << QStringList()
                                 << QStringList();
}

void TestRemoteReply::listReply()
{
    QFETCH(QString, reply);
    QFETCH(bool, withDatabase);
    QFETCH(QString, error);
    QFETCH(int, serverVersion);
    QFETCH(QStringList, tables);
    QFETCH(QStringList, databases);

    const RemoteListResult result = readRemoteListReply(secretRequest, reply, withDatabase);
    QCOMPARE(result.error, error);
    QCOMPARE(result.serverVersion, serverVersion);
    QStringList entries;
    for (const RemoteTableEntry& entry : result.tables) {
        entries.append(QStringLiteral("%1.%2:%3").arg(entry.schema, entry.name).arg(entry.tableType));
    }
    QCOMPARE(entries, tables);
    QCOMPARE(result.databases, databases);
    // The reply text is handed back with the result, for failed calls too. It is the same text
    // here because these replies do not contain the password.
    QCOMPARE(result.reply, reply);
}

void TestRemoteReply::listReplyKeepsNoPassword()
{
    // A server that echoes the request in its error page.
    const QString reply = "<html><head><title>400 Bad Request: " + secretRequest.url.toHtmlEscaped() +
                          "</title></head><body>GET " + secretRequest.url + "</body></html>";
    // Makes sure that the password is in the input. Without this, the checks below would pass even
    // if nothing were removed.
    QVERIFY(reply.contains("S3cr"));
    const RemoteListResult result = readRemoteListReply(secretRequest, reply, true);
    // The address up to the script name must survive, so emptying the message is not a way to
    // pass. The page title is the source of this error.
    QVERIFY2(result.error.startsWith("400 Bad Request: https://example.com/s.php"), qPrintable(result.error));
    QVERIFY2(!result.error.contains("S3cr"), qPrintable(result.error));
    QVERIFY2(!result.reply.contains("S3cr"), qPrintable(result.reply));
    // The body is not part of the error, so its copy of the address is checked in the returned
    // reply.
    QVERIFY(result.reply.contains("GET https://example.com/s.php"));
}

// The column hasCollection separates a call that gave a list, which may be empty, from one that
// failed as a whole. A field that cannot be converted spoils its own table, while an error element
// in a table ends the call.
void TestRemoteReply::tablesReply_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("tableName");
    QTest::addColumn<bool>("hasCollection");
    QTest::addColumn<QStringList>("tables");
    QTest::addColumn<QString>("error");

    const QString good = fieldXml({});
    const QString bad = fieldXml({{"null", "maybe"}});
    const QString a = tableXml(R"(name="a")", {good});
    const QString b = tableXml(R"(name="b")", {good});
    const QString c = tableXml(R"(name="c")", {good});
    const QString failing = tableXml(R"(name="b")", {bad});
    const QString failingLast = tableXml(R"(name="c")", {bad});
    const QString withError = tableXml(R"(name="c")", {good}, "Table 'shop.c' doesn't exist");

    QTest::newRow("all tables") << replyXml({a, b, c}) << "" << true << QStringList{"a", "b", "c"} << "";
    QTest::newRow("one table") << replyXml({a, b, c}) << "b" << true << QStringList{"b"} << "";
    // Asking for a table that is not there is no error: the list is simply empty. The comparison
    // is exact, so "B" does not find "b" in the next row.
    QTest::newRow("name not there") << replyXml({a, b, c}) << "x" << true << QStringList() << "";
    QTest::newRow("name compared with letter case")
        << replyXml({a, b, c}) << "B" << true << QStringList() << "";
    QTest::newRow("no tables") << replyXml({}) << "" << true << QStringList() << "";
    // The failed table is skipped and the next good one clears the error. An empty error text
    // therefore does not prove that all tables were converted; the list has to be compared with
    // what was expected.
    QTest::newRow("middle table fails, error cleared by the next")
        << replyXml({a, failing, c}) << "" << true << QStringList{"a", "c"} << "";
    // No table follows to clear the error, so the message remains next to the two tables that did
    // convert.
    QTest::newRow("last table fails") << replyXml({a, b, failingLast}) << "" << true << QStringList{"a", "b"}
                                      << "Field \"id\" of table \"c\": the attribute \"null\" holds "
                                         "\"maybe\", which is not a boolean (true, "
                                         "false or a number).";
    // The tables read before the error are thrown away, and the result has no collection at all.
    QTest::newRow("table error ends the call")
        << replyXml({a, b, withError}) << "" << false << QStringList() << "Table 'shop.c' doesn't exist";
    // The error counts although it belongs to another table than the one asked for, because the
    // tables are gone through in order and this one comes first.
    QTest::newRow("table error before the asked table")
        << replyXml({withError, a}) << "a" << false << QStringList() << "Table 'shop.c' doesn't exist";
    QTest::newRow("root error") << "<mirelock><error>Access denied</error></mirelock>"
                                << "" << false << QStringList() << "Access denied";
    QTest::newRow("empty reply") << ""
                                 << "" << false << QStringList() << "Empty response from server.";
}

void TestRemoteReply::tablesReply()
{
    QFETCH(QString, reply);
    QFETCH(QString, tableName);
    QFETCH(bool, hasCollection);
    QFETCH(QStringList, tables);
    QFETCH(QString, error);

    const RemoteTablesResult result = readRemoteTablesReply(secretRequest, reply, "MYSQL", tableName);
    QCOMPARE(result.hasCollection, hasCollection);
    QStringList names;
    for (const TableData& table : result.tables) {
        names.append(table.name);
    }
    QCOMPARE(names, tables);
    QCOMPARE(result.error, error);
}

void TestRemoteReply::tablesReplyProgress()
{
    const QString good = fieldXml({});
    const QString reply = replyXml(
        {tableXml(R"(name="a")", {good}), tableXml(R"(name="b")", {good}), tableXml(R"(name="c")", {good})});
    QStringList events;
    // The three callbacks add to the same list, so the comparison covers the order between
    // different kinds of events, not just their number.
    RemoteTablesProgress progress;
    progress.started = [&events] { events.append("started"); };
    progress.reading = [&events](const QString& label) { events.append(label); };
    progress.percent = [&events](int percent) { events.append(QString::number(percent)); };

    readRemoteTablesReply(secretRequest, reply, "MYSQL", QString(), progress);
    // The percentage follows each finished table and is cut to a whole number: with three tables
    // 100 / 3 gives 33, 200 / 3 gives 66 and the last one 100.
    QCOMPARE(events,
             QStringList({"started", "Reading a...", "33", "Reading b...", "66", "Reading c...", "100"}));

    events.clear();
    readRemoteTablesReply(secretRequest, reply, "MYSQL", "b", progress);
    // The percentage comes from the position in the reply, not from the number of tables asked
    // for. Table b is the second of three, so the last value is 66 and 100 is not reached; a
    // progress display must not wait for 100.
    QCOMPARE(events, QStringList({"started", "Reading b...", "66"}));

    events.clear();
    readRemoteTablesReply(secretRequest, "not xml", "MYSQL", QString(), progress);
    // A reply that cannot be read fails before the start event, so a caller cannot count on that
    // event to set up or close its display.
    QCOMPARE(events, QStringList());
}

// A view reply gives at most one table. The result is either a table, an error, or neither of
// them.
void TestRemoteReply::viewReply_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("table"); // empty: nothing returned
    QTest::addColumn<QString>("pkField");
    QTest::addColumn<QString>("error");

    const QString key = fieldXml({{"primarykey", "true"}});
    // The second table is ignored. The key of the first is dropped because of its custom view
    // type, by the same rule as in the table conversion.
    QTest::newRow("first table element")
        << replyXml({tableXml(R"(name="v1" tabletype="CUSTOMVIEW")", {key}), tableXml(R"(name="v2")", {key})})
        << "v1"
        << ""
        << "";
    QTest::newRow("key kept outside custom views") << replyXml({tableXml(R"(name="v")", {key})}) << "v"
                                                   << "id"
                                                   << "";
    // Without a table element both the table and the error are empty, so a caller has to test the
    // table itself before using it.
    QTest::newRow("no table element") << replyXml({}) << ""
                                      << ""
                                      << "";
    // There is no later table that could clear the error, so a failed conversion is reported here
    // and no table is returned.
    QTest::newRow("conversion fails")
        << replyXml({tableXml(R"(name="v")", {fieldXml({{"size", "big"}})})}) << ""
        << ""
        << "Field \"id\" of table \"v\": the attribute \"size\" holds \"big\", which is not an integer.";
    QTest::newRow("root error") << "<mirelock><error>syntax error near FROM</error></mirelock>"
                                << ""
                                << ""
                                << "syntax error near FROM";
    QTest::newRow("empty reply") << ""
                                 << ""
                                 << ""
                                 << "Empty response from server.";
}

void TestRemoteReply::viewReply()
{
    QFETCH(QString, reply);
    QFETCH(QString, table);
    QFETCH(QString, pkField);
    QFETCH(QString, error);

    const RemoteViewResult result = readRemoteViewReply(secretRequest, reply, "MYSQL");
    QCOMPARE(result.error, error);
    // Checked before the table is used, and in both directions: a table must be there when one is
    // expected and must be missing otherwise.
    QCOMPARE(result.table.has_value(), !table.isEmpty());
    if (result.table) {
        QCOMPARE(result.table->name, table);
        QCOMPARE(result.table->pkField, pkField);
    }
}

// Creates the main function with a core application, as no window or widget is needed. The include
// after it brings in the generated code for Q_OBJECT, which has to follow the class because the
// class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestRemoteReply)
#include "tst_remotereply.moc"
