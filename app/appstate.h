#pragma once
// The main window's shared state: what every area reads and writes on the GUI
// thread (engine and project, names, bookmarks, version values, working
// folder, show-again flags, the project object list and the fixed lists the
// field, chart and option areas use).

#include "bookmarks.h"

#include "engine/client/engineclient.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>

namespace tavrin {

class EngineApplication;

// Kind codes kept with each name of the project object list.
enum class ObjectKind : int
{
    Other = 0,
    Table = 1,
    View = 2,
    CustomView = 3,
    Report = 4, // what GetTableKind gives for any report
    CustomFile = 5,
    LinkedTable = 6,
    Summary = 7,
    Crosstab = 8,
    Dashboard = 9,
    CalendarReport = 10,
};

// The names of the project's objects sorted without regard to case, each with
// its kind; names are found without regard to case.
class ProjectObjectList
{
public:
    void append(const QString& name, ObjectKind kind);
    bool remove(const QString& name);
    // The old name's entry under the new name, kind kept and moved to its sorted place; false when
    // the old one is not there.
    bool rename(const QString& oldName, const QString& newName);
    void clear() { m_entries.clear(); }
    int count() const { return int(m_entries.size()); }
    int indexOf(const QString& name) const;
    bool contains(const QString& name) const { return indexOf(name) >= 0; }
    std::optional<ObjectKind> kindOf(const QString& name) const;
    QString nameAt(int index) const { return m_entries.at(index).name; }
    ObjectKind kindAt(int index) const { return m_entries.at(index).kind; }
    QStringList names() const;

private:
    struct Entry
    {
        QString name;
        ObjectKind kind;
    };
    QList<Entry> m_entries;
};

// The chart types in registration order with the derived lists.
class ChartTypeRegistry
{
public:
    void RegisterChartType(int code, const QString& name);
    const QList<int>& allTypes() const { return m_all; }
    const QList<int>& multiSeriesTypes() const { return m_multiSeries; }
    const QList<int>& combinationTypes() const { return m_combination; }
    const QList<int>& dualAxisTypes() const { return m_dualAxis; }
    QString name(int code) const { return m_names.value(code); }

private:
    QList<int> m_all;
    QList<int> m_multiSeries;
    QList<int> m_combination;
    QList<int> m_dualAxis;
    QMap<int, QString> m_names;
};

struct VersionGroup
{
    QString versionText;     // "2023.7"
    QString year;            // "2023"
    QString major;           // "20", also the last element of the settings path
    QString minor;           // "7"
    QString programFileName; // the engine's program file
    QString chartPackageScope;
    QString documentationBase;
};

class AppState
{
public:
    static constexpr int FirstShowAgainId = 1;
    static constexpr int LastShowAgainId = 51;

    AppState();

    // The engine for the whole run, its application object FEN (null when the
    // engine could not be created) and the current project, which is read
    // again from FEN after every AddProj, DeleteProj and Load (they replace it).
    std::shared_ptr<EngineApplication> engine;
    qelvo20::client::EngineApp fen;
    qelvo20::client::EngineProject project;
    bool hasEngine() const { return engine != nullptr; }
    bool hasFen() const { return !fen.isNull(); }
    // FEN.Project into the project reference.
    void readProject();

    QString projectName; // empty: no project
    QString projectFile; // full path; empty when never saved
    QString databaseName;
    bool hasProject() const { return !projectName.isEmpty(); }

    BookmarkStack bookmarks;
    VersionGroup version;
    QString workingFolder; // ends with a delimiter

    // Show-again flags by id; true = show.
    bool showAgain(int id) const;
    void setShowAgain(int id, bool show);
    void resetShowAgain(); // every message shows again

    ProjectObjectList projectObjects;

    // Fixed lists of the field, chart and option areas.
    std::array<QString, 16> validationCodes;
    std::array<QString, 16> validationNames;
    QMap<int, QString> dateFormats;
    ChartTypeRegistry chartTypes;
    QStringList scrollBarModes;

    // Set while the database pane refills the fields grid or a row is dragged.
    bool fieldsGridBusy = false;
    // Set while the code tab stores or clears an edited script; the trees keep their selection meanwhile.
    bool FSavingEvent = false;

    // Sets the version group from the version text ("2023.7").
    void setVersion(const QString& versionText);
    // Fills the validation kinds, date formats, chart types and scroll-bar modes.
    void fillFixedLists();
    // Clears everything that belongs to the open project.
    void clearProject();

private:
    std::array<bool, LastShowAgainId + 1> m_showAgain{};
};

} // namespace tavrin
