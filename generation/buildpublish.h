#pragma once
// What building, publishing and browsing a generated site are made of: the
// .NET CLI steps, the batch file that records them, the local address of the
// site and the checks that guard the publish folder and the testing address.

#include <QList>
#include <QString>
#include <QStringList>

namespace tavrin {

struct PublishSettings
{
    QString output;        // folder behind -o
    QString configuration; // behind -c
    QString framework;     // behind -f
    QString runtime;       // behind -r
};

// The dotnet steps in their order, each an argument list for "dotnet".
QList<QStringList> buildSteps(bool trustCertificate, bool publish, const PublishSettings& settings);

// The steps as the lines of build.bat, CR LF after each; an argument with a
// blank goes in double quotes.
QByteArray buildScript(const QList<QStringList>& steps);

// The publish output as it is passed: trimmed, without trailing delimiters.
QString publishOutputFolder(const QString& output);

// The local port of the site: the text when it is a whole number above 0,
// else 5000.
int httpSysPort(const QString& text);

// http://localhost:<port>, followed by "/" and the area when there is one.
QString siteAddress(int port, const QString& areaName);

// Only web addresses are opened as a testing address.
bool isWebAddress(const QString& text);

// Why the publish folder must not be cleared (empty when it may): the root,
// the home folder, the project folder and any folder above it are never
// cleared.
QString refuseToClearPublishFolder(const QString& folder, const QString& projectFolder);

} // namespace tavrin
