/*
 * Translates between stored codes and the captions shown for them, and keeps the text list of page
 * labels. Three tables of code and caption pairs serve both directions through one template, whose
 * last argument settles what an unknown text becomes; pager style and sort type have numeric codes
 * and use plain comparisons. Page labels are split from their stored text, filled with default
 * names for display, merged after an edit and joined again. Nothing here holds state, so no order
 * of calls is needed.
 */
#include "inspectormaps.h"

#include "platform/delimitedtext.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <utility>

namespace tavrin::inspectormap {

namespace {

using Pair = std::pair<const char*, const char*>;

constexpr std::array<Pair, 7> pages{{
    {"_LIST", "List Page"},
    {"_GRIDADD", "List Page (Grid-Add)"},
    {"_GRIDEDIT", "List Page (Grid-Edit)"},
    {"_VIEW", "View Page"},
    {"_EDIT", "Edit Page"},
    {"_DELETE", "Delete Page"},
    {"_ADD", "Add Page"},
}};

constexpr std::array<Pair, 3> searchTypes{{{"OR", "Any word"}, {"AND", "All words"}, {"=", "Exact match"}}};
constexpr std::array<Pair, 3> exportTypes{
    {{"ALL", "All pages"}, {"PAGE", "Current page"}, {"SELECTED", "Selected records"}}};

// The first matching row wins and the result has the table's own spelling, so "_list" gives "List
// Page". Without a match `otherwise` comes back as given: the page functions pass the text itself,
// the search and export functions an empty string.
template <std::size_t N>
QString lookUp(const std::array<Pair, N>& table, const QString& text, bool fromCode, const QString& otherwise)
{
    for (const Pair& pair : table) {
        const QLatin1String from(fromCode ? pair.first : pair.second);
        if (text.compare(from, Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(fromCode ? pair.second : pair.first);
    }
    return otherwise;
}

} // namespace

QString pageCaption(const QString& code)
{
    return lookUp(pages, code, true, code);
}

QString pageCode(const QString& caption)
{
    return lookUp(pages, caption, false, caption);
}

QStringList singlePageCaptions()
{
    return {QStringLiteral("Add Page"), QStringLiteral("Delete Page"), QStringLiteral("Edit Page"),
            QStringLiteral("List Page"), QStringLiteral("View Page")};
}

QStringList gridPageCaptions()
{
    return {QStringLiteral("List Page"), QStringLiteral("List Page (Grid-Add)"),
            QStringLiteral("List Page (Grid-Edit)")};
}

QString searchTypeCaption(const QString& code)
{
    return lookUp(searchTypes, code, true, QString());
}

// Only the beginning is compared, so "any" and "Any word" both give "OR". An empty text has none
// of the three beginnings and gives the empty code.
QString searchTypeCode(const QString& text)
{
    if (text.startsWith(QLatin1String("Any"), Qt::CaseInsensitive))
        return QStringLiteral("OR");
    if (text.startsWith(QLatin1String("All"), Qt::CaseInsensitive))
        return QStringLiteral("AND");
    if (text.startsWith(QLatin1String("Exact"), Qt::CaseInsensitive))
        return QStringLiteral("=");
    return {};
}

QStringList searchTypeCaptions()
{
    return {QString(), QStringLiteral("Any word"), QStringLiteral("All words"),
            QStringLiteral("Exact match")};
}

QString pagerStyleCaption(const QVariant& stored)
{
    bool number = false;
    const int code = stored.toString().trimmed().toInt(&number);
    if (number && code == 1)
        return QStringLiteral("NumericPage");
    if (number && code == 2)
        return QStringLiteral("NextPrev");
    return {};
}

std::optional<int> pagerStyleCode(const QString& text)
{
    if (text == QLatin1String("NumericPage"))
        return 1;
    if (text == QLatin1String("NextPrev"))
        return 2;
    return std::nullopt;
}

QString sortTypeCaption(const QVariant& stored)
{
    bool number = false;
    // A failed conversion also returns 0, the code of "None". The flag tells the two apart, so
    // that empty or non-numeric text ends as "Single column".
    const int code = stored.toString().trimmed().toInt(&number);
    if (number && code == 0)
        return QStringLiteral("None");
    if (number && code == 2)
        return QStringLiteral("Multiple column");
    return QStringLiteral("Single column");
}

int sortTypeCode(const QString& text)
{
    if (text == QLatin1String("None"))
        return 0;
    if (text == QLatin1String("Multiple column"))
        return 2;
    return 1;
}

QString exportTypeCaption(const QString& code)
{
    return lookUp(exportTypes, code, true, QString());
}

QString exportTypeCode(const QString& caption)
{
    return lookUp(exportTypes, caption, false, QString());
}

QString withoutBlanks(const QString& text)
{
    QString result = text;
    result.remove(QLatin1Char(' '));
    return result;
}

QStringList readPageLabels(const QString& stored)
{
    return platform::splitDelimited(stored, QLatin1Char('|'));
}

QString writePageLabels(const QStringList& labels)
{
    return platform::joinDelimited(labels, QLatin1Char('|'));
}

QString pageLabel(const QStringList& labels, int page)
{
    // Pages count from 1, the list from 0. With the labels "General" and "", page 1 gives
    // "General", page 2 gives "Page 2" because its entry is empty, and page 3 gives "Page 3"
    // because it has no entry.
    const QString stored = page >= 1 && page <= labels.size() ? labels.at(page - 1) : QString();
    return stored.isEmpty() ? QStringLiteral("Page %1").arg(page) : stored;
}

QString pageLabelsDisplay(const QStringList& labels, int count)
{
    QStringList shown;
    for (int page = 1; page <= count; ++page)
        shown.append(pageLabel(labels, page));
    return platform::joinDelimited(shown, QLatin1Char(','));
}

QStringList mergePageLabels(const QStringList& stored, const QStringList& edited)
{
    // Stored a, b, c with edited x, y gives x, y, c. When the edited list is as long as the stored
    // one or longer, the loop adds nothing.
    QStringList merged = edited;
    for (qsizetype page = edited.size(); page < stored.size(); ++page)
        merged.append(stored.at(page));
    return merged;
}

int pageCount(const QList<int>& pageIndexes)
{
    int count = 0;
    const int fields = int(pageIndexes.size());
    // The indexes 1, 2 and 9 of three fields give 2, since 9 is above the number of fields and is
    // passed over. An empty list gives 0.
    for (const int index : pageIndexes)
        if (index >= 0 && index <= fields)
            count = std::max(count, index);
    return count;
}

bool isMultiPage(const QList<int>& pageIndexes)
{
    // Counts distinct raw values without the range check of pageCount: 0 and 1 are two, while 2,
    // 2, 2 are one.
    return QSet<int>(pageIndexes.cbegin(), pageIndexes.cend()).size() > 1;
}

} // namespace tavrin::inspectormap
