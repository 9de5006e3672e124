/*
 * Checks the field type rules with Qt data-driven tests: a slot ending in _data fills a table of
 * named rows, and the slot it is named after runs once per row and compares the result with the
 * expected columns. Where many yes/no answers belong together, they are folded into one string of
 * letters, so a single comparison covers them and a failure shows which letter differs. The tests
 * pass plain values to free functions and share no state, so rows and tests can be added, removed
 * or run alone in any order.
 */
#include "tablesettings/fieldtypes.h"

#include <QtTest/QTest>

using namespace tavrin;

// Qt Test finds the private slots by name and pairs them by the _data suffix. Renaming one slot of
// a pair without the other leaves its QFETCH lines with no columns to read.
class TestFieldTypes : public QObject
{
    Q_OBJECT
private slots:
    void classes_data();
    void classes();
    void predicates_data();
    void predicates();
    void typeTexts_data();
    void typeTexts();
    void mySqlTypeTexts_data();
    void mySqlTypeTexts();
    void primaryKeyCell_data();
    void primaryKeyCell();
    void listValues();
    void keyLists_data();
    void keyLists();
    void groupCells_data();
    void groupCells();
    void sortTexts_data();
    void sortTexts();
    void editTags_data();
    void editTags();
    void aggregates_data();
    void aggregates();
};

// Membership as a string of class letters: t text, m memo, n numeric, b binary, d date,
// D date and time, o boolean, u unusable, k primary key, s supported, q quick search.
static QString classLetters(int type)
{
    // Letters are appended in the fixed order of the add calls below, and an expected string must
    // follow it: type 72 gives t, k, s and q, so "tksq" matches and "kt" in any arrangement would
    // not.
    QString letters;
    const auto add = [&letters](bool in, char letter) {
        if (in)
            letters += QLatin1Char(letter);
    };
    add(fieldclass::isText(type), 't');
    add(fieldclass::isMemo(type), 'm');
    add(fieldclass::isNumeric(type), 'n');
    add(fieldclass::isBinary(type), 'b');
    add(fieldclass::isDate(type), 'd');
    add(fieldclass::isDateTime(type), 'D');
    add(fieldclass::isBoolean(type), 'o');
    add(fieldclass::isUnusable(type), 'u');
    add(fieldclass::isPrimaryKeyType(type), 'k');
    // Support is asked apart from the classes and does not follow from them: 304 has s with no
    // class at all, while 204 is binary without s.
    add(IsSupportedAdoType(type), 's');
    add(hasQuickSearch(type), 'q');
    return letters;
}

void TestFieldTypes::classes_data()
{
    // QFETCH looks a column up by its name and demands the same type, so these declarations and
    // the fetches in classes() have to change together.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("letters");
    // Here D stands without d, so date and time does not imply date; types 7 and 146 are in both
    // classes.
    QTest::newRow("time 145: supported, date and time only") << 145 << "Ds";
    QTest::newRow("304 above 255: supported, no class") << 304 << "s";
    QTest::newRow("GUID 72: text and key") << 72 << "tksq";
    // Numeric does not imply key: 6 lacks the k that 3 has. The currency row of
    // primaryKeyCell_data relies on the same rule and expects an empty cell.
    QTest::newRow("currency 6: numeric, not key") << 6 << "nsq";
    // A memo is also text, so 201 carries both t and m. It loses k, which the non-memo text type
    // 202 keeps.
    QTest::newRow("long varchar 201") << 201 << "tmsq";
    QTest::newRow("varbinary 204") << 204 << "b";
    QTest::newRow("date 7") << 7 << "dDsq";
    QTest::newRow("offset 146") << 146 << "dDsq";
    QTest::newRow("boolean 11") << 11 << "os";
    QTest::newRow("variant 12") << 12 << "u";
    QTest::newRow("empty 0") << 0 << "u";
    QTest::newRow("integer 3") << 3 << "nksq";
    // In no class and not supported, yet not unusable either, so the string is empty; u is a class
    // of its own, not the absence of the others.
    QTest::newRow("xml 141") << 141 << "";
    QTest::newRow("wide varchar 202") << 202 << "tksq";
}

void TestFieldTypes::classes()
{
    QFETCH(int, type);
    QFETCH(QString, letters);
    // Comparing the whole string means that a type gaining a class it should not have fails just
    // as one that loses a class.
    QCOMPARE(classLetters(type), letters);
}

void TestFieldTypes::predicates_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("attribute");
    QTest::addColumn<bool>("autoIncrement");
    QTest::addColumn<QString>("expected"); // letters of passing predicates
    // L linkable, N numeric, n updatable numeric, S updatable simple, M updatable memo,
    // T updatable text or numeric, A auto-fill source, U field updatable.
    QTest::newRow("varchar 0 updatable") << 200 << 0 << 4 << false << "LSMTAU";
    // Only the size differs from the row above. A varchar of size 0 passes as an updatable memo,
    // and with size 50 the M drops out while the other letters stay.
    QTest::newRow("varchar 50 updatable") << 200 << 50 << 4 << false << "LSTAU";
    // Attribute 8 counts as updatable just as 4 does, so this row gets the same letters as the
    // varchar of size 0.
    QTest::newRow("memo unknown updatability") << 201 << 0 << 8 << false << "LSMTAU";
    // With 0x10 alone every updatable letter goes. Being linkable and being an auto-fill source do
    // not depend on updatability, so L and A remain.
    QTest::newRow("memo read-only") << 201 << 0 << 0x10 << false << "LA";
    // The field passes n, S and T but not U: IsFieldUpdatable turns an auto-increment field down
    // where the three narrower updatable checks accept it, so they can't replace one another.
    QTest::newRow("auto-increment int") << 3 << 0 << 4 << true << "LNnSTA";
    // Field updatable is wider than the simple, memo and text or numeric checks: binary passes it
    // alone, and types 145 and 304 below add only L.
    QTest::newRow("binary") << 205 << 0 << 4 << false << "U";
    QTest::newRow("time 145") << 145 << 0 << 4 << false << "LU";
    QTest::newRow("boolean") << 11 << 0 << 4 << false << "LSAU";
    QTest::newRow("304") << 304 << 0 << 4 << false << "LU";
}

void TestFieldTypes::predicates()
{
    QFETCH(int, type);
    QFETCH(int, size);
    QFETCH(int, attribute);
    QFETCH(bool, autoIncrement);
    QFETCH(QString, expected);
    FieldFacts field;
    field.name = QStringLiteral("F");
    field.type = type;
    field.size = size;
    field.attribute = attribute;
    field.autoIncrement = autoIncrement;
    QString letters;
    const auto add = [&letters](bool in, char letter) {
        if (in)
            letters += QLatin1Char(letter);
    };
    // Null goes in as the second field throughout, so the letters depend on the row's facts alone.
    // As in classLetters, the order of the calls fixes the order of the expected letters.
    add(IsLinkableField(field, nullptr), 'L');
    add(IsNumericField(field, nullptr), 'N');
    add(IsUpdatableNumericField(field, nullptr), 'n');
    add(IsUpdatableSimpleField(field, nullptr), 'S');
    add(IsUpdatableMemoField(field, nullptr), 'M');
    add(IsUpdatableTextOrNumericField(field, nullptr), 'T');
    add(IsAutoFillSourceField(field, nullptr), 'A');
    add(IsFieldUpdatable(field), 'U');
    QCOMPARE(letters, expected);

    // The target never offers the current field itself.
    QCOMPARE(IsAutoFillTargetField(field, &field), false);
    // The copy differs only in the case of its name, f against F, and must count as another field.
    // If names were compared without regard to case, the target check would give false and every
    // row with an A would fail.
    FieldFacts other = field;
    other.name = QStringLiteral("f");
    QCOMPARE(IsAutoFillTargetField(field, &other), IsAutoFillSourceField(field, nullptr));
}

void TestFieldTypes::typeTexts_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("constant");
    QTest::addColumn<QString>("description");
    // A known constant does not bring a suffix by itself: 137 and 999 show "(Unknown)" alone,
    // while code 0 shows "(Unknown)" followed by its constant.
    QTest::newRow("137 has a constant but no description") << 137 << "adDBFileTime"
                                                           << "(Unknown)";
    // A code with a description but no constant falls back to its decimal number, in the constant
    // and in the brackets alike; 145 does the same.
    QTest::newRow("141 decimal code") << 141 << "141"
                                      << "XML (141)";
    QTest::newRow("code 0") << 0 << "adEmpty"
                            << "(Unknown) (adEmpty)";
    QTest::newRow("145 time") << 145 << "145"
                              << "Time (145)";
    QTest::newRow("135 timestamp") << 135 << "adDBTimeStamp"
                                   << "DateTime (adDBTimeStamp)";
    QTest::newRow("205") << 205 << "adLongVarBinary"
                         << "Binary value (adLongVarBinary)";
    QTest::newRow("unlisted 999") << 999 << "999"
                                  << "(Unknown)";
}

void TestFieldTypes::typeTexts()
{
    QFETCH(int, type);
    QFETCH(QString, constant);
    QFETCH(QString, description);
    // One code feeds both calls, so a row ties the constant to the suffix of the description: 135
    // gives adDBTimeStamp and then "DateTime (adDBTimeStamp)".
    QCOMPARE(DataTypeToText(type), constant);
    QCOMPARE(GetDataTypeDescription(type, true), description);
}

void TestFieldTypes::mySqlTypeTexts_data()
{
    QTest::addColumn<int>("native");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("text");
    // Native code 252 covers several column types, so the other two values decide. With size
    // 65535, type 201 gives TEXT and 205 gives BLOB; size 255 gives the tiny form.
    QTest::newRow("252 text 65535") << 252 << 201 << 65535 << "TEXT";
    QTest::newRow("252 blob 65535") << 252 << 205 << 65535 << "BLOB";
    QTest::newRow("252 tinytext") << 252 << 200 << 255 << "TINYTEXT";
    // At 16777215 the text names both the medium and the long type, because the result does not
    // tell them apart at this size.
    QTest::newRow("252 medium/long blob") << 252 << 205 << 16777215 << "MEDIUM/LONGBLOB";
    // A size that fits none of the 252 forms gives an empty text. "<UNKNOWN>" is kept for a native
    // code that is not listed, as in the last row.
    QTest::newRow("252 odd size") << 252 << 201 << 1000 << "";
    QTest::newRow("mediumint unsigned") << 9 << 19 << 0 << "MEDIUMINT (UNSIGNED)";
    QTest::newRow("tinyint") << 1 << 16 << 0 << "TINYINT";
    // Code 249 names the tiny form by itself, so size 0 is enough here, whereas 252 needs size 255
    // to give the same text.
    QTest::newRow("249 text") << 249 << 200 << 0 << "TINYTEXT";
    QTest::newRow("unknown") << 99 << 3 << 0 << "<UNKNOWN>";
}

void TestFieldTypes::mySqlTypeTexts()
{
    QFETCH(int, native);
    QFETCH(int, type);
    QFETCH(int, size);
    QFETCH(QString, text);
    QCOMPARE(GetMySQLTypeText(native, type, size), text);
}

void TestFieldTypes::primaryKeyCell_data()
{
    QTest::addColumn<bool>("isKey");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("native");
    QTest::addColumn<bool>("mySql");
    QTest::addColumn<QString>("cell");
    // The cell has three states: True for a key, False for a field that could become one, and
    // empty for a field that may not.
    QTest::newRow("MySQL ENUM") << false << 200 << 247 << true << "";
    QTest::newRow("MySQL SET") << false << 200 << 248 << true << "";
    QTest::newRow("MySQL YEAR") << false << 2 << 13 << true << "";
    QTest::newRow("MySQL INT") << false << 3 << 3 << true << "False";
    // The same type and native code as the ENUM row, but not on MySQL: native codes have a meaning
    // only there, so the cell falls back to what the type allows.
    QTest::newRow("native 247 elsewhere") << false << 200 << 247 << false << "False";
    QTest::newRow("currency") << false << 6 << 0 << false << "";
    QTest::newRow("key") << true << 205 << 0 << false << "True";
}

void TestFieldTypes::primaryKeyCell()
{
    QFETCH(bool, isKey);
    QFETCH(int, type);
    QFETCH(int, native);
    QFETCH(bool, mySql);
    QFETCH(QString, cell);
    QCOMPARE(primaryKeyCellText(isKey, type, native, mySql), cell);
}

void TestFieldTypes::listValues()
{
    // The three characters that separate list parts become numeric entities by their decimal
    // codes, 61 for =, 44 for the comma and 124 for |, so an encoded value can sit in a list
    // without splitting it.
    QCOMPARE(EncodeListValue(QStringLiteral("a=b,c|d")), QStringLiteral("a&#61;b&#44;c&#124;d"));
    QCOMPARE(DecodeListValue(QStringLiteral("a&#61;b&#44;c&#124;d")), QStringLiteral("a=b,c|d"));
    // Plain, case-sensitive replacements.
    QCOMPARE(DecodeListValue(QStringLiteral("&#61&#X44;")), QStringLiteral("&#61&#X44;"));
}

void TestFieldTypes::keyLists_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<bool>("add");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("result");
    QTest::newRow("add to empty") << "" << true << "ID"
                                  << "ID";
    // A name with a blank is quoted in the stored list, but callers pass and match it without
    // quotes, as the add present and remove quoted rows show.
    QTest::newRow("add quoted") << "ID" << true << "Order ID"
                                << "ID,\"Order ID\"";
    QTest::newRow("add present") << "ID,\"Order ID\"" << true << "Order ID"
                                 << "ID,\"Order ID\"";
    QTest::newRow("remove quoted") << "ID,\"Order ID\"" << false << "Order ID"
                                   << "ID";
    QTest::newRow("remove missing") << "ID" << false << "Order ID"
                                    << "ID";
    QTest::newRow("remove last") << "\"Order ID\"" << false << "Order ID"
                                 << "";
    // A quote inside a name is doubled and the whole name quoted, so a"b is stored as "a""b".
    QTest::newRow("inner quote") << "" << true << "a\"b"
                                 << "\"a\"\"b\"";
}

void TestFieldTypes::keyLists()
{
    QFETCH(QString, list);
    QFETCH(bool, add);
    QFETCH(QString, name);
    QFETCH(QString, result);
    QCOMPARE(add ? addKeyField(list, name) : removeKeyField(list, name), result);
    // Reads the result back: the bare name must be in the split list after an add and gone after a
    // removal. This also proves that quoting and doubled quotes survive the round trip.
    QVERIFY(splitKeyList(result).contains(name) == add);
}

void TestFieldTypes::groupCells_data()
{
    QTest::addColumn<QStringList>("children");
    QTest::addColumn<QString>("group");
    // Mixed children leave the group cell empty, which keeps it distinct from both True and False.
    QTest::newRow("two of three") << QStringList{"True", "False", "True"} << "";
    QTest::newRow("all") << QStringList{"True", "True", "True"} << "True";
    QTest::newRow("none") << QStringList{"False", "False"} << "False";
    // No children counts as False, although a plain "all are True" test would hold for an empty
    // list.
    QTest::newRow("no children") << QStringList{} << "False";
}

void TestFieldTypes::groupCells()
{
    QFETCH(QStringList, children);
    QFETCH(QString, group);
    QCOMPARE(groupCellText(children), group);
}

void TestFieldTypes::sortTexts_data()
{
    QTest::addColumn<QString>("quotes");
    QTest::addColumn<QString>("text");
    // The fields are ordered by position, not by their place in the list: a]b at 1 comes first,
    // then Age at 2. The closing bracket inside the name is doubled, giving [a]]b]; with other
    // quotes it stays single.
    QTest::newRow("brackets") << "[]"
                              << "[a]]b] ASC, [Age] DESC";
    QTest::newRow("no quotes") << ""
                               << "a]b ASC, Age DESC";
    QTest::newRow("double quotes") << "\"\""
                                   << "\"a]b\" ASC, \"Age\" DESC";
}

void TestFieldTypes::sortTexts()
{
    QFETCH(QString, quotes);
    QFETCH(QString, text);
    // Position 7 is never shown; the first field of a position wins.
    const QList<SortField> fields{{QStringLiteral("Late"), 7, QStringLiteral("ASC")},
                                  {QStringLiteral("Age"), 2, QStringLiteral("DESC")},
                                  {QStringLiteral("a]b"), 1, QStringLiteral("ASC")},
                                  {QStringLiteral("Again"), 2, QStringLiteral("ASC")}};
    // The first character opens and the rest closes. With no quotes both parts are empty and names
    // appear bare.
    QCOMPARE(sortText(fields, quotes.left(1), quotes.mid(1)), text);
    // When the only field sits at position 7 the whole text is empty, with no stray direction or
    // comma.
    QCOMPARE(sortText({{QStringLiteral("Only"), 7, QStringLiteral("ASC")}}, QString(), QString()), QString());
}

void TestFieldTypes::editTags_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("attribute");
    QTest::addColumn<bool>("editOn");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("outcome"); // refused, or the stored value with flags
    // An empty tag is refused only while Edit is on. With Edit off it is stored as "NO", as the
    // next row shows.
    QTest::newRow("empty with Edit on") << 200 << 4 << true << ""
                                        << "refused";
    QTest::newRow("empty with Edit off") << 200 << 4 << false << ""
                                         << "NO";
    // FILE on a text field also sets the file name field flag. On a binary field it is stored
    // without the flag, and on a number it is refused.
    QTest::newRow("FILE on text") << 200 << 4 << false << "FILE"
                                  << "FILE file";
    QTest::newRow("FILE on binary") << 205 << 4 << false << "FILE"
                                    << "FILE";
    QTest::newRow("TEXT on binary") << 205 << 4 << false << "TEXT"
                                    << "refused";
    QTest::newRow("FILE on number") << 3 << 4 << false << "FILE"
                                    << "refused";
    // A field that can't be updated still takes the tag, with a notice. An empty tag becomes "NO"
    // without one, even with Edit on, where an updatable field would refuse it.
    QTest::newRow("not updatable") << 3 << 0 << true << "TEXT"
                                   << "TEXT 47";
    QTest::newRow("not updatable empty") << 3 << 0 << true << ""
                                         << "NO";
}

void TestFieldTypes::editTags()
{
    QFETCH(int, type);
    QFETCH(int, attribute);
    QFETCH(bool, editOn);
    QFETCH(QString, tag);
    QFETCH(QString, outcome);
    FieldFacts field;
    field.type = type;
    field.attribute = attribute;
    const EditTagDecision decision = decideEditTag(field, editOn, tag);
    // The flags are appended after a refusal too, so a refused decision that still set a flag
    // would fail its row.
    QString text = decision.accepted ? decision.stored : QStringLiteral("refused");
    if (decision.setsFileNameField)
        text += QStringLiteral(" file");
    if (decision.notUpdatableNotice)
        text += QStringLiteral(" 47");
    QCOMPARE(text, outcome);
}

void TestFieldTypes::aggregates_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("applies");
    // TOTAL is turned down for text but accepted for currency, while COUNT applies to text as
    // well, so the answer depends on the pair of type and value.
    QTest::newRow("TOTAL on text") << 200 << "TOTAL" << false;
    QTest::newRow("AVERAGE on date") << 7 << "AVERAGE" << false;
    QTest::newRow("COUNT on text") << 200 << "COUNT" << true;
    QTest::newRow("empty on text") << 200 << "" << true;
    QTest::newRow("TOTAL on currency") << 6 << "TOTAL" << true;
}

void TestFieldTypes::aggregates()
{
    QFETCH(int, type);
    QFETCH(QString, value);
    QFETCH(bool, applies);
    QCOMPARE(aggregateApplies(type, value), applies);
}

// No application object is created, so a test added here must not use widgets or need an event
// loop.
QTEST_APPLESS_MAIN(TestFieldTypes)
#include "tst_fieldtypes.moc"
