/*
 * Checks SettingsStore against a registry kept in an XML file inside a temporary folder. QtTest
 * runs init before every test function and every data row, so each case works on its own
 * RegistryStore whose file was removed beforehand. The cases write through a SettingsStore on that
 * registry and read back through the same object. Two of them also go to the registry itself, to
 * pin down the full key path or to plant a value of a chosen type. The functions ending in _data
 * fill the table from which the function of the same name fetches its row.
 */
#include "platform/settingsstore.h"

#include <QTemporaryDir>
#include <QtTest>

using platform::RegistryStore;
using platform::RegRoot;
using platform::RegValue;
using platform::RegValueType;
using platform::SettingsStore;

class TestSettingsStore : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Held by pointer so that init can replace it for each case; registry() may be used only after
    // init has run.
    std::unique_ptr<RegistryStore> m_registry;

    RegistryStore& registry() { return *m_registry; }

private slots:
    void init()
    {
        // The file must go before the new store is built on the same path, or values of the
        // previous case could show up in this one.
        QFile::remove(m_dir.filePath("registry.xml"));
        m_registry = std::make_unique<RegistryStore>(m_dir.filePath("registry.xml"));
    }

    void valuesLiveBelowTheProgramKey()
    {
        SettingsStore settings(registry());
        settings.writeString("Settings\\General", "GitPath", "/home/u/Tavrin2023");
        // Reading past the store shows where it puts a section: "Settings\General" becomes
        // "Software\Tavrin\20\Settings\General" under the current user's root.
        QCOMPARE(
            registry().readString(RegRoot::CurrentUser, "Software\\Tavrin\\20\\Settings\\General", "GitPath"),
            QString("/home/u/Tavrin2023"));
        // A leading backslash and another letter case still reach the value written above.
        QCOMPARE(settings.readString("\\settings\\general", "gitpath"), QString("/home/u/Tavrin2023"));
        // A store built without a registry uses the shared instance. Only the file paths are
        // compared, so the case leaves that instance's values alone.
        QCOMPARE(SettingsStore().registry().filePath(), RegistryStore::instance().filePath());
    }

    void readBool_data()
    {
        QTest::addColumn<int>("type"); // -1: no value
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("defaultValue");
        QTest::addColumn<bool>("expected");
        // The types travel as int so that -1 fits beside the enum values; readBool writes a value
        // only for a type of 0 or more.
        const int s = int(RegValueType::String);
        const int d = int(RegValueType::DWord);
        QTest::newRow("True") << s << "True" << 0 << false << true;
        QTest::newRow("true") << s << "true" << 0 << false << true;
        QTest::newRow("TRUE with blanks") << s << " TRUE " << 0 << false << true;
        QTest::newRow("False") << s << "False" << 0 << true << false;
        QTest::newRow("1") << s << "1" << 0 << false << true;
        // Numeric text counts as true for a number other than zero, negative ones included.
        QTest::newRow("-3") << s << "-3" << 0 << false << true;
        QTest::newRow("0") << s << "0" << 0 << true << false;
        // Unrecognised text gives false although the default is true. The default serves a missing
        // value or an unsuitable type, not an unsuitable text.
        QTest::newRow("yes is not true") << s << "yes" << 0 << true << false;
        QTest::newRow("empty text") << s << "" << 0 << true << false;
        QTest::newRow("dword 5") << d << "" << 5 << false << true;
        QTest::newRow("dword 0") << d << "" << 0 << true << false;
        QTest::newRow("binary gives default") << int(RegValueType::Binary) << "" << 0 << true << true;
        QTest::newRow("missing gives default true") << -1 << "" << 0 << true << true;
        QTest::newRow("missing gives default false") << -1 << "" << 0 << false << false;
    }

    void readBool()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(int, number);
        QFETCH(bool, defaultValue);
        QFETCH(bool, expected);
        SettingsStore settings(registry());
        if (type >= 0) {
            RegValue value;
            value.type = RegValueType(type);
            value.text = text;
            value.number = number;
            // Text, number and bytes are filled in for whichever type the row names, so the result
            // depends on the store going by the type.
            value.bytes = "\x01";
            // Written to the registry directly because the row chooses the type, while writeBool
            // would store text.
            registry().writeValue(RegRoot::CurrentUser, settings.keyPath("Settings\\General"), "CheckNpm",
                                  value);
        }
        QCOMPARE(settings.readBool("Settings\\General", "CheckNpm", defaultValue), expected);
    }

    void writeBoolStoresText()
    {
        SettingsStore settings(registry());
        settings.writeBool("Settings\\General", "MoveToRecycleBin", true);
        settings.writeBool("Settings\\General", "CheckNpm", false);
        QCOMPARE(settings.readString("Settings\\General", "MoveToRecycleBin"), QString("True"));
        QCOMPARE(settings.readString("Settings\\General", "CheckNpm"), QString("False"));
        // Each value is read with the opposite default, so a default returned by mistake would
        // fail the check.
        QVERIFY(settings.readBool("Settings\\General", "MoveToRecycleBin", false));
        QVERIFY(!settings.readBool("Settings\\General", "CheckNpm", true));
    }

    void stringsAndIntegersConvert()
    {
        SettingsStore settings(registry());
        settings.writeInteger("Settings\\General", "GitAutoFetchPeriod", 180);
        settings.writeString("Settings\\General", "HttpSysPort", "5000");
        settings.writeString("Settings\\General", "Name", "x");
        // Conversion works both ways: the integer 180 reads as the text "180", and the text "5000"
        // reads as the integer 5000.
        QCOMPARE(settings.readString("Settings\\General", "GitAutoFetchPeriod"), QString("180"));
        QCOMPARE(settings.readInteger("Settings\\General", "GitAutoFetchPeriod"), 180);
        QCOMPARE(settings.readInteger("Settings\\General", "HttpSysPort"), 5000);
        // "x" is no number, so the caller's 7 comes back, just as 9 does for a value that does not
        // exist.
        QCOMPARE(settings.readInteger("Settings\\General", "Name", 7), 7);
        QCOMPARE(settings.readInteger("Settings\\General", "Missing", 9), 9);
        QCOMPARE(settings.readString("Settings\\General", "Missing", "dflt"), QString("dflt"));
    }

    void sections()
    {
        SettingsStore settings(registry());
        settings.writeString("Extensions\\First", "Enabled", "True");
        settings.writeString("Extensions\\Second", "Enabled", "False");
        settings.writeString("Extensions", "Order", "x");
        // Subsections and values are listed apart: First and Second are keys, while Order is a
        // value of Extensions itself.
        QCOMPARE(settings.subKeys("Extensions"), (QStringList{"First", "Second"}));
        QCOMPARE(settings.valueNames("Extensions"), QStringList{"Order"});
        QVERIFY(settings.valueExists("extensions", "ORDER"));
        QVERIFY(settings.deleteValue("Extensions", "Order"));
        QVERIFY(!settings.valueExists("Extensions", "Order"));
        // First and Second still exist here, so deleting the section has to take its subsections
        // along.
        QVERIFY(settings.deleteSection("Extensions"));
        QVERIFY(!settings.sectionExists("Extensions\\First"));
        QVERIFY(settings.sectionExists(""));
    }

    void addToFront_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("into empty") << QStringList{} << "a.lum" << QStringList{"a.lum"};
        QTest::newRow("new goes first") << QStringList{"a", "b"} << "c" << QStringList{"c", "a", "b"};
        // The known "c" leaves its third place before going to the front, so the list keeps three
        // entries instead of holding "c" twice.
        QTest::newRow("known moves first") << QStringList{"a", "b", "c"} << "c" << QStringList{"c", "a", "b"};
        QTest::newRow("case differs: another file")
            << QStringList{"a", "B"} << "b" << QStringList{"b", "a", "B"};
        // Five entries do not fit the limit of 4, so "4" at the far end is dropped.
        QTest::newRow("full drops the last")
            << QStringList{"1", "2", "3", "4"} << "5" << QStringList{"5", "1", "2", "3"};
    }

    void addToFront()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, item);
        QFETCH(QStringList, after);
        SettingsStore settings(registry());
        // The limit of 4 must match in all three calls and the rows are written for it; another
        // limit would change what the full row drops.
        settings.writeList("ProjectMRUList", before, 4);
        settings.addToFront("ProjectMRUList", item, 4);
        QCOMPARE(settings.readList("ProjectMRUList", 4), after);
    }

    void appendIfMissing_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("added");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("new goes last") << QStringList{"a"} << "b" << true << QStringList{"a", "b"};
        // Unlike addToFront, this comparison ignores letter case; the stored spelling stays and
        // nothing is added.
        QTest::newRow("present, other case")
            << QStringList{"Server1"} << "SERVER1" << false << QStringList{"Server1"};
        // New entries go last here, so the overflow is taken from the front: "1" leaves and "5"
        // follows "4".
        QTest::newRow("full drops the first")
            << QStringList{"1", "2", "3", "4"} << "5" << true << QStringList{"2", "3", "4", "5"};
    }

    void appendIfMissing()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, item);
        QFETCH(bool, added);
        QFETCH(QStringList, after);
        SettingsStore settings(registry());
        settings.writeList("ServerMRUList", before, 4);
        QCOMPARE(settings.appendIfMissing("ServerMRUList", item, 4), added);
        QCOMPARE(settings.readList("ServerMRUList", 4), after);
    }

    void listsAreStoredAsItems()
    {
        SettingsStore settings(registry());
        // A value that is no list item, there to show that writeList clears what the section held
        // before.
        settings.writeString("DbMRUList", "Stray", "x");
        // Empty entries are skipped before the limit counts: of "one", "", "two", "three" with
        // limit 2, "one" and "two" remain and are numbered without a gap.
        settings.writeList("DbMRUList", {"one", "", "two", "three"}, 2);
        QCOMPARE(settings.valueNames("DbMRUList"), (QStringList{"Item0", "Item1"}));
        // A limit above the stored count returns just what is there; a smaller one cuts the list
        // from the end.
        QCOMPARE(settings.readList("DbMRUList", 10), (QStringList{"one", "two"}));
        QCOMPARE(settings.readList("DbMRUList", 1), QStringList{"one"});
        QVERIFY(settings.readList("Missing", 10).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
