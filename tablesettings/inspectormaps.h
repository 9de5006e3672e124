#pragma once
// The value mappings of the table inspectors: stored codes against the captions the rows show, and the
// multi-page labels. Pure functions, so that each mapping is one table of cases.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace tavrin::inspectormap {

// Return pages: "_LIST" shows "List Page" and so on (letter case ignored both ways); any other text
// passes through unchanged.
QString pageCaption(const QString& code);
QString pageCode(const QString& caption);
// The lists of the single-record return pages (sorted) and of the Grid-Add/Grid-Edit ones.
QStringList singlePageCaptions();
QStringList gridPageCaptions();

// Quick-search type: "OR", "AND", "=" or empty against "Any word", "All words", "Exact match" or empty.
QString searchTypeCaption(const QString& code);
QString searchTypeCode(const QString& text);
QStringList searchTypeCaptions(); // the empty text first

// Pager style: 1 "NumericPage", 2 "NextPrev", anything else the empty text; writing any other text
// writes nothing (nullopt).
QString pagerStyleCaption(const QVariant& stored);
std::optional<int> pagerStyleCode(const QString& text);

// Sort type: 0 "None", 2 "Multiple column", anything else "Single column"; written back 0, 2 or 1.
QString sortTypeCaption(const QVariant& stored);
int sortTypeCode(const QString& text);

// Export type: "ALL" "All pages", "PAGE" "Current page", "SELECTED" "Selected records", else empty.
QString exportTypeCaption(const QString& code);
QString exportTypeCode(const QString& caption);

// Page sizes as stored: every blank removed.
QString withoutBlanks(const QString& text);

// Multi-page labels: TblPageCaptions read and written as "|" list text.
QStringList readPageLabels(const QString& stored);
QString writePageLabels(const QStringList& labels);
// The label of page `page` (from 1): the stored one, or "Page <page>" when missing or empty.
QString pageLabel(const QStringList& labels, int page);
// The labels of pages 1 to `count` as the "Page labels" row shows them ("," list text).
QString pageLabelsDisplay(const QStringList& labels, int count);
// The stored labels with pages 1 to edited.size() replaced by the edited ones; labels of higher
// pages are kept.
QStringList mergePageLabels(const QStringList& stored, const QStringList& edited);

// Page count of a table from its fields' FldPageIndex values: the largest, where an index below 0 or
// above the number of fields counts as 0.
int pageCount(const QList<int>& pageIndexes);
// More than one distinct page index, as stored.
bool isMultiPage(const QList<int>& pageIndexes);

} // namespace tavrin::inspectormap
