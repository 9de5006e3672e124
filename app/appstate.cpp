/*
 * Keeps the project's object names in one sorted list, derives chart groups from names and codes,
 * and fills the version values and fixed lists. Lookups, removals and renames in ProjectObjectList
 * all go through indexOf(), so they agree on what counts as the same name. fillFixedLists() feeds
 * ChartTypeRegistry, which sorts each chart into its groups as it is registered. The AppState
 * constructor only turns the show-again flags on; setVersion(), fillFixedLists() and readProject()
 * are separate calls, and what they fill stays empty until they run.
 */
#include "appstate.h"

#include "utilities.h"

#include <QRegularExpression>

#include <algorithm>
#include <stdexcept>

namespace tavrin {

// Inserting at the place upper_bound finds keeps the list in order without a later sort. With
// Orders and Products present, customers goes to index 0. Duplicates are not refused, so a caller
// that wants unique names has to ask contains() first.
void ProjectObjectList::append(const QString& name, ObjectKind kind)
{
    // Sorted without regard to case; a name equal to existing ones goes after them.
    const auto at = std::upper_bound(m_entries.begin(), m_entries.end(), name,
                                     [](const QString& value, const Entry& entry) {
                                         return value.compare(entry.name, Qt::CaseInsensitive) < 0;
                                     });
    m_entries.insert(at, Entry{name, kind});
}

// Takes out the first match only, so a later entry with an equal name stays.
bool ProjectObjectList::remove(const QString& name)
{
    const int index = indexOf(name);
    if (index < 0)
        return false;
    m_entries.removeAt(index);
    return true;
}

// Removes and appends again instead of changing the name in place, because the new name may sort
// elsewhere. Indexes a caller got before the call may point to other entries afterwards.
bool ProjectObjectList::rename(const QString& oldName, const QString& newName)
{
    const int index = indexOf(oldName);
    if (index < 0)
        return false;
    // Read before removeAt(), which drops the entry that holds it.
    const ObjectKind kind = m_entries.at(index).kind;
    m_entries.removeAt(index);
    append(newName, kind);
    return true;
}

// A plain scan in list order, so the lowest index wins among names that differ only in case.
int ProjectObjectList::indexOf(const QString& name) const
{
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The empty optional tells a missing name from an object whose kind is ObjectKind::Other, which is
// 0.
std::optional<ObjectKind> ProjectObjectList::kindOf(const QString& name) const
{
    const int index = indexOf(name);
    if (index < 0)
        return std::nullopt;
    return m_entries.at(index).kind;
}

QStringList ProjectObjectList::names() const
{
    QStringList result;
    result.reserve(m_entries.size());
    for (const Entry& entry : m_entries)
        result.append(entry.name);
    return result;
}

// The tests are independent, so one code can land in several lists: 4031, a Multi-series Dual Y
// chart, goes into the multi-series, combination and dual-axis lists, while 1001 goes into none.
// Rewording a chart name can therefore move it out of a list.
void ChartTypeRegistry::RegisterChartType(int code, const QString& name)
{
    m_all.append(code);
    m_names.insert(code, name);
    if (name.contains(QLatin1String("Multi-series"), Qt::CaseInsensitive) ||
        name.contains(QLatin1String("Stacked"), Qt::CaseInsensitive))
        m_multiSeries.append(code);
    // Looks at the first digit only: 4021 counts, 2004 does not.
    if (QString::number(code).startsWith(QLatin1Char('4')))
        m_combination.append(code);
    if (name.contains(QLatin1String("Dual Y"), Qt::CaseInsensitive))
        m_dualAxis.append(code);
}

AppState::AppState()
{
    resetShowAgain();
}

// An id outside 1 to 51 counts as shown, unlike setShowAgain(), which throws for it.
bool AppState::showAgain(int id) const
{
    if (id < FirstShowAgainId || id > LastShowAgainId)
        return true;
    // The id is the index itself, which is why the array has 52 slots and slot 0 is not used.
    return m_showAgain[size_t(id)];
}

void AppState::setShowAgain(int id, bool show)
{
    if (id < FirstShowAgainId || id > LastShowAgainId)
        throw std::out_of_range("Show-again message id " + std::to_string(id) + " is out of range.");
    m_showAgain[size_t(id)] = show;
}

void AppState::resetShowAgain()
{
    m_showAgain.fill(true);
}

void AppState::setVersion(const QString& versionText)
{
    version.versionText = versionText;
    const int year = LeadingInt(versionText);
    version.year = QString::number(year);
    // For the year 2023 this gives 20.
    version.major = QString::number(year - 2003);
    static const QRegularExpression minorPattern(QStringLiteral(R"(^\d+\.(\d+))"));
    // Without digits after the first dot there is no match and minor is empty. A second dot ends
    // the group, so 2023.7.1 still gives 7.
    version.minor = minorPattern.match(versionText).captured(1);
    version.programFileName = QStringLiteral("qelvo.exe");
    version.chartPackageScope = QStringLiteral("@tavrin/chartjs");
}

void AppState::fillFixedLists()
{
    // validationCodes and validationNames are matched by index: 8 is CREDITCARD in one and Credit
    // Card in the other. The empty entries at 5 and 6 hold their places; without them everything
    // from TIME on would shift.
    validationCodes = {QString(),
                       QStringLiteral("INTEGER"),
                       QStringLiteral("FLOAT"),
                       QStringLiteral("RANGE"),
                       QStringLiteral("DATE"),
                       QString(),
                       QString(),
                       QStringLiteral("TIME"),
                       QStringLiteral("CREDITCARD"),
                       QStringLiteral("GUID"),
                       QStringLiteral("USPHONE"),
                       QStringLiteral("USZIP"),
                       QStringLiteral("EMAIL"),
                       QStringLiteral("USSSN"),
                       QStringLiteral("REGEX"),
                       QStringLiteral("URL")};
    validationNames = {QStringLiteral("(None)"),
                       QStringLiteral("Integer"),
                       QStringLiteral("Float"),
                       QStringLiteral("Range"),
                       QStringLiteral("Date"),
                       QString(),
                       QString(),
                       QStringLiteral("Time"),
                       QStringLiteral("Credit Card"),
                       QStringLiteral("GUID"),
                       QStringLiteral("US Phone Number"),
                       QStringLiteral("US Zip Code"),
                       QStringLiteral("Email"),
                       QStringLiteral("US SSN"),
                       QStringLiteral("Regular Expression"),
                       QStringLiteral("URL")};

    // Keyed by number and not by position, as the keys jump from 17 to 109. Key 8 is present with
    // an empty name.
    dateFormats = {{0, QStringLiteral("Default")},
                   {1, QStringLiteral("DateTime")},
                   {2, QStringLiteral("Date")},
                   {3, QStringLiteral("Time (Default)")},
                   {4, QStringLiteral("Time (HHmm)")},
                   {5, QStringLiteral("yMMdd")},
                   {6, QStringLiteral("MMddy")},
                   {7, QStringLiteral("ddMMy")},
                   {8, QString()},
                   {9, QStringLiteral("yMMdd HHmmss")},
                   {10, QStringLiteral("MMddy HHmmss")},
                   {11, QStringLiteral("ddMMy HHmmss")},
                   {12, QStringLiteral("yyMMdd")},
                   {13, QStringLiteral("MMddyy")},
                   {14, QStringLiteral("ddMMyy")},
                   {15, QStringLiteral("yyMMdd HHmmss")},
                   {16, QStringLiteral("MMddyy HHmmss")},
                   {17, QStringLiteral("ddMMyy HHmmss")},
                   {109, QStringLiteral("yMMdd HHmm")},
                   {110, QStringLiteral("MMddy HHmm")},
                   {111, QStringLiteral("ddMMy HHmm")},
                   {115, QStringLiteral("yyMMdd HHmm")},
                   {116, QStringLiteral("MMddyy HHmm")},
                   {117, QStringLiteral("ddMMyy HHmm")}};

    // Starts from an empty registry, since RegisterChartType() only appends and a second call
    // would list each chart twice.
    chartTypes = ChartTypeRegistry();
    // The order here becomes the order of allTypes(), and it is not numeric: 1005 comes before
    // 1002.
    const std::pair<int, const char*> charts[] = {
        {1001, "Column 2D Chart"},
        {1004, "Bar 2D Chart"},
        {1005, "Pie 2D Chart"},
        {1002, "Line 2D Chart"},
        {1003, "Area 2D Chart"},
        {1006, "Doughnut 2D Chart"},
        {2001, "Multi-series Column 2D Chart"},
        {2002, "Multi-series Line 2D Chart"},
        {2003, "Multi-series Area 2D Chart"},
        {2004, "Multi-series Bar 2D Chart"},
        {3001, "Stacked Column 2D Chart"},
        {3003, "Stacked Area 2D Chart"},
        {3004, "Stacked Bar 2D Chart"},
        {4001, "Multi-series 2D Single Y Combination Chart (Column/Line/Area)"},
        {4021, "Stacked Column 2D + Line Single Y Axis Chart"},
        {4031, "Multi-series 2D Dual Y Combination Chart (Column/Line/Area)"},
    };
    for (const auto& [code, name] : charts)
        chartTypes.RegisterChartType(code, QString::fromLatin1(name));

    scrollBarModes = {QStringLiteral("Default"), QStringLiteral("Touch"), QStringLiteral("Classic"),
                      QStringLiteral("Hybrid")};
}

void AppState::readProject()
{
    // Without FEN the reference is reset to a default one, so no earlier project is left in it.
    project = fen ? fen.Project() : qelvo20::client::EngineProject();
}

void AppState::clearProject()
{
    // The empty name is what makes hasProject() answer false.
    projectName.clear();
    projectFile.clear();
    databaseName.clear();
    projectObjects.clear();
}

} // namespace tavrin
