#pragma once
// The rules of the field inspectors that need neither widgets nor the engine: tag kinds and tag buttons,
// the order of rows moved together, the search operators by type, the grouping intervals and their
// codes, the relative date filters kept in FldFilterName, the user values kept in FldTagValues, the
// link-type check, the validation rows and the rows each edit-tag page shows.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <optional>

class QTreeWidgetItem;

namespace tavrin {

// 1 for the eight edit tags (and the empty text), 0 for the two view tags, 2 for anything else.
int GetTagKind(const QString& tag);

// The down and enabled state of each tag button of a bar.
struct TagButtonState
{
    QString caption;
    bool down = false;
    bool enabled = true;
};
QList<TagButtonState> SetTagButtons(const QStringList& captions, const QString& tag, bool disable,
                                    bool fileEnabled, bool mode);
// The two flags of the edit-tag bar for a type code: only a binary field is restricted to File, and
// File is offered to binary and text fields; the same classes decide whether a click is accepted.
struct EditTagBarFlags
{
    bool binaryLike = false;
    bool fileCapable = false;
};
EditTagBarFlags editTagBarFlags(int type);

// -1 when a lies below b, 1 when b lies below a, else b's index minus a's index once both are raised to
// siblings: sorting with it puts later rows and children first.
int CompareNodesReverseTreeOrder(QTreeWidgetItem* a, QTreeWidgetItem* b);

// The Operator and Operator 2 lists of a field; both empty for a type the search does not support.
struct OperatorLists
{
    QStringList first;
    QStringList second;
};
// virtualLookup: a lookup field with link table, link and display field set and FldVirtualLookup on.
OperatorLists searchOperators(int type, bool required, bool virtualLookup);

// The "Grouping interval" row of a report field.
enum class GroupingKind
{
    None,
    Text,
    Numeric,
    SummaryDate,
    CrosstabColumnDate,
    CrosstabOtherDate,
};
GroupingKind groupingKind(int type, bool crosstab, int columnId);
QStringList groupingItems(GroupingKind kind);
// The value shown; nullopt where the row gets no value.
std::optional<QString> groupingValue(GroupingKind kind, const QString& groupByType, int interval,
                                     const QString& columnDateType);
// What choosing an item writes: a property and its value, twice at most.
struct GroupingWrite
{
    QList<QPair<QString, QVariant>> values;
};
GroupingWrite groupingCodes(int type, int columnId, const QString& item);

// The relative date filters: row name, caption and the name kept in FldFilterName.
struct RelativeFilter
{
    const char* row;
    const char* caption;
    const char* name;
};
const std::array<RelativeFilter, 6>& relativeFilters();
// FldFilterName with the name added or removed: sorted without regard to case, no duplicates, a name
// with a blank in double quotes.
QString FldFilterName(const QString& stored, const QString& name, bool add);
bool filterNameHolds(const QString& stored, const QString& name);

// The user values in FldTagValues: items joined by "|", each the value and label escaped and quoted.
using UserValue = QPair<QString, QString>;
QString encodeUserValues(const QList<UserValue>& rows);
struct DecodedUserValues
{
    QList<UserValue> rows;
    int skipped = 0;     // items of another number of parts
    QList<int> position; // the position of each row's item in the stored list, from 1
};
DecodedUserValues decodeUserValues(const QString& stored);

// The type codes of a field and its link field suit each other.
bool linkTypesCompatible(int fieldType, int linkType);

// The validation rows an edit-tag page shows.
struct ValidationRows
{
    bool validate = false;
    bool minMax = false;
    bool arguments = false;
};
// codes: the sixteen validation codes (entry 0 the empty code).
ValidationRows validationRows(const QString& tag, const QString& validate,
                              const std::array<QString, 16>& codes);
// After "Validate" changed to the caption value (entryFound: it is one of the sixteen captions).
ValidationRows validationRelayout(const QString& value, bool entryFound);
// The entry whose caption is the value; -1 when none.
int validationEntryByCaption(const std::array<QString, 16>& names, const QString& caption);
int validationEntryByCode(const std::array<QString, 16>& codes, const QString& code);

// The four default rows of a date interval; the same rule serves the page and the close-up.
struct DateDefaultRows
{
    bool year = false;
    bool quarter = false;
    bool month = false;
    bool day = false;
};
DateDefaultRows dateDefaultRows(bool intervalShown, const QString& interval);

// What the Report Settings rows read of the current field.
struct ReportRowFacts
{
    bool summary = false;
    bool crosstab = false;
    QString downCaption; // the pressed edit-tag button
    int type = 0;
    int groupBy = 0;
    bool search = false;
    bool extendedSearch = false;
    bool crosstabField = false;
};
struct ReportRowsPlan
{
    bool category = false;
    bool grouping = false;
    bool delimiter = false;
    bool relative = false; // the six relative rows
    bool dateInterval = false;
    DateDefaultRows defaults;
};
ReportRowsPlan reportSettingsRows(const ReportRowFacts& facts, const QString& dateSearch);

// A strict integer: the whole trimmed text converts; nullopt otherwise.
std::optional<qint64> strictInteger(const QString& text);

// What an edit-tag page shows for the current field.
struct EditTagFieldFacts
{
    int type = 0;
    QString validate; // FldValidate
    bool datePicker = false;
};
// The rows of the page with its validation rows; empty for no page.
QStringList editTagPageRows(const QString& downCaption, const EditTagFieldFacts& field,
                            const std::array<QString, 16>& codes);
// Which panel the page shows: "Values", "Table" or "Hidden" (none).
QString editTagPanel(const QString& downCaption, const QString& selectType);
// The rows of a view page.
QStringList viewTagPageRows(const QString& downCaption, const QString& format, int type,
                            const QString& htmlTag);

} // namespace tavrin
