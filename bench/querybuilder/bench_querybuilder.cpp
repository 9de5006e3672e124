// Times the showing of the query builder, whose metadata (every loaded table and view with its fields
// and relations) is read from the project through the window's engine, on a project of 1,000 tables
// with 20 fields each. Figures only; it never fails on a time.
//
//     bash tests/support/isolated-run.sh build/bin/bench_querybuilder [tables] [fields]
//
// The engine is registered with regsvr in the registry store of the run, so the program refuses to
// run outside a registry folder of its own (TAVRIN_REGISTRY_DIR).

#include "fixturebuilder.h"
#include "registeredengine.h"

#include "app/databasearea.h"
#include "app/enginefactory.h"
#include "app/mainform.h"
#include "app/prompter.h"
#include "database/views/frmquerybuilder.h"
#include "database/views/querybuilderwidget.h"
#include "platform/secretstore.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

using namespace qelvo;

namespace {

// Answers nothing: the benchmark asks no questions.
class SilentPrompter : public tavrin::Prompter
{
public:
    // Passes the text on to standard error and returns a default answer at once, so a message
    // cannot block the run but can still be read.
    tavrin::MessageAnswer message(const tavrin::MessageRequest& request) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(request.text));
        return {};
    }
    // No value and null strings; QFileDialog also gives a null string when a person cancels.
    std::optional<QString> inputBox(const QString&, const QString&, const QString&) override { return {}; }
    QString openFile(const tavrin::FileDialogRequest&) override { return {}; }
    QString saveFile(const tavrin::FileDialogRequest&) override { return {}; }
    QString selectFolder(const QString&, const QString&) override { return {}; }
};

// Builds the project in an engine of its own, which is freed on return, so the window has to load
// everything from the file. On failure it prints the reason and returns false.
bool writeProject(const QString& file, int tables, int fields)
{
    FEN fen;
    FixtureBuilder b(fen, QStringLiteral("Benchmark"));
    for (int t = 1; t <= tables; ++t) {
        b.table(QStringLiteral("Table%1").arg(t, 4, 10, QLatin1Char('0')));
        for (int f = 1; f <= fields; ++f) {
            // Field01 is the integer key that the query in main() joins on; the other fields are
            // text.
            b.field(QStringLiteral("Field%1").arg(f, 2, 10, QLatin1Char('0')),
                    f == 1 ? FieldKind::Integer : FieldKind::Text, 50);
            if (f == 1)
                b.primaryKey().autoIncrement();
        }
    }
    // Relates neighbouring tables in every tenth position: Table0001 with Table0002, Table0011
    // with Table0012, and so on. With 1,000 tables that is 100 relations; with a single table the
    // loop does not run.
    for (int t = 2; t <= tables; t += 10)
        fen.Project()->AddMasterDetail(QStringLiteral("Table%1").arg(t - 1, 4, 10, QLatin1Char('0')),
                                       QStringLiteral("Table%1").arg(t, 4, 10, QLatin1Char('0')));
    if (!fen.Save(file)) {
        std::fprintf(stderr, "save failed: %s\n", qPrintable(fen.ProjErr()));
        return false;
    }
    return true;
}

double ms(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1.0e6;
}

} // namespace

int main(int argc, char** argv)
{
    // Checked before anything is registered or written. Exit code 2 tells this refusal apart from
    // the failures below, which return 1.
    if (qEnvironmentVariableIsEmpty("TAVRIN_REGISTRY_DIR")) {
        std::fprintf(stderr, "Run it through tests/support/isolated-run.sh: it registers the engine.\n");
        return 2;
    }
    // Must come before the application object, which picks its platform plugin when constructed. A
    // value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Needs the application object for its folder, and must come before registerEngine(), so that
    // the variable is set when the engine is registered.
    if (qEnvironmentVariableIsEmpty("TAVRIN_BIN_DIR"))
        qputenv("TAVRIN_BIN_DIR", QCoreApplication::applicationDirPath().toLocal8Bit());
    const QStringList args = app.arguments();
    const int tables = args.size() > 1 ? args[1].toInt() : 1000;
    const int fields = args.size() > 2 ? args[2].toInt() : 20;
    const registeredengine::ToolRun registration = registeredengine::registerEngine();
    if (registration.exitCode != 0) {
        std::fprintf(stderr, "regsvr failed: %s\n", qPrintable(registration.errors));
        return 1;
    }
    // Lies in the current folder, so it stays after the run and the next run from there overwrites
    // it.
    const QString file = QDir::current().filePath(QStringLiteral("benchmark.lum"));
    if (!writeProject(file, tables, fields))
        return 1;

    // services holds plain pointers to these two objects, so they are declared before the window
    // and outlive it.
    SilentPrompter prompter;
    tavrin::ComEngineFactory factory;
    tavrin::MainFormServices services;
    services.prompter = &prompter;
    services.engineFactory = &factory;
    // These callbacks return at once: no web engine, no network, no exit, and dialogs that end
    // with 0 (QDialog::Rejected) without being shown.
    services.webEngineAvailable = [] { return false; };
    services.systemOnline = [] { return false; };
    services.exitProgram = [](int) {};
    services.runDialog = [](QDialog&) { return 0; };
    auto form = std::make_unique<tavrin::TMainForm>(services);
    // Loads straight into the window's own engine, before the timer exists, so the load is not
    // part of the figures.
    if (!form->state().fen.Load(file, false)) {
        std::fprintf(stderr, "load failed: %s\n", qPrintable(form->state().fen.ProjErr()));
        return 1;
    }
    tavrin::TfrmQueryBuilder& builder = form->databaseArea().frmQueryBuilder();
    builder.setQBMode(tavrin::TqbMode::qbCustomView);
    builder.setName(QStringLiteral("CustomView1"));
    // Names the first two generated tables, so the project needs at least two tables and two
    // fields for the query to match it.
    builder.setSQL(
        QStringLiteral("SELECT t1.Field01, t2.Field02 FROM Table0001 t1 INNER JOIN Table0002 t2 ON "
                       "t1.Field01 = t2.Field01"));
    QElapsedTimer timer;
    constexpr int rounds = 5;
    double best = 0;
    double total = 0;
    for (int round = 0; round < rounds; ++round) {
        // Each round times one direct call of FormShow(), with no event loop running in between.
        timer.start();
        builder.FormShow();
        const double elapsed = ms(timer);
        // The first round sets the value, since the starting 0 would otherwise remain the minimum.
        best = round == 0 ? elapsed : std::min(best, elapsed);
        total += elapsed;
    }
    std::printf("query builder showing: %d tables x %d fields, %lld objects offered\n", tables, fields,
                static_cast<long long>(builder.FQueryBuilder()->metadata().objects.size()));
    std::printf("  best    %10.1f ms\n", best);
    // The mean includes the first round: times of 20, 10, 10, 10 and 10 ms give a best of 10 and a
    // mean of 12.
    std::printf("  mean    %10.1f ms\n", total / rounds);
    // Destroys the window while the prompter and factory still exist; builder must not be used
    // after this.
    form.reset();
    return 0;
}
