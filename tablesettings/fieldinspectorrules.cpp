/*
 * Works out which rows, list items, button states and stored codes belong to a field's settings,
 * from type codes, captions and setting strings passed in by the caller. The functions keep
 * nothing between calls except constant tables built on first use. Several form pairs that must
 * change together: groupingValue turns stored settings into a shown item and groupingCodes turns
 * an item back into settings, while encodeUserValues and decodeUserValues do the same for value
 * lists. The page functions return row names in the order they are built, with validationRows
 * deciding the validation part of an edit page.
 */
#include "fieldinspectorrules.h"

#include "fieldtypes.h"

#include <QRegularExpression>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <algorithm>

namespace tavrin {

namespace {

// Entries are upper case because GetTagKind upper-cases the tag before looking it up; an entry
// with small letters would not be found.
const QStringList& editTags()
{
    static const QStringList tags{QStringLiteral("TEXT"),   QStringLiteral("PASSWORD"),
                                  QStringLiteral("RADIO"),  QStringLiteral("CHECKBOX"),
                                  QStringLiteral("SELECT"), QStringLiteral("TEXTAREA"),
                                  QStringLiteral("FILE"),   QStringLiteral("HIDDEN")};
    return tags;
}

// Counts the parent links, so a top-level item has depth 0. CompareNodesReverseTreeOrder needs the
// number to lift two items to the same level.
int depth(QTreeWidgetItem* item)
{
    int level = 0;
    for (QTreeWidgetItem* up = item->parent(); up; up = up->parent())
        ++level;
    return level;
}

// Position among the siblings. A top-level item has no parent item, so its position has to come
// from the tree widget; an item that is in no tree counts as 0.
int indexOf(QTreeWidgetItem* item)
{
    if (QTreeWidgetItem* parent = item->parent())
        return parent->indexOfChild(item);
    return item->treeWidget() ? item->treeWidget()->indexOfTopLevelItem(item) : 0;
}

// The walk starts at the parent, so an item is not its own ancestor. That lets the comparison of
// an item with itself fall through to the index difference, which is 0.
bool isAncestor(QTreeWidgetItem* ancestor, QTreeWidgetItem* item)
{
    for (QTreeWidgetItem* up = item->parent(); up; up = up->parent())
        if (up == ancestor)
            return true;
    return false;
}

// A user-values item: only commas separate, so blanks stay inside a part; a double-quoted part may hold
// commas and doubled quotes.
QStringList splitUserValueItem(const QString& item)
{
    // For example, "a,b","c""d" gives the two parts a,b and c"d: the first comma is inside quotes,
    // and the doubled quote is read as one.
    QStringList parts;
    QString part;
    bool quoted = false;
    for (qsizetype i = 0; i < item.size(); ++i) {
        const QChar c = item.at(i);
        if (quoted) {
            if (c != QLatin1Char('"'))
                part += c;
            else if (i + 1 < item.size() && item.at(i + 1) == QLatin1Char('"'))
                part += item.at(++i);
            else
                quoted = false;
        } else if (c == QLatin1Char('"')) {
            // A quote may open in the middle of a part as well as at its start, and is dropped
            // from the text. When no closing quote follows, the later commas stay in the part.
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            parts.append(part);
            part.clear();
        } else {
            part += c;
        }
    }
    // The last part has no comma after it and is added here, even when empty: a, gives two parts
    // and an empty item gives one. decodeUserValues depends on this exact count.
    parts.append(part);
    return parts;
}

// Writes the form splitUserValueItem reads. Inner quotes are doubled before the outer pair is
// added, so that a"b becomes "a""b"; in the other order the outer quotes would be doubled as well.
QString quoted(const QString& text)
{
    QString inner = text;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

} // namespace

// Returns 1 for an edit tag, 0 for a view tag and 2 for any other text, ignoring case. An empty
// tag counts as an edit tag.
int GetTagKind(const QString& tag)
{
    const QString upper = tag.toUpper();
    if (upper.isEmpty() || editTags().contains(upper))
        return 1;
    if (upper == QLatin1String("IMAGE") || upper == QLatin1String("FORMATTED TEXT"))
        return 0;
    return 2;
}

// Builds one state per caption, in the order given. With mode set, the pressed button is found
// without regard to case; otherwise the caption must equal the tag exactly, so TEXT presses a Text
// button only in the first case.
QList<TagButtonState> SetTagButtons(const QStringList& captions, const QString& tag, bool disable,
                                    bool fileEnabled, bool mode)
{
    QList<TagButtonState> states;
    for (const QString& caption : captions) {
        TagButtonState state;
        state.caption = caption;
        if (mode) {
            state.down = caption.compare(tag, Qt::CaseInsensitive) == 0;
            // The File button follows fileEnabled alone here, so it can stay enabled while disable
            // turns the others off, and the reverse.
            state.enabled = caption == QLatin1String("File") ? fileEnabled : !disable;
        } else {
            state.down = caption == tag;
            state.enabled = !disable;
        }
        states.append(state);
    }
    return states;
}

// A binary field is file capable as well, and so is a text field, but a text field is not flagged
// as binary-like.
EditTagBarFlags editTagBarFlags(int type)
{
    EditTagBarFlags flags;
    flags.binaryLike = fieldclass::isBinary(type);
    flags.fileCapable = flags.binaryLike || fieldclass::isText(type);
    return flags;
}

// Sort comparison that puts later items first and descendants before their ancestors. With
// top-level items A and B, where A has the children A1 and A2, the order is B, A2, A1, A. A
// negative result places a before b. Both items must belong to the same tree, since the final step
// compares sibling positions.
int CompareNodesReverseTreeOrder(QTreeWidgetItem* a, QTreeWidgetItem* b)
{
    // Ancestor pairs are settled before the levelling below. Lifting the deeper item would
    // otherwise end on the other item itself and report the two as equal.
    if (isAncestor(b, a))
        return -1;
    if (isAncestor(a, b))
        return 1;
    // Depths are taken once, then the deeper item is lifted until both are on one level. Just one
    // of the two loops runs, and neither does when the depths already match.
    int depthA = depth(a);
    int depthB = depth(b);
    for (; depthA > depthB; --depthA)
        a = a->parent();
    for (; depthB > depthA; --depthB)
        b = b->parent();
    // Both items climb together until they share a parent. Being at equal depth, they run out of
    // parents at the same time, so two top-level branches stop with null on both sides.
    while (a->parent() != b->parent()) {
        a = a->parent();
        b = b->parent();
    }
    // The operands are swapped on purpose: for siblings at positions 1 and 4 the result is 3,
    // which puts the later one first.
    return indexOf(b) - indexOf(a);
}

// Builds the operator lists for the first and second search condition. An unsupported type gets
// two empty lists, without even USER SELECT. A required numeric field gets 1 + 4 + 6 + 2 = 13
// operators in the first list and 11 in the second.
OperatorLists searchOperators(int type, bool required, bool virtualLookup)
{
    OperatorLists lists;
    if (!IsSupportedAdoType(type))
        return lists;
    const QStringList base{QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("IN"),
                           QStringLiteral("NOT IN")};
    const QStringList comparison{QStringLiteral("<"),       QStringLiteral("<="),
                                 QStringLiteral(">"),       QStringLiteral(">="),
                                 QStringLiteral("BETWEEN"), QStringLiteral("NOT BETWEEN")};
    const QStringList text{QStringLiteral("LIKE"),        QStringLiteral("NOT LIKE"),
                           QStringLiteral("STARTS WITH"), QStringLiteral("NOT STARTS WITH"),
                           QStringLiteral("ENDS WITH"),   QStringLiteral("NOT ENDS WITH")};
    QStringList all{QStringLiteral("USER SELECT")};
    // Boolean is tested first, so a boolean field keeps the short list even with virtualLookup
    // set. A virtual lookup otherwise gets the text operators whatever its type.
    if (fieldclass::isBoolean(type))
        all += base;
    else if (fieldclass::isText(type) || virtualLookup)
        all += base + comparison + text;
    else
        all += base + comparison;
    all += QStringList{QStringLiteral("IS EMPTY"), QStringLiteral("IS NOT EMPTY")};
    if (!required)
        all += QStringList{QStringLiteral("IS NULL"), QStringLiteral("IS NOT NULL")};
    lists.first = all;
    // The substring test removes both BETWEEN and NOT BETWEEN from the second list; the rest keeps
    // its order.
    for (const QString& item : all)
        if (!item.contains(QLatin1String("BETWEEN")))
            lists.second.append(item);
    return lists;
}

// ---------------------------------------------------------------- grouping

GroupingKind groupingKind(int type, bool crosstab, int columnId)
{
    // Outside a crosstab columnId has no effect on a date. In a crosstab, column 1 has its own
    // date items and the other columns get a kind for which groupingItems returns nothing.
    if (fieldclass::isDate(type)) {
        if (!crosstab)
            return GroupingKind::SummaryDate;
        return columnId == 1 ? GroupingKind::CrosstabColumnDate : GroupingKind::CrosstabOtherDate;
    }
    if (fieldclass::isText(type))
        return GroupingKind::Text;
    if (fieldclass::isNumeric(type))
        return GroupingKind::Numeric;
    return GroupingKind::None;
}

namespace {

// The position in this list is the stored interval: groupingValue indexes it by interval and
// groupingCodes writes the index back. Position 0 must stay Normal, and inserting or reordering an
// item would change the meaning of saved settings.
const QStringList& textGroupings()
{
    static const QStringList items{QStringLiteral("Normal"),
                                   QStringLiteral("1st Letter"),
                                   QStringLiteral("2 Initial Letters"),
                                   QStringLiteral("3 Initial Letters"),
                                   QStringLiteral("4 Initial Letters"),
                                   QStringLiteral("5 Initial Letters")};
    return items;
}

// Item and code pairs of the dates.
const QList<QPair<QString, QString>>& summaryDateCodes()
{
    // Month is m and Minute is min, so codes have to be compared whole. An item's text is also its
    // lookup key in codeOfItem, so rewording it affects reading as well as display.
    static const QList<QPair<QString, QString>> codes{
        {QStringLiteral("Normal"), QStringLiteral("n")},  {QStringLiteral("Year"), QStringLiteral("y")},
        {QStringLiteral("Quarter"), QStringLiteral("q")}, {QStringLiteral("Month"), QStringLiteral("m")},
        {QStringLiteral("Week"), QStringLiteral("w")},    {QStringLiteral("Day"), QStringLiteral("d")},
        {QStringLiteral("Hour"), QStringLiteral("h")},    {QStringLiteral("Minute"), QStringLiteral("min")}};
    return codes;
}

// Separate from the summary table because the two differ in more than length: there is no Normal
// row here, and the code d is shown as Date instead of Day.
const QList<QPair<QString, QString>>& columnDateCodes()
{
    static const QList<QPair<QString, QString>> codes{{QStringLiteral("Year"), QStringLiteral("y")},
                                                      {QStringLiteral("Quarter"), QStringLiteral("q")},
                                                      {QStringLiteral("Month"), QStringLiteral("m")},
                                                      {QStringLiteral("Date"), QStringLiteral("d")},
                                                      {QStringLiteral("Date/Time"), QStringLiteral("dt")}};
    return codes;
}

// Keeps the table's order, which becomes the order of the offered items.
QStringList itemsOf(const QList<QPair<QString, QString>>& codes)
{
    QStringList items;
    for (const auto& [item, code] : codes)
        items.append(item);
    return items;
}

// Codes match exactly, including case. The empty result lets the caller choose its own fallback:
// groupingValue replaces it with Normal for a summary date and passes it on for a crosstab column
// date.
std::optional<QString> itemOfCode(const QList<QPair<QString, QString>>& codes, const QString& code)
{
    for (const auto& [item, stored] : codes)
        if (stored == code)
            return item;
    return std::nullopt;
}

QString codeOfItem(const QList<QPair<QString, QString>>& codes, const QString& item)
{
    for (const auto& [shown, code] : codes)
        if (shown == item)
            return code;
    // An item of no row is kept as the code.
    return item;
}

} // namespace

// Items to offer for a kind. The list is empty for None and for crosstab dates outside column 1.
QStringList groupingItems(GroupingKind kind)
{
    switch (kind) {
    case GroupingKind::Text:
        return textGroupings();
    case GroupingKind::Numeric:
        return {QStringLiteral("Normal"), QStringLiteral("10s"),   QStringLiteral("50s"),
                QStringLiteral("100s"),   QStringLiteral("500s"),  QStringLiteral("1000s"),
                QStringLiteral("5000s"),  QStringLiteral("10000s")};
    case GroupingKind::SummaryDate:
        return itemsOf(summaryDateCodes());
    case GroupingKind::CrosstabColumnDate:
        return itemsOf(columnDateCodes());
    case GroupingKind::CrosstabOtherDate:
    case GroupingKind::None:
        break;
    }
    return {};
}

// Turns the stored settings into the item to show. Each kind reads just the arguments it needs:
// columnDateType matters for a crosstab column date alone, and interval for text and numbers. No
// value means that the settings match no item.
std::optional<QString> groupingValue(GroupingKind kind, const QString& groupByType, int interval,
                                     const QString& columnDateType)
{
    switch (kind) {
    case GroupingKind::Text:
        if (groupByType != QLatin1String("f"))
            return QStringLiteral("Normal");
        // Guards the index into the list below. Type f with interval 3 shows 3 Initial Letters; 0
        // or 6 shows no item.
        if (interval >= 1 && interval <= 5)
            return textGroupings().at(interval);
        return std::nullopt;
    case GroupingKind::Numeric:
        // The text is made from the number and is not checked against groupingItems, so a stored
        // 10 gives 10s and a stored 25 gives 25s, although the list does not offer it.
        if (groupByType == QLatin1String("i"))
            return QString::number(interval) + QLatin1Char('s');
        return QStringLiteral("Normal");
    case GroupingKind::SummaryDate:
        return itemOfCode(summaryDateCodes(), groupByType).value_or(QStringLiteral("Normal"));
    case GroupingKind::CrosstabColumnDate:
        return itemOfCode(columnDateCodes(), columnDateType);
    case GroupingKind::CrosstabOtherDate:
    case GroupingKind::None:
        break;
    }
    return std::nullopt;
}

// Returns the settings to write for a chosen item as name and value pairs, without writing them
// itself. A type that is neither date, numeric nor text gives an empty list.
GroupingWrite groupingCodes(int type, int columnId, const QString& item)
{
    GroupingWrite write;
    const auto put = [&write](const char* property, const QVariant& value) {
        write.values.append({QString::fromLatin1(property), value});
    };
    if (fieldclass::isDate(type)) {
        // No crosstab flag is passed in, so columnId 1 by itself selects the column date setting.
        // The two settings use different code tables.
        if (columnId == 1)
            put("FldColumnDateType", codeOfItem(columnDateCodes(), item));
        else
            put("FldGroupByType", codeOfItem(summaryDateCodes(), item));
    } else if (fieldclass::isNumeric(type)) {
        // Only the type is written for Normal. The interval keeps its stored value, which does no
        // harm because groupingValue ignores it unless the type is i.
        if (item == QLatin1String("Normal")) {
            put("FldGroupByType", QStringLiteral("n"));
            return write;
        }
        static const QRegularExpression leading(QStringLiteral("^\\d+"));
        const QRegularExpressionMatch match = leading.match(item);
        // 100s gives 100. Text without leading digits, a zero and a number too large for int all
        // give 0, and the item is then stored unchanged as the type.
        const int interval = match.hasMatch() ? match.captured().toInt() : 0;
        if (interval > 0) {
            put("FldGroupByInterval", interval);
            put("FldGroupByType", QStringLiteral("i"));
        } else {
            put("FldGroupByType", item);
        }
    } else if (fieldclass::isText(type)) {
        // 2 Initial Letters is at index 2 and is written as type f with interval 2. An item not in
        // the list has index -1 and is stored as the type itself.
        const qsizetype at = textGroupings().indexOf(item);
        if (at == 0) {
            put("FldGroupByType", QStringLiteral("n"));
        } else if (at > 0) {
            put("FldGroupByType", QStringLiteral("f"));
            put("FldGroupByInterval", int(at));
        } else {
            put("FldGroupByType", item);
        }
    }
    return write;
}

// ---------------------------------------------------------------- relative date filters

const std::array<RelativeFilter, 6>& relativeFilters()
{
    // The row count is part of the return type, so adding a filter also means changing the array
    // size in the declaration.
    static const std::array<RelativeFilter, 6> filters{{
        {"vgrRelDays", "Relative days", "Relative Days"},
        {"vgrRelDayPeriods", "Relative day periods", "Relative Day Periods"},
        {"vgrRelWeeks", "Relative weeks", "Relative Weeks"},
        {"vgrRelMonths", "Relative months", "Relative Months"},
        {"vgrRelYears", "Relative years", "Relative Years"},
        {"vgrPastFuture", "Past/Future", "Past / Future"},
    }};
    return filters;
}

namespace {

// Brings a stored list into one form: empty names dropped, duplicates removed without regard to
// case, and the rest sorted the same way. The first spelling met is kept, so Beta, alpha, BETA
// becomes alpha, Beta.
QStringList sortedFilterNames(const QString& stored)
{
    QStringList names;
    for (const QString& name : splitKeyList(stored)) {
        if (name.isEmpty())
            continue;
        const bool present = std::any_of(names.begin(), names.end(), [&name](const QString& held) {
            return held.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (!present)
            names.append(name);
    }
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

} // namespace

// Returns the list with the name added or removed; the caller has to store it. Adding a name
// already held keeps the old spelling, and removing a missing one removes nothing, but the result
// is still cleaned and sorted, so it can differ from the input in both cases.
QString FldFilterName(const QString& stored, const QString& name, bool add)
{
    QStringList names = sortedFilterNames(stored);
    const auto held = std::find_if(names.begin(), names.end(), [&name](const QString& item) {
        return item.compare(name, Qt::CaseInsensitive) == 0;
    });
    if (add && held == names.end()) {
        names.append(name);
        // The new name was appended at the end, so the order has to be restored before joining.
        std::sort(names.begin(), names.end(),
                  [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    } else if (!add && held != names.end()) {
        names.erase(held);
    }
    return joinKeyList(names);
}

// Ignores case, in line with how FldFilterName finds a name to add or remove.
bool filterNameHolds(const QString& stored, const QString& name)
{
    return sortedFilterNames(stored).contains(name, Qt::CaseInsensitive);
}

// ---------------------------------------------------------------- user values

QString encodeUserValues(const QList<UserValue>& rows)
{
    // Each row becomes a quoted value, a comma and a quoted label, with bars between rows. The
    // quotes are written even for plain text, so 1 and One become "1","One". No rows give an empty
    // string.
    QStringList items;
    for (const auto& [value, label] : rows)
        items.append(quoted(EncodeListValue(value)) + QLatin1Char(',') + quoted(EncodeListValue(label)));
    return items.join(QLatin1Char('|'));
}

// Reads rows separated by bars or line breaks. For "1","A"|x|"2","B" it returns two rows with
// positions 1 and 3 and a skipped count of 1, because x has a single part.
DecodedUserValues decodeUserValues(const QString& stored)
{
    DecodedUserValues decoded;
    // Trimming matters beyond tidiness: a leading line break would become a leading bar, and the
    // empty item before it would end the reading at once.
    QString text = stored.trimmed();
    // The pair has to be replaced before the single characters. Otherwise it would turn into two
    // bars with an empty item between them, and the rows after it would be lost.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1Char('|'));
    int position = 0;
    while (!text.isEmpty()) {
        // Items are cut at the bar before quotes are looked at, so quoting does not protect a bar.
        const qsizetype bar = text.indexOf(QLatin1Char('|'));
        const QString item = bar < 0 ? text : text.left(bar);
        text = bar < 0 ? QString() : text.mid(bar + 1);
        // Nothing after an empty item is read.
        if (item.isEmpty())
            break;
        // Counts from 1 and includes items that are skipped below, so a position refers to the
        // stored text and not to the index in rows.
        ++position;
        const QStringList parts = splitUserValueItem(item);
        if (parts.size() != 2) {
            ++decoded.skipped;
            continue;
        }
        decoded.rows.append({DecodeListValue(parts.at(0)), DecodeListValue(parts.at(1))});
        // Appended together with the row, which keeps the two lists parallel.
        decoded.position.append(position);
    }
    return decoded;
}

// Text types match each other, and so do numeric types. Outside these groups, dates included, the
// two type codes must be equal.
bool linkTypesCompatible(int fieldType, int linkType)
{
    return (fieldclass::isText(fieldType) && fieldclass::isText(linkType)) ||
           (fieldclass::isNumeric(fieldType) && fieldclass::isNumeric(linkType)) || fieldType == linkType;
}

// ---------------------------------------------------------------- validation

ValidationRows validationRows(const QString& tag, const QString& validate,
                              const std::array<QString, 16>& codes)
{
    ValidationRows rows;
    const QString upper = tag.toUpper();
    rows.validate = upper == QLatin1String("TEXT") || upper == QLatin1String("PASSWORD");
    if (!rows.validate)
        return rows;
    rows.minMax = validate == QLatin1String("RANGE");
    // A code missing from the table is taken as a custom validator, which needs the argument rows
    // just as REGEX does.
    rows.arguments = validate == QLatin1String("REGEX") || validationEntryByCode(codes, validate) < 0;
    return rows;
}

// The counterpart of validationRows for a value given as its caption, so it tests Range where the
// other tests RANGE. It does not check the tag: the validate row is taken as shown. The caller
// says through entryFound whether the caption is a known one.
ValidationRows validationRelayout(const QString& value, bool entryFound)
{
    ValidationRows rows;
    rows.validate = true;
    rows.minMax = value == QLatin1String("Range");
    rows.arguments = value == QLatin1String("Regular Expression") || !entryFound;
    return rows;
}

// Exact, case-sensitive search. The first match wins if a caption occurs twice, and -1 means that
// there is none.
int validationEntryByCaption(const std::array<QString, 16>& names, const QString& caption)
{
    for (std::size_t entry = 0; entry < names.size(); ++entry)
        if (names.at(entry) == caption)
            return int(entry);
    return -1;
}

// Same rules as the caption search. validationRows relies on the negative result to recognise a
// custom validator.
int validationEntryByCode(const std::array<QString, 16>& codes, const QString& code)
{
    for (std::size_t entry = 0; entry < codes.size(); ++entry)
        if (codes.at(entry) == code)
            return int(entry);
    return -1;
}

// ---------------------------------------------------------------- report settings rows

DateDefaultRows dateDefaultRows(bool intervalShown, const QString& interval)
{
    DateDefaultRows rows;
    if (!intervalShown)
        return rows;
    rows.year = !interval.isEmpty();
    rows.quarter = interval == QLatin1String("Quarter");
    rows.month = interval == QLatin1String("Month") || interval == QLatin1String("Day");
    rows.day = interval == QLatin1String("Day");
    return rows;
}

// Plans the rows for a summary or crosstab report field. Other fields, and those tagged Password
// or File, get a plan with nothing set here.
ReportRowsPlan reportSettingsRows(const ReportRowFacts& facts, const QString& dateSearch)
{
    ReportRowsPlan plan;
    const bool reportField = (facts.summary || facts.crosstab) &&
                             facts.downCaption != QLatin1String("Password") &&
                             facts.downCaption != QLatin1String("File");
    if (!reportField)
        return plan;
    const bool searchable = facts.search || facts.extendedSearch;
    plan.grouping = facts.groupBy > 0;
    plan.delimiter = searchable;
    // A relative filter needs a date that can be searched; in a crosstab the field must also be
    // one of the crosstab's own. The interval row, and through it the default rows, depends on the
    // same condition.
    plan.relative = fieldclass::isDate(facts.type) && searchable && (!facts.crosstab || facts.crosstabField);
    plan.dateInterval = plan.relative;
    plan.defaults = dateDefaultRows(plan.dateInterval, dateSearch);
    // Has to come after the flags it combines, so that the heading appears just when a row below
    // it does.
    plan.category = plan.grouping || plan.delimiter || plan.relative;
    return plan;
}

// Surrounding blanks are accepted, but the rest must be a whole decimal number: " 12 " gives 12,
// while an empty text, 12a and a number beyond 64 bits give no value.
std::optional<qint64> strictInteger(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// ---------------------------------------------------------------- pages

QStringList editTagPageRows(const QString& downCaption, const EditTagFieldFacts& field,
                            const std::array<QString, 16>& codes)
{
    const bool text = fieldclass::isText(field.type);
    QStringList rows;
    const QString tag = downCaption.toUpper();
    // The lookup rows stay together and in this order in the tags that use them.
    const QStringList lookupRows{QStringLiteral("vgrLinkTable"), QStringLiteral("vgrModalLookup"),
                                 QStringLiteral("vgrModalLookupPageSize")};
    if (tag == QLatin1String("TEXT")) {
        rows = QStringList{QStringLiteral("vgrInputAttributes"), QStringLiteral("vgrInputTagType"),
                           QStringLiteral("vgrInputTagStep"),    QStringLiteral("vgrInputTagSize"),
                           QStringLiteral("vgrInputTagMaxLen"),  QStringLiteral("vgrEditCustomAttributes"),
                           QStringLiteral("vgrEvents")} +
               lookupRows +
               QStringList{QStringLiteral("vgrOptionTemplate"), QStringLiteral("vgrDropdownWidth"),
                           QStringLiteral("vgrDropdownHeight"), QStringLiteral("vgrForceSelection"),
                           QStringLiteral("vgrEditTemplate"),   QStringLiteral("vgrCustomMessage")};
    } else if (tag == QLatin1String("PASSWORD")) {
        rows = {QStringLiteral("vgrInputAttributes"),  QStringLiteral("vgrInputTagSize"),
                QStringLiteral("vgrInputTagMaxLen"),   QStringLiteral("vgrEditCustomAttributes"),
                QStringLiteral("vgrCheckPwdStrength"), QStringLiteral("vgrGenPwd"),
                QStringLiteral("vgrEditTemplate"),     QStringLiteral("vgrEvents"),
                QStringLiteral("vgrCustomMessage")};
    } else if (tag == QLatin1String("RADIO") || tag == QLatin1String("CHECKBOX")) {
        rows = QStringList{QStringLiteral("vgrInputAttributes"), QStringLiteral("vgrEditCustomAttributes"),
                           QStringLiteral("vgrEvents")} +
               lookupRows +
               QStringList{QStringLiteral("vgrOptionTemplate"), QStringLiteral("vgrDropdown"),
                           QStringLiteral("vgrDropdownWidth"),  QStringLiteral("vgrDropdownHeight"),
                           QStringLiteral("vgrRepeatColumns"),  QStringLiteral("vgrCustomMessage"),
                           QStringLiteral("vgrEditTemplate")};
    } else if (tag == QLatin1String("SELECT")) {
        rows = QStringList{QStringLiteral("vgrSelectAttributes")};
        // Added between two groups of rows, not at the end, to hold its place beside the select
        // attributes. Multiple selection is offered for text fields only, like multiple upload
        // under FILE.
        if (text)
            rows.append(QStringLiteral("vgrSelectMulti"));
        rows += QStringList{QStringLiteral("vgrSelectSearch"), QStringLiteral("vgrEditCustomAttributes"),
                            QStringLiteral("vgrEvents")} +
                lookupRows +
                QStringList{QStringLiteral("vgrOptionTemplate"), QStringLiteral("vgrCustomMessage"),
                            QStringLiteral("vgrEditTemplate")};
    } else if (tag == QLatin1String("TEXTAREA")) {
        rows = {QStringLiteral("vgrTAAttributes"),  QStringLiteral("vgrTACols"),
                QStringLiteral("vgrTARows"),        QStringLiteral("vgrTAEditor"),
                QStringLiteral("vgrEvents"),        QStringLiteral("vgrEditCustomAttributes"),
                QStringLiteral("vgrCustomMessage"), QStringLiteral("vgrEditTemplate")};
    } else if (tag == QLatin1String("FILE")) {
        rows = {QStringLiteral("vgrEvents"), QStringLiteral("vgrInputAttributes"),
                QStringLiteral("vgrInputTagSize"), QStringLiteral("vgrFileUpload")};
        if (text)
            rows.append(QStringLiteral("vgrFileUploadMultiple"));
        rows += QStringList{QStringLiteral("vgrFileTypeFld"),          QStringLiteral("vgrFileNameFld"),
                            QStringLiteral("vgrFileSizeFld"),          QStringLiteral("vgrFileWidthFld"),
                            QStringLiteral("vgrFileHeightFld"),        QStringLiteral("vgrUploadFolder"),
                            QStringLiteral("vgrResizeImage"),          QStringLiteral("vgrResizeWidth"),
                            QStringLiteral("vgrResizeHeight"),         QStringLiteral("vgrAllowedFileExt"),
                            QStringLiteral("vgrMaxFileSize"),          QStringLiteral("vgrMaxFileCount"),
                            QStringLiteral("vgrEditCustomAttributes"), QStringLiteral("vgrFileAccept"),
                            QStringLiteral("vgrFileCapture"),          QStringLiteral("vgrCustomMessage"),
                            QStringLiteral("vgrEditTemplate")};
    } else if (tag == QLatin1String("HIDDEN")) {
        // Returns early because a hidden field has no validation rows.
        return QStringList{QStringLiteral("vgrInputAttributes"), QStringLiteral("vgrHiddenValue"),
                           QStringLiteral("vgrEditCustomAttributes"), QStringLiteral("vgrEvents")} +
               lookupRows;
    } else {
        return {};
    }
    // For TEXT with the code RANGE and a date picker, the rows from here are vgrValidation,
    // vgrValidate, vgrValidateRequired, vgrPopupCalendar, vgrMin and vgrMax, then the argument
    // rows if RANGE is not in codes, then vgrErrorMsg and, for a field that is not binary,
    // vgrCheckDuplicate.
    const ValidationRows validation = validationRows(tag, field.validate, codes);
    rows.append(QStringLiteral("vgrValidation"));
    if (validation.validate)
        rows.append(QStringLiteral("vgrValidate"));
    rows.append(QStringLiteral("vgrValidateRequired"));
    if (field.datePicker)
        rows.append(QStringLiteral("vgrPopupCalendar"));
    if (validation.minMax)
        rows += QStringList{QStringLiteral("vgrMin"), QStringLiteral("vgrMax")};
    if (validation.arguments)
        rows += QStringList{QStringLiteral("vgrServerValidateArgs"), QStringLiteral("vgrClientValidateArgs")};
    rows.append(QStringLiteral("vgrErrorMsg"));
    if (!fieldclass::isBinary(field.type))
        rows.append(QStringLiteral("vgrCheckDuplicate"));
    return rows;
}

// Picks the lookup panel. For the four tags tested first, anything but Values means Table, so an
// unset selectType shows the table panel. HIDDEN is stricter and needs Table to be stored;
// PASSWORD, TEXTAREA, FILE and unknown captions hide the panel.
QString editTagPanel(const QString& downCaption, const QString& selectType)
{
    const QString tag = downCaption.toUpper();
    if (tag == QLatin1String("TEXT") || tag == QLatin1String("RADIO") || tag == QLatin1String("CHECKBOX") ||
        tag == QLatin1String("SELECT"))
        return selectType == QLatin1String("Values") ? QStringLiteral("Values") : QStringLiteral("Table");
    if (tag == QLatin1String("HIDDEN") && selectType == QLatin1String("Table"))
        return QStringLiteral("Table");
    return QStringLiteral("Hidden");
}

// Lists the row names for a view tag. Unlike the edit page, the caption must match exactly,
// including case. Only Formatted Text depends on format, type and htmlTag; Image has a fixed list.
QStringList viewTagPageRows(const QString& downCaption, const QString& format, int type,
                            const QString& htmlTag)
{
    const QStringList links{QStringLiteral("vgrHyperlink"),         QStringLiteral("vgrHrefFld"),
                            QStringLiteral("vgrHrefFldOrig"),       QStringLiteral("vgrTarget"),
                            QStringLiteral("vgrAPrefix"),           QStringLiteral("vgrASuffix"),
                            QStringLiteral("vgrACustomAttributes"), QStringLiteral("vgrTooltip"),
                            QStringLiteral("vgrTooltipFld"),        QStringLiteral("vgrTooltipWidth")};
    if (downCaption == QLatin1String("Image"))
        return QStringList{QStringLiteral("vgrImage"),
                           QStringLiteral("vgrWidth"),
                           QStringLiteral("vgrHeight"),
                           QStringLiteral("vgrAlt"),
                           QStringLiteral("vgrViewCustomAttributes"),
                           QStringLiteral("vgrViewResizeImage")} +
               links + QStringList{QStringLiteral("vgrViewTemplate")};
    if (downCaption != QLatin1String("Formatted Text"))
        return {};
    QStringList rows{QStringLiteral("vgrDiv"), QStringLiteral("vgrAlign"), QStringLiteral("vgrItalic"),
                     QStringLiteral("vgrBold"), QStringLiteral("vgrFormat")};
    if (format == QLatin1String("String"))
        rows.append(QStringLiteral("vgrStringFunc"));
    // Date/Time also appears in the list below, so this format gets both the named format row and
    // the pattern row, in that order.
    if (format == QLatin1String("Date/Time"))
        rows.append(QStringLiteral("vgrDTNamedFormat"));
    if (QStringList{QStringLiteral("Number"), QStringLiteral("Currency"), QStringLiteral("Percent"),
                    QStringLiteral("Date/Time")}
            .contains(format))
        rows.append(QStringLiteral("vgrFormatPattern"));
    // Line break replacement is offered for memo types and also for other types edited in a
    // TEXTAREA, whereas the length limit that follows is for memo types alone.
    if (fieldclass::isMemo(type) || htmlTag.compare(QLatin1String("TEXTAREA"), Qt::CaseInsensitive) == 0)
        rows.append(QStringLiteral("vgrMemoReplaceCrLf"));
    if (fieldclass::isMemo(type))
        rows.append(QStringLiteral("vgrMemoMaxLength"));
    rows.append(QStringLiteral("vgrViewCustomAttributes"));
    return rows + links + QStringList{QStringLiteral("vgrViewTemplate")};
}

} // namespace tavrin
