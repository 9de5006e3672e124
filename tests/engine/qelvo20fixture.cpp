// qelvo20fixture <file.lum>: writes the standard fixture project, so that tests which reach the
// engine only through the COM runtime (and must not link it) have a realistic project to load.

#include "fixturebuilder.h"
#include "fixturetool.h"

int main(int argc, char** argv)
{
    return tavrin::test::runFixtureTool(
        argc, argv, 1, "qelvo20fixture <file.lum>", [](const QStringList& arguments) {
            tavrin::test::saveFixtureProject(arguments.at(1), qelvo::FixtureBuilder::buildStandardProject);
        });
}
