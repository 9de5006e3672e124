/*
 * Exercises a registry kept in an XML file: names, value types, enumeration, deletion, concurrent
 * writers and damaged files. Most tests open a RegistryStore on the same path in a temporary
 * folder, which init clears between tests. Persistence is shown by opening a second store on that
 * path, since it can know just what the file holds. The damage tests write the file by hand,
 * bypassing the store, and expect a RegistryError together with a copy set aside. The race test
 * also needs the helper program named by PLATFORM_HELPER.
 */
#include "platform/registrystore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using platform::RegistryError;
using platform::RegistryStore;
using platform::RegRoot;
using platform::RegValue;
using platform::RegValueType;

class TestRegistryStore : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString storePath() const { return m_dir.filePath(QStringLiteral("registry.xml")); }

private slots:
    // The folder lives as long as the test object, so files from one test would reach the next.
    // Copies set aside by the damage tests must go too, because those tests expect to find exactly
    // one.
    void init()
    {
        QFile::remove(storePath());
        const QStringList leftovers = QDir(m_dir.path()).entryList(QDir::Files);
        for (const QString& name : leftovers)
            QFile::remove(m_dir.filePath(name));
    }

    // The shared instance lives in the folder given by the environment, not in m_dir, so init does
    // not clear what is written here. Without the variable the test is skipped, which keeps it
    // from writing to some default place.
    void instanceFollowsEnvironment()
    {
        const QString folder = qEnvironmentVariable("TAVRIN_REGISTRY_DIR");
        if (folder.isEmpty())
            QSKIP("TAVRIN_REGISTRY_DIR is set by the test runner");
        QCOMPARE(RegistryStore::instance().filePath(), QDir(folder).absoluteFilePath("registry.xml"));
        RegistryStore::instance().writeString(RegRoot::CurrentUser, "Software\\Tavrin", "Probe", "x");
        QVERIFY(QFile::exists(QDir(folder).absoluteFilePath("registry.xml")));
    }

    // Each row writes under one spelling and reads under another. The key path row also reads with
    // a leading backslash, which must make no difference.
    void namesAreCaseInsensitive_data()
    {
        QTest::addColumn<QString>("writtenKey");
        QTest::addColumn<QString>("writtenName");
        QTest::addColumn<QString>("readKey");
        QTest::addColumn<QString>("readName");
        QTest::newRow("value name") << "Software\\Tavrin\\20\\Settings\\General"
                                    << "Palette"
                                    << "Software\\Tavrin\\20\\Settings\\General"
                                    << "palette";
        QTest::newRow("key path") << "Software\\Tavrin\\20\\Settings"
                                  << "GitPath"
                                  << "\\SOFTWARE\\tavrin\\20\\settings"
                                  << "GITPATH";
        // Folding must cover letters beyond ASCII, so ä finds Ä and Ö finds ö. The ß is the same
        // on both sides, because its usual upper case is the two letters SS.
        QTest::newRow("non-ASCII") << "Software\\Ärger"
                                   << "Größe"
                                   << "software\\ärger"
                                   << "GRÖßE";
        QTest::newRow("default value") << "Software\\X"
                                       << ""
                                       << "software\\x"
                                       << "";
    }

    void namesAreCaseInsensitive()
    {
        QFETCH(QString, writtenKey);
        QFETCH(QString, writtenName);
        QFETCH(QString, readKey);
        QFETCH(QString, readName);
        {
            // This store is gone before the next one opens the path, so the value has to come from
            // the file and not from memory.
            RegistryStore store(storePath());
            store.writeString(RegRoot::CurrentUser, writtenKey, writtenName, "blue");
        }
        RegistryStore store(storePath());
        QVERIFY(store.keyExists(RegRoot::CurrentUser, readKey));
        QVERIFY(store.valueExists(RegRoot::CurrentUser, readKey, readName));
        QCOMPARE(store.readString(RegRoot::CurrentUser, readKey, readName), QString("blue"));
        // The roots are separate trees: the same path under another root must not find the value.
        QVERIFY(!store.valueExists(RegRoot::LocalMachine, readKey, readName));
    }

    // The second write must hit the existing entry despite its other spelling: the number changes
    // from 1 to 2, while key and value keep the case they were created with.
    void createdCaseIsKept()
    {
        RegistryStore store(storePath());
        store.writeInt(RegRoot::CurrentUser, "Software\\MixedCase", "Palette", 1);
        store.writeInt(RegRoot::CurrentUser, "SOFTWARE\\mixedcase", "PALETTE", 2);
        // An empty path stands for the root itself, so this lists its top-level keys.
        QCOMPARE(store.subKeys(RegRoot::CurrentUser, ""), QStringList{"Software"});
        QCOMPARE(store.subKeys(RegRoot::CurrentUser, "software"), QStringList{"MixedCase"});
        QCOMPARE(store.valueNames(RegRoot::CurrentUser, "Software\\MixedCase"), QStringList{"Palette"});
        QCOMPARE(store.readInt(RegRoot::CurrentUser, "Software\\MixedCase", "palette"), 2);
    }

    // Each row fills the column that belongs to its type and leaves the others at neutral values.
    // The strings are chosen for what XML tends to change or forbid.
    void valuesRoundTrip_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        QTest::addColumn<QByteArray>("bytes");
        const auto s = int(RegValueType::String);
        QTest::newRow("plain") << s << "C:\\Projects\\demo.lum" << 0 << QByteArray();
        QTest::newRow("empty") << s << "" << 0 << QByteArray();
        // An XML parser turns a raw CR LF into a single LF, and inside attributes it turns tabs
        // and breaks into blanks. The text survives only if the store escapes such characters.
        QTest::newRow("line breaks and blanks") << s << "a\r\nb\tc\n  d  " << 0 << QByteArray();
        QTest::newRow("markup") << s << "<x a=\"1\">&amp;</x>" << 0 << QByteArray();
        // XML 1.0 does not allow these characters even as references. The literal is split because
        // \x01b would be read as one escape, the letter b being a hex digit.
        QTest::newRow("control characters") << s
                                            << QString("a\x01"
                                                       "b\x1f")
                                            << 0 << QByteArray();
        // Half of a surrogate pair has no valid UTF-8 form, so a plain conversion on saving would
        // replace it and lose the value.
        QTest::newRow("unpaired surrogate") << s << QString(QChar(0xD800)) + "z" << 0 << QByteArray();
        QTest::newRow("non-BMP") << s << QString::fromUtf8("\xF0\x9F\x98\x80 ok") << 0 << QByteArray();
        QTest::newRow("dword min") << int(RegValueType::DWord) << "" << INT32_MIN << QByteArray();
        QTest::newRow("dword max") << int(RegValueType::DWord) << "" << INT32_MAX << QByteArray();
        // The length is given because the bytes start with NUL; without it the array would end
        // before its first byte.
        QTest::newRow("binary") << int(RegValueType::Binary) << "" << 0 << QByteArray("\0\xff\x10zz", 5);
        QTest::newRow("binary empty") << int(RegValueType::Binary) << "" << 0 << QByteArray();
    }

    // Writes with one store and reads with a new one, so each value passes through the file. Just
    // the field that belongs to the type is compared, as the others carry no meaning for it.
    void valuesRoundTrip()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(int, number);
        QFETCH(QByteArray, bytes);
        RegValue value;
        value.type = RegValueType(type);
        value.text = text;
        value.number = number;
        value.bytes = bytes;
        {
            RegistryStore store(storePath());
            store.writeValue(RegRoot::ClassesRoot, "CLSID\\{1}", "Value", value);
        }
        RegistryStore store(storePath());
        const auto read = store.readValue(RegRoot::ClassesRoot, "CLSID\\{1}", "Value");
        // The result is an optional: a missing value is told apart from one that is present but
        // empty, which the rows with empty content depend on.
        QVERIFY(read);
        QCOMPARE(int(read->type), type);
        switch (read->type) {
        case RegValueType::String:
            QCOMPARE(read->text, text);
            break;
        case RegValueType::DWord:
            QCOMPARE(read->number, number);
            break;
        case RegValueType::Binary:
            QCOMPARE(read->bytes, bytes);
            break;
        }
    }

    // Conversion goes one way. The text " 42 " is read as the number 42 despite its blanks, but
    // the number 7 is not turned into text: readString gives the fallback instead. Text that is no
    // number, and a value that is missing, both yield the caller's default.
    void conveniencesConvert()
    {
        RegistryStore store(storePath());
        store.writeString(RegRoot::CurrentUser, "K", "Number", " 42 ");
        store.writeString(RegRoot::CurrentUser, "K", "Word", "abc");
        store.writeInt(RegRoot::CurrentUser, "K", "Int", 7);
        QCOMPARE(store.readInt(RegRoot::CurrentUser, "K", "Number", -1), 42);
        QCOMPARE(store.readInt(RegRoot::CurrentUser, "K", "Word", -1), -1);
        QCOMPARE(store.readInt(RegRoot::CurrentUser, "K", "Missing", -1), -1);
        QCOMPARE(store.readString(RegRoot::CurrentUser, "K", "Int", "fallback"), QString("fallback"));
        QCOMPARE(store.readBinary(RegRoot::CurrentUser, "K", "Word"), QByteArray());
    }

    void enumerationKeepsCreationOrder()
    {
        RegistryStore store(storePath());
        // The order is neither alphabetical nor reversed, so a store that sorts its names would be
        // noticed.
        const QStringList names{"zeta", "Alpha", "mid", "beta"};
        for (const QString& name : names) {
            store.createKey(RegRoot::LocalMachine, "Order\\" + name);
            store.writeInt(RegRoot::LocalMachine, "Order", name, 1);
        }
        store.writeInt(RegRoot::LocalMachine, "Order", "ALPHA", 2); // rewriting keeps the place
        RegistryStore reread(storePath());
        QCOMPARE(reread.subKeys(RegRoot::LocalMachine, "Order"), names);
        QCOMPARE(reread.valueNames(RegRoot::LocalMachine, "Order"), names);
    }

    // Writing to A\B\C\D creates the keys on the way, so deleting a\b has a subtree to remove
    // while the neighbour A\Sibling must stay.
    void deleteKeyIsRecursive()
    {
        RegistryStore store(storePath());
        store.writeString(RegRoot::CurrentUser, "A\\B\\C\\D", "v", "1");
        store.writeString(RegRoot::CurrentUser, "A\\B", "v", "1");
        store.writeString(RegRoot::CurrentUser, "A\\Sibling", "v", "1");
        QVERIFY(store.deleteKey(RegRoot::CurrentUser, "a\\b"));
        QVERIFY(!store.keyExists(RegRoot::CurrentUser, "A\\B\\C\\D"));
        QVERIFY(!store.keyExists(RegRoot::CurrentUser, "A\\B"));
        QVERIFY(store.keyExists(RegRoot::CurrentUser, "A\\Sibling"));
        // The result tells whether something was deleted, so a second attempt gives false. The
        // empty path, meaning the root, is refused and leaves its keys alone.
        QVERIFY(!store.deleteKey(RegRoot::CurrentUser, "A\\B"));
        QVERIFY(!store.deleteKey(RegRoot::CurrentUser, ""));
        QVERIFY(store.keyExists(RegRoot::CurrentUser, "A"));
        RegistryStore reread(storePath());
        QCOMPARE(reread.subKeys(RegRoot::CurrentUser, "A"), QStringList{"Sibling"});
    }

    // Deleting reports false both for a value that is already gone and for a key that never
    // existed; neither case is an error.
    void deleteValue()
    {
        RegistryStore store(storePath());
        store.writeInt(RegRoot::CurrentUser, "K", "One", 1);
        store.writeInt(RegRoot::CurrentUser, "K", "Two", 2);
        QVERIFY(store.deleteValue(RegRoot::CurrentUser, "k", "ONE"));
        QVERIFY(!store.deleteValue(RegRoot::CurrentUser, "K", "One"));
        QVERIFY(!store.deleteValue(RegRoot::CurrentUser, "Missing", "One"));
        QCOMPARE(store.valueNames(RegRoot::CurrentUser, "K"), QStringList{"Two"});
    }

    void readingCreatesNothing()
    {
        RegistryStore store(storePath());
        QVERIFY(!store.keyExists(RegRoot::CurrentUser, "Software"));
        QVERIFY(store.subKeys(RegRoot::CurrentUser, "Software").isEmpty());
        QVERIFY(!store.deleteValue(RegRoot::CurrentUser, "Software", "x"));
        // Look-ups, and deletions that find nothing, must not write. init removed the file, so its
        // presence here would prove a needless save.
        QVERIFY(!QFile::exists(storePath()));
    }

    void replaceValuesRewritesTheKey()
    {
        RegistryStore store(storePath());
        store.writeInt(RegRoot::CurrentUser, "List", "Old", 1);
        // The type is not set, so this relies on a new RegValue being a string; otherwise
        // readString below would return its default.
        RegValue first;
        first.text = "a";
        RegValue second;
        second.text = "b";
        // The given list becomes the key's whole content: Old disappears, and the order is that of
        // the list, Item1 before Item0, not that of the names.
        store.replaceValues(RegRoot::CurrentUser, "List", {{"Item1", second}, {"Item0", first}});
        QCOMPARE(store.valueNames(RegRoot::CurrentUser, "List"), (QStringList{"Item1", "Item0"}));
        QCOMPARE(store.readString(RegRoot::CurrentUser, "List", "item0"), QString("a"));
    }

    // Both stores are open on one file for the whole test. A store therefore has to notice changes
    // made after its last access, before reading and also before writing, as a save from stale
    // memory would undo the other's work.
    void changesOfAnotherWriterAreSeen()
    {
        RegistryStore first(storePath());
        RegistryStore second(storePath());
        first.writeString(RegRoot::CurrentUser, "K", "V", "one");
        QCOMPARE(second.readString(RegRoot::CurrentUser, "K", "V"), QString("one"));
        second.writeString(RegRoot::CurrentUser, "K", "V", "two");
        second.writeString(RegRoot::CurrentUser, "K", "W", "three");
        QCOMPARE(first.readString(RegRoot::CurrentUser, "K", "V"), QString("two"));
        first.writeString(RegRoot::CurrentUser, "K", "X", "four"); // must not drop W
        QCOMPARE(second.valueNames(RegRoot::CurrentUser, "K"), (QStringList{"V", "W", "X"}));
    }

    void writesLeaveNoTemporaryFiles()
    {
        RegistryStore store(storePath());
        for (int i = 0; i < 20; ++i)
            store.writeInt(RegRoot::CurrentUser, "K", QString::number(i), i);
        // Hidden files are listed as well, so that a temporary file with a leading dot is not
        // overlooked. The lock file is expected to remain next to the store.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"registry.xml", "registry.xml.lock"}));
    }

    // Two processes add 500 values each, and two threads of this process add 100 each, all to the
    // same key. Each save rewrites a shared file, so any gap between loading and saving would show
    // up as a missing value.
    void twoProcessesLoseNoValue()
    {
        const int count = 500;
        QProcess writers[2];
        for (int i = 0; i < 2; ++i) {
            // Passes the helper's output on to the test's own, so that its messages appear in the
            // log when it fails.
            writers[i].setProcessChannelMode(QProcess::ForwardedChannels);
            writers[i].start(PLATFORM_HELPER,
                             {"registry-write", storePath(), QString("p%1_").arg(i), QString::number(count)});
        }
        // This process writes too, through one object shared by two threads.
        RegistryStore store(storePath());
        // The lambda uses the store by reference, so the thread has to end before the store goes
        // out of scope.
        QThread* thread = QThread::create([&] {
            for (int i = 0; i < 100; ++i)
                store.writeInt(RegRoot::CurrentUser, "Software\\Race", QString("t%1").arg(i), i);
        });
        thread->start();
        for (int i = 0; i < 100; ++i)
            store.writeInt(RegRoot::CurrentUser, "Software\\Race", QString("m%1").arg(i), i);
        // No bound of our own on the waits: the writers' pace is the machine's
        // load, and a writer that hangs is caught by the test runner's limit.
        QVERIFY(thread->wait());
        // Must come after the wait, because destroying a QThread that is still running aborts the
        // program.
        delete thread;
        for (QProcess& writer : writers) {
            // The -1 switches off the default limit of 30 seconds. The exit status is checked
            // before the code, since the code means nothing after a crash.
            QVERIFY(writer.waitForFinished(-1));
            QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
            QCOMPARE(writer.exitCode(), 0);
        }
        RegistryStore reread(storePath());
        const QStringList names = reread.valueNames(RegRoot::CurrentUser, "Software\\Race");
        // Two times 500 from the processes plus 200 from the two threads makes 1200 distinct
        // names. The prefixes p0_, p1_, t and m keep them from overwriting each other.
        QCOMPARE(names.size(), 2 * count + 200);
        for (int p = 0; p < 2; ++p) {
            for (int i = 0; i < count; ++i)
                QCOMPARE(reread.readInt(RegRoot::CurrentUser, "Software\\Race",
                                        QString("p%1_%2").arg(p).arg(i), -1),
                         i);
        }
    }

    void damagedFileIsSetAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        // A null array is a marker, not content: the test then cuts the file written by the store
        // in half. An empty but non-null array is used as it is.
        QTest::newRow("truncated") << QByteArray();
        QTest::newRow("empty") << QByteArray("");
        // The explicit length of 9 keeps the leading NUL: two control bytes and the seven letters
        // of garbage.
        QTest::newRow("not XML") << QByteArray("\x00\x01garbage", 9);
        QTest::newRow("other document") << QByteArray("<?xml version=\"1.0\"?><html/>");
        // This and the next two rows are well-formed XML that breaks the store's own rules, so the
        // loader has to check types, numbers and root names and not rely on the parser alone.
        QTest::newRow("bad type") << QByteArray(
            "<registry><root name=\"HKEY_CURRENT_USER\"><value name=\"a\" "
            "type=\"qword\" data=\"1\"/></root></registry>");
        QTest::newRow("bad number") << QByteArray(
            "<registry><root name=\"HKEY_CURRENT_USER\"><value name=\"a\" "
            "type=\"dword\" data=\"x\"/></root></registry>");
        QTest::newRow("bad root") << QByteArray("<registry><root name=\"HKEY_USERS\"/></registry>");
        // A loader that descends one call per level could exhaust the stack here. The depth has to
        // be checked while reading, before the nesting gets that far.
        QTest::newRow("keys 100,000 deep") << QByteArray("<registry><root name=\"HKEY_CURRENT_USER\">") +
                                                  QByteArray("<key name=\"k\">").repeated(100000) +
                                                  QByteArray("</key>").repeated(100000) +
                                                  QByteArray("</root></registry>");
        // The # is a placeholder that is swapped for NUL afterwards, because a NUL inside the
        // literal would end the array early.
        QTest::newRow("NUL in an attribute name")
            << QByteArray("<registry><root name=\"HKEY_CURRENT_USER\"><value na#me=\"a\" type=\"dword\" "
                          "data=\"1\"/></root></registry>")
                   .replace('#', '\0');
        // One level more than the 64 that depthLimitHoldsForWritingToo stores and reads back, so
        // this row marks the exact border.
        QTest::newRow("keys 65 deep") << QByteArray("<registry><root name=\"HKEY_CURRENT_USER\">") +
                                             QByteArray("<key name=\"k\">").repeated(65) +
                                             QByteArray("</key>").repeated(65) +
                                             QByteArray("</root></registry>");
    }

    // Has a store write a valid file, replaces its content with the row's, and opens it again. The
    // damaged bytes must be kept unchanged under another name, the error must tell where, and the
    // same store object must remain usable.
    void damagedFileIsSetAside()
    {
        QFETCH(QByteArray, content);
        {
            RegistryStore store(storePath());
            // Fifty values make the file long enough for half of it to end in the middle of the
            // document.
            for (int i = 0; i < 50; ++i)
                store.writeString(RegRoot::CurrentUser, "Software\\Tavrin", QString("V%1").arg(i),
                                  "some text");
        }
        QFile file(storePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray whole = file.readAll();
        file.close();
        if (content.isNull())
            content = whole.left(whole.size() / 2);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();

        // Opening the store lies outside the try block, so the constructor must not throw; the
        // damage is reported by the first access. If nothing is thrown, the message stays empty
        // and the next check fails.
        RegistryStore store(storePath());
        QString message;
        try {
            store.readString(RegRoot::CurrentUser, "Software\\Tavrin", "V1");
        } catch (const RegistryError& error) {
            message = QString::fromUtf8(error.what());
        }
        QVERIFY2(message.contains(storePath()), qPrintable(message));
        const QStringList aside = QDir(m_dir.path()).entryList({"registry.xml.damaged-*"}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        // The message names both the original path and the copy, so that a user can find the old
        // data.
        QVERIFY2(message.contains(m_dir.filePath(aside.first())), qPrintable(message));
        QFile setAside(m_dir.filePath(aside.first()));
        QVERIFY(setAside.open(QIODevice::ReadOnly));
        QCOMPARE(setAside.readAll(), content);
        QVERIFY(!QFile::exists(storePath()));

        // The store goes on, empty, and writes a sound file again.
        QVERIFY(!store.keyExists(RegRoot::CurrentUser, "Software"));
        store.writeString(RegRoot::CurrentUser, "K", "V", "new");
        QCOMPARE(RegistryStore(storePath()).readString(RegRoot::CurrentUser, "K", "V"), QString("new"));
    }

    // Writing and loading must share one limit. If writing allowed a 65th level, the store would
    // produce a file that its next load sets aside as damaged.
    void depthLimitHoldsForWritingToo()
    {
        RegistryStore store(storePath());
        const QString deepest = QStringList(64, "k").join('\\');
        store.writeString(RegRoot::CurrentUser, deepest, "V", "kept");
        QCOMPARE(RegistryStore(storePath()).readString(RegRoot::CurrentUser, deepest, "V"), QString("kept"));
        QVERIFY_THROWS_EXCEPTION(RegistryError, store.createKey(RegRoot::CurrentUser, deepest + "\\k"));
        // The refused key must not remain in memory either, or a later save would write it after
        // all.
        QVERIFY(!store.keyExists(RegRoot::CurrentUser, deepest + "\\k"));
    }

    // 50,000 values in one key: the look-up per value must not walk the others.
    void keyWithManyValuesLoads()
    {
        // The values are written as one document by hand, as 50,000 separate saves would each
        // rewrite the whole file. Each value's number matches its name, so a wrong match is
        // noticed.
        const int count = 50000;
        QByteArray content("<registry><root name=\"HKEY_CURRENT_USER\"><key name=\"Big\">");
        for (int i = 0; i < count; ++i)
            content += QByteArray("<value name=\"Value") + QByteArray::number(i) +
                       "\" type=\"dword\" data=\"" + QByteArray::number(i) + "\"/>";
        content += "</key></root></registry>";
        QFile file(storePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        RegistryStore store(storePath());
        QCOMPARE(store.valueNames(RegRoot::CurrentUser, "Big").size(), count);
        QCOMPARE(store.readInt(RegRoot::CurrentUser, "big", "VALUE49999", -1), 49999);
        // Removing the first value moves the later ones up by one. Value1 must still be found
        // under its own name and Value0 not at all, so any look-up table has to follow the change.
        QVERIFY(store.deleteValue(RegRoot::CurrentUser, "Big", "value0"));
        QCOMPARE(store.readInt(RegRoot::CurrentUser, "Big", "Value1", -1), 1);
        QCOMPARE(store.readInt(RegRoot::CurrentUser, "Big", "Value0", -1), -1);
        // Overwrites Value2 under another spelling. The count stays at 49,999, which shows that no
        // second entry was added.
        store.writeInt(RegRoot::CurrentUser, "Big", "value2", 7);
        QCOMPARE(store.valueNames(RegRoot::CurrentUser, "Big").size(), count - 1);
        QCOMPARE(RegistryStore(storePath()).readInt(RegRoot::CurrentUser, "Big", "VALUE2", -1), 7);
    }

    // Here the first access is a write, to a file whose elements are never closed. The write must
    // fail and set the file aside instead of replacing it with one that holds just the new value.
    void damageFoundByWriterLosesNothing()
    {
        QFile file(storePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<registry><root name=\"HKEY_CURRENT_USER\">");
        file.close();
        RegistryStore store(storePath());
        QVERIFY_THROWS_EXCEPTION(RegistryError, store.writeString(RegRoot::CurrentUser, "K", "V", "x"));
        QCOMPARE(QDir(m_dir.path()).entryList({"registry.xml.damaged-*"}, QDir::Files).size(), 1);
    }
};

// Runs without a display, on a core application; this also serves the QProcess and QThread use
// above.
QTEST_GUILESS_MAIN(TestRegistryStore)
#include "tst_registrystore.moc"
