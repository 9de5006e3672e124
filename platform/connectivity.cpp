#include "connectivity.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace platform {

namespace {

// Route flags of the kernel's route tables.
constexpr quint32 routeUp = 0x0001;
constexpr quint32 routeReject = 0x0200;
constexpr quint32 routeLocal = 0x80000000; // a route to one of the machine's own addresses

bool ipv4HasRoute(const QString& text)
{
    // "Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT", a header line first.
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList fields =
            lines[i].split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (fields.size() < 8)
            continue;
        bool ok = false;
        const quint32 flags = fields[3].toUInt(&ok, 16);
        if (!ok || !(flags & routeUp) || (flags & routeReject) || fields[0] == QLatin1String("lo"))
            continue;
        // Destinations are in network byte order written as a little-endian number.
        const quint32 destination = fields[1].toUInt(&ok, 16);
        if (ok && (destination & 0xFF) == 127)
            continue;
        return true;
    }
    return false;
}

bool ipv6HasRoute(const QString& text)
{
    // "dest dest_len src src_len next_hop metric refcnt use flags iface", no header.
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const QStringList fields = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (fields.size() < 10 || fields[0].size() != 32)
            continue;
        bool ok = false;
        const quint32 flags = fields[8].toUInt(&ok, 16);
        if (!ok || !(flags & routeUp) || (flags & (routeReject | routeLocal)) ||
            fields[9] == QLatin1String("lo"))
            continue;
        const QString& destination = fields[0];
        const uint top = destination.left(4).toUInt(&ok, 16);
        const int prefixLength = fields[1].toInt(nullptr, 16);
        if (!ok)
            continue;
        const bool multicast = (top & 0xFF00) == 0xFF00 && prefixLength >= 8;                   // ff00::/8
        const bool linkLocal = (top & 0xFFC0) == 0xFE80 && prefixLength >= 10;                  // fe80::/10
        const bool loopback = destination == QLatin1String("00000000000000000000000000000001"); // ::1
        if (multicast || linkLocal || loopback)
            continue;
        return true;
    }
    return false;
}

QString readProcFile(const char* path)
{
    QFile file(QString::fromLatin1(path));
    // Files under /proc report no size; read them in one go to their end.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromLatin1(file.readAll());
}

} // namespace

bool hasNetworkRoute(const QString& ipv4Routes, const QString& ipv6Routes)
{
    return ipv4HasRoute(ipv4Routes) || ipv6HasRoute(ipv6Routes);
}

bool hasNetworkRoute()
{
    return hasNetworkRoute(readProcFile("/proc/net/route"), readProcFile("/proc/net/ipv6_route"));
}

} // namespace platform
