// The catalogue and name-based access: every property of every kind reads back what was written
// through SetV, with the variant semantics the dual interfaces carry.

#include "enginetestsupport.h"
#include "fenproject.h"
#include "namedcollection.h"
#include "propertyvalue.h"

#include <QtTest>

using namespace qelvo;

// Lets ObjectKind travel in a QVariant, which the test data columns and QFETCH rely on. The macro
// has to stand outside any namespace, hence the qualified name.
Q_DECLARE_METATYPE(qelvo::ObjectKind)

namespace {

// Builds one bare object of the given kind. All but the project are given the caller's context;
// the project is constructed without one.
std::shared_ptr<FENObject> makeObject(ObjectKind kind, const ProjectContextPtr& context)
{
    switch (kind) {
    case ObjectKind::ProjectVariable:
        return std::make_shared<FENProjectVariables>(context);
    case ObjectKind::Project:
        return std::make_shared<FENProject>();
    case ObjectKind::Database:
        return std::make_shared<FENDatabase>(context, false);
    case ObjectKind::Table:
        return FENTable::create(context);
    case ObjectKind::Field:
        return std::make_shared<FENField>(context);
    case ObjectKind::Chart:
        return std::make_shared<FENChart>(context);
    case ObjectKind::Menu:
        return std::make_shared<FENMenu>(context);
    case ObjectKind::MasterDetail:
        return std::make_shared<FENMasterDetail>(context);
    case ObjectKind::Dashboard:
        return std::make_shared<FENDashboard>(context);
    case ObjectKind::Commit:
        return std::make_shared<FENCommitItem>(context);
    case ObjectKind::Extension:
        return std::make_shared<FENExtension>(context);
    case ObjectKind::ControlItem:
        return std::make_shared<FEControlItem>(context);
    case ObjectKind::CustomScript:
        return std::make_shared<FENCustomScript>(context);
    }
    // Reached only by a value that no case covers. The tests use the result without a null check,
    // so a new kind needs its case above before its rows can run.
    return nullptr;
}

} // namespace

class tst_PropertyCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void everyPropertyRoundTrips_data();
    void everyPropertyRoundTrips();
    void booleanVariantSemantics_data();
    void booleanVariantSemantics();
    void integerVariantSemantics_data();
    void integerVariantSemantics();
    void unknownNames_data();
    void unknownNames();
    void computedPropertiesAreDerived();
    void lookupIgnoresCase();
    void fileTextsReadAsTheGeneralConversions_data();
    void fileTextsReadAsTheGeneralConversions();
};

void tst_PropertyCatalogue::everyPropertyRoundTrips_data()
{
    QTest::addColumn<ObjectKind>("kind");
    QTest::addColumn<QString>("name");
    // The rows come from the catalogue itself, so a property added there is tested without a
    // change here. The cast from int relies on the kinds being numbered from 0 to objectKindCount
    // - 1 without gaps.
    for (int k = 0; k < objectKindCount; ++k) {
        const auto kind = ObjectKind(k);
        for (const PropDef& def : PropertyCatalogue::instance().properties(kind)) {
            const QString row = PropertyCatalogue::kindName(kind) + u'.' + def.name;
            QTest::newRow(qPrintable(row)) << kind << def.name;
        }
    }
}

void tst_PropertyCatalogue::everyPropertyRoundTrips()
{
    QFETCH(ObjectKind, kind);
    QFETCH(QString, name);
    const auto context = std::make_shared<ProjectContext>();
    const auto object = makeObject(kind, context);
    const PropDef* def = PropertyCatalogue::instance().find(kind, name);
    QVERIFY(def);

    // The default reads back first, in the type of the property.
    const QVariant initial = object->GetV(name);
    // Only string properties are held to a type before the first write; for the other types it is
    // checked after a value has been stored.
    if (def->type == PropType::String)
        QCOMPARE(initial.typeId(), int(QMetaType::QString));
    // Computed properties refuse writes, so the row ends here as passed and the switch below sees
    // writable ones only.
    if (def->is(PropFlag::Computed)) {
        QVERIFY(!object->SetV(name, QStringLiteral("x")));
        return;
    }
    switch (def->type) {
    case PropType::String: {
        // The text mixes a CRLF, a pipe, a character entity, quotes, brackets and a tab, so any
        // escaping, splitting or line-end conversion between SetV and GetV would show as a
        // difference.
        const QString text = QStringLiteral("line 1\r\nline 2|a&#124;b {\"k\": [1, 2]}\ttab");
        QVERIFY(object->SetV(name, text));
        QCOMPARE(object->GetV(name).toString(), text);
        // A Boolean stored in a string property becomes "True" with a capital, not the "true" that
        // QVariant's own conversion gives.
        QVERIFY(object->SetV(name, true));
        QCOMPARE(object->GetV(name).toString(), QStringLiteral("True"));
        // The comparison goes through toString, so it holds whether the emptied property reads
        // back as an empty text or as an unset value.
        QVERIFY(object->SetV(name, QString()));
        QCOMPARE(object->GetV(name).toString(), QString());
        break;
    }
    case PropType::Integer:
    case PropType::Int64: {
        // The same 42 must come back as Int from an Integer property and as LongLong from an Int64
        // one: the property decides the type, not the value written.
        QVERIFY(object->SetV(name, 42));
        QCOMPARE(object->GetV(name).toLongLong(), 42);
        QCOMPARE(object->GetV(name).typeId(),
                 def->type == PropType::Integer ? int(QMetaType::Int) : int(QMetaType::LongLong));
        // Spaces around a number in text are ignored. The refused "seven" that follows must leave
        // the -7 in place.
        QVERIFY(object->SetV(name, QStringLiteral(" -7 ")));
        QCOMPARE(object->GetV(name).toLongLong(), -7);
        QVERIFY(!object->SetV(name, QStringLiteral("seven")));
        QCOMPARE(object->GetV(name).toLongLong(), -7);
        // 1 << 40 is 1099511627776, far beyond 32 bits, so an Integer property has to refuse it
        // instead of cutting it down, while Int64 takes it.
        const qlonglong large = qlonglong(1) << 40;
        QCOMPARE(object->SetV(name, large), def->type == PropType::Int64);
        break;
    }
    case PropType::Boolean:
        QVERIFY(object->SetV(name, -1));
        QCOMPARE(object->GetV(name).typeId(), int(QMetaType::Bool));
        QCOMPARE(object->GetV(name).toBool(), true);
        // Writing false in between matters: without it the "TRUE" check could pass on the true
        // left over from the -1.
        QVERIFY(object->SetV(name, 0));
        QCOMPARE(object->GetV(name).toBool(), false);
        QVERIFY(object->SetV(name, QStringLiteral("TRUE")));
        QCOMPARE(object->GetV(name).toBool(), true);
        break;
    }
}

void tst_PropertyCatalogue::booleanVariantSemantics_data()
{
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QVariant>("readBack"); // invalid: not set

    QTest::newRow("variant true (-1)") << QVariant(-1) << true << QVariant(true);
    QTest::newRow("variant false (0)") << QVariant(0) << true << QVariant(false);
    QTest::newRow("bool true") << QVariant(true) << true << QVariant(true);
    QTest::newRow("any nonzero") << QVariant(7) << true << QVariant(true);
    // The double is compared with zero and not cut to an integer first, which would turn 0.5 into
    // false.
    QTest::newRow("double nonzero") << QVariant(0.5) << true << QVariant(true);
    QTest::newRow("text True") << QVariant(QStringLiteral("True")) << true << QVariant(true);
    QTest::newRow("text false any case") << QVariant(QStringLiteral("fAlSe")) << true << QVariant(false);
    QTest::newRow("text -1") << QVariant(QStringLiteral("-1")) << true << QVariant(true);
    QTest::newRow("text 0") << QVariant(QStringLiteral("0")) << true << QVariant(false);
    // Clearing leaves the property without a value, which is a third state beside true and false.
    QTest::newRow("empty text clears") << QVariant(QString()) << true << QVariant();
    QTest::newRow("empty variant clears") << QVariant() << true << QVariant();
    // This row reads back true because the test stores true beforehand and a refused write changes
    // nothing.
    QTest::newRow("other text refused") << QVariant(QStringLiteral("yes")) << false << QVariant(true);
}

void tst_PropertyCatalogue::booleanVariantSemantics()
{
    QFETCH(QVariant, written);
    QFETCH(bool, accepted);
    QFETCH(QVariant, readBack);
    const auto table = FENTable::create(std::make_shared<ProjectContext>());
    // Starting from true gives the refused row a known value to keep, and makes the rows that
    // expect false or unset prove that the write had an effect.
    QVERIFY(table->SetV(QStringLiteral("TblAdd"), true));
    QCOMPARE(table->SetV(QStringLiteral("TblAdd"), written), accepted);
    const QVariant value = table->GetV(QStringLiteral("TblAdd"));
    // Validity is compared first because toBool on an unset value also gives false, which would
    // hide the difference between cleared and false.
    QCOMPARE(value.isValid(), readBack.isValid());
    if (readBack.isValid()) {
        QCOMPARE(value.typeId(), int(QMetaType::Bool));
        QCOMPARE(value.toBool(), readBack.toBool());
        // Through the dual interfaces a true Boolean is VARIANT_BOOL -1.
        QCOMPARE(value.toBool() ? variantTrue : variantFalse, readBack.toBool() ? -1 : 0);
    }
}

void tst_PropertyCatalogue::integerVariantSemantics_data()
{
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("readBack");

    QTest::newRow("int") << QVariant(12) << true << 12;
    // A true Boolean turns into the -1 of the variant world, not into C++'s 1.
    QTest::newRow("bool true is -1") << QVariant(true) << true << -1;
    QTest::newRow("integral double") << QVariant(3.0) << true << 3;
    // Neither rounded to 4 nor cut to 3: a double with a fraction is refused, and the 5 stored by
    // the test stays.
    QTest::newRow("fractional double refused") << QVariant(3.5) << false << 5;
    QTest::newRow("text") << QVariant(QStringLiteral("99")) << true << 99;
    // 3000000000 is above the 32-bit maximum of 2147483647, so it is refused and not wrapped to a
    // negative number.
    QTest::newRow("beyond 32 bits refused") << QVariant(qlonglong(3000000000)) << false << 5;
    // The expected value is written as a subtraction because 2147483648 does not fit an int, so a
    // plain negated literal would have a wider type than the column.
    QTest::newRow("lowest 32-bit") << QVariant(qlonglong(-2147483648LL)) << true << -2147483647 - 1;
}

void tst_PropertyCatalogue::integerVariantSemantics()
{
    QFETCH(QVariant, written);
    QFETCH(bool, accepted);
    QFETCH(int, readBack);
    const auto table = FENTable::create(std::make_shared<ProjectContext>());
    // No accepted row writes 5, so reading 5 afterwards can only mean that the write was refused.
    table->setTblRecPerPage(5);
    QCOMPARE(table->SetV(QStringLiteral("TblRecPerPage"), written), accepted);
    QCOMPARE(table->TblRecPerPage(), readBack);
}

void tst_PropertyCatalogue::unknownNames_data()
{
    // The flag separates the kinds that store a name unknown to the catalogue from those that
    // refuse it.
    QTest::addColumn<ObjectKind>("kind");
    QTest::addColumn<bool>("keptWhenWritten");
    QTest::newRow("project variables keep free names") << ObjectKind::ProjectVariable << true;
    QTest::newRow("objects keep free settings") << ObjectKind::Table << true;
    QTest::newRow("fields keep free settings") << ObjectKind::Field << true;
    QTest::newRow("charts keep free settings") << ObjectKind::Chart << true;
    QTest::newRow("the database refuses them") << ObjectKind::Database << false;
    QTest::newRow("menu items refuse them") << ObjectKind::Menu << false;
}

void tst_PropertyCatalogue::unknownNames()
{
    QFETCH(ObjectKind, kind);
    QFETCH(bool, keptWhenWritten);
    const auto object = makeObject(kind, std::make_shared<ProjectContext>());
    // An unknown name reads as an invalid variant even on kinds that would keep it, since nothing
    // has been written under it yet.
    QVERIFY(!object->GetV(QStringLiteral("NoSuchSetting")).isValid());
    QVERIFY(!object->GetV(QString()).isValid());
    QCOMPARE(object->SetV(QStringLiteral("CalendarTitleField"), QStringLiteral("Subject")), keptWhenWritten);
    // Written in mixed case and read in lower case, so free names ignore case just as catalogue
    // names do. For kinds that refuse the write, the invalid variant turns into an empty text.
    QCOMPARE(object->GetV(QStringLiteral("calendartitlefield")).toString(),
             keptWhenWritten ? QStringLiteral("Subject") : QString());
    // An empty name is refused by every kind listed, including those that keep free names.
    QVERIFY(!object->SetV(QString(), QStringLiteral("x")));
}

void tst_PropertyCatalogue::computedPropertiesAreDerived()
{
    const auto context = std::make_shared<ProjectContext>();
    const auto table = FENTable::create(context);
    // Names with a space and a comma are chosen because the derived texts have to treat them: the
    // space becomes an underscore in TblVar and FldParm, and the comma forces quotes in TblKey.
    table->setTblName(QStringLiteral("Order Details"));
    table->addField(QStringLiteral("OrderID"))->setFldIsPrimaryKey(true);
    table->addField(QStringLiteral("Unit Price"));
    table->addField(QStringLiteral("Product,ID"))->setFldIsPrimaryKey(true);
    // The key list joins the primary key fields in the order they were added. "Unit Price" is not
    // a key and is left out, and "Product,ID" is quoted so that its comma does not read as a
    // separator.
    QCOMPARE(table->TblKey(), QStringLiteral("OrderID,\"Product,ID\""));
    QCOMPARE(table->TblVar(), QStringLiteral("Order_Details"));
    QCOMPARE(table->Fields()->Item(QStringLiteral("Unit Price"))->FldParm(), QStringLiteral("x_Unit_Price"));
    // Once stored, the key list is the stored text; emptied, it follows the key fields again.
    QVERIFY(table->SetV(QStringLiteral("TblKey"), QStringLiteral("OrderID")));
    QCOMPARE(table->TblKey(), QStringLiteral("OrderID"));
    QVERIFY(table->SetV(QStringLiteral("TblKey"), QString()));
    QCOMPARE(table->TblKey(), QStringLiteral("OrderID,\"Product,ID\""));
}

void tst_PropertyCatalogue::lookupIgnoresCase()
{
    const auto field = std::make_shared<FENField>(std::make_shared<ProjectContext>());
    // Written in lower case, read through the accessor and then in upper case: all three must
    // reach the same stored value.
    QVERIFY(field->SetV(QStringLiteral("fldcaption"), QStringLiteral("Name")));
    QCOMPARE(field->FldCaption(), QStringLiteral("Name"));
    QCOMPARE(field->GetV(QStringLiteral("FLDCAPTION")).toString(), QStringLiteral("Name"));
}

// Every text is fed to all of the conversions, whatever it looks like. The non-ASCII row stands
// apart from the loop because the loop reads its texts as Latin-1, which has no U+0130.
void tst_PropertyCatalogue::fileTextsReadAsTheGeneralConversions_data()
{
    QTest::addColumn<QString>("text");
    // The numbers sit on the edges: both sides of the 32-bit limits, 18 digits, which always fit
    // 64 bits, and 19 digits, where 9223372036854775807 fits and the next number does not. The
    // rest vary sign, spaces, leading zeros and letter case.
    for (const char* text : {"0",
                             "-0",
                             "7",
                             "007",
                             "-12",
                             "2147483647",
                             "2147483648",
                             "-2147483648",
                             "-2147483649",
                             "999999999999999999",
                             "-999999999999999999",
                             "9223372036854775807",
                             "9223372036854775808",
                             "-9223372036854775808",
                             " 5",
                             "5 ",
                             "+5",
                             "1e3",
                             "0x10",
                             "-",
                             "--1",
                             "",
                             "True",
                             "False",
                             "true",
                             "FALSE",
                             " True ",
                             "1",
                             "x",
                             "12a"})
        QTest::newRow(text) << QString::fromLatin1(text);
    // A name with a letter outside ASCII is folded by the general tables.
    QTest::newRow("non-ASCII") << QStringLiteral("\u00C4rger\u0130X");
}

// Integers and Booleans of a project file, and names in collections, take quicker paths for the
// usual texts; they must read every text as the general conversions do.
void tst_PropertyCatalogue::fileTextsReadAsTheGeneralConversions()
{
    QFETCH(QString, text);
    bool ok = false;
    // QString's own base 10 conversion is the yardstick for both integer types; ok turns false for
    // text that is no number and for one beyond 64 bits.
    const qint64 number = text.toLongLong(&ok);
    // The result has three outcomes: no optional value means the text is refused, an optional
    // holding an empty PropValue means unset, and otherwise it holds the value.
    const auto integer = valueFromText(PropType::Int64, text);
    // Empty text needs its own branch: toLongLong reports failure for it, yet in a project file it
    // means unset and not refused.
    if (text.isEmpty())
        QCOMPARE(integer, std::optional<PropValue>(PropValue()));
    else
        QCOMPARE(integer, ok ? std::optional<PropValue>(PropValue(number)) : std::nullopt);
    const auto int32 = valueFromText(PropType::Integer, text);
    // Here only acceptance is compared. For example, 2147483648 parses as a 64-bit number, so ok
    // is true, but it must be refused as an Integer.
    if (!text.isEmpty())
        QCOMPARE(int32.has_value(), ok && number >= INT_MIN && number <= INT_MAX);
    // For Booleans the yardstick is textToBool, so this checks that valueFromText agrees with it
    // and not which texts count as true.
    const auto flag = textToBool(text);
    const auto boolean = valueFromText(PropType::Boolean, text);
    if (text.isEmpty())
        QCOMPARE(boolean, std::optional<PropValue>(PropValue()));
    else
        QCOMPARE(boolean, flag ? std::optional<PropValue>(PropValue(*flag)) : std::nullopt);
    // Folding must match toCaseFolded exactly, for plain ASCII texts as well as for the row with
    // letters outside it; otherwise a name could be missed in a lookup.
    QCOMPARE(foldedName(text), text.toCaseFolded());
}

QTEST_GUILESS_MAIN(tst_PropertyCatalogue)
#include "tst_propertycatalogue.moc"
