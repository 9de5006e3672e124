/*
 * Turns a server's version text into one number that can be compared, with two digits each for
 * minor and release. Both entry points split the text with splitVersionText, pad it to three parts
 * and let compose build the number. ServerVersionFromText takes the leading digits of each part
 * and reads a part without digits as 0, while RemoteServerVersion refuses a major or minor part
 * that is not wholly a number.
 */
#include "schemareader/core/serverversion.h"

#include <limits>

namespace orlenta {

namespace {

bool isSeparatorBlank(QChar c)
{
    return c.unicode() <= 0x20;
}

bool isDecimalDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

VersionNumber failure(const QString& message)
{
    VersionNumber result;
    result.error = message;
    return result;
}

VersionNumber compose(qint64 major, qint64 minor, qint64 release, const QString& text)
{
    // Formatted as text first: a part above 99 widens the number ("%.2d" is a
    // minimum width), exactly as the stored numbers have always been formed.
    const QString digits = QString::asprintf("%lld%.2lld%.2lld", major, minor, release);
    // 5, 7 and 33 give "50733". Digits that exceed 32 bits become an error, not a wrapped number.
    bool ok = false;
    const qint32 number = digits.toInt(&ok);
    if (!ok) {
        return failure(QStringLiteral("The server version \"%1\" does not give a version number.").arg(text));
    }
    VersionNumber result;
    result.ok = true;
    result.number = number;
    return result;
}

// The value of the leading decimal digits, read as long as it fits in 32 bits.
qint64 leadingNumber(const QString& part)
{
    qint64 value = 0;
    for (const QChar c : part) {
        if (!isDecimalDigit(c)) {
            break;
        }
        const qint64 next = value * 10 + (c.unicode() - '0');
        // The digit that would pass the limit is dropped with all after it: "2147483648" gives
        // 214748364.
        if (next > std::numeric_limits<qint32>::max()) {
            break;
        }
        value = next;
    }
    return value;
}

} // namespace

// Blanks and dots both separate, so "5.7 33" gives three parts, and "5..7" gives an empty one in
// the middle. A quoted part may contain either.
QStringList splitVersionText(const QString& text)
{
    QStringList parts;
    qsizetype i = 0;
    const qsizetype size = text.size();
    while (i < size && isSeparatorBlank(text.at(i))) {
        ++i;
    }
    while (i < size) {
        QString part;
        if (text.at(i) == QLatin1Char('"')) {
            ++i;
            while (i < size) {
                if (text.at(i) == QLatin1Char('"')) {
                    // A doubled quote inside quotes stands for one quote character and does not
                    // end the part.
                    if (i + 1 < size && text.at(i + 1) == QLatin1Char('"')) {
                        part += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                part += text.at(i);
                ++i;
            }
        } else {
            while (i < size && !isSeparatorBlank(text.at(i)) && text.at(i) != QLatin1Char('.')) {
                part += text.at(i);
                ++i;
            }
        }
        parts.append(part);
        while (i < size && isSeparatorBlank(text.at(i))) {
            ++i;
        }
        if (i < size && text.at(i) == QLatin1Char('.')) {
            ++i;
            // A dot at the very end still opens a part, so "5." gives "5" and an empty text.
            if (i == size) {
                parts.append(QString());
            }
            while (i < size && isSeparatorBlank(text.at(i))) {
                ++i;
            }
        }
    }
    return parts;
}

VersionNumber ServerVersionFromText(const QString& text)
{
    QStringList parts = splitVersionText(text);
    while (parts.size() < 3) {
        parts.append(QStringLiteral("0"));
    }
    return compose(leadingNumber(parts.at(0)), leadingNumber(parts.at(1)), leadingNumber(parts.at(2)), text);
}

VersionNumber RemoteServerVersion(const QString& text)
{
    // An empty version is accepted and keeps the default number, unlike a malformed one.
    if (text.isEmpty()) {
        VersionNumber none;
        none.ok = true;
        return none;
    }
    QStringList parts = splitVersionText(text);
    while (parts.size() < 3) {
        parts.append(QStringLiteral("00"));
    }
    QString release = parts.at(2);
    // Keeps at most two leading digits: "33-log" gives 33, "7rc" gives 7 and "beta" gives 00. The
    // toInt below therefore sees digits only.
    if (release.size() >= 2 && isDecimalDigit(release.at(0)) && isDecimalDigit(release.at(1))) {
        release.truncate(2);
    } else if (!release.isEmpty() && isDecimalDigit(release.at(0))) {
        release.truncate(1);
    } else {
        release = QStringLiteral("00");
    }

    // The whole part must be a number here, so "8.0b.1" fails although its release is fine.
    bool majorOk = false;
    bool minorOk = false;
    const qint32 major = parts.at(0).toInt(&majorOk);
    const qint32 minor = parts.at(1).toInt(&minorOk);
    if (!majorOk || !minorOk) {
        return failure(QStringLiteral("The server version \"%1\" is not a version number.").arg(text));
    }
    return compose(major, minor, release.toInt(), text);
}

} // namespace orlenta
