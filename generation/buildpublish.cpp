/*
 * Builds argument lists for the dotnet command line from the publish settings, renders such lists
 * as batch text, and checks ports, addresses and folders. Nothing here starts a process or keeps
 * state. The order fixed in buildSteps is the order buildScript writes, one line per step. The
 * folder check answers with a message instead of a flag, and an empty message means that clearing
 * is allowed.
 */
#include "buildpublish.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace tavrin {

QString publishOutputFolder(const QString& output)
{
    QString folder = output.trimmed();
    // The size test keeps the last character, so "/" stays "/" instead of becoming empty, while
    // "out//" becomes "out".
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    return folder;
}

QList<QStringList> buildSteps(bool trustCertificate, bool publish, const PublishSettings& settings)
{
    QList<QStringList> steps{{QStringLiteral("--info")}, {QStringLiteral("build")}};
    if (trustCertificate)
        steps.append({QStringLiteral("dev-certs"), QStringLiteral("https"), QStringLiteral("--trust")});
    if (!publish)
        return steps;
    QStringList step{QStringLiteral("publish")};
    const auto add = [&step](const char* option, const QString& value) {
        // A blank value drops the option too; left alone, the option would take the next argument
        // as its value.
        if (!value.trimmed().isEmpty())
            step << QString::fromLatin1(option) << value.trimmed();
    };
    const QString output = publishOutputFolder(settings.output);
    if (!output.isEmpty())
        step << QStringLiteral("-o") << output;
    add("-c", settings.configuration);
    add("-f", settings.framework);
    add("-r", settings.runtime);
    steps.append(step);
    return steps;
}

QByteArray buildScript(const QList<QStringList>& steps)
{
    QByteArray text;
    for (const QStringList& step : steps) {
        QString line = QStringLiteral("dotnet");
        for (const QString& argument : step)
            line += QLatin1Char(' ') + (argument.contains(QLatin1Char(' '))
                                            ? QLatin1Char('"') + argument + QLatin1Char('"')
                                            : argument);
        text += line.toLocal8Bit() + "\r\n";
    }
    return text;
}

int httpSysPort(const QString& text)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    // Text such as "0", "70000" or "80a" gives 5000.
    return ok && port > 0 && port <= 65535 ? port : 5000;
}

QString siteAddress(int port, const QString& areaName)
{
    QString address = QStringLiteral("http://localhost:") + QString::number(port);
    if (!areaName.trimmed().isEmpty())
        address += QLatin1Char('/') + areaName.trimmed();
    return address;
}

bool isWebAddress(const QString& text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

QString refuseToClearPublishFolder(const QString& folder, const QString& projectFolder)
{
    const QFileInfo info(folder);
    // canonicalFilePath resolves symbolic links but gives an empty string for a missing path, so a
    // folder that does not exist yet is compared by its cleaned absolute path.
    const QString target =
        info.exists() ? info.canonicalFilePath() : QDir::cleanPath(info.absoluteFilePath());
    const QString project = QFileInfo(projectFolder).canonicalFilePath();
    const QString home = QFileInfo(QDir::homePath()).canonicalFilePath();
    // The added slash makes the prefix end at a folder name: with target /srv/app, /srv/app/web
    // lies inside but /srv/app2 does not. The root needs its own test, because "/" plus a slash is
    // a prefix of no canonical path.
    const auto above = [&target](const QString& inner) {
        return !inner.isEmpty() && (inner == target || inner.startsWith(target + QLatin1Char('/')) ||
                                    target == QLatin1String("/"));
    };
    if (target.isEmpty() || target == QLatin1String("/") || target == home || above(project) || above(home))
        return QStringLiteral("The output folder ") + folder +
               QStringLiteral(" is the root, the home folder, the project folder or a folder above them; "
                              "it is not cleared.");
    return {};
}

} // namespace tavrin
