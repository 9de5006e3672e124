#pragma once
// What the code tab tests share: the sample working folder copied into the
// test's scratch folder, settings of an offline start on it, and a window on a
// fresh copy of the sample project.

#include "app/mainform.h"
#include "platform/registrystore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace codetabfixture {

inline bool copyFolder(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        return false;
    for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir() ? !copyFolder(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

// The sample working folder of the format tests, copied to the folder.
inline bool copySampleWorkingFolder(const QString& to)
{
    return copyFolder(qEnvironmentVariable("TAVRIN_SOURCE_DIR") + QStringLiteral("/tests/data/formats/work"),
                      to);
}

inline void resetSettings(const QString& workingFolder)
{
    const QString general = QStringLiteral("Settings\\General");
    auto& store = platform::RegistryStore::instance();
    store.deleteKey(platform::RegRoot::CurrentUser, tavrin::TMainForm::settingsPath());
    store.writeString(platform::RegRoot::CurrentUser, tavrin::TMainForm::settingsPath() + general,
                      QStringLiteral("IsConnectedToInternet"), QStringLiteral("False"));
    store.writeString(platform::RegRoot::CurrentUser, tavrin::TMainForm::settingsPath() + general,
                      QStringLiteral("GitPath"), workingFolder);
}

// A window without a browser engine, offline, on a fresh copy of the project
// (scripts stored by one test do not reach the next).
inline std::unique_ptr<tavrin::TMainForm> openWindow(tavrin::MainFormServices services,
                                                     const QString& project, const QString& scratch)
{
    services.webEngineAvailable = [] { return false; };
    services.systemOnline = [] { return false; };
    services.exitProgram = [](int) {};
    auto form = std::make_unique<tavrin::TMainForm>(services);
    const QString file = QDir(scratch).filePath(QStringLiteral("run/demo.lum"));
    QFile::remove(file);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile::copy(project, file);
    form->OpenProjFile(file, 0);
    return form;
}

} // namespace codetabfixture
