/*
 * Loads one sample theme for the whole run and compares the resulting record with fixed
 * expectations, then writes and loads a second, tiny theme to see how a bad number behaves. The
 * sample lives in m_definition, which initTestCase() fills before the other slots run and which
 * they only read. Qt Test pairs styles() with styles_data() by name and calls it once per row.
 * Bounds are checked through reader calls that may throw, so those run inside formatErrorOf, which
 * hands the error back as a value.
 */
#include "formats/vytheme.h"

#include "formatstestsupport.h"

#include <QTemporaryDir>

using namespace formats::vytheme;

class TestThemeDefinition : public QObject
{
    Q_OBJECT

private:
    TXMLVythemeType m_definition;

private slots:
    void initTestCase();
    void readsCategoriesInOrder();
    void styles_data();
    void styles();
    void malformedBoundFailsOnlyItsReader();
};

// Qt Test calls this slot once, ahead of all tests, so every later slot sees the same record and
// must not alter it.
void TestThemeDefinition::initTestCase()
{
    REQUIRE_SAMPLES();
    m_definition = Loadvytheme(formatstest::sample("themes/theme.xml"));
}

void TestThemeDefinition::readsCategoriesInOrder()
{
    QCOMPARE(m_definition.name, QStringLiteral("Theme variables"));
    QCOMPARE(m_definition.version, QStringLiteral("2023.7"));
    QCOMPARE(m_definition.author, QStringLiteral("Tavrin tests"));
    // Folding name and style count into one text lets a single comparison cover order, names and
    // sizes; a category without styles gives "Empty(0)".
    QStringList categories;
    for (const TXMLCategoryType& c : m_definition.categories)
        categories << QStringLiteral("%1(%2)").arg(c.name).arg(c.styles.size());
    // The empty category and the repeated id stay: skipping them is the grid builder's rule.
    QCOMPARE(categories, QStringList({"Colors(3)", "Empty(0)", "Sizes(5)"}));
}

void TestThemeDefinition::styles_data()
{
    // Category and index are zero-based positions. The id could not serve as the key, because
    // "primary" occurs both at 0/0 and at 2/4.
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariant>("min"); // invalid: absent
    QTest::addColumn<QVariant>("max");
    QTest::addColumn<QString>("defaultValue");
    QTest::addColumn<QString>("options");

    // An invalid QVariant marks an absent bound, which keeps it apart from a real bound of zero
    // such as QVariant(0.0) in "whole bounds".
    const QVariant none;
    QTest::newRow("colour default is text") << 0 << 0 << "primary"
                                            << "COLOR" << none << none << "#0d6efd"
                                            << "";
    QTest::newRow("font default is text") << 0 << 1 << "font-family-base"
                                          << "font" << none << none << "Segoe UI"
                                          << "";
    QTest::newRow("decimal bounds") << 2 << 0 << "font-size-base"
                                    << "DOUBLE" << QVariant(0.5) << QVariant(3.5) << "0.875"
                                    << "";
    QTest::newRow("whole bounds") << 2 << 1 << "border-width"
                                  << "integer" << QVariant(0.0) << QVariant(10.0) << "1"
                                  << "";
    QTest::newRow("no bounds") << 2 << 2 << "spacer"
                               << "INTEGER" << none << none << "16"
                               << "";
    QTest::newRow("options beside a type") << 2 << 3 << "navbar-position"
                                           << "BOOLEAN" << none << none << ""
                                           << "top,bottom";
    QTest::newRow("repeated id") << 2 << 4 << "primary"
                                 << "TEXT" << none << none << ""
                                 << "";
}

void TestThemeDefinition::styles()
{
    QFETCH(int, category);
    QFETCH(int, index);
    QFETCH(QString, id);
    QFETCH(QString, type);
    QFETCH(QVariant, min);
    QFETCH(QVariant, max);
    QFETCH(QString, defaultValue);
    QFETCH(QString, options);

    // The highest position in the rows is 2/4, so the sample must keep five styles in its third
    // category.
    const TXMLStyleType& style = m_definition.categories.at(category).styles.at(index);
    QCOMPARE(style.id, id);
    QCOMPARE(style.type, type);
    QCOMPARE(style.defaultValue, defaultValue);
    QCOMPARE(style.options, options);
    // Presence is compared first, so the optional is dereferenced only when it holds a value.
    const auto bounds = formatstest::formatErrorOf([&] {
        QCOMPARE(style.min.optionalDouble().has_value(), min.isValid());
        QCOMPARE(style.max.optionalDouble().has_value(), max.isValid());
        if (min.isValid())
            QCOMPARE(*style.min.optionalDouble(), min.toDouble());
        if (max.isValid())
            QCOMPARE(*style.max.optionalDouble(), max.toDouble());
    });
    // The message argument may be evaluated even when the check passes, so the empty case needs
    // its own branch.
    QVERIFY2(!bounds, bounds ? qPrintable(bounds->message()) : "");
}

void TestThemeDefinition::malformedBoundFailsOnlyItsReader()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = formatstest::writeFile(
        folder.path(), "theme.xml",
        "<vy-theme><category name=\"c\">\n<style id=\"a\" min=\"small\" default=\"#fff\"/>"
        "<style id=\"b\" max=\"2\"/></category></vy-theme>");
    // Loading has to succeed despite min="small"; the text is converted only when optionalDouble()
    // is called.
    const TXMLVythemeType definition = Loadvytheme(path);
    const auto error =
        formatstest::formatErrorOf([&] { definition.categories.at(0).styles.at(0).min.optionalDouble(); });
    QVERIFY(error);
    QCOMPARE(error->kind(), formats::FormatError::Kind::BadValue);
    QVERIFY(error->message().contains("\"min\"") && error->message().contains("\"style\""));
    QCOMPARE(error->line(), 2);
    // The neighbouring style still converts its "2" to 2.0, so one bad bound does not spoil the
    // rest of the definition.
    QCOMPARE(definition.categories.at(0).styles.at(1).max.optionalDouble(), std::optional<double>(2.0));
}

QTEST_GUILESS_MAIN(TestThemeDefinition)
#include "tst_vytheme.moc"
