/*
 * Checks the decision whether this machine has a usable network route, made purely from the text
 * of the two Linux kernel route tables. Small builders put together IPv4 and IPv6 table text, a
 * data table pairs such texts with the expected answer, and one test feeds each pair to
 * hasNetworkRoute. The texts are passed in as strings, so the result does not depend on the
 * network of the machine that runs the tests.
 */
#include "platform/connectivity.h"

#include <QtTest>

using platform::hasNetworkRoute;

namespace {

const char* const ipv4Header =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT           \n";

QString ipv4(const char* rows)
{
    return QString::fromLatin1(ipv4Header) + QString::fromLatin1(rows);
}

// Takes length and flags as hexadecimal text, as the kernel prints them: "40" is a 64 bit prefix
// and "80" a full 128 bit address. The next hop stays zero in each row, so a gateway shows only in
// the flags.
QString ipv6Row(const char* destination, const char* length, const char* flags, const char* iface)
{
    // The inner arg pads the interface name on the left to 8 characters, so "lo" gets six leading
    // blanks and a parser must cope with runs of blanks.
    return QString("%1 %2 00000000000000000000000000000000 00 00000000000000000000000000000000 00000100 "
                   "00000001 00000000 %3 %4\n")
        .arg(destination, length, flags, QString("%1").arg(iface, 8));
}

// Lines every Linux machine has, even without any network.
QString ipv6Baseline()
{
    return ipv6Row("00000000000000000000000000000001", "80", "80200001", "lo") +
           ipv6Row("00000000000000000000000000000000", "00", "00200200", "lo");
}

} // namespace

class TestConnectivity : public QObject
{
    Q_OBJECT

private slots:
    void routes_data()
    {
        QTest::addColumn<QString>("ipv4Routes");
        QTest::addColumn<QString>("ipv6Routes");
        QTest::addColumn<bool>("expected");
        QTest::newRow("nothing readable") << ""
                                          << "" << false;
        QTest::newRow("loopback only") << ipv4("") << ipv6Baseline() << false;
        QTest::newRow("IPv4 default route")
            << ipv4("eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
                    "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n")
            << ipv6Baseline() << true;
        // Addresses are in little-endian hex: 0001A8C0 is 192.168.1.0. A directly connected
        // network counts as a route even with no gateway.
        QTest::newRow("IPv4 LAN without gateway")
            << ipv4("wlan0\t0001A8C0\t00000000\t0001\t0\t0\t600\t00FFFFFF\t0\t0\t0\n") << "" << true;
        // Differs from the LAN row above mainly in the flags: 0000 lacks the lowest bit, which
        // marks a route as up.
        QTest::newRow("IPv4 route down")
            << ipv4("docker0\t000011AC\t00000000\t0000\t0\t0\t0\t0000FFFF\t0\t0\t0\n") << "" << false;
        QTest::newRow("IPv4 reject route")
            << ipv4("eth0\t00000000\t00000000\t0201\t0\t0\t0\t00000000\t0\t0\t0\n") << "" << false;
        QTest::newRow("IPv4 through lo")
            << ipv4("lo\t0000007F\t00000000\t0001\t0\t0\t0\t000000FF\t0\t0\t0\n") << "" << false;
        QTest::newRow("interface up, IPv6 link-local and multicast only")
            << ipv4("")
            << ipv6Baseline() + ipv6Row("fe800000000000000000000000000000", "40", "00000001", "eth0") +
                   ipv6Row("fe8000000000000000fc00fffe000001", "80", "80200001", "eth0") +
                   ipv6Row("ff000000000000000000000000000000", "08", "00000001", "eth0")
            << false;
        QTest::newRow("IPv6 default route")
            << ipv4("")
            << ipv6Baseline() + ipv6Row("00000000000000000000000000000000", "00", "00000403", "eth0") << true;
        QTest::newRow("IPv6 global prefix")
            << ipv4("") << ipv6Row("20010db8000000000000000000000000", "40", "00000001", "eth0") << true;
        // The same global range as the row above, but as a /128 entry for the machine's own
        // address, which leads nowhere else.
        QTest::newRow("IPv6 own address only")
            << ipv4("") << ipv6Row("20010db8000000000000000000000002", "80", "80200001", "eth0") << false;
        QTest::newRow("garbage") << "x\ny z\n"
                                 << "not a route table\n"
                                 << false;
    }

    void routes()
    {
        QFETCH(QString, ipv4Routes);
        QFETCH(QString, ipv6Routes);
        QFETCH(bool, expected);
        QCOMPARE(hasNetworkRoute(ipv4Routes, ipv6Routes), expected);
    }
};

QTEST_GUILESS_MAIN(TestConnectivity)
#include "tst_connectivity.moc"
