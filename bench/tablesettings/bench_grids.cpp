// Times the tables grid's refresh (ShowTableGrid) on a project of 1,000 tables and the fields grid's
// fill (ShowFieldGrid) on a table of 200 fields, through the engine as the program reaches it (its
// library registered with regsvr in a registry store of its own, created by class id). Figures only;
// it never fails on a time. The tree and the tables grid together are set beside the engine's Load of
// the same project.
//
//     QT_QPA_PLATFORM=offscreen TAVRIN_BIN_DIR=<build>/bin bench_grids [tables] [fields] [rounds]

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

#include <algorithm>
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

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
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
    const int rounds = args.size() > 3 ? qMax(1, args[3].toInt()) : 5;

    const QString file = bench::saveRegisteredProject(temporary, QStringLiteral("grids.lum"),
                                                      [&](qelvo::FEN& fen) { build(fen, tables, fields); });
    if (file.isEmpty())
        return 1;
    qelvo20::client::ComEngineFactory factory;
    ScriptedPrompter prompter;
    tavrin::UnavailableEngineFactory unavailable;
    tavrin::MainFormServices services;
    services.prompter = &prompter;
    services.engineFactory = &unavailable;
    services.webEngineAvailable = [] { return false; };
    services.systemOnline = [] { return false; };
    services.exitProgram = [](int) {};
    services.runDialog = [](QDialog&) { return 0; };
    // Each round loads the project into a fresh engine and shows it in a fresh window; the figures are
    // the medians of the rounds (the machine is shared, and the first round also pays for what the
    // process loads once).
    QList<double> loads, browses, tableGrids, fieldGrids;
    for (int round = 0; round < rounds; ++round) {
        qelvo20::client::EngineApp engineApp = factory.create();
        QElapsedTimer timer;
        timer.start();
        const bool loaded = engineApp.Load(file, false);
        loads << bench::ms(timer);
        if (!loaded) {
            std::fprintf(stderr, "load failed: %s\n", qPrintable(engineApp.ProjErr()));
            return 1;
        }
        {
            tavrin::TMainForm form(services);
            tavrin::DatabasePane& pane = tavrin::DatabasePane::of(form);
            auto engine = std::make_shared<tavrin::ClientObjectTreeEngine>(engineApp);
            pane.setEngine(engine);
            timer.restart();
            pane.BrowseData();
            browses << bench::ms(timer);
            engine->setCurrentTable(QStringLiteral("Table0001"));
            timer.restart();
            form.tablesGrid().ShowTableGrid();
            tableGrids << bench::ms(timer);
            timer.restart();
            form.fieldsGrid().ShowFieldGrid(QStringLiteral("Wide"), true);
            fieldGrids << bench::ms(timer);
        }
        engineApp = {};
    }
    const double loadMs = median(loads);
    const double browseMs = median(browses);
    const double tablesMs = median(tableGrids);
    const double fieldsMs = median(fieldGrids);
    std::printf("grids: %d objects, %d fields in the wide table (medians of %d rounds; first round: "
                "Load %.1f ms, BrowseData %.1f ms)\n",
                tables, fields, rounds, loads.constFirst(), browses.constFirst());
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
