// Stands in for another process of the program in the platform tests:
//   platformhelper registry-write <file> <prefix> <count>
//   platformhelper secret-write <folder> <prefix> <count>
//   platformhelper lines <count>      numbered lines, odd ones on stderr
//   platformhelper env <name>         prints the variable
//   platformhelper stdin              reports how reading standard input ends
//   platformhelper grandchild <pidfile>  starts a sleeping child, writes its pid, sleeps
#include "platform/registrystore.h"
#include "platform/secretstore.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char** argv)
{
    const QByteArray command = argc > 1 ? argv[1] : "";
    if (command == "registry-write" && argc == 5) {
        platform::RegistryStore store(QString::fromLocal8Bit(argv[2]));
        const QString prefix = QString::fromLocal8Bit(argv[3]);
        const int count = std::atoi(argv[4]);
        for (int i = 0; i < count; ++i)
            store.writeInt(platform::RegRoot::CurrentUser, QStringLiteral("Software\\Race"),
                           prefix + QString::number(i), i);
        return 0;
    }
    if (command == "secret-write" && argc == 5) {
        const auto store = platform::SecretStore::openFileStore(QString::fromLocal8Bit(argv[2]));
        const QString prefix = QString::fromLocal8Bit(argv[3]);
        const int count = std::atoi(argv[4]);
        for (int i = 0; i < count; ++i)
            store->write(prefix + QString::number(i), QString::number(i));
        return 0;
    }
    if (command == "lines" && argc == 3) {
        const int count = std::atoi(argv[2]);
        for (int i = 0; i < count; ++i) {
            std::FILE* out = i % 2 ? stderr : stdout;
            std::fprintf(out, "line %d\n", i);
            std::fflush(out);
        }
        return 3;
    }
    if (command == "env" && argc == 3) {
        std::printf("%s", qgetenv(argv[2]).constData());
        return 0;
    }
    if (command == "stdin") {
        char buffer[16];
        const ssize_t got = ::read(0, buffer, sizeof buffer);
        std::printf(got == 0 ? "eof" : got < 0 ? "error" : "data");
        return 0;
    }
    if (command == "grandchild" && argc == 3) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        QFile pidFile(QString::fromLocal8Bit(argv[2]));
        if (!pidFile.open(QIODevice::WriteOnly))
            return 2;
        pidFile.write(QByteArray::number(child));
        pidFile.close();
        ::sleep(30);
        return 0;
    }
    std::fprintf(stderr, "unknown command\n");
    return 64;
}
