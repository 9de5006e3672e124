// Loads a registry store file whose one key holds many values, then reads one of them, and prints
// the times, for comparison between versions. Figures only; it never fails on a time.
//
//     bench_registrystore [values]

#include "platform/registrystore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using platform::RegistryStore;
using platform::RegRoot;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 50000;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("registry.xml"));

    QByteArray content("<registry><root name=\"HKEY_CURRENT_USER\"><key name=\"Big\">");
    for (int i = 0; i < count; ++i)
        content += QByteArray("<value name=\"Value") + QByteArray::number(i) +
                   "\" type=\"string\" data=\"text " + QByteArray::number(i) + "\"/>";
    content += "</key></root></registry>";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return 1;
    file.close();

    QElapsedTimer timer;
    timer.start();
    RegistryStore store(path);
    const QString last = store.readString(RegRoot::CurrentUser, QStringLiteral("Big"),
                                          QStringLiteral("Value%1").arg(count - 1));
    const qint64 loadMs = timer.elapsed();
    timer.restart();
    store.writeString(RegRoot::CurrentUser, QStringLiteral("Big"), QStringLiteral("Extra"),
                      QStringLiteral("x"));
    const qint64 writeMs = timer.elapsed();
    std::printf("values %d, file %lld bytes: load and read %lld ms, write one value %lld ms (%s)\n", count,
                static_cast<long long>(content.size()), static_cast<long long>(loadMs),
                static_cast<long long>(writeMs), qPrintable(last));
    return 0;
}
