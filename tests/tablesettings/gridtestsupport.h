#pragma once
// Shared by the grids' tests: the engine of the build created by class id, the projects of the
// gridfixture tool, a window whose pane reaches that engine, and cell dumps.

#include "../database/pane/panetestsupport.h"

#include "app/fieldsgridarea.h"
#include "app/tablesgridarea.h"
#include "database/pane/objecttreeimages.h"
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

inline QStringList expectedLines(const QString& file)
{
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly | QIODevice::Text))
        return {QStringLiteral("cannot read ") + file};
    QStringList lines;
    for (const QString& line : QString::fromUtf8(input.readAll()).split(u'\n'))
        if (!line.isEmpty() && !line.startsWith(u'#'))
            lines.append(line);
    return lines;
}

} // namespace gridtest
