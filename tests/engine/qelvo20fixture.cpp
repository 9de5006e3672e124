// qelvo20fixture <file.lum>: writes the standard fixture project, so that tests which reach the
// engine only through the COM runtime (and must not link it) have a realistic project to load.

#include "fixturebuilder.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    QTextStream errors(stderr);
    if (arguments.size() != 2) {
        errors << "Usage: qelvo20fixture <file.lum>\n";
        return 2;
    }
    qelvo::FEN fen;
    qelvo::FixtureBuilder::buildStandardProject(fen);
    if (!fen.Save(arguments.at(1))) {
        errors << fen.ProjErr() << '\n';
        return 1;
    }
    return 0;
}
