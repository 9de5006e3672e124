/*
 * Masks secrets in two passes: first the values the caller knows, then whatever looks like a
 * password by its place in a connection string or URL. The second pass needs no list, so it also
 * works when no secrets are given.
 */
#include "scrub.h"

#include <QRegularExpression>

namespace data {

namespace {

const QString mask = QStringLiteral("***");

QString maskConnectionAttributes(QString text)
{
    // key = {value with ;} | 'value' | "value" | value up to ; or blank
    static const QRegularExpression attribute(
        QStringLiteral(
            R"((\b(?:pwd|password|passwd|encryptionkey|encryption\s*key|proxypassword|sslpassword)\s*=\s*))"
            R"((\{(?:[^}]|\}\})*\}|'(?:[^']|'')*'|"(?:[^"]|"")*"|[^;\s]*))"),
        QRegularExpression::CaseInsensitiveOption);
    // The first group puts the attribute name and equals sign back, so "Server=a;PWD={x;y};"
    // becomes "Server=a;PWD=***;". The braced form is tried before the plain one, which would stop
    // at the inner semicolon.
    text.replace(attribute, QStringLiteral("\\1") + mask);
    static const QRegularExpression urlPassword(QStringLiteral(R"((://[^/\s:@]*:)[^@\s/]*@)"));
    text.replace(urlPassword, QStringLiteral("\\1") + mask + QLatin1Char('@'));
    return text;
}

} // namespace

QString scrubSecrets(const QString& text, const QStringList& secrets)
{
    QString result = text;
    QStringList ordered = secrets;
    // Longer secrets first, so that a secret containing another is masked whole.
    std::sort(ordered.begin(), ordered.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& secret : ordered) {
        // An empty text matches between characters and would scatter masks through the message.
        if (secret.isEmpty())
            continue;
        if (secret.size() >= 4) {
            result.replace(secret, mask);
        } else {
            const QRegularExpression alone(QStringLiteral("(?<![\\w])") + QRegularExpression::escape(secret) +
                                           QStringLiteral("(?![\\w])"));
            result.replace(alone, mask);
        }
    }
    return maskConnectionAttributes(result);
}

} // namespace data
