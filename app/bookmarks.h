#pragma once
// Remembering and restoring the engine's current table and field around work
// that walks the project's objects. Pairs nest: every SetBookmark pushes one
// entry (even when there is nothing to restore) and every GotoBookmark pops
// exactly that entry, so an inner pair can never cancel an outer restore.

#include <QList>
#include <QString>

#include <optional>

namespace tavrin {

// What a bookmark needs of the engine's current selection.
class CurrentSelection
{
public:
    virtual ~CurrentSelection();
    // The current table's name; nullopt when there is no current table.
    virtual std::optional<QString> currentTableName() const = 0;
    // The current field's name; empty when there is none.
    virtual QString currentFieldName() const = 0;
    virtual void selectTable(const QString& name) = 0;
    // Selects the field on the (new) current table.
    virtual void selectField(const QString& name) = 0;
};

class BookmarkStack
{
public:
    void SetBookmark(const CurrentSelection* selection);
    void GotoBookmark(CurrentSelection* selection);
    // Entries that remember a renamed table follow its new name, so popping them selects it again.
    void renameTable(const QString& oldName, const QString& newName);
    int depth() const { return int(m_entries.size()); }
    void clear() { m_entries.clear(); }

private:
    struct Entry
    {
        bool restore = false; // false when there was no current table to remember
        QString table;
        QString field;
    };
    QList<Entry> m_entries;
};

// SetBookmark on construction, GotoBookmark on destruction (also when the work
// in between throws). A failure of the restore itself is swallowed in the
// destructor; call restore() to see it.
class BookmarkScope
{
public:
    BookmarkScope(BookmarkStack& stack, CurrentSelection* selection);
    ~BookmarkScope();
    void restore();
    BookmarkScope(const BookmarkScope&) = delete;
    BookmarkScope& operator=(const BookmarkScope&) = delete;

private:
    BookmarkStack& m_stack;
    CurrentSelection* m_selection;
    bool m_restored = false;
};

} // namespace tavrin
