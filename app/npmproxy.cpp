/*
 * Turns the stored proxy settings into what npm and the program's own requests need. For npm,
 * hostAndPort checks the address and completes the port, and both URL builders start from its
 * result, so one unusable address empties both. SetNpmProxy first asks npm what it has stored,
 * then decides whether to write, and returns the login data as environment variables.
 * ApplyProxySettings stands apart and builds a Qt proxy straight from the settings.
 */
#include "npmproxy.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace tavrin {

int ProxyPortNumber(const ProxySettings& settings)
{
    // An empty or non-numeric text leaves ok false. " 3128 " gives 3128, while "", "0" and "70000"
    // all give 8080.
    bool ok = false;
    const int port = settings.port.trimmed().toInt(&ok);
    return ok && port > 0 && port <= 65535 ? port : 8080;
}

bool IsProxyAddress(const QString& address)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(?:[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?(?:\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*)"
        R"(|\[[0-9A-Fa-f:.]+\])(?::(\d{1,5}))?$)"));
    const QRegularExpressionMatch match = pattern.match(address);
    if (!match.hasMatch())
        return false;
    const QString port = match.captured(1);
    // Five digits reach 99999, so the range needs its own test: "host:70000" matches the pattern
    // but is refused here.
    return port.isEmpty() || (port.toInt() > 0 && port.toInt() <= 65535);
}

namespace {

QString hostAndPort(const ProxySettings& settings)
{
    const QString address = settings.address.trimmed();
    if (address.isEmpty() || !IsProxyAddress(address))
        return {};
    // Anchored at the end, so the colons inside "[::1]" are not taken for a port.
    static const QRegularExpression ownPort(QStringLiteral(R"(:\d+$)"));
    if (ownPort.match(address).hasMatch())
        return address;
    return address + u':' + QString::number(ProxyPortNumber(settings));
}

// The encoded bytes are plain ASCII, which makes fromLatin1 lossless. A password "a@b" becomes
// "a%40b" and cannot be mistaken for the separator before the host.
QString encoded(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

QString NpmProxyUrl(const ProxySettings& settings)
{
    const QString target = hostAndPort(settings);
    return target.isEmpty() ? QString() : QStringLiteral("//") + target;
}

QString NpmCredentialUrl(const ProxySettings& settings)
{
    const QString target = hostAndPort(settings);
    const QString user = settings.userName.trimmed();
    const QString password = settings.password.trimmed();
    if (target.isEmpty() || user.isEmpty() || password.isEmpty())
        return {};
    return QStringLiteral("//") + encoded(user) + u':' + encoded(password) + u'@' + target;
}

platform::ProcessRunner::Environment SetNpmProxy(const ProxySettings& settings, const NpmCall& npm)
{
    const QStringList query{QStringLiteral("config"), QStringLiteral("get"), QStringLiteral("proxy")};
    platform::ProcessRunner::Environment environment;
    if (settings.address.trimmed().isEmpty()) {
        if (npm(query).output.trimmed() != QLatin1String("null")) {
            npm({QStringLiteral("config"), QStringLiteral("delete"), QStringLiteral("proxy")});
            npm({QStringLiteral("config"), QStringLiteral("delete"), QStringLiteral("https-proxy")});
        }
        return environment;
    }
    const QString url = NpmProxyUrl(settings);
    // An address that is no host name leaves npm's configuration as it is.
    if (url.isEmpty())
        return environment;
    if (!npm(query).output.contains(url, Qt::CaseInsensitive)) {
        npm({QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("proxy"),
             QStringLiteral("http:") + url});
        npm({QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("https-proxy"),
             QStringLiteral("http:") + url});
    }
    const QString credentials = NpmCredentialUrl(settings);
    if (!credentials.isEmpty()) {
        // npm ranks npm_config_ variables above its configuration files, so these win over the
        // stored URL without a login.
        environment.insert(QStringLiteral("npm_config_proxy"), QStringLiteral("http:") + credentials);
        environment.insert(QStringLiteral("npm_config_https_proxy"), QStringLiteral("http:") + credentials);
    }
    return environment;
}

bool IsNpmProgram(const QString& program)
{
    const QString name = QFileInfo(program).completeBaseName().toLower();
    return name == QLatin1String("npm") || name == QLatin1String("npx");
}

QNetworkProxy ApplyProxySettings(const ProxySettings& settings)
{
    if (settings.address.isEmpty())
        return QNetworkProxy(QNetworkProxy::DefaultProxy);
    QNetworkProxy proxy(QNetworkProxy::HttpProxy, settings.address, quint16(ProxyPortNumber(settings)));
    // The request layer knows no separate domain: it goes before the user name,
    // the way Windows proxies expect it.
    proxy.setUser(settings.domain.isEmpty() || settings.userName.isEmpty()
                      ? settings.userName
                      : settings.domain + u'\\' + settings.userName);
    proxy.setPassword(settings.password);
    return proxy;
}

} // namespace tavrin
