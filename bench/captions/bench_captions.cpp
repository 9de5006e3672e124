// Times the captions editor loading "Field Captions" (and, for comparison, "Table Captions") on a project
// of 1,000 tables with 20 fields each in two languages, a phrase for every other field, through the engine
// as the program reaches it (registered with regsvr in a registry store of its own, created by class id).
// Figures only; it never fails on a time.
//
//     QT_QPA_PLATFORM=offscreen TAVRIN_BIN_DIR=<build>/bin bench_captions [tables] [fields]

#include "bench/registeredproject.h"
#include "codetabfixture.h"
#include "fixturebuilder.h"
#include "scriptedprompter.h"

#include "app/enginefactory.h"
#include "app/frmcaptions.h"
#include "app/mainform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdio>

namespace {

// Gives each field n the caption "Caption n" and, when n is even, a German phrase as well. With
// 1,000 tables of 20 fields that makes 20,000 captions and 10,000 phrases.
void build(qelvo::FEN& fen, int tables, int fields)
{
    qelvo::FixtureBuilder b(fen, QStringLiteral("CaptionsBenchmark"));
    for (int t = 1; t <= tables; ++t) {
        // Zero-pads to four digits, so 7 gives Table0007; a number above 9999 just becomes wider.
        // The phrases below are stored under the same table and field names, so the text must
        // match exactly.
        const QString table = QStringLiteral("Table%1").arg(t, 4, 10, QLatin1Char('0'));
        b.table(table);
        for (int f = 1; f <= fields; ++f) {
            const QString field = QStringLiteral("Field%1").arg(f, 2, 10, QLatin1Char('0'));
            b.field(field, qelvo::FieldKind::Text, 50).caption(QStringLiteral("Caption %1").arg(f));
            if (f % 2 == 0)
                fen.Project()->Language()->SetFieldPhrase(QStringLiteral("de-DE"), table, field,
                                                          QStringLiteral("FldCaption"),
                                                          QStringLiteral("Beschriftung %1").arg(f));
        }
    }
    const auto project = fen.Project();
    project->setMultiLanguage(true);
    project->setLanguageFiles(QStringLiteral("english.xml,german.xml"));
    project->setDefaultLanguageFile(QStringLiteral("english.xml"));
}

// Creates or overwrites a language file that holds an id and a name but no phrases. The folder
// must already exist: opening fails without it, and the result is then false.
bool writeLanguage(const QString& file, const QString& id, const QString& name)
{
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<vy-language id=\"%1\" name=\"%2\"/>\n")
            .arg(id, name)
            .toUtf8());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Declared first so that it is destroyed last: the registry store, the project and the
    // language files all lie in this folder while the window uses them.
    QTemporaryDir temporary;
    bench::useOwnRegistry(temporary);
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int tables = args.size() > 1 ? args[1].toInt() : 1000;
    const int fields = args.size() > 2 ? args[2].toInt() : 20;

    const QString work = temporary.filePath(QStringLiteral("work/"));
    QDir().mkpath(work + QStringLiteral("languages"));
    if (!writeLanguage(work + QStringLiteral("languages/english.xml"), QStringLiteral("en-US"),
                       QStringLiteral("English")) ||
        !writeLanguage(work + QStringLiteral("languages/german.xml"), QStringLiteral("de-DE"),
                       QStringLiteral("Deutsch"))) {
        std::fprintf(stderr, "the language files could not be written\n");
        return 1;
    }
    codetabfixture::resetSettings(work);
    // The engine that builds the project lives inside this call and is gone when it returns; the
    // window below gets just the path of the saved file.
    const QString file = bench::saveRegisteredProject(temporary, QStringLiteral("captions.lum"),
                                                      [&](qelvo::FEN& fen) { build(fen, tables, fields); });
    if (file.isEmpty())
        return 1;
    // services keeps plain pointers to prompter and factory, so both must outlive the window made
    // from it.
    ScriptedPrompter prompter;
    tavrin::ComEngineFactory factory;
    tavrin::MainFormServices services;
    services.prompter = &prompter;
    services.engineFactory = &factory;
    // Returns 0, the value of QDialog::Rejected, without running the dialog, so no modal loop can
    // wait for a person.
    services.runDialog = [](QDialog&) { return 0; };
    auto form = codetabfixture::openWindow(services, file, temporary.path());

    double fieldMs = 0;
    double tableMs = 0;
    double saveMs = 0;
    int rows = 0;
    {
        // The editor refers to the window, so this block ends its life before form.reset() below.
        tavrin::TfrmCaptions editor(*form);
        QElapsedTimer timer;
        timer.start();
        editor.LoadProperty(2);
        fieldMs = bench::ms(timer);
        // Counts top-level items and their children alike, after the load time has been taken.
        for (QTreeWidgetItemIterator it(editor.grid()); *it; ++it)
            ++rows;
        // Edits one cell so that the save has a change to handle. The answer Yes is set before
        // SaveProperty runs, and the timer restarts after both steps to keep them out of the
        // figure.
        editor.grid()->topLevelItem(0)->child(0)->setText(2, QStringLiteral("Changed"));
        prompter.answerButton(tavrin::DlgButton::Yes);
        timer.restart();
        editor.SaveProperty(2);
        saveMs = bench::ms(timer);
        timer.restart();
        // Measured in the same editor after a load and a save, so this is not the time of a first
        // load.
        editor.LoadProperty(1);
        tableMs = bench::ms(timer);
    }
    form.reset();
    std::printf("captions editor: %d tables, %d fields each, 2 languages (%d rows)\n", tables, fields, rows);
    std::printf("  Field Captions load   %10.1f ms\n", fieldMs);
    std::printf("  Field Captions save   %10.1f ms\n", saveMs);
    std::printf("  Table Captions load   %10.1f ms\n", tableMs);
    return 0;
}
