/*
 * Checks authenticated encryption by round trips and by deliberate damage. A value is sealed with
 * a random key and optional associated data, then opened again as bytes or as text. Opening gives
 * the plain bytes back only when key, associated data and sealed bytes all match, and otherwise
 * returns an empty optional. Sealing with a key of the wrong size throws instead, so callers meet
 * two different ways of failing.
 */
#include "platform/crypto.h"

#include <QtTest>

using platform::Crypto;
using platform::CryptoError;

class TestCrypto : public QObject
{
    Q_OBJECT

private slots:
    void sealOpensWithTheSameKey_data()
    {
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("associatedData");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("password") << QByteArray("s3cret!") << QByteArray();
        // The explicit length 4 keeps the leading NUL, at which a plain C string would end.
        QTest::newRow("binary with associated data")
            << QByteArray("\0\1\2\xff", 4) << QByteArray("project.lum");
        QTest::newRow("large") << QByteArray(100000, 'x') << QByteArray("ctx");
    }

    void sealOpensWithTheSameKey()
    {
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, associatedData);
        const QByteArray key = Crypto::randomKey();
        const QByteArray sealed = Crypto::seal(plain, key, associatedData);
        // Sealed data is one version byte, a 24 byte nonce, the cipher text, as long as the plain
        // text, and a 16 byte tag. "s3cret!" has 7 bytes and so seals to 48.
        QCOMPARE(sealed.size(), plain.size() + 1 + 24 + 16);
        // An empty array is contained in every array, and a very short one could turn up in random
        // bytes by chance, so short inputs skip this check.
        if (plain.size() >= 4)
            QVERIFY(!sealed.contains(plain));
        const auto opened = Crypto::open(sealed, key, associatedData);
        QVERIFY(opened);
        QCOMPARE(*opened, plain);
        const auto fromText =
            Crypto::openText(Crypto::sealToText(plain, key, associatedData), key, associatedData);
        QVERIFY(fromText);
        QCOMPARE(*fromText, plain);
    }

    void keysAndNoncesAreFresh()
    {
        const QByteArray key = Crypto::randomKey();
        QCOMPARE(key.size(), Crypto::KeySize);
        QVERIFY(key != Crypto::randomKey());
        // Equal input under an equal key must still differ, because each call draws a new nonce.
        QVERIFY(Crypto::seal("same", key) != Crypto::seal("same", key));
    }

    void anyChangeIsRefused_data()
    {
        // The positions rely on the 4 byte text "pass": byte 0 is the version, 1 to 24 the nonce,
        // 25 to 28 the cipher text and 29 to 44 the tag. A longer text would move the tag away
        // from 30.
        QTest::addColumn<int>("position"); // byte flipped; -1: cut the last byte; -2: empty
        QTest::newRow("version") << 0;
        QTest::newRow("nonce") << 5;
        QTest::newRow("cipher text") << 26;
        QTest::newRow("tag") << 30;
        QTest::newRow("truncated") << -1;
        QTest::newRow("empty") << -2;
    }

    void anyChangeIsRefused()
    {
        QFETCH(int, position);
        const QByteArray key = Crypto::randomKey();
        QByteArray sealed = Crypto::seal("pass", key);
        if (position >= 0)
            sealed[position] = char(sealed[position] ^ 0x01);
        else if (position == -1)
            sealed.chop(1);
        else
            sealed.clear();
        QVERIFY(!Crypto::open(sealed, key));
    }

    void wrongKeyOrContextIsRefused()
    {
        const QByteArray key = Crypto::randomKey();
        const QByteArray sealed = Crypto::seal("pass", key, "a");
        QVERIFY(!Crypto::open(sealed, Crypto::randomKey(), "a"));
        QVERIFY(!Crypto::open(sealed, key, "b"));
        QVERIFY(!Crypto::open(sealed, key.left(16), "a"));
        // Opening with a 16 byte key just fails, while sealing with one throws.
        QVERIFY_THROWS_EXCEPTION(CryptoError, Crypto::seal("pass", QByteArray(16, 'k')));
    }

    void textForm_data()
    {
        QTest::addColumn<QString>("change"); // how the text is altered
        QTest::newRow("unchanged") << "";
        QTest::newRow("blanks around") << "blanks";
        QTest::newRow("no prefix") << "prefix";
        QTest::newRow("bad base64") << "base64";
    }

    void textForm()
    {
        QFETCH(QString, change);
        const QByteArray key = Crypto::randomKey();
        QString text = Crypto::sealToText("pass", key);
        QVERIFY(text.startsWith("v1:"));
        if (change == "blanks")
            text = "  " + text + "\n";
        else if (change == "prefix")
            text = text.mid(3);
        else if (change == "base64")
            text.insert(6, "*");
        const auto opened = Crypto::openText(text, key);
        QCOMPARE(opened.has_value(), change.isEmpty() || change == "blanks");
        if (opened)
            QCOMPARE(*opened, QByteArray("pass"));
    }
};

QTEST_GUILESS_MAIN(TestCrypto)
#include "tst_crypto.moc"
