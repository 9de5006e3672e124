#pragma once
// Shared by the grids' tests: the engine of the build created by class id, the projects of the
// gridfixture tool, a window whose pane reaches that engine, and cell dumps.

#include "../database/pane/panetestsupport.h"

#include "app/fieldsgridarea.h"
#include "app/tablesgridarea.h"
#include "database/pane/objecttreeimages.h"
#include "tablesettings/fieldtypes.h"
#include "widgets/bandedtreegrid.h"

#include <QTreeWidgetItemIterator>

namespace gridtest {

// An engine whose loads are recorded; the fixture has no database to read from, so a load marks the
// object loaded, unless the object is listed as gone from the database.
class RecordingEngine : public tavrin::ClientObjectTreeEngine
{
public:
    using ClientObjectTreeEngine::ClientObjectTreeEngine;
    QStringList loads;
    QStringList gone;
    QString error;
    bool LoadTable(const QString& name) override
    {
        loads.append(name);
        error.clear();
        if (gone.contains(name)) {
            error = QStringLiteral("no such table: ") + name;
            return false;
        }
        return setTableValue(name, QStringLiteral("TblLoaded"), true);
    }
    QString ProjErr() override { return error; }
};

inline bool prepare(QString* fixture, QString* mySql, QString* failure)
{
    const registeredengine::ToolRun registration = registeredengine::registerEngine();
    if (registration.exitCode != 0) {
        *failure = registration.output + u' ' + registration.errors;
        return false;
    }
    *fixture = QDir(panetest::scratchFolder()).filePath(QStringLiteral("grids.lum"));
    *mySql = QDir(panetest::scratchFolder()).filePath(QStringLiteral("kinds.lum"));
    const registeredengine::ToolRun run =
        registeredengine::runTool(QStringLiteral("gridfixture"), {*fixture, *mySql});
    *failure = run.output + u' ' + run.errors;
    return run.exitCode == 0;
}

inline QString cell(const QString& text)
{
    if (text == QLatin1String("True"))
        return QStringLiteral("T");
    if (text == QLatin1String("False"))
        return QStringLiteral("F");
    return text.isEmpty() ? QStringLiteral("-") : text;
}

// Bands (caption or "hidden"), shown column captions, then each row: its picture and its shown cells.
inline QStringList dumpGrid(tavrin::BandedTreeGrid* grid)
{
    QStringList lines;
    QStringList bands;
    for (int band = 0; band < grid->bandCount(); ++band)
        bands.append(grid->isBandVisible(band) ? grid->bandCaption(band) : QStringLiteral("hidden"));
    lines.append(QStringLiteral("bands ") + bands.join(u'|'));
    QStringList captions;
    for (int position = 0; position < grid->columnCount(); ++position)
        if (!grid->isColumnHidden(position))
            captions.append(grid->headerItem()->text(position));
    lines.append(QStringLiteral("columns ") + captions.join(u'|'));
    for (QTreeWidgetItemIterator it(grid); *it; ++it) {
        QStringList cells;
        for (int position = 0; position < grid->columnCount(); ++position)
            if (!grid->isColumnHidden(position))
                cells.append(cell((*it)->text(position)));
        lines.append(QStringLiteral("%1 ").arg(tavrin::nodeImage(*it)) + cells.join(u'|'));
    }
    return lines;
}

// The engine, the fixture projects and a window on them, shared by the grids' tests.
struct GridTest
{
    std::unique_ptr<qelvo20::client::ComEngineFactory> factory;
    qelvo20::client::EngineApp fen;
    QString fixture;
    QString mySql;
    std::shared_ptr<RecordingEngine> engine;
    std::unique_ptr<panetest::PaneWindow> window;

    bool start(QString* failure)
    {
        factory = std::make_unique<qelvo20::client::ComEngineFactory>();
        if (!prepare(&fixture, &mySql, failure))
            return false;
        fen = factory->create();
        return true;
    }
    void stop()
    {
        fen = {};
        factory.reset();
    }
    // Loads a project and shows it in a new window's pane and tables grid.
    void open(const QString& file)
    {
        window.reset();
        panetest::loadFixture(fen, file);
        engine = std::make_shared<RecordingEngine>(fen);
        window = std::make_unique<panetest::PaneWindow>(engine);
        window->pane->BrowseData();
        window->prompter.clear();
    }
    void close()
    {
        window.reset();
        engine.reset();
    }
    // Fills the fields grid with an object's fields; the prompter starts empty.
    void showFields(const QString& table) const
    {
        window->form->fieldsGrid().ShowFieldGrid(table, true);
        window->prompter.clear();
    }
    // The fields-grid row of a field; null when there is none.
    QTreeWidgetItem* fieldRow(const QString& field) const
    {
        QTreeWidget* grid = window->form->fieldsGrid().tlFields();
        for (int index = 0; index < grid->topLevelItemCount(); ++index)
            if (grid->topLevelItem(index)->text(0) == field)
                return grid->topLevelItem(index);
        return nullptr;
    }
    // "Table.Property" or "Table.Field.Property" as the engine holds it (T and F for Booleans).
    QString engineValue(const QString& path) const
    {
        const QStringList parts = path.split(u'.');
        const QVariant held =
            parts.size() == 2
                ? engine->tableValue(parts.at(0), parts.at(1)).value_or(QVariant())
                : engine->fieldValue(parts.at(0), parts.at(1), parts.at(2)).value_or(QVariant());
        return held.typeId() == QMetaType::Bool ? cell(tavrin::boolCellText(held)) : held.toString();
    }
    // "path=value" with T and F for Booleans.
    bool setEngineValue(const QString& assignment) const
    {
        const QString path = assignment.section(u'=', 0, 0);
        const QString text = assignment.section(u'=', 1);
        QVariant written = text;
        if (text == QLatin1String("T") || text == QLatin1String("F"))
            written = text == QLatin1String("T");
        const QStringList parts = path.split(u'.');
        return parts.size() == 2 ? engine->setTableValue(parts.at(0), parts.at(1), written)
                                 : engine->setFieldValue(parts.at(0), parts.at(1), parts.at(2), written);
    }
};

// What the prompter was asked, as short texts: "n<id>" for the show-again notices among the ids (by
// their texts), else the kind and the text.
inline QStringList notices(const ScriptedPrompter& prompter, const QList<int>& ids, QString (*textOf)(int))
{
    QStringList result;
    for (const ScriptedPrompter::Asked& asked : prompter.asked()) {
        QString id;
        for (const int notice : ids)
            if (asked.message.text == textOf(notice) && asked.message.showAgainBox)
                id = QStringLiteral("n%1").arg(notice);
        if (id.isEmpty())
            id = (asked.message.kind == tavrin::MsgKind::Error ? QStringLiteral("error:")
                                                               : QStringLiteral("info:")) +
                 asked.message.text;
        result.append(id);
    }
    return result;
}

} // namespace gridtest
