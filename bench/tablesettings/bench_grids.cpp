// Times the tables grid's refresh (ShowTableGrid) on a project of 1,000 tables and the fields grid's
// fill (ShowFieldGrid) on a table of 200 fields, through the engine as the program reaches it (its
// library registered with regsvr in a registry store of its own, created by class id). Figures only;
// it never fails on a time. The tree and the tables grid together are set beside the engine's Load of
// the same project.
//
//     QT_QPA_PLATFORM=offscreen TAVRIN_BIN_DIR=<build>/bin bench_grids [tables] [fields]

#include "bench/registeredproject.h"
#include "fixturebuilder.h"
#include "scriptedprompter.h"

#include "app/enginefactory.h"
#include "app/fieldsgridarea.h"
#include "app/mainform.h"
#include "app/tablesgridarea.h"
#include "database/pane/clientobjecttreeengine.h"
#include "database/pane/databasepane.h"
#include "engine/client/comenginefactory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

void build(qelvo::FEN& fen, int tables, int fields)
{
    qelvo::FixtureBuilder b(fen, QStringLiteral("GridBenchmark"));
    const qelvo::FieldKind kinds[] = {qelvo::FieldKind::Integer,  qelvo::FieldKind::Text,
                                      qelvo::FieldKind::DateTime, qelvo::FieldKind::Decimal,
                                      qelvo::FieldKind::Boolean,  qelvo::FieldKind::Memo};
    b.table(QStringLiteral("Wide"));
    b.currentTable()->setTblSeq(0);
    for (int f = 1; f <= fields; ++f) {
        b.field(QStringLiteral("Field%1").arg(f, 3, 10, QLatin1Char('0')), kinds[f % 6], 50);
        if (f == 1)
            b.primaryKey().autoIncrement();
    }
    for (int t = 1; t < tables; ++t) {
        b.table(QStringLiteral("Table%1").arg(t, 4, 10, QLatin1Char('0')));
        b.currentTable()->setTblSeq(t);
        for (int f = 1; f <= 10; ++f) {
            b.field(QStringLiteral("Field%1").arg(f, 2, 10, QLatin1Char('0')), kinds[f % 6], 50);
            if (f == 1)
                b.primaryKey().autoIncrement();
            if (f == 3)
                b.currentField()->setFldOrderBy(1);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir temporary;
    bench::useOwnRegistry(temporary);
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int tables = args.size() > 1 ? args[1].toInt() : 1000;
    const int fields = args.size() > 2 ? args[2].toInt() : 200;

    const QString file = bench::saveRegisteredProject(temporary, QStringLiteral("grids.lum"),
                                                      [&](qelvo::FEN& fen) { build(fen, tables, fields); });
    if (file.isEmpty())
        return 1;
    qelvo20::client::ComEngineFactory factory;
    qelvo20::client::EngineApp engineApp = factory.create();
    QElapsedTimer loadTimer;
    loadTimer.start();
    const bool loaded = engineApp.Load(file, false);
    const double loadMs = bench::ms(loadTimer);
    if (!loaded) {
        std::fprintf(stderr, "load failed: %s\n", qPrintable(engineApp.ProjErr()));
        return 1;
    }
    ScriptedPrompter prompter;
    tavrin::UnavailableEngineFactory unavailable;
    tavrin::MainFormServices services;
    services.prompter = &prompter;
    services.engineFactory = &unavailable;
    services.webEngineAvailable = [] { return false; };
    services.systemOnline = [] { return false; };
    services.exitProgram = [](int) {};
    services.runDialog = [](QDialog&) { return 0; };
    double browseMs = 0;
    double tablesMs = 0;
    double fieldsMs = 0;
    {
        tavrin::TMainForm form(services);
        tavrin::DatabasePane& pane = tavrin::DatabasePane::of(form);
        auto engine = std::make_shared<tavrin::ClientObjectTreeEngine>(engineApp);
        pane.setEngine(engine);
        QElapsedTimer timer;
        timer.start();
        pane.BrowseData();
        browseMs = bench::ms(timer);
        engine->setCurrentTable(QStringLiteral("Table0001"));
        timer.restart();
        form.tablesGrid().ShowTableGrid();
        tablesMs = bench::ms(timer);
        timer.restart();
        form.fieldsGrid().ShowFieldGrid(QStringLiteral("Wide"), true);
        fieldsMs = bench::ms(timer);
    }
    engineApp = {};
    std::printf("grids: %d objects, %d fields in the wide table\n", tables, fields);
    std::printf("  BrowseData     %10.1f ms\n", browseMs);
    std::printf("  ShowTableGrid  %10.1f ms\n", tablesMs);
    std::printf("  ShowFieldGrid  %10.1f ms\n", fieldsMs);
    // Opening a project fills the pane's tree and the tables grid's rows (BrowseData); showing the tables
    // grid refreshes those rows and fits the columns. Both beside the engine's Load.
    std::printf("  engine Load    %10.1f ms\n", loadMs);
    std::printf("  BrowseData = %.2f x Load (the project shows)\n", browseMs / loadMs);
    std::printf("  BrowseData + ShowTableGrid = %.2f x Load\n", (browseMs + tablesMs) / loadMs);
    return 0;
}
