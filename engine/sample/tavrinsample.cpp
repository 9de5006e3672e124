// tavrin-sample [--rebuild] [folder]: makes the sample database and project in the folder (see
// sampleproject.h; by default the folder Tavrin2023/Sample of the user's documents folder) and
// prints the project's path. The schema reader must be registered (regsvr libOrlenta.so), as for the
// program itself.

#include "sampleproject.h"

#include "platform/shellfolders.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tavrin-sample"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Makes the sample database sample.db and the sample project sample.lum in a folder and "
        "prints the project's path. An existing sample project is left as it is."));
    parser.addHelpOption();
    const QCommandLineOption rebuild(
        QStringLiteral("rebuild"),
        QStringLiteral("Build the database and the project again, replacing them."));
    parser.addOption(rebuild);
    parser.addPositionalArgument(
        QStringLiteral("folder"),
        QStringLiteral("Where the sample goes (default: Tavrin2023/Sample in the documents folder)."),
        QStringLiteral("[folder]"));
    parser.process(application);
    if (parser.positionalArguments().size() > 1) {
        std::fputs(qPrintable(parser.helpText()), stderr);
        return 2;
    }
    QString error;
    QString folder = parser.positionalArguments().value(0);
    if (folder.isEmpty()) {
        const QString documents = platform::shellFolderPath(platform::ShellFolder::Documents, &error);
        if (documents.isEmpty()) {
            std::fprintf(stderr, "tavrin-sample: no documents folder: %s\n", qPrintable(error));
            return 1;
        }
        folder = QDir(documents).filePath(QStringLiteral("Tavrin2023/Sample"));
    }
    const QString project = qelvo::SampleProject::create(folder, parser.isSet(rebuild), &error);
    if (project.isEmpty()) {
        std::fprintf(stderr, "tavrin-sample: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("%s\n", qPrintable(project));
    return 0;
}
