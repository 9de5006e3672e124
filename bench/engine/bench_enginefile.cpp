// Saves and loads a project of 1,000 tables with 20 fields each and prints the times and the file
// size, for comparison between versions, and beside the load the time xmllint takes only to parse
// the same file (when xmllint is installed). Load and xmllint run [repetitions] times each, taking
// turns, and the medians are compared (the machine is shared). Figures only; it never fails on a time.
//
//     bench_enginefile [tables] [fields] [folder] [repetitions]

#include "fixturebuilder.h"

#include "platform/secretstore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace qelvo;

namespace {

// Fills the engine's model in memory; nothing is written until main() saves it. The mix of kinds,
// captions, search fields and charts makes the file more varied than plain repeated fields would.
void build(FEN& fen, int tables, int fields)
{
    FixtureBuilder b(fen, QStringLiteral("Benchmark"));
    const FieldKind kinds[] = {FieldKind::Integer, FieldKind::Text,    FieldKind::DateTime,
                               FieldKind::Decimal, FieldKind::Boolean, FieldKind::Memo};
    for (int t = 1; t <= tables; ++t) {
        b.table(QStringLiteral("Table%1").arg(t, 4, 10, QLatin1Char('0')));
        b.caption(QStringLiteral("Table number %1").arg(t));
        for (int f = 1; f <= fields; ++f) {
            // The remainder walks through the six kinds in turn: field 2 is DateTime, field 6
            // wraps to index 0 and is Integer, and field 8 is DateTime again.
            b.field(QStringLiteral("Field%1").arg(f, 2, 10, QLatin1Char('0')), kinds[f % 6], 50);
            if (f == 1)
                b.primaryKey().autoIncrement();
            // Applies to the field just added. With 20 fields these are 5, 10, 15 and 20.
            if (f % 5 == 0)
                b.currentField()->setFldSearch(true);
        }
        // One chart for every fiftieth table, so 1,000 tables give 20 charts.
        if (t % 50 == 0)
            b.chart(QStringLiteral("Chart%1").arg(t), QStringLiteral("Field02"), QStringLiteral("Field01"));
    }
    fen.Project()->DB()->setDBPwd(QStringLiteral("benchmark password"));
}

// Uses nanoseconds because elapsed() gives whole milliseconds: 1,500,000 ns becomes 1.5.
double ms(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1.0e6;
}

// Sorts its own copy, so the caller's list keeps its order. The list must not be empty, as an even
// count reads the element before the middle: 4, 1, 3, 2 gives (2 + 3) / 2 = 2.5, while 5, 1, 3
// gives 3.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int tables = args.size() > 1 ? args[1].toInt() : 1000;
    const int fields = args.size() > 2 ? args[2].toInt() : 20;
    QTemporaryDir temporary;
    // The temporary folder is removed at the end of the run, whereas a folder given as argument
    // keeps the project file and the keys.
    const QString folder = args.size() > 3 && !args[3].isEmpty() ? args[3] : temporary.path();
    // At least one run is needed: the code after the loop takes the median of the loads and saves
    // through the last loader. An argument of 0, or one that is not a number, becomes 1.
    const int repetitions = args.size() > 4 ? qMax(1, args[4].toInt()) : 1;
    const auto secrets = platform::SecretStore::openFileStore(folder + QStringLiteral("/keys"));
    // The provider gets a plain pointer to the store, so secrets must outlive it. The saving and
    // the loading engine share this one provider, and so the same keys.
    const auto keys = std::make_shared<DefaultSecretKeyProvider>(secrets.get());

    FEN fen;
    fen.setSecretKeyProvider(keys);
    QElapsedTimer timer;
    timer.start();
    build(fen, tables, fields);
    const double buildMs = ms(timer);

    const QString file = folder + QStringLiteral("/benchmark.lum");
    timer.restart();
    if (!fen.Save(file)) {
        std::fprintf(stderr, "save failed: %s\n", qPrintable(fen.ProjErr()));
        return 1;
    }
    const double saveMs = ms(timer);

    // Empty when the program is not installed; the loop then times loads alone and the report
    // leaves out the comparison.
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    std::vector<double> loads;
    std::vector<double> parses;
    int parseExit = 0;
    std::unique_ptr<FEN> loader;
    for (int run = 0; run < repetitions; ++run) {
        // Each load into a fresh engine, so that no run pays for freeing the project before it.
        loader.reset();
        loader = std::make_unique<FEN>();
        loader->setSecretKeyProvider(keys);
        // Restarted after the new engine is made, so the figure covers Load alone.
        timer.restart();
        if (!loader->Load(file, false)) {
            std::fprintf(stderr, "load failed: %s\n", qPrintable(loader->ProjErr()));
            return 1;
        }
        loads.push_back(ms(timer));
        if (xmllint.isEmpty())
            continue;
        // Standard input is the null device, so the child cannot wait for input.
        QProcess parse;
        parse.setStandardInputFile(QProcess::nullDevice());
        // The time includes starting the process as well as parsing. The wait has no time limit
        // (-1).
        timer.restart();
        parse.start(xmllint, {QStringLiteral("--noout"), file});
        parse.waitForFinished(-1);
        parses.push_back(ms(timer));
        // Each run overwrites the exit code, so the report shows that of the last one.
        parseExit = parse.exitCode();
    }
    const double loadMs = median(loads);

    // Writes the project of the last load back over the same file, so the size printed below is
    // that of the resaved file.
    timer.restart();
    if (!loader->Save(file)) {
        std::fprintf(stderr, "second save failed: %s\n", qPrintable(loader->ProjErr()));
        return 1;
    }
    const double resaveMs = ms(timer);

    std::printf("engine project file: %d tables x %d fields (load: median of %d)\n", tables, fields,
                repetitions);
    std::printf("  build   %10.1f ms\n", buildMs);
    std::printf("  save    %10.1f ms\n", saveMs);
    std::printf("  load    %10.1f ms\n", loadMs);
    std::printf("  resave  %10.1f ms\n", resaveMs);
    std::printf("  size    %10lld bytes\n", static_cast<long long>(QFileInfo(file).size()));

    if (xmllint.isEmpty()) {
        std::printf("  xmllint --noout: not measured (xmllint not found)\n");
        return 0;
    }
    const double parseMs = median(parses);
    // The lower bound keeps the division from a zero time. A load of 300 ms beside a parse of 120
    // ms prints 2.50.
    std::printf("  xmllint --noout %10.1f ms (exit %d); load / xmllint %.2f\n", parseMs, parseExit,
                loadMs / qMax(parseMs, 0.001));
    return 0;
}
