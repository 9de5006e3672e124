/*
 * Turns level-list text into names and permission numbers and back, and reshapes such lists to
 * match the level tree. Reading splits the text twice with the same splitter, first into entries
 * and then into items. This works because the quote characters survive the first pass and are
 * removed only when the name is taken. Writing quotes names the way reading undoes it. The
 * functions share no state and return new values, so a caller has to store the result.
 */
#include "userlevels.h"

namespace tavrin::security {

namespace {

// Splits at the separator outside quoted stretches; the quote characters stay in the items.
QStringList splitQuoted(const QString& text, QChar separator)
{
    QStringList items;
    QString item;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        // Blanks and line breaks before an item are not part of it.
        while (i < n && (text[i] == u' ' || text[i] == u'\r' || text[i] == u'\n'))
            ++i;
        item.clear();
        // An empty item is dropped, so 0,,8 yields two items, while a quoted empty name still
        // counts because its two quote characters are kept.
        while (i < n && text[i] != separator && text[i] != u'\r' && text[i] != u'\n') {
            const QChar c = text[i];
            item.append(c);
            ++i;
            // A doubled quote closes one stretch and at once opens the next, so "a"";b" stays one
            // item. A quote that is never closed takes in the rest of the text, separators
            // included.
            if (c == u'"' || c == u'\'') {
                while (i < n && text[i] != c)
                    item.append(text[i++]);
                if (i < n)
                    item.append(text[i++]);
            }
        }
        if (i < n)
            ++i; // the separator or the line break
        if (!item.isEmpty())
            items.append(item);
    }
    return items;
}

QString unquoteName(const QString& item)
{
    QString name = item;
    // The size test keeps a lone quote character from being taken for both ends of a pair.
    if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
        name = name.mid(1, name.size() - 2);
    return name.replace(QStringLiteral("\"\""), QStringLiteral("\""));
}

QString quoted(const QString& text)
{
    return u'"' + QString(text).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}

} // namespace

bool isReservedLevelName(const QString& name)
{
    return name.compare(AnonymousLevel, Qt::CaseInsensitive) == 0 ||
           name.compare(AdministratorLevel, Qt::CaseInsensitive) == 0 ||
           name.compare(DefaultLevel, Qt::CaseInsensitive) == 0;
}

int indexOfLevel(const LevelList& levels, const QString& name, int from)
{
    for (int i = std::max(from, 0); i < levels.size(); ++i)
        if (levels.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QStringList levelNames(const LevelList& levels)
{
    QStringList names;
    for (const UserLevel& level : levels)
        names.append(level.name);
    return names;
}

LevelListRead readLevelList(const QString& text)
{
    LevelListRead result;
    for (const QString& entry : splitQuoted(text, u';')) {
        const QStringList items = splitQuoted(entry, u',');
        bool ok = false;
        // ok stays false when there are too few items, so short entries and unreadable numbers
        // share the skip below. Items after the third are ignored.
        const int permit = items.size() >= 3 ? items.at(2).trimmed().toInt(&ok) : 0;
        if (!ok) {
            ++result.skipped;
            continue;
        }
        result.levels.append({unquoteName(items.at(1)), permit});
    }
    return result;
}

QString writeLevelList(const LevelList& levels)
{
    QStringList entries;
    for (int i = 0; i < levels.size(); ++i)
        entries.append(
            QStringLiteral("%1,%2,%3").arg(i).arg(quoted(levels.at(i).name)).arg(levels.at(i).permit));
    return entries.join(u';');
}

QString levelListText(const QString& stored)
{
    return stored.isEmpty() ? writeLevelList({{DefaultLevel, 0}}) : stored;
}

LevelList normalizeDefaultLevels(LevelList levels)
{
    // Going backwards keeps the positions still to be visited valid after a removal.
    for (int i = levels.size() - 1; i >= 0; --i)
        if (levels.at(i).name.compare(AdministratorLevel, Qt::CaseInsensitive) == 0 ||
            levels.at(i).name.compare(AnonymousLevel, Qt::CaseInsensitive) == 0)
            levels.removeAt(i);
    const int defaultIndex = indexOfLevel(levels, DefaultLevel);
    if (defaultIndex < 0) {
        levels.prepend({DefaultLevel, 0});
    } else {
        levels.move(defaultIndex, 0);
        // The search ignores letter case, so a stored "default" gets its fixed spelling here and
        // keeps its permission.
        levels[0].name = DefaultLevel;
    }
    return levels;
}

LevelList alignLevels(const LevelList& levels, const QStringList& treeNames)
{
    LevelList list = levels;
    for (int i = list.size() - 1; i >= 0; --i)
        if (list.at(i).name.compare(AnonymousLevel, Qt::CaseInsensitive) == 0 ||
            list.at(i).name.compare(AdministratorLevel, Qt::CaseInsensitive) == 0)
            list.removeAt(i);
    for (int position = 0; position < treeNames.size(); ++position) {
        // Positions before this one are settled, so the search starts here and cannot take a
        // placed level again. With Default 8, Sales 13, Guest 1 and the tree Default, Guest, Ops,
        // Guest moves to 1, Ops is inserted at 2 with 0, and Sales ends up last and is cut off
        // below.
        const int found = indexOfLevel(list, treeNames.at(position), position);
        if (found >= 0)
            list.move(found, position);
        else
            list.insert(position, {treeNames.at(position), 0});
        list[position].name = treeNames.at(position);
    }
    while (list.size() > treeNames.size())
        list.removeLast();
    return list;
}

QString levelValuesList(const QStringList& levelsFromAnonymous)
{
    QString lines;
    for (int i = 0; i < levelsFromAnonymous.size(); ++i)
        lines += quoted(QString::number(i + AnonymousLevelId)) + u',' + quoted(levelsFromAnonymous.at(i)) +
                 QStringLiteral("\r\n");
    return lines;
}

int mergeNameDialogPermit(int previous, int ticked)
{
    // With 136 before (Import and List) and 1 ticked, the result is 129: List is cleared, Add is
    // set and Import survives.
    return (previous & ~NameDialogBits) | (ticked & NameDialogBits);
}

} // namespace tavrin::security
